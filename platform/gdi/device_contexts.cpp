// Device contexts: the screen DC, memory DCs, saved states, window origins and device
// capabilities.
#include <windows.h>

#include "platform/gdi/gdi_objects.h"
#include "platform/user/monitor_layout.h"
#include "platform/user/window_painting.h"

using platform::gdi::DeviceContext;
using platform::gdi::DeviceState;
using platform::gdi::FindDC;

namespace {

// A memory DC starts with the shared 1x1 stock bitmap, so the first SelectObject has a previous
// bitmap to return. A screen DC gets no bitmap, which makes BeginDrawing return null for it.
DeviceContext* NewDC(bool memory) {
  auto* dc = new DeviceContext;
  dc->memory = memory;
  dc->state.bitmap = memory ? platform::gdi::StockBitmap() : nullptr;
  dc->state.font = platform::gdi::StockGuiFont();
  platform::gdi::Register(dc);
  return dc;
}

// Unregistering comes first so the handle stops resolving before the memory goes. The bitmap's
// link must be cleared before the delete, because the destructor frees that same bitmap when it is
// the DC's pixel view. A bitmap that outlives the DC would otherwise still count as selected, and
// DeleteObject would refuse it.
void DestroyDC(DeviceContext* dc) {
  platform::gdi::Unregister(dc);
  if (dc->state.bitmap && dc->state.bitmap->selectedInto == dc) dc->state.bitmap->selectedInto = nullptr;
  delete dc;
}

// Moves `dc` to `state`, keeping the bitmaps' record of the DC that holds them.
void Become(DeviceContext* dc, DeviceState state) {
  if (dc->state.bitmap != state.bitmap) {
    if (dc->state.bitmap && dc->state.bitmap->selectedInto == dc) dc->state.bitmap->selectedInto = nullptr;
    // The stock bitmap can sit in many DCs at once, so it records no holder.
    if (state.bitmap && !state.bitmap->stock) state.bitmap->selectedInto = dc;
  }
  // The DC takes over the clip in `state`, so the caller must not destroy it.
  if (dc->state.clip) cairo_region_destroy(dc->state.clip);
  dc->state = state;
}

}  // namespace

HDC WINAPI GetDC(HWND window) {
  // Window DCs come from the window manager over the window's presented surface.
  if (window) return platform::user::GetWindowPaintDC(window);
  return reinterpret_cast<HDC>(NewDC(false));
}

int WINAPI ReleaseDC(HWND window, HDC handle) {
  // A window's DC is released only with its own window: a DC kept past its window's end
  // (its handle may since have been given to another window's DC) must not end another's.
  if (window) return platform::user::ReleaseWindowPaintDC(window, handle) ? 1 : 0;
  DeviceContext* dc = FindDC(handle);
  // Memory DCs and DCs over caller-supplied pixels are not ended by a release; DeleteDC ends them.
  if (!dc || dc->memory || dc->pixelsView) return 0;
  DestroyDC(dc);
  return 1;
}

// The given DC is only checked, not copied from; null is accepted as well.
HDC WINAPI CreateCompatibleDC(HDC handle) {
  if (handle && !FindDC(handle)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return reinterpret_cast<HDC>(NewDC(true));
}

BOOL WINAPI DeleteDC(HDC handle) {
  DeviceContext* dc = FindDC(handle);
  if (!dc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  DestroyDC(dc);
  return TRUE;
}

// The answers describe the screen whichever live DC is passed, memory DCs included.
int WINAPI GetDeviceCaps(HDC handle, int index) {
  if (!FindDC(handle)) return 0;
  switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY:
      return static_cast<int>(platform::user::SystemDpi());
    case HORZRES:
      return GetSystemMetrics(SM_CXSCREEN);
    case VERTRES:
      return GetSystemMetrics(SM_CYSCREEN);
    case BITSPIXEL:
      return 32;
    default:
      return 0;
  }
}

int WINAPI SaveDC(HDC handle) {
  DeviceContext* dc = FindDC(handle);
  if (!dc) return 0;
  DeviceState copy = dc->state;
  // Each saved state owns its own clip region. Sharing the pointer would destroy it twice.
  if (copy.clip) copy.clip = cairo_region_copy(copy.clip);
  dc->saved.push_back(copy);
  // The new depth doubles as the level that RestoreDC accepts.
  return static_cast<int>(dc->saved.size());
}

BOOL WINAPI RestoreDC(HDC handle, int savedDc) {
  DeviceContext* dc = FindDC(handle);
  if (!dc) return FALSE;
  const int depth = static_cast<int>(dc->saved.size());
  // Negative values count back from the newest state: at depth 3, -1 gives level 3 and -3 gives
  // level 1, while -4 gives 0 and is refused.
  const int level = savedDc < 0 ? depth + savedDc + 1 : savedDc;
  if (savedDc == 0 || level < 1 || level > depth) return FALSE;
  // States above the wanted level are dropped for good, together with the clips they own.
  for (int i = depth; i > level; --i) {
    if (dc->saved.back().clip) cairo_region_destroy(dc->saved.back().clip);
    dc->saved.pop_back();
  }
  DeviceState restored = dc->saved.back();
  dc->saved.pop_back();
  Become(dc, restored);
  return TRUE;
}

// The origin is the logical point that lands on device pixel (0, 0): after setting (5, 0), drawing
// at x 5 reaches column 0.
BOOL WINAPI SetWindowOrgEx(HDC handle, int x, int y, LPPOINT previous) {
  DeviceContext* dc = FindDC(handle);
  if (!dc) return FALSE;
  if (previous) *previous = dc->state.windowOrigin;
  dc->state.windowOrigin = POINT{x, y};
  return TRUE;
}

BOOL WINAPI OffsetWindowOrgEx(HDC handle, int dx, int dy, LPPOINT previous) {
  DeviceContext* dc = FindDC(handle);
  if (!dc) return FALSE;
  if (previous) *previous = dc->state.windowOrigin;
  dc->state.windowOrigin.x += dx;
  dc->state.windowOrigin.y += dy;
  return TRUE;
}

BOOL WINAPI GetWindowOrgEx(HDC handle, LPPOINT origin) {
  DeviceContext* dc = FindDC(handle);
  if (!dc || !origin) return FALSE;
  *origin = dc->state.windowOrigin;
  return TRUE;
}
