// The standard control classes: messages they answer, notifications they
// send, owner draw and what they look like.

#include "Platform/windows/Controls.h"
#include "Platform/windows/SystemMetrics.h"

#include "Support.h"

#include <string>
#include <utility>

namespace control_test {

using namespace support;
using namespace win::test;

namespace
{
class Controls : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        InitCommonControls();
        UseTestClock();
        parent = Make(WS_POPUP | WS_VISIBLE, 50, 50, 400, 300);
        Reactions().push_back([this](HWND h, UINT msg, WPARAM, LPARAM lParam, LRESULT&) {
            if (h == parent && msg == WM_DRAWITEM)
                drawn.push_back(*reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
            return false;
        });
        MouseMove(POINT{0, 0});
        PumpUntilIdle();
        Log().clear();
    }
    void TearDown() override
    {
        if (GetAsyncKeyState(VK_SHIFT) < 0)
            KeyUp(VK_SHIFT);
        WindowTest::TearDown();
    }
    HWND Child(LPCWSTR cls, LPCWSTR text, DWORD style, int id, int x = 10, int y = 10, int w = 120, int h = 24)
    {
        return CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    }
    // (control id, notification code) of each WM_COMMAND the parent got.
    std::vector<std::pair<int, int>> Commands()
    {
        std::vector<std::pair<int, int>> out;
        for (auto& l : Log())
            if (l.hwnd == parent && l.msg == WM_COMMAND)
                out.emplace_back(LOWORD(l.wParam), static_cast<short>(HIWORD(l.wParam)));
        return out;
    }
    int CountCommand(int id, int code)
    {
        int n = 0;
        for (auto& c : Commands())
            n += c == std::pair<int, int>{id, code};
        return n;
    }
    void ClickAt(HWND hwnd, int x, int y)
    {
        Click(ScreenPoint(hwnd, x, y));
        PumpUntilIdle();
    }
    std::u16string Text(HWND hwnd)
    {
        WCHAR buffer[256] = {};
        GetWindowTextW(hwnd, buffer, 256);
        return buffer;
    }
    HWND parent = nullptr;
    std::vector<DRAWITEMSTRUCT> drawn;
};

// ---- Button ----------------------------------------------------------------------------

struct CheckCase
{
    DWORD style;
    WPARAM set;
    LRESULT expected;
};

TEST_F(Controls, aButtonKeepsTheCheckStateItsKindAllows)
{
    const CheckCase cases[] = {
        {BS_3STATE, BST_INDETERMINATE, BST_INDETERMINATE},
        {BS_AUTO3STATE, BST_INDETERMINATE, BST_INDETERMINATE},
        {BS_3STATE, BST_CHECKED, BST_CHECKED},
        {BS_CHECKBOX, BST_INDETERMINATE, BST_CHECKED},
        {BS_AUTOCHECKBOX, BST_CHECKED, BST_CHECKED},
        {BS_AUTOCHECKBOX, BST_UNCHECKED, BST_UNCHECKED},
        {BS_RADIOBUTTON, BST_INDETERMINATE, BST_CHECKED},
        {BS_PUSHBUTTON, BST_CHECKED, BST_UNCHECKED},
        {BS_GROUPBOX, BST_CHECKED, BST_UNCHECKED},
    };
    for (const auto& c : cases)
    {
        HWND b = Child(u"Button", u"box", c.style, 100);
        SendMessageW(b, BM_SETCHECK, c.set, 0);
        EXPECT_EQ(SendMessageW(b, BM_GETCHECK, 0, 0), c.expected) << "style " << c.style << " set " << c.set;
        EXPECT_EQ(SendMessageW(b, BM_GETSTATE, 0, 0) & 3, c.expected);
        DestroyWindow(b);
    }
}

TEST_F(Controls, anAutomaticThreeStateBoxCyclesThroughItsStatesWhenClicked)
{
    HWND b = Child(u"Button", u"three", BS_AUTO3STATE, 7);
    const LRESULT expected[] = {BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED, BST_CHECKED};
    for (LRESULT e : expected)
    {
        ClickAt(b, 5, 5);
        EXPECT_EQ(SendMessageW(b, BM_GETCHECK, 0, 0), e);
    }
    EXPECT_EQ(CountCommand(7, BN_CLICKED), 4);
}

TEST_F(Controls, aPlainCheckBoxReportsTheClickButLeavesItsStateToTheOwner)
{
    HWND b = Child(u"Button", u"manual", BS_CHECKBOX, 8);
    ClickAt(b, 5, 5);
    EXPECT_EQ(SendMessageW(b, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(CountCommand(8, BN_CLICKED), 1);
}

TEST_F(Controls, aPressReleasedOutsideTheButtonDoesNotClick)
{
    HWND b = Child(u"Button", u"push", BS_PUSHBUTTON, 9, 10, 10, 80, 24);
    MouseDown(ScreenPoint(b, 10, 10));
    PumpUntilIdle();
    EXPECT_EQ(SendMessageW(b, BM_GETSTATE, 0, 0) & BST_PUSHED, BST_PUSHED);
    MouseMove(ScreenPoint(b, 200, 100));
    MouseUp(ScreenPoint(b, 200, 100));
    PumpUntilIdle();
    EXPECT_EQ(SendMessageW(b, BM_GETSTATE, 0, 0) & BST_PUSHED, 0);
    EXPECT_EQ(CountCommand(9, BN_CLICKED), 0);
}

TEST_F(Controls, theSpaceKeyClicksTheFocusedButton)
{
    HWND b = Child(u"Button", u"push", BS_PUSHBUTTON, 10);
    SetFocus(b);
    KeyDown(VK_SPACE);
    PumpUntilIdle();
    EXPECT_EQ(CountCommand(10, BN_CLICKED), 0);
    KeyUp(VK_SPACE);
    PumpUntilIdle();
    EXPECT_EQ(CountCommand(10, BN_CLICKED), 1);
}

TEST_F(Controls, anAutomaticRadioButtonUnchecksTheOthersOfItsGroupOnly)
{
    HWND a = Child(u"Button", u"a", BS_AUTORADIOBUTTON | WS_GROUP, 21, 10, 10);
    HWND b = Child(u"Button", u"b", BS_AUTORADIOBUTTON, 22, 10, 40);
    HWND c = Child(u"Button", u"c", BS_AUTORADIOBUTTON | WS_GROUP, 23, 10, 70);
    // In the order a dialog keeps them: first made, first in the z-order.
    for (HWND h : {a, b, c})
        SetWindowPos(h, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SendMessageW(a, BM_SETCHECK, BST_CHECKED, 0);
    SendMessageW(c, BM_SETCHECK, BST_CHECKED, 0);
    ClickAt(b, 5, 5);
    EXPECT_EQ(SendMessageW(a, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessageW(b, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageW(c, BM_GETCHECK, 0, 0), BST_CHECKED);
    // The checked radio button is the group's tab stop.
    EXPECT_TRUE(GetWindowLongW(b, GWL_STYLE) & WS_TABSTOP);
    EXPECT_FALSE(GetWindowLongW(a, GWL_STYLE) & WS_TABSTOP);
}

TEST_F(Controls, anOwnerDrawButtonGetsDrawItemWithItsStates)
{
    HWND b = Child(u"Button", u"", BS_OWNERDRAW, 30, 10, 10, 60, 30);
    RenderWindow(parent);
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.back().CtlType, static_cast<UINT>(ODT_BUTTON));
    EXPECT_EQ(drawn.back().CtlID, 30u);
    EXPECT_EQ(drawn.back().hwndItem, b);
    EXPECT_EQ(drawn.back().itemAction, static_cast<UINT>(ODA_DRAWENTIRE));
    EXPECT_EQ(drawn.back().itemState, 0u);
    EXPECT_EQ(drawn.back().rcItem.right, 60);
    EXPECT_EQ(drawn.back().rcItem.bottom, 30);

    struct Step
    {
        std::function<void()> act;
        UINT action;
        UINT state;
    };
    const Step steps[] = {
        {[&] { SetFocus(b); }, ODA_FOCUS, ODS_FOCUS},
        {[&] { MouseDown(ScreenPoint(b, 5, 5)); }, ODA_SELECT, ODS_FOCUS | ODS_SELECTED},
        {[&] { MouseUp(ScreenPoint(b, 5, 5)); }, ODA_SELECT, ODS_FOCUS},
        {[&] { SetFocus(parent); }, ODA_FOCUS, 0},
        {[&] {
             EnableWindow(b, FALSE);
             RenderWindow(parent);
         },
         ODA_DRAWENTIRE, ODS_DISABLED},
    };
    for (const auto& step : steps)
    {
        drawn.clear();
        step.act();
        PumpUntilIdle();
        ASSERT_FALSE(drawn.empty());
        EXPECT_EQ(drawn.back().itemAction, step.action);
        EXPECT_EQ(drawn.back().itemState, step.state);
    }
}

TEST_F(Controls, aDefaultPushButtonIsFramedInTheWindowFrameColour)
{
    HWND plain = Child(u"Button", u"Cancel", BS_PUSHBUTTON, 1, 10, 10, 80, 24);
    HWND def = Child(u"Button", u"OK", BS_DEFPUSHBUTTON, 2, 100, 10, 80, 24);
    Image image = RenderWindow(parent);
    COLORREF frame = GetSysColor(COLOR_WINDOWFRAME);
    EXPECT_EQ(image.At(100, 10), frame);
    EXPECT_EQ(image.At(140, 33), frame);
    EXPECT_NE(image.At(10, 10), frame);
    EXPECT_EQ(SendMessageW(def, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
    EXPECT_EQ(SendMessageW(plain, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);
    // BM_SETSTYLE takes the default away.
    SendMessageW(def, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    EXPECT_NE(RenderWindow(parent).At(100, 10), frame);
}

TEST_F(Controls, aCheckedBoxShowsItsMark)
{
    HWND b = Child(u"Button", u"", BS_AUTOCHECKBOX, 3, 10, 10, 20, 20);
    auto dark = [](const Image& im) {
        int n = 0;
        for (int y = 3; y < 17; ++y)
            for (int x = 1; x < 13; ++x)
                n += GetRValue(im.At(10 + x, 10 + y)) < 80;
        return n;
    };
    int before = dark(RenderWindow(parent));
    SendMessageW(b, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_GT(dark(RenderWindow(parent)), before + 5);
}

// ---- Static ----------------------------------------------------------------------------

TEST_F(Controls, aStaticReportsClicksOnlyWithNotify)
{
    HWND quiet = Child(u"Static", u"quiet", SS_LEFT, 40, 10, 10);
    HWND loud = Child(u"Static", u"loud", SS_LEFT | SS_NOTIFY, 41, 10, 50);
    ClickAt(quiet, 5, 5);
    ClickAt(loud, 5, 5);
    EXPECT_EQ(CountCommand(40, STN_CLICKED), 0);
    EXPECT_EQ(CountCommand(41, STN_CLICKED), 1);
    EXPECT_EQ(SendMessageW(quiet, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
}

TEST_F(Controls, aStaticRectangleFillsWithItsColour)
{
    Child(u"Static", u"", SS_BLACKRECT, 42, 20, 20, 30, 30);
    Image image = RenderWindow(parent);
    EXPECT_EQ(image.At(35, 35), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_NE(image.At(60, 35), GetSysColor(COLOR_3DDKSHADOW));
}

// ---- Edit ------------------------------------------------------------------------------

TEST_F(Controls, typingIntoAnEditSendsUpdateThenChangeForEachKey)
{
    HWND e = Child(u"Edit", u"", ES_AUTOHSCROLL, 50);
    SetFocus(e);
    Type(u"ab");
    PumpUntilIdle();
    EXPECT_EQ(Text(e), u"ab");
    std::vector<std::pair<int, int>> expected = {{50, EN_SETFOCUS}, {50, EN_UPDATE}, {50, EN_CHANGE},
                                                 {50, EN_UPDATE},   {50, EN_CHANGE}};
    EXPECT_EQ(Commands(), expected);
    EXPECT_TRUE(SendMessageW(e, EM_GETMODIFY, 0, 0));
}

TEST_F(Controls, anEditStopsAtItsLimitAndSaysSo)
{
    HWND e = Child(u"Edit", u"", 0, 51);
    SendMessageW(e, EM_LIMITTEXT, 4, 0);
    EXPECT_EQ(SendMessageW(e, EM_GETLIMITTEXT, 0, 0), 4);
    SetFocus(e);
    Type(u"abcdef");
    PumpUntilIdle();
    EXPECT_EQ(Text(e), u"abcd");
    EXPECT_EQ(CountCommand(51, EN_MAXTEXT), 2);
    SendMessageW(e, EM_SETSEL, 1, 3);
    SendMessageW(e, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(u"XYZ"));
    EXPECT_EQ(Text(e), u"aXYd");
    EXPECT_EQ(CountCommand(51, EN_MAXTEXT), 3);
    // Text the program sets is not cut, and the user still cannot add to it.
    SetWindowTextW(e, u"abcdefgh");
    EXPECT_EQ(Text(e), u"abcdefgh");
    SendMessageW(e, EM_SETSEL, 8, 8);
    Type(u"x");
    PumpUntilIdle();
    EXPECT_EQ(Text(e), u"abcdefgh");
}

TEST_F(Controls, aNumberEditRefusesOtherCharacters)
{
    HWND e = Child(u"Edit", u"", ES_NUMBER, 52);
    SetFocus(e);
    Type(u"1a2 3");
    PumpUntilIdle();
    EXPECT_EQ(Text(e), u"123");
}

struct SelCase
{
    int start, end;
    DWORD a, b;
};

TEST_F(Controls, anEditSelectionIsOrderedAndClamped)
{
    HWND e = Child(u"Edit", u"abcdefgh", 0, 53);
    const SelCase cases[] = {{0, -1, 0, 8}, {2, 5, 2, 5}, {5, 2, 2, 5}, {3, 100, 3, 8}, {4, 4, 4, 4}};
    for (const auto& c : cases)
    {
        SendMessageW(e, EM_SETSEL, static_cast<WPARAM>(c.start), c.end);
        DWORD a = 0, b = 0;
        LRESULT packed = SendMessageW(e, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
        EXPECT_EQ(a, c.a) << c.start << "," << c.end;
        EXPECT_EQ(b, c.b) << c.start << "," << c.end;
        EXPECT_EQ(packed, static_cast<LRESULT>(MAKELONG(c.a, c.b)));
    }
    // Start -1 drops the selection.
    SendMessageW(e, EM_SETSEL, 2, 6);
    SendMessageW(e, EM_SETSEL, static_cast<WPARAM>(-1), 0);
    DWORD a = 0, b = 0;
    SendMessageW(e, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    EXPECT_EQ(a, b);
}

TEST_F(Controls, backspaceAndDeleteRemoveTextAndUndoBringsItBack)
{
    HWND e = Child(u"Edit", u"hello", 0, 54);
    SetFocus(e);
    SendMessageW(e, EM_SETSEL, 5, 5);
    KeyDown(VK_BACK);
    KeyUp(VK_BACK);
    PumpUntilIdle();
    EXPECT_EQ(Text(e), u"hell");
    EXPECT_TRUE(SendMessageW(e, EM_CANUNDO, 0, 0));
    SendMessageW(e, EM_SETSEL, 0, 0);
    KeyDown(VK_DELETE);
    KeyUp(VK_DELETE);
    PumpUntilIdle();
    EXPECT_EQ(Text(e), u"ell");
    EXPECT_TRUE(SendMessageW(e, EM_UNDO, 0, 0));
    EXPECT_EQ(Text(e), u"hell");
}

TEST_F(Controls, settingTextNotifiesASingleLineEditButNotAMultiLineOne)
{
    HWND single = Child(u"Edit", u"", 0, 55);
    HWND multi = Child(u"Edit", u"", ES_MULTILINE, 56, 10, 50);
    SetWindowTextW(single, u"one");
    SetWindowTextW(multi, u"one");
    EXPECT_EQ(CountCommand(55, EN_CHANGE), 1);
    EXPECT_EQ(CountCommand(56, EN_CHANGE), 0);
    EXPECT_FALSE(SendMessageW(single, EM_GETMODIFY, 0, 0));
    // A single-line box keeps its first line only.
    SetWindowTextW(single, u"first\r\nsecond");
    EXPECT_EQ(Text(single), u"first");
}

TEST_F(Controls, aMultiLineEditCountsAndReadsItsLines)
{
    HWND e = Child(u"Edit", u"one\r\ntwo words\r\n\r\nlast", ES_MULTILINE, 57, 10, 10, 200, 100);
    EXPECT_EQ(SendMessageW(e, EM_GETLINECOUNT, 0, 0), 4);
    const std::pair<int, int> lines[] = {{0, 3}, {5, 9}, {16, 0}, {18, 4}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(SendMessageW(e, EM_LINEINDEX, static_cast<WPARAM>(i), 0), lines[i].first);
        EXPECT_EQ(SendMessageW(e, EM_LINELENGTH, static_cast<WPARAM>(lines[i].first), 0), lines[i].second);
        EXPECT_EQ(SendMessageW(e, EM_LINEFROMCHAR, static_cast<WPARAM>(lines[i].first), 0), i);
    }
    EXPECT_EQ(SendMessageW(e, EM_LINEINDEX, 4, 0), -1);
    WCHAR buffer[16] = {};
    buffer[0] = 16;
    LRESULT n = SendMessageW(e, EM_GETLINE, 1, reinterpret_cast<LPARAM>(buffer));
    EXPECT_EQ(std::u16string(buffer, static_cast<std::size_t>(n)), u"two words");
}

TEST_F(Controls, aPasswordEditShowsMaskCharactersButKeepsItsText)
{
    HWND e = Child(u"Edit", u"secret", ES_PASSWORD, 58);
    EXPECT_EQ(SendMessageW(e, EM_GETPASSWORDCHAR, 0, 0), u'*');
    EXPECT_EQ(Text(e), u"secret");
    HWND plain = Child(u"Edit", u"secret", 0, 59, 10, 50);
    Image image = RenderWindow(parent);
    // The same text masked and plain covers different pixels.
    int differ = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 120; ++x)
            differ += image.At(10 + x, 10 + y) != image.At(10 + x, 50 + y);
    EXPECT_GT(differ, 10);
    (void)plain;
}

// ---- ListBox ---------------------------------------------------------------------------

HWND FillList(HWND list, UINT add, std::initializer_list<const char16_t*> texts)
{
    for (auto t : texts)
        SendMessageW(list, add, 0, reinterpret_cast<LPARAM>(t));
    return list;
}

std::u16string ItemText(HWND list, UINT get, int index)
{
    WCHAR buffer[64] = {};
    SendMessageW(list, get, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer));
    return buffer;
}

TEST_F(Controls, aSortedListBoxInsertsInCaseInsensitiveOrder)
{
    HWND l = FillList(Child(u"ListBox", u"", LBS_SORT, 60, 10, 10, 120, 100), LB_ADDSTRING,
                      {u"pear", u"Apple", u"banana", u"apricot"});
    const char16_t* expected[] = {u"Apple", u"apricot", u"banana", u"pear"};
    ASSERT_EQ(SendMessageW(l, LB_GETCOUNT, 0, 0), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(ItemText(l, LB_GETTEXT, i), expected[i]);
    EXPECT_EQ(SendMessageW(l, LB_GETTEXTLEN, 1, 0), 7);
    EXPECT_EQ(SendMessageW(l, LB_GETTEXTLEN, 9, 0), LB_ERR);
    EXPECT_EQ(SendMessageW(l, LB_DELETESTRING, 9, 0), LB_ERR);
    EXPECT_EQ(SendMessageW(l, LB_DELETESTRING, 0, 0), 3);
}

TEST_F(Controls, aListBoxScrollsByLinesAndPagesUpToAFullLastPage)
{
    HWND l = FillList(Child(u"ListBox", u"", LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, 62, 10, 10, 120, 100), LB_ADDSTRING,
                      {u"a", u"b", u"c", u"d", u"e", u"f", u"g", u"h", u"i", u"j"});
    SendMessageW(l, LB_SETITEMHEIGHT, 0, MAKELPARAM(20, 0));
    // Five whole rows show: the top row runs from 0 to 5.
    struct ScrollCase
    {
        WORD code;
        WORD position;
        int top;
    };
    const ScrollCase cases[] = {{SB_LINEDOWN, 0, 1}, {SB_LINEDOWN, 0, 2}, {SB_PAGEDOWN, 0, 5}, {SB_LINEDOWN, 0, 5},
                                {SB_LINEUP, 0, 4},   {SB_TOP, 0, 0},      {SB_LINEUP, 0, 0},   {SB_BOTTOM, 0, 5},
                                {SB_PAGEUP, 0, 0},   {SB_THUMBPOSITION, 3, 3}, {SB_THUMBTRACK, 9, 5}};
    for (const auto& c : cases)
    {
        SendMessageW(l, WM_VSCROLL, MAKEWPARAM(c.code, c.position), 0);
        EXPECT_EQ(SendMessageW(l, LB_GETTOPINDEX, 0, 0), c.top) << c.code;
    }
}

struct FindCase
{
    UINT msg;
    int start;
    const char16_t* text;
    LRESULT expected;
};

TEST_F(Controls, listSearchesMatchPrefixesOrWholeTextsAndWrapAround)
{
    HWND l = FillList(Child(u"ListBox", u"", 0, 61, 10, 10, 120, 100), LB_ADDSTRING,
                      {u"Report", u"rep", u"Summary", u"report"});
    const FindCase cases[] = {
        {LB_FINDSTRING, -1, u"rep", 0},       {LB_FINDSTRING, 0, u"rep", 1},
        {LB_FINDSTRING, 3, u"REP", 0},        {LB_FINDSTRING, -1, u"sum", 2},
        {LB_FINDSTRING, -1, u"x", LB_ERR},    {LB_FINDSTRINGEXACT, -1, u"rep", 1},
        {LB_FINDSTRINGEXACT, -1, u"REPORT", 0}, {LB_FINDSTRINGEXACT, 0, u"report", 3},
        {LB_FINDSTRINGEXACT, 3, u"report", 0}, {LB_FINDSTRINGEXACT, -1, u"Summ", LB_ERR},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SendMessageW(l, c.msg, static_cast<WPARAM>(c.start), reinterpret_cast<LPARAM>(c.text)), c.expected)
            << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)) << " from " << c.start;
}

TEST_F(Controls, clickingAListItemSelectsItAndNotifies)
{
    HWND l = FillList(Child(u"ListBox", u"", LBS_NOTIFY, 62, 10, 10, 120, 100), LB_ADDSTRING,
                      {u"one", u"two", u"three"});
    int h = static_cast<int>(SendMessageW(l, LB_GETITEMHEIGHT, 0, 0));
    ASSERT_GT(h, 0);
    ClickAt(l, 5, h + h / 2);
    EXPECT_EQ(SendMessageW(l, LB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(CountCommand(62, LBN_SELCHANGE), 1);
    // A selection by message does not notify.
    SendMessageW(l, LB_SETCURSEL, 2, 0);
    EXPECT_EQ(CountCommand(62, LBN_SELCHANGE), 1);
    EXPECT_EQ(SendMessageW(l, LB_SETCURSEL, 7, 0), LB_ERR);
    EXPECT_EQ(SendMessageW(l, LB_GETCURSEL, 0, 0), LB_ERR);
    KeyDown(VK_DOWN);
    KeyUp(VK_DOWN);
    PumpUntilIdle();
    EXPECT_EQ(SendMessageW(l, LB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(CountCommand(62, LBN_SELCHANGE), 2);
}

TEST_F(Controls, aListMovesByPagesAndByTypedLetters)
{
    HWND l = FillList(Child(u"ListBox", u"", LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 64, 10, 10, 120, 10), LB_ADDSTRING,
                      {u"Auto", u"bicubic", u"Bilinear", u"Box", u"Cubic", u"Lanczos", u"Nearest", u"Smooth"});
    const int h = static_cast<int>(SendMessageW(l, LB_GETITEMHEIGHT, 0, 0));
    SetWindowPos(l, nullptr, 0, 0, 120, 3 * h, SWP_NOMOVE | SWP_NOZORDER); // a page of three rows
    SetFocus(l);
    SendMessageW(l, LB_SETCURSEL, 0, 0);
    const auto press = [&](WPARAM key, bool typed) {
        SendMessageW(l, WM_KEYDOWN, key, 0);
        if (typed)
            SendMessageW(l, WM_CHAR, key, 0);
        return SendMessageW(l, LB_GETCURSEL, 0, 0);
    };
    EXPECT_EQ(press(VK_NEXT, false), 2) << "to the page's far end";
    EXPECT_EQ(press(VK_NEXT, false), 4);
    EXPECT_EQ(press(VK_PRIOR, false), 2);
    EXPECT_EQ(press(VK_PRIOR, false), 0);
    EXPECT_EQ(press(VK_PRIOR, false), 0);
    EXPECT_EQ(press('b', true), 1) << "whatever the case";
    EXPECT_EQ(press('B', true), 2);
    EXPECT_EQ(press('B', true), 3);
    EXPECT_EQ(press('B', true), 1) << "round to the top";
    EXPECT_EQ(press('z', true), 1) << "no such entry: no move";
    EXPECT_EQ(CountCommand(64, LBN_SELCHANGE), 8);
}

TEST_F(Controls, aMultipleSelectionListKeepsEachItemsSelection)
{
    HWND l = FillList(Child(u"ListBox", u"", LBS_MULTIPLESEL, 63, 10, 10, 120, 100), LB_ADDSTRING,
                      {u"a", u"b", u"c", u"d"});
    SendMessageW(l, LB_SETSEL, TRUE, 1);
    SendMessageW(l, LB_SETSEL, TRUE, 3);
    EXPECT_EQ(SendMessageW(l, LB_GETSELCOUNT, 0, 0), 2);
    int items[4] = {};
    ASSERT_EQ(SendMessageW(l, LB_GETSELITEMS, 4, reinterpret_cast<LPARAM>(items)), 2);
    EXPECT_EQ(items[0], 1);
    EXPECT_EQ(items[1], 3);
    EXPECT_EQ(SendMessageW(l, LB_SETCURSEL, 0, 0), LB_ERR);
    SendMessageW(l, LB_SETSEL, FALSE, -1);
    EXPECT_EQ(SendMessageW(l, LB_GETSELCOUNT, 0, 0), 0);
}

TEST_F(Controls, anOwnerDrawListIsMeasuredOnceAndDrawsEachItemThroughItsParent)
{
    int measured = 0;
    Reactions().push_back([&](HWND h, UINT msg, WPARAM, LPARAM lParam, LRESULT& result) {
        if (h == parent && msg == WM_MEASUREITEM)
        {
            ++measured;
            reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = 20;
            result = TRUE;
            return true;
        }
        return false;
    });
    HWND l = Child(u"ListBox", u"", LBS_OWNERDRAWFIXED, 64, 10, 10, 120, 100);
    EXPECT_EQ(measured, 1);
    EXPECT_EQ(SendMessageW(l, LB_GETITEMHEIGHT, 0, 0), 20);
    SendMessageW(l, LB_ADDSTRING, 0, 0x1111);
    SendMessageW(l, LB_ADDSTRING, 0, 0x2222);
    SendMessageW(l, LB_SETCURSEL, 1, 0);
    EXPECT_EQ(SendMessageW(l, LB_GETITEMDATA, 1, 0), 0x2222);
    drawn.clear();
    RenderWindow(parent);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].itemData, 0x1111u);
    EXPECT_EQ(drawn[0].itemState & ODS_SELECTED, 0u);
    EXPECT_EQ(drawn[1].itemID, 1u);
    EXPECT_EQ(drawn[1].itemState & ODS_SELECTED, static_cast<UINT>(ODS_SELECTED));
    EXPECT_EQ(drawn[1].rcItem.top, 20);
    EXPECT_EQ(drawn[1].rcItem.bottom, 40);
}

// ---- ComboBox --------------------------------------------------------------------------

TEST_F(Controls, aComboBoxFindsItemsExactlyOrByPrefix)
{
    HWND c = FillList(Child(u"ComboBox", u"", CBS_DROPDOWNLIST, 70, 10, 10, 150, 120), CB_ADDSTRING,
                      {u"C:\\Pictures", u"c:\\pictures\\2024", u"D:\\Scans"});
    const FindCase cases[] = {
        {CB_FINDSTRINGEXACT, -1, u"c:\\PICTURES", 0},
        {CB_FINDSTRINGEXACT, 0, u"c:\\pictures", 0},
        {CB_FINDSTRINGEXACT, -1, u"c:\\pictures\\2024", 1},
        {CB_FINDSTRINGEXACT, -1, u"D:\\Scan", CB_ERR},
        {CB_FINDSTRING, -1, u"c:\\pic", 0},
        {CB_FINDSTRING, 0, u"c:\\pic", 1},
        {CB_FINDSTRING, 1, u"c:\\pic", 0},
        {CB_FINDSTRING, -1, u"E:", CB_ERR},
    };
    for (const auto& k : cases)
        EXPECT_EQ(SendMessageW(c, k.msg, static_cast<WPARAM>(k.start), reinterpret_cast<LPARAM>(k.text)), k.expected);
}

TEST_F(Controls, aDropListShowsTheSelectedItemAndNotifiesUserChangesOnly)
{
    HWND c = FillList(Child(u"ComboBox", u"", CBS_DROPDOWNLIST, 71, 10, 10, 150, 120), CB_ADDSTRING,
                      {u"small", u"medium", u"large"});
    RECT r;
    GetWindowRect(c, &r);
    EXPECT_LT(r.bottom - r.top, 60); // the window is the selection field; the list drops below
    EXPECT_EQ(SendMessageW(c, CB_SETCURSEL, 1, 0), 1);
    EXPECT_EQ(Text(c), u"medium");
    EXPECT_EQ(CountCommand(71, CBN_SELCHANGE), 0);
    SetFocus(c);
    KeyDown(VK_DOWN);
    KeyUp(VK_DOWN);
    PumpUntilIdle();
    EXPECT_EQ(SendMessageW(c, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(Text(c), u"large");
    EXPECT_EQ(CountCommand(71, CBN_SELCHANGE), 1);
    EXPECT_EQ(SendMessageW(c, CB_SETCURSEL, static_cast<WPARAM>(-1), 0), CB_ERR);
    EXPECT_EQ(Text(c), u"");
}

TEST_F(Controls, aDropDownComboEditsItsTextAndReportsIt)
{
    HWND c = FillList(Child(u"ComboBox", u"", CBS_DROPDOWN, 72, 10, 10, 150, 120), CB_ADDSTRING, {u"alpha"});
    HWND edit = GetDlgItem(c, IDC_COMBOEDIT);
    ASSERT_NE(edit, nullptr);
    SetFocus(c);
    EXPECT_EQ(GetFocus(), edit);
    Type(u"xy");
    PumpUntilIdle();
    EXPECT_EQ(Text(c), u"xy");
    EXPECT_EQ(CountCommand(72, CBN_EDITCHANGE), 2);
    EXPECT_EQ(CountCommand(72, CBN_EDITUPDATE), 2);
    EXPECT_EQ(CountCommand(72, CBN_SETFOCUS), 1);
    SendMessageW(c, CB_SETCURSEL, 0, 0);
    EXPECT_EQ(Text(c), u"alpha");
}

TEST_F(Controls, showingTheDropDownNotifiesOpeningAndClosing)
{
    HWND c = FillList(Child(u"ComboBox", u"", CBS_DROPDOWNLIST, 73, 10, 10, 150, 120), CB_ADDSTRING, {u"a"});
    SendMessageW(c, CB_SHOWDROPDOWN, TRUE, 0);
    EXPECT_TRUE(SendMessageW(c, CB_GETDROPPEDSTATE, 0, 0));
    SendMessageW(c, CB_SHOWDROPDOWN, TRUE, 0);
    SendMessageW(c, CB_SHOWDROPDOWN, FALSE, 0);
    EXPECT_FALSE(SendMessageW(c, CB_GETDROPPEDSTATE, 0, 0));
    std::vector<std::pair<int, int>> expected = {{73, CBN_DROPDOWN}, {73, CBN_CLOSEUP}};
    EXPECT_EQ(Commands(), expected);
}
} // namespace

namespace
{
// Extended selection: a click selects one item, Shift+click the run from the
// anchor, Ctrl+click toggles one item.
TEST_F(Controls, anExtendedSelectionListBoxExtendsWithShiftAndTogglesWithCtrl)
{
    HWND lb = Child(u"ListBox", u"", LBS_EXTENDEDSEL | LBS_NOTIFY, 60, 10, 10, 150, 120);
    for (const char16_t* s : {u"a", u"b", u"c", u"d", u"e"})
        SendMessageW(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    auto clickRow = [&](int row, int key) {
        RECT r{};
        SendMessageW(lb, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
        if (key)
            KeyDown(key);
        Click(ScreenPoint(lb, 5, (r.top + r.bottom) / 2));
        PumpUntilIdle();
        if (key)
            KeyUp(key);
        PumpUntilIdle();
        UseTestClock(GetMessageTime() + 5000u); // no double clicks between the rows
    };
    auto selected = [&] {
        std::vector<int> rows(5);
        int n = static_cast<int>(SendMessageW(lb, LB_GETSELITEMS, 5, reinterpret_cast<LPARAM>(rows.data())));
        rows.resize(static_cast<std::size_t>(std::max(n, 0)));
        return rows;
    };
    struct Case
    {
        int row;
        int key;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {1, 0, {1}}, {3, VK_SHIFT, {1, 2, 3}}, {2, VK_CONTROL, {1, 3}}, {4, VK_SHIFT, {2, 3, 4}}, {0, 0, {0}},
    };
    for (const auto& c : cases)
    {
        clickRow(c.row, c.key);
        EXPECT_EQ(selected(), c.expected) << c.row;
    }
}
} // namespace

} // namespace control_test
