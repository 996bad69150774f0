/*
 * Checks how a window root is wrapped in a box that leaves room for a shadow, and when that box
 * paints. WrapRoot either hands back the root or returns a new parent whose size is the root's
 * plus the padding. The layout test then positions the box and reads the root's place inside it,
 * while the paint test looks for any drawing recorded for a given dirty rectangle.
 */
#include <gtest/gtest.h>

#include <memory>

#include "tests/ui_core/recording_context.h"
#include "tests/ui_core/ui_test_support.h"
#include "ui/core/shadow_box.h"
#include "ui/core/ui_globals.h"

namespace {

using uitest::Rect;

// The padding is 14 on each side, so a wrapped fixed size grows by 28 in both directions.
ui::ShadowLook Look(bool attached) {
  ui::ShadowLook look;
  look.attached = attached;
  look.defaultImage = true;
  look.padding = Rect(14, 14, 14, 14);
  return look;
}

TEST(ShadowBox, AWindowWithoutShadowKeepsItsRoot) {
  auto root = std::make_unique<ui::Control>();
  // The same pointer comes back, so root still owns the control and nothing else may delete it.
  EXPECT_EQ(ui::ShadowBox::WrapRoot(Look(false), root.get()), root.get());
  EXPECT_EQ(root->GetParent(), nullptr);
}

TEST(ShadowBox, TheBoxIsTheRootPlusTheMarginsAndStretchesWithIt) {
  struct Case {
    // 800 + 14 + 14 gives 828 and 600 + 14 + 14 gives 628. Stretch is a marker, not a length, so
    // no padding is added to it.
    int32_t width, height;
    int32_t expectedWidth, expectedHeight;
  } cases[] = {{800, 600, 828, 628}, {ui::kSizeStretch, ui::kSizeStretch, ui::kSizeStretch, ui::kSizeStretch}};
  for (const Case& c : cases) {
    auto* root = new ui::Control();
    root->fixedWidth = c.width;
    root->fixedHeight = c.height;
    // Only the outer control goes into a unique_ptr, because the root is now its child.
    std::unique_ptr<ui::Control> wrapped(ui::ShadowBox::WrapRoot(Look(true), root));
    auto* box = dynamic_cast<ui::ShadowBox*>(wrapped.get());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetItemAt(0), root);
    EXPECT_EQ(box->fixedWidth, c.expectedWidth);
    EXPECT_EQ(box->fixedHeight, c.expectedHeight);
    // Rounded to the default image's inner edge, and painted where it is laid out.
    EXPECT_EQ(root->borderRound.cx, 3);
    EXPECT_EQ(root->borderRound.cy, 3);
    EXPECT_EQ(root->renderOffset.x, 0);
    EXPECT_EQ(root->renderOffset.y, 0);
    box->SetPosition(Rect(0, 0, 828, 628));
    // The root is inset by the padding: 828 - 14 is 814 and 628 - 14 is 614.
    EXPECT_EQ(uitest::Values(root->position), uitest::Values(Rect(14, 14, 814, 614)));
  }
  auto* automatic = new ui::Control();
  automatic->fixedWidth = ui::kSizeAuto;
  automatic->fixedHeight = 100;
  std::unique_ptr<ui::Control> wrapped(ui::ShadowBox::WrapRoot(Look(true), automatic));
  EXPECT_EQ(wrapped->fixedWidth, ui::kSizeAuto);
  // Each direction is handled by itself: the automatic width stays a marker while 100 grows to
  // 128.
  EXPECT_EQ(wrapped->fixedHeight, 128);
}

TEST(ShadowBox, OnlyARepaintReachingTheMarginDrawsTheShadow) {
  ui::UiGlobals::colorTable[L"shadow"] = 0xFF102030;
  std::unique_ptr<ui::Control> wrapped(ui::ShadowBox::WrapRoot(Look(true), new ui::Control()));
  wrapped->SetBkColor(L"shadow");
  wrapped->SetPosition(Rect(0, 0, 828, 628));
  struct Case {
    RECT dirty;
    // The second rectangle is exactly the root's area and still needs no shadow; the third begins
    // at x 5, inside the left margin of 0 to 14.
    bool shadow;
  } cases[] = {{Rect(300, 300, 340, 330), false}, {Rect(14, 14, 814, 614), false}, {Rect(5, 300, 40, 330), true}};
  for (const Case& c : cases) {
    uitest::RecordingContext context;
    wrapped->Paint(&context, c.dirty);
    EXPECT_EQ(!context.Draws().empty(), c.shadow) << uitest::RectText(c.dirty);
  }
  // The colour table is static and would otherwise keep this entry for later tests.
  ui::UiGlobals::colorTable.clear();
}

}  // namespace
