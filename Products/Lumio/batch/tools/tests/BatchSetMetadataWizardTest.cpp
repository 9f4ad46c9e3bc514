// The set-metadata wizard on camera JPEGs: it opens on the tab remembered
// in "LastTab" (the catalog tab without one, or for an IPTC page when IPTC
// is not offered; the IPTC keywords sub-page with it), has three tabs
// without IPTC with the advanced tab third, shows in its preview what each
// file will get as the fields change, and runs the files through its
// progress page to the finish page, whose text is the finished run's.
// Templates: one saved under another letter case replaces the one there
// after the question; deleting the first loads the new first; Reset. The
// categories field reports a burst of keys once, half a second after the
// last (test clock); the number fields' character rules; the stored-text
// editor stops at 20; a date taken from another field shows that field in
// its place; Escape closes; the run's results 1, 2 and 4 routed; what was
// written is read back by exiftool and exiv2.
#include "ToolTestSupport.h"

#include "Common/foundation/SettingsKey.h"
#include "Common/items/DataManager.h"
#include "Common/metadata/MetadataHandler.h"
#include "Platform/windows/CommonControls.h"
#include "Platform/windows/ListView.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/batch/tools/BatchSetMetadataWizard.h"

#include <sys/stat.h>

namespace batch_set_metadata_wizard_test
{
using namespace tooltest;

// The pictures are read from an installed Go package's sample folder; where that folder is absent,
// fs::copy_file throws and a test that copies from it fails before its wizard opens.
const std::string kSamples = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/";
const std::u16string kCaption = u"Set Metadata";
// Dialog control ids, which have to match those in the wizard's dialogs. The captions are two
// different controls: kCaptionEdit here, and 4378, written out in the tests, whose text ends up in
// IPTC:Caption-Abstract.
constexpr int kOuterTab = 4433, kInnerTab = 4425, kPreview = 4322, kFieldCombo = 4312;
constexpr int kTemplateCombo = 4456, kNewButton = 4450, kDeleteButton = 4370, kResetButton = 666, kTemplateName = 4324;
constexpr int kCaptionEdit = 4350, kCategoriesEdit = 4432, kPixelXEdit = 4441, kTakenPicker = 4361, kTakenLabel = 4363;
constexpr int kStoredEdit = 4454, kStoredList = 4455, kStoredAdd = 4347, kFinishEdit = 4310, kWriterEdit = 4428;

// Fixture whose window lookups are all static and keep no handle: each one searches afresh and
// returns null while its window is not there. The script steps depend on that, since they run
// inside tool.Run and may come before a page exists; on null they return false and wait for a
// later turn.
class BatchSetMetadataWizard : public ToolTest
{
protected:
    static HWND Sheet() { return WizardScript::Dialog(kCaption); }
    // The main page is told from the progress and finish pages by the preview control on it, and
    // it must also be visible. Null therefore means "not on the main page now", which the steps
    // use as their signal to wait.
    static HWND MainPage()
    {
        HWND page = WizardScript::Page(Sheet());
        return page && GetDlgItem(page, kPreview) && IsWindowVisible(page) ? page : nullptr;
    }
    // The child dialog holding a control of that id, shown or not, searched down.
    static HWND Owner(HWND parent, int id)
    {
        // Walks the direct children, going down into each before its next sibling. The result is
        // the immediate parent of the control and not the control itself, because GetDlgItem looks
        // at direct children alone and needs exactly that window.
        for (HWND child = FindWindowExW(parent, nullptr, nullptr, nullptr); child;
             child = FindWindowExW(parent, child, nullptr, nullptr))
        {
            if (GetDlgCtrlID(child) == id)
                return parent;
            if (HWND inner = Owner(child, id))
                return inner;
        }
        return nullptr;
    }
    // Finds a control on whichever tab page it lies, hidden pages included, so a non-null result
    // does not mean the user could see it. Tests that need the right tab open check
    // IsWindowVisible as well.
    static HWND Control(int id)
    {
        HWND page = MainPage();
        // The null test matters: FindWindowExW with a null parent searches the desktop's top-level
        // windows, so without it the search would run through unrelated windows.
        HWND owner = page ? Owner(page, id) : nullptr;
        return owner ? GetDlgItem(owner, id) : nullptr;
    }
    static std::u16string ComboText(HWND combo, int index)
    {
        // Zeroed first, so an index the combo box rejects gives an empty string and not leftover
        // characters.
        WCHAR text[256] = {};
        SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
        return text;
    }
    // Makes pics/a.jpg, pics/b.jpg and so on, going round the three samples: with a count of 3, a
    // comes from f3, b from f6 and c from has-lens-info. The order returned is the order the
    // wizard numbers them in, so paths[0] gets number 1.
    std::vector<std::string> Pictures(int count)
    {
        const char* samples[] = {"f3-exif.jpg", "f6-exif.jpg", "has-lens-info.jpg"};
        std::vector<std::string> paths;
        for (int i = 0; i < count; ++i)
        {
            paths.push_back(Path("pics/" + std::string(1, char('a' + i)) + ".jpg"));
            fs::copy_file(kSamples + samples[i % 3], paths.back(), fs::copy_options::overwrite_existing);
        }
        return paths;
    }
    // The shown child dialog holding a control of that id, searched down.
    static HWND Holder(HWND parent, int id)
    {
        for (HWND child = FindWindowExW(parent, nullptr, nullptr, nullptr); child;
             child = FindWindowExW(parent, child, nullptr, nullptr))
        {
            // Unlike Owner, this wants the control visible, and IsWindowVisible also fails when a
            // parent is hidden. A control on a tab page that is not showing is passed over, so the
            // result also tells that the tab is open.
            if (GetDlgCtrlID(child) == id && IsWindowVisible(child))
                return parent;
            if (HWND inner = Holder(child, id))
                return inner;
        }
        return nullptr;
    }
    static std::u16string Cell(HWND list, int row, int column)
    {
        WCHAR text[256] = {};
        LVITEMW item{};
        // LVM_GETITEMTEXTW takes the row from wParam but the column from iSubItem, and writes at
        // most cchTextMax characters into pszText, so all three fields have to be filled in before
        // the message is sent.
        item.iSubItem = column;
        item.pszText = text;
        item.cchTextMax = 256;
        SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
        return text;
    }
    // The window timers now due, dispatched: the script posts a message on
    // every turn, so the loop alone never comes to them.
    static void RunDueTimers()
    {
        MSG msg{};
        // The filter takes timer messages alone and leaves the rest queued for the wizard's own
        // loop. The loop ends as soon as no timer is due, so calling this too early does nothing.
        while (PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE))
            DispatchMessageW(&msg);
    }
    void SetLastTab(DWORD id)
    {
        // Has to be called before Run, since the value decides which tab the wizard opens on. An
        // id whose tab does not show the control a step waits for would leave that step waiting
        // until the script gives up.
        CSettingsKey(HKEY_CURRENT_USER, (productKey + u"\\BatchSetMetadata").c_str()).SetDWORD(u"LastTab", id);
    }
    // Handed to each tool by address, so they are fixture members and outlive the tools made in a
    // test, including the several made one after another.
    CDirRefTable changed, added, removed;
    int made = 0;
};

