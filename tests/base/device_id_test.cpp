/*
 * Checks how a machine number is derived from network adapter addresses and what the device id
 * looks like. An adapter address is reduced to a 16-bit sum, the sums of two adapters are packed
 * into one 32-bit number, and the device id is the computer name followed by digits. The sum tests
 * pass a hand-made adapter record straight in, while the others install a fake adapter list that
 * lasts as long as its ScopedAdapters object.
 */
#include "base/device_id.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

#include "platform/testing/adapters.h"

namespace {

using platform::HardwareAddress;
using platform::testing::ScopedAdapters;

// The copy has no bound of its own, so an address may have at most the 8 bytes that the Address
// field holds.
IP_ADAPTER_INFO AdapterWithAddress(const HardwareAddress& address) {
  IP_ADAPTER_INFO adapter{};
  adapter.AddressLength = static_cast<UINT>(address.size());
  std::copy(address.begin(), address.end(), adapter.Address);
  return adapter;
}

TEST(AdapterAddressSum, AddsTheAddressAsLittleEndianWords) {
  struct Case {
    HardwareAddress address;
    uint16_t sum;
  } cases[] = {
      {{}, 0},
      {{0x7f}, 0x7f},
      {{0x01, 0x02}, 0x0201},
      {{0x01, 0x02, 0x03}, 0x0204},
      {{0x01, 0x02, 0x03, 0x04, 0x05, 0x06}, 0x0C09},
      {{0x00, 0x00, 0xff}, 0x00ff},
      {{0xff, 0xff, 0x02, 0x00}, 0x0001},  // wraps at 65536
      {{0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}, 0xfffc},
  };
  // A leftover odd byte counts as the low byte of a word: 01 02 03 gives 0x0201 + 0x03 = 0x0204.
  for (const Case& c : cases) {
    EXPECT_EQ(AdapterAddressSum(AdapterWithAddress(c.address)), c.sum) << c.address.size() << " bytes";
  }
}

TEST(AdapterAddressSum, LengthBeyondTheAddressFieldReadsOnlyTheField) {
  IP_ADAPTER_INFO adapter = AdapterWithAddress({1, 0, 1, 0, 1, 0, 1, 0});
  adapter.AddressLength = 200;
  // The claimed 200 bytes are cut to the 8 in the field, which are four words of value 1.
  EXPECT_EQ(AdapterAddressSum(adapter), 4);
}

TEST(AdapterMachineId, CombinesTheFirstTwoAdaptersSmallerSumFirst) {
  struct Case {
    const char* name;
    std::vector<HardwareAddress> adapters;
    std::optional<uint32_t> machineId;
  } cases[] = {
      {"one adapter", {{0x01, 0x02, 0x03, 0x04, 0x05, 0x06}}, 0x0C09},
      {"sums 5 and 3", {{5}, {3}}, 3u * 65536 + 5},
      {"sums 3 and 5", {{3}, {5}}, 3u * 65536 + 5},
      {"equal sums", {{7}, {7}}, 7u * 65536 + 7},
      {"a third adapter is ignored", {{5}, {3}, {1}}, 3u * 65536 + 5},
      {"no adapters", {}, std::nullopt},
  };
  // The smaller sum fills the upper 16 bits whichever adapter is listed first, so swapping two
  // adapters keeps the number. A single adapter leaves the upper half zero.
  for (const Case& c : cases) {
    ScopedAdapters adapters(c.adapters);
    uint32_t machineId = 0xdeadbeef;
    std::optional<uint32_t> result;
    if (GetAdapterMachineId(machineId)) result = machineId;
    EXPECT_EQ(result, c.machineId) << c.name;
  }
}

TEST(AdapterMachineId, FailsWhenTheListDoesNotFitItsBuffer) {
  const size_t fitting = 0x5800 / sizeof(IP_ADAPTER_INFO);
  uint32_t machineId = 0;
  {
    ScopedAdapters adapters(std::vector<HardwareAddress>(fitting, HardwareAddress{1, 2}));
    EXPECT_TRUE(GetAdapterMachineId(machineId));
  }
  ScopedAdapters adapters(std::vector<HardwareAddress>(fitting + 1, HardwareAddress{1, 2}));
  EXPECT_FALSE(GetAdapterMachineId(machineId));
}

TEST(DeviceId, IsTheComputerNameAndNumbersAndStaysTheSameWithinTheProcess) {
  const std::string first = GetDeviceId();

  char name[1024] = {};
  DWORD size = sizeof name;
  // On success the call sets size to the name's length without the terminator, which is where the
  // digits start.
  ASSERT_TRUE(GetComputerNameA(name, &size));
  ASSERT_EQ(first.compare(0, size, name), 0) << first;
  const std::string numbers = first.substr(size);
  EXPECT_FALSE(numbers.empty());
  EXPECT_TRUE(std::all_of(numbers.begin(), numbers.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
      << first;

  // The adapters change after the first call, yet the id must not follow them.
  ScopedAdapters otherAdapters({{0x10, 0x20}, {0x30, 0x40, 0x50}});
  EXPECT_EQ(GetDeviceId(), first);
}

}  // namespace
