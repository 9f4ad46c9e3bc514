// The XT typed-value table (XTable.h).
#include "Products/Lumio/batch/profiles/XTable.h"

#include "Platform/win32/Format.h"
#include "Products/Lumio/batch/profiles/ValueText.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <mutex>

namespace
{
// A message's tag: the source stem and the line, in square brackets.
CString XTTagged(const char16_t* stem, int line, const CString& text)
{
    // The number comes from the caller and is a fixed part of the message: "XTStr" and 39 with ":
    // empty string" give "[XTStr 39]: empty string".
    return CString(win32::Format(u"[%s %d]", stem, line).c_str()) + text;
}

// The trace hook with its lock; XTTrace copies it out and SetXTTraceHook exchanges it, both under
// the lock.
struct XTHook
{
    std::mutex lock;
    XTTraceHook hook;
};
XTHook& TheXTHook()
{
    static XTHook hook;
    return hook;
}

bool IsXTDigit(WCHAR c) { return c >= u'0' && c <= u'9'; }

// The typed reads' report of a failed conversion.
void TraceFailure(const CXTException& failure)
{
    XTTrace(u"[XTOpImpl 32] >> exception message = %s", failure.GetMessage().GetString());
}

// Works on a copy. Visit needs it because Find has no form here that ignores case.
CString UpperXT(const CString& text)
{
    CString upper = text;
    upper.MakeUpper();
    return upper;
}
} // namespace

// ---- option sets ------------------------------------------------------------------------------

CXTOptionSet::CXTOptionSet(int count, bool named) { Create(count, named); }

CXTOptionSet& CXTOptionSet::operator=(const CXTOptionSet& other)
{
    if (this != &other)
        CopyFrom(other);
    return *this;
}

// Starts afresh, with all slots cleared and old names dropped. A count of zero or less becomes the
// default count.
void CXTOptionSet::Create(int slots, bool withNames)
{
    count = slots > 0 ? slots : kDefaultCount;
    named = withNames;
    // One character per slot, '0' or '1', so the length of states always matches count.
    states = CString(u'0', count);
    // Holds count names when named and none otherwise; SetName and Dump index it only after
    // testing named.
    names.assign(named ? size_t(count) : 0, CString());
}

// A slot out of range is ignored here, in Clear and in Toggle, and reads as not set in IsSet.
void CXTOptionSet::Set(int slot)
{
    if (slot >= 0 && slot < count)
        states.SetAt(slot, u'1');
}

void CXTOptionSet::Clear(int slot)
{
    if (slot >= 0 && slot < count)
        states.SetAt(slot, u'0');
}

void CXTOptionSet::Toggle(int slot)
{
    if (slot >= 0 && slot < count)
        states.SetAt(slot, states[slot] == u'1' ? u'0' : u'1');
}

void CXTOptionSet::ClearAll() { states = CString(u'0', count); }

bool CXTOptionSet::IsSet(int slot) const { return slot >= 0 && slot < count && states[slot] == u'1'; }

void CXTOptionSet::SetName(int slot, const WCHAR* name)
{
    if (named && name && slot >= 0 && slot < count)
        names[size_t(slot)] = name;
}

void CXTOptionSet::CopyFrom(const CXTOptionSet& other)
{
    // A source without slots leaves this set as it was.
    if (other.count <= 0)
        return;
    count = other.count;
    named = other.named;
    states = other.states;
    names = other.names;
}

void CXTOptionSet::Dump() const
{
    for (int i = 0; i < count; ++i)
        if (named)
            XTTrace(u"%4d  %c  %s", i, int(states[i]), names[size_t(i)].GetString());
        else
            XTTrace(u"%4d  %c", i, int(states[i]));
}

// ---- values -----------------------------------------------------------------------------------

void CXTData::Raise(const CString& text)
{
    // Keeps the message in the value as well as in the exception. It does not return, so the
    // getters that end in it need no result.
    message = text;
    throw CXTException(message);
}

// A value type that does not override a getter ends up here and throws; the typed reads further
// down catch it.
int CXTData::GetInt() { Raise(XTTagged(u"XTData", 52, u" abstract base calss does not return int data.")); }
LONG CXTData::GetLong() { Raise(XTTagged(u"XTData", 62, u" abstract base calss does not return long data.")); }
bool CXTData::GetBool() { Raise(XTTagged(u"XTData", 59, u" abstract calss does not return bool data.")); }
double CXTData::GetDouble() { Raise(XTTagged(u"XTData", 68, u" abstract calss does not return double data.")); }

