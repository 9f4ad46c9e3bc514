/*
 * Keeps a tree of three fixed groups (folders, organise, calendar) whose rows choose what gets
 * marked in the file list. Each row's item data points to a heap record with its kind and payload;
 * Insert hands that record over and RemoveItem frees it, so rows must not be deleted any other
 * way. Notices come in through Update, which refills a group or prunes deleted rows, and does
 * nothing until Create has made the window. Painting is done in OnCustomDraw from the records, the
 * counts and the view filter's scope. Clicks arrive through OnChildNotify, are hit-tested to a
 * record, and end in MarkListItems or ShowMenu.
 */
#include "Products/Lumio/browse/SelectiveBrowsingTree.h"

#include "Common/catalog/Category.h"
#include "Common/catalog/Records.h"
#include "Common/items/BrowseParams.h"
#include "Common/items/DirEntry.h"
#include "Common/ui/ColorScheme.h"
#include "Common/ui/DrawingRoutines.h"
#include "Platform/win32/Format.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/Browser.h"
#include "Products/Lumio/app/Frames.h"
#include "Products/Lumio/app/UpdateTypes.h"
#include "Products/Lumio/browse/CategoryTreeItems.h"
#include "Products/Lumio/browse/FileListController.h"
#include "Products/Lumio/browse/ViewFilterCtrl.h"
#include "ProgramText.h"

#include <clocale>
#include <langinfo.h>
#include <locale.h>

namespace
{
using Tree = CSelectiveBrowsingTree;
// What the drawing keeps to.
constexpr int kGlyphLeft = 4;
constexpr int kGlyphSize = 9;
// Text starts this far in, plus 12 for each level in DrawItem: a row right under a group starts at
// 12 + 20 = 32, one under a sub-group at 24 + 20 = 44.
constexpr int kTextIndent = 20;
constexpr int kSubGroupGlyphLeft = 12;
constexpr int kArrowRight = 10; // the group title's arrow: 10 to 15 pixels from the right
constexpr int kArrowWidth = 5;
constexpr int kArrowHeight = 8;
// The options' change that repaints the tree (the category tree's).
constexpr DWORD kOptionsRepaintMask = 0x04;

CString Text(UINT id) { return browse_text::LoadText(id); }

// Gives the leading zero for a two-digit number: 7 yields "0", which goes before "7" to make "07",
// while 10 yields nothing.
CString Pad(int n) { return n < 10 ? CString(u"0") : CString(); }

bool IsLastDayOfMonth(const SYSTEMTIME& t)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Guards the table index below; a zeroed time has month 0 and so is never a month's last day.
    if (t.wMonth < 1 || t.wMonth > 12)
        return false;
    int days = kDays[t.wMonth - 1];
    // The Gregorian leap rule: 2024 and 2000 give 29 days, 1900 gives 28.
    if (t.wMonth == 2 && ((t.wYear % 4 == 0 && t.wYear % 100 != 0) || t.wYear % 400 == 0))
        days = 29;
    return t.wDay == days;
}

// Callers pass GetString() pointers of temporary strings. Those live until the whole calling
// expression ends, by which time the result here is a finished string of its own.
CString Format(const char16_t* pattern, auto... values)
{
    return CString(win32::Format(pattern, values...).c_str());
}
} // namespace

CSelectiveBrowsingTree::CSelectiveBrowsingTree(const SelectiveBrowsingTreeOptions& o) : options(o)
{
    // Attached before the window exists, so notices may come early; Update ignores them until
    // there is a window.
    if (options.host)
        options.host->Attach(this);
}

CSelectiveBrowsingTree::~CSelectiveBrowsingTree()
{
    // Detached first, so that no notice reaches a tree that is being taken down.
    if (options.host)
        options.host->Detach(this);
    // Done here and not left to the base class: WM_DESTROY must still reach this class's
    // WindowProc, which frees the records.
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL CSelectiveBrowsingTree::Create(CWnd* parent, UINT id)
{
    if (!CTreeCtrl::Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), parent, id))
        return FALSE;
    // Sets the height of one row unit; Insert's rows argument counts in these units.
    SetItemHeight(kRowHeight);
    const struct
    {
        int kind;
    } groupKinds[] = {{kFoldersGroup}, {kOrganiseGroup}, {kCalendarGroup}};
    for (const auto& g : groupKinds)
    {
        auto record = std::make_unique<Item>();
        record->kind = g.kind;
        // The kind doubles as the index into groups. The text stays empty because DrawGroup
        // composes the title at paint time, so a changed count needs only a repaint.
        groups[g.kind] = Insert(TVI_ROOT, CString(), std::move(record), /*rows=*/3, /*sorted=*/false);
    }
    return TRUE;
}

// ---- items and their records ---------------------------------------------------------------------

