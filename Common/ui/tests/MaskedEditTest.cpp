// The masked edits driven as a user drives them: typed characters, keys,
// pastes, set texts and focus loss, in the regional settings of en_US and
// de_DE.
#include "Common/ui/MaskedEdit.h"

#include "Common/foundation/tests/LanguageModule.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/GlobalMemory.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/Clipboard.h"
#include "Platform/windows/MessageBox.h"
#include "UiTestSupport.h"

#include <memory>

namespace masked_edit_test {

namespace
{
// Answers the colour request as its parent's reflection does.
class CColorProbe : public CAMSIntegerEdit
{
public:
    using CAMSIntegerEdit::OnChildNotify;
};

std::string N(const std::u16string& s) { return win32::Utf16ToUtf8(s); }

class MaskedEdits : public uitest::UiTest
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
    template <class Edit> void Make(Edit& edit)
    {
        ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 22), &parent, ++id));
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
    static void Key(CWnd& w, UINT vk) { w.SendMessage(WM_KEYDOWN, vk, 1); }
    static std::pair<int, int> Sel(CEdit& e)
    {
        int a = 0, b = 0;
        e.GetSel(a, b);
        return {a, b};
    }
    void PutOnClipboard(const std::u16string& text)
    {
        ASSERT_TRUE(OpenClipboard(parent.m_hWnd));
        EmptyClipboard();
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(WCHAR));
        auto* data = static_cast<WCHAR*>(GlobalLock(block));
        std::copy(text.begin(), text.end(), data);
        data[text.size()] = 0;
        GlobalUnlock(block);
        SetClipboardData(CF_UNICODETEXT, block);
        CloseClipboard();
    }
    std::u16string FromClipboard()
    {
        std::u16string text;
        if (!OpenClipboard(parent.m_hWnd))
            return text;
        if (HANDLE block = GetClipboardData(CF_UNICODETEXT))
        {
            text = static_cast<const WCHAR*>(GlobalLock(block));
            GlobalUnlock(block);
        }
        CloseClipboard();
        return text;
    }

    CWnd parent;
    int id = 100;
};
} // namespace

TEST_F(MaskedEdits, numbersTakeWhatIsTypedWithinTheirDigitsInEachLocale)
{
    struct Case
    {
        const char* locale;
        int whole, decimals, group;
        UINT flags;
        std::u16string typed, shown;
    };
    const Case cases[] = {
        {"en_US.UTF-8", 9, 2, 0, 0, u"1.234", u"1.23"},
        {"en_US.UTF-8", 9, 2, 3, 0, u"1234567", u"1,234,567"},
        {"en_US.UTF-8", 9, 2, 3, 0, u"-1234", u"-1,234"},
        {"en_US.UTF-8", 9, 2, 3, 0, u"1234.5", u"1,234.5"},
        {"en_US.UTF-8", 3, 2, 0, 0, u"1234", u"123"},
        {"en_US.UTF-8", 3, 2, 0, 0x2000, u"1234", u"123.4"},
        {"en_US.UTF-8", 9, 0, 0, 0, u"12.345", u"12345"},
        {"en_US.UTF-8", 9, 2, 0, 0, u"1a2b-3", u"-123"},
        {"de_DE.UTF-8", 9, 2, 0, 0, u"1,234", u"1,23"},
        {"de_DE.UTF-8", 9, 2, 3, 0, u"1234567", u"1.234.567"},
        {"de_DE.UTF-8", 9, 2, 3, 0, u"-1234,5", u"-1.234,5"},
        {"de_DE.UTF-8", 9, 2, 0, 0, u"1.5", u"15"},
    };
    for (const Case& c : cases)
    {
        uitest::InLocale locale(c.locale);
        CAMSNumericEdit edit(c.whole, c.decimals);
        Make(edit);
        edit.SetDigitsInGroup(c.group);
        edit.ModifyFlags(c.flags, 0);
        Type(edit, c.typed);
        EXPECT_EQ(N(Text(edit)), N(c.shown)) << c.locale << " " << N(c.typed);
        const int end = static_cast<int>(c.shown.size());
        EXPECT_EQ(Sel(edit), std::make_pair(end, end)) << c.locale << " " << N(c.typed);
        edit.DestroyWindow();
    }
}

TEST_F(MaskedEdits, numbersToggleTheirSignAndJumpToTheirDecimalPoint)
{
    uitest::InLocale locale("en_US.UTF-8");
    CAMSNumericEdit edit(9, 2);
    Make(edit);
    edit.SetWindowText(u"123");
    edit.SetSel(1, 1);
    Type(edit, u"-");
    EXPECT_EQ(Text(edit), u"-123");
    EXPECT_EQ(Sel(edit), std::make_pair(2, 2)) << "the caret stays on the same digit";
    Type(edit, u"-");
    EXPECT_EQ(Text(edit), u"123");
    EXPECT_EQ(Sel(edit), std::make_pair(1, 1));

    edit.SetWindowText(u"12.5");
    edit.SetSel(0, 0);
    Type(edit, u".");
    EXPECT_EQ(Text(edit), u"12.5");
    EXPECT_EQ(Sel(edit), std::make_pair(3, 3));

    // A negative count of whole digits forbids the sign; a positive one
    // allows it again.
    CAMSNumericEdit positive(-5, 2);
    Make(positive);
    Type(positive, u"-12");
    EXPECT_EQ(Text(positive), u"12");
    positive.SetMaxWholeDigits(5);
    positive.SetSel(0, 0);
    Type(positive, u"-");
    EXPECT_EQ(Text(positive), u"-12");
}

