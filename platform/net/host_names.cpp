// gethostbyname as Windows answers it: on Linux the local host's name usually resolves through
// /etc/hosts to a loopback address (127.0.1.1 on Debian), while Windows answers it with the
// addresses of the machine's adapters.
#include <ifaddrs.h>
#include <net/if.h>
#include <strings.h>

#include <string>
#include <vector>

#include <winsock2.h>

namespace platform {
namespace {

constexpr size_t kHostNameBytes = 256;

// A thread's answer, as Windows keeps one per thread.
struct HostRecord {
  std::string name;
  std::vector<in_addr> addresses;
  std::vector<char*> addressList;
  char* noAliases[1] = {nullptr};
  hostent entry{};
};

std::vector<in_addr> AdapterAddresses() {
  std::vector<in_addr> addresses;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return addresses;
  for (const ifaddrs* item = list; item; item = item->ifa_next) {
    if (!item->ifa_addr || item->ifa_addr->sa_family != AF_INET) continue;
    if ((item->ifa_flags & IFF_LOOPBACK) || !(item->ifa_flags & IFF_UP)) continue;
    addresses.push_back(reinterpret_cast<const sockaddr_in*>(item->ifa_addr)->sin_addr);
  }
  freeifaddrs(list);
  return addresses;
}

bool IsOwnName(const char* name) {
  char own[kHostNameBytes] = {};
  return gethostname(own, sizeof own - 1) == 0 && strcasecmp(name, own) == 0;
}

}  // namespace

hostent* WindowsGetHostByName(const char* name) {
  if (!name) return nullptr;
  // The resolver's own function, past the macro.
  if (!IsOwnName(name)) return (::gethostbyname)(name);
  std::vector<in_addr> addresses = AdapterAddresses();
  if (addresses.empty()) return (::gethostbyname)(name);

  thread_local HostRecord record;
  record.name = name;
  record.addresses = std::move(addresses);
  record.addressList.clear();
  for (in_addr& address : record.addresses) record.addressList.push_back(reinterpret_cast<char*>(&address));
  record.addressList.push_back(nullptr);
  record.entry.h_name = record.name.data();
  record.entry.h_aliases = record.noAliases;
  record.entry.h_addrtype = AF_INET;
  record.entry.h_length = sizeof(in_addr);
  record.entry.h_addr_list = record.addressList.data();
  return &record.entry;
}

}  // namespace platform
