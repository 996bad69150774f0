// The rule that turns a resource path into the name of its entry in the resource archive.
#pragma once

#include <string>

namespace ui {

// "/" separators, no leading "/", doubled separators collapsed, and no "." or ".." segment that
// a "/" follows: "./" goes, "../" goes together with the segment before it, and a "../" with no
// segment before it goes alone. A ".." at the very end stays. For example
// "resources\themes\default\main\..\public\bk_shadow.png" becomes
// "resources/themes/default/public/bk_shadow.png".
std::wstring ToZipEntryPath(const std::wstring& path);

}  // namespace ui
