// Each control class of the layer driven as a person drives it: Qt's own
// key, mouse and wheel events through the input harness, so the layer's
// translation is part of every case.
#include "Support.h"

#include "Platform/windows/CommonControls.h"
#include "Platform/windows/InputHarness.h"
#include "Platform/windows/ListView.h"
#include "Platform/windows/Menu.h"
#include "Platform/windows/Toolbar.h"
#include "Platform/windows/TreeView.h"

#include <filesystem>

using namespace support;
namespace input = win::test::input;

namespace
{
// Drives the common controls with simulated keys, clicks, drags and wheel turns, and checks both
// the control's own state and what it told its parent. The fixture makes one parent window, and
// the tests place their controls in it. Commands are read back from the message log and WM_NOTIFY
// codes from a list the fixture fills itself. Input takes effect as messages are pumped, so a test
// sends input, pumps until idle and then asserts. The popup menu test differs: its input is sent
// from a callback while the menu call is still running.
class ControlInput : public WindowTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, since the parent window, the reactions and the log used
        // below are all reached through it.
        WindowTest::SetUp();
        parent = MakeControlParent(60, 60, 460, 360);
        // A notification's record lives only while it is sent: its id and code are kept.
        Reactions().push_back([this](HWND h, UINT msg, WPARAM, LPARAM l, LRESULT&) {
            if (h == parent && msg == WM_NOTIFY && l)
                notified.emplace_back(static_cast<int>(reinterpret_cast<NMHDR*>(l)->idFrom),
                                      reinterpret_cast<NMHDR*>(l)->code);
            // False leaves the message unanswered, so a reaction that a test adds later can still
            // reply to the same notification.
            return false;
        });
        // Making the parent window may already have logged messages. Clearing them lets a test's
        // counts start from its own actions.
        Log().clear();
    }
    // The rectangle gives edges in the parent's client area and is turned into a size here: {20,
    // 20, 220, 200} makes a window 200 wide and 180 high. For a child window the menu argument
    // carries the control id, which Commands and Notifications later filter by. Pumping before the
    // return lets the messages from creation settle, so they don't mix with the test's input.
    HWND Child(LPCWSTR cls, DWORD style, int id, RECT r, LPCWSTR text = u"")
    {
        HWND h = CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
                                 r.bottom - r.top, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr,
                                 nullptr);
        made.push_back(h);
        win::test::PumpUntilIdle();
        return h;
    }
    // Text longer than 511 characters is cut, as the last place holds the terminator. The zeroed
    // buffer makes a failed read come back as an empty string.
    static std::u16string Text(HWND hwnd)
    {
        WCHAR buffer[512] = {};
        GetWindowTextW(hwnd, buffer, 512);
        return buffer;
    }
    // The notification codes of the WM_COMMANDs the parent got from control `id`.
    std::vector<int> Commands(int id)
    {
        std::vector<int> out;
        // WM_COMMAND packs the control id in the low word and the code in the high word. The cast
        // to short at the push restores the sign of negative codes: a high word of 0xFFFE becomes
        // -2, where a plain widening would give 65534. Codes come back in log order, so tests can
        // compare whole sequences.
        for (auto& l : Log())
            if (l.hwnd == parent && l.msg == WM_COMMAND && LOWORD(l.wParam) == id)
                out.push_back(static_cast<short>(HIWORD(l.wParam)));
        return out;
    }
    // Reads the pairs saved by the reaction in SetUp, not the log, because a logged lParam would
    // point at a record that no longer exists.
    std::vector<UINT> Notifications(int id)
    {
        std::vector<UINT> out;
        for (const auto& [from, code] : notified)
            if (from == id)
                out.push_back(code);
        return out;
    }
    // Pairs of control id and code, in order of arrival. Log().clear() doesn't touch it, so it
    // covers the whole test and suits questions like "did this code ever come" better than exact
    // counts.
    std::vector<std::pair<int, UINT>> notified;
    // Finds a drop-down list by its window class, not by the combo box it belongs to, so a test
    // should have one combo box open at a time. A list that exists but is hidden counts as closed
    // and gives null.
    static HWND OpenList()
    {
        HWND list = FindWindowW(u"ComboLBox", nullptr);
        return list && IsWindowVisible(list) ? list : nullptr;
    }
    static RECT WindowRect(HWND hwnd)
    {
        RECT r{};
        GetWindowRect(hwnd, &r);
        return r;
    }
    static POINT Middle(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
    // A client point of `to` for a screen point.
    static POINT ClientOf(HWND to, POINT screen)
    {
        // The point is a by-value copy, so the caller's stays as it was. The result may lie
        // outside the client area, which the scroll bar clicks depend on, because those bars are
        // drawn in the window's frame.
        ScreenToClient(to, &screen);
        return screen;
    }
    HWND parent = nullptr;
};

// Returns the combo box so the call can wrap Child in one expression. The boxes filled here have
// no sorting style, so item indexes follow the order of the list given.
HWND Fill(HWND combo, std::initializer_list<const char16_t*> items, UINT add = CB_ADDSTRING)
{
    for (const char16_t* t : items)
        SendMessageW(combo, add, 0, reinterpret_cast<LPARAM>(t));
    return combo;
}
} // namespace

// ---- ComboBox ------------------------------------------------------------------------------

