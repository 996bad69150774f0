// Reads what Debian's bsdiff writes: "BSDIFF40", the bzip2-compressed lengths of the control
// and diff blocks, the new file size (packed integers), then the control, diff and extra blocks
// as three bzip2 streams.
#pragma once

#include <string>
#include <string_view>

#include "tools/make-patch/patch_format.h"

namespace makepatch {

inline constexpr std::string_view kBsdiffMagic = "BSDIFF40";

// The blocks of a bsdiff output, decompressed. Empty when it parses, else what is wrong.
std::string ReadBsdiffOutput(std::string_view file, RawPatch* patch);

}  // namespace makepatch
