/*
 * Builds the texts of the launcher's analytics events and hands them to the download manager. Each
 * Send builds its Body or Query at that moment, from the event's own fields, the model and, for
 * some kinds, the manager's speed records, then passes it on with the tracking or attribution
 * address. The JSON kinds start from EventRoot and add their members; AttributionEvent writes an
 * escaped URL query instead. ReadCommonValues gathers what several kinds share.
 */
#include "launcher/core/analytics_events.h"

#include <json/json.h>
#include <windows.h>

#include <cctype>
#include <ctime>

#include "base/device_id.h"
#include "base/disk_space.h"
#include "base/json_file.h"
#include "base/machine_registry.h"
#include "base/module_path.h"
#include "base/text_encoding.h"
#include "base/time_text.h"
#include "launcher/core/game_version.h"
#include "launcher/core/launcher_data.h"
#include "launcher/core/launcher_message.h"
#include "launcher/download/download_manager.h"
#include "launcher/download/figure_text.h"
#include "launcher/download/url_escape.h"

namespace {

constexpr const wchar_t* kCryptographyKey = L"SOFTWARE\\Microsoft\\Cryptography\\";
constexpr const char* kMachineGuidValue = "MachineGuid";
constexpr const char* kProductNameValue = "ProductName";
constexpr const char* kSystemType = "win";
constexpr int kLocaleTextChars = 260;
// The one result of CompareVersions that InstallPlayState counts as a newer version.
constexpr int kCompareVersionsNewer = 1;

// Detail action ids that carry a download's figures, and attribution events that carry values.
constexpr const char* kMeasuredDetailIds[] = {"15", "17", "22"};
constexpr const char* kValuedEventNames[] = {"click_launch_pause_game", "download_game_finish", "update_game_finish"};

// What several kinds share, read when an event is built.
struct CommonValues {
  std::string installPackageType;
  std::string deviceId;
  std::string machineGuid;
  std::string language;
  std::string publicIp;
  std::string eventDate;
  std::string eventTime;
};

// Runs anew for each event built, so a changed language or public address shows in the next event.
CommonValues ReadCommonValues(const LauncherData& model) {
  CommonValues values;
  values.installPackageType = model.install_package_type;
  values.deviceId = GetDeviceId();
  values.machineGuid = ReadMachineRegistryString(kCryptographyKey, kMachineGuidValue);
  values.language = model.Settings().languageCode;
  values.publicIp = model.PublicIp();
  std::string time;
  // Date and time come from one call, so they cannot fall on different sides of midnight.
  FormatUtcDateTime(values.eventDate, time);
  values.eventTime = values.eventDate + " " + time;
  return values;
}

// The members every JSON kind has.
Json::Value EventRoot(const char* logType, const CommonValues& values) {
  Json::Value root(Json::objectValue);
  root["log_type"] = logType;
  root["game_id"] = kAnalyticsGameId;
  root["install_package_type"] = values.installPackageType;
  root["event_date"] = values.eventDate;
  root["event_time"] = values.eventTime;
  return root;
}

// Changes only A to Z, whatever the locale: 'Q' is 81, and 81 - 65 + 97 gives 113, 'q'. Bytes of
// UTF-8 characters beyond ASCII stay as they are.
std::string AsciiLower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// The match is exact: "15" is found in kMeasuredDetailIds, "015" is not. The list is taken by
// reference as auto, so arrays of different lengths fit.
bool IsOneOf(const std::string& text, const auto& list) {
  for (const char* entry : list) {
    if (text == entry) return true;
  }
  return false;
}

// The system's default country ("VN"), or nothing when the system cannot tell.
bool SystemCountry(std::string& country) {
  WCHAR text[kLocaleTextChars] = {};
  // The result counts the closing null, so "VN" gives 3; 0 means failure and leaves country
  // untouched.
  if (GetLocaleInfoW(LOCALE_SYSTEM_DEFAULT, LOCALE_SISO3166CTRYNAME, text, kLocaleTextChars) <= 0) return false;
  country = MultiByteFromWide(text, kUtf8CodePage);
  return true;
}

// Free bytes for the launcher on the game folder's drive, 0 when unknown.
int64_t FreeBytesForGame(const std::wstring& gamePath) {
  uint64_t total = 0;
  uint64_t free = 0;
  // A failed query gives 0, which a reader of the event cannot tell from a full drive.
  if (!GetDiskSpace(gamePath, total, free)) return 0;
  return static_cast<int64_t>(free);
}

// Whether a pre-install step may play the pre-downloaded version: "1" (it can, and the game is
// started or runs), "0" (it can, the game is not running), "-1" (nothing newer is offered).
std::string InstallPlayState(const LauncherData& model, bool startsGame) {
  const VersionStrings versions = model.Versions();
  // Without a pre-downloaded version there is nothing to compare, so the answer comes before
  // CompareVersions.
  if (versions.preDownloadVersion.empty()) return "-1";
  if (CompareVersions(versions.preDownloadVersion, versions.localGameVersion, versions.remoteGameVersion) !=
      kCompareVersionsNewer) {
    return "-1";
  }
  // The choice applies to the whole condition: || binds tighter than ?:, so either a starting or a
  // running game gives "1".
  return startsGame || model.IsGameRunning() ? "1" : "0";
}

// Only the value is escaped; names must be plain URL text already.
std::string QueryParameter(const char* name, const std::string& value) {
  return std::string(name) + "=" + EscapeUrlValue(value);
}

}  // namespace

