#include "tests/support/endpoint_host.h"

#include <windows.h>

#include <cstdlib>

#include "launcher/download/endpoints.h"
#include "platform/kernel/text.h"

namespace testsupport {
namespace {

std::string CurrentHost() {
  const char* value = std::getenv(platform::Utf8FromWide(kEndpointHostVariable).c_str());
  return value ? value : "";
}

}  // namespace

void SetEndpointHost(const std::string& host) {
  // The launcher reads its own copy of the environment; started processes get the host's.
  SetEnvironmentVariableW(kEndpointHostVariable, platform::WideFromUtf8(host).c_str());
  setenv(platform::Utf8FromWide(kEndpointHostVariable).c_str(), host.c_str(), 1);
}

ScopedEndpointHost::ScopedEndpointHost(const std::string& host) : previous_(CurrentHost()) { SetEndpointHost(host); }

ScopedEndpointHost::~ScopedEndpointHost() { SetEndpointHost(previous_); }

}  // namespace testsupport
