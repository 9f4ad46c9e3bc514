// The data object of dragged and copied directory entries.

#include "Products/Lumio/fileops/DirEntriesDataObject.h"

#include "Common/foundation/PathUtil.h"
#include "Common/items/DirEntry.h"
#include "Common/items/DirRefTable.h"
#include "Common/items/VirtualFolder.h"
#include "Platform/windows/Clipboard.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr size_t kDropFilesHeaderSize = 20;
// The header's size is also the offset at which the path text starts, so padding in the structure
// would shift the text for every program reading the block.
static_assert(sizeof(DROPFILES) == kDropFilesHeaderSize);

// A null text becomes an empty string, because building a string from a null pointer is undefined.
std::u16string ObjectPathText(const CWideString& s) { return s.GetText() ? std::u16string(s.GetText()) : std::u16string(); }

// A drive or share root (a volume's mount point, "//server/share"), with or
// without the separator after it.
bool IsDriveOrShareRoot(const DirEntryRefCountPtr& entry)
{
    // The entry's own answer comes first. If that is no, the path is tried once more with a
    // separator added, so "//server/share" is tested as "//server/share/"; a path already ending
    // in one has nothing to add.
    if (entry->IsRootPath())
        return true;
    std::u16string path = ObjectPathText(entry->GetPath(/*followShortcut=*/FALSE));
    if (path.empty() || path.back() == u'/')
        return false;
    path += u'/';
    return ::IsRootPath(path.c_str());
}

// The path an entry travels under in a file-list format; false when it cannot be produced.
bool PathForFormat(const DirEntryRefCountPtr& entry, CLIPFORMAT format, std::u16string& path)
{
    // Shortcuts followed to their targets, and the file brought into the
    // local file system where its folder keeps it elsewhere (an archive).
    constexpr DWORD kLocalFileFlags = 6;
    // Reports failure without touching `path`, and GetFileList then gives up the whole list.
    const auto localPath = [&]() {
        CWideString local;
        if (!entry->GetLocalPath(local, kLocalFileFlags))
            return false;
        path = ObjectPathText(local);
        return true;
    };
    // Other programs read this format and can only open real files, so each entry must have a
    // local path.
    if (format == CF_HDROP)
        return localPath();
    // Registering a name again returns the same number, so the call serves as a lookup. The number
    // is known only at run time, which is why these formats are compared one by one rather than in
    // a switch.
    if (format == RegisterClipboardFormatW(DirEntriesDataObject::kFilesToCategoryFormat))
    {
        path = ObjectPathText(entry->GetPath(/*followShortcut=*/TRUE));
        return true;
    }
    DirEntryRefCountPtr parent;
    entry->GetParent(parent, /*followShortcut=*/FALSE);
    const int kind = parent.IsNull() ? FOLDER_INVALID : parent->GetFolderKind();
    // The parent is tested again beside its kind because the lines below call it; an entry without
    // a parent, or in one of these two kinds of folder, travels as a local file.
    if (parent.IsNull() || kind == FOLDER_OFFLINE || kind == FOLDER_SHELFDISC)
        return localPath();
    // A member of an archive is named by its own path, never by a target.
    const BOOL inArchive = parent->IsArchiveItem() || kind == FOLDER_ARCHIVE || kind == FOLDER_PRIVATE_ARCHIVE;
    path = ObjectPathText(entry->GetPath(/*followShortcut=*/!inArchive));
    return true;
}
} // namespace

// Works out what may be done with the whole set: it starts with copy, move and link, and each
// entry can only take effects away. With two plain files and one share root, only link remains. A
// null or empty table gives FALSE and no effects at all.
BOOL DirEntriesDataObject::SetDirEntries(CDirRefTable* table, BOOL /*allowShellObject: there is no shell data object*/)
{
    entries = table;
    okEffects = DROPEFFECT_NONE;
    if (!table || table->GetCount() == 0)
        return FALSE;
    okEffects = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
    for (int i = 0; i < table->GetCount(); ++i)
    {
        const DirEntryRefCountPtr entry = table->GetAt(i);
        if (entry.IsNull())
            continue;
        DirEntryRefCountPtr parent;
        entry->GetParent(parent, /*followShortcut=*/FALSE);
        if (parent.IsNull())
            continue; // nothing to ask of a folder
        const bool root = IsDriveOrShareRoot(entry);
        // A root can be neither moved nor copied, whatever the entry itself answers; one such
        // entry decides for the whole set.
        if (!entry->CanMove() || root)
            okEffects &= ~DWORD(DROPEFFECT_MOVE);
        if (!entry->CanCopy() || root)
            okEffects &= ~DWORD(DROPEFFECT_COPY);
    }
    return TRUE;
}

