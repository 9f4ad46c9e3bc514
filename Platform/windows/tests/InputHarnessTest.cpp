// Typing, shortcuts and the pointer through Qt's own events (the input
// harness): what the layer's translation makes of a keyboard's and a mouse's
// events, as a person's input takes that path.
#include "Support.h"

#include "Platform/windows/Clipboard.h"
#include "Platform/windows/DragDrop.h"
#include "Platform/windows/InputHarness.h"

using namespace support;
namespace input = win::test::input;

namespace
{
class RealInput : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        top = MakeControlParent(100, 100, 400, 200);
        ASSERT_NE(top, nullptr);
    }
    HWND MakeEdit(DWORD style = 0)
    {
        HWND edit = CreateWindowExW(0, u"Edit", u"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL | style, 10, 10, 300, 24,
                                    top, reinterpret_cast<HMENU>(static_cast<INT_PTR>(7)), nullptr, nullptr);
        made.push_back(edit);
        SetFocus(edit);
        win::test::PumpUntilIdle();
        return edit;
    }
    static std::u16string Text(HWND hwnd)
    {
        WCHAR buffer[512] = {};
        GetWindowTextW(hwnd, buffer, 512);
        return buffer;
    }
    // The characters of the WM_CHAR messages a window got, in order.
    static std::u16string CharsOf(HWND hwnd)
    {
        std::u16string out;
        for (auto& l : Log())
            if (l.hwnd == hwnd && l.msg == WM_CHAR)
                out += static_cast<char16_t>(l.wParam);
        return out;
    }
    static std::u16string PrintableAscii()
    {
        std::u16string all;
        for (char16_t c = 0x20; c < 0x7F; ++c)
            all += c;
        return all;
    }
    HWND top = nullptr;
};
} // namespace

TEST_F(RealInput, everyPrintableCharacterTypedReachesAnEditBoxExactly)
{
    struct Case
    {
        const char* what;
        std::u16string text;
        bool composed; // through an input method rather than key events
    };
    const Case cases[] = {
        {"printable ASCII", PrintableAscii(), false},
        {"a file name with shifted characters", u"Renamed_one (2)!.JPG", false},
        {"the shifted symbols", u"_ ( ) ! @ # $ % & ~ { } : =", false},
        {"keys of other layouts", u"é ü ß", false},
        {"characters beyond the keyboards", u"中 😀", false},
        {"composed accents", u"é ü ß", true},
        {"an input method's text", u"中文 😀", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        HWND edit = MakeEdit();
        ASSERT_TRUE(c.composed ? input::Compose(edit, c.text) : input::TypeKeys(edit, c.text));
        win::test::PumpUntilIdle();
        EXPECT_EQ(Text(edit), c.text);
        DestroyWindow(edit);
    }
}

TEST_F(RealInput, eachTypedCharacterComesAsOneCharMessageWithItsKeyFirst)
{
    HWND target = Make(WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, top);
    SetFocus(target);
    win::test::PumpUntilIdle();
    Log().clear();
    const std::u16string typed = u"a_Z(!)~é中😀";
    ASSERT_TRUE(input::TypeKeys(target, typed));
    win::test::PumpUntilIdle();
    EXPECT_EQ(CharsOf(target), typed);
    // "_" is Shift with the minus key, as the design's platform reports it.
    bool shiftedMinus = false;
    for (auto& l : Log())
        shiftedMinus |= l.hwnd == target && l.msg == WM_KEYDOWN && l.wParam == VK_OEM_MINUS;
    EXPECT_TRUE(shiftedMinus);
}

TEST_F(RealInput, keysThatTypeNothingSendNoCharacter)
{
    HWND target = Make(WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, top);
    SetFocus(target);
    win::test::PumpUntilIdle();
    struct Case
    {
        int vk;
        unsigned modifiers;
        std::u16string chars; // what WM_CHAR carries
    };
    const Case cases[] = {
        {VK_DELETE, 0, u""},           {VK_LEFT, 0, u""},           {VK_F2, 0, u""},
        {VK_HOME, 0, u""},             {'1', input::kControl, u""}, {VK_BACK, 0, u"\b"},
        {VK_RETURN, 0, u"\r"},         {VK_ESCAPE, 0, u"\x1b"},     {VK_TAB, 0, u"\t"},
        {'A', input::kControl, u"\x01"}, {'V', input::kControl, u"\x16"},
        {VK_OEM_MINUS, input::kShift, u"_"}, {'9', input::kShift, u"("},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.vk);
        Log().clear();
        ASSERT_TRUE(input::KeyClick(target, c.vk, c.modifiers));
        win::test::PumpUntilIdle();
        EXPECT_EQ(CharsOf(target), c.chars);
        EXPECT_GE(Count(target, WM_KEYDOWN), 1);
    }
}

