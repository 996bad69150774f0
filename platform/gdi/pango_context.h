// The pango contexts that text is laid out with on the calling thread, one per base direction
// (pango takes a paragraph's base direction from its context); fonts installed since the
// thread's last layout become visible to them.
#pragma once

#include <pango/pango.h>

namespace platform::gdi {

PangoContext* SharedPangoContext(PangoDirection base = PANGO_DIRECTION_LTR);

}  // namespace platform::gdi
