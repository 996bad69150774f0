/*
 * Checks that one process-wide archive can be opened from disk or from memory, and that resource
 * and language lookups use it while it is open. The tests give the same path different contents in
 * the archive and on disk, so the text that comes back tells which source was read. The archive
 * and the language table are shared by the whole process, which is why the fixture resets both
 * after each test.
 */
#include "ui/core/resource_zip.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/file_bytes.h"
#include "tests/support/zip_bytes.h"
#include "ui/core/language_file.h"
#include "ui/core/language_table.h"
#include "ui/core/resource_file.h"

namespace {

using ui::LanguageTable;
using ui::ResourceZip;

// Entries keep this order, so the indexes are 0 for resources/, 1 for resources/lang/ and 2 for
// the language file.
std::string ArchiveWithEnglish(const std::string& text) {
  return ziptest::Build({ziptest::Directory("resources/"), ziptest::Directory("resources/lang/"),
                         ziptest::File("resources/lang/en.ini", text, true)});
}

class ResourceZipTest : public testing::Test {
 protected:
  // Without this an archive left open, or a loaded language, would carry over into the next test.
  // Closing is harmless when the test has already closed it.
  void TearDown() override {
    ResourceZip::Close();
    LanguageTable::Instance().Clear();
  }
};

TEST_F(ResourceZipTest, HoldsOneArchiveOpenedFromAFileOrFromMemory) {
  EXPECT_FALSE(ResourceZip::IsOpen());
  const std::string inMemory = ArchiveWithEnglish("STRING_A = memory\n");
  testsupport::WriteFileBytes("update/tmp_resources.zip", ArchiveWithEnglish("STRING_A = file\n"));

  std::string bytes;
  ASSERT_TRUE(ResourceZip::OpenFile(L".\\update\\tmp_resources.zip"));
  // The path uses backslashes although the entry is stored with forward slashes; both must name
  // the same entry.
  ASSERT_TRUE(ResourceZip::ReadEntry(L"resources\\lang\\en.ini", bytes));
  EXPECT_EQ(bytes, "STRING_A = file\n");

  // There is no Close in between: opening a second archive replaces the first, and the same path
  // now yields the other text.
  ASSERT_TRUE(ResourceZip::OpenMemory(inMemory.data(), inMemory.size()));
  ASSERT_TRUE(ResourceZip::ReadEntry(L"resources\\lang\\en.ini", bytes));
  EXPECT_EQ(bytes, "STRING_A = memory\n");
  int32_t index = -1;
  EXPECT_EQ(ResourceZip::FindEntry(L"resources/lang/", &index, nullptr), ui::kZipOk);
  // Directories count as entries, so the second one has the zero-based index 1.
  EXPECT_EQ(index, 1);

  ResourceZip::Close();
  EXPECT_FALSE(ResourceZip::IsOpen());
  EXPECT_FALSE(ResourceZip::ReadEntry(L"resources\\lang\\en.ini", bytes));
  EXPECT_EQ(ResourceZip::FindEntry(L"resources/lang/", &index, nullptr), ui::kZipBadArguments);
  ResourceZip::Close();  // nothing open: nothing happens
}

TEST_F(ResourceZipTest, AnArchiveThatCannotBeOpenedLeavesNoneOpen) {
  const std::string archive = ArchiveWithEnglish("STRING_A = a\n");
  ASSERT_TRUE(ResourceZip::OpenMemory(archive.data(), archive.size()));
  // A failed open also drops the archive that was open before, so a caller cannot go on reading
  // old content by mistake.
  EXPECT_FALSE(ResourceZip::OpenFile(L"update\\missing.zip"));
  EXPECT_FALSE(ResourceZip::IsOpen());
  // A ZIP archive finishes with an end record of at least 22 bytes; cutting 10 bytes off leaves it
  // incomplete.
  const std::string damaged = archive.substr(0, archive.size() - 10);
  EXPECT_FALSE(ResourceZip::OpenMemory(damaged.data(), damaged.size()));
  EXPECT_FALSE(ResourceZip::IsOpen());
}

TEST_F(ResourceZipTest, TheLanguageFileComesFromTheArchiveWhileOneIsOpen) {
  testsupport::WriteFileBytes("resources/lang/en.ini", "STRING_A = disk\n");
  const std::string archive = ArchiveWithEnglish("STRING_A = archive\n");
  LanguageTable& table = LanguageTable::Instance();

  ASSERT_TRUE(ResourceZip::OpenMemory(archive.data(), archive.size()));
  EXPECT_TRUE(ui::LoadLanguageFile(L"resources\\", L"en"));
  EXPECT_EQ(table.Text(L"STRING_A"), L"archive");
  // The archive lacks the language: nothing is loaded, the table keeps the last one.
  testsupport::WriteFileBytes("resources/lang/vi.ini", "STRING_A = disk vi\n");
  // The disk has vi.ini, yet the load fails: for languages an open archive is the only source,
  // with no fallback.
  EXPECT_FALSE(ui::LoadLanguageFile(L"resources\\", L"vi"));
  EXPECT_EQ(table.Text(L"STRING_A"), L"archive");

  ResourceZip::Close();
  EXPECT_TRUE(ui::LoadLanguageFile(L"resources\\", L"en"));
  EXPECT_EQ(table.Text(L"STRING_A"), L"disk");
  EXPECT_FALSE(ui::LoadLanguageFile(L"resources\\", L"ko"));
  // Unlike a miss in the archive, which keeps the last language, a miss on disk clears the table.
  EXPECT_TRUE(table.IsEmpty()) << "a file missing on disk leaves the table empty";
  EXPECT_EQ(ui::LanguageFilePath(L"resources\\", L"pt_BR"), L"resources\\lang\\pt_BR.ini");
}

TEST_F(ResourceZipTest, AResourceFileComesFromTheArchiveFirstAndElseFromTheDisk) {
  const std::wstring root = L"resources\\themes\\default\\";
  testsupport::WriteFileBytes("resources/themes/default/common_config.json", "{\"from\": \"disk\"}");
  testsupport::WriteFileBytes("resources/themes/default/main/skin.xml", "<Window/>");
  const std::string archive = ziptest::Build(
      {ziptest::File("resources/themes/default/common_config.json", "{\"from\": \"archive\"}", true)});
  std::string bytes;

  ASSERT_TRUE(ui::ReadResourceFile(root, L"common_config.json", bytes));
  EXPECT_EQ(bytes, "{\"from\": \"disk\"}");
  ASSERT_TRUE(ResourceZip::OpenMemory(archive.data(), archive.size()));
  ASSERT_TRUE(ui::ReadResourceFile(root, L"common_config.json", bytes));
  EXPECT_EQ(bytes, "{\"from\": \"archive\"}");
  // The lookup falls through to the disk file by file, unlike the language lookup, and the path
  // may hold a folder step that cancels out.
  ASSERT_TRUE(ui::ReadResourceFile(root, L"main\\..\\main\\skin.xml", bytes)) << "not in the archive: from the disk";
  EXPECT_EQ(bytes, "<Window/>");

  // The marker text shows that a failed read leaves the caller's buffer alone.
  bytes = "unchanged";
  EXPECT_FALSE(ui::ReadResourceFile(root, L"common_config_CHANNEL_VN.json", bytes));
  EXPECT_EQ(bytes, "unchanged");
}

}  // namespace
