// ui::Combo, a box that shows the text of the selected entry of its list and, when activated,
// opens the list in a pop-up window (ui::CComboWnd) below itself, or above it where the work
// area of the primary monitor ends or the layout asks for it. Picking an entry closes the
// pop-up, selects the entry and raises Select on the combo (wParam the new index, lParam -1).
//
// The combo owns its list for its whole life but never holds it as a child: while the pop-up
// is open the list is the only child of the pop-up's root box, and otherwise it belongs to no
// window. UI thread only.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "ui/controls/list_box.h"
#include "ui/core/box.h"
#include "ui/core/window.h"

namespace ui {

class CComboWnd;

// The pop-up's largest height until "dropboxsize" says otherwise.
inline constexpr int32_t kDefaultDropDownHeight = 150;
// The text style of the shown entry: vertically centred, single line, end ellipsis.
inline constexpr UINT kComboTextStyle = 0x8024;

class Combo : public Box {
 public:
  Combo();
  ~Combo() override;

  int32_t GetCount() const override;
  bool Add(Control* item) override;
  bool Remove(Control* item) override;
  bool RemoveAt(int32_t index) override;
  void RemoveAll() override;
  void Activate() override;
  void Deactivate() override;
  void ApplyAttribute(const std::wstring& name, const std::wstring& value) override;
  void PaintText(IRenderContext* context) override;

  // Selects the entry without raising an event; false for an index outside the list or the
  // one already selected.
  bool SelectItemAt(int32_t index);
  int32_t GetSelectedIndex() const { return selectedIndex_; }
  ListBox* GetList() const { return list_.get(); }
  // The open pop-up; null while closed.
  CComboWnd* GetDropDown() const { return dropDown_; }

  // The list's Select: closes the pop-up and passes the pick on as the combo's Select.
  bool OnListSelect(EventArgs* event);

  SIZE DropDownSize() const { return SIZE{dropDownWidth_, dropDownHeight_}; }
  bool PopsUpAbove() const { return popupTop_; }

 private:
  friend class CComboWnd;

  // Where the pop-up goes, in screen coordinates.
  RECT DropDownRect() const;

  std::unique_ptr<ListBox> list_;
  CComboWnd* dropDown_ = nullptr;
  int32_t selectedIndex_ = -1;
  int32_t dropDownWidth_ = 0;
  int32_t dropDownHeight_ = kDefaultDropDownHeight;
  std::wstring dropDownAttributes_;
  bool popupTop_ = false;
};

// The combo's pop-up: a layered tool window whose root box holds the combo's list while it is
// open. It closes in three steps: losing the focus takes the list back (WM_KILLFOCUS), the
// close gives the combo its place and the focus again (WM_CLOSE), and its destruction clears
// the combo's pointer and deletes the object (WM_NCDESTROY).
class CComboWnd : public Window {
 public:
  static constexpr const wchar_t* kClassName = L"ComboWnd";

  explicit CComboWnd(Combo* combo) : combo_(combo) {}

  std::wstring ClassName() const override { return kClassName; }
  void OnNcDestroyed(HWND hwnd) override;
  LRESULT HandleWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  bool IsClosing() const { return closing_; }

 private:
  friend class Combo;
  ~CComboWnd() override = default;

  void OnCreate();
  // The list goes back to the combo, with no window or parent of its own.
  void TakeBackList();

  Combo* combo_;
  bool closing_ = false;
};

}  // namespace ui
