/*
 * Runs the windowless text services of Windows inside a control that has no window of its own.
 * Attributes and text gather in members until OnInitialize creates the host from them; from then
 * on text, selection, input and scrolling travel as edit messages through TxSendMessage, which
 * does nothing without a host. HandleEvent turns the control's events into such messages, while
 * OnTxNotify carries notifications back out. The caret is drawn here from stored coordinates and a
 * blink timer, and layout and painting ask the services how much room the text needs.
 */
#include "ui/controls/rich_edit.h"

#include <imm.h>

#include <algorithm>
#include <vector>

#include "ui/controls/on_screen_keyboard_manager.h"
#include "ui/controls/scroll_bar.h"
#include "ui/controls/txt_win_host.h"
#include "ui/core/dpi_scale.h"
#include "ui/core/language_table.h"
#include "ui/core/layout.h"
#include "ui/core/render/render_context.h"
#include "ui/core/timer_service.h"
#include "ui/core/ui_globals.h"
#include "ui/core/window.h"

namespace ui {
namespace {

constexpr int kTwipsPerInch = 1440;
constexpr int kDefaultDpi = 96;
constexpr UINT kUnicodeCodePage = 1200;
// Line spacing rule 4 takes the given height in twips as it is, even when it is less than single
// spacing.
constexpr BYTE kExactLineSpacing = 4;
constexpr DWORD kOpaqueBlack = 0xFF000000;

// ARGB to the text services' COLORREF: red and blue exchanged, alpha dropped.
COLORREF ToColorRef(DWORD argb) {
  // For example 0xFF112233 becomes 0x00332211.
  return ((argb & 0xFF) << 16) | (argb & 0xFF00) | ((argb >> 16) & 0xFF);
}

// Skips every character up to and including the space, so tabs and line breaks go too; blanks at
// the end stay.
std::wstring WithoutLeadingBlanks(const std::wstring& value) {
  size_t start = 0;
  while (start < value.size() && value[start] <= 32) ++start;
  return value.substr(start);
}

// GetKeyState answers for the moment of the message being handled, GetAsyncKeyState for the moment
// of the call. Both set the top bit of a SHORT while the key is down, which makes the result
// negative.
bool KeyHeld(int key) { return GetKeyState(key) < 0; }
bool KeyHeldNow(int key) { return GetAsyncKeyState(key) < 0; }

// The clipboard's text: CF_UNICODETEXT, else CF_TEXT from the ANSI code page. Empty when the
// clipboard cannot be opened or holds no text; the clipboard is left as it is.
std::wstring ClipboardText() {
  std::wstring text;
  if (!OpenClipboard(nullptr)) return text;
  // The handle stays the clipboard's property: it is locked to read and unlocked again, but not
  // freed.
  if (HANDLE wide = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* chars = static_cast<const WCHAR*>(GlobalLock(wide))) {
      // The block can be larger than its text and need not end in a null, so the search for the
      // terminator is bounded by the block's size.
      const size_t most = GlobalSize(wide) / sizeof(WCHAR);
      text.assign(chars, std::find(chars, chars + most, L'\0'));
      GlobalUnlock(wide);
    }
  } else if (HANDLE narrow = GetClipboardData(CF_TEXT)) {
    if (const auto* chars = static_cast<const char*>(GlobalLock(narrow))) {
      const size_t most = GlobalSize(narrow);
      const int length = static_cast<int>(std::find(chars, chars + most, '\0') - chars);
      // The length leaves out the terminator, so the count does too and the string is sized
      // exactly. A count of 0, from empty text or a failure, leaves the result empty.
      const int count = MultiByteToWideChar(CP_ACP, 0, chars, length, nullptr, 0);
      if (count > 0) {
        text.resize(static_cast<size_t>(count));
        MultiByteToWideChar(CP_ACP, 0, chars, length, text.data(), count);
      }
      GlobalUnlock(narrow);
    }
  }
  CloseClipboard();
  return text;
}

}  // namespace

RichEdit::RichEdit() : ScrollableBox(std::make_unique<Layout>()) {
  currentTextColor_ = UiGlobals::defaultTextColor;
  normalTextColor_ = UiGlobals::defaultTextColor;
  disabledTextColor_ = UiGlobals::defaultTextColor;
}

RichEdit::~RichEdit() {
  if (host_) host_->Release();
  host_ = nullptr;
  for (auto& [id, flag] : servicesTimers_) flag.Cancel();
  caretBlinkFlag_.Cancel();
}

