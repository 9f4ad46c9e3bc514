// Screen capture offscreen: a window taken at once (active window, its
// client area, the window under the pointer, a fixed region kept on the
// screen) is pixel for pixel what the window renders; a delayed capture
// waits its seconds on the test clock; the hot key (no grab offscreen) and a request without
// its callback are refused; the clipboard destination puts the picture there
// and calls the restore callback.
#include "Platform/capture/ScreenCapture.h"
#include "Platform/win32/GlobalMemory.h"
#include "Platform/windows/Clipboard.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace screen_capture_test {

namespace
{
// Four coloured quarters, so that a picture turned or shifted shows.
LRESULT PaintQuarters(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_PAINT)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT r{};
    GetClientRect(hwnd, &r);
    const COLORREF colours[] = {RGB(220, 30, 30), RGB(30, 180, 40), RGB(20, 40, 210), RGB(240, 220, 20)};
    for (int i = 0; i < 4; ++i)
    {
        // The remainder picks the column and the quotient the row: in a 240 x 160 client area, i =
        // 1 gives the top right quarter, 120,0 to 240,80.
        RECT q{i % 2 ? r.right / 2 : 0, i / 2 ? r.bottom / 2 : 0, i % 2 ? r.right : r.right / 2,
               i / 2 ? r.bottom : r.bottom / 2};
        HBRUSH brush = CreateSolidBrush(colours[i]);
        FillRect(dc, &q, brush);
        DeleteObject(brush);
    }
    EndPaint(hwnd, &ps);
    return 0;
}

// What the result callback has seen so far. The tests wait on the call count, so it is reset
// before a further capture in the same test.
struct Received
{
    int calls = 0;
    std::vector<DWORD> pixels; // 0x00RRGGBB from the top
    int width = 0, height = 0;
};
Received g_received;
int g_restored = 0;

// The DIB read back (24-bit bottom-up) and freed.
int TakeCapture(HGLOBAL dib, int)
{
    // Counted before the null check, so that a capture without a picture still ends the wait and
    // fails on its size instead.
    ++g_received.calls;
    if (!dib)
        return 0;
    const auto* h = static_cast<const BITMAPINFOHEADER*>(GlobalLock(dib));
    g_received.width = h->biWidth;
    g_received.height = h->biHeight;
    // The same rounding to four bytes as PackedDib uses: 100 pixels take 300 bytes and need no
    // padding.
    const int stride = (h->biWidth * 3 + 3) & ~3;
    const BYTE* bits = reinterpret_cast<const BYTE*>(h + 1);
    g_received.pixels.clear();
    for (int y = 0; y < h->biHeight; ++y)
        for (int x = 0; x < h->biWidth; ++x)
        {
            // Row 0 of the picture is the last row in the block, and each pixel is stored blue,
            // green, red.
            const BYTE* p = bits + size_t(h->biHeight - 1 - y) * size_t(stride) + size_t(x) * 3;
            g_received.pixels.push_back(DWORD(p[2]) << 16 | DWORD(p[1]) << 8 | p[0]);
        }
    GlobalUnlock(dib);
    // The callback owns the block it is given, so it has to free it.
    GlobalFree(dib);
    return 1;
}
int Restore()
{
    ++g_restored;
    return 1;
}

// Each test gets a visible window of 240 x 160 at 100,80 in the foreground. It is a popup without
// a frame, so its client area and its whole area are the same and one rendering serves to check
// both.
class AScreenCapture : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { win::test::InitGui(); }
    void SetUp() override
    {
        g_received = {};
        g_restored = 0;
        WNDCLASSW wc{};
        // The class outlives the single test, and registering the same name twice would fail.
        if (!GetClassInfoW(nullptr, u"CaptureQuarters", &wc))
        {
            wc.lpfnWndProc = PaintQuarters;
            wc.lpszClassName = u"CaptureQuarters";
            ASSERT_NE(RegisterClassW(&wc), 0);
        }
        window = CreateWindowExW(0, u"CaptureQuarters", u"Quarters", WS_POPUP | WS_VISIBLE, 100, 80, 240, 160, nullptr,
                                 nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        SetForegroundWindow(window);
        // Lets the window settle before anything is captured from it.
        win::test::PumpUntilIdle();
    }
    void TearDown() override
    {
        DestroyWindow(window);
        // Also covers a test that stopped at a failed assertion while the test clock was in use.
        win::test::UseRealClock();
    }
    // A valid request that a test then changes: the result goes to TakeCapture, and the window
    // stands in when none is in the foreground.
    ScreenCaptureRequest Request(int source, int start = kStartAtOnce) const
    {
        ScreenCaptureRequest r{};
        r.source = source;
        r.startKind = start;
        r.destination = kDestinationFile;
        r.mainWindow = window;
        r.resultCallback = &TakeCapture;
        return r;
    }
    // What the window renders, as 0x00RRGGBB.
    std::vector<DWORD> Rendered() const
    {
        const win::test::Image image = win::test::RenderWindow(window);
        std::vector<DWORD> pixels;
        // The alpha byte is dropped, as a 24-bit DIB has none to compare with.
        for (DWORD p : image.argb)
            pixels.push_back(p & 0xFFFFFF);
        return pixels;
    }
    HWND window = nullptr;
};
} // namespace

