// The loopback test server, driven by libcurl as the launcher drives its content servers.
#include "tests/support/http_server.h"

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <strings.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <list>
#include <thread>

#include "tests/support/test_dirs.h"

namespace testsupport {
namespace {

// The i / 251 term keeps the bytes from repeating every 256: byte 0 is 0, but byte 256 is (1792 +
// 1) & 0xFF = 1. A body served from an offset wrong by 256 therefore does not compare equal.
std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return bytes;
}

// The outcome of one request. The transfer result and the HTTP status are separate: a 404 that
// arrives whole still has CURLE_OK. A newConnections of 0 means that the request reused an open
// connection.
struct Fetched {
  CURLcode code = CURLE_OK;
  long status = 0;
  std::string body;
  std::string headers;
  long newConnections = 0;

  // The value of the first header line of that name in the answer, empty when there is none.
  std::string Header(const std::string& name) const {
    size_t start = 0;
    while (start < headers.size()) {
      size_t end = headers.find("\r\n", start);
      if (end == std::string::npos) end = headers.size();
      const std::string line = headers.substr(start, end - start);
      // Names match without regard to case, and the colon must follow at once, so asking for
      // "Content" does not find "Content-Length".
      if (line.size() > name.size() && strncasecmp(line.c_str(), name.c_str(), name.size()) == 0 &&
          line[name.size()] == ':') {
        return line.substr(line.find_first_not_of(' ', name.size() + 1));
      }
      start = end + 2;
    }
    return {};
  }
};

// The libcurl write callback for both bodies and header lines. It has to return the full byte
// count, since libcurl aborts the transfer on any other number.
size_t Append(char* data, size_t size, size_t count, void* target) {
  static_cast<std::string*>(target)->append(data, size * count);
  return size * count;
}

// One libcurl easy handle; requests made through the same client reuse its connection.
class Client {
 public:
  Client() : curl_(curl_easy_init()) {}
  ~Client() {
    curl_easy_cleanup(curl_);
    curl_slist_free_all(headerList_);
  }

  Fetched Get(const std::string& url, const std::string& range = "") {
    Prepare(url);
    // Sent as a plain header because CURLOPT_RANGE puts "bytes=" in front by itself, and the tests
    // also need units and forms it could not express, such as "items=0-9". It must come after
    // Prepare, which frees the list.
    if (!range.empty()) headerList_ = curl_slist_append(headerList_, ("Range: " + range).c_str());
    return Perform();
  }

  Fetched Head(const std::string& url) {
    Prepare(url);
    // Makes it a HEAD request, so libcurl does not wait for the body that Content-Length
    // announces.
    curl_easy_setopt(curl_, CURLOPT_NOBODY, 1L);
    return Perform();
  }

  Fetched Post(const std::string& url, const std::string& body) {
    Prepare(url);
    headerList_ = curl_slist_append(headerList_, "Content-Type: application/json");
    // The size has to be set before COPYPOSTFIELDS, which otherwise measures the body with strlen.
    // Pattern's first byte is 0, so such a body would be sent as empty.
    curl_easy_setopt(curl_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(curl_, CURLOPT_COPYPOSTFIELDS, body.c_str());
    return Perform();
  }

 private:
  // Brings the handle back to a known state, so that no option, header or received byte of the
  // previous request leaks into the next. The reset comes before the header list is freed, so the
  // handle no longer refers to it by then.
  void Prepare(const std::string& url) {
    curl_easy_reset(curl_);  // keeps the open connections
    fetched_ = {};
    curl_slist_free_all(headerList_);
    headerList_ = nullptr;
    curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
    // Without this libcurl would resolve "/../" itself, and the server would not see the path the
    // folder test sends.
    curl_easy_setopt(curl_, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(curl_, CURLOPT_TIMEOUT, 120L);  // an upper bound only
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, Append);
    curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &fetched_.body);
    curl_easy_setopt(curl_, CURLOPT_HEADERFUNCTION, Append);
    curl_easy_setopt(curl_, CURLOPT_HEADERDATA, &fetched_.headers);
  }

