#include "base/safe_relative_path.h"

#include "base/md5.h"

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool IsControlCharacter(char c) {
  const unsigned char byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F;
}

// Windows drops trailing dots and blanks from a component, so "..." and ".. " mean "..".
bool MeansParentFolder(std::string_view component) {
  size_t dots = 0;
  for (char c : component) {
    if (c == '.') {
      ++dots;
    } else if (c != ' ') {
      return false;
    }
  }
  return dots >= 2;
}

}  // namespace

bool IsSafeRelativePath(std::string_view path) {
  if (path.empty() || IsSeparator(path.front())) return false;
  size_t componentStart = 0;
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size()) {
      const char c = path[i];
      if (c == ':' || IsControlCharacter(c)) return false;
      if (!IsSeparator(c)) continue;
    }
    if (MeansParentFolder(path.substr(componentStart, i - componentStart))) return false;
    componentStart = i + 1;
  }
  return true;
}

bool IsBareFileName(std::string_view name) {
  if (!IsSafeRelativePath(name)) return false;
  bool onlyDotsAndBlanks = true;
  for (char c : name) {
    if (IsSeparator(c)) return false;
    if (c != '.' && c != ' ') onlyDotsAndBlanks = false;
  }
  return !onlyDotsAndBlanks;
}

bool IsVersionFolderName(std::string_view version) {
  if (version.empty()) return false;
  for (char c : version) {
    if (c != '_' && (c < '0' || c > '9')) return false;
  }
  return true;
}

bool IsMd5FileName(std::string_view digest) {
  if (digest.size() != 2 * kMd5DigestSize) return false;
  for (char c : digest) {
    if (!IsHexDigit(c)) return false;
  }
  return true;
}
