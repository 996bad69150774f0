// The registry: RegOpenKeyExW, RegGetValueW, RegSetValueExW, RegDeleteValueW, RegCloseKey.
#pragma once

#include "win/types.h"
