#include "Common/foundation/SettingsKey.h"

#include "Platform/win32/KernelObject.h"
#include "Platform/win32/Utf.h"
#include "Platform/win32/tests/RegistryTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace settings_key_test {

using lumiotest::FreshRegistry;

namespace
{
const WCHAR kPath[] = u"Software\\Vor Systems\\PlugIns\\V2";

// The raw registry, read beside the settings key.
struct Raw
{
    LONG status = ERROR_FILE_NOT_FOUND;
    DWORD type = 0;
    std::vector<BYTE> data;
};

Raw ReadRaw(HKEY root, const WCHAR* path, const WCHAR* name)
{
    Raw raw;
    HKEY key = nullptr;
    raw.status = RegOpenKeyExW(root, path, 0, KEY_READ, &key);
    if (raw.status != ERROR_SUCCESS)
        return raw;
    DWORD size = 0;
    raw.status = RegQueryValueExW(key, name, nullptr, &raw.type, nullptr, &size);
    if (raw.status == ERROR_SUCCESS)
    {
        raw.data.resize(size);
        raw.status = RegQueryValueExW(key, name, nullptr, &raw.type, raw.data.data(), &size);
    }
    RegCloseKey(key);
    return raw;
}

LONG WriteRaw(HKEY root, const WCHAR* path, const WCHAR* name, DWORD type, const void* data, DWORD size)
{
    HKEY key = nullptr;
    LONG r = RegCreateKeyW(root, path, &key);
    if (r != ERROR_SUCCESS)
        return r;
    r = RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(key);
    return r;
}

LONG WriteRawDword(HKEY root, const WCHAR* path, const WCHAR* name, DWORD v)
{
    return WriteRaw(root, path, name, REG_DWORD, &v, 4);
}

DWORD RawDword(const Raw& raw)
{
    DWORD v = 0;
    if (raw.data.size() == 4)
        std::memcpy(&v, raw.data.data(), 4);
    return v;
}

WCHAR* Wide(const std::u16string& s)
{
    auto* p = new WCHAR[s.size() + 1];
    std::copy(s.begin(), s.end(), p);
    p[s.size()] = u'\0';
    return p;
}

char* NarrowCopy(const std::string& s)
{
    auto* p = new char[s.size() + 1];
    std::memcpy(p, s.c_str(), s.size() + 1);
    return p;
}

std::vector<std::u16string> Items(const StringTable& table)
{
    std::vector<std::u16string> out;
    for (int i = 0; i < table.GetCount(); ++i)
        out.emplace_back(table.GetAt(i));
    return out;
}

class ASettingsKey : public FreshRegistry
{
};

// Two-place keys against a machine hive that is writable or read-only.
class ATwoPlaceSettingsKey : public FreshRegistry
{
protected:
    void MakeMachineReadOnly()
    {
        ::setenv("LUMIO_REGISTRY_READONLY", "HKLM", 1);
        Reopen();
    }
    static CSettingsKey* Open()
    {
        return new CSettingsKey(HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, kPath);
    }
};
} // namespace

// ---- one place ------------------------------------------------------------------------

TEST_F(ASettingsKey, inOnePlaceCreatesItsKeyAndReadsWhatItWrites)
{
    CSettingsKey key(HKEY_CURRENT_USER, u"Software\\Vor Systems\\Lumio\\120");
    EXPECT_NE(key.GetWriteKey(), nullptr);
    EXPECT_EQ(key.GetReadKey(), key.GetWriteKey());
    EXPECT_EQ(key.GetSecondWriteKey(), nullptr);
    EXPECT_EQ(key.SetDWORD(u"CrashDetected", 1), ERROR_SUCCESS);
    EXPECT_EQ(key.GetDWORD(u"CrashDetected", 0), 1u);
    EXPECT_EQ(key.SetString(u"Folder", u"/home/pictures"), ERROR_SUCCESS);
    Raw raw = ReadRaw(HKEY_CURRENT_USER, u"Software\\Vor Systems\\Lumio\\120", u"Folder");
    EXPECT_EQ(raw.type, REG_SZ);
    EXPECT_EQ(raw.data.size(), (14u + 1) * 2) << "the terminator is stored";
}

