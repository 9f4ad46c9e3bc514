/*
 * Builds the catalogue of filter categories and answers lookups in it by name, title, number and
 * pixel format. BuildAll calls BuildCategory for each number, which takes the fixed row from
 * RowOf, loads its texts, fills the entries and creates the filters that have a factory. The
 * constructor only allocates the category records, so building comes before any lookup. Lookups
 * are linear, the first match wins, and they return pointers into arrays the catalogue owns.
 * Rebuilding a category destroys its entries, so entry pointers taken earlier must be dropped.
 */
#include "Common/imaging/effects/FilterCatalog.h"

#include "Common/imaging/ArtisticFilters.h"
#include "Common/imaging/CloudEffects.h"
#include "Common/imaging/DistortionEffects.h"
#include "Common/imaging/Negative.h"
#include "Common/imaging/PointToneFilters.h"
#include "Common/imaging/StainedGlass.h"
#include "Common/imaging/effects/WavesWaterDrops.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/WideString.h"
#include "Platform/windows/Resource.h"

#include <algorithm>
#include <functional>

namespace
{
// Counts the terminator, so a longer resource text is cut to 259 characters.
constexpr int kTitleCapacity = 260;
// Any id of 0 or below makes LoadText return an empty text.
constexpr int kNoTitle = -1;
const char16_t kEffectsColorTitle[] = u"EFFECTS_COLOR";

// Indexed by category number, so the order is fixed and there must be an item for each number up
// to FILTER_CATEGORY_DEVELOP. Number 21 has no key: GetCategoryName returns null for it and
// ParseCategoryName passes over it.
const char16_t* const kKeyNames[] = {
    u"COLOR", u"SELECTIONS", u"EXPOSURE", u"SHARPNESS", u"NOISE", u"EFFECTS", u"ROTATE", u"RESIZE", u"REDEYE",
    u"CROP", u"BUBBLETEXT", u"DISTORT", u"ARTISTIC", u"EDGES", u"USER_DEFINED", u"EFFECTS_COLOR", u"LIGHT",
    u"NATURE", u"PAINTING", u"HEALING_BRUSH", u"DISTORTCORRECT", nullptr, u"LCE", u"WATERMARK", u"BORDERS",
    u"DEVELOP",
};

// The pixel-format sets of the entries.
enum class Formats
{
    AllTen,       // grey and palette 1, 4, 8 bits, RGB 5-5-5, RGB 24, RGB 48, grey 16
    Rgb,          // 40, 48
    RgbGrey8,     // 40, 48, 72
    RgbGrey16,    // 40, 48, 80
    Rgb24,        // 40
    GreyAndRgb,   // 72, 80, 40, 48
    None,         // an empty slot
};

// With Formats::None the entry gets no list, and a fresh entry then supports no format.
void ApplyFormats(FilterEntry& entry, Formats set)
{
    switch (set)
    {
    case Formats::AllTen:
        entry.SetFormats({PF_GREY1, PF_PAL1, PF_GREY4, PF_PAL4, PF_GREY8, PF_PAL8, PF_RGB555, PF_RGB24, PF_RGB48, PF_GREY16});
        break;
    case Formats::Rgb: entry.SetFormats({PF_RGB24, PF_RGB48}); break;
    case Formats::RgbGrey8: entry.SetFormats({PF_RGB24, PF_RGB48, PF_GREY8}); break;
    case Formats::RgbGrey16: entry.SetFormats({PF_RGB24, PF_RGB48, PF_GREY16}); break;
    case Formats::Rgb24: entry.SetFormats({PF_RGB24}); break;
    case Formats::GreyAndRgb: entry.SetFormats({PF_GREY8, PF_GREY16, PF_RGB24, PF_RGB48}); break;
    case Formats::None: break;
    }
}

using MakeFilter = std::function<CImageFilter*()>;
// Hands back a factory instead of a filter, so building a row in RowOf creates no filter objects;
// BuildCategory calls the factory and gives the result to the entry.
template <class F>
MakeFilter Make()
{
    return [] { return new F; };
}

struct EntryRow
{
    // Both the wanted slot in the category's array and the number FindEntryByIndex looks for.
    int index;
    int titleId;
    int iconId;
    Formats formats;
    // Empty for entries that get no filter object when the category is built.
    MakeFilter filter;
};

struct CategoryRow
{
    int titleId; // 0: the key text "EFFECTS_COLOR" is the title
    // Must be larger than the highest slot used, because BuildCategory allocates exactly this many
    // and writes to them unchecked. It may exceed the number of listed entries.
    int slots;
    std::vector<EntryRow> entries;
};

std::u16string LoadText(int id)
{
    if (id <= 0)
        return std::u16string();
    WCHAR text[kTitleCapacity] = {};
    // The length is 0 when the resource is missing, which gives an empty text rather than an
    // error.
    const int length = LoadStringW(AfxGetResourceHandle(), static_cast<UINT>(id), text, kTitleCapacity);
    return std::u16string(text, length > 0 ? static_cast<size_t>(length) : 0);
}

// The fixed table, one case for each category number, returned by value. A new category needs a
// case here as well as a key name, and its entries should be listed by rising index.
CategoryRow RowOf(int number)
{
    using F = Formats;
    switch (number)
    {
    case 0:
        return {26625, 7,
                {{0, 26635, 0, F::Rgb, nullptr},
                 {1, 26634, 0, F::Rgb, nullptr},
                 {2, 26636, 0, F::Rgb, nullptr},
                 {3, 26637, 0, F::Rgb24, nullptr},
                 {6, 26129, 0, F::Rgb, nullptr}}};
    case 1: return {26069, 1, {{0, 26070, 0, F::RgbGrey8, nullptr}}};
    case 2:
        return {26620, 4,
                {{0, 26633, 0, F::RgbGrey8, nullptr},
                 {1, 26632, 0, F::RgbGrey8, nullptr},
                 {2, 26631, 0, F::RgbGrey8, nullptr},
                 {3, 26790, 0, F::RgbGrey8, nullptr}}};
    case 3:
        return {26626, 3,
                {{0, 26626, 0, F::RgbGrey16, nullptr}, {1, 26630, 0, F::AllTen, nullptr}, {2, 26639, 0, F::AllTen, nullptr}}};
    case 4:
        return {26622, 3,
                {{0, 26650, 0, F::AllTen, nullptr}, {1, 26629, 0, F::AllTen, nullptr}, {2, 27099, 0, F::Rgb24, nullptr}}};
    // The single entry has no title, so it is found by position or index rather than by a title.
    case 5: return {26624, 1, {{0, kNoTitle, 0, F::AllTen, nullptr}}};
    case 6: return {26628, 2, {{0, 26628, 0, F::AllTen, nullptr}, {1, 26647, 0, F::AllTen, nullptr}}};
    case 7: return {26627, 1, {{0, 26627, 0, F::AllTen, nullptr}}};
    case 8: return {26621, 1, {{0, 26621, 0, F::Rgb, nullptr}}};
    case 9: return {26623, 1, {{0, 26623, 0, F::AllTen, nullptr}}};
    case 10: return {26651, 1, {{0, 26651, 0, F::Rgb, nullptr}}};
    case 11:
        return {26791, 10,
                {{0, 26726, 26135, F::AllTen, nullptr},
                 {1, 26744, 26137, F::AllTen, Make<CBulge>()},
                 {2, 26775, 26139, F::AllTen, nullptr},
                 {3, 26840, 26138, F::AllTen, nullptr},
                 {4, 26852, 26136, F::AllTen, nullptr},
                 {5, 26861, 26140, F::AllTen, nullptr},
                 {6, 26821, 26134, F::AllTen, nullptr},
                 {7, 26792, 27020, F::AllTen, Make<CWaves>()},
                 {8, 26793, 27023, F::AllTen, Make<CRadialWaves>()},
                 {9, 26888, 27030, F::AllTen, Make<CShear>()}}};
    case 12:
        return {26794, 15,
                {{0, 26781, 26143, F::AllTen, nullptr},
                 {1, 26788, 26144, F::AllTen, nullptr},
                 {2, 26748, 26145, F::AllTen, nullptr},
                 {3, 26738, 26153, F::AllTen, nullptr},
                 {4, 26766, 26146, F::AllTen, nullptr},
                 {5, 26845, 26148, F::AllTen, nullptr},
                 {6, 26730, 26142, F::AllTen, nullptr},
                 {7, 26856, 26149, F::AllTen, nullptr},
                 {8, 26826, 26150, F::AllTen, nullptr},
                 {9, 26752, 26151, F::AllTen, nullptr},
                 {10, 26883, 27017, F::AllTen, Make<CWeave>()},
                 {11, 26881, 27021, F::AllTen, Make<CStainedGlass>()},
                 {12, 26885, 27032, F::AllTen, nullptr},
                 {13, 26725, 27019, F::AllTen, Make<CThreshold>()},
                 {14, 26808, 26154, F::AllTen, nullptr}}};
    case 13:
        return {26802, 3,
                {{0, 26880, 27022, F::AllTen, nullptr}, {1, 26804, 26156, F::AllTen, nullptr}, {2, 26884, 27018, F::AllTen, nullptr}}};
    case 14: return {26803, 1, {{0, 26764, 26155, F::AllTen, nullptr}}};
    case 15:
        // BuildCategory picks the key text by the category number, not by this 0, so the two have
        // to be kept in step.
        return {0, 4,
                {{0, 26728, 26157, F::AllTen, nullptr},
                 {1, 26862, 26160, F::AllTen, nullptr},
                 {2, 26806, 26158, F::AllTen, Make<CNegative>()},
                 {3, 26807, 26159, F::AllTen, nullptr}}};
    case 16: return {26810, 1, {{0, 26734, 26161, F::AllTen, nullptr}}};
    case 17:
        return {26942, 5,
                {{0, 26878, 27028, F::AllTen, nullptr},
                 {1, 26916, 27029, F::AllTen, Make<CWaterDrops>()},
                 {2, 26882, 27033, F::AllTen, nullptr},
                 {3, 26889, 27025, F::AllTen, nullptr},
                 {4, 26890, 27026, F::AllTen, Make<COld>()}}};
    case 18:
        return {26943, 4,
                {{0, 26830, 26141, F::AllTen, Make<CDauber>()},
                 {1, 26836, 26147, F::AllTen, nullptr},
                 {2, 26809, 26152, F::AllTen, nullptr},
                 {3, 26886, 27027, F::AllTen, nullptr}}};
    case 19: return {26958, 1, {{0, 26958, 0, F::Rgb, nullptr}}};
    case 20: return {26892, 2, {{0, 26892, 0, F::AllTen, nullptr}, {1, 26870, 0, F::AllTen, nullptr}}};
    case 21:
    // Both numbers share one row and so one title, which means that FindCategory, given that
    // title, reaches 21 before 25.
    case 25: return {26976, 1, {{0, 26976, 0, F::Rgb24, nullptr}}};
    case 22: return {26760, 1, {{0, 26978, 0, F::GreyAndRgb, nullptr}}};
    case 23: return {26986, 1, {{0, 26986, 0, F::Rgb, nullptr}}};
    case 24: return {27255, 2, {{0, 27255, 0, F::AllTen, nullptr}, {1, 26891, 27024, F::AllTen, nullptr}}};
    // A number without a case gives a category with no slots.
    default: return {kNoTitle, 0, {}};
    }
}

bool RemembersTab(int number)
{
    // The middle test is a range, so renumbering a category into or out of it changes whether its
    // tab is remembered.
    return number == FILTER_CATEGORY_NOISE || (number >= FILTER_CATEGORY_DISTORT && number <= FILTER_CATEGORY_PAINTING) ||
           number == FILTER_CATEGORY_LCE;
}
} // namespace

