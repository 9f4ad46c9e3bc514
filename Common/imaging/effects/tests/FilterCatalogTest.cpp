// The edit-mode filter catalogue: key names both ways, the categories'
// entries, formats and filters as tables, lookups by title and key, and
// every title found in the English language library.
#include "Common/imaging/effects/FilterCatalog.h"

#include "Common/imaging/ArtisticFilters.h"
#include "Common/imaging/CloudEffects.h"
#include "Common/imaging/DistortionEffects.h"
#include "Common/imaging/Negative.h"
#include "Common/imaging/PointToneFilters.h"
#include "Common/imaging/StainedGlass.h"
#include "Common/imaging/effects/WavesWaterDrops.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Resource.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace filter_catalog_test {

namespace
{
// The English library as the resource handle for the length of a test.
class EnglishTexts
{
public:
    // The old handle is saved before the new one is set, and the destructor puts it back even when
    // a failed ASSERT leaves the test early. Declare the object before building a catalogue: the
    // tests compare its titles with strings read through this handle.
    EnglishTexts() : previous(AfxGetResourceHandle())
    {
        texts = win::LoadResourceModule(LUMIO_MAIN_RESOURCES);
        AfxSetResourceHandle(texts);
    }
    ~EnglishTexts() { AfxSetResourceHandle(previous); }
    HINSTANCE texts = nullptr;

private:
    HINSTANCE previous;
};

// Reads a string through the current resource handle, so an EnglishTexts must be alive. A missing
// id makes LoadStringW return 0 and gives an empty string rather than a failure. The buffer holds
// 259 characters and the terminator; longer strings are cut.
std::u16string Text(int id)
{
    WCHAR text[260] = {};
    const int n = LoadStringW(AfxGetResourceHandle(), UINT(id), text, 260);
    return std::u16string(text, n > 0 ? size_t(n) : 0);
}
} // namespace

TEST(TheCategoryKeyNames, readBothWaysWithTheirExactCase)
{
    // -1 stands for a name that is not found, be it the wrong case, as in "color", or the empty
    // string.
    const struct
    {
        const char16_t* text;
        int number;
    } cases[] = {{u"COLOR", 0},      {u"color", -1},          {u"DEVELOP", 25},   {u"BORDERS", 24},
                 {u"LCE", 22},       {u"EFFECTS_COLOR", 15},  {u"", -1},          {u"DISTORTCORRECT", 20},
                 {u"Artistic", -1},  {u"ARTISTIC", 12},       {u"HEALING_BRUSH", 19}};
    for (const auto& c : cases)
        EXPECT_EQ(ParseCategoryName(c.text), c.number) << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
    // 21 is a gap in the key names, though the catalogue does hold a category 21; 26 and -1 lie
    // just past the two ends of the range.
    EXPECT_EQ(GetCategoryName(21), nullptr);
    EXPECT_EQ(GetCategoryName(26), nullptr);
    EXPECT_EQ(GetCategoryName(-1), nullptr);
    // Number to name and back also proves the names distinct: if two numbers shared one, the parse
    // could return just one of them and the other would fail. 21 is skipped because its name is a
    // null pointer.
    for (int i = 0; i <= 25; ++i)
        if (i != 21)
            EXPECT_EQ(ParseCategoryName(GetCategoryName(i)), i);
}

