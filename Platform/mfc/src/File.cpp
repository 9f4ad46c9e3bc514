/*
 * Implements binary file access and object serialization, with failures thrown as heap-allocated
 * exceptions. CFile works on a kernel handle, while CMemFile offers the same kind of calls over a
 * memory block. CArchive sits on a CFile pointer and keeps a byte buffer between its operators and
 * the file, either loading or storing. Numbers pass through Put and Need, and strings and objects
 * are built from them. Both directions number classes and objects in the same order, which is how
 * shared references are restored. A storing archive must be flushed or closed while its file is
 * still open.
 */
#include "Platform/mfc/File.h"

#include "Platform/win32/Files.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/KernelObject.h"
#include "Platform/win32/Utf.h"
#include "Platform/win32/WideString.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

// ---- CFileException ---------------------------------------------------------------
IMPLEMENT_DYNAMIC(CFileException, CException)

CFileException::CFileException(int cause, LONG osError, LPCWSTR fileName)
    : m_cause(cause), m_lOsError(osError), m_strFileName(fileName)
{
}

// Folds many system codes into a few causes; codes not listed become genericException. Callers
// keep the system code beside the cause, so no detail is lost.
int CFileException::OsErrorToException(LONG osError)
{
    switch (osError)
    {
    case ERROR_SUCCESS:
        return none;
    case ERROR_FILE_NOT_FOUND:
        return fileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_FILENAME_EXCED_RANGE:
        return badPath;
    case ERROR_TOO_MANY_OPEN_FILES:
        return tooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_DIRECTORY:
        return accessDenied;
    case ERROR_INVALID_HANDLE:
        return invalidFile;
    case ERROR_CURRENT_DIRECTORY:
        return removeCurrentDir;
    case ERROR_SEEK:
    case ERROR_NEGATIVE_SEEK:
        return badSeek;
    case ERROR_CRC:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_GEN_FAILURE:
    case ERROR_NOT_READY:
        return hardIO;
    case ERROR_SHARING_VIOLATION:
        return sharingViolation;
    case ERROR_LOCK_VIOLATION:
        return lockViolation;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return diskFull;
    case ERROR_HANDLE_EOF:
        return endOfFile;
    default:
        return genericException;
    }
}

BOOL CFileException::GetErrorMessage(LPWSTR error, UINT maxError, UINT* helpContext) const
{
    if (helpContext != nullptr)
        *helpContext = 0;
    if (error == nullptr || maxError == 0)
        return FALSE;
    // Indexed by m_cause, so the order of the texts must match the values of the cause constants.
    static const char16_t* const texts[] = {
        u"No error occurred with %s.",
        u"An unknown error occurred while accessing %s.",
        u"%s was not found.",
        u"%s contains an invalid path.",
        u"%s could not be opened because there are too many open files.",
        u"Access to %s was denied.",
        u"An invalid file handle was associated with %s.",
        u"%s could not be removed because it is the current folder.",
        u"%s could not be created because the folder is full.",
        u"Seek failed on %s.",
        u"A hardware I/O error was reported while accessing %s.",
        u"A sharing violation occurred while accessing %s.",
        u"A locking violation occurred while accessing %s.",
        u"The disk is full while accessing %s.",
        u"An attempt was made to access %s past its end.",
    };
    // A cause outside the table falls back to the generic text instead of indexing past the array.
    const int cause = (m_cause >= 0 && m_cause < static_cast<int>(std::size(texts))) ? m_cause : genericException;
    const CString name = m_strFileName.IsEmpty() ? CString(u"an unnamed file") : m_strFileName;
    const std::u16string text = win32::Format(texts[cause], name.GetString());
    // _TRUNCATE shortens a message that does not fit and still terminates it, so a small buffer
    // yields a partial text.
    wcsncpy_s(error, maxError, text.c_str(), _TRUNCATE);
    return TRUE;
}

// Throws a pointer, so handlers catch CException* or CFileException* and release it with Delete().
void AfxThrowFileException(int cause, LONG osError, LPCWSTR fileName)
{
    throw new CFileException(cause, osError, fileName);
}

namespace
{
[[noreturn]] void ThrowLastError(const CString& fileName)
{
    // Read first, before building the exception can change the thread's error code. Callers must
    // likewise make no other system call between the failure and this function.
    const auto err = static_cast<LONG>(GetLastError());
    AfxThrowFileException(CFileException::OsErrorToException(err), err, fileName);
}
} // namespace

// ---- CFile ------------------------------------------------------------------------------
IMPLEMENT_DYNAMIC(CFile, CObject)

const HANDLE CFile::hFileNull = INVALID_HANDLE_VALUE;

CFile::CFile() : m_hFile(hFileNull) {}

CFile::CFile(HANDLE file) : m_hFile(file) {}

