/*
 * Covers the JSON layer from file bytes to lookups. Sample is written and compared byte for byte
 * with two expected texts, then parsed back to show that nothing is lost. Other tests cover files
 * holding lists of strings, the parser's behaviour on damaged or extreme text, and the helpers
 * that search for a member or read a list of strings. The helpers differ in what they tolerate, so
 * the tables show which inputs each one refuses.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "base/json_file.h"
#include "base/json_lookup.h"
#include "tests/support/file_bytes.h"

namespace {

// Members set out of order, nested objects and arrays, empty containers, null, 64-bit and
// real numbers, escapes and text outside ASCII.
Json::Value Sample() {
  Json::Value root;
  root["version"] = "10077_5_13";
  root["list"]["data\\b.pak"]["size"] = 1234;
  root["list"]["data\\b.pak"]["md5"] = "0cc175b9c0f1b6a831c399e269772661";
  // The value exceeds 32 bits, and the cast picks the 64-bit integer type explicitly.
  root["list"]["ZEPH.exe"]["size"] = Json::Int64(5000000000LL);
  root["list"]["ZEPH.exe"]["md5"] = "92eb5ffee6ae2fec3ad71c777531578f";
  root["Name"] = "caf\xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x98\x80";
  root["control"] = "tab\tquote\"back\\slash/line\nbell\x07";
  root["emptyList"] = Json::Value(Json::arrayValue);
  root["emptyObject"] = Json::Value(Json::objectValue);
  root["nothing"] = Json::Value();
  root["mixed"].append(true);
  root["mixed"].append(-7);
  // 0.1 has no exact binary form, so the 17 digits written for it end in 01.
  root["mixed"].append(0.1);
  // append returns the new element, so the 1 goes into the inner array and not into "mixed".
  root["mixed"].append(Json::Value(Json::arrayValue)).append(1);
  root["mixed"].append(Json::Value(Json::objectValue));
  return root;
}

// The bytes the launcher's files hold for Sample(): byte-ordered members ("Name" before
// "control", "ZEPH.exe" before "data\b.pak"), a nested container on the line after its name,
// \u escapes in lower case with a surrogate pair above U+FFFF, and no final line feed.
const char kSampleFile[] =
    "{\n"
    "\t\"Name\" : \"caf\\u00e9 \\u4e2d \\ud83d\\ude00\",\n"
    "\t\"control\" : \"tab\\tquote\\\"back\\\\slash/line\\nbell\\u0007\",\n"
    "\t\"emptyList\" : [],\n"
    "\t\"emptyObject\" : {},\n"
    "\t\"list\" : \n"
    "\t{\n"
    "\t\t\"ZEPH.exe\" : \n"
    "\t\t{\n"
    "\t\t\t\"md5\" : \"92eb5ffee6ae2fec3ad71c777531578f\",\n"
    "\t\t\t\"size\" : 5000000000\n"
    "\t\t},\n"
    "\t\t\"data\\\\b.pak\" : \n"
    "\t\t{\n"
    "\t\t\t\"md5\" : \"0cc175b9c0f1b6a831c399e269772661\",\n"
    "\t\t\t\"size\" : 1234\n"
    "\t\t}\n"
    "\t},\n"
    "\t\"mixed\" : \n"
    "\t[\n"
    "\t\ttrue,\n"
    "\t\t-7,\n"
    "\t\t0.10000000000000001,\n"
    "\t\t[\n"
    "\t\t\t1\n"
    "\t\t],\n"
    "\t\t{}\n"
    "\t],\n"
    "\t\"nothing\" : null,\n"
    "\t\"version\" : \"10077_5_13\"\n"
    "}";

// The compact form keeps text outside ASCII as raw UTF-8, where the file form escapes it. Control
// characters are escaped in both.
const char kSampleCompact[] =
    "{\"Name\":\"caf\xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x98\x80\",\"control\":\"tab\\tquote\\\"back\\\\slash/line\\nbell"
    "\\u0007\",\"emptyList\":[],\"emptyObject\":{},\"list\":{\"ZEPH.exe\":{\"md5\":\"92eb5ffee6ae2fec3ad71c777531578f\","
    "\"size\":5000000000},\"data\\\\b.pak\":{\"md5\":\"0cc175b9c0f1b6a831c399e269772661\",\"size\":1234}},\"mixed\":"
    "[true,-7,0.10000000000000001,[1],{}],\"nothing\":null,\"version\":\"10077_5_13\"}";

using testsupport::FileBytes;

TEST(JsonFiles, AreWrittenInTheLaunchersLayoutByteForByte) {
  ASSERT_TRUE(WriteJsonFile("sample.json", Sample()));
  EXPECT_EQ(FileBytes("sample.json"), kSampleFile);
  EXPECT_EQ(CompactJsonText(Sample()), kSampleCompact);

  // Reading the file back and writing it again gives the same bytes.
  Json::Value read;
  std::string error;
  ASSERT_TRUE(ParseJson(kSampleFile, read, error)) << error;
  // Compares values, not text, so a number that came back with another type or value would be
  // noticed.
  EXPECT_EQ(read, Sample());
  EXPECT_EQ(JsonText(read), kSampleFile);
  EXPECT_EQ(read["list"]["ZEPH.exe"]["size"].asInt64(), 5000000000LL);
  EXPECT_EQ(read["Name"].asString(), Sample()["Name"].asString());
}

TEST(JsonFiles, MembersAreWrittenInByteOrderWhateverTheOrderTheyWereSet) {
  Json::Value root;
  root["b"] = 1;
  root["a"] = 2;
  root["B"] = 3;
  // 'B' is 0x42 and 'a' is 0x61, so capitals come first.
  EXPECT_EQ(JsonText(root), "{\n\t\"B\" : 3,\n\t\"a\" : 2,\n\t\"b\" : 1\n}");
  EXPECT_EQ(JsonText(Json::Value()), "null");
}

TEST(StringListFiles, HoldAnArrayOfStringsOrNullForNoEntries) {
  ASSERT_TRUE(WriteStringListFile("cef_update.txt", {"cef\\libcef.dll", "cef\\locales\\en-US.pak"}));
  EXPECT_EQ(FileBytes("cef_update.txt"), "[\n\t\"cef\\\\libcef.dll\",\n\t\"cef\\\\locales\\\\en-US.pak\"\n]");
  std::vector<std::string> entries = {"kept"};
  ASSERT_TRUE(ReadStringListFile("cef_update.txt", entries));
  // Reading appends to the list, so a caller that wants just the file's entries must clear it
  // first.
  EXPECT_EQ(entries, (std::vector<std::string>{"kept", "cef\\libcef.dll", "cef\\locales\\en-US.pak"}));

  ASSERT_TRUE(WriteStringListFile("font_update.txt", {}));
  EXPECT_EQ(FileBytes("font_update.txt"), "null");
  entries.clear();
  // The null written for an empty list reads back as false, the same answer as for a missing file.
  // An empty array, in contrast, is a valid list with no entries.
  EXPECT_FALSE(ReadStringListFile("font_update.txt", entries));
  EXPECT_FALSE(ReadStringListFile("missing.txt", entries));
  std::ofstream("empty_array.txt") << "[]";
  EXPECT_TRUE(ReadStringListFile("empty_array.txt", entries));
  EXPECT_TRUE(entries.empty());
}

TEST(StringListFiles, SkipElementsThatHoldNoText) {
  std::ofstream("list.txt") << R"(["a", 1, true, null, ["x"], {"k": "v"}, 2.5, "b"])";
  std::vector<std::string> entries;
  ASSERT_TRUE(ReadStringListFile("list.txt", entries));
  // Numbers and booleans are turned into text, while null, arrays and objects are passed over
  // without failing the file. ReadStringList is stricter and refuses such a list.
  EXPECT_EQ(entries, (std::vector<std::string>{"a", "1", "true", "2.5", "b"}));
  std::ofstream("object.txt") << R"({"a": "b"})";
  EXPECT_FALSE(ReadStringListFile("object.txt", entries));
}

TEST(ParseJson, AcceptsCommentsAndTrailingCommasAndLeavesTheRootAloneOnFailure) {
  Json::Value root = "untouched";
  std::string error;
  EXPECT_FALSE(ParseJson("", root, error));
  EXPECT_EQ(root, "untouched");
  ASSERT_TRUE(ParseJson("// theme\n{\"Titles\": [1, 2,], /* c */ \"x\": {\"y\": 1,},}", root, error)) << error;
  // Success leaves the error text empty, even though the same string was passed to a failing call
  // before.
  EXPECT_TRUE(error.empty());
  EXPECT_EQ(root["Titles"].size(), 2u);
  EXPECT_TRUE(ParseJson("\xEF\xBB\xBF{\"bom\": 1}", root, error)) << "a byte-order mark is skipped";
}

