// Sizes as the launcher windows show them: "%5.2f" of the count in gigabytes ("G") from 2^30
// bytes on, in kilobytes ("KB") below 2^20, else in megabytes ("M"), reckoned in single
// precision as the windows have always shown them.
#pragma once

#include <cstdint>
#include <string>

std::wstring WindowSizeText(uint64_t bytes);