TEST_F(MaskedEdits, numbersCorrectPastedAndSetTexts)
{
    uitest::InLocale locale("en_US.UTF-8");
    CAMSNumericEdit edit(9, 2);
    Make(edit);
    PutOnClipboard(u"12.345");
    edit.SendMessage(WM_PASTE);
    EXPECT_EQ(Text(edit), u"12.34");
    edit.SetWindowText(u"");
    PutOnClipboard(u"1a2b3");
    edit.SendMessage(WM_PASTE);
    EXPECT_EQ(Text(edit), u"123");

    // A valid text is not set again: the caret stays.
    edit.SetSel(1, 1);
    edit.Redraw();
    edit.SetRange(0, 5);
    EXPECT_EQ(Sel(edit), std::make_pair(1, 1));
    edit.SetWindowText(u"x9.999");
    EXPECT_EQ(Text(edit), u"9.99");

    // Cutting or clearing an empty selection changes and copies nothing.
    PutOnClipboard(u"kept");
    edit.SetSel(2, 2);
    edit.SendMessage(WM_CUT);
    edit.SendMessage(WM_CLEAR);
    EXPECT_EQ(Text(edit), u"9.99");
    EXPECT_EQ(FromClipboard(), u"kept");
    edit.SetSel(0, 2);
    edit.SendMessage(WM_CUT);
    EXPECT_EQ(FromClipboard(), u"9.");
    EXPECT_EQ(Text(edit), u"99");
}

TEST_F(MaskedEdits, clearingASelectionIsDeletingIt)
{
    uitest::InLocale locale("en_US.UTF-8");
    CAMSNumericEdit cleared(9, 2), deleted(9, 2);
    Make(cleared);
    Make(deleted);
    for (CAMSNumericEdit* e : {&cleared, &deleted})
    {
        e->SetDigitsInGroup(3);
        e->SetWindowText(u"1234567");
        e->SetSel(1, 3);
    }
    cleared.SendMessage(WM_CLEAR);
    Key(deleted, VK_DELETE);
    EXPECT_EQ(Text(cleared), u"134,567");
    EXPECT_EQ(Text(cleared), Text(deleted));
    EXPECT_EQ(Sel(cleared), Sel(deleted));
}

TEST_F(MaskedEdits, numbersStepWithTheArrowsWithinTheirRange)
{
    uitest::InLocale locale("en_US.UTF-8");
    CAMSNumericEdit two(9, 2);
    Make(two);
    two.SetRange(0, 10);
    two.SetWindowText(u"9.5");
    Key(two, VK_UP);
    EXPECT_EQ(Text(two), u"10.00");
    Key(two, VK_UP);
    EXPECT_EQ(Text(two), u"10.00");
    two.SetStep(2.25);
    Key(two, VK_DOWN);
    EXPECT_EQ(Text(two), u"7.75");

    CAMSIntegerEdit none;
    Make(none);
    none.SetRange(-5, 10);
    none.SetWindowText(u"9");
    Key(none, VK_UP);
    EXPECT_EQ(Text(none), u"10");
    none.EnableWindow(FALSE); // read-only now; the arrows still step
    Key(none, VK_DOWN);
    EXPECT_EQ(Text(none), u"9");
}

TEST_F(MaskedEdits, numbersAreTrimmedPaddedAndReportedOnFocusLoss)
{
    uitest::InLocale locale("en_US.UTF-8");
    LanguageModule texts{uitest::ControlsSource()};
    const HINSTANCE previous = AfxGetResourceHandle();
    AfxSetResourceHandle(texts.module);
    std::vector<std::u16string> boxes;
    const auto oldAnswerer = win::SetMessageBoxAnswerer([&](const win::MessageBoxRequest& r) {
        boxes.push_back(r.text);
        return IDOK;
    });

    struct Case
    {
        UINT flags;
        int whole, decimals;
        std::u16string text, after;
    };
    const Case cases[] = {
        {0x800, 9, 2, u"-007.5", u"-7.5"},
        {0x800, 9, 2, u"000", u"0"},
        {0x800, 9, 2, u".5", u"0.5"},
        {0x200, 9, 2, u"3", u"3.00"},
        {0x200, 9, 2, u"", u"0.00"},
        {0x600, 9, 2, u"", u""},
        {0x100, 4, 0, u"-12", u"-0012"},
        {0x000, 9, 2, u"007", u"007"},
    };
    for (const Case& c : cases)
    {
        CAMSNumericEdit edit(c.whole, c.decimals);
        Make(edit);
        edit.ModifyFlags(c.flags, 0);
        edit.SetWindowText(c.text.c_str());
        edit.SendMessage(WM_KILLFOCUS, 0);
        EXPECT_EQ(N(Text(edit)), N(c.after)) << std::hex << c.flags << " " << N(c.text);
        edit.DestroyWindow();
    }
    EXPECT_TRUE(boxes.empty());

    // Out of range: adjusted, and the range named in the message.
    CAMSNumericEdit edit(9, 2);
    Make(edit);
    edit.SetRange(1, 10);
    edit.ModifyFlags(0x004 | 0x010 | 0x040, 0);
    edit.SetWindowText(u"50");
    edit.SendMessage(WM_KILLFOCUS, 0);
    EXPECT_EQ(Text(edit), u"10");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(N(boxes[0]), "Please enter a number between 1 and 10.");
    edit.SetRange(-DBL_MAX, 2.5);
    edit.SetWindowText(u"3");
    edit.ShowErrorMessage();
    EXPECT_EQ(N(boxes.back()), "Please enter a number of at most 2.5.");

    win::SetMessageBoxAnswerer(oldAnswerer);
    AfxSetResourceHandle(previous);
}

