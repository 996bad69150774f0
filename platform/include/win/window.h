// Window classes and windows: RegisterClassExW, CreateWindowExW, DefWindowProcW, properties, enumeration.
#pragma once

#include "win/types.h"
