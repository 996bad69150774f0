// Speed and time-left figures, their notices and the speed limit changed while transfers run:
// on the manual clock where the figures' cadence matters, against a throttled loopback server
// where the figures must match a real rate.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "base/whole_file.h"
#include "launcher/download/download_manager.h"
#include "platform/testing/clock.h"
#include "tests/launcher_engine/download_test_support.h"
#include "tests/support/http_server.h"

namespace downloadtest {
namespace {

using std::chrono::milliseconds;
using testsupport::HttpFaultRule;
using Figures = std::vector<std::pair<int64_t, int64_t>>;

void SampleSpeed(int32_t, double bytesPerSecond) { DownloadManager::Instance().AddSpeedSample(bytesPerSecond); }

class ClockedTest : public DownloadTest {
 protected:
  // Moves the manual clock on and lets the manager's next step read it.
  void Advance(milliseconds by) {
    clock_.Advance(by);
    manager().Pump();
  }

  platform::testing::ManualClock clock_;
};

TEST_F(ClockedTest, SpeedNoticesComeAtMostOnceASecondAndNeverWhilePaused) {
  manager().Pump();
  const milliseconds steps[] = {milliseconds(0), milliseconds(400), milliseconds(400), milliseconds(200),
                                milliseconds(600), milliseconds(400)};
  for (milliseconds step : steps) {
    Advance(step);
    manager().AddSpeedSample(1000);
  }
  // At 0, 1000 and 2000 ms.
  EXPECT_EQ(host_.speeds.size(), 3u);

  manager().Pause();
  Advance(milliseconds(1500));
  manager().AddSpeedSample(1000);
  EXPECT_EQ(host_.speeds.size(), 3u);

  manager().Resume();
  manager().AddSpeedSample(1000);
  EXPECT_EQ(host_.speeds.size(), 4u);
}

TEST_F(ClockedTest, ProgressNoticesComeAtMostOnceASecondAndAtTheEnd) {
  constexpr int kFiles = 5;
  const std::string bytes = "present already";
  for (int i = 0; i < kFiles; ++i) ASSERT_TRUE(WriteWholeFile("f" + std::to_string(i), bytes));
  manager().SetTotalBytes(kFiles * static_cast<int64_t>(bytes.size()));
  // A file found on disk is credited once its digest is in, on a Pump at the clock's time.
  auto credit = [&](int i) {
    Download("f" + std::to_string(i), "f" + std::to_string(i), Md5Text(bytes), bytes.size());
    ASSERT_TRUE(PumpUntilOutcomes(static_cast<size_t>(i) + 1));
  };

  manager().Pump();
  credit(0);  // 0 ms
  Advance(milliseconds(600));
  credit(1);
  manager().Pause();
  Advance(milliseconds(600));
  credit(2);  // 1200 ms, but paused
  manager().Resume();
  manager().Pump();  // the first step after the pause shows what came in while paused
  credit(3);  // 1200 ms as well, so this file waits
  Advance(milliseconds(100));
  credit(4);  // the last bytes of the batch

  const int64_t size = static_cast<int64_t>(bytes.size());
  EXPECT_EQ(host_.progress, (Figures{{kFiles * size, 1 * size}, {kFiles * size, 3 * size}, {kFiles * size, 5 * size}}));
}

// Bytes that came in within the last notice's second are shown once the second has passed,
// though no more follow: a stalled transfer never leaves an old figure on the screen.
TEST_F(ClockedTest, TheLastBytesBeforeAStallAreShownOnceTheirSecondHasPassed) {
  const std::string present = "present already";
  ASSERT_TRUE(WriteWholeFile("f0", present));
  const std::string served = Serve("a.pak", PatternBytes(1000, 1));
  server_.AddFault(HttpFaultRule::Stall(served, 400));
  const int64_t size = static_cast<int64_t>(present.size());
  manager().SetTotalBytes(size + 1000);
  manager().Pump();
  Download("f0", "f0", Md5Text(present), present.size());
  ASSERT_TRUE(PumpUntilOutcomes(1));  // 0 ms: shown
  Advance(milliseconds(300));
  Download("a.pak", "a.pak", "", 1000);
  ASSERT_TRUE(PumpUntil([&] { return server_.StallCount() == 1 && manager().downloadedBytes() == size + 400; }));
  EXPECT_EQ(host_.progress, (Figures{{size + 1000, size}})) << "within the second: held";
  Advance(milliseconds(600));
  manager().Pump();
  EXPECT_EQ(host_.progress.size(), 1u) << "nothing before the second has passed";
  Advance(milliseconds(200));
  manager().Pump();
  EXPECT_EQ(host_.progress, (Figures{{size + 1000, size}, {size + 1000, size + 400}}));
  Advance(milliseconds(2000));
  manager().Pump();
  EXPECT_EQ(host_.progress.size(), 2u) << "nothing new, no notice";
}

TEST_F(ClockedTest, SpeedIsTheSamplesAverageTimesTheActiveTransfers) {
  // Two transfers that stay active: their answers stall after the headers.
  const std::string first = Serve("a.pak", PatternBytes(1000, 1));
  const std::string second = Serve("b.pak", PatternBytes(1000, 2));
  server_.AddFault(HttpFaultRule::Stall(first, 0));
  server_.AddFault(HttpFaultRule::Stall(second, 0));
  Download("a.pak", "a.pak", "", 1000);
  Download("b.pak", "b.pak", "", 1000);
  ASSERT_TRUE(PumpUntil([&] { return server_.StallCount() == 2; }));
  constexpr int64_t kSample = 3000;
  manager().SetTotalBytes(20 * kSample);

  manager().AddSpeedSample(kSample);  // the first sample is figured at once
  EXPECT_EQ(manager().lowestSpeed(), kLowestSpeedStart);
  for (int i = 0; i < 29; ++i) manager().AddSpeedSample(kSample);
  Advance(milliseconds(1000));
  manager().AddSpeedSample(kSample);  // 31 samples
  EXPECT_EQ(manager().lowestSpeed(), 2 * kSample);
  EXPECT_EQ(manager().highestSpeed(), 2 * kSample);
  ASSERT_EQ(host_.speeds.size(), 2u);
  // 20 samples' worth left at twice a sample's rate.
  EXPECT_EQ(host_.speeds.back(), std::make_pair(int64_t{10}, 2 * kSample));
}

TEST_F(ClockedTest, AChangedLimitDropsTheSamplesOfItsModeOnly) {
  manager().Pump();
  for (int i = 0; i < 40; ++i) manager().AddSpeedSample(1000);

  manager().SetSpeedLimit(1);  // not the mode of the running downloads
  Advance(milliseconds(1000));
  manager().AddSpeedSample(4000);
  EXPECT_EQ(manager().speed(), (40 * 1000 + 4000) / 41);

  manager().SetSpeedLimit(0);
  Advance(milliseconds(1000));
  manager().AddSpeedSample(4000);
  EXPECT_EQ(manager().speed(), 4000);
}

TEST_F(ClockedTest, AChangedLimitReachesTheRunningTransfersFromAnotherThread) {
  // The clock stands still: a limited transfer takes nothing until the limit goes.
  host_.speedLimit = 10;
  const std::string bytes = PatternBytes(3000, 3);
  const std::string path = Serve("a.pak", bytes);
  Download("a.pak", "a.pak", Md5Text(bytes), bytes.size());
  ASSERT_TRUE(PumpUntil([&] { return server_.RequestCount(path) == 1; }));
  for (int i = 0; i < 20; ++i) manager().Pump();
  EXPECT_EQ(manager().downloadedBytes(), 0);

  std::thread settings([&] {
    host_.speedLimit = 0;
    manager().SetSpeedLimit(0);
  });
  settings.join();
  ASSERT_TRUE(PumpUntilOutcomes(1));

  EXPECT_EQ(Outcomes()[0].code, kDownloadSucceeded);
  EXPECT_EQ(LocalFileText("a.pak"), bytes);
  EXPECT_EQ(server_.RequestCount(path), 1);
}

TEST_F(ClockedTest, ReportsCarryTheBatchsAverageOverItsTime) {
  constexpr int64_t kMebibyte = 1 << 20;
  const std::string present(kMebibyte / 2, 'p');
  ASSERT_TRUE(WriteWholeFile("present.pak", present));
  const std::string fetched = PatternBytes(2 * kMebibyte, 5);
  Serve("fetched.pak", fetched);
  host_.figures.downloadTime = 7;
  manager().SetSegmentSizeForTesting(2 * kMebibyte);

  manager().ResetStatistics();
  manager().ReportProgress("pause");
  manager().ReportDownloadEnd("15", "click_launch_pause_game", true);
  EXPECT_TRUE(host_.reports.empty()) << "no speed yet";

  Download("present.pak", "present.pak", Md5Text(present), present.size());
  Download("fetched.pak", "fetched.pak", Md5Text(fetched), fetched.size());
  ASSERT_TRUE(PumpUntilOutcomes(2));
  Advance(milliseconds(4000));
  manager().AddSpeedSample(1000);
  manager().ReportProgress("pause");
  manager().ReportDownloadEnd("15", "click_launch_pause_game", true);

  // Only the fetched bytes count: 2 MiB in 4 seconds.
  EXPECT_EQ(host_.reports, (std::vector<std::string>{"pause 0.500 0.002", "15 click_launch_pause_game 0.500 0.002 4"}));
  EXPECT_EQ(host_.figures.downloadSpeed, kMebibyte / 2);
  EXPECT_EQ(host_.figures.downloadSize, static_cast<int64_t>(present.size() + fetched.size()));
  EXPECT_EQ(host_.figures.downloadTime, 11);
}

TEST_F(ClockedTest, AfterAResumeTheAverageCountsOnlyWhatCameInSinceTheResume) {
  constexpr int64_t kMebibyte = 1 << 20;
  const std::string bytes = PatternBytes(2 * kMebibyte, 6);
  const std::string path = Serve("a.pak", bytes);
  server_.AddFault(HttpFaultRule::Stall(path, kMebibyte, 1));
  manager().SetSegmentSizeForTesting(2 * kMebibyte);
  manager().ResetStatistics();

  Download("a.pak", "a.pak", Md5Text(bytes), bytes.size());
  ASSERT_TRUE(PumpUntil([&] { return manager().downloadedBytes() == kMebibyte && server_.StallCount() == 1; }));
  manager().Pause();
  Advance(milliseconds(10000));
  server_.ReleaseStalls();
  manager().Resume();
  ASSERT_TRUE(PumpUntilOutcomes(1));
  ASSERT_EQ(Outcomes()[0].code, kDownloadSucceeded);
  Advance(milliseconds(2000));
  manager().AddSpeedSample(1000);
  manager().ReportDownloadEnd("22", "update_game_finish", true);

  // The second MiB came in during the 2 seconds since the resume; the first one, before the
  // pause, belongs to a time that no longer counts.
  EXPECT_EQ(host_.reports, std::vector<std::string>{"22 update_game_finish 0.500 0.001 2"});
  EXPECT_EQ(host_.figures.downloadSpeed, kMebibyte / 2);
  EXPECT_EQ(host_.figures.downloadSize, 2 * kMebibyte);
  EXPECT_EQ(host_.figures.downloadTime, 2);
}

TEST_F(ClockedTest, AResumeRecordIsWrittenOnlyOnceATransferHasRunASecond) {
  const std::string bytes = PatternBytes(kTestSegmentSize, 7);
  const std::string path = Serve("a.pak", bytes);
  server_.AddFault(HttpFaultRule::Stall(path, 1000, 1));
  // Queued long before it starts: its second counts from its start.
  manager().Pause();
  Download("a.pak", "a.pak", Md5Text(bytes), static_cast<int64_t>(bytes.size()));
  Advance(milliseconds(5000));
  EXPECT_EQ(LocalFileText("a.pak.cfg"), "<missing>") << "nothing to resume yet";

  manager().Resume();
  ASSERT_TRUE(PumpUntil([&] { return manager().downloadedBytes() == 1000 && server_.StallCount() == 1; }));
  Advance(milliseconds(999));
  EXPECT_EQ(LocalFileText("a.pak.cfg"), "<missing>");
  Advance(milliseconds(1));
  // Saved off the worker, once the bytes it counts are on disk.
  EXPECT_TRUE(PumpUntil([] { return LocalFileText("a.pak.cfg").find("\"begin\" : 1000") != std::string::npos; }))
      << LocalFileText("a.pak.cfg");

  server_.ReleaseStalls();
  ASSERT_TRUE(PumpUntilOutcomes(1));
  EXPECT_EQ(Outcomes()[0].code, kDownloadSucceeded);
  EXPECT_EQ(LocalFileText("a.pak.cfg"), "<missing>");
}

// Against a throttled server the figures come as the transfer runs: speeds of real rates, no
// time left below zero, the slowest source named. How
// close they are to the server's rate depends on the machine's load, so that figure is a
// benchmark's (bench/download_figures.sh), not a test's.
TEST_F(DownloadTest, FiguresFollowAThrottledServer) {
  constexpr int64_t kRate = 200000;
  constexpr int64_t kSize = 4 * kRate;
  const std::string bytes = PatternBytes(kSize, 4);
  const std::string path = Serve("a.pak", bytes);
  server_.AddFault(HttpFaultRule::Slow(path, kRate));
  manager().SetSegmentSizeForTesting(kSize);
  manager().ResetStatistics();

  manager().DownloadFile("a.pak", "a.pak", Md5Text(bytes), kSize, &RecordOutcome, &SampleSpeed, 0);
  manager().SetTotalBytes(kSize);
  ASSERT_TRUE(PumpUntilOutcomes(1));

  ASSERT_EQ(Outcomes()[0].code, kDownloadSucceeded);
  EXPECT_EQ(manager().lowestSpeedUrl(), "a.pak");
  // The first notice may come before any byte did; the transfer's own ones carry its rate.
  int measured = 0;
  for (size_t i = 0; i < host_.speeds.size(); ++i) {
    const auto [remaining, speed] = host_.speeds[i];
    EXPECT_GE(speed, 0) << "notice " << i;
    EXPECT_GE(remaining, 0) << "notice " << i;
    measured += speed > 0;
  }
  EXPECT_GE(measured, 1);
  EXPECT_GT(manager().lowestSpeed(), 0);
}

}  // namespace
}  // namespace downloadtest
