#include "Common/ui/Edits.h"
#include "Common/ui/MaskedEdit.h"

#include "Platform/mfc/CommonControls.h"
#include "UiTestSupport.h"

namespace edits_test {

namespace
{
class Edits : public uitest::UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        ASSERT_TRUE(parent.CreateEx(0, nullptr, u"parent", WS_POPUP | WS_VISIBLE, 20, 20, 300, 100, nullptr, nullptr));
    }
    void TearDown() override
    {
        parent.DestroyWindow();
        UiTest::TearDown();
    }
    static std::u16string Text(CWnd& w)
    {
        CString s;
        w.GetWindowText(s);
        return s.GetString();
    }
    static void Type(CWnd& w, const std::u16string& keys)
    {
        for (char16_t c : keys)
            w.SendMessage(WM_CHAR, c, 1);
    }
    CWnd parent;
};
} // namespace

TEST_F(Edits, readAndWriteNumbersWithTheUsersSeparator)
{
    struct Case
    {
        const char* locale;
        const char16_t* eighth;
        const char16_t* ten;
        const char16_t* typed;
        double read;
    } cases[] = {
        {"en_US.UTF-8", u"0.125", u"10.00", u"2.5", 2.5},
        {"de_DE.UTF-8", u"0,125", u"10,00", u"2,5", 2.5},
    };
    for (const auto& c : cases)
    {
        uitest::InLocale locale(c.locale);
        CNumericEdit edit;
        ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 20), &parent, 10));
        edit.SetValue(0.125);
        EXPECT_EQ(Text(edit), c.eighth) << c.locale;
        edit.SetValue(10);
        EXPECT_EQ(Text(edit), c.ten) << c.locale;
        edit.SetWindowText(c.typed);
        EXPECT_DOUBLE_EQ(edit.GetValue(), c.read) << c.locale;
        edit.SetWindowText(u"7abc");
        EXPECT_DOUBLE_EQ(edit.GetValue(), 7) << "the leading number of pasted text";
        edit.SetWindowText(u"x");
        EXPECT_DOUBLE_EQ(edit.GetValue(), 0);
        edit.DestroyWindow();
    }
}

TEST_F(Edits, letOnlyDigitsAndOneSeparatorBeTyped)
{
    uitest::InLocale locale("de_DE.UTF-8");
    CNumericEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 20), &parent, 10));
    Type(edit, u",");
    EXPECT_EQ(Text(edit), u"0,");
    int start = 0, end = 0;
    edit.GetSel(start, end);
    EXPECT_EQ(start, 2);
    EXPECT_EQ(end, 2);
    Type(edit, u",5-e+x7");
    EXPECT_EQ(Text(edit), u"0,57") << "a second separator, signs and letters are dropped";
    Type(edit, u"\b");
    EXPECT_EQ(Text(edit), u"0,5");
}

TEST_F(Edits, fitATextWithAnEllipsis)
{
    CStatic label;
    ASSERT_TRUE(label.Create(u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 60, 20), &parent, 11));
    SetWindowTextFitted(&label, u"Hi");
    EXPECT_EQ(Text(label), u"Hi");
    SetWindowTextFitted(&label, u"A very long name that never fits in sixty pixels");
    const std::u16string fitted = Text(label);
    ASSERT_GE(fitted.size(), 4u);
    EXPECT_EQ(fitted.substr(fitted.size() - 3), u"...");
    EXPECT_LT(fitted.size(), 15u);
    EXPECT_EQ(fitted.substr(0, 2), u"A ");
}

