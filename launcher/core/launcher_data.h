// The launcher's one process-wide model: the developer overrides, the user settings, the install
// statistics, the game identifier and install options, the main-window and game-window handles,
// the two state slots of the update machine, the named version maps, the versions, the theme
// data and the options the directory service sends. Its configuration files live in the folder
// "save" of the working directory.
//
// Threads. The UI thread and the worker both use the model, so what both of them touch is
// guarded:
// - the model lock guards the settings (EnvConfig), the main-window handle, the game-window
//   list, the install log, the version strings and the texts of the directory answer; they are
//   read as copies and changed through the Set and Change operations, which hold the lock while
//   they run (a Change callback must not block);
// - flags and numbers that both threads use are atomics;
// - the current state's id and stage are published whenever the current state changes, so the
//   UI thread never touches a State object, which the worker may delete at any time.
// The rest has one owner: the developer overrides, gid, the install options and the file
// aliases are written by LoadAll before the worker starts and only read afterwards; the state
// slots, the version maps and the pre-download folder list belong to the worker; the theme data
// belong to the UI thread.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/lock.h"
#include "launcher/core/box_requests.h"
#include "launcher/core/env_config.h"
#include "launcher/core/install_log.h"
#include "launcher/core/model_hooks.h"
#include "launcher/core/setting_overrides.h"
#include "launcher/core/version_map.h"

class State;

// A link button of the main window: its two images, its tooltip text and the name of its URL
// in LauncherData::namedLinks.
struct JumpLink {
  std::string normalImage;
  std::string hotImage;
  std::string tooltip;
  std::string name;
};

struct Poster {
  std::string image;
  std::string link;
};

struct NewsItem {
  std::string title;
  std::string date;
  std::string tooltip;
  std::string link;
};

struct NewsTab {
  std::string name;
  std::vector<NewsItem> items;
};

// The versions the launcher knows; game versions are "_"-joined triples (game_version.h).
struct VersionStrings {
  // Of "launcher_version_map.txt"; "1.0.0" when there is none.
  std::string launcherVersion = "1.0.0";
  // Of the installed game, empty when none is installed.
  std::string localGameVersion;
  std::string downloadGameVersion;
  // The display form of the installed version (FormatDisplayVersion).
  std::string versionDisplayText;
  // Offered by the content servers; the installed one whenever that is read.
  std::string remoteGameVersion;
  // Offered for pre-download.
  std::string preDownloadVersion;
};

// The current state of the update machine as other threads may see it.
struct StateSummary {
  // The state's id, kNoState when there is none.
  int32_t id;
  // Its update stage (0 the launcher, otherwise the game); kNoState when there is none.
  int32_t stage;
};
inline constexpr int32_t kNoState = -1;

// The twelve version-map slots: for the launcher, the game and the pre-download each the
// patch list, the installed map, the fetched map and what is to be downloaded.
inline constexpr const char* kLauncherPatchMap = "_launcher_patch_version_";
inline constexpr const char* kLocalLauncherMap = "_local_launcher_version_";
inline constexpr const char* kRemoteLauncherMap = "_remote_launcher_version_";
inline constexpr const char* kUpdateLauncherMap = "_update_launcher_version_";
inline constexpr const char* kGamePatchMap = "_game_patch_version_";
inline constexpr const char* kLocalGameMap = "_local_game_version_";
inline constexpr const char* kRemoteGameMap = "_remote_game_version_";
inline constexpr const char* kUpdateGameMap = "_update_game_version_";
inline constexpr const char* kPreDownloadPatchMap = "_predownload_patch_version_";
inline constexpr const char* kLocalPreDownloadMap = "_local_predownload_version_";
inline constexpr const char* kRemotePreDownloadMap = "_remote_predownload_version_";
inline constexpr const char* kUpdatePreDownloadMap = "_update_predownload_version_";
inline constexpr const char* kVersionMapKeys[] = {
    kLauncherPatchMap, kLocalLauncherMap, kRemoteLauncherMap, kUpdateLauncherMap,
    kGamePatchMap,     kLocalGameMap,     kRemoteGameMap,     kUpdateGameMap,
    kPreDownloadPatchMap, kLocalPreDownloadMap, kRemotePreDownloadMap, kUpdatePreDownloadMap,
};

