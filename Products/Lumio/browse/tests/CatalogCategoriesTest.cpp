// The browser's list over a real catalog: a category dropped on items is
// stored in the catalog, the list selects by it, and the category mark is
// drawn for the entries in it.
#include "AdvancedListFixture.h"
#include "HostBrowserFake.h"
#include "TestCatalog.h"

namespace catalog_categories_test {

using namespace browsetest;

namespace
{
class CatalogCategories : public AdvancedList
{
protected:
    void TearDown() override
    {
        controller.reset();
        entries = CDirRefTable(); // the entries go before their data manager
        testCatalog.reset();
        AdvancedList::TearDown();
    }
    void MakeCatalog(const std::vector<std::string>& names)
    {
        std::string error;
        testCatalog = MakeTestCatalog(folder.path, names, error);
        ASSERT_NE(testCatalog, nullptr) << error;
        catalog = GetTestCatalogManager(*testCatalog);
    }
    void OpenOverCatalog()
    {
        entries = ListPictures(*catalog, folder.path);
        controller = std::make_unique<TestController>(FileListControllerOptions{
            .options = store.get(), .thumbnailCache = &cache, .dataManager = catalog});
        ASSERT_TRUE(controller->CreateListWindow(CWnd::FromHandle(host), 100, CRect(0, 0, 600, 400)));
        controller->SetGroupedEntries(entries, kNoGrouping, -1);
        win::test::PumpUntilIdle();
    }
    POINT CentreOfRow(int row)
    {
        CRect r;
        List().GetRowRect(row, r, TRUE);
        return r.CenterPoint();
    }
    int CategoryInk(int row) { return OverlayInk(row, CFileListController::kCategoryPosition); }
    bool MarksLoaded(const std::vector<LONG>& ids)
    {
        for (LONG id : ids)
        {
            CFileListController::EntryMarks marks;
            if (!controller->GetEntryMarks(id, marks))
                return false;
        }
        return true;
    }

