// Dialogs from templates: layout in dialog units, the dialog manager's
// keys, modal runs and the controls-by-id helpers.

#include "Platform/win32/tests/TempFolder.h"
#include "Platform/windows/DialogItem.h"
#include "Platform/windows/Dialog.h"
#include "Platform/windows/InputHarness.h"
#include "Platform/windows/ResourceSource.h"
#include "Platform/windows/SystemMetrics.h"

#include "Support.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace dialog_test {

using namespace support;
using namespace win::test;
namespace fs = std::filesystem;

namespace
{
// Builds dialogs from templates in memory and from a compiled resource file, then checks their
// layout, keyboard handling, modal results and drawing. Most tests open Sample() through the
// fixture's Open, send keys, and run Pump so that the dialog manager sees each message first. The
// dialog procedures are plain functions and leave what they saw in the one record behind Dlg(),
// which SetUp resets. The dialog DPI is shared state as well, so it is put back to 96 around each
// test.
enum
{
    IdName = 100,
    IdLabel = 101,
    IdSmall = 110,
    IdMedium = 111,
    IdLarge = 112,
    IdKeep = 120,
};

// What the dialog procedure saw; commands are the buttons clicked.
struct Seen
{
    std::vector<int> commands;
    // The control the dialog manager is about to give the focus to, as passed in WM_INITDIALOG.
    HWND initFocus = nullptr;
    LPARAM initParam = 0;
    // Starts as TRUE, so the modal test passes only if the running dialog really found its owner
    // disabled.
    BOOL ownerEnabledWhileRunning = TRUE;
    HWND owner = nullptr;
};
// One record for both dialog procedures, which have no fixture to write to. It lives as long as
// the program, so anything not reset carries over.
Seen& Dlg()
{
    static Seen seen;
    return seen;
}

// Messages from WM_APP upwards are left to applications, so this one cannot collide with a system
// or control message.
constexpr UINT WM_TEST_PRESS = WM_APP + 1;

INT_PTR RecordingDialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg)
    {
    case WM_INITDIALOG:
        Dlg().initFocus = reinterpret_cast<HWND>(wParam);
        Dlg().initParam = lParam;
        // TRUE lets the dialog manager set the focus to the control named in wParam; FALSE would
        // mean that the procedure had set it.
        return TRUE;
    case WM_COMMAND:
        // The high word tells a click from other notifications, such as those of the edit box.
        // BN_CLICKED is 0, so a command sent by the dialog manager for Enter or Escape is recorded
        // as well.
        if (HIWORD(wParam) == BN_CLICKED)
            Dlg().commands.push_back(LOWORD(wParam));
        return TRUE;
    default: return FALSE;
    }
}

// Ends the dialog with OK (42) or Cancel (43); presses Enter when asked.
INT_PTR ModalDialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg)
    {
    // Posted and not handled at once, so that the key is pressed from inside the modal loop, when
    // the owner's state is settled. The key to press travels in as the init parameter.
    case WM_INITDIALOG: PostMessageW(hwnd, WM_TEST_PRESS, lParam, 0); return TRUE;
    case WM_TEST_PRESS:
        // Has to be read before the key is sent, because that key ends the dialog.
        Dlg().ownerEnabledWhileRunning = IsWindowEnabled(Dlg().owner);
        KeyDown(static_cast<int>(wParam));
        KeyUp(static_cast<int>(wParam));
        return TRUE;
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED)
            Dlg().commands.push_back(LOWORD(wParam));
        // 42 and 43 differ from the button ids 1 and 2, so a caller that gets them back knows they
        // came through EndDialog.
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)
            EndDialog(hwnd, LOWORD(wParam) == IDOK ? 42 : 43);
        return TRUE;
    default: return FALSE;
    }
}

constexpr auto Item = win::ShownDialogItem;

