#include "ui/core/zip_archive.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "base/text_encoding.h"
#include "ui/core/zip_entry_path.h"

namespace ui {
namespace {

// The host byte of "version made by" for the systems whose external attributes are DOS bits.
constexpr int kHostMsDos = 0;
constexpr int kHostOs2 = 7;  // HPFS, DOS bits as well
constexpr int kHostNtfs = 11;
constexpr int kHostVfat = 14;
// On other hosts (Unix) the high 16 bits of the external attributes are the mode.
constexpr uint32_t kUnixOwnerWrite = 1u << 23;
constexpr uint32_t kUnixDirectory = 1u << 30;
constexpr uint32_t kDosAttributeBits = kZipAttributeReadOnly | kZipAttributeHidden | kZipAttributeSystem |
                                       kZipAttributeDirectory | kZipAttributeArchive;

// The extended-timestamp block of the local extra field.
constexpr uint16_t kExtendedTimestampId = 0x5455;  // "UT"
constexpr int64_t kSecondsFrom1601To1970 = 11644473600;
constexpr int64_t kFileTimeTicksPerSecond = 10'000'000;

// An entry is read in steps of this size, so memory grows only with what really inflates.
constexpr size_t kReadStep = 64 * 1024;
// No resource is larger; a larger declared size is damage or an attack.
constexpr int32_t kLargestEntry = 256 * 1024 * 1024;
// minizip reports reads as an int.
constexpr uint32_t kLargestRead = 1u << 30;

char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// <0, 0, >0 as for strcmp, ASCII letters without regard to case.
int CompareFolded(std::string_view a, std::string_view b) {
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    const unsigned char x = static_cast<unsigned char>(FoldAscii(a[i]));
    const unsigned char y = static_cast<unsigned char>(FoldAscii(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

FILETIME FileTimeFromTicks(uint64_t ticks) {
  return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

uint16_t LittleEndian16(const unsigned char* bytes) { return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)); }

int32_t LittleEndian32(const unsigned char* bytes) {
  return static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
                              (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24));
}

// Applies an extended-timestamp block of the local extra field, when there is one: its flag
// byte announces the modification, access and creation times, in that order, each a signed
// 32-bit count of seconds since 1970. Only the times that the block really holds are read.
void ApplyExtendedTimestamp(const std::vector<unsigned char>& extra, ZipEntryInfo& entry) {
  size_t at = 0;
  while (extra.size() - at >= 4) {
    const uint16_t id = LittleEndian16(&extra[at]);
    const size_t declared = LittleEndian16(&extra[at + 2]);
    const size_t dataStart = at + 4;
    const size_t dataSize = std::min(declared, extra.size() - dataStart);
    if (id != kExtendedTimestampId) {
      at = dataStart + dataSize;
      continue;
    }
    if (dataSize < 1) return;
    const unsigned char flags = extra[dataStart];
    FILETIME* times[] = {&entry.modificationTime, &entry.accessTime, &entry.creationTime};
    size_t field = dataStart + 1;
    for (int bit = 0; bit < 3; ++bit) {
      if ((flags & (1 << bit)) == 0) continue;
      if (dataStart + dataSize - field < 4) return;
      const int64_t seconds = LittleEndian32(&extra[field]);
      *times[bit] = FileTimeFromTicks(static_cast<uint64_t>((seconds + kSecondsFrom1601To1970) * kFileTimeTicksPerSecond));
      field += 4;
    }
    return;
  }
}

// Drops what would lead out of the archive's own tree: a drive ("C:"), leading separators, a
// leading "../" and everything up to a "/../" inside.
std::wstring EntryDisplayName(std::wstring name) {
  static const std::wstring_view kParentSegments[] = {L"\\..\\", L"\\../", L"/../", L"/..\\"};
  for (bool changed = true; changed;) {
    changed = true;
    if (name.size() >= 2 && name[1] == L':') {
      name.erase(0, 2);
    } else if (!name.empty() && (name[0] == L'\\' || name[0] == L'/')) {
      name.erase(0, 1);
    } else if (name.starts_with(L"../") || name.starts_with(L"..\\")) {
      name.erase(0, 3);
    } else {
      changed = false;
      for (std::wstring_view segment : kParentSegments) {
        const size_t found = name.find(segment);
        if (found == std::wstring::npos) continue;
        name.erase(0, found + segment.size());
        changed = true;
        break;
      }
    }
  }
  return name;
}

uint32_t EntryAttributes(const unz_file_info64& info) {
  const int host = static_cast<int>((info.version >> 8) & 0xFF);
  const uint32_t external = static_cast<uint32_t>(info.external_fa);
  if (host == kHostMsDos || host == kHostOs2 || host == kHostNtfs || host == kHostVfat) {
    return external & kDosAttributeBits;
  }
  uint32_t attributes = kZipAttributeArchive;
  if ((external & kUnixOwnerWrite) == 0) attributes |= kZipAttributeReadOnly;
  if ((external & kUnixDirectory) != 0) attributes |= kZipAttributeDirectory;
  return attributes;
}

}  // namespace

ZipArchive::ZipArchive(const char* password) {
  if (password) password_ = password;
}

ZipArchive::~ZipArchive() { Close(); }

int32_t ZipArchive::Open(const void* source, uint32_t length, int32_t kind) {
  if (reader_ || openEntry_ != -1) return kZipAlreadyOpen;
  switch (kind) {
    case kZipSourceHandle:
      if (SetFilePointer(static_cast<HANDLE>(const_cast<void*>(source)), 0, nullptr, FILE_CURRENT) ==
          INVALID_SET_FILE_POINTER) {
        return kZipCannotSeek;
      }
      source_ = ZipSource::FromHandle(static_cast<HANDLE>(const_cast<void*>(source)), false);
      if (!source_) return kZipCannotSeek;
      break;
    case kZipSourcePath: {
      if (!source) return kZipCannotOpen;
      HANDLE file = CreateFileW(static_cast<const wchar_t*>(source), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (file == INVALID_HANDLE_VALUE) return kZipCannotOpen;
      source_ = ZipSource::FromHandle(file, true);
      if (!source_) return kZipCannotOpen;
      break;
    }
    case kZipSourceMemory:
      if (!source) return kZipCannotOpen;
      source_ = ZipSource::FromMemory(source, length);
      break;
    default:
      return kZipBadArguments;
  }
  zlib_filefunc64_def functions = source_->FileFunctions();
  reader_ = unzOpen2_64(source_.get(), &functions);
  if (!reader_ || !BuildIndex()) {
    Close();
    return kZipCannotOpen;
  }
  return kZipOk;
}

// Walks the central directory once: each entry's position, for going straight to it, and its
// whole name, for lookups. A directory that cannot be walked to its declared end is damage.
bool ZipArchive::BuildIndex() {
  entries_.clear();
  unz_global_info64 global{};
  if (unzGetGlobalInfo64(reader_, &global) != UNZ_OK) return false;
  // An archive without entries has no first one to go to.
  int result = global.number_entry == 0 ? UNZ_END_OF_LIST_OF_FILE : unzGoToFirstFile(reader_);
  while (result == UNZ_OK) {
    if (entries_.size() >= static_cast<size_t>(INT32_MAX)) return false;
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(reader_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return false;
    IndexedEntry entry{};
    entry.name.resize(info.size_filename);
    if (unzGetCurrentFileInfo64(reader_, nullptr, entry.name.data(), static_cast<uLong>(entry.name.size()), nullptr, 0,
                                nullptr, 0) != UNZ_OK ||
        unzGetFilePos64(reader_, &entry.position) != UNZ_OK) {
      return false;
    }
    entries_.push_back(std::move(entry));
    result = unzGoToNextFile(reader_);
  }
  if (result != UNZ_END_OF_LIST_OF_FILE) return false;

  byName_.resize(entries_.size());
  for (size_t i = 0; i < byName_.size(); ++i) byName_[i] = static_cast<int32_t>(i);
  std::stable_sort(byName_.begin(), byName_.end(),
                   [this](int32_t a, int32_t b) { return CompareFolded(entries_[a].name, entries_[b].name) < 0; });
  return true;
}

int32_t ZipArchive::Locate(std::string_view utf8Name) const {
  auto found = std::lower_bound(byName_.begin(), byName_.end(), utf8Name, [this](int32_t index, std::string_view name) {
    return CompareFolded(entries_[index].name, name) < 0;
  });
  if (found == byName_.end() || CompareFolded(entries_[*found].name, utf8Name) != 0) return -1;
  return *found;
}

bool ZipArchive::GoToEntry(int32_t index) {
  return reader_ && index >= 0 && index < EntryCount() &&
         unzGoToFilePos64(reader_, &entries_[static_cast<size_t>(index)].position) == UNZ_OK;
}

void ZipArchive::CloseOpenEntry() {
  if (openEntry_ != -1 && reader_) unzCloseCurrentFile(reader_);
  openEntry_ = -1;
}

int32_t ZipArchive::EntryInfo(int32_t index, ZipEntryInfo& entry) {
  if (!reader_ || index < -1 || index >= EntryCount()) return kZipBadArguments;
  CloseOpenEntry();
  if (index == -1) {
    entry = ZipEntryInfo{};
    entry.index = EntryCount();
    return kZipOk;
  }
  if (index == cachedIndex_) {
    entry = cachedEntry_;
    return kZipOk;
  }

  unz_file_info64 info{};
  if (!GoToEntry(index) || unzGetCurrentFileInfo64(reader_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
    return kZipBadLocalHeader;
  }
  // The local header is checked by opening the entry raw (nothing is inflated).
  int method = 0;
  int level = 0;
  if (unzOpenCurrentFile2(reader_, &method, &level, 1) != UNZ_OK) return kZipBadLocalHeader;
  const int extraSize = unzGetLocalExtrafield(reader_, nullptr, 0);
  std::vector<unsigned char> extra(extraSize > 0 ? static_cast<size_t>(extraSize) : 0);
  const int extraRead =
      extra.empty() ? 0 : unzGetLocalExtrafield(reader_, extra.data(), static_cast<unsigned>(extra.size()));
  unzCloseCurrentFile(reader_);
  if (extraSize < 0 || extraRead != static_cast<int>(extra.size())) return kZipBadLocalExtra;
  // The sizes are reported as signed 32-bit values: an entry of 2 GiB or more is no resource.
  if (info.compressed_size > static_cast<ZPOS64_T>(INT32_MAX) ||
      info.uncompressed_size > static_cast<ZPOS64_T>(INT32_MAX)) {
    return kZipBadLocalHeader;
  }

  ZipEntryInfo described{};
  described.index = index;
  const std::wstring name = EntryDisplayName(WideFromMultiByte(entries_[static_cast<size_t>(index)].name, kUtf8CodePage));
  const size_t nameLength = std::min(name.size(), kZipNameCapacity - 1);
  std::copy_n(name.data(), nameLength, described.name);
  described.name[nameLength] = L'\0';
  described.attributes = EntryAttributes(info);
  FILETIME local{};
  FILETIME utc{};
  if (DosDateTimeToFileTime(static_cast<WORD>(info.dosDate >> 16), static_cast<WORD>(info.dosDate & 0xFFFF), &local) &&
      LocalFileTimeToFileTime(&local, &utc)) {
    described.accessTime = described.creationTime = described.modificationTime = utc;
  }
  ApplyExtendedTimestamp(extra, described);
  described.compressedSize = static_cast<int32_t>(info.compressed_size);
  described.uncompressedSize = static_cast<int32_t>(info.uncompressed_size);

  cachedEntry_ = described;
  cachedIndex_ = index;
  entry = described;
  return kZipOk;
}

int32_t ZipArchive::ExtractEntry(int32_t index, void* buffer, uint32_t length, uint32_t* extracted) {
  if (extracted) *extracted = 0;
  if (!reader_) return kZipBadArguments;
  if (index != openEntry_) {
    CloseOpenEntry();
    if (index < 0 || index >= EntryCount()) return kZipBadArguments;
    unz_file_info64 info{};
    if (!GoToEntry(index) || unzGetCurrentFileInfo64(reader_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
      return kZipReadFailed;
    }
    const bool encrypted = (info.flag & 1) != 0;
    // Only an encrypted entry is decrypted; without a password it cannot be read at all.
    if (encrypted && (!password_ || password_->empty())) return kZipBadPassword;
    const int opened = unzOpenCurrentFilePassword(reader_, encrypted ? password_->c_str() : nullptr);
    if (opened != UNZ_OK) return opened == UNZ_BADZIPFILE ? kZipBadLocalHeader : kZipReadFailed;
    openEntry_ = index;
    openEntryEncrypted_ = encrypted;
  }
  if (length > 0 && !buffer) return kZipBadArguments;

  uint32_t filled = 0;
  while (filled < length) {
    const int read =
        unzReadCurrentFile(reader_, static_cast<char*>(buffer) + filled, std::min(length - filled, kLargestRead));
    if (read < 0) {
      if (extracted) *extracted = filled;
      CloseOpenEntry();
      return kZipReadFailed;
    }
    if (read == 0) break;
    filled += static_cast<uint32_t>(read);
  }
  if (extracted) *extracted = filled;

  if (unzeof(reader_) == 1) {
    // The whole declared size came out: minizip checks the CRC as the entry closes.
    const int closed = unzCloseCurrentFile(reader_);
    openEntry_ = -1;
    if (closed == UNZ_OK) return kZipOk;
    return closed == UNZ_CRCERROR && openEntryEncrypted_ ? kZipBadPassword : kZipReadFailed;
  }
  if (filled == length) return kZipMoreData;
  // The data ended before the declared size: the entry is damaged.
  CloseOpenEntry();
  return kZipReadFailed;
}

void ZipArchive::Close() {
  CloseOpenEntry();
  if (reader_) unzClose(reader_);
  reader_ = nullptr;
  source_.reset();
  entries_.clear();
  byName_.clear();
  cachedIndex_ = -1;
}

std::unique_ptr<ZipHandle> OpenZipArchive(const void* source, uint32_t length, int32_t kind, const char* password) {
  auto archive = std::make_unique<ZipArchive>(password);
  if (archive->Open(source, length, kind) != kZipOk) return nullptr;
  auto handle = std::make_unique<ZipHandle>();
  handle->kind = kZipHandleArchive;
  handle->archive = std::move(archive);
  return handle;
}

int32_t FindZipEntry(ZipHandle* handle, const std::wstring& name, int32_t* index, ZipEntryInfo* entry) {
  if (!handle || !handle->archive) return kZipBadArguments;
  if (handle->kind != kZipHandleArchive) return kZipNotAnArchiveHandle;
  const std::string utf8 = MultiByteFromWide(name, kUtf8CodePage);
  // Longer names do not fit the lookup buffer; they never match by a prefix.
  const int32_t found = utf8.size() < kZipNameCapacity ? handle->archive->Locate(utf8) : -1;
  if (found < 0) {
    if (index) *index = -1;
    if (entry) *entry = ZipEntryInfo{};
    return kZipEntryNotFound;
  }
  handle->archive->CloseOpenEntry();
  if (index) *index = found;
  if (entry) return handle->archive->EntryInfo(found, *entry);
  return kZipOk;
}

bool ReadZipEntryBytes(ZipHandle* handle, const std::wstring& path, std::string& bytes) {
  const std::wstring name = ToZipEntryPath(path);
  if (name.empty()) return false;
  int32_t index = -1;
  ZipEntryInfo entry;
  if (FindZipEntry(handle, name, &index, &entry) != kZipOk) return false;
  if (entry.uncompressedSize < 0 || entry.uncompressedSize > kLargestEntry) return false;
  std::string content;
  std::vector<char> step(kReadStep);
  for (;;) {
    uint32_t got = 0;
    const int32_t result =
        handle->archive->ExtractEntry(index, step.data(), static_cast<uint32_t>(step.size()), &got);
    content.append(step.data(), got);
    if (result == kZipOk) break;
    if (result != kZipMoreData) return false;
  }
  bytes = std::move(content);
  return true;
}

}  // namespace ui
