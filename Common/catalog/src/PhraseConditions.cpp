// The conditions of search phrases in the engine's expression language.
// A user's value enters the text only as a quoted literal (QuoteLiteral) or,
// for number fields, as a number it was read as and written back.
#include "Common/catalog/Search.h"

#include "Common/catalog/AssetTable.h"
#include "Common/catalog/ConnectionCore.h"
#include "Common/catalog/DateRangeFilter.h"
#include "Common/catalog/FieldSetInterface.h"
#include "Common/catalog/SubTable.h"
#include "Common/catalog/TableBase.h"
#include "Common/catalog/TableManager.h"
#include "Common/catalog/TempTables.h"

#include <cerrno>
#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace
{
// The phrase failed to build: a type, operator or value count its field
// cannot take.
constexpr int kPhraseRefused = 1040;

// Describes a column that a phrase may name directly instead of by field id. The column text goes
// into the condition as it stands, and the join flags are added to the search so that the tables
// it refers to are joined.
struct PseudoColumn
{
    const char* name;
    int dataType;
    const char* column;
    int joinFlags;
    int size;
};
const PseudoColumn kPseudoColumns[] = {
    {"CRC", FV_INTEGER, "CRC", 0, 0},
    {"NAME", FV_STRING, "NAME", 0, 260},
    {"FolderID", FV_ID, "FOLDER_ID", 0, 0},
    {"AssetID", FV_ID, "ASSET_ID", 0, 0},
    {"FileTypeID", FV_ID, "FILE_TP_ID", CDBSearch::JOIN_FILE_TYPE, 0},
    {"SortOrder", FV_INTEGER, "SORT_ORDER", 0, 0},
    {"AssetTypeID", FV_ID, "JoinAssetTypeFileType->ASST_TP_ID",
     CDBSearch::JOIN_FILE_TYPE | CDBSearch::JOIN_ASSET_TYPE, 0},
};

std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Formats in two passes: the first only measures, the second writes. The first pass uses up its
// argument list, hence the copy. The size plus one leaves room for the terminating null, which
// lands on the string's own terminator. A formatting error gives an empty string.
std::string Printf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(std::size_t(n > 0 ? n : 0), '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, args);
    va_end(args);
    return text;
}

// The terms joined as "(" t1 ".OR." t2 ... ")".
std::string JoinList(const std::vector<std::string>& terms, const char* joiner)
{
    std::string text = "(";
    for (std::size_t i = 0; i < terms.size(); ++i)
    {
        if (i)
            text += joiner;
        text += terms[i];
    }
    return text + ")";
}

// A value read as a number and written back in the engine's number form;
// false for anything else (so that no other text reaches the expression).
bool EngineNumber(const CString& value, std::string& number)
{
    std::string text = Narrow(value.GetString());
    const std::size_t first = text.find_first_not_of(" \t");
    const std::size_t last = text.find_last_not_of(" \t");
    if (first == std::string::npos)
        return false;
    text = text.substr(first, last - first + 1);
    // Digits with an optional sign and one decimal point: no exponent, no
    // hexadecimal, no words.
    std::size_t i = (text[0] == '-' || text[0] == '+') ? 1 : 0;
    // The count of digits refuses a lone sign or point, and the count of points refuses 1.2.3.
    // Forms such as 5. and .5 pass.
    std::size_t digits = 0, points = 0;
    for (std::size_t k = i; k < text.size(); ++k)
    {
        if (text[k] >= '0' && text[k] <= '9')
            ++digits;
        else if (text[k] == '.')
            ++points;
        else
            return false;
    }
    if (digits == 0 || points > 1)
        return false;
    if (points == 0)
    {
        // Whole numbers go through a 64-bit integer, so large ids keep all their digits, which a
        // double would not: +007 becomes 7. strtoll reports overflow only through errno and does
        // not reset it, so it is cleared first; 9223372036854775808 is refused.
        errno = 0;
        const long long whole = std::strtoll(text.c_str(), nullptr, 10);
        if (errno == ERANGE)
            return false;
        number = std::to_string(whole);
        return true;
    }
    // A long enough row of digits overflows to infinity, which has no number form for the
    // expression.
    const double real = std::strtod(text.c_str(), nullptr);
    if (!std::isfinite(real))
        return false;
    number = Printf("%.15f", real);
    // The text has a decimal point at this stage, so only zeros of the fraction are stripped: 2.50
    // is printed as 2.500000000000000 and becomes 2.5, while 100.0 becomes 100. and then loses its
    // point, not its zeros.
    number.erase(number.find_last_not_of('0') + 1);
    if (!number.empty() && number.back() == '.')
        number.pop_back();
    // Reached by -0.0 and by negative values too small for fifteen decimals.
    if (number == "-0")
        number = "0";
    return true;
}

// Case is ignored but blanks are not trimmed, so the word with a blank in front is no open end and
// is then refused as a number.
bool IsNullWord(const CString& value)
{
    CString upper = value;
    upper.MakeUpper();
    return upper == CString(u"NULL");
}
} // namespace

