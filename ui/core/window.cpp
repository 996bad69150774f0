#include "ui/core/window.h"

#include <algorithm>

#include "ui/core/box.h"
#include "ui/core/control.h"
#include "ui/core/dpi_scale.h"
#include "ui/core/input_functions.h"
#include "ui/core/render/render_context.h"
#include "ui/core/render/render_factory.h"
#include "ui/core/timer_service.h"

namespace ui {
namespace {

// The arrow cursor (IDC_ARROW) in its wide form, whatever the character set of the build.
const LPCWSTR kArrowCursor = MAKEINTRESOURCEW(32512);
constexpr LONG kBoldWeight = 700;

Control* RegisterNameVisitor(Control* control, void* data) {
  static_cast<Window*>(data)->RegisterName(control);
  return nullptr;
}

HINSTANCE ModuleInstance() { return GetModuleHandleW(nullptr); }

bool RegisteredOrPresent(ATOM atom) { return atom != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS; }

}  // namespace

Window::Window() {
  DpiScale::Instance().ScaleRect(shadow_.padding);
  shadow_.savedPadding = shadow_.padding;

  LOGFONTW logFont = {};
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(logFont), &logFont);
  logFont.lfCharSet = DEFAULT_CHARSET;
  defaultFont_.font = CreateFontIndirectW(&logFont);
  defaultFont_.faceName = logFont.lfFaceName;
  defaultFont_.size = -logFont.lfHeight;
  defaultFont_.bold = logFont.lfWeight >= kBoldWeight;
  defaultFont_.underline = logFont.lfUnderline == 1;
  defaultFont_.italic = logFont.lfItalic == 1;
}

Window::~Window() {
  DeleteDelayedControls();
  Control* root = root_;
  root_ = nullptr;
  delete root;
  if (defaultFont_.font) DeleteObject(defaultFont_.font);
  classes_.clear();
  optionGroups_.clear();
  if (tooltipWindow_) DestroyWindow(tooltipWindow_);
  if (paintDc_) ReleaseDC(hwnd_, paintDc_);

  // A native window that outlives its object must not reach it any more: its messages go to
  // DefWindowProcW from now on.
  if (hwnd_ && IsWindow(hwnd_)) {
    if (GetWindowLongPtrW(hwnd_, GWLP_USERDATA) == reinterpret_cast<LONG_PTR>(this)) {
      SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    }
    if (GetPropW(hwnd_, kWindowObjectProperty) == static_cast<HANDLE>(this)) RemovePropW(hwnd_, kWindowObjectProperty);
  }

  std::vector<Window*>& live = UiGlobals::liveWindows;
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
  if (!live.empty()) SendMessageW(live.back()->GetHWND(), WindowListChangedMessage, 0, 0);
}

std::wstring Window::ClassName() const { return std::wstring(); }

std::wstring Window::SuperclassName() const { return std::wstring(); }

UINT Window::ClassStyle() const { return 0; }

HWND Window::CreateNative(HWND parent, const wchar_t* windowName, DWORD style, DWORD exStyle, bool layered,
                          const RECT& rect) {
  const std::wstring className = ClassName();
  const std::wstring superclass = SuperclassName();
  HINSTANCE instance = ModuleInstance();
  if (!superclass.empty()) {
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    if (!GetClassInfoExW(nullptr, superclass.c_str(), &windowClass) &&
        !GetClassInfoExW(instance, superclass.c_str(), &windowClass)) {
      return nullptr;
    }
    const WNDPROC superclassProcedure = windowClass.lpfnWndProc;
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = &Window::SuperclassWindowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = className.c_str();
    if (!RegisteredOrPresent(RegisterClassExW(&windowClass))) return nullptr;
    previousWndProc_ = superclassProcedure;
  } else {
    WNDCLASSW windowClass = {};
    windowClass.style = ClassStyle();
    windowClass.lpfnWndProc = &Window::ClassWindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, kArrowCursor);
    windowClass.lpszClassName = className.c_str();
    if (!RegisteredOrPresent(RegisterClassW(&windowClass))) return nullptr;
  }

  layered_ = layered;
  if (layered) exStyle |= WS_EX_LAYERED;
  // A skinned window whose creation fails deletes itself on WM_NCDESTROY, inside this call.
  const std::weak_ptr<zbase::WeakFlag> alive = ShareWeakFlag();
  HWND hwnd = CreateWindowExW(exStyle, className.c_str(), windowName, style, rect.left, rect.top,
                              rect.right - rect.left, rect.bottom - rect.top, parent, nullptr, instance, this);
  if (alive.expired()) return nullptr;
  hwnd_ = hwnd;
  if (!hwnd) return nullptr;
  // WM_CREATE saw the caption style; the window itself draws its caption.
  const LONG_PTR created = GetWindowLongPtrW(hwnd, GWL_STYLE);
  if (created & WS_CAPTION) SetWindowLongPtrW(hwnd, GWL_STYLE, created & ~static_cast<LONG_PTR>(WS_CAPTION));
  return hwnd;
}

