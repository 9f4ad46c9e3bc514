// The entries a file operation removed or replaced, by full path.
//
// A file operation adds every entry it touches (state 1, removed) and marks
// the paths whose files it overwrote (state 2, replaced); the windows that
// show those files walk the replaced ones (GetFirstMarked, GetNextMarked) to
// bring their lists up to date. Paths are compared exactly, as the file
// systems here name files; the walk goes in path order. No lock: the map is
// used by one thread at a time.
#pragma once

#include "Common/items/DirEntryRefCountPtr.h"
#include "Platform/win32/Types.h"

#include <map>
#include <string>

enum
{
    DDES_UNKNOWN = 0,
    DDES_DIRENTRY_DELETED = 1,
    DDES_FILE_REPLACED = 2,
};

class CDirEntryPathMap
{
public:
    CDirEntryPathMap() = default;
    ~CDirEntryPathMap() { RemoveAll(); }
    CDirEntryPathMap(const CDirEntryPathMap&) = delete;
    CDirEntryPathMap& operator=(const CDirEntryPathMap&) = delete;

    // Stores the entry under its path with state 1 unless the path is
    // there already (which keeps its element); nothing for an empty handle.
    void Add(const DirEntryRefCountPtr& entry);
    // State 2 for a present path; whether it was present.
    bool MarkReplaced(const WCHAR* path);
    bool Contains(const WCHAR* path) const;
    int GetCount() const { return int(elements.size()); }
    // The state of a path (DDES_UNKNOWN when absent).
    int GetState(const WCHAR* path) const;
    void RemoveAll();
    // Empties the other map and gives it the same entries and states.
    void CopyTo(CDirEntryPathMap& other);

    // The entries of state 2, then of state 1, in path order; each call
    // gives a new handle, an empty one when there are no more.
    DirEntryRefCountPtr GetFirstMarked();
    DirEntryRefCountPtr GetNextMarked();
    DirEntryRefCountPtr GetFirstRemoved();
    DirEntryRefCountPtr GetNextRemoved();

private:
    struct Element
    {
        DirEntryRefCountPtr entry;
        int state;
    };
    using Map = std::map<std::u16string, Element>;
    DirEntryRefCountPtr NextWithState(Map::iterator from, int state);

    Map elements;
    Map::iterator position = elements.end();
    bool positioned = false;
};