// Throws when the file cannot be opened. The details are collected in a local object and copied
// into a heap exception, since the local one dies with this frame.
CFile::CFile(LPCWSTR fileName, UINT openFlags) : m_hFile(hFileNull)
{
    CFileException error;
    if (!Open(fileName, openFlags, &error))
        AfxThrowFileException(error.m_cause, error.m_lOsError, error.m_strFileName);
}

CFile::~CFile()
{
    // Abort is used rather than Close because Close can throw, which a destructor must not do.
    if (m_hFile != hFileNull && m_bCloseOnDelete)
        Abort();
}

// Any file already held is closed first, ignoring errors, so a failed Open leaves the object
// without a file. Failure is reported through the return value, the optional error object and the
// thread's last error.
BOOL CFile::Open(LPCWSTR fileName, UINT openFlags, CFileException* error)
{
    if (m_hFile != hFileNull)
        Abort();
    DWORD access = GENERIC_READ;
    // The low two bits select the access; any value other than the two write modes gets read
    // access.
    switch (openFlags & 3)
    {
    case modeWrite:
        access = GENERIC_WRITE;
        break;
    case modeReadWrite:
        access = GENERIC_READ | GENERIC_WRITE;
        break;
    default:
        break;
    }
    DWORD share = 0; // shareCompat and shareExclusive
    // These flags say what others are denied, while Win32 wants what they are allowed. Denying
    // writes therefore becomes FILE_SHARE_READ.
    switch (openFlags & 0x70)
    {
    case shareDenyWrite:
        share = FILE_SHARE_READ;
        break;
    case shareDenyRead:
        share = FILE_SHARE_WRITE;
        break;
    case shareDenyNone:
        share = FILE_SHARE_READ | FILE_SHARE_WRITE;
        break;
    default:
        break;
    }
    DWORD disposition = OPEN_EXISTING;
    // modeNoTruncate matters only together with modeCreate: it opens an existing file with its
    // contents, while modeCreate alone empties it.
    if ((openFlags & modeCreate) != 0)
        disposition = (openFlags & modeNoTruncate) != 0 ? OPEN_ALWAYS : CREATE_ALWAYS;

    // Copied before CreateFileW, so no string work comes between that call and GetLastError.
    const CString name(fileName);
    HANDLE h = fileName == nullptr ? INVALID_HANDLE_VALUE
                                   : CreateFileW(fileName, access, share, nullptr, disposition,
                                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD err = fileName == nullptr ? static_cast<DWORD>(ERROR_INVALID_NAME) : GetLastError();
    if (h != INVALID_HANDLE_VALUE)
    {
        // A folder is not a file to read or write.
        BY_HANDLE_FILE_INFORMATION info{};
        if (GetFileInformationByHandle(h, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        {
            CloseHandle(h);
            h = INVALID_HANDLE_VALUE;
            err = ERROR_ACCESS_DENIED;
        }
    }
    if (h == INVALID_HANDLE_VALUE)
    {
        if (error != nullptr)
        {
            error->m_lOsError = static_cast<LONG>(err);
            error->m_cause = CFileException::OsErrorToException(static_cast<LONG>(err));
            error->m_strFileName = name;
        }
        // CloseHandle and the string assignment may have changed the last error, so it is set
        // again for callers that pass no error object.
        SetLastError(err);
        return FALSE;
    }
    m_hFile = h;
    m_strFileName = name;
    m_bCloseOnDelete = TRUE;
    return TRUE;
}

// Returns fewer bytes than asked for near the end of the file and 0 at the end; only a real
// failure throws.
UINT CFile::Read(void* buffer, UINT count)
{
    if (count == 0)
        return 0;
    DWORD read = 0;
    if (!ReadFile(m_hFile, buffer, count, &read, nullptr))
        ThrowLastError(m_strFileName);
    return read;
}

void CFile::Write(const void* buffer, UINT count)
{
    if (count == 0)
        return;
    DWORD written = 0;
    if (!WriteFile(m_hFile, buffer, count, &written, nullptr))
        ThrowLastError(m_strFileName);
    // A write that succeeds but comes up short is reported as a full disk, so a normal return
    // means that all bytes were accepted.
    if (written != count)
        AfxThrowFileException(CFileException::diskFull, ERROR_DISK_FULL, m_strFileName);
}

// The origin is handed to Windows unchanged, so begin, current and end must have the same values
// as FILE_BEGIN, FILE_CURRENT and FILE_END.
ULONGLONG CFile::Seek(LONGLONG offset, UINT from)
{
    LARGE_INTEGER distance{};
    distance.QuadPart = offset;
    LARGE_INTEGER position{};
    if (!SetFilePointerEx(m_hFile, distance, &position, from))
    {
        const auto err = static_cast<LONG>(GetLastError());
        const int cause = CFileException::OsErrorToException(err);
        // An error without a cause of its own is reported as badSeek, which tells the caller more
        // than a generic failure; the system code is kept.
        AfxThrowFileException(cause == CFileException::genericException ? CFileException::badSeek : cause, err,
                              m_strFileName);
    }
    return static_cast<ULONGLONG>(position.QuadPart);
}

ULONGLONG CFile::GetPosition() const
{
    LARGE_INTEGER distance{};
    LARGE_INTEGER position{};
    // Moving by zero bytes from the current position only reports that position.
    if (!SetFilePointerEx(m_hFile, distance, &position, FILE_CURRENT))
        ThrowLastError(m_strFileName);
    return static_cast<ULONGLONG>(position.QuadPart);
}

ULONGLONG CFile::GetLength() const
{
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(m_hFile, &size))
        ThrowLastError(m_strFileName);
    return static_cast<ULONGLONG>(size.QuadPart);
}

// SetEndOfFile cuts or extends at the file pointer, so the pointer is moved first. It stays at the
// new end afterwards.
void CFile::SetLength(ULONGLONG newLength)
{
    Seek(static_cast<LONGLONG>(newLength), begin);
    if (!SetEndOfFile(m_hFile))
        ThrowLastError(m_strFileName);
}

void CFile::Flush()
{
    if (m_hFile == hFileNull)
        return;
    if (!FlushFileBuffers(m_hFile))
        ThrowLastError(m_strFileName);
}

void CFile::Close()
{
    if (m_hFile == hFileNull)
        return;
    HANDLE h = m_hFile;
    // Cleared before CloseHandle, so if closing throws, the object already counts as closed and
    // the destructor does not close the handle again.
    m_hFile = hFileNull;
    m_bCloseOnDelete = FALSE;
    if (!CloseHandle(h))
        ThrowLastError(m_strFileName);
}

// Closes without reporting errors, for the destructor and for Open.
void CFile::Abort()
{
    if (m_hFile != hFileNull)
    {
        CloseHandle(m_hFile);
        m_hFile = hFileNull;
    }
    m_bCloseOnDelete = FALSE;
}

CString CFile::GetFileName() const
{
    const int slash = m_strFileName.ReverseFind(u'/');
    // Without a slash ReverseFind gives -1 and the whole name is kept. For "a/b.txt" the slash is
    // at 1, so Mid(2) yields "b.txt".
    return m_strFileName.Mid(slash + 1);
}

CString CFile::GetFileTitle() const
{
    const CString name = GetFileName();
    const int dot = name.ReverseFind(u'.');
    // The test is above 0, so a name that starts with its only dot, like ".profile", is kept
    // whole. "a.tar.gz" loses just the last part and gives "a.tar".
    return dot > 0 ? name.Left(dot) : name;
}

void CFile::Rename(LPCWSTR oldName, LPCWSTR newName)
{
    if (!MoveFileW(oldName, newName))
        ThrowLastError(CString(oldName));
}

void CFile::Remove(LPCWSTR fileName)
{
    if (!DeleteFileW(fileName))
        ThrowLastError(CString(fileName));
}

// ---- CMemFile -------------------------------------------------------------------------
IMPLEMENT_DYNAMIC(CMemFile, CFile)

CMemFile::CMemFile(UINT growBytes) : m_nGrowBytes(growBytes) {}

CMemFile::CMemFile(BYTE* buffer, UINT size, UINT growBytes) : m_nGrowBytes(growBytes)
{
    Attach(buffer, size, growBytes);
}

// Frees the memory block, which the CFile destructor knows nothing about.
CMemFile::~CMemFile() { Close(); }

// The caller keeps ownership of the buffer. With growBytes 0 its contents are the file: size 10
// gives a file of 10 bytes that cannot grow. With any other value the file starts empty and the
// buffer is only room for writing.
void CMemFile::Attach(BYTE* buffer, UINT size, UINT growBytes)
{
    Close();
    m_lpBuffer = buffer;
    m_nBufferSize = buffer != nullptr ? size : 0;
    m_nFileSize = growBytes == 0 ? m_nBufferSize : 0;
    m_nPosition = 0;
    m_nGrowBytes = growBytes;
    m_bAutoDelete = false;
}

// Passes the block to the caller and leaves an empty file. A block that was allocated here must be
// released with std::free, and its length has to be asked for beforehand, as the sizes are reset.
BYTE* CMemFile::Detach()
{
    BYTE* data = m_lpBuffer;
    m_lpBuffer = nullptr;
    m_nBufferSize = m_nFileSize = m_nPosition = 0;
    m_bAutoDelete = true;
    return data;
}

// There is no named file behind a memory file, so this fails whatever the arguments are.
BOOL CMemFile::Open(LPCWSTR, UINT, CFileException* error)
{
    if (error != nullptr)
        error->m_cause = CFileException::genericException;
    return FALSE;
}

// Ensures capacity only; m_nFileSize is left to the callers. It throws before any member changes,
// so a failed growth leaves the file as it was.
void CMemFile::Grow(std::size_t newSize)
{
    if (newSize <= m_nBufferSize)
        return;
    if (m_nGrowBytes == 0)
        AfxThrowMemoryException();
    const std::size_t grow = m_nGrowBytes;
    // Rounds up to a multiple of the growth step. With a step of 1024, a need of 1025 gives (1025
    // + 1023) / 1024 * 1024 = 2048.
    const std::size_t capacity = (newSize + grow - 1) / grow * grow;
    BYTE* bigger = nullptr;
    if (m_bAutoDelete)
    {
        // Kept in a separate pointer because a failed realloc leaves the old block allocated, and
        // m_lpBuffer must still refer to it.
        bigger = static_cast<BYTE*>(std::realloc(m_lpBuffer, capacity));
    }
    else
    {
        // The caller's buffer is never reallocated or freed: copy out of it.
        bigger = static_cast<BYTE*>(std::malloc(capacity));
        if (bigger != nullptr && m_lpBuffer != nullptr)
            std::memcpy(bigger, m_lpBuffer, m_nFileSize);
    }
    if (bigger == nullptr)
        AfxThrowMemoryException();
    m_lpBuffer = bigger;
    m_nBufferSize = capacity;
    // From here on the block is one allocated by this class, so Close frees it and later growth
    // may use realloc.
    m_bAutoDelete = true;
}

UINT CMemFile::Read(void* buffer, UINT count)
{
    // Seek may have put the position past the end; this test also keeps the unsigned subtraction
    // below from wrapping.
    if (m_nPosition >= m_nFileSize || count == 0)
        return 0;
    const std::size_t n = std::min<std::size_t>(count, m_nFileSize - m_nPosition);
    std::memcpy(buffer, m_lpBuffer + m_nPosition, n);
    m_nPosition += n;
    return static_cast<UINT>(n);
}

void CMemFile::Write(const void* buffer, UINT count)
{
    if (count == 0)
        return;
    const std::size_t endPos = m_nPosition + count;
    Grow(endPos);
    // Fills the gap left by a seek past the end. With size 4 and position 10, writing 2 bytes
    // zeroes bytes 4 to 9 and makes the size 12.
    if (m_nPosition > m_nFileSize)
        std::memset(m_lpBuffer + m_nFileSize, 0, m_nPosition - m_nFileSize);
    std::memmove(m_lpBuffer + m_nPosition, buffer, count);
    m_nPosition = endPos;
    m_nFileSize = std::max(m_nFileSize, endPos);
}

ULONGLONG CMemFile::Seek(LONGLONG offset, UINT from)
{
    LONGLONG base = 0;
    if (from == current)
        base = static_cast<LONGLONG>(m_nPosition);
    else if (from == end)
        base = static_cast<LONGLONG>(m_nFileSize);
    else if (from != begin)
        AfxThrowFileException(CFileException::badSeek, ERROR_INVALID_PARAMETER);
    const LONGLONG target = base + offset;
    if (target < 0)
        AfxThrowFileException(CFileException::badSeek, ERROR_NEGATIVE_SEEK);
    // A position past the end is accepted without allocating anything; memory grows only when
    // Write or SetLength needs it.
    m_nPosition = static_cast<std::size_t>(target);
    return static_cast<ULONGLONG>(target);
}

void CMemFile::SetLength(ULONGLONG newLength)
{
    const auto n = static_cast<std::size_t>(newLength);
    Grow(n);
    if (n > m_nFileSize)
        std::memset(m_lpBuffer + m_nFileSize, 0, n - m_nFileSize);
    m_nFileSize = n;
    // After shrinking, the position is pulled back to the new end; growing leaves it where it was.
    m_nPosition = std::min(m_nPosition, m_nFileSize);
}

// Frees the block only if this class allocated it, then returns to the empty, owning state in
// which growth starts from a null pointer. A second call changes nothing.
void CMemFile::Close()
{
    if (m_bAutoDelete)
        std::free(m_lpBuffer);
    m_lpBuffer = nullptr;
    m_nBufferSize = m_nFileSize = m_nPosition = 0;
    m_bAutoDelete = true;
}

// ---- CArchiveException -------------------------------------------------------------
IMPLEMENT_DYNAMIC(CArchiveException, CException)

CArchiveException::CArchiveException(int cause, LPCWSTR fileName) : m_cause(cause), m_strFileName(fileName) {}

BOOL CArchiveException::GetErrorMessage(LPWSTR error, UINT maxError, UINT* helpContext) const
{
    if (helpContext != nullptr)
        *helpContext = 0;
    if (error == nullptr || maxError == 0)
        return FALSE;
    // Indexed by m_cause, so the order must match the archive cause constants.
    static const char16_t* const texts[] = {
        u"No error occurred while reading or writing %s.",
        u"An unknown error occurred while reading or writing %s.",
        u"%s was opened for reading and cannot be written.",
        u"The data of %s ended too early.",
        u"%s was opened for writing and cannot be read.",
        u"%s has an invalid format.",
        u"%s contains an unexpected object.",
        u"%s contains an object of an unsupported version.",
    };
    const int cause = (m_cause >= 0 && m_cause < static_cast<int>(std::size(texts))) ? m_cause : genericException;
    const CString name = m_strFileName.IsEmpty() ? CString(u"an unnamed file") : m_strFileName;
    const std::u16string text = win32::Format(texts[cause], name.GetString());
    wcsncpy_s(error, maxError, text.c_str(), _TRUNCATE);
    return TRUE;
}

void AfxThrowArchiveException(int cause, LPCWSTR fileName) { throw new CArchiveException(cause, fileName); }

// ---- CArchive ---------------------------------------------------------------------------
namespace
{
// Each object starts with a 16-bit tag. 0 is a null pointer, 0xFFFF introduces a new class, and
// 0x7FFF says that a 32-bit index follows. Otherwise the high bit separates a known class from a
// known object: 0x8005 is class 5 and 0x0005 is object 5.
constexpr WORD kNullTag = 0;
constexpr WORD kNewClassTag = 0xFFFF;
constexpr WORD kClassTag = 0x8000;
constexpr WORD kBigObjectTag = 0x7FFF;
constexpr DWORD kBigClassTag = 0x80000000u;
// Sizes the name buffer in ReadObject and is the longest class name accepted there.
constexpr std::size_t kMaxClassName = 64;
constexpr std::size_t kStringChunk = 32768;
} // namespace

// The archive uses the file without owning it, so the file must outlive it. Buffer sizes under 128
// are raised to 128, and a null file throws.
CArchive::CArchive(CFile* file, UINT mode, int bufferSize, void*)
    : m_pFile(file), m_nMode(mode), m_nBufSize(static_cast<std::size_t>(std::max(bufferSize, 128)))
{
    if (file == nullptr)
        AfxThrowInvalidArgException();
    m_buffer.reserve(m_nBufSize);
}

CArchive::~CArchive()
{
    // Last chance to write buffered data. Errors are swallowed, because a destructor must not
    // throw; call Close beforehand to see them.
    if (!m_closed && IsStoring() && (m_nMode & bNoFlushOnDelete) == 0)
    {
        try
        {
            Flush();
        }
        catch (CException* e)
        {
            e->Delete();
        }
    }
}

void CArchive::CheckLoading() const
{
    // Tested first and reported without a file name, since m_pFile may already be gone once the
    // archive is closed.
    if (m_closed)
        AfxThrowArchiveException(CArchiveException::genericException);
    if (!IsLoading())
        AfxThrowArchiveException(CArchiveException::writeOnly, m_pFile->GetFilePath());
}

void CArchive::CheckStoring() const
{
    if (m_closed)
        AfxThrowArchiveException(CArchiveException::genericException);
    if (!IsStoring())
        AfxThrowArchiveException(CArchiveException::readOnly, m_pFile->GetFilePath());
}

// Copies from the buffer and refills it from the file whenever it runs out, so one call can span
// several refills. A result below count means the file has ended; Need turns that into an
// exception.
UINT CArchive::Read(void* buffer, UINT count)
{
    CheckLoading();
    auto* out = static_cast<BYTE*>(buffer);
    UINT done = 0;
    while (done < count)
    {
        if (m_bufferPos == m_buffer.size())
        {
            // Opened to full size for the file to write into, then cut to what arrived, so that
            // size() marks the end of valid data.
            m_buffer.resize(m_nBufSize);
            const UINT got = m_pFile->Read(m_buffer.data(), static_cast<UINT>(m_nBufSize));
            m_buffer.resize(got);
            m_bufferPos = 0;
            if (got == 0)
                break;
        }
        const std::size_t n = std::min<std::size_t>(count - done, m_buffer.size() - m_bufferPos);
        std::memcpy(out + done, m_buffer.data() + m_bufferPos, n);
        m_bufferPos += n;
        done += static_cast<UINT>(n);
    }
    return done;
}

void CArchive::Write(const void* buffer, UINT count) { Put(buffer, count); }

// Reads exactly count bytes or throws endOfFile, so the extraction operators never work on a
// partly filled value.
void CArchive::Need(std::size_t count, void* out)
{
    if (Read(out, static_cast<UINT>(count)) != count)
        AfxThrowArchiveException(CArchiveException::endOfFile, m_pFile->GetFilePath());
}

void CArchive::Put(const void* data, std::size_t count)
{
    CheckStoring();
    const auto* p = static_cast<const BYTE*>(data);
    // Data larger than the buffer is appended whole and leaves in a single write, so the buffer
    // can briefly exceed m_nBufSize.
    m_buffer.insert(m_buffer.end(), p, p + count);
    if (m_buffer.size() >= m_nBufSize)
        Flush();
}

void CArchive::Flush()
{
    if (m_closed)
        return;
    if (IsStoring())
    {
        if (!m_buffer.empty())
        {
            // Cleared first: a failed write is not tried again by the destructor.
            std::vector<BYTE> pending;
            pending.swap(m_buffer);
            m_pFile->Write(pending.data(), static_cast<UINT>(pending.size()));
        }
    }
    else
    {
        // Give back what was read ahead, so the file stands where the
        // archive's reader stands.
        const std::size_t ahead = m_buffer.size() - m_bufferPos;
        // Emptied before the seek so that the next Read fetches from the file again. After reading
        // 4096 bytes and using 100, the file moves back by 3996.
        m_buffer.clear();
        m_bufferPos = 0;
        if (ahead > 0)
            m_pFile->Seek(-static_cast<LONGLONG>(ahead), CFile::current);
    }
}

// Flushes, then refuses further reads and writes; the file itself stays open for its owner.
void CArchive::Close()
{
    Flush();
    m_closed = true;
}

// Drops the buffer without writing it or moving the file back, unlike Close.
void CArchive::Abort()
{
    m_buffer.clear();
    m_bufferPos = 0;
    m_closed = true;
}

namespace
{
// Copies the raw bits, so float and double pass without numeric conversion, then emits the low
// byte first: the WORD 0x1234 is stored as 34 12.
template <typename T>
void ToLittle(T v, BYTE (&out)[sizeof(T)])
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof(T));
    for (std::size_t i = 0; i < sizeof(T); ++i)
        out[i] = static_cast<BYTE>(bits >> (8 * i));
}

template <typename T>
T FromLittle(const BYTE (&in)[sizeof(T)])
{
    std::uint64_t bits = 0;
    // Each byte is widened before shifting, because a shift of 32 or more on a plain int would be
    // undefined for the 8-byte types.
    for (std::size_t i = 0; i < sizeof(T); ++i)
        bits |= static_cast<std::uint64_t>(in[i]) << (8 * i);
    T v;
    std::memcpy(&v, &bits, sizeof(T));
    return v;
}
} // namespace