TEST_F(ControlInput, aDropDownListOpensByItsArrowF4OrAltDownAndPicksTheClickedItem)
{
    struct Case
    {
        const char* what;
        int vk;            // 0: the arrow clicked
        unsigned modifiers;
    };
    const Case cases[] = {{"the arrow", 0, 0}, {"F4", VK_F4, 0}, {"Alt+Down", VK_DOWN, input::kAlt}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        HWND combo = Fill(Child(u"ComboBox", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 40, RECT{20, 20, 220, 200}),
                          {u"alpha", u"beta", u"gamma", u"delta"});
        // Starting on item 0 makes the later pick of item 3 a real change, which the expected
        // CBN_SELCHANGE needs.
        SendMessageW(combo, CB_SETCURSEL, 0, 0);
        SetFocus(combo);
        win::test::PumpUntilIdle();
        // Cleared after the focus change, so that the focus notification isn't part of the
        // sequence compared at the end.
        Log().clear();
        RECT client{};
        GetClientRect(combo, &client);
        if (c.vk)
            input::KeyClick(combo, c.vk, c.modifiers);
        else
            input::MouseClick(combo, POINT{client.right - 6, client.bottom / 2});
        win::test::PumpUntilIdle();
        // An assertion that stops the test, because the steps below need an open list to measure
        // and click.
        ASSERT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
        HWND list = OpenList();
        ASSERT_NE(list, nullptr) << "the list shows";
        // It opens below the box, as wide as it.
        const RECT box = WindowRect(combo), shown = WindowRect(list);
        EXPECT_EQ(shown.top, box.bottom);
        EXPECT_EQ(shown.left, box.left);
        EXPECT_EQ(shown.right - shown.left, box.right - box.left);
        // The last item, clicked, is picked and the list closes.
        const int item = static_cast<int>(SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0));
        RECT listClient{};
        GetClientRect(list, &listClient);
        // Rows are equally high, so this is the middle of the fourth row: with a height of 20 it
        // gives y = 70, between 60 and 80. It relies on the list not being scrolled.
        input::MouseClick(list, POINT{20, 3 * item + item / 2});
        win::test::PumpUntilIdle();
        EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 3);
        EXPECT_EQ(Text(combo), u"delta");
        EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
        EXPECT_EQ(OpenList(), nullptr);
        // The full sequence is compared, so a missing, repeated or reordered code fails too.
        const std::vector<int> expected{CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP};
        EXPECT_EQ(Commands(40), expected);
        // The next round creates another combo box with the same id in the same place. Removing
        // this one also keeps its hidden list from being the one OpenList finds.
        DestroyWindow(combo);
    }
}

// Walks one combo box through a chain of selections, 1, 2, 1, 0, 1, 2, in which each step starts
// from the result of the one before. Changing or removing a step shifts the indexes expected after
// it.
TEST_F(ControlInput, anOpenListFollowsTheKeysAndEscapeTakesTheSelectionBack)
{
    HWND combo = Fill(Child(u"ComboBox", CBS_DROPDOWNLIST, 41, RECT{20, 20, 220, 200}), {u"one", u"two", u"three"});
    SendMessageW(combo, CB_SETCURSEL, 1, 0);
    SetFocus(combo);
    input::KeyClick(combo, VK_F4);
    input::KeyClick(combo, VK_DOWN);
    win::test::PumpUntilIdle();
    // The current selection already moves from 1 to 2 while the list is open, before anything is
    // confirmed. That is why Escape has something to undo.
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 2);
    input::KeyClick(combo, VK_ESCAPE);
    win::test::PumpUntilIdle();
    EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 1) << "Escape goes back";
    // Enter keeps what the keys chose; a typed letter picks by it; the wheel steps.
    input::KeyClick(combo, VK_F4);
    input::KeyClick(combo, VK_UP);
    input::KeyClick(combo, VK_RETURN);
    win::test::PumpUntilIdle();
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 0);
    EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
    // From item 0, "one", the next item starting with t is "two" at index 1, not "three" at index
    // 2.
    input::TypeKeys(combo, u"t");
    win::test::PumpUntilIdle();
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 1);
    // A negative delta turns the wheel towards the user. With the list closed, one notch moves the
    // selection one item down.
    input::WheelAt(combo, POINT{10, 10}, -WHEEL_DELTA);
    win::test::PumpUntilIdle();
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 2);
}

TEST_F(ControlInput, aClickOutsideTheOpenListClosesItWithoutChoosing)
{
    HWND combo = Fill(Child(u"ComboBox", CBS_DROPDOWNLIST, 42, RECT{20, 20, 220, 200}), {u"one", u"two"});
    // Placed at x = 300, clear of the combo box and its list, which lie between 20 and 220, so the
    // click is truly outside both.
    HWND other = Make(WS_CHILD | WS_VISIBLE, 300, 200, 100, 100, parent);
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
    SetFocus(combo);
    input::KeyClick(combo, VK_F4);
    win::test::PumpUntilIdle();
    ASSERT_NE(OpenList(), nullptr);
    // Drops the CBN_DROPDOWN from opening, so the sequence below covers the closing alone.
    Log().clear();
    input::MouseClick(other, POINT{50, 50});
    win::test::PumpUntilIdle();
    EXPECT_EQ(OpenList(), nullptr);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(Count(other, WM_LBUTTONDOWN), 0) << "the click that closes the list goes nowhere else";
    const std::vector<int> expected{CBN_SELENDCANCEL, CBN_CLOSEUP};
    EXPECT_EQ(Commands(42), expected);
}

