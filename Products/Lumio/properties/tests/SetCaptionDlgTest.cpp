// The caption dialog (template 170) over the program's texts: it opens on
// the caption, all of it selected in the edit that has the keys, the file's
// name above it, the box for all files only when offered; OK gives the text
// typed and the box; it opens centred on its parent the first time, then
// where the user moved it, also in another dialog after the first was gone.
#include "ScratchFolder.h"

#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Registry.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/properties/SetCaptionDlg.h"

#include <gtest/gtest.h>

#include <functional>

namespace set_caption_dlg_test
{
namespace
{
std::string N(const std::u16string& s) { return win32::Utf16ToUtf8(s); }

// The module is loaded on the first call and the same handle given afterwards. A load that fails
// stays null for the whole run, which the first assertion in SetUp reports.
HINSTANCE ProgramTexts()
{
    static const HINSTANCE module = win::LoadResourceModule(LUMIO_PROPERTIES_RESOURCES);
    return module;
}

// The dialog with a script run once it shows.
class Scripted : public CSetCaptionDlg
{
public:
    // From the WM_APP range, which Windows leaves to applications, so no system message can start
    // the script by chance.
    static constexpr UINT kRunScript = WM_APP + 64;
    Scripted(CWnd* parent, std::function<void(Scripted&)> script) : CSetCaptionDlg(parent), script(std::move(script)) {}
    BOOL OnInitDialog() override
    {
        const BOOL r = CSetCaptionDlg::OnInitDialog();
        // Posted, not called: the message waits until the modal loop runs, after this function has
        // returned. By then the dialog is shown and the focus set, both of which the scripts
        // check.
        PostMessage(kRunScript);
        return r;
    }
    HWND Item(int id) const { return ::GetDlgItem(GetSafeHwnd(), id); }
    std::string Text(int id) const
    {
        // The length leaves out the closing null, so one more place is made for it, and the count
        // that GetWindowTextW returns cuts it off again: "a.jpg" needs 6 units and ends as 5.
        std::u16string t(size_t(::GetWindowTextLengthW(Item(id))) + 1, u'\0');
        t.resize(size_t(::GetWindowTextW(Item(id), t.data(), int(t.size()))));
        return N(t);
    }
    // Sends what a button sends its parent when clicked. The command has been handled by the time
    // this returns, so a script presses OK or Cancel as its last step.
    void Press(int id) { SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(Item(id))); }
    RECT Rect() const
    {
        RECT r{};
        ::GetWindowRect(GetSafeHwnd(), &r);
        return r;
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The script runs inside the dialog's own message handling, so it may read and change the
        // controls directly.
        if (message == kRunScript)
        {
            script(*this);
            return 0;
        }
        return CSetCaptionDlg::WindowProc(message, wParam, lParam);
    }

private:
    std::function<void(Scripted&)> script;
};

class CaptionDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        win::test::InitGui();
        ASSERT_NE(ProgramTexts(), nullptr);
        previous = AfxGetResourceHandle();
        // The dialog template is looked up through this handle, so it must point at the program's
        // module before a dialog opens; TearDown puts the earlier one back.
        AfxSetResourceHandle(ProgramTexts());
        parent = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 100, 100, 800, 600, nullptr, nullptr,
                                 nullptr, nullptr);
    }
    void TearDown() override
    {
        DestroyWindow(parent);
        AfxSetResourceHandle(previous);
    }
    // gtest builds a new fixture object for each test, so each test has its own one of these.
    browsetest::PrivateRegistry registry;
    HINSTANCE previous = nullptr;
    HWND parent = nullptr;
};
} // namespace

