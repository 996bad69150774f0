// COM base declarations; the stream functions live in <objidl.h>.
#pragma once

#include <objidl.h>
