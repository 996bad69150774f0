// The file API: CreateFileW, ReadFile, WriteFile, attributes, folders, moving, copying, finding.
#pragma once

#include "win/types.h"
