#include "Common/foundation/SimpleFile.h"

#include "Platform/win32/FileMapping.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/KernelObject.h"
#include "Platform/win32/Time.h"

#include <cstring>

namespace
{
int SetWriteTimeToNow(HANDLE file)
{
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    return SetFileTime(file, nullptr, nullptr, &now) ? 1 : 0;
}

int MapWhole(HANDLE* file, HANDLE* mapping, void** view, ULONGLONG* size, const CWideString& path, bool writable)
{
    if (!file || !mapping || !view)
        return 0;
    *file = nullptr;
    *mapping = nullptr;
    *view = nullptr;
    if (size)
        *size = 0;
    if (path.GetLength() == 0)
        return 0;
    HANDLE f = CreateFileW(path.GetText(), writable ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ,
                           writable ? 0 : FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (f == INVALID_HANDLE_VALUE)
        return 0;
    LARGE_INTEGER length{};
    if (GetFileType(f) != FILE_TYPE_DISK || !GetFileSizeEx(f, &length))
    {
        CloseHandle(f);
        return 0;
    }
    HANDLE m = CreateFileMappingW(f, nullptr, writable ? PAGE_READWRITE : PAGE_READONLY, 0, 0, nullptr);
    if (!m)
    {
        CloseHandle(f);
        return 0;
    }
    void* v = MapViewOfFile(m, writable ? FILE_MAP_WRITE : FILE_MAP_READ, 0, 0, 0);
    if (!v)
    {
        CloseHandle(m);
        CloseHandle(f);
        return 0;
    }
    *file = f;
    *mapping = m;
    *view = v;
    if (size)
        *size = static_cast<ULONGLONG>(length.QuadPart);
    return 1;
}
} // namespace

CSimpleFile::CSimpleFile() : handle(nullptr), mode(0), bytesRead(0), bytesWritten(0), lastOk(0) {}

CSimpleFile::CSimpleFile(const CWideString& p, int m) : CSimpleFile() { Open(p, m); }

CSimpleFile::~CSimpleFile()
{
    if (IsOpen())
        Close();
}

int CSimpleFile::Open(const CWideString& p, int m)
{
    if (IsOpen())
        Close();
    path = p;
    mode = m;
    bytesRead = bytesWritten = 0;
    lastOk = 0;
    DWORD access = m == modeRead ? GENERIC_READ : GENERIC_WRITE;
    DWORD share = m == modeRead ? FILE_SHARE_READ : 0;
    DWORD disposition = m == modeRead ? OPEN_EXISTING : (m == modeAppend ? OPEN_ALWAYS : CREATE_ALWAYS);
    if (m != modeRead && m != modeWrite && m != modeAppend)
        return 0;
    HANDLE h = CreateFileW(path.GetText(), access, share, nullptr, disposition,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return 0;
    if (m == modeAppend)
    {
        LARGE_INTEGER zero{};
        if (!SetFilePointerEx(h, zero, nullptr, FILE_END))
        {
            CloseHandle(h);
            return 0;
        }
    }
    handle = h;
    return 1;
}

int CSimpleFile::Close()
{
    if (handle)
        CloseHandle(handle);
    handle = nullptr;
    path = CWideString();
    mode = 0;
    bytesRead = bytesWritten = 0;
    lastOk = 0;
    return 1;
}

DWORD CSimpleFile::Read(void* buffer, DWORD n)
{
    bytesRead = 0;
    lastOk = 0;
    if (!IsOpen() || mode != modeRead || n == 0 || !buffer)
        return 0;
    DWORD got = 0;
    lastOk = ReadFile(handle, buffer, n, &got, nullptr);
    bytesRead = lastOk ? got : 0;
    return bytesRead;
}

BYTE* CSimpleFile::ReadAlloc(DWORD n)
{
    if (!IsOpen() || mode != modeRead || n == 0)
        return nullptr;
    BYTE* buffer = new BYTE[n];
    std::memset(buffer, 0, n);
    Read(buffer, n);
    return buffer;
}

DWORD CSimpleFile::Write(const void* buffer, DWORD n)
{
    bytesWritten = 0;
    lastOk = 0;
    if (!IsWritable() || n == 0 || !buffer)
        return 0;
    DWORD put = 0;
    lastOk = WriteFile(handle, buffer, n, &put, nullptr);
    bytesWritten = lastOk ? put : 0;
    return bytesWritten;
}

bool CSimpleFile::IsEndOfFile() const { return IsOpen() && mode == modeRead && lastOk && bytesRead == 0; }

ULONGLONG CSimpleFile::GetSize() const
{
    LARGE_INTEGER size{};
    if (!IsOpen() || !GetFileSizeEx(handle, &size))
        return 0;
    return static_cast<ULONGLONG>(size.QuadPart);
}

bool FileExistsByFind(const CWideString& path)
{
    if (path.GetLength() == 0)
        return false;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(path.GetText(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return false;
    FindClose(find);
    return true;
}

int CreateNewFile(const CWideString& path)
{
    if (path.GetLength() == 0)
        return 0;
    HANDLE h = CreateFileW(path.GetText(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return 0;
    SetWriteTimeToNow(h);
    CloseHandle(h);
    return 1;
}

int TouchFile(const CWideString& path)
{
    if (path.GetLength() == 0)
        return 0;
    HANDLE h = CreateFileW(path.GetText(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return 0;
    const int ok = SetWriteTimeToNow(h);
    CloseHandle(h);
    return ok;
}

ULONGLONG GetFileSizeByName(const CWideString& path)
{
    if (path.GetLength() == 0)
        return 0;
    HANDLE h = CreateFileW(path.GetText(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return 0;
    LARGE_INTEGER size{};
    const bool ok = GetFileSizeEx(h, &size);
    CloseHandle(h);
    return ok ? static_cast<ULONGLONG>(size.QuadPart) : 0;
}

int CreateFileOfSize(const CWideString& path, ULONGLONG size)
{
    if (path.GetLength() == 0)
        return 0;
    HANDLE h = CreateFileW(path.GetText(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return 0;
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(size);
    const bool ok = SetFilePointerEx(h, at, nullptr, FILE_BEGIN) && SetEndOfFile(h);
    CloseHandle(h);
    return ok ? 1 : 0;
}

int MapFileForReading(HANDLE* file, HANDLE* mapping, void** view, ULONGLONG* size, const CWideString& path)
{
    return MapWhole(file, mapping, view, size, path, false);
}

int MapFileForWriting(HANDLE* file, HANDLE* mapping, void** view, ULONGLONG* size, const CWideString& path)
{
    return MapWhole(file, mapping, view, size, path, true);
}

int UnmapFile(HANDLE file, HANDLE mapping, void* view)
{
    if (!view)
        return 0;
    UnmapViewOfFile(view);
    if (mapping)
        CloseHandle(mapping);
    if (file && file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    return 1;
}

CWideString FileNameOfPath(const CWideString& path)
{
    const WCHAR* text = path.GetText();
    if (!text)
        return CWideString();
    const WCHAR* slash = nullptr;
    for (const WCHAR* p = text; *p; ++p)
        if (*p == u'/')
            slash = p;
    return slash ? CWideString(slash + 1) : path;
}

CWideString FolderOfPath(const CWideString& path)
{
    const WCHAR* text = path.GetText();
    if (!text)
        return CWideString();
    int slash = -1;
    for (int i = 0; text[i]; ++i)
        if (text[i] == u'/')
            slash = i;
    return slash < 0 ? CWideString() : CWideString(text, slash);
}
