// A real table another program wrote, as a Debian package ships it (a dBase
// table of county figures in R's foreign package): it opens in place, every
// value reads as dbfread reads it, tags we build over it walk in the order of
// its values and read back with index_dump, and the table we changed reads
// back in dbfread and python3-dbf with our rows.
#include "TestSupport.h"

#include "Platform/xbase/Index4.h"

#include <algorithm>
#include <map>

namespace peer_real_table_test {

using namespace xbtest;

namespace
{

const char* kRealTable = "/usr/lib/R/library/foreign/files/sids.dbf";

// Every row of a table as dbfread reads it: "recno|value|value...", numbers
// with 17 digits, text as the hex of its bytes, trailing blanks cut.
const char* kDbfreadRows = R"PY(
import sys, dbfread
t = dbfread.DBF(sys.argv[1], encoding='latin-1', char_decode_errors='strict')
names = [f.name for f in t.fields]
for i, r in enumerate(t.records, 1):
    cells = []
    for n in names:
        v = r[n]
        if v is None: cells.append('-')
        elif isinstance(v, float): cells.append('%.17g' % v)
        elif isinstance(v, int): cells.append(str(v))
        else: cells.append(v.encode('latin-1').hex())
    print('%d|%s' % (i, '|'.join(cells)))
)PY";

// The record numbers in the order of a key computed from dbfread's values
// (ties in record order), for each tag built in the test; a filtered tag
// holds only the rows its condition keeps.
const char* kDbfreadOrders = R"PY(
import sys, dbfread
t = dbfread.DBF(sys.argv[1], encoding='latin-1')
rows = list(enumerate(t.records, 1))
def order(key, keep=lambda r: True):
    return ' '.join(str(i) for i, r in sorted(((i, r) for i, r in rows if keep(r)), key=lambda p: (key(p[1]), p[0])))
print('NAME_TAG ' + order(lambda r: r['NAME'].upper().ljust(32)))
print('FIPS_TAG ' + order(lambda r: r['FIPSNO']))
print('CNTY_NAME ' + order(lambda r: ('%5d' % r['CNTY_ID']) + r['NAME'].ljust(32)))
print('BIG_BIRTHS ' + order(lambda r: r['BIR74'], lambda r: r['BIR74'] > 5000))
)PY";

std::string Hex(const std::string& bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes)
    {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size())
    {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

CommandResult RunPython(const std::string& dir, const char* name, const char* script, const std::string& table)
{
    std::string file = dir + "/" + name + ".py";
    WriteFile(file, script);
    return RunCommand("/usr/bin/python3 '" + file + "' '" + table + "' 2>&1");
}

// Our rows in the form the dbfread script prints.
std::vector<std::string> OurRows(DATA4* data)
{
    std::vector<std::string> lines;
    for (int rc = d4top(data); rc == r4success; rc = d4skip(data, 1))
    {
        std::string line = std::to_string(d4recNo(data));
        for (int j = 1; j <= d4numFields(data); ++j)
        {
            FIELD4* field = d4fieldJ(data, j);
            char cell[64];
            if (f4type(field) == 'N' && f4decimals(field) == 0)
                std::snprintf(cell, sizeof cell, "%lld", static_cast<long long>(f4int64(field)));
            else if (f4type(field) == 'N')
                std::snprintf(cell, sizeof cell, "%.17g", f4double(field));
            line += "|" + (f4type(field) == 'C' ? Hex(Trim(f4str(field))) : std::string(cell));
        }
        lines.push_back(line);
    }
    return lines;
}

std::vector<long> OurWalk(DATA4* data, const char* tag)
{
    d4tagSelect(data, d4tag(data, tag));
    std::vector<long> order;
    for (int rc = d4top(data); rc == r4success; rc = d4skip(data, 1))
        order.push_back(d4recNo(data));
    d4tagSelect(data, nullptr);
    return order;
}

std::string Joined(const std::vector<long>& order)
{
    std::string text;
    for (long r : order)
        text += (text.empty() ? "" : " ") + std::to_string(r);
    return text;
}

const TAG4INFO kTags[] = {{"NAME_TAG", "UPPER(NAME)", nullptr, 0, 0},
                          {"FIPS_TAG", "FIPSNO", nullptr, 0, 0},
                          {"CNTY_NAME", "STR(CNTY_ID, 5) + NAME", nullptr, 0, 0},
                          {"BIG_BIRTHS", "BIR74", "BIR74 > 5000", 0, 0},
                          {nullptr, nullptr, nullptr, 0, 0}};

} // namespace

