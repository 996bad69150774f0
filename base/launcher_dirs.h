// The launcher's own folders, relative to its working directory (the executable's folder),
// and the default game folder beside the executable. Each is built once, on first use, and
// returned from there on every later call; the folders themselves are not created here.
#pragma once

#include <string>

inline constexpr const char* kSaveFolderName = "save";
inline constexpr const char* kUpdateFolderName = "update";
inline constexpr const char* kExceptionFolderName = "exception";
inline constexpr const char* kPreDownloadFolderName = "predownload";
inline constexpr const wchar_t* kDefaultGameFolderName = L"Corvanth Game";

// ".\save"
const std::string& GetSaveDirA();
const std::wstring& GetSaveDirW();
// ".\update"
const std::wstring& GetUpdateDirW();
// ".\exception"
const std::wstring& GetExceptionDirW();
// ".\update\predownload"
const std::string& GetPreDownloadDirA();
// The executable's folder followed by "Corvanth Game".
const std::wstring& GetDefaultGameDir();
