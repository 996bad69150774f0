// The pop-up menus of this process, under the kernel lock.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace platform::user {

struct MenuItem {
  UINT flags = 0;  // MF_ flags
  UINT_PTR id = 0;
  std::wstring text;
};

// The menu's items, null for no menu.
const std::vector<MenuItem>* FindMenuItems(HMENU menu);

}  // namespace platform::user
