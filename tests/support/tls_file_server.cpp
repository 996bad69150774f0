/*
 * Makes a short-lived key and self-signed certificate with the openssl tool, then forks an openssl
 * server whose standard output goes to a file in the test folder. The parent polls that file for
 * the line naming the port the system chose, and BaseUrl() is built from that port. Each step
 * needs the one before it, so the constructor returns at the first failure with the port still 0,
 * which Started() reports as not running.
 */
#include "tests/support/tls_file_server.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <thread>

#include "tests/support/patch_files.h"
#include "tests/support/test_dirs.h"

namespace testsupport {
namespace {

constexpr std::chrono::seconds kStartLimit{20};
constexpr std::string_view kAcceptLine = "ACCEPT 127.0.0.1:";

constexpr std::chrono::milliseconds kPollInterval{20};

// The port of the "ACCEPT 127.0.0.1:<port>" line the server prints to `outputPath` once it
// listens; 0 when it has ended or printed none in time.
int ReadAcceptedPort(pid_t child, const std::string& outputPath) {
  const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
  while (std::chrono::steady_clock::now() < deadline) {
    const std::string output = FileBytes(outputPath);
    const size_t at = output.find(kAcceptLine);
    const size_t end = at == std::string::npos ? at : output.find('\n', at);
    if (end != std::string::npos) {
      return std::atoi(output.substr(at + kAcceptLine.size(), end - at - kAcceptLine.size()).c_str());
    }
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == child) return 0;
    std::this_thread::sleep_for(kPollInterval);
  }
  return 0;
}

}  // namespace

TlsFileServer::TlsFileServer(std::string folder) : folder_(std::move(folder)) {
  std::filesystem::create_directories(folder_);
  const std::string key = TestDir() + "/tls_key.pem";
  certificate_ = TestDir() + "/tls_certificate.pem";
  const RunResult made = RunProgram({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                                     "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", key, "-out", certificate_,
                                     "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
                                     "subjectAltName=IP:127.0.0.1"});
  if (made.exitStatus != 0) return;

  const std::string outputPath = TestDir() + "/tls_server_output.txt";
  // Truncating drops the ACCEPT line of an earlier server in the same test, which would give a
  // stale port. Close-on-exec ends this descriptor at exec, while the dup2 copy stays open as the
  // server's output.
  const int output = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (output < 0) return;
  child_ = fork();
  if (child_ == 0) {
    dup2(output, STDOUT_FILENO);
    // With -WWW the server resolves request paths against its current directory, so the child
    // moves into the folder first.
    if (chdir(folder_.c_str()) != 0) _exit(127);
    execlp("openssl", "openssl", "s_server", "-accept", "127.0.0.1:0", "-cert", certificate_.c_str(), "-key",
           key.c_str(), "-WWW", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(output);
  if (child_ > 0) port_ = ReadAcceptedPort(child_, outputPath);
}

TlsFileServer::~TlsFileServer() {
  if (child_ <= 0 || waitpid(child_, nullptr, WNOHANG) == child_) return;
  kill(child_, SIGTERM);
  int status = 0;
  waitpid(child_, &status, 0);
}

std::string TlsFileServer::BaseUrl() const { return "https://127.0.0.1:" + std::to_string(port_); }

}  // namespace testsupport
