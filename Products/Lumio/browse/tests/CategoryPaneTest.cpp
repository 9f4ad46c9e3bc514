// The category tree control over a real catalog, rendered offscreen: the
// headings the layout flags ask for (in their order, with their items and
// the program's texts), the categories sorted below their heading, the
// selection turned into the browser's filter (masks of the image well alone
// and of a category, the unrated item and a value), the glyph zone that
// toggles a heading, and the pane that the browser docks.
#include "BrowseTestSupport.h"
#include "CategoryCatalog.h"
#include "HostBrowserFake.h"

#include "Common/catalog/AssetTable.h"
#include "Common/catalog/CatalogDataManager.h"
#include "Common/catalog/CategoryInterface.h"
#include "Common/catalog/ConnectionCore.h"
#include "Common/catalog/TableManager.h"
#include "Common/catalog/tests/VolumeCatalog.h"
#include "Common/items/DataManagerHost.h"
#include "Common/metadata/MetadataField.h"
#include "Common/ui/ColorScheme.h"
#include "Platform/win32/NarrowString.h"
#include "Platform/win32/Threads.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/app/Frames.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/OptionsTemplate.h"
#include "Products/Lumio/app/TreeOptions.h"
#include "Products/Lumio/browse/BaseCategoryTreeCtrl.h"
#include "Products/Lumio/browse/CategoryTreeBar.h"
#include "Products/Lumio/browse/CategoryDialogs.h"
#include "Products/Lumio/browse/CategoryTreeButton.h"
#include "Products/Lumio/browse/CategoryTreeCtrl.h"
#include "Products/Lumio/browse/CategoryTreeItems.h"
#include "Products/Lumio/browse/FileListController.h"
#include "Products/Lumio/browse/TreeCtrlSelector.h"
#include "Products/Lumio/app/UpdateTypes.h"
#include "Products/Lumio/app/ViewFilter.h"
#include "Platform/windows/DragDrop.h"

#include <map>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace category_pane_test
{
using namespace browsetest;
using Tree = CBaseCategoryTreeCtrl;

std::string N(const CString& s) { return win32::Utf16ToUtf8(s.GetString()); }

// Tests use this fixture in two ways: Show puts a bare tree into `control`, or the test builds a
// whole pane of its own on `parent` and `dm`. In the second case `control` stays null, so Labels
// and Child, which read it, cannot be used.
class ACategoryTreeCtrl : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        InitProcess();
        win::test::InitGui();
    }
    void SetUp() override
    {
        ASSERT_NE(ProgramTexts::Module(), nullptr);
        dm = OpenCategoryCatalog(files, host);
        ASSERT_NE(dm, nullptr);
        model = BuildPlacesTree(*dm);
        ASSERT_NE(model, nullptr);
        ASSERT_TRUE(parent.CreateEx(0, nullptr, u"pane", WS_POPUP | WS_VISIBLE, 0, 0, 260, 520, nullptr, nullptr));
    }
    void TearDown() override
    {
        // The tree is a child window of `parent` and shares the model, so it goes before both; the
        // model in turn goes before the catalog it was built from.
        control.reset();
        parent.DestroyWindow();
        win::test::PumpUntilIdle();
        model.reset();
        dm.reset();
        SetDataManagerHostCallbacks(nullptr);
    }
    // With the defaults the metadata heading stays away even when its flag is set, since it needs
    // `metadataFeature` as well.
    void Show(DWORD flags, CMetadataNodeProvider* provider = nullptr, bool metadataFeature = false)
    {
        control = std::make_unique<Tree>(Tree::Options{
            .tree = model, .provider = provider, .owner = &parent, .flags = flags, .metadataFeature = metadataFeature});
        ASSERT_TRUE(control->CreateTree(&parent, CRect(0, 0, 260, 520), 5));
        control->Populate();
        win::test::PumpUntilIdle();
    }
    // Lists direct children in the order shown, so a comparison checks the order as well as the
    // names. A null parent lists the top level, which is the headings.
    std::vector<std::string> Labels(HTREEITEM parentItem)
    {
        std::vector<std::string> labels;
        for (HTREEITEM item = parentItem ? control->GetChildItem(parentItem) : control->GetRootItem(); item;
             item = control->GetNextSiblingItem(item))
            labels.push_back(N(control->GetItemLabel(item)));
        return labels;
    }
    // Matches the exact label, letter case included, and returns the first hit or null. It walks
    // the tree's structure, so the item need not be scrolled into view or have an open parent.
    HTREEITEM Child(HTREEITEM parentItem, const std::string& label)
    {
        for (HTREEITEM item = control->GetChildItem(parentItem); item; item = control->GetNextSiblingItem(item))
            if (N(control->GetItemLabel(item)) == label)
                return item;
        return nullptr;
    }

    ScratchFolder files;
    PrivateRegistry registry;
    ProgramTexts texts;
    DataManagerHostCallbacks host{};
    std::unique_ptr<CCatalogDataManager> dm;
    std::shared_ptr<CCategoryTree> model;
    CWnd parent;
    std::unique_ptr<Tree> control;
};

TEST_F(ACategoryTreeCtrl, showsTheHeadingsItsLayoutFlagsAskForInTheirOrder)
{
    struct Case
    {
        const char* what;
        DWORD flags;
        bool metadataFeature;
        std::vector<std::string> headings;
    };
    // The provider is passed in each case, so the third one shows that a provider and the flag
    // together are not enough without the feature.
    const Case cases[] = {
        {"categories and ratings", Tree::kCategoriesHeading | Tree::kRatingsHeading, false, {"Categories", "Ratings"}},
        {"special items alone", Tree::kSpecialItemsHeading, false, {"Special items"}},
        {"metadata without its feature", Tree::kMetadataHeading | Tree::kCategoriesHeading, false, {"Categories"}},
        {"all five, in the heading order",
         Tree::kSpecialItemsHeading | Tree::kSavedSearchesHeading | Tree::kMetadataHeading | Tree::kRatingsHeading |
             Tree::kCategoriesHeading,
         true,
         {"Categories", "Ratings", "Metadata", "Saved searches", "Special items"}},
    };
    CCategoryTreeOptions options(CString(u"Software\\Vor Systems\\Lumio\\120\\CategoryTree"));
    CMetadataNodeProvider provider({.options = &options});
    provider.Init();
    for (const Case& c : cases)
    {
        Show(c.flags, &provider, c.metadataFeature);
        EXPECT_EQ(Labels(nullptr), c.headings) << c.what;
        // The first top-level item is a heading, and headings cannot be marked.
        EXPECT_FALSE(control->IsSelectableItem(control->GetRootItem())) << c.what;
        // Show builds the next tree before it releases the old one, so the old one is released
        // here to keep two trees from sharing the parent.
        control.reset();
    }
    Show(Tree::kRatingsHeading | Tree::kSpecialItemsHeading | Tree::kCategoriesHeading);
    const std::vector<std::string> ratings = Labels(control->GetRatingsHeading());
    // Five star items and a sixth, the unrated one, which comes last; the next test relies on that
    // position.
    ASSERT_EQ(ratings.size(), 6u);
    EXPECT_EQ(ratings[0], "1 star");
    EXPECT_EQ(ratings[4], "5 stars");
    EXPECT_EQ(Labels(control->GetSpecialItemsHeading()).size(), 4u);
    EXPECT_EQ(Labels(control->GetSpecialItemsHeading())[0], "Image well");
    // The catalog's four roots sorted by name, each level sorted ignoring case.
    EXPECT_EQ(Labels(control->GetCategoriesHeading()), (std::vector<std::string>{"Events", "Other", "People", "Places"}));
    // "city" comes first because case is ignored. Ordered by character code it would come last, as
    // lower-case letters follow the capitals.
    EXPECT_EQ(Labels(Child(control->GetCategoriesHeading(), "Places")),
              (std::vector<std::string>{"city", "Harbour", "Lake"}));
}

