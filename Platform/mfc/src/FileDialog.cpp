// CFileDialog over GetOpenFileNameW and GetSaveFileNameW.

#include "Platform/mfc/FileDialog.h"

#include <algorithm>

namespace
{
// Both slash kinds count, so paths written either way are split and joined alike.
bool IsSeparator(WCHAR c) { return c == u'/' || c == u'\\'; }
} // namespace

// m_ofn keeps raw pointers into this object's own arrays and strings, so they hold only while the
// object lives and those strings stay unchanged. The getters read through m_ofn.lpstrFile and not
// m_szFileName, and so follow that pointer wherever it leads.
CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCWSTR lpszDefExt, LPCWSTR lpszFileName, DWORD dwFlags,
                         LPCWSTR lpszFilter, CWnd* pParentWnd, DWORD dwSize, BOOL)
    : CCommonDialog(pParentWnd), m_bOpenFileDialog(bOpenFileDialog)
{
    m_ofn.lStructSize = dwSize ? dwSize : sizeof(OPENFILENAMEW);
    m_ofn.lpstrFile = m_szFileName;
    m_ofn.nMaxFile = MAX_PATH;
    m_ofn.lpstrFileTitle = m_szFileTitle;
    m_ofn.nMaxFileTitle = static_cast<DWORD>(std::size(m_szFileTitle));
    m_ofn.Flags = dwFlags | OFN_EXPLORER;
    if (lpszDefExt)
    {
        m_strDefExt = lpszDefExt;
        m_ofn.lpstrDefExt = m_strDefExt.c_str();
    }
    if (lpszFileName)
    {
        std::u16string name(lpszFileName);
        // A longer name is cut to 259 characters, which leaves the last of the MAX_PATH places for
        // the terminator.
        size_t n = std::min<size_t>(name.size(), MAX_PATH - 1);
        std::copy_n(name.data(), n, m_szFileName);
        m_szFileName[n] = 0;
    }
    if (lpszFilter)
    {
        m_strFilter = lpszFilter;
        // The dialog wants null-ended pairs, so "Text|*.txt|" becomes "Text", "*.txt" and then the
        // end of the list.
        std::replace(m_strFilter.begin(), m_strFilter.end(), u'|', u'\0');
        m_strFilter.push_back(0); // a list that ends with an empty string even without "||"
        // Taken last, since the push_back above may move the string's storage.
        m_ofn.lpstrFilter = m_strFilter.c_str();
    }
}

INT_PTR CFileDialog::DoModal()
{
    m_ofn.hwndOwner = PreModal();
    BOOL ok = m_bOpenFileDialog ? ::GetOpenFileNameW(&m_ofn) : ::GetSaveFileNameW(&m_ofn);
    // A failed call and a cancelled dialog both come back as IDCANCEL.
    return ok ? IDOK : IDCANCEL;
}

CString CFileDialog::GetPathName() const { return CString(m_ofn.lpstrFile ? m_ofn.lpstrFile : u""); }

// With "/dir\0a.txt\0b.txt\0" nFileOffset is 5 and the character at 4 is null, so the result is
// "a.txt". A single path has a separator there instead and is cut after its last one.
CString CFileDialog::GetFileName() const
{
    if (!m_ofn.lpstrFile)
        return CString();
    std::u16string path(m_ofn.lpstrFile);
    // Several files: the first name follows the folder.
    if (m_ofn.nFileOffset > 0 && m_ofn.nFileOffset <= m_ofn.nMaxFile && m_ofn.lpstrFile[m_ofn.nFileOffset - 1] == 0)
        return CString(m_ofn.lpstrFile + m_ofn.nFileOffset);
    size_t slash = path.find_last_of(u"/\\");
    return CString(path.substr(slash == std::u16string::npos ? 0 : slash + 1).c_str());
}

// "a.tar.gz" gives "gz"; a name without a dot gives an empty string.
CString CFileDialog::GetFileExt() const
{
    std::u16string name(static_cast<LPCWSTR>(GetFileName()));
    size_t dot = name.find_last_of(u'.');
    return CString(dot == std::u16string::npos ? u"" : name.substr(dot + 1).c_str());
}

// "a.tar.gz" gives "a.tar", and ".profile" gives an empty title because its only dot comes first.
CString CFileDialog::GetFileTitle() const
{
    std::u16string name(static_cast<LPCWSTR>(GetFileName()));
    size_t dot = name.find_last_of(u'.');
    return CString(dot == std::u16string::npos ? name.c_str() : name.substr(0, dot).c_str());
}

// The position is simply a pointer into the file buffer, so another DoModal or a changed buffer
// makes it stale.
POSITION CFileDialog::GetStartPosition() const
{
    if (!m_ofn.lpstrFile || !m_ofn.lpstrFile[0])
        return nullptr;
    return reinterpret_cast<POSITION>(m_ofn.lpstrFile);
}

// Steps through the buffer one null-ended string at a time. "/dir\0a\0b\0\0" yields "/dir/a", then
// "/dir/b" with pos set to null.
CString CFileDialog::GetNextPathName(POSITION& pos) const
{
    LPCWSTR at = reinterpret_cast<LPCWSTR>(pos);
    LPCWSTR base = m_ofn.lpstrFile;
    if (!at || !base)
    {
        pos = nullptr;
        return CString();
    }
    LPCWSTR end = base + m_ofn.nMaxFile;
    if (at == base)
    {
        // A single path, or the folder followed by the names.
        LPCWSTR p = base;
        while (p < end && *p)
            ++p;
        // Without the multiselect flag, or when nothing follows the first string, that string is
        // the whole answer. The bounds test must come before p[1] is read.
        if (!(m_ofn.Flags & OFN_ALLOWMULTISELECT) || p + 1 >= end || p[1] == 0)
        {
            pos = nullptr;
            return CString(base);
        }
        at = p + 1;
    }
    LPCWSTR stop = at;
    while (stop < end && *stop)
        ++stop;
    std::u16string name(at, static_cast<size_t>(stop - at));
    // Two nulls in a row end the list, so an empty next string means there is no further position.
    pos = (stop + 1 < end && stop[1]) ? reinterpret_cast<POSITION>(const_cast<LPWSTR>(stop + 1)) : nullptr;
    if (!name.empty() && IsSeparator(name[0]))
        return CString(name.c_str()); // already a full path
    // Copying stops at the first null, so this is the folder alone even though the names follow
    // it.
    std::u16string folder(base);
    if (folder.empty() || !IsSeparator(folder.back()))
        folder.push_back(u'/');
    return CString((folder + name).c_str());
}
