#include "ui/controls/tab_box.h"

#include "ui/core/image_spec.h"
#include "ui/core/layout.h"
#include "ui/core/window.h"

namespace ui {
namespace {

// The acceleration of a page slide: about 421 ms for 800 pixels.
constexpr double kSlideSpeedUpFactor = 0.015;

}  // namespace

TabBox::TabBox(std::unique_ptr<Layout> layout) : Box(std::move(layout)) {}

TabBox* CreateTabBoxForTag(const std::wstring& tag) {
  if (tag == L"TabBox") return new TabBox();
  if (tag == L"VTabBox") return new TabBox(std::make_unique<VLayout>());
  if (tag == L"HTabBox") return new TabBox(std::make_unique<HLayout>());
  return nullptr;
}

// The page's own visibility decides, not its ancestors': a tab box inside a hidden page still
// selects its first visible page.
bool TabBox::Add(Control* page) {
  if (!Box::AddAt(page, GetCount())) return false;
  if (selectedIndex_ == -1 && page->visible) selectedIndex_ = GetItemIndex(page);
  if (GetItemIndex(page) == selectedIndex_ && page->visible) return true;
  HidePage(page);
  return true;
}

bool TabBox::AddAt(Control* page, int32_t index) {
  const int32_t countBefore = GetCount();
  if (!Box::AddAt(page, index)) return false;
  if (selectedIndex_ == -1 && page->visible) {
    selectedIndex_ = index;
  } else if (index <= selectedIndex_ && selectedIndex_ < countBefore) {
    // Only a selected page that exists moves along; a "selectedid" given before its page
    // exists keeps naming the index it was given.
    ++selectedIndex_;
  }
  if (index != selectedIndex_) HidePage(page);
  return true;
}

bool TabBox::Remove(Control* page) {
  if (!page) return false;
  const int32_t index = GetItemIndex(page);
  if (!Box::Remove(page)) return false;
  if (index == selectedIndex_) {
    if (GetCount() > 0) {
      selectedIndex_ = 0;
      ShowPage(GetItemAt(0));
    } else {
      selectedIndex_ = -1;
    }
    RelayoutAncestor();
  } else if (index < selectedIndex_) {
    --selectedIndex_;
  }
  return true;
}

bool TabBox::RemoveAt(int32_t index) {
  Control* page = GetItemAt(index);
  return page ? Remove(page) : false;
}

void TabBox::RemoveAll() {
  selectedIndex_ = -1;
  Box::RemoveAll();
  RelayoutAncestor();
}

void TabBox::ApplyAttribute(const std::wstring& name, const std::wstring& value) {
  if (name == L"selectedid") {
    selectedIndex_ = ParseLayoutInt(value);
  } else if (name == L"fadeswitch") {
    fadeSwitch_ = value == L"true";
  } else {
    Box::ApplyAttribute(name, value);
  }
}

void TabBox::ShowPage(Control* page) { Present(page, true); }

void TabBox::HidePage(Control* page) {
  // A page taken out of this box before its slide ended is no longer ours to hide.
  if (GetItemIndex(page) < 0) return;
  Present(page, false);
}

// Every part of a presentation goes to the same page, each followed by a repaint of it.
void TabBox::Present(Control* page, bool shown) {
  page->SetAcceptsMouse(shown);
  page->Invalidate();
  if (auto* box = dynamic_cast<Box*>(page)) {
    box->SetMouseChildEnabled(shown);
    page->Invalidate();
  }
  page->SetAlpha(shown ? 255 : 0);
  if (!fadeSwitch_) page->SetVisibleAnimated(shown);
}

void TabBox::StartSlide(Control* page, int32_t from, int32_t to, bool hideAtEnd) {
  // A new slide replaces (and deletes) a running one of the same page.
  AnimationPlayer* slide = page->animator.SetFadeInOutX(true, true);
  slide->startValue = from;
  slide->endValue = to;
  slide->SetSpeedUpFactor(kSlideSpeedUpFactor);
  slide->completionCallback = nullptr;
  if (hideAtEnd) slide->completionCallback = BindWeak([this, page] { HidePage(page); });
  slide->Start();
}

bool TabBox::SelectPage(int32_t index) {
  if (index < 0 || index >= GetCount()) return false;
  if (index == selectedIndex_) return true;
  const int32_t old = selectedIndex_;
  selectedIndex_ = index;
  // Both pages move left when going back to a lower index (the new page comes from the
  // right), right otherwise.
  const int32_t width = position.right - position.left;
  const int32_t direction = index < old ? -1 : 1;
  for (int32_t i = 0; i < GetCount(); ++i) {
    Control* page = GetItemAt(i);
    if (i == index) {
      ShowPage(page);
      if (fadeSwitch_) StartSlide(page, -direction * width, 0, false);
    } else if (i == old) {
      if (fadeSwitch_) {
        StartSlide(page, 0, direction * width, true);
      } else {
        HidePage(page);
      }
    } else {
      HidePage(page);
    }
  }
  if (window) {
    window->MoveFocus(true);
    RaiseEvent(EventKind::Select, static_cast<WPARAM>(index), static_cast<LPARAM>(old));
  }
  return true;
}

}  // namespace ui
