#include "Platform/win32/Registry.h"

#include "Platform/win32/KernelObject.h"
#include "Platform/win32/Sync.h"
#include "Platform/win32/UserFolders.h"
#include "Platform/win32/Utf.h"
#include "RegistryTestSupport.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/stat.h>
#include <thread>

namespace registry_test {

using lumiotest::FreshRegistry;

namespace
{
// Owns an HKEY for the test's scope.
struct Key
{
    HKEY h = nullptr;
    ~Key()
    {
        if (h)
            RegCloseKey(h);
    }
    HKEY* operator&() { return &h; }
    operator HKEY() const { return h; }
};

std::vector<BYTE> Bytes(const void* p, std::size_t n)
{
    const auto* b = static_cast<const BYTE*>(p);
    return std::vector<BYTE>(b, b + n);
}

std::vector<BYTE> Utf16Bytes(std::u16string_view s) { return Bytes(s.data(), s.size() * 2); }

std::vector<std::u16string> SubKeyNames(HKEY key)
{
    std::vector<std::u16string> names;
    for (DWORD i = 0;; ++i)
    {
        WCHAR name[256];
        DWORD len = 256;
        LONG r = RegEnumKeyExW(key, i, name, &len, nullptr, nullptr, nullptr, nullptr);
        if (r != ERROR_SUCCESS)
        {
            EXPECT_EQ(r, ERROR_NO_MORE_ITEMS);
            break;
        }
        names.emplace_back(name, len);
    }
    return names;
}

std::vector<std::u16string> ValueNames(HKEY key)
{
    std::vector<std::u16string> names;
    for (DWORD i = 0;; ++i)
    {
        WCHAR name[256];
        DWORD len = 256;
        LONG r = RegEnumValueW(key, i, name, &len, nullptr, nullptr, nullptr, nullptr);
        if (r != ERROR_SUCCESS)
        {
            EXPECT_EQ(r, ERROR_NO_MORE_ITEMS);
            break;
        }
        names.emplace_back(name, len);
    }
    return names;
}

LONG SetDword(HKEY key, const WCHAR* name, DWORD v)
{
    return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4);
}

LONG GetDword(HKEY key, const WCHAR* name, DWORD* v)
{
    DWORD size = 4, type = 0;
    return RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(v), &size);
}

std::string ReadFile(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return "(not a file)";
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

bool Exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

std::string RunCommand(const std::string& cmd)
{
    std::string out;
    if (FILE* p = ::popen(cmd.c_str(), "r"))
    {
        char buf[512];
        while (std::size_t n = std::fread(buf, 1, sizeof buf, p))
            out.append(buf, n);
        ::pclose(p);
    }
    return out;
}
} // namespace

using ARegistryHive = FreshRegistry;
using ARegistryKey = FreshRegistry;
using ARegistryValue = FreshRegistry;
using ADamagedRegistryFile = FreshRegistry;
using AReadOnlyHive = FreshRegistry;
using ARegistryWriter = FreshRegistry;

// ---- values ----------------------------------------------------------------------------

TEST_F(ARegistryValue, ofEveryTypeRoundTripsThroughTheFile)
{
    const DWORD dword = 0xDEADBEEF;
    const ULONGLONG qword = 0x0123456789ABCDEFull;
    std::vector<BYTE> big(5000);
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<BYTE>(i * 7);
    struct Case
    {
        const WCHAR* name;
        DWORD type;
        std::vector<BYTE> data;
    };
    const std::vector<Case> cases = {
        {u"Text", REG_SZ, Utf16Bytes(std::u16string_view(u"Vor Systems \u00e9\u4e2d", 15))},
        {u"Expand", REG_EXPAND_SZ, Utf16Bytes(std::u16string_view(u"%HOME%\\Pictures", 16))},
        {u"Multi", REG_MULTI_SZ, Utf16Bytes(std::u16string_view(u"one\0two\0\0", 9))},
        {u"Dword", REG_DWORD, Bytes(&dword, 4)},
        {u"Qword", REG_QWORD, Bytes(&qword, 8)},
        {u"Binary", REG_BINARY, {0, 1, 0, 255, 0}},
        {u"Large", REG_BINARY, big},
        {u"Nothing", REG_NONE, {}},
        {nullptr, REG_SZ, Utf16Bytes(std::u16string_view(u"default", 8))},
    };
    {
        Key key;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Vor Systems\\Lumio\\120", 0, nullptr, 0,
                                  KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        for (const auto& c : cases)
            ASSERT_EQ(RegSetValueExW(key, c.name, 0, c.type, c.data.data(), static_cast<DWORD>(c.data.size())),
                      ERROR_SUCCESS);
    }
    Reopen();
    Key key;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Vor Systems\\Lumio\\120", 0, KEY_READ, &key),
              ERROR_SUCCESS);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name ? win32::Utf16ToUtf8(c.name) : "(default)");
        DWORD type = 99, size = 0;
        ASSERT_EQ(RegQueryValueExW(key, c.name, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
        EXPECT_EQ(type, c.type);
        ASSERT_EQ(size, c.data.size());
        std::vector<BYTE> got(size + 1, 0xCC);
        ASSERT_EQ(RegQueryValueExW(key, c.name, nullptr, &type, got.data(), &size), ERROR_SUCCESS);
        got.resize(size);
        EXPECT_EQ(got, c.data);
    }
}

TEST_F(ARegistryValue, thatDoesNotFitAnswersMoreDataWithTheSizeNeeded)
{
    Key key;
    ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"Software\\Test", &key), ERROR_SUCCESS);
    std::u16string text = u"twelve chars";
    ASSERT_EQ(RegSetValueExW(key, u"Name", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                             static_cast<DWORD>((text.size() + 1) * 2)),
              ERROR_SUCCESS);
    struct Case
    {
        DWORD given;
        LONG result;
    };
    for (const Case& c : {Case{0, ERROR_MORE_DATA}, Case{25, ERROR_MORE_DATA}, Case{26, ERROR_SUCCESS},
                          Case{100, ERROR_SUCCESS}})
    {
        BYTE buf[100];
        DWORD size = c.given, type = 0;
        EXPECT_EQ(RegQueryValueExW(key, u"Name", nullptr, &type, buf, &size), c.result) << c.given;
        EXPECT_EQ(size, 26u) << c.given;
        EXPECT_EQ(type, REG_SZ);
    }
    BYTE buf[4];
    EXPECT_EQ(RegQueryValueExW(key, u"Name", nullptr, nullptr, buf, nullptr), ERROR_INVALID_PARAMETER);
}

