// The presented surfaces of top-level windows and the DCs that draw into them: GetDC's and
// BeginPaint's (through platform/gdi's DCs over foreign pixels), UpdateLayeredWindow's
// copies, window regions, and the PNG files of presents a developer asks for with
// CORVANTH_PRESENT_DIR.
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>

#include "platform/display/presenter.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/kernel/large_memory.h"
#include "platform/kernel/text.h"
#include "platform/testing/pixels.h"
#include "platform/user/desktop.h"
#include "platform/user/rects.h"
#include "platform/user/window_calls.h"
#include "platform/user/window_geometry.h"
#include "platform/user/window_painting.h"
#include "platform/user/window_position.h"

namespace platform::user {
namespace {

// The folder that gets a PNG file of every present, "<class or title>-<window>-<n>.png" (the
// window's handle in hex, its n-th present); with CORVANTH_PRESENT_LATEST set, only the latest
// of each window, "<class or title>-<window>.png".
constexpr const char* kPresentDirVariable = "CORVANTH_PRESENT_DIR";
constexpr const char* kPresentLatestVariable = "CORVANTH_PRESENT_LATEST";

// One DC handed out by NewWindowDC. It stays listed in its surface until ReleaseWindowPaintDC or
// ForgetWindowSurface takes it out, so that a resize can find it and point it at the new pixels.
struct WindowDC {
  HDC dc = nullptr;
  HWND window = nullptr;        // the top-level window or one of its children
  std::vector<RECT> paintClip;  // BeginPaint's update region, client coordinates
  // Tells the two meanings of an empty paintClip apart: with painting set nothing may be drawn,
  // without it the whole client area may.
  bool painting = false;
};

struct WindowSurface {
  int width = 0;  // the window's size; the pixels hold at least one
  int height = 0;
  // Rows from the top down, BufferWidth() pixels each without padding, alpha in the highest byte.
  std::vector<uint32_t, LargeAllocator<uint32_t>> pixels;
  BYTE alpha = 255;
  int presents = 0;
  std::vector<WindowDC> dcs;