TEST_F(ACategoryTreeCtrl, turnsItsSelectionIntoTheBrowsersFilter)
{
    // A provider whose field 43 lists the JPEG file type.
    auto types = std::make_unique<MetadataField>(43, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    types->SetDataType(MetadataSingleLookupList);
    types->SetLookupId(3, 0);
    CMetaLookupItemRec jpeg;
    jpeg.itemId = 1;
    // The same number as `decoderFormatOf` returns below, written as text; the two have to be
    // changed together.
    jpeg.key = "1246774599";
    jpeg.value = CWideString(u"JPEG");
    ASSERT_TRUE(types->GetLookupList()->Add(jpeg));
    CCategoryTreeOptions options(CString(u"Software\\Vor Systems\\Lumio\\120\\CategoryTree"));
    // Field 43 is the one field that exists here, so the value found below can come from no other,
    // and the format callback gives the same answer whatever it is asked.
    CMetadataNodeProvider provider(
        {.fieldOf = [&](int id) { return id == 43 ? types.get() : nullptr; },
         .decoderFormatOf = [](const WCHAR*) { return 1246774599u; },
         .options = &options});
    provider.Init();
    Show(Tree::kCategoriesHeading | Tree::kRatingsHeading | Tree::kSpecialItemsHeading | Tree::kMetadataHeading |
             Tree::kClickSelects,
         &provider, /*metadataFeature=*/true);
    // The first special item is the image well, as the test of the headings checks by its label.
    HTREEITEM well = control->GetChildItem(control->GetSpecialItemsHeading());
    HTREEITEM unrated = nullptr;
    // Runs to the end without a break, so `unrated` is left holding the last child, the one after
    // the five star items.
    for (HTREEITEM item = control->GetChildItem(control->GetRatingsHeading()); item;
         item = control->GetNextSiblingItem(item))
        unrated = item;
    HTREEITEM lake = Child(Child(control->GetCategoriesHeading(), "Places"), "Lake");
    HTREEITEM value = nullptr;
    // Goes down from group to field to value and stops at the first value. A field without values
    // leaves `value` null, and the search moves on to the next field.
    for (HTREEITEM group = control->GetChildItem(control->GetMetadataHeading()); group && !value;
         group = control->GetNextSiblingItem(group))
        for (HTREEITEM field = control->GetChildItem(group); field && !value; field = control->GetNextSiblingItem(field))
            value = control->GetChildItem(field);
    ASSERT_NE(well, nullptr);
    ASSERT_NE(unrated, nullptr);
    ASSERT_NE(lake, nullptr);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(N(control->GetItemLabel(value)), "JPEG");

    Tree::SelectionFilter filter;
    control->AddToSelection(well);
    control->GetSelectionFilter(filter);
    // The image well is carried by its mask bit alone and adds nothing to the lists.
    EXPECT_EQ(filter.mask, 1u);
    EXPECT_TRUE(filter.categories.empty() && filter.ratings.empty() && filter.values.empty());

    // Without this the image well would stay selected and its bit 0x01 would appear in the next
    // mask.
    control->ClearSelection();
    for (HTREEITEM item : {lake, unrated, value})
        control->AddToSelection(item);
    // The same filter object is filled again, so the exact mask below also proves that nothing of
    // the first answer is left in it.
    control->GetSelectionFilter(filter);
    // 0x14 is 0x10 + 0x04, so three selected items set two bits; what each item stands for is read
    // from the lists below.
    EXPECT_EQ(filter.mask, 0x14u);
    ASSERT_EQ(filter.categories.size(), 1u);
    EXPECT_EQ(N(filter.categories[0].GetName()), "Lake");
    // The unrated item travels as rating 0, in the same list as the star ratings.
    EXPECT_EQ(filter.ratings, (std::vector<int>{0}));
    ASSERT_EQ(filter.values.size(), 1u);
    EXPECT_EQ(N(filter.values[0]->GetDisplayText()), "JPEG");
}

TEST_F(ACategoryTreeCtrl, togglesAHeadingOnlyInItsGlyphZoneAndPaintsItsBand)
{
    Show(CCategoryTreeBar::kPaneFlags);
    HTREEITEM heading = control->GetCategoriesHeading();
    ASSERT_NE(heading, nullptr);
    // The bare tree starts with the heading closed, which is the state the first click below is
    // judged against.
    EXPECT_FALSE(control->GetItemState(heading, TVIS_EXPANDED) & TVIS_EXPANDED);
    RECT row{};
    // FALSE asks for the whole row rather than the text, so the x values of the cases count from
    // the row's left edge.
    ASSERT_TRUE(control->GetItemRect(heading, &row, FALSE));
    EXPECT_GT(row.bottom - row.top, 20) << "two rows high";
    const int middle = (row.top + row.bottom) / 2;
    struct Case
    {
        int x;
        bool expanded;
    };
    // Outside the zone nothing changes; inside it toggles.
    for (const Case& c : {Case{40, false}, Case{10, true}, Case{100, true}, Case{Tree::kGlyphZoneRight, false},
                          Case{Tree::kGlyphZoneLeft, true}})
    {
        // Each case starts from the state the one before left, so their order matters: 40 leaves
        // it closed, 10 opens it, 100 leaves it open, the right edge closes it and the left edge
        // opens it again. Both edges therefore belong to the zone.
        win::test::Click(win::test::ScreenPoint(control->GetSafeHwnd(), row.left + c.x, middle));
        win::test::PumpUntilIdle();
        EXPECT_EQ((control->GetItemState(heading, TVIS_EXPANDED) & TVIS_EXPANDED) != 0, c.expanded) << "x " << c.x;
    }
    Child(heading, "Places");
    // The last case left the heading open, so opening Places adds rows that are really painted.
    control->Expand(Child(heading, "Places"), TVE_EXPAND);
    control->Expand(control->GetRatingsHeading(), TVE_EXPAND);
    win::test::PumpUntilIdle();
    const win::test::Image image = win::test::RenderWindow(control->GetSafeHwnd());
    // The picture is kept only when the environment names a folder; the checks below work on the
    // image in memory.
    if (const char* keep = std::getenv("LUMIO_KEEP_RENDERS"))
        win::test::SavePng(image, std::string(keep) + "/category-tree.png");
    ASSERT_GT(image.width, 0);
    // The band's colour fills the heading's row beyond its text.
    const COLORREF band = GetSchemeColor<207>();
    int banded = 0;
    // Samples start 150 pixels in, past the text, and stop 10 before the end. A row 260 pixels
    // wide gives 100 samples.
    for (int x = row.left + 150; x < row.right - 10; ++x)
        banded += image.At(x, middle) == band;
    // More than half of the samples have to match. The rest leaves room for the new-category
    // button near the row's end, which covers up to 14 of these columns.
    EXPECT_GT(banded, (row.right - row.left - 160) / 2);
    // Its text in the heading colour left of there.
    int lettered = 0;
    // Counts exact matches, so pixels blended at the edges of the letters are left out; hence the
    // low limit of 10 below.
    for (int y = row.top; y < row.bottom; ++y)
        for (int x = row.left + 20; x < row.left + 100; ++x)
            lettered += image.At(x, y) == GetSchemeColor<208>();
    EXPECT_GT(lettered, 10);
    // Below the headings, the white of the tree.
    EXPECT_EQ(image.At(image.width - 5, image.height - 5), GetSysColor(COLOR_WINDOW));
}

TEST_F(ACategoryTreeCtrl, thePaneKeepsItsHeadingsOpenOrClosedAcrossARestart)
{
    // One pane of a browser whose options are stored and read back, as at a restart.
    const auto pane = [&](const std::function<void(CCategoryTreeBar&)>& use) {
        // Store, browser and pane are built anew on each call, so the second call can know the
        // state of the headings only from what was stored. The fixture's private registry lives
        // across both calls.
        COptions store{CString(kProductKeyPath)};
        HostBrowserFake browser(&store);
        browser.dataManager = dm.get();
        CCategoryTreeBar bar(&browser);
        ASSERT_TRUE(bar.Create(u"Categories", &parent, CRect(0, 0, 240, 500), CCategoryTreeBar::kPaneId,
                               WS_CHILD | WS_VISIBLE));
        // CreateContents may report nothing done when the tree exists already, and that counts as
        // success too.
        ASSERT_TRUE(bar.CreateContents() || bar.GetTree());
        ASSERT_NE(bar.GetTree(), nullptr);
        win::test::PumpUntilIdle();
        use(bar);
        bar.DestroyWindow();
    };
    pane([&](CCategoryTreeBar& bar) {
        // The pane turns the metadata feature on by itself, unlike Show, where the caller has to
        // ask for it.
        ASSERT_NE(bar.GetTree()->GetMetadataHeading(), nullptr) << "the metadata feature is on";
        // The saved searches' heading too: with none saved it holds the hint line.
        EXPECT_EQ(bar.GetTree()->GetExpandedHeadings(),
                  Tree::kExpandedCategories | Tree::kExpandedRatings | Tree::kExpandedMetadata |
                      Tree::kExpandedSpecialItems | Tree::kExpandedSavedSearches)
            << "a first start opens them all";
        // The ratings heading closed by a press in its glyph zone.
        RECT row{};
        // The click 10 pixels from the row's left lands in the glyph zone, as the test of that
        // zone shows for the same x.
        ASSERT_TRUE(bar.GetTree()->GetItemRect(bar.GetTree()->GetRatingsHeading(), &row, FALSE));
        win::test::Click(win::test::ScreenPoint(bar.GetTree()->GetSafeHwnd(), row.left + 10, (row.top + row.bottom) / 2));
        win::test::PumpUntilIdle();
        EXPECT_EQ(bar.GetTree()->GetExpandedHeadings(), Tree::kExpandedCategories | Tree::kExpandedMetadata |
                                                            Tree::kExpandedSpecialItems | Tree::kExpandedSavedSearches);
    });
    pane([&](CCategoryTreeBar& bar) {
        // Four of the five headings are open again. Had the state not been stored, this pane would
        // open all five, as the first one did.
        EXPECT_EQ(bar.GetTree()->GetExpandedHeadings(), Tree::kExpandedCategories | Tree::kExpandedMetadata |
                                                            Tree::kExpandedSpecialItems | Tree::kExpandedSavedSearches);
        EXPECT_FALSE(bar.GetTree()->GetItemState(bar.GetTree()->GetRatingsHeading(), TVIS_EXPANDED) & TVIS_EXPANDED);
    });
}

// The pixels of a strip row's mark box that differ from the strip's own
// background at the same column (read on a row below the last item), and
// among them the selected mark's blue.
struct MarkInk
{
    int ink = 0;
    int blue = 0;
};
MarkInk InkOfMark(const win::test::Image& shot, const POINT& origin)
{
    MarkInk seen;
    // The row just above the bottom edge serves as the sample of bare background, so the items
    // must not reach down that far.
    const int backgroundRow = shot.height - 2;
    // The box is clipped to the image, so a mark that lies partly outside is counted as far as it
    // can be seen.
    for (int y = origin.y; y < origin.y + CTreeCtrlSelector::kMarkSize && y < shot.height; ++y)
        for (int x = std::max(0, int(origin.x)); x < origin.x + CTreeCtrlSelector::kMarkSize && x < shot.width; ++x)
        {
            const COLORREF c = shot.At(x, y);
            // Compared column by column, so a background that changes from left to right does not
            // count as ink.
            if (c == shot.At(x, backgroundRow))
                continue;
            ++seen.ink;
            // Blue means a strong blue with little red: (50, 100, 200) counts, while a grey of
            // (200, 200, 200) is ink but not blue.
            seen.blue += GetBValue(c) > 150 && GetRValue(c) < 110;
        }
    return seen;
}

// The pane's easy-select strip, 20 pixels left of the tree: a click on a
// row's mark adds that row's category to the marks or takes it out and
// keeps the other marks (the browser's filter told each time); the strip
// paints the selected mark beside a marked item, the empty one beside an
// unmarked item and none beside a heading (rendered to
// test-artifacts/category-easy-select.png).
TEST_F(ACategoryTreeCtrl, theEasySelectStripTogglesTheMarkOfItsRowAndKeepsTheOthers)
{
    COptions paneStore{CString(kProductKeyPath)};
    HostBrowserFake paneBrowser(&paneStore);
    paneBrowser.dataManager = dm.get();
    CCategoryTreeBar bar(&paneBrowser);
    // The ids of each filter are kept as a set, because the order of the categories in a filter is
    // of no interest here.
    std::vector<std::set<INT64>> filters;
    bar.SetFilterTarget([&](const CategoryListFilter& filter) {
        filters.emplace_back(filter.categories.begin(), filter.categories.end());
    });
    ASSERT_TRUE(bar.Create(u"Categories", &parent, CRect(0, 0, 240, 500), CCategoryTreeBar::kPaneId,
                           WS_CHILD | WS_VISIBLE));
    ASSERT_TRUE(bar.CreateContents() || bar.GetTree());
    browse::CCategoryTreeCtrl* pane = bar.GetTree();
    CTreeCtrlSelector* strip = bar.GetStrip();
    ASSERT_NE(pane, nullptr);
    ASSERT_NE(strip, nullptr);
    // Lake and Harbour need rows of their own, since a click is aimed by counting the visible
    // rows.
    pane->ExpandAll(pane->GetCategoriesHeading());
    win::test::PumpUntilIdle();
    CRect stripRect, treeRect;
    strip->GetWindowRect(&stripRect);
    pane->GetWindowRect(&treeRect);
    EXPECT_EQ(stripRect.Width(), CCategoryTreeBar::kStripWidth);
    EXPECT_EQ(treeRect.left, stripRect.right) << "the tree right of the strip";
    // The clicks below turn tree rows into strip positions, which holds only while both use the
    // same row height.
    EXPECT_EQ(strip->GetRowHeight(), int(pane->GetItemHeight()));

    CCategoryTree* shown = pane->GetCategoryTree();
    // The lock is held until the item is found, because the node belongs to the shared model.
    const auto item = [&](const char16_t* name) {
        std::lock_guard<std::mutex> held(shown->GetLock());
        return pane->GetCategoryItem(shown->FindByName(shown->GetRootNode(), name, /*recurse=*/TRUE));
    };
    const auto idOf = [&](const char16_t* name) {
        std::lock_guard<std::mutex> held(shown->GetLock());
        return shown->FindByName(shown->GetRootNode(), name, /*recurse=*/TRUE)->GetCategory()->GetID();
    };
    // The strip's row of an item: the tree's visible rows from the top.
    const auto rowOf = [&](HTREEITEM wanted) {
        // Counts in strip rows, not items: a heading takes several. With a count of 2, the item
        // right below a heading at the top is on row 2, not 1. An item that is not among the
        // visible ones yields the total, a row past the last.
        int row = 0;
        for (HTREEITEM i = pane->GetFirstVisibleItem(); i && i != wanted; i = pane->GetNextVisibleItem(i))
            row += pane->IsMultiRowItem(i) ? pane->GetMultiRowCount() : 1;
        return row;
    };
    const auto clickRow = [&](HTREEITEM wanted) {
        // Aims at the middle of the row: row 4 at a height of 18 gives 4 * 18 + 9 = 81.
        const int y = rowOf(wanted) * strip->GetRowHeight() + strip->GetRowHeight() / 2;
        win::test::Click(win::test::ScreenPoint(strip->GetSafeHwnd(), CCategoryTreeBar::kStripWidth / 2, y));
        win::test::PumpUntilIdle();
    };
    const auto marked = [&] {
        std::set<std::string> names;
        std::vector<HTREEITEM> items;
        pane->GetSelectedItems(items);
        for (HTREEITEM i : items)
            names.insert(N(pane->GetItemLabel(i)));
        return names;
    };
    const HTREEITEM lake = item(u"Lake"), harbour = item(u"Harbour");
    ASSERT_NE(lake, nullptr);
    ASSERT_NE(harbour, nullptr);
    struct Step
    {
        HTREEITEM row;
        std::set<std::string> marks;
        std::set<INT64> filter;
    };
    // The steps build on each other. Lake is marked, Harbour joins it, and the second click on
    // Lake takes out Lake alone, with the filter following each time.
    const Step steps[] = {
        {lake, {"Lake"}, {idOf(u"Lake")}},
        {harbour, {"Harbour", "Lake"}, {idOf(u"Lake"), idOf(u"Harbour")}},
        {lake, {"Harbour"}, {idOf(u"Harbour")}},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(N(pane->GetItemLabel(step.row)));
        // Taken before the click, so a filter told twice fails just as one that was not told at
        // all.
        const size_t told = filters.size();
        clickRow(step.row);
        EXPECT_EQ(marked(), step.marks);
        ASSERT_EQ(filters.size(), told + 1) << "the browser's filter told once";
        EXPECT_EQ(filters.back(), step.filter);
    }
    // A click beside a heading marks nothing.
    clickRow(pane->GetCategoriesHeading());
    // Harbour is still marked from the last step; a click beside the heading neither clears it nor
    // adds to it.
    EXPECT_EQ(marked(), (std::set<std::string>{"Harbour"}));

    // Asks for a fresh paint, which the pump then delivers, so the picture shows the marks as the
    // last click left them.
    strip->Invalidate(FALSE);
    win::test::PumpUntilIdle();
    const win::test::Image shot = win::test::RenderWindow(strip->GetSafeHwnd());
    std::filesystem::create_directories(std::string(LUMIO_BINARY_DIR) + "/test-artifacts");
    win::test::SavePng(shot, std::string(LUMIO_BINARY_DIR) + "/test-artifacts/category-easy-select.png");
    // The image has the strip's own width, so the mark origins can be used as image coordinates
    // without scaling.
    ASSERT_EQ(shot.width, CCategoryTreeBar::kStripWidth);
    // After the steps Harbour is the marked item and Lake the unmarked one, which gives one sample
    // of each kind of mark.
    const MarkInk atHarbour = InkOfMark(shot, strip->MarkOrigin(rowOf(harbour)));
    const MarkInk atLake = InkOfMark(shot, strip->MarkOrigin(rowOf(lake)));
    const MarkInk atHeading = InkOfMark(shot, strip->MarkOrigin(rowOf(pane->GetCategoriesHeading())));
    EXPECT_GT(atHarbour.blue, 40) << "the selected mark";
    EXPECT_GT(atLake.ink, 10) << "the empty mark";
    // The empty mark has an outline but no blue, and that tells it apart from the selected one.
    EXPECT_EQ(atLake.blue, 0);
    EXPECT_EQ(atHeading.ink, 0) << "no mark beside a heading";
    // Destroyed here, while `filters` still exists: locals go in reverse order, so the list the
    // target appends to would otherwise go before the pane.
    bar.DestroyWindow();
    win::test::PumpUntilIdle();
}

// The strip follows the category options when the browser announces a
// change of their group (bit 4): hidden, the tree takes its 20 pixels;
// the tip answers only while its switch is on. A change of another group
// leaves the strip as it is.
TEST_F(ACategoryTreeCtrl, theEasySelectStripFollowsTheCategoryOptionsWhenTheyChange)
{
    COptions paneStore{CString(kProductKeyPath)};
    HostBrowserFake paneBrowser(&paneStore);
    paneBrowser.dataManager = dm.get();
    CCategoryTreeBar bar(&paneBrowser);
    ASSERT_TRUE(bar.Create(u"Categories", &parent, CRect(0, 0, 240, 500), CCategoryTreeBar::kPaneId,
                           WS_CHILD | WS_VISIBLE));
    ASSERT_TRUE(bar.CreateContents() || bar.GetTree());
    ASSERT_NE(bar.GetStrip(), nullptr);
    win::test::PumpUntilIdle();
    // The tip's text as the strip answers the tip window.
    const auto tipText = [&]() -> std::string {
        NMTTDISPINFOW info{};
        // Takes the place of the tip window, which asks for its text by this notification when it
        // is about to show.
        info.hdr = NMHDR{bar.GetStrip()->GetTooltipWindow(), 0, TTN_NEEDTEXTW};
        // A result of zero means that nobody supplied a text, which is what the strip answers
        // while the tip is switched off.
        if (!bar.GetStrip()->SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info)))
            return "(none)";
        return win32::Utf16ToUtf8(info.lpszText);
    };
    struct Step
    {
        int show, tip;
        DWORD groups;
        bool stripShown;
        std::string tipAnswer;
    };
    const std::string text = "Click to add the item to the marks, or to take it out";
    // The second step stores new values but announces another group, so the strip keeps the state
    // of the first: hidden, with its tip. The third announces the same values under the right bit,
    // and only then do they take effect. The fourth shows that an extra bit does no harm.
    const Step steps[] = {
        {0, 1, CCategoryTreeBar::kCategoryOptionsChanged, false, text},
        {1, 0, 0x20, false, text},
        {1, 0, CCategoryTreeBar::kCategoryOptionsChanged, true, "(none)"},
        {1, 1, CCategoryTreeBar::kCategoryOptionsChanged | 0x20, true, text},
    };
    // The starting state, before any change: the strip is shown and the tip is on, so the first
    // step is a real change.
    EXPECT_TRUE(bar.GetStrip()->IsWindowVisible());
    EXPECT_EQ(tipText(), text);
    for (const Step& step : steps)
    {
        SCOPED_TRACE(std::to_string(step.show) + std::to_string(step.tip) + " groups " + std::to_string(step.groups));
        {
            // The inner block ends the lock before the notice goes out, because the pane looks at
            // the same options in response.
            auto group = paneStore.GetCategoryTreeOptions();
            auto held = group.Lock();
            held->showEasySelect = step.show;
            held->enableEasySelectTooltip = step.tip;
        }
        OptionsUpdatedUT changed(step.groups, &paneStore, &paneBrowser);
        paneBrowser.Notify(&changed);
        win::test::PumpUntilIdle();
        // The BOOL is turned into a true or false first, as a nonzero value other than 1 would not
        // equal `true`.
        EXPECT_EQ(bar.GetStrip()->IsWindowVisible() != FALSE, step.stripShown);
        CRect treeRect, paneRect;
        bar.GetTree()->GetWindowRect(&treeRect);
        bar.GetClientRect(&paneRect);
        // Brought to screen coordinates, since the tree's rectangle is in those.
        bar.ClientToScreen(&paneRect);
        EXPECT_EQ(treeRect.left - paneRect.left, step.stripShown ? CCategoryTreeBar::kStripWidth : 0);
        // The right edge stays at the pane's edge, so the tree grows and shrinks with the strip
        // instead of being moved.
        EXPECT_EQ(treeRect.right, paneRect.right);
        EXPECT_EQ(tipText(), step.tipAnswer);
    }
    bar.DestroyWindow();
    win::test::PumpUntilIdle();
}

