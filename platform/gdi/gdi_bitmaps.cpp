// Bitmaps and the object calls: CreateDIBSection, CreateCompatibleBitmap, SelectObject,
// DeleteObject, GetObjectW, GetStockObject, GetObjectType, CreateFontIndirectW.
#include <windows.h>

#include <algorithm>
#include <cstring>

#include "platform/gdi/gdi_objects.h"

using namespace platform::gdi;

namespace {

// The handle is the object's address. Ownership passes from the unique_ptr to the registry's user,
// and DeleteObject frees the bitmap later.
HBITMAP Publish(std::unique_ptr<Bitmap> bitmap) {
  Register(bitmap.get());
  return reinterpret_cast<HBITMAP>(bitmap.release());
}

// The DC keeps its own copy, so the region handle can be deleted or reused afterwards. The result
// tells the clip's shape: no rectangles, one, or more.
int SelectClip(DeviceContext* dc, Region* region) {
  if (dc->state.clip) cairo_region_destroy(dc->state.clip);
  dc->state.clip = cairo_region_copy(region->region);
  const int count = cairo_region_num_rectangles(dc->state.clip);
  return count == 0 ? NULLREGION : count == 1 ? SIMPLEREGION : COMPLEXREGION;
}

}  // namespace

HBITMAP WINAPI CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                                DWORD offset) {
  // Cleared first so that a caller sees null on each failure path below.
  if (bits) *bits = nullptr;
  if ((dc && !FindDC(dc)) || !info || usage != DIB_RGB_COLORS || section || offset) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const BITMAPINFOHEADER& header = info->bmiHeader;
  // INT32_MIN is refused because its negation, taken below for top-down bitmaps, does not fit in
  // an int.
  if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biPlanes != 1 || header.biBitCount != 32 ||
      header.biCompression != BI_RGB || header.biWidth <= 0 || header.biHeight == 0 ||
      header.biHeight == INT32_MIN) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The sign of biHeight carries the row order: -20 means 20 rows stored from the top, 20 means 20
  // rows stored from the bottom.
  const bool topDown = header.biHeight < 0;
  std::unique_ptr<Bitmap> bitmap = NewBitmap(header.biWidth, topDown ? -header.biHeight : header.biHeight, topDown);
  if (!bitmap) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  bitmap->dibSection = true;
  // The caller writes pixels through this pointer without telling cairo, which is why BeginDrawing
  // and SetBitmapSource mark surfaces dirty. It is valid until the bitmap is deleted.
  if (bits) *bits = bitmap->bits;
  return Publish(std::move(bitmap));
}

HBITMAP WINAPI CreateCompatibleBitmap(HDC dc, int width, int height) {
  if (!FindDC(dc) || width < 0 || height < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // An empty size yields the shared 1x1 stock bitmap, which DeleteObject accepts without freeing.
  if (width == 0 || height == 0) return reinterpret_cast<HBITMAP>(StockBitmap());
  std::unique_ptr<Bitmap> bitmap = NewBitmap(width, height, true);
  if (!bitmap) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return Publish(std::move(bitmap));
}

HGDIOBJ WINAPI SelectObject(HDC handle, HGDIOBJ object) {
  DeviceContext* dc = FindDC(handle);
  GdiObject* found = platform::gdi::Find(object);
  if (!dc || !found) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  switch (found->kind) {
    case ObjectKind::Bitmap: {
      auto* bitmap = static_cast<Bitmap*>(found);
      // A bitmap goes into memory DCs only, and into one at a time. Selecting it again into the DC
      // that holds it is allowed.
      if (!dc->memory || (bitmap->selectedInto && bitmap->selectedInto != dc)) return nullptr;
      Bitmap* previous = dc->state.bitmap;
      // The old link is cleared before the new one is set, so reselecting the same bitmap leaves
      // it marked as held.
      if (previous && previous->selectedInto == dc) previous->selectedInto = nullptr;
      dc->state.bitmap = bitmap;
      if (!bitmap->stock) bitmap->selectedInto = dc;
      return previous;
    }
    case ObjectKind::Font: {
      Font* previous = dc->state.font;
      dc->state.font = static_cast<Font*>(found);
      return previous;
    }
    case ObjectKind::Region:
      // For a region the result is the clip's complexity code cast to a handle, not the previous
      // object, so it must not be selected back.
      return reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(SelectClip(dc, static_cast<Region*>(found))));
    case ObjectKind::DeviceContext:
      break;
  }
  return nullptr;
}

