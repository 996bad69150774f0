// ui::Window: one native top-level window of the UI thread and the control tree shown in it.
//
// The window registers (or superclasses) its class, creates the native window and keeps its
// object reachable from the window procedure. It owns the control tree, arranges it lazily
// at paint time, paints it into one off-screen render context and puts that on the screen
// (UpdateLayeredWindow for layered windows, a BitBlt of the update rectangle otherwise),
// fades in on its first paint and out on Close. It keeps the window-wide tables the
// controls use (names, option groups, classes, message filters) and turns native messages
// into control events (window_routing.cpp): hover, focus, capture, keys, wheel, touch, pointer,
// tooltips, reflection and the delayed deletion of retired controls.
//
// UI thread only. Every launcher window derives from it through the skinned window base; the
// virtual operations keep the order that base and the combo's drop-down rely on.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/weak_callback.h"
#include "ui/core/event_handlers.h"
#include "ui/core/ui_globals.h"

namespace ui {

class Box;
class Control;
class IRenderContext;

// Posted to a window to delete the controls in its delayed-deletion queue.
inline constexpr UINT kDeleteControlsMessage = WM_APP + 1;
// Sent to a window when it joins the live-window list, and to the last live window when
// another one leaves it.
inline constexpr UINT WindowListChangedMessage = 3025;
// Reflected child notifications arrive at the child as this base plus the message.
inline constexpr UINT kReflectedMessageBase = 0x2000;
// The space between a shadowed window's edge and its content, before DPI scaling.
inline constexpr LONG kDefaultShadowPadding = 14;
inline constexpr const wchar_t* kDefaultShadowImage = L"file='../public/bk_shadow.png' corner='30,30,30,30'";
// The window property that binds a superclassed window to its object.
inline constexpr const wchar_t* kWindowObjectProperty = L"WndX";
// How long Close fades out before WM_CLOSE is posted.
inline constexpr uint32_t kCloseFadeMilliseconds = 300;
// Hover time of mouse tracking until a tooltip window says otherwise, and the tooltip's delay.
inline constexpr DWORD kHoverMilliseconds = 200;

// A message filter sees every message of a window before its controls do (Window::RouteMessage).
class IUIMessageFilter {
 public:
  virtual ~IUIMessageFilter() = default;
  // Sets `handled` to end the routing with the result (mouse moves are routed regardless).
  virtual LRESULT FilterMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) = 0;
};

// Implemented by controls that take the Tab key themselves while they have the focus (the
// rich edit with its "wanttab" setting): the window then moves no focus and raises no key event.
class ITabKeyReceiver {
 public:
  virtual ~ITabKeyReceiver() = default;
  virtual bool ReceivesTabKey() const = 0;
};

// The shadow around a window's content: a box wrapping the layout's root paints it.
struct WindowShadow {
  bool attached = true;
  // While set, the wrapped root gets rounded corners (3, 3) when restored, none when maximized.
  bool defaultImage = true;
  std::wstring image = kDefaultShadowImage;
  RECT padding = {kDefaultShadowPadding, kDefaultShadowPadding, kDefaultShadowPadding, kDefaultShadowPadding};
  RECT unscaledPadding = {kDefaultShadowPadding, kDefaultShadowPadding, kDefaultShadowPadding, kDefaultShadowPadding};
  // The scaled padding, restored when the window leaves the maximized state.
  RECT savedPadding = {kDefaultShadowPadding, kDefaultShadowPadding, kDefaultShadowPadding, kDefaultShadowPadding};
  Box* box = nullptr;  // part of the tree while the shadow is attached
};

// Window-wide sizes the layout's root element sets. Scaled values were multiplied by the DPI
// scale when stored; 0 means none.
struct WindowSizes {
  SIZE minimum = {0, 0};
  SIZE maximum = {0, 0};
  SIZE initial = {0, 0};
  // The initial size a later SetInitialSize replaced, when both its parts were non-zero (an
  // expanded dialog keeps its content there).
  SIZE previousInitial = {0, 0};
  RECT edging = {0, 0, 0, 0};
  RECT sizeBox = {0, 0, 0, 0};  // not scaled
  RECT alphaFixCorner = {0, 0, 0, 0};
  SIZE roundCorner = {0, 0};
  // Left, top and right are insets from the client edges; bottom is the caption's height.
  RECT caption = {0, 0, 0, 0};
};