const char16_t* GetCategoryName(int number)
{
    // The bound is the last key name, so a number outside the table gives null instead of a read
    // past the array.
    if (number < 0 || number > FILTER_CATEGORY_DEVELOP)
        return nullptr;
    return kKeyNames[number];
}

int ParseCategoryName(const std::u16string& text)
{
    // The match is exact and case-sensitive, unlike FindCategory. The null test must come first,
    // because comparing a string with a null pointer is undefined.
    for (int i = 0; i <= FILTER_CATEGORY_DEVELOP; ++i)
        if (kKeyNames[i] && text == kKeyNames[i])
            return i;
    return kNoCategory;
}

// ---- entries ----------------------------------------------------------------------------------------

void FilterEntry::Set(int entryIndex, int titleId, const std::u16string& category, int icon)
{
    // Covers only the number, icon id and texts; the formats and the filter are set separately by
    // BuildCategory.
    index = entryIndex;
    iconId = icon;
    categoryName = category;
    title = LoadText(titleId);
}

void FilterEntry::SetFormats(std::initializer_list<int> codes)
{
    // The count and the array must change together, since SupportsFormat searches exactly
    // formatCount items. A second call replaces the first list.
    formatCount = int(codes.size());
    formats = std::make_unique<int[]>(codes.size());
    std::copy(codes.begin(), codes.end(), formats.get());
}