// One wizard is run per table row: the remembered id is stored, the tab controls are read as soon
// as the main page shows, and the wizard is cancelled.
TEST_F(BatchSetMetadataWizard, opensOnTheRememberedTab)
{
    struct Case
    {
        int lastTab; // 0: none stored
        BOOL withIptc;
        int outer, inner; // -1: no inner tab to look at
        int tabs;
    };
    // The outer index depends on the IPTC tab being there. 4634 gives outer 2, inner 1 with IPTC,
    // but falls back to outer 0 of 3 tabs without it. 4615 without IPTC gives 2, the advanced tab
    // having moved up to third place. 4634 and 4635 share the outer tab and differ in the inner
    // one, 1 against 2.
    const Case cases[] = {{0, TRUE, 0, -1, 4}, {4634, FALSE, 0, -1, 3}, {4634, TRUE, 2, 1, 4}, {4615, FALSE, 2, -1, 3},
                          {4635, TRUE, 2, 2, 4}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.lastTab);
        if (c.lastTab)
            SetLastTab(static_cast<DWORD>(c.lastTab));
        else
            CSettingsKey(HKEY_CURRENT_USER, (productKey + u"\\BatchSetMetadata").c_str()).DeleteValue(u"LastTab");
        // Left empty: the case looks at the tabs and cancels, so no picture is needed.
        CDirRefTable files;
        CBatchSetMetadata tool(&host, &changed, &added, &removed, &made, u"Lumio.chm", c.withIptc);
        // No expected outer index or tab count is -1, so a step that never ran cannot pass the
        // comparisons below.
        int outer = -1, inner = -1, tabs = 0;
        // The script has to exist before Run, which does not return until the wizard closes. A
        // step that returns false is tried again later; one that returns true hands over to the
        // next.
        WizardScript script({[&] {
            HWND page = MainPage();
            if (!page)
                return false;
            HWND tab = GetDlgItem(page, kOuterTab);
            outer = static_cast<int>(SendMessageW(tab, TCM_GETCURSEL, 0, 0));
            tabs = static_cast<int>(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0));
            // Holder sees visible controls only, so on a page without the inner tab "inner" stays
            // -1; those rows carry -1 too and skip the comparison.
            if (HWND iptc = Holder(page, kInnerTab))
                inner = static_cast<int>(SendMessageW(GetDlgItem(iptc, kInnerTab), TCM_GETCURSEL, 0, 0));
            // Comes last in the step, after the readings, because the windows they are taken from
            // go away with the wizard.
            WizardScript::Click(Sheet(), IDCANCEL);
            return true;
        }});
        EXPECT_EQ(tool.Run(productKey, u"", &files, nullptr), IDCANCEL);
        EXPECT_TRUE(script.Finished() && !script.GaveUp());
        EXPECT_EQ(outer, c.outer);
        EXPECT_EQ(tabs, c.tabs);
        if (c.inner >= 0)
            EXPECT_EQ(inner, c.inner);
    }
}

