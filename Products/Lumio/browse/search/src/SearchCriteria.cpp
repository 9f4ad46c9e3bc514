// The advanced search's criteria: phrases, saved forms, ranges, typed
// numbers and value texts.
#include "Products/Lumio/browse/search/SearchCriteria.h"

#include "Common/foundation/MessageBoxes.h"
#include "Common/metadata/MetadataField.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Locale.h"
#include "Platform/win32/Time.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Resource.h"

#include <climits>
#include <cmath>
#include <cstdlib>

namespace
{
// DateText shows this in place of a date whose status is not valid, so a bad bound stays visible.
const char16_t* const kInvalidDateText = u"Invalid DateTime";

// The values joined with the catalog's separator (an empty first value kept).
CString Joined(const std::vector<std::u16string>& values)
{
    std::u16string joined;
    for (size_t i = 0; i < values.size(); ++i)
    {
        // The test goes by position, not by whether the joined text is still empty. That is what
        // keeps the separator after an empty first value. An empty list gives an empty text.
        if (i > 0)
            joined += kPhraseValueSeparator;
        joined += values[i];
    }
    return CString(joined.c_str());
}

CString LoadText(UINT id)
{
    // LoadStringW returns 0 when the id has no string, and the result is then empty. A text of
    // more than 511 characters is cut to fit the buffer and its terminator.
    WCHAR buffer[512] = {};
    return LoadStringW(AfxGetResourceHandle(), id, buffer, 512) > 0 ? CString(buffer) : CString();
}
CString Printed(const char16_t* format, int value) { return CString(win32::Format(format, value).c_str()); }
CString PrintedU(DWORD value) { return CString(win32::Format(u"%u", value).c_str()); }
// Six decimals are printed, so 2.5 becomes "2.500000" and any finer digits are rounded away.
CString PrintedReal(double value) { return CString(win32::Format(u"%lf", value).c_str()); }
// "%lf" with a fractional part, "%.0lf" without.
CString ShownReal(double value)
{
    // A value equal to its own floor has no fractional part: 3.0 is shown as "3", while 2.5 is
    // shown as "2.500000".
    return CString(win32::Format(value == std::floor(value) ? u"%.0lf" : u"%lf", value).c_str());
}

// Accepts an optional leading sign, then digits with at most one point. Empty text, a lone sign
// and a lone point also pass, and the callers read those as zero. Spaces, commas and exponents
// such as "1e5" are refused.
bool IsNumberText(const std::u16string& text)
{
    size_t at = 0;
    if (at < text.size() && (text[at] == u'+' || text[at] == u'-'))
        ++at;
    int points = 0;
    for (; at < text.size(); ++at)
        if (text[at] == u'.')
        {
            if (++points > 1)
                return false;
        }
        else if (text[at] < u'0' || text[at] > u'9')
            return false;
    return true;
}

// A time bound: the calendar fields as they are (local time), zero for an
// invalid date-time or all-zero fields.
CDBTimestamp ToBound(const COleDateTime& value)
{
    SYSTEMTIME fields{};
    if (value.GetStatus() != COleDateTime::valid || !value.GetAsSystemTime(fields))
        return CDBTimestamp();
    if (fields.wYear == 0 && fields.wMonth == 0 && fields.wDay == 0 && fields.wHour == 0 && fields.wMinute == 0 &&
        fields.wSecond == 0)
        return CDBTimestamp();
    FILETIME time{};
    // The conversion refuses fields that make no real date and years before 1601, where FILETIME
    // starts counting. Such a bound becomes the zero timestamp too.
    if (!SystemTimeToFileTime(&fields, &time))
        return CDBTimestamp();
    return CDBTimestamp(time);
}

SYSTEMTIME ToSaved(const COleDateTime& value)
{
    // The fields start at zero, so an invalid date-time is saved as all zeros. FromSaved turns
    // those back into an invalid one, because month 0 and day 0 match no real date.
    SYSTEMTIME fields{};
    if (value.GetStatus() == COleDateTime::valid)
        value.GetAsSystemTime(fields);
    return fields;
}

// Valid when the fields make a date-time that gives the same fields back.
COleDateTime FromSaved(const SYSTEMTIME& fields)
{
    COleDateTime value;
    // The fields are read back because a date-time library may roll an impossible date over
    // instead of refusing it. If 31 April became 1 May, the month and day would differ and the
    // value would be marked invalid. Milliseconds and the day of the week are not compared.
    if (value.SetDateTime(fields.wYear, fields.wMonth, fields.wDay, fields.wHour, fields.wMinute, fields.wSecond) != 0 ||
        value.GetYear() != fields.wYear || value.GetMonth() != fields.wMonth || value.GetDay() != fields.wDay ||
        value.GetHour() != fields.wHour || value.GetMinute() != fields.wMinute || value.GetSecond() != fields.wSecond)
        value.SetStatus(COleDateTime::invalid);
    return value;
}

COleDateTime TodayAt(int hour, int minute, int second)
{
    // The day comes from the local clock and the time of day from the arguments. The date
    // criterion uses this to start out with today from 00:00:00 to 23:59:59.
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return COleDateTime(now.wYear, now.wMonth, now.wDay, hour, minute, second);
}

CString DateText(const COleDateTime& value)
{
    if (value.GetStatus() != COleDateTime::valid)
        return CString(kInvalidDateText);
    CString text = value.Format(0, LOCALE_USER_DEFAULT);
    // The format leaves the time out at midnight.
    if (value.GetHour() == 0 && value.GetMinute() == 0 && value.GetSecond() == 0)
        text += u" 00:00:00";
    return text;
}

// The pointer form of the cast gives null for a criterion of another class instead of throwing.
// The loaders test valueType as well, since SavedUnsignedCriterion is written under both
// kSavedUnsigned and kSavedNoValue.
template <class Saved> const Saved* As(const SavedSearchAdvBase& saved) { return dynamic_cast<const Saved*>(&saved); }
} // namespace

