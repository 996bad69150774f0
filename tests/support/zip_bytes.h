// Zip archives written byte by byte for the reader's tests, with every field under the test's
// control, so that damaged and hostile archives can be made on purpose.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ziptest {

struct Entry {
  std::string name;
  std::string data;
  bool deflate = false;
  uint16_t versionMadeBy = 20;  // host 0 (MS-DOS), zip 2.0
  uint32_t externalAttributes = 0;
  uint16_t dosDate = (44 << 9) | (6 << 5) | 1;  // 2024-06-01
  uint16_t dosTime = (12 << 11) | (30 << 5);    // 12:30:00
  uint16_t flags = 0;
  std::string localExtra;
  // Damage: values written into both headers instead of the true ones.
  std::optional<uint32_t> crc;
  std::optional<uint32_t> compressedSize;
  std::optional<uint32_t> uncompressedSize;
  // Damage: the local header's extra-field length instead of the true one.
  std::optional<uint16_t> localExtraLength;
  // Damage: the central directory's offset of the local header.
  std::optional<uint32_t> localHeaderOffset;
};

struct Options {
  // Damage: the entry count of the end record instead of the true one.
  std::optional<uint16_t> entryCount;
};

// The whole archive.
std::string Build(const std::vector<Entry>& entries, const Options& options = {});

// A file entry, stored or deflated.
Entry File(const std::string& name, const std::string& data, bool deflate = false);
// A directory entry as zip tools write it.
Entry Directory(const std::string& name);

// An extended-timestamp extra block ("UT") with the given flag byte and times.
std::string ExtendedTimestamp(uint8_t flags, const std::vector<int32_t>& times);

}  // namespace ziptest
