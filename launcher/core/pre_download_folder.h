// Where pre-downloaded versions are kept: the folder "predownload" in "update" holds one folder
// per version, named after the version. In it each file or patch is stored under its MD5 digest
// as its name (with the digest plus ".cfg" beside it while it is unfinished), and the offered
// version map waits as "tmp_predownload_version_map.txt" until every file is there, when it
// becomes "predownload_version_map.txt". The pre-download writes this layout; the update of
// that version takes the files over from it.
//
// Versions and digests come from the content servers: callers join only a version that
// IsVersionFolderName accepts and a digest that IsMd5FileName accepts.
#pragma once

#include <string>

// ".\update\predownload\<version>"
std::string PreDownloadVersionFolder(const std::string& version);
// A file of that folder.
std::string PreDownloadVersionFile(const std::string& version, const std::string& name);
