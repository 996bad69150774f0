// The content-server addresses in the directory service's answers.
#pragma once

#include <json/json.h>

#include <string>
#include <vector>

inline constexpr const char* kNoDlcAddressError = "Get DlcAddr failed";

// A "get/urls" answer: `contentUrls` is replaced by "DlcAddr" (one string or an array of
// strings). With `withPreDownload`, `preDownloadUrls` is replaced too, by "PreDlcAddr" of the
// JSON object that the string "Others" holds; a missing or unusable "Others" leaves it empty
// without failing (a parse failure leaves the parser's text in `errors`). False when the
// answer does not parse (`errors` says why) or names no content server (`errors` is then
// kNoDlcAddressError).
bool ParseDlcAddresses(const std::string& text, std::vector<std::string>& contentUrls,
                       std::vector<std::string>& preDownloadUrls, std::string& errors, bool withPreDownload);

// A "pre_download" answer: `hosts` is replaced by "VN_pc_addr" (one string or an array of
// strings) of the JSON object that the first element of the array "info" holds as text. True
// when at least one host was found.
bool ParsePreDownloadHosts(const std::string& text, std::vector<std::string>& hosts, std::string& errors);