CString CXTData::GetTypeName() const
{
    // Indexed by type, so the order must match the type constants. A type outside the table gives
    // an empty name.
    static const char16_t* const kNames[] = {u"INT", u"NULL", u"LONG", u"DOUBLE", u"STRING", u"POINTER"};
    return type >= 0 && type < int(std::size(kNames)) ? CString(kNames[type]) : CString();
}

std::unique_ptr<CXTData> CXTInt::Clone() const
{
    // The copy takes the value and the options but not the cell position, which CXTable::Clone
    // sets through SetCell. The other Clone methods do the same.
    auto copy = std::make_unique<CXTInt>(value);
    copy->options = options;
    return copy;
}
CString CXTInt::ToString() const { return CString(win32::Format(u"%d", value).c_str()); }

std::unique_ptr<CXTData> CXTNull::Clone() const
{
    auto copy = std::make_unique<CXTNull>();
    copy->options = options;
    return copy;
}

std::unique_ptr<CXTData> CXTLong::Clone() const
{
    auto copy = std::make_unique<CXTLong>(value);
    copy->options = options;
    return copy;
}
CString CXTLong::ToString() const { return CString(win32::Format(u"%ld", value).c_str()); }

std::unique_ptr<CXTData> CXTDouble::Clone() const
{
    auto copy = std::make_unique<CXTDouble>(value);
    copy->options = options;
    return copy;
}
CString CXTDouble::ToString() const { return DoubleToText(value); }

std::unique_ptr<CXTData> CXTStr::Clone() const
{
    auto copy = std::make_unique<CXTStr>(text);
    copy->options = options;
    return copy;
}

// Stricter than TextToInt: an empty text, a stray character or a number beyond int raises an
// exception, where that function gives 0 or the nearest limit.
int CXTStr::GetInt()
{
    if (text.IsEmpty())
        Raise(XTTagged(u"XTStr", 39, u": empty string"));
    const int first = (text[0] == u'+' || text[0] == u'-') ? 1 : 0;
    for (int i = first; i < text.GetLength(); ++i)
        if (!IsXTDigit(text[i]))
            Raise(XTTagged(u"XTStr", 51, u" invalid string = ") + text);
    if (first == text.GetLength())
        return 0; // a sign alone
    // Digits beyond the int range are no int either.
    long long value = 0;
    for (int i = first; i < text.GetLength(); ++i)
    {
        value = value * 10 + (text[i] - u'0');
        // Tested at every digit, so a long text cannot overflow the long long. One above INT_MAX
        // is let through because "-2147483648" needs it.
        if (value > static_cast<long long>(INT_MAX) + 1)
            Raise(XTTagged(u"XTStr", 51, u" invalid string = ") + text);
    }
    if (text[0] == u'-')
        value = -value;
    // Catches the same magnitude without a minus: "2147483648" passes the loop but is no int.
    if (value > INT_MAX || value < INT_MIN)
        Raise(XTTagged(u"XTStr", 51, u" invalid string = ") + text);
    return static_cast<int>(value);
}

double CXTStr::GetDouble()
{
    if (text.IsEmpty())
        Raise(XTTagged(u"XTStr", 39, u": empty string"));
    const int first = (text[0] == u'+' || text[0] == u'-') ? 1 : 0;
    // Counts no points, so several of them pass; the loop below cuts the text at the second.
    for (int i = first; i < text.GetLength(); ++i)
        if (!IsXTDigit(text[i]) && text[i] != u'.')
            Raise(XTTagged(u"XTStr", 51, u" invalid string = ") + text);
    // Read up to the second point.
    std::string number;
    int points = 0;
    for (int i = 0; i < text.GetLength(); ++i)
    {
        // "1.2.3" is read as 1.2.
        if (text[i] == u'.' && ++points == 2)
            break;
        // Signs, digits and points are all that is left, so the narrowing loses nothing.
        number += static_cast<char>(text[i]);
    }
    return DecimalToDouble(number);
}

