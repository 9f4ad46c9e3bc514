// CFile, CMemFile and CArchive: files and binary serialization.
//
// CFile sits on the layer's file handles (CreateFileW and friends), so share
// modes and error codes are those of Platform/win32/Files.h. Failures throw a
// CFileException (as a pointer) naming the cause, the system error code and
// the file, except Open, which reports into an optional exception object and
// returns FALSE. Reading at the end of a file returns 0; it is not an error.
//
// CArchive writes numbers little-endian in their Windows sizes (int and LONG
// as 4 bytes, double as 8) and strings with the framework's length prefix:
// Unicode text is marked by the byte 0xFF and the word 0xFFFE, then the
// length in UTF-16 units as a byte (below 0xFF), or 0xFF and a word (below
// 0xFFFE), or 0xFFFF and a double word (below 0xFFFFFFFF), or 0xFFFFFFFF and
// a quad word; then the units. Text without the marker is 8-bit (UTF-8 here).
// Objects go through WriteObject/ReadObject with their class name and schema,
// each class and object written once and later referred to by index.
// Running out of data while loading throws a CArchiveException (endOfFile);
// a length read from the data is never trusted for an allocation.
#pragma once

#include "Platform/mfc/Object.h"
#include "Platform/mfc/String.h"

#include <map>
#include <vector>

class CFileException : public CException
{
    DECLARE_DYNAMIC(CFileException)

public:
    enum
    {
        none,
        genericException,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile
    };

    explicit CFileException(int cause = none, LONG osError = -1, LPCWSTR fileName = nullptr);
    // The cause for a system error code.
    static int OsErrorToException(LONG osError);
    BOOL GetErrorMessage(LPWSTR error, UINT maxError, UINT* helpContext = nullptr) const override;

    int m_cause;
    LONG m_lOsError;
    CString m_strFileName;
};

[[noreturn]] void AfxThrowFileException(int cause, LONG osError = -1, LPCWSTR fileName = nullptr);

class CFile : public CObject
{
    DECLARE_DYNAMIC(CFile)

public:
    enum OpenFlags : UINT
    {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000
    };
    enum SeekPosition : UINT
    {
        begin = 0,
        current = 1,
        end = 2
    };
    static const HANDLE hFileNull;

    CFile();
    // Takes over an open handle.
    explicit CFile(HANDLE file);
    // Opens the file or throws a CFileException.
    CFile(LPCWSTR fileName, UINT openFlags);
    ~CFile() override;

    // FALSE when the file cannot be opened; the reason goes into error.
    virtual BOOL Open(LPCWSTR fileName, UINT openFlags, CFileException* error = nullptr);
    virtual UINT Read(void* buffer, UINT count);
    virtual void Write(const void* buffer, UINT count);
    virtual ULONGLONG Seek(LONGLONG offset, UINT from);
    void SeekToBegin() { Seek(0, begin); }
    ULONGLONG SeekToEnd() { return Seek(0, end); }
    virtual ULONGLONG GetPosition() const;
    virtual ULONGLONG GetLength() const;
    virtual void SetLength(ULONGLONG newLength);
    virtual void Flush();
    virtual void Close();
    // Closes without throwing.
    virtual void Abort();

    CString GetFilePath() const { return m_strFileName; }
    CString GetFileName() const;
    CString GetFileTitle() const;

    static void Rename(LPCWSTR oldName, LPCWSTR newName);
    static void Remove(LPCWSTR fileName);

    HANDLE m_hFile;

protected:
    BOOL m_bCloseOnDelete = FALSE;
    CString m_strFileName;
};

// A file in memory. With a buffer of its own (growBytes > 0) it grows as it
// is written; over a caller's buffer (Attach, or the buffer constructor with
// growBytes 0) writing past the end throws CMemoryException.
class CMemFile : public CFile
{
    DECLARE_DYNAMIC(CMemFile)

public:
    explicit CMemFile(UINT growBytes = 1024);
    CMemFile(BYTE* buffer, UINT size, UINT growBytes = 0);
    ~CMemFile() override;

    void Attach(BYTE* buffer, UINT size, UINT growBytes = 0);
    // Hands the data to the caller (to free with free()) and empties the file.
    BYTE* Detach();

    BOOL Open(LPCWSTR fileName, UINT openFlags, CFileException* error = nullptr) override;
    UINT Read(void* buffer, UINT count) override;
    void Write(const void* buffer, UINT count) override;
    ULONGLONG Seek(LONGLONG offset, UINT from) override;
    ULONGLONG GetPosition() const override { return m_nPosition; }
    ULONGLONG GetLength() const override { return m_nFileSize; }
    void SetLength(ULONGLONG newLength) override;
    void Flush() override {}
    void Close() override;
    void Abort() override { Close(); }

private:
    void Grow(std::size_t newSize);

