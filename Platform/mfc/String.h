// CString: the framework's UTF-16 string.
//
// A value type over std::u16string with the member functions the system's
// code calls. Indexes and lengths count UTF-16 code units, as on Windows.
// Text from char* is UTF-8. Case functions use the Unicode simple mapping
// (Platform/win32/CaseMap.h); Format goes through Platform/win32/Format.h.
//
// Passing a CString itself through "..." is not possible in C++ here (the
// compiler refuses it); pass s.GetString() or (LPCTSTR)s to %s.
//
// GetBuffer(n) hands out room for n units and the NUL; ReleaseBuffer(-1)
// takes the length from the first NUL, ReleaseBuffer(n) sets it.
#pragma once

#include "Platform/win32/Types.h"

#include <cstdarg>
#include <string>
#include <string_view>

class CString
{
public:
    CString() = default;
    CString(const CString&) = default;
    CString(CString&&) noexcept = default;
    CString(const WCHAR* text);
    CString(const WCHAR* text, int length);
    CString(const char* utf8);
    CString(const char* utf8, int length);
    CString(WCHAR ch, int repeat = 1);
    CString(std::u16string_view text) : m_str(text) {}
    CString(const std::u16string& text) : m_str(text) {}
    CString(std::u16string&& text) : m_str(std::move(text)) {}

    CString& operator=(const CString&) = default;
    CString& operator=(CString&&) noexcept = default;
    CString& operator=(const WCHAR* text);
    CString& operator=(const char* utf8);
    CString& operator=(WCHAR ch);

    // ---- size and access ------------------------------------------------
    int GetLength() const { return static_cast<int>(m_str.size()); }
    int GetAllocLength() const { return static_cast<int>(m_str.capacity()); }
    bool IsEmpty() const { return m_str.empty(); }
    void Empty() { m_str.clear(); }
    // Out-of-range indexes give 0 (no read outside the text).
    WCHAR GetAt(int index) const;
    WCHAR operator[](int index) const { return GetAt(index); }
    // Out-of-range indexes are ignored.
    void SetAt(int index, WCHAR ch);
    const WCHAR* GetString() const { return m_str.c_str(); }
    operator const WCHAR*() const { return m_str.c_str(); }
    void SetString(const WCHAR* text);
    void SetString(const WCHAR* text, int length);
    static int StringLength(const WCHAR* text);

    // The text as std::u16string and as UTF-8, for code outside the framework.
    const std::u16string& str() const { return m_str; }
    std::string ToUtf8() const;

    // ---- appending ---------------------------------------------------------
    CString& operator+=(const CString& text);
    CString& operator+=(const WCHAR* text);
    CString& operator+=(const char* utf8);
    CString& operator+=(WCHAR ch);
    void Append(const CString& text) { m_str += text.m_str; }
    void Append(const WCHAR* text);
    void Append(const WCHAR* text, int length);
    void AppendChar(WCHAR ch) { m_str.push_back(ch); }

    // ---- comparison (negative, 0, positive) ----------------------------------
    int Compare(const WCHAR* text) const;       // code units
    int CompareNoCase(const WCHAR* text) const; // simple case folding
    int Collate(const WCHAR* text) const;       // user's locale
    int CollateNoCase(const WCHAR* text) const;

    // ---- pieces ---------------------------------------------------------------
    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString Left(int count) const;
    CString Right(int count) const;
    CString SpanIncluding(const WCHAR* set) const;
    CString SpanExcluding(const WCHAR* set) const;
    // The next token after iStart, skipping leading delimiters; iStart moves
    // past it. With no token left: an empty string and iStart = -1.
    CString Tokenize(const WCHAR* delimiters, int& iStart) const;

    // ---- searching (index or -1) -------------------------------------------------
    int Find(WCHAR ch, int start = 0) const;
    int Find(const WCHAR* sub, int start = 0) const;
    int ReverseFind(WCHAR ch) const;
    int FindOneOf(const WCHAR* set) const;

    // ---- changing (counts and new lengths as returned by the framework) ------------
    int Replace(WCHAR oldCh, WCHAR newCh);
    int Replace(const WCHAR* oldText, const WCHAR* newText);
    int Remove(WCHAR ch);
    int Insert(int index, WCHAR ch);
    int Insert(int index, const WCHAR* text);
    int Delete(int index, int count = 1);
    CString& MakeUpper();
    CString& MakeLower();
    CString& MakeReverse();
    CString& Trim();
    CString& Trim(WCHAR ch);
    CString& Trim(const WCHAR* set);
    CString& TrimLeft();
    CString& TrimLeft(WCHAR ch);
    CString& TrimLeft(const WCHAR* set);
    CString& TrimRight();
    CString& TrimRight(WCHAR ch);
    CString& TrimRight(const WCHAR* set);

    // ---- formatting --------------------------------------------------------------
    void Format(const WCHAR* format, ...);
    void FormatV(const WCHAR* format, va_list args);
    void AppendFormat(const WCHAR* format, ...);
    void AppendFormatV(const WCHAR* format, va_list args);

    // ---- buffer access ---------------------------------------------------------------
    WCHAR* GetBuffer();
    WCHAR* GetBuffer(int minLength);
    WCHAR* GetBufferSetLength(int length);
    void ReleaseBuffer(int newLength = -1);
    void ReleaseBufferSetLength(int newLength) { ReleaseBuffer(newLength); }
    void Preallocate(int length);
    void FreeExtra() { m_str.shrink_to_fit(); }
    WCHAR* LockBuffer() { return GetBuffer(); }
    void UnlockBuffer() {}
    void Truncate(int length);

private:
    std::u16string m_str;
};

CString operator+(const CString& a, const CString& b);
CString operator+(const CString& a, const WCHAR* b);
CString operator+(const WCHAR* a, const CString& b);
CString operator+(const CString& a, WCHAR b);
CString operator+(WCHAR a, const CString& b);

bool operator==(const CString& a, const CString& b);
bool operator==(const CString& a, const WCHAR* b);
bool operator==(const WCHAR* a, const CString& b);
bool operator!=(const CString& a, const CString& b);
bool operator!=(const CString& a, const WCHAR* b);
bool operator!=(const WCHAR* a, const CString& b);
bool operator<(const CString& a, const CString& b);
bool operator<(const CString& a, const WCHAR* b);
bool operator<(const WCHAR* a, const CString& b);
bool operator>(const CString& a, const CString& b);
bool operator>(const CString& a, const WCHAR* b);
bool operator>(const WCHAR* a, const CString& b);
bool operator<=(const CString& a, const CString& b);
bool operator<=(const CString& a, const WCHAR* b);
bool operator<=(const WCHAR* a, const CString& b);
bool operator>=(const CString& a, const CString& b);
bool operator>=(const CString& a, const WCHAR* b);
bool operator>=(const WCHAR* a, const CString& b);

using CStringW = CString;
