// Property sheets as wizards: Next and Back by the pages' answers (on,
// stay, a page passed over), the header band's texts and a page that hides
// it, the buttons as PSM_SETWIZBUTTONS and PSM_SETFINISHTEXT leave them,
// Finish and Cancel with the pages' say.

#include "Platform/windows/PropertySheet.h"

#include "Platform/windows/DialogItem.h"
#include "Platform/windows/Menu.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/SystemMetrics.h"

#include "Support.h"

#include <deque>
#include <functional>

namespace property_sheet_wizard_test {

using namespace support;
using namespace win::test;

namespace
{
constexpr UINT WM_TEST_STEP = WM_APP + 9;

struct Wizard
{
    std::vector<std::string> heard;
    LRESULT nextAnswer[3] = {};   // PSN_WIZNEXT's answer per page
    bool skipWhenShown[3] = {};   // PSN_SETACTIVE answers -1
    bool refuseCancel = false;
    std::deque<std::function<void(HWND sheet)>> steps;
    HWND sheet = nullptr;
    INT_PTR resultAsPagesWent = 0; // PSM_GETRESULT as the first page went
};
Wizard& W()
{
    static Wizard w;
    return w;
}

void NextStep(HWND page) { PostMessageW(page, WM_TEST_STEP, 0, 0); }

INT_PTR PageProc(HWND page, UINT msg, WPARAM, LPARAM lParam)
{
    switch (msg)
    {
    case WM_INITDIALOG:
    {
        const int index = static_cast<int>(reinterpret_cast<const PROPSHEETPAGEW*>(lParam)->lParam);
        SetWindowLongPtrW(page, DWLP_USER, index);
        if (index == 0)
        {
            W().sheet = GetParent(page);
            NextStep(page);
        }
        return TRUE;
    }
    case WM_DESTROY:
        if (GetWindowLongPtrW(page, DWLP_USER) == 0)
            W().resultAsPagesWent = SendMessageW(GetParent(page), PSM_GETRESULT, 0, 0);
        return FALSE;
    case WM_TEST_STEP:
        if (!W().steps.empty())
        {
            auto step = std::move(W().steps.front());
            W().steps.pop_front();
            step(W().sheet);
            NextStep(page);
        }
        return TRUE;
    case WM_NOTIFY:
    {
        const int index = static_cast<int>(GetWindowLongPtrW(page, DWLP_USER));
        const auto* note = reinterpret_cast<const PSHNOTIFY*>(lParam);
        LRESULT answer = 0;
        const char* name = "?";
        switch (note->hdr.code)
        {
        case PSN_SETACTIVE:
            name = "shown";
            answer = W().skipWhenShown[index] ? -1 : 0;
            break;
        case PSN_KILLACTIVE: name = "leave"; break;
        case PSN_WIZNEXT:
            name = "next";
            answer = W().nextAnswer[index];
            break;
        case PSN_WIZBACK: name = "back"; break;
        case PSN_WIZFINISH: name = "finish"; break;
        case PSN_QUERYCANCEL:
            name = "cancel?";
            answer = W().refuseCancel;
            break;
        case PSN_RESET: name = "reset"; break;
        default: return FALSE;
        }
        W().heard.push_back(std::to_string(index) + " " + name);
        SetWindowLongPtrW(page, DWLP_MSGRESULT, answer);
        return TRUE;
    }
    default: return FALSE;
    }
}

win::DialogTemplate PageTemplate()
{
    win::DialogTemplate t;
    t.style = WS_CHILD | DS_SETFONT | DS_CONTROL;
    t.cx = 200;
    t.cy = 100;
    t.fontFace = u"MS Shell Dlg";
    t.fontPoints = 8;
    t.items.push_back(win::ShownDialogItem(u"Static", 100, u"page", WS_CHILD, 4, 4, 100, 10));
    return t;
}

std::u16string Text(HWND window)
{
    WCHAR text[128] = {};
    GetWindowTextW(window, text, 128);
    return text;
}
bool Shows(HWND sheet, int id) { return IsWindowVisible(GetDlgItem(sheet, id)) != FALSE; }
bool Enabled(HWND sheet, int id) { return IsWindowEnabled(GetDlgItem(sheet, id)) != FALSE; }

INT_PTR RunWizard(DWORD extraFlags = 0)
{
    static const win::DialogTemplate layout = PageTemplate();
    const char16_t* titles[3] = {u"First", u"Second", u"Third"};
    PROPSHEETPAGEW pages[3]{};
    for (int i = 0; i < 3; ++i)
    {
        pages[i].dwSize = sizeof pages[i];
        pages[i].dwFlags = PSP_DLGINDIRECT | PSP_USEHEADERTITLE | PSP_USEHEADERSUBTITLE | (i == 2 ? PSP_HIDEHEADER : 0);
        pages[i].pResource = &layout;
        pages[i].pfnDlgProc = PageProc;
        pages[i].lParam = i;
        pages[i].pszHeaderTitle = titles[i];
        pages[i].pszHeaderSubTitle = u"subtitle";
    }
    PROPSHEETHEADERW header{};
    header.dwSize = sizeof header;
    header.dwFlags = PSH_PROPSHEETPAGE | PSH_WIZARD97 | PSH_HASHELP | extraFlags;
    header.pszCaption = u"Wizard";
    header.nPages = 3;
    header.ppsp = pages;
    return PropertySheetW(&header);
}
} // namespace

class PropertySheetWizard : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        W() = Wizard{};
    }
};

