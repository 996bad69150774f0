// File downloads against a real HTTP server on loopback: segments, mirrors, answers that must
// not be written, MD5 checks, resume records, pause and the one-download-per-path rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/whole_file.h"
#include "launcher/download/download_manager.h"
#include "launcher/download/segment_layout.h"
#include "tests/launcher_engine/download_test_support.h"
#include "tests/support/http_server.h"

namespace downloadtest {
namespace {

using testsupport::HttpFaultRule;
using testsupport::HttpRequest;
using testsupport::HttpResponse;
using testsupport::HttpServer;

// The tests size their files in multiples of this, so the expected number of requests follows from
// the size: `kSegment + 1` bytes make two segments, `7 * kSegment` make seven.
constexpr int64_t kSegment = kTestSegmentSize;

// Segments are fetched in parallel, so their requests reach the server in no fixed order; both
// sides of a comparison are sorted first. The order is by text, not by offset. Duplicates stay in,
// so a segment asked for twice still makes the comparison fail.
std::vector<std::string> Sorted(std::vector<std::string> texts) {
  std::sort(texts.begin(), texts.end());
  return texts;
}

// The Range header of every segment of a fresh download of `size` bytes.
std::vector<std::string> AllSegmentRanges(int64_t size) {
  std::vector<std::string> ranges;
  // Both ends of a segment are inclusive, as in a Range header: the last segment of a file ends at
  // `size - 1`.
  for (const SegmentInfo& segment : SplitIntoSegments(size, kSegment)) {
    ranges.push_back(RangeHeader(segment.begin, segment.end));
  }
  return Sorted(ranges);
}

// The JSON of a `.cfg` resume record. `entries` goes in as raw text without checks, which lets the
// tests build damaged records as easily as good ones.
std::string RecordText(const std::string& md5, const std::string& entries) {
  return "{\"md5\" : \"" + md5 + "\", \"infoList\" : [" + entries + "]}";
}

// `begin` is the next byte still to fetch and `end` is the segment's last byte, inclusive. A
// finished segment therefore has `begin == end + 1`, for example 0, kSegment, kSegment - 1 for
// segment 0. Nothing is clamped, so impossible values can be written too.
std::string EntryText(int64_t index, int64_t begin, int64_t end) {
  return "{\"index\" : " + std::to_string(index) + ", \"begin\" : " + std::to_string(begin) +
         ", \"end\" : " + std::to_string(end) + "}";
}

// RecordSpeed is a free function with no fixture to write to, so the samples live in a static.
// They outlast a single test, and a test that reads them has to clear them first.
std::vector<std::pair<int32_t, double>>& SpeedSamples() {
  static std::vector<std::pair<int32_t, double>> samples;
  return samples;
}

void RecordSpeed(int32_t user, double bytesPerSecond) { SpeedSamples().emplace_back(user, bytesPerSecond); }

TEST_F(DownloadTest, FileOfSeveralSegmentsArrivesByteExact) {
  // Seven and a half segments give eight ranges: more than may run at once, and a short one at the
  // end.
  const int64_t size = 7 * kSegment + kSegment / 2;
  const std::string bytes = PatternBytes(size, 1);
  const std::string path = Serve("game/big.pak", bytes);
  SpeedSamples().clear();

  manager().DownloadFile("game/big.pak", "update\\game\\big.pak", Md5Text(bytes), size, &RecordOutcome, &RecordSpeed, 7);
  // The last progress report is expected to pair `size` with `size`, so the total has to be known
  // before the pumping starts.
  manager().SetTotalBytes(size);
  ASSERT_TRUE(PumpUntilOutcomes(1));
  // Pumping on after the outcome gives a second report for the same file the chance to show up;
  // the count below would then be 2.
  for (int i = 0; i < 20; ++i) manager().Pump();

  ASSERT_EQ(Outcomes().size(), 1u);
  EXPECT_EQ(Outcomes()[0].user, 7);
  EXPECT_EQ(Outcomes()[0].code, kDownloadSucceeded);
  EXPECT_EQ(Outcomes()[0].urlPath, "game/big.pak");
  EXPECT_EQ(Outcomes()[0].message, "");
  EXPECT_EQ(LocalFileText("update\\game\\big.pak"), bytes);
  EXPECT_EQ(LocalFileText("update\\game\\big.pak.cfg"), "<missing>");
  // Every segment was asked once, never more than five at a time.
  EXPECT_EQ(Sorted(RangesAsked(server_, path)), AllSegmentRanges(size));
  // Eight segments compete for five slots, so a manager without the limit could exceed this bound.
  EXPECT_LE(server_.MaxConcurrentAnswers(), kMaxActiveTransfers);
  EXPECT_EQ(manager().downloadedBytes(), size);
  ASSERT_FALSE(host_.progress.empty());
  EXPECT_EQ(host_.progress.back(), std::make_pair(size, size));
  // Each transfer told its speed to the caller, with the caller's cookie.
  ASSERT_FALSE(SpeedSamples().empty());
  EXPECT_EQ(SpeedSamples().front().first, 7);
}

TEST_F(DownloadTest, AtMostFiveTransfersRunAtOnce) {
  const int64_t size = 7 * kSegment;
  const std::string bytes = PatternBytes(size, 24);
  const std::string path = Serve("a.pak", bytes);
  // Every answer stops after 1000 bytes, so no transfer can finish and free its slot while the
  // test counts.
  server_.AddFault(HttpFaultRule::Stall(path, 1000));

  Download("a.pak", "a.pak", Md5Text(bytes), size);
  ASSERT_TRUE(PumpUntil([&] { return server_.StallCount() == kMaxActiveTransfers; }));
  // Reaching five is not enough: these rounds give the manager the opportunity to start a sixth
  // transfer, which it must not take.
  for (int i = 0; i < 50; ++i) manager().Pump();
  EXPECT_EQ(server_.RequestCount(path), kMaxActiveTransfers);

  // The faults go before the stalls are released. The other way round, the two segments not yet
  // asked for could run into the stall rule themselves.
  server_.ClearFaults();
  server_.ReleaseStalls();
  ASSERT_TRUE(PumpUntilOutcomes(1));
  EXPECT_EQ(Outcomes()[0].code, kDownloadSucceeded);
  EXPECT_EQ(LocalFileText("a.pak"), bytes);
  // The five held requests plus the two that waited: the stalled ones were continued, not asked
  // for again.
  EXPECT_EQ(server_.RequestCount(path), 7);
}

TEST_F(DownloadTest, FailingMirrorHandsOverToTheNext) {
  struct Case {
    const char* name;
    // A function instead of a finished rule, because a rule needs the path and that is only put
    // together inside the loop.
    std::function<HttpFaultRule(std::string)> fault;
  };
  const Case cases[] = {
      {"not found", [](std::string path) { return HttpFaultRule::NotFound(path); }},
      {"server error", [](std::string path) { return HttpFaultRule::ServerError(path); }},
      {"connection dropped before the answer",
       [](std::string path) { return HttpFaultRule::Reset(path, HttpFaultRule::kBeforeHeaders); }},
      {"connection reset after the headers", [](std::string path) { return HttpFaultRule::Reset(path, 0); }},
  };
  // One full segment and one of 100 bytes, which is where the factor 2 in the request counts below
  // comes from.
  const int64_t size = kSegment + 100;
  const std::string bytes = PatternBytes(size, 2);
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Outcomes().clear();
    // Both servers are new in every case, so their request counts start from zero. The outcome is
    // awaited before they go out of scope at the end of the iteration.
    HttpServer failing;
    HttpServer good;
    const std::string path = std::string(kFolder) + "a.pak";
    failing.AddFile(path, bytes);
    failing.AddFault(test.fault(path));
    good.AddFile(path, bytes);
    // The order of the list is the order of trying: the failing server has to come first, or it
    // would never be asked.
    manager().SetMirrors({MirrorOf(failing), MirrorOf(good)});
    // Each case needs its own local path. With a shared one, the second case would find the
    // finished file in place and ask neither server.
    const std::string local = std::string("mirrors\\") + test.name + ".pak";

    Download("a.pak", local, Md5Text(bytes), size);
    ASSERT_TRUE(PumpUntilOutcomes(1));

    ASSERT_EQ(Outcomes().size(), 1u);
    EXPECT_EQ(Outcomes()[0].code, kDownloadSucceeded);
    EXPECT_EQ(LocalFileText(local), bytes);
    // Three attempts per segment on the first mirror, then the second one serves it.
    EXPECT_EQ(failing.RequestCount(path), 3 * 2);
    EXPECT_EQ(good.RequestCount(path), 2);
  }
}

TEST_F(DownloadTest, FailureOnEveryMirrorIsReportedAndTraced) {
  // 1000 bytes fit into one segment, so the request count below is the number of attempts on the
  // only mirror.
  const std::string bytes = PatternBytes(1000, 3);
  const std::string path = Serve("a.pak", bytes);
  server_.AddFault(HttpFaultRule::ServerError(path));

  Download("a.pak", "out\\a.pak", Md5Text(bytes), 1000);
  ASSERT_TRUE(PumpUntilOutcomes(1));

  EXPECT_EQ(Outcomes()[0].code, kDownloadTransferFailed);
  // libcurl's part went well (0), the server answered 500.
  EXPECT_EQ(Outcomes()[0].message, "0,500");
  EXPECT_EQ(server_.RequestCount(path), kAttemptsPerMirror);
  // The error page never reached the file.
  EXPECT_EQ(LocalFileText("out\\a.pak"), "");
  // A failure is logged as one line made of the URL path, a colon and the same message the caller
  // got.
  EXPECT_NE(LocalFileText("save\\dltrace.log").find("a.pak:0,500\n"), std::string::npos);
}

TEST_F(DownloadTest, InitEmptiesTheTraceLog) {
  // The old line is there so that an empty log proves Init cleared it. The file itself stays: a
  // removed one would read as "<missing>".
  ASSERT_TRUE(WriteWholeFile(std::string("save\\dltrace.log"), "an old run\n"));
  manager().Init();
  EXPECT_EQ(LocalFileText("save\\dltrace.log"), "");
}

// A file whose first half is on disk and whose record asks for the rest: answers that are not
// the asked range of the file must leave the file as it was.
TEST_F(DownloadTest, AnswersThatAreNotTheAskedRangeAreNeverWritten) {
  const int64_t size = kSegment;
  const int64_t half = size / 2;
  const std::string bytes = PatternBytes(size, 4);
  // Builds a handler that gives the same answer to every request. It captures by copy because the
  // handler is called long after this lambda's arguments are gone.
  auto answer = [](int status, std::vector<std::pair<std::string, std::string>> headers, std::string body) {
    return [=](const HttpRequest&) { return HttpResponse{status, headers, body}; };
  };
  struct Case {
    const char* name;
    std::function<void(const std::string& path)> arrange;
  };
  const Case cases[] = {
      {"another range", [&](const std::string& path) {
         // The status is the expected 206 and the header is well formed, but it describes bytes
         // 0-99 while the request asked for the second half. Only comparing Content-Range with the
         // request can tell, and writing this body would put the file's start into its middle.
         server_.SetHandler(path, answer(206, {{"Content-Range", "bytes 0-99/" + std::to_string(size)}},
                                         bytes.substr(0, 100)));
       }},
      {"a range without its header",
       [&](const std::string& path) { server_.SetHandler(path, answer(206, {}, bytes.substr(half))); }},
      {"not found with a page", [&](const std::string& path) {
         server_.SetHandler(path, answer(404, {}, "<html>not here</html>"));
       }},
      {"server error with a page",
       [&](const std::string& path) { server_.SetHandler(path, answer(500, {}, "<html>oops</html>")); }},
      {"no content", [&](const std::string& path) { server_.SetHandler(path, answer(204, {}, "")); }},
  };
  int number = 0;
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Outcomes().clear();
    // A name per case keeps handlers, request counts and local files of the cases apart.
    const std::string name = "case" + std::to_string(++number) + ".pak";
    const std::string local = "resumed-" + name;
    // Segment 0 is the whole file here, and its entry says that everything from `half` on is
    // missing. The request thus starts at `half`, which none of the answers matches.
    const std::string record = RecordText(Md5Text(bytes), EntryText(0, half, size - 1));
    ASSERT_TRUE(WriteWholeFile(local, bytes.substr(0, half)));
    ASSERT_TRUE(WriteWholeFile(local + ".cfg", record));
    test.arrange(std::string(kFolder) + name);

    Download(name, local, Md5Text(bytes), size);
    ASSERT_TRUE(PumpUntilOutcomes(1));

    EXPECT_EQ(Outcomes()[0].code, kDownloadTransferFailed) << Outcomes()[0].message;
    // Comparing the whole text catches a changed byte as well as a file that grew or was cut.
    EXPECT_EQ(LocalFileText(local), bytes.substr(0, half));
    EXPECT_EQ(server_.RequestCount(std::string(kFolder) + name), kAttemptsPerMirror);
    // The record still knows where the file stands, for a later run.
    EXPECT_TRUE(manager().HasResumeFile(local, Md5Text(bytes)));
    // The offset from which to go on is still in the record, so the failed attempts did not move
    // it.
    EXPECT_NE(LocalFileText(local + ".cfg").find(std::to_string(half)), std::string::npos);
  }
}

