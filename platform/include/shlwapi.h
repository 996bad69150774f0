// Shell path helpers: PathIsRelativeW, PathIsDirectoryW, ...
#pragma once

#include <windows.h>
