// UTF-8 <-> wide text for the stand-in itself. Narrow strings and the ANSI code page are
// UTF-8 on this platform; wide strings hold one code point per wchar_t (UTF-32). Surrogate
// pairs that arrive in wide text (Windows code ported as is) are joined.
#pragma once

#include <string>
#include <string_view>

namespace platform {

std::wstring WideFromUtf8(std::string_view text);
std::string Utf8FromWide(std::wstring_view text);

}  // namespace platform