TEST_F(ARegistryValue, thatIsMissingIsFileNotFound)
{
    Key key;
    ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"Software\\Test", &key), ERROR_SUCCESS);
    DWORD v = 0;
    EXPECT_EQ(GetDword(key, u"Absent", &v), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(GetDword(key, nullptr, &v), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteValueW(key, u"Absent"), ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(SetDword(key, u"Present", 7), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueW(key, u"PRESENT"), ERROR_SUCCESS);
    EXPECT_EQ(GetDword(key, u"Present", &v), ERROR_FILE_NOT_FOUND);
}

TEST_F(ARegistryValue, followsTheRegistryFolderTheEnvironmentNamesWithoutAnExplicitClose)
{
    // A copy of this layer inside a shared library is never told to close its
    // hives: a key opened after the variable changed reads the folder it names now.
    {
        Key key;
        ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"Software\\Test", &key), ERROR_SUCCESS);
        ASSERT_EQ(SetDword(key, u"Where", 1), ERROR_SUCCESS);
    }
    const std::string other = lumiotest::MakeTempFolder("reg-other");
    ASSERT_FALSE(other.empty());
    ::setenv("LUMIO_REGISTRY_DIR", other.c_str(), 1);
    DWORD v = 0;
    {
        Key key;
        ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"Software\\Test", &key), ERROR_SUCCESS);
        EXPECT_EQ(GetDword(key, u"Where", &v), ERROR_FILE_NOT_FOUND);
        ASSERT_EQ(SetDword(key, u"Where", 2), ERROR_SUCCESS);
    }
    EXPECT_TRUE(Exists(other + "/registry.db"));
    ::setenv("LUMIO_REGISTRY_DIR", dir.c_str(), 1);
    {
        Key key;
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Test", 0, KEY_READ, &key), ERROR_SUCCESS);
        ASSERT_EQ(GetDword(key, u"Where", &v), ERROR_SUCCESS);
        EXPECT_EQ(v, 1u);
    }
    win32::CloseRegistryHives();
    lumiotest::RemoveFolder(other);
}

TEST_F(ARegistryValue, nameIsCaseInsensitiveAndKeepsItsFirstSpelling)
{
    Key key;
    ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"Software\\Test", &key), ERROR_SUCCESS);
    ASSERT_EQ(SetDword(key, u"WindowWidth", 1), ERROR_SUCCESS);
    ASSERT_EQ(SetDword(key, u"WINDOWWIDTH", 2), ERROR_SUCCESS);
    ASSERT_EQ(SetDword(key, u"\u00c9t\u00e9", 3), ERROR_SUCCESS);
    DWORD v = 0;
    ASSERT_EQ(GetDword(key, u"windowwidth", &v), ERROR_SUCCESS);
    EXPECT_EQ(v, 2u);
    ASSERT_EQ(GetDword(key, u"\u00e9T\u00c9", &v), ERROR_SUCCESS);
    EXPECT_EQ(v, 3u);
    EXPECT_EQ(ValueNames(key), (std::vector<std::u16string>{u"WindowWidth", u"\u00c9t\u00e9"}));
}

TEST_F(ARegistryValue, writtenNarrowReadsBackWideAndNarrow)
{
    Key key;
    ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"Software\\Test", &key), ERROR_SUCCESS);
    const char narrow[] = "caf\xc3\xa9"; // UTF-8, the ANSI code page
    ASSERT_EQ(RegSetValueExA(key, "Narrow", 0, REG_SZ, reinterpret_cast<const BYTE*>(narrow), sizeof narrow),
              ERROR_SUCCESS);
    WCHAR wide[16];
    DWORD size = sizeof wide, type = 0;
    ASSERT_EQ(RegQueryValueExW(key, u"Narrow", nullptr, &type, reinterpret_cast<BYTE*>(wide), &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 10u);
    EXPECT_EQ(std::u16string(wide), u"caf\u00e9");
    char back[16];
    size = sizeof back;
    ASSERT_EQ(RegQueryValueExA(key, "NARROW", nullptr, &type, reinterpret_cast<BYTE*>(back), &size), ERROR_SUCCESS);
    EXPECT_EQ(size, sizeof narrow);
    EXPECT_STREQ(back, narrow);
}

// ---- keys -------------------------------------------------------------------------------

TEST_F(ARegistryKey, isCreatedWithItsParentsAndOpenedWhenItExists)
{
    Key first, second;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Vor Systems\\Pixmend", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &first, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\vor systems\\PIXMEND", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &second, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    ASSERT_EQ(SetDword(first, u"Shared", 42), ERROR_SUCCESS);
    DWORD v = 0;
    ASSERT_EQ(GetDword(second, u"Shared", &v), ERROR_SUCCESS);
    EXPECT_EQ(v, 42u);
    Key parent;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"software", 0, KEY_READ, &parent), ERROR_SUCCESS);
    EXPECT_EQ(SubKeyNames(parent), std::vector<std::u16string>{u"Vor Systems"});
}

TEST_F(ARegistryKey, thatIsMissingDoesNotOpen)
{
    Key key;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Nowhere", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key.h, nullptr);
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Vor Systems\\ResourceLangID", 0, KEY_READ, &key),
              ERROR_FILE_NOT_FOUND);
}

TEST_F(ARegistryKey, enumeratesSubKeysByNameAndValuesInTheOrderTheyWereSet)
{
    Key key;
    ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"Software\\Order", &key), ERROR_SUCCESS);
    for (const WCHAR* name : {u"gamma", u"Beta", u"alpha", u"ALPHA2", u"Delta"})
    {
        Key sub;
        ASSERT_EQ(RegCreateKeyW(key, name, &sub), ERROR_SUCCESS);
    }
    EXPECT_EQ(SubKeyNames(key), (std::vector<std::u16string>{u"alpha", u"ALPHA2", u"Beta", u"Delta", u"gamma"}));

    for (const WCHAR* name : {u"z", u"a", u"m", u"b"})
        ASSERT_EQ(SetDword(key, name, 1), ERROR_SUCCESS);
    ASSERT_EQ(SetDword(key, u"Z", 2), ERROR_SUCCESS);   // rewriting keeps the place
    ASSERT_EQ(RegDeleteValueW(key, u"a"), ERROR_SUCCESS); // deleting and setting again moves it last
    ASSERT_EQ(SetDword(key, u"a", 3), ERROR_SUCCESS);
    EXPECT_EQ(ValueNames(key), (std::vector<std::u16string>{u"z", u"m", u"b", u"a"}));
}

