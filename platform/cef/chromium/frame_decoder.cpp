/*
 * Turns base64 text into bytes, picks a PNG or JPEG decoder from the leading bytes, and unpacks
 * either format into four-byte BGRA pixels with no padding between rows. ChangedArea depends on
 * that tight layout when it compares two frames by plain offsets. The functions keep no state
 * between calls, and a caller should use the pixels only after DecodeImage returns true.
 */
#include "platform/cef/chromium/frame_decoder.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

// The Windows types (through engine.h) already define INT32, which jpeglib would define again.
#define XMD_H
#include <jpeglib.h>
#include <png.h>

namespace cefstub {
namespace {

// `manager` has to stay the first member: libjpeg hands back only a pointer to it, and OnJpegError
// casts that pointer to the whole struct to reach `jump`.
struct JpegFailure {
  jpeg_error_mgr manager;
  jmp_buf jump;
};

// libjpeg's default error_exit ends the process, and a replacement must not return to its caller,
// so this jumps back into DecodeJpeg.
void OnJpegError(j_common_ptr info) { longjmp(reinterpret_cast<JpegFailure*>(info->err)->jump, 1); }

bool DecodeJpeg(const std::string& bytes, Pixels& pixels) {
  jpeg_decompress_struct info;
  JpegFailure failure;
  info.err = jpeg_std_error(&failure.manager);
  failure.manager.error_exit = OnJpegError;
  // The direct call yields 0 and decoding goes on; a later libjpeg error lands here again with 1,
  // and the half-done decoder is released.
  if (setjmp(failure.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  // Must come after jpeg_read_header, which resets the output settings to defaults, and before
  // jpeg_start_decompress, which fixes them.
  info.out_color_space = JCS_EXT_BGRA;  // alpha 255
  jpeg_start_decompress(&info);
  pixels.width = static_cast<int>(info.output_width);
  pixels.height = static_cast<int>(info.output_height);
  pixels.bytes.resize(static_cast<size_t>(pixels.width) * pixels.height * 4);
  // jpeg_read_scanlines advances output_scanline itself, which both moves the row pointer and ends
  // the loop.
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = pixels.bytes.data() + static_cast<size_t>(info.output_scanline) * pixels.width * 4;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

bool DecodePng(const std::string& bytes, Pixels& pixels) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return false;
  // Premultiplied BGRA, as the library's frames are.
  image.format = PNG_FORMAT_BGRA | PNG_FORMAT_FLAG_ASSOCIATED_ALPHA;
  pixels.width = static_cast<int>(image.width);
  pixels.height = static_cast<int>(image.height);
  pixels.bytes.resize(PNG_IMAGE_SIZE(image));
  // A row stride of 0 asks libpng for rows without padding, matching the size reserved above.
  if (!png_image_finish_read(&image, nullptr, pixels.bytes.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  return true;
}

int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

// Gathers four 6-bit values into 24 bits and emits three bytes: "TWFu" gives 19, 22, 5, 46, which
// become "Man".
std::optional<std::string> DecodeBase64(std::string_view text) {
  std::string out;
  out.reserve(text.size() / 4 * 3);
  uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    if (c == '=') break;
    int value = Base64Value(c);
    if (value < 0) return std::nullopt;
    bits = (bits << 6) | static_cast<uint32_t>(value);
    if (++count == 4) {
      out.push_back(static_cast<char>(bits >> 16));
      out.push_back(static_cast<char>(bits >> 8));
      out.push_back(static_cast<char>(bits));
      bits = 0;
      count = 0;
    }
  }
  // A short last group carries spare low bits that are shifted away: "TQ==" leaves 12 bits, 1232,
  // and 1232 >> 4 is 77, "M".
  if (count == 2) out.push_back(static_cast<char>(bits >> 4));
  if (count == 3) {
    out.push_back(static_cast<char>(bits >> 10));
    out.push_back(static_cast<char>(bits >> 2));
  }
  return out;
}

bool DecodeImage(const std::string& bytes, Pixels& pixels) {
  static constexpr unsigned char kPngSignature[] = {0x89, 'P', 'N', 'G'};
  if (bytes.size() >= 4 && std::memcmp(bytes.data(), kPngSignature, 4) == 0) return DecodePng(bytes, pixels);
  return DecodeJpeg(bytes, pixels);
}

// Whole-row compares find top and bottom first, then only those rows are searched for the sides.
// With differences at (3,1) and (5,2) the result is x 3, y 1, width 3, height 2.
std::optional<CefRect> ChangedArea(const Pixels* before, const Pixels& after) {
  if (!before || before->width != after.width || before->height != after.height) {
    return CefRect(0, 0, after.width, after.height);
  }
  const size_t stride = static_cast<size_t>(after.width) * 4;
  int top = -1;
  int bottom = -1;
  for (int y = 0; y < after.height; ++y) {
    if (std::memcmp(before->bytes.data() + y * stride, after.bytes.data() + y * stride, stride) == 0) continue;
    if (top < 0) top = y;
    bottom = y;
  }
  if (top < 0) return std::nullopt;
  int left = after.width;
  int right = -1;
  const auto* old = reinterpret_cast<const uint32_t*>(before->bytes.data());
  const auto* now = reinterpret_cast<const uint32_t*>(after.bytes.data());
  for (int y = top; y <= bottom; ++y) {
    const size_t row = static_cast<size_t>(y) * after.width;
    // Each row is searched only outside the bounds found so far, since a difference between them
    // cannot widen the rectangle.
    for (int x = 0; x < left; ++x) {
      if (old[row + x] != now[row + x]) {
        left = x;
        break;
      }
    }
    for (int x = after.width - 1; x > right; --x) {
      if (old[row + x] != now[row + x]) {
        right = x;
        break;
      }
    }
  }
  return CefRect(left, top, right - left + 1, bottom - top + 1);
}

}  // namespace cefstub
