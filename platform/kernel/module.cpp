// Modules: which loaded object holds an address, and its file. A module handle is the
// object's load address, as on Windows; the executable's handle given to wWinMain is also
// accepted for the executable.
#include <dlfcn.h>
#include <unistd.h>
#include <windows.h>

#include <climits>
#include <cstdlib>
#include <cwchar>
#include <string>

#include "platform/entry/entry.h"
#include "platform/kernel/host_errors.h"
#include "platform/kernel/module.h"
#include "platform/kernel/paths.h"

namespace platform {
namespace {

// The stand-in is linked into the executable, so the object that holds this function is it.
void* ExecutableBase() {
  Dl_info info;
  if (!dladdr(reinterpret_cast<void*>(&ExecutableBase), &info)) return nullptr;
  return info.dli_fbase;
}

std::string ExecutableHostPath() {
  char path[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  return length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string();
}

// The host file of a module, empty when the handle names none.
std::string ModuleHostPath(HMODULE module) {
  if (IsExecutableModule(module)) return ExecutableHostPath();
  void* base = reinterpret_cast<void*>(module);
  Dl_info info;
  if (!dladdr(base, &info) || info.dli_fbase != base || !info.dli_fname) return std::string();
  char resolved[PATH_MAX];
  return realpath(info.dli_fname, resolved) ? std::string(resolved) : std::string(info.dli_fname);
}

}  // namespace

bool IsExecutableModule(HMODULE module) {
  return !module || module == ProcessInstance() || reinterpret_cast<void*>(module) == ExecutableBase();
}

}  // namespace platform

DWORD WINAPI GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size) {
  std::string host = platform::ModuleHostPath(module);
  if (host.empty()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  std::wstring windows = platform::WindowsPathFromHost(host);
  if (size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  if (windows.size() >= size) {
    std::wmemcpy(fileName, windows.c_str(), size - 1);
    fileName[size - 1] = L'\0';
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  std::wmemcpy(fileName, windows.c_str(), windows.size() + 1);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(windows.size());
}

SIZE_T WINAPI VirtualQuery(LPCVOID address, PMEMORY_BASIC_INFORMATION buffer, SIZE_T length) {
  if (!buffer || length < sizeof(MEMORY_BASIC_INFORMATION)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const uintptr_t pageSize = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t page = reinterpret_cast<uintptr_t>(address) & ~(pageSize - 1);
  *buffer = MEMORY_BASIC_INFORMATION{};
  buffer->BaseAddress = reinterpret_cast<PVOID>(page);
  buffer->RegionSize = pageSize;
  buffer->State = MEM_COMMIT;
  Dl_info info;
  if (dladdr(address, &info) && info.dli_fbase) {
    buffer->AllocationBase = info.dli_fbase;
    buffer->AllocationProtect = PAGE_EXECUTE_READ;
    buffer->Protect = PAGE_EXECUTE_READ;
    buffer->Type = MEM_IMAGE;
  } else {
    buffer->AllocationBase = reinterpret_cast<PVOID>(page);
    buffer->AllocationProtect = PAGE_READONLY;
    buffer->Protect = PAGE_READONLY;
    buffer->Type = MEM_PRIVATE;
  }
  return sizeof(MEMORY_BASIC_INFORMATION);
}
