// Sending analytics bodies: how each endpoint receives them, and the queue that lets them
// leave one at a time in endpoint order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launcher/download/download_manager.h"
#include "tests/launcher_engine/download_test_support.h"
#include "tests/support/endpoint_host.h"
#include "tests/support/http_server.h"

namespace downloadtest {
namespace {

using testsupport::HttpRequest;

// "METHOD path?query body" of every request the server saw.
std::vector<std::string> Seen(const testsupport::HttpServer& server) {
  std::vector<std::string> seen;
  for (const HttpRequest& request : server.Requests()) {
    seen.push_back(request.method + " " + request.path + (request.query.empty() ? "" : "?" + request.query) + " " +
                   request.body);
  }
  return seen;
}

// The fixture's `server_` is a base class member, so it exists before `endpointHost_` asks for its
// URL and outlives it at destruction.
class TrackingTest : public DownloadTest {
 protected:
  // The built-in endpoints lead to the fixture's server by the time SetUp's Init reads them.
  testsupport::ScopedEndpointHost endpointHost_{server_.BaseUrl()};
};

// The same call takes both forms: the URL it is given decides whether the text becomes the query
// of a GET without a body or the body of a POST. The requests are read straight after the calls
// with no Pump between, so each send must be complete when `SendJson` returns.
TEST_F(TrackingTest, AttributionGoesAsAQueryAndEverythingElseAsJson) {
  manager().SendJson("activity_kind=pc_starter&cpu_type=x", manager().attributionUrl());
  manager().SendJson("{\"log_type\":\"a\"}", manager().trackUrl());

  const std::vector<HttpRequest> requests = server_.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].path, "/v1/adjust");
  EXPECT_EQ(requests[0].query, "activity_kind=pc_starter&cpu_type=x");
  EXPECT_EQ(requests[0].body, "");
  EXPECT_EQ(requests[1].method, "POST");
  EXPECT_EQ(requests[1].path, "/track/json_track");
  EXPECT_EQ(requests[1].body, "{\"log_type\":\"a\"}");
  for (const HttpRequest& request : requests) {
    EXPECT_EQ(request.Header("Content-Type"), "application/json; charset=UTF-8");
  }
}

// Endpoint order is by URL, not by first use: `z1` is queued first, yet both `/a` bodies leave
// before it. Within one endpoint the bodies keep the order they were queued in.
TEST_F(TrackingTest, QueuedBodiesLeaveOneAtATimeInEndpointOrder) {
  const std::string later = server_.Url("/z");
  const std::string earlier = server_.Url("/a");
  manager().Track("z1", later, false);
  manager().Track("a1", earlier, false);
  manager().Track("a2", earlier, false);
  // With `true` as its last argument a body skips the queue, overtaking even `z1`, which already
  // waits for the same endpoint.
  manager().Track("now", later, true);
  EXPECT_EQ(Seen(server_), std::vector<std::string>{"POST /z now"});

  std::vector<std::vector<std::string>> afterEachFlush;
  // Three bodies are queued but four flushes run: the last finds the queue empty and must send
  // nothing, so its snapshot equals the third.
  for (int i = 0; i < 4; ++i) {
    manager().FlushOneTracking();
    afterEachFlush.push_back(Seen(server_));
  }

  const std::vector<std::vector<std::string>> expected = {
      {"POST /z now", "POST /a a1"},
      {"POST /z now", "POST /a a1", "POST /a a2"},
      {"POST /z now", "POST /a a1", "POST /a a2", "POST /z z1"},
      {"POST /z now", "POST /a a1", "POST /a a2", "POST /z z1"},
  };
  EXPECT_EQ(afterEachFlush, expected);
}

TEST_F(TrackingTest, TheWorkersEndDropsWhatIsQueued) {
  manager().Track("lost", server_.Url("/a"), false);
  manager().Shutdown();
  manager().Init();

  // Flushed only after the restart, so a body that had outlived `Shutdown` would reach the server
  // here.
  manager().FlushOneTracking();

  EXPECT_TRUE(server_.Requests().empty());
}

}  // namespace
}  // namespace downloadtest
