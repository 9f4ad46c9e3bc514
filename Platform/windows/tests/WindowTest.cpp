/*
 * Checks windows from the registration of their class to their destruction, covering messages,
 * handles, hierarchy, placement, hit testing, text, subclassing and creation hooks. Most tests
 * create windows of a recording class through Make and then read the Log, directly or with
 * MessagesOf and Count. Reactions lets a test answer or alter a message on its way, and clearing
 * the Log first keeps creation messages out of a later check. The subclass and hook procedures are
 * plain functions, so they share state with their tests through namespace variables, which a test
 * has to reset before relying on them.
 */
#include "Support.h"

#include <algorithm>

namespace window_test {

using namespace support;

namespace
{
// Adds nothing to its base; it gives the tests below their group name.
class AWindow : public WindowTest
{
};

// Works on its own copy and keeps the order of what remains: {WM_NCCREATE, WM_NCCALCSIZE,
// WM_CREATE} without WM_NCCALCSIZE is {WM_NCCREATE, WM_CREATE}. The callers use it to check an
// order without fixing where the dropped messages fall.
std::vector<UINT> Without(std::vector<UINT> v, std::initializer_list<UINT> drop)
{
    v.erase(std::remove_if(v.begin(), v.end(),
                           [&](UINT m) { return std::find(drop.begin(), drop.end(), m) != drop.end(); }),
            v.end());
    return v;
}
} // namespace

TEST(AWindowClass, isRegisteredOnceByName)
{
    win::test::InitGui();
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    // Eight extra bytes leave room for one pointer-sized value at offset 0, which the class-long
    // calls below write and read.
    wc.cbClsExtra = 8;
    wc.cbWndExtra = 4;
    wc.style = CS_HREDRAW;
    wc.lpszClassName = u"TestOnce";
    ATOM atom = RegisterClassW(&wc);
    ASSERT_NE(atom, 0);
    // A second registration under the same name gives 0 and leaves the first one in force, as the
    // class information read next shows.
    EXPECT_EQ(RegisterClassW(&wc), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));

    WNDCLASSEXW info{};
    ASSERT_TRUE(GetClassInfoExW(nullptr, u"testonce", &info)); // names compare without case
    EXPECT_EQ(info.style, static_cast<UINT>(CS_HREDRAW));
    EXPECT_EQ(info.cbClsExtra, 8);
    EXPECT_EQ(info.cbWndExtra, 4);
    // The atom returned by the registration stands for the name wherever a class name is taken,
    // here and in the creation below.
    EXPECT_TRUE(GetClassInfoExW(nullptr, MAKEINTATOM(atom), &info));

    HWND w = CreateWindowExW(0, MAKEINTATOM(atom), u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(UnregisterClassW(u"TestOnce", nullptr)); // a window of it still exists
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_HAS_WINDOWS));
    // The call returns the value it replaces, and extra bytes start as zero.
    EXPECT_EQ(SetClassLongPtrW(w, 0, 0x1234), 0u);
    EXPECT_EQ(GetClassLongPtrW(w, 0), 0x1234u);
    DestroyWindow(w);
    // With its last window gone the class can be removed, which also frees the name for a later
    // registration in the same process.
    EXPECT_TRUE(UnregisterClassW(u"TestOnce", nullptr));
    EXPECT_FALSE(GetClassInfoExW(nullptr, u"TestOnce", &info));
}

