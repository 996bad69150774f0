// Links that pages ask to open outside the launcher (a pop-up, a link with a target): they
// go to the system's browser only when they are web links (http or https, the scheme read
// without regard to case), and only from the UI thread, never from the library's thread on
// which the question arrives.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace zav_comp {

// Posts the opening of `url` to kMainThreadId; there `owner` names the window that owns the
// request (none: nothing is opened) and the shell opens the link (ShellExecuteW "open").
// False, and nothing posted, for a link that is not a web link or when the UI thread has no
// loop. Any thread.
bool OpenPageLinkInSystemBrowser(const std::wstring& url, std::function<HWND()> owner);

}  // namespace zav_comp
