/*
 * Simulated touch and pen input is sent to a real window, and the tests check which messages
 * arrive and what data can be read from them. The fixture's handler reads pointer and touch data
 * while the message is being handled and stores it in readings and touches. Two flags decide
 * whether the handler then answers the message or leaves it to the default procedure, which may
 * turn it into other messages. Input has to be pumped before the log or the stored data is
 * compared.
 */
#include <windows.h>

#include <vector>

#include <gtest/gtest.h>

#include "platform/testing/system_functions.h"
#include "platform/testing/user_input.h"
#include "tests/platform/window_helpers.h"

namespace {

using platform::testing::PumpMessages;
using platformtest::LoggingWindowClass;
using Numbers = std::vector<UINT>;

// Used as a filter on the window's log, so that unrelated messages such as painting or activation
// don't disturb the exact comparisons.
const Numbers kContactMessages = {WM_POINTERENTER, WM_POINTERDOWN, WM_POINTERUPDATE,
                                  WM_POINTERUP,    WM_POINTERLEAVE, WM_TOUCH,
                                  WM_LBUTTONDOWN,  WM_MOUSEMOVE,    WM_LBUTTONUP};

// What a window's procedure read of a pointer message while handling it.
struct PointerReading {
  UINT message;
  POINTER_INPUT_TYPE type;
  // Position in screen pixels, not relative to the window: a touch at (150, 160) is read back as
  // those numbers although the window starts at (100, 100).
  POINT at;
  UINT32 pressure;
  bool primary;
};

// A shown window at (100, 100, 300, 300).
class TouchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before the window is created, so creation messages pass through it too. Returning
    // nullopt hands a message on to default handling.
    windows.SetHandler([this](HWND, UINT message, WPARAM wParam,
                              LPARAM lParam) -> std::optional<LRESULT> {
      // The pointer messages used here lie between WM_POINTERUPDATE (0x0245) and WM_POINTERLEAVE
      // (0x024A). WM_POINTERENTER is 0x0249, so the range includes it although it arrives first.
      if (message >= WM_POINTERUPDATE && message <= WM_POINTERLEAVE) {
        ReadPointer(message, wParam);
        // Answering 0 ends the matter: no WM_TOUCH or mouse message is derived from the pointer
        // message.
        if (takesPointers) return 0;
      }
      if (message == WM_TOUCH) {
        ReadTouch(static_cast<UINT>(wParam), reinterpret_cast<HTOUCHINPUT>(lParam));
        if (takesTouches) return 0;
      }
      return std::nullopt;
    });
    window = windows.CreateAt({100, 100, 300, 300}, WS_POPUP | WS_VISIBLE);
    PumpMessages();
    // Drops what creating and showing the window logged, so tests see just the messages their own
    // input causes.
    windows.ClearLog();
  }
  // The handler captures this fixture, so the window goes while the fixture's members are still
  // alive.
  void TearDown() override { DestroyWindow(window); }

  // A failed ASSERT returns from this function before the push_back, so an unreadable message
  // shows up later as a wrong readings.size().
  void ReadPointer(UINT message, WPARAM wParam) {
    UINT32 id = GET_POINTERID_WPARAM(wParam);
    // The type starts at 0 and is filled in by GetPointerType, which has to come first because it
    // decides which info function applies.
    PointerReading reading = {message, 0, {}, 0, IS_POINTER_PRIMARY_WPARAM(wParam)};
    ASSERT_TRUE(GetPointerType(id, &reading.type));
    if (reading.type == PT_TOUCH) {
      POINTER_TOUCH_INFO info = {};
      ASSERT_TRUE(GetPointerTouchInfo(id, &info));
      POINTER_PEN_INFO pen = {};
      // Asking for pen data about a touch contact must fail with a type mismatch. GetLastError is
      // read directly afterwards, before another call can change it.
      EXPECT_FALSE(GetPointerPenInfo(id, &pen));
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DATATYPE_MISMATCH));
      reading.at = info.pointerInfo.ptPixelLocation;
      reading.pressure = info.pressure;
    } else {
      POINTER_PEN_INFO info = {};
      ASSERT_TRUE(GetPointerPenInfo(id, &info));
      reading.at = info.pointerInfo.ptPixelLocation;
      reading.pressure = info.pressure;
    }
    readings.push_back(reading);
  }

  // The count from the message sizes the buffer, and the entries are appended to touches, so
  // contacts from successive messages stay in arrival order.
  void ReadTouch(UINT count, HTOUCHINPUT input) {
    std::vector<TOUCHINPUT> inputs(count);
    ASSERT_TRUE(GetTouchInputInfo(input, count, inputs.data(), sizeof(TOUCHINPUT)));
    for (const TOUCHINPUT& one : inputs) touches.push_back(one);
    // The handle is closed here just when the handler answers the message itself. Otherwise the
    // default procedure closes it, and closing it here too would make that a second close.
    if (takesTouches) {
      EXPECT_TRUE(CloseTouchInputHandle(input));
    }
  }

  LoggingWindowClass windows;
  HWND window = nullptr;
  bool takesPointers = true;
  bool takesTouches = true;
  std::vector<PointerReading> readings;
  std::vector<TOUCHINPUT> touches;
};

