/*
 * Rebuilds tray icon calls, window flashes and sounds from the shell log, and plays clicks on
 * icons by posting messages. The log readers filter by kind and field count and then convert
 * fields by position, so a change to a record's layout needs the same change in the counts and
 * indexes here. TrayIcons and ClickTrayIcon instead ask the shell code for the icons as they are
 * now. The sound hold is a switch in the shell code that the scope object turns on and off.
 */
#include "platform/testing/tray.h"

#include <shellapi.h>

#include <string>

#include "platform/shell/attention.h"
#include "platform/shell/notify_icons.h"
#include "platform/shell/shell_log.h"

namespace platform::testing {
namespace {

constexpr size_t kTrayFields = 10;
constexpr size_t kFlashFields = 4;
constexpr size_t kSoundFields = 2;

template <class Handle>
Handle HandleFrom(const std::wstring& field) {
  return reinterpret_cast<Handle>(static_cast<uintptr_t>(std::stoull(field)));
}
UINT Number(const std::wstring& field) { return static_cast<UINT>(std::stoul(field)); }

}  // namespace

std::vector<TrayIconEvent> TrayIconEvents() {
  std::vector<TrayIconEvent> events;
  for (const ShellLogRecord& record : ReadShellLog()) {
    if (record.kind != kTrayIconKind || record.fields.size() != kTrayFields) continue;
    const auto& f = record.fields;
    TrayIcon icon;
    // Field 0 is the command, 1 to 6 describe the icon, 7 and 8 are the balloon texts and 9 its
    // flags.
    icon.window = HandleFrom<HWND>(f[1]);
    icon.id = Number(f[2]);
    icon.callbackMessage = Number(f[3]);
    icon.icon = HandleFrom<HICON>(f[4]);
    icon.tip = f[5];
    icon.version = Number(f[6]);
    events.push_back({f[0], icon, f[7], f[8], Number(f[9])});
  }
  return events;
}

std::vector<TrayIcon> TrayIcons() { return shell::CurrentNotifyIcons(); }

bool ClickTrayIcon(HWND window, UINT id, TrayClick click) {
  for (const shell::NotifyIcon& icon : shell::CurrentNotifyIcons()) {
    if (icon.window != window || icon.id != id) continue;
    POINT cursor = {};
    GetCursorPos(&cursor);
    const bool version4 = icon.version >= NOTIFYICON_VERSION_4;
    // Posting returns before the window has handled anything, so a test sees the effect only after
    // the window's thread has taken its messages.
    const auto post = [&](UINT mouseMessage) {
      if (version4) {
        // For icon id 5, WM_LBUTTONUP (0x0202) gives lParam 0x00050202 here, but wParam 5 and
        // lParam 0x0202 in the branch below. Only the low 16 bits of the id fit here.
        PostMessageW(window, icon.callbackMessage, MAKEWPARAM(cursor.x, cursor.y), MAKELPARAM(mouseMessage, id));
      } else {
        PostMessageW(window, icon.callbackMessage, id, mouseMessage);
      }
    };
    switch (click) {
      case TrayClick::kClick:
        post(WM_LBUTTONDOWN);
        post(WM_LBUTTONUP);
        if (version4) post(NIN_SELECT);
        break;
      case TrayClick::kDoubleClick:
        post(WM_LBUTTONDOWN);
        post(WM_LBUTTONUP);
        post(WM_LBUTTONDBLCLK);
        post(WM_LBUTTONUP);
        break;
      case TrayClick::kRightClick:
        post(WM_RBUTTONDOWN);
        post(WM_RBUTTONUP);
        if (version4) post(WM_CONTEXTMENU);
        break;
    }
    return true;
  }
  return false;
}

std::vector<WindowFlash> WindowFlashes() {
  std::vector<WindowFlash> flashes;
  for (const ShellLogRecord& record : ReadShellLog()) {
    if (record.kind != kFlashWindowKind || record.fields.size() != kFlashFields) continue;
    const auto& f = record.fields;
    flashes.push_back({HandleFrom<HWND>(f[0]), Number(f[1]), Number(f[2]), Number(f[3])});
  }
  return flashes;
}

std::vector<SoundPlayed> SoundsPlayed() {
  std::vector<SoundPlayed> sounds;
  for (const ShellLogRecord& record : ReadShellLog()) {
    if (record.kind != kPlaySoundKind || record.fields.size() != kSoundFields) continue;
    sounds.push_back({record.fields[0], Number(record.fields[1])});
  }
  return sounds;
}

ScopedSoundHold::ScopedSoundHold() { shell::HoldSynchronousSounds(true); }
ScopedSoundHold::~ScopedSoundHold() { shell::HoldSynchronousSounds(false); }
size_t ScopedSoundHold::Playing() const { return shell::SynchronousSoundsPlaying(); }

}  // namespace platform::testing
