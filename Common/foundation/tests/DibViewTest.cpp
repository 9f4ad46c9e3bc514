#include "Common/foundation/DibView.h"

#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/TestHarness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace dib_view_test {

namespace
{
// A 2 x 2 picture with an 8-bit colour table of four entries, packed as
// header, colour table and bits. Stored rows are bottom-up: the bottom row
// is red, green; the top row blue, white.
struct Picture
{
    explicit Picture(DWORD colorsUsed)
    {
        const DWORD colors = colorsUsed ? colorsUsed : 256;
        block.assign(sizeof(BITMAPINFOHEADER) + 4 * colors + 8, 0);
        BITMAPINFOHEADER h{};
        h.biSize = sizeof(h);
        h.biWidth = 2;
        h.biHeight = 2;
        h.biPlanes = 1;
        h.biBitCount = 8;
        h.biClrUsed = colorsUsed;
        std::memcpy(block.data(), &h, sizeof(h));
        auto* table = reinterpret_cast<RGBQUAD*>(block.data() + sizeof(h));
        table[0] = {0, 0, 255, 0};
        table[1] = {0, 255, 0, 0};
        table[2] = {255, 0, 0, 0};
        table[3] = {255, 255, 255, 0};
        BYTE* bits = block.data() + sizeof(h) + 4 * colors;
        const BYTE rows[8] = {0, 1, 0, 0, 2, 3, 0, 0};
        std::memcpy(bits, rows, 8);
    }
    const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(block.data()); }
    std::vector<BYTE> block;
};

class APictureView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        win::test::InitGui();
        RegisterDibViewClass(nullptr);
        view = CreateWindowExW(0, DIBVIEW_CLASS, u"", WS_POPUP | WS_VISIBLE, 10, 10, 40, 40, nullptr, nullptr,
                               nullptr, nullptr);
        ASSERT_NE(view, nullptr);
    }
    void TearDown() override
    {
        if (IsWindow(view))
            DestroyWindow(view);
        UnregisterClassW(DIBVIEW_CLASS, nullptr);
    }
    // The four quadrants' colours: top left, top right, bottom left, bottom right.
    std::vector<COLORREF> Quadrants()
    {
        auto image = win::test::RenderWindow(view);
        return {image.At(5, 5), image.At(35, 5), image.At(5, 35), image.At(35, 35)};
    }
    HWND view = nullptr;
};

TEST_F(APictureView, withoutAPicturePaintsTheButtonFace)
{
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    EXPECT_EQ(Quadrants(), (std::vector<COLORREF>{face, face, face, face}));
}

TEST_F(APictureView, stretchesItsPictureOverTheClientArea)
{
    Picture picture(4);
    const BYTE* bits = picture.block.data() + 40 + 16;
    EXPECT_EQ(SendMessageW(view, DVM_SETDIB, reinterpret_cast<WPARAM>(picture.Info()), reinterpret_cast<LPARAM>(bits)),
              1);
    EXPECT_EQ(Quadrants(), (std::vector<COLORREF>{RGB(0, 0, 255), RGB(255, 255, 255), RGB(255, 0, 0), RGB(0, 255, 0)}));
}

TEST_F(APictureView, findsThePixelsOfAPackedPictureAfterItsColourTable)
{
    Picture full(0);
    EXPECT_EQ(PackedDibColorCount(&full.Info()->bmiHeader), 256u);
    EXPECT_EQ(PackedDibBits(&full.Info()->bmiHeader), full.block.data() + 40 + 1024);
    EXPECT_EQ(SendMessageW(view, DVM_SETPACKEDDIB, 0, reinterpret_cast<LPARAM>(full.block.data())), 1);
    EXPECT_EQ(Quadrants(), (std::vector<COLORREF>{RGB(0, 0, 255), RGB(255, 255, 255), RGB(255, 0, 0), RGB(0, 255, 0)}));
    EXPECT_EQ(SendMessageW(view, DVM_SETPACKEDDIB, 0, 0), 0);
}

TEST_F(APictureView, fitsItselfCentredInARectangleWithABorder)
{
    std::vector<BYTE> header(sizeof(BITMAPINFOHEADER) + 4, 0);
    auto* h = reinterpret_cast<BITMAPINFOHEADER*>(header.data());
    h->biSize = sizeof(BITMAPINFOHEADER);
    h->biWidth = 640;
    h->biHeight = 480;
    h->biBitCount = 24;
    h->biPlanes = 1;
    RECT r{0, 0, 300, 200};
    EXPECT_EQ(SendMessageW(view, DVM_FITTORECT, 0, reinterpret_cast<LPARAM>(&r)), 0); // no picture yet
    static const BYTE pixels[640 * 3 * 480] = {};
    SendMessageW(view, DVM_SETDIB, reinterpret_cast<WPARAM>(header.data()), reinterpret_cast<LPARAM>(pixels));
    EXPECT_EQ(SendMessageW(view, DVM_FITTORECT, 0, 0), 0);

    struct Case
    {
        RECT in;
        RECT out;
    };
    const Case cases[] = {
        {{0, 0, 300, 200}, {-2, -2, 302, 202}},
        {{100, 50, 1100, 1050}, {278, 308, 922, 792}},
    };
    for (const auto& c : cases)
    {
        r = c.in;
        EXPECT_EQ(SendMessageW(view, DVM_FITTORECT, 0, reinterpret_cast<LPARAM>(&r)), 1);
        RECT w;
        GetWindowRect(view, &w);
        EXPECT_EQ(w.left, c.out.left);
        EXPECT_EQ(w.top, c.out.top);
        EXPECT_EQ(w.right, c.out.right);
        EXPECT_EQ(w.bottom, c.out.bottom);
    }
}

TEST(ThePictureViewClass, registersOncePerModule)
{
    win::test::InitGui();
    EXPECT_EQ(RegisterDibViewClass(nullptr), TRUE);
    EXPECT_EQ(RegisterDibViewClass(nullptr), FALSE);
    WNDCLASSW wc{};
    EXPECT_TRUE(GetClassInfoW(nullptr, DIBVIEW_CLASS, &wc));
    EXPECT_EQ(wc.hbrBackground, nullptr);
    EXPECT_EQ(wc.hCursor, nullptr);
    EXPECT_EQ(wc.style, 0u);
    UnregisterClassW(DIBVIEW_CLASS, nullptr);
}
} // namespace

} // namespace dib_view_test
