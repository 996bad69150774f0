// The device identifier ("udid"): names this computer to the directory service and in
// analytics events. It is derived from the computer name, the processor's vendor signature and
// the network adapters' hardware addresses, so that it stays the same across runs without
// being stored anywhere.
#pragma once

#include <cstdint>
#include <string>

#include <iphlpapi.h>

// The computer name followed by the processor signature sum and, when the adapters can be
// read, the adapter machine value, both in decimal without separators. Built on the first call
// (cut to 259 bytes) and the same text on every later call of the process.
const std::string& GetDeviceId();

// From the first two adapters GetAdaptersInfo lists: one adapter gives its address sum, two
// or more give (smaller sum << 16) + larger sum. False when the adapters cannot be listed.
bool GetAdapterMachineId(uint32_t& machineId);

// The adapter's hardware address read as little-endian 16-bit words and summed modulo 65536;
// an odd last byte counts as a low byte.
uint16_t AdapterAddressSum(const IP_ADAPTER_INFO& adapter);
