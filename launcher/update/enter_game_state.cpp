#include "launcher/update/enter_game_state.h"

#include <windows.h>

#include "base/folders.h"
#include "base/input_file_stream.h"
#include "base/launcher_dirs.h"
#include "base/md5.h"
#include "base/path_text.h"
#include "base/text_encoding.h"
#include "base/whole_file.h"
#include "launcher/core/launcher_data.h"
#include "launcher/core/launcher_message.h"
#include "launcher/core/replace_mode.h"
#include "launcher/core/text_keys.h"
#include "launcher/download/download_tick.h"
#include "launcher/update/stage_files.h"

namespace {

constexpr uint32_t kMinuteMs = 60000;
// "RefreshInterval" and "UpdateInterval" count from 1 to 99 minutes.
constexpr int32_t kShortestInterval = 1;
constexpr int32_t kLongestInterval = 99;
constexpr uint32_t kDefaultNewsPeriodMs = 8 * 60 * kMinuteMs;
constexpr uint32_t kDefaultLauncherCheckPeriodMs = 12 * 60 * kMinuteMs;
// A set "UpdateInterval" polls a minute after each launcher re-check would be due.
constexpr uint32_t kPollDelayMs = kMinuteMs;
constexpr uint32_t kDefaultPollPeriodMs = 31 * kMinuteMs;

// The files the launcher check keeps for the game, moved into the game's "save" folder.
constexpr const char* kFilesForGame[] = {kGidFileName, kTransToGameFileName};

bool IntervalSet(int32_t minutes) { return minutes >= kShortestInterval && minutes <= kLongestInterval; }

std::wstring WideName(const char* name) { return WideFromMultiByte(name, kUtf8CodePage); }

// The installed game map's digest; false when it cannot be read whole.
bool DigestInstalledMap(std::string& md5) {
  InputFileStream file(FilesOfStage(kGameStage).mapPath);
  int64_t size = 0;
  return file.is_open() && Md5OfStream(file, md5, size);
}

// A box over the main window with one confirm button and no answer expected.
void ShowErrorNotice(const wchar_t* contentKey) {
  LauncherData::Instance().ShowMessageBox(nullptr, kErrorNoticeKey, contentKey, L"", kConfirmKey, nullptr);
}

// Closes the main window and hands over to the launcher copy that replaces the files waiting in
// "update". UI thread.
void RestartForLauncherUpdate() {
  LauncherData& model = LauncherData::Instance();
  HWND mainWindow = model.MainWindow();
  if (!mainWindow || !IsWindow(mainWindow)) return;
  RestartAfterLauncherUpdate(model);
  // The launcher's own way out: the window closes and the UI loop ends, whatever the close
  // option says.
  SendMessageW(mainWindow, LauncherMessage::ExitLauncher, 0, 0);
}

}  // namespace

EnterGameTicks& SharedEnterGameTicks() {
  static EnterGameTicks ticks;
  return ticks;
}

uint32_t NewsRefreshPeriod(int32_t refreshMinutes) {
  return IntervalSet(refreshMinutes) ? static_cast<uint32_t>(refreshMinutes) * kMinuteMs : kDefaultNewsPeriodMs;
}

uint32_t LauncherCheckPeriod(int32_t updateMinutes) {
  return IntervalSet(updateMinutes) ? static_cast<uint32_t>(updateMinutes) * kMinuteMs
                                    : kDefaultLauncherCheckPeriodMs;
}

uint32_t PreDownloadPollPeriod(int32_t updateMinutes) {
  return IntervalSet(updateMinutes) ? static_cast<uint32_t>(updateMinutes) * kMinuteMs + kPollDelayMs
                                    : kDefaultPollPeriodMs;
}

EnterGameState::EnterGameState() : State(kGameStage) {}

int32_t EnterGameState::GetId() const { return kEnterGameStateId; }

void EnterGameState::Enter(State*) {
  LauncherData& model = LauncherData::Instance();
  model.NotifyMainWindow(LauncherMessage::RefreshTexts, 0, 0);
  result = 0;
  queryStep_ = kNoQuery;
  dlcList_.clear();
  preDownloadHosts_.clear();

  const SettingOverrides& overrides = model.settingOverrides;
  newsPeriod_ = NewsRefreshPeriod(overrides.RefreshInterval);
  launcherCheckPeriod_ = LauncherCheckPeriod(overrides.UpdateInterval);
  pollPeriod_ = PreDownloadPollPeriod(overrides.UpdateInterval);
  EnterGameTicks& ticks = SharedEnterGameTicks();
  ticks.lastLauncherCheck = DownloadTickNow();
  ticks.lastPreDownloadPoll = 0;

  const bool launcherUpdateWaits = model.newLauncherExe || model.cefUpdatePending || model.fontUpdatePending;
  if (launcherUpdateWaits && model.restartPromptArmed) {
    ShowRestartPrompt();
    return;
  }
  if (model.enterGameAfterCheck) EnterGame();
}

