// The rich edit in a real window, typed into and clicked by the simulated user: text, caret,
// prompt, EN_CHANGE as TextChange events, number-only input and paste, Enter and Tab events,
// fonts, and the control without text services when "msftedit.dll" is missing. The picture
// test writes a window of fields in four scripts; set CORVANTH_RENDER_PNG_DIR to keep it.
#include <gtest/gtest.h>

#include <imm.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/testing/imm.h"
#include "platform/testing/presented_windows.h"
#include "platform/testing/system_functions.h"
#include "platform/testing/user_input.h"
#include "tests/ui_controls/scroll_fixture.h"
#include "tests/ui_core/window_test_support.h"
#include "ui/controls/control_tags.h"
#include "ui/controls/rich_edit.h"
#include "ui/controls/txt_win_host.h"
#include "ui/core/layout_builder.h"

namespace {

using scrolltest::ScrollTest;
using ui::EventKind;

// A plain top-level window for the rich edit tests; it differs from the shared test window only in
// its class name and its class style.
class EditWindow : public wintest::NativeWindow {
 public:
  EditWindow() : NativeWindow(L"RichEditTestWindow") {}
  // Windows sends double-click messages only to windows whose class has CS_DBLCLKS. Without this
  // style the second press of a pair arrives as another plain button down, and the word selection
  // test has nothing to react to.
  UINT ClassStyle() const override { return CS_DBLCLKS; }
};

// Puts text on the clipboard in two formats: Unicode text and a private format.
void FillClipboard(const std::wstring& text, UINT privateFormat, const std::string& privateBytes) {
  // A fatal assertion in a helper leaves only the helper: the calling test runs on, with the
  // clipboard as it was.
  ASSERT_TRUE(OpenClipboard(nullptr));
  // Emptying drops every format of an earlier fill, so the second paste of the number test can't
  // pick up the first one's data.
  EmptyClipboard();
  // CF_UNICODETEXT is null-terminated text, hence one WCHAR more than the string: "4x5 y6" needs 7
  // units, 14 bytes.
  HGLOBAL wide = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(WCHAR));
  auto* chars = static_cast<WCHAR*>(GlobalLock(wide));
  std::copy(text.begin(), text.end(), chars);
  chars[text.size()] = 0;
  GlobalUnlock(wide);
  // After a successful call the system owns the block, so the helper must neither free it nor
  // write to it again.
  SetClipboardData(CF_UNICODETEXT, wide);
  // The private format gets no terminator. Its length is the size of the block, which is how
  // ClipboardBytes reads it back.
  HGLOBAL other = GlobalAlloc(GMEM_MOVEABLE, privateBytes.size());
  std::copy(privateBytes.begin(), privateBytes.end(), static_cast<char*>(GlobalLock(other)));
  GlobalUnlock(other);
  SetClipboardData(privateFormat, other);
  CloseClipboard();
}

// Copies the whole block of one format. The result is empty when the clipboard can't be opened or
// doesn't hold the format. The memory stays the clipboard's own, so it is copied and unlocked
// before the clipboard closes and is not freed.
std::string ClipboardBytes(UINT format) {
  std::string bytes;
  if (!OpenClipboard(nullptr)) return bytes;
  if (HANDLE memory = GetClipboardData(format)) {
    const char* data = static_cast<const char*>(GlobalLock(memory));
    bytes.assign(data, GlobalSize(memory));
    GlobalUnlock(memory);
  }
  CloseClipboard();
  return bytes;
}

// The block holds the terminator too and may be longer than the text, so the string is cut at the
// first null. Without a null, find returns npos and substr keeps everything; an absent format
// gives an empty string.
std::wstring ClipboardText() {
  const std::string bytes = ClipboardBytes(CF_UNICODETEXT);
  std::wstring text(reinterpret_cast<const WCHAR*>(bytes.data()), bytes.size() / sizeof(WCHAR));
  return text.substr(0, text.find(L'\0'));
}

