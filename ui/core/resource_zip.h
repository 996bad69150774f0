// The resource archive the UI reads, held for the process: every layout, image, language file
// and theme configuration is looked up in it first while it is open. The launcher core opens it
// (the carried one from memory, or the copy of an external "resources.zip" from its path) and
// closes it when the UI shuts down. UI thread only.
#pragma once

#include <cstddef>
#include <string>

#include "ui/core/zip_archive.h"

namespace ui {

class ResourceZip {
 public:
  // Replace the open archive (closing it first); false when the new one cannot be opened, and
  // then none is open. Both pass the empty password the launcher uses. A memory block is not
  // copied: it must outlive the archive (the carried resource lives as long as the process).
  static bool OpenFile(const std::wstring& path);
  static bool OpenMemory(const void* data, size_t size);
  // Closes the open archive; nothing happens when none is open.
  static void Close();

  // The open archive, null when none is.
  static ZipHandle* Handle();
  static bool IsOpen() { return Handle() != nullptr; }

  // FindZipEntry on the open archive.
  static int32_t FindEntry(const std::wstring& name, int32_t* index, ZipEntryInfo* entry);
  // The bytes of the entry that a resource path names (ReadZipEntryBytes on the open archive);
  // false when none is open or it has no such entry.
  static bool ReadEntry(const std::wstring& path, std::string& bytes);
};

}  // namespace ui
