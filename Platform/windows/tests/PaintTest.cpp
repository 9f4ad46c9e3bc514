#include "GdiSupport.h"

#include "Platform/windows/SystemMetrics.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace paint_test {

using namespace support;

namespace
{
const COLORREF Sky = RGB(40, 90, 200), Sun = RGB(250, 200, 20), Ground = RGB(30, 140, 60);

int paints = 0;
RECT lastPaintRect{};
BOOL lastErase = FALSE;

// A window class of the test program: a picture with sky, ground and a sun.
LRESULT PictureProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg != WM_PAINT)
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    ++paints;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    lastPaintRect = ps.rcPaint;
    lastErase = ps.fErase;
    RECT client;
    GetClientRect(hwnd, &client);
    RECT ground{0, client.bottom / 2, client.right, client.bottom};
    HBRUSH g = CreateSolidBrush(Ground);
    FillRect(dc, &ground, g);
    DeleteObject(g);
    HBRUSH sun = CreateSolidBrush(Sun);
    HGDIOBJ oldBrush = SelectObject(dc, sun);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    Ellipse(dc, 10, 10, 41, 41);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(sun);
    MoveToEx(dc, 0, client.bottom / 2, nullptr);
    LineTo(dc, client.right, client.bottom / 2);
    EndPaint(hwnd, &ps);
    return 0;
}

class Paint : public GdiTest
{
protected:
    void SetUp() override
    {
        GdiTest::SetUp();
        static ATOM atom = [] {
            WNDCLASSW wc{};
            wc.style = CS_HREDRAW | CS_VREDRAW;
            wc.lpfnWndProc = PictureProc;
            wc.hbrBackground = CreateSolidBrush(Sky); // lives as long as the class
            wc.lpszClassName = u"TestPicture";
            return RegisterClassW(&wc);
        }();
        (void)atom;
        objectsBefore = win::LiveGdiObjectCount();
        paints = 0;
    }
    HWND MakePicture(DWORD style, int x, int y, int w, int h, HWND parent = nullptr, DWORD ex = 0)
    {
        HWND hwnd = CreateWindowExW(ex, u"TestPicture", u"Picture", style, x, y, w, h, parent, nullptr, nullptr, nullptr);
        made.push_back(hwnd);
        return hwnd;
    }
};
} // namespace

TEST_F(Paint, windowOfOurOwnClassRendersItsPictureToPng)
{
    HWND w = MakePicture(WS_POPUP | WS_VISIBLE, 50, 50, 120, 80);
    win::test::PumpUntilIdle();
    EXPECT_EQ(paints, 1);
    win::test::Image image = win::test::RenderWindow(w);
    ASSERT_EQ(image.width, 120);
    ASSERT_EQ(image.height, 80);
    EXPECT_EQ(image.At(100, 5), Sky);      // erased with the class brush
    EXPECT_EQ(image.At(25, 25), Sun);      // centre of the sun
    EXPECT_EQ(image.At(10, 10), Sky);      // outside the circle, in its box
    EXPECT_EQ(image.At(60, 40), RGB(0, 0, 0)); // the horizon line
    EXPECT_EQ(image.At(60, 41), Ground);
    EXPECT_EQ(image.At(119, 79), Ground);

    // A file of this run's own: two runs of the test side by side must not
    // write over each other's picture before it is read back.
    std::string path = (std::filesystem::temp_directory_path() / "lumio-windows-picture-XXXXXX.png").string();
    const int fd = ::mkstemps(path.data(), 4);
    ASSERT_GE(fd, 0);
    ::close(fd);
    ASSERT_TRUE(win::test::SavePng(image, path));
    win::test::Image back = win::test::LoadPng(path);
    ASSERT_EQ(back.width, image.width);
    ASSERT_EQ(back.height, image.height);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            ASSERT_EQ(back.At(x, y), image.At(x, y)) << x << "," << y;
    std::filesystem::remove(path);
}

TEST_F(Paint, childWindowsAreComposedOverTheirParent)
{
    HWND parent = MakePicture(WS_POPUP | WS_VISIBLE, 0, 0, 120, 80);
    HWND child = MakePicture(WS_CHILD | WS_VISIBLE | WS_BORDER, 60, 5, 50, 30, parent);
    win::test::PumpUntilIdle();
    win::test::Image image = win::test::RenderWindow(parent);
    EXPECT_EQ(image.At(60, 5), GetSysColor(COLOR_WINDOWFRAME)); // the child's border
    EXPECT_EQ(image.At(70, 10), Sky);                           // the child's own sky
    EXPECT_EQ(image.At(61 + 24, 6 + 14), RGB(0, 0, 0));        // the child's horizon: 28-pixel client
    ShowWindow(child, SW_HIDE);
    win::test::PumpUntilIdle();
    image = win::test::RenderWindow(parent);
    EXPECT_EQ(image.At(60, 5), Sky);
}