TEST(ParseJson, HostileTextFailsWithoutThrowing) {
  std::string deepObjects;
  // Opens 5000 objects and closes none. JsonCpp throws when nesting goes beyond its stack limit,
  // and ParseJson must turn that into an ordinary failure.
  for (int i = 0; i < 5000; ++i) deepObjects += "{\"a\":";
  // Besides deep nesting, the cases include numbers beyond the range of a double, which ends near
  // 1.8e308, a high surrogate without its partner, and NUL bytes that need an explicit length.
  const std::string cases[] = {
      std::string(100000, '['),
      std::string(1001, '[') + std::string(1001, ']'),
      deepObjects,
      "1e400",
      "[-1e400]",
      "{\"a\":}",
      "{\"a\" 1}",
      "[1, 2",
      "\"\\ud800\"",
      "\"unterminated",
      "nul",
      "NaN",
      std::string("\0\0\0", 3),
  };
  for (const std::string& text : cases) {
    Json::Value root = "untouched";
    std::string error;
    // Starts as true, so a throw that skipped the assignment would fail the check below too.
    bool parsed = true;
    EXPECT_NO_THROW(parsed = ParseJson(text, root, error)) << text.substr(0, 40);
    EXPECT_FALSE(parsed) << text.substr(0, 40);
    EXPECT_EQ(root, "untouched") << text.substr(0, 40);
    EXPECT_FALSE(error.empty()) << text.substr(0, 40);
  }
}