TEST_F(ASettingsKey, inOnePlaceOnAReadOnlyHiveReadsAndAnswersCantWrite)
{
    ASSERT_EQ(WriteRawDword(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Vor Systems", u"ResourceLangID", 1031), ERROR_SUCCESS);
    ::setenv("LUMIO_REGISTRY_READONLY", "HKLM", 1);
    Reopen();
    CSettingsKey key(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Vor Systems");
    EXPECT_EQ(key.GetWriteKey(), nullptr);
    ASSERT_NE(key.GetReadKey(), nullptr);
    EXPECT_EQ(key.GetDWORD(u"ResourceLangID", 1033), 1031u);
    EXPECT_EQ(key.SetDWORD(u"ResourceLangID", 1036), ERROR_CANTWRITE);
    EXPECT_EQ(key.GetDWORD(u"ResourceLangID", 1033), 1031u);
    CSettingsKey missing(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Nobody");
    EXPECT_EQ(missing.GetReadKey(), nullptr);
    EXPECT_EQ(missing.GetDWORD(u"X", 4), 4u);
}

TEST_F(ASettingsKey, getDwordGivesTheDefaultForAMissingOrLongValue)
{
    CSettingsKey key(HKEY_CURRENT_USER, kPath);
    ASSERT_EQ(key.SetString(u"Long", u"more than four bytes"), ERROR_SUCCESS);
    ASSERT_EQ(key.SetString(u"Short", u"A"), ERROR_SUCCESS); // "A" and its terminator: four bytes
    ASSERT_EQ(key.SetBinary(u"Two", "\x07\x01", 2), ERROR_SUCCESS);
    struct Case
    {
        const WCHAR* name;
        DWORD expected;
    };
    for (const Case& c : {Case{u"Missing", 77}, Case{u"Long", 77}, Case{u"Short", 0x41}, Case{u"Two", 0x107}})
        EXPECT_EQ(key.GetDWORD(c.name, 77), c.expected) << win32::Utf16ToUtf8(c.name);
}

TEST_F(ASettingsKey, withoutKeysFailsEveryReadAndAnswersCantWriteToEveryWrite)
{
    CSettingsKey key;
    EXPECT_EQ(key.SetDWORD(u"X", 1), ERROR_CANTWRITE);
    EXPECT_EQ(key.SetString(u"X", u"x"), ERROR_CANTWRITE);
    EXPECT_EQ(key.DeleteValue(u"X"), ERROR_CANTWRITE);
    EXPECT_EQ(key.GetDWORD(u"X", 5), 5u);
    EXPECT_EQ(key.GetStringValue(u"X"), nullptr);
    StringTable table;
    EXPECT_EQ(key.EnumSubKeys(table), 0);
    EXPECT_EQ(table.GetCount(), 0);
    DWORD size = 4;
    EXPECT_NE(key.QueryValue(u"X", nullptr, &size), ERROR_SUCCESS);
}

TEST_F(ASettingsKey, answersASizeQueryAndHandsOutTheStoredBytes)
{
    CSettingsKey key(HKEY_CURRENT_USER, kPath);
    ASSERT_EQ(key.SetString(u"Name", u"Lumio"), ERROR_SUCCESS);
    DWORD size = 0, type = 0;
    EXPECT_EQ(key.QueryValue(u"Name", nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 12u);
    DWORD got = 0;
    BYTE* bytes = key.GetStringValue(u"Name", &got);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(got, 12u);
    EXPECT_EQ(std::u16string(reinterpret_cast<const WCHAR*>(bytes)), u"Lumio");
    delete[] bytes;
    char narrow[16];
    size = sizeof narrow;
    ASSERT_EQ(key.QueryValueNarrow(u"Name", &type, narrow, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_STREQ(narrow, "Lumio");
    ASSERT_EQ(key.SetStringNarrow(u"Narrow", "caf\xc3\xa9"), ERROR_SUCCESS);
    bytes = key.GetString(u"Narrow", &got);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::u16string(reinterpret_cast<const WCHAR*>(bytes)), u"caf\u00e9");
    delete[] bytes;
}

// ---- lists -----------------------------------------------------------------------------------

TEST_F(ASettingsKey, storesAnEmptyListAsTwoZeroBytesAndReadsItBackEmpty)
{
    CSettingsKey key(HKEY_CURRENT_USER, kPath);
    StringTable empty;
    ASSERT_EQ(key.SetStringList(u"MRU", empty), ERROR_SUCCESS);
    Raw raw = ReadRaw(HKEY_CURRENT_USER, kPath, u"MRU");
    EXPECT_EQ(raw.type, REG_BINARY);
    EXPECT_EQ(raw.data, (std::vector<BYTE>{0, 0}));
    StringTable back;
    back.SetOwnsItems(1);
    back.Add(Wide(u"left over"));
    EXPECT_EQ(key.GetStringList(u"MRU", back), 0);
    EXPECT_EQ(back.GetCount(), 0);
}

TEST_F(ASettingsKey, keepsEmptyStringsInsideAWideListButANarrowListEndsAtTheFirst)
{
    CSettingsKey key(HKEY_CURRENT_USER, kPath);
    StringTable list;
    list.SetOwnsItems(1);
    for (const char16_t* s : {u"a", u"", u"b"})
        list.Add(Wide(s));
    ASSERT_EQ(key.SetStringList(u"Wide", list), ERROR_SUCCESS);
    Raw raw = ReadRaw(HKEY_CURRENT_USER, kPath, u"Wide");
    EXPECT_EQ(raw.type, REG_BINARY) << "lists are never REG_MULTI_SZ";
    EXPECT_EQ(raw.data.size(), 2u + 4 + 2 + 4);
    StringTable back;
    ASSERT_EQ(key.GetStringList(u"Wide", back), 0);
    EXPECT_EQ(Items(back), (std::vector<std::u16string>{u"a", u"", u"b"}));

    NarrowStringTable narrow;
    narrow.SetOwnsItems(1);
    for (const char* s : {"a", "", "b"})
        narrow.Add(NarrowCopy(s));
    ASSERT_EQ(key.SetStringListNarrow(u"Narrow", narrow), ERROR_SUCCESS);
    raw = ReadRaw(HKEY_CURRENT_USER, kPath, u"Narrow");
    EXPECT_EQ(raw.data.size(), 1u + 2 + 1 + 2);
    NarrowStringTable narrowBack;
    ASSERT_EQ(key.GetStringListNarrow(u"Narrow", narrowBack), 0);
    ASSERT_EQ(narrowBack.GetCount(), 1);
    EXPECT_STREQ(narrowBack.GetAt(0), "a");
}

TEST_F(ASettingsKey, refusesAListOfOddLengthAndLeavesTheTableEmpty)
{
    CSettingsKey key(HKEY_CURRENT_USER, kPath);
    ASSERT_EQ(key.SetBinary(u"Odd", "a\0b\0\0\0\0", 7), ERROR_SUCCESS);
    StringTable table;
    table.SetOwnsItems(1);
    table.Add(Wide(u"before"));
    EXPECT_EQ(key.GetStringList(u"Odd", table), -1);
    EXPECT_EQ(table.GetCount(), 0);
    EXPECT_EQ(key.GetStringList(u"Missing", table), ERROR_FILE_NOT_FOUND);
}

TEST_F(ASettingsKey, storesAMultiStringBlockAsBinary)
{
    CSettingsKey key(HKEY_CURRENT_USER, kPath);
    ASSERT_EQ(key.SetMultiString(u"Block", u"one\0three\0\0"), ERROR_SUCCESS);
    Raw raw = ReadRaw(HKEY_CURRENT_USER, kPath, u"Block");
    EXPECT_EQ(raw.type, REG_BINARY);
    EXPECT_EQ(raw.data.size(), 2u + 8 + 12);
    StringTable back;
    ASSERT_EQ(key.GetStringList(u"Block", back), 0);
    EXPECT_EQ(Items(back), (std::vector<std::u16string>{u"one", u"three"}));
}

// ---- two places -------------------------------------------------------------------------------

TEST_F(ATwoPlaceSettingsKey, writesPerUserWhenTheMachineHiveIsReadOnlyAndReadsItBack)
{
    ASSERT_EQ(WriteRawDword(HKEY_CURRENT_USER, kPath, u"Seen", 1), ERROR_SUCCESS); // the user's key exists
    ASSERT_EQ(WriteRawDword(HKEY_LOCAL_MACHINE, kPath, u"MachineOnly", 5), ERROR_SUCCESS);
    MakeMachineReadOnly();
    std::unique_ptr<CSettingsKey> key(Open());
    EXPECT_EQ(key->GetWriteKey(), nullptr) << "no right to write the machine hive";
    EXPECT_NE(key->GetFallbackReadKey(), nullptr);
    EXPECT_EQ(key->SetDWORD(u"Count", 3), ERROR_SUCCESS);
    EXPECT_EQ(key->GetDWORD(u"Count", 0), 3u);
    EXPECT_EQ(RawDword(ReadRaw(HKEY_CURRENT_USER, kPath, u"Count")), 3u);
    EXPECT_EQ(ReadRaw(HKEY_LOCAL_MACHINE, kPath, u"Count").status, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key->GetDWORD(u"MachineOnly", 0), 5u) << "read through the fallback";
}

TEST_F(ATwoPlaceSettingsKey, writesMachineWideAndRemovesTheStalePerUserCopy)
{
    ASSERT_EQ(WriteRaw(HKEY_CURRENT_USER, kPath, u"Folder", REG_SZ, u"old", 8), ERROR_SUCCESS);
    ASSERT_EQ(WriteRaw(HKEY_LOCAL_MACHINE, kPath, u"Folder", REG_SZ, u"older", 12), ERROR_SUCCESS);
    std::unique_ptr<CSettingsKey> key(Open());
    EXPECT_EQ(key->SetString(u"Folder", u"new"), ERROR_SUCCESS);
    EXPECT_EQ(ReadRaw(HKEY_CURRENT_USER, kPath, u"Folder").status, ERROR_FILE_NOT_FOUND);
    Raw machine = ReadRaw(HKEY_LOCAL_MACHINE, kPath, u"Folder");
    EXPECT_EQ(std::u16string(reinterpret_cast<const WCHAR*>(machine.data.data())), u"new");
    BYTE* bytes = key->GetStringValue(u"Folder");
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::u16string(reinterpret_cast<const WCHAR*>(bytes)), u"new");
    delete[] bytes;
}

TEST_F(ATwoPlaceSettingsKey, writesAGroupIntoBothHivesAtItsCommit)
{
    ASSERT_EQ(WriteRaw(HKEY_CURRENT_USER, kPath, u"Stale", REG_SZ, u"old", 8), ERROR_SUCCESS);
    std::unique_ptr<CSettingsKey> key(Open());
    {
        CSettingsKey::WriteGroup group(*key);
        for (DWORD i = 0; i < 40; ++i)
        {
            std::u16string name = u"Option" + std::u16string(1, char16_t(u'A' + i % 26)) + char16_t(u'0' + i / 26);
            ASSERT_EQ(key->SetDWORD(name.c_str(), i), ERROR_SUCCESS);
        }
        ASSERT_EQ(key->SetString(u"Stale", u"new"), ERROR_SUCCESS);
        EXPECT_EQ(key->GetDWORD(u"OptionZ0", 0), 25u) << "the group's writes read back inside it";
        EXPECT_EQ(group.Commit(), ERROR_SUCCESS);
    }
    // As a new process sees the files.
    Reopen();
    EXPECT_EQ(RawDword(ReadRaw(HKEY_LOCAL_MACHINE, kPath, u"OptionN1")), 39u);
    EXPECT_EQ(ReadRaw(HKEY_CURRENT_USER, kPath, u"Stale").status, ERROR_FILE_NOT_FOUND)
        << "the write rule's removal from the second key is in the group too";
}

TEST_F(ATwoPlaceSettingsKey, readsThePerUserValueFirst)
{
    ASSERT_EQ(WriteRawDword(HKEY_CURRENT_USER, kPath, u"Level", 1), ERROR_SUCCESS);
    ASSERT_EQ(WriteRawDword(HKEY_LOCAL_MACHINE, kPath, u"Level", 2), ERROR_SUCCESS);
    std::unique_ptr<CSettingsKey> key(Open());
    EXPECT_EQ(key->GetDWORD(u"Level", 0), 1u);
    EXPECT_EQ(key->DeleteValue(u"Level"), ERROR_SUCCESS);
    EXPECT_EQ(key->GetDWORD(u"Level", 0), 0u) << "deleted from both places";
}

TEST_F(ATwoPlaceSettingsKey, listsTheFallbacksSubKeysOnlyWhenTheReadKeyHasNone)
{
    ASSERT_EQ(WriteRawDword(HKEY_CURRENT_USER, kPath, u"Seen", 1), ERROR_SUCCESS);
    for (int i = 0; i < 20; ++i)
    {
        std::u16string path = std::u16string(kPath) + u"\\M" + win32::Utf8ToUtf16(std::to_string(i + 10));
        ASSERT_EQ(WriteRawDword(HKEY_LOCAL_MACHINE, path.c_str(), u"X", 1), ERROR_SUCCESS);
    }
    {
        std::unique_ptr<CSettingsKey> key(Open());
        StringTable names;
        EXPECT_EQ(key->EnumSubKeys(names), 0);
        EXPECT_EQ(names.GetCount(), 20) << "an empty read key lists the fallback's";
    }
    std::u16string userChild = std::u16string(kPath) + u"\\U1";
    ASSERT_EQ(WriteRawDword(HKEY_CURRENT_USER, userChild.c_str(), u"X", 1), ERROR_SUCCESS);
    std::unique_ptr<CSettingsKey> key(Open());
    StringTable names;
    EXPECT_EQ(key->EnumSubKeys(names), 0);
    EXPECT_EQ(Items(names), std::vector<std::u16string>{u"U1"});
    StringTable values;
    EXPECT_EQ(key->EnumValueNames(values), 0);
    EXPECT_EQ(Items(values), std::vector<std::u16string>{u"Seen"});
}

TEST_F(ATwoPlaceSettingsKey, hasChildrenWithTheSameLayout)
{
    ASSERT_EQ(WriteRawDword(HKEY_CURRENT_USER, kPath, u"Seen", 1), ERROR_SUCCESS);
    MakeMachineReadOnly();
    std::unique_ptr<CSettingsKey> parent(Open());
    CSettingsKey child(*parent, u"Quarantine");
    EXPECT_EQ(child.GetWriteKey(), nullptr);
    EXPECT_NE(child.GetSecondWriteKey(), nullptr);
    EXPECT_EQ(child.SetDWORD(u"Bad", 1), ERROR_SUCCESS);
    std::u16string childPath = std::u16string(kPath) + u"\\Quarantine";
    EXPECT_EQ(RawDword(ReadRaw(HKEY_CURRENT_USER, childPath.c_str(), u"Bad")), 1u);
    EXPECT_EQ(child.GetDWORD(u"Bad", 0), 1u) << "read back through the child's per-user read key";
}

TEST_F(ASettingsKey, repointedLikeTheMainKeyClosesEveryHandleOnce)
{
    std::size_t before = win32::OpenHandleCount();
    {
        CSettingsKey key;
        const WCHAR* path = u"Software\\Vor Systems\\Lumio\\120";
        EXPECT_EQ(key.ReopenWriteKey(HKEY_LOCAL_MACHINE, path), ERROR_SUCCESS);
        EXPECT_EQ(key.ReopenSecondWriteKey(HKEY_CURRENT_USER, path), ERROR_SUCCESS);
        EXPECT_EQ(key.OpenReadKey(HKEY_CURRENT_USER, path), ERROR_SUCCESS);
        EXPECT_EQ(key.OpenFallbackReadKey(HKEY_LOCAL_MACHINE, path), ERROR_SUCCESS);
        EXPECT_EQ(key.SetDWORD(u"Version", 120), ERROR_SUCCESS);
        EXPECT_EQ(RawDword(ReadRaw(HKEY_LOCAL_MACHINE, path, u"Version")), 120u);
        EXPECT_EQ(key.GetDWORD(u"Version", 0), 120u);
        // A failed re-pointing keeps the old handle.
        EXPECT_EQ(key.OpenReadKey(HKEY_CURRENT_USER, u"Software\\Missing"), ERROR_FILE_NOT_FOUND);
        EXPECT_NE(key.GetReadKey(), nullptr);
        EXPECT_EQ(win32::OpenHandleCount(), before + 4);
    }
    EXPECT_EQ(win32::OpenHandleCount(), before);
    {
        // The shared handle of a one-place key stays open for its partner.
        CSettingsKey key(HKEY_CURRENT_USER, kPath);
        EXPECT_EQ(key.OpenReadKey(HKEY_CURRENT_USER, kPath), ERROR_SUCCESS);
        EXPECT_NE(key.GetReadKey(), key.GetWriteKey());
        EXPECT_EQ(key.SetDWORD(u"StillWrites", 1), ERROR_SUCCESS);
        EXPECT_EQ(key.GetDWORD(u"StillWrites", 0), 1u);
    }
    EXPECT_EQ(win32::OpenHandleCount(), before);
}

// ---- sub-keys and trees ----------------------------------------------------------------------

TEST_F(ASettingsKey, deleteSubKeyLeavesAKeyWithChildrenAndDeleteRegistryTreeTakesAll)
{
    CSettingsKey key(HKEY_CURRENT_USER, kPath);
    for (const WCHAR* path : {u"Leaf", u"Branch\\Twig\\Bud", u"Branch\\Other"})
        ASSERT_EQ(WriteRawDword(HKEY_CURRENT_USER, (std::u16string(kPath) + u"\\" + path).c_str(), u"V", 1),
                  ERROR_SUCCESS);
    key.DeleteSubKey(u"Leaf");
    key.DeleteSubKey(u"Branch");
    StringTable names;
    key.EnumSubKeys(names);
    EXPECT_EQ(Items(names), std::vector<std::u16string>{u"Branch"});
    std::u16string branch = std::u16string(kPath) + u"\\Branch";
    EXPECT_EQ(DeleteRegistryTree(HKEY_CURRENT_USER, branch.c_str()), ERROR_SUCCESS);
    HKEY gone = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, branch.c_str(), 0, KEY_READ, &gone), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(DeleteRegistryTree(HKEY_CURRENT_USER, branch.c_str()), ERROR_FILE_NOT_FOUND);
}

TEST_F(ASettingsKey, copiedIntoItsOwnChildLeavesThatChildAndItsPrefixesOut)
{
    const std::u16string src = u"Software\\Vor Systems\\Pixmend";
    std::vector<BYTE> big(5000);
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<BYTE>(i % 251);
    ASSERT_EQ(WriteRaw(HKEY_CURRENT_USER, src.c_str(), u"Preset", REG_BINARY, big.data(), 5000), ERROR_SUCCESS);
    for (const WCHAR* child : {u"A", u"B", u"Bac", u"Backup2", u"C\\Deep"})
        ASSERT_EQ(WriteRaw(HKEY_CURRENT_USER, (src + u"\\" + child).c_str(), u"Name", REG_SZ, child,
                           static_cast<DWORD>((std::char_traits<char16_t>::length(child) + 1) * 2)),
                  ERROR_SUCCESS);
    HKEY source = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, src.c_str(), 0, KEY_ALL_ACCESS, &source), ERROR_SUCCESS);
    EXPECT_EQ(CopyRegistryTree(source, source, u"Backup"), ERROR_SUCCESS);
    RegCloseKey(source);

    CSettingsKey backup(HKEY_CURRENT_USER, (src + u"\\Backup").c_str());
    StringTable names;
    backup.EnumSubKeys(names);
    EXPECT_EQ(Items(names), (std::vector<std::u16string>{u"A", u"Backup2", u"C"}));
    Raw copied = ReadRaw(HKEY_CURRENT_USER, (src + u"\\Backup").c_str(), u"Preset");
    EXPECT_EQ(copied.type, REG_BINARY);
    EXPECT_EQ(copied.data, big);
    Raw deep = ReadRaw(HKEY_CURRENT_USER, (src + u"\\Backup\\C\\Deep").c_str(), u"Name");
    EXPECT_EQ(std::u16string(reinterpret_cast<const WCHAR*>(deep.data.data())), u"C\\Deep");
}

TEST_F(ASettingsKey, copyIntoAReadOnlyHiveFailsWithTheStatus)
{
    ASSERT_EQ(WriteRawDword(HKEY_CURRENT_USER, kPath, u"V", 1), ERROR_SUCCESS);
    ::setenv("LUMIO_REGISTRY_READONLY", "HKLM", 1);
    Reopen();
    HKEY source = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kPath, 0, KEY_ALL_ACCESS, &source), ERROR_SUCCESS);
    EXPECT_EQ(CopyRegistryTree(source, HKEY_LOCAL_MACHINE, u"SOFTWARE\\Copy"), ERROR_ACCESS_DENIED);
    RegCloseKey(source);
}

} // namespace settings_key_test