// Runs once. If Init fails the host stays null and the control still counts as initialised:
// messages are then dropped and GetText returns an empty string.
void RichEdit::OnInitialize() {
  if (initialised_) return;
  CREATESTRUCTW record = {};
  record.style = static_cast<LONG>(style_);
  // Borrowed, not copied: text_ must stay unchanged while Init reads the record.
  record.lpszName = text_.c_str();
  auto* host = new CTxtWinHost();
  if (host->Init(this, &record)) {
    host_ = host;
  } else {
    delete host;
  }
  if (host_) {
    host_->SetTransparent(true);
    // Zero switches off the language options, among them the automatic change of font and
    // keyboard.
    TxSendMessage(EM_SETLANGOPTIONS, 0, 0, nullptr);
    // The services send EN_CHANGE only when this mask asks for it; without it OnTextChange would
    // not hear of edits.
    TxSendMessage(EM_SETEVENTMASK, 0, ENM_CHANGE, nullptr);
    ActivateInPlace();
    // A range of 0 makes TextArea and SetPosition treat the bar as absent, so it takes no room at
    // first.
    if (ScrollBar* bar = GetVerticalScrollBar()) bar->SetScrollRange(0);
    if (ScrollBar* bar = GetHorizontalScrollBar()) bar->SetScrollRange(0);
    // A negative spacing leaves the services' default. The host is given the format only after the
    // services accepted it.
    if (lineSpacing_ >= 0) {
      PARAFORMAT2 format = {};
      format.cbSize = sizeof(format);
      format.dwMask = PFM_LINESPACING;
      format.bLineSpacingRule = kExactLineSpacing;
      format.dyLineSpacing = lineSpacing_;
      LRESULT accepted = 0;
      TxSendMessage(EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&format), &accepted);
      if (accepted) host_->SetParaFormat(format);
    }
  }
  initialised_ = true;
}

// The host already reads as active while the services activate, and the flag is taken back if they
// fail. Called at creation and again at each change of focus.
void RichEdit::ActivateInPlace() {
  if (!host_) return;
  host_->SetInPlaceActive(true);
  if (FAILED(host_->GetTextServices()->OnTxInPlaceActivate(nullptr))) host_->SetInPlaceActive(false);
}

// Builds the default character format from the font and the current text colour. An unknown font
// leaves the LOGFONT zeroed, so height, weight and face name come out empty; the result is S_OK
// either way.
HRESULT RichEdit::BuildCharFormat(CHARFORMAT2W& format) {
  format = {};
  format.cbSize = sizeof(CHARFORMAT2W);
  format.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_SIZE | CFM_COLOR | CFM_FACE | CFM_OFFSET | CFM_CHARSET;
  LOGFONTW logfont = {};
  FontRecord* font = UiGlobals::FontById(fontId_);
  if (font && font->font) GetObjectW(font->font, sizeof(logfont), &logfont);
  int dpi = 0;
  // The paint DC gives the real resolution; without a window or a DC, 96 is assumed.
  if (window && window->GetPaintDC()) dpi = GetDeviceCaps(window->GetPaintDC(), LOGPIXELSY);
  if (dpi == 0) dpi = kDefaultDpi;
  // A negative lfHeight is a character height in pixels, and the negative factor turns it
  // positive: -16 at 96 dpi gives 16 * 1440 / 96 = 240 twips, or 12 points.
  format.yHeight = logfont.lfHeight * -kTwipsPerInch / dpi;
  // Bold starts at a weight of 700, FW_BOLD.
  if (logfont.lfWeight > 699) format.dwEffects |= CFE_BOLD;
  if (logfont.lfItalic) format.dwEffects |= CFE_ITALIC;
  if (logfont.lfUnderline) format.dwEffects |= CFE_UNDERLINE;
  format.bCharSet = logfont.lfCharSet;
  format.bPitchAndFamily = logfont.lfPitchAndFamily;
  std::copy(std::begin(logfont.lfFaceName), std::end(logfont.lfFaceName), std::begin(format.szFaceName));
  format.crTextColor = ToColorRef(UiGlobals::ColorByName(currentTextColor_));
  return S_OK;
}

// Without a host it returns S_FALSE, which passes a SUCCEEDED test, and leaves the result
// untouched. Callers that read a result therefore set it to 0 beforehand.
HRESULT RichEdit::TxSendMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (!host_) return S_FALSE;
  return host_->GetTextServices()->TxSendMessage(message, wParam, lParam, result);
}

void RichEdit::SendToServices(UINT message, WPARAM wParam, LPARAM lParam) {
  TxSendMessage(message, wParam, lParam, nullptr);
}

// Before OnInitialize the text is just kept, to be handed over with the creation record.
// Afterwards the range 0 to -1 selects everything and the replacement overwrites it; FALSE keeps
// that step out of the undo list.
void RichEdit::SetText(const std::wstring& text) {
  text_ = text;
  if (!initialised_) return;
  CHARRANGE all = {0, -1};
  SendToServices(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&all));
  SendToServices(EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
}

// Asks the services rather than text_, which does not follow what the user types.
std::wstring RichEdit::GetText() {
  if (!host_) return L"";
  GETTEXTLENGTHEX length = {GTL_DEFAULT, kUnicodeCodePage};
  LRESULT count = 0;
  TxSendMessage(EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&length), 0, &count);
  // One more character than the count, for the terminator; a negative count, an error code, is
  // taken as 0. The length and text queries must keep matching flags: converting line breaks in
  // just one of them would make the text longer than the buffer.
  std::vector<WCHAR> buffer(static_cast<size_t>(std::max<LRESULT>(count, 0)) + 1, 0);
  GETTEXTEX how = {static_cast<DWORD>(buffer.size() * sizeof(WCHAR)), GT_DEFAULT, kUnicodeCodePage, nullptr, nullptr};
  TxSendMessage(EM_GETTEXTEX, reinterpret_cast<WPARAM>(&how), reinterpret_cast<LPARAM>(buffer.data()), nullptr);
  return std::wstring(buffer.data());
}

