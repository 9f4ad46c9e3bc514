// The viewer's tool bars: the buttons a definition table makes, the grey
// images of disabled buttons, label buttons, and what custom draw paints in
// the bar palette's colours.

#include "GlanceTestSupport.h"

#include "Platform/windows/CommonControls.h"
#include "Platform/windows/Toolbar.h"
#include "Products/Glance/Bars.h"
#include "Products/Glance/PopupMenu.h"
#include "Products/Glance/PView.h"
#include "Products/Glance/ThemeColors.h"

#include <algorithm>

namespace bars_test {

namespace
{
using namespace glancetest;

int Distance(COLORREF a, COLORREF b)
{
    return std::abs(GetRValue(a) - GetRValue(b)) + std::abs(GetGValue(a) - GetGValue(b)) +
           std::abs(GetBValue(a) - GetBValue(b));
}

// One pixel in a DIB section of `bits` per pixel, turned grey.
COLORREF GreyedPixel(int bits, COLORREF pixel)
{
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 1, 1, 1, static_cast<WORD>(bits), BI_RGB, 0, 0, 0, 0, 0};
    void* memory = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &memory, nullptr, 0);
    auto* p = static_cast<BYTE*>(memory);
    p[0] = GetBValue(pixel);
    p[1] = GetGValue(pixel);
    p[2] = GetRValue(pixel);
    GreyBitmap(bitmap);
    const COLORREF result = RGB(p[2], p[1], p[0]);
    DeleteObject(bitmap);
    return result;
}

TEST(GreyBitmap, greysEveryPixelButExactMagenta)
{
    SetUpProcess();
    struct Case
    {
        int bits;
        COLORREF in;
        COLORREF out;
    };
    const Case cases[] = {
        {32, RGB(255, 0, 255), RGB(255, 0, 255)},   // the mask colour stays
        {24, RGB(255, 0, 255), RGB(255, 0, 255)},
        {32, RGB(200, 100, 50), RGB(124, 124, 124)}, // 60 + 59 + 5.5, truncated
        {24, RGB(200, 100, 50), RGB(124, 124, 124)},
        {32, RGB(255, 0, 254), RGB(104, 104, 104)},  // near magenta is greyed
        {32, RGB(255, 255, 255), RGB(255, 255, 255)},
        {8, RGB(200, 96, 48), RGB(200, 96, 48)},     // other depths stay
    };
    for (const Case& c : cases)
    {
        if (c.bits == 8)
        {
            // An 8-bit section keeps its indices as they are.
            struct
            {
                BITMAPINFOHEADER header;
                RGBQUAD colours[256];
            } info{};
            info.header = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 4, 1, 1, 8, BI_RGB, 0, 0, 0, 0, 0};
            info.colours[0x12] = RGBQUAD{48, 96, 200, 0};
            void* memory = nullptr;
            HBITMAP bitmap = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &memory,
                                              nullptr, 0);
            ASSERT_NE(memory, nullptr);
            auto* p = static_cast<BYTE*>(memory);
            p[0] = 0x12;
            p[1] = 0x34;
            GreyBitmap(bitmap);
            EXPECT_EQ(p[0], 0x12);
            EXPECT_EQ(p[1], 0x34);
            DeleteObject(bitmap);
            continue;
        }
        EXPECT_EQ(GreyedPixel(c.bits, c.in), c.out) << c.bits << " " << std::hex << c.in;
    }
}

// A window of the framework that hands its tool bars' notifications to them, as the frame does.
class Host : public CWin
{
public:
    LRESULT OnNotify(WPARAM wParam, LPARAM lParam) override
    {
        const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
        for (glance::CToolBar* bar : bars)
            if (bar->GetHwnd() == hdr->hwndFrom)
                return bar->OnNotify(wParam, lParam);
        return 0;
    }
    std::vector<glance::CToolBar*> bars;
};

class AToolBar : public ::testing::Test
{
protected:
    static constexpr int kImageSide = glance::CToolBar::kImageSide;

