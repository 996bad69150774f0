/*
 * Pulls server addresses out of JSON answers, some of which hold a second JSON document as a
 * string inside the first. Each function empties the lists it is to fill, parses the outer text,
 * looks up a member and, where needed, parses the inner text the same way. Emptying first means
 * that an answer that does not parse leaves no addresses from an earlier one.
 */
#include "launcher/core/directory_answers.h"

#include <json/json.h>

#include "base/json_file.h"
#include "base/json_lookup.h"

namespace {

constexpr const char* kDlcAddrMember = "DlcAddr";
constexpr const char* kOthersMember = "Others";
constexpr const char* kPreDlcAddrMember = "PreDlcAddr";
constexpr const char* kInfoMember = "info";
constexpr const char* kHostsMember = "VN_pc_addr";

}  // namespace

bool ParseDlcAddresses(const std::string& text, std::vector<std::string>& contentUrls,
                       std::vector<std::string>& preDownloadUrls, std::string& errors, bool withPreDownload) {
  contentUrls.clear();
  if (withPreDownload) preDownloadUrls.clear();
  Json::Value root;
  if (!ParseJson(text, root, errors)) return false;
  if (!ReadStringListMember(root, kDlcAddrMember, contentUrls)) {
    errors = kNoDlcAddressError;
    return false;
  }
  if (!withPreDownload) return true;
  Json::Value others;
  Json::Value options;
  // The result stays true even if the inner text fails to parse, so callers must go by the result
  // and not by whether errors is empty.
  if (FindMemberRecursive(root, kOthersMember, others) && others.isString() &&
      ParseJson(others.asString(), options, errors)) {
    ReadStringListMember(options, kPreDlcAddrMember, preDownloadUrls);
  }
  return true;
}

bool ParsePreDownloadHosts(const std::string& text, std::vector<std::string>& hosts, std::string& errors) {
  hosts.clear();
  Json::Value root;
  std::vector<std::string> info;
  Json::Value addresses;
  // The front() below relies on a true result meaning at least one string.
  if (!ParseJson(text, root, errors) || !ReadStringListMember(root, kInfoMember, info)) return false;
  if (!ParseJson(info.front(), addresses, errors)) return false;
  return ReadStringListMember(addresses, kHostsMember, hosts);
}