TEST_F(ControlInput, aBoxKeepsNoScrollBarOfItsOwnAndItsLongListScrolls)
{
    HWND combo = Child(u"ComboBox", CBS_DROPDOWNLIST | WS_VSCROLL, 43, RECT{20, 20, 220, 120});
    // Asks for at least five rows when open. With 40 items the list can't show them all and needs
    // its scroll bar.
    SendMessageW(combo, CB_SETMINVISIBLE, 5, 0);
    for (int i = 0; i < 40; ++i)
    {
        // The letters start again after 26 items, so item 26 has the same text as item 0. Nothing
        // here looks an item up by its text.
        const std::u16string t = u"item " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26));
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t.c_str()));
    }
    RECT client{}, window = WindowRect(combo);
    GetClientRect(combo, &client);
    // A scroll bar in the box would take its width off the client area, so equal widths show that
    // there is none.
    EXPECT_EQ(client.right, window.right - window.left) << "no strip beside the box";
    EXPECT_FALSE(GetWindowLongW(combo, GWL_STYLE) & WS_VSCROLL);
    SetFocus(combo);
    input::KeyClick(combo, VK_F4);
    win::test::PumpUntilIdle();
    HWND list = OpenList();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(GetWindowLongW(list, GWL_STYLE) & WS_VSCROLL) << "the list has the bar";
    // For a look: the box with its open list below it, as the screen shows them.
    {
        const win::test::Image boxPixels = win::test::RenderWindow(parent);
        const win::test::Image listPixels = win::test::RenderWindow(list);
        const RECT p = WindowRect(parent), l = WindowRect(list);
        win::test::Image both = boxPixels;
        for (int y = 0; y < listPixels.height; ++y)
            for (int x = 0; x < listPixels.width; ++x)
            {
                // Moves a pixel of the list into the parent picture's coordinates through their
                // screen positions. The check below drops pixels that fall outside the parent,
                // since the list is a window of its own and may reach past it.
                const int bx = l.left - p.left + x, by = l.top - p.top + y;
                if (bx >= 0 && by >= 0 && bx < both.width && by < both.height)
                    both.argb[static_cast<std::size_t>(by * both.width + bx)] =
                        listPixels.argb[static_cast<std::size_t>(y * listPixels.width + x)];
            }
        std::filesystem::create_directories(std::string(LUMIO_BINARY_DIR) + "/test-artifacts");
        EXPECT_TRUE(win::test::SavePng(both, std::string(LUMIO_BINARY_DIR) + "/test-artifacts/drop-down-open.png"));
    }
    // The bar's down arrow scrolls the list; the wheel too.
    RECT lr = WindowRect(list), lc{};
    GetClientRect(list, &lc);
    // The bar lies in the frame, so the arrow is found from the window rectangle, four pixels in
    // from the bottom right corner. As a client point it lies beyond the client area.
    const POINT arrow = ClientOf(list, POINT{lr.right - 4, lr.bottom - 4});
    input::MouseClick(list, arrow);
    win::test::PumpUntilIdle();
    SCROLLINFO info{sizeof info, SIF_POS, 0, 0, 0, 0, 0};
    GetScrollInfo(list, SB_VERT, &info);
    EXPECT_EQ(info.nPos, 1);
    EXPECT_NE(OpenList(), nullptr) << "scrolling keeps the list open";
    // The wheel is turned over the box, not the list, yet the open list scrolls: its position goes
    // from 1 to 2 and the selection isn't involved.
    input::WheelAt(combo, POINT{10, 10}, -WHEEL_DELTA);
    win::test::PumpUntilIdle();
    GetScrollInfo(list, SB_VERT, &info);
    EXPECT_EQ(info.nPos, 2);
}

// Here the focus belongs to the edit inside the box, so keys are sent to the edit and the combo
// box is judged by its text.
TEST_F(ControlInput, aDropDownBoxTypesIntoItsEditAndItsArrowKeysWorkTheList)
{
    HWND combo = Fill(Child(u"ComboBox", CBS_DROPDOWN, 44, RECT{20, 20, 220, 200}), {u"first", u"second"});
    HWND edit = GetDlgItem(combo, IDC_COMBOEDIT);
    ASSERT_NE(edit, nullptr);
    SetFocus(combo);
    win::test::PumpUntilIdle();
    EXPECT_EQ(GetFocus(), edit);
    input::TypeKeys(edit, u"my_copy(2).jpg");
    win::test::PumpUntilIdle();
    EXPECT_EQ(Text(combo), u"my_copy(2).jpg");
    // The typed name matches no item, so with the list closed Down goes to the first item and its
    // text replaces what was typed.
    input::KeyClick(edit, VK_DOWN);
    win::test::PumpUntilIdle();
    EXPECT_EQ(Text(combo), u"first");
    input::KeyClick(edit, VK_DOWN, input::kAlt);
    win::test::PumpUntilIdle();
    EXPECT_NE(OpenList(), nullptr);
    // Down moves from "first" to "second" in the open list, and Enter closes the list and keeps
    // it.
    input::KeyClick(edit, VK_DOWN);
    input::KeyClick(edit, VK_RETURN);
    win::test::PumpUntilIdle();
    EXPECT_EQ(OpenList(), nullptr);
    EXPECT_EQ(Text(combo), u"second");
}