TEST_F(ARegistryKey, enumerationRefusesANameBufferTooSmall)
{
    Key key, sub;
    ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"Software\\Order", &key), ERROR_SUCCESS);
    ASSERT_EQ(RegCreateKeyW(key, u"Seven77", &sub), ERROR_SUCCESS);
    ASSERT_EQ(SetDword(key, u"Seven77", 1), ERROR_SUCCESS);
    WCHAR name[8];
    DWORD len = 7;
    EXPECT_EQ(RegEnumKeyExW(key, 0, name, &len, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    len = 7;
    EXPECT_EQ(RegEnumValueW(key, 0, name, &len, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    len = 8;
    ASSERT_EQ(RegEnumKeyExW(key, 0, name, &len, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(len, 7u);
    EXPECT_EQ(std::u16string(name), u"Seven77");
    EXPECT_EQ(RegEnumKeyW(key, 1, name, 8), ERROR_NO_MORE_ITEMS);
}

TEST_F(ARegistryKey, enumeratesValueDataWithTheSizeRule)
{
    Key key;
    ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"Software\\Order", &key), ERROR_SUCCESS);
    std::vector<BYTE> data(3000, 0x5A);
    ASSERT_EQ(RegSetValueExW(key, u"Blob", 0, REG_BINARY, data.data(), 3000), ERROR_SUCCESS);
    WCHAR name[16];
    DWORD len = 16, type = 0, size = 1024;
    std::vector<BYTE> buf(1024);
    ASSERT_EQ(RegEnumValueW(key, 0, name, &len, nullptr, &type, buf.data(), &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 3000u);
    buf.resize(size);
    len = 16;
    ASSERT_EQ(RegEnumValueW(key, 0, name, &len, nullptr, &type, buf.data(), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_BINARY);
    EXPECT_EQ(buf, data);
}

TEST_F(ARegistryKey, withSubKeysIsNotDeletedAloneButDeleteTreeTakesEveryLevel)
{
    Key top;
    ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"Software\\Tree", &top), ERROR_SUCCESS);
    for (const WCHAR* path : {u"A\\B\\C", u"A\\B\\D", u"A\\E", u"F"})
    {
        Key k;
        ASSERT_EQ(RegCreateKeyW(top, path, &k), ERROR_SUCCESS);
        ASSERT_EQ(SetDword(k, u"Level", 1), ERROR_SUCCESS);
    }
    EXPECT_EQ(RegDeleteKeyW(top, u"A"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKeyW(top, u"F"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyW(top, u"F"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(SubKeyNames(top), std::vector<std::u16string>{u"A"});

    ASSERT_EQ(RegDeleteTreeW(top, u"a"), ERROR_SUCCESS);
    EXPECT_TRUE(SubKeyNames(top).empty());
    Key gone;
    EXPECT_EQ(RegOpenKeyExW(top, u"A\\B\\C", 0, KEY_READ, &gone), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteTreeW(top, u"A"), ERROR_FILE_NOT_FOUND);

    // Counted independently, in the database itself: nothing of the tree is left.
    Reopen();
    std::string rows = RunCommand("sqlite3 '" + dir + "/registry.db' \"SELECT count(*) FROM keys; "
                                                      "SELECT count(*) FROM vals;\"");
    EXPECT_EQ(rows, "3\n0\n"); // the root, Software and Tree
}

TEST_F(ARegistryKey, deleteTreeWithoutASubKeyEmptiesTheKeyAndKeepsIt)
{
    Key top, sub;
    ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"Software\\Tree", &top), ERROR_SUCCESS);
    ASSERT_EQ(RegCreateKeyW(top, u"Child\\Grandchild", &sub), ERROR_SUCCESS);
    ASSERT_EQ(SetDword(top, u"Own", 1), ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteTreeW(top, nullptr), ERROR_SUCCESS);
    DWORD subKeys = 9, values = 9;
    ASSERT_EQ(RegQueryInfoKeyW(top, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, nullptr,
                               nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(subKeys, 0u);
    EXPECT_EQ(values, 0u);
    EXPECT_EQ(SetDword(sub, u"Late", 1), ERROR_KEY_DELETED);
}

TEST_F(ARegistryKey, deletedUnderAnOpenHandleAnswersKeyDeleted)
{
    Key key;
    ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"Software\\Doomed", &key), ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Doomed"), ERROR_SUCCESS);
    DWORD v = 0;
    EXPECT_EQ(GetDword(key, u"Any", &v), ERROR_KEY_DELETED);
    EXPECT_EQ(SetDword(key, u"Any", 1), ERROR_KEY_DELETED);
    Key again;
    ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"Software\\Doomed", &again), ERROR_SUCCESS);
    EXPECT_EQ(GetDword(key, u"Any", &v), ERROR_KEY_DELETED) << "a new key of the same name is another key";
}

TEST_F(ARegistryKey, reportsCountsLongestLengthsAndTheLastWriteTime)
{
    Key key;
    ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"Software\\Info", &key), ERROR_SUCCESS);
    FILETIME before{};
    ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, &before),
              ERROR_SUCCESS);
    for (const WCHAR* name : {u"ab", u"abcdef"})
    {
        Key sub;
        ASSERT_EQ(RegCreateKeyW(key, name, &sub), ERROR_SUCCESS);
    }
    std::vector<BYTE> data(77, 1);
    ASSERT_EQ(RegSetValueExW(key, u"LongestName", 0, REG_BINARY, data.data(), 77), ERROR_SUCCESS);
    ASSERT_EQ(SetDword(key, u"x", 1), ERROR_SUCCESS);
    DWORD subKeys = 0, maxSub = 0, values = 0, maxName = 0, maxData = 0;
    FILETIME after{};
    ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subKeys, &maxSub, nullptr, &values, &maxName,
                               &maxData, nullptr, &after),
              ERROR_SUCCESS);
    EXPECT_EQ(subKeys, 2u);
    EXPECT_EQ(maxSub, 6u);
    EXPECT_EQ(values, 2u);
    EXPECT_EQ(maxName, 11u);
    EXPECT_EQ(maxData, 77u);
    auto ticks = [](FILETIME f) { return (static_cast<ULONGLONG>(f.dwHighDateTime) << 32) | f.dwLowDateTime; };
    EXPECT_GE(ticks(after), ticks(before));
    // FILETIME counts from 1601: a time after 2020 is above this.
    EXPECT_GT(ticks(after), 132223104000000000ull);
}

