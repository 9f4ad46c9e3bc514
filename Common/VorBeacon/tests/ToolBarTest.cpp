// The library's toolbars: loading buttons from a toolbar resource and its
// command strings, label modes and sizes, tips, the Customize dialog, state
// updates, and the icon toolbar's pictures in their three looks.
#include "BeaconTestSupport.h"

#include "ToolBar.h"

#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Dialog.h"
#include "Platform/windows/ResourceSource.h"
#include "Platform/windows/TestHarness.h"

#include <functional>

namespace beacontest::tool_bar_test
{
namespace
{
// Drives the library's toolbars through real windows and reads the results from the bar, its
// records or the pixels drawn. SetUp compiles a small resource script, loads it as a module and
// creates a parent window; Load() then creates the bar, and TearDown undoes this in reverse. Tests
// of the Customize dialog answer it from a callback while TB_CUSTOMIZE is still running. The last
// tests draw pictures onto a Surface, a bitmap filled with one known colour, so that a single
// pixel shows whether something was painted there. These numbers are repeated as plain text in the
// script in SetUp and must be changed in both places.
constexpr UINT kBar = 500;
constexpr UINT kHiddenKept = 501;
constexpr UINT kBack = 502;
constexpr UINT kLong = 503;
constexpr UINT kNoText = 504;
constexpr UINT kDrop = 505;
constexpr UINT kOnly24 = 601;
constexpr UINT kRed = 602;
// Longer than a record's label can hold, to show where the text is cut.
const std::string kSixty(60, 'x');

// The icon toolbar with its drawing stage reachable.
class TestBar : public CPopupBrowserToolBar
{
public:
    using CMyToolBarEx::OnCustomDraw;
    int LabelMode() const { return labelMode; }
};

// A handler of the parent that enables one command and disables another.
class StateTarget : public CWnd
{
    // The map below has handlers for kBack and kDrop only. A command such as kLong therefore
    // counts as having no handler, which the state test relies on.
    DECLARE_MESSAGE_MAP()
public:
    // Turns kBack off, while the next handler sets a check mark on kDrop and leaves its enabled
    // state alone.
    void OnUpdateBack(CCmdUI* ui) { ui->Enable(FALSE); }
    void OnUpdateDrop(CCmdUI* ui) { ui->SetCheck(1); }
};
BEGIN_MESSAGE_MAP(StateTarget, CWnd)
ON_UPDATE_COMMAND_UI(kBack, OnUpdateBack)
ON_UPDATE_COMMAND_UI(kDrop, OnUpdateDrop)
END_MESSAGE_MAP()

class ToolBarTest : public BeaconTest
{
protected:
    void SetUp() override
    {
        // The base fixture has to run first, because the picture and the resource files are
        // written under root.
        BeaconTest::SetUp();
        win::test::InitGui();
        InitCommonControls();
        // A 24 x 24 picture only, fully opaque red.
        win::test::Image red;
        red.width = red.height = 24;
        // Each pixel is 0xAARRGGBB, so 0xFFFF0000 is full alpha and full red with no green or
        // blue.
        red.argb.assign(24 * 24, 0xFFFF0000u);
        // The picture must be on disk before the script is compiled, since its icon lines name the
        // file.
        ASSERT_TRUE(win::test::SavePng(red, (root / "red24.png").string()));
        // A command string has four parts split by line feeds: prompt, tip, flags and label. The
        // tests below show H hiding a button, N marking it as one to keep and D giving it a
        // drop-down arrow. Command 504 has no string on purpose, and both icons share one picture.
        const std::string source =
            "string 501 \"Open the page\\nOpen\\nHN\\nOpen it\"\n"
            "string 502 \"\\n后退\"\n"
            "string 503 \"prompt\\ntip\\n\\n" +
            kSixty +
            "\"\n"
            "string 505 \"p\\nDrop\\nD\\nDrop\"\n"
            "icon 601 \"red24.png\"\n"
            "icon 602 \"red24.png\"\n"
            "toolbar 500 24 24\n  button 501\n  button 502\n  separator\n  button 503\n"
            "  button 504\n  button 505\nend\n";
        std::string error;
        // Compiling yields the module's bytes, which go to a file because the module is loaded by
        // path.
        const std::vector<BYTE> bytes =
            win::CompileResourceSource(source, (root / "bar.lrc").string(), error);
        ASSERT_TRUE(error.empty()) << error;
        std::ofstream((root / "bar.lrs"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        module = win::LoadResourceModule((root / "bar.lrs").string());
        ASSERT_NE(module, nullptr);
        // The old handle is saved before it is replaced, so that TearDown can put it back for
        // later tests.
        previousModule = AfxGetResourceHandle();
        AfxSetResourceHandle(module);
        beacon::SetResourceModule(module); // the icons' module
        ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), u"bar host", WS_POPUP | WS_VISIBLE, 0, 0, 500,
                                    120, nullptr, nullptr));
    }
    void TearDown() override
    {
        // The bar goes before its parent, because destroying a parent window also destroys its
        // children.
        if (bar.m_hWnd)
            bar.DestroyWindow();
        if (parent.m_hWnd)
            parent.DestroyWindow();
        // The font is deleted only after the window that was drawing with it is gone.
        if (font)
            DeleteObject(font);
        // The handle is put back before the module is freed, so it never points to a module that
        // is no longer loaded.
        AfxSetResourceHandle(previousModule);
        if (module)
            win::FreeResourceModule(module);
        BeaconTest::TearDown();
    }
    // Creates the bar, gives it image lists and a label mode, and only then loads the buttons. A
    // failed ASSERT here leaves just this method, and the calling test goes on.
    void Load(int mode = beacon::kLabelsBelow)
    {
        ASSERT_TRUE(bar.Create(&parent, kBar, TBSTYLE_FLAT | TBSTYLE_TOOLTIPS, WS_CHILD | WS_VISIBLE,
                               AFX_IDW_TOOLBAR));
        bar.BuildPlaceholderImageLists();
        bar.SetTextMode(mode);
        ASSERT_TRUE(bar.LoadToolBar());
    }
    // Reads the commands from the bar itself, not from the records, so hidden buttons are missing
    // and a separator shows as 0.
    std::vector<int> Commands()
    {
        std::vector<int> out;
        for (int i = 0; i < bar.GetButtonCount(); ++i)
        {
            TBBUTTON b{};
            bar.GetButton(i, &b);
            out.push_back(b.idCommand);
        }
        return out;
    }
    // Makes a string of the pointer, so that a comparison looks at the characters and not at the
    // addresses.
    static std::u16string Text(const WCHAR* text) { return text; }
    void SetFontHeight(int pixels)
    {
        // A negative height asks for the size of the characters without the extra space above
        // them, so the line height usually comes out larger than the number given. FontHeight()
        // measures the real value.
        font = CreateFontW(-pixels, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"DejaVu Sans");
        bar.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    }
    int FontHeight()
    {
        HDC dc = ::GetDC(bar.m_hWnd);
        HGDIOBJ old = SelectObject(dc, font);
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc, &metrics);
        // The former font is selected back before the device context is released, so ours is not
        // left in use there.
        SelectObject(dc, old);
        ::ReleaseDC(bar.m_hWnd, dc);
        return metrics.tmHeight;
    }

