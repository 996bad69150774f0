// What the resource archive's reader reads from: a file (by handle) or a block of memory,
// offered to minizip as its file functions. The archive is outside input (a user can put any
// "resources.zip" beside the launcher), so every read and seek stays inside the source: a seek
// outside it fails, a read past its end comes up short.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

#include <ioapi.h>

namespace ui {

class ZipSource {
 public:
  // A file from its current position on (archive offsets count from there). Null when the
  // handle cannot seek. An owned handle is closed with the source.
  static std::unique_ptr<ZipSource> FromHandle(HANDLE file, bool owned);
  // A block that must stay valid while the source is used; it is not copied.
  static std::unique_ptr<ZipSource> FromMemory(const void* data, uint64_t length);

  ~ZipSource();
  ZipSource(const ZipSource&) = delete;
  ZipSource& operator=(const ZipSource&) = delete;

  // Reads up to `size` bytes at the position and moves past them; the count read.
  uint64_t Read(void* buffer, uint64_t size);
  // `origin` is ZLIB_FILEFUNC_SEEK_SET, _CUR or _END. False, with the position unchanged,
  // for a target before the start or past the end.
  bool Seek(int64_t offset, int origin);
  uint64_t position() const { return position_; }
  uint64_t length() const { return length_; }
  bool failed() const { return failed_; }

  // minizip's file functions over this source: the "file name" it opens is ignored and the
  // stream is the source itself.
  zlib_filefunc64_def FileFunctions();

 private:
  ZipSource() = default;

  HANDLE file_ = nullptr;
  bool ownsFile_ = false;
  uint64_t fileStart_ = 0;
  const unsigned char* memory_ = nullptr;
  uint64_t length_ = 0;
  uint64_t position_ = 0;
  bool failed_ = false;
};

}  // namespace ui
