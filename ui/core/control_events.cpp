// How a control takes an event: its program handlers, then its layout-file handlers, then the
// default handling (cursor, focus look, the Normal/Hot/Pushed machine), which passes what it
// does not consume on to the parent.
#include <windows.h>

#include "ui/core/box.h"
#include "ui/core/control.h"
#include "ui/core/window.h"

namespace ui {
namespace {

// The system cursors by id (IDC_ARROW, IDC_IBEAM, IDC_HAND), in their wide form whatever the
// character set of the build.
const LPCWSTR kArrowCursor = MAKEINTRESOURCEW(32512);
const LPCWSTR kTextCursor = MAKEINTRESOURCEW(32513);
const LPCWSTR kHandCursor = MAKEINTRESOURCEW(32649);

}  // namespace

void Control::AttachEvent(EventKind kind, EventHandlerFn handler) { handlers[kind].Append(std::move(handler)); }

void Control::AttachLayoutEvent(EventKind kind, EventHandlerFn handler) {
  layoutHandlers[kind].Append(std::move(handler));
}

// Fills in a whole event with this control as its sender, so DispatchEvent runs the handler lists
// for it unless the kind is an internal one.
void Control::RaiseEvent(EventKind kind, WPARAM wParam, LPARAM lParam, uint16_t keyChar, POINT point, float pressure) {
  EventArgs event;
  event.kind = kind;
  event.sender = this;
  event.timestamp = GetTickCount();
  event.mousePoint = point;
  // A point of (0, 0) counts as "no position given" and is replaced by the window's last mouse
  // point; a control without a window keeps (0, 0).
  if (point.x == 0 && point.y == 0 && window) event.mousePoint = window->GetLastMousePoint();
  event.keyChar = keyChar;
  event.wParam = wParam;
  event.lParam = lParam;
  event.pressure = pressure;
  DispatchEvent(event);
}

void Control::DispatchEvent(EventArgs& event) {
  // Handlers run only on the control the event started at. Internal notices, and events bubbled up
  // from a child, go straight to the default handling.
  if (IsInternalEvent(event.kind) || event.sender != this) {
    HandleEvent(event);
    return;
  }
  // A handler may destroy this control (a click that closes the window): after every list
  // the flag says whether anything of the control may still be touched.
  const std::weak_ptr<zbase::WeakFlag> alive = ShareWeakFlag();
  // Tested only after each pair of lists: false after the program pair skips the layout handlers
  // and the default handling, false after the layout pair skips just the default handling.
  bool result = true;
  InvokeHandlers(handlers, event.kind, &event, result, alive);
  if (alive.expired()) return;
  InvokeHandlers(handlers, EventKind::All, &event, result, alive);
  if (alive.expired() || !result) return;
  InvokeHandlers(layoutHandlers, event.kind, &event, result, alive);
  if (alive.expired()) return;
  InvokeHandlers(layoutHandlers, EventKind::All, &event, result, alive);
  if (alive.expired() || !result) return;
  HandleEvent(event);
}

void Control::BubbleToParent(EventArgs& event) {
  // The sender is left as it is, so the parent's DispatchEvent sees a foreign sender and goes
  // directly to HandleEvent.
  if (parent) parent->DispatchEvent(event);
}

// Whether this control is the window's hover control or one of its ancestors.
bool Control::IsOnHoverChain() const {
  // Reads window unchecked, so callers must make sure there is one, as HandleEvent does.
  for (PlaceHolder* node = window->GetHoverControl(); node; node = node->parent) {
    if (node == this) return true;
  }
  return false;
}

void Control::HandleEvent(EventArgs& event) {
  // Covers kinds 14 to 24 only: ButtonDown (18) is passed on here, while PointerDown (32) and
  // SetCursor (40) still reach the switch.
  if (!AcceptsMouse() && IsMouseEvent(event.kind)) {
    BubbleToParent(event);
    return;
  }
  switch (event.kind) {
    case EventKind::SetCursor: {
      LPCWSTR cursor = nullptr;
      if (cursorType == kCursorArrow) cursor = kArrowCursor;
      if (cursorType == kCursorIBeam) cursor = kTextCursor;
      if (cursorType == kCursorHand) cursor = IsEnabled() ? kHandCursor : kArrowCursor;
      if (cursor) {
        SetCursor(LoadCursorW(nullptr, cursor));
        return;
      }
      // No cursor of its own: the parent gets to choose.
      break;
    }
    case EventKind::InternalSetFocus:
      if (IsEnabled()) {
        hotAlpha = 255;
        state = ControlState::Hot;
        Invalidate();
        focused = true;
        Invalidate();
      }
      return;
    case EventKind::InternalKillFocus:
      if (IsEnabled()) {
        hotAlpha = 0;
        state = ControlState::Normal;
        Invalidate();
        focused = false;
        Invalidate();
      }
      return;
    case EventKind::InternalMenu:
      // The notice becomes a Menu event sent by this control, so its handlers see it. If the
      // control is disabled or has no context menu, the notice itself bubbles and an ancestor may
      // raise its own Menu.
      if (IsEnabled() && UsesContextMenu()) {
        EventArgs menu;
        menu.kind = EventKind::Menu;
        menu.sender = this;
        menu.mousePoint = window ? window->GetLastMousePoint() : POINT{0, 0};
        menu.timestamp = GetTickCount();
        menu.wParam = event.wParam;
        menu.lParam = event.lParam;
        DispatchEvent(menu);
        return;
      }
      break;
    case EventKind::MouseEnter:
      if (event.sender != this && window) {
        // An enter bubbled from a child counts only while the hover control is this one or lies
        // inside it; otherwise it stops here.
        if (!window->GetHoverControl() || !IsOnHoverChain()) return;
      }
      OnMouseEnter(event);
      break;
    case EventKind::MouseLeave:
      // The mouse only moved between parts of this control, say from one child to another, so it
      // stays hot. Its ancestors are on the same chain, so the event need not bubble.
      if (event.sender != this && window && window->GetHoverControl() && IsOnHoverChain()) return;
      OnMouseLeave(event);
      break;
    case EventKind::ButtonDown:
    // The second press of a double click is a press too: it takes the capture that OnButtonUp asks
    // for.
    case EventKind::InternalDoubleClick:
      OnButtonDown(event);
      return;
    case EventKind::ButtonUp:
      OnButtonUp(event);
      return;
    case EventKind::PointerDown:
      if (receivesPointer) {
        OnButtonDown(event);
        return;
      }
      break;
    case EventKind::PointerUp:
      if (receivesPointer) {
        OnButtonUp(event);
        return;
      }
      break;
    default:
      break;
  }
  BubbleToParent(event);
}

bool Control::OnMouseEnter(EventArgs&) {
  // Only Normal becomes Hot, so a control that is being pushed keeps its Pushed state when the
  // mouse re-enters.
  if (!IsEnabled() || state != ControlState::Normal) return false;
  state = ControlState::Hot;
  if (HasHotLook()) {
    if (AnimationPlayer* fade = animator.Player(FadeKind::Hot)) fade->Continue();
    Invalidate();
  }
  return true;
}

bool Control::OnMouseLeave(EventArgs&) {
  // A Pushed control stays Pushed when the mouse is dragged off it; OnButtonUp settles the state.
  if (!IsEnabled() || state != ControlState::Hot) return false;
  state = ControlState::Normal;
  if (HasHotLook()) {
    if (AnimationPlayer* fade = animator.Player(FadeKind::Hot)) fade->ReverseContinue();
    Invalidate();
  }
  return true;
}

bool Control::OnButtonDown(EventArgs&) {
  if (!IsEnabled()) return false;
  state = ControlState::Pushed;
  // The capture brings the release here even when it happens outside, and marks for OnButtonUp
  // that the press began on this control.
  SetMouseCapture(true);
  Invalidate();
  return true;
}

bool Control::OnButtonUp(EventArgs& event) {
  if (!HasMouseCapture()) return false;
  SetMouseCapture(false);
  if (AnimationPlayer* fade = animator.Player(FadeKind::Hot)) fade->Stop();
  Invalidate();
  // Dragging off before the release cancels the press: no Activate.
  if (!ContainsPoint(event.mousePoint)) {
    state = ControlState::Normal;
    hotAlpha = 0;
    return false;
  }
  // A lifted pointer leaves nothing hovering, so the look returns to Normal; a released mouse
  // button leaves the cursor over the control, so it is Hot.
  if (event.kind == EventKind::PointerUp) {
    state = ControlState::Normal;
    hotAlpha = 0;
  } else {
    state = ControlState::Hot;
    hotAlpha = 255;
  }
  // Comes last, with state and capture already settled; neither this method nor HandleEvent
  // touches the control afterwards.
  Activate();
  return true;
}

}  // namespace ui
