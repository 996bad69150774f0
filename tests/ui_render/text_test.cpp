// Text drawn and measured through the render context: the DrawText style bits turned into
// GDI+ string formats, measuring with and without limits, the alpha of text, and Thai, Arabic
// and Japanese shaped with the fonts Debian carries.
#include "tests/ui_render/render_fixture.h"

namespace rendertest {
namespace {

constexpr DWORD kInk = 0xFF000000;
// On one line this text is expected to measure more than 150 pixels, so it overflows every
// rectangle and limit from 60 to 120 pixels used below. A shorter text would fit, and the
// wrapping, clipping and ellipsis tests would then prove nothing.
const std::wstring kLong = L"Update the game to the newest version now";

class TextTest : public ScriptTextTest<14, 16> {
 protected:
  // Passes style and fade straight to DrawText and returns the pixels of the whole surface, not
  // just those of rect. Tests make the surface larger than rect when they need to see ink that
  // leaves it.
  Pixels Draw(int width, int height, const RECT& rect, const std::wstring& text, const std::wstring& font,
              UINT style, uint8_t fade = 255, DWORD color = kInk) {
    std::unique_ptr<ui::IRenderContext> context = NewContext(width, height);
    context->DrawText(rect, text, color, font, style, fade);
    return Read(*context);
  }

