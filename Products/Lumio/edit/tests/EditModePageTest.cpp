// The edit-mode page on the engine: the commands enabled by the picture's
// pixel format (40, 48, 72, 80) through the engine's catalogue, feature flags
// removing commands from the menu, a command opening its group at its page,
// the expanded states written with sqlite3 reading them back, the undo
// button's label with an "&", the panel showing the page or the frame.
#include "Products/Lumio/edit/engine/EditMgr.h"
#include "Products/Lumio/edit/ui/EditModePage.h"
#include "Products/Lumio/edit/ui/EditPanelDlg.h"
#include "Products/Lumio/edit/view/EditDIBView.h"

#include "Common/foundation/FeatureFlags.h"
#include "Common/imaging/effects/FilterCatalog.h"
#include "Platform/mfc/CmdTarget.h"
#include "Platform/win32/Registry.h"
#include "Platform/win32/Utf.h"
#include "Platform/win32/tests/ExiftoolSession.h"

#include "EditEngineSupport.h"
#include "EditTestSupport.h"

#include <set>

namespace edit_mode_page_test {
namespace
{
using namespace edittest;

// Runs the edit-mode page against a real CEditMgr, with a recording viewer as its host and one
// plain grey picture as its source. The fixture gives each test its own registry folder and
// replaces the maker of the EXPOSURE group, so that opening that group records the page asked for
// in opened. Tests then call Make to create the page, drive it by setters or WM_COMMAND, and read
// the result through Tasks, the engine or the stored registry. The group maker, the feature flags
// and the open registry hives outlive a fixture, so they are put back or closed at the end.
CDIBPtr Filled(int w, int h, int bits)
{
    CDIBFactoryLock factory;
    CDIBPtr p = factory->GetDIB(w, h, bits, 0, nullptr, nullptr, FALSE);
    std::memset(p->GetBits(), 0x60, p->GetImageSize());
    return p;
}

class TheEditModePage : public EditUiTest
{
protected:
    void SetUp() override
    {
        registryDir = lumiotest::MakeTempFolder("page-reg");
        ::setenv("LUMIO_REGISTRY_DIR", registryDir.c_str(), 1);
        // Comes after the variable is set and before the base SetUp, so that hives left open by an
        // earlier test are not carried over into this one.
        win32::CloseRegistryHives();
        EditUiTest::SetUp();
        ASSERT_TRUE(view.Create(WS_CHILD | WS_VISIBLE, RECT{200, 0, 400, 200}, &host, 100));
        viewer.original = Filled(64, 48, 24);
        ASSERT_TRUE(engine.Init({.host = &viewer, .view = &view}));
        engine.SetSource(viewer.original, CDIBPtr());
        // The maker is set on the class, not on this engine, and captures this; TearDown has to
        // take it away before the fixture goes.
        CEditMgr::SetGroupMaker(u"EXPOSURE", [this](const FilterGroupArguments& a) -> IFilterBase* {
            opened.push_back(a.page);
            return new CTestGroup();
        });
    }
    void TearDown() override
    {
        // The page holds a pointer to the engine, so its window goes while the engine is still
        // open.
        page.DestroyWindow();
        engine.Close(false);
        CEditMgr::SetGroupMaker(u"EXPOSURE", nullptr);
        view.DestroyWindow();
        EditUiTest::TearDown();
        // Closed before the folder is deleted, so no hive stays open on a database that is gone.
        win32::CloseRegistryHives();
        lumiotest::RemoveFolder(registryDir);
    }
    int HostWidth() const override { return 400; }
    int HostHeight() const override { return 420; }
    // Kept out of SetUp so that a test can change the feature flags before the page is built. A
    // failed ASSERT in here leaves only Make, and the calling test runs on.
    void Make()
    {
        ASSERT_TRUE(page.Create(CEditModePage::IDD, &host));
        page.SetEngine(&engine);
        ::MoveWindow(page.m_hWnd, 0, 0, 200, 420, TRUE);
        page.ShowWindow(SW_SHOW);
        win::test::PumpUntilIdle();
    }
    // Every task's command and whether it is enabled, over all tabs.
    std::map<UINT, BOOL> Tasks()
    {
        // Keyed by command, so a command found on two tabs gives one entry with the state read
        // last; the size counts different commands.
        std::map<UINT, BOOL> out;
        for (int t = 0; t < page.GetTabCount(); ++t)
        {
            CEditModeGroupContainerCtrl& c = page.GetTab(t)->GetContainer();
            for (int g = 0; g < c.GetGroupCount(); ++g)
                for (int i = 0; i < c.GetTaskCount(g); ++i)
                    if (!c.IsTaskSeparator(g, i))
                        out[c.GetTaskCommand(g, i)] = c.IsTaskEnabled(g, i);
        }
        return out;
    }

