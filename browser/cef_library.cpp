// This build carries no browser library yet: it never starts, so a run that finds the folder
// "cef" goes on without the browser, as when the library fails to start.
#include "browser/cef_library.h"

void cef_enable_highdpi_support() {}

int cef_initialize(const cef_settings_t*) { return 0; }

void cef_shutdown() {}
