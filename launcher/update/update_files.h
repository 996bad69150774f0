// The files of an update on their way into place. Every fetched file lies in the folder "update"
// at its relative path (a patch at that path plus the patch suffix) until it is applied; a file
// counts as applied only once the installed copy has the content its new version map names, and
// a file that has it already is never made again, so an apply cut short at any point resumes to
// the right files.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/file_replace.h"
#include "launcher/core/version_map.h"

class FileDigest;

// The code a failed patch has when the in-memory applier made it (the streaming applier reports
// its own codes).
inline constexpr int32_t kInMemoryPatchFailure = 10000;

// "update" + "\" + the relative path (narrow paths, ANSI code page).
std::string UpdateFilePath(const std::string& relativePath);

// Where the stage installs a file: the launcher's folder ("." + "\" + path) or the game folder.
std::string InstalledFilePath(int32_t stage, const std::string& relativePath);

// The game folder's second file of a game file the game client also needs under a second name,
// "" for any other file.
std::string GameFileAliasPath(const std::string& relativePath);

// The installed file a patch of the path starts from: the installed file itself, except for a
// game file the game client also needs under a second name, whose patch starts from that
// second file.
std::string PatchBasePath(int32_t stage, const std::string& relativePath);

// True when the file at `path` has the entry's size (modulo 2^32, as maps store it) and MD5.
// Only a file of the right size is read, on the calling thread.
bool FileHasContent(const std::string& path, const FileInfo& info);

// The check that a copy made beside its target (file_replace.h) holds the entry's content; the
// entry must outlive it.
CopyCheck ContentCheck(const FileInfo& info);

// What a file on disk holds, learned without reading it on the worker: its size at once, and
// its MD5 from the download manager's digest threads when the size is one of those asked
// about, so that checking a large installation never stalls the worker's tick.
class FileContentCheck {
 public:
  // Reads the size of the file at `path`; digests it when the size agrees with one of `sizes`
  // (modulo 2^32, as maps store sizes).
  void Start(const std::string& path, const std::vector<int64_t>& sizes);
  bool started() const { return started_; }
  // True once the answer is known.
  bool Ready();
  // After Ready: the file has the entry's size and MD5.
  bool Has(const FileInfo& info) const;

 private:
  bool started_ = false;
  int64_t size_ = -1;
  std::shared_ptr<FileDigest> digest_;
  std::string md5_;
};

// Makes the file at `newPath` from the old file and the patch at `newPath` plus the patch suffix:
// with the in-memory applier when the remote patch option is 1, else with the streaming one. The
// new file takes its path only when it has the entry's MD5. 0 on success, else
// kInMemoryPatchFailure or the streaming applier's code.
int32_t MakeFileFromPatch(const std::string& oldPath, const std::string& newPath, const FileInfo& info);
