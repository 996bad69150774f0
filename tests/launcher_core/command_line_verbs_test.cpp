/*
 * Checks how a command line becomes a verb with its arguments, and how the override verbs store
 * their values in process-wide objects instead of reporting a kind of their own. Parsing therefore
 * has two results, the returned verb and the changed overrides, and the fixture clears the
 * overrides around each test so that none inherits a value.
 */
#include "launcher/core/command_line_verbs.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "launcher/core/command_line_overrides.h"
#include "platform/kernel/text.h"

namespace {

using Kind = CommandLineVerb::Kind;

class CommandLineVerbs : public testing::Test {
 protected:
  void SetUp() override { ClearOverrides(); }
  void TearDown() override { ClearOverrides(); }
  static void ClearOverrides() {
    LanguageOverride.Clear();
    PlatformOverride.Clear();
    TextRenderOption.Clear();
  }
};

// What an override holds, "-" when the verb did not give it.
std::wstring Held(const CommandLineOverride& value) { return value.given ? value.Text() : L"-"; }

// The argument count must be exact and the word must match in case. A quoted empty string still
// counts as an argument, so make_version "" is a verb while a bare make_version is a normal start.
// A line that misses on either point yields no arguments at all.
TEST_F(CommandLineVerbs, CountAndWordMustBothMatch) {
  struct Case {
    const wchar_t* line;
    Kind kind;
    std::vector<std::wstring> arguments;
  } cases[] = {
      {L"launcher.exe", Kind::kNormalStart, {}},
      {L"launcher.exe make_version 2.0.1", Kind::kMakeVersion, {L"2.0.1"}},
      {L"launcher.exe make_version \"\"", Kind::kMakeVersion, {L""}},
      {L"launcher.exe make_version 2.0.1 x", Kind::kNormalStart, {}},
      {L"launcher.exe make_version", Kind::kNormalStart, {}},
      {L"launcher.exe make_dependence_version 7", Kind::kMakeDependenceVersion, {L"7"}},
      {L"launcher.exe Make_Version 2.0.1", Kind::kNormalStart, {}},
      {L"launcher.exe replace a b c", Kind::kReplace, {L"a", L"b", L"c"}},
      {L"launcher.exe replace \"\" \"\" \"\"", Kind::kReplace, {L"", L"", L""}},
      {L"launcher.exe replace a b", Kind::kNormalStart, {}},
      {L"launcher.exe replace a b c d", Kind::kNormalStart, {}},
      {L"launcher.exe set_language vi", Kind::kNormalStart, {}},
  };
  for (const Case& c : cases) {
    CommandLineVerb verb = ReadCommandLineVerb(c.line);
    EXPECT_EQ(verb.kind, c.kind) << platform::Utf8FromWide(c.line);
    EXPECT_EQ(verb.arguments, c.arguments) << platform::Utf8FromWide(c.line);
  }
}

TEST_F(CommandLineVerbs, OverrideVerbsSetOnlyWhatTheyGive) {
  // These two lengths sit on either side of the limit: 31 characters are kept whole, 32 are
  // dropped.
  const std::wstring longest(31, L'x');
  const std::wstring tooLong(32, L'x');
  // The three columns after the line are the expected overrides, with "-" for one not given.
  // Values are judged separately once the count fits: an empty or overlong language is skipped
  // while the text option beside it is still taken. One word too many voids the whole line, so
  // "set_language vi taa x" does not even set the language.
  struct Case {
    std::wstring line;
    std::wstring language;
    std::wstring platform;
    std::wstring textRender;
  } cases[] = {
      {L"launcher.exe set_language vi", L"vi", L"-", L"-"},
      {L"launcher.exe set_language vi taa", L"vi", L"-", L"taa"},
      {L"launcher.exe set_language \"\" text_anti_alias", L"-", L"-", L"text_anti_alias"},
      {L"launcher.exe set_language vi \"\"", L"vi", L"-", L"-"},
      {L"launcher.exe set_language \"\"", L"-", L"-", L"-"},
      {L"launcher.exe set_language vi taa x", L"-", L"-", L"-"},
      {L"launcher.exe SET_LANGUAGE vi", L"-", L"-", L"-"},
      {L"launcher.exe set_platform mac", L"-", L"mac", L"-"},
      {L"launcher.exe set_platform mac x", L"-", L"-", L"-"},
      {L"launcher.exe set_platform \"\"", L"-", L"-", L"-"},
      {L"launcher.exe set_platform " + longest, L"-", longest, L"-"},
      // A value that does not fit is not taken cut short: it would name something else.
      {L"launcher.exe set_platform " + tooLong, L"-", L"-", L"-"},
      {L"launcher.exe set_language " + tooLong + L" taa", L"-", L"-", L"taa"},
  };
  for (const Case& c : cases) {
    // SetUp runs once for the whole table, so without this the "vi" of the first row would still
    // be held in the third, which expects "-".
    ClearOverrides();
    // This call fills the overrides read below, so it has to come first.
    EXPECT_EQ(ReadCommandLineVerb(c.line.c_str()).kind, Kind::kNormalStart);
    const std::string line = platform::Utf8FromWide(c.line);
    EXPECT_EQ(Held(LanguageOverride), c.language) << line;
    EXPECT_EQ(Held(PlatformOverride), c.platform) << line;
    EXPECT_EQ(Held(TextRenderOption), c.textRender) << line;
  }
}

}  // namespace
