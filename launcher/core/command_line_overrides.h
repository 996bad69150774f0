// What the command-line verbs "set_language" and "set_platform" change for a normal start.
// The entry point sets them before any thread starts; afterwards they are only read.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct CommandLineOverride {
  // At most 31 characters and a terminating zero.
  static constexpr size_t kCapacity = 32;

  wchar_t text[kCapacity] = {};
  // The verb gave a value.
  bool given = false;

  // Takes the value, cut to the characters that fit.
  void Set(std::wstring_view value);
  void Clear();
  std::wstring Text() const { return text; }
};

// A language code that replaces the stored language when it is one of the 18 codes.
extern CommandLineOverride LanguageOverride;
// The platform word passed to the game client instead of "win".
extern CommandLineOverride PlatformOverride;
// The text-rendering option: "text_anti_alias" or "taa" turn text anti-aliasing on, any other
// value turns it off.
extern CommandLineOverride TextRenderOption;
