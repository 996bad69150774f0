// Fuzzes the resource archive reader with an archive in memory, as a user could put any
// "resources.zip" beside the launcher: every entry is described, extracted in small steps and
// read whole, and a few names are looked up.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "ui/core/zip_archive.h"

namespace {

// Enough to visit every entry of the archives the fuzzer makes.
constexpr int32_t kMostEntries = 256;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<ui::ZipHandle> handle =
      ui::OpenZipArchive(data, static_cast<uint32_t>(size), ui::kZipSourceMemory, "");
  if (!handle) return 0;
  ui::ZipArchive& archive = *handle->archive;
  for (int32_t index = 0; index < archive.EntryCount() && index < kMostEntries; ++index) {
    ui::ZipEntryInfo entry;
    if (archive.EntryInfo(index, entry) != ui::kZipOk) continue;
    if (entry.uncompressedSize < 0 || entry.name[ui::kZipNameCapacity - 1] != L'\0') __builtin_trap();
    char step[7];
    uint32_t extracted = 0;
    int32_t result = ui::kZipMoreData;
    for (int rounds = 0; result == ui::kZipMoreData && rounds < 4096; ++rounds) {
      result = archive.ExtractEntry(index, step, sizeof step, &extracted);
      if (extracted > sizeof step) __builtin_trap();
    }
    std::string bytes;
    ui::ReadZipEntryBytes(handle.get(), entry.name, bytes);
  }
  ui::ZipEntryInfo found;
  int32_t index = -1;
  ui::FindZipEntry(handle.get(), L"resources/lang/en.ini", &index, &found);
  ui::FindZipEntry(handle.get(), L"RESOURCES/THEMES/DEFAULT/GLOBAL.XML", &index, &found);
  return 0;
}
