// The test overrides of the machine, one small file each in the session folder's "testing"
// folder: "locked_files" (one canonical host path per line), "disk_space" (one line per drive:
// letter, total bytes, free bytes), "registry_writes_denied" (present or not),
// "user_locale" (the locale name, when present) and "missing_functions" (one "module function"
// per line, the module's file name in lower case).
//
// Every file open, deletion and move asks for the locked files, so they are read once per
// process and session folder and kept in memory; this process's own LockFile and UnlockFile
// change the copy as well as the file. A process thus sees the locks placed before its first
// file operation and those it places itself.
#include "platform/kernel/machine_overrides.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cwctype>
#include <fstream>
#include <optional>
#include <mutex>
#include <sstream>
#include <vector>

#include "platform/kernel/file_sharing.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/session.h"
#include "platform/kernel/system_modules.h"
#include "platform/testing/files.h"
#include "platform/testing/locale.h"
#include "platform/testing/registry.h"
#include "platform/testing/system_functions.h"

namespace platform {
namespace {

constexpr const char* kLockedFiles = "testing/locked_files";
constexpr const char* kDiskSpace = "testing/disk_space";
constexpr const char* kRegistryWritesDenied = "testing/registry_writes_denied";
constexpr const char* kUserLocale = "testing/user_locale";
constexpr const char* kMissingFunctions = "testing/missing_functions";

std::mutex g_writeLock;

std::string OverridePath(const char* name) { return SessionDir() + "/" + name; }

std::vector<std::string> ReadLines(const char* name) {
  std::vector<std::string> lines;
  std::ifstream in(OverridePath(name));
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

void WriteLines(const char* name, const std::vector<std::string>& lines) {
  std::ofstream out(SessionPath(name), std::ios::trunc);
  for (const std::string& line : lines) out << line << '\n';
}

std::vector<std::string> WithoutLine(std::vector<std::string> lines, const std::string& line) {
  std::erase(lines, line);
  return lines;
}

std::string Lowered(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lowered;
}

char DriveKey(wchar_t drive) { return static_cast<char>(std::towupper(drive)); }

std::vector<std::string> WithoutDrive(const std::vector<std::string>& lines, wchar_t drive) {
  std::vector<std::string> kept;
  for (const std::string& line : lines) {
    if (line[0] != DriveKey(drive)) kept.push_back(line);
  }
  return kept;
}

// The locked files of the current session folder, read on first use.
class LockedFiles {
 public:
  bool Any() {
    std::lock_guard<std::mutex> guard(lock_);
    Load();
    return !paths_.empty();
  }
  bool Contains(const std::string& canonicalHostPath) {
    std::lock_guard<std::mutex> guard(lock_);
    Load();
    return std::find(paths_.begin(), paths_.end(), canonicalHostPath) != paths_.end();
  }
  // The file changed by this process (under the write lock): the copy follows.
  void Replace(std::vector<std::string> paths) {
    std::lock_guard<std::mutex> guard(lock_);
    paths_ = std::move(paths);
    generation_ = SessionGeneration();
  }

 private:
  void Load() {
    const uint64_t generation = SessionGeneration();
    if (generation_ == generation) return;
    paths_ = ReadLines(kLockedFiles);
    generation_ = generation;
  }

  std::mutex lock_;
  std::optional<uint64_t> generation_;
  std::vector<std::string> paths_;
};

LockedFiles& Locks() {
  static LockedFiles* locks = new LockedFiles;  // outlives every static destructor
  return *locks;
}

void WriteLockedFiles(const std::vector<std::string>& lines) {
  WriteLines(kLockedFiles, lines);
  Locks().Replace(lines);
}

}  // namespace

bool AnyPathLockedForTesting() { return Locks().Any(); }

bool IsPathLockedForTesting(const std::string& canonicalHostPath) { return Locks().Contains(canonicalHostPath); }

std::optional<DiskSpace> DiskSpaceOverride(wchar_t drive) {
  if (access(OverridePath(kDiskSpace).c_str(), F_OK) != 0) return std::nullopt;
  for (const std::string& line : ReadLines(kDiskSpace)) {
    std::istringstream fields(line);
    char letter = 0;
    DiskSpace space;
    if (fields >> letter >> space.totalBytes >> space.freeBytes && letter == DriveKey(drive)) {
      return space;
    }
  }
  return std::nullopt;
}

bool RegistryWritesDenied() { return access(OverridePath(kRegistryWritesDenied).c_str(), F_OK) == 0; }

bool SystemFunctionHidden(std::string_view moduleName, std::string_view functionName) {
  if (access(OverridePath(kMissingFunctions).c_str(), F_OK) != 0) return false;
  std::string wanted = Lowered(moduleName) + " " + std::string(functionName);
  for (const std::string& line : ReadLines(kMissingFunctions)) {
    if (line == wanted) return true;
  }
  return false;
}

std::optional<std::string> UserLocaleOverride() {
  std::ifstream in(OverridePath(kUserLocale));
  std::string name;
  if (!in.is_open()) return std::nullopt;
  std::getline(in, name);
  return name;
}

namespace testing {

void LockFile(std::wstring_view path) {
  std::lock_guard<std::mutex> guard(g_writeLock);
  std::string canonical = CanonicalHostPath(HostPathFromWindows(path));
  std::vector<std::string> lines = WithoutLine(ReadLines(kLockedFiles), canonical);
  lines.push_back(canonical);
  WriteLockedFiles(lines);
}

void UnlockFile(std::wstring_view path) {
  std::lock_guard<std::mutex> guard(g_writeLock);
  std::string canonical = CanonicalHostPath(HostPathFromWindows(path));
  WriteLockedFiles(WithoutLine(ReadLines(kLockedFiles), canonical));
}

void SetDiskSpace(wchar_t drive, uint64_t totalBytes, uint64_t freeBytes) {
  std::lock_guard<std::mutex> guard(g_writeLock);
  std::vector<std::string> lines = WithoutDrive(ReadLines(kDiskSpace), drive);
  lines.push_back(std::string(1, DriveKey(drive)) + " " + std::to_string(totalBytes) + " " +
                  std::to_string(freeBytes));
  WriteLines(kDiskSpace, lines);
}

void ClearDiskSpace(wchar_t drive) {
  std::lock_guard<std::mutex> guard(g_writeLock);
  WriteLines(kDiskSpace, WithoutDrive(ReadLines(kDiskSpace), drive));
}

void DenyRegistryWrites(bool denied) {
  std::lock_guard<std::mutex> guard(g_writeLock);
  if (denied) {
    std::ofstream(SessionPath(kRegistryWritesDenied)).put('1');
  } else {
    unlink(OverridePath(kRegistryWritesDenied).c_str());
  }
}

ScopedMissingFunctions::ScopedMissingFunctions(std::vector<SystemFunctionName> missing) {
  std::lock_guard<std::mutex> guard(g_writeLock);
  previous_ = ReadLines(kMissingFunctions);
  std::vector<std::string> lines = previous_;
  for (const SystemFunctionName& name : missing) {
    lines.push_back(Lowered(name.module) + " " + name.function);
  }
  WriteLines(kMissingFunctions, lines);
}

ScopedMissingFunctions::~ScopedMissingFunctions() {
  std::lock_guard<std::mutex> guard(g_writeLock);
  if (previous_.empty()) {
    unlink(OverridePath(kMissingFunctions).c_str());
  } else {
    WriteLines(kMissingFunctions, previous_);
  }
}

ScopedUserLocale::ScopedUserLocale(const std::string& posixName) {
  std::lock_guard<std::mutex> guard(g_writeLock);
  previous_ = UserLocaleOverride();
  WriteLines(kUserLocale, {posixName});
}

ScopedUserLocale::~ScopedUserLocale() {
  std::lock_guard<std::mutex> guard(g_writeLock);
  if (previous_) {
    WriteLines(kUserLocale, {*previous_});
  } else {
    unlink(OverridePath(kUserLocale).c_str());
  }
}

}  // namespace testing
}  // namespace platform
