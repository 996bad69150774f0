#include "browser/cef_manager.h"

#include <windows.h>

#include "base/folders.h"
#include "base/module_path.h"

namespace zav_comp {
namespace {

constexpr const wchar_t* kPathVariable = L"PATH";
constexpr const wchar_t* kCommandVariable = L"ComSpec";
// Inside the data folder.
constexpr const wchar_t* kCacheFolderName = L"CefLocalStorage";
constexpr const wchar_t* kLogFileName = L"cef.log";

// The whole value, however long; empty when it is not set.
std::wstring ReadEnvironmentVariable(const wchar_t* name) {
  std::wstring value;
  for (DWORD size = GetEnvironmentVariableW(name, nullptr, 0); size > 0;) {
    value.assign(size, L'\0');
    DWORD length = GetEnvironmentVariableW(name, value.data(), size);
    if (length < size) {
      value.resize(length);
      return value;
    }
    size = length;  // it grew in between: the size now needed
  }
  return std::wstring();
}

}  // namespace

CefManager& CefManager::Instance() {
  static CefManager manager;
  return manager;
}

bool CefManager::AddBrowserDirToPath() { return AddBrowserDirToPath(zbase::GetModuleDirectory()); }

bool CefManager::AddBrowserDirToPath(const std::wstring& executableFolder) {
  const std::wstring browserFolder = executableFolder + kBrowserFolderName;
  if (!IsDirectory(browserFolder)) return false;
  const std::wstring path = browserFolder + L";" + ReadEnvironmentVariable(kPathVariable);
  SetEnvironmentVariableW(kPathVariable, path.c_str());
  const std::wstring command = browserFolder + L"\\" + kBrowserCommandName;
  SetEnvironmentVariableW(kCommandVariable, command.c_str());
  return true;
}

bool CefManager::Initialize(const std::wstring& dataFolder, cef_settings_t& settings) {
  cef_enable_highdpi_support();
  const std::wstring cachePath = dataFolder + kCacheFolderName;
  const std::wstring logFile = dataFolder + kLogFileName;
  settings.multi_threaded_message_loop = 1;
  settings.cache_path = cachePath.c_str();
  settings.log_file = logFile.c_str();
  running_ = cef_initialize(&settings) != 0;
  return running_;
}

}  // namespace zav_comp
