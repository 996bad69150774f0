#include "launcher/patch/patch_container.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <new>

#include "base/file_handle.h"

namespace {

// Deflate never makes one byte of input stand for more than this many bytes of output.
constexpr int64_t kLargestDeflateRatio = 1032;
// The compressed stream is read in pieces of this size, never whole.
constexpr DWORD kReadPiece = 1 << 20;
// One inflate call is offered at most this much output room (zlib counts in 32 bits).
constexpr int64_t kLargestInflateStep = int64_t{1} << 30;

uint32_t LittleEndian32(const uint8_t* bytes) {
  return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
         uint32_t{bytes[3]} << 24;
}

// The stream's read position and the file's size, to see the stream is all there.
bool BytesLeftInFile(HANDLE file, int64_t& left) {
  LARGE_INTEGER size;
  LARGE_INTEGER position;
  LARGE_INTEGER none;
  none.QuadPart = 0;
  if (!GetFileSizeEx(file, &size) || !SetFilePointerEx(file, none, &position, FILE_CURRENT)) {
    return false;
  }
  left = size.QuadPart - position.QuadPart;
  return true;
}

class Inflater {
 public:
  Inflater() { ready_ = inflateInit(&stream_) == Z_OK; }
  ~Inflater() {
    if (ready_) inflateEnd(&stream_);
  }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  bool ready() const { return ready_; }
  z_stream& stream() { return stream_; }

 private:
  z_stream stream_{};
  bool ready_ = false;
};

// Inflates `compressedLength` bytes from the file into `out`. 1, or the container's code.
int32_t InflateStream(HANDLE patch, int64_t compressedLength, int64_t rawLength, PatchBytes& out,
                      int64_t& produced) {
  const int64_t limit = std::max(rawLength + kInflationRoom, 2 * rawLength);
  int64_t capacity = std::min(limit, compressedLength * kLargestDeflateRatio + kInflationRoom);
  PatchBytes buffer(static_cast<uint8_t*>(std::malloc(static_cast<size_t>(capacity))));
  std::unique_ptr<uint8_t[]> piece(new (std::nothrow) uint8_t[kReadPiece]);
  Inflater inflater;
  if (!buffer || !piece || !inflater.ready()) return -7;

  z_stream& stream = inflater.stream();
  int64_t unread = compressedLength;
  produced = 0;
  for (;;) {
    if (stream.avail_in == 0) {
      if (unread == 0) return -7;  // the stream ends before its end mark
      const DWORD want = static_cast<DWORD>(std::min<int64_t>(unread, kReadPiece));
      DWORD got = 0;
      if (!ReadFile(patch, piece.get(), want, &got, nullptr)) return -5;
      if (got < want) return -6;
      unread -= got;
      stream.next_in = piece.get();
      stream.avail_in = got;
    }
    if (produced == capacity) {
      if (capacity == limit) return -7;  // more than the container allows
      const int64_t larger = std::min(limit, capacity * 2);
      auto* grown = static_cast<uint8_t*>(std::realloc(buffer.get(), static_cast<size_t>(larger)));
      if (!grown) return -7;
      buffer.release();
      buffer.reset(grown);
      capacity = larger;
    }
    const int64_t room = std::min(capacity - produced, kLargestInflateStep);
    stream.next_out = buffer.get() + produced;
    stream.avail_out = static_cast<uInt>(room);
    const int result = inflate(&stream, Z_NO_FLUSH);
    produced += room - stream.avail_out;
    if (result == Z_STREAM_END) break;
    // Z_BUF_ERROR only says no progress was possible: more input or room comes next round.
    if (result != Z_OK && result != Z_BUF_ERROR) return -7;
  }
  // Give back the room the stream did not need.
  if (auto* fitted = static_cast<uint8_t*>(
          std::realloc(buffer.get(), static_cast<size_t>(std::max<int64_t>(produced, 1))))) {
    buffer.release();
    buffer.reset(fitted);
  }
  out = std::move(buffer);
  return 1;
}

}  // namespace

int32_t ReadPatchContainer(HANDLE patch, PatchBytes& bytes, int64_t& length) {
  bytes.reset();
  length = 0;
  uint8_t field[4];
  DWORD got = 0;
  if (!ReadFile(patch, field, sizeof field, &got, nullptr)) return -1;
  if (got < sizeof field) return -2;
  const int64_t rawLength = LittleEndian32(field);
  if (!ReadFile(patch, field, sizeof field, &got, nullptr)) return -3;
  if (got < sizeof field) return -4;
  const int64_t compressedLength = LittleEndian32(field);

  // The whole stream must be in the file before its length sizes anything.
  int64_t left = 0;
  if (!BytesLeftInFile(patch, left)) return -5;
  if (left < compressedLength) return -6;
  int64_t produced = 0;
  const int32_t result = InflateStream(patch, compressedLength, rawLength, bytes, produced);
  if (result == 1) length = produced;
  return result;
}

int32_t ReadPatchFile(const std::wstring& path, PatchBytes& bytes, int64_t& length, DWORD& error) {
  error = 0;
  FileHandle patch(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!patch.valid()) {
    error = GetLastError();
    return 0;
  }
  return ReadPatchContainer(patch.get(), bytes, length);
}
