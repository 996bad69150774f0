/*
 * Checks the adapter list that GetAdaptersInfo returns and the reading of adapter addresses from a
 * folder. The GetAdaptersInfo tests first set the adapters with a ScopedAdapters object, which
 * must stay alive during the calls, and then vary the buffer and its size. The last test writes
 * its own "net" folder below the current directory and passes it to ReadAdapterAddresses, so its
 * result does not depend on the host's adapters.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include <iphlpapi.h>

#include "platform/net/adapters.h"
#include "platform/testing/adapters.h"

namespace {

using platform::HardwareAddress;

TEST(GetAdaptersInfo, ReportsTheSizeNeededWhenTheBufferIsTooSmall) {
  platform::testing::ScopedAdapters adapters({{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}});
  const ULONG needed = 2 * sizeof(IP_ADAPTER_INFO);

  ULONG size = 0;
  EXPECT_EQ(GetAdaptersInfo(nullptr, &size), static_cast<ULONG>(ERROR_BUFFER_OVERFLOW));
  EXPECT_EQ(size, needed);

  std::vector<IP_ADAPTER_INFO> records(2);
  // Set again because the call before wrote the needed size into it. The vector has room for both
  // records, so only the stated size, one byte short, causes the refusal.
  size = needed - 1;
  EXPECT_EQ(GetAdaptersInfo(records.data(), &size), static_cast<ULONG>(ERROR_BUFFER_OVERFLOW));
  EXPECT_EQ(size, needed);

  EXPECT_EQ(GetAdaptersInfo(records.data(), nullptr), static_cast<ULONG>(ERROR_INVALID_PARAMETER));
}

TEST(GetAdaptersInfo, LinksTheAdaptersInOrder) {
  platform::testing::ScopedAdapters adapters({{0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff}, {0x01}});
  // One record more than there are adapters: the end of the list must come from a null Next, not
  // from the buffer's size.
  std::vector<IP_ADAPTER_INFO> records(3);
  ULONG size = static_cast<ULONG>(records.size() * sizeof(IP_ADAPTER_INFO));
  ASSERT_EQ(GetAdaptersInfo(records.data(), &size), static_cast<ULONG>(ERROR_SUCCESS));

  const IP_ADAPTER_INFO* first = &records[0];
  ASSERT_EQ(first->AddressLength, 6u);
  EXPECT_EQ(HardwareAddress(first->Address, first->Address + 6), (HardwareAddress{0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff}));
  const IP_ADAPTER_INFO* second = first->Next;
  ASSERT_NE(second, nullptr);
  // A one-byte address keeps its own length and is not padded to six.
  EXPECT_EQ(second->AddressLength, 1u);
  EXPECT_EQ(second->Address[0], 0x01);
  EXPECT_EQ(second->Next, nullptr);
}

TEST(GetAdaptersInfo, NoAdaptersIsNoData) {
  platform::testing::ScopedAdapters adapters({});
  IP_ADAPTER_INFO record{};
  // There is room for a record, so the error can only come from the empty list.
  ULONG size = sizeof record;
  EXPECT_EQ(GetAdaptersInfo(&record, &size), static_cast<ULONG>(ERROR_NO_DATA));
}

TEST(GetAdaptersInfo, ScopesRestoreWhatWasThereBefore) {
  platform::testing::ScopedAdapters outer(std::vector<HardwareAddress>{{1}});
  { platform::testing::ScopedAdapters inner({{2}, {3}}); }
  // The inner scope has ended by now, so its two addresses must have given way to the outer one.
  EXPECT_EQ(platform::CurrentAdapterAddresses(), (std::vector<HardwareAddress>{{1}}));
}

// Each stream is a temporary that closes at the end of its statement, so the files are complete
// before they are read.
void WriteAdapter(const std::string& name, const std::string& flags, const std::string& address) {
  std::filesystem::create_directories("net/" + name);
  std::ofstream("net/" + name + "/flags") << flags << "\n";
  std::ofstream("net/" + name + "/address") << address << "\n";
}

// Eight folders are written out of name order and three remain: eth0, eth1 and wlan0. Among those
// dropped are an empty address, one of 4 bytes, one of 20 and one that is not hexadecimal.
TEST(HostAdapters, AreTheNamedAdaptersWithAHardwareAddressInNameOrder) {
  WriteAdapter("lo", "0x9", "00:00:00:00:00:00");
  WriteAdapter("wlan0", "0x1003", "02:00:00:00:00:03");
  // Mixed case on purpose: 0A and 0b must be read as 0x0a and 0x0b.
  WriteAdapter("eth1", "0x1003", "0A:0b:00:00:00:02");
  WriteAdapter("eth0", "0x1003", "02:00:00:00:00:01");
  WriteAdapter("tun0", "0x1091", "");
  WriteAdapter("sit0", "0x80", "00:00:00:00");
  WriteAdapter("ib0", "0x1003", "80:00:02:08:fe:80:00:00:00:00:00:00:00:02:c9:03:00:01:23:45");
  WriteAdapter("odd0", "0x1003", "zz:00:00:00:00:01");

  EXPECT_EQ(platform::ReadAdapterAddresses("net"), (std::vector<HardwareAddress>{
                                                       {0x02, 0x00, 0x00, 0x00, 0x00, 0x01},
                                                       {0x0a, 0x0b, 0x00, 0x00, 0x00, 0x02},
                                                       {0x02, 0x00, 0x00, 0x00, 0x00, 0x03},
                                                   }));
  EXPECT_TRUE(platform::ReadAdapterAddresses("no-such-folder").empty());
}

}  // namespace
