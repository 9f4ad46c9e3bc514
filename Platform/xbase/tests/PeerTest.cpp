// Our tables against independent readers and writers: python3-dbf writes
// Visual FoxPro tables that we read; dbfread, dbf_dump and pgdbf read ours.
#include "TestSupport.h"

#include <cmath>
#include <cstring>
#include <map>

namespace peer_test {

using namespace xbtest;

namespace
{

struct When
{
    int y = 0, m = 0, d = 0, hh = 0, mi = 0, ss = 0, ms = 0;
    bool Blank() const { return y == 0; }
};

struct Row
{
    std::string name;
    std::string wide;
    double price;
    int qty;
    When born; // date only
    When seen; // date and time
    std::string note;
    std::string blob;
    bool ok;
    double amt;
    bool deleted;
};

std::vector<Row> Rows()
{
    std::string longNote;
    for (int i = 0; i < 90; ++i)
        longNote += "line " + std::to_string(i) + " äöü\n";
    std::string blob;
    for (int i = 0; i < 300; ++i)
        blob.push_back(static_cast<char>(i * 7 % 256));
    return {
        {"Zoë Ünal", std::string(280, 'w') + "end", 1.5, -7, {2001, 2, 3}, {2009, 3, 5, 10, 11, 12, 345}, "memo ü",
         std::string("\0\1\2bin", 6), true, 12.25, false},
        {"second", "", -2.25, 42, {}, {}, "", "", false, -3.5, true},
        {"third row", "short", 0.1, 2147483646, {1999, 12, 31}, {2020, 1, 1, 0, 0, 0, 500}, longNote, blob, true, 0,
         false},
        {"", "x", -1e-300, -2147483647, {1, 1, 1}, {9999, 12, 31, 23, 59, 59, 999}, "end", "e", false, 9999999.99,
         false},
    };
}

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

std::string G17(double v)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.17g", v);
    return buffer;
}

// A currency value as Python's Decimal prints it: four decimals at most,
// no trailing zeros.
std::string DecimalText(double v)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.4f", v);
    std::string text = buffer;
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.')
        text.pop_back();
    return text == "-0" ? "0" : text;
}

std::string DateIso(const When& w)
{
    if (w.Blank())
        return "-";
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", w.y, w.m, w.d);
    return buffer;
}

std::string DateTimeIso(const When& w)
{
    if (w.Blank())
        return "-";
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", w.y, w.m, w.d, w.hh, w.mi, w.ss, w.ms);
    return buffer;
}

std::string DateText(const When& w)
{
    if (w.Blank())
        return "";
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d%02d%02d", w.y, w.m, w.d);
    return buffer;
}

std::string DateTimeText(const When& w)
{
    if (w.Blank())
        return "";
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d%02d%02d%02d:%02d:%02d.%03d", w.y, w.m, w.d, w.hh, w.mi, w.ss, w.ms);
    return buffer;
}