// Converts in two passes, the first for the size. The explicit length keeps a terminator out of
// the count, and empty text returns early because the conversion rejects a length of 0.
std::string RichEdit::GetUTF8Text() {
  const std::wstring text = GetText();
  if (text.empty()) return "";
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(std::max(bytes, 0)), '\0');
  if (bytes > 0) WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), bytes, nullptr, nullptr);
  return out;
}

// Empty input gives a count of 0 and so an empty wide string, which still reaches SetText and
// clears the field.
void RichEdit::SetUTF8Text(const std::string& text) {
  const int count = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(std::max(count, 0)), L'\0');
  if (count > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), count);
  SetText(wide);
}

std::wstring RichEdit::GetSelText() {
  if (!host_) return L"";
  CHARRANGE range = {0, 0};
  TxSendMessage(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range), nullptr);
  // A selection from 3 to 8 needs 5 characters and one for the terminator. An empty selection
  // leaves a buffer of one null, hence an empty string.
  std::vector<WCHAR> buffer(static_cast<size_t>(std::max(0L, static_cast<long>(range.cpMax - range.cpMin))) + 1, 0);
  TxSendMessage(EM_GETSELTEXT, 0, reinterpret_cast<LPARAM>(buffer.data()), nullptr);
  return std::wstring(buffer.data());
}

// The name is kept even without a host, because BuildCharFormat reads it when it builds the
// character format.
void RichEdit::SetTextColor(const std::wstring& color) {
  if (color == currentTextColor_) return;
  currentTextColor_ = color;
  if (host_) host_->SetColor(ToColorRef(UiGlobals::ColorByName(color)));
}

// A text change becomes an event of the control. The other listed codes go to the window's
// parent-style handler as WM_NOTIFY, and codes not listed are dropped.
void RichEdit::OnTxNotify(DWORD code, void* data) {
  switch (code) {
    case EN_CHANGE:
      OnTextChange();
      return;
    case EN_MSGFILTER:
    case EN_SELCHANGE:
    case EN_DROPFILES:
    case EN_PROTECTED:
    case EN_STOPNOUNDO:
    case EN_SAVECLIPBOARD:
    case EN_OLEOPFAILED:
    case EN_OBJECTPOSITIONS:
    case EN_DRAGDROPDONE: {
      if (!data || !window || !window->GetHWND()) return;
      HWND hwnd = window->GetHWND();
      const auto id = static_cast<UINT_PTR>(GetWindowLongPtrW(hwnd, GWLP_ID));
      // For these codes data is treated as a structure that begins with an NMHDR. The header is
      // filled in here, since a windowless control has to borrow the window's handle and id.
      auto* header = static_cast<NMHDR*>(data);
      header->hwndFrom = hwnd;
      header->idFrom = id;
      header->code = code;
      SendMessageW(hwnd, WM_NOTIFY, id, reinterpret_cast<LPARAM>(header));
      return;
    }
    default:
      return;
  }
}

bool RichEdit::OnTextChange() {
  if (window) RaiseEvent(EventKind::TextChange);
  return true;
}

void RichEdit::SetPromptText(const std::wstring& text) {
  if (text == promptText_) return;
  promptText_ = text;
  Invalidate();
}

void RichEdit::SetPromptTextId(const std::wstring& id) {
  if (id == promptTextId_) return;
  promptTextId_ = id;
  Invalidate();
}

// A literal prompt wins over an id. The id is looked up at each call, so a changed language table
// shows at the next paint.
std::wstring RichEdit::GetPromptText() const {
  if (promptText_.empty() && !promptTextId_.empty()) return LanguageTable::Instance().Text(promptTextId_);
  return promptText_;
}

void RichEdit::SetCaretSize(int32_t width, int32_t height) {
  caretWidth_ = width;
  caretHeight_ = height;
}

// Stored without a repaint; PaintChildren draws from these values, and the next blink shows them
// at the latest while the caret is on.
void RichEdit::SetCaretPos(int32_t x, int32_t y) {
  caretX_ = x;
  caretY_ = y;
}

void RichEdit::ShowCaret(bool show) {
  // Ends the blink timer of an earlier call. Two timers toggling the same flag would disturb the
  // rhythm or cancel each other out.
  caretBlinkFlag_.Cancel();
  // Each call with true starts in the visible phase, so the caret is seen at once and not after
  // the first blink interval.
  caretVisible_ = show;
  if (show) {
    TimerService::Instance().AddTimer(caretBlinkFlag_.ShareWeakFlag(), BindWeak([this] {
                                        caretVisible_ = !caretVisible_;
                                        Invalidate();
                                      }),
                                      kCaretBlinkMs, -1);
  }
  Invalidate();
}

