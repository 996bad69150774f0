#include "launcher/patch/patch_streaming.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "base/text_encoding.h"
#include "launcher/patch/cancel_requested.h"
#include "base/file_handle.h"
#include "launcher/patch/patch_container.h"
#include "launcher/patch/patch_format.h"
#include "launcher/patch/pending_new_file.h"

namespace {

StreamingPatchTestHooks& Hooks() {
  static StreamingPatchTestHooks hooks;
  return hooks;
}

// A window of the old file, kept in the second work buffer.
class OldFileWindow {
 public:
  OldFileWindow(HANDLE file, int64_t fileSize, uint8_t* buffer, int64_t capacity)
      : file_(file), fileSize_(fileSize), buffer_(buffer), capacity_(capacity) {}

  // The old bytes [begin, begin + count), which lie inside the file and fit the buffer; null
  // when reading them fails or comes up short. A miss fills the whole buffer from `begin` on,
  // so a run of small entries does not read the file a few bytes at a time, while a patch that
  // jumps about costs at most one buffer per jump.
  const uint8_t* Bytes(int64_t begin, int64_t count) {
    if (begin >= start_ && begin + count <= start_ + length_) return buffer_ + (begin - start_);
    const int64_t wanted = std::min(capacity_, fileSize_ - begin);
    length_ = 0;
    LARGE_INTEGER position;
    position.QuadPart = begin;
    if (!SetFilePointerEx(file_, position, nullptr, FILE_BEGIN)) return nullptr;
    DWORD got = 0;
    if (!ReadFile(file_, buffer_, static_cast<DWORD>(wanted), &got, nullptr) || got < wanted) {
      return nullptr;
    }
    start_ = begin;
    length_ = wanted;
    return buffer_;
  }

 private:
  HANDLE file_;
  int64_t fileSize_;
  uint8_t* buffer_;
  int64_t capacity_;
  int64_t start_ = 0;
  int64_t length_ = 0;
};

// One application: new bytes are gathered in the first buffer and written out whenever it is
// full, which is also where a cancel is noticed.
class StreamingApplier {
 public:
  StreamingApplier(OldFileWindow& old, int64_t oldSize, PendingNewFile& newFile, uint8_t* out,
                   int64_t outCapacity, const StreamingPatchTestHooks& hooks)
      : old_(old),
        oldSize_(oldSize),
        newFile_(newFile),
        out_(out),
        outCapacity_(outCapacity),
        hooks_(hooks) {}

  // Applies every entry; 0, or the detail code of the failure.
  int32_t Run(ControlWalker& walker) {
    ControlEntry entry;
    for (;;) {
      switch (walker.Next(entry)) {
        case ControlStatus::kEntry:
          break;
        case ControlStatus::kComplete:
          return WriteOut(false) ? 0 : lastRunDetail_;
        case ControlStatus::kShortControl:
          return -1;
        case ControlStatus::kNegativeRun:
        case ControlStatus::kDiffRunPastNewFile:
        case ControlStatus::kOldPositionOutOfRange:
          return -2;
        case ControlStatus::kDiffRunPastBlock:
          return -3;
        case ControlStatus::kExtraRunPastNewFile:
          return -4;
        case ControlStatus::kExtraRunPastBlock:
          return -5;
      }
      if (!ApplyDiffChunked(entry)) return -3;
      if (!CopyExtraChunked(entry)) return -5;
      if (CancelRequested) return -6;
    }
  }

 private:
  // The diff run: diff bytes plus old bytes, in pieces that fill the buffer.
  bool ApplyDiffChunked(const ControlEntry& entry) {
    if (entry.diffLength > 0) lastRunDetail_ = -3;
    for (int64_t done = 0; done < entry.diffLength;) {
      const int64_t piece = std::min(entry.diffLength - done, outCapacity_ - filled_);
      if (!AddOldBytesStreaming(out_ + filled_, entry.diff + done, entry.oldPosition + done,
                                piece)) {
        return false;
      }
      filled_ += piece;
      done += piece;
      if (filled_ == outCapacity_ && !WriteOut(true)) return false;
    }
    return true;
  }

  // Makes `count` new bytes from diff bytes and the old bytes from `oldPosition` on that lie
  // inside the old file, read through the window.
  bool AddOldBytesStreaming(uint8_t* into, const uint8_t* diff, int64_t oldPosition,
                            int64_t count) {
    const OldRange inside = OldBytesInside(oldPosition, count, oldSize_);
    const uint8_t* old = nullptr;
    if (inside.end > inside.begin) {
      old = old_.Bytes(inside.begin, inside.end - inside.begin);
      if (!old) return false;
    }
    MakeDiffBytes(into, diff, count, oldPosition, inside, old);
    return true;
  }

  // The extra run: extra bytes as they are, in the same pieces.
  bool CopyExtraChunked(const ControlEntry& entry) {
    if (entry.extraLength > 0) lastRunDetail_ = -5;
    for (int64_t done = 0; done < entry.extraLength;) {
      const int64_t piece = std::min(entry.extraLength - done, outCapacity_ - filled_);
      std::memcpy(out_ + filled_, entry.extra + done, static_cast<size_t>(piece));
      filled_ += piece;
      done += piece;
      if (filled_ == outCapacity_ && !WriteOut(true)) return false;
    }
    return true;
  }

