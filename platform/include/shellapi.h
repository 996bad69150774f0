// Shell execution, tray icons and command-line splitting: ShellExecuteW, Shell_NotifyIconW, CommandLineToArgvW.
#pragma once

#include <windows.h>
