// The rename tool's wizard and run on real files: the letter counter takes
// capitals only (a, b, 1, c give ABC; a letter above code 128 is refused
// with its message), switching digits and letters brings the values back
// (0 comes back as 1), letters leave no start from the file name, a double
// click on IMG_0042.jpg makes the template IMG_#### from 42, the history
// keeps 20 with the used template first, the use-template box off previews
// the names unchanged; the run's results are routed (done, stopped, a file
// that cannot be renamed, a declined clash question, a path too long) with
// every name as before when it did not finish, and the background engine
// rests while the files change names.
#include "ToolTestSupport.h"

#include "Common/foundation/SettingsKey.h"
#include "Common/items/DataManagerHost.h"
#include "Platform/windows/ListView.h"
#include "Platform/windows/MessageBox.h"
#include "Products/Lumio/batch/tools/BatchRenameWizard.h"
#include "Products/Lumio/fileops/FileOperationEngine.h"

#include <sys/stat.h>

namespace batch_rename_wizard_test
{
using namespace tooltest;

const std::u16string kCaption = u"Rename Files";
constexpr int kTemplateCombo = 4498, kFixedEdit = 4704, kFromFileEdit = 4528, kDigitsRadio = 4551,
              kLettersRadio = 4550, kFixedRadio = 4702, kFromFileRadio = 4701, kUseTemplateBox = 4288,
              kPreview = 4531, kFinishEdit = 4310;

class BatchRenameWizard : public ToolTest
{
protected:
    void SetUp() override
    {
        ToolTest::SetUp();
        fileops::InstallFileOperationEngine();
    }
    void TearDown() override
    {
        SetFileOperationEngine(nullptr);
        ToolTest::TearDown();
    }
    void Set(LPCWSTR name, DWORD value) { CSettingsKey(HKEY_CURRENT_USER, productKey.c_str()).SetDWORD(name, value); }
    std::string Make(const std::string& name)
    {
        const std::string file = Path("pics/" + name);
        EXPECT_EQ(Shell("/usr/bin/convert -size 8x8 xc:green " + Quote(file)), 0);
        return file;
    }
    static std::string Folder(const std::string& folder)
    {
        std::vector<std::string> names;
        for (const auto& f : fs::directory_iterator(folder))
            names.push_back(f.path().filename().string());
        std::sort(names.begin(), names.end());
        std::string all;
        for (const std::string& n : names)
            all += n + " ";
        return all;
    }
    static HWND Sheet() { return WizardScript::Dialog(kCaption); }
    static HWND MainPage()
    {
        HWND page = WizardScript::Page(Sheet());
        return page && GetDlgItem(page, kPreview) && IsWindowVisible(page) ? page : nullptr;
    }
    // The template tab of the main page.
    static HWND TemplateTab()
    {
        HWND page = MainPage();
        for (HWND child = page ? FindWindowExW(page, nullptr, WC_DIALOG, nullptr) : nullptr; child;
             child = FindWindowExW(page, child, WC_DIALOG, nullptr))
            if (GetDlgItem(child, kTemplateCombo))
                return child;
        return nullptr;
    }
    static void Command(HWND dialog, int id, int code = BN_CLICKED)
    {
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
    }
    static void ClickRadio(HWND dialog, int first, int last, int id)
    {
        CheckRadioButton(dialog, first, last, id);
        Command(dialog, id);
    }
    static std::string PreviewNames()
    {
        HWND list = GetDlgItem(MainPage(), kPreview);
        std::string all;
        const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < count; ++i)
        {
            WCHAR text[300] = {};
            LVITEMW item{};
            item.iSubItem = 1;
            item.pszText = text;
            item.cchTextMax = 300;
            SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
            all += N(text) + " ";
        }
        return all;
    }
    // Rename with the template given in the combo, then Finish (done) or the
    // finish page's errors.
    static WizardScript::Step TypeTemplateAndGo(const std::u16string& templateText)
    {
        return [=] {
            HWND tab = TemplateTab();
            if (!tab)
                return false;
            SetWindowTextW(GetDlgItem(tab, kTemplateCombo), templateText.c_str());
            Command(tab, kTemplateCombo, CBN_EDITCHANGE);
            WizardScript::Click(Sheet(), ID_WIZNEXT);
            return true;
        };
    }
    static WizardScript::Step Finish(std::u16string* errors)
    {
        return [=] {
            HWND sheet = Sheet();
            HWND finish = sheet ? GetDlgItem(sheet, ID_WIZFINISH) : nullptr;
            if (!finish || !IsWindowVisible(finish) || !IsWindowEnabled(finish))
                return false;
            HWND page = WizardScript::Page(sheet);
            if (page && GetDlgItem(page, kFinishEdit))
                *errors = TextOf(GetDlgItem(page, kFinishEdit));
            WizardScript::Click(sheet, ID_WIZFINISH);
            return true;
        };
    }
    CDirRefTable changed, added, removed;
};

