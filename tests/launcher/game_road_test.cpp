// The whole road with real parts: launcher.exe as a process, a sample game built by
// tools/make-sample-content with real patches, served over loopback, and the stand-in game
// client ZEPH.exe, which the launcher starts once the game is current.
#include <gtest/gtest.h>
#include <json/json.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/md5.h"
#include "launcher/core/launcher_message.h"
#include "launcher/windows/msg_box.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/text.h"
#include "platform/testing/files.h"
#include "tests/launcher/launcher_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/http_server.h"
#include "tests/support/test_dirs.h"

namespace {

namespace fs = std::filesystem;
using launchertest::Eventually;
using launchertest::LauncherProcess;
using testsupport::FileBytes;
using testsupport::HttpFaultRule;
using testsupport::HttpServer;
using testsupport::WriteFileBytes;

constexpr const char* kGameFolderName = "Corvanth Game";
// The big files of these tests are all zeros, kept sparse on disk; their digests are known.
constexpr int64_t kTwoGiB = int64_t{2} << 30;
constexpr int64_t kThreeGiB = int64_t{3} << 30;
constexpr int64_t kFourGiBAndOneMiB = (int64_t{4} << 30) + (int64_t{1} << 20);
constexpr const char* kZerosOfTwoGiB = "a981130cf2b7e09f4686dc273cf7187e";
constexpr const char* kZerosOfThreeGiB = "c698c87fb53058d493492b61f4c74189";
constexpr const char* kZerosOfFourGiBAndOneMiB = "bb5f534251d9b95ad40b14d16f88f709";
// Files from this size on are taken for such zeros.
constexpr int64_t kBigFile = int64_t{1} << 30;
constexpr const char* kRecordVariable = "ZEPH_RECORD_FILE";
// The sample game's biggest file, in KiB: big enough for a patch to be much smaller than it.
constexpr const char* kSampleSizeKib = "64";
// How long a game check may take to leave a trace before it is asked for again.
constexpr std::chrono::milliseconds kTraceWait{2000};

// A file of `size` zero bytes that takes no room (the file system keeps it sparse).
void WriteZeros(const std::string& path, int64_t size) {
  fs::create_directories(fs::path(path).parent_path());
  WriteFileBytes(path, "");
  fs::resize_file(path, static_cast<uintmax_t>(size));
}

std::string Md5OfFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::string md5;
  int64_t size = 0;
  return file.is_open() && Md5OfStream(file, md5, size) ? md5 : "";
}

// The files of a folder by their relative paths, leaving out the folders named.
std::vector<std::string> FilesBelow(const std::string& folder, const std::vector<std::string>& leftOut) {
  std::vector<std::string> files;
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
    const std::string relative = fs::relative(it->path(), folder).string();
    if (it->is_directory()) {
      for (const std::string& name : leftOut) {
        if (relative == name) it.disable_recursion_pending();
      }
      continue;
    }
    files.push_back(relative);
  }
  std::sort(files.begin(), files.end());
  return files;
}

// nginx serving a folder while it lives (tools/serve-folder); no URL when it could not start.
class Nginx {
 public:
  Nginx(const std::string& folder, const std::string& state) : state_(state) {
    if (std::system((kServe + "start '" + folder + "' '" + state + "' >/dev/null").c_str()) != 0) return;
    url_ = FileBytes(state + "/url");
    url_ = url_.substr(0, url_.find('\n'));
  }
  ~Nginx() {
    if (!url_.empty()) std::system((kServe + "stop '" + state_ + "'").c_str());
  }
  Nginx(const Nginx&) = delete;
  Nginx& operator=(const Nginx&) = delete;

  const std::string& url() const { return url_; }

 private:
  inline static const std::string kServe = "'" CORVANTH_SOURCE_DIR "/tools/serve-folder' ";
  std::string state_;
  std::string url_;
};

class GameRoadTest : public testing::Test {
 protected:
  void SetUp() override {
    content_ = testsupport::TestDir() + "/content";
    game_ = testsupport::WorkDir() + "/" + kGameFolderName;
    record_ = testsupport::TestDir() + "/zeph_record.json";
    fs::create_directories(content_);
    StartServer(0);
    const std::string command = "python3 '" CORVANTH_SOURCE_DIR "/tools/make-sample-content' --bin '" +
                                testsupport::BinDir() + "' --size-kib " + kSampleSizeKib + " '" +
                                server_->BaseUrl() + "' '" + content_ + "' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    setenv(kRecordVariable, record_.c_str(), 1);
    // The launcher works in its own folder, the test's working directory.
    WriteFileBytes("save/setting.json", "{\"GateURLs\": [\"" + server_->BaseUrl() + "/gate/\"]}");
  }
  void TearDown() override { unsetenv(kRecordVariable); }