// Next moves on, a page answering -1 keeps the wizard where it is, a page
// that will not be shown is passed over, Back returns; the header shows the
// page's title and gives way to a page that hides it; the Finish text hides
// Back and Next for good; Finish ends the wizard with ID_WIZFINISH.
TEST_F(PropertySheetWizard, movesByThePagesAnswersAndEndsWithFinish)
{
    std::u16string titleFirst, titleSecond;
    bool backDisabledFirst = false, titleHiddenLast = false, finishAlone = false, finishAloneAfter = false;
    W().nextAnswer[1] = -1;
    W().steps = {
        [&](HWND sheet) {
            titleFirst = Text(GetDlgItem(sheet, IDC_PROPSHEET_HEADER_TITLE));
            SendMessageW(sheet, PSM_SETWIZBUTTONS, 0, PSWIZB_NEXT);
            backDisabledFirst = !Enabled(sheet, ID_WIZBACK) && Enabled(sheet, ID_WIZNEXT) && !Shows(sheet, ID_WIZFINISH);
            SendMessageW(sheet, WM_COMMAND, ID_WIZNEXT, 0); // to the second page
        },
        [&](HWND sheet) {
            titleSecond = Text(GetDlgItem(sheet, IDC_PROPSHEET_HEADER_TITLE));
            SendMessageW(sheet, WM_COMMAND, ID_WIZNEXT, 0); // refused: stays
            W().nextAnswer[1] = 0;
            SendMessageW(sheet, WM_COMMAND, ID_WIZNEXT, 0); // to the third page
        },
        [&](HWND sheet) {
            titleHiddenLast = !Shows(sheet, IDC_PROPSHEET_HEADER_TITLE);
            SendMessageW(sheet, WM_COMMAND, ID_WIZBACK, 0); // back to the second
            SendMessageW(sheet, WM_COMMAND, ID_WIZBACK, 0); // and the first
        },
        [&](HWND sheet) {
            W().skipWhenShown[1] = true;
            SendMessageW(sheet, WM_COMMAND, ID_WIZNEXT, 0); // the second passed over
            SendMessageW(sheet, PSM_SETFINISHTEXT, 0, reinterpret_cast<LPARAM>(u"Done"));
            finishAlone = Shows(sheet, ID_WIZFINISH) && Text(GetDlgItem(sheet, ID_WIZFINISH)) == u"Done" &&
                          !Shows(sheet, ID_WIZBACK) && !Shows(sheet, ID_WIZNEXT);
            SendMessageW(sheet, PSM_SETWIZBUTTONS, 0, PSWIZB_BACK | PSWIZB_FINISH);
            finishAloneAfter = !Shows(sheet, ID_WIZBACK) && Enabled(sheet, ID_WIZFINISH);
            PostMessageW(sheet, PSM_PRESSBUTTON, PSBTN_FINISH, 0);
        },
    };
    EXPECT_EQ(RunWizard(), ID_WIZFINISH);
    EXPECT_EQ(titleFirst, u"First");
    EXPECT_EQ(titleSecond, u"Second");
    EXPECT_TRUE(backDisabledFirst);
    EXPECT_TRUE(titleHiddenLast);
    EXPECT_TRUE(finishAlone);
    EXPECT_TRUE(finishAloneAfter);
    EXPECT_EQ(W().heard, (std::vector<std::string>{"0 shown", "0 next", "0 leave", "1 shown", "1 next", "1 next",
                                                    "1 leave", "2 shown", "2 back", "2 leave", "1 shown", "1 back",
                                                    "1 leave", "0 shown", "0 next", "0 leave", "1 shown", "2 shown",
                                                    "2 finish"}));
}

