// Share modes: which opens of one file may coexist. Every open file handle records what it
// does with the file (read, write, delete) and what it lets others do (FILE_SHARE_*); a new
// open, a deletion or a move that conflicts with a recorded open fails with
// ERROR_SHARING_VIOLATION, as on Windows. Files are told apart by device and inode, so two
// spellings of one path are one file. Opens of other processes are not seen, except the
// locks tests place with platform/testing/files.h, which count as an open that shares nothing.
#pragma once

#include <windows.h>
#include <sys/types.h>

#include <memory>
#include <string>

namespace platform {

struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// What an open does and allows, both as FILE_SHARE_* bits (read 1, write 2, delete 4).
struct ShareClaim {
  DWORD uses = 0;
  DWORD allows = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
};

// A recorded open; dropping it ends the record.
class ShareRecord {
 public:
  virtual ~ShareRecord() = default;
};

// The absolute host path with its folder resolved (the last part may not exist yet), the
// form in which test locks are kept.
std::string CanonicalHostPath(const std::string& hostPath);

// True when a test holds the path locked.
bool IsLockedByTest(const std::string& hostPath);

// Records an open of the file when it is compatible with every recorded one (and with a
// test lock on the path); null when it conflicts.
std::unique_ptr<ShareRecord> ClaimFile(const FileIdentity& file, const std::string& hostPath,
                                       ShareClaim claim);

// True when an open with the claim could be made now; nothing is recorded.
bool MayUseFile(const FileIdentity& file, const std::string& hostPath, ShareClaim claim);

}  // namespace platform
