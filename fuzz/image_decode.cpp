// Fuzzes image decoding as the framework reaches it: the bytes in a global memory block, a
// stream over it, GdipCreateBitmapFromStream, then every frame selected and turned into a GDI
// bitmap. Truncated or hostile images must fail cleanly, without reading past the input or
// asking for more memory than the image limits allow.
#include <windows.h>
#include <gdiplus.h>
#include <objidl.h>

#include <cstdint>
#include <cstring>

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const ULONG_PTR token = [] {
    ULONG_PTR started = 0;
    GdiplusStartupInput input;
    GdiplusStartup(&started, &input, nullptr);
    return started;
  }();
  (void)token;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  if (!block) return 0;
  if (size) {
    std::memcpy(GlobalLock(block), data, size);
    GlobalUnlock(block);
  }
  IStream* stream = nullptr;
  if (CreateStreamOnHGlobal(block, TRUE, &stream) != S_OK) {
    GlobalFree(block);
    return 0;
  }
  GpBitmap* bitmap = nullptr;
  if (GdipCreateBitmapFromStream(stream, &bitmap) == Ok) {
    GUID dimension;
    UINT frames = 0;
    GdipImageGetFrameDimensionsList(bitmap, &dimension, 1);
    GdipImageGetFrameCount(bitmap, &dimension, &frames);
    for (UINT i = 0; i < frames; ++i) {
      GdipImageSelectActiveFrame(bitmap, &dimension, i);
      HBITMAP gdiBitmap = nullptr;
      if (GdipCreateHBITMAPFromBitmap(bitmap, &gdiBitmap, 0xFF000000) == Ok) DeleteObject(gdiBitmap);
    }
    UINT delaySize = 0;
    if (GdipGetPropertyItemSize(bitmap, PropertyTagFrameDelay, &delaySize) == Ok) {
      auto* item = static_cast<PropertyItem*>(std::malloc(delaySize));
      GdipGetPropertyItem(bitmap, PropertyTagFrameDelay, delaySize, item);
      std::free(item);
    }
    GdipDisposeImage(bitmap);
  }
  stream->Release();
  return 0;
}