// Drives a whole run by its visible signs: type the caption, wait until the preview has caught up,
// press Next, then wait for the finish button before closing. The files are read back only after
// Run has returned.
TEST_F(BatchSetMetadataWizard, previewsTheTypedCaptionAndWritesItThroughItsPages)
{
    std::vector<std::string> paths;
    for (const char* name : {"a.jpg", "b.jpg"})
    {
        // Both files are copies of one sample, so a difference between their captions afterwards
        // can come from the numbering alone.
        paths.push_back(Path(std::string("pics/") + name));
        fs::copy_file(kSamples + "f3-exif.jpg", paths.back());
    }
    // 4619 opens the page that shows the caption field 4378; the first step waits for that field
    // to be visible.
    SetLastTab(4619);
    CDirRefTable files = Entries(paths);
    CBatchSetMetadata tool(&host, &changed, &added, &removed, &made, u"Lumio.chm", TRUE);
    std::u16string preview, finishText;
    WizardScript script({[&] {
                             HWND page = MainPage();
                             HWND holder = page ? Holder(page, 4378) : nullptr;
                             if (!holder)
                                 return false;
                             EXPECT_TRUE(win::test::SavePng(win::test::RenderWindow(Sheet()),
                                                            Artifact("batch-set-metadata-main.png")));
                             // Typing reaches the item and the preview follows the field.
                             SetFocus(GetDlgItem(holder, 4378));
                             // Setting an edit control's text sends EN_CHANGE to its parent just
                             // as typing does, and that is what the item and the preview follow.
                             SetDlgItemTextW(holder, 4378, u"Harbour ##");
                             return true;
                         },
                         [&] {
                             HWND page = MainPage();
                             // Row 1 is the second file, so "Harbour ##" must read "Harbour 02"
                             // there. The second row shows that the number really counts; a
                             // preview that gave each file the first number would fail here.
                             preview = Cell(GetDlgItem(page, kPreview), 1, 1);
                             if (preview != u"Harbour 02")
                                 return false;
                             WizardScript::Click(Sheet(), ID_WIZNEXT);
                             return true;
                         },
                         [&] {
                             HWND sheet = Sheet();
                             HWND finish = sheet ? GetDlgItem(sheet, ID_WIZFINISH) : nullptr;
                             // The button being there is not enough: until it is enabled the run
                             // has not ended, and neither its text nor the files would be final.
                             if (!finish || !IsWindowEnabled(finish))
                                 return false;
                             WCHAR text[64] = {};
                             GetWindowTextW(finish, text, 64);
                             finishText = text;
                             WizardScript::Click(sheet, ID_WIZFINISH);
                             return true;
                         }});
    EXPECT_EQ(tool.Run(productKey, u"", &files, nullptr), ID_WIZFINISH);
    EXPECT_TRUE(script.Finished() && !script.GaveUp()) << script.StepsDone();
    EXPECT_EQ(finishText, u"Done");
    // With -s3 exiftool prints the bare value and a newline. The two # signs pad the number to two
    // digits, so paths[0] holds "Harbour 01" and paths[1] "Harbour 02", the same as the preview
    // promised.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(PeerText("/usr/bin/exiftool -s3 -IPTC:Caption-Abstract " + Quote(paths[i])),
                  "Harbour 0" + std::to_string(i + 1) + "\n");
    // The last tab is remembered, the value is among the recent ones.
    EXPECT_EQ(CSettingsKey(HKEY_CURRENT_USER, (productKey + u"\\BatchSetMetadata").c_str()).GetDWORD(u"LastTab", 0),
              4619u);
}

// Close when done: a run that writes every file ends the wizard as
// finished without showing the finish page.
TEST_F(BatchSetMetadataWizard, closesAsFinishedAfterAGoodRunWhenAskedTo)
{
    // The switch lies in the LastUsed subkey, one level below the key that holds LastTab, and must
    // be stored before the wizard runs.
    CSettingsKey(HKEY_CURRENT_USER, (productKey + u"\\BatchSetMetadata\\LastUsed").c_str())
        .SetDWORD(u"BatchSetMetadataAutoClose", 1);
    SetLastTab(4619);
    const std::vector<std::string> paths = Pictures(2);
    CDirRefTable files = Entries(paths);
    CBatchSetMetadata tool(&host, &changed, &added, &removed, &made, u"Lumio.chm", TRUE);
    // A good run carries out the first step alone. The second is there so that a finish page shown
    // by mistake gets closed: Run then returns and the test fails on the step count, where it
    // would otherwise wait on the open page.
    WizardScript script({[&] {
        HWND caption = Control(4378);
        if (!caption || !IsWindowVisible(caption))
            return false;
        // A single # is not padded: the two files get "Pier 1" and "Pier 2".
        SetWindowTextW(caption, u"Pier #");
        WizardScript::Click(Sheet(), ID_WIZNEXT);
        return true;
    },
                         [&] {
                             // Only when the finish page shows after all.
                             HWND sheet = Sheet();
                             HWND finish = sheet ? GetDlgItem(sheet, ID_WIZFINISH) : nullptr;
                             if (!finish || !IsWindowVisible(finish) || !IsWindowEnabled(finish))
                                 return false;
                             WizardScript::Click(sheet, ID_WIZFINISH);
                             return true;
                         }});
    // This result is the same whether the wizard closed by itself or through the button, so the
    // step count on the next line is what tells the two apart.
    EXPECT_EQ(tool.Run(productKey, u"", &files, nullptr), ID_WIZFINISH);
    EXPECT_EQ(script.StepsDone(), 1u) << "the finish page was shown";
    EXPECT_FALSE(script.GaveUp());
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(PeerText("/usr/bin/exiftool -s3 -IPTC:Caption-Abstract " + Quote(paths[size_t(i)])),
                  "Pier " + std::to_string(i + 1) + "\n");
}

