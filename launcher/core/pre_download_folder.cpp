/*
 * Both paths are plain text joins, the file's built on the folder's; neither function checks the
 * version or name it is given.
 */
#include "launcher/core/pre_download_folder.h"

#include "base/launcher_dirs.h"
#include "base/path_text.h"

std::string PreDownloadVersionFolder(const std::string& version) {
  return NormalizePath(GetPreDownloadDirA(), true) + version;
}

std::string PreDownloadVersionFile(const std::string& version, const std::string& name) {
  return NormalizePath(PreDownloadVersionFolder(version), true) + name;
}
