/*
 * Runs whole checks of the launcher and game stages against a local HTTP server and looks at what
 * each leaves behind. A test first sets the server's answers, the local files and the model, then
 * calls RunCheck, which gives the ids of the states passed through. What the failure and
 * enter-game states were told is recorded in later_. The model is shared by the checks of one
 * test, so a loop clears what would carry over from the case before, such as files and later_.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/device_id.h"
#include "launcher/core/launcher_message.h"
#include "launcher/update/state.h"
#include "platform/testing/files.h"
#include "tests/launcher_engine/check_test_support.h"
#include "tests/support/endpoint_host.h"
#include "tests/support/file_bytes.h"

namespace {

using checktest::CheckTest;
using checktest::MapText;
using Ids = std::vector<int32_t>;

using DirectoryCheckTest = CheckTest;

// The query the directory service received last.
std::string LastQuery(const testsupport::HttpServer& server) {
  const std::vector<testsupport::HttpRequest> requests = server.RequestsFor("/gate/get/urls");
  return requests.empty() ? "<none>" : requests.back().query;
}

// The last case has both a gate key and an installed version, and the gate key alone is sent,
// without its spaces.
TEST_F(DirectoryCheckTest, TheDirectoryServiceIsAskedWithTheKeyOfEachRule) {
  struct Case {
    std::string gateKey;
    bool qa;
    bool installed;
    std::string key;
  } cases[] = {
      {"", false, false, "WIN10VN_"},
      {"", false, true, "WIN10VN_10077_5_13"},
      {" A B ", true, true, "AB"},
  };
  AnswerDirectory("{}");
  for (const Case& c : cases) {
    std::filesystem::remove_all("game");
    if (c.installed) InstallGame(MapText("10077_5_13", {}));
    model().settingOverrides.GateKey = c.gateKey;
    model().settingOverrides.QaGate = c.qa;
    RunCheck(kGameStage);
    std::string deviceId = GetDeviceId();
    // White space does not get into the query, so the expected identifier loses it too: the space
    // and the codes 9 to 13, tab to carriage return.
    std::erase_if(deviceId, [](char ch) { return ch == ' ' || (ch >= '\t' && ch <= '\r'); });
    EXPECT_EQ(LastQuery(server_), "key=" + c.key + "&udid=" + deviceId + (c.qa ? "&is_qa=true" : ""));
  }
}

// A failed transfer gives -2 and the requested URL. An answer that arrived but cannot be used
// gives 0 and the body itself, or a note naming the file when the body is too long to show.
TEST_F(DirectoryCheckTest, EveryRefusedGameAnswerEndsInTheFailureStateWithItsTexts) {
  // The text around the filler is 12 bytes, so 116 and 117 x's give bodies of 128 and 129 bytes.
  // The first is still shown whole; the second is the shortest that goes to the file.
  const std::string body128 = R"({"CDNs": ")" + std::string(128 - 12, 'x') + R"("})";
  const std::string body129 = R"({"CDNs": ")" + std::string(129 - 12, 'x') + R"("})";
  ASSERT_EQ(body128.size(), 128u);
  const std::string longBroken = "{" + std::string(200, 'y');
  struct Case {
    std::string body;
    int status;
    int32_t code;
    std::string message;  // a prefix
    std::string detail;   // "<url>" for the URL the download manager reports
    bool saved;
  } cases[] = {
      {"", 500, -2, "Request Failed:500", "<url>", false},
      {"not json", 200, 0, "Parse Failed:", "not json", false},
      {longBroken, 200, 0, "Parse Failed:", "The information has been saved to file:exception/response.txt", true},
      {R"({"x": 1})", 200, 0, "Invalid DlcAddr", R"({"x": 1})", false},
      {body128, 200, 0, "Invalid DlcAddr", body128, false},
      {body129, 200, 0, "Invalid DlcAddr", "The information has been saved to file:exception/response.txt", true},
      {R"({"DlcAddr": {"a": "http://127.0.0.1:1/"}})", 200, 0, "Invalid DlcAddr",
       R"({"DlcAddr": {"a": "http://127.0.0.1:1/"}})", false},
      {R"({"DlcAddr": ["http://127.0.0.1:1/", ["x"]]})", 200, 0, "Invalid DlcAddr",
       R"({"DlcAddr": ["http://127.0.0.1:1/", ["x"]]})", false},
      // A number is no host: it would be read as the address 0.0.0.123.
      {R"({"DlcAddr": 123})", 200, 0, "Invalid DlcAddr", R"({"DlcAddr": 123})", false},
      {R"({"DlcAddr": ["http://127.0.0.1:1/", 123]})", 200, 0, "Invalid DlcAddr",
       R"({"DlcAddr": ["http://127.0.0.1:1/", 123]})", false},
      {R"({"DlcAddr": true})", 200, 0, "Invalid DlcAddr", R"({"DlcAddr": true})", false},
  };
  for (const Case& c : cases) {
    // Without this the saved answer of an earlier case would be read again in a case that saves
    // none.
    std::filesystem::remove_all("exception");
    later_.clear();
    AnswerDirectory(c.body, c.status);
    EXPECT_EQ(RunCheck(kGameStage), (Ids{kPrepareStateId, kExceptionStateId})) << c.body;
    ASSERT_EQ(later_.size(), 1u);
    EXPECT_EQ(later_[0].code, c.code) << c.body;
    EXPECT_EQ(later_[0].message.rfind(c.message, 0), 0u) << later_[0].message;
    const std::string url = "get/urls?" + LastQuery(server_) + "/";
    EXPECT_EQ(later_[0].detail, c.detail == "<url>" ? url : c.detail) << c.body;
    EXPECT_TRUE(later_[0].retry);
    EXPECT_EQ(testsupport::FileBytes("exception/response.txt"), c.saved ? c.body : "") << c.body;
    worker_.RunAndWait([] { LauncherData::Instance().ChangeState(nullptr); });
  }
}

// An installed map equal to the offered one leaves nothing to update, so both checks end by
// entering the game. They differ in the request state, which comes in only when the map in the
// answer cannot be used.
TEST_F(DirectoryCheckTest, AnInlineMapSkipsTheMapRequestAndAnUnusableOneIsFetched) {
  const std::string map = MapText("1_2_4", {{"a.pak", "0123456789abcdef0123456789abcdef"}});
  InstallGame(map);
  AnswerDirectory(GameAnswer(map));
  EXPECT_EQ(RunCheck(kGameStage), (Ids{kPrepareStateId, kCheckVersionStateId, kEnterGameStateId}));
  EXPECT_EQ(server_.RequestCount("/dlc/version_map.txt"), 0);

  AnswerDirectory(GameAnswer("{not a map"));
  ServeContent("version_map.txt", map);
  EXPECT_EQ(RunCheck(kGameStage),
            (Ids{kPrepareStateId, kRequestRemoteStateId, kCheckVersionStateId, kEnterGameStateId}));
  EXPECT_EQ(server_.RequestCount("/dlc/version_map.txt"), 1);
  EXPECT_EQ(model().Versions().downloadGameVersion, "1_2_4");
}

// The first answer is valid JSON, but 5 is no entry of a version map; the second is a good map
// that fails when it is written to disk. Both give the same "Load Failed:" prefix.
TEST_F(DirectoryCheckTest, AnUnusableRemoteMapIsALoadFailure) {
  AnswerDirectory(GameAnswer());
  ServeContent("version_map.txt", "{\"a\": 5}");
  EXPECT_EQ(RunCheck(kGameStage), (Ids{kPrepareStateId, kRequestRemoteStateId, kExceptionStateId}));
  ASSERT_EQ(later_.size(), 1u);
  EXPECT_EQ(later_[0].code, 0);
  EXPECT_EQ(later_[0].message.rfind("Load Failed:", 0), 0u);
  EXPECT_EQ(later_[0].detail, "{\"a\": 5}");

  // A map that cannot be kept could not be installed after its update.
  later_.clear();
  ServeContent("version_map.txt", MapText("1_2_4", {}));
  platform::testing::LockFile(L"game\\tmp_version_map.txt");
  EXPECT_EQ(RunCheck(kGameStage), (Ids{kPrepareStateId, kRequestRemoteStateId, kExceptionStateId}));
  // Unlocked before the assertion below, which would leave the test with the file still locked.
  platform::testing::UnlockFile(L"game\\tmp_version_map.txt");
  ASSERT_EQ(later_.size(), 1u);
  EXPECT_EQ(later_[0].message.rfind("Load Failed:cannot write", 0), 0u) << later_[0].message;
}

TEST_F(DirectoryCheckTest, TheLauncherAnswersOptionsAreTakenAndAFailedLauncherCheckEntersTheGame) {
  AnswerDirectory(LauncherAnswer(R"("PatchOption": 1, "UseWebExtraParam": true, "DeleteLogTXT": true,
                                     "PreDlcCheck": true, "TransToGame": {"k": "v"}, "ActivityAddr": "https://127.0.0.1/a",
                                     "ForceUpdateLauncher": false)"));
  ServeContent("launcher_version_map.txt", MapText("1.0.1", {}));
  EXPECT_EQ(RunCheck(kLauncherStage),
            (Ids{kPrepareStateId, kRequestRemoteStateId, kCheckVersionStateId, kEnterGameStateId}));
  EXPECT_EQ(model().PatchOption, 1);
  EXPECT_TRUE(model().UseWebExtraParam);
  EXPECT_TRUE(model().DeleteLogTXT);
  EXPECT_TRUE(model().PreDlcCheck);
  EXPECT_TRUE(model().ForceUpdateLauncher) << "a false value has a text too";
  EXPECT_EQ(model().ActivityAddr(), "https://127.0.0.1/a");
  EXPECT_NE(testsupport::FileBytes("save/TransToGame").find("\"k\" : \"v\""), std::string::npos);

  // "Others" must be a text; and without "DlcAddr" the options read before it stay.
  for (const std::string& answer :
       {std::string(R"({"Others": {"DlcAddr": "http://127.0.0.1:1/"}})"),
        std::string(R"({"Others": "{\"PatchOption\": 0, \"ForceUpdateLauncher\": \"\"}"})")}) {
    // Neither answer gets as far as a map. In the first "Others" is an object and is not taken; in
    // the second it is a text whose PatchOption 0 is taken before the missing "DlcAddr" stops the
    // reading, which leaves ForceUpdateLauncher as it was.
    later_.clear();
    AnswerDirectory(answer);
    EXPECT_EQ(RunCheck(kLauncherStage), (Ids{kPrepareStateId, kEnterGameStateId})) << answer;
    ASSERT_EQ(later_.size(), 1u);
    EXPECT_EQ(later_[0].name, "enter game") << "a failed launcher check shows nothing";
    EXPECT_TRUE(model().ForceUpdateLauncher) << "kept without a \"DlcAddr\"";
  }
  EXPECT_EQ(model().PatchOption, 0);
}

// What counts is whether the value has a non-empty text: 1 and "yes" have one, an object has none,
// and a missing option is the same as an empty text.
TEST_F(DirectoryCheckTest, ForceUpdateLauncherFollowsTheTextOfItsValue) {
  struct Case {
    std::string option;
    bool forced;
  } cases[] = {{"", false}, {R"("ForceUpdateLauncher": "")", false}, {R"("ForceUpdateLauncher": 1)", true},
               {R"("ForceUpdateLauncher": "yes")", true}, {R"("ForceUpdateLauncher": {"a": 1})", false}};
  ServeContent("launcher_version_map.txt", MapText("1.0.0", {}));
  for (const Case& c : cases) {
    model().ForceUpdateLauncher = true;
    AnswerDirectory(LauncherAnswer(c.option));
    RunCheck(kLauncherStage);
    EXPECT_EQ(model().ForceUpdateLauncher, c.forced) << c.option;
  }
}

// Three checks make one request in all: the first stores the address, trimmed of its white space,
// and the later ones find it known.
TEST_F(DirectoryCheckTest, ALauncherCheckAsksForThePublicAddressOnlyWhileItIsUnknown) {
  // The echo is a built-in endpoint: moved to this server before the worker's start.
  testsupport::ScopedEndpointHost endpoints(server_.BaseUrl());
  server_.AddFile("/", " 127.0.0.2\n");
  worker_.RunAndWait([] {
    LauncherData::Instance().ResetUpdateState();
    LauncherData::Instance().InitUpdateState();
  });
  AnswerDirectory("{}");
  RunCheck(kLauncherStage);
  EXPECT_EQ(model().PublicIp(), "127.0.0.2");
  RunCheck(kLauncherStage);
  RunCheck(kGameStage);
  EXPECT_EQ(server_.RequestCount("/"), 1);
}

// Each path has a share of 90 by its place in the queue, cut to a whole number: the 1st, 4th, 6th
// and 7th of seven give 90 / 7 = 12, 360 / 7 = 51, 540 / 7 = 77 and 90. A missing file reports
// nothing but keeps its place.
TEST_F(DirectoryCheckTest, WithoutAnInstalledMapTheFilesAreHashedWithProgress) {
  for (const char* name : {"resources.zip", "LomaN.ttf", "cef/a.dll", "cef/locales/en.pak"}) {
    testsupport::WriteFileBytes(name, name);
  }
  AnswerDirectory("{}");
  RunCheck(kLauncherStage);
  // Seven queued paths, of which "LomaB.ttf" and the two Source Han faces are missing.
  EXPECT_EQ(NoticesOf(LauncherMessage::CheckProgress), (std::vector<LPARAM>{12, 51, 77, 90}));
  const VersionMap& installed = model().versionMaps[kLocalLauncherMap];
  std::vector<std::string> keys;
  for (const auto& [key, info] : installed) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"LomaN.ttf", "cef/a.dll", "cef/locales/en.pak", "resources.zip"}));
}

// Fifths of 90 are 18, 36, 54, 72 and 90. The first two come out as 17 and 35 because in single
// precision they fall just below the whole number before the fraction is cut off.
TEST_F(DirectoryCheckTest, FiveHashedFilesReportTheirProgressInSinglePrecision) {
  for (const char* name : {"resources.zip", "SourceHanSansCNRegular.ttf", "SourceHanSansCNBold.ttf", "LomaN.ttf",
                           "LomaB.ttf"}) {
    testsupport::WriteFileBytes(name, name);
  }
  AnswerDirectory("{}");
  RunCheck(kLauncherStage);
  EXPECT_EQ(NoticesOf(LauncherMessage::CheckProgress), (std::vector<LPARAM>{17, 35, 54, 72, 90}));
}

// Keys are relative to the game folder. What lies under save, data/update and cef_temp is left out
// of the map.
TEST_F(DirectoryCheckTest, AGameFolderWithoutMapIsHashedLeavingTheLaunchersFolders) {
  for (const char* name : {"game/ZEPH.exe", "game/data/a.pak", "game/save/gid.txt", "game/data/update/x",
                           "game/cef_temp/y"}) {
    testsupport::WriteFileBytes(name, name);
  }
  AnswerDirectory("{}");
  RunCheck(kGameStage);
  std::vector<std::string> keys;
  for (const auto& [key, info] : model().versionMaps[kLocalGameMap]) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"ZEPH.exe", "data/a.pak"}));
}

// The pre-download state is a recorded one here, so its end can be seen in the journal.
TEST_F(DirectoryCheckTest, ACheckEndsARunningPreDownloadFirst) {
  ModelHooks hooks = Hooks();
  hooks.makePreDownloadState = [this] { return testsupport::MakeState(journal_, "pre", kPreDownloadStateId); };
  model().SetHooks(hooks);
  model().StartPreDownload();
  worker_.RunAndWait();
  ASSERT_NE(model().PreDownloadMachine(), nullptr);
  AnswerDirectory("{}");
  RunCheck(kGameStage);
  EXPECT_EQ(model().PreDownloadMachine(), nullptr);
  ASSERT_FALSE(later_.empty());
  EXPECT_EQ(later_[0].name, "interrupt pre-download") << "told before it ends";
  const std::vector<std::string> entries = journal_.entries();
  EXPECT_NE(std::find(entries.begin(), entries.end(), "exit pre to none"), entries.end());
}

}  // namespace