// A mirror that ignores Range answers every segment with the whole file: the first such answer
// fetches the file from offset 0, the file's other segments stop, and the MD5 decides.
TEST_F(DownloadTest, AMirrorIgnoringRangesServesEachFileWholeInOneTransfer) {
  const int64_t size = 3 * kSegment + 10;
  const std::string bytes = PatternBytes(size, 5);
  const std::string smallBytes = PatternBytes(500, 6);
  struct Case {
    const char* name;
    // What a run before left: the file's bytes on disk and its record.
    std::string onDisk;
    // An empty record stands for a fresh download: then nothing is put on disk at all.
    std::string record;
  };
  // Segments 0 and 1 are on disk, but the second half of segment 0 is blanked. This fits the
  // record below: segment 0 is half done, segment 1 has no entry and so counts as complete, and
  // segments 2 and 3 are not started.
  std::string halfDone = bytes.substr(0, 2 * kSegment);
  std::fill(halfDone.begin() + kSegment / 2, halfDone.begin() + kSegment, '\0');
  const Case cases[] = {
      {"a fresh download", "", ""},
      {"a resumed download",
       halfDone,
       RecordText(Md5Text(bytes), EntryText(0, kSegment / 2, kSegment - 1) + "," + EntryText(2, 2 * kSegment, 3 * kSegment - 1) +
                                      "," + EntryText(3, 3 * kSegment, size - 1))},
  };
  int number = 0;
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Outcomes().clear();
    const std::string name = "ignoring" + std::to_string(++number);
    const std::string path = Serve(name + ".pak", bytes);
    const std::string smallPath = Serve(name + "-small.pak", smallBytes);
    server_.AddFault(HttpFaultRule::IgnoreRange(path));
    server_.AddFault(HttpFaultRule::IgnoreRange(smallPath));
    // Both files get something to resume. The small one has 200 of its 500 bytes, so its request
    // starts at 200 while the answer starts at 0; appending that answer at 200 would spoil the
    // file.
    if (!test.record.empty()) {
      ASSERT_TRUE(WriteWholeFile(name + ".pak", test.onDisk));
      ASSERT_TRUE(WriteWholeFile(name + ".pak.cfg", test.record));
      ASSERT_TRUE(WriteWholeFile(name + "-small.pak", smallBytes.substr(0, 200)));
      ASSERT_TRUE(WriteWholeFile(name + "-small.pak.cfg",
                                 RecordText(Md5Text(smallBytes), EntryText(0, 200, 499))));
    }
    // The manager and its counter live on from case to case, so only the difference belongs to
    // this one.
    const int64_t downloadedBefore = manager().downloadedBytes();

    Download(name + "-small.pak", name + "-small.pak", Md5Text(smallBytes), 500, 1);
    Download(name + ".pak", name + ".pak", Md5Text(bytes), size, 2);
    ASSERT_TRUE(PumpUntilOutcomes(2));
    // More rounds after both outcomes, so that a late answer to one of the stopped segments could
    // still do damage or report a file twice.
    for (int i = 0; i < 20; ++i) manager().Pump();

    ASSERT_EQ(Outcomes().size(), 2u);
    for (const FileOutcome& outcome : Outcomes()) EXPECT_EQ(outcome.code, kDownloadSucceeded) << outcome.message;
    EXPECT_EQ(LocalFileText(name + "-small.pak"), smallBytes);
    EXPECT_EQ(LocalFileText(name + ".pak"), bytes);
    EXPECT_EQ(LocalFileText(name + ".pak.cfg"), "<missing>");
    EXPECT_EQ(LocalFileText(name + "-small.pak.cfg"), "<missing>");
    // Each file counts once, whatever was on disk before.
    EXPECT_EQ(manager().downloadedBytes() - downloadedBefore, size + 500);
    // Segments asked for at the same moment may each have been answered, but only one answer
    // was taken, and no segment was asked for again.
    EXPECT_EQ(server_.RequestCount(smallPath), 1);
    // `3 * kSegment + 10` bytes make four segments, so four requests are the most that can go out
    // without a repeat.
    EXPECT_LE(server_.RequestCount(path), 4);
    const std::vector<std::string> ranges = RangesAsked(server_, path);
    // A set drops duplicates: equal sizes mean that no range was asked for twice.
    EXPECT_EQ(std::set<std::string>(ranges.begin(), ranges.end()).size(), ranges.size());
  }
}