// Setting an id that already runs replaces its timer: the old one is cancelled before the new one
// is added under the same flag. Each tick goes to the services as WM_TIMER with that id.
void RichEdit::SetTimer(UINT id, UINT elapse) {
  zbase::WeakCallbackFlag& flag = servicesTimers_[id];
  flag.Cancel();
  TimerService::Instance().AddTimer(flag.ShareWeakFlag(), BindWeak([this, id] { SendToServices(WM_TIMER, id, 0); }),
                                    elapse, -1);
}

// An unknown id is ignored. The flag is cancelled before its entry goes, so the timer stops with
// it.
void RichEdit::KillTimer(UINT id) {
  auto found = servicesTimers_.find(id);
  if (found == servicesTimers_.end()) return;
  found->second.Cancel();
  servicesTimers_.erase(found);
}

// The control's rectangle less the layout's padding and the bars in use. At 300 wide, with 10 of
// padding on each side and a vertical bar of 16, the area runs from 10 to 274. A bar with a range
// of 0 takes nothing.
RECT RichEdit::TextArea() const {
  RECT area = position;
  if (layout_) {
    const RECT padding = layout_->GetPadding();
    area = RECT{area.left + padding.left, area.top + padding.top, area.right - padding.right, area.bottom - padding.bottom};
  }
  const ScrollBar* vertical = GetVerticalScrollBar();
  if (vertical && vertical->GetScrollRange() > 0) area.right -= vertical->fixedWidth;
  const ScrollBar* horizontal = GetHorizontalScrollBar();
  if (horizontal && horizontal->GetScrollRange() > 0) area.bottom -= horizontal->fixedHeight;
  return area;
}

// The height the text needs when wrapped at the given width. The services may write back to the
// width, but that reaches just the local copy.
LONG RichEdit::NaturalHeight(LONG width) {
  if (!host_) return 0;
  LONG height = 0;
  const SIZEL extent = {-1, -1};
  host_->GetTextServices()->TxGetNaturalSize(DVASPECT_CONTENT, window ? window->GetPaintDC() : nullptr, nullptr,
                                             nullptr, TXTNS_FITTOCONTENT, &extent, &width, &height);
  return height;
}

// Places the text, the bars and the children, and settles whether the vertical bar is still
// needed. That decision can stay open across layouts in verticalBarPending_, which Paint checks
// again.
void RichEdit::SetPosition(const RECT& rect) {
  Control::SetPosition(rect);
  ScrollBar* vertical = GetVerticalScrollBar();
  // Read before the host gets its new rectangle, so that a range lost during that call can be told
  // from one that was 0 all along.
  const bool hadRange = vertical && vertical->GetScrollRange() > 0;
  const RECT area = TextArea();
  if (host_) {
    host_->SetClientRect(RECT{area.left + textPadding_.left, area.top + textPadding_.top,
                              area.right - textPadding_.right, area.bottom - textPadding_.bottom});
    const bool hasRange = vertical && vertical->GetScrollRange() > 0;
    if (vertical && ((hadRange && !hasRange) || verticalBarPending_)) {
      // The text's width if the bar were gone: an area of 284 with text padding of 2 on each side
      // and a bar of 16 gives 284 - 4 + 16 = 296. Measuring without the bar matters because the
      // bar itself narrows the text and can cause the extra lines.
      const LONG width = (area.right - area.left) - (textPadding_.left + textPadding_.right) + vertical->fixedWidth;
      if ((area.bottom - area.top) < NaturalHeight(width)) {
        vertical->SetScrollPos(0);
        // Too tall even at the wider width: the question stays open and a later layout or paint
        // measures again.
        verticalBarPending_ = true;
      } else if (verticalBarPending_) {
        // The text fits without the bar, so its range is cleared and the pending state ends.
        vertical->SetScrollRange(0);
        verticalBarPending_ = false;
      }
    }
  }
  if (vertical && vertical->GetScrollRange() > 0) {
    // The bar goes into the strip to the right of the text area, outside the area itself.
    vertical->SetPosition(RECT{area.right, area.top, area.right + vertical->fixedWidth, area.bottom});
  }
  ScrollBar* horizontal = GetHorizontalScrollBar();
  if (horizontal && horizontal->GetScrollRange() > 0) {
    horizontal->SetPosition(RECT{area.left, area.bottom, area.right, area.bottom + horizontal->fixedHeight});
  }
  for (int32_t i = 0; i < GetCount(); ++i) {
    Control* child = GetItemAt(i);
    if (!child || !child->IsVisible()) continue;
    // Floating children are placed against the control's whole rectangle; the others fill the text
    // area.
    if (child->isFloat) {
      Layout::PlaceFloatChild(child, rect);
    } else {
      child->SetPosition(area);
    }
  }
}

