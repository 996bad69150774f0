// How a window turns native messages into control events: the message filters first, then
// hover and leave, focus and Tab order, the pressed control that holds the mouse capture
// (by a button, a touch contact or a pointer), keys, the wheel, tooltips, reflection of child
// notifications and the delayed deletion of retired controls.
//
// Handlers may re-enter the window, move the focus, delete controls or destroy the window
// itself: every field is read again after an event was sent, and nothing of the window is
// touched once it is gone.
#include <algorithm>
#include <utility>
#include <vector>

#include "ui/core/box.h"
#include "ui/core/control.h"
#include "ui/core/input_functions.h"
#include "ui/core/layout.h"
#include "ui/core/shadow_box.h"
#include "ui/core/window.h"

namespace ui {
namespace {

using AliveFlag = std::weak_ptr<zbase::WeakFlag>;

// The signed client point of a mouse message.
POINT PointFromLParam(LPARAM lParam) {
  return POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}

// Touch coordinates are hundredths of a pixel; pointer pressure runs from 0 to 1024.
constexpr LONG kTouchUnitsPerPixel = 100;
constexpr float kMaxPointerPressure = 1024.0f;

// The walk of the Tab order: forwards the first control after the current one, backwards the
// one before it; `last` ends as the last candidate of the tree.
struct TabSearch {
  Control* current = nullptr;
  Control* last = nullptr;
  bool forward = true;
  bool passed = false;
};

Control* TabOrderVisitor(Control* control, void* data) {
  TabSearch& search = *static_cast<TabSearch*>(data);
  if (control == search.current) {
    if (!search.forward) return search.last;
    search.passed = true;
    return nullptr;
  }
  if (!control->AcceptsTabFocus()) return nullptr;
  search.last = control;
  return search.passed || !search.current ? control : nullptr;
}

bool SamePoint(POINT a, POINT b) { return a.x == b.x && a.y == b.y; }

}  // namespace

bool Window::DeliverEvent(Control* target, EventKind kind, POINT point, WPARAM wParam, LPARAM lParam,
                          uint16_t keyChar, float pressure) {
  // A message point of exactly (0, 0) stands for the last known mouse point.
  if (point.x == 0 && point.y == 0) point = lastMousePoint_;
  return DeliverEventAt(target, kind, point, wParam, lParam, keyChar, pressure);
}

bool Window::DeliverEventAt(Control* target, EventKind kind, POINT point, WPARAM wParam, LPARAM lParam,
                            uint16_t keyChar, float pressure) {
  const AliveFlag alive = ShareWeakFlag();
  EventArgs event;
  event.kind = kind;
  event.sender = target;
  event.timestamp = GetTickCount();
  event.mousePoint = point;
  event.keyChar = keyChar;
  event.wParam = wParam;
  event.lParam = lParam;
  event.pressure = pressure;
  target->DispatchEvent(event);
  return !alive.expired();
}

bool Window::ReleasePressedControl(Control* control, WPARAM wParam, LPARAM lParam) {
  // A release just outside the control: it leaves its pressed state without activating, so
  // closing or losing the focus never clicks what happens to lie under some point.
  const RECT position = control->GetPosition();
  const POINT scroll = control->AncestorScrollOffset();
  const POINT outside{position.left - 1 - scroll.x, position.top - 1 - scroll.y};
  return DeliverEventAt(control, EventKind::ButtonUp, outside, wParam, lParam);
}

LRESULT Window::RouteMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = false;
  if (!messageFilters_.empty()) {
    const AliveFlag alive = ShareWeakFlag();
    // A filter may remove itself or others while it runs: only filters still listed are asked.
    const std::vector<IUIMessageFilter*> filters = messageFilters_;
    for (IUIMessageFilter* filter : filters) {
      if (std::find(messageFilters_.begin(), messageFilters_.end(), filter) == messageFilters_.end()) continue;
      bool filterHandled = false;
      const LRESULT result = filter->FilterMessage(message, wParam, lParam, filterHandled);
      if (alive.expired()) {
        handled = true;
        return result;
      }
      // Mouse moves always reach every filter and the hover tracking below.
      if (filterHandled && message != WM_MOUSEMOVE) {
        handled = true;
        return result;
      }
    }
  }

