/*
 * Maps the settings to and from a JSON object, member by member, with one set of names for both
 * directions. Reading does not pass on the failure of a single member, so an incomplete file still
 * loads; paths are UTF-8 in the JSON and wide text in memory.
 */
#include "launcher/core/env_config.h"

#include "base/json_fields.h"
#include "base/text_encoding.h"

namespace {

constexpr const char* kLanguageType = "languageType";
constexpr const char* kGamePath = "gamePath";
constexpr const char* kCloseToHide = "closeToHide";
constexpr const char* kAutoUpdate = "autoUpdate";
constexpr const char* kDownloadLimit = "downloadLimit";
constexpr const char* kDownloadSpeed = "downloadSpeed";
constexpr const char* kPredlcLimit = "predlcLimit";
constexpr const char* kPredlcSpeed = "predlcSpeed";
constexpr const char* kAutomaticStart = "automaticStart";

}  // namespace

bool EnvConfigFromJson(const Json::Value& root, EnvConfig& config) {
  // Tested before anything is written, so a false result leaves the config untouched.
  if (!root.isObject()) return false;
  ReadInt32Member(root, kLanguageType, config.languageType);
  std::string gamePath;
  // Read into a local first, so a missing path, or one that is not a string, keeps the path
  // already in the config.
  if (ReadStringMember(root, kGamePath, gamePath)) config.gamePath = WideFromMultiByte(gamePath, kUtf8CodePage);
  ReadBoolMember(root, kCloseToHide, config.closeToHide);
  ReadBoolMember(root, kDownloadLimit, config.downloadLimit);
  ReadInt32Member(root, kDownloadSpeed, config.downloadSpeed);
  ReadBoolMember(root, kPredlcLimit, config.predlcLimit);
  ReadInt32Member(root, kPredlcSpeed, config.predlcSpeed);
  ReadBoolMember(root, kAutomaticStart, config.automaticStart);
  ReadBoolMember(root, kAutoUpdate, config.autoUpdate);
  return true;
}

// Writes each setting that the reader takes, so a new one needs a line in both functions. The
// object starts empty: members the reader does not know do not survive loading and saving.
Json::Value EnvConfigToJson(const EnvConfig& config) {
  Json::Value root(Json::objectValue);
  root[kLanguageType] = config.languageType;
  root[kGamePath] = MultiByteFromWide(config.gamePath, kUtf8CodePage);
  root[kCloseToHide] = config.closeToHide;
  root[kDownloadLimit] = config.downloadLimit;
  root[kDownloadSpeed] = config.downloadSpeed;
  root[kPredlcLimit] = config.predlcLimit;
  root[kPredlcSpeed] = config.predlcSpeed;
  root[kAutomaticStart] = config.automaticStart;
  root[kAutoUpdate] = config.autoUpdate;
  return root;
}
