// The first installation: on a first run whose game folder holds no game, the install-path
// dialog opens over the main window as soon as it shows, and Install goes on into the folder
// the dialog keeps in the settings (the disk-space check, the folder created, then a game check
// that installs without starting the game).
//
// UI thread.
#pragma once

#include <windows.h>

class LauncherData;

// Opens the install-path dialog over `mainWindow` when this run is a first run and the game is
// not installed; nothing otherwise.
void OfferFirstInstall(LauncherData& model, HWND mainWindow);

// The install-path dialog's answer: 1 installs into the game folder, 0 does nothing. The game
// check waits for the launcher's own check to end, which it would otherwise cut short.
void InstallAfterSetup(LauncherData& model, int result);

// Lets the main window's setup page open the install-path dialog; the answer installs as above.
void ConnectSetupPathDialog(LauncherData& model);
