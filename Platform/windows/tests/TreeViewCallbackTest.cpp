// The tree-view control's parts that its parent supplies or watches:
// callback texts, images and children, state and overlay images, custom
// draw, label editing, the begin-drag notice, sorting by the parent's
// comparison, collapse-and-reset and items several rows high.

#include "Platform/win32/tests/TempFolder.h"
#include "Platform/windows/ImageList.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/TreeView.h"

#include "Support.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <filesystem>
#include <string>
#include <vector>

using namespace support;
using namespace win::test;

namespace TreeViewCallbackTest_test
{
// 16 x 16 pictures of one colour each, the last `clearFrom` rows and columns
// of each left transparent (magenta) when given.
HIMAGELIST SolidList(const std::vector<COLORREF>& colours, int clearFrom = 16)
{
    // Magenta marks the clear pixels, so a picture given this very colour would come out wholly
    // transparent.
    const COLORREF kMask = RGB(255, 0, 255);
    const int w = static_cast<int>(colours.size()) * 16;
    BITMAPINFO bi{};
    // The negative height makes the rows run from the top down, so row y lies y * stride bytes
    // from the start and no flipping is needed.
    bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), w, -16, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    // DIB rows are padded to whole groups of four bytes. Three colours give w = 48 and 144 bytes a
    // row, which needs no padding.
    const int stride = (w * 3 + 3) / 4 * 4;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < w; ++x)
        {
            // clearFrom is the first clear row and column. With 16 the test never holds, as x % 16
            // and y stop at 15; with 6 only the upper left 6 x 6 pixels keep their colour.
            const bool clear = x % 16 >= clearFrom || y >= clearFrom;
            const COLORREF c = clear ? kMask : colours[static_cast<std::size_t>(x / 16)];
            BYTE* p = static_cast<BYTE*>(bits) + y * stride + x * 3;
            // A 24-bit DIB stores blue first, then green, then red.
            p[0] = GetBValue(c);
            p[1] = GetGValue(c);
            p[2] = GetRValue(c);
        }
    HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 4, 4);
    // One call cuts the strip into as many 16-pixel pictures as it holds, in the order of the
    // colours. The list keeps its own copy, so the bitmap can go at once. The list itself is the
    // caller's to destroy.
    ImageList_AddMasked(list, bmp, kMask);
    DeleteObject(bmp);
    return list;
}

