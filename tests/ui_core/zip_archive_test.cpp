/*
 * Tests opening, lookup, description and extraction of zip entries, on archives that are built in
 * memory by the ziptest helpers. Most tests build the bytes, open them through OpenMemory and then
 * use FindZipEntry, ReadZipEntryBytes or the archive object behind the handle. Since a memory
 * archive reads straight from the caller's block, the string of bytes has to live longer than the
 * handle. Extraction keeps state between calls: an entry read in part stays open and goes on from
 * there, until it is finished, fails or a lookup closes it. The later tests damage single fields
 * and expect result codes, with the output left alone.
 */
#include "ui/core/zip_archive.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/file_bytes.h"
#include "tests/support/zip_bytes.h"

namespace {

using ui::FindZipEntry;
using ui::OpenZipArchive;
using ui::ReadZipEntryBytes;
using ui::ZipEntryInfo;
using ui::ZipHandle;

// 48 bytes. Several tests size their buffers by this text, and it repeats itself enough for its
// deflated form to be smaller.
const std::string kEnglish = "STRING_CONFIRM = CONFIRM\nSTRING_CANCEL = Cancel\n";
const std::string kLayout = "<Window size=\"1340,750\"><Box/></Window>";

// A small resource archive as the build packs it: directory entries, text deflated and stored.
std::string ResourceArchive() {
  // The order fixes the indexes the tests use: 0 and 1 are directories, 2 is en.ini, 3 is a
  // directory and 4 is skin.xml, five entries in all.
  ziptest::Entry english;
  english.name = "resources/lang/en.ini";
  english.data = kEnglish;
  english.deflate = true;
  ziptest::Entry layout;
  layout.name = "resources/themes/default/main/skin.xml";
  layout.data = kLayout;
  return ziptest::Build({ziptest::Directory("resources/"), ziptest::Directory("resources/lang/"), english,
                         ziptest::Directory("resources/themes/default/main/"), layout});
}

// The block is not copied: the bytes must outlive the archive.
std::unique_ptr<ZipHandle> OpenMemory(const std::string& bytes) {
  return OpenZipArchive(bytes.data(), static_cast<uint32_t>(bytes.size()), ui::kZipSourceMemory, "");
}
// Without this deleted overload a temporary string would bind to the const reference above and be
// gone before the handle reads it. Now such a call does not compile.
std::unique_ptr<ZipHandle> OpenMemory(std::string&&) = delete;

// The two markers keep the outcomes apart: "<failed>" is a refused read, "<unread>" a read that
// claimed success without writing its output.
std::string EntryText(ZipHandle* handle, const std::wstring& path) {
  std::string bytes = "<unread>";
  if (!ReadZipEntryBytes(handle, path, bytes)) return "<failed>";
  return bytes;
}

// ---- Sources

// The same archive from the three sources; the handle's file holds other bytes before it, from
// which offsets must not count.
class ZipSourcesTest : public testing::TestWithParam<int32_t> {
 protected:
  void SetUp() override {
    testsupport::WriteFileBytes("resources.zip", archive_);
    // A reader that took offsets from the start of the file and not from the start of the archive
    // would be 1000 bytes off here.
    testsupport::WriteFileBytes("prefixed.bin", std::string(1000, 'x') + archive_);
  }
  // Runs after the test body, where the ZipHandle is a local variable, so the archive is gone
  // before its file is closed. The file is open only in the handle case.
  void TearDown() override {
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
  }