TEST_F(ARegistryKey, openedForReadingRefusesWrites)
{
    Key create;
    ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"Software\\Rights", &create), ERROR_SUCCESS);
    ASSERT_EQ(SetDword(create, u"V", 5), ERROR_SUCCESS);
    Key reader, writer;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Rights", 0, KEY_READ, &reader), ERROR_SUCCESS);
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Rights", 0, KEY_SET_VALUE, &writer), ERROR_SUCCESS);
    DWORD v = 0;
    EXPECT_EQ(SetDword(reader, u"V", 6), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValueW(reader, u"V"), ERROR_ACCESS_DENIED);
    Key sub;
    EXPECT_EQ(RegCreateKeyExW(reader, u"New", 0, nullptr, 0, KEY_READ, nullptr, &sub, nullptr), ERROR_ACCESS_DENIED);
    EXPECT_EQ(GetDword(writer, u"V", &v), ERROR_ACCESS_DENIED);
    EXPECT_EQ(SetDword(writer, u"V", 6), ERROR_SUCCESS);
    ASSERT_EQ(GetDword(reader, u"V", &v), ERROR_SUCCESS);
    EXPECT_EQ(v, 6u);
}

TEST_F(ARegistryKey, closedOrForeignHandleIsInvalid)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"Software\\Handles", &key), ERROR_SUCCESS);
    std::size_t open = win32::OpenHandleCount();
    ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    EXPECT_EQ(win32::OpenHandleCount(), open - 1);
    DWORD v = 0;
    EXPECT_EQ(GetDword(key, u"V", &v), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(12345))), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
    Key bad;
    EXPECT_EQ(RegOpenKeyExW(nullptr, u"Software", 0, KEY_READ, &bad), ERROR_INVALID_HANDLE);
}

TEST_F(ARegistryKey, refusesANameLongerThan255Characters)
{
    std::u16string name(256, u'k');
    Key key;
    EXPECT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, name.c_str(), &key), ERROR_INVALID_PARAMETER);
    name.pop_back();
    EXPECT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, name.c_str(), &key), ERROR_SUCCESS);
}

TEST_F(ARegistryKey, ofTheClassesRootLivesUnderTheUsersSoftwareClasses)
{
    Key cls;
    ASSERT_EQ(RegCreateKeyW(HKEY_CLASSES_ROOT, u".lumio", &cls), ERROR_SUCCESS);
    ASSERT_EQ(SetDword(cls, u"Seen", 1), ERROR_SUCCESS);
    Key user;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Classes\\.lumio", 0, KEY_READ, &user), ERROR_SUCCESS);
    DWORD v = 0;
    EXPECT_EQ(GetDword(user, u"Seen", &v), ERROR_SUCCESS);
}

// ---- hives ------------------------------------------------------------------------------

TEST_F(ARegistryHive, livesWhereTheEnvironmentSays)
{
    EXPECT_EQ(win32::RegistryHivePath(HKEY_CURRENT_USER), dir + "/registry.db");
    EXPECT_EQ(win32::RegistryHivePath(HKEY_LOCAL_MACHINE), dir + "/machine.db");
    ::unsetenv("LUMIO_REGISTRY_DIR");
    std::string config = dir + "/config";
    const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
    std::string saved = oldConfig ? oldConfig : "";
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    EXPECT_EQ(win32::RegistryHivePath(HKEY_CURRENT_USER), config + "/Vor Systems/registry.db");
    EXPECT_EQ(win32::RegistryHivePath(HKEY_LOCAL_MACHINE), win32::ProgramDir() + "/../etc/machine.db");
    if (oldConfig)
        ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
    ::setenv("LUMIO_REGISTRY_DIR", dir.c_str(), 1);
}

// Every test program gets a settings folder of its own in main, so that the
// user hive a test writes without naming one is never the user's.
TEST_F(ARegistryHive, ofATestProgramIsItsOwnNotTheUsers)
{
    ::unsetenv("LUMIO_REGISTRY_DIR");
    const char* config = std::getenv("XDG_CONFIG_HOME");
    ASSERT_NE(config, nullptr);
    const std::string own = lumiotest::TempBase() + "/lumio-config-";
    EXPECT_EQ(std::string(config).compare(0, own.size(), own), 0) << config;
    const std::string hive = win32::RegistryHivePath(HKEY_CURRENT_USER);
    EXPECT_EQ(hive, std::string(config) + "/Vor Systems/registry.db");
    EXPECT_NE(hive, win32::UserHomeDir() + "/.config/Vor Systems/registry.db");
    ::setenv("LUMIO_REGISTRY_DIR", dir.c_str(), 1);
}

TEST_F(ARegistryHive, keepsTheMachineAndUserHivesApart)
{
    Key user, machine;
    ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"Software\\Vor Systems", &user), ERROR_SUCCESS);
    ASSERT_EQ(RegCreateKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Vor Systems", &machine), ERROR_SUCCESS);
    ASSERT_EQ(SetDword(user, u"Where", 1), ERROR_SUCCESS);
    ASSERT_EQ(SetDword(machine, u"Where", 2), ERROR_SUCCESS);
    DWORD u = 0, m = 0;
    ASSERT_EQ(GetDword(user, u"Where", &u), ERROR_SUCCESS);
    ASSERT_EQ(GetDword(machine, u"Where", &m), ERROR_SUCCESS);
    EXPECT_EQ(u, 1u);
    EXPECT_EQ(m, 2u);
    EXPECT_TRUE(Exists(dir + "/registry.db"));
    EXPECT_TRUE(Exists(dir + "/machine.db"));
}

TEST_F(ARegistryHive, canBeReadWithTheSqlite3Tool)
{
    Key key;
    ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"Software\\Vor Systems\\Lumio\\120", &key), ERROR_SUCCESS);
    std::u16string text = u"C:\u00e9";
    ASSERT_EQ(RegSetValueExW(key, u"Folder", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                             static_cast<DWORD>((text.size() + 1) * 2)),
              ERROR_SUCCESS);
    ASSERT_EQ(SetDword(key, u"Count", 1234), ERROR_SUCCESS);
    BYTE blob[] = {0xAB, 0x01};
    ASSERT_EQ(RegSetValueExW(key, u"Blob", 0, REG_BINARY, blob, 2), ERROR_SUCCESS);
    std::string listing = RunCommand("sqlite3 -separator '|' '" + dir + "/registry.db' 'SELECT * FROM registry'");
    EXPECT_EQ(listing, "Software\\Vor Systems\\Lumio\\120|Folder|REG_SZ|C:\xc3\xa9\n"
                       "Software\\Vor Systems\\Lumio\\120|Count|REG_DWORD|1234\n"
                       "Software\\Vor Systems\\Lumio\\120|Blob|REG_BINARY|AB01\n");
}

