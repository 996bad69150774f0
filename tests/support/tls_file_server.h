// An HTTPS server on 127.0.0.1 for the tests of certificate checks: OpenSSL's own test server
// ("openssl s_server -WWW") as a child process, serving the files of a folder with a
// certificate made for 127.0.0.1 that no system authority vouches for. A client that verifies
// its peer accepts it only when told to trust CaFile().
#pragma once

#include <sys/types.h>

#include <string>

namespace testsupport {

class TlsFileServer {
 public:
  // Serves the files of `folder` (made when missing). Started() tells whether it runs.
  explicit TlsFileServer(std::string folder);
  // Ends the server process and reaps it.
  ~TlsFileServer();
  TlsFileServer(const TlsFileServer&) = delete;
  TlsFileServer& operator=(const TlsFileServer&) = delete;

  bool Started() const { return port_ != 0; }
  // "https://127.0.0.1:<port>"
  std::string BaseUrl() const;
  // The certificate, which is its own authority.
  const std::string& CaFile() const { return certificate_; }

 private:
  std::string folder_;
  std::string certificate_;
  pid_t child_ = -1;
  int port_ = 0;
};

}  // namespace testsupport
