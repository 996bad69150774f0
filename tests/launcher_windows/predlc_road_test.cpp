// A real pre-download from a loopback content server, followed in the main window: the idle
// state's poll finds the next version announced, the user confirms the offer in its dialog,
// the engine's own machine and download manager fetch the changed files into the pre-download
// folder while the area shows the progress, a pause holds the transfers until the user
// continues (even the one the server goes on with meanwhile), and the finished page follows. The engine runs on the process's own model, ticked
// on the worker as the program's worker tick does; the clock is manual and moves between ticks.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <json/json.h>

#include "base/md5.h"
#include "launcher/core/download_hooks.h"
#include "launcher/download/download_manager.h"
#include "launcher/update/enter_game_state.h"
#include "launcher/update/pre_download_state.h"
#include "launcher/windows/predlc_form.h"
#include "launcher/windows/size_text.h"
#include "platform/testing/presented_windows.h"
#include "tests/launcher_windows/predlc_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/http_server.h"
#include "tests/support/test_dirs.h"

namespace {

namespace fs = std::filesystem;
using testsupport::FileBytes;
using testsupport::HttpFaultRule;
using windowstest::Reply;

using Files = std::map<std::string, std::string>;

constexpr const char* kInstalled = "1_0_0";
constexpr const char* kOffered = "1_0_1";
constexpr const char* kGateFolder = "/gate/";
constexpr const char* kContentFolder = "/dlc/";
// The pre-download hosts the "pre_download" answer names.
constexpr const char* kPreFolder = "/pre/";
// The big file stops this far into its body until the test lets it go on.
constexpr int64_t kStallAfter = 160 * 1024;
// Bounds only guard against a hung run.
constexpr std::chrono::seconds kRunLimit{60};

std::string RandomBytes(unsigned seed, size_t size) {
  std::mt19937 generator(seed);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(generator() & 0xFF);
  return bytes;
}

std::string Md5Text(const std::string& bytes) {
  Md5Context context;
  context.Update(bytes.data(), bytes.size());
  context.Final();
  return Md5DigestText(context.digest);
}

// A version map in the listed layout.
std::string MapOf(const std::string& version, const Files& files) {
  Json::Value map;
  for (const auto& [path, bytes] : files) {
    map["list"][path]["md5"] = Md5Text(bytes);
    map["list"][path]["size"] = Json::Int64(bytes.size());
  }
  map["version"] = version;
  return Json::writeString(Json::StreamWriterBuilder(), map);
}

const Files& InstalledGame() {
  static const Files files = {
      {"Data/world.pak", RandomBytes(1, 384 * 1024)},
      {"Data/sounds.pak", RandomBytes(2, 96 * 1024)},
      {"config/game.ini", "[game]\nversion=1.0.0\n"},
  };
  return files;
}

// The announced version: the world changed, a new pack, the settings changed, the sounds kept.
const Files& OfferedGame() {
  static const Files files = [] {
    Files offered = InstalledGame();
    offered["Data/world.pak"] = RandomBytes(11, 512 * 1024);
    offered["Data/dlc1.pak"] = RandomBytes(13, 64 * 1024);
    offered["config/game.ini"] = "[game]\nversion=1.0.1\n";
    return offered;
  }();
  return files;
}

const std::vector<std::string> kChanged = {"Data/dlc1.pak", "Data/world.pak", "config/game.ini"};

int64_t ChangedBytes() {
  int64_t total = 0;
  for (const std::string& path : kChanged) total += static_cast<int64_t>(OfferedGame().at(path).size());
  return total;
}

std::string StoredPath(const std::string& bytes) { return std::string("update/predownload/") + kOffered + "/" + Md5Text(bytes); }

class PreDlcRoadTest : public windowstest::PreDlcAreaTest, public testing::WithParamInterface<const wchar_t*> {
 protected:
  // The window works on the process's model, which the engine's states use.
  PreDlcRoadTest() : PreDlcAreaTest(LauncherData::Instance()) {}

