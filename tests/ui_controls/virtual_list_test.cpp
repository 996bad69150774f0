// The virtual list: a few element controls reused over many rows while it scrolls, refreshed
// when the data changes, and a selection that belongs to a row rather than to an element.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/testing/user_input.h"
#include "tests/ui_controls/scroll_fixture.h"
#include "tests/ui_core/window_test_support.h"
#include "ui/controls/control_tags.h"
#include "ui/controls/virtual_list_box.h"
#include "ui/core/layout_builder.h"

namespace {

using scrolltest::Logged;
using scrolltest::ScrollTest;
using ui::EventKind;
using uitest::Rect;

constexpr int kRowHeight = 30;

// Rows "<prefix> <i>"; counts the elements made and the fills, and records any fill of a row
// the provider does not have.
class Rows : public ui::IVirtualListProvider {
 public:
  explicit Rows(int32_t count) : count(count) {}

  ui::Control* CreateElement() override {
    ++created;
    auto* element = new ui::ListContainerElement();
    element->SetFixedHeight(kRowHeight, false);
    return element;
  }
  void FillElement(ui::Control* element, int32_t index) override {
    ++fills;
    if (index < 0 || index >= count) badFills.push_back(index);
    static_cast<ui::ListContainerElement*>(element)->SetText(prefix + L" " + std::to_wstring(index));
  }
  int32_t GetElementCount() override { return count; }

  int32_t count;
  std::wstring prefix = L"Row";
  int created = 0;
  int fills = 0;
  std::vector<int32_t> badFills;
};

class VirtualListTest : public ScrollTest {
 protected:
  // A list of `elements` elements over `rows`, placed at `rect` and laid out once.
  ui::VirtualListBox* MakeVirtualList(Rows& rows, int32_t elements, RECT rect) {
    auto* list = new ui::VirtualListBox();
    list->SetDataProvider(&rows);
    list->SetElementHeight(kRowHeight);
    list->InitElements(elements);
    return Place(list, rect);
  }

  static ui::ListContainerElement* Element(ui::VirtualListBox* list, int k) {
    return dynamic_cast<ui::ListContainerElement*>(list->GetItemAt(k));
  }

  // The row each element holds.
  static std::vector<int32_t> RowsShown(ui::VirtualListBox* list) {
    std::vector<int32_t> rows;
    for (int k = 0; k < list->GetCount(); ++k) rows.push_back(list->RowOfElement(k));
    return rows;
  }

