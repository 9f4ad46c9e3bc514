// The excluded-folders dialog over a fake catalog and frame: what it lists,
// what each button asks of the catalog, the selection after a removal, the
// two switches and what OK reports; and the catalog page's button.
#include "OptionsDialogSupport.h"

#include "Platform/windows/CommonDialogs.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/FileListOptions.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/OptionsDatabaseDlg.h"
#include "Products/Lumio/app/OptionsExclusionListDlg.h"

#include <filesystem>
#include <map>
#include <set>

namespace exclusion_list_test {

namespace
{
using namespace optionstest;
using X = COptionsExclusionListDlg;
namespace fs = std::filesystem;

// The catalog: roots, the folders it knows and which of them are excluded.
class FakeCatalog : public IDataManager
{
public:
    void SetHighQualityThumbnails(int) override {}
    BOOL GetFolderRoots(std::vector<FolderRoot>& out) override
    {
        if (!hasRoots)
            return FALSE;
        out.clear();
        for (const auto& [id, root] : roots)
            out.push_back({id, root.type});
        return TRUE;
    }
    // Derived from what is excluded, so that every change shows.
    BOOL GetExclusionPaths(int64_t rootId, std::vector<CString>& paths) override
    {
        const CString root = roots[rootId].path;
        paths.clear();
        for (const CString& e : excluded)
            if (e + u"/" == root)
                paths.push_back(u"");
            else if (e.Find(root) == 0 && e.GetLength() > root.GetLength())
                paths.push_back(e.Mid(root.GetLength()) + u"/");
        return TRUE;
    }
    BOOL GetFolderForRootPath(int64_t rootId, const CString& relative, Folder& folder) override
    {
        const CString path = relative.IsEmpty() ? roots[rootId].path : roots[rootId].path + relative;
        return GetFolder(path, folder);
    }
    BOOL GetFolder(const CString& path, Folder& folder) override
    {
        CString key = path;
        if (key.GetLength() > 1 && key[key.GetLength() - 1] == u'/')
            key = key.Left(key.GetLength() - 1);
        auto it = folders.find(key);
        if (it == folders.end())
            return FALSE;
        folder = it->second;
        folder.parentExcluded = false;
        for (const CString& excluded : this->excluded)
            if (key.GetLength() > excluded.GetLength() && key.Find(excluded + u"/") == 0)
                folder.parentExcluded = true;
        return TRUE;
    }
    std::vector<Folder> CollectDefaultExcludedFolders() override { return defaults; }