// A small rename dialog, built in memory.
win::DialogTemplate Sample()
{
    // Positions and sizes are in dialog units, not pixels; they become pixels only with the font
    // and the DPI at creation.
    win::DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    t.x = 10;
    t.y = 10;
    t.cx = 200;
    t.cy = 96;
    t.caption = u"Rename";
    t.fontFace = u"MS Shell Dlg";
    t.fontPoints = 8;
    // The order is the tab order, and it also ties the label to the edit box right after it.
    // WS_GROUP on the first radio button and again on the check box encloses the three radio
    // buttons in one group, which the arrow keys do not leave.
    t.items = {
        Item(u"Static", IdLabel, u"&New name:", SS_LEFT, 7, 9, 50, 8),
        Item(u"Edit", IdName, u"holiday.jpg", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 60, 7, 133, 14),
        Item(u"Button", 0, u"Size", BS_GROUPBOX, 7, 26, 120, 48),
        Item(u"Button", IdSmall, u"&Small", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 14, 36, 100, 10),
        Item(u"Button", IdMedium, u"&Medium", BS_AUTORADIOBUTTON, 14, 48, 100, 10),
        Item(u"Button", IdLarge, u"&Large", BS_AUTORADIOBUTTON, 14, 60, 100, 10),
        Item(u"Button", IdKeep, u"&Keep the date", BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP, 134, 36, 60, 10),
        Item(u"Button", IDOK, u"OK", BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, 89, 77, 50, 14),
        Item(u"Button", IDCANCEL, u"Cancel", BS_PUSHBUTTON | WS_TABSTOP, 143, 77, 50, 14),
    };
    return t;
}

class Dialogs : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        UseTestClock();
        Dlg() = Seen{};
        win::SetDialogDpi(96);
    }
    void TearDown() override
    {
        // Tests may destroy a dialog themselves, and a page goes with its parent, so handles in
        // the list can already be dead.
        for (HWND d : dialogs)
            if (IsWindow(d))
                DestroyWindow(d);
        win::SetDialogDpi(96);
        // A test that stopped halfway could leave Shift down, and the next one would then tab
        // backwards.
        if (GetAsyncKeyState(VK_SHIFT) < 0)
            KeyUp(VK_SHIFT);
        WindowTest::TearDown();
    }
    HWND Open(const win::DialogTemplate& t, HWND parent = nullptr, LPARAM param = 0)
    {
        HWND d = CreateDialogIndirectParamW(nullptr, &t, parent, RecordingDialogProc, param);
        // A failed creation is not stored; the caller gets the null and has to check it.
        if (d)
        {
            dialogs.push_back(d);
            ShowWindow(d, SW_SHOW);
            PumpUntilIdle();
        }
        return d;
    }
    // The loop a modeless dialog's owner runs: the dialog manager first.
    void Pump(HWND dialog)
    {
        MSG msg;
        // The limit keeps a window that goes on posting messages from hanging the test. Normally
        // the loop ends with the first round that finds the queue empty.
        for (int round = 0; round < 50; ++round)
        {
            bool any = false;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            {
                any = true;
                // Tab, Enter, Escape, arrows and mnemonics are handled in here. A message it has
                // taken must not be dispatched again, or the key would act twice.
                if (!IsDialogMessageW(dialog, &msg))
                {
                    TranslateMessage(&msg);
                    DispatchMessageW(&msg);
                }
            }
            if (!any)
                return;
        }
    }
    // A key as a person presses it (Qt's own events, through the layer's translation).
    void Press(HWND dialog, int vk, bool shift = false)
    {
        // With no focus anywhere, the key goes to the dialog itself.
        HWND to = GetFocus() ? GetFocus() : dialog;
        win::test::input::KeyClick(to, vk, shift ? win::test::input::kShift : win::test::input::kNoModifier);
        Pump(dialog);
    }
    // A control's rectangle in the dialog's client coordinates.
    static RECT Placed(HWND dialog, int id)
    {
        RECT r;
        GetWindowRect(GetDlgItem(dialog, id), &r);
        // The rectangle arrives in screen coordinates and is converted as two points, its top left
        // and bottom right corners.
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
        return r;
    }
    std::vector<HWND> dialogs;
};

int FontHeightFor(int points, int dpi)
{
    // A point is 1/72 inch, and adding 36 rounds to the nearest pixel: 8 points give 804 / 72 = 11
    // pixels at 96 DPI and 996 / 72 = 13 at 120. The negative height below asks for characters of
    // that size, without internal leading.
    int pixels = (points * dpi + 36) / 72;
    HFONT f = CreateFontW(-pixels, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"MS Shell Dlg");
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, f);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    // The old font goes back first, because a font still selected into a device context must not
    // be deleted.
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    DeleteObject(f);
    return tm.tmHeight;
}

// Dialog units to pixels, rounded to the nearest. With a base width of 6, 89 units across are (534
// + 2) / 4 = 134 pixels.
int Du(int units, int base, int per) { return (units * base + per / 2) / per; }

