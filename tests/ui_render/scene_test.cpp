// One scene of everything the render layer draws, on an opaque background as a window shows
// it: the picture to look at (CORVANTH_RENDER_PNG_DIR) and a check that each part landed.
#include "tests/ui_render/render_fixture.h"

namespace rendertest {
namespace {

using namespace Gdiplus::DllExports;

TEST_F(RenderTest, SceneOfEveryKindOfDrawing) {
  ASSERT_TRUE(AddFont(L"title", L"DejaVu Sans", 20, true));
  ASSERT_TRUE(AddFont(L"thai", L"Loma", 18));
  ASSERT_TRUE(AddFont(L"cjk", L"Noto Sans CJK JP", 18));
  ui::UiGlobals::colorTable[L"bk"] = 0xFF1E2A38;
  std::unique_ptr<ui::IRenderContext> context = NewContext(360, 220);
  const RECT whole = {0, 0, 360, 220};
  context->DrawColorByName(whole, L"bk");

  // A button image: rounded light border, darker middle; drawn as a nine-grid.
  std::vector<uint32_t> pixels(24 * 24);
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 24; ++x) pixels[y * 24 + x] = (x < 4 || y < 4 || x >= 20 || y >= 20) ? 0xFF6FA8DC : 0xFF2F5F8F;
  }
  Gdiplus::GpBitmap* image = nullptr;
  ASSERT_EQ(GdipCreateBitmapFromScan0(24, 24, 96, PixelFormat32bppARGB, reinterpret_cast<BYTE*>(pixels.data()), &image),
            Gdiplus::Ok);
  const RECT button = {20, 150, 200, 200};
  context->DrawImageGdiPlus(whole, image, button, RECT{0, 0, 24, 24}, RECT{4, 4, 4, 4});
  context->DrawText(button, L"START GAME", 0xFFFFFFFF, L"title", ui::kTextCenter | ui::kTextVCenter | ui::kTextSingleLine);
  context->DrawText(RECT{20, 15, 340, 45}, L"\u0e20\u0e32\u0e29\u0e32\u0e44\u0e17\u0e22 \u0e01\u0e34\u0e48\u0e19\u0e49\u0e33",
                    0xFFFFE080, L"thai", ui::kTextSingleLine);
  context->DrawText(RECT{20, 50, 340, 80}, L"\u65e5\u672c\u8a9e\u306e\u30c6\u30ad\u30b9\u30c8", 0xFFB0FFB0, L"cjk",
                    ui::kTextSingleLine);
  context->DrawText(RECT{20, 85, 340, 115}, L"\u0645\u0631\u062d\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645",
                    0xFFFFFFFF, L"title", ui::kTextSingleLine | ui::kTextRight);
  context->DrawRoundRect(RECT{220, 150, 340, 200}, SIZE{16, 16}, 2, 0xFFE0A030);
  context->FillEllipse(RECT{250, 160, 280, 190}, 0xC0FF4040);
  context->DrawLine(RECT{20, 130, 340, 130}, 1, 0x80FFFFFF);
  GdipDisposeImage(image);

  const Pixels drawn = Read(*context);
  Keep(drawn, "scene");
  EXPECT_EQ(drawn.At(5, 5), 0xFF1E2A38u);
  EXPECT_EQ(drawn.At(22, 152), 0xFF6FA8DCu);   // the button's unscaled corner
  EXPECT_EQ(drawn.At(30, 160), 0xFF2F5F8Fu);   // its stretched middle
  // Translucent shapes composite over the background: 0xC0FF4040 and 0x80FFFFFF over it.
  const uint32_t ellipse = drawn.At(265, 175), line = drawn.At(300, 130);
  EXPECT_EQ(A(ellipse), 255);
  EXPECT_NEAR(R(ellipse), 199, 1);
  EXPECT_NEAR(G(ellipse), 58, 1);
  EXPECT_NEAR(B(ellipse), 62, 1);
  EXPECT_NEAR(R(line), 143, 1);
  EXPECT_NEAR(B(line), 156, 1);
}

}  // namespace
}  // namespace rendertest
