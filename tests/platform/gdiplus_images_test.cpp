// GDI+ bitmaps decoded from memory and from files: formats, frames and their delays, palettes,
// pixels and GDI bitmaps made of them; and image bytes that must be refused, not trusted.
#include <gtest/gtest.h>
#include <windows.h>
#include <gdiplus.h>
#include <objidl.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/testing/pixels.h"
#include "tests/platform/image_fixtures.h"

namespace {

using namespace Gdiplus;
using namespace Gdiplus::DllExports;
using imagefixtures::Bytes;

// Keeps GDI+ running for a test and owns the one bitmap it decodes. Decode() overwrites `bitmap_`
// without disposing of an earlier image, so a test that decodes repeatedly has to dispose of it in
// between.
class ImageTest : public testing::Test {
 protected:
  void SetUp() override {
    GdiplusStartupInput input;
    ASSERT_EQ(GdiplusStartup(&token_, &input, nullptr), Ok);
  }
  void TearDown() override {
    // The image goes before the shutdown, since GDI+ calls need a running session.
    if (bitmap_) GdipDisposeImage(bitmap_);
    GdiplusShutdown(token_);
  }

  // Decodes the bytes through a stream over a global memory block, as resources are decoded.
  GpStatus Decode(const Bytes& bytes) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_NODISCARD, bytes.size());
    // An empty input makes a block of zero bytes, which has no memory to lock or copy into; the
    // decoder still gets to see it as an empty stream.
    if (!bytes.empty()) {
      void* memory = GlobalLock(block);
      std::memcpy(memory, bytes.data(), bytes.size());
      GlobalUnlock(block);
    }
    IStream* stream = nullptr;
    // TRUE hands the block to the stream, so the Release() below frees it and Decode() does not
    // call GlobalFree.
    EXPECT_EQ(CreateStreamOnHGlobal(block, TRUE, &stream), S_OK);
    const GpStatus status = GdipCreateBitmapFromStream(stream, &bitmap_);
    stream->Release();
    return status;
  }

  // Reads from the active frame, so for animations the result depends on the last
  // GdipImageSelectActiveFrame.
  ARGB Pixel(int x, int y) {
    ARGB color = 0;
    EXPECT_EQ(GdipBitmapGetPixel(bitmap_, x, y, &color), Ok);
    return color;
  }

  GpBitmap* bitmap_ = nullptr;

 private:
  ULONG_PTR token_ = 0;
};

TEST_F(ImageTest, PngKeepsItsSizeAlphaAndColours) {
  const std::vector<uint32_t> argb = {0xFFFF0000, 0x8000FF00, 0x00000000, 0xFF0000FF, 0xFFFFFFFF, 0xFF123456};
  ASSERT_EQ(Decode(imagefixtures::MakePng(3, 2, argb)), Ok);
  UINT width = 0, height = 0;
  GdipGetImageWidth(bitmap_, &width);
  GdipGetImageHeight(bitmap_, &height);
  EXPECT_EQ(width, 3u);
  EXPECT_EQ(height, 2u);
  PixelFormat format = 0;
  GdipGetImagePixelFormat(bitmap_, &format);
  // Pixels that are not fully opaque make this an ARGB image; the all-opaque PNG in the next test
  // is reported as 24-bit RGB.
  EXPECT_EQ(format, PixelFormat32bppARGB);
  EXPECT_EQ(Pixel(0, 0), 0xFFFF0000u);
  EXPECT_EQ(Pixel(1, 0) >> 24, 0x80u);
  EXPECT_EQ(Pixel(2, 1), 0xFF123456u);

  // The GDI bitmap holds premultiplied pixels and keeps the alpha.
  HBITMAP gdiBitmap = nullptr;
  ASSERT_EQ(GdipCreateHBITMAPFromBitmap(bitmap_, &gdiBitmap, 0xFF000000), Ok);
  const platform::testing::Pixels pixels = platform::testing::ReadBitmapPixels(gdiBitmap);
  EXPECT_EQ(pixels.At(0, 0), 0xFFFF0000u);
  // Half-transparent green 0x8000FF00 becomes 0x80008000: green 0xFF * 0x80 / 0xFF = 0x80.
  EXPECT_EQ(pixels.At(1, 0), 0x80008000u);
  EXPECT_EQ(pixels.At(2, 0), 0u);
  BITMAP description = {};
  ASSERT_EQ(GetObjectW(gdiBitmap, sizeof description, &description), static_cast<int>(sizeof description));
  EXPECT_EQ(description.bmBitsPixel, 32);
  // A pixel address in the description means the result is a DIB section, whose memory can be read
  // directly.
  EXPECT_NE(description.bmBits, nullptr);
  DeleteObject(gdiBitmap);
}

