/*
 * Keeps the file list's options: simple switches, a date, the columns with their sort values and
 * two sets of widths, and the line layouts for tiles, thumbnails and info tips. The constructor
 * loads everything from the user's settings and the destructor saves it. Simple values go through
 * a table, while columns and lines are stored as numbered values behind a count. The Set functions
 * for columns and lines take items over from the caller's table, and the Copy functions only lend
 * them out. The sort column's index is worked out on demand and cached until the columns change.
 */
#include "Products/Lumio/app/FileListOptions.h"

#include "Platform/win32/Time.h"
#include "Products/Lumio/app/src/OptionValues.h"

using options::Value;
using G = CFileListOptions;

namespace
{
constexpr const WCHAR* kSpecificDateTime = u"SpecificDateTime";
constexpr const WCHAR* kColumnsKey = u"Columns";
constexpr const WCHAR* kSecondWidthsKey = u"TPColumns";

// Load reads by this table and Save writes by kSaveOrder, so a new option needs an entry in both.
// The def and reset of a row can differ, as for AutoRefresh with 1 and 0, and some rows give no
// reset at all.
const Value<G> kValues[] = {
    {.name = u"SortReverse", .number = &G::sortReverse, .def = 0},
    {.name = u"UseAnimations", .number = &G::useAnimations, .def = 1, .reset = 1},
    {.name = u"ShowInfoTips", .number = &G::showInfoTips, .def = 1, .reset = 1},
    {.name = u"ShowPopupsWithShift", .number = &G::showPopupsWithShift, .def = 0, .reset = 0},
    {.name = u"AutoHideInfoTips", .number = &G::autoHideInfoTips, .def = 0, .reset = 0},
    {.name = u"ShowTipThumbs", .number = &G::showTipThumbs, .def = 1, .reset = 1},
    {.name = u"ShowTextInfoTips", .number = &G::showTextInfoTips, .def = 0, .reset = 0},
    {.name = u"ShowGrid", .number = &G::showGrid, .def = 0, .reset = 0},
    {.name = u"FullRowSelect", .number = &G::fullRowSelect, .def = 1, .reset = 1},
    {.name = u"ClickToRename", .number = &G::clickToRename, .def = 1, .reset = 1},
    {.name = u"GroupArchives", .number = &G::groupArchives, .def = 0, .reset = 0},
    {.name = u"AutoSelectNewFiles", .number = &G::autoSelectNewFiles, .def = 1, .reset = 1},
    {.name = u"AutoRefresh", .number = &G::autoRefresh, .def = 1, .reset = 0},
    {.name = u"FLStyle", .number = &G::flStyle, .def = 0},
    {.name = u"ViewByRating", .number = &G::viewByRating, .def = -1},
    {.name = u"ViewByCategory", .number = &G::viewByCategory, .def = -1},
    {.name = u"ViewByCategoryID", .number = &G::viewByCategoryId, .def = -1},
    {.name = u"ColumnAutoWidth", .number = &G::columnAutoWidth, .def = 0, .reset = 0},
    {.name = u"HighlightSortColumn", .number = &G::highlightSortColumn, .def = 1, .reset = 1},
    {.name = u"HighlightStyle", .number = &G::highlightStyle, .def = 2, .reset = 2},
    {.name = u"RememberFolderSort", .number = &G::rememberFolderSort, .def = 1, .reset = 1},
    // Read under this name, written as "FilmStripMode": one value, since
    // value names are case-insensitive.
    {.name = u"FilmstripMode", .number = &G::filmstripMode, .def = 0},
    {.name = u"PreviewVisible", .number = &G::previewVisible, .def = 1},
    {.name = u"UseEmbeddedThumbnails", .number = &G::useEmbeddedThumbnails, .def = 1, .reset = 1},
    {.name = u"GenerateHighQualityThumb", .number = &G::generateHighQualityThumb, .def = 1, .reset = 1},
    {.name = u"UseSmartCompare", .number = &G::useSmartCompare, .def = 1, .reset = 1},
    {.name = u"ShowFilelistToolbar", .number = &G::showFilelistToolbar, .def = 1},
    {.name = u"ShowFilelistBottomToolbar", .number = &G::showFilelistBottomToolbar, .def = 1},
    {.name = u"ShowAllFiles", .number = &G::showAllFiles, .def = 1, .reset = 1},
    {.name = u"ShowImageFiles", .number = &G::showImageFiles, .def = 1, .reset = 1},
    {.name = u"ShowMediaFiles", .number = &G::showMediaFiles, .def = 1, .reset = 1},
    {.name = u"ShowArchiveFiles", .number = &G::showArchiveFiles, .def = 1, .reset = 1},
    {.name = u"ShowFolders", .number = &G::showFolders, .def = 1, .reset = 1},
    {.name = u"ShowHiddenFiles", .number = &G::showHiddenFiles, .def = 0, .reset = 0},
    {.name = u"ShowThmFiles", .number = &G::showThmFiles, .def = 0, .reset = 0},
    {.name = u"ShowXmpFiles", .number = &G::showXmpFiles, .def = 0, .reset = 0},
    {.name = u"GroupByID", .number = &G::groupById, .def = 0},
    {.name = u"GroupReverse", .number = &G::groupReverse, .def = 0},
    {.name = u"GroupingFieldTag", .number = &G::groupingFieldTag, .def = -1},
    {.name = u"ImportExifMetadata", .number = &G::importExifMetadata, .def = 1, .reset = 1},
    {.name = u"AlwaysExcludeRemovableDrives", .number = &G::alwaysExcludeRemovableDrives, .def = 1, .reset = 1},
    {.name = u"AlwaysExcludeCDDrives", .number = &G::alwaysExcludeCDDrives, .def = 1, .reset = 1},
    {.name = u"DBDateMode", .number = &G::dbDateMode, .def = 1, .reset = 1},
};

// SpecificDateTime is the one name here without a row in kValues; its binary value is written by
// the callback in Save.
const WCHAR* const kSaveOrder[] = {
    u"SortReverse", u"UseAnimations", u"ShowInfoTips", u"ShowPopupsWithShift", u"AutoHideInfoTips",
    u"ShowTipThumbs", u"ShowTextInfoTips", u"ShowGrid", u"FullRowSelect", u"ClickToRename", u"HighlightStyle",
    u"RememberFolderSort", u"FLStyle", u"ViewByRating", u"ViewByCategory", u"ViewByCategoryID", u"GroupArchives",
    u"AutoSelectNewFiles", u"AutoRefresh", u"ColumnAutoWidth", u"HighlightSortColumn", u"FilmStripMode",
    u"PreviewVisible", u"UseEmbeddedThumbnails", u"GenerateHighQualityThumb", u"UseSmartCompare",
    u"ShowFilelistToolbar", u"ShowFilelistBottomToolbar", u"ShowAllFiles", u"ShowImageFiles", u"ShowMediaFiles",
    u"ShowArchiveFiles", u"ShowFolders", u"ShowHiddenFiles", u"ShowThmFiles", u"ShowXmpFiles", u"GroupByID",
    u"GroupReverse", u"GroupingFieldTag", u"ImportExifMetadata", u"DBDateMode", kSpecificDateTime,
    u"AlwaysExcludeRemovableDrives", u"AlwaysExcludeCDDrives"};

// Gives the current time as a FILETIME in local time, not in UTC, so it must not be compared with
// file times without converting one of them. If the conversion fails, the result is zero.
FILETIME LocalNow()
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    FILETIME ft{};
    SystemTimeToFileTime(&now, &ft);
    return ft;
}

