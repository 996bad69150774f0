/*
 * Checks how labels get their text, style bits, size and colour. Most tests drive a label on the
 * stack that is in no window: attributes and setters go in, then getters, MeasureSize or a direct
 * PaintText into a TextRecorder show the result. Tests about repainting or layout add heap labels
 * to the fixture's window root instead. The language texts, the colours "red" and "blue" and the
 * default font come from the fixture's tables, so expected values such as "Confirm" and 0xFF808080
 * are set there.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ui_controls/controls_fixture.h"
#include "tests/ui_core/recording_context.h"
#include "ui/controls/control_tags.h"
#include "ui/controls/label.h"
#include "ui/core/render/render_context.h"

namespace {

using controlstest::ControlsTest;
using rendertest::InkBox;
using uitest::Rect;
using uitest::Values;

using LabelTest = ControlsTest;

// A text id is looked up in the language table and a literal replaces it, in whichever order they
// arrive. An id the table lacks reads as an empty text rather than as the key or the former text.
TEST_F(LabelTest, ALanguageKeyShowsUntilALiteralTextReplacesIt) {
  ui::Label label;
  label.ApplyAttribute(L"textid", L"STRING_CONFIRM");
  EXPECT_EQ(label.GetText(), L"Confirm");
  label.SetText(L"Literal");
  EXPECT_EQ(label.GetText(), L"Literal");
  EXPECT_EQ(label.GetUTF8Text(), "Literal");
  label.SetTextId(L"STRING_CONFIRM", true);
  EXPECT_EQ(label.GetText(), L"Confirm");
  label.SetUTF8TextId("STRING_UNKNOWN", false);
  EXPECT_EQ(label.GetText(), L"");
  // Braced initialisers run left to right, so MeasureSize finishes before measuredSize.cy is read.
  // The rectangle thus holds the width returned and the height stored by the same measurement.
  EXPECT_EQ(Values(RECT{0, 0, label.MeasureSize(SIZE{500, 500}).cx, label.measuredSize.cy}), Values(Rect(0, 0, 0, 0)));
  // Six characters of three UTF-8 bytes: E0 B8 AA, for instance, becomes U+0E2A.
  label.SetUTF8Text("\xE0\xB8\xAA\xE0\xB8\xA7\xE0\xB8\xB1\xE0\xB8\xAA\xE0\xB8\x94\xE0\xB8\xB5");  // Thai
  EXPECT_EQ(label.GetText(), L"\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35");
}

TEST_F(LabelTest, ChangingTheTextRepaintsAFixedLabelAndRelaysOutAnAutoOne) {
  auto* fixed = Place(new ui::Label(), Rect(10, 10, 110, 30));
  // With both sizes fixed a new text cannot change the layout, so the label's own rectangle is all
  // that has to be repainted.
  fixed->fixedWidth = 100;
  fixed->fixedHeight = 20;
  auto* automatic = Place(new ui::Label(), Rect(10, 40, 110, 60));
  // Drains the update left by placing the labels, so that the next read reports just what SetText
  // invalidated.
  window_->TakeUpdate();
  fixed->SetText(L"one");
  EXPECT_EQ(Values(window_->TakeUpdate()), Values(Rect(10, 10, 110, 30)));
  fixed->SetText(L"one");
  EXPECT_EQ(Values(window_->TakeUpdate()), Values(Rect(0, 0, 0, 0)));
  // Cleared by hand so that a true value afterwards can come from SetText alone. Setting the same
  // text again must leave it false, or unchanged texts would cost a new layout.
  automatic->needsMeasure = false;
  automatic->SetText(L"two");
  EXPECT_TRUE(automatic->needsMeasure);
  automatic->needsMeasure = false;
  automatic->SetText(L"two");
  EXPECT_FALSE(automatic->needsMeasure);
}

TEST_F(LabelTest, TheTwoClassesStartWithTheirOwnSizesAndTagsMakeEveryTextControl) {
  ui::Label label;
  ui::LabelBox labelBox;
  EXPECT_EQ(label.fixedWidth, ui::kSizeAuto);
  EXPECT_EQ(label.fixedHeight, ui::kSizeAuto);
  EXPECT_EQ(labelBox.fixedWidth, ui::kSizeStretch);
  EXPECT_EQ(labelBox.fixedHeight, ui::kSizeStretch);
  EXPECT_EQ(label.GetTextStyle(), 0x8120u);
  const struct {
    const wchar_t* tag;
    bool box;
  } tags[] = {{L"Label", false},    {L"LabelBox", true},    {L"Button", false}, {L"ButtonBox", true},
              {L"CheckBox", false}, {L"CheckBoxBox", true}, {L"Option", false}, {L"OptionBox", true}};
  for (const auto& t : tags) {
    std::unique_ptr<ui::Control> control(ui::CreateTextControlForTag(t.tag));
    // Stops on null here because the cast below also gives null for a missing control, which would
    // pass as a plain, non-box one.
    ASSERT_NE(control, nullptr) << t.tag;
    EXPECT_EQ(dynamic_cast<ui::Box*>(control.get()) != nullptr, t.box) << t.tag;
  }
  EXPECT_EQ(ui::CreateTextControlForTag(L"NoSuchControl"), nullptr);
}

// Starting from 0x8120, "left" and "right" drop the 0x20 bit while "center", "top" and "bottom"
// keep it. In "right,bottom" the second word brings it back: 0x8102 gains 0x08 and 0x20 and ends
// as 0x812A. An empty value leaves the initial style.
TEST_F(LabelTest, AlignWordsSetAndClearStyleBits) {
  struct Case {
    const wchar_t* value;
    UINT expected;
  } cases[] = {
      {L"left", 0x8100},
      {L"center", 0x8121},
      {L"right", 0x8102},
      {L"top", 0x8120},
      {L"vcenter", 0x8125},  // also contains "center"
      {L"bottom", 0x8128},
      {L"right,bottom", 0x810A | 0x20},
      {L"", 0x8120},
  };
  for (const Case& c : cases) {
    ui::Label label;
    label.ApplyAttribute(L"align", c.value);
    EXPECT_EQ(label.GetTextStyle(), c.expected) << c.value;
  }
  ui::Label label;
  label.ApplyAttribute(L"endellipsis", L"false");
  EXPECT_EQ(label.GetTextStyle() & ui::kTextEndEllipsis, 0u);
  label.ApplyAttribute(L"endellipsis", L"true");
  EXPECT_NE(label.GetTextStyle() & ui::kTextEndEllipsis, 0u);
  // "left" cleared DT_SINGLELINE, but the single-line flag puts it back when measuring.
  label.ApplyAttribute(L"align", L"left");
  label.SetText(L"x");
  label.MeasureSize(SIZE{100, 100});
  EXPECT_NE(label.GetTextStyle() & ui::kTextSingleLine, 0u);
}

TEST_F(LabelTest, TextPaddingMissingSidesAreZeroAndEverySideIsScaled) {
  // At this scale the expected sides are twice the numbers in the attribute: "12,2" gives left 24
  // and top 4, with right and bottom 0.
  uitest::ScopedDpi dpi(200);
  struct Case {
    const wchar_t* value;
    std::vector<LONG> expected;
  } cases[] = {
      {L"8", {16, 0, 0, 0}},
      {L"12,2", {24, 4, 0, 0}},
      {L"20,4", {40, 8, 0, 0}},
      {L"1,2,3,4", {2, 4, 6, 8}},
      {L"", {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    ui::Label label;
    label.ApplyAttribute(L"textpadding", c.value);
    const RECT padding = label.GetTextPadding();
    EXPECT_EQ(Values(padding), c.expected) << c.value;
  }
}

// The padding 4,2,6,3 adds 10 to the width and 5 to the height. The single-line label sets the
// reference: it may exceed the 120 offered, and its height less 5 is the height of one line of
// text.
TEST_F(LabelTest, AutoSizesAddThePaddingAndWrapOnlyWhenAllowed) {
  ui::Label single;
  single.SetText(L"A fairly long line of text that will need wrapping");
  single.ApplyAttribute(L"textpadding", L"4,2,6,3");
  const SIZE line = single.MeasureSize(SIZE{120, 500});
  EXPECT_GT(line.cx, 120);
  EXPECT_GT(line.cy, 5);

  ui::Label wrapping;
  wrapping.SetText(L"A fairly long line of text that will need wrapping");
  wrapping.ApplyAttribute(L"textpadding", L"4,2,6,3");
  wrapping.ApplyAttribute(L"singleline", L"false");
  // Together with singleline off, this lets the offered width limit the text, so 120 forces a wrap
  // and 1000 allows a wider result.
  wrapping.maxWidth = ui::kSizeStretch;
  const SIZE wrapped = wrapping.MeasureSize(SIZE{120, 500});
  EXPECT_LE(wrapped.cx, 120);
  // Compares against two bare text lines; the wrapped label's own vertical padding comes on top,
  // so two lines are enough to pass.
  EXPECT_GE(wrapped.cy, 2 * (line.cy - 5));
  // The size depends on the room offered, so the next measurement asks again.
  EXPECT_TRUE(wrapping.needsMeasure);
  EXPECT_GT(wrapping.MeasureSize(SIZE{1000, 500}).cx, 120);

  // With a maximum width the label is measured without the room's limit.
  ui::Label limited;
  limited.SetText(L"A fairly long line of text that will need wrapping");
  limited.ApplyAttribute(L"singleline", L"false");
  // The limit of 500 takes the place of the 120 offered, so the text may grow past 120 although
  // wrapping is allowed.
  limited.maxWidth = 500;
  EXPECT_GT(limited.MeasureSize(SIZE{120, 500}).cx, 120);
}

// Both labels have the same text and font, so equal sizes show that measuring without a window
// agrees with measuring in one. The empty rectangle of the placed label does not matter, since
// MeasureSize gets its room as an argument.
TEST_F(LabelTest, ALabelWithoutAWindowMeasuresOnTheSharedContext) {
  ui::Label label;
  label.SetText(L"Measured");
  const SIZE alone = label.MeasureSize(SIZE{500, 500});
  EXPECT_GT(alone.cx, 0);
  EXPECT_GT(alone.cy, 0);
  auto* placed = Place(new ui::Label(), Rect(0, 0, 0, 0));
  placed->SetText(L"Measured");
  const SIZE inWindow = placed->MeasureSize(SIZE{500, 500});
  EXPECT_EQ(inWindow.cx, alone.cx);
  EXPECT_EQ(inWindow.cy, alone.cy);
}

TEST_F(LabelTest, AnAutoLabelWiderThanItsRoomWrapsInALayout) {
  auto* box = new ui::Box();
  root_->Add(box);
  auto* label = new ui::Label();
  label->SetText(L"Words that do not fit into the narrow room of this box");
  label->ApplyAttribute(L"singleline", L"false");
  label->maxWidth = ui::kSizeStretch;
  box->Add(label);
  // Placing the box arranges the label already inside it, which is where the 100-pixel limit
  // reaches the text.
  box->SetPosition(Rect(0, 0, 100, 300));
  EXPECT_LE(label->position.right, 100);
  EXPECT_GT(label->position.bottom - label->position.top, 30);
  // The arranged width must not be written back as a fixed one, or the label could not adapt when
  // its room changes.
  EXPECT_EQ(label->fixedWidth, ui::kSizeAuto);
}

// The render layer's factory with a text effect that only keeps its spacing.
class EffectFactory : public ui::RenderFactory_GdiPlus {
 public:
  // Stores the spacing and ignores gradients and drawing, which is enough here because the test
  // compares measured widths and never paints.
  class SpacingEffect : public ui::ITextEffect {
   public:
    void SetGradientText(DWORD, DWORD, float, float) override {}
    void SetGradientOutline(DWORD, DWORD, int, bool) override {}
    void SetParam(int spacing) override { spacing_ = spacing; }
    int GetParam() const override { return spacing_; }
    void DrawText(const RECT&, const std::wstring&, DWORD, Gdiplus::GpGraphics*, Gdiplus::GpFont*,
                  Gdiplus::GpStringFormat*) override {}

   private:
    int spacing_ = 0;
  };
  std::unique_ptr<ui::ITextEffect> CreateTextEffect() override { return std::make_unique<SpacingEffect>(); }
};

TEST_F(LabelTest, GradientSpacingWidensByTheParameterPerCharacter) {
  // Has to be in place before gradient_text is applied, because the label's effect is to come from
  // this factory. The fixture's TearDown resets whichever factory is installed.
  ui::UiGlobals::renderFactory = std::make_unique<EffectFactory>();
  ui::Label effect;
  effect.SetText(L"abcd");
  effect.ApplyAttribute(L"gradient_text", L"red,blue,0.5,0.5,0");
  effect.ApplyAttribute(L"singleline", L"false");
  // Lines of two, four and three characters: at a spacing of 2 the longest adds 4 * 2 = 8 pixels,
  // not the 18 that all nine characters would give.
  effect.SetText(L"ab\nabcd\nabc");
  const LONG unspacedLines = effect.MeasureSize(SIZE{500, 500}).cx;
  effect.SetTextEffectParam(2);
  // Forces a fresh measurement, so the comparison cannot be met by a size kept from before the
  // spacing changed.
  effect.needsMeasure = true;
  // Several lines widen by their longest one.
  EXPECT_EQ(effect.MeasureSize(SIZE{500, 500}).cx, unspacedLines + 8);
  effect.ApplyAttribute(L"singleline", L"true");
  effect.SetText(L"abcd");
  ASSERT_NE(effect.GetTextEffect(), nullptr);
  // The spacing outlives the change of text and of line mode, so the width taken next still
  // includes it.
  EXPECT_EQ(effect.GetTextEffect()->GetParam(), 2);
  const LONG spaced = effect.MeasureSize(SIZE{500, 500}).cx;
  effect.SetTextEffectParam(0);
  effect.needsMeasure = true;
  EXPECT_EQ(spaced, effect.MeasureSize(SIZE{500, 500}).cx + 8);
  // Fewer parts than expected read as empty, never beyond the value.
  ui::Label partial;
  partial.ApplyAttribute(L"gradient_text", L"red");
  partial.ApplyAttribute(L"gradient_outline", L"red");
  EXPECT_NE(partial.GetTextEffect(), nullptr);
}

// A pushed label without a pushed colour takes the hot one, and the normal one if there is no hot
// colour either. A disabled label skips both and falls back to the table's default disabled
// colour, 0xFF808080.
TEST_F(LabelTest, TextColourFollowsTheStateWithFallbacks) {
  struct Case {
    ui::ControlState state;
    std::vector<const wchar_t*> colors;  // normal, hot, pushed, disabled; "" = not set
    DWORD expected;
  } cases[] = {
      {ui::ControlState::Pushed, {L"red", L"blue", L"", L""}, 0xFF0000FF},
      {ui::ControlState::Pushed, {L"red", L"", L"", L""}, 0xFFFF0000},
      {ui::ControlState::Hot, {L"red", L"", L"", L""}, 0xFFFF0000},
      {ui::ControlState::Disabled, {L"red", L"blue", L"", L""}, 0xFF808080},
      {ui::ControlState::Disabled, {L"red", L"blue", L"", L"blue"}, 0xFF0000FF},
      {ui::ControlState::Normal, {L"red", L"blue", L"blue", L"blue"}, 0xFFFF0000},
  };
  for (const Case& c : cases) {
    ui::Label label;
    label.SetText(L"x");
    const ui::ControlState states[] = {ui::ControlState::Normal, ui::ControlState::Hot, ui::ControlState::Pushed,
                                       ui::ControlState::Disabled};
    for (size_t i = 0; i < 4; ++i) {
      // An empty name leaves that state without a colour of its own, which is what makes the
      // fallback apply.
      if (*c.colors[i]) label.SetStateTextColor(states[i], c.colors[i]);
    }
    label.animator.SetFadeHot(false);  // no fade: one drawing in the chosen colour
    label.state = c.state;
    label.SetPosition(Rect(0, 0, 40, 20));
    controlstest::TextRecorder context;
    label.PaintText(&context);
    // Must stop the test on a wrong count, since the next line reads the first entry.
    ASSERT_EQ(context.texts.size(), 1u);
    EXPECT_EQ(context.texts[0].color, c.expected) << static_cast<int>(c.state);
  }
}

TEST_F(LabelTest, AHotColourFadesInOverTheNormalOne) {
  ui::Label label;
  label.SetText(L"x");
  label.SetPosition(Rect(0, 0, 40, 20));
  label.ApplyAttribute(L"normaltextcolor", L"red");
  label.ApplyAttribute(L"hottextcolor", L"blue");
  EXPECT_TRUE(label.HasHotLook());
  label.state = ui::ControlState::Hot;
  // State and alpha are set directly, freezing the fade part way without running an animation. The
  // normal colour is then drawn at full strength and the hot one over it at 100, in that order;
  // reversed, the normal text would cover the hot one.
  label.hotAlpha = 100;
  controlstest::TextRecorder context;
  label.PaintText(&context);
  ASSERT_EQ(context.texts.size(), 2u);
  EXPECT_EQ(context.texts[0].color, 0xFFFF0000u);
  EXPECT_EQ(context.texts[0].fade, 255);
  EXPECT_EQ(context.texts[1].color, 0xFF0000FFu);
  EXPECT_EQ(context.texts[1].fade, 100);
}

}  // namespace
