// The four analytics reports of the main button's actions (install, play, continue, update):
// a launcher detail, an attribution event, a UI click and a launcher step. Each only posts to
// the worker.
#pragma once

class LauncherData;

struct GameButtonReports {
  // The launcher detail's action id.
  const char* detailId;
  const char* attributionEvent;
  // The UI click's action ("click_button") and the step: the same word.
  const char* action;
};

inline constexpr GameButtonReports kInstallReports = {"14", "click_launch_download_game", "install"};
inline constexpr GameButtonReports kPlayReports = {"18", "click_launch_play_game", "play"};
inline constexpr GameButtonReports kContinueReports = {"16", "click_launch_continue_download_game", "continue"};
inline constexpr GameButtonReports kUpdateReports = {"20", "click_launch_update_game", "update"};

void SendGameButtonReports(LauncherData& model, const GameButtonReports& reports);