// One family of line layouts: count value and the three per-line patterns.
struct LineFamily
{
    const WCHAR* countName;
    const WCHAR* groupPattern;
    const WCHAR* countPattern;
    const WCHAR* tagPattern;
};
constexpr LineFamily kTiles = {u"TilesModeItemCount", u"Tiles%02dGroup", u"Tiles%02dCount", u"Tiles%02dTag"};
constexpr LineFamily kThumbs = {u"ThumbsModeItemCount", u"Thumbs%02dGroup", u"Thumbs%02dCount", u"Thumbs%02dTag"};
constexpr LineFamily kInfoTips = {u"InfoTipsModeItemCount", u"InfoTips%02dGroup", u"InfoTips%02dCount",
                                  u"InfoTips%02dTag"};

// Reads a family into an owning table; returns the stored count and adds the
// lines' counts to total.
int32_t ReadLines(const CSettingsKey& key, const LineFamily& family, CTilesInfoTable& lines, int32_t& total)
{
    // Clears the table first, so a repeated Load replaces the lines and doesn't append to them.
    lines.RemoveAll();
    lines.SetOwnsItems(1);
    // A missing count gives kNoLayout, which is also returned, so the caller can tell it from a
    // stored count. With a count of 0 or less the loop doesn't run and the table stays empty.
    int32_t stored = options::ReadNumber(key, family.countName, CFileListOptions::kNoLayout);
    for (int32_t i = 0; i < stored; ++i)
    {
        int32_t group = options::ReadNumber(key, options::IndexedName(family.groupPattern, i), 0);
        // A line without a stored count is taken as 1, while a missing group or tag becomes 0.
        int32_t count = options::ReadNumber(key, options::IndexedName(family.countPattern, i), 1);
        int32_t tag = options::ReadNumber(key, options::IndexedName(family.tagPattern, i), 0);
        lines.Add(new CTilesInfo(group, tag, count));
        // Adds to what the caller passed in, so the caller must zero the total first. Lines with
        // counts 2, 1 and 3 add 6.
        total += count;
    }
    return stored;
}

