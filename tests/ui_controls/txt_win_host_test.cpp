// The text-services host between a rich edit and the text services, with fixed-width metrics
// (8 pixels a character, 16 a line): the interfaces it answers, the scroll range it turns the
// services' ranges into, where aligned text lies, and setting text without an undo step.
#include <gtest/gtest.h>

#include <memory>

#include "platform/testing/text_services.h"
#include "tests/ui_controls/scroll_fixture.h"
#include "tests/ui_core/window_test_support.h"
#include "ui/controls/control_tags.h"
#include "ui/controls/rich_edit.h"
#include "ui/controls/scroll_bar.h"
#include "ui/controls/txt_win_host.h"

namespace {

using scrolltest::ScrollTest;
using uitest::Rect;

// c5bdd8d0-d26e-11ce-a89e-00aa006cadc5 and 8d33f740-cf58-11ce-a89d-00aa006cadc5
constexpr GUID kTextHost = {0xc5bdd8d0, 0xd26e, 0x11ce, {0xa8, 0x9e, 0x00, 0xaa, 0x00, 0x6c, 0xad, 0xc5}};
constexpr GUID kTextServices = {0x8d33f740, 0xcf58, 0x11ce, {0xa8, 0x9d, 0x00, 0xaa, 0x00, 0x6c, 0xad, 0xc5}};
constexpr GUID kUnknown = {0, 0, 0, {0xc0, 0, 0, 0, 0, 0, 0, 0x46}};

class TxtWinHostTest : public ScrollTest {
 protected:
  ui::RichEdit* Field(const wchar_t* attributes, RECT rect) {
    auto* edit = new ui::RichEdit();
    edit->ApplyAttributeString(attributes);
    root_->Add(edit);
    edit->SetPosition(rect);
    return edit;
  }
  platform::testing::ScopedFixedTextMetrics metrics_{8, 16};
};

TEST_F(TxtWinHostTest, TheHostAnswersOnlyForItselfAndIUnknown) {
  ui::RichEdit* edit = Field(L"multiline=\"false\"", Rect(0, 0, 200, 30));
  ui::CTxtWinHost* host = edit->GetHost();
  ASSERT_NE(host, nullptr);
  for (const GUID& iid : {kTextHost, kUnknown}) {
    void* object = nullptr;
    EXPECT_EQ(host->QueryInterface(iid, &object), S_OK);
    EXPECT_EQ(object, static_cast<ITextHost*>(host));
    host->Release();
  }
  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(host->QueryInterface(kTextServices, &object), E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
}

TEST_F(TxtWinHostTest, TheServicesRangeLessTheClientIsTheBarsRange) {
  ui::RichEdit* edit = Field(L"vscrollbar=\"true\"", Rect(0, 0, 200, 120));
  ui::CTxtWinHost* host = edit->GetHost();
  ASSERT_NE(host, nullptr);
  ui::ScrollBar* bar = edit->GetVerticalScrollBar();
  ASSERT_NE(bar, nullptr);
  // Thirteen lines of 16 pixels: the services report 0 to 208 for a client 120 high.
  std::wstring lines;
  for (int i = 0; i < 13; ++i) lines += L"line\r";
  lines.pop_back();
  edit->SetText(lines);
  EXPECT_EQ(bar->GetScrollRange(), 208 - 120);
  edit->SetText(L"one\rtwo");
  EXPECT_EQ(bar->GetScrollRange(), 0) << "text that fits takes the range back";
  EXPECT_FALSE(bar->IsVisible());
  EXPECT_TRUE(host->TxSetScrollRange(SB_HORZ, 0, 999, TRUE)) << "a bar that does not exist is no failure";
}

TEST_F(TxtWinHostTest, AlignedTextMovesDownByTheRoomItLeaves) {
  struct Case {
    const wchar_t* align;
    LONG down;
  } cases[] = {{L"top", 0}, {L"vcenter", 12}, {L"bottom", 24}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.align);
    ui::RichEdit* edit = Field((std::wstring(L"multiline=\"false\" align=\"") + c.align + L"\"").c_str(),
                               Rect(10, 20, 210, 60));
    edit->SetText(L"one line");
    ASSERT_NE(edit->GetHost(), nullptr);
    EXPECT_EQ(edit->GetHost()->GetControlRect().top, 20 + c.down);
  }
}

TEST_F(TxtWinHostTest, TextSetByTheProgramReplacesEverythingWithoutAnUndoStep) {
  ui::RichEdit* edit = Field(L"multiline=\"false\"", Rect(0, 0, 200, 30));
  edit->SetText(L"first");
  edit->SetText(L"second");
  EXPECT_EQ(edit->GetText(), L"second");
  LRESULT canUndo = 1;
  edit->TxSendMessage(EM_CANUNDO, 0, 0, &canUndo);
  EXPECT_EQ(canUndo, 0);
}

TEST_F(TxtWinHostTest, TextGivenBeforeInitialisationIsTheFirstText) {
  auto* edit = new ui::RichEdit();
  edit->ApplyAttribute(L"text", L"early");
  EXPECT_EQ(edit->GetText(), L"");
  root_->Add(edit);
  EXPECT_EQ(edit->GetText(), L"early");
}

TEST_F(TxtWinHostTest, AnAutoWidthFieldIsAsWideAsItsText) {
  ui::RichEdit* edit = Field(L"multiline=\"false\" width=\"auto\" height=\"30\"", Rect(0, 0, 10, 30));
  edit->SetText(L"12345");
  const SIZE size = edit->MeasureSize(SIZE{1000, 1000});
  EXPECT_EQ(size.cx, 5 * 8 + 1) << "five characters and the caret";
  EXPECT_EQ(size.cy, 30);
}

}  // namespace

