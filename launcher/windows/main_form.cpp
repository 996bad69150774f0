#include "launcher/windows/main_form.h"

#include "launcher/core/launcher_data.h"
#include "launcher/core/launcher_message.h"
#include "launcher/patch/cancel_requested.h"
#include "launcher/update/state.h"
#include "launcher/windows/native_window_class.h"

namespace {

// The message that answers a question of the game client.
UINT ReplyTo(UINT question) {
  switch (question) {
    case LauncherMessage::GameQueryPreDownload:
      return LauncherMessage::PreDownloadCode;
    case LauncherMessage::GameQueryPreDownloadSize:
      return LauncherMessage::PreDownloadSize;
    case LauncherMessage::GameQueryPreDownloadSpeed:
      return LauncherMessage::PreDownloadSpeed;
    default:
      return LauncherMessage::GamePing;
  }
}

}  // namespace

MainForm* MainForm::Create(LauncherData& model) {
  if (!EnsureWindowClass(kClassName, &Procedure)) return nullptr;
  auto* form = new MainForm(model);  // owned by its window from WM_NCCREATE on
  HWND window = CreateWindowExW(WS_EX_LAYERED, kClassName, kWindowName, kStyle, 0, 0, 0, 0,
                                nullptr, nullptr, GetModuleHandleW(nullptr), form);
  if (window) return form;
  // The procedure accepts every creation it sees, so a failure came before the window existed
  // and nothing has taken the object.
  delete form;
  return nullptr;
}

void MainForm::Show() {
  ShowWindow(window_, SW_SHOW);
  SetForegroundWindow(window_);
}

LRESULT CALLBACK MainForm::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  MainForm* form = WindowOwner<MainForm>(window, message, lParam);
  if (!form) return DefWindowProcW(window, message, wParam, lParam);
  if (message == WM_NCCREATE) form->window_ = window;
  if (message == WM_NCDESTROY) {
    delete form;
    return 0;
  }
  return form->OnMessage(message, wParam, lParam);
}

LRESULT MainForm::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      model_.SetMainWindow(window_);
      return 0;
    case WM_CLOSE:
      OnExitLauncher();
      return 0;
    case WM_DESTROY:
      OnDestroy();
      return 0;
    case LauncherMessage::ShowMain:
      OnShowMain(wParam, lParam);
      return 0;
    case LauncherMessage::HideToTray:
      ShowWindow(window_, SW_HIDE);
      return 0;
    case LauncherMessage::ExitLauncher:
      OnExitLauncher();
      return 0;
    case LauncherMessage::GameRegisterWindow:
      model_.AddGameWindow(reinterpret_cast<HWND>(lParam));
      return 0;
    case LauncherMessage::GameQueryPreDownload:
    case LauncherMessage::GameQueryPreDownloadSize:
    case LauncherMessage::GameQueryPreDownloadSpeed:
    case LauncherMessage::GamePing:
      AnswerGame(message);
      return 0;
    default:
      return DefWindowProcW(window_, message, wParam, lParam);
  }
}

void MainForm::OnShowMain(WPARAM check, LPARAM enterGame) {
  ShowWindow(window_, IsIconic(window_) ? SW_RESTORE : SW_SHOW);
  SetForegroundWindow(window_);
  if (!UpdateMachineIdle()) return;
  if (check == kShowMainThenGameCheck) model_.StartGameCheck(enterGame == kShowMainEnterGame, false);
  if (check == kShowMainThenLauncherCheck) model_.StartLauncherCheck();
}

bool MainForm::UpdateMachineIdle() const {
  // Before the worker's first tick the launcher's own check is still to come and would replace
  // a check started now, leaving its wish to play to the launcher check's end: the game would
  // start without its files checked.
  if (!model_.stateMachineStarted) return false;
  const StateSummary current = model_.CurrentStateSummary();
  if (current.id == kNoState) return true;
  // A check in progress is never cut short: the launcher's own, or the game's steps up to the
  // apply.
  if (current.stage == kLauncherStage) return false;
  return current.id < kPrepareStateId || current.id > kApplyUpdateStateId;
}

void MainForm::AnswerGame(UINT question) {
  // This window shows no pre-download: every answer says "none" and "nothing done".
  model_.NotifyGameWindows(ReplyTo(question), 0, 0);
}

void MainForm::OnExitLauncher() {
  // Set before the window goes, so that a streaming patch stops within one chunk.
  CancelRequested = true;
  DestroyWindow(window_);
}

void MainForm::OnDestroy() {
  if (model_.MainWindow() == window_) model_.SetMainWindow(nullptr);
  PostQuitMessage(0);
}
