// The tooltip control ("tooltips_class32") and the common-control registration:
// InitCommonControls, InitCommonControlsEx.
#include <commctrl.h>

#include <algorithm>
#include <map>

#include "platform/testing/tooltips.h"
#include "platform/user/desktop.h"

using platform::KernelLock;
using platform::LockKernel;

namespace {

// comctl32's instance: the module the tooltip class belongs to.
const HINSTANCE kCommonControlsInstance = reinterpret_cast<HINSTANCE>(0x7FFA0000);

// Delay times a new control starts with (Windows derives them from the double-click time).
constexpr int kInitialDelay = 500;
constexpr int kAutopopFactor = 10;
constexpr int kReshowDivisor = 5;

// The tool records of TOOLINFOW sizes from the first version on: up to lpszText.
constexpr UINT kSmallestToolInfo = offsetof(TOOLINFOW, lParam);

using platform::testing::Tooltip;
using platform::testing::TooltipTool;

struct ToolKey {
  HWND window;
  UINT_PTR id;
};

// One entry for each tooltip window, added at WM_NCCREATE and erased at WM_NCDESTROY, under the
// kernel lock. The map is never deleted, so it is still there while static destructors run.
std::map<HWND, Tooltip>& Controls() {
  static auto* controls = new std::map<HWND, Tooltip>;
  return *controls;
}

// The key of the tool a TOOLINFOW names, or nullopt for a record too small.
std::optional<ToolKey> KeyOf(LPARAM lParam) {
  auto* info = reinterpret_cast<const TOOLINFOW*>(lParam);
  // A record of the smallest size ends before lParam, so code that goes on with the record may
  // read only the fields up to lpszText.
  if (!info || info->cbSize < kSmallestToolInfo) return std::nullopt;
  return ToolKey{info->hwnd, info->uId};
}

TooltipTool* FindTool(Tooltip& control, ToolKey key) {
  auto it = std::find_if(control.tools.begin(), control.tools.end(), [&](const TooltipTool& tool) {
    return tool.window == key.window && tool.id == key.id;
  });
  return it == control.tools.end() ? nullptr : &*it;
}

std::wstring TextOf(const TOOLINFOW& info) {
  // A null pointer, the callback marker and a resource id are not strings to read; they become the
  // empty text, and a tool with empty text is not shown.
  if (!info.lpszText || info.lpszText == LPSTR_TEXTCALLBACKW || IS_INTRESOURCE(info.lpszText)) {
    return L"";
  }
  return info.lpszText;
}

// A negative value restores the default of the chosen kind. TTDT_AUTOMATIC sets all three delays
// from one value: 200 gives initial 200, autopop 2000 and reshow 40. An unknown kind changes
// nothing.
void SetDelay(Tooltip& control, WPARAM kind, int millis) {
  bool reset = millis < 0;
  switch (kind) {
    case TTDT_AUTOMATIC: {
      int initial = reset ? kInitialDelay : millis;
      control.initialDelay = initial;
      control.autopopDelay = initial * kAutopopFactor;
      control.reshowDelay = initial / kReshowDivisor;
      break;
    }
    case TTDT_INITIAL:
      control.initialDelay = reset ? kInitialDelay : millis;
      break;
    case TTDT_AUTOPOP:
      control.autopopDelay = reset ? kInitialDelay * kAutopopFactor : millis;
      break;
    case TTDT_RESHOW:
      control.reshowDelay = reset ? kInitialDelay / kReshowDivisor : millis;
      break;
    default:
      break;
  }
}

int DelayOf(const Tooltip& control, WPARAM kind) {
  switch (kind) {
    case TTDT_AUTOPOP:
      return control.autopopDelay;
    case TTDT_RESHOW:
      return control.reshowDelay;
    // TTDT_AUTOMATIC and unknown kinds get the initial delay.
    default:
      return control.initialDelay;
  }
}

// Applies a TTM_ message to the control's state; the answer. Under the kernel lock.
LRESULT Apply(Tooltip& control, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case TTM_ADDTOOLW:
    case TTM_SETTOOLINFOW: {
      std::optional<ToolKey> key = KeyOf(lParam);
      if (!key) return FALSE;
      auto* info = reinterpret_cast<const TOOLINFOW*>(lParam);
      TooltipTool* tool = FindTool(control, *key);
      // Adding a tool that is already there overwrites its record instead of making a second one,
      // so a key stays unique; setting an unknown tool changes nothing.
      if (!tool) {
        if (message == TTM_SETTOOLINFOW) return 0;
        tool = &control.tools.emplace_back();
      }
      *tool = TooltipTool{info->hwnd, info->uId, info->uFlags, info->rect, TextOf(*info)};
      // The tracked tool is a copy, so it has to be refreshed whenever the tool changes, or the
      // tip would keep the old text.
      if (control.tracked && control.tracked->window == key->window && control.tracked->id == key->id) {
        control.tracked = *tool;
      }
      return TRUE;
    }
    case TTM_DELTOOLW:
      if (std::optional<ToolKey> key = KeyOf(lParam)) {
        std::erase_if(control.tools, [&](const TooltipTool& tool) {
          return tool.window == key->window && tool.id == key->id;
        });
        // The copy would outlive its tool; dropping it makes TooltipProcedure hide the tip after
        // this message.
        if (control.tracked && control.tracked->window == key->window && control.tracked->id == key->id) {
          control.tracked.reset();
        }
      }
      return 0;
    case TTM_UPDATETIPTEXTW:
      if (std::optional<ToolKey> key = KeyOf(lParam)) {
        if (TooltipTool* tool = FindTool(control, *key)) {
          tool->text = TextOf(*reinterpret_cast<const TOOLINFOW*>(lParam));
          if (control.tracked && control.tracked->window == key->window && control.tracked->id == key->id) {
            control.tracked = *tool;
          }
        }
      }
      return 0;
    case TTM_GETTOOLCOUNT:
      return static_cast<LRESULT>(control.tools.size());
    case TTM_SETDELAYTIME:
      // The low word is read as signed, so 0xFFFF arrives as -1 and restores the default.
      SetDelay(control, wParam, static_cast<short>(LOWORD(lParam)));
      return 0;
    case TTM_GETDELAYTIME:
      return DelayOf(control, wParam);
    case TTM_SETMAXTIPWIDTH: {
      int previous = control.maxWidth;
      control.maxWidth = static_cast<int>(lParam);
      return previous;
    }
    case TTM_GETMAXTIPWIDTH:
      return control.maxWidth;
    case TTM_ACTIVATE:
      control.active = wParam != 0;
      return 0;
    case TTM_TRACKACTIVATE: {
      if (!wParam) {
        control.tracked.reset();
        return 0;
      }
      std::optional<ToolKey> key = KeyOf(lParam);
      TooltipTool* tool = key ? FindTool(control, *key) : nullptr;
      // An unknown tool leaves the tool tracked so far in place.
      if (tool) control.tracked = *tool;
      return 0;
    }
    case TTM_TRACKPOSITION:
      // Signed words keep positions left of or above the origin: 0xFFF6 becomes -10.
      control.trackPosition = POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      return 0;
    default:
      return 0;
  }
}

