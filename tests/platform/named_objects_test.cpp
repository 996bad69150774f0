/*
 * Checks how named semaphores and mutexes are shared: who creates an object, who merely finds it,
 * and when its name becomes free again. Most checks read GetLastError right after a creation,
 * because a creation that finds an existing object also returns a valid handle and differs only in
 * the error code. HoldingProcess forks a child that owns the semaphore, so the same rules can be
 * tried across processes and after a kill.
 */
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <windows.h>

#include <gtest/gtest.h>

namespace {

// The error a creation of `name` reports, the new handle closed again.
DWORD CreationResult(const wchar_t* name) {
  HANDLE semaphore = CreateSemaphoreW(nullptr, 1, 1, name);
  // Read before CloseHandle, which could overwrite it.
  DWORD error = GetLastError();
  if (semaphore) CloseHandle(semaphore);
  // A failed creation yields ~0u, so it cannot be taken for ERROR_SUCCESS or ERROR_ALREADY_EXISTS.
  return semaphore ? error : ~0u;
}

TEST(NamedObjects, TheSecondCreatorFindsTheFirstOnesObject) {
  HANDLE first = CreateSemaphoreW(nullptr, 1, 1, L"_QZT_LAUNCHER_VN");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  HANDLE second = CreateSemaphoreW(nullptr, 1, 1, L"_QZT_LAUNCHER_VN");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));

  // One object: a count taken through one handle is gone for the other.
  EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(second, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  // The wait above took the count from 1 to 0, so this release reports 0 and restores 1. One more
  // release would exceed the maximum of 1 and fails.
  LONG previous = -1;
  EXPECT_TRUE(ReleaseSemaphore(second, 1, &previous));
  EXPECT_EQ(previous, 0);
  EXPECT_FALSE(ReleaseSemaphore(first, 1, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TOO_MANY_POSTS));

  EXPECT_EQ(CreationResult(L"_qzt_launcher_vn"), static_cast<DWORD>(ERROR_SUCCESS))
      << "names are case-sensitive";
  // The creator's handle is not special: the name lives on through the second handle.
  CloseHandle(first);
  EXPECT_EQ(CreationResult(L"_QZT_LAUNCHER_VN"), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  CloseHandle(second);
  EXPECT_EQ(CreationResult(L"_QZT_LAUNCHER_VN"), static_cast<DWORD>(ERROR_SUCCESS))
      << "free once the last handle is closed";
}

TEST(NamedObjects, MutexesAreProbedByName) {
  EXPECT_EQ(OpenMutexW(SYNCHRONIZE, FALSE, L"_Zeph_Instance_"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  HANDLE game = CreateMutexW(nullptr, TRUE, L"_Zeph_Instance_");
  ASSERT_NE(game, nullptr);
  HANDLE probe = CreateMutexW(nullptr, FALSE, L"_Zeph_Instance_");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  CloseHandle(probe);
  HANDLE opened = OpenMutexW(SYNCHRONIZE, FALSE, L"_Zeph_Instance_");
  EXPECT_NE(opened, nullptr);
  CloseHandle(opened);

  EXPECT_EQ(CreateSemaphoreW(nullptr, 1, 1, L"_Zeph_Instance_"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE)) << "one name, one kind";
  // The probe and the opened handle are closed already, so this is the last one and the name goes
  // with it.
  CloseHandle(game);
  EXPECT_EQ(OpenMutexW(SYNCHRONIZE, FALSE, L"_Zeph_Instance_"), nullptr);
}

TEST(NamedObjects, UnnamedObjectsShareNothing) {
  HANDLE a = CreateSemaphoreW(nullptr, 0, 2, nullptr);
  HANDLE b = CreateSemaphoreW(nullptr, 0, 2, nullptr);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_TRUE(ReleaseSemaphore(a, 2, nullptr));
  // Raising the first semaphore to 2 leaves the other at 0, so the wait on it times out.
  EXPECT_EQ(WaitForSingleObject(b, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  CloseHandle(a);
  CloseHandle(b);
  // An initial count of 2 above the maximum of 1 is refused.
  EXPECT_EQ(CreateSemaphoreW(nullptr, 2, 1, L"x"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// A child process that creates the semaphore and holds it until told to close, or until it is
// killed.
class HoldingProcess {
 public:
  // Returns once the child has reported its result, so a caller can probe the name at once.
  HoldingProcess() {
    int toChild[2];
    int toParent[2];
    EXPECT_EQ(pipe(toChild), 0);
    EXPECT_EQ(pipe(toParent), 0);
    pid_ = fork();
    if (pid_ == 0) {
      // The child must drop its own copy of the write end, or its read below would never see the
      // end of the pipe.
      close(toChild[1]);
      close(toParent[0]);
      HANDLE held = CreateSemaphoreW(nullptr, 1, 1, L"_QZT_LAUNCHER_VN");
      // Reports 'y' only if the object is new, not if an existing one was found.
      char created = held && GetLastError() == ERROR_SUCCESS ? 'y' : 'n';
      (void)!write(toParent[1], &created, 1);
      char ignored;
      (void)!read(toChild[0], &ignored, 1);  // returns when the parent closes its end
      CloseHandle(held);
      // Leaves without running the exit handlers and buffer flushes copied from the test process.
      _exit(0);
    }
    close(toChild[0]);
    // With this copy closed, the read below returns 0 instead of blocking if the child dies before
    // it reports.
    close(toParent[1]);
    release_ = toChild[1];
    char created = 0;
    EXPECT_EQ(read(toParent[0], &created, 1), 1);
    close(toParent[0]);
    created_ = created == 'y';
  }
  bool created() const { return created_; }

  void CloseAndWait() {
    close(release_);
    Reap();
  }
  void KillAndWait() {
    // Comes before the pipe is closed; otherwise the child could wake up and close its handle in
    // the orderly way.
    kill(pid_, SIGKILL);
    close(release_);
    Reap();
  }

 private:
  void Reap() {
    // The child must be gone before the caller probes the name, and waiting also clears its
    // process entry.
    int status = 0;
    EXPECT_EQ(waitpid(pid_, &status, 0), pid_);
  }

  pid_t pid_ = -1;
  int release_ = -1;
  bool created_ = false;
};

TEST(NamedObjects, AreSharedWithOtherProcessesAndFreedWithThem) {
  {
    HoldingProcess holder;
    ASSERT_TRUE(holder.created());
    EXPECT_EQ(CreationResult(L"_QZT_LAUNCHER_VN"), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    holder.CloseAndWait();
    EXPECT_EQ(CreationResult(L"_QZT_LAUNCHER_VN"), static_cast<DWORD>(ERROR_SUCCESS));
  }
  {
    HoldingProcess holder;
    ASSERT_TRUE(holder.created());
    EXPECT_EQ(CreationResult(L"_QZT_LAUNCHER_VN"), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    holder.KillAndWait();
    EXPECT_EQ(CreationResult(L"_QZT_LAUNCHER_VN"), static_cast<DWORD>(ERROR_SUCCESS))
        << "a process that dies without closing leaves the name free";
  }
}

}  // namespace
