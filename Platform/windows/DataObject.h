// Data transfer by objects: IDataObject and its format enumerator, the
// format and medium records, and the calls that hand a data object to a drag
// or to the clipboard.
//
// A drag source or a copy command makes an object that answers GetData for
// the formats it serves (each asked by a FORMATETC: clipboard format, aspect,
// item index, medium kinds) and fills a STGMEDIUM the caller then owns and
// frees with ReleaseStgMedium. Global memory (TYMED_HGLOBAL) is the medium
// the layer carries; a stream (TYMED_ISTREAM) is released through its own
// Release.
//
// Handing an object on: the drag (DoDragDrop, win::DoDragDrop) and the
// clipboard (OleSetClipboard) read the object once, as it is handed over:
// CF_HDROP (as "text/uri-list") and every registered format the object
// answers with global memory, each as the MIME type of DragDrop.h
// (application/x-qt-windows-mime;value="<name>"), so Qt's clients in this
// program and in others read the same bytes. The program's own drop targets
// see the drag's data as a win::DragData.
//
//     FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
//     STGMEDIUM medium{};
//     if (SUCCEEDED(object->GetData(&format, &medium))) {
//         use(medium.hGlobal);
//         ReleaseStgMedium(&medium);
//     }
//
// GUI thread only.
#pragma once

#include "Platform/win32/GlobalMemory.h"
#include "Platform/win32/Unknown.h"
#include "Platform/windows/DragDrop.h"

using CLIPFORMAT = WORD;

// The target device a format is rendered for: always null here (the screen).
struct DVTARGETDEVICE;

// The kinds of medium.
enum TYMED : DWORD
{
    TYMED_NULL = 0,
    TYMED_HGLOBAL = 1,
    TYMED_FILE = 2,
    TYMED_ISTREAM = 4,
    TYMED_ISTORAGE = 8,
    TYMED_GDI = 16,
    TYMED_MFPICT = 32,
    TYMED_ENHMF = 64,
};

// The aspects of a rendering; the content is the one the program asks for.
enum DVASPECT : DWORD
{
    DVASPECT_CONTENT = 1,
    DVASPECT_THUMBNAIL = 2,
    DVASPECT_ICON = 4,
    DVASPECT_DOCPRINT = 8,
};

// EnumFormatEtc's direction: the formats GetData gives, or SetData takes.
enum DATADIR : DWORD
{
    DATADIR_GET = 1,
    DATADIR_SET = 2,
};

struct FORMATETC
{
    CLIPFORMAT cfFormat;
    DVTARGETDEVICE* ptd;
    DWORD dwAspect;
    LONG lindex; // the item of a format given by item (-1: all of it)
    DWORD tymed;
};

struct STGMEDIUM
{
    DWORD tymed;
    union {
        HGLOBAL hGlobal;
        IStream* pstm; // the medium of "FileContents" (Unknown.h)
    };
    // Released in place of freeing the medium when set.
    IUnknown* pUnkForRelease;
};

// Frees the medium as its kind says (global memory freed, a stream
// released, or only the release object released) and clears it.
void ReleaseStgMedium(STGMEDIUM* medium);

// The results of data transfer.
#define DV_E_FORMATETC (static_cast<HRESULT>(0x80040064u))
#define DV_E_LINDEX (static_cast<HRESULT>(0x80040068u))
#define DV_E_TYMED (static_cast<HRESULT>(0x80040069u))
#define OLE_E_ADVISENOTSUPPORTED (static_cast<HRESULT>(0x80040003u))
#define STG_E_MEDIUMFULL (static_cast<HRESULT>(0x80030070u))
#define DATA_S_SAMEFORMATETC (static_cast<HRESULT>(0x00040130u))
#define DRAGDROP_S_DROP (static_cast<HRESULT>(0x00040100u))
#define DRAGDROP_S_CANCEL (static_cast<HRESULT>(0x00040101u))
#define DRAGDROP_S_USEDEFAULTCURSORS (static_cast<HRESULT>(0x00040102u))

// Advise sinks are not offered by any object here.
struct IAdviseSink;
struct IEnumSTATDATA;

struct IEnumFORMATETC : IUnknown
{
    virtual HRESULT Next(ULONG count, FORMATETC* formats, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumFORMATETC** copy) = 0;
};

struct IDataObject : IUnknown
{
    virtual HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) = 0;
    virtual HRESULT GetDataHere(FORMATETC* format, STGMEDIUM* medium) = 0;
    virtual HRESULT QueryGetData(FORMATETC* format) = 0;
    virtual HRESULT GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) = 0;
    virtual HRESULT SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) = 0;
    virtual HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** formats) = 0;
    virtual HRESULT DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink, DWORD* connection) = 0;
    virtual HRESULT DUnadvise(DWORD connection) = 0;
    virtual HRESULT EnumDAdvise(IEnumSTATDATA** advises) = 0;
};

// What a drag source says while its drag goes on. Qt's drag loop decides
// here when the drag ends (the button's release drops, Escape gives up), so
// the layer keeps a reference for the drag and asks it nothing.
struct IDropSource : IUnknown
{
    virtual HRESULT QueryContinueDrag(BOOL escapePressed, DWORD keyState) = 0;
    virtual HRESULT GiveFeedback(DWORD effect) = 0;
};

// {0000010E-0000-0000-C000-000000000046}
inline constexpr IID IID_IDataObject = {0x0000010E, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// {00000103-0000-0000-C000-000000000046}
inline constexpr IID IID_IEnumFORMATETC = {0x00000103, 0x0000, 0x0000,
                                           {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// {00000121-0000-0000-C000-000000000046}
inline constexpr IID IID_IDropSource = {0x00000121, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// Drags the object's data out of the window that has the mouse captured
// (else the focus window, else the active one) with the allowed effects:
// DRAGDROP_S_DROP with the effect the drop took, DRAGDROP_S_CANCEL with
// DROPEFFECT_NONE when it was refused or given up, E_INVALIDARG without an
// object, source or effect pointer, E_UNEXPECTED without a window.
HRESULT DoDragDrop(IDataObject* object, IDropSource* source, DWORD okEffects, DWORD* effect);

// Puts the object's data on the clipboard in place of what it held (and on
// the desktop's clipboard): E_FAIL when the clipboard cannot be opened; a
// null object empties it.
HRESULT OleSetClipboard(IDataObject* object);

namespace win
{
// The object's data as a drag carries it: the paths of its CF_HDROP and the
// bytes of every registered format it answers with global memory.
DragData DragDataOfObject(IDataObject* object);
// Drags the object's data out of `source` (DoDragDrop of DragDrop.h): the
// effect the drop took, DROPEFFECT_NONE when it was refused or given up.
DWORD DoDragDrop(HWND source, IDataObject* object, DWORD allowedEffects);
} // namespace win
