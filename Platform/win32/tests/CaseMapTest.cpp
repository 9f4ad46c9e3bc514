/*
 * Checks the case mapping at the level of single code points, single UTF-16 units and whole UTF-16
 * and UTF-8 strings. Fixed tables pin the unusual characters, a loop covers every 16-bit unit, and
 * a further test compares the code point mapping with the output of a Python process, so it needs
 * /usr/bin/python3. The UTF-8 functions are checked both against literal results and against the
 * UTF-16 ones, by converting between the two forms.
 */
#include "Platform/win32/CaseMap.h"
#include "Platform/win32/Utf.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace case_map_test {

using win32::SimpleLower;
using win32::SimpleUpper;

TEST(SimpleCaseMapping, mapsOneCodePointToOne)
{
    struct Case
    {
        char32_t cp, upper, lower;
    };
    // The rows include characters that do not map back: µ goes to the Greek capital, whose lower
    // case is a different character. ǅ is title case and changes in both directions. 0x110000 lies
    // past the last code point and must come back unchanged.
    const Case cases[] = {
        {U'a', U'A', U'a'},           {U'Z', U'Z', U'z'},
        {U'ß', U'ß', U'ß'},           // its upper case is two letters: no simple mapping
        {U'ẞ', U'ẞ', U'ß'},           {U'ı', U'I', U'ı'},
        {U'İ', U'İ', U'i'},           {U'ſ', U'S', U'ſ'},
        {U'ǅ', U'Ǆ', U'ǆ'},           {U'ς', U'Σ', U'ς'},
        {U'ÿ', U'Ÿ', U'ÿ'},           {U'µ', U'Μ', U'µ'},
        {U'ǰ', U'ǰ', U'ǰ'},           {U'Ⓐ', U'Ⓐ', U'ⓐ'},
        {U'\U00010428', U'\U00010400', U'\U00010428'},
        {U'1', U'1', U'1'},           {U'\x110000', U'\x110000', U'\x110000'},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(SimpleUpper(c.cp), c.upper) << std::hex << static_cast<unsigned>(c.cp);
        EXPECT_EQ(SimpleLower(c.cp), c.lower) << std::hex << static_cast<unsigned>(c.cp);
    }
}

TEST(SimpleCaseMapping, leavesLoneSurrogatesAlone)
{
    EXPECT_EQ(win32::ToUpper16(u'\xD801'), u'\xD801');
    EXPECT_EQ(win32::ToLower16(u'\xDC00'), u'\xDC00');
    EXPECT_EQ(towupper16(u'é'), u'É');
    EXPECT_EQ(towlower16(u'É'), u'é');
    // The literal is split because the hex escape would otherwise take the b as another digit.
    // D801 is followed by b, not by a low surrogate, so it must stay while its neighbours change.
    std::u16string text = u"a\xD801" "b\U00010428";
    EXPECT_EQ(win32::Utf16Upper(text), u"A\xD801" "B\U00010400");
    EXPECT_EQ(win32::Utf16Lower(u"\U00010400X"), u"\U00010428x");
}

// The one-unit forms agree with the code point mapping for every unit (ASCII
// takes a short way of its own); surrogates stay themselves.
TEST(SimpleCaseMapping, mapsEveryUtf16UnitLikeItsCodePoint)
{
    // The counter is wider than 16 bits; a char16_t would wrap after 0xFFFF and the loop would not
    // end.
    for (char32_t unit = 0; unit <= 0xFFFF; ++unit)
    {
        const auto c = static_cast<char16_t>(unit);
        const bool surrogate = unit >= 0xD800 && unit <= 0xDFFF;
        const char32_t lower = surrogate ? unit : SimpleLower(unit);
        const char32_t upper = surrogate ? unit : SimpleUpper(unit);
        // A result that does not fit in one unit cannot be returned here, so the unit itself is
        // expected back. ASSERT stops at the first mismatch.
        ASSERT_EQ(win32::ToLower16(c), lower < 0x10000 ? lower : unit) << std::hex << static_cast<unsigned>(unit);
        ASSERT_EQ(win32::ToUpper16(c), upper < 0x10000 ? upper : unit) << std::hex << static_cast<unsigned>(unit);
    }
}

// Python's str.upper/lower use the full mapping; where a character's full
// mapping is one character it equals the simple one, so every such assigned
// character is compared.
TEST(SimpleCaseMapping, agreesWithPythonForEveryCharacterWithoutSpecialCasing)
{
    // Prints one line per character with its code, upper and lower case in hex, and "-" where the
    // full mapping has several characters: "61 41 61" for a, "df - df" for ß. Unassigned,
    // surrogate and private-use code points are left out.
    const char* script =
        "import sys, unicodedata\n"
        "out = []\n"
        "for cp in range(0x110000):\n"
        "    c = chr(cp)\n"
        "    if unicodedata.category(c) in ('Cn', 'Cs', 'Co'):\n"
        "        continue\n"
        "    u = c.upper(); l = c.lower()\n"
        "    out.append('%x %s %s' % (cp, '%x' % ord(u) if len(u) == 1 else '-', '%x' % ord(l) if len(l) == 1 else '-'))\n"
        "sys.stdout.write('\\n'.join(out) + '\\n')\n";
    const std::string command = std::string("/usr/bin/python3 -c \"") + [&] {
        std::string escaped;
        for (const char* p = script; *p != 0; ++p)
        {
            // Inside double quotes the shell still interprets these four characters, so each needs
            // a backslash for the script to arrive unchanged.
            if (*p == '"' || *p == '\\' || *p == '$' || *p == '`')
                escaped.push_back('\\');
            escaped.push_back(*p);
        }
        return escaped;
    }() + "\"";
    // The deleter is pclose, so the process is also waited for when an assertion leaves the test
    // early.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    ASSERT_NE(pipe, nullptr);
    unsigned cp = 0;
    // The field width of 15 in fscanf leaves room for the terminator; the two must change
    // together.
    char upper[16], lower[16];
    int compared = 0, mismatches = 0;
    while (std::fscanf(pipe.get(), "%x %15s %15s", &cp, upper, lower) == 3)
    {
        if (upper[0] != '-' && SimpleUpper(cp) != std::stoul(upper, nullptr, 16))
        {
            ++mismatches;
            ADD_FAILURE() << "upper of U+" << std::hex << cp << ": " << upper << " expected";
        }
        if (lower[0] != '-' && SimpleLower(cp) != std::stoul(lower, nullptr, 16))
        {
            ++mismatches;
            ADD_FAILURE() << "lower of U+" << std::hex << cp << ": " << lower << " expected";
        }
        // Counts lines read. If Python cannot run, the pipe is simply empty, and the count makes
        // the test fail instead of passing with nothing compared.
        ++compared;
        // Stops early so that a broken mapping does not flood the log.
        if (mismatches > 20)
            break;
    }
    // Python lists every assigned character: well over 100 000 of them.
    EXPECT_GT(compared, 100000);
}

