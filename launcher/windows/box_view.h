// What a person sees of an open box, kept for tests, which have no screen to read.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// A text of a box: a language-table key, shown as that key's text, or a literal text.
struct BoxText {
  bool isKey = false;
  std::wstring text;

  bool operator==(const BoxText&) const = default;
};

struct MessageBoxView {
  HWND window = nullptr;
  HWND owner = nullptr;
  BoxText title;
  BoxText content;
  BoxText detail;
  // An empty text is a hidden button.
  BoxText noButton;
  BoxText yesButton;
  bool swapButtonLooks = false;
};

struct OptionsBoxView {
  HWND window = nullptr;
  HWND owner = nullptr;
  std::wstring contentKey;
  std::wstring groupName;
  std::vector<std::wstring> optionKeys;
  int32_t selected = 0;
  std::wstring confirmKey;
};
