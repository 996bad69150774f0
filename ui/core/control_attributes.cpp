// The attributes every control understands, class bundles and attribute strings, as layout
// files and layout-file event actions apply them.
#include <map>

#include "base/text_edit.h"
#include "ui/core/control.h"
#include "ui/core/dpi_scale.h"
#include "ui/core/ui_globals.h"
#include "ui/core/window.h"

namespace ui {
namespace {

// The comparison is exact: "True", "1" and an empty value all count as false.
bool Flag(const std::wstring& value) { return value == L"true"; }

// "stretch" and "auto", or a number.
int32_t SizeValue(const std::wstring& value) {
  if (value == L"stretch") return kSizeStretch;
  if (value == L"auto") return kSizeAuto;
  return ParseLayoutInt(value);
}

int32_t Scaled(int32_t value) { return DpiScale::Instance().ScaleInt(value); }

}  // namespace

// Being virtual, this lets a class such as ChildBox take its own names first and pass the rest on
// here. A name that matches nothing is ignored silently, and several branches return early when
// nothing changes, to spare a layout or repaint.
void Control::ApplyAttribute(const std::wstring& name, const std::wstring& value) {
  if (name == L"class") {
    ApplyClassNames(value);
  } else if (name == L"name") {
    this->name = value;
  } else if (name == L"halign") {
    if (value == L"left") horizontalAlignment = 0;
    if (value == L"center") horizontalAlignment = 1;
    if (value == L"right") horizontalAlignment = 2;
  } else if (name == L"valign") {
    if (value == L"top") verticalAlignment = 0;
    if (value == L"center") verticalAlignment = 1;
    if (value == L"bottom") verticalAlignment = 2;
  } else if (name == L"width") {
    SetFixedWidth(SizeValue(value), true, true);
  } else if (name == L"height") {
    SetFixedHeight(SizeValue(value), true);
  } else if (name == L"minwidth" || name == L"minheight") {
    int32_t& field = name == L"minwidth" ? minWidth : minHeight;
    int32_t next = Scaled(ParseLayoutInt(value));
    // A negative minimum is refused and the old one stays; the comparison uses the scaled value,
    // as stored.
    if (next < 0 || next == field) return;
    field = next;
    if (isFloat) {
      Relayout();
    } else {
      RelayoutAncestor();
    }
  } else if (name == L"maxwidth" || name == L"maxheight") {
    int32_t& field = name == L"maxwidth" ? maxWidth : maxHeight;
    int32_t next = SizeValue(value);
    // Only a size in pixels is scaled: the stretch and auto markers keep their meaning.
    if (next > 0) next = Scaled(next);
    if (next == field) return;
    field = next;
    if (isFloat) {
      Relayout();
    } else {
      RelayoutAncestor();
    }
  } else if (name == L"margin") {
    SetMargin(ParseRectList(value), true);
  } else if (name == L"float") {
    bool next = Flag(value);
    if (next == isFloat) return;
    isFloat = next;
    RelayoutAncestor();
  } else if (name == L"visible") {
    SetVisible(Flag(value));
  } else if (name == L"fadevisible") {
    SetVisibleAnimated(Flag(value));
  } else if (name == L"enabled") {
    SetEnabled(Flag(value));
  } else if (name == L"mouse") {
    SetAcceptsMouse(Flag(value));
  } else if (name == L"keyboard") {
    SetAcceptsKeyboard(Flag(value));
  } else if (name == L"menu") {
    SetUsesContextMenu(Flag(value));
  } else if (name == L"nofocus") {
    noFocus = true;
  } else if (name == L"receivepointer") {
    receivesPointer = Flag(value);
  } else if (name == L"cache") {
    useCache = Flag(value);
  } else if (name == L"alpha") {
    alpha = ParseLayoutInt(value);
    Invalidate();
  } else if (name == L"state") {
    // Sets the look only: "disabled" leaves the enabled flag as it is. hotAlpha goes along with
    // normal and hot, so the hot look is fully off or on without a fade.
    if (value == L"normal") {
      state = ControlState::Normal;
      hotAlpha = 0;
    } else if (value == L"hot") {
      state = ControlState::Hot;
      hotAlpha = 255;
    } else if (value == L"pushed") {
      state = ControlState::Pushed;
    } else if (value == L"disabled") {
      state = ControlState::Disabled;
    } else {
      return;
    }
    Invalidate();
  } else if (name == L"cursortype") {
    if (value == L"arrow") cursorType = kCursorArrow;
    if (value == L"hand") cursorType = kCursorHand;
    if (value == L"ibeam") cursorType = kCursorIBeam;
  } else if (name == L"renderoffset") {
    SetRenderOffset(ParsePointList(value), true);
  } else if (name == L"tooltiptext") {
    SetTooltipText(value);
  } else if (name == L"tooltiptextid") {
    SetTooltipTextId(value);
  } else if (name == L"dataid") {
    SetDataId(value);
  } else if (name == L"bkcolor" || name == L"bkcolor1") {
    // Leading blanks are dropped and trailing ones stay: "  white" becomes "white", and a value of
    // blanks alone gives an empty name.
    size_t start = value.find_first_not_of(L' ');
    SetBkColor(start == std::wstring::npos ? std::wstring() : value.substr(start));
  } else if (name == L"normalcolor") {
    SetStateColor(ControlState::Normal, value);
  } else if (name == L"hotcolor") {
    SetStateColor(ControlState::Hot, value);
  } else if (name == L"pushedcolor") {
    SetStateColor(ControlState::Pushed, value);
  } else if (name == L"disabledcolor") {
    SetStateColor(ControlState::Disabled, value);
  } else if (name == L"bordercolor") {
    if (value == borderColor) return;
    borderColor = value;
    Invalidate();
  } else if (name == L"bordersize") {
    // A comma selects the form. A list sets the four sides and leaves borderSize alone; a single
    // number sets borderSize and clears the sides, so sizes given earlier for single sides are
    // lost.
    if (value.find(L',') != std::wstring::npos) {
      RECT sizes = ParseRectList(value);
      DpiScale::Instance().ScaleRect(sizes);
      sideBorderSizes = sizes;
    } else {
      borderSize = Scaled(ParseLayoutInt(value));
      sideBorderSizes = RECT{0, 0, 0, 0};
    }
    Invalidate();
  } else if (name == L"leftbordersize") {
    sideBorderSizes.left = Scaled(ParseLayoutInt(value));
    Invalidate();
  } else if (name == L"topbordersize") {
    sideBorderSizes.top = Scaled(ParseLayoutInt(value));
    Invalidate();
  } else if (name == L"rightbordersize") {
    sideBorderSizes.right = Scaled(ParseLayoutInt(value));
    Invalidate();
  } else if (name == L"bottombordersize") {
    sideBorderSizes.bottom = Scaled(ParseLayoutInt(value));
    Invalidate();
  } else if (name == L"borderround") {
    // Not scaled here, because SetBorderRound does it; scaling twice would turn 8 at 150 percent
    // into 18 instead of 12.
    POINT round = ParsePointList(value);
    SetBorderRound(SIZE{round.x, round.y});
  } else if (name == L"bkimage") {
    SetBkImage(value);
  } else if (name == L"bkimageadaptlanguage") {
    adaptBkImageToLanguage = Flag(value);
  } else if (name == L"fadealpha") {
    // Takes effect at once: "true" makes the control transparent until its fade is played, and
    // "false" sets alpha to 255, so an alpha attribute given earlier is overwritten.
    animator.SetFadeAlpha(Flag(value));
  } else if (name == L"fadehot") {
    animator.SetFadeHot(Flag(value));
  } else if (name == L"fadewidth") {
    animator.SetFadeWidth(Flag(value));
  } else if (name == L"fadeheight") {
    animator.SetFadeHeight(Flag(value));
  } else if (name == L"fadeinoutxfromleft" || name == L"fadeinoutxfromright") {
    animator.SetFadeInOutX(Flag(value), name == L"fadeinoutxfromright");
  } else if (name == L"fadeinoutyfromtop" || name == L"fadeinoutyfrombottom") {
    animator.SetFadeInOutY(Flag(value), name == L"fadeinoutyfrombottom");
  } else if (name == L"channel") {
    SetChannelFilter(value);
  } else {
    // Maps a name to an image group and a state: "forehotimage" means group 1, hot.
    static const std::map<std::wstring, std::pair<int32_t, ControlState>> kStateImages = {
        {L"normalimage", {0, ControlState::Normal}},      {L"hotimage", {0, ControlState::Hot}},
        {L"pushedimage", {0, ControlState::Pushed}},      {L"disabledimage", {0, ControlState::Disabled}},
        {L"forenormalimage", {1, ControlState::Normal}},  {L"forehotimage", {1, ControlState::Hot}},
        {L"forepushedimage", {1, ControlState::Pushed}},  {L"foredisabledimage", {1, ControlState::Disabled}},
    };
    auto image = kStateImages.find(name);
    if (image == kStateImages.end()) return;
    auto [group, imageState] = image->second;
    // A hot image turns the hot fade on and replaces its player, so fadehot="false" holds only
    // when it comes after the image.
    if (imageState == ControlState::Hot) animator.SetFadeHot(true);
    stateImages.SetImage(group, imageState, value);
    // Group 0 can decide the size through SizingImage, so an auto dimension needs a new layout;
    // for group 1 or a fully fixed size a repaint is enough.
    if (group == 0 && (fixedWidth == kSizeAuto || fixedHeight == kSizeAuto)) {
      RelayoutAncestor();
    } else {
      Invalidate();
    }
  }
}

// Classes are applied from left to right, so the last one wins where two set the same attribute.
// The window's own classes are asked only when the global entry is absent or empty, and an unknown
// class is skipped.
void Control::ApplyClassNames(const std::wstring& names) {
  for (const std::wstring& className : SplitWideToList(names, L" ")) {
    std::wstring attributes;
    auto global = UiGlobals::classTable.find(className);
    if (global != UiGlobals::classTable.end()) attributes = global->second;
    if (attributes.empty() && window) attributes = window->GetClassAttributes(className);
    if (!attributes.empty()) ApplyAttributeString(attributes);
  }
}

// In width="20" name="a" the first equals sign is at 5, the quotes are at 6 and 9, the value is
// the 2 characters from 7, and the next pair starts at 11. Parsing stops at the first malformed
// pair, and the pairs before it stay applied.
void Control::ApplyAttributeString(const std::wstring& text) {
  size_t at = 0;
  const size_t n = text.size();
  while (at < n) {
    size_t equals = text.find(L'=', at);
    if (equals == std::wstring::npos || equals + 1 >= n) return;
    const wchar_t quote = text[equals + 1];
    if (quote != L'"' && quote != L'\'') return;
    size_t close = text.find(quote, equals + 2);
    if (close == std::wstring::npos) return;
    ApplyAttribute(text.substr(at, equals - at), text.substr(equals + 2, close - equals - 2));
    // Pairs are separated by exactly one blank.
    if (close + 2 >= n || text[close + 1] != L' ') return;
    // A second blank would become the start of the next name, which then matches no attribute
    // here.
    at = close + 2;
  }
}

bool Control::ApplyAttributesToReceiver(const std::wstring& receiver, const std::wstring& attributes, EventArgs*) {
  Control* target = nullptr;
  // The prefix limits the search to this control's own FindMatching, with case respected; flags of
  // 0 let hidden and disabled controls be found too. Any other name is looked up in the window.
  // The result is true even when no target is found.
  if (receiver.starts_with(L".\\") || receiver.starts_with(L"./")) {
    std::wstring name = receiver.substr(2);
    target = FindMatching(&ExactNameVisitor, &name, 0);
  } else if (window) {
    target = window->ControlByName(receiver);
  }
  if (target) target->ApplyAttributeString(attributes);
  return true;
}

void Control::SetChannelFilter(const std::wstring& value) {
  channels = value;
  bool listed = false;
  for (const std::wstring& channel : SplitWideToList(value, L" ")) {
    if (channel == UiGlobals::channel) listed = true;
  }
  // This can only hide: a control whose list contains the running channel is left as it is, and is
  // not shown again if it was hidden.
  if (!listed) SetVisibleAnimated(false);
  Invalidate();
}

void Control::SetStateColor(ControlState forState, const std::wstring& colorName) {
  // Returning before SetFadeHot keeps the present hot fade player when the same colour is set
  // again.
  if (stateColors.Get(forState) == colorName) return;
  if (forState == ControlState::Hot) animator.SetFadeHot(true);
  stateColors.Set(forState, colorName);
  Invalidate();
}

void Control::SetBkColor(const std::wstring& colorName) {
  if (colorName == bkColor) return;
  bkColor = colorName;
  Invalidate();
}

}  // namespace ui
