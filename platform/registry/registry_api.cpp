// The registry functions over the session's registry store. An opened key is a kernel handle
// that remembers its path and the access it was opened with.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/kernel/handles.h"
#include "platform/kernel/machine_overrides.h"
#include "platform/kernel/text.h"
#include "platform/registry/registry_store.h"

namespace platform {
namespace {

// Asking for either of these rights makes RegOpenKeyExW fail while registry writes are denied; a
// handle opened without them can still read.
constexpr REGSAM kWriteAccess = KEY_SET_VALUE | KEY_CREATE_SUB_KEY;

// Holds the path rather than a pointer to a key record, because each call loads the store's
// contents anew and a record lives only as long as that copy. Both fields are const, so the rights
// granted at opening stay fixed for the life of the handle.
class RegistryKeyObject : public KernelObject {
 public:
  RegistryKeyObject(std::wstring path, REGSAM access) : path(std::move(path)), access(access) {}
  const std::wstring path;
  const REGSAM access;
};

struct OpenKey {
  std::wstring path;
  REGSAM access = 0;
};

// The path and access of a predefined or opened key; false for anything else.
bool ResolveKey(HKEY key, OpenKey* out) {
  // The two predefined keys are constants without an object in the handle table, so they are
  // matched first. They carry full access and therefore pass the access checks in the query, set
  // and delete functions.
  if (key == HKEY_LOCAL_MACHINE) {
    *out = {L"HKLM", KEY_ALL_ACCESS};
    return true;
  }
  if (key == HKEY_CURRENT_USER) {
    *out = {L"HKCU", KEY_ALL_ACCESS};
    return true;
  }
  auto object = LookUpHandleAs<RegistryKeyObject>(reinterpret_cast<HANDLE>(key));
  if (!object) return false;
  *out = {object->path, object->access};
  return true;
}

// The path of a subkey below a key. A trailing separator is accepted; a leading one, or an
// empty name inside the path, is not.
LSTATUS JoinSubKey(const std::wstring& base, LPCWSTR subKey, std::wstring* path) {
  std::wstring rest = subKey ? subKey : L"";
  while (!rest.empty() && rest.back() == L'\\') rest.pop_back();
  // Tests the name as given, not the trimmed one: null or "" means the base key itself, while a
  // lone separator trims to nothing and is refused below as a bad path.
  if (!subKey || !*subKey) {
    *path = base;
    return ERROR_SUCCESS;
  }
  if (rest.empty() || rest.front() == L'\\') return ERROR_BAD_PATHNAME;
  if (rest.find(L"\\\\") != std::wstring::npos) return ERROR_FILE_NOT_FOUND;
  *path = base + L"\\" + rest;
  return ERROR_SUCCESS;
}

// Turns a stored type into its bit in RegGetValueW's filter. A type without a case gives 0, which
// matches no filter, so RegGetValueW answers ERROR_UNSUPPORTED_TYPE for it even under RRF_RT_ANY.
DWORD TypeFilterBit(DWORD type) {
  switch (type) {
    case REG_NONE: return RRF_RT_REG_NONE;
    case REG_SZ: return RRF_RT_REG_SZ;
    case REG_EXPAND_SZ: return RRF_RT_REG_EXPAND_SZ;
    case REG_BINARY: return RRF_RT_REG_BINARY;
    case REG_DWORD: return RRF_RT_REG_DWORD;
    case REG_MULTI_SZ: return RRF_RT_REG_MULTI_SZ;
    case REG_QWORD: return RRF_RT_REG_QWORD;
    default: return 0;
  }
}

// A value's data as the reader sees it: text with its terminator, wide or narrow.
std::vector<uint8_t> DataForReader(const RegistryValue& value, bool wide) {
  if (value.type != REG_SZ && value.type != REG_EXPAND_SZ) return value.bytes;
  if (!wide) {
    std::string narrow = Utf8FromWide(value.text);
    // The extra 1 takes in the terminator that c_str() guarantees: "22H2" becomes 5 bytes.
    return std::vector<uint8_t>(narrow.c_str(), narrow.c_str() + narrow.size() + 1);
  }
  const auto* first = reinterpret_cast<const uint8_t*>(value.text.c_str());
  return std::vector<uint8_t>(first, first + (value.text.size() + 1) * sizeof(WCHAR));
}

// The Windows contract for value data: no buffer asks for the size; a small one gets
// ERROR_MORE_DATA and the size.
LSTATUS DeliverData(const RegistryValue& value, bool wide, LPDWORD type, void* data, LPDWORD dataBytes) {
  std::vector<uint8_t> bytes = DataForReader(value, wide);
  if (type) *type = value.type;
  if (!dataBytes) return ERROR_SUCCESS;
  // The capacity is saved before the size overwrites it, since both travel through the same
  // variable. Reading "22H2" as narrow text with a capacity of 4 sets it to 5, returns
  // ERROR_MORE_DATA and copies nothing; a second call with 5 bytes succeeds. The type has been
  // reported by then in either case.
  DWORD capacity = *dataBytes;
  *dataBytes = static_cast<DWORD>(bytes.size());
  if (!data) return ERROR_SUCCESS;
  if (capacity < bytes.size()) return ERROR_MORE_DATA;
  std::memcpy(data, bytes.data(), bytes.size());
  return ERROR_SUCCESS;
}

// The reverse of DataForReader for wide text: the store keeps strings without a terminator, and
// the reader's side adds it again. Other types are kept byte for byte. A null pointer may come
// only with a length of 0, which RegSetValueExW checks first.
RegistryValue ValueFromData(DWORD type, const BYTE* data, DWORD dataBytes) {
  RegistryValue value;
  value.type = type;
  if (type != REG_SZ && type != REG_EXPAND_SZ) {
    value.bytes.assign(data, data + dataBytes);
    return value;
  }
  // The division rounds down, so a stray last byte that does not fill a character is dropped.
  std::wstring text(dataBytes / sizeof(WCHAR), L'\0');
  std::memcpy(text.data(), data, text.size() * sizeof(WCHAR));
  // Text ends at the first NUL, and whatever follows it is not stored. Without a NUL, find gives
  // npos and substr keeps the whole text.
  value.text = text.substr(0, text.find(L'\0'));
  return value;
}

}  // namespace
}  // namespace platform