// A 200 whose body is not the file is taken like any whole answer; the MD5 check refuses it.
TEST_F(DownloadTest, AWholeAnswerThatIsNotTheFileFailsItsCheck) {
  const int64_t size = 2 * kSegment;
  const std::string bytes = PatternBytes(size, 26);
  // The served bytes have the expected length and differ only in content, so no length check can
  // notice them.
  const std::string path = Serve("a.pak", PatternBytes(size, 27));
  server_.AddFault(HttpFaultRule::IgnoreRange(path));

  Download("a.pak", "a.pak", Md5Text(bytes), size);
  ASSERT_TRUE(PumpUntilOutcomes(1));

  // The reason given is the check and not the transfer, since every answer was accepted as a
  // complete one.
  EXPECT_EQ(Outcomes()[0].code, kDownloadMd5Mismatch);
  EXPECT_EQ(Outcomes()[0].message, kMd5MismatchMessage);
}

TEST_F(DownloadTest, FileWithoutMd5ThatStaysShortIsNoSuccess) {
  // The server's file is shorter than the size the caller expects.
  const std::string bytes = PatternBytes(2000, 25);
  const std::string path = Serve("a.txt", bytes);

  // Without an MD5 the length is the only thing that can tell that the file is not complete.
  Download("a.txt", "a.txt", "", 3000);
  ASSERT_TRUE(PumpUntilOutcomes(1));

  EXPECT_EQ(Outcomes()[0].code, kDownloadTransferFailed);
  // The first request asks for 0-2999 and gets the 2000 bytes there are. What is still missing
  // starts at 2000, past the end of the server's file, and a range like that is answered with 416.
  // The 0 before it says that libcurl itself saw no error.
  EXPECT_EQ(Outcomes()[0].message, "0,416");
  EXPECT_EQ(RangesAsked(server_, path).front(), RangeHeader(0, 2999));
  // The bytes that did arrive stay on disk although the download failed.
  EXPECT_EQ(LocalFileText("a.txt"), bytes);
}

