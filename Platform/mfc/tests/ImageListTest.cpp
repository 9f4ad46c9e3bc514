#include "Platform/mfc/ImageList.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/ResourceSource.h"
#include "Platform/windows/TestHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace
{
constexpr COLORREF kMagenta = RGB(255, 0, 255);

// A 32-bit canvas in a memory DC, read back pixel by pixel.
struct Canvas
{
    Canvas(int w, int h, COLORREF fill) : width(w)
    {
        BITMAPINFO bi{};
        bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        bitmap.Attach(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
        dc.CreateCompatibleDC(nullptr);
        dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, w, h, fill);
    }
    COLORREF At(int x, int y) const
    {
        DWORD v = static_cast<const DWORD*>(bits)[y * width + x];
        return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    }
    int width;
    void* bits = nullptr;
    CBitmap bitmap;
    CDC dc;
};

TEST(ACImageList, cutsABitmapResourceIntoPicturesAndDestroysItsListWithItself)
{
    win::test::InitGui();
    fs::path dir = fs::temp_directory_path() / ("lumio-mfc-il-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // Two 2x2 pictures side by side: red and blue, each with a magenta top-left pixel.
    win::test::Image strip;
    strip.width = 4;
    strip.height = 2;
    strip.argb = {0xFFFF00FFu, 0xFFC80000u, 0xFFFF00FFu, 0xFF0000C8u,
                  0xFFC80000u, 0xFFC80000u, 0xFF0000C8u, 0xFF0000C8u};
    ASSERT_TRUE(win::test::SavePng(strip, (dir / "strip.png").string()));
    std::ofstream((dir / "il.lrc").string()) << "bitmap 900 \"strip.png\"\n";
    std::string error;
    auto data = win::CompileResourceFile((dir / "il.lrc").string(), error);
    ASSERT_EQ(error, "");
    std::ofstream out((dir / "il.lrs").string(), std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    out.close();
    HINSTANCE module = win::LoadResourceModule((dir / "il.lrs").string());
    ASSERT_NE(module, nullptr);
    HINSTANCE before = win::GetDefaultResourceModule();
    win::SetDefaultResourceModule(module);

    HIMAGELIST handle = nullptr;
    {
        CImageList list;
        ASSERT_TRUE(list.Create(900, 2, 1, kMagenta));
        handle = list.GetSafeHandle();
        EXPECT_EQ(list.GetImageCount(), 2);
        EXPECT_FALSE(list.Create(900, 2, 1, kMagenta)); // already holds a list
        const COLORREF colours[] = {RGB(200, 0, 0), RGB(0, 0, 200)};
        for (int i = 0; i < 2; ++i)
        {
            Canvas canvas(2, 2, RGB(40, 40, 40));
            ASSERT_TRUE(list.Draw(&canvas.dc, i, CPoint(0, 0), ILD_NORMAL));
            EXPECT_EQ(canvas.At(0, 0), RGB(40, 40, 40)) << i;
            EXPECT_EQ(canvas.At(1, 1), colours[i]) << i;
        }
        HICON icon = list.ExtractIcon(1);
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(list.Add(icon), 2);
        DestroyIcon(icon);
        CImageList none;
        EXPECT_FALSE(none.Create(901, 2, 1, kMagenta)); // no such bitmap
        EXPECT_EQ(none.GetSafeHandle(), nullptr);
    }
    EXPECT_FALSE(ImageList_Destroy(handle)); // gone with the object
    win::SetDefaultResourceModule(before);
    win::FreeResourceModule(module);
    fs::remove_all(dir);
}
} // namespace
