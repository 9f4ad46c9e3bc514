// Held and collected keys are sorted by key bytes, then by their place
// among the keys (the row order): the sort answers as a plain stable sort
// of the keys does, whatever bytes the keys share and in whatever order
// they come.
#include "CompoundIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace key_sort_test {

namespace
{

// The order a stable sort of the keys by their bytes gives.
std::vector<std::uint32_t> PlainOrder(const std::vector<std::string>& keys)
{
    std::vector<std::uint32_t> order(keys.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return std::lexicographical_compare(keys[a].begin(), keys[a].end(), keys[b].begin(), keys[b].end(),
                                            [](char x, char y) { return static_cast<unsigned char>(x) <
                                                                        static_cast<unsigned char>(y); });
    });
    return order;
}

std::vector<std::uint32_t> SortedOrder(const std::vector<std::string>& keys, int keyLen)
{
    xbase::SortedKeys sorted;
    sorted.keyLen = keyLen;
    for (std::size_t i = 0; i < keys.size(); ++i)
    {
        sorted.keys.insert(sorted.keys.end(), keys[i].begin(), keys[i].end());
        sorted.recnos.push_back(std::uint32_t(i + 1));
    }
    sorted.Sort();
    EXPECT_EQ(sorted.Size(), keys.size());
    for (std::size_t i = 0; i < sorted.Size(); ++i)
        EXPECT_EQ(std::string(sorted.KeyAt(i), std::size_t(keyLen)), keys[sorted.order[i]]);
    return sorted.order;
}

// Keys of joined zero-padded numbers, as tags of joins hold them.
std::string Joined(long a, long b, long c)
{
    char text[64];
    std::snprintf(text, sizeof text, "%017ld%017ld%017ld", a, b, c);
    return text;
}

} // namespace