    HINSTANCE module = nullptr;
    HINSTANCE previousModule = nullptr;
    CWnd parent;
    TestBar bar;
    HFONT font = nullptr;
};

TEST_F(ToolBarTest, buttonsComeFromTheResourceAndTheirCommandStrings)
{
    Load();
    // The hidden button stays a record but leaves the bar.
    EXPECT_EQ(bar.GetRecordCount(), 6);
    // The script has six entries, but kHiddenKept is not on the bar. The 0 is the separator.
    EXPECT_EQ(Commands(), (std::vector<int>{int(kBack), 0, int(kLong), int(kNoText), int(kDrop)}));

    const ToolButtonRecord* hidden = bar.GetRecord(0);
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(hidden->button.dwData, 1u);
    EXPECT_EQ(hidden->keep, 1);
    // The label is the fourth part of the string and the tip the second; the first part, the
    // prompt, appears in neither.
    EXPECT_EQ(Text(hidden->label), u"Open it");
    EXPECT_EQ(Text(hidden->tooltip), u"Open");

    // "\n后退": the tip serves as the label too.
    const ToolButtonRecord* back = bar.GetRecord(1);
    EXPECT_EQ(Text(back->label), u"后退");
    EXPECT_EQ(Text(back->tooltip), u"后退");
    EXPECT_EQ(back->keep, 0);
    EXPECT_EQ(back->button.dwData, 0u);
    EXPECT_EQ(back->button.fsState, TBSTATE_ENABLED);

    // A 60-character label is kept as its first 39.
    EXPECT_EQ(Text(bar.GetRecord(3)->label), std::u16string(39, u'x'));
    // No string: an empty tip and a one-blank label.
    EXPECT_EQ(Text(bar.GetRecord(4)->label), u" ");
    EXPECT_EQ(Text(bar.GetRecord(4)->tooltip), u"");
    // The D among the flags of command 505 becomes the drop-down style.
    EXPECT_TRUE(bar.GetRecord(5)->button.fsStyle & BTNS_DROPDOWN);

    // Images are numbered in resource order without the separator.
    EXPECT_EQ(bar.GetRecord(0)->button.iBitmap, 0);
    EXPECT_EQ(bar.GetRecord(1)->button.iBitmap, 1);
    EXPECT_EQ(bar.GetRecord(3)->button.iBitmap, 2);
    // Record 5 has image 4, because the separator at record 2 uses up no image.
    EXPECT_EQ(bar.GetRecord(5)->button.iBitmap, 4);

    // Labels show below the images in mode 2.
    WCHAR text[64] = {};
    bar.SendMessage(TB_GETBUTTONTEXTW, kBack, reinterpret_cast<LPARAM>(text));
    EXPECT_EQ(Text(text), u"后退");
}

