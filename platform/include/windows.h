// The Windows API subset the launcher calls, provided on Linux by the platform stand-in.
// One header per area of the API; each is included here so that code written for Windows
// includes <windows.h> as it would there.
#pragma once

#include "win/types.h"
#include "win/errors.h"
#include "win/handles.h"
#include "win/threads.h"
#include "win/sync.h"
#include "win/time.h"
#include "win/files.h"
#include "win/strings.h"
#include "win/registry.h"
#include "win/sysinfo.h"
#include "win/locale.h"
#include "win/computer.h"
#include "win/process.h"
#include "win/resources.h"
#include "win/window.h"
#include "win/cursors.h"
#include "win/window_geometry.h"
#include "win/messages.h"
#include "win/timers.h"
#include "win/menus.h"
#include "win/iocp.h"
#include "win/crt.h"
