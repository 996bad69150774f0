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
#include <shellapi.h>
#include <unistd.h>
#include <windows.h>

#include <algorithm>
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
