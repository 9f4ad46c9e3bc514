#include "Common/imaging/ImageSource.h"

#include "Common/foundation/ShortcutFile.h"
#include "Platform/win32/FileMapping.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/KernelObject.h"
#include "Platform/win32/WideString.h"
#include "Platform/windows/Resource.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>

namespace
{
// Views start at a multiple of the mapping granularity; the picture's first
// byte then lies `offset % granularity` bytes into the view.
constexpr ULONGLONG kGranularity = 65536;

// The largest view mapped in one piece: what a 32-bit size can describe.
std::atomic<ULONGLONG> largestView{0xFFFFFFFFull};

bool IsIntResource(const WCHAR* id)
{
    return (reinterpret_cast<std::uintptr_t>(id) >> 16) == 0;
}

void CopyName(WCHAR (&to)[261], const WCHAR* from)
{
    to[0] = 0;
    if (from && wcslen(from) <= 260)
        wcscpy_s(to, from);
}

bool EndsWithLnk(const std::u16string& path)
{
    return path.size() >= 4 && _wcsicmp(path.c_str() + path.size() - 4, u".lnk") == 0;
}
} // namespace

bool ImageSource::EnsureAvailable(DWORD wanted)
{
    if (available >= wanted)
        return true;
    available = size;
    return size >= wanted;
}

// ---- FileImageSource --------------------------------------------------------

FileImageSource::FileImageSource(const WCHAR* path_, ULONGLONG offset_, DWORD size_)
    : path(path_ ? path_ : u""), offset(offset_), requestedSize(size_)
{
    size = size_;
}

FileImageSource::~FileImageSource()
{
    Close();
}

void FileImageSource::SetLargestViewForTests(ULONGLONG bytes)
{
    largestView = bytes ? bytes : 0xFFFFFFFFull;
}

bool FileImageSource::MapView(ULONGLONG fileSize, ULONGLONG length)
{
    if (length == 0 || length > largestView.load() || offset + length > fileSize)
        return false;
    const ULONGLONG start = offset - offset % kGranularity;
    const ULONGLONG span = offset - start + length;
    view = MapViewOfFile(mapping, FILE_MAP_READ, DWORD(start >> 32), DWORD(start), SIZE_T(span));
    if (!view)
        return false;
    data = static_cast<const BYTE*>(view) + (offset - start);
    size = DWORD(length);
    return true;
}

bool FileImageSource::Open()
{
    if (file != INVALID_HANDLE_VALUE)
        Close();
    // A shortcut stands for its target; an unreadable one is mapped itself.
    if (EndsWithLnk(path))
    {
        ShortcutTarget target;
        if (ResolveShortcut(path.c_str(), target) && !target.isUrl && target.path.GetLength() > 0)
            path = target.path.GetText();
    }
    file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                       nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER fileSize{};
    if (!GetFileSizeEx(file, &fileSize) || ULONGLONG(fileSize.QuadPart) <= offset)
    {
        Close();
        return false;
    }
    const ULONGLONG total = ULONGLONG(fileSize.QuadPart);
    mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (!mapping)
    {
        Close();
        return false;
    }
    const ULONGLONG remainingAll = total - offset;
    const ULONGLONG wanted = requestedSize ? std::min<ULONGLONG>(requestedSize, remainingAll) : remainingAll;
    if (!MapView(total, wanted))
    {
        // Too large for one view: try the remaining length, then 64 MiB less
        // each time, so the source describes exactly what was mapped.
        for (ULONGLONG remaining = remainingAll; remaining >= kViewStep && !view; remaining -= kViewStep)
        {
            CloseHandle(mapping);
            mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, DWORD((offset + remaining) >> 32),
                                         DWORD(offset + remaining), nullptr);
            if (!mapping)
            {
                Close();
                return false;
            }
            MapView(total, remaining);
        }
    }
    if (!view)
    {
        Close();
        return false;
    }
    if (size >= 2 && data[0] == 'I' && data[1] == 'I')
        byteOrder = 1;
    else if (size >= 2 && data[0] == 'M' && data[1] == 'M')
        byteOrder = 0;
    available = size;
    return true;
}

void FileImageSource::Close()
{
    if (view)
        UnmapViewOfFile(view);
    view = nullptr;
    if (mapping)
        CloseHandle(mapping);
    mapping = nullptr;
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    file = INVALID_HANDLE_VALUE;
    data = nullptr;
    size = 0;
    available = 0;
}

const WCHAR* FileImageSource::GetName(int* notAFile)
{
    if (notAFile)
        *notAFile = 0;
    return path.c_str();
}

void FileImageSource::SetName(const WCHAR* name)
{
    path = name ? name : u"";
}

// ---- MemoryImageSource ------------------------------------------------------

MemoryImageSource::MemoryImageSource(const WCHAR* name_, const void* block, DWORD bytes)
{
    CopyName(name, name_);
    data = static_cast<const BYTE*>(block);
    size = block ? bytes : 0;
    available = size;
}

const WCHAR* MemoryImageSource::GetName(int* notAFile)
{
    if (notAFile)
        *notAFile = 1;
    return name;
}

// ---- ResourceImageSource ----------------------------------------------------

ResourceImageSource::ResourceImageSource(const WCHAR* name_, HMODULE module_, const WCHAR* resource_)
    : module(module_)
{
    CopyName(name, name_);
    if (resource_ && !IsIntResource(resource_))
    {
        resourceName = resource_;
        resource = resourceName.c_str();
    }
    else
        resource = resource_;
}

ResourceImageSource::~ResourceImageSource()
{
    Close();
}

bool ResourceImageSource::Open()
{
    HRSRC found = FindResourceW(module, resource, RT_RCDATA);
    if (!found)
        return false;
    HGLOBAL loaded = LoadResource(module, found);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes)
        return false;
    data = static_cast<const BYTE*>(bytes);
    size = available = SizeofResource(module, found);
    return true;
}

void ResourceImageSource::Close()
{
    data = nullptr;
    size = 0;
    available = 0;
}

const WCHAR* ResourceImageSource::GetName(int* notAFile)
{
    if (notAFile)
        *notAFile = 1;
    return name;
}
