// The layout tags of the text controls, for the layout builder's tag table.
#pragma once

#include <string>

namespace ui {

class Control;

// A new control for "Label", "LabelBox", "Button", "ButtonBox", "CheckBox", "CheckBoxBox",
// "Option", "OptionBox", the lists ("ListBox", "VListBox", "HListBox", "TileListBox",
// "ListContainerElement", "VirtualListBox", "TreeView", "TreeNode"), "ScrollBar", "Progress",
// "Slider", "CircleProgress", "TabBox", "VTabBox", "HTabBox", "Combo" or "RichEdit", owned by the
// caller; null for another tag.
Control* CreateTextControlForTag(const std::wstring& tag);

// Enters those tags into the layout builder's control factory; doing it again changes nothing.
void RegisterTextControls();

}  // namespace ui
