/*
 * Walks the files that match a pattern while reading one entry ahead. FindFile opens the search
 * and puts the first match in m_next; each successful step of FindNextFile moves that entry to
 * m_current and fetches the one after it. The getters answer from m_current, so they give nothing
 * until FindNextFile has been called once. Closing or starting a new search drops the current
 * entry.
 */
#include "Platform/mfc/FileFind.h"

#include "Platform/win32/WideString.h"

IMPLEMENT_DYNAMIC(CFileFind, CObject)

CFileFind::~CFileFind() { Close(); }

// May be called repeatedly. The old contents of m_current stay in memory, and the cleared
// m_hasCurrent is what keeps the getters from using them.
void CFileFind::Close()
{
    if (m_hFind != INVALID_HANDLE_VALUE)
    {
        FindClose(m_hFind);
        m_hFind = INVALID_HANDLE_VALUE;
    }
    m_hasCurrent = m_hasNext = false;
    m_root.Empty();
}

BOOL CFileFind::FindFile(LPCWSTR name, DWORD)
{
    Close();
    const CString pattern = name != nullptr ? CString(name) : CString(u"*.*");
    const int slash = pattern.ReverseFind(u'/');
    m_root = slash >= 0 ? pattern.Left(slash == 0 ? 1 : slash) : CString();
    m_hFind = FindFirstFileW(pattern, &m_next);
    if (m_hFind == INVALID_HANDLE_VALUE)
    {
        // Saved and set again so that the cleanup cannot change the error the caller reads.
        const DWORD err = GetLastError();
        Close();
        SetLastError(err);
        return FALSE;
    }
    m_hasNext = true;
    return TRUE;
}

// FALSE can arrive together with a valid last entry. With two matches the calls return TRUE, then
// FALSE with the second file current, then FALSE with none, so callers must handle the entry
// before they stop.
BOOL CFileFind::FindNextFile()
{
    if (!m_hasNext)
    {
        m_hasCurrent = false;
        return FALSE;
    }
    m_current = m_next;
    m_hasCurrent = true;
    m_hasNext = FindNextFileW(m_hFind, &m_next) != FALSE;
    return m_hasNext ? TRUE : FALSE;
}

CString CFileFind::GetFileName() const { return m_hasCurrent ? CString(m_current.cFileName) : CString(); }

CString CFileFind::GetFilePath() const
{
    if (!m_hasCurrent)
        return CString();
    if (m_root.IsEmpty())
        return GetFileName();
    CString path = m_root;
    // A root of "/" already ends in a slash and must not get a second one.
    if (path.Right(1) != u"/")
        path += u'/';
    return path + GetFileName();
}

CString CFileFind::GetFileTitle() const
{
    const CString name = GetFileName();
    const int dot = name.ReverseFind(u'.');
    // A dot in first place is not an extension, so ".profile" stays whole while "a.txt" gives "a".
    return dot > 0 ? name.Left(dot) : name;
}

ULONGLONG CFileFind::GetLength() const
{
    if (!m_hasCurrent)
        return 0;
    // The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined.
    return (static_cast<ULONGLONG>(m_current.nFileSizeHigh) << 32) | m_current.nFileSizeLow;
}

BOOL CFileFind::GetLastWriteTime(FILETIME* time) const
{
    if (!m_hasCurrent || time == nullptr)
        return FALSE;
    *time = m_current.ftLastWriteTime;
    return TRUE;
}

BOOL CFileFind::GetLastWriteTime(CTime& time) const
{
    if (!m_hasCurrent)
        return FALSE;
    time = CTime(m_current.ftLastWriteTime);
    return TRUE;
}

BOOL CFileFind::GetCreationTime(FILETIME* time) const
{
    if (!m_hasCurrent || time == nullptr)
        return FALSE;
    *time = m_current.ftCreationTime;
    return TRUE;
}

BOOL CFileFind::GetLastAccessTime(FILETIME* time) const
{
    if (!m_hasCurrent || time == nullptr)
        return FALSE;
    *time = m_current.ftLastAccessTime;
    return TRUE;
}

BOOL CFileFind::MatchesMask(DWORD mask) const
{
    // One shared bit is enough; the entry need not have the full mask.
    return m_hasCurrent && (m_current.dwFileAttributes & mask) != 0 ? TRUE : FALSE;
}

BOOL CFileFind::IsDots() const
{
    if (!m_hasCurrent || !IsDirectory())
        return FALSE;
    const WCHAR* n = m_current.cFileName;
    // Matches exactly "." and "..", so a folder named ".git" is not skipped.
    return (n[0] == u'.' && (n[1] == 0 || (n[1] == u'.' && n[2] == 0))) ? TRUE : FALSE;
}
