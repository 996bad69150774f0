/*
 * Builds a comparison key in one pass over the path, by the same rules for narrow and wide text,
 * and compares two names through their keys. componentStart marks where the current component
 * begins in the key, so trimming at a separator or at the end does not reach into an earlier
 * component.
 */
#include "base/file_name_key.h"

namespace {

bool IsSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }

// Drops the dots and blanks that end the component begun at `componentStart`.
template <class String>
void DropComponentEnd(String& key, size_t componentStart) {
  while (key.size() > componentStart && (key.back() == '.' || key.back() == ' ')) key.pop_back();
}

}  // namespace

std::string FileNameKey(std::string_view path) {
  std::string key;
  key.reserve(path.size());
  size_t componentStart = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    const char c = path[i];
    if (IsSeparator(static_cast<unsigned char>(c))) {
      // Trimming waits until the component is complete, because dots and blanks inside it count:
      // "a.b. \c" becomes "A.B\C".
      DropComponentEnd(key, componentStart);
      key += '\\';
      componentStart = key.size();
    } else if (c >= 'a' && c <= 'z') {
      key += static_cast<char>(c - 'a' + 'A');
    } else if (path.substr(i, 2) == "\xC4\xB1") {  // U+0131, dotless i
      key += 'I';
      // Skips the second byte of the pair, which would otherwise be added to the key by itself.
      ++i;
    } else if (path.substr(i, 2) == "\xC5\xBF") {  // U+017F, long s
      key += 'S';
      ++i;
    } else {
      key += c;
    }
  }
  DropComponentEnd(key, componentStart);
  return key;
}

std::wstring FileNameKey(std::wstring_view path) {
  std::wstring key;
  key.reserve(path.size());
  size_t componentStart = 0;
  for (const wchar_t c : path) {
    if (IsSeparator(c)) {
      DropComponentEnd(key, componentStart);
      key += L'\\';
      componentStart = key.size();
    } else if (c >= L'a' && c <= L'z') {
      key += static_cast<wchar_t>(c - L'a' + L'A');
    } else if (c == L'\x0131') {
      key += L'I';
    } else if (c == L'\x017F') {
      key += L'S';
    } else {
      key += c;
    }
  }
  DropComponentEnd(key, componentStart);
  return key;
}

bool SameFileName(std::string_view a, std::string_view b) { return FileNameKey(a) == FileNameKey(b); }
bool SameFileName(std::wstring_view a, std::wstring_view b) { return FileNameKey(a) == FileNameKey(b); }
