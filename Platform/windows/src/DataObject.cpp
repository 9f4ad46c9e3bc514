// Data objects handed to a drag or to the clipboard: read once, as they are
// handed over, into the drag's data or the clipboard's blocks.

#include "Platform/windows/DataObject.h"

#include "Platform/windows/Clipboard.h"
#include "Platform/windows/Input.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr UINT kFirstRegisteredFormat = 0xC000;
constexpr int kFormatNameSize = 256;

// The global memory the object gives for the format, as bytes; false when
// it gives none (or another medium).
bool ObjectBytes(IDataObject* object, CLIPFORMAT format, std::string& bytes)
{
    FORMATETC wanted{format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    if (FAILED(object->GetData(&wanted, &medium)))
        return false;
    bool ok = false;
    if (medium.tymed == TYMED_HGLOBAL && medium.hGlobal)
        if (const void* memory = GlobalLock(medium.hGlobal))
        {
            bytes.assign(static_cast<const char*>(memory), GlobalSize(medium.hGlobal));
            GlobalUnlock(medium.hGlobal);
            ok = true;
        }
    ReleaseStgMedium(&medium);
    return ok;
}

// The formats to read: those the object enumerates, then every registered one.
std::vector<CLIPFORMAT> FormatsToRead(IDataObject* object)
{
    // Files are asked for directly, as the desktop's clients ask.
    std::vector<CLIPFORMAT> formats = {CF_HDROP};
    IEnumFORMATETC* list = nullptr;
    if (SUCCEEDED(object->EnumFormatEtc(DATADIR_GET, &list)) && list)
    {
        FORMATETC one{};
        ULONG fetched = 0;
        while (list->Next(1, &one, &fetched) == S_OK && fetched == 1)
            if ((one.tymed & TYMED_HGLOBAL) && one.lindex == -1 &&
                std::find(formats.begin(), formats.end(), one.cfFormat) == formats.end())
                formats.push_back(one.cfFormat);
        list->Release();
    }
    WCHAR name[kFormatNameSize];
    for (UINT format = kFirstRegisteredFormat; GetClipboardFormatNameW(format, name, kFormatNameSize) > 0; ++format)
        if (std::find(formats.begin(), formats.end(), format) == formats.end())
            formats.push_back(static_cast<CLIPFORMAT>(format));
    return formats;
}

HGLOBAL BlockOf(const std::string& bytes)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (!block)
        return nullptr;
    if (!bytes.empty())
        std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    return block;
}

// The window a drag without one starts from: the one with the mouse, else the focus, else the active one.
HWND DragSourceWindow()
{
    if (HWND captured = GetCapture())
        return captured;
    if (HWND focus = GetFocus())
        return focus;
    return GetActiveWindow();
}
} // namespace

void ReleaseStgMedium(STGMEDIUM* medium)
{
    if (!medium)
        return;
    if (medium->pUnkForRelease)
        medium->pUnkForRelease->Release();
    else if (medium->tymed == TYMED_HGLOBAL && medium->hGlobal)
        GlobalFree(medium->hGlobal);
    else if (medium->tymed == TYMED_ISTREAM && medium->pstm)
        medium->pstm->Release();
    medium->tymed = TYMED_NULL;
    medium->hGlobal = nullptr;
    medium->pUnkForRelease = nullptr;
}

namespace win
{
DragData DragDataOfObject(IDataObject* object)
{
    DragData data;
    if (!object)
        return data;
    WCHAR name[kFormatNameSize];
    for (CLIPFORMAT format : FormatsToRead(object))
    {
        std::string bytes;
        if (!ObjectBytes(object, format, bytes))
            continue;
        if (format == CF_HDROP)
        {
            HGLOBAL block = BlockOf(bytes);
            const UINT count = block ? DragQueryFileW(static_cast<HDROP>(block), 0xFFFFFFFF, nullptr, 0) : 0;
            for (UINT i = 0; i < count; ++i)
            {
                const UINT length = DragQueryFileW(static_cast<HDROP>(block), i, nullptr, 0);
                std::u16string path(length + 1, u'\0');
                DragQueryFileW(static_cast<HDROP>(block), i, path.data(), length + 1);
                path.resize(length);
                data.files.push_back(std::move(path));
            }
            if (block)
                GlobalFree(block);
        }
        else if (format >= kFirstRegisteredFormat && GetClipboardFormatNameW(format, name, kFormatNameSize) > 0)
            data.Set(name, std::move(bytes));
    }
    return data;
}

DWORD DoDragDrop(HWND source, IDataObject* object, DWORD allowedEffects)
{
    if (!object)
        return DROPEFFECT_NONE;
    object->AddRef(); // held while the drag runs, whoever else lets it go
    const DragData data = DragDataOfObject(object);
    const DWORD effect = DoDragDrop(source, data, allowedEffects);
    object->Release();
    return effect;
}
} // namespace win

HRESULT DoDragDrop(IDataObject* object, IDropSource* source, DWORD okEffects, DWORD* effect)
{
    if (!object || !source || !effect)
        return E_INVALIDARG;
    *effect = DROPEFFECT_NONE;
    HWND window = DragSourceWindow();
    if (!window)
        return E_UNEXPECTED;
    source->AddRef();
    *effect = win::DoDragDrop(window, object, okEffects);
    source->Release();
    return *effect == DROPEFFECT_NONE ? DRAGDROP_S_CANCEL : DRAGDROP_S_DROP;
}

HRESULT OleSetClipboard(IDataObject* object)
{
    if (!OpenClipboard(nullptr))
        return E_FAIL;
    EmptyClipboard();
    if (object)
        for (CLIPFORMAT format : FormatsToRead(object))
        {
            std::string bytes;
            if (!ObjectBytes(object, format, bytes))
                continue;
            if (HGLOBAL block = BlockOf(bytes); block && !SetClipboardData(format, block))
                GlobalFree(block);
        }
    CloseClipboard();
    return S_OK;
}
