// The new file a patch makes is written under a work name beside its path, digested as it is
// written, and takes its path only once it is complete and matches the digest it must have. So a
// failed, cancelled or wrong apply leaves every existing file as it was: the old file, and a new
// file an earlier run may have left at the path.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "base/md5.h"
#include "base/file_handle.h"

inline constexpr wchar_t kPatchWorkSuffix[] = L".~patching";

class PendingNewFile {
 public:
  enum class Placement { kPlaced, kDigestDiffers, kCannotPlace };

  // `expectedMd5` is the digest text the file must have; empty when it is not checked.
  PendingNewFile(std::wstring path, std::string_view expectedMd5);
  // A work file that was not placed is closed and deleted.
  ~PendingNewFile();
  PendingNewFile(const PendingNewFile&) = delete;
  PendingNewFile& operator=(const PendingNewFile&) = delete;

  // Creates the work file (emptied when a crashed run left one), for reading and writing, not
  // shared. False with GetLastError set when it cannot.
  bool Create();

  // Appends the bytes. False when a write fails or comes up short; `written` counts the bytes
  // this call wrote.
  bool Write(const uint8_t* bytes, int64_t count, int64_t& written);

  // Closes the work file and, when its digest matches, moves it onto the path, replacing what
  // is there. Anything but kPlaced deletes the work file (GetLastError tells why it could not be
  // placed).
  Placement Place();

 private:
  std::wstring path_;
  std::wstring workPath_;
  std::string expectedMd5_;
  Md5Context digest_;
  FileHandle file_;
  bool placed_ = false;
};