TEST_F(AScreenCapture, takesAWindowAsItRendersByEachWayOfPointingAtIt)
{
    // A point inside the window, so that both under-the-pointer sources find it.
    SetCursorPos(100 + 60, 80 + 40);
    const std::vector<DWORD> rendered = Rendered();
    ASSERT_EQ(rendered.size(), size_t(240 * 160));
    for (const int source : {int(kCaptureActiveWindow), int(kCaptureActiveClient), int(kCaptureWindowUnderCursor),
                             int(kCaptureControlUnderCursor)})
    {
        g_received = {};
        const ScreenCaptureRequest request = Request(source);
        ASSERT_EQ(StartScreenCapture(&request), 1) << source;
        // StartScreenCapture only sets a timer, which cannot fire until messages are pumped.
        EXPECT_EQ(g_received.calls, 0) << "the capture comes after the request returned";
        ASSERT_TRUE(win::test::PumpUntil([] { return g_received.calls == 1; })) << source;
        EXPECT_EQ(g_received.width, 240) << source;
        EXPECT_EQ(g_received.height, 160) << source;
        EXPECT_EQ(g_received.pixels, rendered) << source;
    }
    // A fixed region at the pointer: the middle of the window, 100 x 60.
    g_received = {};
    ScreenCaptureRequest region = Request(kCaptureFixedRegion);
    region.fixedWidth = 100;
    region.fixedHeight = 60;
    // The middle of the window, 220,160 on the screen; the region then runs from 170,130 to
    // 270,190.
    SetCursorPos(100 + 120, 80 + 80);
    ASSERT_EQ(StartScreenCapture(&region), 1);
    ASSERT_TRUE(win::test::PumpUntil([] { return g_received.calls == 1; }));
    ASSERT_EQ(g_received.width, 100);
    ASSERT_EQ(g_received.height, 60);
    // A sample of the pixels is compared. The region begins 70 to the right (120 - 50) and 50 down
    // (80 - 30) in the window, hence the offsets into the rendered picture.
    for (int y = 0; y < 60; y += 7)
        for (int x = 0; x < 100; x += 9)
            EXPECT_EQ(g_received.pixels[size_t(y * 100 + x)], rendered[size_t((y + 50) * 240 + x + 70)]) << x << "," << y;
}

TEST_F(AScreenCapture, waitsItsDelayAndRefusesWhatItCannotServe)
{
    win::test::UseTestClock();
    ScreenCaptureRequest delayed = Request(kCaptureActiveWindow, kStartDelayed);
    delayed.delaySeconds = 3;
    ASSERT_EQ(StartScreenCapture(&delayed), 1);
    // One millisecond short of the three seconds: the request must still be waiting.
    win::test::AdvanceClock(2999);
    win::test::PumpUntilIdle();
    EXPECT_EQ(g_received.calls, 0);
    EXPECT_TRUE(capture::IsCapturePending());
    win::test::AdvanceClock(1);
    EXPECT_TRUE(win::test::PumpUntil([] { return g_received.calls == 1; }));
    EXPECT_FALSE(capture::IsCapturePending());
    win::test::UseRealClock();

    // Valid but for the platform: offscreen, Arm grabs nothing and returns false, so the request
    // is refused.
    ScreenCaptureRequest hotKey = Request(kCaptureScreen, kStartHotKey);
    hotKey.hotKeyModifiers = 2 | 4;
    hotKey.hotKeyCode = 'P';
    ScreenCaptureRequest noCallback = Request(kCaptureScreen);
    noCallback.resultCallback = nullptr;
    // Outside the range of sources that StartScreenCapture accepts.
    ScreenCaptureRequest badSource = Request(8);
    for (const ScreenCaptureRequest* r : {&hotKey, &noCallback, &badSource})
        EXPECT_EQ(StartScreenCapture(r), 0);
    EXPECT_EQ(StartScreenCapture(nullptr), 0);
    // None of the refused requests may stay behind as pending.
    EXPECT_FALSE(capture::IsCapturePending());
}

TEST_F(AScreenCapture, putsThePictureOnTheClipboardAndRestoresTheFrames)
{
    ScreenCaptureRequest request = Request(kCaptureActiveClient);
    request.destination = kDestinationClipboard;
    // Allowed for this destination only, since the clipboard takes the block instead of a
    // callback.
    request.resultCallback = nullptr;
    request.restoreCallback = &Restore;
    ASSERT_EQ(StartScreenCapture(&request), 1);
    // The restore callback runs after the clipboard is closed, so the picture is already there
    // once the count reaches 1.
    ASSERT_TRUE(win::test::PumpUntil([] { return g_restored == 1; }));
    ASSERT_TRUE(IsClipboardFormatAvailable(CF_DIB));
    ASSERT_TRUE(OpenClipboard(window));
    // The clipboard still owns this handle: it is locked and unlocked but not freed, unlike the
    // block in TakeCapture.
    HANDLE data = GetClipboardData(CF_DIB);
    ASSERT_NE(data, nullptr);
    const auto* h = static_cast<const BITMAPINFOHEADER*>(GlobalLock(data));
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->biWidth, 240);
    EXPECT_EQ(h->biHeight, 160);
    GlobalUnlock(data);
    CloseClipboard();
    EXPECT_EQ(capture::ScreenSize().cx > 0, true);
}
} // namespace screen_capture_test