TEST(AWindowClass, refusesMissingNameOrProcedure)
{
    win::test::InitGui();
    WNDCLASSW noName{};
    noName.lpfnWndProc = DefWindowProcW;
    EXPECT_EQ(RegisterClassW(&noName), 0);
    WNDCLASSW noProc{};
    noProc.lpszClassName = u"TestNoProc";
    EXPECT_EQ(RegisterClassW(&noProc), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // An unknown class has an error of its own, so a caller can tell it from a bad argument.
    EXPECT_EQ(CreateWindowExW(0, u"NoSuchClass", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
}

TEST_F(AWindow, getsCreationMessagesInWindowsOrder)
{
    HWND w = Make(WS_OVERLAPPEDWINDOW, 10, 20, 200, 100);
    ASSERT_NE(w, nullptr);
    auto msgs = Without(MessagesOf(w), {WM_NCCALCSIZE, WM_SETCURSOR});
    // Stops the test before the indexing below if fewer messages came. Only the first four are
    // fixed; more may follow them.
    ASSERT_GE(msgs.size(), 4u);
    EXPECT_EQ(msgs[0], static_cast<UINT>(WM_NCCREATE));
    EXPECT_EQ(msgs[1], static_cast<UINT>(WM_CREATE));
    EXPECT_EQ(msgs[2], static_cast<UINT>(WM_SIZE));
    EXPECT_EQ(msgs[3], static_cast<UINT>(WM_MOVE));
    WCHAR text[16];
    // The returned length leaves out the terminator: 4 for "test", the title Make gives its
    // windows.
    EXPECT_EQ(GetWindowTextW(w, text, 16), 4);
    EXPECT_EQ(std::u16string(text), u"test");
}

TEST_F(AWindow, destroysChildrenBetweenItsDestroyAndNcDestroy)
{
    HWND parent = Make(WS_POPUP, 0, 0, 100, 100);
    HWND child = Make(WS_CHILD, 0, 0, 10, 10, parent, 7);
    HWND grandchild = Make(WS_CHILD, 0, 0, 5, 5, child, 8);
    // Drops the creation messages, so that the Log holds the destruction alone.
    Log().clear();
    EXPECT_TRUE(DestroyWindow(parent));
    std::vector<std::pair<HWND, UINT>> order;
    for (auto& l : Log())
        if (l.msg == WM_DESTROY || l.msg == WM_NCDESTROY)
            order.emplace_back(l.hwnd, l.msg);
    // WM_DESTROY goes from the top down and WM_NCDESTROY from the bottom up. A parent handling
    // WM_DESTROY therefore still has its children, and by its WM_NCDESTROY they are gone.
    std::vector<std::pair<HWND, UINT>> expected{{parent, WM_DESTROY},      {child, WM_DESTROY},
                                                {grandchild, WM_DESTROY},  {grandchild, WM_NCDESTROY},
                                                {child, WM_NCDESTROY},     {parent, WM_NCDESTROY}};
    EXPECT_EQ(order, expected);
    EXPECT_FALSE(IsWindow(parent));
    EXPECT_FALSE(IsWindow(child));
    EXPECT_FALSE(IsWindow(grandchild));
    // A dead handle is refused with an error, so destroying a window twice does no more than fail.
    EXPECT_FALSE(DestroyWindow(parent));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(AWindow, handleIsNeverReused)
{
    std::vector<HWND> seen;
    for (int i = 0; i < 20; ++i)
    {
        HWND w = Make(WS_POPUP, 0, 0, 1, 1);
        // Each window is destroyed before the next is made, so handing out a freed handle again
        // would show up here.
        EXPECT_EQ(std::find(seen.begin(), seen.end(), w), seen.end());
        seen.push_back(w);
        DestroyWindow(w);
        EXPECT_FALSE(IsWindow(w));
    }
}

TEST_F(AWindow, refusedByNcCreateOrCreateIsNotCreated)
{
    struct Case
    {
        UINT msg;
        LRESULT answer;
    };
    // The two messages refuse in different ways: WM_NCCREATE with FALSE and WM_CREATE with -1.
    // Zero from WM_CREATE would mean to go on.
    for (Case c : {Case{WM_NCCREATE, FALSE}, Case{WM_CREATE, -1}})
    {
        // Cleared in each round, so that the first entry belongs to the window being refused now.
        Log().clear();
        // The case is captured by value, because the reaction is kept outside the loop's body.
        // Returning false leaves the other messages to their usual handling.
        Reactions() = {[c](HWND, UINT m, WPARAM, LPARAM, LRESULT& r) {
            if (m != c.msg)
                return false;
            r = c.answer;
            return true;
        }};
        HWND w = CreateWindowExW(0, RecordingClass(), u"", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(w, nullptr) << c.msg;
        ASSERT_FALSE(Log().empty());
        // The creation returned null, so the handle has to come from the Log.
        EXPECT_FALSE(IsWindow(Log().front().hwnd));
        // Even a refused window gets exactly one WM_NCDESTROY, which lets a procedure free there
        // what it set up earlier.
        EXPECT_EQ(Count(Log().front().hwnd, WM_NCDESTROY), 1) << c.msg;
    }
}

TEST_F(AWindow, keepsUserDataExtraBytesAndProperties)
{
    HWND w = Make(WS_POPUP, 0, 0, 10, 10);
    EXPECT_EQ(SetWindowLongPtrW(w, GWLP_USERDATA, 0x5555), 0);
    EXPECT_EQ(GetWindowLongPtrW(w, GWLP_USERDATA), 0x5555);
    // A pointer takes 8 bytes, so offset 8 is the last that fits in 16 (8 + 8 = 16), while 12 + 8
    // = 20 runs past the end.
    EXPECT_EQ(SetWindowLongPtrW(w, 8, 77), 0);
    EXPECT_EQ(GetWindowLongPtrW(w, 8), 77);
    EXPECT_EQ(GetWindowLongPtrW(w, 12), 0); // past the 16 extra bytes for a pointer
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
    int dummy;
    EXPECT_TRUE(SetPropW(w, u"Owner", &dummy));
    // Property names compare without case. The window hands back the same pointer, and only the
    // address is compared, so what dummy holds does not matter.
    EXPECT_EQ(GetPropW(w, u"OWNER"), &dummy);
    EXPECT_EQ(RemovePropW(w, u"Owner"), &dummy);
    EXPECT_EQ(GetPropW(w, u"Owner"), nullptr);
    // A small integer may serve as the key in place of a string.
    EXPECT_TRUE(SetPropW(w, MAKEINTATOM(42), &dummy));
    EXPECT_EQ(GetPropW(w, MAKEINTATOM(42)), &dummy);
}

namespace
{
// The procedure SubclassProc passes messages on to. It has to be set before a subclassed window
// gets its next message, and as there is only one, a new subclassing replaces it for all such
// windows.
WNDPROC previousProc = nullptr;
int subclassCalls = 0;
// Answers WM_USER + 1 itself with 99 and passes the rest on, so a test can see both a message that
// stops here and one that goes through.
LRESULT SubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_USER + 1)
    {
        ++subclassCalls;
        return 99;
    }
    return CallWindowProcW(previousProc, hwnd, msg, wParam, lParam);
}
} // namespace

TEST_F(AWindow, isSubclassedThroughItsWindowProcedure)
{
    subclassCalls = 0; // the count is the program's: a test before this one may have added to it
    HWND w = Make(WS_POPUP, 0, 0, 10, 10);
    // Setting the new procedure returns the old one, which is kept because the subclass needs it
    // to reach the class's own handling.
    previousProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SubclassProc)));
    EXPECT_EQ(previousProc, RecordingProc);
    Log().clear();
    EXPECT_EQ(SendMessageW(w, WM_USER + 1, 0, 0), 99);
    EXPECT_EQ(subclassCalls, 1);
    // The recording procedure saw nothing, so the subclass really kept the message to itself.
    EXPECT_TRUE(Log().empty());
    SendMessageW(w, WM_USER + 2, 0, 0); // passed on to the class procedure
    EXPECT_EQ(Count(w, WM_USER + 2), 1);
}

