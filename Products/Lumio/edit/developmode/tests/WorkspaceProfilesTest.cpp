// The workspace chooser over a real registry (the test's own SQLite hive,
// read back with sqlite3): the listing with the default first and the live
// state left out, the preselection, add, rename (the key tree copied), delete,
// the name rules, and the default kept from renaming and deleting.
#include "Products/Lumio/edit/developmode/WorkspaceProfiles.h"
#include "Products/Lumio/edit/tests/EditTestSupport.h"

#include "Common/foundation/SettingsKey.h"
#include "Platform/win32/Registry.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/MessageBox.h"

#include <cstdlib>
#include <filesystem>

namespace workspace_profiles_test
{
using namespace edittest;

namespace
{
constexpr const WCHAR* kApplicationKey = u"Software\\Vor Systems\\Lumio\\120";
constexpr const WCHAR* kRoot = u"Software\\Vor Systems\\Lumio\\120\\English";

// Runs the command through the shell and returns what it printed. Trailing newlines are stripped
// because sqlite3 ends its output with one, and callers compare whole strings. A failed popen
// gives the same empty string as a query that found nothing.
std::string Shell(const std::string& command)
{
    std::string out;
    if (FILE* f = ::popen(command.c_str(), "r"))
    {
        char buffer[4096];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            out.append(buffer, n);
        ::pclose(f);
    }
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

// Narrows a string for readable comparisons. Characters from 128 up become '?', so two names
// differing only there would compare equal; the names in these tests stay ASCII.
std::string N(const CString& s)
{
    std::string out;
    for (WCHAR c : std::u16string(s.GetString()))
        out += c < 128 ? char(c) : '?';
    return out;
}

// The scripted reply of the name prompt: what to answer, and a record of the names the chooser
// passed along.
struct NameAnswer
{
    CString name;
    INT_PTR answer = IDOK;
    std::vector<CString> existingSeen;
};

// Stands in for the add dialog. The context is the NameAnswer registered beside it, which must
// outlive the chooser's calls. The name is written only for IDOK, so a scripted cancel leaves the
// caller's string as it was.
INT_PTR Answer(CWnd*, const std::vector<CString>& existing, CString& name, void* context)
{
    auto* a = static_cast<NameAnswer*>(context);
    a->existingSeen = existing;
    if (a->answer == IDOK)
        name = a->name;
    return a->answer;
}
} // namespace

// Gives each test its own registry directory and answers message boxes without a user, so the real
// key operations can be run and then inspected from outside with sqlite3.
class TheWorkspaceChooser : public EditUiTest
{
protected:
    void SetUp() override
    {
        EditUiTest::SetUp();
        registryDir = folder + "/reg";
        std::filesystem::create_directories(registryDir);
        ::setenv("LUMIO_REGISTRY_DIR", registryDir.c_str(), 1);
        boxes.clear();
        // The answerer captures this fixture, which is why TearDown puts the previous one back
        // before the fixture goes away.
        previous = win::SetMessageBoxAnswerer([this](const win::MessageBoxRequest& r) {
            boxes.push_back(r);
            return IDOK;
        });
    }
    void TearDown() override
    {
        win::SetMessageBoxAnswerer(previous);
        ::unsetenv("LUMIO_REGISTRY_DIR");
        EditUiTest::TearDown();
    }
    // Writes the value in a Browser subkey, so one stored workspace shows up in Keys() as two
    // paths: the name and the name followed by \Browser.
    void Store(const WCHAR* name, const WCHAR* value = u"state")
    {
        CSettingsKey key(HKEY_CURRENT_USER, (std::u16string(kRoot) + u"\\" + name + u"\\Browser").c_str());
        key.SetString(u"Layout", value);
    }
    // Joins the paths below English with ';'. The inner select does the sorting, as group_concat
    // promises no order of its own. The pattern ends in a backslash and '%', so the English key
    // itself does not match.
    std::string Keys()
    {
        return Shell("sqlite3 '" + registryDir +
                     "/registry.db' \"select group_concat(path, ';') from (select path from key_paths where path like "
                     "'%Lumio\\120\\English\\%' order by path)\"");
    }
    // Looks the value up by name alone, whichever key holds it, and gives an empty string when it
    // is not stored.
    std::string Last()
    {
        return Shell("sqlite3 '" + registryDir + "/registry.db' \"select data from registry where value = 'LastWorkspaceName'\"");
    }
    // Collects the texts as displayed, which can differ from the stored names: "Default Workspace"
    // appears as "Default".
    std::vector<std::string> Listed(CSelectProfileDlg& d)
    {
        std::vector<std::string> out;
        for (int i = 0; i < d.GetList().GetCount(); ++i)
        {
            CString t;
            d.GetList().GetText(i, t);
            out.push_back(N(t));
        }
        return out;
    }
    std::string registryDir;
    std::vector<win::MessageBoxRequest> boxes;
    win::MessageBoxAnswerer previous;
};

TEST_F(TheWorkspaceChooser, listsTheDefaultFirstLeavesTheLiveStateOutAndPreselectsTheLastOne)
{
    Store(u"Workspace"); // the live state
    Store(u"Default Workspace");
    Store(u"Work");
    Store(u"Archive");
    CSettingsKey(HKEY_CURRENT_USER, kApplicationKey).SetString(u"LastWorkspaceName", u"Default Workspace");
    CSelectProfileDlg chooser(&host, kRoot);
    ASSERT_TRUE(chooser.Create(CSelectProfileDlg::IDD, &host));
    const auto listed = Listed(chooser);
    // Four keys are stored and "Workspace" is left out, which makes three. This is an ASSERT
    // because the next check indexes the list.
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0], "Default") << "the default's display name, first";
    EXPECT_EQ(chooser.GetList().GetCurSel(), 0) << "LastWorkspaceName naming the default";
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(chooser.m_hWnd, CSelectProfileDlg::kRename)));
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(chooser.m_hWnd, CSelectProfileDlg::kDelete)));
    // Called directly, past the disabled button, so the method itself has to refuse.
    chooser.Delete(); // refused for the default
    EXPECT_NE(Keys().find("Default Workspace"), std::string::npos);
    // The default drawn in red (its row's text), the others not.
    chooser.ShowWindow(SW_SHOW);
    const win::test::Image shot = win::test::RenderWindow(chooser.m_hWnd);
    std::filesystem::create_directories(std::string(LUMIO_BINARY_DIR) + "/test-artifacts");
    EXPECT_TRUE(win::test::SavePng(shot, std::string(LUMIO_BINARY_DIR) + "/test-artifacts/develop-workspaces.png"));
    int red = 0;
    // Counts only pixels of exactly pure red; blended glyph edges do not add to the sum.
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            red += shot.At(x, y) == RGB(255, 0, 0) ? 1 : 0;
    EXPECT_EQ(red, 0) << "the default is the selected entry: highlight colours";
    // Setting the selection from code sends no selection-change notice, so the buttons are updated
    // by hand.
    chooser.GetList().SetCurSel(1);
    chooser.UpdateButtons();
    chooser.GetList().Invalidate();
    const win::test::Image other = win::test::RenderWindow(chooser.m_hWnd);
    red = 0;
    for (int y = 0; y < other.height; ++y)
        for (int x = 0; x < other.width; ++x)
            red += other.At(x, y) == RGB(255, 0, 0) ? 1 : 0;
    EXPECT_GT(red, 10) << "unselected, the default's name is red";
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(chooser.m_hWnd, CSelectProfileDlg::kDelete)));
    // Back to the default, so that OnOK has to turn the displayed "Default" into the stored name.
    chooser.GetList().SetCurSel(0);
    chooser.UpdateButtons();
    chooser.OnOK();
    EXPECT_EQ(N(chooser.GetName()), "Default Workspace");
    EXPECT_TRUE(chooser.IsExistingWorkspace());
    EXPECT_EQ(Last(), "Default Workspace");
    // A last name no longer stored preselects entry 0.
    CSettingsKey(HKEY_CURRENT_USER, kApplicationKey).SetString(u"LastWorkspaceName", u"Gone");
    CSelectProfileDlg again(&host, kRoot);
    ASSERT_TRUE(again.Create(CSelectProfileDlg::IDD, &host));
    EXPECT_EQ(again.GetList().GetCurSel(), 0);
    again.DestroyWindow();
}