    // A catalogued folder; `shownPath` is the path its entry gives.
    void Add(const CString& path, Folder extra = {}, const CString& shownPath = {})
    {
        extra.path = shownPath.IsEmpty() ? path : shownPath;
        extra.catalogued = extra.catalogued || !extra.archive;
        folders[path] = extra;
    }
    struct Root
    {
        CString path; // with its trailing separator
        CString type;
    };
    bool hasRoots = true;
    std::map<int64_t, Root> roots;
    std::map<CString, Folder> folders;
    std::set<CString> excluded;
    std::vector<Folder> defaults;
};

// The frame: records every exclusion it is asked for and carries it out.
class FakeFrame : public options_frame::IBrowser
{
public:
    explicit FakeFrame(FakeCatalog* catalog) : catalog(catalog) {}
    CWnd* GetMainWnd() override { return nullptr; }
    IDataManager* GetDataManager() override { return catalog; }
    struct Call
    {
        BOOL exclude;
        std::vector<CString> folders;
        BOOL showMessages, skipChecks;
        bool operator==(const Call&) const = default;
    };
    BOOL ExcludeFolder(CWnd*, BOOL exclude, const CString& folder, BOOL showMessages, BOOL skipChecks) override
    {
        return ExcludeFolders(nullptr, exclude, {folder}, showMessages, skipChecks);
    }
    BOOL ExcludeFolders(CWnd*, BOOL exclude, const std::vector<CString>& folders, BOOL showMessages,
                        BOOL skipChecks) override
    {
        calls.push_back({exclude, folders, showMessages, skipChecks});
        if (refuse)
            return FALSE;
        for (CString folder : folders)
        {
            if (folder.GetLength() > 1 && folder[folder.GetLength() - 1] == u'/')
                folder = folder.Left(folder.GetLength() - 1);
            if (exclude)
                catalog->excluded.insert(folder);
            else
                catalog->excluded.erase(folder);
        }
        return TRUE;
    }
    FakeCatalog* catalog;
    bool refuse = false;
    std::vector<Call> calls;
};

class ExclusionList : public OptionsDialogTest
{
protected:
    void SetUp() override
    {
        OptionsDialogTest::SetUp();
        SetFeatureAvailable(9, 0);
        dataFolder = X::ProgramDataFolder();
        ownStore = std::make_unique<COptions>(kProductKeyPath);
        store = ownStore.get();
        catalog.roots[1] = {u"/pictures/", u"Fixed"};
        catalog.roots[2] = {u"/media/stick/", u"Removable"};
        catalog.roots[3] = {u"/media/cdrom/", u"cd/dvd"};
        catalog.Add(u"/pictures");
        catalog.Add(u"/media/stick");
        catalog.Add(u"/media/cdrom");
        picked = fs::temp_directory_path() / ("lumio_exclusions_" + std::to_string(::getpid()));
        fs::create_directories(picked / "Trips");
        win::SetCommonDialogAnswerer([this](const win::CommonDialogRequest& r, win::CommonDialogAnswer& a) {
            browseTitle = r.title;
            if (choose.empty())
                return false;
            a.paths = {choose};
            return true;
        });
    }
    void TearDown() override
    {
        win::SetCommonDialogAnswerer(nullptr);
        fs::remove_all(picked);
        ownStore.reset();
        OptionsDialogTest::TearDown();
    }
    // Runs the dialog over `store` with `script` once it is up; the script ends it.
    INT_PTR Run(COptions* store, std::function<void(X&)> script)
    {
        static std::function<void()> current;
        X dialog(nullptr, store, &frame);
        current = [&] { script(dialog); };
        ::SetTimer(nullptr, 0, 0, [](HWND, UINT, UINT_PTR id, DWORD) {
            ::KillTimer(nullptr, id);
            current();
        });
        const INT_PTR result = dialog.DoModal();
        modified = dialog.IsModified();
        return result;
    }
    static void Press(CWnd* dialog, int id)
    {
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(::GetDlgItem(dialog->m_hWnd, id)));
    }
    static void Click(CWnd* dialog, int id, bool check)
    {
        dialog->CheckDlgButton(id, check ? BST_CHECKED : BST_UNCHECKED);
        Press(dialog, id);
    }
    static int Selection(X& dialog) { return int(dialog.SendDlgItemMessage(X::kList, LB_GETCURSEL)); }
    static bool RemoveEnabled(X& dialog) { return ::IsWindowEnabled(::GetDlgItem(dialog.m_hWnd, X::kRemove)); }
    static std::vector<CString> Lines(std::initializer_list<const char16_t*> texts)
    {
        std::vector<CString> out;
        for (const char16_t* t : texts)
            out.emplace_back(t);
        return out;
    }
    // Excluded sub-folders of the fixed root, each catalogued.
    void ExcludeUnderPictures(std::initializer_list<const char16_t*> names)
    {
        for (const char16_t* name : names)
        {
            catalog.Add(CString(u"/pictures/") + name);
            catalog.excluded.insert(CString(u"/pictures/") + name);
        }
    }

