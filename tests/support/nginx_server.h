// nginx over a folder on 127.0.0.1 (tools/serve-folder), for the tests that need what a real
// web server does with a URL (percent-decoding, names with blanks or non-ASCII bytes), HTTP/2
// over TLS, or the connections a client opened (its access log names each request's
// connection).
#pragma once

#include <string>
#include <vector>

namespace testsupport {

class NginxServer {
 public:
  // Serves `folder`; with `tls`, over HTTPS with HTTP/2 and a certificate made for 127.0.0.1
  // that no system authority vouches for (a client must be told to trust CaFile()).
  explicit NginxServer(std::string folder, bool tls = false);
  // Stops nginx and waits for its end.
  ~NginxServer();
  NginxServer(const NginxServer&) = delete;
  NginxServer& operator=(const NginxServer&) = delete;

  bool Started() const { return !baseUrl_.empty(); }
  // "http://127.0.0.1:<port>" or "https://...".
  const std::string& BaseUrl() const { return baseUrl_; }
  const std::string& CaFile() const { return certificate_; }
  // Why it did not start, when it did not.
  const std::string& StartErrors() const { return errors_; }

  struct Logged {
    std::string connection;  // the connection's serial number
    std::string protocol;    // "HTTP/1.1", "HTTP/2.0"
    std::string request;     // the request line, as sent
    int status = 0;
  };
  // The requests answered so far, in order.
  std::vector<Logged> Requests() const;

 private:
  std::string state_;
  std::string certificate_;
  std::string baseUrl_;
  std::string errors_;
};

}  // namespace testsupport