HTREEITEM CSelectiveBrowsingTree::Insert(HTREEITEM parent, const CString& text, std::unique_ptr<Item> record,
                                         int rows, bool sorted)
{
    TVINSERTSTRUCTW insert{};
    insert.hParent = parent;
    // TVI_SORT places the row alphabetically among its siblings; TVI_LAST keeps the order of the
    // calls, which fixes the order of groups and sub-groups.
    insert.hInsertAfter = sorted ? TVI_SORT : TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_INTEGRAL | TVIF_STATE;
    insert.item.pszText = const_cast<LPWSTR>(text.GetString());
    insert.item.lParam = reinterpret_cast<LPARAM>(record.get());
    // The row's height as a multiple of the unit set in Create: 3 for a group, 1 or 2 for a
    // sub-group, 1 for an ordinary row.
    insert.item.iIntegral = rows;
    insert.item.state = TVIS_EXPANDED;
    insert.item.stateMask = TVIS_EXPANDED;
    // The unique_ptr still owns the record during this call, so a failed insertion frees it on
    // return.
    HTREEITEM made = InsertItem(&insert);
    if (made)
        record.release(); // the item owns it now (RemoveItem frees it)
    // Done once the child is in, since an item without children has nothing to expand. A refill
    // therefore also opens a group that the user had shut.
    if (parent != TVI_ROOT && parent)
        Expand(parent, TVE_EXPAND);
    return made;
}

// Answers null for a null item, so the result of a hit test or an unset handle can be passed
// straight in.
const CSelectiveBrowsingTree::Item* CSelectiveBrowsingTree::GetRecord(HTREEITEM item) const
{
    return item ? reinterpret_cast<const Item*>(GetItemData(item)) : nullptr;
}

std::vector<HTREEITEM> CSelectiveBrowsingTree::Children(HTREEITEM parent) const
{
    // The handles are gathered up front so that callers can remove rows while looping; asking a
    // deleted item for its next sibling would not work.
    std::vector<HTREEITEM> out;
    for (HTREEITEM c = parent ? GetChildItem(parent) : nullptr; c; c = GetNextSiblingItem(c))
        out.push_back(c);
    return out;
}

HTREEITEM CSelectiveBrowsingTree::GetGroup(int kind) const
{
    // Only the three top groups have a slot in the array; a sub-group's or a row's kind gives null
    // instead of reading past the end.
    return kind >= kFoldersGroup && kind <= kCalendarGroup ? groups[kind] : nullptr;
}

void CSelectiveBrowsingTree::RemoveItem(HTREEITEM item)
{
    // Children go first, through this same method. Deleting the parent alone would take their
    // items out of the control but leave their records allocated.
    RemoveChildren(item);
    // The current row must not outlive its item, or GetCurrentItem would ask the control about a
    // deleted handle.
    if (item == current)
        current = nullptr;
    std::unique_ptr<Item> record(reinterpret_cast<Item*>(GetItemData(item)));
    // The pointer is cleared before the deletion, so that a notice sent meanwhile finds no record
    // through GetRecord. The record itself is freed when this method returns.
    SetItemData(item, 0);
    DeleteItem(item);
}

void CSelectiveBrowsingTree::RemoveChildren(HTREEITEM parent)
{
    for (HTREEITEM c : Children(parent))
        RemoveItem(c);
}

void CSelectiveBrowsingTree::RepaintRow(HTREEITEM item)
{
    RECT r{};
    // Reached only when the control can give a rectangle; a row inside a shut group has none and
    // needs no repaint. FALSE skips the erase, as the drawing fills the background itself.
    if (item && GetItemRect(item, &r, FALSE))
        InvalidateRect(&r, FALSE);
}

// ---- filling -------------------------------------------------------------------------------------

void CSelectiveBrowsingTree::FillFolders(const CDirRefTable& folders)
{
    if (!GetSafeHwnd())
        return;
    // The group is rebuilt from scratch, which also drops the current row if it was one of these
    // folders.
    RemoveChildren(groups[kFoldersGroup]);
    folderCount = folders.GetCount();
    std::u16string listed;
    // What the group lists, told to the program's journal as it stands.
    struct Told
    {
        std::u16string& names;
        // Writing from the destructor covers each way out of the method, the early return in the
        // loop included. The struct is declared after the string it refers to, so the string is
        // still alive here.
        ~Told() { NoteFrameJournal(u"selective browsing folders" + names); }
    } told{listed};
    for (int i = 0; i < folders.GetCount(); ++i)
    {
        DirEntryRefCountPtr entry = folders.GetAt(i);
        if (entry.IsNull())
            continue;
        DirEntryRefCountPtr shown = entry;
        if (entry->IsShortcut())
        {
            // From here on shown is the target and entry the shortcut: the target supplies the
            // existence test and the label.
            entry->GetShortcutTarget(shown, /*reResolve=*/FALSE, /*cachedOnly=*/FALSE);
            // A shortcut to nothing ends the list there.
            if (shown.IsNull() || !shown->Exists(/*recheck=*/TRUE, /*followShortcut=*/FALSE))
                return;
        }
        auto record = std::make_unique<Item>();
        record->kind = kFolder;
        // The record keeps the entry as listed, so a later click marks by the shortcut and not by
        // its target.
        record->folder = entry;
        const CWideString name = shown->GetDisplayName();
        listed += u" ";
        listed += name.GetText() ? name.GetText() : u"";
        Insert(groups[kFoldersGroup], CString(name.GetText() ? name.GetText() : u""), std::move(record), 1,
               /*sorted=*/true);
    }
    RepaintRow(groups[kFoldersGroup]);
}

