// The import dialog, run modally offscreen by RunImportDialog on a folder of
// goexif camera JPEGs (five of them, three of 3 May 2009 and two of 4 July
// 2010) with a private registry, XDG folders and catalog: what it answers
// when it cannot open, what it starts from (stored lists or none, a disc,
// the window's place), what an import takes from it (the folders made, the
// subfolder text cleaned, refused or taken, the state, the registry values
// and their types), the folder and format lists, the presets, the group
// list's three states, the views and the metadata pane. Renders go to the
// build's test-artifacts folder.

#include "AcquireFixture.h"

#include "Common/items/ItemIDList.h"
#include "Common/ui/ColorScheme.h"
#include "Platform/win32/Registry.h"
#include "Platform/devices/CameraFiles.h"
#include "Platform/windows/CommonDialogs.h"
#include "Platform/windows/ComboBoxEx.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/ListView.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/SystemParameters.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/acquire/ImportDialog.h"
#include "Products/Lumio/acquire/ImportDialogRules.h"
#include "Products/Lumio/acquire/ImportFileListView.h"
#include "Products/Lumio/acquire/ImportFileMetadata.h"
#include "Products/Lumio/acquire/ImportSettings.h"
#include "Products/Lumio/acquire/ImportSmallDlg.h"
#include "Products/Lumio/acquire/ListComboCtrl.h"
#include "Products/Lumio/acquire/RenameTemplatesEditorDlg.h"
#include "Products/Lumio/acquire/SettingNameDlg.h"
#include "Products/Lumio/acquire/WIAController.h"
#include "Products/Lumio/acquire/OfflinePropertyList.h"
#include "Products/Lumio/acquire/OfflinePropertyPages.h"
#include "Products/Lumio/acquire/OfflinePropertyPane.h"
#include "Products/Lumio/app/AcquireOptions.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/BackgroundEngine.h"
#include "Products/Lumio/browse/CategoryTree.h"
#include "Products/Lumio/browse/FileListCtrl.h"

#include <condition_variable>
#include <functional>
#include <mutex>

namespace acquiretest
{
namespace
{
// Drives the real modal dialog from inside its own message loop. Run arms a timer and calls
// RunImportDialog, which blocks; the timer finds the visible dialog, plays the test's script on it
// and posts a close. Imports go to an engine that is paused in SetUp, so a test can inspect the
// registry, the folders and the waiting task before it calls Resume. A waiting import makes the
// next RunImportDialog refuse, so a test that opens the dialog again first resumes the engine and
// waits for the task to end.
class ImportDialogRun : public AcquireTest
{
protected:
    // The order matters: the user-dirs file and the Pictures folder exist before
    // InitSpecialFolders looks up the user's folders, and the root key and key path are taken from
    // the options before a test reads or writes registry values directly.
    void SetUp() override
    {
        AcquireTest::SetUp();
        win::test::InitGui();
        InitCommonControls();
        SelectColorScheme(kColorSchemeLight); // as the program starts
        // Boxes are answered at once, so a message box cannot hold up the modal loop. The text is
        // recorded and `answer` is read at the moment of each box, which lets a script change the
        // answer between two steps.
        win::SetMessageBoxAnswerer([this](const win::MessageBoxRequest& r) {
            boxes.push_back(N(r.text));
            return answer;
        });
        fs::create_directories(dir + "/config");
        std::ofstream(dir + "/config/user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n"
                                                      << "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n"
                                                      << "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n";
        fs::create_directories(Pictures());
        InitSpecialFolders();
        source = dir + "/source";
        // Files 1 to 3 become the 2009 day and 4 and 5 the 2010 day. With the newest day first,
        // the group list then has row 0 for the whole set, row 1 for 2010 (two files) and row 2
        // for 2009 (three files); the tests rely on these row numbers.
        for (int i = 1; i <= 5; ++i)
        {
            const std::string path = source + "/DCIM/100CANON/IMG_000" + std::to_string(i) + ".JPG";
            fs::create_directories(fs::path(path).parent_path());
            fs::copy_file(OrientationSample(i), path);
            const std::string day = i <= 3 ? "2009-05-03 12:00" : "2010-07-04 09:00";
            // A fresh copy carries the time of the test run, so the modification time is set
            // explicitly. The status is checked because a failed touch would show up much later as
            // wrong groups and wrong date folders.
            EXPECT_EQ(std::system(("touch -d '" + day + "' '" + path + "'").c_str()), 0);
        }
        {
            // The inner scope releases the locked options before the engine is made and before a
            // test locks them again.
            auto acquire = options->GetAcquireOptions();
            auto locked = acquire.Lock();
            root = locked->GetRootKey();
            keyPath = locked->GetKeyPath().GetString();
        }
        engine = std::make_unique<CBackgroundEngine>();
        engine->Pause(); // an import handed over stays waiting: the test looks at it
    }
    // Taken down in order of dependence: the queue is resumed first, since a task left in a paused
    // engine would never end and the wait would use up its 60 seconds. The engine goes once no
    // progress window is alive, and the answerer, which captures this fixture, is removed before
    // the base class cleans up.
    void TearDown() override
    {
        // Every import handed over runs to its end, and its progress window
        // goes with its state, before the host and the catalog do.
        engine->Resume();
        EXPECT_TRUE(win::test::PumpUntil([&] { return !engine->HasTasks(kMaskImports); }, 60000));
        // A window may have closed by itself when its import ended, so each stored handle is
        // tested before it is destroyed.
        for (HWND window : progressWindows)
            if (::IsWindow(window))
                ::DestroyWindow(window);
        EXPECT_TRUE(win::test::PumpUntil([] { return CImportSmallDlg::LiveCount() == 0; }, 60000));
        engine.reset();
        win::SetMessageBoxAnswerer(nullptr);
        AcquireTest::TearDown();
    }
    // RunImportDialog on the folder; `script` runs once the dialog is up.
    int Run(std::function<void(CImportDialog&)> script, int kind = kImportSourceFolder)
    {
        // The timer callback is a plain function pointer and cannot capture, so it reaches the
        // script through this static. There is one slot, so a Run must not be started inside
        // another Run's script; the second opening in the tests calls RunImportDialog directly for
        // that reason.
        static std::function<void()> current;
        bool ran = false;
        current = [&] {
            // Ticks that arrive before the dialog exists or is visible do nothing and leave the
            // work to a later tick.
            CImportDialog* dialog = CImportDialog::GetCurrentImportDialog();
            if (ran || !dialog || !dialog->GetSafeHwnd() || !::IsWindowVisible(dialog->GetSafeHwnd()))
                return;
            // Set before the first pump: pumping dispatches further timer ticks, and without the
            // flag those would start the script a second time inside itself.
            ran = true;
            win::test::PumpUntilIdle();
            script(*dialog);
            // Present once the script has handed an import over. The handle is kept because the
            // window outlives the dialog, and TearDown has to get rid of it.
            if (CImportSmallDlg* progress = dialog->GetProgressWindow())
                progressWindows.push_back(progress->GetSafeHwnd());
            // A script that pressed Import may already have ended the dialog, so the close is sent
            // just to one that is still open. It is posted rather than sent, so this callback
            // returns before the dialog is torn down.
            if (CImportDialog::GetCurrentImportDialog() && ::IsWindow(dialog->GetSafeHwnd()))
                ::PostMessageW(dialog->GetSafeHwnd(), WM_CLOSE, 0, 0);
        };
        // A timer without a window fires from whichever message loop runs on this thread, here the
        // modal loop of the dialog. It has to be armed before RunImportDialog blocks, and killed
        // before this call returns, because `current` refers to its locals.
        const UINT_PTR timer = ::SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR, DWORD) { current(); });
        const int result = RunImportDialog({.host = &host, .engine = engine.get(), .kind = kind, .source = W(source)});
        ::KillTimer(nullptr, timer);
        // Without this check a dialog that never came up would skip the expectations in the script
        // and the test would pass.
        EXPECT_TRUE(ran);
        return result;
    }
    // Sends the command straight to the dialog and returns when it is handled. A disabled button
    // does not stop it, which is how the tests prove that the dialog itself refuses an import with
    // nothing checked.
    static void Press(CImportDialog& d, int id)
    {
        d.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(::GetDlgItem(d.m_hWnd, id)));
    }
    // BM_SETCHECK changes the box without notifying its parent, so the click is sent separately.
    // The box is set to the wanted state, not toggled; asking for a state it already has still
    // runs the dialog's handler.
    static void SetCheck(CImportDialog& d, int id, bool on)
    {
        ::SendMessageW(::GetDlgItem(d.m_hWnd, id), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
        Press(d, id);
    }
    // CB_SETCURSEL sends no CBN_SELCHANGE, so the notification is sent by hand. `index` is a
    // position in the list, not the entry's item data; callers that know the data look the
    // position up first.
    static void Choose(CImportDialog& d, int id, int index)
    {
        ::SendMessageW(::GetDlgItem(d.m_hWnd, id), CB_SETCURSEL, WPARAM(index), 0);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), LPARAM(::GetDlgItem(d.m_hWnd, id)));
        win::test::PumpUntilIdle();
    }
    // Finds the mode by its item data, because the position of a mode depends on which modes the
    // box lists. If the mode is not listed, nothing is chosen and the earlier choice stays, so a
    // test should check what followed.
    static void ChooseMode(CImportDialog& d, int mode)
    {
        HWND combo = ::GetDlgItem(d.m_hWnd, CImportDialog::kSubfolderMode);
        for (int i = 0; i < int(::SendMessageW(combo, CB_GETCOUNT, 0, 0)); ++i)
            if (int(::SendMessageW(combo, CB_GETITEMDATA, WPARAM(i), 0)) == mode)
                Choose(d, CImportDialog::kSubfolderMode, i);
    }
    // Replaces the whole text in one go and then sends the edit notification a keystroke would
    // cause. The dialog filters the text while handling it, so Text read afterwards gives the
    // cleaned result, for example "ab" after "a|b".
    static void TypeFormat(CImportDialog& d, const std::u16string& text)
    {
        HWND combo = ::GetDlgItem(d.m_hWnd, CImportDialog::kSubfolderFormat);
        ::SetWindowTextW(combo, text.c_str());
        d.SendMessage(WM_COMMAND, MAKEWPARAM(CImportDialog::kSubfolderFormat, CBN_EDITCHANGE), LPARAM(combo));
    }
    static std::string Text(CImportDialog& d, int id)
    {
        WCHAR text[512] = {};
        ::GetWindowTextW(::GetDlgItem(d.m_hWnd, id), text, 512);
        return N(text);
    }
    static bool Enabled(CImportDialog& d, int id) { return ::IsWindowEnabled(::GetDlgItem(d.m_hWnd, id)); }
    // The controller belongs to the import state, not to the list view, so checks made here count
    // for the import itself, and the list can be read through the state after the dialog has
    // closed.
    static CImportFLController& Files(CImportDialog& d) { return *d.GetImportInfo()->GetFileList(); }
    static HWND Groups(CImportDialog& d) { return d.GetGroupList()->GetGroupList(); }
    // A list view keeps the state image index in bits 12 to 15 of the item state, so 0x2000 reads
    // as 2. The index is compared with the dialog's kGroup constants.
    static int GroupState(CImportDialog& d, int row)
    {
        return int((::SendMessageW(Groups(d), LVM_GETITEMSTATE, WPARAM(row), LVIS_STATEIMAGEMASK) & 0xF000) >> 12);
    }
    // A click on a group row's box as the list view makes it: the next state.
    static void ClickGroup(CImportDialog& d, int row)
    {
        // The index moves on as the control's own click would move it: 1 to 2, 2 to 3, and 3 back
        // to 1. The dialog is then expected to turn this into a choice for the whole group, so the
        // tests look for full to none and partly to full, not for the raw next index.
        const int now = GroupState(d, row);
        LVITEMW item{};
        item.stateMask = LVIS_STATEIMAGEMASK;
        item.state = INDEXTOSTATEIMAGEMASK(now >= 3 ? 1 : now + 1);
        ::SendMessageW(Groups(d), LVM_SETITEMSTATE, WPARAM(row), LPARAM(&item));
        win::test::PumpUntilIdle();
    }
    // Asks for the size first, then reads exactly that many bytes, so a test can check the stored
    // length as well as the content. A missing key or value gives false, and callers assert on
    // that before looking at the bytes.
    bool ReadValue(const WCHAR* name, DWORD* type, std::vector<BYTE>& bytes)
    {
        HKEY key = nullptr;
        if (RegOpenKeyExW(root, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return false;
        DWORD size = 0;
        LONG status = RegQueryValueExW(key, name, nullptr, type, nullptr, &size);
        bytes.assign(size, 0);
        if (status == ERROR_SUCCESS)
            status = RegQueryValueExW(key, name, nullptr, type, bytes.data(), &size);
        RegCloseKey(key);
        return status == ERROR_SUCCESS;
    }
    // Creates the key when it is missing, so values can be planted before the dialog has ever
    // saved. The assertion leaves just this helper; the calling test goes on, with the failure
    // recorded.
    void WriteValue(const WCHAR* name, DWORD type, const void* data, DWORD size)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(root, keyPath.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size);
        RegCloseKey(key);
    }
    // Builds the same binary value that the dialog reads its folder lists from: each path becomes
    // an item ID list, and FolderListValue packs them in the order given, so the first path is
    // entry 0.
    void StoreFolders(const WCHAR* name, const std::vector<std::string>& paths)
    {
        std::vector<std::vector<BYTE>> lists;
        for (const auto& path : paths)
        {
            LPITEMIDLIST pidl = PathToPidl(W(path).c_str(), nullptr);
            const BYTE* p = reinterpret_cast<const BYTE*>(pidl);
            // The bytes are copied by the list's full size before it is freed, because the pointer
            // is gone after ShellFree.
            lists.emplace_back(p, p + GetPIDLSize(pidl));
            ShellFree(pidl);
        }
        const std::vector<BYTE> value = FolderListValue(lists);
        WriteValue(name, REG_BINARY, value.data(), DWORD(value.size()));
    }
    std::string Pictures() const { return dir + "/Pictures"; }
    // The import state the progress window took over.
    CImportInfo* Handed(CImportDialog& d) { return d.GetImportInfo(); }

    // What Run passes as the dialog's source. A test may change it between two runs, as the preset
    // table does for its camera row, which uses a "disk:" source instead of the folder.
    std::string source;
    HKEY root = nullptr;
    std::u16string keyPath;
    std::unique_ptr<CBackgroundEngine> engine;
    // Progress windows collected by Run after each script, for TearDown to close.
    std::vector<HWND> progressWindows;
    // The text of each box in the order shown. A test clears it just before the step it wants to
    // judge, otherwise boxes of earlier steps are counted too.
    std::vector<std::string> boxes;
    int answer = IDOK;
};

