// Putting a new file in place of an old one so that a failure at any point (a full disk, a
// killed process) leaves the old file whole: the new content is written beside the target under
// a temporary name and only then renamed over it, which the file system does at once or not at
// all. Paths are Windows paths.
#pragma once

#include <functional>
#include <string>

// What the copy must hold before it takes the target's place (null: anything the copy gave).
using CopyCheck = std::function<bool(const std::wstring& copy)>;

// Copies `source` beside `target`, checks the copy and renames it over the target. False, with
// the target as it was, no copy left behind and the failure's error in GetLastError, when any
// step fails (a failed check gives ERROR_INVALID_DATA).
bool CopyFileIntoPlace(const std::wstring& source, const std::wstring& target, const CopyCheck& check = nullptr);

// Moves `source` in place of `target`: renamed where the volume allows, else copied into place
// as above and then deleted. False as above; `source` is then left where it was.
bool MoveFileIntoPlace(const std::wstring& source, const std::wstring& target, const CopyCheck& check = nullptr);
