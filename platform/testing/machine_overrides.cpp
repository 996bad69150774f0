// The test overrides of the machine, one small file each in the session folder's "testing"
// folder: "locked_files" (one canonical host path per line), "disk_space" (one line per drive:
// letter, total bytes, free bytes), "registry_writes_denied" (present or not),
// "user_locale" (the locale name, when present) and "missing_functions" (one "module function"
// per line, the module's file name in lower case).
#include "platform/kernel/machine_overrides.h"

#include <unistd.h>

#include <cctype>
#include <cwctype>
#include <fstream>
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

// Names relative to the session folder. The query functions read these files afresh on each call,
// so a change takes effect at the next query.
constexpr const char* kLockedFiles = "testing/locked_files";
constexpr const char* kDiskSpace = "testing/disk_space";
constexpr const char* kRegistryWritesDenied = "testing/registry_writes_denied";
constexpr const char* kUserLocale = "testing/user_locale";
constexpr const char* kMissingFunctions = "testing/missing_functions";

// Held across each read, change and rewrite below, so that two threads of this process cannot lose
// one another's edits. The query functions do not take it: ScopedUserLocale calls
// UserLocaleOverride while holding it, and a std::mutex must not be locked twice by one thread.
std::mutex g_writeLock;

std::string OverridePath(const char* name) { return SessionDir() + "/" + name; }

// A file that cannot be opened gives an empty list, the same as an empty file. No returned line is
// empty, which WithoutDrive relies on when it reads line[0].
std::vector<std::string> ReadLines(const char* name) {
  std::vector<std::string> lines;
  std::ifstream in(OverridePath(name));
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

// Replaces the whole content. An empty list leaves an empty file behind rather than removing it.
void WriteLines(const char* name, const std::vector<std::string>& lines) {
  std::ofstream out(SessionPath(name), std::ios::trunc);
  for (const std::string& line : lines) out << line << '\n';
}

// Works on its own copy and removes every equal line, duplicates included.
std::vector<std::string> WithoutLine(std::vector<std::string> lines, const std::string& line) {
  std::erase(lines, line);
  return lines;
}

std::string Lowered(std::string_view text) {
  std::string lowered(text);
  // The cast to unsigned char is needed because std::tolower is undefined for negative values
  // other than EOF, which a plain char above 127 can be.
  for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lowered;
}

// Upper case is the stored form, so 'c' and 'C' name the same drive.
char DriveKey(wchar_t drive) { return static_cast<char>(std::towupper(drive)); }

std::vector<std::string> WithoutDrive(const std::vector<std::string>& lines, wchar_t drive) {
  std::vector<std::string> kept;
  for (const std::string& line : lines) {
    if (line[0] != DriveKey(drive)) kept.push_back(line);
  }
  return kept;
}

}  // namespace

bool AnyPathLockedForTesting() { return access(OverridePath(kLockedFiles).c_str(), F_OK) == 0; }

// Compares the text exactly, so the caller must pass the same canonical form that LockFile stores.
bool IsPathLockedForTesting(const std::string& canonicalHostPath) {
  if (!AnyPathLockedForTesting()) return false;
  for (const std::string& line : ReadLines(kLockedFiles)) {
    if (line == canonicalHostPath) return true;
  }
  return false;
}

std::optional<DiskSpace> DiskSpaceOverride(wchar_t drive) {
  if (access(OverridePath(kDiskSpace).c_str(), F_OK) != 0) return std::nullopt;
  for (const std::string& line : ReadLines(kDiskSpace)) {
    std::istringstream fields(line);
    char letter = 0;
    DiskSpace space;
    // For the line "C 1000 250" and drive 'c', the key is 'C' and the result is 1000 total and 250
    // free bytes. A line that does not yield all three fields is passed over.
    if (fields >> letter >> space.totalBytes >> space.freeBytes && letter == DriveKey(drive)) {
      return space;
    }
  }
  return std::nullopt;
}

bool RegistryWritesDenied() { return access(OverridePath(kRegistryWritesDenied).c_str(), F_OK) == 0; }