inline constexpr const char* kGidFileName = "gid.txt";
// The options the directory service hands the game at its next start; the launcher check keeps
// them in the launcher's "save" folder until the game is entered.
inline constexpr const char* kTransToGameFileName = "TransToGame";
inline constexpr const char* kExtraConfigFileName = "extra_config.txt";
inline constexpr const wchar_t* kChannelThemeConfigName = L"common_config_CHANNEL_VN.json";
inline constexpr const wchar_t* kThemeConfigName = L"common_config.json";
inline constexpr const char* kLauncherVersionMapName = "launcher_version_map.txt";
inline constexpr const char* kGameVersionMapName = "version_map.txt";
// A map fetched from the content servers waits under these names beside the installed one
// until its update has been applied.
inline constexpr const char* kFetchedLauncherMapName = "tmp_launcher_version_map.txt";
inline constexpr const char* kFetchedGameMapName = "tmp_version_map.txt";
inline constexpr const char* kPreDownloadVersionMapName = "predownload_version_map.txt";
inline constexpr const char* kPartialPreDownloadMapName = "tmp_predownload_version_map.txt";
inline constexpr const char* kDefaultLauncherVersion = "1.0.0";
// An outside resource archive beside the launcher replaces the one the program carries; the
// UI reads a copy of it in "update".
inline constexpr const wchar_t* kResourceArchiveName = L"resources.zip";
// Its entry in the launcher's version map.
inline constexpr const char* kResourceArchiveEntry = "resources.zip";
inline constexpr const wchar_t* kResourceArchiveCopyName = L"tmp_resources.zip";
// The resource archive the program carries.
inline constexpr const wchar_t* kResourceArchiveType = L"RESOURCES";
inline constexpr WORD kResourceArchiveId = 129;
inline constexpr const wchar_t* kUiChannel = L"VN";
// The room an update or install needs on each drive it writes to.
inline constexpr uint64_t kDiskSpaceNeeded = 4294967296;

class LauncherData {
 public:
  // The process's model, created on first use and destroyed at process exit.
  static LauncherData& Instance();

  // A model of its own (the process uses Instance; tests build their own).
  LauncherData();
  // Leaves the states alone: ResetUpdateState has ended and deleted them when the worker
  // ended, and at process exit a state left over could reach services already destroyed.
  ~LauncherData();
  LauncherData(const LauncherData&) = delete;
  LauncherData& operator=(const LauncherData&) = delete;

  // The entry points into the engine, the UI framework and the fonts (model_hooks.h). Set
  // before LoadAll; not changed while the worker runs.
  void SetHooks(ModelHooks hooks);

  // ---- Start-up, UI thread, before the worker starts.

  // Creates "save" when missing, reads the configuration files (a missing, unreadable or
  // unparsable "EnvConfig.json" or "Log.json" is a first run of that file: defaults, written
  // at once), applies the language rules and the command-line language, reads "setting.json",
  // installs the fonts and fills the file aliases.
  void LoadAll();
  // "EnvConfig.json" into the settings; true when it was read and parsed to an object.
  bool ReadEnvConfig();
  // The settings to "EnvConfig.json", replacing it; failures are not reported.
  void WriteEnvConfig();
  // "Log.json" into the install log; true when it was read and parsed to an object.
  bool ReadInstallLog();
  // The install log to "Log.json"; called at a first run and at exit, after the worker has
  // been joined.
  void WriteInstallLog();
  // "setting.json" into settingOverrides when it can be read and parsed.
  void ReadSettingJson();
  // "install_package_type" of "extra_config.txt"; true when the file was read and parsed.
  bool ReadExtraConfig();
  // gid := the content of "gid.txt" in "save", else of "gid.txt" in the game's "save" folder,
  // else "".
  void ReadGid();
  // The theme configuration ("common_config_CHANNEL_VN.json", else "common_config.json"):
  // string overrides, titles, named links and jump links for the language in use. False, with
  // the previous theme data kept, when no file can be read or parsed. UI thread.
  bool LoadThemeConfig();

  // ---- Worker start and end.

  // Prepares the download manager, resets the update flags, empties the twelve version maps,
  // lists the pre-download folders and reads the launcher's and the game's versions.
  void InitUpdateState();
  // Stops the download manager, ends and deletes the current state, deletes the pre-download
  // state and erases the twelve version maps.
  void ResetUpdateState();

  // ---- Versions (worker unless said otherwise).

