// The browser page and the folders page.
#include "OptionsDialogSupport.h"
#include "TestApp.h"

#include "Common/items/ItemIDList.h"
#include "Common/ui/ColorScheme.h"
#include "Platform/windows/CommonDialogs.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/BrowserOptions.h"
#include "Products/Lumio/app/GenericOptions.h"
#include "Products/Lumio/app/GlobalOptions.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/OptionsBrowserPages.h"
#include "Products/Lumio/app/TreeOptions.h"

#include <sys/stat.h>

namespace browser_pages_test {

namespace
{
using namespace optionstest;
using B = COptionsNewBrowserDlg;
using F = COptionsFolderDlg;

class BrowserPages : public OptionsDialogTest
{
protected:
    void SetUp() override
    {
        OptionsDialogTest::SetUp();
        SetFeatureAvailable(9, 0);
        CGlobalOptions::SetProgramPathForAutostart(dir + "/bin/Lumio12");
        MakeTestApp();
        previousDialogs = win::SetCommonDialogAnswerer(
            [this](const win::CommonDialogRequest& r, win::CommonDialogAnswer& a) {
                folderRequests.push_back(r);
                if (chosenFolder.empty())
                    return false;
                a.paths = {chosenFolder};
                return true;
            });
    }
    void TearDown() override
    {
        win::SetCommonDialogAnswerer(previousDialogs);
        DropTestApp();
        CGlobalOptions::SetProgramPathForAutostart("");
        OptionsDialogTest::TearDown();
    }
    INT_PTR Run(UINT page, const std::function<void(ScriptedOptionsDlg&, CWnd*)>& script)
    {
        COptions store(kProductKeyPath);
        ScriptedOptionsDlg dialog(&store, 1, [&](ScriptedOptionsDlg& d) { script(d, d.FindPage(page)); });
        dialog.onlyPages = {page};
        dialog.SetStartPage(int(page));
        const INT_PTR result = dialog.DoModal();
        changeFlags = dialog.GetChangeFlags();
        return result;
    }
    void Store(const std::function<void(COptions&)>& change)
    {
        COptions writer(kProductKeyPath);
        change(writer);
        writer.SaveAll();
    }
    static void Click(CWnd* page, int id, bool check)
    {
        page->CheckDlgButton(id, check ? BST_CHECKED : BST_UNCHECKED);
        page->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
    }
    static bool Checked(CWnd* page, int id) { return page->IsDlgButtonChecked(id) == BST_CHECKED; }
    static bool Enabled(CWnd* page, int id) { return ::IsWindowEnabled(::GetDlgItem(page->m_hWnd, id)); }
    std::string MakeFolder(const std::string& name)
    {
        const std::string path = dir + "/" + name;
        ::mkdir(path.c_str(), 0700);
        return path;
    }
    DWORD Dword(const char* name) const
    {
        const Stored s = Find(kProductKeyPath, name);
        return s.type == REG_DWORD ? DWORD(std::stoul(s.hex.substr(6, 2) + s.hex.substr(4, 2) +
                                                      s.hex.substr(2, 2) + s.hex.substr(0, 2),
                                                  nullptr, 16))
                                   : DWORD(-1);
    }

