/*
 * Exercises selection in a list box and the scrolling that goes with it. Most tests raise key,
 * wheel or button events straight on the list built by SetUp, then compare the selected index, the
 * scroll position and the events logged. Handlers on the list and its items write to one shared
 * log, so the order between them can be checked as well. The click test opens a real window and
 * sends user input through it, and the last test builds a list from layout text.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/testing/user_input.h"
#include "tests/ui_controls/scroll_fixture.h"
#include "tests/ui_core/window_test_support.h"
#include "ui/controls/control_tags.h"
#include "ui/core/layout_builder.h"

namespace {

using scrolltest::Logged;
using scrolltest::ScrollTest;
using ui::EventKind;
using uitest::Rect;
using namespace std::chrono_literals;

constexpr uint16_t kEnd = 0x23, kHome = 0x24, kUp = 0x26, kDown = 0x28;

// Watch attaches handlers to the items present when it is called. Selections meant as mere setup
// are therefore made before it, or cleared from the log afterwards.
class ListBoxTest : public ScrollTest {
 protected:
  // Six 50-pixel items in a 100-pixel high list.
  void SetUp() override {
    ScrollTest::SetUp();
    list_ = MakeList(6, 50, Rect(0, 0, 200, 100));
  }

  // Gives null when the control at that index is not a list item. Indexes shift when items are
  // added, removed or moved, so tests that follow one item keep its pointer.
  ui::ListContainerElement* Item(int index) const {
    return dynamic_cast<ui::ListContainerElement*>(list_->GetItemAt(index));
  }

  // Logs the select events of the list and the select and unselect events of every item.
  std::vector<Logged>& Watch() {
    scrolltest::LogEvents(list_, log_, {EventKind::Select});
    for (int i = 0; i < list_->GetCount(); ++i) {
      scrolltest::LogEvents(list_->GetItemAt(i), log_, {EventKind::Select, EventKind::Unselect});
    }
    return log_;
  }

  // Raises the event directly on the control, so no focus and no window message is involved.
  static void Key(ui::Control* control, uint16_t key) { control->RaiseEvent(EventKind::KeyDown, 0, 0, key); }

  ui::ListBox* list_ = nullptr;
  std::vector<Logged> log_;
};

// Moving from item 2 to item 4 tells the old item first, then the new one, then the list, whose
// event carries the new index 4 and the old index 2.
TEST_F(ListBoxTest, SelectingRaisesUnselectSelectAndTheListsSelectWithBothIndexes) {
  std::vector<Logged>& log = Watch();
  EXPECT_TRUE(list_->SelectItem(2, false, true));
  // Drops the events of the first selection, leaving those of the move from 2 to 4.
  log.clear();
  EXPECT_TRUE(list_->SelectItem(4, false, true));
  EXPECT_EQ(log, (std::vector<Logged>{{EventKind::Unselect, Item(2), 0, 0},
                                      {EventKind::Select, Item(4), 0, 0},
                                      {EventKind::Select, list_, 4, 2}}));
  EXPECT_FALSE(Item(2)->IsSelected());
  EXPECT_TRUE(Item(4)->IsSelected());
  // The refusal comes after the current selection has been cleared, so a failed SelectItem can
  // still change the state.
  Item(1)->SetEnabled(false);
  EXPECT_FALSE(list_->SelectItem(1, false, true)) << "a disabled item";
  EXPECT_EQ(list_->GetSelectedIndex(), -1) << "the old selection is cleared anyway";
  EXPECT_FALSE(list_->SelectItem(-1, false, true));
  EXPECT_FALSE(list_->SelectItem(9, false, true));
}

TEST_F(ListBoxTest, KeysMoveTheSelectionOverSelectableItems) {
  struct Case {
    const char* name;
    int from;
    uint16_t key;
    int disabled;  // -1: none
    int to;
  } cases[] = {
      {"down from nothing", -1, kDown, -1, 0},      {"down", 2, kDown, -1, 3},
      {"down skips a disabled item", 2, kDown, 3, 4},
      {"down on the last stays", 5, kDown, -1, 5},  {"up", 3, kUp, -1, 2},
      {"up skips a disabled item", 3, kUp, 2, 1},   {"up on the first stays", 0, kUp, -1, 0},
      {"home", 4, kHome, -1, 0},                    {"home skips a disabled first item", 4, kHome, 0, 1},
      {"end", 1, kEnd, -1, 5},                      {"end skips a disabled last item", 1, kEnd, 5, 4},
  };
  for (const Case& c : cases) {
    // Enables the item that the previous case disabled as well as disabling this one's; -1 matches
    // no index and leaves them all enabled.
    for (int i = 0; i < list_->GetCount(); ++i) Item(i)->SetEnabled(i != c.disabled);
    list_->SelectItem(c.from, false, false);
    Key(list_, c.key);
    EXPECT_EQ(list_->GetSelectedIndex(), c.to) << c.name;
    // The list's index and the item's own flag are separate state and have to agree.
    EXPECT_TRUE(Item(c.to)->IsSelected()) << c.name;
  }
}

// Nothing moves, yet the full sequence is raised with 5 as both new and old index. A handler that
// cares about real changes has to compare the two.
TEST_F(ListBoxTest, DownOnTheLastItemSelectsItAgainWithBothEvents) {
  list_->SelectItem(5, false, false);
  std::vector<Logged>& log = Watch();
  Key(list_, kDown);
  EXPECT_EQ(log, (std::vector<Logged>{{EventKind::Unselect, Item(5), 0, 0},
                                      {EventKind::Select, Item(5), 0, 0},
                                      {EventKind::Select, list_, 5, 5}}));
}

TEST_F(ListBoxTest, TheSelectedItemIsScrolledIntoView) {
  // Six items of 50 make 300 pixels of content; less the 100 in view, 200 remain to scroll.
  ASSERT_EQ(list_->GetScrollRange().y, 200);
  Key(list_, kEnd);
  EXPECT_EQ(list_->GetScrollPos().y, 200) << "the last item's bottom at the view's bottom";
  // At 200 the view shows items 4 and 5. The first step up stays inside it; the second reaches
  // item 3, at 150 to 200, and scrolls just far enough to show it.
  Key(list_, kUp);
  Key(list_, kUp);
  EXPECT_EQ(list_->GetScrollPos().y, 150) << "item 3's top at the view's top";
  Key(list_, kDown);
  EXPECT_EQ(list_->GetScrollPos().y, 150) << "item 4 is in view already";
  Key(list_, kHome);
  EXPECT_EQ(list_->GetScrollPos().y, 0);
}

TEST_F(ListBoxTest, TheWheelMovesTheSelectionOnlyWithScrollSelect) {
  auto wheel = [this](int delta) {
    // The cast through the signed pointer-sized type keeps the sign, so a negative delta survives
    // the trip through the unsigned WPARAM.
    list_->RaiseEvent(EventKind::ScrollWheel, static_cast<WPARAM>(static_cast<LONG_PTR>(delta)));
  };
  list_->SelectItem(1, false, false);
  wheel(-120);
  // Scrolling by wheel is animated, so time has to pass before the final position can be read.
  Advance(1000ms);
  EXPECT_EQ(list_->GetSelectedIndex(), 1);
  EXPECT_EQ(list_->GetScrollPos().y, 120) << "without scrollselect the list scrolls";
  list_->ApplyAttribute(L"scrollselect", L"true");
  // Undoes the 120 pixels scrolled above, so the second half starts from the top with item 1 still
  // selected.
  list_->SetScrollPos(POINT{0, 0});
  wheel(-120);
  EXPECT_EQ(list_->GetSelectedIndex(), 2) << "towards the user: down one item";
  wheel(120);
  wheel(120);
  EXPECT_EQ(list_->GetSelectedIndex(), 0);
  Advance(1000ms);
  EXPECT_EQ(list_->GetScrollPos().y, 0);
}

TEST_F(ListBoxTest, AClickOnAnItemOfAScrolledListSelectsIt) {
  wintest::WindowPtr window = wintest::OpenWindow();
  auto* root = new ui::Box();
  window->SetRoot(root);
  auto* list = new ui::ListBox(std::make_unique<ui::VLayout>());
  list->ApplyAttribute(L"vscrollbar", L"true");
  list->SetFixedWidth(200, false, false);
  list->SetFixedHeight(100, false);
  for (int i = 0; i < 6; ++i) {
    auto* item = new ui::ListContainerElement();
    item->SetFixedHeight(50, false);
    list->Add(item);
  }
  root->Add(list);
  // Lays the window out; until then the list has no scroll range and the click no item to hit.
  wintest::PaintNow(*window);
  ASSERT_EQ(list->GetScrollRange().y, 200);
  // With 120 pixels scrolled away, a click at y 40 means content y 160, and 160 / 50 falls in item
  // 3. Without the offset it would hit item 0.
  list->SetScrollPos(POINT{0, 120});
  std::vector<Logged> log;
  scrolltest::LogEvents(list, log, {EventKind::Select});
  platform::testing::Click(platform::testing::ScreenPoint(window->GetHWND(), POINT{50, 40}));
  platform::testing::PumpMessages();
  EXPECT_EQ(list->GetSelectedIndex(), 3) << "content y 160 lies in item 3";
  // The old index is -1 because nothing was selected before the click.
  EXPECT_EQ(log, (std::vector<Logged>{{EventKind::Select, list, 3, static_cast<LPARAM>(-1)}}));
  platform::testing::ResetUserInput();
}

TEST_F(ListBoxTest, AClickOnTheListsEmptyAreaChangesNothing) {
  // The one item ends at y 30, so the point at y 80 lies inside the list but below its content.
  ui::ListBox* list = MakeList(1, 30, Rect(300, 0, 500, 100));
  list->SelectItem(0, false, false);
  list->RaiseEvent(EventKind::ButtonDown, 0, 0, 0, POINT{350, 80});
  list->RaiseEvent(EventKind::ButtonUp, 0, 0, 0, POINT{350, 80});
  EXPECT_EQ(list->GetSelectedIndex(), 0);
}

TEST_F(ListBoxTest, RemovingTheSelectedItemSelectsTheOneThatTakesItsPlace) {
  list_->SelectItem(3, false, false);
  // Kept as a pointer because this item moves from index 4 to index 3 once the selected one is
  // gone.
  ui::Control* next = Item(4);
  std::vector<Logged>& log = Watch();
  EXPECT_TRUE(list_->RemoveItemAt(3));
  EXPECT_EQ(list_->GetSelectedIndex(), 3);
  EXPECT_EQ(list_->GetItemAt(3), next);
  EXPECT_EQ(Item(3)->GetIndex(), 3) << "the items after it are renumbered";
  EXPECT_EQ(Item(4)->GetIndex(), 4);
  EXPECT_EQ(log, (std::vector<Logged>{{EventKind::Unselect, Item(2), 0, 0},
                                      {EventKind::Select, next, 0, 0},
                                      {EventKind::Select, list_, 3, 2}}))
      << "the item before the removed one goes through the unselect step";
}

TEST_F(ListBoxTest, RemovalsAndInsertionsKeepTheSameItemSelected) {
  list_->SelectItem(3, false, false);
  ui::Control* selected = Item(3);
  // The selected index follows the item: removing one before it turns 3 into 2, inserting one at 2
  // turns it back into 3, and moving the item to the front makes it 0. The stored indexes of the
  // shifted items have to follow too.
  EXPECT_TRUE(list_->Remove(Item(1)));
  EXPECT_EQ(list_->GetSelectedIndex(), 2);
  auto* inserted = new ui::ListContainerElement();
  inserted->SetFixedHeight(50, false);
  EXPECT_TRUE(list_->AddItemAt(inserted, 2));
  EXPECT_EQ(list_->GetSelectedIndex(), 3);
  EXPECT_EQ(list_->GetItemAt(3), selected);
  EXPECT_EQ(inserted->GetIndex(), 2);
  EXPECT_EQ(Item(3)->GetIndex(), 3);
  EXPECT_TRUE(list_->SetItemIndex(selected, 0));
  EXPECT_EQ(list_->GetSelectedIndex(), 0);
  EXPECT_EQ(Item(0)->GetIndex(), 0);
  EXPECT_EQ(Item(3)->GetIndex(), 3);
  // Was never added to the list, so Remove has to refuse it.
  ui::Control stranger;
  EXPECT_FALSE(list_->Remove(&stranger));
  list_->RemoveAll();
  EXPECT_EQ(list_->GetSelectedIndex(), -1);
}

TEST_F(ListBoxTest, RemovingTheSelectedFirstItemSelectsTheFirstSelectableBelow) {
  list_->SelectItem(0, false, false);
  // After the removal this disabled item holds index 0, so the selection passes over it to the
  // former third item, now at index 1.
  Item(1)->SetEnabled(false);
  ui::Control* third = Item(2);
  EXPECT_TRUE(list_->RemoveItemAt(0));
  EXPECT_EQ(list_->GetSelectedIndex(), 1);
  EXPECT_EQ(list_->GetItemAt(1), third);
}

TEST_F(ListBoxTest, HidingTheSelectedItemClearsTheSelection) {
  list_->SelectItem(2, false, false);
  // The selection is gone as soon as the call returns; no time is advanced for the animation.
  Item(2)->SetVisibleAnimated(false);
  EXPECT_FALSE(Item(2)->IsSelected());
  EXPECT_EQ(list_->GetSelectedIndex(), -1);
}

TEST_F(ListBoxTest, AHorizontalListSelectsAndScrollsSideways) {
  ui::ListBox* list = MakeList(8, 50, Rect(300, 0, 450, 60), true);
  // Eight items of 50 make 400 pixels, of which 150 are in view, leaving 250 to scroll sideways.
  ASSERT_EQ(list->GetScrollRange().x, 250);
  Key(list, kEnd);
  EXPECT_EQ(list->GetSelectedIndex(), 7);
  EXPECT_EQ(list->GetScrollPos().x, 250);
  Key(list, kHome);
  EXPECT_EQ(list->GetScrollPos().x, 0);
  list->SelectItem(4, false, true);
  EXPECT_EQ(list->GetScrollPos().x, 100) << "item 4 ends at 250: the view's right edge";
  list->ScrollItemToTop(list->GetItemAt(2));
  EXPECT_EQ(list->GetScrollPos().x, 100) << "scrolling an item to the top needs a vertical range";
}

TEST_F(ListBoxTest, ScrollItemToTopAndTheTopVisibleItem) {
  list_->ScrollItemToTopByName(L"item3");
  EXPECT_EQ(list_->GetScrollPos().y, 150);
  // Item 3 covers 150 to 200, so at 160 it is partly cut off and still counts as the top visible
  // one. At 70 the same holds for item 1.
  list_->SetScrollPos(POINT{0, 160});
  EXPECT_EQ(list_->GetTopVisibleItem(), list_->GetItemAt(3));
  list_->SetScrollPos(POINT{0, 70});
  EXPECT_EQ(list_->GetTopVisibleItem(), list_->GetItemAt(1));
  list_->ScrollItemToTopByName(L"nothing");
  EXPECT_EQ(list_->GetScrollPos().y, 70);
}

TEST_F(ListBoxTest, LayoutsBuildListsItemsAndBarsByTag) {
  ui::RegisterTextControls();
  ui::LayoutBuilder builder;
  // The Window element is not part of the result: the control returned is the list inside it, and
  // the caller owns it.
  std::unique_ptr<ui::Control> root(builder.Build(
      L"<Window><VListBox name=\"list\" vscrollbar=\"true\" scrollselect=\"true\">"
      L"<ListContainerElement name=\"a\"/><ListContainerElement name=\"b\"/></VListBox></Window>",
      nullptr, nullptr, nullptr, nullptr));
  auto* list = dynamic_cast<ui::ListBox*>(root.get());
  ASSERT_NE(list, nullptr);
  EXPECT_NE(dynamic_cast<ui::VLayout*>(list->GetLayout()), nullptr);
  EXPECT_TRUE(list->IsScrollSelect());
  EXPECT_NE(list->GetVerticalScrollBar(), nullptr);
  // The scroll bar is not counted among the list's items.
  ASSERT_EQ(list->GetCount(), 2);
  auto* second = dynamic_cast<ui::ListContainerElement*>(list->GetItemAt(1));
  ASSERT_NE(second, nullptr);
  // Items made by the builder need the same index and owner as items added by code, since
  // selection works through both.
  EXPECT_EQ(second->GetIndex(), 1);
  EXPECT_EQ(second->GetListOwner(), list);
  for (const wchar_t* tag : {L"ListBox", L"HListBox", L"TileListBox", L"ScrollBar"}) {
    std::unique_ptr<ui::Control> made(ui::ControlFactory::Create(tag));
    EXPECT_NE(made, nullptr);
  }
}

}  // namespace
