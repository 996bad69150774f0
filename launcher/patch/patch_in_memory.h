// The in-memory patch applier: loads the old file whole, builds the whole new file in memory and
// writes it at once. The remote patch option 1 selects it; it holds the inflated patch, the old
// file and the new file, so it suits the small files most updates touch.
//
// Each failure also prints one line on standard output saying what went wrong; only people read
// it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Applies an inflated patch to the old bytes, making exactly `newSize` bytes in `newBytes`
// (which has room for them). 0 on success; -1 when the patch is damaged, its new size is not
// `newSize`, or an entry runs past its blocks or the new file.
int32_t ApplyPatchInMemory(const uint8_t* oldBytes, int64_t oldSize, uint8_t* newBytes,
                           int64_t newSize, const uint8_t* patch, int64_t patchLength);

// Makes the file at `newPath` from the file at `oldPath` and the patch container at
// `patchPath`. The new file is written beside its path and takes it only when it is complete
// and, unless `expectedMd5` is empty, has that digest text; otherwise every file stays as it
// was. 0 on success, -1 on any failure. Narrow paths are in the ANSI code page; both forms
// behave alike.
int32_t PatchFileInMemory(const std::string& oldPath, const std::string& newPath,
                          const std::string& patchPath, std::string_view expectedMd5);
int32_t PatchFileInMemory(const std::wstring& oldPath, const std::wstring& newPath,
                          const std::wstring& patchPath, std::string_view expectedMd5);
