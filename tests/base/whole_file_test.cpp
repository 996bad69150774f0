/*
 * Checks reading and writing whole files by wide and narrow path, reading with a size bound,
 * draining a stream and reading a handle to an exact count. The tests write known bytes and read
 * them back, mostly by another route than the one that wrote them. Failure cases also check that
 * the caller's output keeps its old content.
 */
#include "base/whole_file.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// The explicit length keeps the bytes after the embedded zeros, where a plain literal would end at
// the first. The line break and the 0xFF byte would expose any text conversion.
const std::string kBinary("a\0b\r\n\xFF\x00z", 8);

TEST(WholeFile, RoundTripsBytesExactlyThroughWideAndNarrowPaths) {
  std::filesystem::create_directory("save");
  ASSERT_TRUE(WriteWholeFile(std::wstring(L"save\\d\x00E9j\x00E0.bin"), kBinary));
  std::string read;
  // The same file as above, named in UTF-8 with a forward slash: the bytes C3 A9 are the character
  // 00E9.
  ASSERT_TRUE(ReadWholeFile(std::string("save/d\xC3\xA9j\xC3\xA0.bin"), read));
  EXPECT_EQ(read, kBinary);
  EXPECT_TRUE(std::filesystem::exists("save/d\xC3\xA9j\xC3\xA0.bin"));

  ASSERT_TRUE(WriteWholeFile(std::string("save\\d\xC3\xA9j\xC3\xA0.bin"), "short"));  // truncates
  ASSERT_TRUE(ReadWholeFile(std::wstring(L"save\\d\x00E9j\x00E0.bin"), read));
  EXPECT_EQ(read, "short");
  ASSERT_TRUE(WriteWholeFile(std::string("empty"), ""));
  ASSERT_TRUE(ReadWholeFile(std::string("empty"), read));
  EXPECT_EQ(read, "");
}

TEST(WholeFile, FailuresLeaveTheOutputUntouched) {
  std::filesystem::create_directory("folder");
  std::string read = "untouched";
  EXPECT_FALSE(ReadWholeFile(std::string("missing.txt"), read));
  EXPECT_FALSE(ReadWholeFile(std::wstring(L"folder"), read));
  EXPECT_EQ(read, "untouched");
  EXPECT_FALSE(WriteWholeFile(std::string("no\\such\\folder\\x"), "data"));
  EXPECT_FALSE(WriteWholeFile(std::wstring(L"folder"), "data"));
}

TEST(WholeFile, AWriteToAFullDeviceReportsFailure) {
  EXPECT_FALSE(WriteWholeFile(std::wstring(L"Z:\\dev\\full"), "x"));
  // A single byte may sit in a buffer until the file is flushed, while 1 MiB is likely to reach
  // the device during the write itself. Both must report failure.
  EXPECT_FALSE(WriteWholeFile(std::string("Z:\\dev\\full"), std::string(1 << 20, 'x')));
}

TEST(WholeFile, ASmallFileIsReadOnlyUpToItsBound) {
  ASSERT_TRUE(WriteWholeFile(std::string("data.bin"), kBinary));
  std::string read = "untouched";
  // One byte below the file's 8 is already too small a bound, and nothing is returned in part.
  EXPECT_FALSE(ReadSmallFile(L"data.bin", kBinary.size() - 1, read));
  EXPECT_FALSE(ReadSmallFile(L"missing.bin", kBinary.size(), read));
  EXPECT_EQ(read, "untouched");
  ASSERT_TRUE(ReadSmallFile(L"data.bin", kBinary.size(), read));
  EXPECT_EQ(read, kBinary);
  ASSERT_TRUE(WriteWholeFile(std::string("empty"), ""));
  // A bound of zero still accepts an empty file.
  ASSERT_TRUE(ReadSmallFile(L"empty", 0, read));
  EXPECT_EQ(read, "");
}

TEST(ReadStreamToString, TakesEverythingFromThePosition) {
  std::istringstream in(kBinary);
  in.seekg(3);
  std::string out = "stale";
  ReadStreamToString(in, out);
  // Position 3 skips a, the zero byte and b. The old content of the output is replaced, not
  // appended to.
  EXPECT_EQ(out, kBinary.substr(3));
}

class ReadHandleFullyTest : public testing::Test {
 protected:
  void SetUp() override { std::ofstream("data.bin", std::ios::binary) << kBinary; }
  HANDLE OpenData() {
    return CreateFileW(L"data.bin", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  }
};

TEST_F(ReadHandleFullyTest, ReadsExactlyTheCountAndClosesTheHandle) {
  HANDLE file = OpenData();
  uint64_t size = 0;
  std::unique_ptr<char[]> buffer = ReadHandleFully(file, kBinary.size(), &size);
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(size, kBinary.size());
  EXPECT_EQ(std::string(buffer.get(), size), kBinary);
  // Closing a second time fails, which shows that the reader has taken over the handle.
  EXPECT_FALSE(CloseHandle(file)) << "already closed";

  // A count below the file's size is fine, and the size output may be null.
  EXPECT_NE(ReadHandleFully(OpenData(), 3, nullptr), nullptr);
}

TEST_F(ReadHandleFullyTest, FailsOnShortReadsAndHugeCountsAndStillCloses) {
  // Nine bytes is one more than the file holds. The other two counts, 2^31 and 2^40, are beyond a
  // signed 32-bit length.
  for (uint64_t count : {uint64_t{kBinary.size() + 1}, uint64_t{1} << 31, uint64_t{1} << 40}) {
    HANDLE file = OpenData();
    uint64_t size = 77;
    EXPECT_EQ(ReadHandleFully(file, count, &size), nullptr) << count;
    EXPECT_EQ(size, 77u);
    EXPECT_FALSE(CloseHandle(file));
  }
}

}  // namespace