TEST(TheFilterCatalog, holdsEachCategorysEntriesFormatsAndFilters)
{
    EnglishTexts english;
    ASSERT_NE(english.texts, nullptr);
    CFilterCatalog catalog;
    catalog.BuildAll();
    const struct
    {
        // A titleId of 0, as for category 15, means the title is the key name itself and not a
        // library string.
        int number, titleId, entries, remembersTab;
    } categories[] = {{0, 26625, 7, 0},  {1, 26069, 1, 0},  {2, 26620, 4, 0},  {3, 26626, 3, 0},  {4, 26622, 3, 1},
                      {5, 26624, 1, 0},  {6, 26628, 2, 0},  {7, 26627, 1, 0},  {8, 26621, 1, 0},  {9, 26623, 1, 0},
                      {10, 26651, 1, 0}, {11, 26791, 10, 1}, {12, 26794, 15, 1}, {13, 26802, 3, 1}, {14, 26803, 1, 1},
                      {15, 0, 4, 1},     {16, 26810, 1, 1}, {17, 26942, 5, 1}, {18, 26943, 4, 1}, {19, 26958, 1, 0},
                      {20, 26892, 2, 0}, {21, 26976, 1, 0}, {22, 26760, 1, 1}, {23, 26986, 1, 0}, {24, 27255, 2, 0}};
    for (const auto& c : categories)
    {
        FilterCategory* category = catalog.GetCategory(c.number);
        ASSERT_NE(category, nullptr);
        EXPECT_EQ(category->type, c.number);
        EXPECT_EQ(category->entryCount, c.entries) << c.number;
        EXPECT_EQ(category->remembersTab, c.remembersTab) << c.number;
        EXPECT_EQ(category->title, c.titleId ? Text(c.titleId) : u"EFFECTS_COLOR") << c.number;
        // The comparison above would also hold if the id were missing and both sides empty, so the
        // title is checked for content too.
        EXPECT_FALSE(category->title.empty()) << c.number << ": its title is in the library";
        for (int i = 0; i < category->entryCount; ++i)
        {
            const FilterEntry* e = category->GetEntry(i);
            // Two of category 0's seven entries are placeholders: they count in entryCount but
            // have neither title nor category name. Category 5's entry lacks just the title.
            const bool emptySlot = c.number == 0 && (i == 4 || i == 5);
            EXPECT_EQ(e->categoryName, emptySlot ? u"" : category->title);
            EXPECT_EQ(e->needsHostPermission, 0);
            EXPECT_EQ(e->unavailable, 0);
            // Every title but category 5's (number -1) and category 0's two empty slots is found.
            const bool untitled = c.number == 5 || emptySlot;
            EXPECT_EQ(e->title.empty(), untitled) << c.number << " entry " << i;
        }
    }
    EXPECT_EQ(catalog.GetCategory(25), nullptr) << "the develop category is not part of the catalogue";

    // Category 0: slots 4 and 5 carry no title and no formats; slot 6 is entry 6.
    FilterCategory* colour = catalog.GetCategory(0);
    EXPECT_EQ(colour->GetEntry(4)->formatCount, 0);
    EXPECT_EQ(colour->GetEntry(5)->formatCount, 0);
    // The empty slots still take up numbers, so the entry after them has index 6, not 4. The
    // lookup returns the catalogue's own record, hence the comparison of pointers.
    EXPECT_EQ(colour->GetEntry(6)->index, 6);
    EXPECT_EQ(colour->GetEntry(6)->title, Text(26129));
    EXPECT_EQ(colour->FindEntryByIndex(6), colour->GetEntry(6));
    EXPECT_EQ(colour->CountAvailable(7, false), 7);
    EXPECT_EQ(colour->CountAvailable(3, true), 3);

    // Entries with filters, by category and slot, and their icons' numbers.
    const struct
    {
        int category, slot, iconId;
        const std::type_info& filter;
    } filters[] = {{11, 1, 26137, typeid(CBulge)},         {11, 7, 27020, typeid(CWaves)},
                   {11, 8, 27023, typeid(CRadialWaves)},   {11, 9, 27030, typeid(CShear)},
                   {12, 10, 27017, typeid(CWeave)},        {12, 11, 27021, typeid(CStainedGlass)},
                   {12, 13, 27019, typeid(CThreshold)},    {15, 2, 26158, typeid(CNegative)},
                   {17, 1, 27029, typeid(CWaterDrops)},    {17, 4, 27026, typeid(COld)},
                   {18, 0, 26141, typeid(CDauber)}};
    // The loop over the table visits just the listed slots. Counting the filters of the whole
    // catalogue and comparing with the table's 11 rows catches a filter added to an unlisted slot.
    int withFilters = 0;
    for (int c = 0; c < kCatalogCategories; ++c)
        for (int i = 0; i < catalog.GetCategory(c)->entryCount; ++i)
            withFilters += catalog.GetCategory(c)->GetEntry(i)->filter != nullptr;
    EXPECT_EQ(withFilters, int(std::size(filters)));
    for (const auto& f : filters)
    {
        FilterEntry* e = catalog.GetCategory(f.category)->GetEntry(f.slot);
        ASSERT_NE(e->filter, nullptr) << f.category << "/" << f.slot;
        // typeid on the dereferenced pointer gives the object's dynamic class, so this asks for
        // the exact class; one derived from it would fail.
        EXPECT_EQ(typeid(*e->filter), f.filter);
        EXPECT_EQ(e->iconId, f.iconId);
        // The entry switches its filter's caching off and gives no picture.
        EXPECT_TRUE(e->ReleaseFilterCaches(CDIBPtr(), nullptr, nullptr).IsNull());
    }
    EXPECT_EQ(catalog.GetCategory(0)->GetEntry(0)->GetIcon(), nullptr) << "no icon number, no icon";
}