  // Every row that meets the view has an element at its place showing its text, and elements
  // showing a row stand at that row's place.
  static void ExpectViewCovered(ui::VirtualListBox* list, Rows& rows) {
    const RECT content = list->GetContentRect();
    const int32_t y = list->GetScrollPos().y;
    const int32_t view = content.bottom - content.top;
    const int32_t last = std::min((y + view - 1) / kRowHeight, rows.count - 1);
    for (int32_t row = y / kRowHeight; row <= last; ++row) {
      bool found = false;
      for (int k = 0; k < list->GetCount(); ++k) {
        if (list->RowOfElement(k) != row) continue;
        found = true;
        EXPECT_EQ(list->GetItemAt(k)->GetPosition().top, content.top + row * kRowHeight) << "row " << row;
        EXPECT_EQ(Element(list, k)->GetText(), rows.prefix + L" " + std::to_wstring(row));
      }
      EXPECT_TRUE(found) << "row " << row << " in view at " << y;
    }
  }
};

std::vector<int32_t> Range(int32_t from, int32_t to) {
  std::vector<int32_t> out;
  for (int32_t i = from; i <= to; ++i) out.push_back(i);
  return out;
}

// 1000 rows of 30 pixels, 12 elements, a view of 300: one element waits above the view, and a
// scroll that uncovers the view places the elements downwards or upwards.
TEST_F(VirtualListTest, ElementsAreReusedDownwardsAndUpwardsAsTheViewMoves) {
  Rows rows(1000);
  ui::VirtualListBox* list = MakeVirtualList(rows, 12, Rect(0, 0, 200, 300));
  EXPECT_EQ(rows.created, 12);
  EXPECT_TRUE(list->IsVirtual());
  EXPECT_EQ(list->GetScrollRange().y, 1000 * kRowHeight - 300);
  std::vector<int32_t> expected = Range(0, 10);
  expected.insert(expected.begin(), -1);
  EXPECT_EQ(RowsShown(list), expected) << "the first placement keeps one element above row 0";
  EXPECT_EQ(list->GetItemAt(0)->GetPosition().top, -kRowHeight);

  list->SetScrollPos(POINT{0, 600});
  EXPECT_EQ(RowsShown(list), Range(20, 31));
  EXPECT_EQ(list->GetItemAt(0)->GetPosition().top, 600);
  ExpectViewCovered(list, rows);

  list->SetScrollPos(POINT{0, 570});
  EXPECT_EQ(RowsShown(list), Range(18, 29));
  EXPECT_EQ(list->GetItemAt(1)->GetPosition().top, 570);
  ExpectViewCovered(list, rows);
  EXPECT_TRUE(rows.badFills.empty());
}

TEST_F(VirtualListTest, ScrollingWithinThePlacedRowsFillsNothing) {
  Rows rows(1000);
  ui::VirtualListBox* list = MakeVirtualList(rows, 12, Rect(0, 0, 200, 300));
  list->SetScrollPos(POINT{0, 600});
  const int fills = rows.fills;
  list->SetScrollPos(POINT{0, 620});
  list->SetScrollPos(POINT{0, 659});
  EXPECT_EQ(rows.fills, fills);
  EXPECT_EQ(RowsShown(list), Range(20, 31));
  ExpectViewCovered(list, rows);
}

// A million rows scrolled from top to bottom page by page: a dozen elements do all the work,
// and every row that comes into view is shown in its place.
TEST_F(VirtualListTest, AMillionRowsScrollPageByPageWithTwelveElements) {
  Rows rows(1000000);
  ui::VirtualListBox* list = MakeVirtualList(rows, 12, Rect(0, 0, 200, 300));
  const int32_t range = list->GetScrollRange().y;
  ASSERT_EQ(range, 1000000 * kRowHeight - 300);
  int pages = 0;
  while (list->GetScrollPos().y < range) {
    list->PageDown();
    ++pages;
    if (pages % 1000 == 0) ExpectViewCovered(list, rows);
  }
  EXPECT_EQ(pages, (range + 299) / 300);
  ExpectViewCovered(list, rows);
  int32_t lastShown = -1;
  for (int k = 0; k < list->GetCount(); ++k) lastShown = std::max(lastShown, list->RowOfElement(k));
  EXPECT_EQ(lastShown, 999999);
  EXPECT_EQ(list->GetCount(), 12);
  EXPECT_EQ(rows.created, 12);
  EXPECT_TRUE(rows.badFills.empty());
  list->HomeUp();
  ExpectViewCovered(list, rows);
}

// The selected look stays with the row: when its element is reused for another row the look
// leaves it, and comes back on whichever element shows the row again.
TEST_F(VirtualListTest, AClickedRowStaysSelectedWhileItsElementIsReused) {
  wintest::WindowPtr window = wintest::OpenWindow();
  auto* root = new ui::Box();
  window->SetRoot(root);
  Rows rows(1000000);
  auto* list = new ui::VirtualListBox();
  list->SetFixedWidth(200, false, false);
  list->SetFixedHeight(300, false);
  list->SetDataProvider(&rows);
  list->SetElementHeight(kRowHeight);
  list->InitElements(12);
  root->Add(list);
  wintest::PaintNow(*window);
  list->SetScrollPos(POINT{0, 500000 * kRowHeight + 10});
  wintest::PaintNow(*window);
  std::vector<Logged> log;
  scrolltest::LogEvents(list, log, {EventKind::Select});

  // Client y 40 is content y 15000050: row 500001.
  platform::testing::Click(platform::testing::ScreenPoint(window->GetHWND(), POINT{50, 40}));
  platform::testing::PumpMessages();
  platform::testing::ResetUserInput();
  EXPECT_EQ(list->GetSelectedRow(), 500001);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].wParam, 500001u) << "Select carries the row";
  EXPECT_EQ(log[0].lParam, -1);
  const int holder = list->GetSelectedIndex();
  ASSERT_GE(holder, 0);
  EXPECT_EQ(list->RowOfElement(holder), 500001);
  EXPECT_EQ(Element(list, holder)->GetText(), L"Row 500001");

  auto selectedElements = [list] {
    std::vector<int32_t> shown;
    for (int k = 0; k < list->GetCount(); ++k) {
      if (Element(list, k)->IsSelected()) shown.push_back(list->RowOfElement(k));
    }
    return shown;
  };
  list->PageDown();
  list->PageDown();
  EXPECT_EQ(selectedElements(), std::vector<int32_t>{}) << "the row is out of view: no element looks selected";
  EXPECT_EQ(list->GetSelectedIndex(), -1);
  EXPECT_EQ(list->GetSelectedRow(), 500001);
  list->PageUp();
  list->PageUp();
  EXPECT_EQ(selectedElements(), std::vector<int32_t>{500001});
  EXPECT_EQ(list->RowOfElement(list->GetSelectedIndex()), 500001);
  EXPECT_EQ(list->GetCount(), 12);
}