// A fixed width and height are returned as they are. With a fixed width and automatic height the
// text is wrapped at that width: 200 wide with a natural height of 40 and padding of 5 above and
// below gives 200 by 50. With an automatic width the services choose it, and a fixed height still
// stands.
SIZE RichEdit::MeasureSize(SIZE available) {
  SIZE size = {fixedWidth, fixedHeight};
  if (!host_) return Control::MeasureSize(available);
  const RECT padding = layout_ ? layout_->GetPadding() : RECT{0, 0, 0, 0};
  LONG width = 0;
  LONG height = 0;
  const SIZEL extent = {-1, -1};
  HDC dc = window ? window->GetPaintDC() : nullptr;
  if (fixedWidth == kSizeAuto) {
    width = 0;
    height = fixedHeight;
    host_->GetTextServices()->TxGetNaturalSize(DVASPECT_CONTENT, dc, nullptr, nullptr, TXTNS_FITTOCONTENT, &extent,
                                               &width, &height);
    size.cx = width + padding.left + padding.right;
    if (fixedHeight == kSizeAuto) size.cy = height + padding.top + padding.bottom;
  } else if (fixedHeight == kSizeAuto) {
    width = fixedWidth;
    height = 0;
    host_->GetTextServices()->TxGetNaturalSize(DVASPECT_CONTENT, dc, nullptr, nullptr, TXTNS_FITTOCONTENT, &extent,
                                               &width, &height);
    size.cy = height + padding.top + padding.bottom;
  }
  return size;
}

void RichEdit::SetEnabled(bool enabled) {
  // An unchanged flag returns early, so a hover or pressed state is not reset to normal.
  if (enabled == this->enabled) return;
  this->enabled = enabled;
  if (enabled) {
    state = ControlState::Normal;
    SetTextColor(normalTextColor_);
  } else {
    state = ControlState::Disabled;
    SetTextColor(disabledTextColor_);
  }
  Invalidate();
}

// Style attributes gather in style_, which OnInitialize passes to the host. Font, text, colour and
// rich reach an existing host at once; names not known here go to Box, skipping ScrollableBox.
void RichEdit::ApplyAttribute(const std::wstring& name, const std::wstring& value) {
  // Style flags: "true" sets, "false" clears, anything else leaves them.
  auto styleFlag = [&](uint32_t bits) {
    if (value == L"true") style_ |= bits;
    if (value == L"false") style_ &= ~bits;
  };
  if (name == L"vscrollbar") {
    const ScrollBar* horizontal = GetHorizontalScrollBar();
    if (value == L"true") {
      style_ |= WS_VSCROLL | ES_DISABLENOSCROLL;
      // The call sets both bars, so the other one is passed its present state to leave it alone.
      EnableScrollBar(true, horizontal != nullptr);
    } else {
      style_ &= ~WS_VSCROLL;
      // Both bars share ES_DISABLENOSCROLL, so it goes only once the other bar is off as well.
      if (!(style_ & WS_HSCROLL)) style_ &= ~ES_DISABLENOSCROLL;
      EnableScrollBar(false, horizontal != nullptr);
    }
  } else if (name == L"hscrollbar") {
    const ScrollBar* vertical = GetVerticalScrollBar();
    if (value == L"true") {
      style_ |= WS_HSCROLL | ES_DISABLENOSCROLL;
      EnableScrollBar(vertical != nullptr, true);
    } else {
      style_ &= ~WS_HSCROLL;
      if (!(style_ & WS_VSCROLL)) style_ &= ~ES_DISABLENOSCROLL;
      EnableScrollBar(vertical != nullptr, false);
    }
  } else if (name == L"autovscroll") {
    styleFlag(ES_AUTOVSCROLL);
  } else if (name == L"autohscroll") {
    styleFlag(ES_AUTOHSCROLL);
  } else if (name == L"multiline") {
    styleFlag(ES_MULTILINE);
  } else if (name == L"readonly") {
    // Kept twice: the style bit is for the host, the member for this class's own painting, pasting
    // and mouse handling.
    styleFlag(ES_READONLY);
    if (value == L"true") readOnly_ = true;
    if (value == L"false") readOnly_ = false;
  } else if (name == L"password") {
    styleFlag(ES_PASSWORD);
    if (value == L"true") password_ = true;
    if (value == L"false") password_ = false;
  } else if (name == L"number") {
    styleFlag(ES_NUMBER);
    if (value == L"true") numberOnly_ = true;
    if (value == L"false") numberOnly_ = false;
  } else if (name == L"linespace") {
    // In twips, 20 to the point: 300 means 15 points from line to line. OnInitialize applies it,
    // so it has to be set before that.
    lineSpacing_ = static_cast<int32_t>(std::wcstol(value.c_str(), nullptr, 10));
  } else if (name == L"textpadding") {
    textPadding_ = ParseRectList(value);
    DpiScale::Instance().ScaleRect(textPadding_);
    if (fixedWidth == kSizeAuto || fixedHeight == kSizeAuto) {
      RelayoutAncestor();
    } else {
      Invalidate();
    }
  } else if (name == L"align") {
    // The value may name several words, such as "right,vcenter", and each is looked for on its
    // own. "left" clears the other two bits, since left is the style without them.
    if (value.find(L"left") != std::wstring::npos) style_ &= ~(ES_CENTER | ES_RIGHT);
    if (value.find(L"hcenter") != std::wstring::npos) style_ |= ES_CENTER;
    if (value.find(L"right") != std::wstring::npos) style_ |= ES_RIGHT;
    if (value.find(L"top") != std::wstring::npos) textVerticalAlignment_ = 0;
    if (value.find(L"vcenter") != std::wstring::npos) textVerticalAlignment_ = 1;
    if (value.find(L"bottom") != std::wstring::npos) textVerticalAlignment_ = 2;
  } else if (name == L"normaltextcolor") {
    normalTextColor_ = WithoutLeadingBlanks(value);
    // Applied now only if it fits the present state; otherwise SetEnabled picks it up at the next
    // switch.
    if (IsEnabled()) SetTextColor(normalTextColor_);
  } else if (name == L"disabledtextcolor") {
    disabledTextColor_ = WithoutLeadingBlanks(value);
    if (!IsEnabled()) SetTextColor(disabledTextColor_);
  } else if (name == L"caretcolor") {
    caretColor_ = WithoutLeadingBlanks(value);
  } else if (name == L"promptcolor") {
    promptColor_ = WithoutLeadingBlanks(value);
  } else if (name == L"prompttext") {
    SetPromptText(value);
  } else if (name == L"prompttextid") {
    SetPromptTextId(value);
  } else if (name == L"focusedimage") {
    focusedImage_.ReleaseData();
    focusedImage_.spec.Parse(value);
    Invalidate();
  } else if (name == L"font") {
    fontId_ = value;
    if (host_) {
      FontRecord* font = UiGlobals::FontById(fontId_);
      host_->SetFont(font ? font->font : nullptr);
    }
  } else if (name == L"text") {
    SetText(value);
  } else if (name == L"textid") {
    // Resolved once, here, unlike the prompt's id, which is looked up at each call.
    SetText(LanguageTable::Instance().Text(value));
  } else if (name == L"wanttab") {
    // Here anything but "true" means false, whereas the style flags ignore other words.
    wantTab_ = value == L"true";
  } else if (name == L"wantreturnmsg") {
    wantReturnEvent_ = value == L"true";
  } else if (name == L"returnmsgwantctrl") {
    returnEventWantsCtrl_ = value == L"true";
  } else if (name == L"rich") {
    rich_ = value == L"true";
    if (host_) host_->SetRichText(rich_);
  } else {
    Box::ApplyAttribute(name, value);
  }
}

