#include "Common/foundation/SettingsKey.h"

#include "PlugInTestSupport.h"

#include <cstring>

namespace cache_test {

using namespace plugintest;

namespace
{
template <class Kind> void Describe(Kind& p, const std::string& file)
{
    Point(p, file);
    p.fileSize = 1234;
    p.fileTime = {0x89ABCDEF, 0x01234567};
}

std::vector<BYTE> Stored(CSettingsKey& key, const PlugIn& p)
{
    DWORD size = 0;
    key.QueryValue(p.path, nullptr, &size);
    std::vector<BYTE> bytes(size);
    key.QueryValue(p.path, bytes.data(), &size);
    return bytes;
}

void Store(CSettingsKey& key, const PlugIn& p, const std::vector<BYTE>& bytes)
{
    key.SetBinary(p.path, bytes.data(), static_cast<DWORD>(bytes.size()));
}
} // namespace

TEST_F(PlugInTest, aDecoderCacheRecordGivesBackItsFormatsWithoutLoading)
{
    CSettingsKey key(HKEY_CURRENT_USER, u"Software\\Vor Systems\\PlugIns\\V2\\Cache\\ID");
    ID_PlugIn loaded;
    Describe(loaded, PlugInFile("decoder_full"));
    loaded.orderValue = 0x1234;
    ASSERT_EQ(loaded.Load(), PLUGIN_LOADED);
    ASSERT_TRUE(loaded.SaveInfoToCache(key));

    ID_PlugIn cached;
    Describe(cached, PlugInFile("decoder_full"));
    ASSERT_TRUE(cached.LoadInfoFromCache(key));
    EXPECT_EQ(cached.module, nullptr);
    EXPECT_EQ(cached.orderValue, 0x1234);
    EXPECT_EQ(cached.flags.load(), loaded.flags.load());
    const IDP_PlugInInfoHost* a = loaded.Info();
    const IDP_PlugInInfoHost* b = cached.Info();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(std::memcmp(&a->info, &b->info, offsetof(IDP_PlugInInfo, formats)), 0);
    ASSERT_EQ(a->formatList.size(), b->formatList.size());
    for (std::size_t i = 0; i < a->formatList.size(); ++i)
    {
        const IDP_FormatInfoS& x = a->formatList[i].format;
        const IDP_FormatInfoS& y = b->formatList[i].format;
        EXPECT_EQ(x.formatId, y.formatId);
        EXPECT_EQ(x.formatFlags, y.formatFlags);
        EXPECT_STREQ(x.description, y.description);
        EXPECT_STREQ(x.shortName, y.shortName);
        EXPECT_STREQ(x.secondName, y.secondName);
        EXPECT_EQ(x.color, y.color);
        EXPECT_EQ(x.value, y.value);
        std::size_t listBytes = 0;
        while (x.extensions[listBytes])
            listBytes += std::strlen(x.extensions + listBytes) + 1;
        EXPECT_EQ(std::memcmp(x.extensions, y.extensions, listBytes + 1), 0);
        // An empty label comes back as none.
        if (*x.label)
        {
            EXPECT_STREQ(x.label, y.label);
        }
        else
        {
            EXPECT_EQ(y.label, nullptr);
        }
        ASSERT_EQ(a->formatList[i].metadataKindCount, b->formatList[i].metadataKindCount);
        if (a->formatList[i].metadataKindCount)
        {
            EXPECT_EQ(std::memcmp(a->formatList[i].metadataKinds, b->formatList[i].metadataKinds,
                                  16 * a->formatList[i].metadataKindCount),
                      0);
        }
    }
}

TEST_F(PlugInTest, aStaleOrDamagedCacheRecordIsIgnored)
{
    CSettingsKey key(HKEY_CURRENT_USER, u"Software\\Vor Systems\\PlugIns\\V2\\Cache\\ID");
    ID_PlugIn source;
    Describe(source, PlugInFile("decoder_full"));
    source.orderValue = 77;
    ASSERT_EQ(source.Load(), PLUGIN_LOADED);
    ASSERT_TRUE(source.SaveInfoToCache(key));
    const std::vector<BYTE> good = Stored(key, source);

    struct Case
    {
        const char* what;
        std::function<void(std::vector<BYTE>&, ID_PlugIn&)> change;
        bool orderTaken;
    };
    const Case cases[] = {
        {"another file size", [](std::vector<BYTE>&, ID_PlugIn& p) { p.fileSize = 1; }, true},
        {"another write time", [](std::vector<BYTE>&, ID_PlugIn& p) { p.fileTime.dwHighDateTime = 9; }, true},
        {"an encoder's record version", [](std::vector<BYTE>& b, ID_PlugIn&) { b[2 + 16] = 100; }, true},
        {"a chunk longer than the bytes left", [](std::vector<BYTE>& b, ID_PlugIn&) { b.resize(b.size() - 3); },
         true},
        {"a header longer than the value", [](std::vector<BYTE>& b, ID_PlugIn&) { b.resize(10); }, false},
        {"a format without its label's end",
         [](std::vector<BYTE>& b, ID_PlugIn&) {
             // The last format chunk ends with the label, the kind count (0);
             // cut it before the label's NUL and fix its length word.
             std::size_t at = 2 + 18 + 2 + 56;
             std::size_t first = b[at] | (b[at + 1] << 8);
             at += 2 + first;
             b.resize(b.size() - 5);
             std::size_t n = b.size() - at - 2;
             b[at] = static_cast<BYTE>(n & 0xFF);
             b[at + 1] = static_cast<BYTE>(n >> 8);
         },
         true},
    };
    for (const Case& c : cases)
    {
        std::vector<BYTE> bytes = good;
        ID_PlugIn p;
        Describe(p, PlugInFile("decoder_full"));
        c.change(bytes, p);
        Store(key, p, bytes);
        EXPECT_FALSE(p.LoadInfoFromCache(key)) << c.what;
        EXPECT_EQ(p.Info(), nullptr) << c.what;
        EXPECT_EQ(p.orderValue, c.orderTaken ? 77 : 0x8000) << c.what;
    }
    ID_PlugIn none;
    Point(none, dir + "/never-cached.lpx");
    EXPECT_FALSE(none.LoadInfoFromCache(key));
}

TEST_F(PlugInTest, aLibraryWithoutTheRequiredEntriesIsCachedWithoutInformation)
{
    CSettingsKey key(HKEY_CURRENT_USER, u"Software\\Vor Systems\\PlugIns\\V2\\Cache\\ID");
    ID_PlugIn p;
    Describe(p, PlugInFile("missing_entry"));
    ASSERT_EQ(p.Load(), PLUGIN_MISSING_ENTRY);
    ASSERT_TRUE(p.SaveInfoToCache(key));
    EXPECT_EQ(Stored(key, p).size(), 20u);
    ID_PlugIn again;
    Describe(again, PlugInFile("missing_entry"));
    EXPECT_TRUE(again.LoadInfoFromCache(key));
    EXPECT_EQ(again.Info(), nullptr);
    EXPECT_EQ(again.flags.load() & PIF_INFO, 0);
}

TEST_F(PlugInTest, aDisabledFlagSurvivesThroughTheCache)
{
    CSettingsKey key(HKEY_CURRENT_USER, u"Software\\Vor Systems\\PlugIns\\V2\\Cache\\ID");
    ID_PlugIn p;
    Describe(p, PlugInFile("decoder_full"));
    ASSERT_EQ(p.Load(), PLUGIN_LOADED);
    p.flags.fetch_and(static_cast<WORD>(~PIF_USABLE));
    ASSERT_TRUE(p.SaveInfoToCache(key));
    ID_PlugIn again;
    Describe(again, PlugInFile("decoder_full"));
    ASSERT_TRUE(again.LoadInfoFromCache(key));
    EXPECT_EQ(again.flags.load() & PIF_USABLE, 0);
    DecodeResult out{};
    EXPECT_EQ(again.PageDecode(nullptr, nullptr, &out), IDP_UNUSABLE);
    EXPECT_EQ(again.module, nullptr);
}

TEST_F(PlugInTest, anEncoderCacheRecordKeepsItsFormatsByteForByte)
{
    CSettingsKey key(HKEY_CURRENT_USER, u"Software\\Vor Systems\\PlugIns\\V2\\Cache\\IE");
    IE_PlugIn loaded;
    Describe(loaded, PlugInFile("encoder_narrow"));
    ASSERT_EQ(loaded.Load(), PLUGIN_LOADED);
    ASSERT_TRUE(loaded.SaveInfoToCache(key));
    IE_PlugIn cached;
    Describe(cached, PlugInFile("encoder_narrow"));
    ASSERT_TRUE(cached.LoadInfoFromCache(key));
    ASSERT_NE(cached.Info(), nullptr);
    ASSERT_EQ(cached.Info()->formatList.size(), loaded.Info()->formatList.size());
    EXPECT_EQ(std::memcmp(cached.Info()->formatList.data(), loaded.Info()->formatList.data(),
                          sizeof(IEP_FormatInfoS) * loaded.Info()->formatList.size()),
              0);
    EXPECT_EQ(std::memcmp(&cached.Info()->info, &loaded.Info()->info, offsetof(IEP_PlugInInfo, formats)), 0);
    // A decoder does not take an encoder's record (version 100).
    ID_PlugIn asDecoder;
    Describe(asDecoder, PlugInFile("encoder_narrow"));
    EXPECT_FALSE(asDecoder.LoadInfoFromCache(key));
}

} // namespace cache_test