TEST_F(MaskedEdits, currencyFollowsTheUsersMoney)
{
    {
        uitest::InLocale locale("en_US.UTF-8");
        CAMSCurrencyEdit money;
        Make(money);
        EXPECT_EQ(money.GetPrefix().str(), u"$");
        money.SendMessage(WM_KILLFOCUS, 0);
        EXPECT_EQ(Text(money), u"") << "an empty field stays empty";
        money.SetWindowText(u"5");
        EXPECT_EQ(Text(money), u"$5.00");
        money.SetWindowText(u"1234567.5");
        EXPECT_EQ(Text(money), u"$1,234,567.50");
        EXPECT_DOUBLE_EQ(money.GetDouble(), 1234567.5);
    }
    {
        uitest::InLocale locale("de_DE.UTF-8");
        CAMSCurrencyEdit money;
        Make(money);
        EXPECT_EQ(money.GetPrefix().str(), u"") << "the symbol stands after the number";
        money.SetWindowText(u"1234,5");
        EXPECT_EQ(Text(money), u"1.234,50");
        EXPECT_DOUBLE_EQ(money.GetDouble(), 1234.5);
    }
}

TEST_F(MaskedEdits, numbersTakeTheirSettingsFromAMask)
{
    uitest::InLocale locale("en_US.UTF-8");
    CAMSNumericEdit edit;
    Make(edit);
    edit.SetMask(u"$ #,###.##");
    EXPECT_EQ(edit.GetPrefix().str(), u"$ ");
    EXPECT_EQ(edit.GetMaxWholeDigits(), 4);
    EXPECT_EQ(edit.GetMaxDecimalPlaces(), 2);
    EXPECT_EQ(edit.GetDigitsInGroup(), 3);
    EXPECT_EQ(edit.GetMask().str(), u"$ #,###.##");
    Type(edit, u"12345");
    EXPECT_EQ(Text(edit), u"$ 1,234");
    edit.SetMask(u"###");
    EXPECT_EQ(edit.GetMaxWholeDigits(), 3);
    EXPECT_EQ(edit.GetMaxDecimalPlaces(), 0);
    EXPECT_EQ(Text(edit), u"123");

    // Separators never coincide.
    edit.SetSeparators(u',', u',');
    WCHAR decimal = 0, group = 0;
    edit.GetSeparators(&decimal, &group);
    EXPECT_EQ(group, u'.');
    edit.SetSeparators(u'.', u'.');
    edit.GetSeparators(&decimal, &group);
    EXPECT_EQ(group, u',');

    // Values exchanged as text with a point.
    edit.SetMask(u"#####.###");
    edit.SetValueFromText(u"12,5");
    CString dotted;
    edit.GetTextWithDot(dotted);
    EXPECT_EQ(dotted.str(), u"12.500") << "set without trimming, then three decimals";
    EXPECT_EQ(edit.GetInt(), 12);
}

TEST_F(MaskedEdits, alphanumericTextsKeepOutTheirForbiddenCharacters)
{
    CAMSAlphanumericEdit name;
    Make(name);
    Type(name, u"ab:c?");
    EXPECT_EQ(Text(name), u"abc");
    name.SetWindowText(u"");
    PutOnClipboard(u"a:b?c");
    name.SendMessage(WM_PASTE);
    EXPECT_EQ(Text(name), u"abc");

    CAMSAlphanumericEdit five(5);
    Make(five);
    Type(five, u"abcde");
    five.SetSel(1, 1);
    Type(five, u"X");
    EXPECT_EQ(Text(five), u"aXcde");
    five.SetSel(5, 5);
    Type(five, u"Y");
    EXPECT_EQ(Text(five), u"aXcde");
    Type(five, u"\b");
    EXPECT_EQ(Text(five), u"aXcd");

    // Only digits allowed: Backspace still edits.
    CAMSAlphanumericEdit digits(0, u"0123456789", false);
    Make(digits);
    Type(digits, u"1a2\b3");
    EXPECT_EQ(Text(digits), u"13");
}

TEST_F(MaskedEdits, maskedTextsFollowTheirMask)
{
    CAMSMaskedEdit date(u"##/##/####");
    Make(date);
    Type(date, u"123");
    EXPECT_EQ(Text(date), u"12/3");
    date.SetSel(2, 2);
    Type(date, u"/");
    EXPECT_EQ(Text(date), u"12/3");
    EXPECT_EQ(Sel(date), std::make_pair(3, 3)) << "the slash is stepped over";
    date.SetSel(4, 4);
    Type(date, u"x");
    EXPECT_EQ(Text(date), u"12/3");
    Type(date, u"4/2009");
    EXPECT_EQ(Text(date), u"12/34/2009");
    Type(date, u"1");
    EXPECT_EQ(Text(date), u"12/34/2009") << "nothing beyond the mask";

    date.SetWindowText(u"");
    PutOnClipboard(u"1234");
    date.SendMessage(WM_PASTE);
    EXPECT_EQ(Text(date), u"12");

    CAMSMaskedEdit shortMask(u"##/##");
    Make(shortMask);
    Type(shortMask, u"1234");
    ASSERT_EQ(Text(shortMask), u"12/34");
    shortMask.SetSel(1, 1);
    Key(shortMask, VK_DELETE);
    EXPECT_EQ(Text(shortMask), u"12/34") << "Delete in the middle is ignored";
    shortMask.SetSel(4, 4);
    Key(shortMask, VK_DELETE);
    EXPECT_EQ(Text(shortMask), u"12/3");
    shortMask.SetSel(2, 2);
    Type(shortMask, u"\b");
    EXPECT_EQ(Text(shortMask), u"12/3");
    EXPECT_EQ(Sel(shortMask), std::make_pair(1, 1)) << "Backspace in the middle only moves the caret";
}