struct CDBSearch::PhraseField
{
    std::string column; // with the side table's alias in front
    int dataType = 0;
    int size = 0;
    INT64 fieldID = 0;
};

// Tries the fixed names first and then reads the text as a field id. Besides filling the field it
// changes the search: it adds join flags or registers the side table that the column text depends
// on.
int CDBSearch::ResolvePhraseField(const CDBQueryPhraseRec& phrase, PhraseField& field)
{
    for (const PseudoColumn& pseudo : kPseudoColumns)
        if (strcasecmp(phrase.column.c_str(), pseudo.name) == 0)
        {
            field.column = pseudo.column;
            field.dataType = pseudo.dataType;
            field.size = pseudo.size;
            joinFlags |= pseudo.joinFlags;
            return DB_OK;
        }
    const std::string& text = phrase.column;
    // Digits only, so a sign or a blank is refused before strtoll could accept it. Id 0 is refused
    // below.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return DB_BAD_ARGUMENT;
    errno = 0;
    const INT64 id = std::strtoll(text.c_str(), nullptr, 10);
    if (id == 0 || errno == ERANGE)
        return DB_BAD_ARGUMENT;
    CDBFieldSetFieldRec record;
    if (const int status = core->GetFieldSetInterface()->GetFieldSetFieldInfo(id, &record); status != DB_OK)
        return status;
    field.dataType = record.DATA_TYPE;
    field.size = record.SIZE;
    field.fieldID = record.FLD_SET_ID;
    std::string prefix;
    // A multi-lookup field needs no column text, because BuildLookupPhrase works from the field id
    // and temporary tables.
    if (record.FS_TABL_ID != 0 && record.DATA_TYPE != FV_MULTI_LOOKUP)
    {
        CDBSubTableBase* side = assets->GetSideTable(record.FS_TABL_ID);
        if (!side)
            return DB_TABLE_MISSING;
        // The map is keyed by table id, so several phrases on fields of one side table register it
        // once.
        sideTables[record.FS_TABL_ID] = side;
        prefix = std::string(side->Alias()) + "->";
    }
    field.column = prefix + record.COL_NAME;
    return DB_OK;
}

