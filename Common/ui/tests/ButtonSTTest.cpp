#include "Common/ui/ButtonST.h"

#include "Common/foundation/tests/LanguageModule.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/DesktopOpen.h"
#include "Platform/windows/Menu.h"
#include "Platform/windows/Sound.h"
#include "UiTestSupport.h"

#include <array>

namespace button_st_test {

namespace
{
const UINT IDC_BUTTON = 300, IDC_OTHER = 301, ID_EXPORT_JPEG = 801, ID_EXPORT_PNG = 802;
const UINT IDR_EXPORT_MENU = 800, IDR_EXPORT_TOOLBAR = 810;

// A square icon: the top-left quarter black, the rest one colour.
HICON TwoToneIcon(int size, COLORREF color)
{
    BITMAPINFO bi{};
    bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), size, -size, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            static_cast<DWORD*>(bits)[y * size + x] =
                x < size / 2 && y < size / 2 ? 0 : (GetRValue(color) << 16) | (GetGValue(color) << 8) | GetBValue(color);
    HBITMAP mask = CreateBitmap(size, size, 1, 1, nullptr);
    ICONINFO info{TRUE, 0, 0, mask, bmp};
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(bmp);
    DeleteObject(mask);
    return icon;
}

COLORREF IconPixel(HICON icon, int x, int y)
{
    ICONINFO info{};
    GetIconInfo(icon, &info);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, info.hbmColor);
    COLORREF c = GetPixel(dc, x, y);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return c;
}

class CRecordingParent : public CWnd
{
public:
    std::vector<UINT> commands;
    int clicks = 0;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        if (HIWORD(wParam) == BN_CLICKED && lParam)
            ++clicks;
        else
            commands.push_back(LOWORD(wParam));
        return CWnd::OnCommand(wParam, lParam);
    }
};

class AnOwnerDrawnButton : public uitest::UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        ASSERT_TRUE(parent.CreateEx(0, nullptr, u"parent", WS_POPUP | WS_VISIBLE, 40, 40, 300, 120, nullptr, nullptr));
        previousSound = win::SetSoundPlayer([this](const win::SoundRequest& r) {
            sounds.push_back(r.name);
            return true;
        });
        previousOpener = win::SetDesktopOpener([this](const std::u16string& url) {
            opened.push_back(url);
            return true;
        });
        win::test::MouseMove(POINT{0, 0});
        win::test::PumpUntilIdle();
    }
    void TearDown() override
    {
        win::SetSoundPlayer(previousSound);
        win::SetDesktopOpener(previousOpener);
        win::SetPopupMenuAnswerer(nullptr);
        if (parent.m_hWnd)
            parent.DestroyWindow();
        UiTest::TearDown();
    }
    void Make(CButtonST& button, DWORD style = BS_PUSHBUTTON, const char16_t* text = u"Export",
              CRect rect = CRect(10, 10, 110, 40), UINT id = IDC_BUTTON)
    {
        ASSERT_TRUE(button.Create(text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, rect, &parent, id));
        win::test::PumpUntilIdle();
    }
    POINT Centre(const CButtonST& b) const
    {
        CRect r;
        ::GetClientRect(b.m_hWnd, &r);
        return win::test::ScreenPoint(b.m_hWnd, r.Width() / 2, r.Height() / 2);
    }
    CRecordingParent parent;
    std::vector<std::u16string> sounds, opened;
    win::SoundPlayer previousSound;
    win::DesktopOpener previousOpener;
};
} // namespace

