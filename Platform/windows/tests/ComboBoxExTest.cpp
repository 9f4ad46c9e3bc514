// The extended combo box: items with images and texts asked of the parent,
// their values, the combo box messages passed to its list, its
// notifications as its own, and what deleting tells the parent.

#include "Platform/win32/WideString.h"
#include "Platform/win32/tests/TempFolder.h"
#include "Platform/windows/ComboBoxEx.h"
#include "Platform/windows/ImageList.h"

#include "Support.h"

#include <string>
#include <vector>

namespace combo_box_ex_test {

using namespace support;
using namespace win::test;

namespace
{
constexpr int kBoxId = 77;
constexpr COLORREF kRed = RGB(220, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 220);

class AComboBoxEx : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        parent = MakeControlParent(40, 40, 360, 240);
        images = ImageList_Create(16, 16, ILC_COLOR24, 2, 1);
        for (COLORREF c : {kRed, kBlue})
        {
            HBITMAP b = SolidPicture(c);
            ImageList_Add(images, b, nullptr);
            DeleteObject(b);
        }
        // The parent names a callback item by its value, and notes deletions.
        OnNotify(parent, [this](NMHDR* hdr, LRESULT& result) {
            auto* note = reinterpret_cast<NMCOMBOBOXEXW*>(hdr);
            if (hdr->code == CBEN_GETDISPINFOW)
            {
                ++asked;
                const std::u16string text = u"Folder " + std::u16string(1, char16_t(u'0' + note->ceItem.lParam));
                if (note->ceItem.mask & CBEIF_TEXT)
                    lstrcpynW(note->ceItem.pszText, text.c_str(), note->ceItem.cchTextMax);
                if (note->ceItem.mask & CBEIF_IMAGE)
                    note->ceItem.iImage = note->ceItem.lParam % 2 ? 1 : 0;
                if (keep)
                    note->ceItem.mask |= CBEIF_DI_SETITEM;
            }
            else if (hdr->code == CBEN_DELETEITEM)
                deleted.push_back(note->ceItem.lParam);
            result = 0;
            return true;
        });
    }
    void TearDown() override
    {
        WindowTest::TearDown();
        ImageList_Destroy(images);
    }
    HWND MakeBox()
    {
        HWND box = CreateWindowExW(0, WC_COMBOBOXEXW, u"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST, 10,
                                   10, 300, 200, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kBoxId)),
                                   nullptr, nullptr);
        SendMessageW(box, CBEM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images));
        return box;
    }
    int Insert(HWND box, INT_PTR at, LPARAM value, bool callback, const WCHAR* text = u"", int image = 0)
    {
        COMBOBOXEXITEMW item{};
        item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE | CBEIF_LPARAM;
        item.iItem = at;
        item.pszText = callback ? LPSTR_TEXTCALLBACKW : const_cast<LPWSTR>(text);
        item.iImage = item.iSelectedImage = callback ? I_IMAGECALLBACK : image;
        item.lParam = value;
        return static_cast<int>(SendMessageW(box, CBEM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    }
    std::u16string TextOf(HWND box, int index)
    {
        WCHAR buffer[64]{};
        COMBOBOXEXITEMW item{};
        item.mask = CBEIF_TEXT;
        item.iItem = index;
        item.pszText = buffer;
        item.cchTextMax = 64;
        if (!SendMessageW(box, CBEM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)))
            return u"(none)";
        return buffer;
    }
    // How many pixels of a colour the box shows.
    int PixelsOf(HWND box, COLORREF colour)
    {
        Image image = RenderWindow(box);
        int n = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                n += image.At(x, y) == colour;
        return n;
    }
    HWND parent = nullptr;
    HIMAGELIST images = nullptr;
    int asked = 0;
    bool keep = false;
    std::vector<LPARAM> deleted;
};

