// The registry's keys and values, kept as one text file ("registry.txt") in the session
// folder, so that every process of a session sees one registry and it persists across runs.
// Every call reads the file; a change is written back whole (to a new file renamed over the
// old one) under a file lock, so concurrent processes never see half a registry. The first
// use in a session seeds it with what the system reads of a Windows machine (registry_seed.h).
//
// Key paths are "HKLM\SOFTWARE\..." or "HKCU\..."; key and value names compare without regard
// to case, as on Windows. A key exists when it was created or lies above one that was.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct RegistryValue {
  DWORD type = REG_NONE;
  std::wstring text;          // REG_SZ and REG_EXPAND_SZ, without a terminator
  std::vector<uint8_t> bytes; // every other type, as stored
};

struct RegistryEntry {
  std::wstring name;
  RegistryValue value;
};

struct RegistryKeyRecord {
  std::wstring path;
  std::vector<RegistryEntry> values;
};

class RegistryContents {
 public:
  bool KeyExists(const std::wstring& path) const;
  void CreateKey(const std::wstring& path);
  const RegistryValue* FindValue(const std::wstring& path, const std::wstring& name) const;
  // The key must exist (false otherwise); a value of the same name is replaced.
  bool SetValue(const std::wstring& path, const std::wstring& name, RegistryValue value);
  bool DeleteValue(const std::wstring& path, const std::wstring& name);

  std::string Serialize() const;
  static RegistryContents Parse(const std::string& text);

 private:
  RegistryKeyRecord* FindKey(const std::wstring& path);
  const RegistryKeyRecord* FindKey(const std::wstring& path) const;

  std::vector<RegistryKeyRecord> keys_;
};

// A snapshot of the registry, seeded first when the session has none yet.
RegistryContents ReadRegistry();

// Applies a change and stores the result when the change reports true; returns its report.
bool UpdateRegistry(const std::function<bool(RegistryContents&)>& change);

}  // namespace platform