// The letter counter: a, b, 1 and c typed give ABC (value 28); a letter
// above code 128 empties the field with its message. Digits and letters
// each bring back the value shown before the switch (0 as 1); with letters
// the file-name start cannot be chosen.
TEST_F(BatchRenameWizard, theLetterCounterTakesCapitalsAndSwitchingBringsTheValuesBack)
{
    const std::string a = Make("a.jpg"), b = Make("b.jpg");
    CDirRefTable files = Entries({a, b});
    CBatchRename tool(&host, &changed, &added, &removed, u"Lumio.chm");
    WizardScript script({[&] {
        HWND tab = TemplateTab();
        if (!tab)
            return false;
        HWND fixed = GetDlgItem(tab, kFixedEdit);
        SetWindowTextW(GetDlgItem(tab, kTemplateCombo), u"x_###");
        Command(tab, kTemplateCombo, CBN_EDITCHANGE);
        ClickRadio(tab, kFixedRadio, kFromFileRadio, kFixedRadio);
        SetWindowTextW(fixed, u"7");
        ClickRadio(tab, kLettersRadio, kDigitsRadio, kLettersRadio);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(tab, kFromFileRadio)));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(tab, kFromFileEdit)));
        SetWindowTextW(fixed, u"");
        for (char16_t c : std::u16string(u"ab1c"))
        {
            const WPARAM end = static_cast<WPARAM>(GetWindowTextLengthW(fixed));
            SendMessageW(fixed, EM_SETSEL, end, static_cast<LPARAM>(end));
            SendMessageW(fixed, WM_CHAR, c, 0);
        }
        EXPECT_EQ(TextOf(fixed), u"ABC");
        EXPECT_EQ(tool.m_startNumber, 28);
        EXPECT_EQ(PreviewNames(), "x_ABC.jpg x_ABD.jpg ");
        // Back to digits: the 7 shown before; letters again: the value 28
        // (written without the leading "A", which counts 0).
        ClickRadio(tab, kLettersRadio, kDigitsRadio, kDigitsRadio);
        EXPECT_EQ(TextOf(fixed), u"7");
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(tab, kFromFileRadio)));
        ClickRadio(tab, kLettersRadio, kDigitsRadio, kLettersRadio);
        EXPECT_EQ(TextOf(fixed), u"BC");
        EXPECT_EQ(tool.m_startNumber, 28);
        // A digit value 0 comes back as 1.
        ClickRadio(tab, kLettersRadio, kDigitsRadio, kDigitsRadio);
        SetWindowTextW(fixed, u"0");
        ClickRadio(tab, kLettersRadio, kDigitsRadio, kLettersRadio);
        ClickRadio(tab, kLettersRadio, kDigitsRadio, kDigitsRadio);
        EXPECT_EQ(TextOf(fixed), u"1");
        // A letter above code 128: the message, and the field emptied.
        ClickRadio(tab, kLettersRadio, kDigitsRadio, kLettersRadio);
        boxes.clear();
        SendMessageW(fixed, EM_SETSEL, 0, 0);
        SendMessageW(fixed, WM_CHAR, u'\u00e9', 0);
        EXPECT_EQ(BoxTexts(), "Only the letters A to Z count the files.|");
        EXPECT_EQ(TextOf(fixed), u"");
        EXPECT_TRUE(win::test::SavePng(win::test::RenderWindow(Sheet()), Artifact("batch-rename-main.png")));
        WizardScript::Click(Sheet(), IDCANCEL);
        return true;
    }});
    EXPECT_EQ(tool.Run(productKey, W(Path("out")), &files), IDCANCEL);
    EXPECT_TRUE(script.Finished() && !script.GaveUp());
    EXPECT_EQ(Folder(Path("pics")), "a.jpg b.jpg ");
}