class Window : public virtual zbase::SupportWeakCallback {
 public:
  Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  // Deletes the queued controls and the root, destroys the tooltip, leaves the live-window
  // list (telling the window now last in it) and unbinds itself from a native window that
  // outlives it.
  ~Window() override;

  /* 0 */ virtual std::wstring ClassName() const;
  /* 1 */ virtual std::wstring SuperclassName() const;
  /* 2 */ virtual UINT ClassStyle() const;
  // Registers or superclasses the class and creates the native window; null on failure.
  /* 3 */ virtual HWND CreateNative(HWND parent, const wchar_t* windowName, DWORD style, DWORD exStyle, bool layered,
                                    const RECT& rect);
  // Fades the root out and posts WM_CLOSE with the code 300 ms later (at once without a
  // root). True while a close is under way; false when the handle is no window.
  /* 4 */ virtual bool Close(UINT code);
  /* 5 */ virtual bool Show(bool show, bool takeFocus);
  /* 6 */ virtual void OnNcDestroyed(HWND hwnd);
  // Routes the message to the controls, else to the previous window procedure.
  /* 7 */ virtual LRESULT HandleWindowMessage(UINT message, WPARAM wParam, LPARAM lParam);
  /* 8 */ virtual void FadeInRoot();

  static LRESULT CALLBACK ClassWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK SuperclassWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  // Binds the object to its native handle: the paint DC, a render context, touch input and
  // the live-window list (with WindowListChangedMessage).
  void AttachNativeHandle(HWND hwnd);
  HWND GetHWND() const { return hwnd_; }
  bool IsLayered() const { return layered_; }
  void SetLayered(bool layered) { layered_ = layered; }
  // A layered window gets no WM_PAINT from the system: after invalidating part of it, this posts
  // one, unless one posted earlier is still waiting (it will paint the new part too). A burst of
  // invalidations (a progress notice changes several labels) thus makes one paint, and the
  // notices queued behind it are not held up by a queue full of paints.
  void PostLayeredPaint();
  int32_t GetWindowAlpha() const { return windowAlpha_; }
  IRenderContext* GetRenderContext() const { return renderContext_.get(); }
  HDC GetPaintDC() const { return paintDc_; }
  const FontRecord& GetDefaultFont() const { return defaultFont_; }

  Control* GetRoot() const { return root_; }
  // Installs the root (the window owns it from now on): attaches it, registers every named
  // control of its tree and asks for a layout pass and a fade-in. The old root waits for
  // delayed deletion. False for null.
  bool SetRoot(Control* root);
  // Drops every reference the window keeps to a control that is being destroyed.
  void ForgetControl(Control* control);

  // Window-level event handlers (EventKind::WindowClose and EventKind::All).
  void AttachWindowEvent(EventKind kind, EventHandlerFn handler) { windowHandlers_[kind].Append(std::move(handler)); }
  // The window close event: the WindowClose handlers, then the All handlers. True.
  bool RaiseWindowClose();

  // The folder, under the resource root, of the window's layout and images; ends in "\"
  // unless empty.
  const std::wstring& GetResourceFolder() const { return resourceFolder_; }
  void SetResourceFolder(const std::wstring& folder);

  // The window size (shadow padding included) to use until a root arranges it.
  void SetInitialSize(int32_t width, int32_t height, bool scale);
  void CenterOverOwner();
  WindowSizes& Sizes() { return sizes_; }
  const WindowSizes& Sizes() const { return sizes_; }

  WindowShadow& Shadow() { return shadow_; }
  const WindowShadow& Shadow() const { return shadow_; }
  bool IsShadowAttached() const { return shadow_.attached; }
  void SetShadowAttached(bool attached) { shadow_.attached = attached; }
  RECT GetShadowPadding() const { return shadow_.padding; }
  void SetShadowPadding(const RECT& padding) { shadow_.padding = padding; }
  // The configured padding: stored as given and scaled into the padding and the saved padding.
  void SetShadowCorner(const RECT& unscaled);

  bool IsLayoutNeeded() const { return layoutNeeded_; }
  void SetLayoutNeeded(bool needed = true) { layoutNeeded_ = needed; }

