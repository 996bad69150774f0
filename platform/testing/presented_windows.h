// Test API: what a person would see of this process's top-level windows: where each is,
// whether it shows, and its presented surface (win/painting.h: GetDC's and BeginPaint's
// drawing for a window that is not layered, UpdateLayeredWindow for a layered one).
//
// A developer who wants to look at the windows sets CORVANTH_PRESENT_DIR to a folder: every
// present then writes "<class or title>-<window>-<n>.png" there (the handle in hex, the n-th
// present of that window), as a person would see it; with CORVANTH_PRESENT_LATEST set too,
// only the latest of each window, "<class or title>-<window>.png".
//
// Read a window's surface while its thread is not drawing: after it handled its messages
// (PumpMessages on its own thread, or WaitUntilThreadBlocked for another).
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/testing/pixels.h"

namespace platform::testing {

struct PresentedWindow {
  HWND window = nullptr;
  std::wstring className;
  std::wstring title;
  RECT rect = {};        // on the screen
  bool visible = false;  // shown and not minimised
  bool layered = false;
  BYTE alpha = 255;      // the constant alpha UpdateLayeredWindow gave a layered window
  int presents = 0;      // UpdateLayeredWindow calls, or EndPaint and ReleaseDC calls
  Pixels pixels;         // as presented: premultiplied, the window's size
  Pixels seen;           // what a person sees: outside the window's region clear, faded by alpha
};

// Nullopt for a window that is not a top-level window of this process.
std::optional<PresentedWindow> ReadPresentedWindow(HWND window);
// The visible top-level windows of this process, from the top down.
std::vector<PresentedWindow> PresentedWindows();
// Writes what a person sees of the window as a PNG file (host path); false when there is no
// such window or the file cannot be written.
bool WritePresentedPng(HWND window, const std::string& path);

}  // namespace platform::testing
