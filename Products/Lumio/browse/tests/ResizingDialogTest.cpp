// The resizing dialog base: anchored controls through size changes (a
// proportional one keeps its third), the grip in the corner, the size
// limits and the scheme's colours.
#include "BrowseTestSupport.h"

#include "Common/ui/ColorScheme.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/browse/ResizingDialog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace resizing_dialog_test {

using namespace browsetest;

namespace
{
constexpr int kResults = 301;
constexpr int kCaption = 302;
constexpr int kMiddle = 303;
constexpr int kStay = 304;

// A search-like dialog: a results list that stretches, OK that moves with
// the corner, a caption at a third of the width, a label that stays.
class AnchoredDialog : public CResizingDialog
{
public:
    AnchoredDialog() : CResizingDialog(0) {}
    BOOL OnInitDialog() override
    {
        CResizingDialog::OnInitDialog();
        RECT window;
        GetWindowRect(&window);
        const int third = (window.right - window.left) / 3;
        ::SetWindowPos(::GetDlgItem(m_hWnd, kMiddle), nullptr, third, 40, 60, 20, SWP_NOZORDER);
        AddAnchor(kResults, kAnchorStretch, kAnchorStretch);
        AddAnchor(IDOK, kAnchorMove, kAnchorMove);
        AddAnchor(kMiddle, kAnchorProportional, kAnchorFixed);
        AddAnchor(kStay, kAnchorFixed, kAnchorFixed);
        return TRUE;
    }
};

win::DialogTemplate Template()
{
    win::DialogTemplate t;
    t.style = WS_POPUP | WS_VISIBLE | DS_SETFONT;
    t.cx = 240;
    t.cy = 150;
    t.fontFace = u"MS Shell Dlg";
    t.fontPoints = 8;
    auto item = [](int id, const char16_t* cls, const char16_t* text, DWORD style, short x, short y, short cx,
                   short cy) {
        win::DialogItemTemplate i;
        i.id = static_cast<UINT>(id);
        i.className = cls;
        i.text = text;
        i.style = WS_CHILD | WS_VISIBLE | style;
        i.x = x;
        i.y = y;
        i.cx = cx;
        i.cy = cy;
        return i;
    };
    t.items.push_back(item(kResults, u"ListBox", u"", WS_BORDER, 7, 40, 160, 80));
    t.items.push_back(item(IDOK, u"Button", u"OK", BS_DEFPUSHBUTTON, 180, 128, 50, 14));
    t.items.push_back(item(kCaption, u"Edit", u"words", WS_BORDER, 7, 7, 160, 12));
    t.items.push_back(item(kMiddle, u"Static", u"middle", 0, 80, 24, 40, 10));
    t.items.push_back(item(kStay, u"Static", u"stays", 0, 180, 7, 40, 10));
    return t;
}

class AResizingDialog : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        InitProcess();
        win::test::InitGui();
        EnsureColorSchemeTable();
    }
    void SetUp() override { ASSERT_TRUE(dialog.CreateIndirect(Template(), nullptr)); }
    void TearDown() override { dialog.DestroyWindow(); }
    RECT Item(int id)
    {
        RECT r;
        ::GetWindowRect(::GetDlgItem(dialog.GetSafeHwnd(), id), &r);
        ::MapWindowPoints(nullptr, dialog.GetSafeHwnd(), reinterpret_cast<POINT*>(&r), 2);
        return r;
    }
    void Resize(int width, int height)
    {
        dialog.SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
        win::test::PumpUntilIdle();
    }

    AnchoredDialog dialog;
};
} // namespace

