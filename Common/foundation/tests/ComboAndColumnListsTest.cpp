// Recent lists of combo boxes and the column widths of list views kept in
// the registry: stored bytes checked independently of the routines, round
// trips through both the settings key and the plain forms, the current text
// moved to the top, the item and byte limits, and damaged values.
#include "Common/foundation/SettingsKey.h"
#include "Common/foundation/WindowState.h"

#include "Platform/win32/Registry.h"
#include "Platform/win32/tests/RegistryTestSupport.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/ListView.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace combo_and_column_lists_test {

namespace
{
const WCHAR* kKey = u"Software\\Vor Systems\\Lumio\\120\\Recent";
const WCHAR* kValue = u"Folders";

class RegistryLists : public lumiotest::FreshRegistry
{
protected:
    void SetUp() override
    {
        FreshRegistry::SetUp();
        win::test::InitGui();
        win::RegisterStandardControls();
        parent = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(parent, nullptr);
    }
    void TearDown() override
    {
        DestroyWindow(parent);
        FreshRegistry::TearDown();
    }
    HWND Combo(const std::vector<std::u16string>& items)
    {
        HWND combo = CreateWindowExW(0, u"ComboBox", u"", WS_CHILD | CBS_DROPDOWN, 0, 0, 280, 120, parent, nullptr,
                                     nullptr, nullptr);
        EXPECT_NE(combo, nullptr);
        for (const auto& item : items)
            SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
        return combo;
    }
    static std::vector<std::u16string> Items(HWND combo)
    {
        std::vector<std::u16string> out;
        const int count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i)
        {
            WCHAR text[300] = {};
            SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
            out.push_back(text);
        }
        return out;
    }
    // The stored bytes, read without the routines.
    static std::vector<BYTE> Stored(const WCHAR* key, const WCHAR* value, DWORD* type = nullptr)
    {
        HKEY k = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, KEY_READ, &k) != ERROR_SUCCESS)
            return {};
        DWORD size = 0, t = 0;
        RegQueryValueExW(k, value, nullptr, &t, nullptr, &size);
        std::vector<BYTE> bytes(size);
        RegQueryValueExW(k, value, nullptr, &t, bytes.data(), &size);
        RegCloseKey(k);
        if (type)
            *type = t;
        return bytes;
    }
    static void Store(const WCHAR* key, const WCHAR* value, const std::vector<BYTE>& bytes, DWORD type = REG_BINARY)
    {
        HKEY k = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExW(k, value, 0, type, bytes.data(), static_cast<DWORD>(bytes.size())), ERROR_SUCCESS);
        RegCloseKey(k);
    }
    // The list block of strings as the stored format has it.
    static std::vector<BYTE> Block(const std::vector<std::u16string>& items)
    {
        std::vector<BYTE> out;
        auto put = [&](char16_t c) {
            out.push_back(static_cast<BYTE>(c & 0xFF));
            out.push_back(static_cast<BYTE>(c >> 8));
        };
        for (const auto& item : items)
        {
            for (char16_t c : item)
                put(c);
            put(0);
        }
        put(0);
        return out;
    }
    HWND parent = nullptr;
};

TEST_F(RegistryLists, aComboListSavedPlainlyReadsBackInItsOrderAsBinaryTerminatedStrings)
{
    HWND combo = Combo({u"/home/a/Pictures", u"/media/card/DCIM", u"/srv/photos"});
    ASSERT_TRUE(SaveComboToRegistryList(combo, FALSE, 0, 0, kKey, kValue));
    DWORD type = 0;
    EXPECT_EQ(Stored(kKey, kValue, &type), Block({u"/home/a/Pictures", u"/media/card/DCIM", u"/srv/photos"}));
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    HWND back = Combo({});
    ASSERT_TRUE(FillComboFromRegistryList(back, kKey, kValue));
    EXPECT_EQ(Items(back), Items(combo));
}