// Templates through the main page: "HOLIDAY" typed into the new-template
// dialog replaces "Holiday" after the question and stays one entry; the
// first template deleted, the new first is chosen and loaded; Reset puts
// every field back to "*".
TEST_F(BatchSetMetadataWizard, replacesATemplateOfAnotherCaseDeletesTheFirstAndResets)
{
    {
        // The templates are saved by a separate tool that is gone before the wizard opens, so the
        // tool under test has to load them from the settings.
        CDirRefTable none;
        CBatchSetMetadata earlier(&host, &changed, &added, &removed, &made, u"Lumio.chm", TRUE);
        earlier.Initialize(productKey);
        // A template keeps what the items hold at the moment it is saved, so the caption is set
        // before each save: Beach gets "beach", Holiday gets "first".
        dynamic_cast<CBatchSetMetadata::CStringItem*>(earlier.FindItem(u"BatchSetMetadataCaption"))->SetText(u"beach");
        ASSERT_TRUE(earlier.SaveTemplate(u"Beach", false));
        dynamic_cast<CBatchSetMetadata::CStringItem*>(earlier.FindItem(u"BatchSetMetadataCaption"))->SetText(u"first");
        ASSERT_TRUE(earlier.SaveTemplate(u"Holiday", false));
    }
    SetLastTab(4616);
    std::vector<std::u16string> asked;
    // Answers Yes to each question and keeps the texts in order. It refers to a local vector, so
    // the previous answerer has to be put back before the test ends.
    const auto previous = win::SetMessageBoxAnswerer([&](const win::MessageBoxRequest& box) {
        asked.push_back(box.text);
        return IDYES;
    });
    CDirRefTable files = Entries(Pictures(1));
    CBatchSetMetadata tool(&host, &changed, &added, &removed, &made, u"Lumio.chm", TRUE);
    std::vector<std::u16string> before, after;
    std::u16string loaded, reset;
    const auto entries = [](HWND combo) {
        std::vector<std::u16string> all;
        for (int i = 0; i < static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0)); ++i)
            all.push_back(ComboText(combo, i));
        return all;
    };
    // Five steps: save over a template, confirm the name, delete the first entry, check what got
    // loaded and reset, then cancel. Each waits for a visible trace of the one before it, such as
    // a closed dialog or a shorter list.
    WizardScript script({[&] {
                             HWND caption = Control(kCaptionEdit);
                             if (!caption || !IsWindowVisible(caption))
                                 return false;
                             before = entries(GetDlgItem(MainPage(), kTemplateCombo));
                             // The new caption goes into the template about to be saved. If
                             // "HOLIDAY" really replaces "Holiday", loading that template later
                             // gives "second" and no longer "first".
                             SetWindowTextW(caption, u"second");
                             WizardScript::Click(MainPage(), kNewButton);
                             return true;
                         },
                         [&] {
                             HWND dialog = WizardScript::Dialog(u"New Template");
                             if (!dialog)
                                 return false;
                             SetDlgItemTextW(dialog, kTemplateName, u"HOLIDAY");
                             WizardScript::Click(dialog, IDOK);
                             return true;
                         },
                         [&] {
                             // Both conditions are needed: the question must have been asked, and
                             // the name dialog must have closed after it, before the list can show
                             // the result of the save.
                             if (WizardScript::Dialog(u"New Template") || asked.empty())
                                 return false;
                             HWND combo = GetDlgItem(MainPage(), kTemplateCombo);
                             after = entries(combo);
                             // The first entry chosen and deleted.
                             SendMessageW(combo, CB_SETCURSEL, 0, 0);
                             // CB_SETCURSEL sends the parent no CBN_SELCHANGE, so the page has not
                             // heard of the choice; the button is enabled by hand to make the
                             // click count.
                             EnableWindow(GetDlgItem(MainPage(), kDeleteButton), TRUE);
                             WizardScript::Click(MainPage(), kDeleteButton);
                             return true;
                         },
                         [&] {
                             HWND combo = GetDlgItem(MainPage(), kTemplateCombo);
                             // One entry left is the sign that the deletion went through; until
                             // then the caption may still be that of the old choice.
                             if (SendMessageW(combo, CB_GETCOUNT, 0, 0) != 1)
                                 return false;
                             loaded = TextOf(Control(kCaptionEdit));
                             // Reset belongs to the wizard's frame and not to the page, hence
                             // Sheet() here where the template buttons go through MainPage().
                             WizardScript::Click(Sheet(), kResetButton);
                             return true;
                         },
                         [&] {
                             // Reset asks its question first, so the step waits for "*" to arrive.
                             // If it never does, the script gives up and the Finished check
                             // reports it.
                             if (TextOf(Control(kCaptionEdit)) != u"*")
                                 return false;
                             reset = TextOf(Control(kCaptionEdit));
                             WizardScript::Click(Sheet(), IDCANCEL);
                             return true;
                         }});
    EXPECT_EQ(tool.Run(productKey, u"", &files, nullptr), IDCANCEL);
    // Put back before the ASSERT lines, which leave the function on failure and would otherwise
    // leave an answerer pointing at a dead local.
    win::SetMessageBoxAnswerer(previous);
    EXPECT_TRUE(script.Finished() && !script.GaveUp()) << script.StepsDone();
    ASSERT_EQ(before.size(), 2u);
    // The whole lists are compared, so the order and the old spelling "Holiday" must survive the
    // save under "HOLIDAY" as well as the count.
    EXPECT_EQ(after, before) << "replaced, not added";
    ASSERT_GE(asked.size(), 3u);
    EXPECT_EQ(asked[0], u"A template of that name is already there. Replace it?");
    EXPECT_EQ(asked[1], u"Delete the chosen template?");
    EXPECT_EQ(asked[2], u"Put every field back to its default (leave unchanged)?");
    // What the first entry was, is gone; the other one's caption was loaded.
    std::vector<CString> names;
    tool.GetTemplateNames(names);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_NE(std::u16string(names[0].GetString()), before[0]);
    // The test does not depend on the list order: if Beach was first and deleted, Holiday is left
    // and its replaced caption "second" must have loaded; if Holiday was first, it is "beach".
    EXPECT_EQ(loaded, names[0].CompareNoCase(u"Holiday") == 0 ? u"second" : u"beach");
    EXPECT_EQ(reset, u"*");
}

