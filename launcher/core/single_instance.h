// One launcher at a time. The first instance holds the named semaphore kLauncherWindowProperty
// for its whole life; a second start finds the first one's main window by the window property
// of the same name, brings it up and ends.
#pragma once

// Creates the semaphore. True for the first instance, which keeps it until the process ends
// (also when it could not be created: the start goes on); false when another instance holds it.
bool ClaimSingleInstance();

// Brings up the running instance's main window: the first top-level window, from the top down,
// whose property kLauncherWindowProperty holds its own handle. A hidden one is posted
// LauncherMessage::ShowMain (0, 0); it is restored when minimised, else shown, and made the
// foreground window with its last active pop-up. False when no window carries the mark (the
// other instance is still starting, or closing).
bool RaiseRunningInstance();
