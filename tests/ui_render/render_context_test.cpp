// The surface of a render context: its life cycle, fills with fade on premultiplied pixels,
// clips and origins in logical coordinates, and the alpha passes for layered windows.
#include "tests/ui_render/render_fixture.h"
#include "ui/core/render/auto_clip.h"

namespace rendertest {
namespace {

// At full alpha the straight and premultiplied forms are equal, so tests can compare a pixel read
// back with the very constant they drew.
constexpr DWORD kOpaqueRed = 0xFFFF0000;
constexpr DWORD kOpaqueBlue = 0xFF0000FF;

using ContextTest = RenderTest;

// Resize returns true when it has made a new surface. False for an unchanged size is no failure:
// the old surface and its pixels stay in use. One more column is enough to start again from zeroed
// pixels.
TEST_F(ContextTest, ResizeMakesZeroedSurfacesAndKeepsPixelsAtTheSameSize) {
  std::unique_ptr<ui::IRenderContext> context = factory_.CreateRenderContext();
  EXPECT_EQ(context->GetWidth(), 0);
  ASSERT_TRUE(context->Resize(8, 4, true));
  EXPECT_EQ(context->GetWidth(), 8);
  EXPECT_EQ(context->GetHeight(), 4);
  Pixels fresh = Read(*context);
  for (uint32_t pixel : fresh.argb) EXPECT_EQ(pixel, 0u);

  context->DrawColor(RECT{0, 0, 8, 4}, kOpaqueRed);
  EXPECT_FALSE(context->Resize(8, 4, true));
  EXPECT_EQ(Read(*context).At(3, 2), kOpaqueRed);

  EXPECT_TRUE(context->Resize(9, 4, true));
  EXPECT_EQ(Read(*context).At(3, 2), 0u);
}

// A size of zero or less drops the 4 x 4 surface instead of keeping it. Resize returns false here
// as it does for an unchanged size, so only the width or the bits tell a caller which of the two
// happened.
TEST_F(ContextTest, ResizeToNothingFailsAndLeavesAnEmptyContext) {
  std::unique_ptr<ui::IRenderContext> context = NewContext(4, 4);
  EXPECT_FALSE(context->Resize(0, 5, true));
  EXPECT_FALSE(context->Resize(-3, 5, true));
  EXPECT_EQ(context->GetWidth(), 0);
  EXPECT_EQ(context->GetBits(), nullptr);
  context->DrawColor(RECT{0, 0, 4, 4}, kOpaqueRed);  // lands nowhere, harms nothing
  EXPECT_EQ(context->DetachBitmap(), nullptr);
}

TEST_F(ContextTest, FirstRowInMemoryIsTheTopRow) {
  std::unique_ptr<ui::IRenderContext> context = NewContext(3, 3);
  context->DrawColor(RECT{0, 0, 3, 1}, kOpaqueBlue);
  const auto* bits = static_cast<const uint32_t*>(context->GetBits());
  EXPECT_EQ(bits[0], kOpaqueBlue);
  // Rows of 32-bit pixels have no padding, so index 6 is the start of the third row. In a
  // bottom-up bitmap the blue top row would lie there.
  EXPECT_EQ(bits[3 * 2], 0u);
}

TEST_F(ContextTest, ClearZeroesEveryByte) {
  std::unique_ptr<ui::IRenderContext> context = NewContext(5, 5);
  context->DrawColor(RECT{0, 0, 5, 5}, kOpaqueRed);
  context->Clear();
  for (uint32_t pixel : Read(*context).argb) EXPECT_EQ(pixel, 0u);
}

// `color` is straight ARGB, but the surface stores premultiplied pixels: 0x80FF0000 has red 255
// and is stored with red 255 * 128 / 255 = 128, as 0x80800000.
struct FadeCase {
  DWORD color;
  uint8_t fade;
  uint32_t expected;  // premultiplied
};

class FadeTest : public RenderTest, public testing::WithParamInterface<FadeCase> {};

TEST_P(FadeTest, FillsWithTheFadedColourOnPremultipliedPixels) {
  std::unique_ptr<ui::IRenderContext> context = NewContext(4, 4);
  context->DrawColor(RECT{0, 0, 4, 4}, GetParam().color, GetParam().fade);
  EXPECT_EQ(Read(*context).At(2, 2), GetParam().expected);
}

// The fade multiplies the colour's own alpha. In the fourth case 128 * 128 / 255 = 64.25 is cut to
// 64, and red 255 at that alpha is 64 as well, hence 0x40400000.
INSTANTIATE_TEST_SUITE_P(Fades, FadeTest,
                         testing::Values(FadeCase{0xFFFF0000, 255, 0xFFFF0000},  // unchanged
                                         FadeCase{0xFFFF0000, 128, 0x80800000},  // alpha trunc(255 * 128 / 255)
                                         FadeCase{0x80FF0000, 255, 0x80800000},  // the colour's own alpha
                                         FadeCase{0x80FF0000, 128, 0x40400000},  // trunc(128 * 128 / 255) = 64
                                         FadeCase{0xFF00FF00, 0, 0x00000000}));

TEST_F(ContextTest, ColourByNameUsesTheColourTableAndSkipsEmptyAndUnknownNames) {
  // The colour table is global; RenderTest::TearDown empties it, so the name does not reach other
  // tests.
  ui::UiGlobals::colorTable[L"bk"] = kOpaqueBlue;
  std::unique_ptr<ui::IRenderContext> context = NewContext(4, 1);
  context->DrawColorByName(RECT{0, 0, 1, 1}, L"bk");
  context->DrawColorByName(RECT{1, 0, 2, 1}, L"");
  context->DrawColorByName(RECT{2, 0, 3, 1}, L"nosuchcolour");
  const Pixels pixels = Read(*context);
  EXPECT_EQ(pixels.At(0, 0), kOpaqueBlue);
  EXPECT_EQ(pixels.At(1, 0), 0u);
  EXPECT_EQ(pixels.At(2, 0), 0u);
}

// GDI keeps clip regions in device units, so the window origin has to be taken off the rectangle.
// Left unshifted, the clip would cover device 5..14: (0, 0) would stay empty and (10, 9) would
// turn red.
TEST_F(ContextTest, ClipsAreGivenInLogicalCoordinates) {
  std::unique_ptr<ui::IRenderContext> context = NewContext(20, 20);
  const POINT previous = context->SetWindowOrg(POINT{5, 5});
  EXPECT_EQ(previous.x, 0);
  context->SetClip(RECT{5, 5, 15, 15});  // device (0, 0, 10, 10)
  context->DrawColor(RECT{-100, -100, 100, 100}, kOpaqueRed);
  context->ClearClip();
  const Pixels pixels = Read(*context);
  EXPECT_EQ(pixels.At(0, 0), kOpaqueRed);
  EXPECT_EQ(pixels.At(9, 9), kOpaqueRed);
  EXPECT_EQ(pixels.At(10, 9), 0u);
  EXPECT_EQ(pixels.At(9, 10), 0u);
}

// SetWindowOrg replaces the origin and OffsetWindowOrg adds to it: (2, 3) and (1, 1) make (3, 4).
// Both return the origin in force before the call, which lets a caller put it back.
TEST_F(ContextTest, OriginsOffsetAndReportThePreviousOrigin) {
  std::unique_ptr<ui::IRenderContext> context = NewContext(10, 10);
  context->SetWindowOrg(POINT{2, 3});
  const POINT before = context->OffsetWindowOrg(POINT{1, 1});
  EXPECT_EQ(before.x, 2);
  EXPECT_EQ(before.y, 3);
  EXPECT_EQ(context->GetOffset().x, 3);
  EXPECT_EQ(context->GetOffset().y, 4);
  context->DrawColor(RECT{3, 4, 4, 5}, kOpaqueBlue);  // device (0, 0)
  EXPECT_EQ(Read(*context).At(0, 0), kOpaqueBlue);
}

TEST_F(ContextTest, ClipsNestAndClearInReverseOrder) {
  std::unique_ptr<ui::IRenderContext> context = NewContext(10, 1);
  context->SetClip(RECT{0, 0, 8, 1});
  // A further clip narrows the current one: 0..7 and 4..9 leave 4..7. Clearing it must bring back
  // 0..7, not the whole surface.
  context->SetClip(RECT{4, 0, 10, 1});
  context->DrawColor(RECT{0, 0, 10, 1}, kOpaqueRed);  // only 4..7
  context->ClearClip();
  context->DrawColor(RECT{0, 0, 10, 1}, kOpaqueBlue, 128);  // 0..7 again
  context->ClearClip();
  const Pixels pixels = Read(*context);
  // Pixel 2 missed the red fill and holds only blue at alpha 128. Pixel 5 has that blue over
  // opaque red, 128 + 127 = 255. Pixel 9 lies outside the outer clip in both fills.
  EXPECT_EQ(pixels.At(2, 0), 0x80000080u);
  EXPECT_EQ(A(pixels.At(5, 0)), 255);
  EXPECT_EQ(pixels.At(9, 0), 0u);
}

// A region from CreateRoundRectRgn ends one pixel early on the right and at the bottom. The probes
// at (19, 10) and (10, 19) catch the loss of that last column and row, while (0, 0) and (19, 19)
// check that the rounding itself is there.
TEST_F(ContextTest, RoundClipCutsTheCornersAndKeepsTheRightAndBottomEdges) {
  std::unique_ptr<ui::IRenderContext> context = NewContext(20, 20);
  context->SetRoundClip(RECT{0, 0, 20, 20}, 10, 10);
  context->DrawColor(RECT{0, 0, 20, 20}, kOpaqueRed);
  context->ClearClip();
  const Pixels pixels = Read(*context);
  Keep(pixels, "round_clip");
  EXPECT_EQ(pixels.At(0, 0), 0u);
  EXPECT_EQ(pixels.At(19, 19), 0u);
  EXPECT_EQ(pixels.At(10, 10), kOpaqueRed);
  EXPECT_EQ(pixels.At(10, 0), kOpaqueRed);
  EXPECT_EQ(pixels.At(19, 10), kOpaqueRed);
  EXPECT_EQ(pixels.At(10, 19), kOpaqueRed);
}

TEST_F(ContextTest, CloneCopiesTheWholeSurfaceWhateverTheOrigin) {
  std::unique_ptr<ui::IRenderContext> context = NewContext(6, 6);
  context->DrawColor(RECT{0, 0, 3, 3}, kOpaqueRed);
  // Set after the drawing, so it moves no pixels. A clone that copied from logical (0, 0) would
  // read the source shifted by 2 and differ from it.
  context->SetWindowOrg(POINT{2, 2});
  std::unique_ptr<ui::IRenderContext> clone = context->Clone();
  ASSERT_EQ(clone->GetWidth(), 6);
  EXPECT_EQ(Read(*clone).argb, Read(*context).argb);
}

TEST_F(ContextTest, DetachBitmapHandsOverThePixelsAndEmptiesTheContext) {
  std::unique_ptr<ui::IRenderContext> context = NewContext(4, 4);
  context->DrawColor(RECT{0, 0, 4, 4}, kOpaqueBlue);
  HBITMAP bitmap = context->DetachBitmap();
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(context->GetWidth(), 0);
  EXPECT_EQ(platform::testing::ReadBitmapPixels(bitmap).At(1, 1), kOpaqueBlue);
  // The size is the same as before, but detaching reset it to 0, so Resize builds a surface. If
  // the old size were remembered, the call would count as unchanged and leave the context without
  // one.
  EXPECT_TRUE(context->Resize(4, 4, true));  // a new surface, whatever the size
  EXPECT_EQ(Read(*context).At(1, 1), 0u);
  // The detached bitmap belongs to the caller, who has to delete it.
  EXPECT_TRUE(DeleteObject(bitmap));
}

// The value goes into the colour bytes too, not just alpha: 0x11 gives 0x11111111. Cut to the 4 x
// 4 surface, the rectangle (2, -5, 10, 2) covers x = 2..3 and y = 0..1.
TEST_F(ContextTest, ClearAlphaSetsEveryByteInsideTheClippedRectangle) {
  std::unique_ptr<ui::IRenderContext> context = NewContext(4, 4);
  context->DrawColor(RECT{0, 0, 4, 4}, kOpaqueRed);
  context->ClearAlpha(RECT{2, -5, 10, 2}, 0x11);
  const Pixels pixels = Read(*context);
  EXPECT_EQ(pixels.At(2, 0), 0x11111111u);
  EXPECT_EQ(pixels.At(3, 1), 0x11111111u);
  EXPECT_EQ(pixels.At(1, 0), kOpaqueRed);
  EXPECT_EQ(pixels.At(2, 2), kOpaqueRed);
  // The width here is 1 - 3 = -2, which must not end up as a length to fill.
  context->ClearAlpha(RECT{3, 3, 1, 1}, 0);  // inverted: touches nothing
  EXPECT_EQ(Read(*context).argb, pixels.argb);
}

TEST_F(ContextTest, RestoreAlphaMakesPixelsOpaqueOrKeyedTransparentOutsideTheCorners) {
  std::unique_ptr<ui::IRenderContext> context = NewContext(30, 30);
  context->ClearAlpha(RECT{0, 0, 30, 30}, 0);
  context->DrawColor(RECT{0, 0, 30, 30}, 0x40102030);  // partly transparent everywhere
  // Writes 7 into all four bytes of pixel (15, 15): its alpha then equals the key, and its red of
  // 7 shows later that the colour is kept.
  context->ClearAlpha(RECT{15, 15, 16, 16}, 7);         // a pixel whose alpha is the key
  // The corner sizes of 10 leave 10 x 10 squares at the corners alone, so (5, 5) keeps its 0x40
  // while (15, 5), between two of them, is handled. There alpha 7 turns into 0 and other values
  // into 255.
  context->RestoreAlpha(RECT{0, 0, 30, 30}, RECT{10, 10, 10, 10}, 7);
  const Pixels pixels = Read(*context);
  EXPECT_EQ(A(pixels.At(5, 5)), 0x40);    // top-left corner square untouched
  EXPECT_EQ(A(pixels.At(25, 25)), 0x40);  // bottom-right likewise
  EXPECT_EQ(A(pixels.At(15, 5)), 255);    // partly transparent becomes opaque
  EXPECT_EQ(A(pixels.At(5, 15)), 255);
  EXPECT_EQ(A(pixels.At(15, 15)), 0);     // the key becomes transparent
  EXPECT_EQ(R(pixels.At(15, 15)), 7);     // colour bytes stay
}

// Fresh pixels have alpha 0, equal to the key, and would stay transparent if 0 were matched like
// other keys. They must turn opaque instead, so key 0 works as no key.
TEST_F(ContextTest, RestoreAlphaWithKeyZeroMakesEverythingOpaque) {
  std::unique_ptr<ui::IRenderContext> context = NewContext(4, 4);
  context->RestoreAlpha(RECT{0, 0, 4, 4}, RECT{0, 0, 0, 0}, 0);
  for (uint32_t pixel : Read(*context).argb) EXPECT_EQ(A(pixel), 255);
}

TEST_F(ContextTest, AlphaBlendCompositesPremultipliedSourceOverWithConstantAlpha) {
  std::unique_ptr<ui::IRenderContext> target = NewContext(4, 4);
  std::unique_ptr<ui::IRenderContext> source = NewContext(4, 4);
  target->DrawColor(RECT{0, 0, 4, 4}, kOpaqueBlue);
  source->DrawColor(RECT{0, 0, 4, 4}, 0x80FF0000);  // premultiplied 0x80800000
  // Each channel becomes source + target * (255 - source alpha) / 255. With alpha 128 that is red
  // 128 and blue 255 * 127 / 255 = 127; the last argument, 255, leaves the source at full
  // strength.
  EXPECT_TRUE(target->AlphaBlend(0, 0, 2, 2, source->GetDC(), 0, 0, 2, 2, 255));
  const uint32_t blended = Read(*target).At(1, 1);
  EXPECT_EQ(A(blended), 255);
  EXPECT_NEAR(R(blended), 128, 1);
  EXPECT_NEAR(B(blended), 127, 1);
  EXPECT_EQ(Read(*target).At(3, 3), kOpaqueBlue);
  // A source part beyond the source bitmap is refused, as GDI does.
  EXPECT_FALSE(target->AlphaBlend(0, 0, 2, 2, source->GetDC(), 3, 3, 2, 2, 255));
}

// Where AlphaBlend mixes, BitBlt replaces: the half-transparent red lands on the opaque blue with
// its own alpha of 0x80. Target (1, 1) takes source (0, 0), so (0, 0) stays blue.
TEST_F(ContextTest, BitBltCopiesAllFourBytes) {
  std::unique_ptr<ui::IRenderContext> target = NewContext(4, 4);
  std::unique_ptr<ui::IRenderContext> source = NewContext(4, 4);
  target->DrawColor(RECT{0, 0, 4, 4}, kOpaqueBlue);
  source->DrawColor(RECT{0, 0, 4, 4}, 0x80FF0000);
  EXPECT_TRUE(target->BitBlt(1, 1, 2, 2, source->GetDC(), 0, 0));
  EXPECT_EQ(Read(*target).At(1, 1), 0x80800000u);
  EXPECT_EQ(Read(*target).At(0, 0), kOpaqueBlue);
}

TEST_F(ContextTest, SaveAndRestoreDcReturnToTheSavedClip) {
  std::unique_ptr<ui::IRenderContext> context = NewContext(4, 1);
  EXPECT_GT(context->SaveDC(), 0);
  context->SetClip(RECT{0, 0, 1, 1});
  // The clip is part of the saved DC state, so this removes it without a ClearClip. If it
  // survived, pixel 3 would stay empty.
  context->RestoreDC();
  context->DrawColor(RECT{0, 0, 4, 1}, kOpaqueRed);
  EXPECT_EQ(Read(*context).At(3, 0), kOpaqueRed);
}

// A new context starts out not transparent. The setter returns the old value, so a caller can
// change the flag for a while and then restore it.
TEST_F(ContextTest, RenderTransparentReturnsThePreviousValue) {
  std::unique_ptr<ui::IRenderContext> context = NewContext(1, 1);
  EXPECT_FALSE(context->IsRenderTransparent());
  EXPECT_FALSE(context->SetRenderTransparent(true));
  EXPECT_TRUE(context->SetRenderTransparent(false));
}

TEST_F(ContextTest, AutoClipClipsForItsScope) {
  std::unique_ptr<ui::IRenderContext> context = NewContext(4, 1);
  {
    ui::AutoClip clip(context.get(), RECT{0, 0, 2, 1});
    context->DrawColor(RECT{0, 0, 4, 1}, kOpaqueRed);
  }
  {
    // With false as the last argument the object sets no clip. Column 3 lies outside both
    // rectangles, so blue there proves two things: the first clip ended with its block, and this
    // one was not applied.
    ui::AutoClip notClipped(context.get(), RECT{0, 0, 1, 1}, false);
    context->DrawColor(RECT{3, 0, 4, 1}, kOpaqueBlue);
  }
  const Pixels pixels = Read(*context);
  EXPECT_EQ(pixels.At(1, 0), kOpaqueRed);
  EXPECT_EQ(pixels.At(2, 0), 0u);
  EXPECT_EQ(pixels.At(3, 0), kOpaqueBlue);
}

}  // namespace
}  // namespace rendertest
