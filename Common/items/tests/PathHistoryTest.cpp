// Path histories of combo boxes: the stored records byte for byte, their
// order and limits across a save and a load, the current text moved to the
// top, and damaged values read only as far as they hold.
#include "Platform/win32/WideString.h"
#include "Common/items/PathHistory.h"

#include "Common/items/DataManager.h"
#include "Platform/win32/Registry.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/TestHarness.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace path_history_test {

namespace
{
const char16_t* kKey = u"Software\\Vor Systems\\Lumio\\Test";
const char16_t* kValue = u"PathHistory";

std::u16string U(const std::string& s) { return win32::Utf8ToUtf16(s); }

// A record as the test reads it back, independently of the routines.
struct Record
{
    int type;
    std::u16string text;
    std::vector<BYTE> list;
};

class PathHistory : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* old = std::getenv("LUMIO_REGISTRY_DIR");
        saved = old ? std::optional<std::string>(old) : std::nullopt;
        ::setenv("LUMIO_REGISTRY_DIR", registry.path.c_str(), 1);
        win32::CloseRegistryHives();
        win::test::InitGui();
        win::RegisterStandardControls();
        parent = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
        dm.Initialize();
    }
    void TearDown() override
    {
        for (HWND combo : combos)
        {
            FreePathHistoryLists(combo);
            DestroyWindow(combo);
        }
        DestroyWindow(parent);
        win32::CloseRegistryHives();
        saved ? ::setenv("LUMIO_REGISTRY_DIR", saved->c_str(), 1) : ::unsetenv("LUMIO_REGISTRY_DIR");
    }
    HWND NewCombo()
    {
        HWND combo = CreateWindowExW(0, u"ComboBox", u"", WS_CHILD | CBS_DROPDOWN, 0, 0, 280, 120, parent, nullptr,
                                     nullptr, nullptr);
        combos.push_back(combo);
        return combo;
    }
    static void AddText(HWND combo, const std::u16string& text)
    {
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    static void AddList(HWND combo, const std::u16string& path)
    {
        LRESULT i = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(path.c_str()));
        SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(i),
                     reinterpret_cast<LPARAM>(PathToPidl(path.c_str(), nullptr)));
    }
    static std::vector<std::u16string> Items(HWND combo)
    {
        std::vector<std::u16string> out;
        int count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i)
        {
            WCHAR text[600] = {};
            SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            out.push_back(text);
        }
        return out;
    }
    std::vector<BYTE> Stored()
    {
        HKEY key = nullptr;
        std::vector<BYTE> data;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
            return data;
        DWORD type = 0, bytes = 0;
        RegQueryValueExW(key, kValue, nullptr, &type, nullptr, &bytes);
        data.resize(bytes);
        RegQueryValueExW(key, kValue, nullptr, &type, data.data(), &bytes);
        EXPECT_EQ(type, REG_BINARY);
        RegCloseKey(key);
        return data;
    }
    void Store(const std::vector<BYTE>& data)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExW(key, kValue, 0, REG_BINARY, data.data(), static_cast<DWORD>(data.size()));
        RegCloseKey(key);
    }
    // Reads the records as the stored layout spells them; checks the end marker.
    static std::vector<Record> Decode(const std::vector<BYTE>& data)
    {
        std::vector<Record> out;
        size_t at = 0;
        while (at < data.size() && data[at] != 0)
        {
            Record r{data[at], {}, {}};
            UINT n = 0;
            std::memcpy(&n, data.data() + at + 1, 4);
            size_t body = r.type == 1 ? 2 * n : n;
            if (r.type == 1)
            {
                r.text.resize(n);
                std::memcpy(r.text.data(), data.data() + at + 5, body);
            }
            else
                r.list.assign(data.begin() + static_cast<long>(at) + 5, data.begin() + static_cast<long>(at + 5 + body));
            EXPECT_EQ(data[at + 5 + body], 0);
            EXPECT_EQ(data[at + 6 + body], 0);
            at += 7 + body;
            out.push_back(r);
        }
        EXPECT_EQ(at + 2, data.size()); // two zero bytes end it
        return out;
    }
    static std::vector<BYTE> TextRecord(const std::u16string& text)
    {
        std::vector<BYTE> r{1};
        UINT n = static_cast<UINT>(text.size());
        r.insert(r.end(), reinterpret_cast<BYTE*>(&n), reinterpret_cast<BYTE*>(&n) + 4);
        r.insert(r.end(), reinterpret_cast<const BYTE*>(text.data()),
                 reinterpret_cast<const BYTE*>(text.data()) + 2 * text.size());
        r.push_back(0);
        r.push_back(0);
        return r;
    }

    ScratchFolder registry, pictures;
    std::optional<std::string> saved;
    HWND parent = nullptr;
    std::vector<HWND> combos;
    CDataManager dm{u"", 0};
};
} // namespace