TEST_F(ToolBarTest, aMissingResourceLeavesTheBarEmpty)
{
    ASSERT_TRUE(bar.Create(&parent, 999, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE, AFX_IDW_TOOLBAR));
    // Creating the bar does not need the resource, so the failure appears only when the buttons
    // are loaded, and it leaves neither buttons nor records.
    EXPECT_FALSE(bar.LoadToolBar());
    EXPECT_EQ(bar.GetButtonCount(), 0);
    EXPECT_EQ(bar.GetRecordCount(), 0);
}

TEST_F(ToolBarTest, heightsAndWidthsFollowTheLabelMode)
{
    Load();
    // A font whose lines are 13 pixels high.
    for (int pixels = 13; pixels >= 8 && (!font || FontHeight() != 13); --pixels)
    {
        if (font)
            DeleteObject(font);
        // Each round tries a font one pixel smaller until its measured line height is 13. The test
        // for a null font lets the first round run before there is anything to measure.
        SetFontHeight(pixels);
    }
    // The heights expected below are sums that contain this 13, so there is no point in going on
    // with another font.
    ASSERT_EQ(FontHeight(), 13);
    // The font was changed after Load() had set the mode, so the mode is set again before sizes
    // are read.
    bar.SetTextMode(beacon::kLabelsBelow);
    EXPECT_EQ(bar.GetButtonSize().cy, 44); // 24 + 13 + 7
    EXPECT_FALSE(bar.GetStyle() & TBSTYLE_LIST);
    bar.SetTextMode(beacon::kLabelsRight);
    // With labels at the side the taller of the two parts counts: the image needs 30, while a text
    // line is only 13 high.
    EXPECT_EQ(bar.GetButtonSize().cy, 30); // 24 + 6 is more than the text
    EXPECT_TRUE(bar.GetStyle() & TBSTYLE_LIST);
    bar.SetTextMode(beacon::kLabelsNone);
    // The index counts records, not buttons on the bar. Record 1 is kBack, and record 5 is kDrop
    // although the bar holds only five buttons, numbered 0 to 4.
    EXPECT_EQ(bar.GetButtonWidth(1), 31);      // 24 + 7
    EXPECT_EQ(bar.GetButtonWidth(5), 31 + 16); // and the drop-down arrow
    CRect r;
    bar.GetRect(kBack, &r);
    EXPECT_EQ(r.Width(), 31);
    // Small icons take the 16-pixel list.
    EXPECT_TRUE(bar.SetLargeIcons(FALSE));
    // The same 7 pixels are added to the smaller image: 16 + 7.
    EXPECT_EQ(bar.GetButtonWidth(1), 23);
    // The answer is the setting that held before the call: TRUE when the icons were large, FALSE
    // now that they are small.
    EXPECT_FALSE(bar.SetLargeIcons(TRUE));
}

