// The options box: a question and one radio option per choice, over the main window. "btn_ok"
// and the system close command answer the selected option's index, posted to the UI thread;
// Escape and "btn_close" close it without an answer.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "launcher/windows/box_view.h"
#include "launcher/windows/box_window.h"

class OptionsBox : public BoxWindow {
 public:
  static constexpr const wchar_t* kClassName = L"OptionsBox";
  static constexpr const wchar_t* kWindowName = L"OptionsBox";

  // The content, the options and the OK button are language-table keys.
  OptionsBox(std::wstring contentKey, std::wstring groupName, std::vector<std::wstring> optionKeys,
             int32_t selected, std::wstring confirmKey);

  // Shows the box over `owner`, which is disabled until it closes; the window takes the box.
  // False when it could not be shown: the callback is then never called.
  static bool Show(std::unique_ptr<OptionsBox> box, HWND owner, std::function<void(int)> callback);

 private:
  void OnCommand(WPARAM command) override;
  void OnSystemClose() override;
  void RecordView() override;
  void Choose(size_t index);
  void Answer();

  OptionsBoxView view_;
  std::function<void(int)> callback_;
};
