// Frames per second of a launcher-like scene painted through the render layer, on one core:
// a 1280 x 720 context cleared and painted with 200 nine-grid images, 200 texts and 50 round
// rectangles. The same scene drawn directly with cairo and pango runs in the same process, so
// the two figures compare like with like; the render layer should reach at least 0.8 of it.
#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>
#include <windows.h>
#include <gdiplus.h>

#include <chrono>
#include <cmath>
#include <cwchar>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ui/core/render/render_context.h"
#include "ui/core/ui_globals.h"
#include "ui/render/render_factory_gdiplus.h"

namespace {

using namespace Gdiplus::DllExports;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kImages = 200;
constexpr int kTexts = 200;
constexpr int kRoundRects = 50;
constexpr int kImageSide = 48;
constexpr int kCorner = 10;
constexpr double kTargetRatio = 0.8;

// The same label is kept twice because the render layer takes wide text and pango takes UTF-8.
struct Placement {
  RECT rect;
  std::wstring text;
  std::string utf8;
};

// Where everything goes: the same for both painters.
std::vector<Placement> Layout(int count, int width, int height) {
  std::vector<Placement> placements;
  for (int i = 0; i < count; ++i) {
    // The remainders keep each rectangle inside the canvas, provided it is smaller than the
    // canvas. For 160 x 44, item 12 gets x = 1164 % 1120 = 44 and y = 636 % 676 = 636.
    const int x = (i * 97) % (kWidth - width), y = (i * 53) % (kHeight - height);
    const std::wstring text = L"Download " + std::to_wstring(i) + L" MB/S";
    placements.push_back({RECT{x, y, x + width, y + height}, text, "Download " + std::to_string(i) + " MB/S"});
  }
  return placements;
}

// A button-like image: a border ring of one colour, a translucent middle of another.
std::vector<uint32_t> ImagePixels() {
  std::vector<uint32_t> pixels(kImageSide * kImageSide);
  for (int y = 0; y < kImageSide; ++y) {
    for (int x = 0; x < kImageSide; ++x) {
      // The ring is 3 pixels wide, within the 10-pixel corners of the nine-grid, so the corner
      // parts carry it unscaled. The colours are ARGB with straight alpha, which the cairo painter
      // has to convert.
      const bool border = x < 3 || y < 3 || x >= kImageSide - 3 || y >= kImageSide - 3;
      pixels[y * kImageSide + x] = border ? 0xFF3070C0 : 0xC0204060;
    }
  }
  return pixels;
}

struct Totals {
  double frames = 0;
  double seconds = 0;
  double Fps() const { return seconds > 0 ? frames / seconds : 0; }
};
Totals g_renderLayer;
Totals g_directCairo;

// The library may call a benchmark several times with growing iteration counts, so the totals add
// up over the calls. Call it after the loop, when state.iterations() is final.
void Count(benchmark::State& state, Totals& totals, double seconds) {
  totals.frames += static_cast<double>(state.iterations());
  totals.seconds += seconds;
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_RenderLayerScene(benchmark::State& state) {
  ULONG_PTR token = 0;
  Gdiplus::GdiplusStartupInput input;
  // GDI+ has to be running before the font and the bitmap are created, and is shut down only after
  // both are gone.
  Gdiplus::GdiplusStartup(&token, &input, nullptr);
  LOGFONTW logfont = {};
  // A negative height asks for a character height of 14 pixels rather than a cell height, which
  // matches the absolute size given to pango in BM_DirectCairoScene.
  logfont.lfHeight = -14;
  wcscpy(logfont.lfFaceName, L"DejaVu Sans");
  auto record = std::make_unique<ui::FontRecord>();
  GdipCreateFontFromLogfontW(nullptr, &logfont, &record->gdiplusFont);
  // DrawText finds the font by this key, so the name must match the one passed in the loop.
  ui::UiGlobals::fontTable[L"text"] = std::move(record);

  std::vector<uint32_t> pixels = ImagePixels();
  Gdiplus::GpBitmap* image = nullptr;
  // The bitmap uses these pixels in place without copying them, so the vector must outlive the
  // image. A row is 48 * 4 = 192 bytes.
  GdipCreateBitmapFromScan0(kImageSide, kImageSide, kImageSide * 4, PixelFormat32bppARGB,
                            reinterpret_cast<BYTE*>(pixels.data()), &image);
  ui::RenderFactory_GdiPlus factory;
  std::unique_ptr<ui::IRenderContext> context = factory.CreateRenderContext();
  context->Resize(kWidth, kHeight, true);
  // These counts and sizes must equal those in BM_DirectCairoScene, or the two painters no longer
  // draw the same scene.
  const std::vector<Placement> images = Layout(kImages, 160, 44);
  const std::vector<Placement> texts = Layout(kTexts, 180, 24);
  const std::vector<Placement> shapes = Layout(kRoundRects, 120, 60);
  const RECT whole = {0, 0, kWidth, kHeight};
  const RECT source = {0, 0, kImageSide, kImageSide};
  const RECT corners = {kCorner, kCorner, kCorner, kCorner};

  // The clock starts after the set-up, so only the painting of frames counts.
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    context->Clear();
    for (const Placement& p : images) context->DrawImageGdiPlus(whole, image, p.rect, source, corners);
    for (const Placement& p : texts) {
      context->DrawText(p.rect, p.text, 0xFFFFFFFF, L"text", ui::kTextSingleLine | ui::kTextVCenter);
    }
    for (const Placement& p : shapes) context->DrawRoundRect(p.rect, SIZE{12, 12}, 2, 0xFFE0A030);
    benchmark::DoNotOptimize(context->GetBits());
  }
  Count(state, g_renderLayer, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());

  // The context goes first, while the image, the font and GDI+ it has drawn with still exist.
  context.reset();
  GdipDisposeImage(image);
  GdipDeleteFont(ui::UiGlobals::fontTable[L"text"]->gdiplusFont);
  // The table is global and this function can run again, so the entry must not stay behind with a
  // deleted font handle.
  ui::UiGlobals::fontTable.clear();
  Gdiplus::GdiplusShutdown(token);
}
BENCHMARK(BM_RenderLayerScene)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The nine-grid of one image drawn straight with cairo: nine scaled parts of the image.
void DirectNineGrid(cairo_t* cr, cairo_surface_t* image, const RECT& d) {
  const double dl = d.left, dt = d.top, dr = d.right, db = d.bottom, c = kCorner, s = kImageSide;
  // Row 0 holds the cuts in the image, row 1 those in the target. A target from 0 to 160 gives 0,
  // 10, 38, 48 and 0, 10, 150, 160, so the middle 28 pixels stretch to 140. The target must be
  // wider and taller than 20, or the middle part has no size to divide by below.
  const double xs[2][4] = {{0, c, s - c, s}, {dl, dl + c, dr - c, dr}};
  const double ys[2][4] = {{0, c, s - c, s}, {dt, dt + c, db - c, db}};
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      const double sx = xs[0][column], sw = xs[0][column + 1] - sx, sy = ys[0][row], sh = ys[0][row + 1] - sy;
      const double dx = xs[1][column], dw = xs[1][column + 1] - dx, dy = ys[1][row], dh = ys[1][row + 1] - dy;
      // A surface of its own for each part keeps the scaling filter from mixing in pixels of the
      // neighbouring parts.
      cairo_surface_t* part = cairo_surface_create_for_rectangle(image, sx, sy, sw, sh);
      cairo_pattern_t* pattern = cairo_pattern_create_for_surface(part);
      cairo_matrix_t matrix;
      // A pattern matrix maps from the target back to the source, hence sw / dw and not dw / sw.
      // With dx = 10, dw = 140 and sw = 28, x = 150 gives 150 * 0.2 - 2 = 28, the part's right
      // edge.
      cairo_matrix_init(&matrix, sw / dw, 0, 0, sh / dh, -dx * sw / dw, -dy * sh / dh);
      cairo_pattern_set_matrix(pattern, &matrix);
      // Samples just past the part's edge repeat its last pixel. Without this they would be
      // transparent and leave faint seams between the parts.
      cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
      cairo_set_source(cr, pattern);
      cairo_rectangle(cr, dx, dy, dw, dh);
      cairo_fill(cr);
      cairo_pattern_destroy(pattern);
      cairo_surface_destroy(part);
    }
  }
}