TEST_F(Dialogs, areLaidOutInDialogUnitsOfTheirFontAt96And120Dpi)
{
    int heights[2] = {};
    const int dpis[] = {96, 120};
    for (int k = 0; k < 2; ++k)
    {
        win::SetDialogDpi(static_cast<UINT>(dpis[k]));
        HWND d = Open(Sample());
        ASSERT_NE(d, nullptr);
        // Four units across and eight down are one base unit each, so mapping this rectangle
        // yields the base width and height in pixels.
        RECT base{0, 0, 4, 8};
        ASSERT_TRUE(MapDialogRect(d, &base));
        int bx = base.right, by = base.bottom;
        EXPECT_EQ(by, FontHeightFor(8, dpis[k])) << dpis[k];
        EXPECT_GT(bx, 2);
        heights[k] = by;

        RECT client;
        GetClientRect(d, &client);
        // The template's size is that of the client area; caption and frame are added around it.
        EXPECT_EQ(client.right, Du(200, bx, 4));
        EXPECT_EQ(client.bottom, Du(96, by, 8));
        RECT ok = Placed(d, IDOK);
        EXPECT_EQ(ok.left, Du(89, bx, 4));
        EXPECT_EQ(ok.top, Du(77, by, 8));
        EXPECT_EQ(ok.right - ok.left, Du(50, bx, 4));
        EXPECT_EQ(ok.bottom - ok.top, Du(14, by, 8));
        RECT name = Placed(d, IdName);
        EXPECT_EQ(name.left, Du(60, bx, 4));
        EXPECT_EQ(name.top, Du(7, by, 8));
        // Every control draws with the dialog's font.
        EXPECT_EQ(SendDlgItemMessageW(d, IdName, WM_GETFONT, 0, 0), SendMessageW(d, WM_GETFONT, 0, 0));
        DestroyWindow(d);
    }
    // The DPI grows by 1.25, but fonts come in whole pixels (13 / 11 is about 1.18), so the ratio
    // is only held between limits.
    double ratio = static_cast<double>(heights[1]) / heights[0];
    EXPECT_GT(ratio, 1.1);
    EXPECT_LT(ratio, 1.4);
}

TEST_F(Dialogs, giveTheFocusToTheFirstTabStopAndTabThroughTheTemplateOrder)
{
    HWND d = Open(Sample(), nullptr, 77);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(Dlg().initParam, 77);
    EXPECT_EQ(Dlg().initFocus, GetDlgItem(d, IdName));
    EXPECT_EQ(GetFocus(), GetDlgItem(d, IdName));
    // The edit box's text is selected when the dialog manager gives it the focus.
    DWORD a = 1, b = 0;
    // Both variables start with values other than the expected ones, so the message must have
    // written them. The text "holiday.jpg" has 11 characters, so 0 to 11 is all of it.
    SendDlgItemMessageW(d, IdName, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    EXPECT_EQ(a, 0u);
    EXPECT_EQ(b, 11u);

    // Only the first radio button of a group without a checked one is a tab stop.
    const int forward[] = {IdSmall, IdKeep, IDOK, IDCANCEL, IdName};
    // The edit box has the focus at the start and stands last in the list, so the final Tab also
    // shows the wrap from Cancel to the beginning.
    for (int id : forward)
    {
        Press(d, VK_TAB);
        EXPECT_EQ(GetFocus(), GetDlgItem(d, id)) << id;
    }
    Press(d, VK_TAB, true);
    EXPECT_EQ(GetFocus(), GetDlgItem(d, IDCANCEL));
    Press(d, VK_TAB, true);
    EXPECT_EQ(GetFocus(), GetDlgItem(d, IDOK));
    // Moving over buttons must not click them, radio buttons included.
    EXPECT_TRUE(Dlg().commands.empty());
}

// A page made hidden inside a dialog (a control dialog without WS_VISIBLE,
// as settings pages are made before they show) leaves the keyboard focus
// where it was; made visible it takes it, as a top-level dialog does.
TEST_F(Dialogs, madeHiddenAsAControlDialogLeaveTheFocusWhereItWas)
{
    HWND d = Open(Sample(), nullptr, 0);
    ASSERT_NE(d, nullptr);
    const HWND keep = GetDlgItem(d, IdKeep);
    win::DialogTemplate page;
    page.style = WS_CHILD | DS_CONTROL | DS_SETFONT;
    page.cx = 60;
    page.cy = 20;
    page.fontFace = u"MS Shell Dlg";
    page.fontPoints = 8;
    page.items = {Item(u"Edit", IdName, u"7", WS_TABSTOP | WS_BORDER, 2, 2, 40, 12)};
    for (const bool visible : {false, true})
    {
        // The focus goes back to the check box for each round, so the second result does not
        // depend on the first.
        SetFocus(keep);
        ASSERT_EQ(GetFocus(), keep);
        win::DialogTemplate t = page;
        if (visible)
            t.style |= WS_VISIBLE;
        HWND made = CreateDialogIndirectParamW(nullptr, &t, d, RecordingDialogProc, 0);
        ASSERT_NE(made, nullptr);
        dialogs.push_back(made);
        PumpUntilIdle();
        EXPECT_EQ(GetFocus(), visible ? GetDlgItem(made, IdName) : keep) << (visible ? "shown" : "hidden");
    }
}

TEST_F(Dialogs, giveTheFocusBackToTheControlThatHadItWhenActivatedAgain)
{
    HWND d = Open(Sample(), nullptr, 0);
    ASSERT_NE(d, nullptr);
    // Focused directly, not through the dialog manager.
    SetFocus(GetDlgItem(d, IdKeep));
    HWND other = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 0, 0, 20, 20, nullptr, nullptr, nullptr,
                                 nullptr);
    SetActiveWindow(other);
    // Makes sure that the focus really left; otherwise the check after reactivation would prove
    // nothing.
    EXPECT_NE(GetFocus(), GetDlgItem(d, IdKeep));
    SetActiveWindow(d);
    EXPECT_EQ(GetFocus(), GetDlgItem(d, IdKeep));
    DestroyWindow(other);
}

