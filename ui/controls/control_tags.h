// The layout tags of the text controls, for the layout builder's tag table.
#pragma once

#include <string>

namespace ui {

class Control;

// A new control for "Label", "LabelBox", "Button", "ButtonBox", "CheckBox", "CheckBoxBox",
// "Option" or "OptionBox", owned by the caller; null for another tag.
Control* CreateTextControlForTag(const std::wstring& tag);

}  // namespace ui
