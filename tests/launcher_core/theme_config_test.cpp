/*
 * Feeds LoadThemeConfig theme files from a map in memory and checks the titles, links, buttons and
 * text overrides it produces. UseLanguage has to come before the first load, because it stores the
 * language index, installs the hooks and loads the model's data. The file hook looks into the map
 * at the moment of the call, so a test can swap or remove a file between two loads.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "launcher/core/launcher_data.h"
#include "tests/support/file_bytes.h"

namespace {

using Overrides = std::vector<std::pair<std::wstring, std::wstring>>;

// A theme folder of the given files; records the text overrides it is handed.
class ThemeTest : public testing::Test {
 protected:
  void UseLanguage(int32_t index) {
    // The language reaches the model through the settings file, so this must be written before
    // LoadAll reads it.
    testsupport::WriteFileBytes("save/EnvConfig.json", "{\"languageType\": " + std::to_string(index) + "}");
    ModelHooks hooks;
    hooks.readResourceFile = [this](const std::wstring& name, std::string& content) {
      auto file = files_.find(name);
      // False tells the model that the theme has no such file.
      if (file == files_.end()) return false;
      content = file->second;
      return true;
    };
    hooks.setStringOverride = [this](const std::wstring& key, const std::wstring& text) {
      overrides_.emplace_back(key, text);
    };
    data_.SetHooks(hooks);
    data_.LoadAll();
  }

  std::map<std::wstring, std::string> files_;
  Overrides overrides_;
  // Declared last and so destroyed first, since its hooks use the two members above.
  LauncherData data_;
};

// As the resource archive carries it: with a trailing comma.
const char kTheme[] = R"({
  "Titles": {
    "en": {"title_main": "Corvanth", "title_sub": "Online"},
    "vi": {"title_main": "Corvanth VN", "title_sub": 5}
  },
  "Privacy": {"en": "https://example.invalid/privacy", "vi": "https://example.invalid/vi/privacy"},
  "Service": {"en": "https://example.invalid/service"},
  "Forum": {
    "en": [
      {"name": "fb", "url": "https://example.invalid/fb", "NormalImage": "fb.png", "HotImage": "fb_hot.png",
       "Tooltips": "STRING_FB"},
      {"name": "", "NormalImage": "x.png", "HotImage": "x_hot.png"},
      {"name": "nohot", "url": "u", "NormalImage": "n.png"},
      {"name": 7, "url": "u", "NormalImage": "n.png", "HotImage": "h.png"},
      "not an object"
    ]
  },
  "FAQ": {
    "NormalImage": "faq.png", "HotImage": "faq_hot.png",
    "en": {"url": "https://example.invalid/faq", "Tooltips": "STRING_FAQ"}
  },
  "OverwriteStrings": [
    {"key": "STRING_START_GAME", "value": "Ch\u01a1i"},
    {"key": "STRING_BROKEN", "value": 5},
    7
  ],
})";

TEST_F(ThemeTest, FillsTitlesLinksAndButtonsForTheLanguageElseEnglish) {
  files_[kThemeConfigName] = kTheme;
  UseLanguage(5);
  ASSERT_TRUE(data_.LoadThemeConfig());

  // The Vietnamese "title_sub" is a number and is dropped. English does not fill the gap, because
  // the language has a title block of its own.
  EXPECT_EQ(data_.titles, (std::map<std::string, std::wstring>{{"title_main", L"Corvanth VN"}}));
  EXPECT_EQ(data_.namedLinks.at("Privacy"), "https://example.invalid/vi/privacy");
  // "Service" has no Vietnamese entry, so this link falls back to English on its own.
  EXPECT_EQ(data_.namedLinks.at("Service"), "https://example.invalid/service");
  EXPECT_EQ(data_.namedLinks.at("Forum_fb"), "https://example.invalid/fb");
  // An empty name and a missing address are accepted: the key is the bare prefix and the link is
  // empty.
  EXPECT_EQ(data_.namedLinks.at("Forum_"), "");
  EXPECT_EQ(data_.namedLinks.count("Forum_nohot"), 0u);
  EXPECT_EQ(data_.namedLinks.at("FAQ"), "https://example.invalid/faq");
  // The buttons are "fb", the nameless one and the FAQ. The entry without a hot image, the one
  // with a numeric name and the plain string are skipped.
  ASSERT_EQ(data_.jumpLinks.size(), 3u);
  EXPECT_EQ(data_.jumpLinks[0].normalImage, "fb.png");
  EXPECT_EQ(data_.jumpLinks[0].hotImage, "fb_hot.png");
  EXPECT_EQ(data_.jumpLinks[0].tooltip, "STRING_FB");
  EXPECT_EQ(data_.jumpLinks[0].name, "Forum_fb");
  EXPECT_EQ(data_.jumpLinks[1].name, "Forum_");
  EXPECT_EQ(data_.jumpLinks[1].tooltip, "");
  // The FAQ takes its images from the object itself, but its address and tooltip from the language
  // block.
  EXPECT_EQ(data_.jumpLinks[2].name, "FAQ");
  EXPECT_EQ(data_.jumpLinks[2].tooltip, "STRING_FAQ");
  // The entry with a numeric value and the bare 7 are passed over without failing the load.
  EXPECT_EQ(overrides_, (Overrides{{L"STRING_START_GAME", L"Ch\u01a1i"}}));
}

TEST_F(ThemeTest, TitlesMissingForTheLanguageComeFromEnglish) {
  files_[kThemeConfigName] = kTheme;
  // The theme has no block for this index, so the whole English one is used, including the
  // "title_sub" that index 5 goes without.
  UseLanguage(6);
  ASSERT_TRUE(data_.LoadThemeConfig());
  EXPECT_EQ(data_.titles.at("title_main"), L"Corvanth");
  EXPECT_EQ(data_.titles.at("title_sub"), L"Online");
  EXPECT_EQ(data_.namedLinks.at("Privacy"), "https://example.invalid/privacy");
}

TEST_F(ThemeTest, TheChannelFileComesFirst) {
  files_[kThemeConfigName] = kTheme;
  files_[kChannelThemeConfigName] = R"({"Titles": {"en": {"title_main": "Channel"}}})";
  UseLanguage(0);
  ASSERT_TRUE(data_.LoadThemeConfig());
  // The two files are not merged: neither "title_sub" nor a button of the general theme shows up.
  EXPECT_EQ(data_.titles, (std::map<std::string, std::wstring>{{"title_main", L"Channel"}}));
  EXPECT_TRUE(data_.jumpLinks.empty());
}

TEST_F(ThemeTest, AMissingOrUnusableFileKeepsThePreviousThemeData) {
  files_[kThemeConfigName] = kTheme;
  UseLanguage(0);
  ASSERT_TRUE(data_.LoadThemeConfig());
  // A syntax error, valid JSON that is not an object, and an empty file. Each must be rejected
  // before the data of the good load is touched.
  for (const char* broken : {"{broken", "[1, 2]", ""}) {
    files_[kThemeConfigName] = broken;
    EXPECT_FALSE(data_.LoadThemeConfig()) << broken;
    EXPECT_EQ(data_.titles.at("title_main"), L"Corvanth");
    EXPECT_EQ(data_.jumpLinks.size(), 3u);
  }
  files_.clear();
  EXPECT_FALSE(data_.LoadThemeConfig());
  EXPECT_EQ(data_.jumpLinks.size(), 3u);
}

}  // namespace