TEST_F(ImageTest, SingleFramesHaveOnePageAndNoDelays) {
  ASSERT_EQ(Decode(imagefixtures::MakePng(2, 2, std::vector<uint32_t>(4, 0xFF00FF00))), Ok);
  PixelFormat format = 0;
  GdipGetImagePixelFormat(bitmap_, &format);
  EXPECT_EQ(format, PixelFormat24bppRGB);  // every pixel opaque
  UINT dimensions = 0;
  GdipImageGetFrameDimensionsCount(bitmap_, &dimensions);
  ASSERT_EQ(dimensions, 1u);
  GUID dimension;
  GdipImageGetFrameDimensionsList(bitmap_, &dimension, 1);
  UINT frames = 0;
  EXPECT_EQ(GdipImageGetFrameCount(bitmap_, &dimension, &frames), Ok);
  EXPECT_EQ(frames, 1u);
  UINT size = 0;
  // A still image has no frame delay property at all, so callers have to handle this status and
  // not expect a zero delay.
  EXPECT_EQ(GdipGetPropertyItemSize(bitmap_, PropertyTagFrameDelay, &size), PropertyNotFound);
}

TEST_F(ImageTest, JpegDecodesAsOpaqueRgb) {
  ASSERT_EQ(Decode(imagefixtures::MakeJpeg(16, 8, 0x3366CC)), Ok);
  PixelFormat format = 0;
  GdipGetImagePixelFormat(bitmap_, &format);
  EXPECT_EQ(format, PixelFormat24bppRGB);
  const ARGB color = Pixel(8, 4);
  EXPECT_EQ(color >> 24, 0xFFu);
  // JPEG is lossy, so even a flat colour may come back a few steps off; alpha is exact because the
  // format has none.
  EXPECT_NEAR(static_cast<int>((color >> 16) & 0xff), 0x33, 4);
  EXPECT_NEAR(static_cast<int>((color >> 8) & 0xff), 0x66, 4);
  EXPECT_NEAR(static_cast<int>(color & 0xff), 0xCC, 4);
}

