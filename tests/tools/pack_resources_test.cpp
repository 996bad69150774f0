// pack-resources: the archive it writes holds every folder and file under the source folder
// below one prefix, in name order, readable by the launcher's reader and by other zip tools,
// and the same files always give the same bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/file_bytes.h"
#include "tests/support/patch_files.h"
#include "tests/support/test_dirs.h"
#include "ui/core/zip_archive.h"

namespace {

namespace fs = std::filesystem;
using testsupport::FileBytes;
using testsupport::RunProgram;
using testsupport::WriteFileBytes;

std::string PackTool() { return testsupport::BinDir() + "/pack-resources"; }

// The explicit length is needed because the bytes contain NULs: built from the literal alone, the
// string would end after the first 8 of its 16 bytes.
const std::string kPng("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16);

// A resource folder with text, binary data and an empty folder; `reversed` writes the same
// files in the opposite order.
void MakeResources(const std::string& root, bool reversed) {
  // The literal in vi.ini is split after \x81 because the C that follows is a hex digit and would
  // be read as part of the escape.
  std::vector<std::pair<std::string, std::string>> files = {
      {"lang/en.ini", "STRING_CONFIRM = CONFIRM\n"},
      {"lang/vi.ini", "STRING_CONFIRM = X\xC3\x81" "C NH\xE1\xBA\xACN\n"},
      {"themes/default/global.xml", "<Global/>"},
      {"themes/default/public/bk_shadow.png", kPng},
  };
  if (reversed) std::reverse(files.begin(), files.end());
  for (const auto& [name, bytes] : files) WriteFileBytes(root + "/" + name, bytes);
  // No file lies in this folder, so it reaches the archive only if the packer records folders for
  // themselves.
  fs::create_directories(root + "/themes/default/empty");
}

// The three lists run in parallel: index i is the same entry in each, in the archive's own order.
struct Packed {
  std::vector<std::string> names;
  std::vector<uint32_t> attributes;
  std::vector<std::string> contents;
};

Packed ReadArchive(const std::string& path) {
  Packed packed;
  // Widens character by character, which is right for ASCII paths only; the names are narrowed the
  // same way below.
  const std::wstring widePath(path.begin(), path.end());
  std::unique_ptr<ui::ZipHandle> handle = ui::OpenZipArchive(widePath.c_str(), 0, ui::kZipSourcePath, "");
  EXPECT_TRUE(handle) << path;
  // The EXPECT above does not stop the function, so this return keeps a null handle from being
  // used; the caller's comparisons then fail on the empty lists.
  if (!handle) return packed;
  for (int32_t index = 0; index < handle->archive->EntryCount(); ++index) {
    ui::ZipEntryInfo entry;
    EXPECT_EQ(handle->archive->EntryInfo(index, entry), ui::kZipOk);
    const std::wstring name = entry.name;
    packed.names.emplace_back(name.begin(), name.end());
    packed.attributes.push_back(entry.attributes);
    std::string bytes;
    // Reads by name and not by index, so the reader's lookup is tested along with the data. Folder
    // entries go through it too and must also succeed.
    EXPECT_TRUE(ui::ReadZipEntryBytes(handle.get(), name, bytes)) << packed.names.back();
    packed.contents.push_back(bytes);
  }
  return packed;
}

TEST(PackResources, PacksEveryFolderAndFileBelowThePrefixInNameOrder) {
  MakeResources("src", false);
  ASSERT_EQ(RunProgram({PackTool(), "src", "resources", "out/resources.zip"}).exitStatus, 0);
  const Packed packed = ReadArchive("out/resources.zip");
  EXPECT_EQ(packed.names, (std::vector<std::string>{
                              "resources/",
                              "resources/lang/",
                              "resources/lang/en.ini",
                              "resources/lang/vi.ini",
                              "resources/themes/",
                              "resources/themes/default/",
                              "resources/themes/default/empty/",
                              "resources/themes/default/global.xml",
                              "resources/themes/default/public/",
                              "resources/themes/default/public/bk_shadow.png",
                          }));
  // The EXPECT on the names does not end the test, so this ASSERT protects the indexes up to 9
  // used below.
  ASSERT_EQ(packed.contents.size(), 10u);
  EXPECT_EQ(packed.contents[2], "STRING_CONFIRM = CONFIRM\n");
  EXPECT_EQ(packed.contents[9], kPng);
  // Entry 0 is the prefix folder and entry 2 the file lang/en.ini, one sample of each attribute.
  EXPECT_EQ(packed.attributes[0], ui::kZipAttributeDirectory);
  EXPECT_EQ(packed.attributes[2], ui::kZipAttributeArchive);
  // Another zip reader agrees, CRCs included.
  EXPECT_EQ(RunProgram({"python3", "-m", "zipfile", "-t", "out/resources.zip"}).exitStatus, 0);
}

// The two folders differ in name, in the order their files were written and in one modification
// time; none of these may show in the archive.
TEST(PackResources, TheSameFilesGiveTheSameBytes) {
  MakeResources("first", false);
  MakeResources("second", true);
  // Other modification times change nothing.
  fs::last_write_time("second/lang/en.ini", fs::file_time_type::clock::now() - std::chrono::hours(24 * 400));
  ASSERT_EQ(RunProgram({PackTool(), "first", "resources", "first.zip"}).exitStatus, 0);
  ASSERT_EQ(RunProgram({PackTool(), "second", "resources", "second.zip"}).exitStatus, 0);
  // Two empty results would be equal as well and prove nothing.
  EXPECT_FALSE(FileBytes("first.zip").empty());
  EXPECT_EQ(FileBytes("first.zip"), FileBytes("second.zip"));

  // The opposite check: changed content must change the archive. It also packs over the existing
  // second.zip.
  WriteFileBytes("second/lang/en.ini", "STRING_CONFIRM = OK\n");
  ASSERT_EQ(RunProgram({PackTool(), "second", "resources", "second.zip"}).exitStatus, 0);
  EXPECT_NE(FileBytes("first.zip"), FileBytes("second.zip"));
}

// A missing source folder gives status 1 and a short argument list gives 2; the output is checked
// after the first, where a valid output path was given.
TEST(PackResources, AFailureLeavesTheOutputAsItWas) {
  WriteFileBytes("out.zip", "earlier");
  EXPECT_EQ(RunProgram({PackTool(), "missing", "resources", "out.zip"}).exitStatus, 1);
  EXPECT_EQ(FileBytes("out.zip"), "earlier");
  EXPECT_EQ(RunProgram({PackTool(), "missing"}).exitStatus, 2);
}

}  // namespace
