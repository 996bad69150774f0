// An open file behind a HANDLE. Closing the handle drops the object, which closes the host
// descriptor and ends its share record.
#pragma once

#include <cstddef>
#include <memory>

#include "platform/kernel/file_sharing.h"
#include "platform/kernel/handles.h"
#include "platform/kernel/unique_fd.h"

namespace platform {

class FileObject : public KernelObject {
 public:
  FileObject(UniqueFd fd, bool canRead, bool canWrite, std::unique_ptr<ShareRecord> share)
      : fd_(std::move(fd)), canRead_(canRead), canWrite_(canWrite), share_(std::move(share)) {}

  int fd() const { return fd_.get(); }
  bool canRead() const { return canRead_; }
  bool canWrite() const { return canWrite_; }

 private:
  UniqueFd fd_;
  bool canRead_;
  bool canWrite_;
  std::unique_ptr<ShareRecord> share_;
};

// Reads until the count is reached or the end of the file; false with errno set on an error.
bool ReadFully(int fd, void* buffer, size_t count, size_t* done);
// Writes the whole count; false with errno set on an error (done tells how much got out).
bool WriteFully(int fd, const void* buffer, size_t count, size_t* done);

}  // namespace platform
