// Program resources: FindResourceW, LoadResource, LockResource, SizeofResource.
#pragma once

#include "win/types.h"

// The handle of a loaded module; null names the executable.
HMODULE WINAPI GetModuleHandleW(LPCWSTR moduleName);