// Fixture with a parent window whose notifications go to whatever function the running test has
// put in `answer`. The static helpers wrap the tree messages, so a test reads as insertions,
// measurements and expectations.
class ATreeViewParent : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        parent = MakeControlParent(40, 40, 400, 400);
        // `answer` is looked up at each notification, not when the handler is installed, so a test
        // may set it after creating the tree and replace it later.
        OnNotify(parent, [this](NMHDR* hdr, LRESULT& result) {
            // Focus changes are kept from `answer`, so they can't disturb a test's counts or
            // recorded notices.
            if (hdr->code == NM_SETFOCUS || hdr->code == NM_KILLFOCUS)
                return false;
            // Calling an empty std::function throws, so a test that has set no answer must be
            // caught here.
            if (answer)
                return answer(hdr, result);
            return false;
        });
    }
    // Creates the tree as a visible child of `parent`, adding those two styles to the given ones.
    // The position is in the parent's client area.
    HWND Tree(DWORD style = TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, int w = 240, int h = 200)
    {
        // For a child window the menu argument carries the control's id, here 6.
        return CreateWindowExW(0, WC_TREEVIEWW, u"", WS_CHILD | WS_VISIBLE | style, 10, 10, w, h, parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(6)), nullptr, nullptr);
    }
    // Adds the item after its last sibling, so rows stand in the order of the calls. Returns null
    // when the tree refuses the item.
    static HTREEITEM Insert(HWND tree, HTREEITEM under, const TVITEMW& item)
    {
        TVINSERTSTRUCTW ins{};
        ins.hParent = under;
        ins.hInsertAfter = TVI_LAST;
        ins.item = item;
        return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
    }
    // Inserts an item with its own text, the data that later identifies it to the parent, and
    // state bits. No image is set.
    static HTREEITEM InsertText(HWND tree, HTREEITEM under, const char16_t* text, LPARAM data = 0, UINT state = 0)
    {
        TVITEMW item{};
        item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_STATE;
        // The structure has no const text pointer because it also serves for reading; an insertion
        // only reads through it.
        item.pszText = const_cast<LPWSTR>(text);
        item.lParam = data;
        item.state = state;
        // The mask covers the overlay index (bits 8 to 11) and the state image index (bits 12 to
        // 15) as well as flags such as TVIS_BOLD. State image 2 with overlay 1 is 0x2100.
        item.stateMask = 0xFFFF;
        return Insert(tree, under, item);
    }
    // Reads the label through the tree. For an item with LPSTR_TEXTCALLBACKW this makes the tree
    // ask the parent, so `answer` runs inside the call. Longer texts are cut to 63 characters and
    // the terminator.
    static std::u16string Text(HWND tree, HTREEITEM item)
    {
        WCHAR buffer[64] = {};
        TVITEMW tvi{};
        tvi.mask = TVIF_TEXT;
        tvi.hItem = item;
        tvi.pszText = buffer;
        tvi.cchTextMax = 64;
        SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tvi));
        return buffer;
    }
    // Client rectangle of an item: its text alone when `label` is TRUE, the whole row when FALSE.
    // The message's result is dropped, so ask only for items that are showing.
    static RECT ItemRect(HWND tree, HTREEITEM item, BOOL label)
    {
        RECT r{};
        // The message expects the item handle in the first bytes of the rectangle it will fill.
        // Copying the bytes avoids writing a handle through a RECT pointer, and on 64-bit it
        // covers both left and top.
        std::memcpy(&r, &item, sizeof item);
        SendMessageW(tree, TVM_GETITEMRECT, label, reinterpret_cast<LPARAM>(&r));
        return r;
    }
    // Takes client coordinates. The tree fills in the flags and the item, which stays null where
    // there is none.
    static TVHITTESTINFO Hit(HWND tree, int x, int y)
    {
        TVHITTESTINFO hit{POINT{x, y}, 0, nullptr};
        SendMessageW(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
        return hit;
    }
    static void Keep(const Image& image, const char* name)
    {
        SavePng(image, lumiotest::ArtifactPath(name));
    }

    HWND parent = nullptr;
    // Returns true for a notification it deals with and may set the result. The tests' functions
    // hold references to local variables, so one must not be called after those have gone.
    std::function<bool(NMHDR*, LRESULT&)> answer;
};

// Both items leave everything to the parent, which works out each answer from lParam alone: 1
// gives "Folder 1", children and image 11; 2 gives "Folder 2", no children and image 12.
TEST_F(ATreeViewParent, givesTextsImagesAndChildrenFlagsOfCallbackItems)
{
    HWND tree = Tree();
    int asked = 0;
    answer = [&](NMHDR* hdr, LRESULT&) {
        if (hdr->code != TVN_GETDISPINFOW)
            return false;
        auto* info = reinterpret_cast<NMTVDISPINFOW*>(hdr);
        ++asked;
        // The mask names the fields the tree wants. One notice may ask for several, hence separate
        // tests and no else.
        if (info->item.mask & TVIF_TEXT)
        {
            // Adding lParam to the digit zero gives one character, so this works for 0 to 9 only.
            const std::u16string text = u"Folder " + std::u16string(1, static_cast<char16_t>(u'0' + info->item.lParam));
            // Writes into the buffer the tree supplied, terminator included: "Folder 1" is 8
            // characters, so 9 units are copied.
            std::memcpy(info->item.pszText, text.c_str(), (text.size() + 1) * sizeof(char16_t));
        }
        if (info->item.mask & TVIF_CHILDREN)
            info->item.cChildren = info->item.lParam % 2;
        if (info->item.mask & TVIF_IMAGE)
            info->item.iImage = static_cast<int>(info->item.lParam) + 10;
        return true;
    };
    TVITEMW item{};
    item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_CHILDREN | TVIF_PARAM;
    item.pszText = LPSTR_TEXTCALLBACKW;
    item.iImage = I_IMAGECALLBACK;
    item.cChildren = I_CHILDRENCALLBACK;
    item.lParam = 1;
    HTREEITEM odd = Insert(tree, TVI_ROOT, item);
    item.lParam = 2;
    HTREEITEM even = Insert(tree, TVI_ROOT, item);
    EXPECT_EQ(Text(tree, odd), u"Folder 1");
    EXPECT_EQ(Text(tree, even), u"Folder 2");
    TVITEMW got{};
    got.mask = TVIF_CHILDREN | TVIF_IMAGE;
    got.hItem = even;
    SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&got));
    EXPECT_EQ(got.cChildren, 0);
    EXPECT_EQ(got.iImage, 12);
    // The parent's children flag decides whether an item opens.
    EXPECT_TRUE(SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(odd)));
    // Neither item has real children. Only the answers differ, 1 % 2 = 1 and 2 % 2 = 0.
    EXPECT_FALSE(SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(even)));
    // Painting asks again each time.
    const int before = asked;
    RenderWindow(tree);
    EXPECT_GT(asked, before);
}

