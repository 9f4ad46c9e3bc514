/*
 * Keeps a table of counted entry handles and puts it in order. Sort turns its arguments into the
 * static settings of CMetadataSorter, loads the sort positions first where the order needs them,
 * and then sorts the slots with Compare. Compare goes from the coarse rules to the fine ones:
 * empty slots, positions, folders, the chosen key, and the file name as the last word. The
 * settings are shared by the whole process, so one sort has to end before another with different
 * settings starts.
 */
#include "Platform/win32/WideString.h"
#include "Common/items/DirRefTable.h"

#include "Common/items/Asset.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/metadata/MetadataHandler.h"
#include "Platform/win32/Time.h"

#include <vector>

CDirRefTable::CDirRefTable() : STable<CDirEntry, DirEntryRefCountPtr>(32, &ReleaseDirEntryRef) { SetOwnsItems(1); }

CDirRefTable::CDirRefTable(int n) : STable<CDirEntry, DirEntryRefCountPtr>(n + 32, &ReleaseDirEntryRef)
{
    SetOwnsItems(1);
}

// Takes the slot out without calling freeItem, unlike Delete. The result is count for an index
// past the end and 0 otherwise: with 3 items, index 3 returns 3, while index 2 is detached and
// returns 0, as does index -1.
int CDirRefTable::RemoveAtChecked(int index)
{
    if (index < 0)
        return 0;
    if (index >= count)
        return count;
    Detach(index);
    return 0;
}

void CDirRefTable::Delete(int index)
{
    if (index < 0 || index >= count)
        return;
    if (ownsItems && freeItem)
        freeItem(items[index]);
    Detach(index);
}

BOOL CDirRefTable::LoadAssetRecords(CDataManager* dataManager)
{
    constexpr DWORD kSortOrderColumn = 0x10;
    std::vector<CAsset*> assets;
    // An empty slot adds a null asset, so the list has one element per slot and agrees with the
    // count passed on below.
    for (int i = 0; i < count; ++i)
        assets.push_back(items[i] ? items[i]->GetAsset() : nullptr);
    CAssetRowBatch batch(assets);
    return dataManager ? dataManager->GetAssetInfo(batch.Rows().data(), count, kSortOrderColumn) : FALSE;
}

int CMetadataSorter::sortKey = 4;
int CMetadataSorter::descending = 0;
int CMetadataSorter::usePositions = 0;
int CMetadataSorter::useCustomPositions = 0;
int CMetadataSorter::folderTestArgument = 0;
int CMetadataSorter::foldersFirst = 0;
int CMetadataSorter::logicalNames = 0;
int CMetadataSorter::valueKind = 5;
int CMetadataSorter::loadPolicy = 0;

void CDirRefTable::Sort(CDataManager* dataManager, int sortKey, int descending, int folderTestArgument,
                        int foldersFirst, int useSortOrder, int useCustomPositions, int loadPolicy)
{
    int usePositions;
    // Positions decide the order for key 2, and for useSortOrder unless custom positions replace
    // it. The records are loaded before the sort, since Compare then asks the entries for their
    // positions.
    if ((useSortOrder && !useCustomPositions) || sortKey == 2)
    {
        LoadAssetRecords(dataManager);
        usePositions = 1;
    }
    else
    {
        usePositions = useCustomPositions != 0;
    }
    int valueKind;
    if (sortKey == 4)
        valueKind = MetadataString;
    else if (useCustomPositions)
        valueKind = MetadataInteger;
    else
        valueKind = dataManager ? dataManager->GetMetadataHandler()->GetTagDataType(sortKey) : MetadataString;
    // Key 9 is sorted by the values of field 8, compared as numbers. This comes after the look-up
    // of the data type, so that the type found for 9 is replaced as well.
    if (sortKey == 9)
    {
        sortKey = 8;
        valueKind = MetadataDouble;
    }
    CMetadataSorter::sortKey = sortKey;
    CMetadataSorter::descending = descending;
    CMetadataSorter::usePositions = usePositions;
    CMetadataSorter::useCustomPositions = useCustomPositions;
    CMetadataSorter::folderTestArgument = folderTestArgument;
    CMetadataSorter::foldersFirst = foldersFirst;
    CMetadataSorter::logicalNames = dataManager ? dataManager->UseLogicalNameOrder() : 0;
    CMetadataSorter::valueKind = valueKind;
    CMetadataSorter::loadPolicy = loadPolicy;
    if (count > 1)
        tableslots::SortSlots(items, count, &CMetadataSorter::Compare);
}