TEST_F(Paint, onlyTheInvalidAreaIsRepainted)
{
    HWND w = MakePicture(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    win::test::PumpUntilIdle();
    ASSERT_EQ(paints, 1);
    // Scribble over everything through a window DC, then invalidate one corner.
    HDC dc = GetDC(w);
    RECT all{0, 0, 100, 100};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &all, red);
    DeleteObject(red);
    ReleaseDC(w, dc);
    EXPECT_EQ(win::test::RenderWindow(w).At(50, 20), RGB(255, 0, 0));
    RECT corner{0, 0, 20, 20};
    InvalidateRect(w, &corner, TRUE);
    RECT update;
    EXPECT_TRUE(GetUpdateRect(w, &update, FALSE));
    EXPECT_TRUE(EqualRect(&update, &corner));
    EXPECT_TRUE(UpdateWindow(w));
    EXPECT_EQ(paints, 2);
    EXPECT_TRUE(EqualRect(&lastPaintRect, &corner));
    EXPECT_FALSE(lastErase); // the class brush erased it
    EXPECT_FALSE(GetUpdateRect(w, nullptr, FALSE));
    win::test::Image image = win::test::RenderWindow(w);
    EXPECT_EQ(image.At(5, 5), Sky);
    EXPECT_EQ(image.At(50, 20), RGB(255, 0, 0)); // outside the update region: kept
    win::test::PumpUntilIdle();
    EXPECT_EQ(paints, 2); // nothing left to paint
}

TEST_F(Paint, paintMessageComesFromTheQueueWhenNothingElseWaits)
{
    HWND w = MakePicture(WS_POPUP | WS_VISIBLE, 0, 0, 30, 30);
    win::test::PumpUntilIdle();
    InvalidateRect(w, nullptr, FALSE);
    PostMessageW(w, WM_APP, 0, 0);
    MSG msg;
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_APP)); // posted messages first
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_PAINT));
    EXPECT_EQ(msg.hwnd, w);
    DispatchMessageW(&msg);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE));
}

TEST_F(Paint, resizingARedrawClassRepaintsItAll)
{
    HWND w = MakePicture(WS_POPUP | WS_VISIBLE, 0, 0, 60, 40);
    win::test::PumpUntilIdle();
    paints = 0;
    SetWindowPos(w, nullptr, 0, 0, 80, 60, SWP_NOMOVE | SWP_NOZORDER);
    win::test::PumpUntilIdle();
    EXPECT_EQ(paints, 1);
    EXPECT_EQ(lastPaintRect.right, 80);
    EXPECT_EQ(lastPaintRect.bottom, 60);
    EXPECT_EQ(win::test::RenderWindow(w).At(79, 59), Ground);
}