TEST_F(DownloadTest, WrongMd5FetchesTheWholeFileAgainOnEveryAttemptThenFails) {
  const int64_t size = kSegment + 1;
  const std::string served = PatternBytes(size, 7);
  const std::string path = Serve("a.pak", served);
  HttpServer second;
  second.AddFile(path, served);
  manager().SetMirrors({MirrorOf(server_), MirrorOf(second)});

  // The expected MD5 belongs to pattern 8 while both servers hold pattern 7, so no number of
  // fetches can pass the check.
  Download("a.pak", "a.pak", Md5Text(PatternBytes(size, 8)), size);
  ASSERT_TRUE(PumpUntilOutcomes(1));
  // The failure must be final: further rounds may neither start another fetch nor report again.
  for (int i = 0; i < 20; ++i) manager().Pump();

  ASSERT_EQ(Outcomes().size(), 1u);
  EXPECT_EQ(Outcomes()[0].code, kDownloadMd5Mismatch);
  EXPECT_EQ(Outcomes()[0].message, kMd5MismatchMessage);
  // Three whole fetches (two segments each) per mirror.
  EXPECT_EQ(server_.RequestCount(path), 3 * 2);
  // The second mirror gets its full three fetches too, because a mismatch could be the fault of
  // one mirror alone.
  EXPECT_EQ(second.RequestCount(path), 3 * 2);
  // The trace line names the expected MD5 first and the one found on disk after `!=`.
  EXPECT_NE(LocalFileText("save\\dltrace.log").find("a.pak:" + Md5Text(PatternBytes(size, 8)) + "!=" + Md5Text(served)),
            std::string::npos);
}

TEST_F(DownloadTest, MismatchedFileIsFetchedWholeAgain) {
  const std::string bytes = PatternBytes(3000, 9);
  // Atomic because the handler need not run on the test's thread, which reads the count at the
  // end.
  std::atomic<int> answers{0};
  // Answers with the whole file whatever range was asked for. `answers++` gives 0 for the first
  // request, which gets the wrong pattern; later requests get the right bytes.
  server_.SetHandler(std::string(kFolder) + "a.pak", [&](const HttpRequest&) {
    // The first answer is damaged; a cache that served it stale, say.
    return HttpResponse{200, {}, answers++ == 0 ? PatternBytes(3000, 10) : bytes};
  });

  Download("a.pak", "a.pak", Md5Text(bytes), 3000);
  ASSERT_TRUE(PumpUntilOutcomes(1));

  EXPECT_EQ(Outcomes()[0].code, kDownloadSucceeded);
  EXPECT_EQ(LocalFileText("a.pak"), bytes);
  // 3000 bytes are a single segment, so two answers mean one damaged fetch and one good one.
  EXPECT_EQ(answers.load(), 2);
  EXPECT_EQ(LocalFileText("a.pak.cfg"), "<missing>");
}

