// The launcher's analytics: what the user does and how installs and updates go, as events of
// five kinds. Four are JSON bodies for the tracking endpoint; the attribution event is a query
// string for the attribution endpoint. A report (an operation of LauncherData, any thread)
// copies its arguments into one of the records below and posts it to the worker, which builds
// the event there, from the launcher's and the machine's state at that moment, and hands it to
// the download manager: at once, or queued until the update is over.
//
// JSON bodies are compact, with their members in byte order of their names and text outside
// ASCII as UTF-8; every value is a string. Attribution values are percent-encoded.
//
// Threads: Body, Query and Send run on the worker.
#pragma once

#include <cstdint>
#include <string>

class LauncherData;

inline constexpr const char* kUiClickLogType = "qgrolepcstarteruiclick";
inline constexpr const char* kLauncherDetailLogType = "qgrolepclauncherdetail";
inline constexpr const char* kLauncherStepLogType = "qgrolepclauncher";
inline constexpr const char* kSettingsLogType = "qgrolepcstartersetting";
inline constexpr const char* kAnalyticsGameId = "10043";
// The launcher's package identifier.
inline constexpr const char* kAnalyticsPackageId = "com.zephstudio.corvanth.pc.vn";

// The launcher-step event of a started game: print info and step.
inline constexpr const char* kRunGamePrintInfo = "rungame";
inline constexpr const char* kPreInstallStep = "pre_install";

// A ui click, queued.
struct UiClickEvent {
  std::string action;
  std::string uitype;

  std::string Body(const LauncherData& model) const;
  void Send(const LauncherData& model) const;
};

// A launcher detail, sent at once. The action ids "15", "17" and "22" (a pause, a first
// install or an update finished) carry the download's figures.
struct LauncherDetailEvent {
  std::string actionId;
  std::string speed;
  std::string size;
  std::string seconds;

  std::string Body(const LauncherData& model) const;
  void Send(const LauncherData& model) const;
};

// An attribution event, sent at once. The events "click_launch_pause_game",
// "download_game_finish" and "update_game_finish" carry the three values.
struct AttributionEvent {
  std::string eventName;
  std::string value1;
  std::string value2;
  std::string value3;

  std::string Query(const LauncherData& model) const;
  void Send(const LauncherData& model) const;
};

// A launcher step, sent at once or queued.
struct LauncherStepEvent {
  std::string printInfo;
  std::string actionType;
  std::string speed;
  std::string size;
  std::string step;
  bool immediate = false;

  std::string Body(const LauncherData& model) const;
  void Send(const LauncherData& model) const;
};

// A change of the settings, queued. An empty autostart or close set was not changed.
struct SettingsEvent {
  std::string autostart;
  std::string closeSet;
  int32_t installLimit = 0;
  int32_t preInstallLimit = 0;

  std::string Body(const LauncherData& model) const;
  void Send(const LauncherData& model) const;
};