namespace {

using namespace std::chrono_literals;

// A drag selection held past an edge scrolls on by itself, a line a tick of the field's timer,
// and the selection follows; back inside or released, it stops.
class AutoScrollTest : public TxtWinHostTest {
 protected:
  void SetUp() override {
    TxtWinHostTest::SetUp();
    // Four of thirteen lines in view.
    edit_ = Field(L"multiline=\"true\"", Rect(0, 0, 200, 64));
    std::wstring lines;
    for (int i = 0; i < 13; ++i) lines += L"line" + std::to_wstring(i % 10) + L"\r";
    lines.pop_back();
    edit_->SetText(lines);
    services_ = edit_->GetHost()->GetTextServices();
    ASSERT_NE(services_, nullptr);
    // The text set leaves its end in view; the tests start from the top.
    CHARRANGE start = {0, 0};
    services_->TxSendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&start), nullptr);
  }
  void Mouse(UINT message, int x, int y) {
    services_->TxSendMessage(message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(x, y), nullptr);
  }
  // The selection's end and start: where a drag downwards or upwards is.
  LONG SelectionEnd() { return Selection().cpMax; }
  LONG SelectionStart() { return Selection().cpMin; }
  CHARRANGE Selection() {
    CHARRANGE range = {};
    services_->TxSendMessage(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range), nullptr);
    return range;
  }
  static constexpr LONG kLine = 6;  // "lineN" and its break

  ui::RichEdit* edit_ = nullptr;
  ITextServices* services_ = nullptr;
};

TEST_F(AutoScrollTest, BelowTheFieldTheSelectionScrollsOnALineATickUntilReleased) {
  Mouse(WM_LBUTTONDOWN, 0, 4);
  Mouse(WM_MOUSEMOVE, 0, 100);
  EXPECT_EQ(SelectionEnd(), 3 * kLine) << "up to the last line in view";
  Advance(50ms);
  EXPECT_EQ(SelectionEnd(), 4 * kLine);
  Advance(150ms);
  EXPECT_EQ(SelectionEnd(), 7 * kLine);
  // At the last line it stays.
  Advance(2000ms);
  EXPECT_EQ(SelectionEnd(), 12 * kLine);
  Mouse(WM_LBUTTONUP, 0, 100);
  Mouse(WM_LBUTTONDOWN, 0, 4);
  Mouse(WM_MOUSEMOVE, 0, 100);
  Mouse(WM_LBUTTONUP, 0, 100);
  const LONG released = SelectionEnd();
  Advance(500ms);
  EXPECT_EQ(SelectionEnd(), released) << "released, nothing scrolls on";
}

TEST_F(AutoScrollTest, AboveTheFieldItScrollsBackAndInsideItStops) {
  CHARRANGE end = {12 * kLine + 5, 12 * kLine + 5};
  services_->TxSendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&end), nullptr);
  Mouse(WM_LBUTTONDOWN, 0, 60);
  Mouse(WM_MOUSEMOVE, 0, -30);
  const LONG atEdge = SelectionStart();
  Advance(100ms);
  EXPECT_EQ(SelectionStart(), atEdge - 2 * kLine);
  Mouse(WM_MOUSEMOVE, 0, 20);
  const LONG inside = SelectionStart();
  Advance(500ms);
  EXPECT_EQ(SelectionStart(), inside) << "back inside, nothing scrolls on";
  Mouse(WM_LBUTTONUP, 0, 20);
}

}  // namespace
