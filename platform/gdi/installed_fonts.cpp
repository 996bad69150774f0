#include "platform/gdi/installed_fonts.h"

#include <dirent.h>
#include <fontconfig/fontconfig.h>
#include <sys/stat.h>
#include <unistd.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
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

// What a font file was when it was tried: its size and modification time.
struct FileVersion {
  off_t size;
  struct timespec modified;

  bool IsOf(const FileVersion& other) const {
    return size == other.size && modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
  }
};

// Host path -> the version that was tried (added, or found unreadable).
using AddedFonts = std::map<std::string, FileVersion>;

// What fontconfig made of each file is kept beside the fonts folder (C:\Windows\FontCache), so
// that later starts read the faces of a file instead of scanning it again: scanning the CJK
// collections means reading the character map of each of their faces, tens of milliseconds a
// file. A record holds the file's path, size and modification time, so a font replaced in
// place is scanned again. A file that is a font the system already knows (the same size and
// table directories; the fonts the launcher carries come from the system's packages) takes the
// system's faces, which fontconfig read from its own caches, and is not scanned at all, also at
// a first start.
constexpr const wchar_t* kCacheFolder = L"C:\\Windows\\FontCache";
constexpr const char* kCacheName = "/installed-fonts.list";

struct FontFile {
  std::string path;
  FileVersion version;
};

// What the cache says of one file: the system font it is (its path and version then), or the
// faces fontconfig scanned, as fontconfig's own name texts.
struct CachedFaces {
  FileVersion version{};
  std::string sameAs;
  FileVersion sameAsVersion{};
  std::vector<std::string> faces;
};

using FontCache = std::map<std::string, CachedFaces>;

std::string VersionText(const FileVersion& version) {
  return std::to_string(version.size) + "\t" + std::to_string(version.modified.tv_sec) + "\t" +
         std::to_string(version.modified.tv_nsec);
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  size_t begin = 0;
  for (size_t tab; (tab = line.find('\t', begin)) != std::string::npos; begin = tab + 1) {
    fields.push_back(line.substr(begin, tab - begin));
  }
  fields.push_back(line.substr(begin));
  return fields;
}

bool ParseVersion(const std::vector<std::string>& fields, size_t at, FileVersion& version) {
  if (fields.size() != at + 3) return false;
  try {
    version.size = static_cast<off_t>(std::stoll(fields[at]));
    version.modified.tv_sec = static_cast<time_t>(std::stoll(fields[at + 1]));
    version.modified.tv_nsec = std::stol(fields[at + 2]);
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

// Lines: "file <path> <size> <seconds> <nanoseconds>", then for that file either
// "same <system file> <size> <seconds> <nanoseconds>" or one "face <name text>" per face
// (fields separated by tabs). Lines that do not read are skipped with their file.
FontCache ReadFontCache(const std::string& path) {
  FontCache cache;
  std::ifstream in(path, std::ios::binary);
  CachedFaces* current = nullptr;
  for (std::string line; std::getline(in, line);) {
    const std::vector<std::string> fields = Fields(line);
    if (fields[0] == "file") {
      FileVersion version{};
      current = fields.size() == 5 && ParseVersion(fields, 2, version) ? &cache[fields[1]] : nullptr;
      if (current) current->version = version;
    } else if (current && fields[0] == "same" && fields.size() == 5) {
      current->sameAs = ParseVersion(fields, 2, current->sameAsVersion) ? fields[1] : std::string();
    } else if (current && fields[0] == "face" && fields.size() == 2) {
      current->faces.push_back(fields[1]);
    }
  }
  return cache;
}

bool FitsOneField(const std::string& text) { return text.find_first_of("\t\n") == std::string::npos; }

void WriteFontCache(const std::string& path, const FontCache& cache) {
  std::string text;
  for (const auto& [file, faces] : cache) {
    bool fits = FitsOneField(file) && FitsOneField(faces.sameAs);
    for (const std::string& face : faces.faces) fits = fits && FitsOneField(face);
    if (!fits) continue;  // scanned again next time
    text += "file\t" + file + "\t" + VersionText(faces.version) + "\n";
    if (!faces.sameAs.empty()) text += "same\t" + faces.sameAs + "\t" + VersionText(faces.sameAsVersion) + "\n";
    for (const std::string& face : faces.faces) text += "face\t" + face + "\n";
  }
  // Two launchers starting at once each write a whole list of their own, and the last one to
  // finish stands.
  const std::string temporary = path + "." + std::to_string(getpid()) + ".new";
  bool written = false;
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    written = static_cast<bool>(out.flush());
  }
  if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) std::remove(temporary.c_str());
}