// ---- the base ----------------------------------------------------------------------------

CSearchProperty::CSearchProperty(CDataManager* data, const MetadataField* f, CWnd* owner, int k,
                                 std::vector<typQueryPhraseOper> offered)
    : operators(std::move(offered)), dataManager(data), kind(k), oper(operators.front()), parent(owner), field(f)
{
}

// Without a field the tag is -1, and a criterion saved from such a property carries that -1.
int CSearchProperty::GetTag() const { return field ? field->GetTag() : -1; }

// Takes an operator only from the list given at construction. A refused one leaves the current
// operator as it was. The bounds are not touched here, so a caller that switches to QPO_BETWEEN
// has to see to their order itself.
bool CSearchProperty::SetOperator(typQueryPhraseOper value)
{
    for (const typQueryPhraseOper offered : operators)
        if (offered == value)
        {
            oper = value;
            return true;
        }
    return false;
}

CString CSearchProperty::GetDisplayName() const
{
    CString name = field ? CString(field->GetDisplayName().GetText()) : CString();
    // These two tags get a unit text after the field's own name, with a space between them.
    if (GetTag() == kTagWithUnitA)
        name += CString(u" ") + LoadText(kTextUnitA);
    else if (GetTag() == kTagWithUnitB)
        name += CString(u" ") + LoadText(kTextUnitB);
    return name;
}

CString CSearchProperty::GetOperatorText(typQueryPhraseOper value) const
{
    // Dates have their own wording for these two operators. The other operators use the general
    // texts.
    if (kind == kKindDate && value == QPO_AT_MOST)
        return LoadText(kTextDateUpTo);
    if (kind == kKindDate && value == QPO_AT_LEAST)
        return LoadText(kTextDateFrom);
    // The text id is the base plus the operator's numeric value, so the string table has to follow
    // the numbering of typQueryPhraseOper. Renumbering the operators would show the wrong texts.
    return LoadText(kTextOperatorBase + UINT(value));
}

CString CSearchProperty::GetOperatorText() const { return GetOperatorText(oper); }

CString CSearchProperty::GetColumn() const
{
    // The column is the low 32 bits of the query id, printed as an unsigned decimal. An id of
    // 0x100000005 gives "5", -1 gives "4294967295", and a missing field gives "0".
    const INT64 id = field ? field->GetQueryId() : 0;
    return PrintedU(DWORD(static_cast<UINT64>(id) & 0xFFFFFFFFu));
}