bool SystemFunctionHidden(std::string_view moduleName, std::string_view functionName) {
  if (access(OverridePath(kMissingFunctions).c_str(), F_OK) != 0) return false;
  // Only the module name ignores case: "KERNEL32.dll" and "Sleep" give "kernel32.dll Sleep", while
  // "sleep" would not match that line.
  std::string wanted = Lowered(moduleName) + " " + std::string(functionName);
  for (const std::string& line : ReadLines(kMissingFunctions)) {
    if (line == wanted) return true;
  }
  return false;
}

std::optional<std::string> UserLocaleOverride() {
  std::ifstream in(OverridePath(kUserLocale));
  std::string name;
  // Only a file that cannot be opened means no override; an existing empty file yields an empty
  // name.
  if (!in.is_open()) return std::nullopt;
  std::getline(in, name);
  return name;
}

namespace testing {

void LockFile(std::wstring_view path) {
  std::lock_guard<std::mutex> guard(g_writeLock);
  std::string canonical = CanonicalHostPath(HostPathFromWindows(path));
  // Taking out an earlier entry first keeps one line per path, so a single UnlockFile releases it
  // however often it was locked.
  std::vector<std::string> lines = WithoutLine(ReadLines(kLockedFiles), canonical);
  lines.push_back(canonical);
  WriteLines(kLockedFiles, lines);
}

void UnlockFile(std::wstring_view path) {
  std::lock_guard<std::mutex> guard(g_writeLock);
  std::string canonical = CanonicalHostPath(HostPathFromWindows(path));
  WriteLines(kLockedFiles, WithoutLine(ReadLines(kLockedFiles), canonical));
}

void SetDiskSpace(wchar_t drive, uint64_t totalBytes, uint64_t freeBytes) {
  std::lock_guard<std::mutex> guard(g_writeLock);
  // Drops the drive's earlier line, since DiskSpaceOverride returns the first match and would
  // otherwise keep reporting the old sizes.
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
    // The file's presence is the whole state; RegistryWritesDenied does not read the byte. The
    // temporary stream closes at the end of the statement, so the file is there on return.
    std::ofstream(SessionPath(kRegistryWritesDenied)).put('1');
  } else {
    unlink(OverridePath(kRegistryWritesDenied).c_str());
  }
}

ScopedMissingFunctions::ScopedMissingFunctions(std::vector<SystemFunctionName> missing) {
  std::lock_guard<std::mutex> guard(g_writeLock);
  // Keeps the full earlier list and adds to it, so a nested scope hides its own functions as well
  // as those of the outer one.
  previous_ = ReadLines(kMissingFunctions);
  std::vector<std::string> lines = previous_;
  for (const SystemFunctionName& name : missing) {
    lines.push_back(Lowered(name.module) + " " + name.function);
  }
  WriteLines(kMissingFunctions, lines);
}

ScopedMissingFunctions::~ScopedMissingFunctions() {
  std::lock_guard<std::mutex> guard(g_writeLock);
  // With nothing to restore, the file is removed, and SystemFunctionHidden stops at its existence
  // check again. Since the whole earlier list is written back, scopes must end in the reverse
  // order of their creation.
  if (previous_.empty()) {
    unlink(OverridePath(kMissingFunctions).c_str());
  } else {
    WriteLines(kMissingFunctions, previous_);
  }
}

ScopedUserLocale::ScopedUserLocale(const std::string& posixName) {
  std::lock_guard<std::mutex> guard(g_writeLock);
  // Must come before the write, which replaces the name; an empty optional records that no
  // override was set.
  previous_ = UserLocaleOverride();
  WriteLines(kUserLocale, {posixName});
}

ScopedUserLocale::~ScopedUserLocale() {
  std::lock_guard<std::mutex> guard(g_writeLock);
  if (previous_) {
    WriteLines(kUserLocale, {*previous_});
  } else {
    // Removing the file, rather than emptying it, is what ends the override, because an empty file
    // still counts as one.
    unlink(OverridePath(kUserLocale).c_str());
  }
}

}  // namespace testing
}  // namespace platform
