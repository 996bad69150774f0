// Creating native windows: class registration and superclassing, the binding of the object to
// its handle, what the window procedure sees before and after, the window-wide tables and
// sizes, centring, and the list of live windows with its notice.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/monitors.h"
#include "tests/ui_core/ui_test_support.h"
#include "tests/ui_core/window_test_support.h"

namespace {

using wintest::NativeWindow;
using wintest::OpenWindow;
using wintest::WindowPtr;

class WindowCreation : public wintest::WindowTest {};

// 400 x 300 pixels at (100, 100), the rectangle given to each CreateNative call below.
const RECT kRect = {100, 100, 500, 400};

class MissingSuperclassWindow : public NativeWindow {
 public:
  // No class of this name is registered, so looking up the superclass fails before a native window
  // can exist.
  std::wstring SuperclassName() const override { return L"NoSuchClassAnywhere"; }
};

TEST_F(WindowCreation, SuperclassOfAMissingClassCreatesNothing) {
  MissingSuperclassWindow window;
  // The failure must show in the returned handle, in the object's own handle and in the empty
  // message list: a window created and then torn down would have left messages in `seen`.
  EXPECT_EQ(window.CreateNative(nullptr, L"", WS_POPUP, 0, false, kRect), nullptr);
  EXPECT_EQ(window.GetHWND(), nullptr);
  EXPECT_TRUE(window.seen.empty());
}

// The procedure of a class that a window superclasses, and what it was given.
std::vector<UINT> g_baseMessages;
// A window procedure has no access to the test object, so the messages go to a global list. The
// answer 77 serves as a marker: DefWindowProcW returns 0 for WM_USER + 7, so a caller that gets 77
// knows the message came through here.
LRESULT CALLBACK BaseClassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  g_baseMessages.push_back(message);
  if (message == WM_USER + 7) return 77;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

class SuperclassingWindow : public NativeWindow {
 public:
  SuperclassingWindow() : NativeWindow(L"UiCoreSuperclassed") {}
  std::wstring SuperclassName() const override { return L"UiCoreBaseClass"; }
};

TEST_F(WindowCreation, SuperclassedWindowPassesWhatItLeavesToTheBaseProcedure) {
  WNDCLASSEXW base = {};
  base.cbSize = sizeof(base);
  base.lpfnWndProc = &BaseClassProc;
  base.hInstance = GetModuleHandleW(nullptr);
  base.lpszClassName = L"UiCoreBaseClass";
  // The class has to exist before CreateNative asks for it through SuperclassName. If the test is
  // repeated in one process this call fails, and the class registered earlier, with the same
  // procedure, serves again.
  RegisterClassExW(&base);
  // The list outlives the test, so messages from a previous run are dropped before the new window
  // adds its own.
  g_baseMessages.clear();

  SuperclassingWindow window;
  HWND hwnd = window.CreateNative(nullptr, L"", WS_POPUP, 0, false, kRect);
  ASSERT_NE(hwnd, nullptr);
  // The pointer is converted to ui::Window* before it becomes an untyped HANDLE. The stored
  // address is that of the ui::Window part, which need not equal the address of the derived
  // object.
  EXPECT_EQ(GetPropW(hwnd, ui::kWindowObjectProperty), static_cast<HANDLE>(static_cast<ui::Window*>(&window)));
  // The object sees the message first; unrouted, it goes on to the base class's procedure.
  EXPECT_EQ(SendMessageW(hwnd, WM_USER + 7, 0, 0), 77);
  EXPECT_EQ(window.Count(WM_USER + 7), 1);
  EXPECT_NE(std::find(g_baseMessages.begin(), g_baseMessages.end(), WM_USER + 7), g_baseMessages.end());

  bool closed = false;
  // The handler sets the flag and returns true in one expression. It captures a local by
  // reference, so the window has to be destroyed within this test.
  window.AttachWindowEvent(ui::EventKind::WindowClose, [&closed](ui::EventArgs*) { return closed = true; });
  // DestroyWindow sends WM_DESTROY and WM_NCDESTROY before it returns, so the checks below need no
  // message pump. WM_NCDESTROY is the last message a window gets, which is why it must be at the
  // back of the list.
  DestroyWindow(hwnd);
  EXPECT_TRUE(closed);
  EXPECT_EQ(window.GetHWND(), nullptr);
  // The base procedure saw the window's end too.
  EXPECT_EQ(g_baseMessages.back(), static_cast<UINT>(WM_NCDESTROY));
}

// Both objects use the same window class, so the second creation meets a class that is already
// registered and must carry on instead of failing.
TEST_F(WindowCreation, ASecondWindowOfARegisteredClassIsCreated) {
  NativeWindow first;
  NativeWindow second;
  HWND a = first.CreateNative(nullptr, L"", WS_POPUP, 0, false, kRect);
  HWND b = second.CreateNative(nullptr, L"", WS_POPUP, 0, false, kRect);
  EXPECT_NE(a, nullptr);
  EXPECT_NE(b, nullptr);
  EXPECT_NE(a, b);
  DestroyWindow(a);
  DestroyWindow(b);
}

TEST_F(WindowCreation, CreateSeesTheCaptionStyleWhichIsClearedAfterwards) {
  NativeWindow window;
  LONG_PTR styleInCreate = 0;
  window.onMessage = [&](UINT message, WPARAM, LPARAM, bool&) -> LRESULT {
    // Read through the object's own handle, which therefore has to be bound by the time WM_CREATE
    // arrives.
    if (message == WM_CREATE) styleInCreate = GetWindowLongPtrW(window.GetHWND(), GWL_STYLE);
    return 0;
  };
  HWND hwnd = window.CreateNative(nullptr, L"", WS_OVERLAPPEDWINDOW, 0, false, kRect);
  ASSERT_NE(hwnd, nullptr);
  // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so the whole mask is compared; a test for
  // nonzero would pass with a border alone.
  EXPECT_EQ(styleInCreate & WS_CAPTION, WS_CAPTION);
  const LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
  EXPECT_EQ(style & WS_CAPTION, 0);
  // The sizing frame must survive, which shows that the caption is taken out of the style and the
  // rest is not simply reset.
  EXPECT_EQ(style & WS_THICKFRAME, WS_THICKFRAME);
  DestroyWindow(hwnd);
}

TEST_F(WindowCreation, MessagesBeforeNcCreateNeverReachTheObject) {
  NativeWindow window;
  HWND hwnd = window.CreateNative(nullptr, L"", WS_OVERLAPPEDWINDOW, 0, false, kRect);
  ASSERT_NE(hwnd, nullptr);
  // An overlapped window is asked WM_GETMINMAXINFO before WM_NCCREATE; the object starts there.
  ASSERT_FALSE(window.seen.empty());
  EXPECT_EQ(window.seen.front(), static_cast<UINT>(WM_NCCREATE));
  EXPECT_EQ(GetWindowLongPtrW(hwnd, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(static_cast<ui::Window*>(&window)));
  DestroyWindow(hwnd);
  EXPECT_EQ(GetWindowLongPtrW(hwnd, GWLP_USERDATA), 0);
}

TEST_F(WindowCreation, ACreateAnswerOfMinusOneGivesNoWindowAndAClose) {
  NativeWindow window;
  // Marks WM_CREATE alone as handled, so the -1 reaches Windows while other messages keep their
  // normal treatment. On -1 CreateWindowExW destroys the half-made window and returns null.
  window.onMessage = [](UINT message, WPARAM, LPARAM, bool& handled) -> LRESULT {
    handled = message == WM_CREATE;
    return handled ? -1 : 0;
  };
  int closes = 0;
  // Attached before the creation, because the window's end, and with it the close event, comes
  // while CreateNative is still running. The comma expression counts the call and returns true.
  window.AttachWindowEvent(ui::EventKind::WindowClose, [&closes](ui::EventArgs*) { return ++closes, true; });
  EXPECT_EQ(window.CreateNative(nullptr, L"", WS_POPUP, 0, false, kRect), nullptr);
  EXPECT_EQ(window.GetHWND(), nullptr);
  EXPECT_EQ(closes, 1);
}

// A window whose object deletes itself when its creation fails, as the skinned windows do.
class FailingSelfDeletingWindow : public wintest::SelfDeletingWindow {
 public:
  explicit FailingSelfDeletingWindow(bool* deleted) : deleted_(deleted) {
    onMessage = [](UINT message, WPARAM, LPARAM, bool& handled) -> LRESULT {
      handled = message == WM_CREATE;
      return handled ? -1 : 0;
    };
  }
  // Reports the deletion through the test's flag, since the object itself can no longer be asked.
  ~FailingSelfDeletingWindow() override { *deleted_ = true; }

 private:
  // Belongs to the test and must outlive the object, whose destructor writes through it.
  bool* deleted_;
};

TEST_F(WindowCreation, AnObjectDeletedByItsFailedCreationIsNotTouchedAfterwards) {
  bool deleted = false;
  auto* window = new FailingSelfDeletingWindow(&deleted);
  // The object is already gone when this call returns, so CreateNative may not read a member after
  // the failed creation. From here on `window` dangles, and the test looks at its local flag
  // instead.
  EXPECT_EQ(window->CreateNative(nullptr, L"", WS_POPUP, 0, false, kRect), nullptr);
  EXPECT_TRUE(deleted);
}

TEST_F(WindowCreation, ANativeWindowThatOutlivesItsObjectNoLongerReachesIt) {
  auto* window = new NativeWindow;
  HWND hwnd = window->CreateNative(nullptr, L"", WS_POPUP, 0, false, kRect);
  ASSERT_NE(hwnd, nullptr);
  // Deleting the object leaves the native window alive, so the destructor has to clear the pointer
  // in the user data. Otherwise the message sent below would be routed into freed memory.
  delete window;
  ASSERT_TRUE(IsWindow(hwnd));
  EXPECT_EQ(GetWindowLongPtrW(hwnd, GWLP_USERDATA), 0);
  EXPECT_EQ(SendMessageW(hwnd, WM_USER + 1, 0, 0), 0);
  DestroyWindow(hwnd);
}

TEST_F(WindowCreation, ResourceFolderEndsInASeparator) {
  // A name without a separator gets a backslash, while one that already ends in either kind of
  // slash is stored unchanged.
  const struct {
    std::wstring given, stored;
  } cases[] = {{L"main", L"main\\"}, {L"main/", L"main/"}, {L"main\\", L"main\\"}, {L"", L""}};
  ui::Window window;
  for (const auto& c : cases) {
    window.SetResourceFolder(c.given);
    EXPECT_EQ(window.GetResourceFolder(), c.stored);
  }
}

TEST_F(WindowCreation, InitialSizeHoldsTheShadowPaddingAndKeepsThePreviousOne) {
  WindowPtr window = OpenWindow();
  // Attached before the size is set so that its padding counts: 28 pixels in each direction,
  // making 400 x 300 into 428 x 328.
  window->SetShadowAttached(true);
  window->SetInitialSize(400, 300, false);
  EXPECT_EQ(window->Sizes().initial.cx, 428);
  EXPECT_EQ(window->Sizes().initial.cy, 328);
  EXPECT_EQ(window->Sizes().previousInitial.cx, 0);
  // Without a root the native window takes the size at once.
  RECT rect = {};
  GetWindowRect(window->GetHWND(), &rect);
  EXPECT_EQ(rect.right - rect.left, 428);
  EXPECT_EQ(rect.bottom - rect.top, 328);

  // The second size moves the first, padding included, into previousInitial: 428 x 328 goes there
  // and 528 x 378 takes its place.
  window->SetInitialSize(500, 350, false);
  EXPECT_EQ(window->Sizes().initial.cx, 528);
  EXPECT_EQ(window->Sizes().previousInitial.cx, 428);
  EXPECT_EQ(window->Sizes().previousInitial.cy, 328);
}

TEST_F(WindowCreation, InitialSizeIsScaledWhenAsked) {
  uitest::ScopedDpi dpi(150);
  ui::Window window;
  // Without the shadow only the scaling is left to measure: 400 x 300 at 150 percent is 600 x 450.
  window.SetShadowAttached(false);
  window.SetInitialSize(400, 300, true);
  EXPECT_EQ(window.Sizes().initial.cx, 600);
  EXPECT_EQ(window.Sizes().initial.cy, 450);
}

TEST_F(WindowCreation, OptionGroupsHoldEachControlOnce) {
  ui::Window window;
  ui::Control a, b;
  EXPECT_TRUE(window.AddToOptionGroup(L"tabs", &a));
  EXPECT_FALSE(window.AddToOptionGroup(L"tabs", &a));
  EXPECT_TRUE(window.AddToOptionGroup(L"tabs", &b));
  ASSERT_NE(window.OptionGroup(L"tabs"), nullptr);
  EXPECT_EQ(*window.OptionGroup(L"tabs"), (std::vector<ui::Control*>{&a, &b}));
  // Removal from an unknown group is ignored. Once the last control leaves, the group itself goes,
  // so the lookup gives null and not an empty list.
  window.RemoveFromOptionGroup(L"tabs", &a);
  window.RemoveFromOptionGroup(L"nogroup", &a);
  window.RemoveFromOptionGroup(L"tabs", &b);
  EXPECT_EQ(window.OptionGroup(L"tabs"), nullptr);
}

TEST_F(WindowCreation, AControlThatDiesLeavesItsOptionGroup) {
  ui::Window window;
  auto* box = new ui::Box;
  auto* option = new ui::Control;
  box->Add(option);
  window.SetRoot(box);
  window.AddToOptionGroup(L"tabs", option);
  // The option dies with the box that holds it and must take itself out of the group, which would
  // otherwise keep a dangling pointer. It was the sole member, so the group disappears.
  delete window.GetRoot();
  EXPECT_EQ(window.OptionGroup(L"tabs"), nullptr);
}

TEST_F(WindowCreation, TheLaterOfTwoNamesakesIsFoundAndForgettingItErasesTheName) {
  ui::Window window;
  auto* box = new ui::Box;
  auto* first = new ui::Control;
  auto* second = new ui::Control;
  first->name = second->name = L"closebtn";
  box->Add(first);
  box->Add(second);
  window.SetRoot(box);
  EXPECT_EQ(window.ControlByName(L"closebtn"), second);
  // Names are matched by case.
  EXPECT_EQ(window.ControlByName(L"CloseBtn"), nullptr);
  // The first control is still in the box under the same name, but it does not take over the freed
  // entry.
  window.ForgetControl(second);
  EXPECT_EQ(window.ControlByName(L"closebtn"), nullptr);
}

TEST_F(WindowCreation, ARetiredRootTakesOnlyItsOwnNamesWithIt) {
  WindowPtr window = OpenWindow();
  auto makeRoot = [] {
    auto* box = new ui::Box;
    auto* button = new ui::Control;
    button->name = L"closebtn";
    box->Add(button);
    return box;
  };
  window->SetRoot(makeRoot());
  ui::Box* second = makeRoot();
  // The new button overwrites the old one's entry while the old root is still waiting to be
  // deleted. When the old button dies, its entry may be erased only if it still points to that
  // button; erasing by name alone would lose the new one.
  window->SetRoot(second);
  // The old root is deleted at the window's next WM_APP+1, after the new names are in.
  platform::testing::PumpMessages();
  EXPECT_EQ(window->ControlByName(L"closebtn"), second->GetItemAt(0));
}

TEST_F(WindowCreation, SettingTheSameRootAgainKeepsIt) {
  WindowPtr window = OpenWindow();
  auto* box = new ui::Box;
  window->SetRoot(box);
  // The same root must not be queued for deletion as if it had been replaced. The pump below would
  // run such a deletion and leave `box` dangling.
  window->SetRoot(box);
  platform::testing::PumpMessages();
  EXPECT_EQ(window->GetRoot(), box);
}

// Centring over the owner or in the work area of the nearest monitor, on two screens side by
// side whose task bars take 40 pixels.
class WindowCentring : public wintest::WindowTest {
 protected:
  // The work areas have their centres at (960, 520) and (2560, 492), from which the expected
  // positions below are worked out.
  platform::testing::ScopedMonitors monitors{{
      {RECT{0, 0, 1920, 1080}, RECT{0, 0, 1920, 1040}, 96},
      {RECT{1920, 0, 3200, 1024}, RECT{1920, 0, 3200, 984}, 96},
  }};

  static RECT WindowRect(const ui::Window& window) {
    RECT rect = {};
    GetWindowRect(window.GetHWND(), &rect);
    return rect;
  }
};

TEST_F(WindowCentring, WithoutOwnerInTheWorkAreaOfTheNearestMonitor) {
  // The position is the centre of the work area less half the window's size. For 400 x 300 on the
  // first screen that is 960 - 200 = 760 and 520 - 150 = 370. The 2000 x 1200 window would come to
  // (-40, -80) and is held at (0, 0); the 1500 wide one would start at 1810 and is held at 1920.
  const struct {
    RECT start;
    POINT expected;
  } cases[] = {
      {RECT{100, 100, 500, 400}, POINT{760, 370}},
      {RECT{2000, 100, 2400, 400}, POINT{2360, 342}},
      // Larger than the work area: held at its left and top edges.
      {RECT{100, 100, 2100, 1300}, POINT{0, 0}},
      // Wider only: centred vertically, at the left edge.
      {RECT{2000, 100, 3500, 400}, POINT{1920, 342}},
  };
  for (const auto& c : cases) {
    WindowPtr window = OpenWindow(c.start);
    window->CenterOverOwner();
    const RECT rect = WindowRect(*window);
    EXPECT_EQ(rect.left, c.expected.x) << c.start.left;
    EXPECT_EQ(rect.top, c.expected.y) << c.start.left;
    // Centring moves the window and must leave its width alone.
    EXPECT_EQ(rect.right - rect.left, c.start.right - c.start.left);
  }
}

TEST_F(WindowCentring, OverTheOwnerWithoutHoldingToTheWorkArea) {
  // The owner's centre is (500, 880), so a 400 x 600 window belongs at 500 - 200 = 300 and 880 -
  // 300 = 580.
  WindowPtr owner = OpenWindow(RECT{100, 700, 900, 1060});
  WindowPtr window = OpenWindow(RECT{0, 0, 400, 600}, false, owner->GetHWND());
  window->CenterOverOwner();
  const RECT rect = WindowRect(*window);
  EXPECT_EQ(rect.left, 300);
  EXPECT_EQ(rect.top, 580);  // its bottom (1180) passes the work area's (1040): kept so
}

TEST_F(WindowCentring, OverAMinimisedOwnerInItsWorkAreaWithoutHolding) {
  WindowPtr owner = OpenWindow(RECT{2000, 100, 2600, 500});
  ShowWindow(owner->GetHWND(), SW_MINIMIZE);
  ASSERT_TRUE(IsIconic(owner->GetHWND()));
  // At 1400 pixels the window is wider than the work area's 1280, so holding it would give 1920
  // instead of 1860. Centring over the owner's restored rectangle would give (1600, 150), so the
  // result tells the three cases apart.
  WindowPtr window = OpenWindow(RECT{0, 0, 1400, 300}, false, owner->GetHWND());
  window->CenterOverOwner();
  const RECT rect = WindowRect(*window);
  EXPECT_EQ(rect.left, 2560 - 700);  // left of the work area's edge (1920): not held
  EXPECT_EQ(rect.top, 492 - 150);
}

// The live-window list and the notice every change of it brings.
TEST_F(WindowCreation, LiveWindowsAreListedAndTheLastOneHearsOfChanges) {
  WindowPtr a = OpenWindow();
  EXPECT_EQ(a->Count(ui::WindowListChangedMessage), 1);
  WindowPtr b = OpenWindow();
  WindowPtr c = OpenWindow();
  // Windows are listed in the order they were attached. The list is global, so a window left over
  // from another test would break this comparison.
  EXPECT_EQ(ui::UiGlobals::liveWindows, (std::vector<ui::Window*>{a.get(), b.get(), c.get()}));
  EXPECT_EQ(b->Count(ui::WindowListChangedMessage), 1);

  // With b gone, c is the last in the list and gets the notice, while a's count stays at 1. Once c
  // goes too, a is the last and hears of it.
  b.reset();
  EXPECT_EQ(ui::UiGlobals::liveWindows, (std::vector<ui::Window*>{a.get(), c.get()}));
  EXPECT_EQ(a->Count(ui::WindowListChangedMessage), 1);
  EXPECT_EQ(c->Count(ui::WindowListChangedMessage), 2);

  c.reset();
  EXPECT_EQ(a->Count(ui::WindowListChangedMessage), 2);
  a.reset();
  EXPECT_TRUE(ui::UiGlobals::liveWindows.empty());
}

TEST_F(WindowCreation, AttachingTwiceListsTheWindowOnce) {
  WindowPtr window = OpenWindow();
  window->AttachNativeHandle(window->GetHWND());
  EXPECT_EQ(ui::UiGlobals::liveWindows, (std::vector<ui::Window*>{window.get()}));
  // The repeated attach still sends its notice, although it adds no second entry to the list.
  EXPECT_EQ(window->Count(ui::WindowListChangedMessage), 2);
}

TEST_F(WindowCreation, ShowAndCloseOfAHandleThatIsNoWindowDoNothing) {
  // This object was never bound to a native window, so both calls have to refuse by returning
  // false.
  ui::Window window;
  EXPECT_FALSE(window.Show(true, true));
  EXPECT_FALSE(window.Close(0));
}

TEST_F(WindowCreation, ShowHidesShowsAndActivatesAsAsked) {
  WindowPtr window = OpenWindow();
  EXPECT_TRUE(window->Show(false, false));
  EXPECT_FALSE(IsWindowVisible(window->GetHWND()));
  // The second window takes the activation, so that showing the first one without activating it
  // can be seen to leave the active window alone.
  WindowPtr other = OpenWindow();
  EXPECT_TRUE(window->Show(true, false));
  EXPECT_TRUE(IsWindowVisible(window->GetHWND()));
  EXPECT_EQ(GetActiveWindow(), other->GetHWND());
  EXPECT_TRUE(window->Show(true, true));
  EXPECT_EQ(GetActiveWindow(), window->GetHWND());
}

TEST_F(WindowCreation, TheDefaultFontComesFromTheStockGuiFont) {
  ui::Window window;
  LOGFONTW stock = {};
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(stock), &stock);
  EXPECT_NE(window.GetDefaultFont().font, nullptr);
  EXPECT_EQ(window.GetDefaultFont().faceName, std::wstring(stock.lfFaceName));
  // A negative lfHeight gives the character height, and the window keeps it as a positive size:
  // -11 would become 11. The expected values are read at run time because the stock font depends
  // on the system.
  EXPECT_EQ(window.GetDefaultFont().size, -stock.lfHeight);
}

}  // namespace