void BM_DirectCairoScene(benchmark::State& state) {
  cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kImageSide, kImageSide);
  const std::vector<uint32_t> pixels = ImagePixels();
  for (int y = 0; y < kImageSide; ++y) {
    // The stride is in bytes, so the row is found on the byte pointer before the cast to pixels.
    auto* row = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(image) + y * cairo_image_surface_get_stride(image));
    for (int x = 0; x < kImageSide; ++x) {
      const uint32_t p = pixels[y * kImageSide + x], a = p >> 24;
      // Cairo's ARGB32 holds colours already multiplied by alpha. The middle 0xC0204060 has a =
      // 192, so 32, 64 and 96 become 24, 48 and 72, giving 0xC0183048.
      row[x] = a << 24 | (((p >> 16) & 0xff) * a / 255) << 16 | (((p >> 8) & 0xff) * a / 255) << 8 | (p & 0xff) * a / 255;
    }
  }
  // Cairo must be told that the pixels were written behind its back, or it may go on using what it
  // had cached.
  cairo_surface_mark_dirty(image);
  PangoFontDescription* font = pango_font_description_from_string("DejaVu Sans");
  pango_font_description_set_absolute_size(font, 14 * PANGO_SCALE);
  const std::vector<Placement> images = Layout(kImages, 160, 44);
  const std::vector<Placement> texts = Layout(kTexts, 180, 24);
  const std::vector<Placement> shapes = Layout(kRoundRects, 120, 60);

  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    cairo_t* cr = cairo_create(target);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    // The clear operator would turn all later drawing into erasing, so the normal one is put back
    // first.
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    for (const Placement& p : images) DirectNineGrid(cr, image, p.rect);
    for (const Placement& p : texts) {
      PangoLayout* layout = pango_cairo_create_layout(cr);
      pango_layout_set_font_description(layout, font);
      pango_layout_set_text(layout, p.utf8.c_str(), -1);
      int width = 0, height = 0;
      pango_layout_get_pixel_size(layout, &width, &height);
      // A clip can only be narrowed, so it is saved and restored around each text; otherwise the
      // next text would be cut to the overlap of both rectangles.
      cairo_save(cr);
      cairo_rectangle(cr, p.rect.left, p.rect.top, p.rect.right - p.rect.left, p.rect.bottom - p.rect.top);
      cairo_clip(cr);
      cairo_set_source_rgba(cr, 1, 1, 1, 254 / 255.0);
      // Centres the text by its measured height, as kTextVCenter asks of the render layer: a
      // height of 16 in a 24-pixel rectangle starts 4 pixels down.
      cairo_move_to(cr, p.rect.left, p.rect.top + (p.rect.bottom - p.rect.top - height) / 2.0);
      pango_cairo_show_layout(cr, layout);
      cairo_restore(cr);
      g_object_unref(layout);
    }
    cairo_set_line_width(cr, 2);
    cairo_set_source_rgba(cr, 0xE0 / 255.0, 0xA0 / 255.0, 0x30 / 255.0, 1);
    for (const Placement& p : shapes) {
      const double l = p.rect.left + 0.5, t = p.rect.top + 0.5, r = p.rect.right + 0.5, b = p.rect.bottom + 0.5, k = 6;
      // Starts a path without a current point, so no stray line leads into the first arc. Each
      // later arc draws the straight side from the end of the one before it, and closing the path
      // adds the left side.
      cairo_new_sub_path(cr);
      cairo_arc(cr, l + k, t + k, k, M_PI, 1.5 * M_PI);
      cairo_arc(cr, r - k, t + k, k, 1.5 * M_PI, 2 * M_PI);
      cairo_arc(cr, r - k, b - k, k, 0, 0.5 * M_PI);
      cairo_arc(cr, l + k, b - k, k, 0.5 * M_PI, M_PI);
      cairo_close_path(cr);
      cairo_stroke(cr);
    }
    cairo_destroy(cr);
    // Drawing still pending has to reach the surface before its pixels are accessed directly, and
    // within the timed loop so that its cost counts.
    cairo_surface_flush(target);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(target));
  }
  Count(state, g_directCairo, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());

  pango_font_description_free(font);
  cairo_surface_destroy(image);
  cairo_surface_destroy(target);
}
BENCHMARK(BM_DirectCairoScene)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Both must have run; a benchmark filter can leave one out, and its rate of 0 would make the
  // ratio meaningless.
  if (g_renderLayer.seconds > 0 && g_directCairo.seconds > 0) {
    const double ratio = g_renderLayer.Fps() / g_directCairo.Fps();
    std::printf("render layer %.1f fps, direct cairo %.1f fps, ratio %.2f (target at least %.1f): %s\n",
                g_renderLayer.Fps(), g_directCairo.Fps(), ratio, kTargetRatio, ratio >= kTargetRatio ? "met" : "MISSED");
  }
  // The target is only reported here: a missed ratio does not change the exit code.
  return 0;
}
