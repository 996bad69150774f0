// Where the launcher's built-in endpoints (the directory service, tracking, attribution, the
// public-IP echo) lead in a test: every test process starts with them on a closed loopback
// port, so a test that forgets them never reaches a real host; a test that wants their
// requests points them at its own server for a while.
#pragma once

#include <optional>
#include <string>

namespace testsupport {

// Nothing listens there: a request fails at once.
inline constexpr const char* kClosedLoopbackHost = "http://127.0.0.1:9";

// Sets the built-in endpoints' host for this process and the processes it starts.
void SetEndpointHost(const std::string& host);

// While it lives, the built-in endpoints lead to `host` (e.g. HttpServer::BaseUrl()); the
// launcher's download manager reads them at its Init.
class ScopedEndpointHost {
 public:
  explicit ScopedEndpointHost(const std::string& host);
  ~ScopedEndpointHost();

  ScopedEndpointHost(const ScopedEndpointHost&) = delete;
  ScopedEndpointHost& operator=(const ScopedEndpointHost&) = delete;

 private:
  std::string previous_;
};

}  // namespace testsupport