TEST_F(MaskedEdits, aDisabledEditDrawsItsTextLightenedAndIsReadOnly)
{
    CAMSEdit plain;
    ASSERT_TRUE(plain.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 120, 22), &parent, 300));
    EXPECT_EQ(plain.GetBackgroundColor(), GetSysColor(COLOR_WINDOW)) << "the DC's colour, now a brush of its own";

    CColorProbe edit;
    Make(edit);
    edit.SetBackgroundColor(RGB(250, 250, 210));
    edit.SetTextColor(RGB(0, 0, 0));
    edit.SetWindowText(u"8888");
    const win::test::Image enabled = win::test::RenderWindow(edit.m_hWnd);
    EXPECT_NE(uitest::InkOf(enabled, RGB(0, 0, 0)).right, 0);
    EXPECT_EQ(enabled.At(150, 11), RGB(250, 250, 210));

    edit.EnableWindow(FALSE);
    EXPECT_TRUE(edit.IsReadOnly());
    const win::test::Image disabled = win::test::RenderWindow(edit.m_hWnd);
    win::test::SavePng(uitest::Row({enabled, disabled}), uitest::PngPath("masked-edit-enabled-disabled"));
    EXPECT_EQ(uitest::InkOf(disabled, RGB(0, 0, 0)).right, 0);
    // The colour request is answered with the lightened text colour and the
    // background brush (the edit class itself then draws disabled text in
    // the system's grey, as the platform's edit does).
    HDC dc = ::GetDC(edit.m_hWnd);
    LRESULT brush = 0;
    EXPECT_TRUE(edit.OnChildNotify(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), 0, &brush));
    EXPECT_EQ(::GetTextColor(dc), RGB(100, 100, 100));
    EXPECT_EQ(::GetBkColor(dc), RGB(250, 250, 210));
    EXPECT_NE(brush, 0);
    Type(edit, u"1");
    EXPECT_EQ(Text(edit), u"8888");

    edit.EnableWindow(TRUE);
    EXPECT_FALSE(edit.IsReadOnly());
    EXPECT_TRUE(edit.OnChildNotify(WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), 0, &brush));
    EXPECT_EQ(::GetTextColor(dc), RGB(0, 0, 0));
    ::ReleaseDC(edit.m_hWnd, dc);
    edit.SetSel(4, 4);
    Type(edit, u"1");
    EXPECT_EQ(Text(edit), u"88881");
}

TEST_F(MaskedEdits, datesTakeTheirOrderAndSeparatorFromTheLocale)
{
    struct Case
    {
        const char* locale;
        bool dayFirst;
        WCHAR separator;
    };
    for (const Case& c : {Case{"en_US.UTF-8", false, u'/'}, Case{"en_GB.UTF-8", true, u'/'},
                          Case{"de_DE.UTF-8", true, u'.'}, Case{"sv_SE.UTF-8", false, u'-'}})
    {
        uitest::InLocale locale(c.locale);
        CAMSDateEdit date;
        EXPECT_EQ(date.IsDayBeforeMonth(), c.dayFirst) << c.locale;
        EXPECT_EQ(date.GetSeparator(), c.separator) << c.locale;
    }
}

TEST_F(MaskedEdits, datesAreTypedDigitByDigitWithinTheirRange)
{
    uitest::InLocale locale("en_US.UTF-8");
    CAMSDateEdit date;
    Make(date);
    Type(date, u"12312024");
    EXPECT_EQ(Text(date), u"12/31/2024") << "both separators entered";
    EXPECT_EQ(date.GetMonth(), 12);
    EXPECT_EQ(date.GetDay(), 31);
    EXPECT_EQ(date.GetYear(), 2024);

    date.SetWindowText(u"");
    Type(date, u"4");
    EXPECT_EQ(Text(date), u"04");

    // February 31 is corrected at once; a month of 2x does not exist.
    date.SetWindowText(u"12/31/2023");
    date.SetSel(0, 0);
    Type(date, u"2");
    EXPECT_EQ(Text(date), u"12/31/2023") << "no month starts with 2";
    Type(date, u"0");
    EXPECT_EQ(Text(date), u"02/28/2023");

    // The year's digits are bounded by the range.
    date.SetRange(COleDateTime(2000, 1, 1, 0, 0, 0), COleDateTime(2010, 12, 31, 0, 0, 0));
    date.SetWindowText(u"");
    Type(date, u"0101");
    ASSERT_EQ(Text(date), u"01/01");
    struct Digit
    {
        WCHAR typed;
        bool taken;
    };
    const std::vector<std::vector<Digit>> places = {
        {{u'1', false}, {u'3', false}, {u'2', true}},
        {{u'1', false}, {u'0', true}},
        {{u'2', false}, {u'1', true}},
        {{u'1', false}, {u'5', false}, {u'0', true}},
    };
    std::u16string expected = u"01/01";
    for (const auto& place : places)
        for (const Digit& d : place)
        {
            Type(date, std::u16string(1, d.typed));
            if (d.taken && expected.size() == 5)
                expected += u'/'; // entered with the first year digit
            if (d.taken)
                expected += d.typed;
            EXPECT_EQ(N(Text(date)), N(expected)) << "typed " << char(d.typed);
        }
}