// Five keys typed quickly into the categories field reach the item once,
// half a second after the last one; a key in the caption field at once.
TEST_F(BatchSetMetadataWizard, takesABurstOfKeysInTheCategoriesFieldOnceHalfASecondAfterTheLast)
{
    SetLastTab(4616);
    CDirRefTable files = Entries(Pictures(1));
    CBatchSetMetadata tool(&host, &changed, &added, &removed, &made, u"Lumio.chm", TRUE);
    auto categories = [&] { return dynamic_cast<CBatchSetMetadata::CStringItem*>(tool.FindItem(u"BatchSetMetadataCategories")); };
    // Switched on before Run so that the wizard's timer is counted on this clock from the start;
    // time then moves only by the AdvanceClock calls, and the limits can be tested to the
    // millisecond.
    win::test::UseTestClock();
    std::vector<std::string> seen;
    WizardScript script({[&] {
                             HWND edit = Control(kCategoriesEdit);
                             if (!edit || !IsWindowVisible(edit))
                                 return false;
                             SetFocus(edit);
                             // Selects the whole text, so the first key replaces the "*" in the
                             // field; otherwise the result would be "*trips".
                             SendMessageW(edit, EM_SETSEL, 0, -1);
                             for (WCHAR c : std::u16string(u"trips"))
                             {
                                 SendMessageW(edit, WM_CHAR, c, 0);
                                 // Five keys at 100 ms each put the clock 500 ms past the first
                                 // key but 100 ms past the last. A delay counted from the first
                                 // key would be due already; one that starts again with each key
                                 // is not.
                                 win::test::AdvanceClock(100);
                             }
                             seen.push_back(categories()->GetText().ToUtf8());
                             // Now 499 ms after the last key, one short of the half second, so the
                             // next step must still find the old value.
                             win::test::AdvanceClock(399);
                             return true;
                         },
                         [&] {
                             RunDueTimers();
                             seen.push_back(categories()->GetText().ToUtf8());
                             // 499 + 2 = 501 ms after the last key: the timer is due, and the
                             // dispatch that follows hands the text to the item.
                             win::test::AdvanceClock(2);
                             RunDueTimers();
                             return true;
                         },
                         [&] {
                             if (categories()->GetText().ToUtf8() != "trips")
                                 return false;
                             seen.push_back(categories()->GetText().ToUtf8());
                             HWND caption = Control(kCaptionEdit);
                             SetFocus(caption);
                             SendMessageW(caption, EM_SETSEL, 0, -1);
                             // The clock is not moved after this key, so the caption item can hold
                             // "x" in the next step only if the field passes it on without the
                             // delay.
                             SendMessageW(caption, WM_CHAR, u'x', 0);
                             return true;
                         },
                         [&] {
                             auto* caption = dynamic_cast<CBatchSetMetadata::CStringItem*>(tool.FindItem(u"BatchSetMetadataCaption"));
                             seen.push_back(caption->GetText().ToUtf8());
                             WizardScript::Click(Sheet(), IDCANCEL);
                             return true;
                         }});
    EXPECT_EQ(tool.Run(productKey, u"", &files, nullptr), IDCANCEL);
    win::test::UseRealClock();
    EXPECT_TRUE(script.Finished() && !script.GaveUp()) << script.StepsDone();
    // The four readings in order: just after the burst, at 499 ms, after the timer, and the
    // caption after its single key.
    EXPECT_EQ(seen, (std::vector<std::string>{"*", "*", "trips", "x"}));
}

