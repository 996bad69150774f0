// Compiler intrinsics: __cpuid.
#pragma once

#include <windows.h>