TEST_F(AResizingDialog, movesStretchesAndKeepsProportionsThroughSizeChanges)
{
    ASSERT_TRUE(dialog.IsInitialised());
    RECT window;
    dialog.GetWindowRect(&window);
    const int w = window.right - window.left, h = window.bottom - window.top;
    const RECT results = Item(kResults), ok = Item(IDOK), middle = Item(kMiddle), stay = Item(kStay);
    ASSERT_EQ(middle.left, w / 3);

    Resize(2 * w, h + 50);
    const RECT results2 = Item(kResults), ok2 = Item(IDOK), middle2 = Item(kMiddle), stay2 = Item(kStay);
    EXPECT_EQ(results2.left, results.left);
    EXPECT_EQ(results2.right, results.right + w);
    EXPECT_EQ(results2.bottom, results.bottom + 50);
    EXPECT_EQ(ok2.left, ok.left + w);
    EXPECT_EQ(ok2.top, ok.top + 50);
    EXPECT_EQ(ok2.right - ok2.left, ok.right - ok.left);
    // A third of the doubled width (within the rounding), at its old size.
    EXPECT_NEAR(middle2.left, 2 * w / 3, 1);
    EXPECT_EQ(middle2.right - middle2.left, middle.right - middle.left);
    EXPECT_EQ(middle2.top, middle.top);
    EXPECT_TRUE(EqualRect(&stay2, &stay));
    // The grip stays in the lower right corner, every time.
    for (SIZE size : {SIZE{2 * w, h + 50}, SIZE{w + 7, h + 3}, SIZE{w, h}})
    {
        Resize(size.cx, size.cy);
        RECT client;
        dialog.GetClientRect(&client);
        const RECT grip = Item(CResizingDialog::kGripId);
        EXPECT_EQ(grip.right, client.right) << size.cx;
        EXPECT_EQ(grip.bottom, client.bottom) << size.cy;
    }
    // Back at the start, everything is where it began.
    const RECT back = Item(kMiddle);
    EXPECT_NEAR(back.left, middle.left, 1);
    const RECT resultsBack = Item(kResults);
    EXPECT_TRUE(EqualRect(&resultsBack, &results));
}

TEST_F(AResizingDialog, keepsItsTemplateSizeAsTheLeastAndCanRefuseToGrow)
{
    RECT window;
    dialog.GetWindowRect(&window);
    const SIZE least = dialog.GetMinimumSize();
    EXPECT_EQ(least.cx, window.right - window.left);
    EXPECT_EQ(least.cy, window.bottom - window.top);
    MINMAXINFO info{};
    info.ptMaxSize = POINT{4000, 3000};
    info.ptMaxTrackSize = POINT{4000, 3000};
    dialog.SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMinTrackSize.x, least.cx);
    EXPECT_EQ(info.ptMinTrackSize.y, least.cy);
    EXPECT_EQ(info.ptMaxTrackSize.y, 3000);
    // Taller forbidden: maximised and dragged, the height stays the template's.
    dialog.SetResizable(TRUE, FALSE);
    dialog.SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMaxTrackSize.x, 4000);
    EXPECT_EQ(info.ptMaxTrackSize.y, least.cy);
    EXPECT_EQ(info.ptMaxSize.y, least.cy);
}

TEST_F(AResizingDialog, paintsItselfAndItsFieldsInTheSchemeColours)
{
    const win::test::Image shot = win::test::RenderWindow(dialog.GetSafeHwnd());
    if (const char* keep = std::getenv("LUMIO_KEEP_RENDERS"))
        win::test::SavePng(shot, std::string(keep) + "/resizing-dialog.png");
    RECT client;
    dialog.GetClientRect(&client);
    EXPECT_EQ(shot.At(client.right / 2, 2), GetSchemeColor<CResizingDialog::kDialogBackgroundEntry>());
    const RECT results = Item(kResults);
    EXPECT_EQ(shot.At(results.left + 5, results.bottom - 5), GetSchemeColor<CResizingDialog::kEditBackgroundEntry>());
    // The grip is drawn in the corner; hidden, the face shows there.
    const RECT grip = Item(CResizingDialog::kGripId);
    dialog.HideGrip();
    const win::test::Image hidden = win::test::RenderWindow(dialog.GetSafeHwnd());
    bool differs = false;
    for (int y = grip.top; y < grip.bottom; ++y)
        for (int x = grip.left; x < grip.right; ++x)
        {
            differs = differs || shot.At(x, y) != hidden.At(x, y);
            EXPECT_EQ(hidden.At(x, y), GetSchemeColor<CResizingDialog::kDialogBackgroundEntry>());
        }
    EXPECT_TRUE(differs);
}

} // namespace resizing_dialog_test
