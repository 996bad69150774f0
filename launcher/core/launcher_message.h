// The launcher's private window messages and the names by which the launcher and the game
// client find each other's windows. Every notice carries two 64-bit values (wParam, lParam).
#pragma once

#include <windows.h>

#include <cstdint>

struct LauncherMessage {
  // ---- To the main window, from the window code, the core and other processes.

  // The tray icon's notifications.
  static constexpr UINT TrayNotify = 2025;
  // Restore and raise the main window (posted by a second instance; sent when the game ends
  // its check or could not be started).
  static constexpr UINT ShowMain = 2026;
  static constexpr UINT HideToTray = 2027;
  static constexpr UINT ExitLauncher = 2028;
  static constexpr UINT CloseHoverPopup = 2125;
  // The update state changed: the main button and the tabs read their texts again.
  static constexpr UINT RefreshTexts = 2126;
  // lParam: percent, 0 to 100.
  static constexpr UINT CheckProgress = 2127;
  // wParam: remaining seconds; lParam: bytes per second.
  static constexpr UINT DownloadSpeed = 2128;
  // wParam: total bytes of the batch; lParam: bytes downloaded so far.
  static constexpr UINT DownloadProgress = 2129;
  // lParam: 1 paused, 0 resumed.
  static constexpr UINT PauseChanged = 2130;
  static constexpr UINT ThemeReloaded = 2225;
  static constexpr UINT RefreshNews = 2226;
  static constexpr UINT RefreshGameButton = 2325;
  // wParam: the page (-1, 0 none, 1 before, 2 downloading, 3 finished); lParam: -1 with page
  // -1, 1 with page 2 when the transfers start, else 0.
  static constexpr UINT PreDownloadPage = 2326;
  // The UI thread's tick, every 500 ms.
  static constexpr UINT UiTick = 2425;

  // ---- The game-client protocol: the game sends these to the main window.

  // lParam: the game window's handle.
  static constexpr UINT GameRegisterWindow = 2525;
  static constexpr UINT GameQueryPreDownload = 2526;
  static constexpr UINT GameQueryPreDownloadSize = 2528;
  static constexpr UINT GameQueryPreDownloadSpeed = 2530;
  // Sent by the game and answered with the same number.
  static constexpr UINT GamePing = 2532;

  // ---- The launcher's answers, sent to the game's windows.

  // lParam: 0 none, 1 before, 2 paused or blocked, 3 downloading, 4 finished.
  static constexpr UINT PreDownloadCode = 2527;
  // wParam: total bytes; lParam: bytes done.
  static constexpr UINT PreDownloadSize = 2529;
  // wParam: remaining seconds; lParam: bytes per second.
  static constexpr UINT PreDownloadSpeed = 2531;
};

// The pages of LauncherMessage::PreDownloadPage (its wParam; lParam kPreDownloadPagePaused
// with the paused page, kPreDownloadTransfersStarted with the downloading page when the
// transfers start, else 0).
enum PreDownloadPageKind : int32_t {
  kPreDownloadPagePaused = -1,
  kPreDownloadPageNone = 0,
  kPreDownloadPageOffer = 1,
  kPreDownloadPageDownloading = 2,
  kPreDownloadPageFinished = 3,
};
inline constexpr LPARAM kPreDownloadTransfersStarted = 1;

// What LauncherMessage::PreDownloadCode tells the game (its lParam).
enum PreDownloadGameCode : int32_t {
  kPreDownloadCodeNone = 0,
  kPreDownloadCodeOffer = 1,
  kPreDownloadCodePaused = 2,
  kPreDownloadCodeDownloading = 3,
  kPreDownloadCodeFinished = 4,
};

// LauncherMessage::ShowMain's wParam: what follows once the window shows (only while no check
// runs), and its lParam with a game check: whether the game is entered afterwards.
inline constexpr WPARAM kShowMainOnly = 0;
inline constexpr WPARAM kShowMainThenGameCheck = 1;
inline constexpr WPARAM kShowMainThenLauncherCheck = 2;
inline constexpr LPARAM kShowMainEnterGame = 1;

// The property on the launcher's main window, holding its own handle (also the name of the
// single-instance semaphore).
inline constexpr const wchar_t* kLauncherWindowProperty = L"_QZT_LAUNCHER_VN";
// The property on each game-client window, holding its own handle.
inline constexpr const wchar_t* kGameWindowProperty = L"_QZT_GAME_VN";
// The game client's instance mutex, held while it runs (probed only).
inline constexpr const wchar_t* kGameInstanceMutex = L"_Zeph_Instance_";
// The game client's window class, for a game whose windows carry no property.
inline constexpr const wchar_t* kGameWindowClass = L"UnityWndClass";