using platform::OpenKey;

LSTATUS WINAPI RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD, REGSAM desired, PHKEY result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  OpenKey base;
  if (!platform::ResolveKey(key, &base)) return ERROR_INVALID_HANDLE;
  std::wstring path;
  if (LSTATUS status = platform::JoinSubKey(base.path, subKey, &path)) return status;
  // Comes before the lookup, so a write request for a missing key also reports ERROR_ACCESS_DENIED
  // while writes are denied. A malformed path has been reported by then.
  if ((desired & platform::kWriteAccess) && platform::RegistryWritesDenied()) return ERROR_ACCESS_DENIED;
  // A path without a separator is a hive itself, which opens even when no key is recorded below
  // it.
  if (!platform::ReadRegistry().KeyExists(path) && path.find(L'\\') != std::wstring::npos) {
    return ERROR_FILE_NOT_FOUND;
  }
  auto object = std::make_shared<platform::RegistryKeyObject>(path, desired);
  *result = reinterpret_cast<HKEY>(platform::AddHandle(object));
  return ERROR_SUCCESS;
}

LSTATUS WINAPI RegGetValueW(HKEY key, LPCWSTR subKey, LPCWSTR valueName, DWORD flags, LPDWORD type,
                            PVOID data, LPDWORD dataBytes) {
  // A filter without a type bit could match no value, and a buffer without a length could not be
  // bounded.
  if ((flags & RRF_RT_ANY) == 0 || (data && !dataBytes)) return ERROR_INVALID_PARAMETER;
  OpenKey base;
  if (!platform::ResolveKey(key, &base)) return ERROR_INVALID_HANDLE;
  std::wstring path;
  if (LSTATUS status = platform::JoinSubKey(base.path, subKey, &path)) return status;
  // The snapshot needs a name of its own because FindValue returns a pointer into it, which
  // DeliverData still reads at the end.
  platform::RegistryContents registry = platform::ReadRegistry();
  if (!registry.KeyExists(path)) return ERROR_FILE_NOT_FOUND;
  const platform::RegistryValue* value = registry.FindValue(path, valueName ? valueName : L"");
  if (!value) return ERROR_FILE_NOT_FOUND;
  // Checked before delivery, so a mismatch leaves the caller's type and size untouched.
  if ((platform::TypeFilterBit(value->type) & flags) == 0) return ERROR_UNSUPPORTED_TYPE;
  return platform::DeliverData(*value, true, type, data, dataBytes);
}

