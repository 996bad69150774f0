#include "platform/gdi/installed_fonts.h"

#include <dirent.h>
#include <fontconfig/fontconfig.h>
#include <sys/stat.h>
#include <windows.h>

#include <map>
#include <mutex>

#include "platform/kernel/paths.h"
#include "platform/kernel/text.h"

namespace platform {
namespace {

constexpr const wchar_t* kFontsFolder = L"C:\\Windows\\Fonts";
constexpr const wchar_t* kFontsKey = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";
constexpr const wchar_t* kFaceSuffixes[] = {L" (TrueType)", L" (OpenType)"};

// What a font file was when it was added: its size and modification time.
struct FileVersion {
  off_t size;
  struct timespec modified;

  bool IsOf(const struct stat& info) const {
    return size == info.st_size && modified.tv_sec == info.st_mtim.tv_sec && modified.tv_nsec == info.st_mtim.tv_nsec;
  }
};

// Host path -> the version that was added.
using AddedFonts = std::map<std::string, FileVersion>;

}  // namespace

int AddInstalledFontsToFontconfig() {
  static std::mutex lock;
  static AddedFonts* added = new AddedFonts;  // fontconfig keeps them until the process ends
  std::lock_guard<std::mutex> hold(lock);

  const std::string folder = HostPathFromWindows(kFontsFolder);
  DIR* listing = opendir(folder.c_str());
  if (!listing) return 0;
  int count = 0;
  while (const struct dirent* entry = readdir(listing)) {
    const std::string path = folder + "/" + entry->d_name;
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    auto known = added->find(path);
    if (known != added->end() && known->second.IsOf(info)) continue;
    if (!FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(path.c_str()))) continue;
    (*added)[path] = FileVersion{info.st_size, info.st_mtim};
    ++count;
  }
  closedir(listing);
  return count;
}

std::string InstalledFontFileForFace(std::wstring_view face) {
  for (const wchar_t* suffix : kFaceSuffixes) {
    const std::wstring valueName = std::wstring(face) + suffix;
    wchar_t file[MAX_PATH];
    DWORD bytes = sizeof file;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, kFontsKey, valueName.c_str(), RRF_RT_REG_SZ, nullptr, file, &bytes) !=
        ERROR_SUCCESS) {
      continue;
    }
    const std::string path = HostPathFromWindows(std::wstring(kFontsFolder) + L"\\" + file);
    struct stat info;
    if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return path;
  }
  return std::string();
}

}  // namespace platform