TEST_F(ToolBarTest, undockingHidesTheLabelsUntilDockedAtTheTopAgain)
{
    Load(beacon::kLabelsRight);
    // The icon toolbar keeps its labels wherever it goes.
    bar.CalcDynamicLayout(-1, beacon::LM_VERTDOCK);
    EXPECT_EQ(bar.GetTextMode(), beacon::kLabelsRight);
    // Naming the class calls its own version and not the override, which is the only way to see
    // the plain toolbar's behaviour on this object.
    bar.CMyToolBar::CalcDynamicLayout(-1, beacon::LM_VERTDOCK);
    EXPECT_EQ(bar.GetTextMode(), beacon::kLabelsNone);
    bar.CMyToolBar::CalcDynamicLayout(-1, beacon::LM_HORZ); // floating: still none, the saved mode stays
    EXPECT_EQ(bar.GetTextMode(), beacon::kLabelsNone);
    // Docking across the top brings back the saved mode, and the width returned ends exactly at
    // the right edge of the last button.
    const CSize docked = bar.CMyToolBar::CalcFixedLayout(FALSE, TRUE);
    EXPECT_EQ(bar.GetTextMode(), beacon::kLabelsRight);
    CRect last;
    bar.GetItemRect(bar.GetButtonCount() - 1, &last);
    EXPECT_EQ(docked.cx, last.right);
}

TEST_F(ToolBarTest, tipsComeFromTheRecordsOnlyForButtons)
{
    Load();
    NMTTDISPINFOW tip{};
    tip.hdr.code = TTN_NEEDTEXTW;
    // For a button, idFrom holds the command, and the bar finds the record by it.
    tip.hdr.idFrom = kBack;
    EXPECT_EQ(bar.SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&tip)), TRUE);
    EXPECT_EQ(Text(tip.lpszText), u"后退");
    // A tool that is a window, or a command the bar does not know: no text.
    NMTTDISPINFOW window{};
    window.hdr.code = TTN_NEEDTEXTW;
    window.hdr.idFrom = kBack;
    // This flag says that idFrom is a window handle. The number equals kBack here, so only the
    // flag can keep the bar from answering with that button's tip.
    window.uFlags = TTF_IDISHWND;
    EXPECT_EQ(bar.SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&window)), FALSE);
    EXPECT_EQ(window.szText[0], 0);
    NMTTDISPINFOW unknown{};
    unknown.hdr.code = TTN_NEEDTEXTW;
    unknown.hdr.idFrom = 4242;
    EXPECT_EQ(bar.SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&unknown)), FALSE);
}

