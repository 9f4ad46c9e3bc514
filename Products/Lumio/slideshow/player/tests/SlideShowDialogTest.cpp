// The slide-show settings dialog run modally as a user meets it: its pages
// (the viewer's without the file source), the preview playing only while
// its page is shown and falling back to the simple presenter where no
// device can be made, the transition ticks and their buttons, the delay
// kept within 1 to 30 (and refused empty), the save box, Cancel, the
// display modes' texts and the file-source page of every kind of selection.
// Renders go to build/test-artifacts/slide-show-dialog-*.png.
#include "Products/Lumio/slideshow/player/OldSlideShow.h"
#include "Products/Lumio/slideshow/player/SlideShowDlg.h"
#include "Products/Lumio/slideshow/player/tests/PlayerTestSupport.h"
#include "Products/Lumio/viewer/tests/DialogDriver.h"

#include "Platform/present/PresentHarness.h"
#include "Platform/win32/Registry.h"
#include "Platform/win32/tests/RegistryTestSupport.h"
#include "Platform/windows/CommonControls.h"
#include "Platform/windows/HtmlHelp.h"
#include "Platform/windows/ListView.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/TestHarness.h"

#include <functional>
#include <map>

namespace slide_show_dialog_test
{
using player_test::W;
// The path is relative to HKEY_CURRENT_USER, where StoredDword opens it. The section handed to
// CSlideShowOptions becomes a prefix of the value names under this key, so the delay of section
// SlideShow is read back as SlideShowDelay.
constexpr const char16_t* kKey = u"Software\\Vor Systems\\Lumio\\120";

// A presenter that only answers the dialog's questions.
class QuietPresenter : public CSlideShow
{
public:
    // Neither creation call makes a window, both just return 0, so the tests take the preview they
    // look at from BasicPage().GetPreview() and not from this object.
    int CreatePreview(CWnd*, RECT, UINT, int) override { return 0; }
    int CreateFullScreen(CWnd*, int) override { return 0; }
    int GetMaxCacheSize() override { return 50; }
};

// Expected texts come from the string resources instead of being spelled out, so the checks hold
// whatever wording is loaded. LoadStringW returns the number of characters copied, at most 511
// here, and 0 for an id it does not find, which gives an empty string.
std::u16string Text(UINT id)
{
    WCHAR buffer[512] = {};
    const int n = LoadStringW(AfxGetResourceHandle(), id, buffer, 512);
    return std::u16string(buffer, n > 0 ? size_t(n) : 0);
}

std::u16string WindowText(HWND w)
{
    // The zeroed buffer makes a window without text, or a handle the call fails on, read as an
    // empty string. Longer texts are cut at 511 characters.
    WCHAR buffer[512] = {};
    GetWindowTextW(w, buffer, 512);
    return buffer;
}

bool Ticked(HWND list, int row)
{
    // A list view with check boxes keeps the tick as a state image number in bits 12 to 15: 1 is
    // unticked, 2 is ticked. A ticked row answers 0x2000, and 0x2000 >> 12 is 2.
    return (SendMessageW(list, LVM_GETITEMSTATE, WPARAM(row), LVIS_STATEIMAGEMASK) >> 12) == 2;
}

void Click(HWND page, UINT id)
{
    // This sends the notification a button gives its parent, without pressing the button.
    // SendMessageW returns after the page has handled it, so the result can be read on the next
    // line. A disabled button would be "clicked" just the same, so the enabled state has to be
    // checked separately.
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page, int(id))));
}