TEST_F(ImportDialogRun, answersWhenItCannotOpenOrAnImportRunsAlready)
{
    // No source: the folder browser cancelled.
    win::SetCommonDialogAnswerer([](const win::CommonDialogRequest&, win::CommonDialogAnswer&) { return false; });
    // No source is passed, so the folder browser is asked, and the answerer cancels it. The
    // answerer is taken off right after, so that it does not cancel browsers in the later steps.
    EXPECT_EQ(RunImportDialog({.host = &host, .engine = engine.get(), .kind = kImportSourceFolder}), kImportNoSource);
    win::SetCommonDialogAnswerer(nullptr);
    // A dialog open: a second one answers 2 and opens nothing.
    int second = -1;
    // The second request is made from inside the script, while the first dialog is still modal.
    // Its answer leaves through `second`, and the first dialog must still end with its own normal
    // result.
    EXPECT_EQ(Run([&](CImportDialog&) {
                  second = RunImportDialog({.host = &host, .engine = engine.get(), .kind = kImportSourceFolder,
                                            .source = W(source)});
              }),
              kImportDialogRan);
    EXPECT_EQ(second, kImportDialogAlreadyOpen);
    // An import handed over and waiting: the next request answers 1.
    Run([&](CImportDialog& d) { Press(d, IDOK); });
    // The paused engine keeps the import in the queue, so the refusal that follows is tested
    // without a race against the import finishing.
    EXPECT_TRUE(engine->HasTasks(kMaskImports));
    EXPECT_EQ(RunImportDialog({.host = &host, .engine = engine.get(), .kind = kImportSourceFolder,
                               .source = W(source)}),
              kImportAlreadyRunning);
}

TEST_F(ImportDialogRun, rendersItsFilesGroupsFoldersAndPane)
{
    // The catalog's categories for the pane's second tab.
    InstallCategoryTree();
    CDBCategoryRootRec root;
    root.NAME = u"Places";
    INT64 top = 0;
    // With createTop set, the call also makes a top category and returns its id in `top`. That id
    // is the parent of the two categories below and later the key for finding the node in the
    // pane's tree.
    ASSERT_TRUE(Access()->AddCategoryRoot(&root, &top, /*createTop=*/1));
    for (const char16_t* name : {u"Harbours", u"Beach"})
    {
        INT64 made = 0;
        ASSERT_TRUE(Access()->AddCategory(top, root.CAT_ROOTID, name, made));
    }
    Run([&](CImportDialog& d) {
        // Every file checked to begin with, the days newest first.
        EXPECT_EQ(Files(d).GetCheckedCount(), 5);
        // Three rows: the one for the whole set and one for each of the two days.
        EXPECT_EQ(int(::SendMessageW(Groups(d), LVM_GETITEMCOUNT, 0, 0)), 3);
        EXPECT_EQ(GroupState(d, 0), CImportDialog::kGroupAll);
        EXPECT_TRUE(Enabled(d, IDOK));
        EXPECT_EQ(Text(d, CImportDialog::kCount), "5 files chosen");
        // The destination is the Pictures folder by its name.
        EXPECT_EQ(d.GetFolderCount(CImportDialog::kDestination), 1);
        // FolderText is what the box displays, while FolderOfEntry gives the path behind it. A
        // special folder is shown by its short name, so the text is compared with "Pictures" and
        // not with the full path.
        EXPECT_EQ(N(d.FolderText(CImportDialog::kDestination, 0)), "Pictures");
        SaveRender(d.m_hWnd, "import-dialog-all-files.png");
        d.GetPane()->ShowTab(COfflinePropertyPane::kCategoriesTab);
        COfflineCategoryTreeCtrl& tree = *d.GetPane()->GetCategoriesPage()->GetTree();
        HTREEITEM places = tree.FindCategory(top);
        ASSERT_NE(places, nullptr);
        tree.Expand(places, TVE_EXPAND);
        SaveRender(d.m_hWnd, "import-dialog-categories.png");
        d.GetPane()->ShowTab(COfflinePropertyPane::kMetadataTab);
    });
}

