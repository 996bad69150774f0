// The developer overrides of "setting.json" in the folder "save": endpoints, intervals and
// test switches that replace the built-in ones. Optional; the launcher never writes it.
#pragma once

#include <json/json.h>

#include <cstdint>
#include <string>
#include <vector>

inline constexpr const char* kSettingFileName = "setting.json";

struct SettingOverrides {
  // The directory-service key.
  std::string GateKey;
  // Directory-service base URLs replacing the built-in set.
  std::vector<std::string> GateURLs;
  // Test mode of the directory request.
  bool QaGate = false;
  // A game check asked to enter the game afterwards only checks.
  bool DisableAutoEnterGame = false;
  // Content-server base URLs replacing the directory answer's.
  std::vector<std::string> DlcURLs;
  // The activity page replacing the one the directory service names.
  std::string ActivityURL;
  // Minutes.
  int32_t RefreshInterval = 0;
  int32_t UpdateInterval = 0;
  // The tracking endpoint.
  std::string TrackURL;
};

// Takes every member of `root` that has its field's type. The two lists append one string, or
// each string of an array of strings. A member of another type (also a list holding anything
// but strings) is ignored.
void SettingOverridesFromJson(const Json::Value& root, SettingOverrides& overrides);
