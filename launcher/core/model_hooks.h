// The model sits below the parts of the program that it starts and feeds: the download and
// update engine, the UI framework, the dialogs and the launcher's fonts. It reaches them
// through these entry points, which the program installs before LauncherData::LoadAll
// (LauncherData::SetHooks). An entry left empty does nothing (a question answers "no", a
// factory makes nothing), so the model also works alone; only the fonts, which live beside
// the model, are installed unless a program says otherwise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "launcher/core/box_requests.h"
#include "launcher/core/launcher_fonts.h"

class State;

struct ModelHooks {
  // Download and update engine.
  // Prepares the download manager for a worker's run (first step of the worker's start).
  std::function<void()> initDownloadManager;
  // Stops the download manager at the worker's end: every transfer cancelled, the queued
  // analytics dropped, the pooled transfer handles released.
  std::function<void()> stopDownloadManager;
  // The first state of a check of the given stage (PrepareState).
  std::function<std::unique_ptr<State>(int32_t stage)> makePrepareState;
  // The pre-download machine (PreDownloadState).
  std::function<std::unique_ptr<State>()> makePreDownloadState;
  // The user's pause of the downloads: whether it is on; turning it on (no transfer starts,
  // the active ones hold still); turning it off (the transfers go on and the main window and
  // the analytics are told); the analytics of a pause (the progress report "pause" and the
  // download-end report "15", "click_launch_pause_game", only while transfers are active).
  std::function<bool()> downloadsPaused;
  std::function<void()> pauseDownloads;
  std::function<void()> resumeDownloads;
  std::function<void()> reportPause;
  // A speed sample of the game's downloads for the speed statistics (bytes per second).
  std::function<void(double bytesPerSecond)> addSpeedSample;

  // The user's speed limit of `mode` (0 game downloads, 1 pre-downloads) has changed: the
  // active transfers of that mode take it up. Called on the UI thread.
  std::function<void(int32_t mode)> setSpeedLimit;

  // Dialogs, on the UI thread: the launcher windows show the request over its owner (the main
  // window when it names none) and drop it when there is no such window.
  std::function<void(const MessageBoxRequest& request)> showMessageBox;
  std::function<void(const OptionsBoxRequest& request)> showOptionsBox;

  // UI framework.
  // Sets the channel that controls with a channel list are shown for.
  std::function<void(const std::wstring& channel)> setUiChannel;
  // Sets the language whose images the UI shows.
  std::function<void(const std::wstring& code)> setUiImageLanguage;
  // Reads a file of the theme folder (from the resource archive while it is open); false when
  // there is none.
  std::function<bool(const std::wstring& name, std::string& content)> readResourceFile;
  // Replaces the language table's text for a key.
  std::function<void(const std::wstring& key, const std::wstring& text)> setStringOverride;
  // The language table's text for a key, for the texts the model and the engine compose
  // themselves; any thread. The key itself while no table is loaded.
  std::function<std::wstring(const std::wstring& key)> languageText;
  // The code of the language the UI shows now (the analytics report it; any thread: the UI
  // framework answers it safely), and switching it (the next reload reads that language's
  // file; UI thread).
  std::function<std::wstring()> uiLanguage;
  std::function<void(const std::wstring& code)> setUiLanguage;
  // Re-reads the UI's resources (the language file, the images, the layouts) from the resource
  // root in use and the archive now open.
  std::function<void()> reloadUiResources;
  // The resource archive the UI reads: closing the open one; opening a file; opening a block
  // of memory that lives as long as the process. False when it cannot be opened.
  std::function<void()> closeResourceZip;
  std::function<bool(const std::wstring& path)> openResourceZipFile;
  std::function<bool(const void* data, size_t size)> openResourceZipMemory;

  // Installs and registers the fonts the launcher carries (once per start).
  std::function<void()> installLauncherFonts = [] { InstallLauncherFonts(); };
};
