// The record another process sends the main window with WM_COPYDATA to have a tray balloon
// shown, a window flashed and a sound played. On the wire it is 2696 bytes: a title of 64
// UTF-16 units, a text of 256, a sound file path of 1024 (empty: no sound) and the 64-bit
// handle of the window to flash. The sender is another process: nothing in it is trusted.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

struct TrayBalloonRequest {
  static constexpr size_t kTitleUnits = 64;
  static constexpr size_t kTextUnits = 256;
  static constexpr size_t kSoundUnits = 1024;
  static constexpr size_t kTitleOffset = 0;
  static constexpr size_t kTextOffset = kTitleOffset + 2 * kTitleUnits;
  static constexpr size_t kSoundOffset = kTextOffset + 2 * kTextUnits;
  static constexpr size_t kFlashWindowOffset = kSoundOffset + 2 * kSoundUnits;
  static constexpr size_t kRecordSize = kFlashWindowOffset + 8;

  std::wstring title;
  std::wstring text;
  std::wstring soundPath;
  HWND flashWindow = nullptr;
};
static_assert(TrayBalloonRequest::kRecordSize == 2696);

// Reads the record of a WM_COPYDATA message. False, leaving `request` alone, unless dwData is 0,
// lpData is set and cbData holds at least the whole record. Each text is read up to its first
// zero unit and never beyond its field, so an unterminated field ends at the field's end.
bool ReadTrayBalloonRequest(const COPYDATASTRUCT* data, TrayBalloonRequest& request);

// The record as a sender writes it (the other side of ReadTrayBalloonRequest): each text as
// UTF-16, cut at its field's end (never inside a surrogate pair), the rest of the field zero.
std::vector<unsigned char> WriteTrayBalloonRecord(const TrayBalloonRequest& request);
