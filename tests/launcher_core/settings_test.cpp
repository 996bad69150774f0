/*
 * Applies altered copies of the current settings to a LauncherData and checks what follows from
 * them: the autostart registry value, the stored JSON file, the speed-limit hook and the analytics
 * events. A test copies Settings(), changes fields and passes the copy to ApplySettings, which has
 * to work out the differences itself. Events are queued at first, so Events() sends them on the
 * worker thread before it reads the sink.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <json/json.h>

#include "base/json_file.h"
#include "base/machine_registry.h"
#include "base/module_path.h"
#include "base/text_encoding.h"
#include "launcher/core/auto_start.h"
#include "launcher/core/launcher_data.h"
#include "platform/testing/registry.h"
#include "tests/support/analytics_sink.h"
#include "tests/support/file_bytes.h"
#include "tests/support/registered_thread.h"

namespace {

constexpr const char* kEnvConfigPath = "save/EnvConfig.json";

// A model whose speed-limit changes are recorded and whose settings events reach a sink.
class SettingsTest : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory("save");
    ModelHooks hooks;
    hooks.setSpeedLimit = [this](int32_t mode) { speedModes_.push_back(mode); };
    model_.SetHooks(hooks);
  }

  // The settings events so far: autostart, close set and the two limits.
  std::vector<std::string> Events() {
    // RunAndWait blocks until the sending is done, so the sink is complete when it is read below.
    worker_.RunAndWait([] { testsupport::AnalyticsSink::SendQueued(); });
    std::vector<std::string> events;
    // A field that an event lacks reads as an empty string. "1||0|0" is thus autostart on, no
    // close setting reported and both limits 0.
    for (const Json::Value& event : analytics_.TrackedEvents()) {
      events.push_back(event["if_autostart"].asString() + "|" + event["close_set"].asString() + "|" +
                       event["install_speed_limit"].asString() + "|" + event["pre_install_speed_limit"].asString());
    }
    return events;
  }

  // "EnvConfig.json" as written.
  static Json::Value StoredSettings() {
    Json::Value root;
    std::string errors;
    ParseJson(testsupport::FileBytes(kEnvConfigPath), root, errors);
    return root;
  }

  // Gives an empty string when the value does not exist, which is how the tests recognise a
  // removed one.
  static std::string AutoStartValue() { return ReadMachineRegistryString(kAutoStartKey, "QZTLauncher"); }

  // Declared first and so destroyed last, after the model and the worker thread.
  testsupport::AnalyticsSink analytics_;
  testsupport::RegisteredThread worker_{kMiscThreadId, zbase::MessageLoop::kDefault};
  LauncherData model_;
  std::vector<int32_t> speedModes_;
};

TEST_F(SettingsTest, UnchangedSettingsWriteAndReportNothing) {
  model_.ApplySettings(model_.Settings());
  EXPECT_FALSE(std::filesystem::exists(kEnvConfigPath));
  EXPECT_TRUE(Events().empty());
  EXPECT_TRUE(speedModes_.empty());
  EXPECT_FALSE(model_.languageChanged);
}

TEST_F(SettingsTest, AutoStartWritesTheRunValueAndTurningItOffRemovesIt) {
  EnvConfig changed = model_.Settings();
  changed.automaticStart = true;
  model_.ApplySettings(changed);
  // The value names the running program, which here is the test executable itself.
  EXPECT_EQ(AutoStartValue(), MultiByteFromWide(zbase::GetModuleFilePath(nullptr), kUtf8CodePage));
  EXPECT_TRUE(model_.Settings().automaticStart);
  EXPECT_TRUE(StoredSettings()["automaticStart"].asBool());

  changed.automaticStart = false;
  model_.ApplySettings(changed);
  EXPECT_EQ(AutoStartValue(), "");
  EXPECT_FALSE(StoredSettings()["automaticStart"].asBool());
  // Both events are collected by this one call, in the order of the two changes.
  EXPECT_EQ(Events(), (std::vector<std::string>{"1||0|0", "0||0|0"}));
  EXPECT_TRUE(speedModes_.empty());
}

TEST_F(SettingsTest, AutoStartStaysOffWithoutTheRightToWriteTheRunValue) {
  platform::testing::DenyRegistryWrites(true);
  EnvConfig changed = model_.Settings();
  changed.automaticStart = true;
  model_.ApplySettings(changed);
  EXPECT_EQ(AutoStartValue(), "");
  // The refused wish does not linger: the model, the file and the event all say off.
  EXPECT_FALSE(model_.Settings().automaticStart);
  EXPECT_FALSE(StoredSettings()["automaticStart"].asBool());
  EXPECT_EQ(Events(), std::vector<std::string>{"0||0|0"});
}

TEST_F(SettingsTest, EachChangeIsTakenAndTheDownloadManagerAndTheWindowsAreTold) {
  EnvConfig changed = model_.Settings();
  changed.downloadLimit = true;
  changed.downloadSpeed = 1000;
  changed.closeToHide = true;
  changed.languageType = 5;
  changed.gamePath = L"D:\\Corvanth";
  model_.ApplySettings(changed);
  // The download limit reports mode 0. The other limit was not changed, so mode 1 is absent.
  EXPECT_EQ(speedModes_, std::vector<int32_t>{0});
  EXPECT_EQ(Events(), std::vector<std::string>{"|1|1000|0"});
  EXPECT_TRUE(model_.languageChanged) << "the switch itself waits for the main window";
  EXPECT_EQ(model_.Settings().languageCode, "vi");
  const Json::Value stored = StoredSettings();
  EXPECT_EQ(stored["gamePath"].asString(), "D:\\Corvanth");
  EXPECT_EQ(stored["languageType"].asInt(), 5);
  EXPECT_TRUE(stored["closeToHide"].asBool());

  // The copy keeps its earlier values, so only the fields set here differ from the model.
  changed.closeToHide = false;
  changed.predlcLimit = true;
  changed.predlcSpeed = 77;
  changed.languageType = 40;  // out of range: English
  model_.ApplySettings(changed);
  EXPECT_EQ(speedModes_, std::vector<int32_t>({0, 1}));
  // Switching closeToHide off is reported as 2, not 0, and the unchanged download limit of 1000 is
  // reported along with the new 77.
  EXPECT_EQ(Events().back(), "|2|1000|77");
  EXPECT_EQ(model_.Settings().languageCode, "en");
}

}  // namespace