void CSearchProperty::ShowMessage(UINT textId) const
{
    ResourceMessageBox(AfxGetResourceHandle(), parent ? parent->GetSafeHwnd() : nullptr, textId, kCaption,
                       MB_OK | MB_ICONINFORMATION);
}

// ---- integers -----------------------------------------------------------------------------

CIntSearchProperty::CIntSearchProperty(CDataManager* data, const MetadataField* f, CWnd* owner)
    : CSearchProperty(data, f, owner, kKindInteger,
                      {QPO_EQUALS, QPO_NOT_EQUALS, QPO_LESS, QPO_AT_MOST, QPO_GREATER, QPO_AT_LEAST, QPO_BETWEEN})
{
    NormalizeRange();
}

BOOL CIntSearchProperty::BuildQueryPhrase(CDBQueryPhraseRec& phrase) const
{
    const CString column = GetColumn();
    // For a rating, an upper limit above 0 is rewritten so that the value 0 does not match along
    // with the low ratings. A limit of 0 or less takes the general path below.
    if (IsRating() && (oper == QPO_LESS || oper == QPO_AT_MOST) && low > 0)
    {
        // With a limit of 1 the range shrinks to a single value. "Less than 1" can only mean 0, so
        // here 0 is asked for; "at most 1" asks for 1 and still leaves 0 out.
        if (low == 1)
            phrase.Set(column, QPO_EQUALS, oper == QPO_LESS ? u"0" : u"1", nullptr, nullptr);
        else
        {
            // The range starts at 1 and ends at the last rating allowed: "less than 4" becomes 1
            // to 3, and "at most 4" becomes 1 to 4.
            phrase.Set(column, QPO_BETWEEN, u"1", nullptr, nullptr);
            phrase.AppendValue(Printed(u"%d", oper == QPO_LESS ? low - 1 : low));
        }
        return TRUE;
    }
    phrase.Set(column, oper, Printed(u"%d", low), nullptr, nullptr);
    // The upper bound goes into the phrase for QPO_BETWEEN alone. With the other operators high
    // may hold an old value that must not reach the query.
    if (oper == QPO_BETWEEN)
        phrase.AppendValue(Printed(u"%d", high));
    return TRUE;
}

std::unique_ptr<SavedSearchAdvBase> CIntSearchProperty::CreateSavedCriterion() const
{
    auto saved = std::make_unique<SavedUnsignedCriterion>(GetTag(), oper, kSavedUnsigned);
    // Follows the single-value case of BuildQueryPhrase, so "less than 1" is saved, and later
    // loaded, as "equals 0". Higher limits are saved with their own operator and number, and the
    // range from 1 is worked out again when the phrase is built.
    if (IsRating() && (oper == QPO_LESS || oper == QPO_AT_MOST) && low == 1)
    {
        saved->oper = QPO_EQUALS;
        saved->values.push_back(oper == QPO_LESS ? 0u : 1u);
        return saved;
    }
    // A negative number survives the unsigned form: -5 is stored as 4294967291, and the cast back
    // to int on loading gives -5 again.
    saved->values.push_back(uint32_t(low));
    if (oper == QPO_BETWEEN)
        saved->values.push_back(uint32_t(high));
    return saved;
}

BOOL CIntSearchProperty::LoadSavedCriterion(const SavedSearchAdvBase& saved)
{
    const auto* values = As<SavedUnsignedCriterion>(saved);
    // SetOperator comes last because it changes the property. A criterion of the wrong type is
    // refused before anything is altered.
    if (saved.valueType != kSavedUnsigned || !values || !SetOperator(typQueryPhraseOper(saved.oper)))
        return FALSE;
    NormalizeRange();
    // A bound missing from the saved form keeps the value the property already holds.
    if (!values->values.empty())
        low = int(values->values[0]);
    if (values->values.size() > 1)
        high = int(values->values[1]);
    return TRUE;
}

void CIntSearchProperty::NormalizeRange()
{
    // The upper bound is raised to the lower one and low is never changed: 8 to 3 becomes 8 to 8.
    // With other operators the two bounds are independent and stay as they are.
    if (oper == QPO_BETWEEN && high < low)
        high = low;
}

CString CIntSearchProperty::GetFirstValueText() const { return Printed(u"%d", low); }
CString CIntSearchProperty::GetSecondValueText() const { return Printed(u"%d", high); }