// Defines the matching pair of operators for one type. sizeof(T) becomes part of the stored
// format, so a type whose width changed could no longer read existing data.
#define LUMIO_ARCHIVE_NUMBER(T)                                                                            \
    CArchive& CArchive::operator<<(T v)                                                                    \
    {                                                                                                      \
        BYTE bytes[sizeof(T)];                                                                             \
        ToLittle<T>(v, bytes);                                                                             \
        Put(bytes, sizeof(T));                                                                             \
        return *this;                                                                                      \
    }                                                                                                      \
    CArchive& CArchive::operator>>(T& v)                                                                   \
    {                                                                                                      \
        BYTE bytes[sizeof(T)];                                                                             \
        Need(sizeof(T), bytes);                                                                            \
        v = FromLittle<T>(bytes);                                                                          \
        return *this;                                                                                      \
    }

LUMIO_ARCHIVE_NUMBER(BYTE)
LUMIO_ARCHIVE_NUMBER(WORD)
LUMIO_ARCHIVE_NUMBER(LONG)
LUMIO_ARCHIVE_NUMBER(DWORD)
LUMIO_ARCHIVE_NUMBER(LONGLONG)
LUMIO_ARCHIVE_NUMBER(ULONGLONG)
LUMIO_ARCHIVE_NUMBER(float)
LUMIO_ARCHIVE_NUMBER(double)
#undef LUMIO_ARCHIVE_NUMBER