bool VersionOf(const std::string& path, FileVersion& version) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  version = FileVersion{info.st_size, info.st_mtim};
  return true;
}

// The first bytes of a font file, up to the end of its table directories: the header, and for
// a collection ("ttcf") the offsets of its faces, and each face's directory, which holds the
// tag, checksum, offset and length of every table. Empty when they are not within the first
// 64 KiB or the file is no font.
std::string FontHeaders(const std::string& path) {
  constexpr size_t kLimit = 64 * 1024;
  std::string head(kLimit, '\0');
  std::ifstream in(path, std::ios::binary);
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<size_t>(in.gcount()));
  auto number = [&](size_t at, size_t bytes, size_t& value) {
    if (at + bytes > head.size()) return false;
    value = 0;
    for (size_t i = 0; i < bytes; ++i) value = value << 8 | static_cast<unsigned char>(head[at + i]);
    return true;
  };
  std::vector<size_t> directories;
  size_t end = 0;
  if (head.compare(0, 4, "ttcf") == 0) {
    size_t faces = 0;
    if (!number(8, 4, faces) || faces == 0 || 12 + faces * 4 > head.size()) return std::string();
    for (size_t face = 0; face < faces; ++face) {
      size_t offset = 0;
      number(12 + face * 4, 4, offset);
      directories.push_back(offset);
    }
    end = 12 + faces * 4 + 12;  // and the signature fields of a version 2 header
  } else {
    directories.push_back(0);
  }
  for (size_t directory : directories) {
    size_t tables = 0;
    if (!number(directory + 4, 2, tables) || tables == 0) return std::string();
    end = std::max(end, directory + 12 + tables * 16);
  }
  if (end > head.size()) return std::string();
  head.resize(end);
  return head;
}

// Whether two files hold the same font: the same size and the same table directories, whose
// checksums cover every table fontconfig reads. (Comparing every byte of the CJK collections
// would cost about what scanning them does.)
bool SameFont(const std::string& a, const FileVersion& aVersion, const std::string& b, const FileVersion& bVersion) {
  if (aVersion.size != bVersion.size) return false;
  const std::string headers = FontHeaders(a);
  return !headers.empty() && headers == FontHeaders(b);
}

std::string FileOf(const FcPattern* pattern) {
  FcChar8* file = nullptr;
  if (FcPatternGetString(pattern, FC_FILE, 0, &file) != FcResultMatch) return std::string();
  return reinterpret_cast<char*>(file);
}

// Copies of the system's faces of `systemFile`, naming `file` instead.
std::vector<FcPattern*> SystemFacesAs(const std::string& systemFile, const std::string& file) {
  std::vector<FcPattern*> faces;
  FcFontSet* system = FcConfigGetFonts(nullptr, FcSetSystem);
  for (int i = 0; system && i < system->nfont; ++i) {
    if (FileOf(system->fonts[i]) != systemFile) continue;
    FcPattern* face = FcPatternDuplicate(system->fonts[i]);
    FcPatternDel(face, FC_FILE);
    FcPatternAddString(face, FC_FILE, reinterpret_cast<const FcChar8*>(file.c_str()));
    faces.push_back(face);
  }
  return faces;
}

// The system font file that holds the same font as `file`, empty when there is none.
std::string SameSystemFont(const FontFile& file, FileVersion& systemVersion) {
  std::set<std::string> seen;
  FcFontSet* system = FcConfigGetFonts(nullptr, FcSetSystem);
  for (int i = 0; system && i < system->nfont; ++i) {
    const std::string candidate = FileOf(system->fonts[i]);
    if (candidate.empty() || !seen.insert(candidate).second) continue;
    FileVersion version{};
    if (!VersionOf(candidate, version) || version.size != file.version.size) continue;
    if (SameFont(candidate, version, file.path, file.version)) {
      systemVersion = version;
      return candidate;
    }
  }
  return std::string();
}