  // Attribute strings registered by name for this window only.
  void AddClass(const std::wstring& name, const std::wstring& attributes) { classes_[name] = attributes; }
  std::wstring GetClassAttributes(const std::wstring& name) const;
  const std::map<std::wstring, std::wstring>& GetClasses() const { return classes_; }

  Control* ControlByName(const std::wstring& name) const;
  // Enters the control under its name; a later control of the same name replaces the entry.
  void RegisterName(Control* control);
  // Registers every named control of the subtree.
  void RegisterNames(Control* subtree);

  // False when the control is already in the group.
  bool AddToOptionGroup(const std::wstring& group, Control* control);
  // The group's members in insertion order; null for an unknown group.
  const std::vector<Control*>* OptionGroup(const std::wstring& group) const;
  // A group left empty is erased.
  void RemoveFromOptionGroup(const std::wstring& group, Control* control);

  void AddMessageFilter(IUIMessageFilter* filter) { messageFilters_.push_back(filter); }
  void RemoveMessageFilter(IUIMessageFilter* filter);

  // Queues a retired control (owned from now on) and posts kDeleteControlsMessage, so it is
  // deleted after the message that retired it, never while its own code runs.
  void AddDelayedDelete(Control* control);
  void DeleteDelayedControls();

  // Message routing (window_routing.cpp).
  // Offers the message to the filters, then turns it into control events. `handled` says
  // whether the previous window procedure must be skipped.
  LRESULT RouteMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
  // Moves the hover to the control under the client point: leave, then enter. False when
  // that control belongs to another window.
  bool UpdateHoverControl(POINT point, WPARAM wParam, LPARAM lParam);
  // Moves the keyboard focus: the old focus control gets the internal and public kill-focus
  // events, the new one (visible, enabled, of this window) the set-focus events.
  void SetFocusControl(Control* control);
  // Focuses the next (or previous) control that accepts tab focus, wrapping round. True.
  bool MoveFocus(bool forward);
  // The Tab key's focus move: forward, or backward with Shift held, after arranging a pending
  // layout. The Tab character that the key then brings is dropped, so the control the focus
  // reached does not take it as typed into it.
  void MoveFocusForTabKey();
  // The topmost visible, mouse-enabled control whose position holds the client point.
  Control* ControlAtPoint(POINT point) const;

  Control* GetFocusControl() const { return focus_; }
  Control* GetHoverControl() const { return hover_; }
  void SetHoverControl(Control* control) { hover_ = control; }
  Control* GetHoverCandidate() const { return hoverCandidate_; }
  Control* GetPushedControl() const { return pushed_; }
  void SetPushedControl(Control* control) { pushed_ = control; }
  Control* GetKeyDownControl() const { return keyDown_; }
  void SetKeyDownControl(Control* control) { keyDown_ = control; }
  Control* GetTouchControl() const { return touch_; }
  Control* GetPointerControl() const { return pointer_; }
  POINT GetLastMousePoint() const { return lastMousePoint_; }
  void SetLastMousePoint(POINT point) { lastMousePoint_ = point; }
  POINT GetLastTouchPoint() const { return lastTouchPoint_; }
  bool IsPointerInputEnabled() const { return pointerInputEnabled_; }
  void SetPointerInputEnabled(bool enabled) { pointerInputEnabled_ = enabled; }
  bool IsMouseTracking() const { return mouseTracking_; }
  bool IsCaptured() const { return captured_; }
  HWND GetTooltipWindow() const { return tooltipWindow_; }

  // Painting (window_painting.cpp).
  // WM_PAINT: arranges what needs it, paints the update rectangle (all of it after a resize)
  // into the render context and presents it.
  void PaintWindow();
  // A frame of the fades: the window alpha follows the root's alpha fade.
  void OnFadeFrame(int32_t alpha);
  // The size an auto-sized root asks for: measured without limit, then held within the
  // root's minimum and (when not negative) maximum sizes.
  SIZE RootAutoSize() const;