// ---- ListBox -------------------------------------------------------------------------------

TEST_F(ControlInput, aListBoxTakesClicksKeysTheWheelAndItsScrollBars)
{
    HWND lb = Child(u"ListBox", LBS_NOTIFY | WS_VSCROLL | WS_HSCROLL, 50, RECT{20, 20, 220, 140});
    for (int i = 0; i < 30; ++i)
    {
        const std::u16string t = u"entry " + std::u16string(1, static_cast<char16_t>(u'a' + i % 26));
        SendMessageW(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t.c_str()));
    }
    // An extent of 600 in a box 200 wide is what brings out the horizontal bar.
    SendMessageW(lb, LB_SETHORIZONTALEXTENT, 600, 0);
    win::test::PumpUntilIdle();
    const int item = static_cast<int>(SendMessageW(lb, LB_GETITEMHEIGHT, 0, 0));
    // The middle of the second row, index 1: with a row height of 20 it gives y = 30.
    input::MouseClick(lb, POINT{10, item + item / 2});
    win::test::PumpUntilIdle();
    EXPECT_EQ(SendMessageW(lb, LB_GETCURSEL, 0, 0), 1);
    const std::vector<int> focusedAndPicked{LBN_SETFOCUS, LBN_SELCHANGE};
    // The click gives the list box the focus before it selects, so LBN_SETFOCUS comes first.
    EXPECT_EQ(Commands(50), focusedAndPicked);
    input::MouseDoubleClick(lb, POINT{10, item + item / 2});
    input::KeyClick(lb, VK_DOWN);
    win::test::PumpUntilIdle();
    EXPECT_EQ(SendMessageW(lb, LB_GETCURSEL, 0, 0), 2);
    // The log still holds the earlier codes, so the double-click is searched for instead of
    // comparing the whole sequence.
    bool doubled = false;
    for (int code : Commands(50))
        doubled |= code == LBN_DBLCLK;
    EXPECT_TRUE(doubled);
    // Both bars show, drawn in the frame; their arrows scroll.
    EXPECT_TRUE(GetWindowLongW(lb, GWL_STYLE) & WS_VSCROLL);
    EXPECT_TRUE(GetWindowLongW(lb, GWL_STYLE) & WS_HSCROLL);
    const RECT w = WindowRect(lb);
    // With both bars showing, the vertical one ends above the horizontal one. The point goes up 17
    // pixels to clear that bar and 5 more to land in the down arrow. The horizontal click below
    // does the same from the right.
    input::MouseClick(lb, ClientOf(lb, POINT{w.right - 5, w.bottom - 17 - 5}));
    win::test::PumpUntilIdle();
    EXPECT_EQ(SendMessageW(lb, LB_GETTOPINDEX, 0, 0), 1);
    input::MouseClick(lb, ClientOf(lb, POINT{w.right - 17 - 5, w.bottom - 5}));
    win::test::PumpUntilIdle();
    // Any movement to the right will do, since the size of one horizontal step isn't what is
    // tested.
    EXPECT_GT(GetScrollPos(lb, SB_HORZ), 0);
    // A short list has no vertical bar.
    HWND shortList = Child(u"ListBox", WS_VSCROLL, 51, RECT{240, 20, 400, 140});
    SendMessageW(shortList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"only"));
    win::test::PumpUntilIdle();
    EXPECT_FALSE(GetWindowLongW(shortList, GWL_STYLE) & WS_VSCROLL);
}

// ---- SysTreeView32 -------------------------------------------------------------------------

