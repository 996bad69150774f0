/*
 * Opens a combo's real pop-up window and checks its place, the entry picked by mouse or keyboard,
 * and the state left after closing. A test places a combo with entries of a fixed height, calls
 * Activate, sends simulated input and then pumps messages until GetDropDown returns null, because
 * the closing is finished by the message loop and not by the call that starts it. Select events,
 * the selected index and the list's window pointers are checked only after that. The remaining
 * tests cover selection, painting and the layout tag without a pop-up.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/monitors.h"
#include "platform/testing/user_input.h"
#include "tests/ui_controls/scroll_fixture.h"
#include "ui/controls/combo.h"
#include "ui/controls/control_tags.h"
#include "ui/core/control_factory.h"

namespace {

using scrolltest::Logged;
using ui::EventKind;
using uitest::Rect;
namespace input = platform::testing;

// One monitor of 1024 by 768 whose task bar takes the lowest 40 pixels.
constexpr RECT kScreen{0, 0, 1024, 768};
constexpr RECT kWorkArea{0, 0, 1024, 728};

class ComboTest : public scrolltest::ScrollTest {
 protected:
  // The base class goes first, since the steps after it use `window_`. The window has the focus
  // before each test begins, so simulated keys and the return of the focus start from a known
  // state.
  void SetUp() override {
    ScrollTest::SetUp();
    input::ResetUserInput();
    // The test window shows where the monitor layout puts it.
    SetWindowPos(window_->GetHWND(), nullptr, 0, 0, 1024, 728, SWP_NOZORDER);
    ShowWindow(window_->GetHWND(), SW_SHOW);
    SetFocus(window_->GetHWND());
  }

  void TearDown() override {
    // Handles messages still queued by a closing pop-up before the base class ends its part of the
    // fixture.
    input::PumpMessages();
    ScrollTest::TearDown();
  }

  // A combo at `rect` with `count` entries of 30 pixels, named "entry<i>" with the text "Entry <i>".
  ui::Combo* MakeCombo(RECT rect, int count) {
    auto* combo = new ui::Combo();
    for (int i = 0; i < count; ++i) {
      auto* entry = new ui::ListContainerElement();
      entry->name = L"entry" + std::to_wstring(i);
      // The expected pop-up heights and EntryPoint rely on these 30 pixels: three entries give 90,
      // and the pop-up is 92 high.
      entry->SetFixedHeight(30, false);
      entry->SetText(L"Entry " + std::to_wstring(i));
      combo->Add(entry);
    }
    return Place(combo, rect);
  }

  // The open pop-up's window rectangle; empty when none is open.
  static RECT DropDownRect(const ui::Combo& combo) {
    // Stays all zero without a pop-up, so a point computed from it then means nothing.
    RECT rect{};
    if (combo.GetDropDown()) GetWindowRect(combo.GetDropDown()->GetHWND(), &rect);
    return rect;
  }

  // Deactivate only starts the closing, hence the wait. A failed ASSERT here leaves this helper
  // but not the test that called it.
  static void CloseAndWait(ui::Combo& combo) {
    combo.Deactivate();
    ASSERT_TRUE(uitest::PumpUntil([&] { return combo.GetDropDown() == nullptr; }));
  }

  // The screen point at the middle of the pop-up's entry.
  static POINT EntryPoint(const ui::Combo& combo, int index) {
    const RECT rect = DropDownRect(combo);
    // For a pop-up whose top is at 100, entry 1 gives 100 + 1 + 1 + 30 + 15 = 147, the middle of
    // its 30 pixels. It holds only while the list is not scrolled.
    return POINT{(rect.left + rect.right) / 2, rect.top + 1 + 1 + 30 * index + 15};
  }

  // As a member it is in place before SetUp runs and until after TearDown, so the layout holds for
  // the whole test.
  input::ScopedMonitors monitors_{{{kScreen, kWorkArea, 96}}};
};

TEST_F(ComboTest, PopUpIsPlacedBelowOrAboveTheCombo) {
  // Ten entries need more than 300 pixels and are cut to 150. Near the task bar the pop-up would
  // reach 690 + 1 + 92 = 783, past the work area's end at 728, so it opens above. In the fourth
  // case there is room below, and the attribute alone decides. The last pop-up is wider than its
  // combo, 300 against 100.
  struct Case {
    const char* name;
    RECT combo;
    int entries;
    const wchar_t* attributes;
    bool above;
    int width;
    int height;
  } cases[] = {
      {"three entries fit below", Rect(10, 10, 210, 40), 3, L"", false, 200, 92},
      {"ten entries stop at the largest height", Rect(10, 10, 210, 40), 10, L"", false, 200, 150},
      {"near the task bar it opens above", Rect(10, 660, 210, 690), 3, L"", true, 200, 92},
      {"the layout asks for above", Rect(10, 100, 210, 130), 3, L"popuptop=\"true\"", true, 200, 92},
      {"a drop-down size of its own", Rect(10, 10, 110, 40), 10, L"dropboxsize=\"300,100\"", false, 300, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui::Combo* combo = MakeCombo(c.combo, c.entries);
    combo->ApplyAttributeString(c.attributes);
    combo->Activate();
    ASSERT_NE(combo->GetDropDown(), nullptr);
    const RECT popup = DropDownRect(*combo);
    POINT comboTop{c.combo.left, c.combo.top};
    POINT comboBottom{c.combo.left, c.combo.bottom};
    // The pop-up's rectangle is in screen coordinates and the combo's in those of the window, so
    // the corners are converted before comparing.
    ClientToScreen(window_->GetHWND(), &comboTop);
    ClientToScreen(window_->GetHWND(), &comboBottom);
    EXPECT_EQ(popup.left, comboTop.x);
    EXPECT_EQ(popup.right - popup.left, c.width);
    EXPECT_EQ(popup.bottom - popup.top, c.height);
    if (c.above) {
      // The two sides differ by a pixel: above, the pop-up touches the combo's top edge; below, it
      // starts one pixel past the bottom edge.
      EXPECT_EQ(popup.bottom, comboTop.y) << "ends at the combo's top";
    } else {
      EXPECT_EQ(popup.top, comboBottom.y + 1) << "starts below the combo";
    }
    CloseAndWait(*combo);
    root_->Remove(combo);
    // Destroys what the removal may have put off, so that no combo of one case is left for the
    // next.
    window_->DeleteDelayedControls();
  }
}

TEST_F(ComboTest, ClickingAnEntryPicksItOnceAndClosesThePopUp) {
  ui::Combo* combo = MakeCombo(Rect(10, 10, 210, 40), 3);
  std::vector<Logged> log;
  scrolltest::LogEvents(combo, log, {EventKind::Select, EventKind::Click});
  combo->Activate();
  ASSERT_NE(combo->GetDropDown(), nullptr);
  EXPECT_EQ(log, (std::vector<Logged>{{EventKind::Click, combo, 0, 0}}));
  ui::Control* entry = combo->GetList()->GetItemAt(1);
  EXPECT_EQ(entry->GetWindow(), combo->GetDropDown()) << "the open list lives in the pop-up";
  // Opening raised a Click; clearing it leaves the pick alone to be compared, and a second Select
  // would show.
  log.clear();

  input::Click(EntryPoint(*combo, 1));
  ASSERT_TRUE(uitest::PumpUntil([&] { return combo->GetDropDown() == nullptr; }));
  EXPECT_EQ(log, (std::vector<Logged>{{EventKind::Select, combo, 1, -1}}));
  EXPECT_EQ(combo->GetSelectedIndex(), 1);
  // The pop-up is destroyed by now, so an entry that still pointed to it would hold a dangling
  // window. The list itself is detached too and can be put into the next pop-up.
  for (int i = 0; i < combo->GetCount(); ++i) {
    EXPECT_EQ(combo->GetList()->GetItemAt(i)->GetWindow(), nullptr) << "no entry keeps the closed pop-up";
  }
  EXPECT_EQ(combo->GetList()->GetWindow(), nullptr);
  EXPECT_EQ(combo->GetList()->GetParent(), nullptr);
  EXPECT_TRUE(combo->HasFocus()) << "the combo has the focus back";
}

TEST_F(ComboTest, KeysInTheOpenPopUpPickTheNextEntry) {
  ui::Combo* combo = MakeCombo(Rect(10, 10, 210, 40), 3);
  // Selected before the log is attached, so this Select is not in it.
  ASSERT_TRUE(combo->SelectItemAt(0));
  std::vector<Logged> log;
  scrolltest::LogEvents(combo, log, {EventKind::Select});
  combo->Activate();
  ASSERT_NE(combo->GetDropDown(), nullptr);
  input::TypeKey(VK_DOWN);
  ASSERT_TRUE(uitest::PumpUntil([&] { return combo->GetDropDown() == nullptr; }));
  // The event carries the new index 1 and then -1, just as after the click in the test above. Here
  // entry 0 was selected before, so the -1 is not the previous index.
  EXPECT_EQ(log, (std::vector<Logged>{{EventKind::Select, combo, 1, -1}}));
  EXPECT_EQ(combo->GetSelectedIndex(), 1);
}

TEST_F(ComboTest, FocusElsewhereClosesWithoutAPick) {
  ui::Combo* combo = MakeCombo(Rect(10, 10, 210, 40), 3);
  ASSERT_TRUE(combo->SelectItemAt(2));
  std::vector<Logged> log;
  scrolltest::LogEvents(combo, log, {EventKind::Select});
  combo->Activate();
  ASSERT_NE(combo->GetDropDown(), nullptr);
  // The point (500, 400) lies outside both the combo and its pop-up, which ends near 133, so the
  // click only moves the focus away.
  input::Click(input::ScreenPoint(window_->GetHWND(), POINT{500, 400}));
  ASSERT_TRUE(uitest::PumpUntil([&] { return combo->GetDropDown() == nullptr; }));
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(combo->GetSelectedIndex(), 2);
  EXPECT_EQ(combo->GetList()->GetItemAt(0)->GetWindow(), nullptr);
}

TEST_F(ComboTest, SecondActivateOpensNoSecondPopUp) {
  ui::Combo* combo = MakeCombo(Rect(10, 10, 210, 40), 3);
  combo->Activate();
  ui::CComboWnd* first = combo->GetDropDown();
  combo->Activate();
  // A second pop-up would have another address.
  EXPECT_EQ(combo->GetDropDown(), first);
  CloseAndWait(*combo);
}

// With three entries the valid indexes are 0 to 2. Picking the current one again also returns
// false, so false does not always mean a bad index. Refused calls leave the selection alone, and
// the combo and its list agree on it.
TEST_F(ComboTest, SelectItemAtRefusesTheCurrentAndOutOfRangeIndexes) {
  ui::Combo* combo = MakeCombo(Rect(10, 10, 210, 40), 3);
  EXPECT_TRUE(combo->SelectItemAt(1));
  EXPECT_FALSE(combo->SelectItemAt(1));
  EXPECT_FALSE(combo->SelectItemAt(-1));
  EXPECT_FALSE(combo->SelectItemAt(3));
  EXPECT_EQ(combo->GetSelectedIndex(), 1);
  EXPECT_EQ(combo->GetList()->GetSelectedIndex(), 1);
}

TEST_F(ComboTest, PaintsTheSelectedEntrysTextOnlyWithASelection) {
  ui::Combo* combo = MakeCombo(Rect(10, 10, 210, 40), 3);
  controlstest::TextRecorder recorder;
  combo->PaintText(&recorder);
  EXPECT_TRUE(recorder.texts.empty());
  combo->SelectItemAt(2);
  combo->PaintText(&recorder);
  // The first paint added nothing to the shared recorder, so the one text comes from the second
  // paint.
  ASSERT_EQ(recorder.texts.size(), 1u);
  EXPECT_EQ(recorder.texts[0].text, L"Entry 2");
}

TEST_F(ComboTest, LayoutTagMakesACombo) {
  ui::RegisterTextControls();
  // The control is never placed in a box, so the test owns it. Registration must come first, and
  // if no control is made the cast of null fails the check as well.
  std::unique_ptr<ui::Control> made(ui::ControlFactory::Create(L"Combo"));
  EXPECT_NE(dynamic_cast<ui::Combo*>(made.get()), nullptr);
}

}  // namespace
