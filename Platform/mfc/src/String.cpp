/*
 * Builds the CString text class on a std::u16string, m_str, with lengths and positions passed as
 * int. Narrow text coming in is read as UTF-8 and converted to UTF-16 before it is stored. A null
 * text pointer given to a constructor, an assignment, a += or a comparison counts as empty text.
 * Extraction clamps its range to the string through Mid, and the searches turn npos into -1. A
 * caller may also write straight into the characters through GetBuffer, and then has to call
 * ReleaseBuffer so that the length matches the text again.
 */
#include "Platform/mfc/String.h"

#include "Platform/win32/CaseMap.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Utf.h"
#include "Platform/win32/WideString.h"

#include <algorithm>
#include <cstring>

namespace
{
const WCHAR kEmpty[] = u"";
const WCHAR* OrEmpty(const WCHAR* s) { return s != nullptr ? s : kEmpty; }

// wcschr also finds the terminator of the set, so without the zero test a null character inside a
// string would count as a member of every set and be trimmed.
bool InSet(const WCHAR* set, WCHAR c) { return c != 0 && wcschr(set, c) != nullptr; }

bool IsSpace(WCHAR c) { return iswspace(c) != 0; }
} // namespace

CString::CString(const WCHAR* text) : m_str(OrEmpty(text)) {}

// Copies exactly length characters, null characters included, so text must have that many
// readable. Append with a length differs: it stops at the first null.
CString::CString(const WCHAR* text, int length)
{
    if (text != nullptr && length > 0)
        m_str.assign(text, static_cast<std::size_t>(length));
}

CString::CString(const char* utf8) : m_str(win32::Utf8ToUtf16(utf8 != nullptr ? utf8 : "")) {}

CString::CString(const char* utf8, int length)
{
    if (utf8 != nullptr && length > 0)
        m_str = win32::Utf8ToUtf16(std::string_view(utf8, static_cast<std::size_t>(length)));
}

// A repeat count of zero or less leaves the string empty.
CString::CString(WCHAR ch, int repeat)
{
    if (repeat > 0)
        m_str.assign(static_cast<std::size_t>(repeat), ch);
}

CString& CString::operator=(const WCHAR* text)
{
    SetString(text);
    return *this;
}

CString& CString::operator=(const char* utf8)
{
    m_str = win32::Utf8ToUtf16(utf8 != nullptr ? utf8 : "");
    return *this;
}

CString& CString::operator=(WCHAR ch)
{
    m_str.assign(1, ch);
    return *this;
}

// An index outside the string, the one just past the end included, gives 0.
WCHAR CString::GetAt(int index) const
{
    if (index < 0 || index >= GetLength())
        return 0;
    return m_str[static_cast<std::size_t>(index)];
}

// Replaces an existing character only. An index outside the string is ignored, so this cannot
// lengthen it.
void CString::SetAt(int index, WCHAR ch)
{
    if (index >= 0 && index < GetLength())
        m_str[static_cast<std::size_t>(index)] = ch;
}

void CString::SetString(const WCHAR* text)
{
    // The text may point into this string.
    std::u16string copy(OrEmpty(text));
    m_str.swap(copy);
}

void CString::SetString(const WCHAR* text, int length)
{
    if (text == nullptr || length <= 0)
    {
        m_str.clear();
        return;
    }
    std::u16string copy(text, static_cast<std::size_t>(length));
    // The old characters move into copy and are freed on return, after the new text has been read,
    // so text may be a part of this string.
    m_str.swap(copy);
}

int CString::StringLength(const WCHAR* text) { return text == nullptr ? 0 : static_cast<int>(wcslen(text)); }

std::string CString::ToUtf8() const { return win32::Utf16ToUtf8(std::u16string_view(m_str)); }

CString& CString::operator+=(const CString& text)
{
    m_str += text.m_str;
    return *this;
}

CString& CString::operator+=(const WCHAR* text)
{
    Append(text);
    return *this;
}

CString& CString::operator+=(const char* utf8)
{
    if (utf8 != nullptr)
        m_str += win32::Utf8ToUtf16(utf8);
    return *this;
}

CString& CString::operator+=(WCHAR ch)
{
    m_str.push_back(ch);
    return *this;
}

void CString::Append(const WCHAR* text)
{
    if (text != nullptr)
        m_str += std::u16string(text); // a copy: text may point into this string
}

// length is an upper limit: wcsnlen ends the copy earlier at a null character. With "ab" and a
// length of 5, two characters are added.
void CString::Append(const WCHAR* text, int length)
{
    if (text != nullptr && length > 0)
        m_str += std::u16string(text, wcsnlen(text, static_cast<std::size_t>(length)));
}

