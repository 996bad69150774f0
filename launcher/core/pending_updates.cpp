#include "launcher/core/pending_updates.h"

#include <windows.h>

#include <string>
#include <vector>

#include "base/file_replace.h"
#include "base/folders.h"
#include "base/json_file.h"
#include "base/launcher_dirs.h"
#include "base/path_text.h"
#include "base/safe_relative_path.h"
#include "base/text_encoding.h"
#include "launcher/core/launcher_fonts.h"

namespace {

// A narrow path as the file functions take it.
std::wstring Wide(const std::string& path) { return WideFromMultiByte(path, kAnsiCodePage); }

// The file in use is replaced only by a whole copy.
bool CopyReplacing(const std::string& source, const std::string& target) {
  return CopyFileIntoPlace(Wide(source), Wide(target));
}

std::string UpdateFolder() { return NormalizePath(MultiByteFromWide(GetUpdateDirW(), kAnsiCodePage), true); }

std::string LauncherFolder() { return NormalizePath(std::string("."), true); }

// Keeps the names that are still waiting, or deletes the list when none is.
void KeepOnly(const std::string& listPath, const std::vector<std::string>& waiting) {
  if (waiting.empty()) {
    DeleteFileW(Wide(listPath).c_str());
    return;
  }
  WriteStringListFile(listPath, waiting);
}

}  // namespace

void ApplyPendingCefUpdate() {
  const std::string listPath = UpdateFolder() + kCefUpdateListName;
  std::vector<std::string> names;
  if (!ReadStringListFile(listPath, names)) return;  // no list, or none that can be read
  std::vector<std::string> waiting;
  for (const std::string& name : names) {
    if (!IsSafeRelativePath(name)) continue;
    const std::string source = UpdateFolder() + name;
    const std::string target = LauncherFolder() + name;
    std::string folder;
    std::string leaf;
    if (SplitPath(target, folder, leaf)) CreateDirectories(folder);
    if (CopyReplacing(source, target)) {
      DeleteFileW(Wide(source).c_str());
    } else {
      waiting.push_back(name);
    }
  }
  KeepOnly(listPath, waiting);
}

void ApplyPendingFontUpdate() {
  const std::string listPath = UpdateFolder() + kFontUpdateListName;
  std::vector<std::string> names;
  if (!ReadStringListFile(listPath, names)) return;  // no list, or none that can be read
  const std::string fontsFolder = NormalizePath(MultiByteFromWide(kFontsFolder, kAnsiCodePage), true);
  std::vector<std::string> waiting;
  for (const std::string& name : names) {
    if (!IsBareFileName(name)) continue;
    const std::string source = UpdateFolder() + name;
    if (CopyReplacing(source, fontsFolder + name) && CopyReplacing(source, LauncherFolder() + name)) {
      DeleteFileW(Wide(source).c_str());
    } else {
      waiting.push_back(name);
    }
  }
  KeepOnly(listPath, waiting);
}
