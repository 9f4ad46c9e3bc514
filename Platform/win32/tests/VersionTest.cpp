#include "FileTestSupport.h"

#include "Platform/win32/Locale.h"
#include "Platform/win32/Version.h"
#include "Platform/win32/VersionNote.h"
#include "Platform/win32/tests/TempFolder.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <thread>
#include <unistd.h>
#include <vector>

// This test program carries a program's version record, as the build stamps it.

namespace version_test {

LUMIO_PROGRAM_VERSION(12, 3, 45, 6789, 0x04B00409,
                      "CompanyName\0Vor Systems\0ProductName\0Lumio\0InternalName\0win32_tests\0"
                      "Comments\0S\xC3\xBC\xC3\x9F\0")

using filetest::W;

namespace
{
std::u16string SelfPath()
{
    WCHAR path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

std::vector<BYTE> Block(const std::u16string& path)
{
    DWORD handle = 7;
    DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
    EXPECT_EQ(handle, 0u);
    std::vector<BYTE> block(size);
    if (size)
    {
        EXPECT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, block.data()));
    }
    return block;
}

std::u16string Value(const std::vector<BYTE>& block, const std::u16string& name)
{
    LPVOID found = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), name.c_str(), &found, &length))
        return u"<missing>";
    return std::u16string(static_cast<const WCHAR*>(found), length ? length - 1 : 0);
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
} // namespace

