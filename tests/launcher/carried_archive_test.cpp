// launcher.exe carries the resource archive the build packed, and that archive, read from the
// executable's own bytes, gives the language files of the source tree.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/support/file_bytes.h"
#include "tests/support/test_dirs.h"
#include "ui/core/language_table.h"
#include "ui/core/zip_archive.h"

namespace {

TEST(CarriedArchive, LauncherExeHoldsTheArchiveAndItsLanguageFilesReadAsInTheSourceTree) {
  const std::string executable = testsupport::FileBytes(testsupport::BinDir() + "/launcher.exe");
  const std::string archive = testsupport::FileBytes(CORVANTH_RESOURCE_ARCHIVE);
  ASSERT_FALSE(archive.empty());
  const size_t at = executable.find(archive);
  ASSERT_NE(at, std::string::npos) << "launcher.exe does not carry the packed archive";

  const std::string_view carried(executable.data() + at, archive.size());
  std::unique_ptr<ui::ZipHandle> handle =
      ui::OpenZipArchive(carried.data(), static_cast<uint32_t>(carried.size()), ui::kZipSourceMemory, "");
  ASSERT_TRUE(handle);
  std::string english;
  ASSERT_TRUE(ui::ReadZipEntryBytes(handle.get(), L"resources\\lang\\en.ini", english));
  EXPECT_EQ(english, testsupport::FileBytes(std::string(CORVANTH_SOURCE_DIR) + "/resources/lang/en.ini"));

  ui::LanguageTable table;
  table.LoadMemory(english);
  EXPECT_FALSE(table.Text(L"STRING_START_GAME").empty());
}

}  // namespace
