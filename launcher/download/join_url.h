// Joining a mirror's base URL and a path on it.
#pragma once

#include <string>

// `path` alone when `base` is empty; base + path when base ends with "/"; else
// base + "/" + path. Nothing else is normalised.
std::string JoinUrl(const std::string& base, const std::string& path);