TEST_F(Dialogs, moveAndCheckRadioButtonsWithTheArrowsInsideTheirGroup)
{
    HWND d = Open(Sample());
    ASSERT_NE(d, nullptr);
    CheckRadioButton(d, IdSmall, IdLarge, IdSmall);
    // With TRUE as the last argument, wParam is the control to focus and not a direction.
    SendMessageW(d, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(d, IdSmall)), TRUE);
    Press(d, VK_DOWN);
    EXPECT_EQ(GetFocus(), GetDlgItem(d, IdMedium));
    EXPECT_EQ(IsDlgButtonChecked(d, IdMedium), static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(IsDlgButtonChecked(d, IdSmall), static_cast<UINT>(BST_UNCHECKED));
    Press(d, VK_DOWN);
    Press(d, VK_DOWN); // wraps inside the group, never to the check box
    EXPECT_EQ(GetFocus(), GetDlgItem(d, IdSmall));
    // Up from the first button wraps to the last, the mirror of the step above.
    Press(d, VK_UP);
    EXPECT_EQ(GetFocus(), GetDlgItem(d, IdLarge));
    EXPECT_EQ(IsDlgButtonChecked(d, IdLarge), static_cast<UINT>(BST_CHECKED));
}

struct KeyCase
{
    const char* what;
    int focusId; // 0: leave the focus in the edit box
    int defId;   // 0: the template's default
    bool disableDefault;
    int vk;
    // The clicks expected in order; an empty list means that the key pressed no button.
    std::vector<int> expected;
};

TEST_F(Dialogs, answerEnterAndEscapeAsTheDialogManagerDoes)
{
    const KeyCase cases[] = {
        {"Enter in the edit box presses the default button", 0, 0, false, VK_RETURN, {IDOK}},
        {"Escape is Cancel", 0, 0, false, VK_ESCAPE, {IDCANCEL}},
        {"DM_SETDEFID moves the default", 0, IdKeep, false, VK_RETURN, {IdKeep}},
        {"a focused push button is the one Enter presses", IDCANCEL, 0, false, VK_RETURN, {IDCANCEL}},
        {"a disabled default button is not pressed", 0, 0, true, VK_RETURN, {}},
    };
    for (const auto& c : cases)
    {
        Dlg() = Seen{};
        HWND d = Open(Sample());
        ASSERT_NE(d, nullptr);
        // In the case that uses this, the id belongs to a check box, not a push button, and Enter
        // still reports that id.
        if (c.defId)
            SendMessageW(d, DM_SETDEFID, static_cast<WPARAM>(c.defId), 0);
        if (c.disableDefault)
            EnableWindow(GetDlgItem(d, IDOK), FALSE);
        // Goes through the dialog manager and not SetFocus, so that the default moves along to the
        // focused push button.
        if (c.focusId)
            SendMessageW(d, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(d, c.focusId)), TRUE);
        Press(d, c.vk);
        EXPECT_EQ(Dlg().commands, c.expected) << c.what;
        DestroyWindow(d);
    }
}

