// The boxes open in this process, recorded as what a person sees of them; tests read them
// through box_testing.h. Any thread.
#pragma once

#include <windows.h>

#include "launcher/windows/box_view.h"

// Records the box's view, or replaces it when it changed.
void RecordOpenBox(const MessageBoxView& view);
void RecordOpenBox(const OptionsBoxView& view);
// Nothing when the window is not recorded.
void ForgetOpenBox(HWND window);
