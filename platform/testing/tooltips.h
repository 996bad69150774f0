// Test API: what the tooltip controls of this process hold and show.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace platform::testing {

struct TooltipTool {
  HWND window = nullptr;
  UINT_PTR id = 0;
  UINT flags = 0;  // TTF_
  RECT rect = {};
  std::wstring text;  // empty for LPSTR_TEXTCALLBACKW
};

struct Tooltip {
  HWND window = nullptr;  // the tooltip control
  HWND owner = nullptr;
  std::vector<TooltipTool> tools;
  int initialDelay = 0;  // milliseconds, TTDT_INITIAL
  int autopopDelay = 0;
  int reshowDelay = 0;
  int maxWidth = -1;     // TTM_SETMAXTIPWIDTH; -1 for none
  bool active = true;    // TTM_ACTIVATE
  std::optional<TooltipTool> tracked;  // the tool TTM_TRACKACTIVATE turned on
  POINT trackPosition = {};            // TTM_TRACKPOSITION, screen
  bool shown = false;                  // active, tracking a tool that has a text
};

// Every tooltip control of this process, oldest first.
std::vector<Tooltip> Tooltips();
// The text of the tooltip shown now, if one is.
std::optional<std::wstring> ShownTooltipText();

}  // namespace platform::testing
