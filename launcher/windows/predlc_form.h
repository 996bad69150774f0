// The two small windows of the pre-download area. PreDlcForm asks before a pre-download starts:
// how much it needs and how much is free on the drive; it answers 1 (confirmed) or 0 (cancelled)
// once, through LauncherDialog. PreDlcPopupForm is the borderless pop-up beside the main
// window's pre-download area while the mouse rests on it: size done and total, time left, speed.
//
// UI thread only; each object deletes itself with its native window.
#pragma once

#include <windows.h>

#include <string>

#include "launcher/windows/launcher_dialog.h"
#include "ui/controls/label.h"
#include "ui/controls/window_impl_base.h"

class LauncherData;

class PreDlcForm : public LauncherDialog {
 public:
  static constexpr const wchar_t* kClassName = L"PreDlcForm";
  static constexpr const wchar_t* kLayoutFolder = L"predlc";
  static constexpr const wchar_t* kLayoutFile = L"skin.xml";

  // Creates the window over `owner`, disables the owner, centres and shows it. The window owns
  // the object from here on; false when it could not be made (the owner stays enabled and the
  // callback is never called).
  static bool Open(LauncherData& model, HWND owner, ResultCallback resultCallback);

  void OnLayoutReady() override;

  // Answer 1 or 0; only the first answer of the window counts.
  void Confirm() { Answer(1); }
  void Cancel() { Answer(0); }
  bool OnButtonClick(ui::EventArgs* event);
  // The size still to fetch and the room free on the pre-download folder's drive.
  void ShowSizes();

 protected:
  // The system close command cancels.
  void OnCloseCommand() override { Cancel(); }
  // Escape cancels and Enter confirms; every key goes on to the focused control as well.
  bool OnDialogKey(WPARAM key) override;

 private:
  explicit PreDlcForm(LauncherData& model) : LauncherDialog(kClassName, kLayoutFolder, kLayoutFile), model_(model) {}
  ~PreDlcForm() override = default;

  LauncherData& model_;
  ui::Label* sizeValueLabel_ = nullptr;
  ui::Label* spaceValueLabel_ = nullptr;
};

class PreDlcPopupForm : public ui::WindowImplBase {
 public:
  static constexpr const wchar_t* kClassName = L"PreDlcPopupForm";
  static constexpr const wchar_t* kLayoutFile = L"popup_skin.xml";
  // The gap between the pop-up and the main window's right edge and the area below it.
  static constexpr int kMargin = 5;

  PreDlcPopupForm() = default;

  std::wstring ClassName() const override { return kClassName; }
  bool Close(UINT code) override;
  void OnLayoutReady() override;
  std::wstring LayoutFolder() const override { return PreDlcForm::kLayoutFolder; }
  std::wstring LayoutFile() const override { return kLayoutFile; }

  // Creates the pop-up over the main window (class "Launcher"), its bottom right corner kMargin
  // inside the main window's right edge and above `anchor` (a rectangle in the main window's
  // client coordinates), and shows it with the three texts. False when there is no main window
  // or no pop-up could be made: the object is then deleted here, so the caller must not keep it.
  bool ShowNearMain(const RECT& anchor, const std::wstring& sizeText, const std::wstring& timeText,
                    const std::wstring& speedText);
  void SetSizeText(const std::wstring& sizeText);
  void SetTimeText(const std::wstring& timeText, const std::wstring& speedText);

 protected:
  ~PreDlcPopupForm() override = default;

 private:
  ui::Label* sizeLabel_ = nullptr;
  ui::Label* timeLabel_ = nullptr;
  ui::Label* speedLabel_ = nullptr;
};