BOOL DirEntriesDataObject::SetCustomSortValue(int value)
{
    customSort = value;
    return TRUE;
}

HRESULT DirEntriesDataObject::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDataObject)
    {
        *object = static_cast<IDataObject*>(this);
        // The pointer handed out carries its own reference, which the caller gives back with
        // Release.
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG DirEntriesDataObject::AddRef() { return ++refCount; }

ULONG DirEntriesDataObject::Release()
{
    // The count is kept in a local because the object may be gone by the return. Since it deletes
    // itself, it has to be created with new.
    const ULONG left = --refCount;
    if (left == 0)
        delete this;
    return left;
}

// Serves the custom-sort value and three file-list formats. The value is answered first because it
// needs no entries; the lists fail with E_FAIL when no table was set.
HRESULT DirEntriesDataObject::GetData(FORMATETC* format, STGMEDIUM* medium)
{
    if (!format || !medium)
        return E_INVALIDARG;
    if (format->cfFormat == RegisterClipboardFormatW(kCustomSortFormat))
    {
        // Copied into a 32-bit integer so that the block is exactly four bytes.
        const INT32 value = customSort;
        HGLOBAL block = GlobalAlloc(GMEM_FIXED, sizeof value);
        if (!block)
            return E_OUTOFMEMORY;
        std::memcpy(GlobalLock(block), &value, sizeof value);
        GlobalUnlock(block);
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = block;
        // With no release object given, the receiver owns the block and frees it with
        // ReleaseStgMedium.
        medium->pUnkForRelease = nullptr;
        return S_OK;
    }
    if (format->cfFormat != CF_HDROP && format->cfFormat != RegisterClipboardFormatW(kFilesToCategoryFormat) &&
        format->cfFormat != RegisterClipboardFormatW(kDragDropFormat))
        return DV_E_FORMATETC;
    if (!entries)
        return E_FAIL;
    return GetFileList(format->cfFormat, medium);
}

// Builds the block in two passes, paths first and memory after, so an entry without a path fails
// the call before anything is allocated. One bad entry fails the whole list; a shortened list
// would let a move or copy pass over files unnoticed.
HRESULT DirEntriesDataObject::GetFileList(CLIPFORMAT format, STGMEDIUM* medium)
{
    // First the paths and their size: one unit for the final NUL, each
    // non-empty path with its own.
    std::vector<std::u16string> paths;
    // For "/a" and "/b/c" this adds up to 1 + 3 + 5 = 9 units, and the block takes 20 + 9 * 2 = 38
    // bytes.
    size_t units = 1;
    for (int i = 0; i < entries->GetCount(); ++i)
    {
        const DirEntryRefCountPtr entry = entries->GetAt(i);
        std::u16string path;
        if (entry.IsNull() || !PathForFormat(entry, format, path))
            return E_FAIL;
        // An empty path is left out here and again when writing; both tests must agree, or the
        // size would not fit the text. Written out, it would read as the end of the list.
        if (!path.empty())
            units += path.size() + 1;
        paths.push_back(std::move(path));
    }
    HGLOBAL block = GlobalAlloc(GMEM_FIXED, kDropFilesHeaderSize + units * sizeof(WCHAR));
    auto* bytes = block ? static_cast<BYTE*>(GlobalLock(block)) : nullptr;
    if (!bytes)
    {
        // Reached with a block when the allocation worked but the lock did not; nobody else knows
        // of the block yet, so it is freed here.
        if (block)
            GlobalFree(block);
        return STG_E_MEDIUMFULL;
    }
    const DROPFILES header{/*pFiles=*/kDropFilesHeaderSize, /*pt=*/{0, 0}, /*fNC=*/FALSE, /*fWide=*/TRUE};
    std::memcpy(bytes, &header, sizeof header);
    auto* at = reinterpret_cast<WCHAR*>(bytes + kDropFilesHeaderSize);
    for (const std::u16string& path : paths)
        if (!path.empty())
        {
            std::memcpy(at, path.c_str(), (path.size() + 1) * sizeof(WCHAR));
            at += path.size() + 1;
        }
    *at = 0;
    GlobalUnlock(block);
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = block;
    medium->pUnkForRelease = nullptr;
    return S_OK;
}

HRESULT DirEntriesDataObject::GetDataHere(FORMATETC*, STGMEDIUM*) { return E_NOTIMPL; }

// Says yes to the standard file list alone, in line with the enumerator, which offers just that.
// The other formats GetData serves have to be asked for by name.
HRESULT DirEntriesDataObject::QueryGetData(FORMATETC* format)
{
    return format && format->cfFormat == CF_HDROP ? S_OK : DV_E_FORMATETC;
}

HRESULT DirEntriesDataObject::GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out)
{
    if (!in || !out)
        return E_INVALIDARG;
    *out = *in;
    // The data does not depend on a target device, so the device is dropped, and the return code
    // tells the caller that the format is otherwise the same.
    out->ptd = nullptr;
    return DATA_S_SAMEFORMATETC;
}