    void SetUp() override
    {
        SetUpProcess();
        InitCommonControls(); // as the frame does: the control classes exist before the bars
        app = std::make_unique<CApp>(nullptr);
        host = std::make_unique<Host>();
        ASSERT_NE(host->CreateEx(0, u"GlanceBarsTestHost", u"", WS_POPUP | WS_VISIBLE, 0, 0, 600, 100, nullptr,
                                 nullptr, nullptr),
                  nullptr);
        for (glance::CToolBar* bar : {&bar1, &bar2})
        {
            ASSERT_NE(bar->Create(host->GetHwnd()), nullptr);
            host->bars.push_back(bar);
        }
        const ToolButtonDef separator{kToolSeparatorStyle, TBSTATE_ENABLED, 0, kToolButtonImage, 0};
        auto button = [](UINT command) {
            return ToolButtonDef{BTNS_AUTOSIZE, TBSTATE_ENABLED, command, kToolButtonImage, 0};
        };
        table1 = {button(ID_GLANCE_PREVIOUS),    button(ID_GLANCE_NEXT),         separator,
                  button(ID_GLANCE_ROTATE_LEFT), button(ID_GLANCE_ROTATE_RIGHT), separator,
                  button(ID_GLANCE_ZOOM_IN),     button(ID_GLANCE_ZOOM_OUT),     separator,
                  button(ID_GLANCE_DELETE)};
        table2 = {{BTNS_AUTOSIZE | BTNS_SHOWTEXT, 0, kLabel, kToolButtonLabel | kToolButtonText, 156},
                  {BTNS_AUTOSIZE | BTNS_SHOWTEXT, TBSTATE_ENABLED, ID_GLANCE_HAND_OVER, kToolButtonText, 135},
                  {BTNS_AUTOSIZE | BTNS_SHOWTEXT, TBSTATE_ENABLED, ID_GLANCE_OPEN_IN_MAIN, kToolButtonText, 136}};
        paddingBefore = SendMessageW(bar1.GetHwnd(), TB_GETPADDING, 0, 0);
        bar1.SetButtons(GetLanguageLibrary(), 131, table1);
        bar2.SetButtons(GetLanguageLibrary(), 133, table2);
        MoveWindow(bar1.GetHwnd(), 0, 0, 400, bar1.GetBarHeight(), TRUE);
        MoveWindow(bar2.GetHwnd(), 400, 0, bar2.GetMaxWidth(), bar2.GetBarHeight(), TRUE);
        win::test::PumpUntilIdle();
    }
    void TearDown() override
    {
        bar1.Destroy();
        bar2.Destroy();
        host.reset();
        app.reset();
        win::test::PumpUntilIdle();
    }
    TBBUTTON Button(const glance::CToolBar& bar, int index)
    {
        TBBUTTON b{};
        SendMessageW(bar.GetHwnd(), TB_GETBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&b));
        return b;
    }
    RECT Rect(const glance::CToolBar& bar, UINT command)
    {
        RECT r{};
        SendMessageW(bar.GetHwnd(), TB_GETRECT, command, reinterpret_cast<LPARAM>(&r));
        return r;
    }
    std::u16string Text(const glance::CToolBar& bar, UINT command)
    {
        WCHAR text[300] = {};
        SendMessageW(bar.GetHwnd(), TB_GETBUTTONTEXTW, command, reinterpret_cast<LPARAM>(text));
        return text;
    }
    // The colour of the image's pixel (x, y) of image `index` of bitmap 131.
    COLORREF StripPixel(int index, int x, int y)
    {
        HBITMAP strip = LoadBitmapW(GetLanguageLibrary(), MAKEINTRESOURCEW(131));
        const win::test::Image pixels = win::test::ReadBitmap(strip);
        DeleteObject(strip);
        return pixels.At(index * kImageSide + x, y);
    }
    // Where the image of a button without text is drawn: centred in its rectangle less one pixel.
    POINT ImageCorner(const glance::CToolBar& bar, UINT command)
    {
        RECT r = Rect(bar, command);
        InflateRect(&r, -1, -1);
        return POINT{r.left + (r.right - r.left - kImageSide) / 2, r.top + (r.bottom - r.top - kImageSide) / 2};
    }

    static constexpr UINT kLabel = 32816;
    std::unique_ptr<CApp> app;
    std::unique_ptr<Host> host;
    glance::CToolBar bar1, bar2;
    std::vector<ToolButtonDef> table1, table2;
    LRESULT paddingBefore = 0;
};