TEST_F(ImportDialogRun, startsNothingWithoutCheckedFilesAndHandsEveryChoiceToTheImport)
{
    // The test does not create this path. Its existence is checked while the engine is still
    // paused, so the folder must come from the dialog's handover and not from the running import.
    const std::string deep = dir + "/library/a/b/c/d";
    Run([&](CImportDialog& d) {
        // Nothing checked: Import is disabled and Enter or the button start nothing.
        ClickGroup(d, 0);
        EXPECT_EQ(Files(d).GetCheckedCount(), 0);
        EXPECT_FALSE(Enabled(d, IDOK));
        ::SendMessageW(d.GetFileListView()->GetList()->GetSafeHwnd(), WM_KEYDOWN, VK_RETURN, 0);
        // Both ways to start are tried, the Enter key in the file list and the command itself,
        // although the button is disabled; the dialog has to check for itself that something is
        // chosen.
        Press(d, IDOK);
        win::test::PumpUntilIdle();
        EXPECT_FALSE(engine->HasTasks(kMaskImports));
        ClickGroup(d, 0);
        EXPECT_EQ(Files(d).GetCheckedCount(), 5);
        // A destination four levels down, backup checked with no folder listed
        // (the browser cancelled), subfolders by each picture's date.
        win::SetCommonDialogAnswerer([](const win::CommonDialogRequest&, win::CommonDialogAnswer&) { return false; });
        // Adding a folder puts it first in the list. It is the entry the import takes, and the
        // first one found in the stored folder list at the end.
        d.AddFolder(CImportDialog::kDestination, W(deep));
        SetCheck(d, CImportDialog::kBackup, true);
        // A backup needs a folder. When the browser is cancelled and the list is empty, the box
        // has to uncheck itself again, so that the import does not start with a backup that has no
        // target.
        EXPECT_EQ(::SendMessageW(::GetDlgItem(d.m_hWnd, CImportDialog::kBackup), BM_GETCHECK, 0, 0), BST_UNCHECKED);
        win::SetCommonDialogAnswerer(nullptr);
        SetCheck(d, CImportDialog::kSubfolders, true);
        ChooseMode(d, kSubfolderFileDate);
        TypeFormat(d, u"yyyy / MM / dd");
        // Written straight into the import state, because the advanced settings dialog is not
        // opened here. The registry values read afterwards prove that the handover saves them.
        d.GetImportInfo()->SetDateSource(kDateChosen);
        d.GetImportInfo()->SetPairSubfolder(u"Raw files");
        Press(d, IDOK);
    });
    ASSERT_TRUE(engine->HasTasks(kMaskImports));
    EXPECT_TRUE(fs::is_directory(deep));
    // What the state holds is what the waiting task will run with.
    std::vector<int> ids;
    // The current-dialog pointer must be cleared once the modal call returns, since a later
    // request uses it to decide whether a dialog is open.
    CImportDialog* none = CImportDialog::GetCurrentImportDialog();
    EXPECT_EQ(none, nullptr);
    DWORD type = 0;
    std::vector<BYTE> bytes;
    ASSERT_TRUE(ReadValue(u"ImportSubfolderFormatManyByDate", &type, bytes));
    EXPECT_EQ(type, REG_MULTI_SZ);
    const auto formats = ReadFormatListValue(bytes.data(), DWORD(bytes.size()));
    ASSERT_FALSE(formats.empty());
    // The typed "yyyy / MM / dd" was cleaned before it was stored: the spaces around the
    // separators are gone, and each slash has become a backslash.
    EXPECT_EQ(N(formats.front()), "yyyy\\MM\\dd");
    ASSERT_TRUE(ReadValue(u"ImportWindowPos", &type, bytes));
    EXPECT_EQ(type, REG_BINARY);
    // A RECT of four 4-byte numbers, so 16 bytes.
    EXPECT_EQ(bytes.size(), 16u);
    ASSERT_TRUE(ReadValue(u"ImportWindowMaximized", &type, bytes));
    EXPECT_EQ(type, REG_DWORD);
    ASSERT_TRUE(ReadValue(u"ImportAdvSysTime", &type, bytes));
    // A SYSTEMTIME of eight 2-byte fields, so 16 bytes as well.
    EXPECT_EQ(bytes.size(), 16u);
    ASSERT_TRUE(ReadValue(u"ImportAdvSubFolder", &type, bytes));
    EXPECT_EQ(type, REG_EXPAND_SZ);
    // The length in bytes includes the closing zero: "Raw files" has 9 characters, so (9 + 1) * 2
    // = 20.
    EXPECT_EQ(bytes.size(), (std::u16string(u"Raw files").size() + 1) * 2);
    ASSERT_TRUE(ReadValue(u"ImportDestinationFolder", &type, bytes));
    const auto folders = ReadFolderListValue(bytes.data(), DWORD(bytes.size()));
    ASSERT_FALSE(folders.empty());
    WCHAR first[MAX_PATH] = {};
    // The stored entry is an item ID list, so it is turned back into a path before it is compared.
    SHGetPathFromIDListW(reinterpret_cast<LPCITEMIDLIST>(folders.front().data()), first);
    EXPECT_EQ(N(first), deep);
}

TEST_F(ImportDialogRun, importsWhatItWasToldIntoSubfoldersOfTheCleanedText)
{
    Run([&](CImportDialog& d) {
        d.AddFolder(CImportDialog::kDestination, W(Library()));
        SetCheck(d, CImportDialog::kSubfolders, true);
        ChooseMode(d, kSubfolderFileDate);
        TypeFormat(d, u"yyyy / MM / dd");
        // The 2010 day unchecked: three files go.
        ClickGroup(d, 1);
        // Row 1 is the 2010 day with two files, which leaves 3 of 5 checked. The row for the whole
        // set must then show the partly checked state, although the 2009 row is still full.
        EXPECT_EQ(Files(d).GetCheckedCount(), 3);
        EXPECT_EQ(GroupState(d, 0), CImportDialog::kGroupSome);
        Press(d, IDOK);
    });
    ASSERT_TRUE(engine->HasTasks(kMaskImports));
    // The import really runs here, unlike in the tests that just look at the waiting task. The
    // wait pumps messages, so work the import sends to this thread can be handled.
    engine->Resume();
    ASSERT_TRUE(win::test::PumpUntil([&] { return !engine->HasTasks(kMaskImports); }, 60000));
    for (int i = 1; i <= 3; ++i)
        EXPECT_TRUE(fs::exists(Library() + "/2009/05/03/IMG_000" + std::to_string(i) + ".JPG")) << i;
    // The unchecked day must leave no trace, not even an empty year folder.
    EXPECT_FALSE(fs::exists(Library() + "/2010"));
}

TEST_F(ImportDialogRun, refusesEmptyFormatsAndSeparatorsAlone)
{
    answer = IDOK;
    Run([&](CImportDialog& d) {
        SetCheck(d, CImportDialog::kSubfolders, true);
        // Each row is a mode, a text that has nothing left after cleaning, and the message
        // expected for it. " / " consists of spaces and a separator, so it counts as empty like
        // u"" does.
        const std::tuple<int, std::u16string, UINT> cases[] = {
            {kSubfolderToday, u"", IDS_IMPORT_EMPTY_DATE_FORMAT},
            {kSubfolderFileDate, u" / ", IDS_IMPORT_EMPTY_DATE_FORMAT},
            {kSubfolderFixedText, u"", IDS_IMPORT_BAD_FOLDER_NAME},
        };
        for (const auto& [mode, text, message] : cases)
        {
            ChooseMode(d, mode);
            TypeFormat(d, text);
            boxes.clear();
            // A refused import leaves the dialog open, which is why the cases can share one
            // dialog. The missing task proves that the refusal came before the handover.
            Press(d, IDOK);
            ASSERT_EQ(boxes.size(), 1u) << mode;
            EXPECT_EQ(boxes.front(), N(LoadAppString(message).GetString())) << mode;
            EXPECT_FALSE(engine->HasTasks(kMaskImports));
        }
        // The filter of mode 0 as the user types: a|b keeps ab.
        ChooseMode(d, kSubfolderFixedText);
        TypeFormat(d, u"a|b");
        EXPECT_EQ(Text(d, CImportDialog::kSubfolderFormat), "ab");
        ChooseMode(d, kSubfolderToday);
        // In a date mode the letters are brought to the case the format uses, and other letters
        // are dropped: YYYY becomes yyyy, mm becomes MM, DD becomes dd, and the x goes.
        TypeFormat(d, u"YYYY-mm-DDx");
        EXPECT_EQ(Text(d, CImportDialog::kSubfolderFormat), "yyyy-MM-dd");
        // Mode 4 takes no text.
        ChooseMode(d, kSubfolderSourceFolder);
        EXPECT_FALSE(Enabled(d, CImportDialog::kSubfolderFormat));
    });
}

