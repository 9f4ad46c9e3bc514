// The batch wizard's output, progress and finish pages on a sheet of their
// own, driven as a user would: the output page's lists from the installed
// encoders, its checks and what it stores, its histories; a run of the
// engine over three camera JPEGs with the progress page answering the
// engine's notifications; the finish page's counts, clipboard text (read
// back through the desktop as "text/html"), the reveal on a private bus,
// Finish; the log and save-as-profile dialogs. Renders are kept in
// build/test-artifacts.
#include "ToolTestSupport.h"

#include "Common/foundation/SettingsKey.h"
#include "Common/foundation/TextConvert.h"
#include "Common/foundation/WindowState.h"
#include "Common/items/SpecialFolders.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Clipboard.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/CommonDialogs.h"
#include "Platform/windows/DesktopOpen.h"
#include "Platform/windows/ListView.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Resource.h"
#include "Products/Lumio/batch/engine/BatchEngineCallbackParam.h"
#include "Products/Lumio/batch/wizard/BatchContext.h"
#include "Products/Lumio/batch/profiles/BatchProfile.h"
#include "Products/Lumio/batch/tools/BatchOperation.h"
#include "Products/Lumio/batch/wizard/BatchProcessFinish.h"
#include "Products/Lumio/batch/wizard/BatchProcessFinishLog.h"
#include "Products/Lumio/batch/wizard/BatchProcessFinishPreset.h"
#include "Products/Lumio/batch/wizard/BatchProcessOption.h"
#include "Products/Lumio/batch/wizard/BatchProcessProgress.h"
#include "Products/Lumio/batch/wizard/BatchWizardRunner.h"
#include "Products/Lumio/batch/wizard/BatchWizardTexts.h"

#include <set>

