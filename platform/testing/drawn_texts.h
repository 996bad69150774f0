// Test API: the texts a window shows, as its last paint passes drew them (labels, buttons,
// anything drawn with a string), each with its box in client pixels; a test reads these
// instead of recognising letters in the presented pixels.
//
// Another process's windows: with CORVANTH_DRAWN_TEXTS_DIR set to a folder, every paint pass of
// a window writes its texts to "<dir>/<window handle in hex>.txt", one "left top right bottom"
// and the text (UTF-8; a line break written as "\n", a backslash doubled) per line; ReadDrawnTextsFile reads it.
// A destroyed window's texts go with it, its file too.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace platform::testing {

struct DrawnText {
  RECT box = {};
  std::wstring text;
};

inline constexpr const char* kDrawnTextsDirVariable = "CORVANTH_DRAWN_TEXTS_DIR";

// Paint passes keep their texts only while the variable names a folder or this process asked
// for them here; otherwise a pass records nothing.
void KeepDrawnTexts(bool keep);
// This process's window, in the order drawn.
std::vector<DrawnText> DrawnTexts(HWND window);
// Another process's window, from the file its passes write; empty when there is none yet.
std::vector<DrawnText> ReadDrawnTextsFile(const std::string& folder, HWND window);

}  // namespace platform::testing
