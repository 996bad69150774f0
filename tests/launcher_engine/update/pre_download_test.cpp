/*
 * Runs the real pre-download machine against a local HTTP server and checks the stored files, the
 * requests made, the notices to the launcher's and the game's windows, and the message boxes. A
 * test first describes an offer with OfferVersion, then starts the machine on the worker thread
 * and drives transfers and ticks there through RunUntil. The second fixture goes on to the
 * released update, which has to use what the pre-download left on disk. Model and download manager
 * are touched by several threads, so the tests drain the worker, UI and game loops before they
 * judge what arrived.
 */
#include <gtest/gtest.h>
#include <json/json.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "launcher/core/download_hooks.h"
#include "launcher/core/launcher_data.h"
#include "launcher/core/launcher_message.h"
#include "launcher/core/pre_download_folder.h"
#include "launcher/core/text_keys.h"
#include "launcher/update/download_files_state.h"
#include "launcher/download/download_manager.h"
#include "launcher/update/later_states.h"
#include "launcher/update/pre_download_state.h"
#include "launcher/update/prepare_state.h"
#include "tests/launcher_engine/check_test_support.h"
#include "tests/launcher_engine/patch_test_files.h"
#include "tests/support/file_bytes.h"
#include "tests/launcher_engine/update_test_support.h"

namespace {

namespace fs = std::filesystem;
using launchertest::Received;
using patchtest::Md5Text;
using testsupport::FileBytes;

constexpr const char* kInstalled = "10077_0_1";
constexpr const char* kOffered = "10077_0_2";
// The pre-download's own content servers, named by the "pre_download" answer.
constexpr const char* kPreFolder = "/pre/";
// A generous bound on any pre-download of these tests.
constexpr std::chrono::seconds kRunLimit{60};

// A version map file in the listed layout with real sizes.
std::string MapOf(const std::string& version, const std::map<std::string, std::string>& files) {
  return updatetest::MapOf({version, files});
}

std::string VersionFolder() { return std::string("update/predownload/") + kOffered + "/"; }

// Holds the offer, the game's window and the loop that drives the machine. The defaults are whole
// files (PatchOption 0) and a user who has asked for the pre-download; tests that need something
// else change the model before Start.
class PreDownloadTest : public checktest::CheckTest {
 protected:
  void SetUp() override {
    CheckTest::SetUp();
    // The real machine in the model's slot, and the real pause when a check starts.
    worker_.RunAndWait([this] {
      // The model is emptied before the hooks change and set up again after it, all in one worker
      // task, so that no tick can run between the steps with half of the set-up.
      model().ResetUpdateState();
      ModelHooks hooks = Hooks();
      hooks.makePreDownloadState = [] { return std::make_unique<PreDownloadState>(); };
      model().SetHooks(hooks);
      model().InitUpdateState();
    });
    LaterStates later;
    later.interruptPreDownload = &PausePreDownloadForCheck;
    SetLaterStates(later);
    // A window's messages go to the thread that created it, so the game window is made on the game
    // thread, whose loop then receives the notices apart from the launcher's own.
    game_.RunAndWait([this] { gameWindow_ = windows_.CreateGameClassWindow(); });

    model().PatchOption = 0;
    model().preDownloadWanted = true;
    InstallGame(MapOf(kInstalled, installed_));
  }

  void TearDown() override {
    // Windows lets only the creating thread destroy a window, so this has to run on the game
    // thread, as the creation did.
    game_.RunAndWait([this] { DestroyWindow(gameWindow_); });
    model().preDownloadWanted = false;
    model().preDownloadPaused = false;
    model().preDownloadFolders.clear();
    CheckTest::TearDown();
  }

  // "pre_download" names the pre-download hosts; they serve the offered map and its files.
  void OfferVersion(const std::string& mapText, const std::map<std::string, std::string>& files) {
    // The host list is JSON text inside a JSON string: "info" is an array whose element is this
    // whole text, and the writer below escapes its quotes. Adding it as an object would give the
    // answer another layout.
    const std::string hosts = "{\"VN_pc_addr\": [\"" + server_.Url(kPreFolder) + "\"]}";
    Json::Value answer;
    answer["info"].append(hosts);
    const std::string body = Json::FastWriter().write(answer);
    server_.SetHandler(std::string(kGateFolder) + "pre_download", [body](const testsupport::HttpRequest&) {
      testsupport::HttpResponse response;
      response.body = body;
      return response;
    });
    server_.AddFile(std::string(kPreFolder) + "version_map.txt", mapText);
    for (const auto& [path, bytes] : files) server_.AddFile(kPreFolder + path, bytes);
  }