  void SetUp() override {
    PreDlcAreaTest::SetUp();
    code_ = GetParam();
    ui_.RunAndWait([this] { model_.ApplyLanguageChange(code_); });
    if (code_ == L"ar") model_.ChangeSettings([](EnvConfig& settings) { settings.languageType = 13; });
    const char* lookDir = std::getenv("CORVANTH_LOOK_DIR");
    lookFolder_ = lookDir ? lookDir : testsupport::TestDir();

    for (const auto& [path, bytes] : InstalledGame()) testsupport::WriteFileBytes(GameFolder() + "/" + path, bytes);
    testsupport::WriteFileBytes(GameFolder() + "/version_map.txt", MapOf(kInstalled, InstalledGame()));
    Serve();

    // The real download manager, its pause, and the real pre-download machine.
    InstallDownloadHooks(model_, modelHooks_);
    modelHooks_.makePreDownloadState = [] { return std::make_unique<PreDownloadState>(); };
    model_.SetHooks(modelHooks_);
    model_.settingOverrides.GateURLs = {server_.Url(kGateFolder)};
    model_.PatchOption = 0;
    worker_.RunAndWait([this] { model_.InitUpdateState(); });
  }
  void TearDown() override {
    server_.ClearFaults();
    server_.ReleaseStalls();
    worker_.RunAndWait([this] { model_.ResetUpdateState(); });
    PreDlcAreaTest::TearDown();
  }

  // The directory service names the content servers, which offer the installed version, and
  // the pre-download hosts, which announce the next one with its files.
  void Serve() {
    Json::Value hosts;
    hosts["VN_pc_addr"].append(server_.Url(kPreFolder));
    Json::Value preDownload;
    preDownload["info"].append(Json::writeString(Json::StreamWriterBuilder(), hosts));
    Answer(std::string(kGateFolder) + "pre_download", Json::writeString(Json::StreamWriterBuilder(), preDownload));
    Json::Value urls;
    urls["DlcAddr"] = server_.Url(kContentFolder);
    Answer(std::string(kGateFolder) + "get/urls", Json::writeString(Json::StreamWriterBuilder(), urls));
    server_.AddFile(std::string(kContentFolder) + "version_map.txt",
                    std::string("{\"version\": {\"md5\": \"") + kInstalled + "\"}}");
    server_.AddFile(std::string(kPreFolder) + "version_map.txt", MapOf(kOffered, OfferedGame()));
    for (const auto& [path, bytes] : OfferedGame()) server_.AddFile(kPreFolder + path, bytes);
  }
  void Answer(const std::string& path, const std::string& body) {
    server_.SetHandler(path, [body](const testsupport::HttpRequest&) {
      testsupport::HttpResponse response;
      response.body = body;
      return response;
    });
  }

  // The worker's tick, as the program runs it, then the clock moves on, until `done` holds on
  // the test's side (bounded); the notices posted meanwhile have been handled when it is asked.
  bool RunUntil(const std::function<bool()>& done) {
    const auto giveUp = std::chrono::steady_clock::now() + kRunLimit;
    while (std::chrono::steady_clock::now() < giveUp) {
      TickWorker();
      if (done()) return true;
      clock_.Advance(std::chrono::milliseconds(20));
    }
    return false;
  }
  // Ticks for `seconds` of the clock.
  void RunFor(int seconds) {
    for (int tick = 0; tick < seconds * 50; ++tick) {
      TickWorker();
      clock_.Advance(std::chrono::milliseconds(20));
    }
  }
  void TickWorker() {
    worker_.RunAndWait([this] {
      model_.TickStates();
      RunDownloadTick(model_);
    });
    ui_.RunAndWait();
  }

  // The main thread's periodic tick of the area.
  void UiTick() { Send(LauncherMessage::UiTick); }

  void Look(const std::string& step) {
    ui_.RunAndWait([this] {
      InvalidateRect(window_, nullptr, FALSE);
      SendMessageW(window_, WM_PAINT, 0, 0);
    });
    const std::string name(code_.begin(), code_.end());
    EXPECT_TRUE(platform::testing::WritePresentedPng(window_, lookFolder_ + "/predlc-road-" + step + "-" + name + ".png"));
  }

