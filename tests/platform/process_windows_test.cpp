/*
 * Runs window calls against a second process. A spawned peer program prints its window handle on
 * its standard output, and the tests then look that window up, post to it, send to it and exchange
 * copied data with it. PeerProcess holds the child's pid and the announced handle; the handle
 * stays null when the spawn or the announcement fails, so each test asserts on it first. The peer
 * ends either on its own, collected by Wait, or by Kill.
 */
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/platform/window_helpers.h"
#include "tests/support/test_dirs.h"

extern char** environ;

namespace {

using platformtest::LoggingWindowClass;

// The window peer (tests/platform/window_peer) in a process of its own, in this test's
// session folder.
class PeerProcess {
 public:
  explicit PeerProcess(const char* title) {
    int output[2];
    if (pipe(output) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    // The child writes only to the pipe end that became its standard output, so it gives up the
    // read end here.
    posix_spawn_file_actions_addclose(&actions, output[0]);
    std::string program = testsupport::BinDir() + "/window_peer";
    char* argv[] = {program.data(), const_cast<char*>(title), nullptr};
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end has to be closed before reading. While it is open, a peer
    // that dies early, or never started, produces no end of file, and the read would sit out its
    // full timeout.
    close(output[1]);
    window_ = ReadAnnouncedWindow(output[0]);
    close(output[0]);
  }
  ~PeerProcess() {
    // Wait sets pid_ back to -1, and the guard relies on that: kill with -1 would signal every
    // process the user may signal.
    if (pid_ > 0) Kill();
  }

  HWND window() const { return window_; }
  DWORD pid() const { return static_cast<DWORD>(pid_); }

  void Kill() {
    kill(pid_, SIGKILL);
    Wait();
  }
  // Reaps the child without a time limit. Gives its exit status, or -1 when a signal ended it, as
  // after Kill.
  int Wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  // Reads "ready <handle>" (bounded, against a peer that hangs).
  static HWND ReadAnnouncedWindow(int fd) {
    std::string line;
    char c;
    while (line.find('\n') == std::string::npos) {
      pollfd readable = {fd, POLLIN, 0};
      // The minute applies to each byte, not to the whole line. When the peer closes the pipe,
      // poll reports it and read gives 0, which ends in a null handle.
      if (poll(&readable, 1, 60'000) != 1 || read(fd, &c, 1) != 1) return nullptr;
      line.push_back(c);
    }
    if (line.rfind("ready ", 0) != 0) return nullptr;
    // Skips the six characters of "ready " and reads hexadecimal up to the newline: "ready 1f"
    // gives handle 0x1f.
    return reinterpret_cast<HWND>(std::strtoull(line.c_str() + 6, nullptr, 16));
  }

  pid_t pid_ = -1;
  HWND window_ = nullptr;
};

// The launcher's way to find a window of another process: walk the top-level windows and
// take the first whose property names itself.
HWND FindByMark(const wchar_t* mark) {
  // IsWindow ends the walk if a window has gone since it was fetched.
  for (HWND window = GetWindow(GetDesktopWindow(), GW_CHILD); window && IsWindow(window);
       window = GetWindow(window, GW_HWNDNEXT)) {
    // The property must hold the window's own handle; having a property of that name is not
    // enough.
    if (GetPropW(window, mark) == window) return window;
  }
  return nullptr;
}

// Waits (bounded) for a message to `window` and takes it.
bool TakeMessage(HWND window, UINT number, MSG& message) {
  // 600 rounds of at most 100 ms bound the wait to about a minute.
  for (int rounds = 0; rounds < 600; ++rounds) {
    if (PeekMessageW(&message, window, number, number, PM_REMOVE)) return true;
    MsgWaitForMultipleObjectsEx(0, nullptr, 100, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
  return false;
}

TEST(ProcessWindows, AnotherProcessFindsAWindowByPropertyPostsSendsAndCopiesDataToIt) {
  LoggingWindowClass windows(L"Launcher");
  HWND own = windows.Create(WS_OVERLAPPEDWINDOW, nullptr, L"Own");
  std::string copiedBack;
  ULONG_PTR copiedTag = 0;
  windows.SetHandler([&](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
    if (message != WM_COPYDATA) return std::nullopt;
    auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    // The pointer in a WM_COPYDATA message is valid only while the message is handled, so the
    // bytes are copied out here.
    copiedBack.assign(static_cast<const char*>(data->lpData), data->cbData);
    copiedTag = data->dwData;
    return 0;
  });

  PeerProcess peer("Peer Window");
  ASSERT_NE(peer.window(), nullptr);
  HWND found = FindByMark(L"PeerMark");
  EXPECT_EQ(found, peer.window());
  EXPECT_NE(found, own);
  // Class and title are both given in lower case, since the lookup ignores case.
  EXPECT_EQ(FindWindowW(L"corvanthpeer", L"peer window"), found);
  DWORD processId = 0;
  GetWindowThreadProcessId(found, &processId);
  EXPECT_EQ(processId, peer.pid());
  EXPECT_TRUE(IsWindowVisible(found));
  EXPECT_EQ(FindByMark(L"NoSuchMark"), nullptr);

  // A window handle is a plain value that holds in both processes, so it can travel in lParam and
  // tell the peer where to post its answer.
  EXPECT_TRUE(PostMessageW(found, WM_APP, 14, reinterpret_cast<LPARAM>(own)));
  MSG answer;
  ASSERT_TRUE(TakeMessage(own, WM_APP + 1, answer));
  EXPECT_EQ(answer.wParam, 42u) << "the peer posted back to this process";

  EXPECT_EQ(SendMessageW(found, WM_APP + 2, 40, 2), 42);

  std::string record = "tray balloon record";
  // The size leaves out the terminating zero, so the reply counts and reverses just the visible
  // characters. The tag goes out as 7 and comes back as 8.
  COPYDATASTRUCT data = {7, static_cast<DWORD>(record.size()), record.data()};
  EXPECT_EQ(SendMessageW(found, WM_COPYDATA, reinterpret_cast<WPARAM>(own),
                         reinterpret_cast<LPARAM>(&data)),
            static_cast<LRESULT>(record.size()));
  EXPECT_EQ(copiedBack, std::string(record.rbegin(), record.rend()))
      << "the peer's own send was handled while this thread waited for its answer";
  EXPECT_EQ(copiedTag, 8u);

  EXPECT_TRUE(ShowWindow(found, SW_HIDE));
  EXPECT_FALSE(IsWindowVisible(found));

  // Kill also reaps the peer, so the process has ended before the checks below.
  peer.Kill();
  EXPECT_FALSE(IsWindow(found)) << "the windows of a dead process vanish";
  EXPECT_EQ(FindByMark(L"PeerMark"), nullptr);
  EXPECT_EQ(FindWindowW(L"CorvanthPeer", nullptr), nullptr);
  EXPECT_FALSE(PostMessageW(found, WM_APP, 0, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  DestroyWindow(own);
}

TEST(ProcessWindows, ASendToAProcessThatEndsBeforeAnsweringGivesZero) {
  PeerProcess peer("Peer");
  ASSERT_NE(peer.window(), nullptr);
  EXPECT_EQ(SendMessageW(peer.window(), WM_APP + 3, 0, 0), 0);
  // Status 3 shows that the peer exited by itself during the send; a signal would have given -1.
  EXPECT_EQ(peer.Wait(), 3);
  EXPECT_FALSE(IsWindow(peer.window()));
}

TEST(ProcessWindows, MessagesThatCarryPointersDoNotCross) {
  PeerProcess peer("Peer");
  ASSERT_NE(peer.window(), nullptr);
  wchar_t title[16];
  // The buffer address means nothing in the peer's address space, so the send is refused with 0
  // and an error.
  EXPECT_EQ(SendMessageW(peer.window(), WM_GETTEXT, 16, reinterpret_cast<LPARAM>(title)), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
  EXPECT_EQ(SendMessageW(peer.window(), WM_APP + 2, 1, 1), 2) << "the peer still answers";
  PostMessageW(peer.window(), WM_CLOSE, 0, 0);
  EXPECT_EQ(peer.Wait(), 0);
  EXPECT_FALSE(IsWindow(peer.window())) << "withdrawn when it was destroyed";
}

}  // namespace