TEST_F(ControlInput, aTreeTooTallForItsWindowScrollsByItsBarAndTheWheel)
{
    HWND tree = Child(WC_TREEVIEWW, TVS_HASBUTTONS | TVS_LINESATROOT | WS_BORDER, 60, RECT{20, 20, 200, 140});
    std::vector<HTREEITEM> items;
    for (int i = 0; i < 25; ++i)
    {
        const std::u16string t = u"page " + std::u16string(1, static_cast<char16_t>(u'A' + i));
        TVINSERTSTRUCTW insert{};
        insert.hParent = TVI_ROOT;
        insert.hInsertAfter = TVI_LAST;
        insert.item.mask = TVIF_TEXT;
        insert.item.pszText = const_cast<LPWSTR>(t.c_str());
        // All items are roots added at the end, so items[n] is the handle of row n. The checks
        // below use this to turn a scroll position into an expected handle.
        items.push_back(reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0,
                                                                  reinterpret_cast<LPARAM>(&insert))));
    }
    win::test::PumpUntilIdle();
    ASSERT_TRUE(GetWindowLongW(tree, GWL_STYLE) & WS_VSCROLL) << "the bar shows";
    auto firstVisible = [&] {
        return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0));
    };
    const RECT w = WindowRect(tree);
    // The down arrow, then the thumb dragged to the bottom.
    input::MouseClick(tree, ClientOf(tree, POINT{w.right - 9, w.bottom - 9}));
    win::test::PumpUntilIdle();
    EXPECT_EQ(firstVisible(), items[1]);
    const int visible = static_cast<int>(SendMessageW(tree, TVM_GETVISIBLECOUNT, 0, 0));
    const POINT thumb = ClientOf(tree, POINT{w.right - 9, w.top + 1 + 17 + 3});
    // The drag goes down by the full height of the window, further than the thumb can travel, so
    // it must stop at the end of its range.
    input::MouseDrag(tree, thumb, POINT{thumb.x, thumb.y + (w.bottom - w.top)});
    win::test::PumpUntilIdle();
    // At the end, the first visible row is the item count less the rows that fit: with 7 visible
    // it is items[18].
    EXPECT_EQ(firstVisible(), items[static_cast<std::size_t>(25 - visible)]) << "the last pages are reached";
    std::filesystem::create_directories(std::string(LUMIO_BINARY_DIR) + "/test-artifacts");
    EXPECT_TRUE(win::test::SavePng(win::test::RenderWindow(tree),
                                   std::string(LUMIO_BINARY_DIR) + "/test-artifacts/tree-scrolled.png"));
    input::WheelAt(tree, POINT{20, 20}, WHEEL_DELTA);
    SetFocus(tree);
    // Two notches are sent, one before and one after the tree gets the focus, and together they
    // are expected to move the view by three rows: with 7 visible, from items[18] to items[15].
    input::WheelAt(tree, POINT{20, 20}, WHEEL_DELTA);
    win::test::PumpUntilIdle();
    EXPECT_EQ(firstVisible(), items[static_cast<std::size_t>(25 - visible - 3)]);
    // A click picks an item.
    input::MouseClick(tree, POINT{40, 5});
    win::test::PumpUntilIdle();
    EXPECT_EQ(reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0)), firstVisible());
    bool changed = false;
    for (UINT code : Notifications(60))
        changed |= code == TVN_SELCHANGEDW;
    EXPECT_TRUE(changed);
}

// ---- SysListView32 -------------------------------------------------------------------------

// Every printable character, and a few beyond ASCII, typed into each edit
// box another control holds: a drop-down box's, a list view's label edit.
TEST_F(ControlInput, everyPrintableCharacterArrivesInTheEditBoxesOfOtherControls)
{
    std::u16string all;
    // Covers 0x20 to 0x7E, which are 95 characters. The emoji added after the loop takes two
    // UTF-16 units, so it also shows that surrogate pairs arrive whole.
    for (char16_t c = 0x20; c < 0x7F; ++c)
        all += c;
    all += u" é ü ß 中 😀";
    // A drop-down box's edit.
    HWND combo = Child(u"ComboBox", CBS_DROPDOWN | CBS_AUTOHSCROLL, 45, RECT{20, 20, 220, 200});
    SetFocus(combo);
    win::test::PumpUntilIdle();
    HWND comboEdit = GetDlgItem(combo, IDC_COMBOEDIT);
    ASSERT_EQ(GetFocus(), comboEdit);
    input::TypeKeys(comboEdit, all);
    win::test::PumpUntilIdle();
    EXPECT_EQ(Text(combo), all);
    // A list view's label, edited and ended with Enter.
    HWND list = Child(WC_LISTVIEWW, LVS_REPORT | LVS_EDITLABELS, 71, RECT{20, 60, 400, 200});
    // In report view the label is the text of the first column, so a column has to exist before
    // there is a label to edit.
    LVCOLUMNW column{};
    column.mask = LVCF_WIDTH | LVCF_TEXT;
    column.cx = 300;
    column.pszText = const_cast<LPWSTR>(u"Name");
    SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.pszText = const_cast<LPWSTR>(u"one.jpg");
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    std::u16string ended;
    Reactions().push_back([&](HWND h, UINT msg, WPARAM, LPARAM l, LRESULT& result) {
        if (h != parent || msg != WM_NOTIFY || reinterpret_cast<NMHDR*>(l)->code != LVN_ENDLABELEDITW)
            return false;
        const auto* info = reinterpret_cast<NMLVDISPINFOW*>(l);
        // A null text in this notification means the edit was cancelled. The marker string keeps
        // that apart from a label that was emptied.
        ended = info->item.pszText ? info->item.pszText : u"<cancelled>";
        // TRUE accepts the new label, and returning true makes this the answer the list view
        // receives.
        result = TRUE;
        return true;
    });
    // LVM_EDITLABEL needs the list view to have the focus.
    SetFocus(list);
    HWND labelEdit = reinterpret_cast<HWND>(SendMessageW(list, LVM_EDITLABELW, 0, 0));
    ASSERT_NE(labelEdit, nullptr);
    win::test::PumpUntilIdle();
    // Selects the old name, so that the typed text replaces "one.jpg" instead of being added to
    // it.
    input::KeyClick(labelEdit, 'A', input::kControl);
    input::TypeKeys(labelEdit, all);
    input::KeyClick(labelEdit, VK_RETURN);
    win::test::PumpUntilIdle();
    // The reaction refers to local variables of this test, so it is taken off once the edit has
    // ended. The fixture's own reaction stays below it.
    Reactions().pop_back();
    EXPECT_EQ(ended, all);
}

