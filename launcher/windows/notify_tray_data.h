// The launcher's icon in the notification area: how the user gets the main window back after
// it hid to the tray. A double click shows the window; a right click opens a menu of "open" and
// "exit"; another process may ask, through WM_COPYDATA to the main window, for a balloon on the
// icon, a flashing window and a sound.
//
// The main window owns one record from its layout binding to its close; the record is also the
// window's property kTrayDataProperty while it lives, by which the balloon hook finds it.
//
// UI thread only.
#pragma once

#include <windows.h>

#include <shellapi.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "launcher/windows/tray_balloon_request.h"

inline constexpr const wchar_t* kTrayDataProperty = L"NotifyTrayData";
// The icon resource of the executable the icon shows.
inline constexpr UINT kTrayIconResource = 107;

class NotifyTrayData {
 public:
  // Adds the icon (callback LauncherMessage::TrayNotify, version 4) and builds the menu with
  // the texts of the current language; marks the window with the record.
  explicit NotifyTrayData(HWND window);
  // Removes the menu, the icon and the window's mark.
  ~NotifyTrayData();
  NotifyTrayData(const NotifyTrayData&) = delete;
  NotifyTrayData& operator=(const NotifyTrayData&) = delete;

  // The record marking the window, or null.
  static NotifyTrayData* Of(HWND window);

  // Empties the menu map and destroys both menus.
  void ClearMenu();
  // Appends the item to the pop-up menu; remembered only when the menu took it, and an id that
  // is there already keeps its first text.
  bool AddMenuItem(uint32_t id, const std::wstring& text);
  // The menu again, in the language now current.
  void BuildMenu();
  // Shows the pop-up menu at the cursor, the window in front; a choice arrives as WM_COMMAND.
  void ShowMenu();
  // The item's message when `id` is an item of the menu: true after it has been sent to the
  // window; false for any other id.
  bool RunCommand(uint32_t id);
  // The balloon of another process's request: shown on the icon with the icon's own flags kept;
  // when the shell showed it, the request's window flashes and its sound starts. The sound
  // plays asynchronously: neither the UI thread nor the blocked sender waits for it.
  void ShowBalloon(const TrayBalloonRequest& request);

  const std::map<uint32_t, std::wstring>& MenuMap() const { return menuMap_; }
  HMENU PopupMenu() const { return popupMenu_; }

 private:
  std::unique_ptr<NOTIFYICONDATAW> iconData_;
  HWND window_ = nullptr;
  HMENU menuBar_ = nullptr;
  HMENU popupMenu_ = nullptr;
  std::map<uint32_t, std::wstring> menuMap_;
};

// MainForm::showTrayBalloon: the balloon on the icon of the main window's record, when it has
// one.
void ShowTrayBalloonOf(HWND mainWindow, const TrayBalloonRequest& request);