  // Writes the gathered bytes. After a full buffer (a chunk boundary) a set cancel flag stops
  // the application.
  bool WriteOut(bool chunkBoundary) {
    if (filled_ > 0) {
      int64_t written = 0;
      if (!newFile_.Write(out_, filled_, written)) return false;
      writtenTotal_ += filled_;
      filled_ = 0;
    }
    if (!chunkBoundary) return true;
    if (hooks_.atChunkBoundary) hooks_.atChunkBoundary(writtenTotal_);
    return !CancelRequested;
  }

  OldFileWindow& old_;
  const int64_t oldSize_;
  PendingNewFile& newFile_;
  uint8_t* const out_;
  const int64_t outCapacity_;
  const StreamingPatchTestHooks& hooks_;
  int64_t filled_ = 0;
  int64_t writtenTotal_ = 0;
  // The detail a failed final write reports: that of the run whose bytes it held last.
  int32_t lastRunDetail_ = -3;
};

}  // namespace

int32_t ApplyPatchStreaming(HANDLE oldFile, int64_t oldSize, PendingNewFile& newFile,
                            int64_t newSize, const uint8_t* patch, int64_t patchLength,
                            int32_t& detail) {
  detail = 0;
  PatchLayout layout;
  switch (ReadPatchHeader(patch, patchLength, layout)) {
    case PatchHeaderStatus::kOk:
      break;
    case PatchHeaderStatus::kDiffPastEnd:
      return -8;
    case PatchHeaderStatus::kExtraPastEnd:
      return -9;
    default:
      return -6;
  }
  if (layout.newSize != newSize) return -6;

  const StreamingPatchTestHooks& hooks = Hooks();
  const int64_t chunk =
      hooks.chunkBytes > 0 ? std::min(hooks.chunkBytes, kLargestPatchChunkBytes) : kPatchChunkBytes;
  // Neither buffer needs to be larger than its file.
  const int64_t outCapacity = std::min(chunk, std::max<int64_t>(newSize, 1));
  const int64_t oldCapacity = std::min(chunk, std::max<int64_t>(oldSize, 1));
  std::unique_ptr<uint8_t[]> out(new (std::nothrow) uint8_t[static_cast<size_t>(outCapacity)]);
  if (!out) return -10;
  std::unique_ptr<uint8_t[]> old(new (std::nothrow) uint8_t[static_cast<size_t>(oldCapacity)]);
  if (!old) return -11;

  OldFileWindow window(oldFile, oldSize, old.get(), oldCapacity);
  StreamingApplier applier(window, oldSize, newFile, out.get(), outCapacity, hooks);
  ControlWalker walker(patch, layout);
  detail = applier.Run(walker);
  return detail < 0 ? -12 : 0;
}

int32_t PatchFileStreaming(const std::wstring& oldPath, const std::wstring& newPath,
                           const std::wstring& patchPath, std::string_view expectedMd5,
                           int32_t& detail) {
  detail = 0;
  PatchBytes patch;
  int64_t patchLength = 0;
  DWORD error = 0;
  const int32_t read = ReadPatchFile(patchPath, patch, patchLength, error);
  if (read != 1) {
    detail = static_cast<int32_t>(error);
    return -1;
  }
  PatchLayout layout;
  const PatchHeaderStatus header = ReadPatchHeader(patch.get(), patchLength, layout);
  if (header == PatchHeaderStatus::kTooShort || header == PatchHeaderStatus::kWrongMagic ||
      header == PatchHeaderStatus::kNegativeLength) {
    return -2;
  }
  const int64_t newSize = ReadPackedInteger(patch.get() + 24);

  FileHandle oldFile(CreateFileW(oldPath.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
  LARGE_INTEGER oldSize;
  if (!oldFile.valid() || !GetFileSizeEx(oldFile.get(), &oldSize)) {
    detail = static_cast<int32_t>(GetLastError());
    return -3;
  }
  PendingNewFile newFile(newPath, expectedMd5);
  if (!newFile.Create()) {
    detail = static_cast<int32_t>(GetLastError());
    return -4;
  }
  const int32_t applied = ApplyPatchStreaming(oldFile.get(), oldSize.QuadPart, newFile, newSize,
                                              patch.get(), patchLength, detail);
  // The old file may be the new file's own path: it is let go before anything is placed.
  oldFile.Close();
  if (applied != 0) return applied;
  switch (newFile.Place()) {
    case PendingNewFile::Placement::kPlaced:
      return 0;
    case PendingNewFile::Placement::kDigestDiffers:
      return -13;
    case PendingNewFile::Placement::kCannotPlace:
      detail = static_cast<int32_t>(GetLastError());
      return -4;
  }
  return -4;
}

int32_t PatchFileStreaming(const std::string& oldPath, const std::string& newPath,
                           const std::string& patchPath, std::string_view expectedMd5,
                           int32_t& detail) {
  std::wstring oldWide, newWide, patchWide;
  MultiByteToWide(oldPath, oldWide, kAnsiCodePage);
  MultiByteToWide(newPath, newWide, kAnsiCodePage);
  MultiByteToWide(patchPath, patchWide, kAnsiCodePage);
  return PatchFileStreaming(oldWide, newWide, patchWide, expectedMd5, detail);
}

void SetStreamingPatchHooksForTesting(StreamingPatchTestHooks hooks) { Hooks() = std::move(hooks); }
