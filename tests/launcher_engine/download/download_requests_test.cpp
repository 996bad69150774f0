// Synchronous requests and probes against real HTTP servers on loopback: the walk over the
// mirrors, what ends it, what the callbacks receive, and the endpoints they use.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "launcher/download/download_manager.h"
#include "tests/launcher_engine/download_test_support.h"
#include "tests/support/endpoint_host.h"
#include "tests/support/http_server.h"
#include "tests/support/patch_files.h"
#include "tests/support/test_dirs.h"
#include "tests/support/tls_file_server.h"

namespace downloadtest {
namespace {

using testsupport::HttpFaultRule;
using testsupport::HttpRequest;
using testsupport::HttpResponse;
using testsupport::HttpServer;

// One record for both kinds of callback, so that a test can check memory requests and probes in
// the order they answered. Memory requests leave `found` at false, and probes leave `body` unset.
struct Answer {
  int32_t user = 0;
  int32_t code = 0;
  std::string url;
  std::optional<std::string> body;  // none when the callback had no data
  bool found = false;
  std::string error;
};

// Static because the callbacks are free functions. The list outlives a test, and the fixture
// empties it in SetUp.
std::vector<Answer>& Answers() {
  static std::vector<Answer> answers;
  return answers;
}

void RecordMemory(int32_t user, int32_t code, const std::string& url, const char* data, int32_t length,
                  const std::string& error) {
  // A null `data` becomes `nullopt`, which keeps "no data" apart from an empty answer. The body is
  // copied with its length, so zero bytes inside it survive.
  Answers().push_back({user, code, url, data ? std::optional<std::string>(std::string(data, length)) : std::nullopt,
                       false, error});
}

void RecordProbe(int32_t user, int32_t code, const std::string& url, bool found, const std::string& error) {
  Answers().push_back({user, code, url, std::nullopt, found, error});
}

class RequestTest : public DownloadTest {
 protected:
  void SetUp() override {
    DownloadTest::SetUp();
    Answers().clear();
  }

  // The fixture's server first, then `second`.
  void UseTwoMirrors(const HttpServer& second) { manager().SetMirrors({MirrorOf(server_), MirrorOf(second)}); }