  // A 1 x 1 surface is enough because the result must depend on limit alone. The tests expect
  // widths above 150 pixels from it, which a measurement bounded by the surface could not give.
  RECT Measure(const std::wstring& text, const std::wstring& font, UINT style, int limit) {
    std::unique_ptr<ui::IRenderContext> context = NewContext(1, 1);
    return context->MeasureText(text, font, style, limit);
  }
};

TEST_F(TextTest, TextIsNeverDrawnFullyOpaqueAndFadesWithTheFade) {
  const RECT rect = {0, 0, 100, 30};
  const Pixels opaque = Draw(100, 30, rect, L"WWW", kLatin, 0);
  // Letter edges are only partly covered, so the test takes the highest alpha of the picture. Even
  // with an opaque colour and a fade of 255 it must stop at 254.
  uint8_t most = 0;
  for (uint32_t pixel : opaque.argb) most = std::max(most, A(pixel));
  EXPECT_EQ(most, 254);
  const Pixels faded = Draw(100, 30, rect, L"WWW", kLatin, 0, 0);
  // A fade of 0 must leave the colour channels at zero too, not just the alpha.
  for (uint32_t pixel : faded.argb) EXPECT_EQ(pixel, 0u);
}

// A font name that is not known must draw nothing; falling back to another face would leave ink
// and fail here.
TEST_F(TextTest, NothingIsDrawnForEmptyTextOrAnUnknownFont) {
  const RECT rect = {0, 0, 50, 20};
  for (uint32_t pixel : Draw(50, 20, rect, L"", kLatin, 0).argb) EXPECT_EQ(pixel, 0u);
  for (uint32_t pixel : Draw(50, 20, rect, L"abc", L"nosuchfont", 0).argb) EXPECT_EQ(pixel, 0u);
}

struct PlacementCase {
  const char* name;
  UINT style;
  // Where the ink's box must lie inside the 200 x 60 rectangle (10, 10, 210, 70).
  LONG minLeft, maxRight, minTop, maxBottom;
};

class PlacementTest : public TextTest, public testing::WithParamInterface<PlacementCase> {};

// The surface leaves a margin of 10 pixels around the rectangle, so ink placed outside it still
// shows in the box. The ASSERT stops the test when nothing was drawn, since the bounds would mean
// nothing for an empty box.
TEST_P(PlacementTest, StyleBitsPlaceTheText) {
  const PlacementCase& c = GetParam();
  const Pixels pixels = Draw(220, 80, RECT{10, 10, 210, 70}, L"Play", kLatin, c.style);
  Keep(pixels, std::string("placement_") + c.name);
  const RECT ink = InkBox(pixels);
  ASSERT_GT(ink.right, ink.left);
  EXPECT_GE(ink.left, c.minLeft);
  EXPECT_LE(ink.right, c.maxRight);
  EXPECT_GE(ink.top, c.minTop);
  EXPECT_LE(ink.bottom, c.maxBottom);
}

// The ranges follow from the rectangle. Its middle is at x = (10 + 210) / 2 = 110 and y = (10 +
// 70) / 2 = 40, so centred ink may reach 25 pixels to either side (85 to 135) and 12 up or down
// (28 to 52). The last case leaves out kTextSingleLine and expects the same vertical band as the
// case that has it.
INSTANTIATE_TEST_SUITE_P(
    Styles, PlacementTest,
    testing::Values(PlacementCase{"near_top", 0, 10, 60, 10, 30},
                    PlacementCase{"center", ui::kTextCenter, 85, 135, 10, 30},
                    PlacementCase{"right", ui::kTextRight, 160, 210, 10, 30},
                    PlacementCase{"vcenter", ui::kTextVCenter | ui::kTextSingleLine, 10, 60, 28, 52},
                    PlacementCase{"bottom", ui::kTextBottom | ui::kTextSingleLine, 10, 60, 48, 70},
                    PlacementCase{"center_vcenter", ui::kTextCenter | ui::kTextVCenter, 85, 135, 28, 52}),
    [](const testing::TestParamInfo<PlacementCase>& info) { return std::string(info.param.name); });

TEST_F(TextTest, SingleLineNeverWrapsAndOtherwiseTextWraps) {
  const RECT rect = {0, 0, 120, 100};
  const RECT single = InkBox(Draw(200, 100, rect, kLong, kLatin, ui::kTextSingleLine));
  // The surface is 80 pixels wider than the rectangle, so a line running past x = 120 would be
  // seen.
  const RECT wrapped = InkBox(Draw(200, 100, rect, kLong, kLatin, 0));
  EXPECT_LT(single.bottom, 22);
  EXPECT_GT(wrapped.bottom, 40);
  EXPECT_LE(wrapped.right, 120);
}

TEST_F(TextTest, TextIsClippedToItsRectangleUnlessNoClip) {
  const RECT rect = {0, 0, 60, 20};
  const RECT clipped = InkBox(Draw(300, 30, rect, kLong, kLatin, ui::kTextSingleLine));
  const RECT unclipped = InkBox(Draw(300, 30, rect, kLong, kLatin, ui::kTextSingleLine | ui::kTextNoClip));
  EXPECT_LE(clipped.right, 60);
  EXPECT_GT(unclipped.right, 100);
}

TEST_F(TextTest, EndEllipsisKeepsTheTextInsideItsWidth) {
  // kTextNoClip switches clipping off, so only the trimming itself can keep the ink within 90
  // pixels. The lower bound of 60 shows that the text still fills most of the width.
  const Pixels pixels = Draw(300, 30, RECT{0, 0, 90, 20}, kLong, kLatin,
                             ui::kTextSingleLine | ui::kTextEndEllipsis | ui::kTextNoClip);
  Keep(pixels, "ellipsis");
  const RECT ink = InkBox(pixels);
  EXPECT_LE(ink.right, 90);
  EXPECT_GT(ink.right, 60);
}

TEST_F(TextTest, LineLimitShowsOnlyWholeLines) {
  std::unique_ptr<ui::IRenderContext> context = NewContext(120, 60);
  // Calls DrawText directly because Draw does not pass the last argument, which turns the line
  // limit on. The surface is 60 pixels high, so a second line would be visible even below the
  // rectangle's 28.
  context->DrawText(RECT{0, 0, 120, 28}, kLong, kInk, kLatin, 0, 255, true);
  const RECT ink = InkBox(Read(*context));
  EXPECT_LT(ink.bottom, 20);  // the second line would not fit whole
}

struct MeasureCase {
  const char* name;
  UINT style;
  int limit;
  bool wraps;
};

class MeasureTest : public TextTest, public testing::WithParamInterface<MeasureCase> {};

TEST_P(MeasureTest, MeasuresWithTheLimitItIsGiven) {
  const MeasureCase& c = GetParam();
  const RECT oneLine = Measure(L"Play", kLatin, 0, -1);
  const RECT box = Measure(kLong, kLatin, c.style, c.limit);
  // Measuring adds one pixel to the height of the text, not to each line, so it is taken off
  // before multiplying. If a line were 19 pixels high, oneLine would be 20, an unwrapped text 20
  // again, and two wrapped lines at least 38.
  const LONG lineHeight = oneLine.bottom - oneLine.top - 1;
  if (c.wraps) {
    EXPECT_GE(box.bottom - box.top, 2 * lineHeight);
    EXPECT_LE(box.right - box.left, c.limit + 1);
  } else {
    EXPECT_EQ(box.bottom - box.top, lineHeight + 1);
    EXPECT_GT(box.right - box.left, 150);
  }
}

// The same limit of 80 appears with and without kTextSingleLine: with the bit the width must still
// exceed 150, without it the text must wrap to at most 81, the limit plus the added pixel.
INSTANTIATE_TEST_SUITE_P(Limits, MeasureTest,
                         testing::Values(MeasureCase{"unlimited", 0, -1, false},
                                         MeasureCase{"unlimited_single", ui::kTextSingleLine, -1, false},
                                         MeasureCase{"single_line_with_limit", ui::kTextSingleLine, 80, false},
                                         MeasureCase{"multi_line_with_limit", 0, 80, true}),
                         [](const testing::TestParamInfo<MeasureCase>& info) { return std::string(info.param.name); });

TEST_F(TextTest, MeasureAddsOnePixelAndGivesOneByOneWithoutAFont) {
  const RECT empty = Measure(L"", kLatin, 0, -1);
  EXPECT_EQ(empty.right - empty.left, 1);
  EXPECT_EQ(empty.bottom - empty.top, 1);
  const RECT none = Measure(L"abc", L"nosuchfont", 0, -1);
  EXPECT_EQ(none.left, 0);
  EXPECT_EQ(none.right, 1);
  EXPECT_EQ(none.bottom, 1);
  const RECT negative = Measure(kLong, kLatin, 0, -20);  // any negative limit means none
  EXPECT_GT(negative.right, 150);
}

TEST_F(TextTest, ThaiIsShapedWithItsCombiningMarks) {
  // Base consonants with vowel and tone marks above and below: the marks add no width.
  const std::wstring withMarks = L"\u0e20\u0e32\u0e29\u0e32\u0e44\u0e17\u0e22 \u0e01\u0e34\u0e48\u0e19\u0e49\u0e33";
  // The same text without U+0E34, U+0E48, U+0E49 and U+0E33. Marks laid out as separate spacing
  // glyphs would widen the first string well beyond this one.
  const std::wstring bases = L"\u0e20\u0e32\u0e29\u0e32\u0e44\u0e17\u0e22 \u0e01\u0e19";
  const RECT marked = Measure(withMarks, kThai, ui::kTextSingleLine, -1);
  const RECT plain = Measure(bases, kThai, ui::kTextSingleLine, -1);
  EXPECT_GT(marked.right, 40);
  EXPECT_LE(marked.right - plain.right, 12);  // only the one spacing vowel U+0E33 adds width
  const Pixels pixels = Draw(200, 40, RECT{5, 5, 195, 35}, withMarks, kThai, ui::kTextVCenter | ui::kTextSingleLine);
  Keep(pixels, "thai");
  const RECT ink = InkBox(pixels);
  EXPECT_GE(ink.left, 5);
  EXPECT_LE(ink.right, 195);
  EXPECT_GT(ink.right - ink.left, 40);
}

TEST_F(TextTest, ArabicIsJoinedAndNearAlignmentStaysLeft) {
  const std::wstring word = L"\u0645\u0631\u062d\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645";
  // Joined letters are narrower than the same letters standing alone.
  std::wstring isolated;
  for (wchar_t c : word) {
    isolated += c;
    isolated += L' ';
  }
  const RECT joined = Measure(word, kArabic, ui::kTextSingleLine, -1);
  const RECT apart = Measure(isolated, kArabic, ui::kTextSingleLine, -1);
  EXPECT_LT(joined.right, apart.right);

  // Without kTextRight, right-to-left text must still start at the left edge: near means left
  // here, not the side where the script begins.
  const Pixels left = Draw(300, 40, RECT{0, 0, 300, 40}, word, kArabic, ui::kTextSingleLine);
  Keep(left, "arabic_near");
  EXPECT_LT(InkBox(left).left, 10);
  const Pixels right = Draw(300, 40, RECT{0, 0, 300, 40}, word, kArabic, ui::kTextSingleLine | ui::kTextRight);
  Keep(right, "arabic_far");
  EXPECT_GT(InkBox(right).right, 290);
}

TEST_F(TextTest, JapaneseIsDrawnWithTheCjkFace) {
  const std::wstring text = L"\u65e5\u672c\u8a9e\u306e\u30c6\u30ad\u30b9\u30c8";
  const RECT box = Measure(text, kJapanese, ui::kTextSingleLine, -1);
  // Eight characters of 16 pixels plus the added pixel make 129, so 121 to 137 passes.
  EXPECT_NEAR(box.right - box.left, 8 * 16 + 1, 8);  // full-width characters of one em each
  const Pixels pixels = Draw(200, 40, RECT{5, 5, 195, 35}, text, kJapanese, ui::kTextVCenter | ui::kTextSingleLine);
  Keep(pixels, "japanese");
  EXPECT_GT(InkBox(pixels).right - InkBox(pixels).left, 100);
}

}  // namespace
}  // namespace rendertest
