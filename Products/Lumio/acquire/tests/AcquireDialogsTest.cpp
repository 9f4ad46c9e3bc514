// The acquire side's small dialogs offscreen: a memory card's rules edited
// through the rules dialog and its folder and delete settings and stored in
// the card's device record, the folder settings keeping their values when
// the rules dialog is cancelled, the name-conflict question with its
// replace confirmation and the template editor's example. The dialogs are
// rendered into the test artifacts.

#include "Products/Lumio/acquire/AcquireDialogs.h"

#include "Common/catalog/Records.h"
#include "Platform/windows/CommonDialogs.h"
#include "Platform/windows/ComboBoxEx.h"
#include "Platform/windows/MessageBox.h"
#include "Products/Lumio/acquire/AcquireNaming.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/acquire/tests/AcquireFixture.h"

namespace acquiretest
{
namespace
{
class AcquireDialogs : public AcquireTest
{
protected:
    void SetUp() override
    {
        AcquireTest::SetUp();
        win::test::InitGui();
        InitCommonControls();
        win::SetMessageBoxAnswerer([this](const win::MessageBoxRequest& r) {
            boxes.push_back(N(r.text));
            const int answer = boxAnswers.empty() ? IDOK : boxAnswers.front();
            if (!boxAnswers.empty())
                boxAnswers.erase(boxAnswers.begin());
            return answer;
        });
        win::SetCommonDialogAnswerer([this](const win::CommonDialogRequest& r, win::CommonDialogAnswer& a) {
            if (r.kind != win::CommonDialogKind::Folder || folders.empty())
                return false;
            a.paths = {W(folders.front())};
            folders.erase(folders.begin());
            return true;
        });
    }
    void TearDown() override
    {
        win::SetCommonDialogAnswerer(nullptr);
        win::SetMessageBoxAnswerer(nullptr);
        AcquireTest::TearDown();
    }

