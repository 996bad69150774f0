// The install statistics, kept in "Log.json" in the folder "save": the figures of the last
// finished download and whether it was the first installation. Written at a first run and
// at every exit.
#pragma once

#include <json/json.h>

#include <cstdint>
#include <string>

inline constexpr const char* kInstallLogFileName = "Log.json";

struct InstallLog {
  bool firstInstall = true;
  // Bytes, bytes per second and seconds of the last finished download.
  int64_t downloadSize = 0;
  int64_t downloadSpeed = 0;
  int64_t downloadTime = 0;
  // The game version it brought.
  std::string downloadVersion;
};

// Takes every member of `root` that has its field's type (the figures when they are
// non-negative integers within signed 64 bits); the others keep their values. False, with
// nothing taken, when the root is not an object.
bool InstallLogFromJson(const Json::Value& root, InstallLog& log);

Json::Value InstallLogToJson(const InstallLog& log);