bool IsTooltipMessage(UINT message) {
  return message > WM_USER && message <= WM_USER + 60;
}

// For a control message, Apply changes the state under the kernel lock; the window is then moved,
// shown or hidden from copies taken before the lock was released. Creation and destruction add and
// drop the state and go on to DefWindowProcW.
LRESULT CALLBACK TooltipProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE: {
      {
        KernelLock lock = LockKernel();
        Tooltip& control = Controls()[window];
        control.window = window;
        control.owner = reinterpret_cast<const CREATESTRUCTW*>(lParam)->hwndParent;
        SetDelay(control, TTDT_AUTOMATIC, -1);
      }
      // A tooltip floats above other windows and has no task-bar button.
      LONG_PTR exStyle = GetWindowLongPtrW(window, GWL_EXSTYLE);
      SetWindowLongPtrW(window, GWL_EXSTYLE, exStyle | WS_EX_TOOLWINDOW | WS_EX_TOPMOST);
      break;
    }
    case WM_NCDESTROY: {
      KernelLock lock = LockKernel();
      Controls().erase(window);
      break;
    }
    case WM_NCHITTEST:
      // The mouse passes through the tip to a window of the same thread beneath it.
      return HTTRANSPARENT;
    default:
      break;
  }
  if (!IsTooltipMessage(message)) return DefWindowProcW(window, message, wParam, lParam);
  LRESULT answer;
  bool shown;
  POINT at;
  {
    KernelLock lock = LockKernel();
    auto it = Controls().find(window);
    // Before WM_NCCREATE and after WM_NCDESTROY there is no state to act on.
    if (it == Controls().end()) return 0;
    Tooltip& control = it->second;
    answer = Apply(control, message, wParam, lParam);
    // Worked out afresh after every control message, so Apply need not show or hide anything
    // itself: emptying the tracked tool's text, for one, is enough to hide the tip.
    control.shown = control.active && control.tracked && !control.tracked->text.empty();
    shown = control.shown;
    at = control.trackPosition;
  }
  bool visible = IsWindowVisible(window);
  if (shown) {
    // This runs after each control message while the tip is shown, which is how a new track
    // position takes effect.
    SetWindowPos(window, HWND_TOPMOST, at.x, at.y, 0, 0,
                 SWP_NOSIZE | SWP_NOACTIVATE | (visible ? 0 : SWP_SHOWWINDOW));
  } else if (visible) {
    ShowWindow(window, SW_HIDE);
  }
  return answer;
}

