// The kit's popup about to open: its buttons mirror the Windows menu, and
// what the program removes or imports through it is what the menu loop shows.
#include "Platform/dock/PopupMenu.h"

#include "DockTestSupport.h"

#include "Platform/windows/Menu.h"
#include "Platform/windows/TestHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace popup_menu_test {

using namespace win::test;

namespace
{
constexpr UINT kPlaceholder = 500, kFirstFilled = 600;

std::u16string TextAt(HMENU menu, int position)
{
    WCHAR text[300] = {};
    GetMenuStringW(menu, static_cast<UINT>(position), text, 300, MF_BYPOSITION);
    return text;
}

// "id:text" per item, "-" for a separator, "[text: ...]" for a sub-menu.
std::u16string Describe(HMENU menu)
{
    std::u16string out;
    for (int i = 0; i < GetMenuItemCount(menu); ++i)
    {
        if (!out.empty())
            out += u" ";
        if (HMENU sub = GetSubMenu(menu, i))
            out += u"[" + TextAt(menu, i) + u": " + Describe(sub) + u"]";
        else if (GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR)
            out += u"-";
        else
        {
            const UINT id = GetMenuItemID(menu, i);
            const UINT state = GetMenuState(menu, id, MF_BYCOMMAND);
            std::string number = std::to_string(id);
            out += std::u16string(number.begin(), number.end()) + u":" + TextAt(menu, i) +
                   ((state & MF_GRAYED) ? u"(grey)" : u"") + ((state & MF_CHECKED) ? u"(tick)" : u"");
        }
    }
    return out;
}

HMENU Source()
{
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 10, u"&Ten");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING | MF_GRAYED, 11, u"E&leven");
    HMENU sub = CreatePopupMenu();
    AppendMenuW(sub, MF_STRING | MF_CHECKED, 20, u"Twenty");
    AppendMenuW(sub, MF_STRING, 10, u"Ten again");
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"&More");
    return menu;
}

// A frame whose popups are filled where they hold the placeholder.
class FillingFrame : public docktest::CFrame
{
public:
    int shown = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_INITMENUPOPUP)
        {
            ++shown;
            CBCGPPopupMenu popup(reinterpret_cast<HMENU>(wParam));
            if (popup.GetMenuBar()->CommandToIndex(kPlaceholder) >= 0)
            {
                HMENU filled = CreatePopupMenu();
                for (UINT i = 0; i < 3; ++i)
                    AppendMenuW(filled, MF_STRING, kFirstFilled + i,
                                (u"Filled " + std::u16string(1, char16_t(u'A' + i))).c_str());
                popup.RemoveAllItems();
                popup.GetMenuBar()->ImportFromMenu(filled);
                DestroyMenu(filled);
            }
        }
        return docktest::CFrame::WindowProc(message, wParam, lParam);
    }
};
} // namespace

TEST(APopupMenu, importsCopiesOfAnotherMenusItemsWithTheirSubMenusAndStates)
{
    HMENU shown = CreatePopupMenu();
    AppendMenuW(shown, MF_STRING, kPlaceholder, u" ");
    CBCGPPopupMenu popup(shown);
    ASSERT_EQ(popup.GetMenuBar()->GetCount(), 1);
    HMENU source = Source();
    popup.RemoveAllItems();
    EXPECT_EQ(GetMenuItemCount(shown), 0);
    ASSERT_TRUE(popup.GetMenuBar()->ImportFromMenu(source));
    DestroyMenu(source); // the popup holds copies
    EXPECT_EQ(Describe(shown), u"10:&Ten - 11:E&leven(grey) [&More: 20:Twenty(tick) 10:Ten again]");
    CBCGPPopupMenuBar* bar = popup.GetMenuBar();
    ASSERT_EQ(bar->GetCount(), 4);
    EXPECT_EQ(bar->CommandToIndex(10), 0) << "the first item of the command";
    EXPECT_EQ(bar->CommandToIndex(11), 2);
    EXPECT_EQ(bar->CommandToIndex(20), -1) << "items of sub-menus are not the popup's";
    EXPECT_EQ(bar->CommandToIndex(kPlaceholder), -1);
    EXPECT_TRUE(bar->GetButton(1)->IsSeparator());
    EXPECT_EQ(std::u16string(bar->GetButton(3)->m_strText.GetString()), u"&More");
    EXPECT_EQ(bar->GetButton(4), nullptr);
    EXPECT_FALSE(bar->ImportFromMenu(nullptr));
    DestroyMenu(shown);
}