  switch (message) {
    case WM_SIZE:
      OnSize(wParam);
      handled = true;
      return 0;
    case WM_KILLFOCUS:
      OnKillFocus(wParam, lParam);
      return 0;
    case WM_PAINT:
      PaintWindow();
      handled = true;
      return 0;
    case WM_CLOSE:
      OnClose();
      return 0;
    case WM_ERASEBKGND:
      handled = true;
      return 1;
    case WM_SETCURSOR:
      handled = OnSetCursor(wParam, lParam);
      return 0;
    case WM_NOTIFY: {
      if (!lParam) {
        handled = true;
        return 0;
      }
      // The notifying child window is the first member of every notification header.
      HWND from = *reinterpret_cast<const HWND*>(lParam);
      return from ? SendMessageW(from, kReflectedMessageBase + message, wParam, lParam) : 0;
    }
    case WM_COMMAND:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
      if (!lParam) return 0;
      handled = true;
      return SendMessageW(reinterpret_cast<HWND>(lParam), kReflectedMessageBase + message, wParam, lParam);
    case WM_CONTEXTMENU:
      OnContextMenu(wParam, lParam);
      return 0;
    case WM_KEYDOWN:
      return OnKeyDown(wParam, lParam);
    case WM_KEYUP:
      if (Control* control = keyDown_) {
        const AliveFlag alive = ShareWeakFlag();
        control->RaiseEvent(EventKind::KeyUp, wParam, lParam, static_cast<uint16_t>(wParam));
        if (!alive.expired() && keyDown_ == control) keyDown_ = nullptr;
      }
      return 0;
    case WM_CHAR:
      // The character of a Tab key that moved the focus was not typed into the control reached.
      if (std::exchange(dropTabChar_, false) && wParam == L'\t') return 0;
      [[fallthrough]];
    case WM_IME_STARTCOMPOSITION:
    case WM_IME_ENDCOMPOSITION:
      if (Control* control = focus_) {
        const EventKind kind = message == WM_CHAR                  ? EventKind::Char
                               : message == WM_IME_STARTCOMPOSITION ? EventKind::ImeStartComposition
                                                                    : EventKind::ImeEndComposition;
        control->RaiseEvent(kind, wParam, lParam, static_cast<uint16_t>(wParam));
      }
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove(PointFromLParam(lParam), wParam, lParam);
      return 0;
    case WM_LBUTTONDOWN:
      OnButtonDown(EventKind::ButtonDown, PointFromLParam(lParam), wParam, lParam, true);
      return 0;
    case WM_LBUTTONDBLCLK:
      OnButtonDown(EventKind::InternalDoubleClick, PointFromLParam(lParam), wParam, lParam, false);
      return 0;
    case WM_RBUTTONDOWN:
      OnButtonDown(EventKind::RButtonDown, PointFromLParam(lParam), wParam, lParam, true);
      return 0;
    case WM_LBUTTONUP:
      OnButtonUp(EventKind::ButtonUp, PointFromLParam(lParam), wParam, lParam);
      return 0;
    case WM_RBUTTONUP:
      OnButtonUp(EventKind::RButtonUp, PointFromLParam(lParam), wParam, lParam);
      return 0;
    case WM_MOUSEWHEEL:
      OnMouseWheel(wParam, lParam);
      return 0;
    case WM_TOUCH:
      OnTouch(wParam, lParam);
      return 0;
    case WM_POINTERUPDATE:
    case WM_POINTERDOWN:
    case WM_POINTERUP:
    case WM_POINTERLEAVE:
    case WM_POINTERCAPTURECHANGED:
      if (pointerInputEnabled_) handled = OnPointer(message, wParam, lParam);
      return 0;
    case WM_MOUSEHOVER:
      handled = OnMouseHover(PointFromLParam(lParam));
      return 0;
    case WM_MOUSELEAVE:
      OnMouseLeave();
      return 0;
    case kDeleteControlsMessage:
      DeleteDelayedControls();
      return 0;
    default:
      return 0;
  }
}

void Window::OnSize(WPARAM kind) {
  if (Control* focus = focus_) {
    if (!DeliverEventAt(focus, EventKind::WindowSize, POINT{0, 0})) return;
  }
  if (root_) root_->Relayout();
  Box* box = shadow_.box;
  if (!shadow_.attached || !box) return;
  Control* content = box->GetItemAt(0);
  if (kind == SIZE_MAXIMIZED) {
    shadow_.padding = RECT{0, 0, 0, 0};
    box->GetLayout()->SetPadding(shadow_.padding, false);
    if (shadow_.defaultImage && content) content->SetBorderRound(SIZE{0, 0});
  } else if (kind == SIZE_RESTORED) {
    shadow_.padding = shadow_.savedPadding;
    box->GetLayout()->SetPadding(shadow_.padding, false);
    if (shadow_.defaultImage && content) content->SetBorderRound(kShadowedRootRound);
  }
}