TEST_F(MaskedEdits, datesStepWithTheArrowsAndCorrectWhatIsSet)
{
    uitest::InLocale locale("en_US.UTF-8");
    CAMSDateEdit date;
    Make(date);
    date.SetDate(9998, 5, 10);
    date.SetSel(7, 7);
    Key(date, VK_UP);
    EXPECT_EQ(Text(date), u"05/10/9998") << "the last year of the range";
    Key(date, VK_DOWN);
    EXPECT_EQ(Text(date), u"05/10/9997");
    EXPECT_EQ(Sel(date), std::make_pair(7, 7));
    date.SetDate(2023, 1, 31);
    date.SetSel(4, 4);
    Key(date, VK_UP);
    EXPECT_EQ(Text(date), u"01/31/2023") << "no day 32";
    date.SetSel(1, 1);
    Key(date, VK_UP);
    EXPECT_EQ(Text(date), u"02/28/2023") << "the month steps and the day follows";

    // Set texts: nonsense becomes today, empty stays empty.
    // The clock is read on both sides of the change: a run across midnight
    // takes either day.
    const COleDateTime before = COleDateTime::GetCurrentTime();
    date.SetWindowText(u"abc");
    const COleDateTime after = COleDateTime::GetCurrentTime();
    const auto isDayOf = [&](const COleDateTime& t) {
        return date.GetYear() == t.GetYear() && date.GetMonth() == t.GetMonth() && date.GetDay() == t.GetDay();
    };
    EXPECT_TRUE(isDayOf(before) || isDayOf(after)) << N(Text(date));
    date.SetWindowText(u"");
    EXPECT_EQ(Text(date), u"");

    // Backspace in the middle moves the caret; Delete there is ignored.
    date.SetDate(2020, 6, 15);
    date.SetSel(4, 4);
    Type(date, u"\b");
    EXPECT_EQ(Text(date), u"06/15/2020");
    EXPECT_EQ(Sel(date), std::make_pair(3, 3));
    Key(date, VK_DELETE);
    EXPECT_EQ(Text(date), u"06/15/2020");

    // Out of range on focus loss: brought in and reported.
    std::vector<std::u16string> boxes;
    const auto old = win::SetMessageBoxAnswerer([&](const win::MessageBoxRequest& r) {
        boxes.push_back(r.text);
        return IDOK;
    });
    date.SetRange(COleDateTime(2000, 1, 1, 0, 0, 0), COleDateTime(2010, 12, 31, 0, 0, 0));
    EXPECT_EQ(Text(date), u"06/15/2010");
    date.ModifyFlags(0x004 | 0x010 | 0x040, 0);
    EXPECT_TRUE(date.IsValid());
    date.SendMessage(WM_KILLFOCUS, 0);
    EXPECT_TRUE(boxes.empty());
    win::SetMessageBoxAnswerer(old);
    date.ShowDayBeforeMonth(true);
    date.SetDate(2010, 6, 15);
    EXPECT_EQ(Text(date), u"15/06/2010");
    EXPECT_EQ(date.GetMonth(), 6);
}

// ---- times, dates with times, and the multi-masked edit ---------------------------------------

TEST_F(MaskedEdits, timesTakeTheirFormSeparatorAndDesignatorsFromTheLocale)
{
    struct Case
    {
        const char* locale;
        bool twentyFour;
        WCHAR separator;
        std::u16string am, pm;
    };
    // de_DE has no designators of its own: AM and PM stand in.
    for (const Case& c : {Case{"en_US.UTF-8", false, u':', u"AM", u"PM"}, Case{"de_DE.UTF-8", true, u':', u"AM", u"PM"},
                          Case{"en_GB.UTF-8", true, u':', u"am", u"pm"}})
    {
        uitest::InLocale locale(c.locale);
        CAMSTimeEdit time;
        EXPECT_EQ(time.Is24HourFormat(), c.twentyFour) << c.locale;
        EXPECT_EQ(time.GetSeparator(), c.separator) << c.locale;
        CString am, pm;
        time.GetAMPMSymbols(&am, &pm);
        EXPECT_EQ(N(am.GetString()), N(c.am)) << c.locale;
        EXPECT_EQ(N(pm.GetString()), N(c.pm)) << c.locale;
    }
}

TEST_F(MaskedEdits, timesAreTypedDigitByDigitInBothForms)
{
    struct Case
    {
        bool twentyFour;
        bool seconds;
        std::u16string typed, shown;
    };
    const Case cases[] = {
        {true, false, u"25", u"2"},         // no hour 25
        {true, false, u"9", u"09"},         // 9 can only be a second digit
        {true, false, u"1:", u"01:"},       // the separator closes a one-digit hour
        {true, false, u"2359", u"23:59"},   // the separator is entered on the way
        {true, false, u"236", u"23"},       // no minute 60
        {true, false, u"23:6", u"23:"},
        {true, false, u"12x3", u"12:3"},    // letters are dropped
        {true, true, u"123456", u"12:34:56"},
        {true, true, u"12346", u"12:34"},   // no second 6x
        {false, false, u"00", u"0"},        // no hour 00 on a 12-hour clock
        {false, false, u"13", u"1"},        // nor 13
        {false, false, u"1130", u"11:30 AM"},
        {false, false, u"1130p", u"11:30 PM"},
        {false, false, u"0945P", u"09:45 PM"},
        {false, true, u"123456", u"12:34:56 AM"},
    };
    uitest::InLocale locale("en_US.UTF-8");
    for (const Case& c : cases)
    {
        CAMSTimeEdit time;
        Make(time);
        time.Set24HourFormat(c.twentyFour);
        time.ShowSeconds(c.seconds);
        Type(time, c.typed);
        EXPECT_EQ(N(Text(time)), N(c.shown)) << (c.twentyFour ? "24h " : "12h ") << N(c.typed);
        time.DestroyWindow();
    }
}

