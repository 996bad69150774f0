// Fuzzes the patch container reader and both patch appliers. An input is a 16-bit little-endian
// old-file length, the old file, then the rest, which is used twice: as a patch container
// applied from files by both appliers, and as an inflated patch handed to both appliers
// directly (so mutations reach the control entries without passing zlib's check value).
// Besides the sanitizers, the two appliers must agree: both succeed with the same new file or
// both fail.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "base/file_handle.h"
#include "launcher/patch/patch_format.h"
#include "launcher/patch/patch_in_memory.h"
#include "launcher/patch/patch_streaming.h"
#include "launcher/patch/pending_new_file.h"

namespace {

// Small chunks, so the streaming applier crosses many chunk boundaries on small inputs.
constexpr int64_t kFuzzChunkBytes = 13;

// The files live in a private folder; the appliers get their Windows paths ("Z:" is "/"), the
// fuzzer's own reads and writes the host paths.
std::string g_workDir;

std::string HostPath(const char* name) { return g_workDir + "/" + name; }

std::string WindowsPath(const char* name) {
  std::string path = "Z:" + HostPath(name);
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

std::wstring WideWindowsPath(const char* name) {
  const std::string path = WindowsPath(name);
  return std::wstring(path.begin(), path.end());
}

void WriteBytes(const char* name, const uint8_t* bytes, size_t size) {
  std::ofstream(HostPath(name), std::ios::binary).write(reinterpret_cast<const char*>(bytes), size);
}

std::string ReadBytes(const char* name) {
  std::ifstream in(HostPath(name), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void RemoveWorkDir() { std::filesystem::remove_all(g_workDir); }

// The two appliers on the files "old" and "patch".
void ApplyContainer() {
  std::filesystem::remove(HostPath("made-in-memory"));
  std::filesystem::remove(HostPath("made-streaming"));
  const bool inMemory = PatchFileInMemory(WindowsPath("old"), WindowsPath("made-in-memory"),
                                          WindowsPath("patch"), "") == 0;
  int32_t detail = 0;
  const bool streaming = PatchFileStreaming(WideWindowsPath("old"), WideWindowsPath("made-streaming"),
                                            WideWindowsPath("patch"), "", detail) == 0;
  if (inMemory != streaming) std::abort();
  if (inMemory && ReadBytes("made-in-memory") != ReadBytes("made-streaming")) std::abort();
}

// The two appliers on an inflated patch in memory.
void ApplyRaw(const uint8_t* old, size_t oldSize, const uint8_t* patch, size_t patchLength) {
  PatchLayout layout;
  if (ReadPatchHeader(patch, static_cast<int64_t>(patchLength), layout) != PatchHeaderStatus::kOk) {
    return;
  }
  std::unique_ptr<uint8_t[]> made(new uint8_t[static_cast<size_t>(layout.newSize) + 1]);
  const bool inMemory = ApplyPatchInMemory(old, static_cast<int64_t>(oldSize), made.get(),
                                           layout.newSize, patch,
                                           static_cast<int64_t>(patchLength)) == 0;
  FileHandle oldFile(CreateFileW(WideWindowsPath("old").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!oldFile.valid()) std::abort();
  int32_t detail = 0;
  bool streaming = false;
  {
    PendingNewFile streamed(WideWindowsPath("made-raw"), "");
    if (!streamed.Create()) std::abort();
    streaming = ApplyPatchStreaming(oldFile.get(), static_cast<int64_t>(oldSize), streamed,
                                    layout.newSize, patch, static_cast<int64_t>(patchLength),
                                    detail) == 0;
    oldFile.Close();
    if (streaming && streamed.Place() != PendingNewFile::Placement::kPlaced) std::abort();
  }
  if (inMemory != streaming) std::abort();
  if (inMemory && ReadBytes("made-raw") != std::string(reinterpret_cast<char*>(made.get()),
                                                       static_cast<size_t>(layout.newSize))) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char pattern[] = "/tmp/corvanth-fuzz-XXXXXX";
  if (!mkdtemp(pattern)) std::abort();
  g_workDir = pattern;
  std::atexit(RemoveWorkDir);
  // The in-memory applier reports each failure on standard output; libFuzzer uses the other.
  if (!std::freopen("/dev/null", "w", stdout)) std::abort();
  SetStreamingPatchHooksForTesting({kFuzzChunkBytes, nullptr});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t oldSize = std::min<size_t>(data[0] | data[1] << 8, size - 2);
  const uint8_t* old = data + 2;
  const uint8_t* rest = old + oldSize;
  const size_t restSize = size - 2 - oldSize;
  WriteBytes("old", old, oldSize);
  WriteBytes("patch", rest, restSize);
  ApplyContainer();
  ApplyRaw(old, oldSize, rest, restSize);
  return 0;
}
