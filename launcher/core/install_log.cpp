/*
 * Converts the install statistics to and from a JSON object, with one set of key constants serving
 * both directions so that what is written can be read back. Reading fills an existing log member
 * by member, so an unusable member costs only its own value.
 */
#include "launcher/core/install_log.h"

#include "base/json_fields.h"

namespace {

constexpr const char* kFirstInstall = "firstInstall";
constexpr const char* kDownloadSize = "downloadSize";
constexpr const char* kDownloadSpeed = "downloadSpeed";
constexpr const char* kDownloadTime = "downloadTime";
constexpr const char* kDownloadVersion = "downloadVersion";

void ReadFigure(const Json::Value& root, const char* key, int64_t& figure) {
  // The local keeps a rejected number away from the field: a stored -5 fails the sign test and
  // leaves the figure as it was.
  int64_t value = 0;
  if (ReadInt64Member(root, key, value) && value >= 0) figure = value;
}

}  // namespace

bool InstallLogFromJson(const Json::Value& root, InstallLog& log) {
  if (!root.isObject()) return false;
  ReadBoolMember(root, kFirstInstall, log.firstInstall);
  ReadFigure(root, kDownloadSize, log.downloadSize);
  ReadFigure(root, kDownloadSpeed, log.downloadSpeed);
  ReadFigure(root, kDownloadTime, log.downloadTime);
  ReadStringMember(root, kDownloadVersion, log.downloadVersion);
  return true;
}

Json::Value InstallLogToJson(const InstallLog& log) {
  Json::Value root(Json::objectValue);
  root[kFirstInstall] = log.firstInstall;
  root[kDownloadSize] = Json::Int64(log.downloadSize);
  root[kDownloadSpeed] = Json::Int64(log.downloadSpeed);
  root[kDownloadTime] = Json::Int64(log.downloadTime);
  root[kDownloadVersion] = log.downloadVersion;
  return root;
}