// Rebuilds the organise group: first the single rows chosen by flags, then up to three sub-groups.
// Ratings and metadata values need their flag as well as a non-empty list, while categories are
// listed whenever there are some. With two single rows, three ratings and two categories,
// organiseCount ends at 2 + 3 + 2 = 7.
void CSelectiveBrowsingTree::FillOrganise(DWORD flags, const std::vector<const CCategory*>& categories,
                                          const std::vector<int>& ratings,
                                          const std::vector<const CMetadataValueNode*>& values)
{
    if (!GetSafeHwnd())
        return;
    HTREEITEM organise = groups[kOrganiseGroup];
    RemoveChildren(organise);
    // RemoveChildren has just deleted these items, so the handles must be cleared; a sub-group
    // that isn't made again below has to read as null.
    ratingsGroup = categoriesGroup = metadataGroup = nullptr;
    organiseCount = ratingCount = categoryCount = valueCount = 0;
    // Adds one row if its flag is set, and counts it. The record needs no payload, because the
    // kind alone says what to mark.
    const auto special = [&](DWORD flag, int kind, UINT text) {
        if (!(flags & flag))
            return;
        auto record = std::make_unique<Item>();
        record->kind = kind;
        Insert(organise, Text(text), std::move(record), 1, /*sorted=*/true);
        ++organiseCount;
    };
    special(kFlagImageWell, kImageWell, kTextImageWell);
    special(kFlagEmbedPending, kEmbedPending, kTextEmbedPending);
    special(kFlagUncategorised, kUncategorised, kTextUncategorised);
    special(kFlagTagged, kTagged, kTextTagged);
    // Sub-groups are appended unsorted, so they stay below the single rows, in the order ratings,
    // categories, metadata.
    const auto subGroup = [&](int kind, int count) {
        auto record = std::make_unique<Item>();
        record->kind = kind;
        // Above one entry GroupTitle returns two lines, so the sub-group gets two row units to
        // hold them.
        return Insert(organise, CString(), std::move(record), count > 1 ? 2 : 1, /*sorted=*/false);
    };
    if (flags & kFlagRatings)
    {
        ratingCount = int(ratings.size());
        if (ratingCount > 0)
        {
            organiseCount += ratingCount;
            ratingsGroup = subGroup(kRatingsGroup, ratingCount);
            for (const int rating : ratings)
            {
                auto record = std::make_unique<Item>();
                record->kind = kRating;
                record->rating = rating;
                // Rating 0 has a text of its own; the others are offsets, so rating 3 loads
                // kTextRatingBase + 3.
                Insert(ratingsGroup, Text(rating == 0 ? kTextUnrated : kTextRatingBase + UINT(rating)),
                       std::move(record), 1, /*sorted=*/true);
            }
        }
    }
    categoryCount = int(categories.size());
    if (categoryCount > 0)
    {
        organiseCount += categoryCount;
        categoriesGroup = subGroup(kCategoriesGroup, categoryCount);
        for (const CCategory* category : categories)
        {
            if (!category)
                continue;
            auto record = std::make_unique<Item>();
            record->kind = kCategory;
            // The record gets its own category object, so it doesn't depend on the caller's
            // pointer once this method has returned.
            record->category = std::make_unique<CCategory>(*category);
            Insert(categoriesGroup, category->GetName(), std::move(record), 1, /*sorted=*/true);
        }
    }
    if (flags & kFlagMetadata)
    {
        valueCount = int(values.size());
        if (valueCount > 0)
        {
            organiseCount += valueCount;
            metadataGroup = subGroup(kMetadataGroup, valueCount);
            for (const CMetadataValueNode* value : values)
            {
                if (!value)
                    continue;
                auto record = std::make_unique<Item>();
                record->kind = kMetadataValue;
                // Here too the record holds its own node, which the kDeleted notice later compares
                // by SameValue.
                record->value = std::make_unique<CMetadataValueNode>(value);
                Insert(metadataGroup, value->GetDisplayText(), std::move(record), 1, /*sorted=*/true);
            }
        }
    }
    // Sub-groups that were not made are null here, which RepaintRow ignores.
    for (HTREEITEM sub : {ratingsGroup, categoriesGroup, metadataGroup})
        RepaintRow(sub);
    RepaintRow(organise);
}

void CSelectiveBrowsingTree::FillDateRanges(const std::vector<const CCalendarDateRange*>& ranges)
{
    if (!GetSafeHwnd())
        return;
    RemoveChildren(groups[kCalendarGroup]);
    dateRangeCount = int(ranges.size());
    // The clock style and the markers are looked up once for the whole fill. The labels are fixed
    // at this point, so a change of clock shows only after the next fill.
    const bool hours24 = Use24Hours();
    const CString am = Text(kTextAm), pm = Text(kTextPm);
    for (const CCalendarDateRange* range : ranges)
    {
        if (!range)
            continue;
        auto record = std::make_unique<Item>();
        record->kind = kDateRange;
        // The record owns its range, which MarkListItems passes to the list long after the notice
        // is gone.
        record->range = std::make_unique<CCalendarDateRange>(*range);
        Insert(groups[kCalendarGroup], DateRangeText(*range, hours24, am, pm), std::move(record), 1, /*sorted=*/true);
    }
    RepaintRow(groups[kCalendarGroup]);
}

// ---- notices -------------------------------------------------------------------------------------

