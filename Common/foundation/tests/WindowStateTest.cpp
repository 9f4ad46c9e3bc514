#include "Common/foundation/WindowState.h"

#include "Platform/win32/Profile.h"
#include "Platform/win32/Utf.h"
#include "Platform/win32/tests/RegistryTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace window_state_test {

namespace
{
class IniState : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = lumiotest::MakeTempFolder("state");
        ASSERT_FALSE(dir.empty());
        file = win32::Utf8ToUtf16(dir + "/glance.ini");
    }
    void TearDown() override { lumiotest::RemoveFolder(dir); }
    void Write(const std::string& text)
    {
        std::ofstream out(dir + "/glance.ini", std::ios::binary | std::ios::trunc);
        out << text;
    }
    std::string Read()
    {
        std::ifstream in(dir + "/glance.ini", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::string dir;
    std::u16string file;
};

IniRecord MakeRecord(int a, int b, int c, const char16_t* text)
{
    IniRecord r{a, b, c, {}};
    std::u16string t(text);
    std::copy(t.begin(), t.end(), r.text);
    return r;
}
} // namespace

TEST_F(IniState, recordReadReplacesOnlyThePartsPresent)
{
    Write("[Records]\nTwo=3:7\nAll=1:2:3:name: with colon\nNone=\nLong=4:5:6:abcdefghijklmnopqrstuvwxyz0123456789\n"
          "Bad=x:-9\n");
    const IniRecord def = MakeRecord(10, 20, 30, u"default");
    struct Case
    {
        const char16_t* key;
        IniRecord expected;
    };
    const Case cases[] = {
        {u"Two", MakeRecord(3, 7, 30, u"default")},
        {u"All", MakeRecord(1, 2, 3, u"name: with colon")},
        {u"None", def},
        {u"Missing", def},
        {u"Long", MakeRecord(4, 5, 6, u"abcdefghijklmnopqrstuvwxyz01234")},
        {u"Bad", MakeRecord(0, -9, 30, u"default")},
    };
    for (const auto& c : cases)
    {
        IniRecord got = MakeRecord(-1, -1, -1, u"garbage");
        ReadIniRecord(&def, u"Records", &got, c.key, file.c_str());
        SCOPED_TRACE(win32::Utf16ToUtf8(c.key));
        EXPECT_EQ(got.first, c.expected.first);
        EXPECT_EQ(got.second, c.expected.second);
        EXPECT_EQ(got.third, c.expected.third);
        EXPECT_EQ(std::u16string(got.text), std::u16string(c.expected.text));
    }
}

TEST_F(IniState, recordRoundTrips)
{
    const IniRecord saved = MakeRecord(-4, 0, 123456, u"Vor Systems");
    ASSERT_TRUE(WriteIniRecord(&saved, u"Records", u"Kept", file.c_str()));
    EXPECT_EQ(Read(), "[Records]\nKept=-4:0:123456:Vor Systems\n");
    const IniRecord def = MakeRecord(1, 1, 1, u"");
    IniRecord back{};
    ReadIniRecord(&def, u"Records", &back, u"Kept", file.c_str());
    EXPECT_EQ(back.first, -4);
    EXPECT_EQ(back.second, 0);
    EXPECT_EQ(back.third, 123456);
    EXPECT_EQ(std::u16string(back.text), u"Vor Systems");
}

TEST_F(IniState, colourIsThreePaddedNumbersAndForgivesMissingParts)
{
    ASSERT_TRUE(WriteIniColor(RGB(1, 22, 255), u"Colours", u"Back", file.c_str()));
    EXPECT_EQ(Read(), "[Colours]\nBack=001 022 255\n");
    EXPECT_EQ(ReadIniColor(u"Back", u"Colours", RGB(9, 9, 9), file.c_str()), RGB(1, 22, 255));
    Write("[Colours]\nOne=200\nNone=\nBig=300 12 999\nSpaces=  5   6  7\n");
    struct Case
    {
        const char16_t* key;
        COLORREF expected;
    };
    for (const Case& c : {Case{u"One", RGB(200, 0, 0)}, Case{u"None", RGB(9, 9, 9)}, Case{u"Missing", RGB(9, 9, 9)},
                          Case{u"Big", RGB(255, 12, 255)}, Case{u"Spaces", RGB(5, 6, 7)}})
        EXPECT_EQ(ReadIniColor(c.key, u"Colours", RGB(9, 9, 9), file.c_str()), c.expected)
            << win32::Utf16ToUtf8(c.key);
}

TEST_F(IniState, intIsWrittenInDecimal)
{
    ASSERT_TRUE(WriteIniInt(u"Window", u"Zoom", -250, file.c_str()));
    EXPECT_EQ(static_cast<int>(GetPrivateProfileIntW(u"Window", u"Zoom", 0, file.c_str())), -250);
    EXPECT_EQ(Read(), "[Window]\nZoom=-250\n");
}

TEST_F(IniState, sectionRoundTripsThroughAStringTable)
{
    Write("[Tools]\nEditor=gimp\n; skipped\nViewer = eog\n[Other]\nX=1\n");
    StringTable table;
    table.SetOwnsItems(1);
    auto* stale = new WCHAR[2]{u'x', u'\0'};
    table.Add(stale);
    ASSERT_TRUE(ReadIniSection(u"tools", table, file.c_str()));
    ASSERT_EQ(table.GetCount(), 2);
    EXPECT_EQ(std::u16string(table.GetAt(0)), u"Editor=gimp");
    EXPECT_EQ(std::u16string(table.GetAt(1)), u"Viewer=eog");

    ASSERT_TRUE(WriteIniSection(table, u"Copy", file.c_str()));
    StringTable back;
    ASSERT_TRUE(ReadIniSection(u"Copy", back, file.c_str()));
    ASSERT_EQ(back.GetCount(), 2);
    EXPECT_EQ(std::u16string(back.GetAt(1)), u"Viewer=eog");

    EXPECT_FALSE(ReadIniSection(u"Missing", back, file.c_str()));
    EXPECT_EQ(back.GetCount(), 0);
    Write("[Empty]\n; only a comment\n");
    EXPECT_FALSE(ReadIniSection(u"Empty", back, file.c_str()));
}

TEST_F(IniState, writesFailIntoAMissingFolder)
{
    std::u16string nowhere = win32::Utf8ToUtf16(dir + "/no/such/folder.ini");
    const IniRecord r = MakeRecord(1, 2, 3, u"t");
    EXPECT_FALSE(WriteIniRecord(&r, u"S", u"K", nowhere.c_str()));
    EXPECT_FALSE(WriteIniColor(RGB(1, 2, 3), u"S", u"K", nowhere.c_str()));
    EXPECT_FALSE(WriteIniInt(u"S", u"K", 1, nowhere.c_str()));
    StringTable t;
    EXPECT_FALSE(WriteIniSection(t, u"S", nowhere.c_str()));
}

} // namespace window_state_test
