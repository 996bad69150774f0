/*
 * Builds the registry contents that the store writes out when a session has none. SeedRegistry
 * fills a RegistryContents in memory, taking the machine GUID and processor name from host files
 * and the Windows version from constants. Both host lookups have a fallback, so a missing file
 * still yields a value. The store calls SeedRegistry with its lock held, so nothing here may call
 * ReadRegistry or UpdateRegistry.
 */
#include "platform/registry/registry_seed.h"

#include <cctype>
#include <cstring>
#include <fstream>
#include <random>
#include <string>

#include "platform/kernel/text.h"

namespace platform {
namespace {

RegistryValue Text(const std::wstring& text) {
  RegistryValue value;
  value.type = REG_SZ;
  value.text = text;
  return value;
}

// Keeps the number in the host's byte order: 10 becomes 0a 00 00 00 on a little-endian machine.
RegistryValue Number(DWORD number) {
  RegistryValue value;
  value.type = REG_DWORD;
  value.bytes.resize(sizeof number);
  std::memcpy(value.bytes.data(), &number, sizeof number);
  return value;
}

std::string Trimmed(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t");
  size_t end = text.find_last_not_of(" \t\r\n");
  return begin == std::string::npos ? std::string() : text.substr(begin, end - begin + 1);
}

// Needs all 32 digits, which MachineGuid ensures: "0123456789abcdef0123456789abcdef" becomes
// "01234567-89ab-cdef-0123-456789abcdef".
std::string GuidForm(const std::string& hex32) {
  return hex32.substr(0, 8) + "-" + hex32.substr(8, 4) + "-" + hex32.substr(12, 4) + "-" +
         hex32.substr(16, 4) + "-" + hex32.substr(20, 12);
}

}  // namespace

std::wstring MachineGuid() {
  std::string id;
  std::ifstream("/etc/machine-id") >> id;
  // A missing file leaves id empty, so it fails the length test and takes the random path.
  bool usable = id.size() == 32 && id.find_first_not_of("0123456789abcdef") == std::string::npos;
  if (!usable) {
    std::random_device random;
    id.clear();
    // Each call without a usable id draws a new one; the GUID stays the same for a session only
    // because the seeded contents are stored.
    for (int i = 0; i < 32; ++i) id += "0123456789abcdef"[random() % 16];
  }
  return WideFromUtf8(GuidForm(id));
}

std::wstring ProcessorName() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  for (std::string line; std::getline(cpuinfo, line);) {
    size_t colon = line.find(':');
    // The key is padded with a tab before the colon, so it is trimmed before the comparison. Only
    // the first colon splits the line, and a name may contain others.
    if (colon == std::string::npos || Trimmed(line.substr(0, colon)) != "model name") continue;
    std::string name = Trimmed(line.substr(colon + 1));
    if (!name.empty()) return WideFromUtf8(name);
  }
  return L"Unknown processor";
}

RegistryContents SeedRegistry() {
  RegistryContents seed;
  // Each key is created before its values, because SetValue stores nothing and returns false for a
  // key that does not exist.
  seed.CreateKey(kCryptographyKey);
  seed.SetValue(kCryptographyKey, L"MachineGuid", Text(MachineGuid()));
  seed.CreateKey(kProcessorKey);
  seed.SetValue(kProcessorKey, L"ProcessorNameString", Text(ProcessorName()));
  seed.CreateKey(kCurrentVersionKey);
  seed.SetValue(kCurrentVersionKey, L"CurrentMajorVersionNumber", Number(kWindowsMajorVersion));
  seed.SetValue(kCurrentVersionKey, L"CurrentMinorVersionNumber", Number(kWindowsMinorVersion));
  seed.SetValue(kCurrentVersionKey, L"CurrentBuild", Text(std::to_wstring(kWindowsBuildNumber)));
  seed.SetValue(kCurrentVersionKey, L"CurrentBuildNumber", Text(std::to_wstring(kWindowsBuildNumber)));
  seed.SetValue(kCurrentVersionKey, L"ProductName", Text(L"Windows 10 Pro"));
  seed.SetValue(kCurrentVersionKey, L"DisplayVersion", Text(L"22H2"));
  // Keys the launcher writes into: fonts, and the Run keys of both registry views.
  seed.CreateKey(std::wstring(kCurrentVersionKey) + L"\\Fonts");
  seed.CreateKey(L"HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run");
  seed.CreateKey(L"HKLM\\SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Run");
  seed.CreateKey(L"HKCU\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run");
  return seed;
}

}  // namespace platform