    std::string registryDir;
    CEditDIBView view;
    CRecordingHost viewer;
    CEditMgr engine;
    CEditModePage page;
    std::vector<int> opened;
};

TEST_F(TheEditModePage, enablesEachCommandByWhetherItsGroupTakesThePicturesFormat)
{
    Make();
    CFilterCatalog* catalog = engine.GetGroupCatalog();
    ASSERT_NE(catalog, nullptr);
    std::set<std::string> seen;
    for (int format : {40, 48, 72, 80})
    {
        page.SetImageFormat(format);
        const std::map<UINT, BOOL> tasks = Tasks();
        // Fatal on purpose of the lookup below: tasks.at throws for a command that is on no tab.
        ASSERT_EQ(tasks.size(), 29u) << "every command of the table is on a tab";
        // The table ends with a row whose command is 0.
        for (const EditCommand* row = EditCommandTable; row->command; ++row)
        {
            const int category = ParseCategoryName(row->group);
            // A negative category means the name is unknown; the test for it comes first, so the
            // catalogue is never asked about it and the command is expected to be off.
            const BOOL expected = category >= 0 && catalog->CategorySupportsFormat(category, format);
            EXPECT_EQ(tasks.at(row->command), expected) << row->command << " at " << format;
            seen.insert(std::to_string(format) + (expected ? "+" : "-"));
        }
    }
    // Four formats times "+" and "-" make 8 entries, such as "40+" and "40-". Without this the
    // loop would also pass if a format turned every command off.
    EXPECT_EQ(seen.size(), 8u) << "each format has commands on and off";
    page.SetImageFormat(40);
    EXPECT_TRUE(Tasks().at(27239)) << "brightness on a colour picture";
    EXPECT_FALSE(Tasks().at(27313)) << "PIXELFORMAT is no group of the catalogue";
    page.SetImageFormat(80);
    EXPECT_FALSE(Tasks().at(27239)) << "the exposure pages take no 16-bit grey";
}

TEST_F(TheEditModePage, removesTheCommandsOfFeaturesThatAreOff)
{
    for (const FeatureCommand& f : kFeatureCommands)
        SetFeatureAvailable(f.feature, 0);
    Make();
    const std::map<UINT, BOOL> tasks = Tasks();
    for (const FeatureCommand& f : kFeatureCommands)
        EXPECT_EQ(tasks.count(f.command), 0u) << f.command;
    // Holds as long as each row of kFeatureCommands names a different command among the 29.
    EXPECT_EQ(tasks.size(), 29u - std::size(kFeatureCommands));
    // The flags would stay off for later tests. The checks above are EXPECTs, which do not leave
    // the test, so this runs even after one of them fails.
    for (const FeatureCommand& f : kFeatureCommands)
        SetFeatureAvailable(f.feature, 1);
}

TEST_F(TheEditModePage, opensEachCommandsGroupAtItsPageAndIgnoresOtherIds)
{
    Make();
    CEditModeTab* tab = page.GetTab(0);
    ASSERT_NE(tab, nullptr);
    for (const auto& [command, pageIndex] : {std::pair{27239u, 1}, std::pair{27237u, 0}, std::pair{27245u, 3}})
    {
        tab->SendMessage(WM_COMMAND, MAKEWPARAM(command, 0), 0);
        // Has to stop the test here, since back() on an empty vector is undefined.
        ASSERT_FALSE(opened.empty());
        EXPECT_EQ(opened.back(), pageIndex) << command;
        ASSERT_NE(engine.GetActiveFilter(), nullptr);
        GroupState state;
        engine.GetActiveFilter()->GetState(&state);
        EXPECT_EQ(state.name, u"EXPOSURE");
    }
    const size_t before = opened.size();
    tab->SendMessage(WM_COMMAND, MAKEWPARAM(31000, 0), 0); // no row: nothing
    EXPECT_EQ(opened.size(), before);
}

TEST_F(TheEditModePage, writesTheGroupsExpandedStatesWhenItsTabsGo)
{
    Make();
    CEditModeGroupContainerCtrl& first = page.GetTab(0)->GetContainer();
    // One group is collapsed and another left open, so that both stored values can be checked.
    ASSERT_GE(first.GetGroupCount(), 2);
    first.CollapseGroup(1, TRUE);
    // The captions are the names the states are stored under; they are copied now because the
    // groups go with the page.
    const std::string collapsed = win32::Utf16ToUtf8(first.GetGroupCaption(1).GetString());
    const std::string open = win32::Utf16ToUtf8(first.GetGroupCaption(0).GetString());
    page.DestroyWindow();
    // Closed before sqlite3, a separate process, reads the database.
    win32::CloseRegistryHives();
    const std::string stored = lumiotest::PeerOutput(
        "sqlite3 '" + registryDir + "/registry.db' \"select value || '=' || data from registry where key = "
        "'Software\\Vor Systems\\Pixmend\\Version 1.0\\Edit\\GroupExpandStates' order by value\"");
    // Each row prints as caption=data on its own line; the line break in the search text pins the
    // end, so "=1" cannot match "=10".
    EXPECT_NE(stored.find(collapsed + "=0\n"), std::string::npos) << stored;
    EXPECT_NE(stored.find(open + "=1\n"), std::string::npos) << stored;
}

TEST_F(TheEditModePage, showsAnAmpersandOfTheStepsDescriptionLiterally)
{
    Make();
    EXPECT_FALSE(page.GetUndoButton().IsWindowVisible()) << "nothing to undo";
    viewer.history = {viewer.original};
    viewer.depth = 1;
    viewer.descriptions = {u"Red & Blue"};
    page.UpdateUndoRedo();
    EXPECT_TRUE(page.GetUndoButton().IsWindowVisible());
    CString text;
    page.GetUndoButton().GetWindowText(text);
    // A single "&" in a button's text marks the next letter as its access key, and a doubled one
    // draws as one. The tip is compared with the plain description.
    EXPECT_EQ(std::u16string(text.GetString()), u"Red && Blue");
    EXPECT_EQ(page.GetUndoTip(), u"Undo: Red & Blue");
    page.ShowWindow(SW_HIDE);
    viewer.depth = 0;
    // With depth 0 there is nothing left to undo, so the old tip still standing shows that the
    // hidden page skipped the refresh.
    page.RefreshUndoRedo(); // hidden: nothing changes
    EXPECT_EQ(page.GetUndoTip(), u"Undo: Red & Blue");
}

TEST_F(TheEditModePage, isWhatThePanelShowsUntilAGroupOpens)
{
    CEditPanelDlg panel;
    ASSERT_TRUE(panel.Create(CEditPanelDlg::IDD, &host));
    panel.ShowWindow(SW_SHOW);
    panel.SetEngine(&engine);
    engine.SetPanelHost(&panel);
    EXPECT_EQ(panel.GetShownPanel(), 1);
    EXPECT_TRUE(panel.GetEditModePage().IsWindowVisible());
    // The panel is local to this test while the engine lives on into TearDown, so the engine must
    // let go of it first.
    engine.SetPanelHost(nullptr);
    panel.DestroyWindow();
}
} // namespace
} // namespace edit_mode_page_test