TEST_F(AWindow, changesStyleAndIdThroughWindowLong)
{
    HWND parent = Make(WS_POPUP, 0, 0, 100, 100);
    HWND child = Make(WS_CHILD, 0, 0, 10, 10, parent, 5);
    EXPECT_EQ(GetDlgCtrlID(child), 5);
    EXPECT_EQ(GetDlgItem(parent, 5), child);
    // The id is what GetDlgItem searches by, so the child is lost under 5 and found under 9 at
    // once.
    SetWindowLongPtrW(child, GWL_ID, 9);
    EXPECT_EQ(GetDlgItem(parent, 5), nullptr);
    EXPECT_EQ(GetDlgItem(parent, 9), child);
    Log().clear();
    LONG style = GetWindowLongW(child, GWL_STYLE);
    // The new bit is added to the style just read; writing WS_TABSTOP alone would drop WS_CHILD
    // and the other bits.
    SetWindowLongW(child, GWL_STYLE, style | WS_TABSTOP);
    EXPECT_TRUE(GetWindowLongW(child, GWL_STYLE) & WS_TABSTOP);
    EXPECT_EQ(Count(child, WM_STYLECHANGING), 1);
    EXPECT_EQ(Count(child, WM_STYLECHANGED), 1);
}

TEST_F(AWindow, knowsParentOwnerAndChildren)
{
    HWND top = Make(WS_OVERLAPPED, 0, 0, 100, 100);
    // The same argument of Make means a parent for WS_CHILD and an owner for WS_POPUP. That is why
    // the pop-up below is not a child of top although GetParent names it.
    HWND popup = Make(WS_POPUP, 0, 0, 10, 10, top);
    HWND child = Make(WS_CHILD, 0, 0, 10, 10, top, 1);
    HWND inner = Make(WS_CHILD, 0, 0, 10, 10, child, 2);
    EXPECT_EQ(GetParent(child), top);
    EXPECT_EQ(GetParent(popup), top); // a pop-up's parent is its owner
    EXPECT_EQ(GetWindow(popup, GW_OWNER), top);
    EXPECT_EQ(GetParent(top), nullptr);
    EXPECT_EQ(GetAncestor(inner, GA_ROOT), top);
    // GetParent gives null for a top-level window with no owner, while GA_PARENT goes by the real
    // tree and finds the desktop.
    EXPECT_EQ(GetAncestor(top, GA_PARENT), GetDesktopWindow());
    EXPECT_TRUE(IsChild(top, inner));
    EXPECT_FALSE(IsChild(top, popup));
    EXPECT_EQ(GetWindow(top, GW_CHILD), child);
    // Destroying the owner destroys what it owns.
    DestroyWindow(top);
    EXPECT_FALSE(IsWindow(popup));
}

