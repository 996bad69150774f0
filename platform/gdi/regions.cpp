// Regions in device coordinates and the clip region of a DC.
#include <windows.h>

#include <algorithm>

#include "platform/gdi/gdi_objects.h"

using namespace platform::gdi;

namespace {

// Cairo splits a region into non-overlapping rectangles, so an L shape counts two or more and is
// COMPLEXREGION.
int Complexity(const cairo_region_t* region) {
  const int count = cairo_region_num_rectangles(region);
  return count == 0 ? NULLREGION : count == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// The new object holds this very pointer, which CombineRgn later destroys and replaces, so pass a
// region that nothing else owns.
HRGN Publish(cairo_region_t* region) {
  auto* object = new Region(region);
  Register(object);
  return reinterpret_cast<HRGN>(object);
}

}  // namespace

// Corners may come in either order: (30, 40, 10, 20) gives x 10, y 20, width 20, height 20. A zero
// width or height still yields a valid handle, to an empty region.
HRGN WINAPI CreateRectRgn(int left, int top, int right, int bottom) {
  const cairo_rectangle_int_t rect = {std::min(left, right), std::min(top, bottom), std::abs(right - left),
                                      std::abs(bottom - top)};
  return Publish(rect.width > 0 && rect.height > 0 ? cairo_region_create_rectangle(&rect) : cairo_region_create());
}

HRGN WINAPI CreateRectRgnIndirect(const RECT* rect) {
  if (!rect) return nullptr;
  return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

HRGN WINAPI CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight) {
  return Publish(RoundRectRegion(left, top, right, bottom, ellipseWidth, ellipseHeight));
}

// The result is built in a copy of the first source. The destination may therefore also be a
// source, and it keeps its old region when the call fails. RGN_COPY ignores source2.
int WINAPI CombineRgn(HRGN destination, HRGN source1, HRGN source2, int mode) {
  Region* target = FindRegion(destination);
  Region* first = FindRegion(source1);
  Region* second = mode == RGN_COPY ? nullptr : FindRegion(source2);
  if (!target || !first || (mode != RGN_COPY && !second)) return ERROR;
  cairo_region_t* result = cairo_region_copy(first->region);
  cairo_status_t status = CAIRO_STATUS_SUCCESS;
  switch (mode) {
    case RGN_COPY:
      break;
    case RGN_AND:
      status = cairo_region_intersect(result, second->region);
      break;
    case RGN_OR:
      status = cairo_region_union(result, second->region);
      break;
    case RGN_XOR:
      status = cairo_region_xor(result, second->region);
      break;
    case RGN_DIFF:
      status = cairo_region_subtract(result, second->region);
      break;
    default:
      // An unknown mode takes the same cleanup path as a failed cairo operation.
      status = CAIRO_STATUS_INVALID_FORMAT;
  }
  if (status != CAIRO_STATUS_SUCCESS) {
    cairo_region_destroy(result);
    return ERROR;
  }
  cairo_region_destroy(target->region);
  target->region = result;
  return Complexity(result);
}

// Right and bottom lie one past the last pixel: x 10 with width 20 gives right 30.
int WINAPI GetRgnBox(HRGN handle, LPRECT box) {
  Region* region = FindRegion(handle);
  if (!region || !box) return ERROR;
  cairo_rectangle_int_t extents;
  cairo_region_get_extents(region->region, &extents);
  *box = RECT{extents.x, extents.y, extents.x + extents.width, extents.y + extents.height};
  return Complexity(region->region);
}

BOOL WINAPI PtInRegion(HRGN handle, int x, int y) {
  Region* region = FindRegion(handle);
  return region && cairo_region_contains_point(region->region, x, y);
}

int WINAPI SelectClipRgn(HDC handle, HRGN region) { return ExtSelectClipRgn(handle, region, RGN_COPY); }

// The DC stores its own copy, so changing or deleting the caller's region later does not move the
// clip.
int WINAPI ExtSelectClipRgn(HDC handle, HRGN regionHandle, int mode) {
  DeviceContext* dc = FindDC(handle);
  if (!dc) return ERROR;
  Region* region = FindRegion(regionHandle);
  if (!region) {
    // A null handle removes the clip, and only with RGN_COPY. A handle that is not null but names
    // no region is an error and leaves the clip as it was.
    if (regionHandle || mode != RGN_COPY) return ERROR;
    if (dc->state.clip) cairo_region_destroy(dc->state.clip);
    dc->state.clip = nullptr;
    return SIMPLEREGION;
  }
  if (mode == RGN_COPY) {
    if (dc->state.clip) cairo_region_destroy(dc->state.clip);
    dc->state.clip = cairo_region_copy(region->region);
    return Complexity(dc->state.clip);
  }
  if (!dc->state.clip) {
    // No clip region means the whole surface.
    Bitmap* bitmap = dc->state.bitmap;
    // Combining needs a real region to start from. On a 100x50 surface, RGN_DIFF with the left
    // half leaves x 50 to 100.
    const cairo_rectangle_int_t whole = {0, 0, bitmap ? bitmap->width : 0, bitmap ? bitmap->height : 0};
    dc->state.clip = cairo_region_create_rectangle(&whole);
  }
  cairo_region_t* clip = dc->state.clip;
  switch (mode) {
    case RGN_AND:
      cairo_region_intersect(clip, region->region);
      break;
    case RGN_OR:
      cairo_region_union(clip, region->region);
      break;
    case RGN_XOR:
      cairo_region_xor(clip, region->region);
      break;
    case RGN_DIFF:
      cairo_region_subtract(clip, region->region);
      break;
    default:
      return ERROR;
  }
  return Complexity(clip);
}

// Intersects the clip with the bitmap's area, then adds the window origin to get logical
// coordinates. A 100x50 bitmap clipped to (80, 10, 130, 40) with origin (5, 5) reports (85, 15,
// 105, 45).
int WINAPI GetClipBox(HDC handle, LPRECT box) {
  DeviceContext* dc = FindDC(handle);
  if (!dc || !box) return ERROR;
  Bitmap* bitmap = dc->state.bitmap;
  const cairo_rectangle_int_t whole = {0, 0, bitmap ? bitmap->width : 0, bitmap ? bitmap->height : 0};
  // A temporary region takes the intersection, so asking for the box does not narrow the DC's
  // stored clip.
  cairo_region_t* visible = cairo_region_create_rectangle(&whole);
  if (dc->state.clip) cairo_region_intersect(visible, dc->state.clip);
  cairo_rectangle_int_t extents;
  cairo_region_get_extents(visible, &extents);
  const int complexity = Complexity(visible);
  cairo_region_destroy(visible);
  const POINT origin = dc->state.windowOrigin;
  *box = RECT{extents.x + origin.x, extents.y + origin.y, extents.x + extents.width + origin.x,
              extents.y + extents.height + origin.y};
  return complexity;
}