LSTATUS WINAPI RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD, LPDWORD type, LPBYTE data,
                                LPDWORD dataBytes) {
  if (data && !dataBytes) return ERROR_INVALID_PARAMETER;
  OpenKey opened;
  if (!platform::ResolveKey(key, &opened)) return ERROR_INVALID_HANDLE;
  if ((opened.access & KEY_QUERY_VALUE) == 0) return ERROR_ACCESS_DENIED;
  // A null name and an empty one both mean the value stored under the empty name; the set and
  // delete functions follow the same rule.
  std::wstring name = platform::WideFromUtf8(valueName ? valueName : "");
  platform::RegistryContents registry = platform::ReadRegistry();
  const platform::RegistryValue* value = registry.FindValue(opened.path, name);
  if (!value) return ERROR_FILE_NOT_FOUND;
  return platform::DeliverData(*value, false, type, data, dataBytes);
}

LSTATUS WINAPI RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD, DWORD type, const BYTE* data,
                              DWORD dataBytes) {
  if (!data && dataBytes) return ERROR_INVALID_PARAMETER;
  OpenKey opened;
  if (!platform::ResolveKey(key, &opened)) return ERROR_INVALID_HANDLE;
  // Rights are checked on the handle, and the denial of writes is asked again on each call, so it
  // also stops handles that were opened for writing earlier.
  if ((opened.access & KEY_SET_VALUE) == 0 || platform::RegistryWritesDenied()) return ERROR_ACCESS_DENIED;
  platform::RegistryValue value = platform::ValueFromData(type, data, dataBytes);
  std::wstring name = valueName ? valueName : L"";
  // The lambda runs before UpdateRegistry returns, so capturing the locals by reference holds. It
  // runs under the store's lock and must not call ReadRegistry or UpdateRegistry itself.
  bool stored = platform::UpdateRegistry([&](platform::RegistryContents& registry) {
    return registry.SetValue(opened.path, name, value);
  });
  // SetValue reports false only when the key does not exist, which for an opened handle means that
  // it is no longer in the store.
  return stored ? ERROR_SUCCESS : ERROR_KEY_DELETED;
}

LSTATUS WINAPI RegDeleteValueW(HKEY key, LPCWSTR valueName) {
  OpenKey opened;
  if (!platform::ResolveKey(key, &opened)) return ERROR_INVALID_HANDLE;
  if ((opened.access & KEY_SET_VALUE) == 0 || platform::RegistryWritesDenied()) return ERROR_ACCESS_DENIED;
  std::wstring name = valueName ? valueName : L"";
  bool deleted = platform::UpdateRegistry([&](platform::RegistryContents& registry) {
    return registry.DeleteValue(opened.path, name);
  });
  // A missing key and a missing value give the same answer, and in both cases the store file is
  // not rewritten.
  return deleted ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

LSTATUS WINAPI RegCloseKey(HKEY key) {
  if (key == HKEY_LOCAL_MACHINE || key == HKEY_CURRENT_USER) return ERROR_SUCCESS;
  HANDLE handle = reinterpret_cast<HANDLE>(key);
  // The typed lookup keeps this function from closing a handle that belongs to another kind of
  // kernel object.
  if (!platform::LookUpHandleAs<platform::RegistryKeyObject>(handle)) return ERROR_INVALID_HANDLE;
  platform::RemoveHandle(handle);
  return ERROR_SUCCESS;
}