// Gives each test the fonts and colours that the layouts name, a real window through Open, and
// input helpers. Each of those helpers sends the input through the simulated user, then pumps the
// message queue and paints, so a test can check text, caret and pixels right after the call.
class RichEditTest : public ScrollTest {
 protected:
  void SetUp() override {
    ScrollTest::SetUp();
    // A font that fails to load stops SetUp, and then the test body doesn't run, so no test
    // measures text in a fallback font.
    ASSERT_TRUE(AddFont(L"thai", L"Loma", 15));
    ASSERT_TRUE(AddFont(L"arabic", L"DejaVu Sans", 15));
    ASSERT_TRUE(AddFont(L"cjk", L"Noto Sans CJK JP", 15));
    ASSERT_TRUE(AddFont(L"plain", L"DejaVu Sans", 15));
    ASSERT_TRUE(AddFont(L"bold", L"DejaVu Sans", 15, true));
    auto& colours = ui::UiGlobals::colorTable;
    // The values are 0xAARRGGBB, all opaque. The pixel tests compare against these numbers, so a
    // changed colour here needs a change there: "face" is the 0xF4F1EA expected under the bare
    // field.
    colours[L"face"] = 0xFFF4F1EA;
    colours[L"field"] = 0xFFFFFFFF;
    colours[L"ink"] = 0xFF202020;
    colours[L"hint"] = 0xFF9A968C;
    colours[L"frame"] = 0xFFB8B2A6;
    ui::RegisterTextControls();
  }

  void TearDown() override {
    // The window goes first, while the clock, fonts and tables of the base fixture still exist.
    // The input reset then keeps a held key or button from reaching the next test.
    window_edit_.reset();
    platform::testing::ResetUserInput();
    ScrollTest::TearDown();
  }

  // A window with the layout's controls; the window is shown and painted.
  HWND Open(const wchar_t* layout, RECT rect = RECT{100, 100, 520, 400}) {
    // A second Open in the same test destroys the earlier window, so pointers fetched through Edit
    // must be fetched again afterwards.
    window_edit_.reset(new EditWindow);
    HWND hwnd = window_edit_->CreateNative(nullptr, L"", WS_POPUP, 0, false, rect);
    window_edit_->AttachNativeHandle(hwnd);
    window_edit_->SetShadowAttached(false);
    window_edit_->Show(true, true);
    ui::LayoutBuilder builder;
    ui::Control* built = builder.Build(layout, nullptr, window_edit_.get(), nullptr, nullptr);
    // The ASSERT macros need a function that returns void, so a failed build is only recorded here
    // and Open runs on.
    EXPECT_NE(built, nullptr);
    window_edit_->SetRoot(built);
    wintest::PaintNow(*window_edit_);
    return hwnd;
  }

  // Gives null when the control with that name is of another type, which is why tests assert on
  // the pointer before using it. It needs a window, so Open comes first.
  ui::RichEdit* Edit(const wchar_t* name) {
    return dynamic_cast<ui::RichEdit*>(window_edit_->ControlByName(name));
  }

  // Clicks at a point in client coordinates. The manual clock first moves on by a second, so two
  // calls in a row count as two single clicks. With again set the clock stands still, and the
  // click becomes the second half of a double-click.
  void ClickAt(POINT client, bool again = false) {
    if (!again) clock_.Advance(std::chrono::seconds(1));
    platform::testing::Click(platform::testing::ScreenPoint(window_edit_->GetHWND(), client));
    platform::testing::PumpMessages();
    wintest::PaintNow(*window_edit_);
  }
  void Type(std::wstring_view text) {
    platform::testing::TypeText(text);
    platform::testing::PumpMessages();
    wintest::PaintNow(*window_edit_);
  }
  void Key(UINT vk) {
    platform::testing::TypeKey(vk);
    platform::testing::PumpMessages();
    wintest::PaintNow(*window_edit_);
  }
  // Key pumps the messages while the modifier is still down, so the control sees it held when it
  // handles the key. Releasing it before the pump would turn Shift+Left into a plain Left.
  void Chord(UINT modifier, UINT vk) {
    platform::testing::PressKey(modifier);
    Key(vk);
    platform::testing::ReleaseKey(modifier);
    platform::testing::PumpMessages();
  }
  // A point dx pixels from the control's left edge, at half its height. A field at 10,10 to 310,38
  // gives (14, 24) with the default dx.
  static POINT Inside(ui::Control* control, int dx = 4) {
    const RECT r = control->GetPosition();
    return POINT{r.left + dx, (r.top + r.bottom) / 2};
  }

