// Shell path helpers.
#include <shlwapi.h>

BOOL WINAPI PathIsRelativeW(LPCWSTR path) {
  if (!path || !*path) return TRUE;
  if (path[0] == L'\\') return FALSE;
  // A drive prefix alone is enough to count as absolute, as in C:file.
  return path[1] == L':' ? FALSE : TRUE;
}

BOOL WINAPI PathIsDirectoryW(LPCWSTR path) {
  if (!path) return FALSE;
  DWORD attributes = GetFileAttributesW(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return FALSE;
  // A directory answers with the attribute bit, 16, not TRUE; test for nonzero.
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? FILE_ATTRIBUTE_DIRECTORY : FALSE;
}