TEST_F(AToolBar, makesOneButtonPerDefinitionWithImagesCountedOverEveryButton)
{
    ASSERT_EQ(SendMessageW(bar1.GetHwnd(), TB_BUTTONCOUNT, 0, 0), 10);
    int image = 0;
    for (int i = 0; i < 10; ++i)
    {
        const TBBUTTON b = Button(bar1, i);
        if (table1[static_cast<std::size_t>(i)].style == kToolSeparatorStyle)
        {
            EXPECT_EQ(b.fsStyle, BTNS_SEP) << i;
            continue;
        }
        EXPECT_EQ(b.idCommand, static_cast<int>(table1[static_cast<std::size_t>(i)].command));
        EXPECT_EQ(b.iBitmap, image) << i;
        EXPECT_EQ(b.dwData, (DWORD_PTR{kToolButtonImage} << 16) | static_cast<DWORD_PTR>(image)) << i;
        EXPECT_EQ(b.fsState, TBSTATE_ENABLED);
        EXPECT_EQ(Text(bar1, static_cast<UINT>(b.idCommand)), u"");
        ++image;
    }
    EXPECT_EQ(ImageList_GetImageCount(bar1.GetColourList()), 7);
    EXPECT_EQ(ImageList_GetImageCount(bar1.GetGreyList()), 7);
    // Only images: the padding stays.
    EXPECT_EQ(SendMessageW(bar1.GetHwnd(), TB_GETPADDING, 0, 0), paddingBefore);
}

TEST_F(AToolBar, textButtonsTakeNoImageAndWidenThePadding)
{
    ASSERT_EQ(SendMessageW(bar2.GetHwnd(), TB_BUTTONCOUNT, 0, 0), 3);
    EXPECT_EQ(Text(bar2, kLabel), u"Open in:");
    EXPECT_EQ(Text(bar2, ID_GLANCE_HAND_OVER), u"Lumio");
    for (int i = 0; i < 3; ++i)
    {
        const TBBUTTON b = Button(bar2, i);
        EXPECT_EQ(b.iBitmap, I_IMAGENONE);
        EXPECT_EQ(b.dwData & 0xFFFF, 0xFFFFu);
        EXPECT_EQ(b.dwData >> 16, table2[static_cast<std::size_t>(i)].flags);
    }
    EXPECT_EQ(LOWORD(SendMessageW(bar2.GetHwnd(), TB_GETPADDING, 0, 0)), 15);
    EXPECT_EQ(HIWORD(SendMessageW(bar2.GetHwnd(), TB_GETPADDING, 0, 0)), HIWORD(paddingBefore));
    // The whole bar: its buttons side by side.
    EXPECT_EQ(bar2.GetMaxWidth(), Rect(bar2, ID_GLANCE_OPEN_IN_MAIN).right);
    EXPECT_EQ(bar1.GetBarHeight(), 32);
}

TEST_F(AToolBar, aLabelStaysDisabledAndOthersFollowEnableAndDisable)
{
    EXPECT_EQ(SendMessageW(bar2.GetHwnd(), TB_ISBUTTONENABLED, kLabel, 0), FALSE);
    bar2.EnableButton(kLabel);
    EXPECT_EQ(SendMessageW(bar2.GetHwnd(), TB_ISBUTTONENABLED, kLabel, 0), FALSE);
    EXPECT_EQ(bar2.GetDefinitions()[0].state, 0u);
    bar2.DisableButton(ID_GLANCE_HAND_OVER);
    EXPECT_EQ(SendMessageW(bar2.GetHwnd(), TB_ISBUTTONENABLED, ID_GLANCE_HAND_OVER, 0), FALSE);
    EXPECT_EQ(bar2.GetDefinitions()[1].state, static_cast<DWORD>(TBSTATE_INDETERMINATE));
    bar2.EnableButton(ID_GLANCE_HAND_OVER);
    EXPECT_EQ(SendMessageW(bar2.GetHwnd(), TB_ISBUTTONENABLED, ID_GLANCE_HAND_OVER, 0), TRUE);
    EXPECT_EQ(bar2.GetDefinitions()[1].state, static_cast<DWORD>(TBSTATE_ENABLED));
}