// Takes "true" and "false" in any case and raises on everything else, "1" and an empty text
// included.
bool CXTStr::GetBool()
{
    if (text.CompareNoCase(u"TRUE") == 0)
        return true;
    if (text.CompareNoCase(u"FALSE") == 0)
        return false;
    Raise(XTTagged(u"XTStr", 76, u" invalid boolean string"));
}

std::unique_ptr<CXTData> CXTPointer::Clone() const
{
    // Copies the address alone; both values then point to the same object.
    auto copy = std::make_unique<CXTPointer>(value);
    copy->options = options;
    return copy;
}
CString CXTPointer::ToString() const { return CString(win32::Format(u"<p>%p", value).c_str()); }

// ---- the table --------------------------------------------------------------------------------

CXTable::CXTable() : options(kOptionCount, /*named=*/false) { cells.reserve(10); }

CXTable::~CXTable() { RemoveAll(); }

// The comma keeps cells apart that would otherwise share a key: without it (1,11) and (11,1) would
// both be "111".
std::u16string CXTable::Key(int column, int row) { return win32::Format(u"%d,%d", column, row); }

// Takes ownership and replaces what the cell held. A null value or a negative index is ignored,
// and the value is then destroyed.
void CXTable::SetCell(int column, int row, std::unique_ptr<CXTData> value)
{
    if (!value || column < 0 || row < 0)
        return;
    // The value carries its own position, which Clone and XTLookupValue read back from it.
    value->SetCell(column, row);
    cells[Key(column, row)] = std::move(value); // the old value goes
    // The counts grow to cover the new cell and gaps are allowed: a first value at column 2 makes
    // three columns, two of them empty.
    columnCount = std::max(columnCount, column + 1);
    rowCount = std::max(rowCount, row + 1);
}

// The table keeps ownership; the pointer is good until the cell is overwritten or removed. Null
// for an empty cell.
CXTData* CXTable::GetCell(int column, int row) const
{
    if (column < 0 || row < 0)
        return nullptr;
    const auto found = cells.find(Key(column, row));
    return found == cells.end() ? nullptr : found->second.get();
}

// One past the last filled cell, so gaps before it are not reused: values in columns 0 and 3 give
// 4. An empty row gives 0, a negative one -1.
int CXTable::NextColumnInRow(int row) const
{
    if (row < 0)
        return -1;
    for (int column = columnCount - 1; column >= 0; --column)
        if (GetCell(column, row))
            return column + 1;
    return 0;
}

int CXTable::NextRowInColumn(int column) const
{
    if (column < 0)
        return -1;
    for (int row = rowCount - 1; row >= 0; --row)
        if (GetCell(column, row))
            return row + 1;
    return 0;
}

void CXTable::AppendToRow(int row, std::unique_ptr<CXTData> value)
{
    if (row >= 0 && value)
        SetCell(NextColumnInRow(row), row, std::move(value));
}

// The row depends on this column alone, so columns stay in step only when each gets one value per
// row.
void CXTable::AppendToColumn(int column, std::unique_ptr<CXTData> value)
{
    if (column >= 0 && value)
        SetCell(column, NextRowInColumn(column), std::move(value));
}

void CXTable::SetInt(int column, int row, int value) { SetCell(column, row, std::make_unique<CXTInt>(value)); }
void CXTable::SetLong(int column, int row, LONG value) { SetCell(column, row, std::make_unique<CXTLong>(value)); }
void CXTable::SetDouble(int column, int row, double value) { SetCell(column, row, std::make_unique<CXTDouble>(value)); }
void CXTable::SetString(int column, int row, const CString& value)
{
    SetCell(column, row, std::make_unique<CXTStr>(value));
}
void CXTable::AppendIntToRow(int row, int value) { AppendToRow(row, std::make_unique<CXTInt>(value)); }
void CXTable::AppendDoubleToRow(int row, double value) { AppendToRow(row, std::make_unique<CXTDouble>(value)); }
void CXTable::AppendStringToRow(int row, const CString& value) { AppendToRow(row, std::make_unique<CXTStr>(value)); }
void CXTable::AppendIntToColumn(int column, int value) { AppendToColumn(column, std::make_unique<CXTInt>(value)); }
void CXTable::AppendDoubleToColumn(int column, double value)
{
    AppendToColumn(column, std::make_unique<CXTDouble>(value));
}
void CXTable::AppendStringToColumn(int column, const CString& value)
{
    AppendToColumn(column, std::make_unique<CXTStr>(value));
}