TEST_F(ATreeViewParent, drawsStateAndOverlayImagesAndHitsTheStateImage)
{
    HWND tree = Tree(TVS_HASBUTTONS | TVS_LINESATROOT);
    const COLORREF kRed = RGB(220, 0, 0), kGreen = RGB(0, 170, 0), kBlue = RGB(0, 0, 210), kWhite = RGB(250, 250, 250);
    // State image index 0 means "none", so the white picture at 0 only fills the place; 1 is red
    // and 2 is green.
    HIMAGELIST states = SolidList({kWhite, kRed, kGreen});
    HIMAGELIST images = SolidList({kWhite});
    // Overlay 1: a blue picture whose lower right part is transparent.
    HIMAGELIST overlayStrip = SolidList({kBlue}, 6);
    // The icon carries the strip's mask with it, so the clear part is still clear once the picture
    // joins `images`.
    HICON blue = ImageList_GetIcon(overlayStrip, 0, ILD_NORMAL);
    // An index of -1 appends. The list already holds the white picture at 0, so the new one
    // becomes 1.
    const int overlayImage = ImageList_ReplaceIcon(images, -1, blue);
    ASSERT_EQ(overlayImage, 1);
    // Overlays are chosen by a small number of their own, not by image index; this ties overlay 1
    // to image 1.
    ASSERT_TRUE(ImageList_SetOverlayImage(images, overlayImage, 1));
    SendMessageW(tree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(images));
    SendMessageW(tree, TVM_SETIMAGELIST, TVSIL_STATE, reinterpret_cast<LPARAM>(states));
    EXPECT_EQ(reinterpret_cast<HIMAGELIST>(SendMessageW(tree, TVM_GETIMAGELIST, TVSIL_STATE, 0)), states);
    HTREEITEM ticked = InsertText(tree, TVI_ROOT, u"Ticked", 0, INDEXTOSTATEIMAGEMASK(2) | INDEXTOOVERLAYMASK(1));
    HTREEITEM plain = InsertText(tree, TVI_ROOT, u"Plain", 0, 0);
    const RECT tickedLabel = ItemRect(tree, ticked, TRUE);
    const RECT plainLabel = ItemRect(tree, plain, TRUE);
    // The state image takes its own place left of the icon.
    EXPECT_EQ(tickedLabel.left - plainLabel.left, 16);
    const int mid = (tickedLabel.top + tickedLabel.bottom) / 2;
    const int stateX = tickedLabel.left - 19 - 8; // the state image's middle (icon 16 + 3 to its right)
    EXPECT_EQ(Hit(tree, stateX, mid).flags, static_cast<UINT>(TVHT_ONITEMSTATEICON));
    // The icon spans 19 to 3 pixels left of the label, so 10 to the left falls well inside it.
    EXPECT_EQ(Hit(tree, tickedLabel.left - 10, mid).flags, static_cast<UINT>(TVHT_ONITEMICON));
    Image image = RenderWindow(tree);
    Keep(image, "treeview-states.png");
    EXPECT_EQ(image.At(stateX, tickedLabel.top + 8), kGreen);
    const int iconX = tickedLabel.left - 19;
    // Offset (2, 3) lies in the overlay's coloured 6 x 6 corner and (13, 13) outside it. The plain
    // item, checked at (2, 3) too, shows the icon there because it has no overlay.
    EXPECT_EQ(image.At(iconX + 2, tickedLabel.top + 3), kBlue);   // the overlay over the icon
    EXPECT_EQ(image.At(iconX + 13, tickedLabel.top + 13), kWhite); // the icon where the overlay is clear
    EXPECT_EQ(image.At(plainLabel.left - 19 + 2, plainLabel.top + 3), kWhite);
    // The state follows TVM_SETITEMW.
    TVITEMW change{};
    change.mask = TVIF_STATE;
    change.hItem = ticked;
    change.state = INDEXTOSTATEIMAGEMASK(1);
    // The mask limits the change to the state image bits, so the overlay and the other state stay
    // as they were.
    change.stateMask = TVIS_STATEIMAGEMASK;
    SendMessageW(tree, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&change));
    EXPECT_EQ(RenderWindow(tree).At(stateX, tickedLabel.top + 8), kRed);
    // The tree goes first because it uses the two lists without owning them; the test must destroy
    // them itself.
    DestroyWindow(tree);
    ImageList_Destroy(states);
    ImageList_Destroy(images);
    ImageList_Destroy(overlayStrip);
    DestroyIcon(blue);
}