TEST_F(MaskedEdits, twelveHourTimesStepAndCompleteTheirDesignator)
{
    uitest::InLocale locale("en_US.UTF-8");
    CAMSTimeEdit time;
    Make(time);
    ASSERT_FALSE(time.Is24HourFormat());

    struct Step
    {
        std::u16string before;
        UINT key;
        std::u16string after;
    };
    const Step steps[] = {
        {u"12:15 PM", VK_UP, u"01:15 PM"},   {u"12:15 AM", VK_UP, u"01:15 AM"},
        {u"11:15 AM", VK_UP, u"12:15 PM"},   {u"11:15 PM", VK_UP, u"11:15 PM"},
        {u"12:15 PM", VK_DOWN, u"11:15 AM"}, {u"12:15 AM", VK_DOWN, u"12:15 AM"},
        {u"01:15 PM", VK_DOWN, u"12:15 PM"}, {u"05:15 PM", VK_DOWN, u"04:15 PM"},
    };
    for (const Step& s : steps)
    {
        time.SetWindowText(s.before.c_str());
        time.SetSel(1, 1);
        Key(time, s.key);
        EXPECT_EQ(N(Text(time)), N(s.after)) << N(s.before) << (s.key == VK_UP ? " up" : " down");
        EXPECT_EQ(Sel(time), std::make_pair(1, 1)) << "the caret stays in the hour";
    }
    time.SetWindowText(u"05:59 PM");
    time.SetSel(4, 4);
    Key(time, VK_UP);
    EXPECT_EQ(Text(time), u"05:59 PM") << "no minute 60";
    time.SetSel(6, 6);
    Key(time, VK_UP);
    EXPECT_EQ(Text(time), u"05:59 AM") << "the arrows toggle the designator";
    EXPECT_EQ(time.GetTime().GetHour(), 5);

    // Typed letters set the designator and step over its first letter.
    time.SetSel(5, 5);
    Type(time, u"p");
    EXPECT_EQ(Text(time), u"05:59 PM");
    EXPECT_EQ(Sel(time), std::make_pair(7, 7));
    EXPECT_EQ(time.GetTime().GetHour(), 17);

    // A designator cut short is completed by its next letter.
    time.SetSel(8, 8);
    Type(time, u"\b");
    ASSERT_EQ(Text(time), u"05:59 P");
    Type(time, u"m");
    EXPECT_EQ(Text(time), u"05:59 PM");
    EXPECT_EQ(Sel(time), std::make_pair(8, 8));

    // Times set in 24-hour terms are shown on the 12-hour clock.
    time.SetTime(0, 5, 0);
    EXPECT_EQ(Text(time), u"12:05 AM");
    time.SetTime(13, 0, 0);
    EXPECT_EQ(Text(time), u"01:00 PM");
    EXPECT_EQ(time.GetTime().GetHour(), 13);
    time.SetHour(14);
    EXPECT_EQ(Text(time), u"02:00 PM");
    time.SetTime(9, 0, 0);
    time.SetHour(15);
    EXPECT_EQ(Text(time), u"03:00 PM") << "an hour past noon turns the designator";
    time.Set24HourFormat(true);
    EXPECT_EQ(Text(time), u"15:00") << "a changed form redraws the text";
}

TEST_F(MaskedEdits, timesKeepToTheirRange)
{
    uitest::InLocale locale("de_DE.UTF-8");
    CAMSTimeEdit time;
    Make(time);
    ASSERT_TRUE(time.Is24HourFormat());
    time.SetRange(COleDateTime(2020, 1, 1, 8, 0, 0), COleDateTime(2020, 1, 1, 17, 30, 45));
    COleDateTime minimum(2001, 2, 3, 0, 0, 0), maximum(2004, 5, 6, 0, 0, 0);
    time.GetRange(&minimum, &maximum);
    EXPECT_EQ(maximum.GetSecond(), 45) << "the maximum keeps its seconds";
    EXPECT_EQ(maximum.GetMinute(), 30);
    EXPECT_EQ(maximum.GetYear(), 2004) << "each value keeps its own date";
    EXPECT_EQ(minimum.GetHour(), 8);
    EXPECT_EQ(minimum.GetDay(), 3);
    time.SetRange(COleDateTime(2020, 1, 1, 8, 0, 0), COleDateTime(2020, 1, 1, 17, 30, 0));

    std::vector<std::u16string> boxes;
    const auto old = win::SetMessageBoxAnswerer([&](const win::MessageBoxRequest& r) {
        boxes.push_back(r.text);
        return IDOK;
    });
    time.SetWindowText(u"18:00");
    EXPECT_FALSE(time.IsValid());
    EXPECT_TRUE(time.IsValid(false));
    time.ModifyFlags(0x004 | 0x010 | 0x040, 0);
    time.SendMessage(WM_KILLFOCUS, 0);
    EXPECT_EQ(Text(time), u"17:30") << "brought down to the maximum";
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(N(boxes[0]), "Please specify a time between 08:00 and 17:30.");

    // Empty: filled with the time now, kept within the range.
    time.SetRange(COleDateTime(2020, 1, 1, 8, 0, 0), COleDateTime(2020, 1, 1, 8, 0, 0));
    time.ModifyFlags(0x008, 0);
    time.SetWindowText(u"");
    time.SendMessage(WM_KILLFOCUS, 0);
    EXPECT_EQ(Text(time), u"08:00");
    win::SetMessageBoxAnswerer(old);

    // Set texts are corrected part by part; seconds follow the setting.
    time.SetRange(COleDateTime(2020, 1, 1, 0, 0, 0), COleDateTime(2020, 1, 1, 23, 59, 59));
    time.SetWindowText(u"7:5");
    EXPECT_EQ(Text(time), u"07:00");
    time.SetWindowText(u"25:61");
    EXPECT_EQ(Text(time), u"23:59");
    time.ShowSeconds(true);
    EXPECT_EQ(Text(time), u"23:59:00");
    time.SetSel(7, 7);
    Key(time, VK_UP);
    EXPECT_EQ(Text(time), u"23:59:01");
    time.SetSel(1, 1);
    Key(time, VK_UP);
    EXPECT_EQ(Text(time), u"23:59:01") << "no hour 24";
    Key(time, VK_DOWN);
    EXPECT_EQ(Text(time), u"22:59:01");
    time.SetSel(3, 3);
    Key(time, VK_DELETE);
    EXPECT_EQ(Text(time), u"22:59:01") << "no hole in the middle";
}