// The four comparisons work on null-terminated text, so characters after an embedded null do not
// count. The first two compare character codes, with or without case, and the Collate pair uses
// the order of the current locale.
int CString::Compare(const WCHAR* text) const { return wcscmp(m_str.c_str(), OrEmpty(text)); }
int CString::CompareNoCase(const WCHAR* text) const { return _wcsicmp(m_str.c_str(), OrEmpty(text)); }
int CString::Collate(const WCHAR* text) const { return wcscoll(m_str.c_str(), OrEmpty(text)); }
int CString::CollateNoCase(const WCHAR* text) const { return _wcsicoll(m_str.c_str(), OrEmpty(text)); }

// Passes the full length as the count and lets the clamp in the other Mid cut it to what is left
// after first.
CString CString::Mid(int first) const { return Mid(first, GetLength()); }

CString CString::Mid(int first, int count) const
{
    const int len = GetLength();
    // first must be clamped before count, because the limit for count depends on it. For "hello",
    // Mid(3, 10) gives first 3 and count 2, so "lo". A negative first becomes 0 without shortening
    // count.
    first = std::clamp(first, 0, len);
    count = std::clamp(count, 0, len - first);
    return CString(m_str.substr(static_cast<std::size_t>(first), static_cast<std::size_t>(count)));
}

CString CString::Left(int count) const { return Mid(0, count); }

CString CString::Right(int count) const
{
    // Clamping here keeps the start passed to Mid between 0 and the length. For "hello", Right(2)
    // becomes Mid(3, 2).
    count = std::clamp(count, 0, GetLength());
    return Mid(GetLength() - count, count);
}

// Returns the leading run of characters that are in the set. A null set matches nothing and gives
// an empty string.
CString CString::SpanIncluding(const WCHAR* set) const
{
    return Left(static_cast<int>(wcsspn(m_str.c_str(), OrEmpty(set))));
}

// Returns the text before the first character of the set: "x=1" with "=" gives "x". With a null
// set nothing stops the run short of a null character.
CString CString::SpanExcluding(const WCHAR* set) const
{
    return Left(static_cast<int>(wcscspn(m_str.c_str(), OrEmpty(set))));
}

// Returns the next token and moves iStart past the delimiter after it. Callers start at 0 and
// repeat until iStart is -1, which is the end mark; an empty result comes with it. For "a,b" with
// ",", the calls return "a" with iStart 2, "b" with iStart 4, then an empty string with iStart -1.
CString CString::Tokenize(const WCHAR* delimiters, int& iStart) const
{
    const int len = GetLength();
    if (iStart >= 0 && iStart < len)
    {
        if (delimiters == nullptr || *delimiters == 0)
        {
            CString rest = Mid(iStart);
            // One past the length fails the range test of the next call, so the rest is returned
            // once and then the end is reported.
            iStart = len + 1;
            return rest;
        }
        const WCHAR* place = m_str.c_str() + iStart;
        // Leading delimiters are skipped, so adjacent ones give no empty tokens. If only
        // delimiters remain, control falls through to the end mark.
        const int skip = static_cast<int>(wcsspn(place, delimiters));
        if (iStart + skip < len)
        {
            const int from = iStart + skip;
            const int until = static_cast<int>(wcscspn(place + skip, delimiters));
            iStart = from + until + 1;
            return Mid(from, until);
        }
    }
    iStart = -1;
    return CString();
}

int CString::Find(WCHAR ch, int start) const
{
    if (start < 0 || start >= GetLength())
        return -1;
    const auto pos = m_str.find(ch, static_cast<std::size_t>(start));
    return pos == std::u16string::npos ? -1 : static_cast<int>(pos);
}

int CString::Find(const WCHAR* sub, int start) const
{
    // Unlike the search for a character, start may equal the length here, where an empty sub still
    // matches: in "abc", Find of "" from 3 gives 3.
    if (sub == nullptr || start < 0 || start > GetLength())
        return -1;
    const auto pos = m_str.find(sub, static_cast<std::size_t>(start));
    return pos == std::u16string::npos ? -1 : static_cast<int>(pos);
}

int CString::ReverseFind(WCHAR ch) const
{
    const auto pos = m_str.rfind(ch);
    return pos == std::u16string::npos ? -1 : static_cast<int>(pos);
}

int CString::FindOneOf(const WCHAR* set) const
{
    if (set == nullptr)
        return -1;
    const auto pos = m_str.find_first_of(set);
    return pos == std::u16string::npos ? -1 : static_cast<int>(pos);
}

int CString::Replace(WCHAR oldCh, WCHAR newCh)
{
    int n = 0;
    // Equal characters need no writing, but the matches are still counted for the result.
    if (oldCh == newCh)
        return static_cast<int>(std::count(m_str.begin(), m_str.end(), oldCh));
    for (auto& c : m_str)
    {
        if (c == oldCh)
        {
            c = newCh;
            ++n;
        }
    }
    return n;
}

