/*
 * Drives a scrollable box with keys, wheel, touch and pointer events and checks where its scroll
 * position ends up. The fixture gives the vertical boxes a view 100 pixels high over rows of known
 * height, so an expected range is the content height less 100. Animated moves take time: a test
 * sends its input, lets Settle or Advance run the frames, and only then reads the position. Adding
 * a row lays the box out again, so the range is current for the next check.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/ui_controls/scroll_fixture.h"
#include "tests/ui_core/recording_context.h"
#include "ui/controls/scrollable_box.h"
#include "ui/core/layout.h"

namespace {

using scrolltest::Logged;
using scrolltest::ScrollTest;
using ui::EventKind;
using uitest::Rect;
using uitest::Values;
using namespace std::chrono_literals;

// Windows virtual-key codes, which Key passes on in the KeyDown event.
constexpr uint16_t kPageUp = 0x21, kPageDown = 0x22, kEnd = 0x23, kHome = 0x24;
constexpr uint16_t kLeft = 0x25, kUp = 0x26, kRight = 0x27, kDown = 0x28;

class ScrollableBoxTest : public ScrollTest {
 protected:
  // A 100-pixel high box at (0, 0, 200, 100) holding `count` rows of `height` pixels.
  ui::ScrollableBox* MakeBox(int count, int height, const std::wstring& barStyle = L"") {
    auto* box = new ui::ScrollableBox(std::make_unique<ui::VLayout>());
    box->ApplyAttribute(L"vscrollbar", L"true");
    if (!barStyle.empty()) box->ApplyAttribute(L"vscrollbarstyle", barStyle);
    for (int i = 0; i < count; ++i) AddRow(box, height);
    return Place(box, Rect(0, 0, 200, 100));
  }

  ui::Control* AddRow(ui::ScrollableBox* box, int height) {
    auto* row = new ui::Control();
    row->SetFixedHeight(height, false);
    row->ApplyAttribute(L"bkcolor", L"red");
    box->Add(row);
    // Laying the box out again in its own unchanged rectangle makes the new row count at once;
    // callers read the range and the scroll position right after this.
    box->SetPosition(box->position);
    return row;
  }

  static void Key(ui::Control* control, uint16_t key) { control->RaiseEvent(EventKind::KeyDown, 0, 0, key); }
  // The delta travels in the pointer-wide WPARAM with its sign kept: -240 arrives as
  // 0xFFFFFFFFFFFFFF10 in a 64-bit build, which reads as -240 again when taken as signed.
  static void Wheel(ui::Control* control, int delta) {
    control->RaiseEvent(EventKind::ScrollWheel, static_cast<WPARAM>(static_cast<LONG_PTR>(delta)));
  }
  // Lets every line animation end.
  void Settle() { Advance(1000ms); }
};

TEST_F(ScrollableBoxTest, TheBarGetsARangeOnlyWhenTheContentOutgrowsTheView) {
  // Two rows of 50 fill the view of 100 exactly, so the range is 0; one more pixel of content
  // makes it 1. With auto-hiding off, the bar's visibility depends on the range alone and not on
  // the pointer.
  ui::ScrollableBox* box = MakeBox(2, 50, L"autohidescroll='false'");
  ui::ScrollBar* bar = box->GetVerticalScrollBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(box->GetScrollRange().y, 0) << "content exactly as tall as the view";
  EXPECT_FALSE(bar->IsVisible());
  AddRow(box, 1);
  EXPECT_EQ(box->GetScrollRange().y, 1);
  EXPECT_TRUE(bar->IsVisible());
  EXPECT_EQ(Values(bar->GetPosition()), (std::vector<LONG>{184, 0, 200, 100})) << "along the right edge";
  box->Remove(box->GetItemAt(2));
  // The range is read after a fresh layout, now with the two 50-pixel rows only.
  box->SetPosition(box->position);
  EXPECT_EQ(box->GetScrollRange().y, 0) << "the content fits again";
  EXPECT_FALSE(bar->IsVisible());
}

TEST_F(ScrollableBoxTest, KeysScrollByLinePageAndToEitherEndWithinTheRange) {
  struct Case {
    const char* name;
    LONG from;
    uint16_t key;
    LONG to;
  } cases[] = {
      {"down a line", 0, kDown, 30},     {"up a line", 100, kUp, 70},       {"page down", 0, kPageDown, 100},
      {"page up", 250, kPageUp, 150},    {"page up at the top", 50, kPageUp, 0},
      {"page down at the end", 350, kPageDown, 400},
      {"down a line near the end", 390, kDown, 400},
      {"home", 250, kHome, 0},           {"end", 50, kEnd, 400},            {"left does nothing", 50, kLeft, 50},
      {"right does nothing", 50, kRight, 50},
  };
  // Ten rows of 50 less the view of 100 give a range of 400. A line is 30 pixels and a page is the
  // view height, and both stop at the ends: 390 + 30 is cut to 400, and 50 - 100 to 0.
  ui::ScrollableBox* box = MakeBox(10, 50);
  ASSERT_EQ(box->GetScrollRange().y, 400);
  for (const Case& c : cases) {
    // Gives each case its own start, whatever the case before it left behind.
    box->SetScrollPos(POINT{0, c.from});
    Key(box, c.key);
    Settle();
    EXPECT_EQ(box->GetScrollPos().y, c.to) << c.name;
    // Scrolling moves the content inside the box; the box's own render offset must stay untouched.
    EXPECT_EQ(box->renderOffset.y, 0) << c.name;
  }
}

TEST_F(ScrollableBoxTest, SetScrollPosClampsAndStopsTheLineAnimation) {
  ui::ScrollableBox* box = MakeBox(10, 50);
  box->SetScrollPos(POINT{0, 200});
  // The animated move heads for 300. After 20 ms it must be strictly between 200 and 300, which
  // proves that the next SetScrollPos interrupts a running animation.
  box->LineDown(100, true);
  Advance(20ms);
  ASSERT_TRUE(box->LineAnimation().playing);
  const LONG during = box->GetScrollPos().y;
  EXPECT_GT(during, 200);
  EXPECT_LT(during, 300);
  // Out-of-range positions are clamped, not refused: -5 becomes 0, and 5000 further down becomes
  // 400.
  box->SetScrollPos(POINT{0, -5});
  EXPECT_EQ(box->GetScrollPos().y, 0);
  EXPECT_FALSE(box->LineAnimation().playing);
  Settle();
  EXPECT_EQ(box->GetScrollPos().y, 0) << "no frame of the stopped animation arrives";
  box->SetScrollPos(POINT{0, 5000});
  EXPECT_EQ(box->GetScrollPos().y, 400);
}

TEST_F(ScrollableBoxTest, ALineScrollMovesThroughFramesAndQuickStepsAddUp) {
  ui::ScrollableBox* box = MakeBox(20, 50);
  std::vector<LONG> positions;
  box->AttachEvent(EventKind::ScrollChange, [&](ui::EventArgs*) {
    positions.push_back(box->GetScrollPos().y);
    return true;
  });
  // No time passes between the presses, so the second must add to the pending target, 0 + 30 + 30
  // = 60. Starting afresh from the current position would end at 30.
  Key(box, kDown);
  Key(box, kDown);
  Settle();
  EXPECT_EQ(box->GetScrollPos().y, 60) << "two presses during one animation end two units down";
  ASSERT_GE(positions.size(), 3u) << "the move is animated";
  EXPECT_EQ(positions.back(), 60);
  // Strictly rising positions mean that no event repeats a position and that the second press
  // never pulls the content back.
  for (size_t i = 1; i < positions.size(); ++i) EXPECT_GT(positions[i], positions[i - 1]);
}

TEST_F(ScrollableBoxTest, TheWheelScrollsByItsDeltaWhateverTheScrollUnit) {
  ui::ScrollableBox* box = MakeBox(20, 50);
  // A unit of 7 tells the two inputs apart: the wheel moves by its delta, 300 - 120 = 180 and then
  // 180 + 240 = 420, while a key adds 7. The range of 900 keeps clamping out of these sums.
  box->ApplyAttribute(L"vscrollunit", L"7");
  box->SetScrollPos(POINT{0, 300});
  Wheel(box, 120);
  Settle();
  EXPECT_EQ(box->GetScrollPos().y, 180);
  Wheel(box, -240);
  Settle();
  EXPECT_EQ(box->GetScrollPos().y, 420);
  Key(box, kDown);
  Settle();
  EXPECT_EQ(box->GetScrollPos().y, 427) << "keys use the unit";
  box->SetMouseWheelEnabled(false);
  Wheel(box, 120);
  Settle();
  EXPECT_EQ(box->GetScrollPos().y, 427);
}

TEST_F(ScrollableBoxTest, SuppressedScrollEventsStaySilentUntilTheAnimationEnds) {
  ui::ScrollableBox* box = MakeBox(20, 50);
  std::vector<Logged> log;
  scrolltest::LogEvents(box, log, {EventKind::ScrollChange});
  // The flag lasts for one animated scroll: its last frame resets it, so the unanimated LineUp
  // afterwards raises exactly one event.
  box->noScrollEvent = true;
  box->LineDown(150, true);
  Settle();
  EXPECT_EQ(box->GetScrollPos().y, 150);
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(box->noScrollEvent) << "the last frame clears the suppression";
  box->LineUp(50, false);
  EXPECT_EQ(box->GetScrollPos().y, 100);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].sender, box);
}

TEST_F(ScrollableBoxTest, AContentFollowsATouchDrag) {
  ui::ScrollableBox* box = MakeBox(10, 50);
  box->SetScrollPos(POINT{0, 100});
  box->RaiseEvent(EventKind::TouchDown, 0, 0, 0, POINT{50, 80});
  EXPECT_TRUE(box->HasMouseCapture());
  // The content follows the finger pixel for pixel: 30 up takes the position from 100 to 130, and
  // 10 back down to 120. The jump to y 600 would give a negative position and stops at 0.
  box->RaiseEvent(EventKind::TouchMove, 0, 0, 0, POINT{50, 50});
  EXPECT_EQ(box->GetScrollPos().y, 130) << "dragged up: the content moves up";
  box->RaiseEvent(EventKind::TouchMove, 0, 0, 0, POINT{50, 60});
  EXPECT_EQ(box->GetScrollPos().y, 120);
  box->RaiseEvent(EventKind::TouchMove, 0, 0, 0, POINT{50, 600});
  EXPECT_EQ(box->GetScrollPos().y, 0) << "clamped at the top";
  box->RaiseEvent(EventKind::TouchUp, 0, 0, 0, POINT{50, 600});
  EXPECT_FALSE(box->HasMouseCapture());
  // Were the drag still active, this move of 580 pixels upwards would scroll the box, so staying
  // at 0 shows that the release ended it.
  box->RaiseEvent(EventKind::TouchMove, 0, 0, 0, POINT{50, 20});
  EXPECT_EQ(box->GetScrollPos().y, 0) << "after the release moves do nothing";
}

TEST_F(ScrollableBoxTest, HoldEndKeepsAViewAtTheEndThere) {
  ui::ScrollableBox* box = MakeBox(4, 50);
  box->ApplyAttribute(L"holdend", L"true");
  // Four rows give a range of 100, so the view is now at the end. A fifth row raises the range to
  // 150 and the view follows; from 20, which is not the end, a sixth row leaves it in place.
  box->EndDown(true, false);
  ASSERT_EQ(box->GetScrollPos().y, 100);
  AddRow(box, 50);
  EXPECT_EQ(box->GetScrollPos().y, 150) << "at the new end";
  box->SetScrollPos(POINT{0, 20});
  AddRow(box, 50);
  EXPECT_EQ(box->GetScrollPos().y, 20);
}

TEST_F(ScrollableBoxTest, BarsOverlayTheContentUnlessTheyDoNotFloat) {
  for (bool floating : {true, false}) {
    ui::ScrollableBox* box = MakeBox(0, 50, L"width='14'");
    if (!floating) box->ApplyAttribute(L"scrollbarfloat", L"false");
    // The row comes after the float attribute so that the layout in AddRow already applies it. At
    // 300 pixels it outgrows the view; a bar that does not float takes its 14 pixels from the row,
    // 200 - 14 = 186.
    AddRow(box, 300);
    EXPECT_EQ(box->GetItemAt(0)->GetPosition().right, floating ? 200 : 186) << floating;
    root_->Remove(box);
  }
}

TEST_F(ScrollableBoxTest, ChildrenPaintAndAreHitThroughTheScrollOffset) {
  ui::ScrollableBox* box = MakeBox(10, 50, L"autohidescroll='false'");
  box->SetScrollPos(POINT{0, 120});
  uitest::RecordingContext context;
  // The paint area is far larger than the box, so the cut at y 0 and y 100 comes from the box
  // itself. At position 120, row 2 spans -20 to 30 and row 4 spans 80 to 130; both are trimmed to
  // the view.
  box->PaintLayer(&context, Rect(0, 0, 800, 600));
  std::vector<std::string> rows;
  for (const uitest::DrawCall& call : context.Draws()) {
    // Opaque red is the row background set in AddRow, so the bar's own drawing stays out of the
    // list.
    if (call.what == "color" && call.color == 0xFFFF0000) rows.push_back(uitest::RectText(call.rect));
  }
  EXPECT_EQ(rows, (std::vector<std::string>{"0,0,200,30", "0,30,200,80", "0,80,200,100"}))
      << "only the parts of the rows in view, moved up by the scroll position";
  POINT point{50, 40};
  ui::Control* hit = box->FindMatching(
      [](ui::Control* control, void*) -> ui::Control* { return control; }, &point,
      ui::kFindVisible | ui::kFindHitTest | ui::kFindTopFirst);
  EXPECT_EQ(hit, box->GetItemAt(3)) << "content y 160 lies in row 3";
  EXPECT_TRUE(hit->ContainsPoint(point));
  // x 190 lies in the 16-pixel strip of the bar, 184 to 200, which overlays row 3 at this height.
  point = POINT{190, 40};
  box->SetMouseChildEnabled(false);
  hit = box->FindMatching([](ui::Control* control, void*) -> ui::Control* { return control; }, &point,
                          ui::kFindVisible | ui::kFindHitTest | ui::kFindTopFirst);
  EXPECT_EQ(hit, box->GetVerticalScrollBar()) << "the bar is hit even when the children take no mouse";
}

TEST_F(ScrollableBoxTest, AnAutoHidingBarShowsWhileThePointerIsOverTheBox) {
  ui::ScrollableBox* box = MakeBox(10, 50);
  ui::ScrollBar* bar = box->GetVerticalScrollBar();
  EXPECT_FALSE(bar->IsVisible());
  box->RaiseEvent(EventKind::MouseEnter);
  EXPECT_TRUE(bar->IsVisible());
  // Dragging the thumb out of the box keeps the bar until the release.
  const RECT thumb = bar->ThumbRect();
  // The press lands 2 pixels inside the thumb and the move keeps that offset, so the thumb travels
  // exactly 20 pixels.
  bar->RaiseEvent(EventKind::ButtonDown, 0, 0, 0, POINT{thumb.left + 2, thumb.top + 2});
  box->RaiseEvent(EventKind::MouseLeave);
  EXPECT_TRUE(bar->IsVisible());
  bar->RaiseEvent(EventKind::MouseMove, 0, 0, 0, POINT{thumb.left + 2, thumb.top + 2 + 20});
  Advance(50ms);
  // Thumb travel is scaled by the range over the free length of the track. A thumb 18 pixels high,
  // for example, would leave 100 - 18 - 32 = 50, and 20 pixels of travel would scroll by 20 * 400
  // / 50 = 160.
  EXPECT_EQ(box->GetScrollPos().y, 20 * 400 / (100 - (thumb.bottom - thumb.top) - 32));
  bar->RaiseEvent(EventKind::ButtonUp, 0, 0, 0, POINT{400, 400});
  Settle();
  EXPECT_FALSE(bar->IsVisible()) << "released outside the box";
}

TEST_F(ScrollableBoxTest, AHorizontalBoxScrollsSidewaysByKeysAndWheel) {
  auto* box = new ui::ScrollableBox(std::make_unique<ui::HLayout>());
  box->ApplyAttribute(L"hscrollbar", L"true");
  for (int i = 0; i < 10; ++i) {
    auto* column = new ui::Control();
    column->SetFixedWidth(50, true, false);
    box->Add(column);
  }
  Place(box, Rect(0, 0, 200, 100));
  // Ten columns of 50 less the view width of 200.
  ASSERT_EQ(box->GetScrollRange().x, 300);
  EXPECT_EQ(box->GetScrollRange().y, 0);
  Key(box, kDown);
  Settle();
  EXPECT_EQ(box->GetScrollPos().x, 30) << "down moves right on a horizontal-only box";
  Key(box, kPageDown);
  // A page is the view width here, 30 + 200 = 230. Page, End and Home are checked without
  // settling, so they must take effect at once.
  EXPECT_EQ(box->GetScrollPos().x, 230);
  Wheel(box, 120);
  Settle();
  EXPECT_EQ(box->GetScrollPos().x, 110);
  Key(box, kEnd);
  EXPECT_EQ(box->GetScrollPos().x, 300);
  Key(box, kHome);
  EXPECT_EQ(box->GetScrollPos().x, 0);
  EXPECT_EQ(box->ChildOffsets().size(), 10u);
  // Offsets are content coordinates with one entry per child: three columns of 50 precede this
  // one.
  EXPECT_EQ(box->ChildOffsets()[3], 150);
}

}  // namespace
