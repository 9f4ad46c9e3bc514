#include "Platform/win32/WideString.h"
#include "Common/items/DeleteOperationTable.h"

DirEntryRefCountPtr* CDirEntryDeleteOperationTable::GetItemAt(int index)
{
    // The table's slots are not handed out: a copy kept beside the table
    // stands for the stored handle (same shared record).
    slot = entries.GetAt(index);
    return &slot;
}

BOOL CDirEntryDeleteOperationTable::AppendFrom(IDeleteOperationTable* other, int index)
{
    if (!other || other == this)
        return TRUE;
    DirEntryRefCountPtr* item = other->GetItemAt(index);
    if (item && !item->IsNull())
        entries.Add(*item);
    return TRUE;
}

int CDirEntryDeleteOperationTable::AddAll(const CDirRefTable* source)
{
    if (!source)
        return 0;
    for (int i = 0; i < source->GetCount(); ++i)
        entries.Add(source->GetAt(i));
    return 1;
}

DirEntryRefCountPtr CFileOpFileDeleteOperationTable::GetAt(int index)
{
    DirEntryRefCountPtr* item = items[static_cast<size_t>(index)];
    return item ? *item : DirEntryRefCountPtr();
}

BOOL CFileOpFileDeleteOperationTable::AppendFrom(IDeleteOperationTable* other, int index)
{
    if (other && other != this)
        Add(other->GetItemAt(index));
    return TRUE;
}
