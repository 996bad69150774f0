/*
 * Checks the request paths built from the settings, the installed version and the device
 * identifier, with no server behind them. The builders read the one model of the process, so a
 * test sets it first and the fixture puts it back afterwards.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/device_id.h"
#include "launcher/core/launcher_data.h"
#include "launcher/update/directory_requests.h"
#include "launcher/update/state.h"
#include "tests/support/recording_state.h"

namespace {

// The process's model, as the request builders read it; restored after every test.
class DirectoryRequestsTest : public testing::Test {
 protected:
  void TearDown() override {
    model().settingOverrides = SettingOverrides();
    model().ChangeVersions([](VersionStrings& versions) { versions = VersionStrings(); });
  }

  static LauncherData& model() { return LauncherData::Instance(); }

  static void SetInstalledVersion(const std::string& version) {
    model().ChangeVersions([&](VersionStrings& versions) { versions.localGameVersion = version; });
  }

  // The device identifier as the paths carry it.
  static std::string DeviceIdInPath() {
    // Builds a real path and cuts off the known start, which leaves the identifier as it is sent,
    // already without white space.
    return PreDownloadRequestPath(GetDeviceId()).substr(std::string("pre_download?channel=VN&udid=").size());
  }
};

TEST_F(DirectoryRequestsTest, TheKeyIsTheGateKeyElseThePrefixAndTheInstalledVersion) {
  // A gate key hides the installed version: " A B " with 10077_5_13 installed gives AB. The qa
  // flag adds its parameter and leaves the key alone.
  struct Case {
    std::string gateKey;
    std::string installed;
    bool qa;
    std::string key;
  } cases[] = {
      {"", "", false, "WIN10VN_"},
      {"", "10077_5_13", false, "WIN10VN_10077_5_13"},
      {" A B ", "10077_5_13", false, "AB"},
      {"K\t\r\nEY", "", true, "KEY"},
  };
  for (const Case& c : cases) {
    model().settingOverrides.GateKey = c.gateKey;
    model().settingOverrides.QaGate = c.qa;
    SetInstalledVersion(c.installed);
    EXPECT_EQ(BuildUrlsRequestPath(),
              "get/urls?key=" + c.key + "&udid=" + DeviceIdInPath() + (c.qa ? "&is_qa=true" : ""))
        << c.gateKey << "|" << c.installed;
  }
}

TEST_F(DirectoryRequestsTest, WhiteSpaceLeavesTheWholePath) {
  // White space goes from inside a value as well as from its ends, so "PC NAME\v12\f34" becomes
  // PCNAME1234.
  EXPECT_EQ(UrlsRequestPath("WIN10VN_ 1_2_3", "PC NAME\v12\f34", true), "get/urls?key=WIN10VN_1_2_3&udid=PCNAME1234&is_qa=true");
  EXPECT_EQ(PreDownloadRequestPath("PC NAME 12"), "pre_download?channel=VN&udid=PCNAME12");
  EXPECT_EQ(BuildPreDownloadRequestPath(), "pre_download?channel=VN&udid=" + DeviceIdInPath());
  EXPECT_EQ(DeviceIdInPath().find_first_of(" \t\n\v\f\r"), std::string::npos);
}

// The dots of the launcher's version become underscores in the folder name, 1.0.0 to 1_0_0; the
// game's version already has that form.
TEST_F(DirectoryRequestsTest, PatchPathsLieInTheFolderOfTheVersionTheStagesPatchesStartFrom) {
  testsupport::StateJournal journal;
  model().ChangeVersions([](VersionStrings& versions) {
    versions.launcherVersion = "1.0.0";
    versions.localGameVersion = "1_2_3";
  });
  EXPECT_EQ(testsupport::MakeState(journal, "launcher", kPrepareStateId, kLauncherStage)->BuildPatchPath("patch_list.txt"),
            "patchs/1_0_0/patch_list.txt");
  EXPECT_EQ(testsupport::MakeState(journal, "game", kPrepareStateId, kGameStage)->BuildPatchPath("ZEPH.exe.patch"),
            "patchs/1_2_3/ZEPH.exe.patch");
}

}  // namespace
