/*
 * Checks the shared UI state: fonts, colours, classes, images, the resource root and the language,
 * from start through reload to shutdown. Most tests write a small resource folder, start the
 * framework over it and read the static tables back. Later ones cover image and file lookup, where
 * an open archive comes before the disk. As the state is static, what a test changes has to be put
 * back, by the fixture or at the end of the test.
 */
#include "ui/core/ui_globals.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "tests/platform/image_fixtures.h"
#include "tests/support/file_bytes.h"
#include "tests/support/zip_bytes.h"
#include "ui/core/dpi_scale.h"
#include "ui/core/language_table.h"
#include "ui/core/render/render_factory.h"
#include "ui/core/resource_zip.h"

namespace {

using ui::UiGlobals;

// Each font line covers one case: a default font, one without a size, one without a name and a
// repeated id. The default text colour refers to ink before ink is declared further down.
constexpr char kGlobalLayout[] =
    "<Global defaultfontcolor=\"ink\">"
    "<Font id=\"body\" name=\"Sans\" size=\"14\" default=\"true\"/>"
    "<Font id=\"plain\" name=\"Sans\"/>"
    "<Font id=\"nameless\" size=\"30\"/>"
    "<Font id=\"body\" name=\"Serif\" size=\"40\"/>"
    "<TextColor name=\"ink\" value=\"#ff101010\"/>"
    "<Class name=\"tall\" height=\"40\"/>"
    "</Global>";

// The framework started over a resource folder on disk, shut down at the end.
class UiGlobalsTest : public testing::Test {
 protected:
  // Files are written before Start, since starting reads global.xml and the language file. Two
  // languages are present so that a reload can switch between them.
  void SetUp() override {
    std::filesystem::create_directories("resources/themes/default");
    std::filesystem::create_directories("resources/lang");
    testsupport::WriteFileBytes("resources/themes/default/global.xml", kGlobalLayout);
    testsupport::WriteFileBytes("resources/lang/en.ini", "STRING_HELLO = Hello\n");
    testsupport::WriteFileBytes("resources/lang/fr.ini", "STRING_HELLO = Bonjour\n");
  }
  // Shuts the framework down first and then resets the static members by hand, including those
  // with a default other than empty, such as the text colour name and the image decoder.
  void TearDown() override {
    UiGlobals::Shutdown();
    UiGlobals::colorTable.clear();
    UiGlobals::classTable.clear();
    UiGlobals::imageCache.clear();
    UiGlobals::resourceRoot.clear();
    UiGlobals::defaultFontId.clear();
    UiGlobals::defaultTextColor = L"textdefaultcolor";
    UiGlobals::imageDecoder = &ui::DecodeImage;
    ui::LanguageTable::Instance().Clear();
    ui::DpiScale::Instance().SetEnabled(false);
    ui::DpiScale::Instance().SetPercent(100);
  }

  // A separate step rather than part of SetUp, so that tests which need no running framework can
  // skip it.
  static void Start(const std::wstring& language = L"en") {
    UiGlobals::Initialize(L"resources/", nullptr, L"themes/default", language, nullptr);
  }
};

TEST_F(UiGlobalsTest, StartingFillsTheTablesFromGlobalXmlAndLoadsTheLanguage) {
  Start();
  // A backslash is added even though the rest of the path uses forward slashes.
  EXPECT_EQ(UiGlobals::resourceRoot, L"resources/themes/default\\");
  EXPECT_EQ(UiGlobals::language, L"en");
  EXPECT_EQ(ui::LanguageTable::Instance().Text(L"STRING_HELLO"), L"Hello");
  EXPECT_EQ(UiGlobals::ColorByName(L"ink"), 0xFF101010u);
  // An unknown name gives 0 rather than an error, so a caller cannot tell it from a colour
  // declared as 0.
  EXPECT_EQ(UiGlobals::ColorByName(L"never declared"), 0u);
  // The class is stored as attribute text, with its name left out and the quotes kept.
  EXPECT_EQ(UiGlobals::classTable[L"tall"], L"height=\"40\"");
  EXPECT_EQ(UiGlobals::defaultTextColor, L"ink");

  // The first font of an id stays, an unnamed font adds nothing, a font without size is 12.
  ASSERT_EQ(UiGlobals::fontTable.size(), 2u);
  ui::FontRecord* body = UiGlobals::FontById(L"body");
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->faceName, L"Sans");
  // Sizes are stored already scaled, so the expected value goes through the same scaling and does
  // not depend on the current percentage.
  EXPECT_EQ(body->size, ui::DpiScale::Instance().ScaleInt(14));
  EXPECT_NE(body->font, nullptr);
  EXPECT_NE(body->gdiplusFont, nullptr);
  // An empty id stands for the default font, here body because its line says default="true".
  EXPECT_EQ(UiGlobals::FontById(L""), body);
  EXPECT_EQ(UiGlobals::FontById(L"plain")->size, ui::DpiScale::Instance().ScaleInt(12));
  EXPECT_EQ(UiGlobals::FontById(L"nameless"), nullptr);