    std::unique_ptr<COptions> ownStore;
    COptions* store = nullptr;
    FakeCatalog catalog;
    FakeFrame frame{&catalog};
    CString dataFolder;
    fs::path picked;
    std::u16string choose;
    std::u16string browseTitle;
    int modified = 0;
};

TEST_F(ExclusionList, listsTheUsersExclusionsOfEveryRootButNeverTheProgramsOwnFolders)
{
    ExcludeUnderPictures({u"Trips", u"Family"});
    // Excluded, but never shown: the program's data, an archive, an unknown
    // folder, one the catalog does not know, originals and developed pictures.
    catalog.Add(u"/pictures/Edits/Originals", {.originals = true});
    catalog.Add(u"/pictures/Raw/Developed", {.developed = true});
    catalog.Add(u"/pictures/old.zip", {.archive = true});
    IDataManager::Folder unknown;
    unknown.path = u"/pictures/Unknown";
    catalog.folders[u"/pictures/Unknown"] = unknown; // not catalogued
    catalog.roots[4] = {dataFolder + u"/", u"Fixed"};
    catalog.Add(dataFolder + u"/Thumbs");
    for (const CString& path : {CString(u"/pictures/Edits/Originals"), CString(u"/pictures/Raw/Developed"),
                                CString(u"/pictures/old.zip"), CString(u"/pictures/Gone"),
                                CString(u"/pictures/Unknown"), dataFolder + u"/Thumbs",
                                // The whole removable root: the empty relative path.
                                CString(u"/media/stick")})
        catalog.excluded.insert(path);

    std::vector<CString> lines;
    EXPECT_EQ(Run(store, [&](X& d) {
                  lines = d.GetLines();
                  EXPECT_EQ(Selection(d), 0);
                  EXPECT_TRUE(RemoveEnabled(d));
                  win::test::PumpUntilIdle();
                  const std::string dir = std::string(LUMIO_BINARY_DIR) + "/app-pictures";
                  RunCommand("mkdir -p '" + dir + "'");
                  win::test::SavePng(win::test::RenderWindow(d.m_hWnd), dir + "/options-excluded-folders.png");
                  d.SendMessage(WM_COMMAND, IDOK);
              }),
              IDOK);
    EXPECT_EQ(lines, Lines({u"/pictures/Family", u"/pictures/Trips", u"/media/stick"}));
    EXPECT_EQ(modified, 0) << "nothing changed";
    EXPECT_TRUE(frame.calls.empty());

    // A catalog without roots: an empty list and no removing.
    catalog.hasRoots = false;
    Run(store, [&](X& d) {
        EXPECT_TRUE(d.GetLines().empty());
        EXPECT_FALSE(RemoveEnabled(d));
        Press(&d, X::kRemove);
        EXPECT_TRUE(frame.calls.empty());
        d.SendMessage(WM_COMMAND, IDCANCEL);
    });
}

TEST_F(ExclusionList, addingExcludesTheChosenFolderAtOnceAndDropsListedFoldersInsideIt)
{
    const CString chosen = CString(picked.u16string());
    ExcludeUnderPictures({u"Trips"});
    catalog.Add(chosen + u"/Trips");
    catalog.roots[5] = {chosen + u"/", u"Fixed"};
    catalog.excluded.insert(chosen + u"/Trips");
    // The entry gives the chosen folder with a trailing separator.
    catalog.Add(chosen, {}, chosen + u"/");
    choose = picked.u16string();
    EXPECT_EQ(Run(store, [&](X& d) {
                  EXPECT_EQ(d.GetLines(), (std::vector<CString>{u"/pictures/Trips", chosen + u"/Trips"}));
                  Press(&d, X::kAdd);
                  EXPECT_EQ(d.GetLines(), (std::vector<CString>{u"/pictures/Trips", chosen}));
                  d.SendMessage(WM_COMMAND, IDCANCEL);
              }),
              IDCANCEL);
    EXPECT_EQ(browseTitle, LoadAppString(X::kBrowseTitle).GetString());
    ASSERT_EQ(frame.calls.size(), 1u);
    EXPECT_EQ(frame.calls[0], (FakeFrame::Call{TRUE, {chosen + u"/"}, TRUE, FALSE}));
    EXPECT_TRUE(catalog.excluded.count(chosen)) << "Cancel does not undo it";

    // A refused exclusion, or a cancelled browser, leaves the list alone.
    frame.refuse = true;
    Run(store, [&](X& d) {
        const auto before = d.GetLines();
        Press(&d, X::kAdd);
        EXPECT_EQ(d.GetLines(), before);
        choose.clear();
        frame.refuse = false;
        Press(&d, X::kAdd);
        EXPECT_EQ(d.GetLines(), before);
        d.SendMessage(WM_COMMAND, IDOK);
    });
    EXPECT_EQ(modified, 0);
    EXPECT_EQ(frame.calls.size(), 2u) << "the cancelled browser asked nothing";

    // The root of the file system keeps its separator; the first line is selected.
    catalog.hasRoots = false;
    catalog.Add(u"/");
    choose = u"/";
    Run(store, [&](X& d) {
        EXPECT_FALSE(RemoveEnabled(d));
        Press(&d, X::kAdd);
        EXPECT_EQ(d.GetLines(), Lines({u"/"}));
        EXPECT_EQ(Selection(d), 0);
        EXPECT_TRUE(RemoveEnabled(d));
        d.SendMessage(WM_COMMAND, IDOK);
    });
    EXPECT_EQ(modified, 1) << "a line more than was listed";
}

TEST_F(ExclusionList, removingTakesTheFolderBackAndSelectsTheLineBefore)
{
    ExcludeUnderPictures({u"A", u"B", u"C", u"D"});
    struct Step
    {
        int select;
        std::vector<CString> after;
        int selected;
    };
    const Step steps[] = {
        {2, Lines({u"/pictures/A", u"/pictures/B", u"/pictures/D"}), 1}, // line 3 of 4: the one before
        {1, Lines({u"/pictures/A", u"/pictures/D"}), 0},                // the second line: the first
        {0, Lines({u"/pictures/D"}), 0},                                // the first: the new first
        {0, {}, -1},
    };
    EXPECT_EQ(Run(store, [&](X& d) {
                  for (const Step& s : steps)
                  {
                      d.SendDlgItemMessage(X::kList, LB_SETCURSEL, WPARAM(s.select));
                      Press(&d, X::kRemove);
                      EXPECT_EQ(d.GetLines(), s.after) << s.select;
                      EXPECT_EQ(Selection(d), s.selected) << s.select;
                  }
                  EXPECT_FALSE(RemoveEnabled(d));
                  d.SendMessage(WM_COMMAND, IDOK);
              }),
              IDOK);
    EXPECT_EQ(modified, 1);
    ASSERT_EQ(frame.calls.size(), 4u);
    EXPECT_EQ(frame.calls[0], (FakeFrame::Call{FALSE, {u"/pictures/C"}, TRUE, FALSE}));
    EXPECT_TRUE(catalog.excluded.empty());

    // A refused inclusion keeps the line.
    ExcludeUnderPictures({u"E"});
    frame.refuse = true;
    Run(store, [&](X& d) {
        Press(&d, X::kRemove);
        EXPECT_EQ(d.GetLines(), Lines({u"/pictures/E"}));
        d.SendMessage(WM_COMMAND, IDOK);
    });
    EXPECT_EQ(modified, 0);
}

TEST_F(ExclusionList, resetIncludesTheListedFoldersAndExcludesTheDefaultsAfterAYes)
{
    ExcludeUnderPictures({u"Trips"});
    catalog.Add(u"/usr");
    catalog.Add(u"/var/tmp");
    catalog.defaults = {catalog.folders[u"/usr"], catalog.folders[u"/var/tmp"]};

    answer = IDNO;
    Run(store, [&](X& d) {
        Press(&d, X::kReset);
        EXPECT_EQ(d.GetLines(), Lines({u"/pictures/Trips"}));
        d.SendMessage(WM_COMMAND, IDOK);
    });
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, LoadAppString(X::kResetQuestion).GetString());
    EXPECT_EQ(asked[0].caption, LoadAppString(X::kTitle).GetString());
    EXPECT_EQ(asked[0].type & (MB_TYPEMASK | MB_ICONMASK), UINT(MB_YESNO | MB_ICONEXCLAMATION));
    EXPECT_TRUE(frame.calls.empty());
    EXPECT_EQ(modified, 0);

