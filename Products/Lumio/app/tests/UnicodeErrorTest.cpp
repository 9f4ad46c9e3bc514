// The data manager's service that tells the user a file name cannot be
// used: the dialog over a window that still exists, nothing otherwise; the
// dialog itself with a path.
#include "ShellTestSupport.h"

#include "Common/items/DataManagerHost.h"
#include "Platform/win32/Threads.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Dialog.h"
#include "Products/Lumio/app/HostCallbacks.h"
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
    bool icon = false;
};
Seen seen;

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
    seen.icon = SendDlgItemMessageW(dialog, CUnicodeErrDlg::kIcon, STM_GETICON, 0, 0) != 0;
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
    EXPECT_EQ(seen.path, "") << "the service knows no path";
    EXPECT_TRUE(seen.icon);

    // No window, or one that is gone: nothing shows (and nothing waits).
    HWND gone = CreateWindowExW(0, u"UnicodeErrorAnswer", u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    DestroyWindow(gone);
    table.showUnicodeError(nullptr);
    table.showUnicodeError(gone);
    EXPECT_EQ(seen.dialogs, 1);
}

TEST_F(UnicodeError, theDialogNamesThePathItIsGiven)
{
    PostMessageW(answerer, kLook, 0, 0);
    EXPECT_EQ(CUnicodeErrDlg(nullptr, u"/photos/caf\u00e9\u2049.jpg").DoModal(), IDOK);
    EXPECT_EQ(seen.dialogs, 1);
    EXPECT_EQ(seen.path, "/photos/caf\u00e9\u2049.jpg");
}
} // namespace

} // namespace unicode_error_test
