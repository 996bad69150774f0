// The clipboard: an in-process store of global memory blocks by format. One thread at a time
// holds it open; EmptyClipboard makes the opener's window the owner and frees every format's
// block; SetClipboardData takes a block over, freeing the one it replaces.
#include <windows.h>

#include <cwctype>
#include <map>
#include <mutex>
#include <string>


namespace {

constexpr UINT kFirstRegisteredFormat = 0xC000;

struct Clipboard {
  std::mutex lock;
  DWORD openThread = 0;
  HWND openWindow = nullptr;
  HWND owner = nullptr;
  std::map<UINT, HGLOBAL> formats;  // ordered: enumeration follows the format numbers
  std::map<std::wstring, UINT> registered;
};

Clipboard& TheClipboard() {
  static Clipboard clipboard;
  return clipboard;
}

bool OpenedHere(const Clipboard& clipboard) { return clipboard.openThread == GetCurrentThreadId(); }

}  // namespace

BOOL WINAPI OpenClipboard(HWND newOwner) {
  Clipboard& clipboard = TheClipboard();
  std::lock_guard guard(clipboard.lock);
  if (clipboard.openThread != 0 && !OpenedHere(clipboard)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  clipboard.openThread = GetCurrentThreadId();
  clipboard.openWindow = newOwner;
  return TRUE;
}

BOOL WINAPI CloseClipboard() {
  Clipboard& clipboard = TheClipboard();
  std::lock_guard guard(clipboard.lock);
  if (!OpenedHere(clipboard)) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return FALSE;
  }
  clipboard.openThread = 0;
  clipboard.openWindow = nullptr;
  return TRUE;
}

BOOL WINAPI EmptyClipboard() {
  Clipboard& clipboard = TheClipboard();
  std::lock_guard guard(clipboard.lock);
  if (!OpenedHere(clipboard)) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return FALSE;
  }
  for (auto& [format, memory] : clipboard.formats) GlobalFree(memory);
  clipboard.formats.clear();
  clipboard.owner = clipboard.openWindow;
  return TRUE;
}

HANDLE WINAPI GetClipboardData(UINT format) {
  Clipboard& clipboard = TheClipboard();
  std::lock_guard guard(clipboard.lock);
  if (!OpenedHere(clipboard)) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return nullptr;
  }
  auto found = clipboard.formats.find(format);
  return found == clipboard.formats.end() ? nullptr : found->second;
}

HANDLE WINAPI SetClipboardData(UINT format, HANDLE memory) {
  Clipboard& clipboard = TheClipboard();
  std::lock_guard guard(clipboard.lock);
  if (!OpenedHere(clipboard) || format == 0 || !memory) {
    SetLastError(OpenedHere(clipboard) ? ERROR_INVALID_PARAMETER : ERROR_CLIPBOARD_NOT_OPEN);
    return nullptr;
  }
  auto [place, added] = clipboard.formats.try_emplace(format, memory);
  if (!added && place->second != memory) {
    GlobalFree(place->second);
    place->second = memory;
  }
  return memory;
}

BOOL WINAPI IsClipboardFormatAvailable(UINT format) {
  Clipboard& clipboard = TheClipboard();
  std::lock_guard guard(clipboard.lock);
  return clipboard.formats.contains(format);
}

int WINAPI CountClipboardFormats() {
  Clipboard& clipboard = TheClipboard();
  std::lock_guard guard(clipboard.lock);
  return static_cast<int>(clipboard.formats.size());
}

UINT WINAPI EnumClipboardFormats(UINT format) {
  Clipboard& clipboard = TheClipboard();
  std::lock_guard guard(clipboard.lock);
  if (!OpenedHere(clipboard)) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return 0;
  }
  SetLastError(ERROR_SUCCESS);
  auto next = clipboard.formats.upper_bound(format);
  return next == clipboard.formats.end() ? 0 : next->first;
}

HWND WINAPI GetClipboardOwner() {
  Clipboard& clipboard = TheClipboard();
  std::lock_guard guard(clipboard.lock);
  return clipboard.owner;
}

UINT WINAPI RegisterClipboardFormatW(LPCWSTR name) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::wstring key;
  for (const wchar_t* c = name; *c; ++c) key.push_back(static_cast<wchar_t>(std::towlower(static_cast<wint_t>(*c))));
  Clipboard& clipboard = TheClipboard();
  std::lock_guard guard(clipboard.lock);
  auto [place, added] =
      clipboard.registered.try_emplace(key, kFirstRegisteredFormat + static_cast<UINT>(clipboard.registered.size()));
  return place->second;
}
