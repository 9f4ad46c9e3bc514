// The catalogue edit mode lists its tools and filters from: 25 categories
// (numbered 0-24, each with its key name, title and whether its group dialog
// remembers the selected tab) and their entries (number, title, icon, the
// pixel formats it accepts and, for some effects, a filter object made with
// its defaults). Titles and icons are resources of the program's language
// library (AfxGetResourceHandle) by number.
//
// The edit engine makes one catalogue, builds it once and asks it whether a
// category takes a picture's format; the group dialogs find their category
// by title and an entry's availability by its title.
//
//     CFilterCatalog catalog;
//     catalog.BuildAll();
//     if (catalog.CategorySupportsFormat(ParseCategoryName(u"ARTISTIC"), PF_RGB24)) ...
#pragma once

#include "Common/imaging/ImageFilter.h"
#include "Platform/windows/Gdi.h"

#include <memory>
#include <string>
#include <vector>

// The category numbers (their key names beside them).
enum FilterCategoryNumber
{
    FILTER_CATEGORY_COLOR = 0,           // "COLOR"
    FILTER_CATEGORY_SELECTIONS = 1,      // "SELECTIONS"
    FILTER_CATEGORY_EXPOSURE = 2,        // "EXPOSURE"
    FILTER_CATEGORY_SHARPNESS = 3,       // "SHARPNESS"
    FILTER_CATEGORY_NOISE = 4,           // "NOISE"
    FILTER_CATEGORY_EFFECTS = 5,         // "EFFECTS"
    FILTER_CATEGORY_ROTATE = 6,          // "ROTATE"
    FILTER_CATEGORY_RESIZE = 7,          // "RESIZE"
    FILTER_CATEGORY_REDEYE = 8,          // "REDEYE"
    FILTER_CATEGORY_CROP = 9,            // "CROP"
    FILTER_CATEGORY_BUBBLETEXT = 10,     // "BUBBLETEXT"
    FILTER_CATEGORY_DISTORT = 11,        // "DISTORT"
    FILTER_CATEGORY_ARTISTIC = 12,       // "ARTISTIC"
    FILTER_CATEGORY_EDGES = 13,          // "EDGES"
    FILTER_CATEGORY_USER_DEFINED = 14,   // "USER_DEFINED"
    FILTER_CATEGORY_EFFECTS_COLOR = 15,  // "EFFECTS_COLOR"
    FILTER_CATEGORY_LIGHT = 16,          // "LIGHT"
    FILTER_CATEGORY_NATURE = 17,         // "NATURE"
    FILTER_CATEGORY_PAINTING = 18,       // "PAINTING"
    FILTER_CATEGORY_HEALING_BRUSH = 19,  // "HEALING_BRUSH"
    FILTER_CATEGORY_DISTORTCORRECT = 20, // "DISTORTCORRECT"
    FILTER_CATEGORY_UNNAMED = 21,        // no key name
    FILTER_CATEGORY_LCE = 22,            // "LCE"
    FILTER_CATEGORY_WATERMARK = 23,      // "WATERMARK"
    FILTER_CATEGORY_BORDERS = 24,        // "BORDERS"
    FILTER_CATEGORY_DEVELOP = 25,        // "DEVELOP", built only on its own
};
inline constexpr int kCatalogCategories = 25; // 0-24
inline constexpr int kNoCategory = -1;

// The key name of a category number; null for 21 and numbers outside 0-25.
const char16_t* GetCategoryName(int number);
// The number of a key name, compared with its exact case; -1 for any other text.
int ParseCategoryName(const std::u16string& text);

class FilterEntry
{
public:
    FilterEntry() = default;
    FilterEntry(const FilterEntry&) = delete;
    FilterEntry& operator=(const FilterEntry&) = delete;

    // Sets the number and icon, copies the category's title and loads the
    // title text (a number without text leaves it empty).
    void Set(int entryIndex, int titleId, const std::u16string& category, int icon);
    void SetFormats(std::initializer_list<int> codes);
    bool SupportsFormat(int code) const;
    // The icon of iconId from the language library, loaded on first use; 0 without one.
    HICON GetIcon();
    // Switches the entry's filter's result caching off; the picture is always empty.
    CDIBPtr ReleaseFilterCaches(const CDIBPtr&, void*, void*);

    int index = 0;
    int iconId = 0;
    HICON icon = nullptr;
    int formatCount = 0;
    std::unique_ptr<int[]> formats;
    std::u16string title;
    std::u16string categoryName;
    int needsHostPermission = 0;
    int unavailable = 0;
    std::unique_ptr<CImageFilter> filter;
};

class FilterCategory
{
public:
    FilterCategory() = default;
    FilterCategory(const FilterCategory&) = delete;
    FilterCategory& operator=(const FilterCategory&) = delete;

    // The first entry whose title is `text` with its exact case; null when none.
    FilterEntry* FindEntry(const std::u16string& text);
    FilterEntry* FindEntryByIndex(int n);
    FilterEntry* GetEntry(int i);
    bool SupportsFormat(int code) const;
    // Among the first `count` entries, those not unavailable and, unless
    // `includeFlagged`, not waiting on the host's permission.
    int CountAvailable(int count, bool includeFlagged) const;

    int type = 0;
    std::unique_ptr<FilterEntry[]> entries;
    int entryCount = 0;
    std::u16string title;
    int remembersTab = 0;
};

class CFilterCatalog
{
public:
    CFilterCatalog();
    CFilterCatalog(const CFilterCatalog&) = delete;
    CFilterCatalog& operator=(const CFilterCatalog&) = delete;

    // Categories 0-24, category i into record i.
    void BuildAll();
    // One record filled as category `number` (25 too); other numbers leave
    // it with its type set and no entries.
    static void BuildCategory(FilterCategory& record, int number);
    FilterCategory* GetCategory(int i);
    // The first category whose title or key name equals `name` ignoring case.
    FilterCategory* FindCategory(const std::u16string& name);
    // FindEntry over the categories in order: the first hit.
    FilterEntry* FindEntryByTitle(const std::u16string& title);
    // Whether category `number` (0-24) has an entry taking format `code`.
    bool CategorySupportsFormat(int number, int code) const;

private:
    std::unique_ptr<FilterCategory[]> categories;
};