TEST_F(AReadOnlyHive, readsButRefusesEveryWrite)
{
    {
        Key machine;
        ASSERT_EQ(RegCreateKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Vor Systems", &machine), ERROR_SUCCESS);
        ASSERT_EQ(SetDword(machine, u"ResourceLangID", 1033), ERROR_SUCCESS);
    }
    ::setenv("LUMIO_REGISTRY_READONLY", "HKLM", 1);
    Reopen();
    Key reader;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Vor Systems", 0, KEY_READ, &reader), ERROR_SUCCESS);
    DWORD v = 0;
    ASSERT_EQ(GetDword(reader, u"ResourceLangID", &v), ERROR_SUCCESS);
    EXPECT_EQ(v, 1033u);

    Key k;
    DWORD disposition = 0;
    EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Vor Systems", 0, nullptr, 0, KEY_READ | KEY_WRITE,
                              nullptr, &k, &disposition),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\New", 0, nullptr, 0, KEY_READ, nullptr, &k, nullptr),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Vor Systems", 0, KEY_WRITE, &k), ERROR_ACCESS_DENIED);
    EXPECT_EQ(SetDword(HKEY_LOCAL_MACHINE, u"Top", 1), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"SOFTWARE"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Vor Systems"), ERROR_ACCESS_DENIED);
    // The user hive beside it still writes.
    EXPECT_EQ(SetDword(HKEY_CURRENT_USER, u"Top", 1), ERROR_SUCCESS);
}

TEST_F(AReadOnlyHive, withoutAFileIsEmpty)
{
    ::setenv("LUMIO_REGISTRY_READONLY", "hkcu, hklm", 1);
    Reopen();
    Key k;
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE", 0, KEY_READ, &k), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"Software", &k), ERROR_ACCESS_DENIED);
    EXPECT_EQ(SubKeyNames(HKEY_CURRENT_USER), std::vector<std::u16string>{});
    EXPECT_FALSE(Exists(dir + "/machine.db"));
}

// ---- damaged files ------------------------------------------------------------------------

namespace
{
// Builds a real hive file, then damages it in one of several ways.
struct Damage
{
    const char* what;
    void (*apply)(const std::string& file);
};

void WriteSomeSettings()
{
    Key key;
    ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"Software\\Vor Systems\\Lumio\\120", &key), ERROR_SUCCESS);
    std::vector<BYTE> data(3000, 0x42);
    for (int i = 0; i < 40; ++i)
    {
        std::u16string name = u"Value" + win32::Utf8ToUtf16(std::to_string(i));
        ASSERT_EQ(RegSetValueExW(key, name.c_str(), 0, REG_BINARY, data.data(), 3000), ERROR_SUCCESS);
    }
}
} // namespace

TEST_F(ADamagedRegistryFile, isSetAsideAndAFreshHiveWorks)
{
    const Damage damages[] = {
        {"text in place of a database", [](const std::string& f) { WriteFile(f, std::string(5000, 'x')); }},
        {"pages overwritten in the middle",
         [](const std::string& f) {
             std::string bytes = ReadFile(f);
             ASSERT_GT(bytes.size(), 20000u);
             for (std::size_t i = 4096; i < bytes.size() - 4096; ++i)
                 bytes[i] = static_cast<char>(0xA5 ^ (i & 0xFF));
             WriteFile(f, bytes);
         }},
        {"a header with a wrong page size",
         [](const std::string& f) {
             std::string bytes = ReadFile(f);
             bytes[16] = 0x00;
             bytes[17] = 0x03; // 768 is no power of two
             WriteFile(f, bytes);
         }},
        {"cut to its first 100 bytes",
         [](const std::string& f) {
             std::string bytes = ReadFile(f);
             ASSERT_GT(bytes.size(), 100u);
             bytes.resize(100);
             WriteFile(f, bytes);
         }},
        {"a folder where the file should be",
         [](const std::string& f) {
             ::unlink(f.c_str());
             ::mkdir(f.c_str(), 0700);
         }},
    };
    for (const auto& d : damages)
    {
        SCOPED_TRACE(d.what);
        TearDown();
        SetUp();
        WriteSomeSettings();
        Reopen(); // closing checkpoints the journal into the file
        std::string file = dir + "/registry.db";
        ASSERT_FALSE(Exists(file + "-wal"));
        d.apply(file);
        std::string damaged = ReadFile(file);

        Key key;
        ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"Software\\Vor Systems\\Lumio\\120", &key), ERROR_SUCCESS);
        DWORD v = 0;
        EXPECT_EQ(GetDword(key, u"Value1", &v), ERROR_FILE_NOT_FOUND) << "the settings are lost";
        ASSERT_EQ(SetDword(key, u"After", 9), ERROR_SUCCESS);
        ASSERT_EQ(GetDword(key, u"After", &v), ERROR_SUCCESS);
        EXPECT_EQ(v, 9u);

        std::string aside = win32::RegistrySetAsideFile(HKEY_CURRENT_USER);
        ASSERT_FALSE(aside.empty());
        EXPECT_EQ(aside.rfind(file + ".damaged-", 0), 0u) << aside;
        ASSERT_TRUE(Exists(aside));
        EXPECT_EQ(ReadFile(aside), damaged) << "the damaged file is kept as it was";

        // The new file survives a reopening.
        Reopen();
        Key again;
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Vor Systems\\Lumio\\120", 0, KEY_READ, &again),
                  ERROR_SUCCESS);
        EXPECT_EQ(GetDword(again, u"After", &v), ERROR_SUCCESS);
        EXPECT_TRUE(win32::RegistrySetAsideFile(HKEY_CURRENT_USER).empty());
    }
}

TEST_F(ADamagedRegistryFile, thatIsAnotherProgramsDatabaseIsSetAsideToo)
{
    std::string file = dir + "/registry.db";
    RunCommand("sqlite3 '" + file + "' \"CREATE TABLE keys(x); INSERT INTO keys VALUES('theirs');\"");
    ASSERT_TRUE(Exists(file));
    ASSERT_EQ(SetDword(HKEY_CURRENT_USER, u"Ours", 1), ERROR_SUCCESS);
    std::string aside = win32::RegistrySetAsideFile(HKEY_CURRENT_USER);
    ASSERT_FALSE(aside.empty());
    EXPECT_EQ(RunCommand("sqlite3 '" + aside + "' 'SELECT x FROM keys'"), "theirs\n");
}