  std::wstring Downloading() { return LanguageText(L"STRING_PREDLC_DOWNLOAD"); }
  std::wstring Figures(int64_t done, int64_t total) { return L"(" + SizeText(done) + L"/" + SizeText(total) + L")"; }
  int64_t Done() {
    MainComponents::TabPreDlcDownload* page = DownloadPage();
    int64_t done = -1;
    if (page) ui_.RunAndWait([&] { done = page->doneBytes; });
    return done;
  }
  // The code and the figures the game client is told, its speed answer left out.
  std::vector<Reply> CodeAndSizeToldTheGame() {
    std::vector<Reply> replies = AskAsTheGame();
    if (replies.size() == 3) replies.pop_back();
    return replies;
  }

  testsupport::HttpServer server_;
  std::wstring code_;
  std::string lookFolder_;
};

TEST_P(PreDlcRoadTest, AnAnnouncedVersionIsOfferedConfirmedFetchedPausedContinuedAndFinished) {
  const int64_t total = ChangedBytes();

  // The idle state polls once the machine has been up longer than its period.
  clock_.Advance(std::chrono::hours(1));
  worker_.RunAndWait([this] { model_.ChangeState(std::make_unique<EnterGameState>()); });
  ASSERT_TRUE(RunUntil([this] { return Page() == 1; })) << "the offer is shown";
  EXPECT_EQ(model_.Versions().preDownloadVersion, kOffered);
  EXPECT_EQ(model_.preDownloadSize.load(), total) << "the changed files, whole";
  EXPECT_EQ(PageText(L"text_info"), LanguageText(L"STRING_PREDLC_BEFORE"));
  EXPECT_NE(ButtonLook().find(L"icon_download"), std::wstring::npos);
  EXPECT_EQ(AskAsTheGame(), Told(1, 0, 0, 0, 0));
  EXPECT_FALSE(fs::exists(std::string("update/predownload/") + kOffered)) << "nothing fetched before the user says so";
  Look("offer");

  // The user asks for it and confirms in the dialog.
  server_.AddFault(HttpFaultRule::Stall(std::string(kPreFolder) + "Data/world.pak", kStallAfter, 1));
  ClickOnPage(L"btn_download_ctrl");
  HWND dialog = FindWindowW(PreDlcForm::kClassName, nullptr);
  ASSERT_NE(dialog, nullptr);
  Settle();
  platform::testing::Click(CentreInWindow(dialog, L"btn_confirm"));
  ui_.RunAndWait([] { platform::testing::PumpMessages(); });
  Settle();
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_TRUE(model_.preDownloadWanted.load());
  worker_.RunAndWait();
  ui_.RunAndWait();
  EXPECT_EQ(Page(), 2);
  EXPECT_EQ(PageText(L"text_title"), LanguageText(L"STRING_CHECK_ASSET")) << "the machine checks first";

  // The transfers: the small files come in, the big one stops in its middle.
  const auto stored = [](const std::string& path) { return fs::exists(StoredPath(OfferedGame().at(path))); };
  ASSERT_TRUE(RunUntil([&] {
    return server_.StallCount() == 1 && stored("Data/dlc1.pak") && stored("config/game.ini") && Done() > 0;
  })) << server_.StallCount() << stored("Data/dlc1.pak") << stored("config/game.ini") << Done() << " step "
      << model_.preDownloadStep.load() << " page " << Page() << " requests " << server_.Requests().size();
  // The figures are sent at most once a second of the clock, as bytes come in.
  RunFor(2);
  const int64_t done = Done();
  EXPECT_GT(done, 0);
  EXPECT_LT(done, total);
  EXPECT_EQ(PageText(L"text_title"), Downloading());
  EXPECT_EQ(DownloadPage()->totalBytes, total);
  EXPECT_EQ(DownloadPage()->sizeText, Figures(done, total));
  if (code_ == L"en") {
    EXPECT_EQ(PageText(L"text_info"), std::to_wstring(done * 100 / total) + L"%");
  }
  EXPECT_NE(ButtonLook().find(L"icon_pause"), std::wstring::npos);
  EXPECT_EQ(CodeAndSizeToldTheGame(), (std::vector<Reply>{{LauncherMessage::PreDownloadCode, 0, 3},
                                                           {LauncherMessage::PreDownloadSize, uint64_t(total), done}}));
  // The title's dots move with the area's ticks.
  UiTick();
  EXPECT_EQ(PageText(L"text_title"), Downloading() + L".");
  UiTick();
  EXPECT_EQ(PageText(L"text_title"), Downloading() + L"..");
  Look("downloading");

  // Paused by the user.
  ClickOnPage(L"btn_download_ctrl");
  worker_.RunAndWait();
  ui_.RunAndWait();
  EXPECT_TRUE(DownloadManager::Instance().IsPaused());
  EXPECT_EQ(PageText(L"text_title"), LanguageText(L"STRING_PREDLC_PAUSE"));
  EXPECT_NE(ButtonLook().find(L"icon_continue"), std::wstring::npos);
  EXPECT_EQ(DownloadPage()->speedText, L"0KB/S");
  EXPECT_EQ(DownloadPage()->timeText, L"--:--:--");
  EXPECT_EQ(CodeAndSizeToldTheGame(), (std::vector<Reply>{{LauncherMessage::PreDownloadCode, 0, 2},
                                                           {LauncherMessage::PreDownloadSize, uint64_t(total), done}}));
  // The server lets the big file go on while paused: nothing of it is taken until the user
  // continues, on the page, in the manager's count or on disk.
  const std::string partial = StoredPath(OfferedGame().at("Data/world.pak"));
  const std::string partialBytes = FileBytes(partial);
  const int64_t counted = DownloadManager::Instance().downloadedBytes();
  server_.ReleaseStalls();
  RunFor(2);
  UiTick();
  EXPECT_EQ(Done(), done);
  EXPECT_EQ(DownloadManager::Instance().downloadedBytes(), counted);
  EXPECT_EQ(FileBytes(partial), partialBytes) << "nothing is written while paused";
  EXPECT_LT(partialBytes.size(), OfferedGame().at("Data/world.pak").size());
  EXPECT_TRUE(DownloadManager::Instance().IsPaused());
  EXPECT_NE(model_.PreDownloadMachine(), nullptr);
  EXPECT_EQ(PageText(L"text_title"), LanguageText(L"STRING_PREDLC_PAUSE")) << "the title rests while paused";
  Look("paused");

  // Continued: the rest comes in on the same request and the machine finishes.
  ClickOnPage(L"btn_download_ctrl");
  worker_.RunAndWait();
  ui_.RunAndWait();
  EXPECT_FALSE(DownloadManager::Instance().IsPaused()) << "the button answers again once the pause is confirmed";
  ASSERT_TRUE(RunUntil([this] { return model_.PreDownloadMachine() == nullptr && Page() == 3; }));
  EXPECT_EQ(PageText(L"text_info"), LanguageText(L"STRING_PREDLC_FINISH"));
  EXPECT_EQ(AskAsTheGame(), Told(4, 0, 0, 0, 0));
  Look("finished");

  // Every changed file is stored under its digest, with the offered map marked complete;
  // nothing of the unchanged one, and the game folder as it was.
  for (const std::string& path : kChanged) {
    EXPECT_EQ(FileBytes(StoredPath(OfferedGame().at(path))), OfferedGame().at(path)) << path;
  }
  const std::string folder = std::string("update/predownload/") + kOffered;
  EXPECT_EQ(FileBytes(folder + "/predownload_version_map.txt"), MapOf(kOffered, OfferedGame()));
  size_t entries = 0;
  for (const auto& entry : fs::directory_iterator(folder)) entries += entry.is_regular_file() ? 1 : 0;
  EXPECT_EQ(entries, kChanged.size() + 1) << "no resume record or partial map is left";
  EXPECT_EQ(server_.RequestCount(std::string(kPreFolder) + "Data/sounds.pak"), 0);
  EXPECT_EQ(server_.RequestCount(std::string(kPreFolder) + "Data/world.pak"), 1) << "the pause kept the transfer";
  for (const auto& [path, bytes] : InstalledGame()) EXPECT_EQ(FileBytes(GameFolder() + "/" + path), bytes) << path;
  EXPECT_EQ(model_.preDownloadFolders, std::vector<std::string>{kOffered});
  EXPECT_TRUE(messageBoxes_.empty());
}

INSTANTIATE_TEST_SUITE_P(Languages, PreDlcRoadTest, testing::Values(L"en", L"ar"),
                         [](const testing::TestParamInfo<const wchar_t*>& info) {
                           const std::wstring code = info.param;
                           return std::string(code.begin(), code.end());
                         });

}  // namespace
