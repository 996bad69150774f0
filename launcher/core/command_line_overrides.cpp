/*
 * Defines the process-wide overrides and keeps their fixed buffers zero-terminated.
 */
#include "launcher/core/command_line_overrides.h"

#include <cwchar>

CommandLineOverride LanguageOverride;
CommandLineOverride PlatformOverride;
CommandLineOverride TextRenderOption;

void CommandLineOverride::Set(std::wstring_view value) {
  // One place stays free for the zero: 40 characters become 31, and 31 stay whole.
  const size_t length = value.size() < kCapacity ? value.size() : kCapacity - 1;
  std::wmemcpy(text, value.data(), length);
  text[length] = L'\0';
  given = true;
}

void CommandLineOverride::Clear() {
  text[0] = L'\0';
  given = false;
}