  // TearDown calls this again, so a second shutdown has to be harmless.
  UiGlobals::Shutdown();
  EXPECT_TRUE(UiGlobals::fontTable.empty());
  EXPECT_EQ(UiGlobals::memoryDc, nullptr);
}

TEST_F(UiGlobalsTest, ReloadingRebuildsTheTablesAndTheLanguageAndKeepsTheRoot) {
  Start();
  // These entries are not in any file; if they were still there after the reload, the tables would
  // have been merged instead of rebuilt.
  UiGlobals::colorTable[L"stale"] = 1;
  UiGlobals::classTable[L"stale"] = L"x";
  testsupport::WriteFileBytes("resources/themes/default/global.xml",
                              "<Global><TextColor name=\"ink\" value=\"#ff202020\"/></Global>");
  // This changes only the chosen name. The loaded texts stay English until the reload reads
  // fr.ini.
  UiGlobals::language = L"fr";
  bool called = false;
  // An empty path keeps the current root, and the callback has run by the time the call returns.
  UiGlobals::ReloadResources(L"", [&] { called = true; });
  EXPECT_TRUE(called);
  EXPECT_EQ(UiGlobals::resourceRoot, L"resources/themes/default\\");
  EXPECT_EQ(ui::LanguageTable::Instance().Text(L"STRING_HELLO"), L"Bonjour");
  // Comparing the whole map shows both that ink has its new value and that the stale entry is
  // gone.
  const std::map<std::wstring, DWORD> colors = {{L"ink", 0xFF202020}};
  EXPECT_EQ(UiGlobals::colorTable, colors);
  EXPECT_TRUE(UiGlobals::classTable.empty());
  // The new global.xml declares no fonts or classes, so both tables end up empty.
  EXPECT_TRUE(UiGlobals::fontTable.empty());
}

TEST_F(UiGlobalsTest, FontsWithoutIdsAndTheSubstitutedFamilies) {
  Start();
  // Without an id the font is filed under the number of fonts already present, so body and plain
  // make this one "2".
  UiGlobals::AddFont(L"", L"Sans", 10, false, false, false, false);
  EXPECT_NE(UiGlobals::FontById(L"2"), nullptr);  // two fonts were there

  UiGlobals::systemBoldFontFamily = L"Unusable";
  UiGlobals::systemBoldFontUsable = false;
  UiGlobals::buttonFontFamily = L"Sans";
  UiGlobals::buttonFontUsable = true;
  // The name "system" is a placeholder for a family. The bold family is marked unusable here, so
  // the font falls back to the fixed face name checked below instead of taking "Unusable".
  EXPECT_NE(UiGlobals::AddFont(L"bold", L"system", 12, true, false, false, false), nullptr);
  EXPECT_EQ(UiGlobals::FontById(L"bold")->faceName, L"\u5FAE\u8F6F\u96C5\u9ED1");
  // The "button" placeholder takes the configured family because that one is marked usable.
  UiGlobals::AddFont(L"button", L"button", 12, false, true, false, false);
  EXPECT_EQ(UiGlobals::FontById(L"button")->faceName, L"Sans");
  EXPECT_TRUE(UiGlobals::FontById(L"button")->underline);

  // A repeated id keeps its font but still becomes the default.
  UiGlobals::AddFont(L"plain", L"Serif", 30, false, false, false, true);
  EXPECT_EQ(UiGlobals::defaultFontId, L"plain");
  // The empty id now leads to plain, whose face is still Sans: the Serif request changed the
  // default but not the font.
  EXPECT_EQ(UiGlobals::FontById(L"")->faceName, L"Sans");
  // TearDown does not reset these font family settings, so the test does it here.
  UiGlobals::systemBoldFontFamily.clear();
  UiGlobals::buttonFontFamily.clear();
  UiGlobals::buttonFontUsable = false;
}

TEST_F(UiGlobalsTest, AReleasedImageLeavesAReloadedImageOfTheSameKeyCached) {
  UiGlobals::imageDecoder = [](const std::wstring&) { return std::make_unique<ui::ImageInfo>(); };
  auto before = UiGlobals::LoadImageInfo(L"public/x.png");
  UiGlobals::imageCache.clear();  // as a reload does, while a control still holds the image
  auto after = UiGlobals::LoadImageInfo(L"public/x.png");
  ASSERT_NE(before, after);
  // Releasing the old image must not remove the entry by key alone, because the key now belongs to
  // the newer image.
  before.reset();
  EXPECT_EQ(UiGlobals::CachedImage(L"public/x.png"), after);
  // The cache does not keep an image alive: once the last holder lets go, its entry disappears.
  after.reset();
  EXPECT_TRUE(UiGlobals::imageCache.empty());
}

