#include "base/device_id.h"

#include <algorithm>
#include <memory>

#include <intrin.h>
#include <windows.h>

namespace {

constexpr DWORD kComputerNameBufferSize = 1024;
// Room for the adapter list; a machine with more adapters than fit has no adapter value.
constexpr ULONG kAdapterBufferSize = 0x5800;
// The identifier has always lived in a MAX_PATH buffer; keeping the cut keeps the identifier
// of a machine with a very long name what it was.
constexpr size_t kDeviceIdBufferSize = MAX_PATH;

std::string ComputerName() {
  char name[kComputerNameBufferSize] = {};
  DWORD size = sizeof name;
  if (!GetComputerNameA(name, &size)) return "";
  return name;
}

// CPUID leaf 0 (the highest leaf and the vendor signature): the eight 16-bit halves of its four
// registers added up, without wrapping at 16 bits.
uint32_t ProcessorSignatureSum() {
  int registers[4] = {};
  __cpuid(registers, 0);
  uint32_t sum = 0;
  for (int value : registers) {
    const uint32_t word = static_cast<uint32_t>(value);
    sum += (word & 0xffff) + (word >> 16);
  }
  return sum;
}

std::string BuildDeviceId() {
  std::string id = ComputerName() + std::to_string(ProcessorSignatureSum());
  uint32_t machineId = 0;
  if (GetAdapterMachineId(machineId)) id += std::to_string(machineId);
  if (id.size() >= kDeviceIdBufferSize) id.resize(kDeviceIdBufferSize - 1);
  return id;
}

}  // namespace

const std::string& GetDeviceId() {
  static const std::string deviceId = BuildDeviceId();
  return deviceId;
}

bool GetAdapterMachineId(uint32_t& machineId) {
  // Operator new aligns the buffer for the records GetAdaptersInfo places in it.
  auto buffer = std::make_unique<BYTE[]>(kAdapterBufferSize);
  auto* adapters = reinterpret_cast<PIP_ADAPTER_INFO>(buffer.get());
  ULONG size = kAdapterBufferSize;
  if (GetAdaptersInfo(adapters, &size) != ERROR_SUCCESS) return false;

  const uint32_t first = AdapterAddressSum(*adapters);
  if (!adapters->Next) {
    machineId = first;
    return true;
  }
  const uint32_t second = AdapterAddressSum(*adapters->Next);
  machineId = (std::min(first, second) << 16) + std::max(first, second);
  return true;
}

uint16_t AdapterAddressSum(const IP_ADAPTER_INFO& adapter) {
  // A length beyond the record's address field is not trusted.
  const size_t length = std::min<size_t>(adapter.AddressLength, MAX_ADAPTER_ADDRESS_LENGTH);
  uint32_t sum = 0;
  for (size_t i = 0; i + 1 < length; i += 2) sum += adapter.Address[i] | adapter.Address[i + 1] << 8;
  if (length % 2 == 1) sum += adapter.Address[length - 1];
  return static_cast<uint16_t>(sum);
}