int CSelectiveBrowsingTree::Update(Observable*, UpdateType* what)
{
    if (!what || !GetSafeHwnd())
        return 0;
    // The kind alone decides the cast, with no check at run time, so each kind must come with the
    // update type it is cast to here.
    switch (what->kind)
    {
    case kUpdateFoldersUpdated: FillFolders(static_cast<FoldersUpdatedUT*>(what)->folders); break;
    case kUpdateCalendarSelection:
    {
        auto* update = static_cast<CalendarSelDateRangesUpdatedUT*>(what);
        // A plain vector of the notice's pointers is enough, because FillDateRanges makes its own
        // objects from them before it returns.
        std::vector<const CCalendarDateRange*> ranges;
        for (int i = 0; i < update->ranges.GetCount(); ++i)
            ranges.push_back(update->ranges.GetAt(i));
        FillDateRanges(ranges);
        break;
    }
    case CategoriesUpdatedUT::kSelected:
    {
        auto* update = static_cast<CategoriesUpdatedUT*>(what);
        std::vector<int> ratings;
        // Ratings come as pointers; null ones are dropped here, so ratingCount counts only real
        // ratings.
        for (const int* r : update->ratings)
            if (r)
                ratings.push_back(*r);
        FillOrganise(update->catBrowsingType, update->categories, ratings, update->metadataValues);
        break;
    }
    case CategoriesUpdatedUT::kDeleted:
    {
        auto* update = static_cast<CategoriesUpdatedUT*>(what);
        // Loops over the addresses of the handles and not their values, so that setting one to
        // null below changes the member itself.
        for (HTREEITEM* sub : {&categoriesGroup, &metadataGroup})
        {
            if (!*sub)
                continue;
            // Removing rows inside this loop is fine because Children returned a finished list.
            for (HTREEITEM c : Children(*sub))
            {
                const Item* record = GetRecord(c);
                bool gone = false;
                // A row carries a category or a value, not both. The null tests let the same two
                // loops serve both sub-groups, with the loop that doesn't apply finding nothing.
                for (const CCategory* category : update->categories)
                    gone = gone || (record->category && category && record->category->GetID() == category->GetID());
                for (const CMetadataValueNode* value : update->metadataValues)
                    gone = gone || (record->value && value && record->value->SameValue(*value));
                if (gone)
                    RemoveItem(c);
            }
            // A sub-group that has lost its last row goes too, and its handle is cleared so that
            // the next notice doesn't use a deleted item.
            if (Children(*sub).empty())
            {
                RemoveItem(*sub);
                *sub = nullptr;
            }
        }
        Invalidate(FALSE);
        break;
    }
    case kUpdateOptions:
        // Only the one change bit matters here; other option changes leave the tree as it is.
        if (static_cast<OptionsUpdatedUT*>(what)->changeFlags & kOptionsRepaintMask)
            Invalidate(FALSE);
        break;
    // Which groups are in effect is asked at paint time, so a repaint is all that a cleared filter
    // needs.
    case kUpdateFilterCleared: Invalidate(FALSE); break;
    default: break;
    }
    return 0;
}

// ---- what it holds -------------------------------------------------------------------------------

bool CSelectiveBrowsingTree::InEffect(DWORD scope) const
{
    // Without a view filter everything is in effect; with one, the group's scope bit must be set
    // in its mode flags.
    return !options.viewFilter || (DWORD(options.viewFilter->GetModeFlags()) & scope) != 0;
}

DWORD CSelectiveBrowsingTree::ScopeOf(int kind) const
{
    switch (kind)
    {
    case kFoldersGroup:
    case kFolder: return kScopeFolders;
    case kCalendarGroup:
    case kDateRange: return kScopeCalendar;
    // Covers the organise group, its sub-groups and all their rows, so a new kind falls under this
    // scope unless it is added above.
    default: return kScopeOrganise;
    }
}

bool CSelectiveBrowsingTree::Use24Hours() const
{
    // Without am and pm markers in the locale the 12-hour form would be ambiguous, so 24 hours are
    // used whatever the option says.
    return (options.use24HourClock && options.use24HourClock()) || !LocaleHasAmPm();
}

CString CSelectiveBrowsingTree::GroupTitle(int kind) const
{
    switch (kind)
    {
    case kFoldersGroup:
        // The wording switches to the plural above one: three folders give the plural text
        // followed by " [3]", while none or one take the singular.
        return Format(u"%s [%d]", Text(folderCount > 1 ? kTextFolders : kTextFolder).GetString(), folderCount);
    case kOrganiseGroup:
        return Format(u"%s [%d]",
                      Text(ratingCount + categoryCount > 1 ? kTextOrganiseMany : kTextOrganiseOne).GetString(),
                      organiseCount);
    case kCalendarGroup:
        return Format(u"%s [%d]", Text(dateRangeCount > 1 ? kTextDateRanges : kTextDateRange).GetString(),
                      dateRangeCount);
    case kRatingsGroup:
    case kCategoriesGroup:
    case kMetadataGroup:
    {
        const int count = kind == kRatingsGroup ? ratingCount : kind == kCategoriesGroup ? categoryCount : valueCount;
        const UINT one = kind == kRatingsGroup ? kTextRating : kind == kCategoriesGroup ? kTextCategory : kTextValue;
        const UINT many = kind == kRatingsGroup      ? kTextRatings
                          : kind == kCategoriesGroup ? kTextCategories
                                                     : kTextValues;
        // One entry gives a single line such as "[1]" and the singular text. More give two lines:
        // how the entries are matched, then the count and the plural text.
        if (count <= 1)
            return Format(u"[%d] %s", count, Text(one).GetString());
        // Matching all is offered for categories only; ratings and metadata values read as
        // matching any.
        const UINT match = kind == kCategoriesGroup && matchAll ? kTextMatchAll : kTextMatchAny;
        return Format(u"%s\n[%d] %s", Text(match).GetString(), count, Text(many).GetString());
    }
    default: return CString();
    }
}