namespace batch_wizard_pages_test
{
using namespace tooltest;
using namespace batchwizard;

// The steps find the running sheet by this text, so RunSheet must create the sheet with the very
// same string, and two sheets under it must not be open together.
const std::u16string kCaption = u"Batch Pages";
const std::string kSamples = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/";
// The order matters: it becomes the order of the file table and of the template's numbers, so the
// expected sizes and names in the tests below are listed in it.
const char* const kCameraJpegs[] = {"f1-exif.jpg", "geodegrees_as_string.jpg", "has-lens-info.jpg"};


// Fixture for pages shown in a real modal sheet. RunSheet blocks in DoModal while a script works
// through its steps from inside the message loop. The steps reach the windows through the static
// helpers, which look the sheet and its current page up again on each call. The test reads what
// the steps copied into its locals once the sheet is gone.
class BatchWizardPages : public ToolTest
{
protected:
    void SetUp() override
    {
        ToolTest::SetUp();
        // The profile's operation names are the program's texts, read as the
        // program reads them.
        previousTexts = win::GetDefaultResourceModule();
        // The resource module and the string loader are in place before the context is made,
        // because the names in its profile are loaded through them.
        win::SetDefaultResourceModule(AfxGetResourceHandle());
        SetStringResourceLoader(&LoadStringW);
        context = std::make_unique<CBatchContext>(BatchContextOptions{.host = &host, .data = &data});
        win::RegisterStandardControls();
    }
    void TearDown() override
    {
        // The context holds pointers to the fixture's host and data and goes first, while the
        // loader, the module and the base fixture are still up.
        context.reset();
        SetStringResourceLoader(nullptr);
        win::SetDefaultResourceModule(previousTexts);
        ToolTest::TearDown();
    }
    static HWND Sheet() { return WizardScript::Dialog(kCaption); }
    // The page showing at the time of the call, so a step that has moved the wizard on must not
    // expect Item to find controls of the page it came from.
    static HWND Page() { return WizardScript::Page(Sheet()); }
    static HWND Item(int id) { return GetDlgItem(Page(), id); }
    static std::u16string ItemText(int id) { return TextOf(Item(id)); }
    static std::vector<std::u16string> ComboItems(HWND combo)
    {
        std::vector<std::u16string> items;
        const int n = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i)
        {
            WCHAR buffer[1024] = {};
            // CB_GETLBTEXT takes no buffer size and copies the whole item, so an item has to be
            // shorter than the 1024 characters given here.
            SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
            items.emplace_back(buffer);
        }
        return items;
    }
    // A step that acts once the page with that control shows.
    static WizardScript::Step OnPageWith(int control, std::function<void()> act)
    {
        // The control id stands for the page: kFileCountText, for instance, waits for the finish
        // page. The answer false means not yet, and the step is tried again. The step keeps its
        // own copy of act, but whatever act captured by reference must outlive the sheet.
        return [=] {
            HWND page = Page();
            if (!page || !IsWindowVisible(page) || !GetDlgItem(page, control))
                return false;
            act();
            return true;
        };
    }
    // A step that acts once the page with that control shows and `act`
    // answers that it acted.
    static WizardScript::Step OnPageWhen(int control, std::function<bool()> act)
    {
        return [=] {
            HWND page = Page();
            // The order of the conditions matters, as act uses Item and so needs the right page in
            // front. It may be called many times before it answers true, so it should change
            // nothing until it is ready to act.
            return page && IsWindowVisible(page) && GetDlgItem(page, control) && act();
        };
    }
    // Posted rather than sent: the step returns before the sheet handles Next, so a message box or
    // the change of page does not run inside the step that asked for it.
    static void PressNext() { PostMessageW(Sheet(), PSM_PRESSBUTTON, PSBTN_NEXT, 0); }
    // BM_SETCHECK alters the mark without telling the parent, so the click notice is sent by hand
    // afterwards. It does not clear the other radio buttons of a group either; the caller has to
    // do that.
    static void SetCheck(int id, bool on)
    {
        SendMessageW(Item(id), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
        SendMessageW(Page(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(Item(id)));
    }
    // Selecting -1 first drops the chosen list item; otherwise a page that goes by the selection
    // could still find the old item beside the new text.
    static void SetComboText(int id, const std::u16string& text)
    {
        SendMessageW(Item(id), CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        SetWindowTextW(Item(id), text.c_str());
    }
    // Looked up on each call, so after a change of the current profile the same expression reaches
    // the options of the new one. Do not keep the reference across such a change.
    CBatchOutputOption& Output() { return CurrentProfile(context.get())->m_outputOption; }
    // Gives each test fresh copies to work on, under their own names in its pics folder, and
    // returns the paths in the order of kCameraJpegs. Copies already there are overwritten.
    std::vector<std::string> CameraCopies()
    {
        std::vector<std::string> paths;
        for (const char* name : kCameraJpegs)
        {
            paths.push_back(Path(std::string("pics/") + name));
            fs::copy_file(kSamples + name, paths.back(), fs::copy_options::overwrite_existing);
        }
        return paths;
    }
    // Shows the pages in the order given and returns DoModal's result, ID_WIZFINISH after Finish.
    // The last step has to close the sheet, because DoModal returns only then. The pages, and the
    // locals the steps write to, belong to the caller and must live until this returns.
    INT_PTR RunSheet(std::vector<CPropertyPage*> pages, std::vector<WizardScript::Step> steps, bool* finished)
    {
        CPropertySheet sheet(kCaption.c_str(), nullptr, 0);
        // The wizard flag gives the sheet its Back, Next and Finish buttons, which the steps
        // press; it has to be set before DoModal creates the window.
        sheet.m_psh.dwFlags |= PSH_WIZARD97;
        for (CPropertyPage* page : pages)
            sheet.AddPage(page);
        // Made before DoModal, which does not return while the sheet is open; the steps get their
        // turn from the sheet's message loop.
        WizardScript script(std::move(steps));
        const INT_PTR result = sheet.DoModal();
        *finished = script.Finished() && !script.GaveUp();
        // A plain ADD_FAILURE, since a fatal assertion cannot be used in a function that returns a
        // value. The test stops by itself with ASSERT_TRUE(finished).
        if (!*finished)
            ADD_FAILURE() << "the script stood at step " << script.StepsDone() << (script.GaveUp() ? " (gave up)" : "")
                          << "; boxes: " << BoxTexts();
        return result;
    }
    // Searches the recorded message boxes for the text as a part of theirs; an empty result means
    // no such box came. It sees just what is in boxes, so a test that installs an answerer of its
    // own must add the requests there itself.
    std::string BoxesWith(UINT textId)
    {
        const std::u16string text = batchtools::ToolText(textId);
        std::string found;
        for (const auto& box : boxes)
            if (box.text.find(text) != std::u16string::npos)
                found += N(box.text) + "|";
        return found;
    }
    std::unique_ptr<CBatchContext> context;
    // The module that was the default before SetUp, put back by TearDown so that other fixtures
    // find it unchanged.
    HINSTANCE previousTexts = nullptr;
};

// Stores a folder history, opens the output page on prepared options, tries Next once with a bad
// sub-folder and once with good input, then compares the profile and the history with what was
// entered. The sheet has no progress page, so Next leads straight to the finish page and no
// picture is processed.
TEST_F(BatchWizardPages, theOutputPageListsTheEncodersChecksAndStoresWhatWasChosen)
{
    std::vector<std::string> paths = CameraCopies();
    CDirRefTable files = Entries(paths);
    // Twenty-two stored folders: the page keeps twenty, newest first.
    HWND holder = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
    // The combos are children of a popup that is not shown, so destroying the holder at the end
    // also removes the one that reads the history back. Without CBS_SORT they keep the order of
    // insertion; sorted, /old/10 would come before /old/2.
    auto makeCombo = [&] {
        return CreateWindowExW(0, u"ComboBox", u"", WS_CHILD | CBS_DROPDOWN, 0, 0, 280, 120, holder, nullptr, nullptr,
                               nullptr);
    };
    {
        HWND combo = makeCombo();
        for (int i = 0; i < 22; ++i)
            SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(W("/old/" + std::to_string(i)).c_str()));
        ASSERT_TRUE(SaveComboToRegistryList(combo, FALSE, 0, 0, productKey.c_str(), kFolderHistory));
        DestroyWindow(combo);
    }
    const std::string out = Path("out");
    fs::create_directories(out);
    // Three # signs stand for three digits, so with the start number 7 set below the first file's
    // example reads trip_007 and takes the extension of the format.
    Output().SetTemplate(u"trip_###");
    Output().m_nFileNameOption = CBatchOutputOption::kByTemplate;
    Output().m_nStartNumber = 7;

    CBatchProcessOption option(context.get(), &files, &host);
    CBatchProcessFinish finish(context.get(), &files, &host);
    std::vector<std::u16string> formats, pixelFormats;
    std::u16string example, folderAfterActivation;
    size_t boxesBefore = 0;
    bool finished = false, exifOffered = false;
    RunSheet({&option, &finish},
             {OnPageWith(kFormatCombo,
                         [&] {
                             formats = ComboItems(Item(kFormatCombo));
                             pixelFormats = ComboItems(Item(kPixelFormatCombo));
                             example = ItemText(kExampleName);
                             folderAfterActivation = ItemText(kFolderCombo);
                             EXPECT_TRUE(win::test::SavePng(win::test::RenderWindow(Sheet()),
                                                            Artifact("batch-wizard-output.png")));
                             // The chosen folder with a sub-folder "a/b" still ticked.
                             SetCheck(kChosenFolder, true);
                             // The earlier choice is cleared by hand because BM_SETCHECK leaves it
                             // ticked. That sends a click for the wrong button, so the click of
                             // the chosen folder is sent once more and is the last one the page
                             // hears.
                             SetCheck(kBesideSources, false);
                             SendMessageW(Page(), WM_COMMAND, MAKEWPARAM(kChosenFolder, BN_CLICKED), 0);
                             // Ticked without a click notice; the page comes upon the box and its
                             // text when Next makes it check the input. The slash in a/b is what
                             // makes that check refuse.
                             SendMessageW(Item(kSubFolderBox), BM_SETCHECK, BST_CHECKED, 0);
                             SetComboText(kSubFolderCombo, u"a/b");
                             SetComboText(kFolderCombo, W(out));
                             boxesBefore = boxes.size();
                             PressNext();
                         }),
              OnPageWhen(kFormatCombo,
                         [&] {
                             // The refusal keeps the wizard on the same page, so the page alone
                             // cannot tell whether Next has been handled. One more recorded box
                             // can; until then the step has done nothing and is tried again.
                             if (boxes.size() == boxesBefore)
                                 return false;
                             SendMessageW(Item(kSubFolderBox), BM_SETCHECK, BST_UNCHECKED, 0);
                             SetComboText(kSubFolderCombo, u"");
                             // Whether the box is enabled is remembered, because it decides below
                             // which metadata bits may differ from the stored ones.
                             exifOffered = IsWindowEnabled(Item(kMetadataExif)) != FALSE;
                             SendMessageW(Item(kMetadataExif), BM_SETCHECK, BST_CHECKED, 0);
                             PressNext();
                             return true;
                         }),
              OnPageWith(kFileCountText, [&] { WizardScript::Click(Sheet(), ID_WIZFINISH); })},
             &finished);
    ASSERT_TRUE(finished);

    // Formats: the installed encoders', no "DNG", one item per format.
    ASSERT_FALSE(formats.empty());
    // The short name is the text before the first blank, and insert answers false for one already
    // in the set, so two encoders offering the same format under one short name would fail here.
    std::set<std::u16string> shortNames;
    for (const std::u16string& f : formats)
    {
        const std::u16string shortName = f.substr(0, f.find(u' '));
        EXPECT_NE(shortName, u"DNG");
        EXPECT_TRUE(shortNames.insert(shortName).second) << N(f);
        EXPECT_NE(f.find(u" - "), std::u16string::npos) << N(f);
    }
    EXPECT_TRUE(shortNames.count(u"JPG"));
    EXPECT_TRUE(shortNames.count(u"PNG"));
    ASSERT_FALSE(pixelFormats.empty());
    EXPECT_EQ(N(pixelFormats[0]), "Keep the picture's colours");
    // The example: the first file by the template, the format's extension.
    EXPECT_EQ(N(example), "trip_007.JPG");
    // With no folder stored, the user's Pictures folder is offered.
    CWideString name, pictures;
    // The expected folder is asked from the system and not written out, as it differs from user to
    // user. GetText may give null, which is compared as an empty text.
    GetPicturesFolderInfo(name, pictures);
    EXPECT_EQ(N(folderAfterActivation), N(pictures.GetText() ? pictures.GetText() : u""));

    EXPECT_EQ(BoxesWith(kTextBadCharacters).empty(), false) << BoxTexts();
    EXPECT_EQ(Output().m_nDestinationOption, CBatchOutputOption::kChosenFolder);
    EXPECT_EQ(Output().GetSpecificFolder().ToUtf8(), out);
    EXPECT_EQ(Output().m_nFileNameOption, CBatchOutputOption::kByTemplate);
    EXPECT_EQ(Output().m_nFormatCode, CBatchOutputOption::kJpgCode);
    EXPECT_EQ(Output().m_pOptionsPage, &option);
    // The boxes JPEG does not offer leave their bits as stored (11).
    EXPECT_EQ(Output().GetMetadata() & ~(exifOffered ? 6 : 0), 11 & ~(exifOffered ? 6 : 0));
    // The stored value 11 is 8 + 2 + 1. With EXIF offered, the mask of 6 takes bits 2 and 4 out of
    // the comparison above, which leaves 9 on both sides. What remains to be checked is that those
    // two bits agree with each other.
    if (exifOffered)
        EXPECT_EQ(Output().IsMetadataBit(4), Output().IsMetadataBit(2));

    // The folder history: the chosen folder first, twenty kept.
    HWND combo = makeCombo();
    ASSERT_TRUE(FillComboFromRegistryList(combo, productKey.c_str(), kFolderHistory));
    const std::vector<std::u16string> history = ComboItems(combo);
    DestroyWindow(holder);
    std::string all;
    for (const auto& h : history)
        all += N(h) + "|";
    // Checked before the entries are indexed. The chosen folder and Pictures take the first two of
    // the twenty places, so eighteen of the twenty-two old folders still fit, beginning with
    // /old/0.
    ASSERT_EQ(history.size(), 20u) << all;
    EXPECT_EQ(N(history[0]), out);
    EXPECT_EQ(N(history[1]), N(pictures.GetText() ? pictures.GetText() : u""));
    EXPECT_EQ(N(history[2]), "/old/0");
}

// Opens the dialog at 4 in digits, switches it to letters and reads back the text shown and the
// stored start. FormatValue and ReadValue are then tried directly, without a window.
TEST_F(BatchWizardPages, theNumberingDialogSwitchesToLettersAndBack)
{
    std::u16string shown;
    int start = 0, kind = -1;
    bool finished = false;
    {
        // The steps are set up before DoModal blocks, and the inner scope removes them before the
        // results are looked at.
        PostedSteps script({[&] {
            HWND box = WizardScript::Dialog(u"Numbering");
            if (!box)
                return false;
            SendMessageW(GetDlgItem(box, CBatchProcessSequenceNumberOptions::kLetters), BM_SETCHECK, BST_CHECKED, 0);
            SendMessageW(GetDlgItem(box, CBatchProcessSequenceNumberOptions::kDigits), BM_SETCHECK, BST_UNCHECKED, 0);
            // One click notice after both radio buttons have been set, so the dialog converts its
            // value once, from a consistent pair.
            SendMessageW(box, WM_COMMAND, MAKEWPARAM(CBatchProcessSequenceNumberOptions::kLetters, BN_CLICKED), 0);
            shown = TextOf(GetDlgItem(box, CBatchProcessSequenceNumberOptions::kValueEdit));
            WizardScript::Click(box, IDOK);
            return true;
        }});
        CBatchProcessSequenceNumberOptions numbering(nullptr, 4, 1);
        EXPECT_EQ(numbering.DoModal(), IDOK);
        start = numbering.GetStart();
        kind = numbering.GetKind();
        finished = script.Finished();
    }
    ASSERT_TRUE(finished);
    EXPECT_EQ(N(shown), "D");
    // The fourth letter is shown for 4, but letters count from A = 0, so D is stored as 3. In the
    // same way 26 is BA below: one times 26 for B plus 0 for A.
    EXPECT_EQ(start, 3);
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(N(CBatchProcessSequenceNumberOptions::FormatValue(26, 0).GetString()), "BA");
    EXPECT_EQ(CBatchProcessSequenceNumberOptions::ReadValue(u"BA", 0), 26);
    EXPECT_EQ(CBatchProcessSequenceNumberOptions::ReadValue(u"-12", 1), -12);
}

// Prepares profile, engine, private bus and an old log file, then lets the progress page run the
// engine by itself. The single step waits for the finish page, gathers the texts of both pages,
// tries the follow-ups and presses Finish. The files, the bus and the host are examined after the
// sheet has closed.
TEST_F(BatchWizardPages, aRunOverThreeCameraJpegsEndsOnTheFinishPageWithItsCountsAndFollowUps)
{
    std::vector<std::string> paths = CameraCopies();
    CDirRefTable files = Entries(paths);
    const std::string out = Path("out");
    fs::create_directories(out);
    // Rotate by 90 degrees and write into the folder by template.
    CBatchProfile* profile = CurrentProfile(context.get());
    profile->m_rotate.SetActivated(1);
    profile->m_rotate.SetOption(4); // right 90, as the rotate page stores it
    profile->m_rotate.SetAngle(90);
    Output().m_nDestinationOption = CBatchOutputOption::kChosenFolder;
    Output().SetSpecificFolder(CString(out.c_str()));
    Output().m_nFileNameOption = CBatchOutputOption::kByTemplate;
    Output().SetTemplate(u"shot_##");
    // The engine gets its files before the sheet opens, because the progress page comes first and
    // the run starts as it shows. The order of adding gives the numbers: the third file becomes
    // shot_03.
    CBatchEngine* engine = context->GetEngine();
    for (int i = 0; i < files.GetCount(); ++i)
        engine->AddFile(files.GetAt(i));

    win::test::PrivateBus bus;
    ASSERT_FALSE(bus.Address().empty());
    // Recording starts before the address is handed over, so the reveal finds somebody listening
    // under the file manager's name and no real file manager is involved.
    ASSERT_TRUE(bus.RecordCalls("org.freedesktop.FileManager1"));
    win::SetFileManagerBusAddress(bus.Address());
    // The log file beside this program, which Finish deletes.
    WCHAR module[1024] = {};
    GetModuleFileNameW(nullptr, module, 1024);
    const std::string logFile = N(BatchLogPath(CString(module)).GetString());
    // The temporary stream closes at the end of this statement, so the file is complete and not
    // held open when Finish comes to delete it.
    std::ofstream(logFile) << "old log";

    CBatchProcessProgress2 progress(&host, context.get(), &files);
    CBatchProcessFinish finish(context.get(), &files, &host);
    std::u16string estimate, counts, filesCount, written, failed, other;
    // A value a progress bar does not report, so a step that did not run cannot pass for a
    // reading.
    int filesBar = -1;
    std::string html;
    bool finished = false;
    const INT_PTR result = RunSheet(
        {&progress, &finish},
        {OnPageWith(kFileCountText,
                    [&] {
                        // The sheet keeps a page's window after leaving it and just hides it, so
                        // its controls can still be read from the finish page. It is shown for the
                        // picture only and hidden again, which leaves one visible page.
                        HWND progressPage = progress.GetSafeHwnd();
                        // The progress page as it stood at the end, the last picture
                        // before and after in its views.
                        ShowWindow(progressPage, SW_SHOW);
                        CBatchEngineCallbackParam last;
                        last.SetActionId(CBatchEngineCallbackParam::ID_FINAL_IMAGE_AVAILABLE);
                        progress.HandleNotification(&last);
                        EXPECT_TRUE(win::test::SavePng(win::test::RenderWindow(progressPage),
                                                       Artifact("batch-wizard-progress.png")));
                        ShowWindow(progressPage, SW_HIDE);
                        // Everything is copied now, since the windows of both pages are destroyed
                        // with the sheet.
                        estimate = TextOf(GetDlgItem(progressPage, kEstimateText));
                        counts = TextOf(GetDlgItem(progressPage, kCountsText));
                        filesBar = static_cast<int>(SendMessageW(GetDlgItem(progressPage, kFilesBar), PBM_GETPOS, 0, 0));
                        filesCount = ItemText(kFileCountText);
                        written = ItemText(kFinishedText);
                        failed = ItemText(kFailedText);
                        other = ItemText(kNotReachedText);
                        EXPECT_TRUE(win::test::SavePng(win::test::RenderWindow(Sheet()),
                                                       Artifact("batch-wizard-finish.png")));
                        finish.CopyAsHtml();
                        html = win::test::DesktopClipboardData("text/html");
                        finish.RevealOutput();
                        WizardScript::Click(Sheet(), ID_WIZFINISH);
                    })},
        &finished);
    // The redirection ends before the private bus goes out of scope at the end of the test.
    win::SetFileManagerBusAddress("");
    ASSERT_TRUE(finished);
    EXPECT_EQ(result, ID_WIZFINISH);

    // The outputs, turned: identify reads each at the swapped size of the
    // picture as shown (the iPhone's is stored turned by its orientation,
    // which the output no longer needs), and exiftool the EXIF the camera wrote.
    const std::vector<std::string> sizes = {"80 40", "102 205", "205 102"};
    // The first picture shows as 40 x 80 and becomes 80 x 40, the second goes from 205 x 102 to
    // 102 x 205. The third is stored as 205 x 102 but shows upright as 102 x 205, so the turn
    // brings it back to 205 x 102.
    for (int i = 0; i < 3; ++i)
    {
        const std::string output = out + "/shot_0" + std::to_string(i + 1) + ".JPG";
        ASSERT_TRUE(fs::exists(output)) << output << "\n" << JournalText();
        EXPECT_EQ(PeerText("/usr/bin/identify -format '%w %h' " + Quote(output)), sizes[static_cast<size_t>(i)]);
    }
    // With -n exiftool prints the orientation as its number. It must be 1, the normal position:
    // the pixels are already turned, and a viewer obeying the camera's old value would turn them
    // again.
    EXPECT_EQ(PeerText("/usr/bin/exiftool -s3 -Model -n -Orientation -DateTimeOriginal " + Quote(out + "/shot_03.JPG")),
              "iPhone 4S\n1\n2014:09:01 15:03:47\n");

    EXPECT_EQ(N(estimate), "All pictures are done.");
    EXPECT_EQ(N(counts), "3 pictures, 0 still to do");
    EXPECT_EQ(filesBar, 100);
    EXPECT_EQ(N(filesCount), "3");
    EXPECT_EQ(N(written), "3");
    EXPECT_EQ(N(failed), "0");
    EXPECT_EQ(N(other), "0");

    // The clipboard's fragment as the desktop reads it.
    EXPECT_NE(html.find("<img src=\"file://" + out + "/shot_01.JPG\">"), std::string::npos) << html;
    EXPECT_NE(html.find("shot_03.JPG"), std::string::npos) << html;
    // The Windows HTML clipboard format puts a header with Version: before the markup. A desktop
    // program reading text/html would take that header for content.
    EXPECT_EQ(html.find("Version:0.9"), std::string::npos) << "the fragment only";
    // The reveal: the first output to the file manager.
    const std::vector<std::string> calls = bus.RecordedCalls();
    // Exactly one call, checked before it is indexed. It names the first output alone although
    // three were written.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], "org.freedesktop.FileManager1.ShowItems file://" + out + "/shot_01.JPG ");

    // Finish: the log beside the program is gone, the profile remembered, the
    // host asked to show the output folder.
    EXPECT_FALSE(fs::exists(logFile));
    DWORD size = 0;
    // The value comes back as an array the caller owns; the unique_ptr frees it, and null means
    // nothing was stored.
    std::unique_ptr<BYTE[]> stored(
        CSettingsKey(HKEY_CURRENT_USER, u"Software\\Vor Systems\\Lumio\\120\\BatchProcessor")
            .GetStringValue(kLastUsedValue, &size));
    EXPECT_TRUE(stored) << "LastUsedProfile written";
    ASSERT_EQ(host.browsed.size(), 1u);
    ASSERT_EQ(host.browsed[0].GetCount(), 1);
    EXPECT_EQ(N(host.browsed[0].GetAt(0)->GetPath(FALSE).GetText()), out);

    // After the run: the progress page answers 7 to whatever comes, still
    // asks before Cancel, and Next while the engine runs asks first.
    CBatchEngineCallbackParam record;
    record.SetActionId(CBatchEngineCallbackParam::ID_PROGRESS_UPDATED);
    EXPECT_EQ(progress.HandleNotification(&record), kAnswerStop);
}

// Waits until the run is over, then hands made-up notices straight to the progress page and reads
// its bars after them. Cancel and Next are called as functions too, so their answers can be
// checked without the sheet acting on them.
TEST_F(BatchWizardPages, theProgressPageAsksBeforeStoppingAndFollowsTheNotifications)
{
    std::vector<std::string> paths = CameraCopies();
    CDirRefTable files = Entries(paths);
    const std::string out = Path("out");
    fs::create_directories(out);
    Output().m_nDestinationOption = CBatchOutputOption::kChosenFolder;
    Output().SetSpecificFolder(CString(out.c_str()));
    CBatchProcessProgress2 progress(&host, context.get(), &files);
    CBatchProcessFinish finish(context.get(), &files, &host);
    // The keys are the checkpoints in the order they are taken, not control ids.
    std::map<int, int> bars;
    LRESULT answer = 0;
    int asked = 0;
    BOOL cancelAllowed = TRUE;
    LRESULT nextAnswer = 0;
    bool finished = false;
    // Counts the stop question only and answers No to every box. It captures locals by reference,
    // so the previous answerer has to be put back before the test ends.
    const win::MessageBoxAnswerer before = win::SetMessageBoxAnswerer([&](const win::MessageBoxRequest& box) {
        if (box.text == batchtools::ToolText(kTextAskStop))
            ++asked;
        return IDNO;
    });
    RunSheet({&progress, &finish},
             {OnPageWith(kFileCountText,
                         [&] {
                             // The run ended: notifications now as the page got them.
                             HWND page = progress.GetSafeHwnd();
                             CBatchEngineCallbackParam record;
                             // The record is reused and keeps fields from earlier calls. The
                             // variable answer is overwritten each time, so the value checked at
                             // the end is the reply to ID_ENGINE_STARTED, the last one sent.
                             auto send = [&](int id) {
                                 record.SetActionId(id);
                                 answer = progress.HandleNotification(&record);
                             };
                             auto bar = [&](int id) {
                                 return static_cast<int>(SendMessageW(GetDlgItem(page, id), PBM_GETPOS, 0, 0));
                             };
                             send(CBatchEngineCallbackParam::ID_ABOUT_TO_START_ENGINE);
                             // Positions are not negative here, so a sum of 0 shows that each of
                             // the three bars was reset.
                             bars[1] = bar(kFilesBar) + bar(kOperationsBar) + bar(kStepBar);
                             // One of three gives 33, the fraction being cut off.
                             record.SetProgressNum(1);
                             record.SetProgressDen(3);
                             send(CBatchEngineCallbackParam::ID_PROGRESS_UPDATED);
                             bars[2] = bar(kStepBar);
                             // Index 0 counts as completed once the operation is about to stop, so
                             // the operations bar stands at 1 of 4, which is 25, while the step
                             // bar is filled to 100.
                             record.SetOperationIndex(0);
                             record.SetOperationCount(4);
                             send(CBatchEngineCallbackParam::ID_ABOUT_TO_STOP_OPERATION);
                             bars[3] = bar(kOperationsBar);
                             bars[4] = bar(kStepBar);
                             // Cancel after the end still asks; No keeps the sheet
                             // only while the page had not stopped.
                             cancelAllowed = progress.OnQueryCancel();
                             // Next while the engine runs asks; No stays.
                             send(CBatchEngineCallbackParam::ID_ENGINE_STARTED);
                             nextAnswer = progress.OnWizardNext();
                             // Posted, so the step returns before the sheet closes.
                             PostMessageW(Sheet(), WM_COMMAND, IDCANCEL, 0);
                         })},
             &finished);
    win::SetMessageBoxAnswerer(before);
    ASSERT_TRUE(finished);
    EXPECT_EQ(bars[1], 0);
    EXPECT_EQ(bars[2], 33);
    EXPECT_EQ(bars[3], 25);
    EXPECT_EQ(bars[4], 100);
    EXPECT_EQ(answer, kAnswerStop) << "a page that was left answers 7";
    // Once for Cancel and once for Next. Closing the sheet from the finish page adds no further
    // question.
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(cancelAllowed);
    // In MFC -1 from OnWizardNext keeps the wizard on its page; this is what the answer No has to
    // lead to.
    EXPECT_EQ(nextAnswer, -1);
}

// The progress page over a real run, held while the engine waits on its
// notice that the first file is done: Cancel asks and No keeps the run; the
// page left for the finish page answers 7, and on that answer the engine
// writes no further file; the finish page counts the two left as not reached.
class HeldProgress : public CBatchProcessProgress2
{
public:
    using CBatchProcessProgress2::CBatchProcessProgress2;
    // Must be set before the run starts: it is called without a check, and an empty std::function
    // throws.
    std::function<void()> onFirstFileDone;
    LRESULT answerToIt = 0;

protected:
    // The engine waits for the return value of this message, so it stands still while the hook
    // runs. The base class handles the notice after the hook and therefore answers for the state
    // the hook left behind, which is how leaving the page turns into the stop answer.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        auto* record = reinterpret_cast<CBatchEngineCallbackParam*>(wParam);
        // The message is compared first because wParam holds a record only for the engine's
        // notice; for other messages the pointer must not be followed.
        const bool held = message == CBatchEngine::kNotifyMessage && record && !seen &&
                          record->GetActionId() == CBatchEngineCallbackParam::ID_FILE_PROCESSING_DONE;
        if (!held)
            return CBatchProcessProgress2::WindowProc(message, wParam, lParam);
        // Set before the hook, which sends messages of its own that come back through this
        // procedure. It also lets the notices of later files pass unheld.
        seen = true;
        onFirstFileDone();
        answerToIt = CBatchProcessProgress2::WindowProc(message, wParam, lParam);
        return answerToIt;
    }

private:
    bool seen = false;
};

// Uses the pause after the first file to press Cancel and then to leave for the finish page. The
// engine gets its answer only after that, so the number of files written does not depend on
// timing.
TEST_F(BatchWizardPages, theProgressPageAsksBeforeCancelAndItsAnswerSevenStopsTheRunningEngine)
{
    std::vector<std::string> paths = CameraCopies();
    CDirRefTable files = Entries(paths);
    const std::string out = Path("out");
    fs::create_directories(out);
    CBatchProfile* profile = CurrentProfile(context.get());
    profile->m_rotate.SetActivated(1);
    profile->m_rotate.SetOption(4);
    profile->m_rotate.SetAngle(90);
    Output().m_nDestinationOption = CBatchOutputOption::kChosenFolder;
    Output().SetSpecificFolder(CString(out.c_str()));
    Output().m_nFileNameOption = CBatchOutputOption::kByTemplate;
    Output().SetTemplate(u"shot_##");
    CBatchEngine* engine = context->GetEngine();
    for (int i = 0; i < files.GetCount(); ++i)
        engine->AddFile(files.GetAt(i));

    HeldProgress progress(&host, context.get(), &files);
    CBatchProcessFinish finish(context.get(), &files, &host);
    int asked = 0;
    const win::MessageBoxAnswerer before = win::SetMessageBoxAnswerer([&](const win::MessageBoxRequest& box) {
        if (box.text == batchtools::ToolText(kTextAskStop))
            ++asked;
        return IDNO;
    });
    // Each flag starts at the value that fails its expectation, so a hook that was not called
    // cannot go unnoticed.
    bool stayedAfterCancel = false, leftForTheFinishPage = false, nextOffered = true;
    progress.onFirstFileDone = [&] {
        // The engine waits here on the page's answer. While it runs the
        // sheet offers Back only: Next cannot leave the run unasked.
        HWND sheet = Sheet();
        nextOffered = IsWindowEnabled(GetDlgItem(sheet, ID_WIZNEXT)) != FALSE;
        // Sent, not posted: the question has been asked and answered No by the time the next line
        // looks at the count and at the page.
        SendMessageW(sheet, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        stayedAfterCancel = asked == 1 && Sheet() == sheet && Page() == progress.GetSafeHwnd();
        // Index 1 is the finish page. Choosing it directly moves the sheet although its Next
        // button is greyed.
        SendMessageW(sheet, PSM_SETCURSEL, 1, 0);
        leftForTheFinishPage = Page() == finish.GetSafeHwnd();
    };
    std::u16string written, notReached;
    bool finished = false;
    RunSheet({&progress, &finish},
             {OnPageWhen(kFileCountText,
                         [&] {
                             // Once the engine's worker has ended.
                             if (!engine->WaitForWorkers(0))
                                 return false;
                             // Read only after the workers have ended, since the counts are not
                             // final before that.
                             written = ItemText(kFinishedText);
                             notReached = ItemText(kNotReachedText);
                             WizardScript::Click(Sheet(), ID_WIZFINISH);
                             return true;
                         })},
             &finished);
    win::SetMessageBoxAnswerer(before);
    ASSERT_TRUE(finished);
    EXPECT_FALSE(nextOffered) << "Next is not offered while the engine runs";
    EXPECT_TRUE(stayedAfterCancel) << "Cancel asks; No keeps the sheet and the run";
    EXPECT_TRUE(leftForTheFinishPage);
    EXPECT_EQ(progress.answerToIt, kAnswerStop);
    EXPECT_TRUE(fs::exists(out + "/shot_01.JPG"));
    EXPECT_FALSE(fs::exists(out + "/shot_02.JPG")) << "the engine stopped on the answer";
    EXPECT_FALSE(fs::exists(out + "/shot_03.JPG"));
    // One written and two not reached make up the three files added. The first output exists
    // because its notice came after the file was done.
    EXPECT_EQ(N(written), "1");
    EXPECT_EQ(N(notReached), "2");
}

// The progress page reached from the output page by Next, as a user
// reaches it, watched over a real run without letting any posted message
// through first: from the moment the page shows until the engine's last
// notice, the sheet's Next is greyed, and Enter (the Next key) neither
// leaves the run nor asks.
class WatchedProgress : public CBatchProcessProgress2
{
public:
    using CBatchProcessProgress2::CBatchProcessProgress2;
    // May stay empty, as it is tested before the call.
    std::function<void(int id)> onNotice;
    bool nextOnShow = true;
    std::vector<std::pair<int, bool>> nextAtNotices; // notice, Next enabled as it came

    // The base class runs first, because it starts the run and greys the button. The state is read
    // right after it, before any posted message is handled, so a greying that was merely posted
    // would show up as Next still enabled.
    BOOL OnSetActive() override
    {
        const BOOL shown = CBatchProcessProgress2::OnSetActive();
        nextOnShow = NextEnabled();
        return shown;
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        auto* record = reinterpret_cast<CBatchEngineCallbackParam*>(wParam);
        // Notices that arrive after the page has stopped are left out, as the sheet's buttons then
        // belong to the next page.
        if (message == CBatchEngine::kNotifyMessage && record && !IsStopped())
        {
            // Noted before the base class sees the notice, so this is the state a user would have
            // met at that moment and not the one its handling produces.
            nextAtNotices.emplace_back(record->GetActionId(), NextEnabled());
            if (onNotice)
                onNotice(record->GetActionId());
        }
        return CBatchProcessProgress2::WindowProc(message, wParam, lParam);
    }

private:
    bool NextEnabled() const
    {
        return ::IsWindowEnabled(::GetDlgItem(GetSheetWindow(), ID_WIZNEXT)) != FALSE;
    }
};

// Starts on the output page and goes on by Next. The state of the button is collected throughout
// the run and judged afterwards, and Enter is tried once, during the first notice.
TEST_F(BatchWizardPages, theSheetOffersNoNextFromTheMomentTheRunStartsUntilItEnds)
{
    std::vector<std::string> paths = CameraCopies();
    CDirRefTable files = Entries(paths);
    const std::string out = Path("out");
    fs::create_directories(out);
    Output().m_nDestinationOption = CBatchOutputOption::kChosenFolder;
    Output().SetSpecificFolder(CString(out.c_str()));
    Output().m_nFileNameOption = CBatchOutputOption::kByTemplate;
    Output().SetTemplate(u"shot_##");
    CBatchEngine* engine = context->GetEngine();
    for (int i = 0; i < files.GetCount(); ++i)
        engine->AddFile(files.GetAt(i));

    CBatchProcessOption option(context.get(), &files, &host);
    WatchedProgress progress(&host, context.get(), &files);
    CBatchProcessFinish finish(context.get(), &files, &host);
    int asked = 0;
    const win::MessageBoxAnswerer before = win::SetMessageBoxAnswerer([&](const win::MessageBoxRequest& box) {
        if (box.text == batchtools::ToolText(kTextAskStop))
            ++asked;
        return IDNO;
    });
    bool enterKeptTheRun = false, enterTried = false;
    progress.onNotice = [&](int) {
        if (enterTried)
            return;
        // The engine waits on its first notice: Enter presses Next only
        // when it may be pressed.
        enterTried = true;
        HWND sheet = Sheet();
        // Enter reaches a dialog as the command IDOK. It is sent so that its effect is complete
        // before the next line, which wants the same page, a run still going and no question
        // asked.
        SendMessageW(sheet, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        enterKeptTheRun = Page() == progress.GetSafeHwnd() && !progress.IsStopped() && asked == 0;
    };
    std::u16string written;
    bool finished = false;
    RunSheet({&option, &progress, &finish},
             {OnPageWith(kFormatCombo, [&] { PressNext(); }),
              OnPageWhen(kFileCountText,
                         [&] {
                             if (!engine->WaitForWorkers(0))
                                 return false;
                             written = ItemText(kFinishedText);
                             WizardScript::Click(Sheet(), ID_WIZFINISH);
                             return true;
                         })},
             &finished);
    win::SetMessageBoxAnswerer(before);
    ASSERT_TRUE(finished) << BoxTexts();
    EXPECT_FALSE(progress.nextOnShow) << "Next greyed as the page shows and the run starts";
    std::string seen;
    bool stoppedSeen = false;
    for (const auto& [id, nextEnabled] : progress.nextAtNotices)
    {
        // Builds a trace for the failure texts: a plus after the number marks a notice at which
        // Next was enabled.
        seen += std::to_string(id) + (nextEnabled ? "+ " : " ");
        stoppedSeen = stoppedSeen || id == CBatchEngineCallbackParam::ID_ENGINE_STOPPED;
        EXPECT_FALSE(nextEnabled) << "notice " << id;
    }
    // Without this, a run that broke off after a few notices would pass the loop above.
    EXPECT_TRUE(stoppedSeen) << "the run went to its end: " << seen;
    EXPECT_TRUE(enterTried) << seen;
    EXPECT_TRUE(enterKeptTheRun) << "Enter while the engine runs does nothing";
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(N(written), "3");
    for (const char* name : {"/shot_01.JPG", "/shot_02.JPG", "/shot_03.JPG"})
        EXPECT_TRUE(fs::exists(out + name)) << name;
}

// Shows a log of one entry, reads its row from the list, saves it through a scripted file dialog
// and compares the bytes written. The names contain a comma on purpose, to bring out the quoting.
TEST_F(BatchWizardPages, theLogDialogShowsShortTextsAndSavesTheEntries)
{
    CBatchOutputOption output;
    output.AddLogItemAt(0, u"Written", u"/pics/holiday/a,b.jpg", u"Output", u"/out/a,b.jpg");
    // The entry takes its time when it is added, so the expected texts are built from it and not
    // written out.
    const CString stamp = output.GetLog()[0]->texts[0];
    std::vector<std::u16string> firstRow;
    int timeWidth = 0, messageWidth = 0;
    const std::string csv = Path("log.csv");
    bool finished = false;
    // Takes the place of the save dialog and answers with a path of the test. It captures locals,
    // so the former answerer is put back below.
    const win::CommonDialogAnswerer before = win::SetCommonDialogAnswerer(
        [&](const win::CommonDialogRequest& request, win::CommonDialogAnswer& answer) {
            EXPECT_EQ(request.kind, win::CommonDialogKind::Save);
            EXPECT_EQ(N(request.initialName), "BatchLog.csv");
            answer.paths = {W(csv)};
            return true;
        });
    {
        PostedSteps script({[&] {
            HWND box = WizardScript::Dialog(u"Batch Log");
            HWND list = box ? GetDlgItem(box, kLogList) : nullptr;
            if (!list)
                return false;
            for (int column = 0; column < kLogColumns; ++column)
            {
                WCHAR buffer[512] = {};
                LVITEMW item{};
                item.iSubItem = column;
                item.pszText = buffer;
                item.cchTextMax = 512;
                SendMessageW(list, LVM_GETITEMTEXTW, 0, reinterpret_cast<LPARAM>(&item));
                firstRow.emplace_back(buffer);
            }
            timeWidth = static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0));
            messageWidth = static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, 4, 0));
            EXPECT_TRUE(win::test::SavePng(win::test::RenderWindow(box), Artifact("batch-wizard-log.png")));
            // Sent, so the file has been written before the dialog is told to close.
            SendMessageW(box, WM_COMMAND, MAKEWPARAM(kLogSave, BN_CLICKED), 0);
            WizardScript::Click(box, kLogClose);
            return true;
        }});
        CBatchProcessFinishLog log(nullptr);
        log.SetLog(&output.GetLog());
        EXPECT_EQ(log.GetLogCount(), 1);
        log.DoModal();
        finished = script.Finished();
    }
    win::SetCommonDialogAnswerer(before);
    ASSERT_TRUE(finished);
    ASSERT_EQ(firstRow.size(), 5u);
    // The list shows what follows the first blank of the stamp, that is the time without the date;
    // the saved file keeps the whole stamp.
    EXPECT_EQ(N(firstRow[0]), stamp.ToUtf8().substr(stamp.ToUtf8().find(' ') + 1));
    EXPECT_EQ(N(firstRow[2]), "a,b.jpg");
    EXPECT_EQ(timeWidth, 48);
    EXPECT_EQ(messageWidth, 290);
    // Fields with a comma stand in quotes and plain ones do not. The full path is saved where the
    // list showed only a,b.jpg, and each line ends in a carriage return and a line feed.
    EXPECT_EQ(Bytes(csv), "Time,Kind,File,Step,Message\r\n" + stamp.ToUtf8() +
                              ",Written,\"/pics/holiday/a,b.jpg\",Output,\"/out/a,b.jpg\"\r\n");
    CBatchProcessFinishLog none(nullptr);
    // No log set is told apart from an empty one: the count is -1.
    EXPECT_EQ(none.GetLogCount(), -1);
}