TEST_F(VirtualListTest, RefreshAfterTheRowsDroppedKeepsTheFirstElementsWithTheFirstRows) {
  Rows rows(1000);
  ui::VirtualListBox* list = MakeVirtualList(rows, 12, Rect(0, 0, 200, 300));
  rows.count = 5;
  rows.prefix = L"New";
  list->Refresh();
  EXPECT_EQ(list->GetCount(), 5);
  EXPECT_FALSE(list->IsVirtual());
  EXPECT_EQ(RowsShown(list), Range(0, 4));
  for (int k = 0; k < 5; ++k) EXPECT_EQ(Element(list, k)->GetText(), L"New " + std::to_wstring(k));
  EXPECT_TRUE(rows.badFills.empty());
}

// After Refresh every row in view shows the provider's data of now: the rows changed, the count
// fell below the scroll position, or rose again.
TEST_F(VirtualListTest, RefreshShowsTheNewDataInEveryRowInView) {
  struct Case {
    const char* what;
    int32_t countAfter;
  };
  for (const Case& c : {Case{"same count, new data", 1000000}, Case{"fewer rows than the position", 5000},
                        Case{"fewer rows than elements", 7}, Case{"more rows", 2000000}}) {
    SCOPED_TRACE(c.what);
    Rows rows(1000000);
    ui::VirtualListBox* list = MakeVirtualList(rows, 12, Rect(0, 0, 200, 300));
    list->SetScrollPos(POINT{0, 900000 * kRowHeight});
    rows.count = c.countAfter;
    rows.prefix = L"Fresh";
    list->Refresh();
    list->SetPosition(list->GetPosition());
    EXPECT_LE(list->GetScrollPos().y, std::max(c.countAfter * kRowHeight - 300, 0));
    EXPECT_EQ(list->GetCount(), std::min(c.countAfter, 12));
    ExpectViewCovered(list, rows);
    EXPECT_TRUE(rows.badFills.empty());
    root_->RemoveAll();
  }
}

// The owner changed its data and did not call Refresh: the next scroll or layout brings the
// elements in line, and no element is ever filled with a row that no longer exists.
TEST_F(VirtualListTest, ACountChangedWithoutRefreshIsNoticedBeforeAnyFill) {
  Rows rows(1000000);
  ui::VirtualListBox* list = MakeVirtualList(rows, 12, Rect(0, 0, 200, 300));
  list->SetScrollPos(POINT{0, 400000 * kRowHeight});
  rows.count = 100;
  rows.prefix = L"Less";
  list->PageDown();
  EXPECT_TRUE(rows.badFills.empty());
  EXPECT_LE(list->GetScrollPos().y, 100 * kRowHeight - 300);
  ExpectViewCovered(list, rows);

  rows.count = 3;
  list->SetPosition(list->GetPosition());
  EXPECT_TRUE(rows.badFills.empty());
  EXPECT_EQ(RowsShown(list), Range(0, 2));
}