TEST_F(RealInput, anEditBoxTakesTheUsualShortcuts)
{
    HWND edit = MakeEdit();
    ASSERT_TRUE(input::TypeKeys(edit, u"hello world"));
    win::test::PumpUntilIdle();
    // Ctrl+A selects all, so typing replaces it.
    input::KeyClick(edit, 'A', input::kControl);
    input::TypeKeys(edit, u"x");
    win::test::PumpUntilIdle();
    EXPECT_EQ(Text(edit), u"x");
    // Undo brings the text back; Ctrl+A, Ctrl+C, End, Ctrl+V doubles it.
    input::KeyClick(edit, 'Z', input::kControl);
    win::test::PumpUntilIdle();
    EXPECT_EQ(Text(edit), u"hello world");
    input::KeyClick(edit, 'A', input::kControl);
    input::KeyClick(edit, 'C', input::kControl);
    input::KeyClick(edit, VK_END);
    input::KeyClick(edit, 'V', input::kControl);
    win::test::PumpUntilIdle();
    EXPECT_EQ(Text(edit), u"hello worldhello world");
    // Ctrl+X cuts everything; Shift+Insert pastes it back.
    input::KeyClick(edit, 'A', input::kControl);
    input::KeyClick(edit, 'X', input::kControl);
    win::test::PumpUntilIdle();
    EXPECT_EQ(Text(edit), u"");
    input::KeyClick(edit, VK_INSERT, input::kShift);
    win::test::PumpUntilIdle();
    EXPECT_EQ(Text(edit), u"hello worldhello world");
    // Home, Delete and Backspace; Shift+End selects to the end.
    SetWindowTextW(edit, u"abcdef");
    input::KeyClick(edit, VK_HOME);
    input::KeyClick(edit, VK_DELETE);
    input::KeyClick(edit, VK_END);
    input::KeyClick(edit, VK_BACK);
    win::test::PumpUntilIdle();
    EXPECT_EQ(Text(edit), u"bcde");
    input::KeyClick(edit, VK_HOME);
    input::KeyClick(edit, VK_RIGHT);
    input::KeyClick(edit, VK_END, input::kShift);
    input::TypeKeys(edit, u"!");
    win::test::PumpUntilIdle();
    EXPECT_EQ(Text(edit), u"b!");
}

TEST_F(RealInput, deleteAfterAnAppendedCompletionRemovesItInsteadOfTypingACharacter)
{
    HWND edit = MakeEdit();
    SetWindowTextW(edit, u"/tmp/Pictures");
    // As a completion leaves it: the typed part, then the appended part selected.
    SendMessageW(edit, EM_SETSEL, 6, 13);
    input::KeyClick(edit, VK_DELETE);
    win::test::PumpUntilIdle();
    EXPECT_EQ(Text(edit), u"/tmp/P");
}

TEST_F(RealInput, keysTypedAheadGoToTheWindowThatHasTheFocusWhenTheyAreRead)
{
    HWND list = Make(WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, top);
    HWND edit = CreateWindowExW(0, u"Edit", u"", WS_CHILD | WS_VISIBLE, 60, 10, 200, 24, top, nullptr, nullptr,
                                nullptr);
    made.push_back(edit);
    SetFocus(list);
    win::test::PumpUntilIdle();
    // F2 opens the edit box (moves the focus) only once it is handled.
    Reactions().push_back([&](HWND h, UINT msg, WPARAM w, LPARAM, LRESULT&) {
        if (h == list && msg == WM_KEYDOWN && w == VK_F2)
            SetFocus(edit);
        return false;
    });
    input::KeyClick(list, VK_F2);
    input::TypeKeys(list, u"new name");
    win::test::PumpUntilIdle();
    EXPECT_EQ(Text(edit), u"new name");
    EXPECT_EQ(CharsOf(list), u"");
}

TEST_F(RealInput, anInputMethodTypesOnlyWhereAWindowHasTheFocus)
{
    HWND target = Make(WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, top);
    SetFocus(nullptr);
    win::test::PumpUntilIdle();
    EXPECT_FALSE(input::Compose(target, u"中"));
    SetFocus(target);
    win::test::PumpUntilIdle();
    Log().clear();
    EXPECT_TRUE(input::Compose(target, u"中", u"zhong"));
    win::test::PumpUntilIdle();
    EXPECT_EQ(CharsOf(target), u"中");
}