  // launcherVersion := the version of "launcher_version_map.txt" in the working directory, or
  // "1.0.0".
  void ReadLauncherVersion();
  // localGameVersion and remoteGameVersion := the version of "version_map.txt" in the game
  // folder ("" when none); versionDisplayText := its display form. Also on the UI thread.
  void ReadGameVersion();
  // Both game versions are known and differ. Any thread.
  bool HasGameUpdate() const;
  // The game's "version_map.txt" into the slot "_local_game_version_".
  bool LoadLocalGameMap();
  // -1 no version is offered for pre-download; 0 a finished pre-download of exactly that
  // version is present; 1 otherwise.
  int32_t CheckPreDownloadVersion();
  // Deletes the pre-download folders whose version is not newer than the installed game and
  // drops names that are not versions from the list (leaving those folders). 0 when the list
  // is empty, -1 when no game is installed, -2 when the installed version is not a version,
  // else the number of folders kept.
  int32_t PrunePreDownloadFolders();
  // An interrupted pre-download of the offered version is present. UI thread.
  bool HasPartialPreDownload() const;
  // The map under `key` (created when absent), emptied.
  VersionMap& ClearVersionMap(const std::string& key);

  // "10077_5_13" -> "1.0.77.13.5"; a text that is not three "_"-joined parts is returned
  // unchanged.
  static std::string FormatDisplayVersion(const std::string& version);
  // A copy of the file aliases: a game file -> the second name the game client also needs.
  std::map<std::wstring, std::wstring> GetFileAliases() const;

  // ---- Guarded by the model lock: copies out, changes in. Any thread.

  EnvConfig Settings() const;
  template <class Change>
  void ChangeSettings(Change&& change) {
    zbase::AutoLock hold(lock_);
    change(envConfig_);
  }

  InstallLog GetInstallLog() const;
  template <class Change>
  void ChangeInstallLog(Change&& change) {
    zbase::AutoLock hold(lock_);
    change(installLog_);
  }

  VersionStrings Versions() const;
  template <class Change>
  void ChangeVersions(Change&& change) {
    zbase::AutoLock hold(lock_);
    change(versions_);
  }

  // The main window, null while there is none.
  HWND MainWindow() const;
  // Records the main window and marks it with its property kLauncherWindowProperty (by
  // which other processes find it); null removes the mark from the recorded window and
  // forgets it. The main window calls it when its layout is ready and when it closes. UI
  // thread.
  void SetMainWindow(HWND window);

  // The game client's windows, dead ones included until the list is rebuilt.
  std::vector<HWND> GameWindows() const;
  void SetGameWindows(std::vector<HWND> windows);
  // A window the game registered (LauncherMessage::GameRegisterWindow): closed windows leave
  // the list, and a live window not yet in it joins, so a game that registers twice is answered
  // once.
  void AddGameWindow(HWND window);
  // Rebuilds the list from the top-level windows whose property kGameWindowProperty holds
  // their own handle, in desktop order.
  void FindGameWindows();

  // The announcement page's base address from the directory answer.
  std::string ActivityAddr() const;
  void SetActivityAddr(const std::string& address);
  // The machine's public address, "" until it is known.
  std::string PublicIp() const;
  void SetPublicIp(const std::string& address);

  // ---- The update machine's current state, as any thread may see it.

  StateSummary CurrentStateSummary() const;
  // Called by the worker whenever the current state changes (kNoState, kNoState for none).
  void PublishCurrentState(int32_t id, int32_t stage);

  // ---- Notices and checks. Any thread; the work is posted to the thread that does it, and
  // dropped when that thread is not registered. The posted tasks hold the model directly: it
  // lives until the process ends.

  // Sends `message` to the main window on the UI thread; nothing is sent when no main window
  // is recorded by the time the task runs (it has closed, or is not made yet).
  void NotifyMainWindow(UINT message, WPARAM wParam, LPARAM lParam);
  // Sends `message` to the game client's windows from the worker: to every live window of
  // the list (rebuilt by FindGameWindows when empty), else to the window of class
  // kGameWindowClass. Each send waits for the game's answer.
  void NotifyGameWindows(UINT message, WPARAM wParam, LPARAM lParam);
  // Starts a game check: enterGameAfterCheck := enterGame, but false when honourDisable is
  // set and "setting.json" disables entering the game; then the worker makes a game-stage
  // PrepareState current.
  void StartGameCheck(bool enterGame, bool honourDisable);
  // Starts a launcher check (never enters the game).
  void StartLauncherCheck();
  // Starts the pre-download machine on the worker unless it runs already.
  void StartPreDownload();
  // Ends the pre-download machine on the worker (its Exit, then it is deleted).
  void StopPreDownload();
  // Pauses the downloads, or ends the pause; the main window is told
  // (LauncherMessage::PauseChanged).
  void TogglePauseDownload();
  // The user has paused the downloads. Any thread.
  bool DownloadsPaused() const;