TEST_F(TheWorkspaceChooser, addsRenamesAndDeletesWorkspacesInTheRegistry)
{
    // No workspace at all: empty list, add still works and chooses it.
    CSelectProfileDlg chooser(&host, kRoot);
    // Only the name is given; the answer keeps its IDOK.
    NameAnswer answer{u"Work"};
    chooser.SetNameAsker(&Answer, &answer);
    ASSERT_TRUE(chooser.Create(CSelectProfileDlg::IDD, &host));
    EXPECT_EQ(chooser.GetList().GetCount(), 0);
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(chooser.m_hWnd, IDOK)));
    chooser.Add();
    EXPECT_EQ(N(chooser.GetName()), "Work");
    EXPECT_FALSE(chooser.IsExistingWorkspace()) << "a new name: the browser saves the window under it";
    EXPECT_EQ(Last(), "Work");
    // Two stored; rename Alpha to Beta copies its tree; delete Work.
    Store(u"Alpha", u"alpha state");
    Store(u"Work");
    // A second chooser, created after both Store calls so that its list contains them.
    CSelectProfileDlg manage(&host, kRoot);
    NameAnswer rename{u"Beta"};
    manage.SetNameAsker(&Answer, &rename);
    ASSERT_TRUE(manage.Create(CSelectProfileDlg::IDD, &host));
    // Searches the whole list from the top, so the test does not depend on where the entry sorts.
    manage.GetList().SetCurSel(int(manage.GetList().SendMessage(LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(u"Alpha"))));
    manage.Rename();
    EXPECT_EQ(rename.existingSeen.size(), 2u) << "every entry's name, the old one among them";
    // Alpha's two paths are gone and Beta has the same two, while Work is untouched.
    EXPECT_EQ(Keys(), "Software\\Vor Systems\\Lumio\\120\\English\\Beta;Software\\Vor Systems\\Lumio\\120\\English\\Beta\\Browser;"
                      "Software\\Vor Systems\\Lumio\\120\\English\\Work;Software\\Vor Systems\\Lumio\\120\\English\\Work\\Browser");
    // "alpha state" differs from Store's default text, which shows that the value moved with its
    // key.
    EXPECT_EQ(Shell("sqlite3 '" + registryDir + "/registry.db' \"select data from registry where key like '%English\\Beta\\Browser'\""),
              "alpha state");
    // Looked up again, because the rename may have changed the positions.
    manage.GetList().SetCurSel(int(manage.GetList().SendMessage(LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(u"Work"))));
    manage.Delete();
    EXPECT_EQ(Keys(), "Software\\Vor Systems\\Lumio\\120\\English\\Beta;Software\\Vor Systems\\Lumio\\120\\English\\Beta\\Browser");
    EXPECT_EQ(manage.GetList().GetCount(), 1);
    manage.DestroyWindow();
}

