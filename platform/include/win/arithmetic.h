// Integer arithmetic of kernel32: MulDiv.
#pragma once

#include "win/types.h"

// (a * b) / c in 64 bits, rounded to the nearest integer (halves away from zero); -1 when c
// is 0 or the result does not fit 32 bits.
int WINAPI MulDiv(int number, int numerator, int denominator);
