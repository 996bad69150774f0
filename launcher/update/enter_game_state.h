// Where every check ends. After a launcher update it offers the restart; after a game check
// started to play it starts the game client. Then it stays current as the idle state, and its
// tick keeps three clocks: the news refresh, the periodic launcher re-check, and the poll that
// asks the directory service whether the next game version is offered for pre-download.
//
// Threads: worker. The restart prompt's answer arrives on the UI thread (RestartPromptCallback,
// ForcedRestartCallback).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "launcher/update/state.h"

// The clocks' last moments (download ticks, download_tick.h). They belong to the process, not
// to one EnterGameState: the news refresh outlives every state, the other two restart with
// each state. Worker only.
struct EnterGameTicks {
  // Never reset: the first idle state of a run refreshes the news once the machine has been up
  // for a news period.
  uint32_t lastNewsRefresh = 0;
  uint32_t lastLauncherCheck = 0;
  // 0 when a state is entered: the first poll is due as soon as the machine has been up for
  // a poll period.
  uint32_t lastPreDownloadPoll = 0;
};
EnterGameTicks& SharedEnterGameTicks();

// Periods in milliseconds from "setting.json": "RefreshInterval" and "UpdateInterval" count
// when they are 1 to 99 minutes.
uint32_t NewsRefreshPeriod(int32_t refreshMinutes);
uint32_t LauncherCheckPeriod(int32_t updateMinutes);
uint32_t PreDownloadPollPeriod(int32_t updateMinutes);

class EnterGameState : public State {
 public:
  EnterGameState();

  int32_t GetId() const override;
  // The restart prompt when a launcher update waits and the prompt is still armed; otherwise
  // the game's start when the check was started to play.
  void Enter(State* previous) override;
  // The news refresh, the launcher re-check and the pre-download poll, when their periods have
  // passed.
  void Tick() override;
  void Exit(State* next) override;
  // The answers of the pre-download poll, one step after the other.
  void OnRequestDone(int32_t code, const std::string& url, const char* data, int32_t length,
                     const std::string& error) override;
  // The queued analytics wait while a poll request is in flight.
  bool HoldsQueuedReports() const override;

 private:
  // The steps of the poll, in order; kNoQuery while none is in flight.
  enum QueryStep : int32_t {
    kNoQuery = 0,
    kAskPreDownloadHosts = 1,
    kAskContentServers = 2,
    kFetchGameMap = 3,
    kFetchPreDownloadMap = 4,
    kFetchPreDownloadPatchList = 5,
  };

  void ShowRestartPrompt();
  void EnterGame();
  // Copies "gid.txt" and "TransToGame" into the game's "save" folder; the launcher's copy goes
  // once the game's copy is in place.
  void HandFilesToGame() const;

  void StartPoll();
  // One request of the poll, synchronous: its answer has arrived (or has been treated as
  // failed) by the time this returns.
  void Ask(QueryStep step, const std::vector<std::string>& mirrors, const std::string& path);
  void OnPreDownloadHosts(const std::string& body);
  void OnContentServers(const std::string& body);
  void OnGameMapAnswer(const std::string& body);
  void OnPreDownloadMapAnswer(const std::string& body);
  void OnPreDownloadPatchList(const std::string& body);
  // Tells the main window what the offered pre-download needs, or starts it when the user
  // wants it.
  void EvaluatePreDownloadOffer();

  uint32_t newsPeriod_ = 0;
  uint32_t launcherCheckPeriod_ = 0;
  uint32_t pollPeriod_ = 0;
  int32_t queryStep_ = kNoQuery;
  std::vector<std::string> dlcList_;
  std::vector<std::string> preDownloadHosts_;
};

// The restart prompt's answers (UI thread): a confirmed prompt, and the forced prompt's only
// button, close the main window and start the self-replacement. Nothing happens without a
// main window.
void RestartPromptCallback(int32_t confirmed);
void ForcedRestartCallback(int32_t confirmed);
