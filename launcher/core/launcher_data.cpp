/*
 * Implements the model's guarded accessors and the start and end of its update state. Guarded
 * values are copied out and replaced under one lock, so a caller holds a snapshot that later
 * changes do not touch. The current state's id and stage bypass that lock, packed into one atomic
 * number.
 */
#include "launcher/core/launcher_data.h"

#include <algorithm>

#include "base/folders.h"
#include "base/launcher_dirs.h"
#include "base/path_text.h"
#include "launcher/core/launcher_message.h"
#include "launcher/update/state.h"

namespace {

// The id takes the upper 32 bits, the stage the lower. The step through uint32_t prevents sign
// extension: for id 3 and stage -1, widening the stage directly would fill the upper half with
// ones and lose the id.
int64_t PackState(int32_t id, int32_t stage) {
  return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(id)) << 32) |
                              static_cast<uint32_t>(stage));
}

}  // namespace

LauncherData& LauncherData::Instance() {
  static LauncherData model;
  return model;
}

LauncherData::LauncherData() : publishedState_(PackState(kNoState, kNoState)) {}

LauncherData::~LauncherData() {
  (void)currentState_.release();
  (void)preDownloadState_.release();
  // release() gives up ownership without deleting, so the vector's own destructor finds only null
  // pointers.
  for (std::unique_ptr<State>& state : retiredStates_) (void)state.release();
}

void LauncherData::SetHooks(ModelHooks hooks) { hooks_ = std::move(hooks); }

std::string LauncherData::SaveFilePath(const char* name) const { return NormalizePath(GetSaveDirA(), true) + name; }

void LauncherData::InitUpdateState() {
  if (hooks_.initDownloadManager) hooks_.initDownloadManager();
  newLauncherExe = false;
  restartPromptArmed = true;
  cefUpdatePending = false;
  fontUpdatePending = false;
  resourcesChanged = 0;
  languageChanged = false;
  enterGameAfterCheck = false;
  for (const char* key : kVersionMapKeys) ClearVersionMap(key);
  // A missing pre-download folder lists nothing.
  ListSubdirectories(GetPreDownloadDirA(), preDownloadFolders);
  ReadLauncherVersion();
  ReadGameVersion();
}

void LauncherData::ResetUpdateState() {
  if (hooks_.stopDownloadManager) hooks_.stopDownloadManager();
  if (currentState_) {
    // Exit runs while the state is still in its slot, and the summary is cleared before the
    // delete, so other threads never see the id of a state that is already gone.
    currentState_->Exit(nullptr);
    PublishCurrentState(kNoState, kNoState);
    currentState_.reset();
  }
  // The pre-download machine ends without its Exit: the transfers are cancelled already.
  preDownloadState_.reset();
  preDownloadExists = false;
  preDownloadStep = 0;
  // Deletes at once the states that were waiting for a StateCallScope to close, so this must not
  // run from inside a state's own call.
  retiredStates_.clear();
  // The entries are erased, not just emptied, so references obtained from ClearVersionMap end
  // here.
  for (const char* key : kVersionMapKeys) versionMaps.erase(key);
}

std::map<std::wstring, std::wstring> LauncherData::GetFileAliases() const { return fileAliases_; }

EnvConfig LauncherData::Settings() const {
  zbase::AutoLock hold(lock_);
  return envConfig_;
}

InstallLog LauncherData::GetInstallLog() const {
  zbase::AutoLock hold(lock_);
  return installLog_;
}

VersionStrings LauncherData::Versions() const {
  zbase::AutoLock hold(lock_);
  return versions_;
}

HWND LauncherData::MainWindow() const {
  zbase::AutoLock hold(lock_);
  return mainWindow_;
}

void LauncherData::SetMainWindow(HWND window) {
  zbase::AutoLock hold(lock_);
  // On null, the mark has to come off before mainWindow_ is overwritten, because the old handle is
  // needed to remove it.
  if (window) {
    SetPropW(window, kLauncherWindowProperty, window);
  } else if (mainWindow_) {
    RemovePropW(mainWindow_, kLauncherWindowProperty);
  }
  mainWindow_ = window;
}

std::vector<HWND> LauncherData::GameWindows() const {
  zbase::AutoLock hold(lock_);
  return gameWindows_;
}

void LauncherData::SetGameWindows(std::vector<HWND> windows) {
  zbase::AutoLock hold(lock_);
  gameWindows_ = std::move(windows);
}

void LauncherData::AddGameWindow(HWND window) {
  zbase::AutoLock hold(lock_);
  // Closed windows leave the list even when the new handle is then refused as dead or already
  // listed.
  std::erase_if(gameWindows_, [](HWND listed) { return !IsWindow(listed); });
  if (!IsWindow(window) || std::find(gameWindows_.begin(), gameWindows_.end(), window) != gameWindows_.end()) return;
  gameWindows_.push_back(window);
}

std::string LauncherData::ActivityAddr() const {
  zbase::AutoLock hold(lock_);
  return activityAddr_;
}

void LauncherData::SetActivityAddr(const std::string& address) {
  zbase::AutoLock hold(lock_);
  activityAddr_ = address;
}

std::string LauncherData::PublicIp() const {
  zbase::AutoLock hold(lock_);
  return publicIp_;
}

void LauncherData::SetPublicIp(const std::string& address) {
  zbase::AutoLock hold(lock_);
  publicIp_ = address;
}

StateSummary LauncherData::CurrentStateSummary() const {
  // A single load yields both halves, so id and stage come from the same publish; two separate
  // atomics could pair an old id with a new stage. The casts reverse PackState: a half of
  // 0xFFFFFFFF becomes -1 again, which is kNoState.
  const uint64_t packed = static_cast<uint64_t>(publishedState_.load());
  return StateSummary{static_cast<int32_t>(static_cast<uint32_t>(packed >> 32)),
                      static_cast<int32_t>(static_cast<uint32_t>(packed))};
}

void LauncherData::PublishCurrentState(int32_t id, int32_t stage) { publishedState_ = PackState(id, stage); }
