/*
 * Runs LauncherData::LoadAll against real files under "save" and checks both the model in memory
 * and what is left on disk. The two may differ on purpose: a language or folder replaced for the
 * running launcher is not written back to a usable settings file. Most tests write their input
 * files first, load, then compare; a fresh LauncherData stands for another start of the launcher.
 * The paths are relative, so the tests depend on the working directory and on the files already in
 * it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/json_file.h"
#include "base/launcher_dirs.h"
#include "base/module_path.h"
#include "launcher/core/command_line_overrides.h"
#include "launcher/core/game_folder.h"
#include "launcher/core/launcher_data.h"
#include "platform/testing/locale.h"
#include "tests/support/file_bytes.h"

namespace {

using testsupport::FileBytes;
using testsupport::WriteFileBytes;

constexpr const char* kEnvConfigPath = "save/EnvConfig.json";
constexpr const char* kInstallLogPath = "save/Log.json";

// A failed parse is recorded with EXPECT, since gtest's ASSERT macros cannot be used in a function
// that returns a value. The caller then goes on with whatever the root holds.
Json::Value ParsedFile(const std::string& path) {
  Json::Value root;
  std::string errors;
  EXPECT_TRUE(ParseJson(FileBytes(path), root, errors)) << path << ": " << errors;
  return root;
}

class LoadAllTest : public testing::Test {
 protected:
  // The override is shared by the whole process and not part of the model, so one left set would
  // change the language that a later test loads.
  void TearDown() override { LanguageOverride.Clear(); }

  LauncherData data;
};

// Needs a "save" folder without a usable settings file when it begins, or the load would not count
// as a first run.
TEST_F(LoadAllTest, AFirstRunWritesTheLocalesLanguageAndAJapaneseOneRunsInVietnamese) {
  platform::testing::ScopedUserLocale japanese("ja_JP.UTF-8");
  data.LoadAll();
  EXPECT_TRUE(data.firstRun);
  EXPECT_TRUE(data.shutdownOptionsPending);
  EXPECT_EQ(data.Settings().languageType, 5);
  EXPECT_EQ(data.Settings().languageCode, "vi");
  EXPECT_EQ(data.Settings().gamePath, FirstRunGameFolder(zbase::GetModuleDirectory(), GetDefaultGameDir()));
  const Json::Value written = ParsedFile(kEnvConfigPath);
  // The file keeps the locale's own index, 2, while the running settings hold 5. The code is
  // derived from the index at load and so is not stored.
  EXPECT_EQ(written["languageType"].asInt(), 2);
  EXPECT_FALSE(written.isMember("languageCode"));

  // The second start reads the stored 2 and maps it to 5 again, without writing the 5 back.
  LauncherData nextRun;
  nextRun.LoadAll();
  EXPECT_FALSE(nextRun.firstRun);
  EXPECT_FALSE(nextRun.shutdownOptionsPending);
  EXPECT_EQ(nextRun.Settings().languageType, 5);
  EXPECT_EQ(ParsedFile(kEnvConfigPath)["languageType"].asInt(), 2);
}

TEST_F(LoadAllTest, TheSettingsFileHasTheLauncherLayout) {
  platform::testing::ScopedUserLocale french("fr_FR.UTF-8");
  data.LoadAll();
  data.ChangeSettings([](EnvConfig& settings) { settings.gamePath = L"D:\\Jeux\\Caf\u00e9 Game"; });
  data.WriteEnvConfig();
  EXPECT_EQ(FileBytes(kEnvConfigPath),
            "{\n"
            "\t\"autoUpdate\" : true,\n"
            "\t\"automaticStart\" : false,\n"
            "\t\"closeToHide\" : false,\n"
            "\t\"downloadLimit\" : false,\n"
            "\t\"downloadSpeed\" : 4096,\n"
            "\t\"gamePath\" : \"D:\\\\Jeux\\\\Caf\\u00e9 Game\",\n"
            "\t\"languageType\" : 6,\n"
            "\t\"predlcLimit\" : false,\n"
            "\t\"predlcSpeed\" : 4096\n"
            "}");
}

TEST_F(LoadAllTest, AnUnusableSettingsFileIsAFirstRunAndIsReplaced) {
  // Well-formed JSON, but nested 50000 deep: the load has to refuse it like broken text instead of
  // exhausting the stack.
  const std::string deep = "{\"a\":" + std::string(50000, '[') + std::string(50000, ']') + "}";
  // Some of these are valid JSON whose root is not an object, which is just as unusable as a
  // syntax error. The garbage case gives its length, 11, because it starts with a zero byte that
  // would otherwise end the string at once.
  for (const std::string& content :
       {std::string(), std::string("{"), std::string("[1, 2]"), std::string("\"text\""), std::string("null"),
        std::string("\x00\xff\xfe garbage", 11), deep}) {
    WriteFileBytes(kEnvConfigPath, content);
    LauncherData model;
    model.LoadAll();
    EXPECT_TRUE(model.firstRun) << content.substr(0, 20);
    const Json::Value written = ParsedFile(kEnvConfigPath);
    EXPECT_TRUE(written.isObject());
    EXPECT_EQ(written["downloadSpeed"].asInt(), 4096);
  }
}

TEST_F(LoadAllTest, APartialSettingsFileKeepsTheDefaultsOfWhatIsMissingOrOfAnotherType) {
  const std::string stored =
      R"({"closeToHide": true, "downloadSpeed": "fast", "predlcSpeed": 1024.0, "languageType": 6, "gamePath": 5,
          "autoUpdate": null, "downloadLimit": 1, "predlcLimit": true})";
  // Each member is judged by itself. 1024.0 counts as a whole number and is taken, but the number
  // 1 is no boolean, so downloadLimit stays false, and the null leaves autoUpdate at its default,
  // true.
  WriteFileBytes(kEnvConfigPath, stored);
  data.LoadAll();
  const EnvConfig settings = data.Settings();
  EXPECT_FALSE(data.firstRun);
  EXPECT_TRUE(settings.closeToHide);
  EXPECT_EQ(settings.downloadSpeed, 4096);
  EXPECT_EQ(settings.predlcSpeed, 1024);
  EXPECT_EQ(settings.languageType, 6);
  EXPECT_EQ(settings.languageCode, "fr");
  // The fallback is the default folder itself; FirstRunGameFolder has a say only in a first run.
  EXPECT_EQ(settings.gamePath, GetDefaultGameDir());
  EXPECT_TRUE(settings.autoUpdate);
  EXPECT_FALSE(settings.downloadLimit);
  EXPECT_TRUE(settings.predlcLimit);
  EXPECT_FALSE(settings.automaticStart);
  EXPECT_EQ(FileBytes(kEnvConfigPath), stored) << "a usable file is not rewritten";
}

TEST_F(LoadAllTest, AnEmptyGameFolderRunsWithTheDefaultOneAndTheFileKeepsIt) {
  // An empty path has the right type, so it is not a missing member; it is replaced in memory
  // only.
  WriteFileBytes(kEnvConfigPath, R"({"gamePath": ""})");
  data.LoadAll();
  EXPECT_EQ(data.Settings().gamePath, GetDefaultGameDir());
  EXPECT_EQ(ParsedFile(kEnvConfigPath)["gamePath"].asString(), "");
}

TEST_F(LoadAllTest, LanguageRules) {
  struct Case {
    int32_t stored;
    const wchar_t* override;  // null: no "set_language"
    int32_t languageType;
    const char* languageCode;
  };
  // A stored index outside the table stays as it is, and only its code falls back to "en". An
  // override wins only when it matches a code exactly: "FR", "xx" and the empty text leave the
  // stored language in force. "ja" is found as 2 and then becomes 5, just as a stored 2 does.
  const Case cases[] = {
      {0, nullptr, 0, "en"},   {6, nullptr, 6, "fr"},     {2, nullptr, 5, "vi"},    {99, nullptr, 99, "en"},
      {-4, nullptr, -4, "en"}, {18, nullptr, 18, "en"},   {0, L"fr", 6, "fr"},      {3, L"FR", 3, "ko"},
      {3, L"xx", 3, "ko"},     {0, L"ja", 5, "vi"},       {99, L"pt_BR", 12, "pt_BR"}, {1, L"", 1, "zh_CN"},
  };
  for (const Case& c : cases) {
    WriteFileBytes(kEnvConfigPath, "{\"languageType\": " + std::to_string(c.stored) + "}");
    // Without this, a row that has no override would run with the one of the row before.
    LanguageOverride.Clear();
    if (c.override) LanguageOverride.Set(c.override);
    LauncherData model;
    model.LoadAll();
    EXPECT_EQ(model.Settings().languageType, c.languageType) << c.stored;
    EXPECT_EQ(model.Settings().languageCode, c.languageCode) << c.stored;
    // Neither the override nor the change from 2 to 5 may reach the file, or the next start would
    // lose the user's own choice.
    EXPECT_EQ(ParsedFile(kEnvConfigPath)["languageType"].asInt(), c.stored) << "the file keeps what was written";
  }
}

TEST_F(LoadAllTest, TheInstallLogIsReadAndAnUnusableOneIsReplacedByDefaults) {
  data.LoadAll();
  EXPECT_EQ(FileBytes(kInstallLogPath),
            "{\n"
            "\t\"downloadSize\" : 0,\n"
            "\t\"downloadSpeed\" : 0,\n"
            "\t\"downloadTime\" : 0,\n"
            "\t\"downloadVersion\" : \"\",\n"
            "\t\"firstInstall\" : true\n"
            "}");

  // The size does not fit in 32 bits and must survive whole. The negative speed and the time given
  // as text both fall back to 0, without making the rest of the log unusable.
  WriteFileBytes(kInstallLogPath,
            R"({"firstInstall": false, "downloadSize": 5000000000, "downloadSpeed": -5, "downloadTime": "7",
                "downloadVersion": "10077_5_13"})");
  LauncherData model;
  model.LoadAll();
  InstallLog log = model.GetInstallLog();
  EXPECT_FALSE(log.firstInstall);
  EXPECT_EQ(log.downloadSize, 5000000000);
  EXPECT_EQ(log.downloadSpeed, 0);
  EXPECT_EQ(log.downloadTime, 0);
  EXPECT_EQ(log.downloadVersion, "10077_5_13");

  WriteFileBytes(kInstallLogPath, "{broken");
  LauncherData broken;
  broken.LoadAll();
  EXPECT_TRUE(broken.GetInstallLog().firstInstall);
  EXPECT_TRUE(ParsedFile(kInstallLogPath)["firstInstall"].asBool());
}

TEST_F(LoadAllTest, DeveloperOverridesTakeWhatHasTheRightType) {
  // A single text is accepted where a list is expected and becomes a list of one. "yes" is no
  // boolean and "10" is no number, so QaGate stays false and UpdateInterval 0.
  WriteFileBytes("save/setting.json",
            R"({"GateKey": {"k": 1}, "GateURLs": "http://127.0.0.1:1/", "QaGate": "yes", "DisableAutoEnterGame": true,
                "DlcURLs": ["http://127.0.0.1:2/"], "ActivityURL": "http://127.0.0.1:3/",
                "RefreshInterval": 5, "UpdateInterval": "10", "TrackURL": null})");
  data.LoadAll();
  const SettingOverrides& overrides = data.settingOverrides;
  EXPECT_EQ(overrides.GateKey, "");
  EXPECT_EQ(overrides.GateURLs, std::vector<std::string>{"http://127.0.0.1:1/"});
  EXPECT_FALSE(overrides.QaGate);
  EXPECT_TRUE(overrides.DisableAutoEnterGame);
  EXPECT_EQ(overrides.DlcURLs, std::vector<std::string>{"http://127.0.0.1:2/"});
  EXPECT_EQ(overrides.ActivityURL, "http://127.0.0.1:3/");
  EXPECT_EQ(overrides.RefreshInterval, 5);
  EXPECT_EQ(overrides.UpdateInterval, 0);
  EXPECT_EQ(overrides.TrackURL, "");
}

// A number where a host is expected would be read as an address (123 is 0.0.0.123): an address
// member of another type is ignored whole.
TEST_F(LoadAllTest, AnAddressOverrideThatIsNotTextIsIgnoredWhole) {
  // In the second row a good address stands beside a bad element, and the list must still come out
  // empty, not with the one good entry.
  const std::string cases[] = {
      R"({"GateURLs": 123, "DlcURLs": [123], "TrackURL": 123})",
      R"({"GateURLs": ["http://127.0.0.1:1/", 2], "DlcURLs": ["http://127.0.0.1:2/", null], "TrackURL": ["x"]})",
      R"({"GateURLs": [true], "DlcURLs": {"a": "http://127.0.0.1:2/"}, "TrackURL": false})",
  };
  for (const std::string& text : cases) {
    WriteFileBytes("save/setting.json", text);
    LauncherData model;
    model.LoadAll();
    EXPECT_TRUE(model.settingOverrides.GateURLs.empty()) << text;
    EXPECT_TRUE(model.settingOverrides.DlcURLs.empty()) << text;
    EXPECT_EQ(model.settingOverrides.TrackURL, "") << text;
  }
}

TEST_F(LoadAllTest, InstallOptionsAndTheGameIdentifier) {
  WriteFileBytes("save/extra_config.txt", R"({"install_package_type": "full"})");
  // The seven bytes include a CR LF and a zero byte, so the length is given explicitly. The
  // identifier is kept byte for byte: nothing is trimmed and the zero byte does not end it.
  WriteFileBytes("save/gid.txt", std::string("g1d\r\n\0x", 7));
  data.LoadAll();
  EXPECT_EQ(data.install_package_type, "full");
  EXPECT_EQ(data.gid, std::string("g1d\r\n\0x", 7));

  // Without one in "save", the game folder's "save" has it.
  std::filesystem::remove("save/gid.txt");
  // The fallback looks below the configured game folder, so the path has to be in the settings
  // before the load.
  WriteFileBytes(kEnvConfigPath, R"({"gamePath": "game"})");
  WriteFileBytes("game/save/gid.txt", "from the game");
  WriteFileBytes("save/extra_config.txt", R"({"install_package_type": 7})");
  LauncherData model;
  model.LoadAll();
  EXPECT_EQ(model.gid, "from the game");
  EXPECT_EQ(model.install_package_type, "");
}

// Every analytics body carries the identifier: a file far larger than any identifier is not
// one, and the game's own "gid.txt" is taken instead.
TEST_F(LoadAllTest, AGameIdentifierFileLargerThanAnyIdentifierIsNotTaken) {
  WriteFileBytes(kEnvConfigPath, R"({"gamePath": "game"})");
  WriteFileBytes("save/gid.txt", std::string(10 * 1024 * 1024, 'g'));
  data.LoadAll();
  // No file exists in the game folder yet, so the refused file leaves the identifier empty instead
  // of cut to a prefix.
  EXPECT_EQ(data.gid, "");

  WriteFileBytes("game/save/gid.txt", "from the game");
  LauncherData model;
  model.LoadAll();
  EXPECT_EQ(model.gid, "from the game");

  // An identifier up to 1 KiB is read whole.
  const std::string longest(1024, 'i');
  // The game folder's file is still there, so this also shows that a usable file in "save" comes
  // first.
  WriteFileBytes("save/gid.txt", longest);
  LauncherData again;
  again.LoadAll();
  EXPECT_EQ(again.gid, longest);
}

TEST_F(LoadAllTest, ReachesTheUiAndTheFontsInOrderAndFillsTheFileAliases) {
  std::vector<std::wstring> calls;
  ModelHooks hooks;
  hooks.setUiChannel = [&](const std::wstring& channel) { calls.push_back(L"channel " + channel); };
  hooks.setUiImageLanguage = [&](const std::wstring& code) { calls.push_back(L"images " + code); };
  hooks.installLauncherFonts = [&] { calls.push_back(L"fonts"); };
  // The hooks have to be set before the load, which is what calls them. They refer to the local
  // list, so the load must also run while that list exists.
  data.SetHooks(hooks);
  WriteFileBytes(kEnvConfigPath, R"({"languageType": 5})");
  data.LoadAll();
  // The image language is not the text language: index 5 has the code "vi", yet the images are
  // asked for in "en".
  EXPECT_EQ(calls, (std::vector<std::wstring>{L"channel VN", L"images en", L"fonts"}));
  EXPECT_TRUE(std::filesystem::is_directory("save"));
  const std::map<std::wstring, std::wstring> aliases = data.GetFileAliases();
  // A wrong size stops the test here, before at(), which throws when the key is absent.
  ASSERT_EQ(aliases.size(), 2u);
  EXPECT_EQ(aliases.at(L"ZEPH_Data/Resources/unity_default_resources"),
            L"ZEPH_Data/Resources/unity default resources");
}

TEST(FirstRunGameFolder, IsTheLaunchersFolderWhenTheGameIsThere) {
  std::filesystem::create_directories("launcher");
  // The folder alone is not enough: it exists by now, but the default is returned until ZEPH.exe
  // lies in it. The result then comes without its trailing separators, be it one backslash or two
  // slashes.
  EXPECT_EQ(FirstRunGameFolder(L"launcher\\", L"default"), L"default");
  WriteFileBytes("launcher/ZEPH.exe", "MZ");
  EXPECT_EQ(FirstRunGameFolder(L"launcher\\", L"default"), L"launcher");
  EXPECT_EQ(FirstRunGameFolder(L"launcher//", L"default"), L"launcher");
}

}  // namespace