TEST_F(TheWorkspaceChooser, refusesNamesUsedAlreadyReservedOrNotFileNames)
{
    const std::vector<CString> existing = {CString(u"Work")};
    struct Case
    {
        const WCHAR* name;
        UINT refusal;
    };
    // A refusal of 0 means accepted. "work" clashes with "Work" despite its case; "default
    // workspace" and "WORKSPACE" are refused although the existing list does not hold them.
    const Case cases[] = {{u"", CAddProfileDlg::kTextEmpty},
                          {u"work", CAddProfileDlg::kTextUsed},
                          {u"default workspace", CAddProfileDlg::kTextUsed},
                          {u"WORKSPACE", CAddProfileDlg::kTextUsed},
                          {u"a\\b", CAddProfileDlg::kTextBadName},
                          {u"..", CAddProfileDlg::kTextBadName},
                          {u"Travel", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(CAddProfileDlg::CheckName(c.name, existing), c.refusal) << N(CString(c.name));
    // The dialog itself: a refused name keeps it open with the warning.
    CAddProfileDlg dialog(&host);
    dialog.SetExistingNames(existing);
    ASSERT_TRUE(dialog.Create(CAddProfileDlg::IDD, &host));
    HWND edit = ::GetDlgItem(dialog.m_hWnd, CAddProfileDlg::kEdit);
    EXPECT_EQ(::SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), 32);
    ::SetWindowTextW(edit, u"WORK");
    dialog.OnOK();
    ASSERT_EQ(boxes.size(), 1u);
    // The mask isolates the icon bits, since the type also carries the button choice.
    EXPECT_EQ(boxes[0].type & MB_ICONMASK, UINT(MB_ICONWARNING));
    EXPECT_TRUE(::IsWindow(dialog.m_hWnd));
    ::SetWindowTextW(edit, u"Travel");
    dialog.OnOK();
    EXPECT_EQ(N(dialog.GetName()), "Travel");
}
} // namespace workspace_profiles_test
