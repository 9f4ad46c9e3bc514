// What the edit tests share: the GUI and the DIB factory, pictures read from
// real files through ImageMagick (24-bit) or from 16-bit PPM files (64-bit),
// a shown top-level host, and renders of a window's client area.
#pragma once

#include "Common/imaging/DIBFactory.h"

#include "Platform/mfc/WinApp.h"
#include "Platform/mfc/Wnd.h"
#include "Platform/windows/Resource.h"
#include "Platform/win32/tests/TempFolder.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/TestHarness.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace edittest
{
inline const std::string kFlowerSmall = "/usr/share/libjxl-testdata/jxl/flower/flower_small.q85_444_non_interleaved.jpg";
inline const std::string kFlowerLarge = "/usr/share/libjxl-testdata/jxl/flower/flower.png.im_q85_444.jpg";
inline const std::string kFlower16 = "/usr/share/libjxl-testdata/jxl/flower/flower_small.rgb.depth16.ppm";
inline const std::string kGoexifSamples = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/";
inline const std::string kLensInfo = kGoexifSamples + "has-lens-info.jpg";

inline int Run(const std::string& command) { return std::system(command.c_str()); }

inline std::vector<BYTE> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<BYTE>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A 24-bit picture from a 24-bit BMP file (the DIB layout, rows bottom-up).
inline CDIBPtr ReadBmp24(const std::string& path)
{
    const std::vector<BYTE> file = ReadFile(path);
    if (file.size() < 54)
        return CDIBPtr();
    auto u32 = [&](size_t at) { return static_cast<DWORD>(file[at] | file[at + 1] << 8 | file[at + 2] << 16 | file[at + 3] << 24); };
    const DWORD offset = u32(10);
    const int width = static_cast<int>(u32(18));
    const int height = static_cast<int>(u32(22));
    const int bits = file[28] | file[29] << 8;
    if (bits != 24 || width <= 0 || height <= 0)
        return CDIBPtr();
    CDIBFactoryLock factory;
    CDIBPtr picture = factory->GetDIB(width, height, 24, 0, nullptr, nullptr, FALSE);
    const DWORD stride = picture->GetStride();
    if (file.size() < offset + static_cast<size_t>(stride) * height)
        return CDIBPtr();
    std::memcpy(picture->GetBits(), file.data() + offset, static_cast<size_t>(stride) * height);
    return picture;
}

// Any picture ImageMagick reads, as a 24-bit picture; extra are convert's
// options after the input (say "-sample 200%").
inline CDIBPtr LoadWithConvert(const std::string& path, const std::string& folder, const std::string& extra = "")
{
    const std::string bmp = folder + "/decoded.bmp";
    std::remove(bmp.c_str());
    const std::string command = "convert '" + path + "' " + extra + " -type TrueColor BMP3:'" + bmp + "' 2>/dev/null";
    if (Run(command) != 0)
        return CDIBPtr();
    return ReadBmp24(bmp);
}

// A binary PPM of 16-bit samples as a 64-bit picture (words red, green,
// blue, unused).
inline CDIBPtr LoadPpm16(const std::string& path)
{
    const std::vector<BYTE> file = ReadFile(path);
    int w = 0, h = 0, max = 0, used = 0;
    if (std::sscanf(reinterpret_cast<const char*>(file.data()), "P6 %d %d %d%n", &w, &h, &max, &used) != 3 || max < 256)
        return CDIBPtr();
    const size_t start = static_cast<size_t>(used) + 1;
    if (file.size() < start + static_cast<size_t>(w) * h * 6)
        return CDIBPtr();
    CDIBFactoryLock factory;
    CDIBPtr picture = factory->GetDIB(w, h, 64, 0, nullptr, nullptr, FALSE);
    if (picture.IsNull())
        return picture;
    for (int y = 0; y < h; ++y)
    {
        WORD* row = reinterpret_cast<WORD*>(picture->GetScanLine(h - 1 - y));
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
            {
                const BYTE* s = file.data() + start + (static_cast<size_t>(y) * w + x) * 6 + 2 * c;
                row[4 * x + c] = static_cast<WORD>(s[0] << 8 | s[1]); // PPM is big-endian
            }
    }
    return picture;
}

// Blue, green, red of a 24-bit picture at (x, y) from the top, as COLORREF.
inline COLORREF PixelOf(const CDIBPtr& picture, int x, int y)
{
    BYTE bgr[3];
    picture->GetPixelColor(x, y, bgr);
    return RGB(bgr[2], bgr[1], bgr[0]);
}

// The client area of a window, rendered, cut out of the window's render.
inline win::test::Image RenderClient(HWND hwnd)
{
    win::test::Image whole = win::test::RenderWindow(hwnd);
    RECT wr{}, cr{};
    GetWindowRect(hwnd, &wr);
    GetClientRect(hwnd, &cr);
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    const int ox = origin.x - wr.left, oy = origin.y - wr.top;
    win::test::Image out;
    out.width = cr.right;
    out.height = cr.bottom;
    out.argb.resize(static_cast<size_t>(out.width) * out.height);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
        {
            const int sx = x + ox, sy = y + oy;
            out.argb[static_cast<size_t>(y) * out.width + x] =
                sx < whole.width && sy < whole.height ? whole.argb[static_cast<size_t>(sy) * whole.width + sx] : 0;
        }
    return out;
}

inline std::string PicturePath(const std::string& name)
{
    const std::string dir = std::string(LUMIO_BINARY_DIR) + "/edit-pictures";
    Run("mkdir -p '" + dir + "'");
    return dir + "/" + name + ".png";
}

// A top-level host window that keeps every message it is posted.
class CHost : public CWnd
{
public:
    struct Posted
    {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<Posted> posted;
    std::vector<UINT> watched;

    int Count(UINT message) const
    {
        int n = 0;
        for (const Posted& p : posted)
            n += p.message == message;
        return n;
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        for (UINT w : watched)
            if (w == message)
            {
                posted.push_back({message, wParam, lParam});
                return 0;
            }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// The GUI up, with a shown host of the size.
class EditUiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        win::test::InitGui();
        InitCommonControls();
#ifdef LUMIO_APP_RESOURCES
        static HINSTANCE texts = win::LoadResourceModule(LUMIO_APP_RESOURCES);
        ASSERT_NE(texts, nullptr) << LUMIO_APP_RESOURCES;
        AfxSetResourceHandle(texts);
#endif
        win::test::MouseMove(POINT{0, 0});
        folder = lumiotest::MakeTempFolder("edit");
        ASSERT_FALSE(folder.empty());
        ASSERT_TRUE(host.CreateEx(0, nullptr, u"host", WS_POPUP | WS_VISIBLE, 0, 0, HostWidth(), HostHeight(), nullptr,
                                  nullptr));
        win::test::PumpUntilIdle();
    }
    void TearDown() override
    {
        host.DestroyWindow();
        win::test::PumpUntilIdle();
        win::test::UseRealClock();
        if (GetCapture())
            ReleaseCapture();
        lumiotest::RemoveFolder(folder);
    }
    virtual int HostWidth() const { return 400; }
    virtual int HostHeight() const { return 300; }

    std::string folder;
    CHost host;
};
} // namespace edittest