TEST_F(AWindow, showsAndEnablesWithItsMessages)
{
    HWND parent = Make(WS_POPUP, 0, 0, 100, 100);
    HWND child = Make(WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, parent, 1);
    EXPECT_FALSE(IsWindowVisible(child)); // its parent is hidden
    Log().clear();
    // ShowWindow returns whether the window was visible before, not whether the call worked: FALSE
    // here and TRUE when it is hidden again.
    EXPECT_FALSE(ShowWindow(parent, SW_SHOW));
    EXPECT_TRUE(IsWindowVisible(parent));
    EXPECT_TRUE(IsWindowVisible(child));
    EXPECT_EQ(Count(parent, WM_SHOWWINDOW), 1);
    EXPECT_TRUE(ShowWindow(parent, SW_HIDE));
    EXPECT_FALSE(IsWindowVisible(child));

    // EnableWindow returns whether the window was disabled before, so the first call gives FALSE
    // and the one that enables it again gives TRUE.
    EXPECT_FALSE(EnableWindow(child, FALSE));
    EXPECT_FALSE(IsWindowEnabled(child));
    // Counted before the window is enabled again, since that change sends a WM_ENABLE too.
    EXPECT_EQ(Count(child, WM_ENABLE), 1);
    EXPECT_TRUE(EnableWindow(child, TRUE));
    EXPECT_TRUE(IsWindowEnabled(child));
}

