// Tab boxes: which page is selected as pages are added, inserted and removed (also before the
// pages exist), the Select event, and the sliding switch on the manual clock.
#include "ui/controls/tab_box.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/ui_controls/controls_fixture.h"
#include "ui/controls/control_tags.h"
#include "ui/core/box_kinds.h"
#include "ui/core/control_factory.h"
#include "ui/core/layout.h"
#include "ui/core/layout_builder.h"

namespace {

using namespace std::chrono_literals;
using controlstest::ControlsTest;

class TabBoxTest : public ControlsTest {
 protected:
  // A tab box of `pages` boxes in the window, 800 x 300.
  ui::TabBox* MakeTabs(int pages, bool fadeSwitch = false) {
    auto* tabs = new ui::TabBox();
    if (fadeSwitch) tabs->ApplyAttribute(L"fadeswitch", L"true");
    Place(tabs, uitest::Rect(0, 0, 800, 300));
    for (int i = 0; i < pages; ++i) tabs->Add(new ui::Box());
    tabs->AttachEvent(ui::EventKind::Select, [this](ui::EventArgs* event) {
      selects_.push_back({static_cast<int>(event->wParam), static_cast<int>(event->lParam)});
      return true;
    });
    return tabs;
  }

  // Shown: visible, hears the mouse (its children too), opaque.
  static bool Shown(ui::Control* page) {
    auto* box = dynamic_cast<ui::Box*>(page);
    return page->visible && page->AcceptsMouse() && (!box || box->IsMouseChildEnabled()) && page->alpha == 255;
  }
  // Hidden: deaf to the mouse (its children too), transparent; invisible unless `fadeSwitch`.
  static bool Hidden(ui::Control* page, bool fadeSwitch = false) {
    auto* box = dynamic_cast<ui::Box*>(page);
    return page->visible == fadeSwitch && !page->AcceptsMouse() && (!box || !box->IsMouseChildEnabled()) &&
           page->alpha == 0;
  }

