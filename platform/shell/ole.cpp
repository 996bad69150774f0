// OLE start-up and shut-down: nothing to start on this platform.
#include <ole2.h>

HRESULT WINAPI OleInitialize(LPVOID) { return S_OK; }

void WINAPI OleUninitialize() {}