  // The header list is attached here because appending to an empty list yields a new head pointer,
  // known only after Get or Post has added its headers. The caller receives a copy, as the next
  // Prepare clears fetched_.
  Fetched Perform() {
    curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, headerList_);
    fetched_.code = curl_easy_perform(curl_);
    curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &fetched_.status);
    curl_easy_getinfo(curl_, CURLINFO_NUM_CONNECTS, &fetched_.newConnections);
    return fetched_;
  }

  CURL* curl_;
  // Owned by the client and kept alive through the transfer, because libcurl does not copy the
  // list.
  curl_slist* headerList_ = nullptr;
  Fetched fetched_;
};

// Each test gets its own server holding 1000 patterned bytes at /data.bin. The client is declared
// last and so destroyed first, which closes its connections before the server goes away.
class HttpServerTest : public testing::Test {
 protected:
  HttpServerTest() : data_(Pattern(1000)) { server_.AddFile("/data.bin", data_); }

  HttpServer server_;
  std::string data_;
  Client client_;
};

// A satisfiable range gives 206, one starting at or past the end gives 416 with an empty body, and
// anything malformed, multiple or in another unit falls back to the whole body. An end beyond the
// file is clamped: 900-5000 yields 999 - 900 + 1 = 100 bytes.
TEST_F(HttpServerTest, AnswersSingleByteRanges) {
  struct Case {
    const char* range;
    long status;
    size_t first;
    size_t count;
    const char* contentRange;
  } cases[] = {
      {"", 200, 0, 1000, ""},
      {"bytes=0-99", 206, 0, 100, "bytes 0-99/1000"},
      {"bytes=990-", 206, 990, 10, "bytes 990-999/1000"},
      {"bytes=900-5000", 206, 900, 100, "bytes 900-999/1000"},
      {"bytes=999-999", 206, 999, 1, "bytes 999-999/1000"},
      {"bytes=-10", 206, 990, 10, "bytes 990-999/1000"},
      {"bytes=1000-", 416, 0, 0, "bytes */1000"},
      {"bytes=5000-6000", 416, 0, 0, "bytes */1000"},
      {"bytes=5-2", 200, 0, 1000, ""},      // malformed: ignored
      {"bytes=0-1,5-6", 200, 0, 1000, ""},  // several ranges: the whole body
      {"items=0-9", 200, 0, 1000, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.range);
    Fetched got = client_.Get(server_.Url("/data.bin"), c.range);
    EXPECT_EQ(got.code, CURLE_OK);
    EXPECT_EQ(got.status, c.status);
    EXPECT_EQ(got.body, data_.substr(c.first, c.count));
    EXPECT_EQ(got.Header("Content-Range"), c.contentRange);
  }
  // Every answer above went over the first connection.
  EXPECT_EQ(server_.RequestCount("/data.bin"), static_cast<int>(std::size(cases)));
}

TEST_F(HttpServerTest, ServesAFolderOverOneKeptAliveConnection) {
  const std::string folder = TestDir() + "/content";
  std::filesystem::create_directories(folder + "/sub");
  const std::string large = Pattern(300 * 1024);
  std::ofstream(folder + "/sub/a b.bin", std::ios::binary) << large;
  // This file really exists one level above the served folder, so the 404 answers below show a
  // refusal and not mere absence.
  std::ofstream(TestDir() + "/secret.txt") << "outside";
  server_.ServeFolder(folder);

  Fetched whole = client_.Get(server_.Url("/sub/a%20b.bin"));
  EXPECT_EQ(whole.status, 200);
  EXPECT_EQ(whole.body, large);
  EXPECT_EQ(whole.newConnections, 1);

  Fetched tail = client_.Get(server_.Url("/sub/a%20b.bin"), "bytes=100000-");
  // Of 300 * 1024 = 307200 bytes, 207200 remain from offset 100000. The 0 new connections show
  // that the first answer left its connection usable.
  EXPECT_EQ(tail.status, 206);
  EXPECT_EQ(tail.body, large.substr(100000));
  EXPECT_EQ(tail.newConnections, 0);

  Fetched head = client_.Head(server_.Url("/sub/a%20b.bin"));
  EXPECT_EQ(head.status, 200);
  EXPECT_EQ(head.Header("Content-Length"), std::to_string(large.size()));
  EXPECT_EQ(head.body, "");
  EXPECT_EQ(head.newConnections, 0);

  // The in-memory file is still there beside the folder; nothing above the folder is.
  EXPECT_EQ(client_.Get(server_.Url("/data.bin")).body, data_);
  EXPECT_EQ(client_.Get(server_.Url("/../secret.txt")).status, 404);
  // The same escape with encoded dots, which catches a check made before the path is decoded.
  EXPECT_EQ(client_.Get(server_.Url("/%2e%2e/secret.txt")).status, 404);
  EXPECT_EQ(client_.Get(server_.Url("/sub")).status, 404);
  EXPECT_EQ(client_.Get(server_.Url("/missing")).status, 404);
}