void RegisterTooltipClass() {
  WNDCLASSEXW windowClass = {};
  windowClass.cbSize = sizeof(windowClass);
  // CS_GLOBALCLASS lets other modules of the process create the control by its class name.
  windowClass.style = CS_GLOBALCLASS | CS_DBLCLKS;
  windowClass.lpfnWndProc = &TooltipProcedure;
  windowClass.hInstance = kCommonControlsInstance;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.lpszClassName = TOOLTIPS_CLASSW;
  // Registered once per process; a second registration fails harmlessly.
  RegisterClassExW(&windowClass);
}

}  // namespace

void WINAPI InitCommonControls() { RegisterTooltipClass(); }

BOOL WINAPI InitCommonControlsEx(const INITCOMMONCONTROLSEX* init) {
  if (!init || init->dwSize != sizeof(INITCOMMONCONTROLSEX)) return FALSE;
  constexpr DWORD kWithTooltips =
      ICC_BAR_CLASSES | ICC_TAB_CLASSES | ICC_TREEVIEW_CLASSES | ICC_LISTVIEW_CLASSES;
  // One of these flags is enough; other flags register nothing and still succeed.
  if (init->dwICC & kWithTooltips) RegisterTooltipClass();
  return TRUE;
}

namespace platform::testing {

std::vector<Tooltip> Tooltips() {
  // Handles grow with every window made: their order is the controls' age.
  KernelLock lock = LockKernel();
  std::vector<Tooltip> controls;
  for (const auto& [window, control] : Controls()) controls.push_back(control);
  return controls;
}

std::optional<std::wstring> ShownTooltipText() {
  KernelLock lock = LockKernel();
  for (const auto& [window, control] : Controls()) {
    // The flag is worked out under the same lock hold in which the tracked tool changes, so a
    // shown control has one. With several shown, the lowest handle answers.
    if (control.shown) return control.tracked->text;
  }
  return std::nullopt;
}

}  // namespace platform::testing