  // The start is posted to the worker; the empty RunAndWait returns once that task has run, so a
  // test can look at the machine right away.
  void Start() {
    model().StartPreDownload();
    worker_.RunAndWait();
  }

  // Pumps the transfers and ticks the machines on the worker until `done` holds (bounded).
  bool RunUntil(const std::function<bool()>& done) {
    // The whole loop is one worker task, so `done` may read the machine without locking, and tasks
    // posted to the worker meanwhile run only after the loop. `done` is asked after each tick, and
    // nothing is pumped or ticked once it holds, which lets a test step in at exactly that state.
    // False means that the 60 seconds ran out.
    bool reached = false;
    worker_.RunAndWait([&] {
      const auto giveUp = std::chrono::steady_clock::now() + kRunLimit;
      while (!reached && std::chrono::steady_clock::now() < giveUp) {
        DownloadManager::Instance().Pump();
        model().TickStates();
        reached = done();
      }
    });
    // The notices posted meanwhile arrive.
    worker_.RunAndWait();
    ui_.RunAndWait();
    return reached;
  }
  // An empty slot is the end. A machine that waits idle behind an error box still fills its slot,
  // so such a run gives false after the full limit; tests of errors wait for kPreDownloadIdle
  // instead.
  bool RunToEnd() {
    return RunUntil([] { return model().PreDownloadMachine() == nullptr; });
  }

  // The (wParam, lParam) of every notice of one kind that reached `window`.
  std::vector<std::pair<int64_t, int64_t>> Notices(HWND window, UINT message) {
    // The worker goes first because it posts the notices; only then does draining the two window
    // threads guarantee that its messages have been handled.
    worker_.RunAndWait();
    ui_.RunAndWait();
    game_.RunAndWait();
    std::vector<std::pair<int64_t, int64_t>> found;
    for (const Received& received : windows_.received()) {
      if (received.window == window && received.message == message) {
        found.emplace_back(static_cast<int64_t>(received.wParam), static_cast<int64_t>(received.lParam));
      }
    }
    return found;
  }
  std::vector<std::pair<int64_t, int64_t>> Pages() { return Notices(mainWindow_, LauncherMessage::PreDownloadPage); }
  // Keeps the codes in order of arrival. In these tests 3 comes when fetching begins, 4 when
  // everything is stored and 2 when a check pauses it.
  std::vector<int64_t> GameCodes() {
    std::vector<int64_t> codes;
    for (const auto& [unused, code] : Notices(gameWindow_, LauncherMessage::PreDownloadCode)) codes.push_back(code);
    return codes;
  }

  // Lists folders as well as files, relative to the pre-download folder and with forward slashes.
  // A missing folder gives an empty list, as the iterator would throw on it.
  std::vector<std::string> StoredNames() {
    std::vector<std::string> names;
    if (!fs::exists("update/predownload")) return names;
    for (const auto& entry : fs::recursive_directory_iterator("update/predownload")) {
      names.push_back(entry.path().lexically_relative("update/predownload").generic_string());
    }
    // Directory iteration has no fixed order, so the names are sorted to be comparable with a
    // written list.
    std::sort(names.begin(), names.end());
    return names;
  }

  // same.txt has equal bytes in both versions and so must never be requested. The offered sizes,
  // 3000 bytes for a.pak and 5000 for b.pak, are counted on by the tests that stall a transfer.
  const std::map<std::string, std::string> installed_ = {
      {"a.pak", "old a"}, {"b.pak", "old b"}, {"same.txt", "unchanged"}};
  // The offered version changes two files and keeps one.
  const std::map<std::string, std::string> offered_ = {
      {"a.pak", std::string(3000, 'a')}, {"b.pak", std::string(5000, 'b')}, {"same.txt", "unchanged"}};

