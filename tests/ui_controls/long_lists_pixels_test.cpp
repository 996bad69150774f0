// A virtual list and a tree view on real pixels: the rows of a million-row list half way down
// with one selected, in four scripts; a tree's nodes indented by depth with their expanders,
// one branch collapsed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/testing/pixels.h"
#include "platform/testing/presented_windows.h"
#include "tests/ui_controls/scroll_fixture.h"
#include "tests/ui_core/window_test_support.h"
#include "ui/controls/button.h"
#include "ui/controls/tree_view.h"
#include "ui/controls/virtual_list_box.h"
#include "ui/core/box_kinds.h"

namespace {

using scrolltest::ScrollTest;

constexpr uint32_t kBack = 0xFFFFFFFF;
constexpr uint32_t kOdd = 0xFFEEF2F8;
constexpr uint32_t kSelected = 0xFF3D7BD9;
constexpr uint32_t kExpander = 0xFFB0B8C4;

const wchar_t* const kWords[] = {L"Row", L"แถว", L"صف", L"行"};

// Rows in four scripts, odd ones shaded; the selected look is a blue background.
class ScriptRows : public ui::IVirtualListProvider {
 public:
  // Sets what is the same for all rows. An element is reused for different rows while scrolling,
  // so whatever depends on the row belongs in FillElement.
  ui::Control* CreateElement() override {
    auto* element = new ui::ListContainerElement();
    element->SetFixedHeight(30, false);
    element->ApplyAttribute(L"textpadding", L"12,0,12,0");
    element->ApplyAttribute(L"selectednormalcolor", L"selected");
    element->ApplyAttribute(L"selectedhotcolor", L"selected");
    return element;
  }
  void FillElement(ui::Control* element, int32_t index) override {
    auto* item = static_cast<ui::ListContainerElement*>(element);
    // Both cases set a colour: an element that last showed an odd row would otherwise keep its
    // shading on an even one.
    item->ApplyAttribute(L"bkcolor", index % 2 ? L"odd" : L"back");
    item->SetText(std::wstring(kWords[index % 4]) + L" " + std::to_wstring(index));
  }
  // At 30 pixels a row this makes 30,000,000 pixels of content, which still fits a 32-bit
  // position.
  int32_t GetElementCount() override { return 1000000; }
};

class LongListsPixelsTest : public ScrollTest {
 protected:
  void SetUp() override {
    ScrollTest::SetUp();
    ASSERT_TRUE(AddFont(L"latin", L"DejaVu Sans", 14));
    ui::UiGlobals::colorTable[L"back"] = kBack;
    ui::UiGlobals::colorTable[L"odd"] = kOdd;
    ui::UiGlobals::colorTable[L"selected"] = kSelected;
    ui::UiGlobals::colorTable[L"expander"] = kExpander;
  }

  // Paints the window and reads what it presents, kept as a PNG when asked.
  static platform::testing::Pixels Present(ui::Window& window, const std::string& name) {
    // Painting and then handling the pending messages comes before reading, so that the pixels are
    // those of the current state.
    wintest::PaintNow(window);
    platform::testing::PumpMessages();
    if (const char* dir = std::getenv("CORVANTH_RENDER_PNG_DIR")) {
      platform::testing::WritePresentedPng(window.GetHWND(), std::string(dir) + "/" + name + ".png");
    }
    std::optional<platform::testing::PresentedWindow> shown = platform::testing::ReadPresentedWindow(window.GetHWND());
    // A function that returns a value cannot use the ASSERT form, so a failed read is recorded
    // here and an empty picture goes back to the caller.
    EXPECT_TRUE(shown.has_value());
    return shown ? shown->pixels : platform::testing::Pixels{};
  }

  // The pixels in [x0, x1) x [y0, y1) that are not `background`.
  static int InkIn(const platform::testing::Pixels& pixels, int x0, int x1, int y0, int y1, uint32_t background) {
    int ink = 0;
    // The upper bounds are excluded, so neighbouring areas can share a border without counting a
    // pixel twice.
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) ink += pixels.At(x, y) != background;
    }
    return ink;
  }
};

