// Network adapter information: GetAdaptersInfo.
#pragma once

#include <windows.h>