TEST_F(MaskedEdits, datesWithTimesAreTypedStraightThrough)
{
    struct Case
    {
        const char* locale;
        std::u16string typed, shown;
    };
    const Case cases[] = {
        {"en_US.UTF-8", u"123120242359", u"12/31/2024 23:59"},
        {"de_DE.UTF-8", u"311220242359", u"31.12.2024 23:59"},
        {"en_US.UTF-8", u"12312024 9", u"12/31/2024 09"},
        {"en_US.UTF-8", u"12312024x", u"12/31/2024"},
    };
    for (const Case& c : cases)
    {
        uitest::InLocale locale(c.locale);
        CAMSDateTimeEdit when;
        Make(when);
        when.Set24HourFormat(true);
        Type(when, c.typed);
        EXPECT_EQ(N(Text(when)), N(c.shown)) << c.locale << " " << N(c.typed);
        when.DestroyWindow();
    }

    uitest::InLocale locale("en_US.UTF-8");
    CAMSDateTimeEdit when;
    Make(when);
    when.SetDateTime(2024, 2, 29, 13, 5, 0);
    EXPECT_EQ(Text(when), u"02/29/2024 01:05 PM");
    const COleDateTime value = when.GetDateTime();
    EXPECT_EQ(value.GetYear(), 2024);
    EXPECT_EQ(value.GetDay(), 29);
    EXPECT_EQ(value.GetHour(), 13);

    // The arrows step the field under the caret, the time's too.
    when.SetSel(12, 12);
    Key(when, VK_UP);
    EXPECT_EQ(Text(when), u"02/29/2024 02:05 PM") << "the hour, not the year";
    when.SetSel(7, 7);
    Key(when, VK_UP);
    EXPECT_EQ(Text(when), u"02/28/2025 02:05 PM") << "the year, and the day kept in its month";

    // Only part of it.
    when.ModifyFlags(CAMSEdit::DateTimeBehavior::TimeOnly, 0);
    when.SetDateTime(2024, 1, 2, 3, 4, 5);
    EXPECT_EQ(Text(when), u"03:04 AM");
    EXPECT_EQ(when.GetDateTime().GetMinute(), 4);
    when.ModifyFlags(CAMSEdit::DateTimeBehavior::DateOnly, CAMSEdit::DateTimeBehavior::TimeOnly);
    when.SetDateTime(2024, 1, 2, 3, 4, 5);
    EXPECT_EQ(Text(when), u"01/02/2024");
    EXPECT_EQ(when.GetDateTime().GetHour(), 0);

    // Outside the range of dates and times: the message names both.
    when.ModifyFlags(0, CAMSEdit::DateTimeBehavior::DateOnly);
    when.Set24HourFormat(true);
    when.SetRange(COleDateTime(2020, 1, 1, 8, 0, 0), COleDateTime(2020, 12, 31, 18, 0, 0));
    when.SetWindowText(u"12/31/2020 19:00");
    EXPECT_EQ(Text(when), u"12/31/2020 19:00") << "each part valid on its own";
    EXPECT_FALSE(when.IsValid());
    std::vector<std::u16string> boxes;
    const auto old = win::SetMessageBoxAnswerer([&](const win::MessageBoxRequest& r) {
        boxes.push_back(r.text);
        return IDOK;
    });
    when.ModifyFlags(0x010 | 0x040, 0);
    when.SendMessage(WM_KILLFOCUS, 0);
    win::SetMessageBoxAnswerer(old);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(N(boxes[0]), "Please specify a date and time between 01/01/2020 08:00 and 12/31/2020 18:00.");
    when.SetWindowText(u"06/15/2020 19:00");
    EXPECT_TRUE(when.IsValid()) << "the time's limits bind only at the ends of the range";
}

TEST_F(MaskedEdits, theMultiMaskedEditSwitchesBehaviourByMask)
{
    uitest::InLocale locale("en_US.UTF-8");
    CAMSMultiMaskedEdit edit;
    Make(edit);
    EXPECT_EQ(edit.GetBehavior(), static_cast<CAMSEdit::Behavior*>(&edit.Alphanumeric()));
    Type(edit, u"a:b?c");
    EXPECT_EQ(Text(edit), u"abc") << "forbidden characters kept out";

    struct Case
    {
        std::u16string mask;
        std::u16string typed, shown;
    };
    const Case cases[] = {
        {u"###", u"1234", u"123"},
        {u"#,###.##", u"1234567.891", u"1,234.89"},
        {u"(###) ###-####", u"5551234567", u"(555) 123-4567"},
        {u"##/##/####", u"02312023", u"02/03/1"}, // no February 31, no year 12xx
        {u"##:##", u"1234", u"12:34 AM"},
        {u"##:##:##", u"123456p", u"12:34:56 PM"},
        {u"##/##/#### ##:##", u"123120241159p", u"12/31/2024 11:59 PM"},
        {u"##/##/#### ##:##", u"123120242359", u"12/31/2024 02:35 AM"}, // 2 starts no 12-hour hour
        {u"abcd", u"1234567", u"1234"},
        {u"", u"1234567", u"1234567"},
    };
    for (const Case& c : cases)
    {
        edit.SetWindowText(u"");
        edit.SetMask(c.mask.c_str());
        EXPECT_EQ(N(edit.GetMask().GetString()), N(c.mask));
        Type(edit, c.typed);
        EXPECT_EQ(N(Text(edit)), N(c.shown)) << "mask " << N(c.mask);
    }
    edit.SetMask(u"###");
    EXPECT_EQ(edit.GetBehavior(), static_cast<CAMSEdit::Behavior*>(&edit.Numeric()));
    EXPECT_EQ(edit.Numeric().GetMaxWholeDigits(), 3);
    edit.SetMask(u"#,###.##");
    EXPECT_EQ(edit.Numeric().GetDigitsInGroup(), 3);
    EXPECT_EQ(edit.Numeric().GetMaxDecimalPlaces(), 2);
    edit.SetMask(u"(###) ###-####");
    EXPECT_EQ(edit.GetBehavior(), static_cast<CAMSEdit::Behavior*>(&edit.Masked()));
    edit.SetMask(u"");
    EXPECT_EQ(edit.GetBehavior(), static_cast<CAMSEdit::Behavior*>(&edit.Alphanumeric()));
    EXPECT_EQ(edit.Alphanumeric().GetMaxCharacters(), 0);
}

