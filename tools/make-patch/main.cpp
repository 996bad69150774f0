// make-patch OLD NEW PATCH
//
// Writes PATCH, a patch in the launcher's container that turns OLD into NEW. The diff itself
// comes from Debian's bsdiff (the program named by MAKE_PATCH_BSDIFF when that is set), so
// the launcher's appliers are tested against patches of a real diff tool; its bzip2 blocks are
// decompressed, checked and wrapped in the container. bsdiff refuses empty files, and a patch
// from or to an empty file is trivial, so those are written directly.
//
// Exit status: 0 done, 1 failed (PATCH is then left as it was), 2 wrong usage.
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/make-patch/bsdiff_output.h"
#include "tools/make-patch/patch_container.h"
#include "tools/make-patch/patch_format.h"

extern char** environ;

namespace makepatch {
namespace {

constexpr const char kBsdiffVariable[] = "MAKE_PATCH_BSDIFF";

// A temporary file beside the patch, removed unless it was kept under another name. It gets
// the permissions a newly created file would get, not mkstemp's private ones.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::string& near) {
    std::string pattern = near + ".tmp-XXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd < 0) return;
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    close(fd);
    path_ = pattern;
  }
  ~TemporaryFile() {
    if (!path_.empty()) std::remove(path_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  bool Made() const { return !path_.empty(); }
  const std::string& Path() const { return path_; }
  bool RenameTo(const std::string& target) {
    if (std::rename(path_.c_str(), target.c_str()) != 0) return false;
    path_.clear();
    return true;
  }

 private:
  std::string path_;
};

bool ReadWholeFile(const std::string& path, std::string* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return static_cast<bool>(out);
}

// Runs bsdiff OLD NEW OUT; empty when it succeeded, else what went wrong.
std::string RunBsdiff(const std::string& oldPath, const std::string& newPath,
                      const std::string& outPath) {
  const char* program = std::getenv(kBsdiffVariable);
  if (program == nullptr || *program == '\0') program = "bsdiff";
  const char* argv[] = {program, oldPath.c_str(), newPath.c_str(), outPath.c_str(), nullptr};
  pid_t child = 0;
  const int spawned =
      posix_spawnp(&child, program, nullptr, nullptr, const_cast<char**>(argv), environ);
  if (spawned != 0) return std::string("cannot run ") + program + ": " + std::strerror(spawned);
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR)
      return std::string("cannot wait for ") + program + ": " + std::strerror(errno);
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
  if (WIFEXITED(status))
    return std::string(program) + " failed with exit status " + std::to_string(WEXITSTATUS(status));
  return std::string(program) + " was ended by signal " + std::to_string(WTERMSIG(status));
}

// The patch between two files, either of them empty: the new file is all extra bytes.
RawPatch PatchWithoutCommonBytes(std::string newBytes) {
  RawPatch patch;
  patch.newSize = static_cast<int64_t>(newBytes.size());
  if (!newBytes.empty()) {
    AppendPackedInteger(&patch.control, 0);
    AppendPackedInteger(&patch.control, patch.newSize);
    AppendPackedInteger(&patch.control, 0);
    patch.extra = std::move(newBytes);
  }
  return patch;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "make-patch: %s\n", message.c_str());
  return 1;
}

int MakePatch(const std::string& oldPath, const std::string& newPath,
              const std::string& patchPath) {
  struct stat oldStatus {
  }, newStatus{};
  if (stat(oldPath.c_str(), &oldStatus) != 0)
    return Fail("cannot read " + oldPath + ": " + std::strerror(errno));
  if (stat(newPath.c_str(), &newStatus) != 0)
    return Fail("cannot read " + newPath + ": " + std::strerror(errno));

  RawPatch patch;
  if (oldStatus.st_size == 0 || newStatus.st_size == 0) {
    std::string newBytes;
    if (!ReadWholeFile(newPath, &newBytes)) return Fail("cannot read " + newPath);
    patch = PatchWithoutCommonBytes(std::move(newBytes));
  } else {
    TemporaryFile bsdiffOutput(patchPath + ".bsdiff");
    if (!bsdiffOutput.Made()) return Fail("cannot create a temporary file beside " + patchPath);
    if (std::string error = RunBsdiff(oldPath, newPath, bsdiffOutput.Path()); !error.empty())
      return Fail(error);
    std::string bsdiffBytes;
    if (!ReadWholeFile(bsdiffOutput.Path(), &bsdiffBytes))
      return Fail("cannot read bsdiff's output");
    if (std::string error = ReadBsdiffOutput(bsdiffBytes, &patch); !error.empty()) {
      return Fail("cannot use bsdiff's output: " + error);
    }
  }
  if (std::string error = CheckRawPatch(patch, oldStatus.st_size); !error.empty()) {
    return Fail("cannot make a patch the launcher can apply: " + error);
  }

  std::string container;
  if (std::string error = WrapInContainer(SerializeRawPatch(patch), &container); !error.empty()) {
    return Fail(error);
  }
  TemporaryFile output(patchPath);
  if (!output.Made() || !WriteWholeFile(output.Path(), container) || !output.RenameTo(patchPath)) {
    return Fail("cannot write " + patchPath + ": " + std::strerror(errno));
  }
  return 0;
}

}  // namespace
}  // namespace makepatch

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make-patch OLD NEW PATCH\n");
    return 2;
  }
  return makepatch::MakePatch(argv[1], argv[2], argv[3]);
}
