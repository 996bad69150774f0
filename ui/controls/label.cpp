/*
 * Implements a text label as a template over its base class, so that a plain control and a box
 * share the same text behaviour. Setters store text, padding, colours and effects, then ask for a
 * new layout or just a repaint. MeasureText and PaintText later read that state, and both first
 * bring the single-line style bit into step with its flag, so that text is measured and drawn in
 * the same style. Once a text effect exists, measuring and drawing both go through it instead of
 * the plain text calls.
 */
#include "ui/controls/label.h"

#include <algorithm>
#include <cwchar>
#include <type_traits>
#include <vector>

#include "base/text_encoding.h"
#include "ui/core/dpi_scale.h"
#include "ui/core/image_spec.h"
#include "ui/core/language_table.h"
#include "ui/core/render/render_context.h"
#include "ui/core/render/render_factory.h"
#include "ui/core/ui_globals.h"
#include "ui/core/window.h"

namespace ui {
namespace {

// The value split at every ",", empty pieces kept, so a count of parts means what was written.
std::vector<std::wstring> SplitAtCommas(const std::wstring& value) {
  std::vector<std::wstring> parts;
  size_t start = 0;
  // An empty value gives one empty part, and "a,,b" gives three.
  while (true) {
    const size_t comma = value.find(L',', start);
    parts.push_back(value.substr(start, comma == std::wstring::npos ? std::wstring::npos : comma - start));
    if (comma == std::wstring::npos) return parts;
    start = comma + 1;
  }
}

// Returns a reference, either into the caller's vector, which has to outlive its use, or to the
// static empty string, which outlives every call.
const std::wstring& PartOrEmpty(const std::vector<std::wstring>& parts, size_t index) {
  static const std::wstring empty;
  return index < parts.size() ? parts[index] : empty;
}

// Text that does not start with a number, an empty part included, reads as 0.
float ParseFraction(const std::wstring& text) { return static_cast<float>(std::wcstod(text.c_str(), nullptr)); }

// Clears before it sets, so a bit named in both masks ends up set.
void SetStyleBits(UINT& style, UINT set, UINT clear) { style = (style & ~clear) | set; }

// Counts characters between line feeds, not pixels: "ab\nabcd" gives 4 and an empty text 0.
size_t LongestLine(const std::wstring& text) {
  size_t longest = 0, start = 0;
  while (true) {
    const size_t end = text.find(L'\n', start);
    const size_t length = (end == std::wstring::npos ? text.size() : end) - start;
    longest = std::max(longest, length);
    if (end == std::wstring::npos) return longest;
    start = end + 1;
  }
}

}  // namespace

// The context stays owned by the window or by the static pointer, so callers must not delete it.
// The result is null while there is no render factory; a later call tries again, as only a context
// that was made is kept.
IRenderContext* MeasuringContext(Window* window) {
  if (window && window->GetRenderContext()) return window->GetRenderContext();
  // A label measured before it has a window (or in a window without a context) still needs a
  // surface to measure on; one small one serves them all.
  static std::unique_ptr<IRenderContext> shared;
  if (!shared && UiGlobals::renderFactory) {
    shared = UiGlobals::renderFactory->CreateRenderContext();
    if (shared) shared->Resize(1, 1);
  }
  return shared.get();
}

template <typename Base>
LabelTemplate<Base>::LabelTemplate() {
  textColors_[ControlState::Normal] = UiGlobals::defaultTextColor;
  textColors_[ControlState::Disabled] = UiGlobals::defaultDisabledTextColor;
  // Only a label built directly on Control sizes itself to its text from the start; the Box
  // variant keeps the sizes its base gave it.
  if constexpr (std::is_same_v<Base, Control>) {
    this->fixedWidth = kSizeAuto;
    this->fixedHeight = kSizeAuto;
  }
}

template <typename Base>
LabelTemplate<Base>::~LabelTemplate() = default;

// The "align" attribute also edits the single-line bit, so singleLine_ is the authority and
// overwrites the bit before each use. An "align" of "left" clears the bit, for example, but with
// singleLine_ true it is back before the text is measured or drawn.
template <typename Base>
void LabelTemplate<Base>::SyncSingleLine() {
  SetStyleBits(textStyle_, singleLine_ ? kTextSingleLine : 0, singleLine_ ? 0 : kTextSingleLine);
}

template <typename Base>
RECT LabelTemplate<Base>::TextRect() const {
  const RECT& p = this->position;
  // A mirrored control keeps its left padding (the room of its mark) at the right.
  const bool mirrored = this->IsMirrored();
  // With a left padding of 20 and a right one of 4, a mirrored label insets its text by 4 at the
  // left and 20 at the right.
  const LONG left = mirrored ? textPadding_.right : textPadding_.left;
  const LONG right = mirrored ? textPadding_.left : textPadding_.right;
  return RECT{p.left + left, p.top + textPadding_.top, p.right - right, p.bottom - textPadding_.bottom};
}

// An automatic width or height depends on the text, so a change can move the neighbours and an
// ancestor has to lay out again. With both sizes fixed, a repaint is enough.
template <typename Base>
void LabelTemplate<Base>::RelayoutOrInvalidate() {
  if (this->fixedWidth == kSizeAuto || this->fixedHeight == kSizeAuto) {
    this->RelayoutAncestor();
  } else {
    this->Invalidate();
  }
}

// Measures the text once with the fixed width as limit, or 0 without one, and a second time if it
// has to wrap into the room offered. needsMeasureAgain is only ever raised here, so the caller has
// to start it at false. Empty text measures 0 by 0, without the padding.
template <typename Base>
SIZE LabelTemplate<Base>::MeasureText(SIZE available, bool& needsMeasureAgain) {
  SyncSingleLine();
  const std::wstring text = GetText();
  if (text.empty()) return SIZE{0, 0};
  IRenderContext* context = MeasuringContext(this->window);
  if (!context) return SIZE{0, 0};
  const int widthLimit = this->fixedWidth >= 0 ? this->fixedWidth : 0;
  // A label with an effect draws the bold face, so it measures with it.
  const auto measure = [&](int limit) {
    return textEffect_ ? context->MeasureTextWithEffect(text, fontId_, textStyle_, limit)
                       : context->MeasureText(text, fontId_, textStyle_, limit);
  };
  RECT measured = measure(widthLimit);
  SIZE textSize{measured.right - measured.left, measured.bottom - measured.top};
  const LONG horizontalPadding = textPadding_.left + textPadding_.right;
  SIZE result{0, 0};
  if (this->fixedWidth == kSizeAuto) result.cx = horizontalPadding + textSize.cx;
  if (this->fixedHeight == kSizeAuto) {
    if (!singleLine_ && this->fixedWidth == kSizeAuto && this->maxWidth == kSizeStretch) {
      // The wrapped size depends on the room offered, so it is not cached.
      needsMeasureAgain = true;
      // With 200 pixels available and 10 of padding on each side the room is 180. A text 250 wide
      // is measured again with that limit and comes back taller; one 150 wide keeps its first
      // size.
      const LONG room = available.cx - horizontalPadding;
      if (textSize.cx > room) {
        measured = measure(static_cast<int>(room));
        textSize = SIZE{measured.right - measured.left, measured.bottom - measured.top};
      }
    }
    result.cx = horizontalPadding + textSize.cx;
    result.cy = textPadding_.top + textPadding_.bottom + textSize.cy;
  }
  // The effect's parameter is added to the width once per character: 2 with a five-letter text
  // adds 10 pixels. Lines lie below each other, so for several lines only the one with the most
  // characters counts.
  if (textEffect_) {
    const size_t characters = singleLine_ ? text.size() : LongestLine(text);
    result.cx += static_cast<LONG>(textEffect_->GetParam() * static_cast<int>(characters));
  }
  return result;
}

template <typename Base>
bool LabelTemplate<Base>::HasHotLook() const {
  return !StateTextColor(ControlState::Hot).empty() || Base::HasHotLook();
}

template <typename Base>
void LabelTemplate<Base>::ApplyAttribute(const std::wstring& name, const std::wstring& value) {
  if (name == L"align") {
    // Each word is searched for anywhere in the value, and the tests run in this fixed order, so a
    // later one can override bits of an earlier one whatever the order in the layout.
    // "bottom,right" therefore ends with the single-line bit set: "right" clears it and "bottom"
    // sets it again. Note that "vcenter" contains "center" and passes both tests.
    if (value.find(L"left") != std::wstring::npos) {
      SetStyleBits(textStyle_, 0, kTextCenter | kTextRight | kTextVCenter | kTextSingleLine);
    }
    if (value.find(L"center") != std::wstring::npos) SetStyleBits(textStyle_, kTextCenter, kTextRight);
    if (value.find(L"right") != std::wstring::npos) {
      SetStyleBits(textStyle_, kTextRight, kTextCenter | kTextVCenter | kTextSingleLine);
    }
    if (value.find(L"top") != std::wstring::npos) SetStyleBits(textStyle_, kTextSingleLine, kTextVCenter | kTextBottom);
    if (value.find(L"vcenter") != std::wstring::npos) {
      SetStyleBits(textStyle_, kTextCenter | kTextVCenter | kTextSingleLine, kTextBottom);
    }
    if (value.find(L"bottom") != std::wstring::npos) SetStyleBits(textStyle_, kTextBottom | kTextSingleLine, kTextVCenter);
  } else if (name == L"endellipsis") {
    SetStyleBits(textStyle_, value == L"true" ? kTextEndEllipsis : 0, value == L"true" ? 0 : kTextEndEllipsis);
  } else if (name == L"linelimit" || name == L"singleline") {
    // Only the flag changes here; for "singleline" the style bit follows in SyncSingleLine at the
    // next measuring or painting.
    bool& flag = name == L"linelimit" ? lineLimit_ : singleLine_;
    const bool wanted = value == L"true";
    if (flag == wanted) return;
    flag = wanted;
    this->Invalidate();
  } else if (name == L"text") {
    SetText(value);
  } else if (name == L"textid") {
    // Literal text already set is kept, and GetText prefers it to the id.
    SetTextId(value, false);
  } else if (name == L"font") {
    fontId_ = value;
    this->Invalidate();
  } else if (name == L"normaltextcolor") {
    SetStateTextColor(ControlState::Normal, value);
  } else if (name == L"hottextcolor") {
    SetStateTextColor(ControlState::Hot, value);
  } else if (name == L"pushedtextcolor") {
    SetStateTextColor(ControlState::Pushed, value);
  } else if (name == L"disabledtextcolor") {
    SetStateTextColor(ControlState::Disabled, value);
  } else if (name == L"textpadding") {
    // Missing numbers ("8", "12,2") count as 0.
    RECT padding = ParseRectList(value);
    // Numbers from the layout are scaled here, whereas SetTextPadding stores its rectangle exactly
    // as given.
    DpiScale::Instance().ScaleRect(padding);
    textPadding_ = padding;
    RelayoutOrInvalidate();
  } else if (name == L"gradient_text") {
    const std::vector<std::wstring> parts = SplitAtCommas(value);
    SetGradientText(PartOrEmpty(parts, 0), PartOrEmpty(parts, 1), ParseFraction(PartOrEmpty(parts, 2)),
                    ParseFraction(PartOrEmpty(parts, 3)));
    // The parameter is read only from a value of exactly five parts. It has to follow
    // SetGradientText, which creates the effect that SetTextEffectParam needs.
    if (parts.size() == 5) SetTextEffectParam(ParseLayoutInt(parts[4]));
  } else if (name == L"gradient_outline") {
    const std::vector<std::wstring> parts = SplitAtCommas(value);
    // Without a fourth part the outline is on; with one, only the exact texts "false" and "0" turn
    // it off.
    const std::wstring& enabled = PartOrEmpty(parts, 3);
    SetGradientOutline(PartOrEmpty(parts, 0), PartOrEmpty(parts, 1), ParseLayoutInt(PartOrEmpty(parts, 2)),
                       parts.size() == 3 || (enabled != L"false" && enabled != L"0"));
  } else {
    Base::ApplyAttribute(name, value);
  }
}

// The effect call takes no opacity, so fade counts for plain text only.
template <typename Base>
void LabelTemplate<Base>::DrawLabelText(IRenderContext* context, const std::wstring& text,
                                        const std::wstring& colorName, uint8_t fade) {
  const DWORD color = UiGlobals::ColorByName(colorName);
  if (textEffect_) {
    context->DrawTextWithEffect(TextRect(), text, color, fontId_, textStyle_, textEffect_.get(), lineLimit_);
  } else {
    context->DrawText(TextRect(), text, color, fontId_, textStyle_, fade, lineLimit_);
  }
}

// An empty colour name means that the state has no colour of its own: pushed falls back to hot and
// then normal, hot and disabled fall back to normal.
template <typename Base>
void LabelTemplate<Base>::PaintText(IRenderContext* context) {
  const std::wstring text = GetText();
  if (text.empty()) return;
  const std::wstring normal = StateTextColor(ControlState::Normal);
  const std::wstring hot = StateTextColor(ControlState::Hot);
  std::wstring colorName = normal;
  switch (this->state) {
    case ControlState::Pushed: {
      const std::wstring pushed = StateTextColor(ControlState::Pushed);
      colorName = !pushed.empty() ? pushed : (!hot.empty() ? hot : normal);
      break;
    }
    case ControlState::Hot: colorName = !hot.empty() ? hot : normal; break;
    case ControlState::Disabled: {
      const std::wstring disabled = StateTextColor(ControlState::Disabled);
      colorName = !disabled.empty() ? disabled : normal;
      break;
    }
    case ControlState::Normal: break;
  }
  SyncSingleLine();
  const bool fading = this->animator.Player(FadeKind::Hot) != nullptr;
  // The two-layer drawing applies only where the chosen colour is the normal or the hot one. A
  // separate pushed or disabled colour is drawn directly, even while the fade runs.
  if (fading && !hot.empty() && (colorName == normal || colorName == hot)) {
    // The hot colour fades in over the normal one.
    if (!normal.empty()) DrawLabelText(context, text, normal, 255);
    // Capped before the cast, because 256 would wrap to 0 in a byte and make the hot text vanish.
    if (this->hotAlpha > 0) DrawLabelText(context, text, hot, static_cast<uint8_t>(std::min(this->hotAlpha, 255)));
    return;
  }
  DrawLabelText(context, text, colorName, 255);
}

template <typename Base>
void LabelTemplate<Base>::Activate() {
  if (!this->CanActivate() || !this->window) return;
  this->RaiseEvent(EventKind::Click);
}

// Literal text wins over the id. The id is looked up at each call and the result is not kept, so a
// changed language table shows up the next time the text is read.
template <typename Base>
std::wstring LabelTemplate<Base>::GetText() const {
  if (!text_.empty()) return text_;
  if (!textId_.empty()) return LanguageTable::Instance().Text(textId_);
  return std::wstring();
}

template <typename Base>
std::string LabelTemplate<Base>::GetUTF8Text() const {
  return MultiByteFromWide(GetText(), kUtf8CodePage);
}

template <typename Base>
void LabelTemplate<Base>::SetText(const std::wstring& text) {
  // Compares with the literal text only. Setting an empty text over a literal one brings back the
  // text of the id, if there is one.
  if (text == text_) return;
  text_ = text;
  RelayoutOrInvalidate();
}

template <typename Base>
void LabelTemplate<Base>::SetUTF8Text(const std::string& text) {
  SetText(WideFromMultiByte(text, kUtf8CodePage));
}

template <typename Base>
void LabelTemplate<Base>::SetTextId(const std::wstring& id, bool clearText) {
  // The same id still goes through when clearText is set, since dropping the literal text can
  // change what is shown.
  if (id == textId_ && !clearText) return;
  textId_ = id;
  if (clearText) text_.clear();
  RelayoutOrInvalidate();
}

template <typename Base>
std::wstring LabelTemplate<Base>::GetTextId() const {
  return textId_;
}

template <typename Base>
void LabelTemplate<Base>::SetUTF8TextId(const std::string& id, bool clearText) {
  SetTextId(WideFromMultiByte(id, kUtf8CodePage), clearText);
}

// Creates the effect on first use. It stays null without a render factory or when creation fails,
// which is why callers test the pointer again afterwards.
template <typename Base>
void LabelTemplate<Base>::EnsureTextEffect() {
  if (!textEffect_ && UiGlobals::renderFactory) textEffect_ = UiGlobals::renderFactory->CreateTextEffect();
}

template <typename Base>
void LabelTemplate<Base>::SetGradientOutline(const std::wstring& color1, const std::wstring& color2, int32_t width,
                                             bool enabled) {
  EnsureTextEffect();
  if (!textEffect_) return;
  textEffect_->SetGradientOutline(UiGlobals::ColorByName(color1), UiGlobals::ColorByName(color2), width, enabled);
}

template <typename Base>
void LabelTemplate<Base>::SetGradientText(const std::wstring& color1, const std::wstring& color2, float widthFactor,
                                          float heightFactor) {
  EnsureTextEffect();
  if (!textEffect_) return;
  textEffect_->SetGradientText(UiGlobals::ColorByName(color1), UiGlobals::ColorByName(color2), widthFactor,
                               heightFactor);
}

// Dropped silently while there is no effect, so a gradient or outline has to be set first.
template <typename Base>
void LabelTemplate<Base>::SetTextEffectParam(int32_t value) {
  if (textEffect_) textEffect_->SetParam(value);
}

template <typename Base>
void LabelTemplate<Base>::SetStateTextColor(ControlState state, const std::wstring& colorName) {
  // Giving the label a hot colour also switches on the hot fade, whose player and alpha PaintText
  // reads.
  if (state == ControlState::Hot) this->animator.SetFadeHot(true);
  textColors_[state] = colorName;
  this->Invalidate();
}

template <typename Base>
std::wstring LabelTemplate<Base>::StateTextColor(ControlState state) const {
  // Looked up with find because indexing would insert an entry for a state that was merely asked
  // about.
  auto found = textColors_.find(state);
  return found == textColors_.end() ? std::wstring() : found->second;
}

template <typename Base>
void LabelTemplate<Base>::SetTextPadding(const RECT& padding) {
  textPadding_ = padding;
  RelayoutOrInvalidate();
}

// The member bodies live in this source file, so other files can link only against the bases
// instantiated here. A label over another base needs its own line.
template class LabelTemplate<Control>;
template class LabelTemplate<Box>;

}  // namespace ui