TEST_F(AnOwnerDrawnButton, becomesOwnerDrawnAndKeepsWhatKindOfButtonItWas)
{
    struct Case
    {
        DWORD style;
        bool isDefault, isCheckBox;
    } cases[] = {{BS_PUSHBUTTON, false, false}, {BS_DEFPUSHBUTTON, true, false}, {BS_AUTOCHECKBOX, false, true},
                 {BS_CHECKBOX, false, true}};
    for (const auto& c : cases)
    {
        // Attached after the fact, as a dialog's button is.
        HWND raw = CreateWindowExW(0, u"Button", u"x", WS_CHILD | WS_VISIBLE | c.style, 0, 0, 50, 20, parent.m_hWnd,
                                   nullptr, nullptr, nullptr);
        CButtonST button;
        ASSERT_TRUE(button.SubclassWindow(raw));
        EXPECT_EQ(button.GetStyle() & BS_TYPEMASK, static_cast<DWORD>(BS_OWNERDRAW)) << c.style;
        EXPECT_EQ(button.IsDefaultButton() != 0, c.isDefault) << c.style;
        const LRESULT code = button.SendMessage(WM_GETDLGCODE);
        EXPECT_EQ((code & DLGC_DEFPUSHBUTTON) != 0, c.isDefault);
        // BM_SETCHECK: only a check box takes it, 2 checks.
        button.SendMessage(BM_SETCHECK, BST_INDETERMINATE);
        EXPECT_EQ(button.SendMessage(BM_GETCHECK) == 1, c.isCheckBox) << c.style;
        button.SendMessage(BM_SETCHECK, 7);
        EXPECT_EQ(button.GetCheck(), 0);
        button.DestroyWindow();
    }
    // BM_SETSTYLE sets or clears the default and stays owner-drawn.
    CButtonST button;
    Make(button);
    button.SendMessage(BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    EXPECT_TRUE(button.IsDefaultButton());
    EXPECT_EQ(button.GetStyle() & BS_TYPEMASK, static_cast<DWORD>(BS_OWNERDRAW));
    button.SendMessage(BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    EXPECT_FALSE(button.IsDefaultButton());
}

TEST_F(AnOwnerDrawnButton, derivesDarkerAndGreyOutIconsPixelForPixel)
{
    const COLORREF color = RGB(200, 100, 40);
    struct Case
    {
        HICON code;
        COLORREF expected;
    } cases[] = {{kDerivedDarkerIcon, RGB(150, 75, 30)}, {kDerivedGreyIcon, RGB(123, 123, 123)}};
    for (const auto& c : cases)
    {
        CButtonST button;
        Make(button);
        HICON in = TwoToneIcon(16, color);
        ASSERT_EQ(button.SetIcons(in, c.code), kButtonStOk);
        ASSERT_NE(button.GetOutIcon(), nullptr);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
            {
                const bool black = x < 8 && y < 8;
                ASSERT_EQ(IconPixel(button.GetOutIcon(), x, y), black ? RGB(0, 0, 0) : c.expected) << x << "," << y;
            }
        EXPECT_EQ(IconPixel(button.GetInIcon(), 12, 12), color) << "the in icon is left alone";
    }
}

TEST_F(AnOwnerDrawnButton, shiftsStateColoursByOneCommonStepAndRefusesBadArguments)
{
    CButtonST button;
    struct Case
    {
        COLORREF from;
        int step;
        COLORREF to;
    } cases[] = {{RGB(200, 10, 10), 100, RGB(255, 65, 65)}, {RGB(30, 100, 200), -50, RGB(0, 70, 170)},
                 {RGB(10, 20, 30), 5, RGB(15, 25, 35)},      {RGB(255, 0, 128), 10, RGB(255, 0, 128)}};
    for (const auto& c : cases)
    {
        button.SetStateColor(kFaceRest, c.from, FALSE);
        EXPECT_EQ(button.ShiftStateColor(kFaceRest, c.step, FALSE), kButtonStOk);
        COLORREF out = 0;
        button.GetStateColor(kFaceRest, &out);
        EXPECT_EQ(out, c.to) << c.step;
    }
    EXPECT_EQ(button.ShiftStateColor(kFaceRest, 256, FALSE), kButtonStBadParameter);
    EXPECT_EQ(button.ShiftStateColor(6, 1, FALSE), kButtonStBadIndex);
    EXPECT_EQ(button.SetStateColor(6, 0, FALSE), kButtonStBadIndex);
    EXPECT_EQ(button.SetAlignment(4, FALSE), kButtonStBadAlignment);
    EXPECT_EQ(button.SetPressedStyle(2, FALSE), kButtonStBadPressedStyle);
    EXPECT_EQ(button.SetPressedStyle(kPressedDownMore, FALSE), kButtonStOk);
    EXPECT_EQ(button.GetPressedOffset().y, 2);
    EXPECT_EQ(button.RefreshBackground(nullptr), kButtonStBadParameter);
}

TEST_F(AnOwnerDrawnButton, hoversAndSoundsOnlyInFlatMode)
{
    uitest::WaveFile wave;
    const std::u16string hoverWave = wave.Name();
    for (BOOL flat : {TRUE, FALSE})
    {
        CButtonST button;
        Make(button);
        button.SetFlatMode(flat);
        ASSERT_EQ(button.SetSound(hoverWave.c_str()), kButtonStOk);
        sounds.clear();
        const COLORREF hoverFace = RGB(255, 200, 0), restFace = RGB(0, 120, 255);
        button.SetStateColor(kFaceHover, hoverFace);
        button.SetStateColor(kFaceRest, restFace);
        win::test::MouseMove(Centre(button));
        win::test::PumpUntilIdle();
        EXPECT_EQ(button.IsMouseOver() != 0, flat != 0);
        auto hovered = win::test::RenderWindow(button.m_hWnd);
        EXPECT_EQ(hovered.At(50, 20), flat ? hoverFace : restFace);
        EXPECT_EQ(sounds.size(), flat ? 1u : 0u) << "the hover sound";
        win::test::MouseMove(POINT{0, 0});
        win::test::PumpUntilIdle();
        EXPECT_FALSE(button.IsMouseOver());
        EXPECT_EQ(win::test::RenderWindow(button.m_hWnd).At(50, 20), restFace);
        button.DestroyWindow();
    }
}

TEST_F(AnOwnerDrawnButton, handsTheFocusOnWhenDisabled)
{
    CButtonST first, second;
    Make(first, BS_PUSHBUTTON, u"First", CRect(10, 10, 100, 40), IDC_BUTTON);
    Make(second, BS_PUSHBUTTON, u"Second", CRect(110, 10, 200, 40), IDC_OTHER);
    first.SetFocus();
    ASSERT_EQ(::GetFocus(), first.m_hWnd);
    first.EnableWindow(FALSE);
    EXPECT_EQ(::GetFocus(), second.m_hWnd);
}

TEST_F(AnOwnerDrawnButton, onlyTogglesAsACheckBoxEvenWithAMenuAndAUrl)
{
    LanguageModule resources("menu 800\n  popup \"Export\"\n    item 801 \"&JPEG\"\n    item 802 \"&PNG\"\n  end\nend\n");
    HINSTANCE previous = AfxGetResourceHandle();
    AfxSetResourceHandle(resources.module);
    CButtonST button;
    Make(button, BS_AUTOCHECKBOX, u"Check");
    ASSERT_EQ(button.SetMenu(IDR_EXPORT_MENU, parent.m_hWnd), kButtonStOk);
    button.SetUrl(u"https://example.org/");
    int menus = 0;
    win::SetPopupMenuAnswerer([&](const win::PopupMenuRequest&) {
        ++menus;
        return 0;
    });
    win::test::Click(Centre(button));
    uitest::PumpAsProgram();
    EXPECT_EQ(button.GetCheck(), 1);
    win::test::Click(Centre(button));
    uitest::PumpAsProgram();
    EXPECT_EQ(button.GetCheck(), 0);
    EXPECT_EQ(menus, 0);
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(parent.clicks, 2) << "the parent hears of each click";
    button.DestroyWindow();
    AfxSetResourceHandle(previous);
}

TEST_F(AnOwnerDrawnButton, postsTheMenuChoiceToItsOwnerAfterTellingTheCallback)
{
    LanguageModule resources("menu 800\n  popup \"Export\"\n    item 801 \"&JPEG\"\n    item 802 \"&PNG\"\n  end\nend\n");
    HINSTANCE previous = AfxGetResourceHandle();
    AfxSetResourceHandle(resources.module);
    CButtonST button;
    Make(button);
    ASSERT_EQ(button.SetMenu(IDR_EXPORT_MENU, parent.m_hWnd), kButtonStOk);
    EXPECT_EQ(button.SetMenu(999, parent.m_hWnd), kButtonStBadResource);
    ASSERT_EQ(button.SetMenu(IDR_EXPORT_MENU, parent.m_hWnd), kButtonStOk);
    HMENU told = nullptr;
    UINT callbackMessage = RegisterWindowMessageW(u"LumioTestMenuOpens");
    HWND listener = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    made.push_back(listener);
    button.SetMenuCallback(listener, callbackMessage, 42);
    WNDPROC staticProc = nullptr;
    static HMENU* toldPtr;
    static UINT callbackMsg;
    static LPARAM callbackParam;
    toldPtr = &told;
    callbackMsg = callbackMessage;
    staticProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
        listener, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            if (m == callbackMsg)
            {
                *toldPtr = reinterpret_cast<HMENU>(w);
                callbackParam = l;
                return 0;
            }
            return DefWindowProcW(h, m, w, l);
        })));
    (void)staticProc;
    bool shownPressed = false;
    HMENU tracked = nullptr;
    win::SetPopupMenuAnswerer([&](const win::PopupMenuRequest& r) {
        tracked = r.menu;
        shownPressed = button.IsMenuShown();
        return static_cast<int>(ID_EXPORT_PNG);
    });
    win::test::Click(Centre(button));
    uitest::PumpAsProgram();
    EXPECT_TRUE(shownPressed);
    EXPECT_FALSE(button.IsMenuShown());
    ASSERT_NE(tracked, nullptr);
    EXPECT_EQ(told, tracked) << "the callback names the sub-menu";
    EXPECT_EQ(callbackParam, 42);
    ASSERT_EQ(parent.commands.size(), 1u);
    EXPECT_EQ(parent.commands[0], ID_EXPORT_PNG);
    EXPECT_TRUE(BCMenu::IsRegisteredSubMenu(tracked));

    // Typing a letter in the menu chooses the owner-drawn item with it.
    parent.commands.clear();
    win::SetPopupMenuAnswerer([&](const win::PopupMenuRequest&) {
        win::test::Type(u"j");
        return win::kPopupMenuRunLoop;
    });
    win::test::Click(Centre(button));
    uitest::PumpAsProgram();
    ASSERT_EQ(parent.commands.size(), 1u);
    EXPECT_EQ(parent.commands[0], ID_EXPORT_JPEG);
    button.DestroyWindow();
    AfxSetResourceHandle(previous);
}

