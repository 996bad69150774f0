// A stand-in update state for the tests of the state machine: any id and stage, a journal of
// what the machine does to it, and optional actions run from its operations (a state that
// hands over from its own Tick, Enter or result).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "launcher/update/later_states.h"
#include "launcher/update/state.h"
#include "tests/base/loop_test_support.h"

namespace testsupport {

// What happened to the states, in order; written on the worker, read by the test.
using StateJournal = basetest::Journal;

class RecordingState : public State {
 public:
  // Named `name` in the journal.
  RecordingState(StateJournal& journal, std::string name, int32_t id, int32_t stage)
      : State(stage), journal_(journal), name_(std::move(name)), id_(id) {}
  ~RecordingState() override { journal_.Add("delete " + name_); }

  int32_t GetId() const override { return id_; }
  void Enter(State* previous) override {
    journal_.Add("enter " + name_ + " from " + NameOf(previous));
    if (onEnter) onEnter();
  }
  void Tick() override {
    journal_.Add("tick " + name_);
    if (onTick) onTick();
    // Reads the state's own fields after the action: the machine must keep it alive.
    journal_.Add("tick " + name_ + " returned, result " + std::to_string(result));
  }
  void Exit(State* next) override { journal_.Add("exit " + name_ + " to " + NameOf(next)); }
  void OnFileDownloaded(int32_t code, const std::string& url, const std::string& text) override {
    journal_.Add(name_ + " file " + std::to_string(code) + " " + url + " " + text);
    if (onResult) onResult();
  }
  void OnRequestDone(int32_t code, const std::string& url, const char* data, int32_t length,
                     const std::string& error) override {
    journal_.Add(name_ + " request " + std::to_string(code) + " " + url + " " + std::string(data, length) + " " +
                 error);
    if (onResult) onResult();
  }
  void OnProbeDone(int32_t code, const std::string& url, bool found, const std::string& error) override {
    journal_.Add(name_ + " probe " + std::to_string(code) + " " + url + " " + (found ? "found" : "missing") + " " +
                 error);
    if (onResult) onResult();
  }
  void OnProgress(double bytesPerSecond) override {
    journal_.Add(name_ + " progress " + std::to_string(static_cast<long long>(bytesPerSecond)));
  }

  bool HoldsQueuedReports() const override { return holdsQueuedReports; }

  const std::string& name() const { return name_; }

  std::function<void()> onEnter;
  std::function<void()> onTick;
  std::function<void()> onResult;
  bool holdsQueuedReports = false;

 private:
  static std::string NameOf(State* state) {
    auto* recording = dynamic_cast<RecordingState*>(state);
    return recording ? recording->name_ : std::string(state ? "?" : "none");
  }

  StateJournal& journal_;
  std::string name_;
  int32_t id_;
};

inline std::unique_ptr<RecordingState> MakeState(StateJournal& journal, std::string name, int32_t id,
                                                 int32_t stage = kGameStage) {
  return std::make_unique<RecordingState>(journal, std::move(name), id, stage);
}

// A whole table of later states that makes recording states ("download", "enter game",
// "exception") and notes an interrupted pre-download in the journal.
inline LaterStates RecordingLaterStates(StateJournal& journal) {
  LaterStates later;
  later.makeDownloadFilesState = [&journal](int32_t stage) -> std::unique_ptr<State> {
    return MakeState(journal, "download", kDownloadFilesStateId, stage);
  };
  later.makeEnterGameState = [&journal]() -> std::unique_ptr<State> {
    return MakeState(journal, "enter game", kEnterGameStateId);
  };
  later.makeExceptionState = [&journal](int32_t, const std::string&, const std::string&,
                                        bool) -> std::unique_ptr<State> {
    return MakeState(journal, "exception", kExceptionStateId);
  };
  later.interruptPreDownload = [&journal](State&) { journal.Add("interrupt pre-download"); };
  return later;
}

}  // namespace testsupport
