// The states that follow a check's verdict: downloading the files (DownloadFilesState),
// entering the game (EnterGameState) and the failure (ExceptionState), and what a starting
// check does to a pre-download that is downloading. The checking states reach them through this
// table, which the program fills before the worker starts. An entry left empty would make
// nothing, and the state that asked for a successor would stay current for good: a worker that
// runs the machine checks at its start that every entry is set (RequireCompleteLaterStates).
//
// Threads: worker only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class State;

struct LaterStates {
  std::function<std::unique_ptr<State>(int32_t stage)> makeDownloadFilesState;
  std::function<std::unique_ptr<State>()> makeEnterGameState;
  // A game-stage failure with its code, message and detail; `retry` offers the retry box.
  std::function<std::unique_ptr<State>(int32_t code, const std::string& message, const std::string& detail,
                                       bool retry)>
      makeExceptionState;
  // A check starts while the pre-download machine runs: when it is downloading, its transfers
  // stop and the windows and the game are told. The machine ends right afterwards.
  std::function<void(State& preDownload)> interruptPreDownload;
};

// Replaces the table.
void SetLaterStates(LaterStates states);

// The names of the table's empty entries ("makeEnterGameState", ...), none when it is whole.
std::vector<std::string> MissingLaterStates();
// Ends the process, naming the missing entries, unless the table is whole: a program that runs
// the update machine without it is built wrong, and is told so at once rather than when a check
// stops half-way.
void RequireCompleteLaterStates();

std::unique_ptr<State> MakeDownloadFilesState(int32_t stage);
std::unique_ptr<State> MakeEnterGameState();
std::unique_ptr<State> MakeExceptionState(int32_t code, const std::string& message, const std::string& detail,
                                          bool retry);
void InterruptPreDownload(State& preDownload);

// Makes `next` the current state of the machine; nothing happens for none.
void HandOver(std::unique_ptr<State> next);
// After a launcher update changed the UI's resources: the UI thread reloads them, and then the
// game state follows `waiting`, which stays current meanwhile, doing nothing. A check started
// before the reload is done is not cut short: the game state follows only while a state of
// `waiting`'s id and stage is still current.
void EnterGameAfterUiReload(const State& waiting);
// After a failed step of a check: a launcher check goes on to the game without a word, a game
// check ends in the failure state with the step's code, message and detail and the retry box.
void HandOverFailure(const State& failed);
