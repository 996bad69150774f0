// The two text forms of the system: wide strings for everything shown and for paths, 8-bit
// strings (UTF-8, or the ANSI code page) for configuration, JSON and network data. The
// conversions go through the system's code-page functions. Stateless; safe on any thread.
#pragma once

#include <cstdint>
#include <string>

inline constexpr int32_t kAnsiCodePage = 0;
inline constexpr int32_t kUtf8CodePage = 65001;

// Zero-terminated UTF-8 -> wide. False, with an empty result, when the text is null or the
// conversion fails; an empty text gives true and an empty result.
bool Utf8ToWide(const char* utf8, std::wstring& out);
// Zero-terminated wide -> UTF-8, likewise.
bool WideToUtf8(const wchar_t* wide, std::string& out);

// The whole string (embedded zeros included) in the given code page -> wide. Always true;
// the result is empty when the conversion produces nothing.
bool MultiByteToWide(const std::string& text, std::wstring& out, int32_t codePage);
// Wide -> the code page, likewise (no default character, no report of lossy conversion).
bool WideToMultiByte(const std::wstring& text, std::string& out, int32_t codePage);

// The two conversions above as values.
std::wstring WideFromMultiByte(const std::string& text, int32_t codePage);
std::string MultiByteFromWide(const std::wstring& text, int32_t codePage);
