// Paths from version maps become URLs segment by segment, percent-encoded: a game file is
// fetched by its own name whatever characters it has, from the in-process server (which shows
// the request target as sent) and from nginx (which decodes it as web servers do).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launcher/download/download_manager.h"
#include "launcher/download/url_escape.h"
#include "tests/launcher_engine/download_test_support.h"
#include "tests/support/file_bytes.h"
#include "tests/support/nginx_server.h"
#include "tests/support/test_dirs.h"

namespace downloadtest {
namespace {

struct NamedFile {
  const char* name;
  const char* escaped;
};

// Names a version map may hold, and how they travel.
const NamedFile kNames[] = {
    {"data/plain-name_1.0~x.pak", "data/plain-name_1.0~x.pak"},
    {"My Documents/notes file.txt", "My%20Documents/notes%20file.txt"},
    {"a#b.txt", "a%23b.txt"},
    {"100%.txt", "100%25.txt"},
    {"a%41.txt", "a%2541.txt"},
    {"e?f.txt", "e%3Ff.txt"},
    {"c+d.txt", "c%2Bd.txt"},
    {"k&l=m;n.txt", "k%26l%3Dm%3Bn.txt"},
    {"\xc3\xa9t\xc3\xa9/\xe5\x9c\xb0\xe5\x9b\xbe.pak", "%C3%A9t%C3%A9/%E5%9C%B0%E5%9B%BE.pak"},
};

TEST(EscapeUrlPath, EncodesEachSegmentAndKeepsTheSlashesBetweenThem) {
  for (const NamedFile& file : kNames) EXPECT_EQ(EscapeUrlPath(file.name), file.escaped) << file.name;
  EXPECT_EQ(EscapeUrlPath(""), "");
  EXPECT_EQ(EscapeUrlPath("a//b/"), "a//b/");
}

TEST_F(DownloadTest, AFileIsAskedForByItsEncodedNameAndReportedByItsOwn) {
  int32_t user = 0;
  for (const NamedFile& file : kNames) {
    const std::string bytes = PatternBytes(3000, static_cast<uint32_t>(user));
    server_.AddFile(std::string(kFolder) + file.escaped, bytes);
    Download(file.name, "out" + std::to_string(user) + ".bin", Md5Text(bytes), 3000, user);
    ++user;
  }
  ASSERT_TRUE(PumpUntilOutcomes(std::size(kNames)));

  for (const FileOutcome& outcome : Outcomes()) {
    const NamedFile& file = kNames[outcome.user];
    EXPECT_EQ(outcome.code, kDownloadSucceeded) << file.name << ": " << outcome.message;
    EXPECT_EQ(outcome.urlPath, file.name);
    EXPECT_EQ(server_.RequestCount(std::string(kFolder) + file.escaped), 1) << file.name;
  }
}

TEST_F(DownloadTest, NginxServesFilesWhateverCharactersTheirNamesHave) {
  const std::string folder = testsupport::TestDir() + "/served";
  for (size_t i = 0; i < std::size(kNames); ++i) {
    testsupport::WriteFileBytes(folder + "/files/" + kNames[i].name, PatternBytes(5000 + i, static_cast<uint32_t>(i)));
  }
  // Files named like what the encoding could be mistaken for: a decoded "%41", a cut at "#".
  testsupport::WriteFileBytes(folder + "/files/aA.txt", "not a%41.txt");
  testsupport::WriteFileBytes(folder + "/files/a", "not a#b.txt");
  testsupport::NginxServer nginx(folder);
  ASSERT_TRUE(nginx.Started()) << nginx.StartErrors();
  manager().SetMirrors({nginx.BaseUrl() + "/files/"});

  for (size_t i = 0; i < std::size(kNames); ++i) {
    const std::string bytes = PatternBytes(5000 + i, static_cast<uint32_t>(i));
    Download(kNames[i].name, "got\\" + std::to_string(i), Md5Text(bytes), static_cast<int64_t>(bytes.size()),
             static_cast<int32_t>(i));
  }
  ASSERT_TRUE(PumpUntilOutcomes(std::size(kNames)));

  for (const FileOutcome& outcome : Outcomes()) {
    const std::string name = kNames[outcome.user].name;
    EXPECT_EQ(outcome.code, kDownloadSucceeded) << name << ": " << outcome.message;
    EXPECT_EQ(LocalFileText("got\\" + std::to_string(outcome.user)),
              PatternBytes(5000 + outcome.user, static_cast<uint32_t>(outcome.user)))
        << name;
  }
}

}  // namespace
}  // namespace downloadtest
