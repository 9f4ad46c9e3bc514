// Edit > Describe (2412) in a frame made offscreen over a folder of three
// flower JPEGs: the caption dialog for each selected picture in turn,
// answered in place of the user: Cancel in the second keeps the first's new
// caption and leaves the others; the box that gives the text to all, ticked
// in the first (the only one that offers it), describes the three with one
// dialog; one picture alone is offered no box and opens on its caption;
// nothing selected, the command is greyed. Remove All Categories (9501)
// over the program's catalog: on pictures it does not hold, nothing changes
// there; with a catalogued picture among them, that one loses its category.
#include "FrameTestSupport.h"

#include "Common/catalog/CatalogAccess.h"
#include "Common/catalog/CatalogAssetHelper.h"
#include "Common/catalog/Collections.h"
#include "Common/catalog/Records.h"

#include <set>
#include "Common/catalog/CatalogDataManager.h"
#include "Common/items/DataManagerHolder.h"
#include "Products/Lumio/app/HostCallbacks.h"
#include "Products/Lumio/browse/CategoryTree.h"
#include "Products/Lumio/browse/CategoryTreeBar.h"
#include "Products/Lumio/browse/CategoryTreeCtrl.h"
#include "Products/Lumio/browse/FileListController.h"
#include "Products/Lumio/browse/AdvancedFileListCtrl.h"

#include "Common/items/DirEntry.h"
#include "Products/Lumio/browse/FolderListView.h"
#include "Products/Lumio/browser/BrowserOrganiseCommands.h"
#include "Products/Lumio/properties/SetCaptionDlg.h"

#include <map>

namespace organise_commands_test
{
using namespace shelltest;
using C = CBrowserOrganiseCommands;

const std::string kFlower = "/usr/share/libjxl-testdata/jxl/flower/flower.png.im_q85_420.jpg";
constexpr UINT kSelectAll = 2037;
constexpr UINT kSelectNone = 2040;

class OrganiseCommands : public browsertest::FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        fs::create_directories(Path("pics"));
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
            fs::copy_file(kFlower, Path(std::string("pics/") + name));
    }
    void TearDown() override
    {
        SetCaptionDialogRunner(nullptr);
        FrameTest::TearDown();
    }
    // One dialog as the command showed it, and the answer given.
    struct Shown
    {
        std::string label, caption;
        bool offered;
    };
    struct Answer
    {
        INT_PTR button;
        std::u16string text;
        bool all = false;
    };
    void Answer(std::vector<struct Answer> answers)
    {
        shown.clear();
        SetCaptionDialogRunner([this, answers = std::move(answers)](CSetCaptionDlg& dialog) -> INT_PTR {
            shown.push_back({N(dialog.GetLabel().GetString()), N(dialog.GetCaption().GetString()),
                             dialog.IsApplyToAllOffered()});
            const struct Answer& a = answers.at(shown.size() - 1);
            dialog.SetResult(CString(a.text.c_str()), a.all);
            return a.button;
        });
    }
    static bool Enabled(CBrowserFrame& frame)
    {
        CCmdUI ui;
        ui.m_nID = C::ID_EDIT_DESCRIBE;
        ui.m_bEnabled = FALSE;
        frame.GetCommandStates()->OnCmdMsg(C::ID_EDIT_DESCRIBE, int(CN_UPDATE_COMMAND_UI), &ui, nullptr);
        return ui.m_bEnabled != FALSE;
    }
    static void Run(CBrowserFrame& frame, UINT id)
    {
        SendMessageW(frame.GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(id, 0), 0);
        win::test::PumpUntilIdle();
    }
    // The captions of the shown pictures, by name.
    static std::map<std::string, std::string> Captions(CBrowserFrame& frame)
    {
        std::map<std::string, std::string> out;
        const CDirRefTable shownEntries = frame.GetFolderView()->GetShownEntries();
        for (int i = 0; i < shownEntries.GetCount(); ++i)
        {
            CWideString caption;
            shownEntries.GetAt(i)->GetCaption(caption, AccessDefault);
            const CWideString name = shownEntries.GetAt(i)->GetFileName();
            out[N(name.GetText() ? name.GetText() : u"")] = N(caption.GetText() ? caption.GetText() : u"");
        }
        return out;
    }
    std::vector<Shown> shown;
};