TEST_F(ImportDialogRun, startsFromTheStoredListsAndPlacesItselfOnScreen)
{
    // The first folder does not exist and the third is a network path. The dialog has to list both
    // as stored, because it must not drop a folder merely for being out of reach at the moment.
    StoreFolders(u"ImportDestinationFolder", {dir + "/one", dir + "/Documents", "//server/share"});
    fs::create_directories(dir + "/Documents");
    // A rectangle left of every screen is not used.
    const RECT away{-3000, 100, -2000, 800};
    // A stored rectangle from x = -3000 to -2000 lies off the screen. It also serves as a marker
    // at the end of the test: if -3000 is still stored, closing without an import wrote no
    // placement.
    WriteValue(u"ImportWindowPos", REG_BINARY, &away, sizeof away);
    const DWORD zero = 0;
    WriteValue(u"ImportWindowMaximized", REG_DWORD, &zero, sizeof zero);
    const DWORD deleteFiles = 1;
    {
        auto acquire = options->GetAcquireOptions();
        // The stored option asks for deletion, so the test shows that the disc source overrules it
        // and not just that the option is off by default.
        acquire.Lock()->deleteFiles = int(deleteFiles);
    }
    Run(
        [&](CImportDialog& d) {
            ASSERT_EQ(d.GetFolderCount(CImportDialog::kDestination), 3);
            EXPECT_EQ(N(d.FolderOfEntry(CImportDialog::kDestination, 0)), dir + "/one");
            // A long path is cut in its middle to fit the closed box; the user's folders by name.
            const std::string shown = N(d.FolderText(CImportDialog::kDestination, 0));
            EXPECT_NE(shown.find("..."), std::string::npos) << shown;
            // The cut is made in the middle so that the last folder name stays readable; "/one"
            // are the last four characters of the shortened text.
            EXPECT_EQ(shown.substr(shown.size() - 4), "/one");
            EXPECT_EQ(N(d.FolderText(CImportDialog::kDestination, 1)), "Documents");
            EXPECT_EQ(N(d.FolderText(CImportDialog::kDestination, 2)), "//server/share");
            RECT r{};
            ::GetWindowRect(d.m_hWnd, &r);
            EXPECT_GE(r.left, 0);
            EXPECT_GE(r.top, 0);
            // A disc: deleting from the source is off and cannot be chosen.
            EXPECT_FALSE(Enabled(d, CImportDialog::kDeleteAfter));
            EXPECT_EQ(::SendMessageW(::GetDlgItem(d.m_hWnd, CImportDialog::kDeleteAfter), BM_GETCHECK, 0, 0),
                      BST_UNCHECKED);
            // Ten folders at most, the oldest leaving; a listed one moves up without a second entry.
            for (int i = 0; i < 9; ++i)
                d.AddFolder(CImportDialog::kDestination, W(dir + "/more" + std::to_string(i)));
            // The arithmetic: 3 stored folders and 9 added ones make 12, and the limit is 10, so
            // the two at the end of the list, the server share and Documents, drop out. What
            // remains is more8 down to more0 at positions 0 to 8 and "one" at position 9.
            ASSERT_EQ(d.GetFolderCount(CImportDialog::kDestination), 10);
            EXPECT_EQ(N(d.FolderOfEntry(CImportDialog::kDestination, 9)), dir + "/one");
            d.AddFolder(CImportDialog::kDestination, W(dir + "/more3"));
            // more3 moves from position 5 to position 0. The count stays at 10 and "one" stays
            // last, because moving a listed folder up must not push another one out.
            ASSERT_EQ(d.GetFolderCount(CImportDialog::kDestination), 10);
            EXPECT_EQ(N(d.FolderOfEntry(CImportDialog::kDestination, 0)), dir + "/more3");
            int copies = 0;
            for (int i = 0; i < 10; ++i)
                copies += N(d.FolderOfEntry(CImportDialog::kDestination, i)) == dir + "/more3";
            EXPECT_EQ(copies, 1);
            EXPECT_EQ(N(d.FolderOfEntry(CImportDialog::kDestination, 9)), dir + "/one");
        },
        kImportSourceDisc);
    // Closed without an import: the placement is not written.
    DWORD type = 0;
    std::vector<BYTE> bytes;
    ASSERT_TRUE(ReadValue(u"ImportWindowPos", &type, bytes));
    RECT kept{};
    std::memcpy(&kept, bytes.data(), sizeof kept);
    EXPECT_EQ(kept.left, -3000);
}

TEST_F(ImportDialogRun, groupsCheckWholeDaysAndTheCheckedViewSurvivesRegrouping)
{
    Run([&](CImportDialog& d) {
        // All of 2010 -> none; item 0 partly.
        ClickGroup(d, 1);
        // Row 1 goes from full to none, which leaves the three 2009 files checked, so the row for
        // the whole set becomes partly checked.
        EXPECT_EQ(GroupState(d, 1), CImportDialog::kGroupNone);
        EXPECT_EQ(GroupState(d, 0), CImportDialog::kGroupSome);
        // A partly checked group (one file of 2009 unchecked) -> all.
        Files(d).SetCheck(2, false);
        win::test::PumpUntilIdle();
        EXPECT_EQ(GroupState(d, 2), CImportDialog::kGroupSome);
        ClickGroup(d, 2);
        EXPECT_EQ(GroupState(d, 2), CImportDialog::kGroupAll);
        // One 2009 file was unchecked, which left two. The click on the partly checked row fills
        // the day again, so the count is 3 and not 0.
        EXPECT_EQ(Files(d).GetCheckedCount(), 3);
        EXPECT_TRUE(Enabled(d, IImportListView::IDC_IMPORT_CHECKED_FILES));
        // Only the checked files shown, then grouped by type: still only those.
        SetCheck(d, IImportListView::IDC_IMPORT_CHECKED_FILES, true);
        // Mode 1 is the view of the checked files. Regrouping further down must keep both this
        // mode and its three items.
        EXPECT_EQ(d.GetListViewMode(), 1);
        EXPECT_EQ(d.GetFileListView()->GetList()->GetItemCount(), 3);
        SaveRender(d.m_hWnd, "import-dialog-checked-files.png");
        Choose(*reinterpret_cast<CImportDialog*>(d.GetGroupList()), CListComboCtrl::kGrouping, 1);
        EXPECT_EQ(d.GetListViewMode(), 1);
        EXPECT_EQ(Files(d).GetItemCount(), 3);
        // Item 0 of the type groups: 3 of 5 checked, partly; a click checks all, the next none.
        EXPECT_EQ(GroupState(d, 0), CImportDialog::kGroupSome);
        ClickGroup(d, 0);
        // All five files become checked although the view listed just three of them: a group
        // covers its files whether or not they are shown at the moment.
        EXPECT_EQ(Files(d).GetCheckedCount(), 5);
        EXPECT_EQ(GroupState(d, 0), CImportDialog::kGroupAll);
        ClickGroup(d, 0);
        EXPECT_EQ(Files(d).GetCheckedCount(), 0);
        // Unchecking the last file from within the checked view has to disable Import, the same as
        // in the view of all files.
        EXPECT_FALSE(Enabled(d, IDOK));
        SetCheck(d, IImportListView::IDC_IMPORT_ALL_FILES, true);
        EXPECT_EQ(::SendMessageW(::GetDlgItem(d.m_hWnd, IImportListView::IDC_IMPORT_ALL_FILES), BM_GETCHECK, 0, 0),
                  BST_CHECKED);
    });
}

