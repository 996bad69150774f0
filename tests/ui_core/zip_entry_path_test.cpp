/*
 * Runs a table of path and entry pairs through ui::ToZipEntryPath and compares each result:
 * separators become single slashes, leading slashes and "." segments go, and "../" takes the
 * segment before it along, while a final ".." with no slash after it stays.
 */
#include "ui/core/zip_entry_path.h"

#include <gtest/gtest.h>

namespace {

TEST(ToZipEntryPath, TurnsResourcePathsIntoEntryNames) {
  struct Case {
    const wchar_t* path;
    const wchar_t* entry;
  } cases[] = {
      {L"resources\\themes\\default\\main\\..\\public\\bk_shadow.png", L"resources/themes/default/public/bk_shadow.png"},
      {L"resources/lang/en.ini", L"resources/lang/en.ini"},
      {L"./resources/lang/en.ini", L"resources/lang/en.ini"},
      {L".\\resources\\lang\\en.ini", L"resources/lang/en.ini"},
      {L"/resources/x", L"resources/x"},
      {L"\\\\resources\\x", L"resources/x"},
      {L"a//b", L"a/b"},
      {L"a///b", L"a/b"},
      {L"a\\\\\\\\b", L"a/b"},
      {L"a/./b/./c", L"a/b/c"},
      {L"a/b/c/../../d", L"a/d"},
      {L"a/b/../c/../d", L"a/d"},
      {L"a/b/..", L"a/b/.."},
      {L"a/...x/b", L"a/...x/b"},
      {L"a/b../c", L"a/b../c"},
      // A "../" with no segment before it goes alone.
      {L"../x", L"x"},
      {L"..\\..\\x", L"x"},
      {L"a/../../b", L"b"},
      {L"", L""},
  };
  // Streaming the path names the failing row, and EXPECT lets the later rows still run.
  for (const Case& c : cases) EXPECT_EQ(ui::ToZipEntryPath(c.path), c.entry) << c.path;
}

}  // namespace
