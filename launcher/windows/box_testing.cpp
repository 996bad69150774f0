/*
 * Turns each test action into the WM_COMMAND or WM_CLOSE message that BoxWindow's procedure
 * handles; option index 2 becomes command 102.
 */
#include "launcher/windows/box_testing.h"

namespace launcher_testing {

void PressBoxButton(HWND box, BoxCommand button) { SendMessageW(box, WM_COMMAND, button, 0); }

void ChooseOption(HWND box, int index) {
  SendMessageW(box, WM_COMMAND, kBoxFirstOption + static_cast<WPARAM>(index), 0);
}

void CloseBoxBySystem(HWND box) { SendMessageW(box, WM_CLOSE, 0, 0); }

}  // namespace launcher_testing
