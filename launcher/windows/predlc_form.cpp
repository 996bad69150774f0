/*
 * Runs two windows: a confirmation showing the size to fetch and the free room, and a pop-up with
 * progress figures placed by the main window. Both look up their labels by name in OnLayoutReady,
 * mirror their rows there for right-to-left text, and tolerate a label the layout lacks. The
 * pop-up is created first, then measured, moved and shown, because its position depends on the
 * size of its native window.
 */
#include "launcher/windows/predlc_form.h"

#include <algorithm>

#include "base/disk_space.h"
#include "base/launcher_dirs.h"
#include "launcher/core/language_codes.h"
#include "launcher/core/launcher_data.h"
#include "launcher/windows/main_form.h"
#include "launcher/windows/size_text.h"
#include "ui/core/box.h"
#include "ui/core/dpi_scale.h"
#include "ui/core/event_args.h"
#include "ui/core/text_direction.h"
#include "ui/core/ui_globals.h"

namespace {

// The pop-up's texts until ShowNearMain gives the real ones.
constexpr const wchar_t* kInitialSizeText = L"(0.00GB/0.00GB)";
constexpr const wchar_t* kInitialTimeText = L"00:00:00";
constexpr const wchar_t* kInitialSpeedText = L"0.00MB/S";

void SetLabelText(ui::Label* label, const std::wstring& text) {
  if (label) label->SetText(text);
}

// In a right-to-left language the row reads title then value from the right: the value stands
// left of its title and the row keeps to the right edge.
void MirrorRow(ui::Box* row, ui::Control* value, ui::Control* title) {
  // Without both children the row is still aligned to the right, but nothing is swapped.
  if (!row) return;
  row->ApplyAttribute(L"halign", L"right");
  if (value && title) row->SwapChildren(value, title);
}

void MirrorRow(ui::Window& window, const wchar_t* rowName, ui::Label* value, const wchar_t* titleName) {
  MirrorRow(dynamic_cast<ui::Box*>(window.ControlByName(rowName)), value, window.ControlByName(titleName));
}

// The pop-up's rows hold a title and its figure, nothing else.
void MirrorFigureRow(ui::Label* value) {
  ui::Box* row = value ? value->GetParent() : nullptr;
  // With exactly two children the title is whichever one is not the value: a value at 0 makes it
  // the child at 1. Any other count leaves the row as it is.
  if (!row || row->GetCount() != 2) return;
  MirrorRow(row, value, row->GetItemAt(row->GetItemAt(0) == value ? 1 : 0));
}

// A window's rectangle without its shadow, when the window has one attached.
RECT OuterWithoutShadow(HWND handle, const ui::Window* window) {
  RECT rect = {};
  GetWindowRect(handle, &rect);
  if (!window || !window->IsShadowAttached()) return rect;
  // The window rectangle includes the shadow, so each side moves inwards by its inset: a left edge
  // at 100 with an inset of 10 becomes 110.
  const RECT insets = window->GetShadowPadding();
  rect.left += insets.left;
  rect.top += insets.top;
  rect.right -= insets.right;
  rect.bottom -= insets.bottom;
  return rect;
}

// Finds the window object behind a native handle, or null when no live window of this process has
// it.
ui::Window* LiveWindowOf(HWND handle) {
  for (ui::Window* window : ui::UiGlobals::liveWindows) {
    if (window && window->GetHWND() == handle) return window;
  }
  return nullptr;
}

}  // namespace

// ---- The confirmation.

bool PreDlcForm::Open(LauncherData& model, HWND owner, ResultCallback resultCallback) {
  auto* form = new PreDlcForm(model);
  return form->OpenOver(owner, kClassName, std::move(resultCallback));
}

void PreDlcForm::OnLayoutReady() {
  if (auto* root = dynamic_cast<ui::Box*>(GetRoot())) {
    root->AttachBubbledEvent(ui::EventKind::Click, BindWeak([this](ui::EventArgs* event) { return OnButtonClick(event); }));
  }
  sizeValueLabel_ = dynamic_cast<ui::Label*>(ControlByName(L"text_size_value"));
  spaceValueLabel_ = dynamic_cast<ui::Label*>(ControlByName(L"text_space_value"));
  SetLabelText(sizeValueLabel_, L"");
  SetLabelText(spaceValueLabel_, L"");
  if (model_.Settings().languageType == kArabicLanguage) {
    MirrorRow(*this, L"size_box", sizeValueLabel_, L"text_size_title");
    MirrorRow(*this, L"space_box", spaceValueLabel_, L"text_space_title");
  }
  ShowSizes();
}

void PreDlcForm::ShowSizes() {
  SetLabelText(sizeValueLabel_, LeftToRightRun(SizeText(model_.preDownloadSize.load())));
  // Without the label there is no need to ask for the disk space.
  if (!spaceValueLabel_) return;
  uint64_t total = 0;
  uint64_t free = 0;
  // Unknown room is shown as nothing rather than as a wrong figure.
  if (GetDiskSpace(GetPreDownloadDirA(), total, free)) spaceValueLabel_->SetText(LeftToRightRun(SizeText(free)));
}

