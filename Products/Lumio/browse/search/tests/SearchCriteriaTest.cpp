// The advanced search's criteria over metadata fields of each data type: a
// table of the phrases each class and operator sends (column, operator,
// values, time bounds), their saved forms and the criteria loaded back from
// them, ranges put in order, the numbers a user types (messages 1370 and
// 1371, a number past the 32-bit range included) and the value texts.
#include "Products/Lumio/browse/search/SearchCriteria.h"

#include "Common/metadata/MetadataField.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Time.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/app/tests/OptionsTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace search_criteria_test
{
// The catalog's column of every test field: query id 0x1_0000_1234.
constexpr DWORD kQueryLow = 0x1234;
// 0x1234 written in decimal. The high half of the query id, 1, does not show in the column.
const char16_t* const kColumn = u"4660";

// Every field gets the same query id whatever its tag, so one expected column serves all cases.
// The tag still matters, because the rating's tag brings rules of its own.
std::unique_ptr<MetadataField> Field(int tag, int dataType)
{
    auto field = std::make_unique<MetadataField>(tag, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    field->SetDataType(dataType);
    field->SetQueryId(kQueryLow, 1);
    return field;
}

// The phrase as "oper:values" with the separator shown as "|", and its
// bounds as "YYYY-MM-DD hh:mm:ss" (empty when zero).
struct Sent
{
    bool made = false;
    std::string column;
    int oper = 0;
    std::u16string values;
    std::string first, second;
};
std::string Bound(const CDBTimestamp& t)
{
    // Zero stands for a bound that was not set, and is caught before the conversion so that it
    // does not turn into some calendar date.
    if (t.value == 0)
        return "";
    SYSTEMTIME s{};
    t.ToSystemTime(s);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", s.wYear, s.wMonth, s.wDay, s.wHour, s.wMinute,
                  s.wSecond);
    return text;
}
// Builds the phrase into a fresh record each time, so nothing is carried over from an earlier
// criterion. The criterion itself is const and can be sent again, which the round trips rely on.
Sent Send(const CSearchProperty& criterion)
{
    CDBQueryPhraseRec phrase;
    Sent sent;
    sent.made = criterion.BuildQueryPhrase(phrase) != FALSE;
    sent.column = phrase.column;
    sent.oper = phrase.oper;
    // A null text is taken as empty, since a string cannot be made from a null pointer.
    sent.values = phrase.values.GetString() ? phrase.values.GetString() : u"";
    for (char16_t& c : sent.values)
        if (c == kPhraseValueSeparator)
            c = u'|';
    sent.first = Bound(phrase.firstBound);
    sent.second = Bound(phrase.secondBound);
    return sent;
}

// Without a time this is midnight, the start of the day; an end of day has to be spelled out as
// 23, 59, 59.
COleDateTime At(int y, int m, int d, int h = 0, int mi = 0, int s = 0) { return COleDateTime(y, m, d, h, mi, s); }

// Catches the message boxes that a refused number brings up, so that the tests run without anybody
// to answer them and can compare the texts shown.
class SearchCriteria : public optionstest::OptionsTest
{
protected:
    void SetUp() override
    {
        OptionsTest::SetUp();
        win::test::InitGui();
        // Each box is answered with OK at once and its text kept in asked. The answerer holds a
        // pointer to this fixture, so it must not stay installed after the test.
        previous = win::SetMessageBoxAnswerer([this](const win::MessageBoxRequest& box) {
            asked.push_back(box.text);
            return IDOK;
        });
    }
    void TearDown() override
    {
        // Puts the earlier answerer back while the fixture still exists, since the one installed
        // in SetUp writes into its asked list.
        win::SetMessageBoxAnswerer(previous);
        OptionsTest::TearDown();
    }
    // A text of the program's language file (one that is there).
    static std::u16string Text(UINT id)
    {
        // Zeroed first, so a text that fails to load comes back empty, and the failure is reported
        // with its id.
        WCHAR buffer[512] = {};
        EXPECT_GT(LoadStringW(AfxGetResourceHandle(), id, buffer, 512), 0) << "text " << id;
        return buffer;
    }
    std::vector<std::u16string> asked;
    win::MessageBoxAnswerer previous;
};

// Each case makes a criterion, sends it and compares the phrase. The helpers below keep the cases
// to one line by setting the operator and both ends directly, past the checks made on typed text.
TEST_F(SearchCriteria, sendOnePhrasePerClassAndOperatorWithTheUsersTextOnlyAsValues)
{
    const auto rating = Field(CSearchProperty::kTagRating, 0);
    const auto count = Field(40, 0);
    const auto real = Field(41, 2);
    const auto yesNo = Field(42, 3);
    const auto date = Field(76, 4);
    const auto text = Field(5, 5);
    const auto list = Field(43, 9);
    const auto fraction = Field(44, 10);
    struct Case
    {
        const char* name;
        // A function and not a finished criterion, so each one is made only when its case runs, on
        // fields that live to the end of the test.
        std::function<std::unique_ptr<CSearchProperty>()> make;
        bool made;
        // The operator as the number sent: 1 equals, 3 less, 4 at most, 5 greater, 6 at least, 7
        // between, 8 one of, 9 all of, 10 contains. It can differ from the one set on the
        // criterion, as the rating cases show.
        int oper;
        std::u16string values;
        std::string first = "", second = "";
    };
    // Takes the field as an argument because the rating and a plain integer differ: below 1 sends
    // "equals 0" for the first and "less than 1" for the second.
    const auto integer = [](const MetadataField* f, typQueryPhraseOper op, int low, int high = 0) {
        auto c = std::make_unique<CIntSearchProperty>(nullptr, f, nullptr);
        c->SetOperator(op);
        c->low = low;
        c->high = high;
        return c;
    };
    const auto decimal = [&](typQueryPhraseOper op, double low, double high = 0) {
        auto c = std::make_unique<CDoubleSearchProperty>(nullptr, real.get(), nullptr);
        c->SetOperator(op);
        c->low = low;
        c->high = high;
        return c;
    };
    // Each end is a numerator and a denominator, but the phrase gets the quotient with six
    // decimals: 3/4 goes out as 0.750000. If an end in use has the denominator 0, no phrase is
    // made.
    const auto ratio = [&](typQueryPhraseOper op, SavedSearchRational low, SavedSearchRational high = {}) {
        auto c = std::make_unique<CRationalSearchProperty>(nullptr, fraction.get(), nullptr);
        c->SetOperator(op);
        c->low = low;
        c->high = high;
        return c;
    };
    // The text is kept as typed and cut into words only on sending, and only if the operator works
    // on words: "one of" cuts it up, "contains" sends it whole.
    const auto words = [&](typQueryPhraseOper op, const char16_t* typed) {
        auto c = std::make_unique<CStringSearchProperty>(nullptr, text.get(), nullptr);
        c->SetOperator(op);
        c->text = typed;
        return c;
    };
    // Always sets both ends, and the operator picks which are sent. "At least" sends low and "at
    // most" sends high, each as the first bound; only "between" fills the second. The value text
    // stays empty for dates.
    const auto days = [&](typQueryPhraseOper op, COleDateTime low, COleDateTime high) {
        auto c = std::make_unique<CDateSearchProperty>(nullptr, date.get(), nullptr);
        c->SetOperator(op);
        c->low = low;
        c->high = high;
        return c;
    };
    // The rating rows turn on 0 meaning unrated. "At most 3" and "below 4" both become 1|3, so
    // unrated items stay out; "at most 1" shrinks from a range to "equals 1"; "below 1" can only
    // mean the unrated, so it sends "equals 0". Below 0 nothing is left to adjust and the plain
    // "less than" is sent.
    const Case cases[] = {
        {"rating below 1: the unrated alone", [&] { return integer(rating.get(), QPO_LESS, 1); }, true, 1, u"0"},
        {"rating at most 1", [&] { return integer(rating.get(), QPO_AT_MOST, 1); }, true, 1, u"1"},
        {"rating at most 3: from 1", [&] { return integer(rating.get(), QPO_AT_MOST, 3); }, true, 7, u"1|3"},
        {"rating below 4: from 1 to 3", [&] { return integer(rating.get(), QPO_LESS, 4); }, true, 7, u"1|3"},
        {"rating below 0: the general rule", [&] { return integer(rating.get(), QPO_LESS, 0); }, true, 3, u"0"},
        {"another field below 1", [&] { return integer(count.get(), QPO_LESS, 1); }, true, 3, u"1"},
        {"an integer range", [&] { return integer(count.get(), QPO_BETWEEN, -2, 9); }, true, 7, u"-2|9"},
        {"a real", [&] { return decimal(QPO_EQUALS, 2.5); }, true, 1, u"2.500000"},
        {"a real range", [&] { return decimal(QPO_BETWEEN, 1.5, 2.25); }, true, 7, u"1.500000|2.250000"},
        {"a fraction", [&] { return ratio(QPO_GREATER, {3, 4}); }, true, 5, u"0.750000"},
        {"a fraction range", [&] { return ratio(QPO_BETWEEN, {1, 8}, {1, 2}); }, true, 7, u"0.125000|0.500000"},
        {"a fraction without denominator", [&] { return ratio(QPO_EQUALS, {3, 0}); }, false, 0, u""},
        {"a fraction range whose end has none", [&] { return ratio(QPO_BETWEEN, {1, 8}, {1, 0}); }, false, 0, u""},
        {"yes", [&] { return std::make_unique<CBooleanSearchProperty>(nullptr, yesNo.get(), nullptr); }, true, 1, u""},
        {"no",
         [&] {
             auto c = std::make_unique<CBooleanSearchProperty>(nullptr, yesNo.get(), nullptr);
             // The criterion starts out as yes, which is why the case before sets nothing. No is
             // sent through the operator, 2 in place of 1, and the values stay empty both times.
             c->value = FALSE;
             return c;
         },
         true, 2, u""},
        {"any of the words, a quoted pair as one",
         [&] { return words(QPO_ONE_OF, u"red, \"light blue\";green"); }, true, 8, u"red|light blue|green"},
        {"words with quotes, brackets, operators and percent signs stay values",
         [&] { return words(QPO_ONE_OF, u"it's (a) .OR. 100%"); }, true, 8, u"it's|(a)|.OR.|100%"},
        {"contains: the whole text", [&] { return words(QPO_CONTAINS, u"two words"); }, true, 10, u"two words"},
        {"an unclosed quote stays", [&] { return words(QPO_ONE_OF, u"\"open end"); }, true, 8, u"\"open|end"},
        {"list items, all of them",
         [&] {
             auto c = std::make_unique<CListSearchProperty>(nullptr, list.get(), nullptr);
             c->SetOperator(QPO_ALL_OF);
             // List items are sent by their numbers, in the order held here, with the same
             // separator as words.
             c->items = {4, 9};
             return c;
         },
         true, 9, u"4|9"},
        {"from a day", [&] { return days(QPO_AT_LEAST, At(2008, 2, 25), At(2008, 3, 3, 23, 59, 59)); }, true, 6, u"",
         "2008-02-25 00:00:00", ""},
        {"up to a day: its end", [&] { return days(QPO_AT_MOST, At(2008, 2, 25), At(2008, 3, 3, 23, 59, 59)); }, true,
         4, u"", "2008-03-03 23:59:59", ""},
        {"between two days", [&] { return days(QPO_BETWEEN, At(2008, 2, 25), At(2008, 3, 3, 23, 59, 59)); }, true, 7,
         u"", "2008-02-25 00:00:00", "2008-03-03 23:59:59"},
        {"an invalid start: a zero bound",
         [&] {
             COleDateTime invalid;
             // The phrase is still made with its operator; only the bound is left at zero, which
             // Bound shows as an empty text.
             invalid.SetStatus(COleDateTime::invalid);
             return days(QPO_AT_LEAST, invalid, At(2008, 3, 3));
         },
         true, 6, u"", "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The criterion is a temporary that lives until the end of this statement, long enough
        // because Sent holds copies only.
        const Sent sent = Send(*c.make());
        EXPECT_EQ(sent.made, c.made);
        if (!c.made)
            continue;
        EXPECT_EQ(sent.column, "4660");
        EXPECT_EQ(sent.oper, c.oper);
        EXPECT_EQ(sent.values, c.values);
        EXPECT_EQ(sent.first, c.first);
        EXPECT_EQ(sent.second, c.second);
    }
    EXPECT_EQ(std::u16string(kColumn), u"4660");
}

// A criterion is saved, written to bytes, read again and loaded into a second one. Both are then
// sent, since what counts is that they ask the catalog the same thing.
TEST_F(SearchCriteria, comeBackFromTheirSavedFormsAndRefuseAnotherValueType)
{
    const auto rating = Field(CSearchProperty::kTagRating, 0);
    const auto yesNo = Field(42, 3);
    const auto date = Field(76, 4);
    const auto text = Field(5, 5);
    const auto fraction = Field(44, 10);
    // Gives back whether loading worked, together with the saved form as first made, not the copy
    // read from the bytes. A criterion with nothing to save ends early with false and null.
    const auto roundTrip = [](const CSearchProperty& from, CSearchProperty& into) {
        std::unique_ptr<SavedSearchAdvBase> saved = from.CreateSavedCriterion();
        if (!saved)
            return std::make_pair(false, std::unique_ptr<SavedSearchAdvBase>());
        // Through the file's bytes too.
        SavedSearch search;
        // The search takes ownership of its criteria, so it gets a clone; the original is still
        // needed for the return value.
        search.criteria.push_back(saved->Clone());
        std::vector<BYTE> bytes;
        EXPECT_TRUE(WriteSavedSearchBytes(search, bytes));
        SavedSearch read;
        EXPECT_TRUE(ReadSavedSearchBytes(bytes.data(), bytes.size(), read));
        EXPECT_EQ(read.criteria.size(), 1u);
        // The check above does not stop the test, because ASSERT cannot be used in a lambda that
        // returns a value. The test for empty therefore guards the index.
        const bool loaded = !read.criteria.empty() && into.LoadSavedCriterion(*read.criteria[0]);
        return std::make_pair(loaded, std::move(saved));
    };
    {
        SCOPED_TRACE("the rating below 1: saved as equals 0");
        CIntSearchProperty below(nullptr, rating.get(), nullptr), back(nullptr, rating.get(), nullptr);
        below.SetOperator(QPO_LESS);
        // Below 1 is already turned into "equals 0" in the saved form. Loaded back it is an
        // ordinary equals, and it sends the same phrase as the original.
        below.low = 1;
        auto [loaded, saved] = roundTrip(below, back);
        ASSERT_TRUE(loaded);
        EXPECT_EQ(saved->oper, QPO_EQUALS);
        // The cast is not checked at run time. It holds because the integer criterion saves itself
        // as an unsigned one.
        EXPECT_EQ(static_cast<SavedUnsignedCriterion*>(saved.get())->values, std::vector<uint32_t>{0});
        EXPECT_EQ(Send(back).values, Send(below).values);
        EXPECT_EQ(Send(back).oper, 1);
    }
    {
        SCOPED_TRACE("four words where three were typed");
        CStringSearchProperty typed(nullptr, text.get(), nullptr), back(nullptr, text.get(), nullptr);
        typed.SetOperator(QPO_ONE_OF);
        typed.text = u"red, \"light blue\";green";
        ASSERT_TRUE(roundTrip(typed, back).first);
        // The quotes do not survive saving. The words come back joined by blanks, so "light blue"
        // is cut in two the next time and three values become four.
        EXPECT_EQ(std::u16string(back.text.GetString()), u"red light blue green");
        EXPECT_EQ(Send(back).values, u"red|light|blue|green");
        CStringSearchProperty blank(nullptr, text.get(), nullptr);
        EXPECT_EQ(blank.CreateSavedCriterion(), nullptr) << "no words: nothing to save";
    }
    {
        SCOPED_TRACE("a date range");
        CDateSearchProperty range(nullptr, date.get(), nullptr), back(nullptr, date.get(), nullptr);
        range.SetOperator(QPO_BETWEEN);
        range.low = At(2008, 2, 25, 8, 30);
        range.high = At(2008, 3, 3, 23, 59, 59);
        ASSERT_TRUE(roundTrip(range, back).first);
        EXPECT_EQ(Send(back).first, "2008-02-25 08:30:00");
        EXPECT_EQ(Send(back).second, "2008-03-03 23:59:59");
        CDateSearchProperty upTo(nullptr, date.get(), nullptr), upToBack(nullptr, date.get(), nullptr);
        upTo.SetOperator(QPO_AT_MOST);
        // Only the end matters for "at most". It has to come back into high, because that is the
        // end this operator sends; a value put into low would never be seen.
        upTo.high = At(2009, 1, 1, 12);
        ASSERT_TRUE(roundTrip(upTo, upToBack).first);
        EXPECT_EQ(Send(upToBack).first, "2009-01-01 12:00:00") << "the end comes back as the end";
    }
    {
        SCOPED_TRACE("no stays no");
        CBooleanSearchProperty no(nullptr, yesNo.get(), nullptr), back(nullptr, yesNo.get(), nullptr);
        // The second criterion starts as yes, so a load that did nothing would show up here.
        no.value = FALSE;
        ASSERT_TRUE(roundTrip(no, back).first);
        EXPECT_EQ(back.value, FALSE);
        EXPECT_EQ(Send(back).oper, 2);
    }
    {
        SCOPED_TRACE("a fraction range without its end saves nothing");
        CRationalSearchProperty open(nullptr, fraction.get(), nullptr);
        open.SetOperator(QPO_BETWEEN);
        // The end is left as it starts, without a denominator. One good end is not enough for a
        // range, so there is no saved form at all.
        open.low = {1, 8};
        EXPECT_EQ(open.CreateSavedCriterion(), nullptr);
    }
    {
        SCOPED_TRACE("another value type, or an operator it does not offer, is refused");
        CIntSearchProperty count(nullptr, rating.get(), nullptr);
        // A value other than the loaded ones, to show that a refused load changes neither the
        // number nor the operator.
        count.low = 2;
        SavedRealCriterion real(21, QPO_EQUALS, kSavedReal);
        real.values = {4.0};
        EXPECT_FALSE(count.LoadSavedCriterion(real));
        // The value type is right this time, but "contains" is not among the operators of an
        // integer criterion.
        SavedUnsignedCriterion odd(21, QPO_CONTAINS, kSavedUnsigned);
        odd.values = {4};
        EXPECT_FALSE(count.LoadSavedCriterion(odd));
        EXPECT_EQ(count.low, 2);
        EXPECT_EQ(count.GetOperator(), QPO_EQUALS);
    }
}

// Typed text goes through SetValueFromText, whose second argument picks the end: FALSE for low,
// TRUE for high. Values written straight into the members skip its checks, and NormalizeRange then
// has to put the range in order.
TEST_F(SearchCriteria, checkTheNumbersTypedAndKeepRangesInOrder)
{
    const auto rating = Field(CSearchProperty::kTagRating, 0);
    const auto count = Field(40, 0);
    const auto real = Field(41, 2);
    struct Case
    {
        const char16_t* typed;
        bool onRating;
        bool accepted;
        // Every case starts from 7, so a 7 here means that the refused text left the value alone.
        int value; // low afterwards
        UINT message;
    };
    // An empty text and a lone minus count as 0 without a message, and 1.9 loses its fraction and
    // becomes 1. 2147483647 is the largest number that fits and passes, while -2147483649 is one
    // below the smallest and is refused. 6 is refused with a message of its own, but only on the
    // rating field, where 5 is the highest.
    const Case cases[] = {
        {u"-", false, true, 0, 0},
        {u"", false, true, 0, 0},
        {u"1.9", false, true, 1, 0},
        {u"-12", false, true, -12, 0},
        {u"1.2.3", false, false, 7, CSearchProperty::kTextNotANumber},
        {u"12a", false, false, 7, CSearchProperty::kTextNotANumber},
        {u"99999999999", false, false, 7, CSearchProperty::kTextNotANumber},
        {u"2147483647", false, true, 2147483647, 0},
        {u"-2147483649", false, false, 7, CSearchProperty::kTextNotANumber},
        {u"6", true, false, 7, CSearchProperty::kTextRatingRange},
        {u"5", true, true, 5, 0},
    };
    for (const Case& c : cases)
    {
        // Narrows character by character, which is enough because all the texts typed here are
        // plain ASCII.
        SCOPED_TRACE(std::string(c.typed, c.typed + std::char_traits<char16_t>::length(c.typed)));
        asked.clear();
        CIntSearchProperty criterion(nullptr, c.onRating ? rating.get() : count.get(), nullptr);
        criterion.low = 7;
        EXPECT_EQ(criterion.SetValueFromText(c.typed, FALSE) != FALSE, c.accepted);
        EXPECT_EQ(criterion.low, c.value);
        // Stops the test on a mismatch, since asked[0] is read next.
        ASSERT_EQ(asked.size(), c.message ? 1u : 0u);
        if (c.message)
        {
            EXPECT_EQ(asked[0], Text(c.message));
        }
    }
    // A range end that would cross the other is refused without a message.
    asked.clear();
    CIntSearchProperty range(nullptr, count.get(), nullptr);
    range.SetOperator(QPO_BETWEEN);
    range.low = 3;
    range.high = 8;
    // With the range at 3 to 8, a low of 9 would pass the high end and a high of 2 would fall
    // under the low one. A low of 8 is taken, so both ends may be equal.
    EXPECT_FALSE(range.SetValueFromText(u"9", FALSE));
    EXPECT_FALSE(range.SetValueFromText(u"2", TRUE));
    EXPECT_TRUE(range.SetValueFromText(u"8", FALSE));
    EXPECT_TRUE(asked.empty());
    // Set directly, so the range now runs from 10 to 8. Normalizing keeps the low end and lifts
    // the high one to 10.
    range.low = 10;
    range.NormalizeRange();
    EXPECT_EQ(range.high, 10);
    // Reals: read as real numbers, texts with and without a fraction.
    CDoubleSearchProperty decimal(nullptr, real.get(), nullptr);
    EXPECT_TRUE(decimal.SetValueFromText(u"2.5", FALSE));
    EXPECT_EQ(std::u16string(decimal.GetFirstValueText().GetString()), u"2.500000");
    // A real without a fraction is shown as a whole number, any other with six decimals. This is
    // the text for display; a phrase sends the decimals.
    decimal.low = 2.0;
    EXPECT_EQ(std::u16string(decimal.GetFirstValueText().GetString()), u"2");
    decimal.low = -2.5;
    EXPECT_EQ(std::u16string(decimal.GetFirstValueText().GetString()), u"-2.500000");
    EXPECT_FALSE(decimal.SetValueFromText(u"two", FALSE));
    EXPECT_EQ(asked.back(), Text(CSearchProperty::kTextNotANumber));
    // Dates: an end moved before the start becomes the start, time included.
    const auto date = Field(76, 4);
    CDateSearchProperty days(nullptr, date.get(), nullptr);
    days.SetOperator(QPO_BETWEEN);
    // The end, March 1, lies two days before the start. It takes over the start whole, 10:15
    // included, and not the end of that day.
    days.low = At(2008, 3, 3, 10, 15);
    days.high = At(2008, 3, 1);
    days.NormalizeRange();
    EXPECT_EQ(Send(days).second, "2008-03-03 10:15:00");
    COleDateTime invalid;
    invalid.SetStatus(COleDateTime::invalid);
    days.low = invalid;
    // An invalid date is shown with this text and not as an empty one.
    EXPECT_EQ(std::u16string(days.GetFirstValueText().GetString()), u"Invalid DateTime");
    // Fractions: no denominator, no fraction.
    const auto fraction = Field(44, 10);
    CRationalSearchProperty ratio(nullptr, fraction.get(), nullptr);
    EXPECT_FALSE(ratio.SetFraction(3, 0, FALSE));
    // Both start at 9 to show that a failed call still writes to the numerator, setting it to 0.
    int n = 9, d = 9;
    EXPECT_FALSE(ratio.GetFraction(FALSE, n, d));
    EXPECT_EQ(n, 0);
    EXPECT_TRUE(ratio.GetFirstValueText().IsEmpty());
    // The sign stays with the numerator, and the text is the fraction itself, unlike the phrase,
    // which carries a decimal number.
    EXPECT_TRUE(ratio.SetFraction(-3, 4, FALSE));
    EXPECT_EQ(std::u16string(ratio.GetFirstValueText().GetString()), u"-3/4");
}

// MakeSearchProperty picks the class by the field's data type alone. The table pins the kind, the
// operators offered and the one a new criterion starts with.
TEST_F(SearchCriteria, areMadeByTheFieldsDataTypeWithTheirOperatorsAndTexts)
{
    struct Case
    {
        int dataType;
        int kind; // -1: none made
        // The order counts as well: the list is compared as it stands, and its first operator is
        // the one set on a new criterion.
        std::vector<typQueryPhraseOper> operators;
    };
    // Types 5 and 6 share the text criterion. Types 8, 9 and 11 report their own number as kind,
    // and 8 offers no "all of". Types 1 and 7 have no criterion, so callers have to expect null.
    const Case cases[] = {
        {0, kKindInteger, {QPO_EQUALS, QPO_NOT_EQUALS, QPO_LESS, QPO_AT_MOST, QPO_GREATER, QPO_AT_LEAST, QPO_BETWEEN}},
        {2, kKindReal, {QPO_EQUALS, QPO_NOT_EQUALS, QPO_LESS, QPO_AT_MOST, QPO_GREATER, QPO_AT_LEAST, QPO_BETWEEN}},
        {3, kKindYesNo, {QPO_EQUALS}},
        {4, kKindDate, {QPO_AT_MOST, QPO_AT_LEAST, QPO_BETWEEN}},
        {5, kKindText, {QPO_EQUALS, QPO_NOT_EQUALS, QPO_ONE_OF, QPO_CONTAINS, QPO_EXACTLY_ONE}},
        {6, kKindText, {QPO_EQUALS, QPO_NOT_EQUALS, QPO_ONE_OF, QPO_CONTAINS, QPO_EXACTLY_ONE}},
        {8, 8, {QPO_ONE_OF}},
        {9, 9, {QPO_ONE_OF, QPO_ALL_OF}},
        {11, 11, {QPO_ONE_OF, QPO_ALL_OF}},
        {10, kKindRational, {QPO_EQUALS, QPO_NOT_EQUALS, QPO_LESS, QPO_AT_MOST, QPO_GREATER, QPO_AT_LEAST, QPO_BETWEEN}},
        {1, -1, {}},
        {7, -1, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("data type " + std::to_string(c.dataType));
        const auto field = Field(50, c.dataType);
        const std::unique_ptr<CSearchProperty> made = MakeSearchProperty(nullptr, field.get(), nullptr);
        if (c.kind < 0)
        {
            EXPECT_EQ(made, nullptr);
            continue;
        }
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetKind(), c.kind);
        EXPECT_EQ(made->GetOperators(), c.operators);
        EXPECT_EQ(made->GetOperator(), c.operators.front());
    }
    // The operators' texts: 1224 + operator; a date's "at most" and "at least" its own.
    const auto count = Field(40, 0);
    const auto date = Field(76, 4);
    CIntSearchProperty integer(nullptr, count.get(), nullptr);
    CDateSearchProperty days(nullptr, date.get(), nullptr);
    // Operator 4 gives 1224 + 4 = 1228 for an integer. The date criterion answers with 1327 and
    // 1328 for these two operators and so does not follow that sum.
    EXPECT_EQ(std::u16string(integer.GetOperatorText(QPO_AT_MOST).GetString()), Text(1228));
    EXPECT_EQ(std::u16string(days.GetOperatorText(QPO_AT_MOST).GetString()), Text(1327));
    EXPECT_EQ(std::u16string(days.GetOperatorText(QPO_AT_LEAST).GetString()), Text(1328));
    // A new date criterion: today from 00:00:00 to 23:59:59.
    SYSTEMTIME today{};
    // Local time, not UTC, since a new date criterion stands for the user's own day.
    GetLocalTime(&today);
    EXPECT_EQ(days.low.GetDay(), today.wDay);
    EXPECT_EQ(days.high.GetHour(), 23);
    EXPECT_EQ(days.high.GetSecond(), 59);
}

// Needs no fixture, because the function works on the text alone.
TEST(SearchWords, areCutAtBlanksSemicolonsAndCommasWithQuotedPhrasesWhole)
{
    // Runs of separators give no empty words, but an empty pair of quotes does give one. A quote
    // opens a phrase only at the start of a word and only if it is closed later; otherwise it is
    // an ordinary character, so x"y z" is cut at the blank and keeps both quotes.
    const struct
    {
        const char16_t* text;
        std::vector<std::u16string> words;
    } cases[] = {
        {u"red, \"light blue\";green", {u"red", u"light blue", u"green"}},
        {u"  a  ,, b ;", {u"a", u"b"}},
        {u"\"\"", {u""}},
        {u"\"never closed", {u"\"never", u"closed"}},
        {u"x\"y z\"", {u"x\"y", u"z\""}},
        {u"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitSearchWords(c.text), c.words);
}
} // namespace search_criteria_test