// Each custom draw stage has to be asked for by the one before. The answer requests item notices
// at the start and a post-paint notice for each item, and records every stage it is sent.
TEST_F(ATreeViewParent, letsTheParentColourItemsAndDrawAfterThem)
{
    HWND tree = Tree();
    HTREEITEM first = InsertText(tree, TVI_ROOT, u"First", 1);
    HTREEITEM second = InsertText(tree, TVI_ROOT, u"Second", 2);
    const COLORREF kBack = RGB(0, 128, 0), kMark = RGB(0, 0, 255);
    std::vector<DWORD> stages;
    answer = [&](NMHDR* hdr, LRESULT& result) {
        if (hdr->code != NM_CUSTOMDRAW)
            return false;
        auto* cd = reinterpret_cast<NMTVCUSTOMDRAW*>(hdr);
        stages.push_back(cd->nmcd.dwDrawStage);
        // Without this result the tree would send no item stages and the colours below would never
        // be set.
        if (cd->nmcd.dwDrawStage == CDDS_PREPAINT)
            result = CDRF_NOTIFYITEMDRAW;
        else if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT)
        {
            // The item is known by the data it was inserted with; 2 is the second one. The first
            // keeps the tree's own colours.
            if (cd->nmcd.lItemlParam == 2)
                cd->clrTextBk = kBack;
            result = CDRF_NOTIFYPOSTPAINT;
        }
        else if (cd->nmcd.dwDrawStage == CDDS_ITEMPOSTPAINT && cd->nmcd.lItemlParam == 1)
        {
            HBRUSH brush = CreateSolidBrush(kMark);
            // A 3 x 3 mark in the row's upper left corner. Drawn after the item, it can't be
            // painted over by it.
            RECT r{cd->nmcd.rc.left, cd->nmcd.rc.top, cd->nmcd.rc.left + 3, cd->nmcd.rc.top + 3};
            FillRect(cd->nmcd.hdc, &r, brush);
            DeleteObject(brush);
            result = CDRF_DODEFAULT;
        }
        return true;
    };
    Image image = RenderWindow(tree);
    Keep(image, "treeview-customdraw.png");
    const RECT secondLabel = ItemRect(tree, second, TRUE);
    const RECT firstRow = ItemRect(tree, first, FALSE);
    // Taken near the label's right edge, to meet the background and not a letter.
    EXPECT_EQ(image.At(secondLabel.right - 2, secondLabel.top + 2), kBack);
    EXPECT_EQ(image.At(firstRow.left + 1, firstRow.top + 1), kMark);
    EXPECT_EQ(stages.front(), static_cast<DWORD>(CDDS_PREPAINT));
    // Two items and one painting give exactly two of each; a second paint pass would double the
    // counts.
    EXPECT_EQ(std::count(stages.begin(), stages.end(), static_cast<DWORD>(CDDS_ITEMPREPAINT)), 2);
    EXPECT_EQ(std::count(stages.begin(), stages.end(), static_cast<DWORD>(CDDS_ITEMPOSTPAINT)), 2);
}