  // ---- The game client.

  // Starts the game client: "ZEPH.exe" in the game folder, started by its quoted path with
  // the installed map's MD5 `md5` (or "empty") and, for an empty installed version or one of
  // 10077 and later, the platform word and the slots "0|1"; working directory the game folder.
  // Only slot 0 starts a game. False when it was not started: the main window is asked to
  // show itself again (it hid itself for the game) and the Windows error stays in
  // GetLastError. Worker or UI thread.
  bool LaunchGame(const std::string& md5, int32_t slot);
  // Brings the game client's window to the front: the first live window of the list (rebuilt
  // when empty), else the window of class kGameWindowClass, shown normally and made the
  // foreground window. False when there is none. UI thread.
  bool ActivateGameWindow();
  // The game client is present in `folder` (the game folder when empty). UI thread.
  bool IsGameInstalled(const std::wstring& folder) const;
  // An interrupted game download is present in the game folder. UI thread.
  bool HasPartialDownload() const;
  // A game client runs: it holds its instance mutex kGameInstanceMutex. Any thread.
  bool IsGameRunning() const;
  // The instance slots a game client may start in (the game allows one): the free ones are
  // appended to `freeSlots` in order, and the number of running games is returned. Any thread.
  int32_t CountGameInstances(std::vector<int32_t>& freeSlots) const;

  // ---- Analytics (analytics_events.h). Any thread: the arguments are copied and the event
  // is built and handed to the download manager on the worker, in the order of the reports;
  // a report made while no worker runs is dropped.

  // A click: the uitype ("click_button", "setting_button", "community") and the action.
  void ReportUiClick(const std::string& uitype, const std::string& action);
  // A launcher detail with its action id and, for a finished or paused download, its speed
  // (MiB/s), size (GiB) and seconds; sent at once.
  void ReportLauncherDetail(const std::string& actionId, const std::string& speed, const std::string& size,
                            const std::string& seconds);
  // The attribution event of the same moment, sent at once.
  void ReportAttribution(const std::string& eventName, const std::string& value1, const std::string& value2,
                         const std::string& value3);
  // A launcher step, sent at once when `immediate`, else queued.
  void ReportLauncherStep(const std::string& printInfo, const std::string& speed, const std::string& size,
                          const std::string& actionType, const std::string& step, bool immediate);
  // Changed settings: autostart "1"/"0" and close set "1" (tray) / "2" (exit), each empty when
  // unchanged, and both speed limits in KB/s (0 while off); queued.
  void ReportSettings(const std::string& autostart, const std::string& closeSet, int32_t installLimit,
                      int32_t preInstallLimit);
  // The code of the language the UI shows (the settings' language before the UI runs).
  std::wstring UiLanguage() const;

  // ---- Statistics the engine asks for (model_hooks.h).

  // A speed sample of the game's downloads for the download manager's statistics.
  void AddSpeedSample(double bytesPerSecond);

  // ---- Boxes and questions. Any thread: the request is posted to the UI thread, where the
  // launcher windows show it over its owner (the main window when it names none). A request
  // made while there is no main window is dropped and its callback never runs; otherwise the
  // callback runs once, on the UI thread (1 for "btn_yes", 0 for every other way out).

  // The message box with language-table keys for the title, the content and the two buttons
  // (an empty key hides its button); marks messageBoxOpen and messageBoxShown.
  void ShowMessageBox(HWND owner, const std::wstring& titleKey, const std::wstring& contentKey,
                      const std::wstring& noKey, const std::wstring& yesKey, std::function<void(int32_t)> callback,
                      bool swapButtonLooks = false);
  // The message box as the request describes it (keys or literal texts, a detail); the two
  // flags are left alone.
  void ShowMessageBox(MessageBoxRequest request);
  // The options box over the main window: the question, one radio option per key (the first
  // selected), the OK button; the callback gets the chosen option's index.
  void ShowOptionsBox(const std::wstring& contentKey, const std::wstring& groupName,
                      std::vector<std::wstring> optionKeys, const std::wstring& confirmKey,
                      std::function<void(int32_t)> callback);