// The harness's plain typing at the focus: keys for letters, digits, space
// and Enter, everything else as an input method's text; nothing dropped.
TEST_F(ControlInput, theHarnessTypesEveryCharacterIntoTheFocusWindow)
{
    HWND edit = Child(u"Edit", ES_AUTOHSCROLL, 46, RECT{20, 20, 400, 44});
    SetFocus(edit);
    win::test::PumpUntilIdle();
    const std::u16string typed = u"Sea, sky; a:b (c) \"d\" 50% é 😀";
    // Takes no window: the text goes wherever the focus is, which is why the edit gets the focus
    // first.
    win::test::Type(typed);
    win::test::PumpUntilIdle();
    EXPECT_EQ(Text(edit), typed);
}

// Runs two label edits on the same item, the first confirmed and the second cancelled. The vector
// collects both endings, and its size shows that each edit ended exactly once.
TEST_F(ControlInput, aListViewLabelIsEditedByF2OrASlowSecondClickAndKeepsTheTypedName)
{
    HWND list = Child(WC_LISTVIEWW, LVS_REPORT | LVS_EDITLABELS, 70, RECT{20, 20, 400, 200});
    LVCOLUMNW column{};
    column.mask = LVCF_WIDTH | LVCF_TEXT;
    column.cx = 300;
    column.pszText = const_cast<LPWSTR>(u"Name");
    SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    for (const char16_t* name : {u"one.jpg", u"two.jpg"})
    {
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        // An index past the end appends, so "one.jpg" becomes item 0 and "two.jpg" item 1.
        item.iItem = 99;
        item.pszText = const_cast<LPWSTR>(name);
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    std::vector<std::u16string> ended;
    Reactions().push_back([&](HWND h, UINT msg, WPARAM, LPARAM l, LRESULT& result) {
        if (h != parent || msg != WM_NOTIFY || reinterpret_cast<NMHDR*>(l)->code != LVN_ENDLABELEDITW)
            return false;
        const auto* info = reinterpret_cast<NMLVDISPINFOW*>(l);
        ended.push_back(info->item.pszText ? info->item.pszText : u"<cancelled>");
        result = TRUE;
        return true;
    });
    SetFocus(list);
    // F2 edits the focused item, and Home makes that item 0.
    input::KeyClick(list, VK_HOME);
    input::KeyClick(list, VK_F2);
    win::test::PumpUntilIdle();
    HWND edit = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETEDITCONTROL, 0, 0));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(GetFocus(), edit);
    input::TypeKeys(edit, u"Renamed_one (2)!.JPG");
    input::KeyClick(edit, VK_RETURN);
    win::test::PumpUntilIdle();
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0], u"Renamed_one (2)!.JPG");
    WCHAR text[64] = {};
    LVITEMW read{};
    read.pszText = text;
    read.cchTextMax = 64;
    SendMessageW(list, LVM_GETITEMTEXTW, 0, reinterpret_cast<LPARAM>(&read));
    EXPECT_EQ(std::u16string(text), u"Renamed_one (2)!.JPG");
    EXPECT_EQ(GetFocus(), list);
    // A click on the focused item, then the double-click time: the edit; Escape cancels it.
    RECT label{LVIR_LABEL, 0, 0, 0};
    // The rectangle goes in with the wanted part, LVIR_LABEL, in its left field and comes back
    // holding the label's bounds.
    SendMessageW(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&label));
    // Switched on before the click, so that the wait for a double-click runs on the test's clock
    // and passes only when AdvanceClock says so.
    win::test::UseTestClock();
    input::MouseClick(list, Middle(label));
    win::test::PumpUntilIdle();
    EXPECT_EQ(SendMessageW(list, LVM_GETEDITCONTROL, 0, 0), 0) << "not before the double-click time";
    // One millisecond more than the double-click time, after which the click can no longer be the
    // first half of a double-click.
    win::test::AdvanceClock(GetDoubleClickTime() + 1);
    win::test::PumpUntilIdle();
    edit = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETEDITCONTROL, 0, 0));
    ASSERT_NE(edit, nullptr);
    input::TypeKeys(edit, u"x");
    input::KeyClick(edit, VK_ESCAPE);
    win::test::PumpUntilIdle();
    ASSERT_EQ(ended.size(), 2u);
    EXPECT_EQ(ended[1], u"<cancelled>");
}

// ---- Buttons, trackbars, up-downs, tabs ----------------------------------------------------