    // Runs `script` once the next modal loop is up (scripts nest: each
    // modal dialog a script opens gets the next one queued).
    static void WhenModal(std::function<void()> script)
    {
        Queue().push_back(std::move(script));
        ::SetTimer(nullptr, 0, 0, [](HWND, UINT, UINT_PTR id, DWORD) {
            ::KillTimer(nullptr, id);
            auto next = std::move(Queue().front());
            Queue().erase(Queue().begin());
            next();
        });
    }
    static std::vector<std::function<void()>>& Queue()
    {
        static std::vector<std::function<void()>> queue;
        return queue;
    }
    // The dialog the modal loop shows (the active one of this thread).
    static HWND Active() { return ::GetActiveWindow(); }
    static void Click(HWND dialog, int id)
    {
        ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(::GetDlgItem(dialog, id)));
    }
    static bool Checked(HWND dialog, int id) { return ::IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
    static bool Enabled(HWND dialog, int id) { return ::IsWindowEnabled(::GetDlgItem(dialog, id)) != FALSE; }
    static std::u16string TextOf(HWND dialog, int id)
    {
        WCHAR text[1024] = {};
        ::GetWindowTextW(::GetDlgItem(dialog, id), text, 1024);
        return text;
    }
    // A radio button chosen as a click does it.
    static void Choose(HWND dialog, std::initializer_list<int> group, int id)
    {
        for (int other : group)
            ::CheckDlgButton(dialog, other, other == id ? BST_CHECKED : BST_UNCHECKED);
        Click(dialog, id);
    }

    std::vector<std::string> boxes, folders;
    std::vector<int> boxAnswers;
};

constexpr std::initializer_list<int> kFolderGroup = {CACQUIRE_SYNC_SETTINGSDIAG::kFolderAsk,
                                                     CACQUIRE_SYNC_SETTINGSDIAG::kFolderPictures,
                                                     CACQUIRE_SYNC_SETTINGSDIAG::kFolderStored};
constexpr std::initializer_list<int> kDeleteGroup = {CACQUIRE_SYNC_SETTINGSDIAG::kDeleteAsk,
                                                     CACQUIRE_SYNC_SETTINGSDIAG::kDeleteAll,
                                                     CACQUIRE_SYNC_SETTINGSDIAG::kDeleteByRules};

// A card's rules from its device record through the rules dialog, the
// folder settings (a 300-unit template kept as 255 and its zero; the folder
// choice switched to the stored folder though "My Pictures" was checked)
// and the delete settings (its rule controls enabled only with the rules
// choice), back into the record: every field as chosen.
TEST_F(AcquireDialogs, aCardsRulesGoThroughBothDialogsIntoItsRecord)
{
    const std::string cardFolder = dir + "/card-pictures";
    fs::create_directories(cardFolder);
    AcquireSyncRules start = NewAcquireSyncRules();
    start.folderMode = 1; // My Pictures
    start.deleteMode = 0;
    start.autoRotate = 1;
    SetSyncRulesText(start.nameTemplate, u"old_##");
    CDBSyncDeviceRec device;
    WriteAcquireSyncRules(device, start);
    AcquireSyncRules rules{};
    ASSERT_TRUE(ReadAcquireSyncRules(device, rules));

    CACQUIRE_SYNC_SETTINGSDIAG dialog;
    dialog.record = &rules;
    dialog.options = options.get();
    dialog.dataManager = catalog.get();
    int optionsPage = 0;
    dialog.showOptions = [&](int page) { optionsPage = page; };
    folders = {cardFolder};
    WhenModal([&] {
        HWND d = Active();
        EXPECT_TRUE(Checked(d, CACQUIRE_SYNC_SETTINGSDIAG::kFolderPictures));
        EXPECT_TRUE(Checked(d, CACQUIRE_SYNC_SETTINGSDIAG::kSelectNone));
        EXPECT_FALSE(Enabled(d, CACQUIRE_SYNC_SETTINGSDIAG::kFolderSettings));
        EXPECT_FALSE(Enabled(d, CACQUIRE_SYNC_SETTINGSDIAG::kDeleteSettings));
        SaveRender(d, "acquire-card-rules.png");
        Choose(d, {CACQUIRE_SYNC_SETTINGSDIAG::kSelectNone, CACQUIRE_SYNC_SETTINGSDIAG::kSelectChoose},
               CACQUIRE_SYNC_SETTINGSDIAG::kSelectChoose);
        // The folder settings, reached while "My Pictures" is checked.
        WhenModal([&] {
            HWND f = Active();
            EXPECT_EQ(TextOf(f, CAcquireName::kTemplate), u"old_##");
            EXPECT_TRUE(Checked(f, CAcquireName::kRotate));
            SaveRender(f, "acquire-card-folder-settings.png");
            Click(f, CAcquireName::kBrowse);
            ::SetWindowTextW(::GetDlgItem(f, CAcquireName::kTemplate), std::u16string(300, u'#').c_str());
            Choose(f, {CAcquireName::kKeepNames, CAcquireName::kRename}, CAcquireName::kRename);
            ::CheckDlgButton(f, CAcquireName::kRotate, BST_UNCHECKED);
            ::CheckDlgButton(f, CAcquireName::kDeleteAfter, BST_CHECKED);
            ::SendDlgItemMessageW(f, CAcquireName::kSubfolder, CB_SETCURSEL, 1, 0);
            Click(f, IDOK);
        });
        Click(d, CACQUIRE_SYNC_SETTINGSDIAG::kFolderSettings);
        EXPECT_TRUE(Checked(d, CACQUIRE_SYNC_SETTINGSDIAG::kFolderStored));
        EXPECT_FALSE(Checked(d, CACQUIRE_SYNC_SETTINGSDIAG::kFolderPictures));
        EXPECT_TRUE(Enabled(d, CACQUIRE_SYNC_SETTINGSDIAG::kFolderSettings));
        // The delete settings.
        Choose(d, kDeleteGroup, CACQUIRE_SYNC_SETTINGSDIAG::kDeleteByRules);
        EXPECT_TRUE(Enabled(d, CACQUIRE_SYNC_SETTINGSDIAG::kDeleteSettings));
        WhenModal([&] {
            HWND x = Active();
            EXPECT_TRUE(Checked(x, CAcquireSyncDeleteSettings::kKeep));
            EXPECT_FALSE(Enabled(x, CAcquireSyncDeleteSettings::kAgeCount));
            Choose(x, {CAcquireSyncDeleteSettings::kKeep, CAcquireSyncDeleteSettings::kUserChooses,
                       CAcquireSyncDeleteSettings::kDeleteAll, CAcquireSyncDeleteSettings::kByRules},
                   CAcquireSyncDeleteSettings::kByRules);
            EXPECT_TRUE(Enabled(x, CAcquireSyncDeleteSettings::kAgeCount));
            EXPECT_TRUE(Enabled(x, CAcquireSyncDeleteSettings::kLabelTwo));
            ::CheckDlgButton(x, CAcquireSyncDeleteSettings::kKeepFree, BST_UNCHECKED);
            ::CheckDlgButton(x, CAcquireSyncDeleteSettings::kOlderThan, BST_CHECKED);
            ::SetDlgItemInt(x, CAcquireSyncDeleteSettings::kAgeCount, 3, TRUE);
            ::SetDlgItemInt(x, CAcquireSyncDeleteSettings::kFreePercent, 20, TRUE);
            ::SetDlgItemInt(x, CAcquireSyncDeleteSettings::kRoomCount, 150, TRUE);
            ::SendDlgItemMessageW(x, CAcquireSyncDeleteSettings::kAgeUnit, CB_SETCURSEL, 2, 0);
            SaveRender(x, "acquire-card-delete-settings.png");
            Click(x, IDOK);
        });
        Click(d, CACQUIRE_SYNC_SETTINGSDIAG::kDeleteSettings);
        EXPECT_TRUE(Checked(d, CACQUIRE_SYNC_SETTINGSDIAG::kDeleteByRules));
        Click(d, CACQUIRE_SYNC_SETTINGSDIAG::kOptions);
        Click(d, CACQUIRE_SYNC_SETTINGSDIAG::kOk);
    });
    EXPECT_EQ(dialog.DoModal(), CACQUIRE_SYNC_SETTINGSDIAG::kOk);
    EXPECT_EQ(optionsPage, 171);
    // Into the card's record and out again.
    WriteAcquireSyncRules(device, rules);
    AcquireSyncRules back{};
    ASSERT_TRUE(ReadAcquireSyncRules(device, back));
    EXPECT_EQ(back.selectImages, 1);
    EXPECT_EQ(back.folderMode, 2);
    EXPECT_EQ(back.deleteMode, 2);
    EXPECT_EQ(back.renameFiles, 1);
    EXPECT_EQ(back.autoRotate, 0);
    EXPECT_EQ(back.deleteAfterCopy, 1);
    EXPECT_EQ(back.subfolderMode, 1);
    EXPECT_EQ(SyncRulesText(back.folder), W(cardFolder));
    EXPECT_EQ(SyncRulesText(back.nameTemplate), std::u16string(255, u'#'));
    EXPECT_EQ(back.nameTemplate[255], u'\0');
    EXPECT_EQ(back.deleteChoice, 3);
    EXPECT_EQ(back.deleteRule, 2);
    EXPECT_EQ(back.ageCount, 3);
    EXPECT_EQ(back.ageUnit, 2);
    EXPECT_EQ(back.freePercent, 20);
    EXPECT_EQ(back.roomCount, 150);
}

// Cancelling the rules dialog after the folder settings were confirmed
// keeps what they stored (the dialogs edit the caller's record); choosing
// "delete by rules" without opening its dialog keeps the stored rules.
TEST_F(AcquireDialogs, cancellingTheRulesKeepsWhatItsSubDialogsStored)
{
    const std::string cardFolder = dir + "/elsewhere";
    fs::create_directories(cardFolder);
    AcquireSyncRules rules = NewAcquireSyncRules();
    rules.folderMode = 2;
    rules.deleteChoice = 3;
    rules.deleteRule = 1;
    rules.roomCount = 40;
    CACQUIRE_SYNC_SETTINGSDIAG dialog;
    dialog.record = &rules;
    dialog.options = options.get();
    dialog.dataManager = catalog.get();
    folders = {cardFolder};
    WhenModal([&] {
        HWND d = Active();
        WhenModal([&] {
            HWND f = Active();
            Click(f, CAcquireName::kBrowse);
            ::SetWindowTextW(::GetDlgItem(f, CAcquireName::kTemplate), u"card ###");
            Click(f, IDOK);
        });
        Click(d, CACQUIRE_SYNC_SETTINGSDIAG::kFolderSettings);
        Choose(d, kDeleteGroup, CACQUIRE_SYNC_SETTINGSDIAG::kDeleteByRules);
        Choose(d, {CACQUIRE_SYNC_SETTINGSDIAG::kSelectNone, CACQUIRE_SYNC_SETTINGSDIAG::kSelectChoose},
               CACQUIRE_SYNC_SETTINGSDIAG::kSelectChoose);
        Click(d, CACQUIRE_SYNC_SETTINGSDIAG::kCancel);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(SyncRulesText(rules.nameTemplate), u"card ###");
    EXPECT_EQ(SyncRulesText(rules.folder), W(cardFolder));
    EXPECT_EQ(rules.selectImages, 0); // the rules dialog's own choices went
    EXPECT_EQ(rules.deleteMode, 0);
    EXPECT_EQ(rules.deleteChoice, 3);
    EXPECT_EQ(rules.deleteRule, 1);
    EXPECT_EQ(rules.roomCount, 40);
}

// The folder settings: an empty template everywhere gives field 76 of group
// 8 and "_####", the example without a file is text 692; a folder that
// takes no files keeps the dialog open with text 622; a ninth folder drops
// the eighth, and the list is stored when the dialog goes.
TEST_F(AcquireDialogs, theFolderSettingsCheckTheFolderAndKeepEight)
{
    std::vector<std::string> made;
    for (int i = 1; i <= 9; ++i)
    {
        made.push_back(dir + "/f" + std::to_string(i));
        fs::create_directories(made.back());
    }
    CAcquireName settings(options.get(), catalog.get());
    folders = made;
    WhenModal([&] {
        HWND f = Active();
        const std::u16string templ = TextOf(f, CAcquireName::kTemplate);
        EXPECT_EQ(templ, DefaultAcquireTemplate(catalog->GetMetadataHandler(), kAcquireTemplateGroup,
                                                kAcquireTemplateField));
        EXPECT_EQ(N(templ).substr(N(templ).size() - 5), "_####");
        EXPECT_EQ(N(TextOf(f, CAcquireName::kExample)), N(LoadAppString(692).GetString()));
        for (size_t i = 0; i < made.size(); ++i)
            Click(f, CAcquireName::kBrowse);
        EXPECT_EQ(settings.Folders().GetCount(), 8);
        EXPECT_EQ(N(settings.Folders().PathAt(0)), made[8]);
        EXPECT_EQ(N(settings.Folders().PathAt(7)), made[1]);
        // The chosen folder is a file now: it takes no new file.
        fs::remove_all(made[8]);
        WriteFile(made[8], "x");
        Click(f, IDOK);
        EXPECT_EQ(::GetActiveWindow(), f);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], N(LoadAppString(622).GetString()));
        ::SendMessageW(::GetDlgItem(f, CAcquireName::kFolder), CB_SETCURSEL, 3, 0);
        Click(f, IDOK);
    });
    ASSERT_EQ(settings.DoModal(), IDOK);
    EXPECT_EQ(N(settings.folder), made[5]);
    // Stored, the chosen one first.
    CAcquireName again(options.get(), catalog.get());
    WhenModal([&] {
        EXPECT_EQ(again.Folders().GetCount(), 8);
        EXPECT_EQ(N(again.Folders().SelectedPath()), made[5]);
        Click(Active(), IDCANCEL);
    });
    EXPECT_EQ(again.DoModal(), IDCANCEL);
}

// The name-conflict question: replace asks to be sure and stays open on
// No; Yes answers replace; Cancel gives no answer.
TEST_F(AcquireDialogs, theConflictQuestionConfirmsAReplace)
{
    const std::string target = dir + "/a.jpg";
    boxAnswers = {IDNO, IDYES};
    WhenModal([&] {
        HWND q = Active();
        EXPECT_NE(TextOf(q, CAcquireDuplicateNameDlg::kName).find(u"a.jpg"), std::u16string::npos);
        EXPECT_TRUE(Checked(q, CAcquireDuplicateNameDlg::kKeepBoth));
        SaveRender(q, "acquire-conflict-question.png");
        ::CheckDlgButton(q, CAcquireDuplicateNameDlg::kKeepBoth, BST_UNCHECKED);
        ::CheckDlgButton(q, CAcquireDuplicateNameDlg::kReplace, BST_CHECKED);
        Click(q, IDOK);
        EXPECT_EQ(::GetActiveWindow(), q); // No: still asking
        EXPECT_EQ(boxes.size(), 1u);
        Click(q, IDOK);
    });
    EXPECT_EQ(AskAcquireDuplicate(nullptr, W(target)), kDuplicateReplace);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], N(LoadAppString(CAcquireDuplicateNameDlg::kReplaceQuestion).GetString()));
    WhenModal([&] { Click(Active(), IDCANCEL); });
    EXPECT_EQ(AskAcquireDuplicate(nullptr, W(target)), kDuplicateNotAsked);
}