TEST_F(ImportDialogRun, paneStartsOnItsStoredTabAndGivesTheDefaultsToTheCheckedFiles)
{
    // No tab has this number, so the pane must fall back to its metadata tab instead of opening
    // without a page.
    const DWORD seven = 7;
    WriteValue(COfflinePropertyPane::kTabValue, REG_DWORD, &seven, sizeof seven);
    // The import state outlives the dialog. After the handover it stays alive with the progress
    // window while the engine is paused, so the pointer can still be read once Run has returned.
    // The test does not own it.
    CImportInfo* kept = nullptr;
    Run([&](CImportDialog& d) {
        EXPECT_EQ(d.GetPane()->GetShownTab(), COfflinePropertyPane::kMetadataTab);
        CImportFileMetadata* defaults = d.GetPane()->GetDefaultObject();
        ASSERT_NE(defaults, nullptr);
        // The second id needs more than 32 bits, so an id that is cut to an int on its way to the
        // files would be noticed.
        defaults->SetCategories({41, 0x500000007LL});
        Files(d).SetCheck(3, false);
        Files(d).SetCheck(4, false);
        d.AddFolder(CImportDialog::kDestination, W(Library()));
        Press(d, IDOK);
        kept = d.GetImportInfo();
    });
    DWORD type = 0;
    std::vector<BYTE> bytes;
    ASSERT_TRUE(ReadValue(COfflinePropertyPane::kTabValue, &type, bytes));
    EXPECT_EQ(bytes.size(), 4u);
    // The low byte of the little-endian value. The invalid 7 has been replaced by the tab that was
    // really shown.
    EXPECT_EQ(bytes[0], 1);
    ASSERT_NE(kept, nullptr);
    CImportFLController* files = kept->GetFileList();
    for (int i = 0; i < 5; ++i)
    {
        std::vector<INT64> categories;
        files->GetItemMetadata(i)->GetCategories(categories);
        // Files 3 and 4 were unchecked before Import was pressed. The defaults go to the checked
        // files, 0 to 2, and leave the others without categories.
        const std::vector<INT64> expected = i < 3 ? std::vector<INT64>{41, 0x500000007LL} : std::vector<INT64>{};
        EXPECT_EQ(categories, expected) << i;
    }
}
TEST_F(ImportDialogRun, presetsMarkChangesOnlyOffNamedOnesAndAskBeforeGoingBackOrDeleting)
{
    fs::create_directories(Library());
    {
        // Fills the store at the same registry location the dialog reads. It has to be saved
        // before the dialog opens, because the dialog loads its own copy.
        CImportSettings store;
        store.SetLocation(root, keyPath);
        auto trip = std::make_unique<ImportSettings>();
        trip->name = u"Trip";
        trip->destination.reset(PathToPidl(W(Library()).c_str(), nullptr));
        trip->subfoldersOn = true;
        trip->subfolderMode = kSubfolderFixedText;
        trip->subfolderText = u"Rome";
        trip->rotateOn = true;
        // Position -1 appends, so Trip becomes store index 0 and the settings below index 1. These
        // indexes are the item data of the entries in the preset box.
        store.Insert(std::move(trip), -1);
        // Settings without a name are the ones of the last import. They differ from Trip in
        // rotation, which lets the test see which of the two the dialog has applied.
        auto last = std::make_unique<ImportSettings>();
        last->destination.reset(PathToPidl(W(Pictures()).c_str(), nullptr));
        last->rotateOn = false;
        store.Insert(std::move(last), -1);
        store.Save();
    }
    // Looks an entry up by its item data: a store index for a saved preset, or one of the special
    // constants. Positions cannot be used because the modified entry, when present, sits on top
    // and shifts the others by one. Returns -1 when the entry is absent.
    const auto indexOf = [](CImportDialog& d, LPARAM data) {
        HWND combo = ::GetDlgItem(d.m_hWnd, CImportDialog::kImportPresets);
        for (int i = 0; i < int(::SendMessageW(combo, CB_GETCOUNT, 0, 0)); ++i)
            if (LPARAM(::SendMessageW(combo, CB_GETITEMDATA, WPARAM(i), 0)) == data)
                return i;
        return -1;
    };
    // Returns the item data of the selected entry, to be compared with a store index or a special
    // constant, not its position.
    const auto selected = [](CImportDialog& d) {
        HWND combo = ::GetDlgItem(d.m_hWnd, CImportDialog::kImportPresets);
        return LPARAM(::SendMessageW(combo, CB_GETITEMDATA, ::SendMessageW(combo, CB_GETCURSEL, 0, 0), 0));
    };
    Run([&](CImportDialog& d) {
        // The last import's settings are current: unrotated.
        EXPECT_EQ(selected(d), 1);
        // The starting state for the next step: the box has to be off here, so that checking it is
        // a real change from the applied settings.
        EXPECT_EQ(::SendMessageW(::GetDlgItem(d.m_hWnd, CImportDialog::kRotate), BM_GETCHECK, 0, 0), BST_UNCHECKED);
        // A change off the last import's settings: the modified entry on top, selected.
        SetCheck(d, CImportDialog::kRotate, true);
        EXPECT_EQ(indexOf(d, CImportDialog::kModifiedEntry), 0);
        EXPECT_EQ(selected(d), CImportDialog::kModifiedEntry);
        // Back to no preset, answered No: the modified entry stays chosen.
        answer = IDNO;
        boxes.clear();
        // Leaving the modified entry would lose the changes, so the dialog asks. On No it has to
        // put the selection back itself, since the box has already moved to the new entry.
        Choose(d, CImportDialog::kImportPresets, indexOf(d, CImportDialog::kDefaultEntry));
        EXPECT_EQ(boxes, std::vector<std::string>{N(LoadAppString(CImportDialog::IDS_ASK_DEFAULT_PRESET).GetString())});
        EXPECT_EQ(selected(d), CImportDialog::kModifiedEntry);
        // A named preset is applied and the modified entry goes.
        Choose(d, CImportDialog::kImportPresets, indexOf(d, 0));
        EXPECT_EQ(indexOf(d, CImportDialog::kModifiedEntry), -1);
        EXPECT_EQ(N(d.FolderOfEntry(CImportDialog::kDestination, -1)), Library());
        EXPECT_EQ(Text(d, CImportDialog::kSubfolderFormat), "Rome");
        EXPECT_TRUE(Enabled(d, CImportDialog::kDeleteImportPreset));
        // A change while it is chosen adds no entry.
        SetCheck(d, CImportDialog::kRotate, false);
        EXPECT_EQ(indexOf(d, CImportDialog::kModifiedEntry), -1);
        // The changed rotation does not move the selection; Trip stays chosen while its settings
        // are being altered, and no modified entry appears for a named preset.
        EXPECT_EQ(selected(d), 0);
        // Deleting it, answered No, keeps it.
        boxes.clear();
        // `answer` is still IDNO from the step above, so the dialog asks once and must leave the
        // preset in the list.
        Press(d, CImportDialog::kDeleteImportPreset);
        EXPECT_EQ(boxes.size(), 1u);
        EXPECT_NE(indexOf(d, 0), -1);
        answer = IDOK;
    });
    CImportSettings kept;
    kept.SetLocation(root, keyPath);
    kept.Load();
    // Read with a fresh store object, so this checks what is in the registry and not what the
    // dialog had in memory.
    EXPECT_EQ(kept.FindByName(u"Trip"), 0);
}

// The presets as one table: each row stores its presets, opens the dialog on
// its source, does what the row says and looks at the store and the boxes;
// the rows that remember open the dialog a second time.
class ImportDialogPresets : public ImportDialogRun
{
protected:
    // The device controller and the list of test cameras are shared by the whole process. They are
    // put back here so that a camera row does not leak into the next test, and before the base
    // class takes down the engine.
    void TearDown() override
    {
        CWIAController::ReleaseInstance();
        devices::SetCamerasForTests(std::nullopt);
        ImportDialogRun::TearDown();
    }
    // Starts from a new store without loading the old one, so saving replaces the whole set.
    // Store({}) therefore empties it, which the table does after each row.
    void Store(std::vector<std::unique_ptr<ImportSettings>> presets)
    {
        CImportSettings store;
        store.SetLocation(root, keyPath);
        for (auto& preset : presets)
            store.Insert(std::move(preset), -1);
        store.Save();
    }
    // A preset with rotation on and fixed-text subfolders unless told otherwise. The mode that
    // takes the source's folders has no text, so its text stays empty there.
    std::unique_ptr<ImportSettings> Named(const std::u16string& name, int mode = kSubfolderFixedText,
                                          bool deleteOn = false)
    {
        auto preset = std::make_unique<ImportSettings>();
        preset->name = name;
        preset->destination.reset(PathToPidl(W(Library()).c_str(), nullptr));
        preset->subfoldersOn = true;
        preset->subfolderMode = int16_t(mode);
        preset->subfolderText = mode == kSubfolderSourceFolder ? u"" : u"Rome";
        preset->rotateOn = true;
        preset->deleteOn = deleteOn;
        return preset;
    }
    // Names in store order, read back from the registry. An empty name marks the settings of the
    // last import, so a list ending in "" means that an import was handed over.
    std::vector<std::string> StoredNames()
    {
        CImportSettings store;
        store.SetLocation(root, keyPath);
        store.Load();
        std::vector<std::string> names;
        for (int i = 0; i < store.GetCount(); ++i)
            names.push_back(N(store.Get(i)->name));
        return names;
    }
    // Finds the entry by its displayed text. The search starts at the top and ignores case, so
    // "Beach" would also find "BEACH"; check SelectedText when the case matters. It gives a
    // negative value when there is no match.
    static int IndexOf(CImportDialog& d, const std::u16string& text)
    {
        HWND combo = ::GetDlgItem(d.m_hWnd, CImportDialog::kImportPresets);
        return int(::SendMessageW(combo, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(text.c_str())));
    }
    static std::string SelectedText(CImportDialog& d)
    {
        HWND combo = ::GetDlgItem(d.m_hWnd, CImportDialog::kImportPresets);
        const int at = int(::SendMessageW(combo, CB_GETCURSEL, 0, 0));
        WCHAR text[256] = {};
        if (at >= 0)
            ::SendMessageW(combo, CB_GETLBTEXT, WPARAM(at), LPARAM(text));
        return N(text);
    }
    static int Checked(CImportDialog& d, int id)
    {
        return int(::SendMessageW(::GetDlgItem(d.m_hWnd, id), BM_GETCHECK, 0, 0));
    }
    // Saves the import preset under `name`, typed into the name dialog.
    static void SaveAs(CImportDialog& d, const std::u16string& name)
    {
        // Static because the timer callback cannot capture. The timer is armed before the button
        // is pressed, as Press returns only after the modal name dialog has closed.
        static std::u16string typed;
        typed = name;
        ::SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR id, DWORD) {
            // Each tick checks whether the active window has the name field, which tells the name
            // dialog from the import dialog. Until then the timer keeps running; afterwards it is
            // killed before OK is sent, so it cannot answer twice.
            HWND active = ::GetActiveWindow();
            if (!active || !::GetDlgItem(active, CSettingNameDlg::kName))
                return;
            ::KillTimer(nullptr, id);
            ::SetWindowTextW(::GetDlgItem(active, CSettingNameDlg::kName), typed.c_str());
            ::SendMessageW(active, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        });
        Press(d, CImportDialog::kSaveImportPreset);
        win::test::PumpUntilIdle();
    }
};

