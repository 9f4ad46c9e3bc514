/*
 * Keeps the pictures of successive edits in a fixed array, where count tells how many are in
 * effect. The entry at count - 1 is the current picture, and those from count on are what redo can
 * bring back. Undo, redo and rewind just move count and release nothing. Push clears the redo
 * part, then drops the oldest entries to stay within the entry limit and the memory budget.
 */
#include "Products/Lumio/viewer/ViewerEditHistory.h"

#include <new>
#include <unistd.h>

namespace
{
SIZE_T QuarterOfPhysicalMemory()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES), pageSize = ::sysconf(_SC_PAGESIZE);
    // Where the system gives no usable figures, 1 GiB is taken. Otherwise 4194304 pages of 4096
    // bytes, 16 GiB, give a budget of 4 GiB.
    if (pages <= 0 || pageSize <= 0)
        return SIZE_T(1) << 30;
    return SIZE_T(pages) * SIZE_T(pageSize) / 4;
}

bool TryAllocation(SIZE_T bytes)
{
    // The block is freed at once: this only tests whether so much memory can be had now, and
    // reserves nothing.
    BYTE* block = new (std::nothrow) BYTE[bytes ? bytes : 1];
    delete[] block;
    return block != nullptr;
}

SIZE_T PixelBytes(const CDIBPtr& picture) { return picture.IsNull() ? 0 : SIZE_T(picture->GetImageSize()); }
} // namespace

ViewerEditHistory::ViewerEditHistory() : ViewerEditHistory(Options{}) {}

ViewerEditHistory::ViewerEditHistory(Options options)
    : budget(options.memoryBudget ? options.memoryBudget : QuarterOfPhysicalMemory()),
      probe(options.probe ? std::move(options.probe) : std::function<bool(SIZE_T)>(TryAllocation))
{
}

ViewerEditHistory::~ViewerEditHistory() { Reset(); }

void ViewerEditHistory::Reset()
{
    for (Entry& e : entries)
    {
        e.picture.Release();
        e.description.clear();
    }
    count = 0;
}

bool ViewerEditHistory::CanRedo() const { return count >= 0 && count < kEntries && !entries[count].picture.IsNull(); }

const WCHAR* ViewerEditHistory::GetUndoDescription() const
{
    return count > 0 ? entries[count - 1].description.c_str() : nullptr;
}

const WCHAR* ViewerEditHistory::GetRedoDescription() const
{
    return count >= 0 && count < kEntries ? entries[count].description.c_str() : u"";
}

CDIBPtr ViewerEditHistory::GetCurrent() const { return count > 0 ? entries[count - 1].picture : CDIBPtr(); }

SIZE_T ViewerEditHistory::GetHeldBytes() const
{
    SIZE_T held = 0;
    for (int i = 0; i < count; ++i)
        held += PixelBytes(entries[i].picture);
    return held;
}

void ViewerEditHistory::DropOldest()
{
    if (count < 1)
        return;
    // Shifting down keeps the oldest entry at index 0 and moves any redo entries along with the
    // rest.
    for (int i = 0; i + 1 < kEntries; ++i)
        entries[i] = std::move(entries[i + 1]);
    entries[kEntries - 1].picture.Release();
    entries[kEntries - 1].description.clear();
    --count;
}

int ViewerEditHistory::Push(CDIBPtr picture, const WCHAR* description)
{
    // The change keeps the resolution of the picture it was made from.
    if (const CDIBPtr top = GetCurrent(); !top.IsNull() && !picture.IsNull())
    {
        picture->GetInfoHeader()->biXPelsPerMeter = top->GetInfoHeader()->biXPelsPerMeter;
        picture->GetInfoHeader()->biYPelsPerMeter = top->GetInfoHeader()->biYPelsPerMeter;
    }
    // What redo could have brought back goes.
    for (int i = count; i < kEntries; ++i)
    {
        entries[i].picture.Release();
        entries[i].description.clear();
    }
    const SIZE_T bytes = PixelBytes(picture);
    // A failed probe for twice the picture's size costs one entry, not more; the budget loop below
    // may drop further ones.
    if (!probe(2 * bytes) || count > kMostKept - 1)
        DropOldest();
    // With a budget of 100 MB, three pictures of 30 MB and a new one of 30, one is dropped and 90
    // MB are held. A picture larger than the whole budget empties the history and is still kept.
    while (count > 0 && GetHeldBytes() + bytes > budget)
        DropOldest();
    std::u16string text = description ? description : u"";
    if (text.size() > kDescriptionChars - 1)
        text.resize(kDescriptionChars - 1);
    entries[count].picture = std::move(picture);
    entries[count].description = std::move(text);
    ++count;
    return 1;
}

CDIBPtr ViewerEditHistory::Undo()
{
    // Undoing the only entry returns a null picture, yet the entry stays in its slot and Redo can
    // return it. From count 3, Undo goes to 2 and returns entries[1].
    if (count == 1)
        count = 0;
    if (count > 1)
    {
        --count;
        return entries[count - 1].picture;
    }
    return CDIBPtr();
}

CDIBPtr ViewerEditHistory::Redo()
{
    if (!CanRedo())
        return CDIBPtr();
    return entries[count++].picture;
}

CDIBPtr ViewerEditHistory::RewindToFirst()
{
    if (count <= 0)
        return CDIBPtr();
    // All entries become redo steps, the first included, so the next Redo returns entries[0]
    // again.
    count = 0;
    return entries[0].picture;
}
