#include "Common/ui/ColorBtn.h"

#include "Common/foundation/tests/LanguageModule.h"
#include "Platform/mfc/File.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/CommonDialogs.h"
#include "UiTestSupport.h"

#include <functional>
#include <memory>
#include <numeric>

namespace color_btn_test {

namespace
{
// What to do with the pop-up once it shows: a function of its window, run
// from the activation hook (it may only post).
std::function<void(HWND)> g_onPopup;
HWND g_popup = nullptr;
RECT g_popupRect{};
win::test::Image g_popupPicture; // as it was just before it closed

LRESULT PopupHook(int code, WPARAM wParam, LPARAM)
{
    if (code == HCBT_ACTIVATE && g_onPopup)
    {
        auto hwnd = reinterpret_cast<HWND>(wParam);
        if (GetDlgItem(hwnd, CColorBtnDlg::kOtherId))
        {
            g_popup = hwnd;
            GetWindowRect(hwnd, &g_popupRect);
            g_onPopup(hwnd);
        }
    }
    if (code == HCBT_DESTROYWND && g_popup && reinterpret_cast<HWND>(wParam) == g_popup)
        g_popupPicture = win::test::RenderWindow(g_popup);
    return 0;
}

// Notes the colour its own BN_CLICKED handler finds.
class CButtonParent : public CWnd
{
public:
    CColorBtn* button = nullptr;
    std::vector<COLORREF> seen;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        const LRESULT r = CWnd::WindowProc(message, wParam, lParam);
        if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED && button)
            seen.push_back(button->currentcolor);
        return r;
    }
};

