/*
 * Holds one query condition as a column name, an operator, a separator-joined value list and two
 * timestamp bounds, and splits keyword text into words. Values stay in a single string, so
 * appending, counting and lookup work on that text. The keyword parser must run Parse before
 * GetFirst and GetNext walk its stored words.
 */
#include "Common/catalog/QueryPhrase.h"

#include "Common/catalog/TableBase.h"
#include "Platform/win32/CaseMap.h"

namespace
{
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsWordBreak(WCHAR c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }
} // namespace

// ---- phrases --------------------------------------------------------------------------------------

CDBQueryPhraseRec::CDBQueryPhraseRec(const WCHAR* column, int oper, const WCHAR* values, const CDBTimestamp* first,
                                     const CDBTimestamp* second)
{
    Set(column, oper, values, first, second);
}

void CDBQueryPhraseRec::Assign(const CDBQueryPhraseRec& other)
{
    column = other.column;
    oper = other.oper;
    values = other.values;
    firstBound = other.firstBound;
    secondBound = other.secondBound;
}

// Replaces every field. A null column or value list becomes empty text, and a null bound becomes a
// default CDBTimestamp, so nothing from an earlier phrase survives.
void CDBQueryPhraseRec::Set(const WCHAR* columnText, int newOper, const WCHAR* valueText, const CDBTimestamp* first,
                            const CDBTimestamp* second)
{
    column = columnText ? Narrow(columnText) : std::string();
    std::size_t from = 0, to = column.size();
    // The first loop stops at the end for an all-blank name, leaving from equal to to, so substr
    // yields an empty string.
    while (from < to && IsBlank(column[from]))
        ++from;
    while (to > from && IsBlank(column[to - 1]))
        --to;
    column = column.substr(from, to - from);
    oper = newOper;
    values = valueText ? valueText : u"";
    firstBound = first ? *first : CDBTimestamp();
    secondBound = second ? *second : CDBTimestamp();
}

void CDBQueryPhraseRec::AppendValue(const WCHAR* text)
{
    // The first value goes in without a leading separator. Later calls add the separator even when
    // text is null.
    if (values.IsEmpty())
    {
        values = text ? text : u"";
        return;
    }
    std::u16string joined = values.GetString();
    joined += kPhraseValueSeparator;
    joined += text ? text : u"";
    values = joined.c_str();
}

int CDBQueryPhraseRec::GetValueCount() const
{
    int count = 1;
    for (const WCHAR* p = values.GetString(); *p; ++p)
        if (*p == kPhraseValueSeparator)
            ++count;
    return count;
}

// The index is 1-based, and runs of separators count as one break: with values A and B split by
// two separators, index 2 gives B. Index 0 or one past the last value gives an empty string.
CString CDBQueryPhraseRec::GetValue(int index) const
{
    const std::u16string_view text(values.GetString());
    int seen = 0;
    std::size_t pos = 0;
    while (pos < text.size())
    {
        while (pos < text.size() && text[pos] == kPhraseValueSeparator)
            ++pos;
        if (pos >= text.size())
            break;
        std::size_t end = text.find(kPhraseValueSeparator, pos);
        if (end == std::u16string_view::npos)
            end = text.size();
        if (++seen == index)
            return CString(std::u16string(text.substr(pos, end - pos)).c_str());
        pos = end;
    }
    return CString();
}

void CDBQueryPhraseRec::MakeValuesUpper()
{
    values = Widen(win32::Utf8Upper(Narrow(values.GetString())));
}

// ---- keyword words ----------------------------------------------------------------------------------

void CKeywordParser::Parse()
{
    count = 0;
    cursor = 0;
    std::size_t pos = 0;
    // Words beyond MAX_WORDS are dropped.
    while (pos < text.size() && count < MAX_WORDS)
    {
        while (pos < text.size() && IsWordBreak(text[pos]))
            ++pos;
        std::size_t end = pos;
        while (end < text.size() && !IsWordBreak(text[end]))
            ++end;
        // Trailing blanks leave end equal to pos, so no empty word is stored.
        if (end > pos)
            words[count++] = text.substr(pos, end - pos);
        pos = end;
    }
}

const WCHAR* CKeywordParser::GetFirst()
{
    // Set to 1 even when there are no words; GetNext then sees cursor >= count and returns null.
    cursor = 1;
    return count > 0 ? words[0].c_str() : nullptr;
}

const WCHAR* CKeywordParser::GetNext()
{
    if (cursor >= count)
        return nullptr;
    return words[cursor++].c_str();
}