bool FilterEntry::SupportsFormat(int code) const
{
    // An entry without a list, such as a skipped slot, answers false before the search touches the
    // null array.
    return formats && std::find(formats.get(), formats.get() + formatCount, code) != formats.get() + formatCount;
}

HICON FilterEntry::GetIcon()
{
    // Loaded on the first request and then kept. A failed load leaves the handle null, so the next
    // call tries again. Icons from LoadIconW are shared and need no DestroyIcon.
    if (iconId != 0 && !icon)
        icon = LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(iconId));
    return icon;
}

CDIBPtr FilterEntry::ReleaseFilterCaches(const CDIBPtr&, void*, void*)
{
    // Only turns the filter's caching off; the filter object stays, and the returned picture is
    // null in either case.
    if (filter)
        filter->EnableCaching(0);
    return CDIBPtr();
}

// ---- categories -------------------------------------------------------------------------------------

FilterEntry* FilterCategory::FindEntry(const std::u16string& text)
{
    // The comparison is exact, and an empty text matches the first slot without a title.
    for (int i = 0; i < entryCount; ++i)
        if (entries[size_t(i)].title == text)
            return &entries[size_t(i)];
    return nullptr;
}

FilterEntry* FilterCategory::FindEntryByIndex(int n)
{
    // Looks at the stored index, whereas GetEntry takes the position in the array. The two agree
    // as long as the table's indexes rise without repeats.
    for (int i = 0; i < entryCount; ++i)
        if (entries[size_t(i)].index == n)
            return &entries[size_t(i)];
    return nullptr;
}

