// ui::CTxtWinHost: connects one rich edit to the system's windowless text services. It makes
// the services ("msftedit.dll", CreateTextServices) and answers their questions (device
// context, client rectangle, formats, properties) from the control and its window; their
// scroll-bar, caret, timer, capture, focus and notification requests become calls on the
// control. Reference-counted as the services expect: the control holds one reference, and the
// last Release deletes the host. UI thread only.
#pragma once

#include <windows.h>

#include <richedit.h>
#include <textserv.h>

#include <cstdint>

namespace ui {

class RichEdit;

// The host's flag bits.
inline constexpr uint32_t kHostRichText = 0x1;
inline constexpr uint32_t kHostWordWrap = 0x2;
inline constexpr uint32_t kHostInPlaceActive = 0x4;
inline constexpr uint32_t kHostTransparent = 0x8;
inline constexpr uint32_t kHostTimerRunning = 0x10;
inline constexpr uint32_t kHostMouseCaptured = 0x20;
inline constexpr uint32_t kHostAutoWordSelect = 0x40;
inline constexpr uint32_t kHostAllowBeep = 0x80;
inline constexpr uint32_t kHostSaveSelection = 0x100;

class CTxtWinHost : public ITextHost {
 public:
  CTxtWinHost();

  // IUnknown.
  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;

  // ITextHost, in its published order.
  HDC TxGetDC() override;
  INT TxReleaseDC(HDC dc) override;
  BOOL TxShowScrollBar(INT bar, BOOL show) override;
  BOOL TxEnableScrollBar(INT bars, INT arrows) override;
  BOOL TxSetScrollRange(INT bar, LONG min, INT max, BOOL redraw) override;
  BOOL TxSetScrollPos(INT bar, INT position, BOOL redraw) override;
  void TxInvalidateRect(LPCRECT rect, BOOL mode) override;
  void TxViewChange(BOOL update) override;
  BOOL TxCreateCaret(HBITMAP bitmap, INT width, INT height) override;
  BOOL TxShowCaret(BOOL show) override;
  BOOL TxSetCaretPos(INT x, INT y) override;
  BOOL TxSetTimer(UINT id, UINT elapse) override;
  void TxKillTimer(UINT id) override;
  void TxScrollWindowEx(INT dx, INT dy, LPCRECT scroll, LPCRECT clip, HRGN update, LPRECT updateRect,
                        UINT flags) override;
  void TxSetCapture(BOOL capture) override;
  void TxSetFocus() override;
  void TxSetCursor(HCURSOR cursor, BOOL text) override;
  BOOL TxScreenToClient(LPPOINT point) override;
  BOOL TxClientToScreen(LPPOINT point) override;
  HRESULT TxActivate(LONG* oldState) override;
  HRESULT TxDeactivate(LONG newState) override;
  HRESULT TxGetClientRect(LPRECT rect) override;
  HRESULT TxGetViewInset(LPRECT inset) override;
  HRESULT TxGetCharFormat(const CHARFORMATW** format) override;
  HRESULT TxGetParaFormat(const PARAFORMAT** format) override;
  COLORREF TxGetSysColor(int index) override;
  HRESULT TxGetBackStyle(TXTBACKSTYLE* style) override;
  HRESULT TxGetMaxLength(DWORD* length) override;
  HRESULT TxGetScrollBars(DWORD* bars) override;
  HRESULT TxGetPasswordChar(TCHAR* character) override;
  HRESULT TxGetAcceleratorPos(LONG* position) override;
  HRESULT TxGetExtent(LPSIZEL extent) override;
  HRESULT OnTxCharFormatChange(const CHARFORMATW* format) override;
  HRESULT OnTxParaFormatChange(const PARAFORMAT* format) override;
  HRESULT TxGetPropertyBits(DWORD mask, DWORD* bits) override;
  HRESULT TxNotify(DWORD code, void* data) override;
  HIMC TxImmGetContext() override;
  void TxImmReleaseContext(HIMC context) override;
  HRESULT TxGetSelectionBarWidth(LONG* width) override;

  // Deactivates and releases the text services, when they were made.
  virtual ~CTxtWinHost();

  // Makes the text services for `owner`; false when the library, its export, the creation,
  // the interface query or setting the first text fails (the caller then deletes the host).
  bool Init(RichEdit* owner, const CREATESTRUCTW* record);
  // Takes the font's height, effects (bold, italic, underline, each on or off as the font
  // has it), character set, pitch and face; nothing for a null font.
  void SetFont(HFONT font);
  void SetClientRect(const RECT& rect);
  // The client rectangle, moved down for a centred or bottom-aligned owner.
  RECT GetControlRect();
  void SetTransparent(bool transparent);
  void SetRichText(bool rich);
  void SetInPlaceActive(bool active);
  bool IsInPlaceActive() const { return (flags_ & kHostInPlaceActive) != 0; }
  void SetParaFormat(const PARAFORMAT2& format) { paraFormat_ = format; }
  void SetColor(COLORREF color);
  uint32_t Flags() const { return flags_; }
  ITextServices* GetTextServices() const { return textServices_; }
  CHARFORMAT2W& CharFormat() { return charFormat_; }
  const RECT& ClientRect() const { return clientRect_; }

 private:
  // The text's natural height at the client width.
  LONG NaturalHeight(LONG width);
  int DeviceCaps(int index);

  RichEdit* owner_ = nullptr;
  int32_t references_ = 1;
  ITextServices* textServices_ = nullptr;
  uint32_t style_ = 0;
  uint32_t flags_ = 0;
  int32_t selectionBarWidth_ = 0;
  int32_t maxLength_ = 32767;
  RECT clientRect_ = {0, 0, 0, 0};
  SIZEL extent_ = {0, 0};
  CHARFORMAT2W charFormat_ = {};
  PARAFORMAT2 paraFormat_ = {};
  int32_t acceleratorPosition_ = -1;
  WCHAR passwordChar_ = 0;
};

}  // namespace ui
