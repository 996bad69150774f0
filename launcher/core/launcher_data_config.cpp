// The start-up load of the model and its configuration files in "save".
#include <json/json.h>

#include "base/folders.h"
#include "base/json_fields.h"
#include "base/json_file.h"
#include "base/launcher_dirs.h"
#include "base/module_path.h"
#include "base/path_text.h"
#include "base/text_encoding.h"
#include "base/whole_file.h"
#include "launcher/core/command_line_overrides.h"
#include "launcher/core/game_folder.h"
#include "launcher/core/language_codes.h"
#include "launcher/core/launcher_data.h"

namespace {

constexpr const char* kInstallPackageType = "install_package_type";
// A game identifier is a short text; a larger "gid.txt" is not one, and every analytics body
// would carry it.
constexpr size_t kLongestGidFile = 1024;

// The two game files the game client also needs under a second name.
const std::map<std::wstring, std::wstring> kGameFileAliases = {
    {L"ZEPH_Data/Resources/unity_default_resources", L"ZEPH_Data/Resources/unity default resources"},
    {L"ZEPH_Data/Plugins/x86_64/VuplexWebViewChromium/Vuplex_WebView.vuplex",
     L"ZEPH_Data/Plugins/x86_64/VuplexWebViewChromium/Vuplex WebView.vuplex"},
};

// The JSON object of a file in "save"; false when it cannot be read or parsed.
bool ReadJsonFile(const std::string& path, Json::Value& root) {
  std::string text;
  std::string errors;
  return ReadWholeFile(path, text) && ParseJson(text, root, errors);
}

}  // namespace

void LauncherData::LoadAll() {
  if (!IsDirectory(GetSaveDirW())) CreateDirectories(GetSaveDirW());
  firstRun = false;
  shutdownOptionsPending = false;
  if (!ReadExtraConfig()) install_package_type.clear();

  if (!ReadEnvConfig()) {
    firstRun = true;
    shutdownOptionsPending = true;
    ChangeSettings([](EnvConfig& settings) {
      settings.languageType = FirstRunLanguage(GetUserDefaultLCID());
      settings.gamePath = FirstRunGameFolder(zbase::GetModuleDirectory(), GetDefaultGameDir());
    });
    WriteEnvConfig();  // replaces a corrupt file too
  }

  if (!ReadInstallLog()) {
    ChangeInstallLog([](InstallLog& log) { log = InstallLog(); });
    WriteInstallLog();
  }

  // Before the default game folder is applied: with a stored empty folder the second
  // candidate is "save" at the root of the working directory's drive.
  ReadGid();

  std::string languageOverride;
  if (LanguageOverride.given) languageOverride = MultiByteFromWide(LanguageOverride.Text(), kAnsiCodePage);
  ChangeSettings([&](EnvConfig& settings) {
    if (settings.gamePath.empty()) settings.gamePath = GetDefaultGameDir();  // not written back
    const int32_t chosen = LanguageIndexOfCode(languageOverride);
    if (LanguageOverride.given && chosen >= 0) settings.languageType = chosen;
  });
  if (hooks_.setUiChannel) hooks_.setUiChannel(kUiChannel);
  ChangeSettings([](EnvConfig& settings) {
    settings.languageType = LanguageInUse(settings.languageType);
    settings.languageCode = LanguageCodeAt(settings.languageType);
  });
  // Images are the English ones whatever the language.
  if (hooks_.setUiImageLanguage) hooks_.setUiImageLanguage(WideFromMultiByte(LanguageCodes[0], kUtf8CodePage));

  ReadSettingJson();
  if (hooks_.installLauncherFonts) hooks_.installLauncherFonts();
  fileAliases_ = kGameFileAliases;
}

bool LauncherData::ReadEnvConfig() {
  Json::Value root;
  if (!ReadJsonFile(SaveFilePath(kEnvConfigFileName), root)) return false;
  bool usable = false;
  ChangeSettings([&](EnvConfig& settings) { usable = EnvConfigFromJson(root, settings); });
  return usable;
}

void LauncherData::WriteEnvConfig() { WriteJsonFile(SaveFilePath(kEnvConfigFileName), EnvConfigToJson(Settings())); }

bool LauncherData::ReadInstallLog() {
  Json::Value root;
  if (!ReadJsonFile(SaveFilePath(kInstallLogFileName), root)) return false;
  bool usable = false;
  ChangeInstallLog([&](InstallLog& log) { usable = InstallLogFromJson(root, log); });
  return usable;
}

void LauncherData::WriteInstallLog() {
  WriteJsonFile(SaveFilePath(kInstallLogFileName), InstallLogToJson(GetInstallLog()));
}

void LauncherData::ReadSettingJson() {
  Json::Value root;
  if (ReadJsonFile(SaveFilePath(kSettingFileName), root)) SettingOverridesFromJson(root, settingOverrides);
}

bool LauncherData::ReadExtraConfig() {
  Json::Value root;
  if (!ReadJsonFile(SaveFilePath(kExtraConfigFileName), root)) return false;
  ReadStringMember(root, kInstallPackageType, install_package_type);
  return true;
}

void LauncherData::ReadGid() {
  gid.clear();
  if (ReadSmallFile(WideFromMultiByte(SaveFilePath(kGidFileName), kAnsiCodePage), kLongestGidFile, gid)) return;
  const std::wstring gameSave = NormalizePath(Settings().gamePath, true) + WideFromMultiByte(kSaveFolderName, kUtf8CodePage);
  ReadSmallFile(NormalizePath(gameSave, true) + WideFromMultiByte(kGidFileName, kUtf8CodePage), kLongestGidFile, gid);
}