  std::unique_ptr<EditWindow> window_edit_;
};

// The second field is there to take the focus away from the first. It has no promptcolor, which
// the prompt test relies on.
const wchar_t kOneField[] = LR"(<Window>
<Box bkcolor="face">
  <RichEdit name="field" font="plain" width="300" height="28" margin="10,10,0,0" multiline="false" rich="false"
            normaltextcolor="ink" bkcolor="field" prompttext="Type here" promptcolor="hint" textpadding="4,4,4,4"/>
  <RichEdit name="other" font="plain" width="300" height="28" margin="10,50,0,0" multiline="false"
            normaltextcolor="ink" bkcolor="field"/>
</Box>
</Window>)";

TEST_F(RichEditTest, TheUserTypesIntoAFieldAndEachChangeIsReported) {
  Open(kOneField);
  ui::RichEdit* field = Edit(L"field");
  ASSERT_NE(field, nullptr);
  ASSERT_NE(field->GetHost(), nullptr) << "the text services came up";
  int changes = 0;
  field->AttachEvent(EventKind::TextChange, [&](ui::EventArgs*) {
    ++changes;
    return true;
  });
  ClickAt(Inside(field));
  EXPECT_TRUE(field->HasFocus());
  EXPECT_TRUE(field->IsCaretVisible());
  // The caret's place in the empty field is the base for the later check, so the test doesn't
  // depend on the padding or on exact glyph widths.
  const int emptyCaretX = field->GetCaretPos().x;
  Type(L"Hello");
  EXPECT_EQ(field->GetText(), L"Hello");
  EXPECT_EQ(field->GetUTF8Text(), "Hello");
  EXPECT_EQ(changes, 5) << "one change a character";
  EXPECT_GT(field->GetCaretPos().x, emptyCaretX + 20) << "the caret follows the text";
  EXPECT_TRUE(field->IsCaretVisible());

  // Each chord extends the selection by one character from the end of the text, so two of them
  // select "lo".
  Chord(VK_SHIFT, VK_LEFT);
  Chord(VK_SHIFT, VK_LEFT);
  EXPECT_EQ(field->GetSelText(), L"lo");
  EXPECT_FALSE(field->IsCaretVisible()) << "no caret blinks over a selection";
  // Backspace removes the selected pair in a single edit, so the count goes from 5 to 6 and not to
  // 7.
  Key(VK_BACK);
  EXPECT_EQ(field->GetText(), L"Hel");
  EXPECT_EQ(changes, 6);

  // The caret blinks on the control's timer.
  Advance(std::chrono::milliseconds(510));
  // The two checks fit a caret that switches every 500 ms: gone at 510 ms, back at 1010 ms. The
  // extra 10 ms keeps the check clear of the moment of the switch.
  EXPECT_FALSE(field->IsCaretVisible());
  Advance(std::chrono::milliseconds(500));
  EXPECT_TRUE(field->IsCaretVisible());

  // Focus moves away: the caret stops and the text stays.
  ClickAt(Inside(Edit(L"other")));
  EXPECT_FALSE(field->HasFocus());
  EXPECT_FALSE(field->IsCaretVisible());
  EXPECT_EQ(field->GetText(), L"Hel");
}