// Writes the rows with our engine. full: also "7", X and a text column wider
// than 255 (the readers that know them).
std::string WriteOurs(const std::string& dir, int blockSize, bool full)
{
    Engine engine;
    engine.code.memSizeMemo = blockSize;
    std::vector<FIELD4INFO> fields = {{"NAME", 'C', 20, 0, 0}, {"PRICE", 'B', 8, 4, 0}, {"QTY", 'I', 4, 0, 0},
                                      {"BORN", 'D', 8, 0, 0},  {"OLD", 'T', 8, 0, 0},   {"OK", 'L', 1, 0, 0},
                                      {"AMT", 'N', 12, 2, 0},  {"NOTE", 'M', 4, 0, 0},  {"ID", 'B', 8, 0, r4autoIncrement}};
    if (full)
    {
        fields.push_back({"WIDE", 'C', 300, 0, 0});
        fields.push_back({"SEEN", '7', 8, 0, 0});
        fields.push_back({"BLOB", 'X', 4, 0, 0});
        fields.push_back({"COST", 'Y', 8, 4, 0});
    }
    fields.push_back({nullptr, 0, 0, 0, 0});
    std::string path = dir + "/ours" + std::to_string(blockSize) + (full ? "f" : "");
    DATA4* data = d4create(&engine.code, path.c_str(), fields.data(), nullptr);
    EXPECT_NE(data, nullptr) << error4text(&engine.code);
    if (!data)
        return path;
    for (const Row& r : Rows())
    {
        d4appendStart(data);
        d4blank(data);
        f4assign(d4field(data, "NAME"), r.name.c_str());
        f4assignDouble(d4field(data, "PRICE"), r.price);
        f4assignInt(d4field(data, "QTY"), r.qty);
        f4assign(d4field(data, "BORN"), DateText(r.born).c_str());
        f4assign(d4field(data, "OLD"), DateTimeText(r.seen).c_str());
        f4assign(d4field(data, "OK"), r.ok ? "T" : "F");
        f4assignDouble(d4field(data, "AMT"), r.amt);
        f4memoAssign(d4field(data, "NOTE"), r.note.c_str());
        if (full)
        {
            f4assign(d4field(data, "WIDE"), r.wide.c_str());
            f4assign(d4field(data, "SEEN"), DateTimeText(r.seen).c_str());
            f4memoAssignN(d4field(data, "BLOB"), r.blob.data(), unsigned(r.blob.size()));
            f4assignDouble(d4field(data, "COST"), r.amt);
        }
        if (r.deleted)
            d4delete(data);
        EXPECT_EQ(d4append(data), r4success);
    }
    EXPECT_EQ(d4close(data), r4success);
    return path;
}

const char* kDbfreadScript = R"PY(
import sys, dbfread
from dbfread import FieldParser

class Parser(FieldParser):
    def parse7(self, field, data):
        return self.parseT(field, data)
    def parseX(self, field, data):
        return bytes(self.get_memo(self._parse_memo_index(data)) or b'')

def canon(v):
    import datetime
    if v is None: return '-'
    if isinstance(v, bool): return 'T' if v else 'F'
    if isinstance(v, (bytes, bytearray)): return v.hex()
    if isinstance(v, str): return v.encode('utf-8').hex()
    if isinstance(v, float): return '%.17g' % v
    if isinstance(v, int): return str(v)
    if isinstance(v, datetime.datetime):
        return v.strftime('%Y-%m-%dT%H:%M:%S') + '.%03d' % (v.microsecond // 1000)
    if isinstance(v, datetime.date): return v.isoformat()
    import decimal
    if isinstance(v, decimal.Decimal): return str(v)
    return '?' + repr(v)

t = dbfread.DBF(sys.argv[1], encoding='utf-8', parserclass=Parser, ignore_missing_memofile=False)
names = sys.argv[2].split(',')
rows = []
for deleted, records in ((0, t.records), (1, t.deleted)):
    for r in records:
        print('%d|%s' % (deleted, '|'.join(canon(r[n]) for n in names)))
)PY";

} // namespace

class PeerReaders : public ::testing::TestWithParam<int>
{
};

TEST_P(PeerReaders, dbfreadReadsEveryTypeWeWrite)
{
    std::string dir = ScratchDir();
    std::string path = WriteOurs(dir, GetParam(), true);
    WriteFile(dir + "/read.py", kDbfreadScript);
    CommandResult run = RunCommand("/usr/bin/python3 " + dir + "/read.py " + path + ".dbf NAME,PRICE,QTY,BORN,OLD,OK,AMT,NOTE,ID,WIDE,SEEN,BLOB,COST 2>&1");
    ASSERT_EQ(run.status, 0) << run.out;
    // dbfread lists live rows first, then deleted ones.
    std::vector<std::string> expected[2];
    long id = 0;
    for (const Row& r : Rows())
    {
        ++id;
        std::string line = std::string(r.deleted ? "1" : "0") + "|" + Hex(r.name) + "|" + G17(r.price) + "|" +
                           std::to_string(r.qty) + "|" + DateIso(r.born) + "|" + DateTimeIso(r.seen) + "|" +
                           (r.ok ? "T" : "F") + "|" + G17(r.amt) + "|" + (r.note.empty() ? "-" : Hex(r.note)) + "|" +
                           G17(double(id)) + "|" + Hex(r.wide) + "|" + DateTimeIso(r.seen) + "|" + Hex(r.blob) + "|" +
                           DecimalText(r.amt);
        expected[r.deleted].push_back(line);
    }
    std::string want;
    for (auto& group : expected)
        for (auto& line : group)
            want += line + "\n";
    EXPECT_EQ(run.out, want);
}

