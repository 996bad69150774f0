// The options box: a question, one radio option per choice and an OK button over an owner
// window. "btn_ok" (by click or by Enter on it) and the system close command answer the index
// of the selected option (LauncherDialog: once, on the UI thread); Escape and "btn_close" close
// the box without an answer.
//
// Requested through LauncherData::ShowOptionsBox from any thread and shown on the UI thread
// (box_presenter.h). UI thread only; the object deletes itself with its window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "launcher/windows/launcher_dialog.h"
#include "launcher/windows/msg_box.h"

class OptionsBox : public LauncherDialog {
 public:
  static constexpr const wchar_t* kClassName = L"OptionsBox";
  static constexpr const wchar_t* kWindowName = L"OptionsBox";
  static constexpr const wchar_t* kLayoutFolder = L"optionsbox";
  static constexpr const wchar_t* kLayoutFile = L"skin.xml";
  // The class that gives each option its radio images, font and padding.
  static constexpr const wchar_t* kOptionClass = L"btn_radio";
  // The window's own class for the options, applied once they are in the window, so the layout
  // can fit them to its panel.
  static constexpr const wchar_t* kOptionWindowClass = L"option_on_panel";

  // The options are language keys when `optionsAreIds` is set, else literal texts; `selected`
  // is the option chosen until the user picks another.
  OptionsBox(BoxText content, std::wstring groupName, bool optionsAreIds, std::vector<std::wstring> options,
             int32_t selected, BoxText okText);

  // Creates and shows the box over `owner`. The window owns the box from here on; false when
  // it could not be made: the box is then gone and the callback is never called.
  bool Show(HWND owner, ResultCallback callback);
  // Answers the selected index (only the first answer counts).
  void Submit();

  int32_t selected() const { return selected_; }

  void OnLayoutReady() override;

 protected:
  void OnCloseCommand() override;
  bool OnDialogKey(WPARAM key) override;
  ~OptionsBox() override = default;

 private:
  bool OnButtonClick(ui::EventArgs* event);
  void AddOptions(ui::Box& list);

  BoxText content_;
  std::wstring groupName_;
  bool optionsAreIds_ = false;
  std::vector<std::wstring> options_;
  int32_t selected_ = 0;
  BoxText okText_;
};
