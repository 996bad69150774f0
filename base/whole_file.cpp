/*
 * Moves whole files between disk and memory by three routes: an input stream read in chunks, a
 * Win32 handle written in chunks, and a caller's handle read in one call. ReadWholeFile collects
 * into a local string and swaps it into the caller's only after the stream proves free of errors.
 * The narrow-path overloads end in the same code as the wide ones.
 */
#include "base/whole_file.h"

#include <algorithm>
#include <new>

#include "base/file_handle.h"
#include "base/input_file_stream.h"
#include "base/text_encoding.h"

namespace {

constexpr uint64_t kLargestHandleRead = uint64_t{1} << 31;
constexpr size_t kReadChunk = 1 << 16;
constexpr size_t kLargestWrite = size_t{1} << 30;
// A larger file still reads whole; its buffer grows as it comes.
constexpr size_t kLargestReservation = size_t{1} << 30;

template <class Path>
bool ReadAnyWholeFile(const Path& path, std::string& out) {
  InputFileStream in(path);
  if (!in.is_open()) return false;
  std::string content;
  ReadStreamToString(in, content);
  // Reaching the end sets only eofbit and failbit, so bad() singles out a real read error.
  if (in.bad()) return false;
  out.swap(content);
  return true;
}

// Shared as the C library's streams share a file they write.
bool WriteAnyWholeFile(const std::wstring& path, std::string_view bytes) {
  FileHandle out(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!out.valid()) return false;
  // Each pass drops what was actually written, so a partial write continues where it stopped; 2.5
  // GiB takes at least three passes. Empty input skips the loop and leaves an empty file.
  while (!bytes.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), kLargestWrite));
    DWORD written = 0;
    if (!WriteFile(out.get(), bytes.data(), chunk, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return out.Close();
}

// The bytes left in a seekable stream (0 when it cannot tell), so that a whole file is read
// into one buffer of the right size instead of a growing one.
size_t RemainingBytes(std::istream& in) {
  const std::streampos start = in.tellg();
  if (start == std::streampos(-1) || !in.seekg(0, std::ios_base::end)) {
    // A failed seek leaves failbit set, which would make the later read loop end at once.
    in.clear(in.rdstate() & ~std::ios_base::failbit);
    return 0;
  }
  const std::streampos end = in.tellg();
  in.seekg(start);
  return end > start ? static_cast<size_t>(end - start) : 0;
}

}  // namespace

void ReadStreamToString(std::istream& in, std::string& out) {
  std::string content;
  content.reserve(std::min(RemainingBytes(in), kLargestReservation));
  char chunk[kReadChunk];
  // The final short read reports failure yet delivers bytes, hence the gcount() test: 70,000 bytes
  // arrive as 65,536 and then 4,464.
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    content.append(chunk, static_cast<size_t>(in.gcount()));
  }
  out.swap(content);
}

bool FileOpensForReading(const std::string& path) { return InputFileStream(path).is_open(); }
bool FileOpensForReading(const std::wstring& path) { return InputFileStream(path).is_open(); }

bool ReadWholeFile(const std::string& path, std::string& out) { return ReadAnyWholeFile(path, out); }
bool ReadWholeFile(const std::wstring& path, std::string& out) { return ReadAnyWholeFile(path, out); }
bool WriteWholeFile(const std::string& path, std::string_view bytes) {
  return WriteAnyWholeFile(WideFromMultiByte(path, kAnsiCodePage), bytes);
}
bool WriteWholeFile(const std::wstring& path, std::string_view bytes) { return WriteAnyWholeFile(path, bytes); }

std::unique_ptr<char[]> ReadHandleFully(HANDLE file, uint64_t count, uint64_t* size) {
  // Closes the handle on each return below, even when nothing is read.
  struct HandleCloser {
    HANDLE file;
    ~HandleCloser() { CloseHandle(file); }
  } closer{file};
  if (count >= kLargestHandleRead) return nullptr;
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[count + 1]);
  if (!buffer) return nullptr;
  DWORD read = 0;
  if (!ReadFile(file, buffer.get(), static_cast<DWORD>(count), &read, nullptr) || read != count) return nullptr;
  if (size) *size = count;
  return buffer;
}
