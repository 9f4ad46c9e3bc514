// DirEntriesDataObject: the data object of every drag (and copy) of
// directory entries out of the program, and DirEntriesEnumFORMATETC, its
// format enumerator.
//
//     auto* object = new DirEntriesDataObject;            // one reference
//     if (object->SetDirEntries(&entries, /*allowShellObject=*/TRUE)) {
//         object->SetCustomSortValue(value);              // when the view asks for one
//         win::DoDragDrop(source, object, object->GetOkEffects());
//     }
//     object->Release();                                  // entries outlive this
//
// There is no shell namespace here, so no shell data object stands in for
// entries of one folder: the object itself serves, as DROPFILES lists (a
// 20-byte header, wide paths each NUL-ended, one more NUL; empty paths left
// out), CF_HDROP (local files: shortcuts followed, archive members extracted),
// "LumioDragDropFormat" (the entries' own paths) and "Lumio FilesToCategory
// Format" (shortcuts replaced by their targets); and "Lumio CategoryCustomSort
// Format" (4 bytes). QueryGetData says S_OK for CF_HDROP only and the
// enumerator offers only CF_HDROP: the program's readers ask GetData by name.
// SetData takes "InShellDragLoop" only.
//
// The entry table is the caller's and must outlive the object. Reference
// counts are plain: user-interface thread only.
#pragma once

#include "Platform/windows/DataObject.h"

class CDirRefTable;

class DirEntriesDataObject final : public IDataObject
{
public:
    static constexpr char16_t kDragDropFormat[] = u"LumioDragDropFormat";
    static constexpr char16_t kFilesToCategoryFormat[] = u"Lumio FilesToCategory Format";
    static constexpr char16_t kCustomSortFormat[] = u"Lumio CategoryCustomSort Format";
    static constexpr char16_t kInShellDragLoopFormat[] = u"InShellDragLoop";

    DirEntriesDataObject() = default;
    DirEntriesDataObject(const DirEntriesDataObject&) = delete;
    DirEntriesDataObject& operator=(const DirEntriesDataObject&) = delete;

    // Stores the table and works out the allowed effects: copy, move and link,
    // without move for an entry its folder lets not be moved, without copy for
    // one it lets not be copied, without both for a volume root. FALSE (and
    // no effects) for an empty table.
    BOOL SetDirEntries(CDirRefTable* entries, BOOL allowShellObject);
    DWORD GetOkEffects() const { return okEffects; }
    BOOL SetCustomSortValue(int value);
    DWORD GetInShellDragLoop() const { return inShellDragLoop; }

    // IUnknown
    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    // IDataObject
    HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override;
    HRESULT GetDataHere(FORMATETC* format, STGMEDIUM* medium) override;
    HRESULT QueryGetData(FORMATETC* format) override;
    HRESULT GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) override;
    HRESULT SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) override;
    HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** formats) override;
    HRESULT DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink, DWORD* connection) override;
    HRESULT DUnadvise(DWORD connection) override;
    HRESULT EnumDAdvise(IEnumSTATDATA** advises) override;

private:
    ~DirEntriesDataObject() = default; // by the last Release
    HRESULT GetFileList(CLIPFORMAT format, STGMEDIUM* medium);

    ULONG refCount = 1;
    CDirRefTable* entries = nullptr;
    DWORD okEffects = 0;
    DWORD inShellDragLoop = 1;
    int customSort = 0;
};

class DirEntriesEnumFORMATETC final : public IEnumFORMATETC
{
public:
    explicit DirEntriesEnumFORMATETC(ULONG position) : position(position) {}
    DirEntriesEnumFORMATETC(const DirEntriesEnumFORMATETC&) = delete;
    DirEntriesEnumFORMATETC& operator=(const DirEntriesEnumFORMATETC&) = delete;

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    // One format, CF_HDROP: a count past it gives S_FALSE and nothing.
    HRESULT Next(ULONG count, FORMATETC* formats, ULONG* fetched) override;
    HRESULT Skip(ULONG count) override;
    HRESULT Reset() override;
    HRESULT Clone(IEnumFORMATETC** copy) override;

private:
    ~DirEntriesEnumFORMATETC() = default;
    static constexpr ULONG kFormatCount = 1;
    ULONG refCount = 1;
    ULONG position;
};
