// Where the simulated user clicks to choose a language in the settings window's open language
// drop-down. UI thread only.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "launcher/windows/setting_form.h"
#include "platform/testing/user_input.h"
#include "ui/controls/combo.h"
#include "ui/controls/list_box.h"

namespace windowstest {

// The screen point of that language's entry, scrolled to the top of the drop-down, and the
// drop-down's window; {-1, -1} (and a null window when the drop-down is not open) when there
// is no such entry.
inline POINT LanguageEntryPoint(SettingForm& form, int32_t language, HWND& popup) {
  POINT entry{-1, -1};
  popup = nullptr;
  std::wstring name = L"combo_set_language";
  auto* combo = form.GetRoot() ? dynamic_cast<ui::Combo*>(form.GetRoot()->FindMatching(&ui::MatchNameVisitor, &name, 0))
                               : nullptr;
  if (!combo || !combo->GetDropDown()) return entry;
  popup = combo->GetDropDown()->GetHWND();
  ui::ListBox* list = combo->GetList();
  for (int i = 0; i < list->GetCount(); ++i) {
    ui::Control* item = list->GetItemAt(i);
    if (item->DataIdUtf8() != std::to_string(language)) continue;
    list->ScrollItemToTop(item);
    combo->GetDropDown()->PaintWindow();
    const RECT rect = item->GetPosition();
    const POINT scroll = item->AncestorScrollOffset();
    entry = platform::testing::ScreenPoint(
        popup, POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2 - scroll.y});
  }
  return entry;
}

}  // namespace windowstest
