/*
 * Lets the Windows text services, a rich edit engine without a window of its own, work inside a
 * RichEdit control. Init() prepares formats, style and flags and creates the services; from then
 * on they call the Tx methods here to ask for settings and to have scroll bars, caret, timers,
 * focus and repainting handled, mostly by the owner control. The setters work the other way: they
 * store the new value first and then announce the change, because the services fetch values back
 * through the getters. Setters that announce changes also work before the services exist and then
 * only store.
 */
#include "ui/controls/txt_win_host.h"

#include <algorithm>
#include <cstring>

#include "ui/controls/rich_edit.h"
#include "ui/controls/scroll_bar.h"
#include "ui/core/window.h"

namespace ui {
namespace {

// c5bdd8d0-d26e-11ce-a89e-00aa006cadc5
constexpr GUID kTextHostIid = {0xc5bdd8d0, 0xd26e, 0x11ce, {0xa8, 0x9e, 0x00, 0xaa, 0x00, 0x6c, 0xad, 0xc5}};
// 8d33f740-cf58-11ce-a89d-00aa006cadc5
constexpr GUID kTextServicesIid = {0x8d33f740, 0xcf58, 0x11ce, {0xa8, 0x9d, 0x00, 0xaa, 0x00, 0x6c, 0xad, 0xc5}};
constexpr GUID kUnknownIid = {0x00000000, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// Half an inch, at 1440 twips to the inch.
constexpr LONG kTabStopTwips = 720;
// A HIMETRIC unit is 0.01 mm and an inch is 25.4 mm.
constexpr int kHimetricPerInch = 2540;
constexpr int kTwipsPerInch = 1440;
constexpr int kDefaultDpi = 96;
// The styles that TxGetScrollBars() passes on; all other bits of the control's style are masked
// out there.
constexpr DWORD kScrollStyles = WS_VSCROLL | WS_HSCROLL | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_DISABLENOSCROLL;

bool SameGuid(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }

}  // namespace

CTxtWinHost::CTxtWinHost() = default;

CTxtWinHost::~CTxtWinHost() {
  // A host whose creation failed has no text services to deactivate or release.
  if (!textServices_) return;
  // Deactivation has to come first, since the services may be gone after the release.
  textServices_->OnTxInPlaceDeactivate();
  textServices_->Release();
}

// Follows the COM rules: a successful query hands out a counted reference, and a failed one leaves
// null in the caller's pointer.
HRESULT CTxtWinHost::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  if (SameGuid(iid, kUnknownIid) || SameGuid(iid, kTextHostIid)) {
    AddRef();
    *object = static_cast<ITextHost*>(this);
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG CTxtWinHost::AddRef() { return static_cast<ULONG>(++references_); }

ULONG CTxtWinHost::Release() {
  // The count is copied because `references_` no longer exists once the object has deleted itself.
  const int32_t left = --references_;
  if (left == 0) delete this;
  return static_cast<ULONG>(left);
}

// Everything the getters report is filled in before the services are created, since they can query
// the host during their creation. On false the host may still be destroyed normally: either no
// services are stored or the destructor releases them.
bool CTxtWinHost::Init(RichEdit* owner, const CREATESTRUCTW* record) {
  owner_ = owner;
  // This first reference belongs to the creator, who gives it up through Release().
  references_ = 1;
  charFormat_ = {};
  owner->BuildCharFormat(charFormat_);

  paraFormat_ = {};
  paraFormat_.cbSize = sizeof(PARAFORMAT2);
  // Marks the paragraph fields as valid, so those left at zero count as settings too.
  paraFormat_.dwMask = PFM_ALL;
  paraFormat_.cTabCount = 1;
  paraFormat_.rgxTabs[0] = kTabStopTwips;
  // Without a creation record the control is multiline; its word wrap flag is not set here, as
  // that needs a record.
  style_ = record ? static_cast<uint32_t>(record->style) : ES_MULTILINE;
  // Centre wins when both alignment styles are set.
  paraFormat_.wAlignment = (style_ & ES_CENTER) ? PFA_CENTER : (style_ & ES_RIGHT) ? PFA_RIGHT : PFA_LEFT;

  if (owner->IsRich()) flags_ |= kHostRichText;
  maxLength_ = owner->GetMaxLength();
  // Lines wrap only if neither horizontal scrolling style is present.
  if (record && !(record->style & (ES_AUTOHSCROLL | WS_HSCROLL))) flags_ |= kHostWordWrap;
  flags_ |= kHostInPlaceActive;

  // The library stays loaded, because the code of the services lives in it.
  HMODULE library = LoadLibraryW(L"msftedit.dll");
  if (!library) return false;
  auto create = reinterpret_cast<PCreateTextServices>(reinterpret_cast<void*>(GetProcAddress(library, "CreateTextServices")));
  if (!create) return false;
  IUnknown* created = nullptr;
  if (FAILED(create(nullptr, this, &created)) || !created) return false;
  void* services = nullptr;
  const HRESULT queried = created->QueryInterface(kTextServicesIid, &services);
  // The query has added its own reference, so this one is given back whether the query succeeded
  // or not.
  created->Release();
  if (FAILED(queried) || !services) return false;
  textServices_ = static_cast<ITextServices*>(services);
  // The record's window name serves as the initial text. The services are already stored at this
  // point, so a failure here still gets them released by the destructor.
  if (record && record->lpszName && FAILED(textServices_->TxSetText(record->lpszName))) return false;
  return true;
}

// Falls back to 96 when there is no device context or the query gives 0, so callers can divide by
// the result. The fallback only makes sense for the two pixels-per-inch indexes.
int CTxtWinHost::DeviceCaps(int index) {
  HDC dc = TxGetDC();
  const int value = dc ? GetDeviceCaps(dc, index) : 0;
  return value == 0 ? kDefaultDpi : value;
}

void CTxtWinHost::SetFont(HFONT font) {
  if (!font) return;
  LOGFONTW logfont = {};
  if (!GetObjectW(font, sizeof(logfont), &logfont)) return;
  // A negative `lfHeight` is the character height in pixels. At 96 dpi, -12 gives -12 * -1440 / 96
  // = 180 twips, which is 9 points.
  charFormat_.yHeight = logfont.lfHeight * -kTwipsPerInch / DeviceCaps(LOGPIXELSY);
  // Each effect follows the new font: a face without bold also loses the old font's bold.
  const DWORD effects = (logfont.lfWeight > 699 ? CFE_BOLD : 0) | (logfont.lfItalic ? CFE_ITALIC : 0) |
                        (logfont.lfUnderline ? CFE_UNDERLINE : 0);
  // Only these three bits are replaced; others, such as the automatic colour, keep their value.
  charFormat_.dwEffects = (charFormat_.dwEffects & ~(CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE)) | effects;
  charFormat_.bCharSet = logfont.lfCharSet;
  charFormat_.bPitchAndFamily = logfont.lfPitchAndFamily;
  std::copy(std::begin(logfont.lfFaceName), std::end(logfont.lfFaceName), std::begin(charFormat_.szFaceName));
  if (textServices_) textServices_->OnTxPropertyBitsChange(TXTBIT_CHARFORMATCHANGE, TXTBIT_CHARFORMATCHANGE);
}

// Keeps the rectangle in pixels and the extent in HIMETRIC in step: 192 pixels at 96 dpi become
// 5080. Code that assigned `clientRect_` directly would leave TxGetExtent() with the old size.
void CTxtWinHost::SetClientRect(const RECT& rect) {
  clientRect_ = rect;
  extent_.cx = MulDiv(rect.right - rect.left, kHimetricPerInch, DeviceCaps(LOGPIXELSX));
  extent_.cy = MulDiv(rect.bottom - rect.top, kHimetricPerInch, DeviceCaps(LOGPIXELSY));
  if (textServices_) textServices_->OnTxPropertyBitsChange(TXTBIT_EXTENTCHANGE, TXTBIT_EXTENTCHANGE);
}

LONG CTxtWinHost::NaturalHeight(LONG width) {
  if (!textServices_) return 0;
  LONG height = 0;
  const SIZEL extent = {-1, -1};
  // `width` is both input and output for the services; being a by-value parameter, only the copy
  // changes.
  textServices_->TxGetNaturalSize(DVASPECT_CONTENT, TxGetDC(), nullptr, nullptr, TXTNS_FITTOCONTENT, &extent, &width,
                                  &height);
  return height;
}

// Alignment 1 centres the text vertically and 2 puts it at the bottom; the rectangle moves but
// keeps its size. For an area 100 high and a text 40 high the room is 60, so both edges move down
// by 30 or by 60.
RECT CTxtWinHost::GetControlRect() {
  RECT rect = clientRect_;
  const int32_t alignment = owner_ ? owner_->GetTextVerticalAlignment() : 0;
  if (alignment != 1 && alignment != 2) return rect;
  const LONG height = NaturalHeight(rect.right - rect.left);
  const LONG room = (rect.bottom - rect.top) - height;
  const LONG shift = alignment == 1 ? room / 2 : room;
  rect.top += shift;
  rect.bottom += shift;
  return rect;
}

void CTxtWinHost::SetTransparent(bool transparent) {
  flags_ = transparent ? (flags_ | kHostTransparent) : (flags_ & ~kHostTransparent);
  // The mask alone announces the change; the style itself is handed out by TxGetBackStyle().
  if (textServices_) textServices_->OnTxPropertyBitsChange(TXTBIT_BACKSTYLECHANGE, 0);
}

void CTxtWinHost::SetRichText(bool rich) {
  flags_ = rich ? (flags_ | kHostRichText) : (flags_ & ~kHostRichText);
  // The first argument names the bit that changed and the second carries its new value, so
  // switching off passes 0 there.
  if (textServices_) textServices_->OnTxPropertyBitsChange(TXTBIT_RICHTEXT, rich ? TXTBIT_RICHTEXT : 0);
}

// Only records the state; the services are not told.
void CTxtWinHost::SetInPlaceActive(bool active) {
  flags_ = active ? (flags_ | kHostInPlaceActive) : (flags_ & ~kHostInPlaceActive);
}

void CTxtWinHost::SetColor(COLORREF color) {
  charFormat_.crTextColor = color;
  // With the automatic colour bit set, the text colour above would be ignored.
  charFormat_.dwEffects &= ~CFE_AUTOCOLOR;
  if (textServices_) textServices_->OnTxPropertyBitsChange(TXTBIT_CHARFORMATCHANGE, TXTBIT_CHARFORMATCHANGE);
}

// Lends out the window's paint context, which is why TxReleaseDC() releases nothing. Null without
// an owner or a window, a case DeviceCaps() covers.
HDC CTxtWinHost::TxGetDC() {
  Window* window = owner_ ? owner_->GetWindow() : nullptr;
  return window ? window->GetPaintDC() : nullptr;
}

INT CTxtWinHost::TxReleaseDC(HDC) { return TRUE; }

BOOL CTxtWinHost::TxShowScrollBar(INT, BOOL) { return TRUE; }

BOOL CTxtWinHost::TxEnableScrollBar(INT bars, INT arrows) {
  // A range of 0 takes a bar out of use. Enabling sets no range here; that comes with the next
  // TxSetScrollRange().
  if (arrows == ESB_DISABLE_BOTH) {
    if (bars == SB_VERT || bars == SB_BOTH) {
      if (ScrollBar* bar = owner_->GetVerticalScrollBar()) bar->SetScrollRange(0);
    }
    if (bars == SB_HORZ || bars == SB_BOTH) {
      if (ScrollBar* bar = owner_->GetHorizontalScrollBar()) bar->SetScrollRange(0);
    }
  }
  owner_->SetPosition(owner_->GetPosition());
  return TRUE;
}

BOOL CTxtWinHost::TxSetScrollRange(INT which, LONG min, INT max, BOOL) {
  ScrollBar* bar = nullptr;
  LONG range = 0;
  if (which == SB_VERT) {
    bar = owner_->GetVerticalScrollBar();
    // The bar's range is the part that does not fit: a content of 500 in an area 200 high leaves
    // 300.
    range = (max - min) - (clientRect_.bottom - clientRect_.top);
  } else if (which == SB_HORZ) {
    bar = owner_->GetHorizontalScrollBar();
    range = (max - min) - (clientRect_.right - clientRect_.left);
  }
  // Reached for another bar constant and for an owner that lacks the bar.
  if (!bar) return TRUE;
  const int64_t before = bar->GetScrollRange();
  if (range > 0) {
    bar->SetScrollRange(range);
    // The position is set again only when the range turns from zero to non-zero or back. A change
    // from 300 to 310 just updates the bar.
    if (before == 0) owner_->SetPosition(owner_->GetPosition());
  } else if (before != 0) {
    bar->SetScrollRange(0);
    owner_->SetPosition(owner_->GetPosition());
  }
  return TRUE;
}

BOOL CTxtWinHost::TxSetScrollPos(INT which, INT position, BOOL) {
  ScrollBar* bar = which == SB_VERT ? owner_->GetVerticalScrollBar()
                   : which == SB_HORZ ? owner_->GetHorizontalScrollBar()
                                      : nullptr;
  if (bar) bar->SetScrollPos(position);
  return TRUE;
}

void CTxtWinHost::TxInvalidateRect(LPCRECT rect, BOOL) {
  Window* window = owner_->GetWindow();
  if (!window || !window->GetHWND()) return;
  // Null stands for the whole client rectangle.
  RECT area = rect ? *rect : clientRect_;
  const POINT offset = owner_->AncestorScrollOffset();
  // The text's coordinates do not include the scrolling of the boxes around it, so that is
  // subtracted: a top of 500 under an offset of 120 is drawn at 380.
  area = RECT{area.left - offset.x, area.top - offset.y, area.right - offset.x, area.bottom - offset.y};
  InvalidateRect(window->GetHWND(), &area, FALSE);
  window->PostLayeredPaint();
}

void CTxtWinHost::TxViewChange(BOOL) {}

BOOL CTxtWinHost::TxCreateCaret(HBITMAP, INT width, INT height) {
  owner_->SetCaretSize(width, height);
  return TRUE;
}

// Requests to show or hide are accepted without effect; TxSetCaretPos() decides, showing the caret
// only while no text is selected.
BOOL CTxtWinHost::TxShowCaret(BOOL) { return TRUE; }

BOOL CTxtWinHost::TxSetCaretPos(INT x, INT y) {
  owner_->SetCaretPos(x, y);
  owner_->ShowCaret(owner_->GetSelText().empty());
  return TRUE;
}

BOOL CTxtWinHost::TxSetTimer(UINT id, UINT elapse) {
  owner_->SetTimer(id, elapse);
  flags_ |= kHostTimerRunning;
  return TRUE;
}

void CTxtWinHost::TxKillTimer(UINT id) {
  owner_->KillTimer(id);
  flags_ &= ~kHostTimerRunning;
}

void CTxtWinHost::TxScrollWindowEx(INT, INT, LPCRECT, LPCRECT, HRGN, LPRECT, UINT) {}

void CTxtWinHost::TxSetCapture(BOOL capture) {
  Window* window = owner_->GetWindow();
  if (!window || !window->GetHWND()) return;
  if (capture) {
    // The mouse is captured for the whole window, and the flag notes that it was done for this
    // host.
    SetCapture(window->GetHWND());
    flags_ |= kHostMouseCaptured;
  } else {
    ReleaseCapture();
    flags_ &= ~kHostMouseCaptured;
  }
}

void CTxtWinHost::TxSetFocus() { owner_->RequestFocus(); }

void CTxtWinHost::TxSetCursor(HCURSOR cursor, BOOL) { SetCursor(cursor); }

BOOL CTxtWinHost::TxScreenToClient(LPPOINT point) {
  Window* window = owner_->GetWindow();
  return window ? ScreenToClient(window->GetHWND(), point) : FALSE;
}

BOOL CTxtWinHost::TxClientToScreen(LPPOINT point) {
  Window* window = owner_->GetWindow();
  return window ? ClientToScreen(window->GetHWND(), point) : FALSE;
}

HRESULT CTxtWinHost::TxActivate(LONG*) { return S_OK; }
HRESULT CTxtWinHost::TxDeactivate(LONG) { return S_OK; }

// Reports the rectangle after vertical alignment, so the services place the text where
// GetControlRect() puts it.
HRESULT CTxtWinHost::TxGetClientRect(LPRECT rect) {
  *rect = GetControlRect();
  return S_OK;
}

HRESULT CTxtWinHost::TxGetViewInset(LPRECT inset) {
  *inset = RECT{0, 0, 0, 0};
  return S_OK;
}

HRESULT CTxtWinHost::TxGetCharFormat(const CHARFORMATW** format) {
  *format = reinterpret_cast<const CHARFORMATW*>(&charFormat_);
  return S_OK;
}

// The pointer leads to the host's own member, so it is valid as long as the host. Its `cbSize`
// tells the services that the larger PARAFORMAT2 stands behind it.
HRESULT CTxtWinHost::TxGetParaFormat(const PARAFORMAT** format) {
  *format = reinterpret_cast<const PARAFORMAT*>(&paraFormat_);
  return S_OK;
}

COLORREF CTxtWinHost::TxGetSysColor(int index) { return GetSysColor(index); }

HRESULT CTxtWinHost::TxGetBackStyle(TXTBACKSTYLE* style) {
  *style = (flags_ & kHostTransparent) ? TXTBACK_TRANSPARENT : TXTBACK_OPAQUE;
  return S_OK;
}

HRESULT CTxtWinHost::TxGetMaxLength(DWORD* length) {
  *length = static_cast<DWORD>(maxLength_);
  return S_OK;
}

HRESULT CTxtWinHost::TxGetScrollBars(DWORD* bars) {
  *bars = style_ & kScrollStyles;
  return S_OK;
}

// Of use only while ES_PASSWORD makes TxGetPropertyBits() report TXTBIT_USEPASSWORD.
HRESULT CTxtWinHost::TxGetPasswordChar(TCHAR* character) {
  *character = passwordChar_;
  return S_OK;
}

HRESULT CTxtWinHost::TxGetAcceleratorPos(LONG* position) {
  *position = acceleratorPosition_;
  return S_OK;
}

HRESULT CTxtWinHost::TxGetExtent(LPSIZEL extent) {
  *extent = extent_;
  return S_OK;
}

// Both notifications are only acknowledged; the stored default formats do not follow them.
HRESULT CTxtWinHost::OnTxCharFormatChange(const CHARFORMATW*) { return S_OK; }
HRESULT CTxtWinHost::OnTxParaFormatChange(const PARAFORMAT*) { return S_OK; }

HRESULT CTxtWinHost::TxGetPropertyBits(DWORD mask, DWORD* bits) {
  DWORD all = 0;
  if (flags_ & kHostRichText) all |= TXTBIT_RICHTEXT;
  if (style_ & ES_MULTILINE) all |= TXTBIT_MULTILINE;
  if (style_ & ES_READONLY) all |= TXTBIT_READONLY;
  if (style_ & ES_PASSWORD) all |= TXTBIT_USEPASSWORD;
  // The one inverted bit: the style says not to hide the selection. A plain multiline, read-only
  // style thus reports multiline, read-only and hidden selection, cut down to the bits in `mask`.
  if (!(style_ & ES_NOHIDESEL)) all |= TXTBIT_HIDESELECTION;
  if (flags_ & kHostWordWrap) all |= TXTBIT_WORDWRAP;
  *bits = all & mask;
  return S_OK;
}

HRESULT CTxtWinHost::TxNotify(DWORD code, void* data) {
  if (code == EN_REQUESTRESIZE && data) {
    const RECT control = GetControlRect();
    const RECT& request = static_cast<const REQRESIZE*>(data)->rc;
    // The request's right and bottom are used as width and height from the current corner: a
    // corner at 10, 20 and a request of 200, 80 give 10, 20, 210, 100. This happens before the
    // owner is notified, so it already finds the new size.
    SetClientRect(RECT{control.left, control.top, control.left + request.right, control.top + request.bottom});
  }
  owner_->OnTxNotify(code, data);
  return S_OK;
}

// No input context is handed out, so there is none to release below.
HIMC CTxtWinHost::TxImmGetContext() { return nullptr; }
void CTxtWinHost::TxImmReleaseContext(HIMC) {}

HRESULT CTxtWinHost::TxGetSelectionBarWidth(LONG* width) {
  *width = selectionBarWidth_;
  return S_OK;
}

}  // namespace ui
