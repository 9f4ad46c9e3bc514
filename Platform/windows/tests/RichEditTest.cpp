// The rich edit control: documents read as text with italic runs (a table
// of RTF pieces: \i and \i0, \uN? with its fallback, the escaped \ { },
// plain text), the text read back as UTF-16, typing and erasing by real
// keys replacing the selection, and EN_CHANGE only while the event mask
// asks for it; bold runs (\b, \b0) read back by unit and by selection
// (EM_GETCHARFORMAT), paragraphs centred by EM_SETPARAFORMAT drawn in the
// middle, and a read-only box that typing leaves alone.

#include "Platform/windows/RichEdit.h"

#include "Support.h"

namespace rich_edit_test
{
using namespace support;
using namespace win::test;

namespace
{
class ARichEdit : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        parent = MakeControlParent(50, 50, 400, 300);
        box = CreateWindowExW(0, RICHEDIT_CLASSW, u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 10, 300, 60, parent,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(3426)), nullptr, nullptr);
        ASSERT_NE(box, nullptr);
    }
    std::u16string Plain()
    {
        GETTEXTLENGTHEX length{GTL_DEFAULT, CP_UNICODE_1200};
        const LRESULT n = SendMessageW(box, EM_GETTEXTLENGTHEX, WPARAM(&length), 0);
        std::u16string text(size_t(n) + 1, u'\0');
        GETTEXTEX how{DWORD((n + 1) * 2), GT_DEFAULT, CP_UNICODE_1200, nullptr, nullptr};
        text.resize(size_t(SendMessageW(box, EM_GETTEXTEX, WPARAM(&how), LPARAM(text.data()))));
        return text;
    }
    // The italic units as a mask string: 'i' in italics, '.' upright.
    std::string Italics()
    {
        std::string mask;
        for (int i = 0; i < int(Plain().size()); ++i)
            mask += win::RichEditIsItalic(box, i) ? 'i' : '.';
        return mask;
    }
    void SetAnsi(const char* document)
    {
        SETTEXTEX how{ST_KEEPUNDO, 0};
        SendMessageW(box, EM_SETTEXTEX, WPARAM(&how), LPARAM(document));
    }
    int Changes()
    {
        int n = 0;
        for (const Logged& l : Log())
            n += l.hwnd == parent && l.msg == WM_COMMAND && HIWORD(l.wParam) == EN_CHANGE;
        return n;
    }
    std::string Bolds()
    {
        std::string mask;
        for (int i = 0; i < int(Plain().size()); ++i)
            mask += win::RichEditIsBold(box, i) ? 'b' : '.';
        return mask;
    }
    // The selection's bold state by EM_GETCHARFORMAT: 'b' bold, '.' not, '?' mixed.
    char SelectionBold(LONG from, LONG to)
    {
        CHARRANGE range{from, to};
        SendMessageW(box, EM_EXSETSEL, 0, LPARAM(&range));
        CHARFORMAT2W format{};
        format.cbSize = sizeof format;
        SendMessageW(box, EM_GETCHARFORMAT, SCF_SELECTION, LPARAM(&format));
        if (!(format.dwMask & CFM_BOLD))
            return '?';
        return (format.dwEffects & CFE_BOLD) ? 'b' : '.';
    }
    // The left- and rightmost columns of the box's rendering holding dark ink.
    std::pair<int, int> InkColumns()
    {
        const win::test::Image image = RenderWindow(box);
        int left = image.width, right = -1;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
            {
                const COLORREF c = image.At(x, y);
                if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 300)
                    left = std::min(left, x), right = std::max(right, x);
            }
        return {left, right};
    }
    HWND parent = nullptr;
    HWND box = nullptr;
};

TEST_F(ARichEdit, readsBoldRunsAndAnswersTheSelectionsBoldState)
{
    struct Case
    {
        const char* document;
        std::u16string text;
        std::string bolds;
    } cases[] = {
        {"{\\rtf1  a.jpg  \\b 2 KB \\b0  }", u" a.jpg  2 KB  ", "........bbbbb."},
        {"{\\rtf1 \\b x\\b0 y\\b1 z}", u"xyz", "b.b"},
        {"{\\rtf1 \\i\\b \\u1040?\\b0\\i0 c}", u"\u0410c", "b."},
        {"{\\rtf1 \\b \\\\\\{\\} \\b0 }", u"\\{} ", "bbbb"},
    };
    for (const Case& c : cases)
    {
        SetAnsi(c.document);
        EXPECT_EQ(Plain(), c.text) << c.document;
        EXPECT_EQ(Bolds(), c.bolds) << c.document;
    }
    SetAnsi("{\\rtf1 ab\\b cd\\b0 ef}");
    EXPECT_EQ(SelectionBold(2, 4), 'b');
    EXPECT_EQ(SelectionBold(0, 2), '.');
    EXPECT_EQ(SelectionBold(1, 3), '?');
    EXPECT_EQ(SelectionBold(3, 3), 'b'); // an empty selection: the unit after it
}