void EnterGameState::ShowRestartPrompt() {
  LauncherData& model = LauncherData::Instance();
  // Asked once per run: a declined restart waits for the next start.
  model.restartPromptArmed = false;
  model.NotifyMainWindow(LauncherMessage::ShowMain, 0, 0);
  if (model.ForceUpdateLauncher) {
    model.ShowMessageBox(nullptr, kUpdateNoticeKey, kLauncherUpdatedKey, L"", kConfirmKey, &ForcedRestartCallback);
    return;
  }
  model.ShowMessageBox(nullptr, kUpdateNoticeKey, kLauncherUpdatedKey, kCancelKey, kConfirmKey,
                       &RestartPromptCallback);
}

void EnterGameState::EnterGame() {
  LauncherData& model = LauncherData::Instance();
  std::string md5;
  if (!DigestInstalledMap(md5)) {
    ShowErrorNotice(kCheckGameFailedKey);
    return;
  }
  model.ChangeInstallLog([](InstallLog& log) {
    log.downloadSize = 0;
    log.downloadSpeed = 0;
    log.downloadTime = 0;
  });
  HandFilesToGame();

  std::vector<int32_t> freeSlots;
  model.CountGameInstances(freeSlots);
  if (freeSlots.empty()) {
    ShowErrorNotice(kTooManyGamesKey);
    return;
  }
  model.NotifyMainWindow(LauncherMessage::HideToTray, 0, 0);
  model.LaunchGame(md5, freeSlots.front());
  bool firstInstall = false;
  model.ChangeInstallLog([&firstInstall](InstallLog& log) {
    firstInstall = log.firstInstall;
    log.firstInstall = false;
  });
  if (firstInstall) model.WriteInstallLog();
}

void EnterGameState::HandFilesToGame() const {
  const std::wstring gameSave =
      NormalizePath(NormalizePath(LauncherData::Instance().Settings().gamePath, true) + WideName(kSaveFolderName), true);
  const std::wstring launcherSave = NormalizePath(GetSaveDirW(), true);
  for (const char* name : kFilesForGame) {
    const std::wstring source = launcherSave + WideName(name);
    if (!FileOpensForReading(source)) continue;
    if (!IsDirectory(gameSave)) CreateDirectories(gameSave);
    // A copy that fails keeps the launcher's file for the next start; so does a game folder
    // that is the launcher's own, where the copy would be the file itself.
    if (CopyFileW(source.c_str(), (gameSave + WideName(name)).c_str(), FALSE)) DeleteFileW(source.c_str());
  }
}

void EnterGameState::Tick() {
  EnterGameTicks& ticks = SharedEnterGameTicks();
  const uint32_t now = DownloadTickNow();
  if (TickElapsed(now, ticks.lastNewsRefresh, newsPeriod_)) {
    ticks.lastNewsRefresh = now;
    LauncherData::Instance().NotifyMainWindow(LauncherMessage::RefreshNews, 0, 0);
  }
  if (queryStep_ != kNoQuery) return;
  if (TickElapsed(now, ticks.lastLauncherCheck, launcherCheckPeriod_)) {
    ticks.lastLauncherCheck = now;
    LauncherData::Instance().StartLauncherCheck();
    return;
  }
  if (!TickElapsed(now, ticks.lastPreDownloadPoll, pollPeriod_)) return;
  // Without an installed game there is nothing to pre-download; the poll stays due.
  if (LauncherData::Instance().Versions().localGameVersion.empty()) return;
  ticks.lastPreDownloadPoll = now;
  StartPoll();
}

void EnterGameState::Exit(State*) {}

bool EnterGameState::HoldsQueuedReports() const { return queryStep_ != kNoQuery; }

void RestartPromptCallback(int32_t confirmed) {
  if (confirmed) RestartForLauncherUpdate();
}

void ForcedRestartCallback(int32_t) { RestartForLauncherUpdate(); }
