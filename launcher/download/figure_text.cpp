/*
 * Formats byte counts as three-decimal text, dividing in float by a power of two.
 */
#include "launcher/download/figure_text.h"

#include <cstdio>

namespace {

constexpr float kMebibyte = 1024.0f * 1024.0f;
constexpr float kGibibyte = kMebibyte * 1024.0f;

std::string ThreeDecimals(float value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3f", static_cast<double>(value));
  return text;
}

}  // namespace

// 1572864 bytes give "1.500"; above 2^24 the cast may already round the count.
std::string MebibyteText(int64_t bytes) { return ThreeDecimals(static_cast<float>(bytes) / kMebibyte); }

std::string GibibyteText(int64_t bytes) { return ThreeDecimals(static_cast<float>(bytes) / kGibibyte); }