TEST_F(ControlInput, buttonsTrackbarsUpDownsAndTabsAnswerClicksAndKeys)
{
    HWND push = Child(u"Button", BS_PUSHBUTTON | WS_TABSTOP, 80, RECT{20, 20, 120, 44}, u"Push");
    HWND check = Child(u"Button", BS_AUTOCHECKBOX | WS_TABSTOP, 81, RECT{20, 50, 160, 70}, u"Check");
    input::MouseClick(push, POINT{10, 10});
    input::MouseClick(check, POINT{5, 5});
    SetFocus(check);
    input::KeyClick(check, VK_SPACE);
    input::KeyClick(check, VK_SPACE);
    win::test::PumpUntilIdle();
    // The exact list shows that one click gives one notification.
    EXPECT_EQ(Commands(80), std::vector<int>{BN_CLICKED});
    // One click and two presses of Space flip the box from unchecked to checked, to unchecked and
    // to checked again.
    EXPECT_EQ(SendMessageW(check, BM_GETCHECK, 0, 0), BST_CHECKED) << "flipped three times";

    HWND bar = Child(TRACKBAR_CLASSW, TBS_HORZ, 82, RECT{20, 80, 220, 110});
    SendMessageW(bar, TBM_SETRANGE, TRUE, MAKELPARAM(0, 10));
    SendMessageW(bar, TBM_SETPAGESIZE, 0, 5);
    SetFocus(bar);
    input::KeyClick(bar, VK_RIGHT);
    win::test::PumpUntilIdle();
    EXPECT_EQ(SendMessageW(bar, TBM_GETPOS, 0, 0), 1);
    // x = 190 is near the right end of a bar 200 wide, well past the thumb at position 1. The
    // click adds one page, 1 + 5 = 6, and doesn't jump to the place clicked.
    input::MouseClick(bar, POINT{190, 15});
    win::test::PumpUntilIdle();
    EXPECT_EQ(SendMessageW(bar, TBM_GETPOS, 0, 0), 6) << "a click on the channel pages towards it";

    HWND buddy = Child(u"Edit", WS_BORDER, 83, RECT{20, 120, 80, 142}, u"0");
    HWND spin = Child(UPDOWN_CLASSW, UDS_SETBUDDYINT | UDS_ARROWKEYS, 84, RECT{80, 120, 96, 142});
    SendMessageW(spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy), 0);
    SendMessageW(spin, UDM_SETRANGE32, 0, 100);
    SendMessageW(spin, UDM_SETPOS32, 0, 5);
    // The upper half of the up-down is its up arrow, so y = 4 of 22 raises the value from 5 to 6,
    // and UDS_SETBUDDYINT writes it into the edit.
    input::MouseClick(spin, POINT{8, 4});
    win::test::PumpUntilIdle();
    EXPECT_EQ(SendMessageW(spin, UDM_GETPOS32, 0, 0), 6);
    EXPECT_EQ(Text(buddy), u"6");
    SetFocus(buddy);
    // The key goes to the edit, but UDS_ARROWKEYS lets the up-down act on it, which brings the
    // value from 6 back to 5.
    input::KeyClick(buddy, VK_DOWN);
    win::test::PumpUntilIdle();
    EXPECT_EQ(SendMessageW(spin, UDM_GETPOS32, 0, 0), 5);

    HWND tabs = Child(WC_TABCONTROLW, 0, 85, RECT{20, 160, 320, 260});
    for (const char16_t* t : {u"General", u"Display", u"Files"})
    {
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<LPWSTR>(t);
        SendMessageW(tabs, TCM_INSERTITEMW, 99, reinterpret_cast<LPARAM>(&item));
    }
    RECT second{};
    SendMessageW(tabs, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second));
    input::MouseClick(tabs, Middle(second));
    win::test::PumpUntilIdle();
    EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 1);
    bool changed = false;
    for (UINT code : Notifications(85))
        changed |= code == TCN_SELCHANGE;
    EXPECT_TRUE(changed);
}

// ---- SysHeader32 ---------------------------------------------------------------------------

TEST_F(ControlInput, aHeaderTellsItsParentOfClicksAndRightClicks)
{
    HWND header = Child(WC_HEADERW, HDS_BUTTONS, 90, RECT{20, 20, 320, 40});
    for (const char16_t* t : {u"Name", u"Size"})
    {
        HDITEMW item{};
        item.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT;
        item.cxy = 120;
        item.fmt = HDF_STRING;
        item.pszText = const_cast<LPWSTR>(t);
        SendMessageW(header, HDM_INSERTITEMW, 99, reinterpret_cast<LPARAM>(&item));
    }
    // The items are 120 wide, so x = 150 falls in the second, "Size", and x = 30 in the first,
    // "Name".
    input::MouseClick(header, POINT{150, 10});
    input::MouseClick(header, POINT{30, 10}, win::test::Button::Right);
    win::test::PumpUntilIdle();
    const std::vector<UINT> codes = Notifications(90);
    bool clicked = false, rightClicked = false;
    for (UINT code : codes)
    {
        clicked |= code == HDN_ITEMCLICKW;
        rightClicked |= code == NM_RCLICK;
    }
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(rightClicked);
    EXPECT_EQ(Count(parent, WM_CONTEXTMENU), 1) << "unanswered, the right click asks for the context menu";
}

// ---- Tool bars and tool tips ---------------------------------------------------------------

