#include "launcher/windows/tray_balloon_request.h"

#include <cstring>

namespace {

// The UTF-16 text of a field of `units` units at `offset`, up to its first zero unit. Where wide
// characters are wider than 16 bits, a surrogate pair becomes one character and a lone
// surrogate U+FFFD.
std::wstring FieldText(const unsigned char* record, size_t offset, size_t units) {
  std::wstring text;
  for (size_t i = 0; i < units; ++i) {
    uint16_t unit = 0;
    std::memcpy(&unit, record + offset + 2 * i, sizeof unit);
    if (unit == 0) break;
    if constexpr (sizeof(wchar_t) == 2) {
      text.push_back(static_cast<wchar_t>(unit));
      continue;
    }
    const bool high = unit >= 0xD800 && unit <= 0xDBFF;
    const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
    if (high && i + 1 < units) {
      uint16_t next = 0;
      std::memcpy(&next, record + offset + 2 * (i + 1), sizeof next);
      if (next >= 0xDC00 && next <= 0xDFFF) {
        text.push_back(static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00)));
        ++i;
        continue;
      }
    }
    text.push_back(high || low ? static_cast<wchar_t>(0xFFFD) : static_cast<wchar_t>(unit));
  }
  return text;
}

// Writes `text` as UTF-16 into the field of `units` units at `offset`, as far as it fits.
void WriteFieldText(unsigned char* record, size_t offset, size_t units, const std::wstring& text) {
  size_t used = 0;
  for (const wchar_t character : text) {
    uint16_t encoded[2] = {static_cast<uint16_t>(character), 0};
    size_t count = 1;
    const auto value = static_cast<uint32_t>(character);
    if (value > 0xFFFF) {
      encoded[0] = static_cast<uint16_t>(0xD800 + ((value - 0x10000) >> 10));
      encoded[1] = static_cast<uint16_t>(0xDC00 + ((value - 0x10000) & 0x3FF));
      count = 2;
    }
    // Where wide characters are UTF-16 units, a high surrogate needs room for its pair too.
    const bool opensPair = value >= 0xD800 && value <= 0xDBFF;
    if (used + count + (opensPair ? 1 : 0) > units) return;
    std::memcpy(record + offset + 2 * used, encoded, 2 * count);
    used += count;
  }
}

}  // namespace

bool ReadTrayBalloonRequest(const COPYDATASTRUCT* data, TrayBalloonRequest& request) {
  if (!data || data->dwData != 0 || !data->lpData) return false;
  if (data->cbData < TrayBalloonRequest::kRecordSize) return false;
  const auto* record = static_cast<const unsigned char*>(data->lpData);
  TrayBalloonRequest read;
  read.title = FieldText(record, TrayBalloonRequest::kTitleOffset, TrayBalloonRequest::kTitleUnits);
  read.text = FieldText(record, TrayBalloonRequest::kTextOffset, TrayBalloonRequest::kTextUnits);
  read.soundPath = FieldText(record, TrayBalloonRequest::kSoundOffset, TrayBalloonRequest::kSoundUnits);
  uint64_t handle = 0;
  std::memcpy(&handle, record + TrayBalloonRequest::kFlashWindowOffset, sizeof handle);
  read.flashWindow = reinterpret_cast<HWND>(static_cast<uintptr_t>(handle));
  request = std::move(read);
  return true;
}

std::vector<unsigned char> WriteTrayBalloonRecord(const TrayBalloonRequest& request) {
  std::vector<unsigned char> record(TrayBalloonRequest::kRecordSize, 0);
  WriteFieldText(record.data(), TrayBalloonRequest::kTitleOffset, TrayBalloonRequest::kTitleUnits, request.title);
  WriteFieldText(record.data(), TrayBalloonRequest::kTextOffset, TrayBalloonRequest::kTextUnits, request.text);
  WriteFieldText(record.data(), TrayBalloonRequest::kSoundOffset, TrayBalloonRequest::kSoundUnits, request.soundPath);
  const uint64_t handle = reinterpret_cast<uintptr_t>(request.flashWindow);
  std::memcpy(record.data() + TrayBalloonRequest::kFlashWindowOffset, &handle, sizeof handle);
  return record;
}
