// The local files of downloads, named by narrow paths in the ANSI code page.
#pragma once

#include <cstdint>
#include <string>

std::wstring WidePath(const std::string& path);

// The file's size, or -1 when it cannot be opened.
int64_t LocalFileSize(const std::string& path);
// Deletes the file when it exists.
void DeleteLocalFile(const std::string& path);
// Moves the file to `to`, replacing a file there; where it cannot be moved (another volume), it
// is copied and the original deleted. True when `to` holds the file afterwards.
bool MoveLocalFile(const std::string& from, const std::string& to);
// Creates the folder part of the path when it is not a folder yet.
void CreateParentFolder(const std::string& path);
// What a download reports when its local file cannot be opened, with GetLastError's code.
std::string OpenFailureText(const std::string& path);

