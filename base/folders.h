// Folders: listing, recursive creation and deletion, and the directory test. Narrow paths are
// in the ANSI code page; each narrow form behaves exactly like its wide form.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Appends to `files` the path (folder + "\" + name) of every file under the folder, a folder's
// own files before those of its subfolders, each folder in listing order. Folders named
// exactly like one of `skip` are left out at every depth; links to folders are not entered.
// Returns the number of entries `files` holds afterwards, or -1 when the folder cannot be
// listed.
int32_t ListFilesRecursive(const std::string& folder, std::vector<std::string>& files,
                           std::vector<std::string> skip);

// The bare names of the folder's direct subfolders (cleared first), in listing order; their
// count, or -1 when the folder cannot be listed.
int32_t ListSubdirectories(const std::string& folder, std::vector<std::string>& names);

// Creates each missing level of the path in order, ignoring failures (an existing folder, a
// drive root); a leading ".\" is never created. False only for an empty path: callers that
// must know whether the folder exists ask IsDirectory.
bool CreateDirectories(const std::string& path);
bool CreateDirectories(const std::wstring& path);

// Deletes the folder with everything in it; read-only files are made writable first. A link
// inside the tree is removed as a link: what it leads to is never touched. An empty path, a
// drive root or a path that resolves to one is refused. What cannot be deleted stays, with
// the folders that hold it.
void DeleteDirectoryTree(const std::string& path);
void DeleteDirectoryTree(const std::wstring& path);

// True when the path (made absolute against the working directory) is a folder.
bool IsDirectory(const std::string& path);
bool IsDirectory(const std::wstring& path);

namespace zbase {

// The strict creation: true when the path is a folder afterwards. False for a null path, or
// when a level exists as something other than a folder or cannot be created.
bool MakeDirectoryTree(const wchar_t* path);

}  // namespace zbase
