#include "launcher/windows/size_text.h"

#include "base/format.h"

namespace {

constexpr uint64_t kGigabyte = uint64_t{1} << 30;
constexpr uint64_t kMegabyte = uint64_t{1} << 20;

}  // namespace

std::wstring WindowSizeText(uint64_t bytes) {
  const float count = static_cast<float>(bytes);
  if (bytes >= kGigabyte) return FormatWide(L"%5.2fG", static_cast<double>(count / static_cast<float>(kGigabyte)));
  if (bytes < kMegabyte) return FormatWide(L"%5.2fKB", static_cast<double>(count / 1024.0f));
  return FormatWide(L"%5.2fM", static_cast<double>(count / static_cast<float>(kMegabyte)));
}
