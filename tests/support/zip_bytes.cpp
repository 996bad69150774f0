/*
 * Assembles a zip archive in memory in one pass over the entries. Each entry appends its local
 * header and data to the archive, and a matching record to a separate directory string; the
 * directory and the end record follow once all entries are written. True sizes, checksums and
 * offsets are computed along the way, and an override set in the entry or the options replaces
 * just the written field, while the bytes themselves stay intact.
 */
#include "tests/support/zip_bytes.h"

#include <zlib.h>

namespace ziptest {
namespace {

// Low byte first, as zip stores its numbers: 0x5455 becomes 0x55, 0x54, the letters "UT".
void Put16(std::string& out, uint16_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>(value >> 8));
}

void Put32(std::string& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Negative window bits give a bare deflate stream without zlib's header and checksum, which is
// what zip's method 8 holds. The buffer has deflateBound's worst-case size, so one Z_FINISH call
// is enough and total_out then trims it.
std::string RawDeflate(const std::string& data) {
  z_stream stream{};
  deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&stream, static_cast<uLong>(data.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// From "version needed" to the name's length: the same in the local header and in the
// central directory.
void PutSharedFields(std::string& out, const Entry& entry, uint16_t method, uint32_t crc, uint32_t compressed,
                     uint32_t uncompressed) {
  Put16(out, 20);  // version needed: 2.0
  Put16(out, entry.flags);
  Put16(out, method);
  Put16(out, entry.dosTime);
  Put16(out, entry.dosDate);
  Put32(out, crc);
  Put32(out, compressed);
  Put32(out, uncompressed);
  Put16(out, static_cast<uint16_t>(entry.name.size()));
}

}  // namespace

std::string Build(const std::vector<Entry>& entries, const Options& options) {
  std::string archive;
  std::string directory;
  for (const Entry& entry : entries) {
    const std::string stored = entry.deflate ? RawDeflate(entry.data) : entry.data;
    // The checksum covers the data before compression, also for deflated entries.
    const uint32_t crc = entry.crc.value_or(static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(entry.data.data()), static_cast<uInt>(entry.data.size()))));
    const uint32_t compressed = entry.compressedSize.value_or(static_cast<uint32_t>(stored.size()));
    const uint32_t uncompressed = entry.uncompressedSize.value_or(static_cast<uint32_t>(entry.data.size()));
    const uint16_t method = entry.deflate ? 8 : 0;
    // Taken before anything of this entry is appended, so it points at the entry's own local
    // header.
    const uint32_t offset = entry.localHeaderOffset.value_or(static_cast<uint32_t>(archive.size()));

    Put32(archive, 0x04034b50);
    PutSharedFields(archive, entry, method, crc, compressed, uncompressed);
    // A false length changes this field alone; the extra bytes below are still written whole, so a
    // reader that believes it looks for the data in the wrong place.
    Put16(archive, entry.localExtraLength.value_or(static_cast<uint16_t>(entry.localExtra.size())));
    archive += entry.name;
    archive += entry.localExtra;
    archive += stored;

    Put32(directory, 0x02014b50);
    Put16(directory, entry.versionMadeBy);
    PutSharedFields(directory, entry, method, crc, compressed, uncompressed);
    Put16(directory, 0);  // extra
    Put16(directory, 0);  // comment
    Put16(directory, 0);  // disk
    Put16(directory, 0);  // internal attributes
    Put32(directory, entry.externalAttributes);
    Put32(directory, offset);
    directory += entry.name;
  }
  // Must be read before the directory is appended, while the archive's size is still the
  // directory's start.
  const uint32_t directoryOffset = static_cast<uint32_t>(archive.size());
  archive += directory;
  const uint16_t count = options.entryCount.value_or(static_cast<uint16_t>(entries.size()));
  Put32(archive, 0x06054b50);
  Put16(archive, 0);
  Put16(archive, 0);
  Put16(archive, count);
  Put16(archive, count);
  Put32(archive, static_cast<uint32_t>(directory.size()));
  Put32(archive, directoryOffset);
  Put16(archive, 0);
  return archive;
}

Entry File(const std::string& name, const std::string& data, bool deflate) {
  Entry entry;
  entry.name = name;
  entry.data = data;
  entry.deflate = deflate;
  return entry;
}

// Marks the entry by the MS-DOS directory attribute. The name is written as given, so a trailing
// slash has to come from the caller.
Entry Directory(const std::string& name) {
  Entry entry;
  entry.name = name;
  entry.externalAttributes = 0x10;
  return entry;
}

// Flags and times are not matched against each other, so a test can make them disagree. Two times
// give 1 + 2 * 4 = 9 data bytes behind the 4-byte block header.
std::string ExtendedTimestamp(uint8_t flags, const std::vector<int32_t>& times) {
  std::string data(1, static_cast<char>(flags));
  for (int32_t time : times) Put32(data, static_cast<uint32_t>(time));
  std::string block;
  Put16(block, 0x5455);
  Put16(block, static_cast<uint16_t>(data.size()));
  return block + data;
}

}  // namespace ziptest
