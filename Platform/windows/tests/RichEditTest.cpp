// The rich edit control: documents read as text with italic runs (a table
// of RTF pieces: \i and \i0, \uN? with its fallback, the escaped \ { },
// plain text), the text read back as UTF-16, typing and erasing by real
// keys replacing the selection, and EN_CHANGE only while the event mask
// asks for it.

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
    HWND parent = nullptr;
    HWND box = nullptr;
};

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
