// Text in a right-to-left interface: Arabic reads from the right with its trailing number at the
// left end, an Arabic paragraph starts its lines at the right edge while a single-line label
// keeps its place, text without right-to-left letters is drawn as in any language, and a
// left-to-right interface draws exactly as before.
#include "tests/ui_render/render_fixture.h"
#include "ui/core/language_table.h"
#include "ui/core/render/text_effect.h"

namespace rendertest {
namespace {

constexpr DWORD kInk = 0xFF000000;
// "Downloading the game" and the same with ": 45.28%" after it, as the game area shows it.
const std::wstring kArabicWords = L"\u062c\u0627\u0631\u064d \u062a\u0646\u0632\u064a\u0644 \u0627\u0644\u0644\u0639\u0628\u0629";
const std::wstring kArabicProgress = kArabicWords + L": 45.28%";
constexpr int kWidth = 400, kHeight = 40;
constexpr UINT kLine = ui::kTextSingleLine | ui::kTextVCenter;
constexpr UINT kParagraph = ui::kTextVCenter;

class TextDirectionTest : public ScriptTextTest<14, 16> {
 protected:
  void TearDown() override {
    ui::LanguageTable::Instance().SetLanguage(L"");
    ScriptTextTest::TearDown();
  }

  Pixels Draw(const std::wstring& language, const std::wstring& text, UINT style, const std::wstring& font = kArabic) {
    ui::LanguageTable::Instance().SetLanguage(language);
    std::unique_ptr<ui::IRenderContext> context = NewContext(kWidth, kHeight);
    context->DrawText(RECT{0, 0, kWidth, kHeight}, text, kInk, font, style);
    return Read(*context);
  }

