// The resource archive reader: a small reader over minizip's unzip routines that opens a zip
// archive from a file handle, a path or a memory block, finds entries by name, describes an
// entry and inflates an entry into a caller's buffer.
//
// The archive is outside input: the one the executable carries can be replaced by an external
// "resources.zip". Nothing here throws or trusts a declared size: an entry comes out only as
// far as its data really inflates, its CRC is checked at its end, and a damaged archive gives
// a result code. UI thread only.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <unzip.h>

#include "ui/core/zip_source.h"

namespace ui {

// Result codes of the reader; 0 is success.
inline constexpr int32_t kZipOk = 0;
inline constexpr int32_t kZipCannotOpen = 0x200;           // no such file, or not a zip archive
inline constexpr int32_t kZipEntryNotFound = 0x500;
inline constexpr int32_t kZipMoreData = 0x600;             // the buffer is full, the entry goes on
inline constexpr int32_t kZipBadLocalHeader = 0x700;
inline constexpr int32_t kZipBadLocalExtra = 0x800;
inline constexpr int32_t kZipBadPassword = 0x1000;
inline constexpr int32_t kZipBadArguments = 0x10000;       // unknown kind, index out of range, no archive
inline constexpr int32_t kZipNotAnArchiveHandle = 0x80000;
inline constexpr int32_t kZipAlreadyOpen = 0x1000000;
inline constexpr int32_t kZipCannotSeek = 0x2000000;
inline constexpr int32_t kZipReadFailed = 0x5000000;       // inflation, reading or the CRC failed

// What the source of `ZipArchive::Open` and `OpenZipArchive` is.
inline constexpr int32_t kZipSourceHandle = 1;  // an open file handle
inline constexpr int32_t kZipSourcePath = 2;    // a zero-terminated wide path
inline constexpr int32_t kZipSourceMemory = 3;  // a memory block of the given length

// The one kind of `ZipHandle`: a zip archive.
inline constexpr int32_t kZipHandleArchive = 1;

// Entry names and lookup names hold at most this many characters, the terminating zero
// included.
inline constexpr size_t kZipNameCapacity = 260;

// File attribute bits of an entry.
inline constexpr uint32_t kZipAttributeReadOnly = 0x01;
inline constexpr uint32_t kZipAttributeHidden = 0x02;
inline constexpr uint32_t kZipAttributeSystem = 0x04;
inline constexpr uint32_t kZipAttributeDirectory = 0x10;
inline constexpr uint32_t kZipAttributeArchive = 0x20;

struct ZipEntryInfo {
  // The entry's index; the entry count for the request -1; -1 when an entry was not found.
  int32_t index = -1;
  // Without a drive, leading separators or anything up to a "..", a leading "../" included.
  wchar_t name[kZipNameCapacity] = {};
  uint32_t attributes = 0;
  FILETIME accessTime = {};
  FILETIME creationTime = {};
  FILETIME modificationTime = {};
  int32_t compressedSize = 0;
  // The size of the buffer that ZipArchive::ExtractEntry needs.
  int32_t uncompressedSize = 0;
};

class ZipArchive {
 public:
  // A null password is none; an empty one counts as given.
  explicit ZipArchive(const char* password);
  ~ZipArchive();
  ZipArchive(const ZipArchive&) = delete;
  ZipArchive& operator=(const ZipArchive&) = delete;

  // `source` is a HANDLE, a wide path or a memory block as `kind` says; `length` is the
  // block's size. A file opened from a path is the archive's own and closed with it.
  int32_t Open(const void* source, uint32_t length, int32_t kind);
  // Index -1 asks for the entry count (in `entry.index`).
  int32_t EntryInfo(int32_t index, ZipEntryInfo& entry);
  // Inflates up to `length` bytes of the entry into the buffer; `extracted` (when given)
  // receives how many were written. Calling it again for the same index goes on where the
  // last call stopped (after kZipMoreData); another index starts that entry from its beginning.
  int32_t ExtractEntry(int32_t index, void* buffer, uint32_t length, uint32_t* extracted = nullptr);
  // The index of the first entry of that name, ASCII letters compared without regard to case;
  // -1 when there is none.
  int32_t Locate(std::string_view utf8Name) const;
  int32_t EntryCount() const { return static_cast<int32_t>(entries_.size()); }

  // Closes the entry open for extraction, if any: its next extraction starts from its beginning.
  void CloseOpenEntry();
  // Closes the open entry and the reader (and the file when the archive opened it).
  void Close();

 private:
  struct IndexedEntry {
    unz64_file_pos position;
    std::string name;  // UTF-8, as stored
  };

  bool BuildIndex();
  bool GoToEntry(int32_t index);

  std::unique_ptr<ZipSource> source_;
  unzFile reader_ = nullptr;
  int32_t openEntry_ = -1;
  bool openEntryEncrypted_ = false;
  ZipEntryInfo cachedEntry_;
  int32_t cachedIndex_ = -1;
  std::optional<std::string> password_;
  std::vector<IndexedEntry> entries_;
  // Entry indices ordered by name without regard to ASCII case, then by index.
  std::vector<int32_t> byName_;
};

// The open resource archive as the framework holds it.
struct ZipHandle {
  int32_t kind = kZipHandleArchive;
  std::unique_ptr<ZipArchive> archive;
};

// Opens an archive; null when it cannot be opened. The launcher passes an empty password.
std::unique_ptr<ZipHandle> OpenZipArchive(const void* source, uint32_t length, int32_t kind, const char* password);

// Finds an entry by name (ASCII letters without regard to case) in the handle's archive. A name
// longer than the lookup buffer finds nothing. Not found: `index` -1, `entry` zeroed with index
// -1 and kZipEntryNotFound. Found: `index` its position; `entry` (when asked for) described.
int32_t FindZipEntry(ZipHandle* handle, const std::wstring& name, int32_t* index, ZipEntryInfo* entry);

// The bytes of the entry that a resource path names (`ToZipEntryPath`), exactly as many as it
// inflates to. False when there is no such entry or it cannot be read whole; `bytes` is then
// unchanged.
bool ReadZipEntryBytes(ZipHandle* handle, const std::wstring& path, std::string& bytes);

}  // namespace ui