  void StartServer(uint16_t port) {
    server_ = std::make_unique<HttpServer>(port);
    server_->ServeFolder(content_);
  }

  // The directory service's answer from now on: "1_0_1" offers that version with patches,
  // "1_0_1-whole" without.
  void Offer(const std::string& answer) {
    fs::copy_file(content_ + "/gate/answers/" + answer + ".json", content_ + "/gate/get/urls",
                  fs::copy_options::overwrite_existing);
  }

  // A game installed earlier: the version's files and its map, as a finished update leaves them.
  void Install(const std::string& version) {
    const std::string published = content_ + "/game/" + version;
    for (const std::string& file : FilesBelow(published, {"patchs"})) {
      const std::string source = published + "/" + file;
      if (static_cast<int64_t>(fs::file_size(source)) >= kBigFile) {
        WriteZeros(game_ + "/" + file, static_cast<int64_t>(fs::file_size(source)));
        continue;
      }
      fs::create_directories(fs::path(game_ + "/" + file).parent_path());
      fs::copy_file(source, game_ + "/" + file, fs::copy_options::overwrite_existing);
    }
  }

  // Every published file of the version, and its map, is in the game folder as published (a
  // big file of zeros has its size; the launcher has checked its digest).
  void ExpectInstalled(const std::string& version) {
    const std::string published = content_ + "/game/" + version;
    for (const std::string& file : FilesBelow(published, {"patchs"})) {
      const uintmax_t size = fs::file_size(published + "/" + file);
      if (static_cast<int64_t>(size) >= kBigFile) {
        EXPECT_EQ(fs::exists(game_ + "/" + file) ? fs::file_size(game_ + "/" + file) : 0, size) << file;
        continue;
      }
      EXPECT_EQ(Md5OfFile(game_ + "/" + file), Md5OfFile(published + "/" + file)) << file;
    }
  }

  // Adds a file to a published version: its bytes beside the version's files and its entry in
  // the version's map.
  void Publish(const std::string& version, const std::string& path, const std::string& bytes) {
    WriteFileBytes(content_ + "/game/" + version + "/" + path, bytes);
    AddToMap(version, path, Md5OfFile(content_ + "/game/" + version + "/" + path), static_cast<int64_t>(bytes.size()));
  }
  // The same for a big file of zeros with its known digest.
  void PublishZeros(const std::string& version, const std::string& path, int64_t size, const std::string& md5) {
    WriteZeros(content_ + "/game/" + version + "/" + path, size);
    AddToMap(version, path, md5, size);
  }
  // The map stores the size as a signed 32-bit value that wraps, as published maps do.
  void AddToMap(const std::string& version, const std::string& path, const std::string& md5, int64_t size) {
    const std::string mapPath = content_ + "/game/" + version + "/version_map.txt";
    Json::Value map;
    Json::CharReaderBuilder reader;
    std::string errors;
    std::istringstream text(FileBytes(mapPath));
    ASSERT_TRUE(Json::parseFromStream(reader, text, &map, &errors)) << errors;
    map["list"][path]["md5"] = md5;
    map["list"][path]["size"] = Json::Int(static_cast<int32_t>(static_cast<uint32_t>(size)));
    WriteFileBytes(mapPath, Json::writeString(Json::StreamWriterBuilder(), map));
  }

  // Starts the launcher and asks it, as the tray menu's "check and play" does, to check the
  // game and then start it. The launcher checks itself first and only shows its window on such
  // a request meanwhile: it is asked again until the game check has left a trace.
  HWND StartLauncherAndPlay() {
    launcher_ = std::make_unique<LauncherProcess>();
    HWND window = launchertest::WaitForLauncherWindow();
    if (!window) return nullptr;
    const std::string installedMap = Md5OfFile(game_ + "/version_map.txt");
    const bool started = Eventually([&] {
      PostMessageW(window, LauncherMessage::ShowMain, kShowMainThenGameCheck, kShowMainEnterGame);
      return Eventually([&] { return GameCheckSeen(installedMap); }, kTraceWait);
    });
    return started ? window : nullptr;
  }