class ColorButtons : public uitest::UiTest
{
protected:
    static void SetUpTestSuite() { resources = std::make_unique<LanguageModule>(uitest::ControlsSource()); }
    static void TearDownTestSuite() { resources.reset(); }
    void SetUp() override
    {
        UiTest::SetUp();
        CColorBtnDlg::ResetTable();
        previous = AfxGetResourceHandle();
        AfxSetResourceHandle(resources->module);
        win::test::UseTestClock();
        hook = SetWindowsHookExW(WH_CBT, PopupHook, nullptr, 0);
        ASSERT_TRUE(parent.CreateEx(0, nullptr, u"parent", WS_POPUP | WS_VISIBLE, 60, 60, 200, 120, nullptr, nullptr));
        ASSERT_TRUE(button.Create(u"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(10, 10, 70, 34), &parent, 300));
        parent.button = &button;
        win::test::PumpUntilIdle();
    }
    void TearDown() override
    {
        g_onPopup = nullptr;
        g_popup = nullptr;
        UnhookWindowsHookEx(hook);
        win::SetCommonDialogAnswerer(nullptr);
        button.DestroyWindow();
        parent.DestroyWindow();
        AfxSetResourceHandle(previous);
        CColorBtnDlg::ResetTable();
        UiTest::TearDown();
    }
    // Presses far apart in time, so that two are never a double click.
    void Press()
    {
        win::test::AdvanceClock(1000);
        win::test::Click(win::test::ScreenPoint(button.m_hWnd, 20, 12));
        win::test::PumpUntilIdle();
    }
    static std::vector<int> Ranks()
    {
        return std::vector<int>(std::begin(CColorBtnDlg::used), std::end(CColorBtnDlg::used));
    }
    static bool IsPermutation()
    {
        std::vector<int> r = Ranks();
        std::sort(r.begin(), r.end());
        std::vector<int> all(20);
        std::iota(all.begin(), all.end(), 1);
        return r == all;
    }
    static std::unique_ptr<LanguageModule> resources;
    HINSTANCE previous = nullptr;
    HHOOK hook = nullptr;
    CButtonParent parent;
    CColorBtn button;
};
std::unique_ptr<LanguageModule> ColorButtons::resources;
} // namespace

TEST(TheSharedColourTable, ranksTheLastPickFirstAndMovesTheMoreRecentDown)
{
    CColorBtnDlg::ResetTable();
    const std::vector<int> initial(std::begin(CColorBtnDlg::used), std::end(CColorBtnDlg::used));
    CColorBtnDlg::UpdateRanks(0); // rank 1 already
    EXPECT_EQ(std::vector<int>(std::begin(CColorBtnDlg::used), std::end(CColorBtnDlg::used)), initial);

    CColorBtnDlg::UpdateRanks(10); // rank 20
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(CColorBtnDlg::used[i], i == 10 ? 1 : initial[i] + 1) << i;

    CColorBtnDlg::UpdateRanks(5); // rank 12 now: ranks 1..11 move down, 13..20 stay
    EXPECT_EQ(CColorBtnDlg::used[5], 1);
    EXPECT_EQ(CColorBtnDlg::used[10], 2);
    EXPECT_EQ(CColorBtnDlg::used[11], 19) << "rank 19 was above 12: unchanged";
    std::vector<int> sorted(std::begin(CColorBtnDlg::used), std::end(CColorBtnDlg::used));
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(sorted[i], i + 1);
    CColorBtnDlg::ResetTable();
}

TEST(TheSharedColourTable, storesAndLoadsEightyColourBytesThenTheRanks)
{
    CColorBtnDlg::ResetTable();
    CColorBtnDlg::colors[3] = 0x123456;
    CColorBtnDlg::UpdateRanks(3);
    const std::vector<BYTE> ranks(std::begin(CColorBtnDlg::used), std::end(CColorBtnDlg::used));
    CColorBtn button;
    CMemFile file;
    {
        CArchive store(&file, CArchive::store);
        button.Serialize(store);
        store.Close();
    }
    EXPECT_EQ(file.GetLength(), 100u);
    CColorBtnDlg::ResetTable();
    file.SeekToBegin();
    {
        CArchive load(&file, CArchive::load);
        button.Serialize(load);
    }
    EXPECT_EQ(CColorBtnDlg::colors[3], 0x123456u);
    EXPECT_EQ(std::vector<BYTE>(std::begin(CColorBtnDlg::used), std::end(CColorBtnDlg::used)), ranks);
    CColorBtnDlg::ResetTable();
}

TEST_F(ColorButtons, takeAPickedSwatchBeforeTheParentHearsOfTheClick)
{
    g_onPopup = [](HWND popup) { PostMessageW(popup, WM_COMMAND, MAKEWPARAM(5101 + 13, BN_CLICKED), 0); };
    Press();
    ASSERT_NE(g_popup, nullptr);
    EXPECT_EQ(button.currentcolor, 0x0000FFu) << "entry 13";
    ASSERT_EQ(parent.seen.size(), 1u);
    EXPECT_EQ(parent.seen[0], 0x0000FFu) << "the parent's handler runs after the pop-up";
    EXPECT_EQ(CColorBtnDlg::used[13], 1);
    EXPECT_TRUE(IsPermutation());

    // Placed under the button, left edges together.
    RECT rc{};
    button.GetWindowRect(&rc);
    EXPECT_EQ(g_popupRect.left, rc.left);
    EXPECT_EQ(g_popupRect.top, rc.bottom);

    // Every colour of the table fills a swatch.
    ASSERT_GT(g_popupPicture.width, 0);
    for (COLORREF colour : CColorBtnDlg::colors)
    {
        int count = 0;
        for (int y = 0; y < g_popupPicture.height; ++y)
            for (int x = 0; x < g_popupPicture.width; ++x)
                count += g_popupPicture.At(x, y) == colour;
        EXPECT_GE(count, 100) << std::hex << colour;
    }
    win::test::SavePng(uitest::Scaled(g_popupPicture, 3), uitest::PngPath("color-button-popup"));
}

TEST_F(ColorButtons, closeWithCancelOnAPressOutsideThePopup)
{
    button.currentcolor = RGB(1, 2, 3);
    g_onPopup = [](HWND popup) { PostMessageW(popup, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(-40, -40)); };
    Press();
    ASSERT_NE(g_popup, nullptr);
    EXPECT_FALSE(IsWindow(g_popup));
    EXPECT_EQ(button.currentcolor, RGB(1, 2, 3));
    EXPECT_EQ(Ranks(), std::vector<int>({1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 20, 18, 16, 14, 12, 10, 8, 6, 4, 2}));
}

TEST_F(ColorButtons, putAnOtherColourInPlaceOfTheLeastRecentUnlessTheTableHasIt)
{
    struct Case
    {
        COLORREF chosen;
        int index;
        COLORREF replaced; // what the entry held before
    };
    const Case cases[] = {
        {RGB(12, 34, 56), 10, 0xF0FBFF}, // the 11th entry has rank 20 at the start
        {0x808000, 6, 0x808000},         // already in the table: reused
        {RGB(99, 0, 99), 9, 0xF0CAA6},   // rank 19 at the start, 20 after the first
    };
    DWORD flags = 0;
    COLORREF chosen = 0;
    win::SetCommonDialogAnswerer([&](const win::CommonDialogRequest& request, win::CommonDialogAnswer& answer) {
        flags = request.flags;
        EXPECT_EQ(request.color, 0u) << "starts at black";
        answer.color = chosen;
        return true;
    });
    g_onPopup = [](HWND popup) { PostMessageW(popup, WM_COMMAND, MAKEWPARAM(CColorBtnDlg::kOtherId, BN_CLICKED), 0); };
    for (const Case& c : cases)
    {
        EXPECT_EQ(CColorBtnDlg::colors[c.index], c.replaced);
        chosen = c.chosen;
        Press();
        EXPECT_EQ(button.currentcolor, c.chosen);
        EXPECT_EQ(CColorBtnDlg::colors[c.index], c.chosen);
        EXPECT_EQ(CColorBtnDlg::used[c.index], 1);
        EXPECT_TRUE(IsPermutation());
        EXPECT_TRUE(flags & CC_FULLOPEN);
    }

    // Cancel in the colour dialog keeps the pop-up, which a press outside then closes.
    button.currentcolor = RGB(5, 5, 5);
    int asked = 0;
    win::SetCommonDialogAnswerer([&](const win::CommonDialogRequest&, win::CommonDialogAnswer&) {
        ++asked;
        return false;
    });
    g_onPopup = [](HWND popup) {
        PostMessageW(popup, WM_COMMAND, MAKEWPARAM(CColorBtnDlg::kOtherId, BN_CLICKED), 0);
        PostMessageW(popup, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(-40, -40));
    };
    Press();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(button.currentcolor, RGB(5, 5, 5));
}

TEST_F(ColorButtons, openAboveAButtonNearTheBottomOfTheScreen)
{
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    button.GetParent()->SetWindowPos(nullptr, 60, screenHeight - 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    win::test::PumpUntilIdle();
    g_onPopup = [](HWND popup) { PostMessageW(popup, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(-40, -40)); };
    Press();
    ASSERT_NE(g_popup, nullptr);
    RECT rc{};
    button.GetWindowRect(&rc);
    EXPECT_EQ(g_popupRect.bottom, rc.top);
    EXPECT_EQ(g_popupRect.left, rc.left);
}

TEST_F(ColorButtons, drawTheSwatchSeparatorAndArrowAndAGreyArrowWhenDisabled)
{
    button.currentcolor = RGB(200, 30, 30);
    button.Invalidate();
    win::test::PumpUntilIdle();
    const win::test::Image on = win::test::RenderWindow(button.m_hWnd);
    // 60 × 24: swatch from (5, 4), separator at 49 (grey) and 50 (white), arrow at y 11..13.
    EXPECT_EQ(on.At(20, 12), RGB(200, 30, 30));
    EXPECT_EQ(on.At(5, 4), RGB(200, 30, 30));
    EXPECT_EQ(on.At(49, 12), RGB(128, 128, 128));
    EXPECT_EQ(on.At(50, 12), RGB(255, 255, 255));
    for (int x = 52; x <= 56; ++x)
        EXPECT_EQ(on.At(x, 11), RGB(0, 0, 0)) << x;
    for (int x = 53; x <= 55; ++x)
        EXPECT_EQ(on.At(x, 12), RGB(0, 0, 0)) << x;
    EXPECT_EQ(on.At(54, 13), RGB(0, 0, 0));
    EXPECT_NE(on.At(53, 13), RGB(0, 0, 0));

    button.EnableWindow(FALSE);
    button.Invalidate();
    win::test::PumpUntilIdle();
    const win::test::Image off = win::test::RenderWindow(button.m_hWnd);
    EXPECT_NE(off.At(20, 12), RGB(200, 30, 30)) << "no swatch";
    EXPECT_EQ(off.At(52, 11), RGB(128, 128, 128));
    EXPECT_EQ(off.At(56, 11), RGB(255, 255, 255)) << "embossed";
    EXPECT_EQ(off.At(55, 12), RGB(255, 255, 255));
    EXPECT_EQ(off.At(54, 13), RGB(255, 255, 255));
    win::test::SavePng(uitest::Scaled(uitest::Row({on, off}), 4), uitest::PngPath("color-button"));
}

} // namespace color_btn_test
