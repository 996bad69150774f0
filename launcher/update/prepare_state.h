// The first state of every check. It establishes what is installed (the installed version map,
// or one computed on the spot by hashing the files when there is none), asks the directory
// service which content servers to use and which remote options are in force, and hands over
// to fetching the remote map, or straight to the verdict when the answer carried the map.
//
// A failed launcher check shows nothing: the launcher goes on to the game with whatever
// options it got. A failed game check ends in the failure state with the error's texts.
//
// Threads: worker only. The directory request is synchronous: its answer has arrived when
// Enter returns.
#pragma once

#include <deque>
#include <string>

#include "launcher/update/stage_files.h"
#include "launcher/update/state.h"

class PrepareState : public State {
 public:
  explicit PrepareState(int32_t stage);

  int32_t GetId() const override;
  void Enter(State* previous) override;
  // Hashes what is queued (all of it, in this one tick), then hands over once the answer is
  // known.
  void Tick() override;
  void Exit(State* next) override;
  void OnRequestDone(int32_t code, const std::string& url, const char* data, int32_t length,
                     const std::string& error) override;

  // The launcher stage's answer: the remote options of "Others" and the content servers.
  // Result 1 when the content servers were named, else -1 (with the options read so far kept).
  void ReadLauncherAnswer(int32_t code, const std::string& body);
  // The game stage's answer: the content servers and, when it carries one, the remote map.
  // Result 1 when the content servers were named, else -1 with the error's texts.
  void ReadGameAnswer(int32_t code, const std::string& url, const std::string& body, const std::string& error);

  // The answer carried a usable remote map, which has been saved.
  bool inlineMapAccepted() const { return inlineMapAccepted_; }

 private:
  void PrepareLauncherStage();
  void PrepareGameStage();
  void HashQueuedFiles();
  // The refused game answer's detail: the body itself, or the note that a long body has been
  // saved as "response.txt".
  void SetAnswerDetail(const std::string& body);

  StageFiles files_;
  // The folder whose files are hashed, and the full paths still to hash.
  std::string baseFolder_;
  std::deque<std::string> hashQueue_;
  int32_t hashTotal_ = 0;
  bool inlineMapAccepted_ = false;
};
