// The event record that windows and controls hand to event handlers, and the shared event
// numbers. Layout files name some kinds (ParseEventKind); the numbers are fixed because
// windows, controls and layout files all use them.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace ui {

class Control;

enum class EventKind : int32_t {
  InternalDoubleClick = 0,
  InternalMenu = 1,
  InternalSetFocus = 2,
  InternalKillFocus = 3,
  None = 4,
  All = 6,
  KeyDown = 8,
  KeyUp = 9,
  Char = 10,
  SysKey = 11,
  MouseMove = 14,
  MouseEnter = 15,
  MouseLeave = 16,
  MouseHover = 17,
  ButtonDown = 18,
  ButtonUp = 19,
  RButtonDown = 20,
  RButtonUp = 21,
  DoubleClick = 22,
  Menu = 23,
  ScrollWheel = 24,
  TouchDown = 27,
  TouchMove = 28,
  TouchUp = 29,
  PointerDown = 32,
  PointerMove = 33,
  PointerUp = 34,
  SetFocus = 36,
  KillFocus = 37,
  WindowSize = 38,
  WindowClose = 39,
  SetCursor = 40,
  Click = 41,
  Select = 42,
  Unselect = 43,
  TextChange = 44,
  Return = 45,
  Tab = 46,
  LinkClick = 47,
  ImeStartComposition = 48,
  ImeEndComposition = 49,
  ScrollChange = 50,
  ValueChange = 51,
  Resize = 52,
};

// The kinds below this one are the window's own notices to a control; no handler sees them.
inline bool IsInternalEvent(EventKind kind) { return static_cast<int32_t>(kind) < static_cast<int32_t>(EventKind::None); }

// The mouse kinds, MouseMove to ScrollWheel: a control that refuses the mouse passes them on.
inline bool IsMouseEvent(EventKind kind) {
  const int32_t k = static_cast<int32_t>(kind);
  return k >= static_cast<int32_t>(EventKind::MouseMove) && k <= static_cast<int32_t>(EventKind::ScrollWheel);
}

struct EventArgs {
  EventKind kind = EventKind::None;
  Control* sender = nullptr;
  uint32_t timestamp = 0;
  POINT mousePoint = {0, 0};
  uint16_t keyChar = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  float pressure = 0;
};

// The kind a layout file names: exact, case-sensitive names; anything else is EventKind::None.
EventKind ParseEventKind(const std::wstring& name);

}  // namespace ui