std::string UiClickEvent::Body(const LauncherData& model) const {
  const CommonValues values = ReadCommonValues(model);
  Json::Value root = EventRoot(kUiClickLogType, values);
  // Click_Start and click_start become the same action; uitype keeps its case.
  root["action"] = AsciiLower(action);
  root["uitype"] = uitype;
  root["pc_id"] = values.deviceId;
  return CompactJsonText(root);
}

void UiClickEvent::Send(const LauncherData& model) const {
  DownloadManager& manager = DownloadManager::Instance();
  // The last argument is the one LauncherStepEvent fills from its immediate field; clicks pass
  // false.
  manager.Track(Body(model), manager.trackUrl(), false);
}

std::string LauncherDetailEvent::Body(const LauncherData& model) const {
  const CommonValues values = ReadCommonValues(model);
  const VersionStrings versions = model.Versions();
  Json::Value root = EventRoot(kLauncherDetailLogType, values);
  root["action_id"] = actionId;
  root["channel"] = model.gid;
  std::string country;
  // An unknown country leaves the member out rather than sending an empty text.
  if (SystemCountry(country)) root["country"] = country;
  root["cpu"] = GetCpuName();
  root["download_game_version"] = versions.remoteGameVersion;
  root["game_version"] = versions.localGameVersion;
  root["idfa"] = values.machineGuid;
  root["machine_guid"] = values.machineGuid;
  root["ip"] = values.publicIp;
  root["language"] = values.language;
  root["pkg"] = kAnalyticsPackageId;
  root["system_type"] = kSystemType;
  root["system_ver"] = GetOsVersionString();
  // Other ids leave these six members out altogether. speed, size and seconds come from the event,
  // the lowest and highest figures from the manager as they stand when the body is built.
  if (IsOneOf(actionId, kMeasuredDetailIds)) {
    const DownloadManager& manager = DownloadManager::Instance();
    root["speed"] = speed;
    root["size"] = size;
    root["download_time"] = seconds;
    root["lowest_speed"] = MebibyteText(manager.lowestSpeed());
    root["highest_speed"] = MebibyteText(manager.highestSpeed());
    root["lowest_speed_location"] = manager.lowestSpeedUrl();
  }
  return CompactJsonText(root);
}

void LauncherDetailEvent::Send(const LauncherData& model) const {
  DownloadManager& manager = DownloadManager::Instance();
  manager.SendJson(Body(model), manager.trackUrl());
}

std::string AttributionEvent::Query(const LauncherData& model) const {
  const CommonValues values = ReadCommonValues(model);
  // Seconds since 1970 as a whole number, unlike the date text of the JSON kinds.
  const std::string createdAt = std::to_string(static_cast<int64_t>(std::time(nullptr)));
  // Every piece but the last ends with "&", so the final cpu_type closes the query without a
  // dangling separator. The fixed pieces are written unescaped because they hold no character that
  // needs it.
  std::string query = "activity_kind=pc_starter&";
  for (const std::string& parameter : {
           QueryParameter("install_package_type", values.installPackageType),
           QueryParameter("uuid", values.machineGuid),
           QueryParameter("gid", model.gid),
           QueryParameter("app_version", model.Versions().localGameVersion),
           QueryParameter("app_id", kAnalyticsPackageId),
           QueryParameter("app_name", kAnalyticsPackageId),
           QueryParameter("package_name", kAnalyticsPackageId),
           QueryParameter("created_at", createdAt),
       }) {
    query += parameter + "&";
  }
  query += "store=pc&";
  for (const std::string& parameter : {
           QueryParameter("game_id", MultiByteFromWide(kGameWindowProperty, kUtf8CodePage)),
           QueryParameter("ip_address", values.publicIp),
           QueryParameter("language", values.language),
           QueryParameter("os_version", GetOsVersionString()),
           QueryParameter("event_name", eventName),
       }) {
    query += parameter + "&";
  }
  // An event outside the list sends no event_value parameters, even when its value fields are
  // filled.
  if (IsOneOf(eventName, kValuedEventNames)) {
    query += QueryParameter("event_value1", value1) + "&";
    query += QueryParameter("event_value2", value2) + "&";
    query += QueryParameter("event_value3", value3) + "&";
  }
  return query + QueryParameter("cpu_type", GetCpuName());
}

