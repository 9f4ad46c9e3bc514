// A click on an item of the selective browsing pane marks the list's items
// that belong to it (a folder, a rating, a category, the image well, the
// pictures without categories, a date range, a value) and unmarks the rest;
// the embed-pending item and empty space take the marks off. Over a real
// catalog: pictures a to e in the folder and f, g in its sub-folder Trips;
// a, b, c and e catalogued, Tulips holding a and b, its subcategory Red
// holding c, a rated 3; a and c with the keyword "Tulip"; a and f last
// changed on 14 July 2023, the others in 2024.
#include "AdvancedListFixture.h"
#include "HostBrowserFake.h"
#include "TestCatalog.h"

#include "Common/catalog/Category.h"
#include "Common/items/Asset.h"
#include "Common/items/BrowseParams.h"
#include "Common/ui/ColorScheme.h"
#include "Platform/win32/Time.h"
#include "Products/Lumio/app/TreeOptions.h"
#include "Products/Lumio/app/UpdateTypes.h"
#include "Products/Lumio/browse/CategoryTree.h"
#include "Products/Lumio/browse/CategoryTreeItems.h"
#include "Products/Lumio/browse/SelectiveBrowsingPane.h"
#include "Products/Lumio/browse/ViewFilterCtrl.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <set>

namespace selective_browsing_marks_test {

using namespace browsetest;
using T = CSelectiveBrowsingTree;

namespace
{
class ActiveFilter : public IViewFilterSource
{
public:
    int GetModeFlags() override { return IViewFilterSource::kFolderMode | IViewFilterSource::kFilterActive | 0x06; }
    CString GetDescription(int*) override { return CString(); }
    CDirRefTable GetFolders() override { return CDirRefTable(); }
};

// The file's own copy (the fixture's pictures share one file), last changed at the time.
void OwnFileChangedAt(const std::string& path, int year, int month, int day)
{
    const std::string copy = path + ".copy";
    std::filesystem::copy_file(path, copy);
    std::filesystem::remove(path);
    std::filesystem::rename(copy, path);
    std::tm when{};
    when.tm_year = year - 1900, when.tm_mon = month - 1, when.tm_mday = day, when.tm_hour = 12;
    const timespec times[2] = {{timegm(&when), 0}, {timegm(&when), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

FILETIME FileTimeOf(int year, int month, int day, int hour, int minute)
{
    SYSTEMTIME t{};
    t.wYear = WORD(year), t.wMonth = WORD(month), t.wDay = WORD(day), t.wHour = WORD(hour), t.wMinute = WORD(minute);
    FILETIME out{};
    SystemTimeToFileTime(&t, &out);
    return out;
}

class SelectiveBrowsingMarks : public AdvancedList
{
protected:
    void TearDown() override
    {
        controller.reset();
        hostBrowser = nullptr;
        browser.reset();
        model.reset();
        testCatalog.reset();
        AdvancedList::TearDown();
    }
    void OpenOverCatalog()
    {
        MakeFolder({{"a", {"Tulip"}}, {"b", {}}, {"c", {"Tulip", "Rose"}}, {"d", {}}, {"e", {"Rose"}}});
        std::filesystem::create_directories(folder.Path("Trips"));
        for (const char* name : {"f", "g"})
            std::filesystem::copy_file(folder.Path("e.jpg"), folder.Path(std::string("Trips/") + name + ".jpg"));
        for (const char* name : {"b.jpg", "c.jpg", "d.jpg", "e.jpg", "Trips/g.jpg"})
            OwnFileChangedAt(folder.Path(name), 2024, 5, 2);
        for (const char* name : {"a.jpg", "Trips/f.jpg"})
            OwnFileChangedAt(folder.Path(name), 2023, 7, 14);
        std::string error;
        testCatalog = MakeTestCatalog(folder.path, {"a", "b", "c", "e"}, error);
        ASSERT_NE(testCatalog, nullptr) << error;
        catalog = GetTestCatalogManager(*testCatalog);
        tulips = MakeTestCategory(*testCatalog, u"Tulips");
        ASSERT_GT(tulips, 0);
        model = std::shared_ptr<CCategoryTree>(CCategoryTree::Build(catalog));
        ASSERT_NE(model, nullptr);
        auto* tulipsAt = model->FindChildById(model->GetRootNode(), tulips, /*recurse=*/TRUE);
        ASSERT_NE(tulipsAt, nullptr);
        auto* red = model->AddCategory(tulipsAt, u"Red", 0);
        ASSERT_NE(red, nullptr);
        const auto give = [&](CCategoryTree::CCategoryTreeNode* node, std::initializer_list<const char*> names) {
            CDirRefTable files;
            for (const char* name : names)
                files.Add(catalog->GetDirEntry(W(folder.Path(std::string(name) + ".jpg")).c_str()));
            ASSERT_TRUE(model->AssignFiles(node, files, nullptr));
        };
        give(tulipsAt, {"a", "b"});
        give(red, {"c"});
        const DirEntryRefCountPtr rated = catalog->GetDirEntry(W(folder.Path("a.jpg")).c_str());
        ASSERT_TRUE(rated->GetAsset()->SetRating(3, AccessDefault, /*noMark=*/false));

        browser = std::make_unique<HostBrowserFake>(store.get());
        browser->dataManager = catalog;
        hostBrowser = browser.get();
        wrapped = std::make_unique<WrapperWndOptions>(
            WrapperWndOptions{.options = store.get(), .frame = host});
        wrapped->viewFilter = &filter;
        // The host window as large as the wrapper, so that every row takes clicks.
        ::SetWindowPos(host, nullptr, 0, 0, 820, 780, SWP_NOZORDER | SWP_NOMOVE);
        wrapperRect = CRect(0, 0, 802, 722);
        win::test::UseTestClock();
        Open(CFileListControllerBase::kStyleThumbnails, /*groupField=*/-1);
        // The list shows the folder and Trips, as a selection of both folders does.
        CDirRefTable both = entries;
        const CDirRefTable trips = ListPictures(dm, folder.Path("Trips"));
        for (int i = 0; i < trips.GetCount(); ++i)
            both.Add(trips.GetAt(i));
        entries = both;
        controller->SetGroupedEntries(entries, -1, -1);
        win::test::PumpUntilIdle();
        ASSERT_EQ(controller->GetItemCount(1), 7);
        FillTree(tulipsAt->GetCategory(), red->GetCategory());
    }
    // The scopes as the view filter tells them: the folder and Trips; the
    // image well, uncategorised, embed pending, rating 3, unrated, Tulips,
    // the keyword "Tulip"; 14 July 2023.
    void FillTree(const CCategory* tulipsCategory, const CCategory* redCategory)
    {
        CSelectiveBrowsingTree& tree = Tree();
        CDirRefTable folders;
        folders.Add(dm.GetDirEntry(W(folder.path).c_str()));
        folders.Add(dm.GetDirEntry(W(folder.Path("Trips")).c_str()));
        tree.FillFolders(folders);
        keywordField = std::make_unique<CMetadataFieldNode>(CMetadataFieldNode::Options{
            .displayName = u"Keywords", .field = dm.GetMetadataHandler()->GetTagField(kKeywords)});
        tulipValue = std::make_unique<CMetadataValueNode>(*keywordField, CString(u"Tulip"));
        tree.FillOrganise(T::kFlagImageWell | T::kFlagUncategorised | T::kFlagEmbedPending | T::kFlagRatings |
                              T::kFlagMetadata,
                          {tulipsCategory, redCategory}, {3, 0}, {tulipValue.get()});
        CCalendarDateRange day;
        day.SetStart(FileTimeOf(2023, 7, 14, 0, 0));
        day.SetEnd(FileTimeOf(2023, 7, 14, 23, 59));
        tree.FillDateRanges({&day});
        for (HTREEITEM group : {tree.GetGroup(T::kFoldersGroup), tree.GetGroup(T::kOrganiseGroup),
                                tree.GetGroup(T::kCalendarGroup)})
        {
            tree.Expand(group, TVE_EXPAND);
            for (HTREEITEM part : tree.Children(group))
                tree.Expand(part, TVE_EXPAND);
        }
        controller->GetSelectiveBrowsingPane()->SetWidth(240);
        controller->LayoutWrapper();
        win::test::PumpUntilIdle();
    }
    CSelectiveBrowsingTree& Tree() { return *controller->GetSelectiveBrowsingPane()->GetTree(); }
    // The first row of the kind (with the label, when given) below the groups.
    HTREEITEM Find(int kind, const std::string& label = {})
    {
        std::vector<HTREEITEM> open;
        for (int g : {T::kFoldersGroup, T::kOrganiseGroup, T::kCalendarGroup})
            open.push_back(Tree().GetGroup(g));
        while (!open.empty())
        {
            HTREEITEM item = open.back();
            open.pop_back();
            const T::Item* record = Tree().GetRecord(item);
            if (record && record->kind == kind && (label.empty() || win32::Utf16ToUtf8(Tree().GetItemText(item).GetString()) == label))
                return item;
            for (HTREEITEM child : Tree().Children(item))
                open.push_back(child);
        }
        return nullptr;
    }
    void ClickRow(HTREEITEM item)
    {
        RECT r{};
        ASSERT_TRUE(Tree().GetItemRect(item, &r, FALSE));
        win::test::Click(win::test::ScreenPoint(Tree().GetSafeHwnd(), 90, (r.top + r.bottom) / 2));
        win::test::PumpUntilIdle();
        // The next click is a click of its own.
        win::test::AdvanceClock(GetDoubleClickTime() + 1);
    }
    std::set<std::string> Marked()
    {
        std::set<std::string> out;
        for (int i = 0; i < entries.GetCount(); ++i)
            if (controller->IsEntryMarked(entries.GetAt(i)->GetUniqueID()))
            {
                const std::string path = N(entries.GetAt(i)->GetPath(FALSE));
                out.insert(path.substr(path.find_last_of('/') + 1, 1));
            }
        return out;
    }

    ActiveFilter filter;
    TestCatalogPtr testCatalog;
    CDataManager* catalog = nullptr;
    INT64 tulips = 0;
    std::shared_ptr<CCategoryTree> model;
    std::unique_ptr<HostBrowserFake> browser;
    std::unique_ptr<CMetadataFieldNode> keywordField;
    std::unique_ptr<CMetadataValueNode> tulipValue;
};
} // namespace

TEST_F(SelectiveBrowsingMarks, aClickOnAnItemMarksTheListsItemsOfItAndEmptySpaceTakesTheMarksOff)
{
    ASSERT_NO_FATAL_FAILURE(OpenOverCatalog());
    using C = CFileListController;
    struct Case
    {
        const char* what;
        int kind;
        std::string label;
        std::set<std::string> marked;
        int markKind;
        bool includeSubcategories = false;
    };
    const std::string folderName = std::filesystem::path(folder.path).filename().string();
    const Case cases[] = {
        {"the sub-folder", T::kFolder, "Trips", {"f", "g"}, C::kMarkFolder},
        {"the folder: its sub-folder's too", T::kFolder, folderName, {"a", "b", "c", "d", "e", "f", "g"},
         C::kMarkFolder},
        {"rated 3", T::kRating, "pictures rated 3 stars", {"a"}, C::kMarkRating},
        {"not rated: the catalogued ones", T::kRating, "pictures not rated", {"b", "c", "e"}, C::kMarkRating},
        {"a category", T::kCategory, "Tulips", {"a", "b"}, C::kMarkCategories},
        {"with its subcategories", T::kCategory, "Tulips", {"a", "b", "c"}, C::kMarkCategories, true},
        {"its subcategory", T::kCategory, "Red", {"c"}, C::kMarkCategories},
        {"the image well: every catalogued picture", T::kImageWell, "", {"a", "b", "c", "e"}, C::kMarkCategories},
        {"without categories", T::kUncategorised, "", {"e"}, C::kMarkCategories},
        {"a day", T::kDateRange, "", {"a", "f"}, C::kMarkDateRange},
        {"a keyword", T::kMetadataValue, "Tulip", {"a", "c"}, C::kMarkValue},
        {"embed pending marks nothing", T::kEmbedPending, "", {}, C::kMarkNone},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        store->GetCategoryTreeOptions().Lock()->includeSubCategories = c.includeSubcategories ? 1 : 0;
        const HTREEITEM item = Find(c.kind, c.label);
        ASSERT_NE(item, nullptr);
        browser->timersFired.clear();
        ClickRow(item);
        int kind = T::kNoKind;
        EXPECT_EQ(Tree().GetRecord(item), Tree().GetCurrentItem(kind)) << "the item clicked is the current one";
        EXPECT_EQ(Marked(), c.marked);
        EXPECT_EQ(controller->GetMarkKind(), c.markKind);
        // The frame's timer gives the list the keys.
        win::test::AdvanceClock(T::kFocusListDelay);
        win::test::PumpUntilIdle();
        EXPECT_EQ(browser->timersFired[T::kFocusListTimer], 1);
    }
    store->GetCategoryTreeOptions().Lock()->includeSubCategories = 0;

    // The marks are drawn: the day's two cells framed, the others not.
    ClickRow(Find(T::kDateRange));
    const win::test::Image shown = win::test::RenderWindow(List().GetSafeHwnd());
    SaveRender(win::test::RenderWindow(controller->GetWrapper()->GetSafeHwnd()), "selective-browsing-marks");
    const COLORREF frame = GetSchemeColor<76>();
    int framed = 0;
    for (int row = 0; row < List().m_rowCount; ++row)
    {
        CRect r;
        List().GetRowRect(row, r, TRUE);
        int group = -1, item = -1;
        ASSERT_TRUE(List().GetRowItem(row, group, item));
        // The frame on the cell's left edge, half way down.
        bool drawn = false;
        for (int x = r.left; x < r.left + 12 && !drawn; ++x)
            drawn = shown.At(x, (r.top + r.bottom) / 2) == frame;
        EXPECT_EQ(drawn, bool(controller->IsItemMarked(group, item))) << "row " << row;
        framed += drawn;
    }
    EXPECT_EQ(framed, 2);

    // Below the last row: nothing current, no marks.
    RECT last{};
    ASSERT_TRUE(Tree().GetItemRect(Tree().Children(Tree().GetGroup(T::kCalendarGroup)).back(), &last, FALSE));
    win::test::Click(win::test::ScreenPoint(Tree().GetSafeHwnd(), 90, last.bottom + 8));
    win::test::PumpUntilIdle();
    EXPECT_EQ(Marked(), std::set<std::string>{});
    EXPECT_EQ(controller->GetMarkKind(), C::kMarkNone);
}

// The marking operations on their own: nothing on an empty list, no
// categories marking nothing, a new view forgetting the marks.
TEST_F(SelectiveBrowsingMarks, marksNothingOnAnEmptyListOrWithoutCategoriesAndANewViewForgetsThem)
{
    ASSERT_NO_FATAL_FAILURE(OpenOverCatalog());
    EXPECT_EQ(controller->MarkRating(3), 1);
    EXPECT_EQ(controller->MarkCategories({}, 0), 0) << "no categories and no special item";
    EXPECT_EQ(Marked(), std::set<std::string>{"a"}) << "the marks as they were";
    controller->SetGroupedEntries(CDirRefTable(), -1, -1);
    win::test::PumpUntilIdle();
    EXPECT_EQ(controller->MarkFolder(dm.GetDirEntry(W(folder.path).c_str())), 0);
    controller->SetGroupedEntries(entries, -1, -1);
    EXPECT_EQ(controller->MarkRating(3), 1);
    FoldersUpdatedUT newView;
    controller->Update(nullptr, &newView);
    EXPECT_EQ(controller->GetMarkedCount(), 0);
    EXPECT_EQ(controller->GetMarkKind(), CFileListController::kMarkNone);
}
} // namespace selective_browsing_marks_test