// Answers with the current row's record, or null if there is none, if its payload is missing or if
// it is one of the top groups. The kind is written only on success, so callers must test the
// result before they read it.
const CSelectiveBrowsingTree::Item* CSelectiveBrowsingTree::GetCurrentItem(int& kind) const
{
    const Item* record = GetRecord(current);
    if (!record)
        return nullptr;
    switch (record->kind)
    {
    case kFolder:
        if (record->folder.IsNull())
            return nullptr;
        break;
    case kCategory:
        if (!record->category)
            return nullptr;
        break;
    case kDateRange:
        if (!record->range)
            return nullptr;
        break;
    case kMetadataValue:
        if (!record->value)
            return nullptr;
        break;
    // These kinds need no payload check; a rating's number is held in the record itself.
    case kRating:
    case kImageWell:
    case kEmbedPending:
    case kUncategorised:
    case kRatingsGroup:
    case kCategoriesGroup:
    case kTagged:
    case kMetadataGroup: break;
    default: return nullptr;
    }
    kind = record->kind;
    return record;
}

void CSelectiveBrowsingTree::SetCurrentItem(HTREEITEM item)
{
    if (item == current)
        return;
    // Invalidates the old row while current still names it; the second call below then does the
    // new one. Either may be null.
    RepaintRow(current);
    current = item;
    RepaintRow(current);
}

// ---- date ranges ---------------------------------------------------------------------------------

bool CSelectiveBrowsingTree::LocaleHasAmPm()
{
    // The user's own time conventions, whatever the program's locale is.
    locale_t mine = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
    // If the locale can't be opened, the answer is no markers, and Use24Hours then chooses the
    // 24-hour form.
    if (!mine)
        return false;
    const char* marker = nl_langinfo_l(AM_STR, mine);
    // Worked out before freelocale, since marker points into the locale's own data.
    const bool has = marker && *marker;
    freelocale(mine);
    return has;
}

// Picks the shortest form that still states the range exactly. The tests run from the widest unit
// to the narrowest, and the order matters: a whole year would also pass the tests for months and
// days. The end hour is inclusive, so hour 23 closes a day. From 1 January 2023, hour 0, to 31
// December 2024, hour 23, the text is "2023 - 2024".
CString CSelectiveBrowsingTree::DateRangeText(const CCalendarDateRange& range, bool hours24, const CString& am,
                                              const CString& pm)
{
    FILETIME start{}, end{};
    range.GetStart(start);
    range.GetEnd(end);
    SYSTEMTIME s{}, e{};
    FileTimeToSystemTimeOrZero(start, s);
    FileTimeToSystemTimeOrZero(end, e);
    const int sy = s.wYear, sm = s.wMonth, sd = s.wDay, sh = s.wHour;
    const int ey = e.wYear, em = e.wMonth, ed = e.wDay, eh = e.wHour;
    // Whole years.
    if (sm == 1 && sd == 1 && sh == 0 && em == 12 && ed == 31 && eh == 23)
        return sy == ey ? Format(u"%d", sy) : Format(u"%d - %d", sy, ey);
    // Whole months.
    if (sd == 1 && sh == 0 && IsLastDayOfMonth(e) && eh == 23)
    {
        // From 1 February 2024, hour 0, to the 29th, hour 23, gives "2024/02"; an end on 31 March
        // gives "2024/02 - 2024/03".
        if (sy == ey && sm == em)
            return Format(u"%d/%s%d", sy, Pad(sm).GetString(), sm);
        return Format(u"%d/%s%d - %d/%s%d", sy, Pad(sm).GetString(), sm, ey, Pad(em).GetString(), em);
    }
    // Whole days.
    if (sh == 0 && eh == 23)
    {
        // Hour 0 to hour 23 of 5 March 2024 gives "2024/03/05". Year first and padded numbers suit
        // the text sort that FillDateRanges asks for.
        if (sy == ey && sm == em && sd == ed)
            return Format(u"%d/%s%d/%s%d", sy, Pad(sm).GetString(), sm, Pad(sd).GetString(), sd);
        return Format(u"%d/%s%d/%s%d - %d/%s%d/%s%d", sy, Pad(sm).GetString(), sm, Pad(sd).GetString(), sd, ey,
                      Pad(em).GetString(), em, Pad(ed).GetString(), ed);
    }
    // Hours.
    const bool sameHour = sy == ey && sm == em && sd == ed && sh == eh;
    if (hours24)
    {
        // Hour 9 alone gives "2024/03/05 09:00". Hours 9 to 17 of that day end in "17:59", since
        // the last hour belongs to the range.
        if (sameHour)
            return Format(u"%d/%s%d/%s%d %s%d:00", sy, Pad(sm).GetString(), sm, Pad(sd).GetString(), sd,
                          Pad(sh).GetString(), sh);
        return Format(u"%d/%s%d/%s%d %s%d:00 - %d/%s%d/%s%d %s%d:59", sy, Pad(sm).GetString(), sm,
                      Pad(sd).GetString(), sd, Pad(sh).GetString(), sh, ey, Pad(em).GetString(), em,
                      Pad(ed).GetString(), ed, Pad(eh).GetString(), eh);
    }
    // Maps 0 and 12 to 12, and 13 to 1; the marker tells the two halves of the day apart.
    const auto twelve = [](int hour) { return hour % 12 == 0 ? 12 : hour % 12; };
    // The pointer leads into the caller's am or pm string, which outlives the formatting below.
    const auto marker = [&](int hour) { return (hour < 12 ? am : pm).GetString(); };
    if (sameHour)
        return Format(u"%d/%s%d/%s%d %d:00 %s", sy, Pad(sm).GetString(), sm, Pad(sd).GetString(), sd, twelve(sh),
                      marker(sh));
    return Format(u"%d/%s%d/%s%d %d:00 %s - %d/%s%d/%s%d %d %s", sy, Pad(sm).GetString(), sm, Pad(sd).GetString(),
                  sd, twelve(sh), marker(sh), ey, Pad(em).GetString(), em, Pad(ed).GetString(), ed, twelve(eh),
                  marker(eh));
}

