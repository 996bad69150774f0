/*
 * Drives the update side of LauncherData through the files it reads: each fixture test writes
 * version maps or pre-download folders under the working directory, calls the model and checks its
 * fields, version strings and result codes. SetUp loads a config whose game folder is the relative
 * path "game", and its hooks log the worker's start and end. The last two tests do without the
 * fixture and cover the display form of a version and the publishing of the current state between
 * threads.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "launcher/core/launcher_data.h"
#include "tests/support/file_bytes.h"

namespace {

using testsupport::WriteFileBytes;

// The map's own version travels as an ordinary entry named "version" with the string in its md5
// field, so this one-file map holds two entries.
const char kGameMap[] = R"({"ZEPH.exe": {"md5": "92eb5ffee6ae2fec3ad71c777531578f", "size": 4},
                            "version": {"md5": "10077_5_13"}})";

class UpdateStateTest : public testing::Test {
 protected:
  void SetUp() override {
    // Has to exist before LoadAll; the game's map is then looked for at game/version_map.txt.
    WriteFileBytes("save/EnvConfig.json", R"({"gamePath": "game"})");
    ModelHooks hooks;
    hooks.initDownloadManager = [this] {
      // The download manager is ready before anything else of the worker's start.
      calls_.push_back("init " + data_.Versions().localGameVersion);
    };
    hooks.stopDownloadManager = [this] { calls_.push_back("stop"); };
    data_.SetHooks(hooks);
    data_.LoadAll();
  }

  // Declared before data_ and so destroyed after it: the hooks held by the model append to this
  // list.
  std::vector<std::string> calls_;
  LauncherData data_;
};

TEST_F(UpdateStateTest, AWorkerStartResetsTheUpdateAndReadsTheVersions) {
  WriteFileBytes("launcher_version_map.txt", R"({"list": {}, "version": "1.0.3"})");
  WriteFileBytes("game/version_map.txt", kGameMap);
  std::filesystem::create_directories("update/predownload/10077_6_1");
  std::filesystem::create_directories("update/predownload/tmp");
  // The flags start out opposite to what a worker start must leave, so one that is not reset fails
  // below.
  data_.newLauncherExe = true;
  data_.restartPromptArmed = false;
  data_.resourcesChanged = -1;
  data_.enterGameAfterCheck = true;
  data_.versionMaps[kRemoteGameMap] = {{"stale", FileInfo{}}};
  data_.versionMaps["other"] = {{"kept", FileInfo{}}};

  data_.InitUpdateState();
  // Nothing after "init " shows that the hook ran while the local version was still empty,
  // although the map on disk already names 10077_5_13.
  EXPECT_EQ(calls_, std::vector<std::string>{"init "});
  EXPECT_FALSE(data_.newLauncherExe);
  EXPECT_TRUE(data_.restartPromptArmed);
  EXPECT_EQ(data_.resourcesChanged, 0);
  EXPECT_FALSE(data_.enterGameAfterCheck);
  // at() throws for a missing key, so the reset must leave an empty map under each known key, not
  // just drop the stale one.
  for (const char* key : kVersionMapKeys) EXPECT_TRUE(data_.versionMaps.at(key).empty()) << key;
  std::vector<std::string> folders = data_.preDownloadFolders;
  // Directory iteration has no fixed order, so a sorted copy is compared.
  std::sort(folders.begin(), folders.end());
  EXPECT_EQ(folders, (std::vector<std::string>{"10077_6_1", "tmp"}));
  const VersionStrings versions = data_.Versions();
  EXPECT_EQ(versions.launcherVersion, "1.0.3");
  EXPECT_EQ(versions.localGameVersion, "10077_5_13");
  // No remote map was loaded, so the remote version starts out equal to the local one, which
  // HasGameUpdate reports as no update.
  EXPECT_EQ(versions.remoteGameVersion, "10077_5_13");
  EXPECT_EQ(versions.versionDisplayText, "1.0.77.13.5");

  data_.ResetUpdateState();
  EXPECT_EQ(calls_.back(), "stop");
  // The reset drops the known keys altogether, where the start left them empty, and again spares
  // the foreign key.
  EXPECT_EQ(data_.versionMaps.size(), 1u);
  EXPECT_EQ(data_.versionMaps.count("other"), 1u);
  EXPECT_EQ(data_.CurrentState(), nullptr);
  EXPECT_EQ(data_.CurrentStateSummary().id, kNoState);
}

TEST_F(UpdateStateTest, WithNothingInstalledTheVersionsAreTheDefaults) {
  data_.InitUpdateState();
  const VersionStrings versions = data_.Versions();
  EXPECT_EQ(versions.launcherVersion, "1.0.0");
  EXPECT_EQ(versions.localGameVersion, "");
  EXPECT_EQ(versions.versionDisplayText, "");
  EXPECT_TRUE(data_.preDownloadFolders.empty());
  EXPECT_FALSE(data_.LoadLocalGameMap());

  // The map is read from disk on each call, so the same model finds a file that appears later.
  WriteFileBytes("game/version_map.txt", kGameMap);
  EXPECT_TRUE(data_.LoadLocalGameMap());
  EXPECT_EQ(data_.versionMaps.at(kLocalGameMap).size(), 2u);
}

TEST_F(UpdateStateTest, PruningDeletesPreDownloadsThatAreNotNewer) {
  for (const char* folder : {"1_0_5", "1_0_6", "1_1_4", "tmp"}) {
    std::filesystem::create_directories(std::string("update/predownload/") + folder + "/data");
  }
  // The expected order ranks the third part before the second: 1_1_4 has 4 against the 5 of 1_0_5
  // and is older despite its larger middle part, while 1_0_6 is newer.
  data_.preDownloadFolders = {"1_0_5", "1_0_6", "1_1_4", "tmp"};
  data_.ChangeVersions([](VersionStrings& versions) { versions.localGameVersion = "1_0_5"; });
  // Two folders are deleted and "tmp" only leaves the list, so the 1 is not the number of
  // deletions.
  EXPECT_EQ(data_.PrunePreDownloadFolders(), 1);
  EXPECT_EQ(data_.preDownloadFolders, std::vector<std::string>{"1_0_6"});
  EXPECT_FALSE(std::filesystem::exists("update/predownload/1_0_5"));
  EXPECT_FALSE(std::filesystem::exists("update/predownload/1_1_4")) << "1_1_4 is older than 1_0_5";
  EXPECT_TRUE(std::filesystem::exists("update/predownload/1_0_6"));
  EXPECT_TRUE(std::filesystem::exists("update/predownload/tmp")) << "a name that is not a version stays on disk";

  // Dots instead of underscores make the local version unreadable (-2), which is told apart from
  // an empty one (-1).
  data_.ChangeVersions([](VersionStrings& versions) { versions.localGameVersion = "1.0.5"; });
  EXPECT_EQ(data_.PrunePreDownloadFolders(), -2);
  data_.ChangeVersions([](VersionStrings& versions) { versions.localGameVersion.clear(); });
  EXPECT_EQ(data_.PrunePreDownloadFolders(), -1);
  // The local version is still empty here, so 0 instead of -1 shows that an empty list is decided
  // first.
  data_.preDownloadFolders.clear();
  EXPECT_EQ(data_.PrunePreDownloadFolders(), 0);
}

// The results are -1 when no version is offered, 1 when its pre-download is not complete and 0
// when it is; only a listed folder whose map carries the offered version gives 0.
TEST_F(UpdateStateTest, AFinishedPreDownloadIsOneWhoseMapNamesItsVersion) {
  auto offer = [this](const std::string& version) {
    data_.ChangeVersions([&](VersionStrings& versions) { versions.preDownloadVersion = version; });
  };
  offer("");
  EXPECT_EQ(data_.CheckPreDownloadVersion(), -1);
  offer("1_0_6");
  EXPECT_EQ(data_.CheckPreDownloadVersion(), 1);
  data_.preDownloadFolders = {"1_0_6"};
  EXPECT_EQ(data_.CheckPreDownloadVersion(), 1) << "no map";
  WriteFileBytes("update/predownload/1_0_6/predownload_version_map.txt", R"({"version": {"md5": "1_0_7"}})");
  EXPECT_EQ(data_.CheckPreDownloadVersion(), 1) << "another version";
  WriteFileBytes("update/predownload/1_0_6/predownload_version_map.txt",
            R"({"a.pak": {"md5": "m", "size": 1}, "version": {"md5": "1_0_6"}})");
  EXPECT_EQ(data_.CheckPreDownloadVersion(), 0);
  EXPECT_EQ(data_.versionMaps.at(kLocalPreDownloadMap).size(), 2u);
}

TEST_F(UpdateStateTest, APartialPreDownloadIsLookedForOnlyUnderAVersionFolderName) {
  auto offer = [this](const std::string& version) {
    data_.ChangeVersions([&](VersionStrings& versions) { versions.preDownloadVersion = version; });
  };
  offer("1_0_6");
  EXPECT_FALSE(data_.HasPartialPreDownload());
  WriteFileBytes("update/predownload/1_0_6/tmp_predownload_version_map.txt", "{}");
  EXPECT_TRUE(data_.HasPartialPreDownload());
  // This is where "update/predownload/.." leads, so the file is really there for the next offer
  // and only the check of the folder name can refuse it.
  WriteFileBytes("update/tmp_predownload_version_map.txt", "{}");
  offer("..");
  EXPECT_FALSE(data_.HasPartialPreDownload());
  offer("");
  EXPECT_FALSE(data_.HasPartialPreDownload());
}

TEST_F(UpdateStateTest, AGameUpdateNeedsTwoDifferentKnownVersions) {
  struct Case {
    const char* local;
    const char* remote;
    bool update;
  };
  // An empty string stands for an unknown version, and on either side it rules an update out.
  const Case cases[] = {{"1_0_5", "1_0_6", true}, {"1_0_5", "1_0_5", false}, {"", "1_0_6", false}, {"1_0_5", "", false}};
  for (const Case& c : cases) {
    data_.ChangeVersions([&](VersionStrings& versions) {
      versions.localGameVersion = c.local;
      versions.remoteGameVersion = c.remote;
    });
    EXPECT_EQ(data_.HasGameUpdate(), c.update) << c.local << " " << c.remote;
  }
}

TEST(FormatDisplayVersion, SpellsTheFirstPartOutInGroupsAndSwapsTheOthers) {
  struct Case {
    const char* version;
    const char* display;
  };
  const Case cases[] = {
      {"10077_5_13", "1.0.77.13.5"}, {"20000_0_1", "2.0.0.1.0"},      {"10000_1_2", "0.100.0.2.1"},
      {"1234567_1_2", "1.23.45.67.2.1"}, {"99_1_2", "0.0.99.2.1"},   {" 10077x_5_13", "1.0.77.13.5"},
      {"x_1_2", "0.0.0.2.1"},        {"1_2", "1_2"},                  {"1_2_3_4", "1_2_3_4"},
      {"", ""},                      {"10077_5_13_", "1.0.77.13.5"},
  };
  for (const Case& c : cases) EXPECT_EQ(LauncherData::FormatDisplayVersion(c.version), c.display) << c.version;
}

TEST(CurrentStateSummary, IsPublishedAsOnePair) {
  LauncherData data;
  EXPECT_EQ(data.CurrentStateSummary().id, kNoState);
  EXPECT_EQ(data.CurrentStateSummary().stage, kNoState);
  constexpr int32_t kLast = 20000;
  std::thread worker([&] {
    // The stage is the negated id, so a pair mixed from two states shows up as a mismatch.
    for (int32_t id = 0; id <= kLast; ++id) data.PublishCurrentState(id, -id);
  });
  for (;;) {
    const StateSummary seen = data.CurrentStateSummary();
    // The worker may not have published anything yet. Later the reader may miss ids, but the last
    // one stays published, so the loop ends.
    if (seen.id == kNoState) continue;
    ASSERT_EQ(seen.stage, -seen.id) << "a reader never sees the id of one state with the stage of another";
    if (seen.id == kLast) break;
  }
  worker.join();
}

}  // namespace
