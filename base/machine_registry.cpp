/*
 * Reads, writes and deletes values under HKEY_LOCAL_MACHINE through short-lived handles that
 * RegistryKey closes on every return path. The two readers ask for the 64-bit view and turn
 * failure into a default text, so GetOsVersionString and GetCpuName use the results unchecked. Set
 * and delete get their key from OpenKeyOrFallback, in the process's default registry view.
 */
#include "base/machine_registry.h"

#include <windows.h>

#include <memory>

namespace {

constexpr DWORD kValueBufferBytes = 260;
constexpr DWORD kCompareBufferChars = 260;

// An opened registry key, closed when it goes.
class RegistryKey {
 public:
  RegistryKey(const std::wstring& subkey, REGSAM access) {
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, subkey.c_str(), 0, access, &key_) != ERROR_SUCCESS) key_ = nullptr;
  }
  ~RegistryKey() {
    if (key_) RegCloseKey(key_);
  }
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;

  explicit operator bool() const { return key_ != nullptr; }
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

// Opens `key`, else `fallback` when there is one.
std::unique_ptr<RegistryKey> OpenKeyOrFallback(const std::wstring& key, const std::wstring& fallback, REGSAM access) {
  auto opened = std::make_unique<RegistryKey>(key, access);
  // The fallback is tried after any failure, denied access as well as a missing key, so the access
  // asked for can decide which key is opened.
  if (!*opened && !fallback.empty()) opened = std::make_unique<RegistryKey>(fallback, access);
  return *opened ? std::move(opened) : nullptr;
}

bool StoredValueEquals(const RegistryKey& key, const std::wstring& valueName, const std::wstring& value) {
  wchar_t stored[kCompareBufferChars];
  DWORD bytes = sizeof stored;
  // A missing value, another type or text over 259 characters fails here and counts as different,
  // so the caller goes on to write.
  if (RegGetValueW(key.get(), nullptr, valueName.c_str(), RRF_RT_REG_SZ, nullptr, stored, &bytes) != ERROR_SUCCESS) {
    return false;
  }
  return value == stored;
}

}  // namespace

std::string ReadMachineRegistryString(const std::wstring& subkey, const std::string& valueName) {
  RegistryKey key(subkey, KEY_READ | KEY_WOW64_64KEY);
  if (!key) return std::string();
  char buffer[kValueBufferBytes];
  DWORD bytes = sizeof buffer;
  DWORD type = REG_NONE;
  LSTATUS status = RegQueryValueExA(key.get(), valueName.c_str(), nullptr, &type,
                                    reinterpret_cast<LPBYTE>(buffer), &bytes);
  if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return std::string();
  std::string text(buffer, bytes);
  // The returned size counts a stored terminator, but registry strings may lack one: "19045"
  // returned in 6 bytes is cut to 5 characters, while without a null find gives npos and all bytes
  // stay.
  return text.substr(0, text.find('\0'));
}

std::string ReadMachineRegistryNumber(const std::wstring& subkey, const std::string& valueName) {
  RegistryKey key(subkey, KEY_READ | KEY_WOW64_64KEY);
  if (!key) return "0";
  DWORD number = 0;
  DWORD bytes = sizeof number;
  DWORD type = REG_NONE;
  LSTATUS status = RegQueryValueExA(key.get(), valueName.c_str(), nullptr, &type,
                                    reinterpret_cast<LPBYTE>(&number), &bytes);
  if (status != ERROR_SUCCESS || type != REG_DWORD || bytes != sizeof number) return "0";
  return std::to_string(number);
}

int32_t SetMachineRegistryString(const std::wstring& key, const std::wstring& fallback,
                                 const std::wstring& valueName, const std::wstring& value) {
  if (auto reading = OpenKeyOrFallback(key, fallback, KEY_READ)) {
    if (StoredValueEquals(*reading, valueName, value)) return 0;
  }
  // Write access is requested only once the value is known to differ, so an unchanged value needs
  // no write permission. The key is chosen afresh: one that is readable but not writable is
  // compared above, yet the write goes to the fallback.
  auto writing = OpenKeyOrFallback(key, fallback, KEY_SET_VALUE);
  if (!writing) return -1;
  const auto* data = reinterpret_cast<const BYTE*>(value.c_str());
  // The size is in bytes and includes the terminator: "ab" gives (2 + 1) * 2 = 6.
  DWORD bytes = static_cast<DWORD>((value.size() + 1) * sizeof(WCHAR));
  return RegSetValueExW(writing->get(), valueName.c_str(), 0, REG_SZ, data, bytes) == ERROR_SUCCESS ? 1 : -1;
}

bool DeleteMachineRegistryValue(const std::wstring& key, const std::wstring& fallback,
                                const std::wstring& valueName) {
  auto writing = OpenKeyOrFallback(key, fallback, KEY_SET_VALUE);
  return writing && RegDeleteValueW(writing->get(), valueName.c_str()) == ERROR_SUCCESS;
}

std::string GetOsVersionString() {
  // Major and minor are stored as numbers, the build as text; if all three reads fail the result
  // is "0.0.".
  return ReadMachineRegistryNumber(kWindowsVersionKey, "CurrentMajorVersionNumber") + "." +
         ReadMachineRegistryNumber(kWindowsVersionKey, "CurrentMinorVersionNumber") + "." +
         ReadMachineRegistryString(kWindowsVersionKey, "CurrentBuild");
}

std::string GetCpuName() { return ReadMachineRegistryString(kProcessorKey, "ProcessorNameString"); }