// A bold item (TVIS_BOLD) is measured and drawn in the bold form of the
// tree's font: its label is wider and darker than the same text's plain
// one. A font the parent selects in an item's prepaint (CDRF_NEWFONT) is
// the one its label is drawn in.
TEST_F(ATreeViewParent, drawsABoldItemInTheBoldFontAndAnItemInTheFontItsPrepaintChose)
{
    HWND tree = Tree();
    HTREEITEM plain = InsertText(tree, TVI_ROOT, u"Harbour walks", 1);
    HTREEITEM bold = InsertText(tree, TVI_ROOT, u"Harbour walks", 2, TVIS_BOLD);
    HTREEITEM chosen = InsertText(tree, TVI_ROOT, u"Harbour walks", 3);
    LOGFONTW big{};
    // A negative height asks for the height of the characters, here 22 pixels, without the
    // internal leading.
    big.lfHeight = -22;
    std::u16string face = u"DejaVu Sans";
    // The structure was zeroed and the name has 11 of the 32 places, so the terminator is already
    // there.
    std::copy(face.begin(), face.end(), big.lfFaceName);
    HFONT bigFont = CreateFontIndirectW(&big);
    answer = [&](NMHDR* hdr, LRESULT& result) {
        if (hdr->code != NM_CUSTOMDRAW)
            return false;
        auto* cd = reinterpret_cast<NMTVCUSTOMDRAW*>(hdr);
        if (cd->nmcd.dwDrawStage == CDDS_PREPAINT)
            result = CDRF_NOTIFYITEMDRAW;
        else if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT && cd->nmcd.lItemlParam == 3)
        {
            SelectObject(cd->nmcd.hdc, bigFont);
            // Tells the tree that the font in the device context has changed. `bigFont` must
            // outlive the painting, so it is deleted after the tree.
            result = CDRF_NEWFONT;
        }
        else
            result = CDRF_DODEFAULT;
        return true;
    };
    const Image image = RenderWindow(tree);
    Keep(image, "treeview-bold.png");
    // The ink of a label: how many dark pixels, and how many rows hold any.
    struct Ink
    {
        int pixels = 0;
        int rows = 0;
    };
    // Counts over the item's whole row in the one picture rendered above, so it doesn't see later
    // changes to the tree. A pixel is dark when its channels add up to less than 300, so (90, 90,
    // 90) counts and (110, 110, 110) does not.
    const auto inkOf = [&](HTREEITEM item) {
        const RECT r = ItemRect(tree, item, FALSE);
        Ink ink;
        for (int y = r.top; y < r.bottom; ++y)
        {
            bool any = false;
            for (int x = r.left; x < r.right; ++x)
                if (const COLORREF c = image.At(x, y); GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 100)
                    ++ink.pixels, any = true;
            ink.rows += any ? 1 : 0;
        }
        return ink;
    };
    const RECT plainLabel = ItemRect(tree, plain, TRUE), boldLabel = ItemRect(tree, bold, TRUE);
    EXPECT_GT(boldLabel.right - boldLabel.left, plainLabel.right - plainLabel.left) << "measured in bold";
    // Asks for over a tenth more ink, so slight differences in smoothing don't pass as bold: 200
    // plain pixels would need more than 220.
    EXPECT_GT(inkOf(bold).pixels, inkOf(plain).pixels * 11 / 10) << "drawn in bold";
    EXPECT_GT(inkOf(chosen).rows, inkOf(plain).rows) << "drawn in the prepaint's larger font";
    // Bold taken off again: as plain as the first.
    TVITEMW off{};
    off.mask = TVIF_STATE;
    off.hItem = bold;
    off.state = 0;
    // Only the bold bit is in the mask; with a state of 0 that clears it and touches nothing else.
    off.stateMask = TVIS_BOLD;
    SendMessageW(tree, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&off));
    const RECT unbolded = ItemRect(tree, bold, TRUE);
    EXPECT_EQ(unbolded.right - unbolded.left, plainLabel.right - plainLabel.left);
    DestroyWindow(tree);
    DeleteObject(bigFont);
}

