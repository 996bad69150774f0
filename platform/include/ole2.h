// OLE start-up and shut-down: OleInitialize, OleUninitialize. The stand-in has no OLE to start;
// the calls pair up as on Windows and do nothing else.
#pragma once

#include <windows.h>

HRESULT WINAPI OleInitialize(LPVOID reserved);
void WINAPI OleUninitialize();