  testsupport::RegisteredThread game_{2, zbase::MessageLoop::kUI};
  HWND gameWindow_ = nullptr;
};

TEST_F(PreDownloadTest, ItStoresEveryChangedFileOrPatchUnderItsDigestAndCompletesTheMap) {
  // The content servers name their patches ".patch" and have one for a.pak.
  model().PatchOption = 2;
  const std::string patch = "a patch of a.pak";
  // The list is keyed by the game file but carries digest and size of the patch, so the patch is
  // stored under its own digest and not under that of the finished a.pak.
  const std::string patchList = MapOf("", {{"a.pak", patch}});
  const std::string offeredMap = MapOf(kOffered, offered_);
  OfferVersion(offeredMap, offered_);
  const std::string patchFolder = std::string(kPreFolder) + "patchs/" + kInstalled + "/";
  server_.AddFile(patchFolder + "patch_list.txt", patchList);
  server_.AddFile(patchFolder + "ZEPH.exe.patch", "present");
  server_.AddFile(patchFolder + "a.pak.patch", patch);

  Start();
  ASSERT_TRUE(RunToEnd());

  const std::string bDigest = Md5Text(offered_.at("b.pak"));
  EXPECT_EQ(FileBytes(VersionFolder() + Md5Text(patch)), patch);
  EXPECT_EQ(FileBytes(VersionFolder() + bDigest), offered_.at("b.pak"));
  EXPECT_EQ(FileBytes(VersionFolder() + "predownload_version_map.txt"), offeredMap);
  // StoredNames is sorted, so this list has to be in sorted order too. Hex digests come before
  // "predownload", but the order of the two digests depends on the contents: changing the patch or
  // b.pak may mean swapping them.
  EXPECT_EQ(StoredNames(), (std::vector<std::string>{kOffered, std::string(kOffered) + "/" + Md5Text(patch),
                                                     std::string(kOffered) + "/" + bDigest,
                                                     std::string(kOffered) + "/predownload_version_map.txt"}))
      << "no resume record, no temporary map, nothing of the unchanged file";
  EXPECT_EQ(server_.RequestCount(std::string(kPreFolder) + "a.pak"), 0) << "the patch was taken";
  EXPECT_EQ(server_.RequestCount(std::string(kPreFolder) + "same.txt"), 0);
  EXPECT_EQ(server_.RequestCount(std::string(kGateFolder) + "get/urls"), 0) << "the hosts came with the offer";

  EXPECT_EQ(Pages(), (std::vector<std::pair<int64_t, int64_t>>{{2, 0}, {2, 1}, {3, 0}}));
  EXPECT_EQ(GameCodes(), (std::vector<int64_t>{3, 4}));
  EXPECT_EQ(model().preDownloadFolders, std::vector<std::string>{kOffered});
  EXPECT_EQ(model().Versions().preDownloadVersion, kOffered);
  // Completion takes back the user's request, whereas a pause leaves it set so that the
  // pre-download can be started again.
  EXPECT_FALSE(model().preDownloadWanted);
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(PreDownloadTest, APatchListNamingAPathInsteadOfADigestIsNotUsed) {
  model().PatchOption = 2;
  Json::Value patchList;
  // Used as a file name below update/predownload/10077_0_2, three steps up would end at "patched"
  // in the working directory, which is the path checked below. The patch list entry is dropped and
  // a.pak is fetched whole.
  patchList["list"]["a.pak"]["md5"] = "../../../patched";
  patchList["list"]["a.pak"]["size"] = 5;
  OfferVersion(MapOf(kOffered, offered_), offered_);
  const std::string patchFolder = std::string(kPreFolder) + "patchs/" + kInstalled + "/";
  server_.AddFile(patchFolder + "patch_list.txt", Json::FastWriter().write(patchList));
  server_.AddFile(patchFolder + "ZEPH.exe.patch", "present");

  Start();
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(FileBytes(VersionFolder() + Md5Text(offered_.at("a.pak"))), offered_.at("a.pak")) << "fetched whole";
  EXPECT_EQ(server_.RequestCount(patchFolder + "a.pak.patch"), 0);
  EXPECT_FALSE(fs::exists("patched"));
  EXPECT_EQ(GameCodes(), (std::vector<int64_t>{3, 4}));
}

// The offer is still looked up and its version folder made, but the run ends with page notice (1,
// 0) in place of (2, 1), and the game hears nothing.
TEST_F(PreDownloadTest, AnOfferTheUserHasNotAskedForIsOnlyAnnounced) {
  model().preDownloadWanted = false;
  OfferVersion(MapOf(kOffered, offered_), offered_);
  Start();
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(Pages(), (std::vector<std::pair<int64_t, int64_t>>{{2, 0}, {1, 0}}));
  EXPECT_TRUE(GameCodes().empty());
  EXPECT_EQ(StoredNames(), std::vector<std::string>{kOffered}) << "an empty version folder";
  EXPECT_EQ(server_.RequestCount(std::string(kPreFolder) + "a.pak"), 0);
  EXPECT_TRUE(model().preDownloadFolders.empty());
}

TEST_F(PreDownloadTest, ACheckPausesItAndALaterStartFetchesOnlyWhatIsMissing) {
  const std::string bPath = std::string(kPreFolder) + "b.pak";
  constexpr int64_t kArrived = 1000;
  // The server sends 1000 of the 5000 bytes and then hangs, for one request only, so that the
  // request after the restart is served normally.
  server_.AddFault(testsupport::HttpFaultRule::Stall(bPath, kArrived, 1));
  OfferVersion(MapOf(kOffered, offered_), offered_);
  Start();
  // a.pak is in, b.pak has its first bytes and hangs.
  ASSERT_TRUE(RunUntil([] {
    // Both conditions are needed: pending drops to 1 when a.pak is done, however little of b.pak
    // has come, and 3000 + 1000 = 4000 bytes prove that the stalled part is in as well. The slot
    // may be empty, hence the null test.
    const auto* machine = static_cast<const PreDownloadState*>(LauncherData::Instance().PreDownloadMachine());
    return machine && machine->pending == 1 &&
           DownloadManager::Instance().downloadedBytes() >= static_cast<int64_t>(3000 + kArrived);
  }));
  ASSERT_EQ(server_.StallCount(), 1);

  // A check starts: the pre-download pauses and leaves its slot.
  worker_.RunAndWait([] { model().ChangeState(std::make_unique<PrepareState>(kGameStage)); });
  EXPECT_EQ(model().PreDownloadMachine(), nullptr);
  EXPECT_TRUE(model().preDownloadWanted) << "the user had it running: it is started again later";
  EXPECT_EQ(Pages().back(), (std::pair<int64_t, int64_t>{-1, -1}));
  EXPECT_EQ(GameCodes(), (std::vector<int64_t>{3, 2}));
  // What a resume needs stays on disk: the partial file's record and the map under its temporary
  // name. The map gets its final name only when every file is in, so that name marks a complete
  // pre-download.
  EXPECT_TRUE(fs::exists(VersionFolder() + Md5Text(offered_.at("b.pak")) + ".cfg"));
  EXPECT_TRUE(fs::exists(VersionFolder() + "tmp_predownload_version_map.txt"));
  EXPECT_FALSE(fs::exists(VersionFolder() + "predownload_version_map.txt"));

  // The worker starts again with a fresh download manager, and the pre-download with it.
  worker_.RunAndWait([] {
    model().ResetUpdateState();
    model().InitUpdateState();
  });
  Start();
  ASSERT_TRUE(RunToEnd());

  EXPECT_EQ(FileBytes(VersionFolder() + Md5Text(offered_.at("b.pak"))), offered_.at("b.pak"));
  EXPECT_TRUE(fs::exists(VersionFolder() + "predownload_version_map.txt"));
  EXPECT_EQ(server_.RequestCount(std::string(kPreFolder) + "a.pak"), 1) << "a.pak was in already";
  const std::vector<testsupport::HttpRequest> bRequests = server_.RequestsFor(bPath);
  ASSERT_EQ(bRequests.size(), 2u);
  // rfind from position 0 tests for a prefix: the second request has to begin with "bytes=1000-",
  // while the end of the range is left open to the segment size.
  EXPECT_EQ(bRequests[1].range.rfind("bytes=" + std::to_string(kArrived) + "-", 0), 0u) << bRequests[1].range;
  EXPECT_EQ(GameCodes(), (std::vector<int64_t>{3, 2, 3, 4}));
}

// A missing offer is no error: "get/urls" is asked once as the fallback, then the machine leaves
// its slot with page notice (0, 0), no box and the request taken back.
TEST_F(PreDownloadTest, WithoutPreDownloadHostsAnywhereItEndsSilently) {
  // No "pre_download" answer; "get/urls" names content servers but no "PreDlcAddr".
  AnswerDirectory(GameAnswer());
  Start();
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(server_.RequestCount(std::string(kGateFolder) + "get/urls"), 1);
  EXPECT_EQ(Pages(), (std::vector<std::pair<int64_t, int64_t>>{{2, 0}, {0, 0}}));
  EXPECT_TRUE(GameCodes().empty());
  ui_.RunAndWait();
  EXPECT_TRUE(boxes_.empty());
  EXPECT_FALSE(model().preDownloadWanted);
}

TEST_F(PreDownloadTest, TheGetUrlsHostsServeWhenThePreDownloadQueryHasNone) {
  Json::Value others;
  others["PreDlcAddr"] = server_.Url(kPreFolder);
  Json::Value answer;
  answer["DlcAddr"] = ContentUrl();
  // "Others" is again JSON text inside a string, so the inner object is written out first and then
  // added as a value.
  answer["Others"] = Json::FastWriter().write(others);
  AnswerDirectory(Json::FastWriter().write(answer));
  server_.AddFile(std::string(kPreFolder) + "version_map.txt", MapOf(kOffered, offered_));
  for (const auto& [path, bytes] : offered_) server_.AddFile(kPreFolder + path, bytes);

  Start();
  ASSERT_TRUE(RunToEnd());
  EXPECT_TRUE(fs::exists(VersionFolder() + "predownload_version_map.txt"));
  EXPECT_EQ(GameCodes(), (std::vector<int64_t>{3, 4}));
}

// Each case breaks one rule and keeps the rest valid, so the text in the box shows which rule
// refused it. With an update pending the offer must match it: against 10077_0_3, offering
// 10077_0_2 is outdated and 10077_0_4 comes too early. The climbing names would end at "x" and
// "escape" in the working directory, which are looked for afterwards.
TEST_F(PreDownloadTest, AnOfferThatCannotBeTakenIsRefusedWithNothingWritten) {
  std::map<std::string, std::string> badDigest = offered_;
  const struct {
    const char* name;
    std::string version;
    std::string target;  // the update the servers offer now ("" for none pending)
    std::string badEntryDigest;
    std::string shown;
  } cases[] = {
      {"a parent folder as version", "../x", "", "", "PreDlc check failed:-2"},
      {"a version leaving its folder", "10077_0_2/../../../x", "", "", "invalid version 10077_0_2/../../../x"},
      {"a digest naming a path", kOffered, "", "../../../escape", "invalid md5 of b.pak"},
      {"a digest too short", kOffered, "", "0123456789abcdef", "invalid md5 of b.pak"},
      {"older than the pending update", kOffered, "10077_0_3", "", "STRING_ERROR_DLC_OUTDATED"},
      {"newer than the pending update", "10077_0_4", "10077_0_3", "", "STRING_ERROR_DLC_FIRST"},
      {"not newer than the installed game", kInstalled, "", "", "STRING_ERROR_DLC_LAST"},
      {"no version", "", "", "", "PreDlc check failed:0"},
  };
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.name);
    // No pending update is expressed as a remote version equal to the installed one, not as an
    // empty string.
    const std::string target = entry.target.empty() ? kInstalled : entry.target;
    model().ChangeVersions([&](VersionStrings& versions) { versions.remoteGameVersion = target; });
    Json::Value map;
    // The map is parsed back so that a single digest can be replaced while all other entries stay
    // valid.
    Json::Reader().parse(MapOf(entry.version, offered_), map);
    if (!entry.badEntryDigest.empty()) map["list"]["b.pak"]["md5"] = entry.badEntryDigest;
    OfferVersion(Json::FastWriter().write(map), offered_);
    // The checks below count the boxes and look at the last page notice, so nothing of the
    // previous case may remain.
    boxes_.clear();
    windows_.Clear();

    Start();
    ASSERT_TRUE(RunUntil([] {
      const auto* machine = static_cast<const PreDownloadState*>(LauncherData::Instance().PreDownloadMachine());
      return machine && machine->step == kPreDownloadIdle;
    }));
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_NE(boxes_[0].detailText.find(std::wstring(entry.shown.begin(), entry.shown.end())), std::wstring::npos)
        << std::string(boxes_[0].detailText.begin(), boxes_[0].detailText.end());
    EXPECT_EQ(StoredNames(), std::vector<std::string>{}) << "no folder, no map, no file";
    EXPECT_FALSE(fs::exists("x"));
    EXPECT_FALSE(fs::exists("escape"));
    EXPECT_EQ(Pages().back(), (std::pair<int64_t, int64_t>{0, 0}));
    EXPECT_TRUE(GameCodes().empty());

    // The box's confirmation removes the machine.
    boxes_[0].callback(1);
    // The confirmation is carried out on the worker, so its queue is drained before the slot is
    // checked.
    worker_.RunAndWait();
    EXPECT_EQ(model().PreDownloadMachine(), nullptr);
    // The next case must again start as one the user asked for; otherwise its offer would only be
    // announced and the wait for the idle step would run out.
    model().preDownloadWanted = true;
  }
  EXPECT_EQ(server_.RequestCount(std::string(kPreFolder) + "a.pak"), 0);
  EXPECT_EQ(server_.RequestCount(std::string(kPreFolder) + "b.pak"), 0);
}