// Each case opens the editor by message, types over the text and ends with a key. The parent's
// result for the end notice then decides what the item keeps.
TEST_F(ATreeViewParent, editsALabelAndKeepsTheTextOnlyWhenTheParentTakesIt)
{
    struct Case
    {
        const char* what;
        int key;
        BOOL take;
        const char16_t* expected;
        bool cancelled;
    };
    // The Escape case has a parent willing to accept, which shows that cancelling keeps the old
    // text whatever the parent answers.
    const Case cases[] = {
        {"Enter, taken", VK_RETURN, TRUE, u"Holiday", false},
        {"Enter, refused", VK_RETURN, FALSE, u"Photo", false},
        {"Escape", VK_ESCAPE, TRUE, u"Photo", true},
    };
    for (const Case& c : cases)
    {
        HWND tree = Tree(TVS_HASBUTTONS | TVS_EDITLABELS);
        HTREEITEM item = InsertText(tree, TVI_ROOT, u"Photo", 5);
        bool began = false, ended = false, gotNull = false;
        std::u16string gotText;
        answer = [&](NMHDR* hdr, LRESULT& result) {
            auto* info = reinterpret_cast<NMTVDISPINFOW*>(hdr);
            if (hdr->code == TVN_BEGINLABELEDITW)
            {
                began = info->item.hItem == item && info->item.lParam == 5;
                // FALSE lets the editing go ahead; a nonzero result refuses it.
                result = FALSE;
                return true;
            }
            if (hdr->code == TVN_ENDLABELEDITW)
            {
                ended = true;
                gotNull = info->item.pszText == nullptr;
                // Null means the edit was cancelled, and a string can't be built from it.
                // Otherwise the text is copied, since the pointer belongs to the notification.
                if (info->item.pszText)
                    gotText = info->item.pszText;
                result = c.take;
                return true;
            }
            return false;
        };
        // The begin notice arrives during this call, so `began` can be checked as soon as it
        // returns.
        HWND edit = reinterpret_cast<HWND>(SendMessageW(tree, TVM_EDITLABELW, 0, reinterpret_cast<LPARAM>(item)));
        ASSERT_NE(edit, nullptr) << c.what;
        EXPECT_TRUE(began) << c.what;
        EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(tree, TVM_GETEDITCONTROL, 0, 0)), edit);
        // The keys below are meant for the editor, so it must have the focus by now.
        EXPECT_EQ(GetFocus(), edit);
        SetWindowTextW(edit, u"Holiday");
        KeyDown(c.key);
        KeyUp(c.key);
        PumpUntilIdle();
        EXPECT_TRUE(ended) << c.what;
        EXPECT_EQ(gotNull, c.cancelled) << c.what;
        if (!c.cancelled)
            EXPECT_EQ(gotText, u"Holiday") << c.what;
        EXPECT_EQ(Text(tree, item), c.expected) << c.what;
        EXPECT_FALSE(IsWindow(edit)) << c.what;
        EXPECT_EQ(SendMessageW(tree, TVM_GETEDITCONTROL, 0, 0), 0) << c.what;
        // The function refers to this round's variables, so it is taken away before destroying the
        // tree can send more notices.
        answer = nullptr;
        DestroyWindow(tree);
    }
    // A parent that refuses the beginning gets no editor.
    HWND tree = Tree();
    HTREEITEM item = InsertText(tree, TVI_ROOT, u"Locked");
    answer = [&](NMHDR* hdr, LRESULT& result) {
        result = hdr->code == TVN_BEGINLABELEDITW;
        return hdr->code == TVN_BEGINLABELEDITW;
    };
    EXPECT_EQ(SendMessageW(tree, TVM_EDITLABELW, 0, reinterpret_cast<LPARAM>(item)), 0);
}

