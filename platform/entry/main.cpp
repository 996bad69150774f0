// The process entry of a Windows-style program on Linux: records the real command line for
// GetCommandLineW and calls the program's wWinMain.
#include <windows.h>

#include "platform/entry/entry.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int show);

int main(int argc, char** argv) {
  platform::RecordProcessArguments(argc, argv);
  return wWinMain(platform::ProcessInstance(), nullptr, platform::ProcessCommandLine(), 1);
}
