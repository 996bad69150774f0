// The folders of the running test.
#pragma once

#include <string>

namespace testsupport {

// The test's own temporary folder; it holds "work" (the current directory while the test
// runs) and "session" (the platform session folder).
std::string TestDir();
std::string WorkDir();
std::string SessionDir();

// Where the build puts executables (launcher.exe, ZEPH.exe, the tools).
std::string BinDir();

}  // namespace testsupport
