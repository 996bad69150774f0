/*
 * Pins down how windows and their classes are created, changed, listed and destroyed, mostly by
 * the exact messages sent on the way. LoggingWindowClass records each message its procedure
 * receives; a test clears that log just before the step it cares about and then compares the
 * numbers in order. Handlers that return nullopt only look on, while one with a value steers the
 * outcome, as in the refused creations. The list of top-level windows is shared by the tests of
 * one process, so each test has to leave none of its windows behind.
 */
#include <windows.h>

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/platform/thread_helpers.h"
#include "tests/platform/window_helpers.h"

namespace {

using platformtest::LoggingWindowClass;
using Numbers = std::vector<UINT>;

LPARAM AsParam(const void* pointer) { return reinterpret_cast<LPARAM>(pointer); }

TEST(WindowCreation, SendsItsMessagesBeforeReturningAndDestructionSendsTheLastTwo) {
  LoggingWindowClass windows;
  HWND window = windows.Create(WS_OVERLAPPEDWINDOW, nullptr, L"First");
  ASSERT_NE(window, nullptr);
  // No message loop has run, so whatever is in the log was sent directly during the call.
  // MessagesOf compares in order and would also show an extra message.
  EXPECT_EQ(windows.MessagesOf(window),
            (Numbers{WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE}));
  wchar_t title[16] = {};
  // The 16 is the buffer's size in characters with the terminator; the answer of 5 leaves the
  // terminator out.
  EXPECT_EQ(SendMessageW(window, WM_GETTEXT, 16, AsParam(title)), 5);
  EXPECT_STREQ(title, L"First") << "DefWindowProcW took the title from WM_NCCREATE";

  windows.ClearLog();
  EXPECT_TRUE(DestroyWindow(window));
  // The log holds plain handle values, so it can still be searched for a window that is gone.
  EXPECT_EQ(windows.MessagesOf(window), (Numbers{WM_DESTROY, WM_NCDESTROY}));
  EXPECT_FALSE(IsWindow(window));
  EXPECT_FALSE(DestroyWindow(window));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST(WindowCreation, ARefusedCreationDestroysTheWindowAndGivesNull) {
  struct Case {
    UINT refused;
    LRESULT answer;
    Numbers expected;
  };
  // The two refusals differ in how far creation got: after WM_CREATE the window is taken down with
  // both messages, after WM_NCCREATE with WM_NCDESTROY alone.
  const Case cases[] = {
      {WM_CREATE,
       -1,
       {WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}},
      {WM_NCCREATE, FALSE, {WM_GETMINMAXINFO, WM_NCCREATE, WM_NCDESTROY}},
  };
  for (const Case& c : cases) {
    // A new class for each case starts with an empty log. It can take the same name again because
    // the refused window is gone when the previous one unregisters.
    LoggingWindowClass windows;
    HWND refused = nullptr;
    windows.SetHandler([&](HWND window, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
      if (message != c.refused) return std::nullopt;
      // Create returns null for a refused window, so the handler is the only place where its
      // handle can be had.
      refused = window;
      return c.answer;
    });
    EXPECT_EQ(windows.Create(), nullptr);
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(windows.MessagesOf(refused), c.expected) << "refusing message " << c.refused;
    EXPECT_FALSE(IsWindow(refused));
  }
}

TEST(WindowCreation, HandlesAreNeverReused) {
  LoggingWindowClass windows;
  std::set<HWND> seen;
  for (int i = 0; i < 50; ++i) {
    // Odd rounds make message-only windows and even rounds top-level ones, so both kinds must draw
    // on handles that do not repeat.
    HWND window = windows.Create(0, i % 2 ? HWND_MESSAGE : nullptr);
    ASSERT_NE(window, nullptr);
    // The set keeps the handles of destroyed windows too, so insert reports false as soon as an
    // old value returns.
    EXPECT_TRUE(seen.insert(window).second);
    DestroyWindow(window);
  }
}

TEST(WindowCreation, ChildrenNeedAParentAndGetNoMinMaxQuestion) {
  LoggingWindowClass windows;
  // WS_CHILD without a parent is refused with an error of its own, different from the one for an
  // unknown class below.
  EXPECT_EQ(windows.Create(WS_CHILD), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TLW_WITH_WSCHILD));
  EXPECT_EQ(CreateWindowExW(0, L"NoSuchClass", nullptr, 0, 0, 0, 0, 0, nullptr, nullptr,
                            GetModuleHandleW(nullptr), nullptr),
            nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));