TEST_F(ImportDialogPresets, saveReplaceApplyAndRememberAsEachCaseAsks)
{
    fs::create_directories(Library());
    const std::string camera = dir + "/camera";
    fs::create_directories(camera + "/DCIM/100CANON");
    fs::copy_file(OrientationSample(1), camera + "/DCIM/100CANON/IMG_0001.JPG");
    // The test camera is a plain folder with a DCIM tree. Its "disk:" name has to match the source
    // string that the loop passes for the camera row.
    devices::SetCamerasForTests(std::vector<devices::CameraEntry>{{"Directory Browse", "disk:" + camera}});
    const std::string last = N(LoadAppString(IDS_PRESET_LAST_IMPORT).GetString());
    // One case of the table. `act` runs while the dialog is open and `after` is compared once it
    // has closed. `next` is for rows whose act hands an import over: without it the loop does not
    // drain the queue, and the following row's dialog would be refused.
    struct Row
    {
        const char* what;
        std::vector<std::u16string> stored;  // named presets, in store order
        int kind;                            // the source's
        std::function<void(ImportDialogPresets&, CImportDialog&)> act;
        std::vector<std::string> after;      // the store's names afterwards ("" the last import's)
        std::function<void(ImportDialogPresets&, CImportDialog&)> next; // the next opening, if any
    };
    const Row rows[] = {
        {"the same name in another case, the preset itself chosen: replaced at its place",
         {u"Beach", u"Trip", u"Alps"}, kImportSourceFolder,
         [](ImportDialogPresets&, CImportDialog& d) {
             Choose(d, CImportDialog::kImportPresets, IndexOf(d, u"Beach"));
             // The surrounding spaces are there to be trimmed. The name differs from the chosen
             // preset just in case, so the preset keeps its place and takes the new spelling.
             SaveAs(d, u"  BEACH ");
             EXPECT_EQ(SelectedText(d), "BEACH");
             EXPECT_TRUE(Enabled(d, CImportDialog::kDeleteImportPreset));
         },
         {"BEACH", "Trip", "Alps"}, nullptr},
        {"the same name in another case, another preset chosen: the old one goes, the new one is appended",
         {u"Beach", u"Trip", u"Alps"}, kImportSourceFolder,
         [](ImportDialogPresets&, CImportDialog& d) {
             Choose(d, CImportDialog::kImportPresets, IndexOf(d, u"Trip"));
             // Here the matching name belongs to a preset that is not the chosen one, so Beach is
             // removed from the front and "beach" is added at the end; no two names may differ in
             // case alone.
             SaveAs(d, u"beach");
             EXPECT_EQ(SelectedText(d), "beach");
         },
         {"Trip", "Alps", "beach"}, nullptr},
        {"a preset of the source's folders (mode 4) on a camera: subfolders off; remembered with mode 4",
         {u"Mirror"}, kImportSourceCamera,
         [](ImportDialogPresets&, CImportDialog& d) {
             EXPECT_EQ(d.GetSourceKind(), kImportSourceCamera);
             Choose(d, CImportDialog::kImportPresets, IndexOf(d, u"Mirror"));
             EXPECT_EQ(Checked(d, CImportDialog::kSubfolders), BST_UNCHECKED);
             Press(d, IDOK);
         },
         {"Mirror", ""},
         [this](ImportDialogPresets&, CImportDialog&) {
             // The dialog is open again, but the store is what counts: the import ran without
             // subfolders on the camera, and yet the choice must survive for a later folder
             // source.
             CImportSettings store;
             store.SetLocation(root, keyPath);
             store.Load();
             ASSERT_EQ(store.GetCount(), 2);
             EXPECT_EQ(store.Get(1)->subfolderMode, kSubfolderSourceFolder);
             EXPECT_TRUE(store.Get(1)->subfoldersOn) << "the choice the camera could not offer is kept";
         }},
        {"a preset that deletes from the source, on a disc: deletion stays off",
         {u"Wipe"}, kImportSourceDisc,
         [](ImportDialogPresets&, CImportDialog& d) {
             Choose(d, CImportDialog::kImportPresets, IndexOf(d, u"Wipe"));
             EXPECT_EQ(Checked(d, CImportDialog::kDeleteAfter), BST_UNCHECKED);
             EXPECT_FALSE(Enabled(d, CImportDialog::kDeleteAfter));
             // Just the deletion is held back on a disc; the rest of the preset still applies.
             EXPECT_EQ(Checked(d, CImportDialog::kSubfolders), BST_CHECKED);
         },
         {"Wipe"}, nullptr},
        // A preset saved by the dialog itself, as a user makes one.
        {"an unchanged named preset used for an import is chosen next time",
         {u"Beach"}, kImportSourceFolder,
         [](ImportDialogPresets&, CImportDialog& d) {
             // Saved from untouched settings, the new preset is expected ahead of Beach in the
             // store. In the next row the settings are changed before saving, and there Trip is
             // expected after Beach.
             SaveAs(d, u"Trip");
             Choose(d, CImportDialog::kImportPresets, IndexOf(d, u"Trip"));
             Press(d, IDOK);
         },
         {"Trip", "Beach", ""},
         [](ImportDialogPresets&, CImportDialog& d) { EXPECT_EQ(SelectedText(d), "Trip"); }},
        {"a named preset changed before the import: the last import's entry next time",
         {u"Beach"}, kImportSourceFolder,
         [](ImportDialogPresets&, CImportDialog& d) {
             SetCheck(d, CImportDialog::kRotate, true);
             SaveAs(d, u"Trip");
             Choose(d, CImportDialog::kImportPresets, IndexOf(d, u"Trip"));
             // Now the settings no longer match Trip. Reopening on Trip would bring rotation back,
             // so the entry of the last import is expected, with rotation off.
             SetCheck(d, CImportDialog::kRotate, false);
             Press(d, IDOK);
         },
         {"Beach", "Trip", ""},
         [last](ImportDialogPresets&, CImportDialog& d) {
             EXPECT_EQ(SelectedText(d), last);
             EXPECT_EQ(Checked(d, CImportDialog::kRotate), BST_UNCHECKED);
         }},
    };
    // The camera row overwrites `source`, so the folder path is kept here for the other rows.
    const std::string folderSource = source;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        std::vector<std::unique_ptr<ImportSettings>> presets;
        // Two names carry a meaning in this table: Mirror gets the mode of the source's folders
        // and Wipe gets deletion from the source. Other names give the ordinary fixed-text preset.
        for (const std::u16string& name : row.stored)
            presets.push_back(Named(name, name == u"Mirror" ? kSubfolderSourceFolder : kSubfolderFixedText,
                                    /*deleteOn=*/name == u"Wipe"));
        Store(std::move(presets));
        source = row.kind == kImportSourceCamera ? "disk:" + camera : folderSource;
        Run([&](CImportDialog& d) { row.act(*this, d); }, row.kind);
        EXPECT_EQ(StoredNames(), row.after);
        if (row.next)
        {
            // The import handed over runs to its end before the next opening.
            engine->Resume();
            // A task still in the queue would make the second opening answer that an import is
            // running, and its script would not run.
            ASSERT_TRUE(win::test::PumpUntil([&] { return !engine->HasTasks(kMaskImports); }, 60000));
            // Paused again, so that an import handed over by a later row waits to be looked at.
            engine->Pause();
            Run([&](CImportDialog& d) { row.next(*this, d); }, row.kind);
        }
        // The next row starts from an empty store.
        Store({});
    }
    source = folderSource;
}

