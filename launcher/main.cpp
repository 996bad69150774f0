// The launcher's entry point: makes the executable's folder the working directory, installs
// the parts the entry and its threads drive, and runs the launcher.
#include <ole2.h>
#include <windows.h>

#include <map>
#include <memory>
#include <string>

#include "base/module_path.h"
#include "browser/cef_manager.h"
#include "launcher/core/download_hooks.h"
#include "launcher/core/launcher_data.h"
#include "launcher/core/launcher_fonts.h"
#include "launcher/core/process_entry.h"
#include "launcher/core/publishing.h"
#include "launcher/core/replace_mode.h"
#include "launcher/download/curl_global.h"
#include "launcher/update/download_files_state.h"
#include "launcher/update/enter_game_state.h"
#include "launcher/update/exception_state.h"
#include "launcher/update/later_states.h"
#include "launcher/update/pre_download_state.h"
#include "launcher/update/prepare_state.h"
#include "launcher/windows/box_presenter.h"
#include "launcher/windows/first_install.h"
#include "launcher/windows/main_form.h"
#include "launcher/windows/setting_form.h"
#include "launcher/windows/ui_hooks.h"

namespace {

// Before anything else of the program, and gone after everything else.
const CurlGlobal curlGlobal;

// Starts OLE and the browser library when the folder "cef" is beside the executable.
bool StartBrowserPlatform() {
  if (!zav_comp::CefManager::AddBrowserDirToPath()) return false;
  OleInitialize(nullptr);
  CefSettings settings = {};
  settings.size = sizeof settings;
  zav_comp::CefManager::Instance().Initialize(
      zbase::GetModuleDirectory() + zav_comp::kBrowserDataFolderName, settings);
  return true;
}

void StopBrowserPlatform() {
  zav_comp::CefManager::Instance().Shutdown();
  OleUninitialize();
}

void CreateMainWindow(LauncherData& model) {
  ConnectSetupPathDialog(model);
  ConnectSettingsWindow(model);
  MainForm* form = MainForm::Create(model);
  if (!form) return;
  form->Show();
  OfferFirstInstall(model, form->handle());
}

ModelHooks ProgramModelHooks(LauncherData& model) {
  ModelHooks hooks;
  hooks.showMessageBox = &ShowMessageBoxRequest;
  hooks.showOptionsBox = &ShowOptionsBoxRequest;
  InstallDownloadHooks(model, hooks);
  hooks.makePrepareState = [](int32_t stage) -> std::unique_ptr<State> { return std::make_unique<PrepareState>(stage); };
  hooks.makePreDownloadState = []() -> std::unique_ptr<State> { return std::make_unique<PreDownloadState>(); };
  return hooks;
}

LauncherHooks ProgramHooks(LauncherData& model) {
  LauncherHooks hooks;
  hooks.makeLauncherVersionMap = &MakeLauncherVersionMap;
  hooks.makeDependenceVersionMap = &MakeDependenceVersionMap;
  hooks.replaceLauncher = &RunReplaceMode;
  hooks.removeLauncherFonts = [] {
    std::map<std::wstring, DWORD> failures;  // a font that stays is replaced or listed by the copy
    RemoveLauncherFonts(failures);
  };
  hooks.restartIntoReplaceMode = [](bool copyNewExecutable) { RestartIntoReplaceMode(L"", copyNewExecutable); };
  hooks.startBrowserPlatform = &StartBrowserPlatform;
  hooks.stopBrowserPlatform = &StopBrowserPlatform;
  hooks.createMainWindow = [&model] { CreateMainWindow(model); };
  InstallDownloadHooks(model, hooks);
  return hooks;
}

// The states a check hands over to once it has its verdict, and what a starting check does to a
// pre-download.
LaterStates ProgramLaterStates() {
  LaterStates later;
  later.makeDownloadFilesState = [](int32_t stage) -> std::unique_ptr<State> {
    return std::make_unique<DownloadFilesState>(stage);
  };
  later.makeEnterGameState = []() -> std::unique_ptr<State> { return std::make_unique<EnterGameState>(); };
  later.makeExceptionState = [](int32_t code, const std::string& message, const std::string& detail,
                                bool retry) -> std::unique_ptr<State> {
    return std::make_unique<ExceptionState>(code, message, detail, retry);
  };
  later.interruptPreDownload = &PausePreDownloadForCheck;
  return later;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
  // Every relative path of the launcher is relative to its own folder.
  SetCurrentDirectoryW(zbase::GetModuleDirectory().c_str());
  LauncherData& model = LauncherData::Instance();
  ModelHooks modelHooks = ProgramModelHooks(model);
  LauncherHooks launcherHooks = ProgramHooks(model);
  InstallUiHooks(model, modelHooks, launcherHooks);
  model.SetHooks(modelHooks);
  SetLaterStates(ProgramLaterStates());
  return RunLauncherProcess(GetCommandLineW(), model, launcherHooks);
}