TEST_F(ADamagedRegistryFile, ofTheOtherHiveLeavesThisOneAlone)
{
    ASSERT_EQ(SetDword(HKEY_CURRENT_USER, u"Kept", 1), ERROR_SUCCESS);
    Reopen();
    WriteFile(dir + "/machine.db", "garbage that is no database at all, long enough to be read as a header......");
    DWORD v = 0;
    ASSERT_EQ(SetDword(HKEY_LOCAL_MACHINE, u"Fresh", 1), ERROR_SUCCESS);
    EXPECT_EQ(GetDword(HKEY_CURRENT_USER, u"Kept", &v), ERROR_SUCCESS);
    EXPECT_TRUE(win32::RegistrySetAsideFile(HKEY_CURRENT_USER).empty());
    EXPECT_FALSE(win32::RegistrySetAsideFile(HKEY_LOCAL_MACHINE).empty());
}

// ---- two processes --------------------------------------------------------------------------

namespace
{
const char kSharedKey[] = "Software\\Vor Systems\\Shared";

// Writes `count` values named "<who>-<i>" holding i, each its own call.
void WriteShare(const std::string& who, int count)
{
    Key key;
    ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, win32::Utf8ToUtf16(kSharedKey).c_str(), &key), ERROR_SUCCESS);
    for (int i = 0; i < count; ++i)
    {
        std::u16string name = win32::Utf8ToUtf16(who + "-" + std::to_string(i));
        ASSERT_EQ(SetDword(key, name.c_str(), static_cast<DWORD>(i)), ERROR_SUCCESS) << i;
    }
}

void ExpectShare(HKEY key, const std::string& who, int count)
{
    for (int i = 0; i < count; ++i)
    {
        std::u16string name = win32::Utf8ToUtf16(who + "-" + std::to_string(i));
        DWORD v = 0xFFFFFFFF;
        ASSERT_EQ(GetDword(key, name.c_str(), &v), ERROR_SUCCESS) << who << " " << i;
        ASSERT_EQ(v, static_cast<DWORD>(i));
    }
}
} // namespace

// Run alone it checks one writer; the two-process test below starts it again
// in a child, pointed at the parent's registry.
TEST_F(ARegistryWriter, landsEveryOneOfItsWrites)
{
    const char* shared = std::getenv("LUMIO_TEST_SHARED_REGISTRY");
    if (shared)
    {
        ::setenv("LUMIO_REGISTRY_DIR", shared, 1);
        Reopen();
    }
    const char* who = std::getenv("LUMIO_TEST_WRITER");
    const char* count = std::getenv("LUMIO_TEST_WRITES");
    std::string name = who ? who : "solo";
    int n = count ? std::atoi(count) : 200;
    WriteShare(name, n);
    Key key;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, win32::Utf8ToUtf16(kSharedKey).c_str(), 0, KEY_READ, &key),
              ERROR_SUCCESS);
    ExpectShare(key, name, n);
    // Asked to stay: say so with a file and live on until it is taken away,
    // so that nothing of the ending process is mistaken for the write.
    if (const char* hold = std::getenv("LUMIO_TEST_HOLD"))
    {
        WriteFile(hold, "written");
        for (int i = 0; i < 3000 && Exists(hold); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

TEST_F(ARegistryHive, takesAThousandWritesFromEachOfTwoProcessesAndLosesNone)
{
    // Both hives exist before the race, as they would on a used system.
    ASSERT_EQ(SetDword(HKEY_CURRENT_USER, u"Ready", 1), ERROR_SUCCESS);
    pid_t child = lumiotest::StartChild("ARegistryWriter.*", {"LUMIO_TEST_SHARED_REGISTRY=" + dir,
                                                                "LUMIO_TEST_WRITER=child", "LUMIO_TEST_WRITES=1000"});
    ASSERT_GT(child, 0);
    WriteShare("parent", 1000);
    ASSERT_EQ(lumiotest::WaitChild(child), 0);
    Key key;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, win32::Utf8ToUtf16(kSharedKey).c_str(), 0, KEY_READ, &key),
              ERROR_SUCCESS);
    ExpectShare(key, "parent", 1000);
    ExpectShare(key, "child", 1000);
    DWORD values = 0;
    ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                               nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(values, 2000u);
}

TEST_F(ARegistryHive, takesWritesFromManyThreadsAtOnce)
{
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([t] { WriteShare("thread" + std::to_string(t), 250); });
    for (auto& w : writers)
        w.join();
    Key key;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, win32::Utf8ToUtf16(kSharedKey).c_str(), 0, KEY_READ, &key),
              ERROR_SUCCESS);
    for (int t = 0; t < 4; ++t)
        ExpectShare(key, "thread" + std::to_string(t), 250);
}

// ---- another program's long write, contention, crashes, write groups ---------------------------

namespace
{
// A connection of another program holding a write transaction on a hive
// file until it commits or is destroyed.
class HeldWrite
{
public:
    explicit HeldWrite(const std::string& file)
    {
        EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    }
    ~HeldWrite() { sqlite3_close(db); }
    int Exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

    sqlite3* db = nullptr;
};

std::vector<std::string> SetAsideFiles(const std::string& folder)
{
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().find(".damaged-") != std::string::npos)
            found.push_back(entry.path().string());
    return found;
}