TEST_F(RichEditTest, ThePromptShowsOnlyWhileTheTextIsEmptyAndHasAColour) {
  Open(kOneField);
  ui::RichEdit* field = Edit(L"field");
  ui::RichEdit* other = Edit(L"other");
  controlstest::TextRecorder recorder;
  // Paints into the recorder instead of the window and counts the texts drawn. Clearing first
  // limits the count to this one paint, and the recorder keeps its texts for the checks that
  // follow.
  auto prompts = [&](ui::RichEdit* edit) {
    recorder.texts.clear();
    edit->PaintStateImage(&recorder);
    return recorder.texts.size();
  };
  EXPECT_EQ(prompts(field), 1u);
  EXPECT_EQ(recorder.texts[0].text, L"Type here");
  EXPECT_EQ(recorder.texts[0].color, 0xFF9A968Cu);
  other->SetPromptText(L"no colour");
  EXPECT_EQ(prompts(other), 0u) << "a prompt without a prompt colour is never drawn";
  field->SetText(L"x");
  EXPECT_EQ(prompts(field), 0u);
  // Read-only is set before the text is cleared, so the field is empty and has a prompt and a
  // colour. Only the read-only state is left to hold the prompt back.
  field->ApplyAttribute(L"readonly", L"true");
  field->SetText(L"");
  EXPECT_EQ(prompts(field), 0u) << "a read-only field shows no prompt";
}

// The first field takes digits only and reports Enter. The second has no multiline attribute and
// turns out multi-line, and with wanttab off it reports Tab instead of inserting it.
const wchar_t kSpeedField[] = LR"(<Window>
<Box bkcolor="face">
  <RichEdit name="speed" font="plain" width="120" height="28" margin="10,10,0,0" number="true" multiline="false"
            rich="false" wantreturnmsg="true" align="hcenter,vcenter" normaltextcolor="ink" bkcolor="field"/>
  <RichEdit name="notes" font="plain" width="300" height="80" margin="10,50,0,0" wanttab="false"
            normaltextcolor="ink" bkcolor="field"/>
</Box>
</Window>)";

TEST_F(RichEditTest, ANumberFieldTakesOnlyDigitsFromKeysAndPasteAndLeavesTheClipboardAlone) {
  Open(kSpeedField);
  ui::RichEdit* speed = Edit(L"speed");
  ASSERT_NE(speed, nullptr);
  ClickAt(Inside(speed, 60));
  Type(L"1a2b3");
  EXPECT_EQ(speed->GetText(), L"123");

  const UINT html = RegisterClipboardFormatW(L"HTML Format");
  // The text mixes digits with letters and a space, so a correct paste adds 4, 5 and 6 after the
  // typed 123. The second format shows whether filtering the text disturbs the rest of the
  // clipboard.
  FillClipboard(L"4x5 y6", html, "<b>4x5 y6</b>");
  Chord(VK_CONTROL, 'V');
  EXPECT_EQ(speed->GetText(), L"123456") << "only the digits, in order";
  EXPECT_EQ(ClipboardText(), L"4x5 y6") << "the clipboard keeps its text";
  EXPECT_EQ(ClipboardBytes(html), "<b>4x5 y6</b>") << "and every other format";
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));

  FillClipboard(L"none", html, "none");
  Chord(VK_CONTROL, 'V');
  EXPECT_EQ(speed->GetText(), L"123456") << "a text without digits pastes nothing";
}

TEST_F(RichEditTest, EnterAndTabRaiseEventsInsteadOfEditing) {
  Open(kSpeedField);
  ui::RichEdit* speed = Edit(L"speed");
  ui::RichEdit* notes = Edit(L"notes");
  int returns = 0;
  int tabs = 0;
  // The comma operator counts the event and then returns true, the same result as the longer
  // handlers in the other tests.
  speed->AttachEvent(EventKind::Return, [&](ui::EventArgs*) { return ++returns, true; });
  notes->AttachEvent(EventKind::Tab, [&](ui::EventArgs*) { return ++tabs, true; });
  ClickAt(Inside(speed, 60));
  Type(L"42");
  Key(VK_RETURN);
  EXPECT_EQ(returns, 1);
  EXPECT_EQ(speed->GetText(), L"42");

  // The notes field starts at 10,50 and is 80 pixels high, so this point lies inside it, near its
  // top left.
  ClickAt(POINT{20, 70});
  Type(L"one");
  Key(VK_RETURN);
  Type(L"two");
  // The control reports a paragraph break as a lone carriage return, not as a CR LF pair.
  EXPECT_EQ(notes->GetText(), L"one\rtwo") << "a multi-line field without the Return rule takes Enter";
  Key(VK_TAB);
  EXPECT_EQ(tabs, 1);
  EXPECT_EQ(notes->GetText(), L"one\rtwo");
}

