// The conditions of a catalog search: a query phrase (a field, an operator,
// values joined with U+0004 and two date bounds), an activity condition, and
// the word splitter of keyword texts. CDBSearch turns each phrase into a
// condition of the engine's expression language (src/PhraseConditions.cpp);
// user values reach that text only as quoted literals or checked numbers.
//
//     CDBQueryPhraseRec phrase(u"NAME", QPO_CONTAINS, u"harbour", nullptr, nullptr);
//     phrase.AppendValue(u"dawn");   // "harbour" U+0004 "dawn"
#pragma once

#include "Common/catalog/Collections.h"
#include "Common/catalog/Records.h"
#include "Platform/mfc/String.h"
#include "Platform/win32/Types.h"

#include <string>
#include <vector>

// The operators of a phrase.
enum typQueryPhraseOper : int
{
    QPO_EQUALS = 1,        // equals one of the values
    QPO_NOT_EQUALS = 2,    // equals none of the values
    QPO_LESS = 3,          // less than
    QPO_AT_MOST = 4,       // at most; for dates, on or before
    QPO_GREATER = 5,       // greater than
    QPO_AT_LEAST = 6,      // at least; for dates, on or after
    QPO_BETWEEN = 7,       // between (value pairs, or the two date bounds)
    QPO_ONE_OF = 8,        // one of (values or lookup items)
    QPO_ALL_OF = 9,        // all of (lookup items)
    QPO_CONTAINS = 10,     // contains one of the values
    QPO_EXACTLY_ONE = 11,  // is exactly one of the values
};

// The separator of a phrase's values.
constexpr WCHAR kPhraseValueSeparator = u'\x0004';

class CDBQueryPhraseRec
{
public:
    CDBQueryPhraseRec() = default;
    CDBQueryPhraseRec(const WCHAR* column, int oper, const WCHAR* values, const CDBTimestamp* first,
                      const CDBTimestamp* second);
    CDBQueryPhraseRec(const CDBQueryPhraseRec& other) { Assign(other); }
    CDBQueryPhraseRec& operator=(const CDBQueryPhraseRec& other)
    {
        Assign(other);
        return *this;
    }
    virtual ~CDBQueryPhraseRec() = default;

    virtual void Assign(const CDBQueryPhraseRec& other);
    // The column is kept narrow and trimmed; a null bound is 0.
    virtual void Set(const WCHAR* column, int oper, const WCHAR* values, const CDBTimestamp* first,
                     const CDBTimestamp* second);

    void AppendValue(const WCHAR* text);
    // 1 for an empty list, else 1 + the separators.
    int GetValueCount() const;
    // The index-th (1-based) non-empty token; "" past the last.
    CString GetValue(int index) const;
    // Upper case by the engine's own mapping (as its UPPER() compares).
    void MakeValuesUpper();

    std::string column;
    int oper = 0;
    CString values;
    CDBTimestamp firstBound;
    CDBTimestamp secondBound;
};

using CDBQueryPhraseRecArray = CollectionClass<CDBQueryPhraseRec>;

// One activity condition: an activity in a month.
class CDBActivityQueryRec
{
public:
    CDBActivityQueryRec() = default;
    CDBActivityQueryRec(int year, int month, INT64 activityID) : year(year), month(month), activityID(activityID) {}
    CDBActivityQueryRec(const CDBActivityQueryRec& other) { Assign(other); }
    CDBActivityQueryRec& operator=(const CDBActivityQueryRec& other)
    {
        Assign(other);
        return *this;
    }
    virtual ~CDBActivityQueryRec() = default;
    virtual void Assign(const CDBActivityQueryRec& other)
    {
        year = other.year;
        month = other.month;
        activityID = other.activityID;
    }

    int year = 0;
    int month = 0; // 1-12
    INT64 activityID = 0;
};

// Splits a keyword text into words at blanks, tabs and line ends; at most
// MAX_WORDS words are kept.
class CKeywordParser
{
public:
    enum : int
    {
        MAX_WORDS = 256,
    };
    explicit CKeywordParser(const WCHAR* text) : text(text ? text : u"") {}
    CKeywordParser(const CKeywordParser&) = delete;
    CKeywordParser& operator=(const CKeywordParser&) = delete;
    virtual ~CKeywordParser() = default;

    void Parse();
    // The first word (null when none); the cursor moves to the second.
    const WCHAR* GetFirst();
    // The word at the cursor, then the next; null after the last.
    const WCHAR* GetNext();
    int GetCount() const { return count; }

private:
    int cursor = 0;
    int count = 0;
    std::u16string text;
    std::u16string words[MAX_WORDS];
};