void AttributionEvent::Send(const LauncherData& model) const {
  DownloadManager& manager = DownloadManager::Instance();
  // Unlike the JSON events this goes to the attribution address, with the immediate argument true.
  manager.Track(Query(model), manager.attributionUrl(), true);
}

std::string LauncherStepEvent::Body(const LauncherData& model) const {
  const CommonValues values = ReadCommonValues(model);
  const VersionStrings versions = model.Versions();
  const EnvConfig settings = model.Settings();
  const DownloadManager& manager = DownloadManager::Instance();
  Json::Value root = EventRoot(kLauncherStepLogType, values);
  const std::string lowerStep = AsciiLower(step);
  std::string info = printInfo;
  // The step is compared after lowering, so capitals in it do not matter; kPreInstallStep itself
  // must be lower case to match.
  if (lowerStep == kPreInstallStep) {
    // A started game is told by the print info, which then has nothing more to say.
    const bool startsGame = info == kRunGamePrintInfo;
    if (startsGame) info.clear();
    root["if_install_play"] = InstallPlayState(model, startsGame);
  }
  root["action_type"] = AsciiLower(actionType);
  root["step"] = lowerStep;
  root["print_info"] = info;
  root["speed"] = speed;
  root["size"] = size;
  root["download_game_version"] = versions.downloadGameVersion;
  root["game_version"] = versions.localGameVersion;
  // These are the manager's records at build time, while speed and size above were given by the
  // event.
  root["highest_speed"] = MebibyteText(manager.highestSpeed());
  root["lowest_speed"] = MebibyteText(manager.lowestSpeed());
  root["lowest_speed_location"] = manager.lowestSpeedUrl();
  root["install_game_path"] = MultiByteFromWide(settings.gamePath, kUtf8CodePage);
  root["install_launcher_path"] = MultiByteFromWide(zbase::GetModuleDirectory(), kUtf8CodePage);
  root["ip"] = values.publicIp;
  root["language"] = values.language;
  root["left_capacity"] = GibibyteText(FreeBytesForGame(settings.gamePath));
  root["limit_speed"] = std::to_string(settings.downloadSpeed);
  root["machine_guid"] = values.machineGuid;
  root["pc_id"] = values.deviceId;
  root["system"] = ReadMachineRegistryString(kWindowsVersionKey, kProductNameValue);
  root["system_language"] = MultiByteFromWide(model.UiLanguage(), kUtf8CodePage);
  return CompactJsonText(root);
}

void LauncherStepEvent::Send(const LauncherData& model) const {
  DownloadManager& manager = DownloadManager::Instance();
  manager.Track(Body(model), manager.trackUrl(), immediate);
}

std::string SettingsEvent::Body(const LauncherData& model) const {
  const CommonValues values = ReadCommonValues(model);
  Json::Value root = EventRoot(kSettingsLogType, values);
  // An empty text means there is nothing to report for that setting, so its member is left out;
  // the two limits below are sent each time.
  if (!closeSet.empty()) root["close_set"] = closeSet;
  if (!autostart.empty()) root["if_autostart"] = autostart;
  root["install_speed_limit"] = std::to_string(installLimit);
  root["pre_install_speed_limit"] = std::to_string(preInstallLimit);
  root["language"] = values.language;
  root["machine_guid"] = values.machineGuid;
  root["pc_id"] = values.deviceId;
  return CompactJsonText(root);
}

void SettingsEvent::Send(const LauncherData& model) const {
  DownloadManager& manager = DownloadManager::Instance();
  manager.Track(Body(model), manager.trackUrl(), false);
}
