/*
 * Builds the path of a language file and feeds its content to the language table, from the open
 * archive or from the disk.
 */
#include "ui/core/language_file.h"

#include "ui/core/language_table.h"
#include "ui/core/resource_zip.h"

namespace ui {
namespace {

constexpr const wchar_t* kLanguageFolder = L"lang\\";
constexpr const wchar_t* kLanguageFileExtension = L".ini";

}  // namespace

std::wstring LanguageFilePath(const std::wstring& resourceFolder, const std::wstring& code) {
  // No separator is added, so the folder must bring its trailing backslash.
  return resourceFolder + kLanguageFolder + code + kLanguageFileExtension;
}

bool LoadLanguageFile(const std::wstring& resourceFolder, const std::wstring& code) {
  const std::wstring path = LanguageFilePath(resourceFolder, code);
  if (ResourceZip::IsOpen()) {
    std::string bytes;
    // A failed read skips `LoadMemory`, which would replace the texts.
    return ResourceZip::ReadEntry(path, bytes) && LanguageTable::Instance().LoadMemory(bytes);
  }
  return LanguageTable::Instance().LoadFile(path);
}

}  // namespace ui