TEST_F(ACategoryTreeCtrl, dragsACategoryOrARatingAsTheListReadsThem)
{
    Show(CCategoryTreeBar::kPaneFlags);
    std::vector<win::DragOffer> offers;
    // The answerer takes the place of the mouse loop of a drag: it records what is offered and
    // reports a link as the result. It refers to the local `offers`, so it must not stay installed
    // after this test.
    win::DragAnswerer previous = win::SetDragAnswerer([&](const win::DragOffer& offer) {
        offers.push_back(offer);
        return static_cast<DWORD>(DROPEFFECT_LINK);
    });
    HTREEITEM places = Child(control->GetCategoriesHeading(), "Places");
    HTREEITEM lake = Child(places, "Lake");
    HTREEITEM threeStars = Child(control->GetRatingsHeading(), "3 stars");
    ASSERT_NE(lake, nullptr);
    ASSERT_NE(threeStars, nullptr);
    EXPECT_EQ(control->BeginDrag(lake), static_cast<DWORD>(DROPEFFECT_LINK));
    EXPECT_EQ(control->BeginDrag(threeStars), static_cast<DWORD>(DROPEFFECT_LINK));
    // A heading carries nothing to drop. No offer is made for it, which the count of two offers
    // below confirms.
    EXPECT_EQ(control->BeginDrag(control->GetRatingsHeading()), static_cast<DWORD>(DROPEFFECT_NONE)) << "a heading";
    // Put back before the assertions that follow, so that one of them ending the test early cannot
    // leave the answerer in place.
    win::SetDragAnswerer(previous);
    ASSERT_EQ(offers.size(), 2u);
    EXPECT_EQ(offers[0].source, control->GetSafeHwnd());
    // The data is read by the list's own reader, so what the tree writes and what the list
    // understands are checked against each other.
    const CFileListController::DropContents category = CFileListController::ReadDropData(offers[0].data);
    EXPECT_EQ(category.what, CFileListController::kDropWhatCategories);
    ASSERT_EQ(category.categories.size(), 1u);
    EXPECT_EQ(category.categories[0], control->GetCategoryNode(lake)->GetCategory()->GetID());
    const CFileListController::DropContents rating = CFileListController::ReadDropData(offers[1].data);
    EXPECT_EQ(rating.what, CFileListController::kDropWhatRating);
    EXPECT_EQ(rating.rating, 3);
}

