// The launcher's language files, resources/lang/<code>.ini: each one reads cleanly by the
// language table's line rules, holds exactly the keys of the English file, keeps the
// placeholders that the launcher fills, and is really translated.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "launcher/core/language_codes.h"
#include "launcher/core/text_keys.h"

namespace {

// A language-table key that the launcher asks for, written in the files as plain ASCII.
std::string Narrow(const wchar_t* key) {
  std::string narrow;
  for (const wchar_t* c = key; *c != L'\0'; ++c) narrow.push_back(static_cast<char>(*c));
  return narrow;
}

// The table reader's trimming: blanks and every byte below 30 go at both ends.
std::string Trim(std::string_view text) {
  auto dropped = [](unsigned char c) { return c == ' ' || c < 30; };
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && dropped(text[begin])) ++begin;
  while (end > begin && dropped(text[end - 1])) --end;
  return std::string(text.substr(begin, end - begin));
}

// What the table reader makes of one line of a file.
struct Line {
  enum class Kind { kBlank, kComment, kEntry, kIgnored } kind;
  std::string key;
  std::string text;
};

// The line is split at "=" with empty pieces dropped; only a line of exactly two pieces whose
// key holds no ";" is an entry. A line that starts with ";" can never be one: it is a comment.
Line ReadLine(std::string_view raw) {
  const std::string line = Trim(raw);
  if (line.empty()) return {Line::Kind::kBlank, "", ""};
  if (line.front() == ';') return {Line::Kind::kComment, "", ""};
  std::vector<std::string> pieces;
  std::string piece;
  for (char c : line + "=") {
    if (c != '=') {
      piece.push_back(c);
      continue;
    }
    if (!piece.empty()) pieces.push_back(piece);
    piece.clear();
  }
  if (pieces.size() != 2) return {Line::Kind::kIgnored, "", ""};
  Line entry{Line::Kind::kEntry, Trim(pieces[0]), Trim(pieces[1])};
  if (entry.key.find(';') != std::string::npos) return {Line::Kind::kIgnored, "", ""};
  return entry;
}

// The length of the UTF-8 sequence at `at`, or 0 when it is not a valid one (overlong forms,
// surrogates and code points above U+10FFFF included).
size_t Utf8SequenceLength(std::string_view bytes, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
  size_t length = 0;
  uint32_t code = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
  } else {
    return 0;
  }
  if (at + length > bytes.size()) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(at + i) & 0x3F);
  }
  const uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

std::optional<size_t> FirstInvalidUtf8(std::string_view bytes) {
  for (size_t at = 0; at < bytes.size();) {
    const size_t length = Utf8SequenceLength(bytes, at);
    if (length == 0) return at;
    at += length;
  }
  return std::nullopt;
}

struct LanguageFile {
  bool found = false;
  std::map<std::string, std::string> texts;
  // Everything that would make the launcher read the file otherwise than it reads.
  std::vector<std::string> problems;
};

// The file loader reads pieces of at most 4095 bytes; a longer line would be split in two.
constexpr size_t kLongestLine = 4095;

