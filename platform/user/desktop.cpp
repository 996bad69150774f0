/*
 * Keeps the process's windows, their stacking order, its window classes and the atoms of class
 * names in one shared object. Windows refer to each other by handle, so a walk between them looks
 * up each handle and ends where no record is found. Top-level windows stand in one ordered list,
 * while children are listed in their parent's record. Adding or reparenting a top-level window
 * first appends it to that list and then has RaiseTopLevel move it to its proper place.
 */
#include "platform/user/desktop.h"

#include <algorithm>
#include <cwctype>
#include <unordered_map>

#include "platform/display/presenter.h"
#include "platform/user/input_state.h"
#include "platform/user/thread_queue.h"

namespace platform::user {
namespace {

struct Desktop {
  // Shared ownership lets a caller go on using a record it has looked up after the window is
  // removed from the map.
  std::unordered_map<HWND, std::shared_ptr<WindowRecord>> windows;
  std::vector<HWND> order;  // top-level windows, from the top down
  std::vector<std::shared_ptr<WindowClass>> classes;
  // A class name keeps its atom for the whole run, as in Windows' atom table; atoms come
  // from the range Windows gives registered names.
  std::unordered_map<std::wstring, ATOM> atoms;
  // The next atom to hand out. It only grows, so an atom is not reused for another name.
  ATOM nextAtom = 0xC000;
};

Desktop& TheDesktop() {
  static auto* desktop = new Desktop;  // used by threads that end after static destructors
  return *desktop;
}

// The desktop window's handle: below the range window handles are allocated from.
constexpr uintptr_t kDesktopHandle = 0x10010;

}  // namespace

std::wstring FoldCase(std::wstring_view text) {
  std::wstring folded(text);
  // Folds one character at a time, so the length stays the same. Class names are compared and
  // stored as atom keys in this form.
  for (wchar_t& c : folded) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return folded;
}

HWND DesktopHandle() { return reinterpret_cast<HWND>(kDesktopHandle); }

std::shared_ptr<WindowRecord> FindWindowRecord(HWND window) {
  auto& windows = TheDesktop().windows;
  auto it = windows.find(window);
  return it == windows.end() ? nullptr : it->second;
}

std::shared_ptr<WindowRecord> FindWindowRecordOrFail(HWND window) {
  auto record = FindWindowRecord(window);
  if (!record) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return record;
}

void AddWindowRecord(std::shared_ptr<WindowRecord> record) {
  HWND window = record->handle;
  // Read now, because the record is moved into the map before the answer is needed.
  bool topLevel = record->IsTopLevel();
  if (auto parent = FindWindowRecord(record->parent)) {
    // Children are kept from the top down, so a new one goes to the front.
    parent->children.insert(parent->children.begin(), window);
  }
  ++record->windowClass->liveWindows;
  TheDesktop().windows[window] = std::move(record);
  if (topLevel) {
    // RaiseTopLevel ignores a window that is not in the order yet, so it must be appended first.
    TheDesktop().order.push_back(window);
    RaiseTopLevel(window);
  }
}

void RemoveWindowRecord(HWND window) {
  // This reference keeps the record, and the queue used below, alive until the function ends. An
  // unknown handle is ignored, so removing a window twice does no harm.
  auto record = FindWindowRecord(window);
  if (!record) return;
  if (auto parent = FindWindowRecord(record->parent)) std::erase(parent->children, window);
  --record->windowClass->liveWindows;
  ThreadQueue& queue = *record->queue;
  // Timers, messages, input and paint requests of the window leave its thread's queue, so nothing
  // is delivered later to a handle that is no longer valid.
  std::erase_if(queue.timers, [&](const QueueTimer& timer) { return timer.window == window; });
  std::erase_if(queue.posted, [&](const MSG& message) { return message.hwnd == window; });
  std::erase_if(queue.input, [&](const QueuedInput& input) { return input.message.hwnd == window; });
  std::erase(queue.needsPaint, window);
  for (HWND* held : {&queue.focus, &queue.active}) {
    if (*held == window) *held = nullptr;
  }
  ForgetWindowInput(window);
  std::erase(TheDesktop().order, window);
  TheDesktop().windows.erase(window);
}

// Returns a copy in no particular order, so the caller can add or remove windows while going
// through it.
std::vector<std::shared_ptr<WindowRecord>> AllWindowRecords() {
  std::vector<std::shared_ptr<WindowRecord>> all;
  all.reserve(TheDesktop().windows.size());
  for (const auto& [handle, record] : TheDesktop().windows) all.push_back(record);
  return all;
}

// This is the live list, not a copy: raising, adding or removing a window during a loop over it
// invalidates the iterators.
const std::vector<HWND>& TopLevelOrder() { return TheDesktop().order; }

void RaiseTopLevel(HWND window, bool toBottom) {
  std::vector<HWND>& order = TheDesktop().order;
  auto record = FindWindowRecord(window);
  if (!record || std::find(order.begin(), order.end(), window) == order.end()) return;
  std::erase(order, window);
  display::NoteWindowsChanged();  // the stacking changed
  if (toBottom) {
    order.push_back(window);
    return;
  }
  bool topmost = record->exStyle & WS_EX_TOPMOST;
  // Above every window of its group: the topmost ones lead the order.
  auto place = std::find_if(order.begin(), order.end(), [&](HWND other) {
    auto otherRecord = FindWindowRecord(other);
    // A topmost window takes the very front, any other the place of the first window that is not
    // topmost. With T1, T2, A, B and only the T windows topmost, raising B gives T1, T2, B, A.
    return topmost || !otherRecord || !(otherRecord->exStyle & WS_EX_TOPMOST);
  });
  order.insert(place, window);
}

void Reparent(WindowRecord& record, HWND newParent) {
  Desktop& desktop = TheDesktop();
  // The window is unlinked while record.parent still names the old parent. After the assignment
  // below, that parent's list could no longer be found.
  if (auto parent = FindWindowRecord(record.parent)) std::erase(parent->children, record.handle);
  if (record.IsTopLevel()) std::erase(desktop.order, record.handle);
  record.parent = newParent;
  if (auto parent = FindWindowRecord(newParent)) {
    parent->children.insert(parent->children.begin(), record.handle);
    // A window placed under a parent gives up its owner.
    record.owner = nullptr;
  } else if (record.IsTopLevel()) {
    desktop.order.push_back(record.handle);
    RaiseTopLevel(record.handle);
  }
}

bool IsSameOrDescendant(HWND window, HWND ancestor) {
  // The walk starts at the window itself, so a window counts as its own descendant. It ends with
  // false at a parent that has no record.
  for (auto record = FindWindowRecord(window); record; record = FindWindowRecord(record->parent)) {
    if (record->handle == ancestor) return true;
  }
  return false;
}

HWND TopLevelAncestor(HWND window) {
  auto record = FindWindowRecord(window);
  while (record && record->parent) {
    auto parent = FindWindowRecord(record->parent);
    // A parent handle without a record ends the climb, and the last window that was found counts
    // as the top.
    if (!parent) break;
    record = parent;
  }
  return record ? record->handle : nullptr;
}

std::shared_ptr<WindowClass> FindWindowClass(LPCWSTR name, HINSTANCE instance) {
  const auto& classes = TheDesktop().classes;
  auto matches = [&](const std::shared_ptr<WindowClass>& candidate) {
    // The name may be an atom in the low word of the pointer. It must then not be read as a
    // string.
    if (IS_INTRESOURCE(name)) return candidate->atom == LOWORD(reinterpret_cast<ULONG_PTR>(name));
    return FoldCase(candidate->name) == FoldCase(name);
  };
  // A class of the instance first, then a global class of any instance.
  for (const auto& candidate : classes) {
    // The whole list is searched for the instance's own class before any global one is considered,
    // so a global class registered earlier cannot hide it.
    if (matches(candidate) && candidate->info.hInstance == instance) return candidate;
  }
  for (const auto& candidate : classes) {
    if (matches(candidate) && (candidate->info.style & CS_GLOBALCLASS)) return candidate;
  }
  return nullptr;
}

bool AddWindowClass(std::shared_ptr<WindowClass> windowClass) {
  auto& classes = TheDesktop().classes;
  for (const auto& existing : classes) {
    // The same name may be registered once for each instance, and case makes no difference.
    if (FoldCase(existing->name) == FoldCase(windowClass->name) &&
        existing->info.hInstance == windowClass->info.hInstance) {
      return false;
    }
  }
  classes.push_back(std::move(windowClass));
  return true;
}

void RemoveWindowClass(const std::shared_ptr<WindowClass>& windowClass) {
  // Only the list entry goes. Records that share the class keep it alive.
  std::erase(TheDesktop().classes, windowClass);
}

ATOM ClassAtom(std::wstring_view name) {
  Desktop& desktop = TheDesktop();
  // A new name takes nextAtom, a known one keeps its own: "Button" gets 0xC000 if it is the first,
  // and "BUTTON" then finds the same entry.
  auto [it, added] = desktop.atoms.try_emplace(FoldCase(name), desktop.nextAtom);
  if (added) {
    if (desktop.nextAtom == 0xFFFF) {
      // The entry just added is taken out again, so a later call does not find 0xFFFF as a valid
      // atom. The counter stays put, so further new names fail too, while known names still
      // resolve.
      desktop.atoms.erase(it);
      return 0;
    }
    ++desktop.nextAtom;
  }
  return it->second;
}

}  // namespace platform::user