TEST(PeerRealTable, opensInPlaceReadOnlyWithEveryValueAsDbfreadReadsIt)
{
    std::string dir = ScratchDir();
    CommandResult peer = RunPython(dir, "rows", kDbfreadRows, kRealTable);
    ASSERT_EQ(peer.status, 0) << peer.out;
    auto expected = Lines(peer.out);
    ASSERT_EQ(expected.size(), 100u);

    Engine engine;
    engine.code.readOnly = 1;
    DATA4* data = d4open(&engine.code, kRealTable);
    ASSERT_NE(data, nullptr) << error4text(&engine.code);
    EXPECT_EQ(d4recCount(data), 100);
    EXPECT_EQ(d4numFields(data), 14);
    EXPECT_EQ(OurRows(data), expected);
    EXPECT_EQ(d4close(data), r4success) << "a read-only opening closes without writing";
}

TEST(PeerRealTable, takesOurTagsWhichWalkInTheOrderOfItsValuesAndReadBackWithIndexDump)
{
    std::string dir = ScratchDir();
    std::string path = dir + "/sids.dbf";
    WriteFile(path, ReadFile(kRealTable));
    CommandResult orders = RunPython(dir, "orders", kDbfreadOrders, path);
    ASSERT_EQ(orders.status, 0) << orders.out;
    std::map<std::string, std::string> expected;
    for (const auto& line : Lines(orders.out))
        expected[line.substr(0, line.find(' '))] = line.substr(line.find(' ') + 1);
    ASSERT_EQ(expected.size(), 4u) << orders.out;

    Engine engine;
    DATA4* data = d4open(&engine.code, path.c_str());
    ASSERT_NE(data, nullptr) << error4text(&engine.code);
    ASSERT_EQ(i4create(data, kTags), r4success) << error4text(&engine.code);
    for (const TAG4INFO* tag = kTags; tag->name; ++tag)
        EXPECT_EQ(Joined(OurWalk(data, tag->name)), expected[tag->name]) << tag->name;
    EXPECT_EQ(d4check(data), r4success) << error4text(&engine.code);
    ASSERT_EQ(d4flush(data), r4success);

    // index_dump reads character tags with "char" and numeric ones with
    // "num"; each of its walks lists our record numbers in our order.
    struct Case
    {
        const char* tag;
        const char* type;
    } cases[] = {{"NAME_TAG", "char"}, {"FIPS_TAG", "num"}, {"CNTY_NAME", "char"}, {"BIG_BIRTHS", "num"}};
    for (const auto& c : cases)
    {
        CommandResult run =
            RunCommand(std::string("index_dump --type ") + c.type + " '" + dir + "/sids.cdx' " + c.tag + " 2>&1");
        ASSERT_EQ(run.status, 0) << run.out;
        std::vector<long> dumped;
        for (const auto& line : Lines(run.out))
            if (auto space = line.find_last_of(' '); space != std::string::npos)
                dumped.push_back(std::strtol(line.c_str() + space + 1, nullptr, 10));
        EXPECT_EQ(Joined(dumped), expected[c.tag]) << c.tag;
    }
    EXPECT_EQ(d4close(data), r4success);
}

