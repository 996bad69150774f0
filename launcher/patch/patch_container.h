// The patch file as downloaded: the raw length (unsigned 32-bit, little-endian) of the patch,
// the compressed length (likewise) of the zlib stream that follows, then that stream, whose
// inflation is the "BSDIFN40" patch (launcher/patch/patch_format.h).
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

inline constexpr int64_t kContainerHeaderBytes = 8;
// A stream may inflate to at most the larger of raw length + this room and twice the raw
// length; patches have always been accepted within those bounds.
inline constexpr int64_t kInflationRoom = 1000;

struct FreeBytes {
  void operator()(uint8_t* bytes) const { std::free(bytes); }
};
// An inflated patch: grown in place while inflating, released with free.
using PatchBytes = std::unique_ptr<uint8_t[], FreeBytes>;

// Reads a container from the handle's position and inflates its stream. 1 on success, with
// `bytes` holding the inflated patch and `length` the number of bytes the stream really made;
// else `bytes` is empty and the result tells what failed:
//   -1 / -2  reading the raw length failed / found fewer than 4 bytes
//   -3 / -4  reading the compressed length failed / found fewer than 4 bytes
//   -5 / -6  reading the stream failed / the file holds fewer bytes than the compressed length
//   -7       the stream is damaged, cut short, or inflates to more than the bounds above
// The announced raw length sizes the first buffer only as far as the compressed bytes at hand
// could fill it, so a container cannot make the launcher allocate more than its data produces.
int32_t ReadPatchContainer(HANDLE patch, PatchBytes& bytes, int64_t& length);

// Opens the file (for reading, not shared) and reads it with ReadPatchContainer: 1 on success,
// 0 when it cannot be opened (`error` = the system error), else the container's failure code.
int32_t ReadPatchFile(const std::wstring& path, PatchBytes& bytes, int64_t& length, DWORD& error);