TEST_F(AToolBar, drawsInTheBarPaletteWithGreyImagesForDisabledButtons)
{
    // The zoom-in image has its plus sign's centre at (11, 10).
    const COLORREF plus = StripPixel(4, 11, 10);
    ASSERT_NE(plus, RGB(255, 0, 255));
    const BYTE grey = static_cast<BYTE>(0.30 * GetRValue(plus) + 0.59 * GetGValue(plus) + 0.11 * GetBValue(plus));
    const POINT at = ImageCorner(bar1, ID_GLANCE_ZOOM_IN);
    win::test::Image shown = win::test::RenderWindow(bar1.GetHwnd());
    EXPECT_EQ(shown.At(at.x + 11, at.y + 10), plus);
    // The magenta around the image is transparent: the bar's gradient shows.
    EXPECT_NE(shown.At(at.x, at.y), RGB(255, 0, 255));
    // The bar's gradient starts with entry 18 at the top.
    EXPECT_EQ(shown.At(390, 0), BarColor(18));
    bar1.DisableButton(ID_GLANCE_ZOOM_IN);
    shown = win::test::RenderWindow(bar1.GetHwnd());
    EXPECT_EQ(shown.At(at.x + 11, at.y + 10), RGB(grey, grey, grey));
    // A hot button gets the highlight's frame (entry 22) one pixel inside its rectangle.
    SendMessageW(bar1.GetHwnd(), TB_SETHOTITEM, 0, 0);
    shown = win::test::RenderWindow(bar1.GetHwnd());
    const RECT hot = Rect(bar1, ID_GLANCE_PREVIOUS);
    EXPECT_EQ(shown.At(hot.left + 1, (hot.top + hot.bottom) / 2), BarColor(22));
    EXPECT_EQ(shown.At((hot.left + hot.right) / 2, hot.top + 1), BarColor(22));
}

TEST_F(AToolBar, drawsALabelHighlightedWithItsTextInEntry23)
{
    const win::test::Image shown = win::test::RenderWindow(bar2.GetHwnd());
    RECT label = Rect(bar2, kLabel);
    InflateRect(&label, -1, -1);
    EXPECT_EQ(shown.At(label.left, (label.top + label.bottom) / 2), BarColor(22));
    // Inside the frame, the highlight's gradient runs from entry 20 down to entry 21.
    EXPECT_LT(Distance(shown.At(label.left + 1, label.top + 1), BarColor(20)),
              Distance(shown.At(label.left + 1, label.top + 1), BarColor(21)));
    EXPECT_LT(Distance(shown.At(label.left + 1, label.bottom - 2), BarColor(21)),
              Distance(shown.At(label.left + 1, label.bottom - 2), BarColor(20)));
    // Its text: pixels of entry 23 (or close to it) between the frame's sides.
    const COLORREF text = BarColor(23);
    int near = 0;
    for (int y = label.top + 1; y < label.bottom - 1; ++y)
        for (int x = label.left + 1; x < label.right - 1; ++x)
        {
            near += Distance(shown.At(x, y), text) < 24;
        }
    EXPECT_GT(near, 10);
    // An enabled button that is not hot has no frame.
    const RECT plain = Rect(bar2, ID_GLANCE_HAND_OVER);
    EXPECT_NE(shown.At(plain.left + 1, (plain.top + plain.bottom) / 2), BarColor(22));
}
} // namespace

} // namespace bars_test
