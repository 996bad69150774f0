// The digest threads: whole files and files that grow while they are digested, several at once,
// and files that are not as long as they should be.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/whole_file.h"
#include "launcher/download/file_digester.h"
#include "tests/launcher_engine/download_test_support.h"

namespace downloadtest {
namespace {

constexpr auto kWaitLimit = std::chrono::seconds(60);

// The digest's text once it is done (bounded), or "<not done>".
std::string ResultOf(const FileDigest& digest) {
  const auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
  std::string text;
  while (!digest.Result(text)) {
    if (std::chrono::steady_clock::now() > deadline) return "<not done>";
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return text;
}

TEST(FileDigester, DigestsSeveralWholeFilesAtOnce) {
  const std::vector<size_t> sizes = {1, 1000, (size_t{1} << 20) + 3, size_t{5} << 20, 70000, 3};
  FileDigester digester;
  std::vector<std::shared_ptr<FileDigest>> digests;
  for (size_t i = 0; i < sizes.size(); ++i) {
    const std::string name = "f" + std::to_string(i);
    ASSERT_TRUE(WriteWholeFile(name, PatternBytes(sizes[i], static_cast<uint32_t>(i))));
    digests.push_back(digester.DigestWholeFile(name, static_cast<int64_t>(sizes[i])));
    ASSERT_NE(digests.back(), nullptr);
  }
  for (size_t i = 0; i < sizes.size(); ++i) {
    EXPECT_EQ(ResultOf(*digests[i]), Md5Text(PatternBytes(sizes[i], static_cast<uint32_t>(i)))) << sizes[i];
  }
}

TEST(FileDigester, FollowsAFileAsItsBytesBecomeFinal) {
  const std::string bytes = PatternBytes(3 << 20, 9);
  FileDigester digester;
  std::shared_ptr<FileDigest> digest = digester.Begin("growing", static_cast<int64_t>(bytes.size()));
  ASSERT_NE(digest, nullptr);
  std::string text;
  for (size_t written = 0; written < bytes.size();) {
    const size_t step = std::min<size_t>(bytes.size() - written, 700000);
    written += step;
    std::ofstream("growing", std::ios::binary | std::ios::app) << bytes.substr(written - step, step);
    digest->Extend(static_cast<int64_t>(written));
    digester.WakeThreads();
    if (written < bytes.size()) {
      EXPECT_FALSE(digest->Result(text));
    }
  }
  EXPECT_EQ(ResultOf(*digest), Md5Text(bytes));
}

// The worker hands over the bytes it writes; the digest takes those that continue it from
// memory and reads every other byte back from the file, wherever the handed ones end.
TEST(FileDigester, MixesBytesHandedOverWithBytesReadBack) {
  constexpr size_t kMiB = size_t{1} << 20;
  const std::string bytes = PatternBytes(6 * kMiB + 5, 4);
  ASSERT_TRUE(WriteWholeFile(std::string("handed"), bytes));
  struct Case {
    const char* name;
    std::vector<std::pair<size_t, size_t>> handed;  // offset, length, in the order written
  };
  const Case cases[] = {
      {"the start handed over, the rest read back", {{0, kMiB}}},
      {"more handed over than is kept", {{0, bytes.size()}}},
      {"pieces that go on from each other", {{0, 100000}, {100000, 3}, {100003, 2 * kMiB}}},
      {"a later segment first is not taken", {{2 * kMiB, kMiB}, {0, kMiB}, {3 * kMiB, 5}}},
      {"nothing from the start", {{kMiB, kMiB}}},
  };
  for (const Case& c : cases) {
    FileDigester digester;
    std::shared_ptr<FileDigest> digest = digester.Begin("handed", static_cast<int64_t>(bytes.size()));
    ASSERT_NE(digest, nullptr);
    // Held, the threads see everything handed over before they take up the file.
    digester.SetHeldForTesting(true);
    for (const auto& [offset, length] : c.handed) {
      for (size_t at = offset; at < offset + length; at += 65536) {
        const size_t piece = std::min<size_t>(65536, offset + length - at);
        digest->Feed(static_cast<int64_t>(at), bytes.data() + at, piece);
      }
    }
    digest->Extend(static_cast<int64_t>(bytes.size()));
    digester.WakeThreads();
    digester.SetHeldForTesting(false);
    EXPECT_EQ(ResultOf(*digest), Md5Text(bytes)) << c.name;
  }
}

TEST(FileDigester, AFileShorterThanItsSizeHasNoDigestAndAnEmptyOneNeedsNoFile) {
  ASSERT_TRUE(WriteWholeFile(std::string("short"), std::string("abc")));
  FileDigester digester;
  EXPECT_EQ(ResultOf(*digester.DigestWholeFile("short", 10)), "");
  EXPECT_EQ(ResultOf(*digester.DigestWholeFile("missing", 10)), "");
  EXPECT_EQ(ResultOf(*digester.DigestWholeFile("missing", 0)), Md5Text(""));

  digester.Stop();
  EXPECT_EQ(ResultOf(*digester.DigestWholeFile("short", 3)), Md5Text("abc")) << "starts again after a stop";
}

}  // namespace
}  // namespace downloadtest