  // The game check's traces: the fetched map kept while the update runs, the installed map
  // changed, or the game started.
  bool GameCheckSeen(const std::string& installedMapBefore) const {
    return fs::exists(game_ + "/tmp_version_map.txt") || Md5OfFile(game_ + "/version_map.txt") != installedMapBefore ||
           fs::exists(record_);
  }

  // Whether the game client has heard all the launcher's answers; its record then.
  bool GameClientFinished(Json::Value& record) const {
    Json::CharReaderBuilder reader;
    std::string errors;
    std::ifstream file(record_);
    return file.is_open() && Json::parseFromStream(reader, file, &record, &errors) && record["finished"].asBool();
  }

  // The game client's record once it has heard all the launcher's answers; null when it was
  // not started.
  Json::Value WaitForGameClient() {
    Json::Value record;
    Eventually([&] { return GameClientFinished(record); });
    return record;
  }

  // The game client ran in the game folder, with the installed map's digest on its command line.
  void ExpectGameStarted() {
    const Json::Value record = WaitForGameClient();
    ASSERT_TRUE(record.isObject()) << "the game client was not started";
    ASSERT_EQ(record["arguments"].size(), 2u) << record["commandLine"].asString();
    EXPECT_EQ(record["arguments"][0].asString(),
              platform::Utf8FromWide(platform::WindowsPathFromHost(game_ + "/ZEPH.exe")));
    EXPECT_EQ(record["arguments"][1].asString(), Md5OfFile(game_ + "/version_map.txt"));
    EXPECT_EQ(fs::canonical(record["workingDirectory"].asString()), fs::canonical(game_));
    EXPECT_TRUE(record["launcherFound"].asBool());
    EXPECT_EQ(record["answers"].size(), 4u) << "the launcher answers the game's questions";
  }

  void StopLauncher(HWND window) {
    PostMessageW(window, LauncherMessage::ExitLauncher, 0, 0);
    EXPECT_EQ(launcher_->Wait(), 0);
  }

  int Requests(const std::string& path) const { return server_->RequestCount(path); }

  std::string content_;
  std::string game_;
  std::string record_;
  std::unique_ptr<HttpServer> server_;
  std::unique_ptr<LauncherProcess> launcher_;
};

TEST_F(GameRoadTest, AFirstInstallFetchesEveryFileAndStartsTheGame) {
  Offer("1_0_0");
  HWND window = StartLauncherAndPlay();
  ASSERT_NE(window, nullptr);
  ExpectGameStarted();
  ExpectInstalled("1_0_0");
  EXPECT_EQ(Requests("/game/1_0_0/Data/world.pak"), 1);
  EXPECT_EQ(FindWindowW(MsgBox::kClassName, nullptr), nullptr) << "nothing went wrong";
  // The launcher's files for the game went into the game's own "save" folder.
  EXPECT_TRUE(fs::exists(game_ + "/save/TransToGame"));
  EXPECT_FALSE(fs::exists("save/TransToGame"));
  StopLauncher(window);
}

TEST_F(GameRoadTest, AnUpdateAppliesPatchesWhereTheServerOffersThem) {
  Install("1_0_0");
  Offer("1_0_1");
  HWND window = StartLauncherAndPlay();
  ASSERT_NE(window, nullptr);
  ExpectGameStarted();
  ExpectInstalled("1_0_1");
  EXPECT_EQ(Requests("/game/1_0_1/patchs/1_0_0/Data/world.pak.patch"), 1);
  EXPECT_EQ(Requests("/game/1_0_1/Data/world.pak"), 0);
  EXPECT_EQ(Requests("/game/1_0_1/Data/dlc1.pak"), 1) << "a new file comes whole";
  EXPECT_EQ(Requests("/game/1_0_1/Data/sounds.pak"), 0) << "an unchanged file stays";
  StopLauncher(window);
}

TEST_F(GameRoadTest, WithPatchesOffAnUpdateFetchesWholeFiles) {
  Install("1_0_0");
  Offer("1_0_1-whole");
  HWND window = StartLauncherAndPlay();
  ASSERT_NE(window, nullptr);
  ExpectGameStarted();
  ExpectInstalled("1_0_1");
  EXPECT_EQ(Requests("/game/1_0_1/Data/world.pak"), 1);
  EXPECT_EQ(Requests("/game/1_0_1/patchs/1_0_0/Data/world.pak.patch"), 0);
  EXPECT_EQ(Requests("/game/1_0_1/Data/sounds.pak"), 0);
  StopLauncher(window);
}

