// A control that shows a text: a literal text or a language key, a font, DrawText style bits,
// a padding around the text, one text colour per control state, measuring for auto sizes and
// optional gradient text effects. One template, two classes that behave alike: Label over a
// plain control and LabelBox over a box. Every text-showing control builds on one of them.
// UI thread only.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "ui/core/box.h"
#include "ui/core/control.h"
#include "ui/core/render/text_effect.h"

namespace ui {

class IRenderContext;

// DT_SINGLELINE, DT_NOCLIP and DT_END_ELLIPSIS.
inline constexpr UINT kLabelDefaultTextStyle = 0x8120;

template <typename Base>
class LabelTemplate : public Base {
 public:
  LabelTemplate();
  ~LabelTemplate() override;

  SIZE MeasureText(SIZE available, bool& needsMeasureAgain) override;
  bool HasHotLook() const override;
  void ApplyAttribute(const std::wstring& name, const std::wstring& value) override;
  void PaintText(IRenderContext* context) override;
  // Raises Click on itself while it can be activated and belongs to a window.
  void Activate() override;

  // The literal text, else the language text of the text id.
  virtual std::wstring GetText() const;
  virtual std::string GetUTF8Text() const;
  // An auto-sized label is laid out again, a fixed one only repainted; the same text changes
  // nothing.
  virtual void SetText(const std::wstring& text);
  virtual void SetUTF8Text(const std::string& text);
  virtual void SetTextId(const std::wstring& id, bool clearText);
  virtual std::wstring GetTextId() const;
  virtual void SetUTF8TextId(const std::string& id, bool clearText);
  // The gradient effects draw through a text effect made on first use; neither repaints.
  virtual void SetGradientOutline(const std::wstring& color1, const std::wstring& color2, int32_t width,
                                  bool enabled);
  virtual void SetGradientText(const std::wstring& color1, const std::wstring& color2, float widthFactor,
                               float heightFactor);
  // The extra spacing per character; nothing without a text effect.
  virtual void SetTextEffectParam(int32_t value);

  // Colour names; setting the Hot colour turns the hot fade on.
  void SetStateTextColor(ControlState state, const std::wstring& colorName);
  std::wstring StateTextColor(ControlState state) const;
  void SetTextPadding(const RECT& padding);
  RECT GetTextPadding() const { return textPadding_; }
  UINT GetTextStyle() const { return textStyle_; }
  void SetTextStyle(UINT style) { textStyle_ = style; }
  const std::wstring& GetFontId() const { return fontId_; }
  bool IsSingleLine() const { return singleLine_; }
  bool IsLineLimit() const { return lineLimit_; }
  ITextEffect* GetTextEffect() const { return textEffect_.get(); }

 protected:
  // A text change lays out an auto-sized label again and repaints a fixed one.
  void RelayoutOrInvalidate();
  void SyncSingleLine();
  RECT TextRect() const;

  std::wstring fontId_;
  UINT textStyle_ = kLabelDefaultTextStyle;
  bool singleLine_ = true;
  bool lineLimit_ = false;
  RECT textPadding_ = {0, 0, 0, 0};
  std::wstring text_;
  std::wstring textId_;
  std::map<ControlState, std::wstring> textColors_;
  std::unique_ptr<ITextEffect> textEffect_;

 private:
  void EnsureTextEffect();
  void DrawLabelText(IRenderContext* context, const std::wstring& text, const std::wstring& colorName, uint8_t fade);
};

extern template class LabelTemplate<Control>;
extern template class LabelTemplate<Box>;

using Label = LabelTemplate<Control>;
using LabelBox = LabelTemplate<Box>;

// The context text is measured with: the window's, or without one a context shared by every
// control; null when the framework has no render factory.
IRenderContext* MeasuringContext(Window* window);

}  // namespace ui
