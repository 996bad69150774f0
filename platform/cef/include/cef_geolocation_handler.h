// The page's geolocation requests; the library's default (denied) applies.
#pragma once

#include "include/cef_base.h"

class CefGeolocationHandler : public virtual CefBase {};