 private:
  // Routing helpers. Those returning bool say whether the window still exists afterwards.
  // Sends the event; a point of (0, 0) stands for the last mouse point.
  bool DeliverEvent(Control* target, EventKind kind, POINT point, WPARAM wParam = 0, LPARAM lParam = 0,
                    uint16_t keyChar = 0, float pressure = 0);
  // Sends the event with the point as it is.
  bool DeliverEventAt(Control* target, EventKind kind, POINT point, WPARAM wParam = 0, LPARAM lParam = 0,
                      uint16_t keyChar = 0, float pressure = 0);
  // Lets a pressed control go without activating it.
  bool ReleasePressedControl(Control* control, WPARAM wParam, LPARAM lParam);
  void OnSize(WPARAM kind);
  void OnKillFocus(WPARAM wParam, LPARAM lParam);
  void OnClose();
  bool OnSetCursor(WPARAM wParam, LPARAM lParam);
  void OnContextMenu(WPARAM wParam, LPARAM lParam);
  LRESULT OnKeyDown(WPARAM wParam, LPARAM lParam);
  void OnMouseMove(POINT point, WPARAM wParam, LPARAM lParam);
  void OnButtonDown(EventKind kind, POINT point, WPARAM wParam, LPARAM lParam, bool requestFocus);
  void OnButtonUp(EventKind kind, POINT point, WPARAM wParam, LPARAM lParam);
  void OnMouseWheel(WPARAM wParam, LPARAM lParam);
  void OnTouch(WPARAM wParam, LPARAM lParam);
  bool OnPointer(UINT message, WPARAM wParam, LPARAM lParam);
  bool OnMouseHover(POINT point);
  void OnMouseLeave();
  void DeactivateTooltip();
  // A press by a button, a touch contact or a pointer: the window takes the keyboard focus and
  // the control under the point, when it is one of this window's, becomes the pressed one.
  Control* PressAt(POINT point, Control* Window::*pressedField);
  // The pressed control asks for the focus, then the window takes the mouse capture; false when
  // the focus change retired the control or the window.
  bool TakeCaptureFor(Control* control, Control* Window::*pressedField, bool requestFocus);

  // Painting helpers.
  void ExtendUpdateOffScreen(RECT& update) const;
  void ArrangeTree(const RECT& client);
  void ArrangePendingLayout();
  void RestoreAlphaAfterGdi(const RECT& update);
  void Present(const RECT& update, const RECT& client);

  HWND hwnd_ = nullptr;
  WNDPROC previousWndProc_ = &DefWindowProcW;
  Control* root_ = nullptr;
  EventHandlerMap windowHandlers_;
  WindowSizes sizes_;
  HDC paintDc_ = nullptr;
  std::unique_ptr<IRenderContext> renderContext_;
  bool layered_ = false;
  bool layeredPaintPosted_ = false;  // a WM_PAINT of PostLayeredPaint waits in the queue
  int32_t windowAlpha_ = 255;
  bool fadeIn_ = true;
  HWND tooltipWindow_ = nullptr;
  TOOLINFOW toolInfo_ = {};
  std::wstring tooltipText_;
  Control* focus_ = nullptr;
  Control* hoverCandidate_ = nullptr;
  Control* hover_ = nullptr;
  Control* pushed_ = nullptr;
  Control* keyDown_ = nullptr;
  // Set by a Tab key that moved the focus, until its character arrives or another key does.
  bool dropTabChar_ = false;
  Control* touch_ = nullptr;
  Control* pointer_ = nullptr;
  POINT lastMousePoint_ = {-1, -1};
  POINT lastTouchPoint_ = {-1, -1};
  bool pointerInputEnabled_ = true;
  bool layoutNeeded_ = false;
  bool mouseTracking_ = false;
  bool captured_ = false;
  std::wstring resourceFolder_;
  FontRecord defaultFont_;
  std::map<std::wstring, std::wstring> classes_;
  std::map<std::wstring, std::vector<Control*>> optionGroups_;
  std::vector<IUIMessageFilter*> messageFilters_;
  std::vector<Control*> delayedDeletes_;
  std::map<std::wstring, Control*> names_;
  zbase::WeakCallbackFlag closeFlag_;
  // Set while a close fade runs: another Close then posts no second WM_CLOSE.
  bool closing_ = false;
  WindowShadow shadow_;
};

// Visitors of Control::FindMatching.
// The control when its position (client coordinates) holds the POINT `data` points at.
Control* HitTestVisitor(Control* control, void* data);

}  // namespace ui
