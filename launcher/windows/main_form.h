// The launcher's main window, as a plain native window of the class "Launcher": it records
// itself in the model (where a second instance finds it), receives the LauncherMessage notices,
// shows and hides itself on request, and ends the UI loop when it closes.
//
// Threads: created and used on the UI thread; other threads reach it only by messages. The
// object belongs to its native window and is deleted when that window is destroyed.
#pragma once

#include <windows.h>

class LauncherData;

class MainForm {
 public:
  static constexpr const wchar_t* kClassName = L"Launcher";
  static constexpr const wchar_t* kWindowName = L"Launcher";
  // Caption, system menu, sizing frame and minimise box; no maximise box.
  static constexpr DWORD kStyle = 0xCE0000;

  // Creates the window (no parent, layered, an empty rectangle); null when that fails. The
  // window records itself with LauncherData::SetMainWindow while it is created.
  static MainForm* Create(LauncherData& model);

  // Shows the window and makes it the foreground window.
  void Show();
  HWND handle() const { return window_; }

 private:
  explicit MainForm(LauncherData& model) : model_(model) {}
  MainForm(const MainForm&) = delete;
  MainForm& operator=(const MainForm&) = delete;

  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

  // LauncherMessage::ShowMain: restored when minimised, else shown; then raised. While the
  // update machine is idle (no check runs), `check` 1 then starts a game check that enters the
  // game when `enterGame` is 1, and `check` 2 a launcher check.
  void OnShowMain(WPARAM check, LPARAM enterGame);
  // No check runs: no state, or the game stage's idle or failure state.
  bool UpdateMachineIdle() const;
  // The game client's questions about the pre-download and its ping, answered to the game's
  // windows from the worker.
  void AnswerGame(UINT question);
  // LauncherMessage::ExitLauncher: stops long work on the worker first, then closes.
  void OnExitLauncher();
  // The close handler: the mark and the model's record go, and the UI loop ends.
  void OnDestroy();

  LauncherData& model_;
  HWND window_ = nullptr;
};
