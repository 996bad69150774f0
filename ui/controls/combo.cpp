#include "ui/controls/combo.h"

#include <algorithm>

#include "ui/core/dpi_scale.h"
#include "ui/core/event_args.h"
#include "ui/core/image_spec.h"
#include "ui/core/render/render_context.h"
#include "ui/core/ui_globals.h"

namespace ui {

namespace {

// The list's inner padding and frame, before DPI scaling.
constexpr int32_t kListPadding = 1;
constexpr int32_t kListBorder = 1;
// The frame the pop-up adds around its entries.
constexpr int32_t kDropDownFrame = 2;
// The pop-up's styles: a tool window without caption.
constexpr DWORD kDropDownStyle = WS_POPUP;
constexpr DWORD kDropDownExStyle = WS_EX_TOOLWINDOW;

int32_t Scaled(int32_t value) { return DpiScale::Instance().ScaleInt(value); }

// Two decimal integers separated by one character; a missing second one reads as 0.
SIZE ParseSizePair(const std::wstring& value) {
  SIZE size{0, 0};
  size_t end = 0;
  while (end < value.size() && (iswdigit(value[end]) || (end == 0 && value[end] == L'-'))) ++end;
  size.cx = ParseLayoutInt(value.substr(0, end));
  if (end + 1 < value.size()) size.cy = ParseLayoutInt(value.substr(end + 1));
  return size;
}

}  // namespace

Combo::Combo() : list_(std::make_unique<ListBox>(std::make_unique<VLayout>())) {
  const int32_t padding = Scaled(kListPadding);
  list_->GetLayout()->SetPadding(RECT{padding, padding, padding, padding}, false);
  list_->borderSize = Scaled(kListBorder);
  list_->SetAutoDestroy(false);
  list_->EnableScrollBar(true, false);
  list_->ApplyAttributeString(dropDownAttributes_);
  list_->AttachEvent(EventKind::Select, BindWeak([this](EventArgs* event) { return OnListSelect(event); }));
}

Combo::~Combo() {
  // A pop-up still open must not reach the combo any more.
  if (dropDown_) {
    dropDown_->combo_ = nullptr;
    if (HWND hwnd = dropDown_->GetHWND()) DestroyWindow(hwnd);
  }
  // The list's entries are owned by the list: it destroys them with itself.
  list_->SetAutoDestroy(true);
  list_->SetDelayedDestroy(false);
}

int32_t Combo::GetCount() const { return list_->GetCount(); }

bool Combo::Add(Control* item) {
  if (!item) return false;
  if (!list_->Add(item)) return false;
  // The entries of a combo answer the pointer, which plain list items leave to their list.
  item->receivesPointer = true;
  selectedIndex_ = list_->GetSelectedIndex();
  return true;
}

bool Combo::Remove(Control* item) {
  const bool removed = list_->Remove(item);
  selectedIndex_ = list_->GetSelectedIndex();
  return removed;
}

bool Combo::RemoveAt(int32_t index) {
  const bool removed = list_->RemoveItemAt(index);
  selectedIndex_ = list_->GetSelectedIndex();
  return removed;
}

void Combo::RemoveAll() {
  list_->RemoveAll();
  selectedIndex_ = -1;
}

bool Combo::SelectItemAt(int32_t index) {
  if (index < 0 || index >= list_->GetCount() || index == selectedIndex_) return false;
  selectedIndex_ = index;
  list_->SelectItem(index, false, false);
  return true;
}

RECT Combo::DropDownRect() const {
  const POINT scroll = AncestorScrollOffset();
  const RECT combo = OffsetRectBy(position, -scroll.x, -scroll.y);
  RECT rect{combo.left, combo.bottom + 1, dropDownWidth_ > 0 ? combo.left + dropDownWidth_ : combo.right, 0};

  const SIZE available{rect.right - rect.left, dropDownHeight_};
  int32_t height = 0;
  for (int32_t i = 0; i < list_->GetCount(); ++i) {
    Control* entry = list_->GetItemAt(i);
    if (entry && entry->IsVisible()) height += entry->MeasureSize(available).cy;
  }
  height = std::min(height + kDropDownFrame, dropDownHeight_);
  rect.bottom = rect.top + height;

  HWND owner = window ? window->GetHWND() : nullptr;
  RECT screen = rect;
  MapWindowPoints(owner, nullptr, reinterpret_cast<POINT*>(&screen), 2);
  // The pop-up has no window yet: its monitor is the primary one.
  MONITORINFO monitor = {};
  monitor.cbSize = sizeof(monitor);
  GetMonitorInfoW(MonitorFromWindow(nullptr, MONITOR_DEFAULTTOPRIMARY), &monitor);
  if (screen.bottom > monitor.rcWork.bottom || popupTop_) {
    RECT above{rect.left, combo.top - height, rect.right, combo.top};
    MapWindowPoints(owner, nullptr, reinterpret_cast<POINT*>(&above), 2);
    return above;
  }
  return screen;
}

void Combo::Activate() {
  if (!CanActivate() || dropDown_ || !window) return;
  dropDown_ = new CComboWnd(this);
  const RECT rect = DropDownRect();
  CComboWnd* dropDown = dropDown_;
  if (!dropDown->CreateNative(window->GetHWND(), nullptr, kDropDownStyle, kDropDownExStyle, true, rect)) {
    // A failed creation deleted the pop-up on its WM_NCDESTROY and cleared the pointer.
    dropDown_ = nullptr;
    return;
  }
  ShowWindow(dropDown->GetHWND(), SW_SHOW);
  SendMessageW(GetAncestor(dropDown->GetHWND(), GA_ROOTOWNER), WM_NCACTIVATE, TRUE, 0);
  RaiseEvent(EventKind::Click);
  Invalidate();
}

void Combo::Deactivate() {
  if (dropDown_) PostMessageW(dropDown_->GetHWND(), WM_KILLFOCUS, 0, 0);
}

bool Combo::OnListSelect(EventArgs*) {
  if (dropDown_) PostMessageW(dropDown_->GetHWND(), WM_KILLFOCUS, 0, 0);
  selectedIndex_ = list_->GetSelectedIndex();
  if (Control* entry = list_->GetItemAt(selectedIndex_)) {
    entry->hotAlpha = 0;
    entry->SetState(ControlState::Normal);
    entry->Invalidate();
  }
  // Only a pick in the open pop-up is the user's choice.
  if (dropDown_) RaiseEvent(EventKind::Select, static_cast<WPARAM>(selectedIndex_), -1);
  return true;
}

void Combo::ApplyAttribute(const std::wstring& name, const std::wstring& value) {
  if (name == L"dropbox") {
    dropDownAttributes_ = value;
    list_->ApplyAttributeString(value);
  } else if (name == L"dropboxsize") {
    const SIZE size = ParseSizePair(value);
    dropDownWidth_ = Scaled(size.cx);
    dropDownHeight_ = Scaled(size.cy);
  } else if (name == L"popuptop") {
    popupTop_ = value == L"true";
  } else if (name == L"vscrollbar") {
    // The list always scrolls vertically.
  } else {
    Box::ApplyAttribute(name, value);
  }
}

void Combo::PaintText(IRenderContext* context) {
  if (selectedIndex_ < 0) return;
  auto* entry = dynamic_cast<ListContainerElement*>(list_->GetItemAt(selectedIndex_));
  if (!entry) return;
  const std::wstring text = entry->GetText();
  if (text.empty() || !entry->GetListOwner()) return;
  const RECT padding = entry->GetTextPadding();
  const RECT rect{position.left + padding.left, position.top + padding.top, position.right - padding.right,
                  position.bottom - padding.bottom};
  const DWORD color = UiGlobals::ColorByName(entry->StateTextColor(ControlState::Normal));
  context->DrawText(rect, text, color, entry->GetFontId(), kComboTextStyle, 255);
}

// ---- The pop-up.

LRESULT CComboWnd::HandleWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      OnCreate();
      return 0;
    case WM_KILLFOCUS:
      if (reinterpret_cast<HWND>(wParam) == GetHWND() || closing_) break;
      closing_ = true;
      PostMessageW(GetHWND(), WM_CLOSE, 0, 0);
      if (combo_) {
        combo_->SelectItemAt(combo_->list_->GetSelectedIndex());
        TakeBackList();
      }
      break;
    case WM_CLOSE:
      if (combo_) {
        combo_->SetOwner(combo_->window, combo_->parent, false);
        combo_->SetPosition(combo_->position);
        combo_->RequestFocus();
      }
      break;
    default:
      break;
  }
  const HWND hwnd = GetHWND();
  if (!closing_) {
    const std::weak_ptr<zbase::WeakFlag> alive = ShareWeakFlag();
    bool handled = false;
    const LRESULT result = RouteMessage(message, wParam, lParam, handled);
    if (handled || alive.expired()) return result;
  }
  return CallWindowProcW(&DefWindowProcW, hwnd, message, wParam, lParam);
}

