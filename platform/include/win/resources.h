// Program resources: FindResourceW, LoadResource, LockResource, SizeofResource.
#pragma once

#include "win/types.h"

// The handle of a loaded module; null names the executable. The system modules of
// win/modules.h are always loaded.
HMODULE WINAPI GetModuleHandleW(LPCWSTR moduleName);

// The resource of the module (null: the executable) with that name and type. Names and types
// are an integer (MAKEINTRESOURCEW) or a text compared without regard to case. Null with
// ERROR_RESOURCE_DATA_NOT_FOUND when the module has no resources, ERROR_RESOURCE_TYPE_NOT_FOUND
// or ERROR_RESOURCE_NAME_NOT_FOUND when it has none of that type or name.
HRSRC WINAPI FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
// The resource's data; it stays loaded for the life of the module, so there is nothing to free.
HGLOBAL WINAPI LoadResource(HMODULE module, HRSRC resource);
// The first byte of loaded resource data.
LPVOID WINAPI LockResource(HGLOBAL data);
// The resource's size in bytes; 0 for a handle that names no resource.
DWORD WINAPI SizeofResource(HMODULE module, HRSRC resource);