  // Whether the drive of `path` has the room an update or install needs (kDiskSpaceNeeded free
  // to the caller). When it has not, asks `content` (literal text) with the two button keys and
  // `callback` and returns false. When the free space cannot be told, shows the notice
  // "STRING_ERROR_INVALID_DISKSPACE" and returns true: the caller goes on. UI or worker.
  bool CheckDiskSpace(const std::wstring& path, const std::wstring& content, const std::wstring& noKey,
                      const std::wstring& yesKey, std::function<void(int32_t)> callback);
  // The game drive, then the launcher's drive, for an update: at most one question
  // ("STRING_ERROR_NEED_DISKSPACE_R" with the room needed and the drive), answered 1 when the
  // user continues the download anyway. Worker.
  bool CheckDiskSpaceForUpdate(std::function<void(int32_t)> callback);
  // The same before an install ("STRING_ERROR_NEED_DISKSPACE" with the room needed, one button
  // "STRING_CONFIRM"). UI thread.
  bool CheckDiskSpaceForInstall(std::function<void(int32_t)> callback);

  // The language table's text for `key`; the key itself while no table is loaded. Any thread.
  std::wstring LanguageText(const std::wstring& key) const;

  // ---- The settings window's actions, the resources and links. UI thread.

  // Takes every setting of `changed` that differs from the settings in use: the language (the
  // switch follows with ApplyLanguageChange once the main window is active), the game folder,
  // the close option, the speed limits (the download manager takes them up at once), auto
  // start (the Run value under HKEY_LOCAL_MACHINE is written or removed; auto start stays on
  // only when the value could be written) and automatic updates. When anything differed,
  // "EnvConfig.json" is written once and the settings event reported.
  void ApplySettings(const EnvConfig& changed);
  // Opens the resource archive the UI reads: a copy of "resources.zip" (so that a launcher
  // update may replace the file meanwhile), else the archive the program carries.
  void OpenResourceZip();
  // From the worker: the UI thread reopens the archive, reloads the UI resources and the
  // theme, then `continuation` is posted back to the worker.
  void ReloadUiResources(std::function<void()> continuation);
  // Switches the UI to the language `code` unless it shows it already, and reloads the UI
  // resources and the theme.
  void ApplyLanguageChange(const std::wstring& code);
  // Removes what a damaged installation may have spoiled (the file aliases, the installed
  // version map, the game's user data folder) and starts a game check that hashes every file.
  void RepairGame();
  // Opens the theme's link of that name in the user's browser, when it is a web link (http or
  // https) and the main window exists.
  void OpenUrl(const std::string& name);

  // ---- The update machine. Worker only.

  // A new PrepareState of the stage, the first state of every check; null while the engine
  // installs no factory.
  std::unique_ptr<State> MakePrepareState(int32_t stage) const;
  // The engine has installed the factory of the first state: the worker runs the update machine.
  bool RunsUpdateMachine() const { return static_cast<bool>(hooks_.makePrepareState); }
  // Replaces the current state by `next` (null: none): the current state's Exit(next) while
  // it is still current, then next's Enter(previous) while the previous one still exists,
  // then the previous one is deleted. A next state of the current state's id and stage is
  // refused and deleted: the current state stays and is told nothing.
  void ChangeState(std::unique_ptr<State> next);
  // The worker tick's part of the states: the current state's Tick, then the pre-download
  // machine's.
  void TickStates();
  // Ends the pre-download machine at once, when it runs: its Exit with no next state, then it
  // leaves its slot (and is deleted once no call into it is running). A check that starts and
  // the machine's own end use it.
  void EndPreDownload();

  // Open while the worker calls into a state (a tick, a result): a state replaced meanwhile
  // is deleted only when the outermost scope closes, so no state is deleted while one of its
  // own operations is still running.
  class StateCallScope {
   public:
    explicit StateCallScope(LauncherData& model);
    ~StateCallScope();
    StateCallScope(const StateCallScope&) = delete;
    StateCallScope& operator=(const StateCallScope&) = delete;

   private:
    LauncherData& model_;
  };

  // The current state of the update machine and the pre-download machine's state.
  State* CurrentState() const { return currentState_.get(); }
  State* PreDownloadMachine() const { return preDownloadState_.get(); }

  // Version-map slot -> map.
  std::map<std::string, VersionMap> versionMaps;
  // The folders inside the pre-download folder, in listing order.
  std::vector<std::string> preDownloadFolders;

  // ---- Written by LoadAll before the worker starts; read-only afterwards.

