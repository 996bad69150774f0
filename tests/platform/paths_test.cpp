/*
 * Checks the conversion of paths between Windows and host form, and of text between UTF-8 and wide
 * strings, by comparing fixed inputs with their expected results.
 */
#include <gtest/gtest.h>

#include "platform/kernel/paths.h"
#include "platform/kernel/session.h"
#include "platform/kernel/text.h"

namespace {

TEST(PathMapping, DrivesMapIntoTheSessionFolderOrTheHostRoot) {
  const std::string session = platform::SessionDir();
  // Z: stands for the host's root, other drive letters for a drive_ folder of the session.
  // Relative paths only have their separators changed.
  struct Case {
    const wchar_t* windows;
    std::string host;
  } cases[] = {
      {L"Z:\\usr\\share", "/usr/share"},
      {L"z:/tmp", "/tmp"},
      {L"C:\\Windows\\Fonts\\a.ttf", session + "/drive_c/Windows/Fonts/a.ttf"},
      {L"C:\\", session + "/drive_c/"},
      {L"D:\\Games", session + "/drive_d/Games"},
      {L"save\\EnvConfig.json", "save/EnvConfig.json"},
      {L"..\\update", "../update"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::HostPathFromWindows(c.windows), c.host) << platform::Utf8FromWide(c.windows);
  }
}

TEST(PathMapping, HostPathsComeBackInWindowsForm) {
  const std::string session = platform::SessionDir();
  EXPECT_EQ(platform::WindowsPathFromHost("/usr/bin/x"), L"Z:\\usr\\bin\\x");
  EXPECT_EQ(platform::WindowsPathFromHost(session + "/drive_c/Windows"), L"C:\\Windows");
  EXPECT_EQ(platform::WindowsPathFromHost("save/a.txt"), L"save\\a.txt");
  EXPECT_EQ(platform::HostPathFromWindows(platform::WindowsPathFromHost("/opt/a b/c")), "/opt/a b/c");
}

TEST(TextConversion, RoundTripsAndReplacesMalformedBytes) {
  const std::string text = "caf\xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x98\x80";
  std::wstring wide = platform::WideFromUtf8(text);
  // The last character takes a single element, so wide strings hold whole code points here and not
  // surrogate pairs.
  EXPECT_EQ(wide, (std::wstring{L'c', L'a', L'f', 0xE9, L' ', 0x4E2D, L' ', 0x1F600}));
  EXPECT_EQ(platform::Utf8FromWide(wide), text);

  // A whole malformed sequence becomes one U+FFFD, as the three bytes ED A0 80 show, and a valid
  // character after it survives. The literals are split before the "a" because it would otherwise
  // be read as another hex digit of the escape.
  struct Case {
    std::string bytes;
    std::wstring wide;
  } malformed[] = {
      {"a\xC3", L"a\xFFFD"},               // cut short at the end
      {"\xC3" "a", L"\xFFFD" L"a"},          // lead byte without continuation
      {"\xC0\xAF", L"\xFFFD"},              // overlong
      {"\xED\xA0\x80", L"\xFFFD"},          // encoded surrogate
      {"\xFF", L"\xFFFD"},
  };
  for (const Case& c : malformed) EXPECT_EQ(platform::WideFromUtf8(c.bytes), c.wide);
}

}  // namespace