// An element height of 0 (or below) gives nothing to divide by: the elements stack like a
// vertical list. A view of no height places and scrolls without harm.
TEST_F(VirtualListTest, NoElementHeightOrNoViewNeverDividesByZero) {
  Rows rows(1000);
  auto* flat = new ui::VirtualListBox();
  flat->SetDataProvider(&rows);
  flat->InitElements(12);
  Place(flat, Rect(0, 0, 200, 300));
  EXPECT_FALSE(flat->IsVirtual());
  flat->SetScrollPos(POINT{0, 90});
  flat->ReArrangeChildren(true);
  flat->Refresh();
  flat->SetPosition(Rect(0, 0, 200, 280));
  EXPECT_EQ(flat->GetCount(), 12);
  EXPECT_EQ(RowsShown(flat), Range(0, 11));

  Rows more(1000);
  ui::VirtualListBox* empty = MakeVirtualList(more, 12, Rect(0, 0, 200, 0));
  empty->SetScrollPos(POINT{0, 3000});
  empty->Refresh();
  empty->SetPosition(Rect(0, 0, 200, 300));
  ExpectViewCovered(empty, more);
  EXPECT_TRUE(more.badFills.empty());
}

TEST_F(VirtualListTest, UpAndDownLeaveTheSelectionHomeAndEndScroll) {
  Rows rows(1000);
  ui::VirtualListBox* list = MakeVirtualList(rows, 12, Rect(0, 0, 200, 300));
  ASSERT_TRUE(list->SelectItem(3, false, false));
  EXPECT_EQ(list->GetSelectedRow(), 2);
  for (uint16_t key : {uint16_t{VK_DOWN}, uint16_t{VK_UP}}) list->RaiseEvent(EventKind::KeyDown, 0, 0, key);
  EXPECT_EQ(list->GetSelectedRow(), 2);
  list->RaiseEvent(EventKind::KeyDown, 0, 0, VK_END);
  EXPECT_EQ(list->GetScrollPos().y, list->GetScrollRange().y);
  ExpectViewCovered(list, rows);
  list->RaiseEvent(EventKind::KeyDown, 0, 0, VK_HOME);
  EXPECT_EQ(list->GetScrollPos().y, 0);
  ExpectViewCovered(list, rows);
}

TEST_F(VirtualListTest, RemoveAllStartsOverFromTheTop) {
  Rows rows(1000);
  ui::VirtualListBox* list = MakeVirtualList(rows, 12, Rect(0, 0, 200, 300));
  list->SetScrollPos(POINT{0, 3000});
  list->SelectItem(2, false, false);
  list->RemoveAll();
  EXPECT_EQ(list->GetCount(), 0);
  EXPECT_EQ(list->GetScrollPos().y, 0);
  EXPECT_EQ(list->GetSelectedRow(), -1);
  list->InitElements(12);
  list->SetPosition(list->GetPosition());
  ExpectViewCovered(list, rows);
}

TEST_F(VirtualListTest, TheLayoutTagMakesAVirtualList) {
  ui::RegisterTextControls();
  ui::LayoutBuilder builder;
  std::unique_ptr<ui::Control> root(
      builder.Build(L"<Window><VirtualListBox name=\"rows\" vscrollbar=\"true\"/></Window>", nullptr, nullptr,
                    nullptr, nullptr));
  auto* list = dynamic_cast<ui::VirtualListBox*>(root.get());
  ASSERT_NE(list, nullptr);
  EXPECT_NE(dynamic_cast<ui::VirtualLayout*>(list->GetLayout()), nullptr);
  EXPECT_NE(list->GetVerticalScrollBar(), nullptr);
}

}  // namespace