// The count is passed separately from the table because the info tips may have to store a value
// below 1 that the table's size can't express. Numbered values beyond the last line aren't
// removed; ReadLines stops at the count and doesn't see them.
void WriteLines(CSettingsKey& key, const LineFamily& family, const CTilesInfoTable& lines, int32_t count)
{
    options::WriteNumber(key, family.countName, count);
    for (int i = 0; i < lines.GetCount(); ++i)
    {
        const CTilesInfo* line = lines.GetAt(i);
        int32_t tag, group;
        line->GetTag(tag);
        line->GetGroup(group);
        options::WriteNumber(key, options::IndexedName(family.countPattern, i), line->GetCount());
        options::WriteNumber(key, options::IndexedName(family.tagPattern, i), tag);
        options::WriteNumber(key, options::IndexedName(family.groupPattern, i), group);
    }
}

// Calls get with line i, or does nothing when i is out of range, so the getters built on it then
// leave the caller's output unchanged.
template <class Out> void LineField(const CTilesInfoTable& lines, int i, Out get)
{
    if (i >= 0 && i < lines.GetCount())
        get(lines.GetAt(i));
}
} // namespace

CFileListOptions::CFileListOptions(const CString& keyPath) : COptionsTemplate(HKEY_CURRENT_USER, keyPath)
{
    Load();
}

CFileListOptions::~CFileListOptions()
{
    // Must come first, while the tables still hold the items that are to be written.
    Save();
    // Makes each table own its items before the members are destroyed, which happens right after
    // this body.
    columns.SetOwnsItems(1);
    tiles.SetOwnsItems(1);
    thumbs.SetOwnsItems(1);
    infoTips.SetOwnsItems(1);
}

void CFileListOptions::Load()
{
    CSettingsKey key = options::OpenKey(GetRootKey(), GetKeyPath());
    options::ReadValues<G>(key, *this, kValues);
    std::vector<BYTE> bytes;
    // Only a value of exactly the size of a FILETIME, 8 bytes, is copied; a missing or differently
    // sized one is replaced by the current local time.
    if (options::ReadBytes(key, kSpecificDateTime, bytes) && bytes.size() == sizeof(FILETIME))
        std::memcpy(&specificDateTime, bytes.data(), sizeof(FILETIME));
    else
        specificDateTime = LocalNow();
    LoadLayouts(key);
    // This flag and furtherFilter have no stored value, so each Load puts them back to their start
    // state.
    unsorted = false;
    furtherFilter = 0;
}