TEST_F(Dialogs, moveTheDefaultButtonLookWithDmSetDefId)
{
    HWND d = Open(Sample());
    ASSERT_NE(d, nullptr);
    // The answer packs the id into the low word and DC_HASDEFID, which says that there is a
    // default, into the high word.
    EXPECT_EQ(SendMessageW(d, DM_GETDEFID, 0, 0), MAKELONG(IDOK, DC_HASDEFID));
    SendMessageW(d, DM_SETDEFID, IDCANCEL, 0);
    EXPECT_EQ(SendMessageW(d, DM_GETDEFID, 0, 0), MAKELONG(IDCANCEL, DC_HASDEFID));
    // Button kinds are numbers in the low bits of the style and not single flags, so they are
    // masked out before comparing. Only one of the two buttons may look like the default, hence
    // the check that OK lost it.
    EXPECT_EQ(GetWindowLongW(GetDlgItem(d, IDCANCEL), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    EXPECT_EQ(GetWindowLongW(GetDlgItem(d, IDOK), GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
}

TEST_F(Dialogs, runModallyWithTheOwnerDisabledAndReturnTheEndDialogResult)
{
    HWND owner = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 500, 400);
    Dlg().owner = owner;
    auto t = Sample();
    // Returns only once the dialog has ended. The key goes in as the init parameter, is posted,
    // pressed as Enter, arrives as a click on OK and comes back as 42.
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, &t, owner, ModalDialogProc, VK_RETURN), 42);
    EXPECT_FALSE(Dlg().ownerEnabledWhileRunning);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(Dlg().commands, std::vector<int>{IDOK});
    // Cleared so that the second run of the same template is judged by its own click.
    Dlg().commands.clear();
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, &t, owner, ModalDialogProc, VK_ESCAPE), 43);
    EXPECT_EQ(Dlg().commands, std::vector<int>{IDCANCEL});
}

TEST_F(Dialogs, comeFromCompiledResourcesAndFailForAMissingTemplate)
{
    // The process id keeps runs that happen at the same time out of each other's folder.
    fs::path dir = fs::temp_directory_path() / ("lumio-dialog-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The stream is a temporary, so the file is closed at the end of this statement and complete
    // before it is compiled.
    std::ofstream((dir / "d.lrc").string()) << R"(dialog 300 0 0 160 60 caption "Find" font 8 "MS Shell Dlg" style WS_POPUP|WS_CAPTION|DS_MODALFRAME
  control 100 "Edit" "pattern" 7 7 146 14 style WS_TABSTOP|WS_BORDER|WS_VISIBLE
  control 1 "Button" "Find" 49 40 50 14 style WS_TABSTOP|BS_DEFPUSHBUTTON|WS_VISIBLE
  control 2 "Button" "Close" 103 40 50 14 style WS_TABSTOP|WS_VISIBLE
end
)";
    std::string error;
    auto data = win::CompileResourceFile((dir / "d.lrc").string(), error);
    ASSERT_EQ(error, "");
    {
        // The braces close the file, which puts the last bytes on disk before the module is
        // loaded.
        std::ofstream out((dir / "d.lrs").string(), std::ios::binary);
        out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    }
    HINSTANCE module = win::LoadResourceModule((dir / "d.lrs").string());
    ASSERT_NE(module, nullptr);
    HWND d = CreateDialogParamW(module, MAKEINTRESOURCEW(300), nullptr, RecordingDialogProc, 0);
    ASSERT_NE(d, nullptr);
    dialogs.push_back(d);
    WCHAR text[32] = {};
    // The length leaves out the terminator: "pattern" has 7 characters.
    EXPECT_EQ(GetDlgItemTextW(d, 100, text, 32), 7u);
    EXPECT_EQ(std::u16string(text), u"pattern");
    GetWindowTextW(d, text, 32);
    EXPECT_EQ(std::u16string(text), u"Find");
    EXPECT_EQ(SendMessageW(d, DM_GETDEFID, 0, 0), MAKELONG(1, DC_HASDEFID));
    // The file defines only 300. A missing template gives null from the modeless call, and -1 from
    // the modal one, so that it can be told from an ordinary dialog result.
    EXPECT_EQ(CreateDialogParamW(module, MAKEINTRESOURCEW(301), nullptr, RecordingDialogProc, 0), nullptr);
    EXPECT_EQ(DialogBoxParamW(module, MAKEINTRESOURCEW(301), nullptr, RecordingDialogProc, 0), -1);
    DestroyWindow(d);
    // The dialog made from the module is destroyed first, and the folder goes last.
    win::FreeResourceModule(module);
    fs::remove_all(dir);
}

