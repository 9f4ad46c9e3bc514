// Property sheets as wizards: Next and Back by the pages' answers (on,
// stay, a page passed over), the header band's texts and a page that hides
// it, the buttons as PSM_SETWIZBUTTONS and PSM_SETFINISHTEXT leave them,
// Finish and Cancel with the pages' say.

#include "Platform/windows/PropertySheet.h"

#include "Platform/windows/DialogItem.h"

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

INT_PTR RunWizard()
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
    header.dwFlags = PSH_PROPSHEETPAGE | PSH_WIZARD97 | PSH_HASHELP;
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
} // namespace property_sheet_wizard_test
