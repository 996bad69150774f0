/*
 * Rebuilds a new file from an old one and a patch, holding all three in memory. The path-based
 * entry point inflates the patch, checks its header, loads the old file, sizes the new buffer from
 * the header and passes all three to the buffer-based applier, which walks the control entries.
 * Only a finished buffer reaches `PendingNewFile`, so a damaged patch is found before a work file
 * exists. Create, Write and Place must then run in that order, and leaving early lets the
 * destructor delete the work file.
 */
#include "launcher/patch/patch_in_memory.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "base/text_encoding.h"
#include "base/whole_file.h"
#include "launcher/patch/patch_container.h"
#include "launcher/patch/patch_format.h"
#include "launcher/patch/pending_new_file.h"

namespace {

constexpr char kPatchName[] = "patchfile";

// One line about a header that cannot be used; `patchName` names the patch in it.
void PrintHeaderProblem(PatchHeaderStatus status, const uint8_t* patch, const char* patchName) {
  switch (status) {
    case PatchHeaderStatus::kOk:
      return;
    case PatchHeaderStatus::kTooShort:
      std::printf("fread(%s)\n", patchName);
      return;
    case PatchHeaderStatus::kDiffPastEnd:
    case PatchHeaderStatus::kExtraPastEnd: {
      // Where the block would start, as an unsigned sum: the lengths may be anything.
      uint64_t start = kPatchHeaderBytes + static_cast<uint64_t>(ReadPackedInteger(patch + 8));
      if (status == PatchHeaderStatus::kExtraPastEnd) {
        start += static_cast<uint64_t>(ReadPackedInteger(patch + 16));
      }
      std::printf("fseeko(%s, %lld)\n", patchName, static_cast<long long>(start));
      return;
    }
    case PatchHeaderStatus::kWrongMagic:
    case PatchHeaderStatus::kNegativeLength:
    case PatchHeaderStatus::kNewSizePastBlocks:
      std::printf("Corrupt patch\n");
      return;
  }
}

// The whole old file, or null with `size` 0 when it cannot be opened or read.
std::unique_ptr<char[]> ReadOldFile(const std::wstring& path, int64_t& size) {
  size = 0;
  // Share mode 0 makes the open fail while another handle to the file is in use, and keeps others
  // out until the read is over.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  LARGE_INTEGER fileSize;
  if (!GetFileSizeEx(file, &fileSize)) {
    CloseHandle(file);
    return nullptr;
  }
  std::unique_ptr<char[]> bytes = ReadHandleFully(file, static_cast<uint64_t>(fileSize.QuadPart),
                                                  nullptr);  // closes the file
  // The size is set only together with the bytes, so a failed read leaves it at 0.
  if (bytes) size = fileSize.QuadPart;
  return bytes;
}

std::string Printable(const std::wstring& path) {
  std::string text;
  WideToMultiByte(path, text, kAnsiCodePage);
  return text;
}

}  // namespace

int32_t ApplyPatchInMemory(const uint8_t* oldBytes, int64_t oldSize, uint8_t* newBytes,
                           int64_t newSize, const uint8_t* patch, int64_t patchLength) {
  PatchLayout layout;
  const PatchHeaderStatus status = ReadPatchHeader(patch, patchLength, layout);
  if (status != PatchHeaderStatus::kOk) {
    PrintHeaderProblem(status, patch, kPatchName);
    return -1;
  }
  // The walker checks entries against the header's new size, not against the caller's buffer. This
  // equality is what makes its checks hold for `newBytes` too.
  if (layout.newSize != newSize) {
    std::printf("Corrupt param of newsize\n");
    return -1;
  }

  ControlWalker walker(patch, layout);
  ControlEntry entry;
  for (;;) {
    const ControlStatus step = walker.Next(entry);
    if (step == ControlStatus::kComplete) return 0;
    // Entries before the bad one have already been written, so after a failure `newBytes` holds a
    // partial result.
    if (step != ControlStatus::kEntry) {
      std::printf("Corrupt patch\n");
      return -1;
    }
    // With x = 5, y = 3 and z = -2 from position 0 in both files, new bytes 0 to 4 come from the
    // diff block and 5 to 7 from the extra block. The next entry starts at old position 3 and new
    // position 8.
    uint8_t* made = newBytes + entry.newPosition;
    // An old position of -2 with 5 diff bytes and a large enough old file gives the range 0 to 3:
    // the first two new bytes are the diff bytes alone, the other three have old bytes added.
    const OldRange inside = OldBytesInside(entry.oldPosition, entry.diffLength, oldSize);
    MakeDiffBytes(made, entry.diff, entry.diffLength, entry.oldPosition, inside,
                  oldBytes + inside.begin);
    std::memcpy(made + entry.diffLength, entry.extra, static_cast<size_t>(entry.extraLength));
  }
}

