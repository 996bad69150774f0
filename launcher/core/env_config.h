// The user's settings, kept in "EnvConfig.json" in the folder "save". The launcher writes the
// file at a first run and whenever a setting changes.
#pragma once

#include <json/json.h>

#include <cstdint>
#include <string>

inline constexpr const char* kEnvConfigFileName = "EnvConfig.json";

struct EnvConfig {
  // Index of the chosen language (language_codes.h); kept as stored even when out of range.
  int32_t languageType = 0;
  // The game's folder.
  std::wstring gamePath;
  // Closing the main window hides it to the tray.
  bool closeToHide = false;
  // Update the game as soon as an update is found.
  bool autoUpdate = true;
  // Limit the game-download speed to downloadSpeed KB/s.
  bool downloadLimit = false;
  int32_t downloadSpeed = 4096;
  // Limit the pre-download speed to predlcSpeed KB/s.
  bool predlcLimit = false;
  int32_t predlcSpeed = 4096;
  // The launcher starts with Windows.
  bool automaticStart = false;
  // The code of the language in use; in memory only, never written to the file.
  std::string languageCode = "en";
};

// Takes every member of `root` that has its field's type (an integer field also takes a real
// with an integral value); the others keep their values. False, with nothing taken, when the
// root is not an object.
bool EnvConfigFromJson(const Json::Value& root, EnvConfig& config);

// The nine stored members ("gamePath" as UTF-8).
Json::Value EnvConfigToJson(const EnvConfig& config);