TEST(APopupMenu, removesItemsByIndexFromTheMenuItShows)
{
    struct Case
    {
        int index;
        BOOL removed;
        const char16_t* left;
    };
    const Case cases[] = {
        {0, TRUE, u"- 11:E&leven(grey) [&More: 20:Twenty(tick) 10:Ten again]"},
        {3, TRUE, u"10:&Ten - 11:E&leven(grey)"},
        {4, FALSE, u"10:&Ten - 11:E&leven(grey) [&More: 20:Twenty(tick) 10:Ten again]"},
        {-1, FALSE, u"10:&Ten - 11:E&leven(grey) [&More: 20:Twenty(tick) 10:Ten again]"},
    };
    for (const Case& c : cases)
    {
        HMENU menu = Source();
        CBCGPPopupMenu popup(menu);
        EXPECT_EQ(popup.RemoveItem(c.index), c.removed) << c.index;
        EXPECT_EQ(Describe(menu), c.left) << c.index;
        EXPECT_EQ(popup.GetMenuBar()->GetCount(), GetMenuItemCount(menu)) << c.index;
        DestroyMenu(menu);
    }
}

TEST(APopupMenu, keepsAButtonsImageWithItsCommandAcrossImports)
{
    HMENU menu = Source();
    CBCGPPopupMenu popup(menu);
    CBCGPPopupMenuBar* bar = popup.GetMenuBar();
    bar->GetButton(bar->CommandToIndex(11))->m_iImage = 7;
    // Items changed with the Windows menu calls, then imported again.
    DeleteMenu(menu, 0, MF_BYPOSITION);
    InsertMenuW(menu, 0, MF_BYPOSITION | MF_STRING, 12, u"Twelve");
    ASSERT_TRUE(bar->ImportFromMenu(menu));
    EXPECT_EQ(bar->CommandToIndex(12), 0);
    EXPECT_EQ(bar->GetImageOfCommand(11), 7);
    EXPECT_EQ(bar->GetImageOfCommand(12), -1);
    // An image cleared goes.
    bar->GetButton(bar->CommandToIndex(11))->m_iImage = -1;
    ASSERT_TRUE(bar->ImportFromMenu(menu));
    EXPECT_EQ(bar->GetImageOfCommand(11), -1);
    DestroyMenu(menu);
}