TEST_F(OrganiseCommands, asksForEachSelectedPictureUntilCancelOrTheBoxForAll)
{
    auto frame = Make();
    frame->Navigate(W(Path("pics")));
    ASSERT_TRUE(win::test::PumpUntil([&] { return frame->GetFolderView()->GetShownEntries().GetCount() == 3; }));
    Run(*frame, kSelectNone);
    EXPECT_FALSE(Enabled(*frame)) << "nothing selected";
    Run(*frame, kSelectAll);
    ASSERT_TRUE(Enabled(*frame));

    // Cancel in the second dialog: the first keeps its new caption.
    Answer({{IDOK, u"Tulips at dawn"}, {IDCANCEL, u"never stored"}});
    Run(*frame, C::ID_EDIT_DESCRIBE);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].label, "a.jpg");
    EXPECT_TRUE(shown[0].offered) << "the first of several offers the box";
    EXPECT_EQ(shown[1].label, "b.jpg");
    EXPECT_FALSE(shown[1].offered);
    EXPECT_EQ(Captions(*frame),
              (std::map<std::string, std::string>{{"a.jpg", "Tulips at dawn"}, {"b.jpg", ""}, {"c.jpg", ""}}));

    // The box ticked in the first: the three described, one dialog shown.
    Answer({{IDOK, u"Harbour", /*all=*/true}});
    Run(*frame, C::ID_EDIT_DESCRIBE);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Tulips at dawn") << "it opens on the file's caption";
    EXPECT_EQ(Captions(*frame),
              (std::map<std::string, std::string>{{"a.jpg", "Harbour"}, {"b.jpg", "Harbour"}, {"c.jpg", "Harbour"}}));

    // OK through all three without the box.
    Answer({{IDOK, u"one"}, {IDOK, u"two"}, {IDOK, u""}});
    Run(*frame, C::ID_EDIT_DESCRIBE);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(Captions(*frame), (std::map<std::string, std::string>{{"a.jpg", "one"}, {"b.jpg", "two"}, {"c.jpg", ""}}));
    DestroyWindow(frame->GetSafeHwnd());
}

TEST_F(OrganiseCommands, removeAllCategoriesLeavesPicturesTheCatalogDoesNotHoldAsTheyWere)
{
    InstallCategoryTreePane();
    InstallHostCallbacks();
    struct Uninstall
    {
        ~Uninstall()
        {
            SetDataManagerFactory(nullptr);
            CCatalogDataManager::SetCatalogFailureReporter(nullptr);
            CCatalogDataManager::SetFileOperationNotice(nullptr);
        }
    } uninstall;
    auto* catalog = dynamic_cast<CCatalogDataManager*>(App().OpenDataManager(W(Path("catalog")), 0));
    ASSERT_NE(catalog, nullptr);
    auto frame = Make();
    frame->Navigate(W(Path("pics")));
    ASSERT_TRUE(win::test::PumpUntil([&] { return frame->GetFolderView()->GetShownEntries().GetCount() == 3; }));
    // a in the category Tulips; b and c not in the catalog.
    // The category pane, shown, builds the program's tree of the catalog.
    SendMessageW(frame->GetSafeHwnd(), WM_COMMAND, 2443, 0);
    win::test::PumpUntilIdle();
    auto* bar = dynamic_cast<CCategoryTreeBar*>(frame->GetPane(CBrowserFrame::kCategories));
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->GetTree(), nullptr);
    CCategoryTree* model = bar->GetTree()->GetCategoryTree();
    ASSERT_NE(model, nullptr);
    // Under the first of the catalog's own roots (Events).
    ASSERT_NE(model->GetRootNode()->FirstChild(), nullptr);
    CCategoryTree::CCategoryTreeNode* tulips = model->AddCategory(model->GetRootNode()->FirstChild(), u"Tulips", 0);
    ASSERT_NE(tulips, nullptr);
    const auto entryOf = [&](const char* name) { return catalog->GetDirEntry(W(Path(std::string("pics/") + name)).c_str()); };
    // Given as a category dropped on a picture is (its record made then).
    auto* view = dynamic_cast<CFolderListView*>(frame->GetFolderView());
    ASSERT_NE(view, nullptr);
    CDirRefTable first;
    first.Add(entryOf("a.jpg"));
    CCatalogAssetHelper service(catalog);
    ASSERT_TRUE(service.AssignToCategory(tulips->GetCategory()->GetID(), first));
    // What the catalog joins to Tulips.
    const auto inTulips = [&] {
        CollectionClass<CDBJoinCategoryAssetRec> joins;
        std::set<INT64> joined;
        if (catalog->GetCatalogAccess()->GetCategoryAssetJoinList(tulips->GetCategory()->GetID(), 0, &joins))
            for (const CDBJoinCategoryAssetRec* join : joins.Items())
                joined.insert(join->ASSET_ID);
        return joined.count(entryOf("a.jpg")->GetAssetID(/*mode=*/1)) != 0;
    };
    const auto catalogued = [&](const char* name) { return entryOf(name)->GetAssetID(/*mode=*/1) > 0; };
    ASSERT_TRUE(inTulips());
    ASSERT_FALSE(catalogued("b.jpg"));

    // b and c chosen: nothing in the catalog changes.
    CAdvancedFileListCtrl* list = view->GetController().GetAdvancedList();
    list->ClearSelection();
    list->SelectItem(1, TRUE, TRUE);
    list->SelectItem(2, FALSE, FALSE);
    win::test::PumpUntilIdle();
    ASSERT_EQ(frame->ActiveListSelection().GetCount(), 2);
    Run(*frame, browse::CCategoryTreeCtrl::kCommandRemoveAllCategories);
    EXPECT_FALSE(catalogued("b.jpg"));
    EXPECT_FALSE(catalogued("c.jpg"));
    EXPECT_TRUE(inTulips()) << "a was not chosen";

    // All three: a loses its category, b and c stay out of the catalog.
    Run(*frame, kSelectAll);
    Run(*frame, browse::CCategoryTreeCtrl::kCommandRemoveAllCategories);
    EXPECT_FALSE(inTulips());
    EXPECT_FALSE(catalogued("b.jpg"));
    EXPECT_FALSE(catalogued("c.jpg"));
    DestroyWindow(frame->GetSafeHwnd());
}
} // namespace organise_commands_test
