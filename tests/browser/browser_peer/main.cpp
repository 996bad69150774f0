// A launcher stand-in for the tests of the engine's end: it starts the browser library with
// its real engine in the folder given, writes the browser process's id to "chromium.pid"
// there and waits until it is killed.
#include <unistd.h>

#include <fstream>
#include <string>

#include "browser/cef_manager.h"
#include "include/cef_app.h"
#include "platform/kernel/paths.h"
#include "platform/testing/browser_engine.h"

int main(int argc, char** argv) {
  if (argc < 2 || chdir(argv[1]) != 0) return 1;
  const std::wstring folder = platform::WindowsPathFromHost(argv[1]) + L"\\";
  if (!zav_comp::CefManager::AddBrowserDirToPath(folder)) return 2;
  CefSettings settings = {};
  settings.size = sizeof settings;
  if (!zav_comp::CefManager::Instance().Initialize(folder + zav_comp::kBrowserDataFolderName, settings)) return 3;
  {
    std::ofstream pid("chromium.pid.part");
    pid << platform::testing::RunningChromiumProcess() << "\n";
  }
  std::rename("chromium.pid.part", "chromium.pid");
  for (;;) pause();
}