struct IntCase
{
    const char16_t* text;
    BOOL isSigned;
    BOOL translated;
    UINT value;
};

TEST_F(Dialogs, readNumbersFromControlsOnlyWhenTheWholeTextIsOne)
{
    HWND d = Open(Sample());
    ASSERT_NE(d, nullptr);
    // Spaces around a number are accepted, while other characters, an empty text or a minus sign
    // in an unsigned read are not. The large values sit at the limits: 4294967295 is the highest
    // unsigned value and one more fails; 2147483648 is one above the highest signed value. A
    // failed read returns 0.
    const IntCase cases[] = {
        {u"42", FALSE, TRUE, 42},         {u" 17 ", FALSE, TRUE, 17},
        {u"-7", TRUE, TRUE, static_cast<UINT>(-7)}, {u"-7", FALSE, FALSE, 0},
        {u"12x", FALSE, FALSE, 0},        {u"", FALSE, FALSE, 0},
        {u"4294967295", FALSE, TRUE, 4294967295u}, {u"4294967296", FALSE, FALSE, 0},
        {u"2147483648", TRUE, FALSE, 0},
    };
    for (const auto& c : cases)
    {
        SetDlgItemTextW(d, IdName, c.text);
        // Neither TRUE nor FALSE, so the comparison shows that the call set it in each case.
        BOOL ok = 2;
        UINT v = GetDlgItemInt(d, IdName, &ok, c.isSigned);
        EXPECT_EQ(ok, c.translated);
        EXPECT_EQ(v, c.value);
    }
    // The value is passed as unsigned, and TRUE makes it read as signed again. With FALSE the text
    // would be 4294967284.
    SetDlgItemInt(d, IdName, static_cast<UINT>(-12), TRUE);
    WCHAR text[16];
    GetDlgItemTextW(d, IdName, text, 16);
    EXPECT_EQ(std::u16string(text), u"-12");
}