// The template editor: without a sample file no example shows; with one
// the template is expanded for it with counter 1 as it changes; the
// counter button puts "#" at the caret.
TEST_F(AcquireDialogs, theTemplateEditorShowsAnExampleOnlyForASample)
{
    {
        CAcquireEditTemplateDlg editor(catalog.get(), options.get(), nullptr);
        editor.templateText = u"scan_##";
        WhenModal([&] {
            HWND e = Active();
            EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(e, CAcquireEditTemplateDlg::kExampleLabel)));
            EXPECT_EQ(TextOf(e, CAcquireEditTemplateDlg::kExample), u"");
            SaveRender(e, "acquire-template-editor.png");
            Click(e, IDOK);
        });
        EXPECT_EQ(editor.DoModal(), IDOK);
        EXPECT_EQ(editor.templateText, u"scan_##");
    }
    const std::string sample = MakeJpeg(dir + "/sample.jpg");
    CAcquireEditTemplateDlg editor(catalog.get(), options.get(), nullptr);
    editor.templateText = u"scan_";
    editor.sampleFile = catalog->GetDirEntry(W(sample).c_str());
    WhenModal([&] {
        HWND e = Active();
        EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(e, CAcquireEditTemplateDlg::kExampleLabel)));
        EXPECT_EQ(TextOf(e, CAcquireEditTemplateDlg::kExample), u"scan_");
        HWND edit = ::GetDlgItem(e, CAcquireEditTemplateDlg::kTemplate);
        ::SendMessageW(edit, EM_SETSEL, 5, 5);
        Click(e, CAcquireEditTemplateDlg::kInsertCounter);
        Click(e, CAcquireEditTemplateDlg::kInsertCounter);
        EXPECT_EQ(TextOf(e, CAcquireEditTemplateDlg::kTemplate), u"scan_##");
        EXPECT_EQ(TextOf(e, CAcquireEditTemplateDlg::kExample), u"scan_01");
        Click(e, IDOK);
    });
    EXPECT_EQ(editor.DoModal(), IDOK);
    EXPECT_EQ(editor.templateText, u"scan_##");
}
} // namespace
} // namespace acquiretest
