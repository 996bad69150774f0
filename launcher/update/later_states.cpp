/*
 * Keeps one process-wide table of functions that build the states a check moves on to, so this
 * code needs none of their concrete types. SetLaterStates has to fill the table before a state is
 * asked for: a missing entry yields null, HandOver ignores null, and the machine would silently
 * stay where it is. RequireCompleteLaterStates turns that gap into an immediate abort.
 */
#include "launcher/update/later_states.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "launcher/core/launcher_data.h"
#include "launcher/update/state.h"

namespace {

// Built on first call, so it exists even for a caller that runs during static initialization.
LaterStates& Table() {
  static LaterStates states;
  return states;
}

}  // namespace

void SetLaterStates(LaterStates states) { Table() = std::move(states); }

std::vector<std::string> MissingLaterStates() {
  const LaterStates& table = Table();
  std::vector<std::string> missing;
  if (!table.makeDownloadFilesState) missing.push_back("makeDownloadFilesState");
  if (!table.makeEnterGameState) missing.push_back("makeEnterGameState");
  if (!table.makeExceptionState) missing.push_back("makeExceptionState");
  if (!table.interruptPreDownload) missing.push_back("interruptPreDownload");
  return missing;
}

void RequireCompleteLaterStates() {
  const std::vector<std::string> missing = MissingLaterStates();
  if (missing.empty()) return;
  std::string names;
  // Each name brings its own leading space, which is why the format has none after "lacks".
  for (const std::string& name : missing) names += " " + name;
  std::fprintf(stderr, "The update machine cannot run: its table of later states lacks%s\n", names.c_str());
  std::abort();
}

std::unique_ptr<State> MakeDownloadFilesState(int32_t stage) {
  return Table().makeDownloadFilesState ? Table().makeDownloadFilesState(stage) : nullptr;
}

std::unique_ptr<State> MakeEnterGameState() {
  return Table().makeEnterGameState ? Table().makeEnterGameState() : nullptr;
}

std::unique_ptr<State> MakeExceptionState(int32_t code, const std::string& message, const std::string& detail,
                                          bool retry) {
  return Table().makeExceptionState ? Table().makeExceptionState(code, message, detail, retry) : nullptr;
}

void InterruptPreDownload(State& preDownload) {
  if (Table().interruptPreDownload) Table().interruptPreDownload(preDownload);
}

void HandOver(std::unique_ptr<State> next) {
  if (next) LauncherData::Instance().ChangeState(std::move(next));
}

void EnterGameAfterUiReload(const State& waiting) {
  // Id and stage are copied because the waiting state may be gone when the reload calls back. The
  // callback compares them with the current state, so a machine that has moved on meanwhile is not
  // pulled into the game.
  const int32_t id = waiting.GetId();
  const int32_t stage = waiting.stage;
  LauncherData::Instance().ReloadUiResources([id, stage] {
    const State* current = LauncherData::Instance().CurrentState();
    if (current && current->GetId() == id && SameStage(current->stage, stage)) HandOver(MakeEnterGameState());
  });
}

void HandOverFailure(const State& failed) {
  // A failed launcher check does not block the game: its code and message are dropped here. Other
  // stages end in the error box with a retry.
  if (failed.stage == kLauncherStage) {
    HandOver(MakeEnterGameState());
    return;
  }
  HandOver(MakeExceptionState(failed.code, failed.message, failed.detail, true));
}