// Control::Paint goes first so that the text is drawn over what it paints.
void RichEdit::Paint(IRenderContext* context, const RECT& dirty) {
  if (IsRectEmpty(IntersectRects(dirty, position))) return;
  Control::Paint(context, dirty);
  if (!host_) return;
  const RECT bounds = host_->GetControlRect();
  const RECTL boundsL = {bounds.left, bounds.top, bounds.right, bounds.bottom};
  RECT update = dirty;
  host_->GetTextServices()->TxDraw(DVASPECT_CONTENT, 0, nullptr, nullptr, context->GetDC(), nullptr, &boundsL, nullptr,
                                   &update, nullptr, 0, TXTVIEW_ACTIVE);
  if (verticalBarPending_) {
    const ScrollBar* vertical = GetVerticalScrollBar();
    const LONG barWidth = vertical ? vertical->fixedWidth : 0;
    // The open question from SetPosition: once the text fits at the width without the bar, a new
    // layout is asked for, and that one removes the bar.
    if (NaturalHeight((bounds.right - bounds.left) + barWidth) <= bounds.bottom - bounds.top) Relayout();
  }
}

void RichEdit::PaintStateImage(IRenderContext* context) {
  // A read-only field shows neither the state images nor the prompt.
  if (readOnly_) return;
  if (focused) {
    DrawImage(context, focusedImage_);
  } else {
    Control::PaintStateImage(context);
  }
  if (!host_ || promptColor_.empty()) return;
  // The services are asked for the length because text_ misses typed text; a single typed
  // character is enough to hide the prompt.
  LRESULT length = 0;
  GETTEXTLENGTHEX how = {GTL_DEFAULT, kUnicodeCodePage};
  TxSendMessage(EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&how), 0, &length);
  if (length != 0) return;
  const std::wstring prompt = GetPromptText();
  if (prompt.empty()) return;
  context->DrawText(host_->GetControlRect(), prompt, UiGlobals::ColorByName(promptColor_), fontId_, DT_NOCLIP, 255,
                    false);
}

void RichEdit::PaintChildren(IRenderContext* context, const RECT& dirty) {
  if (IsRectEmpty(IntersectRects(dirty, position))) return;
  // The caret rests while an input method composes. It is drawn before the children, so a scroll
  // bar covers it, and it is at least one unit wide even when no size was set.
  if (caretVisible_ && !composing_) {
    const DWORD color = caretColor_.empty() ? kOpaqueBlack : UiGlobals::ColorByName(caretColor_);
    context->DrawLine(RECT{caretX_, caretY_, caretX_, caretY_ + caretHeight_}, std::max(1, caretWidth_), color);
  }
  ScrollableBox::PaintChildren(context, dirty);
}

void RichEdit::ClearImageCache() {
  ScrollableBox::ClearImageCache();
  focusedImage_.ReleaseData();
}