TEST_F(Dialogs, renderAsADialogWithFaceColouredBackgroundAndFramedDefaultButton)
{
    HWND d = Open(Sample());
    ASSERT_NE(d, nullptr);
    CheckRadioButton(d, IdSmall, IdLarge, IdMedium);
    CheckDlgButton(d, IdKeep, BST_CHECKED);
    Image image = RenderWindow(d);
    // The environment variable sends the picture to a path of choice; without it, the picture goes
    // to the test artifacts.
    const char* out = std::getenv("LUMIO_SAMPLE_DIALOG_PNG");
    SavePng(image, out ? out : lumiotest::ArtifactPath("sample-dialog.png"));
    RECT ok = Placed(d, IDOK);
    // The default button has an extra frame, which takes up its outermost pixels; its top left
    // corner shows the frame colour.
    EXPECT_EQ(image.At(ok.left, ok.top), GetSysColor(COLOR_WINDOWFRAME));
    // A point near the bottom left corner that no control covers, so the dialog's own background
    // shows.
    EXPECT_EQ(image.At(2, image.height - 3), GetSysColor(COLOR_3DFACE));
    RECT name = Placed(d, IdName);
    // The edit box is window-coloured apart from its text.
    EXPECT_EQ(image.At(name.right - 4, name.bottom - 4), GetSysColor(COLOR_WINDOW));
}
// Alt+letter, or a letter where the focus takes no characters, goes to the
// control whose text marks it.
TEST_F(Dialogs, moveTheFocusAndPressButtonsByTheirMnemonics)
{
    HWND d = Open(Sample());
    ASSERT_NE(d, nullptr);
    // Alt stays down around the letter, and the queue is pumped through the dialog manager, which
    // is what looks for the mnemonic.
    auto altKey = [&](int vk) {
        KeyDown(VK_MENU);
        KeyDown(vk);
        KeyUp(vk);
        KeyUp(VK_MENU);
        Pump(d);
    };
    struct Case
    {
        int vk;
        int focus;   // control that has the focus afterwards
        int checked; // radio button checked afterwards (0: not looked at)
    };
    const Case cases[] = {
        {'M', IdMedium, IdMedium}, // a radio button gets the focus and is chosen
        {'N', IdName, IdMedium},   // the label hands the focus to the edit box after it
        {'L', IdLarge, IdLarge},
        {'Z', IdLarge, IdLarge}, // no control has Z: nothing moves
    };
    // The dialog is shared, so the rows build on each other: after N the focus is in the edit box,
    // but the radio button chosen by M is still checked.
    for (const auto& c : cases)
    {
        altKey(c.vk);
        EXPECT_EQ(GetFocus(), GetDlgItem(d, c.focus)) << static_cast<char>(c.vk);
        EXPECT_EQ(IsDlgButtonChecked(d, c.checked), static_cast<UINT>(BST_CHECKED)) << static_cast<char>(c.vk);
    }
    // A check box is toggled and reports its click.
    Dlg().commands.clear();
    // The list was emptied just before, so the radio buttons' clicks do not count and the check
    // box has to report exactly once.
    altKey('K');
    EXPECT_EQ(GetFocus(), GetDlgItem(d, IdKeep));
    EXPECT_EQ(IsDlgButtonChecked(d, IdKeep), static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(Dlg().commands, (std::vector<int>{IdKeep}));
    // Without Alt the letter works on a button, which takes no characters ...
    KeyDown('S');
    KeyUp('S');
    Pump(d);
    EXPECT_EQ(GetFocus(), GetDlgItem(d, IdSmall));
    EXPECT_EQ(IsDlgButtonChecked(d, IdSmall), static_cast<UINT>(BST_CHECKED));
    // ... but in the edit box it is typed.
    altKey('N');
    // Everything is selected, so a typed character replaces the text and its length becomes 1. The
    // letter's case is left open.
    SendDlgItemMessageW(d, IdName, EM_SETSEL, 0, -1);
    KeyDown('M');
    KeyUp('M');
    Pump(d);
    EXPECT_EQ(GetFocus(), GetDlgItem(d, IdName));
    WCHAR text[32] = {};
    GetDlgItemTextW(d, IdName, text, 32);
    EXPECT_EQ(std::u16string(text).size(), 1u);
    // The first radio button is still checked, so M was typed and did not also choose the Medium
    // button.
    EXPECT_EQ(IsDlgButtonChecked(d, IdSmall), static_cast<UINT>(BST_CHECKED));
}

// A label without a mnemonic of its own, "&&" and a disabled control are passed over.
TEST_F(Dialogs, passOverLiteralAmpersandsAndDisabledControlsWhenMatchingMnemonics)
{
    win::DialogTemplate t = Sample();
    // A doubled ampersand stands for one visible "&", so the label shows "Name & place:" and its
    // mnemonic is P, not N.
    t.items[0].text = u"Name && &place:";
    HWND d = Open(t);
    ASSERT_NE(d, nullptr);
    auto altKey = [&](int vk) {
        KeyDown(VK_MENU);
        KeyDown(vk);
        KeyUp(vk);
        KeyUp(VK_MENU);
        Pump(d);
    };
    SetFocus(GetDlgItem(d, IDOK));
    altKey('N'); // "&&" is no mnemonic
    EXPECT_EQ(GetFocus(), GetDlgItem(d, IDOK));
    altKey('P');
    // A label takes no focus itself and passes it to the edit box that follows in the template.
    EXPECT_EQ(GetFocus(), GetDlgItem(d, IdName));
    EnableWindow(GetDlgItem(d, IdLarge), FALSE);
    altKey('L');
    // The focus stays in the edit box where P put it: a disabled control is neither focused nor
    // checked by its letter.
    EXPECT_EQ(GetFocus(), GetDlgItem(d, IdName));
    EXPECT_NE(IsDlgButtonChecked(d, IdLarge), static_cast<UINT>(BST_CHECKED));
}
} // namespace

} // namespace dialog_test
