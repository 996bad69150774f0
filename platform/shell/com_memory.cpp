// The COM task allocator: CoTaskMemAlloc and CoTaskMemFree over the C heap.
#include <objbase.h>

#include <cstdlib>

LPVOID WINAPI CoTaskMemAlloc(SIZE_T size) { return std::malloc(size == 0 ? 1 : size); }

void WINAPI CoTaskMemFree(LPVOID memory) { std::free(memory); }
