/*
 * Judges a link by its prefix alone.
 */
#include "base/web_link.h"

#include <cctype>

namespace {

bool StartsWithScheme(std::string_view url, std::string_view scheme) {
  if (url.size() <= scheme.size()) return false;
  for (size_t at = 0; at < scheme.size(); ++at) {
    // Only the URL's side is lowered, so `scheme` must be given in lower case.
    if (std::tolower(static_cast<unsigned char>(url[at])) != scheme[at]) return false;
  }
  return true;
}

}  // namespace

bool IsWebLink(std::string_view url) { return StartsWithScheme(url, "http://") || StartsWithScheme(url, "https://"); }