TEST(TheFilterCatalog, answersWhetherACategoryTakesAFormat)
{
    EnglishTexts english;
    CFilterCatalog catalog;
    catalog.BuildAll();
    const struct
    {
        int number, code;
        bool takes;
    } cases[] = {{25, PF_RGB24, false}, {-1, PF_RGB24, false}, {2, PF_GREY8, true},   {3, PF_GREY8, true},
                 {3, PF_GREY16, true},  {0, PF_GREY8, false},  {0, PF_RGB48, true},   {21, PF_RGB48, false},
                 {21, PF_RGB24, true},  {22, PF_GREY16, true}, {22, PF_PAL8, false},  {12, PF_PAL4, true},
                 {19, PF_GREY8, false}, {1, PF_GREY8, true},   {1, PF_GREY16, false}, {24, PF_RGB555, true}};
    for (const auto& c : cases)
        EXPECT_EQ(catalog.CategorySupportsFormat(c.number, c.code), c.takes) << c.number << " " << c.code;
    // Category 3 takes 8-bit grey through entries 1 and 2, not entry 0.
    FilterCategory* sharpness = catalog.GetCategory(3);
    // One accepting entry is enough for the category: entry 0 refuses PF_GREY8, entry 1 takes it,
    // and the table above expects true for {3, PF_GREY8}.
    EXPECT_FALSE(sharpness->GetEntry(0)->SupportsFormat(PF_GREY8));
    EXPECT_TRUE(sharpness->GetEntry(1)->SupportsFormat(PF_GREY8));
}

TEST(TheFilterCatalog, findsCategoriesIgnoringCaseAndEntriesByExactTitle)
{
    EnglishTexts english;
    CFilterCatalog catalog;
    catalog.BuildAll();
    // This lookup accepts "color", which ParseCategoryName turns down with -1, so the two are not
    // interchangeable.
    EXPECT_EQ(catalog.FindCategory(u"color"), catalog.GetCategory(0));
    EXPECT_EQ(catalog.FindCategory(u"effects_color"), catalog.GetCategory(15));
    EXPECT_EQ(catalog.FindCategory(Text(26794)), catalog.GetCategory(12)) << "by its title";
    EXPECT_EQ(catalog.FindCategory(u"NO SUCH GROUP"), nullptr);
    // "Mirror" is entry 0 of category 11 only; "Lighting" is category 22's title and its entry's.
    FilterEntry* mirror = catalog.FindEntryByTitle(Text(26726));
    ASSERT_NE(mirror, nullptr);
    EXPECT_EQ(mirror, catalog.GetCategory(11)->GetEntry(0));
    EXPECT_EQ(catalog.GetCategory(11)->FindEntry(u"mirror"), nullptr) << "titles compare with their case";
    // Two categories holding one title: the first in category order answers.
    FilterCategory twin;
    // BuildCategory fills a record that stands apart from the catalogue, which is how category 25
    // can be examined although GetCategory(25) is null. The title lookup can therefore return
    // category 21's entry but not twin's.
    CFilterCatalog::BuildCategory(twin, 25);
    ASSERT_EQ(twin.entryCount, 1);
    EXPECT_EQ(twin.GetEntry(0)->title, catalog.GetCategory(21)->GetEntry(0)->title);
    EXPECT_EQ(catalog.FindEntryByTitle(twin.GetEntry(0)->title), catalog.GetCategory(21)->GetEntry(0));
    // A number outside 0-25 leaves the record with its type and no entries.
    FilterCategory none;
    // The type is stored even for an unknown number, so entryCount, not type, tells whether
    // anything was built.
    CFilterCatalog::BuildCategory(none, 30);
    EXPECT_EQ(none.type, 30);
    EXPECT_EQ(none.entryCount, 0);
}

} // namespace filter_catalog_test