    win::CommonDialogAnswerer previousDialogs;
    std::vector<win::CommonDialogRequest> folderRequests;
    std::u16string chosenFolder;
    DWORD changeFlags = 0;
};

TEST_F(BrowserPages, clearingTheTrayIconClearsAndDisablesItsTwoChoicesAndOkWritesThem)
{
    TestAppGlobals().showTrayIcon = 1;
    TestAppGlobals().runInTray = 1;
    TestAppGlobals().runOnStartup = 1;
    TestAppGlobals().Save();
    ASSERT_TRUE(std::ifstream(CGlobalOptions::AutostartFile()).good());

    EXPECT_EQ(Run(B::IDD, [&](ScriptedOptionsDlg& d, CWnd* page) {
                  ASSERT_NE(page, nullptr);
                  EXPECT_TRUE(Checked(page, B::kRunInTray));
                  EXPECT_TRUE(Enabled(page, B::kRunOnStartup));
                  d.SavePicture("options-browser");
                  Click(page, B::kTrayIcon, false);
                  for (int id : {B::kRunInTray, B::kRunOnStartup})
                  {
                      EXPECT_FALSE(Checked(page, id)) << id;
                      EXPECT_FALSE(Enabled(page, id)) << id;
                  }
                  d.Command(IDOK);
              }),
              IDOK);
    EXPECT_EQ(changeFlags, DWORD(OCF_BROWSER));
    EXPECT_EQ(Dword("ShowTrayIcon"), 0u);
    EXPECT_EQ(Dword("RunInTray"), 0u);
    EXPECT_EQ(Dword("RunOnStartup"), 0u);
    EXPECT_FALSE(std::ifstream(CGlobalOptions::AutostartFile()).good()) << "the autostart entry goes with it";

    // Ticked again: the entry comes back.
    EXPECT_EQ(Run(B::IDD, [&](ScriptedOptionsDlg& d, CWnd* page) {
                  EXPECT_FALSE(Enabled(page, B::kRunInTray));
                  Click(page, B::kTrayIcon, true);
                  EXPECT_TRUE(Enabled(page, B::kRunInTray));
                  Click(page, B::kRunOnStartup, true);
                  d.Command(IDOK);
              }),
              IDOK);
    EXPECT_EQ(Dword("ShowTrayIcon"), 1u);
    EXPECT_EQ(Dword("RunInTray"), 0u);
    EXPECT_TRUE(std::ifstream(CGlobalOptions::AutostartFile()).good());
}

TEST_F(BrowserPages, okWithoutAChangeWritesNothingAndAnUnknownSchemeStaysUnselected)
{
    // The group stores the scheme in use: a foreign value is written past it.
    SelectColorScheme(kColorSchemeLight);
    CSettingsKey(HKEY_CURRENT_USER, kProductKeyPath).SetDWORD(u"ColorScheme", 7);
    EXPECT_EQ(Run(B::IDD, [&](ScriptedOptionsDlg& d, CWnd* page) {
                  EXPECT_EQ(Selection(page, B::kScheme), -1);
                  EXPECT_EQ(int(page->SendDlgItemMessage(B::kScheme, CB_GETCOUNT)), 2);
                  d.Command(IDOK);
              }),
              IDCANCEL);
    EXPECT_EQ(changeFlags, 0u);

    // The dark entry carries scheme 2, which becomes current at once.
    SelectColorScheme(kColorSchemeLight);
    CSettingsKey(HKEY_CURRENT_USER, kProductKeyPath).SetDWORD(u"ColorScheme", 1);
    EXPECT_EQ(Run(B::IDD, [&](ScriptedOptionsDlg& d, CWnd* page) {
                  EXPECT_EQ(Selection(page, B::kScheme), 0);
                  Select(page, B::kScheme, 1);
                  d.Command(IDOK);
              }),
              IDOK);
    EXPECT_EQ(Dword("ColorScheme"), 2u);
    EXPECT_EQ(GetCurrentColorScheme(), kColorSchemeDark);
    SelectColorScheme(kColorSchemeLight);
}

TEST_F(BrowserPages, theDefaultFolderIsWrittenOnlyWhenAnotherOneWasChosen)
{
    const std::string first = MakeFolder("first"), second = MakeFolder("second");
    Store([&](COptions& o) {
        LPITEMIDLIST list = PathToPidl(CString(first.c_str(), int(first.size())), nullptr);
        o.GetBrowserOptions().Get()->SetDefaultFolder(list);
        ShellFree(list);
    });
    const Stored before = Find(kProductKeyPath, "DefaultFolderPIDL");
    ASSERT_NE(before.type, -1);

    // The same folder chosen again: nothing written.
    chosenFolder = CString(first.c_str(), int(first.size())).GetString();
    CString shown;
    EXPECT_EQ(Run(B::IDD, [&](ScriptedOptionsDlg& d, CWnd* page) {
                  page->GetDlgItemText(B::kDefaultFolderLabel, shown);
                  EXPECT_NE(::GetWindowLongW(::GetDlgItem(page->m_hWnd, B::kDefaultFolderLabel), GWL_STYLE) &
                                SS_PATHELLIPSIS,
                            0);
                  page->SendMessage(WM_COMMAND, MAKEWPARAM(B::kBrowse, BN_CLICKED), 0);
                  d.Command(IDOK);
              }),
              IDCANCEL);
    EXPECT_EQ(shown, CString(first.c_str(), int(first.size())));
    ASSERT_EQ(folderRequests.size(), 1u);
    EXPECT_EQ(folderRequests[0].kind, win::CommonDialogKind::Folder);
    EXPECT_EQ(folderRequests[0].title, std::u16string(LoadAppString(B::kBrowseTitle)));
    EXPECT_EQ(Find(kProductKeyPath, "DefaultFolderPIDL").hex, before.hex);

    // Cancelled: the label keeps the folder.
    chosenFolder.clear();
    Run(B::IDD, [&](ScriptedOptionsDlg& d, CWnd* page) {
        page->SendMessage(WM_COMMAND, MAKEWPARAM(B::kBrowse, BN_CLICKED), 0);
        page->GetDlgItemText(B::kDefaultFolderLabel, shown);
        d.Command(IDOK);
    });
    EXPECT_EQ(shown, CString(first.c_str(), int(first.size())));

    // Another folder: shown and written.
    chosenFolder = CString(second.c_str(), int(second.size())).GetString();
    EXPECT_EQ(Run(B::IDD, [&](ScriptedOptionsDlg& d, CWnd* page) {
                  page->SendMessage(WM_COMMAND, MAKEWPARAM(B::kBrowse, BN_CLICKED), 0);
                  page->GetDlgItemText(B::kDefaultFolderLabel, shown);
                  d.Command(IDOK);
              }),
              IDOK);
    EXPECT_EQ(shown, CString(second.c_str(), int(second.size())));
    COptions reader(kProductKeyPath);
    LPITEMIDLIST stored = nullptr;
    ASSERT_TRUE(reader.GetBrowserOptions().Get()->GetDefaultFolder(&stored));
    WCHAR path[MAX_PATH] = {};
    ASSERT_TRUE(SHGetPathFromIDListW(stored, path));
    ShellFree(stored);
    EXPECT_EQ(CString(path), CString(second.c_str(), int(second.size())));
}

TEST_F(BrowserPages, defaultsClearEveryBoxAndChooseTheFirstScheme)
{
    TestAppGlobals().showTrayIcon = 1;
    TestAppGlobals().useExceptionFilter = 1;
    TestAppGlobals().Save();
    Store([](COptions& o) {
        auto* b = o.GetBrowserOptions().Get();
        b->clearHistoryOnExit = b->showFullPathInTitle = b->startInLastDir = 1;
        o.GetGenericOptions().Get()->colorScheme = 2;
    });
    EXPECT_EQ(Run(B::IDD, [&](ScriptedOptionsDlg& d, CWnd* page) {
                  EXPECT_TRUE(Checked(page, B::kStartInLastFolder));
                  d.Command(COptionsDlg::kDefaultsCommand);
                  for (int id : {B::kClearHistory, B::kTrayIcon, B::kRunInTray, B::kRunOnStartup, B::kFullPath,
                                 B::kExceptionFilter, B::kStartInLastFolder})
                      EXPECT_FALSE(Checked(page, id)) << id;
                  EXPECT_FALSE(Enabled(page, B::kRunInTray));
                  EXPECT_EQ(int(page->SendDlgItemMessage(B::kScheme, CB_GETITEMDATA, WPARAM(Selection(page, B::kScheme)))),
                            kColorSchemeLight);
                  d.Command(IDOK);
              }),
              IDOK);
    for (const char* name : {"ClearHistoryOnExit", "ShowFullPathInTitle", "StartInLastDir", "ShowTrayIcon",
                             "UseExceptionFilter"})
        EXPECT_EQ(Dword(name), 0u) << name;
    EXPECT_EQ(Dword("ColorScheme"), 1u);
    SelectColorScheme(kColorSchemeLight);
}

TEST_F(BrowserPages, foldersPageKeepsTheTipStateWhileEasySelectIsOffAndDefaultsConfirmMoves)
{
    Store([](COptions& o) {
        auto* t = o.GetFolderTreeOptions().Get();
        t->showEasySelect = 1;
        t->enableEasySelectTooltip = 1;
        t->confirmMove = 0;
    });
    EXPECT_EQ(Run(F::IDD, [&](ScriptedOptionsDlg& d, CWnd* page) {
                  ASSERT_NE(page, nullptr);
                  EXPECT_TRUE(Enabled(page, F::kEasySelectTooltip));
                  Click(page, F::kEasySelect, false);
                  EXPECT_FALSE(Enabled(page, F::kEasySelectTooltip));
                  EXPECT_TRUE(Checked(page, F::kEasySelectTooltip)) << "keeps its state";
                  page->CheckDlgButton(F::kEasySelectTooltip, BST_UNCHECKED);
                  d.SavePicture("options-folders");
                  d.Command(IDOK);
              }),
              IDOK);
    EXPECT_EQ(changeFlags, DWORD(OCF_FOLDERS));
    EXPECT_EQ(Dword("ShowFolderTreeEasySelect"), 0u);
    EXPECT_EQ(Dword("EnableFolderTreeEasySelectTooltip"), 0u) << "saved though disabled";

    EXPECT_EQ(Run(F::IDD, [&](ScriptedOptionsDlg& d, CWnd* page) {
                  Click(page, F::kArchives, true);
                  d.Command(COptionsDlg::kDefaultsCommand);
                  EXPECT_TRUE(Enabled(page, F::kEasySelectTooltip));
                  d.Command(IDOK);
              }),
              IDOK);
    EXPECT_EQ(Dword("FolderTreeConfirmMove"), 1u);
    EXPECT_EQ(Dword("ShowFolderTreeEasySelect"), 1u);
    EXPECT_EQ(Dword("EnableFolderTreeEasySelectTooltip"), 1u);
    EXPECT_EQ(Dword("ShowArchivesInTree"), 0u);
    EXPECT_EQ(Dword("FolderTreeShowExcludedOverlay"), 1u);

    EXPECT_EQ(Run(F::IDD, [&](ScriptedOptionsDlg& d, CWnd*) { d.Command(IDOK); }), IDCANCEL);
}
} // namespace

} // namespace browser_pages_test