namespace
{
// A parent that counts the commands its child sends.
class CommandCounter : public CWnd
{
public:
    std::vector<int> commands;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The low word holds the command's number. The message is still passed on, so the window's
        // normal handling is unchanged.
        if (message == WM_COMMAND)
            commands.push_back(LOWORD(wParam));
        return CWnd::WindowProc(message, wParam, lParam);
    }
};
} // namespace

// The categories heading's new-category button: 22 pixels square, its left
// edge 24 pixels from the row's end, centred in the row. Over it the button
// is hot (drawn in the scheme's button colours); pressed, moved off and
// released it sends nothing; pressed and released on it, it sends 2083 to
// the tree's parent (the pane, which opens the create dialog).
TEST_F(ACategoryTreeCtrl, theHeadingsNewCategoryButtonSendsItsCommandOnlyWhenReleasedOnIt)
{
    CommandCounter counter;
    ASSERT_TRUE(counter.CreateEx(0, nullptr, u"counter", WS_POPUP | WS_VISIBLE, 0, 0, 260, 520, nullptr, nullptr));
    // Built by hand rather than by Show, because the commands have to reach a window that counts
    // them.
    control = std::make_unique<Tree>(Tree::Options{.tree = model, .owner = &counter, .flags = CCategoryTreeBar::kPaneFlags});
    ASSERT_TRUE(control->CreateTree(&counter, CRect(0, 0, 260, 520), 5));
    control->Populate();
    win::test::PumpUntilIdle();
    CCategoryTreeButton* button = control->FindHeadingButton(Tree::kNewCategoryCommand);
    ASSERT_NE(button, nullptr);
    RECT row{};
    ASSERT_TRUE(control->GetItemRect(control->GetCategoriesHeading(), &row, FALSE));
    const RECT r = button->GetRect();
    EXPECT_EQ(r.left, row.right - 24);
    EXPECT_EQ(r.right - r.left, 22);
    EXPECT_EQ(r.bottom - r.top, 22);
    // Equal gaps above and below: the button is centred in the row.
    EXPECT_EQ(r.top - row.top, row.bottom - r.bottom);
    const HWND tree = control->GetSafeHwnd();
    const POINT middle{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    // Forty pixels left of the button at the same height, so the pointer leaves the button but
    // stays within the heading's row.
    const POINT off{r.left - 40, middle.y};
    // A point two pixels inside the button's corner, away from the icon, is read before the
    // pointer arrives, to compare with the hot state.
    const COLORREF before = win::test::RenderWindow(tree).At(r.left + 2, r.top + 2);

    win::test::MouseMove(win::test::ScreenPoint(tree, middle.x, middle.y));
    win::test::PumpUntilIdle();
    EXPECT_TRUE(button->IsHot());
    const win::test::Image hot = win::test::RenderWindow(tree);
    if (const char* keep = std::getenv("LUMIO_KEEP_RENDERS"))
        win::test::SavePng(hot, std::string(keep) + "/category-heading-button.png");
    EXPECT_NE(hot.At(r.left + 2, r.top + 2), before) << "a hot button is drawn in the button colours";
    // Its icon in the middle: a colour neither the band's nor the gradient's.
    int icon = 0;
    // Looks at 13 by 13 pixels around the centre. Green has to exceed red by more than 40 and blue
    // by more than 20, so (60, 160, 80) counts and a grey does not.
    for (int y = middle.y - 6; y <= middle.y + 6; ++y)
        for (int x = middle.x - 6; x <= middle.x + 6; ++x)
            if (const COLORREF c = hot.At(x, y); GetGValue(c) > GetRValue(c) + 40 && GetGValue(c) > GetBValue(c) + 20)
                ++icon;
    EXPECT_GT(icon, 8) << "the icon's green strokes";

    // Pressed, moved off, released there: nothing sent, no longer hot.
    win::test::MouseDown(win::test::ScreenPoint(tree, middle.x, middle.y));
    win::test::PumpUntilIdle();
    EXPECT_TRUE(button->IsPushed());
    win::test::MouseMove(win::test::ScreenPoint(tree, off.x, off.y));
    win::test::PumpUntilIdle();
    // Off the button it no longer looks pressed, although the mouse button is still down.
    EXPECT_FALSE(button->IsPushed());
    EXPECT_TRUE(button->IsHot()) << "held: it keeps the capture";
    win::test::MouseUp(win::test::ScreenPoint(tree, off.x, off.y));
    win::test::PumpUntilIdle();
    EXPECT_FALSE(button->IsHot());
    // Releasing away from the button cancels the press, so the parent has heard nothing so far.
    EXPECT_EQ(counter.commands, std::vector<int>{});

    // Pressed and released on it: the command.
    win::test::MouseMove(win::test::ScreenPoint(tree, middle.x, middle.y));
    win::test::MouseDown(win::test::ScreenPoint(tree, middle.x, middle.y));
    win::test::MouseUp(win::test::ScreenPoint(tree, middle.x, middle.y));
    win::test::PumpUntilIdle();
    // The list holds exactly one entry, so neither the cancelled press nor the second one sent a
    // command too many.
    EXPECT_EQ(counter.commands, std::vector<int>{Tree::kNewCategoryCommand});
    // Released here, because the fixture's TearDown comes after `counter`, the tree's parent and
    // owner, has gone out of scope.
    control.reset();
    counter.DestroyWindow();
}

namespace
{
// Answers the create dialog once it is active: the radio button of the
// case clicked, then OK.
int chosenRadio = 0;
// Empty means that no dialog has been answered yet. A case clears it before installing the hook,
// or the hook would leave the dialog waiting.
std::u16string answeredDialog;
// Kept outside the test because the hook procedure takes no argument through which a test could
// hand it its data.
HHOOK createHook = nullptr;
LRESULT AnswerCreateDialog(int code, WPARAM wParam, LPARAM lParam)
{
    // A window can be activated more than once, so the stored title keeps the dialog from being
    // answered a second time.
    if (code == HCBT_ACTIVATE && answeredDialog.empty())
    {
        HWND dialog = reinterpret_cast<HWND>(wParam);
        WCHAR title[64] = {};
        GetWindowTextW(dialog, title, 64);
        // Other windows activated on the way are let through untouched.
        if (std::u16string(title) == u"New Category")
        {
            answeredDialog = title;
            // Posted, not sent: the hook runs while the dialog is still being activated. The two
            // messages wait in the queue and arrive in this order, so the radio button is set
            // before OK closes the dialog.
            PostMessageW(GetDlgItem(dialog, chosenRadio), BM_CLICK, 0, 0);
            PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        }
    }
    return CallNextHookEx(createHook, code, wParam, lParam);
}
} // namespace

// The pane's new category, with a category selected in its tree: a new
// top-level category goes to the top level, in the catalog and in the tree
// (below the categories heading, not below the selected category); a
// subcategory goes below the selected one, which opens to show it. Its
// default name is "New Person" below the people root, "New Category"
// elsewhere. A second connection reads where the catalog put it.
TEST_F(ACategoryTreeCtrl, thePanesNewCategoryGoesWhereTheDialogChose)
{
    struct Case
    {
        int radio;
        bool topLevel;
        const char16_t* selected;
        const char16_t* name;
    };
    // The same catalog serves all three cases, so a category made in one is still there in the
    // next. The first puts its "New Category" at the top level and the second puts one below Lake,
    // so the equal names do not meet.
    const Case cases[] = {
        {CCategoryCreateDlg::kNewRootRadio, true, u"Lake", u"New Category"},
        {CCategoryCreateDlg::kSubcategoryRadio, false, u"Lake", u"New Category"},
        {CCategoryCreateDlg::kSubcategoryRadio, false, u"People", u"New Person"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.topLevel ? "a new top-level category from " : "a subcategory of ") +
                     win32::Utf16ToUtf8(c.selected));
        COptions store{CString(kProductKeyPath)};
        HostBrowserFake browser(&store);
        browser.dataManager = dm.get();
        CCategoryTreeBar bar(&browser);
        ASSERT_TRUE(bar.Create(u"Categories", &parent, CRect(0, 0, 240, 500), CCategoryTreeBar::kPaneId,
                               WS_CHILD | WS_VISIBLE));
        ASSERT_TRUE(bar.CreateContents() || bar.GetTree());
        browse::CCategoryTreeCtrl* pane = bar.GetTree();
        ASSERT_NE(pane, nullptr);
        win::test::PumpUntilIdle();
        CCategoryTree* shown = pane->GetCategoryTree();
        // Despite its name this is the selected category of the case, which is People in the
        // third.
        CCategoryTree::CCategoryTreeNode* lakeNode = nullptr;
        {
            std::lock_guard<std::mutex> held(shown->GetLock());
            lakeNode = shown->FindByName(shown->GetRootNode(), c.selected, /*recurse=*/TRUE);
        }
        ASSERT_NE(lakeNode, nullptr);
        HTREEITEM lake = pane->GetCategoryItem(lakeNode);
        ASSERT_NE(lake, nullptr);
        // Moves the caret without marking the item, and the caret is what a new subcategory is
        // placed by.
        pane->SelectItem(lake);
        win::test::PumpUntilIdle();

        chosenRadio = c.radio;
        answeredDialog.clear();
        // Hooks this thread alone, which is the one that runs the dialog.
        createHook = SetWindowsHookExW(WH_CBT, AnswerCreateDialog, nullptr, GetCurrentThreadId());
        ASSERT_NE(createHook, nullptr);
        // Returns once the hook has answered the dialog. The result is checked after the hook is
        // removed, so a failure cannot leave it installed.
        const BOOL made = bar.NewCategory();
        UnhookWindowsHookEx(createHook);
        EXPECT_EQ(answeredDialog, u"New Category");
        ASSERT_TRUE(made);

        CCategoryTree::CCategoryTreeNode* node = nullptr;
        {
            std::lock_guard<std::mutex> held(shown->GetLock());
            // Null as the parent searches the top level. A category put below the selected one by
            // mistake would not be found there.
            node = shown->FindChild(c.topLevel ? nullptr : lakeNode, c.name);
        }
        ASSERT_NE(node, nullptr) << "the category below the parent chosen";
        HTREEITEM item = pane->GetCategoryItem(node);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(pane->GetParentItem(item), c.topLevel ? pane->GetCategoriesHeading() : lake);
        EXPECT_EQ(pane->GetSelectedItem(), item) << "the caret on it";
        EXPECT_FALSE(pane->IsItemSelected(item)) << "not marked: the browser's filter stays";
        // Its siblings in the tree stay in name order.
        std::vector<std::string> siblings;
        for (HTREEITEM i = pane->GetChildItem(pane->GetParentItem(item)); i; i = pane->GetNextSiblingItem(i))
            siblings.push_back(N(pane->GetItemLabel(i)));
        // The catalog starts with four roots, so a new one makes at least five; below a category
        // the new one may be the only child.
        EXPECT_GE(siblings.size(), c.topLevel ? 5u : 1u);
        // Compared without regard to case, as the tree sorts. Names that differ in case alone
        // count as ordered.
        EXPECT_TRUE(std::is_sorted(siblings.begin(), siblings.end(), [](const std::string& a, const std::string& b) {
            return _stricmp(a.c_str(), b.c_str()) < 0;
        }));

        // A connection of its own reads the record, so the checks below see what was stored and
        // not what the pane's model has in memory.
        CDBConnectionCore second;
        ASSERT_EQ(second.Connect(W(files.Path("catalog")).c_str(), CDBConnectionCore::ACCESS_READ_ONLY), DB_OK);
        CDBCategoryRec record;
        ASSERT_EQ(second.GetCategoryInterface()->GetCategoryInfo(node->GetCategory()->GetID(), &record), DB_OK);
        EXPECT_EQ(N(record.NAME), win32::Utf16ToUtf8(c.name));
        if (!c.topLevel)
            EXPECT_TRUE(pane->GetItemState(lake, TVIS_EXPANDED) & TVIS_EXPANDED) << "the parent opened";
        // A parent id of 0 is how the catalog records a top-level category.
        EXPECT_EQ(record.PRNT_ID, c.topLevel ? 0 : lakeNode->GetCategory()->GetID());
        if (c.topLevel)
            EXPECT_NE(record.CAT_ROOTID, lakeNode->GetCategory()->GetRootID()) << "a root of its own";
        else
            EXPECT_EQ(record.CAT_ROOTID, lakeNode->GetCategory()->GetRootID());
        bar.DestroyWindow();
        win::test::PumpUntilIdle();
    }
}

