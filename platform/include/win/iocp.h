// I/O completion ports.
#pragma once

#include "win/types.h"
