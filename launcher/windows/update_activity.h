// What the update machine is doing, as the windows read it from the published state.
//
// UI thread.
#pragma once

class LauncherData;

// The launcher's own check, or a game state from the preparation to the apply, is running.
bool UpdateRunning(const LauncherData& model);

// A new game check may start now. Before the worker's first tick the launcher's own check is
// still to come and would replace a check started now, leaving its wish to play to the launcher
// check's end: the game would start without its files checked.
bool UpdateMachineIdle(const LauncherData& model);

// The update machine holds the downloads or the game files: a preparation, a directory request,
// a version check, a download or an apply is current, in either stage (a patch request is not).
// A pre-download may neither start nor pause meanwhile.
bool BusyForPreDownload(const LauncherData& model);

// The pre-download machine exists and is in its transfers (probe and downloads): the download
// notices are the pre-download's.
bool PreDownloading(const LauncherData& model);
