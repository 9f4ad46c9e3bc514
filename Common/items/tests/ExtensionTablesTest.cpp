// The file-type cache and the extension table.
#include "Platform/win32/WideString.h"
#include "Common/items/DataManager.h"
#include "Common/items/ExtensionTables.h"
#include "Platform/win32/Registry.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace extension_tables_test {

namespace
{
class TypeCatalog : public CDataManager
{
public:
    TypeCatalog() : CDataManager(u"", 0) {}
    INT64 FindFileTypeID(const WCHAR* extension) override
    {
        ++finds;
        return _wcsicmp(extension, u"png") == 0 ? 5 : 0;
    }
    INT64 AddFileType(const WCHAR* name, const WCHAR*) override
    {
        added.push_back(N(CWideString(name)));
        return 17;
    }
    int finds = 0;
    std::vector<std::string> added;
};

class ClassesRegistry : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* old = std::getenv("LUMIO_REGISTRY_DIR");
        saved = old ? std::optional<std::string>(old) : std::nullopt;
        ::setenv("LUMIO_REGISTRY_DIR", scratch.path.c_str(), 1);
        win32::CloseRegistryHives();
        for (const WCHAR* ext : {u".jpg", u".exe"})
        {
            HKEY key = nullptr;
            ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, ext, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
                      ERROR_SUCCESS);
            RegCloseKey(key);
        }
    }
    void TearDown() override
    {
        win32::CloseRegistryHives();
        saved ? ::setenv("LUMIO_REGISTRY_DIR", saved->c_str(), 1) : ::unsetenv("LUMIO_REGISTRY_DIR");
    }
    ScratchFolder scratch;
    std::optional<std::string> saved;
};
} // namespace

TEST(AFileTypeCache, addsAMissingTypeOnceAndAnswersLaterFromTheCache)
{
    TypeCatalog dm;
    CFileTypeCache cache(&dm);
    EXPECT_EQ(cache.GetFileTypeID(u"jpg"), 17);
    EXPECT_EQ(dm.added, (std::vector<std::string>{"jpg Files"}));
    EXPECT_EQ(cache.GetFileTypeID(u"JPG"), 17) << "the cache ignores case";
    EXPECT_EQ(dm.finds, 1);
    EXPECT_EQ(cache.GetFileTypeID(CWideString(u"png")), 5);
    EXPECT_EQ(dm.added.size(), 1u) << "a type the catalog knows is not added";
    EXPECT_EQ(cache.GetCount(), 2);
}

TEST(AFileTypeCache, hashesAnExtensionTheSameInAnyCase)
{
    HTStrExt a, b;
    std::u16string lower = u"tiff", upper = u"TiFF";
    lower.copy(a.extension, lower.size());
    upper.copy(b.extension, upper.size());
    EXPECT_EQ(a.Bucket(401), b.Bucket(401));
    EXPECT_TRUE(a.Equals(b));
    HTStrExt empty;
    EXPECT_EQ(empty.Bucket(401), 0);
}

TEST_F(ClassesRegistry, hidesOnlyRegisteredExtensionsAndNeverExeOrDll)
{
    CExtensionTable table(false);
    struct Case
    {
        const WCHAR* path;
        bool hidden;
    } cases[] = {
        {u"/p/a.jpg", true},    {u"/p/b.JPG", true},   {u"/p/c.xyz", false}, {u"/p/SETUP.EXE", false},
        {u"/p/x.dll", false},   {u"/p/noext", false}, {u"/p.d/noext", false}, {nullptr, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(table.IsExtensionHidden(c.path), c.hidden) << (c.path ? N(CWideString(c.path)) : "null");
    EXPECT_GE(table.GetCachedCount(), 2);
}

TEST_F(ClassesRegistry, hidesNothingWhenEveryExtensionIsShown)
{
    CExtensionTable table(true);
    EXPECT_FALSE(table.IsExtensionHidden(u"/p/a.jpg"));
    EXPECT_EQ(table.GetCachedCount(), 0);
}

} // namespace extension_tables_test
