/*
 * Checks the predicates that decide whether a piece of text may serve as a relative path, a bare
 * file name, a version folder or an MD5 file name. They judge the text alone, so none of the names
 * has to exist on disk. The accepted and refused lists mark each rule's border from both sides.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/safe_relative_path.h"

namespace {

// Dots are harmless when a part holds other characters too, as in "..a", and a single dot is
// allowed as a part. UTF-8 bytes are negative where char is signed, so a test for control
// characters has to compare them as unsigned.
TEST(SafeRelativePath, AcceptsPathsThatStayInsideTheirFolder) {
  for (const char* path :
       {"ZEPH.exe", "cef/zav_libcef.dll", "ZEPH_Data/Plugins/x86_64/Vuplex WebView.vuplex", "a\\b.pak",
        "version", "a/./b", "..a/b..", "a/.b", "caf\xC3\xA9/\xE4\xB8\xAD.txt", "a/"}) {
    EXPECT_TRUE(IsSafeRelativePath(path)) << path;
  }
}

// "a/.." is refused although it leads back to the folder itself, because a parent step is rejected
// wherever it stands. Windows drops dots and spaces at the end of a name, so "..." and ".. " are
// refused as well. A colon can mean a drive, as in "C:x", or an NTFS stream. The length of 3 keeps
// the zero byte inside the string, and the split literal stops the b from joining the hex escape.
TEST(SafeRelativePath, RefusesPathsThatLeaveTheirFolder) {
  for (const std::string& path :
       {std::string(), std::string("../x"), std::string("..\\x"), std::string("a/../../b"), std::string("a/.."),
        std::string(".."), std::string("a/.../b"), std::string("a/.. /b"), std::string("/x"), std::string("\\x"),
        std::string("\\\\server\\share\\x"), std::string("C:\\x"), std::string("C:x"), std::string("a/b:stream"),
        std::string("a\0b", 3), std::string("a\nb"), std::string("a\tb"), std::string("a\x7F" "b"),
        std::string("a\x1F")}) {
    EXPECT_FALSE(IsSafeRelativePath(path)) << path;
  }
}

// Stricter than the relative path check: no separator may appear, not even at the end, and a name
// of only dots and spaces is refused.
TEST(BareFileName, IsOneNameThatStaysInItsFolder) {
  for (const char* name : {"LomaN.ttf", "Source Han.ttf", ".hidden", "a..b"}) {
    EXPECT_TRUE(IsBareFileName(name)) << name;
  }
  for (const char* name : {"", ".", "..", ". .", "fonts/LomaN.ttf", "fonts\\LomaN.ttf", "LomaN.ttf/", "C:LomaN.ttf",
                           "..\\LomaN.ttf", "a\nb"}) {
    EXPECT_FALSE(IsBareFileName(name)) << name;
  }
}

TEST(VersionFolderName, IsOnlyDigitsAndUnderscores) {
  EXPECT_TRUE(IsVersionFolderName("10077_5_13"));
  EXPECT_TRUE(IsVersionFolderName("1"));
  for (const char* version : {"", "1.0.5", "../1_0_5", "1_0_5/", " 1_0_5", "-1_0_5", "1_0_x"}) {
    EXPECT_FALSE(IsVersionFolderName(version)) << version;
  }
}

// Digits of either case pass. The last refused text is 31 digits and a zero byte, so its length is
// right and only the check on each character can reject it.
TEST(Md5FileName, IsExactlyThirtyTwoHexadecimalDigits) {
  EXPECT_TRUE(IsMd5FileName("0123456789abcdef0123456789abcdef"));
  EXPECT_TRUE(IsMd5FileName("0123456789ABCDEF0123456789ABCDEF"));
  for (const std::string& digest :
       {std::string(), std::string("0123456789abcdef0123456789abcde"), std::string("0123456789abcdef0123456789abcdef0"),
        std::string("0123456789abcdef0123456789abcdeg"), std::string("../456789abcdef0123456789abcdef"),
        std::string("0123456789abcdef\0123456789abcde"), std::string("0123456789abcdef0123456789abcde\0", 32)}) {
    EXPECT_FALSE(IsMd5FileName(digest)) << digest;
  }
}

}  // namespace
