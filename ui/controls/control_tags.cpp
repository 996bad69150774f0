/*
 * Maps layout tag names to new control objects and registers the same mapping with the control
 * factory. The factory's creators call back into CreateTextControlForTag, so the chain of
 * comparisons decides what a registered tag builds.
 */
#include "ui/controls/control_tags.h"

#include <initializer_list>

#include "ui/controls/circle_progress.h"
#include "ui/controls/combo.h"
#include "ui/controls/list_box.h"
#include "ui/controls/option.h"
#include "ui/controls/rich_edit.h"
#include "ui/controls/scroll_bar.h"
#include "ui/controls/slider.h"
#include "ui/controls/tab_box.h"
#include "ui/controls/tree_view.h"
#include "ui/controls/virtual_list_box.h"
#include "ui/core/control_factory.h"

namespace ui {

// Tags are compared exactly, including case. The tab box and list tags are left to their own
// helpers; the list helper comes last, so its answer is also the answer for a tag nobody knows.
Control* CreateTextControlForTag(const std::wstring& tag) {
  if (tag == L"Label") return new Label();
  if (tag == L"LabelBox") return new LabelBox();
  if (tag == L"Button") return new Button();
  if (tag == L"ButtonBox") return new ButtonBox();
  if (tag == L"CheckBox") return new CheckBox();
  if (tag == L"CheckBoxBox") return new CheckBoxBox();
  if (tag == L"Option") return new Option();
  if (tag == L"OptionBox") return new OptionBox();
  if (tag == L"Progress") return new Progress();
  if (tag == L"Slider") return new Slider();
  if (tag == L"CircleProgress") return new CircleProgress();
  if (TabBox* tabs = CreateTabBoxForTag(tag)) return tabs;
  if (tag == L"ListContainerElement") return new ListContainerElement();
  if (tag == L"ScrollBar") return new ScrollBar();
  if (tag == L"VirtualListBox") return new VirtualListBox();
  if (tag == L"TreeView") return new TreeView();
  if (tag == L"TreeNode") return new TreeNode();
  if (tag == L"Combo") return new Combo();
  if (tag == L"RichEdit") return new RichEdit();
  return CreateListBoxForTag(tag);
}

void RegisterTextControls() {
  // A new tag needs an entry here as well as a branch above, or the factory is not told of it.
  for (const wchar_t* tag :
       {L"Label", L"LabelBox", L"Button", L"ButtonBox", L"CheckBox", L"CheckBoxBox", L"Option", L"OptionBox",
        L"ListBox", L"VListBox", L"HListBox", L"TileListBox", L"ListContainerElement", L"ScrollBar",
        L"VirtualListBox", L"TreeView", L"TreeNode", L"Progress", L"Slider", L"CircleProgress", L"TabBox",
        L"VTabBox", L"HTabBox", L"Combo", L"RichEdit"}) {
    // The lambda outlives the loop but copies only a pointer to a string literal, which lives as
    // long as the program.
    ControlFactory::Register(tag, [tag] { return CreateTextControlForTag(tag); });
  }
}

}  // namespace ui