// Builds the result in a second string and returns the number of replacements. Matches are taken
// from the left and do not overlap: "aaaa" with "aa" replaced by "b" becomes "bb" and returns 2. A
// null newText deletes the matches.
int CString::Replace(const WCHAR* oldText, const WCHAR* newText)
{
    // An empty search text would match at pos without moving it on, and the loop below would never
    // end.
    if (oldText == nullptr || *oldText == 0)
        return 0;
    const std::u16string from(oldText);
    const std::u16string to(OrEmpty(newText));
    std::u16string out;
    int n = 0;
    std::size_t pos = 0;
    for (;;)
    {
        const auto hit = m_str.find(from, pos);
        if (hit == std::u16string::npos)
            break;
        out.append(m_str, pos, hit - pos);
        out += to;
        // The search goes on behind the match in the old text, so inserted text is not searched
        // again, even when it contains oldText.
        pos = hit + from.size();
        ++n;
    }
    // Without a match m_str stays untouched. Otherwise the text after the last match still has to
    // be added before the swap.
    if (n > 0)
    {
        out.append(m_str, pos, std::u16string::npos);
        m_str.swap(out);
    }
    return n;
}

int CString::Remove(WCHAR ch)
{
    const auto before = m_str.size();
    m_str.erase(std::remove(m_str.begin(), m_str.end(), ch), m_str.end());
    return static_cast<int>(before - m_str.size());
}

int CString::Insert(int index, WCHAR ch)
{
    // A negative index inserts at the front and one beyond the end appends.
    index = std::clamp(index, 0, GetLength());
    m_str.insert(static_cast<std::size_t>(index), 1, ch);
    return GetLength();
}

int CString::Insert(int index, const WCHAR* text)
{
    index = std::clamp(index, 0, GetLength());
    // The temporary copy lets text point into this string. Null inserts nothing, and the unchanged
    // length is returned.
    if (text != nullptr)
        m_str.insert(static_cast<std::size_t>(index), std::u16string(text));
    return GetLength();
}

// Removes at most what lies after index and returns the new length. For "hello", Delete(3, 10)
// removes two characters and returns 3.
int CString::Delete(int index, int count)
{
    index = std::max(index, 0);
    if (count > 0 && index < GetLength())
        m_str.erase(static_cast<std::size_t>(index), static_cast<std::size_t>(std::min(count, GetLength() - index)));
    return GetLength();
}

CString& CString::MakeUpper()
{
    win32::UpperInPlace(m_str.data(), m_str.size());
    return *this;
}

CString& CString::MakeLower()
{
    win32::LowerInPlace(m_str.data(), m_str.size());
    return *this;
}

CString& CString::MakeReverse()
{
    std::reverse(m_str.begin(), m_str.end());
    // Keep surrogate pairs in their order.
    for (std::size_t i = 0; i + 1 < m_str.size(); ++i)
    {
        // Reversal leaves a pair as low half, then high half. Swapping restores it, and the extra
        // step of i keeps the repaired pair from being looked at again.
        if (m_str[i] >= 0xDC00 && m_str[i] <= 0xDFFF && m_str[i + 1] >= 0xD800 && m_str[i + 1] <= 0xDBFF)
        {
            std::swap(m_str[i], m_str[i + 1]);
            ++i;
        }
    }
    return *this;
}

// Trimming the right end first leaves fewer characters for TrimLeft to move to the front.
CString& CString::Trim() { return TrimRight().TrimLeft(); }
CString& CString::Trim(WCHAR ch) { return TrimRight(ch).TrimLeft(ch); }
CString& CString::Trim(const WCHAR* set) { return TrimRight(set).TrimLeft(set); }

CString& CString::TrimLeft()
{
    // If the whole string is white space, the search returns end() and the erase empties it.
    const auto it = std::find_if_not(m_str.begin(), m_str.end(), IsSpace);
    m_str.erase(m_str.begin(), it);
    return *this;
}

CString& CString::TrimLeft(WCHAR ch)
{
    const auto it = std::find_if(m_str.begin(), m_str.end(), [ch](WCHAR c) { return c != ch; });
    m_str.erase(m_str.begin(), it);
    return *this;
}

CString& CString::TrimLeft(const WCHAR* set)
{
    set = OrEmpty(set);
    const auto it = std::find_if(m_str.begin(), m_str.end(), [set](WCHAR c) { return !InSet(set, c); });
    m_str.erase(m_str.begin(), it);
    return *this;
}

CString& CString::TrimRight()
{
    while (!m_str.empty() && IsSpace(m_str.back()))
        m_str.pop_back();
    return *this;
}