CArchive& CArchive::operator>>(short& v)
{
    // Goes through the WORD operator, so the value takes two bytes and the cast restores the sign:
    // 0xFFFF becomes -1.
    WORD w = 0;
    *this >> w;
    v = static_cast<short>(w);
    return *this;
}

CArchive& CArchive::operator>>(char& v)
{
    BYTE b = 0;
    *this >> b;
    v = static_cast<char>(b);
    return *this;
}

CArchive& CArchive::operator>>(WCHAR& v)
{
    WORD w = 0;
    *this >> w;
    v = static_cast<WCHAR>(w);
    return *this;
}

// Writes a marker, a length in UTF-16 code units, then the units. "abc" becomes FF FE FF, 03, 61
// 00 62 00 63 00.
CArchive& CArchive::operator<<(const CString& s)
{
    const auto len = static_cast<std::uint64_t>(s.GetLength());
    *this << static_cast<BYTE>(0xFF) << static_cast<WORD>(0xFFFE);
    // The length takes the shortest form that fits, with all ones as the escape to the next wider
    // one. A length of 300 is written as FF 2C 01.
    if (len < 0xFF)
    {
        *this << static_cast<BYTE>(len);
    }
    else
    {
        *this << static_cast<BYTE>(0xFF);
        // The bound is 0xFFFE rather than 0xFFFF because the reader takes that word for the
        // Unicode marker.
        if (len < 0xFFFE)
        {
            *this << static_cast<WORD>(len);
        }
        else
        {
            *this << static_cast<WORD>(0xFFFF);
            if (len < 0xFFFFFFFFull)
                *this << static_cast<DWORD>(len);
            else
                *this << static_cast<DWORD>(0xFFFFFFFFu) << static_cast<ULONGLONG>(len);
        }
    }
    for (WCHAR c : s.str())
        *this << static_cast<WORD>(c);
    return *this;
}

