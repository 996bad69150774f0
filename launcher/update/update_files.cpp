/*
 * Builds the paths an update works with, checks files against version-map entries and turns an old
 * file plus a patch into a new one. FileHasContent gives its answer in one call on the calling
 * thread. FileContentCheck spreads the same test over Start, calls of Ready repeated until it
 * returns true, and then Has for one or more entries. Both compare sizes before any reading.
 */
#include "launcher/update/update_files.h"

#include <algorithm>

#include "base/launcher_dirs.h"
#include "base/md5.h"
#include "base/path_text.h"
#include "base/text_encoding.h"
#include "launcher/core/launcher_data.h"
#include "launcher/download/download_manager.h"
#include "launcher/download/local_file.h"
#include "launcher/patch/patch_in_memory.h"
#include "launcher/update/patch_names.h"
#include "launcher/patch/patch_streaming.h"
#include "launcher/update/state.h"

namespace {

constexpr int32_t kInMemoryPatchOption = 1;

std::string GameFolder() {
  return NormalizePath(MultiByteFromWide(LauncherData::Instance().Settings().gamePath, kAnsiCodePage), true);
}

}  // namespace

std::string UpdateFilePath(const std::string& relativePath) {
  return NormalizePath(std::string(kUpdateFolderName), true) + NormalizePath(relativePath, false);
}

std::string InstalledFilePath(int32_t stage, const std::string& relativePath) {
  const std::string folder = stage == kLauncherStage ? std::string(".\\") : GameFolder();
  return folder + NormalizePath(relativePath, false);
}

std::string GameFileAliasPath(const std::string& relativePath) {
  const std::map<std::wstring, std::wstring> aliases = LauncherData::Instance().GetFileAliases();
  const auto alias = aliases.find(WideFromMultiByte(relativePath, kAnsiCodePage));
  if (alias == aliases.end()) return "";
  return GameFolder() + NormalizePath(MultiByteFromWide(alias->second, kAnsiCodePage), false);
}

std::string PatchBasePath(int32_t stage, const std::string& relativePath) {
  if (stage != kLauncherStage) {
    const std::string alias = GameFileAliasPath(relativePath);
    if (!alias.empty()) return alias;
  }
  return InstalledFilePath(stage, relativePath);
}

bool FileHasContent(const std::string& path, const FileInfo& info) {
  const int64_t size = LocalFileSize(path);
  // A negative size leaves nothing to compare. Sizes agree modulo 2^32: a file of 5368709120 bytes
  // fits an entry of 1073741824.
  if (size < 0 || !SizesAgree(size, info.size)) return false;
  std::string actual;
  int64_t digested = 0;
  return FileMatchesMd5(path, info.md5, actual, digested);
}

CopyCheck ContentCheck(const FileInfo& info) {
  return [&info](const std::wstring& copy) { return FileHasContent(MultiByteFromWide(copy, kAnsiCodePage), info); };
}

void FileContentCheck::Start(const std::string& path, const std::vector<int64_t>& sizes) {
  started_ = true;
  size_ = LocalFileSize(path);
  // With no usable size or an empty list, a fresh object keeps md5_ empty and digest_ null, so
  // Ready is true at once and Has is false.
  if (size_ < 0 ||
      std::none_of(sizes.begin(), sizes.end(), [this](int64_t size) { return SizesAgree(size_, size); })) {
    return;
  }
  digest_ = DownloadManager::Instance().DigestFile(path, size_);
  if (digest_) return;
  // No digest thread can run: the file is read here after all.
  int64_t size = 0;
  FileMatchesMd5(path, "", md5_, size);
}

bool FileContentCheck::Ready() {
  // No pending digest means either that Start has not run (false) or that the answer is already in
  // (true).
  if (!digest_) return started_;
  if (!digest_->Result(md5_)) return false;
  digest_.reset();
  return true;
}

bool FileContentCheck::Has(const FileInfo& info) const {
  // An empty md5_ means nothing was digested; the test keeps it from equalling an entry whose MD5
  // text is empty too.
  return SizesAgree(size_, info.size) && !md5_.empty() && md5_ == info.md5.str();
}

int32_t MakeFileFromPatch(const std::string& oldPath, const std::string& newPath, const FileInfo& info) {
  const std::string patchPath = PatchFilePath(newPath);
  if (LauncherData::Instance().PatchOption == kInMemoryPatchOption) {
    // Any nonzero result of the in-memory applier becomes 10000, so its own code does not reach
    // the caller.
    return PatchFileInMemory(oldPath, newPath, patchPath, info.md5) == 0 ? 0 : kInMemoryPatchFailure;
  }
  int32_t detail = 0;
  return PatchFileStreaming(oldPath, newPath, patchPath, info.md5, detail);
}
