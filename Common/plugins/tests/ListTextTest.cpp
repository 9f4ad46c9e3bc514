#include "PlugInTestSupport.h"
#include "Platform/windows/Gdi.h"

#include <memory>

namespace list_text_test {

using namespace plugintest;

TEST_F(PlugInTest, theListPagesShowNameFormatsAndFolder)
{
    ID_PlugIn p;
    Point(p, PlugInFile("decoder_full"));
    ASSERT_EQ(p.Load(), PLUGIN_LOADED);
    struct Case
    {
        int column;
        int capacity;
        std::u16string expected;
    };
    std::u16string folder = win32::Utf8ToUtf16(LUMIO_TEST_PLUGIN_DIR);
    const Case cases[] = {
        {0, 64, u"decoder_full.lpx"},
        {2, 64, u"Test decoder"},
        {3, 64, u"TST TS2"},
        // "TST" fits in 4 places with its NUL; " TS2" no longer does.
        {3, 5, u"TST"},
        {4, 1024, folder},
        {1, 64, u"untouched"},
        {5, 64, u"untouched"},
    };
    for (const Case& c : cases)
    {
        WCHAR buffer[1024];
        std::u16string before = u"untouched";
        std::copy(before.begin(), before.end(), buffer);
        buffer[before.size()] = 0;
        p.GetListText(c.column, buffer, c.capacity);
        EXPECT_EQ(std::u16string(buffer), c.expected) << "column " << c.column << " capacity " << c.capacity;
    }
}

TEST_F(PlugInTest, aVersionComesFromTheOptionalEntryOrIsMissing)
{
    struct Case
    {
        const char* file;
        bool present;
    };
    const Case cases[] = {{"decoder_full", true}, {"decoder_narrow", false}, {"init_fails", false}};
    for (const Case& c : cases)
    {
        ID_PlugIn p;
        Point(p, PlugInFile(c.file));
        LPX_VersionInfo v;
        EXPECT_EQ(p.GetVersion(v), c.present) << c.file;
        if (c.present)
        {
            EXPECT_EQ(v.major, 12);
            EXPECT_EQ(v.minor, 3);
            EXPECT_EQ(v.build, 45);
            EXPECT_EQ(v.revision, 6);
        }
        else
            EXPECT_EQ(v.major + v.minor + v.build + v.revision, 0) << c.file;
    }
}

TEST_F(PlugInTest, refreshingFetchesTheInformationAfresh)
{
    Controls c(PlugInFile("decoder_full"));
    c.Reset();
    ID_PlugIn p;
    Point(p, PlugInFile("decoder_full"));
    ASSERT_TRUE(p.RefreshInfo());
    EXPECT_NE(p.Info(), nullptr);
    ID_PlugIn broken;
    Point(broken, PlugInFile("info_fails"));
    EXPECT_FALSE(broken.RefreshInfo());
}

TEST_F(PlugInTest, faultsWhileFetchingInformationOrFreeingAreCaught)
{
    Controls c(PlugInFile("decoder_full"));
    c.Reset();
    c.SetFault(TEST_AT_GETINFO, TEST_FAULT_NULL);
    c.SetErrorHandlerFlags(0);
    {
        ID_PlugIn p;
        Point(p, PlugInFile("decoder_full"));
        EXPECT_EQ(p.Load(), PLUGIN_INFO_FAILED);
        EXPECT_EQ(p.module, nullptr);
        EXPECT_EQ(c.Counter(TEST_COUNT_ERRORHANDLER), 1);
    }
    c.Reset();
    c.SetFault(TEST_AT_FREE, TEST_FAULT_DIVIDE);
    c.SetErrorHandlerFlags(FAULT_DISABLE);
    {
        ID_PlugIn p;
        Point(p, PlugInFile("decoder_full"));
        ASSERT_EQ(p.Load(), PLUGIN_LOADED);
        p.Unload();
        EXPECT_EQ(p.module, nullptr);
        EXPECT_EQ(c.Counter(TEST_COUNT_FREE), 1);
        EXPECT_EQ(p.flags.load() & PIF_USABLE, 0);
    }
}

TEST_F(PlugInTest, anIconComesFromThePlugInsPngAtItsIconIndex)
{
    struct Case
    {
        const char* file;
        BOOL large;
        bool present;
        LONG side;
    };
    const Case cases[] = {
        {"decoder_full", TRUE, true, 32},
        {"decoder_full", FALSE, true, 16},
        {"encoder_narrow", TRUE, false, 0}, // no icon entry
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<PlugIn> p;
        if (std::string(c.file).rfind("decoder", 0) == 0)
            p = std::make_unique<ID_PlugIn>();
        else
            p = std::make_unique<IE_PlugIn>();
        Point(*p, PlugInFile(c.file));
        // Without an information record there is no icon, and nothing loads.
        EXPECT_EQ(p->GetIcon(c.large), nullptr);
        EXPECT_EQ(p->module, nullptr);
        ASSERT_EQ(p->Load(), PLUGIN_LOADED);
        HICON icon = p->GetIcon(c.large);
        EXPECT_EQ(icon != nullptr, c.present) << c.file;
        if (!icon)
            continue;
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(icon, &info));
        BITMAP bm{};
        ASSERT_NE(GetObjectW(info.hbmColor, sizeof bm, &bm), 0);
        EXPECT_EQ(bm.bmWidth, c.side);
        EXPECT_EQ(bm.bmHeight, c.side);
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        DestroyIcon(icon);
    }
}

} // namespace list_text_test