LRESULT CALLBACK Window::ClassWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* window = nullptr;
  if (message == WM_NCCREATE) {
    window = static_cast<Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    if (window) {
      window->hwnd_ = hwnd;
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
    }
  } else {
    window = reinterpret_cast<Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  }
  if (!window) return DefWindowProcW(hwnd, message, wParam, lParam);
  if (message != WM_NCDESTROY) return window->HandleWindowMessage(message, wParam, lParam);
  const LRESULT result = CallWindowProcW(window->previousWndProc_, hwnd, message, wParam, lParam);
  SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
  window->OnNcDestroyed(hwnd);
  return result;
}

LRESULT CALLBACK Window::SuperclassWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* window = nullptr;
  if (message == WM_NCCREATE) {
    window = static_cast<Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    if (window) {
      window->hwnd_ = hwnd;
      SetPropW(hwnd, kWindowObjectProperty, static_cast<HANDLE>(window));
    }
  } else {
    window = static_cast<Window*>(GetPropW(hwnd, kWindowObjectProperty));
  }
  if (!window) return DefWindowProcW(hwnd, message, wParam, lParam);
  if (message != WM_NCDESTROY) return window->HandleWindowMessage(message, wParam, lParam);
  const LRESULT result = CallWindowProcW(window->previousWndProc_, hwnd, message, wParam, lParam);
  RemovePropW(hwnd, kWindowObjectProperty);
  window->hwnd_ = nullptr;
  window->OnNcDestroyed(hwnd);
  return result;
}

LRESULT Window::HandleWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // Handlers may destroy the window object; what the previous procedure needs is kept here.
  const HWND hwnd = hwnd_;
  const WNDPROC previous = previousWndProc_;
  const std::weak_ptr<zbase::WeakFlag> alive = ShareWeakFlag();
  bool handled = false;
  const LRESULT result = RouteMessage(message, wParam, lParam, handled);
  if (handled || alive.expired()) return result;
  return CallWindowProcW(previous, hwnd, message, wParam, lParam);
}

void Window::OnNcDestroyed(HWND hwnd) {
  if (auto unregister = SystemInputFunctions().unregisterTouchWindow) unregister(hwnd);
  RaiseWindowClose();
}

void Window::AttachNativeHandle(HWND hwnd) {
  if (paintDc_) ReleaseDC(hwnd_, paintDc_);
  hwnd_ = hwnd;
  paintDc_ = GetDC(hwnd);
  renderContext_.reset();
  if (UiGlobals::renderFactory) renderContext_ = UiGlobals::renderFactory->CreateRenderContext();
  if (auto registerTouch = SystemInputFunctions().registerTouchWindow) registerTouch(hwnd, 0);
  // Attached twice, a window is still listed once: the destructor removes it once.
  std::vector<Window*>& live = UiGlobals::liveWindows;
  if (std::find(live.begin(), live.end(), this) == live.end()) live.push_back(this);
  SendMessageW(hwnd, WindowListChangedMessage, 0, 0);
}

