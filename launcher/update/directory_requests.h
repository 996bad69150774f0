// The requests of the directory service, which names the content servers and sends the remote
// options ("get/urls"), and offers the next version for pre-download ("pre_download"). The
// paths are relative to a directory-service base URL.
#pragma once

#include <string>

inline constexpr const char* kUrlsRequestPath = "get/urls?key=";
inline constexpr const char* kPreDownloadRequestPath = "pre_download?channel=VN";
inline constexpr const char* kDeviceIdParameter = "&udid=";
inline constexpr const char* kQaParameter = "&is_qa=true";
// The key without a "GateKey" override: the prefix and the installed game's version.
inline constexpr const char* kDirectoryKeyPrefix = "WIN10VN_";

// "get/urls" for this launcher: the key ("GateKey" of "setting.json", else the prefix and the
// installed game's version), its device identifier and, with "QaGate", the test mode.
std::string BuildUrlsRequestPath();
// "pre_download" for this launcher's device identifier.
std::string BuildPreDownloadRequestPath();

// The two paths from their parts. Every white-space byte is removed from the whole path.
std::string UrlsRequestPath(const std::string& key, const std::string& deviceId, bool qa);
std::string PreDownloadRequestPath(const std::string& deviceId);