TEST_F(ImportDialogRun, readsTheAdvancedValuesBackAndOpensMaximizedWhereItWasLeft)
{
    const DWORD chosen = kDateChosen, rawJpg = 1, maximized = 1;
    WriteValue(u"ImportAdvExifDate", REG_DWORD, &chosen, sizeof chosen);
    SYSTEMTIME time{};
    time.wYear = 2011;
    time.wMonth = 8;
    time.wDay = 9;
    time.wHour = 10;
    WriteValue(u"ImportAdvSysTime", REG_BINARY, &time, sizeof time);
    WriteValue(u"ImportAdvRawJpg", REG_DWORD, &rawJpg, sizeof rawJpg);
    // Read no further than the stored length: the text's zero ends it.
    const char16_t subfolder[] = u"RAW\0junk";
    // The size passed is that of the whole array: 3 characters, a zero, 4 more and the closing
    // zero, 9 * 2 = 18 bytes. The dialog must stop at the first zero and show "RAW".
    WriteValue(u"ImportAdvSubFolder", REG_EXPAND_SZ, subfolder, sizeof subfolder);
    // A rectangle of the minimum size on the screen's work area.
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const SIZE least = ImportDialogMinimum(work, 96, 96);
    // Exactly the smallest size the dialog allows, placed at the corner of the work area, so the
    // rectangle is valid and nothing has a reason to adjust it.
    const RECT stored{work.left, work.top, work.left + least.cx, work.top + least.cy};
    WriteValue(u"ImportWindowPos", REG_BINARY, &stored, sizeof stored);
    WriteValue(u"ImportWindowMaximized", REG_DWORD, &maximized, sizeof maximized);
    fs::create_directories(Library());
    Run([&](CImportDialog& d) {
        CImportInfo& state = *d.GetImportInfo();
        EXPECT_EQ(state.GetDateSource(), kDateChosen);
        const SYSTEMTIME read = state.GetAdvancedTime();
        EXPECT_EQ(std::tie(read.wYear, read.wMonth, read.wDay, read.wHour),
                  std::tie(time.wYear, time.wMonth, time.wDay, time.wHour));
        EXPECT_EQ(state.GetRawJpegMode(), 1);
        EXPECT_EQ(N(state.GetPairSubfolder()), "RAW");
        EXPECT_TRUE(::IsZoomed(d.m_hWnd));
        d.AddFolder(CImportDialog::kDestination, W(Library()));
        Press(d, IDOK);
    });
    // Saved maximized: the flag written, the rectangle left as it was.
    DWORD type = 0;
    std::vector<BYTE> bytes;
    ASSERT_TRUE(ReadValue(u"ImportWindowMaximized", &type, bytes));
    ASSERT_EQ(bytes.size(), 4u);
    EXPECT_EQ(bytes[0], 1);
    ASSERT_TRUE(ReadValue(u"ImportWindowPos", &type, bytes));
    RECT kept{};
    std::memcpy(&kept, bytes.data(), sizeof kept);
    // The window is closed while maximized. Storing its current rectangle would lose the size to
    // restore to, so the four numbers have to be the planted ones.
    EXPECT_EQ(std::tie(kept.left, kept.top, kept.right, kept.bottom),
              std::tie(stored.left, stored.top, stored.right, stored.bottom));
    // Another date mode: the stored time is not read. (The import ends first.)
    engine->Resume();
    ASSERT_TRUE(win::test::PumpUntil([&] { return !engine->HasTasks(kMaskImports); }, 60000));
    engine->Pause();
    const DWORD fileDate = 0;
    WriteValue(u"ImportAdvExifDate", REG_DWORD, &fileDate, sizeof fileDate);
    Run([&](CImportDialog& d) {
        const SYSTEMTIME read = d.GetImportInfo()->GetAdvancedTime();
        // 2011 is still in the registry. It must not come back once the date mode no longer uses a
        // chosen time.
        EXPECT_NE(read.wYear, 2011);
    });
}

TEST_F(ImportDialogRun, aScannerAloneAnswers4AndOpensNothing)
{
    // An empty list means that no camera is attached, whereas nullopt at the end removes the test
    // list altogether.
    devices::SetCamerasForTests(std::vector<devices::CameraEntry>{});
    SaneTestConfig(/*withScanner=*/true);
    EXPECT_EQ(RunImportDialog({.host = &host, .engine = engine.get(), .kind = kImportSourceCamera}),
              kImportDevicesWithoutFiles);
    EXPECT_EQ(CImportDialog::GetCurrentImportDialog(), nullptr);
    // The caller gets the reason as a return value; the dialog code must not put up a message of
    // its own.
    EXPECT_TRUE(boxes.empty());
    // The controller is released before the scanner is taken out of the configuration, so that no
    // later test works with a device list found here.
    CWIAController::ReleaseInstance();
    SaneTestConfig(/*withScanner=*/false);
    devices::SetCamerasForTests(std::nullopt);
}

TEST_F(ImportDialogRun, tabAndShiftTabStepThroughEveryControlOfBothDialogs)
{
    Run([&](CImportDialog& d) {
        // One Tab press, returning the window that has the focus afterwards. For Shift+Tab the key
        // goes down and is pumped first, so the key state already shows Shift when Tab is handled.
        const auto step = [&](bool back) {
            if (back)
            {
                win::test::KeyDown(VK_SHIFT);
                win::test::PumpUntilIdle();
            }
            MSG msg{::GetFocus(), WM_KEYDOWN, VK_TAB, 0, 0, {}};
            // The message is handed to the dialog's own pretranslation, where Tab is dealt with,
            // instead of being posted, so the result can be checked directly.
            EXPECT_TRUE(static_cast<CWnd&>(d).PreTranslateMessage(&msg));
            if (back)
                win::test::KeyUp(VK_SHIFT);
            win::test::PumpUntilIdle();
            return ::GetFocus();
        };
        const HWND start = ::GetFocus();
        ASSERT_EQ(start, d.GetGroupList()->GetGroupingCombo());
        std::vector<HWND> forward{start};
        // The bound of 80 steps stops the test when Tab never gets back to its start, for example
        // when the focus is stuck.
        for (int i = 0; i < 80; ++i)
        {
            const HWND now = step(false);
            if (now == start)
                break;
            // Meeting a control again before the start means a smaller loop that leaves the others
            // unreachable. The control ids collected so far, each with its parent's id, are
            // printed to show where it closes.
            if (std::count(forward.begin(), forward.end(), now) != 0)
            {
                std::string seen;
                for (HWND w : forward)
                    seen += std::to_string(::GetDlgCtrlID(w)) + "/" + std::to_string(::GetDlgCtrlID(::GetParent(w))) + " ";
                FAIL() << "a control came twice before the cycle ended: " << seen << " then " << ::GetDlgCtrlID(now);
            }
            forward.push_back(now);
        }
        ASSERT_EQ(::GetFocus(), start) << "Tab comes back to where it started";
        // A control or its own child (a drop-down box's list) holding the focus.
        const auto has = [&](HWND w) {
            return std::any_of(forward.begin(), forward.end(), [&](HWND f) { return f == w || ::IsChild(w, f); });
        };
        EXPECT_TRUE(has(d.GetGroupList()->GetGroupList()));
        for (int id : {IDOK, int(CImportDialog::kClose), int(CImportDialog::kRotate), int(CImportDialog::kAdvanced),
                       int(CImportDialog::kImportPresets)})
            EXPECT_TRUE(has(::GetDlgItem(d.m_hWnd, id))) << id;
        EXPECT_TRUE(has(d.GetFileListView()->GetList()->GetSafeHwnd()));
        // Every usable tab stop of the dialog itself is on the way.
        for (HWND c = ::GetWindow(d.m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
            if ((::GetWindowLongW(c, GWL_STYLE) & WS_TABSTOP) && ::IsWindowVisible(c) && ::IsWindowEnabled(c) &&
                !(::GetWindowLongW(c, GWL_EXSTYLE) & WS_EX_CONTROLPARENT))
                EXPECT_TRUE(has(c)) << ::GetDlgCtrlID(c);
        // Shift+Tab: the same controls the other way round.
        std::vector<HWND> backward{start};
        // With n controls, n - 1 steps back visit the others and one more must reach the start.
        // For A, B, C the way back gives A, C, B; reversing what follows the first entry makes it
        // A, B, C, which is compared with the forward order.
        for (size_t i = 1; i < forward.size(); ++i)
            backward.push_back(step(true));
        EXPECT_EQ(step(true), start);
        std::reverse(backward.begin() + 1, backward.end());
        EXPECT_EQ(backward, forward);
    });
}

TEST_F(ImportDialogRun, formatsComeFromTheirPresetsAndAnEditedTemplateRenamesTheImport)
{
    fs::create_directories(Library());
    const std::vector<std::u16string> presets =
        SplitFormatPresets(LoadAppString(CImportDialog::IDS_DATE_PRESETS_ONE).GetString());
    // The test picks the second preset further down, so at least two are needed.
    ASSERT_GE(presets.size(), 2u);
    const auto entries = [](CImportDialog& d) {
        HWND combo = ::GetDlgItem(d.m_hWnd, CImportDialog::kSubfolderFormat);
        std::vector<std::u16string> listed;
        for (int i = 0; i < int(::SendMessageW(combo, CB_GETCOUNT, 0, 0)); ++i)
        {
            WCHAR text[300] = {};
            ::SendMessageW(combo, CB_GETLBTEXT, WPARAM(i), LPARAM(text));
            listed.push_back(text);
        }
        return listed;
    };
    // The editor's own steps: a new template "Trip", its text typed, OK.
    static std::function<void(HWND)> inEditor;
    inEditor = [](HWND editor) {
        ::SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR id, DWORD) {
            HWND ask = ::GetActiveWindow();
            if (!ask || !::GetDlgItem(ask, CSettingNameDlg::kName))
                return;
            ::KillTimer(nullptr, id);
            ::SetWindowTextW(::GetDlgItem(ask, CSettingNameDlg::kName), u"Trip");
            ::SendMessageW(ask, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        });
        ::SendMessageW(editor, WM_COMMAND, MAKEWPARAM(CRenameTemplatesEditorDlg::kNew, BN_CLICKED), 0);
        // Reached after the name dialog has closed, because sending kNew blocks until then. The
        // change notification is sent by hand along with the text, so the editor takes the typed
        // template up before OK.
        HWND text = ::GetDlgItem(editor, CRenameTemplatesEditorDlg::kText);
        ::SetWindowTextW(text, u"Trip_###");
        ::SendMessageW(editor, WM_COMMAND, MAKEWPARAM(CRenameTemplatesEditorDlg::kText, EN_CHANGE), LPARAM(text));
        ::SendMessageW(editor, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    };
    std::string example, exampleBefore, chosenTemplate;
    Run([&](CImportDialog& d) {
        d.AddFolder(CImportDialog::kDestination, W(Library()));
        SetCheck(d, CImportDialog::kSubfolders, true);
        // Today's date: no list stored, so the day presets fill it; the second is taken.
        ChooseMode(d, kSubfolderToday);
        // With no stored list the box has to show the presets in their own order, which makes
        // position 1 in the next step the same as presets[1].
        EXPECT_EQ(entries(d), presets);
        Choose(d, CImportDialog::kSubfolderFormat, 1);
        // Renamed: the focused file's example, then the editor's new template.
        SetCheck(d, CImportDialog::kRename, true);
        EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(d.m_hWnd, CImportDialog::kRenameExample)));
        // Read before the editor opens, so it shows the template in force at first. It is compared
        // after the run together with the example for the new template.
        exampleBefore = Text(d, CImportDialog::kRenameExample);
        ::SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR id, DWORD) {
            HWND active = ::GetActiveWindow();
            if (!active || !::GetDlgItem(active, CRenameTemplatesEditorDlg::kText))
                return;
            ::KillTimer(nullptr, id);
            // The timer is already dead at this point. The editor's steps pump messages of their
            // own, and a live timer would start them a second time.
            inEditor(active);
        });
        Press(d, CImportDialog::kEditTemplates);
        win::test::PumpUntilIdle();
        chosenTemplate = Text(d, CImportDialog::kRenameTemplate);
        example = Text(d, CImportDialog::kRenameExample);
        Press(d, IDOK);
    });
    EXPECT_FALSE(exampleBefore.empty());
    EXPECT_NE(exampleBefore, "IMG_0001.JPG") << "the example of the built-in template";
    EXPECT_EQ(chosenTemplate, "Trip") << "the editor's template is chosen";
    // The three # signs become a counter of three digits starting at 001, and the file keeps its
    // extension.
    EXPECT_EQ(example, "Trip_001.JPG");
    engine->Resume();
    ASSERT_TRUE(win::test::PumpUntil([&] { return !engine->HasTasks(kMaskImports); }, 60000));
    engine->Pause();
    SYSTEMTIME today{};
    GetLocalTime(&today);
    // Each backslash of the format is a folder level.
    std::string dated = N(SubfolderDateExample(presets[1], today));
    std::replace(dated.begin(), dated.end(), '\\', '/');
    // The folder is named after the day of the import and not after the pictures' dates, so both
    // days land in one folder and the counter runs from 001 to 005 across them.
    const std::string folder = Library() + "/" + dated;
    for (int i = 1; i <= 5; ++i)
        EXPECT_TRUE(fs::exists(folder + "/Trip_00" + std::to_string(i) + ".JPG")) << folder << " " << i;
    // The next time the format used comes first; the source's folders keep no list.
    Run([&](CImportDialog& d) {
        SetCheck(d, CImportDialog::kSubfolders, true);
        ChooseMode(d, kSubfolderToday);
        const std::vector<std::u16string> listed = entries(d);
        ASSERT_FALSE(listed.empty());
        // The format used last moves to the front, ahead of the presets. It was the second entry
        // before, so its new place shows that the import stored it.
        EXPECT_EQ(listed.front(), presets[1]);
        ChooseMode(d, kSubfolderSourceFolder);
        EXPECT_FALSE(Enabled(d, CImportDialog::kSubfolderFormat));
        EXPECT_TRUE(entries(d).empty());
    });
}

