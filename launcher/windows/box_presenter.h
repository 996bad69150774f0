// The window half of the box requests, on the UI thread: a request becomes a box over its owner
// (the main window when it names none). A request while no main window is recorded, or whose
// owner is no longer a window, is dropped: no box is shown and its callback never runs; nor is
// the model then left marked as showing a message box.
#pragma once

#include "launcher/core/box_requests.h"

void ShowMessageBoxRequest(const MessageBoxRequest& request);
void ShowOptionsBoxRequest(const OptionsBoxRequest& request);