// Accepts both the marked UTF-16 form written above and an unmarked byte form, which is decoded as
// UTF-8. Truncated data throws from Need, leaving s unchanged.
CArchive& CArchive::operator>>(CString& s)
{
    // The length prefix; the Unicode marker 0xFFFE may come first.
    bool unicode = false;
    std::uint64_t len = 0;
    BYTE b = 0;
    *this >> b;
    if (b < 0xFF)
    {
        len = b;
    }
    else
    {
        WORD w = 0;
        *this >> w;
        if (w == 0xFFFE)
        {
            // The real length prefix starts again after the marker, so b and, if needed, w are
            // read anew.
            unicode = true;
            *this >> b;
            if (b < 0xFF)
            {
                len = b;
                w = 0;
            }
            else
            {
                *this >> w;
            }
        }
        // In both forms b is still 0xFF if the length did not fit in one byte, and w then holds
        // the 16-bit length or its escape.
        if (b == 0xFF)
        {
            if (w < 0xFFFF)
            {
                len = w;
            }
            else
            {
                DWORD dw = 0;
                *this >> dw;
                if (dw < 0xFFFFFFFFu)
                {
                    len = dw;
                }
                else
                {
                    ULONGLONG qw = 0;
                    *this >> qw;
                    len = qw;
                }
            }
        }
    }
    // Read in chunks: a length from damaged data runs into the end of the
    // data long before it could exhaust memory.
    if (unicode)
    {
        std::u16string text;
        std::vector<BYTE> chunk;
        while (len > 0)
        {
            const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(len, kStringChunk));
            chunk.resize(n * 2);
            Need(chunk.size(), chunk.data());
            for (std::size_t i = 0; i < n; ++i)
                text.push_back(static_cast<char16_t>(chunk[2 * i] | (chunk[2 * i + 1] << 8)));
            len -= n;
        }
        s = CString(std::move(text));
    }
    else
    {
        // All bytes are gathered before converting, since a multi-byte UTF-8 sequence may be split
        // between two chunks.
        std::string bytes;
        std::vector<BYTE> chunk;
        while (len > 0)
        {
            const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(len, kStringChunk));
            chunk.resize(n);
            Need(n, chunk.data());
            bytes.append(reinterpret_cast<const char*>(chunk.data()), n);
            len -= n;
        }
        s = CString(win32::Utf8ToUtf16(bytes));
    }
    return *this;
}