TEST_F(DownloadTest, RecordResumesOnlyItsUnfinishedSegments) {
  // Four segments, the last one 100 bytes short, so its end comes from the file size and not from
  // the segment size.
  const int64_t size = 4 * kSegment - 100;
  const std::string bytes = PatternBytes(size, 11);
  const std::string path = Serve("a.pak", bytes);
  // Segments 0 and 2 are complete, segment 1 half done, segment 3 not started.
  std::string onDisk = bytes.substr(0, 3 * kSegment);
  // The missing half is blanked, not left correct: if the manager skipped it, the MD5 check would
  // fail.
  std::fill(onDisk.begin() + kSegment + kSegment / 2, onDisk.begin() + 2 * kSegment, '\0');
  ASSERT_TRUE(WriteWholeFile(std::string("a.pak"), onDisk));
  // The record shows both ways to mark a finished segment: segment 0 has an entry whose `begin` is
  // one past its `end`, and segment 2 has no entry at all. Segment 1 continues from its middle and
  // segment 3 from its start.
  ASSERT_TRUE(WriteWholeFile(std::string("a.pak.cfg"),
                             RecordText(Md5Text(bytes), EntryText(0, kSegment, kSegment - 1) + "," +
                                                          EntryText(1, kSegment + kSegment / 2, 2 * kSegment - 1) +
                                                          "," + EntryText(3, 3 * kSegment, size - 1))));

  Download("a.pak", "a.pak", Md5Text(bytes), size);
  ASSERT_TRUE(PumpUntilOutcomes(1));

  EXPECT_EQ(Outcomes()[0].code, kDownloadSucceeded);
  EXPECT_EQ(LocalFileText("a.pak"), bytes);
  // Exactly two requests, and each starts at its entry's `begin`; finished segments cause none.
  EXPECT_EQ(Sorted(RangesAsked(server_, path)),
            Sorted({RangeHeader(kSegment + kSegment / 2, 2 * kSegment - 1), RangeHeader(3 * kSegment, size - 1)}));
  // The bytes found on disk count at once and go to the install log.
  const int64_t present = size - (kSegment / 2) - (size - 3 * kSegment);
  // Four segments less 100 bytes, minus half a segment, minus the last one of kSegment - 100,
  // leaves two and a half segments. The list has one element, so the amount is reported a single
  // time.
  EXPECT_EQ(host_.storedSizes, std::vector<int64_t>{present});
  // The two and a half segments found on disk plus the fetched remainder give the file size, with
  // nothing counted twice.
  EXPECT_EQ(manager().downloadedBytes(), size);
}

TEST_F(DownloadTest, RecordThatCannotBeTrustedMeansStartingOver) {
  const int64_t size = 3 * kSegment - 7;
  const std::string bytes = PatternBytes(size, 12);
  const std::string md5 = Md5Text(bytes);
  // Valid in itself: segment 0 is finished, segment 1 has its first five bytes and segment 2 is
  // not started. Cases built on it spoil one thing only, so a refusal can be put down to that.
  const std::string good = EntryText(1, kSegment + 5, 2 * kSegment - 1) + "," + EntryText(2, 2 * kSegment, size - 1);
  struct Case {
    const char* name;
    std::string record;
    // By default the file on disk is as long as the good record implies, so that the record alone
    // is at fault. `nullopt` means that no local file is written.
    std::optional<int64_t> localLength = 2 * kSegment;
  };
  // Several cases sit just past a limit. For segment 1 a `begin` of `2 * kSegment` would still be
  // legal and mean finished; one more is not. Three copies of the good list make six entries for a
  // file of three segments.
  const Case cases[] = {
      {"another file's record", RecordText(Md5Text("other"), good)},
      {"not JSON", "{\"md5\" : \"" + md5 + "\", \"infoList\" : ["},
      {"an index outside the file", RecordText(md5, EntryText(7, 7 * kSegment, 8 * kSegment - 1))},
      {"a negative index", RecordText(md5, EntryText(-1, 0, kSegment - 1))},
      {"a begin before its segment", RecordText(md5, EntryText(1, 10, 2 * kSegment - 1))},
      {"a begin past its segment", RecordText(md5, EntryText(1, 2 * kSegment + 1, 2 * kSegment - 1))},
      {"an end that is not its segment's", RecordText(md5, EntryText(1, kSegment, 2 * kSegment + 5))},
      {"a segment twice", RecordText(md5, good + "," + EntryText(2, 2 * kSegment, size - 1))},
      {"numbers as text", RecordText(md5, "{\"index\" : 1, \"begin\" : \"65536\", \"end\" : 131071}")},
      {"a number beyond 64 bits", RecordText(md5, "{\"index\" : 1, \"begin\" : 1e30, \"end\" : 131071}")},
      {"a list that is no array", "{\"md5\" : \"" + md5 + "\", \"infoList\" : {\"index\" : 1}}"},
      {"an entry that is no object", RecordText(md5, "5")},
      {"more entries than segments", RecordText(md5, good + "," + good + "," + good)},
      {"a local file longer than the file", RecordText(md5, good), size + 10},
      {"no local file", RecordText(md5, good), std::nullopt},
  };
  int number = 0;
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Outcomes().clear();
    const std::string name = "bad" + std::to_string(++number) + ".pak";
    const std::string path = Serve(name, bytes);
    if (test.localLength) {
      // Filled with pattern 13 while the real file is pattern 12: any byte kept from this file
      // would make the MD5 check fail.
      ASSERT_TRUE(WriteWholeFile(name, PatternBytes(*test.localLength, 13)));
    }
    // The record is written even when there is no local file, which is what the last case is
    // about.
    ASSERT_TRUE(WriteWholeFile(name + ".cfg", test.record));

    Download(name, name, md5, size);
    ASSERT_TRUE(PumpUntilOutcomes(1));

    EXPECT_EQ(Outcomes()[0].code, kDownloadSucceeded);
    EXPECT_EQ(LocalFileText(name), bytes);
    // Every segment is fetched from its own start and only once, so nothing in the record was
    // used, not even the entries that were valid.
    EXPECT_EQ(Sorted(RangesAsked(server_, path)), AllSegmentRanges(size));
    EXPECT_EQ(LocalFileText(name + ".cfg"), "<missing>");
  }
}

