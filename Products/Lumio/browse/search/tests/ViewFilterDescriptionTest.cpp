// The view filter's scope in words, with the program's own texts: folders,
// date ranges (whole years, months, days, hours on a 24-hour and a 12-hour
// clock, by the user's locale and by the calendar option), ratings, the
// special selections, categories matching any or all, metadata values, and
// the combined and search modes.
#include "Common/catalog/Category.h"
#include "Common/foundation/LocaleFormat.h"
#include "Common/items/DataManager.h"
#include "Platform/win32/Time.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/TreeOptions.h"
#include "Products/Lumio/app/tests/OptionsTestSupport.h"
#include "Products/Lumio/browse/CategoryTreeItems.h"
#include "Products/Lumio/browse/search/ViewFilter.h"
#include "ViewFilterTestSupport.h"
#include "Products/Lumio/browse/tests/HostBrowserFake.h"

#include <cstdlib>
#include <filesystem>

namespace viewfilterdescriptiontest
{
std::u16string W(const std::string& s) { return win32::Utf8ToUtf16(s); }
// A null buffer is turned into an empty text, so the conversion is not handed a null pointer.
std::string N(const CString& s) { return win32::Utf16ToUtf8(s.GetString() ? s.GetString() : u""); }

using viewfiltertest::FileTimeAt;
using viewfiltertest::Range;

// Gives each test a quiet filter on a fake host and four real folders. The tests set the filter's
// mode and contents, then compare the text it returns.
class ViewFilterDescription : public optionstest::OptionsTest
{
protected:
    void SetUp() override
    {
        // The base class goes first, since the folders below are made inside its directory.
        OptionsTest::SetUp();
        win::test::InitGui();
        data = std::make_unique<CDataManager>(u"", 0);
        data->Initialize();
        store = std::make_unique<COptions>(CString(kProductKeyPath));
        host = std::make_unique<browsetest::HostBrowserFake>(store.get());
        host->dataManager = data.get();
        filter = std::make_unique<CViewFilter>();
        filter->Init(ViewFilterInit{.browser = host.get(), .quiet = TRUE});
        for (const char* name : {"Alps", "Beach", "Home", "Work"})
            std::filesystem::create_directories(dir + "/" + name);
    }
    // Undoes the locale before the objects go. The environment belongs to the whole process, so a
    // locale left behind would reach the tests that follow.
    void TearDown() override
    {
        ::unsetenv("LC_ALL");
        // Unsetting the variable is not enough by itself; the regional settings are read again so
        // that they follow the environment.
        ReloadUserRegionalSettings();
        // The filter points to the host, and the host to the store and the data manager, so they
        // are released in that order.
        filter.reset();
        host.reset();
        store.reset();
        data.reset();
        OptionsTest::TearDown();
    }
    void Folders(std::initializer_list<const char*> names)
    {
        std::vector<std::u16string> paths;
        for (const char* name : names)
            paths.push_back(W(dir + "/" + name));
        filter->SetFolderPaths(paths);
    }
    void Locale(const char* name)
    {
        ::setenv("LC_ALL", name, 1);
        // The date and clock formats follow the new locale after this reload, so it has to come
        // before a text is asked for.
        ReloadUserRegionalSettings();
    }
    std::unique_ptr<CDataManager> data;
    std::unique_ptr<COptions> store;
    std::unique_ptr<browsetest::HostBrowserFake> host;
    std::unique_ptr<CViewFilter> filter;
};

TEST_F(ViewFilterDescription, namesFolderScopesByCountAndNamesUpToThree)
{
    struct Case
    {
        std::vector<const char*> folders;
        std::string text;
    };
    // Up to three folders are named, with "or" before the last; from four on the text gives just
    // the count.
    const Case cases[] = {
        {{"Alps", "Beach"}, "[2 folders: Alps or Beach]"},
        {{"Alps", "Beach", "Home"}, "[3 folders: Alps, Beach or Home]"},
        {{"Alps", "Beach", "Home", "Work"}, "[4 folders]"},
    };
    filter->SetMode(CViewFilter::kModeFolders);
    for (const Case& c : cases)
    {
        std::vector<std::u16string> paths;
        for (const char* name : c.folders)
            paths.push_back(W(dir + "/" + name));
        filter->SetFolderPaths(paths);
        // For several folders both functions give the same text. They part ways for a single
        // folder, as shown below.
        EXPECT_EQ(N(filter->GetDescription(nullptr)), c.text);
        EXPECT_EQ(N(filter->FormatFolderText()), c.text);
    }
    // One folder is its display name, with its own icon.
    Folders({"Beach"});
    // Starts at -1 so that the check for 0 or more proves that the call stored an icon.
    int icon = -1;
    EXPECT_EQ(N(filter->GetDescription(&icon)), "Beach");
    EXPECT_GE(icon, 0);
    // The folder piece by itself keeps its brackets and count even for one folder, unlike the
    // description above.
    EXPECT_EQ(N(filter->FormatFolderText()), "[1 folder: Beach]");
}

TEST_F(ViewFilterDescription, writesDateRangesAsWholeYearsMonthsDaysOrHoursByTheClock)
{
    struct Case
    {
        FILETIME start, end;
        std::string clock24, clock12;
    };
    // The text uses the largest unit that the range fills exactly, and one date when start and end
    // fall in the same unit. An end in hour 23 closes the day whether or not minutes are given.
    // Hours count as whole: an end at 16 reads 16:59 on the 24-hour clock but 4 PM on the other.
    const Case cases[] = {
        {FileTimeAt(2009, 1, 1, 0), FileTimeAt(2009, 12, 31, 23, 59, 59), "2009", "2009"},
        {FileTimeAt(2008, 1, 1, 0), FileTimeAt(2009, 12, 31, 23), "2008 - 2009", "2008 - 2009"},
        {FileTimeAt(2009, 3, 1, 0), FileTimeAt(2009, 4, 30, 23), "2009/03 - 2009/04", "2009/03 - 2009/04"},
        {FileTimeAt(2008, 2, 1, 0), FileTimeAt(2008, 2, 29, 23), "2008/02", "2008/02"},
        // 28 February is not the end of February 2008.
        {FileTimeAt(2008, 2, 1, 0), FileTimeAt(2008, 2, 28, 23), "2008/02/01 - 2008/02/28", "2008/02/01 - 2008/02/28"},
        {FileTimeAt(2009, 3, 5, 0), FileTimeAt(2009, 3, 5, 23), "2009/03/05", "2009/03/05"},
        {FileTimeAt(2009, 11, 25, 0), FileTimeAt(2009, 12, 2, 23), "2009/11/25 - 2009/12/02", "2009/11/25 - 2009/12/02"},
        {FileTimeAt(2009, 3, 5, 14), FileTimeAt(2009, 3, 5, 14, 59), "2009/03/05 14:00", "2009/03/05 2:00 PM"},
        {FileTimeAt(2009, 3, 5, 0), FileTimeAt(2009, 3, 5, 0, 30), "2009/03/05 00:00", "2009/03/05 12:00 AM"},
        {FileTimeAt(2009, 3, 5, 9), FileTimeAt(2009, 3, 5, 16), "2009/03/05 09:00 - 2009/03/05 16:59",
         "2009/03/05 9:00 AM - 2009/03/05 4 PM"},
    };
    filter->SetMode(CViewFilter::kModeCalendar);
    struct Clock
    {
        const char* locale;
        int option24;
        bool twentyFour;
    };
    // With the option at 0 the locale decides: 24 hours for German, 12 for US English. With the
    // option at 1, US English gets 24 hours too.
    const Clock clocks[] = {{"de_DE.UTF-8", 0, true}, {"en_US.UTF-8", 0, false}, {"en_US.UTF-8", 1, true}};
    for (const Clock& clock : clocks)
    {
        SCOPED_TRACE(testing::Message() << clock.locale << " option " << clock.option24);
        Locale(clock.locale);
        store->GetCalendarViewOptions().Lock()->use24HourClock = clock.option24;
        for (const Case& c : cases)
        {
            // Replacing, not adding, keeps exactly one range in the filter, which the fixed "1
            // date range" in the expected text depends on.
            filter->ReplaceDateRanges({Range(c.start, c.end)});
            EXPECT_EQ(N(filter->GetDescription(nullptr)),
                      "[1 date range: " + (clock.twentyFour ? c.clock24 : c.clock12) + "]");
        }
    }
    Locale("de_DE.UTF-8");
    // The ranges overlap, yet they are neither merged nor sorted: both are named in the order
    // given, joined by "or".
    filter->ReplaceDateRanges({Range(FileTimeAt(2009, 1, 1, 0), FileTimeAt(2009, 12, 31, 23)),
                               Range(FileTimeAt(2009, 3, 5, 0), FileTimeAt(2009, 3, 5, 23))});
    EXPECT_EQ(N(filter->FormatDateRangeText()), "[2 date ranges: 2009 or 2009/03/05]");
    filter->ReplaceDateRanges({});
    // No ranges give an empty text rather than a count of zero.
    EXPECT_EQ(N(filter->FormatDateRangeText()), "");
}

TEST_F(ViewFilterDescription, describesRatingsSelectionsCategoriesAndValues)
{
    CMetadataFieldNode field(CMetadataFieldNode::Options{.displayName = CString(u"Camera")});
    CMetadataValueNode canon(field, CString(u"Canon")), nikon(field, CString(u"Nikon"));
    const CCategory beach(CString(u"Beach"), 0, 1, 0), snow(CString(u"Snow"), 0, 2, 0), city(CString(u"City"), 0, 3, 0),
        lake(CString(u"Lake"), 0, 4, 0);
    struct Case
    {
        // As the rows show, 0x04 brings in the ratings, 0x10 puts metadata values in place of
        // categories, and 0x01, 0x02, 0x08 and 0x20 are the special selections.
        DWORD bits;
        std::vector<int> ratings;
        std::vector<const CCategory*> categories;
        std::vector<const CMetadataValueNode*> values;
        int matchAll;
        std::string text;
    };
    // Ratings are sorted before they are written, and 0 reads "not rated": {3, 0, 1} becomes "not
    // rated, 1 or 3". Pieces of different kinds are joined by "and", as in 0x05, which is 0x01
    // with 0x04.
    const Case cases[] = {
        {0x04, {3, 0, 1}, {}, {}, 0, "[pictures not rated, 1 or 3]"},
        {0x04, {4}, {}, {}, 0, "[Rating: 4]"},
        {0x04, {5, 2}, {}, {}, 0, "[Ratings: 2 or 5]"},
        {0x05, {2}, {}, {}, 0, "[Image well] and [Rating: 2]"},
        {0x01, {}, {}, {}, 0, "[Image well]"},
        {0x20, {}, {}, {}, 0, "[Waiting to be embedded]"},
        {0x02, {}, {}, {}, 0, "[pictures without categories]"},
        {0x08, {}, {}, {}, 0, "[tagged pictures]"},
        // The first special selection of image well, embed pending, uncategorised, tagged.
        {0x2A, {}, {}, {}, 0, "[Waiting to be embedded]"},
        {0x00, {}, {&beach}, {}, 0, "[1 category: Beach]"},
        {0x00, {}, {&beach, &snow}, {}, 0, "[any of 2 categories: Beach or Snow]"},
        {0x00, {}, {&beach, &snow, &city}, {}, 1, "[all of 3 categories: Beach, Snow and City]"},
        {0x00, {}, {&beach, &snow, &city, &lake}, {}, 0, "[any of 4 categories]"},
        {0x04, {1}, {&beach}, {}, 0, "[Rating: 1] and [1 category: Beach]"},
        {0x10, {}, {}, {&canon}, 0, "[Value: Camera is Canon]"},
        {0x10, {}, {}, {&canon, &nikon}, 0, "[2 values]"},
        // Values are described only while they replace the categories.
        {0x00, {}, {}, {&canon}, 0, ""},
    };
    filter->SetMode(CViewFilter::kModeOrganize);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // Each turn sets the bits, all three lists and the match option, so no piece of the
        // previous case is left in the filter.
        filter->SetCatBrowsingType(c.bits);
        filter->ReplaceRatings(c.ratings);
        filter->ReplaceCategories(c.categories);
        filter->ReplaceMetadataValues(c.values);
        // The choice between "any of" with "or" and "all of" with "and" comes from the category
        // tree options, not from the filter.
        store->GetCategoryTreeOptions().Lock()->matchAll = c.matchAll;
        EXPECT_EQ(N(filter->GetDescription(nullptr)), c.text);
    }
}

