// A small Unicode string that always owns a zero-terminated copy of its
// UTF-16 code units. Lengths and indexes count code units.
//
// No operation raises: when an allocation fails the string is left empty
// (length 0, GetText null), and such a string equals nothing.
#pragma once

#include "Platform/win32/Types.h"

class CWideString
{
public:
    CWideString();
    CWideString(const WCHAR* text);          // null counts as empty
    CWideString(const WCHAR* text, int n);   // the first n code units (up to a terminator)
    explicit CWideString(const char* narrow); // converted from the ANSI code page
    explicit CWideString(WCHAR character);   // one character; 0 gives an empty string
    CWideString(const CWideString& other);
    CWideString(CWideString&& other) noexcept;
    ~CWideString();

    CWideString& operator=(const CWideString& other);
    CWideString& operator=(CWideString&& other) noexcept;
    CWideString& operator=(const WCHAR* text);

    void Assign(const WCHAR* text);
    void Assign(const CWideString& other);
    void Assign(WCHAR character);

    int GetLength() const { return length; }
    int GetByteLength() const { return 2 * length; }
    const WCHAR* GetText() const { return text; }

    // The address of code unit index; null when index lies outside 0 to
    // length (length gives the terminator).
    WCHAR* CharAt(int index);
    const WCHAR* CharAt(int index) const;

    // Converts to the ANSI code page into buffer (zeroed first). True when
    // size >= length + 1 and the converted text with its terminator fits.
    bool ToNarrow(char* buffer, int size) const;

    // By code unit value, the first difference deciding, a shorter prefix
    // first. Equality is false when either side has no text.
    bool operator==(const CWideString& other) const;
    bool operator==(const WCHAR* other) const;
    bool operator<(const CWideString& other) const { return Compare(other.text, other.length) < 0; }
    bool operator<(const WCHAR* other) const { return Compare(other) < 0; }
    bool operator<=(const CWideString& other) const { return Compare(other.text, other.length) <= 0; }
    bool operator<=(const WCHAR* other) const { return Compare(other) <= 0; }
    bool operator>(const CWideString& other) const { return Compare(other.text, other.length) > 0; }
    bool operator>(const WCHAR* other) const { return Compare(other) > 0; }
    bool operator>=(const CWideString& other) const { return Compare(other.text, other.length) >= 0; }
    bool operator>=(const WCHAR* other) const { return Compare(other) >= 0; }

    // The runtime's case-insensitive comparison.
    bool EqualsNoCase(const CWideString& other) const;

    bool Contains(const CWideString& other) const { return Find(other) >= 0; }
    // The code-unit index of the first occurrence, or -1.
    int Find(const CWideString& other) const;
    // Both texts with A to Z lowered, then Contains.
    bool ContainsNoCase(const CWideString& other) const;

    CWideString& operator+=(const WCHAR* other);
    CWideString& operator+=(const CWideString& other);
    CWideString& operator+=(WCHAR character);
    friend CWideString operator+(const CWideString& a, const WCHAR* b);
    friend CWideString operator+(const CWideString& a, const CWideString& b);
    friend CWideString operator+(const CWideString& a, WCHAR b);
    friend CWideString operator+(const WCHAR* a, const CWideString& b);
    friend CWideString operator+(WCHAR a, const CWideString& b);

    // A copy with A to Z lowered; other characters unchanged.
    CWideString ToLowerAscii() const;
    // A copy without the leading and trailing runs of the character.
    CWideString Trim(WCHAR character) const;
    // A copy without leading and trailing characters of the set.
    CWideString TrimAny(const WCHAR* set) const;
    // The words between runs of the separator, joined by one separator, with
    // none at either end.
    CWideString CollapseSeparators(WCHAR separator) const;
    // Replaces every occurrence of find, left to right and without overlap;
    // answers the number of replacements (0 for an empty find).
    int ReplaceAll(const CWideString& find, const CWideString& replacement);

private:
    // Takes a copy of n units (plus a terminator); empty on allocation failure.
    void SetUnits(const WCHAR* units, int n);
    static CWideString Concat(const WCHAR* a, int la, const WCHAR* b, int lb);
    int Compare(const WCHAR* other, int otherLength) const;
    int Compare(const WCHAR* other) const;

    int length;
    WCHAR* text;
};