BOOL CIntSearchProperty::SetValueFromText(const CString& text, BOOL toHigh)
{
    // The fallback to an empty literal keeps a null pointer out of the string constructor.
    const std::u16string typed = text.GetString() ? text.GetString() : u"";
    if (!IsNumberText(typed))
    {
        ShowMessage(kTextNotANumber);
        return FALSE;
    }
    // The whole part; a number past the 32-bit range is no number here.
    long long whole = 0;
    size_t at = 0;
    bool negative = false;
    if (at < typed.size() && (typed[at] == u'+' || typed[at] == u'-'))
        negative = typed[at++] == u'-';
    // Reading stops at the point, so the fraction is dropped toward zero: "3.9" gives 3 and "-3.9"
    // gives -3.
    for (; at < typed.size() && typed[at] != u'.'; ++at)
    {
        whole = whole * 10 + (typed[at] - u'0');
        // Leaving the loop early keeps a long run of digits from overflowing the 64-bit sum. The
        // limit is one above INT_MAX because 2147483648 is still a good number when a minus sign
        // stands before it.
        if (whole > static_cast<long long>(INT_MAX) + 1)
            break;
    }
    if (negative)
        whole = -whole;
    // The sign is applied before this test, so "-2147483648" is accepted and "2147483648" is
    // refused.
    if (whole > INT_MAX || whole < INT_MIN)
    {
        ShowMessage(kTextNotANumber);
        return FALSE;
    }
    const int value = int(whole);
    // A rating is limited to 0 through 5, with a message of its own.
    if (IsRating() && (value < 0 || value > 5))
    {
        ShowMessage(kTextRatingRange);
        return FALSE;
    }
    // A bound that would cross the other one is refused without a message, and the old value
    // stays. In a range of 2 to 4, typing 5 as the lower bound fails, while 4 is accepted because
    // equal bounds are allowed.
    if (oper == QPO_BETWEEN && ((!toHigh && value > high) || (toHigh && value < low)))
        return FALSE;
    (toHigh ? high : low) = value;
    return TRUE;
}

// ---- reals --------------------------------------------------------------------------------

CDoubleSearchProperty::CDoubleSearchProperty(CDataManager* data, const MetadataField* f, CWnd* owner)
    : CSearchProperty(data, f, owner, kKindReal,
                      {QPO_EQUALS, QPO_NOT_EQUALS, QPO_LESS, QPO_AT_MOST, QPO_GREATER, QPO_AT_LEAST, QPO_BETWEEN})
{
    NormalizeRange();
}

BOOL CDoubleSearchProperty::BuildQueryPhrase(CDBQueryPhraseRec& phrase) const
{
    // The query gets the number as text with six decimals, so 0.12345678 is sent as 0.123457.
    phrase.Set(GetColumn(), oper, PrintedReal(low), nullptr, nullptr);
    if (oper == QPO_BETWEEN)
        phrase.AppendValue(PrintedReal(high));
    return TRUE;
}

std::unique_ptr<SavedSearchAdvBase> CDoubleSearchProperty::CreateSavedCriterion() const
{
    auto saved = std::make_unique<SavedRealCriterion>(GetTag(), oper, kSavedReal);
    // The saved form holds the double itself, so it keeps the digits that the printed query text
    // loses.
    saved->values.push_back(low);
    if (oper == QPO_BETWEEN)
        saved->values.push_back(high);
    return saved;
}

BOOL CDoubleSearchProperty::LoadSavedCriterion(const SavedSearchAdvBase& saved)
{
    const auto* values = As<SavedRealCriterion>(saved);
    if (saved.valueType != kSavedReal || !values || !SetOperator(typQueryPhraseOper(saved.oper)))
        return FALSE;
    NormalizeRange();
    if (!values->values.empty())
        low = values->values[0];
    if (values->values.size() > 1)
        high = values->values[1];
    return TRUE;
}

void CDoubleSearchProperty::NormalizeRange()
{
    // As with integers, the upper bound gives way: 2.5 to 1.0 becomes 2.5 to 2.5.
    if (oper == QPO_BETWEEN && low > high)
        high = low;
}