  HWND parent = windows.Create();
  HWND child = windows.Create(WS_CHILD, parent);
  // A top-level window's list would begin with WM_GETMINMAXINFO; a child's starts at WM_NCCREATE.
  EXPECT_EQ(windows.MessagesOf(child), (Numbers{WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE}));
  EXPECT_EQ(GetWindow(parent, GW_CHILD), child);
  DestroyWindow(parent);
  EXPECT_FALSE(IsWindow(child));
}

TEST(WindowDestruction, OwnedWindowsGoFirstThenDestroyParentsFirstAndNcDestroyChildrenFirst) {
  LoggingWindowClass windows;
  HWND parent = windows.Create(WS_OVERLAPPEDWINDOW);
  HWND child = windows.Create(WS_CHILD, parent);
  HWND grandchild = windows.Create(WS_CHILD, child);
  HWND owned = windows.Create(WS_POPUP, child);  // owned by the child's top-level window
  // A pop-up cannot be owned by a child, so the owner becomes the top-level window above the one
  // passed in.
  EXPECT_EQ(GetWindow(owned, GW_OWNER), parent);

  bool childAliveDuringParentDestroy = false;
  // Whether the children still live has to be sampled while WM_DESTROY is being handled; once
  // DestroyWindow returns, everything is gone.
  windows.SetHandler([&](HWND window, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (window == parent && message == WM_DESTROY) {
      childAliveDuringParentDestroy = IsWindow(child) && IsWindow(grandchild);
    }
    return std::nullopt;
  });
  windows.ClearLog();
  DestroyWindow(parent);

  std::vector<std::pair<HWND, UINT>> order;
  // Takes the whole log instead of MessagesOf, because the order between different windows is what
  // counts here.
  for (const auto& entry : windows.log()) order.push_back({entry.window, entry.message});
  // The owned window finishes completely first. Then WM_DESTROY runs down from parent to
  // grandchild, and WM_NCDESTROY comes back up from grandchild to parent.
  std::vector<std::pair<HWND, UINT>> expected = {
      {owned, WM_DESTROY},   {owned, WM_NCDESTROY},    {parent, WM_DESTROY},
      {child, WM_DESTROY},   {grandchild, WM_DESTROY}, {grandchild, WM_NCDESTROY},
      {child, WM_NCDESTROY}, {parent, WM_NCDESTROY},
  };
  EXPECT_EQ(order, expected);
  EXPECT_TRUE(childAliveDuringParentDestroy);
  for (HWND window : {parent, child, grandchild, owned}) EXPECT_FALSE(IsWindow(window));
}

