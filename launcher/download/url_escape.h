// Percent-encoding of a value placed in a URL's query: every byte but the unreserved
// characters (letters, digits, "-", ".", "_", "~") becomes "%XX", so a blank, a line break,
// "&", "=" or ":" in a value can neither break the URL nor end the value early.
#pragma once

#include <string>

std::string EscapeUrlValue(const std::string& value);