TEST_F(TouchTest, ATouchIsPointerMessagesWhoseFramesTheProcedureReads) {
  // The whole gesture is queued before anything is pumped. The down message must still report
  // (150, 160) and 300, although the move to (170, 180) has already been sent.
  platform::testing::TouchDown(1, {150, 160}, 300);
  platform::testing::TouchMove(1, {170, 180}, 400);
  platform::testing::TouchUp(1, {170, 180});
  PumpMessages();
  // Three calls give five messages: the down brings enter and down, the move an update, the up
  // brings up and leave. So readings[1] is the down and readings[2] the move.
  EXPECT_EQ(windows.MessagesOnly(window, kContactMessages),
            (Numbers{WM_POINTERENTER, WM_POINTERDOWN, WM_POINTERUPDATE, WM_POINTERUP,
                     WM_POINTERLEAVE}));
  ASSERT_EQ(readings.size(), 5u);
  EXPECT_EQ(readings[1].type, static_cast<POINTER_INPUT_TYPE>(PT_TOUCH));
  EXPECT_EQ(readings[1].at.x, 150) << "each message reads its own frame";
  EXPECT_EQ(readings[1].pressure, 300u);
  EXPECT_EQ(readings[2].at.y, 180);
  EXPECT_EQ(readings[2].pressure, 400u);
  EXPECT_TRUE(readings[1].primary);
  // For pointer messages lParam packs the screen position, x in the low word and y in the high
  // word.
  EXPECT_TRUE(windows.Last(window, WM_POINTERDOWN)->lParam == MAKELPARAM(150, 160));
}

TEST_F(TouchTest, TheContactStaysWithItsWindowAndASecondOneIsNotPrimary) {
  platform::testing::TouchDown(1, {150, 150});
  platform::testing::TouchDown(2, {160, 150});
  platform::testing::TouchMove(1, {500, 500});  // off the window, still its contact
  platform::testing::TouchUp(2, {160, 150});
  platform::testing::TouchUp(1, {500, 500});
  PumpMessages();
  // Two downs and two ups give two messages each and the move gives one: 4 + 1 + 4 = 9. The move
  // follows the two downs, so it is at index 4.
  ASSERT_EQ(readings.size(), 9u);
  std::vector<bool> primary;
  for (const PointerReading& reading : readings) {
    if (reading.message == WM_POINTERDOWN) primary.push_back(reading.primary);
  }
  EXPECT_EQ(primary, (std::vector<bool>{true, false}));
  EXPECT_EQ(readings[4].message, WM_POINTERUPDATE);
  EXPECT_EQ(readings[4].at.x, 500);
}

TEST_F(TouchTest, ThePenReportsItsPressure) {
  platform::testing::PenDown({120, 130}, 1024);
  platform::testing::PenUp({120, 130});
  PumpMessages();
  // Enter, down, up and leave, with the down at index 1.
  ASSERT_EQ(readings.size(), 4u);
  EXPECT_EQ(readings[1].type, static_cast<POINTER_INPUT_TYPE>(PT_PEN));
  EXPECT_EQ(readings[1].pressure, 1024u);
}

