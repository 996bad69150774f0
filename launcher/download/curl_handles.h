// Owners of libcurl handles: an easy handle is cleaned up with curl_easy_cleanup, a multi
// handle with curl_multi_cleanup, when their owner lets go.
#pragma once

#include <curl/curl.h>

#include <memory>

struct EasyHandleCleanup {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct MultiHandleCleanup {
  void operator()(CURLM* handle) const { curl_multi_cleanup(handle); }
};

using EasyHandle = std::unique_ptr<CURL, EasyHandleCleanup>;
using MultiHandle = std::unique_ptr<CURLM, MultiHandleCleanup>;