TEST_F(ToolBarTest, theCustomizeDialogKeepsTheKeptButtonAndResetDropsTheHiddenOne)
{
    Load();
    // The values start at -1, which is neither of the two possible answers, so a callback that
    // never ran cannot pass.
    int removeEnabledOnKept = -1;
    std::u16string firstAvailable;
    int helpVisible = -1;
    int shown = 0;
    {
        // The answer object has to exist before TB_CUSTOMIZE is sent, because that call returns
        // only when the dialog has closed.
        DialogAnswer answer(
            [&](HWND dialog)
            {
                helpVisible = IsWindowVisible(GetDlgItem(dialog, kToolbarCustomizeHelp)) ? 1 : 0;
                // The hidden button is offered: add it at the front.
                const int available =
                    int(SendDlgItemMessageW(dialog, kToolbarCustomizeAvailable, LB_GETCOUNT, 0, 0));
                for (int i = 0; i < available; ++i)
                {
                    WCHAR text[64] = {};
                    SendDlgItemMessageW(dialog, kToolbarCustomizeAvailable, LB_GETTEXT, WPARAM(i),
                                        LPARAM(text));
                    if (std::u16string(text) == u"Open it")
                        SendDlgItemMessageW(dialog, kToolbarCustomizeAvailable, LB_SETCURSEL, WPARAM(i), 0);
                }
                // The first entry is selected in the current list, and the added button goes in
                // front of it.
                SendDlgItemMessageW(dialog, kToolbarCustomizeCurrent, LB_SETCURSEL, 0, 0);
                SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kToolbarCustomizeAdd, BN_CLICKED), 0);
                WCHAR text[64] = {};
                SendDlgItemMessageW(dialog, kToolbarCustomizeCurrent, LB_GETTEXT, 0, LPARAM(text));
                // Taken from the current list after the click, so it holds the label of the button
                // just added.
                firstAvailable = text;
                // It may not be removed again.
                SendDlgItemMessageW(dialog, kToolbarCustomizeCurrent, LB_SETCURSEL, 0, 0);
                // Selecting an entry by message does not make a list box notify its parent, so the
                // notice is sent by hand. Without it the dialog would not look again at whether
                // Remove is allowed.
                SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kToolbarCustomizeCurrent, LBN_SELCHANGE),
                             LPARAM(GetDlgItem(dialog, kToolbarCustomizeCurrent)));
                removeEnabledOnKept = IsWindowEnabled(GetDlgItem(dialog, kToolbarCustomizeRemove)) ? 1 : 0;
                // The click is sent although Remove is disabled, to show that the button stays on
                // the bar even then.
                SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kToolbarCustomizeRemove, BN_CLICKED), 0);
                // Closing is posted, not sent, so the callback can finish before the dialog
                // handles it.
                PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(kToolbarCustomizeClose, BN_CLICKED), 0);
            });
        bar.SendMessage(TB_CUSTOMIZE);
        shown = answer.shown;
    }
    EXPECT_EQ(shown, 1);
    // The Help button is hidden while the dialog is up.
    EXPECT_EQ(helpVisible, 0);
    EXPECT_EQ(firstAvailable, u"Open it");
    EXPECT_EQ(removeEnabledOnKept, 0);
    EXPECT_EQ(Commands(),
              (std::vector<int>{int(kHiddenKept), int(kBack), 0, int(kLong), int(kNoText), int(kDrop)}));

    // Removing an ordinary button works; Reset brings back the resource's
    // layout without the hidden button.
    {
        DialogAnswer reset(
            [&](HWND dialog)
            {
                // Entry 1 is kBack now, since kHiddenKept was added in front of it by the first
                // dialog.
                SendDlgItemMessageW(dialog, kToolbarCustomizeCurrent, LB_SETCURSEL, 1, 0);
                SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kToolbarCustomizeRemove, BN_CLICKED), 0);
                // Checked while the dialog is still open: a removal reaches the bar at once and
                // does not wait for Close.
                EXPECT_EQ(Commands(),
                          (std::vector<int>{int(kHiddenKept), 0, int(kLong), int(kNoText), int(kDrop)}));
                SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kToolbarCustomizeReset, BN_CLICKED), 0);
                PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(kToolbarCustomizeClose, BN_CLICKED), 0);
            });
        bar.SendMessage(TB_CUSTOMIZE);
        EXPECT_EQ(reset.shown, 1);
    }
    EXPECT_EQ(Commands(), (std::vector<int>{int(kBack), 0, int(kLong), int(kNoText), int(kDrop)}));
    WCHAR text[64] = {};
    // The labels have to survive Reset too, not just the order of the commands.
    bar.SendMessage(TB_GETBUTTONTEXTW, kBack, reinterpret_cast<LPARAM>(text));
    EXPECT_EQ(Text(text), u"后退");
}

TEST_F(ToolBarTest, aFloatingBarRefusesInsertionsAndRemovals)
{
    Load();
    // Same dialog and same buttons as before; only the floating state makes the bar say no.
    bar.SetFloating(TRUE);
    int addable = -1, removable = -1;
    DialogAnswer answer(
        [&](HWND dialog)
        {
            SendDlgItemMessageW(dialog, kToolbarCustomizeCurrent, LB_SETCURSEL, 0, 0);
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kToolbarCustomizeCurrent, LBN_SELCHANGE), 0);
            removable = IsWindowEnabled(GetDlgItem(dialog, kToolbarCustomizeRemove)) ? 1 : 0;
            SendDlgItemMessageW(dialog, kToolbarCustomizeAvailable, LB_SETCURSEL, 1, 0);
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kToolbarCustomizeAdd, BN_CLICKED), 0);
            // The bar starts with five buttons, so a count that is still 5 means that the
            // insertion was refused.
            addable = bar.GetButtonCount() == 5 ? 0 : 1;
            PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(kToolbarCustomizeClose, BN_CLICKED), 0);
        });
    bar.SendMessage(TB_CUSTOMIZE);
    EXPECT_EQ(removable, 0);
    EXPECT_EQ(addable, 0);
}