TEST_F(DownloadTest, CompleteFileWithAFinishedRecordIsNotFetchedAgain) {
  const int64_t size = 2 * kSegment;
  const std::string bytes = PatternBytes(size, 14);
  const std::string path = Serve("a.pak", bytes);
  ASSERT_TRUE(WriteWholeFile(std::string("a.pak"), bytes));
  // Segment 1 is listed as finished, with `begin` one past `end`, and segment 0 is not listed.
  // That leaves nothing to fetch, as after a run that ended between the last byte and the removal
  // of the record.
  ASSERT_TRUE(WriteWholeFile(std::string("a.pak.cfg"),
                             RecordText(Md5Text(bytes), EntryText(1, 2 * kSegment, 2 * kSegment - 1))));

  Download("a.pak", "a.pak", Md5Text(bytes), size);
  ASSERT_TRUE(PumpUntilOutcomes(1));

  ASSERT_EQ(Outcomes().size(), 1u);
  EXPECT_EQ(Outcomes()[0].code, kDownloadSucceeded);
  // The bytes on disk only have to pass the MD5 check; the leftover record is then removed.
  EXPECT_EQ(server_.RequestCount(path), 0);
  EXPECT_EQ(LocalFileText("a.pak"), bytes);
  EXPECT_EQ(LocalFileText("a.pak.cfg"), "<missing>");
}

TEST_F(DownloadTest, FilesThatNeedNoTransferAreDoneWithoutOne) {
  const std::string present = PatternBytes(5000, 15);
  const std::string emptyMd5 = Md5Text("");
  struct Case {
    const char* name;
    std::string localPath;
    // What is on disk before the download; `nullopt` means no file.
    std::optional<std::string> existing;
    std::string md5;
    int64_t size;
    int32_t code;
    std::string message;
    std::string fileAfter;
  };
  // Size 0 makes an empty file, and its folders, without asking a server; stale content is cut
  // away. A wrong MD5 for size 0 and a size that cannot be planned both end with no file on disk.
  const Case cases[] = {
      {"a file already in place", "here.pak", present, Md5Text(present), 5000, kDownloadSucceeded, "", present},
      {"an empty file without MD5", "new\\deep\\empty.txt", std::nullopt, "", 0, kDownloadSucceeded, "", ""},
      {"an empty file with its MD5", "empty.txt", "stale bytes", emptyMd5, 0, kDownloadSucceeded, "", ""},
      {"a size of 0 with another file's MD5", "zero.pak", std::nullopt, Md5Text(present), 0, kDownloadMd5Mismatch,
       kMd5MismatchMessage, "<missing>"},
      {"a size beyond any plan", "huge.pak", std::nullopt, Md5Text(present), INT64_MAX, kDownloadIncomplete,
       "size too large:" + std::to_string(INT64_MAX), "<missing>"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Outcomes().clear();
    host_.storedSizes.clear();
    if (test.existing) {
      ASSERT_TRUE(WriteWholeFile(test.localPath, *test.existing));
    }

    // The server has no `x.pak`. A request made by mistake would be recorded there and fail the
    // check after the loop.
    Download("x.pak", test.localPath, test.md5, test.size);
    // A file of the right size is digested off the worker: its outcome comes with a Pump.
    ASSERT_TRUE(PumpUntilOutcomes(1));

    ASSERT_EQ(Outcomes().size(), 1u);
    EXPECT_EQ(Outcomes()[0].code, test.code);
    EXPECT_EQ(Outcomes()[0].message, test.message);
    EXPECT_EQ(LocalFileText(test.localPath), test.fileAfter);
  }
  EXPECT_TRUE(server_.Requests().empty());

  // Now a file that does need a transfer, but with no mirror to get it from.
  manager().SetMirrors({});
  Outcomes().clear();
  Download("x.pak", "x.pak", Md5Text(present), 5000);
  // There is no pumping before this check: the refusal must have been reported by the time
  // Download returns.
  ASSERT_EQ(Outcomes().size(), 1u);
  EXPECT_EQ(Outcomes()[0].code, kDownloadIncomplete);
  EXPECT_EQ(Outcomes()[0].message, kNoMirrorMessage);
}

TEST_F(DownloadTest, AnAttemptThatMadeSteadyProgressDoesNotUseUpTheMirror) {
  const std::string bytes = PatternBytes(kSegment, 16);
  const std::string path = Serve("a.pak", bytes);
  // Each answer breaks off after 12000 bytes, more than an eighth of what the segment has left.
  for (int nth = 1; nth <= 4; ++nth) server_.AddFault(HttpFaultRule::CutShort(path, 12000, nth));

  // Four answers are cut short, one more than the three attempts a mirror gets. The download can
  // only succeed if attempts with good progress are not counted against the mirror. The fifth
  // answer has no fault and completes the file.
  Download("a.pak", "a.pak", Md5Text(bytes), kSegment);
  ASSERT_TRUE(PumpUntilOutcomes(1));

  EXPECT_EQ(Outcomes()[0].code, kDownloadSucceeded);
  EXPECT_EQ(LocalFileText("a.pak"), bytes);
  // Each attempt goes on where the last one stopped.
  EXPECT_EQ(RangesAsked(server_, path),
            (std::vector<std::string>{RangeHeader(0, kSegment - 1), RangeHeader(12000, kSegment - 1),
                                      RangeHeader(24000, kSegment - 1), RangeHeader(36000, kSegment - 1),
                                      RangeHeader(48000, kSegment - 1)}));
}

TEST_F(DownloadTest, AMirrorThatDropsEveryConnectionAfterAFewBytesIsLeftAfterItsAttempts) {
  const std::string bytes = PatternBytes(kSegment, 28);
  const std::string path = std::string(kFolder) + "a.pak";
  HttpServer dropping;
  dropping.AddFile(path, bytes);
  // The rule has no number, so every answer breaks off. 100 bytes are too little progress to make
  // up for the failed attempt.
  dropping.AddFault(HttpFaultRule::CutShort(path, 100));
  server_.AddFile(path, bytes);
  struct Case {
    const char* name;
    std::vector<std::string> mirrors;
    int32_t code;
  };
  const Case cases[] = {
      {"with a mirror after it", {MirrorOf(dropping), MirrorOf(server_)}, kDownloadSucceeded},
      {"as the only mirror", {MirrorOf(dropping)}, kDownloadTransferFailed},
  };
  int number = 0;
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Outcomes().clear();
    // This server is shared by both cases, so the count from before is subtracted.
    const int droppedBefore = dropping.RequestCount(path);
    manager().SetMirrors(test.mirrors);
    // A new path per case: otherwise the second case would find the file completed by the first.
    const std::string local = "dropped" + std::to_string(++number) + ".pak";

    Download("a.pak", local, Md5Text(bytes), kSegment);
    ASSERT_TRUE(PumpUntilOutcomes(1));

    EXPECT_EQ(Outcomes()[0].code, test.code) << Outcomes()[0].message;
    EXPECT_EQ(dropping.RequestCount(path) - droppedBefore, kAttemptsPerMirror);
  }
  // The next mirror went on from what the dropping one had delivered.
  EXPECT_EQ(RangesAsked(server_, path), std::vector<std::string>{RangeHeader(3 * 100, kSegment - 1)});
  // Written by the first case, in which two mirrors each delivered a part of the same segment.
  EXPECT_EQ(LocalFileText("dropped1.pak"), bytes);
  // Outcomes was cleared for the second case, so this is the failure with one mirror. `rfind(text,
  // 0) == 0` tests for a prefix. 18 is libcurl's code for a partial file and 206 the status; more
  // detail follows after the comma.
  EXPECT_EQ(Outcomes()[0].message.rfind("18,206,", 0), 0u) << Outcomes()[0].message;
}