TEST_F(AComboBoxEx, insertsAtTheIndexGivenAndAnswersTextsAndValuesOfItsItems)
{
    HWND box = MakeBox();
    ASSERT_NE(box, nullptr);
    // The box is as high as its field, not the height of its list.
    RECT r{};
    GetWindowRect(box, &r);
    EXPECT_LT(r.bottom - r.top, 40);
    EXPECT_EQ(Insert(box, 0, 5, false, u"Pictures"), 0);
    EXPECT_EQ(Insert(box, 0, 6, false, u"Documents"), 0);
    EXPECT_EQ(Insert(box, -1, 7, false, u"Music"), 2); // -1: at the end
    EXPECT_EQ(Insert(box, 99, 8, false, u"Videos"), 3);
    EXPECT_EQ(SendMessageW(box, CB_GETCOUNT, 0, 0), 4);
    const std::vector<std::u16string> texts = {TextOf(box, 0), TextOf(box, 1), TextOf(box, 2), TextOf(box, 3)};
    EXPECT_EQ(texts, (std::vector<std::u16string>{u"Documents", u"Pictures", u"Music", u"Videos"}));
    EXPECT_EQ(SendMessageW(box, CB_GETITEMDATA, 1, 0), 5);
    EXPECT_EQ(SendMessageW(box, CB_SETITEMDATA, 1, 50), TRUE);
    EXPECT_EQ(SendMessageW(box, CB_GETITEMDATA, 1, 0), 50);
    EXPECT_EQ(SendMessageW(box, CB_GETITEMDATA, 9, 0), CB_ERR);
    EXPECT_EQ(TextOf(box, 9), u"(none)");
    // The selection lives in the list; CBEM_GETITEMW with -1 reads it.
    EXPECT_EQ(SendMessageW(box, CB_GETCURSEL, 0, 0), CB_ERR);
    SendMessageW(box, CB_SETCURSEL, 2, 0);
    EXPECT_EQ(SendMessageW(box, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(TextOf(box, -1), u"Music");
    // Plain combo box strings do not go in behind the items' backs.
    EXPECT_EQ(SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"x")), CB_ERR);
    EXPECT_EQ(SendMessageW(box, CB_GETCOUNT, 0, 0), 4);
}

TEST_F(AComboBoxEx, asksTheParentForCallbackTextsAndImagesEachTimeUnlessToldToKeepThem)
{
    HWND box = MakeBox();
    Insert(box, 0, 3, true);
    Insert(box, 1, 4, true);
    EXPECT_EQ(TextOf(box, 0), u"Folder 3");
    EXPECT_EQ(TextOf(box, 1), u"Folder 4");
    const int afterTwo = asked;
    EXPECT_EQ(afterTwo, 2);
    EXPECT_EQ(TextOf(box, 0), u"Folder 3");
    EXPECT_EQ(asked, 3); // asked again
    // The field shows the selected item's picture: value 3 takes the blue one.
    SendMessageW(box, CB_SETCURSEL, 0, 0);
    EXPECT_GT(PixelsOf(box, kBlue), 16 * 14);
    EXPECT_EQ(PixelsOf(box, kRed), 0);
    SendMessageW(box, CB_SETCURSEL, 1, 0);
    EXPECT_GT(PixelsOf(box, kRed), 16 * 14);
    EXPECT_EQ(PixelsOf(box, kBlue), 0);
    SavePng(RenderWindow(parent), lumiotest::ArtifactPath("comboboxex-callback.png"));
    // With CBEIF_DI_SETITEM the answer stays with the item.
    keep = true;
    EXPECT_EQ(TextOf(box, 1), u"Folder 4");
    const int kept = asked;
    EXPECT_EQ(TextOf(box, 1), u"Folder 4");
    RenderWindow(box);
    EXPECT_EQ(asked, kept);
}

TEST_F(AComboBoxEx, tellsTheParentOfEachItemThatGoesWithItsValue)
{
    HWND box = MakeBox();
    for (int i = 0; i < 4; ++i)
        Insert(box, -1, 10 + i, false, u"x");
    EXPECT_EQ(SendMessageW(box, CBEM_DELETEITEM, 1, 0), 3);
    EXPECT_EQ(deleted, (std::vector<LPARAM>{11}));
    EXPECT_EQ(SendMessageW(box, CBEM_DELETEITEM, 7, 0), CB_ERR);
    EXPECT_EQ(SendMessageW(box, CB_GETITEMDATA, 1, 0), 12);
    DestroyWindow(box);
    EXPECT_EQ(deleted, (std::vector<LPARAM>{11, 10, 12, 13}));
}

TEST_F(AComboBoxEx, reportsTheUsersChoiceAsItsOwnSelectionChange)
{
    HWND box = MakeBox();
    for (int i = 0; i < 3; ++i)
        Insert(box, -1, i, false, u"x");
    SendMessageW(box, CB_SETCURSEL, 0, 0);
    SetFocus(box);
    EXPECT_EQ(GetFocus(), reinterpret_cast<HWND>(SendMessageW(box, CBEM_GETCOMBOCONTROL, 0, 0)));
    Log().clear();
    KeyDown(VK_DOWN);
    KeyUp(VK_DOWN);
    PumpUntilIdle();
    EXPECT_EQ(SendMessageW(box, CB_GETCURSEL, 0, 0), 1);
    bool heard = false;
    for (const Logged& l : Log())
        if (l.hwnd == parent && l.msg == WM_COMMAND && LOWORD(l.wParam) == kBoxId && HIWORD(l.wParam) == CBN_SELCHANGE)
            heard = reinterpret_cast<HWND>(l.lParam) == box;
    EXPECT_TRUE(heard);
}
} // namespace
} // namespace combo_box_ex_test