// The preview: the first file's name gives the template; a double click on
// IMG_0042.jpg's row makes it IMG_#### from 42; the use-template box off
// shows the names as search and replace and the case leave them ("*").
TEST_F(BatchRenameWizard, previewsTheTemplateADoubleClickGivesAndTheNamesWithoutATemplate)
{
    const std::string a = Make("Holiday7.jpg"), b = Make("IMG_0042.jpg");
    CDirRefTable files = Entries({a, b});
    CBatchRename tool(&host, &changed, &added, &removed, u"Lumio.chm");
    WizardScript script({[&] {
        HWND tab = TemplateTab();
        if (!tab)
            return false;
        EXPECT_EQ(TextOf(GetDlgItem(tab, kTemplateCombo)), u"Holiday#");
        EXPECT_EQ(PreviewNames(), "Holiday7.jpg Holiday8.jpg ");
        HWND list = GetDlgItem(MainPage(), kPreview);
        LVITEMW state{};
        state.stateMask = state.state = LVIS_FOCUSED | LVIS_SELECTED;
        SendMessageW(list, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&state));
        NMHDR click{list, static_cast<UINT_PTR>(kPreview), static_cast<UINT>(NM_DBLCLK)};
        SendMessageW(MainPage(), WM_NOTIFY, kPreview, reinterpret_cast<LPARAM>(&click));
        EXPECT_EQ(TextOf(GetDlgItem(tab, kTemplateCombo)), u"IMG_####");
        EXPECT_EQ(tool.m_startNumber, 42);
        EXPECT_EQ(PreviewNames(), "IMG_0042.jpg IMG_0043.jpg ");
        // Without a template: the names as they are.
        CheckDlgButton(tab, kUseTemplateBox, BST_UNCHECKED);
        Command(tab, kUseTemplateBox);
        EXPECT_EQ(tool.m_template, CString(u"*"));
        EXPECT_EQ(PreviewNames(), "Holiday7.jpg IMG_0042.jpg ");
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(tab, kTemplateCombo)));
        WizardScript::Click(Sheet(), IDCANCEL);
        return true;
    }});
    EXPECT_EQ(tool.Run(productKey, W(Path("out")), &files), IDCANCEL);
    EXPECT_TRUE(script.Finished() && !script.GaveUp());
}

// A run that renames: three files from the history's 20 entries' view;
// the used template goes first, 20 are kept; the names on disk; the old
// entries reported removed and the new ones added; the background engine
// paused while the names change, resumed after.
TEST_F(BatchRenameWizard, renamesTheFilesWithTheEnginePausedAndKeepsTwentyTemplatesTheUsedFirst)
{
    std::vector<std::string> paths = {Make("c.jpg"), Make("a.jpg"), Make("b.png")};
    std::vector<std::u16string> history;
    for (int i = 0; i < 20; ++i)
        history.push_back(u"old" + W(std::to_string(i)) + u"_#");
    std::u16string list;
    for (const auto& h : history)
        list += h + u'\0';
    list += u'\0';
    CSettingsKey(HKEY_CURRENT_USER, productKey.c_str())
        .SetBinary(u"RenameHistTemplates", list.data(), static_cast<DWORD>(list.size() * sizeof(char16_t)));
    // The engine's pause and resume, and what the folder held at each.
    static std::vector<std::string> events;
    static std::string folder;
    events.clear();
    folder = Path("pics");
    DataManagerHostCallbacks callbacks = GetDataManagerHostCallbacks();
    const DataManagerHostCallbacks saved = callbacks;
    callbacks.getBackgroundEngine = [] { return reinterpret_cast<CBackgroundEngine*>(&events); };
    callbacks.pauseBackgroundEngine = [](CBackgroundEngine*) { events.push_back("pause " + Folder(folder)); };
    callbacks.resumeBackgroundEngine = [](CBackgroundEngine*) { events.push_back("resume " + Folder(folder)); };
    SetDataManagerHostCallbacks(&callbacks);
    CDirRefTable files = Entries(paths);
    CBatchRename tool(&host, &changed, &added, &removed, u"Lumio.chm");
    std::u16string errors;
    WizardScript script({TypeTemplateAndGo(u"Trip_##"), Finish(&errors)});
    EXPECT_EQ(tool.Run(productKey, W(Path("out")), &files), ID_WIZFINISH);
    SetDataManagerHostCallbacks(&saved);
    EXPECT_TRUE(script.Finished() && !script.GaveUp()) << script.StepsDone();
    EXPECT_EQ(errors, u"");
    EXPECT_EQ(Folder(Path("pics")), "Trip_01.jpg Trip_02.jpg Trip_03.png ");
    EXPECT_EQ(events, (std::vector<std::string>{"pause a.jpg b.png c.jpg ", "resume Trip_01.jpg Trip_02.jpg Trip_03.png "}));
    EXPECT_EQ(Names(removed), "c.jpg a.jpg b.png ");
    EXPECT_EQ(Names(added), "Trip_01.jpg Trip_02.jpg Trip_03.png ");
    CSettingsKey key(HKEY_CURRENT_USER, productKey.c_str());
    StringTable stored;
    ASSERT_EQ(key.GetStringList(u"RenameHistTemplates", stored), 0);
    ASSERT_EQ(stored.GetCount(), 20);
    EXPECT_EQ(std::u16string(stored.GetAt(0)), u"Trip_##");
    EXPECT_EQ(std::u16string(stored.GetAt(19)), u"old18_#");
    BYTE* stored2 = key.GetStringValue(u"BatchRenameTemplate");
    ASSERT_NE(stored2, nullptr);
    EXPECT_EQ(std::u16string(reinterpret_cast<const WCHAR*>(stored2)), u"Trip_##");
    delete[] stored2;
}

