// Request objects: components ask the window that hosts the user's files for
// data by a request identifier; the window answers with a new object carrying
// the answer, and the asker ends it with one Release (no reference counting).
//
//     RequestObjectBase* answer = handler->HandleRequest(kRequestFocusedEntry);
//     if (answer) { ... static_cast<RequestObjectIDirEntry*>(answer)->entry ...; answer->Release(); }
#pragma once

#include "Common/metadata/MetadataTypes.h"
#include "Common/plugins/IDirRefTable.h"
#include "Platform/mfc/Collections.h"
#include "Platform/win32/Guid.h"

#include <memory>

// The requests, in the order a handler compares them.
// The metadata tags shown with the preview: a RequestObjectMetadataTagList.
inline constexpr GUID kRequestPreviewMetadataTags = {0x2CBA8902, 0x1E0C, 0x491A,
                                                     {0xA8, 0x89, 0x1A, 0xD0, 0x5F, 0x4B, 0xCA, 0xB6}};
// The component manager's entry table for the frame: a RequestObjectIDirRefTable.
inline constexpr GUID kRequestComponentTable = {0xEA00716E, 0xCFB2, 0x4D24,
                                                {0xA3, 0xEB, 0x38, 0xEF, 0x44, 0xBF, 0xF0, 0x21}};
// The focused entry: a RequestObjectIDirEntry (empty entry without one).
inline constexpr GUID kRequestFocusedEntry = {0xFBB6D064, 0xC5D7, 0x4F2A,
                                              {0x86, 0x59, 0xBF, 0xB8, 0x4E, 0xB3, 0xF8, 0x8A}};
// The selected entries: a RequestObjectIDirRefTable; none when nothing is selected.
inline constexpr GUID kRequestSelectedEntries = {0x06457E5F, 0x5753, 0x4D24,
                                                 {0x94, 0x8A, 0xC0, 0x41, 0xB4, 0xDD, 0xB3, 0xEF}};

class RequestObjectBase
{
public:
    RequestObjectBase() = default;
    RequestObjectBase(const RequestObjectBase&) = delete;
    RequestObjectBase& operator=(const RequestObjectBase&) = delete;
    // Frees what the object carries, then the object.
    virtual void Release() = 0;

    int version = 1;

protected:
    virtual ~RequestObjectBase() = default;
};

class RequestObjectMetadataTagList : public RequestObjectBase
{
public:
    void Release() override { delete this; }
    CList<METADATA_TAG> list{/*blockSize=*/10};
};

class RequestObjectIDirRefTable : public RequestObjectBase
{
public:
    void Release() override { delete this; }
    // The object takes the table.
    void SetTable(IDirRefTable* owned) { table.reset(owned); }
    IDirRefTable* GetTable() const { return table.get(); }

private:
    std::unique_ptr<IDirRefTable> table;
};

class RequestObjectIDirEntry : public RequestObjectBase
{
public:
    void Release() override { delete this; }
    CIDirEntryRefCountPtr entry;
};

class IRequestHandler
{
public:
    // A new object of the request's class, or null when the handler cannot
    // answer it (an identifier it does not know included).
    virtual RequestObjectBase* HandleRequest(GUID request) = 0;

protected:
    ~IRequestHandler() = default;
};