void CXTable::RemoveAll()
{
    cells.clear();
    // Reset with the cells, or the searches and Dump would still run over the old extent.
    rowCount = columnCount = 0;
}

std::unique_ptr<CXTable> CXTable::Clone() const
{
    auto copy = std::make_unique<CXTable>();
    for (const auto& [key, value] : cells)
        copy->SetCell(value->GetColumn(), value->GetRow(), value->Clone());
    copy->rowCount = rowCount;
    copy->columnCount = columnCount;
    return copy;
}

// Tests one cell's printed form and adds the value to the list, which does not own it. An exact
// match takes precedence when both kinds are asked for; with neither, nothing matches.
bool CXTable::Visit(int column, int row, const CString& text, int mode, CXTResultList& found)
{
    CXTData* value = GetCell(column, row);
    if (!value)
        return false;
    const CString shown = value->ToString();
    bool matches = false;
    if (mode & kXTMatchExact)
        matches = (mode & kXTMatchIgnoreCase) ? shown.CompareNoCase(text) == 0 : shown.Compare(text) == 0;
    else if (mode & kXTMatchContains)
        matches = (mode & kXTMatchIgnoreCase) ? UpperXT(shown).Find(UpperXT(text)) >= 0 : shown.Find(text) >= 0;
    if (matches)
    {
        value->SetCell(column, row);
        found.push_back(value);
    }
    return matches;
}

// Hits come row by row, and from left to right within a row.
void CXTable::FindInTable(const CString& text, int mode, CXTResultList& found)
{
    found.clear();
    for (int row = 0; row < rowCount; ++row)
        for (int column = 0; column < columnCount; ++column)
            Visit(column, row, text, mode, found);
}

void CXTable::FindInRow(int row, const CString& text, int mode, CXTResultList& found)
{
    // Cleared before the range check, so a bad index gives an empty list and not the last search's
    // hits.
    found.clear();
    if (row < 0 || row >= rowCount)
        return;
    for (int column = 0; column < columnCount; ++column)
        Visit(column, row, text, mode, found);
}

void CXTable::FindInColumn(int column, const CString& text, int mode, CXTResultList& found)
{
    found.clear();
    if (column < 0 || column >= columnCount)
        return;
    for (int row = 0; row < rowCount; ++row)
        Visit(column, row, text, mode, found);
}

int CXTable::GetColumnWidth(int column) const
{
    if (column < 0 || column >= columnCount)
        return 0;
    // Dump prints an empty cell as "<null>", so it counts with that length.
    static const int kAbsent = CString(u"<null>").GetLength();
    int width = 0;
    for (int row = 0; row < rowCount; ++row)
    {
        const CXTData* value = GetCell(column, row);
        width = std::max(width, value ? value->ToString().GetLength() : kAbsent);
    }
    return width;
}

void CXTable::Dump() const
{
    if (rowCount < 1 || columnCount < 1)
        return;
    // The pretty form pads every column to its widest cell; the other prints the values one after
    // another behind an aligned row number.
    if (options.IsSet(kOptionPrettyPrint))
    {
        std::vector<int> widths;
        for (int column = 0; column < columnCount; ++column)
            widths.push_back(GetColumnWidth(column));
        const bool typed = options.IsSet(kOptionPrintType);
        for (int row = 0; row < rowCount; ++row)
        {
            CString line;
            for (int column = 0; column < columnCount; ++column)
            {
                const CXTData* value = GetCell(column, row);
                CString cell = value ? value->ToString() : CString(u"<null>");
                if (typed)
                {
                    const CString name = value ? value->GetTypeName() : CString();
                    // A tag of the type name's first letter, such as "<I>" for INT, or "<0>" for
                    // an empty cell.
                    cell = (value ? u"<" + (name.IsEmpty() ? CString() : name.Left(1)) + u">" : CString(u"<0>")) + cell;
                }
                // The 3 is room for that tag, which GetColumnWidth does not count; without tags it
                // is plain spacing.
                line += XTPadText(cell, widths[size_t(column)] + 3, kXTPadBehind) + u"    ";
            }
            XTTrace(u"[%d] : %s", row, line.GetString());
        }
        return;
    }
    // The row count is at least as long as any row index, so with 10 rows the width is 2 and row 9
    // is shown as " 9".
    const int width = XTDigitCount(rowCount);
    for (int row = 0; row < rowCount; ++row)
    {
        CString line;
        for (int column = 0; column < columnCount; ++column)
        {
            const CXTData* value = GetCell(column, row);
            line += value ? value->ToString() + u"  " : CString(u"<null>  ");
        }
        XTTrace(u"[%s] : %s", XTRowLabel(row, width).GetString(), line.GetString());
    }
}

