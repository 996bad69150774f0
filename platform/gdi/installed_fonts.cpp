#include "platform/gdi/installed_fonts.h"

#include <dirent.h>
#include <fontconfig/fontconfig.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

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

  bool IsOf(const FileVersion& other) const {
    return size == other.size && modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
  }
};

// Host path -> the version that was added.
using AddedFonts = std::map<std::string, FileVersion>;

// The fonts folder's scan is kept in a fontconfig cache folder of the desktop's own, beside the
// folder (C:\Windows\FontCache), so that later starts read the fonts' names and character sets
// from there instead of opening every face of the CJK collections again (a scan costs hundreds
// of milliseconds; reading the cache, about one). Fontconfig checks a folder's cache against the
// folder's modification time only; a list of the files' sizes and times written beside the cache
// also catches a font replaced in place.
constexpr const wchar_t* kCacheFolder = L"C:\\Windows\\FontCache";
constexpr const char* kCachedFilesName = "/installed-fonts.list";

std::string XmlText(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    if (c == '&') escaped += "&amp;";
    else if (c == '<') escaped += "&lt;";
    else if (c == '>') escaped += "&gt;";
    else escaped += c;
  }
  return escaped;
}

// Makes the process's configuration the system's with `cacheFolder` first among its cache
// folders: fontconfig writes a new cache into the first one it may write to, so what it scans is
// kept there and never in the system's caches. False (the configuration unchanged) on failure.
bool UseOwnCacheFolder(const std::string& cacheFolder) {
  FcChar8* systemFile = FcConfigFilename(nullptr);
  if (!systemFile) return false;
  const std::string xml = "<?xml version=\"1.0\"?><fontconfig><cachedir>" + XmlText(cacheFolder) +
                          "</cachedir><include ignore_missing=\"yes\">" +
                          XmlText(reinterpret_cast<const char*>(systemFile)) + "</include></fontconfig>";
  FcStrFree(systemFile);
  FcConfig* config = FcConfigCreate();
  if (!config) return false;
  if (!FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(xml.c_str()), FcFalse) ||
      !FcConfigBuildFonts(config) || !FcConfigSetCurrent(config)) {
    FcConfigDestroy(config);
    return false;
  }
  FcConfigDestroy(config);  // the current configuration keeps its own reference
  return true;
}

struct FontFile {
  std::string path;
  FileVersion version;
};

std::string ListOf(const std::vector<FontFile>& files) {
  std::string list;
  for (const FontFile& file : files) {
    list += file.path + "\t" + std::to_string(file.version.size) + "\t" +
            std::to_string(file.version.modified.tv_sec) + "\t" + std::to_string(file.version.modified.tv_nsec) + "\n";
  }
  return list;
}

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Adds the whole fonts folder through its cache (made when missing or out of date). Returns the
// number of files fontconfig took, or -1 when the cache cannot be used.
int AddFolderThroughCache(const std::string& folder, const std::vector<FontFile>& files) {
  const std::string cacheFolder = HostPathFromWindows(kCacheFolder);
  std::error_code error;
  std::filesystem::create_directories(cacheFolder, error);
  if (error || !UseOwnCacheFolder(cacheFolder)) return -1;
  const std::string listPath = cacheFolder + kCachedFilesName;
  const std::string list = ListOf(files);
  if (ReadWhole(listPath) != list) FcDirCacheUnlink(reinterpret_cast<const FcChar8*>(folder.c_str()), nullptr);
  if (!FcConfigAppFontAddDir(nullptr, reinterpret_cast<const FcChar8*>(folder.c_str()))) return -1;
  std::ofstream(listPath, std::ios::binary | std::ios::trunc) << list;
  std::set<std::string> taken;
  if (FcFontSet* added = FcConfigGetFonts(nullptr, FcSetApplication)) {
    for (int i = 0; i < added->nfont; ++i) {
      FcChar8* path = nullptr;
      if (FcPatternGetString(added->fonts[i], FC_FILE, 0, &path) == FcResultMatch) {
        taken.insert(reinterpret_cast<char*>(path));
      }
    }
  }
  int count = 0;
  for (const FontFile& file : files) count += taken.count(file.path) ? 1 : 0;
  return count;
}

}  // namespace

int AddInstalledFontsToFontconfig() {
  static std::mutex lock;
  static AddedFonts* added = new AddedFonts;  // fontconfig keeps them until the process ends
  static bool cacheTried = false;
  std::lock_guard<std::mutex> hold(lock);

  const std::string folder = HostPathFromWindows(kFontsFolder);
  DIR* listing = opendir(folder.c_str());
  if (!listing) return 0;
  std::vector<FontFile> files;
  while (const struct dirent* entry = readdir(listing)) {
    const std::string path = folder + "/" + entry->d_name;
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    files.push_back(FontFile{path, FileVersion{info.st_size, info.st_mtim}});
  }
  closedir(listing);
  std::sort(files.begin(), files.end(), [](const FontFile& a, const FontFile& b) { return a.path < b.path; });

  // The first time there are fonts, the folder goes in whole, through its cache.
  if (!cacheTried && !files.empty()) {
    cacheTried = true;
    const int count = AddFolderThroughCache(folder, files);
    if (count >= 0) {
      for (const FontFile& file : files) (*added)[file.path] = file.version;
      return count;
    }
  }
  int count = 0;
  for (const FontFile& file : files) {
    auto known = added->find(file.path);
    if (known != added->end() && known->second.IsOf(file.version)) continue;
    if (!FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(file.path.c_str()))) continue;
    (*added)[file.path] = file.version;
    ++count;
  }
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
