// Reading the patch container: the inflation bounds, the real inflated length, and every way a
// container can be cut short or damaged.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <string>

#include "launcher/patch/patch_container.h"
#include "tests/launcher_engine/patch_test_files.h"
#include "tests/support/patch_files.h"

namespace {

using patchtest::Container;

struct ContainerRead {
  int32_t result = 0;
  std::string bytes;
};

ContainerRead ReadContainer(const std::string& container) {
  testsupport::WriteFileBytes("container", container);
  PatchBytes bytes;
  int64_t length = -1;
  DWORD error = 0;
  ContainerRead read;
  read.result = ReadPatchFile(L"container", bytes, length, error);
  if (read.result == 1) read.bytes.assign(reinterpret_cast<const char*>(bytes.get()), length);
  if (read.result != 1) {
    EXPECT_EQ(bytes, nullptr);
    EXPECT_EQ(length, 0);
  }
  return read;
}

TEST(PatchContainer, InflatesWithinTheAnnouncedBoundsAndGivesTheRealLength) {
  const std::string raw = testsupport::Binary(30000, 5);
  const struct {
    const char* name;
    uint32_t announced;
    int32_t result;
  } cases[] = {
      {"exact", 30000, 1},
      {"announced 1000 short", 29000, 1},
      {"announced 1001 short", 28999, 1},  // still within twice the announced length
      {"announced half", 15000, 1},
      {"announced below half", 14999, -7},
      {"announced longer", 100000, 1},
      {"announced the most there is", UINT32_MAX, 1},
      {"announced nothing", 0, -7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ContainerRead read = ReadContainer(Container(raw, c.announced));
    EXPECT_EQ(read.result, c.result);
    if (c.result == 1) {
      EXPECT_EQ(read.bytes, raw);
    }
  }
  // A small raw length may be exceeded by up to 1000 bytes.
  EXPECT_EQ(ReadContainer(Container(std::string(1010, 'a'), 10)).result, 1);
  EXPECT_EQ(ReadContainer(Container(std::string(1011, 'a'), 10)).result, -7);
  EXPECT_EQ(ReadContainer(Container("", 0)).result, 1);
}

std::string WithCompressedLength(std::string container, uint32_t length) {
  for (int i = 0; i < 4; ++i) container[4 + i] = static_cast<char>(length >> (8 * i));
  return container;
}

TEST(PatchContainer, ReportsWhereAContainerIsCutShortOrDamaged) {
  const std::string whole = Container(testsupport::Binary(20000, 6));
  const uint32_t streamLength = static_cast<uint32_t>(whole.size() - 8);
  // The stream runs on past the compressed length.
  const std::string lengthTooShort = WithCompressedLength(whole, streamLength - 10);
  // Bytes after the stream's end mark, counted in the compressed length.
  const std::string trailing = WithCompressedLength(whole + "trailing bytes", streamLength + 14);

  const struct {
    const char* name;
    std::string container;
    int32_t result;
  } cases[] = {
      {"empty", "", -2},
      {"raw length cut", whole.substr(0, 3), -2},
      {"no compressed length", whole.substr(0, 4), -4},
      {"compressed length cut", whole.substr(0, 7), -4},
      {"no stream", whole.substr(0, 8), -6},
      {"stream cut", whole.substr(0, whole.size() - 1), -6},
      {"compressed length past the stream", lengthTooShort, -7},
      {"trailing bytes after the end mark", trailing, 1},
      {"not zlib", whole.substr(0, 8) + std::string(whole.size() - 8, 'x'), -7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReadContainer(c.container).result, c.result);
  }
  // Every flipped bit in the stream shows: as a damaged stream or a wrong check value.
  for (size_t at = 8; at < whole.size(); at += 97) {
    std::string flipped = whole;
    flipped[at] = static_cast<char>(flipped[at] ^ (1 << (at % 8)));
    EXPECT_EQ(ReadContainer(flipped).result, -7) << "byte " << at;
  }
}

TEST(PatchContainer, AMissingFileIsReportedWithItsSystemError) {
  PatchBytes bytes;
  int64_t length = 0;
  DWORD error = 0;
  EXPECT_EQ(ReadPatchFile(L"absent.patch", bytes, length, error), 0);
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

}  // namespace
