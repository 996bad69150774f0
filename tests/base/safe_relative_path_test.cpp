#include <gtest/gtest.h>

#include <string>

#include "base/safe_relative_path.h"

namespace {

TEST(SafeRelativePath, AcceptsPathsThatStayInsideTheirFolder) {
  for (const char* path :
       {"ZEPH.exe", "cef/zav_libcef.dll", "ZEPH_Data/Plugins/x86_64/Vuplex WebView.vuplex", "a\\b.pak",
        "version", "a/./b", "..a/b..", "a/.b", "caf\xC3\xA9/\xE4\xB8\xAD.txt", "a/"}) {
    EXPECT_TRUE(IsSafeRelativePath(path)) << path;
  }
}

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

}  // namespace