// A repair removes the installed map: the check then hashes what the folder holds and fetches
// only what differs from the published version.
TEST_F(GameRoadTest, ARepairFetchesTheCorruptedFileAgain) {
  Install("1_0_1");
  fs::remove(game_ + "/version_map.txt");
  std::string world = FileBytes(game_ + "/Data/world.pak");
  world[world.size() / 2] ^= 0x5a;
  WriteFileBytes(game_ + "/Data/world.pak", world);
  Offer("1_0_1");
  HWND window = StartLauncherAndPlay();
  ASSERT_NE(window, nullptr);
  ExpectGameStarted();
  ExpectInstalled("1_0_1");
  EXPECT_EQ(Requests("/game/1_0_1/Data/world.pak"), 1);
  EXPECT_EQ(Requests("/game/1_0_1/Data/ui.pak"), 0);
  StopLauncher(window);
}

// The server goes away in the middle of a download: the check fails with a retry offered, and
// once the server is back the retry finishes the install.
TEST_F(GameRoadTest, AfterTheServerDiesTheRetryFinishesTheInstall) {
  Offer("1_0_0");
  server_->AddFault(HttpFaultRule::Stall("/game/1_0_0/Data/world.pak", 4096));
  HWND window = StartLauncherAndPlay();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(server_->WaitForStalls(1));
  const uint16_t port = server_->Port();
  server_->Stop();

  HWND box = nullptr;
  ASSERT_TRUE(Eventually([&] { return (box = FindWindowW(MsgBox::kClassName, nullptr)) != nullptr; }))
      << "the failure offers a retry";
  EXPECT_FALSE(fs::exists(record_)) << "no game without its files";
  StartServer(port);
  // Enter on the focused "btn_yes", "Retry".
  PostMessageW(box, WM_KEYDOWN, VK_RETURN, 0);
  ExpectGameStarted();
  ExpectInstalled("1_0_0");
  StopLauncher(window);
}

// Files of 2 GiB and more: their version maps store their sizes negative (2 and 3 GiB) or modulo
// 2^32 (4 GiB and more). Such a game updates like any other, its big files unchanged and never
// fetched.
TEST_F(GameRoadTest, AGameWithFilesOf2GiBAndMoreUpdates) {
  for (const char* version : {"1_0_0", "1_0_1"}) {
    PublishZeros(version, "Data/movies2.pak", kTwoGiB, kZerosOfTwoGiB);
    PublishZeros(version, "Data/movies3.pak", kThreeGiB, kZerosOfThreeGiB);
    PublishZeros(version, "Data/movies4.pak", kFourGiBAndOneMiB, kZerosOfFourGiBAndOneMiB);
  }
  Install("1_0_0");
  Offer("1_0_1");
  HWND window = StartLauncherAndPlay();
  ASSERT_NE(window, nullptr);
  ExpectGameStarted();
  ExpectInstalled("1_0_1");
  for (const char* big : {"movies2.pak", "movies3.pak", "movies4.pak"}) {
    EXPECT_EQ(Requests(std::string("/game/1_0_1/Data/") + big), 0) << big;
  }
  EXPECT_EQ(Requests("/game/1_0_1/patchs/1_0_0/Data/world.pak.patch"), 1);
  StopLauncher(window);
}

// A first install of a file of 4 GiB and more from nginx: its map tells its size only modulo
// 2^32, and the download learns the rest from the server's answers.
TEST_F(GameRoadTest, AFileOf4GiBAndMoreInstallsFromNginx) {
  Nginx nginx(content_, testsupport::TestDir() + "/nginx");
  ASSERT_FALSE(nginx.url().empty());
  // The sample again, naming nginx, in the folder it serves.
  const std::string command = "python3 '" CORVANTH_SOURCE_DIR "/tools/make-sample-content' --bin '" +
                              testsupport::BinDir() + "' --size-kib " + kSampleSizeKib + " '" + nginx.url() + "' '" +
                              content_ + "' >/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  PublishZeros("1_0_0", "Data/movies4.pak", kFourGiBAndOneMiB, kZerosOfFourGiBAndOneMiB);
  WriteFileBytes("save/setting.json", "{\"GateURLs\": [\"" + nginx.url() + "/gate/\"]}");
  Offer("1_0_0");

  HWND window = StartLauncherAndPlay();
  ASSERT_NE(window, nullptr);
  // Four GiB take a while; a failure shows its box at once.
  Json::Value record;
  EXPECT_TRUE(Eventually([&] { return GameClientFinished(record) || FindWindowW(MsgBox::kClassName, nullptr); },
                         std::chrono::minutes(20)));
  ASSERT_EQ(FindWindowW(MsgBox::kClassName, nullptr), nullptr) << "the install failed";
  ExpectGameStarted();
  ExpectInstalled("1_0_0");
  StopLauncher(window);
}

