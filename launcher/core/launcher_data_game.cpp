// The game client: its start, and whether it is installed or running.
#include <windows.h>

#include "base/launcher_dirs.h"
#include "base/path_text.h"
#include "base/text_encoding.h"
#include "base/whole_file.h"
#include "launcher/core/analytics_events.h"
#include "launcher/core/command_line_overrides.h"
#include "launcher/core/game_folder.h"
#include "launcher/core/game_version.h"
#include "launcher/core/launcher_data.h"
#include "launcher/core/launcher_message.h"
#include "launcher/core/program_start.h"

namespace {

constexpr const wchar_t* kEmptyMapDigest = L"empty";
constexpr const wchar_t* kDefaultPlatformWord = L"win";
// The instance slot the game is started in and the number of slots, as the game reads them.
constexpr const wchar_t* kInstanceSlots = L"0|1";
// Games from this version on are told the platform and the slots.
constexpr int32_t kFirstVersionWithPlatform = 10077;
constexpr const wchar_t* kGameLogName = L"log.txt";
// The game client runs once per machine.
constexpr int32_t kGameInstanceSlots = 1;

// An empty installed version (a first install) or a version of 10077 or later; a text that is
// not a version gets no platform part.
bool GameTakesPlatform(const std::string& installedVersion) {
  if (installedVersion.empty()) return true;
  GameVersion version;
  return ParseGameVersion(installedVersion, version) && version.first >= kFirstVersionWithPlatform;
}

std::wstring PlatformWord() {
  const std::wstring word = PlatformOverride.Text();
  return word.empty() ? kDefaultPlatformWord : word;
}

}  // namespace

bool LauncherData::LaunchGame(const std::string& md5, int32_t slot) {
  if (slot != 0) return false;
  const std::wstring gamePath = Settings().gamePath;
  const std::wstring folder = NormalizePath(gamePath, true);
  const std::wstring executable = folder + kGameExecutableName;

  if (DeleteLogTXT) {
    const std::wstring log =
        NormalizePath(folder + WideFromMultiByte(kSaveFolderName, kUtf8CodePage), true) + kGameLogName;
    if (FileOpensForReading(log)) DeleteFileW(log.c_str());
  }

  // The path is quoted: a game folder with a blank in its name must not cut it apart.
  std::wstring commandLine = L"\"" + executable + L"\" ";
  commandLine += md5.empty() ? std::wstring(kEmptyMapDigest) : WideFromMultiByte(md5, kUtf8CodePage);
  if (GameTakesPlatform(Versions().localGameVersion)) {
    commandLine += L" " + PlatformWord() + L" " + kInstanceSlots;
  }

  if (!StartProgram(executable, commandLine, gamePath)) {
    const DWORD error = GetLastError();
    // The main window hid itself for the game: bring it back rather than leave the user with
    // nothing on screen.
    NotifyMainWindow(LauncherMessage::ShowMain, 0, 0);
    SetLastError(error);
    return false;
  }
  ReportLauncherStep(kRunGamePrintInfo, "", "", "", kPreInstallStep, false);
  return true;
}

bool LauncherData::ActivateGameWindow() {
  const std::vector<HWND> windows = GameWindowsToReach();
  if (windows.empty()) return false;
  HWND game = windows.front();
  // Windows lets a thread bring another program's window to the front only while the two
  // threads share their input state.
  const DWORD self = GetCurrentThreadId();
  const DWORD gameThread = GetWindowThreadProcessId(game, nullptr);
  const bool attached = gameThread != 0 && gameThread != self && AttachThreadInput(self, gameThread, TRUE);
  ShowWindow(game, SW_SHOWNORMAL);
  SetForegroundWindow(game);
  if (attached) AttachThreadInput(self, gameThread, FALSE);
  return true;
}

bool LauncherData::IsGameRunning() const {
  HANDLE probe = CreateMutexW(nullptr, FALSE, kGameInstanceMutex);
  const bool running = GetLastError() == ERROR_ALREADY_EXISTS;
  if (probe) CloseHandle(probe);
  return running;
}

int32_t LauncherData::CountGameInstances(std::vector<int32_t>& freeSlots) const {
  const size_t before = freeSlots.size();
  for (int32_t slot = 0; slot < kGameInstanceSlots; ++slot) {
    if (!IsGameRunning()) freeSlots.push_back(slot);
  }
  return kGameInstanceSlots - static_cast<int32_t>(freeSlots.size() - before);
}

bool LauncherData::IsGameInstalled(const std::wstring& folder) const {
  const std::wstring gameFolder = folder.empty() ? Settings().gamePath : folder;
  return FileOpensForReading(NormalizePath(gameFolder, true) + kGameExecutableName);
}

bool LauncherData::HasPartialDownload() const {
  return FileOpensForReading(NormalizePath(Settings().gamePath, true) +
                             WideFromMultiByte(kFetchedGameMapName, kUtf8CodePage));
}
