// The index ranges of the items a file list shows, and the records of a
// batch look-up of asset ids by folder and name.
#pragma once

#include "Common/foundation/CWideString.h"
#include "Platform/win32/Types.h"

#include <vector>

// One range of item indexes, both ends inclusive.
struct Range_Tag
{
    int first = 0;
    int last = 0;
    bool operator==(const Range_Tag&) const = default;
};

// The ranges in the order the list window adds them; the browse-and-scan
// manager walks them so that visible items are scanned first, and the file
// lists hand theirs to their thumbnail fetching. Copied as a whole.
class CVisibleRangeArray
{
public:
    CVisibleRangeArray() = default;
    CVisibleRangeArray(const CVisibleRangeArray&) = default;
    CVisibleRangeArray& operator=(const CVisibleRangeArray&) = default;
    virtual ~CVisibleRangeArray() = default;

    int GetSize() const { return static_cast<int>(ranges.size()); }
    bool IsEmpty() const { return ranges.empty(); }
    int Add(const Range_Tag& range)
    {
        ranges.push_back(range);
        return GetSize() - 1;
    }
    const Range_Tag& GetAt(int index) const { return ranges.at(static_cast<size_t>(index)); }
    void RemoveAll() { ranges.clear(); }
    std::vector<Range_Tag>::const_iterator begin() const { return ranges.begin(); }
    std::vector<Range_Tag>::const_iterator end() const { return ranges.end(); }

    // Steps to the next item to visit: the item index goes up by one and,
    // past the end of its range, to the first index of the next range (the
    // range index then goes up). A walk from the first index of range 0
    // visits every index of every range in order and ends with the range
    // index equal to the number of ranges. A negative range index throws
    // std::invalid_argument.
    void Advance(int& item, int& range) const;

private:
    std::vector<Range_Tag> ranges;
};

// One record of the look-up: the entry's folder id, name and file type id
// in, the asset id out.
struct CDBQueryAssetNameRec
{
    INT64 folderId = 0;
    CWideString name;
    INT64 assetId = 0;
    INT64 fileTypeId = 0;
    int reserved = 0;

    virtual ~CDBQueryAssetNameRec() = default;
};
