// UpdateLayeredWindow: the window shows the given premultiplied pixels at a
// constant alpha, moves and sizes as asked, and lets the mouse through where
// the pixels are clear.

#include "Support.h"

namespace layered_update_test {

using namespace support;

namespace
{
class LayeredUpdateTest : public WindowTest
{
protected:
    // A 32-bit top-down DIB section in a memory DC: the left half clear, the
    // right half red at alpha 128, premultiplied (0x80400000).
    void MakeSource(int w, int h)
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = -h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        screen = GetDC(nullptr);
        memory = CreateCompatibleDC(screen);
        void* bits = nullptr;
        section = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        ASSERT_NE(section, nullptr);
        auto* pixels = static_cast<DWORD*>(bits);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                pixels[y * w + x] = x < w / 2 ? 0u : 0x80400000u;
        old = SelectObject(memory, section);
    }
    void TearDown() override
    {
        if (memory)
        {
            SelectObject(memory, old);
            DeleteObject(section);
            DeleteDC(memory);
            ReleaseDC(nullptr, screen);
        }
        WindowTest::TearDown();
    }
    HDC screen = nullptr, memory = nullptr;
    HBITMAP section = nullptr;
    HGDIOBJ old = nullptr;
};
} // namespace

TEST_F(LayeredUpdateTest, showsThePixelsAtTheConstantAlphaWhereItIsToldTo)
{
    HWND w = Make(WS_POPUP | WS_VISIBLE, 0, 0, 5, 5, nullptr, 0, WS_EX_LAYERED | WS_EX_TOOLWINDOW);
    MakeSource(20, 10);
    EXPECT_EQ(win::test::LastLayeredUpdate(w).count, 0);
    POINT to{100, 50};
    SIZE size{20, 10};
    POINT from{0, 0};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 51, AC_SRC_ALPHA};
    ASSERT_TRUE(UpdateLayeredWindow(w, screen, &to, &size, memory, &from, 0, &blend, ULW_ALPHA));
    RECT r{};
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 50);
    EXPECT_EQ(r.right, 120);
    EXPECT_EQ(r.bottom, 60);

    const win::test::LayeredUpdate update = win::test::LastLayeredUpdate(w);
    EXPECT_EQ(update.count, 1);
    EXPECT_EQ(update.constantAlpha, 51);
    ASSERT_EQ(update.pixels.width, 20);
    EXPECT_EQ(update.pixels.argb[5 * 20 + 15], 0x80400000u);
    EXPECT_EQ(update.pixels.argb[5 * 20 + 2], 0u);

    // Composed over black: red 64 x 51 / 255 = 12; the clear half stays black.
    const win::test::Image shown = win::test::RenderWindow(w);
    EXPECT_EQ(shown.argb[5 * 20 + 15], 0xFF0C0000u);
    EXPECT_EQ(shown.argb[5 * 20 + 2], 0xFF000000u);

    // The mouse passes where the pixels are clear.
    EXPECT_EQ(WindowFromPoint(POINT{115, 55}), w);
    EXPECT_NE(WindowFromPoint(POINT{102, 55}), w);

    // A second update with the constant alpha at 255 and no move.
    blend.SourceConstantAlpha = 255;
    ASSERT_TRUE(UpdateLayeredWindow(w, screen, nullptr, &size, memory, &from, 0, &blend, ULW_ALPHA));
    EXPECT_EQ(win::test::LastLayeredUpdate(w).count, 2);
    EXPECT_EQ(win::test::RenderWindow(w).argb[5 * 20 + 15], 0xFF400000u);
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 100);
}

