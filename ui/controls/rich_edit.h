// ui::RichEdit: the framework's text field. It edits nothing itself: the system's windowless
// text services (through ui::CTxtWinHost) keep and draw the text, and the control forwards
// keys, characters, mouse, focus and input-method input to them as window messages. Around
// that it adds layout attributes, a prompt shown while the text is empty, number-only input,
// Enter and Tab rules that raise events, its own blinking caret, a focused background image
// and text-change events. The layout tag "RichEdit" makes one. UI thread only.
#pragma once

#include <windows.h>

#include <richedit.h>

#include <cstdint>
#include <map>
#include <string>

#include "base/weak_callback.h"
#include "ui/controls/scrollable_box.h"
#include "ui/core/image_spec.h"

namespace ui {

class CTxtWinHost;

inline constexpr int32_t kRichEditMaxLength = 32767;
// How often the caret blinks, in milliseconds.
inline constexpr uint32_t kCaretBlinkMs = 500;

class RichEdit : public ScrollableBox {
 public:
  RichEdit();
  ~RichEdit() override;

  void OnInitialize() override;
  SIZE MeasureSize(SIZE available) override;
  void SetPosition(const RECT& rect) override;
  void SetEnabled(bool enabled) override;
  bool AcceptsTabFocus() const override { return IsEnabled(); }
  void ApplyAttribute(const std::wstring& name, const std::wstring& value) override;
  void Paint(IRenderContext* context, const RECT& dirty) override;
  void PaintChildren(IRenderContext* context, const RECT& dirty) override;
  void ClearImageCache() override;
  void HandleEvent(EventArgs& event) override;
  void PaintStateImage(IRenderContext* context) override;
  void SetScrollPos(POINT position) override;
  void PageUp() override;
  void PageDown() override;
  void HomeUp() override;
  void PageLeft() override;
  void PageRight() override;
  void HomeLeft() override;
  void EndRight() override;

  virtual void SetTextColor(const std::wstring& color);
  virtual std::string GetUTF8Text();
  virtual void SetUTF8Text(const std::string& text);
  virtual HRESULT TxSendMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  virtual void OnTxNotify(DWORD code, void* data);
  virtual bool OnTextChange();

  void SetText(const std::wstring& text);
  std::wstring GetText();
  std::wstring GetSelText();
  void SetPromptText(const std::wstring& text);
  void SetPromptTextId(const std::wstring& id);
  std::wstring GetPromptText() const;
  void ShowCaret(bool show);
  void SetTimer(UINT id, UINT elapse);
  void KillTimer(UINT id);
  HRESULT BuildCharFormat(CHARFORMAT2W& format);

  // What the host reads.
  uint32_t GetStyle() const { return style_; }
  int32_t GetMaxLength() const { return maxLength_; }
  int32_t GetTextVerticalAlignment() const { return textVerticalAlignment_; }
  bool IsRich() const { return rich_; }
  bool IsReadOnly() const { return readOnly_; }
  bool IsNumberOnly() const { return numberOnly_; }
  bool IsPassword() const { return password_; }
  void SetCaretSize(int32_t width, int32_t height);
  void SetCaretPos(int32_t x, int32_t y);
  POINT GetCaretPos() const { return POINT{caretX_, caretY_}; }
  bool IsCaretVisible() const { return caretVisible_; }
  bool IsComposing() const { return composing_; }
  CTxtWinHost* GetHost() const { return host_; }

 private:
  void OnKeyDown(EventArgs& event);
  // Number-only Ctrl+V: the clipboard text's digits replace the selection; true when the
  // paste was handled here.
  bool PasteDigits();
  // The text area: the position less the layout padding and the bars that have a range.
  RECT TextArea() const;
  // The text's natural height at the width.
  LONG NaturalHeight(LONG width);
  // Activates the text services in place again (they lose activity when the focus moves).
  void ActivateInPlace();
  // The event's mouse point plus the ancestor scroll offset, packed as a message's lParam.
  LPARAM MouseLParam(const EventArgs& event) const;
  void SendToServices(UINT message, WPARAM wParam, LPARAM lParam);

  CTxtWinHost* host_ = nullptr;
  bool verticalBarPending_ = false;
  bool wantTab_ = true;
  bool wantReturnEvent_ = false;
  bool returnEventWantsCtrl_ = false;
  bool rich_ = false;
  bool readOnly_ = false;
  bool password_ = false;
  bool numberOnly_ = false;
  bool initialised_ = false;
  bool caretVisible_ = false;
  bool composing_ = false;
  // The last Enter raised Return: its character must not reach the text.
  bool returnRaised_ = false;
  int32_t caretX_ = 0;
  int32_t caretY_ = 0;
  int32_t caretWidth_ = 0;
  int32_t caretHeight_ = 0;
  std::wstring fontId_;
  int32_t maxLength_ = kRichEditMaxLength;
  uint32_t style_ = ES_MULTILINE;
  int32_t textVerticalAlignment_ = 0;
  std::wstring currentTextColor_;
  std::wstring normalTextColor_;
  std::wstring disabledTextColor_;
  std::wstring promptColor_;
  std::wstring caretColor_;
  std::wstring text_;
  std::wstring promptText_;
  std::wstring promptTextId_;
  zbase::WeakCallbackFlag caretBlinkFlag_;
  int32_t lineSpacing_ = -1;
  RECT textPadding_ = {0, 0, 0, 0};
  std::map<UINT, zbase::WeakCallbackFlag> servicesTimers_;
  ImageRef focusedImage_;
};

}  // namespace ui
