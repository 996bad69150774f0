// The file the launcher downloads as a patch: the raw length and the compressed length of the
// patch (unsigned 32-bit, little-endian), then the patch as one zlib stream.
#pragma once

#include <string>
#include <string_view>

namespace makepatch {

inline constexpr size_t kContainerHeaderBytes = 8;

// Compresses `raw` into a container. Empty when it could, else what is wrong.
std::string WrapInContainer(std::string_view raw, std::string* container);

}  // namespace makepatch
