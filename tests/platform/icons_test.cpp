// Icons loaded from the program's icon resources and the icons a window shows. The test program
// carries the launcher's window icon (107: PNG images of 16, 32, 48 and 256 pixels), a 2x2
// bitmap icon (5) and an icon file cut short (6) (tests/CMakeLists.txt).
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/testing/icons.h"
#include "tests/platform/window_helpers.h"

namespace {

using platform::testing::IconPixels;
using platform::testing::ShownIcon;

HICON Load(WORD id, int cx, int cy, UINT flags = 0) {
  return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), IMAGE_ICON, cx, cy, flags));
}

TEST(Icons, LoadAtTheAskedSizeFromTheImageThatFitsBest) {
  struct Case {
    int cx, cy;
    UINT flags;
    int width, height;
  } cases[] = {
      {16, 16, 0, 16, 16},
      {32, 32, 0, 32, 32},
      {24, 24, 0, 24, 24},       // the 32-pixel image scaled down
      {512, 512, 0, 512, 512},   // the largest scaled up
      {0, 0, LR_DEFAULTSIZE, 32, 32},
      {0, 0, 0, 16, 16},         // the image's own size: the first that fits 0 is the smallest
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cx << "x" << c.cy);
    HICON icon = Load(107, c.cx, c.cy, c.flags);
    ASSERT_NE(icon, nullptr);
    const auto pixels = IconPixels(icon);
    EXPECT_EQ(pixels.width, c.width);
    EXPECT_EQ(pixels.height, c.height);
    // The emblem is a disc: clear in the corners, opaque in the middle.
    EXPECT_EQ(pixels.Alpha(0, 0), 0);
    EXPECT_EQ(pixels.Alpha(pixels.width / 2, pixels.height / 2), 255);
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_TRUE(IconPixels(icon).Empty());
  }
}

TEST(Icons, SharedIconsAreOneHandleThatDestroyLeavesAlone) {
  HICON first = Load(107, 32, 32, LR_SHARED);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Load(107, 32, 32, LR_SHARED), first);
  EXPECT_NE(Load(107, 16, 16, LR_SHARED), first);
  EXPECT_TRUE(DestroyIcon(first));
  EXPECT_EQ(IconPixels(first).width, 32);
  HICON own = Load(107, 32, 32);
  EXPECT_NE(own, first);
  EXPECT_TRUE(DestroyIcon(own));
  EXPECT_FALSE(DestroyIcon(own));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(Icons, BitmapImagesKeepTheirColoursAndAlphaTopRowFirst) {
  HICON icon = Load(5, 0, 0);
  ASSERT_NE(icon, nullptr);
  const auto pixels = IconPixels(icon);
  ASSERT_EQ(pixels.width, 2);
  ASSERT_EQ(pixels.height, 2);
  EXPECT_EQ(pixels.At(0, 0), 0xFFFF0000u);  // red
  EXPECT_EQ(pixels.At(1, 0), 0x80008000u);  // green at half, premultiplied
  EXPECT_EQ(pixels.At(0, 1), 0xFF0000FFu);  // blue
  EXPECT_EQ(pixels.At(1, 1), 0u);
  DestroyIcon(icon);
}

TEST(Icons, RefuseWhatIsNotAnIconTheyHave) {
  struct Case {
    WORD id;
    UINT type;
    DWORD error;
  } cases[] = {
      {6, IMAGE_ICON, ERROR_INVALID_DATA},               // its image lies past the file's end
      {9, IMAGE_ICON, ERROR_RESOURCE_NAME_NOT_FOUND},
      {107, IMAGE_BITMAP, ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    SetLastError(0);
    EXPECT_EQ(LoadImageW(nullptr, MAKEINTRESOURCEW(c.id), c.type, 16, 16, 0), nullptr);
    EXPECT_EQ(GetLastError(), c.error);
  }
}

TEST(Icons, AWindowShowsTheIconsItWasGivenElseItsClasss) {
  HICON classIcon = Load(107, 48, 48, LR_SHARED);
  HICON big = Load(107, 32, 32, LR_SHARED);
  HICON small = Load(107, 16, 16, LR_SHARED);
  WNDCLASSEXW windowClass = {};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = &DefWindowProcW;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.hIcon = classIcon;
  windowClass.lpszClassName = L"IconWindow";
  ASSERT_NE(RegisterClassExW(&windowClass), 0);
  HWND window = CreateWindowExW(0, L"IconWindow", L"", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(window, nullptr);

  // Before WM_SETICON: the class's big icon at both sizes; WM_GETICON knows of none.
  EXPECT_EQ(ShownIcon(window, ICON_BIG), classIcon);
  EXPECT_EQ(ShownIcon(window, ICON_SMALL), classIcon);
  EXPECT_EQ(SendMessageW(window, WM_GETICON, ICON_BIG, 0), 0);

  EXPECT_EQ(SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big)), 0);
  EXPECT_EQ(SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small)), 0);
  EXPECT_EQ(ShownIcon(window, ICON_BIG), big);
  EXPECT_EQ(ShownIcon(window, ICON_SMALL), small);
  EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, ICON_SMALL, 0)), small);
  // A new icon gives the previous one back.
  EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(classIcon))),
            big);
  EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, ICON_BIG, 0)), classIcon);

  DestroyWindow(window);
  EXPECT_EQ(ShownIcon(window, ICON_BIG), nullptr);
  UnregisterClassW(L"IconWindow", GetModuleHandleW(nullptr));
}

}  // namespace