// Runs each button with and without TVS_DISABLEDRAGDROP: press, a move too short to count, a
// longer move, release. The queue is emptied between steps so each is handled by itself.
TEST_F(ATreeViewParent, announcesADragOfAnItemOnceThePointerHasMovedFarEnough)
{
    struct Case
    {
        win::test::Button button;
        DWORD extra;
        UINT code; // 0: no drag
    };
    const Case cases[] = {
        {win::test::Button::Left, 0, TVN_BEGINDRAGW},
        {win::test::Button::Left, TVS_DISABLEDRAGDROP, 0},
        {win::test::Button::Right, 0, TVN_BEGINRDRAGW},
        {win::test::Button::Right, TVS_DISABLEDRAGDROP, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.button)) + " " + std::to_string(c.extra));
        HWND tree = Tree(TVS_HASBUTTONS | c.extra);
        // A row above the dragged one, so that naming the first item by default would not pass.
        InsertText(tree, TVI_ROOT, u"Still");
        HTREEITEM moved = InsertText(tree, TVI_ROOT, u"Dragged");
        std::vector<HTREEITEM> dragged;
        std::vector<UINT> codes;
        POINT dragPoint{};
        answer = [&](NMHDR* hdr, LRESULT&) {
            if (hdr->code != TVN_BEGINDRAGW && hdr->code != TVN_BEGINRDRAGW)
                return false;
            auto* nm = reinterpret_cast<NMTREEVIEWW*>(hdr);
            dragged.push_back(nm->itemNew.hItem);
            codes.push_back(hdr->code);
            dragPoint = nm->ptDrag;
            return true;
        };
        int menus = 0;
        // Counts the menu requests that reach the parent and returns false, so it only watches. It
        // refers to this round's variables and is popped at the end of the round.
        Reactions().push_back([&](HWND h, UINT msg, WPARAM, LPARAM, LRESULT&) {
            menus += h == parent && msg == WM_CONTEXTMENU;
            return false;
        });
        const RECT label = ItemRect(tree, moved, TRUE);
        const POINT press{label.left + 4, (label.top + label.bottom) / 2};
        MouseDown(ScreenPoint(tree, press.x, press.y), c.button);
        PumpUntilIdle();
        MouseMove(ScreenPoint(tree, press.x + 1, press.y));
        PumpUntilIdle();
        EXPECT_TRUE(dragged.empty()) << "within the drag distance";
        // Goes past the system's drag distance by 6 pixels, whatever that distance is.
        MouseMove(ScreenPoint(tree, press.x + GetSystemMetrics(SM_CXDRAG) + 6, press.y + 8));
        PumpUntilIdle();
        MouseUp(ScreenPoint(tree, press.x + GetSystemMetrics(SM_CXDRAG) + 6, press.y + 8), c.button);
        PumpUntilIdle();
        if (!c.code)
        {
            EXPECT_TRUE(dragged.empty());
        }
        else
        {
            ASSERT_EQ(dragged.size(), 1u);
            EXPECT_EQ(dragged[0], moved);
            EXPECT_EQ(codes[0], c.code);
            // The notice gives the point where the button went down, not where the pointer was
            // when the drag was recognised.
            EXPECT_EQ(dragPoint.x, press.x);
            EXPECT_EQ(dragPoint.y, press.y);
        }
        // A right button's release asks for the menu unless it ended a drag.
        EXPECT_EQ(menus, c.button == win::test::Button::Right && !c.code ? 1 : 0);
        if (c.button == win::test::Button::Right && c.code)
        {
            // The next right click, without a drag, asks again.
            MouseDown(ScreenPoint(tree, press.x, press.y), c.button);
            MouseUp(ScreenPoint(tree, press.x, press.y), c.button);
            PumpUntilIdle();
            // The dragging release added nothing, so the count goes from 0 to 1 with this click.
            EXPECT_EQ(menus, 1);
        }
        answer = nullptr;
        Reactions().pop_back();
        DestroyWindow(tree);
    }
}

