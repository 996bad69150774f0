// The clipboard: an in-process store of global memory blocks by format. One thread at a time
// holds it open; EmptyClipboard makes the opener's window the owner and frees every format's
// block; SetClipboardData takes a block over, freeing the one it replaces.
//
// Where a display shows the windows, its CLIPBOARD is the same clipboard: text the program
// sets is offered to the display's other applications, and the program reads the text another
// application has put there since.
#include <windows.h>

#include <cwctype>
#include <map>
#include <mutex>
#include <string>

#include "platform/display/presenter.h"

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

// The text of a CF_UNICODETEXT block, up to its terminator or its end.
std::wstring BlockText(HANDLE memory) {
  std::wstring text;
  const auto* units = static_cast<const wchar_t*>(GlobalLock(memory));
  if (!units) return text;
  const size_t count = GlobalSize(memory) / sizeof(wchar_t);
  for (size_t i = 0; i < count && units[i]; ++i) text.push_back(units[i]);
  GlobalUnlock(memory);
  return text;
}

// A CF_UNICODETEXT block of the text; null when there is no memory for it.
HGLOBAL TextBlock(const std::wstring& text) {
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
  if (auto* units = static_cast<wchar_t*>(memory ? GlobalLock(memory) : nullptr)) {
    text.copy(units, text.size());
    units[text.size()] = 0;
    GlobalUnlock(memory);
  }
  return memory;
}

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
  std::unique_lock guard(clipboard.lock);
  if (!OpenedHere(clipboard)) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return nullptr;
  }
  // Another application of the display owns the text now: it replaces ours. Asked without the
  // lock (the answer may take a while); the opener keeps the clipboard meanwhile.
  std::wstring foreign;
  if (format == CF_UNICODETEXT) {
    guard.unlock();
    const bool found = platform::display::ForeignClipboardText(foreign);
    guard.lock();
    if (HGLOBAL memory = found ? TextBlock(foreign) : nullptr) {
      for (auto& [held, block] : clipboard.formats) GlobalFree(block);
      clipboard.formats.clear();
      clipboard.formats[CF_UNICODETEXT] = memory;
      clipboard.owner = nullptr;
    }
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
  if (format == CF_UNICODETEXT) platform::display::NoteClipboardText(BlockText(memory));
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