TEST_F(AWindow, mapsCoordinatesThroughItsAncestors)
{
    HWND top = Make(WS_POPUP, 100, 50, 300, 200);
    HWND child = Make(WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 20, 100, 80, top, 1);
    RECT wr, cr;
    GetWindowRect(child, &wr);
    // The position adds up through the parent: 100 + 10 = 110 and 50 + 20 = 70. The size of 100 by
    // 80 then gives 210 and 150.
    EXPECT_EQ(wr.left, 110);
    EXPECT_EQ(wr.top, 70);
    EXPECT_EQ(wr.right, 210);
    EXPECT_EQ(wr.bottom, 150);
    GetClientRect(child, &cr); // a one-pixel border on each side
    EXPECT_EQ(cr.right, 98);
    EXPECT_EQ(cr.bottom, 78);
    POINT p{0, 0};
    ClientToScreen(child, &p);
    // The client area starts inside the border, one pixel further in than the window: 110 + 1 and
    // 70 + 1.
    EXPECT_EQ(p.x, 111);
    EXPECT_EQ(p.y, 71);
    ScreenToClient(child, &p);
    EXPECT_EQ(p.x, 0);
    POINT pts[2] = {{0, 0}, {5, 5}};
    // The shift from child to top is the child's position plus its border, 10 + 1 = 11 and 20 + 1
    // = 21, so the second point's y becomes 5 + 21 = 26. The return value packs the shift with x
    // in the low word and y in the high word.
    int offset = MapWindowPoints(child, top, pts, 2);
    EXPECT_EQ(pts[0].x, 11);
    EXPECT_EQ(pts[1].y, 26);
    EXPECT_EQ(LOWORD(offset), 11);
    EXPECT_EQ(HIWORD(offset), 21);
    RECT adjusted{0, 0, 98, 78};
    // Goes the other way from GetClientRect: a client width of 98 and two border pixels need a
    // window 100 wide.
    AdjustWindowRectEx(&adjusted, WS_CHILD | WS_BORDER, FALSE, 0);
    EXPECT_EQ(adjusted.right - adjusted.left, 100);
}

TEST_F(AWindow, movesWithPositionMessages)
{
    HWND top = Make(WS_POPUP, 0, 0, 300, 200);
    HWND child = Make(WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, top, 1);
    Log().clear();
    EXPECT_TRUE(MoveWindow(child, 5, 6, 70, 80, TRUE));
    RECT r;
    GetClientRect(child, &r);
    EXPECT_EQ(r.right, 70);
    EXPECT_EQ(r.bottom, 80);
    auto msgs = Without(MessagesOf(child), {WM_NCCALCSIZE, WM_SETCURSOR});
    // The placement is offered for change, then reported as done, and the size and the move follow
    // from that report.
    std::vector<UINT> expected{WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_SIZE, WM_MOVE};
    EXPECT_EQ(msgs, expected);
    auto sizeMsg = std::find_if(Log().begin(), Log().end(), [](const Logged& l) { return l.msg == WM_SIZE; });
    // WM_SIZE carries the client size, which equals the window's size here because the child has
    // no border.
    EXPECT_EQ(sizeMsg->lParam, MAKELPARAM(70, 80));

    // WM_WINDOWPOSCHANGING may change the placement.
    Reactions() = {[](HWND, UINT m, WPARAM, LPARAM l, LRESULT&) {
        // The structure is edited in place, and returning false lets the message go on as usual.
        // The width ends as 33 instead of the 90 asked for, and the height stays at 90.
        if (m == WM_WINDOWPOSCHANGING)
            reinterpret_cast<WINDOWPOS*>(l)->cx = 33;
        return false;
    }};
    SetWindowPos(child, nullptr, 0, 0, 90, 90, SWP_NOZORDER | SWP_NOMOVE);
    GetClientRect(child, &r);
    EXPECT_EQ(r.right, 33);
    EXPECT_EQ(r.bottom, 90);
}

