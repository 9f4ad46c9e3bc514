// The data manager's service that tells the user a file name cannot be
// used: the dialog over a window that still exists, nothing otherwise; the
// dialog itself with and without a path (its texts, the path shortened in
// its middle, the warning icon and sound, the help topic).
#include "ShellTestSupport.h"

#include "Common/items/DataManagerHost.h"
#include "Platform/win32/Threads.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Dialog.h"
#include "Products/Lumio/app/HostCallbacks.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/HtmlHelp.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/UnicodeErrDlg.h"

namespace unicode_error_test {

using namespace shelltest;

namespace
{
constexpr UINT kLook = WM_APP + 77;

// What the answerer saw of the dialog before it pressed OK.
struct Seen
{
    int dialogs = 0;
    HWND owner = nullptr;
    std::string path;
    std::string text;
    bool icon = false;
    HICON iconShown = nullptr;
    LONG pathStyle = 0;
    int beeps = 0;
    UINT beepType = 0;
    int helpCalls = 0;
    UINT helpCommand = 0;
    DWORD_PTR helpTopic = 0;
    bool pressHelp = false;
    bool render = false;
};
Seen seen;

HWND RecordHelp(HWND caller, LPCWSTR, UINT command, DWORD_PTR data)
{
    ++seen.helpCalls;
    seen.helpCommand = command;
    seen.helpTopic = data;
    return caller;
}

BOOL FindDialog(HWND hwnd, LPARAM out)
{
    if (IsWindowVisible(hwnd) && GetDlgItem(hwnd, CUnicodeErrDlg::kPath))
    {
        *reinterpret_cast<HWND*>(out) = hwnd;
        return FALSE;
    }
    return TRUE;
}

LRESULT Answer(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != kLook)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    HWND dialog = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindDialog, reinterpret_cast<LPARAM>(&dialog));
    if (!dialog)
    {
        PostMessageW(hwnd, kLook, 0, 0); // not open yet
        return 0;
    }
    ++seen.dialogs;
    seen.owner = GetWindow(dialog, GW_OWNER);
    WCHAR text[256] = {};
    GetDlgItemTextW(dialog, CUnicodeErrDlg::kPath, text, 255);
    seen.path = N(text);
    GetDlgItemTextW(dialog, CUnicodeErrDlg::kText, text, 255);
    seen.text = N(text);
    seen.iconShown = reinterpret_cast<HICON>(SendDlgItemMessageW(dialog, CUnicodeErrDlg::kIcon, STM_GETICON, 0, 0));
    seen.icon = seen.iconShown != nullptr;
    seen.pathStyle = GetWindowLongW(GetDlgItem(dialog, CUnicodeErrDlg::kPath), GWL_STYLE);
    seen.beeps = win::MessageBeepCount();
    seen.beepType = win::LastMessageBeepType();
    if (seen.render)
        win::test::SavePng(win::test::RenderWindow(dialog),
                           std::string(LUMIO_BINARY_DIR) + "/test-artifacts/app-unicode-error.png");
    if (seen.pressHelp)
        SendMessageW(GetDlgItem(dialog, CUnicodeErrDlg::kHelp), BM_CLICK, 0, 0);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return 0;
}

class UnicodeError : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        seen = {};
        WNDCLASSW wc{};
        if (!GetClassInfoW(nullptr, u"UnicodeErrorAnswer", &wc))
        {
            wc.lpfnWndProc = Answer;
            wc.lpszClassName = u"UnicodeErrorAnswer";
            ASSERT_NE(RegisterClassW(&wc), 0);
        }
        answerer = CreateWindowExW(0, u"UnicodeErrorAnswer", u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(answerer, nullptr);
    }
    void TearDown() override
    {
        DestroyWindow(answerer);
        ShellTest::TearDown();
    }
    HWND answerer = nullptr;
};