TEST_F(PreDownloadTest, WithoutAContentServerTheProbeEndsThePreDownload) {
  OfferVersion(MapOf(kOffered, offered_), offered_);
  Start();
  // The offered map is in; then the content servers are forgotten before the probe.
  ASSERT_TRUE(RunUntil([] {
    const auto* machine = static_cast<const PreDownloadState*>(LauncherData::Instance().PreDownloadMachine());
    return machine && machine->step == kPreDownloadFiles;
  }));
  // RunUntil stopped right at the files step, so the list is emptied before the next tick can
  // probe a server. It is done on the worker, the thread that pumps the manager.
  worker_.RunAndWait([] { DownloadManager::Instance().SetDlcUrls({}); });
  ASSERT_TRUE(RunUntil([] {
    const auto* machine = static_cast<const PreDownloadState*>(LauncherData::Instance().PreDownloadMachine());
    return machine && machine->step == kPreDownloadIdle;
  }));
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_NE(boxes_[0].detailText.find(L"ProbeFile URL is empty"), std::wstring::npos);
  EXPECT_EQ(server_.RequestCount(std::string(kPreFolder) + "b.pak"), 0);
}

TEST_F(PreDownloadTest, AFailedFileEndsThePreDownloadAndStopsTheOtherTransfers) {
  const std::string aPath = std::string(kPreFolder) + "a.pak";
  // a.pak hangs after 100 bytes and is still open when b.pak fails with "not found", so the error
  // has a running transfer to stop.
  server_.AddFault(testsupport::HttpFaultRule::Stall(aPath, 100, 1));
  server_.AddFault(testsupport::HttpFaultRule::NotFound(std::string(kPreFolder) + "b.pak"));
  OfferVersion(MapOf(kOffered, offered_), offered_);
  Start();
  ASSERT_TRUE(RunUntil([] {
    const auto* machine = static_cast<const PreDownloadState*>(LauncherData::Instance().PreDownloadMachine());
    return machine && machine->step == kPreDownloadIdle;
  }));
  ASSERT_EQ(boxes_.size(), 1u) << "the error waits for the user";
  EXPECT_EQ(Pages().back(), (std::pair<int64_t, int64_t>{0, 0}));
  EXPECT_FALSE(fs::exists(VersionFolder() + "predownload_version_map.txt"));

  // The stalled a.pak no longer holds its file: a new download of it starts at once and ends.
  static std::atomic<int32_t> refetched{1};
  // 1 stands for "no result yet" and 0 is the success expected below. A static is initialised only
  // once per process, so a repeated run of the test needs this assignment.
  refetched = 1;
  const std::string aDigest = Md5Text(offered_.at("a.pak"));
  worker_.RunAndWait([&] {
    // Same target path and digest as the stalled transfer, with a.pak's size of 3000. If the old
    // transfer still held the file, this one could not finish.
    DownloadManager::Instance().DownloadFile(
        "a.pak", PreDownloadVersionFile(kOffered, aDigest), aDigest, 3000,
        [](int32_t, int32_t code, const std::string&, const std::string&) { refetched = code; }, nullptr, 0);
  });
  ASSERT_TRUE(RunUntil([] { return refetched != 1; }));
  EXPECT_EQ(refetched, 0);
  EXPECT_EQ(FileBytes(VersionFolder() + aDigest), offered_.at("a.pak"));
}

}  // namespace

