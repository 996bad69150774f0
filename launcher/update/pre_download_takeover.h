// A game update takes over what a pre-download of the same version has fetched already. The
// pre-download keeps each file (or patch) under its MD5 in the version's folder, beside its
// resume record while unfinished; the update needs it at its own path in "update".
//
// Threads: worker only.
#pragma once

#include <string>

// Moves the pre-downloaded file named `md5` from `preDownloadFolder` to `name` below
// `updateFolder` (with its resume record when it is unfinished), unless the update folder holds
// a better start already: an unfinished file of the same content whose pre-downloaded copy is
// unfinished too, or a finished file. True when the file is now complete there and needs no
// transfer; never with the remote option "PreDlcCheck", which has the file's transfer check its
// MD5 first (a damaged file is fetched again, a sound one is not). Folders and paths are narrow (ANSI code page); an `md5` that is not a
// digest text, or a `name` that would leave the update folder, takes nothing over.
bool TakePreDownloadedFile(const std::string& preDownloadFolder, const std::string& updateFolder,
                           const std::string& name, const std::string& md5);
