// Property sheets: pages made when first shown, the notices of choosing,
// leaving, applying and cancelling, a page that refuses, and the sheet's
// buttons and tabs as drawn.

#include "Platform/windows/PropertySheet.h"

#include "Platform/windows/CommonControls.h"
#include "Platform/windows/InputHarness.h"

#include "Support.h"

#include <deque>
#include <functional>

namespace property_sheet_test {

using namespace support;
using namespace win::test;

namespace
{
constexpr UINT WM_TEST_STEP = WM_APP + 7;
constexpr int IdEdit = 100;

// What the pages heard, as "<page> <notice>", and what they answer.
struct Pages
{
    std::vector<std::string> heard;
    bool refuseLeave[2] = {};
    bool refuseApply[2] = {};
    std::deque<std::function<void(HWND sheet)>> steps;
    HWND sheet = nullptr;
    HWND pageWindows[2] = {};
    HWND parentSeen = nullptr;
};
Pages& P()
{
    static Pages pages;
    return pages;
}

void NextStep(HWND page) { PostMessageW(page, WM_TEST_STEP, 0, 0); }

INT_PTR PageProc(HWND page, UINT msg, WPARAM, LPARAM lParam)
{
    switch (msg)
    {
    case WM_INITDIALOG:
    {
        const auto* record = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
        const int index = static_cast<int>(record->lParam);
        SetWindowLongPtrW(page, DWLP_USER, index);
        P().pageWindows[index] = page;
        P().heard.push_back(std::to_string(index) + " made");
        if (index == 0)
        {
            P().sheet = GetParent(page);
            NextStep(page);
        }
        return TRUE;
    }
    case WM_TEST_STEP:
        if (!P().steps.empty())
        {
            auto step = std::move(P().steps.front());
            P().steps.pop_front();
            step(P().sheet);
            NextStep(page);
        }
        return TRUE;
    case WM_NOTIFY:
    {
        const int index = static_cast<int>(GetWindowLongPtrW(page, DWLP_USER));
        const auto* note = reinterpret_cast<const PSHNOTIFY*>(lParam);
        P().parentSeen = note->hdr.hwndFrom;
        LRESULT answer = 0;
        const char* name = "?";
        switch (note->hdr.code)
        {
        case PSN_SETACTIVE: name = "shown"; break;
        case PSN_KILLACTIVE: name = "left"; answer = P().refuseLeave[index]; break;
        case PSN_APPLY: name = "apply"; answer = P().refuseApply[index] ? PSNRET_INVALID : PSNRET_NOERROR; break;
        case PSN_RESET: name = "reset"; break;
        case PSN_HELP: name = "help"; break;
        default: break;
        }
        P().heard.push_back(std::to_string(index) + " " + name);
        SetWindowLongPtrW(page, DWLP_MSGRESULT, answer);
        return TRUE;
    }
    default: return FALSE;
    }
}

win::DialogTemplate PageTemplate(const char16_t* caption, short cx, short cy)
{
    win::DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | DS_SETFONT;
    t.cx = cx;
    t.cy = cy;
    t.caption = caption;
    t.fontFace = u"MS Shell Dlg";
    t.fontPoints = 8;
    win::DialogItemTemplate edit;
    edit.className = u"Edit";
    edit.id = IdEdit;
    edit.text = caption;
    edit.style = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP;
    edit.x = 7;
    edit.y = 7;
    edit.cx = 100;
    edit.cy = 12;
    t.items.push_back(edit);
    return t;
}

class PropertySheets : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        P() = Pages{};
        templates[0] = PageTemplate(u"General", 200, 100);
        templates[1] = PageTemplate(u"Details", 160, 140);
        for (int i = 0; i < 2; ++i)
        {
            records[i] = PROPSHEETPAGEW{};
            records[i].dwSize = sizeof(PROPSHEETPAGEW);
            records[i].dwFlags = PSP_DLGINDIRECT;
            records[i].pResource = &templates[i];
            records[i].pfnDlgProc = PageProc;
            records[i].lParam = i;
        }
        header = PROPSHEETHEADERW{};
        header.dwSize = sizeof header;
        header.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW | PSH_HASHELP;
        header.pszCaption = u"Sheet";
        header.nPages = 2;
        header.ppsp = records;
    }
    static HWND Current(HWND sheet)
    {
        return reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
    }
    win::DialogTemplate templates[2];
    PROPSHEETPAGEW records[2];
    PROPSHEETHEADERW header{};
};
} // namespace

