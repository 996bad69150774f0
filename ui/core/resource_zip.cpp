#include "ui/core/resource_zip.h"

#include <cstdint>
#include <memory>

namespace ui {
namespace {

// Destroyed with the process's static objects, after the UI has closed it.
std::unique_ptr<ZipHandle>& OpenArchive() {
  static std::unique_ptr<ZipHandle> archive;
  return archive;
}

constexpr const char* kEmptyPassword = "";

}  // namespace

bool ResourceZip::OpenFile(const std::wstring& path) {
  Close();
  OpenArchive() = OpenZipArchive(path.c_str(), 0, kZipSourcePath, kEmptyPassword);
  return IsOpen();
}

bool ResourceZip::OpenMemory(const void* data, size_t size) {
  Close();
  // The reader takes a 32-bit length; a larger block is no resource archive.
  if (size > UINT32_MAX) return false;
  OpenArchive() = OpenZipArchive(data, static_cast<uint32_t>(size), kZipSourceMemory, kEmptyPassword);
  return IsOpen();
}

void ResourceZip::Close() { OpenArchive().reset(); }

ZipHandle* ResourceZip::Handle() { return OpenArchive().get(); }

int32_t ResourceZip::FindEntry(const std::wstring& name, int32_t* index, ZipEntryInfo* entry) {
  return FindZipEntry(Handle(), name, index, entry);
}

bool ResourceZip::ReadEntry(const std::wstring& path, std::string& bytes) {
  return IsOpen() && ReadZipEntryBytes(Handle(), path, bytes);
}

}  // namespace ui