// Waits (on the file, not on a clock) until `file` holds `text`; false
// after a minute without it.
bool WaitForText(const std::string& file, const std::string& text)
{
    for (int i = 0; i < 6000; ++i)
    {
        if (ReadFile(file).find(text) != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}
} // namespace

using ABusyRegistry = FreshRegistry;
using ARegistryCrashWriter = FreshRegistry;

// Run alone it just writes; the busy-hive test runs it in a child, which
// opens the parent's hive while the parent holds a write on it.
TEST_F(ABusyRegistry, childWritesThroughAHiveAnotherProgramHolds)
{
    const char* shared = std::getenv("LUMIO_TEST_SHARED_REGISTRY");
    if (shared)
    {
        ::setenv("LUMIO_REGISTRY_DIR", shared, 1);
        Reopen();
        // The parent reads what the layer writes to standard error.
        ASSERT_NE(std::freopen(std::getenv("LUMIO_TEST_CHILD_ERRORS"), "w", stderr), nullptr);
        std::setvbuf(stderr, nullptr, _IONBF, 0);
    }
    ASSERT_EQ(SetDword(HKEY_CURRENT_USER, u"Second", 2), ERROR_SUCCESS);
    if (shared)
    {
        // Its write came after the other program's commit.
        DWORD v = 0;
        EXPECT_EQ(GetDword(HKEY_CURRENT_USER, u"First", &v), ERROR_SUCCESS);
        EXPECT_EQ(v, 1u);
    }
}

TEST_F(ABusyRegistry, isWaitedForLongerThanTheBusyWaitAndNeverSetAside)
{
    ASSERT_EQ(SetDword(HKEY_CURRENT_USER, u"Before", 7), ERROR_SUCCESS);
    Reopen();
    const std::string file = dir + "/registry.db";
    HeldWrite other(file);
    ASSERT_EQ(other.Exec("INSERT INTO vals(key, name, fold, type, data) VALUES(1, 'First', 'FIRST', 4, "
                         "x'01000000')"),
              SQLITE_OK);
    // The child waits one second per try: the hold outlasts its first wait.
    const std::string errors = dir + "/child-errors.txt";
    pid_t child = lumiotest::StartChild("ABusyRegistry.childWritesThroughAHiveAnotherProgramHolds",
                                         {"LUMIO_TEST_SHARED_REGISTRY=" + dir, "LUMIO_REGISTRY_BUSY_MS=1000",
                                          "LUMIO_TEST_CHILD_ERRORS=" + errors});
    ASSERT_GT(child, 0);
    ASSERT_TRUE(WaitForText(errors, "is busy")) << ReadFile(errors);
    ASSERT_EQ(other.Exec("COMMIT"), SQLITE_OK);
    ASSERT_EQ(lumiotest::WaitChild(child), 0) << ReadFile(errors);
    EXPECT_TRUE(SetAsideFiles(dir).empty());
    DWORD v = 0;
    for (auto [name, want] : {std::pair{u"Before", 7u}, {u"First", 1u}, {u"Second", 2u}})
    {
        ASSERT_EQ(GetDword(HKEY_CURRENT_USER, name, &v), ERROR_SUCCESS);
        EXPECT_EQ(v, want);
    }
}

TEST_F(ABusyRegistry, answersBusyWithNothingMovedWhenTheOtherProgramHoldsOn)
{
    ::setenv("LUMIO_REGISTRY_BUSY_MS", "20", 1);
    struct Case
    {
        const char* what;
        bool madeBefore; // a hive with its tables, or a file the other program is just making
    };
    for (const Case c : {Case{"a used hive", true}, Case{"a hive being made", false}})
    {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        const std::string file = dir + "/registry.db";
        if (c.madeBefore)
        {
            ASSERT_EQ(SetDword(HKEY_CURRENT_USER, u"Before", 7), ERROR_SUCCESS);
        }
        Reopen();
        {
            HeldWrite other(file);
            EXPECT_EQ(SetDword(HKEY_CURRENT_USER, u"During", 1), ERROR_BUSY);
            EXPECT_TRUE(SetAsideFiles(dir).empty());
            EXPECT_TRUE(Exists(file));
        }
        // Once the other program is done, the same hive takes the write.
        ASSERT_EQ(SetDword(HKEY_CURRENT_USER, u"After", 2), ERROR_SUCCESS);
        DWORD v = 0;
        EXPECT_EQ(GetDword(HKEY_CURRENT_USER, u"After", &v), ERROR_SUCCESS);
        EXPECT_EQ(GetDword(HKEY_CURRENT_USER, u"Before", &v), c.madeBefore ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
        EXPECT_TRUE(win32::RegistrySetAsideFile(HKEY_CURRENT_USER).empty());
    }
    ::unsetenv("LUMIO_REGISTRY_BUSY_MS");
}

TEST_F(ARegistryHive, takesAHundredWritesFromEachOfEightProcessesAndLosesNone)
{
    ASSERT_EQ(SetDword(HKEY_CURRENT_USER, u"Ready", 1), ERROR_SUCCESS);
    std::vector<pid_t> children;
    for (int p = 0; p < 8; ++p)
    {
        pid_t child = lumiotest::StartChild(
            "ARegistryWriter.landsEveryOneOfItsWrites", {"LUMIO_TEST_SHARED_REGISTRY=" + dir, "LUMIO_TEST_WRITER=child" + std::to_string(p),
                                  "LUMIO_TEST_WRITES=100"});
        ASSERT_GT(child, 0);
        children.push_back(child);
    }
    for (pid_t child : children)
        EXPECT_EQ(lumiotest::WaitChild(child), 0) << "a write failed, as the child's output says";
    Key key;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, win32::Utf8ToUtf16(kSharedKey).c_str(), 0, KEY_READ, &key),
              ERROR_SUCCESS);
    for (int p = 0; p < 8; ++p)
        ExpectShare(key, "child" + std::to_string(p), 100);
}

// Run alone it writes a few values; the crash test runs it in a child that
// is killed while it writes, after telling of each write that succeeded.
TEST_F(ARegistryCrashWriter, tellsOfEachWriteItMade)
{
    const char* shared = std::getenv("LUMIO_TEST_SHARED_REGISTRY");
    const char* told = std::getenv("LUMIO_TEST_TOLD");
    if (shared)
    {
        ::setenv("LUMIO_REGISTRY_DIR", shared, 1);
        Reopen();
    }
    Key key;
    ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, win32::Utf8ToUtf16(kSharedKey).c_str(), &key), ERROR_SUCCESS);
    int fd = told ? ::open(told, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600) : -1;
    const int count = told ? 1000000 : 20;
    for (int i = 0; i < count; ++i)
    {
        std::u16string name = u"crash-" + win32::Utf8ToUtf16(std::to_string(i));
        ASSERT_EQ(SetDword(key, name.c_str(), static_cast<DWORD>(i)), ERROR_SUCCESS);
        if (fd >= 0)
        {
            const std::string line = std::to_string(i) + "\n";
            ASSERT_EQ(::write(fd, line.data(), line.size()), ssize_t(line.size()));
        }
    }
}