TEST(WindowDestruction, IsForTheWindowsOwnThreadAndAThreadsEndDropsItsWindows) {
  LoggingWindowClass windows;
  HWND mine = windows.Create();
  HWND theirs = nullptr;
  // The thread uses this test's locals by reference, so it must be joined before they go out of
  // scope.
  auto thread = platformtest::StartThread([&] {
    theirs = windows.Create();
    EXPECT_FALSE(DestroyWindow(mine));
    // The last error belongs to the calling thread, so it has to be read in here and not after the
    // join.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  });
  platformtest::Join(thread);
  EXPECT_TRUE(IsWindow(mine));
  // Shows that the window did exist, so that the next check is about a dropped window and not
  // about a null handle. Nothing destroys it explicitly; the end of its thread does.
  EXPECT_NE(theirs, nullptr);
  EXPECT_FALSE(IsWindow(theirs));
  DestroyWindow(mine);
}

TEST(WindowClasses, AreUniquePerInstanceAndStayWhileTheirWindowsLive) {
  LoggingWindowClass windows(L"SharedName");
  WNDCLASSEXW again = {};
  again.cbSize = sizeof(again);
  again.lpfnWndProc = &DefWindowProcW;
  again.hInstance = GetModuleHandleW(nullptr);
  again.lpszClassName = L"sharedname";  // names compare without regard to case
  // The class object above has already registered the name for this module, so the second
  // registration fails although its case differs.
  EXPECT_EQ(RegisterClassExW(&again), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));

  HWND window = windows.Create();
  // One live window is enough to keep the class registered; the same call succeeds after
  // DestroyWindow below.
  EXPECT_FALSE(UnregisterClassW(L"SharedName", GetModuleHandleW(nullptr)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_HAS_WINDOWS));
  wchar_t name[32];
  // The length is without the terminator: "SharedName" has 10 characters. The name comes back in
  // the case it was registered with.
  EXPECT_EQ(GetClassNameW(window, name, 32), 10);
  EXPECT_STREQ(name, L"SharedName");
  DestroyWindow(window);
  EXPECT_TRUE(UnregisterClassW(L"SharedName", GetModuleHandleW(nullptr)));
  // The class is already gone here. The class object's destructor tries once more and ignores the
  // result.
  EXPECT_FALSE(UnregisterClassW(L"SharedName", GetModuleHandleW(nullptr)));
}

// Answers WM_APP itself and hands the rest to the procedure stored in the window's "previous"
// property. That property must be there whenever another message arrives, or there is no procedure
// to pass it to.
LRESULT CALLBACK Subclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_APP) return 42;
  auto previous = reinterpret_cast<WNDPROC>(GetPropW(window, L"previous"));
  return CallWindowProcW(previous, window, message, wParam, lParam);
}

TEST(WindowData, LongValuesPropertiesAndSubclassing) {
  LoggingWindowClass windows;
  HWND window = windows.Create(WS_CAPTION);
  EXPECT_EQ(GetWindowLongPtrW(window, GWLP_USERDATA), 0);
  // Setting a value returns the one it replaces: first 0, then 1234.
  EXPECT_EQ(SetWindowLongPtrW(window, GWLP_USERDATA, 1234), 0);
  EXPECT_EQ(SetWindowLongPtrW(window, GWLP_USERDATA, 99), 1234);
  EXPECT_EQ(GetWindowLongPtrW(window, GWLP_USERDATA), 99);
  EXPECT_EQ(GetWindowLongPtrW(window, GWL_STYLE), WS_CAPTION | WS_CLIPSIBLINGS)
      << "an overlapped window clips its siblings";
  // The class reserves no extra window bytes, so offset 8 does not exist. As 0 is also a valid
  // stored value, only the last error tells the two apart.
  EXPECT_EQ(GetWindowLongPtrW(window, 8), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));

  HANDLE marker = reinterpret_cast<HANDLE>(0x5150);
  EXPECT_TRUE(SetPropW(window, L"Marker", marker));
  EXPECT_EQ(GetPropW(window, L"MARKER"), marker) << "names compare without regard to case";
  // Removing returns the stored value, and a later lookup gives null.
  EXPECT_EQ(RemovePropW(window, L"marker"), marker);
  EXPECT_EQ(GetPropW(window, L"Marker"), nullptr);

  // The call returns the procedure it replaces, which is stored right away, before any message is
  // sent to the window.
  auto previous = SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Subclass));
  SetPropW(window, L"previous", reinterpret_cast<HANDLE>(previous));
  EXPECT_EQ(SendMessageW(window, WM_APP, 0, 0), 42);
  windows.ClearLog();
  SendMessageW(window, WM_APP + 1, 0, 0);
  // The entry proves that the logging procedure still runs beneath the subclass.
  EXPECT_EQ(windows.MessagesOf(window), (Numbers{WM_APP + 1})) << "passed on by the subclass";
  DestroyWindow(window);
}

