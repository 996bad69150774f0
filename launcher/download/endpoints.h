// The launcher's own endpoints: the directory service's base URLs, the tracking and
// attribution endpoints of the analytics and the public-IP echo. They stand here once.
//
// The developer overrides of "setting.json" replace the directory service's and the tracking
// endpoint ("GateURLs", "TrackURL"). Beyond that, the environment variable
// kEndpointHostVariable, when set, moves every built-in endpoint to another host (scheme, host
// and port, e.g. "http://127.0.0.1:8080"), keeping its path and query: the test runs point it
// at a loopback server, so nothing but a run without the variable reaches the real hosts.
#pragma once

#include <string>
#include <vector>

inline constexpr const wchar_t* kEndpointHostVariable = L"CORVANTH_ENDPOINT_HOST";

struct Endpoints {
  // Directory-service base URLs, in order of preference.
  std::vector<std::string> gateUrls;
  // Analytics events are POSTed here as JSON.
  std::string trackUrl;
  // The attribution event's query string is sent here with GET.
  std::string attributionUrl;
  // Answers the caller's public address as plain text.
  std::string publicIpUrl;
};

// The built-in endpoints, on the host that kEndpointHostVariable names when it is set.
Endpoints BuiltInEndpoints();