TEST_F(LayeredUpdateTest, refusesAWindowThatIsNotLayeredAndASourceTooSmall)
{
    MakeSource(20, 10);
    HWND plain = Make(WS_POPUP, 0, 0, 20, 10);
    SIZE size{20, 10};
    POINT from{0, 0};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    EXPECT_FALSE(UpdateLayeredWindow(plain, screen, nullptr, &size, memory, &from, 0, &blend, ULW_ALPHA));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    HWND layered = Make(WS_POPUP, 0, 0, 20, 10, nullptr, 0, WS_EX_LAYERED);
    SIZE tooBig{30, 10};
    EXPECT_FALSE(UpdateLayeredWindow(layered, screen, nullptr, &tooBig, memory, &from, 0, &blend, ULW_ALPHA));
    EXPECT_EQ(win::test::LastLayeredUpdate(layered).count, 0);
}

TEST_F(LayeredUpdateTest, animateWindowShowsAndHidesAtOnceAndRefusesTheStateItIsIn)
{
    HWND hwnd = Make(WS_POPUP, 10, 10, 50, 20, nullptr, 0, WS_EX_LAYERED | WS_EX_TOOLWINDOW);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_FALSE(AnimateWindow(hwnd, 100, AW_HIDE | AW_CENTER)) << "already hidden";
    EXPECT_TRUE(AnimateWindow(hwnd, 100, AW_CENTER));
    EXPECT_TRUE(IsWindowVisible(hwnd));
    EXPECT_NE(GetActiveWindow(), hwnd) << "shown without activation";
    EXPECT_FALSE(AnimateWindow(hwnd, 100, AW_CENTER)) << "already shown";
    EXPECT_TRUE(AnimateWindow(hwnd, 100, AW_HIDE | AW_CENTER));
    EXPECT_FALSE(IsWindowVisible(hwnd));
    DestroyWindow(hwnd);
    EXPECT_FALSE(AnimateWindow(hwnd, 100, AW_CENTER)) << "no window";
}

TEST_F(LayeredUpdateTest, sizesAndMovesTheWindowOnlyWhenItsPlaceChanges)
{
    HWND w = Make(WS_POPUP | WS_VISIBLE, 100, 50, 20, 10, nullptr, 0, WS_EX_LAYERED | WS_EX_TOOLWINDOW);
    MakeSource(30, 10);
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    POINT from{0, 0};
    // A window that draws itself again on WM_SIZE, at its own place and size.
    int updates = 0;
    Reactions().push_back([&](HWND hwnd, UINT msg, WPARAM, LPARAM, LRESULT&) {
        if (hwnd != w || msg != WM_SIZE || ++updates > 5)
            return false;
        RECT r{};
        GetWindowRect(w, &r);
        POINT at{r.left, r.top};
        SIZE size{r.right - r.left, r.bottom - r.top};
        UpdateLayeredWindow(w, screen, &at, &size, memory, &from, 0, &blend, ULW_ALPHA);
        return true;
    });
    Log().clear();
    POINT same{100, 50};
    SIZE sameSize{20, 10};
    ASSERT_TRUE(UpdateLayeredWindow(w, screen, &same, &sameSize, memory, &from, 0, &blend, ULW_ALPHA));
    EXPECT_EQ(Count(w, WM_SIZE), 0);
    EXPECT_EQ(Count(w, WM_MOVE), 0);

    SIZE wider{30, 10};
    ASSERT_TRUE(UpdateLayeredWindow(w, screen, &same, &wider, memory, &from, 0, &blend, ULW_ALPHA));
    EXPECT_EQ(Count(w, WM_SIZE), 1) << "its own redraw at the new size sizes nothing";
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(Count(w, WM_MOVE), 0);
    EXPECT_EQ(win::test::LastLayeredUpdate(w).pixels.width, 30);

    POINT elsewhere{140, 50};
    ASSERT_TRUE(UpdateLayeredWindow(w, screen, &elsewhere, &wider, memory, &from, 0, &blend, ULW_ALPHA));
    EXPECT_EQ(Count(w, WM_MOVE), 1);
    EXPECT_EQ(Count(w, WM_SIZE), 1);
}

} // namespace layered_update_test
