// The settings window's changes taken over into the model.
#include "base/module_path.h"
#include "launcher/core/auto_start.h"
#include "launcher/core/language_codes.h"
#include "launcher/core/launcher_data.h"

namespace {

// The settings event's values of a changed setting.
constexpr const char* kAutoStartOn = "1";
constexpr const char* kAutoStartOff = "0";
constexpr const char* kCloseHides = "1";
constexpr const char* kCloseExits = "2";

// The speed modes of the download manager.
constexpr int32_t kGameDownloads = 0;
constexpr int32_t kPreDownloads = 1;

}  // namespace

// Works on a copy of the current settings and compares field by field; a field that is not
// compared here keeps its current value whatever `changed` holds. The copy goes back into the
// model in one step at the end, and without a difference nothing is stored, written or reported.
void LauncherData::ApplySettings(const EnvConfig& changed) {
  EnvConfig settings = Settings();
  bool anyChanged = false;
  bool languageSwitched = false;
  bool gameLimitChanged = false;
  bool preDownloadLimitChanged = false;
  std::string closeSet;
  std::string autoStart;

  if (changed.languageType != settings.languageType) {
    settings.languageType = changed.languageType;
    // Derived from the type, so a code that arrives in `changed` is not used.
    settings.languageCode = LanguageCodeAt(changed.languageType);
    languageSwitched = anyChanged = true;
  }
  if (changed.gamePath != settings.gamePath) {
    settings.gamePath = changed.gamePath;
    anyChanged = true;
  }
  if (changed.closeToHide != settings.closeToHide) {
    settings.closeToHide = changed.closeToHide;
    // `closeSet` and `autoStart` stay empty when their setting did not change, so the report
    // carries a value just for a changed one.
    closeSet = settings.closeToHide ? kCloseHides : kCloseExits;
    anyChanged = true;
  }
  if (changed.downloadSpeed != settings.downloadSpeed || changed.downloadLimit != settings.downloadLimit) {
    settings.downloadSpeed = changed.downloadSpeed;
    settings.downloadLimit = changed.downloadLimit;
    gameLimitChanged = anyChanged = true;
  }
  if (changed.predlcSpeed != settings.predlcSpeed || changed.predlcLimit != settings.predlcLimit) {
    settings.predlcSpeed = changed.predlcSpeed;
    settings.predlcLimit = changed.predlcLimit;
    preDownloadLimitChanged = anyChanged = true;
  }
  if (changed.automaticStart != settings.automaticStart) {
    if (changed.automaticStart) {
      // Without the right to write the Run value the launcher cannot start with Windows.
      settings.automaticStart = RegisterAutoStart(zbase::GetModuleFilePath(nullptr));
    } else {
      UnregisterAutoStart();
      settings.automaticStart = false;
    }
    // Taken from the outcome, not the wish: when the user turns the start on and the registration
    // fails, the setting stays false and "0" is reported.
    autoStart = settings.automaticStart ? kAutoStartOn : kAutoStartOff;
    anyChanged = true;
  }
  if (changed.autoUpdate != settings.autoUpdate) {
    settings.autoUpdate = changed.autoUpdate;
    anyChanged = true;
  }
  if (!anyChanged) return;

  ChangeSettings([&](EnvConfig& current) { current = settings; });
  WriteEnvConfig();
  // The hook gets the mode and no speed, so the new figures must be in the model before this call;
  // LauncherDownloadHost::SpeedLimitSetting reads them from there.
  if (gameLimitChanged && hooks_.setSpeedLimit) hooks_.setSpeedLimit(kGameDownloads);
  if (preDownloadLimitChanged && hooks_.setSpeedLimit) hooks_.setSpeedLimit(kPreDownloads);
  if (languageSwitched) languageChanged = true;
  // A limit that is switched off is reported as 0, even when a speed is still stored beside it.
  ReportSettings(autoStart, closeSet, settings.downloadLimit ? settings.downloadSpeed : 0,
                 settings.predlcLimit ? settings.predlcSpeed : 0);
}