TEST_F(ViewFilterDescription, combinedAndSearchModesJoinTheirPieces)
{
    Locale("de_DE.UTF-8");
    const CCategory beach(CString(u"Beach"), 0, 1, 0);
    struct Case
    {
        DWORD mode;
        bool folders, categories, dates;
        std::string text;
    };
    // The low bits name the pieces, 1 for folders, 2 for categories and 4 for dates, and 0x10
    // marks the combined mode. So 0x13 is folders and categories, and 0x17 adds dates. 0x08 is the
    // search mode, whose text ignores the contents.
    const Case cases[] = {
        {0x10, false, false, false, "Selective browsing: nothing chosen yet"},
        {0x13, true, true, false, "Selective browsing: [1 folder: Alps] and [1 category: Beach]"},
        {0x17, true, true, true,
         "Selective browsing: [1 folder: Alps] and [1 category: Beach] and [1 date range: 2009]"},
        // Only the pieces whose bits are set.
        {0x12, true, true, true, "Selective browsing: [1 category: Beach]"},
        {0x08, true, true, true, "Search results"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        filter->SetMode(c.mode);
        // An empty list is passed when a case has no folders, which clears those of the case
        // before; categories and dates are handled the same way.
        filter->SetFolderPaths(c.folders ? std::vector<std::u16string>{W(dir + "/Alps")} : std::vector<std::u16string>{});
        filter->ReplaceCategories(c.categories ? std::vector<const CCategory*>{&beach} : std::vector<const CCategory*>{});
        filter->ReplaceDateRanges(c.dates ? std::vector<CCalendarDateRange>{Range(FileTimeAt(2009, 1, 1, 0), FileTimeAt(2009, 12, 31, 23))}
                                          : std::vector<CCalendarDateRange>{});
        EXPECT_EQ(N(filter->GetDescription(nullptr)), c.text);
    }
}
} // namespace viewfilterdescriptiontest