// The browser's processing error log shown by the installed viewer: the log
// dialog under the log's caption, a row per entry in its order (the time of
// day, the kind, the file's name, the step, the message).
TEST_F(BatchWizardPages, theProcessingErrorLogShowsInTheLogDialog)
{
    CImageProcessingErrorLog log;
    log.Add(u"Not changed", u"The file is read-only.", u"Rotate", u"/pics/holiday/a.jpg");
    log.Add(u"Not changed", u"The file is gone.", u"Rotate", u"/pics/b.jpg");
    const std::u16string stamp = log.GetEntries()[0].time;
    std::vector<std::vector<std::u16string>> rows;
    std::u16string caption;
    PostedSteps script({[&] {
        HWND box = WizardScript::Dialog(u"Some Pictures Were Not Changed");
        HWND list = box ? GetDlgItem(box, kLogList) : nullptr;
        // The step waits for the list as well as for the dialog, so it does not read a window that
        // is still being built.
        if (!list)
            return false;
        caption = TextOf(box);
        for (int row = 0; row < static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)); ++row)
        {
            rows.emplace_back();
            for (int column = 0; column < kLogColumns; ++column)
            {
                WCHAR buffer[512] = {};
                LVITEMW item{};
                item.iSubItem = column;
                item.pszText = buffer;
                item.cchTextMax = 512;
                SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
                rows.back().emplace_back(buffer);
            }
        }
        EXPECT_TRUE(win::test::SavePng(win::test::RenderWindow(box), Artifact("processing-error-log.png")));
        WizardScript::Click(box, kLogClose);
        return true;
    }});
    // Registers the viewer that Show uses, so it must come first. The viewer is taken out again
    // below so that it does not stay for later tests.
    InstallBatchWizard();
    log.Show(nullptr, 22023);
    EXPECT_TRUE(script.Finished());
    CImageProcessingErrorLog::SetViewer(nullptr);
    EXPECT_EQ(caption, u"Some Pictures Were Not Changed");
    // Each row is compared with its own entry's time, because the clock may move on between the
    // two calls of Add.
    const std::u16string time = stamp.substr(stamp.find(u' ') + 1);
    EXPECT_EQ(rows, (std::vector<std::vector<std::u16string>>{
                        {time, u"Not changed", u"a.jpg", u"Rotate", u"The file is read-only."},
                        {log.GetEntries()[1].time.substr(stamp.find(u' ') + 1), u"Not changed", u"b.jpg", u"Rotate",
                         u"The file is gone."}}));
}