// Writes a null tag, a reference to an object already stored, or a class tag followed by the
// object's own data. Shared and circular pointers are thus stored once.
void CArchive::WriteObject(const CObject* object)
{
    CheckStoring();
    if (object == nullptr)
    {
        *this << kNullTag;
        return;
    }
    // Objects are recognised by address, so a stored object must stay alive until the archive is
    // done; a new one at the same address would be written as a reference to the old.
    const auto seen = m_storeMap.find(object);
    if (seen != m_storeMap.end())
    {
        if (seen->second < kBigObjectTag)
            *this << static_cast<WORD>(seen->second);
        else
            *this << kBigObjectTag << seen->second;
        return;
    }
    CRuntimeClass* runtimeClass = object->GetRuntimeClass();
    // 0xFFFF marks a class that cannot be serialized; it is refused before any tag goes out.
    if (runtimeClass->m_wSchema == 0xFFFF)
        AfxThrowNotSupportedException();
    const auto known = m_storeMap.find(runtimeClass);
    if (known != m_storeMap.end())
    {
        if (known->second < kBigObjectTag)
            *this << static_cast<WORD>(kClassTag | known->second);
        else
            *this << kBigObjectTag << (kBigClassTag | known->second);
    }
    else
    {
        // The name is stored with its length and without a terminator, after the tag and schema.
        const std::size_t nameLength = std::strlen(runtimeClass->m_lpszClassName);
        *this << kNewClassTag << static_cast<WORD>(runtimeClass->m_wSchema) << static_cast<WORD>(nameLength);
        Put(runtimeClass->m_lpszClassName, nameLength);
        // Classes and objects share one numbering that starts at 1, as 0 means null. The first
        // object of a new class makes the class 1 and the object 2; the next object of that class
        // is written with tag 0x8001 and becomes 3.
        m_storeMap.emplace(runtimeClass, static_cast<DWORD>(m_storeMap.size() + 1));
    }
    // Registered before Serialize, so a pointer back to this object from inside its own data
    // becomes a reference instead of endless recursion.
    m_storeMap.emplace(object, static_cast<DWORD>(m_storeMap.size() + 1));
    const_cast<CObject*>(object)->Serialize(*this);
}