  int BufferWidth() const { return std::max(width, 1); }
  int BufferHeight() const { return std::max(height, 1); }
};

// By top-level window, under the kernel lock. Map nodes stay put, so DCs may point at their
// pixels until the surface is resized (which retargets them).
std::map<HWND, WindowSurface>& Surfaces() {
  // Never deleted, so the map stays usable while static destructors run.
  static auto* surfaces = new std::map<HWND, WindowSurface>;
  return *surfaces;
}

// How a window DC is to draw: into which pixels, from which origin, within which
// rectangles (device pixels).
struct DCSetup {
  HDC dc;
  void* bits;
  int width;
  int height;
  POINT origin;
  // Empty means that nothing can be drawn, not that drawing is unclipped.
  std::vector<RECT> clip;
};

// Where `window`'s client area lies in its top-level window's surface, cut by the client
// areas of the windows above it. Under the kernel lock.
RECT ClientInSurface(const WindowRecord& record, const WindowRecord& top, POINT& origin) {
  // Surface coordinates count from the window's top-left corner, frame included: with the window
  // at (100, 50) on the screen and its client origin at (108, 80), the client area starts at (8,
  // 30).
  RECT topRect = ScreenRectOf(top);
  auto place = [&](const WindowRecord& r) {
    POINT o = ClientOrigin(r);
    return Offset(ClientRectOf(r), o.x - topRect.left, o.y - topRect.top);
  };
  RECT client = place(record);
  // Taken before the cuts below, so a child that sticks out of its parent keeps its own coordinate
  // zero and merely loses the hidden part.
  origin = POINT{client.left, client.top};
  for (auto above = FindWindowRecord(record.parent); above; above = FindWindowRecord(above->parent)) {
    client = Intersection(client, place(*above));
  }
  return client;
}

DCSetup SetupOf(WindowSurface& surface, const WindowDC& windowDC, const WindowRecord& top) {
  DCSetup setup{windowDC.dc, surface.pixels.data(), surface.BufferWidth(), surface.BufferHeight(), {}, {}};
  auto record = FindWindowRecord(windowDC.window);
  // A layered window's picture comes from PresentLayered; the empty clip keeps window DCs from
  // drawing over it.
  if (!record || (top.exStyle & WS_EX_LAYERED)) return setup;  // draws nowhere
  RECT client = ClientInSurface(*record, top, setup.origin);
  if (!windowDC.painting) {
    if (!IsEmptyRect(client)) setup.clip.push_back(client);
    return setup;
  }
  // The update region is stored in client coordinates and shifted here each time, so it stays
  // right when the client area moves within the surface. With origin (8, 30), the part (10, 10,
  // 50, 30) becomes (18, 40, 58, 60) before it is cut to the client area.
  for (const RECT& part : windowDC.paintClip) {
    RECT clipped = Intersection(Offset(part, setup.origin.x, setup.origin.y), client);
    if (!IsEmptyRect(clipped)) setup.clip.push_back(clipped);
  }
  return setup;
}

void Apply(const DCSetup& setup) {
  gdi::RetargetDCOverPixels(setup.dc, setup.bits, setup.width, setup.height);
  // The sign is turned because GDI subtracts the window origin: with origin (8, 30) the window
  // origin is (-8, -30), and the client's (0, 0) lands on pixel (8, 30).
  SetWindowOrgEx(setup.dc, -setup.origin.x, -setup.origin.y, nullptr);
  // Starts empty, so a setup without rectangles selects an empty region and blocks all drawing;
  // passing a null region instead would lift the clipping.
  HRGN clip = CreateRectRgn(0, 0, 0, 0);
  for (const RECT& rect : setup.clip) {
    HRGN part = CreateRectRgnIndirect(&rect);
    CombineRgn(clip, clip, part, RGN_OR);
    DeleteObject(part);
  }
  SelectClipRgn(setup.dc, clip);
  DeleteObject(clip);
}

// Gives the surface the window's size, keeping what overlaps. Under the kernel lock.
void Resize(WindowSurface& surface, int width, int height) {
  // The last test lets the new surface of a 0 by 0 window through, which matches in size but has
  // no buffer yet.
  if (surface.width == width && surface.height == height && !surface.pixels.empty()) return;
  std::vector<uint32_t, LargeAllocator<uint32_t>> pixels(static_cast<size_t>(std::max(width, 1)) *
                                                         std::max(height, 1));
  int keptWidth = std::min(surface.width, width);
  for (int y = 0; y < std::min(surface.height, height); ++y) {
    // The two buffers can have different row lengths. BufferWidth() still gives the old one here,
    // which is why width and height are assigned only after the copy.
    std::copy_n(surface.pixels.begin() + static_cast<ptrdiff_t>(y) * surface.BufferWidth(), keptWidth,
                pixels.begin() + static_cast<ptrdiff_t>(y) * std::max(width, 1));
  }
  surface.pixels = std::move(pixels);
  surface.width = width;
  surface.height = height;
}

// The setups of every DC of the top-level window of `window`, after giving its surface the
// window's size; the surface is made when it has none. Under the kernel lock.
std::vector<DCSetup> Follow(HWND window) {
  // `window` may be a child; the surface belongs to its top-level window. A message-only window
  // gets no surface and an empty list.
  auto top = FindWindowRecord(TopLevelAncestor(window));
  if (!top || !top->IsTopLevel()) return {};
  WindowSurface& surface = Surfaces()[top->handle];
  Resize(surface, Width(top->rect), Height(top->rect));
  std::vector<DCSetup> setups;
  for (const WindowDC& windowDC : surface.dcs) setups.push_back(SetupOf(surface, windowDC, *top));
  return setups;
}

// Works on UTF-8 bytes, so in the C locale each byte of a non-ASCII letter becomes an underscore,
// and so do path separators: "My/App" gives "My_App".
std::string FileNameOf(const WindowRecord& record) {
  std::string name = Utf8FromWide(record.windowClass->name.empty() ? record.title : record.windowClass->name);
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') c = '_';
  }
  return name.empty() ? "window" : name;
}

testing::Pixels PixelsOf(const WindowSurface& surface) {
  testing::Pixels pixels;
  pixels.width = surface.width;
  pixels.height = surface.height;
  // A surface without area still has a buffer of at least one pixel; leaving it out keeps argb at
  // width * height entries.
  if (surface.width > 0 && surface.height > 0) pixels.argb.assign(surface.pixels.begin(), surface.pixels.end());
  return pixels;
}

// A present of the top-level window: counted, and written out when a developer asked.
void NotePresent(HWND window) {
  testing::Pixels seen;
  std::string name;
  int presents;
  const char* folder = std::getenv(kPresentDirVariable);
  {
    KernelLock lock = LockKernel();
    auto record = FindWindowRecord(window);
    auto it = Surfaces().find(window);
    if (!record || it == Surfaces().end()) return;
    presents = ++it->second.presents;
    if (folder) {
      name = FileNameOf(*record);
      seen = PixelsOf(it->second);
    }
  }
  display::NoteWindowsChanged();
  if (!folder) return;
  char handle[24];
  std::snprintf(handle, sizeof(handle), "%llx",
                static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(window)));
  std::string file = name + "-" + handle;
  if (!std::getenv(kPresentLatestVariable)) file += "-" + std::to_string(presents);
  testing::WritePng(SeenPixels(window, std::move(seen)), std::string(folder) + "/" + file + ".png");
}

