/*
 * Reads a window in two steps: its record is copied under the kernel lock, then its surface is
 * fetched and turned into the seen pixels once the lock is released. PresentedWindows takes the
 * window order first and then reads window by window, and WritePresentedPng saves the result of
 * the same read. A window that fails either step gives nullopt.
 */
#include "platform/testing/presented_windows.h"

#include "platform/user/desktop.h"
#include "platform/user/window_geometry.h"
#include "platform/user/window_painting.h"

namespace platform::testing {

std::optional<PresentedWindow> ReadPresentedWindow(HWND window) {
  PresentedWindow presented;
  {
    KernelLock lock = LockKernel();
    auto record = user::FindWindowRecord(window);
    if (!record || !record->IsTopLevel()) return std::nullopt;
    presented.window = window;
    presented.className = record->windowClass->name;
    presented.title = record->title;
    presented.rect = user::ScreenRectOf(*record);
    presented.visible = (record->style & WS_VISIBLE) && !(record->style & WS_MINIMIZE);
    presented.layered = record->exStyle & WS_EX_LAYERED;
  }
  std::optional<user::SurfaceSnapshot> surface = user::ReadSurface(window);
  if (!surface) return std::nullopt;
  // A window that is not layered counts as opaque, whatever alpha its surface reports.
  presented.alpha = presented.layered ? surface->alpha : 255;
  presented.presents = surface->presents;
  presented.pixels = Pixels{surface->width, surface->height, std::move(surface->argb)};
  presented.seen = user::SeenPixels(window, presented.pixels);
  return presented;
}

std::vector<PresentedWindow> PresentedWindows() {
  std::vector<HWND> order;
  {
    KernelLock lock = LockKernel();
    order = user::TopLevelOrder();
  }
  std::vector<PresentedWindow> windows;
  // The lock is no longer held here, so a window in the list may be gone by now; it is then
  // skipped.
  for (HWND window : order) {
    std::optional<PresentedWindow> presented = ReadPresentedWindow(window);
    if (presented && presented->visible) windows.push_back(std::move(*presented));
  }
  return windows;
}

bool WritePresentedPng(HWND window, const std::string& path) {
  std::optional<PresentedWindow> presented = ReadPresentedWindow(window);
  return presented && WritePng(presented->seen, path);
}

}  // namespace platform::testing