// Reverses WriteObject and must add entries to m_loadArray in the same order in which that method
// numbers them. Repeated references return the same pointer, so a caller that deletes objects must
// allow for sharing.
CObject* CArchive::ReadObject(const CRuntimeClass* expected)
{
    CheckLoading();
    const CString fileName = m_pFile->GetFilePath();
    WORD tag = 0;
    *this >> tag;
    if (tag == kNullTag)
        return nullptr;
    DWORD index = 0;
    bool isClass = false;
    CRuntimeClass* runtimeClass = nullptr;
    if (tag == kNewClassTag)
    {
        WORD schema = 0, nameLength = 0;
        *this >> schema >> nameLength;
        // Checked before reading because the length comes from the file and the buffer below is
        // fixed; its extra zeroed character terminates the name.
        if (nameLength == 0 || nameLength > kMaxClassName)
            AfxThrowArchiveException(CArchiveException::badClass, fileName);
        char name[kMaxClassName + 1] = {};
        Need(nameLength, name);
        runtimeClass = CRuntimeClass::FromName(name);
        if (runtimeClass == nullptr)
            AfxThrowArchiveException(CArchiveException::badClass, fileName);
        // The stored schema must equal the class's current one; other versions are rejected.
        if (runtimeClass->m_wSchema != schema)
            AfxThrowArchiveException(CArchiveException::badSchema, fileName);
        // The class takes its number before the object does, just as in WriteObject.
        m_loadArray.push_back({runtimeClass, nullptr});
    }
    else
    {
        if (tag == kBigObjectTag)
        {
            DWORD big = 0;
            *this >> big;
            isClass = (big & kBigClassTag) != 0;
            index = big & ~kBigClassTag;
        }
        else
        {
            isClass = (tag & kClassTag) != 0;
            index = tag & ~kClassTag;
        }
        // Indexes start at 1, and an entry must have been read already before it can be referred
        // to.
        if (index == 0 || index > m_loadArray.size())
            AfxThrowArchiveException(CArchiveException::badIndex, fileName);
        const LoadEntry& entry = m_loadArray[index - 1];
        if (isClass)
        {
            // An entry holds either a class or an object, so a null field here means that the tag
            // names the wrong kind.
            if (entry.runtimeClass == nullptr)
                AfxThrowArchiveException(CArchiveException::badIndex, fileName);
            runtimeClass = entry.runtimeClass;
        }
        else
        {
            if (entry.object == nullptr)
                AfxThrowArchiveException(CArchiveException::badIndex, fileName);
            if (expected != nullptr && !entry.object->IsKindOf(expected))
                AfxThrowArchiveException(CArchiveException::badClass, fileName);
            // Returned without another Serialize call. Within a cycle the object may still be only
            // partly loaded.
            return entry.object;
        }
    }
    // The type is verified before anything is created, so a mismatch leaves no object to clean up.
    if (expected != nullptr && !runtimeClass->IsDerivedFrom(expected))
        AfxThrowArchiveException(CArchiveException::badClass, fileName);
    CObject* object = runtimeClass->CreateObject();
    if (object == nullptr)
        AfxThrowArchiveException(CArchiveException::badClass, fileName);
    // Kept as an index because nested reads can grow the vector and move its entries. The object
    // is entered before Serialize so that its own data can refer back to it.
    const std::size_t slot = m_loadArray.size();
    m_loadArray.push_back({nullptr, object});
    // Serialize may read further objects, each setting its own schema, so the outer value is saved
    // and restored on both exits.
    const UINT outerSchema = m_nObjectSchema;
    m_nObjectSchema = runtimeClass->m_wSchema;
    try
    {
        object->Serialize(*this);
    }
    catch (...)
    {
        // Cleared before the object is deleted, so a later reference to this entry gives badIndex
        // instead of a dangling pointer. The slot remains, and the numbering with it.
        m_loadArray[slot].object = nullptr;
        m_nObjectSchema = outerSchema;
        delete object;
        throw;
    }
    m_nObjectSchema = outerSchema;
    return object;
}

// The schema can be fetched once per object: the call resets it to the largest UINT, which is what
// a second call returns.
UINT CArchive::GetObjectSchema()
{
    const UINT schema = m_nObjectSchema;
    m_nObjectSchema = static_cast<UINT>(-1);
    return schema;
}

CObject* LumioReadObject(CArchive& ar, const CRuntimeClass* expected) { return ar.ReadObject(expected); }