TEST_F(ToolBarTest, buttonStatesFollowTheTargetOnlyOnceSwitchedOn)
{
    Load();
    StateTarget target;
    bar.OnUpdateCmdUI(&target, FALSE);
    // The handler would disable kBack, but updates are off until SetUpdateButtonStates is called,
    // so nothing changes.
    EXPECT_TRUE(bar.IsButtonEnabled(kBack));
    bar.SetUpdateButtonStates(TRUE);
    bar.OnUpdateCmdUI(&target, FALSE);
    EXPECT_FALSE(bar.IsButtonEnabled(kBack));
    EXPECT_TRUE(bar.IsButtonChecked(kDrop));
    EXPECT_TRUE(bar.IsButtonEnabled(kLong)); // no handler: left alone
    // TRUE asks for commands without a handler to be disabled. That is why kLong stays enabled
    // after the call with FALSE and is disabled after this one.
    bar.OnUpdateCmdUI(&target, TRUE);
    EXPECT_FALSE(bar.IsButtonEnabled(kLong));
}

// ---- the icon toolbar ---------------------------------------------------------------------------

// A 32-bit bitmap of one colour and alpha.
HBITMAP Solid(int side, BYTE value, BYTE alpha)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = side;
    info.bmiHeader.biHeight = side;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    // Returns a bitmap that the caller must delete. With 32 bits a pixel takes four bytes, so rows
    // have no padding and the loop can treat the bits as one run.
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    auto* p = static_cast<BYTE*>(bits);
    for (int i = 0; i < side * side; ++i)
    {
        // The colour is stored as given and is not multiplied by the alpha. A clear picture can so
        // carry the value 200, which would show up if the drawing ignored the alpha.
        p[i * 4 + 0] = p[i * 4 + 1] = p[i * 4 + 2] = value;
        p[i * 4 + 3] = alpha;
    }
    return bitmap;
}

// A surface filled with a face colour, and what a picture drawn on it looks like.
struct Surface
{
    explicit Surface(COLORREF face)
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = 64;
        info.bmiHeader.biHeight = 64;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        dc = CreateCompatibleDC(nullptr);
        old = SelectObject(dc, bitmap);
        RECT all{0, 0, 64, 64};
        HBRUSH brush = CreateSolidBrush(face);
        FillRect(dc, &all, brush);
        DeleteObject(brush);
    }
    ~Surface()
    {
        // A bitmap cannot be deleted while it is selected into a device context, so the old one
        // goes back first.
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    // Reads from the memory bitmap, so the result does not depend on the screen or on windows
    // lying above.
    COLORREF At(int x, int y) { return GetPixel(dc, x, y); }
    HBITMAP bitmap = nullptr;
    HDC dc = nullptr;
    HGDIOBJ old = nullptr;
};