// ---- drawing -------------------------------------------------------------------------------------

LRESULT CSelectiveBrowsingTree::OnCustomDraw(NMTVCUSTOMDRAW* draw)
{
    // Painting comes in stages: the first fills the background, then one call for each visible
    // item draws its row.
    switch (draw->nmcd.dwDrawStage)
    {
    case CDDS_PREPAINT:
    {
        RECT client{};
        GetClientRect(&client);
        HBRUSH back = CreateSolidBrush(GetSchemeColor<74>());
        FillRect(draw->nmcd.hdc, &client, back);
        DeleteObject(back);
        // Without this answer the control would not send the item stage, and no row would be drawn
        // here.
        return CDRF_NOTIFYITEMDRAW;
    }
    case CDDS_ITEMPREPAINT:
    {
        auto item = reinterpret_cast<HTREEITEM>(draw->nmcd.dwItemSpec);
        const Item* record = GetRecord(item);
        if (!record)
            return CDRF_DODEFAULT;
        RECT row{};
        // Left and right come from the client area and only top and bottom from the item, so a row
        // spans the full width of the tree.
        GetClientRect(&row);
        RECT item_rect{};
        GetItemRect(item, &item_rect, FALSE);
        row.top = item_rect.top;
        row.bottom = item_rect.bottom;
        const HDC dc = draw->nmcd.hdc;
        // The drawing methods change font, text colour and background mode; RestoreDC puts them
        // all back before the control goes on.
        const int saved = SaveDC(dc);
        SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        SetBkMode(dc, TRANSPARENT);
        // Relies on the three top groups having the lowest kinds, as do the tests in the mouse
        // handlers.
        if (record->kind <= kCalendarGroup)
            DrawGroup(dc, item, *record, row);
        else if (record->kind == kRatingsGroup || record->kind == kCategoriesGroup || record->kind == kMetadataGroup)
            DrawSubGroup(dc, item, *record, row);
        else
            DrawItem(dc, item, *record, row);
        RestoreDC(dc, saved);
        // The control must not draw its own text over the row; for groups and sub-groups that text
        // is empty anyway.
        return CDRF_SKIPDEFAULT;
    }
    default: return CDRF_DODEFAULT;
    }
}

