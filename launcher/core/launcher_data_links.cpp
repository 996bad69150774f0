// The theme's named links opened in the user's browser.
#include <windows.h>

#include <shellapi.h>

#include "base/text_encoding.h"
#include "base/thread_registry.h"
#include "base/web_link.h"
#include "launcher/core/launcher_data.h"

void LauncherData::OpenUrl(const std::string& name) {
  // The links belong to the UI thread's theme data, and the shell is asked from there only.
  if (ThreadRegistry::CurrentThreadId() != kMainThreadId) return;
  HWND window = MainWindow();
  if (!window || name.empty()) return;
  auto link = namedLinks.find(name);
  // The theme configuration comes from outside: only web pages are opened.
  if (link == namedLinks.end() || !IsWebLink(link->second)) return;
  const std::wstring url = WideFromMultiByte(link->second, kUtf8CodePage);
  ShellExecuteW(window, L"open", url.c_str(), nullptr, nullptr, SW_SHOW);
}