bool Window::SetRoot(Control* root) {
  SetFocusControl(nullptr);
  keyDown_ = nullptr;
  hoverCandidate_ = nullptr;
  hover_ = nullptr;
  pushed_ = nullptr;
  touch_ = nullptr;
  pointer_ = nullptr;
  // The old root is deleted later, never while its own code may be on the stack; the same
  // root set again stays.
  if (root_ && root_ != root) {
    Control* old = root_;
    old->SetOwner(this, nullptr, false);
    AddDelayedDelete(old);
  }
  root_ = root;
  layoutNeeded_ = true;
  fadeIn_ = true;
  if (!root) return false;
  root->SetOwner(this, root->parent, true);
  RegisterNames(root);
  return true;
}

void Window::ForgetControl(Control* control) {
  for (Control** field : {&keyDown_, &hover_, &hoverCandidate_, &pushed_, &touch_, &pointer_, &focus_}) {
    if (*field == control) *field = nullptr;
  }
  if (root_ == control) root_ = nullptr;
  // Only its own entry: another control of the same name (a new root's) keeps its place.
  if (!control->name.empty()) {
    auto found = names_.find(control->name);
    if (found != names_.end() && found->second == control) names_.erase(found);
  }
  // A group must not keep a pointer to a control that is gone.
  for (auto group = optionGroups_.begin(); group != optionGroups_.end();) {
    std::vector<Control*>& members = group->second;
    members.erase(std::remove(members.begin(), members.end(), control), members.end());
    group = members.empty() ? optionGroups_.erase(group) : std::next(group);
  }
}

bool Window::RaiseWindowClose() {
  EventArgs event;
  event.kind = EventKind::WindowClose;
  event.timestamp = GetTickCount();
  event.mousePoint = lastMousePoint_;
  const std::weak_ptr<zbase::WeakFlag> alive = ShareWeakFlag();
  bool result = true;
  InvokeHandlers(windowHandlers_, EventKind::WindowClose, &event, result, alive);
  if (alive.expired()) return true;
  InvokeHandlers(windowHandlers_, EventKind::All, &event, result, alive);
  return true;
}

void Window::SetResourceFolder(const std::wstring& folder) {
  resourceFolder_ = folder;
  if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/') resourceFolder_ += L'\\';
}

void Window::SetInitialSize(int32_t width, int32_t height, bool scale) {
  if (scale) {
    width = DpiScale::Instance().ScaleInt(width);
    height = DpiScale::Instance().ScaleInt(height);
  }
  if (shadow_.attached) {
    width += shadow_.padding.left + shadow_.padding.right;
    height += shadow_.padding.top + shadow_.padding.bottom;
  }
  if (sizes_.initial.cx != 0 && sizes_.initial.cy != 0) sizes_.previousInitial = sizes_.initial;
  sizes_.initial = SIZE{width, height};
  if (!root_ && hwnd_) SetWindowPos(hwnd_, nullptr, 0, 0, width, height, SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE);
}

