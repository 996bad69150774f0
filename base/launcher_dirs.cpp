/*
 * Builds the launcher's folder paths from the name constants, joining narrow text first and
 * widening it where a wide path is wanted. Function-local statics hold the results, so concurrent
 * first calls still build one string and the returned references outlive the call.
 */
#include "base/launcher_dirs.h"

#include "base/module_path.h"
#include "base/text_encoding.h"

namespace {

std::string Joined(const std::string& folder, const std::string& name) { return folder + "\\" + name; }

std::wstring Wide(const std::string& text) { return WideFromMultiByte(text, kAnsiCodePage); }

}  // namespace

const std::string& GetSaveDirA() {
  static const std::string folder = Joined(".", kSaveFolderName);
  return folder;
}

const std::wstring& GetSaveDirW() {
  static const std::wstring folder = Wide(Joined(".", kSaveFolderName));
  return folder;
}

const std::wstring& GetUpdateDirW() {
  static const std::wstring folder = Wide(Joined(".", kUpdateFolderName));
  return folder;
}

const std::wstring& GetExceptionDirW() {
  static const std::wstring folder = Wide(Joined(".", kExceptionFolderName));
  return folder;
}

const std::string& GetPreDownloadDirA() {
  static const std::string folder = Joined(Joined(".", kUpdateFolderName), kPreDownloadFolderName);
  return folder;
}

const std::wstring& GetDefaultGameDir() {
  // Nothing is inserted between the two parts, so this relies on the module directory ending in a
  // separator.
  static const std::wstring folder = zbase::GetModuleDirectory() + kDefaultGameFolderName;
  return folder;
}