  std::unique_ptr<ZipHandle> Open() {
    switch (GetParam()) {
      case ui::kZipSourceHandle: {
        file_ = CreateFileW(L"prefixed.bin", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        // The archive begins at the handle's current position, so the 1000 bytes of prefix have to
        // be skipped before opening.
        SetFilePointer(file_, 1000, nullptr, FILE_BEGIN);
        return OpenZipArchive(file_, 0, ui::kZipSourceHandle, "");
      }
      case ui::kZipSourcePath:
        return OpenZipArchive(L"resources.zip", 0, ui::kZipSourcePath, "");
      default:
        return OpenMemory(archive_);
    }
  }

  // A member of the fixture, so that in the memory case the block outlives the handle opened in
  // the test body.
  const std::string archive_ = ResourceArchive();
  HANDLE file_ = INVALID_HANDLE_VALUE;
};

TEST_P(ZipSourcesTest, FindsDescribesAndExtractsEntries) {
  std::unique_ptr<ZipHandle> handle = Open();
  ASSERT_TRUE(handle);
  ZipEntryInfo count;
  // Index -1 asks for the archive itself: the number of entries comes back in the index field.
  ASSERT_EQ(handle->archive->EntryInfo(-1, count), ui::kZipOk);
  EXPECT_EQ(count.index, 5);

  // Starts at -2 because a failed lookup sets -1; a result that was never written would be
  // noticed.
  int32_t index = -2;
  ZipEntryInfo entry;
  ASSERT_EQ(FindZipEntry(handle.get(), L"resources/lang/en.ini", &index, &entry), ui::kZipOk);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(entry.index, 2);
  EXPECT_STREQ(entry.name, L"resources/lang/en.ini");
  EXPECT_EQ(entry.uncompressedSize, static_cast<int32_t>(kEnglish.size()));
  EXPECT_LT(entry.compressedSize, entry.uncompressedSize);

  // The buffer has exactly the declared size, so the whole entry fits and the result is kZipOk
  // rather than kZipMoreData.
  std::string buffer(entry.uncompressedSize, '\0');
  uint32_t extracted = 0;
  EXPECT_EQ(handle->archive->ExtractEntry(index, buffer.data(), static_cast<uint32_t>(buffer.size()), &extracted),
            ui::kZipOk);
  EXPECT_EQ(extracted, kEnglish.size());
  EXPECT_EQ(buffer, kEnglish);
  // The stored name has forward slashes; ReadZipEntryBytes finds it by a path with backslashes.
  EXPECT_EQ(EntryText(handle.get(), L"resources\\themes\\default\\main\\skin.xml"), kLayout);
}

INSTANTIATE_TEST_SUITE_P(HandlePathMemory, ZipSourcesTest,
                         testing::Values(ui::kZipSourceHandle, ui::kZipSourcePath, ui::kZipSourceMemory));

TEST(ZipArchive, OpeningFailsCleanly) {
  const std::string archive = ResourceArchive();
  testsupport::WriteFileBytes("not_a_zip.txt", "just some text, no archive at all");
  EXPECT_FALSE(OpenZipArchive(L"missing.zip", 0, ui::kZipSourcePath, ""));
  EXPECT_FALSE(OpenZipArchive(L"not_a_zip.txt", 0, ui::kZipSourcePath, ""));
  // An empty block and a null block with a length are both refused.
  EXPECT_FALSE(OpenZipArchive(archive.data(), 0, ui::kZipSourceMemory, ""));
  EXPECT_FALSE(OpenZipArchive(nullptr, 100, ui::kZipSourceMemory, ""));

  ui::ZipArchive reader("");
  // A source kind other than the three known ones. Neither this failure nor the next spoils the
  // reader, which then opens normally.
  EXPECT_EQ(reader.Open(archive.data(), static_cast<uint32_t>(archive.size()), 4), ui::kZipBadArguments);
  EXPECT_EQ(reader.Open(INVALID_HANDLE_VALUE, 0, ui::kZipSourceHandle), ui::kZipCannotSeek);
  ASSERT_EQ(reader.Open(archive.data(), static_cast<uint32_t>(archive.size()), ui::kZipSourceMemory), ui::kZipOk);
  // A reader takes one archive; a second Open is refused and does not replace the first.
  EXPECT_EQ(reader.Open(archive.data(), static_cast<uint32_t>(archive.size()), ui::kZipSourceMemory),
            ui::kZipAlreadyOpen);
  ZipEntryInfo entry;
  // With five entries, 5 is the first index past the end. Below, -1 asks for the count, so -2 is
  // the first bad one.
  EXPECT_EQ(reader.EntryInfo(5, entry), ui::kZipBadArguments);
  EXPECT_EQ(reader.EntryInfo(-2, entry), ui::kZipBadArguments);
  char byte;
  EXPECT_EQ(reader.ExtractEntry(5, &byte, 1), ui::kZipBadArguments);
}

TEST(ZipArchive, AnArchiveWithoutEntriesHasNone) {
  // Behind other bytes: minizip takes an end record at offset 0 for none at all.
  const std::string archive = std::string(16, 'x') + ziptest::Build({});
  const std::unique_ptr<ZipHandle> handle = OpenMemory(archive);
  ASSERT_TRUE(handle);
  EXPECT_EQ(handle->archive->EntryCount(), 0);
  // Both output pointers may be null when only the result code matters.
  EXPECT_EQ(FindZipEntry(handle.get(), L"anything", nullptr, nullptr), ui::kZipEntryNotFound);
}

// ---- Lookup

TEST(ZipArchive, LooksNamesUpWithoutRegardToTheCaseOfAsciiLettersOnly) {
  // The stored bytes C3 A4 are UTF-8 for U+00E4, so the wide path has to be converted before it
  // can match.
  ziptest::Entry accented;
  accented.name = "resources/\xC3\xA4.png";  // "ä"
  accented.data = "png";
  const std::string archive = ziptest::Build({ziptest::File("resources/lang/en.ini", "x"), accented});
  const std::unique_ptr<ZipHandle> handle = OpenMemory(archive);
  ASSERT_TRUE(handle);
  int32_t index = -2;
  EXPECT_EQ(FindZipEntry(handle.get(), L"RESOURCES/LANG/EN.INI", &index, nullptr), ui::kZipOk);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(FindZipEntry(handle.get(), L"resources/\x00E4.png", &index, nullptr), ui::kZipOk);
  EXPECT_EQ(index, 1);

  ZipEntryInfo entry;
  // Preset to a value that no lookup here returns, to show that a failed search clears the record
  // as well as the index.
  entry.index = 7;
  // U+00C4 is the capital of the stored letter. Only ASCII letters are folded, so it does not
  // match.
  EXPECT_EQ(FindZipEntry(handle.get(), L"resources/\x00C4.png", &index, &entry), ui::kZipEntryNotFound);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(entry.index, -1);
  EXPECT_STREQ(entry.name, L"");
}

TEST(ZipArchive, FindingNeedsAnArchiveHandle) {
  EXPECT_EQ(FindZipEntry(nullptr, L"x", nullptr, nullptr), ui::kZipBadArguments);
  const std::string archive = ResourceArchive();
  std::unique_ptr<ZipHandle> handle = OpenMemory(archive);
  // The kind is checked before the archive is searched: the entry is there, but the handle no
  // longer counts as an archive.
  handle->kind = 2;
  EXPECT_EQ(FindZipEntry(handle.get(), L"resources/lang/en.ini", nullptr, nullptr), ui::kZipNotAnArchiveHandle);
}

// The long name has 10 + 290 + 4 = 304 bytes, and the second entry is named like its first 259. A
// lookup that cut the path to its buffer would wrongly return entry 1.
TEST(ZipArchive, ANameLongerThanTheLookupBufferMatchesNothing) {
  const std::string longName = "resources/" + std::string(290, 'a') + ".png";
  const std::string prefix = longName.substr(0, ui::kZipNameCapacity - 1);
  const std::string archive = ziptest::Build({ziptest::File(longName, "long"),
                                              ziptest::File(prefix, "prefix")});
  const std::unique_ptr<ZipHandle> handle = OpenMemory(archive);
  ASSERT_TRUE(handle);
  const std::wstring wideLong(longName.begin(), longName.end());
  const std::wstring widePrefix(prefix.begin(), prefix.end());
  EXPECT_EQ(FindZipEntry(handle.get(), wideLong, nullptr, nullptr), ui::kZipEntryNotFound)
      << "not cut down to the entry of its first 259 bytes";
  int32_t index = -1;
  EXPECT_EQ(FindZipEntry(handle.get(), widePrefix, &index, nullptr), ui::kZipOk);
  EXPECT_EQ(index, 1);
  // A shorter beginning does not match either; names are compared as a whole.
  EXPECT_EQ(FindZipEntry(handle.get(), widePrefix.substr(0, 100), nullptr, nullptr), ui::kZipEntryNotFound);

  // Describing, unlike finding, does shorten: the reported name is cut to what fits with its
  // terminator.
  ZipEntryInfo entry;
  ASSERT_EQ(handle->archive->EntryInfo(0, entry), ui::kZipOk);
  EXPECT_EQ(std::wstring(entry.name), wideLong.substr(0, ui::kZipNameCapacity - 1));
}

// ---- Description

TEST(ZipArchive, ReportsNamesWithoutDrivesLeadingSeparatorsOrParentSegments) {
  // Everything up to the last parent segment is dropped, as in "a/../b/../c", which leaves "c".
  // The dots in "name..txt" are not a segment of their own, so that name stays whole.
  struct Case {
    const char* stored;
    const wchar_t* reported;
  } cases[] = {
      {"C:/Windows/x.dll", L"Windows/x.dll"},
      {"//server/x", L"server/x"},
      {"\\x", L"x"},
      {"a/../b/c", L"b/c"},
      {"a/../b/../c", L"c"},
      {"a\\..\\b", L"b"},
      {"../../etc/passwd", L"etc/passwd"},
      {"..\\secret", L"secret"},
      {"C:../x", L"x"},
      {"plain/name..txt", L"plain/name..txt"},
  };
  for (const Case& c : cases) {
    const std::string archive = ziptest::Build({ziptest::File(c.stored, "x")});
    const std::unique_ptr<ZipHandle> handle = OpenMemory(archive);
    ASSERT_TRUE(handle) << c.stored;
    ZipEntryInfo entry;
    ASSERT_EQ(handle->archive->EntryInfo(0, entry), ui::kZipOk) << c.stored;
    EXPECT_STREQ(entry.name, c.reported) << c.stored;
  }
}

// The high byte of versionMadeBy chooses the reading. With 3 the upper 16 bits of the external
// field are a Unix mode: 0444 has no write bit and gives read-only, 040755 gives a directory. With
// the other values here only the low byte counts, as DOS bits: 0x21 is archive (0x20) plus
// read-only (0x01), and the set bits above it in the third case are ignored.
TEST(ZipArchive, TakesAttributesFromDosBitsOrFromAUnixMode) {
  struct Case {
    uint16_t versionMadeBy;
    uint32_t external;
    uint32_t attributes;
  } cases[] = {
      {20, 0x21, ui::kZipAttributeArchive | ui::kZipAttributeReadOnly},
      {(11 << 8) | 20, 0x16, ui::kZipAttributeDirectory | ui::kZipAttributeHidden | ui::kZipAttributeSystem},
      {(14 << 8) | 20, 0xFFFFFF00u | 0x20, ui::kZipAttributeArchive},
      {(3 << 8) | 30, 0100644u << 16, ui::kZipAttributeArchive},
      {(3 << 8) | 30, 0100444u << 16, ui::kZipAttributeArchive | ui::kZipAttributeReadOnly},
      {(3 << 8) | 30, 040755u << 16, ui::kZipAttributeArchive | ui::kZipAttributeDirectory},
  };
  for (const Case& c : cases) {
    ziptest::Entry stored = ziptest::File("x", "x");
    stored.versionMadeBy = c.versionMadeBy;
    stored.externalAttributes = c.external;
    const std::string archive = ziptest::Build({stored});
    const std::unique_ptr<ZipHandle> handle = OpenMemory(archive);
    ZipEntryInfo entry;
    ASSERT_EQ(handle->archive->EntryInfo(0, entry), ui::kZipOk);
    EXPECT_EQ(entry.attributes, c.attributes) << std::hex << c.versionMadeBy << " " << c.external;
  }
}

// A FILETIME is two 32-bit halves; joined into one number they can be compared directly.
uint64_t Ticks(const FILETIME& time) {
  return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}
// FILETIME counts units of 100 ns from 1601, which lies 11644473600 seconds before the Unix epoch,
// and there are 10 million units in a second.
uint64_t UnixTicks(int64_t seconds) { return static_cast<uint64_t>((seconds + 11644473600) * 10'000'000); }

TEST(ZipArchive, TimesComeFromTheDosStampAndTheExtendedTimestampAsFarAsItReaches) {
  ziptest::Entry stored = ziptest::File("x", "x");
  FILETIME local{};
  FILETIME dos{};
  // A DOS stamp is local time, so the expected value goes through the same zone conversion and the
  // test holds in any time zone.
  ASSERT_TRUE(DosDateTimeToFileTime(stored.dosDate, stored.dosTime, &local));
  ASSERT_TRUE(LocalFileTimeToFileTime(&local, &dos));
  const int32_t modified = 1'700'000'000;
  const int32_t accessed = 1'700'000'100;
  // One day before 1970: the stamp has to be read as signed, or it would land far in the future.
  const int32_t created = -86'400;

  // In the flags, bit 0 announces the modification time, bit 1 the access and bit 2 the creation
  // time; a time that is not present falls back to the DOS stamp. The foreign block has a 4-byte
  // header and 2 bytes of data, so 6 bytes are skipped to reach the timestamp. Byte 2 of a block
  // is the low byte of its length, which the fifth case raises to 64 although only 5 bytes follow.
  struct Case {
    const char* what;
    std::string extra;
    uint64_t modification, access, creation;
  } cases[] = {
      {"none", "", Ticks(dos), Ticks(dos), Ticks(dos)},
      {"all three", ziptest::ExtendedTimestamp(7, {modified, accessed, created}), UnixTicks(modified),
       UnixTicks(accessed), UnixTicks(created)},
      {"behind another block", std::string("\x0A\x00\x02\x00zz", 6) + ziptest::ExtendedTimestamp(1, {modified}), UnixTicks(modified),
       Ticks(dos), Ticks(dos)},
      // The flags announce three times, the block holds one: only that one is read.
      {"announced but missing", ziptest::ExtendedTimestamp(7, {modified}), UnixTicks(modified), Ticks(dos), Ticks(dos)},
      {"declared longer than the field", ziptest::ExtendedTimestamp(3, {modified}).replace(2, 1, "\x40"),
       UnixTicks(modified), Ticks(dos), Ticks(dos)},
      {"a lone header byte", "U", Ticks(dos), Ticks(dos), Ticks(dos)},
  };
  for (Case& c : cases) {
    // The stamps go into the extra field of the local header, so describing the entry has to read
    // that header too.
    stored.localExtra = c.extra;
    const std::string archive = ziptest::Build({stored});
    const std::unique_ptr<ZipHandle> handle = OpenMemory(archive);
    ZipEntryInfo entry;
    ASSERT_EQ(handle->archive->EntryInfo(0, entry), ui::kZipOk) << c.what;
    EXPECT_EQ(Ticks(entry.modificationTime), c.modification) << c.what;
    EXPECT_EQ(Ticks(entry.accessTime), c.access) << c.what;
    EXPECT_EQ(Ticks(entry.creationTime), c.creation) << c.what;
  }
}

TEST(ZipArchive, DescribesAnEntryOnceAndThenFromItsCache) {
  // Not const, because the test writes into it. The replacement is as long as what it replaces, so
  // the string keeps its block and the archive's pointer stays valid.
  std::string archive = ResourceArchive();
  const std::unique_ptr<ZipHandle> handle = OpenMemory(archive);
  ZipEntryInfo first;
  ASSERT_EQ(handle->archive->EntryInfo(2, first), ui::kZipOk);
  // The archive's bytes change under the reader; the cached record does not read them again.
  archive.replace(archive.find("resources/lang/en.ini"), 9, "RESOURCES");
  ZipEntryInfo second;
  ASSERT_EQ(handle->archive->EntryInfo(2, second), ui::kZipOk);
  EXPECT_STREQ(second.name, first.name);
  EXPECT_EQ(second.uncompressedSize, first.uncompressedSize);
}

// ---- Extraction

TEST(ZipArchive, ExtractsIntoABufferThatMayBeShort) {
  const std::string bytes = ResourceArchive();
  const std::unique_ptr<ZipHandle> handle = OpenMemory(bytes);
  ui::ZipArchive& archive = *handle->archive;
  // One byte short: 47 of 48 bytes fit, so the call fills the buffer and reports more data.
  std::string buffer(kEnglish.size() - 1, '\0');
  uint32_t extracted = 0;
  EXPECT_EQ(archive.ExtractEntry(2, buffer.data(), static_cast<uint32_t>(buffer.size()), &extracted),
            ui::kZipMoreData);
  EXPECT_EQ(extracted, buffer.size());
  // The same entry again goes on where it stopped.
  char last = '\0';
  // A single byte completes the entry, and the result changes to kZipOk.
  EXPECT_EQ(archive.ExtractEntry(2, &last, 1, &extracted), ui::kZipOk);
  EXPECT_EQ(buffer + last, kEnglish);

  // Finding an entry closes the one open: its extraction starts again from the beginning.
  EXPECT_EQ(archive.ExtractEntry(2, buffer.data(), 10, &extracted), ui::kZipMoreData);
  EXPECT_EQ(FindZipEntry(handle.get(), L"resources/lang/en.ini", nullptr, nullptr), ui::kZipOk);
  // A fresh start of the entry reads it whole into a buffer of its exact size.
  buffer.assign(kEnglish.size(), '\0');
  // Had the lookup not closed the entry, this call would go on at byte 10 and deliver only the
  // remaining 38.
  EXPECT_EQ(archive.ExtractEntry(2, buffer.data(), static_cast<uint32_t>(buffer.size()), &extracted), ui::kZipOk);
  EXPECT_EQ(buffer, kEnglish);
  // A larger buffer gets the entry and says how much of it was written.
  buffer.assign(100, '#');
  EXPECT_EQ(archive.ExtractEntry(2, buffer.data(), static_cast<uint32_t>(buffer.size()), &extracted), ui::kZipOk);
  // 48 of the 100 bytes are written, so a caller has to go by this count and not by its buffer
  // size.
  EXPECT_EQ(extracted, kEnglish.size());
}

TEST(ZipArchive, ReadsExactlyTheExtractedBytes) {
  const std::string archive = ResourceArchive();
  const std::unique_ptr<ZipHandle> handle = OpenMemory(archive);
  std::string bytes;
  ASSERT_TRUE(ReadZipEntryBytes(handle.get(), L"resources\\lang\\en.ini", bytes));
  EXPECT_EQ(bytes, kEnglish) << "no trailing bytes after the text";
  // The parent segment is resolved before the lookup: "main\..\main" becomes "main", and the
  // stored entry is found.
  ASSERT_TRUE(ReadZipEntryBytes(handle.get(), L"resources\\themes\\default\\main\\..\\main\\skin.xml", bytes));
  EXPECT_EQ(bytes, kLayout);
  // A failed read must leave the caller's string as it was, whether the entry is missing, the path
  // empty or the handle null.
  bytes = "kept";
  EXPECT_FALSE(ReadZipEntryBytes(handle.get(), L"resources\\lang\\xx.ini", bytes));
  EXPECT_FALSE(ReadZipEntryBytes(handle.get(), L"", bytes));
  EXPECT_FALSE(ReadZipEntryBytes(nullptr, L"resources\\lang\\en.ini", bytes));
  EXPECT_EQ(bytes, "kept");
  // A directory entry reads as empty.
  ASSERT_TRUE(ReadZipEntryBytes(handle.get(), L"resources/lang/", bytes));
  EXPECT_EQ(bytes, "");
}

TEST(ZipArchive, ReadsAnEntryLargerThanOneReadStep) {
  std::string large;
  // Counting numbers make the text differ from place to place, so a chunk that was lost, repeated
  // or swapped between read steps would show.
  for (int i = 0; large.size() < 300'000; ++i) large += std::to_string(i) + ",";
  const std::string archive = ziptest::Build({ziptest::File("big.txt", large, true)});
  const std::unique_ptr<ZipHandle> handle = OpenMemory(archive);
  std::string bytes;
  ASSERT_TRUE(ReadZipEntryBytes(handle.get(), L"big.txt", bytes));
  EXPECT_EQ(bytes, large);
}

TEST(ZipArchive, AnEncryptedEntryNeedsAPassword) {
  // Traditional zip encryption puts a 12-byte header before the data, and the first literal fills
  // that place. Bit 0 of the flags, set below, is what marks the entry as encrypted.
  ziptest::Entry encrypted = ziptest::File("secret.txt", "twelve bytes" "secret");
  encrypted.flags = 1;
  const std::string archive = ziptest::Build({encrypted});
  const std::unique_ptr<ZipHandle> handle = OpenMemory(archive);
  char buffer[64];
  EXPECT_EQ(handle->archive->ExtractEntry(0, buffer, sizeof buffer), ui::kZipBadPassword);
}

// ---- Damaged and hostile archives

// Each is refused with a result code: nothing throws, nothing is read past the data, no
// declared size is believed.
TEST(ZipArchive, RefusesDamagedAndHostileArchivesCleanly) {
  const std::string good = ResourceArchive();
  ziptest::Entry text = ziptest::File("resources/lang/en.ini", kEnglish);
  ziptest::Entry deflated = text;
  deflated.deflate = true;

  // Takes the entry by value, so each case damages its own copy and text and deflated stay intact
  // for the next one.
  auto withEntry = [](ziptest::Entry entry, const std::function<void(ziptest::Entry&)>& damage) {
    damage(entry);
    return ziptest::Build({entry});
  };
  std::string flippedDeflate = ziptest::Build({deflated});
  // The local header has 30 fixed bytes and the name 21, and the archive starts with this entry,
  // so offset 54 is the fourth byte of its data. Changing it leaves the headers intact.
  flippedDeflate[30 + deflated.name.size() + 3] ^= 0x55;
  std::string flippedStored = ziptest::Build({text});
  flippedStored[30 + text.name.size() + 3] ^= 0x01;

  // The cases cover the ways an archive can contradict itself: cut at different places, data that
  // does not fit its CRC, sizes larger or smaller than the real data, and offsets or counts that
  // point past what is there.
  struct Case {
    const char* what;
    std::string archive;
  } cases[] = {
      {"cut in half", good.substr(0, good.size() / 2)},
      {"cut inside the directory", good.substr(0, good.size() - 30)},
      {"entries cut away", good.substr(good.size() / 2)},
      {"a flipped bit in deflated data", flippedDeflate},
      {"a flipped bit in stored data", flippedStored},
      {"a wrong CRC", withEntry(text, [](ziptest::Entry& e) { e.crc = 0x12345678; })},
      {"a wrong CRC on deflated data", withEntry(deflated, [](ziptest::Entry& e) { e.crc = 0; })},
      {"a negative size", withEntry(text, [](ziptest::Entry& e) { e.uncompressedSize = 0x80000000u; })},
      {"a size of 4 GiB", withEntry(deflated, [](ziptest::Entry& e) { e.uncompressedSize = 0xFFFFFFFFu; })},
      {"a huge size", withEntry(deflated, [](ziptest::Entry& e) { e.uncompressedSize = 0x7FFFFFFFu; })},
      {"more declared than inflates", withEntry(deflated, [](ziptest::Entry& e) { e.uncompressedSize = 1 << 20; })},
      {"less declared than inflates", withEntry(deflated, [](ziptest::Entry& e) { e.uncompressedSize = 10; })},
      {"more declared than stored", withEntry(text, [](ziptest::Entry& e) {
         // Both sizes agree with each other at 1048576, so comparing them reveals nothing; only
         // the 48 bytes of real data contradict them.
         e.compressedSize = 1 << 20;
         e.uncompressedSize = 1 << 20;
       })},
      {"a compressed size past the end", withEntry(deflated, [](ziptest::Entry& e) { e.compressedSize = 0x7FFFFFF0u; })},
      {"a local header past the end", withEntry(text, [](ziptest::Entry& e) { e.localHeaderOffset = 0x10000000u; })},
      {"a local header inside the directory", withEntry(text, [](ziptest::Entry& e) { e.localHeaderOffset = 40; })},
      {"a local extra field past the end", withEntry(text, [](ziptest::Entry& e) { e.localExtraLength = 0xFFFF; })},
      {"more entries counted than written", ziptest::Build({text}, {.entryCount = 3})},
      {"not a zip at all", std::string(200, 'P')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<ZipHandle> handle = OpenMemory(c.archive);
    // Refusal may come at opening or only at reading, depending on the damage. An archive that
    // opens has to pass the checks below.
    if (!handle) continue;  // refused at once
    std::string bytes = "unchanged";
    EXPECT_FALSE(ReadZipEntryBytes(handle.get(), L"resources/lang/en.ini", bytes));
    EXPECT_EQ(bytes, "unchanged");
    // The entry cannot be extracted whole into a buffer of its true size either.
    std::string buffer(kEnglish.size(), '\0');
    for (int32_t index = 0; index < handle->archive->EntryCount(); ++index) {
      // A kZipOk alone is no failure, since the damage may lie in another entry; what must not
      // turn up in the buffer is the complete original text.
      if (handle->archive->ExtractEntry(index, buffer.data(), static_cast<uint32_t>(buffer.size())) == ui::kZipOk) {
        EXPECT_NE(buffer, kEnglish) << "entry " << index;
      }
    }
  }
}

TEST(ZipArchive, AFailedExtractionStartsTheEntryAfreshNextTime) {
  ziptest::Entry bad = ziptest::File("bad.txt", kEnglish);
  // Only the checksum is wrong. The buffer takes the whole entry, so the call reads to the end,
  // where the mismatch becomes known.
  bad.crc = 1;
  ziptest::Entry good = ziptest::File("good.txt", kEnglish);
  const std::string archive = ziptest::Build({bad, good});
  const std::unique_ptr<ZipHandle> handle = OpenMemory(archive);
  std::string buffer(kEnglish.size(), '\0');
  uint32_t extracted = 0;
  EXPECT_EQ(handle->archive->ExtractEntry(0, buffer.data(), static_cast<uint32_t>(buffer.size()), &extracted),
            ui::kZipReadFailed);
  EXPECT_EQ(handle->archive->ExtractEntry(0, buffer.data(), static_cast<uint32_t>(buffer.size()), &extracted),
            ui::kZipReadFailed)
      << "read again from its start, and refused again";
  // The count is written on failure too, so it says how many bytes were read and not that they are
  // valid.
  EXPECT_EQ(extracted, kEnglish.size());
  // The failure stays with its entry: the next one extracts normally from the same archive.
  EXPECT_EQ(handle->archive->ExtractEntry(1, buffer.data(), static_cast<uint32_t>(buffer.size())), ui::kZipOk);
}

}  // namespace
