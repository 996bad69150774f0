// Dragging into the page; the library's defaults apply to everything.
#pragma once

#include "include/cef_base.h"

class CefDragHandler : public virtual CefBase {};
