#include "launcher/windows/notify_tray_data.h"
#include "launcher/windows/window_icon.h"

#include <mmsystem.h>

#include <algorithm>

#include "launcher/core/launcher_message.h"
#include "ui/core/language_table.h"

namespace {

constexpr const wchar_t* kOpenTextKey = L"STRING_NOTIFYTRAY_OPEN";
constexpr const wchar_t* kExitTextKey = L"STRING_NOTIFYTRAY_EXIT";
// The menu bar's one item; the bar is never shown.
constexpr const wchar_t* kPopupItemText = L"PopMenu";
// The window flashes in the taskbar until it comes to the foreground, five times.
constexpr DWORD kFlashFlags = FLASHW_TRAY | FLASHW_TIMERNOFG;
constexpr UINT kFlashCount = 5;
// The sound is a file played as a system sound (SND_SYSTEM, which not every SDK's headers
// name), and never waited for.
constexpr DWORD kSystemSound = 0x00200000;
constexpr DWORD kSoundFlags = SND_FILENAME | kSystemSound | SND_ASYNC;

// Copies the text into the member, cut to it and always terminated.
template <size_t N>
void CopyInto(WCHAR (&member)[N], const std::wstring& text) {
  const size_t length = std::min(text.size(), N - 1);
  std::copy_n(text.data(), length, member);
  member[length] = L'\0';
}

std::wstring LanguageText(const wchar_t* key) { return ui::LanguageTable::Instance().Snapshot()->Text(key); }

}  // namespace

NotifyTrayData::NotifyTrayData(HWND window) : iconData_(std::make_unique<NOTIFYICONDATAW>()), window_(window) {
  SetPropW(window, kTrayDataProperty, reinterpret_cast<HANDLE>(this));
  NOTIFYICONDATAW& icon = *iconData_;
  icon = {};
  icon.cbSize = sizeof(NOTIFYICONDATAW);
  icon.hWnd = window;
  icon.uID = 0;
  icon.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_INFO;
  icon.uCallbackMessage = LauncherMessage::TrayNotify;
  // The executable's emblem; where the program carries none the shell shows its default.
  icon.hIcon = launcher::SmallEmblem();
  CopyInto(icon.szTip, L"");
  // The shell may refuse (no notification area yet): the launcher goes on without an icon.
  Shell_NotifyIconW(NIM_ADD, &icon);
  icon.uVersion = NOTIFYICON_VERSION_4;
  Shell_NotifyIconW(NIM_SETVERSION, &icon);
  BuildMenu();
}

NotifyTrayData::~NotifyTrayData() {
  ClearMenu();
  if (iconData_) Shell_NotifyIconW(NIM_DELETE, iconData_.get());
  iconData_.reset();
  // No one finds a record that is gone.
  if (GetPropW(window_, kTrayDataProperty) == reinterpret_cast<HANDLE>(this)) RemovePropW(window_, kTrayDataProperty);
  window_ = nullptr;
}

NotifyTrayData* NotifyTrayData::Of(HWND window) {
  return static_cast<NotifyTrayData*>(static_cast<void*>(GetPropW(window, kTrayDataProperty)));
}

void NotifyTrayData::ClearMenu() {
  menuMap_.clear();
  if (popupMenu_) DestroyMenu(popupMenu_);
  // The pop-up menu first: the bar would take it along, and nothing is destroyed twice.
  if (menuBar_) DestroyMenu(menuBar_);
  popupMenu_ = nullptr;
  menuBar_ = nullptr;
}

void NotifyTrayData::BuildMenu() {
  if (menuBar_ || popupMenu_) ClearMenu();
  menuBar_ = CreateMenu();
  popupMenu_ = CreatePopupMenu();
  AddMenuItem(LauncherMessage::ShowMain, LanguageText(kOpenTextKey));
  AddMenuItem(LauncherMessage::ExitLauncher, LanguageText(kExitTextKey));
  if (menuBar_ && popupMenu_) AppendMenuW(menuBar_, MF_POPUP, reinterpret_cast<UINT_PTR>(popupMenu_), kPopupItemText);
}

bool NotifyTrayData::AddMenuItem(uint32_t id, const std::wstring& text) {
  if (!AppendMenuW(popupMenu_, MF_STRING, id, text.c_str())) return false;
  menuMap_.emplace(id, text);
  return true;
}

void NotifyTrayData::ShowMenu() {
  if (!popupMenu_) return;
  POINT cursor = {};
  GetCursorPos(&cursor);
  SetForegroundWindow(window_);
  TrackPopupMenuEx(popupMenu_, TPM_BOTTOMALIGN, cursor.x, cursor.y, window_, nullptr);
  // So that the menu closes when the user clicks elsewhere.
  SendMessageW(window_, WM_NULL, 0, 0);
}

bool NotifyTrayData::RunCommand(uint32_t id) {
  if (!menuMap_.contains(id)) return false;
  SendMessageW(window_, id, 0, 0);
  return true;
}

void NotifyTrayData::ShowBalloon(const TrayBalloonRequest& request) {
  if (!iconData_) return;
  NOTIFYICONDATAW& icon = *iconData_;
  CopyInto(icon.szInfoTitle, request.title);
  CopyInto(icon.szInfo, request.text);
  const UINT savedFlags = icon.uFlags;
  const DWORD savedInfoFlags = icon.dwInfoFlags;
  icon.uFlags = NIF_INFO;
  // With a sound of its own the balloon does not sound as well.
  icon.dwInfoFlags = NIIF_RESPECT_QUIET_TIME | (request.soundPath.empty() ? 0 : NIIF_NOSOUND);
  const BOOL shown = Shell_NotifyIconW(NIM_MODIFY, &icon);
  icon.uFlags = savedFlags;
  icon.dwInfoFlags = savedInfoFlags;
  if (!shown) return;
  FLASHWINFO flash = {sizeof(FLASHWINFO), request.flashWindow, kFlashFlags, kFlashCount, 0};
  FlashWindowEx(&flash);
  if (!request.soundPath.empty()) PlaySoundW(request.soundPath.c_str(), nullptr, kSoundFlags);
}

void ShowTrayBalloonOf(HWND mainWindow, const TrayBalloonRequest& request) {
  if (NotifyTrayData* tray = NotifyTrayData::Of(mainWindow)) tray->ShowBalloon(request);
}