TEST_F(ToolBarTest, picturesDrawInTheirThreeLooks)
{
    struct Case
    {
        BYTE value;
        int look;
        int expected;
    };
    // The disabled look lightens along a square root: sqrt(128 / 255) * 255 is 180.7, cut to 180,
    // and 200 gives 225 in the same way. The hot look makes these greys darker, 128 to 97 and 200
    // to 181.
    const Case cases[] = {
        {128, beacon::kLookNormal, 128}, {128, beacon::kLookHot, 97},  {128, beacon::kLookDisabled, 180},
        {200, beacon::kLookNormal, 200}, {200, beacon::kLookHot, 181}, {200, beacon::kLookDisabled, 225},
    };
    for (const Case& c : cases)
    {
        Surface surface(RGB(10, 20, 30));
        HBITMAP picture = Solid(24, c.value, 255);
        CMyToolBarEx::DrawIconBitmap(CDC::FromHandle(surface.dc), CPoint(3, 4), picture, c.look);
        // The picture lies 5 pixels further in.
        const COLORREF inside = surface.At(3 + 5, 4 + 5);
        EXPECT_EQ(GetRValue(inside), c.expected) << int(c.value) << " look " << c.look;
        EXPECT_EQ(GetGValue(inside), c.expected);
        EXPECT_EQ(GetBValue(inside), c.expected);
        // The picture covers x from 8 to 31 and y from 9 to 32. This is its last corner, and the
        // next two checks take the pixels just left and just right of it.
        EXPECT_EQ(surface.At(3 + 5 + 23, 4 + 5 + 23), inside);
        EXPECT_EQ(surface.At(3 + 4, 4 + 5), RGB(10, 20, 30));
        EXPECT_EQ(surface.At(3 + 5 + 24, 4 + 5), RGB(10, 20, 30));
        DeleteObject(picture);
    }
    // Transparent pixels leave the face as it was, in every look.
    for (int look : {beacon::kLookDisabled, beacon::kLookNormal, beacon::kLookHot})
    {
        Surface surface(RGB(10, 20, 30));
        // The 16-pixel picture covers 5 to 20 both ways, so the pixel at (8, 8) lies inside it.
        HBITMAP clear = Solid(16, 200, 0);
        CMyToolBarEx::DrawIconBitmap(CDC::FromHandle(surface.dc), CPoint(0, 0), clear, look);
        EXPECT_EQ(surface.At(8, 8), RGB(10, 20, 30));
        DeleteObject(clear);
    }
}

TEST_F(ToolBarTest, anIconWithOnlyA24PixelPictureShowsOnlyOnLargeIcons)
{
    HBITMAP large = CMyToolBarEx::LoadIconBitmap(module, kOnly24, 24, 24);
    // The picture is not scaled down: a size that the icon does not contain gives null, just like
    // an unknown icon.
    HBITMAP small = CMyToolBarEx::LoadIconBitmap(module, kOnly24, 16, 16);
    EXPECT_NE(large, nullptr);
    EXPECT_EQ(small, nullptr);
    EXPECT_EQ(CMyToolBarEx::LoadIconBitmap(module, 4242, 24, 24), nullptr);
    // The caller owns a bitmap from LoadIconBitmap, while GetCommandBitmap hands out one that the
    // bar keeps.
    if (large)
        DeleteObject(large);

    Load(beacon::kLabelsNone);
    bar.SetCommandIcon(kBack, kOnly24);
    EXPECT_NE(bar.GetCommandBitmap(kOnly24), nullptr);
    EXPECT_EQ(bar.GetCommandBitmap(kOnly24), bar.GetCommandBitmap(kOnly24)); // kept, not loaded again
    bar.SetLargeIcons(FALSE);
    EXPECT_EQ(bar.GetCommandBitmap(kOnly24), nullptr);

    // On the bar: the picture is painted over the button only with large icons.
    bar.MoveWindow(0, 0, 400, 40);
    // Paints the bar into an image and looks 8 pixels inside the spot where the picture starts,
    // which is 5 pixels from the button's left edge and 3 below its top.
    auto redAtBack = [&]
    {
        CRect r;
        bar.GetRect(kBack, &r);
        const win::test::Image shot = win::test::RenderWindow(bar.m_hWnd);
        return shot.At(r.left + 5 + 8, r.top - 2 + 5 + 8) == RGB(255, 0, 0);
    };
    // Small icons are still set from above, and there is no picture of that size to paint.
    EXPECT_FALSE(redAtBack());
    bar.SetLargeIcons(TRUE);
    EXPECT_TRUE(redAtBack());
}

