// Keys before the page sees them; the library's defaults (the page gets every key) apply.
#pragma once

#include "include/cef_base.h"

class CefKeyboardHandler : public virtual CefBase {};