int32_t PatchFileInMemory(const std::wstring& oldPath, const std::wstring& newPath,
                          const std::wstring& patchPath, std::string_view expectedMd5) {
  PatchBytes patch;
  int64_t patchLength = 0;
  DWORD error = 0;
  if (ReadPatchFile(patchPath, patch, patchLength, error) != 1) return -1;
  PatchLayout layout;
  const PatchHeaderStatus status = ReadPatchHeader(patch.get(), patchLength, layout);
  if (status != PatchHeaderStatus::kOk) {
    PrintHeaderProblem(status, patch.get(), Printable(patchPath).c_str());
    return -1;
  }

  int64_t oldSize = 0;
  std::unique_ptr<char[]> oldBytes = ReadOldFile(oldPath, oldSize);
  if (!oldBytes) {
    std::printf("old file: %s\n", Printable(oldPath).c_str());
    return -1;
  }
  // The header bounds the new size by the patch's own length.
  std::unique_ptr<uint8_t[]> newBytes(new (std::nothrow)
                                          uint8_t[static_cast<size_t>(layout.newSize) + 1]);
  // The nothrow form reports a failed allocation as null, so it ends in -1 like the other
  // failures. The one extra byte keeps the request above zero for an empty new file.
  if (!newBytes) {
    std::printf("Failed to allocate memory for new\n");
    return -1;
  }
  if (ApplyPatchInMemory(reinterpret_cast<const uint8_t*>(oldBytes.get()), oldSize,
                         newBytes.get(), layout.newSize, patch.get(), patchLength) != 0) {
    std::printf("bapatch failed:\n");
    return -1;
  }
  // The new bytes are complete and `layout` is a separate copy, so neither input is needed while
  // the file is written.
  oldBytes.reset();
  patch.reset();

  PendingNewFile newFile(newPath, expectedMd5);
  if (!newFile.Create()) {
    std::printf("failed to write new file: %s\n", Printable(newPath).c_str());
    return -1;
  }
  int64_t written = 0;
  if (!newFile.Write(newBytes.get(), layout.newSize, written)) {
    // `written` tells a write that stored nothing from one that stopped partway, which also
    // reports both sizes.
    if (written == 0) {
      std::printf("failed to write to new file: %s\n", Printable(newPath).c_str());
    } else {
      std::printf("failed to write to new file: %s, diff size(%u:%u)\n", Printable(newPath).c_str(),
                  static_cast<unsigned>(written), static_cast<unsigned>(layout.newSize));
    }
    return -1;
  }
  switch (newFile.Place()) {
    case PendingNewFile::Placement::kPlaced:
      return 0;
    case PendingNewFile::Placement::kDigestDiffers:
      std::printf("new file does not match its md5: %s\n", Printable(newPath).c_str());
      return -1;
    case PendingNewFile::Placement::kCannotPlace:
      std::printf("failed to write new file: %s\n", Printable(newPath).c_str());
      return -1;
  }
  return -1;
}

int32_t PatchFileInMemory(const std::string& oldPath, const std::string& newPath,
                          const std::string& patchPath, std::string_view expectedMd5) {
  std::wstring oldWide, newWide, patchWide;
  MultiByteToWide(oldPath, oldWide, kAnsiCodePage);
  MultiByteToWide(newPath, newWide, kAnsiCodePage);
  MultiByteToWide(patchPath, patchWide, kAnsiCodePage);
  return PatchFileInMemory(oldWide, newWide, patchWide, expectedMd5);
}
