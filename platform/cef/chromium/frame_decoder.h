// Turns the frames Chromium sends (base64 JPEG or PNG) into the library's pixel format, and
// finds what changed between two frames.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/cef/engine.h"

namespace cefstub {

// Base64 text -> bytes; nullopt for text that is not base64.
std::optional<std::string> DecodeBase64(std::string_view text);

// A JPEG or PNG image -> BGRA pixels, premultiplied by alpha (opaque for JPEG); false for an
// image that cannot be decoded.
bool DecodeImage(const std::string& bytes, Pixels& pixels);

// The smallest rectangle holding every pixel that differs; the whole frame when the sizes
// differ or there is no earlier frame; nullopt when nothing changed.
std::optional<CefRect> ChangedArea(const Pixels* before, const Pixels& after);

}  // namespace cefstub