LPARAM RichEdit::MouseLParam(const EventArgs& event) const {
  const POINT offset = AncestorScrollOffset();
  // The cast to short keeps the sign: a drag beyond the left edge arrives as 0xFFFB, which is -5
  // and not 65531. With an ancestor scrolled by 20 the services then get 15.
  const int x = static_cast<short>(LOWORD(event.lParam)) + offset.x;
  const int y = static_cast<short>(HIWORD(event.lParam)) + offset.y;
  return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y));
}

// Keeps just the digits 0 to 9, so "12a-3" pastes as "123", and TRUE lets the user undo it. It
// returns true even when read-only or without digits, so OnKeyDown does not pass the key on to an
// ordinary paste.
bool RichEdit::PasteDigits() {
  if (readOnly_) return true;
  std::wstring digits;
  for (wchar_t c : ClipboardText()) {
    if (c >= L'0' && c <= L'9') digits.push_back(c);
  }
  // The digits go in directly: the clipboard, with every format it holds, stays as it was.
  if (!digits.empty()) SendToServices(EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(digits.c_str()));
  return true;
}

void RichEdit::OnKeyDown(EventArgs& event) {
  if (event.keyChar == VK_RETURN && !KeyHeldNow(VK_SHIFT) && wantReturnEvent_) {
    const bool control = KeyHeldNow(VK_CONTROL);
    // Control must match the setting exactly: with it off, Ctrl+Enter goes on to the services, and
    // with it on, plain Enter does. Shift+Enter goes on in either case.
    if (control == returnEventWantsCtrl_) {
      // Makes the Char case drop the character that follows this key; otherwise the Enter would
      // also reach the text.
      returnRaised_ = true;
      RaiseEvent(EventKind::Return);
      return;
    }
  }
  // PasteDigits stands last in the condition, so the clipboard is read only for Ctrl+V in a
  // digits-only field.
  if (event.keyChar == 'V' && KeyHeld(VK_CONTROL) && numberOnly_ && PasteDigits()) return;
  SendToServices(WM_KEYDOWN, event.wParam, event.lParam);
}

void RichEdit::HandleEvent(EventArgs& event) {
  // A disabled control handles nothing itself, and one that does not accept the mouse passes mouse
  // events on. Both go to the parent if there is one.
  if ((!AcceptsMouse() && IsMouseEvent(event.kind)) || !IsEnabled()) {
    if (parent) {
      parent->DispatchEvent(event);
    } else {
      Control::HandleEvent(event);
    }
    return;
  }
  switch (event.kind) {
    case EventKind::SetCursor: {
      const POINT offset = AncestorScrollOffset();
      const POINT point = {event.mousePoint.x + offset.x, event.mousePoint.y + offset.y};
      // Inside the text the services choose the cursor; elsewhere, or without a host, it is the
      // I-beam.
      if (!host_ || !RectContains(host_->ClientRect(), point)) {
        SetCursor(LoadCursorW(nullptr, IDC_IBEAM));
        return;
      }
      const RECT client = host_->ClientRect();
      host_->GetTextServices()->OnTxSetCursor(DVASPECT_CONTENT, -1, nullptr, nullptr,
                                              window ? window->GetPaintDC() : nullptr, nullptr,
                                              host_->IsInPlaceActive() ? nullptr : &client, point.x, point.y);
      return;
    }
    case EventKind::Char: {
      // The character of an Enter that raised Return goes nowhere.
      const bool afterReturn = returnRaised_;
      // Cleared at each character, whatever it is, so the mark can swallow no later Enter.
      // Ctrl+Enter arrives as a line feed, hence the test for both.
      returnRaised_ = false;
      if (afterReturn && (event.wParam == L'\r' || event.wParam == L'\n')) return;
      // Goes by the key being down rather than by the character, so any character arriving while
      // Tab is held raises the event too.
      if (KeyHeld(VK_TAB) && !wantTab_) {
        RaiseEvent(EventKind::Tab);
        return;
      }
      if (numberOnly_ && !(event.wParam >= L'0' && event.wParam <= L'9')) {
        // Editing keys still edit: backspace and the control characters of shortcuts.
        if (event.wParam >= 0x20 && event.wParam != 0x7F) return;
      }
      SendToServices(WM_CHAR, event.wParam, event.lParam);
      return;
    }
    case EventKind::KeyDown:
      OnKeyDown(event);
      return;
    case EventKind::MouseMove:
      SendToServices(WM_MOUSEMOVE, event.wParam, MouseLParam(event));
      return;
    case EventKind::ScrollWheel:
      // The wheel with Ctrl held is swallowed and does not scroll.
      if (KeyHeldNow(VK_CONTROL)) return;
      ScrollableBox::HandleEvent(event);
      return;
    case EventKind::ButtonDown:
    case EventKind::PointerDown:
      SendToServices(WM_LBUTTONDOWN, event.wParam, MouseLParam(event));
      return;
    case EventKind::ButtonUp:
    case EventKind::PointerUp:
      SendToServices(WM_LBUTTONUP, event.wParam, MouseLParam(event));
      return;
    case EventKind::InternalDoubleClick:
      // In a read-only field a double click selects the whole text; otherwise the services handle
      // it.
      if (readOnly_) {
        CHARRANGE all = {0, -1};
        SendToServices(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&all));
        return;
      }
      SendToServices(WM_LBUTTONDBLCLK, event.wParam, MouseLParam(event));
      return;
    case EventKind::RButtonDown:
      SendToServices(WM_RBUTTONDOWN, event.wParam, MouseLParam(event));
      return;
    case EventKind::RButtonUp:
      SendToServices(WM_RBUTTONUP, event.wParam, MouseLParam(event));
      return;
    case EventKind::ImeStartComposition: {
      if (window && window->GetHWND()) {
        HWND hwnd = window->GetHWND();
        if (HIMC context = ImmGetContext(hwnd)) {
          const POINT offset = AncestorScrollOffset();
          COMPOSITIONFORM form = {};
          form.dwStyle = CFS_POINT;
          // The caret is kept in the unscrolled coordinates the mouse messages use, so the
          // ancestors' offset comes off again for the window: 120 with an offset of 30 gives 90.
          // The result is kept at 1 or more.
          form.ptCurrentPos.x = std::max(1, caretX_ - static_cast<int>(offset.x));
          form.ptCurrentPos.y = std::max(1, caretY_ - static_cast<int>(offset.y));
          ImmSetCompositionWindow(context, &form);
          ImmReleaseContext(hwnd, context);
        }
      }
      // Set even without an input context: it hides the drawn caret until the composition ends.
      composing_ = true;
      return;
    }
    case EventKind::ImeEndComposition:
      composing_ = false;
      return;
    case EventKind::InternalSetFocus:
      if (host_) {
        // Activation comes before WM_SETFOCUS, so the services are active when they learn of the
        // focus.
        ActivateInPlace();
        SendToServices(WM_SETFOCUS, 0, 0);
        ShowCaret(true);
      }
      // A touch screen offers its keyboard while a text field has the focus.
      OnScreenKeyboardManager::Instance().ShowKeyboard(true);
      focused = true;
      Invalidate();
      return;
    case EventKind::InternalKillFocus:
      if (host_) {
        ActivateInPlace();
        SendToServices(WM_KILLFOCUS, 0, 0);
        // Does the same as ShowCaret(false): without cancelling the flag the timer would bring the
        // caret back.
        caretVisible_ = false;
        caretBlinkFlag_.Cancel();
        Invalidate();
      }
      OnScreenKeyboardManager::Instance().ShowKeyboard(false);
      focused = false;
      if (readOnly_ && IsEnabled()) {
        // A start of -1 removes the selection. Editable fields keep theirs for when the focus
        // returns.
        CHARRANGE none = {-1, 0};
        SendToServices(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&none));
      }
      Invalidate();
      return;
    default:
      ScrollableBox::HandleEvent(event);
      return;
  }
}