void Window::OnKillFocus(WPARAM wParam, LPARAM lParam) {
  lastMousePoint_ = PointFromLParam(lParam);
  Control* capturing = pointer_ ? pointer_ : touch_ ? touch_ : pushed_;
  if (!capturing || !capturing->buttonUpOnKillFocus) return;
  ReleaseCapture();
  captured_ = false;
  if (!ReleasePressedControl(capturing, wParam, lParam)) return;
  pushed_ = nullptr;
  touch_ = nullptr;
  pointer_ = nullptr;
}

void Window::OnClose() {
  if (Control* hover = hover_) {
    if (!DeliverEventAt(hover, EventKind::MouseLeave, POINT{0, 0})) return;
    hover_ = nullptr;
  }
  // What is pressed is let go without being activated: the window is closing.
  if (pushed_ || touch_ || pointer_) {
    ReleaseCapture();
    captured_ = false;
  }
  for (Control** field : {&pushed_, &touch_, &pointer_}) {
    if (Control* pressed = *field) {
      *field = nullptr;
      if (!ReleasePressedControl(pressed, 0, 0)) return;
    }
  }
  const AliveFlag alive = ShareWeakFlag();
  SetFocusControl(nullptr);
  if (alive.expired()) return;
  if (HWND owner = GetWindow(hwnd_, GW_OWNER)) SetFocus(owner);
}

bool Window::OnSetCursor(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(lParam) != HTCLIENT) return false;
  if (pushed_ || touch_ || pointer_) return true;
  POINT point = {};
  GetCursorPos(&point);
  ScreenToClient(hwnd_, &point);
  lastMousePoint_ = point;
  Control* control = ControlAtPoint(point);
  if (!control) return false;
  DeliverEvent(control, EventKind::SetCursor, point, wParam, lParam);
  return true;
}

void Window::OnContextMenu(WPARAM wParam, LPARAM lParam) {
  POINT point = PointFromLParam(lParam);
  ScreenToClient(hwnd_, &point);
  lastMousePoint_ = point;
  Control* pushed = pushed_;
  if (!pushed) return;
  ReleaseCapture();
  captured_ = false;
  if (!DeliverEvent(pushed, EventKind::InternalMenu, point, wParam, reinterpret_cast<LPARAM>(pushed))) return;
  if (pushed_ == pushed) pushed_ = nullptr;
}

LRESULT Window::OnKeyDown(WPARAM wParam, LPARAM lParam) {
  dropTabChar_ = false;
  Control* focus = focus_;
  if (!focus) return 0;
  if (wParam == VK_TAB) {
    const auto* receiver = dynamic_cast<const ITabKeyReceiver*>(focus);
    if (receiver && focus->IsVisible() && focus->IsEnabled() && receiver->ReceivesTabKey()) return 0;
    MoveFocusForTabKey();
    return 1;
  }
  keyDown_ = focus;
  focus->RaiseEvent(EventKind::KeyDown, wParam, lParam, static_cast<uint16_t>(wParam));
  return 0;
}

void Window::MoveFocusForTabKey() {
  // Tab order follows positions, so a pending layout is arranged now: waiting for the paint
  // would drop the key, and what is typed next would reach the control the focus left.
  ArrangePendingLayout();
  MoveFocus(GetKeyState(VK_SHIFT) >= 0);
  dropTabChar_ = true;
}

void Window::OnMouseMove(POINT point, WPARAM wParam, LPARAM lParam) {
  if (touch_ || pointer_) return;
  if (!mouseTracking_) {
    TRACKMOUSEEVENT track = {};
    track.cbSize = sizeof(track);
    track.dwFlags = TME_HOVER | TME_LEAVE;
    track.hwndTrack = hwnd_;
    track.dwHoverTime = tooltipWindow_
                            ? static_cast<DWORD>(SendMessageW(tooltipWindow_, TTM_GETDELAYTIME, TTDT_INITIAL, 0))
                            : kHoverMilliseconds;
    TrackMouseEvent(&track);
    mouseTracking_ = true;
  }
  lastMousePoint_ = point;
  const AliveFlag alive = ShareWeakFlag();
  if (!UpdateHoverControl(point, wParam, lParam) || alive.expired()) return;
  if (Control* target = pushed_ ? pushed_ : hoverCandidate_) {
    DeliverEvent(target, EventKind::MouseMove, point, wParam, lParam);
  }
}