TEST_F(ControlInput, aToolBarButtonClickedRunsItsCommandAndItsTipShowsTheOwnersText)
{
    // CCS_NORESIZE keeps the tool bar at the size given here instead of letting it fit itself to
    // the parent.
    HWND bar = Child(TOOLBARCLASSNAMEW, TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | CCS_NORESIZE, 95, RECT{0, 0, 300, 30});
    TBBUTTON buttons[2] = {};
    buttons[0].idCommand = 501;
    buttons[0].fsState = TBSTATE_ENABLED;
    buttons[1].idCommand = 502;
    buttons[1].fsState = TBSTATE_ENABLED;
    SendMessageW(bar, TB_ADDBUTTONSW, 2, reinterpret_cast<LPARAM>(buttons));
    Reactions().push_back([&](HWND h, UINT msg, WPARAM, LPARAM l, LRESULT&) {
        if (h == parent && msg == WM_NOTIFY && reinterpret_cast<NMHDR*>(l)->code == TTN_GETDISPINFOW)
        {
            auto* info = reinterpret_cast<NMTTDISPINFOW*>(l);
            // For these tips idFrom is the button's command id. The text is a literal, so the
            // pointer stays good after the notification returns.
            info->lpszText = const_cast<LPWSTR>(info->hdr.idFrom == 502 ? u"Forward" : u"Back");
        }
        return false;
    });
    // The tip's delay has to start on the test clock, so the clock is switched before the mouse
    // moves over the button.
    win::test::UseTestClock();
    RECT second{};
    SendMessageW(bar, TB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second));
    input::MouseMoveTo(bar, Middle(second));
    win::test::PumpUntilIdle();
    // Must be longer than the tip's initial delay, or the tip isn't showing yet when it is
    // checked.
    win::test::AdvanceClock(1000);
    win::test::PumpUntilIdle();
    HWND tips = reinterpret_cast<HWND>(SendMessageW(bar, TB_GETTOOLTIPS, 0, 0));
    ASSERT_NE(tips, nullptr);
    EXPECT_TRUE(IsWindowVisible(tips));
    EXPECT_EQ(Text(tips), u"Forward");
    input::MouseClick(bar, Middle(second));
    win::test::PumpUntilIdle();
    // Counts over the whole test, so hovering must not have run the command either.
    int ran = 0;
    for (auto& l : Log())
        ran += l.hwnd == parent && l.msg == WM_COMMAND && LOWORD(l.wParam) == 502;
    EXPECT_EQ(ran, 1);
}

// ---- Popup menus ---------------------------------------------------------------------------

TEST_F(ControlInput, aPopupMenuFollowsTheKeysAndTheClicks)
{
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 11, u"&Copy");
    AppendMenuW(menu, MF_STRING, 12, u"&Paste");
    AppendMenuW(menu, MF_STRING, 13, u"&Rename");
    struct Case
    {
        const char* what;
        // Sends the input for one case. It gets the request because the click case needs the
        // popup's window to find the item's rectangle.
        std::function<void(const win::PopupMenuRequest&)> act;
        UINT expected;
    };
    const Case cases[] = {
        {"down and Enter",
         [&](const win::PopupMenuRequest&) {
             // The first Down highlights Copy and the second Paste, so Enter gives 12.
             input::KeyClick(parent, VK_DOWN);
             input::KeyClick(parent, VK_DOWN);
             input::KeyClick(parent, VK_RETURN);
         },
         12},
        {"a mnemonic", [&](const win::PopupMenuRequest&) { input::TypeKeys(parent, u"r"); }, 13},
        {"Escape", [&](const win::PopupMenuRequest&) { input::KeyClick(parent, VK_ESCAPE); }, 0},
        {"a click on the first item",
         [&](const win::PopupMenuRequest& r) {
             RECT item{};
             win::GetPopupItemRect(r.popup, 0, &item);
             input::MouseClick(r.popup, Middle(item));
         },
         11},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // TrackPopupMenu doesn't return until the menu is gone, so the input has to be sent from
        // inside it. The answerer does that and then asks for the menu's own loop, which handles
        // the input as it would a person's.
        win::SetPopupMenuAnswerer([&](const win::PopupMenuRequest& r) {
            c.act(r);
            return win::kPopupMenuRunLoop;
        });
        // TPM_RETURNCMD makes the call return the chosen id instead of sending a command, and 0
        // when the menu is dismissed, as with Escape.
        EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 150, 150, 0, parent, nullptr), static_cast<BOOL>(c.expected));
    }
    // The answerer refers to variables of the loop above, so it must not outlive this test.
    win::SetPopupMenuAnswerer(nullptr);
    DestroyMenu(menu);
}

// ---- ScrollBar -----------------------------------------------------------------------------

TEST_F(ControlInput, aScrollBarControlSendsItsParentTheCodesOfItsParts)
{
    HWND bar = Child(u"ScrollBar", SBS_VERT, 97, RECT{20, 20, 37, 220});
    // The fields after the mask are the range 0 to 100, a page of 10 and the position 50, which
    // puts the thumb near the middle of the bar.
    SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 100, 10, 50, 0};
    SetScrollInfo(bar, SB_CTL, &info, TRUE);
    input::MouseClick(bar, POINT{8, 4});
    input::MouseClick(bar, POINT{8, 196});
    // The bar is 200 high. y = 4 and y = 196 hit the arrows at its ends, while y = 30 lies between
    // the upper arrow and the thumb and so pages up.
    input::MouseClick(bar, POINT{8, 30});
    win::test::PumpUntilIdle();
    std::vector<int> codes;
    // SB_ENDSCROLL marks the end of a scroll action and not a part of the bar, so it is left out
    // of the comparison.
    for (auto& l : Log())
        if (l.hwnd == parent && l.msg == WM_VSCROLL && LOWORD(l.wParam) != SB_ENDSCROLL)
            codes.push_back(LOWORD(l.wParam));
    const std::vector<int> expected{SB_LINEUP, SB_LINEDOWN, SB_PAGEUP};
    EXPECT_EQ(codes, expected);
}