void CComboWnd::OnCreate() {
  AttachNativeHandle(GetHWND());
  auto* root = new Box();
  root->SetAutoDestroy(false);
  if (combo_) root->Add(combo_->list_.get());
  SetRoot(root);
  if (combo_ && combo_->window) SetResourceFolder(combo_->window->GetResourceFolder());
  SetShadowAttached(false);
  // The keys move through the entries at once.
  if (combo_) combo_->list_->RequestFocus();
}

void CComboWnd::TakeBackList() {
  auto* root = dynamic_cast<Box*>(GetRoot());
  ListBox* list = combo_->list_.get();
  if (root && root->GetItemIndex(list) >= 0) root->RemoveAt(0);
  // The list and every entry in it forget this window: nothing keeps a pointer to a window
  // that is about to go.
  if (GetFocusControl()) SetFocusControl(nullptr);
  list->SetOwner(nullptr, nullptr, false);
}

void CComboWnd::OnNcDestroyed(HWND hwnd) {
  Window::OnNcDestroyed(hwnd);
  if (combo_) {
    // Destroyed without losing the focus first (its owner went): the list still comes back.
    if (!closing_) TakeBackList();
    combo_->dropDown_ = nullptr;
    combo_->Invalidate();
  }
  delete this;
}

}  // namespace ui
