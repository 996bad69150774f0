// Test control of the registry.
#pragma once

namespace platform::testing {

// While denied, opening a key for writing and writing or deleting values fail with
// ERROR_ACCESS_DENIED, as for a process without administrator rights; reads go on.
void DenyRegistryWrites(bool denied);

}  // namespace platform::testing
