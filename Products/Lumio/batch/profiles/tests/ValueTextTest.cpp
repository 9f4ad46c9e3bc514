// The profiles' value texts as tables of cases; a text file written with
// CR LF line ends into a new file that replaces the old one, a write cut
// short by a file-size limit or refused by a read-only folder leaving the
// old file byte for byte after the file-error box; the read-only switch
// flipping the write bit alone.
#include "Products/Lumio/batch/profiles/ValueText.h"
#include "Products/Lumio/batch/profiles/XTable.h"

#include "Platform/windows/MessageBox.h"
#include "Platform/windows/TestHarness.h"

#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace value_text_test
{
namespace fs = std::filesystem;

std::string Utf8(const CString& text) { return text.ToUtf8(); }

std::string Bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> Names(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Permission checks apply to this process from here on, also when it runs
// as root (as CI does): the overrides of file permissions are dropped.
bool ObeyFilePermissions()
{
    if (::geteuid() != 0)
        return true;
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    for (int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
        data[capability / 32].effective &= ~(1u << (capability % 32));
    return ::syscall(SYS_capset, &header, data) == 0;
}

class ValueText : public ::testing::Test
{
protected:
    void SetUp() override
    {
        win::test::InitGui();
        // A death test's child runs the test again in a process of its own: it
        // works in its parent's folder (left as the parent set it), so the
        // parent's checks see what the child did, and it leaves no folder behind.
        const bool deathTestChild = !GTEST_FLAG_GET(internal_run_death_test).empty();
        folder = fs::path(LUMIO_BINARY_DIR) /
                 ("value-text-" + std::to_string(deathTestChild ? ::getppid() : ::getpid()));
        if (deathTestChild)
            return;
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override
    {
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(folder);
    }
    fs::path folder;
};

TEST_F(ValueText, givesTheProfilesTextFormsOfNumbersAndBooleans)
{
    const struct
    {
        CString got;
        const char* expected;
    } cases[] = {
        {BoolToText(1), "true"},        {BoolToText(0), "false"},        {BoolToText(2), "false"},
        {BoolToText(-1), "false"},      {DoubleToText(0.5), "0.500000"}, {DoubleToText(-2), "-2.000000"},
        {Indent(0), ""},                {Indent(-3), ""},                {Indent(12), "            "},
        {IntToText(-7), "-7"},          {LongToText(123456), "123456"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8(c.got), c.expected);
    const BYTE bytes[] = {0x0A, 0xFF};
    EXPECT_EQ(Utf8(BytesToHex(bytes, 2)), "0aff");
    EXPECT_EQ(Utf8(BytesToHex(bytes, 0)), "");
}

TEST_F(ValueText, writesAndReadsRealsWithAPointWhateverTheUsersLocale)
{
    // The window layer sets the user's locale (as the program's start does):
    // a German one has a decimal comma.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "locales-all provides de_DE";
    char german[32];
    std::snprintf(german, sizeof german, "%f", 0.5);
    EXPECT_EQ(std::string(german), "0,500000") << "the runtime follows the locale";
    const std::string written = Utf8(DoubleToText(-1234.5));
    const double read = TextToDouble(u"2.25");
    const double signed_ = TextToDouble(u"+0.125");
    CXTStr value(u"1.5");
    const double fromTable = value.GetDouble();
    const std::string tableText = Utf8(CXTDouble(0.75).ToString());
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(written, "-1234.500000");
    EXPECT_EQ(read, 2.25);
    EXPECT_EQ(signed_, 0.125);
    EXPECT_EQ(fromTable, 1.5);
    EXPECT_EQ(tableText, "0.750000");
}

TEST_F(ValueText, checksAndConvertsTextsWithoutEverFailing)
{
    const struct
    {
        const char16_t* text;
        bool integer, number;
        int asInt;
        double asDouble;
        bool asBool;
    } cases[] = {
        {u"+", true, true, 0, 0.0, false},        {u"-7", true, true, -7, -7.0, false},
        {u"", false, false, 0, 0.0, false},        {u"1.0", false, true, 0, 1.0, false},
        {u" 7", false, false, 0, 0.0, false},      {u"7 ", false, false, 0, 0.0, false},
        {u"12x", false, false, 0, 0.0, false},     {u"-", true, true, 0, 0.0, false},
        {u".", false, true, 0, 0.0, false},        {u"3.", false, true, 0, 3.0, false},
        {u"1.2.3", false, false, 0, 0.0, false},   {u"1e5", false, false, 0, 0.0, false},
        {u".5", false, true, 0, 0.5, false},       {u"TRUE", false, false, 0, 0.0, true},
        {u"true", false, false, 0, 0.0, true},     {u"True", false, false, 0, 0.0, true},
        {u"1", true, true, 1, 1.0, false},         {u"yes", false, false, 0, 0.0, false},
        {u"99999999999", true, true, 2147483647, 99999999999.0, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(Utf8(c.text));
        EXPECT_EQ(IsIntegerText(c.text), c.integer);
        EXPECT_EQ(IsNumberText(c.text), c.number);
        EXPECT_EQ(TextToInt(c.text), c.asInt);
        EXPECT_DOUBLE_EQ(TextToDouble(c.text), c.asDouble);
        EXPECT_EQ(TextToBool(c.text), c.asBool);
    }
}

TEST_F(ValueText, trimsAndCutsTextsBySetsOfCharacters)
{
    const struct
    {
        CString got;
        const char* expected;
    } cases[] = {
        {TrimChars(u"**name* ", u"* "), "name"},
        {TrimChars(u"***", u"*"), ""},
        {TrimChars(u"", u"*"), ""},
        {TrimSpaces(u"  a b  "), "a b"},
        {TrimLeftChars(u"***", u"*"), "***"},
        {TrimLeftChars(u"**ab*", u"*"), "ab*"},
        {TrimLeftChars(u"ab", u""), "ab"},
        {TrimRightChars(u"**ab* ", u"* "), "**ab"},
        {TrimRightChars(u"* *", u"* "), "* *"},
        {AfterLastOf(u"dir\\sub/file.xml", u"/\\"), "file.xml"},
        {AfterLastOf(u"file.xml", u"/\\"), "file.xml"},
        {AfterLastOf(u"dir\\", u"/\\"), ""},
        {AfterLastOf(u"Word@Red", u"@"), "Red"},
        {BeforeLastOf(u"a.b.c", u"."), "a.b"},
        {BeforeLastOf(u"abc", u"."), "abc"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8(c.got), c.expected);
}

TEST_F(ValueText, givesAWholePercentageHeldToTheRange)
{
    const struct
    {
        int a, b, expected;
    } cases[] = {{5, 0, 0}, {-1, 10, 0}, {15, 10, 100}, {1, 3, 33}, {2, 3, 66}, {10, 10, 100}};
    for (const auto& c : cases)
        EXPECT_EQ(Percent(c.a, c.b), c.expected) << c.a << "/" << c.b;
}

TEST_F(ValueText, writesATextFileWithCarriageReturnsAndLineFeedsOverTheOldOneKeepingItsPermissions)
{
    const fs::path target = folder / "Profile.xml";
    {
        std::ofstream(target) << "old";
    }
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    std::vector<std::u16string> shown;
    const auto previous = win::SetMessageBoxAnswerer([&](const win::MessageBoxRequest& box) {
        shown.push_back(box.text);
        return IDOK;
    });
    EXPECT_TRUE(WriteTextFile(CString(target.string().c_str()), "<a>\n  <b/>\n</a>\n"));
    win::SetMessageBoxAnswerer(previous);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(Bytes(target), "<a>\r\n  <b/>\r\n</a>\r\n");
    EXPECT_EQ(fs::status(target).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(Names(folder), std::vector<std::string>{"Profile.xml"}) << "nothing else stays beside it";
    // A new file, through a symbolic link: the file it names is written,
    // the link stays.
    const fs::path fresh = folder / "Fresh.xml", link = folder / "Link.xml";
    fs::create_symlink(target, link);
    EXPECT_TRUE(WriteTextFile(CString(fresh.string().c_str()), "x"));
    EXPECT_EQ(Bytes(fresh), "x");
    EXPECT_TRUE(WriteTextFile(CString(link.string().c_str()), "y\n"));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Bytes(target), "y\r\n");
}

// The child's checks of a refused write: false, one file-error box naming
// the file; the exit code says which check failed.
int RefusedWrite(const fs::path& target, const std::string& text)
{
    std::vector<std::u16string> shown;
    win::SetMessageBoxAnswerer([&](const win::MessageBoxRequest& box) {
        shown.push_back(box.text);
        return IDOK;
    });
    if (WriteTextFile(CString(target.string().c_str()), text))
        return 1;
    if (shown.size() != 1)
        return 2;
    if (CString(shown.front().c_str()).Find(CString(target.string().c_str())) < 0)
        return 3;
    return 0;
}

// The child's write under a file-size limit (the signal that would end it
// ignored, so the write fails instead).
int WriteUnderSizeLimit(const fs::path& target, const std::string& text)
{
    win::test::InitGui();
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
        return 8;
    return RefusedWrite(target, text);
}

// The child's write with the permissions of files applying to it.
int WriteObeyingPermissions(const fs::path& target, const std::string& text)
{
    win::test::InitGui();
    if (!ObeyFilePermissions())
        return 9;
    return RefusedWrite(target, text);
}

TEST_F(ValueText, aWriteCutShortOrRefusedShowsTheFileErrorAndLeavesTheOldFileByteForByte)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const fs::path target = folder / "Profile.xml";
    const std::string old = "<old>\r\n</old>\r\n";
    {
        std::ofstream(target, std::ios::binary) << old;
    }
    const std::string large(200000, 'x');
    // A file-size limit cuts the new file off midway.
    EXPECT_EXIT(std::_Exit(WriteUnderSizeLimit(target, large)), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(Bytes(target), old);
    EXPECT_EQ(Names(folder), std::vector<std::string>{"Profile.xml"}) << "no part of the new file stays";

    // A folder where no new file can be made; a target that is read-only.
    struct Case
    {
        const char* what;
        fs::perms folderPerms, filePerms;
    };
    for (const Case c : {Case{"read-only folder", fs::perms::owner_read | fs::perms::owner_exec,
                              fs::perms::owner_read | fs::perms::owner_write},
                         Case{"read-only file", fs::perms::owner_all, fs::perms::owner_read}})
    {
        SCOPED_TRACE(c.what);
        fs::permissions(target, c.filePerms);
        fs::permissions(folder, c.folderPerms);
        EXPECT_EXIT(std::_Exit(WriteObeyingPermissions(target, "<new/>\n")), ::testing::ExitedWithCode(0), "");
        fs::permissions(folder, fs::perms::owner_all);
        fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(Bytes(target), old);
        EXPECT_EQ(Names(folder), std::vector<std::string>{"Profile.xml"});
    }
}

TEST_F(ValueText, switchesTheReadOnlyAttributeByTheWriteBitAlone)
{
    const fs::path file = folder / "Profile.xml";
    std::ofstream(file) << "x";
    using P = fs::perms;
    fs::permissions(file, P::owner_read | P::owner_write | P::group_read | P::others_read | P::owner_exec);
    const auto mode = [&] { return fs::status(file).permissions(); };
    SetFileReadOnly(CString(file.string().c_str()), 1);
    EXPECT_EQ(mode(), P::owner_read | P::group_read | P::others_read | P::owner_exec);
    SetFileReadOnly(CString(file.string().c_str()), 1); // already so: nothing changes
    EXPECT_EQ(mode(), P::owner_read | P::group_read | P::others_read | P::owner_exec);
    SetFileReadOnly(CString(file.string().c_str()), 0);
    EXPECT_EQ(mode(), P::owner_read | P::owner_write | P::group_read | P::others_read | P::owner_exec);
    SetFileReadOnly(CString((folder / "missing.xml").string().c_str()), 1); // nothing to change
    EXPECT_FALSE(fs::exists(folder / "missing.xml"));
}

TEST_F(ValueText, hooksHearTheDebugAndTraceLinesThatOtherwiseGoNowhere)
{
    std::vector<std::string> heard;
    SetBatchDebugHook([&](const CString& line) { heard.push_back(line.ToUtf8()); });
    SetBatchTraceHook([&](const CString& line) { heard.push_back(line.ToUtf8()); });
    DebugLine(u"Batch Sepia :");
    DebugValue(u"Activated = ", u"false");
    BatchTrace(u"[%s %d] %s", u"BatchEngine", 12, u"done");
    SetBatchDebugHook(nullptr);
    SetBatchTraceHook(nullptr);
    DebugLine(u"unheard");
    BatchTrace(u"unheard");
    EXPECT_EQ(heard, (std::vector<std::string>{"Batch Sepia :", "Activated = false", "[BatchEngine 12] done"}));
}
} // namespace value_text_test