TEST_F(ImageTest, GifGivesEveryFrameWithItsDelay) {
  // Frame 0 all red; frame 1 green on the left half, transparent on the right half, so the
  // right half still shows frame 0.
  imagefixtures::GifFrame first{std::vector<uint8_t>(16, 1), 10};
  // Index 2 fills the left two columns of each row and index 0 the right two. The last field makes
  // index 0 the transparent one.
  imagefixtures::GifFrame second{{2, 2, 0, 0, 2, 2, 0, 0, 2, 2, 0, 0, 2, 2, 0, 0}, 25, 0};
  ASSERT_EQ(Decode(imagefixtures::MakeGif(4, 4, {first, second})), Ok);

  UINT dimensions = 0;
  GdipImageGetFrameDimensionsCount(bitmap_, &dimensions);
  ASSERT_EQ(dimensions, 1u);
  GUID dimension;
  GdipImageGetFrameDimensionsList(bitmap_, &dimension, 1);
  // Animations list their frames under the time dimension.
  EXPECT_EQ(std::memcmp(&dimension, &FrameDimensionTime, sizeof(GUID)), 0);
  UINT frames = 0;
  ASSERT_EQ(GdipImageGetFrameCount(bitmap_, &FrameDimensionTime, &frames), Ok);
  EXPECT_EQ(frames, 2u);

  UINT size = 0;
  ASSERT_EQ(GdipGetPropertyItemSize(bitmap_, PropertyTagFrameDelay, &size), Ok);
  // The item has a variable size: the header is followed by its values in the same allocation, and
  // item->value points to them. The buffer must therefore live as long as `delays` is read.
  std::vector<BYTE> buffer(size);
  auto* item = reinterpret_cast<PropertyItem*>(buffer.data());
  ASSERT_EQ(GdipGetPropertyItem(bitmap_, PropertyTagFrameDelay, size, item), Ok);
  EXPECT_EQ(item->type, PropertyTagTypeLong);
  // One LONG for each of the two frames, in frame order.
  ASSERT_EQ(item->length, 2 * sizeof(LONG));
  const auto* delays = static_cast<const LONG*>(item->value);
  EXPECT_EQ(delays[0], 10);
  EXPECT_EQ(delays[1], 25);

  // Frame 0 is active after decoding, without a call to select it.
  EXPECT_EQ(Pixel(0, 0), 0xFFFF0000u);
  ASSERT_EQ(GdipImageSelectActiveFrame(bitmap_, &FrameDimensionTime, 1), Ok);
  EXPECT_EQ(Pixel(0, 0), 0xFF00FF00u);
  // Column 3 is transparent in frame 1, so the red of frame 0 has to show through: frames are
  // composed, not returned raw.
  EXPECT_EQ(Pixel(3, 0), 0xFFFF0000u);
  // Frame indexes run from 0 to 1 here, so 2 is the first one out of range.
  EXPECT_EQ(GdipImageSelectActiveFrame(bitmap_, &FrameDimensionTime, 2), InvalidParameter);

  PixelFormat format = 0;
  GdipGetImagePixelFormat(bitmap_, &format);
  EXPECT_EQ(format, PixelFormat8bppIndexed);
  INT paletteSize = 0;
  ASSERT_EQ(GdipGetImagePaletteSize(bitmap_, &paletteSize), Ok);
  // The size is in bytes and covers the header and the entries, so the palette is read into a byte
  // buffer.
  std::vector<BYTE> paletteBuffer(static_cast<size_t>(paletteSize));
  auto* palette = reinterpret_cast<ColorPalette*>(paletteBuffer.data());
  ASSERT_EQ(GdipGetImagePalette(bitmap_, palette, paletteSize), Ok);
  EXPECT_EQ(palette->Count, 4u);
  // The flag is set because one palette index is transparent in this animation.
  EXPECT_EQ(palette->Flags & PaletteFlagsHasAlpha, static_cast<UINT>(PaletteFlagsHasAlpha));
  EXPECT_EQ(palette->Entries[1], 0xFFFF0000u);
}

TEST_F(ImageTest, FilesAreDecodedByTheirWindowsPath) {
  const Bytes png = imagefixtures::MakePng(2, 1, {0xFF0000FF, 0xFFFF0000});
  // The stream is a temporary that closes at the end of this statement, so the file is complete
  // before it is decoded.
  std::ofstream("picture.png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
  ASSERT_EQ(GdipCreateBitmapFromFile(L".\\picture.png", &bitmap_), Ok);
  EXPECT_EQ(Pixel(1, 0), 0xFFFF0000u);
  GpBitmap* missing = nullptr;
  EXPECT_EQ(GdipCreateBitmapFromFile(L"missing.png", &missing), FileNotFound);
  EXPECT_EQ(missing, nullptr);
}

TEST_F(ImageTest, StreamOverABlockFreesTheBlockWhenReleased) {
  const Bytes png = imagefixtures::MakePng(1, 1, {0xFFFFFFFF});
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, png.size());
  std::memcpy(GlobalLock(block), png.data(), png.size());
  GlobalUnlock(block);
  IStream* stream = nullptr;
  ASSERT_EQ(CreateStreamOnHGlobal(block, TRUE, &stream), S_OK);
  STATSTG stat;
  ASSERT_EQ(stream->Stat(&stat, STATFLAG_NONAME), S_OK);
  EXPECT_EQ(stat.cbSize.QuadPart, png.size());
  ASSERT_EQ(GdipCreateBitmapFromStream(stream, &bitmap_), Ok);
  // A count of zero shows that the decoded bitmap keeps no reference to the stream.
  EXPECT_EQ(stream->Release(), 0u);
  EXPECT_EQ(GlobalSize(block), 0u);  // freed with the stream
}