// The number fields' characters: digits, "." and backspace; "*" only into
// an empty or wholly selected field; a lone "*" replaced only when selected.
TEST_F(BatchSetMetadataWizard, letANumberFieldTakeDigitsAndAStarOnlyWhereItReplacesEverything)
{
    SetLastTab(4617);
    CDirRefTable files = Entries(Pictures(1));
    CBatchSetMetadata tool(&host, &changed, &added, &removed, &made, u"Lumio.chm", TRUE);
    struct Case
    {
        const char16_t* before;
        int selStart, selEnd; // -1: the caret at the end
        char16_t typed;
        const char16_t* after;
    };
    // Each row is a starting text, a selection, one key and the text expected. A star typed after
    // "12" is refused, but with 0 to 2 selected it replaces everything and gives "*". A 5 typed
    // after a lone "*" is refused, since "*5" would be neither a number nor "leave unchanged".
    const Case cases[] = {
        {u"", -1, -1, u'*', u"*"},       {u"*", -1, -1, u'5', u"*"},   {u"*", 0, 1, u'5', u"5"},
        {u"*", 0, 1, u'*', u"*"},        {u"12", -1, -1, u'*', u"12"}, {u"12", 0, 2, u'*', u"*"},
        {u"12", -1, -1, u'7', u"127"},   {u"12", -1, -1, u'a', u"12"}, {u"12", -1, -1, u'.', u"12."},
        {u"12", -1, -1, u'\b', u"1"},    {u"12", -1, -1, u' ', u"12"}, {u"12", -1, -1, u'-', u"12"},
    };
    std::vector<std::u16string> got;
    WizardScript script({[&] {
        HWND edit = Control(kPixelXEdit);
        if (!edit || !IsWindowVisible(edit))
            return false;
        SetFocus(edit);
        for (const Case& c : cases)
        {
            // Sets the starting text directly and not by keys, so that rows such as "*" do not
            // depend on the rule being tested.
            SetWindowTextW(edit, c.before);
            const int length = static_cast<int>(std::u16string(c.before).size());
            // The table's -1 is turned into the text length for both ends, which makes an empty
            // selection at the end. EM_SETSEL gives -1 meanings of its own, so it cannot be passed
            // through.
            SendMessageW(edit, EM_SETSEL, c.selStart < 0 ? length : c.selStart, c.selEnd < 0 ? length : c.selEnd);
            // Backspace comes as the character '\b' in the same message as the digits, so a filter
            // that let only digits and "." through would also block deleting.
            SendMessageW(edit, WM_CHAR, c.typed, 0);
            got.push_back(TextOf(edit));
        }
        WizardScript::Click(Sheet(), IDCANCEL);
        return true;
    }});
    EXPECT_EQ(tool.Run(productKey, u"", &files, nullptr), IDCANCEL);
    EXPECT_TRUE(script.Finished() && !script.GaveUp());
    // An ASSERT, because the loop below indexes both lists and a script that stopped early would
    // leave fewer results than cases.
    ASSERT_EQ(got.size(), std::size(cases));
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i], cases[i].after) << i << ": " << N(cases[i].before) << " + " << char(cases[i].typed);
}

// The stored-text editor takes 20 texts and no more; a removed one goes.
TEST_F(BatchSetMetadataWizard, storesTwentyTextsAtMost)
{
    CDirRefTable none;
    CBatchSetMetadata tool(&host, &changed, &added, &removed, &made, u"Lumio.chm", TRUE);
    // No wizard is run in this test, so the items are set up by calling Initialize directly.
    tool.Initialize(productKey);
    auto* item = dynamic_cast<CBatchSetMetadata::CStringItem*>(tool.FindItem(u"BatchSetMetadataIptcCity"));
    ASSERT_NE(item, nullptr);
    std::vector<BOOL> addEnabled;
    int listed = 0;
    WizardScript script({[&] {
        HWND dialog = WizardScript::Dialog(u"Stored Texts");
        if (!dialog)
            return false;
        for (int i = 0; i < 21; ++i)
        {
            SetDlgItemTextW(dialog, kStoredEdit, (u"city " + win32::Utf8ToUtf16(std::to_string(i))).c_str());
            // Noted before the press, so entry i is the button's state with i texts already
            // stored: [19] must be on to let the twentieth in, and [20] must be off.
            addEnabled.push_back(IsWindowEnabled(GetDlgItem(dialog, kStoredAdd)));
            // The command is sent to the dialog itself, which a disabled button does not stop. The
            // 21st press therefore reaches the handler, and the list must stay at 20 there too.
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kStoredAdd, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(dialog, kStoredAdd)));
        }
        listed = static_cast<int>(SendDlgItemMessageW(dialog, kStoredList, LB_GETCOUNT, 0, 0));
        WizardScript::Click(dialog, IDCANCEL);
        return true;
    }});
    // Does not return until the dialog is closed, so the script that fills and closes it has to be
    // set up first.
    OpenStoredTextEditor(*item, nullptr);
    EXPECT_TRUE(script.Finished() && !script.GaveUp());
    ASSERT_EQ(addEnabled.size(), 21u);
    EXPECT_TRUE(addEnabled[19]);
    EXPECT_FALSE(addEnabled[20]) << "Add is off at 20";
    EXPECT_EQ(listed, 20);
    // The dialog was closed with IDCANCEL, yet the item holds the 20 texts: adding takes effect at
    // once and cancelling does not undo it.
    EXPECT_EQ(item->GetStoredList().size(), 20u);
    // The last entry is "city 19", so the 21st text was refused and did not push out an older one.
    EXPECT_EQ(item->GetStoredList().back().text.ToUtf8(), "city 19");
}