Control* Window::PressAt(POINT point, Control* Window::*pressedField) {
  const AliveFlag alive = ShareWeakFlag();
  SetFocus(hwnd_);
  if (alive.expired()) return nullptr;
  Control* control = ControlAtPoint(point);
  if (!control || control->window != this) return nullptr;
  this->*pressedField = control;
  return control;
}

bool Window::TakeCaptureFor(Control* control, Control* Window::*pressedField, bool requestFocus) {
  const AliveFlag alive = ShareWeakFlag();
  if (requestFocus) control->RequestFocus();
  // Focus handlers may have retired the control or the window.
  if (alive.expired() || this->*pressedField != control) return false;
  SetCapture(hwnd_);
  captured_ = true;
  return true;
}

void Window::OnButtonDown(EventKind kind, POINT point, WPARAM wParam, LPARAM lParam, bool requestFocus) {
  if (touch_ || pointer_) return;
  lastMousePoint_ = point;
  Control* control = PressAt(point, &Window::pushed_);
  if (!control || !TakeCaptureFor(control, &Window::pushed_, requestFocus)) return;
  DeliverEvent(control, kind, point, wParam, lParam);
}

void Window::OnButtonUp(EventKind kind, POINT point, WPARAM wParam, LPARAM lParam) {
  lastMousePoint_ = point;
  ReleaseCapture();
  captured_ = false;
  Control* pushed = pushed_;
  if (!pushed) return;
  if (!DeliverEvent(pushed, kind, point, wParam, lParam)) return;
  // After a right button the pressed control stays, for the WM_CONTEXTMENU that follows.
  if (kind == EventKind::ButtonUp && pushed_ == pushed) pushed_ = nullptr;
}

void Window::OnMouseWheel(WPARAM wParam, LPARAM lParam) {
  POINT point = PointFromLParam(lParam);
  ScreenToClient(hwnd_, &point);
  lastMousePoint_ = point;
  Control* control = ControlAtPoint(point);
  if (!control || control->window != this) return;
  const short delta = static_cast<short>(HIWORD(wParam));
  DeliverEventAt(control, EventKind::ScrollWheel, POINT{0, 0}, static_cast<WPARAM>(static_cast<LONG_PTR>(delta)),
                 lParam);
}

void Window::OnTouch(WPARAM wParam, LPARAM lParam) {
  const InputFunctions& functions = SystemInputFunctions();
  HTOUCHINPUT handle = reinterpret_cast<HTOUCHINPUT>(lParam);
  const UINT count = LOWORD(wParam);
  std::vector<TOUCHINPUT> inputs(count);
  const bool read = functions.getTouchInputInfo && count > 0 &&
                    functions.getTouchInputInfo(handle, count, inputs.data(), sizeof(TOUCHINPUT));
  if (functions.closeTouchInputHandle) functions.closeTouchInputHandle(handle);
  // Only the first contact counts; a second finger is ignored.
  if (!read || inputs[0].dwID == 0) return;
  const TOUCHINPUT& input = inputs[0];
  POINT point{input.x / kTouchUnitsPerPixel, input.y / kTouchUnitsPerPixel};
  ScreenToClient(hwnd_, &point);

  if (input.dwFlags & TOUCHEVENTF_DOWN) {
    if (pushed_ || pointer_) return;
    lastTouchPoint_ = point;
    Control* control = PressAt(point, &Window::touch_);
    if (!control || !TakeCaptureFor(control, &Window::touch_, true)) return;
    DeliverEvent(control, EventKind::TouchDown, point, 0, lParam);
  } else if (input.dwFlags & TOUCHEVENTF_MOVE) {
    if (pushed_ || pointer_ || SamePoint(point, lastTouchPoint_)) return;
    lastTouchPoint_ = point;
    if (!touch_) return;
    const AliveFlag alive = ShareWeakFlag();
    if (!UpdateHoverControl(point, 0, 0) || alive.expired()) return;
    if (Control* touch = touch_) DeliverEvent(touch, EventKind::TouchMove, point);
  } else if (input.dwFlags & TOUCHEVENTF_UP) {
    lastTouchPoint_ = point;
    ReleaseCapture();
    captured_ = false;
    Control* touch = touch_;
    if (!touch) return;
    if (!DeliverEvent(touch, EventKind::TouchUp, point, 0, lParam)) return;
    if (touch_ == touch) touch_ = nullptr;
  }
}