// Finds the field and hands the phrase to the builder for its data type. Lookup phrases succeed
// with an empty condition, since their effect lies in the temporary tables, so a caller must not
// take empty text for a failure. The phrase is not const because the string and memo builders turn
// its values to upper case.
int CDBSearch::BuildPhraseCondition(CDBQueryPhraseRec& phrase, std::string& condition)
{
    condition.clear();
    PhraseField field;
    if (const int status = ResolvePhraseField(phrase, field); status != DB_OK)
        return status;
    const std::string& column = field.column;
    switch (field.dataType)
    {
    case FV_BOOLEAN:
        if (phrase.oper == QPO_EQUALS || phrase.oper == QPO_NOT_EQUALS)
        {
            // The operator alone decides and the phrase's values are not read. Not-equal tests for
            // -1, so a stored value that is neither 1 nor -1 matches neither condition.
            condition = Printf("(%s = %d)", column.c_str(), phrase.oper == QPO_EQUALS ? 1 : -1);
            return DB_OK;
        }
        return kPhraseRefused;
    case FV_DATETIME: {
        // Dates come from the phrase's two bounds, not from its value list. An end that the
        // operator does not set stays default-constructed.
        CDBTimestamp start, end;
        switch (phrase.oper)
        {
        case QPO_AT_MOST: end = phrase.firstBound; break;
        case QPO_AT_LEAST: start = phrase.firstBound; break;
        case QPO_BETWEEN:
            start = phrase.firstBound;
            end = phrase.secondBound;
            break;
        default: return kPhraseRefused;
        }
        MakeDateRangeFilter(column.c_str(), start, end, condition);
        return DB_OK;
    }
    // The pad width is twice the field size: NAME with size 260 is padded to 520.
    case FV_STRING: return BuildStringCondition(phrase, column, field.size * 2, condition);
    case FV_MEMO: return BuildMemoCondition(phrase, column, condition);
    case FV_MULTI_LOOKUP:
    case FV_MULTI_STRING: return BuildLookupPhrase(phrase, field.fieldID);
    case FV_INTEGER:
    case FV_ID:
    case FV_DOUBLE:
    case FV_SINGLE_LOOKUP:
    case FV_RATIONAL: return BuildNumberCondition(phrase, column, condition);
    default: return kPhraseRefused;
    }
}

int CDBSearch::BuildNumberCondition(const CDBQueryPhraseRec& phrase, const std::string& column, std::string& out)
{
    const int count = phrase.GetValueCount();
    std::vector<std::string> numbers;
    for (int i = 1; i <= count; ++i)
    {
        // Phrase values are numbered from 1, the vector from 0.
        const CString value = phrase.GetValue(i);
        std::string number;
        // Only the between operator takes the open end "NULL".
        if (phrase.oper == QPO_BETWEEN && IsNullWord(value))
            number = "NULL";
        else if (!EngineNumber(value, number))
            return kPhraseRefused;
        numbers.push_back(number);
    }
    const char* c = column.c_str();
    auto single = [&](const char* op) {
        if (count != 1)
            return kPhraseRefused;
        out = Printf("(%s %s %s)", c, op, numbers[0].c_str());
        // The cast gives both returns the type int, which the deduced return type of the lambda
        // requires.
        return int(DB_OK);
    };
    std::vector<std::string> terms;
    switch (phrase.oper)
    {
    case QPO_EQUALS:
    case QPO_ONE_OF:
        // Several values mean any of them: 3 and 7 on CRC give ((CRC = 3).OR.(CRC = 7)).
        for (const std::string& n : numbers)
            terms.push_back(Printf("(%s = %s)", c, n.c_str()));
        out = JoinList(terms, ".OR.");
        return DB_OK;
    case QPO_NOT_EQUALS:
        // The terms need .AND. here: joined by .OR., two different values would let every number
        // through.
        for (const std::string& n : numbers)
            terms.push_back(Printf("(%s <> %s)", c, n.c_str()));
        out = JoinList(terms, ".AND.");
        return DB_OK;
    case QPO_LESS: return single("<");
    case QPO_AT_MOST: return single("<=");
    case QPO_GREATER: return single(">");
    case QPO_AT_LEAST: return single(">=");
    case QPO_BETWEEN:
        // Values are read as pairs of low and high, so none or an odd count is refused. On CRC the
        // values 1, 5, 10, NULL give (((CRC >= 1) .AND. (CRC <= 5)).OR.(CRC >= 10)).
        if (count < 2 || count % 2)
            return kPhraseRefused;
        for (int i = 0; i < count; i += 2)
        {
            const std::string& low = numbers[std::size_t(i)];
            const std::string& high = numbers[std::size_t(i) + 1];
            // A pair open at both ends would set no bound at all.
            if (low == "NULL" && high == "NULL")
                return kPhraseRefused;
            if (low == "NULL")
                terms.push_back(Printf("(%s <= %s)", c, high.c_str()));
            else if (high == "NULL")
                terms.push_back(Printf("(%s >= %s)", c, low.c_str()));
            else
                terms.push_back(Printf("((%s >= %s) .AND. (%s <= %s))", c, low.c_str(), c, high.c_str()));
        }
        out = JoinList(terms, ".OR.");
        return DB_OK;
    default: return kPhraseRefused;
    }
}

