// The browser's view filter between runs: the mode and the table of
// contents always, the folders in scope only while "StartInLastDir" is on,
// stored as item-ID lists in the product key; folders that went are left
// out, and when none survives the user is told and the pictures folder is
// the scope.
#include "ShellTestSupport.h"

#include "Common/items/ItemIDList.h"
#include "Products/Lumio/app/BrowserOptions.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/ViewFilter.h"

#include <cstring>

namespace view_filter_test {

using namespace shelltest;

namespace
{
class ViewFilterRuns : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        store = std::make_unique<COptions>(CString(LUMIO_PRODUCT_KEY));
    }
    void TearDown() override
    {
        store.reset();
        ShellTest::TearDown();
    }
    void StartInLastDir(int on) { store->GetBrowserOptions().Lock()->startInLastDir = on; }
    std::vector<BYTE> Binary(const WCHAR* name)
    {
        win32::CloseRegistryHives();
        HKEY key = nullptr;
        std::vector<BYTE> bytes(4096);
        DWORD size = static_cast<DWORD>(bytes.size()), type = 0;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, 0, KEY_READ, &key) != ERROR_SUCCESS ||
            RegQueryValueExW(key, name, nullptr, &type, bytes.data(), &size) != ERROR_SUCCESS)
            size = 0;
        if (key)
            RegCloseKey(key);
        bytes.resize(size);
        return bytes;
    }
    void SetBinary(const WCHAR* name, const std::vector<BYTE>& bytes)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                                  nullptr),
                  ERROR_SUCCESS);
        RegSetValueExW(key, name, 0, REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size()));
        RegCloseKey(key);
        win32::CloseRegistryHives();
    }
    // The stored array of one item-ID list per folder.
    static std::vector<BYTE> FolderArray(const std::vector<std::string>& folders)
    {
        std::vector<BYTE> array;
        for (const std::string& folder : folders)
        {
            LPITEMIDLIST list = PathToPidl(W(folder).c_str(), nullptr);
            const uint32_t length = GetPIDLSize(list);
            const size_t at = array.size();
            array.resize(at + 4 + length);
            std::memcpy(array.data() + at, &length, 4);
            std::memcpy(array.data() + at + 4, list, length);
            ShellFree(list);
        }
        return array;
    }
    std::string Pictures()
    {
        CWideString name, parsing;
        GetPicturesFolderInfo(name, parsing);
        return N(parsing.GetText() ? parsing.GetText() : u"");
    }
    std::unique_ptr<COptions> store;
};
} // namespace

TEST_F(ViewFilterRuns, keepsTheFolderShownForTheNextStartOnlyWhileStartInLastDirIsOn)
{
    fs::create_directories(Path("holiday"));
    const DWORD missing = 0xFFFFFFFF;
    {
        StartInLastDir(0);
        CViewFilter filter(store.get());
        filter.Init(nullptr, /*quiet=*/true);
        EXPECT_FALSE(filter.HasRestoredScope());
        filter.SetFolders({W(Path("holiday"))});
    }
    EXPECT_EQ(GetDword(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, u"ViewFilterMode"), 1u);
    EXPECT_EQ(GetDword(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, u"TOCInUse"), 0u);
    EXPECT_EQ(GetDword(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, u"ViewFilterSavedFolderCount"), missing)
        << "the folders are not kept";

    StartInLastDir(1);
    {
        CViewFilter filter(store.get());
        filter.Init(nullptr, true);
        filter.SetFolders({W(Path("holiday"))});
    }
    EXPECT_EQ(GetDword(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, u"ViewFilterSavedFolderCount"), 1u);
    const std::vector<BYTE> expected = FolderArray({Path("holiday")});
    EXPECT_EQ(GetDword(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, u"ViewFilterSavedFolderPIDLArraySize"),
              DWORD(expected.size()));
    EXPECT_EQ(Binary(u"ViewFilterSavedFolder"), expected);
    EXPECT_EQ(GetDword(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, u"ViewFilterSavedArchiveFolderCount"), 0u);

    CViewFilter next(store.get());
    next.Init(nullptr, true);
    ASSERT_TRUE(next.HasRestoredScope());
    EXPECT_EQ(next.GetFolders(), std::vector<std::u16string>{W(Path("holiday"))});
    EXPECT_TRUE(next.IsSingleFolderMode());
}

TEST_F(ViewFilterRuns, restoresTheFoldersThatStillExistAndSaysSoWhenNoneDoes)
{
    fs::create_directories(Path("kept"));
    Put("album.zip", "PK");
    StartInLastDir(1);
    struct Case
    {
        const char* what;
        std::vector<std::string> stored;
        std::string archives;
        std::vector<std::string> restored; // empty: the pictures folder
        size_t messages;
    };
    const std::vector<Case> cases = {
        {"one folder gone, one kept", {Path("gone"), Path("kept")}, "", {Path("kept")}, 0},
        {"an archive browsed as a folder", {}, Path("album.zip") + "|" + Path("gone.zip"), {Path("album.zip")}, 0},
        {"every stored folder gone", {Path("gone")}, "", {}, 1},
        {"nothing stored", {}, "", {}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::vector<BYTE> array = FolderArray(c.stored);
        SetDword(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, u"ViewFilterSavedFolderCount", DWORD(c.stored.size()));
        SetDword(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, u"ViewFilterSavedFolderPIDLArraySize", DWORD(array.size()));
        SetBinary(u"ViewFilterSavedFolder", array);
        SetDword(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, u"ViewFilterSavedArchiveFolderCount",
                 c.archives.empty() ? 0 : 2);
        SetText(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, u"ViewFilterSavedArchiveFolder", W(c.archives));
        boxes.clear();
        CViewFilter filter(store.get());
        filter.SetPersistFolders(false); // what the test stored stays for the next case
        filter.Init(nullptr, /*quiet=*/false);
        std::vector<std::u16string> expected;
        for (const std::string& folder : c.restored.empty() ? std::vector<std::string>{Pictures()} : c.restored)
            expected.push_back(W(folder));
        EXPECT_EQ(filter.GetFolders(), expected);
        ASSERT_EQ(boxes.size(), c.messages);
        if (c.messages)
            EXPECT_EQ(boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONINFORMATION));
    }
}

TEST_F(ViewFilterRuns, anArrayWhoseLengthsRunPastItsEndIsReadOnlyAsFarAsItGoes)
{
    fs::create_directories(Path("first"));
    fs::create_directories(Path("second"));
    StartInLastDir(1);
    std::vector<BYTE> array = FolderArray({Path("first"), Path("second")});
    // The second list's length runs past the end.
    const size_t second = FolderArray({Path("first")}).size();
    const uint32_t tooLong = 100000;
    std::memcpy(array.data() + second, &tooLong, 4);
    SetDword(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, u"ViewFilterSavedFolderCount", 2);
    SetDword(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, u"ViewFilterSavedFolderPIDLArraySize", DWORD(array.size()));
    SetBinary(u"ViewFilterSavedFolder", array);
    CViewFilter filter(store.get());
    filter.SetPersistFolders(false);
    filter.Init(nullptr, true);
    EXPECT_EQ(filter.GetFolders(), std::vector<std::u16string>{W(Path("first"))});
}

} // namespace view_filter_test