FilterEntry* FilterCategory::GetEntry(int i)
{
    return i >= 0 && i < entryCount ? &entries[size_t(i)] : nullptr;
}

bool FilterCategory::SupportsFormat(int code) const
{
    // One supporting entry is enough for the whole category.
    for (int i = 0; i < entryCount; ++i)
        if (entries[size_t(i)].SupportsFormat(code))
            return true;
    return false;
}

int FilterCategory::CountAvailable(int count, bool includeFlagged) const
{
    int available = 0;
    // Looks at the first `count` slots at most: a count of 5 on 3 entries checks 3, and a negative
    // count gives 0. includeFlagged lifts only the host permission test; an entry marked
    // unavailable is not counted either way.
    for (int i = 0; i < std::min(count, entryCount); ++i)
    {
        const FilterEntry& e = entries[size_t(i)];
        if (e.unavailable == 0 && (includeFlagged || e.needsHostPermission == 0))
            ++available;
    }
    return available;
}

// ---- the catalogue ----------------------------------------------------------------------------------

CFilterCatalog::CFilterCatalog() : categories(std::make_unique<FilterCategory[]>(kCatalogCategories))
{
}

void CFilterCatalog::BuildAll()
{
    for (int i = 0; i < kCatalogCategories; ++i)
        BuildCategory(categories[size_t(i)], i);
}

void CFilterCatalog::BuildCategory(FilterCategory& record, int number)
{
    // Set before the range check, so a record with a number outside the table still carries that
    // number but has no entries.
    record.type = number;
    // Destroys the old entries together with the filters they own.
    record.entries.reset();
    record.entryCount = 0;
    if (number < 0 || number > FILTER_CATEGORY_DEVELOP)
        return;
    const CategoryRow row = RowOf(number);
    record.title = number == FILTER_CATEGORY_EFFECTS_COLOR ? std::u16string(kEffectsColorTitle) : LoadText(row.titleId);
    record.remembersTab = RemembersTab(number) ? 1 : 0;
    record.entries = std::make_unique<FilterEntry[]>(size_t(row.slots));
    record.entryCount = row.slots;
    // Slots the table names are filled in order; those it skips (category 0's 4 and 5) stay empty.
    int slot = 0;
    for (const EntryRow& e : row.entries)
    {
        // Moves forward to the entry's index but never back: indexes 0, 1, 2, 3, 6 land in slots
        // 0, 1, 2, 3, 6. A repeated index would take the next slot instead of overwriting the
        // previous entry.
        slot = std::max(slot, e.index);
        FilterEntry& entry = record.entries[size_t(slot)];
        entry.Set(e.index, e.titleId, record.title, e.iconId);
        ApplyFormats(entry, e.formats);
        // The entry takes ownership of the new filter and deletes it when the entry is destroyed
        // or its filter replaced.
        if (e.filter)
            entry.filter.reset(e.filter());
        ++slot;
    }
}

FilterCategory* CFilterCatalog::GetCategory(int i)
{
    return i >= 0 && i < kCatalogCategories ? &categories[size_t(i)] : nullptr;
}

FilterCategory* CFilterCatalog::FindCategory(const std::u16string& name)
{
    for (int i = 0; i < kCatalogCategories; ++i)
    {
        FilterCategory& c = categories[size_t(i)];
        const char16_t* key = GetCategoryName(c.type);
        // Either the loaded title or the fixed key may match, ignoring case. An empty title is
        // skipped so that an empty name does not find an untitled category, and a null key must
        // not reach _wcsicmp.
        if ((!c.title.empty() && _wcsicmp(c.title.c_str(), name.c_str()) == 0) || (key && _wcsicmp(key, name.c_str()) == 0))
            return &c;
    }
    return nullptr;
}

FilterEntry* CFilterCatalog::FindEntryByTitle(const std::u16string& title)
{
    // When two categories hold an entry with the same title, the one with the lower number is
    // returned.
    for (int i = 0; i < kCatalogCategories; ++i)
        if (FilterEntry* e = categories[size_t(i)].FindEntry(title))
            return e;
    return nullptr;
}

bool CFilterCatalog::CategorySupportsFormat(int number, int code) const
{
    // A number outside the catalogue counts as not supporting the format.
    if (number < 0 || number >= kCatalogCategories)
        return false;
    return categories[size_t(number)].SupportsFormat(code);
}
