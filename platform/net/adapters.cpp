/*
 * Answers GetAdaptersInfo from a list of hardware addresses. GetAdaptersInfo asks
 * CurrentAdapterAddresses for one copy of the list, which comes from g_override when that is set
 * and from the host's net class folder otherwise, and then turns each address into a linked
 * IP_ADAPTER_INFO record. ReadAdapterAddresses parses and filters the host's entries, while an
 * override goes through neither step. g_overrideLock guards the override, the only state shared
 * between calls.
 */
#include "platform/net/adapters.h"

#include <net/if.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>

#include <iphlpapi.h>

namespace platform {
namespace {

std::mutex g_overrideLock;
// nullopt means the host's adapters, while an empty list is an override of its own and makes
// GetAdaptersInfo return ERROR_NO_DATA.
std::optional<std::vector<HardwareAddress>> g_override;

// A file that cannot be opened gives an empty string, which IsLoopback reads as flags 0 and
// ParseAddress as no address, so such an entry is dropped by IsUsableAddress.
std::string ReadFirstLine(const std::filesystem::path& path) {
  std::ifstream file(path);
  std::string line;
  std::getline(file, line);
  return line;
}

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "02:fc:00:00:00:01" -> its bytes; empty when the text is not of that form.
HardwareAddress ParseAddress(const std::string& text) {
  HardwareAddress address;
  for (size_t i = 0; i < text.size(); i += 3) {
    if (i + 2 > text.size()) return {};
    int high = HexDigitValue(text[i]);
    int low = HexDigitValue(text[i + 1]);
    if (high < 0 || low < 0) return {};
    if (i + 2 < text.size() && text[i + 2] != ':') return {};
    address.push_back(static_cast<BYTE>(high * 16 + low));
  }
  return address;
}

bool IsLoopback(const std::filesystem::path& adapterDir) {
  // Base 16 accepts the 0x prefix: "0x9" has the loopback bit 0x8 set, "0x1003" does not.
  unsigned long flags = std::strtoul(ReadFirstLine(adapterDir / "flags").c_str(), nullptr, 16);
  return (flags & IFF_LOOPBACK) != 0;
}

bool IsUsableAddress(const HardwareAddress& address) {
  if (address.empty() || address.size() > MAX_ADAPTER_ADDRESS_LENGTH) return false;
  return std::any_of(address.begin(), address.end(), [](BYTE b) { return b != 0; });
}

}  // namespace

std::vector<HardwareAddress> ReadAdapterAddresses(const std::string& netClassDir) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(netClassDir, error)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());

  std::vector<HardwareAddress> addresses;
  for (const std::string& name : names) {
    const std::filesystem::path adapterDir = std::filesystem::path(netClassDir) / name;
    if (IsLoopback(adapterDir)) continue;
    HardwareAddress address = ParseAddress(ReadFirstLine(adapterDir / "address"));
    if (IsUsableAddress(address)) addresses.push_back(std::move(address));
  }
  return addresses;
}

std::vector<HardwareAddress> CurrentAdapterAddresses() {
  {
    // The inner scope releases the lock before the host's files are read.
    std::lock_guard<std::mutex> lock(g_overrideLock);
    if (g_override) return *g_override;
  }
  return ReadAdapterAddresses(kHostNetClassDir);
}

std::optional<std::vector<HardwareAddress>> OverrideAdapterAddresses(
    std::optional<std::vector<HardwareAddress>> adapters) {
  std::lock_guard<std::mutex> lock(g_overrideLock);
  // After the swap the parameter holds the former override, so a caller can restore it by passing
  // the returned value back.
  std::swap(g_override, adapters);
  return adapters;
}

}  // namespace platform

ULONG WINAPI GetAdaptersInfo(PIP_ADAPTER_INFO AdapterInfo, PULONG SizePointer) {
  if (!SizePointer) return ERROR_INVALID_PARAMETER;
  const std::vector<platform::HardwareAddress> adapters = platform::CurrentAdapterAddresses();
  if (adapters.empty()) return ERROR_NO_DATA;

  const ULONG needed = static_cast<ULONG>(adapters.size() * sizeof(IP_ADAPTER_INFO));
  if (!AdapterInfo || *SizePointer < needed) {
    *SizePointer = needed;
    return ERROR_BUFFER_OVERFLOW;
  }
  for (size_t i = 0; i < adapters.size(); ++i) {
    IP_ADAPTER_INFO record{};
    // Next points into the caller's buffer, not at the local record, and is null in the last one.
    record.Next = i + 1 < adapters.size() ? &AdapterInfo[i + 1] : nullptr;
    // An override may hold a longer address than Address has room for, so the length is cut here.
    record.AddressLength = static_cast<UINT>(std::min<size_t>(adapters[i].size(), MAX_ADAPTER_ADDRESS_LENGTH));
    std::copy_n(adapters[i].begin(), record.AddressLength, record.Address);
    AdapterInfo[i] = record;
  }
  return ERROR_SUCCESS;
}
