/*
 * Swaps a given adapter list in on construction and puts the displaced one back on destruction.
 */
#include "platform/testing/adapters.h"

#include <utility>

namespace platform::testing {

ScopedAdapters::ScopedAdapters(std::vector<platform::HardwareAddress> addresses)
    : previous_(platform::OverrideAdapterAddresses(std::move(addresses))) {}

ScopedAdapters::~ScopedAdapters() { platform::OverrideAdapterAddresses(std::move(previous_)); }

}  // namespace platform::testing
