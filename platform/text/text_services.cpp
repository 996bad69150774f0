/*
 * Implements a windowless text control: a host passes in messages and draw requests, and the
 * control calls back for its client rectangle, formats, caret, timers and repaints. Messages go
 * through Handle, which turns them into operations on the edit model and then mostly calls
 * AfterChange to bring scrolling, caret and host up to date. The laid-out text is cached by width
 * and has to be dropped whenever the text or a format changes. Scroll offsets are pixels into that
 * layout and are subtracted when drawing and added when hit-testing.
 */
#include "platform/text/text_services.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/text/edit_model.h"

namespace platform::text {
namespace {

// 8d33f740-cf58-11ce-a89d-00aa006cadc5
constexpr GUID kTextServicesIid = {0x8d33f740, 0xcf58, 0x11ce, {0xa8, 0x9d, 0x00, 0xaa, 0x00, 0x6c, 0xad, 0xc5}};
constexpr GUID kUnknownIid = {0x00000000, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr wchar_t kDefaultPasswordChar = L'*';
constexpr int kTwipsPerInch = 1440;
constexpr long kDefaultLimit = 32767;

// Compares bytes, which is exact because a GUID has no padding.
bool SameGuid(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }

// Guards metricsFactory, which may be replaced while services are being created.
std::mutex metricsLock;
std::function<std::unique_ptr<TextMetrics>()> metricsFactory;

// The factory runs with the lock held, so it must not call SetMetricsFactoryForTesting itself: the
// mutex is not recursive and would deadlock.
std::unique_ptr<TextMetrics> NewMetrics() {
  std::lock_guard lock(metricsLock);
  return metricsFactory ? metricsFactory() : MakePangoMetrics();
}

// GetKeyState reports a held key in the sign bit, hence the test for a negative value.
bool KeyHeld(int key) { return GetKeyState(key) < 0; }

// Lives by its reference count: the destructor is private and Release deletes the object at zero.
// The host pointer is not counted here, so the host has to outlive the services.
class TextServices final : public ITextServices {
 public:
  // The constructor already asks the host for properties, formats and a device context, so the
  // host must be able to answer before creation returns.
  explicit TextServices(ITextHost* host) : host_(host), metrics_(NewMetrics()) { ReadProperties(); }

  // IUnknown.
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    if (SameGuid(iid, kTextServicesIid) || SameGuid(iid, kUnknownIid)) {
      AddRef();
      *object = static_cast<ITextServices*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  // ITextServices.
  HRESULT TxSendMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    // Messages that set no answer report 0. The status tells the host whether the message was
    // handled: S_FALSE leaves it to the host.
    LRESULT answer = 0;
    const HRESULT status = Handle(message, wParam, lParam, answer);
    if (result) *result = answer;
    return status;
  }

  HRESULT TxDraw(DWORD, LONG, void*, DVTARGETDEVICE*, HDC dc, HDC, LPCRECTL bounds, LPCRECTL, LPRECT update,
                 BOOL(CALLBACK*)(DWORD), DWORD, LONG) override {
    if (!dc || !bounds) return E_INVALIDARG;
    // The bounds fix the layout width and the origin, while the update rectangle merely narrows
    // the clip. A partial repaint thus breaks lines at the same places as a full one.
    const RECT box = {bounds->left, bounds->top, bounds->right, bounds->bottom};
    RECT clip = box;
    if (update) {
      clip.left = std::max(clip.left, update->left);
      clip.top = std::max(clip.top, update->top);
      clip.right = std::min(clip.right, update->right);
      clip.bottom = std::min(clip.bottom, update->bottom);
    }
    // Nothing visible is a success, and returning here saves laying the text out.
    if (clip.right <= clip.left || clip.bottom <= clip.top) return S_OK;
    const TextLayout& layout = Layout(box.right - box.left);
    TextColors colors;
    // An opaque host gets its window colour under the text.
    TXTBACKSTYLE back = TXTBACK_TRANSPARENT;
    colors.opaque = host_->TxGetBackStyle(&back) == S_OK && back == TXTBACK_OPAQUE;
    colors.back = host_->TxGetSysColor(COLOR_WINDOW);
    colors.text = textColor_;
    colors.selectionBack = host_->TxGetSysColor(COLOR_HIGHLIGHT);
    colors.selectionText = host_->TxGetSysColor(COLOR_HIGHLIGHTTEXT);
    // Without focus the selection shows only if the host did not ask to hide it. A hidden
    // selection is passed as the empty range 0, 0, for which the layout draws no highlight.
    const bool showSelection = focused_ || !hideSelection_;
    layout.Draw(dc, box.left - scrollX_, box.top - scrollY_, clip, colors,
                showSelection ? model_.SelectionStart() : 0, showSelection ? model_.SelectionEnd() : 0);
    return S_OK;
  }

  HRESULT TxGetHScroll(LONG* min, LONG* max, LONG* pos, LONG* page, BOOL* enabled) override {
    const RECT client = Client();
    // The width given to Layout is the client's, the same as in AfterChange, so the query normally
    // reuses the cached layout.
    return ScrollInfo(Layout(client.right - client.left).Width(), client.right - client.left, scrollX_, min, max, pos,
                      page, enabled);
  }
  HRESULT TxGetVScroll(LONG* min, LONG* max, LONG* pos, LONG* page, BOOL* enabled) override {
    const RECT client = Client();
    return ScrollInfo(Layout(client.right - client.left).Height(), client.bottom - client.top, scrollY_, min, max,
                      pos, page, enabled);
  }

  HRESULT OnTxSetCursor(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, HDC, LPCRECT, INT, INT) override {
    host_->TxSetCursor(LoadCursorW(nullptr, IDC_IBEAM), TRUE);
    return S_OK;
  }

  HRESULT TxQueryHitPoint(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, HDC, LPCRECT client, INT x, INT y,
                          DWORD* hit) override {
    if (!hit) return E_INVALIDARG;
    // Left and top edges belong to the area, right and bottom do not. Without a rectangle from the
    // caller the host's client area is used.
    const RECT area = client ? *client : Client();
    *hit = x >= area.left && x < area.right && y >= area.top && y < area.bottom ? TXTHITRESULT_HIT
                                                                                : TXTHITRESULT_NOHIT;
    return S_OK;
  }

  HRESULT OnTxInPlaceActivate(LPCRECT) override {
    active_ = true;
    return S_OK;
  }
  HRESULT OnTxInPlaceDeactivate() override {
    active_ = false;
    return S_OK;
  }
  HRESULT OnTxUIActivate() override { return S_OK; }
  HRESULT OnTxUIDeactivate() override { return S_OK; }
  HRESULT TxGetText(BSTR*) override { return E_NOTIMPL; }

  HRESULT TxSetText(LPCWSTR text) override {
    const bool changed = model_.SetText(text ? text : L"");
    // Offsets from the old text mean nothing for the new one, so they are cleared before
    // AfterChange brings the caret into view.
    scrollX_ = scrollY_ = 0;
    AfterChange(changed);
    return S_OK;
  }

  HRESULT TxGetCurTargetX(LONG* x) override {
    if (!x) return E_INVALIDARG;
    const RECT client = Client();
    *x = Layout(client.right - client.left).CaretX(model_.Caret());
    return S_OK;
  }
  HRESULT TxGetBaseLinePos(LONG*) override { return E_NOTIMPL; }

  HRESULT TxGetNaturalSize(DWORD, HDC, HDC, DVTARGETDEVICE*, DWORD, const SIZEL*, LONG* width,
                           LONG* height) override {
    if (!width || !height) return E_INVALIDARG;
    const int boxWidth = static_cast<int>(*width);
    // A width of zero or less asks for the unwrapped size.
    const bool wrap = Wraps() && boxWidth > 0;
    // Lays the text out separately, because the proposed width need not be the client's and the
    // cached layout should stay as it is.
    std::unique_ptr<TextLayout> layout = metrics_->Lay(model_.DisplayText(), style_, std::max(0, boxWidth), wrap);
    *width = layout->Width() + 1;  // room for the caret after the last character
    *height = layout->Height();
    return S_OK;
  }

  HRESULT TxGetDropTarget(IDropTarget** target) override {
    if (target) *target = nullptr;
    return E_NOTIMPL;
  }

  HRESULT OnTxPropertyBitsChange(DWORD, DWORD) override {
    // The masks are ignored and everything is read again, which covers any combination of changed
    // bits.
    ReadProperties();
    AfterChange(false);
    return S_OK;
  }

  HRESULT TxGetCachedSize(DWORD* width, DWORD* height) override {
    if (!width || !height) return E_INVALIDARG;
    const RECT client = Client();
    *width = static_cast<DWORD>(std::max(0L, static_cast<long>(client.right - client.left)));
    *height = static_cast<DWORD>(std::max(0L, static_cast<long>(client.bottom - client.top)));
    return S_OK;
  }

 private:
  ~TextServices() = default;

  // What the host says about the text: property bits, limits, the password character, the
  // character and paragraph formats.
  void ReadProperties() {
    DWORD bits = 0;
    host_->TxGetPropertyBits(0xFFFFFFFF, &bits);
    multiline_ = bits & TXTBIT_MULTILINE;
    wordWrap_ = bits & TXTBIT_WORDWRAP;
    hideSelection_ = bits & TXTBIT_HIDESELECTION;
    readOnly_ = bits & TXTBIT_READONLY;
    // Starting from the current options keeps the present maximum length when the host reports
    // none.
    EditOptions options = model_.Options();
    options.multiline = multiline_;
    options.readOnly = readOnly_;
    options.passwordChar = 0;
    if (bits & TXTBIT_USEPASSWORD) {
      TCHAR password = 0;
      host_->TxGetPasswordChar(&password);
      // A host that asks for a password but supplies no character still gets masked text; a 0 here
      // would mean plain display.
      options.passwordChar = password ? password : kDefaultPasswordChar;
    }
    DWORD limit = 0;
    if (host_->TxGetMaxLength(&limit) == S_OK && limit > 0) options.maxLength = limit;
    // Comes after the host's limit so that one set by EM_LIMITTEXT or EM_EXLIMITTEXT survives
    // every later reading of the properties.
    if (limitOverride_ > 0) options.maxLength = static_cast<size_t>(limitOverride_);
    model_.SetOptions(options);
    DWORD bars = 0;
    host_->TxGetScrollBars(&bars);
    scrollBars_ = bars;

    const int dpi = DeviceDpi();
    const CHARFORMATW* format = nullptr;
    if (host_->TxGetCharFormat(&format) == S_OK && format) {
      style_.face = format->szFaceName;
      // Heights come in twips, 1440 to the inch: 240 at 96 dpi is 240 * 96 / 1440 = 16 pixels. A
      // height of zero or less keeps the previous size.
      if (format->yHeight > 0) style_.pixelHeight = std::max(1, MulDiv(format->yHeight, dpi, kTwipsPerInch));
      style_.bold = format->dwEffects & CFE_BOLD;
      style_.italic = format->dwEffects & CFE_ITALIC;
      style_.underline = format->dwEffects & CFE_UNDERLINE;
      // With the automatic colour flag set, crTextColor is ignored and the host's window text
      // colour is taken.
      textColor_ = format->dwEffects & CFE_AUTOCOLOR ? host_->TxGetSysColor(COLOR_WINDOWTEXT) : format->crTextColor;
    }
    const PARAFORMAT* paragraph = nullptr;
    if (host_->TxGetParaFormat(&paragraph) == S_OK && paragraph) ApplyParagraph(*paragraph);
    // Font, alignment, wrapping and password character all shape the layout, so the cached one is
    // dropped here. Callers that need the view updated follow with AfterChange.
    layout_.reset();
  }

  void ApplyParagraph(const PARAFORMAT& paragraph) {
    // Without the mask bit the present alignment stays. An alignment other than centre or right,
    // justified included, is laid out as left.
    if (paragraph.dwMask & PFM_ALIGNMENT) {
      style_.alignment = paragraph.wAlignment == PFA_CENTER  ? Alignment::Center
                         : paragraph.wAlignment == PFA_RIGHT ? Alignment::Right
                                                             : Alignment::Left;
    }
  }

  int DeviceDpi() const {
    HDC dc = host_->TxGetDC();
    // 96 is the fallback both when the host has no device context and when the device reports
    // nothing usable.
    const int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 0;
    if (dc) host_->TxReleaseDC(dc);
    return dpi > 0 ? dpi : 96;
  }

  // Single-line text never wraps, whatever the host's word-wrap bit says.
  bool Wraps() const { return multiline_ && wordWrap_; }

  RECT Client() const {
    // Starts as an empty rectangle, so a host that fills nothing in gives zero sizes and not stray
    // values.
    RECT client = {0, 0, 0, 0};
    host_->TxGetClientRect(&client);
    return client;
  }

  // Returns the cached layout, or makes one when there is none or the width differs. The reference
  // is good until layout_ is reset or another width is requested, so don't hold it across either.
  // Changes to text or style do not show in the width, which is why they must reset layout_
  // themselves.
  const TextLayout& Layout(int width) {
    if (!layout_ || layoutWidth_ != width) {
      layout_ = metrics_->Lay(model_.DisplayText(), style_, std::max(0, width), Wraps());
      layoutWidth_ = width;
    }
    return *layout_;
  }

  HRESULT ScrollInfo(int content, int page, int position, LONG* min, LONG* max, LONG* pos, LONG* pageOut,
                     BOOL* enabled) const {
    if (min) *min = 0;
    if (max) *max = content;
    if (pos) *pos = position;
    if (pageOut) *pageOut = page;
    if (enabled) *enabled = content > page;
    return S_OK;
  }

  size_t IndexAt(LPARAM lParam) {
    // The casts to short keep the sign: a captured pointer ten pixels left of the origin arrives
    // as 0xFFF6 and must read as -10, not 65526.
    return IndexAtPoint({static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
  }
  size_t IndexAtPoint(POINT point) {
    const RECT client = Client();
    // From client to layout coordinates: x 50 with the client's left at 10 and a scroll of 30 is
    // layout x 70.
    return Layout(client.right - client.left).IndexAt(point.x - client.left + scrollX_, point.y - client.top + scrollY_);
  }
  POINT ClampedToClient(POINT point) const {
    const RECT client = Client();
    // The last pixel inside is right - 1. The inner max keeps the upper bound from falling below
    // the lower one in an empty rectangle, where std::clamp would be undefined.
    return {std::clamp<LONG>(point.x, client.left, std::max(client.left, client.right - 1)),
            std::clamp<LONG>(point.y, client.top, std::max(client.top, client.bottom - 1))};
  }

  // One tick of a drag selection held past an edge: the text scrolls a line (or a line's
  // height sideways) towards the pointer and the selection follows to the edge.
  void AutoScrollStep() {
    // A tick may still arrive after the drag has ended; it then just stops the timer.
    if (!dragging_) {
      StopAutoScroll();
      return;
    }
    const RECT client = Client();
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    const TextLayout& layout = Layout(width);
    const int step = std::max(1, layout.Lines()[layout.LineOf(model_.Caret())].height);
    if (multiline_) {
      if (dragPoint_.y < client.top) scrollY_ -= step;
      if (dragPoint_.y >= client.bottom) scrollY_ += step;
      // Content of 300 in a client of 100 scrolls at most to 200. Content shorter than the client
      // gives a negative limit, which the outer max turns into 0.
      scrollY_ = std::max(0, std::min(scrollY_, layout.Height() - height));
    }
    // Wrapped lines fit the width, so sideways scrolling applies to unwrapped text alone. The
    // extra pixel in the limit leaves room for the caret after the last character.
    if (!Wraps()) {
      if (dragPoint_.x < client.left) scrollX_ -= step;
      if (dragPoint_.x >= client.right) scrollX_ += step;
      scrollX_ = std::max(0, std::min(scrollX_, layout.Width() + 1 - width));
    }
    // Must follow the scrolling: the edge point is the same on every tick, and it is the changed
    // offset that makes it hit new text and extends the selection.
    model_.DragTo(IndexAtPoint(ClampedToClient(dragPoint_)));
    AfterChange(false);
  }
  void StopAutoScroll() {
    // Makes repeated calls harmless, so the paths that end a drag can call this without knowing
    // whether the timer runs.
    if (!autoScrolling_) return;
    autoScrolling_ = false;
    host_->TxKillTimer(kAutoScrollTimer);
  }

  // After the text, the selection or the formats changed: the caret kept in view, the scroll
  // bar and the caret told, a repaint asked, EN_CHANGE sent.
  void AfterChange(bool textChanged) {
    // Has to come before Layout below, which would otherwise return lines of the old text at an
    // unchanged width.
    if (textChanged) layout_.reset();
    const RECT client = Client();
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    const TextLayout& layout = Layout(width);
    const size_t caret = model_.Caret();
    const LaidLine& line = layout.Lines()[layout.LineOf(caret)];
    const int caretX = layout.CaretX(caret);
    // The caret stays in view: sideways for one unwrapped line, downwards for many.
    if (!Wraps()) {
      // Puts the caret on the last visible column: width 100 and caretX 120 give a scroll of 21,
      // so it is drawn at 99. With text 120 wide, the limit below is also 120 + 1 - 100 = 21.
      if (caretX - scrollX_ >= width) scrollX_ = caretX - width + 1;
      if (caretX < scrollX_) scrollX_ = caretX;
      scrollX_ = std::max(0, std::min(scrollX_, std::max(0, layout.Width() + 1 - width)));
    }
    if (multiline_) {
      // The bottom is tested first and the top second, so a line taller than the client ends up
      // showing its top. With height 30 and a line at 60 that is 40 high, the offset becomes 70
      // and then 60.
      if (line.top + line.height - scrollY_ > height) scrollY_ = line.top + line.height - height;
      if (line.top < scrollY_) scrollY_ = line.top;
      scrollY_ = std::max(0, std::min(scrollY_, std::max(0, layout.Height() - height)));
      // The host is told only when it declared a vertical bar, and the range goes before the
      // position that has to lie in it.
      if (scrollBars_ & WS_VSCROLL) {
        host_->TxSetScrollRange(SB_VERT, 0, layout.Height(), TRUE);
        host_->TxSetScrollPos(SB_VERT, scrollY_, TRUE);
      }
    }
    // Without focus there is no caret to place; WM_SETFOCUS sets focused_ and comes back here. The
    // caret is made again each time because its height follows the current line.
    if (focused_) {
      host_->TxCreateCaret(nullptr, 1, line.height);
      host_->TxSetCaretPos(client.left + caretX - scrollX_, client.top + line.top - scrollY_);
    }
    host_->TxInvalidateRect(nullptr, FALSE);
    // EN_CHANGE goes out only for a changed text and only if the host enabled it with
    // EM_SETEVENTMASK, whose mask starts at 0.
    if (textChanged && (eventMask_ & ENM_CHANGE)) host_->TxNotify(EN_CHANGE, nullptr);
  }

  void ScrollTo(int y) {
    const RECT client = Client();
    const TextLayout& layout = Layout(client.right - client.left);
    // Callers may pass positions out of range, such as a page above the top; they are bounded
    // here. Unlike AfterChange, this lets the caret scroll out of view, since scrolling does not
    // move it.
    scrollY_ = std::max(0, std::min(y, layout.Height() - static_cast<int>(client.bottom - client.top)));
    if (scrollBars_ & WS_VSCROLL) host_->TxSetScrollPos(SB_VERT, scrollY_, TRUE);
    if (focused_) {
      const size_t caret = model_.Caret();
      const LaidLine& line = layout.Lines()[layout.LineOf(caret)];
      host_->TxSetCaretPos(client.left + layout.CaretX(caret) - scrollX_, client.top + line.top - scrollY_);
    }
    host_->TxInvalidateRect(nullptr, FALSE);
  }

  void VerticalScroll(WPARAM wParam) {
    const RECT client = Client();
    const int page = std::max(1, static_cast<int>(client.bottom - client.top));
    // A line step is the font's pixel height, without looking at the layout's real line heights.
    const int line = std::max(1, style_.pixelHeight);
    switch (LOWORD(wParam)) {
      case SB_LINEUP: return ScrollTo(scrollY_ - line);
      case SB_LINEDOWN: return ScrollTo(scrollY_ + line);
      case SB_PAGEUP: return ScrollTo(scrollY_ - page);
      case SB_PAGEDOWN: return ScrollTo(scrollY_ + page);
      case SB_THUMBPOSITION:
      case SB_THUMBTRACK: return ScrollTo(static_cast<short>(HIWORD(wParam)));
      case SB_TOP: return ScrollTo(0);
      // Simply larger than any expected content; ScrollTo cuts it to the bottom.
      case SB_BOTTOM: return ScrollTo(1 << 30);
      default: return;
    }
  }

  void HorizontalScroll(WPARAM wParam) {
    const RECT client = Client();
    const int page = std::max(1, static_cast<int>(client.right - client.left));
    // The furthest offset, with one pixel for the caret. It is negative when the text is narrower
    // than the client, and the clamp below then gives 0.
    const int widest = Layout(page).Width() + 1 - page;
    switch (LOWORD(wParam)) {
      case SB_PAGELEFT: scrollX_ -= page; break;
      case SB_PAGERIGHT: scrollX_ += page; break;
      case SB_THUMBPOSITION:
      case SB_THUMBTRACK: scrollX_ = static_cast<short>(HIWORD(wParam)); break;
      case SB_LEFT: scrollX_ = 0; break;
      case SB_RIGHT: scrollX_ = widest; break;
      default: return;
    }
    scrollX_ = std::max(0, std::min(scrollX_, widest));
    host_->TxInvalidateRect(nullptr, FALSE);
  }

  // Clipboard commands. Password text is never copied out.
  bool Copy() {
    // With nothing selected the clipboard keeps what it had. Cut relies on the false result to
    // leave the text alone.
    if (model_.Options().passwordChar || model_.SelectionStart() == model_.SelectionEnd()) return false;
    const std::wstring text = model_.SelectedText();
    std::wstring crlf;
    for (wchar_t c : text) {
      // The model holds a bare '\r' between paragraphs while clipboard text uses "\r\n": "a\rb"
      // goes out as four characters.
      if (c == L'\r') crlf.push_back(L'\r'), crlf.push_back(L'\n');
      else crlf.push_back(c);
    }
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (crlf.size() + 1) * sizeof(WCHAR));
    if (!memory) return false;
    auto* bytes = static_cast<WCHAR*>(GlobalLock(memory));
    std::copy(crlf.begin(), crlf.end(), bytes);
    bytes[crlf.size()] = 0;
    GlobalUnlock(memory);
    if (!OpenClipboard(nullptr)) {
      // The block is ours until SetClipboardData succeeds; from then on the system owns it and it
      // must not be freed. Both failure paths therefore free it.
      GlobalFree(memory);
      return false;
    }
    EmptyClipboard();
    if (!SetClipboardData(CF_UNICODETEXT, memory)) GlobalFree(memory);
    CloseClipboard();
    return true;
  }

  bool Paste() {
    // Read-only is checked here because ReplaceSelection does not refuse it.
    if (readOnly_ || !OpenClipboard(nullptr)) return false;
    std::wstring text;
    if (HANDLE memory = GetClipboardData(CF_UNICODETEXT)) {
      if (const auto* chars = static_cast<const WCHAR*>(GlobalLock(memory))) {
        const size_t most = GlobalSize(memory) / sizeof(WCHAR);
        // Ends at the terminator, or at the block's end if there is none. GlobalSize may exceed
        // the text's length, so it serves as a bound and not as the length.
        text.assign(chars, std::find(chars, chars + most, L'\0'));
        GlobalUnlock(memory);
      }
    } else if (HANDLE narrow = GetClipboardData(CF_TEXT)) {
      if (const auto* chars = static_cast<const char*>(GlobalLock(narrow))) {
        const size_t most = GlobalSize(narrow);
        const std::string bytes(chars, std::find(chars, chars + most, '\0'));
        // The first call measures and the second converts into the resized string. This path runs
        // only when the clipboard offers no Unicode text.
        const int count = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
        text.resize(static_cast<size_t>(std::max(0, count)));
        if (count > 0) MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(), count);
        GlobalUnlock(narrow);
      }
    }
    CloseClipboard();
    return model_.ReplaceSelection(text, true);
  }

  HRESULT Key(WPARAM key) {
    KeyState keys{KeyHeld(VK_SHIFT), KeyHeld(VK_CONTROL)};
    const RECT client = Client();
    bool changed = false;
    // Clipboard combinations are picked out before the rest reaches the model, where Shift+Delete
    // would otherwise arrive as a plain Delete key.
    if (keys.control && (key == 'C' || key == VK_INSERT)) {
      Copy();
    } else if ((keys.control && key == 'X') || (keys.shift && key == VK_DELETE)) {
      // The order matters: the selection is removed only after Copy returned true, so password
      // text, which cannot be copied, is not deleted by a cut.
      changed = !readOnly_ && Copy() && model_.ReplaceSelection(L"", true);
    } else if ((keys.control && key == 'V') || (keys.shift && key == VK_INSERT)) {
      changed = Paste();
    } else if (key == VK_PRIOR || key == VK_NEXT) {
      // Page keys mean nothing in a single line, so the host may use them.
      if (!multiline_) return S_FALSE;
      VerticalScroll(key == VK_PRIOR ? SB_PAGEUP : SB_PAGEDOWN);
      return S_OK;
    } else {
      changed = model_.KeyDown(static_cast<unsigned>(key), keys, Layout(client.right - client.left));
    }
    // Runs even when the text is unchanged, since the key may have moved the caret or the
    // selection.
    AfterChange(changed);
    return S_OK;
  }

  HRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& answer) {
    const RECT client = Client();
    switch (message) {
      case WM_KEYDOWN:
        return Key(wParam);
      case WM_CHAR: {
        const bool changed = model_.TypeChar(static_cast<wchar_t>(wParam), Layout(client.right - client.left));
        AfterChange(changed);
        return S_OK;
      }
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK: {
        const POINT point = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        // A press outside the client area is left to the host and starts no drag.
        if (point.x < client.left || point.x >= client.right || point.y < client.top || point.y >= client.bottom) {
          return S_FALSE;
        }
        // Focus is requested before the selection changes, so the host's focus handling does not
        // come in between the press and its update.
        if (!focused_) host_->TxSetFocus();
        if (message == WM_LBUTTONDBLCLK) {
          model_.SelectWordAt(IndexAt(lParam));
        } else {
          model_.Press(IndexAt(lParam), KeyHeld(VK_SHIFT));
          dragging_ = true;
          // Capture keeps moves and the release coming while the pointer is outside, which the
          // scrolling past an edge depends on. A double click takes no capture and starts no drag.
          host_->TxSetCapture(TRUE);
        }
        AfterChange(false);
        return S_OK;
      }
      case WM_MOUSEMOVE: {
        if (!dragging_) return S_FALSE;
        // A pointer past an edge selects up to that edge; the timer scrolls on from there while
        // it stays out.
        dragPoint_ = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        const bool outside = dragPoint_.x < client.left || dragPoint_.x >= client.right ||
                             dragPoint_.y < client.top || dragPoint_.y >= client.bottom;
        model_.DragTo(IndexAtPoint(ClampedToClient(dragPoint_)));
        AfterChange(false);
        // The timer is requested once per stay outside. If the host refuses it, autoScrolling_
        // stays false and the next move outside tries again.
        if (outside && !autoScrolling_) {
          autoScrolling_ = host_->TxSetTimer(kAutoScrollTimer, kAutoScrollMs) != FALSE;
        } else if (!outside) {
          StopAutoScroll();
        }
        return S_OK;
      }
      case WM_LBUTTONUP:
        if (!dragging_) return S_FALSE;
        dragging_ = false;
        StopAutoScroll();
        host_->TxSetCapture(FALSE);
        return S_OK;
      case WM_RBUTTONDOWN:
      case WM_RBUTTONUP:
        return S_FALSE;
      case WM_SETFOCUS:
        // Set before AfterChange, which creates and places the caret only while focused.
        focused_ = true;
        host_->TxShowCaret(TRUE);
        AfterChange(false);
        return S_OK;
      case WM_KILLFOCUS:
        focused_ = false;
        // Losing focus ends a drag in the same way as releasing the button, so neither timer nor
        // capture is left behind.
        if (dragging_) {
          dragging_ = false;
          StopAutoScroll();
          host_->TxSetCapture(FALSE);
        }
        host_->TxShowCaret(FALSE);
        host_->TxInvalidateRect(nullptr, FALSE);
        return S_OK;
      case WM_TIMER:
        // Other timer ids are accepted without effect.
        if (wParam == kAutoScrollTimer) AutoScrollStep();
        return S_OK;
      case WM_VSCROLL:
        if (multiline_) VerticalScroll(wParam);
        return S_OK;
      case WM_HSCROLL:
        HorizontalScroll(wParam);
        return S_OK;
      case WM_CUT:
        AfterChange(!readOnly_ && Copy() && model_.ReplaceSelection(L"", true));
        return S_OK;
      case WM_COPY:
        Copy();
        return S_OK;
      case WM_PASTE:
        AfterChange(Paste());
        return S_OK;
      case WM_CLEAR:
        // Clears without touching the clipboard, so unlike WM_CUT it also works on password text.
        AfterChange(!readOnly_ && model_.ReplaceSelection(L"", true));
        return S_OK;
      case EM_UNDO:
      case WM_UNDO:
        // Read-only blocks undo here; the answer tells the sender whether the text changed.
        answer = !readOnly_ && model_.Undo();
        AfterChange(answer != 0);
        return S_OK;
      case EM_CANUNDO:
        answer = model_.CanUndo();
        return S_OK;
      case EM_SETLANGOPTIONS:
        langOptions_ = static_cast<DWORD>(lParam);
        answer = 1;
        return S_OK;
      case EM_GETLANGOPTIONS:
        answer = langOptions_;
        return S_OK;
      case EM_SETEVENTMASK:
        // The previous mask is the answer, so it must be read before it is overwritten.
        answer = eventMask_;
        eventMask_ = static_cast<DWORD>(lParam);
        return S_OK;
      case EM_GETEVENTMASK:
        answer = eventMask_;
        return S_OK;
      case EM_SETPARAFORMAT: {
        const auto* paragraph = reinterpret_cast<const PARAFORMAT2*>(lParam);
        if (!paragraph) return S_OK;
        // PARAFORMAT2 begins with the fields of PARAFORMAT, so the shared alignment code can read
        // it. The spacing fields are looked at only when the mask says they are set.
        ApplyParagraph(*reinterpret_cast<const PARAFORMAT*>(paragraph));
        if ((paragraph->dwMask & PFM_LINESPACING) && paragraph->bLineSpacingRule == 4) {
          const int line = MulDiv(paragraph->dyLineSpacing, DeviceDpi(), kTwipsPerInch);
          // The message gives the whole line height in twips, while the style stores the part
          // beyond the font: 360 at 96 dpi is 24 pixels, and with a 16-pixel font 8 remain. A
          // smaller height than the font's gives 0.
          style_.lineSpacing = std::max(0, line - style_.pixelHeight);
        }
        layout_.reset();
        AfterChange(false);
        answer = TRUE;
        return S_OK;
      }
      case EM_EXSETSEL: {
        const auto* range = reinterpret_cast<const CHARRANGE*>(lParam);
        // Without a range the selection stays, and the answer is its present end.
        if (range) model_.Select(range->cpMin, range->cpMax);
        AfterChange(false);
        answer = static_cast<LRESULT>(model_.SelectionEnd());
        return S_OK;
      }
      case EM_SETSEL:
        model_.Select(static_cast<long>(wParam), static_cast<long>(lParam));
        AfterChange(false);
        return S_OK;
      case EM_EXGETSEL:
        if (auto* range = reinterpret_cast<CHARRANGE*>(lParam)) {
          range->cpMin = static_cast<LONG>(model_.SelectionStart());
          range->cpMax = static_cast<LONG>(model_.SelectionEnd());
        }
        return S_OK;
      case EM_GETSEL:
        if (auto* start = reinterpret_cast<DWORD*>(wParam)) *start = static_cast<DWORD>(model_.SelectionStart());
        if (auto* end = reinterpret_cast<DWORD*>(lParam)) *end = static_cast<DWORD>(model_.SelectionEnd());
        // The packed answer has 16 bits for each end; the two optional pointers receive the wider
        // values.
        answer = MAKELONG(model_.SelectionStart(), model_.SelectionEnd());
        return S_OK;
      case EM_REPLACESEL: {
        const auto* text = reinterpret_cast<const WCHAR*>(lParam);
        // wParam says whether the change can be undone. A null text counts as empty and so deletes
        // the selection. Read-only does not block this message, which programs use to write into
        // such a control.
        AfterChange(model_.ReplaceSelection(text ? text : L"", wParam != 0));
        return S_OK;
      }
      case EM_GETSELTEXT: {
        const std::wstring selected = model_.Options().passwordChar ? std::wstring() : model_.SelectedText();
        // No size comes with the message: the sender must provide room for the selection and its
        // terminator. Password text yields an empty string.
        if (auto* buffer = reinterpret_cast<WCHAR*>(lParam)) {
          std::copy(selected.begin(), selected.end(), buffer);
          buffer[selected.size()] = 0;
        }
        answer = static_cast<LRESULT>(selected.size());
        return S_OK;
      }
      case WM_GETTEXTLENGTH:
        answer = static_cast<LRESULT>(model_.Text().size());
        return S_OK;
      case EM_GETTEXTLENGTHEX: {
        const auto* how = reinterpret_cast<const GETTEXTLENGTHEX*>(wParam);
        const std::wstring text = how && (how->flags & GTL_USECRLF) ? WithCrLf(model_.Text()) : model_.Text();
        answer = static_cast<LRESULT>(text.size());
        // Bytes are reckoned and not converted: with a code page other than 1200, ten characters
        // answer 30.
        if (how && (how->flags & GTL_NUMBYTES)) answer *= how->codepage == 1200 ? sizeof(WCHAR) : 3;
        return S_OK;
      }
      case EM_GETTEXTEX:
        answer = GetTextEx(reinterpret_cast<const GETTEXTEX*>(wParam), lParam);
        return S_OK;
      case WM_GETTEXT: {
        auto* buffer = reinterpret_cast<WCHAR*>(lParam);
        if (!buffer || wParam == 0) return S_OK;
        const std::wstring& text = model_.Text();
        // wParam counts the terminator: 10 lets nine characters through. A size of 0 was turned
        // away above, as the subtraction would wrap.
        const size_t count = std::min(text.size(), static_cast<size_t>(wParam) - 1);
        std::copy(text.begin(), text.begin() + static_cast<ptrdiff_t>(count), buffer);
        buffer[count] = 0;
        answer = static_cast<LRESULT>(count);
        return S_OK;
      }
      case WM_SETTEXT:
        TxSetText(reinterpret_cast<const WCHAR*>(lParam));
        answer = TRUE;
        return S_OK;
      case EM_LIMITTEXT:
      case EM_EXLIMITTEXT: {
        const long limit = static_cast<long>(message == EM_LIMITTEXT ? wParam : lParam);
        // Zero or less brings back the default limit, not an unlimited text. ReadProperties then
        // passes the stored value to the model.
        limitOverride_ = limit > 0 ? limit : kDefaultLimit;
        ReadProperties();
        return S_OK;
      }
      case EM_SETREADONLY: {
        EditOptions options = model_.Options();
        // Two copies change together: readOnly_ guards the clipboard and undo commands here, and
        // the option informs the model.
        options.readOnly = readOnly_ = wParam != 0;
        model_.SetOptions(options);
        answer = TRUE;
        return S_OK;
      }
      case EM_GETLINECOUNT:
        // Counts laid-out lines, so a wrapped paragraph adds several and empty text still has one.
        answer = static_cast<LRESULT>(Layout(client.right - client.left).Lines().size());
        return S_OK;
      default:
        return S_FALSE;
    }
  }

  static std::wstring WithCrLf(const std::wstring& text) {
    std::wstring out;
    for (wchar_t c : text) {
      out.push_back(c);
      if (c == L'\r') out.push_back(L'\n');
    }
    return out;
  }

  LRESULT GetTextEx(const GETTEXTEX* how, LPARAM buffer) const {
    if (!how || !buffer || how->cb == 0) return 0;
    std::wstring text = how->flags & GT_SELECTION ? model_.SelectedText() : model_.Text();
    if (how->flags & GT_USECRLF) text = WithCrLf(text);
    if (how->codepage == 1200) {
      auto* out = reinterpret_cast<WCHAR*>(buffer);
      // cb is in bytes and includes the terminator: with two-byte characters, 20 bytes hold nine
      // and the final 0. Longer text is cut.
      const size_t room = how->cb / sizeof(WCHAR);
      if (room == 0) return 0;
      const size_t count = std::min(text.size(), room - 1);
      std::copy(text.begin(), text.begin() + static_cast<ptrdiff_t>(count), out);
      out[count] = 0;
      return static_cast<LRESULT>(count);
    }
    auto* out = reinterpret_cast<char*>(buffer);
    const int written = WideCharToMultiByte(how->codepage, 0, text.data(), static_cast<int>(text.size()), out,
                                            static_cast<int>(how->cb) - 1, nullptr, nullptr);
    out[std::max(0, written)] = 0;
    return std::max(0, written);
  }

  ITextHost* host_;
  // Starts at 1 for the creator, so creation hands the object over without an AddRef.
  ULONG references_ = 1;
  std::unique_ptr<TextMetrics> metrics_;
  std::unique_ptr<TextLayout> layout_;
  // Goes with layout_: the width it was made for, meaningful only while a layout exists.
  int layoutWidth_ = -1;
  EditModel model_;
  TextStyle style_;
  COLORREF textColor_ = 0;
  bool multiline_ = false;
  bool wordWrap_ = false;
  bool hideSelection_ = true;
  bool readOnly_ = false;
  bool focused_ = false;
  bool dragging_ = false;
  // The drag selection's timer while the pointer is held past an edge, and where it is.
  static constexpr UINT kAutoScrollTimer = 0x5C01;
  static constexpr UINT kAutoScrollMs = 50;
  bool autoScrolling_ = false;
  POINT dragPoint_ = {};
  bool active_ = false;
  // 0 means that no message has set a limit and the host's applies.
  long limitOverride_ = 0;
  DWORD eventMask_ = 0;
  DWORD langOptions_ = 0;
  DWORD scrollBars_ = 0;
  int scrollX_ = 0;
  int scrollY_ = 0;
};

HRESULT WINAPI CreateTextServicesImpl(IUnknown* outer, ITextHost* host, IUnknown** result) {
  if (!result) return E_INVALIDARG;
  *result = nullptr;
  // Aggregation is not supported. The result was already cleared, so the caller sees null on this
  // and the next failure.
  if (outer) return CLASS_E_NOAGGREGATION;
  if (!host) return E_INVALIDARG;
  *result = new TextServices(host);
  return S_OK;
}

const SystemFunction kFunctions[] = {
    {"CreateTextServices", AsFarProc(&CreateTextServicesImpl)},
};

}  // namespace

// The span refers to a static table and stays valid for the life of the program.
std::span<const SystemFunction> MsftEditFunctions() { return kFunctions; }

// Affects services created afterwards, since existing ones keep the metrics made in their
// constructor. An empty function brings pango back.
void SetMetricsFactoryForTesting(std::function<std::unique_ptr<TextMetrics>()> factory) {
  std::lock_guard lock(metricsLock);
  metricsFactory = std::move(factory);
}

}  // namespace platform::text

HRESULT WINAPI CreateTextServices(IUnknown* outer, ITextHost* host, IUnknown** result) {
  return platform::text::CreateTextServicesImpl(outer, host, result);
}