TEST_F(ImportDialogRun, keepsItsSizeGripInTheCornerAndPaintsTheFrameAroundThePane)
{
    Run([&](CImportDialog& d) {
        // Turns a child's screen rectangle into client coordinates of the dialog; the 2 makes the
        // call map both corners of the rectangle.
        const auto placeIn = [&](HWND child) {
            RECT r{};
            ::GetWindowRect(child, &r);
            ::MapWindowPoints(nullptr, d.m_hWnd, reinterpret_cast<POINT*>(&r), 2);
            return r;
        };
        HWND grip = ::GetDlgItem(d.m_hWnd, CImportDialog::kSizeGrip);
        ASSERT_NE(grip, nullptr);
        EXPECT_NE(::SendMessageW(grip, STM_GETIMAGE, IMAGE_BITMAP, 0), 0) << "the system's grip picture";
        // Checked once at the size the dialog opened with and once grown by 120 in both
        // directions, so a grip that is placed at the start but not moved on resizing is caught.
        for (int grow : {0, 120})
        {
            if (grow)
            {
                RECT w{};
                ::GetWindowRect(d.m_hWnd, &w);
                ::MoveWindow(d.m_hWnd, w.left, w.top, w.right - w.left + grow, w.bottom - w.top + grow, TRUE);
                win::test::PumpUntilIdle();
            }
            RECT client{};
            ::GetClientRect(d.m_hWnd, &client);
            const RECT g = placeIn(grip);
            EXPECT_EQ(std::make_pair(g.right, g.bottom), std::make_pair(client.right, client.bottom)) << grow;
        }
        // The metadata frame repainted: its caption's line drawn, the pane
        // beside it shown as the pane itself draws it.
        HWND frame = ::GetDlgItem(d.m_hWnd, CImportDialog::kMetadataFrame);
        ASSERT_NE(frame, nullptr);
        const RECT outer = placeIn(frame);
        const RECT paneRect = placeIn(d.GetPane()->GetSafeHwnd());
        ::InvalidateRect(frame, nullptr, TRUE);
        // The frame is invalidated just before, so this picture is taken after the frame has been
        // repainted, the moment when it could cover the controls inside it.
        const win::test::Image whole = win::test::RenderWindow(d.m_hWnd);
        // A control inside the frame shows in the dialog as it draws itself
        // (neither the frame nor a neighbour lies over it).
        const auto shownAsItDraws = [&](HWND control) {
            const RECT at = placeIn(control);
            const win::test::Image own = win::test::RenderWindow(control);
            int differ = 0, looked = 0;
            // Compares every third pixel and leaves out a border of 2. The minimum of more than 20
            // points keeps a tiny or empty control from passing because nothing was compared.
            for (int y = 2; y < own.height - 2; y += 3)
                for (int x = 2; x < own.width - 2; x += 3)
                {
                    ++looked;
                    differ += whole.At(at.left + x, at.top + y) != own.At(x, y);
                }
            return looked > 20 && differ == 0;
        };
        EXPECT_TRUE(shownAsItDraws(d.GetPane()->GetSafeHwnd())) << "the pane";
        EXPECT_TRUE(shownAsItDraws(::GetDlgItem(d.m_hWnd, CImportDialog::kOrganizePresets))) << "the preset box";
        // The frame's line: darker than the face somewhere along its left edge, below the caption.
        const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
        bool line = false;
        // Walks along one row at half the pane's height, from the frame's left edge to the pane. A
        // pixel that differs from the face colour is enough, so the test does not depend on how
        // the line is styled.
        for (int x = outer.left; x < paneRect.left && !line; ++x)
            line = whole.At(x, (paneRect.top + paneRect.bottom) / 2) != face;
        EXPECT_TRUE(line) << "the frame is drawn";
        SaveRender(d.m_hWnd, "import-dialog-grown.png");
    });
}

TEST_F(ImportDialogRun, aRequestWhileAnImportRunsBringsItsProgressWindowForward)
{
    fs::create_directories(Library());
    // The import thread waits at its first file's progress until the test lets it go.
    ImportGate gate;
    CImportInfo* state = nullptr;
    HWND progress = nullptr;
    Run([&](CImportDialog& d) {
        d.AddFolder(CImportDialog::kDestination, W(Library()));
        // Taken while the dialog is open, to attach the gate here and to detach it at the end.
        state = d.GetImportInfo();
        // Attached before Import is pressed, so the gate is in place when the import thread
        // reports its first progress.
        state->Attach(&gate);
        Press(d, IDOK);
        progress = d.GetProgressWindow() ? d.GetProgressWindow()->GetSafeHwnd() : nullptr;
    });
    ASSERT_NE(progress, nullptr);
    engine->Resume();
    // From here on the import is truly running and held in the middle, not merely queued, so the
    // second request meets a running import each time.
    ASSERT_TRUE(win::test::PumpUntil([&] { return gate.IsWaiting(); }, 60000));
    // Running: the window put away, then a second request brings it back.
    ::ShowWindow(progress, SW_HIDE);
    EXPECT_EQ(RunImportDialog({.host = &host, .engine = engine.get(), .kind = kImportSourceFolder,
                               .source = W(source)}),
              kImportAlreadyRunning);
    EXPECT_TRUE(::IsWindowVisible(progress)) << "the running import's window is forward";
    // The gate must be opened before waiting for the end; the import thread stands still behind
    // it, and the wait would run out.
    gate.Open();
    ASSERT_TRUE(win::test::PumpUntil([&] { return !engine->HasTasks(kMaskImports); }, 60000));
    // The gate is a local variable, so a state that is still alive must forget it before this test
    // returns. When no progress window is left, the state has gone with it and the pointer may not
    // be used.
    if (CImportSmallDlg::LiveCount() > 0)
        state->Detach(&gate);
}
} // namespace
} // namespace acquiretest
