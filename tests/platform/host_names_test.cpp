/*
 * Checks the Winsock name calls: looking up the machine's own name must give IPv4 addresses
 * outside loopback, and localhost must give 127.0.0.1. The system's adapter list decides whether
 * the first check can run, and lookup results are compared as dotted text.
 */
#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <net/if.h>

#include <string>
#include <vector>

#include <winsock2.h>

namespace {

std::vector<std::string> Addresses(const hostent* host) {
  std::vector<std::string> addresses;
  // A failed lookup (null host) gives an empty list. inet_ntoa reuses its buffer, so each result
  // is copied into a string at once.
  for (char** address = host ? host->h_addr_list : nullptr; address && *address; ++address) {
    addresses.push_back(inet_ntoa(*reinterpret_cast<in_addr*>(*address)));
  }
  return addresses;
}

bool HasAdapterAddress() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  bool found = false;
  for (const ifaddrs* item = list; item; item = item->ifa_next) {
    found |= item->ifa_addr && item->ifa_addr->sa_family == AF_INET && (item->ifa_flags & IFF_UP) &&
             !(item->ifa_flags & IFF_LOOPBACK);
  }
  freeifaddrs(list);
  return found;
}

TEST(HostNames, TheOwnNameGivesTheAdaptersAddressesAsOnWindows) {
  if (!HasAdapterAddress()) GTEST_SKIP() << "this machine has no network adapter with an IPv4 address";
  char name[128] = {};
  ASSERT_EQ(gethostname(name, sizeof name - 1), 0);

  const std::vector<std::string> addresses = Addresses(gethostbyname(name));

  ASSERT_FALSE(addresses.empty());
  // rfind from position 0 can match only at the start.
  for (const std::string& address : addresses) EXPECT_NE(address.rfind("127.", 0), 0u) << address;
}

TEST(HostNames, OtherNamesAreResolved) {
  const std::vector<std::string> addresses = Addresses(gethostbyname("localhost"));
  ASSERT_FALSE(addresses.empty());
  EXPECT_EQ(addresses[0], "127.0.0.1");
}

}  // namespace