    answer = IDYES;
    Run(store, [&](X& d) {
        Press(&d, X::kReset);
        EXPECT_EQ(d.GetLines(), Lines({u"/usr", u"/var/tmp"}));
        EXPECT_EQ(Selection(d), 0);
        EXPECT_TRUE(RemoveEnabled(d));
        d.SendMessage(WM_COMMAND, IDOK);
    });
    EXPECT_EQ(frame.calls, (std::vector<FakeFrame::Call>{{FALSE, Lines({u"/pictures/Trips"}), FALSE, FALSE},
                                                         {TRUE, Lines({u"/usr", u"/var/tmp"}), FALSE, FALSE}}));
    EXPECT_EQ(modified, 1) << "the reset emptied the listed folders";

    // A failing first step leaves the list as it was.
    catalog.roots[7] = {u"/", u"Fixed"};
    frame.calls.clear();
    frame.refuse = true;
    Run(store, [&](X& d) {
        const auto before = d.GetLines();
        EXPECT_EQ(before, Lines({u"/usr", u"/var/tmp"}));
        Press(&d, X::kReset);
        EXPECT_EQ(d.GetLines(), before);
        d.SendMessage(WM_COMMAND, IDOK);
    });
    EXPECT_EQ(frame.calls.size(), 1u);
    EXPECT_EQ(modified, 0);
}

