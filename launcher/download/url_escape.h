// Percent-encoding of what goes into a URL. Every byte but the unreserved characters (letters,
// digits, "-", ".", "_", "~") becomes "%XX", so a blank, a line break, "#", "?", "%", "+", "&",
// "=" or ":" can neither break the URL nor change what it names.
#pragma once

#include <string>

// A value placed in a URL's query.
std::string EscapeUrlValue(const std::string& value);

// A relative path ("/" between its segments, as version maps write it) placed after a base
// URL: each segment is encoded on its own and the "/" between them stay, so a game file named
// "My Documents/notes #2.txt" is fetched by that name and not cut at "#" or refused for its
// blank. Bytes beyond ASCII (UTF-8 names) are encoded byte by byte.
std::string EscapeUrlPath(const std::string& path);
