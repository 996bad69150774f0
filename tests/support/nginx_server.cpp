/*
 * Runs nginx through the serve-folder tool, with one state folder tying start, log and stop
 * together. The constructor makes a certificate if TLS is wanted, starts the tool, then reads the
 * URL left in that folder. The URL is set last, so a non-empty one marks a server that started,
 * and only such a server is stopped on destruction.
 */
#include "tests/support/nginx_server.h"

#include <filesystem>
#include <sstream>

#include "tests/support/file_bytes.h"
#include "tests/support/patch_files.h"
#include "tests/support/test_dirs.h"

namespace testsupport {
namespace {

std::string ServeFolderTool() { return std::string(CORVANTH_SOURCE_DIR) + "/tools/serve-folder"; }

std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

}  // namespace

NginxServer::NginxServer(std::string folder, bool tls) {
  static int serial = 0;
  state_ = TestDir() + "/nginx" + std::to_string(++serial);
  std::filesystem::create_directories(folder);
  std::vector<std::string> command{ServeFolderTool(), "start"};
  if (tls) {
    const std::string key = state_ + "-key.pem";
    certificate_ = state_ + "-certificate.pem";
    // The address goes into subjectAltName because modern TLS clients match an IP there, not in
    // the common name; -nodes leaves the key without a passphrase.
    const RunResult made = RunProgram({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                                       "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", key, "-out", certificate_,
                                       "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
                                       "subjectAltName=IP:127.0.0.1"});
    if (made.exitStatus != 0) {
      errors_ = made.errors;
      return;
    }
    command.insert(command.end(), {"--tls", certificate_, key});
  }
  command.insert(command.end(), {folder, state_});
  // The tool prints the URL, which is read from the state folder instead.
  command.insert(command.begin(), {"sh", "-c", "exec \"$0\" \"$@\" >/dev/null"});
  // sh takes the tool's path as $0 and the rest as $@; exec makes the exit status seen here the
  // tool's own.
  const RunResult started = RunProgram(command);
  if (started.exitStatus != 0) {
    errors_ = started.errors;
    return;
  }
  baseUrl_ = Trimmed(FileBytes(state_ + "/url"));
}

NginxServer::~NginxServer() {
  if (Started()) RunProgram({ServeFolderTool(), "stop", state_});
}

std::vector<NginxServer::Logged> NginxServer::Requests() const {
  std::vector<Logged> requests;
  std::istringstream log(FileBytes(state_ + "/access.log"));
  for (std::string line; std::getline(log, line);) {
    // <connection> <protocol> "<request line>" <status> <bytes>
    const size_t open = line.find('"');
    // Searching from the end keeps quotes inside the request line; a line with fewer than two
    // quotes is skipped.
    const size_t close = line.rfind('"');
    if (open == std::string::npos || close <= open) continue;
    Logged logged;
    std::istringstream head(line.substr(0, open));
    head >> logged.connection >> logged.protocol;
    logged.request = line.substr(open + 1, close - open - 1);
    std::istringstream(line.substr(close + 1)) >> logged.status;
    requests.push_back(logged);
  }
  return requests;
}

}  // namespace testsupport
