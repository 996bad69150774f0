// The main button and the game area of a running launcher.exe, used from outside as a person
// would, against the sample game on the loopback content server: what the window shows is read
// from the texts its paint passes drew (platform/testing/drawn_texts.h), and the buttons are
// clicked where those texts lie.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <json/json.h>

#include "launcher/core/launcher_message.h"
#include "launcher/windows/msg_box.h"
#include "launcher/windows/setup_path_form.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/text.h"
#include "platform/testing/drawn_texts.h"
#include "platform/testing/files.h"
#include "tests/launcher/launcher_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/http_server.h"
#include "tests/support/test_dirs.h"

namespace {

namespace fs = std::filesystem;
using launchertest::Eventually;
using launchertest::LauncherProcess;
using platform::testing::DrawnText;
using testsupport::FileBytes;
using testsupport::HttpFaultRule;
using testsupport::WriteFileBytes;

constexpr const char* kRecordVariable = "ZEPH_RECORD_FILE";
constexpr const char* kMap = "/game/1_0_0/version_map.txt";
constexpr const char* kWorld = "/game/1_0_0/Data/world.pak";
// The English texts of the button and the area (resources/lang/en.ini).
constexpr const wchar_t* kInstall = L"Install";
constexpr const wchar_t* kPlay = L"Play";
constexpr const wchar_t* kPaused = L"Paused";
constexpr const wchar_t* kChecking = L"Checking files";
constexpr const wchar_t* kDownloading = L"Downloading game: ";
constexpr const wchar_t* kSpeed = L"Speed: ";
constexpr const wchar_t* kTimeLeft = L"Time left: ";
constexpr const wchar_t* kPauseMark = L"❚❚";
constexpr const wchar_t* kContinueMark = L"▶";
// The game area's button that picks the folder, shown while the game is not installed.
constexpr const wchar_t* kSetPathMark = L"…";

bool StartsWith(const std::wstring& text, const std::wstring& start) { return text.compare(0, start.size(), start) == 0; }

// Whether a game is running, found as the launcher finds it: by the game's instance mutex.
bool GameRunning() {
  HANDLE probe = CreateMutexW(nullptr, FALSE, kGameInstanceMutex);
  const bool running = GetLastError() == ERROR_ALREADY_EXISTS;
  if (probe) CloseHandle(probe);
  return running;
}

class MainButtonTest : public testing::Test {
 protected:
  void SetUp() override {
    content_ = testsupport::TestDir() + "/content";
    texts_ = testsupport::TestDir() + "/texts";
    game_ = testsupport::TestDir() + "/Corvanth Game";
    record_ = testsupport::TestDir() + "/zeph_record.json";
    fs::create_directories(content_);
    fs::create_directories(texts_);
    server_ = std::make_unique<testsupport::HttpServer>(0);
    server_->ServeFolder(content_);
    const std::string command = "python3 '" CORVANTH_SOURCE_DIR "/tools/make-sample-content' --bin '" +
                                testsupport::BinDir() + "' --size-kib 64 '" + server_->BaseUrl() + "' '" + content_ +
                                "' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    fs::copy_file(content_ + "/gate/answers/1_0_0.json", content_ + "/gate/get/urls", fs::copy_options::overwrite_existing);
    setenv(kRecordVariable, record_.c_str(), 1);
    setenv(platform::testing::kDrawnTextsDirVariable, texts_.c_str(), 1);
    platform::testing::SetDiskSpace(L'Z', int64_t{64} << 30, int64_t{32} << 30);
    WriteFileBytes("save/setting.json", "{\"GateURLs\": [\"" + server_->BaseUrl() + "/gate/\"]}");
    Json::Value settings;
    settings["languageType"] = 0;
    settings["gamePath"] = platform::Utf8FromWide(platform::WindowsPathFromHost(game_));
    settings["closeToHide"] = false;
    settings["autoUpdate"] = true;
    WriteFileBytes("save/EnvConfig.json", Json::writeString(Json::StreamWriterBuilder(), settings));
  }
  void TearDown() override {
    if (main_) PostMessageW(main_, LauncherMessage::ExitLauncher, 0, 0);
    server_->ClearFaults();
    server_->ReleaseStalls();
    if (launcher_) {
      EXPECT_EQ(launcher_->Wait(), 0);
    }
    unsetenv(kRecordVariable);
    unsetenv(platform::testing::kDrawnTextsDirVariable);
  }

