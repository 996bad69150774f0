// Program resources, found in the table the build links into the executable. A resource's data
// are part of the executable's image, so loading is a lookup and nothing is ever freed.
#include <windows.h>

#include <cwctype>

#include "platform/kernel/host_errors.h"
#include "platform/kernel/module.h"
#include "platform/kernel/program_resources.h"

// An executable that carries no resources does not define the table.
extern "C" __attribute__((weak)) const platform::ProgramResource corvanth_program_resources[];

namespace platform {
namespace {

const ProgramResource* ResourceTable() { return corvanth_program_resources; }

bool TypeMatches(const char* stored, LPCWSTR type) {
  if (IS_INTRESOURCE(type)) return false;  // every stored type is a name
  for (; *stored && *type; ++stored, ++type) {
    if (std::towupper(static_cast<wint_t>(static_cast<unsigned char>(*stored))) != std::towupper(*type)) return false;
  }
  return !*stored && !*type;
}

// The entry the handle points at, null when it points at none.
const ProgramResource* EntryOf(HRSRC resource) {
  const ProgramResource* table = ResourceTable();
  if (!table || !resource) return nullptr;
  for (const ProgramResource* entry = table; entry->type; ++entry) {
    if (reinterpret_cast<HRSRC>(const_cast<ProgramResource*>(entry)) == resource) return entry;
  }
  return nullptr;
}

}  // namespace
}  // namespace platform

using platform::FailWith;

HRSRC WINAPI FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) {
  const platform::ProgramResource* table = platform::ResourceTable();
  if (!platform::IsExecutableModule(module) || !table) {
    FailWith(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  bool typeSeen = false;
  for (const platform::ProgramResource* entry = table; entry->type; ++entry) {
    if (!platform::TypeMatches(entry->type, type)) continue;
    typeSeen = true;
    if (IS_INTRESOURCE(name) && entry->id == static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name))) {
      return reinterpret_cast<HRSRC>(const_cast<platform::ProgramResource*>(entry));
    }
  }
  FailWith(typeSeen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
  return nullptr;
}

HGLOBAL WINAPI LoadResource(HMODULE module, HRSRC resource) {
  const platform::ProgramResource* entry = platform::EntryOf(resource);
  if (!platform::IsExecutableModule(module) || !entry) {
    FailWith(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  return const_cast<unsigned char*>(entry->begin);
}

LPVOID WINAPI LockResource(HGLOBAL data) { return data; }

DWORD WINAPI SizeofResource(HMODULE module, HRSRC resource) {
  const platform::ProgramResource* entry = platform::EntryOf(resource);
  if (!platform::IsExecutableModule(module) || !entry) {
    FailWith(ERROR_RESOURCE_DATA_NOT_FOUND);
    return 0;
  }
  return static_cast<DWORD>(entry->end - entry->begin);
}
