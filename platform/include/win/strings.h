// Code-page conversion and wide-string helpers: MultiByteToWideChar, WideCharToMultiByte.
#pragma once

#include "win/types.h"
