// Free disk space and drive names.
#pragma once

#include <cstdint>
#include <string>

// The size of the drive that holds the path (made absolute first) and the bytes free to the
// caller there. The drive is the text up to and including the first ":"; false when there is
// none, it is the first character, or the system cannot tell.
bool GetDiskSpace(const std::string& path, uint64_t& totalBytes, uint64_t& freeBytes);
bool GetDiskSpace(const std::wstring& path, uint64_t& totalBytes, uint64_t& freeBytes);

// The characters before the first ":" of the absolute path ("C"); empty without one, or when
// it is the first character.
std::wstring GetDriveName(const std::wstring& path);