TEST_F(PathHistory, storesTextAndListRecordsInOrderAndLoadsThemBack)
{
    std::u16string a = U(pictures.Folder("Holiday 2024")), b = U(pictures.Folder("\u00e9t\u00e9")),
                   c = U(pictures.Folder("Scans"));
    HWND box = NewCombo();
    AddText(box, a);
    AddList(box, b);
    AddText(box, c);
    ASSERT_TRUE(SavePathHistory(box, false, 0, 0, kKey, kValue));

    std::vector<BYTE> data = Stored();
    std::vector<Record> records = Decode(data);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].type, 1);
    EXPECT_EQ(records[0].text, a);
    EXPECT_EQ(records[1].type, 2);
    LPITEMIDLIST expected = PathToPidl(b.c_str(), nullptr);
    ASSERT_EQ(records[1].list.size(), GetPIDLSize(expected));
    EXPECT_EQ(std::memcmp(records[1].list.data(), expected, records[1].list.size()), 0);
    EXPECT_EQ(records[2].text, c);
    EXPECT_EQ(data.size(), (2 * a.size() + 7) + (GetPIDLSize(expected) + 7) + (2 * c.size() + 7) + 2);

    HWND loaded = NewCombo();
    ASSERT_TRUE(LoadPathHistory(loaded, kKey, kValue, &dm));
    EXPECT_EQ(Items(loaded), (std::vector<std::u16string>{a, b, c}));
    auto list = reinterpret_cast<LPCITEMIDLIST>(SendMessageW(loaded, CB_GETITEMDATA, 1, 0));
    EXPECT_EQ(IsSamePIDL(list, expected), 1);
    EXPECT_EQ(SendMessageW(loaded, CB_GETITEMDATA, 0, 0), 0);
    ShellFree(expected);
}

TEST_F(PathHistory, movesTheCurrentTextToTheTopInsteadOfAddingItAgain)
{
    HWND box = NewCombo();
    for (const char16_t* t : {u"/pictures/one", u"/pictures/two", u"/pictures/three", u"/pictures/four"})
        AddText(box, t);
    SetWindowTextW(box, u"/PICTURES/three"); // typed: equal to the third item but for case
    ASSERT_TRUE(SavePathHistory(box, true, 0, 0, kKey, kValue));
    EXPECT_EQ(Items(box), (std::vector<std::u16string>{u"/PICTURES/three", u"/pictures/one", u"/pictures/two",
                                                       u"/pictures/four"}));
    EXPECT_EQ(SendMessageW(box, CB_GETCURSEL, 0, 0), 0);
    std::vector<Record> records = Decode(Stored());
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].text, u"/PICTURES/three");
    EXPECT_EQ(records[3].text, u"/pictures/four");

    // A selected list item goes to the top with its list; a text item of the
    // same text but without a list stays.
    HWND lists = NewCombo();
    AddText(lists, u"/pictures/two");
    AddList(lists, u"/pictures/one");
    AddList(lists, u"/pictures/two");
    SendMessageW(lists, CB_SETCURSEL, 2, 0);
    ASSERT_TRUE(SavePathHistory(lists, true, 0, 0, kKey, kValue));
    EXPECT_EQ(Items(lists), (std::vector<std::u16string>{u"/pictures/two", u"/pictures/two", u"/pictures/one"}));
    records = Decode(Stored());
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].type, 2);
    EXPECT_EQ(records[1].type, 1);
    EXPECT_EQ(records[2].type, 2);
}

