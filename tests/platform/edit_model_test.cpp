// The text engine's edit model with fixed-width metrics (10 pixels a character, 20 a line):
// typing, deleting, selecting by keys and by the mouse, the maximum length, single-line text,
// password display and undo.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/text/edit_model.h"

namespace {

using platform::text::EditModel;
using platform::text::EditOptions;
using platform::text::KeyState;
using platform::text::TextLayout;

constexpr int kCharWidth = 10;
constexpr int kLineHeight = 20;

// One user action: a character typed, or a key pressed with Shift and Ctrl as given.
struct Step {
  // Zero marks a key step. Run looks at this field first, so a step cannot type the character 0.
  wchar_t typed = 0;
  unsigned key = 0;
  bool shift = false;
  bool control = false;
};
Step Char(wchar_t c) { return Step{c}; }
Step Key(unsigned key, bool shift = false, bool control = false) { return Step{0, key, shift, control}; }

class EditModelTest : public ::testing::Test {
 protected:
  // Lays out the displayed text and not the stored one, so a password is measured as it is shown.
  // The default width has room for 100 characters.
  std::unique_ptr<TextLayout> Lay(const EditModel& model, int width = 1000, bool wrap = false) {
    return metrics_->Lay(model.DisplayText(), {}, width, wrap);
  }
  // Makes a new layout before each step, because the step before may have changed the text, and
  // the model finds lines and columns through the layout it is given. Width and wrapping must
  // match those of any layout the test compares with.
  void Run(EditModel& model, const std::vector<Step>& steps, int width = 1000, bool wrap = false) {
    for (const Step& step : steps) {
      auto layout = Lay(model, width, wrap);
      if (step.typed) {
        model.TypeChar(step.typed, *layout);
      } else {
        model.KeyDown(step.key, KeyState{step.shift, step.control}, *layout);
      }
    }
  }
  std::unique_ptr<platform::text::TextMetrics> metrics_ = platform::text::MakeFixedMetrics(kCharWidth, kLineHeight);
};

// The anchor is the end of the selection that stays and the caret the end that moves. They are
// equal when nothing is selected, and the caret comes first when selecting backwards, as in the
// shift+left case with anchor 4 and caret 2.
struct EditCase {
  const char* name;
  std::wstring start;
  std::vector<Step> steps;
  std::wstring text;
  size_t anchor;
  size_t caret;
};

TEST_F(EditModelTest, KeysAndCharactersEditAndSelect) {
  // Positions count characters, and a paragraph break counts as one. In "abcd\refgh" the second
  // line starts at 5, so moving down from column 2 lands on 7. In "abcd\ref" the column is 4 but
  // the second line has two characters, so the caret stops at its end, also 7. Backspace, Enter
  // and ctrl+backspace (0x7F) come as typed characters, while Delete and the arrows come as keys.
  const EditCase cases[] = {
      {"typing inserts at the caret", L"", {Char('a'), Char('b'), Char('c')}, L"abc", 3, 3},
      {"typing replaces the selection", L"hello", {Key(VK_END, true), Char('X')}, L"X", 1, 1},
      {"backspace deletes before the caret", L"abc", {Key(VK_END), Char('\b')}, L"ab", 2, 2},
      {"backspace at the start does nothing", L"abc", {Char('\b')}, L"abc", 0, 0},
      {"delete removes after the caret", L"abc", {Key(VK_RIGHT), Key(VK_DELETE)}, L"ac", 1, 1},
      {"delete removes the selection", L"abcdef", {Key(VK_RIGHT), Key(VK_RIGHT, true), Key(VK_RIGHT, true),
                                                   Key(VK_DELETE)}, L"adef", 1, 1},
      {"shift+left selects backwards", L"abcd", {Key(VK_END), Key(VK_LEFT, true), Key(VK_LEFT, true)}, L"abcd", 4, 2},
      {"left collapses a selection to its start", L"abcd", {Key(VK_END), Key(VK_LEFT, true), Key(VK_LEFT)}, L"abcd", 3, 3},
      {"ctrl+right jumps a word", L"one two three", {Key(VK_RIGHT, false, true)}, L"one two three", 4, 4},
      {"ctrl+shift+left selects a word", L"one two", {Key(VK_END), Key(VK_LEFT, true, true)}, L"one two", 7, 4},
      {"ctrl+backspace deletes a word", L"one two", {Key(VK_END), Char(0x7F)}, L"one ", 4, 4},
      {"ctrl+a selects everything", L"abc", {Key('A', false, true)}, L"abc", 0, 3},
      {"control characters insert nothing", L"", {Char(1), Char(3), Char(22)}, L"", 0, 0},
      {"enter starts a paragraph", L"ab", {Key(VK_END), Char('\r'), Char('c')}, L"ab\rc", 4, 4},
      {"home and end work on the caret's line", L"ab\rcdef", {Key(VK_END, false, true), Key(VK_HOME)}, L"ab\rcdef", 3, 3},
      {"down keeps the column", L"abcd\refgh", {Key(VK_RIGHT), Key(VK_RIGHT), Key(VK_DOWN)}, L"abcd\refgh", 7, 7},
      {"down on a shorter line goes to its end", L"abcd\ref", {Key(VK_END), Key(VK_DOWN)}, L"abcd\ref", 7, 7},
      {"shift+down selects to the next line", L"ab\rcd", {Key(VK_DOWN, true)}, L"ab\rcd", 0, 3},
      {"up on the first line goes to the start", L"abc", {Key(VK_END), Key(VK_UP)}, L"abc", 0, 0},
      {"ctrl+z undoes a run of typing at once", L"", {Char('a'), Char('b'), Key('Z', false, true)}, L"", 0, 0},
      {"ctrl+z undoes a delete", L"abc", {Key(VK_DELETE), Key('Z', false, true)}, L"abc", 0, 0},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new model for each case keeps undo history and selection from leaking into the next.
    // SetText leaves the caret at 0, which the expected positions rely on.
    EditModel model;
    model.SetText(c.start);
    Run(model, c.steps);
    EXPECT_EQ(model.Text(), c.text);
    EXPECT_EQ(model.Anchor(), c.anchor);
    EXPECT_EQ(model.Caret(), c.caret);
  }
}

TEST_F(EditModelTest, TheMaximumLengthHoldsForTypingPastingAndSettingText) {
  EditModel model;
  // As the tests use them, the options are in order: several lines allowed, read-only, the
  // password character (0 for none) and the maximum length.
  model.SetOptions(EditOptions{true, false, 0, 5});
  // Text that is too long is cut to the first five characters, and the call still reports success.
  EXPECT_TRUE(model.SetText(L"abcdefgh"));
  EXPECT_EQ(model.Text(), L"abcde");
  auto layout = Lay(model);
  EXPECT_FALSE(model.TypeChar('x', *layout)) << "a full field takes no character";
  model.Select(1, 3);
  // Replacing two of the five characters leaves room for two, so "1234" is cut to "12". The caret
  // ends behind them, at 1 + 2 = 3.
  EXPECT_TRUE(model.ReplaceSelection(L"1234", true));
  EXPECT_EQ(model.Text(), L"a12de") << "a paste takes what fits in place of the selection";
  EXPECT_EQ(model.Caret(), 3u);
}

TEST_F(EditModelTest, SingleLineTextStopsAtTheFirstLineBreak) {
  EditModel model;
  model.SetOptions(EditOptions{false, false, 0, 100});
  model.SetText(L"first\r\nsecond");
  EXPECT_EQ(model.Text(), L"first");
  // The caret is still at 0 after SetText, so the part before the line break goes in front of
  // "first" and the rest is dropped.
  model.ReplaceSelection(L"a\nb", true);
  EXPECT_EQ(model.Text(), L"afirst");
  auto layout = Lay(model);
  EXPECT_FALSE(model.TypeChar('\r', *layout));
}

TEST_F(EditModelTest, MultiLineTextKeepsParagraphsAsCarriageReturns) {
  EditModel model;
  model.SetText(L"a\r\nb\nc");
  // "\r\n" and a lone "\n" each become one '\r', so a break takes one position whichever form it
  // came in.
  EXPECT_EQ(model.Text(), L"a\rb\rc");
}

TEST_F(EditModelTest, ReadOnlyTextRefusesTypingButMoves) {
  EditModel model;
  model.SetOptions(EditOptions{true, true, 0, 100});
  model.SetText(L"fixed");
  // Shift+End selects the whole text before the backspace, which would empty an editable field.
  // Here only the selection and the caret change.
  Run(model, {Char('x'), Key(VK_DELETE), Key(VK_END, true), Char('\b')});
  EXPECT_EQ(model.Text(), L"fixed");
  EXPECT_EQ(model.Caret(), 5u);
}

TEST_F(EditModelTest, PasswordTextShowsOnlyThePasswordCharacter) {
  EditModel model;
  model.SetOptions(EditOptions{false, false, L'*', 100});
  model.SetText(L"secret");
  // One password character stands for each character of the text, so positions in the display and
  // in the text agree.
  EXPECT_EQ(model.DisplayText(), L"******");
  EXPECT_EQ(model.Text(), L"secret");
}

TEST_F(EditModelTest, TheMouseSelectsByPressDragAndDoubleClick) {
  EditModel model;
  model.SetText(L"one two three");
  auto layout = Lay(model);
  model.Press(layout->IndexAt(41, 5), false);  // nearer the gap after "one " than before 'w'
  EXPECT_EQ(model.Caret(), 4u);
  // x = 76 lies between the gaps at 70 and 80 and is nearer to 80, so the drag ends at position 8.
  // From the anchor at 4 that selects "two ".
  model.DragTo(layout->IndexAt(76, 5));
  EXPECT_EQ(model.SelectedText(), L"two ");
  // A point beyond the end of the line gives the end of the text, 13, while the anchor stays at 4.
  model.Press(layout->IndexAt(1000, 5), true);
  EXPECT_EQ(model.SelectedText(), L"two three") << "shift+press extends from the anchor";
  // x = 95 is halfway between positions 9 and 10. Both lie inside "three", which runs from 8 to
  // 13, so the rounding does not matter.
  model.SelectWordAt(layout->IndexAt(95, 5));
  EXPECT_EQ(model.SelectedText(), L"three");
  model.SelectWordAt(0);
  EXPECT_EQ(model.SelectedText(), L"one");
}

TEST_F(EditModelTest, EmExSetSelSelectsAllOrDropsTheSelection) {
  EditModel model;
  model.SetText(L"abcdef");
  model.Select(0, -1);
  EXPECT_EQ(model.SelectedText(), L"abcdef");
  model.Select(2, 4);
  EXPECT_EQ(model.SelectedText(), L"cd");
  // A negative start drops the selection instead of selecting from the beginning, and the caret
  // keeps its place at 4.
  model.Select(-1, 0);
  EXPECT_EQ(model.SelectedText(), L"");
  EXPECT_EQ(model.Caret(), 4u) << "the caret stays where the selection ended";
  model.Select(3, 99);
  EXPECT_EQ(model.SelectedText(), L"def") << "positions are clamped to the text";
}

TEST_F(EditModelTest, WrappedLinesBreakAtSpacesAndTheCaretMovesBetweenThem) {
  EditModel model;
  model.SetText(L"alpha beta gamma");
  // Eight characters a line.
  auto layout = Lay(model, 8 * kCharWidth, true);
  // "alpha beta" and "beta gamma" are ten characters each and do not fit in eight, so every word
  // gets its own line. The space stays at the end of the line it closes, which puts the starts at
  // 0, 6 and 11.
  ASSERT_EQ(layout->Lines().size(), 3u);
  EXPECT_EQ(layout->Lines()[0].start, 0u);
  EXPECT_EQ(layout->Lines()[1].start, 6u);
  EXPECT_EQ(layout->Lines()[2].start, 11u);
  // Two steps right give column 2, and each move down keeps it: 6 + 2 = 8, then 11 + 2 = 13.
  // CaretX counts from the start of the wrapped line, so position 13 is two characters in, at 20
  // pixels.
  Run(model, {Key(VK_RIGHT), Key(VK_RIGHT), Key(VK_DOWN), Key(VK_DOWN)}, 8 * kCharWidth, true);
  EXPECT_EQ(model.Caret(), 13u);
  EXPECT_EQ(layout->CaretX(13), 2 * kCharWidth);
}

}  // namespace
