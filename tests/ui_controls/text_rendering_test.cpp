/*
 * Paints labels and a button into an off-screen context and checks the resulting pixels against
 * the rectangles the controls were given. A test sets font, text and effect first, then measures,
 * positions and paints, because the measured size depends on those attributes. It reads the pixels
 * back, reduces them to the bounding box of the ink and compares the edges, with a pixel or so of
 * slack for soft glyph edges. Latin, Thai, Arabic and Japanese texts go through the same path.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/ui_controls/controls_fixture.h"
#include "ui/controls/button.h"
#include "ui/controls/label.h"
#include "ui/core/box_kinds.h"

namespace {

using controlstest::ControlsTest;
using rendertest::InkBox;
using uitest::Rect;
using uitest::Values;

class TextRenderingTest : public ControlsTest {
 protected:
  // A font that cannot be added fails the set-up, and GoogleTest then skips the test body, so no
  // test measures with a font that failed to load here. The tests select these fonts by the names
  // given first.
  void SetUp() override {
    ControlsTest::SetUp();
    ASSERT_TRUE(AddFont(L"thai", L"Loma", 16));
    ASSERT_TRUE(AddFont(L"arabic", L"DejaVu Sans", 16));
    ASSERT_TRUE(AddFont(L"cjk", L"Noto Sans CJK JP", 16));
  }

  // Paints the window's tree the way the window does, into a new context of the given size.
  rendertest::Pixels PaintTree(int width, int height) {
    auto context = NewContext(width, height);
    const RECT all = Rect(0, 0, width, height);
    // The layout must come before painting, since the children take their places from it. The root
    // then paints itself before its children, which keeps them on top.
    root_->SetPosition(all);
    root_->Paint(context.get(), all);
    root_->PaintChildren(context.get(), all);
    return Read(*context);
  }

  // The box of the dark pixels (text on a light face) inside one rectangle.
  static RECT DarkIn(const rendertest::Pixels& pixels, const RECT& area) {
    // Starts inside out, with left at the area's right edge and so on, so the first dark pixel
    // sets all four sides. With no dark pixel it stays inside out, and the caller checks for that
    // as an empty rectangle.
    RECT box = {area.right, area.bottom, area.left, area.top};
    for (LONG y = area.top; y < area.bottom; ++y) {
      for (LONG x = area.left; x < area.right; ++x) {
        const uint32_t p = pixels.At(x, y);
        // Skips pixels that are too transparent or too light. The button face, 0xFFE0E0E0, has red
        // 0xE0 and is skipped; black text passes.
        if (rendertest::A(p) < 200 || rendertest::R(p) > 0x80) continue;
        // Right and bottom are exclusive, hence the + 1: a single dark pixel at (12, 7) gives {12,
        // 7, 13, 8}.
        box = RECT{std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1), std::max(box.bottom, y + 1)};
      }
    }
    return box;
  }

  // The ink inside one rectangle of the pixels, in the pixels' coordinates.
  static RECT InkIn(const rendertest::Pixels& pixels, const RECT& area) {
    // Copies the area into an image of its own so that InkBox sees nothing of the neighbouring
    // controls. Pixels are stored row by row: in an area 200 wide, (3, 2) goes to index 2 * 200 +
    // 3 = 403.
    rendertest::Pixels part;
    part.width = area.right - area.left;
    part.height = area.bottom - area.top;
    part.argb.resize(static_cast<size_t>(part.width) * part.height);
    for (int y = 0; y < part.height; ++y) {
      for (int x = 0; x < part.width; ++x) part.argb[static_cast<size_t>(y) * part.width + x] = pixels.At(area.left + x, area.top + y);
    }
    RECT box = InkBox(part);
    // An empty result is returned unmoved so that callers can still recognise it. Otherwise the
    // box is shifted back: ink from row 4 to 18 of an area starting at y 30 becomes 34 to 48.
    return ui::IsRectEmpty(box) ? box : ui::OffsetRectBy(box, area.left, area.top);
  }
};

TEST_F(TextRenderingTest, LabelsAndAButtonInFourScriptsInkInsideTheirRectangles) {
  ui::UiGlobals::colorTable[L"face"] = 0xFFE0E0E0;
  struct Row {
    const wchar_t* font;
    const wchar_t* text;
  } rows[] = {
      {L"latin", L"Start the game"},
      {L"thai", L"\u0E40\u0E23\u0E34\u0E48\u0E21\u0E40\u0E01\u0E21"},
      {L"arabic", L"\u0627\u0628\u062F\u0623 \u0627\u0644\u0644\u0639\u0628\u0629"},
      {L"cjk", L"\u30B2\u30FC\u30E0\u3092\u958B\u59CB"},
  };
  std::vector<ui::Control*> labels;
  LONG top = 5;
  for (const Row& row : rows) {
    auto* label = Place(new ui::Label(), Rect(0, 0, 0, 0));
    label->ApplyAttribute(L"font", row.font);
    label->ApplyAttribute(L"normaltextcolor", L"blue");
    label->SetText(row.text);
    const SIZE size = label->MeasureSize(SIZE{300, 100});
    ASSERT_GT(size.cx, 0);
    // The label gets exactly its measured size, so ink outside this rectangle means that measuring
    // and drawing disagree. The 6-pixel gap below keeps the rows apart.
    label->SetPosition(Rect(10, top, 10 + size.cx, top + size.cy));
    labels.push_back(label);
    top += size.cy + 6;
  }
  auto* button = Place(new ui::Button(), Rect(0, 0, 0, 0));
  button->ApplyAttribute(L"bkcolor", L"face");
  button->ApplyAttribute(L"font", L"thai");
  button->SetText(L"\u0E15\u0E01\u0E25\u0E07");
  const RECT buttonRect = Rect(10, top, 130, top + 36);
  button->fixedWidth = 120;
  button->fixedHeight = 36;

  const int width = 200, height = top + 45;
  auto context = NewContext(width, height);
  const RECT all = Rect(0, 0, width, height);
  for (ui::Control* label : labels) label->Paint(context.get(), all);
  button->SetPosition(buttonRect);
  button->Paint(context.get(), all);
  const rendertest::Pixels pixels = Read(*context);
  Keep(pixels, "labels_and_button");

  for (size_t i = 0; i < labels.size(); ++i) {
    const RECT rect = labels[i]->position;
    // The strip spans the whole context width, because a search limited to the label's rectangle
    // could not find ink that escapes sideways. Its rows are the label's own, which keeps the
    // other labels out.
    const RECT ink = InkIn(pixels, Rect(0, rect.top, width, rect.bottom));
    EXPECT_FALSE(ui::IsRectEmpty(ink)) << i;
    EXPECT_GE(ink.left, rect.left - 1) << i;
    EXPECT_LE(ink.right, rect.right + 1) << i;
  }
  // The button's text is centred above the bottom padding, inside its face.
  const RECT text = DarkIn(pixels, buttonRect);
  ASSERT_FALSE(ui::IsRectEmpty(text));
  // The button runs from x 10 to 130, so its centre is 70; 3 pixels are allowed for uneven glyph
  // edges.
  EXPECT_LE(std::abs((text.left + text.right) / 2 - 70), 3);
  // Centred in the face less its bottom padding: above the face's own middle.
  EXPECT_LT(text.top + text.bottom, buttonRect.top + buttonRect.bottom);
}

TEST_F(TextRenderingTest, LabelsWithATextEffectInFourScriptsInkInsideTheirRectangles) {
  ui::UiGlobals::colorTable[L"gold"] = 0xFFFFD040;
  ui::UiGlobals::colorTable[L"brown"] = 0xFF603000;
  const wchar_t* rows[][2] = {
      {L"latin", L"Start the game"},
      {L"thai", L"\u0E40\u0E23\u0E34\u0E48\u0E21\u0E40\u0E01\u0E21 \u0E19\u0E49\u0E33"},
      {L"arabic", L"\u0627\u0628\u062F\u0623 \u0627\u0644\u0644\u0639\u0628\u0629"},
      {L"cjk", L"\u30B2\u30FC\u30E0\u3092\u958B\u59CB"},
  };
  // The effect draws bold glyphs, so its labels carry bold fonts and measure what is drawn.
  ASSERT_TRUE(AddFont(L"latin_bold", L"DejaVu Sans", 16, true));
  ASSERT_TRUE(AddFont(L"thai_bold", L"Loma", 16, true));
  ASSERT_TRUE(AddFont(L"arabic_bold", L"DejaVu Sans", 16, true));
  ASSERT_TRUE(AddFont(L"cjk_bold", L"Noto Sans CJK JP", 16, true));
  std::vector<ui::Control*> labels;
  LONG top = 5;
  for (const auto& [font, text] : rows) {
    // Each script is painted twice, with the last field of gradient_text as 0 and as 3. A failing
    // index i therefore means script i / 2, and an odd i means the value 3.
    for (const wchar_t* spacing : {L"0", L"3"}) {
      auto* label = Place(new ui::Label(), Rect(0, 0, 0, 0));
      // The name built here must match one of the bold fonts added above, such as "thai_bold".
      label->ApplyAttribute(L"font", std::wstring(font) + L"_bold");
      label->ApplyAttribute(L"gradient_text", std::wstring(L"gold,red,0.3,0.3,") + spacing);
      label->ApplyAttribute(L"gradient_outline", L"brown,brown,2");
      label->SetText(text);
      const SIZE size = label->MeasureSize(SIZE{300, 100});
      label->SetPosition(Rect(10, top, 10 + size.cx, top + size.cy));
      labels.push_back(label);
      top += size.cy + 6;
    }
  }
  auto context = NewContext(260, top);
  for (ui::Control* label : labels) label->Paint(context.get(), Rect(0, 0, 260, top));
  const rendertest::Pixels pixels = Read(*context);
  Keep(pixels, "labels_with_text_effect");
  for (size_t i = 0; i < labels.size(); ++i) {
    const RECT rect = labels[i]->position;
    const RECT ink = InkIn(pixels, Rect(0, rect.top, 260, rect.bottom));
    ASSERT_FALSE(ui::IsRectEmpty(ink)) << i;
    // The outline (2 pixels wide) reaches one pixel beyond the glyphs.
    EXPECT_GE(ink.left, rect.left - 2) << i;
    // The slack of 2 is the pixel the outline adds plus the one pixel that labels without an
    // effect are allowed too.
    EXPECT_LE(ink.right, rect.right + 2) << i;
  }
}

TEST_F(TextRenderingTest, AnEndEllipsisKeepsALongTextInsideTheLabel) {
  // The second pass is the control: without the ellipsis the same text must run past x 100, which
  // proves that it is too long and that the ellipsis is what keeps it in.
  for (bool ellipsis : {true, false}) {
    auto* label = Place(new ui::Label(), Rect(10, 5, 90, 25));
    label->fixedWidth = 80;
    label->fixedHeight = 20;
    label->ApplyAttribute(L"endellipsis", ellipsis ? L"true" : L"false");
    label->SetText(L"A text far too long for this label");
    // The context is much wider than the label, so text running past the label's right edge at 90
    // still leaves pixels to find.
    auto context = NewContext(300, 30);
    label->Paint(context.get(), Rect(0, 0, 300, 30));
    const rendertest::Pixels pixels = Read(*context);
    Keep(pixels, ellipsis ? "ellipsis_on" : "ellipsis_off");
    const RECT ink = InkBox(pixels);
    if (ellipsis) {
      // The label ends at x 90; one more pixel is allowed for a soft glyph edge.
      EXPECT_LE(ink.right, 91);
    } else {
      EXPECT_GT(ink.right, 100);  // drawn without clipping
    }
    root_->Remove(label);
  }
}

TEST_F(TextRenderingTest, AWrappedLabelPaintsSeveralLinesWithinItsWidth) {
  auto* box = new ui::VBox();
  root_->Add(box);
  auto* label = new ui::Label();
  label->ApplyAttribute(L"singleline", L"false");
  label->ApplyAttribute(L"font", L"cjk");
  // Lets the label stretch to the box, whose width of 120 then decides where the lines break. The
  // text has no spaces, so the breaks must fall between characters.
  label->maxWidth = ui::kSizeStretch;
  label->SetText(L"\u65B0\u3057\u3044\u30D0\u30FC\u30B8\u30E7\u30F3\u3092\u30C0\u30A6\u30F3\u30ED\u30FC\u30C9\u3057\u3066\u3044\u307E\u3059");
  box->Add(label);
  box->SetPosition(Rect(0, 0, 120, 200));
  // Goes through the whole tree because the label sits inside a box, and painting the root alone
  // would not reach it.
  const rendertest::Pixels pixels = PaintTree(120, 200);
  Keep(pixels, "wrapped_japanese");
  const RECT ink = InkBox(pixels);
  EXPECT_LE(ink.right, 121);
  // One line of the size 16 font is not this tall, so the ink must cover at least two lines.
  EXPECT_GT(ink.bottom - ink.top, 30);
}

TEST_F(TextRenderingTest, ALabelWithATextEffectIsMeasuredWithTheBoldFaceItDraws) {
  // Long enough that the bold face is several pixels wider than the regular one.
  const wchar_t* text = L"Download the new version of the game";
  auto* plain = Place(new ui::Label(), Rect(0, 0, 0, 0));
  plain->SetText(text);
  auto* effect = Place(new ui::Label(), Rect(0, 0, 0, 0));
  ui::UiGlobals::colorTable[L"ink"] = 0xFF000000;
  // Both gradient colours are the same opaque black, so the drawn text is solid and its ink box is
  // easy to find.
  effect->ApplyAttribute(L"gradient_text", L"ink,ink,1,1");
  effect->SetText(text);
  ASSERT_NE(effect->GetTextEffect(), nullptr);
  // Both labels hold the same text and get the same generous limit of 600, so the difference in
  // width comes from the effect alone.
  const LONG plainWidth = plain->MeasureSize(SIZE{600, 100}).cx;
  const LONG effectWidth = effect->MeasureSize(SIZE{600, 100}).cx;
  // Drawn in a rectangle with room to spare, so the ink shows the width the text takes.
  effect->SetPosition(Rect(0, 0, 600, 30));
  auto context = NewContext(600, 30);
  effect->Paint(context.get(), Rect(0, 0, 600, 30));
  const rendertest::Pixels pixels = Read(*context);
  Keep(pixels, "effect_bold");
  const RECT ink = InkBox(pixels);
  ASSERT_FALSE(ui::IsRectEmpty(ink));
  EXPECT_GT(effectWidth, plainWidth + 4);
  // The measured width holds the drawn text, with at most a little room beside it.
  EXPECT_GE(effectWidth, ink.right);
  // The label starts at x 0, so the right edge of the ink is also the width drawn. With ink ending
  // at 290, measured widths from 290 to 296 pass: less would cut the text, more would leave a
  // visible gap.
  EXPECT_LE(effectWidth, ink.right + 6);
}

}  // namespace
