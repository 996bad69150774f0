#include "platform/kernel/image_copy.h"

#include <fcntl.h>
#include <link.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <vector>

namespace platform {
namespace {

// Below this a plain write is as quick.
constexpr size_t kSmallestCopy = 1 << 20;

// A read-only loaded part of the executable, which holds what the file holds: its addresses and
// where it is in the file. (Writable parts may have changed since they were loaded.)
struct FileBackedSegment {
  uintptr_t begin;
  uintptr_t end;
  off_t fileOffset;
};

int AddMainProgramSegments(struct dl_phdr_info* info, size_t, void* data) {
  auto* segments = static_cast<std::vector<FileBackedSegment>*>(data);
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& header = info->dlpi_phdr[i];
    if (header.p_type != PT_LOAD || (header.p_flags & PF_W) != 0) continue;
    const uintptr_t begin = info->dlpi_addr + header.p_vaddr;
    segments->push_back(FileBackedSegment{begin, begin + header.p_filesz, static_cast<off_t>(header.p_offset)});
  }
  return 1;  // the main program is listed first
}

struct ProgramImage {
  std::vector<FileBackedSegment> segments;
  int file = -1;  // the file the process was started from, kept open

  ProgramImage() {
    dl_iterate_phdr(&AddMainProgramSegments, &segments);
    file = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
  }
};

const ProgramImage& Image() {
  static const ProgramImage* image = new ProgramImage;
  return *image;
}

}  // namespace

size_t CopyFromProgramImage(int fd, const void* buffer, size_t count) {
  if (count < kSmallestCopy) return 0;
  const ProgramImage& image = Image();
  if (image.file < 0) return 0;
  const auto address = reinterpret_cast<uintptr_t>(buffer);
  for (const FileBackedSegment& segment : image.segments) {
    if (address < segment.begin || address >= segment.end || count > segment.end - address) continue;
    size_t done = 0;
    while (done < count) {
      loff_t from = segment.fileOffset + static_cast<off_t>(address - segment.begin + done);
      const ssize_t copied = copy_file_range(image.file, &from, fd, nullptr, count - done, 0);
      if (copied < 0 && errno == EINTR) continue;
      if (copied <= 0) break;
      done += static_cast<size_t>(copied);
    }
    return done;
  }
  return 0;
}

}  // namespace platform