TEST_F(UnicodeError, showsOverALiveWindowOnly)
{
    const DataManagerHostCallbacks table = MakeDataManagerHostCallbacks();
    ASSERT_NE(table.showUnicodeError, nullptr);
    CBrowser* browser = App().CreateBrowser(u"", TRUE);
    ASSERT_NE(browser, nullptr);
    PostMessageW(answerer, kLook, 0, 0);
    table.showUnicodeError(browser->GetSafeHwnd());
    EXPECT_EQ(seen.dialogs, 1);
    EXPECT_EQ(seen.owner, browser->GetSafeHwnd());
    // The service knows no path: the template's lines stay.
    EXPECT_NE(seen.text, N(LoadAppString(CUnicodeErrDlg::kTextNamed).GetString()));
    EXPECT_EQ(seen.pathStyle & SS_PATHELLIPSIS, 0);
    EXPECT_TRUE(seen.icon);

    // No window, or one that is gone: nothing shows (and nothing waits).
    HWND gone = CreateWindowExW(0, u"UnicodeErrorAnswer", u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    DestroyWindow(gone);
    table.showUnicodeError(nullptr);
    table.showUnicodeError(gone);
    EXPECT_EQ(seen.dialogs, 1);
}

TEST_F(UnicodeError, namesThePathShortenedInItsMiddleOrKeepsTheTemplatesTextsWarnsAndOpensItsHelp)
{
    // The template's own texts, read from the language library's template.
    win::DialogTemplate dialogTemplate;
    ASSERT_TRUE(win::LoadDialogTemplate(AfxGetResourceHandle(), MAKEINTRESOURCEW(CUnicodeErrDlg::IDD), dialogTemplate));
    std::string templateText, templatePath;
    for (const win::DialogItemTemplate& item : dialogTemplate.items)
    {
        if (item.id == CUnicodeErrDlg::kText)
            templateText = N(item.text.c_str());
        if (item.id == CUnicodeErrDlg::kPath)
            templatePath = N(item.text.c_str());
    }
    ASSERT_FALSE(templateText.empty());
    ASSERT_FALSE(templatePath.empty());
    const std::string named = N(LoadAppString(CUnicodeErrDlg::kTextNamed).GetString());
    ASSERT_FALSE(named.empty());
    ASSERT_NE(named, templateText);

    struct Case
    {
        const char16_t* path;
        std::string text, shownPath;
        bool ellipsis;
    } cases[] = {
        {u"/photos/caf\u00e9\u2049/a very long folder name that does not fit/IMG_0001.jpg", named,
         "/photos/caf\u00e9\u2049/a very long folder name that does not fit/IMG_0001.jpg", true},
        {u"", templateText, templatePath, false},
        {nullptr, templateText, templatePath, false},
    };
    const auto previousHelp = win::SetHtmlHelpHandler(&RecordHelp);
    for (const Case& c : cases)
    {
        seen = {};
        seen.pressHelp = true;
        seen.render = c.ellipsis;
        const int beepsBefore = win::MessageBeepCount();
        PostMessageW(answerer, kLook, 0, 0);
        EXPECT_EQ(CUnicodeErrDlg(nullptr, c.path).DoModal(), IDOK);
        EXPECT_EQ(seen.dialogs, 1);
        EXPECT_EQ(seen.text, c.text);
        EXPECT_EQ(seen.path, c.shownPath);
        EXPECT_EQ((seen.pathStyle & SS_PATHELLIPSIS) != 0, c.ellipsis);
        EXPECT_EQ(seen.iconShown, LoadIconW(nullptr, IDI_WARNING));
        EXPECT_NE(seen.iconShown, LoadIconW(nullptr, IDI_ERROR));
        EXPECT_EQ(seen.beeps, beepsBefore + 1) << "the warning sounds once as the dialog opens";
        EXPECT_EQ(seen.beepType, UINT(MB_ICONWARNING));
        EXPECT_EQ(seen.helpCalls, 1);
        EXPECT_EQ(seen.helpCommand, UINT(HH_HELP_CONTEXT));
        EXPECT_EQ(seen.helpTopic, DWORD_PTR(CUnicodeErrDlg::kHelpTopic));
    }
    win::SetHtmlHelpHandler(previousHelp);
}
} // namespace

} // namespace unicode_error_test
