// Downloaded bytes are written off the worker, in order per file: a resume record never counts
// bytes that are not on disk yet, a cancel or a close waits for (or does) the writes still
// queued, and a write the disk refuses fails its segment as a write on the worker would.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

#include "base/whole_file.h"
#include "launcher/download/download_manager.h"
#include "platform/testing/clock.h"
#include "tests/launcher_engine/file_size_limit.h"
#include "tests/launcher_engine/download_test_support.h"
#include "tests/support/http_server.h"

namespace downloadtest {
namespace {

using std::chrono::milliseconds;
using testsupport::HttpFaultRule;

class QueuedWritesTest : public DownloadTest {
 protected:
  // A failed ASSERT leaves a test early, possibly with writes still held, so the hold is lifted
  // before the base class tears down.
  void TearDown() override {
    manager().HoldWritesForTesting(false);
    DownloadTest::TearDown();
  }

  void Advance(milliseconds by) {
    clock_.Advance(by);
    manager().Pump();
  }

  // Looks for a piece of text in the record kept beside the file as `path.cfg`. Without a record
  // the text read is `<missing>`, so the answer is false.
  bool RecordSays(const std::string& path, const std::string& text) {
    return LocalFileText(path + ".cfg").find(text) != std::string::npos;
  }

  platform::testing::ManualClock clock_;
};

TEST_F(QueuedWritesTest, AResumeRecordIsSavedOnlyAfterTheBytesItCounts) {
  const std::string bytes = PatternBytes(kTestSegmentSize, 3);
  const std::string path = Serve("a.pak", bytes);
  server_.AddFault(HttpFaultRule::Stall(path, 1000, 1));
  manager().HoldWritesForTesting(true);
  Download("a.pak", "a.pak", Md5Text(bytes), static_cast<int64_t>(bytes.size()));
  // `downloadedBytes` counts what has been received, not what is written: it reaches 1000 here
  // while the writes are held and the file is still empty.
  ASSERT_TRUE(PumpUntil([&] { return manager().downloadedBytes() == 1000 && server_.StallCount() == 1; }));

  // The record's time has come while its bytes still wait to be written: it waits behind them.
  Advance(milliseconds(1000));
  // Repeated steps give a record saved too early the chance to show up before its absence is
  // checked.
  for (int i = 0; i < 20; ++i) manager().Pump();
  EXPECT_EQ(LocalFileText("a.pak.cfg"), "<missing>");
  EXPECT_EQ(LocalFileText("a.pak"), "");

  manager().HoldWritesForTesting(false);
  // `begin` is the first byte still to be fetched, so 1000 means that bytes 0 to 999 are on disk.
  ASSERT_TRUE(PumpUntil([&] { return RecordSays("a.pak", "\"begin\" : 1000"); })) << LocalFileText("a.pak.cfg");
  EXPECT_EQ(LocalFileText("a.pak"), bytes.substr(0, 1000));

  server_.ReleaseStalls();
  ASSERT_TRUE(PumpUntilOutcomes(1));
  EXPECT_EQ(Outcomes()[0].code, kDownloadSucceeded);
  EXPECT_EQ(LocalFileText("a.pak"), bytes);
  EXPECT_EQ(LocalFileText("a.pak.cfg"), "<missing>");
}

// Each case downloads a file of two segments that both stall after 5000 bytes, ends the run by a
// cancel or a shutdown while the writes are held, then downloads again and checks that only the
// rest is requested.
TEST_F(QueuedWritesTest, ACancelOrACloseWithWritesQueuedKeepsWhatArrivedForTheNextRun) {
  struct Case {
    const char* name;
    bool close;
  };
  for (const Case& test : {Case{"cancel", false}, Case{"close", true}}) {
    SCOPED_TRACE(test.name);
    const std::string name = std::string(test.name) + ".pak";
    const std::string bytes = PatternBytes(2 * kTestSegmentSize, 5);
    const std::string path = Serve(name, bytes);
    server_.ClearFaults();
    server_.AddFault(HttpFaultRule::Stall(path, 5000));
    manager().CancelAll(0);
    // The stall count runs on from one case to the next, so the wait below looks for two more
    // stalls than there were, one for each segment.
    const int stallsBefore = server_.StallCount();
    manager().HoldWritesForTesting(true);
    Download(name, name, Md5Text(bytes), static_cast<int64_t>(bytes.size()));
    ASSERT_TRUE(
        PumpUntil([&] { return manager().downloadedBytes() == 10000 && server_.StallCount() == stallsBefore + 2; }));
    ASSERT_EQ(LocalFileText(name), "");

    // The hold is still on here, so the received bytes can reach the disk only through the call
    // that ends the run.
    if (test.close) {
      manager().Shutdown();
    } else {
      manager().CancelAll(0);
    }
    // Both segments' bytes are on disk, and the record counts them, once the call returns.
    const std::string onDisk = LocalFileText(name);
    // The second segment is written at its own offset, so the file is already a segment plus 5000
    // bytes long, although the first segment has a gap from byte 5000 on.
    ASSERT_EQ(onDisk.size(), kTestSegmentSize + 5000);
    EXPECT_EQ(onDisk.substr(0, 5000), bytes.substr(0, 5000));
    EXPECT_EQ(onDisk.substr(kTestSegmentSize), bytes.substr(kTestSegmentSize, 5000));
    EXPECT_TRUE(RecordSays(name, "\"begin\" : 5000")) << LocalFileText(name + ".cfg");
    EXPECT_TRUE(RecordSays(name, "\"begin\" : " + std::to_string(kTestSegmentSize + 5000)));

    manager().HoldWritesForTesting(false);
    server_.ClearFaults();
    server_.ReleaseStalls();
    // A shutdown needs a new `Init` and the mirrors set again before the next download; after a
    // cancel the manager goes on as it is.
    if (test.close) {
      manager().Init();
      manager().SetMirrors({MirrorOf(server_)});
    }
    // Cleared so that the wait below counts only outcomes from the second run.
    Outcomes().clear();
    Download(name, name, Md5Text(bytes), static_cast<int64_t>(bytes.size()));
    ASSERT_TRUE(PumpUntilOutcomes(1));
    EXPECT_EQ(Outcomes()[0].code, kDownloadSucceeded);
    EXPECT_EQ(LocalFileText(name), bytes);
    // Only what was missing was asked again.
    std::vector<std::string> ranges = RangesAsked(server_, path);
    ASSERT_EQ(ranges.size(), 4u);
    // The first two requests belong to the interrupted run. The other two may arrive in either
    // order, hence the sort.
    ranges.erase(ranges.begin(), ranges.begin() + 2);
    std::sort(ranges.begin(), ranges.end());
    EXPECT_EQ(ranges, (std::vector<std::string>{RangeHeader(5000, kTestSegmentSize - 1),
                                                RangeHeader(kTestSegmentSize + 5000, 2 * kTestSegmentSize - 1)}));
  }
}

using launchertest::FileSizeLimit;

// The limit is one and a half segments of a file of three: the first segment fits, the second is
// cut halfway and the third cannot be written at all. That gives two failures and a file exactly
// `limit` bytes long.
TEST_F(QueuedWritesTest, AWriteTheDiskRefusesFailsItsSegmentAndTheNextRunFetchesOnlyWhatIsMissing) {
  const int64_t size = 3 * kTestSegmentSize;
  const int64_t limit = kTestSegmentSize + kTestSegmentSize / 2;
  const std::string bytes = PatternBytes(static_cast<size_t>(size), 9);
  const std::string path = Serve("full.pak", bytes);
  {
    // The limit holds only within this block, so the second run below can write the whole file.
    FileSizeLimit full(static_cast<rlim_t>(limit));
    Download("full.pak", "full.pak", Md5Text(bytes), size);
    ASSERT_TRUE(PumpUntilOutcomes(2));
    // Further steps would bring out a surplus outcome, which the exact count below would then
    // catch.
    for (int i = 0; i < 20; ++i) manager().Pump();
  }
  // The two segments that could not be written fail as failed transfers, after their attempts.
  ASSERT_EQ(Outcomes().size(), 2u);
  for (const FileOutcome& outcome : Outcomes()) {
    EXPECT_EQ(outcome.code, kDownloadTransferFailed);
    EXPECT_EQ(outcome.message.rfind("23,206,", 0), 0u) << outcome.message;
  }
  EXPECT_NE(LocalFileText("save\\dltrace.log").find("recv write failed:full.pak:"), std::string::npos);
  // What reached the disk counts, and no more.
  EXPECT_EQ(manager().downloadedBytes(), limit);
  EXPECT_EQ(LocalFileText("full.pak"), bytes.substr(0, static_cast<size_t>(limit)));

  Outcomes().clear();
  Download("full.pak", "full.pak", Md5Text(bytes), size);
  ASSERT_TRUE(PumpUntilOutcomes(1));
  EXPECT_EQ(Outcomes()[0].code, kDownloadSucceeded);
  EXPECT_EQ(LocalFileText("full.pak"), bytes);
  std::vector<std::string> ranges = RangesAsked(server_, path);
  // Guards the erase below, which steps back two places from the end.
  ASSERT_GE(ranges.size(), 2u);
  // Failed segments are tried more than once, so the number of earlier requests is left open and
  // only the last two, those of the second run, are compared.
  ranges.erase(ranges.begin(), ranges.end() - 2);
  std::sort(ranges.begin(), ranges.end());
  // The ranges are sorted as text, not as numbers, which is why the one starting at two segments
  // is expected before the one starting at one and a half. Another segment size could turn this
  // order round.
  EXPECT_EQ(ranges, (std::vector<std::string>{RangeHeader(2 * kTestSegmentSize, size - 1),
                                              RangeHeader(limit, 2 * kTestSegmentSize - 1)}));
}

}  // namespace
}  // namespace downloadtest