TEST_F(RichEditTest, ADoubleClickSelectsAWordAndReadOnlyTextAll) {
  Open(kOneField);
  ui::RichEdit* field = Edit(L"field");
  field->SetText(L"alpha beta");
  ClickAt(Inside(field, 10));
  // The clock doesn't move between these two clicks, so they form a double-click on the word under
  // the pointer.
  ClickAt(Inside(field, 10), true);
  EXPECT_EQ(field->GetSelText(), L"alpha");
  field->ApplyAttribute(L"readonly", L"true");
  // This click lets a second pass first, so it starts a new pair and isn't taken for a third click
  // of the earlier one.
  ClickAt(Inside(field, 10));
  ClickAt(Inside(field, 10), true);
  EXPECT_EQ(field->GetSelText(), L"alpha beta");
}

TEST_F(RichEditTest, TheMouseDragsASelectionWithCapture) {
  Open(kOneField);
  ui::RichEdit* field = Edit(L"field");
  field->SetText(L"drag over this");
  // With 4 pixels of text padding the drag starts 2 pixels into the text, on the first letter. It
  // ends at 290 of 300 pixels, past the last letter, so the whole text is selected.
  const POINT from = Inside(field, 6);
  const POINT to = Inside(field, 290);
  clock_.Advance(std::chrono::seconds(1));
  platform::testing::MoveMouse(platform::testing::ScreenPoint(window_edit_->GetHWND(), from));
  platform::testing::PressButton();
  // Capture is taken when the press is handled, not when it is queued, so the messages must be
  // pumped before the check.
  platform::testing::PumpMessages();
  EXPECT_EQ(platform::testing::CaptureWindow(), window_edit_->GetHWND());
  platform::testing::MoveMouse(platform::testing::ScreenPoint(window_edit_->GetHWND(), to));
  platform::testing::ReleaseButton();
  platform::testing::PumpMessages();
  EXPECT_EQ(field->GetSelText(), L"drag over this");
  EXPECT_EQ(platform::testing::CaptureWindow(), nullptr);
}

TEST_F(RichEditTest, ACompositionPlacesTheInputMethodWindowAtTheCaret) {
  Open(kOneField);
  ui::RichEdit* field = Edit(L"field");
  ClickAt(Inside(field));
  // The click has already given the field the focus. Clearing here leaves only the calls caused by
  // the start of the composition.
  platform::testing::ClearRecordedImmCalls();
  field->RaiseEvent(EventKind::ImeStartComposition);
  const auto calls = platform::testing::RecordedImmCalls();
  // A fatal check, because the lines below index into the list.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[1].kind, platform::testing::ImmCall::Kind::SetCompositionWindow);
  EXPECT_EQ(calls[1].form.dwStyle, static_cast<DWORD>(CFS_POINT));
  EXPECT_EQ(calls[1].form.ptCurrentPos.x, field->GetCaretPos().x);
  EXPECT_TRUE(field->IsComposing());
  field->RaiseEvent(EventKind::ImeEndComposition);
  EXPECT_FALSE(field->IsComposing());
}

TEST_F(RichEditTest, ANewFontReplacesTheOldFontsEffects) {
  Open(kOneField);
  ui::RichEdit* field = Edit(L"field");
  ASSERT_NE(field->GetHost(), nullptr);
  // Bold has to come first: a leftover effect shows only when a font without it follows.
  field->ApplyAttribute(L"font", L"bold");
  EXPECT_TRUE(field->GetHost()->CharFormat().dwEffects & CFE_BOLD);
  field->ApplyAttribute(L"font", L"plain");
  EXPECT_FALSE(field->GetHost()->CharFormat().dwEffects & CFE_BOLD) << "the plain font is not bold";
}