// Launches the launcher and asks it to check and play, then waits until the check has either
// started fetching the version (a stalled answer), shown a failure box or started the game.
HWND PlayUntilSettled(std::unique_ptr<LauncherProcess>& launcher, HttpServer& server, const std::string& record) {
  launcher = std::make_unique<LauncherProcess>();
  HWND window = launchertest::WaitForLauncherWindow();
  if (!window) return nullptr;
  const int stallsBefore = server.StallCount();
  const bool settled = Eventually([&] {
    PostMessageW(window, LauncherMessage::ShowMain, kShowMainThenGameCheck, kShowMainEnterGame);
    return Eventually(
        [&] {
          return server.StallCount() > stallsBefore || FindWindowW(MsgBox::kClassName, nullptr) || fs::exists(record);
        },
        kTraceWait);
  });
  return settled ? window : nullptr;
}

// A version whose files are named like the launcher's own records in "update" would have a
// server's file taken for the record: the pending font list would put a server's file into the
// fonts folder and beside the launcher at the next start, the apply record would have files
// skipped and the new map written over old bytes. Such a version is refused before anything is
// fetched, also across a restart in the middle of the update.
TEST_F(GameRoadTest, AVersionNamingTheLaunchersOwnRecordsIsRefused) {
  const std::string fonts = testsupport::SessionDir() + "/drive_c/Windows/Fonts";
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
  } cases[] = {
      {"the pending font list", {{"font_update.txt", R"(["evil.ttf"])"}, {"evil.ttf", "not a font"}}},
      {"the apply record", {{"apply_list.txt", R"({"fileList": ["Data/world.pak"], "version": "1_0_1"})"}}},
  };
  const std::string published = FileBytes(content_ + "/game/1_0_1/version_map.txt");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(game_);
    fs::remove_all("update");
    WriteFileBytes(content_ + "/game/1_0_1/version_map.txt", published);
    for (const auto& [path, bytes] : c.files) Publish("1_0_1", path, bytes);
    Install("1_0_0");
    const std::string installedMap = FileBytes(game_ + "/version_map.txt");
    Offer("1_0_1-whole");

    // The first run is stopped while it fetches (were it to fetch anything).
    server_->AddFault(HttpFaultRule::Stall("/game/1_0_1/Data/world.pak", 4096));
    HWND window = PlayUntilSettled(launcher_, *server_, record_);
    ASSERT_NE(window, nullptr);
    StopLauncher(window);
    server_->ClearFaults();
    server_->ReleaseStalls();

    window = PlayUntilSettled(launcher_, *server_, record_);
    ASSERT_NE(window, nullptr);
    EXPECT_NE(FindWindowW(MsgBox::kClassName, nullptr), nullptr) << "the check fails";
    EXPECT_FALSE(fs::exists(record_)) << "and the game does not start";
    EXPECT_FALSE(fs::exists(fonts + "/evil.ttf"));
    EXPECT_FALSE(fs::exists("evil.ttf"));
    EXPECT_FALSE(fs::exists("update/font_update.txt"));
    EXPECT_FALSE(fs::exists("update/apply_list.txt"));
    EXPECT_EQ(FileBytes(game_ + "/version_map.txt"), installedMap);
    EXPECT_EQ(Md5OfFile(game_ + "/Data/world.pak"), Md5OfFile(content_ + "/game/1_0_0/Data/world.pak"));
    EXPECT_EQ(Requests("/game/1_0_1/Data/world.pak"), 0);
    StopLauncher(window);
  }
}

}  // namespace


