// Our compound indexes read by index_dump (libdbd-xbase-perl): for every key
// type, and for tags with FOR filters, its tag walk lists the rows in the
// order of ours, with the keys of the rows.
#include "TestSupport.h"

#include "Platform/xbase/Index4.h"

#include <cmath>
#include <random>

namespace peer_index_test {

using namespace xbtest;

namespace
{

struct Dumped
{
    std::string key;
    long recno;
};

std::vector<Dumped> IndexDump(const std::string& cdx, const char* tag, const char* type)
{
    CommandResult run = RunCommand(std::string("index_dump --type ") + type + " '" + cdx + "' " + tag + " 2>&1");
    EXPECT_EQ(run.status, 0) << run.out;
    std::vector<Dumped> out;
    std::size_t start = 0;
    while (start < run.out.size())
    {
        std::size_t end = run.out.find('\n', start);
        if (end == std::string::npos)
            end = run.out.size();
        std::string line = run.out.substr(start, end - start);
        start = end + 1;
        std::size_t space = line.find_last_of(' ');
        if (space == std::string::npos)
            continue;
        out.push_back({line.substr(0, space), std::strtol(line.c_str() + space + 1, nullptr, 10)});
    }
    return out;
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

// index_dump reads a 4-byte key as an unsigned number after undoing the
// sign flip of positive keys only; a negative integer comes out as
// ~(value ^ 0x80000000).
long long IntegerFromDump(const std::string& text)
{
    unsigned long long printed = std::strtoull(text.c_str(), nullptr, 10);
    if (printed >= 0x80000000ULL)
        return static_cast<std::int32_t>(~(static_cast<std::uint32_t>(printed) ^ 0x80000000u));
    return static_cast<long long>(printed);
}

} // namespace

TEST(PeerIndexDump, walksEveryKeyTypeInOurOrder)
{
    Engine engine;
    std::string path = ScratchDir() + "/ix";
    const FIELD4INFO fields[] = {{"NAME", 'C', 240, 0, 0}, {"PRICE", 'B', 8, 0, 0}, {"QTY", 'I', 4, 0, 0},
                                 {"BORN", 'D', 8, 0, 0},   {"SEEN", '7', 8, 0, 0},  {nullptr, 0, 0, 0, 0}};
    const TAG4INFO tags[] = {{"NAME_TAG", "NAME", nullptr, 0, 0},
                             {"PRICE_TAG", "PRICE", nullptr, 0, 0},
                             {"QTY_TAG", "QTY", nullptr, 0, 0},
                             {"BORN_TAG", "BORN", nullptr, 0, 0},
                             {"SEEN_TAG", "SEEN", nullptr, 0, 0},
                             {"NAME_ND", "NAME", ".NOT. DELETED()", 0, 0},
                             {"PRICE_POS", "PRICE", "PRICE > 0 .AND. QTY < 500000", 0, 0},
                             {nullptr, nullptr, nullptr, 0, 0}};
    DATA4* data = d4create(&engine.code, path.c_str(), fields, tags);
    ASSERT_NE(data, nullptr) << error4text(&engine.code);
    std::mt19937 random(31);
    const int rows = 700; // several leaves and an interior level per tag
    for (int i = 0; i < rows; ++i)
    {
        d4appendStart(data);
        d4blank(data);
        int kind = int(random() % 4);
        std::string name = kind == 0 ? std::string(238, 'q') + char('a' + random() % 26) + char('a' + random() % 26)
                           : kind == 1 ? "equal"
                                       : "name" + std::to_string(random() % 500);
        f4assign(d4field(data, "NAME"), name.c_str());
        f4assignDouble(d4field(data, "PRICE"), kind == 1 ? -3.25 : (double(int(random() % 40001)) - 20000) / 16);
        f4assignInt(d4field(data, "QTY"), kind == 1 ? -5 : int(random() % 2000001) - 1000000);
        long day = date4julian(1950 + int(random() % 70), 1 + int(random() % 12), 1 + int(random() % 28));
        f4assignDouble(d4field(data, "BORN"), double(day));
        f4assignDateTime(d4field(data, "SEEN"), day, long(random() % 86400000));
        if (random() % 5 == 0)
            d4delete(data);
        ASSERT_EQ(d4append(data), r4success);
    }
    ASSERT_EQ(d4flush(data), r4success);
    std::string cdx = path + ".cdx";

    struct Case
    {
        const char* tag;
        const char* type;
        bool filtered;
    } cases[] = {{"NAME_TAG", "char", false}, {"PRICE_TAG", "num", false}, {"QTY_TAG", "num", false},
                 {"BORN_TAG", "num", false},  {"SEEN_TAG", "num", false},  {"NAME_ND", "char", true},
                 {"PRICE_POS", "num", true}};
    for (const auto& c : cases)
    {
        auto dumped = IndexDump(cdx, c.tag, c.type);
        auto ours = OurWalk(data, c.tag);
        ASSERT_EQ(dumped.size(), ours.size()) << c.tag;
        if (c.filtered)
            ASSERT_LT(dumped.size(), std::size_t(rows)) << c.tag << ": the filter leaves rows out";
        else
            ASSERT_EQ(dumped.size(), std::size_t(rows)) << c.tag;
        // The peer's walk is in ascending key order.
        for (std::size_t i = 1; i < dumped.size(); ++i)
        {
            std::string tag = c.tag;
            if (tag == "NAME_TAG" || tag == "NAME_ND")
                ASSERT_LE(dumped[i - 1].key, dumped[i].key) << i;
            else if (tag == "QTY_TAG")
                ASSERT_LE(IntegerFromDump(dumped[i - 1].key), IntegerFromDump(dumped[i].key)) << i;
            else
                ASSERT_LE(std::strtod(dumped[i - 1].key.c_str(), nullptr), std::strtod(dumped[i].key.c_str(), nullptr)) << i;
        }
        for (std::size_t i = 0; i < ours.size(); ++i)
        {
            ASSERT_EQ(dumped[i].recno, ours[i]) << c.tag << " entry " << i;
            ASSERT_EQ(d4go(data, ours[i]), r4success);
            const std::string& key = dumped[i].key;
            std::string tag = c.tag;
            if (tag == "NAME_ND")
            {
                EXPECT_EQ(d4deleted(data), 0) << i;
            }
            if (tag == "PRICE_POS")
            {
                EXPECT_TRUE(f4double(d4field(data, "PRICE")) > 0 && f4int(d4field(data, "QTY")) < 500000) << i;
            }
            if (tag == "NAME_TAG" || tag == "NAME_ND")
                EXPECT_EQ(key, f4strTrim(d4field(data, "NAME"))) << i;
            else if (tag == "PRICE_TAG" || tag == "PRICE_POS")
                EXPECT_EQ(std::strtod(key.c_str(), nullptr), f4double(d4field(data, "PRICE"))) << i;
            else if (tag == "QTY_TAG")
                EXPECT_EQ(IntegerFromDump(key), f4int(d4field(data, "QTY"))) << i << " " << key;
            else if (tag == "BORN_TAG")
                EXPECT_EQ(std::strtod(key.c_str(), nullptr), f4double(d4field(data, "BORN"))) << i;
            else
            {
                long day, ms;
                f4dateTime(d4field(data, "SEEN"), &day, &ms);
                // printed with 15 significant digits: days and their fraction
                EXPECT_NEAR(std::strtod(key.c_str(), nullptr), double(day) + double(ms) / 86400000.0, 1e-8) << i;
            }
        }
    }
}

} // namespace peer_index_test