bool Window::OnPointer(UINT message, WPARAM wParam, LPARAM lParam) {
  // Only the primary pointer acts; the others are swallowed.
  if (!IS_POINTER_PRIMARY_WPARAM(wParam)) return true;
  const InputFunctions& functions = SystemInputFunctions();
  const UINT32 id = GET_POINTERID_WPARAM(wParam);
  POINTER_INPUT_TYPE type = 0;
  if (!functions.getPointerType || !functions.getPointerType(id, &type)) return false;
  POINT point = {};
  UINT32 pressure = 0;
  if (type == PT_TOUCH) {
    POINTER_TOUCH_INFO info = {};
    if (!functions.getPointerTouchInfo || !functions.getPointerTouchInfo(id, &info)) return false;
    point = info.pointerInfo.ptPixelLocation;
    pressure = info.pressure;
  } else if (type == PT_PEN) {
    POINTER_PEN_INFO info = {};
    if (!functions.getPointerPenInfo || !functions.getPointerPenInfo(id, &info)) return false;
    point = info.pointerInfo.ptPixelLocation;
    pressure = info.pressure;
  } else {
    return false;
  }
  ScreenToClient(hwnd_, &point);
  const float force = static_cast<float>(pressure) / kMaxPointerPressure;

  // The control the message concerned decides at the end whether the system may still make
  // mouse messages of it: not when it takes pointer input itself.
  Control* concerned = nullptr;
  std::weak_ptr<zbase::WeakFlag> concernedAlive;
  if (message == WM_POINTERUPDATE) {
    if (pushed_ || touch_) return true;
    lastMousePoint_ = point;
    concerned = pointer_;
    if (!concerned) return false;
    concernedAlive = concerned->ShareWeakFlag();
    const AliveFlag alive = ShareWeakFlag();
    const bool hovered = UpdateHoverControl(point, 0, 0);
    if (alive.expired()) return true;
    if (hovered && pointer_ == concerned && !DeliverEvent(concerned, EventKind::PointerMove, point, 0, 0, 0, force)) {
      return true;
    }
  } else if (message == WM_POINTERDOWN) {
    if (pushed_ || touch_) return true;
    lastMousePoint_ = point;
    concerned = PressAt(point, &Window::pointer_);
    if (!concerned || !TakeCaptureFor(concerned, &Window::pointer_, true)) return false;
    concernedAlive = concerned->ShareWeakFlag();
    if (!DeliverEvent(concerned, EventKind::PointerDown, point, 0, lParam, 0, force)) return true;
  } else {
    lastMousePoint_ = point;
    ReleaseCapture();
    captured_ = false;
    concerned = pointer_;
    if (!concerned) return false;
    concernedAlive = concerned->ShareWeakFlag();
    if (!DeliverEvent(concerned, EventKind::PointerUp, point, 0, lParam, 0, force)) return true;
    if (pointer_ == concerned) pointer_ = nullptr;
  }
  return !concernedAlive.expired() && concerned->receivesPointer;
}

bool Window::OnMouseHover(POINT point) {
  mouseTracking_ = false;
  Control* control = ControlAtPoint(point);
  if (!control) return false;
  const std::weak_ptr<zbase::WeakFlag> controlAlive = control->ShareWeakFlag();
  if (Control* hover = hover_) {
    if (!DeliverEvent(hover, EventKind::MouseHover, point)) return true;
    if (controlAlive.expired()) return true;
  }

  tooltipText_ = control->TooltipText();
  toolInfo_ = TOOLINFOW{};
  toolInfo_.cbSize = sizeof(TOOLINFOW);
  toolInfo_.uFlags = TTF_IDISHWND;
  toolInfo_.hwnd = hwnd_;
  toolInfo_.uId = reinterpret_cast<UINT_PTR>(hwnd_);
  toolInfo_.hinst = GetModuleHandleW(nullptr);
  toolInfo_.lpszText = tooltipText_.data();
  toolInfo_.rect = control->GetPosition();
  const LPARAM tool = reinterpret_cast<LPARAM>(&toolInfo_);
  if (!tooltipWindow_) {
    tooltipWindow_ = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                                     CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr,
                                     GetModuleHandleW(nullptr), nullptr);
    if (!tooltipWindow_) return true;
    SendMessageW(tooltipWindow_, TTM_ADDTOOLW, 0, tool);
    SendMessageW(tooltipWindow_, TTM_SETDELAYTIME, TTDT_INITIAL, kHoverMilliseconds);
  }
  SendMessageW(tooltipWindow_, TTM_SETMAXTIPWIDTH, 0, control->TooltipWidth());
  SendMessageW(tooltipWindow_, TTM_SETTOOLINFOW, 0, tool);
  SendMessageW(tooltipWindow_, TTM_TRACKACTIVATE, TRUE, tool);
  return true;
}

