// Pieces the control tests share: a canvas to draw on, rendering helpers and
// a fixture that cleans up the windows a test makes.
#pragma once

#include "Common/foundation/LocaleFormat.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/win32/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace uitest
{
// A 32-bit top-down DIB section selected into a memory DC.
class Canvas
{
public:
    Canvas(int width, int height, COLORREF fill = RGB(255, 255, 255)) : w(width), h(height)
    {
        BITMAPINFO bi{};
        bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        dc = CreateCompatibleDC(nullptr);
        old = SelectObject(dc, bitmap);
        Fill(fill);
    }
    ~Canvas()
    {
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    void Fill(COLORREF c)
    {
        RECT r{0, 0, w, h};
        HBRUSH b = CreateSolidBrush(c);
        FillRect(dc, &r, b);
        DeleteObject(b);
    }
    COLORREF At(int x, int y) const
    {
        DWORD v = static_cast<const DWORD*>(bits)[y * w + x];
        return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    }
    // Whether every pixel still has colour c.
    bool AllOf(COLORREF c) const
    {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (At(x, y) != c)
                    return false;
        return true;
    }
    int w, h;
    void* bits = nullptr;
    HBITMAP bitmap = nullptr;
    HDC dc = nullptr;
    HGDIOBJ old = nullptr;
};

// Bounding box of the pixels of a colour (right 0 when there are none).
inline RECT InkOf(const win::test::Image& img, COLORREF color)
{
    RECT r{img.width, img.height, 0, 0};
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            if (img.At(x, y) == color)
            {
                r.left = std::min<LONG>(r.left, x);
                r.top = std::min<LONG>(r.top, y);
                r.right = std::max<LONG>(r.right, x + 1);
                r.bottom = std::max<LONG>(r.bottom, y + 1);
            }
    return r;
}

// The box holding every pixel darker than `level` (sum of the three channels
// below three times it): antialiased text has few pixels of its exact colour.
inline RECT DarkInkOf(const win::test::Image& img, int level = 128)
{
    RECT r{img.width, img.height, 0, 0};
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
        {
            const COLORREF c = img.At(x, y);
            if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * level)
            {
                r.left = std::min<LONG>(r.left, x);
                r.top = std::min<LONG>(r.top, y);
                r.right = std::max<LONG>(r.right, x + 1);
                r.bottom = std::max<LONG>(r.bottom, y + 1);
            }
        }
    return r;
}

// Pictures side by side, with a gap of grey.
inline win::test::Image Row(const std::vector<win::test::Image>& parts)
{
    win::test::Image out;
    for (const auto& p : parts)
    {
        out.width += p.width + 4;
        out.height = std::max(out.height, p.height);
    }
    out.argb.assign(static_cast<std::size_t>(out.width) * out.height, 0xFF808080u);
    int x0 = 0;
    for (const auto& p : parts)
    {
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                out.argb[static_cast<std::size_t>(y) * out.width + x0 + x] = p.argb[static_cast<std::size_t>(y) * p.width + x];
        x0 += p.width + 4;
    }
    return out;
}

inline win::test::Image Column(const std::vector<win::test::Image>& rows)
{
    win::test::Image out;
    for (const auto& r : rows)
    {
        out.width = std::max(out.width, r.width);
        out.height += r.height + 4;
    }
    out.argb.assign(static_cast<std::size_t>(out.width) * out.height, 0xFF808080u);
    int y0 = 0;
    for (const auto& r : rows)
    {
        for (int y = 0; y < r.height; ++y)
            for (int x = 0; x < r.width; ++x)
                out.argb[static_cast<std::size_t>(y0 + y) * out.width + x] = r.argb[static_cast<std::size_t>(y) * r.width + x];
        y0 += r.height + 4;
    }
    return out;
}

// A picture enlarged by a whole factor, pixel for pixel, for looking at small controls.
inline win::test::Image Scaled(const win::test::Image& img, int factor)
{
    win::test::Image out;
    out.width = img.width * factor;
    out.height = img.height * factor;
    out.argb.resize(static_cast<std::size_t>(out.width) * out.height);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            out.argb[static_cast<std::size_t>(y) * out.width + x] =
                img.argb[static_cast<std::size_t>(y / factor) * img.width + x / factor];
    return out;
}

// Runs the test body under a real locale's regional settings.
class InLocale
{
public:
    explicit InLocale(const char* name)
    {
        ::setenv("LC_ALL", name, 1);
        ReloadUserRegionalSettings();
    }
    ~InLocale()
    {
        ::unsetenv("LC_ALL");
        ReloadUserRegionalSettings();
    }
};

// Where the tests leave their pictures to be looked at.
inline std::string PngPath(const std::string& name)
{
    std::string dir = std::string(LUMIO_BINARY_DIR) + "/ui-pictures";
    std::string command = "mkdir -p '" + dir + "'";
    (void)std::system(command.c_str());
    return dir + "/" + name + ".png";
}

// GUI up, common controls registered; every window listed in `made` goes away after the test.
class UiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        win::test::InitGui();
        InitCommonControls();
        win::test::MouseMove(POINT{0, 0});
        win::test::PumpUntilIdle();
    }
    void TearDown() override
    {
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            if (IsWindow(*it))
                DestroyWindow(*it);
        win::test::PumpUntilIdle();
        win::test::UseRealClock();
        if (GetCapture())
            ReleaseCapture();
    }
    // A shown top-level parent for the controls under test.
    HWND MakeParent(int x, int y, int w, int h)
    {
        HWND hwnd = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, x, y, w, h, nullptr, nullptr, nullptr,
                                    nullptr);
        made.push_back(hwnd);
        win::test::PumpUntilIdle();
        return hwnd;
    }
    std::vector<HWND> made;
};
} // namespace uitest

