// The batch resize tool on pictures ImageMagick makes: Next's checks as a
// table (a percentage empty, 1, 5000, 5001; a stored width of 0 refused
// even while the percentage is chosen), the controls each fit mode leaves
// enabled, 6 x 4 inches to millimetres and back, a spin down at 0, and
// runs that write the resized pictures (identify reads their size and
// resolution) or refuse one the condition keeps out.
#include "ToolTestSupport.h"

#include "Common/foundation/SettingsKey.h"
#include "Products/Lumio/batch/tools/BatchResize.h"

namespace batch_resize_test
{
using namespace tooltest;

// Sheet() looks the wizard up by this caption, so each step in the scripts below depends on it.
const std::u16string kCaption = u"Resize Pictures";
// Control ids in the tool's dialogs. The tests reach the controls by these numbers alone, so they
// have to change together with the dialogs.
constexpr int kPercentRadio = 4336, kPixelsRadio = 4335, kPrintedRadio = 4337, kPercentEdit = 4525,
              kPixelsAspect = 4286, kPixelsFit = 4294, kPixelsWidth = 4527, kPixelsHeight = 4526, kUnitCombo = 4293,
              kPrintedWidth = 4523, kPrintedHeight = 4522, kFinishEdit = 4310;

class BatchResize : public ToolTest
{
protected:
    // Writes below productKey, the same key that Run is given, so a value has to be set before the
    // tool runs to be seen by it.
    void Set(LPCWSTR name, DWORD value) { CSettingsKey(HKEY_CURRENT_USER, productKey.c_str()).SetDWORD(name, value); }
    // A failed convert is recorded by EXPECT and the path is still returned, because ASSERT cannot
    // be used in a function that returns a value.
    std::string Make(const std::string& name, const std::string& size)
    {
        const std::string file = Path("pics/" + name);
        EXPECT_EQ(Shell("/usr/bin/convert -size " + size + " gradient:red-blue " + Quote(file)), 0);
        return file;
    }
    static HWND Sheet() { return WizardScript::Dialog(kCaption); }
    // Null while another page, or none, is showing. The steps use that as "not there yet" and
    // return false.
    static HWND SettingsPage()
    {
        HWND page = WizardScript::Page(Sheet());
        return page && GetDlgItem(page, kPercentRadio) && IsWindowVisible(page) ? page : nullptr;
    }
    // The panel (child dialog of the settings page) that has the control.
    static HWND Panel(int control)
    {
        HWND page = SettingsPage();
        // With a null parent FindWindowExW would walk the desktop's top-level windows, so the
        // search is skipped when there is no settings page. GetDlgItem sees direct children only,
        // which is why each panel is asked in turn.
        for (HWND child = page ? FindWindowExW(page, nullptr, WC_DIALOG, nullptr) : nullptr; child;
             child = FindWindowExW(page, child, WC_DIALOG, nullptr))
            if (GetDlgItem(child, control))
                return child;
        return nullptr;
    }
    // CheckDlgButton and CB_SETCURSEL change a control without notifying its dialog, so the
    // notification is sent by hand. SendMessageW returns after the handler has run, and the checks
    // that follow can read the result at once.
    static void Command(HWND dialog, int id, int code = BN_CLICKED)
    {
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
    }
    static void ChooseKind(int radio)
    {
        HWND page = SettingsPage();
        // CheckDlgButton does not clear the other buttons of a group, so all three are set before
        // the click is reported.
        for (int id : {kPercentRadio, kPixelsRadio, kPrintedRadio})
            CheckDlgButton(page, id, id == radio ? BST_CHECKED : BST_UNCHECKED);
        Command(page, radio);
    }
    // An id that the dialog lacks reads as disabled, since IsWindowEnabled returns FALSE for a
    // null handle.
    static bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }
    CDirRefTable changed, added, removed;
};