TEST_P(PeerReaders, dbfDumpReadsOurRowsAndMemos)
{
    std::string dir = ScratchDir();
    std::string path = WriteOurs(dir, GetParam(), false);
    CommandResult run = RunCommand("dbf_dump --fs '|' --rs '~\n' --fields NAME,PRICE,QTY,BORN,OK,AMT,NOTE,ID " + path + ".dbf 2>&1");
    ASSERT_EQ(run.status, 0) << run.out;
    std::vector<std::vector<std::string>> lines;
    std::size_t start = 0;
    while (start < run.out.size())
    {
        std::size_t end = run.out.find("~\n", start);
        if (end == std::string::npos)
            end = run.out.size();
        std::string record = run.out.substr(start, end - start);
        std::vector<std::string> cells;
        std::size_t p = 0;
        while (true)
        {
            std::size_t bar = record.find('|', p);
            cells.push_back(record.substr(p, bar == std::string::npos ? std::string::npos : bar - p));
            if (bar == std::string::npos)
                break;
            p = bar + 1;
        }
        lines.push_back(cells);
        start = end + 2;
    }
    // dbf_dump leaves out deleted rows and prints I columns unsigned.
    std::size_t i = 0;
    long id = 0;
    for (const Row& r : Rows())
    {
        ++id;
        if (r.deleted)
            continue;
        ASSERT_LT(i, lines.size());
        const auto& c = lines[i++];
        ASSERT_EQ(c.size(), 8u) << run.out;
        EXPECT_EQ(c[0], r.name);
        EXPECT_EQ(std::strtod(c[1].c_str(), nullptr), r.price);
        EXPECT_EQ(std::strtoull(c[2].c_str(), nullptr, 10), std::uint32_t(r.qty));
        // dates print as numbers
        EXPECT_EQ(std::strtol(c[3].c_str(), nullptr, 10), std::strtol(DateText(r.born).c_str(), nullptr, 10));
        EXPECT_EQ(c[4], r.ok ? "1" : "0");
        EXPECT_DOUBLE_EQ(std::strtod(c[5].c_str(), nullptr), r.amt);
        EXPECT_EQ(c[6], r.note);
        EXPECT_EQ(std::strtod(c[7].c_str(), nullptr), double(id));
    }
    EXPECT_EQ(i, lines.size());
}