int CDBSearch::BuildStringCondition(CDBQueryPhraseRec& phrase, const std::string& column, int width, std::string& out)
{
    // The values are raised to upper case in the phrase itself and the column through UPPER, so
    // the comparison ignores case. It must happen before the literals are made.
    phrase.MakeValuesUpper();
    const int count = phrase.GetValueCount();
    std::vector<std::string> literals;
    bool anyEmpty = false;
    for (int i = 1; i <= count; ++i)
    {
        const CString value = phrase.GetValue(i);
        anyEmpty = anyEmpty || value.IsEmpty();
        literals.push_back(QuoteLiteral(value.GetString()));
    }
    const char* c = column.c_str();
    // Operators of one value; "less than" and "at most" need a non-empty one.
    auto single = [&](const char* op, bool nonEmpty) {
        if (count != 1 || (nonEmpty && anyEmpty))
            return kPhraseRefused;
        out = Printf("(UPPER(%s) %s PADR(%s,%d))", c, op, literals[0].c_str(), width);
        return int(DB_OK);
    };
    std::vector<std::string> terms;
    switch (phrase.oper)
    {
    case QPO_EQUALS:
    case QPO_ONE_OF:
        for (const std::string& l : literals)
            terms.push_back(Printf("(UPPER(%s) = PADR(%s,%d))", c, l.c_str(), width));
        out = JoinList(terms, ".OR.");
        return DB_OK;
    case QPO_NOT_EQUALS:
        for (const std::string& l : literals)
            terms.push_back(Printf("(UPPER(%s) <> PADR(%s,%d))", c, l.c_str(), width));
        out = JoinList(terms, ".AND.");
        return DB_OK;
    case QPO_LESS: return single("<", true);
    case QPO_AT_MOST: return single("<=", true);
    case QPO_GREATER: return single(">", false);
    case QPO_AT_LEAST: return single(">=", false);
    case QPO_BETWEEN:
        // Unlike for numbers, exactly one pair is taken, and the word NULL is ordinary text here,
        // not an open end.
        if (count != 2)
            return kPhraseRefused;
        out = Printf("((UPPER(%s) >= PADR(%s,%d)) .AND. (UPPER(%s) <= PADR(%s,%d)))", c, literals[0].c_str(), width, c,
                     literals[1].c_str(), width);
        return DB_OK;
    case QPO_CONTAINS:
    case QPO_EXACTLY_ONE:
        if (anyEmpty)
            return kPhraseRefused;
        // Contains looks for the literal inside the column with the $ operator, whose left side is
        // the text sought. The other operator compares with the literal unpadded, unlike
        // QPO_EQUALS.
        for (const std::string& l : literals)
            terms.push_back(phrase.oper == QPO_CONTAINS ? Printf("(%s $ UPPER(%s))", l.c_str(), c)
                                                        : Printf("(UPPER(%s) = %s)", c, l.c_str()));
        out = JoinList(terms, ".OR.");
        return DB_OK;
    default: return kPhraseRefused;
    }
}

