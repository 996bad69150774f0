/*
 * Pins the apply list file from both sides: the exact bytes the writer produces, and what the
 * reader accepts or leaves in the caller's record when it refuses. The files have fixed relative
 * names in the working directory, so the tests write what they are about to read or compare.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "launcher/core/apply_list.h"
#include "tests/support/file_bytes.h"

namespace {

using testsupport::FileBytes;
using testsupport::WriteFileBytes;

TEST(ApplyList, IsWrittenInTheLauncherLayoutAndReadBack) {
  const ApplyList written{"10077_5_13", {"ZEPH.exe", "data/caf\xC3\xA9.pak"}};
  WriteApplyList("apply_list.txt", written);
  EXPECT_EQ(FileBytes("apply_list.txt"),
            "{\n"
            "\t\"fileList\" : \n"
            "\t[\n"
            "\t\t\"ZEPH.exe\",\n"
            "\t\t\"data/caf\\u00e9.pak\"\n"
            "\t],\n"
            "\t\"version\" : \"10077_5_13\"\n"
            "}");
  // The stale entry shows that reading replaces the list; appending would give three files, not
  // two.
  ApplyList read{"old", {"stale"}};
  ASSERT_TRUE(ReadApplyList("apply_list.txt", read));
  EXPECT_EQ(read.version, written.version);
  EXPECT_EQ(read.fileList, written.fileList);
}

TEST(ApplyList, AListWithoutVersionOrFilesIsNotWritten) {
  // Existing content reveals a refusal that comes after the file has been truncated.
  WriteFileBytes("apply_list.txt", "kept");
  WriteApplyList("apply_list.txt", ApplyList{"10077_5_13", {}});
  WriteApplyList("apply_list.txt", ApplyList{"", {"ZEPH.exe"}});
  EXPECT_EQ(FileBytes("apply_list.txt"), "kept");
  WriteApplyList("new.txt", ApplyList{"10077_5_13", {}});
  EXPECT_FALSE(std::filesystem::exists("new.txt"));
}

TEST(ApplyList, AnUnusableFileIsRefused) {
  struct Case {
    const char* text;
    bool read;
    const char* version;  // what the record holds afterwards
    size_t files;
  };
  // One file left after a refusal is the "stale" entry set below. A version that is not a string
  // fails before the record changes, while a bad fileList fails after the version is stored.
  // Unusable elements do not fail the read: five elements give two files.
  const Case cases[] = {
      {"", false, "old", 1},
      {"{broken", false, "old", 1},
      {R"(["fileList"])", false, "old", 1},
      {R"({"fileList": ["a"], "version": 5})", false, "old", 1},
      {R"({"fileList": "a", "version": "1_0_5"})", false, "1_0_5", 1},  // the version is taken first
      {R"({"version": "1_0_5"})", false, "1_0_5", 1},
      {R"({"fileList": ["a", 7, null, ["x"], {}], "version": "1_0_5"})", true, "1_0_5", 2},
      {R"({"fileList": [], "version": ""})", true, "", 0},
  };
  for (const Case& c : cases) {
    WriteFileBytes("apply_list.txt", c.text);
    ApplyList list{"old", {"stale"}};
    EXPECT_EQ(ReadApplyList("apply_list.txt", list), c.read) << c.text;
    EXPECT_EQ(list.version, c.version) << c.text;
    EXPECT_EQ(list.fileList.size(), c.files) << c.text;
  }
  ApplyList list{"old", {"stale"}};
  EXPECT_FALSE(ReadApplyList("missing.txt", list));
}

}  // namespace