namespace
{
// Whether a call raised the platform's invalid-argument exception.
template <class F> bool ThrowsInvalidArgument(F call)
{
    try
    {
        call();
    }
    catch (CInvalidArgException* e)
    {
        e->Delete();
        return true;
    }
    return false;
}
} // namespace

TEST_F(MaskedEdits, theCTimeFormsTakeAndGiveLocalTimes)
{
    uitest::InLocale locale("de_DE.UTF-8");
    CAMSDateEdit date;
    Make(date);
    date.SetDate(CTime(2024, 2, 29, 15, 4, 5));
    EXPECT_EQ(Text(date), u"29.02.2024");
    EXPECT_TRUE(date.GetDateAsCTime() == CTime(2024, 2, 29, 0, 0, 0)) << "the date at local midnight";
    date.SetRange(CTime(2020, 1, 2, 12, 0, 0), CTime(2025, 6, 30, 23, 0, 0));
    COleDateTime low, high;
    date.GetRange(&low, &high);
    EXPECT_TRUE(low == COleDateTime(2020, 1, 2, 0, 0, 0)) << "each limit's date";
    EXPECT_TRUE(high == COleDateTime(2025, 6, 30, 0, 0, 0));
    CTime lowTime, highTime;
    date.GetRange(&lowTime, &highTime);
    EXPECT_TRUE(lowTime == CTime(2020, 1, 2, 0, 0, 0));
    EXPECT_TRUE(highTime == CTime(2025, 6, 30, 0, 0, 0));
    // A limit CTime cannot hold raises the platform's exception.
    date.SetRange(COleDateTime(1850, 1, 1, 0, 0, 0), COleDateTime(2025, 1, 1, 0, 0, 0));
    EXPECT_TRUE(ThrowsInvalidArgument([&] { date.GetRange(&lowTime, nullptr); }));
    EXPECT_FALSE(ThrowsInvalidArgument([&] { date.GetRange(nullptr, &highTime); }));
    date.SetWindowText(u"");
    EXPECT_TRUE(ThrowsInvalidArgument([&] { (void)date.GetDateAsCTime(); })) << "no date in the text";

    CAMSTimeEdit time;
    Make(time);
    ASSERT_TRUE(time.Is24HourFormat());
    time.SetTime(CTime(2024, 5, 6, 17, 45, 30));
    EXPECT_EQ(Text(time), u"17:45");
    EXPECT_TRUE(time.GetTimeAsCTime() == CTime(1970, 1, 1, 17, 45, 0)) << "on 1970-01-01; unshown seconds are 0";
    time.ShowSeconds(true);
    time.SetTime(CTime(2024, 5, 6, 7, 8, 9));
    EXPECT_EQ(Text(time), u"07:08:09");
    EXPECT_TRUE(time.GetTimeAsCTime() == CTime(1970, 1, 1, 7, 8, 9));
    time.SetRange(CTime(2000, 1, 1, 8, 0, 0), CTime(2030, 1, 1, 17, 30, 15));
    CTime first(2001, 2, 3, 0, 0, 0), last(2004, 5, 6, 23, 0, 0);
    time.GetRange(&first, &last);
    EXPECT_TRUE(first == CTime(2001, 2, 3, 8, 0, 0)) << "each value keeps its date, with the limit's time";
    EXPECT_TRUE(last == CTime(2004, 5, 6, 17, 30, 15));
    COleDateTime ole(2010, 1, 1, 0, 0, 0);
    time.GetRange(nullptr, &ole);
    EXPECT_TRUE(ole == COleDateTime(2010, 1, 1, 17, 30, 15)) << "the same limit in the other form";
    time.SetTime(CTime(2024, 5, 6, 19, 0, 0));
    EXPECT_FALSE(time.IsValid()) << "after the range's end";

    CAMSDateTimeEdit when;
    Make(when);
    when.SetDateTime(CTime(2024, 12, 31, 23, 59, 0));
    EXPECT_EQ(Text(when), u"31.12.2024 23:59");
    EXPECT_TRUE(when.GetDateTimeAsCTime() == CTime(2024, 12, 31, 23, 59, 0));
    when.SetRange(CTime(2024, 1, 1, 8, 0, 0), CTime(2024, 12, 31, 20, 0, 0));
    CTime from, to;
    when.GetRange(&from, &to);
    EXPECT_TRUE(from == CTime(2024, 1, 1, 8, 0, 0));
    EXPECT_TRUE(to == CTime(2024, 12, 31, 20, 0, 0));
    when.ModifyFlags(CAMSEdit::DateTimeBehavior::DateOnly, 0);
    EXPECT_TRUE(when.GetDateTimeAsCTime() == CTime(2024, 12, 31, 0, 0, 0)) << "a date alone is at midnight";
}

} // namespace masked_edit_test