// A PNG chunk with its CRC.
Bytes Chunk(const char* type, const Bytes& data) {
  static uint32_t table[256];
  // Entry 0 of a CRC table is zero even when built, so entry 1 tells whether the table has been
  // filled.
  if (!table[1]) {
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[n] = c;
    }
  }
  // The length is big-endian and counts the data alone, without type or CRC.
  Bytes chunk = {static_cast<uint8_t>(data.size() >> 24), static_cast<uint8_t>(data.size() >> 16),
                 static_cast<uint8_t>(data.size() >> 8), static_cast<uint8_t>(data.size())};
  for (int i = 0; i < 4; ++i) chunk.push_back(static_cast<uint8_t>(type[i]));
  chunk.insert(chunk.end(), data.begin(), data.end());
  uint32_t crc = 0xFFFFFFFFu;
  // Starts at 4 to skip the length: the CRC covers the type and the data.
  for (size_t i = 4; i < chunk.size(); ++i) crc = table[(crc ^ chunk[i]) & 0xff] ^ (crc >> 8);
  crc ^= 0xFFFFFFFFu;
  for (int shift = 24; shift >= 0; shift -= 8) chunk.push_back(static_cast<uint8_t>(crc >> shift));
  return chunk;
}

// Builds the signature and an IHDR chunk with 8 bits a sample and no interlacing. The CRC is
// correct, so a decoder gets as far as judging the size and colour type instead of stopping at a
// checksum error.
Bytes PngHeader(uint32_t width, uint32_t height, uint8_t colorType) {
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  const Bytes ihdr = {static_cast<uint8_t>(width >> 24), static_cast<uint8_t>(width >> 16),
                      static_cast<uint8_t>(width >> 8), static_cast<uint8_t>(width),
                      static_cast<uint8_t>(height >> 24), static_cast<uint8_t>(height >> 16),
                      static_cast<uint8_t>(height >> 8), static_cast<uint8_t>(height),
                      8, colorType, 0, 0, 0};
  const Bytes chunk = Chunk("IHDR", ihdr);
  png.insert(png.end(), chunk.begin(), chunk.end());
  return png;
}

// Closes the PNG without adding image data, so the cases built with it have a header and an end
// but no pixels.
Bytes WithEnd(Bytes bytes) {
  const Bytes end = Chunk("IEND", {});
  bytes.insert(bytes.end(), end.begin(), end.end());
  return bytes;
}

// Cuts the file in the middle: the header is intact and the data runs out during decoding.
Bytes FirstHalf(Bytes bytes) {
  bytes.resize(bytes.size() / 2);
  return bytes;
}

// Writes the GIF signature and screen size, low byte first. The flag 0x80 announces a global
// colour map of two entries, so the six bytes of black and white must follow exactly when it is
// set.
Bytes GifScreen(uint16_t width, uint16_t height, bool colourMap) {
  Bytes gif = {'G', 'I', 'F', '8', '9', 'a', static_cast<uint8_t>(width), static_cast<uint8_t>(width >> 8),
               static_cast<uint8_t>(height), static_cast<uint8_t>(height >> 8),
               static_cast<uint8_t>(colourMap ? 0x80 : 0x00), 0, 0};
  if (colourMap) gif.insert(gif.end(), {0, 0, 0, 255, 255, 255});
  return gif;
}

// An image descriptor at (0, 0) of the size, then a minimal LZW stream and the trailer.
Bytes WithFrame(Bytes gif, uint16_t width, uint16_t height) {
  // The flags byte after the size is 0, meaning no local colour map. A frame on a screen without a
  // global map thus has no colours at all.
  gif.insert(gif.end(), {0x2C, 0, 0, 0, 0, static_cast<uint8_t>(width), static_cast<uint8_t>(width >> 8),
                         static_cast<uint8_t>(height), static_cast<uint8_t>(height >> 8), 0, 2, 2, 0x4C, 0x01, 0,
                         0x3B});
  return gif;
}

