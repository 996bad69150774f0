// The language file the UI shows: "lang\" + code + ".ini" in the resource folder, read from the
// resource archive while one is open and from the disk otherwise. The framework loads it when
// it starts and again after each language switch or resource reload.
#pragma once

#include <string>

namespace ui {

// The file's path for a language code: `resourceFolder` ("resources\") + "lang\" + code + ".ini".
std::wstring LanguageFilePath(const std::wstring& resourceFolder, const std::wstring& code);

// Loads that file into the process's language table. With the archive open only the archive
// counts: an archive without the entry loads nothing and the table keeps what it had. Without
// an archive a missing file leaves the table empty. True when a file was loaded.
bool LoadLanguageFile(const std::wstring& resourceFolder, const std::wstring& code);

}  // namespace ui