TEST_F(DownloadTest, AttemptsWithoutProgressUseUpTheMirror) {
  const std::string bytes = PatternBytes(kSegment, 17);
  const std::string path = Serve("a.pak", bytes);
  // The headers arrive with 206 but no byte of the body does, so the attempts bring nothing at
  // all.
  server_.AddFault(HttpFaultRule::CutShort(path, 0));

  Download("a.pak", "a.pak", Md5Text(bytes), kSegment);
  ASSERT_TRUE(PumpUntilOutcomes(1));

  EXPECT_EQ(Outcomes()[0].code, kDownloadTransferFailed);
  EXPECT_EQ(Outcomes()[0].message.rfind("18,206", 0), 0u) << Outcomes()[0].message;
  EXPECT_EQ(server_.RequestCount(path), kAttemptsPerMirror);
}

TEST_F(DownloadTest, SecondDownloadOfAPathWaitsForTheFirst) {
  const int64_t size = 3 * kSegment;
  const std::string first = PatternBytes(size, 18);
  const std::string second = PatternBytes(size, 19);
  const std::string firstPath = Serve("first.pak", first);
  const std::string secondPath = Serve("second.pak", second);

  // The same file twice: the second finds it in place.
  Download("first.pak", "same.pak", Md5Text(first), size, 1);
  // Held back until the first has finished, and then checked against the file on disk, whose MD5
  // already fits.
  Download("first.pak", "same.pak", Md5Text(first), size, 2);
  // Another version for one path: it follows the first instead of writing between its segments.
  Download("first.pak", "shared.pak", Md5Text(first), size, 3);
  // The leading `.\` spells the same path differently. If paths were compared as plain text, both
  // downloads would write into one file at the same time.
  Download("second.pak", ".\\shared.pak", Md5Text(second), size, 4);
  ASSERT_TRUE(PumpUntilOutcomes(4));

  for (const FileOutcome& outcome : Outcomes()) EXPECT_EQ(outcome.code, kDownloadSucceeded) << outcome.user;
  // Three segments for `same.pak` and three for `shared.pak`. The download with user 2 adds none.
  EXPECT_EQ(server_.RequestCount(firstPath), 2 * 3);
  EXPECT_EQ(LocalFileText("same.pak"), first);
  // The later download runs last, so its version is the one that stays.
  EXPECT_EQ(LocalFileText("shared.pak"), second);
}

TEST_F(DownloadTest, PausedManagerStartsNothingUntilResumed) {
  const int64_t size = 2 * kSegment;
  const std::string bytes = PatternBytes(size, 20);
  const std::string path = Serve("a.pak", bytes);

  // Paused before the download is queued, so not even a first request may go out.
  manager().Pause();
  Download("a.pak", "a.pak", Md5Text(bytes), size);
  manager().SetTotalBytes(size);
  for (int i = 0; i < 100; ++i) manager().Pump();
  EXPECT_TRUE(manager().IsPaused());
  EXPECT_TRUE(server_.Requests().empty());
  // The total is set by now, and still no progress is reported while paused.
  EXPECT_TRUE(host_.progress.empty());

  manager().Resume();
  // The host is told about the resume a single time.
  EXPECT_EQ(host_.resumed, 1);
  ASSERT_TRUE(PumpUntilOutcomes(1));
  EXPECT_EQ(Outcomes()[0].code, kDownloadSucceeded);
  EXPECT_EQ(LocalFileText("a.pak"), bytes);
}