// Takes a real 8x8 JPEG and rewrites just the size in its frame header, so the header claims far
// more pixels than the data holds.
Bytes JpegOfSize(uint16_t width, uint16_t height) {
  Bytes jpeg = imagefixtures::MakeJpeg(8, 8, 0x808080);
  // Stopping eight bytes early keeps the writes up to i + 8 inside the buffer.
  for (size_t i = 0; i + 8 < jpeg.size(); ++i) {
    // Matches a baseline or progressive frame header. After the marker come two length bytes and
    // one precision byte, so the height starts at offset 5 and the width at 7, both high byte
    // first.
    if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
      jpeg[i + 5] = static_cast<uint8_t>(height >> 8);
      jpeg[i + 6] = static_cast<uint8_t>(height);
      jpeg[i + 7] = static_cast<uint8_t>(width >> 8);
      jpeg[i + 8] = static_cast<uint8_t>(width);
      break;
    }
  }
  return jpeg;
}

// The name becomes part of the test's name, so it must be unique and limited to letters, digits
// and underscores.
struct HostileCase {
  const char* name;
  Bytes bytes;
};

class HostileImageTest : public ImageTest, public testing::WithParamInterface<HostileCase> {};

TEST_P(HostileImageTest, IsRefusedWithoutAnImage) {
  EXPECT_NE(Decode(GetParam().bytes), Ok);
  // The pointer has to stay null on failure, because TearDown disposes of whatever is in it.
  EXPECT_EQ(bitmap_, nullptr);
}

// Small inputs that are cut short, lack a needed part or claim huge sizes. png_gigabytes would
// need 16000 * 16000 * 4 = 1,024,000,000 bytes. png_palette_missing uses colour type 3, which is
// indexed and requires a palette chunk. In the two GIF size cases the excess is once in the screen
// with a 1x1 frame, and once in a frame far larger than its 10x10 screen.
INSTANTIATE_TEST_SUITE_P(
    Bytes, HostileImageTest,
    testing::Values(
        HostileCase{"empty", {}}, HostileCase{"not_an_image", {'h', 'e', 'l', 'l', 'o', 0, 1, 2, 3}},
        HostileCase{"png_signature_only", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}},
        HostileCase{"png_truncated", FirstHalf(imagefixtures::MakePng(40, 40, std::vector<uint32_t>(1600, 0x80123456)))},
        HostileCase{"png_without_pixels", WithEnd(PngHeader(4, 4, 6))},
        HostileCase{"png_huge_width", WithEnd(PngHeader(100000, 100000, 6))},
        HostileCase{"png_gigabytes", WithEnd(PngHeader(16000, 16000, 6))},
        HostileCase{"png_palette_missing", WithEnd(PngHeader(4, 4, 3))},
        HostileCase{"gif_huge_screen", WithFrame(GifScreen(60000, 60000, true), 1, 1)},
        HostileCase{"gif_frame_larger_than_allowed", WithFrame(GifScreen(10, 10, true), 65535, 65535)},
        HostileCase{"gif_without_colours", WithFrame(GifScreen(2, 2, false), 2, 2)},
        HostileCase{"gif_truncated", FirstHalf(imagefixtures::MakeGif(8, 8, {{std::vector<uint8_t>(64, 1), 5}}))},
        HostileCase{"jpeg_truncated", FirstHalf(imagefixtures::MakeJpeg(64, 64, 0x102030))},
        HostileCase{"jpeg_huge", JpegOfSize(65000, 65000)}),
    [](const testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The fuzz target's seeds, made by tools/make-image-seeds.py, are images that decode.
TEST_F(ImageTest, FuzzSeedsDecode) {
  // The path starts at the source tree, so the current folder does not matter.
  const std::string folder = std::string(CORVANTH_SOURCE_DIR) + "/tests/fuzz_corpus/image_decode/";
  for (const char* name : {"rgba.png", "palette.png", "grey-interlaced.png", "two-frames.gif"}) {
    std::ifstream file(folder + name, std::ios::binary);
    ASSERT_TRUE(file) << name;
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    const Bytes bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(Decode(bytes), Ok) << name;
    GdipDisposeImage(bitmap_);
    // Cleared so that TearDown does not dispose of the last image a second time.
    bitmap_ = nullptr;
  }
}

}  // namespace