  void StartLauncher() {
    main_ = launchertest::StartShownLauncher(launcher_);
    ASSERT_NE(main_, nullptr);
  }

  // The texts as a person reads them: without the marks that keep a run left to right.
  std::vector<DrawnText> Shown() const {
    std::vector<DrawnText> texts = platform::testing::ReadDrawnTextsFile(texts_, main_);
    for (DrawnText& text : texts) {
      std::erase_if(text.text, [](wchar_t c) { return c >= 0x2066 && c <= 0x2069; });
    }
    return texts;
  }
  // The first text shown that starts with `start`.
  std::optional<DrawnText> Find(const std::wstring& start) const {
    for (const DrawnText& text : Shown()) {
      if (StartsWith(text.text, start)) return text;
    }
    return std::nullopt;
  }
  bool Shows(const std::wstring& start) const { return Find(start).has_value(); }
  // The main button's text as drawn in its place, right of the game area.
  std::optional<DrawnText> ButtonText() const {
    for (const DrawnText& text : Shown()) {
      if (text.box.left >= kButtonLeft && text.box.top >= kButtonTop) return text;
    }
    return std::nullopt;
  }
  std::wstring Button() const {
    const std::optional<DrawnText> text = ButtonText();
    return text ? text->text : L"";
  }
  // The texts of the game area, left of the main button.
  std::vector<DrawnText> AreaTexts() const {
    std::vector<DrawnText> area;
    for (const DrawnText& text : Shown()) {
      if (text.box.left < kButtonLeft && text.box.top >= kButtonTop) area.push_back(text);
    }
    return area;
  }
  // Whether the game client ran and heard all the launcher's answers (bounded).
  bool GameClientFinished() const {
    return Eventually([&] {
      Json::Value record;
      Json::CharReaderBuilder reader;
      std::string errors;
      std::ifstream file(record_);
      return file.is_open() && Json::parseFromStream(reader, file, &record, &errors) && record["finished"].asBool() &&
             record["launcherFound"].asBool();
    });
  }
  std::string Dump() const {
    std::string lines;
    for (const DrawnText& text : Shown()) {
      lines += std::to_string(text.box.left) + "," + std::to_string(text.box.top) + " " +
               platform::Utf8FromWide(text.text) + "\n";
    }
    return lines;
  }

  std::string Requested() const {
    std::string paths;
    for (const testsupport::HttpRequest& request : server_->Requests()) paths += request.path + "\n";
    return paths;
  }

