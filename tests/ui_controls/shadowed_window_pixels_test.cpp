// A layered window with the default shadow on real pixels: what it repaints of a changed
// control lands where the control is laid out, so the edges of a dirty rectangle show the
// background around them and a left-aligned text keeps its first letter.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/testing/pixels.h"
#include "platform/testing/presented_windows.h"
#include "platform/testing/user_input.h"
#include "tests/ui_controls/controls_fixture.h"
#include "tests/ui_core/window_test_support.h"
#include "ui/controls/label.h"
#include "ui/core/box_kinds.h"
#include "ui/core/shadow_box.h"

namespace {

constexpr uint32_t kBackground = 0xFF1F1F1F;
constexpr uint32_t kPanel = 0xFF3A6EA5;
constexpr LONG kShadow = 14;

class ShadowedWindowPixelsTest : public controlstest::ControlsTest {
 protected:
  // A 400x300 window whose root, inside the 14-pixel shadow margin, is the background colour
  // with one panel and one left-aligned label on it.
  void Open() {
    ui::UiGlobals::colorTable[L"background"] = kBackground;
    ui::UiGlobals::colorTable[L"panel"] = kPanel;
    ui::UiGlobals::colorTable[L"white"] = 0xFFFFFFFF;
    shadowed_ = wintest::OpenWindow(RECT{100, 100, 500, 400}, true);
    shadowed_->SetShadowAttached(true);
    shadowed_->SetShadowPadding(RECT{kShadow, kShadow, kShadow, kShadow});
    content_ = new ui::Box();
    content_->ApplyAttribute(L"bkcolor", L"background");
    panel_ = new ui::Control();
    panel_->ApplyAttribute(L"bkcolor", L"panel");
    panel_->ApplyAttribute(L"float", L"true");
    content_->Add(panel_);
    label_ = new ui::Label();
    label_->ApplyAttribute(L"float", L"true");
    label_->ApplyAttribute(L"normaltextcolor", L"white");
    label_->SetText(L"Downloading");
    content_->Add(label_);
    const ui::ShadowLook look{true, true, L"", shadowed_->GetShadowPadding()};
    auto* box = static_cast<ui::Box*>(ui::ShadowBox::WrapRoot(look, content_));
    shadowed_->Shadow().box = box;
    shadowed_->SetRoot(box);
    wintest::PaintNow(*shadowed_);
    platform::testing::PumpMessages();
    panel_->SetPosition(RECT{60, 60, 200, 120});
    label_->SetPosition(RECT{60, 160, 300, 184});
  }

  // Invalidates the control alone and lets the window repaint what was invalidated.
  void RepaintOnly(ui::Control* control) {
    control->Invalidate();
    platform::testing::PumpMessages();
  }

  platform::testing::Pixels Shown(const std::string& name) {
    std::optional<platform::testing::PresentedWindow> shown = platform::testing::ReadPresentedWindow(shadowed_->GetHWND());
    EXPECT_TRUE(shown.has_value());
    if (!shown) return {};
    if (const char* dir = std::getenv("CORVANTH_RENDER_PNG_DIR")) {
      // The surface as presented: the window's own fade has not run in a test.
      platform::testing::WritePng(shown->pixels, std::string(dir) + "/" + name + ".png");
    }
    return shown->pixels;
  }

  wintest::WindowPtr shadowed_;
  ui::Box* content_ = nullptr;
  ui::Control* panel_ = nullptr;
  ui::Label* label_ = nullptr;
};

TEST_F(ShadowedWindowPixelsTest, ARepaintedControlLeavesTheBackgroundAroundItsEdgesWhole) {
  Open();
  wintest::PaintNow(*shadowed_);
  platform::testing::PumpMessages();
  // The panel loses its colour, which repaints only its rectangle: every pixel of it, its last
  // row and column too, is the background again.
  panel_->SetBkColor(L"");
  platform::testing::PumpMessages();
  const platform::testing::Pixels pixels = Shown("shadowed_partial");
  ASSERT_EQ(pixels.width, 400);
  for (LONG x = 60; x < 200; ++x) {
    ASSERT_EQ(pixels.At(x, 119), kBackground) << "bottom row, x " << x;
    ASSERT_EQ(pixels.At(x, 60), kBackground) << "top row, x " << x;
  }
  for (LONG y = 60; y < 120; ++y) {
    ASSERT_EQ(pixels.At(199, y), kBackground) << "right column, y " << y;
    ASSERT_EQ(pixels.At(60, y), kBackground) << "left column, y " << y;
  }
  // The root reaches its own right and bottom edges inside the shadow margin.
  EXPECT_EQ(pixels.At(400 - kShadow - 1, 150), kBackground);
  EXPECT_EQ(pixels.At(200, 300 - kShadow - 1), kBackground);
}

TEST_F(ShadowedWindowPixelsTest, ALeftAlignedTextStartsInsideItsControl) {
  Open();
  RepaintOnly(label_);
  const platform::testing::Pixels pixels = Shown("shadowed_label");
  // The first letter's stem is drawn from the label's left edge on, none of it cut by the
  // label's clip, and nothing of the text lies left of the label.
  int inkAtStart = 0;
  for (LONG y = 160; y < 184; ++y) {
    for (LONG x = 60; x < 66; ++x) inkAtStart += pixels.At(x, y) != kBackground;
    for (LONG x = 50; x < 60; ++x) ASSERT_EQ(pixels.At(x, y), kBackground) << x << "," << y;
  }
  EXPECT_GT(inkAtStart, 8) << "the first letter's stem";
}

}  // namespace
