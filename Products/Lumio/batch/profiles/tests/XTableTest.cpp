// The XT typed-value table: placement and the counts, the next free places,
// overwrites, appends after holes, the key lookup, the search modes, the
// conversions of each value kind with their full messages, a clone that
// outlives its source, option sets, and both dump layouts through the
// trace hook.
#include "Products/Lumio/batch/profiles/XTable.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace xtable_test
{
// Checks the typed-value table, its values, and the padding, search and option helpers around it.
// The table takes over the values stored in it and destroys them on overwrite or when emptied,
// which a counting value makes visible. A value asked for a kind it does not offer raises an
// exception and keeps the message, while the table's typed read helpers turn that exception into a
// trace line. Trace lines are gathered through one shared hook, which is put back when the
// gathering object goes out of scope.
std::string Utf8(const CString& text) { return text.ToUtf8(); }

// A value that tells when it goes.
class CountedValue : public CXTData
{
public:
    // The counter belongs to the caller and is held by reference, so it must outlive the value.
    explicit CountedValue(int& gone) : CXTData(kXTInt), gone(gone) {}
    ~CountedValue() override { ++gone; }
    // A clone counts into the same counter, so its end adds one as well.
    std::unique_ptr<CXTData> Clone() const override { return std::make_unique<CountedValue>(gone); }
    CString ToString() const override { return CString(u"counted"); }
    int& gone;
};

// The trace hook's lines while it lives.
class Traced
{
public:
    Traced()
    {
        // Setting a hook returns the one it replaces, kept here for the destructor. The new hook
        // holds this object's address, so the object must stay where it is while the hook is set.
        previous = SetXTTraceHook([this](const CString& line) { lines.push_back(line.ToUtf8()); });
    }
    // The destructor's body runs before the members go, so the hook is out of use before the lines
    // it writes to are destroyed.
    ~Traced() { SetXTTraceHook(previous); }
    std::vector<std::string> lines;

private:
    XTTraceHook previous;
};

TEST(AnXTable, countsOnePastTheHighestCellAndAppendsAfterTheLastOccupiedOne)
{
    CXTable table;
    EXPECT_EQ(table.GetRowCount(), 0);
    EXPECT_EQ(table.GetColumnCount(), 0);
    EXPECT_EQ(XTLookupValue(table, u"anything"), nullptr);
    // The column comes first, then the row, both counted from 0. One cell at (5, 7) therefore
    // makes 6 columns and 8 rows, with the other cells empty.
    table.SetInt(5, 7, 42);
    EXPECT_EQ(table.GetColumnCount(), 6);
    EXPECT_EQ(table.GetRowCount(), 8);
    EXPECT_EQ(table.GetCell(0, 0), nullptr);
    ASSERT_NE(table.GetCell(5, 7), nullptr);
    EXPECT_EQ(table.GetCell(5, 7)->GetColumn(), 5);
    EXPECT_EQ(table.GetCell(5, 7)->GetRow(), 7);
    // The next free place is one past the last occupied cell of that row or column: 6 in row 7, 0
    // in the empty row 0. A negative index gives -1.
    EXPECT_EQ(table.NextColumnInRow(7), 6);
    EXPECT_EQ(table.NextColumnInRow(0), 0);
    EXPECT_EQ(table.NextRowInColumn(5), 8);
    EXPECT_EQ(table.NextRowInColumn(-1), -1);
    EXPECT_EQ(table.NextColumnInRow(-2), -1);

    // Negative cells change nothing.
    table.SetInt(-1, 2, 1);
    table.SetString(2, -1, u"x");
    table.AppendIntToRow(-1, 3);
    table.AppendStringToColumn(-4, u"y");
    table.SetCell(1, 1, nullptr);
    EXPECT_EQ(table.GetColumnCount(), 6);
    EXPECT_EQ(table.GetRowCount(), 8);

    // Storing over a cell deletes the value there and keeps the counts.
    int gone = 0;
    table.SetCell(1, 1, std::make_unique<CountedValue>(gone));
    table.SetDouble(1, 1, 2.5);
    EXPECT_EQ(gone, 1);
    EXPECT_EQ(Utf8(table.GetCell(1, 1)->ToString()), "2.500000");
    EXPECT_EQ(table.GetRowCount(), 8);

    // Columns 0 and 3 of row 2 held: an append goes to column 4, column 1 stays empty.
    table.SetInt(0, 2, 0);
    table.SetInt(3, 2, 3);
    table.AppendIntToRow(2, 4);
    EXPECT_EQ(Utf8(table.GetCell(4, 2)->ToString()), "4");
    EXPECT_EQ(table.GetCell(1, 2), nullptr);
    // Row 9 lies beyond the 8 rows held so far, so the counted value is also one that made the
    // table grow.
    table.SetCell(2, 9, std::make_unique<CountedValue>(gone));
    // The counter is declared after the table and so ends before it. Emptying the table here
    // leaves no counting value that could reach for it later.
    table.RemoveAll();
    EXPECT_EQ(gone, 2) << "emptying the table deletes its values";
    EXPECT_EQ(table.GetRowCount(), 0);
    EXPECT_EQ(table.GetColumnCount(), 0);
}

TEST(AnXTable, findsAKeyOnlyWhenColumnZeroHoldsItOnce)
{
    CXTable table;
    // Rows 0 and 1 of the key column stay empty, so the lookup has to pass over holes to reach the
    // key.
    table.SetString(0, 2, u"A.B.x");
    table.SetString(1, 2, u"value");
    table.SetString(0, 5, u"A.B.x");
    EXPECT_EQ(XTLookupValue(table, u"a.b.X"), nullptr) << "a key held twice is absent";
    // Overwriting the second key leaves "A.B.x" in row 2 alone, and the lookup finds it again,
    // whatever the case of the letters.
    table.SetString(0, 5, u"other");
    ASSERT_NE(XTLookupValue(table, u"a.b.X"), nullptr);
    EXPECT_EQ(Utf8(XTLookupValue(table, u"a.b.X")->ToString()), "value");
    // A stored null value is still a value: the lookup returns it, where an empty cell gives a
    // null pointer. Callers have to tell the two apart.
    table.SetCell(1, 2, std::make_unique<CXTNull>());
    EXPECT_EQ(Utf8(XTLookupValue(table, u"a.b.x")->ToString()), "<CXTNull>");
    CXTable alone;
    alone.SetString(0, 0, u"key");
    EXPECT_EQ(XTLookupValue(alone, u"key"), nullptr) << "no value beside it";
}

TEST(AnXTable, searchesByTheModeBits)
{
    CXTable table;
    table.SetString(0, 0, u"DarkRED");
    table.SetString(1, 0, u"Red");
    table.SetString(0, 1, u"red");
    table.SetInt(1, 1, 12);
    // Bit 1 asks for equal text, bit 2 for contained text, and bit 4 ignores case. Mode 5 finds
    // "Red" and "red" for "RED", and mode 6 adds "DarkRED". Numbers are matched by their text, and
    // an empty text is contained in each of the four cells. Hits come row by row, and by column
    // within a row.
    const struct
    {
        int mode;
        const char16_t* text;
        std::vector<std::pair<int, int>> cells; // column, row
    } cases[] = {
        {0, u"Red", {}},
        {1, u"Red", {{1, 0}}},
        {3, u"Red", {{1, 0}}}, // exact wins over contains
        {5, u"RED", {{1, 0}, {0, 1}}},
        {2, u"Red", {{1, 0}}},
        {6, u"Red", {{0, 0}, {1, 0}, {0, 1}}},
        {2, u"", {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
        {1, u"12", {{1, 1}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mode);
        // The list starts with a cell in it. The mode 0 case expects no hits and would fail if
        // that cell were still there after the search.
        CXTResultList found{table.GetCell(0, 0)}; // emptied first
        table.FindInTable(c.text, c.mode, found);
        std::vector<std::pair<int, int>> cells;
        for (CXTData* value : found)
            cells.emplace_back(value->GetColumn(), value->GetRow());
        EXPECT_EQ(cells, c.cells);
    }
    CXTResultList found;
    // Row 1 holds "red" and 12, column 1 holds "Red" and 12, so each search gives one hit and not
    // a sum of both.
    table.FindInRow(1, u"red", 5, found);
    EXPECT_EQ(found.size(), 1u);
    table.FindInColumn(1, u"red", 5, found);
    EXPECT_EQ(found.size(), 1u);
    // A column past the end is no error: the result is an empty list, and the earlier hit is gone.
    table.FindInColumn(7, u"red", 5, found);
    EXPECT_TRUE(found.empty());
    table.FindInRow(-1, u"red", 5, found);
    EXPECT_TRUE(found.empty());
}

TEST(AnXTValue, convertsToWhatItsKindOffersAndRaisesTheFullMessageOtherwise)
{
    enum Ask
    {
        kInt,
        kDouble,
        kBool,
        kLong
    };
    struct Case
    {
        std::unique_ptr<CXTData> value;
        Ask ask;
        const char* result;  // the value read, as text
        const char* message; // or the message raised
    };
    // A plain array builds the cases in place; a vector filled from a list would have to copy
    // them, which their unique pointers forbid. The integer rows mark the range: 2147483647 and
    // -2147483648 are read, 2147483648 raises. Reading a double is looser about points, as "1.2.3"
    // gives 1.2, but "1e5" raises.
    Case cases[] = {
        {std::make_unique<CXTStr>(u"+"), kInt, "0", nullptr},
        {std::make_unique<CXTStr>(u"-12"), kInt, "-12", nullptr},
        {std::make_unique<CXTStr>(u"12a"), kInt, nullptr, "[XTStr 51] invalid string = 12a"},
        {std::make_unique<CXTStr>(u" 12"), kInt, nullptr, "[XTStr 51] invalid string =  12"},
        {std::make_unique<CXTStr>(u"1.5"), kInt, nullptr, "[XTStr 51] invalid string = 1.5"},
        {std::make_unique<CXTStr>(u""), kInt, nullptr, "[XTStr 39]: empty string"},
        {std::make_unique<CXTStr>(u"2147483647"), kInt, "2147483647", nullptr},
        {std::make_unique<CXTStr>(u"-2147483648"), kInt, "-2147483648", nullptr},
        {std::make_unique<CXTStr>(u"2147483648"), kInt, nullptr, "[XTStr 51] invalid string = 2147483648"},
        {std::make_unique<CXTStr>(u"1.2.3"), kDouble, "1.200000", nullptr},
        {std::make_unique<CXTStr>(u".5"), kDouble, "0.500000", nullptr},
        {std::make_unique<CXTStr>(u"-"), kDouble, "0.000000", nullptr},
        {std::make_unique<CXTStr>(u"1e5"), kDouble, nullptr, "[XTStr 51] invalid string = 1e5"},
        {std::make_unique<CXTStr>(u""), kDouble, nullptr, "[XTStr 39]: empty string"},
        {std::make_unique<CXTStr>(u"true"), kBool, "1", nullptr},
        {std::make_unique<CXTStr>(u"True"), kBool, "1", nullptr},
        {std::make_unique<CXTStr>(u"FALSE"), kBool, "0", nullptr},
        {std::make_unique<CXTStr>(u"1"), kBool, nullptr, "[XTStr 76] invalid boolean string"},
        {std::make_unique<CXTStr>(u"yes"), kBool, nullptr, "[XTStr 76] invalid boolean string"},
        {std::make_unique<CXTStr>(u"5"), kLong, nullptr, "[XTData 62] abstract base calss does not return long data."},
        {std::make_unique<CXTInt>(7), kInt, "7", nullptr},
        {std::make_unique<CXTInt>(7), kDouble, nullptr, "[XTData 68] abstract calss does not return double data."},
        {std::make_unique<CXTInt>(7), kBool, nullptr, "[XTData 59] abstract calss does not return bool data."},
        {std::make_unique<CXTLong>(9), kLong, "9", nullptr},
        {std::make_unique<CXTLong>(9), kInt, nullptr, "[XTData 52] abstract base calss does not return int data."},
        {std::make_unique<CXTDouble>(0.25), kDouble, "0.250000", nullptr},
        {std::make_unique<CXTNull>(), kInt, nullptr, "[XTData 52] abstract base calss does not return int data."},
        {std::make_unique<CXTNull>(), kDouble, nullptr, "[XTData 68] abstract calss does not return double data."},
        {std::make_unique<CXTPointer>(nullptr), kBool, nullptr, "[XTData 59] abstract calss does not return bool data."},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(Utf8(c.value->GetTypeName()) + " " + Utf8(c.value->ToString()) + " as " + std::to_string(c.ask));
        try
        {
            std::string got;
            switch (c.ask)
            {
            case kInt: got = std::to_string(c.value->GetInt()); break;
            // The double goes through the table's own text form with six decimals, so the expected
            // result can be written as text, such as "0.250000".
            case kDouble: got = Utf8(CXTDouble(c.value->GetDouble()).ToString()); break;
            case kBool: got = c.value->GetBool() ? "1" : "0"; break;
            case kLong: got = std::to_string(c.value->GetLong()); break;
            }
            // Getting here means nothing was raised. A case that expects a message has no result
            // text, and the check leaves the test before the comparison below would read a null
            // pointer.
            ASSERT_NE(c.result, nullptr) << "read as " << got;
            EXPECT_EQ(got, c.result);
            // A conversion that succeeds leaves the value's message empty.
            EXPECT_EQ(Utf8(c.value->GetMessage()), "");
        }
        catch (const CXTException& raised)
        {
            // The same guard the other way round: a case that expects a result has no message to
            // compare with.
            ASSERT_NE(c.message, nullptr) << Utf8(raised.GetMessage());
            EXPECT_EQ(Utf8(raised.GetMessage()), c.message);
            EXPECT_EQ(Utf8(c.value->GetMessage()), c.message) << "the value keeps the message";
        }
    }
}

TEST(AnXTValue, namesItsKindAndWritesItsTextForm)
{
    EXPECT_EQ(Utf8(CXTInt(-3).ToString()), "-3");
    EXPECT_EQ(Utf8(CXTLong(70000).ToString()), "70000");
    EXPECT_EQ(Utf8(CXTDouble(1).ToString()), "1.000000");
    EXPECT_EQ(Utf8(CXTNull().ToString()), "<CXTNull>");
    EXPECT_EQ(Utf8(CXTStr(u"abc").ToString()), "abc");
    // The address is written as 16 hexadecimal digits with leading zeros. The pointer is printed
    // and never followed, so a made-up address will do.
    EXPECT_EQ(Utf8(CXTPointer(reinterpret_cast<void*>(0x1234)).ToString()), "<p>0000000000001234");
    const struct
    {
        std::unique_ptr<CXTData> value;
        // The kinds are written as plain numbers, so a change in the order of the constants shows
        // up here.
        int type;
        const char* name;
    } cases[] = {{std::make_unique<CXTInt>(), 0, "INT"},     {std::make_unique<CXTNull>(), 1, "NULL"},
                 {std::make_unique<CXTLong>(), 2, "LONG"},   {std::make_unique<CXTDouble>(), 3, "DOUBLE"},
                 {std::make_unique<CXTStr>(), 4, "STRING"}, {std::make_unique<CXTPointer>(), 5, "POINTER"}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.value->GetType(), c.type);
        EXPECT_EQ(Utf8(c.value->GetTypeName()), c.name);
        // A value outside a table has no place, which reads as -1 for column and row. Storing it
        // in a cell is what gives it one.
        EXPECT_EQ(c.value->GetColumn(), -1);
        EXPECT_EQ(c.value->GetRow(), -1);
    }
}

TEST(AnXTable, givesAClonesThatOutliveTheirSource)
{
    std::unique_ptr<CXTable> clone;
    {
        CXTable table;
        table.SetString(0, 0, u"key");
        table.SetDouble(1, 0, 0.5);
        table.SetInt(3, 4, 9);
        // The source table is destroyed at the end of this block, before the clone is read, so the
        // clone must own copies of the values.
        clone = table.Clone();
        EXPECT_EQ(table.GetRowCount(), 5);
    }
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetRowCount(), 5);
    EXPECT_EQ(clone->GetColumnCount(), 4);
    EXPECT_EQ(Utf8(clone->GetCell(0, 0)->ToString()), "key");
    EXPECT_EQ(Utf8(clone->GetCell(1, 0)->ToString()), "0.500000");
    EXPECT_EQ(Utf8(clone->GetCell(3, 4)->ToString()), "9");
    // A hole in the source is a hole in the clone as well, not a stored null value.
    EXPECT_EQ(clone->GetCell(2, 2), nullptr);
}

TEST(AnXTable, typedReadsTraceAFailedConversionAndCarryOn)
{
    Traced traced;
    CXTable table;
    // Keys and values are appended in turn, one to each column, so both columns stay equally long
    // and a key shares its row with its value.
    table.AppendStringToColumn(0, u"P@Size");
    table.AppendStringToColumn(1, u"12a");
    table.AppendStringToColumn(0, u"P@Count");
    table.AppendStringToColumn(1, u"12");
    table.AppendStringToColumn(0, u"P@On");
    table.AppendStringToColumn(1, u"TRUE");
    int size = -1;
    // A failed read returns false and leaves the target as it was: size keeps its -1.
    EXPECT_FALSE(XTGetInt(table, u"p@size", size));
    EXPECT_EQ(size, -1);
    EXPECT_TRUE(XTGetInt(table, u"p@count", size));
    EXPECT_EQ(size, 12);
    EXPECT_FALSE(XTGetInt(table, u"p@missing", size));
    struct Target
    {
        void SetCount(int value) { count = value; }
        void SetOn(bool value) { on = value; }
        int count = 0;
        bool on = false;
    } target;
    // The read helpers hand the converted value to a setter of the target object, passed as a
    // member pointer.
    XTReadInt(table, u"P@Count", &target, &Target::SetCount);
    XTReadBool(table, u"P@On", &target, &Target::SetOn);
    // "12a" is no boolean, so the setter is not called and the flag keeps the true from the line
    // before.
    XTReadBool(table, u"P@Size", &target, &Target::SetOn);
    EXPECT_EQ(target.count, 12);
    EXPECT_TRUE(target.on);
    // Two lines for three failures: the two conversions that raised are traced, the missing key is
    // not.
    EXPECT_EQ(traced.lines, (std::vector<std::string>{"[XTOpImpl 32] >> exception message = [XTStr 51] invalid string = 12a",
                                                      "[XTOpImpl 32] >> exception message = [XTStr 76] invalid boolean string"}));
}

TEST(AnXTable, dumpsPlainWithPaddedRowLabelsOrAlignedWithTypeLetters)
{
    CXTable empty;
    {
        // Each dump has its own block and its own gathering object, so the lines counted belong to
        // that dump.
        Traced traced;
        empty.Dump();
        EXPECT_TRUE(traced.lines.empty());
    }
    CXTable table;
    // Twelve rows make the highest row number two digits long, which is what makes the padding of
    // the labels visible.
    for (int row = 0; row < 12; ++row)
        table.SetInt(0, row, row * 10);
    table.SetString(1, 3, u"abc");
    {
        Traced traced;
        table.Dump();
        ASSERT_EQ(traced.lines.size(), 12u);
        // The label is padded to the two digits of row 11, and each cell is followed by two
        // blanks. An empty cell is written as "<null>".
        EXPECT_EQ(traced.lines[3], "[ 3] : 30  abc  ");
        EXPECT_EQ(traced.lines[0], "[ 0] : 0  <null>  ");
        EXPECT_EQ(traced.lines[11], "[11] : 110  <null>  ");
    }
    // The aligned layout pads the cells instead of the row labels, so row 3 is labelled "[3]" and
    // no longer "[ 3]".
    table.GetOptions().Set(CXTable::kOptionPrettyPrint);
    {
        Traced traced;
        table.Dump();
        ASSERT_EQ(traced.lines.size(), 12u);
        // Column widths 3 and 6 ("<null>"), each cell padded to width + 3, then four blanks.
        EXPECT_EQ(traced.lines[3], "[3] : 30        abc          ");
        EXPECT_EQ(traced.lines[0], "[0] : 0         <null>       ");
    }
    // The aligned layout stays switched on, and the type letters are added to it.
    table.GetOptions().Set(CXTable::kOptionPrintType);
    {
        Traced traced;
        table.Dump();
        ASSERT_EQ(traced.lines.size(), 12u);
        // The three characters of the type mark are taken out of the padding: "<I>30" and five
        // blanks fill the same 10 places as "30" and eight blanks did before. The second column
        // therefore starts where it did.
        EXPECT_EQ(traced.lines[3], "[3] : <I>30     <S>abc       ");
        // An empty cell has no kind, and its mark is "<0>".
        EXPECT_EQ(traced.lines[0], "[0] : <I>0      <0><null>    ");
    }
}

TEST(TheXTTexts, padGroupAndLabel)
{
    EXPECT_EQ(Utf8(XTPadText(u"ab", 5, kXTPadInFront)), "   ab");
    EXPECT_EQ(Utf8(XTPadText(u"ab", 5, kXTPadBehind)), "ab   ");
    // Half of the missing width goes in front, rounded down: 5 - 2 = 3, and 3 / 2 gives one blank.
    // Nothing is added behind.
    EXPECT_EQ(Utf8(XTPadText(u"ab", 5, kXTPadHalfInFront)), " ab");
    EXPECT_EQ(Utf8(XTPadText(u"ab", 5, 0)), "ab");
    EXPECT_EQ(Utf8(XTPadText(u"abcdef", 5, kXTPadInFront)), "abcdef");
    const CString text(u"0123456789abcdef0123456789abcdef");
    EXPECT_EQ(Utf8(XTGroupText(text, u" ", 4)), "0123 4567 89ab cdef 0123 4567 89ab cdef");
    // No separator follows the last group, so a group as long as the text leaves it unchanged. A
    // group size of 0 does the same.
    EXPECT_EQ(Utf8(XTGroupText(text, u" ", 32)), Utf8(text));
    EXPECT_EQ(Utf8(XTGroupText(text, u" ", 0)), Utf8(text));
    EXPECT_EQ(Utf8(XTGroupText(u"abcde", u"-", 2)), "ab-cd-e");
    EXPECT_EQ(XTDigitCount(12), 2);
    // The minus sign counts as a place, since the result serves as a width.
    EXPECT_EQ(XTDigitCount(-5), 2);
    EXPECT_EQ(Utf8(XTRowLabel(3, 2)), " 3");
}

TEST(AnXTOptionSet, keepsItsSlotsAndNames)
{
    // A count of 0 is replaced by the default count, so this set does have slots.
    CXTOptionSet none(0, false);
    EXPECT_EQ(none.GetCount(), CXTOptionSet::kDefaultCount);
    CXTOptionSet set(4, true);
    set.Set(1);
    // Slot 1 is set, slot 2 is toggled twice and ends off, slot 3 is toggled once and ends on.
    // With slot 0 written first that reads "0101".
    set.Toggle(2);
    set.Toggle(2);
    set.Toggle(3);
    set.Set(9);   // outside: ignored
    set.Clear(-1); // likewise
    set.SetName(1, u"GREATER");
    set.SetName(7, u"nothing");
    EXPECT_EQ(Utf8(set.GetStates()), "0101");
    EXPECT_TRUE(set.IsSet(1));
    EXPECT_FALSE(set.IsSet(2));
    // A slot outside the set reads as not set.
    EXPECT_FALSE(set.IsSet(9));
    CXTOptionSet copy(set);
    EXPECT_EQ(Utf8(copy.GetStates()), "0101");
    CXTOptionSet plain(2, false);
    plain.SetName(0, u"ignored");
    // Assignment takes over the number of slots too: the set of 2 becomes one of 4.
    plain = copy;
    EXPECT_EQ(plain.GetCount(), 4);
    copy.CopyFrom(CXTOptionSet()); // a set without slots: ignored
    EXPECT_EQ(copy.GetCount(), 4);
    Traced traced;
    set.Dump();
    CXTOptionSet unnamed(2, false);
    unnamed.Set(0);
    unnamed.Dump();
    // A set made with names writes two blanks and the name behind each state, and the blanks stay
    // where a slot has no name. A set made without names ends the line at the state.
    EXPECT_EQ(traced.lines, (std::vector<std::string>{"   0  0  ", "   1  1  GREATER", "   2  0  ", "   3  1  ",
                                                      "   0  1", "   1  0"}));
    // Clearing turns the slots off but keeps all four of them.
    set.ClearAll();
    EXPECT_EQ(Utf8(set.GetStates()), "0000");
}
} // namespace xtable_test