TEST(AProgramsVersionRecord, isReadFromItsOwnFile)
{
    std::vector<BYTE> block = Block(SelfPath());
    ASSERT_FALSE(block.empty());
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), u"\\", reinterpret_cast<LPVOID*>(&fixed), &length));
    EXPECT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed->dwFileVersionMS, (12u << 16) | 3u);
    EXPECT_EQ(fixed->dwFileVersionLS, (45u << 16) | 6789u);
    EXPECT_EQ(fixed->dwFileType, 1u);

    DWORD* translations = nullptr;
    ASSERT_TRUE(VerQueryValueW(block.data(), u"\\VarFileInfo\\Translation", reinterpret_cast<LPVOID*>(&translations),
                               &length));
    ASSERT_EQ(length, 4u);
    EXPECT_EQ(translations[0], 0x04B00409u);

    struct Case
    {
        const char16_t* name;
        std::u16string value;
    } cases[] = {
        {u"\\StringFileInfo\\040904b0\\CompanyName", u"Vor Systems"},
        {u"\\StringFileInfo\\040904B0\\productname", u"Lumio"},  // names without regard to case
        {u"\\StringFileInfo\\040904b0\\InternalName", u"win32_tests"},
        {u"\\StringFileInfo\\040904b0\\Comments", u"S\u00FC\u00DF"}, // UTF-8 in the note, UTF-16 here
        {u"\\StringFileInfo\\040904b0\\LegalCopyright", u"<missing>"},
        {u"\\StringFileInfo\\040704b0\\CompanyName", u"<missing>"}, // another translation
        {u"\\StringFileInfo\\0409\\CompanyName", u"<missing>"},
        {u"\\StringFileInfo\\zz0904b0\\CompanyName", u"<missing>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Value(block, c.name), c.value) << win32::Utf16ToUtf8(c.name);
}

TEST(AProgramsVersionNote, isTheNoteThatReadelfSees)
{
    // binutils' readelf lists the notes of the file; ours has owner "Lumio".
    std::string out = lumiotest::TempBase() + "/lumio-readelf-" + std::to_string(::getpid());
    std::string command = "readelf -n '" + win32::Utf16ToUtf8(SelfPath()) + "' > " + out;
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::string listing = ReadAll(out);
    std::remove(out.c_str());
    std::vector<win32::ElfNote> notes;
    ASSERT_TRUE(win32::ReadElfNotes(win32::Utf16ToUtf8(SelfPath()), "Lumio", notes));
    ASSERT_EQ(notes.size(), 1u);
    char size[32];
    std::snprintf(size, sizeof size, "0x%08zx", notes[0].descriptor.size());
    auto at = listing.find("Lumio");
    ASSERT_NE(at, std::string::npos) << listing;
    EXPECT_NE(listing.find(size, at), std::string::npos) << listing;
}

class FilesWithoutARecord : public filetest::ScratchFolder
{
};

TEST_F(FilesWithoutARecord, answerNoVersionAndTheReason)
{
    const std::string self = ReadAll(win32::Utf16ToUtf8(SelfPath()));
    ASSERT_GT(self.size(), 4096u);
    Put("text.txt", "no ELF here");
    Put("short.elf", self.substr(0, 40));      // the header cut short
    Put("headers.elf", self.substr(0, 4096));  // section headers past the end
    std::string bent = self;
    bent[40] = bent[41] = bent[42] = bent[43] = '\xff'; // section header offset out of the file
    Put("bent.elf", bent);
    struct Case
    {
        std::u16string path;
        DWORD error;
    } cases[] = {
        {WPath("missing"), ERROR_FILE_NOT_FOUND},
        {WPath("text.txt"), ERROR_RESOURCE_TYPE_NOT_FOUND},
        {WPath("short.elf"), ERROR_RESOURCE_TYPE_NOT_FOUND},
        {WPath("headers.elf"), ERROR_RESOURCE_TYPE_NOT_FOUND},
        {WPath("bent.elf"), ERROR_RESOURCE_TYPE_NOT_FOUND},
        {u"/bin/sh", ERROR_RESOURCE_TYPE_NOT_FOUND}, // an ELF program without our note
        {u"", ERROR_FILE_NOT_FOUND},
    };
    for (const auto& c : cases)
    {
        SetLastError(0);
        DWORD handle = 5;
        EXPECT_EQ(GetFileVersionInfoSizeW(c.path.c_str(), &handle), 0u) << win32::Utf16ToUtf8(c.path);
        EXPECT_EQ(GetLastError(), c.error) << win32::Utf16ToUtf8(c.path);
        BYTE block[64];
        EXPECT_FALSE(GetFileVersionInfoW(c.path.c_str(), 0, sizeof block, block));
    }
}

TEST(AVersionBlock, refusesAShortBufferAndForeignMemory)
{
    const std::u16string self = SelfPath();
    DWORD size = GetFileVersionInfoSizeW(self.c_str(), nullptr);
    ASSERT_GT(size, 60u);
    std::vector<BYTE> block(size);
    EXPECT_FALSE(GetFileVersionInfoW(self.c_str(), 0, size - 1, block.data()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    BYTE foreign[64] = {};
    LPVOID found = nullptr;
    UINT length = 0;
    EXPECT_FALSE(VerQueryValueW(foreign, u"\\", &found, &length));
}

TEST(LocaleNames, giveTheirLanguageIdentifiers)
{
    struct Case
    {
        const char* name;
        LANGID id;
    } cases[] = {
        {"de_DE.UTF-8", 0x0407}, {"en_US.UTF-8", 0x0409}, {"en_GB", 0x0809}, {"de_AT.UTF-8@euro", 0x0C07},
        {"fr_FR.UTF-8", 0x040C}, {"fr", 0x040C},          {"C", 0x0409},     {"POSIX", 0x0409},
        {"", 0x0409},            {"xx_YY", 0},            {"ja_JP.eucJP", 0x0411},
        {"zh_CN.UTF-8", 0x0804}, {"zh_TW.UTF-8", 0x0404}, {"zh_HK", 0x0C04}, {"zh_MO", 0x1404},
        {"zh_SG", 0x1004},
    };
    for (const auto& c : cases)
        EXPECT_EQ(win32::LangIdFromLocaleName(c.name), c.id) << c.name;
}

TEST(TheUsersLanguage, followsTheEnvironmentAndTheThreadLocaleIsKeptPerThread)
{
    const char* old = std::getenv("LC_ALL");
    std::string saved = old ? old : "";
    ::setenv("LC_ALL", "de_DE.UTF-8", 1);
    EXPECT_EQ(GetUserDefaultLangID(), 0x0407);
    EXPECT_EQ(PRIMARYLANGID(GetUserDefaultLangID()), LANG_GERMAN);
    // On a thread of its own, whose locale nothing has set yet: the test's
    // thread keeps what earlier tests of the program set on it.
    std::thread([] {
        EXPECT_EQ(GetThreadLocale(), 0x0407u);
        SetThreadLocale(0x0409);
        EXPECT_EQ(GetThreadLocale(), 0x0409u);
        LCID other = 0;
        std::thread([&] { other = GetThreadLocale(); }).join();
        EXPECT_EQ(other, 0x0407u);
        SetThreadLocale(0);
        EXPECT_EQ(GetThreadLocale(), 0u); // a language that is not a number ends up here
    }).join();
    if (old)
        ::setenv("LC_ALL", saved.c_str(), 1);
    else
        ::unsetenv("LC_ALL");
}

} // namespace version_test