// Lists the new DC in the surface of the top-level window, then limits it to the client area of
// `window`. On failure returns null with the last error set.
HDC NewWindowDC(HWND window, std::vector<RECT> paintClip, bool painting) {
  DCSetup setup;
  {
    KernelLock lock = LockKernel();
    auto record = FindWindowRecordOrFail(window);
    if (!record) return nullptr;
    auto top = FindWindowRecord(TopLevelAncestor(window));
    if (!top->IsTopLevel()) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);  // message-only windows have no surface
      return nullptr;
    }
    Follow(window);
    WindowSurface& surface = Surfaces()[top->handle];
    HDC dc = gdi::CreateDCOverPixels(surface.pixels.data(), surface.BufferWidth(), surface.BufferHeight());
    if (!dc) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    surface.dcs.push_back(WindowDC{dc, window, std::move(paintClip), painting});
    setup = SetupOf(surface, surface.dcs.back(), *top);
  }
  Apply(setup);
  return setup.dc;
}

}  // namespace

// The point counts from the window's corner, not the client area's. Without a region every point
// passes.
bool WindowRegionHolds(const WindowRecord& record, POINT windowPoint) {
  return !record.region || PtInRegion(record.region, windowPoint.x, windowPoint.y);
}

HDC GetWindowPaintDC(HWND window) { return NewWindowDC(window, {}, false); }

HDC BeginWindowPaint(HWND window, const std::vector<RECT>& clip) {
  return NewWindowDC(window, clip, true);
}

// The pair of window and DC has to match an entry; otherwise the result is false and the DC is
// left alone.
bool ReleaseWindowPaintDC(HWND window, HDC dc, bool present) {
  HWND presented = nullptr;
  {
    KernelLock lock = LockKernel();
    bool found = false;
    // An entry stays with the surface it was made for, so all surfaces are searched rather than
    // the one `window` belongs to now.
    for (auto& [top, surface] : Surfaces()) {
      auto it = std::find_if(surface.dcs.begin(), surface.dcs.end(),
                             [&](const WindowDC& windowDC) {
                               return windowDC.dc == dc && windowDC.window == window;
                             });
      if (it == surface.dcs.end()) continue;
      // Taken off the list before DeleteDC, so no later resize sets up a dead DC.
      surface.dcs.erase(it);
      found = true;
      auto record = FindWindowRecord(top);
      if (present && record && !(record->exStyle & WS_EX_LAYERED)) presented = top;
      break;
    }
    if (!found) return false;
  }
  DeleteDC(dc);
  if (presented) NotePresent(presented);
  return true;
}

