// FlashWindowEx and PlaySoundW: what a program does to catch the user's eye or ear, recorded in
// the session's shell log.
#include "platform/shell/attention.h"

#include <windows.h>

#include <mmsystem.h>

#include <condition_variable>
#include <mutex>
#include <string>

#include "platform/shell/shell_log.h"

namespace platform::shell {
namespace {

struct SoundHold {
  std::mutex lock;
  std::condition_variable released;
  bool held = false;
  size_t playing = 0;
};

SoundHold& Hold() {
  static auto* hold = new SoundHold;
  return *hold;
}

// A synchronous sound lasts while a test holds sounds.
void PlayToTheEnd() {
  SoundHold& hold = Hold();
  std::unique_lock<std::mutex> guard(hold.lock);
  ++hold.playing;
  hold.released.notify_all();
  hold.released.wait(guard, [&hold] { return !hold.held; });
  --hold.playing;
  hold.released.notify_all();
}

}  // namespace

void HoldSynchronousSounds(bool held) {
  SoundHold& hold = Hold();
  std::lock_guard<std::mutex> guard(hold.lock);
  hold.held = held;
  hold.released.notify_all();
}

size_t SynchronousSoundsPlaying() {
  SoundHold& hold = Hold();
  std::lock_guard<std::mutex> guard(hold.lock);
  return hold.playing;
}

}  // namespace platform::shell

BOOL WINAPI FlashWindowEx(PFLASHWINFO info) {
  if (!info || info->cbSize < sizeof(FLASHWINFO)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!IsWindow(info->hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  platform::AppendShellLog({platform::kFlashWindowKind,
                            {std::to_wstring(reinterpret_cast<uintptr_t>(info->hwnd)), std::to_wstring(info->dwFlags),
                             std::to_wstring(info->uCount), std::to_wstring(info->dwTimeout)}});
  return info->hwnd == GetActiveWindow();
}

BOOL WINAPI PlaySoundW(LPCWSTR sound, HMODULE, DWORD flags) {
  // No sound: stops what plays, which on a silent desktop is nothing.
  if (!sound) return TRUE;
  const bool found = GetFileAttributesW(sound) != INVALID_FILE_ATTRIBUTES;
  if (!found && (flags & SND_NODEFAULT)) return FALSE;
  platform::AppendShellLog({platform::kPlaySoundKind, {sound, std::to_wstring(flags)}});
  if (!(flags & SND_ASYNC)) platform::shell::PlayToTheEnd();
  return TRUE;
}
