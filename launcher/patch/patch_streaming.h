// The streaming patch applier: works on file handles with two small work buffers,
// one gathering the new bytes, which are written out whenever it is full, and one holding a
// window of the old file. Memory stays within the inflated patch and those two buffers whatever
// the sizes of the files. The remote patch options above 1 select it. It stops within one chunk
// (one full buffer of new bytes) once `CancelRequested` is set.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class PendingNewFile;

// The size of each work buffer, so the most new bytes made between two looks at the cancel flag.
// Far below the 50 MiB that the applier's memory bound allows: buffers this small stay in the
// processor's cache between making the bytes and writing them, which makes the applier faster.
inline constexpr int64_t kPatchChunkBytes = int64_t{1} << 20;
// The largest chunk the memory bound allows (inflated patch plus two such buffers).
inline constexpr int64_t kLargestPatchChunkBytes = 0x3200000;

// Applies an inflated patch to the old file (read from wherever the applier seeks), appending
// the `newSize` new bytes to `newFile`. 0 on success, else:
//   -6   patch shorter than 32 bytes, wrong magic, a negative header length, or a new size
//        other than `newSize` or larger than the blocks can make
//   -8   the diff block would start beyond the end of the patch
//   -9   the extra block would start beyond the end of the patch
//   -10 / -11  the new-byte / old-file buffer cannot be allocated
//   -12  the application failed; `detail` tells where:
//        -1 the control block ends inside an entry
//        -2 x or y negative, x past the new size, or the old position leaving the 64-bit range
//        -3 the diff run failed: x past the diff block, a read or write failure, or
//           `CancelRequested` found set after a full chunk
//        -4 x + y past the new size
//        -5 the extra run failed: y past the extra block, a write failure, or `CancelRequested`
//           found set after a full chunk
//        -6 `CancelRequested` found set after an entry
int32_t ApplyPatchStreaming(HANDLE oldFile, int64_t oldSize, PendingNewFile& newFile,
                            int64_t newSize, const uint8_t* patch, int64_t patchLength,
                            int32_t& detail);

// Makes the file at `newPath` from the file at `oldPath` and the patch container at
// `patchPath`. The new file is written beside its path and takes it only when it is complete
// and, unless `expectedMd5` is empty, has that digest text; otherwise every file stays as it
// was. 0 on success, else:
//   -1   the patch file cannot be opened (`detail` = the system error) or read as a container
//   -2   the inflated patch is shorter than 32 bytes, has the wrong magic or a negative length
//   -3   the old file cannot be opened (`detail` = the system error)
//   -4   the new file cannot be created or put in place (`detail` = the system error)
//   -13  the new file's digest is not `expectedMd5`
//   otherwise the result of ApplyPatchStreaming, with its `detail`
// Narrow paths are in the ANSI code page; both forms behave alike.
int32_t PatchFileStreaming(const std::string& oldPath, const std::string& newPath,
                           const std::string& patchPath, std::string_view expectedMd5,
                           int32_t& detail);
int32_t PatchFileStreaming(const std::wstring& oldPath, const std::wstring& newPath,
                           const std::wstring& patchPath, std::string_view expectedMd5,
                           int32_t& detail);

// Test control: the chunk size, and a call at every chunk boundary (a full buffer of new bytes
// has just been written; `CancelRequested` is looked at right after), so a test can cancel at a
// chosen point without timing. Default-constructed hooks restore the normal behaviour.
struct StreamingPatchTestHooks {
  int64_t chunkBytes = kPatchChunkBytes;
  std::function<void(int64_t newBytesWritten)> atChunkBoundary;
};
void SetStreamingPatchHooksForTesting(StreamingPatchTestHooks hooks);