// With the metadata feature the pane shows the metadata heading; a field
// of all fields moves into the commonly used group by 12241 and one of
// that group out of it by 12243 (its marked value unmarked, the browser's
// filter told); the options keep the group, and the pane of the next start
// shows it so.
TEST_F(ACategoryTreeCtrl, thePanesFieldCommandsMoveAFieldIntoAndOutOfTheCommonlyUsedGroup)
{
    // Shared by both panes of this test, so the second one starts from the options the first one
    // left.
    COptions store{CString(kProductKeyPath)};
    // Sorted by id, so the comparison tests which fields the group holds and not the order they
    // are shown in. Children that are not fields are skipped.
    const auto commonIds = [&](browse::CCategoryTreeCtrl& tree) {
        std::vector<int> ids;
        for (HTREEITEM i = tree.GetChildItem(tree.GetCommonlyUsedGroup()); i; i = tree.GetNextSiblingItem(i))
            if (CMetadataFieldNode* field = tree.GetFieldNode(i))
                ids.push_back(field->GetFieldId());
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    const auto storedIds = [&] {
        std::vector<int> ids;
        // The bytes are copied out under the lock, which ends with this statement; decoding then
        // works on the copy.
        const std::vector<BYTE> bytes = store.GetCategoryTreeOptions().Lock()->GetCommonlyUsed();
        for (const CommonlyUsedRecord& r : DecodeCommonlyUsed(bytes.data(), bytes.size()))
            ids.push_back(r.fieldId);
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    const auto pane = [&](const std::function<void(CCategoryTreeBar&, browse::CCategoryTreeCtrl&, int& searches)>& use) {
        HostBrowserFake browser(&store);
        browser.dataManager = dm.get();
        CCategoryTreeBar bar(&browser);
        int searches = 0;
        bar.SetFilterTarget([&](const CategoryListFilter&) { ++searches; });
        ASSERT_TRUE(bar.Create(u"Categories", &parent, CRect(0, 0, 240, 500), CCategoryTreeBar::kPaneId,
                               WS_CHILD | WS_VISIBLE));
        ASSERT_TRUE(bar.CreateContents() || bar.GetTree());
        browse::CCategoryTreeCtrl* tree = bar.GetTree();
        ASSERT_NE(tree, nullptr);
        ASSERT_NE(tree->GetMetadataHeading(), nullptr);
        ASSERT_NE(tree->GetCommonlyUsedGroup(), nullptr);
        win::test::PumpUntilIdle();
        use(bar, *tree, searches);
        bar.DestroyWindow();
        win::test::PumpUntilIdle();
    };
    // The ids the group starts with when nothing is stored yet. Adding 54 makes ten of these nine,
    // and taking out 43 leaves nine again.
    const std::vector<int> defaults{8, 17, 22, 43, 69, 70, 73, 89, 364};
    constexpr int kAdded = 54;    // of all fields, not commonly used
    constexpr int kFileType = 43; // commonly used, its values the decoders' file types
    std::vector<int> added = defaults;
    added.push_back(kAdded);
    std::sort(added.begin(), added.end());
    std::vector<int> left = added;
    left.erase(std::find(left.begin(), left.end(), kFileType));
    pane([&](CCategoryTreeBar&, browse::CCategoryTreeCtrl& tree, int& searches) {
        EXPECT_EQ(commonIds(tree), defaults);
        // The field of all fields, as the user right-clicks it.
        HTREEITEM all = tree.GetNextSiblingItem(tree.GetCommonlyUsedGroup());
        HTREEITEM field = tree.GetChildItem(all);
        // Passes over items that have no field node; the loop ends with null when the field is not
        // in the list.
        while (field && (!tree.GetFieldNode(field) || tree.GetFieldNode(field)->GetFieldId() != kAdded))
            field = tree.GetNextSiblingItem(field);
        ASSERT_NE(field, nullptr);
        // The drop highlight stands in for the right click: the command acts on the highlighted
        // item, not on the caret or the marks.
        tree.SendMessage(TVM_SELECTITEM, TVGN_DROPHILITE, reinterpret_cast<LPARAM>(field));
        EXPECT_FALSE(tree.CanRunCategoryCommand(browse::CCategoryTreeCtrl::kCommandRemoveCommonlyUsed))
            << "a field of all fields cannot leave the group";
        ASSERT_TRUE(tree.RunCategoryCommand(browse::CCategoryTreeCtrl::kCommandAddCommonlyUsed));
        EXPECT_EQ(commonIds(tree), added);
        EXPECT_EQ(storedIds(), added);

        // A file type of field 43 marked, then the field taken out of the group.
        HTREEITEM fileType = tree.GetChildItem(tree.GetCommonlyUsedGroup());
        while (fileType && (!tree.GetFieldNode(fileType) || tree.GetFieldNode(fileType)->GetFieldId() != kFileType))
            fileType = tree.GetNextSiblingItem(fileType);
        ASSERT_NE(fileType, nullptr);
        HTREEITEM value = tree.GetChildItem(fileType);
        ASSERT_NE(value, nullptr) << "the decoders' file types";
        tree.AddToSelection(value);
        // Set back after the value is marked, so that the one search expected below can only come
        // from taking the field out.
        searches = 0;
        tree.SendMessage(TVM_SELECTITEM, TVGN_DROPHILITE, reinterpret_cast<LPARAM>(fileType));
        ASSERT_TRUE(tree.RunCategoryCommand(browse::CCategoryTreeCtrl::kCommandRemoveCommonlyUsed));
        // Taking the field out touches this group alone of the two lists checked; the options are
        // compared with the same ids further down.
        EXPECT_EQ(commonIds(tree), left);
        std::vector<HTREEITEM> marked;
        tree.GetSelectedItems(marked);
        EXPECT_TRUE(marked.empty()) << "its value left the marks";
        EXPECT_EQ(searches, 1) << "the browser's filter follows";
        EXPECT_EQ(storedIds(), left);
    });
    // The next start's pane.
    pane([&](CCategoryTreeBar&, browse::CCategoryTreeCtrl& tree, int&) { EXPECT_EQ(commonIds(tree), left); });
}


// A plain function, because the source of the names is passed as a function pointer and cannot
// carry captured data.
std::vector<std::u16string> TwoSavedSearches() { return {u"Coast Walks", u"Alps 2024"}; }

// A saved search to be shown in the category pane (kind 48, action 6, as
// the search pane sends it) is marked there alone by its name in any letter
// case, and the browser filters by it; a name no saved search bears marks
// nothing and filters nothing.
// A category pane of a browser whose saved searches are those `names`
// answers (the source is put back when it goes).
struct SavedSearchesPane
{
    SavedSearchesPane(std::vector<std::u16string> (*names)(), CDataManager* data, CWnd& parent)
        : browser(&store), bar(&browser)
    {
        // Set before the pane is created, so the names are there when the tree is first filled.
        SetSavedSearchNamesSource(names);
        browser.dataManager = data;
        // A constructor cannot use the fatal assertions, so the outcome is kept for the test to
        // assert.
        made = bar.Create(u"Categories", &parent, CRect(0, 0, 240, 500), CCategoryTreeBar::kPaneId,
                          WS_CHILD | WS_VISIBLE) &&
               (bar.CreateContents() || bar.GetTree());
    }
    ~SavedSearchesPane()
    {
        // The window goes first, while the source of the names is still in place.
        bar.DestroyWindow();
        SetSavedSearchNamesSource(nullptr);
    }
    // The order of these members matters: the browser is built on the store and the pane on the
    // browser, and they are destroyed the other way round.
    COptions store{CString(kProductKeyPath)};
    HostBrowserFake browser;
    CCategoryTreeBar bar;
    bool made = false;
};

TEST_F(ACategoryTreeCtrl, thePaneMarksTheSavedSearchToBeShownThereByItsNameInAnyCase)
{
    SavedSearchesPane pane(&TwoSavedSearches, dm.get(), parent);
    ASSERT_TRUE(pane.made);
    CCategoryTreeBar& bar = pane.bar;
    HostBrowserFake& browser = pane.browser;
    Tree* tree = bar.GetTree();
    ASSERT_NE(tree, nullptr);
    std::vector<CategoryListFilter> filters;
    // Set once the pane exists, and each later count assumes that this list starts empty.
    bar.SetFilterTarget([&](const CategoryListFilter& filter) { filters.push_back(filter); });
    win::test::PumpUntilIdle();
    // Keyed by the name as it was saved, so that a test can compare the tree's items by name.
    std::map<std::string, HTREEITEM> saved;
    for (const auto& [special, item] : tree->GetSpecialItems())
        if (special->GetKind() == kItemSavedSearch)
            saved[N(special->GetName())] = item;
    ASSERT_EQ(saved.size(), 2u) << "the saved searches under their heading";
    auto marked = [&] {
        std::vector<HTREEITEM> items;
        tree->GetSelectedItems(items);
        return items;
    };
    // Sends the notice through the browser, the way another pane would, instead of calling the
    // tree.
    auto show = [&](const char16_t* name) {
        SavedSearchUT notice;
        notice.action = SavedSearchUT::kShowInTree;
        notice.name = CString(name);
        browser.Notify(&notice);
        win::test::PumpUntilIdle();
    };
    show(u"coast WALKS");
    EXPECT_EQ(marked(), std::vector<HTREEITEM>{saved["Coast Walks"]});
    ASSERT_EQ(filters.size(), 1u);
    // The filter carries the name as it was saved, not in the letter case of the notice.
    EXPECT_EQ(filters.back().savedSearches, std::vector<std::u16string>{u"Coast Walks"});
    show(u"ALPS 2024");
    EXPECT_EQ(marked(), std::vector<HTREEITEM>{saved["Alps 2024"]}) << "alone";
    ASSERT_EQ(filters.size(), 2u);
    EXPECT_EQ(filters.back().savedSearches, std::vector<std::u16string>{u"Alps 2024"});
    // The beginning of "Coast Walks" but not the whole name, so it must not match; the earlier
    // mark and the filter count stay as they were.
    show(u"Coast");
    EXPECT_EQ(marked(), std::vector<HTREEITEM>{saved["Alps 2024"]}) << "no saved search of that name";
    EXPECT_EQ(filters.size(), 2u) << "and no search";
}
} // namespace category_pane_test

namespace category_pane_test
{
// The source is a bare function pointer, so the names a test changes while the pane is open live
// in this static.
std::vector<std::u16string>& SavedNow()
{
    static std::vector<std::u16string> names;
    return names;
}
std::vector<std::u16string> SavedSearchesNow() { return SavedNow(); }

// With no saved search the heading holds the hint line (21511, a click
// sends 21476 to the tree), so it opens as the options keep it; the first
// search saved later (kind 48, action 1) takes the hint's place under the
// heading, which stays open.
TEST_F(ACategoryTreeCtrl, theSavedSearchesHeadingHoldsTheHintUntilTheFirstSearchIsSavedAndStaysOpen)
{
    // The static keeps its value between tests, and this one has to begin without saved searches.
    SavedNow().clear();
    SavedSearchesPane pane(&SavedSearchesNow, dm.get(), parent);
    ASSERT_TRUE(pane.made);
    HostBrowserFake& browser = pane.browser;
    Tree* tree = pane.bar.GetTree();
    ASSERT_NE(tree, nullptr);
    win::test::PumpUntilIdle();
    const HTREEITEM heading = tree->GetSavedSearchesHeading();
    ASSERT_NE(heading, nullptr);
    // Reads each child's item data as a special item, which holds for the children of this
    // heading: the hint and the saved searches both derive from that type.
    const auto children = [&] {
        std::vector<const CCategoryTreeBaseItem*> items;
        for (HTREEITEM child = tree->GetChildItem(heading); child; child = tree->GetNextSiblingItem(child))
            items.push_back(reinterpret_cast<const CCategoryTreeBaseItem*>(tree->GetItemData(child)));
        return items;
    };
    ASSERT_EQ(children().size(), 1u);
    // The kind is asserted before the cast below, which would be wrong for another kind of item.
    ASSERT_EQ(children()[0]->GetKind(), kItemClickableHint);
    const auto* hint = static_cast<const CCategoryTreeClickableTextItem*>(children()[0]);
    WCHAR text[256] = {};
    // The expected text comes from the program's resources, so the test follows a change of
    // wording. A result of 0 would mean that the string does not exist.
    ASSERT_GT(LoadStringW(AfxGetResourceHandle(), 21511, text, 256), 0);
    EXPECT_EQ(std::u16string(hint->GetName().GetString()), std::u16string(text));
    EXPECT_EQ(hint->GetCommand(), Tree::kNewSavedSearchCommand);
    // A click on the hint sends its command to the tree itself and not to the pane.
    EXPECT_EQ(hint->GetTarget(), tree->GetSafeHwnd());
    tree->Expand(heading, TVE_EXPAND);
    ASSERT_TRUE(tree->GetItemState(heading, TVIS_EXPANDED) & TVIS_EXPANDED) << "the hint gives it something to open";

    // The saved-search folder's names become `names`; the pane hears `action`.
    const auto savedSearchesBecome = [&](std::vector<std::u16string> names, int action) {
        // The new names are in place before the notice, because the tree reads them again when it
        // hears of the change.
        SavedNow() = std::move(names);
        SavedSearchUT notice;
        notice.action = action;
        notice.name = CString(u"Not rated");
        browser.Notify(&notice);
        win::test::PumpUntilIdle();
    };
    savedSearchesBecome({u"Not rated"}, SavedSearchUT::kCreated);
    // Still one child: the saved search has replaced the hint and not joined it.
    ASSERT_EQ(children().size(), 1u);
    EXPECT_EQ(children()[0]->GetKind(), kItemSavedSearch);
    EXPECT_EQ(std::u16string(children()[0]->GetName().GetString()), u"Not rated");
    // The heading's sole child was exchanged, and the open state has to survive that.
    EXPECT_TRUE(tree->GetItemState(heading, TVIS_EXPANDED) & TVIS_EXPANDED) << "the saved search shows";

    savedSearchesBecome({}, SavedSearchUT::kDeleted);
    // With the last saved search gone the heading again holds exactly one child, so it does not
    // become empty.
    ASSERT_EQ(children().size(), 1u);
    EXPECT_EQ(children()[0]->GetKind(), kItemClickableHint) << "the hint comes back";
}
} // namespace category_pane_test