TEST_F(ToolBarTest, theCustomDrawPlacesThePictureByModeAndState)
{
    Load(beacon::kLabelsBelow);
    bar.SetCommandIcon(kBack, kRed);
    struct Case
    {
        int mode;
        UINT state;
        int left; // of the picture, from the button's left edge
        int top;  // from the button's top edge
        COLORREF colour;
    };
    // Under kLabelsBelow the picture is centred in the 60-pixel button, counting a border of 5 on
    // both sides: 13 + 5 puts its left edge at 18. In the other modes it starts at 5. A pressed or
    // checked button moves it by one pixel right and down. Pure red has a brightness of 0.299, and
    // the disabled look makes that 139.
    const Case cases[] = {
        {beacon::kLabelsBelow, 0, 13 + 5, -2 + 5, RGB(255, 0, 0)}, // (60 - 24 - 10) / 2
        {beacon::kLabelsBelow, CDIS_SELECTED, 13 + 5 + 1, -2 + 5 + 1, RGB(255, 0, 0)},
        {beacon::kLabelsBelow, CDIS_CHECKED, 13 + 5 + 1, -2 + 5 + 1, RGB(255, 0, 0)},
        {beacon::kLabelsNone, 0, 5, -2 + 5, RGB(255, 0, 0)},
        {beacon::kLabelsRight, CDIS_HOT, 5, -2 + 5, RGB(255, 0, 0)},         // 255 stays 255 when lifted
        {beacon::kLabelsNone, CDIS_DISABLED, 5, -2 + 5, RGB(139, 139, 139)}, // sqrt(0.299) * 255
    };
    for (const Case& c : cases)
    {
        bar.SetTextMode(c.mode);
        Surface surface(RGB(10, 20, 30));
        NMTBCUSTOMDRAW draw{};
        // The header is the first member of the structure, so its address given to OnCustomDraw is
        // also that of the whole draw record.
        draw.nmcd.hdr.code = NM_CUSTOMDRAW;
        draw.nmcd.hdc = surface.dc;
        draw.nmcd.rc = RECT{0, 10, 60, 54};
        draw.nmcd.dwItemSpec = kBack;
        draw.nmcd.uItemState = c.state;
        LRESULT answer = 0;
        // The stages come in the order the control uses. Each answer asks for the next one: first
        // a call for each item, then a call after the item is painted.
        draw.nmcd.dwDrawStage = CDDS_PREPAINT;
        bar.OnCustomDraw(&draw.nmcd.hdr, &answer);
        EXPECT_EQ(answer, CDRF_NOTIFYITEMDRAW);
        draw.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
        bar.OnCustomDraw(&draw.nmcd.hdr, &answer);
        EXPECT_EQ(answer, CDRF_NOTIFYPOSTPAINT);
        // The picture is painted in this stage, over what the control has already drawn for the
        // button.
        draw.nmcd.dwDrawStage = CDDS_ITEMPOSTPAINT;
        bar.OnCustomDraw(&draw.nmcd.hdr, &answer);
        EXPECT_EQ(answer, CDRF_SKIPDEFAULT);
        // The button's rectangle starts at x = 0 and y = 10, so only the top needs an offset. With
        // labels below and no state the corner is at (18, 13).
        const int x = c.left, y = 10 + c.top;
        EXPECT_EQ(surface.At(x, y), c.colour) << "mode " << c.mode << " state " << c.state;
        // The pixels left of and above the corner must still show the face colour, which pins the
        // picture's start to the exact pixel.
        EXPECT_EQ(surface.At(x - 1, y), RGB(10, 20, 30)) << "mode " << c.mode << " state " << c.state;
        EXPECT_EQ(surface.At(x, y - 1), RGB(10, 20, 30)) << "mode " << c.mode << " state " << c.state;
    }
    // A command without a picture paints nothing.
    Surface surface(RGB(10, 20, 30));
    NMTBCUSTOMDRAW draw{};
    draw.nmcd.hdr.code = NM_CUSTOMDRAW;
    draw.nmcd.hdc = surface.dc;
    draw.nmcd.rc = RECT{0, 10, 60, 54};
    draw.nmcd.dwItemSpec = kLong;
    draw.nmcd.dwDrawStage = CDDS_ITEMPOSTPAINT;
    LRESULT answer = 0;
    bar.OnCustomDraw(&draw.nmcd.hdr, &answer);
    // The last case left the mode at kLabelsNone, where a picture would cover x from 5 to 28 and y
    // from 13 to 36. This pixel lies inside that area, so a painted picture would be noticed.
    EXPECT_EQ(surface.At(18, 13), RGB(10, 20, 30));
}
} // namespace
} // namespace beacontest::tool_bar_test