void CSelectiveBrowsingTree::DrawGroup(HDC dc, HTREEITEM item, const Item& record, RECT row)
{
    // The first of its three rows is a gap; the band fills the rest.
    row.top += (row.bottom - row.top) / 3;
    DrawGradientRect(dc, &row, GetSchemeColor<90>(), GetSchemeColor<91>(), /*horizontal=*/false, /*mirrored=*/false);
    const bool expanded = (GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
    // Taken after the gap was cut off: a row from 0 to 60 has its band from 20 to 60 and its
    // middle at 40.
    const int middle = (row.top + row.bottom) / 2;
    const COLORREF ink = record.hot ? GetSchemeColor<76>() : GetSchemeColor<89>();
    DrawPlusMinusGlyph(dc, row.left + kGlyphLeft, middle, kGlyphSize, expanded, ink);
    // The arrow at the right, pointing right.
    const POINT arrow[] = {{row.right - kArrowRight - kArrowWidth, middle - kArrowHeight / 2},
                           {row.right - kArrowRight, middle},
                           {row.right - kArrowRight - kArrowWidth, middle + kArrowHeight / 2}};
    HBRUSH fill = CreateSolidBrush(ink);
    HPEN edge = CreatePen(PS_SOLID, 1, ink);
    HGDIOBJ oldBrush = SelectObject(dc, fill), oldPen = SelectObject(dc, edge);
    Polygon(dc, arrow, 3);
    // The old brush and pen go back in first, because a GDI object must not be deleted while a
    // device context has it selected.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(fill);
    DeleteObject(edge);

    const bool inEffect = InEffect(ScopeOf(record.kind));
    LOGFONTW face{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof face, &face);
    // The bold font is the dialog font's own description with only the weight changed, so both
    // cases below match in face and size.
    face.lfWeight = FW_BOLD;
    HFONT bold = CreateFontIndirectW(&face);
    SetTextColor(dc, ink);
    // Ends 4 pixels before the arrow: in a row 200 wide the text runs from 20 to 181, and a longer
    // title gets an ellipsis.
    RECT text{row.left + kTextIndent, row.top, row.right - kArrowRight - kArrowWidth - 4, row.bottom};
    const CString title = GroupTitle(record.kind);
    // A group in effect shows its title bold and centred. Otherwise the title moves to the upper
    // half in the normal font, and a note that it is out of scope fills the lower half.
    if (inEffect)
    {
        HGDIOBJ oldFont = SelectObject(dc, bold);
        DrawTextW(dc, title.GetString(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
        SelectObject(dc, oldFont);
    }
    else
    {
        RECT top = text, bottom = text;
        top.bottom = middle;
        bottom.top = middle;
        DrawTextW(dc, title.GetString(), -1, &top, DT_SINGLELINE | DT_BOTTOM | DT_END_ELLIPSIS | DT_NOPREFIX);
        const CString out = Text(kTextOutOfScope);
        DrawTextW(dc, out.GetString(), -1, &bottom, DT_SINGLELINE | DT_TOP | DT_END_ELLIPSIS | DT_NOPREFIX);
    }
    DeleteObject(bold);
}

void CSelectiveBrowsingTree::DrawSubGroup(HDC dc, HTREEITEM, const Item& record, RECT row)
{
    HBRUSH back = CreateSolidBrush(GetSchemeColor<74>());
    FillRect(dc, &row, back);
    DeleteObject(back);
    const bool inEffect = InEffect(kScopeOrganise);
    // Out of effect, the text is blended half and half with the background, which dims it;
    // DrawItem does the same.
    SetTextColor(dc, inEffect ? GetSchemeColor<75>() : ::BlendColor(GetSchemeColor<75>(), GetSchemeColor<74>(), 0.5));
    RECT text{row.left + kSubGroupGlyphLeft + kTextIndent, row.top, row.right - 2, row.bottom};
    // DT_SINGLELINE is left out on purpose here, so that the line break in GroupTitle's two-line
    // form takes effect.
    DrawTextW(dc, GroupTitle(record.kind).GetString(), -1, &text, DT_END_ELLIPSIS | DT_NOPREFIX);
}

void CSelectiveBrowsingTree::DrawItem(HDC dc, HTREEITEM item, const Item& record, RECT row)
{
    if (item == current)
    {
        HBRUSH chosen = CreateSolidBrush(GetSchemeColor<77>());
        FillRect(dc, &row, chosen);
        DeleteObject(chosen);
    }
    // Indented by its depth: a group's item one step, a sub-group's two.
    int depth = 0;
    // Counts the ancestors: 1 for a row right under a group, 2 for one inside a sub-group.
    for (HTREEITEM p = GetParentItem(item); p; p = GetParentItem(p))
        ++depth;
    const bool inEffect = InEffect(ScopeOf(record.kind));
    const COLORREF normal = GetSchemeColor<75>();
    // Being out of effect wins over being hot, so a dimmed row stays dim under the mouse.
    SetTextColor(dc, !inEffect     ? ::BlendColor(normal, GetSchemeColor<74>(), 0.5)
                     : record.hot ? GetSchemeColor<76>()
                                  : normal);
    RECT text{row.left + depth * kSubGroupGlyphLeft + kTextIndent, row.top, row.right - 2, row.bottom};
    const CString label = GetItemText(item);
    DrawTextW(dc, label.GetString(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
}

// ---- the mouse -----------------------------------------------------------------------------------

void CSelectiveBrowsingTree::OnClick()
{
    POINT at{};
    ::GetCursorPos(&at);
    // The click notice carries no position, so the cursor's place is read and turned into the
    // tree's own coordinates for the hit test.
    ScreenToClient(&at);
    UINT flags = 0;
    HTREEITEM hit = HitTest(CPoint(at.x, at.y), &flags);
    const Item* record = GetRecord(hit);
    if (!record)
    {
        // Empty space: nothing current, no marks.
        SetCurrentItem(nullptr);
        if (options.list)
            options.list->ClearMarks();
        return;
    }
    RECT r{};
    GetItemRect(hit, &r, FALSE);
    // The zone for opening and shutting is 4 + 16 = 20 pixels wide, which is just where DrawGroup
    // starts the title.
    if (record->kind <= kCalendarGroup)
    {
        // The glyph opens and shuts the group; the title (with its arrow)
        // shows the group's menu below it.
        if (at.x < r.left + kGlyphLeft + 16)
            Expand(hit, TVE_TOGGLE);
        else
        {
            // The menu opens at the row's lower edge, lined up with the title, and needs screen
            // coordinates.
            POINT below{r.left + kTextIndent, r.bottom};
            ClientToScreen(&below);
            ShowMenu(record->kind, below);
        }
        return;
    }
    if (record->kind == kRatingsGroup || record->kind == kCategoriesGroup || record->kind == kMetadataGroup)
    {
        // Here the first 2 * 12 + 16 = 40 pixels open and shut the sub-group; a click further
        // right drops the choice and the marks.
        if (at.x < r.left + 2 * kSubGroupGlyphLeft + 16)
            Expand(hit, TVE_TOGGLE);
        else
        {
            SetCurrentItem(nullptr);
            if (options.list)
                options.list->ClearMarks();
        }
        return;
    }
    // An ordinary row becomes current first and then marks its matches in the list.
    SetCurrentItem(hit);
    MarkListItems(*record);
}

// Turns a row's record into one marking call on the list controller, and then starts a timer on
// the host's window. Does nothing without a list.
void CSelectiveBrowsingTree::MarkListItems(const Item& record)
{
    if (!options.list)
        return;
    CFileListController& list = *options.list;
    // Stays -1 if no marking call is made, and the journal line below shows it as such.
    int marked = -1;
    switch (record.kind)
    {
    case kFolder:
        if (!record.folder.IsNull())
            marked = list.MarkFolder(record.folder);
        break;
    case kCategory:
        if (record.category)
        {
            // The options are asked at each click, so a changed setting applies from the next
            // click on without a refill.
            int mode = 0;
            if (options.includeSubcategories && options.includeSubcategories())
                mode |= CFileListController::kMarkIncludeSubcategories;
            if (options.matchAll && options.matchAll())
                mode |= CFileListController::kMarkMatchAll;
            marked = list.MarkCategories({record.category->GetID()}, mode);
        }
        break;
    // An empty list of categories with a mode flag asks for this special set, as for the
    // uncategorised files below.
    case kImageWell: marked = list.MarkCategories({}, CFileListController::kMarkImageWell); break;
    case kUncategorised: marked = list.MarkCategories({}, CFileListController::kMarkUncategorised); break;
    case kRating: marked = list.MarkRating(record.rating); break;
    case kDateRange:
        if (record.range)
            marked = list.MarkDateRange(*record.range);
        break;
    case kMetadataValue:
        if (record.value)
            marked = list.MarkValue(*record.value);
        break;
    // A kind with no marking call of its own, such as kTagged or kEmbedPending, clears the marks
    // that were left.
    default: list.ClearMarks(); break;
    }
    NoteFrameJournal(u"selective browsing marked " + std::u16string(win32::Format(u"%d %d", record.kind, marked)));
    // With no callback given, WM_TIMER goes to the host's window. Setting a timer with the same id
    // restarts it, so quick clicks leave a single one running.
    if (options.host)
        if (HWND frame = options.host->GetHostWindow(); frame && ::IsWindow(frame))
            ::SetTimer(frame, kFocusListTimer, kFocusListDelay, nullptr);
}

void CSelectiveBrowsingTree::OnRightClick()
{
    POINT screen{};
    ::GetCursorPos(&screen);
    // Two copies are needed: the hit test takes client coordinates, the menu takes screen ones.
    POINT at = screen;
    ScreenToClient(&at);
    HTREEITEM hit = HitTest(CPoint(at.x, at.y));
    const Item* record = GetRecord(hit);
    // The top groups are left out here, as their menu opens with a left click on the title.
    if (!record || record->kind <= kCalendarGroup)
        return;
    // Set before the menu opens, so that GetCurrentItem already answers for this row when a
    // command is chosen.
    SetCurrentItem(hit);
    ShowMenu(record->kind, screen);
}

void CSelectiveBrowsingTree::ShowMenu(int kind, POINT screen)
{
    HMENU resource = LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kMenu));
    // The kind is used as the sub-menu's position, so the order of the kinds and of the menus in
    // the resource must stay in step.
    HMENU menu = resource ? GetSubMenu(resource, kind) : nullptr;
    const HWND frame = options.host ? options.host->GetHostWindow() : nullptr;
    if (menu && GetMenuItemCount(menu) > 0)
    {
        NoteFrameJournal(u"selective browsing menu " + std::u16string(win32::Format(u"%d", kind)));
        // The chosen command is sent as WM_COMMAND to the host's window if it exists, otherwise to
        // the tree itself.
        TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, 0,
                       frame && ::IsWindow(frame) ? frame : GetSafeHwnd(), nullptr);
    }
    // Destroying the loaded menu also destroys its sub-menus, so the one shown needs no call of
    // its own.
    if (resource)
        DestroyMenu(resource);
}

// Handles the notices that the tree's parent sends back to it. TRUE means that result holds the
// answer; a result of 1 for a click keeps the control from its default handling. Other notices go
// on to the base class.
BOOL CSelectiveBrowsingTree::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == WM_NOTIFY)
    {
        const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
        switch (header->code)
        {
        case NM_CUSTOMDRAW:
            *result = OnCustomDraw(reinterpret_cast<NMTVCUSTOMDRAW*>(lParam));
            return TRUE;
        case NM_CLICK:
            OnClick();
            *result = 1;
            return TRUE;
        case NM_RCLICK:
            OnRightClick();
            *result = 1;
            return TRUE;
        case NM_DBLCLK:
        {
            POINT at{};
            ::GetCursorPos(&at);
            ScreenToClient(&at);
            HTREEITEM hit = HitTest(CPoint(at.x, at.y));
            // A group opens or shuts; elsewhere the second click is a click.
            if (const Item* record = GetRecord(hit); record && record->kind <= kCalendarGroup)
                Expand(hit, TVE_TOGGLE);
            else
                OnClick();
            *result = 1;
            return TRUE;
        }
        default: break;
        }
    }
    return CTreeCtrl::OnChildNotify(message, wParam, lParam, result);
}

LRESULT CSelectiveBrowsingTree::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The records are freed before the base class sees the message, while the items can still be
    // asked for their data. Removing a top group takes everything below it along, so the sub-group
    // handles only need clearing.
    if (message == WM_DESTROY)
    {
        for (HTREEITEM& group : groups)
            if (group)
            {
                RemoveItem(group);
                group = nullptr;
            }
        ratingsGroup = categoriesGroup = metadataGroup = nullptr;
    }
    return CTreeCtrl::WindowProc(message, wParam, lParam);
}
