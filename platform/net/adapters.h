// Where the adapters GetAdaptersInfo reports come from: the host's /sys/class/net, or a list a
// test has put in its place.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <windows.h>

namespace platform {

using HardwareAddress = std::vector<BYTE>;

inline constexpr const char* kHostNetClassDir = "/sys/class/net";

// The hardware addresses of the adapters in a folder laid out like /sys/class/net, in byte-wise
// order of the adapters' names so that the list is the same from run to run. Loopback adapters,
// adapters without an address, with an all-zero one or with one longer than
// MAX_ADAPTER_ADDRESS_LENGTH are left out.
std::vector<HardwareAddress> ReadAdapterAddresses(const std::string& netClassDir);

// What GetAdaptersInfo lists: the override when one is set, else the host's adapters.
std::vector<HardwareAddress> CurrentAdapterAddresses();

// Puts `adapters` in place of the host's; nullopt returns to the host's. Returns the override
// that was in place before.
std::optional<std::vector<HardwareAddress>> OverrideAdapterAddresses(
    std::optional<std::vector<HardwareAddress>> adapters);

}  // namespace platform