// Replaces all layouts and columns with the stored ones. The line families come from the main key,
// the columns from two subkeys below it.
void CFileListOptions::LoadLayouts(const CSettingsKey& key)
{
    int32_t unused = 0;
    // Tiles need no total, so their sum is thrown away; the thumbnails and info tips keep theirs.
    ReadLines(key, kTiles, tiles, unused);
    tilesCount = tiles.GetCount();
    thumbsTotal = 0;
    ReadLines(key, kThumbs, thumbs, thumbsTotal);
    thumbsCount = thumbs.GetCount();
    infoTipsTotal = 0;
    int32_t storedTips = ReadLines(key, kInfoTips, infoTips, infoTipsTotal);
    // A stored value below 1 is kept as it is, so a later Save writes back the same marker. Taking
    // the table's size, as for tiles and thumbnails, would turn it into 0.
    infoTipsCount = storedTips >= 1 ? infoTips.GetCount() : storedTips;

    columns.RemoveAll();
    columns.SetOwnsItems(1);
    sortValues.clear();
    widths.clear();
    tpWidths.clear();
    // The cached index belongs to the old columns, so it is dropped before the early return below
    // can leave the table empty.
    sortColumnValid = false;

    CString columnsPath = GetKeyPath() + u"\\" + kColumnsKey;
    CSettingsKey columnKey(GetRootKey(), columnsPath.GetString());
    int32_t count = options::ReadNumber(columnKey, u"ColCount", 0);
    // Without stored columns the vectors and the table stay empty, and the sort field tags keep
    // their present values.
    if (count <= 0)
        return;
    // The present tag is its own fallback, so a missing value changes nothing.
    sortFieldTag = options::ReadNumber(columnKey, u"SortFieldTag", sortFieldTag);
    userSortFieldTag = options::ReadNumber(columnKey, u"UserSortFieldTag", -1);
    // A tag of -1 stands for no user sort field; GetUserSortFieldTag then returns false and
    // SaveLayouts doesn't write the tag.
    userSortFieldSet = userSortFieldTag != -1;
    for (int32_t i = 0; i < count; ++i)
    {
        int32_t group = options::ReadNumber(columnKey, options::IndexedName(u"Column%02dGroup", i), -1);
        // One entry is pushed for each column, which keeps sortValues, widths and columns the same
        // length and in the same order. A missing width is read as 0, not as kDefaultColumnWidth.
        sortValues.push_back(options::ReadNumber(columnKey, options::IndexedName(u"Sort%02d", i), 0));
        widths.push_back(options::ReadNumber(columnKey, options::IndexedName(u"Column%02dWidth", i), 0));
        int32_t tag = options::ReadNumber(columnKey, options::IndexedName(u"Column%02dTag", i), -1);
        columns.Add(new ColumnInfo(group, tag, -1));
    }
    CString secondPath = GetKeyPath() + u"\\" + kSecondWidthsKey;
    CSettingsKey secondKey(GetRootKey(), secondPath.GetString());
    // The second subkey has no count of its own; its widths belong to the same columns, so the
    // count from the first subkey applies.
    for (int32_t i = 0; i < count; ++i)
        tpWidths.push_back(options::ReadNumber(secondKey, options::IndexedName(u"Column%02dWidth", i), 0));
}

void CFileListOptions::Save()
{
    CSettingsKey key = options::OpenKey(GetRootKey(), GetKeyPath());
    // Stays open until the function returns, so it also spans the writes made by SaveLayouts.
    CSettingsKey::WriteGroup group(key);
    // The callback ignores which name it gets and always writes specificDateTime, so a name in
    // kSaveOrder that matches no table row would receive these bytes too.
    options::WriteInOrder<G>(key, *this, kValues, kSaveOrder, [&](const WCHAR* name) {
        key.SetBinary(name, &specificDateTime, sizeof specificDateTime);
    });
    SaveLayouts(key);
}

void CFileListOptions::SaveLayouts(CSettingsKey& key)
{
    {
        // Opened below the key that Save already holds, while LoadLayouts opens the same subkey by
        // its full path. The block closes it before the second subkey is opened.
        CSettingsKey columnKey(key, kColumnsKey);
        options::WriteNumber(columnKey, u"ColCount", columns.GetCount());
        options::WriteNumber(columnKey, u"SortFieldTag", sortFieldTag);
        if (userSortFieldSet)
            options::WriteNumber(columnKey, u"UserSortFieldTag", userSortFieldTag);
        for (int i = 0; i < columns.GetCount(); ++i)
        {
            int32_t tag, group;
            columns.GetAt(i)->GetTag(tag);
            columns.GetAt(i)->GetGroup(group);
            // If sortValues is shorter than the columns, the column's own index stands in: with 5
            // columns and 3 values, Sort03 and Sort04 are written as 3 and 4.
            options::WriteNumber(columnKey, options::IndexedName(u"Sort%02d", i),
                                 i < static_cast<int>(sortValues.size()) ? sortValues[i] : i);
            options::WriteNumber(columnKey, options::IndexedName(u"Column%02dTag", i), tag);
            options::WriteNumber(columnKey, options::IndexedName(u"Column%02dGroup", i), group);
            // The getter supplies kDefaultColumnWidth where no width is held, so each column gets
            // one written.
            options::WriteNumber(columnKey, options::IndexedName(u"Column%02dWidth", i), GetColumnWidth(i));
        }
    }
    {
        CSettingsKey secondKey(key, kSecondWidthsKey);
        for (int i = 0; i < columns.GetCount(); ++i)
            options::WriteNumber(secondKey, options::IndexedName(u"Column%02dWidth", i), GetTPColumnWidth(i));
    }
    WriteLines(key, kTiles, tiles, tilesCount);
    WriteLines(key, kThumbs, thumbs, thumbsCount);
    WriteLines(key, kInfoTips, infoTips, infoTipsCount);
}

