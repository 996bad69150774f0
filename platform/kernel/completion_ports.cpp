// I/O completion ports: CreateIoCompletionPort, PostQueuedCompletionStatus,
// GetQueuedCompletionStatus. A port is a wait source of the wait core: a thread waiting for
// a packet sleeps until one is posted or its deadline passes on the platform clock.
#include <windows.h>

#include <deque>

#include "platform/kernel/wait.h"

namespace platform {
namespace {

struct CompletionPacket {
  DWORD bytes;
  ULONG_PTR key;
  LPOVERLAPPED overlapped;
};

class CompletionPort : public KernelObject, public WaitSource {
 public:
  // Under the kernel lock.
  std::deque<CompletionPacket> packets;
};

}  // namespace
}  // namespace platform

HANDLE WINAPI CreateIoCompletionPort(HANDLE file, HANDLE existingPort, ULONG_PTR, DWORD) {
  // The stand-in's files do no overlapped I/O: there is nothing to associate with a port.
  if (file != INVALID_HANDLE_VALUE || existingPort) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return platform::AddHandle(std::make_shared<platform::CompletionPort>());
}

BOOL WINAPI PostQueuedCompletionStatus(HANDLE port, DWORD bytes, ULONG_PTR key,
                                       LPOVERLAPPED overlapped) {
  auto object = platform::LookUpHandleAs<platform::CompletionPort>(port);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  platform::KernelLock lock = platform::LockKernel();
  object->packets.push_back({bytes, key, overlapped});
  object->NotifyWaiters();
  return TRUE;
}

BOOL WINAPI GetQueuedCompletionStatus(HANDLE port, LPDWORD bytes, PULONG_PTR key,
                                      LPOVERLAPPED* overlapped, DWORD milliseconds) {
  if (!bytes || !key || !overlapped) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *overlapped = nullptr;
  auto object = platform::LookUpHandleAs<platform::CompletionPort>(port);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  platform::WaitSource* source = object.get();
  platform::KernelLock lock = platform::LockKernel();
  platform::WaitEnd end =
      platform::WaitUntil(lock, std::span(&source, 1), platform::DeadlineAfter(milliseconds),
                          [&] { return !object->packets.empty(); });
  if (end == platform::WaitEnd::kDeadlinePassed) {
    SetLastError(WAIT_TIMEOUT);
    return FALSE;
  }
  platform::CompletionPacket packet = object->packets.front();
  object->packets.pop_front();
  *bytes = packet.bytes;
  *key = packet.key;
  *overlapped = packet.overlapped;
  return TRUE;
}