// A date taken from another field: the picker gives its place to the
// label naming that field.
TEST_F(BatchSetMetadataWizard, showsTheFieldADateIsTakenFromInPlaceOfItsPicker)
{
    SetLastTab(4617);
    CDirRefTable files = Entries(Pictures(1));
    // Made before "earlier" saves its values, so the test also relies on the stored state being
    // read during Run and not in the constructor.
    CBatchSetMetadata tool(&host, &changed, &added, &removed, &made, u"Lumio.chm", TRUE);
    {
        CBatchSetMetadata earlier(&host, &changed, &added, &removed, &made, u"Lumio.chm", TRUE);
        earlier.Initialize(productKey);
        auto* taken = dynamic_cast<CBatchSetMetadata::CDateItem*>(earlier.FindItem(u"BatchSetMetadataDateTimeOriginal"));
        ASSERT_NE(taken, nullptr);
        // 61 is the metadata table's number for the field the date is to be taken from; the same
        // number is used below to look up the name the label must show.
        taken->SetFieldValue(61);
        earlier.m_saveAsDefault = 1;
        earlier.SaveLastUsed(false, false);
    }
    // The label names the field as the metadata table does.
    CWideString modified;
    data.GetMetadataHandler()->GetTagDisplayName(61, modified);
    // Pins the name itself. Without this, a lookup that found nothing would make the expected
    // label end after the colon, and a label lacking the name could still pass.
    EXPECT_EQ(N(modified.GetText() ? modified.GetText() : u""), "Date Time");
    // Both start at the opposite of what is expected, so a step that never ran fails the checks.
    bool pickerShown = true, labelShown = false;
    std::u16string label;
    WizardScript script({[&] {
        HWND labelWindow = Control(kTakenLabel);
        // Waits for the page around the label and not for the label itself; a label wrongly left
        // hidden is then reported by labelShown and does not just make the script give up.
        if (!labelWindow || !IsWindowVisible(GetParent(labelWindow)))
            return false;
        // Control also finds hidden windows, which is what lets the hidden picker be looked up and
        // asked here.
        pickerShown = IsWindowVisible(Control(kTakenPicker));
        labelShown = IsWindowVisible(labelWindow);
        label = TextOf(labelWindow);
        EXPECT_TRUE(win::test::SavePng(win::test::RenderWindow(Sheet()), Artifact("batch-set-metadata-exif.png")));
        WizardScript::Click(Sheet(), IDCANCEL);
        return true;
    }});
    EXPECT_EQ(tool.Run(productKey, u"", &files, nullptr), IDCANCEL);
    EXPECT_TRUE(script.Finished() && !script.GaveUp());
    EXPECT_FALSE(pickerShown);
    EXPECT_TRUE(labelShown);
    EXPECT_EQ(label, u"Value of : " + std::u16string(modified.GetText() ? modified.GetText() : u"")) << N(label);
}

// Escape in a field closes the wizard as cancelled, nothing written.
TEST_F(BatchSetMetadataWizard, closesOnEscapeInAField)
{
    SetLastTab(4616);
    const std::vector<std::string> paths = Pictures(1);
    const std::string before = Bytes(paths[0]);
    CDirRefTable files = Entries(paths);
    CBatchSetMetadata tool(&host, &changed, &added, &removed, &made, u"Lumio.chm", TRUE);
    WizardScript script({[&] {
        HWND caption = Control(kCaptionEdit);
        if (!caption || !IsWindowVisible(caption))
            return false;
        // The simulated key names no window and goes to whichever has the focus, so the field must
        // have it before Escape is pressed.
        SetFocus(caption);
        // Gives the wizard a pending change, so that the unchanged bytes afterwards show the
        // change was dropped.
        SetWindowTextW(caption, u"never");
        win::test::KeyDown(VK_ESCAPE);
        win::test::KeyUp(VK_ESCAPE);
        return true;
    }});
    EXPECT_EQ(tool.Run(productKey, u"", &files, nullptr), IDCANCEL);
    EXPECT_TRUE(script.Finished() && !script.GaveUp());
    EXPECT_EQ(Bytes(paths[0]), before);
}

