/*
 * Feeds JSON answers to two parsers and checks the address lists, the return value and, for
 * download addresses, the error text. Output lists mostly start with "stale", so a check can tell
 * a list that was replaced or emptied from one left untouched. A missing content address makes the
 * parse fail, while unusable pre-download data next to a good content address just gives an empty
 * pre-download list.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launcher/core/directory_answers.h"

namespace {

using Urls = std::vector<std::string>;

TEST(ParseDlcAddresses, TakesOneAddressOrAList) {
  Urls content = {"stale"};
  Urls preDownload = {"stale"};
  std::string errors;
  ASSERT_TRUE(ParseDlcAddresses(R"({"DlcAddr": "http://127.0.0.1:1/"})", content, preDownload, errors, false));
  EXPECT_EQ(content, Urls{"http://127.0.0.1:1/"});
  EXPECT_EQ(preDownload, Urls{"stale"}) << "left alone without the pre-download flag";

  // With the flag set, an answer without "Others" empties the pre-download list, so the "stale"
  // left by the first call must go.
  ASSERT_TRUE(ParseDlcAddresses(R"({"DlcAddr": ["a", "b"]})", content, preDownload, errors, true));
  EXPECT_EQ(content, (Urls{"a", "b"}));
  EXPECT_TRUE(preDownload.empty());
}

TEST(ParseDlcAddresses, FailsWithoutAContentServer) {
  for (const char* text : {R"({"DlcAddr": []})", R"({"CDN": "x"})", R"({"DlcAddr": {"a": "b"}})", "[]",
                           R"({"DlcAddr": 123})", R"({"DlcAddr": ["a", 123]})"}) {
    // A failed parse must still clear the old addresses. One bad element spoils the whole list:
    // ["a", 123] does not yield "a".
    Urls content = {"stale"};
    Urls preDownload;
    std::string errors;
    EXPECT_FALSE(ParseDlcAddresses(text, content, preDownload, errors, true)) << text;
    EXPECT_EQ(errors, kNoDlcAddressError) << text;
    EXPECT_TRUE(content.empty());
  }
  Urls content;
  Urls preDownload;
  std::string errors;
  // Text that is not JSON gives an error of its own, distinct from the one for a missing address.
  EXPECT_FALSE(ParseDlcAddresses("{broken", content, preDownload, errors, true));
  EXPECT_FALSE(errors.empty());
  EXPECT_NE(errors, kNoDlcAddressError);
}

TEST(ParseDlcAddresses, ReadsPreDownloadAddressesFromTheOthersText) {
  struct Case {
    const char* text;
    Urls preDownload;
  };
  const Case cases[] = {
      {R"({"DlcAddr": "a", "Others": "{\"PreDlcAddr\": [\"p1\", \"p2\"]}"})", {"p1", "p2"}},
      {R"({"DlcAddr": "a", "Others": "{\"PreDlcAddr\": \"p1\"}"})", {"p1"}},
      {R"({"DlcAddr": "a", "Others": "not json"})", {}},
      {R"({"DlcAddr": "a", "Others": {"PreDlcAddr": "p1"}})", {}},
      {R"({"DlcAddr": "a", "Others": "{\"PreDlcAddr\": 123}"})", {}},
      {R"({"DlcAddr": "a"})", {}},
  };
  // "Others" is JSON inside a string and so is parsed a second time. Given as a plain object it
  // counts as absent, yet the call succeeds.
  for (const Case& c : cases) {
    Urls content;
    Urls preDownload = {"stale"};
    std::string errors;
    EXPECT_TRUE(ParseDlcAddresses(c.text, content, preDownload, errors, true)) << c.text;
    EXPECT_EQ(preDownload, c.preDownload) << c.text;
  }
}

TEST(ParsePreDownloadHosts, ReadsTheHostsOfTheFirstInfoText) {
  struct Case {
    const char* text;
    bool found;
    Urls hosts;
  };
  // Only info[0] is read, so "other" in the second text is ignored. [\"h1\", 2] fails as a whole
  // and does not return h1.
  const Case cases[] = {
      {R"({"info": ["{\"VN_pc_addr\": [\"h1\", \"h2\"]}", "{\"VN_pc_addr\": \"other\"}"]})", true, {"h1", "h2"}},
      {R"({"info": ["{\"VN_pc_addr\": \"h1\"}"]})", true, {"h1"}},
      {R"({"info": ["{\"VN_pc_addr\": []}"]})", false, {}},
      {R"({"info": []})", false, {}},
      {R"({"info": ["not json"]})", false, {}},
      {R"({"info": ["{\"VN_pc_addr\": 123}"]})", false, {}},
      {R"({"info": ["{\"VN_pc_addr\": [\"h1\", 2]}"]})", false, {}},
      {R"({"info": [7]})", false, {}},
      {R"({"other": 1})", false, {}},
      {"{broken", false, {}},
  };
  for (const Case& c : cases) {
    Urls hosts = {"stale"};
    std::string errors;
    EXPECT_EQ(ParsePreDownloadHosts(c.text, hosts, errors), c.found) << c.text;
    EXPECT_EQ(hosts, c.hosts) << c.text;
  }
}

}  // namespace
