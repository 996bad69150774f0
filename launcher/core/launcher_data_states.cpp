// The update machine's slots in the model: replacing the current state, ticking the states,
// the checks and the pre-download machine that other threads start, and the pause switch.
#include <utility>

#include "base/thread_registry.h"
#include "launcher/core/launcher_data.h"
#include "launcher/core/launcher_message.h"
#include "launcher/update/state.h"

// Counts the calls into states that are under way. While the count is above 0, RetireState parks
// states instead of deleting them.
LauncherData::StateCallScope::StateCallScope(LauncherData& model) : model_(model) { ++model_.stateCallDepth_; }

LauncherData::StateCallScope::~StateCallScope() {
  // Just the outermost scope frees the parked states: when Tick leads to ChangeState, the depth
  // goes 1, 2, 1, 0, and the deletion waits for the 0.
  if (--model_.stateCallDepth_ > 0) return;
  // Deleting a state may run code that calls into states again: take the list first.
  std::vector<std::unique_ptr<State>> retired = std::move(model_.retiredStates_);
  model_.retiredStates_.clear();
}

// Takes ownership. A state may be retired from inside one of its own methods, so it is deleted at
// once only when no state call is under way.
void LauncherData::RetireState(std::unique_ptr<State> state) {
  if (!state) return;
  if (stateCallDepth_ > 0) {
    retiredStates_.push_back(std::move(state));
    return;
  }
  state.reset();
}

void LauncherData::PublishState(const State* state) {
  if (!state) {
    PublishCurrentState(kNoState, kNoState);
    return;
  }
  PublishCurrentState(state->GetId(), state->stage);
}

// Hands the machine from the current state to `next`; a null `next` leaves it without a state. The
// same id with another stage is a real change, the same id and stage is not.
void LauncherData::ChangeState(std::unique_ptr<State> next) {
  const int32_t currentId = currentState_ ? currentState_->GetId() : kNoState;
  const int32_t nextId = next ? next->GetId() : kNoState;
  if (currentId == nextId) {
    if (!currentState_) return;
    // With equal ids and a current state, `next` is not null as long as no state's GetId returns
    // kNoState.
    if (SameStage(currentState_->stage, next->stage)) return;  // refused: `next` is deleted
  }
  StateCallScope scope(*this);
  // Exit runs while the old state is still the current one. The new one is in its slot and
  // published before its Enter, so a nested ChangeState from there starts from the right state.
  if (currentState_) currentState_->Exit(next.get());
  std::unique_ptr<State> previous = std::move(currentState_);
  currentState_ = std::move(next);
  PublishState(currentState_.get());
  // Enter may hand over again; the previous state lives until every call has returned.
  if (currentState_) currentState_->Enter(previous.get());
  RetireState(std::move(previous));
}

void LauncherData::TickStates() {
  {
    // A scope of its own, so that states retired by the first tick are freed before the
    // pre-download machine is ticked.
    StateCallScope scope(*this);
    if (currentState_) currentState_->Tick();
  }
  StateCallScope scope(*this);
  if (preDownloadState_) preDownloadState_->Tick();
}

std::unique_ptr<State> LauncherData::MakePrepareState(int32_t stage) const {
  return hooks_.makePrepareState ? hooks_.makePrepareState(stage) : nullptr;
}

void LauncherData::StartGameCheck(bool enterGame, bool honourDisable) {
  // `honourDisable` matters only together with `enterGame`. The flag is set before the task is
  // posted, so the check finds it in place.
  enterGameAfterCheck = enterGame && !(honourDisable && settingOverrides.DisableAutoEnterGame);
  ThreadRegistry::PostTask(kMiscThreadId, [this] {
    if (std::unique_ptr<State> prepare = MakePrepareState(kGameStage)) ChangeState(std::move(prepare));
  });
}

void LauncherData::StartLauncherCheck() {
  enterGameAfterCheck = false;
  ThreadRegistry::PostTask(kMiscThreadId, [this] {
    if (std::unique_ptr<State> prepare = MakePrepareState(kLauncherStage)) ChangeState(std::move(prepare));
  });
}

void LauncherData::StartPreDownload() {
  ThreadRegistry::PostTask(kMiscThreadId, [this] {
    // Tested on the worker, where the slot is also filled: of two requests in a row the second
    // finds the machine and does nothing.
    if (preDownloadState_ || !hooks_.makePreDownloadState) return;
    preDownloadState_ = hooks_.makePreDownloadState();
    if (!preDownloadState_) return;
    // Set before Enter: if Enter ends the machine through EndPreDownload, the false set there must
    // stand.
    preDownloadExists = true;
    StateCallScope scope(*this);
    preDownloadState_->Enter(nullptr);
  });
}

void LauncherData::StopPreDownload() {
  ThreadRegistry::PostTask(kMiscThreadId, [this] { EndPreDownload(); });
}

void LauncherData::EndPreDownload() {
  if (!preDownloadState_) return;
  StateCallScope scope(*this);
  preDownloadState_->Exit(nullptr);
  // The move empties the slot, so a second call returns at the top. The scope keeps the object
  // alive until the outermost state call has returned.
  RetireState(std::move(preDownloadState_));
  preDownloadExists = false;
  preDownloadStep = 0;
}

bool LauncherData::DownloadsPaused() const { return hooks_.downloadsPaused && hooks_.downloadsPaused(); }

void LauncherData::TogglePauseDownload() {
  ThreadRegistry::PostTask(kMiscThreadId, [this] {
    if (hooks_.downloadsPaused && hooks_.downloadsPaused()) {
      // Ending the pause tells the main window itself.
      if (hooks_.resumeDownloads) hooks_.resumeDownloads();
      return;
    }
    if (hooks_.pauseDownloads) hooks_.pauseDownloads();
    // The last argument 1 means paused; LauncherDownloadHost::NotifyResumed sends the same message
    // with 0.
    NotifyMainWindow(LauncherMessage::PauseChanged, 0, 1);
    if (hooks_.reportPause) hooks_.reportPause();
  });
}