TEST_F(ExclusionList, theSwitchesAskBeforeExcludingTheirDrivesAndReachTheGroupOnlyOnOk)
{
    store->GetFileListOptions().Get()->alwaysExcludeRemovableDrives = 0;
    store->GetFileListOptions().Get()->alwaysExcludeCDDrives = 1;
    catalog.roots[6] = {u"/media/other/", u"REMOVABLE"};
    catalog.Add(u"/media/other");

    answer = IDNO;
    Run(store, [&](X& d) {
        EXPECT_FALSE(d.IsDlgButtonChecked(X::kRemovable));
        EXPECT_TRUE(d.IsDlgButtonChecked(X::kCD));
        Click(&d, X::kRemovable, true);
        EXPECT_FALSE(d.IsDlgButtonChecked(X::kRemovable)) << "No clears it again";
        d.SendMessage(WM_COMMAND, IDOK);
    });
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, LoadAppString(X::kRemovableQuestion).GetString());
    EXPECT_TRUE(frame.calls.empty());
    EXPECT_EQ(modified, 0);
    EXPECT_EQ(store->GetFileListOptions().Get()->alwaysExcludeRemovableDrives, 0);

    answer = IDYES;
    asked.clear();
    Run(store, [&](X& d) {
        Click(&d, X::kRemovable, true);
        Click(&d, X::kCD, false); // clearing asks nothing
        d.SendMessage(WM_COMMAND, IDCANCEL);
    });
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(frame.calls,
              (std::vector<FakeFrame::Call>{{TRUE, Lines({u"/media/stick", u"/media/other"}), FALSE, TRUE},
                                            {FALSE, Lines({u"/media/cdrom"}), FALSE, TRUE}}));
    EXPECT_EQ(store->GetFileListOptions().Get()->alwaysExcludeRemovableDrives, 0) << "Cancel stores no switch";
    EXPECT_EQ(modified, 0);

    Run(store, [&](X& d) {
        Click(&d, X::kRemovable, true);
        Click(&d, X::kCD, false);
        d.SendMessage(WM_COMMAND, IDOK);
    });
    EXPECT_EQ(modified, 1);
    EXPECT_EQ(store->GetFileListOptions().Get()->alwaysExcludeRemovableDrives, 1);
    EXPECT_EQ(store->GetFileListOptions().Get()->alwaysExcludeCDDrives, 0);
}

TEST_F(ExclusionList, theCatalogPagesButtonRunsItAndAChangeThereMarksThePage)
{
    class FramedOptionsDlg : public ScriptedOptionsDlg
    {
    public:
        FramedOptionsDlg(options_frame::IBrowser* frame, COptions* options, std::function<void(ScriptedOptionsDlg&)> script)
            : ScriptedOptionsDlg(options, 1, std::move(script))
        {
            m_browser = frame;
            m_dataManager = frame->GetDataManager();
        }
    };
    ExcludeUnderPictures({u"Trips"});
    answer = IDOK;
    for (bool change : {false, true})
    {
        frame.calls.clear();
        FramedOptionsDlg options(&frame, store, [&](ScriptedOptionsDlg& d) {
            CWnd* page = d.FindPage(COptionsNewDatabaseDlg::IDD);
            ASSERT_NE(page, nullptr);
            EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(page->m_hWnd, COptionsNewDatabaseDlg::kExclusions)));
            d.PostStep([&] {
                HWND box = ::GetActiveWindow();
                ASSERT_NE(box, d.m_hWnd);
                EXPECT_EQ(::SendDlgItemMessageW(box, X::kList, LB_GETCOUNT, 0, 0), 1);
                if (change)
                    ::SendMessageW(box, WM_COMMAND, MAKEWPARAM(X::kRemove, BN_CLICKED), 0);
                ::SendMessageW(box, WM_COMMAND, IDOK, 0);
            });
            Press(page, COptionsNewDatabaseDlg::kExclusions);
            d.Command(IDOK);
        });
        options.onlyPages = {COptionsNewDatabaseDlg::IDD};
        options.SetStartPage(int(COptionsNewDatabaseDlg::IDD));
        EXPECT_EQ(options.DoModal(), change ? IDOK : IDCANCEL) << change;
        EXPECT_EQ(options.GetChangeFlags(), change ? DWORD(OCF_DATABASE) : 0u) << change;
        EXPECT_EQ(frame.calls.size(), change ? 1u : 0u);
    }
}

TEST_F(ExclusionList, okReportsAChangeWhenAsManyLinesNameOtherFoldersEvenByCaseAlone)
{
    ExcludeUnderPictures({u"Trips"});
    // A folder whose name differs from the listed one only by case is another folder here.
    const CString chosen = CString(picked.u16string()) + u"/Trips";
    catalog.Add(chosen);
    choose = (picked / "Trips").u16string();
    Run(store, [&](X& d) {
        Press(&d, X::kRemove);
        Press(&d, X::kAdd);
        EXPECT_EQ(d.GetLines(), std::vector<CString>{chosen});
        d.SendMessage(WM_COMMAND, IDOK);
    });
    EXPECT_EQ(modified, 1) << "one line as before, but another folder";

    catalog.Add(u"/pictures/trips");
    catalog.excluded = {u"/pictures/Trips"};
    choose.clear();
    Run(store, [&](X& d) {
        d.SendDlgItemMessage(X::kList, LB_RESETCONTENT);
        d.SendDlgItemMessage(X::kList, LB_ADDSTRING, 0, LPARAM(u"/pictures/trips"));
        d.SendMessage(WM_COMMAND, IDOK);
    });
    EXPECT_EQ(modified, 1) << "names are compared as the file system does, with case";
}
} // namespace

} // namespace exclusion_list_test