void FollowWindowGeometry(HWND window) {
  std::vector<DCSetup> setups;
  {
    KernelLock lock = LockKernel();
    setups = Follow(window);
  }
  for (const DCSetup& setup : setups) Apply(setup);
  display::NoteWindowsChanged();
}

// For a child only its own DCs go; for a top-level window its surface goes too, with the DCs of
// its children.
void ForgetWindowSurface(HWND window) {
  std::vector<HDC> ended;
  HRGN region = nullptr;
  WindowSurface gone;
  {
    KernelLock lock = LockKernel();
    if (auto record = FindWindowRecord(window)) std::swap(region, record->region);
    for (auto& [top, surface] : Surfaces()) {
      std::erase_if(surface.dcs, [&](const WindowDC& windowDC) {
        if (windowDC.window != window && top != window) return false;
        ended.push_back(windowDC.dc);
        return true;
      });
    }
    if (auto it = Surfaces().find(window); it != Surfaces().end()) {
      gone = std::move(it->second);  // its pixels outlive the DCs that point at them
      Surfaces().erase(it);
    }
  }
  for (HDC dc : ended) DeleteDC(dc);
  if (region) DeleteObject(region);
  display::NoteWindowsChanged();
}

int PresentCount(HWND window) {
  auto it = Surfaces().find(window);
  return it == Surfaces().end() ? -1 : it->second.presents;
}

std::optional<SurfaceSnapshot> ReadSurface(HWND window) {
  KernelLock lock = LockKernel();
  auto it = Surfaces().find(window);
  if (it == Surfaces().end()) return std::nullopt;
  const WindowSurface& surface = it->second;
  testing::Pixels pixels = PixelsOf(surface);
  return SurfaceSnapshot{surface.width, surface.height, std::move(pixels.argb), surface.alpha,
                         surface.presents};
}

testing::Pixels SeenPixels(HWND window, testing::Pixels pixels) {
  BYTE alpha;
  HRGN region;
  {
    KernelLock lock = LockKernel();
    auto record = FindWindowRecord(window);
    auto it = Surfaces().find(window);
    if (!record || it == Surfaces().end()) return pixels;
    alpha = it->second.alpha;
    region = record->region;
  }
  for (int y = 0; y < pixels.height; ++y) {
    for (int x = 0; x < pixels.width; ++x) {
      uint32_t& pixel = pixels.argb[static_cast<size_t>(y) * pixels.width + x];
      if (region && !PtInRegion(region, x, y)) {
        pixel = 0;
        continue;
      }
      if (alpha == 255) continue;
      uint32_t scaled = 0;
      for (int shift = 0; shift < 32; shift += 8) {
        uint32_t channel = (pixel >> shift) & 0xFF;
        // Rounds to the nearest value: 200 at alpha 128 is (25600 + 127) / 255 = 100. All four
        // bytes, alpha included, are scaled, as premultiplied pixels need.
        scaled |= ((channel * alpha + 127) / 255) << shift;
      }
      pixel = scaled;
    }
  }
  return pixels;
}

