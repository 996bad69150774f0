/*
 * Runs the version check from an answered directory request to the state it ends in, and compares
 * the ids of the states entered with the expected path. Each test puts a local map on disk or
 * leaves it out, gives the remote map in the directory answer or on the test server, and calls
 * RunCheck. What follows the check is read from later_, the boxes it asks for from boxes_, and the
 * files to fetch from the model's version maps. Work is split between worker_ and ui_, so a test
 * drains the thread concerned before it reads a result that thread produces.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "launcher/core/apply_list.h"
#include "launcher/download/download_manager.h"
#include "launcher/update/patch_names.h"
#include "launcher/update/state.h"
#include "platform/testing/files.h"
#include "tests/launcher_engine/check_test_support.h"
#include "tests/support/file_bytes.h"

namespace {

using checktest::CheckTest;
using checktest::MapText;
using Ids = std::vector<int32_t>;

// Two different digests: a path with kOld in the local map and kNew in the remote one counts as
// changed, and the same digest on both sides as unchanged.
const std::string kOld = "00000000000000000000000000000001";
const std::string kNew = "00000000000000000000000000000002";

// Paths come out in the map's iteration order, so an expected list has to be written in that order
// too.
std::vector<std::string> KeysOf(const VersionMap& map) {
  std::vector<std::string> keys;
  for (const auto& [key, info] : map) keys.push_back(key);
  return keys;
}

using VersionCheckTest = CheckTest;

// Both maps give a.pak the same digest, so the difference is empty and the path skips the patch
// and download states. The version still moves from 1_2_3 to 1_2_4, because the remote map
// replaces the local one.
TEST_F(VersionCheckTest, NothingToUpdateInstallsTheRemoteMapAndEntersTheGame) {
  InstallGame(MapText("1_2_3", {{"a.pak", kOld}}));
  testsupport::WriteFileBytes("update/apply_list.txt", R"({"fileList": ["a.pak"], "version": "1_2_4"})");
  const std::string remote = MapText("1_2_4", {{"a.pak", kOld}});
  AnswerDirectory(GameAnswer());
  ServeContent("version_map.txt", remote);

  EXPECT_EQ(RunCheck(kGameStage),
            (Ids{kPrepareStateId, kRequestRemoteStateId, kCheckVersionStateId, kEnterGameStateId}));
  // Compares the whole text with what was served, so a map written out again in another layout
  // would fail here.
  EXPECT_EQ(testsupport::FileBytes("game/version_map.txt"), remote);
  EXPECT_FALSE(std::filesystem::exists("game/tmp_version_map.txt"));
  EXPECT_FALSE(std::filesystem::exists("update/apply_list.txt"));
  EXPECT_EQ(model().Versions().localGameVersion, "1_2_4");
  EXPECT_TRUE(model().versionMaps[kUpdateGameMap].empty());
}

// Compared with the local map, a.pak is equal, b.pak changed, c.pak is new and gone.pak is no
// longer listed. That leaves b.pak and c.pak to fetch, and only b.pak is in the patch list, so
// c.pak has to come whole.
TEST_F(VersionCheckTest, ChangedAndNewFilesAreFetchedByPatchWhereTheListHasOne) {
  InstallGame(MapText("1_2_3", {{"a.pak", kOld}, {"b.pak", kOld}, {"gone.pak", kOld}}));
  testsupport::WriteFileBytes("game/gone.pak", "x");
  AnswerDirectory(GameAnswer());
  ServeContent("version_map.txt", MapText("1_2_4", {{"a.pak", kOld}, {"b.pak", kNew}, {"c.pak", kNew}}));
  ServeContent("patchs/1_2_3/patch_list.txt", MapText("1_2_4", {{"b.pak", "0000000000000000000000000000000b"}}));

  EXPECT_EQ(RunCheck(kGameStage), (Ids{kPrepareStateId, kRequestRemoteStateId, kCheckVersionStateId,
                                       kRequestPatchStateId, kDownloadFilesStateId}));
  ASSERT_EQ(later_.size(), 1u);
  EXPECT_EQ(later_[0].name, "download");
  EXPECT_EQ(later_[0].stage, kGameStage);
  EXPECT_EQ(KeysOf(model().versionMaps[kUpdateGameMap]), (std::vector<std::string>{"b.pak", "c.pak"}));
  EXPECT_EQ(model().versionMaps[kUpdateGameMap]["c.pak"].md5, kNew);
  EXPECT_EQ(KeysOf(model().versionMaps[kGamePatchMap]), std::vector<std::string>{"b.pak"});
  EXPECT_TRUE(std::filesystem::exists("game/gone.pak")) << "files the new version no longer lists stay";
}

TEST_F(VersionCheckTest, WholeFilesAreFetchedWithoutPatchesAWayToStartThemOrAPatchList) {
  struct Case {
    int32_t patchOption;
    bool installed;
    bool patchList;
    int patchListRequests;
  } cases[] = {
      {0, true, true, 0},
      {2, false, true, 0},  // a first install has no version to patch from
      {2, true, false, 3},  // a missing list (asked three times): every file whole
  };
  for (const Case& c : cases) {
    // Clears what the case before installed; the first-install case depends on finding no map.
    std::filesystem::remove_all("game");
    later_.clear();
    model().PatchOption = c.patchOption;
    if (c.installed) {
      InstallGame(MapText("1_2_3", {{"a.pak", kOld}}));
    } else {
      // With no map on disk the version is read again, since the model could otherwise keep the
      // one from the case before.
      worker_.RunAndWait([] { LauncherData::Instance().ReadGameVersion(); });
    }
    // The server keeps its files between cases, and the last case needs the list to be missing.
    server_.RemoveFile("/dlc/patchs/1_2_3/patch_list.txt");
    if (c.patchList) ServeContent("patchs/1_2_3/patch_list.txt", MapText("1_2_4", {{"a.pak", kNew}}));
    // The request count runs on over the cases, so each case checks only its own increase.
    const int before = server_.RequestCount("/dlc/patchs/1_2_3/patch_list.txt");
    // The map travels inside the directory answer here, so no version_map.txt has to be served.
    AnswerDirectory(GameAnswer(MapText("1_2_4", {{"a.pak", kNew}})));

    RunCheck(kGameStage);
    ASSERT_EQ(later_.size(), 1u);
    EXPECT_EQ(later_[0].name, "download");
    EXPECT_EQ(server_.RequestCount("/dlc/patchs/1_2_3/patch_list.txt") - before, c.patchListRequests);
    EXPECT_TRUE(model().versionMaps[kGamePatchMap].empty());
    // Leaves the current state on the worker, so that the next case does not start on top of this
    // one's download.
    worker_.RunAndWait([] { LauncherData::Instance().ChangeState(nullptr); });
  }
}

// The apply list names a.pak as already fetched. If its version is the remote 1_2_4, only b.pak is
// left to fetch and the list stays; with 1_2_3 the list is deleted and both files are fetched.
TEST_F(VersionCheckTest, AnInterruptedApplyOfTheSameVersionIsResumedAndOneOfAnotherIsDropped) {
  const std::string remote = MapText("1_2_4", {{"a.pak", kNew}, {"b.pak", kNew}});
  for (const std::string& version : {std::string("1_2_4"), std::string("1_2_3")}) {
    later_.clear();
    InstallGame(MapText("1_2_3", {{"a.pak", kOld}, {"b.pak", kOld}}));
    testsupport::WriteFileBytes("update/apply_list.txt", R"({"fileList": ["a.pak"], "version": ")" + version + "\"}");
    AnswerDirectory(GameAnswer(remote));
    RunCheck(kGameStage);
    const bool sameVersion = version == "1_2_4";
    const std::vector<std::string> fetched = sameVersion ? std::vector<std::string>{"b.pak"}
                                                         : std::vector<std::string>{"a.pak", "b.pak"};
    EXPECT_EQ(KeysOf(model().versionMaps[kUpdateGameMap]), fetched);
    EXPECT_EQ(std::filesystem::exists("update/apply_list.txt"), sameVersion) << version;
    worker_.RunAndWait([] { LauncherData::Instance().ChangeState(nullptr); });
  }
}

TEST_F(VersionCheckTest, TooLittleDiskSpaceAsksAndContinuingStartsTheDownload) {
  // The path puts the game on drive C, the drive whose space is set next. The ull suffix matters
  // there: 3 << 30 is 3221225472 and does not fit a 32-bit int.
  model().ChangeSettings([](EnvConfig& settings) { settings.gamePath = L"C:\\game"; });
  platform::testing::SetDiskSpace(L'C', 100ull << 30, 3ull << 30);
  // Option 0 asks for no patch list, so continuing leads straight to the download state.
  model().PatchOption = 0;
  AnswerDirectory(GameAnswer(MapText("1_2_4", {{"a.pak", kNew}})));

  EXPECT_EQ(RunCheck(kGameStage), (Ids{kPrepareStateId, kCheckVersionStateId, kExceptionStateId}));
  ASSERT_EQ(later_.size(), 1u);
  EXPECT_EQ(later_[0].name, "exception");
  EXPECT_EQ(later_[0].code, 0);
  EXPECT_EQ(later_[0].message, "");
  EXPECT_FALSE(later_[0].retry) << "the question is the only box";
  ui_.RunAndWait();
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].yesKey, L"STRING_DOWNLOAD_CONTINUE");

  // The user cancels: nothing moves. Later the user continues: the download starts.
  ui_.RunAndWait([&] { boxes_[0].callback(0); });
  // An answer given on the UI thread takes effect on the worker. Draining it first makes the
  // unchanged count prove that cancelling did nothing.
  worker_.RunAndWait();
  EXPECT_EQ(later_.size(), 1u);
  // Set by hand so that the false expected at the end shows that continuing cleared it.
  model().updateErrorShown = true;
  ui_.RunAndWait([&] { boxes_[0].callback(1); });
  worker_.RunAndWait();
  ASSERT_EQ(later_.size(), 2u);
  EXPECT_EQ(later_[1].name, "download");
  EXPECT_EQ(later_[1].stage, kGameStage);
  EXPECT_EQ(model().CurrentStateSummary().id, kDownloadFilesStateId);
  EXPECT_FALSE(model().updateErrorShown);
}

TEST_F(VersionCheckTest, AContinueAnsweredAfterAnotherCheckHasMovedOnChangesNothing) {
  model().ChangeSettings([](EnvConfig& settings) { settings.gamePath = L"C:\\game"; });
  platform::testing::SetDiskSpace(L'C', 100ull << 30, 1ull << 30);
  AnswerDirectory(GameAnswer(MapText("1_2_4", {{"a.pak", kNew}})));
  RunCheck(kGameStage);
  ui_.RunAndWait();
  ASSERT_EQ(boxes_.size(), 1u);
  // Takes away the state that asked the question while its box is still open. The late answer must
  // then find that its state is no longer current.
  worker_.RunAndWait([] { LauncherData::Instance().ChangeState(nullptr); });
  later_.clear();
  ui_.RunAndWait([&] { boxes_[0].callback(1); });
  // Without this wait the list could look empty just because the worker had not yet handled the
  // answer.
  worker_.RunAndWait();
  EXPECT_TRUE(later_.empty());
}

// Both maps have version 1.0.0, but the remote one lists nothing. Only resources.zip is deleted
// for that; old.dll is dropped from the map too and stays on disk.
TEST_F(VersionCheckTest, ALauncherMapWithoutTheResourceArchiveRemovesItAndReloadsTheUiFirst) {
  const std::string installed = MapText("1.0.0", {{"resources.zip", kOld}, {"old.dll", kOld}});
  testsupport::WriteFileBytes("launcher_version_map.txt", installed);
  testsupport::WriteFileBytes("resources.zip", "zip");
  testsupport::WriteFileBytes("old.dll", "dll");
  bool reloaded = false;
  ModelHooks hooks = Hooks();
  hooks.reloadUiResources = [&] { reloaded = true; };
  model().SetHooks(hooks);
  AnswerDirectory(LauncherAnswer(""));
  ServeContent("launcher_version_map.txt", MapText("1.0.0", {}));

  EXPECT_EQ(RunCheck(kLauncherStage), (Ids{kPrepareStateId, kRequestRemoteStateId, kCheckVersionStateId}))
      << "waits for the UI thread";
  EXPECT_FALSE(std::filesystem::exists("resources.zip"));
  EXPECT_TRUE(std::filesystem::exists("old.dll"));
  // The order matters: the UI thread reloads first, and only then does the worker go on to the
  // enter game state.
  ui_.RunAndWait();
  worker_.RunAndWait();
  EXPECT_TRUE(reloaded);
  EXPECT_EQ(model().resourcesChanged, 0);
  ASSERT_EQ(later_.size(), 1u);
  EXPECT_EQ(later_[0].name, "enter game");
  EXPECT_EQ(model().CurrentStateSummary().id, kEnterGameStateId);
}

// The folder name is the installed version with its dots turned into underscores: 1.0.0 becomes
// patchs/1_0_0.
TEST_F(VersionCheckTest, ALauncherUpdateFetchesItsPatchListFromItsOwnVersionFolder) {
  testsupport::WriteFileBytes("launcher_version_map.txt", MapText("1.0.0", {{"launcher.dat", kOld}}));
  AnswerDirectory(LauncherAnswer(""));
  ServeContent("launcher_version_map.txt", MapText("1.0.1", {{"launcher.dat", kNew}}));
  ServeContent("patchs/1_0_0/patch_list.txt", MapText("1.0.1", {{"launcher.dat", kNew}}));
  // Writing the map file does not change the model, so the installed version is read before the
  // check builds the folder name from it.
  worker_.RunAndWait([] { LauncherData::Instance().ReadLauncherVersion(); });
  EXPECT_EQ(RunCheck(kLauncherStage), (Ids{kPrepareStateId, kRequestRemoteStateId, kCheckVersionStateId,
                                           kRequestPatchStateId, kDownloadFilesStateId}));
  EXPECT_EQ(later_[0].stage, kLauncherStage);
  EXPECT_EQ(KeysOf(model().versionMaps[kLauncherPatchMap]), std::vector<std::string>{"launcher.dat"});
  EXPECT_TRUE(boxes_.empty()) << "the launcher stage asks no disk question";
}

// Fits the probe's callback signature and passes on just the code and whether the file was found.
void TakeProbe(int32_t, int32_t code, const std::string&, bool found, const std::string&) {
  TakeSuffixProbeAnswer(code, found);
}

// A served patch gives the .patch suffix; a missing file or a server error gives .qgdiff. The last
// case repeats the first to show that a later success switches the suffix back.
TEST_F(VersionCheckTest, TheProbeOfTheGamesPatchNamesThePatchSuffix) {
  InstallGame(MapText("1_2_3", {}));
  testsupport::StateJournal journal;
  auto state = testsupport::MakeState(journal, "download", kDownloadFilesStateId, kGameStage);
  const std::string probed = std::string(kContentFolder) + "patchs/1_2_3/ZEPH.exe.patch";
  struct Case {
    bool served;
    bool failing;
    bool diffSuffix;
  } cases[] = {{true, false, false}, {false, false, true}, {true, true, true}, {true, false, false}};
  for (const Case& c : cases) {
    // Faults and files outlive a case on the server, so both are cleared before the next one is
    // set up.
    server_.ClearFaults();
    server_.RemoveFile(probed);
    if (c.served) server_.AddFile(probed, "patch");
    if (c.failing) server_.AddFault(testsupport::HttpFaultRule::ServerError(probed));
    worker_.RunAndWait([&] {
      DownloadManager& downloads = DownloadManager::Instance();
      downloads.SetMirrors({ContentUrl()});
      downloads.ProbeFile(state->BuildPatchPath(kSuffixProbeName), "", &TakeProbe, kDownloadFilesStateId);
    });
    EXPECT_EQ(PatchNameUsesDiffSuffix, c.diffSuffix) << c.served << c.failing;
    EXPECT_EQ(PatchFilePath(std::string("a.pak")), c.diffSuffix ? "a.pak.qgdiff" : "a.pak.patch");
  }
  // The flag outlives the test. Resetting it keeps a failed last case from changing the patch
  // names in later tests.
  PatchNameUsesDiffSuffix = false;
}

}  // namespace
