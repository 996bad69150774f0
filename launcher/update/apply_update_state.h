// Puts the fetched files of an update in place. The launcher's files are applied at once, except
// those the running launcher holds (its executable, the browser files, the fonts), which stay in
// "update" for the self-replacement at exit. The game's files are applied in slices of about a
// second, each spread over worker ticks of a few milliseconds' work, so that every tick keeps the
// transfers and the game client's replies alive; after each slice a record ("apply_list.txt")
// holds the files done so far, so that an update stopped at any point resumes. When every file
// is in place the fetched version map replaces the installed one.
//
// A file counts as applied only once the installed copy has the MD5 the new version map names;
// one that has it already is skipped. What the download state verified in this run (a transfer
// checked by its MD5, an installed copy found to be the new one) is not read again: only files
// found from an earlier run are checked here.
//
// Threads: worker only (the streaming applier reads CancelRequested, set by the UI thread).
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "launcher/core/apply_list.h"
#include "launcher/core/version_map.h"
#include "launcher/update/state.h"

// A game slice goes on with the next file while less than this has passed since it began; the
// record is written when it ends.
inline constexpr uint32_t kApplySliceMillis = 1000;
// One worker tick of a slice goes on with the next file while less than this has passed since
// the tick began (a single large patch can take longer).
inline constexpr uint32_t kApplyTickMillis = 15;

// What the download state verified of an update's entries in this run, by relative path.
enum class KnownContent {
  // The whole new file arrived in "update" with its MD5.
  kFetched,
  // Its patch arrived with its MD5 (the file it makes is checked as it is made).
  kPatchFetched,
  // The installed file is the new one already.
  kInPlace,
};
using KnownContents = std::map<std::string, KnownContent>;

class ApplyUpdateState : public State {
 public:
  explicit ApplyUpdateState(int32_t stage, KnownContents known = {});

  int32_t GetId() const override;
  // Launcher stage: applies the update. Game stage: lists the files to apply, leaving out those
  // an earlier apply of the same version has recorded.
  void Enter(State* previous) override;
  // Game stage: one slice while the apply runs; then the game state, or the failure state with
  // the retry box. Launcher stage: the game state, after the UI has reloaded its resources when
  // the update changed them.
  void Tick() override;
  void Exit(State* next) override;

  int32_t total = 0;
  std::deque<std::string> queue;
  // Whether a slice is under way, when it began (the download manager's clock) and how many
  // files the record held then.
  bool inSlice = false;
  uint32_t sliceStart = 0;
  size_t recordedCount = 0;
  std::vector<std::string> failed;
  ApplyList applyList;
  KnownContents known;
};

// The whole launcher update in one call: sets the state's result (1, or -1 with "Apply Failed"
// and the failed paths) and the self-replacement's flags and lists.
void ApplyLauncherUpdate(ApplyUpdateState& state);
// Applies game files from the state's queue for at most a few milliseconds (at least one file);
// once the slice has run about a second, or the queue is empty, records them. Once the queue is
// empty, sets the result as ApplyLauncherUpdate does.
void ApplyGameUpdateSlice(ApplyUpdateState& state);