  // Runs in every test of the fixture but is asked only once UseTwoMirrors has put it on the list.
  HttpServer second_;
};

TEST_F(RequestTest, MemoryRequestMovesToTheNextMirrorAfterThreeFailures) {
  const std::string path = Serve("map.json", "{\"version\" : \"1_0_0\"}");
  second_.AddFile(path, "{\"version\" : \"1_0_1\"}");
  server_.AddFault(HttpFaultRule::ServerError(path));
  UseTwoMirrors(second_);

  // The request is synchronous: the callback has run by the time this returns, so the test needs
  // no pumping.
  EXPECT_TRUE(manager().DownloadMemory("map.json", "", &RecordMemory, 4));

  ASSERT_EQ(Answers().size(), 1u);
  EXPECT_EQ(Answers()[0].user, 4);
  EXPECT_EQ(Answers()[0].code, 0);
  EXPECT_EQ(Answers()[0].body, "{\"version\" : \"1_0_1\"}");
  EXPECT_EQ(Answers()[0].error, "");
  // The request's own path, joined with its (empty) body.
  EXPECT_EQ(Answers()[0].url, "map.json/");
  EXPECT_EQ(server_.RequestCount(path), kAttemptsPerMirror);
  EXPECT_EQ(second_.RequestCount(path), 1);
  // With an empty body the request goes out as GET; a body would turn it into a POST.
  for (const HttpRequest& request : second_.RequestsFor(path)) {
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.Header("User-Agent"), "libcurl-agent/1.0");
  }
}

TEST_F(RequestTest, MemoryRequestThatFailsEverywhereReportsTheLastFailure) {
  const std::string path = kFolder + std::string("map.json");
  UseTwoMirrors(second_);
  server_.AddFault(HttpFaultRule::ServerError(path));
  second_.AddFault(HttpFaultRule::NotFound(path));

  // True although every attempt fails: the return value says that the request was carried out, and
  // the callback's code says how it ended.
  EXPECT_TRUE(manager().DownloadMemory("map.json", "", &RecordMemory, 0));

  ASSERT_EQ(Answers().size(), 1u);
  EXPECT_EQ(Answers()[0].code, -2);
  // The second mirror's 404 and not the first one's 500: each failure replaces the one before.
  EXPECT_EQ(Answers()[0].error, "404");
  EXPECT_EQ(server_.RequestCount(path), kAttemptsPerMirror);
  EXPECT_EQ(second_.RequestCount(path), kAttemptsPerMirror);
}

TEST_F(RequestTest, MemoryAnswerThatIsNotJsonIsStillTheAnswer) {
  Serve("notes.txt", "plain words");

  EXPECT_TRUE(manager().DownloadMemory("notes.txt", "", &RecordMemory, 0));

  ASSERT_EQ(Answers().size(), 1u);
  EXPECT_EQ(Answers()[0].code, 0);
  EXPECT_EQ(Answers()[0].body, "plain words");
  // Code 0 delivers the body, while the error text still says that it could not be read as JSON.
  // It does not count as a failed attempt, so there is a single request.
  EXPECT_NE(Answers()[0].error, "");
  EXPECT_EQ(server_.RequestCount(kFolder + std::string("notes.txt")), 1);
}

TEST_F(RequestTest, RequestWithABodyIsPosted) {
  server_.SetHandler(kFolder + std::string("get/urls"), [](const HttpRequest& request) {
    // Echoes method and body, so the answer itself shows how the request was sent.
    return HttpResponse{200, {}, "{\"echo\" : \"" + request.method + " " + request.body + "\"}"};
  });

  manager().DownloadMemory("get/urls", "key=1", &RecordMemory, 0);

  ASSERT_EQ(Answers().size(), 1u);
  EXPECT_EQ(Answers()[0].body, "{\"echo\" : \"POST key=1\"}");
  // The reported URL is the path and the body joined by a slash, which is why an empty body leaves
  // a trailing slash.
  EXPECT_EQ(Answers()[0].url, "get/urls/key=1");
}

TEST_F(RequestTest, WithoutMirrorsNothingIsAsked) {
  manager().SetMirrors({});

  EXPECT_FALSE(manager().DownloadMemory("map.json", "", &RecordMemory, 3));
  EXPECT_FALSE(manager().ProbeFile("map.json", "", &RecordProbe, 3));

  // Two calls but one answer: without mirrors the memory request still calls back, while the probe
  // only returns false.
  ASSERT_EQ(Answers().size(), 1u);
  EXPECT_EQ(Answers()[0].code, -1);
  EXPECT_EQ(Answers()[0].error, kNoMemoryMirrorMessage);
  EXPECT_EQ(Answers()[0].body, std::nullopt);
  EXPECT_TRUE(server_.Requests().empty());
}

TEST_F(RequestTest, FetchUrlAsksOnceAtTheGivenAddress) {
  server_.AddFile("/ip", " 203.0.113.7\n");
  server_.AddFault(HttpFaultRule::ServerError("/broken"));

  EXPECT_TRUE(manager().FetchUrl(server_.Url("/ip"), "", &RecordMemory, 1));
  // A full address is not part of the mirror walk, so the 500 is final after one request instead
  // of three.
  EXPECT_TRUE(manager().FetchUrl(server_.Url("/broken"), "", &RecordMemory, 2));

  ASSERT_EQ(Answers().size(), 2u);
  EXPECT_EQ(Answers()[0].code, 0);
  // The body comes through untrimmed, with its leading space and its newline.
  EXPECT_EQ(Answers()[0].body, " 203.0.113.7\n");
  EXPECT_EQ(Answers()[0].error, "");
  EXPECT_EQ(Answers()[1].code, -2);
  EXPECT_EQ(Answers()[1].error, "500");
  EXPECT_EQ(server_.RequestCount("/broken"), 1);
}

TEST_F(RequestTest, ProbeAnswersFoundOrNotFoundAtOnce) {
  struct Case {
    const char* name;
    std::optional<HttpFaultRule> fault;
    bool found;
  };
  const std::string path = Serve("ZEPH.exe.patch", "patch bytes");
  const std::string emptyPath = Serve("empty.patch", "");
  // For a probe, 404 is a valid answer and no failure: code 0, no error text, no second attempt
  // and no second mirror.
  const Case cases[] = {
      {"present", std::nullopt, true},
      {"not found", HttpFaultRule::NotFound(path), false},
  };
  UseTwoMirrors(second_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Answers().clear();
    // The rules stay on the server from case to case, so each case starts without any.
    server_.ClearFaults();
    if (c.fault) server_.AddFault(*c.fault);
    const int before = server_.RequestCount(path);

    EXPECT_TRUE(manager().ProbeFile("ZEPH.exe.patch", "", &RecordProbe, 5));

    ASSERT_EQ(Answers().size(), 1u);
    EXPECT_EQ(Answers()[0].code, 0);
    EXPECT_EQ(Answers()[0].found, c.found);
    EXPECT_EQ(Answers()[0].error, "");
    EXPECT_EQ(Answers()[0].url, "ZEPH.exe.patch/");
    EXPECT_EQ(server_.RequestCount(path), before + 1);
    EXPECT_EQ(second_.RequestCount(path), 0);
  }
  // The probe asks for the first byte only, so checking a large file costs next to nothing.
  EXPECT_EQ(server_.RequestsFor(path).back().range, "bytes=0-0");

  // An empty file has no first byte to send, but it is there.
  Answers().clear();
  server_.ClearFaults();
  EXPECT_TRUE(manager().ProbeFile("empty.patch", "", &RecordProbe, 5));
  ASSERT_EQ(Answers().size(), 1u);
  EXPECT_EQ(Answers()[0].code, 0);
  EXPECT_TRUE(Answers()[0].found);
  EXPECT_EQ(server_.RequestCount(emptyPath), 1);
}

TEST_F(RequestTest, ProbeThatFailsIsTriedThreeTimesOnEveryMirror) {
  const std::string path = kFolder + std::string("a.patch");
  server_.AddFault(HttpFaultRule::ServerError(path));
  second_.AddFault(HttpFaultRule::ServerError(path));
  UseTwoMirrors(second_);

  // Unlike a 404, a 500 says nothing about whether the file exists, so the probe goes through all
  // attempts on both mirrors.
  EXPECT_TRUE(manager().ProbeFile("a.patch", "", &RecordProbe, 0));

  ASSERT_EQ(Answers().size(), 1u);
  EXPECT_EQ(Answers()[0].code, -2);
  EXPECT_FALSE(Answers()[0].found);
  // The transfer itself succeeded: the status says what went wrong.
  EXPECT_EQ(Answers()[0].error, "500");
  EXPECT_EQ(server_.RequestCount(path), kAttemptsPerMirror);
  EXPECT_EQ(second_.RequestCount(path), kAttemptsPerMirror);
}

TEST_F(RequestTest, ProbeNeverPrintsTheAnswer) {
  // The server ignores the range and sends the whole megabyte. libcurl writes a body to stdout
  // unless it is told otherwise, so the probe has to take care of it.
  const std::string path = Serve("big.pak", std::string(1 << 20, 'x'));
  server_.AddFault(HttpFaultRule::IgnoreRange(path));

  testing::internal::CaptureStdout();
  manager().ProbeFile("big.pak", "", &RecordProbe, 0);
  // Ends the capture before the checks, so that their own failure messages are not swallowed.
  const std::string printed = testing::internal::GetCapturedStdout();

  EXPECT_EQ(printed, "");
  ASSERT_EQ(Answers().size(), 1u);
  EXPECT_EQ(Answers()[0].code, 0);
  EXPECT_TRUE(Answers()[0].found);
}

TEST_F(RequestTest, StoppedManagerAbandonsTheRequestWithoutACallback) {
  const std::string path = Serve("map.json", "{}");
  server_.AddFault(HttpFaultRule::Stall(path, 1));
  // DownloadMemory blocks this thread, so Stop has to come from another. Waiting for the stall
  // makes sure that the request is in the middle of its answer by then.
  std::thread stopper([&] {
    if (server_.WaitForStalls(1)) manager().Stop();
  });

  manager().DownloadMemory("map.json", "", &RecordMemory, 0);
  // Joined before the checks; destroying a thread that is still joinable would end the whole
  // process.
  stopper.join();

  EXPECT_TRUE(Answers().empty());
  // The stop also ends the retries: an ordinary failure would have led to two more requests.
  EXPECT_EQ(server_.RequestCount(path), 1);
}

TEST_F(RequestTest, TlsPeersAreTrustedOnlyWhenAnAuthorityVouchesForThem) {
  testsupport::TlsFileServer tls(testsupport::TestDir() + "/tls");
  ASSERT_TRUE(tls.Started());
  testsupport::WriteFileBytes(testsupport::TestDir() + "/tls/map.json", "{}");
  manager().SetMirrors({tls.BaseUrl() + "/"});

  manager().DownloadMemory("map.json", "", &RecordMemory, 1);
  manager().ProbeFile("map.json", "", &RecordProbe, 2);
  Download("map.json", "untrusted.json", Md5Text("{}"), 2, 3);
  ASSERT_TRUE(PumpUntilOutcomes(1));

  // The authority file is changed while the manager is shut down, and Init then starts it anew.
  // The mirrors are set again after that.
  manager().Shutdown();
  manager().SetCaFileForTesting(tls.CaFile());
  manager().Init();
  manager().SetMirrors({tls.BaseUrl() + "/"});
  manager().DownloadMemory("map.json", "", &RecordMemory, 4);
  manager().ProbeFile("map.json", "", &RecordProbe, 5);
  Download("map.json", "trusted.json", Md5Text("{}"), 2, 6);
  // Kept in a variable because a failing ASSERT leaves the test at once, and the authority file
  // set above must be reset first.
  const bool trustedArrived = PumpUntilOutcomes(2);
  manager().SetCaFileForTesting("");
  ASSERT_TRUE(trustedArrived);

  ASSERT_EQ(Answers().size(), 4u);
  EXPECT_EQ(Answers()[0].code, -2);
  // Indexes 0 and 1 come from the round without the authority, 2 and 3 from the one with it. No
  // HTTP status exists when the handshake fails, so the error is libcurl's own text.
  EXPECT_EQ(Answers()[0].error, curl_easy_strerror(CURLE_PEER_FAILED_VERIFICATION));
  EXPECT_EQ(Answers()[1].code, -2);
  EXPECT_EQ(Answers()[1].error, curl_easy_strerror(CURLE_PEER_FAILED_VERIFICATION));
  EXPECT_EQ(Outcomes()[0].code, kDownloadTransferFailed);
  EXPECT_EQ(Answers()[2].code, 0);
  EXPECT_EQ(Answers()[2].body, "{}");
  EXPECT_EQ(Answers()[3].code, 0);
  EXPECT_TRUE(Answers()[3].found);
  EXPECT_EQ(Outcomes()[1].code, kDownloadSucceeded);
  EXPECT_EQ(LocalFileText("trusted.json"), "{}");
}

TEST_F(RequestTest, BuiltInEndpointsFollowTheTestHostAndTheOverrides) {
  testsupport::ScopedEndpointHost endpointHost(server_.BaseUrl());
  // The endpoints are worked out in Init, so it has to run after the test host is in place.
  manager().Init();
  for (const std::string& gate : manager().gateUrls()) EXPECT_EQ(gate.rfind(server_.BaseUrl() + "/", 0), 0u) << gate;
  EXPECT_EQ(manager().gateUrls().size(), 3u);
  EXPECT_EQ(manager().attributionUrl(), server_.Url("/v1/adjust"));
  EXPECT_EQ(manager().trackUrl().rfind(server_.Url("/track/json_track?token="), 0), 0u);
  // Only the length of the token is checked: 24 characters after the equals sign.
  EXPECT_EQ(manager().trackUrl().size(), server_.Url("/track/json_track?token=").size() + 24);
  EXPECT_EQ(manager().publicIpUrl().rfind(server_.BaseUrl() + "/", 0), 0u);
  manager().SetDlcUrls({"http://127.0.0.1:1/dlc/"});
  // Without an override from the host, the list is taken over as given.
  EXPECT_EQ(manager().dlcUrls(), std::vector<std::string>{"http://127.0.0.1:1/dlc/"});

  // The overrides cover the gate, DLC and track endpoints. The attribution address has none, so it
  // stays on the test host below.
  host_.endpoints = {{"http://127.0.0.1:2/gate/"}, {"http://127.0.0.1:3/dlc/"}, "http://127.0.0.1:4/track"};
  manager().Init();
  EXPECT_EQ(manager().gateUrls(), std::vector<std::string>{"http://127.0.0.1:2/gate/"});
  EXPECT_EQ(manager().trackUrl(), "http://127.0.0.1:4/track");
  EXPECT_EQ(manager().attributionUrl(), server_.Url("/v1/adjust"));
  manager().SetDlcUrls({"http://127.0.0.1:1/dlc/"});
  // The host's override wins over the list passed in just before.
  EXPECT_EQ(manager().dlcUrls(), std::vector<std::string>{"http://127.0.0.1:3/dlc/"});
}

}  // namespace
}  // namespace downloadtest
