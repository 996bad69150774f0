/*
 * Starts game clients through the launcher model and checks what they receive, what they are told
 * and what is reported about them. A shell script stands in where arguments and folder are enough;
 * a separate test program records its raw command line and talks to the main window. Both leave
 * their findings in one record file, which the tests wait for because the client runs as its own
 * process. Window messages arrive on the UI thread, while answers and queued analytics go out
 * through the worker, so checks first wait for the thread concerned.
 */
#include <gtest/gtest.h>
#include <json/json.h>
#include <sys/stat.h>
#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "base/json_file.h"
#include "launcher/core/command_line_overrides.h"
#include "launcher/core/launcher_data.h"
#include "launcher/core/launcher_message.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/text.h"
#include "tests/launcher_core/message_windows.h"
#include "tests/support/analytics_sink.h"
#include "tests/support/file_bytes.h"
#include "tests/support/registered_thread.h"
#include "tests/support/test_dirs.h"

namespace {

namespace fs = std::filesystem;
using launchertest::MessageWindows;
using launchertest::Received;
using testsupport::FileBytes;
using testsupport::WaitForFileBytes;
using testsupport::RegisteredThread;
using testsupport::WriteFileBytes;

constexpr const char* kDigest = "0123456789abcdef0123456789abcdef";

// The launcher's threads and model, with the game folder "Game Folder" (a blank in its name)
// in the test's working directory, given by its absolute Windows path.
class GameClientTest : public testing::Test {
 protected:
  // The folder has to exist before a test can put a client into it, and the model must know its
  // path before LaunchGame is called.
  GameClientTest() {
    fs::create_directories(GameFolder());
    data_.ChangeSettings([](EnvConfig& settings) { settings.gamePath = WindowsGameFolder(); });
  }
  ~GameClientTest() override {
    // The platform override is shared by the whole process, so one left set would reach the next
    // test. The window is destroyed on the thread that created it, and main_ is null in tests that
    // made none.
    PlatformOverride.Clear();
    ui_.RunAndWait([this] {
      data_.SetMainWindow(nullptr);
      if (main_) DestroyWindow(main_);
    });
  }

  // The launcher-step reports made so far, queued until now:
  // "print info|speed|size|action type|step|if_install_play".
  std::vector<std::string> QueuedSteps() {
    // Sending runs on the worker and is waited for, so the events read next include everything
    // queued before this call.
    worker_.RunAndWait([] { testsupport::AnalyticsSink::SendQueued(); });
    std::vector<std::string> steps;
    for (const Json::Value& event : analytics_.TrackedEvents()) {
      steps.push_back(event["print_info"].asString() + "|" + event["speed"].asString() + "|" +
                      event["size"].asString() + "|" + event["action_type"].asString() + "|" +
                      event["step"].asString() + "|" + event["if_install_play"].asString());
    }
    return steps;
  }

  static std::string GameFolder() { return testsupport::WorkDir() + "/Game Folder"; }
  static std::wstring WindowsGameFolder() { return platform::WindowsPathFromHost(GameFolder()); }
  static std::wstring WindowsGameExecutable() { return WindowsGameFolder() + L"\\ZEPH.exe"; }
  static std::string RecordPath() { return testsupport::TestDir() + "/launch.record"; }

  // A game client that writes its arguments after the program, one per line in brackets,
  // then its working directory.
  static void InstallRecordingClient() {
    // printf repeats its format for every argument, so the arguments win and 0|1 become the lines
    // [win] and [0|1], and a blank inside an argument would stay within its brackets. The record
    // is written under a temporary name and then renamed, so a waiting test cannot read half of
    // it.
    const std::string client = GameFolder() + "/ZEPH.exe";
    const std::string record = RecordPath();
    WriteFileBytes(client, "#!/bin/sh\n{ printf '[%s]\\n' \"$@\"; pwd; } > '" + record + ".tmp'\nmv '" + record +
                               ".tmp' '" + record + "'\n");
    // The script needs the execute bit to be run as a program.
    chmod(client.c_str(), 0755);
  }

  void CreateMainWindow() {
    ui_.RunAndWait([this] {
      main_ = windows_.Create();
      data_.SetMainWindow(main_);
    });
  }

