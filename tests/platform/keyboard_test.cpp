/*
 * Sends simulated key input to a window and checks which messages and characters arrive. Input is
 * queued first and reaches the window only when PumpMessages runs, so the order of queueing,
 * pumping and checking matters. The logging window class records what arrived, and Characters
 * reads the typed text back from that log. Clearing the log between steps keeps a check from
 * seeing earlier input.
 */
#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/testing/user_input.h"
#include "platform/user/input_delivery.h"
#include "tests/platform/window_helpers.h"

namespace {

using platform::testing::PressKey;
using platform::testing::PumpMessages;
using platform::testing::ReleaseKey;
using platform::testing::TypeKey;
using platform::testing::TypeText;
using platformtest::LoggingWindowClass;
using Numbers = std::vector<UINT>;

// A shown window with the keyboard focus.
class KeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = windows.CreateAt({0, 0, 100, 100}, WS_POPUP | WS_VISIBLE);
    PumpMessages();
    // Showing and focusing the window causes messages of its own, which are pumped and dropped
    // here so that tests can compare whole message lists.
    windows.ClearLog();
  }
  // After the Alt+F4 test the window is already gone, and this call then merely fails.
  void TearDown() override { DestroyWindow(window); }

  // The characters the window received as WM_CHAR (and WM_SYSCHAR).
  std::wstring Characters(UINT message = WM_CHAR) {
    // Each message carries one UTF-16 unit, so a character beyond U+FFFF adds two elements to the
    // text.
    std::wstring text;
    for (const auto& entry : windows.log()) {
      if (entry.window == window && entry.message == message) {
        text.push_back(static_cast<wchar_t>(entry.wParam));
      }
    }
    return text;
  }

  LoggingWindowClass windows;
  HWND window = nullptr;
};

TEST_F(KeyboardTest, AKeyComesDownTranslatesToItsCharacterAndGoesUp) {
  TypeKey('A');
  // The pump counts the WM_CHAR made by translating the key press as well as the two key messages.
  EXPECT_EQ(PumpMessages(), 3);
  EXPECT_EQ(windows.MessagesOf(window), (Numbers{WM_KEYDOWN, WM_CHAR, WM_KEYUP}));
  auto down = windows.Last(window, WM_KEYDOWN);
  EXPECT_EQ(down->wParam, static_cast<WPARAM>('A'));
  EXPECT_EQ(down->lParam, 0x001E0001) << "repeat count 1, scan code 0x1E";
  // This is the key-down value 0x001E0001 with bits 30 and 31 added (0xC0000000).
  EXPECT_EQ(static_cast<DWORD>(windows.Last(window, WM_KEYUP)->lParam), 0xC01E0001u)
      << "previous state and transition set";
  EXPECT_EQ(Characters(), L"a");
}

TEST_F(KeyboardTest, TypedTextArrivesCharacterForCharacterWithItsShiftsAndPackets) {
  struct Case {
    std::wstring typed;
  };
  const Case cases[] = {
      {L"Hello, World!"},
      {L"a-b_c=d+e[f]{g}|\\;:'\"`~<>/?"},
      {L"tab\tand\rreturn"},
      {L"สวัสดี"},            // Thai: VK_PACKET keys
      {L"日本語 and 한국어"},  // CJK among ASCII
  };
  for (const Case& c : cases) {
    windows.ClearLog();
    TypeText(c.typed);
    PumpMessages();
    EXPECT_EQ(Characters(), c.typed);
  }
  windows.ClearLog();
  TypeText(L"\U0001F600");
  PumpMessages();
  // 0x1F600 - 0x10000 = 0xF600: its upper ten bits, 0x3D, give 0xD83D and its lower ten, 0x200,
  // give 0xDE00.
  EXPECT_EQ(Characters(), (std::wstring{static_cast<wchar_t>(0xD83D), static_cast<wchar_t>(0xDE00)}))
      << "beyond U+FFFF as two UTF-16 halves";
}

// A real keyboard (the X display's) names the key by its virtual key and brings the character
// its own layout made of it: that character is typed, not the US layout's. A key message posted
// afterwards by the program carries no layout's character.
TEST_F(KeyboardTest, AKeyOfARealKeyboardTypesTheCharacterItsLayoutMade) {
  platform::user::DeliverKey('Q', true, L'\u0636');  // Arabic layout: ض on the Q key
  platform::user::DeliverKey('Q', false);
  PumpMessages();
  EXPECT_EQ(windows.Last(window, WM_KEYDOWN)->wParam, static_cast<WPARAM>('Q'));
  EXPECT_EQ(Characters(), L"\u0636");
  windows.ClearLog();
  // Posted straight to the queue with no character attached, so a layout character still
  // remembered for an earlier key would show up here.
  PostMessageW(window, WM_KEYDOWN, 'W', 0);
  TypeKey('E');
  PumpMessages();
  EXPECT_EQ(Characters(), L"we") << "the US layout's characters, none left over from the Arabic key";
}

