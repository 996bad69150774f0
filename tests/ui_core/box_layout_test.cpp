/*
 * Checks where boxes put their children and what size auto-sized boxes report. Children are
 * described as plain specs, built into controls, added to a box, and then either placed through
 * SetPosition or measured through MeasureSize; the results are compared with pixel values worked
 * out by hand. The stacking cases are written for the vertical layout and reused for the
 * horizontal one by swapping the axes, so both must keep the same arithmetic.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/ui_core/ui_test_support.h"
#include "ui/core/box.h"
#include "ui/core/box_kinds.h"
#include "ui/core/layout.h"

namespace {

using uitest::Rect;
using uitest::Values;

// One child of a layout case: its requested size, limits, margin, alignments and flags.
struct ChildSpec {
  // The cases name these fields in designated initializers, which must follow declaration order,
  // so moving a field can break them. An empty {} is a visible child that stretches on both axes.
  int32_t width = ui::kSizeStretch;
  int32_t height = ui::kSizeStretch;
  RECT margin = {0, 0, 0, 0};
  int32_t minWidth = -1, minHeight = -1;
  int32_t maxWidth = ui::kDefaultMaxSize, maxHeight = ui::kDefaultMaxSize;
  int32_t horizontal = 0, vertical = 0;
  bool visible = true;
  bool floating = false;
};

// Writes the fields directly, so no attribute parsing takes part in a case. The raw pointer goes
// to a box through Add, and the tests never delete it themselves.
ui::Control* MakeChild(const ChildSpec& spec) {
  auto* child = new ui::Control();
  child->fixedWidth = spec.width;
  child->fixedHeight = spec.height;
  child->margin = spec.margin;
  child->minWidth = spec.minWidth;
  child->minHeight = spec.minHeight;
  child->maxWidth = spec.maxWidth;
  child->maxHeight = spec.maxHeight;
  child->horizontalAlignment = spec.horizontal;
  child->verticalAlignment = spec.vertical;
  child->visible = spec.visible;
  child->isFloat = spec.floating;
  return child;
}

// The same child with width and height, left/top and right/bottom exchanged.
ChildSpec Transposed(ChildSpec spec) {
  std::swap(spec.width, spec.height);
  spec.margin = RECT{spec.margin.top, spec.margin.left, spec.margin.bottom, spec.margin.right};
  std::swap(spec.minWidth, spec.minHeight);
  std::swap(spec.maxWidth, spec.maxHeight);
  std::swap(spec.horizontal, spec.vertical);
  return spec;
}

RECT TransposedRect(const RECT& r) { return RECT{r.top, r.left, r.bottom, r.right}; }

// Holds one expected rectangle per child, hidden and floating ones included, in the order of the
// children, because results are compared by index.
struct StackCase {
  const char* name;
  SIZE content;
  int32_t childMargin;
  std::vector<ChildSpec> children;
  std::vector<RECT> expected;  // in the vertical layout
};

// Cases of the vertical layout; the horizontal one must give the transposed result for the
// transposed children.
const std::vector<StackCase>& StackCases() {
  // Stretch children share what fixed sizes, margins and gaps leave: in the second case 101 - 20 -
  // 2 * 5 = 71, split into 36 and 35. The share is set before a maximum applies, so next to a
  // child held at 30 the other still gets 50 of 100 and 20 pixels stay empty. Centring counts the
  // margin: (200 - 60) / 2 + 10 = 80.
  static const std::vector<StackCase> cases = {
      {"the first stretch child takes the odd pixel", {100, 101}, 0, {{}, {}}, {Rect(0, 0, 100, 51), Rect(0, 51, 100, 101)}},
      {"child margin and a fixed child between stretch ones",
       {100, 101},
       5,
       {{}, {.height = 20}, {}},
       {Rect(0, 0, 100, 36), Rect(0, 41, 100, 61), Rect(0, 66, 100, 101)}},
      {"a maximum holds a stretch child back and nothing is redistributed",
       {100, 100},
       0,
       {{.maxHeight = 30}, {}},
       {Rect(0, 0, 100, 30), Rect(0, 30, 100, 80)}},
      {"a minimum enlarges a fixed child",
       {100, 100},
       0,
       {{.width = 40, .height = 10, .minHeight = 20}, {}},
       {Rect(0, 0, 40, 20), Rect(0, 20, 100, 100)}},
      {"margins take space on both axes",
       {100, 100},
       0,
       {{.height = 20, .margin = {3, 4, 5, 6}}, {}},
       {Rect(3, 4, 95, 24), Rect(0, 30, 100, 100)}},
      {"centre alignment counts the margins",
       {200, 100},
       0,
       {{.width = 50, .height = 10, .margin = {10, 0, 0, 0}, .horizontal = 1}},
       {Rect(80, 0, 130, 10)}},
      {"right alignment", {200, 100}, 0, {{.width = 50, .height = 10, .margin = {0, 0, 5, 0}, .horizontal = 2}}, {Rect(145, 0, 195, 10)}},
      {"an unknown alignment collapses the cross extent",
       {200, 100},
       0,
       {{.width = 50, .height = 10, .horizontal = 7}},
       {Rect(0, 0, 0, 10)}},
      {"invisible children take no space and keep their place",
       {100, 100},
       10,
       {{.height = 20}, {.height = 20, .visible = false}, {.height = 20}},
       {Rect(0, 0, 100, 20), Rect(0, 0, 0, 0), Rect(0, 30, 100, 50)}},
      {"a floating child is placed freely and takes no space",
       {100, 100},
       0,
       {{.height = 20}, {.width = 10, .height = 10, .margin = {5, 70, 0, 0}, .floating = true}, {.height = 20}},
       {Rect(0, 0, 100, 20), Rect(5, 70, 15, 80), Rect(0, 20, 100, 40)}},
      {"a negative maximum sets no limit", {100, 100}, 0, {{.maxHeight = -1}}, {Rect(0, 0, 100, 100)}},
      {"stretch children get nothing when fixed ones fill the box",
       {100, 50},
       0,
       {{.height = 60}, {}},
       {Rect(0, 0, 100, 60), Rect(0, 60, 100, 60)}},
  };
  return cases;
}

// Returns the children's rectangles relative to the content area, in the order of the specs.
// Settings and children go in before SetPosition, which does the arranging.
std::vector<RECT> Arrange(std::unique_ptr<ui::Layout> layout, SIZE content, int32_t childMargin,
                          const std::vector<ChildSpec>& specs, RECT padding = {0, 0, 0, 0}) {
  ui::Box box(std::move(layout));
  box.GetLayout()->SetChildMargin(childMargin);
  box.GetLayout()->SetPadding(padding, false);
  std::vector<ui::Control*> children;
  for (const ChildSpec& spec : specs) {
    children.push_back(MakeChild(spec));
    box.Add(children.back());
  }
  // The padding is added on the outside so that the content area is exactly the requested size:
  // 100 x 100 with padding {2, 3, 4, 5} needs a box of 106 x 108.
  box.SetPosition(Rect(0, 0, content.cx + padding.left + padding.right, content.cy + padding.top + padding.bottom));
  std::vector<RECT> placed;
  for (ui::Control* child : children) {
    // Taking the left and top padding off again lets expectations start at (0, 0) whatever the
    // padding is.
    placed.push_back(ui::OffsetRectBy(child->position, -padding.left, -padding.top));
  }
  return placed;
}

TEST(StackLayouts, VerticalAndTransposedHorizontalPlaceChildrenAlike) {
  for (const StackCase& c : StackCases()) {
    const std::vector<RECT> vertical = Arrange(std::make_unique<ui::VLayout>(), c.content, c.childMargin, c.children);
    // Catches a case whose expected list has the wrong length before the loop below indexes it. An
    // ASSERT leaves the whole test, so later cases do not run.
    ASSERT_EQ(vertical.size(), c.expected.size()) << c.name;
    std::vector<ChildSpec> transposed;
    for (const ChildSpec& spec : c.children) transposed.push_back(Transposed(spec));
    // The content size is swapped along with the children: 100 x 101 becomes 101 x 100, so the odd
    // pixel falls on the stacking axis again.
    const std::vector<RECT> horizontal = Arrange(std::make_unique<ui::HLayout>(), SIZE{c.content.cy, c.content.cx},
                                                 c.childMargin, transposed);
    for (size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_EQ(Values(vertical[i]), Values(c.expected[i])) << c.name << ", vertical child " << i;
      EXPECT_EQ(Values(horizontal[i]), Values(TransposedRect(c.expected[i]))) << c.name << ", horizontal child " << i;
    }
  }
}

// In box coordinates the first child lies at (2, 3, 102, 23); Arrange removes the offset, so the
// expected values equal those of an unpadded box.
TEST(StackLayouts, TheBoxPaddingMovesTheContent) {
  const std::vector<RECT> placed =
      Arrange(std::make_unique<ui::VLayout>(), SIZE{100, 100}, 0, {{.height = 20}, {}}, Rect(2, 3, 4, 5));
  EXPECT_EQ(Values(placed[0]), Values(Rect(0, 0, 100, 20)));
  EXPECT_EQ(Values(placed[1]), Values(Rect(0, 20, 100, 100)));
}

// Children do not affect one another here. The second is centred with its left margin, (200 - 60)
// / 2 + 10 = 80; the third keeps its margin from the far edges, 200 - 5 - 50 = 145 and 100 - 5 -
// 20 = 75. The fourth is cut to width 30 and raised to height 25.
TEST(FreeLayout, ChildrenOverlapAndArePlacedByMarginAndAlignment) {
  const std::vector<RECT> placed = Arrange(std::make_unique<ui::Layout>(), SIZE{200, 100}, 0,
                                           {{},
                                            {.width = 50, .height = 20, .margin = {10, 0, 0, 0}, .horizontal = 1, .vertical = 1},
                                            {.width = 50, .height = 20, .margin = {0, 0, 5, 5}, .horizontal = 2, .vertical = 2},
                                            {.width = 50, .height = 20, .minHeight = 25, .maxWidth = 30},
                                            {.width = 50, .maxHeight = -1}});
  EXPECT_EQ(Values(placed[0]), Values(Rect(0, 0, 200, 100)));
  EXPECT_EQ(Values(placed[1]), Values(Rect(80, 40, 130, 60)));
  EXPECT_EQ(Values(placed[2]), Values(Rect(145, 75, 195, 95)));
  EXPECT_EQ(Values(placed[3]), Values(Rect(0, 0, 30, 25)));
  // A negative maximum sets no limit.
  EXPECT_EQ(Values(placed[4]), Values(Rect(0, 0, 50, 100)));
}

// An auto-sized box around fixed children.
struct EstimateCase {
  const char* name;
  const char* tag;
  RECT padding;
  int32_t childMargin;
  std::vector<ChildSpec> children;
  SIZE expected;
};

TEST(BoxMeasure, AutoSizedBoxesEstimateTheirContent) {
  // A free box takes the maximum per axis: 30 + 2 wide and 40 high, before padding. The vertical
  // box adds 12, 20 and a single gap of 5, because hidden and floating children count neither for
  // size nor for a gap.
  const EstimateCase cases[] = {
      {"an empty free box", "Box", {1, 2, 3, 4}, 0, {}, {-9999 + 4, -9999 + 6}},
      {"an empty vertical box", "VBox", {1, 2, 3, 4}, 0, {}, {4, 6}},
      {"a free box takes its largest child with margins",
       "Box",
       {1, 1, 1, 1},
       0,
       {{.width = 30, .height = 10, .margin = {2, 0, 0, 3}}, {.width = 10, .height = 40}},
       {32 + 2, 40 + 2}},
      {"a vertical box sums heights and child margins",
       "VBox",
       {0, 0, 0, 0},
       5,
       {{.width = 30, .height = 10, .margin = {0, 1, 0, 1}}, {.width = 50, .height = 20}, {.width = 10, .height = 10, .visible = false},
        {.width = 10, .height = 99, .floating = true}},
       {50, 12 + 20 + 5}},
      {"a horizontal box sums widths", "HBox", {0, 0, 0, 0}, 4, {{.width = 30, .height = 10}, {.width = 50, .height = 20}}, {84, 20}},
      {"limits clamp what children report", "VBox", {0, 0, 0, 0}, 0, {{.width = 30, .height = 10, .minHeight = 15, .maxWidth = 20}}, {20, 15}},
  };
  for (const EstimateCase& c : cases) {
    std::unique_ptr<ui::Box> box(ui::CreateBoxForTag(std::wstring(c.tag, c.tag + strlen(c.tag))));
    ASSERT_TRUE(box) << c.name;
    box->fixedWidth = ui::kSizeAuto;
    box->fixedHeight = ui::kSizeAuto;
    box->GetLayout()->SetPadding(c.padding, false);
    box->GetLayout()->SetChildMargin(c.childMargin);
    for (const ChildSpec& spec : c.children) box->Add(MakeChild(spec));
    const SIZE size = box->MeasureSize(SIZE{500, 500});
    EXPECT_EQ(size.cx, c.expected.cx) << c.name;
    EXPECT_EQ(size.cy, c.expected.cy) << c.name;
  }
}

TEST(BoxMeasure, AnAutoBoxAnswersFromItsCacheUntilItIsMarkedAgain) {
  ui::VBox box;
  box.fixedWidth = ui::kSizeAuto;
  box.fixedHeight = ui::kSizeAuto;
  ui::Control* child = MakeChild({.width = 30, .height = 10});
  box.Add(child);
  EXPECT_EQ(box.MeasureSize(SIZE{500, 500}).cy, 10);
  // Writing the field directly does not mark the box, so the next measurement still gives the
  // stored 10.
  child->fixedHeight = 25;
  EXPECT_EQ(box.MeasureSize(SIZE{500, 500}).cy, 10);
  box.needsMeasure = true;
  EXPECT_EQ(box.MeasureSize(SIZE{500, 500}).cy, 25);
  // A fixed box never asks its children.
  box.fixedWidth = 40;
  box.fixedHeight = 7;
  EXPECT_EQ(box.MeasureSize(SIZE{500, 500}).cx, 40);
  EXPECT_EQ(box.MeasureSize(SIZE{500, 500}).cy, 7);
}

// The columns come from the width: 250 / 100 gives 2 cells of 125, and a child 50 wide sits (125 -
// 50) / 2 = 37 into its cell, so at 37 and 162. At 251 the first cell is 126 wide, which gives 38
// and 126 + 37 = 163.
TEST(TileLayout, CellsFollowTheItemWidthAndCentreTheirChildren) {
  struct Case {
    LONG width;
    std::vector<RECT> expected;
  } cases[] = {
      {250, {Rect(37, 0, 87, 20), Rect(162, 0, 212, 20), Rect(37, 20, 87, 40)}},
      // The odd pixel widens the first cell of each row.
      {251, {Rect(38, 0, 88, 20), Rect(163, 0, 213, 20), Rect(38, 20, 88, 40)}},
  };
  for (const Case& c : cases) {
    ui::TileBox box;
    box.ApplyAttribute(L"itemsize", L"100,20");
    std::vector<ui::Control*> children;
    for (int i = 0; i < 3; ++i) {
      children.push_back(MakeChild({.width = 50, .height = 20}));
      box.Add(children.back());
    }
    box.SetPosition(Rect(0, 0, c.width, 300));
    auto* layout = static_cast<ui::TileLayout*>(box.GetLayout());
    EXPECT_EQ(layout->GetColumns(), 2);
    for (size_t i = 0; i < children.size(); ++i) {
      EXPECT_EQ(Values(children[i]->position), Values(c.expected[i])) << c.width << " child " << i;
    }
  }
}

// Half of the child margin lies on both sides of a cell. Children are centred both ways: the first
// at 5 + (90 - 20) / 2 = 40 across and (50 - 30) / 2 = 10 down. The floating child occupies no
// cell.
TEST(TileLayout, RowsTakeTheHighestChildAndTheChildMargin) {
  ui::TileBox box;
  box.ApplyAttribute(L"columns", L"2");
  box.ApplyAttribute(L"childmargin", L"10");
  std::vector<ui::Control*> children = {MakeChild({.width = 20, .height = 30}), MakeChild({.width = 20, .height = 50}),
                                        MakeChild({.height = 10}), MakeChild({.width = 5, .height = 5, .floating = true})};
  for (ui::Control* child : children) box.Add(child);
  box.SetPosition(Rect(0, 0, 200, 300));
  // Cells: [5, 95) and [105, 195); the first row is 50 high, the next starts 10 below it.
  EXPECT_EQ(Values(children[0]->position), Values(Rect(40, 10, 60, 40)));
  EXPECT_EQ(Values(children[1]->position), Values(Rect(140, 0, 160, 50)));
  // A stretching child fills its cell's width.
  EXPECT_EQ(Values(children[2]->position), Values(Rect(5, 60, 95, 70)));
  EXPECT_EQ(Values(children[3]->position), Values(Rect(0, 0, 5, 5)));
}

// A value of 0 leaves the earlier 3 in place. Once an item width is set, the count is derived from
// it instead: 200 / 500 is 0, which is raised to 1.
TEST(TileLayout, ColumnsBelowOneAreIgnoredAndADerivedZeroBecomesOne) {
  ui::TileBox box;
  auto* layout = static_cast<ui::TileLayout*>(box.GetLayout());
  box.ApplyAttribute(L"columns", L"3");
  box.ApplyAttribute(L"columns", L"0");
  EXPECT_EQ(layout->GetColumns(), 3);
  box.ApplyAttribute(L"itemsize", L"500,10");
  box.Add(MakeChild({.width = 10, .height = 10}));
  box.SetPosition(Rect(0, 0, 200, 100));
  EXPECT_EQ(layout->GetColumns(), 1);
}

// The fixed width decides the columns, 300 / 100 = 3, so 4 children need 2 rows and the height is
// 80 + 6 + 5 = 91.
TEST(TileLayout, AnAutoHeightCountsRowsOfTheFirstChildsHeight) {
  ui::TileBox box;
  box.fixedWidth = 300;
  box.fixedHeight = ui::kSizeAuto;
  box.ApplyAttribute(L"itemsize", L"100,40");
  box.ApplyAttribute(L"childmargin", L"6");
  box.ApplyAttribute(L"padding", L"0,2,0,3");
  for (int i = 0; i < 4; ++i) box.Add(MakeChild({.width = 80, .height = 40}));
  // 3 columns: 2 rows of 40 with one margin between, plus the padding.
  EXPECT_EQ(box.MeasureSize(SIZE{300, 500}).cy, 2 * 40 + 6 + 5);
}

// A single number sets the left side and is not spread to the others. Scaling at 150 multiplies by
// 1.5, and the content rectangle is the position less the scaled padding: 10 + 3 = 13 on the left,
// 110 - 9 = 101 on the right.
TEST(LayoutAttributes, PartialValuesLeaveTheMissingNumbersAtZero) {
  uitest::ScopedDpi dpi(150);
  ui::VBox box;
  box.ApplyAttribute(L"padding", L"6");
  EXPECT_EQ(Values(box.GetLayout()->GetPadding()), (std::vector<LONG>{9, 0, 0, 0}));
  box.ApplyAttribute(L"padding", L"2,4,6,8");
  EXPECT_EQ(Values(box.GetLayout()->GetPadding()), (std::vector<LONG>{3, 6, 9, 12}));
  box.ApplyAttribute(L"childmargin", L"10");
  EXPECT_EQ(box.GetLayout()->GetChildMargin(), 15);
  box.SetPosition(Rect(10, 10, 110, 110));
  EXPECT_EQ(Values(box.GetContentRect()), (std::vector<LONG>{13, 16, 101, 98}));
}

}  // namespace
