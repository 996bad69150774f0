// The game's folder and the game client in it.
#pragma once

#include <string>

inline constexpr const wchar_t* kGameExecutableName = L"ZEPH.exe";

// The game folder a first run starts with: the launcher's own folder (without its trailing
// separators) when the game client is there, else `defaultFolder`.
std::wstring FirstRunGameFolder(const std::wstring& launcherFolder, const std::wstring& defaultFolder);
