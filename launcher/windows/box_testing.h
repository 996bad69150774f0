// Test controls of the launcher's boxes: read what an open box shows and answer it as a person
// would. The answers are sent to the box's window and return once its UI thread has handled
// them, so that thread must be running its message loop.
#pragma once

#include <windows.h>

#include <vector>

#include "launcher/windows/box_view.h"
#include "launcher/windows/box_window.h"

namespace launcher_testing {

// The open boxes, in opening order.
std::vector<MessageBoxView> OpenMessageBoxes();
std::vector<OptionsBoxView> OpenOptionsBoxes();

// Presses a button or Escape (kBoxYes, kBoxNo, kBoxOk, kBoxCloseButton, kBoxEscape).
void PressBoxButton(HWND box, BoxCommand button);
// Picks radio option `index` of an options box.
void ChooseOption(HWND box, int index);
// The system close command (the title bar's close, Alt+F4).
void CloseBoxBySystem(HWND box);

}  // namespace launcher_testing
