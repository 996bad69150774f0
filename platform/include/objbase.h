// COM base declarations; the stream functions live in <objidl.h>.
#pragma once

#include <objidl.h>

// The COM task allocator: memory that the shell hands to its callers and they free.
LPVOID WINAPI CoTaskMemAlloc(SIZE_T size);
void WINAPI CoTaskMemFree(LPVOID memory);

// ---- Object creation: CoCreateInstance. The only class the stand-in makes is the touch
// keyboard's invocation object (platform/shell/touch_keyboard.cpp); every other class is not
// registered.
typedef const CLSID& REFCLSID;

#define CLSCTX_INPROC_SERVER 0x1
#define CLSCTX_INPROC_HANDLER 0x2
#define CLSCTX_LOCAL_SERVER 0x4
#define REGDB_E_CLASSNOTREG ((HRESULT)0x80040154L)

HRESULT WINAPI CoCreateInstance(REFCLSID classId, IUnknown* outer, DWORD context, REFIID iid, LPVOID* object);
