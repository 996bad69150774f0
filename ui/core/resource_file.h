// Reading one resource file (a theme configuration, say) the way every resource is found:
// below the resource root, in the open resource archive first and on the disk otherwise.
#pragma once

#include <string>

namespace ui {

// A relative path is taken below `resourceRoot` ("resources\themes\default\"). While the
// resource archive is open the entry of that path is read; when there is none, or it cannot be
// read, the file on disk is. False, with `bytes` unchanged, when neither can be read; an empty
// file reads as true.
bool ReadResourceFile(const std::wstring& resourceRoot, const std::wstring& path, std::string& bytes);

}  // namespace ui
