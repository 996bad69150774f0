/*
 * Gathers a patched file under a work name and renames it onto its path as the last step. Create
 * comes first, then any number of writes, then Place; until that succeeds, the destructor removes
 * the work file.
 */
#include "launcher/patch/pending_new_file.h"

#include <algorithm>
#include <utility>

namespace {

// WriteFile counts in 32 bits: larger writes go in pieces of this size.
constexpr int64_t kLargestWrite = int64_t{1} << 30;

}  // namespace

PendingNewFile::PendingNewFile(std::wstring path, std::string_view expectedMd5)
    : path_(std::move(path)), workPath_(path_ + kPatchWorkSuffix), expectedMd5_(expectedMd5) {}

PendingNewFile::~PendingNewFile() {
  if (placed_) return;
  // Closing and deleting can change the thread's last error, so it is put back for callers that
  // read it afterwards.
  const DWORD error = GetLastError();
  if (file_.valid()) file_.Close();
  DeleteFileW(workPath_.c_str());
  SetLastError(error);
}

bool PendingNewFile::Create() {
  file_ = FileHandle(CreateFileW(workPath_.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                 CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  return file_.valid();
}

bool PendingNewFile::Write(const uint8_t* bytes, int64_t count, int64_t& written) {
  written = 0;
  while (written < count) {
    const DWORD piece = static_cast<DWORD>(std::min(count - written, kLargestWrite));
    DWORD put = 0;
    const bool ok = WriteFile(file_.get(), bytes + written, piece, &put, nullptr) != FALSE;
    // The digest takes the bytes actually stored, in file order, so the file need not be read
    // back.
    if (!expectedMd5_.empty()) digest_.Update(bytes + written, put);
    written += put;
    if (!ok || put < piece) return false;
  }
  return true;
}

PendingNewFile::Placement PendingNewFile::Place() {
  // The handle was opened without sharing, so it must be closed before the move.
  if (!file_.Close()) return Placement::kCannotPlace;
  if (!expectedMd5_.empty()) {
    digest_.Final();
    if (Md5DigestText(digest_.digest) != expectedMd5_) return Placement::kDigestDiffers;
  }
  if (!MoveFileExW(workPath_.c_str(), path_.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    return Placement::kCannotPlace;
  }
  placed_ = true;
  return Placement::kPlaced;
}
