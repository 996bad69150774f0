// The launcher's private window messages: the notices the core sends to the main window, the
// requests of a second launcher instance, and the messages of the game-client protocol. Each
// carries two 64-bit values (wParam, lParam).
#pragma once

#include <windows.h>

namespace LauncherMessage {

// To the main window.
inline constexpr UINT TrayNotify = 2025;
// Restore and raise the main window (posted by a second instance with 0, 0).
inline constexpr UINT ShowMain = 2026;
inline constexpr UINT HideToTray = 2027;
// Stop long work (CancelRequested) and close the main window.
inline constexpr UINT ExitLauncher = 2028;
inline constexpr UINT CloseHoverPopup = 2125;
inline constexpr UINT RefreshTexts = 2126;
// lParam: percent, 0 to 100.
inline constexpr UINT CheckProgress = 2127;
// wParam: remaining seconds; lParam: bytes per second.
inline constexpr UINT DownloadSpeed = 2128;
// wParam: total bytes of the batch; lParam: bytes downloaded so far.
inline constexpr UINT DownloadProgress = 2129;
// lParam: 1 paused, 0 resumed.
inline constexpr UINT PauseChanged = 2130;
inline constexpr UINT ThemeReloaded = 2225;
inline constexpr UINT RefreshNews = 2226;
inline constexpr UINT RefreshGameButton = 2325;
// wParam: page (-1, 0 none, 1 before, 2 downloading, 3 finished).
inline constexpr UINT PreDownloadPage = 2326;
// Every 500 ms while the UI thread runs.
inline constexpr UINT UiTick = 2425;

// From the game client to the main window (lParam of GameRegisterWindow: the client's window).
inline constexpr UINT GameRegisterWindow = 2525;
inline constexpr UINT GameQueryPreDownload = 2526;
inline constexpr UINT GameQueryPreDownloadSize = 2528;
inline constexpr UINT GameQueryPreDownloadSpeed = 2530;
// Also the answer to it.
inline constexpr UINT GamePing = 2532;

// To the game client's windows.
inline constexpr UINT PreDownloadCode = 2527;
inline constexpr UINT PreDownloadSize = 2529;
inline constexpr UINT PreDownloadSpeed = 2531;

}  // namespace LauncherMessage

// The name of the single-instance semaphore, and of the window property under which the main
// window keeps its own handle so that a second instance can find it.
inline constexpr const wchar_t* kLauncherInstanceName = L"_QZT_LAUNCHER_VN";