  // The fake client's record once it has ended its conversation (bounded wait).
  static Json::Value WaitForFinishedRecord() {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    Json::Value record;
    // A file that is missing, half written or not yet marked finished is simply read again. After
    // 60 seconds the last parsed value is returned as it is, and the caller's checks fail on it.
    while (std::chrono::steady_clock::now() < giveUp) {
      std::string error;
      if (ParseJson(FileBytes(RecordPath()), record, error) && record["finished"].asBool()) return record;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return record;
  }

  // Members are destroyed in reverse order, so both threads end before the model and the window
  // recorder that their tasks use.
  testsupport::AnalyticsSink analytics_;
  MessageWindows windows_;
  LauncherData data_;
  RegisteredThread ui_{kMainThreadId, zbase::MessageLoop::kUI};
  RegisteredThread worker_{kMiscThreadId, zbase::MessageLoop::kDefault};
  HWND main_ = nullptr;
};

TEST_F(GameClientTest, TheCommandLineCarriesTheDigestAndForNewGamesThePlatform) {
  InstallRecordingClient();
  // The script ends its record with pwd; the expected folder has its symbolic links resolved to
  // match.
  const std::string folderLine = fs::canonical(GameFolder()).string() + "\n";
  // The platform part depends on the installed version: 10077_0_1 gets "win 0|1", 10076_9_9 does
  // not, and an empty version counts as a new game. An empty digest is passed as the word "empty",
  // so the later arguments keep their places.
  struct Case {
    const char* installedVersion;
    const char* md5;
    const wchar_t* platform;
    std::string arguments;
  } cases[] = {
      {"10077_0_1", kDigest, nullptr, std::string("[") + kDigest + "]\n[win]\n[0|1]\n"},
      {"10076_9_9", kDigest, nullptr, std::string("[") + kDigest + "]\n"},
      {"", kDigest, nullptr, std::string("[") + kDigest + "]\n[win]\n[0|1]\n"},
      {"20000_0_0", "", nullptr, "[empty]\n[win]\n[0|1]\n"},
      {"10077_0_1", kDigest, L"mac", std::string("[") + kDigest + "]\n[mac]\n[0|1]\n"},
      // Not a version the launcher knows: no platform part.
      {"x_1_2", kDigest, nullptr, std::string("[") + kDigest + "]\n"},
      {"10077_0", kDigest, nullptr, std::string("[") + kDigest + "]\n"},
  };
  for (const Case& c : cases) {
    // Without this the wait below could return the record of the previous case.
    fs::remove(RecordPath());
    data_.ChangeVersions([&](VersionStrings& versions) { versions.localGameVersion = c.installedVersion; });
    if (c.platform) {
      PlatformOverride.Set(c.platform);
    } else {
      // Undoes the "mac" of an earlier case, which would otherwise carry over.
      PlatformOverride.Clear();
    }
    ASSERT_TRUE(data_.LaunchGame(c.md5, 0)) << GetLastError();
    EXPECT_EQ(WaitForFileBytes(RecordPath()), c.arguments + folderLine) << c.installedVersion;
  }
  // A started game is a pre-install step; without a pre-download it cannot play one.
  EXPECT_EQ(QueuedSteps(), std::vector<std::string>(std::size(cases), "||||pre_install|-1"));
}

TEST_F(GameClientTest, TheGameClientGetsItsExactCommandLineAndWorkingDirectory) {
  fs::copy_file(testsupport::BinDir() + "/ZEPH.exe", GameFolder() + "/ZEPH.exe");
  // The client inherits the variable, so it is set before the launch. It is removed before the
  // assertion, which would leave the test early and keep it set for later ones.
  setenv("ZEPH_RECORD_FILE", RecordPath().c_str(), 1);
  data_.ChangeVersions([](VersionStrings& versions) { versions.localGameVersion = "10077_5_13"; });

  const bool started = data_.LaunchGame(kDigest, 0);
  unsetenv("ZEPH_RECORD_FILE");
  ASSERT_TRUE(started) << GetLastError();

  Json::Value record;
  std::string error;
  ASSERT_TRUE(ParseJson(WaitForFileBytes(RecordPath()), record, error)) << error;
  const std::string executable = platform::Utf8FromWide(WindowsGameExecutable());
  // The path is quoted because "Game Folder" holds a blank; split again, the line must give four
  // arguments with the path in one piece.
  EXPECT_EQ(record["commandLine"].asString(), "\"" + executable + "\" " + kDigest + " win 0|1");
  Json::Value arguments(Json::arrayValue);
  for (const std::string& argument : {executable, std::string(kDigest), std::string("win"), std::string("0|1")}) {
    arguments.append(argument);
  }
  EXPECT_EQ(record["arguments"], arguments);
  EXPECT_EQ(record["workingDirectory"].asString(), fs::canonical(GameFolder()).string());
}

TEST_F(GameClientTest, TheGameClientsQuestionsAreAnsweredThroughTheWorker) {
  // The main window's part of the protocol: it records the game's window and answers each
  // question through the model, which sends the answer from the worker.
  windows_.SetHandler([this](HWND, UINT message, WPARAM, LPARAM lParam) {
    switch (message) {
      case LauncherMessage::GameRegisterWindow:
        // The client's window comes in lParam and must be registered before any answer, since
        // NotifyGameWindows sends to the windows the model knows.
        data_.AddGameWindow(reinterpret_cast<HWND>(lParam));
        break;
      case LauncherMessage::GameQueryPreDownload:
        data_.NotifyGameWindows(LauncherMessage::PreDownloadCode, 0, 3);
        break;
      case LauncherMessage::GameQueryPreDownloadSize:
        data_.NotifyGameWindows(LauncherMessage::PreDownloadSize, 1000, 250);
        break;
      case LauncherMessage::GameQueryPreDownloadSpeed:
        data_.NotifyGameWindows(LauncherMessage::PreDownloadSpeed, 12, 4096);
        break;
      case LauncherMessage::GamePing:
        data_.NotifyGameWindows(LauncherMessage::GamePing, 0, 0);
        break;
    }
  });
  // The handler is set and the window exists before the game starts, so the client finds a
  // launcher that can already answer.
  CreateMainWindow();
  fs::copy_file(testsupport::BinDir() + "/ZEPH.exe", GameFolder() + "/ZEPH.exe");
  setenv("ZEPH_RECORD_FILE", RecordPath().c_str(), 1);
  const bool started = data_.LaunchGame(kDigest, 0);
  unsetenv("ZEPH_RECORD_FILE");
  ASSERT_TRUE(started) << GetLastError();

  const Json::Value record = WaitForFinishedRecord();
  EXPECT_TRUE(record["launcherFound"].asBool());
  const Json::Value& answers = record["answers"];
  // The same number pairs that the handler gives, in the order the client asks; the size question,
  // for example, must come back as 1000 and 250.
  const struct {
    UINT message;
    uint64_t wParam;
    int64_t lParam;
  } expected[] = {{LauncherMessage::PreDownloadCode, 0, 3},
                  {LauncherMessage::PreDownloadSize, 1000, 250},
                  {LauncherMessage::PreDownloadSpeed, 12, 4096},
                  {LauncherMessage::GamePing, 0, 0}};
  // Stops the test on a different count, as the loop below indexes expected by the number of
  // answers.
  ASSERT_EQ(answers.size(), std::size(expected)) << record.toStyledString();
  for (Json::ArrayIndex i = 0; i < answers.size(); ++i) {
    EXPECT_EQ(answers[i]["message"].asUInt(), expected[i].message) << i;
    EXPECT_EQ(answers[i]["wParam"].asUInt64(), expected[i].wParam) << i;
    EXPECT_EQ(answers[i]["lParam"].asInt64(), expected[i].lParam) << i;
  }

  const std::vector<Received> received = windows_.received();
  ASSERT_FALSE(received.empty());
  EXPECT_EQ(received[0].message, LauncherMessage::GameRegisterWindow);
  EXPECT_EQ(data_.GameWindows(), std::vector<HWND>{reinterpret_cast<HWND>(received[0].lParam)});
  for (const Received& message : received) EXPECT_EQ(message.thread, ui_.thread_id()) << message.message;
}

TEST_F(GameClientTest, AGameThatCannotBeStartedIsReportedAndBringsTheLauncherBack) {
  CreateMainWindow();
  // No client was installed in the folder, so the start fails. The error code is read straight
  // after the call, before other calls can change it.
  EXPECT_FALSE(data_.LaunchGame(kDigest, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  ui_.RunAndWait();
  EXPECT_EQ(windows_.received(),
            (std::vector<Received>{{main_, LauncherMessage::ShowMain, 0, 0, ui_.thread_id()}}));
  EXPECT_TRUE(QueuedSteps().empty()) << "no game ran";

  // Only the first instance slot starts a game.
  windows_.Clear();
  // With a client in place, the failure can come only from slot 1. Unlike the missing file, it
  // sends no ShowMain.
  InstallRecordingClient();
  EXPECT_FALSE(data_.LaunchGame(kDigest, 1));
  ui_.RunAndWait();
  EXPECT_TRUE(windows_.received().empty());
  EXPECT_TRUE(QueuedSteps().empty());
}

TEST_F(GameClientTest, TheGamesLogIsDeletedWhenTheDirectoryServiceAsksForIt) {
  InstallRecordingClient();
  const std::string log = GameFolder() + "/save/log.txt";
  for (bool deleteLog : {false, true}) {
    // The log is written anew in both passes, so its absence after the second one is due to the
    // flag.
    WriteFileBytes(log, "old log");
    fs::remove(RecordPath());
    data_.DeleteLogTXT = deleteLog;
    ASSERT_TRUE(data_.LaunchGame(kDigest, 0));
    // The log is checked once the client has run, and the script itself does not touch it.
    WaitForFileBytes(RecordPath());
    EXPECT_EQ(fs::exists(log), !deleteLog);
  }
}

}  // namespace
