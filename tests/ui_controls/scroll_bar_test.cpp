/*
 * Checks the scroll bar's geometry, its clamping and its reaction to a held mouse button. The
 * geometry and state tests use a bar on the stack, while the drag and repeat tests place one in
 * the fixture's window. Mouse events are raised directly on the control, and time moves only
 * through the fixture's manual clock. A press acts at once on a button or the rail, but a thumb
 * drag scrolls only when the repeat timer ticks, so those tests advance the clock before they read
 * the position.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/user_input.h"
#include "tests/ui_controls/scroll_fixture.h"
#include "ui/controls/scroll_bar.h"

namespace {

using scrolltest::ScrollTest;
using ui::EventKind;
using uitest::Rect;
using uitest::Values;
using namespace std::chrono_literals;

using ScrollBarTest = ScrollTest;

// Hands the event straight to the control, with no window message and no hit test. The kind can be
// changed so that a double-click can stand for the second press.
void Press(ui::Control* control, POINT at, EventKind kind = EventKind::ButtonDown) {
  control->RaiseEvent(kind, 0, 0, 0, at);
}

void MoveTo(ui::Control* control, POINT at) { control->RaiseEvent(EventKind::MouseMove, 0, 0, 0, at); }

void Release(ui::Control* control, POINT at) { control->RaiseEvent(EventKind::ButtonUp, 0, 0, 0, at); }

TEST_F(ScrollBarTest, PlacesButtonsAndAThumbThatShowsTheViewAlongTheTrack) {
  // The expected thumbs fit track * length / (range + length), rounded down and raised to the
  // minimum. For length 116 and range 100 the track is 84, so 84 * 116 / 216 gives 45. At position
  // 50 the thumb starts at 16 + 39 * 50 / 100 = 35.
  struct Case {
    const char* name;
    bool horizontal;
    LONG length;
    bool buttons;
    int64_t range;
    int64_t position;
    int32_t thumbMin;
    std::vector<LONG> button1, button2, thumb;
  } cases[] = {
      {"range 100 at the start", false, 116, true, 100, 0, 30, {0, 0, 16, 16}, {0, 100, 16, 116}, {0, 16, 16, 61}},
      {"range 100 half way", false, 116, true, 100, 50, 30, {0, 0, 16, 16}, {0, 100, 16, 116}, {0, 35, 16, 80}},
      {"range 100 at the end meets button 2", false, 116, true, 100, 100, 30, {0, 0, 16, 16}, {0, 100, 16, 116},
       {0, 55, 16, 100}},
      {"range 0 fills the track", false, 116, true, 0, 0, 30, {0, 0, 16, 16}, {0, 100, 16, 116}, {0, 16, 16, 100}},
      {"a long range gets the minimum thumb", false, 116, true, 1000, 500, 30, {0, 0, 16, 16}, {0, 100, 16, 116},
       {0, 43, 16, 73}},
      {"a larger minimum", false, 116, true, 1000, 0, 50, {0, 0, 16, 16}, {0, 100, 16, 116}, {0, 16, 16, 66}},
      {"without buttons", false, 100, false, 100, 100, 30, {0, 0, 0, 0}, {0, 100, 0, 100}, {0, 50, 16, 100}},
      {"the minimum thumb longer than the track ends at button 2", false, 60, true, 100, 0, 30, {0, 0, 16, 16},
       {0, 44, 16, 60}, {0, 14, 16, 44}},
      {"too short for a track: buttons share it", false, 30, true, 100, 0, 30, {0, 0, 16, 15}, {0, 15, 16, 30},
       {0, 0, 0, 0}},
      {"horizontal mirrors it", true, 116, true, 100, 100, 30, {0, 0, 16, 16}, {100, 0, 116, 16}, {55, 0, 100, 16}},
  };
  for (const Case& c : cases) {
    ui::ScrollBar bar;
    if (c.horizontal) bar.ApplyAttribute(L"hor", L"true");
    bar.ApplyAttribute(L"thumbminlength", std::to_wstring(c.thumbMin));
    if (!c.buttons) {
      bar.ApplyAttribute(L"showbutton1", L"false");
      bar.ApplyAttribute(L"showbutton2", L"false");
    }
    bar.SetScrollRange(c.range);
    bar.SetScrollPos(c.position);
    // The position is set last, so the rectangles are read from a layout that knows the case's
    // range, position and buttons.
    bar.SetPosition(c.horizontal ? Rect(0, 0, c.length, 16) : Rect(0, 0, 16, c.length));
    EXPECT_EQ(Values(bar.Button1Rect()), c.button1) << c.name;
    EXPECT_EQ(Values(bar.Button2Rect()), c.button2) << c.name;
    EXPECT_EQ(Values(bar.ThumbRect()), c.thumb) << c.name;
  }
}

TEST_F(ScrollBarTest, RangeAndPositionAreClampedAndRangeZeroHidesTheBar) {
  ui::ScrollBar bar;
  bar.ApplyAttribute(L"autohidescroll", L"false");
  bar.SetScrollRange(-5);
  EXPECT_EQ(bar.GetScrollRange(), 0);
  EXPECT_FALSE(bar.IsVisible());
  bar.SetScrollRange(50);
  EXPECT_TRUE(bar.IsVisible()) << "a bar that does not auto-hide shows itself";
  bar.SetScrollPos(80);
  EXPECT_EQ(bar.GetScrollPos(), 50);
  bar.SetScrollPos(-3);
  EXPECT_EQ(bar.GetScrollPos(), 0);
  bar.SetScrollPos(40);
  // Shrinking the range below the current position pulls the position along, from 40 to 20.
  bar.SetScrollRange(20);
  EXPECT_EQ(bar.GetScrollPos(), 20);
}

TEST_F(ScrollBarTest, AThumbDragFollowsThePointerOnTheRepeatTimer) {
  auto* bar = Place(new ui::ScrollBar(), Rect(0, 0, 16, 116));
  bar->SetScrollRange(100);
  // Setting the same rectangle again lays the bar out with its new range, so the thumb has its 45
  // pixels before the press.
  bar->SetPosition(bar->position);
  // Free track: 116 - 45 (thumb) - 32 (buttons) = 39 pixels for the whole range.
  Press(bar, POINT{8, 20});
  EXPECT_EQ(bar->ThumbState(), ui::ControlState::Pushed);
  // 19 pixels of the 39 free ones give 19 * 100 / 39 = 48 after rounding down.
  MoveTo(bar, POINT{8, 20 + 19});
  EXPECT_EQ(bar->GetScrollPos(), 0) << "the move only records the offset";
  Advance(50ms);
  EXPECT_EQ(bar->GetScrollPos(), 48);
  MoveTo(bar, POINT{8, 20 + 39});
  Advance(50ms);
  EXPECT_EQ(bar->GetScrollPos(), 100) << "a drag by the free track moves by the whole range";
  MoveTo(bar, POINT{8, 500});
  Advance(50ms);
  EXPECT_EQ(bar->GetScrollPos(), 100);
  // The pointer is released on the thumb, which now spans 55 to 100, so it ends up Hot and not
  // Normal.
  Release(bar, POINT{8, 60});
  EXPECT_EQ(bar->ThumbState(), ui::ControlState::Hot);
  MoveTo(bar, POINT{8, 0});
  Advance(100ms);
  EXPECT_EQ(bar->GetScrollPos(), 100) << "released: the thumb no longer follows";
}

TEST_F(ScrollBarTest, AThumbThatFillsTheTrackCannotBeDragged) {
  // 60 pixels: the 30-pixel minimum thumb is longer than the 28-pixel track.
  auto* bar = Place(new ui::ScrollBar(), Rect(0, 0, 16, 60));
  bar->SetScrollRange(100);
  bar->SetScrollPos(50);
  Press(bar, POINT{8, 20});
  ASSERT_EQ(bar->ThumbState(), ui::ControlState::Pushed);
  // The free track is 28 - 30 = -2 pixels here, so scaling a drag by it would give nonsense. The
  // position must hold in both directions.
  for (LONG dy : {1, 5, -5}) {
    MoveTo(bar, POINT{8, 20 + dy});
    Advance(50ms);
    EXPECT_EQ(bar->GetScrollPos(), 50) << "moved by " << dy;
  }
  Release(bar, POINT{8, 20});
}

TEST_F(ScrollBarTest, AHeldButtonRepeatsFrom300MsEvery50MsUntilReleased) {
  auto* bar = Place(new ui::ScrollBar(), Rect(0, 0, 16, 116));
  bar->SetScrollRange(1000);
  Press(bar, POINT{8, 110});
  EXPECT_EQ(bar->GetScrollPos(), 8) << "a press scrolls a line at once";
  // The delay is checked from both sides: nothing at 290 ms, the first repeat at 300 ms. The next
  // 100 ms hold two ticks of 8 each, from 16 to 32.
  Advance(290ms);
  EXPECT_EQ(bar->GetScrollPos(), 8);
  Advance(10ms);
  EXPECT_EQ(bar->GetScrollPos(), 16);
  Advance(100ms);
  EXPECT_EQ(bar->GetScrollPos(), 32);
  Release(bar, POINT{8, 110});
  EXPECT_EQ(bar->Button2State(), ui::ControlState::Normal);
  Advance(500ms);
  EXPECT_EQ(bar->GetScrollPos(), 32);
  Press(bar, POINT{8, 4});
  EXPECT_EQ(bar->GetScrollPos(), 24) << "button 1 scrolls back";
  Release(bar, POINT{8, 4});
}

TEST_F(ScrollBarTest, ADoubleClickKeepsOneRepeatRunning) {
  auto* bar = Place(new ui::ScrollBar(), Rect(0, 0, 16, 116));
  bar->SetScrollRange(1000);
  Press(bar, POINT{8, 110});
  Advance(20ms);
  Press(bar, POINT{8, 110}, EventKind::InternalDoubleClick);
  EXPECT_EQ(bar->GetScrollPos(), 16);
  // The second press came at 20 ms, so its first repeat falls at 320 ms. A timer left over from
  // the first press would have added another line at 300 ms and given 32.
  Advance(300ms);
  EXPECT_EQ(bar->GetScrollPos(), 24) << "the second press restarted the delay";
  Advance(100ms);
  EXPECT_EQ(bar->GetScrollPos(), 40) << "one line per tick, not two";
  Release(bar, POINT{8, 110});
}

TEST_F(ScrollBarTest, AHeldRailPagesUntilTheThumbReachesThePointer) {
  auto* bar = Place(new ui::ScrollBar(), Rect(0, 0, 16, 116));
  bar->SetScrollRange(1000);
  const POINT pointer{8, 90};
  // The simulated cursor is put where the press says it is, so the repeats find the pointer at the
  // same point.
  platform::testing::MoveMouse(platform::testing::ScreenPoint(window_->GetHWND(), pointer));
  Press(bar, pointer);
  EXPECT_EQ(bar->GetScrollPos(), 116) << "a rail press pages by the bar's length";
  Advance(1000ms);
  // Eight pages of 116 make 928, where the thumb spans 66 to 96 and covers y = 90. After seven
  // pages, at 812, it ends at 89, just short. The second holds more ticks than needed, so it is
  // the thumb that ends the paging.
  EXPECT_EQ(bar->GetScrollPos(), 928);
  EXPECT_TRUE(ui::RectContains(bar->ThumbRect(), pointer));
  Release(bar, pointer);
}

TEST_F(ScrollBarTest, DisablingPutsEveryPartInTheDisabledState) {
  ui::ScrollBar bar;
  // One call has to reach the bar and its parts, since thumb and buttons each report a state of
  // their own.
  bar.SetEnabled(false);
  EXPECT_EQ(bar.state, ui::ControlState::Disabled);
  EXPECT_EQ(bar.ThumbState(), ui::ControlState::Disabled);
  EXPECT_EQ(bar.Button1State(), ui::ControlState::Disabled);
  Press(&bar, POINT{8, 110});
  EXPECT_EQ(bar.GetScrollPos(), 0) << "a disabled bar ignores presses";
  bar.SetEnabled(true);
  EXPECT_EQ(bar.Button2State(), ui::ControlState::Normal);
}

}  // namespace