  SettingOverrides settingOverrides;
  // The whole content of "gid.txt", bytes as read.
  std::string gid;
  // "install_package_type" of "extra_config.txt".
  std::string install_package_type;

  // ---- UI thread only: the theme data (LoadThemeConfig) and the main window's pages.

  // "title_main", "title_sub" -> text.
  std::map<std::string, std::wstring> titles;
  // Link name ("Privacy", "Service", "FAQ", "Forum_" + name) -> URL.
  std::map<std::string, std::string> namedLinks;
  std::vector<JumpLink> jumpLinks;
  std::vector<Poster> posters;
  std::vector<NewsTab> newsTabs;

  // ---- Flags and numbers that both threads use.

  // The first worker tick has started the launcher check.
  std::atomic<bool> stateMachineStarted{false};
  // "EnvConfig.json" was missing or unusable at start.
  std::atomic<bool> firstRun{false};
  // Set with firstRun: the first close of the main window asks the shutdown option.
  std::atomic<bool> shutdownOptionsPending{false};
  // The applied launcher update holds a new "launcher.exe".
  std::atomic<bool> newLauncherExe{false};
  // The restart prompt after a launcher update may still be shown.
  std::atomic<bool> restartPromptArmed{true};
  // The temporary launcher copy has been started in "replace" mode in this run; the exit does
  // not start a second one, which would apply the same waiting files at the same time.
  std::atomic<bool> replaceModeStarted{false};
  // Browser files, and font files, of a launcher update wait in "update".
  std::atomic<bool> cefUpdatePending{false};
  std::atomic<bool> fontUpdatePending{false};
  // From the directory answer: the launcher update cannot be declined.
  std::atomic<bool> ForceUpdateLauncher{false};
  // -1 the launcher check removed "resources.zip", 1 it replaced it, 0 neither.
  std::atomic<int32_t> resourcesChanged{0};
  // The settings changed the language; applied when the main window is next active.
  std::atomic<bool> languageChanged{false};
  // Launch the game when the game check reaches its end.
  std::atomic<bool> enterGameAfterCheck{false};
  // The offered pre-download's size in bytes, whether the user wants it, whether it is paused.
  std::atomic<int64_t> preDownloadSize{0};
  std::atomic<bool> preDownloadWanted{false};
  std::atomic<bool> preDownloadPaused{false};
  // The pre-download machine exists (the worker sets and clears it with the machine), so the UI
  // thread can tell without touching the machine.
  std::atomic<bool> preDownloadExists{false};
  // The pre-download machine's step as the machine last set it (0 while there is none), so the
  // UI thread can tell that it is downloading without touching the machine.
  std::atomic<int32_t> preDownloadStep{0};
  // From the directory answer.
  std::atomic<bool> PreDlcCheck{false};
  std::atomic<int32_t> PatchOption{2};
  std::atomic<bool> UseWebExtraParam{false};
  std::atomic<bool> DeleteLogTXT{false};
  // An update error is on screen; a message box is open; a message box was ever asked for.
  std::atomic<bool> updateErrorShown{false};
  // The retry box of a failed game check is asked for and not yet closed (there is one at a
  // time).
  std::atomic<bool> retryBoxOpen{false};
  std::atomic<bool> messageBoxOpen{false};
  std::atomic<bool> messageBoxShown{false};

 private:
  // Deletes the state now, or when the outermost StateCallScope closes.
  void RetireState(std::unique_ptr<State> state);
  void PublishState(const State* state);

  // The game client's windows a message or an activation goes to: the live windows of the
  // list (rebuilt when empty), else the window of class kGameWindowClass, else none.
  std::vector<HWND> GameWindowsToReach();

  void ApplyThemeConfig(const Json::Value& root, const std::string& languageCode);
  std::string SaveFilePath(const char* name) const;

  ModelHooks hooks_;

  mutable zbase::Lock lock_;
  EnvConfig envConfig_;
  InstallLog installLog_;
  VersionStrings versions_;
  HWND mainWindow_ = nullptr;
  std::vector<HWND> gameWindows_;
  std::string activityAddr_;
  std::string publicIp_;

  std::atomic<int64_t> publishedState_;

  std::unique_ptr<State> currentState_;
  std::unique_ptr<State> preDownloadState_;
  // Worker only: open StateCallScopes, and the states replaced while one was open.
  int32_t stateCallDepth_ = 0;
  std::vector<std::unique_ptr<State>> retiredStates_;

  std::map<std::wstring, std::wstring> fileAliases_;
};
