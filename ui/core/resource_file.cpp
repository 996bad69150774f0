/*
 * Appends a relative path directly to the root, which therefore needs its trailing separator, then
 * tries the archive before the disk.
 */
#include "ui/core/resource_file.h"

#include <shlwapi.h>

#include "base/whole_file.h"
#include "ui/core/resource_zip.h"

namespace ui {

bool ReadResourceFile(const std::wstring& resourceRoot, const std::wstring& path, std::string& bytes) {
  const std::wstring fullPath = PathIsRelativeW(path.c_str()) ? resourceRoot + path : path;
  if (ResourceZip::ReadEntry(fullPath, bytes)) return true;
  return ReadWholeFile(fullPath, bytes);
}

}  // namespace ui