TEST_F(AWindow, findsTheWindowUnderAPoint)
{
    HWND top = Make(WS_POPUP | WS_VISIBLE, 200, 200, 200, 200);
    // On screen a covers 200 to 300 both ways and b covers 250 to 350, so they overlap from 250 to
    // 300. The point 260, 260 is in both, which makes it the test of their order.
    HWND a = Make(WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, top, 1);
    HWND b = Make(WS_CHILD | WS_VISIBLE, 50, 50, 100, 100, top, 2); // created later: on top
    HWND hidden = Make(WS_CHILD, 0, 0, 200, 200, top, 3);
    EXPECT_EQ(WindowFromPoint(POINT{210, 210}), a);
    EXPECT_EQ(WindowFromPoint(POINT{260, 260}), b);
    // Only hidden lies over this point, and WindowFromPoint passes over it to top.
    EXPECT_EQ(WindowFromPoint(POINT{390, 210}), top);
    EXPECT_EQ(WindowFromPoint(POINT{10, 10}), nullptr);
    (void)hidden;
    // Raise a above b.
    SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(WindowFromPoint(POINT{260, 260}), a);
    EXPECT_EQ(GetWindow(top, GW_CHILD), a);
    EXPECT_EQ(ChildWindowFromPoint(top, POINT{60, 60}), a);
    EXPECT_EQ(ChildWindowFromPoint(top, POINT{190, 10}), hidden); // hidden children count here
    EXPECT_EQ(ChildWindowFromPointEx(top, POINT{190, 10}, CWP_SKIPINVISIBLE), top);
    // Client point 120, 120 is outside a, which ends at 100, and inside b, which runs from 50 to
    // 150.
    EXPECT_EQ(ChildWindowFromPointEx(top, POINT{120, 120}, CWP_SKIPINVISIBLE), b);
    // Beyond the parent's client width of 200 the answer is null and not the parent itself.
    EXPECT_EQ(ChildWindowFromPoint(top, POINT{250, 10}), nullptr);
    // A disabled child hands the point to its parent; a transparent one lets it through.
    EnableWindow(a, FALSE);
    EXPECT_EQ(WindowFromPoint(POINT{210, 210}), top);
    // Enabled again so that only the transparent answer can explain the next result.
    EnableWindow(a, TRUE);
    Reactions() = {[a](HWND h, UINT m, WPARAM, LPARAM, LRESULT& r) {
        if (h != a || m != WM_NCHITTEST)
            return false;
        r = HTTRANSPARENT;
        return true;
    }};
    // a is still on top here, so getting b shows that the search went on to the sibling below.
    EXPECT_EQ(WindowFromPoint(POINT{260, 260}), b);
}

TEST_F(AWindow, answersTextThroughItsMessages)
{
    HWND w = Make(WS_POPUP, 0, 0, 10, 10);
    EXPECT_TRUE(SetWindowTextW(w, u"Hello, Lumio"));
    EXPECT_EQ(GetWindowTextLengthW(w), 12);
    WCHAR small[6];
    // The size of 6 counts the terminator, so five characters fit and the rest is cut off.
    EXPECT_EQ(GetWindowTextW(w, small, 6), 5);
    EXPECT_EQ(std::u16string(small), u"Hello");
    // Setting and reading the text each pass through the window's procedure once. The title given
    // at creation does not count as a WM_SETTEXT, and asking for the length does not count as a
    // WM_GETTEXT.
    EXPECT_EQ(Count(w, WM_SETTEXT), 1);
    EXPECT_EQ(Count(w, WM_GETTEXT), 1);

    // The whole text, however long (a path past any fixed buffer), and none of no window.
    const std::u16string longText(700, u'x');
    // The text is 701 characters long, and its last one differs from the rest, so losing even the
    // end would show.
    EXPECT_TRUE(SetWindowTextW(w, (longText + u"\u00e9").c_str()));
    EXPECT_EQ(win::WindowText(w), longText + u"\u00e9");
    EXPECT_TRUE(SetWindowTextW(w, u""));
    EXPECT_EQ(win::WindowText(w), u"");
    EXPECT_EQ(win::WindowText(nullptr), u"");
}