// Close when done: a run that renames every file ends the wizard as
// finished without showing the finish page.
TEST_F(BatchRenameWizard, closesAsFinishedAfterAGoodRunWhenAskedTo)
{
    Set(u"BatchRenameAutoClose", 1);
    const std::string a = Make("a.jpg"), b = Make("b.jpg");
    CDirRefTable files = Entries({a, b});
    CBatchRename tool(&host, &changed, &added, &removed, u"Lumio.chm");
    std::u16string errors;
    // The second step only when the finish page shows after all.
    WizardScript script({TypeTemplateAndGo(u"n#"), Finish(&errors)});
    EXPECT_EQ(tool.Run(productKey, W(Path("out")), &files), ID_WIZFINISH);
    EXPECT_EQ(script.StepsDone(), 1u) << "the finish page was shown";
    EXPECT_FALSE(script.GaveUp());
    EXPECT_EQ(Folder(Path("pics")), "n1.jpg n2.jpg ");
}

// The results that are no success: Cancel during the run (the wizard
// closes, every name back), a file that cannot take its name (the finish
// page with text 4019 first, every name back), a declined clash question
// and a path too long (back to the main page, nothing renamed).
TEST_F(BatchRenameWizard, routesTheRunsFailuresAndLeavesEveryNameAsItWas)
{
    const std::string a = Make("a.jpg"), b = Make("b.jpg");
    {
        // Cancel pressed while the read-only question is answered Yes: the
        // wizard closes, the run stops at its next step and both names are
        // as they were.
        ASSERT_EQ(chmod(b.c_str(), 0444), 0);
        CDirRefTable files = Entries({a, b});
        CBatchRename tool(&host, &changed, &added, &removed, u"Lumio.chm");
        int questions = 0;
        const auto previous = win::SetMessageBoxAnswerer([&](const win::MessageBoxRequest&) {
            ++questions;
            WizardScript::Click(Sheet(), IDCANCEL);
            return IDYES;
        });
        WizardScript script({TypeTemplateAndGo(u"n#")});
        EXPECT_EQ(tool.Run(productKey, W(Path("out")), &files), IDCANCEL);
        win::SetMessageBoxAnswerer(previous);
        ::chmod(b.c_str(), 0644);
        EXPECT_TRUE(script.Finished() && !script.GaveUp()) << script.StepsDone();
        EXPECT_EQ(questions, 1);
        EXPECT_EQ(Folder(Path("pics")), "a.jpg b.jpg ");
        EXPECT_EQ(added.GetCount(), 0);
    }
    {
        // The second file is gone by the time the run comes to it.
        const std::string gone = Make("gone.jpg");
        CDirRefTable files = Entries({a, gone, b});
        fs::remove(gone);
        CBatchRename tool(&host, &changed, &added, &removed, u"Lumio.chm");
        std::u16string errors;
        WizardScript script({TypeTemplateAndGo(u"n#"), Finish(&errors)});
        EXPECT_EQ(tool.Run(productKey, W(Path("out")), &files), ID_WIZFINISH);
        EXPECT_TRUE(script.Finished() && !script.GaveUp()) << script.StepsDone();
        EXPECT_EQ(errors.substr(0, 27), u"A file could not be changed");
        EXPECT_EQ(Folder(Path("pics")), "a.jpg b.jpg ");
        EXPECT_EQ(added.GetCount(), 0);
    }
    {
        // One name for both: the clash question, declined in its dialog
        // (a dialog of its own loop: answered as it comes up).
        CDirRefTable files = Entries({a, b});
        CBatchRename tool(&host, &changed, &added, &removed, u"Lumio.chm");
        static int questions = 0;
        questions = 0;
        HHOOK answer = SetWindowsHookExW(
            WH_CBT,
            [](int code, WPARAM wParam, LPARAM lParam) -> LRESULT {
                HWND window = reinterpret_cast<HWND>(wParam);
                if (code == HCBT_ACTIVATE && TextOf(window) == kCaption && !GetDlgItem(window, ID_WIZNEXT))
                {
                    ++questions;
                    PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
                }
                return CallNextHookEx(nullptr, code, wParam, lParam);
            },
            nullptr, GetCurrentThreadId());
        bool backOnMain = false;
        WizardScript script({TypeTemplateAndGo(u"same"), [&] {
                                 if (!MainPage() || questions == 0)
                                     return false;
                                 backOnMain = true;
                                 WizardScript::Click(Sheet(), IDCANCEL);
                                 return true;
                             }});
        EXPECT_EQ(tool.Run(productKey, W(Path("out")), &files), IDCANCEL);
        UnhookWindowsHookEx(answer);
        EXPECT_TRUE(script.Finished() && !script.GaveUp()) << script.StepsDone();
        EXPECT_TRUE(backOnMain);
        EXPECT_EQ(questions, 1);
        EXPECT_EQ(Folder(Path("pics")), "a.jpg b.jpg ");
    }
    {
        // A path over 257 characters: its message, back to the main page.
        CDirRefTable files = Entries({a, b});
        CBatchRename tool(&host, &changed, &added, &removed, u"Lumio.chm");
        boxes.clear();
        WizardScript script({TypeTemplateAndGo(std::u16string(230, u'x') + u"#"), [&] {
                                 if (!MainPage() || boxes.empty())
                                     return false;
                                 WizardScript::Click(Sheet(), IDCANCEL);
                                 return true;
                             }});
        EXPECT_EQ(tool.Run(productKey, W(Path("out")), &files), IDCANCEL);
        EXPECT_TRUE(script.Finished() && !script.GaveUp()) << script.StepsDone();
        EXPECT_EQ(BoxTexts(), "A new name would make the file's path too long.|");
        EXPECT_EQ(Folder(Path("pics")), "a.jpg b.jpg ");
    }
}

