/*
 * Adds a selected flag to a button and paints by it: while it is clear, the paint methods hand
 * over to ButtonTemplate; while it is set, they draw the second set of images and colours.
 * Activation and the "selected" attribute both go through SetSelected, which changes the flag,
 * raises the event and then asks for a repaint. Other attribute names are looked up in tables that
 * map them to a control state, and unknown ones go on to the button.
 */
#include "ui/controls/check_box.h"

#include <array>

#include "ui/core/render/render_context.h"
#include "ui/core/ui_globals.h"

namespace ui {
namespace {

struct StateAttribute {
  const wchar_t* name;
  ControlState state;
};

constexpr std::array<StateAttribute, 4> kSelectedImages = {{
    {L"selectednormalimage", ControlState::Normal},
    {L"selectedhotimage", ControlState::Hot},
    {L"selectedpushedimage", ControlState::Pushed},
    {L"selecteddisabledimage", ControlState::Disabled},
}};
constexpr std::array<StateAttribute, 4> kSelectedForeImages = {{
    {L"selectedforenormalimage", ControlState::Normal},
    {L"selectedforehotimage", ControlState::Hot},
    {L"selectedforepushedimage", ControlState::Pushed},
    {L"selectedforedisabledimage", ControlState::Disabled},
}};
constexpr std::array<StateAttribute, 4> kSelectedColors = {{
    {L"selectednormalcolor", ControlState::Normal},
    {L"selectedhotcolor", ControlState::Hot},
    {L"selectedpushedcolor", ControlState::Pushed},
    {L"selecteddisabledcolor", ControlState::Disabled},
}};

// Null means the name is not in this table, which lets ApplyAttribute try the next one. The
// pointer leads into a constant table, so it stays valid.
const StateAttribute* FindState(const std::array<StateAttribute, 4>& table, const std::wstring& name) {
  for (const StateAttribute& entry : table) {
    if (name == entry.name) return &entry;
  }
  return nullptr;
}

}  // namespace

template <typename Base>
CheckBoxTemplate<Base>::CheckBoxTemplate() : selectedStateColors_(this) {
  // The mark stands at the start of the text, which is its right end in a right-to-left
  // interface.
  this->mirroredForRightToLeft = true;
}

template <typename Base>
ImageRef* CheckBoxTemplate<Base>::SizingImage() {
  // The button's own images decide the size first; the selected group, which may not exist, is
  // asked only when they give none.
  if (ImageRef* image = ButtonTemplate<Base>::SizingImage()) return image;
  StateImageSet* selectedImages = this->stateImages.Group(kSelectedImageGroup);
  return selectedImages ? selectedImages->SizingImage() : nullptr;
}

template <typename Base>
void CheckBoxTemplate<Base>::Activate() {
  if (!this->CanActivate()) return;
  SetSelected(!selected_, true);
}

template <typename Base>
bool CheckBoxTemplate<Base>::HasHotLook() const {
  // The flag is not consulted, so a hot colour of the selected set counts even while the box is
  // unselected.
  return selectedStateColors_.Has(ControlState::Hot) || ButtonTemplate<Base>::HasHotLook();
}

template <typename Base>
void CheckBoxTemplate<Base>::ApplyAttribute(const std::wstring& name, const std::wstring& value) {
  if (name == L"selected") {
    // Anything but exactly "true" clears the flag. An event is asked for, but SetSelected raises
    // none while the control has no window.
    SetSelected(value == L"true", true);
    return;
  }
  if (name == L"selectedtextcolor") {
    selectedTextColor_ = value;
    this->Invalidate();
    return;
  }
  if (const StateAttribute* color = FindState(kSelectedColors, name)) {
    SetSelectedStateColor(color->state, value);
    return;
  }
  const StateAttribute* image = FindState(kSelectedImages, name);
  const StateAttribute* foreImage = FindState(kSelectedForeImages, name);
  if (!image && !foreImage) {
    ButtonTemplate<Base>::ApplyAttribute(name, value);
    return;
  }
  if (image) this->stateImages.SetImage(kSelectedImageGroup, image->state, value);
  if (foreImage) this->stateImages.SetImage(kSelectedForeImageGroup, foreImage->state, value);
  // These images feed SizingImage, so unlike a new colour they can affect the layout.
  this->RelayoutOrInvalidate();
}

template <typename Base>
void CheckBoxTemplate<Base>::PaintStateColor(IRenderContext* context) {
  if (!selected_) {
    ButtonTemplate<Base>::PaintStateColor(context);
    return;
  }
  selectedStateColors_.Paint(context, this->paintRect, this->state);
}

template <typename Base>
void CheckBoxTemplate<Base>::PaintStateImage(IRenderContext* context) {
  if (!selected_) {
    ButtonTemplate<Base>::PaintStateImage(context);
    return;
  }
  // The order matters: the fore image is painted after the selected image and so lies over it.
  for (int32_t group : {kSelectedImageGroup, kSelectedForeImageGroup}) {
    if (StateImageSet* images = this->stateImages.Group(group)) images->Paint(context, this->state, L"");
  }
}

template <typename Base>
void CheckBoxTemplate<Base>::PaintText(IRenderContext* context) {
  if (!selected_) {
    ButtonTemplate<Base>::PaintText(context);
    return;
  }
  const std::wstring text = this->GetText();
  if (text.empty()) return;
  // Without a selected text colour the Normal one is used, for Hot and Pushed as well. The
  // disabled colour is chosen last, so it wins over both.
  std::wstring colorName = !selectedTextColor_.empty() ? selectedTextColor_ : this->StateTextColor(ControlState::Normal);
  if (!this->IsEnabled()) colorName = this->StateTextColor(ControlState::Disabled);
  this->SyncSingleLine();
  context->DrawText(this->TextRect(), text, UiGlobals::ColorByName(colorName), this->fontId_, this->textStyle_, 255,
                    false);
}

template <typename Base>
void CheckBoxTemplate<Base>::RaiseSelection(bool selected) {
  this->RaiseEvent(selected ? EventKind::Select : EventKind::Unselect);
}

template <typename Base>
void CheckBoxTemplate<Base>::SetSelected(bool selected, bool notify) {
  if (selected == selected_) return;
  selected_ = selected;
  // The flag is already changed here, so a handler that calls IsSelected sees the new value, and
  // one that sets the same value again returns at the check above.
  if (this->window && notify) RaiseSelection(selected);
  this->Invalidate();
}

template <typename Base>
void CheckBoxTemplate<Base>::SetSelectedStateColor(ControlState state, const std::wstring& colorName) {
  selectedStateColors_.Set(state, colorName);
  this->Invalidate();
}

template class CheckBoxTemplate<Control>;
template class CheckBoxTemplate<Box>;

}  // namespace ui
