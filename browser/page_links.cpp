/*
 * Checks a page's link on the calling thread and opens it later on the UI thread.
 */
#include "browser/page_links.h"

#include <shellapi.h>

#include "base/text_encoding.h"
#include "base/thread_registry.h"
#include "base/web_link.h"

namespace zav_comp {

bool OpenPageLinkInSystemBrowser(const std::wstring& url, std::function<HWND()> owner) {
  std::string utf8;
  if (!WideToUtf8(url.c_str(), utf8) || !IsWebLink(utf8)) return false;
  return ThreadRegistry::PostTask(kMainThreadId, [url, owner = std::move(owner)] {
    // The owner is looked up when the task runs, not when it is posted.
    HWND window = owner ? owner() : nullptr;
    if (!window) return;
    ShellExecuteW(window, L"open", url.c_str(), nullptr, nullptr, SW_SHOW);
  });
}

}  // namespace zav_comp
