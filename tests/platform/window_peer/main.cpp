// A second process with one top-level window, for the tests of windows across processes.
// It marks its window with the property "PeerMark" (the window's own handle), prints
// "ready <handle>" once the window exists, and answers:
//   WM_APP (posted), wParam n, lParam a window:  posts WM_APP + 1 with 3 * n back to it;
//   WM_APP + 2 (sent), wParam a, lParam b:        answers a + b;
//   WM_APP + 3 (sent):                            ends the process without answering;
//   WM_COPYDATA from window w:                    sends w the bytes reversed (dwData + 1),
//                                                 then answers the number of bytes it got.
// Closing the window ends the process.
//   window_peer delete-self: no window; asks the shell's command processor to delete the
//                            program's own file ("cmd.exe /c del /q") and ends at once.
//   window_peer clipboard-set TEXT STOP: no window; puts the text (UTF-8; "\n" becomes a line
//                            end) on the clipboard as CF_UNICODETEXT, prints "set", and lives
//                            until the file STOP exists (at most a minute).
//   window_peer clipboard-get: prints the clipboard's CF_UNICODETEXT as UTF-8 ("none" when it
//                            has none).
#include <shellapi.h>
#include <unistd.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/kernel/text.h"

namespace {

LRESULT CALLBACK PeerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_APP:
      PostMessageW(reinterpret_cast<HWND>(lParam), WM_APP + 1, wParam * 3, 0);
      return 0;
    case WM_APP + 2:
      return static_cast<LRESULT>(wParam) + lParam;
    case WM_APP + 3:
      _exit(3);
    case WM_COPYDATA: {
      const auto* received = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      const char* bytes = static_cast<const char*>(received->lpData);
      std::vector<char> reversed(bytes, bytes + received->cbData);
      std::reverse(reversed.begin(), reversed.end());
      COPYDATASTRUCT reply = {received->dwData + 1, static_cast<DWORD>(reversed.size()),
                              reversed.data()};
      SendMessageW(reinterpret_cast<HWND>(wParam), WM_COPYDATA, reinterpret_cast<WPARAM>(window),
                   reinterpret_cast<LPARAM>(&reply));
      return received->cbData;
    }
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "delete-self") {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::wstring command = L"/c del /q \"" + std::wstring(self) + L"\"";
    ShellExecuteW(nullptr, L"open", L"cmd.exe", command.c_str(), nullptr, SW_HIDE);
    return 0;
  }
  if (argc > 3 && std::string(argv[1]) == "clipboard-set") {
    std::wstring text;
    for (wchar_t unit : platform::WideFromUtf8(argv[2])) {
      if (unit == L'\n') text.push_back(L'\r');
      text.push_back(unit);
    }
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    auto* units = static_cast<wchar_t*>(GlobalLock(memory));
    std::copy(text.c_str(), text.c_str() + text.size() + 1, units);
    GlobalUnlock(memory);
    if (!OpenClipboard(nullptr) || !EmptyClipboard() || !SetClipboardData(CF_UNICODETEXT, memory)) return 1;
    CloseClipboard();
    std::printf("set\n");
    std::fflush(stdout);
    for (int i = 0; i < 600 && !std::filesystem::exists(argv[3]); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return 0;
  }
  if (argc > 1 && std::string(argv[1]) == "clipboard-get") {
    if (!OpenClipboard(nullptr)) return 1;
    HANDLE memory = GetClipboardData(CF_UNICODETEXT);
    const auto* units = memory ? static_cast<const wchar_t*>(GlobalLock(memory)) : nullptr;
    std::printf("%s", units ? platform::Utf8FromWide(units).c_str() : "none");
    if (units) GlobalUnlock(memory);
    CloseClipboard();
    return 0;
  }
  std::wstring title = platform::WideFromUtf8(argc > 1 ? argv[1] : "Peer");
  WNDCLASSEXW windowClass = {};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = &PeerProcedure;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"CorvanthPeer";
  RegisterClassExW(&windowClass);
  HWND window =
      CreateWindowExW(0, L"CorvanthPeer", title.c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                      200, 100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!window) return 1;
  SetPropW(window, L"PeerMark", window);
  std::printf("ready %llx\n", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(window)));
  std::fflush(stdout);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  return 0;
}
