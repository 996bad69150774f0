#include "ui/render/gdi_clip.h"

namespace ui {
namespace {

// Narrows the DC's clip by the region, after saving the DC's state; the region is deleted.
void PushClip(HDC dc, HRGN region) {
  SaveDC(dc);
  ExtSelectClipRgn(dc, region, RGN_AND);
  DeleteObject(region);
}

RECT ToDevice(HDC dc, RECT rect) {
  POINT origin = {0, 0};
  GetWindowOrgEx(dc, &origin);
  return RECT{rect.left - origin.x, rect.top - origin.y, rect.right - origin.x, rect.bottom - origin.y};
}

}  // namespace

void GdiClip::CreateClip(HDC dc, RECT rect) {
  if (!dc) return;
  const RECT device = ToDevice(dc, rect);
  PushClip(dc, CreateRectRgnIndirect(&device));
}

void GdiClip::CreateRoundClip(HDC dc, RECT rect, int cornerWidth, int cornerHeight) {
  if (!dc) return;
  const RECT device = ToDevice(dc, rect);
  PushClip(dc, CreateRoundRectRgn(device.left, device.top, device.right + 1, device.bottom + 1, cornerWidth,
                                  cornerHeight));
}

void GdiClip::ClearClip(HDC dc) {
  if (!dc) return;
  RestoreDC(dc, -1);
}

}  // namespace ui