TEST_F(ARichEdit, drawsCentredParagraphsInTheMiddle)
{
    SetAnsi("{\\rtf1 XX}");
    const auto [leftBefore, rightBefore] = InkColumns();
    ASSERT_LT(leftBefore, 10);
    SendMessageW(box, EM_SETSEL, 0, -1);
    PARAFORMAT2 format{};
    format.cbSize = sizeof format;
    format.dwMask = PFM_ALIGNMENT;
    format.wAlignment = PFA_CENTER;
    EXPECT_EQ(SendMessageW(box, EM_SETPARAFORMAT, 0, LPARAM(&format)), 1);
    EXPECT_EQ(win::RichEditAlignmentAt(box, 0), PFA_CENTER);
    const auto [left, right] = InkColumns();
    // The box is 300 wide: the text's middle within a few pixels of 150.
    EXPECT_NEAR((left + right) / 2, 150, 4) << left << " " << right;
    EXPECT_EQ(right - left, rightBefore - leftBefore);
}

TEST_F(ARichEdit, changesNothingTypedWhileReadOnly)
{
    SetAnsi("{\\rtf1 sea}");
    EXPECT_EQ(SendMessageW(box, EM_SETREADONLY, TRUE, 0), TRUE);
    SetFocus(box);
    Type(u"x");
    KeyDown(VK_DELETE);
    KeyUp(VK_DELETE);
    KeyDown(VK_BACK);
    KeyUp(VK_BACK);
    PumpUntilIdle();
    EXPECT_EQ(Plain(), u"sea");
    // The program may still set the text.
    SetAnsi("{\\rtf1 sky}");
    EXPECT_EQ(Plain(), u"sky");
}

TEST_F(ARichEdit, readsTheDocumentsPiecesAsTextWithItalicRuns)
{
    struct Case
    {
        const char* document;
        std::u16string text;
        std::string italics;
    } cases[] = {
        {"{\\rtf1 sea, sky}", u"sea, sky", "........"},
        {"{\\rtf1 \\i beach\\i0 , sea}", u"beach, sea", "iiiii....."},
        {"{\\rtf1 caf\\u233?}", u"caf\u00e9", "...."},
        {"{\\rtf1 \\i \\u233?\\i0 x}", u"\u00e9x", "i."},
        {"{\\rtf1 \\{a\\\\b\\}}", u"{a\\b}", "....."},
        {"{\\rtf1 a{\\b b}c}", u"abc", "..."},
        {"{\\rtf1 }", u"", ""},
        {"plain {text}", u"plain {text}", "............"},
    };
    for (const Case& c : cases)
    {
        SetAnsi(c.document);
        EXPECT_EQ(Plain(), c.text) << c.document;
        EXPECT_EQ(Italics(), c.italics) << c.document;
        WCHAR window[64] = {};
        GetWindowTextW(box, window, 64);
        EXPECT_EQ(std::u16string(window), c.text) << c.document;
    }
}

TEST_F(ARichEdit, replacesItsSelectionWithWhatIsTypedAndTellsOnlyWhenAsked)
{
    SetAnsi("{\\rtf1 \\i sea\\i0 , sky}");
    EXPECT_EQ(Changes(), 0); // no event mask yet
    EXPECT_EQ(SendMessageW(box, EM_SETEVENTMASK, 0, ENM_CHANGE), ENM_NONE);
    SetFocus(box);
    CHARRANGE all{0, -1};
    SendMessageW(box, EM_EXSETSEL, 0, LPARAM(&all));
    CHARRANGE got{};
    SendMessageW(box, EM_EXGETSEL, 0, LPARAM(&got));
    EXPECT_EQ(got.cpMin, 0);
    EXPECT_EQ(got.cpMax, 8);
    // The selection at "sky", typed over by real keys.
    CHARRANGE sky{5, 8};
    SendMessageW(box, EM_EXSETSEL, 0, LPARAM(&sky));
    Type(u"sun");
    PumpUntilIdle();
    EXPECT_EQ(Plain(), u"sea, sun");
    EXPECT_EQ(Italics(), "iii.....");
    const int changes = Changes();
    EXPECT_EQ(changes, 3);
    KeyDown(VK_BACK);
    KeyUp(VK_BACK);
    PumpUntilIdle();
    EXPECT_EQ(Plain(), u"sea, su");
    EXPECT_EQ(Changes(), changes + 1);
    // Home, then Delete.
    KeyDown(VK_HOME);
    KeyUp(VK_HOME);
    KeyDown(VK_DELETE);
    KeyUp(VK_DELETE);
    PumpUntilIdle();
    EXPECT_EQ(Plain(), u"ea, su");
    // The mask off: changes are not told.
    SendMessageW(box, EM_SETEVENTMASK, 0, ENM_NONE);
    Type(u"x");
    PumpUntilIdle();
    EXPECT_EQ(Plain(), u"xea, su");
    EXPECT_EQ(Changes(), changes + 2);
}
} // namespace
} // namespace rich_edit_test
