// The base of every object interface: IUnknown, its interface identifiers
// and the results its callers test.
//
// An object counts its own references (AddRef, Release; the last Release
// deletes it) and answers QueryInterface for the interfaces it implements,
// with one more reference on success and a null pointer otherwise.
// Interfaces declare their operations as pure virtual functions in the
// order of their slots, so a table of them reads as the interface does.
#pragma once

#include "Platform/win32/Guid.h"
#include "Platform/win32/Types.h"

using IID = GUID;
using REFIID = const IID&;

struct IUnknown
{
    virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default; // an object is deleted by its last Release
};

// {00000000-0000-0000-C000-000000000046}
inline constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// A source of bytes read in order (the contents of a file dragged in from
// another program). Read answers S_OK, S_FALSE once the stream has no more
// bytes (with those it still had), or an error.
struct IStream : IUnknown
{
    virtual HRESULT Read(void* buffer, ULONG size, ULONG* read) = 0;

protected:
    ~IStream() = default;
};
