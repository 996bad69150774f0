// Test API: the network adapters the machine appears to have.
#pragma once

#include <optional>
#include <vector>

#include "platform/net/adapters.h"

namespace platform {

// While it lives, GetAdaptersInfo lists exactly these hardware addresses, in this order
// (an empty list: no adapters at all). Scopes nest; each restores what was there before.
class ScopedAdaptersForTesting {
 public:
  explicit ScopedAdaptersForTesting(std::vector<HardwareAddress> addresses);
  ~ScopedAdaptersForTesting();

  ScopedAdaptersForTesting(const ScopedAdaptersForTesting&) = delete;
  ScopedAdaptersForTesting& operator=(const ScopedAdaptersForTesting&) = delete;

 private:
  std::optional<std::vector<HardwareAddress>> previous_;
};

}  // namespace platform