TEST_F(LongListsPixelsTest, AMillionRowListHalfWayDownShowsItsRowsAndTheSelectedOne) {
  wintest::WindowPtr window = wintest::OpenWindow(RECT{100, 100, 400, 400});
  auto* root = new ui::VBox();
  root->ApplyAttribute(L"bkcolor", L"back");
  window->SetRoot(root);
  ScriptRows rows;
  auto* list = new ui::VirtualListBox();
  list->SetDataProvider(&rows);
  list->SetElementHeight(30);
  // Ten rows of 30 fill the 300-pixel view; twelve elements leave two to spare for rows cut off at
  // the edges.
  list->InitElements(12);
  root->Add(list);
  wintest::PaintNow(*window);
  // Position 15,000,000 puts row 500000 exactly at the top of the view.
  list->SetScrollPos(POINT{0, 500000 * 30});
  // The third row in view, row 500002, selected.
  int holder = -1;
  // SelectItem takes the index of an element, not of a row, so the element now holding row 500002
  // has to be found first. This must follow the scrolling, which decides which rows the elements
  // hold.
  for (int k = 0; k < list->GetCount(); ++k) {
    if (list->RowOfElement(k) == 500002) holder = k;
  }
  ASSERT_TRUE(list->SelectItem(holder, false, false));
  ASSERT_EQ(list->GetSelectedRow(), 500002);
  const platform::testing::Pixels pixels = Present(*window, "virtual_list");

  EXPECT_EQ(pixels.At(220, 5), kBack) << "row 500000 is even";
  EXPECT_EQ(pixels.At(220, 35), kOdd);
  // Row 500002 is the third in view and covers y 60 to 90; being even, it would be plain white if
  // it were not selected.
  EXPECT_EQ(pixels.At(220, 65), kSelected);
  EXPECT_EQ(pixels.At(220, 95), kOdd) << "row 500003";
  for (int row = 0; row < 10; ++row) {
    // The parity of the position in view equals that of the real row because the top row, 500000,
    // is even.
    const uint32_t background = row == 2 ? kSelected : row % 2 ? kOdd : kBack;
    // Leaves out two pixels at the top and bottom of the row, so a neighbour's background is not
    // taken for text.
    EXPECT_GT(InkIn(pixels, 12, 200, row * 30 + 2, row * 30 + 28, background), 20) << "text of row " << row;
  }
}

TEST_F(LongListsPixelsTest, ATreeIndentsItsNodesAndHidesACollapsedBranch) {
  wintest::WindowPtr window = wintest::OpenWindow(RECT{100, 100, 400, 340});
  auto* root = new ui::VBox();
  root->ApplyAttribute(L"bkcolor", L"back");
  window->SetRoot(root);
  auto* tree = new ui::TreeView();
  tree->ApplyAttribute(L"indent", L"24");
  root->Add(tree);
  // Each node: an expander square when it has children, then its text.
  auto node = [](const std::wstring& text, bool branch) {
    auto* made = new ui::TreeNode();
    made->SetFixedHeight(28, false);
    // The left padding of 26 clears the expander, which ends at 4 + 14 = 18.
    made->ApplyAttribute(L"textpadding", L"26,0,8,0");
    made->ApplyAttribute(L"selectednormalcolor", L"selected");
    made->SetText(text);
    if (branch) {
      auto* expander = new ui::Button();
      expander->ApplyAttribute(L"width", L"14");
      expander->ApplyAttribute(L"height", L"14");
      // A top margin of 7 centres the 14-pixel square in the 28-pixel row.
      expander->ApplyAttribute(L"margin", L"4,7,0,0");
      expander->ApplyAttribute(L"bkcolor", L"expander");
      made->Add(expander);
      // Adding the button makes it a child of the node; attaching it is the separate step that
      // ties it to expanding and collapsing.
      made->AttachExpander(expander);
    }
    return made;
  };
  ui::TreeNode* game = node(L"Corvanth", true);
  ui::TreeNode* data = node(L"Data ข้อมูล", true);
  ui::TreeNode* maps = node(L"Maps خرائط", true);
  ui::TreeNode* lang = node(L"Languages 言語", true);
  tree->GetRootNode()->AddChildNode(game);
  game->AddChildNode(data);
  data->AddChildNode(node(L"version_map.txt", false));
  data->AddChildNode(maps);
  maps->AddChildNode(node(L"hidden.map", false));
  game->AddChildNode(lang);
  lang->AddChildNode(node(L"th.ini", false));
  lang->AddChildNode(node(L"ar.ini", false));
  tree->GetRootNode()->AddChildNode(node(L"Launcher", false));
  // Hides the one child of this node, so eight of the nine nodes added remain as rows.
  maps->SetExpanded(false);
  // The index is read here, once the tree is complete, because nodes added earlier in the order
  // would shift it.
  tree->SelectItem(lang->GetIndex(), false, false);
  const platform::testing::Pixels pixels = Present(*window, "tree_view");

  // Rows: Corvanth, Data, version_map.txt, Maps (collapsed), Languages (selected), th.ini,
  // ar.ini, Launcher.
  const int depths[] = {0, 1, 2, 2, 1, 2, 2, 0};
  const bool branches[] = {true, true, false, true, true, false, false, false};
  for (int row = 0; row < 8; ++row) {
    SCOPED_TRACE(row);
    const int left = depths[row] * 24;
    const uint32_t background = row == 4 ? kSelected : kBack;
    // The point lies inside the square, which spans 4 to 18 across and 7 to 21 down. Nodes without
    // children show their row's background there.
    EXPECT_EQ(pixels.At(left + 10, row * 28 + 14), branches[row] ? kExpander : background) << "expander";
    if (left > 0) {
      // Holds for the selected row as well: its blue starts at the node's own left edge and does
      // not reach into the indent.
      EXPECT_EQ(pixels.At(left - 2, row * 28 + 14), kBack) << "the indent is left empty";
    }
    EXPECT_GT(InkIn(pixels, left + 26, left + 120, row * 28 + 3, row * 28 + 25, background), 20) << "text";
  }
  // Eight rows of 28 end at 224, so a strip of 16 pixels is left in the 240-pixel window. Text
  // there would mean that the collapsed child still takes up a row.
  EXPECT_EQ(InkIn(pixels, 0, 290, 8 * 28, 240, kBack), 0) << "nothing below the last node";
}

}  // namespace
