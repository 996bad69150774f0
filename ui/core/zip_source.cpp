/*
 * Serves minizip's file callbacks from one object that stands for a file handle or a memory block.
 * FileFunctions stores the source as the opaque pointer, OpenSource returns it as the stream, and
 * the later callbacks cast that stream back, so the source must stay alive while the reader is
 * open. Read and Seek share position_, which stays between 0 and length_.
 */
#include "ui/core/zip_source.h"

#include <algorithm>
#include <cstring>

namespace ui {
namespace {

// ReadFile takes a 32-bit count.
constexpr uint64_t kLargestFileRead = 1u << 30;

ZipSource* SourceOf(voidpf stream) { return static_cast<ZipSource*>(stream); }

voidpf ZCALLBACK OpenSource(voidpf opaque, const void*, int) { return opaque; }

// Read returns at most the size asked for, so narrowing its count back to uLong loses nothing.
uLong ZCALLBACK ReadSource(voidpf, voidpf stream, void* buffer, uLong size) {
  return static_cast<uLong>(SourceOf(stream)->Read(buffer, size));
}

uLong ZCALLBACK WriteSource(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T ZCALLBACK TellSource(voidpf, voidpf stream) { return SourceOf(stream)->position(); }

long ZCALLBACK SeekSource(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  // minizip hands relative seeks over as unsigned values; they wrap back to the signed ones.
  return SourceOf(stream)->Seek(static_cast<int64_t>(offset), origin) ? 0 : -1;
}

// The source outlives minizip's reader: closing the reader leaves it alone.
int ZCALLBACK CloseSource(voidpf, voidpf) { return 0; }

// Nothing resets failed_, so after one failed file read this reports an error for the rest of the
// source's life.
int ZCALLBACK SourceError(voidpf, voidpf stream) { return SourceOf(stream)->failed() ? 1 : 0; }

}  // namespace

// An owned handle is taken over even on failure: it is closed before null is returned, so the
// caller must not close it again.
std::unique_ptr<ZipSource> ZipSource::FromHandle(HANDLE file, bool owned) {
  LARGE_INTEGER start{};
  LARGE_INTEGER size{};
  if (!SetFilePointerEx(file, LARGE_INTEGER{}, &start, FILE_CURRENT) || !GetFileSizeEx(file, &size)) {
    if (owned) CloseHandle(file);
    return nullptr;
  }
  std::unique_ptr<ZipSource> source(new ZipSource());
  source->file_ = file;
  source->ownsFile_ = owned;
  source->fileStart_ = static_cast<uint64_t>(start.QuadPart);
  // With the pointer at 100 in a 1000-byte file, length_ is 900. A pointer beyond the end gives 0
  // instead of a wrapped, huge length.
  source->length_ = size.QuadPart > start.QuadPart ? static_cast<uint64_t>(size.QuadPart - start.QuadPart) : 0;
  return source;
}

std::unique_ptr<ZipSource> ZipSource::FromMemory(const void* data, uint64_t length) {
  std::unique_ptr<ZipSource> source(new ZipSource());
  source->memory_ = static_cast<const unsigned char*>(data);
  source->length_ = data ? length : 0;
  return source;
}

ZipSource::~ZipSource() {
  if (file_ && ownsFile_) CloseHandle(file_);
}

uint64_t ZipSource::Read(void* buffer, uint64_t size) {
  // The subtraction cannot wrap, because position_ never exceeds length_.
  size = std::min(size, length_ - position_);
  if (size == 0) return 0;
  if (memory_) {
    std::memcpy(buffer, memory_ + position_, size);
    position_ += size;
    return size;
  }
  // Seek changes only position_, so the real file pointer has to be set before each read.
  LARGE_INTEGER target{};
  target.QuadPart = static_cast<LONGLONG>(fileStart_ + position_);
  if (!SetFilePointerEx(file_, target, nullptr, FILE_BEGIN)) {
    failed_ = true;
    return 0;
  }
  uint64_t done = 0;
  while (done < size) {
    const DWORD want = static_cast<DWORD>(std::min(size - done, kLargestFileRead));
    DWORD got = 0;
    if (!ReadFile(file_, static_cast<char*>(buffer) + done, want, &got, nullptr)) {
      failed_ = true;
      break;
    }
    if (got == 0) break;  // the file became shorter
    done += got;
  }
  // Bytes that arrived before a failure still count and move the position.
  position_ += done;
  return done;
}

bool ZipSource::Seek(int64_t offset, int origin) {
  uint64_t base = 0;
  switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET:
      base = 0;
      break;
    case ZLIB_FILEFUNC_SEEK_CUR:
      base = position_;
      break;
    case ZLIB_FILEFUNC_SEEK_END:
      base = length_;
      break;
    default:
      return false;
  }
  if (offset < 0) {
    // Negating as unsigned also works for the smallest int64_t. With length_ 100, an offset of -22
    // from the end gives back = 22 and position 78.
    const uint64_t back = uint64_t{0} - static_cast<uint64_t>(offset);
    if (back > base) return false;
    position_ = base - back;
    return true;
  }
  // Comparing with the room left avoids an overflowing sum; landing exactly on length_ is allowed.
  if (static_cast<uint64_t>(offset) > length_ - base) return false;
  position_ = base + static_cast<uint64_t>(offset);
  return true;
}

zlib_filefunc64_def ZipSource::FileFunctions() {
  zlib_filefunc64_def functions{};
  functions.zopen64_file = &OpenSource;
  functions.zread_file = &ReadSource;
  functions.zwrite_file = &WriteSource;
  functions.ztell64_file = &TellSource;
  functions.zseek64_file = &SeekSource;
  functions.zclose_file = &CloseSource;
  functions.zerror_file = &SourceError;
  functions.opaque = this;
  return functions;
}

}  // namespace ui
