// The model sits below the parts of the program that it starts and feeds: the download and
// update engine, the UI framework and the launcher's fonts. It reaches them through these
// entry points, which the program installs before LauncherData::LoadAll
// (LauncherData::SetHooks). An entry left empty does nothing, so the model also works alone;
// only the fonts, which live beside the model, are installed unless a program says otherwise.
#pragma once

#include <functional>
#include <string>

#include "launcher/core/launcher_fonts.h"

class State;

struct ModelHooks {
  // Download and update engine.
  // Prepares the download manager for a worker's run (first step of the worker's start).
  std::function<void()> initDownloadManager;
  // Stops the download manager at the worker's end: every transfer cancelled, the queued
  // analytics dropped, the pooled transfer handles released.
  std::function<void()> stopDownloadManager;
  // A state's Exit with no next state.
  std::function<void(State& state)> exitState;
  // Deletes a state (the model owns its states but does not see their class).
  std::function<void(State* state)> deleteState;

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

  // Installs and registers the fonts the launcher carries (once per start).
  std::function<void()> installLauncherFonts = [] { InstallLauncherFonts(); };
};