TEST_F(AWindow, messageOnlyWindowHasNoPlaceOnScreen)
{
    HWND m = Make(0, 0, 0, 0, 0, HWND_MESSAGE);
    ASSERT_NE(m, nullptr);
    // Such a window still gets the messages sent to it, although it is never on show and a search
    // of the top-level windows does not find it.
    EXPECT_EQ(SendMessageW(m, WM_USER, 0, 0), 0);
    EXPECT_EQ(Count(m, WM_USER), 1);
    EXPECT_FALSE(IsWindowVisible(m));
    EXPECT_EQ(FindWindowExW(nullptr, nullptr, RecordingClass(), nullptr) == m, false);
}

namespace
{
HHOOK cbtHook = nullptr;
// Each hook call as its code and window. A refused creation returns null, so this list is where
// the test finds that window's handle.
std::vector<std::pair<int, HWND>> cbtSeen;
bool refuseCreate = false;
std::u16string cbtName;
// Records the call first, then either refuses the creation with a non-zero answer or subclasses
// the new window and passes the call on. A refused window is not subclassed, so previousProc keeps
// its value.
LRESULT CbtProc(int code, WPARAM wParam, LPARAM lParam)
{
    cbtSeen.emplace_back(code, reinterpret_cast<HWND>(wParam));
    if (code == HCBT_CREATEWND)
    {
        auto* cs = reinterpret_cast<CBT_CREATEWNDW*>(lParam)->lpcs;
        // A window may be created without a title, and a string cannot be built from null.
        cbtName = cs->lpszName ? cs->lpszName : u"";
        if (refuseCreate)
            return 1;
        // Subclass before the first message, as a framework attaching its object would.
        previousProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(reinterpret_cast<HWND>(wParam), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SubclassProc)));
    }
    return CallNextHookEx(cbtHook, code, wParam, lParam);
}
} // namespace

TEST_F(AWindow, creationHookRunsBeforeTheFirstMessageAndMayRefuse)
{
    // The hook's variables outlive a test, so they are set before the hook goes in and starts to
    // use them.
    cbtSeen.clear();
    refuseCreate = false;
    cbtHook = SetWindowsHookExW(WH_CBT, CbtProc, nullptr, 0);
    ASSERT_NE(cbtHook, nullptr);
    HWND w = Make(WS_POPUP, 0, 0, 10, 10);
    ASSERT_NE(w, nullptr);
    ASSERT_FALSE(cbtSeen.empty());
    // The hook already gets the handle that the creation returns later, so it can attach to the
    // window that early.
    EXPECT_EQ(cbtSeen[0], std::make_pair(static_cast<int>(HCBT_CREATEWND), w));
    EXPECT_EQ(cbtName, u"test");
    EXPECT_EQ(GetWindowLongPtrW(w, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(SubclassProc));
    EXPECT_EQ(Count(w, WM_NCCREATE), 1); // passed on by the subclass to the class procedure

    refuseCreate = true;
    Log().clear();
    EXPECT_EQ(Make(WS_POPUP, 0, 0, 10, 10), nullptr);
    EXPECT_TRUE(Log().empty()); // not one message
    // The last recorded call is the refused creation, and its handle is dead again.
    EXPECT_FALSE(IsWindow(cbtSeen.back().second));
    EXPECT_TRUE(UnhookWindowsHookEx(cbtHook));
    // The hook is gone after the first call, so removing it a second time fails.
    EXPECT_FALSE(UnhookWindowsHookEx(cbtHook));
    // Put back so that the refusal does not reach past this test.
    refuseCreate = false;
    cbtSeen.clear();
    DestroyWindow(w);
    // Destroying a window would have been reported to the hook, so an empty list shows that it no
    // longer runs.
    EXPECT_TRUE(cbtSeen.empty());
}

} // namespace window_test