CString CDoubleSearchProperty::GetFirstValueText() const { return ShownReal(low); }
CString CDoubleSearchProperty::GetSecondValueText() const { return ShownReal(high); }

BOOL CDoubleSearchProperty::SetValueFromText(const CString& text, BOOL toHigh)
{
    const std::u16string typed = text.GetString() ? text.GetString() : u"";
    if (!IsNumberText(typed))
    {
        ShowMessage(kTextNotANumber);
        return FALSE;
    }
    // IsNumberText has left only digits, a sign and a point, so the UTF-8 form has one byte for
    // each character and suits strtod.
    const std::string narrow = win32::Utf16ToUtf8(typed);
    // Empty text or a lone sign counts as 0. A point at either end is fine: ".5" gives 0.5 and
    // "12." gives 12.
    const double value = narrow.empty() || narrow == "+" || narrow == "-" ? 0.0 : std::strtod(narrow.c_str(), nullptr);
    if (oper == QPO_BETWEEN && ((!toHigh && value > high) || (toHigh && value < low)))
        return FALSE;
    (toHigh ? high : low) = value;
    return TRUE;
}

// ---- yes or no ----------------------------------------------------------------------------

CBooleanSearchProperty::CBooleanSearchProperty(CDataManager* data, const MetadataField* f, CWnd* owner)
    : CSearchProperty(data, f, owner, kKindYesNo, {QPO_EQUALS})
{
}

BOOL CBooleanSearchProperty::BuildQueryPhrase(CDBQueryPhraseRec& phrase) const
{
    // The answer travels in the operator, and the value text stays empty. The oper member plays no
    // part, since QPO_EQUALS is the one operator offered.
    phrase.Set(GetColumn(), value ? QPO_EQUALS : QPO_NOT_EQUALS, u"", nullptr, nullptr);
    return TRUE;
}

// The saved operator carries the value (1 yes, 2 no): a "no" comes back as no.
std::unique_ptr<SavedSearchAdvBase> CBooleanSearchProperty::CreateSavedCriterion() const
{
    return std::make_unique<SavedUnsignedCriterion>(GetTag(), value ? QPO_EQUALS : QPO_NOT_EQUALS, kSavedNoValue);
}

BOOL CBooleanSearchProperty::LoadSavedCriterion(const SavedSearchAdvBase& saved)
{
    if (saved.valueType != kSavedNoValue && saved.valueType != kSavedUnsigned)
        return FALSE;
    // The operator is read directly and not through SetOperator, which would refuse QPO_NOT_EQUALS
    // because it is not in the offered list. Stored values are not looked at.
    value = saved.oper == QPO_NOT_EQUALS ? FALSE : TRUE;
    oper = QPO_EQUALS;
    return TRUE;
}

// ---- dates --------------------------------------------------------------------------------

CDateSearchProperty::CDateSearchProperty(CDataManager* data, const MetadataField* f, CWnd* owner)
    : CSearchProperty(data, f, owner, kKindDate, {QPO_AT_MOST, QPO_AT_LEAST, QPO_BETWEEN}), low(TodayAt(0, 0, 0)),
      high(TodayAt(23, 59, 59))
{
    NormalizeRange();
}

BOOL CDateSearchProperty::BuildQueryPhrase(CDBQueryPhraseRec& phrase) const
{
    // "Up to" is measured against high, the other operators against low. With the starting values,
    // "up to" therefore takes in the whole of today to 23:59:59 instead of stopping at midnight.
    const CDBTimestamp first = ToBound(oper == QPO_AT_MOST ? high : low);
    const CDBTimestamp second = oper == QPO_BETWEEN ? ToBound(high) : CDBTimestamp();
    phrase.Set(GetColumn(), oper, u"", &first, oper == QPO_BETWEEN ? &second : nullptr);
    return TRUE;
}

std::unique_ptr<SavedSearchAdvBase> CDateSearchProperty::CreateSavedCriterion() const
{
    auto saved = std::make_unique<SavedDateCriterion>(GetTag(), oper, kSavedDateTime);
    // Saves the same bound that the query uses. An "up to" criterion holds one value, and it is
    // high; LoadSavedCriterion relies on this.
    if (oper == QPO_AT_MOST)
        saved->values.push_back(ToSaved(high));
    else
    {
        saved->values.push_back(ToSaved(low));
        if (oper == QPO_BETWEEN)
            saved->values.push_back(ToSaved(high));
    }
    return saved;
}