TEST_F(ARegistryHive, keepsEveryReportedWriteOfAProgramKilledWhileWriting)
{
    ASSERT_EQ(SetDword(HKEY_CURRENT_USER, u"Ready", 1), ERROR_SUCCESS);
    const std::string told = dir + "/told.txt";
    pid_t child = lumiotest::StartChild("ARegistryCrashWriter.tellsOfEachWriteItMade",
                                         {"LUMIO_TEST_SHARED_REGISTRY=" + dir, "LUMIO_TEST_TOLD=" + told});
    ASSERT_GT(child, 0);
    ASSERT_TRUE(WaitForText(told, "\n300\n"));
    ::kill(child, SIGKILL);
    EXPECT_EQ(lumiotest::WaitChild(child), -1);
    // A new process: the hive opens from its files as they were left.
    Reopen();
    std::istringstream lines(ReadFile(told));
    Key key;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, win32::Utf8ToUtf16(kSharedKey).c_str(), 0, KEY_READ, &key),
              ERROR_SUCCESS);
    int reported = 0;
    for (std::string line; std::getline(lines, line); ++reported)
    {
        std::u16string name = u"crash-" + win32::Utf8ToUtf16(line);
        DWORD v = 0xFFFFFFFF;
        ASSERT_EQ(GetDword(key, name.c_str(), &v), ERROR_SUCCESS) << line;
        EXPECT_EQ(v, static_cast<DWORD>(std::stoi(line)));
    }
    EXPECT_GT(reported, 300);
    EXPECT_TRUE(SetAsideFiles(dir).empty());
}

using ARegistryWriteGroup = FreshRegistry;

TEST_F(ARegistryWriteGroup, makesItsWritesVisibleToOthersAndNotifiesOnlyWhenItCommits)
{
    Key key;
    ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"Software\\Vor Systems\\Group", &key), ERROR_SUCCESS);
    HANDLE changed = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_EQ(RegNotifyChangeKeyValue(key, TRUE, REG_NOTIFY_CHANGE_LAST_SET, changed, TRUE), ERROR_SUCCESS);
    auto othersSee = [&] {
        return RunCommand("sqlite3 '" + dir + "/registry.db' \"SELECT count(*) FROM registry WHERE key = "
                          "'Software\\Vor Systems\\Group'\"");
    };
    {
        win32::RegistryWriteGroup group(key);
        ASSERT_EQ(group.Status(), ERROR_SUCCESS);
        for (DWORD i = 0; i < 50; ++i)
        {
            std::u16string name = u"Option" + win32::Utf8ToUtf16(std::to_string(i));
            ASSERT_EQ(SetDword(key, name.c_str(), i), ERROR_SUCCESS);
            DWORD v = 0;
            ASSERT_EQ(GetDword(key, name.c_str(), &v), ERROR_SUCCESS) << "the group's own calls see its writes";
        }
        EXPECT_EQ(othersSee(), "0\n");
        EXPECT_EQ(WaitForSingleObject(changed, 0), WAIT_TIMEOUT);
        EXPECT_EQ(group.Commit(), ERROR_SUCCESS);
        EXPECT_EQ(group.Commit(), ERROR_SUCCESS) << "a second commit does nothing";
    }
    EXPECT_EQ(othersSee(), "50\n");
    EXPECT_EQ(WaitForSingleObject(changed, 60000), WAIT_OBJECT_0);
    CloseHandle(changed);
}

TEST_F(ARegistryWriteGroup, nestsAndLetsOtherThreadsInOnlyAfterTheOutermostEnds)
{
    Key key;
    ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"Software\\Vor Systems\\Group", &key), ERROR_SUCCESS);
    std::atomic<bool> otherDone{false};
    std::thread other;
    {
        win32::RegistryWriteGroup outer(key);
        ASSERT_EQ(SetDword(key, u"Outer", 1), ERROR_SUCCESS);
        {
            win32::RegistryWriteGroup inner(key, HKEY_CURRENT_USER);
            ASSERT_EQ(inner.Status(), ERROR_SUCCESS);
            ASSERT_EQ(SetDword(key, u"Inner", 2), ERROR_SUCCESS);
        }
        // The inner group's end committed nothing yet.
        EXPECT_EQ(RunCommand("sqlite3 '" + dir + "/registry.db' \"SELECT count(*) FROM vals WHERE name = 'Inner'\""),
                  "0\n");
        other = std::thread([&] {
            // Waits for the group, then sees everything it wrote.
            DWORD v = 0;
            EXPECT_EQ(GetDword(key, u"Inner", &v), ERROR_SUCCESS);
            EXPECT_EQ(SetDword(key, u"Other", 3), ERROR_SUCCESS);
            otherDone = true;
        });
        EXPECT_FALSE(otherDone.load());
    }
    other.join();
    DWORD v = 0;
    for (auto [name, want] : {std::pair{u"Outer", 1u}, {u"Inner", 2u}, {u"Other", 3u}})
    {
        ASSERT_EQ(GetDword(key, name, &v), ERROR_SUCCESS);
        EXPECT_EQ(v, want);
    }
}

TEST_F(ARegistryWriteGroup, keepsTheOtherWritesWhenOneOfThemFails)
{
    Key key, doomed;
    ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"Software\\Vor Systems\\Group", &key), ERROR_SUCCESS);
    ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"Software\\Vor Systems\\Doomed", &doomed), ERROR_SUCCESS);
    {
        win32::RegistryWriteGroup group(key);
        ASSERT_EQ(SetDword(key, u"Kept", 1), ERROR_SUCCESS);
        ASSERT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Vor Systems\\Doomed"), ERROR_SUCCESS);
        EXPECT_EQ(SetDword(doomed, u"Lost", 2), ERROR_KEY_DELETED);
        ASSERT_EQ(SetDword(key, u"AlsoKept", 3), ERROR_SUCCESS);
        EXPECT_EQ(group.Commit(), ERROR_SUCCESS);
    }
    Reopen();
    Key again;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Vor Systems\\Group", 0, KEY_READ, &again), ERROR_SUCCESS);
    EXPECT_EQ(ValueNames(again), (std::vector<std::u16string>{u"Kept", u"AlsoKept"}));
}

TEST_F(ARegistryWriteGroup, onAReadOnlyHiveSaysSoAndTheWritesAreRefusedAsWithout)
{
    ASSERT_EQ(SetDword(HKEY_LOCAL_MACHINE, u"Made", 1), ERROR_SUCCESS);
    ::setenv("LUMIO_REGISTRY_READONLY", "HKLM", 1);
    Reopen();
    win32::RegistryWriteGroup group(HKEY_LOCAL_MACHINE);
    EXPECT_EQ(group.Status(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(SetDword(HKEY_LOCAL_MACHINE, u"Refused", 1), ERROR_ACCESS_DENIED);
    EXPECT_EQ(group.Commit(), ERROR_SUCCESS);
}

} // namespace registry_test