// ---- module functions -------------------------------------------------------------------------

CXTData* XTLookupValue(CXTable& table, const CString& key)
{
    CXTResultList found;
    table.FindInColumn(0, key, kXTMatchKey, found);
    // A key found twice is treated like a missing one, as neither hit can be preferred.
    if (found.size() != 1)
        return nullptr;
    // The value stands right of its key; null when that cell is empty.
    return table.GetCell(found.front()->GetColumn() + 1, found.front()->GetRow());
}

// On false, value is left as it was: the key is missing or not unique, or the conversion failed
// and was traced.
bool XTGetInt(CXTable& table, const CString& key, int& value)
{
    CXTData* found = XTLookupValue(table, key);
    if (!found)
        return false;
    try
    {
        value = found->GetInt();
        return true;
    }
    catch (const CXTException& failure)
    {
        TraceFailure(failure);
        return false;
    }
}

void XTReadIntValue(CXTable& table, const CString& key, const std::function<void(int)>& setter)
{
    int value = 0;
    // The setter runs only with a value in hand, so a missing or malformed entry leaves the
    // target's default alone.
    if (XTGetInt(table, key, value))
        setter(value);
}

void XTReadBoolValue(CXTable& table, const CString& key, const std::function<void(bool)>& setter)
{
    CXTData* found = XTLookupValue(table, key);
    if (!found)
        return;
    try
    {
        const bool value = found->GetBool();
        // Called inside the try, so a CXTException from the setter is traced as well and does not
        // reach the caller.
        setter(value);
    }
    catch (const CXTException& failure)
    {
        TraceFailure(failure);
    }
}

void XTTrace(const WCHAR* format, ...)
{
    XTTraceHook hook;
    {
        std::lock_guard<std::mutex> held(TheXTHook().lock);
        // Copied under the lock and called after its release, so a hook may trace or replace the
        // hook itself.
        hook = TheXTHook().hook;
    }
    if (!hook || !format)
        return;
    va_list args;
    va_start(args, format);
    const std::u16string line = win32::FormatV(format, args);
    va_end(args);
    hook(CString(line.c_str()));
}

XTTraceHook SetXTTraceHook(XTTraceHook hook)
{
    std::lock_guard<std::mutex> held(TheXTHook().lock);
    std::swap(TheXTHook().hook, hook);
    // After the swap this is the former hook, which the caller can put back later.
    return hook;
}

CString XTIntToText(int value) { return CString(win32::Format(u"%d", value).c_str()); }

// Counts a minus sign too, so -5 gives 2.
int XTDigitCount(int value) { return XTIntToText(value).GetLength(); }

// Pads with blanks up to width; a longer text is returned whole, not cut.
CString XTPadText(const CString& text, int width, int mode)
{
    const int n = width - text.GetLength();
    if (n <= 0)
        return text;
    switch (mode)
    {
    case kXTPadInFront: return CString(u' ', n) + text;
    case kXTPadBehind: return text + CString(u' ', n);
    // Blanks go in front only, half the missing number rounded down: "ab" at width 7 lacks 5 and
    // gets 2.
    case kXTPadHalfInFront: return n / 2 > 0 ? CString(u' ', n / 2) + text : text;
    default: return text;
    }
}

CString XTRowLabel(int row, int width) { return XTPadText(XTIntToText(row), width, kXTPadInFront); }

// Groups from the left, so a shorter group comes last: "1234567" with "," and 3 gives "123,456,7".
// A size of zero or less, or one reaching the text's length, leaves it unchanged.
CString XTGroupText(const CString& text, const CString& separator, int n)
{
    if (n <= 0 || n >= text.GetLength())
        return text;
    CString grouped;
    for (int at = 0; at < text.GetLength(); at += n)
    {
        if (at > 0)
            grouped += separator;
        grouped += text.Mid(at, n);
    }
    return grouped;
}