TEST(ParseJson, HugeNumbersParseAsReals) {
  Json::Value root;
  std::string error;
  ASSERT_TRUE(ParseJson(R"({"big": 123456789012345678901234567890, "max": 18446744073709551615})", root, error));
  // The 30 digits exceed even an unsigned 64-bit integer, so precision is lost to a double. 2^64 -
  // 1 still fits the unsigned type and stays exact.
  EXPECT_FALSE(root["big"].isInt64());
  EXPECT_TRUE(root["big"].isDouble());
  EXPECT_TRUE(root["max"].isUInt64());
  EXPECT_FALSE(root["max"].isInt64());
}

TEST(FindMemberRecursive, SearchesArraysOfObjectsInNameOrderButNotMemberObjects) {
  struct Case {
    const char* json;
    bool found;
    const char* value;
  } cases[] = {
      {R"({"a": [{"version": "x"}], "version": "y"})", true, "x"},  // "a" sorts before "version"
      {R"({"version": null, "z": [{"version": "deep"}]})", true, "deep"},
      {R"({"version": null})", false, ""},
      {R"({"a": {"version": "in a member object"}})", false, ""},
      {R"({"a": [1, "s", [{"version": "nested array"}], {"b": [{"version": "x2"}]}]})", true, "x2"},
      {R"(["version"])", false, ""},
  };
  // Members are visited in name order, and a null match does not end the search. Objects directly
  // inside an array member are searched, which is how "x2" is reached through "b"; an array inside
  // an array and a member object are not.
  for (const Case& c : cases) {
    Json::Value root;
    std::string error;
    ASSERT_TRUE(ParseJson(c.json, root, error)) << c.json;
    Json::Value out = "untouched";
    EXPECT_EQ(FindMemberRecursive(root, "version", out), c.found) << c.json;
    // The content of out is checked only after a hit, so callers should go by the return value.
    if (c.found) {
      EXPECT_EQ(out.asString(), c.value) << c.json;
    }
  }
}

TEST(ReadStringListMember, TakesOneStringOrAnArrayOfStrings) {
  Json::Value root;
  std::string error;
  ASSERT_TRUE(ParseJson(R"({"DlcAddr": ["http://a/", "http://b/"], "One": "http://c/", "Mixed": ["http://a/", 7],
                            "Number": 123, "Obj": {"a": "b"}, "Empty": []})",
                        root, error));
  std::vector<std::string> out = {"stale"};
  EXPECT_TRUE(ReadStringListMember(root, "DlcAddr", out));
  EXPECT_EQ(out, (std::vector<std::string>{"http://a/", "http://b/"}));
  // A single string gives a list of one, and the previous entries are replaced.
  EXPECT_TRUE(ReadStringListMember(root, "One", out));
  EXPECT_EQ(out, std::vector<std::string>{"http://c/"});
  // A refusal also empties the list, so old entries cannot pass for the answer. "Empty" is refused
  // here, although ReadStringList accepts an empty array.
  for (const char* refused : {"Mixed", "Number", "Obj", "Empty", "Missing"}) {
    out = {"stale"};
    EXPECT_FALSE(ReadStringListMember(root, refused, out)) << refused;
    EXPECT_TRUE(out.empty()) << refused;
  }
  EXPECT_FALSE(ReadStringListMember(Json::Value("text"), "DlcAddr", out));
}

// Addresses and hosts come from outside: only text is taken for them, so a number (123 would be
// the host 0.0.0.123) or a boolean makes the whole list unusable.
TEST(ReadStringList, TakesTextsOnly) {
  // A list is taken whole or not at all: ["a", 5] yields no texts, not just "a".
  struct Case {
    const char* json;
    bool usable;
    std::vector<std::string> texts;
  } cases[] = {
      {R"("http://127.0.0.1:1/")", true, {"http://127.0.0.1:1/"}},
      {R"(["a", "b"])", true, {"a", "b"}},
      {R"([])", true, {}},
      {R"(123)", false, {}},
      {R"(true)", false, {}},
      {R"(null)", false, {}},
      {R"([5, true])", false, {}},
      {R"(["a", 5])", false, {}},
      {R"({"a": "b"})", false, {}},
      {R"(["a", {"b": "c"}])", false, {}},
      {R"(["a", ["b"]])", false, {}},
      {R"(["a", null])", false, {}},
  };
  for (const Case& c : cases) {
    Json::Value value;
    std::string error;
    ASSERT_TRUE(ParseJson(c.json, value, error)) << c.json;
    // The old entry must vanish on success and on failure alike.
    std::vector<std::string> texts = {"stale"};
    EXPECT_EQ(ReadStringList(value, texts), c.usable) << c.json;
    EXPECT_EQ(texts, c.texts) << c.json;
  }
}

}  // namespace