// The run alone: names exchanged among the files; stopped by the step
// callback at the second pass, every name comes back; a ":" in a new
// name stops it before any file is touched.
TEST_F(BatchRenameWizard, exchangesNamesAndPutsEveryNameBackWhenStopped)
{
    const std::string a = Make("a.jpg"), b = Make("b.jpg");
    const std::string aBytes = Bytes(a);
    CDirRefTable files = Entries({a, b});
    {
        CBatchRename tool(&host, &changed, &added, &removed, u"Lumio.chm");
        tool.LoadSettings(productKey, &files);
        int calls = 0;
        const auto stopSecondPass = [](void* context) {
            int* n = static_cast<int*>(context);
            return ++*n <= 3 ? 1 : 0;
        };
        tool.m_template = u"z*";
        EXPECT_EQ(tool.RenameFiles(nullptr, stopSecondPass, &calls), kRenameStopped);
        EXPECT_EQ(Folder(Path("pics")), "a.jpg b.jpg ");
        EXPECT_EQ(Bytes(a), aBytes);
        // The replacement is put in after the name is cleaned.
        tool.m_template = u"*";
        tool.m_searchAndReplace = 1;
        tool.m_searchFor = u"a";
        tool.m_replaceWith = u"x:y";
        calls = 0;
        boxes.clear();
        EXPECT_EQ(tool.RenameFiles(nullptr, stopSecondPass, &calls), kRenameBadCharacter);
        EXPECT_EQ(calls, 0);
        EXPECT_EQ(boxes.size(), 1u);
    }
    {
        // a.jpg and b.jpg exchange their names: the temporary names first.
        CBatchRename tool(&host, &changed, &added, &removed, u"Lumio.chm");
        CDirRefTable swapped = Entries({b, a});
        tool.LoadSettings(productKey, &swapped);
        tool.m_template = u"#";
        tool.m_startNumber = 0;
        tool.m_numberStyle = batchrename::kStyleLetters;
        // b.jpg -> A.jpg, a.jpg -> B.jpg, with the case option lowering all.
        tool.m_fileNameCase = batchrename::kCaseAllLower;
        EXPECT_EQ(tool.RenameFiles(nullptr, nullptr, nullptr), kRenameDone);
        EXPECT_EQ(Folder(Path("pics")), "a.jpg b.jpg ");
        EXPECT_EQ(Bytes(Path("pics/b.jpg")), aBytes);
    }
}
} // namespace batch_rename_wizard_test
