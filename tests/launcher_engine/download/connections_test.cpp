// The connections the transfers use: an HTTP/2 mirror carries every transfer on one connection
// (transfers wait for the connection being set up instead of opening their own); an HTTP/1.1
// mirror gives each running transfer its own.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "launcher/download/download_manager.h"
#include "tests/launcher_engine/download_test_support.h"
#include "tests/support/file_bytes.h"
#include "tests/support/nginx_server.h"
#include "tests/support/test_dirs.h"

namespace downloadtest {
namespace {

TEST_F(DownloadTest, AnHttp2MirrorCarriesEveryTransferOnOneConnection) {
  const std::string folder = testsupport::TestDir() + "/served";
  // A file of eight segments and four small files: five transfers start at once.
  const int64_t size = 8 * kTestSegmentSize;
  const std::string large = PatternBytes(size, 1);
  testsupport::WriteFileBytes(folder + "/files/large.pak", large);
  for (int i = 0; i < 4; ++i) testsupport::WriteFileBytes(folder + "/files/s" + std::to_string(i), PatternBytes(900, i));
  testsupport::NginxServer nginx(folder, /*tls=*/true);
  ASSERT_TRUE(nginx.Started()) << nginx.StartErrors();
  manager().Shutdown();
  manager().SetCaFileForTesting(nginx.CaFile());
  manager().Init();
  manager().SetMirrors({nginx.BaseUrl() + "/files/"});

  Download("large.pak", "large.pak", Md5Text(large), size, 9);
  for (int i = 0; i < 4; ++i) {
    const std::string name = "s" + std::to_string(i);
    Download(name, name, Md5Text(PatternBytes(900, i)), 900, i);
  }
  const bool arrived = PumpUntilOutcomes(5);
  manager().SetCaFileForTesting("");
  ASSERT_TRUE(arrived);

  for (const FileOutcome& outcome : Outcomes()) EXPECT_EQ(outcome.code, kDownloadSucceeded) << outcome.message;
  EXPECT_EQ(LocalFileText("large.pak"), large);
  std::set<std::string> connections;
  for (const testsupport::NginxServer::Logged& request : nginx.Requests()) {
    EXPECT_EQ(request.protocol, "HTTP/2.0") << request.request;
    connections.insert(request.connection);
  }
  EXPECT_EQ(nginx.Requests().size(), 12u);
  EXPECT_EQ(connections.size(), 1u);
}

}  // namespace
}  // namespace downloadtest
