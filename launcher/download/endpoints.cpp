/*
 * Joins each built-in host with its path to fill an Endpoints value. One environment variable,
 * read afresh on every call, can replace the host of all the URLs while their paths stay. When it
 * is unset, empty or cannot be read, the built-in hosts stand.
 */
#include "launcher/download/endpoints.h"

#include <windows.h>

#include "base/text_encoding.h"

namespace {

// An endpoint is its host (scheme, name, port) and what follows on it.
struct BuiltInEndpoint {
  const char* host;
  const char* path;
};

// The first two name the same server, by two of its names.
constexpr BuiltInEndpoint kGateEndpoints[] = {
    {"https://gate.corvanth.example", "/"},
    {"https://gate-cdn.corvanth.example", "/"},
    {"https://gate-backup.corvanth.example", "/"},
};
constexpr BuiltInEndpoint kTrackEndpoint = {"https://track.corvanth.example",
                                            "/track/json_track?token=5f3c9a0e7b2d4c6a8e1f0b3d"};
constexpr BuiltInEndpoint kAttributionEndpoint = {"https://attribution.corvanth.example", "/v1/adjust"};
constexpr BuiltInEndpoint kPublicIpEndpoint = {"https://ip.corvanth.example", "/"};

std::string HostOverride() {
  const DWORD size = GetEnvironmentVariableW(kEndpointHostVariable, nullptr, 0);
  if (size == 0) return "";
  std::wstring value(size, L'\0');
  const DWORD length = GetEnvironmentVariableW(kEndpointHostVariable, value.data(), size);
  // The size from the first call counts the terminator, this length does not; a length of at least
  // size means the value grew between the calls.
  if (length == 0 || length >= size) return "";
  value.resize(length);
  // Each path brings its own leading slash, so one left here would double it.
  std::string host = MultiByteFromWide(value, kUtf8CodePage);
  while (!host.empty() && host.back() == '/') host.pop_back();
  return host;
}

}  // namespace

Endpoints BuiltInEndpoints() {
  const std::string hostOverride = HostOverride();
  auto url = [&](const BuiltInEndpoint& endpoint) {
    return (hostOverride.empty() ? std::string(endpoint.host) : hostOverride) + endpoint.path;
  };
  Endpoints endpoints;
  // Under an override this gives the same URL three times.
  for (const BuiltInEndpoint& gate : kGateEndpoints) endpoints.gateUrls.push_back(url(gate));
  endpoints.trackUrl = url(kTrackEndpoint);
  endpoints.attributionUrl = url(kAttributionEndpoint);
  endpoints.publicIpUrl = url(kPublicIpEndpoint);
  return endpoints;
}
