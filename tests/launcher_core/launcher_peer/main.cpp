// A stand-in for launcher.exe in the tests of the self-replacement, built from the launcher's
// own hand-off code. Like the launcher it makes its folder the working directory first; then:
//   launcher_peer replace "<source>" "<target>" "<restart>"
//       the replace run, ending with the deletion of its own file (exit code 0);
//   launcher_peer hand-off <flags>
//       the launcher's side of a launcher update with a new executable: with "p" the restart
//       prompt's hand-off, else the exit's (no program to start afterwards); with "h" it then
//       stays until a file "exit-now" appears in its folder;
//   launcher_peer
//       a normal start: appends the MD5 of its own executable file and a line feed to
//       "started.txt", which tells the tests which build was started.
#include <unistd.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "base/md5.h"
#include "launcher/core/launcher_data.h"
#include "launcher/core/replace_mode.h"
#include "platform/kernel/text.h"

namespace {

constexpr auto kLongestHold = std::chrono::seconds(60);

void HandOff(const std::string& flags) {
  const auto has = [&](char flag) { return flags.find(flag) != std::string::npos; };
  if (has('p')) {
    LauncherData data;
    data.newLauncherExe = true;
    RestartAfterLauncherUpdate(data);
  } else {
    RestartIntoReplaceMode(L"", true);
  }
  if (!has('h')) return;
  const auto giveUp = std::chrono::steady_clock::now() + kLongestHold;
  while (!std::filesystem::exists("exit-now") && std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void ReportStart() {
  std::string digest;
  int64_t size = 0;
  FileMatchesMd5("/proc/self/exe", "", digest, size);
  std::ofstream("started.txt", std::ios::app) << digest << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::current_path(std::filesystem::canonical("/proc/self/exe").parent_path());
  std::vector<std::wstring> args;
  for (int i = 0; i < argc; ++i) args.push_back(platform::WideFromUtf8(argv[i]));
  if (args.size() == 5 && args[1] == kReplaceVerb) RunReplaceMode(args[2], args[3], args[4]);
  if (args.size() == 3 && args[1] == L"hand-off") {
    HandOff(argv[2]);
    return 0;
  }
  ReportStart();
  return 0;
}
