// DownloadManager: sending the analytics bodies, at once or one at a time from a queue per
// endpoint. A body that cannot be sent is dropped: analytics never hold up the update.
#include <memory>
#include <string>

#include "launcher/download/download_manager.h"

namespace {

struct HeaderListCleanup {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, HeaderListCleanup>;

size_t DiscardAnswer(char*, size_t size, size_t count, void*) { return size * count; }

}  // namespace

void DownloadManager::SendJson(const std::string& body, const std::string& url) {
  // The attribution endpoint takes its event as a query string.
  const bool asQuery = url == endpoints_.attributionUrl;
  EasyHandle handle(curl_easy_init());
  HeaderList headers(curl_slist_append(nullptr, kTrackingContentType));
  if (!handle || !headers) return;
  CURL* easy = handle.get();
  const std::string target = asQuery ? url + "?" + body : url;
  curl_easy_setopt(easy, CURLOPT_URL, target.c_str());
  SetRequestSecurity(easy);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, kTrackingTimes.connectSeconds);
  curl_easy_setopt(easy, CURLOPT_TIMEOUT, kTrackingTimes.totalSeconds);
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(easy, CURLOPT_HEADER, 0L);
  curl_easy_setopt(easy, CURLOPT_VERBOSE, 0L);
  // Nothing reads the answer.
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &DiscardAnswer);
  if (asQuery) {
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  } else {
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.data());
  }
  Perform(easy);
}

void DownloadManager::Track(const std::string& body, const std::string& url, bool now) {
  if (now) {
    SendJson(body, url);
    return;
  }
  trackingQueue_[url].push_back(body);
}

bool DownloadManager::FlushOneTracking() {
  for (auto& [url, bodies] : trackingQueue_) {
    if (bodies.empty()) continue;
    const std::string body = std::move(bodies.front());
    bodies.pop_front();
    SendJson(body, url);
    return true;
  }
  return false;
}