namespace uitest
{
// The control library's own resource source with lines of a test's added.
inline std::string ControlsSource(const std::string& extra = "")
{
    std::string path = std::string(LUMIO_SOURCE_DIR) + "/Resources/1033/Controls.lrc";
    std::string text;
    if (FILE* f = std::fopen(path.c_str(), "rb"))
    {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            text.append(buffer, n);
        std::fclose(f);
    }
    EXPECT_FALSE(text.empty()) << path;
    // Picture files are named relative to the source's folder.
    const std::string folder = std::string(LUMIO_SOURCE_DIR) + "/Resources/1033/";
    for (std::size_t at = text.find("\"controls/"); at != std::string::npos; at = text.find("\"controls/", at + 1))
        text.insert(at + 1, folder);
    return text + "\n" + extra;
}
} // namespace uitest

namespace uitest
{
// A short silent WAV file written to a temporary path, removed with the object.
class WaveFile
{
public:
    WaveFile()
    {
        static int serial = 0;
        path = lumiotest::TempBase() + "/lumio-ui-wave-" +
               std::to_string(::getpid()) + "-" + std::to_string(++serial) + ".wav";
        const unsigned char header[] = {'R', 'I', 'F', 'F', 44, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                                        16,  0,   0,   0,   1,  0, 1, 0, 0x40, 0x1F, 0, 0, 0x40, 0x1F, 0, 0,
                                        1,   0,   8,   0,   'd', 'a', 't', 'a', 8, 0, 0, 0};
        if (FILE* f = std::fopen(path.c_str(), "wb"))
        {
            std::fwrite(header, 1, sizeof header, f);
            const unsigned char silence[8] = {128, 128, 128, 128, 128, 128, 128, 128};
            std::fwrite(silence, 1, sizeof silence, f);
            std::fclose(f);
        }
    }
    ~WaveFile() { std::remove(path.c_str()); }
    std::u16string Name() const { return std::u16string(path.begin(), path.end()); }
    std::string path;
};
} // namespace uitest

#include "Platform/mfc/Wnd.h"

namespace uitest
{
// Runs the queued messages as the program's loop does: each is offered to
// PreTranslateMessage of its window's object and its parents first.
inline void PumpAsProgram()
{
    for (int rounds = 0; rounds < 1000; ++rounds)
    {
        MSG msg{};
        if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            if (win::test::PumpUntilIdle() == 0)
                return;
            continue;
        }
        if (!CWnd::WalkPreTranslateTree(nullptr, &msg))
        {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}
} // namespace uitest
