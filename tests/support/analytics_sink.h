// Where a test's analytics go: while a sink lives, the launcher's built-in endpoints lead to
// its loopback server and the download manager is running, so the events the launcher builds
// arrive there and the test reads them back: tracking bodies as JSON, attribution queries as
// their decoded parameters. Only for tests that link the launcher's engine.
#pragma once

#include <curl/curl.h>
#include <json/json.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/json_file.h"
#include "launcher/download/download_manager.h"
#include "tests/support/endpoint_host.h"
#include "tests/support/http_server.h"

namespace testsupport {

// An attribution query's parameters in order: name and decoded value.
using QueryParameters = std::vector<std::pair<std::string, std::string>>;

inline std::string PercentDecoded(const std::string& text) {
  int length = 0;
  std::unique_ptr<char, decltype(&curl_free)> decoded(
      curl_easy_unescape(nullptr, text.data(), static_cast<int>(text.size()), &length), &curl_free);
  return decoded ? std::string(decoded.get(), static_cast<size_t>(length)) : std::string("<undecodable>");
}

inline QueryParameters DecodeQuery(const std::string& query) {
  QueryParameters parameters;
  size_t start = 0;
  while (start <= query.size()) {
    const size_t end = std::min(query.find('&', start), query.size());
    const std::string pair = query.substr(start, end - start);
    const size_t equals = pair.find('=');
    parameters.emplace_back(pair.substr(0, equals),
                            equals == std::string::npos ? std::string() : PercentDecoded(pair.substr(equals + 1)));
    start = end + 1;
  }
  return parameters;
}

class AnalyticsSink {
 public:
  AnalyticsSink() { DownloadManager::Instance().Init(); }
  ~AnalyticsSink() { DownloadManager::Instance().Shutdown(); }
  AnalyticsSink(const AnalyticsSink&) = delete;
  AnalyticsSink& operator=(const AnalyticsSink&) = delete;

  // Sends every queued body, in queue order (on the worker, when one runs).
  static void SendQueued() {
    while (DownloadManager::Instance().FlushOneTracking()) {
    }
  }

  // The bodies the tracking endpoint received, in order (null for one that is not JSON).
  std::vector<Json::Value> TrackedEvents() const {
    std::vector<Json::Value> events;
    for (const HttpRequest& request : server.RequestsFor(kTrackPath)) {
      Json::Value event;
      std::string error;
      events.push_back(ParseJson(request.body, event, error) ? event : Json::Value());
    }
    return events;
  }
  std::vector<std::string> TrackedBodies() const {
    std::vector<std::string> bodies;
    for (const HttpRequest& request : server.RequestsFor(kTrackPath)) bodies.push_back(request.body);
    return bodies;
  }
  // The attribution queries received, in order.
  std::vector<QueryParameters> Attributions() const {
    std::vector<QueryParameters> queries;
    for (const HttpRequest& request : server.RequestsFor(kAttributionPath)) queries.push_back(DecodeQuery(request.query));
    return queries;
  }

  static constexpr const char* kTrackPath = "/track/json_track";
  static constexpr const char* kAttributionPath = "/v1/adjust";

  HttpServer server;

 private:
  ScopedEndpointHost endpointHost_{server.BaseUrl()};
};

}  // namespace testsupport
