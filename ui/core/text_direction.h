// The reading direction of the interface. It follows the language in use: Arabic (and any
// other right-to-left language a language file may be added for) makes the whole interface
// read from right to left. The skins are fixed pictures, so nothing is mirrored wholesale:
// text takes a right-to-left base direction, text placed at the start of its line moves to the
// right edge, and a check or radio mark stands right of its text. Left-to-right languages are
// left exactly as they are.
//
// Any thread: the direction is kept by the language table, which the UI thread sets when it
// loads or switches the language.
#pragma once

#include <string_view>

namespace ui {

// Whether the language code ("ar", "fa_IR", "he-IL") names a language written right to left.
bool IsRightToLeftLanguage(std::wstring_view code);

// Whether the language in use is written right to left.
bool IsRightToLeftUi();

// Whether the text holds a letter of a right-to-left script (or a right-to-left mark). Text
// without one (a path, a version, a number, an English name) keeps its left-to-right reading
// order even in a right-to-left interface, so that "C:\Games\" keeps its backslash at the end.
bool HasRightToLeftLetters(std::wstring_view text);

}  // namespace ui
