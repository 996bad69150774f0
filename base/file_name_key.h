// How Windows tells the names of two files apart: not by case ("Apply_List.TXT" names
// "apply_list.txt"), and not by the dots and blanks at the end of a component, which it drops
// ("apply_list.txt." names "apply_list.txt"); "/" and "\" both separate components. Names from
// outside are compared with the launcher's own in this form.
#pragma once

#include <string>
#include <string_view>

// The form of a path in which two names of one file are equal: components in upper case
// (ASCII letters, and the two letters whose upper case is ASCII: U+0131 "ı" and U+017F "ſ"),
// without their trailing dots and blanks, joined by "\". Narrow text is UTF-8 (the ANSI code
// page of the launcher's paths from outside).
std::string FileNameKey(std::string_view path);
std::wstring FileNameKey(std::wstring_view path);

// Whether the two paths name the same file as Windows compares names.
bool SameFileName(std::string_view a, std::string_view b);
bool SameFileName(std::wstring_view a, std::wstring_view b);
