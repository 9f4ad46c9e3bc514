#include "PlugInTestSupport.h"

#include <cstring>

namespace host_block_test {

using plugintest::PlugInTest;

TEST(AHostBlock, guardsCallsAndDoesNotIgnoreExtensionsBeforeInitialisation)
{
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    // A fresh process: nothing has touched the block yet.
    EXPECT_EXIT(
        {
            const PlugInHostBlock& b = GetPlugInHostBlock();
            std::exit(b.handleExceptions == 1 && b.ignoreFileExtension == 0 && b.autoQuarantine == 0 ? 3 : 4);
        },
        ::testing::ExitedWithCode(3), "");
}

TEST_F(PlugInTest, initialisationCutsNamesAndReadsTheFlagsFromTheSettings)
{
    struct Case
    {
        const char16_t* product;
        DWORD handle, ignore;
    };
    const Case cases[] = {
        {u"Lumio", 1, 0},
        {u"A product name that is far too long", 0, 1},
        {u"\u00c9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9", 1, 1}, // two-byte characters
    };
    for (const Case& c : cases)
    {
        CSettingsKey key(HKEY_CURRENT_USER, PLUGIN_SETTINGS_KEY);
        key.SetDWORD(u"HandleExceptions", c.handle);
        key.SetDWORD(u"IgnoreFileExtension", c.ignore);
        PlugInHostInfo info;
        info.productName = c.product;
        info.silent = 1;
        InitializePlugInHost(info);
        PlugInHostBlock& b = GetPlugInHostBlock();
        std::string expected = win32::Utf16ToUtf8(c.product);
        // At most 27 bytes, never inside a character.
        std::size_t n = std::min<std::size_t>(expected.size(), 27);
        while (n > 0 && n < expected.size() && (static_cast<unsigned char>(expected[n]) & 0xC0) == 0x80)
            --n;
        EXPECT_EQ(std::string(b.productName), expected.substr(0, n));
        EXPECT_LE(std::strlen(b.productName), 27u);
        EXPECT_STREQ(b.makerName, "Vor Systems");
        EXPECT_EQ(b.handleExceptions, c.handle);
        EXPECT_EQ(b.ignoreFileExtension, c.ignore);
        EXPECT_EQ(b.silent, 1);
        EXPECT_EQ(b.loadingWindow, nullptr);
    }
    GetPlugInHostBlock().handleExceptions = 1;
    GetPlugInHostBlock().ignoreFileExtension = 0;
}

TEST_F(PlugInTest, settersChangeOnlyTheirFlag)
{
    PlugInHostBlock& b = GetPlugInHostBlock();
    PlugInHostBlock before = b;
    SetAutoQuarantine();
    EXPECT_EQ(b.autoQuarantine, 1);
    ClearAutoQuarantine();
    EXPECT_EQ(b.autoQuarantine, 0);
    SetIgnoreFileExtension(true);
    EXPECT_EQ(b.ignoreFileExtension, 1);
    SetIgnoreFileExtension(false);
    SetHandleExceptions(false);
    EXPECT_EQ(b.handleExceptions, 0);
    SetHandleExceptions(true);
    EXPECT_EQ(std::memcmp(&before, &b, sizeof b), 0);
}

} // namespace host_block_test
