#include "platform/testing/adapters.h"

#include <utility>

namespace platform {

ScopedAdaptersForTesting::ScopedAdaptersForTesting(std::vector<HardwareAddress> addresses)
    : previous_(OverrideAdapterAddresses(std::move(addresses))) {}

ScopedAdaptersForTesting::~ScopedAdaptersForTesting() { OverrideAdapterAddresses(std::move(previous_)); }

}  // namespace platform