TEST_F(Edits, frameFlatlyAndSpareAnUpDownBuddysEdge)
{
    CVorEdit edit;
    ASSERT_TRUE(edit.CreateEx(WS_EX_CLIENTEDGE, u"Edit", u"", WS_CHILD | WS_VISIBLE, CRect(10, 10, 90, 32), &parent, 12));
    edit.SetBorderColour(RGB(255, 0, 0));
    edit.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW | RDW_ERASE);
    auto alone = win::test::RenderWindow(edit.m_hWnd);
    EXPECT_EQ(alone.At(0, 10), RGB(255, 0, 0));
    EXPECT_EQ(alone.At(79, 10), RGB(255, 0, 0));
    EXPECT_EQ(alone.At(40, 21), RGB(255, 0, 0));

    CSpinButtonCtrl spin;
    ASSERT_TRUE(spin.Create(WS_CHILD | WS_VISIBLE, CRect(90, 10, 106, 32), &parent, 13));
    spin.SetBuddy(&edit);
    ::SetWindowPos(edit.m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ASSERT_EQ(::GetWindow(edit.m_hWnd, GW_HWNDNEXT), spin.m_hWnd);
    edit.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW | RDW_ERASE);
    auto joined = win::test::RenderWindow(edit.m_hWnd);
    EXPECT_EQ(joined.At(0, 10), RGB(255, 0, 0));
    EXPECT_NE(joined.At(79, 10), RGB(255, 0, 0)) << "the two joining columns are left alone";
    EXPECT_NE(joined.At(78, 10), RGB(255, 0, 0));
    EXPECT_EQ(joined.At(77, 21), RGB(255, 0, 0));

    // Without a colour of its own the frame mixes text and background.
    CVorEdit plain;
    ASSERT_TRUE(plain.CreateEx(WS_EX_CLIENTEDGE, u"Edit", u"", WS_CHILD | WS_VISIBLE, CRect(10, 40, 90, 62), &parent, 14));
    HDC dc = ::GetDC(plain.m_hWnd);
    ::SetTextColor(dc, RGB(0, 0, 0));
    ::SetBkColor(dc, RGB(200, 200, 200));
    EXPECT_EQ(plain.BorderColourFor(dc), RGB(50, 50, 50));
    ::ReleaseDC(plain.m_hWnd, dc);
}

TEST_F(Edits, maskedNumbersKeepTheirRangeSignAndSeparators)
{
    uitest::InLocale locale("en_US.UTF-8");
    CAMSNumericEdit edit(9, 4);
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | ES_RIGHT, CRect(0, 0, 100, 20), &parent, 15));
    WCHAR decimal = 0, group = 0;
    edit.GetSeparators(&decimal, &group);
    EXPECT_EQ(decimal, u'.');
    EXPECT_EQ(group, u',');
    edit.SetWindowText(u"-12.5");
    edit.AllowNegative(false);
    EXPECT_EQ(Text(edit), u"12.5") << "the sign goes";
    Type(edit, u"-");
    EXPECT_EQ(Text(edit), u"12.5");
    edit.SetRange(0, 10);
    EXPECT_EQ(Text(edit), u"12.5") << "the range is not applied to a set text";
    EXPECT_FALSE(edit.IsValid());
    EXPECT_FALSE(edit.ModifyFlags(0, 0));
    EXPECT_TRUE(edit.ModifyFlags(0x0F, 0));
    EXPECT_EQ(edit.GetFlags(), 0x0Fu | CAMSEdit::NumericBehavior::CannotBeNegative);
    edit.SetWindowText(u"");
    Type(edit, u"1,234.5678x9");
    EXPECT_EQ(Text(edit), u"1234.5678") << "four decimals at most, letters dropped, no groups";
    edit.SetDigitsInGroup(3);
    EXPECT_EQ(Text(edit), u"1,234.5678");

    CAMSIntegerEdit whole(3);
    ASSERT_TRUE(whole.Create(WS_CHILD | WS_VISIBLE, CRect(0, 30, 100, 50), &parent, 16));
    Type(whole, u"12.345");
    EXPECT_EQ(Text(whole), u"123") << "no decimals, three digits";
    whole.SetBackgroundColor(RGB(0xF6, 0xF6, 0xF6));
    whole.Invalidate();
    EXPECT_EQ(win::test::RenderWindow(whole.m_hWnd).At(2, 10), RGB(0xF6, 0xF6, 0xF6));
    whole.EnableWindow(FALSE);
    EXPECT_FALSE(whole.IsEnabled());
}

} // namespace edits_test