// A transfer stalled by the server, paused by `pause`, then let go by the server: nothing comes
// in until the resume, and then the rest comes on the same request, counted once.
class DownloadPauseTest : public DownloadTest {
 protected:
  void ExpectPauseHolds(const std::function<void()>& pause) {
    // 1 MiB is more than the 300000 bytes of the file, so there is one segment and one request,
    // and the byte counts below belong to that transfer alone.
    manager().SetSegmentSizeForTesting(int64_t{1} << 20);
    const int64_t size = 300000;
    const std::string bytes = PatternBytes(size, 21);
    const std::string path = Serve("a.pak", bytes);
    server_.AddFault(HttpFaultRule::Stall(path, 20000));

    Download("a.pak", "a.pak", Md5Text(bytes), size);
    // The server must have reached its stall before it is released.
    ASSERT_TRUE(PumpUntil([&] { return manager().downloadedBytes() == 20000 && server_.StallCount() == 1; }));
    // The pause has to come before the release; otherwise the rest of the body could arrive while
    // the manager still accepts it.
    pause();
    server_.ReleaseStalls();
    // The server is free to send now, so these rounds would take in the remaining 280000 bytes if
    // the pause did not hold.
    for (int i = 0; i < 200; ++i) manager().Pump();
    EXPECT_EQ(manager().downloadedBytes(), 20000);
    EXPECT_TRUE(Outcomes().empty());

    manager().Resume();
    ASSERT_TRUE(PumpUntilOutcomes(1));
    EXPECT_EQ(Outcomes()[0].code, kDownloadSucceeded);
    EXPECT_EQ(LocalFileText("a.pak"), bytes);
    EXPECT_EQ(manager().downloadedBytes(), size) << "the held bytes are counted once";
    // The paused connection itself was continued. Dropping it and asking for the rest would make
    // this 2.
    EXPECT_EQ(server_.RequestCount(path), 1);
  }
};

TEST_F(DownloadPauseTest, PauseHoldsARunningTransfer) {
  ExpectPauseHolds([&] { manager().Pause(); });
}

// Paused, continued and paused again before the next step: the transfer still holds.
TEST_F(DownloadPauseTest, APauseRightAfterAContinueHoldsTheTransfer) {
  // No Pump runs between the three calls, so the manager sees only their combined effect at its
  // next step.
  ExpectPauseHolds([&] {
    manager().Pause();
    manager().Resume();
    manager().Pause();
  });
}

TEST_F(DownloadTest, CancelledDownloadKeepsItsProgressForALaterRun) {
  const int64_t size = kSegment;
  const std::string bytes = PatternBytes(size, 22);
  const std::string path = Serve("a.pak", bytes);
  // Only the first request stalls; the second download must get its answer through.
  server_.AddFault(HttpFaultRule::Stall(path, 30000, 1));

  Download("a.pak", "a.pak", Md5Text(bytes), size);
  // Waiting for both conditions fixes the offset: 30000 bytes have been taken in and the server
  // sends no more, so the later range is predictable.
  ASSERT_TRUE(PumpUntil([&] { return manager().downloadedBytes() == 30000 && server_.StallCount() == 1; }));
  manager().CancelAll(0);
  for (int i = 0; i < 20; ++i) manager().Pump();
  // A cancelled download does not call back, neither as success nor as failure.
  EXPECT_TRUE(Outcomes().empty());
  server_.ReleaseStalls();

  Download("a.pak", "a.pak", Md5Text(bytes), size);
  ASSERT_TRUE(PumpUntilOutcomes(1));
  EXPECT_EQ(Outcomes()[0].code, kDownloadSucceeded);
  EXPECT_EQ(LocalFileText("a.pak"), bytes);
  // The second request starts at 30000, so the cancel left both the partial file and a record of
  // it behind.
  EXPECT_EQ(RangesAsked(server_, path),
            (std::vector<std::string>{RangeHeader(0, size - 1), RangeHeader(30000, size - 1)}));
}

TEST_F(DownloadTest, ASegmentThatFailsForGoodKeepsItsProgressForALaterRun) {
  const int64_t size = kSegment;
  const std::string bytes = PatternBytes(size, 24);
  const std::string path = Serve("a.pak", bytes);
  // The first answer breaks off after 30000 bytes; every later one fails without a byte.
  server_.AddFault(HttpFaultRule::CutShort(path, 30000, 1));
  // This rule matches the first request as well; the cut-short rule, added before it, has to take
  // precedence there.
  server_.AddFault(HttpFaultRule::ServerError(path));

  Download("a.pak", "a.pak", Md5Text(bytes), size);
  ASSERT_TRUE(PumpUntilOutcomes(1));
  EXPECT_NE(Outcomes()[0].code, kDownloadSucceeded);
  server_.ClearFaults();

  Download("a.pak", "a.pak", Md5Text(bytes), size);
  // Outcomes is not cleared between the runs: the failure is still at index 0, so two are awaited
  // and the second is read.
  ASSERT_TRUE(PumpUntilOutcomes(2));
  EXPECT_EQ(Outcomes()[1].code, kDownloadSucceeded);
  EXPECT_EQ(LocalFileText("a.pak"), bytes);
  // Only the last request is looked at, because the failed attempts of the first run are in the
  // list too.
  EXPECT_EQ(RangesAsked(server_, path).back(), RangeHeader(30000, size - 1));
}

TEST_F(DownloadTest, LocalFileThatCannotBeOpenedIsReported) {
  const std::string bytes = PatternBytes(100, 23);
  const std::string path = Serve("a.pak", bytes);
  // A file stands where the download's folder would have to be.
  ASSERT_TRUE(WriteWholeFile(std::string("blocker"), "a file"));

  // `blocker` is a file, so no folder of that name can be made and the open must fail.
  Download("a.pak", "blocker\\a.pak", Md5Text(bytes), 100);
  ASSERT_TRUE(PumpUntilOutcomes(1));

  EXPECT_EQ(Outcomes()[0].code, kDownloadOpenFailed);
  // Only the start of the message is compared; the error number after it depends on the system.
  EXPECT_EQ(Outcomes()[0].message.rfind("open:(blocker\\a.pak) failed,errno:", 0), 0u) << Outcomes()[0].message;
  // The local file is opened before anything is asked of the server, so this failure costs no
  // request.
  EXPECT_EQ(server_.RequestCount(path), 0);
}

}  // namespace
}  // namespace downloadtest