TEST_F(RegistryLists, theSettingsKeyFormsStoreTheSameBlockUnderTheWriteRule)
{
    HWND combo = Combo({u"one", u"two"});
    {
        CSettingsKey key(HKEY_CURRENT_USER, kKey);
        ASSERT_EQ(key.SaveComboList(kValue, 0, combo, FALSE, 0), ERROR_SUCCESS);
    }
    EXPECT_EQ(Stored(kKey, kValue), Block({u"one", u"two"}));
    HWND back = Combo({});
    CSettingsKey key(HKEY_CURRENT_USER, kKey);
    EXPECT_EQ(key.FillComboList(kValue, back), ERROR_SUCCESS);
    EXPECT_EQ(Items(back), (std::vector<std::u16string>{u"one", u"two"}));
    EXPECT_NE(key.FillComboList(u"Missing", back), ERROR_SUCCESS);
}

TEST_F(RegistryLists, theCurrentTextMovesToTheTopInsteadOfBeingAddedTwice)
{
    struct Case
    {
        const char* what;
        int select; // -1 none: the edit text counts
        std::u16string edit;
        std::vector<std::u16string> stored;
    };
    const Case cases[] = {
        {"edit text equal to the third item, other case", -1, u"C", {u"C", u"a", u"b"}},
        {"a new edit text", -1, u"new", {u"new", u"a", u"b", u"c"}},
        {"the selected second item", 1, u"", {u"b", u"a", u"c"}},
        {"an empty edit text", -1, u"", {u"a", u"b", u"c"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        HWND combo = Combo({u"a", u"b", u"c"});
        if (c.select >= 0)
            SendMessageW(combo, CB_SETCURSEL, c.select, 0);
        else
            SetWindowTextW(combo, c.edit.c_str());
        ASSERT_TRUE(SaveComboToRegistryList(combo, TRUE, 0, 0, kKey, kValue));
        EXPECT_EQ(Stored(kKey, kValue), Block(c.stored));
        DestroyWindow(combo);
    }
}

TEST_F(RegistryLists, itemAndByteLimitsKeepOnlyWholeLeadingItems)
{
    const std::vector<std::u16string> items = {u"aaaaaaaaaa", u"bbbbbbbbbb", u"cccccccccc", u"dddddddddd",
                                               u"eeeeeeeeee", u"ffffffffff"};
    struct Case
    {
        int maxItems, maxBytes;
        std::vector<std::u16string> kept;
    };
    // Each item is 11 characters with its terminator; the list 1 more: 100
    // bytes hold 50 characters, so four items (45).
    const Case cases[] = {{5, 0, {items.begin(), items.begin() + 5}},
                          {0, 100, {items.begin(), items.begin() + 4}},
                          {3, 100, {items.begin(), items.begin() + 3}},
                          {0, 24, {items.begin(), items.begin() + 1}},
                          {0, 10, {}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.maxItems << " items, " << c.maxBytes << " bytes");
        HWND combo = Combo(items);
        ASSERT_TRUE(SaveComboToRegistryList(combo, FALSE, c.maxItems, c.maxBytes, kKey, kValue));
        const std::vector<BYTE> bytes = Stored(kKey, kValue);
        EXPECT_EQ(bytes, Block(c.kept));
        if (c.maxBytes)
            EXPECT_LE(bytes.size(), static_cast<std::size_t>(c.maxBytes));
        CSettingsKey key(HKEY_CURRENT_USER, kKey);
        ASSERT_EQ(key.SaveComboList(kValue, c.maxItems, combo, FALSE, c.maxBytes), ERROR_SUCCESS);
        EXPECT_EQ(Stored(kKey, kValue), Block(c.kept));
        DestroyWindow(combo);
    }
}

TEST_F(RegistryLists, damagedValuesAddOnlyTheWholeStringsTheyHold)
{
    auto bytesOf = [](const std::u16string& s) {
        std::vector<BYTE> out;
        for (char16_t c : s)
        {
            out.push_back(static_cast<BYTE>(c & 0xFF));
            out.push_back(static_cast<BYTE>(c >> 8));
        }
        return out;
    };
    struct Case
    {
        const char* what;
        std::vector<BYTE> bytes;
        DWORD type;
        std::vector<std::u16string> items;
    };
    std::vector<BYTE> odd = bytesOf(std::u16string(u"ab\0cd", 5));
    odd.push_back(0x41); // half a character
    const Case cases[] = {
        {"no terminator at all", bytesOf(u"abc"), REG_BINARY, {u"abc"}},
        {"an odd length", odd, REG_BINARY, {u"ab", u"cd"}},
        {"an empty string inside ends the list", bytesOf(std::u16string(u"a\0\0b\0\0", 6)), REG_BINARY, {u"a"}},
        {"a text value", bytesOf(std::u16string(u"x\0", 2)), REG_SZ, {u"x"}},
        {"one byte", {0x41}, REG_BINARY, {}},
        {"nothing", {}, REG_BINARY, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Store(kKey, kValue, c.bytes, c.type);
        HWND plain = Combo({});
        EXPECT_TRUE(FillComboFromRegistryList(plain, kKey, kValue));
        EXPECT_EQ(Items(plain), c.items);
        HWND keyed = Combo({});
        CSettingsKey key(HKEY_CURRENT_USER, kKey);
        EXPECT_EQ(key.FillComboList(kValue, keyed), ERROR_SUCCESS);
        EXPECT_EQ(Items(keyed), c.items);
        DestroyWindow(plain);
        DestroyWindow(keyed);
    }
    HWND none = Combo({});
    EXPECT_FALSE(FillComboFromRegistryList(none, kKey, u"Missing"));
    EXPECT_FALSE(FillComboFromRegistryList(none, u"Software\\Vor Systems\\Nowhere", kValue));
}

class ColumnWidths : public RegistryLists
{
protected:
    HWND ListView(int columns)
    {
        HWND list = CreateWindowExW(0, u"SysListView32", u"", WS_CHILD | LVS_REPORT, 0, 0, 380, 200, parent, nullptr,
                                    nullptr, nullptr);
        EXPECT_NE(list, nullptr);
        for (int i = 0; i < columns; ++i)
        {
            LVCOLUMNW column{};
            column.mask = LVCF_WIDTH;
            column.cx = 50;
            SendMessageW(list, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
        }
        return list;
    }
    static std::vector<int> Widths(HWND list, int columns)
    {
        std::vector<int> out;
        for (int i = 0; i < columns; ++i)
            out.push_back(static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, i, 0)));
        return out;
    }
};

TEST_F(ColumnWidths, widthsRoundTripAsSixteenBitValuesUnderTheProductKey)
{
    HWND list = ListView(3);
    const int widths[] = {120, 75, 300};
    for (int i = 0; i < 3; ++i)
        SendMessageW(list, LVM_SETCOLUMNWIDTH, i, widths[i]);
    ASSERT_TRUE(SaveListViewColumnWidths(u"Columns", 3, u"Lumio\\120\\Dialogs", list));
    EXPECT_EQ(Stored(u"Software\\Vor Systems\\Lumio\\120\\Dialogs", u"Columns"),
              (std::vector<BYTE>{120, 0, 75, 0, 44, 1}));
    HWND back = ListView(3);
    ASSERT_TRUE(LoadListViewColumnWidths(u"Columns", 3, u"Lumio\\120\\Dialogs", back));
    EXPECT_EQ(Widths(back, 3), (std::vector<int>{120, 75, 300}));
}

TEST_F(ColumnWidths, fewerWidthsSetOnlyTheirColumnsAndMoreWidthsThanColumnsFail)
{
    const WCHAR* key = u"Software\\Vor Systems\\Lumio\\120\\Dialogs";
    struct Case
    {
        const char* what;
        std::vector<BYTE> bytes;
        bool loads;
        std::vector<int> widths;
    };
    const Case cases[] = {
        {"three of five", {10, 0, 20, 0, 30, 0}, true, {10, 20, 30, 50, 50}},
        {"six for five", {1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0}, false, {50, 50, 50, 50, 50}},
        {"half a width after one", {90, 0, 7}, true, {90, 50, 50, 50, 50}},
        {"none", {}, true, {50, 50, 50, 50, 50}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Store(key, u"Columns", c.bytes);
        HWND list = ListView(5);
        EXPECT_EQ(LoadListViewColumnWidths(u"Columns", 5, u"Lumio\\120\\Dialogs", list), c.loads);
        EXPECT_EQ(Widths(list, 5), c.widths);
        DestroyWindow(list);
    }
    HWND list = ListView(5);
    EXPECT_FALSE(LoadListViewColumnWidths(u"Missing", 5, u"Lumio\\120\\Dialogs", list));
}
} // namespace

} // namespace combo_and_column_lists_test
