// CFileFind: the entries of a folder that match a pattern ("/photos/*.jpg").
//
//     CFileFind finder;
//     for (BOOL more = finder.FindFile(u"/photos/*.*"); more;)
//     {
//         more = finder.FindNextFile();
//         if (!finder.IsDots()) ... finder.GetFilePath() ...
//     }
//
// FindFile only starts the search; each FindNextFile makes the next entry the
// current one and answers whether another follows. Entries come in the order
// the layer's FindFirstFileW gives them.
#pragma once

#include "Platform/mfc/DateTime.h"
#include "Platform/mfc/Object.h"
#include "Platform/mfc/String.h"
#include "Platform/win32/Files.h"

class CFileFind : public CObject
{
    DECLARE_DYNAMIC(CFileFind)

public:
    CFileFind() = default;
    ~CFileFind() override;

    // FALSE when nothing matches (GetLastError tells why). A null name
    // searches "*.*" in the current folder.
    BOOL FindFile(LPCWSTR name = nullptr, DWORD unused = 0);
    BOOL FindNextFile();
    void Close();

    CString GetFileName() const;
    CString GetFilePath() const;
    CString GetFileTitle() const;
    CString GetRoot() const { return m_root; }
    ULONGLONG GetLength() const;
    BOOL GetLastWriteTime(FILETIME* time) const;
    BOOL GetLastWriteTime(CTime& time) const;
    BOOL GetCreationTime(FILETIME* time) const;
    BOOL GetLastAccessTime(FILETIME* time) const;

    BOOL MatchesMask(DWORD mask) const;
    BOOL IsDots() const;
    BOOL IsDirectory() const { return MatchesMask(FILE_ATTRIBUTE_DIRECTORY); }
    BOOL IsReadOnly() const { return MatchesMask(FILE_ATTRIBUTE_READONLY); }
    BOOL IsHidden() const { return MatchesMask(FILE_ATTRIBUTE_HIDDEN); }
    BOOL IsSystem() const { return MatchesMask(FILE_ATTRIBUTE_SYSTEM); }
    BOOL IsArchived() const { return MatchesMask(FILE_ATTRIBUTE_ARCHIVE); }
    BOOL IsNormal() const { return MatchesMask(FILE_ATTRIBUTE_NORMAL); }

private:
    HANDLE m_hFind = INVALID_HANDLE_VALUE;
    WIN32_FIND_DATAW m_current{};
    WIN32_FIND_DATAW m_next{};
    bool m_hasCurrent = false;
    bool m_hasNext = false;
    CString m_root;
};