  // How many pixels of the columns [left, right) differ between the two pictures.
  static int Differences(const Pixels& a, const Pixels& b, LONG left, LONG right) {
    int count = 0;
    for (int y = 0; y < a.height; ++y) {
      for (LONG x = std::max<LONG>(left, 0); x < std::min<LONG>(right, a.width); ++x) {
        if (a.At(x, y) != b.At(x, y)) ++count;
      }
    }
    return count;
  }
};

TEST_F(TextDirectionTest, ArabicReadsFromTheRightWithItsTrailingNumberAtTheLeftEnd) {
  const Pixels words = Draw(L"ar", kArabicWords, kParagraph);
  const Pixels progress = Draw(L"ar", kArabicProgress, kParagraph);
  Keep(progress, "rtl_arabic_progress");
  const RECT wordsInk = InkBox(words);
  const RECT progressInk = InkBox(progress);
  // Both start at the right edge, the words first: they look the same at the right...
  EXPECT_GT(wordsInk.right, kWidth - 6);
  EXPECT_EQ(progressInk.right, wordsInk.right);
  const LONG wordsWidth = wordsInk.right - wordsInk.left;
  EXPECT_EQ(Differences(words, progress, wordsInk.left + wordsWidth / 5, kWidth), 0);
  // ...and ": 45.28%" stands left of them.
  EXPECT_LT(progressInk.left, wordsInk.left - 40);
  // A single-line label reads the same way from where its skin puts it: the number at the left.
  const RECT line = InkBox(Draw(L"ar", kArabicProgress, kLine));
  EXPECT_LT(line.left, 6);
  EXPECT_EQ(line.right - line.left, progressInk.right - progressInk.left);
}

TEST_F(TextDirectionTest, ALeftToRightInterfaceKeepsArabicReadingFromTheLeftEdge) {
  // The words come first from the left, the number after them: as before.
  const Pixels words = Draw(L"en", kArabicWords, kLine);
  const Pixels progress = Draw(L"en", kArabicProgress, kLine);
  const RECT wordsInk = InkBox(words);
  EXPECT_LT(wordsInk.left, 6);
  EXPECT_NEAR(InkBox(progress).left, wordsInk.left, 1);
  EXPECT_GT(InkBox(progress).right, wordsInk.right + 40);
}

struct EdgeCase {
  const char* name;
  UINT style;
  bool atLeft, atRight;  // whether the ink of the Arabic text touches that side (within 6 pixels)
};

class EdgeTest : public TextDirectionTest, public testing::WithParamInterface<EdgeCase> {};

// An Arabic paragraph starts at the right edge; a single-line label, centred and right-aligned
// text stay where they were.
TEST_P(EdgeTest, ArabicParagraphsStartAtTheRightEdge) {
  const EdgeCase& c = GetParam();
  const RECT ink = InkBox(Draw(L"ar", kArabicProgress, c.style));
  ASSERT_GT(ink.right, ink.left);
  EXPECT_EQ(ink.left < 6, c.atLeft);
  EXPECT_EQ(ink.right > kWidth - 6, c.atRight);
  if (c.style & ui::kTextCenter) {
    EXPECT_NEAR((ink.left + ink.right) / 2, kWidth / 2, 4);
  }
}

INSTANTIATE_TEST_SUITE_P(Styles, EdgeTest,
                         testing::Values(EdgeCase{"paragraph", kParagraph, false, true},
                                         EdgeCase{"single_line", kLine, true, false},
                                         EdgeCase{"center", kParagraph | ui::kTextCenter, false, false},
                                         EdgeCase{"right", kLine | ui::kTextRight, false, true}),
                         [](const testing::TestParamInfo<EdgeCase>& info) { return std::string(info.param.name); });

TEST_F(TextDirectionTest, TextWithoutRightToLeftLettersIsDrawnAsInAnyLanguage) {
  // A path keeps its closing backslash at its end, and its place.
  for (const std::wstring text : {L"C:\\Games\\Corvanth\\", L"(1.0.2)", L"45.28%"}) {
    for (UINT style : {kLine, kParagraph, kLine | ui::kTextRight}) {
      EXPECT_EQ(Differences(Draw(L"ar", text, style, kLatin), Draw(L"en", text, style, kLatin), 0, kWidth), 0);
    }
  }
}

TEST_F(TextDirectionTest, WrappedArabicLinesAllEndAtTheRightEdge) {
  const std::wstring text = kArabicProgress + L" " + kArabicWords + L" " + kArabicWords;
  ui::LanguageTable::Instance().SetLanguage(L"ar");
  std::unique_ptr<ui::IRenderContext> context = NewContext(200, 120);
  context->DrawText(RECT{0, 0, 200, 120}, text, kInk, kArabic, 0);
  const Pixels pixels = Read(*context);
  Keep(pixels, "rtl_arabic_wrapped");
  // The middle rows of every line hold ink up to the right edge.
  const RECT line = context->MeasureText(kArabicWords, kArabic, ui::kTextSingleLine);
  const int lineHeight = line.bottom - line.top - 1;
  ASSERT_GT(lineHeight, 10);
  int lines = 0;
  for (int top = 0; top + lineHeight <= pixels.height; top += lineHeight) {
    LONG right = 0;
    for (int y = top + lineHeight / 4; y < top + lineHeight * 3 / 4; ++y) {
      for (int x = 0; x < pixels.width; ++x) {
        if (A(pixels.At(x, y)) != 0) right = std::max<LONG>(right, x + 1);
      }
    }
    if (right == 0) break;
    ++lines;
    EXPECT_GT(right, 194) << "line " << lines;
  }
  EXPECT_EQ(lines, 3);
}

TEST_F(TextDirectionTest, LanguageCodesOfRightToLeftScriptsTurnTheInterface) {
  struct Case {
    const wchar_t* code;
    bool rightToLeft;
  } cases[] = {{L"ar", true}, {L"fa_IR", true}, {L"he-IL", true}, {L"UR", true}, {L"en", false},
               {L"ja", false}, {L"th", false}, {L"zh_TW", false}, {L"", false}, {L"arn", false}};
  for (const Case& c : cases) {
    ui::LanguageTable::Instance().SetLanguage(c.code);
    EXPECT_EQ(ui::LanguageTable::Instance().IsRightToLeft(), c.rightToLeft) << c.code;
  }
}

TEST_F(TextDirectionTest, SpacedEffectParagraphsStartAtTheRightEdge) {
  std::unique_ptr<ui::ITextEffect> effect = factory_.CreateTextEffect();
  ASSERT_TRUE(effect);
  effect->SetParam(2);
  for (const std::wstring& language : {std::wstring(L"ar"), std::wstring(L"en")}) {
    ui::LanguageTable::Instance().SetLanguage(language);
    std::unique_ptr<ui::IRenderContext> context = NewContext(kWidth, kHeight);
    context->DrawTextWithEffect(RECT{0, 0, kWidth, kHeight}, kArabicWords, kInk, kArabic, kParagraph, effect.get());
    const RECT ink = InkBox(Read(*context));
    ASSERT_GT(ink.right, ink.left);
    EXPECT_EQ(ink.right > kWidth - 8, language == L"ar");
    EXPECT_EQ(ink.left < 8, language == L"en");
  }
}

}  // namespace
}  // namespace rendertest
