// Links that may be handed to the system's browser.
#pragma once

#include <string_view>

// True for an http or https URL (the scheme compared without regard to case), with something
// after "//". Other schemes (file, javascript, a program's own protocol) never leave the
// launcher.
bool IsWebLink(std::string_view url);
