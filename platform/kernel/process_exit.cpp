// ExitProcess.
#include <unistd.h>
#include <windows.h>

#include <cstdio>

// Flushes stdio first, because _exit skips that, atexit handlers and static destructors.
void WINAPI ExitProcess(UINT exitCode) {
  std::fflush(nullptr);
  _exit(static_cast<int>(exitCode));
}
