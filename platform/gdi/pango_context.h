// The pango context that text is laid out with on the calling thread; fonts installed since
// the thread's last layout become visible to it.
#pragma once

#include <pango/pango.h>

namespace platform::gdi {

PangoContext* SharedPangoContext();

}  // namespace platform::gdi
