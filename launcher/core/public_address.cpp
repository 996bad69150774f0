/*
 * Settles the public address when the echo request ends, then sends the two opening reports. The
 * address is stored first because the analytics carry it.
 */
#include "launcher/core/public_address.h"

#include <winsock2.h>

#include <cctype>

#include "launcher/core/launcher_data.h"

namespace {

constexpr size_t kHostNameBytes = 128;
constexpr const char* kOpeningDetailId = "13";
constexpr const char* kOpeningEventName = "click_launch_start_open";
constexpr const char* kOpeningFigure = "0";

}  // namespace

void OnPublicIpResponse(int32_t, int32_t code, const std::string&, const char* data, int32_t length,
                        const std::string&) {
  AcceptPublicIpAnswer(LauncherData::Instance(), code, data, length);
}

void AcceptPublicIpAnswer(LauncherData& model, int32_t code, const char* data, int32_t length) {
  std::string address;
  // The length test comes before the cast, which would turn a negative length into a huge size.
  if (code >= 0 && data && length > 0) {
    for (const char c : std::string(data, static_cast<size_t>(length))) {
      // White space inside the text goes too, so "a b\n" becomes "ab". The cast keeps bytes above
      // 127 from reaching isspace as negative values.
      if (!std::isspace(static_cast<unsigned char>(c))) address += c;
    }
  }
  model.SetPublicIp(address.empty() ? GetLocalIpv4() : address);
  model.ReportLauncherDetail(kOpeningDetailId, kOpeningFigure, kOpeningFigure, kOpeningFigure);
  model.ReportAttribution(kOpeningEventName, kOpeningFigure, kOpeningFigure, kOpeningFigure);
}

std::string GetLocalIpv4() {
  char name[kHostNameBytes] = {};
  // Only 127 of the 128 zeroed bytes are offered, so the name is always terminated. Winsock must
  // already be started, or this fails and the result is "".
  if (gethostname(name, sizeof name - 1) != 0) return "";
  const hostent* host = gethostbyname(name);
  if (!host || host->h_addrtype != AF_INET || !host->h_addr_list || !host->h_addr_list[0]) return "";
  // inet_ntoa answers from a buffer that Winsock reuses; the returned string is a copy of it.
  return inet_ntoa(*reinterpret_cast<const in_addr*>(host->h_addr_list[0]));
}
