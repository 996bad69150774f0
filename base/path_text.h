// Path text: separators and splitting. Both "\" and "/" are accepted as separators; routines
// that normalise write "\".
#pragma once

#include <string>
#include <vector>

// A copy with every "/" turned into "\". With trailingSeparator, a "\" is appended unless the
// path already ends with one (an empty path becomes "\"); without it, separators are removed
// from the end (an empty path stays empty).
std::string NormalizePath(const std::string& path, bool trailingSeparator);
std::wstring NormalizePath(const std::wstring& path, bool trailingSeparator);

// Splits at the last separator into the folder before it and the name after it (the separator
// in neither). False, with the outputs untouched, for an empty path, a path without separator
// or one whose only separator is its first character.
bool SplitPath(const std::string& path, std::string& folder, std::string& name);
bool SplitPath(const std::wstring& path, std::wstring& folder, std::wstring& name);

// The backslash form used for resource lookups: every "/" becomes "\", then each "\\" (two
// backslashes) becomes one, in a single pass ("a//b" gives "a\b", four backslashes give two).
std::wstring ToBackslashPath(const std::wstring& path);

namespace zbase {

// The parts between separators, in order, each followed by "\" when a separator followed it;
// a run of separators counts as one and a leading separator gives a first part "\". False for
// a null path; an empty path gives true and no parts.
bool SplitPathComponents(const wchar_t* path, std::vector<std::wstring>& parts);

}  // namespace zbase