// Saves two profiles, gives the current one a record, then drives the dialog through a refused
// name, an accepted one and the deletion of every profile. The commands are sent, so each is
// finished before the next begins.
TEST_F(BatchWizardPages, theProfileDialogRefusesATakenNameCarriesTheRecordsAndDisablesDeleteAtTheEnd)
{
    BatchProfileManager* profiles = context->GetProfileManager();
    profiles->ResetCurrentProfile();
    ASSERT_TRUE(profiles->SaveCurrentProfile(u"Holiday 2009"));
    ASSERT_TRUE(profiles->SaveCurrentProfile(u"Work"));
    Output().AddRecord(u"/pics/a.jpg");
    Output().SetRecordCode(u"/pics/a.jpg", 4);
    Output().SetRecordValue(u"/pics/a.jpg", u"/out/a.jpg");
    // The first name must be refused although the saved one is Holiday 2009, so the comparison is
    // looser than equality in both letter case and length.
    std::vector<CString> asked = {u"holiday", u"Trip"};
    size_t nextName = 0;
    bool deleteEnabled = true, carried = false;
    int code = 0;
    std::vector<std::u16string> names;
    bool finished = false;
    // Replaces the answerer in use, so it records the boxes itself for BoxesWith. Yes goes to the
    // boxes that offer yes and no, which lets the deletions proceed, and OK to the rest.
    const win::MessageBoxAnswerer before = win::SetMessageBoxAnswerer([&](const win::MessageBoxRequest& box) {
        boxes.push_back(box);
        return (box.type & MB_YESNO) ? IDYES : IDOK;
    });
    {
        PostedSteps script({[&] {
            HWND box = WizardScript::Dialog(u"Keep as Profile");
            if (!box)
                return false;
            SendMessageW(box, WM_COMMAND, batchwizard::kPresetSaveAs, 0); // "holiday": taken
            SendMessageW(box, WM_COMMAND, batchwizard::kPresetSaveAs, 0); // "Trip"
            names = ComboItems(GetDlgItem(box, kPresetNames));
            // The run's record went along to the profile saved under the new name.
            const CBatchProfile* now = profiles->GetCurrentProfile();
            // The current profile must be a new one and not the default, and must return both the
            // code and the value recorded before the save. GetRecordCode also fills in code, which
            // is compared with 4 later.
            carried = now && now != profiles->GetDefaultProfile() && now->m_outputOption.GetRecordCode(u"/pics/a.jpg", &code) &&
                      now->m_outputOption.GetRecordValue(u"/pics/a.jpg").ToUtf8() == "/out/a.jpg";
            EXPECT_TRUE(win::test::SavePng(win::test::RenderWindow(box), Artifact("batch-wizard-profile.png")));
            // Delete every profile, the selected one each time.
            for (int i = 0; i < 3; ++i)
                SendMessageW(box, WM_COMMAND, MAKEWPARAM(kPresetDelete, BN_CLICKED), 0);
            // Three names and three deletions leave the list empty. The test selects nothing in
            // between, so the dialog itself has to move on to another profile after each one.
            deleteEnabled = IsWindowEnabled(GetDlgItem(box, kPresetDelete)) != FALSE;
            WizardScript::Click(box, IDCANCEL);
            return true;
        }});
        CBatchProcessFinishPreset preset(context.get(), nullptr);
        // Stands in for typing a name, and true means one was given. Each call uses up one entry
        // of asked, so the list must hold at least as many names as there are commands to save.
        preset.SetNameAsker([&](CWnd*, CString& name) {
            name = asked[nextName++];
            return true;
        });
        preset.DoModal();
        finished = script.Finished();
    }
    win::SetMessageBoxAnswerer(before);
    ASSERT_TRUE(finished);
    EXPECT_FALSE(BoxesWith(kTextNameTaken).empty()) << BoxTexts();
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(N(names[2]), "Trip");
    EXPECT_TRUE(carried);
    EXPECT_EQ(code, 4);
    EXPECT_FALSE(deleteEnabled);
    CStringArray left;
    profiles->GetProfileNames(left);
    EXPECT_EQ(left.GetSize(), 0);
}
} // namespace batch_wizard_pages_test
