#include "launcher/windows/first_install.h"

#include "base/folders.h"
#include "base/thread_registry.h"
#include "base/time_delta.h"
#include "launcher/core/launcher_data.h"
#include "launcher/update/state.h"
#include "launcher/windows/game_reports.h"
#include "launcher/windows/setup_path_form.h"
#include "launcher/windows/tab_asset.h"
#include "launcher/windows/update_activity.h"

namespace {

// How often a waiting install looks whether the launcher's own check has ended.
constexpr zbase::TimeDelta kIdlePollPeriod = zbase::TimeDelta::FromMilliseconds(100);

// Starts the install's game check once no check runs that it would replace.
void StartInstallWhenIdle(LauncherData& model) {
  if (!UpdateMachineIdle(model)) {
    ThreadRegistry::PostTaskAfter(kMainThreadId, [&model] { StartInstallWhenIdle(model); }, kIdlePollPeriod);
    return;
  }
  model.StartGameCheck(false, false);
  SendGameButtonReports(model, kInstallReports);
}

}  // namespace

void OfferFirstInstall(LauncherData& model, HWND mainWindow) {
  if (!model.firstRun || !mainWindow || model.IsGameInstalled(L"")) return;
  SetupPathForm::Open(model, mainWindow, [&model](int result) { InstallAfterSetup(model, result); });
}

void InstallAfterSetup(LauncherData& model, int result) {
  if (result == 0) return;
  if (!model.CheckDiskSpaceForInstall(nullptr)) return;
  // A folder that cannot be made is reported by the check that follows.
  CreateDirectories(model.Settings().gamePath);
  StartInstallWhenIdle(model);
}

void ConnectSetupPathDialog(LauncherData& model) {
  MainComponents::TabAssetSetup::openSetupPathDialog = [&model](HWND owner, std::function<void(int32_t)> result) {
    return SetupPathForm::Open(model, owner, [result](int answer) { result(answer); }) != nullptr;
  };
}
