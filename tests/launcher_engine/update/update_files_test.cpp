// A game update from the version check to the game: the files fetched whole or as real patches
// from the loopback server, taken over from a pre-download, and put in place a slice at a time.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/json_file.h"
#include "launcher/core/apply_list.h"
#include "launcher/core/launcher_message.h"
#include "launcher/update/apply_update_state.h"
#include "launcher/update/download_files_state.h"
#include "launcher/download/download_manager.h"
#include "launcher/update/patch_names.h"
#include "launcher/patch/patch_streaming.h"
#include "launcher/update/update_errors.h"
#include "platform/testing/clock.h"
#include "tests/launcher_engine/file_size_limit.h"
#include "tests/launcher_engine/check_test_support.h"
#include "tests/launcher_engine/patch_test_files.h"
#include "tests/launcher_engine/update_test_support.h"
#include "tests/support/file_bytes.h"
#include "tests/support/patch_files.h"

namespace {

using updatetest::Files;
using updatetest::GameVersion;

// Drives a game or launcher update against real files in the working directory and a loopback
// server, then checks the files, the request counts and the recorded end state. The fixture
// installs an old version, serves a new one, and ticks the state machine and the download manager
// by hand on the worker, so a test can stop between two ticks and tamper with files, settings or
// the server. "game" holds the installation and "update" the files in transit, and tests that loop
// over cases empty both before preparing the next case. The constant bounds one series of ticks in
// real time, so a stuck update fails its expectations instead of hanging.
constexpr auto kRunLimit = std::chrono::seconds(60);

class UpdateTest : public checktest::CheckTest {
 protected:
  // Starts from later states that are only recorded and puts the real download state back in. A
  // check therefore runs on into a real transfer, while entering the game or failing ends in a
  // record the test can read.
  void SetUp() override {
    CheckTest::SetUp();
    LaterStates later = RecordedLaterStates();
    later.makeDownloadFilesState = [](int32_t stage) -> std::unique_ptr<State> {
      return std::make_unique<DownloadFilesState>(stage);
    };
    SetLaterStates(later);
  }
  // These settings are process-wide, so a value left behind would change the next test: held
  // digests would stall its downloads and a small segment size would change its ranges. They are
  // reset before the base class tears down.
  void TearDown() override {
    DownloadManager::Instance().HoldDigestsForTesting(false);
    SetStreamingPatchHooksForTesting({});
    DownloadManager::Instance().SetSegmentSizeForTesting(kSegmentSize);
    PatchNameUsesDiffSuffix = false;
    CheckTest::TearDown();
  }

  // The old version installed, the new one served with or without patches.
  void Prepare(bool patches = true, const std::string& suffix = ".patch") {
    // Reads old_ and new_ as they are now, so a test that alters the versions does so before this
    // call, and one that replaces served content or damages an installed file does so after it.
    // Leftovers of an earlier case are not removed here.
    updatetest::WriteTree("game", old_.files);
    InstallGame(updatetest::MapOf(old_));
    AnswerDirectory(GameAnswer());
    patches_ = updatetest::ServeUpdate(server_, kContentFolder, old_, new_, patches, suffix);
  }

  // Runs a game check and ticks the machine and the transfers until the game or the failure
  // state is asked for (bounded). Returns the later state.
  checktest::LaterState RunUpdate() {
    // Records of an earlier run are dropped first, so that the last one can only come from this
    // run.
    later_.clear();
    RunCheck(kGameStage);
    return TickUntilEnd();
  }
  // Ticks on; `stop` (asked on the worker) ends the run early.
  checktest::LaterState TickUntilEnd(std::function<bool()> stop = [] { return false; }) {
    const auto deadline = std::chrono::steady_clock::now() + kRunLimit;
    while (std::chrono::steady_clock::now() < deadline) {
      bool ended = false;
      // Model and manager are used on the worker, up to 20 steps per visit. The deadline is looked
      // at between visits only. The locals may be captured by reference because the call returns
      // after the work is done.
      worker_.RunAndWait([&] {
        for (int step = 0; step < 20 && !ended; ++step) {
          const int32_t id = model().CurrentStateSummary().id;
          // Asked before the tick, so a state that ends the run, or the one `stop` waits for, is
          // left as it was entered and gets no tick from here.
          ended = stop() || id == kEnterGameStateId || id == kExceptionStateId;
          if (ended) break;
          model().TickStates();
          DownloadManager::Instance().Pump();
        }
      });
      if (ended) break;
    }
    // A run that timed out or was stopped early may have recorded nothing. The empty state
    // returned then matches no expected name.
    return later_.empty() ? checktest::LaterState{} : later_.back();
  }

  // The game folder holds the new version (and the files it no longer lists), and nothing is
  // left in "update".
  void ExpectNewGame() {
    Files expected = new_.files;
    // emplace keeps an entry that is already there, so the new bytes win for files in both
    // versions and the old bytes count only for files the new version dropped.
    for (const auto& [path, bytes] : old_.files) expected.emplace(path, bytes);
    EXPECT_EQ(updatetest::ReadTree("game"), expected);
    // The map is compared separately, as `expected` lists game files only. It must be the served
    // map byte for byte.
    EXPECT_EQ(testsupport::FileBytes("game/version_map.txt"), updatetest::MapOf(new_));
    EXPECT_EQ(updatetest::ReadTree("update"), Files{});
    EXPECT_EQ(model().Versions().localGameVersion, new_.version);
  }