// Compares the items' lParam values, with the third argument setting the direction. With sign 1,
// comparing 2 and 7 gives 1, so 7 comes first; -1 would sort upwards. Equal values give 0.
int Descending(LPARAM a, LPARAM b, LPARAM sign) { return a < b ? static_cast<int>(sign) : a > b ? -static_cast<int>(sign) : 0; }

TEST_F(ATreeViewParent, sortsByTheParentsComparisonCollapsesWithResetAndHasTallItems)
{
    HWND tree = Tree(TVS_HASBUTTONS);
    HTREEITEM top = InsertText(tree, TVI_ROOT, u"Top");
    // The values are out of order, and the repeated 4 makes the comparison meet equal items.
    for (LPARAM v : {2, 7, 4, 4})
        InsertText(tree, top, (u"n" + std::u16string(1, static_cast<char16_t>(u'0' + v))).c_str(), v);
    // The last member is handed to each comparison unchanged and arrives as `sign`.
    TVSORTCB sort{top, &Descending, 1};
    ASSERT_TRUE(SendMessageW(tree, TVM_SORTCHILDRENCB, 0, reinterpret_cast<LPARAM>(&sort)));
    std::vector<LPARAM> order;
    // Walks from the first child to each next sibling until the tree returns null, collecting the
    // data in displayed order.
    for (HTREEITEM c = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(top)));
         c; c = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(c))))
    {
        TVITEMW got{};
        got.mask = TVIF_PARAM;
        got.hItem = c;
        SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&got));
        order.push_back(got.lParam);
    }
    EXPECT_EQ(order, (std::vector<LPARAM>{7, 4, 4, 2}));

    // An item three rows high pushes the next one down by three rows and is
    // hit anywhere in them.
    HTREEITEM after = InsertText(tree, TVI_ROOT, u"After");
    TVITEMW tall{};
    tall.mask = TVIF_INTEGRAL;
    tall.hItem = top;
    tall.iIntegral = 3;
    SendMessageW(tree, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&tall));
    const int rowHeight = static_cast<int>(SendMessageW(tree, TVM_GETITEMHEIGHT, 0, 0));
    ASSERT_GT(rowHeight, 0);
    // Top is still collapsed, so After is the very next item. With rows of 20 pixels it starts at
    // 60, and the point tested below, y = 42, is in Top's third row.
    EXPECT_EQ(ItemRect(tree, after, FALSE).top, 3 * rowHeight);
    EXPECT_EQ(Hit(tree, 30, 2 * rowHeight + 2).hItem, top);
    tall.mask = TVIF_INTEGRAL;
    // Cleared first, so the 3 expected below can only have come from the tree.
    tall.iIntegral = 0;
    SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tall));
    EXPECT_EQ(tall.iIntegral, 3);

    // Opened first, so that the collapse has an open item to close and state bits to clear.
    ASSERT_TRUE(SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(top)));
    int deleted = 0;
    // Set only now, so it counts just the deletions that the collapse causes.
    answer = [&](NMHDR* hdr, LRESULT&) {
        deleted += hdr->code == TVN_DELETEITEMW;
        return hdr->code == TVN_DELETEITEMW;
    };
    // The reset flag works only together with TVE_COLLAPSE; it deletes the children instead of
    // hiding them.
    ASSERT_TRUE(SendMessageW(tree, TVM_EXPAND, TVE_COLLAPSE | TVE_COLLAPSERESET, reinterpret_cast<LPARAM>(top)));
    EXPECT_EQ(deleted, 4);
    EXPECT_EQ(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(top)), 0);
    // The expanded-once bit must go as well, because while it is set the tree doesn't notify the
    // parent of an expansion, and the parent couldn't fill the item again.
    EXPECT_EQ(SendMessageW(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(top), TVIS_EXPANDED | TVIS_EXPANDEDONCE), 0);
    // Six items less the four children leaves Top and After.
    EXPECT_EQ(SendMessageW(tree, TVM_GETCOUNT, 0, 0), 2);
}
} // namespace TreeViewCallbackTest_test