    TestCatalogPtr testCatalog;
    CDataManager* catalog = nullptr;
};

TEST_F(CatalogCategories, aDroppedCategoryIsStoredSelectedByAndMarked)
{
    MakeFolder({{"a", {}}, {"b", {}}, {"c", {}}, {"d", {}}});
    MakeCatalog({"a", "b", "c", "d"});
    const INT64 tulips = MakeTestCategory(*testCatalog, u"Tulips");
    ASSERT_GT(tulips, 0);
    OpenOverCatalog();
    ASSERT_EQ(entries.GetCount(), 4);
    for (int i = 0; i < entries.GetCount(); ++i)
        ASSERT_TRUE(entries.GetAt(i)->GetAsset() && entries.GetAt(i)->GetAsset()->GetAssetID(/*lookUp=*/1) > 0)
            << "each picture is in the catalog";

    // b and d selected, the category dropped on d: both get it.
    ClickRow(1);
    ClickRow(3, MK_CONTROL);
    ASSERT_TRUE(controller->DropCategories(CentreOfRow(3), {tulips}));
    EXPECT_EQ(AssetsInTestCategory(*testCatalog, tulips), (std::set<INT64>{entries.GetAt(1)->GetAsset()->GetAssetID(1),
                                       entries.GetAt(3)->GetAsset()->GetAssetID(1)}));

    // The list selects by the catalog's answer.
    ClickRow(0);
    controller->SelectByCategories({tulips}, 0);
    win::test::PumpUntilIdle();
    EXPECT_EQ(Selected(), (std::vector<int>{1, 3}));

    // The marks loaded again show the category on b and d only.
    controller->EntriesChanged(entries);
    std::vector<LONG> ids;
    for (int i = 0; i < entries.GetCount(); ++i)
        ids.push_back(entries.GetAt(i)->GetUniqueID());
    ASSERT_TRUE(win::test::PumpUntil([&] { return MarksLoaded(ids); }, 60000));
    {
        auto thumbs = store->GetThumbnailOptions();
        auto held = thumbs.Lock();
        for (int i = 0; i < CThumbnailOptions::kOverlayCount; ++i)
            held->SetOverlay(i, i == CFileListController::kOverlayCategory ? 1 : 0);
    }
    for (int row = 0; row < 4; ++row)
    {
        SCOPED_TRACE(row);
        if (row == 1 || row == 3)
            EXPECT_GT(CategoryInk(row), 0);
        else
            EXPECT_EQ(CategoryInk(row), 0);
    }
}
// A folder dropped with its tree taken: sub-categories named after the
// folders are made below the category in the catalog, once each.
TEST_F(CatalogCategories, aFoldersTreeBecomesSubCategoriesInTheCatalog)
{
    MakeFolder({{"a", {}}});
    std::filesystem::create_directories(folder.Path("trip/day"));
    MakeCatalog({"a"});
    const INT64 tulips = MakeTestCategory(*testCatalog, u"Tulips");
    ASSERT_GT(tulips, 0);
    OpenOverCatalog();
    CategoryAssignServices services;
    services.askFolderMode = [](HWND, int& mode) {
        mode = CFileListControllerBase::kFolderTree;
        return TRUE;
    };
    services.runWithProgress = [](HWND, const CategoryAssignServices::Work& work) { work([] { return false; }); };
    controller->SetCategoryAssignServices(services);
    CDirRefTable dropped;
    dropped.Add(catalog->GetDirEntry(W(folder.Path("trip")).c_str()));
    ASSERT_FALSE(dropped.GetAt(0).IsNull());
    controller->AssignCategoryToEntries(tulips, dropped);
    const std::vector<std::string> below = TestCategoryChildren(*testCatalog, tulips);
    ASSERT_EQ(below.size(), 1u);
    EXPECT_EQ(below[0].substr(0, 5), "trip ");
    const INT64 trip = std::stoll(below[0].substr(5));
    const std::vector<std::string> belowTrip = TestCategoryChildren(*testCatalog, trip);
    ASSERT_EQ(belowTrip.size(), 1u);
    EXPECT_EQ(belowTrip[0].substr(0, 4), "day ");
    // Again: a second "trip" beside the first, its name made unique.
    controller->AssignCategoryToEntries(tulips, dropped);
    const std::vector<std::string> again = TestCategoryChildren(*testCatalog, tulips);
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[0], below[0]);
    EXPECT_EQ(again[1].substr(0, 9), "trip (2) ");
    EXPECT_EQ(TestCategoryChildren(*testCatalog, trip), belowTrip);
}

// A category dropped on pictures the catalog does not hold yet (a folder
// listed in folder mode): their records are made and the assignment is
// stored, as a second connection reads it.
TEST_F(CatalogCategories, aDroppedCategoryGoesToPicturesTheCatalogDoesNotHoldYet)
{
    MakeFolder({{"a", {}}, {"b", {}}, {"c", {}}});
    MakeCatalog({"a"});
    const INT64 tulips = MakeTestCategory(*testCatalog, u"Tulips");
    ASSERT_GT(tulips, 0);
    OpenOverCatalog();
    ASSERT_EQ(entries.GetCount(), 3);
    ClickRow(0);
    ClickRow(2, MK_CONTROL);
    ASSERT_TRUE(controller->DropCategories(CentreOfRow(2), {tulips}));
    std::string error;
    EXPECT_EQ(FileNamesInCategory(folder.path, tulips, error), (std::set<std::string>{"a.jpg", "c.jpg"}));
    EXPECT_EQ(error, "");
}

// The browser's list is made before the catalog opens and keeps a plain data
// manager of its own: a category dropped on it goes to its browser's catalog.
TEST_F(CatalogCategories, aDroppedCategoryGoesToTheBrowsersCatalogWhenTheListHasNone)
{
    MakeFolder({{"a", {}}, {"b", {}}});
    MakeCatalog({});
    const INT64 tulips = MakeTestCategory(*testCatalog, u"Tulips");
    ASSERT_GT(tulips, 0);
    HostBrowserFake browser(store.get());
    browser.dataManager = catalog;
    hostBrowser = &browser;
    Open(CFileListControllerBase::kStyleThumbnails, kNoGrouping);
    ASSERT_EQ(entries.GetCount(), 2);
    ASSERT_TRUE(controller->DropCategories(CentreOfRow(1), {tulips}));
    std::string error;
    EXPECT_EQ(FileNamesInCategory(folder.path, tulips, error), (std::set<std::string>{"b.jpg"}));
    EXPECT_EQ(error, "");
    controller.reset();
    hostBrowser = nullptr;
}
} // namespace

} // namespace catalog_categories_test