TEST(WindowState, ShowEnableAndVisibilityFollowTheStyleBits) {
  LoggingWindowClass windows;
  HWND parent = windows.Create(WS_OVERLAPPEDWINDOW);
  HWND child = windows.Create(WS_CHILD | WS_VISIBLE, parent);
  EXPECT_FALSE(IsWindowVisible(parent));
  // The child has WS_VISIBLE itself, but visibility also needs every ancestor to be visible. It
  // shows up below once the parent is shown, without a call of its own.
  EXPECT_FALSE(IsWindowVisible(child)) << "its parent is hidden";

  windows.ClearLog();
  // The result is the earlier visibility and not success: FALSE when the window was hidden, TRUE
  // when it was already shown.
  EXPECT_FALSE(ShowWindow(parent, SW_SHOW));
  EXPECT_TRUE(ShowWindow(parent, SW_SHOW)) << "was visible";
  EXPECT_EQ(windows.MessagesOnly(parent, {WM_SHOWWINDOW}), (Numbers{WM_SHOWWINDOW}))
      << "only when it changes";
  EXPECT_TRUE(IsWindowVisible(child));
  EXPECT_TRUE(GetWindowLongPtrW(parent, GWL_STYLE) & WS_VISIBLE);

  ShowWindow(parent, SW_MINIMIZE);
  EXPECT_TRUE(IsIconic(parent));
  ShowWindow(parent, SW_RESTORE);
  EXPECT_FALSE(IsIconic(parent));
  EXPECT_TRUE(ShowWindow(parent, SW_HIDE));
  EXPECT_FALSE(IsWindowVisible(parent));

  windows.ClearLog();
  // The result says whether the window was disabled before, so the three calls give FALSE, TRUE
  // and TRUE.
  EXPECT_FALSE(EnableWindow(parent, FALSE)) << "was enabled";
  EXPECT_FALSE(IsWindowEnabled(parent));
  EXPECT_TRUE(EnableWindow(parent, FALSE)) << "was disabled";
  EXPECT_TRUE(EnableWindow(parent, TRUE));
  EXPECT_TRUE(IsWindowEnabled(parent));
  // Three calls but two messages, since disabling a disabled window changes nothing.
  EXPECT_EQ(windows.MessagesOnly(parent, {WM_ENABLE}), (Numbers{WM_ENABLE, WM_ENABLE}));
  DestroyWindow(parent);
}

// Collects the desktop's children from the top of the stacking order down, and gives an empty list
// when there are none. Each step starts from the window before, so no window may be destroyed
// during the walk.
std::vector<HWND> TopLevelWindows() {
  std::vector<HWND> order;
  for (HWND window = GetWindow(GetDesktopWindow(), GW_CHILD); window;
       window = GetWindow(window, GW_HWNDNEXT)) {
    order.push_back(window);
  }
  return order;
}

TEST(Desktop, ListsTopLevelWindowsFromTheTopAndFindsThemByClassAndTitle) {
  LoggingWindowClass windows(L"Listed");
  HWND first = windows.Create(0, nullptr, L"First");
  HWND second = windows.Create(0, nullptr, L"Second");
  HWND messageOnly = windows.Create(0, HWND_MESSAGE, L"Hidden");
  HWND child = windows.Create(WS_CHILD, first, L"Child");
  EXPECT_EQ(TopLevelWindows(), (std::vector<HWND>{second, first}))
      << "newest on top; children and message-only windows are not listed";

  // Naming a child brings its top-level window forward, which also moves that window to the top of
  // the list.
  EXPECT_TRUE(SetForegroundWindow(child));
  EXPECT_EQ(GetForegroundWindow(), first);
  EXPECT_EQ(TopLevelWindows(), (std::vector<HWND>{first, second}));

  // Both windows have this class, and the search goes from the top, so it finds the one just
  // brought forward. A null argument matches any class or title, and case does not matter.
  EXPECT_EQ(FindWindowW(L"listed", nullptr), first);
  EXPECT_EQ(FindWindowW(nullptr, L"SECOND"), second);
  EXPECT_EQ(FindWindowW(L"Listed", L"Hidden"), nullptr);
  EXPECT_EQ(FindWindowW(L"Listed", L"Child"), nullptr);

  DWORD processId = 0;
  EXPECT_EQ(GetWindowThreadProcessId(messageOnly, &processId), GetCurrentThreadId());
  EXPECT_EQ(processId, static_cast<DWORD>(getpid()));
  for (HWND window : {first, second, messageOnly}) DestroyWindow(window);
  // This needs an empty desktop, so it also fails when an earlier test in the process leaves a
  // top-level window.
  EXPECT_EQ(TopLevelWindows(), std::vector<HWND>{});
  EXPECT_EQ(GetForegroundWindow(), nullptr);
}