// Next: the percentage and both sizes are checked whatever kind is chosen.
TEST_F(BatchResize, checksEveryPanelOnNextWhicheverKindIsChosen)
{
    const std::string a = Make("a.jpg", "40x30");
    struct Row
    {
        const char16_t* percentage;
        DWORD storedWidth;
        const char* message; // "" when Next goes on
    } rows[] = {
        {u"", 800, "Give a percentage from 1 to 5000.|"},
        {u"1", 800, ""},
        {u"5000", 800, ""},
        {u"5001", 800, "Give a percentage from 1 to 5000.|"},
        {u"50", 0, "Give a width and a height from 1 to 20000.|"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(N(row.percentage));
        Set(u"BatchResizePixelWidth", row.storedWidth);
        // The percentage is the chosen kind in each row, so the refusal of width 0 in the last
        // row, where 50 is a valid percentage, can only come from a panel that is not in use.
        Set(u"BatchResizeOperation", kResizePercentage);
        CDirRefTable files = Entries({a});
        CBatchResize tool(&host, &changed, &added, &removed, u"Lumio.chm");
        bool movedOn = false;
        // Run returns once the sheet has closed, so the script must exist before it is called and
        // drives the wizard from inside that call.
        WizardScript script({[&] {
                                 HWND panel = Panel(kPercentEdit);
                                 if (!panel)
                                     return false;
                                 SetDlgItemTextW(panel, kPercentEdit, row.percentage);
                                 // Drops the messages of earlier rows. Left in place, they would
                                 // let the next step pass before Next was handled and would show
                                 // up in BoxTexts.
                                 boxes.clear();
                                 WizardScript::Click(Sheet(), ID_WIZNEXT);
                                 return true;
                             },
                             [&] {
                                 HWND page = WizardScript::Page(Sheet());
                                 // Waits for the outcome the row expects: another page when there
                                 // is no message, a recorded box when there is one. For "5001" the
                                 // settings page stays and a box arrives, so movedOn becomes
                                 // false.
                                 if (!page || (!*row.message && page == SettingsPage()) ||
                                     (*row.message && boxes.empty()))
                                     return false;
                                 movedOn = page != SettingsPage();
                                 EXPECT_EQ(BoxTexts(), row.message);
                                 WizardScript::Click(Sheet(), IDCANCEL);
                                 return true;
                             }});
        tool.Run(productKey, W(Path("out")), &files);
        EXPECT_TRUE(script.Finished() && !script.GaveUp()) << script.StepsDone();
        EXPECT_EQ(movedOn, *row.message == 0);
    }
}

// The pixels panel's enabled controls per fit mode and keep-aspect; the
// printed-size panel's units (6 x 4 inches are 152.4 x 101.6 mm and back)
// and a spin down at 0.
TEST_F(BatchResize, enablesTheSizesOfEachFitModeAndConvertsTheUnitsBackAndForth)
{
    const std::string a = Make("a.jpg", "40x30");
    Set(u"BatchResizeActualUnit", kUnitInches);
    CDirRefTable files = Entries({a});
    CBatchResize tool(&host, &changed, &added, &removed, u"Lumio.chm");
    WizardScript script({[&] {
        HWND pixels = Panel(kPixelsWidth);
        if (!pixels)
            return false;
        EXPECT_TRUE(win::test::SavePng(win::test::RenderWindow(Sheet()), Artifact("batch-resize-settings.png")));
        struct Row
        {
            bool aspect;
            int fit;
            // With keep-aspect on, fit 0 leaves only the width, 1 only the height, 2 and 3 both.
            // With it off both sizes are open and the fit box is closed, even at fit 1, which
            // would otherwise disable the width.
            bool width, height, fitBox;
        } rows[] = {{true, 0, true, false, true},
                    {true, 1, false, true, true},
                    {true, 2, true, true, true},
                    {true, 3, true, true, true},
                    {false, 1, true, true, false}};
        for (const Row& row : rows)
        {
            CheckDlgButton(pixels, kPixelsAspect, row.aspect ? BST_CHECKED : BST_UNCHECKED);
            SendDlgItemMessageW(pixels, kPixelsFit, CB_SETCURSEL, static_cast<WPARAM>(row.fit), 0);
            // The check box was changed without a notification of its own, so this one message has
            // to bring the panel in line with both settings.
            Command(pixels, kPixelsFit, CBN_SELCHANGE);
            EXPECT_EQ(Enabled(pixels, kPixelsWidth), row.width) << row.fit << row.aspect;
            // 4472 and 4570 follow the width's state, 4471 and 4571 the height's, and 4573 that of
            // the fit box.
            EXPECT_EQ(Enabled(pixels, 4472), row.width) << row.fit;
            EXPECT_EQ(Enabled(pixels, 4570), row.width) << row.fit;
            EXPECT_EQ(Enabled(pixels, kPixelsHeight), row.height) << row.fit << row.aspect;
            EXPECT_EQ(Enabled(pixels, 4471), row.height) << row.fit;
            EXPECT_EQ(Enabled(pixels, 4571), row.height) << row.fit;
            EXPECT_EQ(Enabled(pixels, kPixelsFit), row.fitBox) << row.fit << row.aspect;
            EXPECT_EQ(Enabled(pixels, 4573), row.fitBox) << row.fit << row.aspect;
        }
        ChooseKind(kPrintedRadio);
        // Panel goes by the control and not by visibility, so the panel is found even if the
        // switch failed; the next two checks test the switch itself.
        HWND printed = Panel(kPrintedWidth);
        EXPECT_TRUE(IsWindowVisible(printed));
        EXPECT_FALSE(IsWindowVisible(pixels));
        // The test stores a unit but no printed size, so 6 and 4 are the values the tool starts
        // with.
        EXPECT_EQ(TextOf(GetDlgItem(printed, kPrintedWidth)), u"6");
        EXPECT_EQ(TextOf(GetDlgItem(printed, kPrintedHeight)), u"4");
        // The unit constant doubles as the list index, so the order of the combo's entries must
        // match the constants.
        SendDlgItemMessageW(printed, kUnitCombo, CB_SETCURSEL, kUnitMillimetres, 0);
        Command(printed, kUnitCombo, CBN_SELCHANGE);
        // An inch is 25.4 mm: 6 x 25.4 = 152.4 and 4 x 25.4 = 101.6. Going back must give plain
        // "6" and "4" with no rounding remainder.
        EXPECT_EQ(TextOf(GetDlgItem(printed, kPrintedWidth)), u"152.4");
        EXPECT_EQ(TextOf(GetDlgItem(printed, kPrintedHeight)), u"101.6");
        SendDlgItemMessageW(printed, kUnitCombo, CB_SETCURSEL, kUnitInches, 0);
        Command(printed, kUnitCombo, CBN_SELCHANGE);
        EXPECT_EQ(TextOf(GetDlgItem(printed, kPrintedWidth)), u"6");
        EXPECT_EQ(TextOf(GetDlgItem(printed, kPrintedHeight)), u"4");
        // The spins step by 0.01; at 0 a step down stays at 0.
        NMUPDOWN down{{GetDlgItem(printed, 4469), 4469, static_cast<UINT>(UDN_DELTAPOS)}, 0, -1};
        // The notification carries position 0 and delta -1, yet the result is 6 - 0.01 = 5.99, so
        // the step is taken from the number in the edit and not from the spin's position.
        SendMessageW(printed, WM_NOTIFY, 4469, reinterpret_cast<LPARAM>(&down));
        EXPECT_EQ(TextOf(GetDlgItem(printed, kPrintedWidth)), u"5.99");
        SetDlgItemTextW(printed, kPrintedWidth, u"0");
        SendMessageW(printed, WM_NOTIFY, 4469, reinterpret_cast<LPARAM>(&down));
        EXPECT_EQ(TextOf(GetDlgItem(printed, kPrintedWidth)), u"0");
        WizardScript::Click(Sheet(), IDCANCEL);
        return true;
    }});
    EXPECT_EQ(tool.Run(productKey, W(Path("out")), &files), IDCANCEL);
    EXPECT_TRUE(script.Finished() && !script.GaveUp()) << script.StepsDone();
}

// Runs through the wizard: 50 % beside the sources as "_resized"; a
// printed size of 2 x 1 inches at 72 pixels per inch fitted inside (a
// 4:3 picture becomes 96 x 72 at 72 dpi); only-reduce refusing a picture
// that would grow (its line on the finish page, nothing written).
TEST_F(BatchResize, writesTheResizedPicturesAndRefusesOneTheConditionKeepsOut)
{
    const std::string a = Make("a.jpg", "400x300"), b = Make("b.png", "120x80");
    // Runs the wizard on the stored settings without touching a control, so each call is governed
    // by the Set lines before it.
    const auto run = [&](std::vector<std::string> paths, std::u16string* errors) {
        CDirRefTable files = Entries(paths);
        CBatchResize tool(&host, &changed, &added, &removed, u"Lumio.chm");
        WizardScript script({[&] {
                                 if (!SettingsPage())
                                     return false;
                                 WizardScript::Click(Sheet(), ID_WIZNEXT);
                                 return true;
                             },
                             [&] {
                                 HWND sheet = Sheet();
                                 HWND finish = sheet ? GetDlgItem(sheet, ID_WIZFINISH) : nullptr;
                                 // The sheet can hold the Finish button while it is hidden or
                                 // disabled; only a visible and enabled one means the run has
                                 // ended.
                                 if (!finish || !IsWindowVisible(finish) || !IsWindowEnabled(finish))
                                     return false;
                                 HWND page = WizardScript::Page(sheet);
                                 // Without this edit *errors keeps its former value, so the runs
                                 // that expect no errors have to come before the one that fills
                                 // it.
                                 if (page && GetDlgItem(page, kFinishEdit))
                                     *errors = TextOf(GetDlgItem(page, kFinishEdit));
                                 WizardScript::Click(sheet, ID_WIZFINISH);
                                 return true;
                             }});
        EXPECT_EQ(tool.Run(productKey, W(Path("out")), &files), ID_WIZFINISH);
        EXPECT_TRUE(script.Finished() && !script.GaveUp()) << script.StepsDone();
    };
    std::u16string errors;
    Set(u"BatchResizeOperation", kResizePercentage);
    Set(u"BatchResizePercent", 50);
    run({a, b}, &errors);
    EXPECT_EQ(errors, u"");
    EXPECT_EQ(PeerText("/usr/bin/identify -format '%m %w %h' " + Quote(Path("pics/a_resized.jpg"))), "JPEG 200 150");
    EXPECT_EQ(PeerText("/usr/bin/identify -format '%m %w %h' " + Quote(Path("pics/b_resized.png"))), "PNG 60 40");
    EXPECT_EQ(Names(added), "a_resized.jpg b_resized.png ");

    Set(u"BatchResizeOperation", kResizePrinted);
    Set(u"BatchResizeActualUnit", kUnitInches);
    Set(u"BatchResizeActualResolution", 0);
    // The printed sizes are stored as the raw bytes of a double, so they need variables whose
    // address can be passed.
    const double two = 2.0, one = 1.0;
    CSettingsKey key(HKEY_CURRENT_USER, productKey.c_str());
    key.SetBinary(u"BatchResizeActualWidth", &two, sizeof two);
    key.SetBinary(u"BatchResizeActualHeight", &one, sizeof one);
    // a_resized.jpg is still there from the first run at 200 x 150, so the size read below shows
    // that it was replaced.
    Set(u"BatchResizeOverwrite", 2); // replace
    run({a}, &errors);
    EXPECT_EQ(errors, u"");
    // 2 x 1 inches at 72 pixels per inch is a box of 144 x 72. The height limits 400 x 300: 72 /
    // 300 = 0.24, and 400 x 0.24 = 96. The -units option makes identify give the resolution per
    // inch.
    EXPECT_EQ(PeerText("/usr/bin/identify -units PixelsPerInch -format '%w %h %x' " + Quote(Path("pics/a_resized.jpg"))),
              "96 72 72");

    Set(u"BatchResizeOperation", kResizePixels);
    Set(u"BatchResizePixelWidth", 800);
    Set(u"BatchResizePixelHeight", 600);
    // Fitting 120 x 80 to 800 x 600 would enlarge it more than six times, which this condition
    // rules out.
    Set(u"BatchResizeResize", kOnlyReduce);
    // The first run wrote this file; unless it is removed, its existence afterwards would say
    // nothing about the refused run.
    fs::remove(Path("pics/b_resized.png"));
    run({b}, &errors);
    // A refused picture does not fail the run: it still ends with ID_WIZFINISH, and the refusal is
    // one line of file name and reason.
    EXPECT_EQ(errors, u"b.png : The picture would get larger.\r\n");
    EXPECT_FALSE(fs::exists(Path("pics/b_resized.png")));
}
} // namespace batch_resize_test