// Takes in a single value, the shell's drag-loop flag. The medium passes to this object only on
// success with `release` set; after an error it still belongs to the caller.
HRESULT DirEntriesDataObject::SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release)
{
    if (!format || !medium)
        return E_INVALIDARG;
    if (format->cfFormat != RegisterClipboardFormatW(kInShellDragLoopFormat))
        return DV_E_FORMATETC;
    if (format->tymed != TYMED_HGLOBAL || medium->tymed != TYMED_HGLOBAL)
        return DV_E_TYMED;
    if (const void* bytes = GlobalLock(medium->hGlobal))
    {
        // A shorter block is not read, and the flag keeps its former value.
        if (GlobalSize(medium->hGlobal) >= sizeof(DWORD))
            std::memcpy(&inShellDragLoop, bytes, sizeof(DWORD));
        GlobalUnlock(medium->hGlobal);
    }
    if (release)
        ReleaseStgMedium(medium);
    return S_OK;
}

// The direction is ignored, and each call gives a new enumerator standing at the start, which the
// caller must release.
HRESULT DirEntriesDataObject::EnumFormatEtc(DWORD, IEnumFORMATETC** formats)
{
    if (!formats)
        return E_INVALIDARG;
    *formats = new DirEntriesEnumFORMATETC(/*position=*/0);
    return S_OK;
}

HRESULT DirEntriesDataObject::DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) { return OLE_E_ADVISENOTSUPPORTED; }
HRESULT DirEntriesDataObject::DUnadvise(DWORD) { return OLE_E_ADVISENOTSUPPORTED; }
HRESULT DirEntriesDataObject::EnumDAdvise(IEnumSTATDATA**) { return OLE_E_ADVISENOTSUPPORTED; }

// ---- the format enumerator -------------------------------------------------------------------

HRESULT DirEntriesEnumFORMATETC::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IEnumFORMATETC)
    {
        *object = static_cast<IEnumFORMATETC*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG DirEntriesEnumFORMATETC::AddRef() { return ++refCount; }

ULONG DirEntriesEnumFORMATETC::Release()
{
    // As in the data object, the count is taken before a possible delete, because members cannot
    // be read after it.
    const ULONG left = --refCount;
    if (left == 0)
        delete this;
    return left;
}

HRESULT DirEntriesEnumFORMATETC::Next(ULONG count, FORMATETC* formats, ULONG* fetched)
{
    // Cleared before any test, so every early return leaves the caller with a count of zero.
    if (fetched)
        *fetched = 0;
    if (count == 0)
        return S_OK;
    // A request reaching past the end gets nothing at all rather than the part that is left.
    if (!formats || count + position > kFormatCount)
        return S_FALSE;
    // The index -1 asks for the whole content, and the medium matches the global memory block that
    // GetFileList fills.
    formats[0] = FORMATETC{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    ++position;
    if (fetched)
        *fetched = 1;
    return S_OK;
}

HRESULT DirEntriesEnumFORMATETC::Skip(ULONG count)
{
    if (count == 0)
        return S_OK;
    if (count == 1)
        ++position;
    return S_FALSE;
}

HRESULT DirEntriesEnumFORMATETC::Reset()
{
    position = 0;
    return S_OK;
}

HRESULT DirEntriesEnumFORMATETC::Clone(IEnumFORMATETC** copy)
{
    if (!copy)
        return E_INVALIDARG;
    *copy = new DirEntriesEnumFORMATETC(position);
    return S_OK;
}