TEST_P(PeerReaders, pgdbfConvertsOurRowsAndMemos)
{
    std::string dir = ScratchDir();
    std::string path = WriteOurs(dir, GetParam(), false);
    CommandResult run = RunCommand("pgdbf -m " + path + ".fpt " + path + ".dbf 2>&1");
    ASSERT_EQ(run.status, 0) << run.out;
    auto copy = run.out.find("FROM STDIN");
    ASSERT_NE(copy, std::string::npos) << run.out;
    std::string body = run.out.substr(run.out.find('\n', copy) + 1);
    std::vector<std::vector<std::string>> lines;
    std::size_t start = 0;
    while (start < body.size())
    {
        std::size_t end = body.find('\n', start);
        std::string line = body.substr(start, end - start);
        start = end == std::string::npos ? body.size() : end + 1;
        if (line == "\\.")
            break;
        std::vector<std::string> cells;
        std::size_t p = 0;
        while (true)
        {
            std::size_t tab = line.find('\t', p);
            cells.push_back(line.substr(p, tab == std::string::npos ? std::string::npos : tab - p));
            if (tab == std::string::npos)
                break;
            p = tab + 1;
        }
        lines.push_back(cells);
    }
    auto unescape = [](const std::string& s) {
        std::string out;
        for (std::size_t i = 0; i < s.size(); ++i)
        {
            if (s[i] == '\\' && i + 1 < s.size())
            {
                char n = s[++i];
                out.push_back(n == 'n' ? '\n' : n == 't' ? '\t' : n == 'r' ? '\r' : n);
            }
            else
                out.push_back(s[i]);
        }
        return out;
    };
    std::size_t i = 0;
    long id = 0;
    for (const Row& r : Rows())
    {
        ++id;
        if (r.deleted)
            continue;
        ASSERT_LT(i, lines.size()) << run.out;
        const auto& c = lines[i++];
        ASSERT_EQ(c.size(), 9u) << run.out;
        EXPECT_EQ(c[0], r.name);
        EXPECT_NEAR(std::strtod(c[1].c_str(), nullptr), r.price, 0.5e-4) << "shown with the column's 4 decimals";
        EXPECT_EQ(std::strtol(c[2].c_str(), nullptr, 10), r.qty);
        std::string born = r.born.Blank() ? "\\N" : DateIso(r.born);
        EXPECT_EQ(c[3], born);
        // date-times print as a Julian day and the time of day in whole
        // seconds, rounded half to even
        long seconds = static_cast<long>(
            std::nearbyint(((r.seen.hh * 60.0 + r.seen.mi) * 60 + r.seen.ss) + r.seen.ms / 1000.0));
        char when[40];
        std::snprintf(when, sizeof when, "J%ld %02ld:%02ld:%02ld", date4julian(r.seen.y, r.seen.m, r.seen.d),
                      seconds / 3600, seconds / 60 % 60, seconds % 60);
        EXPECT_EQ(c[4].substr(0, std::strlen(when)), r.seen.Blank() ? std::string("\\N") : std::string(when)) << c[4];
        EXPECT_EQ(c[5], r.ok ? "t" : "f");
        EXPECT_DOUBLE_EQ(std::strtod(c[6].c_str(), nullptr), r.amt);
        EXPECT_EQ(unescape(c[7]), r.note);
        EXPECT_EQ(std::strtod(c[8].c_str(), nullptr), double(id));
    }
    EXPECT_EQ(i, lines.size());
}

const char* kPythonDbfScript = R"PY(
import sys, dbf, datetime

def canon(v):
    if v is None: return '-'
    if isinstance(v, bool): return 'T' if v else 'F'
    if isinstance(v, str): return v.rstrip(' ').encode('utf-8').hex()
    if isinstance(v, float): return '%.17g' % v
    if isinstance(v, int): return str(v)
    if isinstance(v, datetime.datetime):
        return v.strftime('%Y-%m-%dT%H:%M:%S') + '.%03d' % (v.microsecond // 1000)
    if isinstance(v, datetime.date): return v.isoformat()
    return '?' + repr(v)

t = dbf.Table(sys.argv[1], codepage='utf8')
t.open(dbf.READ_ONLY)
for r in t:
    print('%d|%s' % (dbf.is_deleted(r), '|'.join(canon(r[n]) for n in t.field_names)))
)PY";

// python3-dbf reads the tables we write (our text is UTF-8; the table says
// no code page, so the reader is told).
TEST_P(PeerReaders, pythonDbfReadsOurRowsValueForValue)
{
    std::string dir = ScratchDir();
    std::string path = WriteOurs(dir, GetParam(), false);
    WriteFile(dir + "/read.py", kPythonDbfScript);
    CommandResult run = RunCommand("/usr/bin/python3 " + dir + "/read.py " + path + ".dbf 2>&1");
    ASSERT_EQ(run.status, 0) << run.out;
    std::string want;
    long id = 0;
    for (const Row& r : Rows())
        want += std::string(r.deleted ? "1" : "0") + "|" + Hex(r.name) + "|" + G17(r.price) + "|" + std::to_string(r.qty) +
                "|" + DateIso(r.born) + "|" + DateTimeIso(r.seen) + "|" + (r.ok ? "T" : "F") + "|" + G17(r.amt) + "|" +
                Hex(r.note) + "|" + G17(double(++id)) + "\n";
    EXPECT_EQ(run.out, want);
}

