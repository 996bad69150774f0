/*
 * Enter does most of the work in one call: it stops a running pre-download, lets the stage's own
 * routine load the installed map or queue files for hashing, and then sends the directory request.
 * The answer arrives through OnRequestDone, whose reader for the stage sets result. Tick empties
 * the hash queue into the installed map before it looks at result, so the next state finds that
 * map filled. files_ has to be set before the request, because both the hashing and the game
 * answer's reader use its map keys.
 */
#include "launcher/update/prepare_state.h"

#include <memory>
#include <utility>
#include <vector>

#include "base/folders.h"
#include "base/input_file_stream.h"
#include "base/launcher_dirs.h"
#include "base/md5.h"
#include "base/path_text.h"
#include "base/text_encoding.h"
#include "base/whole_file.h"
#include "launcher/core/launcher_data.h"
#include "launcher/core/launcher_message.h"
#include "launcher/core/public_address.h"
#include "launcher/update/check_version_state.h"
#include "launcher/update/directory_requests.h"
#include "launcher/download/download_manager.h"
#include "launcher/update/later_states.h"
#include "launcher/update/request_remote_state.h"
#include "launcher/update/state_results.h"

namespace {

// What makes up the launcher's own installation besides its executable, when no installed map
// says so: the outside resource archive, the fonts and the browser's folder.
constexpr const char* kLauncherFilesToHash[] = {
    kResourceArchiveEntry, "SourceHanSansCNRegular.ttf", "SourceHanSansCNBold.ttf", "LomaN.ttf", "LomaB.ttf",
};
constexpr const char* kBrowserFolderName = "cef";
// The launcher's own folder: the working directory.
constexpr const char* kLauncherFolder = ".";
constexpr const char* kLauncherExecutableName = "launcher.exe";
// Folders of the game folder that hold no game files: the launcher's own and the browser's
// data folder.
const std::vector<std::string> kFoldersNotHashed = {kSaveFolderName, kUpdateFolderName, kExceptionFolderName,
                                                    "cef_temp"};

// Hashing fills the first 90 percent of the check's progress.
constexpr float kHashingProgress = 90.0f;

// False when the file cannot be opened or its digest cannot be computed; info may be used only
// after true, since the digest routine writes into it directly.
bool HashFile(const std::string& path, FileInfo& info) {
  InputFileStream file(path);
  return file.is_open() && Md5OfStream(file, info.md5, info.size);
}

}  // namespace

PrepareState::PrepareState(int32_t stage) : State(stage) {}

int32_t PrepareState::GetId() const { return kPrepareStateId; }

void PrepareState::Enter(State*) {
  LauncherData& model = LauncherData::Instance();
  DownloadManager& downloads = DownloadManager::Instance();
  // Only a launcher check asks, and only while no address is known, so later checks do not repeat
  // a request that has succeeded.
  if (stage == kLauncherStage && model.PublicIp().empty()) {
    downloads.FetchUrl(downloads.publicIpUrl(), "", &OnPublicIpResponse, GetId());
  }
  // A check and a pre-download never download at the same time.
  if (State* preDownload = model.PreDownloadMachine()) {
    // The interrupt needs the pre-download's state, so it comes before the call that ends that
    // machine.
    InterruptPreDownload(*preDownload);
    model.EndPreDownload();
  }
  model.NotifyMainWindow(LauncherMessage::RefreshTexts, 0, 0);
  model.FindGameWindows();

  // Starting empty means that a stage whose map loads leaves nothing to hash. The stage routines
  // set the total together with the queue, so the total is above 0 whenever there is something to
  // hash.
  hashQueue_.clear();
  hashTotal_ = 0;
  if (stage == kLauncherStage) {
    PrepareLauncherStage();
  } else {
    PrepareGameStage();
  }

  // Cleared before the request, not after it: OnRequestDone runs inside DownloadMemory, and a
  // later reset would wipe out the outcome and leave Tick waiting for good.
  result = 0;
  downloads.SetMirrors(downloads.gateUrls());
  downloads.DownloadMemory(BuildUrlsRequestPath(), "", &DispatchRequestResult, GetId());
}

void PrepareState::PrepareLauncherStage() {
  LauncherData& model = LauncherData::Instance();
  for (const std::wstring& folder : {GetUpdateDirW(), GetExceptionDirW()}) {
    if (!IsDirectory(folder)) CreateDirectories(folder);
  }
  files_ = FilesOfStage(kLauncherStage);
  model.resourcesChanged = 0;

  VersionMap& installed = model.versionMaps[files_.localMapKey];
  std::string errors;
  if (!LoadVersionMapFile(files_.mapPath, installed, errors)) {
    baseFolder_ = std::string(kLauncherFolder);
    const std::string folder = NormalizePath(baseFolder_, true);
    // A listed file that is not there does no harm: HashFile fails for it later and it gets no
    // entry in the map.
    for (const char* name : kLauncherFilesToHash) hashQueue_.push_back(folder + name);
    std::vector<std::string> browserFiles;
    ListFilesRecursive(folder + kBrowserFolderName, browserFiles, {});
    hashQueue_.insert(hashQueue_.end(), browserFiles.begin(), browserFiles.end());
    hashTotal_ = static_cast<int32_t>(hashQueue_.size());
  }
  // The executable in place always counts with its true digest.
  FileInfo executable;
  // Done even when the map file loaded, so an executable that differs from its recorded entry is
  // compared by its real content. When it cannot be read, an entry from the map stays.
  if (HashFile(NormalizePath(std::string(kLauncherFolder), true) + kLauncherExecutableName, executable)) {
    installed[kLauncherExecutableName] = executable;
  }
}

