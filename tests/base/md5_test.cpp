/*
 * Checks MD5 hashing at three levels: the incremental context, whole streams, and files named by
 * Windows paths. Known digests come from the standard's test messages or from the system's md5sum,
 * which reads the same file through its host path while the tested code opens it through its
 * Windows path. Generated bytes feed the tests about block boundaries and file sizes. Two
 * hand-made stream buffers supply what ordinary files cannot easily give: a read error in
 * mid-stream, and more than two gibibytes of input without storing them.
 */
#include "base/md5.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <vector>

#include "platform/kernel/paths.h"

namespace {

// Hashes everything in a single Update, which gives the reference that the piecewise test compares
// against. The digest field is read only after Final.
std::string DigestOf(const std::string& bytes) {
  Md5Context context;
  context.Update(bytes.data(), bytes.size());
  context.Final();
  return Md5DigestText(context.digest);
}

// Bytes that differ from block to block, so a misplaced block changes the digest.
std::string PatternBytes(size_t size) {
  std::string bytes(size, '\0');
  // Mixing the size into the seed makes files of different sizes differ in content as well as in
  // length.
  uint32_t state = 0x12345678u ^ static_cast<uint32_t>(size);
  for (char& c : bytes) {
    state = state * 1664525u + 1013904223u;
    // Takes the top byte because the low bits of such a generator repeat quickly: the lowest byte
    // cycles every 256 steps, which is only four 64-byte blocks.
    c = static_cast<char>(state >> 24);
  }
  return bytes;
}

void WriteHostFile(const std::string& hostPath, const std::string& bytes) {
  const std::filesystem::path folder = std::filesystem::path(hostPath).parent_path();
  // A bare name such as a.bin has an empty parent path, so there is no folder to create.
  if (!folder.empty()) std::filesystem::create_directories(folder);
  // The temporary stream is destroyed at the end of this statement, so the bytes are flushed and
  // the file is closed before anything reads it back.
  std::ofstream(hostPath, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The digest text coreutils' md5sum gives for a host file.
std::string Md5sumOf(const std::string& hostPath) {
  std::string command = "md5sum '" + hostPath + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return "";
  // md5sum prints the digest first and the file name after it, so the first 32 characters are
  // enough. If the command fails the text comes back shorter, which the caller must check.
  char text[33] = {};
  size_t read = fread(text, 1, 32, pipe);
  pclose(pipe);
  return std::string(text, read);
}

TEST(Md5, MatchesTheRfc1321TestSuite) {
  struct Case {
    std::string message;
    std::string digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const Case& c : cases) {
    std::istringstream stream(c.message);
    // The stale text and the size of -1 show that both outputs are written in every case,
    // including the empty message, whose size is 0.
    std::string text = "stale";
    int64_t size = -1;
    EXPECT_TRUE(Md5OfStream(stream, text, size));
    EXPECT_EQ(text, c.digest) << '"' << c.message << '"';
    EXPECT_EQ(size, static_cast<int64_t>(c.message.size()));
  }
}

TEST(Md5, InputSplitAnywhereGivesTheSameDigest) {
  const std::string bytes = PatternBytes(3000);
  const std::string whole = DigestOf(bytes);
  // MD5 works on 64-byte blocks, so these pieces fall short of a block, fill it exactly or run
  // past it, and the context must carry the remainder between calls. The 3000 bytes are 46 blocks
  // plus 56 bytes, and 56 leaves no room for the padding byte and the 8-byte length, so Final
  // needs one more block.
  for (size_t piece : {1, 7, 55, 56, 63, 64, 65, 127, 128, 1000}) {
    Md5Context context;
    for (size_t at = 0; at < bytes.size(); at += piece) {
      // The last piece may be short: with pieces of 7, the call at offset 2996 passes only 4
      // bytes.
      context.Update(bytes.data() + at, std::min(piece, bytes.size() - at));
    }
    context.Final();
    EXPECT_EQ(Md5DigestText(context.digest), whole) << "pieces of " << piece;
  }
}

TEST(Md5, FinalTwiceKeepsTheDigest) {
  Md5Context context;
  context.Update("abc", 3);
  context.Final();
  // A second Final must not pad and hash again, because that would change a finished digest.
  context.Final();
  EXPECT_EQ(Md5DigestText(context.digest), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(Md5, FilesOfAwkwardSizesAgreeWithMd5sum) {
  // 55 bytes plus the padding byte and the 8-byte length fill one block exactly; 56 bytes spill
  // into a second one. The larger sizes make the file code read well past a single block.
  for (size_t size : {0u, 1u, 55u, 56u, 63u, 64u, 65u, 1024u, 1025u, 65536u, 3u * 1024 * 1024 + 17}) {
    const std::string windowsPath = "update\\file_" + std::to_string(size) + ".bin";
    const std::string hostPath = platform::HostPathFromWindowsA(windowsPath);
    WriteHostFile(hostPath, PatternBytes(size));
    const std::string expected = Md5sumOf(hostPath);
    // Stops here when md5sum gave no full digest, since comparing against a partial one would say
    // nothing about the hashing.
    ASSERT_EQ(expected.size(), 32u);

    std::string actual;
    int64_t actualSize = -1;
    EXPECT_TRUE(FileMatchesMd5(windowsPath, expected, actual, actualSize)) << windowsPath;
    EXPECT_EQ(actual, expected);
    EXPECT_EQ(actualSize, static_cast<int64_t>(size));
  }
}

TEST(Md5, FilesAreFoundByTheirDrivePath) {
  const std::string windowsPath = "C:\\Corvanth\\version_map.txt";
  WriteHostFile(platform::HostPathFromWindowsA(windowsPath), "abc");
  std::string actual;
  int64_t size = 0;
  EXPECT_TRUE(FileMatchesMd5(windowsPath, "900150983cd24fb0d6963f7d28e17f72", actual, size));
  EXPECT_EQ(size, 3);
}

// The comparison is case-sensitive and computed digests are lower case, so a caller must pass
// lower-case text. The actual digest and size are still filled in on a mismatch.
TEST(Md5, UpperCaseExpectedTextNeverMatches) {
  WriteHostFile("a.bin", "abc");
  std::string actual;
  int64_t size = 0;
  EXPECT_FALSE(FileMatchesMd5("a.bin", "900150983CD24FB0D6963F7D28E17F72", actual, size));
  EXPECT_EQ(actual, "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(size, 3);
}

// The expected text is the digest of empty input, so code that treated an unreadable file as an
// empty one would report a match here.
TEST(Md5, FileThatCannotBeReadGivesEmptyTextAndZeroSize) {
  std::filesystem::create_directories("folder");
  for (const char* path : {"missing.bin", "no\\such\\folder\\x.bin", "folder"}) {
    std::string actual = "stale";
    int64_t size = 99;
    EXPECT_FALSE(FileMatchesMd5(path, "d41d8cd98f00b204e9800998ecf8427e", actual, size)) << path;
    EXPECT_EQ(actual, "") << path;
    EXPECT_EQ(size, 0) << path;
  }
}

// Yields a few bytes, then fails as a disk read error would.
class FailingBuffer : public std::streambuf {
 protected:
  // The first call hands out three bytes and the second throws. The istream's read functions catch
  // the exception and set badbit, so the hashing code sees a failed stream and not an exception.
  int_type underflow() override {
    if (served_) throw std::runtime_error("read error");
    served_ = true;
    setg(data_, data_, data_ + 3);
    return traits_type::to_int_type(data_[0]);
  }

 private:
  char data_[3] = {'a', 'b', 'c'};
  bool served_ = false;
};

TEST(Md5, StreamThatFailsBeforeItsEndIsNotADigest) {
  FailingBuffer buffer;
  std::istream failing(&buffer);
  std::string text;
  int64_t size = -1;
  EXPECT_FALSE(Md5OfStream(failing, text, size));

  std::istringstream alreadyFailed("abc");
  // With failbit already set nothing is extracted, so the size is 0 although the buffer holds
  // three bytes.
  alreadyFailed.setstate(std::ios::failbit);
  EXPECT_FALSE(Md5OfStream(alreadyFailed, text, size));
  EXPECT_EQ(size, 0);
}

// An endless run of zero bytes, `remaining` of them.
class ZeroBuffer : public std::streambuf {
 public:
  explicit ZeroBuffer(int64_t size) : remaining_(size) {}

 protected:
  // Serves bulk reads directly, so the long input needs no storage of its own. A count lower than
  // the one asked for tells the istream that the end has come.
  std::streamsize xsgetn(char* out, std::streamsize count) override {
    std::streamsize given = std::min<std::streamsize>(count, remaining_);
    std::memset(out, 0, static_cast<size_t>(given));
    remaining_ -= given;
    return given;
  }
  int_type underflow() override { return remaining_ > 0 ? 0 : traits_type::eof(); }

 private:
  int64_t remaining_;
};

TEST(Md5, StreamsOfTwoGibibytesAndMoreReportTheirRealSize) {
  // This is 2147483649, two more than a signed 32-bit integer can hold, so a size kept in 32 bits
  // could not equal it.
  const int64_t length = (int64_t{1} << 31) + 1;
  ZeroBuffer zeros(length);
  std::istream stream(&zeros);
  std::string text;
  int64_t size = 0;
  EXPECT_TRUE(Md5OfStream(stream, text, size));
  EXPECT_EQ(size, length);
  EXPECT_EQ(text, "97cdd4bb45c3d5d652c0079901fb4eec");
}

}  // namespace