namespace {

// The update to the offered version, once it is released, on the content servers (whole files:
// PatchOption 0).
class PreDownloadTakeOverTest : public PreDownloadTest {
 protected:
  void SetUp() override {
    PreDownloadTest::SetUp();
    // Recorded states show where the update ends, but downloading uses the real state, as that is
    // where the pre-downloaded files are taken over. The pause is set again because this is a new
    // set of states.
    LaterStates later = RecordedLaterStates();
    later.makeDownloadFilesState = [](int32_t stage) -> std::unique_ptr<State> {
      return std::make_unique<DownloadFilesState>(stage);
    };
    later.interruptPreDownload = &PausePreDownloadForCheck;
    SetLaterStates(later);
    // The base fixture installs the version map; the update also needs the old files themselves,
    // as the finished tree is compared as a whole.
    updatetest::WriteTree("game", installed_);
    OfferVersion(MapOf(kOffered, offered_), offered_);
    AnswerDirectory(GameAnswer());
    // The released version has the same map and bytes as the offer but lies in another folder of
    // the server, so the request counts tell which source a file came from.
    ServeContent("version_map.txt", MapOf(kOffered, offered_));
    for (const auto& [path, bytes] : offered_) ServeContent(path, bytes);
  }

  // The released update runs as a game check until the game may start (bounded).
  bool RunReleasedUpdate() {
    worker_.RunAndWait([] { model().ChangeState(std::make_unique<PrepareState>(kGameStage)); });
    // A record of the interruption does not end the wait, but any other one does. Only "enter
    // game" counts as success, so an update that ends in an exception gives false at once instead
    // of using up the limit.
    return RunUntil([this] { return !later_.empty() && later_.back().name != "interrupt pre-download"; }) &&
           later_.back().name == "enter game";
  }

