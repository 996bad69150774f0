/*
 * Checks how TakePreDownloadedFile hands a file from the pre-download folder, where it lies under
 * its digest, to the update folder, where it lies under its game path. A table of starting layouts
 * covers the source, the target and their ".cfg" resume records; two more tests cover damaged
 * bytes and names that climb out of their folder. They work on real files below the relative
 * folder "update", so leftovers of one test are there for the next unless it removes them.
 */
#include "launcher/update/pre_download_takeover.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "launcher/core/launcher_data.h"
#include "tests/launcher_engine/patch_test_files.h"
#include "tests/support/file_bytes.h"

namespace {

using testsupport::FileBytes;
using testsupport::WriteFileBytes;

constexpr const char* kFolder = "update/predownload/1_0_2";
const std::string kBytes = "pre-downloaded bytes";

// The digest in the record tells which file the partial bytes belong to: the same "part" is kept
// under a record with the wanted digest and replaced under one with another digest.
std::string RecordOf(const std::string& md5) { return "{\"infoList\": [], \"md5\": \"" + md5 + "\"}"; }

// What a path holds afterwards: its bytes, or "-" when it is missing.
std::string Held(const std::string& path) { return std::filesystem::exists(path) ? FileBytes(path) : "-"; }

// True means that a finished file now lies at the target, not merely that something moved: an
// unfinished source is moved along with its record and still gives false, so that the fetch
// resumes from it.
TEST(PreDownloadTakeOver, MovesWhatBringsTheUpdateFurtherAndKeepsABetterStart) {
  const std::string md5 = patchtest::Md5Text(kBytes);
  const std::string source = std::string(kFolder) + "/" + md5;
  const std::string target = "update/data/a.pak";
  const std::string ownRecord = RecordOf(md5);
  const std::string foreignRecord = RecordOf(patchtest::Md5Text("other"));
  struct Case {
    const char* name;
    bool source;
    bool sourcePartial;
    std::string target;        // "-": none
    std::string targetRecord;  // "-": none
    bool taken;
    std::string targetAfter, targetRecordAfter;
  } cases[] = {
      {"nothing pre-downloaded", false, false, "-", "-", false, "-", "-"},
      {"finished, nothing fetched yet", true, false, "-", ownRecord, true, kBytes, "-"},
      {"unfinished, nothing fetched yet", true, true, "-", "-", false, kBytes, ownRecord},
      {"finished over an unfinished fetch", true, false, "part", ownRecord, true, kBytes, "-"},
      {"unfinished under an unfinished fetch of the same file", true, true, "part", ownRecord, false, "part", ownRecord},
      {"finished over a foreign fetch", true, false, "part", foreignRecord, true, kBytes, "-"},
      {"unfinished over a foreign fetch", true, true, "part", foreignRecord, false, kBytes, ownRecord},
      {"a finished fetch stays", true, false, "done", "-", false, "done", "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all("update");
    std::filesystem::create_directories(kFolder);
    if (c.source) WriteFileBytes(source, kBytes);
    if (c.sourcePartial) WriteFileBytes(source + ".cfg", ownRecord);
    if (c.target != "-") WriteFileBytes(target, c.target);
    if (c.targetRecord != "-") WriteFileBytes(target + ".cfg", c.targetRecord);

    EXPECT_EQ(TakePreDownloadedFile("update\\predownload\\1_0_2", "update", "data/a.pak", md5), c.taken);
    EXPECT_EQ(Held(target), c.targetAfter);
    EXPECT_EQ(Held(target + ".cfg"), c.targetRecordAfter);
    // The source must be gone exactly when its bytes ended up at the target; in the cases that
    // keep "part" or "done" it has to stay where it was.
    const bool moved = c.source && c.targetAfter == kBytes;
    EXPECT_EQ(std::filesystem::exists(source), c.source && !moved);
  }
}

// The bytes move in both passes and only the answer differs: without the check "damaged" counts as
// taken, with it the digest mismatch gives false.
TEST(PreDownloadTakeOver, ADamagedFileIsMovedButFetchedAgainWhenTheServersAskForACheck) {
  const std::string md5 = patchtest::Md5Text(kBytes);
  for (bool check : {false, true}) {
    std::filesystem::remove_all("update");
    WriteFileBytes(std::string(kFolder) + "/" + md5, "damaged");
    LauncherData::Instance().PreDlcCheck = check;
    EXPECT_EQ(TakePreDownloadedFile("update\\predownload\\1_0_2", "update", "a.pak", md5), !check);
    EXPECT_EQ(FileBytes("update/a.pak"), "damaged");
  }
  // The setting lives in the shared instance and would otherwise carry over into later tests.
  LauncherData::Instance().PreDlcCheck = false;
}

// Either name could do harm: "update/../../outside.txt" lies above the working directory, and
// "..\secret" below 1_0_2 is the existing update/predownload/secret.
TEST(PreDownloadTakeOver, NamesFromTheServersThatLeaveTheirFolderTakeNothing) {
  const std::string md5 = patchtest::Md5Text(kBytes);
  WriteFileBytes(std::string(kFolder) + "/" + md5, kBytes);
  WriteFileBytes("update/predownload/secret", kBytes);
  EXPECT_FALSE(TakePreDownloadedFile("update\\predownload\\1_0_2", "update", "../../outside.txt", md5));
  EXPECT_FALSE(TakePreDownloadedFile("update\\predownload\\1_0_2", "update", "a.pak", "..\\secret"));
  EXPECT_FALSE(std::filesystem::exists("outside.txt"));
  EXPECT_FALSE(std::filesystem::exists("../outside.txt"));
  EXPECT_TRUE(std::filesystem::exists("update/predownload/secret"));
  EXPECT_TRUE(std::filesystem::exists(std::string(kFolder) + "/" + md5));
}

}  // namespace