BOOL CDateSearchProperty::LoadSavedCriterion(const SavedSearchAdvBase& saved)
{
    const auto* values = As<SavedDateCriterion>(saved);
    if (saved.valueType != kSavedDateTime || !values || !SetOperator(typQueryPhraseOper(saved.oper)))
        return FALSE;
    NormalizeRange();
    // A criterion without values still counts as loaded: the operator is taken over and both
    // bounds stay.
    if (values->values.empty())
        return TRUE;
    // The first saved value belongs to high for "up to" and to low otherwise, matching the order
    // in which CreateSavedCriterion wrote them.
    if (oper == QPO_AT_MOST)
        high = FromSaved(values->values[0]);
    else
    {
        low = FromSaved(values->values[0]);
        if (values->values.size() > 1)
            high = FromSaved(values->values[1]);
    }
    return TRUE;
}

void CDateSearchProperty::NormalizeRange()
{
    // Both bounds must be valid before they are compared, as an invalid date-time has no place in
    // the order. A range with an invalid bound is left alone.
    if (oper == QPO_BETWEEN && low.GetStatus() == COleDateTime::valid && high.GetStatus() == COleDateTime::valid &&
        high < low)
        high = low;
}

CString CDateSearchProperty::GetFirstValueText() const { return DateText(low); }
CString CDateSearchProperty::GetSecondValueText() const { return DateText(high); }

// ---- texts --------------------------------------------------------------------------------

CStringSearchProperty::CStringSearchProperty(CDataManager* data, const MetadataField* f, CWnd* owner)
    : CSearchProperty(data, f, owner, kKindText,
                      {QPO_EQUALS, QPO_NOT_EQUALS, QPO_ONE_OF, QPO_CONTAINS, QPO_EXACTLY_ONE})
{
}

BOOL CStringSearchProperty::BuildQueryPhrase(CDBQueryPhraseRec& phrase) const
{
    if (oper != QPO_ONE_OF)
    {
        // Every operator but QPO_ONE_OF gets the text exactly as typed, with its spaces, commas
        // and quotes.
        phrase.Set(GetColumn(), oper, text, nullptr, nullptr);
        return TRUE;
    }
    phrase.Set(GetColumn(), QPO_ONE_OF, u"", nullptr, nullptr);
    // The typed text is cut into words and each becomes one value, so red, "dark blue" gives the
    // two values red and dark blue. The joined list is put in place after Set, replacing the empty
    // value passed there.
    phrase.values = Joined(SplitSearchWords(text.GetString() ? text.GetString() : u""));
    return TRUE;
}

std::unique_ptr<SavedSearchAdvBase> CStringSearchProperty::CreateSavedCriterion() const
{
    // The text is saved as words whatever the operator is. Text that is empty or made up of
    // separators gives no words, and then there is no criterion to save.
    const std::vector<std::u16string> words = SplitSearchWords(text.GetString() ? text.GetString() : u"");
    if (words.empty())
        return nullptr;
    auto saved = std::make_unique<SavedTextCriterion>(GetTag(), oper, kSavedText);
    saved->values = words;
    return saved;
}

BOOL CStringSearchProperty::LoadSavedCriterion(const SavedSearchAdvBase& saved)
{
    const auto* values = As<SavedTextCriterion>(saved);
    if (saved.valueType != kSavedText || !values || !SetOperator(typQueryPhraseOper(saved.oper)))
        return FALSE;
    std::u16string joined;
    // The words come back joined by single spaces, whatever separated them before: "red;green"
    // returns as "red green", which splits into the same two words.
    for (size_t i = 0; i < values->values.size(); ++i)
        joined += (i ? u" " : u"") + values->values[i];
    text = joined.c_str();
    return TRUE;
}

// ---- lists --------------------------------------------------------------------------------

namespace
{
std::vector<typQueryPhraseOper> ListOperators(const MetadataField* field)
{
    const int type = field ? field->GetDataType() : kKindList;
    // The same two data types set multi in the constructor below, so both tests have to change
    // together.
    if (type == 9 || type == 11)
        return {QPO_ONE_OF, QPO_ALL_OF};
    return {QPO_ONE_OF};
}
} // namespace