TEST_F(UiGlobalsTest, ImagesDecodeFromTheArchiveFirstAndFromTheDiskOtherwise) {
  Start();
  // Two pixels side by side, the second with alpha 0x80, which explains the width of 2, the height
  // of 1 and hasAlpha below.
  const auto png = imagefixtures::MakePng(2, 1, {0xFF112233, 0x80445566});
  const std::string pngBytes(png.begin(), png.end());
  testsupport::WriteFileBytes("resources/themes/default/disk.png", pngBytes);
  const std::string archive =
      ziptest::Build({ziptest::File("resources/themes/default/public/zipped.png", pngBytes, true)});
  ASSERT_TRUE(ui::ResourceZip::OpenMemory(archive.data(), archive.size()));

  // The main window's folder and "../" name the archive entry's key.
  auto zipped = UiGlobals::LoadImageInfo(UiGlobals::resourceRoot + L"main\\..\\public\\zipped.png");
  ASSERT_NE(zipped, nullptr);
  EXPECT_EQ(zipped->width, 2);
  EXPECT_TRUE(zipped->hasAlpha);
  EXPECT_EQ(zipped->frameBitmaps.size(), 1u);
  // The cache key is the cleaned path: main\.. cancels out and backslashes become forward slashes,
  // so different spellings share one image.
  EXPECT_EQ(UiGlobals::CachedImage(L"resources/themes/default/public/zipped.png"), zipped);

  // The archive is still open but lacks this file, so the image comes from the disk.
  auto disk = UiGlobals::LoadImageInfo(UiGlobals::resourceRoot + L"disk.png");
  ASSERT_NE(disk, nullptr);
  EXPECT_EQ(disk->height, 1);
  EXPECT_EQ(UiGlobals::LoadImageInfo(UiGlobals::resourceRoot + L"missing.png"), nullptr);
}

TEST_F(UiGlobalsTest, ResourceFilesComeFromTheArchiveOrTheDiskAndEntriesOnlyFromTheArchive) {
  // Only the root is set and the framework is not started, since reading files depends on the root
  // alone.
  UiGlobals::SetResourceRoot(L"resources/themes/default");
  testsupport::WriteFileBytes("resources/themes/default/common_config.json", "{}");
  std::string bytes = "unchanged";
  EXPECT_FALSE(UiGlobals::ReadResourceFile(L"nowhere.json", bytes));
  EXPECT_EQ(bytes, "unchanged");
  // The file exists on disk, but no archive is open and this call does not fall back.
  EXPECT_FALSE(UiGlobals::ReadZipEntry(L"resources/themes/default/common_config.json", bytes));
  EXPECT_TRUE(UiGlobals::ReadResourceFile(L"common_config.json", bytes));
  EXPECT_EQ(bytes, "{}");

  // The content differs from the {} on disk, so the result shows which source was read.
  const std::string archive = ziptest::Build({ziptest::File("resources/themes/default/common_config.json", "[1]"),
                                              ziptest::File("resources/themes/default/empty.json", "")});
  ASSERT_TRUE(ui::ResourceZip::OpenMemory(archive.data(), archive.size()));
  EXPECT_TRUE(UiGlobals::ReadZipEntry(L"resources\\themes\\default\\common_config.json", bytes));
  EXPECT_EQ(bytes, "[1]");
  // An entry without content counts as a failed read, although the archive does hold it.
  EXPECT_FALSE(UiGlobals::ReadZipEntry(L"resources/themes/default/empty.json", bytes));
  EXPECT_FALSE(UiGlobals::ReadZipEntry(L"", bytes));
  UiGlobals::CloseResourceZip();
  EXPECT_FALSE(ui::ResourceZip::IsOpen());
}

// Uses no fixture because only one static string is involved; the last line empties it again.
TEST(ResourceRoot, GetsATrailingSeparatorUnlessEmptyOrPresent) {
  // An existing slash of either kind is kept as it is. An empty root stays empty, as a lone
  // backslash would turn relative names into paths from the top of the drive.
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"resources\\themes\\default", L"resources\\themes\\default\\"},
      {L"res/", L"res/"},
      {L"res\\", L"res\\"},
      {L"", L""},
  };
  for (const auto& [given, stored] : cases) {
    UiGlobals::SetResourceRoot(given);
    EXPECT_EQ(UiGlobals::resourceRoot, stored);
  }
  UiGlobals::resourceRoot.clear();
}

}  // namespace