// The faces of `file` as the cache has them, when its record is of this version of the file.
std::vector<FcPattern*> CachedFacesOf(const FontFile& file, const CachedFaces& cached) {
  std::vector<FcPattern*> faces;
  if (!cached.version.IsOf(file.version)) return faces;
  if (!cached.sameAs.empty()) {
    FileVersion version{};
    if (VersionOf(cached.sameAs, version) && version.IsOf(cached.sameAsVersion)) faces = SystemFacesAs(cached.sameAs, file.path);
    return faces;
  }
  for (const std::string& text : cached.faces) {
    FcPattern* face = FcNameParse(reinterpret_cast<const FcChar8*>(text.c_str()));
    if (!face || FileOf(face) != file.path) {
      if (face) FcPatternDestroy(face);
      for (FcPattern* made : faces) FcPatternDestroy(made);
      return {};
    }
    faces.push_back(face);
  }
  return faces;
}

// The current configuration's application fonts, made when there are none yet: fontconfig makes
// the set before it looks at the file it is asked to add, so asking for no file makes it empty.
FcFontSet* ApplicationFonts() {
  if (FcFontSet* set = FcConfigGetFonts(nullptr, FcSetApplication)) return set;
  FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(""));
  return FcConfigGetFonts(nullptr, FcSetApplication);
}

// Adds the file's faces to the application fonts: from the cache, from the same system font, or
// scanned. `record` is set to what the cache should hold of it, and `recordChanged` when that
// is not what the cache held. False when fontconfig could not read the file.
bool AddFontFile(const FontFile& file, const FontCache& cache, CachedFaces& record, bool& recordChanged) {
  FcFontSet* application = ApplicationFonts();
  if (!application) return false;
  auto cached = cache.find(file.path);
  std::vector<FcPattern*> faces;
  if (cached != cache.end()) faces = CachedFacesOf(file, cached->second);
  if (!faces.empty()) {
    record = cached->second;
  } else {
    record = CachedFaces{file.version, {}, {}, {}};
    record.sameAs = SameSystemFont(file, record.sameAsVersion);
    if (!record.sameAs.empty()) faces = SystemFacesAs(record.sameAs, file.path);
    if (faces.empty()) {
      record.sameAs.clear();
      const int before = application->nfont;
      if (!FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(file.path.c_str()))) return false;
      application = FcConfigGetFonts(nullptr, FcSetApplication);
      for (int i = before; application && i < application->nfont; ++i) {
        FcChar8* text = FcNameUnparse(application->fonts[i]);
        if (!text) continue;
        record.faces.push_back(reinterpret_cast<char*>(text));
        std::free(text);
      }
      recordChanged = true;
      return true;
    }
    recordChanged = true;
  }
  for (FcPattern* face : faces) FcFontSetAdd(application, face);
  return true;
}

}  // namespace

int AddInstalledFontsToFontconfig() {
  static std::mutex lock;
  static AddedFonts* added = new AddedFonts;  // fontconfig keeps them until the process ends
  static FontCache* cache = nullptr;
  std::lock_guard<std::mutex> hold(lock);

  const std::string folder = HostPathFromWindows(kFontsFolder);
  DIR* listing = opendir(folder.c_str());
  if (!listing) return 0;
  std::vector<FontFile> files;
  while (const struct dirent* entry = readdir(listing)) {
    FontFile file{folder + "/" + entry->d_name, {}};
    if (VersionOf(file.path, file.version)) files.push_back(file);
  }
  closedir(listing);
  if (files.empty()) return 0;
  std::sort(files.begin(), files.end(), [](const FontFile& a, const FontFile& b) { return a.path < b.path; });

  const std::string cacheFolder = HostPathFromWindows(kCacheFolder);
  if (!cache) cache = new FontCache(ReadFontCache(cacheFolder + kCacheName));
  bool cacheChanged = false;
  int count = 0;
  for (const FontFile& file : files) {
    auto known = added->find(file.path);
    if (known != added->end() && known->second.IsOf(file.version)) continue;
    // Every lookup of a face comes here: a file fontconfig cannot read (not a font, or one still
    // being written) is tried again only once it has changed, not compared with the system's
    // fonts at every lookup.
    (*added)[file.path] = file.version;
    CachedFaces record;
    if (!AddFontFile(file, *cache, record, cacheChanged)) continue;
    (*cache)[file.path] = std::move(record);
    ++count;
  }
  if (cacheChanged) {
    std::error_code error;
    std::filesystem::create_directories(cacheFolder, error);
    FontCache present;  // records of files no longer in the folder are dropped
    for (const FontFile& file : files) {
      auto record = cache->find(file.path);
      if (record != cache->end()) present.insert(*record);
    }
    if (!error) WriteFontCache(cacheFolder + kCacheName, present);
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