void Window::CenterOverOwner() {
  HWND owner = GetWindow(hwnd_, GW_OWNER);
  MONITORINFO monitor = {};
  monitor.cbSize = sizeof(monitor);
  GetMonitorInfoW(MonitorFromWindow(owner ? owner : hwnd_, MONITOR_DEFAULTTONEAREST), &monitor);
  const RECT work = monitor.rcWork;

  RECT self = {};
  GetWindowRect(hwnd_, &self);
  const LONG width = self.right - self.left;
  const LONG height = self.bottom - self.top;
  RECT reference = work;
  if (owner && !IsIconic(owner)) GetWindowRect(owner, &reference);

  LONG x = (reference.left + reference.right) / 2 - width / 2;
  LONG y = (reference.top + reference.bottom) / 2 - height / 2;
  if (!owner) {
    if (x < work.left) {
      x = work.left;
    } else if (x + width > work.right) {
      x = work.right - width;
    }
    if (y < work.top) {
      y = work.top;
    } else if (y + height > work.bottom) {
      y = work.bottom - height;
    }
  }
  SetWindowPos(hwnd_, nullptr, x, y, -1, -1, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Window::SetShadowCorner(const RECT& unscaled) {
  shadow_.unscaledPadding = unscaled;
  RECT scaled = unscaled;
  DpiScale::Instance().ScaleRect(scaled);
  shadow_.padding = scaled;
  shadow_.savedPadding = scaled;
}

std::wstring Window::GetClassAttributes(const std::wstring& name) const {
  auto found = classes_.find(name);
  return found == classes_.end() ? std::wstring() : found->second;
}

Control* Window::ControlByName(const std::wstring& name) const {
  auto found = names_.find(name);
  return found == names_.end() ? nullptr : found->second;
}

void Window::RegisterName(Control* control) {
  if (!control->name.empty()) names_[control->name] = control;
}

void Window::RegisterNames(Control* subtree) { subtree->FindMatching(&RegisterNameVisitor, this, 0); }

bool Window::AddToOptionGroup(const std::wstring& group, Control* control) {
  std::vector<Control*>& members = optionGroups_[group];
  if (std::find(members.begin(), members.end(), control) != members.end()) return false;
  members.push_back(control);
  return true;
}

const std::vector<Control*>* Window::OptionGroup(const std::wstring& group) const {
  auto found = optionGroups_.find(group);
  return found == optionGroups_.end() ? nullptr : &found->second;
}

void Window::RemoveFromOptionGroup(const std::wstring& group, Control* control) {
  auto found = optionGroups_.find(group);
  if (found == optionGroups_.end()) return;
  std::vector<Control*>& members = found->second;
  auto member = std::find(members.begin(), members.end(), control);
  if (member != members.end()) members.erase(member);
  if (members.empty()) optionGroups_.erase(found);
}

void Window::RemoveMessageFilter(IUIMessageFilter* filter) {
  auto found = std::find(messageFilters_.begin(), messageFilters_.end(), filter);
  if (found != messageFilters_.end()) messageFilters_.erase(found);
}

void Window::AddDelayedDelete(Control* control) {
  delayedDeletes_.push_back(control);
  if (hwnd_) PostMessageW(hwnd_, kDeleteControlsMessage, 0, 0);
}

void Window::DeleteDelayedControls() {
  std::vector<Control*> queued;
  queued.swap(delayedDeletes_);
  for (Control* control : queued) delete control;
}

bool Window::Show(bool show, bool takeFocus) {
  if (!IsWindow(hwnd_)) return false;
  ShowWindow(hwnd_, !show ? SW_HIDE : takeFocus ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE);
  return true;
}

bool Window::Close(UINT code) {
  if (!IsWindow(hwnd_)) return false;
  // A second close while the fade runs (another click, Esc, Enter) joins the first one.
  if (closing_) return true;
  if (!root_ || !IsWindowsVersionAtLeast(0)) return PostMessageW(hwnd_, WM_CLOSE, code, 0) != FALSE;
  root_->SetVisibleAnimated(false);
  closing_ = true;
  TimerService::Instance().AddTimer(
      closeFlag_.ShareWeakFlag(),
      [this, code] {
        closing_ = false;
        PostMessageW(hwnd_, WM_CLOSE, code, 0);
      },
      kCloseFadeMilliseconds, 1);
  return true;
}

void Window::FadeInRoot() {
  if (!root_ || !IsWindowsVersionAtLeast(0)) return;
  AnimationPlayer* fade = root_->animator.SetFadeAlpha(true);
  windowAlpha_ = 0;
  // The fade drives the window's alpha; the root itself is painted without its own alpha.
  if (fade) fade->frameCallback = BindWeak([this](int32_t value) { OnFadeFrame(value); });
  root_->SetVisibleAnimated(true);
}

Control* HitTestVisitor(Control* control, void* data) {
  return RectContains(control->GetPosition(), *static_cast<const POINT*>(data)) ? control : nullptr;
}

}  // namespace ui