// A control character inside a line (a zero byte ends a line when the file is read from the
// resource archive); a tab or the CR of a CR LF line end is harmless.
bool HoldsControlCharacter(std::string_view line) {
  return std::any_of(line.begin(), line.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\r'; });
}

LanguageFile ReadLanguageFile(const std::string& code) {
  LanguageFile file;
  std::ifstream stream(std::string(CORVANTH_SOURCE_DIR) + "/resources/lang/" + code + ".ini", std::ios::binary);
  if (!stream) return file;
  file.found = true;
  const std::string bytes{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
  if (bytes.starts_with("\xEF\xBB\xBF")) file.problems.push_back("starts with a byte-order mark");
  if (const auto at = FirstInvalidUtf8(bytes)) file.problems.push_back("invalid UTF-8 at byte " + std::to_string(*at));

  std::istringstream lines(bytes);
  std::string raw;
  for (int number = 1; std::getline(lines, raw); ++number) {
    const std::string where = "line " + std::to_string(number) + " (" + raw + "): ";
    if (raw.size() > kLongestLine) file.problems.push_back(where + "too long");
    if (HoldsControlCharacter(raw)) file.problems.push_back(where + "holds a control character");
    const Line line = ReadLine(raw);
    if (line.kind == Line::Kind::kIgnored) file.problems.push_back(where + "not an entry and not a comment");
    if (line.kind != Line::Kind::kEntry) continue;
    if (!line.key.starts_with("STRING_") ||
        line.key.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") != std::string::npos) {
      file.problems.push_back(where + "not a text key");
    }
    if (line.text.empty()) file.problems.push_back(where + "empty text");
    if (!file.texts.emplace(line.key, line.text).second) file.problems.push_back(where + "key defined twice");
  }
  return file;
}

const LanguageFile& Language(const std::string& code) {
  static std::map<std::string, LanguageFile> files;
  auto found = files.find(code);
  if (found == files.end()) found = files.emplace(code, ReadLanguageFile(code)).first;
  return found->second;
}

// The printf-style placeholders of a text in order. The formatter fills only a string
// placeholder and copies every other "%" as it stands, so any other "%" is kept as "?%..." to
// be reported.
std::vector<std::string> PrintfPlaceholders(std::string_view text) {
  static const std::string_view kStringPlaceholders[] = {"%ls", "%ws", "%hs", "%s", "%S"};
  std::vector<std::string> found;
  for (size_t at = text.find('%'); at != std::string_view::npos; at = text.find('%', at + 1)) {
    const auto known = std::find_if(std::begin(kStringPlaceholders), std::end(kStringPlaceholders),
                                    [&](std::string_view p) { return text.substr(at, p.size()) == p; });
    if (known != std::end(kStringPlaceholders)) {
      found.emplace_back(*known);
    } else {
      found.push_back("?" + std::string(text.substr(at, 3)));
    }
  }
  return found;
}

// The named placeholders ("{p1}") of a text, sorted: a translation may reorder them.
std::vector<std::string> NamedPlaceholders(std::string_view text) {
  std::vector<std::string> found;
  for (size_t open = text.find('{'); open != std::string_view::npos; open = text.find('{', open + 1)) {
    const size_t close = text.find('}', open);
    if (close == std::string_view::npos) break;
    found.emplace_back(text.substr(open, close - open + 1));
  }
  std::sort(found.begin(), found.end());
  return found;
}

// Texts that stay the same in a translation: the game's name, the OK button and the speed unit
// where a language writes them as English does, and "Error", which is also Spanish.
const std::set<std::string> kSameInEveryLanguage = {"Corvanth", "OK", "KB/s", "Error"};

// Every language's name in that language, by language index; the language list of the settings
// window shows them, so each one reads the same whatever language is in use.
constexpr const char* kLanguageNames[kLanguageCount] = {
    "English",          "简体中文", "日本語",  "한국어",        "繁體中文", "Tiếng Việt",         "Français",
    "Bahasa Indonesia", "Italiano", "Español", "Türkçe",        "ไทย",      "Português (Brasil)", "العربية",
    "Русский",          "Deutsch",  "Polski",  "Bahasa Melayu",
};

bool IsLanguageNameKey(const std::string& key) {
  return std::find(std::begin(LanguageNameKeys), std::end(LanguageNameKeys), key) != std::end(LanguageNameKeys);
}

std::string Join(const std::vector<std::string>& items) {
  std::string joined;
  for (const std::string& item : items) joined += "\n  " + item;
  return joined;
}

TEST(LanguageFileLines, FollowTheTableRules) {
  struct Case {
    const char* line;
    Line::Kind kind;
    const char* key;
    const char* text;
  };
  const Case cases[] = {
      {"STRING_A = Text", Line::Kind::kEntry, "STRING_A", "Text"},
      {"\tSTRING_A\t=\tText  \r", Line::Kind::kEntry, "STRING_A", "Text"},
      {"STRING_A == Text", Line::Kind::kEntry, "STRING_A", "Text"},
      {"STRING_A = a = b", Line::Kind::kIgnored, "", ""},
      {"STRING_A =", Line::Kind::kIgnored, "", ""},
      {"= Text", Line::Kind::kIgnored, "", ""},
      {"STRING_A Text", Line::Kind::kIgnored, "", ""},
      {"STRING;A = Text", Line::Kind::kIgnored, "", ""},
      {"; STRING_A = Text", Line::Kind::kComment, "", ""},
      {"  ; a note", Line::Kind::kComment, "", ""},
      {" \r", Line::Kind::kBlank, "", ""},
  };
  for (const Case& c : cases) {
    const Line line = ReadLine(c.line);
    EXPECT_EQ(line.kind, c.kind) << c.line;
    EXPECT_EQ(line.key, c.key) << c.line;
    EXPECT_EQ(line.text, c.text) << c.line;
  }
}

TEST(LanguageFileLines, Utf8IsCheckedStrictly) {
  EXPECT_EQ(FirstInvalidUtf8("plain"), std::nullopt);
  EXPECT_EQ(FirstInvalidUtf8("Ti\xE1\xBA\xBFng \xF0\x9F\x8E\xAE"), std::nullopt);
  EXPECT_EQ(FirstInvalidUtf8("ab\xC0\xAF"), 2u);        // overlong "/"
  EXPECT_EQ(FirstInvalidUtf8("a\xED\xA0\x80"), 1u);     // a surrogate
  EXPECT_EQ(FirstInvalidUtf8("a\xE4\xB8"), 1u);         // cut short
  EXPECT_EQ(FirstInvalidUtf8("\xF4\x90\x80\x80"), 0u);  // above U+10FFFF
  EXPECT_EQ(FirstInvalidUtf8("caf\xE9"), 3u);           // Latin-1
}

TEST(LanguageFileLines, PlaceholdersAreFoundAsTheLauncherFillsThem) {
  using Strings = std::vector<std::string>;
  EXPECT_EQ(PrintfPlaceholders("Speed: %ls/S"), Strings{"%ls"});
  EXPECT_EQ(PrintfPlaceholders("%s and %S"), (Strings{"%s", "%S"}));
  EXPECT_EQ(PrintfPlaceholders("50% off"), Strings{"?% o"});
  EXPECT_EQ(PrintfPlaceholders("100%% %d"), (Strings{"?%% ", "?% %", "?%d"}));
  EXPECT_EQ(NamedPlaceholders("{p2} on {p1}: {p1}"), (Strings{"{p1}", "{p1}", "{p2}"}));
}

// Every key whose text the launcher fills, and what it fills in. Every other key is shown as
// it stands and holds no placeholder.
struct Filled {
  const char* key;
  std::vector<std::string> printf;
  std::vector<std::string> named;
};
const Filled kFilledTexts[] = {
    {"STRING_DOWNLOAD_ASSET", {"%ls"}, {}},       // percentage and sizes of the game download
    {"STRING_DOWNLOAD_LAUNCHER", {"%ls"}, {}},    // the same for the launcher's own update
    {"STRING_DOWNLOAD_SPEED", {"%ls"}, {}},       // a size, then "/S"
    {"STRING_DOWNLOAD_TIME", {"%ls"}, {}},        // hh:mm:ss
    {"STRING_INSTALL_NEED_SPACE", {"%ls"}, {}},   // " 4.00G"
    {"STRING_INSTALL_FREE_SPACE", {"%ls"}, {}},   // a size
    {"STRING_ERROR_NEED_DISKSPACE", {"%s"}, {}},  // " 4.00G"
    {"STRING_VERSION_LABEL", {"%s"}, {}},         // a version
    {"STRING_ERROR_NEED_DISKSPACE_R", {}, {Narrow(kNeedSpaceDrivePlaceholder), Narrow(kNeedSpaceAmountPlaceholder)}},
};

TEST(EnglishLanguageFile, HoldsEveryKeyTheLauncherAsksFor) {
  const LanguageFile& english = Language("en");
  ASSERT_TRUE(english.found);
  std::vector<std::string> keys;
  for (const wchar_t* key :
       {kErrorNoticeKey, kUpdateNoticeKey, kConfirmKey, kCancelKey, kContinueDownloadKey, kRetryKey, kUpdateErrorKey,
        kLauncherUpdatedKey, kCheckGameFailedKey, kTooManyGamesKey, kInvalidDiskSpaceKey, kNeedDiskSpaceForUpdateKey,
        kNeedDiskSpaceForInstallKey, kPreDownloadOutdatedKey, kPreDownloadNotNewerKey, kPreDownloadUpdateFirstKey,
        kPreDownloadClosedKey}) {
    keys.push_back(Narrow(key));
  }
  keys.insert(keys.end(), std::begin(LanguageNameKeys), std::end(LanguageNameKeys));
  for (const Filled& filled : kFilledTexts) keys.push_back(filled.key);
  for (const std::string& key : keys) EXPECT_TRUE(english.texts.contains(key)) << key;
}

TEST(EnglishLanguageFile, HoldsPlaceholdersOnlyWhereTheLauncherFillsThem) {
  const LanguageFile& english = Language("en");
  ASSERT_TRUE(english.found);
  for (const auto& [key, text] : english.texts) {
    const auto filled =
        std::find_if(std::begin(kFilledTexts), std::end(kFilledTexts), [&](const Filled& f) { return key == f.key; });
    const Filled none{"", {}, {}};
    const Filled& expected = filled == std::end(kFilledTexts) ? none : *filled;
    std::vector<std::string> named = expected.named;
    std::sort(named.begin(), named.end());
    EXPECT_EQ(PrintfPlaceholders(text), expected.printf) << key << " = " << text;
    EXPECT_EQ(NamedPlaceholders(text), named) << key << " = " << text;
  }
}

class LanguageFileTest : public ::testing::TestWithParam<const char*> {
 protected:
  std::string code() const { return GetParam(); }
  const LanguageFile& file() const { return Language(code()); }
  const LanguageFile& english() const { return Language("en"); }
};

TEST_P(LanguageFileTest, ReadsAsWritten) {
  ASSERT_TRUE(file().found) << code() << ".ini is missing";
  EXPECT_TRUE(file().problems.empty()) << code() << ".ini:" << Join(file().problems);
}

TEST_P(LanguageFileTest, HoldsExactlyTheEnglishKeys) {
  ASSERT_TRUE(file().found && english().found);
  std::vector<std::string> missing;
  std::vector<std::string> unknown;
  for (const auto& entry : english().texts) {
    if (!file().texts.contains(entry.first)) missing.push_back(entry.first);
  }
  for (const auto& entry : file().texts) {
    if (!english().texts.contains(entry.first)) unknown.push_back(entry.first);
  }
  EXPECT_TRUE(missing.empty()) << code() << ".ini lacks:" << Join(missing);
  EXPECT_TRUE(unknown.empty()) << code() << ".ini has keys that English lacks:" << Join(unknown);
}

TEST_P(LanguageFileTest, KeepsThePlaceholdersOfEnglish) {
  ASSERT_TRUE(file().found && english().found);
  for (const auto& [key, text] : file().texts) {
    const auto english_text = english().texts.find(key);
    if (english_text == english().texts.end()) continue;
    EXPECT_EQ(PrintfPlaceholders(text), PrintfPlaceholders(english_text->second))
        << code() << ": " << key << " = " << text;
    EXPECT_EQ(NamedPlaceholders(text), NamedPlaceholders(english_text->second))
        << code() << ": " << key << " = " << text;
  }
}

TEST_P(LanguageFileTest, IsTranslated) {
  ASSERT_TRUE(file().found && english().found);
  if (code() == "en") return;
  std::vector<std::string> untranslated;
  for (const auto& [key, text] : file().texts) {
    const auto english_text = english().texts.find(key);
    if (english_text == english().texts.end() || IsLanguageNameKey(key)) continue;
    if (text == english_text->second && !kSameInEveryLanguage.contains(text))
      untranslated.push_back(key + " = " + text);
  }
  EXPECT_TRUE(untranslated.empty()) << code() << ".ini keeps English texts:" << Join(untranslated);
}

TEST_P(LanguageFileTest, NamesEveryLanguageInItsOwnLanguage) {
  ASSERT_TRUE(file().found);
  for (int32_t index = 0; index < kLanguageCount; ++index) {
    const auto name = file().texts.find(LanguageNameKeys[index]);
    ASSERT_NE(name, file().texts.end()) << code() << ": " << LanguageNameKeys[index];
    EXPECT_EQ(name->second, kLanguageNames[index]) << code() << ": " << LanguageNameKeys[index];
  }
}

INSTANTIATE_TEST_SUITE_P(EveryLanguage, LanguageFileTest, ::testing::ValuesIn(LanguageCodes),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