TEST_F(RichEditTest, WithoutTheTextServicesLibraryTheFieldStaysEmptyAndSafe) {
  for (const char* function : {"*", "CreateTextServices"}) {
    SCOPED_TRACE(function);
    // This must exist before Open, because the field looks for its text services while the layout
    // is built. It lasts to the end of the loop body.
    platform::testing::ScopedMissingFunctions missing(std::vector<platform::testing::SystemFunctionName>{{"msftedit.dll", function}});
    Open(kOneField);
    ui::RichEdit* field = Edit(L"field");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->GetHost(), nullptr);
    field->SetText(L"kept");
    EXPECT_EQ(field->GetText(), L"");
    EXPECT_EQ(field->TxSendMessage(WM_CHAR, 'a', 0, nullptr), S_FALSE);
    ClickAt(Inside(field));
    Type(L"abc");
    EXPECT_EQ(field->GetUTF8Text(), "");
    // Destroying the window here, while the functions are still missing, makes the destructor part
    // of what is tested.
    window_edit_.reset();  // the control goes without a host
  }
}

// The rows fit the 324-pixel window: six fields of 30, one of 44, six gaps of 10 and 24 of padding
// make 308.
const wchar_t kScripts[] = LR"(<Window>
<VBox bkcolor="face" padding="12,12,12,12" childmargin="10">
  <RichEdit name="prompt" font="plain" height="30" multiline="false" normaltextcolor="ink" bkcolor="field"
            bordersize="1" bordercolor="frame" textpadding="6,6,6,6" prompttext="Search the news" promptcolor="hint"/>
  <RichEdit name="english" font="plain" height="30" multiline="false" normaltextcolor="ink" bkcolor="field"
            bordersize="1" bordercolor="frame" textpadding="6,6,6,6"/>
  <RichEdit name="thai" font="thai" height="30" multiline="false" normaltextcolor="ink" bkcolor="field"
            bordersize="1" bordercolor="frame" textpadding="6,6,6,6"/>
  <RichEdit name="arabic" font="arabic" height="30" multiline="false" normaltextcolor="ink" bkcolor="field"
            bordersize="1" bordercolor="frame" textpadding="6,6,6,6" align="right"/>
  <RichEdit name="japanese" font="cjk" height="30" multiline="false" normaltextcolor="ink" bkcolor="field"
            bordersize="1" bordercolor="frame" textpadding="6,6,6,6"/>
  <RichEdit name="speed" font="plain" width="120" height="30" number="true" multiline="false"
            align="hcenter,vcenter" normaltextcolor="ink" bkcolor="field" bordersize="1" bordercolor="frame"/>
  <RichEdit name="notes" font="plain" height="44" normaltextcolor="ink" bkcolor="field" bordersize="1"
            bordercolor="frame" textpadding="6,4,6,4"
            text="A multi-line field wraps its words at the edge and keeps whole words together."/>
</VBox>
</Window>)";