// Fixture for tests that run real modal dialogs. Message boxes are answered with IDOK and their
// texts kept in `told`, so a refusal can be checked afterwards and does not wait for a user.
class SlideShowDialog : public lumiotest::FreshRegistry
{
protected:
    static void SetUpTestSuite() { player_test::LoadProgram(); }
    void SetUp() override
    {
        // The base is set up first and torn down last, so the answerer is put in and taken out
        // while the test's registry is in place.
        FreshRegistry::SetUp();
        previousAnswerer = win::SetMessageBoxAnswerer([this](const win::MessageBoxRequest& r) {
            told.push_back(r.text);
            return IDOK;
        });
    }
    void TearDown() override
    {
        // The answerer's lambda captures this fixture, so it has to be taken out before the
        // fixture is destroyed; a later message box would otherwise write to a dead `told`.
        win::SetMessageBoxAnswerer(previousAnswerer);
        // Device refusal outlasts the test that turned it on. Lifting it here covers a test that
        // ends early as well, so the next one starts with devices allowed.
        present::test::RefuseDeviceCreation(false);
        FreshRegistry::TearDown();
    }
    // Runs the dialog; `act` works on it once it shows and ends it.
    INT_PTR Run(CSlideShowDlg& dialog, std::function<void(HWND)> act)
    {
        // This differs from IDOK (1) and IDCANCEL (2), so an answer that was never given cannot
        // pass for either.
        INT_PTR answer = -1;
        // DoModal returns only once the dialog has ended, so `act` must issue the command that
        // closes it. For the same reason `act` may capture the test's locals by reference: they
        // outlive the modal loop.
        viewertest::WithDialog(CSlideShowDlg::kSave, std::move(act), [&] { answer = dialog.DoModal(); });
        return answer;
    }
    static void Save(HWND dialog, const std::string& name)
    {
        // The window has to be rendered while it still exists, so the tests call this before
        // posting the command that ends the dialog. A picture that cannot be written fails the
        // test but does not stop it.
        EXPECT_TRUE(win::test::SavePng(win::test::RenderWindow(dialog),
                                       present_test::ArtifactFolder() + "/slide-show-dialog-" + name + ".png"));
    }
    // Reads a value with plain registry calls, past CSlideShowOptions, to show what was really
    // stored. A missing key and a missing value both give `missing`, so a test can also prove that
    // nothing was written.
    DWORD StoredDword(const char16_t* name, DWORD missing = 0xFFFFFFFF)
    {
        win32::CloseRegistryHives();
        HKEY key = nullptr;
        DWORD value = missing, size = sizeof value, type = 0;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key) == ERROR_SUCCESS)
        {
            // `size` goes in as 4, the room in `value`. A longer value fails with ERROR_MORE_DATA
            // and leaves the buffer undefined, which is why `value` is set back to `missing` on
            // failure.
            if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS)
                value = missing;
            RegCloseKey(key);
        }
        return value;
    }
    win::MessageBoxAnswerer previousAnswerer;
    std::vector<std::u16string> told;
    // The dialogs get this object's address. As a member it outlives the dialogs made in a test's
    // body.
    QuietPresenter presenter;
};