TEST_F(KeyboardTest, CapsLockShiftAndControlChangeTheCharacters) {
  struct Case {
    const char* name;
    std::vector<UINT> held;
    UINT key;
    wchar_t expected;
  };
  const Case cases[] = {
      {"plain", {}, 'Q', L'q'},
      {"shift", {VK_SHIFT}, 'Q', L'Q'},
      {"control makes a control character", {VK_CONTROL}, 'C', static_cast<wchar_t>(3)},
      {"shifted digit", {VK_LSHIFT}, '8', L'*'},
  };
  for (const Case& c : cases) {
    windows.ClearLog();
    for (UINT key : c.held) PressKey(key);
    TypeKey(c.key);
    // The held keys are let go before anything is pumped, so the character must come from the key
    // state at the typed key's place in the queue, not from the state at pumping time.
    for (UINT key : c.held) ReleaseKey(key);
    PumpMessages();
    EXPECT_EQ(Characters(), std::wstring(1, c.expected)) << c.name;
  }
  windows.ClearLog();
  TypeKey(VK_CAPITAL);
  TypeKey('Q');
  PressKey(VK_SHIFT);
  TypeKey('Q');
  ReleaseKey(VK_SHIFT);
  TypeKey(VK_CAPITAL);
  TypeKey('Q');
  PumpMessages();
  // Caps Lock alone gives Q, Shift under Caps Lock turns it back to q, and with Caps Lock off
  // again it is q.
  EXPECT_EQ(Characters(), L"Qqq");
}

TEST_F(KeyboardTest, TheKeyStateIsTheTakenMessagesAndTheAsyncStateIsNow) {
  SHORT shiftWhileTab = 0;
  windows.SetHandler([&](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
    // Read inside the handler, while the Tab message is being handled: by the time the pump
    // returns, the Shift release has been taken too.
    if (message == WM_KEYDOWN && wParam == VK_TAB) shiftWhileTab = GetKeyState(VK_SHIFT);
    return std::nullopt;
  });
  PressKey(VK_SHIFT);
  TypeKey(VK_TAB);
  ReleaseKey(VK_SHIFT);
  // The top bit of the state means down, which makes the SHORT negative; zero or more means up.
  EXPECT_GE(GetAsyncKeyState(VK_SHIFT), 0) << "let go already";
  EXPECT_GE(GetKeyState(VK_SHIFT), 0) << "nothing taken yet";
  PumpMessages();
  EXPECT_LT(shiftWhileTab, 0) << "Shift was down when the Tab was taken";
  EXPECT_GE(GetKeyState(VK_SHIFT), 0);

  PressKey(VK_CONTROL);
  EXPECT_LT(GetAsyncKeyState(VK_CONTROL), 0);
  PumpMessages();
  EXPECT_LT(GetKeyState(VK_CONTROL), 0);
  EXPECT_LT(GetKeyState(VK_LCONTROL), 0) << "the left key stands for the shared one";
  ReleaseKey(VK_CONTROL);
  PumpMessages();
  // The low bit is the toggle state, which flips on each press and outlasts the release.
  EXPECT_EQ(GetKeyState(VK_NUMLOCK) & 1, 0);
  TypeKey(VK_NUMLOCK);
  PumpMessages();
  EXPECT_EQ(GetKeyState(VK_NUMLOCK) & 1, 1) << "toggled";
  // A second press switches Num Lock off again, as it was found.
  TypeKey(VK_NUMLOCK);
  PumpMessages();
}

TEST_F(KeyboardTest, AltMakesSystemKeysAndAltF4ClosesTheWindow) {
  PressKey(VK_MENU);
  TypeKey('X');
  ReleaseKey(VK_MENU);
  PumpMessages();
  // In order: Alt down, X down, its character, X up and Alt up. X counts as a system key because
  // Alt is held around it.
  EXPECT_EQ(windows.MessagesOnly(window, {WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP,
                                          WM_SYSCHAR, WM_CHAR}),
            (Numbers{WM_SYSKEYDOWN, WM_SYSKEYDOWN, WM_SYSCHAR, WM_SYSKEYUP, WM_SYSKEYUP}));
  EXPECT_EQ(Characters(WM_SYSCHAR), L"x");
  EXPECT_TRUE(windows.Last(window, WM_SYSKEYDOWN)->lParam & (1 << 29)) << "Alt held";

  bool closed = false;
  // Returning no result leaves WM_CLOSE to its usual handling, which destroys the window as
  // checked below.
  windows.SetHandler([&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message == WM_CLOSE) closed = true;
    return std::nullopt;
  });
  PressKey(VK_MENU);
  TypeKey(VK_F4);
  ReleaseKey(VK_MENU);
  PumpMessages();
  EXPECT_TRUE(closed);
  EXPECT_FALSE(IsWindow(window));
}

TEST_F(KeyboardTest, WithoutAFocusKeysGoToTheActiveWindowAsSystemKeys) {
  // Only the focus is taken away; the window stays active and so still gets the keys. Clearing the
  // log drops the messages caused by the focus change.
  SetFocus(nullptr);
  windows.ClearLog();
  TypeKey(VK_RETURN);
  PumpMessages();
  EXPECT_EQ(windows.MessagesOnly(window, {WM_KEYDOWN, WM_SYSKEYDOWN, WM_SYSCHAR, WM_SYSKEYUP}),
            (Numbers{WM_SYSKEYDOWN, WM_SYSCHAR, WM_SYSKEYUP}));
  EnableWindow(window, FALSE);
  windows.ClearLog();
  TypeKey(VK_RETURN);
  // Zero pumped messages shows that the key was dropped altogether, not kept for later or sent in
  // another form.
  EXPECT_EQ(PumpMessages(), 0) << "a disabled window gets no keys";
}

}  // namespace