TEST_F(PropertySheets, makesAPageWhenFirstShownAndAppliesEveryPageMadeOnOk)
{
    HWND currentAtStart = nullptr, tab = nullptr, afterRefusedLeave = nullptr, afterRefusedApply = nullptr;
    int tabs = 0;
    bool secondVisible = true, sheetStayed = false, pagesById = false;
    P().steps = {
        [&](HWND sheet) {
            currentAtStart = Current(sheet);
            tab = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
            tabs = static_cast<int>(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0));
            P().heard.push_back("--");
            SendMessageW(sheet, PSM_SETCURSEL, 1, 0);
        },
        [&](HWND sheet) {
            secondVisible = IsWindowVisible(P().pageWindows[1]) && !IsWindowVisible(P().pageWindows[0]);
            pagesById = GetDlgItem(sheet, IDC_PROPSHEET_FIRST_PAGE) == P().pageWindows[0] &&
                        GetDlgItem(sheet, IDC_PROPSHEET_FIRST_PAGE + 1) == P().pageWindows[1];
            P().refuseLeave[1] = true;
            P().heard.push_back("--");
            SendMessageW(sheet, PSM_SETCURSEL, 0, 0); // refused: the page stays
            afterRefusedLeave = Current(sheet);
            P().refuseLeave[1] = false;
            P().refuseApply[1] = true;
            P().heard.push_back("--");
            SendMessageW(sheet, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            sheetStayed = IsWindow(sheet) != FALSE;
            afterRefusedApply = Current(sheet);
        },
        [&](HWND sheet) {
            P().refuseApply[1] = false;
            SendMessageW(sheet, WM_COMMAND, MAKEWPARAM(IDC_PROPSHEET_HELP, BN_CLICKED), 0);
            P().heard.push_back("--");
            if (const char* looks = std::getenv("LUMIO_DIALOG_PNG_DIR"))
                SavePng(RenderWindow(sheet), std::string(looks) + "/property-sheet.png");
            KeyDown(VK_RETURN); // the sheet's OK
            KeyUp(VK_RETURN);
        },
    };
    EXPECT_EQ(PropertySheetW(&header), 1);
    EXPECT_EQ(tabs, 2);
    EXPECT_EQ(currentAtStart, P().pageWindows[0]);
    EXPECT_TRUE(secondVisible);
    EXPECT_TRUE(pagesById);
    EXPECT_EQ(afterRefusedLeave, P().pageWindows[1]);
    EXPECT_TRUE(sheetStayed);
    EXPECT_EQ(afterRefusedApply, P().pageWindows[1]);
    EXPECT_EQ(P().parentSeen, P().sheet);
    EXPECT_EQ(P().heard, (std::vector<std::string>{"0 made", "0 shown", "--",                    // only the first
                                                   "0 left", "1 made", "1 shown", "--",          // the second chosen
                                                   "1 left", "--",                               // refused
                                                   "1 left", "0 apply", "1 apply", "1 shown",    // apply refused
                                                   "1 help", "--", "1 left", "0 apply", "1 apply"}));
}

TEST_F(PropertySheets, cancelResetsOnlyThePagesMadeAndAnswersZero)
{
    header.nStartPage = 1;
    P().steps = {[&](HWND) {
        KeyDown(VK_ESCAPE);
        KeyUp(VK_ESCAPE);
    }};
    // The start page is the second: the first is never made, so its
    // procedure never runs the steps; the second runs them instead.
    records[1].pfnDlgProc = [](HWND page, UINT msg, WPARAM w, LPARAM l) -> INT_PTR {
        if (msg == WM_INITDIALOG)
        {
            INT_PTR r = PageProc(page, msg, w, l);
            P().sheet = GetParent(page);
            NextStep(page);
            return r;
        }
        return PageProc(page, msg, w, l);
    };
    EXPECT_EQ(PropertySheetW(&header), 0);
    EXPECT_EQ(P().heard, (std::vector<std::string>{"1 made", "1 shown", "1 reset"}));
}

