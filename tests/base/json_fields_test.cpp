/*
 * Checks the typed readers for members of a JSON object. A reader returns true and sets its output
 * if the member exists with a fitting type and range; otherwise it returns false and leaves the
 * output as it was.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "base/json_fields.h"
#include "base/json_file.h"

namespace {

// Uses EXPECT because the ASSERT macros can only be used in functions that return void.
Json::Value Parsed(const std::string& text) {
  Json::Value root;
  std::string error;
  EXPECT_TRUE(ParseJson(text, root, error)) << text;
  return root;
}

TEST(JsonFields, TakeAMemberOnlyWhenItHasTheNamedType) {
  const Json::Value root = Parsed(R"({"flag": true, "small": 7, "whole": 4096.0, "half": 1.5, "big": 5000000000,
                                      "huge": 18446744073709551615, "text": "x", "nothing": null,
                                      "list": [1], "object": {}})");
  bool flag = false;
  EXPECT_TRUE(ReadBoolMember(root, "flag", flag));
  EXPECT_TRUE(flag);
  EXPECT_FALSE(ReadBoolMember(root, "small", flag));

  int32_t small = -1;
  // 4096.0 counts as an integer because it has no fraction, unlike 1.5 below.
  EXPECT_TRUE(ReadInt32Member(root, "whole", small));
  EXPECT_EQ(small, 4096);
  // "big" is a whole number but exceeds 2147483647, so it is refused rather than cut.
  for (const char* key : {"half", "big", "text", "flag", "nothing", "list", "object", "absent"}) {
    EXPECT_FALSE(ReadInt32Member(root, key, small)) << key;
  }
  EXPECT_EQ(small, 4096);

  int64_t big = -1;
  EXPECT_TRUE(ReadInt64Member(root, "big", big));
  EXPECT_EQ(big, 5000000000);
  // 2^64 - 1 does not fit a signed 64-bit integer.
  EXPECT_FALSE(ReadInt64Member(root, "huge", big));
  EXPECT_EQ(big, 5000000000);

  std::string text = "kept";
  // A number is not converted to text here, though JsonCpp itself could do so.
  EXPECT_FALSE(ReadStringMember(root, "small", text));
  EXPECT_FALSE(ReadStringMember(root, "nothing", text));
  EXPECT_EQ(text, "kept");
  EXPECT_TRUE(ReadStringMember(root, "text", text));
  EXPECT_EQ(text, "x");
}

TEST(JsonFields, ANodeThatIsNotAnObjectHasNoMembers) {
  for (const char* text : {"[1, 2]", "\"flag\"", "5", "true"}) {
    const Json::Value root = Parsed(text);
    bool flag = false;
    std::string value;
    EXPECT_EQ(FindMember(root, "flag"), nullptr) << text;
    EXPECT_FALSE(ReadBoolMember(root, "flag", flag)) << text;
    // "0" is looked up as a member name, so it does not pick the first element of the array.
    EXPECT_FALSE(ReadStringMember(root, "0", value)) << text;
  }
}

}  // namespace
