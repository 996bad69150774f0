// The publishing verbs: the same executable that runs the launcher writes the version maps the
// content servers serve. Run in the launcher's folder (the working directory), before any other
// thread exists; they report nothing and the verb ends the process with 0.
//
// A map lists every file that opens and reads, by its path relative to the launcher's folder
// with "/" separators, in the listed layout (version_map.h); a file that cannot be read is left
// out. The version is the verb's argument, "1.0.0" when it is empty.
#pragma once

#include <string>

inline constexpr const char* kDependenceFolderName = "dependence";
inline constexpr const char* kDependenceVersionMapName = "dependence_version_map.txt";
inline constexpr const char* kPublishedDefaultVersion = "1.0.0";

// "launcher_version_map.txt" over "launcher.exe", "resources.zip", the four font files and
// every file below the folder "cef" (the "make_version" verb).
void MakeLauncherVersionMap(const std::wstring& version);

// "dependence_version_map.txt" over every file below the folder "dependence" (the
// "make_dependence_version" verb).
void MakeDependenceVersionMap(const std::wstring& version);
