/*
 * Covers what a control does by itself and inside a window's tree: sizing, placing, asking for a
 * relayout, focus, searching and tooltips. The window tests build a tree, hand its root to a
 * TestWindow and watch what reaches the window, such as the repaint area, the layout flag or the
 * focus control. Setup can leave marks there too, so some tests clear them before the step they
 * check.
 */
#include <gtest/gtest.h>

#include "tests/ui_core/ui_test_support.h"
#include "ui/core/language_table.h"
#include "ui/core/ui_globals.h"

namespace {

using uitest::Rect;
using uitest::Values;
using ui::Control;
using ui::EventKind;

TEST(ControlSize, FixedSizesIgnoreValuesBelowAutoAndScalePixels) {
  uitest::ScopedDpi dpi(150);
  Control control;
  // -3 is ignored and the initial -1 stays; -2 is a marker and is kept unscaled, while 20 becomes
  // 30 at a scale of 1.5.
  control.SetFixedWidth(-3, true, true);
  EXPECT_EQ(control.fixedWidth, -1);
  control.SetFixedWidth(-2, true, true);
  EXPECT_EQ(control.fixedWidth, -2);
  control.SetFixedWidth(20, true, true);
  EXPECT_EQ(control.fixedWidth, 30);
  control.SetFixedHeight(20, false);
  EXPECT_EQ(control.fixedHeight, 20);
}

TEST(ControlSize, AnAutoControlMeasuresItsImageAndASourceRectFixesItsSize) {
  uitest::ScopedDpi dpi(150);
  // Gives a 20 x 10 image for any path, which measures 30 x 15 at this scale. The hook is static,
  // so the test resets it at the end.
  ui::UiGlobals::imageDecoder = [](const std::wstring&) {
    auto image = std::make_unique<ui::ImageInfo>();
    image->width = 20;
    image->height = 10;
    return image;
  };
  Control empty;
  empty.ApplyAttribute(L"width", L"auto");
  empty.ApplyAttribute(L"height", L"auto");
  EXPECT_EQ(empty.MeasureSize(SIZE{500, 500}).cx, 0);

  Control pictured;
  pictured.ApplyAttribute(L"width", L"auto");
  pictured.ApplyAttribute(L"height", L"auto");
  pictured.ApplyAttribute(L"bkimage", L"C:\\bg.png");
  SIZE size = pictured.MeasureSize(SIZE{500, 500});
  EXPECT_EQ(size.cx, 30);
  EXPECT_EQ(size.cy, 15);

  Control cut;
  cut.ApplyAttribute(L"width", L"auto");
  cut.ApplyAttribute(L"height", L"auto");
  // The source rectangle, 40 x 20, decides the size rather than the image: scaled it is 60 x 30.
  cut.ApplyAttribute(L"normalimage", L"file='C:\\sheet.png' source='0,0,40,20'");
  size = cut.MeasureSize(SIZE{500, 500});
  EXPECT_EQ(size.cx, 60);
  EXPECT_EQ(size.cy, 30);
  EXPECT_EQ(cut.fixedWidth, 60) << "the measured cut-out replaces the auto size for good";
  ui::UiGlobals::imageDecoder = nullptr;
}

TEST(ControlPosition, ResizeOncePerChangeAndRepaintOldAndNewArea) {
  uitest::TestWindow window;
  auto* root = new ui::Box;
  window.SetRoot(root);
  root->SetPosition(Rect(0, 0, 800, 600));
  auto* control = new Control;
  root->Add(control);
  // Takes away the area collected during setup, so the next TakeUpdate shows only what moving the
  // control adds.
  window.TakeUpdate();
  int resizes = 0;
  control->AttachEvent(EventKind::Resize, [&](ui::EventArgs*) {
    if (++resizes == 1) control->SetPosition(Rect(10, 10, 60, 40));  // re-entry raises no second event
    return true;
  });
  control->SetPosition(Rect(10, 10, 60, 40));
  EXPECT_EQ(resizes, 1);
  EXPECT_EQ(Values(window.TakeUpdate()), Values(Rect(10, 10, 60, 40)));
  control->SetPosition(Rect(10, 10, 60, 40));
  EXPECT_EQ(resizes, 1);
  EXPECT_TRUE(ui::IsRectEmpty(window.TakeUpdate()));
  // Right and bottom lie before left and top, so they are raised to 100 and the control becomes
  // empty. That is still a change and raises the event.
  control->SetPosition(Rect(100, 100, 90, 90));
  EXPECT_EQ(resizes, 2);
  EXPECT_EQ(Values(control->position), Values(Rect(100, 100, 100, 100)));
  EXPECT_EQ(Values(window.TakeUpdate()), Values(Rect(10, 10, 60, 40))) << "an empty rectangle adds no area";
  control->SetPosition(Rect(70, 50, 90, 90));
  EXPECT_EQ(Values(window.TakeUpdate()), Values(Rect(70, 50, 90, 90)));
}

TEST(ControlPosition, WithoutShadowOffsetThePositionIsRelativeToTheContent) {
  uitest::TestWindow window;
  window.SetShadowAttached(true);
  window.SetShadowPadding(Rect(14, 14, 14, 14));
  auto* root = new Control;
  window.SetRoot(root);
  root->SetPosition(Rect(20, 30, 40, 50));
  // The left and top shadow padding shift the whole rectangle: 20 - 14 = 6 and 40 - 14 = 26.
  EXPECT_EQ(Values(root->GetPosition(false)), Values(Rect(6, 16, 26, 36)));
  EXPECT_EQ(Values(root->GetPosition(true)), Values(Rect(20, 30, 40, 50)));
}

TEST(ControlRelayout, ClimbsThroughAutoSizedAncestorsToTheFirstFixedOne) {
  uitest::TestWindow window;
  auto* root = new ui::Box;
  auto* fixed = new ui::Box;
  auto* autoBox = new ui::Box;
  auto* leaf = new Control;
  root->Add(fixed);
  fixed->Add(autoBox);
  autoBox->Add(leaf);
  window.SetRoot(root);
  fixed->ApplyAttribute(L"width", L"200");
  autoBox->ApplyAttribute(L"width", L"auto");
  root->SetPosition(Rect(0, 0, 800, 600));
  // The list type is spelled out because it cannot be deduced from pointers of different types.
  // With the flags cleared, the checks below see only what hiding the leaf sets.
  for (ui::PlaceHolder* node : std::initializer_list<ui::PlaceHolder*>{root, fixed, autoBox, leaf}) {
    node->needsMeasure = false;
    node->needsArrange = false;
  }
  window.SetLayoutNeeded(false);

  leaf->SetVisible(false);
  EXPECT_TRUE(autoBox->needsMeasure);
  EXPECT_TRUE(fixed->needsArrange) << "the first fixed ancestor arranges the change";
  EXPECT_FALSE(root->needsArrange);
  EXPECT_TRUE(window.IsLayoutNeeded());

  // With every ancestor auto-sized, the root takes the relayout.
  fixed->ApplyAttribute(L"width", L"auto");
  // One auto axis is enough for the climb to pass a box: fixed is now auto in width only. The root
  // is marked because nothing lies above it.
  root->ApplyAttribute(L"height", L"auto");
  root->needsArrange = false;
  leaf->SetVisible(true);
  EXPECT_TRUE(root->needsArrange);
}

TEST(ControlVisibility, HidingTheFocusControlClearsTheWindowsFocus) {
  uitest::TestWindow window;
  auto* root = new ui::Box;
  auto* edit = new Control;
  auto* other = new Control;
  root->Add(edit);
  root->Add(other);
  window.SetRoot(root);
  edit->RequestFocus();
  EXPECT_EQ(window.GetFocusControl(), edit);
  EXPECT_TRUE(edit->HasFocus());
  edit->SetVisible(false);
  EXPECT_EQ(window.GetFocusControl(), nullptr);
  edit->SetVisible(true);
  // Showing the control again does not give back the focus it lost when hidden.
  EXPECT_EQ(window.GetFocusControl(), nullptr);
  other->ApplyAttribute(L"nofocus", L"false");
  edit->RequestFocus();
  other->RequestFocus();
  EXPECT_EQ(window.GetFocusControl(), edit) << "a nofocus control leaves the focus where it was";
}

// Returning null keeps the search going, so the count covers the controls that pass the flags; a
// non-null result ends it.
Control* CountVisitor(Control*, void* data) {
  ++*static_cast<int*>(data);
  return nullptr;
}

TEST(ControlFind, FlagsSkipInvisibleDisabledAndMissedControls) {
  uitest::TestWindow window;
  auto* root = new ui::Box;
  auto* hidden = new Control;
  auto* disabled = new Control;
  auto* under = new Control;
  auto* top = new Control;
  for (Control* child : {hidden, disabled, under, top}) root->Add(child);
  window.SetRoot(root);
  hidden->SetVisible(false);
  disabled->SetEnabled(false);
  // Placing a box arranges its children, so the root goes first; done later, it would overwrite
  // the positions set by hand.
  root->SetPosition(Rect(0, 0, 100, 100));
  under->SetPosition(Rect(0, 0, 50, 50));
  disabled->SetPosition(Rect(60, 60, 70, 70));
  top->SetPosition(Rect(10, 10, 30, 30));
  int count = 0;
  root->FindMatching(&CountVisitor, &count, 0);
  EXPECT_EQ(count, 5);
  count = 0;
  root->FindMatching(&CountVisitor, &count, ui::kFindVisible | ui::kFindEnabled);
  EXPECT_EQ(count, 3);
  // The point lies in root, under and top. The hit test tries children before their parent, and
  // kFindTopFirst begins with the one added last.
  POINT point{20, 20};
  auto hit = [](Control* c, void*) { return c; };
  EXPECT_EQ(root->FindMatching(hit, &point, ui::kFindVisible | ui::kFindHitTest | ui::kFindTopFirst), top);
  EXPECT_EQ(root->FindMatching(hit, &point, ui::kFindVisible | ui::kFindHitTest), under);
  // A control that refuses the mouse is passed over by the hit test, so the one beneath is found.
  top->SetAcceptsMouse(false);
  EXPECT_EQ(root->FindMatching(hit, &point, ui::kFindVisible | ui::kFindHitTest | ui::kFindTopFirst), under);
}

TEST(ControlTooltip, LineBreaksAndLanguageKeys) {
  Control control;
  control.SetTooltipText(L"one<n>two");
  EXPECT_EQ(control.TooltipText(), L"one\r\ntwo");
  Control keyed;
  ui::LanguageTable::Instance().SetText(L"STRING_TIP", L"Tip");
  keyed.SetTooltipTextId(L"STRING_TIP");
  EXPECT_EQ(keyed.TooltipText(), L"Tip");
  // A missing key gives an empty text, neither the key itself nor the earlier Tip.
  keyed.SetTooltipTextId(L"STRING_MISSING");
  EXPECT_EQ(keyed.TooltipText(), L"");
}

}  // namespace