TEST_F(RealInput, clicksDoubleClicksDragsAndTheWheelReachTheWindowUnderThePointer)
{
    HWND child = Make(WS_CHILD | WS_VISIBLE, 20, 20, 200, 100, top);
    SetFocus(child);
    win::test::PumpUntilIdle();
    Log().clear();
    ASSERT_TRUE(input::MouseClick(child, POINT{30, 40}));
    ASSERT_TRUE(input::MouseClick(child, POINT{30, 40}));
    win::test::PumpUntilIdle();
    EXPECT_EQ(Count(child, WM_LBUTTONDOWN), 2) << "two clicks are not a double click";
    EXPECT_EQ(Count(child, WM_LBUTTONDBLCLK), 0);
    for (auto& l : Log())
        if (l.hwnd == child && l.msg == WM_LBUTTONDOWN)
        {
            EXPECT_EQ(GET_X_LPARAM(l.lParam), 30);
            EXPECT_EQ(GET_Y_LPARAM(l.lParam), 40);
        }
    Log().clear();
    ASSERT_TRUE(input::MouseDoubleClick(child, POINT{30, 40}));
    win::test::PumpUntilIdle();
    EXPECT_EQ(Count(child, WM_LBUTTONDOWN), 1);
    EXPECT_EQ(Count(child, WM_LBUTTONDBLCLK), 1);
    Log().clear();
    ASSERT_TRUE(input::MouseClick(child, POINT{5, 5}, win::test::Button::Right, input::kShift));
    win::test::PumpUntilIdle();
    ASSERT_EQ(Count(child, WM_RBUTTONDOWN), 1);
    for (auto& l : Log())
        if (l.hwnd == child && l.msg == WM_RBUTTONDOWN)
            EXPECT_TRUE(l.wParam & MK_SHIFT);
    Log().clear();
    ASSERT_TRUE(input::MouseDrag(child, POINT{10, 10}, POINT{90, 50}));
    win::test::PumpUntilIdle();
    int heldMoves = 0;
    POINT last{};
    for (auto& l : Log())
        if (l.hwnd == child && l.msg == WM_MOUSEMOVE && (l.wParam & MK_LBUTTON))
        {
            ++heldMoves;
            last = POINT{GET_X_LPARAM(l.lParam), GET_Y_LPARAM(l.lParam)};
        }
    EXPECT_GE(heldMoves, 3);
    EXPECT_EQ(last.x, 90);
    EXPECT_EQ(last.y, 50);
    Log().clear();
    ASSERT_TRUE(input::WheelAt(child, POINT{30, 30}, -120));
    ASSERT_TRUE(input::HorizontalWheelAt(child, POINT{30, 30}, 120));
    win::test::PumpUntilIdle();
    ASSERT_EQ(Count(child, WM_MOUSEWHEEL), 1);
    ASSERT_EQ(Count(child, WM_MOUSEHWHEEL), 1);
    for (auto& l : Log())
    {
        if (l.hwnd == child && l.msg == WM_MOUSEWHEEL)
            EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(l.wParam), -120);
        if (l.hwnd == child && l.msg == WM_MOUSEHWHEEL)
            EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(l.wParam), 120);
    }
}

namespace
{
// A window that drags a block of data out on the first held move.
struct DragSource
{
    static DragSource*& Current()
    {
        static DragSource* current = nullptr;
        return current;
    }
    static LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        DragSource* self = Current();
        if (self && msg == WM_MOUSEMOVE && (wParam & MK_LBUTTON) && !self->started)
        {
            self->started = true;
            win::DragData data;
            data.Set(u"LumioHarnessDrop", "dragged");
            self->effect = win::DoDragDrop(hwnd, data, DROPEFFECT_COPY | DROPEFFECT_MOVE);
            return 0;
        }
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
    bool started = false;
    DWORD effect = DROPEFFECT_NONE;
};

struct DropRecorder : win::DragTarget
{
    DWORD DragOver(const win::DragData&, DWORD, POINT, DWORD) override { return DROPEFFECT_COPY; }
    void DragLeave() override {}
    DWORD Drop(const win::DragData& data, DWORD keyState, POINT client, DWORD effect, DWORD) override
    {
        ++drops;
        const std::string* block = data.Find(u"LumioHarnessDrop");
        bytes = block ? *block : "";
        keys = keyState;
        at = client;
        return effect;
    }
    int drops = 0;
    std::string bytes;
    DWORD keys = 0;
    POINT at{};
};
} // namespace

// The desktop has no drag here: a drag the program starts while the pointer
// is dragged ends in a drop of its data on the window under the release
// point, as the desktop would hand it over.
TEST_F(RealInput, aDragStartedOnTheWayDropsItsDataOnTheWindowUnderTheRelease)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = DragSource::Proc;
    wc.lpszClassName = u"TestHarnessDragSource";
    RegisterClassW(&wc);
    DragSource source;
    DragSource::Current() = &source;
    HWND from = CreateWindowExW(0, u"TestHarnessDragSource", u"", WS_CHILD | WS_VISIBLE, 10, 10, 100, 100, top,
                                nullptr, nullptr, nullptr);
    made.push_back(from);
    HWND target = Make(WS_CHILD | WS_VISIBLE, 200, 20, 150, 100, top);
    DropRecorder recorder;
    ASSERT_TRUE(win::RegisterDragTarget(target, &recorder));
    win::test::PumpUntilIdle();
    // Released at (30, 25) of the target, in the source's coordinates.
    ASSERT_TRUE(input::MouseDrag(from, POINT{20, 20}, POINT{200 - 10 + 30, 20 - 10 + 25}));
    win::test::PumpUntilIdle();
    DragSource::Current() = nullptr;
    win::RevokeDragTarget(target);
    EXPECT_TRUE(source.started);
    EXPECT_EQ(recorder.drops, 1);
    EXPECT_EQ(recorder.bytes, "dragged");
    EXPECT_EQ(recorder.at.x, 30);
    EXPECT_EQ(recorder.at.y, 25);
    EXPECT_TRUE(recorder.keys & MK_LBUTTON);
    EXPECT_EQ(source.effect, static_cast<DWORD>(DROPEFFECT_COPY));
}
