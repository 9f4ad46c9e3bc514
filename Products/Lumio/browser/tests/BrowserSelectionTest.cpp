// The browse mode's frame in this process, offscreen, on a folder of camera
// JPEGs and a sub-folder: the list's selection summary follows its
// selection, the menus' delete, rename, copy and move to a folder follow
// the summary, and with the focus in a pane that keeps its own summary the
// handlers read that pane's (the file list's when asked for it alone).
#include "Products/Lumio/app/tests/ShellTestSupport.h"
#include "InstalledPlugIns.h"

#include "Common/foundation/MessageBoxes.h"
#include "Common/items/SelectionProperties.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/windows/Menu.h"
#include "Products/Lumio/app/LumioApp.h"
#include "Products/Lumio/app/LumioDockingControlBar.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/browse/FolderListView.h"
#include "Products/Lumio/browser/BrowserFrame.h"

namespace browser_selection_test
{
using namespace shelltest;
using F = CBrowserFrame;

const char* const kSamples = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/";
constexpr UINT kDelete = 2031, kRename = 2032, kCopyTo = 2033, kMoveTo = 2034, kSelectAll = 2037;

// A folders pane that keeps a summary of its own selection.
class OwnSelectionPane : public CLumioDockingControlBar
{
public:
    CSelectionProperties* GetSelectionProperties() override { return &own; }
    CSelectionProperties own;
};
std::unique_ptr<CLumioDockingControlBar> MakeOwnSelectionPane(CBrowser&, UINT)
{
    return std::make_unique<OwnSelectionPane>();
}

class BrowserSelection : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        UseLanguageLibraryStrings();
        // The pictures are listed as the program's decoders know them.
        browsertest::LoadInstalledPlugIns();
        InstallFolderListView();
        SetBrowserPaneMaker(F::kFolders, &MakeOwnSelectionPane);
        app = std::make_unique<CLumioApp>();
        fs::create_directories(Path("pics/sub"));
        for (const char* name : {"f1-exif.jpg", "f2-exif.jpg"})
            fs::copy_file(std::string(kSamples) + name, Path("pics/") + name);
    }
    void TearDown() override
    {
        SetBrowserPaneMaker(F::kFolders, nullptr);
        SetBrowserFolderViewMaker(nullptr);
        ShellTest::TearDown();
    }
    // Which of delete, rename, copy and move to a folder a menu of them
    // shows enabled as it opens over the frame.
    static std::string Enabled(CBrowserFrame& frame)
    {
        HMENU menu = CreatePopupMenu();
        for (UINT id : {kDelete, kRename, kCopyTo, kMoveTo})
            AppendMenuW(menu, MF_STRING, id, u"x");
        SendMessageW(frame.GetSafeHwnd(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
        std::string on;
        for (const auto& [id, name] : {std::pair{kDelete, "delete"}, std::pair{kRename, "rename"},
                                       std::pair{kCopyTo, "copy"}, std::pair{kMoveTo, "move"}})
            if (!(GetMenuState(menu, id, MF_BYCOMMAND) & MF_GRAYED))
                on += std::string(on.empty() ? "" : " ") + name;
        DestroyMenu(menu);
        return on;
    }
    COptions store{CString(LUMIO_PRODUCT_KEY)};
};

TEST_F(BrowserSelection, enablesTheSelectionsCommandsByTheFocusedPanesSummary)
{
    auto frame = std::make_unique<CBrowserFrame>(&store);
    ASSERT_TRUE(frame->Create());
    const HWND window = frame->GetSafeHwnd();
    ShowWindow(window, SW_SHOW);
    MoveWindow(window, 0, 0, 1000, 700, TRUE);
    frame->Navigate(W(Path("pics")));
    ASSERT_TRUE(win::test::PumpUntil([&] { return frame->IsPaneVisible(F::kFolders) != FALSE; }));
    ASSERT_NE(frame->GetFolderView(), nullptr);
    ASSERT_TRUE(win::test::PumpUntil([&] { return frame->GetFolderView()->GetShownEntries().GetCount() == 3; }));
    const HWND list = frame->GetFolderView()->GetListWindow();
    SetForegroundWindow(window);
    SetFocus(list);
    win::test::PumpUntilIdle();
    CSelectionProperties* listSummary = frame->GetFolderView()->GetSelectionProperties();
    ASSERT_NE(listSummary, nullptr);

    // Nothing selected: none of them.
    EXPECT_EQ(frame->GetSelectionProperties(FALSE), listSummary);
    EXPECT_EQ(Enabled(*frame), "");

    // One picture: the list recomputes its summary once it is idle.
    frame->GetFolderView()->SelectPath(W(Path("pics/f1-exif.jpg")));
    ASSERT_TRUE(win::test::PumpUntil([&] { return listSummary->GetCount() == 1; }));
    EXPECT_TRUE(listSummary->AllPictures());
    EXPECT_TRUE(listSummary->AnyEncodable());
    EXPECT_FALSE(listSummary->AnyFolder());
    EXPECT_EQ(Enabled(*frame), "delete rename copy move");

    // Everything: the two pictures and the sub-folder, renamed one at a time.
    SendMessageW(window, WM_COMMAND, kSelectAll, 0);
    ASSERT_TRUE(win::test::PumpUntil([&] { return listSummary->GetCount() == 3; }));
    EXPECT_TRUE(listSummary->AnyFolder());
    EXPECT_TRUE(listSummary->AnyFile());
    EXPECT_FALSE(listSummary->AllPictures());
    EXPECT_EQ(Enabled(*frame), "delete copy move");

    // The focus in the folders pane: its own summary decides (here one that
    // allows copying only, of nothing counted), the list's when asked for alone.
    auto* pane = dynamic_cast<OwnSelectionPane*>(frame->GetPane(F::kFolders));
    ASSERT_NE(pane, nullptr);
    pane->own.Set(/*canDelete=*/FALSE, /*canMove=*/FALSE, /*canCopy=*/TRUE, /*canRename=*/FALSE, /*anyFile=*/FALSE,
                  /*anyFolder=*/TRUE, /*allPictures=*/FALSE);
    const HWND inPane = CreateWindowExW(0, u"Button", u"x", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 4, 30, 60, 20,
                                        pane->GetSafeHwnd(), nullptr, nullptr, nullptr);
    SetFocus(inPane);
    win::test::PumpUntilIdle();
    EXPECT_EQ(frame->GetCurrentFocusArea(), F::kFocusFolders);
    EXPECT_EQ(frame->GetSelectionProperties(FALSE), &pane->own);
    EXPECT_EQ(frame->GetSelectionProperties(TRUE), listSummary);
    EXPECT_EQ(Enabled(*frame), "");
    pane->own.Set(TRUE, TRUE, TRUE, TRUE, FALSE, TRUE, FALSE);
    EXPECT_EQ(Enabled(*frame), "delete") << "copy and move need a count";

    // Back in the list: the list's summary again.
    SetFocus(list);
    win::test::PumpUntilIdle();
    EXPECT_EQ(frame->GetSelectionProperties(FALSE), listSummary);
    EXPECT_EQ(Enabled(*frame), "delete copy move");
    DestroyWindow(window);
}

} // namespace browser_selection_test