TEST_F(RichEditTest, FieldsInFourScriptsLookRight) {
  HWND hwnd = Open(kScripts, RECT{100, 100, 500, 424});
  ClickAt(Inside(Edit(L"thai"), 20));
  Type(L"ภาษาไทย จำกัดความเร็ว");
  ClickAt(Inside(Edit(L"arabic"), 200));
  Type(L"حد سرعة التنزيل");
  ClickAt(Inside(Edit(L"japanese"), 20));
  Type(L"ダウンロード速度の制限");
  ClickAt(Inside(Edit(L"speed"), 60));
  Type(L"2048");
  // The English field keeps the focus, with its last word selected.
  ClickAt(Inside(Edit(L"english"), 20));
  Type(L"Download speed limit");
  // "limit" has five letters, so five steps to the left from the end select exactly that word.
  for (int i = 0; i < 5; ++i) Chord(VK_SHIFT, VK_LEFT);
  EXPECT_EQ(Edit(L"english")->GetSelText(), L"limit");
  // The texts are read after every field has been typed into, so input that landed in the wrong
  // field would show up here.
  EXPECT_EQ(Edit(L"thai")->GetText(), L"ภาษาไทย จำกัดความเร็ว");
  EXPECT_EQ(Edit(L"arabic")->GetText(), L"حد سرعة التنزيل");
  EXPECT_EQ(Edit(L"japanese")->GetText(), L"ダウンロード速度の制限");
  EXPECT_EQ(Edit(L"speed")->GetText(), L"2048");
  const auto presented = platform::testing::ReadPresentedWindow(hwnd);
  ASSERT_TRUE(presented.has_value());
  if (const char* dir = std::getenv("CORVANTH_RENDER_PNG_DIR")) {
    platform::testing::WritePresentedPng(hwnd, std::string(dir) + "/RichEditScripts.png");
  }
  // The speed field's digits are centred: ink on both sides of the middle, none near the ends.
  const RECT speed = Edit(L"speed")->GetPosition();
  // Counts the dark pixels in the field's inner rows by their blue byte. The ink has 0x20 and
  // counts; the white field with 0xFF and the frame with 0xA6 lie above the 0x80 limit and don't.
  auto inkIn = [&](int left, int right) {
    int ink = 0;
    for (int y = speed.top + 4; y < speed.bottom - 4; ++y) {
      for (int x = left; x < right; ++x) {
        if ((presented->pixels.At(x, y) & 0xFF) < 0x80) ++ink;
      }
    }
    return ink;
  };
  const int middle = (speed.left + speed.right) / 2;
  EXPECT_GT(inkIn(middle - 20, middle), 0);
  EXPECT_GT(inkIn(middle, middle + 20), 0);
  // Starting 3 pixels in keeps clear of the field's 1-pixel border.
  EXPECT_EQ(inkIn(speed.left + 3, speed.left + 30), 0);
}

}  // namespace

namespace {

// The field has no bkcolor of its own, so the pixels behind its text come from the box or from the
// text services.
const wchar_t kBareField[] = LR"(<Window>
<Box bkcolor="face">
  <RichEdit name="field" font="plain" width="300" height="28" margin="10,10,0,0" multiline="false"
            normaltextcolor="ink"/>
</Box>
</Window>)";

// The field lets its control's background show through; a host made opaque has the text
// services lay the window colour under the text.
TEST_F(RichEditTest, AnOpaqueHostGetsTheWindowColourUnderItsText) {
  HWND hwnd = Open(kBareField);
  ui::RichEdit* field = Edit(L"field");
  field->SetText(L"ab");
  const RECT r = field->GetPosition();
  // Two letters at the left leave this point, 20 pixels from the right edge, free of ink, so it
  // shows pure background.
  const POINT empty{r.right - 20, (r.top + r.bottom) / 2};
  const auto colourAt = [&] {
    wintest::PaintNow(*window_edit_);
    const auto presented = platform::testing::ReadPresentedWindow(hwnd);
    // The mask drops the alpha byte. When nothing was presented, the fallback value differs from
    // the face colour, so the first check fails instead of passing by accident.
    return presented ? presented->pixels.At(empty.x, empty.y) & 0xFFFFFF : 0xDEADu;
  };
  EXPECT_EQ(colourAt(), 0xF4F1EAu) << "transparent: the window's face";
  field->GetHost()->SetTransparent(false);
  field->Invalidate();
  const COLORREF window = GetSysColor(COLOR_WINDOW);
  // A COLORREF is 0x00BBGGRR and the pixels are 0xRRGGBB, so red and blue change places:
  // 0x00C08040 becomes 0x4080C0.
  const uint32_t windowArgb = ((window & 0xFF) << 16) | (window & 0xFF00) | ((window >> 16) & 0xFF);
  EXPECT_EQ(colourAt(), windowArgb);
}

}  // namespace