bool PreDlcForm::OnButtonClick(ui::EventArgs* event) {
  if (!event || !event->sender) return true;
  const std::wstring& name = event->sender->name;
  if (name == L"btn_cancel" || name == L"btn_close") {
    Cancel();
  } else if (name == L"btn_confirm") {
    Confirm();
  }
  return true;
}

bool PreDlcForm::OnDialogKey(WPARAM key) {
  // Both keys answer the dialog, yet the result stays false so that the key is also passed on.
  if (key == VK_ESCAPE) Cancel();
  if (key == VK_RETURN) Confirm();
  return false;
}

// ---- The pop-up.

bool PreDlcPopupForm::Close(UINT code) {
  // The focus goes back to the owner while the pop-up's handle can still name it, before the base
  // class closes the window.
  if (HWND owner = GetWindow(GetHWND(), GW_OWNER)) SetFocus(owner);
  return WindowImplBase::Close(code);
}

void PreDlcPopupForm::OnLayoutReady() {
  sizeLabel_ = dynamic_cast<ui::Label*>(ControlByName(L"text_dlc_size"));
  timeLabel_ = dynamic_cast<ui::Label*>(ControlByName(L"text_dlc_time"));
  speedLabel_ = dynamic_cast<ui::Label*>(ControlByName(L"text_dlc_speed"));
  SetLabelText(sizeLabel_, kInitialSizeText);
  SetLabelText(timeLabel_, kInitialTimeText);
  SetLabelText(speedLabel_, kInitialSpeedText);
  if (ui::IsRightToLeftUi()) {
    for (ui::Label* value : {sizeLabel_, timeLabel_, speedLabel_}) MirrorFigureRow(value);
  }
}

bool PreDlcPopupForm::ShowNearMain(const RECT& anchor, const std::wstring& sizeText, const std::wstring& timeText,
                                   const std::wstring& speedText) {
  // The search by class name can return a window of another process; the lookup among the live
  // windows then gives null, and the pop-up is not made.
  HWND mainHandle = FindWindowW(MainForm::kClassName, nullptr);
  ui::Window* mainWindow = mainHandle ? LiveWindowOf(mainHandle) : nullptr;
  // Nowhere to stand: the object goes now instead of waiting for a window it will never have.
  if (!mainWindow) {
    delete this;
    return false;
  }
  // A window that fails during creation may already have deleted this object. The weak flag
  // outlives it and shows whether it is still there, so it is not deleted twice; after an expired
  // flag no member may be touched.
  const std::weak_ptr<zbase::WeakFlag> alive = ShareWeakFlag();
  if (!CreateNative(mainHandle, kClassName, WS_POPUP, 0, true, RECT{0, 0, 0, 0})) {
    if (!alive.expired()) delete this;
    return false;
  }
  SetFocus(GetHWND());
  RECT frame = {};
  GetWindowRect(GetHWND(), &frame);
  // Both rectangles are taken without shadows, so the margin is measured between the visible
  // edges.
  const RECT popup = OuterWithoutShadow(GetHWND(), this);
  const RECT main = OuterWithoutShadow(mainHandle, mainWindow);
  const int width = popup.right - popup.left;
  const int height = popup.bottom - popup.top;
  const int margin = ui::DpiScale::Instance().ScaleInt(kMargin);
  // With the main window's right edge at 1000, a pop-up 200 wide and a margin of 5, x is 795. If
  // its shadow takes 10 on the left, the native window is moved to 785 and the visible part begins
  // at 795. A negative result is raised to 0.
  const int x = std::max(0, static_cast<int>(main.right) - width - margin);
  // The anchor is relative to the main window, so its top is added to the window's: 100 + 600 - 5
  // - 150 puts a pop-up 150 high at 545, ending 5 above the anchor.
  const int y = std::max(0, static_cast<int>(main.top + anchor.top) - margin - height);
  // The visible part stands there; a shadow keeps its room around it.
  MoveWindow(GetHWND(), x - (popup.left - frame.left), y - (popup.top - frame.top), frame.right - frame.left,
             frame.bottom - frame.top, FALSE);
  Show(true, true);
  // These replace the initial texts that OnLayoutReady wrote.
  SetSizeText(sizeText);
  SetTimeText(timeText, speedText);
  return true;
}

void PreDlcPopupForm::SetSizeText(const std::wstring& sizeText) { SetLabelText(sizeLabel_, sizeText); }

// Time and speed are updated together, apart from the size.
void PreDlcPopupForm::SetTimeText(const std::wstring& timeText, const std::wstring& speedText) {
  SetLabelText(timeLabel_, timeText);
  SetLabelText(speedLabel_, speedText);
}