CListSearchProperty::CListSearchProperty(CDataManager* data, const MetadataField* f, CWnd* owner)
    : CSearchProperty(data, f, owner, f ? f->GetDataType() : kKindList, ListOperators(f)),
      multi(f && (f->GetDataType() == 9 || f->GetDataType() == 11)), lookupList(f ? f->GetLookupId() : 0)
{
}

BOOL CListSearchProperty::BuildQueryPhrase(CDBQueryPhraseRec& phrase) const
{
    phrase.Set(GetColumn(), oper, u"", nullptr, nullptr);
    std::vector<std::u16string> printed;
    // Each chosen item is sent as its unsigned decimal number. With nothing chosen the phrase is
    // still built, with an empty value list.
    for (const DWORD item : items)
        printed.push_back(PrintedU(item).GetString());
    phrase.values = Joined(printed);
    return TRUE;
}

std::unique_ptr<SavedSearchAdvBase> CListSearchProperty::CreateSavedCriterion() const
{
    // An empty choice is not saved, and the caller gets null and must check for it.
    if (items.empty())
        return nullptr;
    auto saved = std::make_unique<SavedUnsignedCriterion>(GetTag(), oper, kSavedUnsigned);
    for (const DWORD item : items)
        saved->values.push_back(item);
    return saved;
}

BOOL CListSearchProperty::LoadSavedCriterion(const SavedSearchAdvBase& saved)
{
    const auto* values = As<SavedUnsignedCriterion>(saved);
    if (saved.valueType != kSavedUnsigned || !values || !SetOperator(typQueryPhraseOper(saved.oper)))
        return FALSE;
    // The saved items replace the current choice as a whole; nothing is merged.
    items.assign(values->values.begin(), values->values.end());
    return TRUE;
}

// ---- fractions ----------------------------------------------------------------------------

CRationalSearchProperty::CRationalSearchProperty(CDataManager* data, const MetadataField* f, CWnd* owner)
    : CSearchProperty(data, f, owner, kKindRational,
                      {QPO_EQUALS, QPO_NOT_EQUALS, QPO_LESS, QPO_AT_MOST, QPO_GREATER, QPO_AT_LEAST, QPO_BETWEEN})
{
    NormalizeRange();
}

BOOL CRationalSearchProperty::BuildQueryPhrase(CDBQueryPhraseRec& phrase) const
{
    double first = 0, second = 0;
    // A bound without a value means no phrase at all, and the caller has to heed the FALSE. The
    // upper bound is asked for only with QPO_BETWEEN, so an unset one does not block the other
    // operators.
    if (!low.GetValue(first))
        return FALSE;
    if (oper == QPO_BETWEEN && !high.GetValue(second))
        return FALSE;
    phrase.Set(GetColumn(), oper, PrintedReal(first), nullptr, nullptr);
    if (oper == QPO_BETWEEN)
        phrase.AppendValue(PrintedReal(second));
    return TRUE;
}

std::unique_ptr<SavedSearchAdvBase> CRationalSearchProperty::CreateSavedCriterion() const
{
    // A zero denominator marks a bound as unset, and a criterion that needs such a bound is not
    // saved.
    if (low.denominator == 0 || (oper == QPO_BETWEEN && high.denominator == 0))
        return nullptr;
    auto saved = std::make_unique<SavedRationalCriterion>(GetTag(), oper, kSavedRational);
    // Numerator and denominator are kept apart, so 2/4 comes back as 2/4 and not as 1/2 or 0.5.
    saved->values.push_back(low);
    if (oper == QPO_BETWEEN)
        saved->values.push_back(high);
    return saved;
}

BOOL CRationalSearchProperty::LoadSavedCriterion(const SavedSearchAdvBase& saved)
{
    const auto* values = As<SavedRationalCriterion>(saved);
    if (saved.valueType != kSavedRational || !values || !SetOperator(typQueryPhraseOper(saved.oper)))
        return FALSE;
    NormalizeRange();
    if (!values->values.empty())
        low = values->values[0];
    if (values->values.size() > 1)
        high = values->values[1];
    return TRUE;
}

