// System information: computer name, locale, free disk space, versions.
#pragma once

#include "win/types.h"
