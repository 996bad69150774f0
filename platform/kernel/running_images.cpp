#include "platform/kernel/running_images.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstddef>

namespace platform {
namespace {

// Appends `text` at `at` in `buffer`, keeping room for the terminator; the new end.
size_t Append(char* buffer, size_t size, size_t at, const char* text) {
  while (*text && at + 1 < size) buffer[at++] = *text++;
  buffer[at] = '\0';
  return at;
}

// The process id a /proc entry names, 0 when it names none.
pid_t ProcessIdOf(const char* name) {
  if (!*name) return 0;
  pid_t id = 0;
  for (; *name; ++name) {
    if (*name < '0' || *name > '9') return 0;
    id = id * 10 + (*name - '0');
  }
  return id;
}

}  // namespace

bool IsRunningImage(const struct stat& info, pid_t ignored) {
  if (!S_ISREG(info.st_mode) || (info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) == 0) return false;
  const int processes = open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (processes < 0) return false;
  bool running = false;
  alignas(8) char entries[4096];
  for (;;) {
    const long got = syscall(SYS_getdents64, processes, entries, sizeof entries);
    if (got <= 0) break;
    for (long at = 0; at < got && !running;) {
      const auto* entry = reinterpret_cast<const struct dirent64*>(entries + at);
      at += entry->d_reclen;
      const pid_t process = ProcessIdOf(entry->d_name);
      if (process == 0 || process == ignored) continue;
      char image[64];
      size_t end = Append(image, sizeof image, 0, "/proc/");
      end = Append(image, sizeof image, end, entry->d_name);
      Append(image, sizeof image, end, "/exe");
      struct stat program;
      // A process of another user, or one that has just ended, is not readable: it is skipped.
      if (stat(image, &program) == 0 && program.st_dev == info.st_dev && program.st_ino == info.st_ino) {
        running = true;
      }
    }
    if (running) break;
  }
  close(processes);
  return running;
}

}  // namespace platform
