/*
 * Turns image attribute strings and number lists from layout files into values. `Set` stores the
 * text and hands it to `Parse`, which walks over key='value' pairs and reads numbers through the
 * same `ReadListNumber` as the free parse functions. That reader moves a shared position forward,
 * so successive calls yield successive numbers.
 */
#include "ui/core/image_spec.h"

#include <cwctype>

#include "ui/core/dpi_scale.h"

namespace ui {
namespace {

// Reads one number at `at` (blanks, a sign, digits) and moves past it and one separator.
int32_t ReadListNumber(const std::wstring& text, size_t& at) {
  while (at < text.size() && std::iswspace(text[at])) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == L'+' || text[at] == L'-')) negative = text[at++] == L'-';
  int64_t value = 0;
  while (at < text.size() && text[at] >= L'0' && text[at] <= L'9') {
    // Stops growing at the 32-bit limit while the remaining digits are still consumed, so a long
    // number cannot overflow even 64 bits: "99999999999" stops at 9999999999 and is then cut to
    // 2147483647.
    if (value < 0x7FFFFFFF) value = value * 10 + (text[at] - L'0');
    ++at;
  }
  // Exactly one character is skipped, so "12px,5" read as four numbers gives 12, 0, 0, 5.
  if (at < text.size()) ++at;  // the separator, whatever it is
  if (value > 0x7FFFFFFF) value = 0x7FFFFFFF;
  return static_cast<int32_t>(negative ? -value : value);
}

}  // namespace

int32_t ParseLayoutInt(const std::wstring& text) {
  size_t at = 0;
  return ReadListNumber(text, at);
}

RECT ParseRectList(const std::wstring& text) {
  size_t at = 0;
  RECT r;
  // Separate statements fix the order of the reads, each of which starts where the one before
  // stopped.
  r.left = ReadListNumber(text, at);
  r.top = ReadListNumber(text, at);
  r.right = ReadListNumber(text, at);
  r.bottom = ReadListNumber(text, at);
  return r;
}

POINT ParsePointList(const std::wstring& text) {
  size_t at = 0;
  POINT p;
  p.x = ReadListNumber(text, at);
  p.y = ReadListNumber(text, at);
  return p;
}

void ImageSpec::Reset() { *this = ImageSpec(); }

// A plain "bg.png" stays the image name, while a `file` or `res` key replaces it. Fields whose
// keys are absent keep their earlier values, as nothing is reset here.
void ImageSpec::Set(const std::wstring& text) {
  attributeString = text;
  imageName = text;
  Parse(text);
}

bool ImageSpec::HasDestination() const {
  return destination.left != -1 && destination.top != -1 && destination.right != -1 && destination.bottom != -1;
}

bool ImageSpec::HasSource() const {
  return source.left != -1 && source.top != -1 && source.right != -1 && source.bottom != -1;
}

void ImageSpec::Parse(const std::wstring& text) {
  // Applies to a `dest` that comes later in the text, so `destscale` must stand before it to have
  // an effect.
  bool scaleDestination = true;
  size_t at = 0;
  const size_t n = text.size();
  for (;;) {
    while (at < n && static_cast<uint32_t>(text[at]) <= 32) ++at;
    size_t keyStart = at;
    while (at < n && text[at] != L'=' && static_cast<uint32_t>(text[at]) > 32) ++at;
    std::wstring key = text.substr(keyStart, at - keyStart);
    while (at < n && static_cast<uint32_t>(text[at]) <= 32) ++at;
    // A plain file name ends here: it was read as a key, but no "=" follows.
    if (at >= n || text[at] != L'=') return;
    ++at;
    while (at < n && static_cast<uint32_t>(text[at]) <= 32) ++at;
    if (at >= n || text[at] != L'\'') return;
    size_t close = text.find(L'\'', at + 1);
    if (close == std::wstring::npos) return;
    std::wstring value = text.substr(at + 1, close - at - 1);
    at = close + 1;

    if (key == L"file" || key == L"res") {
      imageName = value;
    } else if (key == L"destscale") {
      scaleDestination = value == L"true";
    } else if (key == L"dest") {
      destination = ParseRectList(value);
      if (scaleDestination) DpiScale::Instance().ScaleRect(destination);
    } else if (key == L"source") {
      source = ParseRectList(value);
    } else if (key == L"corner") {
      corner = ParseRectList(value);
    } else if (key == L"fade") {
      fade = static_cast<uint8_t>(ParseLayoutInt(value));
    } else if (key == L"xtiled") {
      xTiled = value == L"true";
    } else if (key == L"ytiled") {
      yTiled = value == L"true";
    } else if (key == L"playcount") {
      playCount = ParseLayoutInt(value);
    }
    // A space must directly follow the closing quote for the parse to go on; further blanks are
    // skipped in the next round.
    if (at >= n || text[at] != L' ') return;
  }
}

// Gives up this reference's share of the image and rewinds the playback; `spec` stays as it is.
void ImageRef::ReleaseData() {
  data.reset();
  currentFrame = 0;
  playing = false;
  completedLoops = 0;
}

}  // namespace ui
