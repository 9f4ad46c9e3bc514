// The main page as the operation pages' host: the stage input sizes through
// rotate, crop and resize, the tools it makes by kind, a render request of
// an unchecked operation checking its row; and the page's own rows: the
// sepia caption, the special rows keeping the type last shown, the reset,
// and the profile commands with their refusals and failures.
#include "BatchWizardTestSupport.h"


namespace batch_page_host_test
{
using namespace wizardtest;

// An operation page of the test: counts of its loads and stores, and a
// render request when its settings are loaded for a preview.
class CTestOperationPage : public CTabFilterPageEx
{
public:
    // Borrows the file list dialog's template, since a page needs some dialog resource and these
    // tests do not look at its controls.
    explicit CTestOperationPage(UINT title) : CTabFilterPageEx(CBatchProcessFileListDlg::kTemplate, title) {}
    void LoadSettings(CBatchPlusOperation* settings, BOOL noPreview) override
    {
        if (!settings)
            return;
        // Marks the load as running. Should the host answer the refresh below by storing this
        // page's settings, the base StoreSettings finds ready at 0 and does not switch the
        // operation on, so merely opening a page leaves its box clear.
        ready = 0;
        ++loads;
        if (!noPreview && GetHost())
            GetHost()->RefreshPreview(FALSE);
        ready = 1;
    }
    // Counts every call, even one for which the base class activates nothing.
    void StoreSettings(CBatchPlusOperation* settings) override
    {
        CTabFilterPageEx::StoreSettings(settings);
        ++stores;
    }
    int loads = 0, stores = 0;
};

// Title ids indexed by operation type, which is why Run can pass the type straight in. An
// operation's row in the list is its type plus one.
constexpr UINT kOperationNames[kBatchOperationCount] = {10627, 10628, 10629, 21324, 21242, 21325, 10631,
                                                        21239, 10633, 10632, 10634, 10635, 10636};

// Keeps the wizard as a member, so that both the steps inside a run and the helpers below reach
// the same object.
class AHostPage : public WizardTest
{
protected:
    // The wizard with test pages for every operation, on the files.
    bool Run(CDirRefTable& files, std::vector<WizardScript::Step> steps)
    {
        // A second Run in the same test replaces the earlier wizard. The steps hold a reference to
        // the object itself, which stays valid until then.
        CBatchProcessWizard& w = *(wizard = std::make_unique<CBatchProcessWizard>(CBatchProcessWizard::kCaption, nullptr, 0));
        // This step comes before the test's own and answers false until the main page is ready,
        // since the page factory can be set just on an existing page.
        std::vector<WizardScript::Step> all{[&w, this] {
            if (!MainReady(w))
                return false;
            // Must be in place before a row is chosen. A page made by another factory would fail
            // the cast in OperationPage and give null there.
            Main(w)->makePage = [](int type) -> std::unique_ptr<CTabFilterPageEx> {
                return std::make_unique<CTestOperationPage>(kOperationNames[type]);
            };
            return true;
        }};
        for (auto& s : steps)
            all.push_back(std::move(s));
        return RunWizard(w, files, std::move(all));
    }
    CBatchProcessMainPage& Page() { return *Main(*wizard); }
    // Null when the page of this type does not exist or is not a test page, so choose its row
    // first.
    CTestOperationPage* OperationPage(int type) { return dynamic_cast<CTestOperationPage*>(Page().GetPage(type)); }
    // Takes a row and not a type: row 0 is the source, rows 1 to 13 are the operations and row 14
    // is the final picture.
    void Choose(int row) { Page().GetOperationList().SelectRow(row); }
    // An idle renderer alone proves little, as it may not have started yet; the source picture
    // must have arrived too.
    bool Rendered() { return Until([&] { return !Page().IsRenderRunning() && !Page().GetSourcePicture().IsNull(); }); }
    CString Caption() const
    {
        CString text;
        wizard->GetWizardPage(0)->GetDlgItemText(CBatchProcessMainPage::kOperationCaption, text);
        return text;
    }
    std::unique_ptr<CBatchProcessWizard> wizard;
};

// The full-size input of the current operation: the file's size through the
// activated rotate, crop and resize that come before it, in that order.
TEST_F(AHostPage, answersTheStageInputSizeThroughTheGeometricStepsBeforeTheCurrentOperation)
{
    // The sides differ, so a quarter turn shows in the size: 640x480 becomes 480x640.
    CDirRefTable files = Entries({Picture("pics/a.jpg", "-size 640x480 gradient:red-blue")});
    struct Case
    {
        const char* what;
        int current;
        bool rotate, crop, resize;
        SIZE expected; // {0, 0}: computed below from the filters
    };
    std::vector<std::string> seen;
    // Filled inside the run and checked after it, because a fatal ASSERT_ returns void and cannot
    // stand in a step that returns bool.
    std::vector<SIZE> sizes;
    SIZE cropped{}, resized{}, resizedAfterBoth{};
    ASSERT_TRUE(Run(files, {[&] { return Rendered(); },
                            [&] {
                                CBatchProcessMainPage& page = Page();
                                // The wizard's live profile: the changes below act on what the
                                // page reads, without going through any operation page.
                                CBatchProfile* profile = wizard->GetContext()->GetProfile();
                                CBatchEngine* engine = wizard->GetContext()->GetEngine();
                                profile->m_rotate.SetOption(CBatchPlusRotate::kRight90);
                                profile->m_rotate.SetAngle(90);
                                // The proportion should make the crop change the size. Otherwise
                                // the resize case could not show whether the crop was counted,
                                // which is why EXPECT_NE checks it below.
                                profile->m_crop.SetProportion(3);
                                // The expected sizes come from the engine's own filters, so the
                                // test covers which steps are counted and in what order, not their
                                // arithmetic. The crop starts from 480x640, the file after the
                                // quarter turn.
                                cropped = engine->GetFilter(kBatchCrop)->MapSize(480, 640, &profile->m_crop);
                                // Takes the crop's output as its input, the same chain the page
                                // has to follow for an operation after all three.
                                resized = engine->GetFilter(kBatchResize)->MapSize(cropped.cx, cropped.cy,
                                                                                    &profile->m_resize);
                                // An operation's own flag and those of later steps must not count.
                                // With all three on, rotate still sees 640x480, since nothing
                                // comes before it; with crop on and rotate off, crop sees 640x480
                                // as well.
                                const Case cases[] = {
                                    {"crop after rotate 90", kBatchCrop, true, false, false, {480, 640}},
                                    {"crop, rotate off", kBatchCrop, false, true, false, {640, 480}},
                                    {"rotate itself", kBatchRotate, true, true, true, {640, 480}},
                                    {"resize after both", kBatchResize, true, true, false, {0, 0}},
                                    {"sharpness after all three", kBatchSharpness, true, true, true, {0, 0}},
                                };
                                for (const Case& c : cases)
                                {
                                    // All three flags are written for each case, so nothing
                                    // carries over from the case before.
                                    profile->m_rotate.SetActivated(c.rotate);
                                    profile->m_crop.SetActivated(c.crop);
                                    profile->m_resize.SetActivated(c.resize);
                                    // Makes the operation current, as the stage size is asked for
                                    // the current one and takes no type.
                                    Choose(c.current + 1);
                                    int w = 0, h = 0;
                                    page.GetStageInputSize(&w, &h);
                                    seen.push_back(c.what);
                                    sizes.push_back(SIZE{w, h});
                                }
                                // Cancel closes the wizard and so lets Run return; the tests here
                                // end their last step this way.
                                WizardScript::Click(wizard->GetSafeHwnd(), IDCANCEL);
                                return true;
                            }}));
    // Fatal, because the lines below index the vector.
    ASSERT_EQ(sizes.size(), 5u);
    EXPECT_EQ(sizes[0].cx, 480);
    EXPECT_EQ(sizes[0].cy, 640);
    EXPECT_EQ(sizes[1].cx, 640);
    EXPECT_EQ(sizes[1].cy, 480);
    EXPECT_EQ(sizes[2].cx, 640);
    EXPECT_EQ(sizes[2].cy, 480);
    EXPECT_EQ(sizes[3].cx, cropped.cx);
    EXPECT_EQ(sizes[3].cy, cropped.cy);
    EXPECT_NE(cropped.cx * cropped.cy, 480 * 640); // the crop changed the size
    EXPECT_EQ(sizes[4].cx, resized.cx);
    EXPECT_EQ(sizes[4].cy, resized.cy);
}

// No file, no tool; a known kind makes its tool on the result view, an
// unknown one clears it.
TEST_F(AHostPage, makesToolsByKindOnlyWithAFileAndClearsThemForAnUnknownKind)
{
    constexpr GUID kCrop = {0xF3CD01D5, 0x9B5B, 0x4E68, {0x95, 0xCE, 0x92, 0x24, 0xBD, 0x8D, 0xDD, 0xC0}};
    constexpr GUID kUnknown = {0x01234567, 0x89AB, 0xCDEF, {1, 2, 3, 4, 5, 6, 7, 8}};
    // Starts as a dummy that is not null and is not dereferenced, so a null afterwards proves that
    // the step really wrote the answer.
    CEditViewTool* withoutFile = reinterpret_cast<CEditViewTool*>(1);
    {
        CDirRefTable none;
        ASSERT_TRUE(Run(none, {[&] {
                            // There is no wait for Rendered here: without a file no source picture
                            // arrives, and the wait would not end well.
                            Page().CreateTool(kCrop, nullptr);
                            withoutFile = Page().GetTool();
                            WizardScript::Click(wizard->GetSafeHwnd(), IDCANCEL);
                            return true;
                        }}));
    }
    EXPECT_EQ(withoutFile, nullptr);
    CDirRefTable files = Entries({Picture("pics/a.jpg", "-size 320x240 gradient:red-blue")});
    bool made = false, onResultView = false;
    CEditViewTool* afterUnknown = reinterpret_cast<CEditViewTool*>(1);
    ASSERT_TRUE(Run(files, {[&] { return Rendered(); },
                            [&] {
                                Page().CreateTool(kCrop, nullptr);
                                // Looked at inside the step, while the page and its tool still
                                // exist; just the outcomes are carried out of the run.
                                made = dynamic_cast<CBatchCropTool*>(Page().GetTool()) != nullptr;
                                // The page and the result view must hold the very same tool, not
                                // two of a kind.
                                onResultView = Page().GetPreviewTabs()->GetAfterView()->GetTool() == Page().GetTool();
                                // Asked while the crop tool is still set, so a null afterwards
                                // shows that the old tool was cleared and not merely that no new
                                // one was made.
                                Page().CreateTool(kUnknown, nullptr);
                                afterUnknown = Page().GetTool();
                                WizardScript::Click(wizard->GetSafeHwnd(), IDCANCEL);
                                return true;
                            }}));
    EXPECT_TRUE(made);
    EXPECT_TRUE(onResultView);
    EXPECT_EQ(afterUnknown, nullptr);
}

// A page's render request for an operation whose box is clear stores the
// page's settings, which switches the operation on and checks its row.
TEST_F(AHostPage, checksTheRowOfAnUncheckedOperationWhosePageAsksForARender)
{
    CDirRefTable files = Entries({Picture("pics/a.jpg", "-size 320x240 gradient:red-blue")});
    // None of these starts at an expected value, so a step that did not run cannot pass.
    int before = -1, after = -1, activated = -1, stores = -1;
    ASSERT_TRUE(Run(files, {[&] { return Rendered(); },
                            [&] {
                                Choose(kBatchSepia + 1);
                                // Choosing the row has loaded the page, yet the box must still be
                                // clear: a load by itself does not activate.
                                before = Page().GetOperationList().GetCellCheck(kBatchSepia + 1, 0);
                                // The load is over and ready is 1, so this request makes the host
                                // store the page, the base StoreSettings calls SetActivated(1),
                                // and the row follows.
                                OperationPage(kBatchSepia)->GetHost()->RefreshPreview(FALSE);
                                after = Page().GetOperationList().GetCellCheck(kBatchSepia + 1, 0);
                                activated = Page().IsOperationActivated(kBatchSepia);
                                stores = OperationPage(kBatchSepia)->stores;
                                WizardScript::Click(wizard->GetSafeHwnd(), IDCANCEL);
                                return true;
                            }}));
    EXPECT_EQ(before, 0);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(activated, 1);
    // A lower bound, since the host may store the page at other moments too.
    EXPECT_GE(stores, 1);
}

// Sepia hides the operation caption, any other operation names itself
// there; the source and final rows hide the page and keep the type shown
// last, which an operation row then replaces.
TEST_F(AHostPage, hidesTheCaptionForSepiaAndKeepsTheLastTypeOverTheSpecialRows)
{
    // Captions and types depend on the chosen row alone, so no picture is needed and no render has
    // to be awaited.
    CDirRefTable files;
    // Each flag starts opposite to what is expected, so it has to be changed by the run.
    bool sepiaCaption = true, colourCaption = false, pageHidden = false;
    CString colourText;
    int lastAfterSource = 0, lastAfterFinal = 0, currentAfterFinal = 0, currentBack = 0;
    bool sourceShown = false, finalShown = false;
    ASSERT_TRUE(Run(files, {[&] {
                                Choose(kBatchSepia + 1);
                                // The caption is a child of the tabs window and not of the page,
                                // hence the two lookups. The same label handle then serves both
                                // operations.
                                HWND tabs = ::GetDlgItem(Page().GetSafeHwnd(), CBatchProcessMainPage::kTabs);
                                HWND label = ::GetDlgItem(tabs, CBatchProcessMainPage::kOperationCaption);
                                sepiaCaption = ::IsWindowVisible(label) != FALSE;
                                Choose(kBatchColor + 1);
                                colourCaption = ::IsWindowVisible(label) != FALSE;
                                WCHAR text[128] = {};
                                ::GetWindowTextW(label, text, 128);
                                colourText = text;
                                Choose(0);
                                sourceShown = Page().IsShowingSource();
                                lastAfterSource = Page().GetLastType();
                                // The colour page is hidden but not destroyed, so it can still be
                                // asked.
                                pageHidden = !OperationPage(kBatchColor)->IsWindowVisible();
                                Choose(14);
                                finalShown = Page().IsShowingFinal() && !Page().IsShowingSource();
                                // Still colour after two special rows in a row: neither of them
                                // overwrites the last type, while the current type is -1.
                                lastAfterFinal = Page().GetLastType();
                                currentAfterFinal = Page().GetCurrentType();
                                // An operation row makes the current type valid again after the
                                // -1.
                                Choose(kBatchSharpness + 1);
                                currentBack = Page().GetCurrentType();
                                WizardScript::Click(wizard->GetSafeHwnd(), IDCANCEL);
                                return true;
                            }}));
    EXPECT_FALSE(sepiaCaption);
    EXPECT_TRUE(colourCaption);
    EXPECT_EQ(colourText.ToUtf8(), TextOf(21324));
    EXPECT_TRUE(sourceShown);
    EXPECT_EQ(lastAfterSource, kBatchColor);
    EXPECT_TRUE(pageHidden);
    EXPECT_TRUE(finalShown);
    EXPECT_EQ(lastAfterFinal, kBatchColor);
    EXPECT_EQ(currentAfterFinal, -1);
    EXPECT_EQ(currentBack, kBatchSharpness);
}

// Reset unchecks all thirteen boxes, switches every operation off and
// leaves the combo without a selection.
TEST_F(AHostPage, resetClearsEveryBoxAndTheProfileChoice)
{
    // Three activated operations give three checked boxes at the start, as the page opens on the
    // only stored profile. Without them the reset would have nothing to clear.
    StoreProfile("Alpha", [](CBatchProfile& p) {
        p.m_rotate.SetActivated(1);
        p.m_vignette.SetActivated(1);
        p.m_imageOverlay.SetActivated(1);
    });
    CDirRefTable files;
    int checkedBefore = 0, checkedAfter = -1, activeAfter = -1, selection = 0;
    ASSERT_TRUE(Run(files, {[&] {
                                CBatchProcessMainPage& page = Page();
                                for (int row = 1; row <= 13; ++row)
                                    checkedBefore += page.GetOperationList().GetCellCheck(row, 0);
                                page.OnResetAll();
                                // Set to 0 here and not at the declaration, where -1 marks a step
                                // that did not run.
                                checkedAfter = activeAfter = 0;
                                for (int row = 1; row <= 13; ++row)
                                    checkedAfter += page.GetOperationList().GetCellCheck(row, 0);
                                // The profile's switches are counted apart from the boxes, since
                                // clearing one does not prove the other. Types 0 to 12 stand for
                                // rows 1 to 13.
                                for (int type = 0; type < kBatchOperationCount; ++type)
                                    activeAfter += page.IsOperationActivated(type);
                                selection = page.GetProfileCombo().GetCurSel();
                                WizardScript::Click(wizard->GetSafeHwnd(), IDCANCEL);
                                return true;
                            }}));
    EXPECT_EQ(checkedBefore, 3);
    EXPECT_EQ(checkedAfter, 0);
    EXPECT_EQ(activeAfter, 0);
    // CB_ERR is -1, the combo's answer for no selection; the variable started at 0, a valid index.
    EXPECT_EQ(selection, CB_ERR);
}

// The profile commands: delete asks (12010) and removes the profile and its
// entry; save as refuses a name that begins a stored one (12014) and saves
// nothing; save and delete tell their failures (12012, 12011).
TEST_F(AHostPage, deletesSavesAndRefusesProfilesWithTheirMessages)
{
    StoreProfile("Alpha", [](CBatchProfile& p) { p.m_crop.SetActivated(1); });
    StoreProfile("Beta", nullptr);
    std::vector<std::u16string> asked;
    // Answers each box at once and keeps its text in order. The question before a delete needs Yes
    // to go on; the others get OK.
    const auto previous = win::SetMessageBoxAnswerer([&](const win::MessageBoxRequest& box) {
        asked.push_back(box.text);
        return (box.type & MB_YESNO) == MB_YESNO ? IDYES : IDOK;
    });
    CDirRefTable files;
    int countAfterDelete = -1, countAfterPrefix = -1;
    std::string leftName;
    bool betaGone = false, prefixSaved = true;
    ASSERT_TRUE(Run(files, {[&] {
                                CBatchProcessMainPage& page = Page();
                                page.GetProfileCombo().SetCurSel(1); // Beta
                                // SetCurSel sends no selection notice, so the handler is called by
                                // hand to load Beta.
                                page.OnProfileChosen();
                                page.OnDeleteProfile();
                                countAfterDelete = page.GetProfileCombo().GetCount();
                                CString name;
                                // After the delete the combo has to have a selection again, which
                                // is the remaining Alpha.
                                page.GetProfileCombo().GetLBText(page.GetProfileCombo().GetCurSel(), name);
                                leftName = name.ToUtf8();
                                betaGone = !fs::exists(profileFolder + "/Beta.xml");
                                // Stands in for the name dialog. "Alp" begins "Alpha", so the save
                                // must be refused: the combo stays at one entry and no Alp.xml
                                // appears.
                                page.askProfileName = [](CString& n) {
                                    n = u"Alp";
                                    return true;
                                };
                                page.OnSaveProfileAs();
                                countAfterPrefix = page.GetProfileCombo().GetCount();
                                prefixSaved = fs::exists(profileFolder + "/Alp.xml");
                                // Alpha's file becomes a folder: saving and deleting it fail.
                                fs::remove(profileFolder + "/Alpha.xml");
                                // The folder has something inside, so that neither writing a file
                                // at this path nor deleting it as a file can succeed.
                                fs::create_directories(profileFolder + "/Alpha.xml/inside");
                                page.OnSaveProfile();
                                // The delete first asks its question, is answered Yes and then
                                // fails, which gives two boxes for this one call.
                                page.OnDeleteProfile();
                                WizardScript::Click(wizard->GetSafeHwnd(), IDCANCEL);
                                return true;
                            }}));
    // Puts the earlier answerer back, as this one refers to a local vector and must not outlive
    // the test.
    win::SetMessageBoxAnswerer(previous);
    EXPECT_EQ(countAfterDelete, 1);
    EXPECT_EQ(leftName, "Alpha");
    EXPECT_TRUE(betaGone);
    EXPECT_EQ(countAfterPrefix, 1);
    EXPECT_FALSE(prefixSaved);
    std::vector<std::string> texts;
    // (The failing write also tells its own reason first; that box is the writer's.)
    for (const auto& t : asked)
        if (N(t).rfind("Access to ", 0) != 0)
            texts.push_back(N(t));
    const auto format = [](const std::string& pattern, const std::string& name) {
        std::string s = pattern;
        // Fills the first %s, which the pattern must contain: replace throws when find gives npos.
        s.replace(s.find("%s"), 2, name);
        return s;
    };
    // In order: the question for Beta, the refused "Alp", the failed save of Alpha, then the
    // question and the failure of its delete. Beta's successful delete adds no box of its own.
    EXPECT_EQ(texts, (std::vector<std::string>{format(TextOf(12010), "Beta"), TextOf(12014), TextOf(12012),
                                               format(TextOf(12010), "Alpha"), format(TextOf(12011), "Alpha")}));
}
} // namespace batch_page_host_test
