// The parts that the process entry and its two threads start, drive and stop but do not own:
// the publishing and self-replacement jobs, the browser platform, the UI framework and the main
// window, the downloads, and the hand-off after a launcher update. The program installs them
// (launcher/main.cpp); an entry left empty does nothing, so the entry and the threads also run
// on their own.
#pragma once

#include <functional>
#include <string>
#include <utility>

struct LauncherHooks {
  // ---- Verbs that do a job and end the process (before the single-instance check).

  // "make_version": writes "launcher_version_map.txt" with the version.
  std::function<void(const std::wstring& version)> makeLauncherVersionMap;
  // "make_dependence_version": writes "dependence_version_map.txt" with the version.
  std::function<void(const std::wstring& version)> makeDependenceVersionMap;
  // "replace": the self-replacement hand-off with the new executable, the executable it
  // replaces and the program to start afterwards. Ends the process.
  std::function<void(const std::wstring& newExecutable, const std::wstring& target,
                     const std::wstring& restart)>
      replaceLauncher;

  // ---- Browser platform, on the process thread around the UI thread's run.

  // Starts it when its folder "cef" is beside the executable; true when that is so.
  std::function<bool()> startBrowserPlatform;
  // Shuts down what startBrowserPlatform started.
  std::function<void()> stopBrowserPlatform;

  // ---- UI thread.

  // Starts the UI framework with its resource folder, theme folder and language code.
  std::function<void(const std::wstring& resourceFolder, const std::wstring& themeFolder,
                     const std::wstring& languageCode)>
      initializeUi;
  // Creates, centres and shows the main window, which records itself in the model.
  std::function<void()> createMainWindow;
  // Shuts the UI framework down once the UI loop has ended.
  std::function<void()> shutdownUi;

  // ---- Downloads (the update machine's states come through the model's hooks).

  // Worker, after the states' ticks: advances the transfers and, once the update is over,
  // sends one queued analytics body.
  std::function<void()> pumpDownloads;
  // UI thread at exit, while the worker still runs: the download manager stops taking work.
  std::function<void()> stopDownloads;

  // ---- Exit after a launcher update (UI thread, the worker stopped).

  // Removes the launcher's installed fonts so that the replace run can put the new ones in.
  std::function<void()> removeLauncherFonts;
  // Starts the temporary launcher copy in "replace" mode; it copies the new executable when
  // told so and applies the waiting browser and font files.
  std::function<void(bool copyNewExecutable)> restartIntoReplaceMode;
};

// Calls a hook when it is installed.
template <class Hook, class... Args>
void CallHook(const Hook& hook, Args&&... args) {
  if (hook) hook(std::forward<Args>(args)...);
}