TEST_F(Paint, frameStylesDrawTheirBorders)
{
    HWND parent = MakePicture(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    HWND sunken = MakePicture(WS_CHILD | WS_VISIBLE, 10, 10, 40, 40, parent, WS_EX_CLIENTEDGE);
    win::test::PumpUntilIdle();
    RECT client;
    GetClientRect(sunken, &client);
    EXPECT_EQ(client.right, 36);
    win::test::Image image = win::test::RenderWindow(sunken);
    EXPECT_EQ(image.At(0, 20), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(image.At(1, 20), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(image.At(39, 20), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(image.At(3, 3), Sky);
}

TEST_F(Paint, drawingOnAWindowDcIsClippedToItsClientArea)
{
    HWND w = MakePicture(WS_POPUP | WS_VISIBLE | WS_BORDER, 0, 0, 50, 50);
    win::test::PumpUntilIdle();
    HDC dc = GetDC(w);
    RECT box;
    EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
    EXPECT_EQ(box.right, 48);
    RECT huge{-100, -100, 200, 200};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &huge, red);
    DeleteObject(red);
    ReleaseDC(w, dc);
    win::test::Image image = win::test::RenderWindow(w);
    EXPECT_EQ(image.At(0, 0), GetSysColor(COLOR_WINDOWFRAME));
    EXPECT_EQ(image.At(1, 1), RGB(255, 0, 0));
    EXPECT_EQ(image.At(48, 48), RGB(255, 0, 0));
    EXPECT_EQ(image.At(49, 49), GetSysColor(COLOR_WINDOWFRAME));
}

TEST_F(Paint, screenDcShowsTheVisibleWindows)
{
    HWND w = MakePicture(WS_POPUP | WS_VISIBLE, 100, 120, 60, 40);
    (void)w;
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(GetPixel(screen, 150, 125), Sky);
    EXPECT_EQ(GetPixel(screen, 150, 155), Ground);
    EXPECT_EQ(GetPixel(screen, 90, 125), GetSysColor(COLOR_DESKTOP));
    // A capture of the screen into a bitmap of its own format.
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP shot = CreateCompatibleBitmap(screen, 60, 40);
    HGDIOBJ old = SelectObject(mem, shot);
    EXPECT_TRUE(BitBlt(mem, 0, 0, 60, 40, screen, 100, 120, SRCCOPY));
    EXPECT_EQ(GetPixel(mem, 50, 5), Sky);
    EXPECT_EQ(GetPixel(mem, 50, 35), Ground);
    SelectObject(mem, old);
    DeleteObject(shot);
    DeleteDC(mem);
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
}

TEST_F(Paint, layeredWindowBlendsOverWhatLiesUnderItOnTheScreen)
{
    HWND under = MakePicture(WS_POPUP | WS_VISIBLE, 200, 200, 60, 40);
    HWND cover = MakePicture(WS_POPUP, 200, 200, 60, 40, nullptr, WS_EX_LAYERED);
    // Without the layered style the attributes are refused.
    EXPECT_FALSE(SetLayeredWindowAttributes(under, 0, 10, LWA_ALPHA));
    ASSERT_TRUE(SetLayeredWindowAttributes(cover, 0, 0, LWA_ALPHA));
    ShowWindow(cover, SW_SHOWNOACTIVATE);
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(GetPixel(screen, 250, 205), Sky) << "alpha 0 shows what is under the window";
    ReleaseDC(nullptr, screen);

    // A ground-coloured cover over the sky at half opacity gives the mean.
    static ATOM plain = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = u"TestPlainFace";
        return RegisterClassW(&wc);
    }();
    (void)plain;
    HWND ground = CreateWindowExW(WS_EX_LAYERED, u"TestPlainFace", u"", WS_POPUP, 300, 200, 60, 40, nullptr, nullptr,
                                  nullptr, nullptr);
    made.push_back(ground);
    HWND sky = MakePicture(WS_POPUP | WS_VISIBLE, 300, 200, 60, 40);
    (void)sky;
    SetWindowPos(ground, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    BYTE alpha = 0;
    DWORD flags = 0;
    for (BYTE a : {BYTE(0), BYTE(128), BYTE(255)})
    {
        ASSERT_TRUE(SetLayeredWindowAttributes(ground, 0, a, LWA_ALPHA));
        ASSERT_TRUE(GetLayeredWindowAttributes(ground, nullptr, &alpha, &flags));
        EXPECT_EQ(alpha, a);
        EXPECT_EQ(flags, static_cast<DWORD>(LWA_ALPHA));
        screen = GetDC(nullptr);
        COLORREF face = GetSysColor(COLOR_BTNFACE), seen = GetPixel(screen, 350, 205);
        auto mix = [&](int u, int o) { return u + ((o - u) * a + (o >= u ? 127 : -127)) / 255; };
        EXPECT_EQ(seen, RGB(mix(GetRValue(Sky), GetRValue(face)), mix(GetGValue(Sky), GetGValue(face)),
                            mix(GetBValue(Sky), GetBValue(face))))
            << "alpha " << int(a);
        ReleaseDC(nullptr, screen);
    }
    // Taking the style away forgets the attributes: the window is opaque.
    SetWindowLongW(ground, GWL_EXSTYLE, 0);
    EXPECT_FALSE(GetLayeredWindowAttributes(ground, nullptr, &alpha, &flags));
    screen = GetDC(nullptr);
    EXPECT_EQ(GetPixel(screen, 350, 205), GetSysColor(COLOR_BTNFACE));
    ReleaseDC(nullptr, screen);
}

TEST_F(Paint, layeredColourKeyLetsWhatIsUnderItShowThrough)
{
    HWND under = MakePicture(WS_POPUP | WS_VISIBLE, 400, 300, 60, 40);
    (void)under;
    HWND over = MakePicture(WS_POPUP, 400, 300, 60, 40, nullptr, WS_EX_LAYERED);
    ASSERT_TRUE(SetLayeredWindowAttributes(over, Sky, 255, LWA_COLORKEY));
    SetWindowPos(over, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    HDC screen = GetDC(nullptr);
    // The cover's own sky is keyed out, so the sun of the window under it shows.
    EXPECT_EQ(GetPixel(screen, 425, 325), Sun);
    EXPECT_EQ(GetPixel(screen, 450, 335), Ground);
    ReleaseDC(nullptr, screen);
}

} // namespace paint_test