// EnumWindows walks the list as it stood when it began: a window destroyed on the way does not
// end the walk (a GetWindow walk ends there), one destroyed before its turn is skipped, one
// created meanwhile is not visited, and the procedure's FALSE ends the walk.
TEST(Desktop, EnumWindowsWalksTheListTakenBeforeItsFirstCall) {
  LoggingWindowClass windows(L"Enumerated");
  HWND bottom = windows.Create(0, nullptr, L"Bottom");
  HWND middle = windows.Create(0, nullptr, L"Middle");
  HWND top = windows.Create(0, nullptr, L"Top");
  // The procedures below capture nothing, as they must to convert to a plain function pointer, so
  // their state travels through the LPARAM.
  struct Walk {
    LoggingWindowClass* windows;
    HWND bottom;
    std::vector<HWND> visited;
    HWND created = nullptr;
  } walk{&windows, bottom, {}, nullptr};
  const auto visit = [](HWND window, LPARAM data) -> BOOL {
    auto& walk = *reinterpret_cast<Walk*>(data);
    walk.visited.push_back(window);
    // The first visit is to the top window, which is destroyed while a new one appears above the
    // rest. The second is to the middle one and removes the bottom one before its turn, which
    // leaves two visits in all.
    if (walk.visited.size() == 1) {
      DestroyWindow(window);  // the window the walk stands on goes
      walk.created = walk.windows->Create(0, nullptr, L"New");
    }
    if (walk.visited.size() == 2) DestroyWindow(walk.bottom);  // a window still to come goes
    return TRUE;
  };
  EXPECT_TRUE(EnumWindows(visit, reinterpret_cast<LPARAM>(&walk)));
  EXPECT_EQ(walk.visited, (std::vector<HWND>{top, middle}));
  ASSERT_NE(walk.created, nullptr);

  std::vector<HWND> first;
  const auto stopAtFirst = [](HWND window, LPARAM data) -> BOOL {
    reinterpret_cast<std::vector<HWND>*>(data)->push_back(window);
    return FALSE;
  };
  EXPECT_FALSE(EnumWindows(stopAtFirst, reinterpret_cast<LPARAM>(&first)));
  // The new window was created last and so stands on top, where the second walk begins and stops.
  EXPECT_EQ(first, std::vector<HWND>{walk.created});
  EXPECT_FALSE(EnumWindows(nullptr, 0));
  // The first walk has already destroyed the top and bottom windows.
  for (HWND window : {middle, walk.created}) DestroyWindow(window);
}

TEST(Desktop, TheLastActivePopupIsTheOwnedWindowLastBroughtForward) {
  LoggingWindowClass windows;
  HWND owner = windows.Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND popup = windows.Create(WS_POPUP, owner);
  // SW_SHOWNA shows the pop-up without activating it, so the owner is still the answer.
  ShowWindow(popup, SW_SHOWNA);
  EXPECT_EQ(GetLastActivePopup(owner), owner) << "shown, never active";
  SetForegroundWindow(popup);
  EXPECT_EQ(GetLastActivePopup(owner), popup);
  ShowWindow(popup, SW_HIDE);
  EXPECT_EQ(GetLastActivePopup(owner), owner) << "a hidden pop-up does not count";
  // The owned pop-up is destroyed along with its owner.
  DestroyWindow(owner);
}

}  // namespace
