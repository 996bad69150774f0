/*
 * Implements each path routine once as a template over the character type, with thin narrow and
 * wide overloads on top. Inputs are left alone: the work is done on copies, and results go out by
 * value or through output arguments. Separators are recognised in both forms, and folder text is
 * written with backslashes.
 */
#include "base/path_text.h"

#include "base/text_edit.h"

namespace {

template <class Char>
bool IsSeparator(Char c) {
  return c == Char('\\') || c == Char('/');
}

template <class Char>
std::basic_string<Char> WithBackslashes(std::basic_string<Char> path) {
  for (Char& c : path) {
    if (c == Char('/')) c = Char('\\');
  }
  return path;
}

template <class Char>
std::basic_string<Char> NormalizeAnyPath(std::basic_string<Char> path, bool trailingSeparator) {
  // Unifying the separators first lets the steps below test for the backslash alone.
  path = WithBackslashes(std::move(path));
  if (trailingSeparator) {
    if (path.empty() || path.back() != Char('\\')) path += Char('\\');
    return path;
  }
  while (!path.empty() && path.back() == Char('\\')) path.pop_back();
  return path;
}

template <class Char>
bool SplitAnyPath(const std::basic_string<Char>& path, std::basic_string<Char>& folder,
                  std::basic_string<Char>& name) {
  size_t last = std::basic_string<Char>::npos;
  for (size_t i = 0; i < path.size(); ++i) {
    if (IsSeparator(path[i])) last = i;
  }
  // A separator at index 0 leaves no folder text before it, so "/name" is refused just like
  // "name".
  if (last == std::basic_string<Char>::npos || last == 0) return false;
  // Only the folder can still contain separators, so only it is rewritten: "a/b\c.txt" gives "a\b"
  // and "c.txt".
  folder = WithBackslashes(path.substr(0, last));
  name = path.substr(last + 1);
  return true;
}

}  // namespace

std::string NormalizePath(const std::string& path, bool trailingSeparator) {
  return NormalizeAnyPath(path, trailingSeparator);
}

std::wstring NormalizePath(const std::wstring& path, bool trailingSeparator) {
  return NormalizeAnyPath(path, trailingSeparator);
}

bool SplitPath(const std::string& path, std::string& folder, std::string& name) {
  return SplitAnyPath(path, folder, name);
}

bool SplitPath(const std::wstring& path, std::wstring& folder, std::wstring& name) {
  return SplitAnyPath(path, folder, name);
}

std::wstring ToBackslashPath(const std::wstring& path) {
  std::wstring result = WithBackslashes(path);
  ReplaceAllWide(L"\\\\", L"\\", result);
  return result;
}

namespace zbase {

bool SplitPathComponents(const wchar_t* path, std::vector<std::wstring>& parts) {
  parts.clear();
  if (!path) return false;
  std::wstring part;
  for (const wchar_t* c = path; *c; ++c) {
    if (!IsSeparator(*c)) {
      part += *c;
      continue;
    }
    // In a run such as "a//b" the first separator closes "a" as "a\"; the second finds the part
    // empty and adds nothing.
    if (!part.empty()) {
      parts.push_back(part + L'\\');
      part.clear();
    } else if (parts.empty() && c == path) {
      // Only the very first character can produce this root part; "//a" gives "\" and then "a".
      parts.push_back(L"\\");
    }
  }
  // The text after the last separator has none following it, so "C:/a/b" ends as "C:\", "a\", "b".
  if (!part.empty()) parts.push_back(part);
  return true;
}

}  // namespace zbase