TEST_F(HttpServerTest, RecordsEveryRequestAndAnswersHandlers) {
  server_.SetHandler("/gate", [](const HttpRequest& request) {
    return HttpResponse{201, {{"X-Echo", request.query}}, "{\"ok\":" + request.body + "}"};
  });

  Fetched answered = client_.Post(server_.Url("/gate?game=zeph&n=2"), "[1,2]");
  EXPECT_EQ(answered.status, 201);
  EXPECT_EQ(answered.body, "{\"ok\":[1,2]}");
  EXPECT_EQ(answered.Header("X-Echo"), "game=zeph&n=2");
  client_.Get(server_.Url("/data.bin"), "bytes=10-19");
  // A body large enough that libcurl first asks whether to send it (Expect: 100-continue).
  const std::string large = Pattern(2 << 20);
  EXPECT_EQ(client_.Post(server_.Url("/gate"), large).status, 201);

  const std::vector<HttpRequest> requests = server_.Requests();
  // The large post counts once, although libcurl may ask for permission before sending its body.
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].path, "/gate");
  EXPECT_EQ(requests[0].query, "game=zeph&n=2");
  EXPECT_EQ(requests[0].body, "[1,2]");
  // Sent as "Content-Type" and looked up in lower case, so the request's header lookup must ignore
  // case too.
  EXPECT_EQ(requests[0].Header("content-type"), "application/json");
  EXPECT_EQ(requests[1].method, "GET");
  EXPECT_EQ(requests[1].range, "bytes=10-19");
  EXPECT_EQ(requests[1].query, "");
  EXPECT_EQ(requests[2].body, large);
  EXPECT_EQ(server_.RequestCount("/gate"), 2);
  EXPECT_EQ(server_.RequestsFor("/data.bin").size(), 1u);
  // Both requests have already been answered, so the condition holds on entry.
  EXPECT_TRUE(server_.WaitForRequests("/gate", 2));
}

TEST_F(HttpServerTest, StatusFaultsHitTheChosenRequests) {
  server_.AddFault(HttpFaultRule::NotFound("/data.bin", 2));
  server_.AddFault(HttpFaultRule::ServerError("/mirror/*"));
  server_.AddFile("/mirror/a", "a");
  server_.AddFile("/mirror/b", "b");

  EXPECT_EQ(client_.Get(server_.Url("/data.bin")).status, 200);
  EXPECT_EQ(client_.Get(server_.Url("/data.bin")).status, 404);
  EXPECT_EQ(client_.Get(server_.Url("/data.bin")).status, 200);
  EXPECT_EQ(client_.Get(server_.Url("/mirror/a")).status, 500);
  EXPECT_EQ(client_.Get(server_.Url("/mirror/b")).status, 500);

  server_.ClearFaults();
  EXPECT_EQ(client_.Get(server_.Url("/mirror/a")).body, "a");
}

// The client must tell from the 200 that its range was not honoured, since the body starts at byte
// 0 and not at 500.
TEST_F(HttpServerTest, IgnoredRangeAnswersTheWholeBody) {
  server_.AddFault(HttpFaultRule::IgnoreRange("/data.bin"));
  Fetched got = client_.Get(server_.Url("/data.bin"), "bytes=500-");
  EXPECT_EQ(got.status, 200);
  EXPECT_EQ(got.body, data_);
  EXPECT_EQ(got.Header("Content-Range"), "");
}

