// Plays the user of a pop-up menu. TrackPopupMenuEx runs the system's modal menu loop on its
// thread until the menu ends; a test watches for the menu, reads its items and ends it with
// a choice or by dismissing it, from any thread (also from a task or window procedure that
// the menu loop itself runs).
#pragma once

#include <windows.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace platform::testing {

struct TrackedMenuItem {
  UINT_PTR id = 0;
  std::wstring text;
  UINT flags = 0;  // MF_ flags
};

struct TrackedMenu {
  HMENU menu = nullptr;
  HWND owner = nullptr;
  POINT at = {};
  UINT flags = 0;  // TPM_ flags
  std::vector<TrackedMenuItem> items;
};

// The menu the thread is tracking now, if any.
std::optional<TrackedMenu> TrackedMenuOf(DWORD threadId);

// Waits until the thread tracks a menu; nullopt when it did not within `bound` (a generous
// limit against a hung test, never what decides the outcome).
std::optional<TrackedMenu> WaitForTrackedMenu(
    DWORD threadId, std::chrono::milliseconds bound = std::chrono::seconds(60));

// Chooses the item with `id`, as a click would. False when the thread tracks no menu or the
// menu has no such item that can be chosen (separators, grayed and disabled items cannot).
bool ChooseMenuItem(DWORD threadId, UINT_PTR id);

// Ends the menu without a choice, as a click beside it would. False when none is tracked.
bool DismissMenu(DWORD threadId);

}  // namespace platform::testing