void CRationalSearchProperty::NormalizeRange()
{
    double a = 0, b = 0;
    // The comparison uses the computed values, because the parts alone do not give the order: 3/8
    // has the larger numerator but is less than 1/2. If either bound has no value, nothing is
    // changed.
    if (oper == QPO_BETWEEN && low.GetValue(a) && high.GetValue(b) && a > b)
        high = low;
}

CString CRationalSearchProperty::GetFirstValueText() const
{
    // An unset bound is shown as blank. Others appear as entered, without reduction.
    return low.denominator == 0 ? CString() : CString(win32::Format(u"%d/%d", low.numerator, low.denominator).c_str());
}
CString CRationalSearchProperty::GetSecondValueText() const
{
    return high.denominator == 0 ? CString()
                                 : CString(win32::Format(u"%d/%d", high.numerator, high.denominator).c_str());
}

BOOL CRationalSearchProperty::SetFraction(int numerator, int denominator, BOOL toHigh)
{
    // A zero denominator is refused and the old bound stays. The new fraction is not compared with
    // the other bound here.
    if (denominator == 0)
        return FALSE;
    (toHigh ? high : low) = SavedSearchRational{numerator, denominator};
    return TRUE;
}

BOOL CRationalSearchProperty::GetFraction(BOOL toHigh, int& numerator, int& denominator) const
{
    const SavedSearchRational& f = toHigh ? high : low;
    if (f.denominator == 0)
    {
        // Both outputs are cleared on failure too, so the caller does not go on with old numbers.
        numerator = denominator = 0;
        return FALSE;
    }
    numerator = f.numerator;
    denominator = f.denominator;
    return TRUE;
}

// ---- making one, splitting words ----------------------------------------------------------

std::unique_ptr<CSearchProperty> MakeSearchProperty(CDataManager* data, const MetadataField* field, CWnd* parent)
{
    // Null comes back for a missing field and also for a data type that the switch does not list,
    // so the caller must test the result.
    if (!field)
        return nullptr;
    // Several data types share a class. The three list types all go to CListSearchProperty, which
    // reads the data type again to choose its operators.
    switch (field->GetDataType())
    {
    case 0: return std::make_unique<CIntSearchProperty>(data, field, parent);
    case 2: return std::make_unique<CDoubleSearchProperty>(data, field, parent);
    case 3: return std::make_unique<CBooleanSearchProperty>(data, field, parent);
    case 4: return std::make_unique<CDateSearchProperty>(data, field, parent);
    case 5:
    case 6: return std::make_unique<CStringSearchProperty>(data, field, parent);
    case 8:
    case 9:
    case 11: return std::make_unique<CListSearchProperty>(data, field, parent);
    case 10: return std::make_unique<CRationalSearchProperty>(data, field, parent);
    default: return nullptr;
    }
}

std::vector<std::u16string> SplitSearchWords(const std::u16string& text)
{
    // Space, semicolon and comma separate words. Tabs and line breaks do not, and remain part of a
    // word.
    const auto separator = [](char16_t c) { return c == u' ' || c == u';' || c == u','; };
    std::vector<std::u16string> words;
    size_t at = 0;
    while (at < text.size())
    {
        // A whole run of separators is skipped at once, so "a, ;b" gives two words and no empty
        // ones between them.
        while (at < text.size() && separator(text[at]))
            ++at;
        if (at >= text.size())
            break;
        // A quote opens a phrase only at the start of a word. In ab"c d" it is an ordinary
        // character, and the words are ab"c and d".
        if (text[at] == u'"')
        {
            const size_t close = text.find(u'"', at + 1);
            // Without a closing quote the code falls through to the plain word below and the quote
            // stays in it: "red car gives "red and car.
            if (close != std::u16string::npos)
            {
                // The quotes are dropped and the separators inside are kept. An empty pair of
                // quotes adds an empty word. Text right after the closing quote begins a new word,
                // so "a b"c gives a b and c.
                words.push_back(text.substr(at + 1, close - at - 1));
                at = close + 1;
                continue;
            }
        }
        // The character here is never a separator, so the word has at least one character and the
        // outer loop moves on each time.
        const size_t start = at;
        while (at < text.size() && !separator(text[at]))
            ++at;
        words.push_back(text.substr(start, at - start));
    }
    return words;
}
