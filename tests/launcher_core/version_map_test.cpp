/*
 * Exercises the version map code from JSON text to file and back. Most tests hand literal JSON to
 * ParseVersionMap, or put it in a file with WriteFileBytes for LoadVersionMapFile and
 * ReadVersionValue to read. The writing side is checked through WriteVersionMapFile and
 * VersionMapToJson, and DiffVersionMaps gets maps built in place. File names are relative to the
 * working directory and some are shared between tests, so a test writes its file before it reads
 * it, and nothing may create missing.txt.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "launcher/core/version_map.h"
#include "tests/support/file_bytes.h"

namespace {

using testsupport::FileBytes;
using testsupport::WriteFileBytes;

// The first size does not fit in 32 bits, so a parser that narrowed it would be caught by the
// 5000000000 check.
const char kListedMap[] = R"({
  "list": {
    "ZEPH.exe": {"md5": "92eb5ffee6ae2fec3ad71c777531578f", "size": 5000000000},
    "cef/zav_libcef.dll": {"md5": "0cc175b9c0f1b6a831c399e269772661", "size": 12}
  },
  "version": "1_0_5"
})";

// Mixes the tolerated forms: a number as md5, a real with a whole value as size, and an entry with
// no md5. The version is an ordinary entry whose md5 field carries the text.
const char kFlatMap[] = R"({
  "ZEPH.exe": {"md5": "92eb5ffee6ae2fec3ad71c777531578f", "size": 4},
  "data/a.pak": {"md5": 12345, "size": 7.0},
  "data/b.pak": {"size": 1},
  "version": {"md5": "1_0_5", "size": 0}
})";

TEST(VersionMapLayouts, ListedLayoutKeepsItsVersionOutsideTheEntries) {
  VersionMap map;
  std::string errors;
  ASSERT_TRUE(ParseVersionMap(kListedMap, map, errors)) << errors;
  ASSERT_EQ(map.size(), 2u);
  EXPECT_EQ(map.at("ZEPH.exe").md5, "92eb5ffee6ae2fec3ad71c777531578f");
  EXPECT_EQ(map.at("ZEPH.exe").size, 5000000000);  // a file of 2 GiB or more keeps its size
  EXPECT_EQ(map.at("cef/zav_libcef.dll").size, 12);
  // The listed layout puts the version beside "list", so the parsed map has no entry to take it
  // from. Callers that need it must read it from the file with ReadVersionValue, as below.
  EXPECT_EQ(GetVersionMapVersion(map), "");

  WriteFileBytes("listed.txt", kListedMap);
  std::string version;
  ReadVersionValue(L"listed.txt", version, "default");
  EXPECT_EQ(version, "1_0_5");
}

TEST(VersionMapLayouts, FlatLayoutCarriesItsVersionAsAnEntry) {
  VersionMap map;
  std::string errors;
  ASSERT_TRUE(ParseVersionMap(kFlatMap, map, errors)) << errors;
  // Three files plus the "version" entry, which counts as an entry in this layout.
  ASSERT_EQ(map.size(), 4u);
  EXPECT_EQ(map.at("data/a.pak").md5, "12345");  // a number is taken as its decimal text
  EXPECT_EQ(map.at("data/a.pak").size, 7);
  EXPECT_EQ(map.at("data/b.pak").md5, "");  // absent: empty
  EXPECT_EQ(GetVersionMapVersion(map), "1_0_5");

  WriteFileBytes("flat.txt", kFlatMap);
  std::string version;
  ReadVersionValue(L"flat.txt", version, "default");
  EXPECT_EQ(version, "1_0_5");
}

// A digest is kept inside its entry; a longer text (a long version, whatever a server sends)
// is kept whole as well, through copies and moves of the map.
TEST(VersionMapLayouts, DigestTextsOfAnyLengthAreKeptWhole) {
  // 11 + 40 = 51 characters, well over the 32 of an MD5 digest, as is the text of 100 below. Entry
  // "b" has a plain digest, so both lengths are stored side by side.
  const std::string longVersion = "10077_5_13_" + std::string(40, '7');
  const std::string longText(100, 'x');
  VersionMap map;
  std::string errors;
  ASSERT_TRUE(ParseVersionMap(R"({"a": {"md5": ")" + longText + R"("}, "b": {"md5": "92eb5ffee6ae2fec3ad71c777531578f"},
                                  "version": {"md5": ")" + longVersion + R"("}})",
                              map, errors))
      << errors;
  // The copy has to be taken before the move, since the contents of the source are not to be
  // relied on afterwards.
  VersionMap copy = map;
  const VersionMap moved = std::move(map);
  // The cast gives both pointers the same type. Without it the braced list would mix VersionMap*
  // and const VersionMap*, and its element type could not be deduced.
  for (const VersionMap* kept : {static_cast<const VersionMap*>(&copy), &moved}) {
    EXPECT_EQ(kept->at("a").md5, longText);
    EXPECT_EQ(kept->at("b").md5, "92eb5ffee6ae2fec3ad71c777531578f");
    EXPECT_EQ(GetVersionMapVersion(*kept), longVersion);
  }
  // Overwrites a long text with a digest in one map only. The moved map must still hold its own
  // long text, which shows that the two maps share no storage.
  copy.at("a").md5 = copy.at("b").md5;
  EXPECT_EQ(copy.at("a").md5, moved.at("b").md5);
  EXPECT_NE(copy.at("a").md5, moved.at("a").md5);
}

TEST(ReadVersionValue, FindsTheFirstVersionInByteOrderSearchingArraysFirst) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // Members are visited in byte order of their names. In the first case "a" precedes "version", so
  // the array's "x" wins; in the second "version" precedes "z", so "y" does. A null version does
  // not stop the search, which goes on to "z". Arrays are entered but a plain nested object is
  // not, so a version inside "b" yields the default. A version object counts through a text in its
  // "md5".
  const Case cases[] = {
      {R"({"a": [{"version": "x"}], "version": "y"})", "x"},
      {R"({"version": "y", "z": [{"version": "x"}]})", "y"},
      {R"({"version": null, "z": [{"version": "x"}]})", "x"},
      {R"({"b": {"version": "nested"}, "version": {"md5": "1_2_3"}})", "1_2_3"},
      {R"({"b": {"version": "nested"}})", "default"},
      {R"({"version": 5})", "default"},
      {R"({"version": {"md5": ["x"]}})", "default"},
      {R"(["version"])", "default"},
      {"{broken", "default"},
      {"", "default"},
  };
  for (const Case& c : cases) {
    WriteFileBytes("map.txt", c.text);
    std::string version;
    ReadVersionValue(L"map.txt", version, "default");
    EXPECT_EQ(version, c.expected) << c.text;
  }
  // Starts with a value to show that a file that cannot be read still overwrites the output with
  // the default.
  std::string version = "stale";
  ReadVersionValue(L"missing.txt", version, "default");
  EXPECT_EQ(version, "default");
}

TEST(VersionMapSafety, AMapNamingAPathOutsideItsFolderDoesNotLoad) {
  const std::vector<std::string> hostile = {
      "../x", "..\\x", "C:\\\\x", "C:x", "/x", "\\\\x", "a/../../b", "a/.../b", "", "a\\u0000b", "a\\u001fb", "a\\nb",
  };
  for (const std::string& path : hostile) {
    // Each path is tried in both layouts next to a good entry, so one bad name must refuse the
    // whole map instead of being skipped.
    for (const std::string& text :
         {R"({"list": {"ok.txt": {"md5": "m", "size": 1}, ")" + path + R"(": {"md5": "m", "size": 1}}, "version": "1_0_5"})",
          R"({"ok.txt": {"md5": "m", "size": 1}, ")" + path + R"(": {"md5": "m", "size": 1}})"}) {
      // The entry already present tells the two functions apart: a failed parse leaves it alone,
      // while a failed load from a file empties the map.
      VersionMap map = {{"kept", FileInfo{"m", 1}}};
      std::string errors;
      EXPECT_FALSE(ParseVersionMap(text, map, errors)) << text;
      EXPECT_FALSE(errors.empty());
      ASSERT_EQ(map.size(), 1u) << "a refused map leaves the old one";

      WriteFileBytes("hostile.txt", text);
      EXPECT_FALSE(LoadVersionMapFile(L"hostile.txt", map, errors)) << text;
      EXPECT_TRUE(map.empty());
    }
  }
}

TEST(VersionMapSafety, MalformedContentIsRefusedWithoutEndingTheProcess) {
  // One hundred thousand nested arrays would exhaust the stack of a parser that recursed without a
  // limit, so this has to come back as an ordinary failure.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  // The size cases mark the limits: -2147483649 is one below the smallest signed 32-bit value, and
  // 18446744073709551615 is 2^64 - 1, too large for int64_t. 1.5 is refused although 7.0 loads in
  // kFlatMap, and a boolean md5 is refused although a number is taken.
  for (const std::string& text : std::vector<std::string>{
           "", "{", "[]", "\"text\"", "5", R"({"list": []})", R"({"list": "files"})", R"({"a": 1})", R"({"a": "x"})",
           R"({"a": [{"md5": "x"}]})", R"({"a": {"md5": {}}})", R"({"a": {"md5": ["x"]}})", R"({"a": {"md5": true}})",
           R"({"a": {"size": "12"}})", R"({"a": {"size": 1.5}})", R"({"a": {"size": -2147483649}})", R"({"a": {"size": true}})",
           R"({"a": {"size": 18446744073709551615}})", R"({"a": {"size": {}}})", deep}) {
    VersionMap map = {{"kept", FileInfo{"m", 1}}};
    std::string errors;
    EXPECT_FALSE(ParseVersionMap(text, map, errors)) << text.substr(0, 60);
    EXPECT_EQ(map.size(), 1u);
  }
}

TEST(VersionMapFiles, LoadingEmptiesTheMapFirst) {
  VersionMap map = {{"stale", FileInfo{"m", 1}}};
  std::string errors;
  EXPECT_FALSE(LoadVersionMapFile(L"missing.txt", map, errors));
  EXPECT_TRUE(map.empty());

  WriteFileBytes("flat.txt", kFlatMap);
  // Filled again so that the successful load, too, has something old to drop.
  map = {{"stale", FileInfo{"m", 1}}};
  ASSERT_TRUE(LoadVersionMapFile(L"flat.txt", map, errors));
  EXPECT_EQ(map.count("stale"), 0u);
  EXPECT_EQ(map.size(), 4u);
}

// What the launcher publishes: the listed layout in its JSON file layout.
const char kPublishedMap[] =
    "{\n"
    "\t\"list\" : \n"
    "\t{\n"
    "\t\t\"ZEPH.exe\" : \n"
    "\t\t{\n"
    "\t\t\t\"md5\" : \"92eb5ffee6ae2fec3ad71c777531578f\",\n"
    "\t\t\t\"size\" : 705032704\n"
    "\t\t},\n"
    "\t\t\"cef/caf\\u00e9.dll\" : \n"
    "\t\t{\n"
    "\t\t\t\"md5\" : \"d41d8cd98f00b204e9800998ecf8427e\",\n"
    "\t\t\t\"size\" : 0\n"
    "\t\t}\n"
    "\t},\n"
    "\t\"version\" : \"1.0.2\"\n"
    "}";

TEST(VersionMapFiles, AreWrittenInTheLauncherLayoutAndReadBack) {
  const VersionMap map = {
      {"cef/caf\xC3\xA9.dll", FileInfo{"d41d8cd98f00b204e9800998ecf8427e", 0}},
      {"ZEPH.exe", FileInfo{"92eb5ffee6ae2fec3ad71c777531578f", 5000000000}},
  };
  ASSERT_TRUE(WriteVersionMapFile("published.txt", map, "1.0.2"));
  EXPECT_EQ(FileBytes("published.txt"), kPublishedMap);

  VersionMap read;
  std::string errors;
  ASSERT_TRUE(LoadVersionMapFile(L"published.txt", read, errors)) << errors;
  EXPECT_EQ(read.size(), 2u);
  EXPECT_EQ(read.at("ZEPH.exe").size, 5000000000 - 4294967296) << "stored modulo 2^32";
  EXPECT_EQ(read.at("cef/caf\xC3\xA9.dll").md5, "d41d8cd98f00b204e9800998ecf8427e");
  std::string version;
  ReadVersionValue(L"published.txt", version, "");
  EXPECT_EQ(version, "1.0.2");

  // With no entries "list" must still be written as an empty object, not as null.
  ASSERT_TRUE(WriteVersionMapFile("empty.txt", VersionMap(), "1.0.0"));
  EXPECT_EQ(FileBytes("empty.txt"), "{\n\t\"list\" : {},\n\t\"version\" : \"1.0.0\"\n}");
}

// Maps store a size as a signed 32-bit value that wraps: a file of 2 GiB or more is stored
// negative, one of 4 GiB or more as its size modulo 2^32. Such a map loads, and sizes are
// compared modulo 2^32.
TEST(VersionMapSizes, WrappedSizesAreReadBackAsTheSmallestSizeThatAgrees) {
  // Any digest other than that of empty content will do. It decides what a stored 0 means: with
  // this digest the file cannot be empty, so the smallest size that agrees is 4 GiB.
  const std::string content = "92eb5ffee6ae2fec3ad71c777531578f";
  struct Case {
    const char* size;
    std::string md5;
    int64_t read;
  } cases[] = {
      {"2147483647", content, 2147483647},
      {"-2147483648", content, int64_t{2} << 30},  // 2 GiB
      {"-1073741824", content, int64_t{3} << 30},  // 3 GiB
      {"-1", content, (int64_t{4} << 30) - 1},
      {"1048576", content, 1048576},                        // also 4 GiB + 1 MiB
      {"0", content, int64_t{4} << 30},                     // content of 4 GiB (or a multiple)
      {"0", "d41d8cd98f00b204e9800998ecf8427e", 0},          // an empty file
      {"0", "1_0_5", 0},                                    // not a digest: a version entry
      {"6442450944", content, int64_t{6} << 30},            // a 64-bit size is taken as it is
  };
  for (const Case& c : cases) {
    // The size is spliced in without quotes to make it a JSON number; a quoted size would be
    // refused.
    const std::string text = std::string(R"({"a": {"md5": ")") + c.md5 + R"(", "size": )" + c.size + "}}";
    VersionMap map;
    std::string errors;
    ASSERT_TRUE(ParseVersionMap(text, map, errors)) << text << errors;
    EXPECT_EQ(map.at("a").size, c.read) << text;
  }
}

TEST(VersionMapSizes, SizesAreWrittenAsTheirSigned32BitValue) {
  const std::string content = "92eb5ffee6ae2fec3ad71c777531578f";
  // 3 GiB is 3221225472, and less 4294967296 that gives -1073741824. 4 GiB + 1 MiB wraps past zero
  // to 1048576, the same value a file of 1 MiB has. The shifts start from int64_t because 2 << 30
  // does not fit in an int.
  const VersionMap map = {{"a", FileInfo{content, int64_t{2} << 30}},
                          {"b", FileInfo{content, int64_t{3} << 30}},
                          {"c", FileInfo{content, (int64_t{4} << 30) + 1048576}},
                          {"d", FileInfo{content, 7}}};
  const Json::Value written = VersionMapToJson(map, "1_0_5");
  EXPECT_EQ(written["list"]["a"]["size"].asInt64(), -2147483648);
  EXPECT_EQ(written["list"]["b"]["size"].asInt64(), -1073741824);
  EXPECT_EQ(written["list"]["c"]["size"].asInt64(), 1048576);
  EXPECT_EQ(written["list"]["d"]["size"].asInt64(), 7);
}

// Real (sparse) files of 2, 3 and 4+ GiB agree with what a map stores for them.
TEST(VersionMapSizes, FilesOf2GiBAndMoreAgreeWithTheirStoredSizesModulo2To32) {
  struct Case {
    int64_t size;
    int64_t stored;
  } cases[] = {{int64_t{2} << 30, -2147483648}, {int64_t{3} << 30, -1073741824}, {(int64_t{4} << 30) + 1048576, 1048576}};
  for (const Case& c : cases) {
    WriteFileBytes("big.bin", "");
    std::filesystem::resize_file("big.bin", static_cast<uintmax_t>(c.size));  // sparse
    const int64_t size = static_cast<int64_t>(std::filesystem::file_size("big.bin"));
    // For 3 GiB, 3221225472 and -1073741824 differ by exactly 2^32, so they agree. The next two
    // checks move either side by one, so the match has to be exact and not merely close.
    EXPECT_TRUE(SizesAgree(size, c.stored)) << c.size;
    EXPECT_FALSE(SizesAgree(size, c.stored + 1)) << c.size;
    EXPECT_FALSE(SizesAgree(size - 1, c.stored)) << c.size;
    // Removed in each round so that no file of several GiB is left behind.
    std::filesystem::remove("big.bin");
  }
}

TEST(DiffVersionMaps, DownloadsWhatIsNewOrChangedAndDeletesWhatIsGone) {
  // "resized" differs from the remote map only in size and is expected in neither result: the md5
  // alone decides whether a file has changed.
  const VersionMap local = {
      {"changed", FileInfo{"old", 1}}, {"gone", FileInfo{"g", 1}},     {"same", FileInfo{"s", 1}},
      {"resized", FileInfo{"r", 1}},   {"version", FileInfo{"1_0_4", 0}},
  };
  const VersionMap remote = {
      {"added", FileInfo{"a", 9}}, {"changed", FileInfo{"new", 2}}, {"same", FileInfo{"s", 1}},
      {"resized", FileInfo{"r", 999}}, {"version", FileInfo{"1_0_5", 0}},
  };
  VersionMap download = {{"stale", FileInfo{}}};
  std::vector<std::string> deleteList = {"earlier"};
  // The two outputs are treated differently: download is replaced, so "stale" goes, while
  // deleteList is appended to, so "earlier" stays in front of "gone".
  DiffVersionMaps(local, remote, download, deleteList);

  ASSERT_EQ(download.size(), 2u);
  EXPECT_EQ(download.at("added").size, 9);
  EXPECT_EQ(download.at("changed").md5, "new");
  EXPECT_EQ(download.at("changed").size, 2);
  EXPECT_EQ(deleteList, (std::vector<std::string>{"earlier", "gone"}));
  EXPECT_EQ(local.size(), 5u) << "the caller's map is not consumed";
}

TEST(DiffVersionMaps, AnEmptyLocalMapDownloadsEverythingButTheVersion) {
  const VersionMap remote = {{"a", FileInfo{"a", 1}}, {"b", FileInfo{"b", 2}}, {"version", FileInfo{"1_0_5", 0}}};
  VersionMap download;
  std::vector<std::string> deleteList;
  DiffVersionMaps(VersionMap(), remote, download, deleteList);
  EXPECT_EQ(download.size(), 2u);
  EXPECT_EQ(download.count("version"), 0u);
  EXPECT_TRUE(deleteList.empty());
}

// The version is left out of downloads but not out of deletions. It stays off the delete list in
// the first diff test only because the remote map has it as well.
TEST(DiffVersionMaps, AVersionEntryOnlyTheLocalMapHasIsDeleted) {
  VersionMap download;
  std::vector<std::string> deleteList;
  DiffVersionMaps({{"a", FileInfo{"a", 1}}, {"version", FileInfo{"1_0_4", 0}}}, {{"a", FileInfo{"a", 1}}}, download,
                  deleteList);
  EXPECT_TRUE(download.empty());
  EXPECT_EQ(deleteList, (std::vector<std::string>{"version"}));
}

TEST(ValidateJsonBody, AcceptsOnlyANonEmptyBodyThatParses) {
  std::string errors;
  const std::string good = R"({"CDN": "x"})";
  EXPECT_TRUE(ValidateJsonBody(good.data(), good.size(), errors));
  // The length counts, not the text behind it: the same good pointer with length 0 is refused, and
  // a null pointer is refused even with a length.
  EXPECT_FALSE(ValidateJsonBody(good.data(), 0, errors));
  EXPECT_FALSE(ValidateJsonBody(nullptr, 4, errors));
  // One byte less cuts off the closing brace, so the body no longer parses.
  EXPECT_FALSE(ValidateJsonBody(good.data(), good.size() - 1, errors));
  EXPECT_FALSE(errors.empty());
}

}  // namespace
