// The viewer's three-picture cache.
#include "Products/Lumio/viewer/ImageCache.h"

#include "Common/imaging/Image.h"

#include <utility>

namespace viewer
{
ImageCache::ImageCache(const ImageCacheOptions& o) : options(o) {}

// Each release below still goes through options.beforeDelete, so whatever that hook uses must
// outlive the cache.
ImageCache::~ImageCache() { ReleaseAll(); }

// The new flags act on later calls. Pictures already held stay in their slots until something else
// releases them.
void ImageCache::SetOptions(bool cacheBehind, bool readAhead)
{
    options.cacheBehind = cacheBehind;
    options.readAhead = readAhead;
}

// Counts the slots that hold the picture and allows for one of them when exceptSlot is that same
// picture. With nullptr and a real picture, one holder is enough for true.
bool ImageCache::Held(const Image* image, const Image* exceptSlot) const
{
    int holders = 0;
    for (const Image* slot : {current, behind, ahead})
        if (slot == image)
            ++holders;
    return holders > (exceptSlot == image ? 1 : 0);
}

// Empties the slot before asking Held, so that just the other slots count. Both arguments are
// references, and callers may pass local copies, but then the member slot must already be cleared
// or the picture looks held and survives. A false from beforeDelete leaves the picture undeleted
// although the slot is empty.
void ImageCache::Release(Image*& slot, int& index)
{
    Image* image = slot;
    slot = nullptr;
    index = -1;
    if (!image || Held(image, nullptr))
        return;
    if (options.beforeDelete && !options.beforeDelete(image))
        return;
    image->Unload(/*reset=*/false);
    delete image;
}

void ImageCache::ReleaseCurrent() { Release(current, currentIndex); }
void ImageCache::ReleaseBehind() { Release(behind, behindIndex); }
void ImageCache::ReleaseAhead() { Release(ahead, aheadIndex); }

void ImageCache::ReleaseAll()
{
    ReleaseAhead();
    ReleaseBehind();
    ReleaseCurrent();
}

// Empties each slot that holds the picture without unloading or deleting it, so its lifetime is
// the caller's matter from here on.
void ImageCache::Forget(const Image* image)
{
    if (!image)
        return;
    if (current == image)
        current = nullptr, currentIndex = -1;
    if (behind == image)
        behind = nullptr, behindIndex = -1;
    if (ahead == image)
        ahead = nullptr, aheadIndex = -1;
}

// Replaces the picture behind. When the options or an incomplete load rule the new one out, the
// slot stays empty and the picture remains the caller's to release. The early return changes
// nothing, not even the index.
void ImageCache::KeepBehind(int index, Image* image)
{
    if (editMode || image == behind || (image && options.hasLoadError && options.hasLoadError(image)))
        return;
    // The picture kept now must not go with the old one.
    Image* old = behind;
    int oldIndex = behindIndex;
    behind = nullptr;
    behindIndex = -1;
    if (old && old != image && old != current && old != ahead)
    {
        Image* slot = old;
        Release(slot, oldIndex);
    }
    if (image && options.cacheBehind && (!options.isComplete || options.isComplete(image)))
    {
        behind = image;
        behindIndex = index;
    }
}

// On the early return the picture is neither stored nor deleted, so it stays with the caller.
// Passing the picture already held just updates its index.
void ImageCache::SetReadAhead(int index, Image* image)
{
    if (editMode || !options.readAhead || (image && options.hasLoadError && options.hasLoadError(image)))
        return;
    Image* old = ahead;
    int oldIndex = aheadIndex;
    ahead = nullptr;
    aheadIndex = -1;
    if (old && old != image)
        Release(old, oldIndex);
    ahead = image;
    aheadIndex = image ? index : -1;
}

// Moves the slots to the wanted entry and tells where its picture was found. After Found::Open the
// current slot is empty with index -1, and the caller has to open the picture and hand it to
// SetCurrent.
ImageCache::Found ImageCache::Rotate(int index, bool reload)
{
    if (reload)
    {
        KeepBehind(currentIndex, current);
        ReleaseAhead();
        Image* old = current;
        current = nullptr;
        int oldIndex = currentIndex;
        currentIndex = -1;
        // Deletes the old picture unless KeepBehind has just taken it. Reloading entry 5 while it
        // is current moves it behind, spares it here, and drops it in the index check below.
        Release(old, oldIndex);
        // A picture kept from before the reload is no picture of the entry any more.
        if (behindIndex == index)
            ReleaseBehind();
        return Found::Open;
    }
    // Stepping back swaps the two slots: with 5 current and 4 behind, asking for 4 makes 4 current
    // and puts 5 behind if it may be kept.
    if (index != currentIndex && index == behindIndex && behind)
    {
        ReleaseAhead();
        Image* left = current;
        const int leftIndex = currentIndex;
        current = behind;
        currentIndex = index;
        behind = nullptr;
        behindIndex = -1;
        if (left && left != current)
        {
            if (options.cacheBehind && (!options.isComplete || options.isComplete(left)) &&
                !(options.hasLoadError && options.hasLoadError(left)) && !editMode)
            {
                behind = left;
                behindIndex = leftIndex;
            }
            else
            {
                int dropped = leftIndex;
                Release(left, dropped);
            }
        }
        return Found::Behind;
    }
    if (index != currentIndex && index == aheadIndex && ahead)
    {
        // KeepBehind must run before current is overwritten. With 4 behind, 5 current and 6 ahead,
        // asking for 6 drops 4, keeps 5 behind and makes 6 current. If 5 was not kept, it is
        // released below.
        KeepBehind(currentIndex, current);
        Image* left = current;
        int leftIndex = currentIndex;
        current = ahead;
        currentIndex = index;
        ahead = nullptr;
        aheadIndex = -1;
        if (left && left != behind && left != current)
            Release(left, leftIndex);
        return Found::Ahead;
    }
    if (index != currentIndex || !current)
    {
        ReleaseAhead();
        KeepBehind(currentIndex, current);
        Image* left = current;
        int leftIndex = currentIndex;
        current = nullptr;
        currentIndex = -1;
        if (left && left != behind)
            Release(left, leftIndex);
        return Found::Open;
    }
    return Found::Same;
}

void ImageCache::SetCurrent(int index, Image* image)
{
    if (current && current != image)
        ReleaseCurrent();
    current = image;
    currentIndex = index;
}

// Follows the removal of one list entry. Removing 5 turns index 6 into 5, releases a picture at 5
// and leaves 4 alone. Empty slots hold -1 and so stay as they are for a removed index of zero or
// more.
void ImageCache::RemoveEntry(int removed)
{
    const auto shift = [&](Image*& slot, int& index) {
        if (index == removed)
            Release(slot, index);
        else if (index > removed)
            --index;
    };
    shift(ahead, aheadIndex);
    shift(behind, behindIndex);
    shift(current, currentIndex);
}

// Inserting 2 entries at 5 moves index 5 to 7 and leaves 4 where it is.
void ImageCache::InsertEntries(int at, int count)
{
    for (int* index : {&aheadIndex, &behindIndex, &currentIndex})
        if (*index >= at)
            *index += count;
}

// Moved maps an old index to its new one, and a negative result means the entry is gone. Each
// index is read once and written once, so no slot is mapped twice.
void ImageCache::Reindex(const std::function<int(int)>& moved)
{
    const std::pair<Image**, int*> slots[] = {{&ahead, &aheadIndex}, {&behind, &behindIndex}, {&current, &currentIndex}};
    for (const auto& [slot, index] : slots)
    {
        if (*index < 0)
            continue;
        const int to = moved(*index);
        if (to < 0)
            Release(*slot, *index);
        else
            *index = to;
    }
}
} // namespace viewer
