// Test API: the network adapters the machine appears to have.
#pragma once

#include <optional>
#include <vector>

#include "platform/net/adapters.h"

namespace platform::testing {

// While it lives, GetAdaptersInfo lists exactly these hardware addresses, in this order
// (an empty list: no adapters at all). Scopes nest; each restores what was there before.
class ScopedAdapters {
 public:
  explicit ScopedAdapters(std::vector<platform::HardwareAddress> addresses);
  ~ScopedAdapters();

  ScopedAdapters(const ScopedAdapters&) = delete;
  ScopedAdapters& operator=(const ScopedAdapters&) = delete;

 private:
  std::optional<std::vector<platform::HardwareAddress>> previous_;
};

}  // namespace platform::testing