// The run's other results: read-only declined (1) goes back to the main
// page with Next; Cancel while it runs (2) closes the wizard with nothing
// written (and asks nothing but the read-only question: Cancel is not the
// Reset button); done with problems (4) shows the lines on the finish
// page. What was written there is read back by exiftool and exiv2.
TEST_F(BatchSetMetadataWizard, routesTheRunsResultsAndWritesWhatExiftoolAndExiv2Read)
{
    // The three blocks below use the same pictures one after another, each with a tool of its own.
    // The first two must leave the files as they were, and each makes b.jpg writable again for the
    // next.
    SetLastTab(4619);
    const std::vector<std::string> paths = Pictures(3);
    CDirRefTable files = Entries(paths);
    {
        // 1: No to the read-only question: the main page again, nothing written.
        ASSERT_EQ(chmod(paths[1].c_str(), 0444), 0);
        const auto previous = win::SetMessageBoxAnswerer([](const win::MessageBoxRequest&) { return IDNO; });
        CBatchSetMetadata tool(&host, &changed, &added, &removed, &made, u"Lumio.chm", TRUE);
        bool back = false;
        WizardScript script({[&] {
                                 HWND writer = Control(kWriterEdit);
                                 if (!writer || !IsWindowVisible(writer))
                                     return false;
                                 SetWindowTextW(writer, u"Ann");
                                 WizardScript::Click(Sheet(), ID_WIZNEXT);
                                 return true;
                             },
                             [&] {
                                 // Back on the main page after the question.
                                 HWND page = WizardScript::Page(Sheet());
                                 // The page and the Reset button are tested separately because
                                 // Reset sits on the frame: coming back from the progress page has
                                 // to restore both.
                                 if (!page || !GetDlgItem(page, kPreview) || !IsWindowVisible(page) ||
                                     !IsWindowVisible(GetDlgItem(Sheet(), kResetButton)))
                                     return false;
                                 // Next must be usable again, so that the user can try once more
                                 // after saying No.
                                 back = IsWindowEnabled(GetDlgItem(Sheet(), ID_WIZNEXT));
                                 WizardScript::Click(Sheet(), IDCANCEL);
                                 return true;
                             }});
        EXPECT_EQ(tool.Run(productKey, u"", &files, nullptr), IDCANCEL);
        win::SetMessageBoxAnswerer(previous);
        EXPECT_TRUE(script.Finished() && !script.GaveUp()) << script.StepsDone();
        EXPECT_TRUE(back);
        // The first file is writable and comes before the read-only one, so an empty answer here
        // shows that the question is settled before any file is written.
        EXPECT_EQ(PeerText("/usr/bin/exiftool -s3 -IPTC:Writer-Editor " + Quote(paths[0])), "");
        ::chmod(paths[1].c_str(), 0644);
    }
    {
        // 2: Cancel pressed while the run goes (as the read-only question is
        // answered Yes): the wizard closes, the run stops before its first
        // file, nothing is written and the read-only bit is back.
        ASSERT_EQ(chmod(paths[1].c_str(), 0444), 0);
        // Taken after the chmod, and of the contents only; the permission bits are checked on
        // their own at the end of the block.
        std::vector<std::string> before;
        for (const std::string& p : paths)
            before.push_back(Bytes(p));
        int questions = 0;
        const auto previous = win::SetMessageBoxAnswerer([&](const win::MessageBoxRequest&) {
            ++questions;
            // Cancel is pressed while the question is still open, and the question is then
            // answered Yes. Permission is thus given with the cancel already made, and the run has
            // to notice it before its first file.
            WizardScript::Click(Sheet(), IDCANCEL);
            return IDYES;
        });
        CBatchSetMetadata tool(&host, &changed, &added, &removed, &made, u"Lumio.chm", TRUE);
        // One step is enough, since the Cancel comes from the answerer above and closes the
        // wizard.
        WizardScript script({[&] {
            HWND writer = Control(kWriterEdit);
            if (!writer || !IsWindowVisible(writer))
                return false;
            SetWindowTextW(writer, u"Bo");
            WizardScript::Click(Sheet(), ID_WIZNEXT);
            return true;
        }});
        EXPECT_EQ(tool.Run(productKey, u"", &files, nullptr), IDCANCEL);
        win::SetMessageBoxAnswerer(previous);
        EXPECT_TRUE(script.Finished() && !script.GaveUp()) << script.StepsDone();
        EXPECT_EQ(questions, 1) << "the read-only question alone (no other box on Cancel)";
        for (size_t i = 0; i < paths.size(); ++i)
            EXPECT_EQ(Bytes(paths[i]), before[i]) << paths[i];
        struct stat s{};
        ASSERT_EQ(stat(paths[1].c_str(), &s), 0);
        // The mask leaves just the permission bits, without the file type. The answer Yes allowed
        // writing to this file, so 0444 shows that the mode is as before even though the run was
        // cancelled.
        EXPECT_EQ(s.st_mode & 0777, 0444u) << "the read-only bit comes back";
        ::chmod(paths[1].c_str(), 0644);
    }
    {
        // 4: a 40-character writer is cut to 32: the finish page lists each file's line.
        CBatchSetMetadata tool(&host, &changed, &added, &removed, &made, u"Lumio.chm", TRUE);
        std::u16string finishText;
        // No answerer is set in this block: b.jpg is writable again, so the read-only question has
        // no cause to come up.
        WizardScript script({[&] {
                                 HWND writer = Control(kWriterEdit);
                                 HWND caption = Control(4378);
                                 if (!writer || !IsWindowVisible(writer) || !caption)
                                     return false;
                                 // Set to 40 characters, 8 over what the field holds, to make each
                                 // file finish with a problem and still be written.
                                 SetWindowTextW(writer, std::u16string(40, u'w').c_str());
                                 SetWindowTextW(caption, u"Quay ##");
                                 WizardScript::Click(Sheet(), ID_WIZNEXT);
                                 return true;
                             },
                             [&] {
                                 HWND page = WizardScript::Page(Sheet());
                                 HWND edit = page ? GetDlgItem(page, kFinishEdit) : nullptr;
                                 // The text box can be there before it is filled, so the step
                                 // waits for text in it and not just for the page.
                                 if (!edit || !IsWindowVisible(page) || TextOf(edit).empty())
                                     return false;
                                 finishText = TextOf(edit);
                                 WizardScript::Click(Sheet(), ID_WIZFINISH);
                                 return true;
                             }});
        // A run with problems still ends as finished and not as cancelled; the problems are told
        // in the finish page's text alone.
        EXPECT_EQ(tool.Run(productKey, u"", &files, nullptr), ID_WIZFINISH);
        EXPECT_TRUE(script.Finished() && !script.GaveUp()) << script.StepsDone();
        for (const char* name : {"a.jpg : ", "b.jpg : ", "c.jpg : "})
            EXPECT_NE(finishText.find(win32::Utf8ToUtf16(name)), std::u16string::npos) << N(finishText);
        for (int i = 0; i < 3; ++i)
        {
            SCOPED_TRACE(paths[size_t(i)]);
            // exiftool prints one line per tag in the order asked for: the writer cut to 32
            // characters, then the caption, "Quay 01" for the first file up to "Quay 03".
            EXPECT_EQ(PeerText("/usr/bin/exiftool -s3 -IPTC:Writer-Editor -IPTC:Caption-Abstract " + Quote(paths[size_t(i)])),
                      std::string(32, 'w') + "\nQuay 0" + std::to_string(i + 1) + "\n");
            // The same two values read by a second, independent program, so that a mistake one
            // reader tolerates does not go unnoticed. -K picks the key and -Pv prints the bare
            // value.
            EXPECT_EQ(PeerText("/usr/bin/exiv2 -q -K Iptc.Application2.Writer -Pv print " + Quote(paths[size_t(i)])),
                      std::string(32, 'w') + "\n");
            EXPECT_EQ(PeerText("/usr/bin/exiv2 -q -K Iptc.Application2.Caption -Pv print " + Quote(paths[size_t(i)])),
                      "Quay 0" + std::to_string(i + 1) + "\n");
        }
    }
}
} // namespace batch_set_metadata_wizard_test