// Resets the simple values and the date only; columns, widths and line layouts stay. Nothing is
// written until Save or the destructor runs.
void CFileListOptions::SetDefaults()
{
    options::ResetValues<G>(*this, kValues);
    specificDateTime = LocalNow();
}

bool CFileListOptions::GetUserSortFieldTag(int32_t& out) const
{
    if (!userSortFieldSet)
        return false;
    out = userSortFieldTag;
    return true;
}

// Finds the column whose tag equals sortFieldTag and returns false, leaving out unchanged, when
// there is none or the list is unsorted. With column tags 5, 9 and 12 and sortFieldTag 9 the index
// is 1. The search result is cached, so code that changes the columns or sortFieldTag must clear
// sortColumnValid.
bool CFileListOptions::GetSortColumnIndex(int32_t& out)
{
    if (!sortColumnValid)
    {
        sortColumnIndex = -1;
        for (int i = 0; i < columns.GetCount(); ++i)
        {
            int32_t tag;
            columns.GetAt(i)->GetTag(tag);
            if (tag == sortFieldTag)
            {
                // The first match wins if two columns carry the same tag.
                sortColumnIndex = i;
                break;
            }
        }
        sortColumnValid = true;
    }
    // The unsorted flag is tested outside the cache, so switching it needs no new search.
    if (sortColumnIndex == -1 || unsorted)
        return false;
    out = sortColumnIndex;
    return true;
}

// Lends the columns to out without giving them away. The pointers stay valid only until
// SetColumns, Load or the destructor replaces or releases the items.
void CFileListOptions::CopyColumns(ColumnInfoTable& out) const
{
    // Emptied before ownership is switched off, so items that out owned until now are still
    // released.
    out.RemoveAll();
    out.SetOwnsItems(0);
    for (int i = 0; i < columns.GetCount(); ++i)
        out.Add(columns.GetAt(i));
}

// Takes the columns over from in, which keeps the pointers but no longer owns them. The items must
// not be ones this object already holds, such as those from CopyColumns, because the old ones are
// released before the new ones are added. Sort values and both sets of widths start afresh, so set
// those afterwards.
void CFileListOptions::SetColumns(ColumnInfoTable& in)
{
    sortColumnValid = false;
    columns.SetOwnsItems(1);
    columns.RemoveAll();
    // Ownership moves here; with both tables owning the items they would be released twice.
    in.SetOwnsItems(0);
    for (int i = 0; i < in.GetCount(); ++i)
        columns.Add(in.GetAt(i));
    int n = columns.GetCount();
    sortValues.resize(n);
    for (int i = 0; i < n; ++i)
        sortValues[i] = i;
    widths.assign(n, kDefaultColumnWidth);
    tpWidths.assign(n, kDefaultColumnWidth);
}

// An index out of range leaves out as the caller set it, so the caller needs an initial value.
// GetColumnGroup follows the same rule.
void CFileListOptions::GetColumnTag(int index, int32_t& out) const
{
    if (index >= 0 && index < columns.GetCount())
        columns.GetAt(index)->GetTag(out);
}

void CFileListOptions::GetColumnGroup(int index, int32_t& out) const
{
    if (index >= 0 && index < columns.GetCount())
        columns.GetAt(index)->GetGroup(out);
}

// Reads one value per present column, so the array must hold at least columns.GetCount() entries.
// Call it after SetColumns, which overwrites the sort values; null is ignored.
void CFileListOptions::SetSortValues(const int32_t* values)
{
    if (values)
        sortValues.assign(values, values + columns.GetCount());
}

