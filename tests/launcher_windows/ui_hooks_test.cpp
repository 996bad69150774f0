// The launcher core with the UI hooks the program installs: the resource archive that the
// executable carries is opened from memory (an outside "resources.zip" from its copy), the
// language file is read from it, and the core's texts and language come from the table.
#include "launcher/windows/ui_hooks.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <thread>

#include "base/text_encoding.h"
#include "launcher/core/language_codes.h"
#include "platform/testing/shell.h"
#include "tests/launcher_windows/ui_hooks_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/zip_bytes.h"
#include "ui/core/control_factory.h"
#include "ui/core/language_table.h"
#include "ui/core/resource_zip.h"
#include "ui/core/ui_globals.h"

namespace {

namespace fs = std::filesystem;
using ui::LanguageTable;
using ui::ResourceZip;
using uihookstest::ThemeWindow;
using uihookstest::UiHooksTest;

std::string SourceResources() { return std::string(CORVANTH_SOURCE_DIR) + "/resources"; }

// The table as the source tree's language file gives it.
std::shared_ptr<const ui::LanguageTexts> SourceLanguage(const char* code) {
  LanguageTable table;
  const std::string path = SourceResources() + "/lang/" + code + ".ini";
  EXPECT_TRUE(table.LoadFile(WideFromMultiByte(path, kUtf8CodePage))) << path;
  return table.Snapshot();
}


TEST_F(UiHooksTest, TheCarriedArchiveIsOpenedAndEveryLanguageReadFromIt) {
  StartUi(L"en");
  ASSERT_TRUE(ResourceZip::IsOpen()) << "the executable carries its archive";
  EXPECT_EQ(LanguageTable::Instance().Snapshot()->strings, SourceLanguage("en")->strings);
  EXPECT_EQ(model_.LanguageText(L"STRING_CONFIRM"), SourceLanguage("en")->Text(L"STRING_CONFIRM"));
  EXPECT_EQ(model_.UiLanguage(), L"en");

  for (const char* code : LanguageCodes) {
    const std::wstring wide = WideFromMultiByte(code, kUtf8CodePage);
    model_.ApplyLanguageChange(wide);
    EXPECT_EQ(model_.UiLanguage(), wide);
    EXPECT_EQ(LanguageTable::Instance().Snapshot()->strings, SourceLanguage(code)->strings) << code;
  }
}

TEST_F(UiHooksTest, TheCarriedArchiveHoldsEveryResourceFileBelowResources) {
  StartUi(L"en");
  ASSERT_TRUE(ResourceZip::IsOpen());
  ui::ZipArchive& archive = *ResourceZip::Handle()->archive;
  int32_t expected = 1;  // "resources/" itself
  for (const fs::directory_entry& item : fs::recursive_directory_iterator(SourceResources())) {
    ++expected;
    const std::string relative = fs::relative(item.path(), SourceResources()).generic_string();
    const std::wstring name = WideFromMultiByte("resources/" + relative + (item.is_directory() ? "/" : ""), kUtf8CodePage);
    int32_t index = -1;
    ASSERT_EQ(ResourceZip::FindEntry(name, &index, nullptr), ui::kZipOk) << relative;
    std::string bytes;
    ASSERT_TRUE(ResourceZip::ReadEntry(name, bytes)) << relative;
    if (!item.is_directory()) {
      EXPECT_EQ(bytes, testsupport::FileBytes(item.path().string())) << relative;
    }
  }
  EXPECT_EQ(archive.EntryCount(), expected);
  for (int32_t index = 0; index < archive.EntryCount(); ++index) {
    ui::ZipEntryInfo entry;
    ASSERT_EQ(archive.EntryInfo(index, entry), ui::kZipOk);
    EXPECT_EQ(std::wstring(entry.name).rfind(L"resources/", 0), 0u) << entry.name;
  }
}

TEST_F(UiHooksTest, AnOutsideArchiveIsReadFromItsCopy) {
  const std::string outside = ziptest::Build({ziptest::Directory("resources/"), ziptest::Directory("resources/lang/"),
                                              ziptest::File("resources/lang/vi.ini", "STRING_CONFIRM = outside\n", true)});
  testsupport::WriteFileBytes("resources.zip", outside);
  fs::create_directory("update");
  StartUi(L"vi");
  EXPECT_EQ(testsupport::FileBytes("update/tmp_resources.zip"), outside);
  EXPECT_EQ(model_.LanguageText(L"STRING_CONFIRM"), L"outside");
  // The archive lacks English: a switch to it keeps the texts that are there.
  model_.ApplyLanguageChange(L"en");
  EXPECT_EQ(model_.LanguageText(L"STRING_CONFIRM"), L"outside");
}

TEST_F(UiHooksTest, TheThemeConfigurationInTheArchiveOverridesTexts) {
  const std::string config =
      "{\"OverwriteStrings\": [{\"key\": \"STRING_CONFIRM\", \"value\": \"Vamos\"}, {\"key\": 1, \"value\": \"x\"}],}";
  const std::string outside = ziptest::Build({ziptest::File("resources/lang/en.ini", "STRING_CONFIRM = Confirm\n"),
                                              ziptest::File("resources/themes/default/common_config.json", config)});
  testsupport::WriteFileBytes("resources.zip", outside);
  fs::create_directory("update");
  StartUi(L"en");
  EXPECT_EQ(model_.LanguageText(L"STRING_CONFIRM"), L"Confirm");
  ASSERT_TRUE(model_.LoadThemeConfig());
  EXPECT_EQ(model_.LanguageText(L"STRING_CONFIRM"), L"Vamos");
}

TEST_F(UiHooksTest, TextsAreTheirKeysUntilALanguageIsLoaded) {
  EXPECT_EQ(model_.LanguageText(L"STRING_CONFIRM"), L"STRING_CONFIRM");
  EXPECT_EQ(model_.UiLanguage(), WideFromMultiByte(model_.Settings().languageCode, kUtf8CodePage))
      << "the settings' language until the UI has started";
  StartUi(L"en");
  EXPECT_EQ(model_.LanguageText(L"STRING_NO_SUCH_KEY"), L"");
}

TEST_F(UiHooksTest, TheThemesOverridesReplaceTextsAndAnyThreadReadsThem) {
  StartUi(L"en");
  modelHooks_.setStringOverride(L"STRING_CONFIRM", L"Let's go");
  std::wstring fromWorker;
  std::thread worker([&] { fromWorker = model_.LanguageText(L"STRING_CONFIRM"); });
  worker.join();
  EXPECT_EQ(fromWorker, L"Let's go");
  // A reload reads the file again; the theme writes its overrides again after it.
  modelHooks_.reloadUiResources();
  EXPECT_EQ(model_.LanguageText(L"STRING_CONFIRM"), SourceLanguage("en")->Text(L"STRING_CONFIRM"));
}

TEST_F(UiHooksTest, ShuttingTheUiDownClosesTheArchive) {
  StartUi(L"en");
  ASSERT_TRUE(ResourceZip::IsOpen());
  launcherHooks_.shutdownUi();
  EXPECT_FALSE(ResourceZip::IsOpen());
}

// The framework starts from the carried archive: the theme's colours and fonts are there, the
// layouts can name the controls, and a language switch reloads them all in the new language.
TEST_F(UiHooksTest, TheFrameworkStartsFromTheArchiveAndReloadsInAnotherLanguage) {
  StartUi(L"en");
  EXPECT_EQ(ui::UiGlobals::ColorByName(L"textdefaultcolor"), 0xff333333u);
  EXPECT_NE(ui::UiGlobals::FontById(L""), nullptr);
  EXPECT_TRUE(ui::ControlFactory::IsRegistered(L"Button"));
  EXPECT_NE(ui::UiGlobals::renderFactory, nullptr);

  model_.ApplyLanguageChange(L"ja");
  EXPECT_EQ(model_.UiLanguage(), L"ja");
  EXPECT_EQ(model_.LanguageText(L"STRING_CANCEL"), L"キャンセル");
  EXPECT_EQ(ui::UiGlobals::ColorByName(L"textdefaultcolor"), 0xff333333u) << "global.xml is built again";
}


// A layout that cannot be read (a broken one in a replaced "resources.zip", a missing one)
// creates no window and tells the user which file, in a system error box.
TEST_F(UiHooksTest, ALayoutThatCannotBeBuiltShowsTheErrorBoxAndCreatesNoWindow) {
  const std::string outside =
      ziptest::Build({ziptest::File("resources/lang/en.ini", "STRING_CONFIRM = Confirm\n"),
                      ziptest::File("resources/themes/default/broken/skin.xml", "<Window size=\"10,10\"><Box></Window>"),
                      ziptest::File("resources/themes/default/empty/skin.xml", "")});
  testsupport::WriteFileBytes("resources.zip", outside);
  fs::create_directory("update");
  StartUi(L"en");
  ASSERT_TRUE(ResourceZip::IsOpen());
  std::vector<platform::testing::MessageBoxShown> expected;
  for (const wchar_t* folder : {L"broken", L"empty", L"missing"}) {
    auto* window = new ThemeWindow(folder);  // deletes itself when its creation fails
    EXPECT_EQ(window->CreateNative(nullptr, L"", WS_POPUP, 0, false, RECT{0, 0, 100, 100}), nullptr) << folder;
    expected.push_back({nullptr, L"Vantry", std::wstring(L"Failed to load xml file ") + folder + L"\\skin.xml", L"OK",
                        L"error", IDOK});
  }
  EXPECT_EQ(platform::testing::MessageBoxesShown(), expected);
  EXPECT_TRUE(ui::UiGlobals::liveWindows.empty());
  EXPECT_EQ(model_.LanguageText(L"STRING_CONFIRM"), L"Confirm");
}

}  // namespace