TEST_F(CaptionDialog, opensOnTheCaptionSelectedAndGivesWhatWasTypedWithTheBoxOnlyWhenOffered)
{
    for (const bool offered : {false, true})
    {
        SCOPED_TRACE(offered ? "the box offered" : "no box");
        // Expectations inside a script that never ran would fail nothing; the assertion on this
        // flag after DoModal catches that.
        bool checked = false;
        Scripted dialog(CWnd::FromHandle(parent), [&](Scripted& d) {
            EXPECT_EQ(d.Text(CSetCaptionDlg::kCaptionEdit), "Tulips");
            DWORD from = 0, to = 0;
            ::SendMessageW(d.Item(CSetCaptionDlg::kCaptionEdit), EM_GETSEL, WPARAM(&from), LPARAM(&to));
            EXPECT_EQ(from, 0u);
            EXPECT_EQ(to, 6u) << "all of it selected";
            EXPECT_EQ(::GetFocus(), d.Item(CSetCaptionDlg::kCaptionEdit));
            EXPECT_EQ(d.Text(CSetCaptionDlg::kLabel), "a.jpg");
            EXPECT_EQ(::IsWindowVisible(d.Item(CSetCaptionDlg::kApplyToAll)) != FALSE, offered);
            EXPECT_EQ(::IsDlgButtonChecked(d.GetSafeHwnd(), CSetCaptionDlg::kApplyToAll), UINT(BST_UNCHECKED));
            ::SetWindowTextW(d.Item(CSetCaptionDlg::kCaptionEdit), u"Tulips at dawn");
            // The box ticked, whether it shows or not.
            ::CheckDlgButton(d.GetSafeHwnd(), CSetCaptionDlg::kApplyToAll, BST_CHECKED);
            checked = true;
            d.Press(IDOK);
        });
        // The texts are given before DoModal, while there is no window yet, and the script then
        // finds them in the controls.
        dialog.SetCaption(u"Tulips");
        dialog.SetLabel(u"a.jpg");
        dialog.OfferApplyToAll(offered);
        ASSERT_EQ(dialog.DoModal(), IDOK);
        ASSERT_TRUE(checked);
        EXPECT_EQ(N(dialog.GetCaption().GetString()), "Tulips at dawn");
        // The script ticks the box in both runs, so false in the first run shows that the result
        // depends on the offer and not just on the box's state.
        EXPECT_EQ(dialog.GetApplyToAll(), offered) << "a box not offered gives nothing";
    }
    // Cancel: the caption as it was.
    Scripted cancelled(CWnd::FromHandle(parent), [](Scripted& d) {
        ::SetWindowTextW(d.Item(CSetCaptionDlg::kCaptionEdit), u"never");
        d.Press(IDCANCEL);
    });
    cancelled.SetCaption(u"Tulips");
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    // The edit held "never" when Cancel was pressed, so the typed text must not have reached the
    // caption.
    EXPECT_EQ(N(cancelled.GetCaption().GetString()), "Tulips");
}

TEST_F(CaptionDialog, opensCentredFirstThenWhereTheUserLeftIt)
{
    RECT first{};
    Scripted centred(CWnd::FromHandle(parent), [&](Scripted& d) {
        // Taken before the move, as this is the centred place the checks below need.
        first = d.Rect();
        // Moved by the user: where it stands is kept.
        ::SetWindowPos(d.GetSafeHwnd(), nullptr, 40, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        d.Press(IDCANCEL);
    });
    centred.DoModal();
    RECT frame{};
    ::GetWindowRect(parent, &frame);
    // Halving whole pixels can drop a half on either side, so the centres may differ by 1. The
    // parent spans 100 to 900, which puts its centre at 500.
    EXPECT_LE(std::abs((first.left + first.right) / 2 - (frame.left + frame.right) / 2), 1);
    EXPECT_LE(std::abs((first.top + first.bottom) / 2 - (frame.top + frame.bottom) / 2), 1);
    // Closed between the two dialogs, so the second does not rest on hives still open from the
    // first.
    win32::CloseRegistryHives();
    RECT second{};
    Scripted again(CWnd::FromHandle(parent), [&](Scripted& d) {
        second = d.Rect();
        d.Press(IDCANCEL);
    });
    again.DoModal();
    EXPECT_EQ(second.left, 40);
    EXPECT_EQ(second.top, 30);
    EXPECT_EQ(second.right - second.left, first.right - first.left) << "its own size";
}
} // namespace set_caption_dlg_test
