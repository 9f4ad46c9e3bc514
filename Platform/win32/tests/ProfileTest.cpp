#include "Platform/win32/Profile.h"

#include "Platform/win32/Utf.h"
#include "RegistryTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace profile_test {

namespace
{
class AnIniFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = lumiotest::MakeTempFolder("ini");
        ASSERT_FALSE(dir.empty());
        path = win32::Utf8ToUtf16(dir + "/settings.ini");
    }
    void TearDown() override { lumiotest::RemoveFolder(dir); }

    void Write(const std::string& bytes)
    {
        std::ofstream out(dir + "/settings.ini", std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    std::string Read()
    {
        std::ifstream in(dir + "/settings.ini", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::u16string Get(const WCHAR* section, const WCHAR* key, const WCHAR* def = u"(default)")
    {
        WCHAR buf[256];
        DWORD n = GetPrivateProfileStringW(section, key, def, buf, 256, path.c_str());
        return std::u16string(buf, n);
    }

    std::string dir;
    std::u16string path;
};

const char kSample[] = "; written by hand\r\n"
                       "loose=before any section\r\n"
                       "[Window]\r\n"
                       "  Placement = 0 1 -1 -1 \r\n"
                       "Title=\"  quoted text  \"\r\n"
                       "Single='x'\r\n"
                       "Half=\"open\r\n"
                       "Empty=\r\n"
                       "; Commented=1\r\n"
                       "\r\n"
                       "[ Colours ]\r\n"
                       "Back=012 034 056\r\n"
                       "[window]\r\n"
                       "Placement=second section loses\r\n"
                       "[\xc3\x89t\xc3\xa9]\r\n"
                       "Caf\xc3\xa9=cr\xc3\xa8me\r\n";
} // namespace

TEST_F(AnIniFile, givesValuesTrimmedAndUnquotedWithCaseInsensitiveNames)
{
    Write(kSample);
    struct Case
    {
        const WCHAR* section;
        const WCHAR* key;
        std::u16string expected;
    };
    const Case cases[] = {
        {u"Window", u"Placement", u"0 1 -1 -1"},
        {u"WINDOW", u"placement", u"0 1 -1 -1"},
        {u" Window ", u"  Placement ", u"0 1 -1 -1"},
        {u"Window", u"Title", u"  quoted text  "},
        {u"Window", u"Single", u"x"},
        {u"Window", u"Half", u"\"open"},
        {u"Window", u"Empty", u""},
        {u"Window", u"; Commented", u"(default)"},
        {u"Window", u"loose", u"(default)"},
        {u"Colours", u"Back", u"012 034 056"},
        {u"Missing", u"Back", u"(default)"},
        {u"\u00e9T\u00c9", u"CAF\u00c9", u"cr\u00e8me"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Get(c.section, c.key), c.expected) << win32::Utf16ToUtf8(c.section) << "/"
                                                     << win32::Utf16ToUtf8(c.key);
}

TEST_F(AnIniFile, givesTheDefaultWithoutTrailingBlanksOrEmptyForNone)
{
    Write(kSample);
    EXPECT_EQ(Get(u"Window", u"Nope", u"fallback   "), u"fallback");
    EXPECT_EQ(Get(u"Window", u"Nope", nullptr), u"");
    ::unlink((dir + "/settings.ini").c_str());
    EXPECT_EQ(Get(u"Window", u"Placement", u"no file"), u"no file");
}

TEST_F(AnIniFile, cutsAValueThatDoesNotFitToSizeMinusOne)
{
    Write("[S]\nK=abcdefghij\n");
    struct Case
    {
        DWORD size;
        DWORD result;
        std::u16string text;
    };
    for (const Case& c : {Case{1, 0, u""}, Case{5, 4, u"abcd"}, Case{10, 9, u"abcdefghi"}, Case{11, 10, u"abcdefghij"}})
    {
        WCHAR buf[16];
        std::fill(std::begin(buf), std::end(buf), u'#');
        EXPECT_EQ(GetPrivateProfileStringW(u"S", u"K", u"", buf, c.size, path.c_str()), c.result) << c.size;
        EXPECT_EQ(std::u16string(buf), c.text) << c.size;
        EXPECT_EQ(buf[c.size], u'#') << "nothing is written past the buffer";
    }
    WCHAR buf[4];
    EXPECT_EQ(GetPrivateProfileStringW(u"S", u"K", u"", buf, 0, path.c_str()), 0u);
}

TEST_F(AnIniFile, listsSectionNamesDoubleTerminatedAndCutsThemToSizeMinusTwo)
{
    Write("[One]\nA=1\n[Two]\n[Three]\n");
    WCHAR buf[32];
    DWORD n = GetPrivateProfileStringW(nullptr, nullptr, u"", buf, 32, path.c_str());
    EXPECT_EQ(n, 14u);
    EXPECT_EQ(std::u16string(buf, 15), std::u16string(u"One\0Two\0Three\0\0", 15));
    n = GetPrivateProfileSectionNamesW(buf, 32, path.c_str());
    EXPECT_EQ(n, 14u);

    std::fill(std::begin(buf), std::end(buf), u'#');
    n = GetPrivateProfileSectionNamesW(buf, 10, path.c_str());
    EXPECT_EQ(n, 8u);
    EXPECT_EQ(std::u16string(buf, 11), std::u16string(u"One\0Two\0\0\0#", 11));
    std::fill(std::begin(buf), std::end(buf), u'#');
    n = GetPrivateProfileSectionNamesW(buf, 6, path.c_str());
    EXPECT_EQ(n, 4u);
    EXPECT_EQ(std::u16string(buf, 7), std::u16string(u"One\0\0\0#", 7));
}

TEST_F(AnIniFile, listsTheKeysOfASectionAndNothingForAMissingOne)
{
    Write(kSample);
    WCHAR buf[128];
    DWORD n = GetPrivateProfileStringW(u"window", nullptr, u"", buf, 128, path.c_str());
    EXPECT_EQ(std::u16string(buf, n + 1), std::u16string(u"Placement\0Title\0Single\0Half\0Empty\0\0", 35));
    buf[0] = buf[1] = u'#';
    EXPECT_EQ(GetPrivateProfileStringW(u"Nowhere", nullptr, u"", buf, 128, path.c_str()), 0u);
    EXPECT_EQ(buf[0], u'\0');
    EXPECT_EQ(buf[1], u'\0');
}

TEST_F(AnIniFile, readsNumbersAsTheCallersExpect)
{
    Write("[N]\nA=42\nB=-7\nC=0x1F\nD=abc\nE= 12 apples\nF=\n");
    struct Case
    {
        const WCHAR* key;
        UINT expected;
    };
    for (const Case& c : {Case{u"A", 42}, Case{u"B", static_cast<UINT>(-7)}, Case{u"C", 31}, Case{u"D", 0},
                          Case{u"E", 12}, Case{u"F", 0}, Case{u"Missing", 99}})
        EXPECT_EQ(GetPrivateProfileIntW(u"N", c.key, 99, path.c_str()), c.expected) << win32::Utf16ToUtf8(c.key);
}

TEST_F(AnIniFile, isWrittenKeepingEverythingItDoesNotTouch)
{
    Write("; comment\r\n[Window]\r\nPlacement=1\r\n\r\n[Other]\r\nX=1\r\n");
    ASSERT_TRUE(WritePrivateProfileStringW(u"WINDOW", u"PLACEMENT", u"2", path.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringW(u"Window", u"Added", u"new value", path.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringW(u"Fresh", u"Key", u"caf\u00e9", path.c_str()));
    EXPECT_EQ(Read(), "; comment\r\n[Window]\r\nPlacement=2\r\nAdded=new value\r\n\r\n[Other]\r\nX=1\r\n"
                      "[Fresh]\r\nKey=caf\xc3\xa9\r\n");

    ASSERT_TRUE(WritePrivateProfileStringW(u"Window", u"Placement", nullptr, path.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringW(u"other", nullptr, nullptr, path.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringW(u"Window", u"NotThere", nullptr, path.c_str()));
    EXPECT_EQ(Read(), "; comment\r\n[Window]\r\nAdded=new value\r\n\r\n[Fresh]\r\nKey=caf\xc3\xa9\r\n");
    EXPECT_EQ(Get(u"Fresh", u"Key"), u"caf\u00e9");
}

TEST_F(AnIniFile, isCreatedWhenMissing)
{
    ASSERT_TRUE(WritePrivateProfileStringW(u"Window", u"Placement", u"0 1 2", path.c_str()));
    EXPECT_EQ(Read(), "[Window]\nPlacement=0 1 2\n");
    EXPECT_EQ(Get(u"Window", u"Placement"), u"0 1 2");
}

TEST_F(AnIniFile, refusesAWriteIntoAMissingFolderOrWithoutASection)
{
    std::u16string nowhere = win32::Utf8ToUtf16(dir + "/missing/folder/x.ini");
    SetLastError(0);
    EXPECT_FALSE(WritePrivateProfileStringW(u"S", u"K", u"V", nowhere.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_FALSE(WritePrivateProfileStringW(nullptr, u"K", u"V", path.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_TRUE(WritePrivateProfileStringW(nullptr, nullptr, nullptr, path.c_str()));
}

TEST_F(AnIniFile, readsAndReplacesWholeSections)
{
    Write("[A]\nx = 1\n; note\ny=2\n[B]\nz=3\n");
    WCHAR buf[64];
    DWORD n = GetPrivateProfileSectionW(u"a", buf, 64, path.c_str());
    EXPECT_EQ(std::u16string(buf, n + 1), std::u16string(u"x=1\0y=2\0\0", 9));
    n = GetPrivateProfileSectionW(u"a", buf, 6, path.c_str());
    EXPECT_EQ(n, 4u);
    EXPECT_EQ(std::u16string(buf, 6), std::u16string(u"x=1\0\0\0", 6));

    ASSERT_TRUE(WritePrivateProfileSectionW(u"A", u"p=9\0q=8\0", path.c_str()));
    ASSERT_TRUE(WritePrivateProfileSectionW(u"C", u"r=7\0", path.c_str()));
    EXPECT_EQ(Read(), "[A]\np=9\nq=8\n[B]\nz=3\n[C]\nr=7\n");
    ASSERT_TRUE(WritePrivateProfileSectionW(u"B", nullptr, path.c_str()));
    EXPECT_EQ(Read(), "[A]\np=9\nq=8\n[C]\nr=7\n");
}

TEST_F(AnIniFile, inUtf16WithAByteOrderMarkIsRead)
{
    std::u16string text = u"[S]\r\nK=\u00e9t\u00e9\r\n";
    std::string bytes = "\xFF\xFE";
    for (char16_t c : text)
    {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    Write(bytes);
    EXPECT_EQ(Get(u"S", u"K"), u"\u00e9t\u00e9");
}

TEST_F(AnIniFile, withARelativeNameLivesInTheSettingsFolder)
{
    const char* old = std::getenv("XDG_CONFIG_HOME");
    std::string saved = old ? old : "";
    ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    bool written = WritePrivateProfileStringW(u"S", u"K", u"V", u"relative.ini");
    std::ifstream in(dir + "/Vor Systems/relative.ini");
    std::string content((std::istreambuf_iterator<char>(in)), {});
    if (old)
        ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_TRUE(written);
    EXPECT_EQ(content, "[S]\nK=V\n");
}

TEST_F(AnIniFile, thatWeWriteIsReadAlikeByPythonsConfigParser)
{
    ASSERT_TRUE(WritePrivateProfileStringW(u"Window", u"Placement", u"0 1 -1 -1 10 20 300 400", path.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringW(u"Colours", u"Back", u"012 034 056", path.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringW(u"Colours", u"Name", u"cr\u00e8me", path.c_str()));
    std::string script = "import configparser,sys\n"
                         "c=configparser.ConfigParser(interpolation=None)\n"
                         "c.read(sys.argv[1], encoding='utf-8')\n"
                         "print(c['Window']['placement'])\n"
                         "print(c['Colours']['back'])\n"
                         "print(c['Colours']['name'])\n";
    std::string cmd = "/usr/bin/python3 -c \"" + script + "\" '" + dir + "/settings.ini'";
    std::string out;
    if (FILE* p = ::popen(cmd.c_str(), "r"))
    {
        char buf[256];
        while (std::size_t n = std::fread(buf, 1, sizeof buf, p))
            out.append(buf, n);
        ::pclose(p);
    }
    EXPECT_EQ(out, "0 1 -1 -1 10 20 300 400\n012 034 056\ncr\xc3\xa8me\n");
}

} // namespace profile_test
