// The text effect drawn on real pixels: the outline ramp, outlines and gradient fills where the
// glyphs are and nowhere else, letter spacing between whole clusters, alignment and wrapping of
// spaced text, in Latin, Thai, Arabic and Japanese.
#include "tests/ui_render/render_fixture.h"
#include "ui/render/text_effect_gdiplus.h"

namespace rendertest {
namespace {

// Text is drawn through a render context that is handed an effect, and the result is judged by its
// ink: the box around it, the widest empty gap between columns, or the number of pixels of a given
// colour. An effect keeps its settings and its split text from one draw to the next, so the tests
// configure it first and some reuse it on purpose. Ink thresholds leave room for smoothing and
// font metrics. Two parameterised suites repeat the checks for several scripts, one for clusters
// staying whole and one for ink staying in its rectangle.
constexpr DWORD kRed = 0xFFFF0000;
constexpr DWORD kGreen = 0xFF00FF00;
constexpr DWORD kBlue = 0xFF0000FF;
constexpr DWORD kBlack = 0xFF000000;

class TextEffectTest : public ScriptTextTest<24, 28> {
 protected:
  // Every call draws on a new context, so ink from an earlier draw never mixes in. The effect is
  // passed by reference and carries its state over to the next call.
  Pixels Draw(ui::ITextEffect& effect, int width, int height, const RECT& rect, const std::wstring& text,
              const std::wstring& font, UINT style, DWORD color = kBlack) {
    std::unique_ptr<ui::IRenderContext> context = NewContext(width, height);
    context->DrawTextWithEffect(rect, text, color, font, style, &effect);
    return Read(*context);
  }
};

// Columns without any ink between the first and the last inked column: the widest such gap.
int WidestGap(const Pixels& pixels) {
  // All rows are folded into one flag per column, so a column counts as empty only if no row has
  // ink in it. Even faint smoothing counts as ink.
  std::vector<bool> inked(pixels.width, false);
  for (int y = 0; y < pixels.height; ++y) {
    for (int x = 0; x < pixels.width; ++x) inked[x] = inked[x] || A(pixels.At(x, y)) > 0;
  }
  int widest = 0, run = 0;
  bool started = false;
  for (int x = 0; x < pixels.width; ++x) {
    if (inked[x]) {
      // A run is compared only when ink follows it and ink came before it, which leaves out both
      // margins. With columns 0 0 1 0 0 0 1 0 the leading 2 are dropped, the 3 in the middle are
      // the result, and the last one is never compared. A blank picture gives 0, so callers that
      // test for a small gap must first make sure there is ink.
      if (started) widest = std::max(widest, run);
      started = true;
      run = 0;
    } else {
      ++run;
    }
  }
  return widest;
}

// Shared edges count as inside, so a rectangle is inside itself.
bool Inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

// A negative amount shrinks the rectangle instead.
RECT Grown(const RECT& rect, int by) { return RECT{rect.left - by, rect.top - by, rect.right + by, rect.bottom + by}; }

TEST(TextEffectRampTest, OutlineRampSplitsOrBlendsTheTwoColours) {
  ui::TextEffect_GdiPlus effect;
  effect.SetGradientOutline(kRed, kBlue, 4, false);
  // The ramp has one colour per pixel of outline width. Without blending it is cut in the middle:
  // width 4 gives two of each colour.
  EXPECT_EQ(effect.OutlineRamp(), (std::vector<DWORD>{kRed, kRed, kBlue, kBlue}));
  effect.SetGradientOutline(kRed, kBlue, 1, false);
  // Width 1 has no first half, since 1 / 2 is 0, so only the second colour remains.
  EXPECT_EQ(effect.OutlineRamp(), (std::vector<DWORD>{kBlue}));
  effect.SetGradientOutline(kRed, kBlue, -3, false);
  // A negative width gives an empty ramp, and a huge one is cut to kMaxOutlineWidth, which also
  // bounds the memory the ramp takes.
  EXPECT_TRUE(effect.OutlineRamp().empty());
  effect.SetGradientOutline(kRed, kBlue, 1 << 30, false);
  EXPECT_EQ(effect.OutlineRamp().size(), static_cast<size_t>(ui::TextEffect_GdiPlus::kMaxOutlineWidth));
}

TEST_F(TextEffectTest, GradientOutlineRampRunsFromTheFirstColourToTheSecondOpaque) {
  ui::TextEffect_GdiPlus effect;
  effect.SetGradientOutline(0x80FF0000, 0x800000FF, 8, true);
  const std::vector<DWORD>& ramp = effect.OutlineRamp();
  ASSERT_EQ(ramp.size(), 8u);
  for (size_t i = 0; i < ramp.size(); ++i) {
    // Both colours go in half transparent, yet each entry must come out opaque.
    EXPECT_EQ(A(ramp[i]), 255);
    // The first entry has no neighbour before it to compare with. The comparisons allow equal
    // neighbours, so the ramp may pause but never turn back.
    if (i == 0) continue;
    EXPECT_LE(R(ramp[i]), R(ramp[i - 1]));
    EXPECT_GE(B(ramp[i]), B(ramp[i - 1]));
  }
  EXPECT_GT(R(ramp.front()), 200);
  EXPECT_GT(B(ramp.back()), 200);
}

TEST_F(TextEffectTest, NewEffectFillsBoldGlyphsInTheColourInsideTheRectangle) {
  std::unique_ptr<ui::ITextEffect> effect = factory_.CreateTextEffect();
  ASSERT_NE(effect, nullptr);
  // The rectangle stays clear of the canvas edges, so ink that leaves it is still on the canvas
  // and can be seen.
  const RECT rect = {20, 10, 180, 50};
  const Pixels pixels = Draw(*effect, 200, 60, rect, L"Play", kLatin, ui::kTextSingleLine, kBlue);
  Keep(pixels, "effect_plain");
  const RECT ink = InkBox(pixels);
  ASSERT_GT(ink.right, ink.left);
  EXPECT_TRUE(Inside(ink, rect));
  int opaque = 0;
  for (uint32_t pixel : pixels.argb) {
    // Smoothed edge pixels are translucent and their colour may be rounded, so only opaque ones
    // must match exactly. The count afterwards makes sure that the loop really compared some.
    if (A(pixel) == 255) {
      ++opaque;
      EXPECT_EQ(pixel, kBlue);
    }
  }
  EXPECT_GT(opaque, 50);
}

TEST_F(TextEffectTest, OutlineSurroundsTheGlyphsAndGradientFillsThem) {
  const RECT rect = {20, 10, 280, 60};
  ui::TextEffect_GdiPlus filled;
  filled.SetGradientText(kRed, kBlue, 0.3f, 0.3f);
  // The same text with the same gradient but no outline gives the box of the bare glyphs, against
  // which the outlined ink is measured.
  const RECT glyphs = InkBox(Draw(filled, 300, 70, rect, L"Hello", kLatin, ui::kTextSingleLine));

  ui::TextEffect_GdiPlus effect;
  effect.SetGradientText(kRed, kBlue, 0.3f, 0.3f);
  effect.SetGradientOutline(kGreen, kGreen, 4, false);
  const Pixels pixels = Draw(effect, 300, 70, rect, L"Hello", kLatin, ui::kTextSingleLine);
  Keep(pixels, "effect_outline_gradient");
  const RECT ink = InkBox(pixels);
  // The widest pen (4) reaches 2 pixels beyond the glyph edges, plus one of smoothing.
  EXPECT_TRUE(Inside(ink, Grown(glyphs, 3)));
  // The outlined ink must also not be smaller than the glyphs: at least one side has to reach
  // beyond their box shrunk by one pixel.
  EXPECT_FALSE(Inside(ink, Grown(glyphs, -1)));
  int outline = 0, reddish = 0, bluish = 0;
  for (uint32_t pixel : pixels.argb) {
    if (A(pixel) != 255) continue;
    if (pixel == kGreen) ++outline;
    // The gradient runs between red and blue and so has no green in it, while the outline is pure
    // green. The low limit on green keeps the outline and its blended edges out of both counts.
    if (G(pixel) < 10 && R(pixel) > 180) ++reddish;
    if (G(pixel) < 10 && B(pixel) > 180) ++bluish;
  }
  EXPECT_GT(outline, 100);
  EXPECT_GT(reddish, 10);
  EXPECT_GT(bluish, 10);
}

TEST_F(TextEffectTest, SpacingSeparatesClustersAndFarAlignmentEndsAtTheRight) {
  ui::TextEffect_GdiPlus effect;
  const RECT rect = {10, 5, 290, 45};
  EXPECT_LT(WidestGap(Draw(effect, 300, 50, rect, L"ab", kLatin, ui::kTextSingleLine)), 5);
  effect.SetParam(20);
  const Pixels spaced = Draw(effect, 300, 50, rect, L"ab", kLatin, ui::kTextSingleLine);
  // The spacing is 20, and one pixel is allowed for smoothing that reaches into the gap.
  EXPECT_GE(WidestGap(spaced), 19);
  // Spacing goes between clusters, not before the first one, so the text still starts at the left
  // edge.
  EXPECT_LE(InkBox(spaced).left, rect.left + 3);
  EXPECT_GT(effect.SpaceWidth(), 0);

  const Pixels right = Draw(effect, 300, 50, rect, L"abcde", kLatin, ui::kTextSingleLine | ui::kTextRight);
  Keep(right, "effect_spaced_far");
  EXPECT_LE(InkBox(right).right, rect.right);
  // Spacing must not be counted after the last cluster either. If it were, the ink would end about
  // 20 pixels short of the right edge instead of within 4.
  EXPECT_GE(InkBox(right).right, rect.right - 4);
}

struct WholeCluster {
  // The name becomes part of the test name, where GoogleTest accepts only letters, digits and
  // underscores and wants each name once. It also goes into the name of the kept picture.
  const char* name;
  std::wstring font;
  std::wstring text;  // one cluster, however many characters
};

class WholeClusterTest : public TextEffectTest, public testing::WithParamInterface<WholeCluster> {};

TEST_P(WholeClusterTest, SpacingNeverOpensACluster) {
  ui::TextEffect_GdiPlus effect;
  // The spacing is three times the gap allowed below, so a cluster cut in two would stand out
  // clearly, while the small natural gaps between marks and letters still pass.
  effect.SetParam(30);
  const Pixels pixels = Draw(effect, 200, 60, RECT{10, 5, 190, 55}, GetParam().text, GetParam().font,
                             ui::kTextSingleLine);
  Keep(pixels, std::string("effect_cluster_") + GetParam().name);
  // WidestGap returns 0 for a blank picture, so without this check text that was not drawn at all
  // would pass.
  ASSERT_GT(InkBox(pixels).right, 0);
  EXPECT_LT(WidestGap(pixels), 10);
}

// GoogleTest finds this through the type's namespace and shows the name in its messages in place
// of the raw contents of the struct.
void PrintTo(const WholeCluster& c, std::ostream* out) { *out << c.name; }

// The Thai samples are a consonant with the signs that belong to it, and the Arabic ones are
// letters that join. Space inside any of them would tear a sign from its base or break the joined
// word.
INSTANTIATE_TEST_SUITE_P(
    Scripts, WholeClusterTest,
    testing::Values(WholeCluster{"thai_vowel_and_tone", kThai, L"\u0E01\u0E35\u0E49"},
                    WholeCluster{"thai_sara_am", kThai, L"\u0E19\u0E49\u0E33"},
                    WholeCluster{"arabic_word", kArabic, L"\u0628\u064A\u062A"},
                    WholeCluster{"arabic_lam_alef", kArabic, L"\u0633\u0644\u0627"},
                    WholeCluster{"arabic_with_diacritics", kArabic, L"\u0628\u0650\u0633\u0652\u0645\u0650"}),
    [](const testing::TestParamInfo<WholeCluster>& info) { return std::string(info.param.name); });

TEST_F(TextEffectTest, SpacedTextWrapsInsideItsRectangleUnlessSingleLine) {
  ui::TextEffect_GdiPlus effect;
  effect.SetParam(3);
  const RECT rect = {10, 10, 170, 190};
  const std::wstring text = L"Update the game now";
  const Pixels wrapped = Draw(effect, 300, 200, rect, text, kLatin, 0);
  Keep(wrapped, "effect_spaced_wrapped");
  const RECT ink = InkBox(wrapped);
  EXPECT_TRUE(Inside(ink, rect));
  EXPECT_GT(ink.bottom - ink.top, 50);  // more than one row of 24-pixel text

  // The text is meant to run past the rectangle, so clipping is turned off to let that ink show.
  // The canvas is 130 pixels wider than the rectangle's right edge to make room for it.
  const RECT single = InkBox(Draw(effect, 300, 200, rect, text, kLatin, ui::kTextSingleLine | ui::kTextNoClip));
  EXPECT_LT(single.bottom - single.top, 35);
  EXPECT_GT(single.right, rect.right);
}

TEST_F(TextEffectTest, SpacedTextIsCentredVerticallyAndHorizontally) {
  ui::TextEffect_GdiPlus effect;
  effect.SetParam(4);
  const RECT rect = {0, 0, 300, 100};
  const RECT ink = InkBox(Draw(effect, 300, 100, rect, L"Start", kLatin,
                               ui::kTextSingleLine | ui::kTextCenter | ui::kTextVCenter));
  ASSERT_GT(ink.right, ink.left);
  // The rectangle starts at 0, so the left and top of the ink are already the margins on those
  // sides and can be compared with the opposite ones. The vertical tolerance is wider because
  // centring goes by the line's height, which the letters do not fill evenly.
  EXPECT_NEAR(ink.left, rect.right - ink.right, 6);
  EXPECT_NEAR(ink.top, rect.bottom - ink.bottom, 12);
}

TEST_F(TextEffectTest, TextIsSplitAgainOnlyWhenItChanges) {
  ui::TextEffect_GdiPlus effect;
  effect.SetParam(2);
  const RECT rect = {0, 0, 200, 40};
  Draw(effect, 200, 40, rect, L"a b", kLatin, ui::kTextSingleLine);
  ASSERT_EQ(effect.CachedLines().size(), 1u);
  // The address of the stored clusters stands for the split itself: if the same text were split
  // into a new vector, the address would normally change. The pointer is only compared and never
  // read through, since a later split may free what it points to.
  const std::wstring* first = effect.CachedLines()[0].clusters.data();
  Draw(effect, 200, 40, rect, L"a b", kLatin, ui::kTextSingleLine);
  EXPECT_EQ(effect.CachedLines()[0].clusters.data(), first);
  Draw(effect, 200, 40, rect, L"a c", kLatin, ui::kTextSingleLine);
  // Changed text must replace the cached split. Otherwise the last cluster would still be the old
  // letter.
  EXPECT_EQ(effect.CachedLines()[0].clusters.back(), L"c");
}

// Every script with outline, gradient and spacing, single line and wrapped: the ink stays in
// the rectangle (kept as PNGs for a person to look at).
struct Sample {
  // Used for the test name and the picture's name, so the same limits apply as for WholeCluster.
  const char* name;
  std::wstring font;
  std::wstring text;
  UINT style;
  // Handed to SetParam as the space between clusters; 0 draws the text without extra spacing.
  int spacing;
};

class SampleTest : public TextEffectTest, public testing::WithParamInterface<Sample> {};

TEST_P(SampleTest, EffectStaysInsideItsRectangle) {
  const Sample& sample = GetParam();
  ui::TextEffect_GdiPlus effect;
  effect.SetGradientText(0xFFFFE070, 0xFFFF5020, 0.3f, 0.3f);
  effect.SetGradientOutline(0xFF402000, 0xFF000000, 3, true);
  effect.SetParam(sample.spacing);
  // A margin of 8 pixels is left on all sides, so ink that runs out of the rectangle lands on the
  // canvas and is measured.
  const RECT rect = {8, 8, 312, 112};
  std::unique_ptr<ui::IRenderContext> context = NewContext(320, 120);
  // The background is opaque, so alpha cannot tell ink from empty canvas here. The loop below
  // takes each pixel that differs from this colour as ink.
  context->DrawColor(RECT{0, 0, 320, 120}, 0xFF3060A0, 255);
  context->DrawTextWithEffect(rect, sample.text, kBlack, sample.font, sample.style, &effect);
  const Pixels pixels = Read(*context);
  Keep(pixels, std::string("effect_sample_") + sample.name);
  // The box starts inside out so that the first inked pixel sets all four sides: one at (10, 20)
  // makes it {10, 20, 11, 21}, with right and bottom one past the ink. If nothing was drawn, right
  // stays 0 and left 320, and the check after the loop fails.
  RECT ink = {320, 120, 0, 0};
  for (int y = 0; y < pixels.height; ++y) {
    for (int x = 0; x < pixels.width; ++x) {
      if (pixels.At(x, y) == 0xFF3060A0) continue;
      ink = RECT{std::min<LONG>(ink.left, x), std::min<LONG>(ink.top, y), std::max<LONG>(ink.right, x + 1),
                 std::max<LONG>(ink.bottom, y + 1)};
    }
  }
  ASSERT_GT(ink.right, ink.left);
  // An outline of width 3 reaches 1.5 pixels past the glyph edges, which rounds up to the 2
  // allowed here.
  EXPECT_TRUE(Inside(ink, Grown(rect, 2)));
}

void PrintTo(const Sample& s, std::ostream* out) { *out << s.name; }

// Leaving out the single-line flag is what lets the text wrap.
const UINT kWrap = ui::kTextVCenter;
const UINT kLine = ui::kTextSingleLine | ui::kTextVCenter;

// The wrapped Thai and Japanese texts contain no spaces, so a line that gets too long has to break
// somewhere else. One Thai text appears both with spacing and with 0, to cover wrapping in both
// cases.
INSTANTIATE_TEST_SUITE_P(
    Scripts, SampleTest,
    testing::Values(
        Sample{"english", kLatin, L"Play Corvanth", kLine | ui::kTextCenter, 0},
        Sample{"english_spaced", kLatin, L"Play Corvanth", kLine | ui::kTextCenter, 4},
        Sample{"english_wrapped", kLatin, L"Download the newest version", kWrap, 2},
        Sample{"thai", kThai, L"\u0E40\u0E23\u0E34\u0E48\u0E21\u0E40\u0E01\u0E21", kLine | ui::kTextCenter, 0},
        Sample{"thai_spaced", kThai, L"\u0E40\u0E23\u0E34\u0E48\u0E21\u0E40\u0E01\u0E21 \u0E19\u0E49\u0E33\u0E43\u0E08",
               kLine, 3},
        Sample{"thai_wrapped", kThai,
               L"\u0E14\u0E32\u0E27\u0E19\u0E4C\u0E42\u0E2B\u0E25\u0E14\u0E40\u0E27\u0E2D\u0E23\u0E4C\u0E0A\u0E31\u0E19"
               L"\u0E25\u0E48\u0E32\u0E2A\u0E38\u0E14\u0E02\u0E2D\u0E07\u0E40\u0E01\u0E21\u0E19\u0E35\u0E49",
               kWrap, 2},
        Sample{"thai_wrapped_unspaced", kThai,
               L"\u0E14\u0E32\u0E27\u0E19\u0E4C\u0E42\u0E2B\u0E25\u0E14\u0E40\u0E27\u0E2D\u0E23\u0E4C\u0E0A\u0E31\u0E19"
               L"\u0E25\u0E48\u0E32\u0E2A\u0E38\u0E14\u0E02\u0E2D\u0E07\u0E40\u0E01\u0E21\u0E19\u0E35\u0E49",
               kWrap, 0},
        Sample{"arabic", kArabic, L"\u0627\u0628\u062F\u0623 \u0627\u0644\u0644\u0639\u0628\u0629", kLine | ui::kTextRight, 0},
        Sample{"arabic_spaced", kArabic,
               L"\u0627\u0628\u062F\u0623 \u0627\u0644\u0644\u0639\u0628\u0629 2.0", kLine | ui::kTextRight, 3},
        Sample{"arabic_wrapped", kArabic,
               L"\u062A\u062D\u0645\u064A\u0644 \u0623\u062D\u062F\u062B \u0625\u0635\u062F\u0627\u0631 "
               L"\u0645\u0646 \u0627\u0644\u0644\u0639\u0628\u0629 \u0627\u0644\u0622\u0646",
               kWrap | ui::kTextRight, 2},
        Sample{"japanese", kJapanese, L"\u30B2\u30FC\u30E0\u3092\u958B\u59CB", kLine | ui::kTextCenter, 0},
        Sample{"japanese_spaced", kJapanese, L"\u30B2\u30FC\u30E0\u3092\u958B\u59CB", kLine, 6},
        Sample{"japanese_wrapped", kJapanese,
               L"\u6700\u65B0\u30D0\u30FC\u30B8\u30E7\u30F3\u3092\u30C0\u30A6\u30F3\u30ED\u30FC\u30C9\u3057\u3066"
               L"\u3044\u307E\u3059",
               kWrap, 2}),
    [](const testing::TestParamInfo<Sample>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rendertest