TEST(PeerRealTable, changedByUsReadsBackInBothPeersWithItsTagsInStep)
{
    std::string dir = ScratchDir();
    std::string path = dir + "/sids.dbf";
    WriteFile(path, ReadFile(kRealTable));
    {
        Engine engine;
        DATA4* data = d4open(&engine.code, path.c_str());
        ASSERT_NE(data, nullptr) << error4text(&engine.code);
        ASSERT_EQ(i4create(data, kTags), r4success) << error4text(&engine.code);
        ASSERT_EQ(d4go(data, 2), r4success);
        f4assign(d4field(data, "NAME"), "Zebulon");
        f4assignDouble(d4field(data, "BIR74"), 6543);
        d4appendStart(data);
        d4blank(data);
        f4assign(d4field(data, "NAME"), "Aardvark");
        f4assign(d4field(data, "FIPS"), "99999");
        f4assignDouble(d4field(data, "FIPSNO"), 99999);
        f4assignDouble(d4field(data, "CNTY_ID"), 1);
        f4assignDouble(d4field(data, "AREA"), 0.25);
        f4assignDouble(d4field(data, "BIR74"), 5000.5);
        ASSERT_EQ(d4append(data), r4success) << error4text(&engine.code);
        ASSERT_EQ(d4close(data), r4success);
    }

    // dbfread sees the changed row and the new one; the rest as shipped.
    CommandResult shipped = RunPython(dir, "rows", kDbfreadRows, kRealTable);
    CommandResult changed = RunPython(dir, "rows", kDbfreadRows, path);
    ASSERT_EQ(shipped.status, 0) << shipped.out;
    ASSERT_EQ(changed.status, 0) << changed.out;
    auto before = Lines(shipped.out), after = Lines(changed.out);
    ASSERT_EQ(after.size(), 101u);
    for (std::size_t i = 0; i < before.size(); ++i)
    {
        if (i == 1)
            continue;
        EXPECT_EQ(after[i], before[i]) << "row " << i + 1;
    }
    EXPECT_NE(after[1].find("|" + Hex("Zebulon") + "|"), std::string::npos) << after[1];
    EXPECT_NE(after[1].find("|6543|"), std::string::npos) << after[1];
    EXPECT_EQ(after[100].rfind("101|0.25|", 0), 0u) << after[100];
    EXPECT_NE(after[100].find("|" + Hex("Aardvark") + "|" + Hex("99999") + "|99999|"), std::string::npos)
        << after[100];

    // python3-dbf reads the same names from our file.
    CommandResult dbf = RunCommand("/usr/bin/python3 -c \"import dbf, sys; t = dbf.Table(sys.argv[1]); t.open();"
                                   " print(len(t)); print(t[1].name.strip()); print(t[100].name.strip())\" '" +
                                   path + "' 2>&1");
    ASSERT_EQ(dbf.status, 0) << dbf.out;
    EXPECT_EQ(dbf.out, "101\nZebulon\nAardvark\n");

    // Opened again, our tags follow the changes: the new row first by name
    // and by county, the changed row among the big births.
    CommandResult orders = RunPython(dir, "orders", kDbfreadOrders, path);
    ASSERT_EQ(orders.status, 0) << orders.out;
    Engine engine;
    DATA4* data = d4open(&engine.code, path.c_str());
    ASSERT_NE(data, nullptr) << error4text(&engine.code);
    ASSERT_NE(d4tag(data, "NAME_TAG"), nullptr) << "the index opens with the table";
    for (const auto& line : Lines(orders.out))
    {
        std::string tag = line.substr(0, line.find(' '));
        EXPECT_EQ(Joined(OurWalk(data, tag.c_str())), line.substr(line.find(' ') + 1)) << tag;
    }
    EXPECT_EQ(OurWalk(data, "NAME_TAG").front(), 101);
    EXPECT_EQ(OurWalk(data, "CNTY_NAME").front(), 101);
    auto big = OurWalk(data, "BIG_BIRTHS");
    EXPECT_NE(std::find(big.begin(), big.end(), 2L), big.end());
    EXPECT_NE(std::find(big.begin(), big.end(), 101L), big.end());
    EXPECT_EQ(d4check(data), r4success) << error4text(&engine.code);
    EXPECT_EQ(d4close(data), r4success);
}

} // namespace peer_real_table_test