TEST_F(AnOwnerDrawnButton, opensItsUrlAndKeepsNamesWithinTheirSlots)
{
    CButtonST button;
    Make(button);
    const std::u16string longUrl = u"https://example.org/" + std::u16string(300, u'a');
    button.SetUrl(longUrl.c_str());
    win::test::Click(Centre(button));
    uitest::PumpAsProgram();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], longUrl.substr(0, 259));

    const std::u16string ok(259, u'x'), tooLong(260, u'x');
    EXPECT_EQ(button.SetSound(ok.c_str(), nullptr, TRUE), kButtonStOk);
    EXPECT_EQ(button.SetSound(tooLong.c_str(), nullptr, TRUE), kButtonStBadResource);
    EXPECT_EQ(button.SetSound(nullptr, nullptr, TRUE), kButtonStOk);
}

TEST_F(AnOwnerDrawnButton, drawsItsStatesAndImages)
{
    CButtonST button;
    Make(button, BS_PUSHBUTTON, u"", CRect(10, 10, 50, 40));
    button.SetFlatMode(FALSE);
    HICON in = TwoToneIcon(16, RGB(0, 160, 0));
    button.SetIcons(in, nullptr);
    // Only an in image: shown in every state.
    auto rest = win::test::RenderWindow(button.m_hWnd);
    EXPECT_EQ(uitest::InkOf(rest, RGB(0, 160, 0)).left, 12 + 0);
    button.SetFocus();
    auto focused = win::test::RenderWindow(button.m_hWnd);
    EXPECT_EQ(focused.At(0, 0), RGB(0, 0, 0)) << "a focused 3-D button is framed in black";
    EXPECT_NE(uitest::InkOf(focused, RGB(0, 160, 0)).right, 0);

    // A transparent button copies its parent's pixels.
    CButtonST clear;
    Make(clear, BS_PUSHBUTTON, u"", CRect(60, 10, 100, 40), IDC_OTHER);
    clear.SetTransparent();
    clear.SetBackgroundColor(RGB(10, 20, 30));
    clear.Invalidate();
    EXPECT_EQ(win::test::RenderWindow(clear.m_hWnd).At(20, 15), RGB(10, 20, 30));
}

} // namespace button_st_test