  // Serves the new version with these files added to it.
  void ServeGameWith(const Files& added) {
    // Works on a copy, so new_ and what ExpectNewGame compares stay unchanged. It has to follow
    // Prepare, because it replaces the map served there with one that also lists the added files.
    GameVersion served = new_;
    for (const auto& [path, bytes] : added) {
      served.files[path] = bytes;
      ServeContent(path, bytes);
    }
    ServeContent("version_map.txt", updatetest::MapOf(served));
  }

  // The count runs on over the whole test, so tests with several cases compare it with the count
  // taken before the case.
  int Requests(const std::string& path) { return server_.RequestCount(kContentFolder + path); }
  // Patches lie under the version they start from: for data/a.pak of 1_0_1 this gives
  // "patchs/1_0_1/data/a.pak.patch".
  std::string PatchPath(const std::string& path, const std::string& suffix = ".patch") {
    return "patchs/" + old_.version + "/" + path + suffix;
  }

  GameVersion old_ = updatetest::OldGame();
  GameVersion new_ = updatetest::NewGame();
  // The served patches by the path of the game file, without the suffix. Tests use the bytes to
  // plant a patch locally or to list its digest.
  Files patches_;
};

TEST_F(UpdateTest, ChangedFilesArriveAsPatchesOrWholeAndTheNewMapIsInstalled) {
  // The suffix the servers name patches with: the probe finds "ZEPH.exe.patch" or not (so the
  // ".qgdiff" case comes before the server has any ".patch").
  struct Case {
    int32_t patchOption;
    std::string suffix;
  } cases[] = {{2, ".qgdiff"}, {0, ".patch"}, {1, ".patch"}, {2, ".patch"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.patchOption << c.suffix);
    // Files only the new version has would otherwise survive from the previous case, and the
    // update would not need to fetch them.
    std::filesystem::remove_all("game");
    std::filesystem::remove_all("update");
    model().PatchOption = c.patchOption;
    Prepare(true, c.suffix);
    const int patchesBefore = Requests(PatchPath("data/a.pak", c.suffix));
    const int wholeBefore = Requests("data/a.pak");

    EXPECT_EQ(RunUpdate().name, "enter game");
    ExpectNewGame();
    // Option 0 takes the file whole: no patch request and one for data/a.pak. Options 1 and 2 turn
    // that round, one patch request and none for the file.
    const bool patched = c.patchOption > 0;
    EXPECT_EQ(Requests(PatchPath("data/a.pak", c.suffix)) - patchesBefore, patched ? 1 : 0);
    EXPECT_EQ(Requests("data/a.pak") - wholeBefore, patched ? 0 : 1);
  }
  EXPECT_EQ(Requests("data/b.pak"), 0) << "an unchanged file is not fetched";
}

TEST_F(UpdateTest, ADamagedInstalledFileIsFetchedWholeInsteadOfPatched) {
  Prepare();
  // Written after Prepare, so the installed map still lists the digest of the undamaged file. Only
  // a digest of the file itself can show that the patch no longer fits it.
  testsupport::WriteFileBytes("game/data/a.pak", "damaged");

  EXPECT_EQ(RunUpdate().name, "enter game");
  ExpectNewGame();
  EXPECT_EQ(Requests(PatchPath("data/a.pak")), 0);
  EXPECT_EQ(Requests("data/a.pak"), 1);
  EXPECT_EQ(Requests(PatchPath("ZEPH.exe")), 2) << "the probe, then the patch";
}

TEST_F(UpdateTest, WithoutAContentServerTheGameUpdateEndsInTheRetryBox) {
  const checktest::LaterState* failed = nullptr;
  worker_.RunAndWait([&] {
    // The download state is entered directly, without a check or a prepared game: with no server
    // address a single tick must already end in the failure.
    DownloadManager::Instance().SetDlcUrls({});
    model().ChangeState(std::make_unique<DownloadFilesState>(kGameStage));
    model().TickStates();
    // Points into later_, so it stays valid only while nothing more is recorded. Null means the
    // tick recorded nothing, which the assertion below catches.
    failed = later_.empty() ? nullptr : &later_.back();
  });
  ASSERT_NE(failed, nullptr);
  EXPECT_EQ(failed->name, "exception");
  EXPECT_EQ(failed->message, kNoContentServerText);
  EXPECT_TRUE(failed->retry);
}

TEST_F(UpdateTest, AServerThatDiesMidDownloadFailsWithRetryAndTheNextCheckResumes) {
  Prepare(false);
  // Cuts the 25000 bytes of new/c.bin into four segments: 0-8191, 8192-16383, 16384-24575 and
  // 24576-24999. The last has 424 bytes, so 100 arrived bytes leave any of them unfinished.
  DownloadManager::Instance().SetSegmentSizeForTesting(8192);
  // The first request for new/c.bin, whichever of its segments it asks for, stalls after a few
  // bytes (fewer than its shortest segment has).
  const std::string stalledPath = std::string(kContentFolder) + "new/c.bin";
  constexpr int64_t kArrived = 100;
  server_.AddFault(testsupport::HttpFaultRule::Stall(stalledPath, kArrived, 1));
  const uint16_t port = server_.Port();
  // What the whole transfer amounts to: the full size of each file that is new or differs.
  // Unchanged files are not fetched and must not be counted, or the wait below would never be met.
  int64_t changedBytes = 0;
  for (const auto& [path, bytes] : new_.files) {
    const auto old = old_.files.find(path);
    if (old == old_.files.end() || old->second != bytes) changedBytes += static_cast<int64_t>(bytes.size());
  }
  // The server dies once every other segment is in and the stalled one's first bytes are
  // written.
  long long first = 0;
  long long last = -1;
  later_.clear();
  RunCheck(kGameStage);
  TickUntilEnd([&] {
    if (server_.StallCount() == 0) return false;
    // Which segment is asked for first is not fixed, so its bounds are read from the request. They
    // are needed again below for the range the resumed request must ask for.
    const std::string range = server_.RequestsFor(stalledPath).at(0).range;
    // A range that cannot be read ends the wait at once rather than at the time limit.
    if (std::sscanf(range.c_str(), "bytes=%lld-%lld", &first, &last) != 2) return true;
    // Everything but the missing rest of the stalled segment. If that segment is 0-8191, the wait
    // ends when all but 8192 - 100 = 8092 bytes have arrived.
    return DownloadManager::Instance().downloadedBytes() >= changedBytes - (last - first + 1) + kArrived;
  });
  ASSERT_EQ(server_.StallCount(), 1);
  server_.Stop();

  const checktest::LaterState failed = TickUntilEnd();
  EXPECT_EQ(failed.name, "exception");
  // The code tells a lost transfer from a file with the wrong content, which ends in -4 in the
  // test of hostile lists.
  EXPECT_EQ(failed.code, -3);
  EXPECT_TRUE(failed.retry);

  // The new server takes the old one's port, so the addresses already given out lead to it. It
  // starts empty, so the directory answer and the content are both set up again, and its request
  // log holds the resumed run only.
  testsupport::HttpServer back(port);
  back.SetHandler(std::string(kGateFolder) + "get/urls", [answer = GameAnswer()](const testsupport::HttpRequest&) {
    testsupport::HttpResponse response;
    response.body = answer;
    return response;
  });
  updatetest::ServeUpdate(back, kContentFolder, old_, new_, false);
  EXPECT_EQ(RunUpdate().name, "enter game");
  ExpectNewGame();
  const std::vector<testsupport::HttpRequest> resumed = back.RequestsFor(stalledPath);
  ASSERT_EQ(resumed.size(), 1u) << "the segments that had arrived are not fetched again";
  // With 0-8191 stalled this is "bytes=100-8191": the resume starts at the first byte not yet on
  // disk and keeps the segment's end.
  EXPECT_EQ(resumed[0].range, "bytes=" + std::to_string(first + kArrived) + "-" + std::to_string(last))
      << "nor the bytes of the stalled one";
}

TEST_F(UpdateTest, TheGameIsAppliedOneShortTickAtATimeRecordedAfterEachSliceOfASecond) {
  // Ten patched files, each passing one chunk boundary of the streaming applier, where the
  // clock moves on by a third of a second: every file outlasts a tick's share, so each tick
  // applies one, and the files of a slice start at 0, 333, 666 and 999 ms of it.
  for (int i = 0; i < 10; ++i) {
    const std::string path = "s/" + std::to_string(i) + ".pak";
    old_.files[path] = testsupport::Binary(1500, 20 + i);
    new_.files[path] = old_.files[path];
    // One flipped bit makes the file differ at the same size, so each of the ten files needs a
    // patch.
    new_.files[path][700] ^= 1;
  }
  // The usual changes are taken back and the new file dropped, so the apply has exactly the ten
  // files to place and the counts below depend on nothing else.
  new_.files["ZEPH.exe"] = old_.files["ZEPH.exe"];
  new_.files["data/a.pak"] = old_.files["data/a.pak"];
  new_.files.erase("new/c.bin");
  Prepare();
  RunCheck(kGameStage);
  TickUntilEnd([] { return LauncherData::Instance().CurrentStateSummary().id == kApplyUpdateStateId; });
  ASSERT_EQ(model().CurrentStateSummary().id, kApplyUpdateStateId) << later_.back().message << later_.back().detail;

  // Set up only after the download has finished. From here time moves only when the hook moves it,
  // so the slices come out the same on a slow machine.
  platform::testing::ManualClock clock;
  StreamingPatchTestHooks hooks;
  // A file of 1500 bytes passes the boundary at 1024 once and so costs 333 ms.
  hooks.chunkBytes = 1024;
  hooks.atChunkBoundary = [&clock](int64_t) { clock.Advance(std::chrono::milliseconds(333)); };
  SetStreamingPatchHooksForTesting(hooks);
  // The files recorded after each tick: only once a slice has run its second; the last slice
  // ends the apply, and the record with it.
  std::vector<size_t> recorded;
  for (int tick = 0; tick < 10; ++tick) {
    worker_.RunAndWait([] { LauncherData::Instance().TickStates(); });
    // A fresh list for each tick, so that a missing record counts as zero files.
    ApplyList list;
    if (ReadApplyList("update/apply_list.txt", list)) {
      EXPECT_EQ(list.version, new_.version);
    }
    recorded.push_back(list.fileList.size());
  }
  // The fourth file starts at 999 ms, still inside the second, and ends at 1332, so the fourth
  // tick is the first to record. The next four files fill the second slice in the same way. The
  // last two finish the update, whose record is then gone: 0.
  EXPECT_EQ(recorded, (std::vector<size_t>{0, 0, 0, 4, 4, 4, 4, 8, 8, 0}));
  EXPECT_EQ(TickUntilEnd().name, "enter game");
  ExpectNewGame();
  EXPECT_EQ(NoticesOf(LauncherMessage::CheckProgress).back(), 100);
}

TEST_F(UpdateTest, AFinishedPreDownloadIsTakenOverWithoutATransfer) {
  struct Case {
    bool preDlcCheck;
    bool damaged;
  } cases[] = {{false, false}, {true, false}, {true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.preDlcCheck << c.damaged);
    std::filesystem::remove_all("game");
    std::filesystem::remove_all("update");
    model().PreDlcCheck = c.preDlcCheck;
    Prepare();
    const std::string folder = "update/predownload/" + new_.version + "/";
    const std::string newFile = new_.files["new/c.bin"];
    // Pre-downloaded files are named by the digest the map gives. In the damaged case the name is
    // right and the content wrong, which only a digest of the content can show.
    testsupport::WriteFileBytes(folder + patchtest::Md5Text(newFile), c.damaged ? "damaged" : newFile);
    // A patch is stored under the digest of its own bytes, not of the file it makes.
    testsupport::WriteFileBytes(folder + patchtest::Md5Text(patches_["data/a.pak"]), patches_["data/a.pak"]);
    testsupport::WriteFileBytes(folder + patchtest::Md5Text(patches_["ZEPH.exe"]), patches_["ZEPH.exe"]);
    const int wholeBefore = Requests("new/c.bin");
    const int patchBefore = Requests(PatchPath("data/a.pak"));

    EXPECT_EQ(RunUpdate().name, "enter game");
    // ExpectNewGame wants "update" empty, and this test does not judge what becomes of the
    // pre-download folder.
    std::filesystem::remove_all("update/predownload");
    ExpectNewGame();
    // Only the damaged file is fetched again. The undamaged patches next to it are still used
    // without a request.
    EXPECT_EQ(Requests("new/c.bin") > wholeBefore, c.damaged);
    EXPECT_EQ(Requests(PatchPath("data/a.pak")), patchBefore);
  }
  EXPECT_TRUE(boxes_.empty()) << "a finished pre-download is taken over silently";
}

TEST_F(UpdateTest, TheInstalledFilesAreDigestedOffTheWorkerWhileItsTicksGoOn) {
  Prepare();
  DownloadManager::Instance().HoldDigestsForTesting(true);
  later_.clear();
  RunCheck(kGameStage);
  ASSERT_EQ(model().CurrentStateSummary().id, kDownloadFilesStateId);
  // That this call returns at all shows that the held digests do not block the worker. Fifty
  // rounds give the transfers that need no digest time to start.
  worker_.RunAndWait([] {
    for (int tick = 0; tick < 50; ++tick) {
      LauncherData::Instance().TickStates();
      DownloadManager::Instance().Pump();
    }
  });
  // The installed executable and data file must be digested before their patches can be
  // chosen: the ticks went on without them. The new file needed no digest.
  EXPECT_EQ(model().CurrentStateSummary().id, kDownloadFilesStateId);
  EXPECT_EQ(Requests(PatchPath("ZEPH.exe")), 1) << "the suffix probe only";
  EXPECT_EQ(Requests(PatchPath("data/a.pak")), 0);
  EXPECT_EQ(Requests("ZEPH.exe") + Requests("data/a.pak"), 0);
  EXPECT_EQ(Requests("new/c.bin"), 1);

  // With the digests let go the same run goes on, and the patch that waited for them is fetched
  // once.
  DownloadManager::Instance().HoldDigestsForTesting(false);
  EXPECT_EQ(TickUntilEnd().name, "enter game");
  ExpectNewGame();
  EXPECT_EQ(Requests(PatchPath("data/a.pak")), 1);
}

TEST_F(UpdateTest, WhatThisRunVerifiedIsAppliedWithoutASecondReadWhatAnEarlierRunLeftIsChecked) {
  const std::string newFile = new_.files["new/c.bin"];
  std::string changed = newFile;
  // One bit changed at the same size, so a comparison of sizes would not notice it.
  changed[100] ^= 1;
  struct Case {
    const char* name;
    bool fromPreDownload;
    std::string laterName;
    std::string message;
  } cases[] = {
      // Changed behind the apply's back once its transfer had checked it: placed as it is.
      {"fetched and checked in this run", false, "enter game", ""},
      // A pre-download's file taken over unchecked: the apply checks it.
      {"left by an earlier run", true, "exception", "Apply Failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all("game");
    std::filesystem::remove_all("update");
    Prepare(false);
    if (c.fromPreDownload) {
      testsupport::WriteFileBytes("update/predownload/" + new_.version + "/" + patchtest::Md5Text(newFile), changed);
    }
    later_.clear();
    RunCheck(kGameStage);
    TickUntilEnd([] { return LauncherData::Instance().CurrentStateSummary().id == kApplyUpdateStateId; });
    ASSERT_EQ(model().CurrentStateSummary().id, kApplyUpdateStateId);
    // In the first case this replaces content the transfer had already checked. In the second it
    // writes the same wrong bytes the pre-download supplied.
    testsupport::WriteFileBytes("update/new/c.bin", changed);

    const checktest::LaterState end = TickUntilEnd();
    EXPECT_EQ(end.name, c.laterName);
    EXPECT_EQ(end.message, c.message);
    EXPECT_EQ(end.detail.find("new/c.bin") != std::string::npos, c.fromPreDownload) << end.detail;
    if (!c.fromPreDownload) {
      // The changed bytes reach the game, which proves that the apply did not digest the file
      // again.
      EXPECT_EQ(testsupport::FileBytes("game/new/c.bin"), changed);
    }
  }
}

TEST_F(UpdateTest, AnUnfinishedPreDownloadIsResumedFromItsRecordAndThePlayerIsTold) {
  // Has to match the ranges in the record written below, which was made with segments of 8192
  // bytes.
  DownloadManager::Instance().SetSegmentSizeForTesting(8192);
  Prepare(false);
  // A pre-download that stopped after the first segment of the new file.
  const std::string folder = "update/predownload/" + new_.version + "/";
  const std::string newFile = new_.files["new/c.bin"];
  const std::string md5 = patchtest::Md5Text(newFile);
  // The map under its temporary name goes with an unfinished pre-download. The test of a finished
  // one writes neither this map nor a ".cfg" record, and expects no message box.
  testsupport::WriteFileBytes(folder + "tmp_predownload_version_map.txt", updatetest::MapOf(new_));
  std::string partial = newFile.substr(0, 8192);
  // The file has its full length from the start, with zeros where segments are missing, so its
  // size says nothing about progress.
  partial.resize(newFile.size(), '\0');
  testsupport::WriteFileBytes(folder + md5, partial);
  // Lists the segments still to fetch, with inclusive ends. Index 0 is absent because bytes 0-8191
  // have arrived.
  testsupport::WriteFileBytes(folder + md5 + ".cfg",
                              "{\"infoList\": [{\"begin\": 8192, \"end\": 16383, \"index\": 1}, {\"begin\": 16384, "
                              "\"end\": 24575, \"index\": 2}, {\"begin\": 24576, \"end\": 24999, \"index\": 3}], "
                              "\"md5\": \"" + md5 + "\"}");

  EXPECT_EQ(RunUpdate().name, "enter game");
  std::filesystem::remove_all("update/predownload");
  ExpectNewGame();
  for (const testsupport::HttpRequest& request : server_.RequestsFor(std::string(kContentFolder) + "new/c.bin")) {
    EXPECT_NE(request.range, "bytes=0-8191");
  }
  ASSERT_EQ(boxes_.size(), 1u);
}

TEST_F(UpdateTest, HostileListsAndWrongDigestsEndInTheirErrorsAndTouchNothingOutside) {
  struct Case {
    const char* name;
    // Runs after Prepare and replaces parts of what that served, so each case differs from a good
    // update in one respect.
    std::function<void()> serve;
    std::string laterName;
    int32_t code;
    std::string message;  // a prefix
    bool gameChanged;
  } cases[] = {
      {"a map leaving the folder",
       [this] {
         // Digest and size fit the served "x", so the path is the only reason to refuse the map.
         ServeContent("version_map.txt", "{\"list\": {\"../outside.txt\": {\"md5\": \"" +
                                               patchtest::Md5Text("x") + "\", \"size\": 1}}, \"version\": \"1_0_2\"}");
         ServeContent("../outside.txt", "x");
       },
       "exception", 0, "Load Failed:", false},
      {"a patch list leaving the folder: files come whole",
       [this] {
         // The bad path makes the whole patch list unusable, not just its entry, but an update can
         // do without patches and still succeeds.
         ServeContent("patchs/1_0_1/patch_list.txt",
                        "{\"list\": {\"../../outside.txt\": {\"md5\": \"" + patchtest::Md5Text("x") +
                            "\", \"size\": 1}}, \"version\": \"1_0_2\"}");
       },
       "enter game", 0, "", true},
      {"a file that is not what the map says",
       [this] { ServeContent("new/c.bin", testsupport::Binary(25000, 99)); }, "exception", -4, "", false},
      // Files of the launcher's own where the game's files go: a server's file would be taken
      // for the launcher's record, or overwrite it. Names compare as Windows compares them.
      {"a map naming the launcher's apply record",
       [this] { ServeGameWith({{"Apply_List.TXT", "{\"fileList\": [\"data/a.pak\"], \"version\": \"1_0_2\"}"}}); },
       "exception", 0, std::string(kLoadFailedText) + kLauncherFileInMapText + "Apply_List.TXT", false},
      {"a map naming the launcher's pending font list",
       [this] { ServeGameWith({{"font_update.txt.", "[\"evil.ttf\"]"}, {"evil.ttf", "font"}}); }, "exception", 0,
       std::string(kLoadFailedText) + kLauncherFileInMapText + "font_update.txt.", false},
      {"a map naming the fetched game map", [this] { ServeGameWith({{"tmp_version_map.txt", "{}"}}); },
       "exception", 0, std::string(kLoadFailedText) + kLauncherFileInMapText, false},
      {"a map naming the pre-download folder", [this] { ServeGameWith({{"PreDownload/1_0_2/x", "x"}}); },
       "exception", 0, std::string(kLoadFailedText) + kLauncherFileInMapText, false},
      {"a map naming another file's resume record", [this] { ServeGameWith({{"data/a.pak.CFG", "{}"}}); },
       "exception", 0, std::string(kLoadFailedText) + kLauncherFileInMapText + "data/a.pak.CFG", false},
      {"a map naming the resume record of another file's patch",
       [this] { ServeGameWith({{"data/a.pak.patch.cfg.new", "{}"}}); }, "exception", 0,
       std::string(kLoadFailedText) + kLauncherFileInMapText, false},
      {"a patch that does not make the mapped file",
       [this] {
         // A well-formed patch for the right old file, listed below with its own digest. The
         // download therefore accepts it, and the mismatch shows only when the apply compares the
         // result with the map.
         const std::string wrong = patchtest::MakeRealPatch(old_.files["data/a.pak"], "other bytes");
         ServeContent(PatchPath("data/a.pak"), wrong);
         // This list replaces the served one as a whole, so the good patch of ZEPH.exe has to be
         // named again.
         ServeContent("patchs/1_0_1/patch_list.txt",
                        updatetest::MapOf({"1_0_2", {{"data/a.pak", wrong}, {"ZEPH.exe", patches_["ZEPH.exe"]}}}));
       },
       "exception", 0, "Apply Failed", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all("game");
    std::filesystem::remove_all("update");
    Prepare();
    c.serve();
    const checktest::LaterState end = RunUpdate();
    EXPECT_EQ(end.name, c.laterName);
    EXPECT_EQ(end.code, c.code);
    // Compares only as much as the case gives, so an empty text accepts any message.
    EXPECT_EQ(end.message.substr(0, c.message.size()), c.message);
    if (c.gameChanged) {
      ExpectNewGame();
    } else {
      EXPECT_EQ(updatetest::ReadTree("game/data")["a.pak"], old_.files["data/a.pak"]);
    }
    // A path with ".." would land here if joined to the working directory, or in "outside.txt" if
    // joined to "game", so both places are checked.
    EXPECT_FALSE(std::filesystem::exists("../outside.txt"));
    EXPECT_FALSE(std::filesystem::exists("outside.txt"));
  }
}

// A game folder may hold the launcher, which its own check keeps current: the game's update
// neither fetches its executable into "update" (where a new launcher waits for the
// self-replacement) nor applies it.
TEST_F(UpdateTest, TheGameUpdateLeavesTheLaunchersExecutableAlone) {
  Prepare(false);
  // The waiting file is spelt in lower case and the game's entry with a capital, so the two must
  // be matched without regard to case.
  testsupport::WriteFileBytes("update/launcher.exe", "new launcher waiting");
  // Added to new_ as well, so that the map expected at the end lists the file although it is not
  // installed. ExpectNewGame does not fit here, as it would want the file in "game" and "update"
  // empty.
  new_.files["Launcher.exe"] = "launcher the game ships";
  ServeGameWith({{"Launcher.exe", new_.files["Launcher.exe"]}});
  EXPECT_EQ(RunUpdate().name, "enter game");
  EXPECT_EQ(Requests("Launcher.exe"), 0);
  EXPECT_FALSE(std::filesystem::exists("game/Launcher.exe"));
  EXPECT_EQ(testsupport::FileBytes("update/launcher.exe"), "new launcher waiting");
  EXPECT_EQ(testsupport::FileBytes("game/version_map.txt"), updatetest::MapOf(new_));
}

// A kill just after a slice has recorded its files, before it deleted their patches: the next
// run applies the rest and deletes those patches too, so that no patch of the update stays.
TEST_F(UpdateTest, PatchesOfFilesRecordedBeforeAKillAreDeletedByTheNextRun) {
  for (const std::string suffix : {".patch", ".qgdiff"}) {
    SCOPED_TRACE(suffix);
    std::filesystem::remove_all("game");
    std::filesystem::remove_all("update");
    Prepare(true, suffix);
    // Rebuilds what the kill left: the new file in place, its patch still in "update" and the
    // record naming it for this version. ZEPH.exe and new/c.bin are still to be done.
    testsupport::WriteFileBytes("game/data/a.pak", new_.files["data/a.pak"]);
    testsupport::WriteFileBytes("update/data/a.pak" + suffix, patches_["data/a.pak"]);
    WriteApplyList("update/apply_list.txt", ApplyList{new_.version, {"data/a.pak"}});
    const int requestsBefore = Requests(PatchPath("data/a.pak", suffix));

    EXPECT_EQ(RunUpdate().name, "enter game");
    // Its check that "update" is empty is what proves the leftover patch was deleted.
    ExpectNewGame();
    EXPECT_EQ(Requests(PatchPath("data/a.pak", suffix)), requestsBefore) << "recorded: not fetched again";
  }
}

using launchertest::FileSizeLimit;

// The game folder on another volume than "update": files are copied into it, not renamed. A
// disk that fills up during such a copy fails the apply with the retry box and leaves the old
// files and the old map whole; the retry then finishes the update.
TEST_F(UpdateTest, AnApplyThatRunsOutOfDiskLeavesTheInstalledFilesWhole) {
  // The process id keeps test runs on the same machine apart.
  const std::string volume = "/dev/shm/corvanth-apply-" + std::to_string(getpid());
  std::filesystem::create_directories(volume);
  std::filesystem::create_directory_symlink(volume, "game");
  struct stat work;
  struct stat other;
  ASSERT_EQ(stat(".", &work), 0);
  ASSERT_EQ(stat(volume.c_str(), &other), 0);
  // On a single volume the files could simply be renamed and no copy would run out of room, so the
  // test would show nothing.
  if (work.st_dev == other.st_dev) {
    std::filesystem::remove_all(volume);
    GTEST_SKIP() << "/dev/shm is the working directory's volume";
  }
  Prepare(false);
  RunCheck(kGameStage);
  TickUntilEnd([] { return LauncherData::Instance().CurrentStateSummary().id == kApplyUpdateStateId; });
  ASSERT_EQ(model().CurrentStateSummary().id, kApplyUpdateStateId);
  {
    // Room for the smallest new file only.
    FileSizeLimit full(30000);
    // The limit begins only now, with the downloads complete, and ends with this block, so the
    // failure falls in the apply and the retry below has room again.
    const checktest::LaterState failed = TickUntilEnd();
    EXPECT_EQ(failed.name, "exception");
    EXPECT_EQ(failed.message, kApplyFailedText);
    EXPECT_NE(failed.detail.find("ZEPH.exe"), std::string::npos) << failed.detail;
  }
  // The new file is left out: it may have been copied before the failure, which harms nothing as
  // long as the old map is in place.
  for (const char* path : {"ZEPH.exe", "data/a.pak", "data/b.pak"}) {
    EXPECT_EQ(testsupport::FileBytes("game/" + std::string(path)), old_.files[path]) << path;
  }
  EXPECT_EQ(testsupport::FileBytes("game/version_map.txt"), updatetest::MapOf(old_));
  // Copies are made under a name with this marker, and one cut short must be removed, not left in
  // the game folder.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(volume)) {
    EXPECT_EQ(entry.path().string().find(".launcher_copy"), std::string::npos) << "no copy is left behind";
  }

  EXPECT_EQ(RunUpdate().name, "enter game");
  ExpectNewGame();
  // Removes the link itself, not what it points to. The folder on the other volume is deleted
  // after it.
  std::filesystem::remove("game");
  std::filesystem::remove_all(volume);
}

// The result of the read is ignored: a list that is missing gives entries other than those
// expected, and the comparison reports it.
std::vector<std::string> StringList(const std::string& path) {
  std::vector<std::string> entries;
  ReadStringListFile(path, entries);
  return entries;
}

TEST_F(UpdateTest, ALauncherUpdateLeavesWhatTheRunningLauncherHoldsForTheSelfReplacement) {
  struct Case {
    int32_t patchOption;
    bool goodPatch;
    std::string failure;
  } cases[] = {{1, true, ""}, {2, true, ""}, {1, false, " lib.dll(10000)"}};
  const std::string oldLibrary = testsupport::Binary(6000, 40);
  std::string newLibrary = oldLibrary;
  // Changes every third byte from 100 to 1999, 634 in all, and keeps the size, so the patch has
  // real differences to carry.
  for (size_t at = 100; at < 2000; at += 3) newLibrary[at] = static_cast<char>(newLibrary[at] ^ 0x21);
  // Fetched whole: the executable, a browser file, a font, a short name and the resources.
  const Files fetched = {{"launcher.exe", "new executable"}, {"cef/libcef.so", "browser"}, {"Loma.ttf", "font"},
                         {"abc", "short"}, {"resources.zip", "archive"}};
  GameVersion remote{"2.0.0", fetched};
  remote.files["lib.dll"] = newLibrary;
  const std::string remoteMap = updatetest::MapOf(remote);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.patchOption);
    std::filesystem::remove_all("update");
    // Placed by the previous case. Left there, they would make the checks pass without this case
    // having applied anything.
    for (const char* installed : {"launcher_version_map.txt", "resources.zip", "abc"}) std::filesystem::remove(installed);
    testsupport::WriteFileBytes("lib.dll", oldLibrary);
    testsupport::WriteFileBytes("launcher.exe", "running executable");
    // No server takes part: the files are laid out as a finished download would leave them, and
    // the two maps are parsed into the model below.
    updatetest::WriteTree("update", fetched);
    // The patch list below carries the digest of whichever patch is used, so the damaged one is
    // not given away by its digest but fails when it is applied.
    const std::string patch = c.goodPatch ? patchtest::MakeRealPatch(oldLibrary, newLibrary) : patchtest::Container("damaged");
    testsupport::WriteFileBytes("update/lib.dll.patch", patch);
    testsupport::WriteFileBytes("tmp_launcher_version_map.txt", remoteMap);
    model().PatchOption = c.patchOption;
    later_.clear();
    int32_t result = 0;
    int32_t resourcesChanged = 0;
    size_t laterAfterTick = 0;
    std::string message, detail;
    worker_.RunAndWait([&] {
      std::string errors;
      ParseVersionMap(remoteMap, model().ClearVersionMap(kUpdateLauncherMap), errors);
      ParseVersionMap(updatetest::MapOf({"2.0.0", {{"lib.dll", patch}}}), model().ClearVersionMap(kLauncherPatchMap),
                      errors);
      model().ChangeState(std::make_unique<ApplyUpdateState>(kLauncherStage));
      // Read before the tick: the launcher's apply has run by the time its state is entered,
      // unlike the game's, which goes a slice per tick.
      const State* applied = model().CurrentState();
      result = applied->result;
      message = applied->message;
      detail = applied->detail;
      resourcesChanged = model().resourcesChanged;
      model().TickStates();
      laterAfterTick = later_.size();
    });

    // These checks hold for the failing case too: a patch that cannot be applied does not keep the
    // other files from being placed or held back.
    EXPECT_EQ(testsupport::FileBytes("abc"), "short") << "a short name is no font";
    EXPECT_EQ(testsupport::FileBytes("resources.zip"), "archive");
    EXPECT_EQ(testsupport::FileBytes("launcher.exe"), "running executable");
    EXPECT_EQ(testsupport::FileBytes("update/launcher.exe"), "new executable");
    EXPECT_EQ(testsupport::FileBytes("update/cef/libcef.so"), "browser");
    EXPECT_FALSE(std::filesystem::exists("cef/libcef.so"));
    EXPECT_FALSE(std::filesystem::exists("Loma.ttf"));
    EXPECT_EQ(resourcesChanged, 1);
    EXPECT_EQ(laterAfterTick, 0u) << "the game waits for the UI's reload";
    if (c.failure.empty()) {
      EXPECT_EQ(result, 1);
      EXPECT_EQ(testsupport::FileBytes("lib.dll"), newLibrary);
      EXPECT_FALSE(std::filesystem::exists("update/lib.dll.patch"));
      EXPECT_EQ(testsupport::FileBytes("launcher_version_map.txt"), remoteMap);
      // The version moves on only together with the installed map. In the failing case that map
      // must stay absent, so the update does not count as done.
      EXPECT_EQ(model().Versions().launcherVersion, "2.0.0");
      EXPECT_EQ(StringList("update/cef_update.txt"), std::vector<std::string>{"cef/libcef.so"});
      EXPECT_EQ(StringList("update/font_update.txt"), std::vector<std::string>{"Loma.ttf"});
      EXPECT_TRUE(model().newLauncherExe && model().cefUpdatePending && model().fontUpdatePending);
    } else {
      EXPECT_EQ(result, -1);
      EXPECT_EQ(message, "Apply Failed");
      EXPECT_EQ(detail, c.failure);
      EXPECT_EQ(testsupport::FileBytes("lib.dll"), oldLibrary);
      // A failed patch stays in "update", and the library it was meant for keeps its old bytes.
      EXPECT_TRUE(std::filesystem::exists("update/lib.dll.patch"));
      EXPECT_FALSE(std::filesystem::exists("launcher_version_map.txt"));
      EXPECT_FALSE(std::filesystem::exists("update/cef_update.txt"));
    }
    // The order matters: the UI first does the reload it was asked for, then the worker handles
    // the answer and moves on. Even a failed launcher update goes on to the game.
    ui_.RunAndWait();
    worker_.RunAndWait();
    ASSERT_EQ(later_.size(), 1u);
    EXPECT_EQ(later_[0].name, "enter game");
    // The model outlives the case, so flags set by a good update would otherwise still stand in
    // the next one.
    model().newLauncherExe = false;
    model().cefUpdatePending = false;
    model().fontUpdatePending = false;
  }
}

}  // namespace