TEST_F(TouchTest, PointerMessagesLeftToTheDefaultBecomeTouchesOrMouseInput) {
  struct Case {
    const char* name;
    bool registered;
    Numbers expected;
  };
  // In the unregistered case the down becomes a mouse move and then a button press, while the
  // button release comes after WM_POINTERLEAVE and not directly after WM_POINTERUP.
  const Case cases[] = {
      {"registered for touch",
       true,
       {WM_POINTERENTER, WM_POINTERDOWN, WM_TOUCH, WM_POINTERUPDATE, WM_TOUCH, WM_POINTERUP,
        WM_POINTERLEAVE, WM_TOUCH}},
      {"not registered",
       false,
       {WM_POINTERENTER, WM_POINTERDOWN, WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_POINTERUPDATE,
        WM_MOUSEMOVE, WM_POINTERUP, WM_POINTERLEAVE, WM_LBUTTONUP}},
  };
  for (const Case& c : cases) {
    // The handler still reads pointer messages but lets them through to the default procedure.
    // WM_TOUCH is still answered, since takesTouches keeps its initial true.
    takesPointers = false;
    if (c.registered) {
      RegisterTouchWindow(window, 0);
    } else {
      // The cases share one window, so the registration made by the first has to be undone here.
      UnregisterTouchWindow(window);
    }
    windows.ClearLog();
    touches.clear();
    platform::testing::TouchDown(1, {150, 150});
    // Pumping after each step logs the derived messages before the next input is sent.
    PumpMessages();
    platform::testing::TouchMove(1, {155, 150});
    PumpMessages();
    platform::testing::TouchUp(1, {155, 150});
    PumpMessages();
    EXPECT_EQ(windows.MessagesOnly(window, kContactMessages), c.expected) << c.name;
    if (c.registered) {
      ASSERT_EQ(touches.size(), 3u);
      // The mask picks out two flags, so others that may be set don't matter.
      EXPECT_EQ(touches[0].dwFlags & (TOUCHEVENTF_DOWN | TOUCHEVENTF_PRIMARY),
                TOUCHEVENTF_DOWN | TOUCHEVENTF_PRIMARY);
      // 155 pixels times 100 is 15500.
      EXPECT_EQ(touches[1].x, 15500) << "hundredths of a pixel";
      EXPECT_TRUE(touches[2].dwFlags & TOUCHEVENTF_UP);
    }
  }
}

TEST_F(TouchTest, WithoutThePointerFunctionsTouchesComeAsOnWindowsSeven) {
  // With these functions absent the contact yields WM_TOUCH alone, without pointer messages.
  platform::testing::ScopedMissingFunctions missing({{"user32.dll", "GetPointerType"},
                                                      {"user32.dll", "GetPointerTouchInfo"},
                                                      {"user32.dll", "GetPointerPenInfo"}});
  RegisterTouchWindow(window, 0);
  takesTouches = false;  // and leaves the handle to the default, which closes it
  platform::testing::TouchDown(7, {110, 120});
  platform::testing::TouchUp(7, {110, 120});
  PumpMessages();
  EXPECT_EQ(windows.MessagesOnly(window, kContactMessages), (Numbers{WM_TOUCH, WM_TOUCH}));
  ASSERT_EQ(touches.size(), 2u);
  EXPECT_EQ(touches[0].x, 11000);
  EXPECT_EQ(touches[0].y, 12000);
  // The identifier just has to be nonzero and stay the same from down to up; it isn't compared
  // with the 7 passed in.
  EXPECT_NE(touches[0].dwID, 0u);
  EXPECT_EQ(touches[0].dwID, touches[1].dwID);
  // The logged lParam still holds the old handle value, so a second close can be tried on it.
  auto touch = windows.Last(window, WM_TOUCH);
  EXPECT_FALSE(CloseTouchInputHandle(reinterpret_cast<HTOUCHINPUT>(touch->lParam)))
      << "closed by the default handling already";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

  UnregisterTouchWindow(window);
  windows.ClearLog();
  platform::testing::PenDown({110, 120});
  platform::testing::PenUp({110, 120});
  PumpMessages();
  // The down gives a move to the position and then the press. The up is at the same place and
  // gives just the release.
  EXPECT_EQ(windows.MessagesOnly(window, kContactMessages),
            (Numbers{WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP}))
      << "the pen is the mouse";
}

}  // namespace