// The browser's dialog has four pages and opens on the basic one (or on the
// file source when asked); the viewer's has no file source. The preview
// plays while the basic page shows and stops when another one does.
TEST_F(SlideShowDialog, showsItsPagesAndPlaysThePreviewOnlyOnItsPage)
{
    struct Case
    {
        const char* what;
        bool viewer, sourceFirst;
        int pages;
        // The file source, where present, is page 0 and pushes the basic page to 1. Without it the
        // basic page is 0, so the viewer's dialog opens on 0 although it shows the same page as
        // the browser's.
        int active; // index of the active page
    };
    const Case cases[] = {
        {"browser", false, false, 4, 1},
        {"browser asking", false, true, 4, 0},
        {"viewer", true, false, 3, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CSlideShowOptions settings(kKey, u"SlideShow");
        CSlideShowDlg dialog({.presenter = &presenter});
        dialog.SetOptions(settings);
        dialog.SetSelection(CDirRefTable(), /*fromViewer=*/c.viewer);
        if (c.viewer)
            dialog.HideSourcePage();
        if (c.sourceFirst)
            dialog.ShowSourcePageFirst();
        // The page and playing results start at -1, which no case expects, so a check fails if the
        // lambda never reached its line. The playing states are ints for that reason: -1 is not
        // asked, 0 stopped, 1 playing.
        int pages = 0, active = -1, playingShown = -1, playingHidden = -1, playingBack = -1;
        bool theme = false;
        const INT_PTR answer = Run(dialog, [&](HWND shown) {
            CPropertySheet& sheet = dialog.Sheet();
            pages = sheet.GetPageCount();
            // The active page is read before the test switches pages itself; after SetActivePage
            // the opening page could no longer be told.
            active = sheet.GetActiveIndex();
            const int basic = c.viewer ? 0 : 1;
            // The "browser asking" case opens on page 0, so the basic page must be brought up
            // before its preview and its display-mode box are asked about. IsWindowVisible is
            // false for a control whose page is hidden.
            sheet.SetActivePage(basic);
            CSlideShow* preview = dialog.BasicPage().GetPreview();
            ASSERT_NE(preview, nullptr);
            theme = IsWindowVisible(GetDlgItem(dialog.BasicPage().GetSafeHwnd(), CSlideShowBasicPage::kTheme));
            playingShown = preview->IsPlaying();
            if (!c.viewer && !c.sourceFirst)
            {
                // The preview's first picture drawn (its sky's blue), then the dialog saved.
                EXPECT_TRUE(win::test::PumpUntil([&] {
                    // The probe is the pixel in the middle of the row four below the top edge, for
                    // example x = 100 in a picture 200 wide. The width is tested first so that an
                    // empty render is never indexed. Polling is needed because the first picture
                    // need not be there as soon as the page shows.
                    const win::test::Image shot = win::test::RenderWindow(preview->GetSafeHwnd());
                    return shot.width > 0 && GetBValue(shot.At(shot.width / 2, 4)) > 150;
                })) << "the preview showed nothing";
                Save(shown, "basic");
            }
            // The advanced page follows the basic one in both variants, at 2 in the browser's
            // dialog and 1 in the viewer's. The preview pointer is kept across the switches, so it
            // is the same object that stops and plays again.
            sheet.SetActivePage(basic + 1);
            playingHidden = preview->IsPlaying();
            if (!c.viewer && !c.sourceFirst)
                Save(shown, "advanced");
            sheet.SetActivePage(basic);
            playingBack = preview->IsPlaying();
            // Posted, not sent, so the lambda can return before the dialog handles the command and
            // goes away.
            PostMessageW(shown, WM_COMMAND, IDCANCEL, 0);
        });
        EXPECT_EQ(answer, IDCANCEL);
        EXPECT_EQ(pages, c.pages);
        EXPECT_EQ(active, c.active);
        EXPECT_TRUE(theme);
        EXPECT_EQ(playingShown, 1);
        EXPECT_EQ(playingHidden, 0);
        EXPECT_EQ(playingBack, 1);
    }
}

// Where no device can be made the preview is the simple presenter's, for
// the rest of the dialog: no display modes, the transition list taller.
TEST_F(SlideShowDialog, fallsBackToTheSimplePreviewWhereNoDeviceCanBeMade)
{
    // Refusal must be on before the dialog runs, since the page settles on its presenter while it
    // is being shown.
    present::test::RefuseDeviceCreation(true);
    CSlideShowOptions settings(kKey, u"SlideShow");
    CSlideShowDlg dialog({.presenter = &presenter});
    dialog.SetOptions(settings);
    dialog.HideSourcePage();
    // Each flag starts at the opposite of what is expected, so a lambda that did not run fails the
    // checks instead of passing them.
    bool simple = false, themeShown = true, themeLabelShown = true, playing = false;
    RECT list{}, listD3D{};
    Run(dialog, [&](HWND shown) {
        const HWND page = dialog.BasicPage().GetSafeHwnd();
        // dynamic_cast gives null for a null pointer too, so `simple` is true only if there is a
        // preview and it is a COldSlideShow.
        simple = dynamic_cast<COldSlideShow*>(dialog.BasicPage().GetPreview()) != nullptr;
        playing = dialog.BasicPage().GetPreview() && dialog.BasicPage().GetPreview()->IsPlaying();
        themeShown = IsWindowVisible(GetDlgItem(page, CSlideShowBasicPage::kTheme));
        themeLabelShown = IsWindowVisible(GetDlgItem(page, CSlideShowBasicPage::kThemeLabel));
        GetWindowRect(GetDlgItem(page, CSlideShowBasicPage::kTransitions), &list);
        Save(shown, "fallback");
        PostMessageW(shown, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_TRUE(simple);
    EXPECT_TRUE(playing);
    // Asked after the dialog has closed: the page object belongs to `dialog` and keeps its state
    // once its window is gone.
    EXPECT_FALSE(dialog.BasicPage().IsDirect3D());
    EXPECT_FALSE(themeShown);
    EXPECT_FALSE(themeLabelShown);
    // The same list with a device, for its height.
    present::test::RefuseDeviceCreation(false);
    // A new dialog is needed, because the first one stays with the simple presenter even after
    // devices are allowed again.
    CSlideShowDlg withDevice({.presenter = &presenter});
    withDevice.SetOptions(settings);
    withDevice.HideSourcePage();
    Run(withDevice, [&](HWND shown) {
        GetWindowRect(GetDlgItem(withDevice.BasicPage().GetSafeHwnd(), CSlideShowBasicPage::kTransitions), &listD3D);
        PostMessageW(shown, WM_COMMAND, IDCANCEL, 0);
    });
    // Both rectangles are in screen coordinates and the two dialogs need not open at the same
    // place, so only the heights are compared.
    EXPECT_GT(list.bottom - list.top, listD3D.bottom - listD3D.top);
}

// Ticks and their buttons: one transition ticked at first (the default),
// tick all, clear all; the saved list is then empty and "TransCount" 0.
TEST_F(SlideShowDialog, ticksDriveItsButtonsAndAnEmptyListIsStored)
{
    CSlideShowOptions settings(kKey, u"SlideShow");
    CSlideShowDlg dialog({.presenter = &presenter});
    dialog.SetOptions(settings);
    dialog.HideSourcePage();
    // One snapshot of the list and its two buttons. Three are taken: at first, after tick all and
    // after clear all.
    struct Seen
    {
        int ticked;
        bool clearEnabled, tickEnabled;
    };
    std::vector<Seen> seen;
    int rows = 0;
    Run(dialog, [&](HWND shown) {
        const HWND page = dialog.BasicPage().GetSafeHwnd();
        const HWND list = GetDlgItem(page, CSlideShowBasicPage::kTransitions);
        rows = int(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
        // Counts the ticked rows anew each time, a ticked row adding 1 and an unticked one 0. The
        // row count is taken once beforehand, since ticking adds and removes no rows.
        auto look = [&] {
            int ticked = 0;
            for (int i = 0; i < rows; ++i)
                ticked += Ticked(list, i);
            // The != 0 turns the BOOL into a bool; brace initialisation would refuse the narrowing
            // from int.
            seen.push_back({ticked, IsWindowEnabled(GetDlgItem(page, CSlideShowBasicPage::kClearAll)) != 0,
                            IsWindowEnabled(GetDlgItem(page, CSlideShowBasicPage::kTickAll)) != 0});
        };
        look();
        Click(page, CSlideShowBasicPage::kTickAll);
        look();
        Click(page, CSlideShowBasicPage::kClearAll);
        look();
        PostMessageW(shown, WM_COMMAND, IDOK, 0);
    });
    ASSERT_EQ(seen.size(), 3u);
    // With more than two rows, one ticked and all ticked are different states. In a list of a
    // single row, the first snapshot would already look like the second, and tick all could not be
    // expected to be enabled.
    EXPECT_GT(rows, 2);
    EXPECT_EQ(seen[0].ticked, 1);
    EXPECT_TRUE(seen[0].clearEnabled);
    EXPECT_TRUE(seen[0].tickEnabled);
    EXPECT_EQ(seen[1].ticked, rows);
    EXPECT_TRUE(seen[1].clearEnabled);
    EXPECT_FALSE(seen[1].tickEnabled);
    EXPECT_EQ(seen[2].ticked, 0);
    EXPECT_FALSE(seen[2].clearEnabled);
    EXPECT_TRUE(seen[2].tickEnabled);
    EXPECT_TRUE(dialog.BasicPage().GetTransitions().empty());
    // `settings` is still alive, so it has to be told to store its values before the registry is
    // read; otherwise that would wait for its destructor.
    settings.Save();
    EXPECT_EQ(StoredDword(u"SlideShowTransCount"), 0u);
}

// The delay field keeps 1 to 30: 45 shows 30, 0 shows 1, and an empty field
// is refused with text 39 (the dialog stays until a delay is typed).
TEST_F(SlideShowDialog, keepsTheDelayWithinItsBoundsAndRefusesAnEmptyOne)
{
    CSlideShowOptions settings(kKey, u"SlideShow");
    CSlideShowDlg dialog({.presenter = &presenter});
    dialog.SetOptions(settings);
    dialog.HideSourcePage();
    struct Typed
    {
        const char16_t* text;
        int delay;
        const char16_t* shown;
    };
    // One value above the range, one below it and one inside, which must come through as typed.
    const Typed typed[] = {{u"45", 30, u"30"}, {u"0", 1, u"1"}, {u"12", 12, u"12"}};
    std::vector<std::pair<int, std::u16string>> seen;
    std::vector<int> spin;
    bool stayed = false;
    std::u16string first;
    int firstSpin = 0;
    const INT_PTR answer = Run(dialog, [&](HWND shown) {
        const HWND page = dialog.BasicPage().GetSafeHwnd();
        const HWND field = GetDlgItem(page, CSlideShowBasicPage::kDelay);
        first = WindowText(field);
        // The up-down control keeps a position of its own, so it is asked separately from the
        // field's text to prove that the two agree.
        firstSpin = int(SendDlgItemMessageW(page, CSlideShowBasicPage::kDelaySpin, UDM_GETPOS32, 0, 0));
        for (const Typed& t : typed)
        {
            // An edit control notifies its parent during this call, so the page has already
            // corrected the text when the next line reads it: after "45" the field reads "30" and
            // GetDelay gives 30.
            SetWindowTextW(field, t.text);
            seen.emplace_back(dialog.BasicPage().GetDelay(), WindowText(field));
            spin.push_back(int(SendDlgItemMessageW(page, CSlideShowBasicPage::kDelaySpin, UDM_GETPOS32, 0, 0)));
        }
        SetWindowTextW(field, u"");
        // Sent, not posted, so the refusal and its message box, answered by the fixture, are over
        // before `stayed` is worked out.
        SendMessageW(shown, WM_COMMAND, IDOK, 0); // refused: the dialog stays
        // Staying means three things: the window still exists, it is still visible, and the focus
        // is in the delay field, ready for a new number.
        stayed = IsWindow(shown) && IsWindowVisible(shown) && GetFocus() == field;
        SetWindowTextW(field, u"7");
        PostMessageW(shown, WM_COMMAND, IDOK, 0);
    });
    // The stored delay at first.
    EXPECT_EQ(first, u"9");
    // Nothing was stored before, so this is the first-run delay, and the spin control starts from
    // it too.
    EXPECT_EQ(firstSpin, 9);
    ASSERT_EQ(seen.size(), std::size(typed));
    for (size_t i = 0; i < std::size(typed); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].first, typed[i].delay);
        EXPECT_EQ(seen[i].second, typed[i].shown);
        EXPECT_EQ(spin[i], typed[i].delay);
    }
    // Exactly one message in all: 45 and 0 are corrected silently, and only the empty field is
    // refused aloud.
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], Text(CSlideShowDlg::kTextEmptyDelay));
    EXPECT_TRUE(stayed);
    EXPECT_EQ(answer, IDOK);
    EXPECT_EQ(settings.GetDelay(), 7);
}

// With the save box off, OK leaves the settings as they were while the
// pages keep the changed values the show starts from; Cancel writes
// nothing either.
TEST_F(SlideShowDialog, writesTheSettingsOnlyOnOkWithItsSaveBoxTicked)
{
    struct Case
    {
        const char* what;
        bool untickSave;
        UINT end;
        // What the settings must hold afterwards: 5 is the delay typed in the dialog, 9 the one
        // stored before it.
        int stored;
    };
    const Case cases[] = {
        {"saved", false, IDOK, 5},
        {"save off", true, IDOK, 9},
        {"cancelled", false, IDCANCEL, 9},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        {
            // This object's destructor stores the 9 at the end of its block. Each case needs it,
            // because the "saved" case leaves 5 in the registry and the next one would start from
            // that.
            CSlideShowOptions before(kKey, u"SlideShow");
            before.SetDelay(9);
        }
        {
            CSlideShowOptions settings(kKey, u"SlideShow");
            CSlideShowDlg dialog({.presenter = &presenter});
            dialog.SetOptions(settings);
            dialog.HideSourcePage();
            Run(dialog, [&](HWND shown) {
                SetWindowTextW(GetDlgItem(dialog.BasicPage().GetSafeHwnd(), CSlideShowBasicPage::kDelay), u"5");
                // BM_SETCHECK raises no BN_CLICKED, so the dialog can learn of the cleared box
                // only by reading it when OK comes.
                if (c.untickSave)
                    SendDlgItemMessageW(shown, CSlideShowDlg::kSave, BM_SETCHECK, BST_UNCHECKED, 0);
                PostMessageW(shown, WM_COMMAND, c.end, 0);
            });
            EXPECT_EQ(dialog.BasicPage().GetDelay(), 5); // what a show would take
            // With the save box off or on Cancel, the settings object itself must still hold 9,
            // although the page answers 5.
            EXPECT_EQ(settings.GetDelay(), c.stored);
        } // the settings store what they hold
        // Read after the block, so that the settings' destructor has run: it must write back 9 in
        // the two cases that do not save.
        EXPECT_EQ(StoredDword(u"SlideShowDelay"), DWORD(c.stored));
    }
}

// The display-mode texts give their numbers to the preview at once, and
// the chosen text is stored (four pictures is mode 3, the collage 4).
TEST_F(SlideShowDialog, givesThePreviewTheDisplayModeChosen)
{
    struct Case
    {
        UINT text;
        int mode;
    };
    const Case cases[] = {{CSlideShowOptions::kTextThemeFourPictures, kDisplayFourPictures},
                          {CSlideShowOptions::kTextThemeCollage, kDisplayCollage},
                          {CSlideShowOptions::kTextThemePanAndZoom, kDisplayPanAndZoom}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        CSlideShowOptions settings(kKey, u"SlideShow");
        CSlideShowDlg dialog({.presenter = &presenter});
        dialog.SetOptions(settings);
        dialog.HideSourcePage();
        int previewMode = -1;
        Run(dialog, [&](HWND shown) {
            const HWND page = dialog.BasicPage().GetSafeHwnd();
            const HWND combo = GetDlgItem(page, CSlideShowBasicPage::kTheme);
            const std::u16string text = Text(c.text);
            // A start of -1 searches the whole list, and the match is on the beginning of an
            // entry. Selecting by message sends no CBN_SELCHANGE, so the notification is sent by
            // hand on the next line; without it the page would not hear of the choice.
            SendMessageW(combo, CB_SELECTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(text.c_str()));
            SendMessageW(page, WM_COMMAND, MAKEWPARAM(CSlideShowBasicPage::kTheme, CBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(combo));
            // Read while the dialog is still open and before OK, which shows that the preview
            // follows the choice itself and not the saving.
            previewMode = dialog.BasicPage().GetPreview()->GetDisplayMode();
            PostMessageW(shown, WM_COMMAND, IDOK, 0);
        });
        EXPECT_EQ(previewMode, c.mode);
        EXPECT_EQ(dialog.BasicPage().GetDisplayMode(), c.mode);
        // The settings keep the display mode as its text, so the number has to be derived from it
        // again, which the next line checks.
        EXPECT_EQ(settings.GetTheme(), Text(c.text));
        EXPECT_EQ(CSlideShowOptions::DisplayModeOfTheme(settings.GetTheme()), c.mode);
    }
}

// The file-source page of each kind of selection: its entries (text and
// choice), its summary, the stored choice selected, the choice and the
// don't-ask box stored on OK.
TEST_F(SlideShowDialog, offersTheFileSourcesOfEachKindOfSelection)
{
    struct Case
    {
        int situation, folders, items;
        bool basket;
        // The expected choice numbers in the order of the entries, which is not numerical: a mixed
        // selection lists 5 and 6 before 3 and 4.
        std::vector<int> choices;
        std::u16string summary;
        int selected; // the stored default's choice
    };
    // Builds an expected summary by putting each number in place of the first %d still left:
    // format(1450, {3, 1}) fills in 3, then 1. The text must hold as many %d as there are numbers,
    // since replace throws when find comes back with npos.
    const auto format = [](UINT id, std::initializer_list<int> numbers) {
        std::u16string t = Text(id);
        for (int n : numbers)
            t.replace(t.find(u"%d"), 2, W(std::to_string(n)));
        return t;
    };
    // Situation 0 appears twice, because its summary depends on the item count: none gives text
    // 1447, one gives 1448 with the number. The basket adds choice 8 at the end. The mixed case
    // passes 1 folder and 3 items, but its summary names the items first.
    const Case cases[] = {
        {0, 0, 0, false, {0, 1}, Text(1447), 0},
        {0, 0, 1, false, {0, 1}, format(1448, {1}), 0},
        {1, 0, 4, true, {0, 1, 2, 8}, format(1448, {4}), 2},
        {2, 2, 0, false, {0, 1, 3, 4}, format(1449, {2}), 3},
        {3, 1, 3, false, {0, 1, 2, 5, 6, 3, 4}, format(1450, {3, 1}), 5},
        {4, 0, 0, false, {7}, Text(1447), 7},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.situation);
        CSlideShowOptions settings(kKey, u"SlideShow");
        CSlideShowFileSelectionPage page;
        // The page is put in a bare sheet without the dialog around it, so the test does the
        // dialog's part: settings, situation and basket are given before the sheet runs, and
        // WriteSettings is called after it.
        page.TakeSettings(settings);
        page.SetSituation(c.situation, c.folders, c.items);
        page.SetBasket(c.basket);
        CPropertySheet sheet(u"Sources");
        sheet.AddPage(&page);
        std::vector<int> choices;
        std::vector<std::u16string> texts;
        std::u16string summary, description;
        // -1 is a real answer of GetChoice, for nothing selected, so "not asked" needs another
        // number.
        int selectedChoice = -2;
        viewertest::WithDialog(
            IDOK,
            [&](HWND sheetWindow) {
                const HWND shown = page.GetSafeHwnd();
                const HWND combo = GetDlgItem(shown, CSlideShowFileSelectionPage::kSource);
                const int n = int(SendMessageW(combo, CB_GETCOUNT, 0, 0));
                for (int i = 0; i < n; ++i)
                {
                    // Each entry carries its choice number as item data, because its position says
                    // nothing fixed: position 3 is choice 8 in situation 1 but choice 4 in
                    // situation 2.
                    choices.push_back(int(SendMessageW(combo, CB_GETITEMDATA, WPARAM(i), 0)));
                    WCHAR t[512] = {};
                    SendMessageW(combo, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(t));
                    texts.emplace_back(t);
                }
                summary = WindowText(GetDlgItem(shown, CSlideShowFileSelectionPage::kSummary));
                description = WindowText(GetDlgItem(shown, CSlideShowFileSelectionPage::kDescription));
                selectedChoice = page.GetChoice();
                if (c.situation == 2)
                {
                    // Another source and "do not ask again" chosen.
                    SendMessageW(combo, CB_SETCURSEL, 3, 0);
                    // Position 3 in this situation is choice 4, the selected folders with those
                    // below them. CB_SETCURSEL does not notify the parent, so the page is told by
                    // hand before its description is read again.
                    SendMessageW(shown, WM_COMMAND, MAKEWPARAM(CSlideShowFileSelectionPage::kSource, CBN_SELCHANGE),
                                 reinterpret_cast<LPARAM>(combo));
                    SendDlgItemMessageW(shown, CSlideShowFileSelectionPage::kDontAsk, BM_SETCHECK, BST_UNCHECKED, 0);
                    description = WindowText(GetDlgItem(shown, CSlideShowFileSelectionPage::kDescription));
                }
                if (c.situation == 1)
                    EXPECT_TRUE(win::test::SavePng(win::test::RenderWindow(sheetWindow),
                                                   present_test::ArtifactFolder() +
                                                       "/slide-show-dialog-sources.png"));
                PostMessageW(sheetWindow, WM_COMMAND, IDOK, 0);
            },
            [&] { sheet.DoModal(); });
        EXPECT_EQ(choices, c.choices);
        ASSERT_EQ(texts.size(), c.choices.size());
        // The texts are looked up by choice number, not by position, so an entry with the right
        // number but another choice's text fails here.
        for (size_t i = 0; i < texts.size(); ++i)
            EXPECT_EQ(texts[i], Text(CSlideShowFileSelectionPage::kChoiceTexts[c.choices[i]]));
        EXPECT_EQ(summary, c.summary);
        EXPECT_EQ(selectedChoice, c.selected);
        page.WriteSettings(settings);
        if (c.situation == 2)
        {
            EXPECT_EQ(description, Text(CSlideShowFileSelectionPage::kDescriptions[kSourceSelectedFoldersDeep]));
            // Situation 2 keeps its choice and its box in the Folder values. Choice 3 was selected
            // at first and the box's first-run value is 1, so both results come from what was
            // changed on the page.
            EXPECT_EQ(settings.GetFolder(), kSourceSelectedFoldersDeep);
            EXPECT_EQ(settings.GetFolderDontAsk(), 0);
        }
        else
            EXPECT_EQ(description, Text(CSlideShowFileSelectionPage::kDescriptions[c.selected]));
    }
    // A stored choice the situation does not offer selects nothing and is kept as -1.
    CSlideShowOptions settings(kKey, u"SlideShow");
    // Situation 0 offers choices 0 and 1 only, as the table above shows, so this stored choice has
    // no entry to select.
    settings.SetNoSel(kSourceSelectedFolders);
    CSlideShowFileSelectionPage page;
    page.TakeSettings(settings);
    page.SetSituation(0, 0, 0);
    CPropertySheet sheet(u"Sources");
    sheet.AddPage(&page);
    viewertest::WithDialog(
        IDOK, [&](HWND sheetWindow) { PostMessageW(sheetWindow, WM_COMMAND, IDOK, 0); }, [&] { sheet.DoModal(); });
    EXPECT_EQ(page.GetChoice(), -1);
    page.WriteSettings(settings);
    // The -1 replaces the choice that was stored; the page does not put the old one back.
    EXPECT_EQ(settings.GetNoSel(), -1);
}
namespace
{
// RecordHelp is a plain function and can capture nothing, so its calls are kept here, in order, as
// pairs of command and context number. The test clears the list before use.
std::vector<std::pair<UINT, DWORD_PTR>> g_help;
HWND RecordHelp(HWND, LPCWSTR, UINT command, DWORD_PTR data)
{
    g_help.emplace_back(command, data);
    return nullptr;
}
} // namespace

// The screen saver's variant: its title, its own line, no file source and
// no save box (it always saves), repeat forced on and hidden with the
// controls' hiding, the stretching of videos and the music; help 7000. The
// slide show's own dialog asks for help 6000.
TEST_F(SlideShowDialog, hasAScreenSaverVariantThatAlwaysSaves)
{
    const win::HtmlHelpHandler before = win::SetHtmlHelpHandler(RecordHelp);
    g_help.clear();
    {
        CSlideShowOptions settings(kKey, u"Nimbo");
        // Stored as off beforehand, so the 1 found later can only come from the screen saver's
        // variant.
        settings.SetRepeat(0);
        CSlideShowDlg dialog({.presenter = &presenter});
        dialog.SetOptions(settings);
        dialog.SetScreenSaverMode();
        std::u16string title;
        int pages = 0;
        bool saveShown = true, intro = true, saverIntro = false, repeatShown = true, autoHideShown = true,
             stretchVideoShown = true, musicShown = true, noteShown = false, repeatTicked = false;
        int repeatHeld = -1;
        const INT_PTR answer = Run(dialog, [&](HWND shown) {
            title = WindowText(shown);
            pages = dialog.Sheet().GetPageCount();
            saveShown = IsWindowVisible(GetDlgItem(shown, CSlideShowDlg::kSave));
            intro = IsWindowVisible(GetDlgItem(shown, CSlideShowDlg::kIntro));
            saverIntro = IsWindowVisible(GetDlgItem(shown, CSlideShowDlg::kScreenSaverIntro));
            // The note lies on the basic page, so it must be looked at before the advanced page is
            // brought up.
            noteShown = IsWindowVisible(
                GetDlgItem(dialog.BasicPage().GetSafeHwnd(), CSlideShowBasicPage::kScreenSaverNote));
            // The advanced page has to be the active one for the checks that follow. On a hidden
            // page IsWindowVisible is false for every control, and the "not shown" results would
            // prove nothing.
            dialog.Sheet().SetActivePage(1);
            const HWND advanced = dialog.AdvancedPage().GetSafeHwnd();
            repeatShown = IsWindowVisible(GetDlgItem(advanced, CSlideShowAdvancedPage::kRepeat));
            // A hidden check box still answers BM_GETCHECK, so the forced tick can be read
            // although the user does not see it.
            repeatTicked = SendDlgItemMessageW(advanced, CSlideShowAdvancedPage::kRepeat, BM_GETCHECK, 0, 0) == BST_CHECKED;
            repeatHeld = dialog.AdvancedPage().GetRepeat();
            autoHideShown = IsWindowVisible(GetDlgItem(advanced, CSlideShowAdvancedPage::kAutoHide));
            stretchVideoShown = IsWindowVisible(GetDlgItem(advanced, CSlideShowAdvancedPage::kStretchVideo));
            musicShown = IsWindowVisible(GetDlgItem(advanced, CSlideShowAdvancedPage::kMusicFolder));
            Save(shown, "screen-saver");
            // Sent, so the request is recorded before the dialog is told to end.
            SendMessageW(shown, WM_COMMAND, MAKEWPARAM(CSlideShowDlg::kHelp, BN_CLICKED), 0);
            // The save box cleared by hand still saves in this variant.
            SendDlgItemMessageW(shown, CSlideShowDlg::kSave, BM_SETCHECK, BST_UNCHECKED, 0);
            PostMessageW(shown, WM_COMMAND, IDOK, 0);
        });
        EXPECT_EQ(answer, IDOK);
        EXPECT_TRUE(told.empty()) << (told.empty() ? "" : win32::Utf16ToUtf8(told[0]));
        EXPECT_TRUE(repeatTicked);
        EXPECT_EQ(repeatHeld, 1);
        EXPECT_EQ(dialog.AdvancedPage().GetRepeat(), 1);
        EXPECT_EQ(title, Text(CSlideShowDlg::kTextScreenSaverTitle));
        EXPECT_EQ(pages, 3);
        EXPECT_FALSE(saveShown);
        EXPECT_FALSE(intro);
        EXPECT_TRUE(saverIntro);
        EXPECT_TRUE(noteShown);
        EXPECT_FALSE(repeatShown);
        EXPECT_FALSE(autoHideShown);
        EXPECT_FALSE(stretchVideoShown);
        EXPECT_FALSE(musicShown);
        EXPECT_EQ(settings.GetRepeat(), 1) << "repeat forced on and saved";
    }
    // Read after the block has ended and the settings are gone. The values carry the section's
    // name, so Nimbo's repeat is written while the slide show's does not even exist.
    EXPECT_EQ(StoredDword(u"NimboRepeat"), 1u);
    EXPECT_EQ(StoredDword(u"SlideShowRepeat"), 0xFFFFFFFFu) << "the slide show's section untouched";
    // The slide show's own dialog.
    CSlideShowOptions settings(kKey, u"SlideShow");
    CSlideShowDlg dialog({.presenter = &presenter});
    dialog.SetOptions(settings);
    Run(dialog, [&](HWND shown) {
        SendMessageW(shown, WM_COMMAND, MAKEWPARAM(CSlideShowDlg::kHelp, BN_CLICKED), 0);
        PostMessageW(shown, WM_COMMAND, IDCANCEL, 0);
    });
    // The former handler goes back before the ASSERT below, which would leave the test at once on
    // failure and keep the recorder installed.
    win::SetHtmlHelpHandler(before);
    ASSERT_EQ(g_help.size(), 2u);
    EXPECT_EQ(g_help[0], (std::pair<UINT, DWORD_PTR>{HH_HELP_CONTEXT, 7000}));
    EXPECT_EQ(g_help[1], (std::pair<UINT, DWORD_PTR>{HH_HELP_CONTEXT, 6000}));
}
// The advanced page shows the stored choices (its order's buttons set one
// by one: the check boxes' numbers lie between theirs) and OK gives them
// back unchanged.
TEST_F(SlideShowDialog, showsTheAdvancedChoicesAsStoredAndKeepsThem)
{
    CSlideShowOptions settings(kKey, u"SlideShow");
    // Neighbouring choices get different values, so controls mixed up with one another would show.
    // Repeat and the direction also differ from their first-run values, 1 and 0.
    settings.SetStretchImages(1);
    settings.SetStretchVideo(0);
    settings.SetAutoHide(1);
    settings.SetRepeat(0);
    settings.SetDirection(kPlayRandom);
    CSlideShowDlg dialog({.presenter = &presenter});
    dialog.SetOptions(settings);
    dialog.HideSourcePage();
    std::map<UINT, bool> ticked;
    Run(dialog, [&](HWND shown) {
        dialog.Sheet().SetActivePage(1);
        const HWND advanced = dialog.AdvancedPage().GetSafeHwnd();
        // Both order buttons are read: the random one must be ticked and the forward one not,
        // since only one of them may be set.
        for (UINT id : {CSlideShowAdvancedPage::kStretchImages, CSlideShowAdvancedPage::kStretchVideo,
                        CSlideShowAdvancedPage::kAutoHide, CSlideShowAdvancedPage::kRepeat,
                        CSlideShowAdvancedPage::kForward, CSlideShowAdvancedPage::kRandom})
            ticked[id] = SendDlgItemMessageW(advanced, int(id), BM_GETCHECK, 0, 0) == BST_CHECKED;
        PostMessageW(shown, WM_COMMAND, IDOK, 0);
    });
    EXPECT_TRUE(ticked[CSlideShowAdvancedPage::kStretchImages]);
    EXPECT_FALSE(ticked[CSlideShowAdvancedPage::kStretchVideo]);
    EXPECT_TRUE(ticked[CSlideShowAdvancedPage::kAutoHide]);
    EXPECT_FALSE(ticked[CSlideShowAdvancedPage::kRepeat]);
    EXPECT_FALSE(ticked[CSlideShowAdvancedPage::kForward]);
    EXPECT_TRUE(ticked[CSlideShowAdvancedPage::kRandom]);
    EXPECT_EQ(settings.GetStretchImages(), 1);
    EXPECT_EQ(settings.GetAutoHide(), 1);
    EXPECT_EQ(settings.GetRepeat(), 0);
    // The dialog was ended with OK and its save box left alone, so these values have been through
    // the page and back and were not merely left untouched.
    EXPECT_EQ(settings.GetDirection(), kPlayRandom);
}
} // namespace slide_show_dialog_test