namespace {

// How a person answers the launcher's message box, sent to its window from outside as the
// input it would get. The buttons lie where the box's layout puts them (themes/default/msgbox):
// in a 504 x 320 box (the English questions need no more), a row of two 156 x 52 buttons
// centred 36 pixels above the panel's bottom, "btn_yes" first, 10 pixels apart.
enum class BoxAnswer { kClickYes, kDoubleClickYes, kClickNo, kEnter, kEscape, kSystemClose };

POINT ButtonOfTwo(bool yes) {
  constexpr LONG kWidth = 504;
  constexpr LONG kHeight = 320;
  constexpr LONG kCentreToCentre = 156 + 10;
  return POINT{kWidth / 2 + (yes ? -kCentreToCentre : kCentreToCentre) / 2, kHeight - 36 - 52 / 2};
}

void AnswerBox(HWND box, BoxAnswer answer) {
  const auto at = [](POINT point) { return MAKELPARAM(point.x, point.y); };
  const auto click = [&](POINT point, bool twice) {
    PostMessageW(box, WM_MOUSEMOVE, 0, at(point));
    PostMessageW(box, WM_LBUTTONDOWN, MK_LBUTTON, at(point));
    PostMessageW(box, WM_LBUTTONUP, 0, at(point));
    if (!twice) return;
    PostMessageW(box, WM_LBUTTONDBLCLK, MK_LBUTTON, at(point));
    PostMessageW(box, WM_LBUTTONUP, 0, at(point));
  };
  switch (answer) {
    case BoxAnswer::kClickYes: click(ButtonOfTwo(true), false); break;
    case BoxAnswer::kDoubleClickYes: click(ButtonOfTwo(true), true); break;
    case BoxAnswer::kClickNo: click(ButtonOfTwo(false), false); break;
    case BoxAnswer::kEnter: PostMessageW(box, WM_KEYDOWN, VK_RETURN, 0); break;
    case BoxAnswer::kEscape: PostMessageW(box, WM_KEYDOWN, VK_ESCAPE, 0); break;
    case BoxAnswer::kSystemClose: PostMessageW(box, WM_SYSCOMMAND, SC_CLOSE, 0); break;
  }
}

}  // namespace

// The update's disk-space question, asked from the worker while the game's drive has 3 GiB
// free, answered in the launcher's own box as a person would: "Continue" (clicked, double
// clicked or taken with Enter, where the box puts the focus) lets the update go on and start the
// game; "Cancel", Escape and the system close command stop it. The owner comes back enabled
// either way.
TEST_F(GameRoadTest, TheLowDiskQuestionAnsweredInItsBoxDecidesTheUpdate) {
  struct Case {
    const char* name;
    BoxAnswer answer;
    bool goesOn;
  } cases[] = {
      {"click Continue", BoxAnswer::kClickYes, true},  {"double click Continue", BoxAnswer::kDoubleClickYes, true},
      {"Enter", BoxAnswer::kEnter, true},              {"click Cancel", BoxAnswer::kClickNo, false},
      {"Escape", BoxAnswer::kEscape, false},           {"system close", BoxAnswer::kSystemClose, false},
  };
  platform::testing::SetDiskSpace(L'Z', kFourGiBAndOneMiB * 4, kThreeGiB);
  Offer("1_0_1");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Install("1_0_0");
    // A stopped update leaves its fetched map; the next start is told apart by its own.
    fs::remove(game_ + "/tmp_version_map.txt");
    fs::remove(record_);
    HWND window = StartLauncherAndPlay();
    ASSERT_NE(window, nullptr);
    HWND box = nullptr;
    ASSERT_TRUE(Eventually([&] { return (box = FindWindowW(MsgBox::kClassName, nullptr)) != nullptr; }))
        << "the question is asked";
    // Shown over the disabled main window; once the launcher's UI thread answers, it has also
    // painted the box.
    ASSERT_TRUE(Eventually([&] { return IsWindowVisible(box) && !IsWindowEnabled(window); }));
    SendMessageW(box, WM_NULL, 0, 0);
    EXPECT_EQ(GetWindow(box, GW_OWNER), window);
    EXPECT_FALSE(IsWindowEnabled(window));
    AnswerBox(box, c.answer);
    EXPECT_TRUE(Eventually([&] { return !IsWindow(box); })) << "the answer closes the box";
    EXPECT_TRUE(IsWindowEnabled(window));
    if (c.goesOn) {
      ExpectGameStarted();
      ExpectInstalled("1_0_1");
    }
    StopLauncher(window);
    if (!c.goesOn) {
      EXPECT_FALSE(fs::exists(record_)) << "no game after the update was stopped";
      EXPECT_EQ(FileBytes(game_ + "/version_map.txt"), FileBytes(content_ + "/game/1_0_0/version_map.txt"));
    }
  }
}