void Window::OnMouseLeave() {
  DeactivateTooltip();
  // A move to (-1, -1), where no control is, gives the hover control its leave.
  if (mouseTracking_) {
    const AliveFlag alive = ShareWeakFlag();
    SendMessageW(hwnd_, WM_MOUSEMOVE, 0, static_cast<LPARAM>(-1));
    if (alive.expired()) return;
  }
  mouseTracking_ = false;
}

void Window::DeactivateTooltip() {
  if (tooltipWindow_) SendMessageW(tooltipWindow_, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&toolInfo_));
}

bool Window::UpdateHoverControl(POINT point, WPARAM wParam, LPARAM lParam) {
  hoverCandidate_ = ControlAtPoint(point);
  if (hoverCandidate_ && hoverCandidate_->window != this) return false;
  const AliveFlag alive = ShareWeakFlag();
  if (Control* leaving = hover_; leaving && leaving != hoverCandidate_) {
    // The leaving control is still the hover control while it hears of it, so its ancestors,
    // which the mouse may not have left, stay as they are.
    if (!DeliverEvent(leaving, EventKind::MouseLeave, point)) return false;
    hover_ = nullptr;
    DeactivateTooltip();
  }
  if (Control* entering = hoverCandidate_; entering && entering != hover_) {
    if (!DeliverEvent(entering, EventKind::MouseEnter, point, wParam, lParam)) return false;
    // The enter handlers may have retired the control (ForgetControl clears the candidate).
    if (hoverCandidate_ == entering) hover_ = entering;
  }
  return true;
}

void Window::SetFocusControl(Control* control) {
  if (control && control != focus_ && hwnd_ && GetFocus() != hwnd_) SetFocus(hwnd_);
  if (control == focus_) return;
  // The kill-focus handlers may delete the control about to get the focus.
  std::weak_ptr<zbase::WeakFlag> target;
  if (control) target = control->ShareWeakFlag();
  if (Control* old = focus_) {
    if (!DeliverEventAt(old, EventKind::InternalKillFocus, POINT{0, 0})) return;
    if (Control* leaving = focus_) {
      focus_ = nullptr;
      if (!DeliverEventAt(leaving, EventKind::KillFocus, lastMousePoint_)) return;
    }
  }
  if (!control || target.expired()) return;
  if (control->window != this || !control->IsVisible() || !control->IsEnabled()) return;
  focus_ = control;
  if (!DeliverEventAt(control, EventKind::InternalSetFocus, POINT{0, 0})) return;
  if (Control* arrived = focus_) DeliverEventAt(arrived, EventKind::SetFocus, lastMousePoint_);
}

bool Window::MoveFocus(bool forward) {
  // Tab order follows positions: with a layout pending, arrange first (at the next paint).
  if (layoutNeeded_ && forward) {
    InvalidateRect(hwnd_, nullptr, FALSE);
    return true;
  }
  if (!root_) return true;
  const uint32_t flags = kFindVisible | kFindEnabled | kFindMeFirst;
  TabSearch search{focus_, nullptr, forward, false};
  Control* found = root_->FindMatching(&TabOrderVisitor, &search, flags);
  if (!found && forward) {
    TabSearch fromStart{nullptr, nullptr, true, false};
    found = root_->FindMatching(&TabOrderVisitor, &fromStart, flags);
  } else if (!found) {
    found = search.last;
  }
  if (!found) return true;
  SetFocusControl(found);
  // The person sees where the keys now go: a field below the visible part of a scrolling
  // box is scrolled into view.
  if (focus_ == found && found->parent) found->parent->ScrollIntoView(found->GetPosition());
  return true;
}

Control* Window::ControlAtPoint(POINT point) const {
  if (!root_) return nullptr;
  return root_->FindMatching(&HitTestVisitor, &point, kFindVisible | kFindHitTest | kFindTopFirst);
}

}  // namespace ui
