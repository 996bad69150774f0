// Memory the system hands out in one block: LocalFree.
#include <windows.h>

#include <cstdlib>

HLOCAL WINAPI LocalFree(HLOCAL memory) {
  std::free(memory);
  return nullptr;
}