// Ignores case. The comparison uses both handles without a null test, so a table of two or more
// items must have no empty slot here.
void CDirRefTable::SortByPath()
{
    if (count > 1)
        tableslots::SortSlots(items, count, [](const DirEntryRefCountPtr& a, const DirEntryRefCountPtr& b) {
            CWideString pa = a->GetPath(FALSE), pb = b->GetPath(FALSE);
            return _wcsicmp(pa.GetText() ? pa.GetText() : u"", pb.GetText() ? pb.GetText() : u"");
        });
}

namespace
{
struct Settings
{
    int sortKey, descending, usePositions, useCustomPositions, folderTestArgument, foldersFirst, logicalNames,
        valueKind, loadPolicy;
};

// Three-way order with the direction built in: Order(3, 5, true) turns -1 into 1, which puts 5
// first.
template <class T> int Order(T left, T right, bool descending)
{
    if (left == right)
        return 0;
    int r = left < right ? -1 : 1;
    return descending ? -r : r;
}

int CompareText(const WCHAR* a, const WCHAR* b, bool logical)
{
    a = a ? a : u"";
    b = b ? b : u"";
    int r = logical ? StrCmpLogicalW(a, b) : _wcsicmp(a, b);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

// Compares what follows the last slash, or the whole path when there is none. Descending swaps the
// two arguments. Files of the same name in different folders compare as equal.
int NameRule(CDirEntry* a, CDirEntry* b, const Settings& s)
{
    CWideString pa = a->GetPath(FALSE), pb = b->GetPath(FALSE);
    auto name = [](const CWideString& p) -> const WCHAR* {
        const WCHAR* text = p.GetText();
        if (!text)
            return u"";
        const WCHAR* slash = wcsrchr(text, u'/');
        return slash ? slash + 1 : text;
    };
    return s.descending ? CompareText(name(pb), name(pa), s.logicalNames)
                        : CompareText(name(pa), name(pb), s.logicalNames);
}

// Only one present: that one first in both directions. -2 means both
// present, 2 neither.
int Presence(bool left, bool right)
{
    if (left && !right)
        return -1;
    if (!left && right)
        return 1;
    return left ? -2 : 2;
}

// present tells only whether there is a width; a missing height leaves 0 and so an area of 0. The
// product is made in 64 bits, since 70000 x 70000 is 4900000000, more than an int holds.
INT64 Area(CDirEntry* e, int policy, bool* present)
{
    int w = 0, h = 0;
    *present = e->GetImageWidth(&w, policy) != 0;
    e->GetImageHeight(&h, policy);
    return static_cast<INT64>(w) * h;
}
} // namespace

int CMetadataSorter::Compare(const DirEntryRefCountPtr& left, const DirEntryRefCountPtr& right)
{
    const Settings s{sortKey,      descending,   usePositions, useCustomPositions, folderTestArgument,
                     foldersFirst, logicalNames, valueKind,    loadPolicy};
    CDirEntry* a = left.GetSafe();
    CDirEntry* b = right.GetSafe();
    // Empty slots go to the end and are equal among themselves. The code below can then use both
    // pointers freely.
    if (!a || !b)
        return a == b ? 0 : (a ? -1 : 1);

    // Position -1 means none: such entries follow those with a position and are ordered by name
    // among themselves. The descending setting does not turn positions round, only the names of
    // entries without one.
    if (s.usePositions)
    {
        int pa = s.useCustomPositions ? a->GetCustomPosition() : a->GetSortPosition(s.loadPolicy);
        int pb = s.useCustomPositions ? b->GetCustomPosition() : b->GetSortPosition(s.loadPolicy);
        if (pa == -1 && pb == -1)
            return NameRule(a, b, s);
        if (pb == -1)
            return -1;
        if (pa == -1)
            return 1;
        return pa < pb ? -1 : (pa > pb ? 1 : 0);
    }

    // Stands before the direction is looked at, so folders lead in descending order too.
    if (s.foldersFirst)
    {
        bool fa = a->IsFolder(s.folderTestArgument, 0, 1) != 0;
        bool fb = b->IsFolder(s.folderTestArgument, 0, 1) != 0;
        if (fa != fb)
            return fa ? -1 : 1;
    }

    if (s.sortKey == 4)
        return NameRule(a, b, s);

    const bool down = s.descending != 0;
    if (s.sortKey == 48 || s.sortKey == 46 || s.sortKey == 45)
    {
        bool ha = false, hb = false;
        int r = 0;
        if (s.sortKey == 48)
        {
            INT64 va = Area(a, s.loadPolicy, &ha), vb = Area(b, s.loadPolicy, &hb);
            int p = Presence(ha, hb);
            if (p != -2)
                return p == 2 ? NameRule(a, b, s) : p;
            r = Order(va, vb, down);
        }
        else if (s.sortKey == 46)
        {
            int ba = 0, bb = 0;
            ha = a->GetBitsPerPixel(&ba, s.loadPolicy) != 0;
            hb = b->GetBitsPerPixel(&bb, s.loadPolicy) != 0;
            int p = Presence(ha, hb);
            if (p != -2)
                return p == 2 ? NameRule(a, b, s) : p;
            r = Order(ba, bb, down);
            bool ignore;
            // Equal depth is decided by area, and equal area by width: at 24 bits, 4000 x 3000 and
            // 6000 x 2000 both have 12000000 pixels, and ascending order puts the 4000 wide one
            // first.
            if (r == 0)
                r = Order(Area(a, s.loadPolicy, &ignore), Area(b, s.loadPolicy, &ignore), down);
            if (r == 0)
            {
                int wa = 0, wb = 0;
                a->GetImageWidth(&wa, s.loadPolicy);
                b->GetImageWidth(&wb, s.loadPolicy);
                r = Order(wa, wb, down);
            }
        }
        else
        {
            // The image type only says whether the entry has one. The order comes from width x
            // height x bits x pages: 100 x 100 at 24 bits with 1 page is 240000. A missing factor
            // stays 0 and makes the product 0.
            DWORD ta = 0, tb = 0;
            ha = a->GetImageType(&ta, s.loadPolicy) != 0;
            hb = b->GetImageType(&tb, s.loadPolicy) != 0;
            int p = Presence(ha, hb);
            if (p != -2)
                return p == 2 ? NameRule(a, b, s) : p;
            auto volume = [&](CDirEntry* e) {
                bool ignore;
                int bits = 0, pages = 0;
                e->GetBitsPerPixel(&bits, s.loadPolicy);
                e->GetPageCount(&pages, s.loadPolicy);
                // 64-bit with a saturating last step: four 32-bit factors
                // can exceed even 64 bits.
                INT64 area = Area(e, s.loadPolicy, &ignore);
                __int128 v = static_cast<__int128>(area) * bits * pages;
                return v;
            };
            __int128 va = volume(a), vb = volume(b);
            r = va == vb ? 0 : ((va < vb) != down ? -1 : 1);
        }
        return r != 0 ? r : NameRule(a, b, s);
    }

    MetadataValue va, vb;
    // A value that is there but empty counts as missing, and entries without a value follow the
    // others in both directions.
    bool ha = a->GetMetadataValue(s.sortKey, va, s.loadPolicy, 1) != 0 && !va.IsEmpty();
    bool hb = b->GetMetadataValue(s.sortKey, vb, s.loadPolicy, 1) != 0 && !vb.IsEmpty();
    int p = Presence(ha, hb);
    if (p != -2)
        return p == 2 ? NameRule(a, b, s) : p;
    int r = 0;
    double na = 0, nb = 0;
    switch (s.valueKind)
    {
    case MetadataInteger:
    case MetadataDouble:
    case MetadataRational:
        va.GetNumber(&na);
        vb.GetNumber(&nb);
        r = Order(na, nb, down);
        break;
    // IDs are not compared: r stays 0 and the name decides.
    case MetadataID:
        break;
    case MetadataBoolean: {
        // Ascending: yes before no.
        va.GetNumber(&na);
        vb.GetNumber(&nb);
        const bool ya = na != 0, yb = nb != 0;
        if (ya != yb)
            r = (ya != down) ? -1 : 1;
        break;
    }
    case MetadataDateTime: {
        // A date that is there but could not be read sorts after every date.
        FILETIME ta{0xFFFFFFFFu, 0xFFFFFFFFu}, tb{0xFFFFFFFFu, 0xFFFFFFFFu};
        va.GetDateTime(&ta);
        vb.GetDateTime(&tb);
        r = CompareFileTime(&ta, &tb);
        if (down)
            r = -r;
        break;
    }
    default: {
        CWideString ta, tb;
        va.Format(ta);
        vb.Format(tb);
        r = down ? CompareText(tb.GetText(), ta.GetText(), s.logicalNames)
                 : CompareText(ta.GetText(), tb.GetText(), s.logicalNames);
        break;
    }
    }
    return r != 0 ? r : NameRule(a, b, s);
}