// Moves the bars first and then tells the services. A bar with a range of 0 is left out, and an
// axis that did not move sends no message.
void RichEdit::SetScrollPos(POINT target) {
  ScrollBar* vertical = GetVerticalScrollBar();
  ScrollBar* horizontal = GetHorizontalScrollBar();
  bool verticalMoved = false;
  bool horizontalMoved = false;
  int64_t requested = 0;
  int64_t before = 0;
  if (vertical && vertical->GetScrollRange() > 0) {
    before = vertical->GetScrollPos();
    vertical->SetScrollPos(target.y);
    // Read back because the bar may settle on another position than the target; the services get
    // the one it took.
    requested = vertical->GetScrollPos();
    verticalMoved = requested != before;
  }
  if (horizontal && horizontal->GetScrollRange() > 0) {
    const int64_t was = horizontal->GetScrollPos();
    horizontal->SetScrollPos(target.x);
    horizontalMoved = horizontal->GetScrollPos() != was;
  }
  if (verticalMoved) {
    SendToServices(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(requested)), 0);
    // In plain text the bar can stand lower than requested after the message. On a downward move
    // it is put back, so that the scroll is not undone.
    if (!rich_ && host_ && requested > before && vertical->GetScrollPos() < requested) vertical->SetScrollPos(requested);
  }
  if (horizontalMoved) {
    SendToServices(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(horizontal->GetScrollPos())), 0);
  }
}

// These move nothing themselves: the services scroll, and without a host the call has no effect.
void RichEdit::PageUp() { SendToServices(WM_VSCROLL, SB_PAGEUP, 0); }
void RichEdit::PageDown() { SendToServices(WM_VSCROLL, SB_PAGEDOWN, 0); }
void RichEdit::HomeUp() { SendToServices(WM_VSCROLL, SB_TOP, 0); }
void RichEdit::PageLeft() { SendToServices(WM_HSCROLL, SB_PAGELEFT, 0); }
void RichEdit::PageRight() { SendToServices(WM_HSCROLL, SB_PAGERIGHT, 0); }
void RichEdit::HomeLeft() { SendToServices(WM_HSCROLL, SB_LEFT, 0); }
void RichEdit::EndRight() { SendToServices(WM_HSCROLL, SB_RIGHT, 0); }

}  // namespace ui
