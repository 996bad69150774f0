/*
 * Escapes text for URLs through libcurl, whole or between slashes.
 */
#include "launcher/download/url_escape.h"

#include <curl/curl.h>

#include <climits>
#include <memory>

std::string EscapeUrlValue(const std::string& value) {
  if (value.empty() || value.size() > INT_MAX) return "";
  // libcurl allocates the result, so curl_free must release it; null becomes an empty string.
  std::unique_ptr<char, decltype(&curl_free)> escaped(
      curl_easy_escape(nullptr, value.data(), static_cast<int>(value.size())), &curl_free);
  return escaped ? std::string(escaped.get()) : std::string();
}

std::string EscapeUrlPath(const std::string& path) {
  std::string escaped;
  size_t begin = 0;
  for (;;) {
    const size_t slash = path.find('/', begin);
    // For the last segment the length runs past the end and substr cuts it there. Empty segments
    // add nothing, so "a//b" keeps both slashes.
    escaped += EscapeUrlValue(path.substr(begin, slash - begin));
    if (slash == std::string::npos) return escaped;
    escaped += '/';
    begin = slash + 1;
  }
}