void PrepareState::PrepareGameStage() {
  LauncherData& model = LauncherData::Instance();
  const std::wstring gameFolder = model.Settings().gamePath;
  const std::wstring folder = NormalizePath(gameFolder, true);
  // Gives each aliased file its second name where only the first exists. TRUE makes CopyFileW fail
  // instead of overwriting. This comes before the folder is listed below, so that the copies are
  // hashed too.
  for (const auto& [file, alias] : model.GetFileAliases()) {
    const std::wstring original = folder + NormalizePath(file, false);
    const std::wstring second = folder + NormalizePath(alias, false);
    if (FileOpensForReading(original) && !FileOpensForReading(second)) CopyFileW(original.c_str(), second.c_str(), TRUE);
  }

  files_ = FilesOfStage(kGameStage);
  VersionMap& installed = model.ClearVersionMap(files_.localMapKey);
  std::string text;
  std::string errors;
  // A map file that cannot be read and one that does not parse are treated alike. With no game
  // folder set there is nothing to list, so the queue stays empty.
  if ((!ReadWholeFile(files_.mapPath, text) || !ParseVersionMap(text, installed, errors)) && !gameFolder.empty()) {
    // Without a usable map, what is installed is what the folder holds.
    baseFolder_ = MultiByteFromWide(NormalizePath(gameFolder, false), kAnsiCodePage);
    std::vector<std::string> gameFiles;
    ListFilesRecursive(baseFolder_, gameFiles, kFoldersNotHashed);
    hashQueue_.assign(gameFiles.begin(), gameFiles.end());
    hashTotal_ = static_cast<int32_t>(hashQueue_.size());
  }
  // ReadGameAnswer only ever sets this to true, so it has to be reset before the request goes out.
  inlineMapAccepted_ = false;
}

// Turns full paths into map keys relative to baseFolder_ with forward slashes: under the prefix
// "D:\Game\", the path "D:\Game\data\a.pak" gets the key "data/a.pak".
void PrepareState::HashQueuedFiles() {
  LauncherData& model = LauncherData::Instance();
  const std::string prefix = NormalizePath(baseFolder_, true);
  while (!hashQueue_.empty()) {
    const std::string path = std::move(hashQueue_.front());
    hashQueue_.pop_front();
    FileInfo info;
    // A path outside the folder or an unreadable file is dropped without an entry. It has left the
    // queue already, so the progress of the next file still counts it.
    if (path.compare(0, prefix.size(), prefix) != 0 || !HashFile(path, info)) continue;
    std::string key = path.substr(prefix.size());
    std::replace(key.begin(), key.end(), '\\', '/');
    model.versionMaps[files_.localMapKey][key] = info;
    // The current file is already off the queue, so it counts as done: the first of 4 files gives
    // 1 - 3/4 = 0.25 and reports 22 (22.5 cut off), the last gives 1 and reports 90.
    const float done = 1.0f - static_cast<float>(hashQueue_.size()) / static_cast<float>(hashTotal_);
    model.NotifyMainWindow(LauncherMessage::CheckProgress, 0, static_cast<LPARAM>(done * kHashingProgress));
  }
}

void PrepareState::Tick() {
  HashQueuedFiles();
  if (result > 0) {
    // The map came with the answer, so fetching it is skipped. The launcher's answer never sets
    // this flag, so that stage goes through RequestRemoteState.
    if (inlineMapAccepted_) {
      HandOver(std::make_unique<CheckVersionState>(stage));
    } else {
      HandOver(std::make_unique<RequestRemoteState>(stage));
    }
  } else if (result < 0) {
    HandOverFailure(*this);
  }
}

// Tick has emptied the queue before it hands over, so this matters only when the state is replaced
// before its first tick.
void PrepareState::Exit(State*) {
  hashQueue_.clear();
  hashTotal_ = 0;
}

// The request code is not tested here, because both readers begin with it. The launcher's reader
// gets neither URL nor error text, as it records no error texts.
void PrepareState::OnRequestDone(int32_t requestCode, const std::string& url, const char* data, int32_t length,
                                 const std::string& error) {
  const std::string body = AnswerBody(data, length);
  if (stage == kLauncherStage) {
    ReadLauncherAnswer(requestCode, body);
  } else {
    ReadGameAnswer(requestCode, url, body, error);
  }
}
