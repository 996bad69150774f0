// A box that shows one of its children, the selected page, at a time. Pages are ordinary
// children; switching either hides the old page and shows the new one at once or, with
// "fadeswitch", slides the old page out and the new one in horizontally while both stay
// visible. The main window's page areas are tab boxes. UI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ui/core/box.h"

namespace ui {

class TabBox : public Box {
 public:
  // The plain layout puts every page on the same area ("TabBox"); "VTabBox" and "HTabBox"
  // give a vertical or horizontal one.
  explicit TabBox(std::unique_ptr<Layout> layout = nullptr);

  bool Add(Control* page) override;
  bool AddAt(Control* page, int32_t index) override;
  bool Remove(Control* page) override;
  bool RemoveAt(int32_t index) override;
  void RemoveAll() override;
  void ApplyAttribute(const std::wstring& name, const std::wstring& value) override;

  // Shows the page at `index` and hides the others; raises Select (wParam the new index,
  // lParam the previous one) when the box belongs to a window. False for an index outside
  // the pages; the current index changes nothing.
  bool SelectPage(int32_t index);
  // -1 while no page is selected.
  int32_t GetSelectedIndex() const { return selectedIndex_; }
  bool IsFadeSwitch() const { return fadeSwitch_; }

  // Transparent and deaf to the mouse; also invisible without the fade switch.
  void HidePage(Control* page);

 private:
  void ShowPage(Control* page);
  // Shown: hears the mouse (its children too) and opaque; hidden: deaf and transparent. Without
  // the fade switch also visible or not.
  void Present(Control* page, bool shown);
  // Slides the page's horizontal paint offset from `from` to 0 or away to `to`.
  void StartSlide(Control* page, int32_t from, int32_t to, bool hideAtEnd);

  int32_t selectedIndex_ = -1;
  bool fadeSwitch_ = false;
};

// A new tab box for "TabBox", "VTabBox" or "HTabBox", owned by the caller; null for another tag.
TabBox* CreateTabBoxForTag(const std::wstring& tag);

}  // namespace ui