int CDBSearch::BuildMemoCondition(CDBQueryPhraseRec& phrase, const std::string& column, std::string& out)
{
    phrase.MakeValuesUpper();
    const int count = phrase.GetValueCount();
    std::vector<CString> values;
    bool anyEmpty = false;
    for (int i = 1; i <= count; ++i)
    {
        values.push_back(phrase.GetValue(i));
        anyEmpty = anyEmpty || values.back().IsEmpty();
    }
    const char* c = column.c_str();
    std::vector<std::string> terms;
    // The memo's whole text compares with the value followed by U+0004, so
    // that trailing text of the memo cannot pass for the value.
    auto withEnd = [](const CString& value) {
        std::u16string text = value.GetString();
        text += kPhraseValueSeparator;
        return QuoteLiteral(text.c_str());
    };
    switch (phrase.oper)
    {
    case QPO_EQUALS:
    case QPO_ONE_OF:
    case QPO_NOT_EQUALS: {
        const bool equal = phrase.oper != QPO_NOT_EQUALS;
        // The separator is added to the column as well as to the value, or the two could never be
        // equal. An empty value is allowed: it becomes the separator alone and so matches an empty
        // memo.
        for (const CString& v : values)
            terms.push_back(Printf("(UPPER(%s)+'\x04' %s UPPER(%s))", c, equal ? "=" : "<>", withEnd(v).c_str()));
        out = JoinList(terms, equal ? ".OR." : ".AND.");
        return DB_OK;
    }
    case QPO_CONTAINS:
        if (anyEmpty)
            return kPhraseRefused;
        for (const CString& v : values)
            terms.push_back(Printf("(UPPER(%s) $ UPPER(%s))", QuoteLiteral(v.GetString()).c_str(), c));
        out = JoinList(terms, ".OR.");
        return DB_OK;
    case QPO_EXACTLY_ONE:
        if (anyEmpty)
            return kPhraseRefused;
        for (const CString& v : values)
            terms.push_back(Printf("(UPPER(%s) = UPPER(%s))", c, QuoteLiteral(v.GetString()).c_str()));
        out = terms.size() == 1 ? terms[0] : JoinList(terms, ".OR.");
        return DB_OK;
    // Memos have no ordering operators, so less, greater and between end here.
    default: return kPhraseRefused;
    }
}

// Adds no text to the condition. The wanted items go as pairs of field and item into two temporary
// tables: one shared by the lookup phrases of the search, and one of this phrase alone that
// carries its match mode.
int CDBSearch::BuildLookupPhrase(const CDBQueryPhraseRec& phrase, INT64 fieldID)
{
    if (phrase.oper != QPO_ONE_OF && phrase.oper != QPO_ALL_OF)
        return kPhraseRefused;
    joinFlags |= JOIN_LOOKUP_VALUES;
    if (!sharedLookup)
    {
        auto table = std::make_unique<CDBTempLVITable>(core);
        if (const int status = table->Create(); status != DB_OK)
            return status;
        // Stored only after Create has succeeded, so a failed table is not kept and a later phrase
        // tries again.
        sharedLookup = std::move(table);
    }
    auto own = std::make_unique<CDBTempLVITable>(core);
    if (const int status = own->Create(); status != DB_OK)
        return status;
    own->SetMatchMode(phrase.oper == QPO_ALL_OF ? CDBTempLVITable::MATCH_ALL : CDBTempLVITable::MATCH_ANY);
    CDBTempLVITable* table = own.get();
    // The unique pointer lets go only after Add has accepted the table; if Add refuses, it still
    // frees it. The plain pointer taken above stays usable for filling the table.
    if (!phraseLookups.Add(own.get()))
        return DB_DUPLICATE_KEY;
    own.release();
    int status = DB_OK;
    for (int i = 1; i <= phrase.GetValueCount(); ++i)
    {
        std::string number;
        INT64 item = 0;
        // The point is looked for in the rewritten number, so 12.0 passes as 12 while 12.5 leaves
        // the item at 0.
        if (EngineNumber(phrase.GetValue(i), number) && number.find('.') == std::string::npos)
            item = std::strtoll(number.c_str(), nullptr, 10);
        if (item <= 0)
        {
            status = kPhraseRefused;
            continue;
        }
        // Each item goes into both tables, the shared one first, and an engine failure in either
        // ends the phrase at once.
        status = sharedLookup->AddPair(fieldID, item);
        if (status == DB_OK)
            status = table->AddPair(fieldID, item);
        if (status != DB_OK)
            return status;
    }
    return status;
}
