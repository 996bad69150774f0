// send-message [--wait SECONDS] MESSAGE [WPARAM [LPARAM]]
// send-message [--wait SECONDS] --balloon TITLE TEXT [SOUND]
//
// Posts MESSAGE (a decimal number, e.g. 2026 to show the launcher and start a check, 2028 to end
// it) with WPARAM and LPARAM (decimal, 0 when left out) to the launcher's main window: the
// top-level window whose property "_QZT_LAUNCHER_VN" holds its own handle, in the platform
// session of this process (CORVANTH_SESSION_DIR). With --wait it waits up to SECONDS for that
// window to appear.
//
// With --balloon it asks the launcher, as a game does, for a tray balloon with TITLE and TEXT,
// a flash of the launcher's window and the sound file SOUND (none when left out): the request
// record sent with WM_COPYDATA, which returns once the launcher has handled it.
//
// Exit status: 0 posted (or sent), 1 no launcher window, 2 wrong usage.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "launcher/core/launcher_message.h"
#include "launcher/windows/tray_balloon_request.h"
#include "platform/entry/entry.h"
#include "platform/kernel/command_line.h"
#include "platform/kernel/text.h"

namespace {

constexpr DWORD kLookIntervalMs = 50;

int Usage() {
  std::fputs("usage: send-message [--wait SECONDS] MESSAGE [WPARAM [LPARAM]]\n"
             "       send-message [--wait SECONDS] --balloon TITLE TEXT [SOUND]\n",
             stderr);
  return 2;
}

// A whole decimal number, sign allowed; false for anything else.
bool ParseNumber(const std::wstring& text, long long& value) {
  if (text.empty()) return false;
  wchar_t* end = nullptr;
  value = std::wcstoll(text.c_str(), &end, 10);
  return end && *end == L'\0';
}

HWND FindLauncherWindow() {
  for (HWND window = GetWindow(GetDesktopWindow(), GW_CHILD); window; window = GetWindow(window, GW_HWNDNEXT)) {
    if (GetPropW(window, kLauncherWindowProperty) == window) return window;
  }
  return nullptr;
}

HWND WaitForLauncherWindow(long long seconds) {
  const DWORD start = GetTickCount();
  for (;;) {
    if (HWND window = FindLauncherWindow()) return window;
    if (GetTickCount() - start >= static_cast<DWORD>(seconds * 1000)) return nullptr;
    Sleep(kLookIntervalMs);
  }
}

int NoLauncher() {
  std::fputs("send-message: no launcher window in this session\n", stderr);
  return 1;
}

// The balloon request: TITLE TEXT [SOUND].
int SendBalloon(const std::vector<std::wstring>& arguments, long long waitSeconds) {
  if (arguments.size() < 2 || arguments.size() > 3) return Usage();
  HWND launcher = WaitForLauncherWindow(waitSeconds);
  if (!launcher) return NoLauncher();
  TrayBalloonRequest request;
  request.title = arguments[0];
  request.text = arguments[1];
  if (arguments.size() == 3) request.soundPath = arguments[2];
  request.flashWindow = launcher;
  std::vector<unsigned char> record = WriteTrayBalloonRecord(request);
  COPYDATASTRUCT data = {0, static_cast<DWORD>(record.size()), record.data()};
  SendMessageW(launcher, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
  return 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
  std::vector<std::wstring> arguments = platform::SplitCommandLine(platform::ProcessCommandLine());
  if (!arguments.empty()) arguments.erase(arguments.begin());  // the program itself

  long long waitSeconds = 0;
  if (!arguments.empty() && arguments.front() == L"--wait") {
    if (arguments.size() < 2 || !ParseNumber(arguments[1], waitSeconds) || waitSeconds < 0) return Usage();
    arguments.erase(arguments.begin(), arguments.begin() + 2);
  }
  const bool balloon = !arguments.empty() && arguments.front() == L"--balloon";
  if (balloon) return SendBalloon(std::vector<std::wstring>(arguments.begin() + 1, arguments.end()), waitSeconds);
  if (arguments.empty() || arguments.size() > 3) return Usage();
  long long numbers[3] = {0, 0, 0};
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (!ParseNumber(arguments[i], numbers[i])) return Usage();
  }
  if (numbers[0] < 0 || numbers[0] > 0xFFFF) return Usage();

  HWND launcher = WaitForLauncherWindow(waitSeconds);
  if (!launcher || !PostMessageW(launcher, static_cast<UINT>(numbers[0]), static_cast<WPARAM>(numbers[1]),
                                 static_cast<LPARAM>(numbers[2]))) {
    return NoLauncher();
  }
  return 0;
}
