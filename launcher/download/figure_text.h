// The texts of download figures in the analytics: bytes (or bytes per second) in MiB or GiB
// with three decimals, reckoned in single precision as the reports have always been.
#pragma once

#include <cstdint>
#include <string>

// "%.3f" of the value in units of 2^20.
std::string MebibyteText(int64_t bytes);
// "%.3f" of the value in units of 2^30.
std::string GibibyteText(int64_t bytes);
