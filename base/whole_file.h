// Whole-file reading and writing, bytes as stored (no translation of line ends). Narrow paths
// are in the ANSI code page.
#pragma once

#include <windows.h>

#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <string_view>

// Replaces `out` with the whole file. False, with `out` untouched, when the file cannot be
// opened or reading it fails.
bool ReadWholeFile(const std::string& path, std::string& out);
bool ReadWholeFile(const std::wstring& path, std::string& out);

// The same for a file that has no business being large: false, with `out` untouched, also
// when it holds more than `largest` bytes (nothing beyond that is read).
bool ReadSmallFile(const std::wstring& path, size_t largest, std::string& out);

// Whether a file exists as the launcher asks it: the file opens for reading (it is closed again
// at once).
bool FileOpensForReading(const std::string& path);
bool FileOpensForReading(const std::wstring& path);

// Replaces `out` with everything from the stream's position to its end.
void ReadStreamToString(std::istream& in, std::string& out);

// Creates or truncates the file and writes the bytes. True only when the file could be
// opened and every byte was written and the file closed without error.
bool WriteWholeFile(const std::string& path, std::string_view bytes);
bool WriteWholeFile(const std::wstring& path, std::string_view bytes);

// Reads exactly `count` bytes (below 2^31) from the file's position with one ReadFile into a
// new buffer of count + 1 bytes (the last one is not written) and stores the count in `size`
// (when given). Null when the count is too large, the buffer cannot be had, or the read fails
// or comes up short. Closes the handle in every case.
std::unique_ptr<char[]> ReadHandleFully(HANDLE file, uint64_t count, uint64_t* size);
