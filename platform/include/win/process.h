// Processes and the module: CreateProcessW, command line, module file name, current directory, environment.
#pragma once

#include "win/types.h"
