// The update machine is a set of state objects, one of which is current at a time
// (LauncherData::CurrentState), plus the pre-download machine's own state. State is what they
// all share: the stage they serve, the outcome of their work and the operations the machine
// calls on them.
//
// Threads: states are created, ticked, replaced and deleted on the worker thread only, and
// their result slots run there too (inside DownloadManager calls the worker makes). Other
// threads see the current state only as LauncherData::CurrentStateSummary.
//
// Lifetime: LauncherData owns the states. A state hands itself over with
// LauncherData::ChangeState; the one replaced is deleted only after every call into a state
// that was running at that moment has returned, so a state may replace itself from its own
// Tick or result slot, though it must not rely on being current afterwards.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// The value of State::GetId for each kind of state.
enum StateId : int32_t {
  kBaseStateId = 0,
  kPrepareStateId = 1,
  kRequestRemoteStateId = 2,
  kCheckVersionStateId = 3,
  kRequestPatchStateId = 4,
  kDownloadFilesStateId = 5,
  kApplyUpdateStateId = 6,
  kEnterGameStateId = 7,
  kExceptionStateId = 8,
  kPreDownloadStateId = 9,
};

// Which update a state serves. Code that tells stages apart tests for the launcher stage
// against any other value.
enum UpdateStage : int32_t {
  // The launcher's own files beside the executable.
  kLauncherStage = 0,
  // Installing or updating the game folder.
  kGameStage = 1,
};

// The content servers' folder of patches, with one folder per version they start from.
inline constexpr const char* kPatchFolderName = "patchs";

// Whether two stage values are the same update (0 against any other value).
inline bool SameStage(int32_t a, int32_t b) { return (a == kLauncherStage) == (b == kLauncherStage); }

class State {
 public:
  // A state of the game stage.
  State();
  explicit State(int32_t stage);
  virtual ~State();

  State(const State&) = delete;
  State& operator=(const State&) = delete;

  // The operations in the order the machine fixes.
  virtual int32_t GetId() const;
  // Made current; `previous` (null for none) still exists during the call.
  virtual void Enter(State* previous) = 0;
  // Every worker tick while current (the pre-download machine: while it runs).
  virtual void Tick() = 0;
  // About to be replaced by `next` (null when the machine ends) while still current.
  virtual void Exit(State* next) = 0;
  // Results of the DownloadManager calls the state made; the arguments are those of the
  // download callbacks without the cookie. The base ignores them.
  virtual void OnFileDownloaded(int32_t code, const std::string& url, const std::string& message);
  virtual void OnRequestDone(int32_t code, const std::string& url, const char* data, int32_t length,
                             const std::string& error);
  virtual void OnProbeDone(int32_t code, const std::string& url, bool found, const std::string& error);
  virtual void OnProgress(double bytesPerSecond);
  // While the game state is current, the queued analytics leave one per worker tick, except
  // while it answers true here (a pre-download query of the game client is in flight). The
  // base answers false.
  virtual bool HoldsQueuedReports() const;

  // Shows the update-error box over the main window: the text of "STRING_ERROR_UPDATE", the
  // error text below it and two buttons with the given language-table keys (an empty key hides
  // its button). `callback` runs once on the UI thread, with 1 for the yes button and 0 for
  // the no button, Escape or closing; never when there is no main window. Also reports the
  // error (ReportUpdateError).
  void ShowUpdateError(const std::wstring& noButtonKey, const std::wstring& yesButtonKey,
                       std::function<void(int32_t)> callback);
  // Reports the error to the analytics and marks LauncherData::updateErrorShown.
  void ReportUpdateError();
  // The error as the box shows it: the code (when not 0) and a line break, the message, and
  // the detail in parentheses (when not empty).
  std::wstring ErrorText() const;

  // A request of the state failed: result -1 with its code, the message "Request Failed:" and
  // the download manager's text, and the URL as the detail.
  void FailRequest(int32_t requestCode, const std::string& url, const std::string& error);

  // Where `file` (a patch's name, or "patch_list.txt") lies on the content servers: in the
  // folder "patchs", below the folder of the installed version the stage's patches start from
  // (the launcher's version with "_" for ".").
  std::string BuildPatchPath(const std::string& file) const;

  // Which update the state serves (UpdateStage).
  int32_t stage;
  // 0 pending, above 0 done, below 0 failed.
  int32_t result = 0;
  // The failure: an error code (0 for none), a message and a detail (often the URL or the
  // server's answer), UTF-8.
  int32_t code = 0;
  std::string message;
  std::string detail;
};