TEST_F(PropertySheets, refusesAHeaderWithoutPagesOrAMissingTemplate)
{
    header.nPages = 0;
    EXPECT_EQ(PropertySheetW(&header), -1);
    header.nPages = 2;
    records[0].dwFlags = PSP_DEFAULT;
    records[0].pszTemplate = MAKEINTRESOURCEW(4242);
    EXPECT_EQ(PropertySheetW(&header), -1);
    EXPECT_TRUE(P().heard.empty());
}

} // namespace property_sheet_test

namespace property_sheet_test {
namespace
{
// The frame style the callback gives a modeless sheet before it is made.
DWORD g_frameStyle = 0;
int ModelessCallback(HWND, UINT message, LPARAM lParam)
{
    if (message == PSCB_PRECREATE && lParam && g_frameStyle)
        reinterpret_cast<win::DialogTemplate*>(lParam)->style = g_frameStyle;
    return 0;
}
} // namespace

// A modeless sheet made a child of a window is a control there: tabs and
// pages, no buttons and no caption; it goes with its parent. A modeless
// sheet of its own keeps its buttons, and OK applies and ends it.
TEST_F(PropertySheets, madeModelessAsAChildItIsAControlOfItsParent)
{
    const HWND parent = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 0, 0, 500, 400, nullptr, nullptr,
                                        nullptr, nullptr);
    ASSERT_NE(parent, nullptr);
    g_frameStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    header.dwFlags |= PSH_MODELESS | PSH_USECALLBACK;
    header.pfnCallback = ModelessCallback;
    header.hwndParent = parent;
    const HWND sheet = reinterpret_cast<HWND>(PropertySheetW(&header));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(GetParent(sheet), parent);
    EXPECT_TRUE(GetWindowLongW(sheet, GWL_STYLE) & WS_CHILD);
    EXPECT_FALSE(GetWindowLongW(sheet, GWL_STYLE) & WS_CAPTION);
    for (int button : {IDOK, IDCANCEL, IDC_PROPSHEET_HELP, IDC_PROPSHEET_APPLY})
        EXPECT_EQ(GetDlgItem(sheet, button), nullptr) << button;
    const HWND tab = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
    EXPECT_EQ(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0), 2);
    EXPECT_EQ(Current(sheet), P().pageWindows[0]);
    EXPECT_TRUE(IsWindowVisible(P().pageWindows[0]));
    // The tab control holds the larger page (160 x 140 dialog units high enough).
    RECT sheetRect{}, pageRect{};
    GetWindowRect(sheet, &sheetRect);
    SendMessageW(sheet, PSM_SETCURSEL, 1, 0);
    EXPECT_EQ(Current(sheet), P().pageWindows[1]);
    GetWindowRect(P().pageWindows[1], &pageRect);
    EXPECT_LE(pageRect.bottom, sheetRect.bottom);
    EXPECT_LE(pageRect.right, sheetRect.right);
    if (const char* looks = std::getenv("LUMIO_DIALOG_PNG_DIR"))
        SavePng(RenderWindow(parent), std::string(looks) + "/property-sheet-child.png");
    // It goes with its parent.
    DestroyWindow(parent);
    EXPECT_FALSE(IsWindow(sheet));
    EXPECT_FALSE(IsWindow(P().pageWindows[1]));

    // Modeless on its own: its buttons, OK applying every page made and ending it.
    P() = Pages{};
    g_frameStyle = 0;
    header.hwndParent = nullptr;
    const HWND own = reinterpret_cast<HWND>(PropertySheetW(&header));
    ASSERT_NE(own, nullptr);
    EXPECT_NE(GetDlgItem(own, IDOK), nullptr);
    SendMessageW(own, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    EXPECT_FALSE(IsWindow(own));
    EXPECT_EQ(P().heard, (std::vector<std::string>{"0 made", "0 shown", "0 left", "0 apply"}));
}
} // namespace property_sheet_test