TEST(AKeySort, ordersAsAStableSortOfTheKeyBytesDoes)
{
    std::mt19937 random(7);
    struct Case
    {
        const char* what;
        int keyLen;
        std::vector<std::string> keys;
    };
    std::vector<Case> cases;
    cases.push_back({"none", 8, {}});
    cases.push_back({"one", 8, {"abcdefgh"}});
    {
        Case c{"joined numbers in row order", 51, {}};
        for (long i = 1; i <= 3000; ++i)
            c.keys.push_back(Joined(i / 6 + 1, i % 50 + 1, 7 + i % 2));
        cases.push_back(c);
    }
    {
        Case c{"joined numbers shuffled, some twice", 51, {}};
        for (long i = 1; i <= 3000; ++i)
            c.keys.push_back(Joined(long(random() % 400), long(random() % 9), 18));
        cases.push_back(c);
    }
    {
        Case c{"joined numbers in row order but the last", 51, {}};
        for (long i = 1; i <= 3000; ++i)
            c.keys.push_back(Joined(i + 1, 1, 1));
        c.keys.push_back(Joined(1, 1, 1));
        cases.push_back(c);
    }
    {
        Case c{"joined numbers falling", 51, {}};
        for (long i = 3000; i >= 1; --i)
            c.keys.push_back(Joined(i, 1, 1));
        cases.push_back(c);
    }
    {
        Case c{"all equal", 20, std::vector<std::string>(500, std::string(20, '0'))};
        cases.push_back(c);
    }
    {
        Case c{"differing only in the last byte", 40, {}};
        for (int i = 0; i < 600; ++i)
            c.keys.push_back(std::string(39, 'w') + char(random() % 256));
        cases.push_back(c);
    }
    for (int keyLen : {10, 17, 51})
    {
        Case c{"differing in the first and the last bytes", keyLen, {}};
        for (int i = 0; i < 600; ++i)
            c.keys.push_back(char('a' + random() % 2) + std::string(std::size_t(keyLen - 2), '0') +
                             char('0' + random() % 10));
        cases.push_back(c);
    }
    {
        Case c{"differing only in the ninth byte", 12, {}};
        for (int i = 0; i < 600; ++i)
            c.keys.push_back(std::string(8, '\x7f') + char(random() % 4) + "xyz");
        cases.push_back(c);
    }
    {
        Case c{"short keys of any bytes", 3, {}};
        for (int i = 0; i < 2000; ++i)
            c.keys.push_back({char(random() % 3), char(random() % 256), char(random() % 2 ? 0x80 : 0x7f)});
        cases.push_back(c);
    }
    {
        Case c{"number keys in row order but one", 8, {}};
        for (int i = 0; i < 1000; ++i)
        {
            const std::uint64_t v = 0xC0F0000000000000ull + std::uint64_t(i == 700 ? 3 : i);
            std::string key(8, '\0');
            for (int b = 0; b < 8; ++b)
                key[std::size_t(b)] = char(v >> (56 - 8 * b));
            c.keys.push_back(key);
        }
        cases.push_back(c);
    }
    {
        // Many number keys of a few hundred values: most keys tie with
        // others and keep their row order.
        Case c{"many number keys shuffled, most tying", 8, {}};
        for (int i = 0; i < 20000; ++i)
        {
            const std::uint64_t v = 0xC0F0000000000000ull + (std::uint64_t(random() % 300) << 36);
            std::string key(8, '\0');
            for (int b = 0; b < 8; ++b)
                key[std::size_t(b)] = char(v >> (56 - 8 * b));
            c.keys.push_back(key);
        }
        cases.push_back(c);
    }
    {
        // Many long keys whose first eight differing bytes tie in runs, told
        // apart (or not) by the bytes after.
        Case c{"many long keys tying on their first differing bytes", 30, {}};
        for (int i = 0; i < 12000; ++i)
            c.keys.push_back("same start " + std::string(1, char('a' + random() % 3)) + "1234567" +
                             std::string(std::size_t(random() % 4), 'q') + std::string(8, char(random() % 2 ? 0 : 0xFF)) +
                             std::string(1, char(random() % 256)));
        for (std::string& key : c.keys)
            key.resize(30, ' ');
        cases.push_back(c);
    }
    {
        // Many keys of any bytes from a few values each, so that every byte
        // of the first eight orders some of them and some keys tie.
        Case c{"many keys of any bytes", 9, {}};
        for (int i = 0; i < 6000; ++i)
        {
            std::string key(9, '\0');
            for (char& b : key)
                b = "\x00\x01\x7f\x80\xff"[random() % 5];
            c.keys.push_back(key);
        }
        cases.push_back(c);
    }
    for (int count : {500, 5000})
    {
        // Keys of ten bytes sharing their first four: the bytes after them,
        // fewer than eight, order them to the last.
        Case c{"keys sharing their start, the last bytes ordering them", 10, {}};
        for (int i = 0; i < count; ++i)
        {
            std::string key = "KEY-";
            for (int b = 0; b < 6; ++b)
                key += "AB\xff"[random() % 3];
            c.keys.push_back(key);
        }
        cases.push_back(c);
    }
    {
        // Many keys of the shortest length, of a few byte values.
        Case c{"many one-byte keys", 1, {}};
        for (int i = 0; i < 5000; ++i)
            c.keys.push_back(std::string(1, "\x00 a\x80\xff"[random() % 5]));
        cases.push_back(c);
    }
    {
        // Many keys of the longest length, sharing a long start, told apart
        // (or not) anywhere after it, the last byte among them.
        Case c{"many keys of the longest length", 240, {}};
        for (int i = 0; i < 3000; ++i)
        {
            std::string key = std::string(100, 'k') + std::string(140, ' ');
            key[100 + random() % 140] = char('a' + random() % 3);
            key[239] = char(random() % 2 ? ' ' : 0xFF);
            c.keys.push_back(key);
        }
        cases.push_back(c);
    }
    {
        // more keys than are sorted by comparing them
        Case c{"many keys", 17, {}};
        for (long i = 0; i < 150000; ++i)
        {
            char text[32];
            std::snprintf(text, sizeof text, "%017ld", long(random() % 90000));
            c.keys.push_back(text);
        }
        cases.push_back(c);
    }
    for (const Case& c : cases)
        EXPECT_EQ(SortedOrder(c.keys, c.keyLen), PlainOrder(c.keys)) << c.what;
}

} // namespace key_sort_test