INSTANTIATE_TEST_SUITE_P(PeerBlockSizes, PeerReaders, ::testing::Values(64, 512));

TEST(PeerWriters, pythonDbfTablesReadValueForValue)
{
    std::string dir = ScratchDir();
    std::string script = "import dbf, datetime\n"
                         "t = dbf.Table('" + dir + "/py', 'NAME C(20); PRICE B; QTY I; BORN D; SEEN T; NOTE M; OK L; AMT N(12,2)', dbf_type='vfp', codepage='utf8')\n"
                         "t.open(dbf.READ_WRITE)\n"
                         "h = lambda s: bytes.fromhex(s).decode('utf-8')\n";
    auto date = [](const When& w) {
        return w.Blank() ? std::string("None")
                         : "datetime.date(" + std::to_string(w.y) + "," + std::to_string(w.m) + "," + std::to_string(w.d) + ")";
    };
    auto stamp = [](const When& w) {
        return w.Blank() ? std::string("None")
                         : "datetime.datetime(" + std::to_string(w.y) + "," + std::to_string(w.m) + "," +
                               std::to_string(w.d) + "," + std::to_string(w.hh) + "," + std::to_string(w.mi) + "," +
                               std::to_string(w.ss) + "," + std::to_string(w.ms * 1000) + ")";
    };
    int index = 0;
    for (const Row& r : Rows())
    {
        script += "t.append((h('" + Hex(r.name) + "'), " + G17(r.price) + ", " + std::to_string(r.qty) + ", " +
                  date(r.born) + ", " + stamp(r.seen) + ", h('" + Hex(r.note) + "'), " + (r.ok ? "True" : "False") +
                  ", " + G17(r.amt) + "))\n";
        if (r.deleted)
            script += "dbf.delete(t[" + std::to_string(index) + "])\n";
        ++index;
    }
    script += "t.close()\n";
    WriteFile(dir + "/write.py", script);
    CommandResult run = RunCommand("/usr/bin/python3 " + dir + "/write.py 2>&1");
    ASSERT_EQ(run.status, 0) << run.out;

    Engine engine;
    DATA4* data = d4open(&engine.code, (dir + "/py").c_str());
    ASSERT_NE(data, nullptr) << error4text(&engine.code);
    auto rows = Rows();
    ASSERT_EQ(d4recCount(data), long(rows.size()));
    long rec = 0;
    for (const Row& r : rows)
    {
        ASSERT_EQ(d4go(data, ++rec), r4success);
        EXPECT_EQ(d4deleted(data) != 0, r.deleted) << rec;
        EXPECT_EQ(f4strTrim(d4field(data, "NAME")), r.name);
        EXPECT_EQ(f4double(d4field(data, "PRICE")), r.price);
        EXPECT_EQ(f4int(d4field(data, "QTY")), r.qty);
        EXPECT_EQ(f4strTrim(d4field(data, "BORN")), DateText(r.born));
        EXPECT_EQ(std::string(f4str(d4field(data, "SEEN"))), DateTimeText(r.seen));
        EXPECT_EQ(std::string(f4memoPtr(d4field(data, "NOTE")), f4memoLen(d4field(data, "NOTE"))), r.note);
        EXPECT_EQ(f4true(d4field(data, "OK")) != 0, r.ok);
        EXPECT_DOUBLE_EQ(f4double(d4field(data, "AMT")), r.amt);
    }
    EXPECT_EQ(error4code(&engine.code), 0) << error4text(&engine.code);
}

} // namespace peer_test