  std::vector<std::pair<int, int>> selects_;
};

TEST_F(TabBoxTest, TheFirstVisiblePageAddedIsSelectedAndTheOthersHidden) {
  ui::TabBox* tabs = MakeTabs(3);
  EXPECT_EQ(tabs->GetSelectedIndex(), 0);
  EXPECT_TRUE(Shown(tabs->GetItemAt(0)));
  EXPECT_TRUE(Hidden(tabs->GetItemAt(1)));
  EXPECT_TRUE(Hidden(tabs->GetItemAt(2)));

  // An invisible page does not take the selection.
  auto* empty = new ui::TabBox();
  Place(empty, uitest::Rect(0, 0, 10, 10));
  auto* invisible = new ui::Control();
  invisible->visible = false;
  empty->Add(invisible);
  EXPECT_EQ(empty->GetSelectedIndex(), -1);
  empty->Add(new ui::Control());
  EXPECT_EQ(empty->GetSelectedIndex(), 1);
}

// "selectedid" names the page before it exists: the layout's third page is the one shown. So
// it does for pages inserted in order, as the main window inserts its pages.
TEST_F(TabBoxTest, ASelectionGivenBeforeThePagesExistShowsThatPage) {
  ui::RegisterTextControls();
  ui::LayoutBuilder builder;
  std::unique_ptr<ui::Control> root(builder.Build(
      L"<Window><TabBox selectedid=\"2\"><Box/><Box/><Box/></TabBox></Window>", nullptr, nullptr, nullptr, nullptr));
  auto* tabs = dynamic_cast<ui::TabBox*>(root.get());
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(tabs->GetSelectedIndex(), 2);
  EXPECT_TRUE(Hidden(tabs->GetItemAt(0)));
  EXPECT_TRUE(Hidden(tabs->GetItemAt(1)));
  EXPECT_TRUE(Shown(tabs->GetItemAt(2)));

  ui::TabBox inserted;
  inserted.ApplyAttribute(L"selectedid", L"2");
  for (int i = 0; i < 3; ++i) inserted.AddAt(new ui::Box(), i);
  EXPECT_EQ(inserted.GetSelectedIndex(), 2);
  EXPECT_TRUE(Shown(inserted.GetItemAt(2)));
  EXPECT_TRUE(Hidden(inserted.GetItemAt(0)));
}

TEST_F(TabBoxTest, InsertingBeforeTheSelectedPageKeepsThatPageSelected) {
  ui::TabBox* tabs = MakeTabs(2);
  ASSERT_TRUE(tabs->SelectPage(1));
  ui::Control* selected = tabs->GetItemAt(1);
  auto* inserted = new ui::Box();
  ASSERT_TRUE(tabs->AddAt(inserted, 0));
  EXPECT_EQ(tabs->GetSelectedIndex(), 2);
  EXPECT_EQ(tabs->GetItemAt(2), selected);
  EXPECT_TRUE(Hidden(inserted));
  EXPECT_TRUE(Shown(selected));
  EXPECT_TRUE(tabs->AddAt(new ui::Box(), 3));
  EXPECT_EQ(tabs->GetSelectedIndex(), 2);
  std::unique_ptr<ui::Box> refused(new ui::Box());
  EXPECT_FALSE(tabs->AddAt(refused.get(), 9)) << "beyond the end";
}

TEST_F(TabBoxTest, RemovingPagesMovesTheSelection) {
  ui::TabBox* tabs = MakeTabs(3);
  tabs->SelectPage(2);
  ASSERT_TRUE(tabs->RemoveAt(2));
  EXPECT_EQ(tabs->GetSelectedIndex(), 0);
  EXPECT_TRUE(Shown(tabs->GetItemAt(0)));

  tabs->SelectPage(1);
  ASSERT_TRUE(tabs->Remove(tabs->GetItemAt(0)));
  EXPECT_EQ(tabs->GetSelectedIndex(), 0) << "the page before the selected one went";
  EXPECT_FALSE(tabs->Remove(nullptr));
  EXPECT_FALSE(tabs->RemoveAt(5));
  ASSERT_TRUE(tabs->RemoveAt(0));
  EXPECT_EQ(tabs->GetSelectedIndex(), -1);
  EXPECT_EQ(tabs->GetCount(), 0);

  tabs->Add(new ui::Box());
  EXPECT_EQ(tabs->GetSelectedIndex(), 0);
  tabs->RemoveAll();
  EXPECT_EQ(tabs->GetSelectedIndex(), -1);
}

TEST_F(TabBoxTest, SelectingAPageRaisesSelectWithTheNewAndThePreviousIndex) {
  ui::TabBox* tabs = MakeTabs(3);
  EXPECT_TRUE(tabs->SelectPage(2));
  EXPECT_TRUE(Shown(tabs->GetItemAt(2)));
  EXPECT_TRUE(Hidden(tabs->GetItemAt(0)));
  EXPECT_TRUE(Hidden(tabs->GetItemAt(1)));
  EXPECT_TRUE(tabs->SelectPage(2)) << "the current page";
  EXPECT_FALSE(tabs->SelectPage(3));
  EXPECT_FALSE(tabs->SelectPage(-1));
  EXPECT_TRUE(tabs->SelectPage(0));
  EXPECT_EQ(selects_, (std::vector<std::pair<int, int>>{{2, 0}, {0, 2}}));
}

// With the fade switch both pages stay visible and slide the same way: towards the right to a
// higher index, towards the left back to a lower one; the old page turns transparent and deaf
// only when its slide ends, after about 421 ms for 800 pixels.
TEST_F(TabBoxTest, TheFadeSwitchSlidesBothPagesOnTheClock) {
  platform::testing::ManualClock clock;
  ui::TabBox* tabs = MakeTabs(3, true);
  ui::Control* first = tabs->GetItemAt(0);
  ui::Control* second = tabs->GetItemAt(1);
  EXPECT_TRUE(Hidden(second, true));

  ASSERT_TRUE(tabs->SelectPage(1));
  EXPECT_TRUE(Shown(second));
  EXPECT_TRUE(Shown(first)) << "until its slide ends";
  EXPECT_EQ(second->renderOffset.x, -800);
  EXPECT_EQ(first->renderOffset.x, 0);
  uitest::AdvanceAndPoll(clock, 208ms);
  EXPECT_GT(second->renderOffset.x, -800);
  EXPECT_LT(second->renderOffset.x, 0);
  EXPECT_EQ(first->renderOffset.x - second->renderOffset.x, 800) << "side by side";
  EXPECT_TRUE(first->AcceptsMouse());
  uitest::AdvanceAndPoll(clock, 208ms);
  EXPECT_TRUE(first->AcceptsMouse()) << "416 ms: still sliding";
  uitest::AdvanceAndPoll(clock, 16ms);
  EXPECT_EQ(second->renderOffset.x, 0);
  EXPECT_EQ(first->renderOffset.x, 800);
  EXPECT_TRUE(Hidden(first, true));
  EXPECT_TRUE(Shown(second));

  // Back to page 0: both move left, the new page from the right.
  ASSERT_TRUE(tabs->SelectPage(0));
  EXPECT_EQ(first->renderOffset.x, 800);
  uitest::AdvanceAndPoll(clock, 112ms);
  EXPECT_LT(first->renderOffset.x, 800);
  EXPECT_LT(second->renderOffset.x, 0);
  uitest::AdvanceAndPoll(clock, 400ms);
  EXPECT_EQ(first->renderOffset.x, 0);
  EXPECT_EQ(second->renderOffset.x, -800);
  EXPECT_TRUE(Hidden(second, true));
  EXPECT_EQ(selects_, (std::vector<std::pair<int, int>>{{1, 0}, {0, 1}}));
}

// A switch during a slide replaces the slides; the page that slid away and came back is
// not hidden by the slide it left behind.
TEST_F(TabBoxTest, ASwitchDuringASlideReplacesIt) {
  platform::testing::ManualClock clock;
  ui::TabBox* tabs = MakeTabs(2, true);
  ui::Control* first = tabs->GetItemAt(0);
  tabs->SelectPage(1);
  uitest::AdvanceAndPoll(clock, 160ms);
  tabs->SelectPage(0);
  uitest::AdvanceAndPoll(clock, 1000ms);
  EXPECT_TRUE(Shown(first));
  EXPECT_EQ(first->renderOffset.x, 0);
  EXPECT_TRUE(Hidden(tabs->GetItemAt(1), true));
}

TEST_F(TabBoxTest, TheThreeTagsArrangeThePagesTheirWay) {
  ui::RegisterTextControls();
  std::unique_ptr<ui::Control> plain(ui::ControlFactory::Create(L"TabBox"));
  std::unique_ptr<ui::Control> vertical(ui::ControlFactory::Create(L"VTabBox"));
  std::unique_ptr<ui::Control> horizontal(ui::ControlFactory::Create(L"HTabBox"));
  for (ui::Control* made : {plain.get(), vertical.get(), horizontal.get()}) ASSERT_NE(dynamic_cast<ui::TabBox*>(made), nullptr);
  auto layoutOf = [](ui::Control* control) { return static_cast<ui::TabBox*>(control)->GetLayout(); };
  EXPECT_EQ(dynamic_cast<ui::VLayout*>(layoutOf(plain.get())), nullptr);
  EXPECT_EQ(dynamic_cast<ui::HLayout*>(layoutOf(plain.get())), nullptr);
  EXPECT_NE(dynamic_cast<ui::VLayout*>(layoutOf(vertical.get())), nullptr);
  EXPECT_NE(dynamic_cast<ui::HLayout*>(layoutOf(horizontal.get())), nullptr);
}

}  // namespace
