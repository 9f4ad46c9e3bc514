#include "GdiSupport.h"

#include "Platform/windows/ImageList.h"
#include "Platform/windows/SystemMetrics.h"

namespace button_image_test {

namespace
{
class AButtonWithImages : public support::WindowTest
{
protected:
    HWND MakeButton(HWND parent, const char16_t* text, DWORD style = BS_PUSHBUTTON)
    {
        HWND b = CreateWindowExW(0, u"Button", text, WS_CHILD | WS_VISIBLE | style, 10, 10, 80, 30, parent, nullptr,
                                 nullptr, nullptr);
        made.push_back(b);
        return b;
    }
    // A solid square icon of a colour.
    static HICON SquareIcon(int size, COLORREF color)
    {
        support::Canvas c(size, size, color);
        HBITMAP mask = CreateBitmap(size, size, 1, 1, nullptr);
        HDC mdc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(mdc, mask);
        PatBlt(mdc, 0, 0, size, size, BLACKNESS);
        SelectObject(mdc, old);
        DeleteDC(mdc);
        ICONINFO info{TRUE, 0, 0, mask, c.bitmap};
        HICON icon = CreateIconIndirect(&info);
        DeleteObject(mask);
        return icon;
    }
    static RECT InkOf(const win::test::Image& img, COLORREF color)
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
};
} // namespace

TEST_F(AButtonWithImages, placesItsImageListAsAlignedAndAnswersIt)
{
    HWND parent = MakeControlParent(50, 50, 100, 50);
    HWND button = MakeButton(parent, u"");
    HICON icon = SquareIcon(16, RGB(255, 0, 0));
    HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR8 | ILC_MASK, 1, 0);
    ImageList_AddIcon(list, icon);
    struct Case
    {
        UINT align;
        LONG left;
    } cases[] = {{BUTTON_IMAGELIST_ALIGN_CENTER, 32}, {BUTTON_IMAGELIST_ALIGN_LEFT, 3 + 2}};
    for (const auto& c : cases)
    {
        BUTTON_IMAGELIST il{list, {3, 0, 0, 0}, c.align};
        if (c.align == BUTTON_IMAGELIST_ALIGN_CENTER)
            il.margin = RECT{0, 0, 0, 0};
        ASSERT_TRUE(SendMessageW(button, BCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(&il)));
        BUTTON_IMAGELIST back{};
        SendMessageW(button, BCM_GETIMAGELIST, 0, reinterpret_cast<LPARAM>(&back));
        EXPECT_EQ(back.himl, list);
        EXPECT_EQ(back.uAlign, c.align);
        auto img = win::test::RenderWindow(button);
        RECT red = InkOf(img, RGB(255, 0, 0));
        EXPECT_EQ(red.right - red.left, 16);
        EXPECT_EQ(red.left, c.left) << c.align;
        EXPECT_EQ(red.top, 7);
    }
    ImageList_Destroy(list);
    DestroyIcon(icon);
}

TEST_F(AButtonWithImages, showsAnIconAloneWithBsIconAndBesideTheTextOtherwise)
{
    HWND parent = MakeControlParent(50, 50, 100, 50);
    HICON icon = SquareIcon(12, RGB(0, 0, 255));
    HWND alone = MakeButton(parent, u"Text", BS_PUSHBUTTON | BS_ICON);
    HWND beside = MakeButton(parent, u"Text", BS_PUSHBUTTON);
    SendMessageW(alone, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon));
    SendMessageW(beside, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon));
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(beside, BM_GETIMAGE, IMAGE_ICON, 0)), icon);

    auto a = win::test::RenderWindow(alone);
    RECT blue = InkOf(a, RGB(0, 0, 255));
    EXPECT_EQ(blue.left, 34);
    EXPECT_EQ(blue.top, 9);
    EXPECT_EQ(InkOf(a, GetSysColor(COLOR_BTNTEXT)).right, 0) << "no text beside a BS_ICON image";

    auto b = win::test::RenderWindow(beside);
    blue = InkOf(b, RGB(0, 0, 255));
    RECT text = InkOf(b, GetSysColor(COLOR_BTNTEXT));
    EXPECT_LT(blue.left, 34);
    EXPECT_GT(text.left, blue.right) << "the text follows the image";

    // Disabled: the image is embossed, not drawn in its colour.
    EnableWindow(alone, FALSE);
    EXPECT_EQ(InkOf(win::test::RenderWindow(alone), RGB(0, 0, 255)).right, 0);
    DestroyIcon(icon);
}

} // namespace button_image_test