  int ContentRequests(const std::string& path) {
    return server_.RequestCount(std::string(kContentFolder) + path);
  }

  void ExpectOfferedGame() {
    // The version map is not among the offered files, so it is compared on its own.
    EXPECT_EQ(updatetest::ReadTree("game"), offered_);
    EXPECT_EQ(FileBytes("game/version_map.txt"), MapOf(kOffered, offered_));
  }
};

TEST_F(PreDownloadTakeOverTest, TheUpdateTakesEveryPreDownloadedFileWithoutFetchingItAgain) {
  Start();
  ASSERT_TRUE(RunToEnd());
  // Without the finished map the test would exercise the resumed case below instead of the
  // complete one.
  ASSERT_TRUE(fs::exists(VersionFolder() + "predownload_version_map.txt"));

  ASSERT_TRUE(RunReleasedUpdate());
  ExpectOfferedGame();
  EXPECT_EQ(ContentRequests("a.pak"), 0);
  EXPECT_EQ(ContentRequests("b.pak"), 0);
  EXPECT_EQ(server_.RequestCount(std::string(kPreFolder) + "a.pak"), 1);
  EXPECT_EQ(server_.RequestCount(std::string(kPreFolder) + "b.pak"), 1);
  ui_.RunAndWait();
  EXPECT_TRUE(boxes_.empty()) << "a finished pre-download is taken over silently";
}

TEST_F(PreDownloadTakeOverTest, APausedPreDownloadIsResumedByTheUpdateFromWhereItStopped) {
  const std::string bPath = std::string(kPreFolder) + "b.pak";
  constexpr int64_t kArrived = 1000;
  server_.AddFault(testsupport::HttpFaultRule::Stall(bPath, kArrived, 1));
  Start();
  ASSERT_TRUE(RunUntil([] {
    const auto* machine = static_cast<const PreDownloadState*>(LauncherData::Instance().PreDownloadMachine());
    return machine && machine->pending == 1 &&
           DownloadManager::Instance().downloadedBytes() >= static_cast<int64_t>(3000 + kArrived);
  }));

  // The version is released while b.pak is half in: the check pauses the pre-download and the
  // update goes on from its files, after telling the player the pre-download was closed.
  ASSERT_TRUE(RunReleasedUpdate());
  ExpectOfferedGame();
  EXPECT_EQ(ContentRequests("a.pak"), 0);
  const std::vector<testsupport::HttpRequest> bRequests = server_.RequestsFor(std::string(kContentFolder) + "b.pak");
  // One request starting at byte 1000 shows that the partial file and its record moved over
  // together, and that bytes begun on the pre-download host are continued from the content server.
  ASSERT_EQ(bRequests.size(), 1u);
  EXPECT_EQ(bRequests[0].range.rfind("bytes=" + std::to_string(kArrived) + "-", 0), 0u) << bRequests[0].range;
  ui_.RunAndWait();
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].contentKey, kPreDownloadClosedKey);
}

}  // namespace
