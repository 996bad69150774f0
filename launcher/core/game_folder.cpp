/*
 * Chooses a first run's game folder by trying to open the client executable, so an unreadable
 * client counts as absent.
 */
#include "launcher/core/game_folder.h"

#include "base/path_text.h"
#include "base/whole_file.h"

std::wstring FirstRunGameFolder(const std::wstring& launcherFolder, const std::wstring& defaultFolder) {
  if (!FileOpensForReading(NormalizePath(launcherFolder, true) + kGameExecutableName)) return defaultFolder;
  return NormalizePath(launcherFolder, false);
}
