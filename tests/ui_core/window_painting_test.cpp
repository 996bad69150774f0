// Painting a window through a recording render context: the layout deferred to the paint, the
// update rectangle as the clip, the whole surface after a resize, the alpha passes of layered
// windows, windows that size themselves to an "auto" root, and layered windows reaching past
// the screens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ui_core/ui_test_support.h"
#include "tests/ui_core/window_test_support.h"
#include "ui/core/layout.h"

namespace {

using uitest::Rect;
using uitest::RectText;
using uitest::Values;
using wintest::Place;
using wintest::WindowPtr;

// These tests read what a paint drew, so the fixture gives them a colour the root's background can
// resolve. PaintPart then limits a second paint to one known rectangle.
class WindowPainting : public wintest::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // The table is static and outlives the test, which is why TearDown empties it again.
    ui::UiGlobals::colorTable[L"white"] = 0xFFFFFFFF;
  }
  void TearDown() override {
    ui::UiGlobals::colorTable.clear();
    WindowTest::TearDown();
  }

  // Paints what is invalid now and returns the recorded calls of that paint.
  std::vector<uitest::DrawCall> PaintPart(ui::Window& window, RECT part) {
    uitest::RecordingContext* context = ContextOf(window);
    context->calls.clear();
    // InvalidateRect adds to whatever is already invalid, so the old region goes first. Otherwise
    // a leftover whole-window region would swallow the small part.
    ValidateRect(window.GetHWND(), nullptr);
    InvalidateRect(window.GetHWND(), &part, FALSE);
    // Sending rather than posting runs the paint before the call returns, so the calls can be read
    // without pumping messages.
    SendMessageW(window.GetHWND(), WM_PAINT, 0, 0);
    return context->calls;
  }
};

TEST_F(WindowPainting, ANormalWindowPaintsOnlyTheUpdateRectangle) {
  WindowPtr window = OpenWithRoot();
  root->SetBkColor(L"white");
  // The first paint sizes the surface and paints it whole. Only the second one can show the clip
  // shrinking to the 70 x 30 part.
  wintest::PaintNow(*window);
  const auto calls = PaintPart(*window, Rect(50, 60, 120, 90));
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.front().what, "clip");
  EXPECT_EQ(RectText(calls.front().rect), "50,60,120,90");
  const auto draws = ContextOf(*window)->Draws();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(RectText(draws[0].rect), "50,60,120,90");
  EXPECT_TRUE(ContextOf(*window)->Calls("clearalpha").empty());
  // The paint has to validate its region, or the system would keep producing WM_PAINT.
  EXPECT_FALSE(GetUpdateRect(window->GetHWND(), nullptr, FALSE));
}

