#include "platform/kernel/paths.h"

#include <cctype>

#include "platform/kernel/session.h"
#include "platform/kernel/text.h"

namespace platform {
namespace {

std::string DriveRoot(char letter) {
  letter = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
  if (letter == 'z') return "";
  return SessionDir() + "/drive_" + std::string(1, letter);
}

// A drive's folder exists once a path on it is used; the system drive also has the folders
// every Windows installation has and programs write into without creating them.
void PrepareDrive(char letter, const std::string& root) {
  if (std::tolower(static_cast<unsigned char>(letter)) == 'c') {
    MakeHostDirs(root + "/Windows/Fonts");
    return;
  }
  MakeHostDirs(root);
}

}  // namespace

std::string HostPathFromWindowsA(std::string_view path) {
  std::string out(path);
  for (char& c : out) {
    if (c == '\\') c = '/';
  }
  // "\\?\C:\..." long-path prefix.
  if (out.rfind("//?/", 0) == 0) out.erase(0, 4);
  if (out.size() >= 2 && out[1] == ':' && std::isalpha(static_cast<unsigned char>(out[0]))) {
    std::string root = DriveRoot(out[0]);
    std::string rest = out.substr(2);
    if (rest.empty() || rest[0] != '/') rest.insert(0, "/");
    if (root.empty()) return rest;
    PrepareDrive(out[0], root);
    return root + (rest == "/" ? std::string("/") : rest);
  }
  return out;
}

std::string HostPathFromWindows(std::wstring_view path) {
  return HostPathFromWindowsA(Utf8FromWide(path));
}

std::wstring WindowsPathFromHost(std::string_view path) {
  std::string out(path);
  if (!out.empty() && out[0] == '/') {
    std::string driveC = DriveRoot('c');
    if (out == driveC || out.rfind(driveC + "/", 0) == 0) {
      out = "C:" + (out.size() == driveC.size() ? std::string("/") : out.substr(driveC.size()));
    } else {
      out = "Z:" + out;
    }
  }
  for (char& c : out) {
    if (c == '/') c = '\\';
  }
  return WideFromUtf8(out);
}

}  // namespace platform