// Cancel asks the shown page first: a refusal keeps the wizard; then every
// page made hears the reset and the wizard ends with 0. Escape is Cancel.
TEST_F(PropertySheetWizard, cancelsOnlyWhenTheShownPageAgrees)
{
    W().refuseCancel = true;
    W().steps = {
        [](HWND sheet) { SendMessageW(sheet, WM_COMMAND, ID_WIZNEXT, 0); },
        [](HWND sheet) { SendMessageW(sheet, WM_COMMAND, IDCANCEL, 0); },
        [](HWND sheet) {
            W().refuseCancel = false;
            PostMessageW(sheet, WM_COMMAND, IDCANCEL, 0);
        },
    };
    EXPECT_EQ(RunWizard(), 0);
    EXPECT_EQ(W().heard, (std::vector<std::string>{"0 shown", "0 next", "0 leave", "1 shown", "1 cancel?",
                                                    "1 cancel?", "0 reset", "1 reset"}));
}
// A wizard's frame: the hidden tab control over the pages' room (what
// PSM_GETTABCONTROL answers), the line under the header band shown with the
// band and hidden with it, the divider above the buttons.
TEST_F(PropertySheetWizard, holdsAHiddenTabControlTheHeaderLineAndTheDivider)
{
    HWND tab = nullptr;
    bool tabHidden = false, lineWithHeader = false, lineHiddenWithHeader = false, dividerShown = false;
    RECT divider{}, page{};
    W().steps = {
        [&](HWND sheet) {
            tab = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
            tabHidden = tab && !IsWindowVisible(tab);
            lineWithHeader = Shows(sheet, IDC_PROPSHEET_HEADER_LINE) && Shows(sheet, IDC_PROPSHEET_HEADER_TITLE);
            dividerShown = Shows(sheet, IDC_PROPSHEET_DIVIDER);
            GetWindowRect(GetDlgItem(sheet, IDC_PROPSHEET_DIVIDER), &divider);
            GetWindowRect(reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)), &page);
            SendMessageW(sheet, WM_COMMAND, ID_WIZNEXT, 0);
            SendMessageW(sheet, WM_COMMAND, ID_WIZNEXT, 0); // the third page hides the header
        },
        [&](HWND sheet) {
            lineHiddenWithHeader = !Shows(sheet, IDC_PROPSHEET_HEADER_LINE);
            PostMessageW(sheet, WM_COMMAND, IDCANCEL, 0);
        },
    };
    EXPECT_EQ(RunWizard(), 0);
    EXPECT_NE(tab, nullptr);
    EXPECT_EQ(IDC_PROPSHEET_TAB, 12320);
    EXPECT_TRUE(tabHidden);
    EXPECT_TRUE(lineWithHeader);
    EXPECT_TRUE(lineHiddenWithHeader);
    EXPECT_TRUE(dividerShown);
    EXPECT_GE(divider.top, page.bottom); // under the pages
}