int32_t CFileListOptions::GetColumnWidth(int index) const
{
    // Tests the vector's size as well as the table's, since the two are separate containers and
    // only the functions here keep them equally long.
    if (index < 0 || index >= columns.GetCount() || index >= static_cast<int>(widths.size()))
        return kDefaultColumnWidth;
    return widths[index];
}

void CFileListOptions::SetColumnWidth(int index, int32_t width)
{
    // A width for an unknown column is dropped silently; the vector never grows here.
    if (index >= 0 && index < columns.GetCount() && index < static_cast<int>(widths.size()))
        widths[index] = width;
}

// Works like GetColumnWidth on the second set of widths, the one stored under TPColumns.
int32_t CFileListOptions::GetTPColumnWidth(int index) const
{
    if (index < 0 || index >= columns.GetCount() || index >= static_cast<int>(tpWidths.size()))
        return kDefaultColumnWidth;
    return tpWidths[index];
}

void CFileListOptions::SetTPColumnWidth(int index, int32_t width)
{
    if (index >= 0 && index < columns.GetCount() && index < static_cast<int>(tpWidths.size()))
        tpWidths[index] = width;
}

// Lends the lines to another table in the same way as CopyColumns, so the copies must not outlive
// the next change of the source.
void CFileListOptions::CopyLines(const CTilesInfoTable& from, CTilesInfoTable& to)
{
    to.RemoveAll();
    to.SetOwnsItems(0);
    for (int i = 0; i < from.GetCount(); ++i)
        to.Add(from.GetAt(i));
}

namespace
{
// Moves the lines from in to mine. The old lines are released first, so in must not hold lines
// that mine already has.
void TakeLines(CTilesInfoTable& mine, CTilesInfoTable& in)
{
    mine.SetOwnsItems(1);
    mine.RemoveAll();
    in.SetOwnsItems(0);
    for (int i = 0; i < in.GetCount(); ++i)
        mine.Add(in.GetAt(i));
}
int32_t SumCounts(const CTilesInfoTable& lines)
{
    int32_t total = 0;
    for (int i = 0; i < lines.GetCount(); ++i)
        total += lines.GetAt(i)->GetCount();
    return total;
}
} // namespace

void CFileListOptions::SetTilesLines(CTilesInfoTable& in)
{
    TakeLines(tiles, in);
    tilesCount = tiles.GetCount();
}

// Keeps the number of lines and the sum of their counts together: lines with counts 2, 1 and 3
// give thumbsCount 3 and thumbsTotal 6. Both must be renewed whenever the table changes.
void CFileListOptions::SetThumbsLines(CTilesInfoTable& in)
{
    TakeLines(thumbs, in);
    thumbsCount = thumbs.GetCount();
    thumbsTotal = SumCounts(thumbs);
}

void CFileListOptions::SetInfoTipsLines(CTilesInfoTable& in)
{
    TakeLines(infoTips, in);
    // From here on the count follows the table, so a value below 1 kept by LoadLayouts is
    // replaced, by 0 if in is empty.
    infoTipsCount = infoTips.GetCount();
    infoTipsTotal = SumCounts(infoTips);
}

// Defines the three line getters of one family. The family name is pasted into the function names
// and the table is the member they read; through LineField, an index out of range leaves out
// unchanged.
#define LUMIO_LINE_GETTERS(Family, table)                                                                            \
    void CFileListOptions::Get##Family##LineTag(int i, int32_t& out) const                                           \
    {                                                                                                                \
        LineField(table, i, [&](const CTilesInfo* l) { l->GetTag(out); });                                          \
    }                                                                                                                \
    void CFileListOptions::Get##Family##LineGroup(int i, int32_t& out) const                                         \
    {                                                                                                                \
        LineField(table, i, [&](const CTilesInfo* l) { l->GetGroup(out); });                                        \
    }                                                                                                                \
    void CFileListOptions::Get##Family##LineCount(int i, int32_t& out) const                                         \
    {                                                                                                                \
        LineField(table, i, [&](const CTilesInfo* l) { out = l->GetCount(); });                                     \
    }
// Expands to GetTilesLineTag, GetTilesLineGroup and GetTilesLineCount, all reading tiles.
LUMIO_LINE_GETTERS(Tiles, tiles)
LUMIO_LINE_GETTERS(Thumbs, thumbs)
LUMIO_LINE_GETTERS(InfoTips, infoTips)
#undef LUMIO_LINE_GETTERS