// The buttons' images of the program's menu images become the items'
// pictures, each the image's own pixels; an image taken off takes its
// picture away, a picture the program set itself stays; without menu images
// nothing shows.
TEST(APopupMenu, showsItsButtonsImagesAsTheItemsPictures)
{
    InitGui();
    HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR32, 2, 0);
    const auto add = [&](COLORREF colour) {
        HDC screen = GetDC(nullptr);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, 16, 16);
        HDC dc = CreateCompatibleDC(screen);
        ReleaseDC(nullptr, screen);
        HGDIOBJ old = SelectObject(dc, bitmap);
        RECT all{0, 0, 16, 16};
        HBRUSH brush = CreateSolidBrush(colour);
        FillRect(dc, &all, brush);
        DeleteObject(brush);
        SelectObject(dc, old);
        DeleteDC(dc);
        const int index = ImageList_Add(images, bitmap, nullptr);
        DeleteObject(bitmap);
        return index;
    };
    const int blue = add(RGB(0, 0, 255)), yellow = add(RGB(255, 255, 0));
    const auto pictureOf = [](HMENU menu, UINT id) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_BITMAP;
        GetMenuItemInfoW(menu, id, FALSE, &info);
        return info.hbmpItem;
    };
    HMENU menu = Source();
    CBCGPPopupMenu popup(menu);
    CBCGPPopupMenuBar* bar = popup.GetMenuBar();
    bar->GetButton(bar->CommandToIndex(10))->m_iImage = blue;
    bar->GetButton(bar->CommandToIndex(11))->m_iImage = yellow;
    bar->ShowImages();
    EXPECT_EQ(pictureOf(menu, 10), nullptr) << "no menu images yet";

    CBCGPPopupMenuBar::SetMenuImages(images);
    bar->ShowImages();
    ASSERT_NE(pictureOf(menu, 10), nullptr);
    ASSERT_NE(pictureOf(menu, 11), nullptr);
    EXPECT_NE(pictureOf(menu, 10), pictureOf(menu, 11));
    for (const auto& [id, colour] : {std::pair{10u, RGB(0, 0, 255)}, std::pair{11u, RGB(255, 255, 0)}})
    {
        const Image pixels = ReadBitmap(pictureOf(menu, id));
        ASSERT_EQ(pixels.width, 16);
        ASSERT_EQ(pixels.height, 16);
        EXPECT_EQ(pixels.At(0, 0), colour) << id;
        EXPECT_EQ(pixels.At(15, 15), colour) << id;
    }
    // Hidden, and cleared: the pictures go; one of the program's own stays.
    HDC screen = GetDC(nullptr);
    HBITMAP own = CreateCompatibleBitmap(screen, 16, 16);
    ReleaseDC(nullptr, screen);
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_BITMAP;
    info.hbmpItem = own;
    SetMenuItemInfoW(menu, 20, FALSE, &info);
    CBCGPPopupMenu more(GetSubMenu(menu, 3));
    more.GetMenuBar()->ShowImages();
    EXPECT_EQ(pictureOf(GetSubMenu(menu, 3), 20), own);
    bar->GetButton(bar->CommandToIndex(10))->m_bImage = FALSE;
    bar->GetButton(bar->CommandToIndex(11))->m_iImage = -1;
    bar->ShowImages();
    EXPECT_EQ(pictureOf(menu, 10), nullptr);
    EXPECT_EQ(pictureOf(menu, 11), nullptr);
    CBCGPPopupMenuBar::SetMenuImages(nullptr);
    DestroyMenu(menu);
    DeleteObject(own);
    ImageList_Destroy(images);
}

TEST(APopupMenu, filledAsItOpensShowsAndSendsTheFilledItems)
{
    InitGui();
    FillingFrame frame;
    ASSERT_TRUE(frame.CreateEx(0, nullptr, u"frame", WS_POPUP | WS_VISIBLE, 30, 30, 300, 200, nullptr, nullptr));
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, kPlaceholder, u" ");
    std::u16string seen;
    win::SetPopupMenuAnswerer([&](const win::PopupMenuRequest& request) {
        seen = Describe(request.menu);
        PumpUntilIdle();
        SavePng(RenderWindow(request.popup), docktest::PicturePath("popup-filled"));
        return static_cast<int>(kFirstFilled + 1);
    });
    TrackPopupMenu(menu, TPM_LEFTALIGN, 60, 60, 0, frame.m_hWnd, nullptr);
    PumpUntilIdle();
    win::SetPopupMenuAnswerer(nullptr);
    EXPECT_EQ(frame.shown, 1);
    EXPECT_EQ(seen, u"600:Filled A 601:Filled B 602:Filled C");
    EXPECT_EQ(frame.commands, std::vector<WPARAM>{MAKEWPARAM(kFirstFilled + 1, 0)});
    DestroyMenu(menu);
    frame.DestroyWindow();
    PumpUntilIdle();
}

} // namespace popup_menu_test
