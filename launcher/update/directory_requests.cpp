/*
 * Builds the directory service's request paths by joining fixed parts with the key and device
 * identifier, then stripping white space from the result.
 */
#include "launcher/update/directory_requests.h"

#include <algorithm>

#include "base/device_id.h"
#include "launcher/core/launcher_data.h"

namespace {

// The range runs from tab to carriage return, codes 9 to 13, whatever the locale.
bool IsWhiteSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string WithoutWhiteSpace(std::string path) {
  path.erase(std::remove_if(path.begin(), path.end(), IsWhiteSpace), path.end());
  return path;
}

}  // namespace

std::string UrlsRequestPath(const std::string& key, const std::string& deviceId, bool qa) {
  // Key "K 1" and device "ab" with qa set give "get/urls?key=K1&udid=ab&is_qa=true".
  return WithoutWhiteSpace(kUrlsRequestPath + key + kDeviceIdParameter + deviceId + (qa ? kQaParameter : ""));
}

std::string PreDownloadRequestPath(const std::string& deviceId) {
  return WithoutWhiteSpace(std::string(kPreDownloadRequestPath) + kDeviceIdParameter + deviceId);
}

std::string BuildUrlsRequestPath() {
  const LauncherData& model = LauncherData::Instance();
  std::string key = model.settingOverrides.GateKey;
  // An override replaces the whole key, prefix included.
  if (key.empty()) key = kDirectoryKeyPrefix + model.Versions().localGameVersion;
  return UrlsRequestPath(key, GetDeviceId(), model.settingOverrides.QaGate);
}

std::string BuildPreDownloadRequestPath() { return PreDownloadRequestPath(GetDeviceId()); }
