// Repairing the game installation: the files a damaged installation may have spoiled are
// removed, and a game check without the installed version map hashes every file of the game
// folder, so that every damaged file is fetched again.
#include "base/folders.h"
#include "base/path_text.h"
#include "base/text_encoding.h"
#include "base/whole_file.h"
#include "launcher/core/launcher_data.h"

namespace {

constexpr const wchar_t* kUserProfileVariable = L"USERPROFILE";
// The game's user data below the user's profile folder.
constexpr const wchar_t* kGameUserDataFolder = L".qarpc";

void DeleteFileThatOpens(const std::wstring& path) {
  if (FileOpensForReading(path)) DeleteFileW(path.c_str());
}

// The folder the environment variable names; false when it is unset.
bool EnvironmentFolder(const wchar_t* name, std::wstring& folder) {
  const DWORD needed = GetEnvironmentVariableW(name, nullptr, 0);
  if (needed == 0) return false;
  folder.assign(needed, L'\0');
  const DWORD length = GetEnvironmentVariableW(name, folder.data(), needed);
  if (length == 0 || length >= needed) return false;
  folder.resize(length);
  return true;
}

}  // namespace

void LauncherData::RepairGame() {
  const std::wstring gameFolder = NormalizePath(Settings().gamePath, true);
  for (const auto& [file, alias] : GetFileAliases()) DeleteFileThatOpens(gameFolder + NormalizePath(alias, false));
  DeleteFileThatOpens(gameFolder + WideFromMultiByte(kGameVersionMapName, kUtf8CodePage));

  std::wstring profile;
  if (EnvironmentFolder(kUserProfileVariable, profile)) {
    const std::wstring userData = NormalizePath(profile, true) + kGameUserDataFolder;
    if (IsDirectory(userData)) DeleteDirectoryTree(userData);
  }
  StartGameCheck(false, true);
}