TEST(Utf8Upper, upperCasesByCodePointAndKeepsMalformedBytes)
{
    struct Case
    {
        std::string in, upper, lower;
    };
    // The output can be shorter or longer than the input, so the rows cover both. Bytes that are
    // not valid UTF-8 must pass through while the letters beside them still map, and a zero byte
    // inside the text must not end it.
    const Case cases[] = {
        {"abc XYZ 123", "ABC XYZ 123", "abc xyz 123"},
        {"straße", "STRAßE", "straße"},
        {"Fourteen bytes straße Zz", "FOURTEEN BYTES STRAßE ZZ", "fourteen bytes straße zz"}, // past a run of 8
        {"@[`{AZaz" "@[`{AZaz", "@[`{AZAZ" "@[`{AZAZ", "@[`{azaz" "@[`{azaz"},  // the bytes around each range
        {"ıi", "II", "ıi"},                          // two bytes become one
        {"\xC9\x90", "\xE2\xB1\xAF", "\xC9\x90"},     // ɐ (2 bytes) upper-cases to Ɐ (3 bytes)
        {"ǅ", "Ǆ", "ǆ"},
        {"\xF0\x90\x90\xA8", "\xF0\x90\x90\x80", "\xF0\x90\x90\xA8"},
        {"a\xFF" "b", "A\xFF" "B", "a\xFF" "b"},      // never a lead byte
        {"a\xC3", "A\xC3", "a\xC3"},                  // truncated sequence at the end
        {"\xC0\xE1", "\xC0\xE1", "\xC0\xE1"},         // overlong form stays as bytes
        {"\xED\xA0\x80z", "\xED\xA0\x80Z", "\xED\xA0\x80z"}, // encoded surrogate
        {std::string("a\0b", 3), std::string("A\0B", 3), std::string("a\0b", 3)},
        {"", "", ""},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(win32::Utf8Upper(c.in), c.upper) << c.in;
        EXPECT_EQ(win32::Utf8Lower(c.in), c.lower) << c.in;
    }
}

TEST(Utf8Upper, isTheSameMappingAsTheUtf16One)
{
    // Mixes several scripts, title-case digraphs, a pair outside the basic plane and a ligature
    // without a simple upper case.
    const std::u16string texts[] = {u"Ærø Ísland Ελλάδα Россия ǆ \U00010428 ﬀ", u"ǈǉǊ ꞵ ȿ ɐ ᾳ", u"ⓐⓑ ｆｕｌｌ"};
    for (const auto& text : texts)
    {
        EXPECT_EQ(win32::Utf8Upper(win32::Utf16ToUtf8(text)), win32::Utf16ToUtf8(win32::Utf16Upper(text)));
        EXPECT_EQ(win32::Utf8Lower(win32::Utf16ToUtf8(text)), win32::Utf16ToUtf8(win32::Utf16Lower(text)));
    }
    // A literal result is needed as well, since the comparisons above would pass if both forms
    // shared the same mistake.
    EXPECT_EQ(win32::Utf8Upper("Ærø Ελλάδα Россия ǆ ﬀ"), "ÆRØ ΕΛΛΆΔΑ РОССИЯ Ǆ ﬀ");
    // Every ASCII character, each alone and all in one text.
    std::u16string ascii;
    for (char16_t c = 1; c < 0x80; ++c)
    {
        // A text of one character tests each mapping without neighbours; the joined text below
        // tests the same characters in a run of 127.
        const std::u16string one(1, c);
        EXPECT_EQ(win32::Utf8Upper(win32::Utf16ToUtf8(one)), win32::Utf16ToUtf8(win32::Utf16Upper(one))) << int(c);
        EXPECT_EQ(win32::Utf8Lower(win32::Utf16ToUtf8(one)), win32::Utf16ToUtf8(win32::Utf16Lower(one))) << int(c);
        ascii += c;
    }
    EXPECT_EQ(win32::Utf8Upper(win32::Utf16ToUtf8(ascii)), win32::Utf16ToUtf8(win32::Utf16Upper(ascii)));
    EXPECT_EQ(win32::Utf8Lower(win32::Utf16ToUtf8(ascii)), win32::Utf16ToUtf8(win32::Utf16Lower(ascii)));
}

} // namespace case_map_test
