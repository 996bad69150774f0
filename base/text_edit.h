// Trimming, splitting and replacing text in place. Stateless; safe on any thread.
#pragma once

#include <cstdint>
#include <list>
#include <string>

// Removes trailing blanks (32) and characters below 30 (tabs, CR, LF...); 30 and 31 stay.
void TrimRightWide(std::wstring& text);

// The pieces between runs of delimiter characters, in order; empty pieces never appear.
std::list<std::wstring> SplitWideToList(const std::wstring& text, const std::wstring& delimiters);

// Replaces every occurrence of `search` in `subject`, left to right and without overlap;
// replacement text is never searched again. Returns the number of replacements; an empty
// search text replaces nothing.
uint64_t ReplaceAllNarrow(const std::string& search, const std::string& replacement, std::string& subject);
uint64_t ReplaceAllWide(const std::wstring& search, const std::wstring& replacement, std::wstring& subject);