// PSH_MODELESS: the wizard comes back shown at once; the caller runs its
// messages. Finish ends it by destroying it, PSM_GETRESULT answering
// ID_WIZFINISH as it goes; EndDialog ends it without: no page any more, the
// value in PSM_GETRESULT, the window left to its caller.
TEST_F(PropertySheetWizard, runsModelessUntilFinishAndGivesItsResult)
{
    const INT_PTR made = RunWizard(PSH_MODELESS);
    ASSERT_GT(made, 0);
    const HWND sheet = reinterpret_cast<HWND>(made);
    EXPECT_TRUE(IsWindowVisible(sheet));
    EXPECT_NE(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0), 0);
    EXPECT_EQ(SendMessageW(sheet, PSM_GETRESULT, 0, 0), -1); // still running
    PostMessageW(sheet, PSM_PRESSBUTTON, PSBTN_FINISH, 0);
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(sheet); }));
    EXPECT_EQ(W().heard.back(), "0 finish");
    EXPECT_EQ(W().resultAsPagesWent, ID_WIZFINISH);

    const HWND second = reinterpret_cast<HWND>(RunWizard(PSH_MODELESS));
    ASSERT_NE(second, nullptr);
    EndDialog(second, 4711);
    EXPECT_EQ(SendMessageW(second, PSM_GETCURRENTPAGEHWND, 0, 0), 0);
    EXPECT_EQ(SendMessageW(second, PSM_GETRESULT, 0, 0), 4711);
    EXPECT_TRUE(IsWindow(second));
    EXPECT_TRUE(DestroyWindow(second));
}

// What a resizable sheet is made of besides its own parts: the system menu,
// which follows the frame's style and takes an appended Size item, and the
// system's size-grip bitmap.
TEST_F(PropertySheetWizard, givesAWindowsSystemMenuByItsStyleAndTheSizeGripBitmap)
{
    HWND framed = Make(WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 100, 80);
    HMENU menu = GetSystemMenu(framed, FALSE);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(GetSystemMenu(framed, FALSE), menu); // one copy per window
    EXPECT_EQ(GetMenuState(menu, SC_SIZE, MF_BYCOMMAND), static_cast<UINT>(-1)); // no sizing frame
    EXPECT_NE(GetMenuState(menu, SC_MOVE, MF_BYCOMMAND), static_cast<UINT>(-1));
    EXPECT_NE(GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND), static_cast<UINT>(-1));
    const int count = GetMenuItemCount(menu);
    EXPECT_TRUE(InsertMenuW(menu, 1, MF_BYPOSITION | MF_STRING, SC_SIZE, u"Size"));
    EXPECT_EQ(GetMenuItemID(GetSystemMenu(framed, FALSE), 1), static_cast<UINT>(SC_SIZE));
    EXPECT_EQ(GetMenuItemCount(menu), count + 1);
    EXPECT_EQ(GetSystemMenu(framed, TRUE), nullptr);
    EXPECT_FALSE(IsMenu(menu)); // the copy went
    HWND sizable = Make(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX, 0, 0, 100, 80);
    HMENU second = GetSystemMenu(sizable, FALSE);
    EXPECT_NE(GetMenuState(second, SC_SIZE, MF_BYCOMMAND), static_cast<UINT>(-1));
    EXPECT_NE(GetMenuState(second, SC_MAXIMIZE, MF_BYCOMMAND), static_cast<UINT>(-1));
    EXPECT_EQ(GetSystemMenu(Make(WS_CHILD, 0, 0, 10, 10, sizable), FALSE), nullptr);

    HBITMAP grip = LoadBitmapW(nullptr, MAKEINTRESOURCEW(OBM_SIZE));
    ASSERT_NE(grip, nullptr);
    BITMAP info{};
    ASSERT_NE(GetObjectW(grip, sizeof info, &info), 0);
    EXPECT_EQ(info.bmWidth, info.bmHeight);
    EXPECT_GE(info.bmWidth, 12);
    const win::test::Image pixels = win::test::ReadBitmap(grip);
    // The face at the top-left, the ridges' shadow towards the bottom-right.
    EXPECT_EQ(pixels.At(0, 0), GetSysColor(COLOR_3DFACE));
    int shadow = 0;
    for (int x = 0; x < pixels.width; ++x)
        shadow += pixels.At(x, pixels.height - 1) == GetSysColor(COLOR_3DSHADOW);
    EXPECT_GE(shadow, 4);
    DeleteObject(grip);
}
} // namespace property_sheet_wizard_test