CString& CString::TrimRight(WCHAR ch)
{
    while (!m_str.empty() && m_str.back() == ch)
        m_str.pop_back();
    return *this;
}

CString& CString::TrimRight(const WCHAR* set)
{
    set = OrEmpty(set);
    while (!m_str.empty() && InSet(set, m_str.back()))
        m_str.pop_back();
    return *this;
}

void CString::Format(const WCHAR* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

// The formatting is finished before m_str is assigned, so an argument may still point to this
// string's old text. args is used up by the call and must not be read again.
void CString::FormatV(const WCHAR* format, va_list args) { m_str = win32::FormatV(format, args); }

void CString::AppendFormat(const WCHAR* format, ...)
{
    va_list args;
    va_start(args, format);
    AppendFormatV(format, args);
    va_end(args);
}

void CString::AppendFormatV(const WCHAR* format, va_list args) { m_str += win32::FormatV(format, args); }

WCHAR* CString::GetBuffer() { return m_str.data(); }

// Makes room for at least minLength characters. The string really grows, padded with nulls, so
// GetLength reports the larger size until ReleaseBuffer cuts it. A later change of the string can
// make the returned pointer invalid.
WCHAR* CString::GetBuffer(int minLength)
{
    if (minLength > GetLength())
        m_str.resize(static_cast<std::size_t>(minLength));
    return m_str.data();
}

// Sets the length exactly, cutting or padding with nulls. A negative length counts as 0.
WCHAR* CString::GetBufferSetLength(int length)
{
    m_str.resize(static_cast<std::size_t>(std::max(length, 0)));
    return m_str.data();
}

// A negative newLength means the text ends at its first null. After GetBuffer(10) and writing
// "hello" with its terminator, ReleaseBuffer(-1) leaves length 5. A given length is limited to the
// current one, so this never extends the string.
void CString::ReleaseBuffer(int newLength)
{
    if (newLength < 0)
        newLength = static_cast<int>(wcsnlen(m_str.c_str(), m_str.size()));
    m_str.resize(static_cast<std::size_t>(std::min(newLength, GetLength())));
}

// Reserves capacity only; the length and the text stay the same.
void CString::Preallocate(int length)
{
    if (length > 0)
        m_str.reserve(static_cast<std::size_t>(length));
}

void CString::Truncate(int length)
{
    if (length >= 0 && length < GetLength())
        m_str.resize(static_cast<std::size_t>(length));
}

CString operator+(const CString& a, const CString& b) { return CString(a.str() + b.str()); }
CString operator+(const CString& a, const WCHAR* b)
{
    CString r(a);
    r += b;
    return r;
}
CString operator+(const WCHAR* a, const CString& b)
{
    CString r(a);
    r += b;
    return r;
}
CString operator+(const CString& a, WCHAR b)
{
    CString r(a);
    r += b;
    return r;
}
CString operator+(WCHAR a, const CString& b)
{
    CString r(a);
    r += b;
    return r;
}

// Two CString objects are compared over their full length, including anything after an embedded
// null. The forms with a raw pointer go through Compare and stop at the null.
bool operator==(const CString& a, const CString& b) { return a.str() == b.str(); }
bool operator==(const CString& a, const WCHAR* b) { return a.Compare(b) == 0; }
bool operator==(const WCHAR* a, const CString& b) { return b.Compare(a) == 0; }
bool operator!=(const CString& a, const CString& b) { return !(a == b); }
bool operator!=(const CString& a, const WCHAR* b) { return !(a == b); }
bool operator!=(const WCHAR* a, const CString& b) { return !(a == b); }
bool operator<(const CString& a, const CString& b) { return a.Compare(b) < 0; }
bool operator<(const CString& a, const WCHAR* b) { return a.Compare(b) < 0; }
// With the pointer on the left the operands change places, so the test is mirrored: a < b is asked
// as b > a.
bool operator<(const WCHAR* a, const CString& b) { return b.Compare(a) > 0; }
bool operator>(const CString& a, const CString& b) { return a.Compare(b) > 0; }
bool operator>(const CString& a, const WCHAR* b) { return a.Compare(b) > 0; }
bool operator>(const WCHAR* a, const CString& b) { return b.Compare(a) < 0; }
bool operator<=(const CString& a, const CString& b) { return a.Compare(b) <= 0; }
bool operator<=(const CString& a, const WCHAR* b) { return a.Compare(b) <= 0; }
bool operator<=(const WCHAR* a, const CString& b) { return b.Compare(a) >= 0; }
bool operator>=(const CString& a, const CString& b) { return a.Compare(b) >= 0; }
bool operator>=(const CString& a, const WCHAR* b) { return a.Compare(b) >= 0; }
bool operator>=(const WCHAR* a, const CString& b) { return b.Compare(a) <= 0; }