// Each rule breaks the first matching request, and the next one must succeed. Announcing 1050
// bytes and sending 1000 fails the transfer after all 1000 have arrived, while announcing 950 lets
// libcurl stop there and report success. A reset may discard bytes already on their way, so
// anything from 0 to 300 is accepted.
TEST_F(HttpServerTest, BrokenBodiesFailTheTransferAndTheServerGoesOn) {
  struct Case {
    const char* name;
    HttpFaultRule rule;
    bool transferFails;
    size_t bodyAtMost;
    size_t bodyAtLeast;
  } cases[] = {
      {"cut short", HttpFaultRule::CutShort("/data.bin", 300, 1), true, 300, 300},
      {"longer length", HttpFaultRule::WrongLength("/data.bin", 50, 1), true, 1000, 1000},
      {"shorter length", HttpFaultRule::WrongLength("/data.bin", -50, 1), false, 950, 950},
      {"reset", HttpFaultRule::Reset("/data.bin", 300, 1), true, 300, 0},
      {"reset before headers", HttpFaultRule::Reset("/data.bin", HttpFaultRule::kBeforeHeaders, 1),
       true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the previous case's rule. The new rule has to count from its own addition, because
    // /data.bin has been requested in earlier rounds.
    server_.ClearFaults();
    server_.AddFault(c.rule);
    Client fresh;  // libcurl would retry a request that died on a reused connection
    Fetched broken = fresh.Get(server_.Url("/data.bin"));
    EXPECT_EQ(broken.code != CURLE_OK, c.transferFails) << curl_easy_strerror(broken.code);
    EXPECT_LE(broken.body.size(), c.bodyAtMost);
    EXPECT_GE(broken.body.size(), c.bodyAtLeast);
    EXPECT_EQ(broken.body, data_.substr(0, broken.body.size()));

    // Goes through the long-lived client, so the damage done to the other connection must not have
    // reached this one or the server.
    Fetched next = client_.Get(server_.Url("/data.bin"));
    EXPECT_EQ(next.code, CURLE_OK);
    EXPECT_EQ(next.body, data_);
  }
}

// Several transfers on one libcurl multi handle, as the download manager runs them.
class MultiTransfers {
 public:
  // Multiplexing shares a connection only from HTTP/2 on; over HTTP/1.1 parallel transfers each
  // use their own.
  MultiTransfers() : multi_(curl_multi_init()) {
    curl_multi_setopt(multi_, CURLMOPT_PIPELINING, CURLPIPE_MULTIPLEX);
  }
  // libcurl wants each easy handle taken out of the multi handle before it is cleaned up, and the
  // multi handle released last.
  ~MultiTransfers() {
    for (Transfer& transfer : transfers_) {
      curl_multi_remove_handle(multi_, transfer.curl);
      curl_easy_cleanup(transfer.curl);
    }
    curl_multi_cleanup(multi_);
  }

  // Only queues the transfer; nothing is sent until RunUntil drives the multi handle.
  void Add(const std::string& url) {
    Transfer& transfer = transfers_.emplace_back();
    transfer.curl = curl_easy_init();
    curl_easy_setopt(transfer.curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(transfer.curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(transfer.curl, CURLOPT_WRITEFUNCTION, Append);
    curl_easy_setopt(transfer.curl, CURLOPT_WRITEDATA, &transfer.body);
    curl_multi_add_handle(multi_, transfer.curl);
  }

  // Drives the transfers until `done` holds; false when it did not within a generous bound.
  template <typename Condition>
  bool RunUntil(Condition done) {
    const auto limit = std::chrono::steady_clock::now() + HttpServer::kWaitLimit;
    // All transfers advance on the calling thread, and only inside this loop. The condition is
    // checked before the time limit, so one that already holds returns true without driving
    // anything.
    while (!done()) {
      if (std::chrono::steady_clock::now() > limit) return false;
      int running = 0;
      curl_multi_perform(multi_, &running);
      // Here `running` merely receives the number of messages left; the next curl_multi_perform
      // overwrites it.
      while (CURLMsg* message = curl_multi_info_read(multi_, &running)) {
        if (message->msg != CURLMSG_DONE) continue;
        for (Transfer& transfer : transfers_) {
          if (transfer.curl == message->easy_handle) transfer.result = message->data.result;
        }
        ++finished_;
      }
      // Wakes on socket activity or after 20 ms, so a condition that changes on the server's side
      // is noticed even when no data arrives.
      curl_multi_poll(multi_, nullptr, 0, 20, nullptr);
    }
    return true;
  }

  int Finished() const { return finished_; }
  const std::string& Body(size_t i) const { return std::next(transfers_.begin(), i)->body; }
  CURLcode Result(size_t i) const { return std::next(transfers_.begin(), i)->result; }

 private:
  struct Transfer {
    CURL* curl = nullptr;
    std::string body;
    // Differs from CURLE_OK so that a transfer that has not finished cannot pass for a successful
    // one.
    CURLcode result = CURLE_AGAIN;
  };
  CURLM* multi_;
  std::list<Transfer> transfers_;  // stable addresses: libcurl writes into the bodies
  int finished_ = 0;
};

// Each answer stops after 100 of its 1000 bytes, so all three are open at once and none can
// finish. Waiting for the third stall makes the maximum of 3 certain without relying on timing;
// after the release the other 900 bytes must follow intact.
TEST_F(HttpServerTest, StallHoldsParallelAnswersUntilReleased) {
  server_.AddFault(HttpFaultRule::Stall("/data.bin", 100));
  MultiTransfers transfers;
  for (int i = 0; i < 3; ++i) transfers.Add(server_.Url("/data.bin"));

  ASSERT_TRUE(transfers.RunUntil([&] { return server_.StallCount() == 3; }));
  EXPECT_EQ(transfers.Finished(), 0);
  EXPECT_EQ(server_.MaxConcurrentAnswers(), 3);

  server_.ReleaseStalls();
  ASSERT_TRUE(transfers.RunUntil([&] { return transfers.Finished() == 3; }));
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(transfers.Result(i), CURLE_OK);
    EXPECT_EQ(transfers.Body(i), data_);
  }
}

TEST_F(HttpServerTest, StopEndsStalledAndIdleConnectionsAndThePortServesAgain) {
  const uint16_t port = server_.Port();
  Client idle;
  ASSERT_EQ(idle.Get(server_.Url("/data.bin")).status, 200);  // stays open, kept alive
  server_.AddFault(HttpFaultRule::Stall("/data.bin", 10));
  Fetched stalled;
  // The blocking request needs its own thread, since this one has to stop the server meanwhile.
  // `stalled` and client_ belong to that thread until the join.
  std::thread fetching([&] { stalled = client_.Get(server_.Url("/data.bin")); });
  // Stopping earlier could end the request before its first 10 bytes were sent, and the body check
  // below would fail.
  ASSERT_TRUE(server_.WaitForStalls(1));

  server_.Stop();
  fetching.join();
  EXPECT_NE(stalled.code, CURLE_OK);
  EXPECT_EQ(stalled.body, data_.substr(0, 10));

  // The first server object still exists here, so Stop itself must have given up the port. The
  // client's old connection is dead and it has to connect anew.
  HttpServer again(port);
  again.AddFile("/data.bin", "back");
  EXPECT_EQ(client_.Get(again.Url("/data.bin")).body, "back");
}

// At 50000 bytes per second, 20000 bytes take 0.4 s. One slice is 50000 / 50 = 1000 bytes, so the
// lower bound is 19000 / 50000 = 0.38 s. The body must stay larger than a slice, because the
// subtraction is unsigned and would wrap.
TEST_F(HttpServerTest, SlowRateSpreadsTheAnswer) {
  const std::string body = Pattern(20000);
  server_.AddFile("/slow.bin", body);
  constexpr int64_t kRate = 50000;
  server_.AddFault(HttpFaultRule::Slow("/slow.bin", kRate));

  const auto start = std::chrono::steady_clock::now();
  Fetched got = client_.Get(server_.Url("/slow.bin"));
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(got.body, body);
  // The server cannot be faster than its pacing (the last slice of 1/50 s may come early);
  // nothing is assumed about how much slower a busy machine makes it.
  EXPECT_GE(elapsed.count(), (body.size() - kRate / 50) / static_cast<double>(kRate));
}

}  // namespace
}  // namespace testsupport
