// Writing bytes of the program's own image to a file. The resources an executable carries are
// part of its read-only data; a program that writes one out (the launcher installs its fonts,
// 40 MB, at a first start) would fault in every page of that part of the mapping, which on this
// machine costs several times the copy itself. The kernel copies them from the executable
// file instead.
#pragma once

#include <cstddef>

namespace platform {

// Copies the leading bytes of `buffer` that lie in the executable file's loaded image from the
// file itself to `fd` at its file position, and returns how many were copied: 0 when the
// buffer is small, not in the image, or the kernel cannot copy between the two files. The
// caller writes the rest itself (and meets any error the copy stopped at).
size_t CopyFromProgramImage(int fd, const void* buffer, size_t count);

}  // namespace platform