bool PresentLayered(HWND window, const POINT* position, const SIZE* size, HDC source,
                    const POINT* sourcePoint, const BLENDFUNCTION* blend, DWORD flags) {
  RECT rect;
  {
    KernelLock lock = LockKernel();
    auto record = FindWindowRecordOrFail(window);
    if (!record) return false;
    if (!(record->exStyle & WS_EX_LAYERED) || !record->IsTopLevel()) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return false;
    }
    rect = record->rect;
  }
  UINT moves = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW;
  // A position or size equal to the current one counts as none, so a call that only brings new
  // pixels skips PositionWindow. The zeros passed for a missing one are masked by its flag.
  if (!position || (position->x == rect.left && position->y == rect.top)) moves |= SWP_NOMOVE;
  if (!size || (size->cx == Width(rect) && size->cy == Height(rect))) moves |= SWP_NOSIZE;
  if ((moves & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE)) {
    PositionWindow({window, nullptr, position ? position->x : 0, position ? position->y : 0,
                    size ? size->cx : 0, size ? size->cy : 0, moves});
  }
  bool perPixelAlpha = (flags & ULW_ALPHA) && blend && (blend->AlphaFormat & AC_SRC_ALPHA) &&
                       !(flags & ULW_OPAQUE);
  HDC target = nullptr;
  int width = 0;
  int height = 0;
  {
    // Looked up after the move, since a resize replaces the buffer and an address taken earlier
    // would dangle.
    KernelLock lock = LockKernel();
    auto it = Surfaces().find(window);
    if (it == Surfaces().end()) return false;
    WindowSurface& surface = it->second;
    if ((flags & ULW_ALPHA) && blend) surface.alpha = blend->SourceConstantAlpha;
    if (source) {
      target = gdi::CreateDCOverPixels(surface.pixels.data(), surface.BufferWidth(), surface.BufferHeight());
      width = surface.width;
      height = surface.height;
    }
  }
  if (source) {
    if (!target) return false;
    POINT from = sourcePoint ? *sourcePoint : POINT{};
    bool copied = BitBlt(target, 0, 0, width, height, source, from.x, from.y, SRCCOPY);
    DeleteDC(target);
    if (!copied) return false;
    if (!perPixelAlpha) {
      KernelLock lock = LockKernel();
      auto it = Surfaces().find(window);
      if (it != Surfaces().end()) {
        // The copy brings the source's top byte along, often 0 in GDI bitmaps; without per-pixel
        // alpha 0x00336699 has to become 0xFF336699 to count as opaque.
        for (uint32_t& pixel : it->second.pixels) pixel |= 0xFF000000u;
      }
    }
  }
  NotePresent(window);
  return true;
}

}  // namespace platform::user

using platform::KernelLock;
using platform::LockKernel;
namespace user = platform::user;

BOOL WINAPI UpdateLayeredWindow(HWND window, HDC, POINT* position, SIZE* size, HDC source,
                                POINT* sourcePoint, COLORREF, BLENDFUNCTION* blend, DWORD flags) {
  {
    KernelLock lock = LockKernel();
    if (!user::FindWindowRecordOrFail(window)) return FALSE;
  }
  // The lambda copies the pointers, not the structures behind them; the caller's structures stay
  // valid because this call waits for the result.
  return static_cast<BOOL>(user::RunOnWindowThread(window, [=] {
    return user::PresentLayered(window, position, size, source, sourcePoint, blend, flags) ? 1 : 0;
  }));
}

// After success the window owns the region and the caller may no longer delete it; after a 0 it is
// still the caller's. A null region makes the window whole again.
int WINAPI SetWindowRgn(HWND window, HRGN region, BOOL redraw) {
  HRGN previous;
  {
    KernelLock lock = LockKernel();
    auto record = user::FindWindowRecordOrFail(window);
    if (!record) return 0;
    if (region && !platform::gdi::FindRegion(region)) {
      SetLastError(ERROR_INVALID_HANDLE);
      return 0;
    }
    previous = record->region;
    record->region = region;
    if (redraw) user::Invalidate(*record, nullptr, true);
  }
  // Setting the same handle again must not delete the region now in use.
  if (previous && previous != region) DeleteObject(previous);
  return 1;
}
