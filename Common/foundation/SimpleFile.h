// CSimpleFile: a thin wrapper over a file handle for whole-file sequential
// reading, writing or appending; beside it, free functions on paths:
// existence, creation and touching, size, mapping a whole file into memory,
// and splitting a path into folder and file name ('/' separates).
//
//     CSimpleFile f(u"/tmp/list.txt", CSimpleFile::modeAppend);
//     f.Write("line\n", 5);
#pragma once

#include "Common/foundation/CWideString.h"
#include "Platform/win32/Types.h"

class CSimpleFile
{
public:
    enum
    {
        modeRead = 0,   // an existing file, reading shared
        modeWrite = 1,  // created or truncated
        modeAppend = 2, // opened or created, positioned at its end
    };

    CSimpleFile();
    CSimpleFile(const CWideString& path, int mode);
    ~CSimpleFile();
    CSimpleFile(const CSimpleFile&) = delete;
    CSimpleFile& operator=(const CSimpleFile&) = delete;

    // 1 or 0. Closes an open file first. On failure the handle is none and
    // the path stays stored.
    int Open(const CWideString& path, int mode);
    // 1. Empties the path and clears mode and counters.
    int Close();

    // Bytes read, 0 when not open for reading, n is 0, there is no buffer or
    // the read fails.
    DWORD Read(void* buffer, DWORD n);
    // A new zeroed buffer of n bytes filled by Read (free with delete[]), or
    // null when the file is not open for reading or n is 0.
    BYTE* ReadAlloc(DWORD n);
    // Bytes written, 0 when not open for writing, n is 0, there is no buffer
    // or the write fails.
    DWORD Write(const void* buffer, DWORD n);

    // Open for reading and the last read succeeded with 0 bytes.
    bool IsEndOfFile() const;
    bool IsOpen() const { return handle != nullptr; }
    bool IsWritable() const { return IsOpen() && mode != modeRead; }
    ULONGLONG GetSize() const;
    CWideString GetPath() const { return path; }
    DWORD GetBytesRead() const { return bytesRead; }
    DWORD GetBytesWritten() const { return bytesWritten; }

private:
    HANDLE handle;
    int mode;
    DWORD bytesRead;
    DWORD bytesWritten;
    BOOL lastOk;
    CWideString path;
};

// A directory search for the path finds something.
bool FileExistsByFind(const CWideString& path);
// 1 when a file that did not exist was created; its last-write time is now.
int CreateNewFile(const CWideString& path);
// 1 when the existing file's last-write time was set to now.
int TouchFile(const CWideString& path);
// The size of the file (opened for shared reading); 0 for an empty path or a
// file that cannot be opened.
ULONGLONG GetFileSizeByName(const CWideString& path);
// 1 when the file was created anew (an existing one truncated) and given
// exactly size bytes.
int CreateFileOfSize(const CWideString& path, ULONGLONG size);

// 1 with a view of the whole file (read-only, or read-write without
// sharing); only disk files are mapped. On failure everything opened is
// closed and the result is 0.
int MapFileForReading(HANDLE* file, HANDLE* mapping, void** view, ULONGLONG* size, const CWideString& path);
int MapFileForWriting(HANDLE* file, HANDLE* mapping, void** view, ULONGLONG* size, const CWideString& path);
// 0 without a view; else unmaps, closes mapping and file, 1.
int UnmapFile(HANDLE file, HANDLE mapping, void* view);

// The text after the last '/', or the whole path.
CWideString FileNameOfPath(const CWideString& path);
// The text before the last '/', or an empty text.
CWideString FolderOfPath(const CWideString& path);