TEST_F(WindowPainting, AResizedSurfaceIsPaintedWhole) {
  WindowPtr window = OpenWithRoot();
  root->SetBkColor(L"white");
  wintest::PaintNow(*window);
  EXPECT_EQ(ContextOf(*window)->resizes, 1);
  // The new size differs from the 400 x 300 the surface was made for, so the next paint has to
  // resize it.
  SetWindowPos(window->GetHWND(), nullptr, 0, 0, 500, 350, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  const auto calls = PaintPart(*window, Rect(50, 60, 120, 90));
  EXPECT_EQ(ContextOf(*window)->resizes, 2);
  ASSERT_FALSE(calls.empty());
  // Only 70 x 30 pixels were invalid, yet the clip covers all 500 x 350, because the resized
  // surface has to be filled completely.
  EXPECT_EQ(RectText(calls.front().rect), "0,0,500,350");
}

TEST_F(WindowPainting, TheSurfaceIsRenderTransparentOnlyWithoutAShadow) {
  for (bool shadow : {false, true}) {
    WindowPtr window = OpenWithRoot();
    window->SetShadowAttached(shadow);
    wintest::PaintNow(*window);
    EXPECT_EQ(ContextOf(*window)->transparent, !shadow);
  }
}

TEST_F(WindowPainting, ALayeredWindowClearsAndRestoresTheAlphaOfWhatItPaints) {
  // The rows take the three sources of a restored rectangle in a 400 x 300 window. The shadow
  // padding of 14 gives 14,14,386,286. The corner {2, 3, 4, 5} gives 400 - 4 = 396 and 300 - 5 =
  // 295. The dialog row agrees with a centred 200 x 100 area, 100,100,300,200, shrunk by its
  // edging to 101,102,297,196.
  const struct {
    const char* what;
    bool shadow;
    RECT alphaFixCorner;
    SIZE previousInitial;
    RECT edging;
    const char* restored;  // null: nothing restored
    const char* insets;
  } cases[] = {
      {"shadow", true, {}, {}, {}, "14,14,386,286", "15,15,15,15"},
      {"alpha fix corner", false, {2, 3, 4, 5}, {}, {}, "2,3,396,295", "0,0,0,0"},
      {"expanded dialog", false, {}, {200, 100}, {1, 2, 3, 4}, "101,102,297,196", "0,0,0,0"},
      {"none of these", false, {}, {}, {}, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WindowPtr window = OpenWithRoot(RECT{100, 100, 500, 400}, true);
    window->SetShadowAttached(c.shadow);
    if (c.shadow) root->GetLayout()->SetPadding(window->GetShadowPadding(), false);
    // Sizes() gives access to the window's own values, so they must be set before the paint that
    // reads them.
    window->Sizes().alphaFixCorner = c.alphaFixCorner;
    window->Sizes().previousInitial = c.previousInitial;
    window->Sizes().edging = c.edging;
    wintest::PaintNow(*window);
    uitest::RecordingContext* context = ContextOf(*window);
    const auto cleared = context->Calls("clearalpha");
    ASSERT_EQ(cleared.size(), 1u);
    EXPECT_EQ(RectText(cleared[0].rect), "0,0,400,300");
    EXPECT_EQ(cleared[0].fade, 0);
    const auto restored = context->Calls("restorealpha");
    // With nothing restored both expected strings are null, so the row ends here before they are
    // compared.
    if (!c.restored) {
      EXPECT_TRUE(restored.empty());
      continue;
    }
    ASSERT_EQ(restored.size(), 1u);
    EXPECT_EQ(RectText(restored[0].rect), c.restored);
    // The restoring call records its insets in the source rectangle.
    EXPECT_EQ(RectText(restored[0].source), c.insets);
  }
}

TEST_F(WindowPainting, ALayeredWindowPastTheScreenEdgePaintsItsHiddenPartToo) {
  WindowPtr window = OpenWithRoot(RECT{-200, 100, 200, 400}, true);
  wintest::PaintNow(*window);
  // What the system asks to paint ends at the screen's edge.
  const auto calls = PaintPart(*window, Rect(200, 0, 400, 300));
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(RectText(calls.front().rect), "0,0,400,300");
  // Away from the edge the update rectangle stays as it was.
  const auto inner = PaintPart(*window, Rect(250, 10, 300, 60));
  EXPECT_EQ(RectText(inner.front().rect), "250,10,300,60");
}

TEST_F(WindowPainting, ARelayoutRequestIsArrangedAtTheNextPaint) {
  WindowPtr window = OpenWithRoot();
  auto* control = Place(root, L"c", Rect(10, 10, 60, 30));
  wintest::PaintNow(*window);
  EXPECT_EQ(Values(control->GetPosition()), (std::vector<LONG>{10, 10, 60, 30}));
  // The new width only marks the layout as needed. The position keeps its right edge at 60 until
  // the paint moves it to 10 + 100 = 110.
  control->SetFixedWidth(100, true, false);
  EXPECT_EQ(Values(control->GetPosition()), (std::vector<LONG>{10, 10, 60, 30}));
  EXPECT_TRUE(window->IsLayoutNeeded());
  wintest::PaintNow(*window);
  EXPECT_EQ(Values(control->GetPosition()), (std::vector<LONG>{10, 10, 110, 30}));
  EXPECT_FALSE(window->IsLayoutNeeded());
}

// A root whose content measures 250 x 180.
class MeasuredRoot : public ui::Box {
 public:
  // The available size is ignored, so only the limits can change the result.
  SIZE MeasureSize(SIZE) override { return SIZE{250, 180}; }
};

TEST_F(WindowPainting, AWindowTakesTheSizeOfItsAutoSizedRootWithinItsLimits) {
  // A minimum of -1 raises nothing. Minimum 300 x 200 lifts the measured 250 x 180 to 300 x 200,
  // and maximum 200 x 150 cuts it to 200 x 150.
  const struct {
    const char* what;
    int32_t minWidth, minHeight, maxWidth, maxHeight;
    SIZE expected;
  } cases[] = {
      {"measured", -1, -1, ui::kDefaultMaxSize, ui::kDefaultMaxSize, {250, 180}},
      {"minimum", 300, 200, ui::kDefaultMaxSize, ui::kDefaultMaxSize, {300, 200}},
      {"maximum", -1, -1, 200, 150, {200, 150}},
      // "stretch" and "auto" maxima limit nothing: never a negative size.
      {"stretch maximum", -1, -1, ui::kSizeStretch, ui::kSizeStretch, {250, 180}},
      {"auto maximum", -1, -1, ui::kSizeAuto, ui::kSizeAuto, {250, 180}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WindowPtr window = wintest::OpenWindow();
    auto* measured = new MeasuredRoot;
    measured->fixedWidth = ui::kSizeAuto;
    measured->fixedHeight = ui::kSizeAuto;
    measured->minWidth = c.minWidth;
    measured->minHeight = c.minHeight;
    measured->maxWidth = c.maxWidth;
    measured->maxHeight = c.maxHeight;
    window->SetRoot(measured);
    // The window is resized during this paint, so the root and its limits must be in place before
    // it.
    wintest::PaintNow(*window);
    RECT rect = {};
    GetWindowRect(window->GetHWND(), &rect);
    EXPECT_EQ(rect.left, 100);
    EXPECT_EQ(rect.right - rect.left, c.expected.cx);
    EXPECT_EQ(rect.bottom - rect.top, c.expected.cy);
    // The surface has to follow the size the window took in the same paint, not the one it was
    // opened with.
    EXPECT_EQ(ContextOf(*window)->width, c.expected.cx);
  }
}

TEST_F(WindowPainting, AMinimisedWindowOrOneWithoutRootOnlyValidates) {
  // This window gets no root, so there is nothing to arrange or draw. The paint still has to
  // validate the region, and the surface is not sized.
  WindowPtr window = wintest::OpenWindow();
  wintest::PaintNow(*window);
  EXPECT_FALSE(GetUpdateRect(window->GetHWND(), nullptr, FALSE));
  EXPECT_EQ(ContextOf(*window)->resizes, 0);
}

TEST_F(WindowPainting, FadeFramesInvalidateTheRootAndAskALayeredWindowToPaint) {
  WindowPtr window = OpenWithRoot(RECT{100, 100, 500, 400}, true);
  wintest::PaintNow(*window);
  // With the region emptied first, the full rectangle found below can only come from the fade
  // frame.
  ValidateRect(window->GetHWND(), nullptr);
  window->OnFadeFrame(128);
  EXPECT_EQ(window->GetWindowAlpha(), 128);
  RECT update = {};
  EXPECT_TRUE(GetUpdateRect(window->GetHWND(), &update, FALSE));
  EXPECT_EQ(RectText(update), "0,0,400,300");
  MSG message = {};
  // PM_NOREMOVE only looks: WM_PAINT is reported as long as the window has an invalid region.
  EXPECT_TRUE(PeekMessageW(&message, window->GetHWND(), WM_PAINT, WM_PAINT, PM_NOREMOVE));
}

}  // namespace