BOOL WINAPI DeleteObject(HGDIOBJ object) {
  GdiObject* found = platform::gdi::Find(object);
  if (!found || found->kind == ObjectKind::DeviceContext) return FALSE;
  // Stock objects are shared for the life of the process, so deleting one succeeds and does
  // nothing.
  if (found->stock) return TRUE;
  // A DC still points at a selected bitmap; the caller has to select another one first.
  if (found->kind == ObjectKind::Bitmap && static_cast<Bitmap*>(found)->selectedInto) return FALSE;
  Unregister(found);
  delete found;
  return TRUE;
}

int WINAPI GetObjectW(HANDLE object, int size, LPVOID buffer) {
  GdiObject* found = platform::gdi::Find(object);
  if (!found) return 0;
  if (found->kind == ObjectKind::Font) {
    if (!buffer) return sizeof(LOGFONTW);
    // A short buffer receives only the leading bytes of the LOGFONTW, and the result says how
    // many.
    const int bytes = std::min<int>(size, sizeof(LOGFONTW));
    if (bytes <= 0) return 0;
    std::memcpy(buffer, &static_cast<Font*>(found)->logfont, bytes);
    return bytes;
  }
  if (found->kind != ObjectKind::Bitmap) return 0;
  auto* bitmap = static_cast<Bitmap*>(found);
  const bool dib = bitmap->dibSection;
  // A null buffer asks for the size needed, which is larger for a DIB section because it also
  // carries the bitmap header.
  if (!buffer) return dib ? sizeof(DIBSECTION) : sizeof(BITMAP);
  if (size < static_cast<int>(sizeof(BITMAP))) return 0;
  DIBSECTION description = {};
  BITMAP& bm = description.dsBm;
  bm.bmWidth = bitmap->width;
  bm.bmHeight = bitmap->height;
  // The stock bitmap claims one bit per pixel although its storage is 32-bit. Its row is reported
  // as 2 bytes, since GDI pads bitmap rows to 16 bits.
  bm.bmWidthBytes = bitmap->bitsPerPixel == 1 ? 2 : bitmap->Stride();
  bm.bmPlanes = 1;
  bm.bmBitsPixel = static_cast<WORD>(bitmap->bitsPerPixel);
  bm.bmBits = dib ? bitmap->bits : nullptr;
  // A DIB section asked with a buffer too small for DIBSECTION still gets the plain BITMAP part,
  // with its pixel pointer.
  if (!dib || size < static_cast<int>(sizeof(DIBSECTION))) {
    std::memcpy(buffer, &bm, sizeof(BITMAP));
    return sizeof(BITMAP);
  }
  BITMAPINFOHEADER& header = description.dsBmih;
  header.biSize = sizeof(BITMAPINFOHEADER);
  header.biWidth = bitmap->width;
  // The sign reports the row order, as in CreateDIBSection: 20 top-down rows give -20 here and 20
  // in bmHeight.
  header.biHeight = bitmap->topDown ? -bitmap->height : bitmap->height;
  header.biPlanes = 1;
  header.biBitCount = 32;
  header.biCompression = BI_RGB;
  // NewBitmap caps a bitmap at 512 MiB, so this product fits in an int.
  header.biSizeImage = static_cast<DWORD>(bitmap->Stride() * bitmap->height);
  std::memcpy(buffer, &description, sizeof(DIBSECTION));
  return sizeof(DIBSECTION);
}

HGDIOBJ WINAPI GetStockObject(int index) {
  if (index == DEFAULT_GUI_FONT) return StockGuiFont();
  return nullptr;
}

DWORD WINAPI GetObjectType(HGDIOBJ object) {
  GdiObject* found = platform::gdi::Find(object);
  if (!found) return 0;
  switch (found->kind) {
    case ObjectKind::Bitmap:
      return OBJ_BITMAP;
    case ObjectKind::Font:
      return OBJ_FONT;
    case ObjectKind::Region:
      return OBJ_REGION;
    case ObjectKind::DeviceContext:
      return static_cast<DeviceContext*>(found)->memory ? OBJ_MEMDC : OBJ_DC;
  }
  return 0;
}

HFONT WINAPI CreateFontIndirectW(const LOGFONTW* logfont) {
  if (!logfont) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto* font = new Font;
  font->logfont = *logfont;
  // The caller's array may be filled to the end without a terminator. Forcing the last element to
  // zero lets the name be read as a string, at most LF_FACESIZE - 1 characters long.
  font->logfont.lfFaceName[LF_FACESIZE - 1] = 0;
  Register(font);
  return reinterpret_cast<HFONT>(font);
}