TEST_F(PathHistory, keepsItsLimitsAcrossASaveAndALoad)
{
    std::vector<std::u16string> paths;
    for (const char* name : {"a", "bb", "ccc", "dddd", "eeeee", "ffffff", "ggggggg"})
        paths.push_back(U(pictures.Folder(name)));
    HWND box = NewCombo();
    for (auto& p : paths)
        AddText(box, p);

    ASSERT_TRUE(SavePathHistory(box, false, 5, 0, kKey, kValue));
    HWND five = NewCombo();
    ASSERT_TRUE(LoadPathHistory(five, kKey, kValue, &dm));
    EXPECT_EQ(Items(five), std::vector<std::u16string>(paths.begin(), paths.begin() + 5));

    // Whole records only, at most 300 bytes of them.
    ASSERT_TRUE(SavePathHistory(box, false, 0, 300, kKey, kValue));
    std::vector<Record> records = Decode(Stored());
    size_t total = 0, kept = 0;
    for (auto& p : paths)
    {
        if (total + 2 * p.size() + 7 > 300)
            break;
        total += 2 * p.size() + 7;
        ++kept;
    }
    ASSERT_GT(kept, 0u);
    ASSERT_LT(kept, paths.size());
    ASSERT_EQ(records.size(), kept);
    HWND limited = NewCombo();
    ASSERT_TRUE(LoadPathHistory(limited, kKey, kValue, &dm));
    EXPECT_EQ(Items(limited), std::vector<std::u16string>(paths.begin(), paths.begin() + static_cast<long>(kept)));

    // A first record larger than the limit: nothing but the end marker.
    ASSERT_TRUE(SavePathHistory(box, false, 0, 10, kKey, kValue));
    EXPECT_EQ(Stored(), (std::vector<BYTE>{0, 0}));
}

TEST_F(PathHistory, readsADamagedValueOnlyAsFarAsItHolds)
{
    std::u16string good = U(pictures.Folder("good"));
    std::vector<BYTE> first = TextRecord(good);
    std::vector<BYTE> longCount{1, 0xFF, 0xFF, 0xFF, 0x7F, 'x', 0};
    std::vector<BYTE> badList{2, 6, 0, 0, 0, 9, 0, 'a', 'b', 0, 0, 0, 0}; // an item past the list's size
    std::vector<BYTE> unknown{7, 1, 0, 0, 0};
    std::vector<BYTE> empty = TextRecord(u"");
    struct Case
    {
        const char* what;
        std::vector<std::vector<BYTE>> parts;
        std::vector<std::u16string> items;
    };
    const Case cases[] = {
        {"a count past the value's end", {first, longCount}, {good}},
        {"a list whose item runs past it", {first, badList, first}, {good, good}},
        {"an unknown record type", {unknown, first}, {}},
        {"an item without an entry", {empty, first}, {good}},
        {"the end marker alone", {{0, 0}, first}, {}},
        {"a value cut inside a record", {first, {1, 3}}, {good}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<BYTE> data;
        for (auto& part : c.parts)
            data.insert(data.end(), part.begin(), part.end());
        Store(data);
        HWND box = NewCombo();
        EXPECT_TRUE(LoadPathHistory(box, kKey, kValue, &dm));
        EXPECT_EQ(Items(box), c.items);
    }

    HWND untouched = NewCombo();
    AddText(untouched, u"/kept");
    EXPECT_FALSE(LoadPathHistory(untouched, kKey, u"NoSuchValue", &dm));
    EXPECT_FALSE(LoadPathHistory(untouched, u"Software\\Vor Systems\\Nowhere", kValue, &dm));
    EXPECT_EQ(Items(untouched), (std::vector<std::u16string>{u"/kept"}));
}

} // namespace path_history_test
