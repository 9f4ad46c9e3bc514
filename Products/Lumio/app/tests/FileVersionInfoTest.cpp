#include "Common/foundation/FileVersionInfo.h"

#include "Platform/win32/Files.h"
#include "Platform/win32/Utf.h"
#include "Platform/win32/VersionNote.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// A record with two translations, English and German, both in code page 1252,
// written out by hand the way the note format lays them out.
#define TABLES                                                                                                     \
    "CompanyName\0Vor Systems\0ProductName\0Lumio\0InternalName\0app_tests\0\0"                                   \
    "CompanyName\0Vor Systeme\0ProductName\0Lumio DE\0InternalName\0app_tests\0"

namespace file_version_info_test {

__attribute__((section(".note.lumio.version"), used, aligned(4))) static const struct
{
    uint32_t nameSize, descSize, type;
    char name[8];
    uint32_t fixed[13];
    uint32_t translationCount;
    uint32_t translations[2];
    char tables[LUMIO_NOTE_PAD4(sizeof(TABLES))];
} kTwoLanguages = {6u,
                   13u * 4u + 4u + 8u + LUMIO_NOTE_PAD4(sizeof(TABLES)),
                   LUMIO_PROGRAM_VERSION_NOTE,
                   "Lumio",
                   {LUMIO_FIXED_SIGNATURE, LUMIO_FIXED_STRUC_VERSION, (12u << 16) | 0u, (7u << 16) | 1234u,
                    (12u << 16) | 0u, 0u, LUMIO_VS_FFI_FILEFLAGSMASK, 0u, LUMIO_VOS_NT_WINDOWS32, LUMIO_VFT_APP, 0u, 0u,
                    0u},
                   2u,
                   {0x04E40409u, 0x04E40407u},
                   TABLES};

namespace
{
class WithLocale : public ::testing::Test
{
protected:
    void Use(const char* locale) { ::setenv("LC_ALL", locale, 1); }
    void SetUp() override
    {
        const char* old = std::getenv("LC_ALL");
        had = old != nullptr;
        saved = old ? old : "";
    }
    void TearDown() override
    {
        if (had)
            ::setenv("LC_ALL", saved.c_str(), 1);
        else
            ::unsetenv("LC_ALL");
    }
    bool had = false;
    std::string saved;
};

std::u16string Text(const WCHAR* buffer, int bytes)
{
    return std::u16string(buffer, static_cast<std::size_t>(bytes) / 2);
}
} // namespace

TEST_F(WithLocale, aGermanUserGetsTheGermanStrings)
{
    // The language itself scores 6, the other translation 0 (the ANSI code page here is UTF-8, not 1252).
    Use("de_DE.UTF-8");
    CFileVersionInfo self;
    ASSERT_EQ(self.GetStatus(), CFileVersionInfo::StatusUsable);
    WCHAR buffer[64] = {};
    int n = self.GetCompanyName(buffer, sizeof buffer);
    EXPECT_EQ(Text(buffer, n - 2), u"Vor Systeme");
    int version[4] = {};
    ASSERT_EQ(self.GetFixedFileInfo(version), 0);
    EXPECT_EQ(version[0], 12);
    EXPECT_EQ(version[1], 0);
    EXPECT_EQ(version[2], 7);
    EXPECT_EQ(version[3], 1234);
}

TEST_F(WithLocale, anyOtherUserGetsTheFirstBestTranslation)
{
    struct Case
    {
        const char* locale;
        std::u16string product;
    } cases[] = {
        {"en_US.UTF-8", u"Lumio"},    // its own language
        {"en_GB.UTF-8", u"Lumio"},    // its primary language
        {"de_AT.UTF-8", u"Lumio DE"}, // German, not Austrian: the primary language
        {"fr_FR.UTF-8", u"Lumio"},    // nothing fits: the first on equal scores
    };
    for (const auto& c : cases)
    {
        Use(c.locale);
        CFileVersionInfo self;
        WCHAR buffer[64] = {};
        int n = self.GetProductName(buffer, sizeof buffer);
        EXPECT_EQ(Text(buffer, n - 2), c.product) << c.locale;
    }
}

TEST_F(WithLocale, aQueryWithoutBufferGivesTheLengthAndAShortBufferTakesWhatFits)
{
    Use("en_US.UTF-8");
    CFileVersionInfo self;
    EXPECT_EQ(self.GetInternalName(nullptr, 0), 10); // "app_tests" and its terminator
    WCHAR small[8] = {u'x', u'x', u'x', u'x', u'x', u'x', u'x', u'x'};
    EXPECT_EQ(self.GetInternalName(small, 4), 4);
    EXPECT_EQ(std::u16string(small, 4), u"apxx");
}

TEST(AFileWithoutRecord, answersStatusThreeAndLeavesOutputsAlone)
{
    struct Case
    {
        const char16_t* path;
        int status;
    } cases[] = {
        {u"/bin/sh", CFileVersionInfo::StatusNoVersionResource},
        {u"/nowhere/at/all", CFileVersionInfo::StatusNoVersionResource},
    };
    for (const auto& c : cases)
    {
        CFileVersionInfo info(c.path);
        EXPECT_EQ(info.GetStatus(), c.status);
        WCHAR buffer[8] = {u'k', 0};
        EXPECT_EQ(info.GetCompanyName(buffer, sizeof buffer), 0);
        EXPECT_EQ(buffer[0], u'k');
        int version[4] = {-1, -1, -1, -1};
        EXPECT_EQ(info.GetFixedFileInfo(version), 1);
        EXPECT_EQ(version[0], -1);
    }
}

// The record the build stamps into the main program, read from its file.
TEST_F(WithLocale, theBuiltProgramCarriesItsVersionNumbersAndStrings)
{
    Use("en_US.UTF-8");
    CFileVersionInfo program(win32::Utf8ToUtf16(std::string(LUMIO_BINARY_DIR) + "/bin/Lumio12").c_str());
    ASSERT_EQ(program.GetStatus(), CFileVersionInfo::StatusUsable);
    int file[4] = {}, product[4] = {};
    ASSERT_EQ(program.GetFixedFileInfo(file), 0);
    ASSERT_EQ(program.GetProductVersion(product), 0);
    EXPECT_EQ(file[0], 12);
    EXPECT_EQ(std::vector<int>(file, file + 4), std::vector<int>(product, product + 4));
    DWORD mask = 0, flags = 1, os = 0, type = 0, subtype = 7, dateMS = 7, dateLS = 7;
    EXPECT_EQ(program.GetFileFlags(&mask, &flags), 0);
    EXPECT_EQ(mask, LUMIO_VS_FFI_FILEFLAGSMASK);
    EXPECT_EQ(flags, 0u) << "a release build";
    EXPECT_EQ(program.GetFileOS(&os), 0);
    EXPECT_EQ(os, LUMIO_VOS_NT_WINDOWS32);
    EXPECT_EQ(program.GetFileType(&type), 0);
    EXPECT_EQ(type, LUMIO_VFT_APP);
    EXPECT_EQ(program.GetFileSubtype(&subtype), 0);
    EXPECT_EQ(subtype, 0u);
    EXPECT_EQ(program.GetFileDate(&dateMS, &dateLS), 0);
    EXPECT_EQ(dateMS, 0u);
    EXPECT_EQ(dateLS, 0u);

    const std::string numbers = std::to_string(file[0]) + "." + std::to_string(file[1]) + "." +
                                std::to_string(file[2]) + "." + std::to_string(file[3]);
    struct Case
    {
        int (CFileVersionInfo::*query)(LPWSTR, int);
        std::u16string value;
    } cases[] = {
        {&CFileVersionInfo::GetCompanyName, u"Vor Systems"},
        {&CFileVersionInfo::GetProductName, u"Lumio"},
        {&CFileVersionInfo::GetInternalName, u"Lumio12"},
        {&CFileVersionInfo::GetOriginalFilename, u"Lumio12"},
        {&CFileVersionInfo::GetFileDescription, u"Lumio"},
        {&CFileVersionInfo::GetFileVersionString, win32::Utf8ToUtf16(numbers)},
        {&CFileVersionInfo::GetProductVersionString, win32::Utf8ToUtf16(numbers)},
    };
    for (const auto& c : cases)
    {
        WCHAR buffer[64] = {};
        const int bytes = (program.*c.query)(buffer, sizeof buffer);
        EXPECT_EQ(Text(buffer, bytes - 2), c.value);
        EXPECT_EQ((program.*c.query)(nullptr, 0), static_cast<int>(c.value.size()) + 1) << "with its terminator";
    }
    // Strings the build does not stamp: none, and the record answers no more.
    WCHAR buffer[16] = {u'k'};
    EXPECT_EQ(program.GetLegalCopyright(buffer, sizeof buffer), 0);
    EXPECT_EQ(buffer[0], u'k');
    EXPECT_EQ(program.GetStatus(), CFileVersionInfo::StatusQueryFailed);
    EXPECT_EQ(program.GetCompanyName(buffer, sizeof buffer), 0);
    int again[4] = {-1, -1, -1, -1};
    EXPECT_EQ(program.GetFixedFileInfo(again), 1);
    EXPECT_EQ(again[0], -1);
}

TEST(AFileWithoutRecord, answersEveryNumericQueryWithOneAndLeavesItsOutputs)
{
    CFileVersionInfo info(u"/bin/sh");
    DWORD a = 7, b = 7;
    int version[4] = {-1, -1, -1, -1};
    EXPECT_EQ(info.GetProductVersion(version), 1);
    EXPECT_EQ(info.GetFileFlags(&a, &b), 1);
    EXPECT_EQ(info.GetFileOS(&a), 1);
    EXPECT_EQ(info.GetFileType(&a), 1);
    EXPECT_EQ(info.GetFileSubtype(&a), 1);
    EXPECT_EQ(info.GetFileDate(&a, &b), 1);
    EXPECT_EQ(a, 7u);
    EXPECT_EQ(b, 7u);
    EXPECT_EQ(version[0], -1);
    WCHAR buffer[4] = {u'k'};
    EXPECT_EQ(info.GetSpecialBuild(buffer, sizeof buffer), 0);
    EXPECT_EQ(info.GetComments(nullptr, 0), 0);
}

} // namespace file_version_info_test