  // A click in the middle of a text shown, the pointer coming from elsewhere.
  void Click(const std::wstring& start) {
    const std::optional<DrawnText> text = Find(start);
    ASSERT_TRUE(text) << Dump();
    ClickAt(*text);
  }
  // A click on the main button, where its caption is drawn (the game area may show a text
  // that starts with the same word, such as "Install location").
  void ClickButton() {
    const std::optional<DrawnText> text = ButtonText();
    ASSERT_TRUE(text) << Dump();
    ClickAt(*text);
  }
  void ClickAt(const DrawnText& text) {
    const LPARAM at = MAKELPARAM((text.box.left + text.box.right) / 2, (text.box.top + text.box.bottom) / 2);
    PostMessageW(main_, WM_MOUSEMOVE, 0, MAKELPARAM(10, 300));
    PostMessageW(main_, WM_MOUSEMOVE, 0, at);
    PostMessageW(main_, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(main_, WM_LBUTTONUP, 0, at);
    PostMessageW(main_, WM_MOUSEMOVE, 0, MAKELPARAM(10, 300));
  }

  // The main button lies in the bottom right corner of the 1340-pixel window.
  static constexpr LONG kButtonLeft = 1000;
  static constexpr LONG kButtonTop = 600;

  std::string content_;
  std::string texts_;
  std::string game_;
  std::string record_;
  std::unique_ptr<testsupport::HttpServer> server_;
  std::unique_ptr<LauncherProcess> launcher_;
  HWND main_ = nullptr;
};

// Not installed, checking, downloading, paused, continued, ready and playing, each as the
// button and the area show it; pause and continue clicked in the area.
TEST_F(MainButtonTest, TheButtonAndTheAreaFollowAnInstallFromStartToPlay) {
  // The first check holds on the version's map, then the download on its biggest file.
  server_->AddFault(HttpFaultRule::Stall(kMap, 0, 1));
  server_->AddFault(HttpFaultRule::Stall(kWorld, 4096, 1));
  StartLauncher();

  // Not installed: the button offers the install, the area the folder.
  ASSERT_TRUE(Eventually([&] {
    // The offer of a first install comes up first: it is answered away.
    if (HWND dialog = FindWindowW(SetupPathForm::kClassName, nullptr)) {
      PostMessageW(dialog, WM_KEYDOWN, VK_ESCAPE, 0);
      return false;
    }
    return IsWindowEnabled(main_) && Button() == kInstall && Shows(kSetPathMark);
  })) << Dump();
  EXPECT_FALSE(Shows(kDownloading));

  // One click installs: the check shows, and the button waits while the launcher works.
  ClickButton();
  ASSERT_TRUE(Eventually([&] { return Shows(kChecking); })) << Dump() << Requested();
  EXPECT_EQ(Button(), kPlay) << "the button waits while the launcher works";
  ASSERT_TRUE(server_->WaitForStalls(1));
  server_->ReleaseStalls();

  // Downloading: what is done of the whole, the speed, the time left, and the pause button.
  ASSERT_TRUE(server_->WaitForStalls(2));
  ASSERT_TRUE(Eventually([&] { return Shows(kDownloading) && Shows(kPauseMark) && Shows(kSpeed) && Shows(kTimeLeft); }))
      << Dump();
  EXPECT_FALSE(Shows(kChecking));
  EXPECT_EQ(Button(), kPlay);

  // Paused by a click on the area's button: it offers to continue, the main button says so,
  // and the speed shows nothing moving.
  Click(kPauseMark);
  ASSERT_TRUE(Eventually([&] { return Shows(kContinueMark) && Button() == kPaused; })) << Dump();
  EXPECT_FALSE(Shows(kPauseMark));
  EXPECT_TRUE(Shows(std::wstring(kSpeed) + L"0.00KB/S")) << Dump();
  EXPECT_TRUE(Shows(kDownloading));
  EXPECT_TRUE(Shows(kTimeLeft));

  // Continued by a click on it again: the download page comes back as it was.
  Click(kContinueMark);
  ASSERT_TRUE(Eventually([&] { return Shows(kPauseMark) && Button() == kPlay; })) << Dump();
  EXPECT_FALSE(Shows(kContinueMark));
  EXPECT_TRUE(Shows(kDownloading));

  // The rest comes in on the same request; the install ends and, as the Install click asked,
  // the game starts.
  server_->ReleaseStalls();
  ASSERT_TRUE(GameClientFinished()) << Dump();
  EXPECT_EQ(server_->RequestCount(kWorld), 1) << "the pause kept the transfer";

  // Ready: the game has gone, the button offers to play it and the area is empty.
  ASSERT_TRUE(Eventually([&] {
    return !GameRunning() && Button() == kPlay && AreaTexts().empty();
  })) << Dump();

  // Playing: a click starts the game again, from the installed files without a download.
  fs::remove(record_);
  ClickButton();
  ASSERT_TRUE(GameClientFinished()) << Dump();
  EXPECT_EQ(server_->RequestCount(kWorld), 1);
  EXPECT_EQ(Button(), kPlay);
}

}  // namespace
