// What a box request carries from any thread to the UI thread, where the launcher windows show
// it over the main window. A request made while no main window is recorded is dropped there and
// its callback never runs.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class LauncherData;

struct MessageBoxRequest {
  // The window to own the box; null for the main window.
  HWND owner = nullptr;
  LauncherData* model = nullptr;
  // Each text is a language-table key, which wins when it is not empty, or else a literal text.
  std::wstring titleKey;
  std::wstring titleText;
  std::wstring contentKey;
  std::wstring contentText;
  std::wstring detailKey;
  std::wstring detailText;
  // The keys of the "btn_no" and "btn_yes" buttons; the literal texts count only when both
  // keys are empty. A button without a text is hidden.
  std::wstring noKey;
  std::wstring yesKey;
  std::wstring noText;
  std::wstring yesText;
  // Called on the UI thread with 1 for "btn_yes" and 0 for "btn_no", the close button, the
  // system close command and Escape; may be empty.
  std::function<void(int result)> callback;
  // Swaps the looks of the two buttons.
  bool swapButtonLooks = false;
};

struct OptionsBoxRequest {
  // Always null: the main window owns the box.
  HWND owner = nullptr;
  LauncherData* model = nullptr;
  // Language-table keys: the question, one radio option each, the OK button.
  std::wstring contentKey;
  std::wstring groupName;
  std::vector<std::wstring> optionKeys;
  // The option selected at first.
  int32_t selected = 0;
  std::wstring confirmKey;
  // Called on the UI thread with the chosen option's index ("btn_ok" or the system close
  // command); Escape and "btn_close" close the box without calling it.
  std::function<void(int index)> callback;
};
