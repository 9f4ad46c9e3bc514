// The custom ratio question run modally over a shown host, driven from
// inside its loop: it opens with the terms it was given, holds a typed term
// between 1 and 10000, gives the typed terms after OK and keeps its own
// after Cancel; rendered for a look.
#include "Products/Lumio/edit/panels/ResizeCustomRatioDlg.h"

#include "Platform/win32/Utf.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/edit/tests/EditTestSupport.h"

#include <functional>

namespace resize_custom_ratio_dlg_test
{
using Dialog = CResizeCustomRatioDlg;

// Runs a script once the dialog is open; the script ends it.
class ScriptedRatio : public Dialog
{
public:
    static constexpr UINT kRunScript = WM_APP + 82;
    // In the initialiser the name inside the brackets is the parameter, which is moved into the
    // member of the same name.
    ScriptedRatio(CWnd* parent, std::function<void(ScriptedRatio&)> script) : Dialog(parent), script(std::move(script))
    {
    }
    std::u16string Text(int id)
    {
        // Room for 63 characters and the ending NUL; a longer text would be cut, which is plenty
        // for terms of five digits.
        WCHAR buffer[64] = {};
        ::GetDlgItemTextW(m_hWnd, id, buffer, 64);
        return buffer;
    }
    // Setting the text of a single-line edit box notifies the dialog with EN_CHANGE before the
    // call returns, so a corrected term can be read back straight away.
    void Type(int id, const char16_t* text) { ::SetDlgItemTextW(m_hWnd, id, text); }
    // The message is sent, not posted, so the dialog has handled the button by the time the script
    // goes on.
    void Press(int id) { SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(::GetDlgItem(m_hWnd, id))); }
    void Range(int spin, int& low, int& high)
    {
        ::SendMessageW(::GetDlgItem(m_hWnd, spin), UDM_GETRANGE32, WPARAM(&low), LPARAM(&high));
    }

protected:
    BOOL OnInitDialog() override
    {
        const BOOL r = Dialog::OnInitDialog();
        // Posted so that it is handled by the modal loop, after the dialog has finished setting
        // itself up. Sent directly, it would run the script inside OnInitDialog.
        PostMessage(kRunScript);
        return r;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kRunScript)
        {
            // Runs inside DoModal, so a script that presses neither OK nor Cancel would leave the
            // test waiting in the loop.
            script(*this);
            return 0;
        }
        return Dialog::WindowProc(message, wParam, lParam);
    }

private:
    std::function<void(ScriptedRatio&)> script;
};

class ACustomRatio : public edittest::EditUiTest
{
protected:
    // The terms are set before the dialog opens and read after DoModal has returned. By then the
    // controls are gone, so the result comes from what the dialog object kept.
    INT_PTR Ask(int width, int height, std::function<void(ScriptedRatio&)> script, int& outWidth, int& outHeight)
    {
        ScriptedRatio dialog(&host, std::move(script));
        dialog.SetRatio(width, height);
        const INT_PTR answer = dialog.DoModal();
        dialog.GetRatio(outWidth, outHeight);
        return answer;
    }
};

TEST_F(ACustomRatio, opensWithItsTermsAndGivesTheTypedOnesAfterOk)
{
    // The script stores what it sees in these variables because the controls exist only while the
    // dialog is open; the checks follow after it has closed.
    std::u16string shownWidth, shownHeight;
    int low = 0, high = 0, widthPos = 0, heightPos = 0;
    int width = 0, height = 0;
    const INT_PTR answer = Ask(
        3, 2,
        [&](ScriptedRatio& d) {
            shownWidth = d.Text(Dialog::kWidthEdit);
            shownHeight = d.Text(Dialog::kHeightEdit);
            d.Range(Dialog::kHeightSpin, low, high);
            widthPos = int(::SendMessageW(::GetDlgItem(d.GetSafeHwnd(), Dialog::kWidthSpin), UDM_GETPOS32, 0, 0));
            heightPos = int(::SendMessageW(::GetDlgItem(d.GetSafeHwnd(), Dialog::kHeightSpin), UDM_GETPOS32, 0, 0));
            win::test::SavePng(win::test::RenderWindow(d.GetSafeHwnd()), edittest::PicturePath("custom-ratio"));
            d.Type(Dialog::kWidthEdit, u"16");
            d.Type(Dialog::kHeightEdit, u"9");
            d.Press(IDOK);
        },
        width, height);
    EXPECT_EQ(answer, IDOK);
    EXPECT_EQ(shownWidth, u"3");
    EXPECT_EQ(shownHeight, u"2");
    EXPECT_EQ(widthPos, 3);
    EXPECT_EQ(heightPos, 2);
    EXPECT_EQ(low, Dialog::kMinTerm);
    EXPECT_EQ(high, Dialog::kMaxTerm);
    EXPECT_EQ(width, 16);
    EXPECT_EQ(height, 9);
}

TEST_F(ACustomRatio, holdsATypedTermBetweenOneAndTenThousand)
{
    struct Case
    {
        const char16_t* typed;
        const char16_t* shown;
    };
    // Covers a value above the limit, the limit itself, zero, an empty box and a value in range.
    // The 7 stands last on purpose: it is what remains in the height box, and the final check
    // expects it.
    const Case cases[] = {{u"12000", u"10000"}, {u"10000", u"10000"}, {u"0", u"1"}, {u"", u"1"}, {u"7", u"7"}};
    std::vector<std::u16string> shown;
    int width = 0, height = 0;
    Ask(
        1, 1,
        [&](ScriptedRatio& d) {
            for (const Case& c : cases)
            {
                d.Type(Dialog::kHeightEdit, c.typed);
                shown.push_back(d.Text(Dialog::kHeightEdit));
            }
            // The width is tried once, after the table, so shown ends up one longer than cases and
            // its last item belongs to the width box.
            d.Type(Dialog::kWidthEdit, u"99999");
            shown.push_back(d.Text(Dialog::kWidthEdit));
            d.Press(IDOK);
        },
        width, height);
    // Stops the test on a wrong count, because the loop below indexes both lists together.
    ASSERT_EQ(shown.size(), std::size(cases) + 1);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(shown[i], cases[i].shown) << "typed " << win32::Utf16ToUtf8(cases[i].typed);
    EXPECT_EQ(shown.back(), u"10000");
    EXPECT_EQ(width, 10000);
    EXPECT_EQ(height, 7);
}

TEST_F(ACustomRatio, keepsItsTermsWhenCancelled)
{
    int width = 0, height = 0;
    const INT_PTR answer = Ask(
        4, 5,
        [&](ScriptedRatio& d) {
            d.Type(Dialog::kWidthEdit, u"21");
            d.Press(IDCANCEL);
        },
        width, height);
    EXPECT_EQ(answer, IDCANCEL);
    // The typed 21 stayed in the edit box: Cancel leaves the terms given by SetRatio, 4 and 5.
    EXPECT_EQ(width, 4);
    EXPECT_EQ(height, 5);
}
} // namespace resize_custom_ratio_dlg_test