    BYTE* m_lpBuffer = nullptr;
    std::size_t m_nBufferSize = 0;
    std::size_t m_nFileSize = 0;
    std::size_t m_nPosition = 0;
    UINT m_nGrowBytes;
    bool m_bAutoDelete = true; // the buffer is ours to free
};

class CArchiveException : public CException
{
    DECLARE_DYNAMIC(CArchiveException)

public:
    enum
    {
        none,
        genericException,
        readOnly,
        endOfFile,
        writeOnly,
        badIndex,
        badClass,
        badSchema
    };

    explicit CArchiveException(int cause = none, LPCWSTR fileName = nullptr);
    BOOL GetErrorMessage(LPWSTR error, UINT maxError, UINT* helpContext = nullptr) const override;

    int m_cause;
    CString m_strFileName;
};

[[noreturn]] void AfxThrowArchiveException(int cause, LPCWSTR fileName = nullptr);

class CArchive
{
public:
    enum Mode
    {
        store = 0,
        load = 1,
        bNoFlushOnDelete = 2
    };

    CArchive(CFile* file, UINT mode, int bufferSize = 4096, void* buffer = nullptr);
    // Flushes what is stored (unless bNoFlushOnDelete); errors are dropped
    // here, so call Close to see them.
    ~CArchive();

    BOOL IsLoading() const { return (m_nMode & load) != 0 ? TRUE : FALSE; }
    BOOL IsStoring() const { return (m_nMode & load) == 0 ? TRUE : FALSE; }
    CFile* GetFile() const { return m_pFile; }

    // Loading: the bytes read, fewer only at the end of the data.
    UINT Read(void* buffer, UINT count);
    void Write(const void* buffer, UINT count);
    void Flush();
    void Close();
    void Abort();

    CArchive& operator<<(BYTE v);
    CArchive& operator<<(WORD v);
    CArchive& operator<<(LONG v);
    CArchive& operator<<(DWORD v);
    CArchive& operator<<(LONGLONG v);
    CArchive& operator<<(ULONGLONG v);
    CArchive& operator<<(short v) { return *this << static_cast<WORD>(v); }
    CArchive& operator<<(char v) { return *this << static_cast<BYTE>(v); }
    CArchive& operator<<(WCHAR v) { return *this << static_cast<WORD>(v); }
    CArchive& operator<<(float v);
    CArchive& operator<<(double v);
    CArchive& operator<<(const CString& s);
    CArchive& operator<<(const CObject* object)
    {
        WriteObject(object);
        return *this;
    }

    CArchive& operator>>(BYTE& v);
    CArchive& operator>>(WORD& v);
    CArchive& operator>>(LONG& v);
    CArchive& operator>>(DWORD& v);
    CArchive& operator>>(LONGLONG& v);
    CArchive& operator>>(ULONGLONG& v);
    CArchive& operator>>(short& v);
    CArchive& operator>>(char& v);
    CArchive& operator>>(WCHAR& v);
    CArchive& operator>>(float& v);
    CArchive& operator>>(double& v);
    CArchive& operator>>(CString& s);
    CArchive& operator>>(CObject*& object)
    {
        object = ReadObject(nullptr);
        return *this;
    }

    void WriteObject(const CObject* object);
    // Reads an object written by WriteObject; with a class given, the object
    // must be of it or derived from it (else badClass).
    CObject* ReadObject(const CRuntimeClass* expected);
    // Loading: the schema of the class being read (for the object's
    // Serialize); (UINT)-1 outside ReadObject.
    UINT GetObjectSchema();

    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

private:
    void Need(std::size_t count, void* out);
    void Put(const void* data, std::size_t count);
    void CheckLoading() const;
    void CheckStoring() const;
    std::size_t ReadLength();

    CFile* m_pFile;
    UINT m_nMode;
    std::size_t m_nBufSize;
    std::vector<BYTE> m_buffer;
    std::size_t m_bufferPos = 0; // loading: next byte in m_buffer
    bool m_closed = false;

    // Objects and classes by index (loading) and by address (storing).
    struct LoadEntry
    {
        CRuntimeClass* runtimeClass;
        CObject* object;
    };
    std::vector<LoadEntry> m_loadArray;
    std::map<const void*, DWORD> m_storeMap;
    UINT m_nObjectSchema = static_cast<UINT>(-1);
};

// int and UINT are LONG and DWORD here (4 bytes); bool is one byte.
inline CArchive& operator<<(CArchive& ar, bool v) { return ar << static_cast<BYTE>(v ? 1 : 0); }
inline CArchive& operator>>(CArchive& ar, bool& v)
{
    BYTE b = 0;
    ar >> b;
    v = b != 0;
    return ar;
}
