/*
 * Decides by text alone whether a remote path or name may be used; the file system is not
 * consulted. IsSafeRelativePath classifies each byte through a table and looks closer only at
 * separators, where a component ends. IsBareFileName builds on it, while the version and digest
 * checks are plain character tests.
 */
#include "base/safe_relative_path.h"

#include <array>
#include <cstdint>

#include "base/md5.h"

namespace {

constexpr bool IsSeparator(char c) { return c == '/' || c == '\\'; }

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

constexpr bool IsControlCharacter(char c) {
  const unsigned char byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F;
}

// Windows drops trailing dots and blanks from a component, so "..." and ".. " mean "..".
bool MeansParentFolder(std::string_view component) {
  // Blanks are skipped wherever they stand, so ". ." also counts two dots and is refused; one
  // other character makes it an ordinary name.
  size_t dots = 0;
  for (char c : component) {
    if (c == '.') {
      ++dots;
    } else if (c != ' ') {
      return false;
    }
  }
  // One dot means the current folder and passes, as does the empty component between two adjacent
  // separators.
  return dots >= 2;
}

// What each byte of a path is to the check; version maps hold hundreds of thousands of paths,
// so a byte that needs no look costs one lookup.
enum class ByteKind : uint8_t { kPlain, kRefused, kSeparator };

// Computed at compile time, so the check needs no set-up. Bytes not set below, including those
// from 0x80 up, stay kPlain.
constexpr std::array<ByteKind, 256> kByteKinds = [] {
  std::array<ByteKind, 256> kinds{};
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    if (c == ':' || IsControlCharacter(c)) kinds[byte] = ByteKind::kRefused;
    if (IsSeparator(c)) kinds[byte] = ByteKind::kSeparator;
  }
  return kinds;
}();

}  // namespace

bool IsSafeRelativePath(std::string_view path) {
  if (path.empty() || IsSeparator(path.front())) return false;
  size_t componentStart = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    // The cast keeps bytes from 0x80 up from becoming negative indexes where char is signed.
    const ByteKind kind = kByteKinds[static_cast<unsigned char>(path[i])];
    if (kind == ByteKind::kPlain) continue;
    if (kind == ByteKind::kRefused) return false;
    // In "a/../b" the separator at index 4 ends the component that started at 2, and its text ".."
    // is refused.
    if (MeansParentFolder(path.substr(componentStart, i - componentStart))) return false;
    componentStart = i + 1;
  }
  // The last component has no separator after it, so "a/.." is caught only here.
  return !MeansParentFolder(path.substr(componentStart));
}

bool IsBareFileName(std::string_view name) {
  if (!IsSafeRelativePath(name)) return false;
  // Needed because "." passes the path check above but names the folder itself.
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
