// COM base declarations; the stream functions live in <objidl.h>.
#pragma once

#include <objidl.h>

// The COM task allocator: memory that the shell hands to its callers and they free.
LPVOID WINAPI CoTaskMemAlloc(SIZE_T size);
void WINAPI CoTaskMemFree(LPVOID memory);
