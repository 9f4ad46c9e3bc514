#include "PlugInTestSupport.h"

#include <cstring>

namespace load_test {

using namespace plugintest;

namespace
{
IDP_OpenRecord FileSource(const std::u16string& path)
{
    IDP_OpenRecord r{};
    r.name = path.c_str();
    return r;
}
} // namespace

TEST_F(PlugInTest, loadGivesEachResultForItsKindOfLibrary)
{
    struct Case
    {
        std::string file;
        int expected;
    };
    const Case cases[] = {
        {PlugInFile("decoder_full"), PLUGIN_LOADED},
        {dir + "/missing.lpx", PLUGIN_LOAD_FAILED},
        {PlugInFile("missing_entry"), PLUGIN_MISSING_ENTRY},
        {PlugInFile("init_fails"), PLUGIN_INIT_FAILED},
        {PlugInFile("info_fails"), PLUGIN_INFO_FAILED},
    };
    for (const Case& c : cases)
    {
        ID_PlugIn p;
        Point(p, c.file);
        EXPECT_EQ(p.Load(), c.expected) << c.file;
        // Only a successful load keeps the library; every failure leaves the
        // plug-in usable so that the next call tries again.
        EXPECT_EQ(p.module != nullptr, c.expected == PLUGIN_LOADED) << c.file;
        EXPECT_EQ(p.loaded.load() != 0, c.expected == PLUGIN_LOADED) << c.file;
        EXPECT_TRUE(p.flags.load() & PIF_USABLE) << c.file;
        EXPECT_EQ(p.BoundEntry(ID_PlugIn::Init) != nullptr, c.expected == PLUGIN_LOADED) << c.file;
    }
    bool sawFailure = false;
    for (const std::string& line : trace)
        sawFailure |= line.rfind("PIM: LoadLibrary failed on missing.lpx : ", 0) == 0;
    EXPECT_TRUE(sawFailure);
}

TEST_F(PlugInTest, aFailedInitIsTriedAgainByTheNextCall)
{
    Controls c(PlugInFile("init_fails"));
    auto inits = c.Get<int (*)()>("TestInitCount");
    int before = inits();
    ID_PlugIn p;
    Point(p, PlugInFile("init_fails"));
    IDP_ImageInfo info{};
    EXPECT_EQ(p.GetImageInfo(nullptr, &info), IDP_UNUSABLE);
    EXPECT_EQ(p.GetImageInfo(nullptr, &info), IDP_UNUSABLE);
    EXPECT_EQ(inits() - before, 2);
    EXPECT_TRUE(p.flags.load() & PIF_USABLE);
}

TEST_F(PlugInTest, aLoadedDecoderKeepsACopyOfItsFormatsAndTheirMetadataKinds)
{
    ID_PlugIn p;
    Point(p, PlugInFile("decoder_full"));
    ASSERT_EQ(p.Load(), PLUGIN_LOADED);
    const IDP_PlugInInfoHost* info = p.Info();
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->info.name, "Test decoder");
    EXPECT_EQ(info->info.iconIndex, 3);
    ASSERT_EQ(info->formatList.size(), 2u);
    const IDP_FormatInfoS& f = info->formatList[0].format;
    EXPECT_EQ(f.formatId, 0x545354u);
    EXPECT_EQ(std::memcmp(f.extensions, "tst\0test\0", 10), 0);
    EXPECT_STREQ(f.label, "label");
    EXPECT_EQ(info->formatList[0].metadataKindCount, 2);
    EXPECT_EQ(info->formatList[0].metadataKinds[0].data1, 0x11111111u);
    // A null label becomes an empty copy; a format without kinds has none.
    EXPECT_STREQ(info->formatList[1].format.label, "");
    EXPECT_EQ(info->formatList[1].metadataKinds, nullptr);
    // The copy is the host's: its strings are not the plug-in's.
    const IDP_PlugInInfo* theirs = nullptr;
    ASSERT_EQ(p.GetPlugInInfo(&theirs, false), 0);
    EXPECT_NE(f.extensions, theirs->formats[0].extensions);
    EXPECT_EQ(p.flags.load() & (PIF_INFO | PIF_USABLE), PIF_INFO | PIF_USABLE);
}

TEST_F(PlugInTest, aDecoderWithoutInformationLoadsWithNone)
{
    ID_PlugIn p;
    Point(p, PlugInFile("decoder_narrow"));
    EXPECT_EQ(p.Load(), PLUGIN_LOADED);
    EXPECT_EQ(p.Info(), nullptr);
}

TEST_F(PlugInTest, theWideOpenEntryIsPreferredAndTheNarrowOneGetsUtf8)
{
    std::u16string path = win32::Utf8ToUtf16(dir) + u"/\u00e9t\u00e9 \u65e5\u672c.tst";
    {
        Controls c(PlugInFile("decoder_full"));
        c.Reset();
        ID_PlugIn p;
        Point(p, PlugInFile("decoder_full"));
        IDP_OpenRecord r = FileSource(path);
        LPX_HANDLE h = nullptr;
        ASSERT_EQ(p.OpenImage(&r, &h), 0);
        EXPECT_EQ(c.Counter(TEST_COUNT_OPEN_W), 1);
        EXPECT_EQ(c.Counter(TEST_COUNT_OPEN_A), 0);
        EXPECT_EQ(p.CloseImage(h), 0);
    }
    {
        Controls c(PlugInFile("decoder_narrow"));
        ID_PlugIn p;
        Point(p, PlugInFile("decoder_narrow"));
        IDP_OpenRecord r = FileSource(path);
        LPX_HANDLE h = nullptr;
        ASSERT_EQ(p.OpenImage(&r, &h), 0);
        EXPECT_EQ(c.LastName(), win32::Utf16ToUtf8(path));
        IDP_ColorProfileRecord profile{0, path.c_str(), 0};
        EXPECT_EQ(p.GetColorProfile(h, &profile), 0);
        EXPECT_EQ(std::string(c.Get<const char* (*)()>("TestLastProfile")()), win32::Utf16ToUtf8(path));
        // A missing optional entry answers -1 before anything else.
        EXPECT_EQ(p.IsAutoRotated(h), -1);
        EXPECT_EQ(p.PageDecodeStart(h, nullptr, nullptr), IDP_MISSING);
    }
}

TEST_F(PlugInTest, optionalEntriesAnswerWithoutLoadingTheDecoder)
{
    ID_PlugIn p;
    Point(p, PlugInFile("decoder_full"));
    int a = 0, b = 0;
    EXPECT_EQ(p.IsAutoRotated(nullptr), -1);
    EXPECT_EQ(p.GetRAWRotateInfo(nullptr, &a, &b), -1);
    EXPECT_EQ(p.module, nullptr);
}

TEST_F(PlugInTest, anUnusableDecoderIsRefusedWithoutLoadingAndStillForgetsClosedHandles)
{
    CQuarantine q;
    SetPlugInQuarantine(&q);
    ID_PlugIn p;
    Point(p, PlugInFile("decoder_full"));
    std::u16string path = win32::Utf8ToUtf16(dir) + u"/a.tst";
    IDP_OpenRecord r = FileSource(path);
    LPX_HANDLE h = nullptr;
    ASSERT_EQ(p.OpenImage(&r, &h), 0);
    EXPECT_EQ(q.HandleCount(), 1);
    p.flags.fetch_and(static_cast<WORD>(~PIF_USABLE));
    p.Unload();
    EXPECT_EQ(p.CloseImage(h), IDP_UNUSABLE);
    EXPECT_EQ(q.HandleCount(), 0);
    DecodeResult result{};
    EXPECT_EQ(p.PageDecode(h, nullptr, &result), IDP_UNUSABLE);
    EXPECT_EQ(p.module, nullptr);
    std::free(h);
}

TEST_F(PlugInTest, theStartRecordOfAStepwiseDecodeIsTheFullPaletteRecord)
{
    ID_PlugIn p;
    Point(p, PlugInFile("decoder_full"));
    DecodeRequest request{};
    request.width = 40;
    request.height = 30;
    DecodeStartInfo start;
    std::memset(&start, 0, sizeof start);
    ASSERT_EQ(p.PageDecodeStart(nullptr, &request, &start), 0);
    EXPECT_EQ(start.width, 40);
    EXPECT_EQ(start.height, 30);
    // The decoder wrote the last palette entry, at the record's very end.
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&start)[1060 - 2], 0xAB);
}

TEST_F(PlugInTest, twoThreadsCallingFirstLoadThePlugInOnce)
{
    Controls c(PlugInFile("decoder_full"));
    c.Reset();
    for (int round = 0; round < 20; ++round)
    {
        ID_PlugIn p;
        Point(p, PlugInFile("decoder_full"));
        std::atomic<int> ready{0};
        int32_t results[2] = {-1, -1};
        auto worker = [&](int i) {
            ++ready;
            while (ready.load() < 2)
            {
            }
            IDP_ImageInfo info{};
            results[i] = p.GetImageInfo(nullptr, &info);
        };
        std::thread a(worker, 0), b(worker, 1);
        a.join();
        b.join();
        EXPECT_EQ(results[0], 0);
        EXPECT_EQ(results[1], 0);
    }
    EXPECT_EQ(c.Counter(TEST_COUNT_INIT), 20);
}

TEST_F(PlugInTest, anUnloadWaitsForTheThreadStillInsideThePlugIn)
{
    Controls c(PlugInFile("decoder_full"));
    c.Reset();
    ID_PlugIn p;
    Point(p, PlugInFile("decoder_full"));
    c.SetFault(TEST_AT_DECODE, TEST_FAULT_BLOCK);
    int32_t result = -1;
    std::thread inside([&] {
        DecodeResult r{};
        result = p.PageDecode(nullptr, nullptr, &r);
    });
    while (c.Counter(TEST_COUNT_ENTERED) == 0)
    {
    }
    p.Unload();
    EXPECT_NE(p.module, nullptr);
    EXPECT_EQ(c.Counter(TEST_COUNT_FREE), 0);
    EXPECT_EQ(p.loaded.load(), 0);
    c.Release();
    inside.join();
    EXPECT_EQ(result, 0);
    // The last call out finished the unload.
    EXPECT_EQ(p.module, nullptr);
    EXPECT_EQ(c.Counter(TEST_COUNT_FREE), 1);
}

TEST_F(PlugInTest, unloadCallsFreeAndTracesTheFileName)
{
    Controls c(PlugInFile("decoder_full"));
    c.Reset();
    ID_PlugIn p;
    Point(p, PlugInFile("decoder_full"));
    ASSERT_EQ(p.Load(), PLUGIN_LOADED);
    p.Unload();
    EXPECT_EQ(c.Counter(TEST_COUNT_FREE), 1);
    EXPECT_EQ(p.module, nullptr);
    EXPECT_EQ(p.BoundEntry(ID_PlugIn::PageDecodeEntry), nullptr);
    ASSERT_GE(trace.size(), 2u);
    EXPECT_EQ(trace.front(), "PIM: Loading decoder_full.lpx\n");
    EXPECT_EQ(trace.back(), "PIM: Unloading decoder_full.lpx\n");
}

TEST_F(PlugInTest, theOrderOfPlugInsComparesFileNamesWithoutCase)
{
    ID_PlugIn a, b, c;
    Point(a, "/x/Alpha.lpx");
    Point(b, "/y/alpha.LPX");
    Point(c, "/x/beta.lpx");
    EXPECT_TRUE(PlugInSame(a, b));
    EXPECT_FALSE(PlugInOrderLess(a, b));
    EXPECT_TRUE(PlugInOrderLess(b, c));
    c.orderValue = 1;
    EXPECT_TRUE(PlugInOrderLess(c, a));
    EXPECT_FALSE(PlugInSame(a, c));
}

TEST_F(PlugInTest, aNarrowEncoderGetsItsPathAndTextsInUtf8)
{
    Controls c(PlugInFile("encoder_narrow"));
    IE_PlugIn e;
    Point(e, PlugInFile("encoder_narrow"));
    std::u16string path = win32::Utf8ToUtf16(dir) + u"/\u00e9t\u00e9.tst";
    IEP_FileRecord file{0, 0x545354, path.c_str()};
    IEP_ImageRecord image{};
    image.text1 = u"T\u00eftre";
    image.text2 = nullptr;
    IEP_TwoValues values{0, 1};
    ASSERT_EQ(e.ImageEncode(&file, nullptr, &values, &image, nullptr), 0);
    auto seen = c.Get<const char* (*)(int)>("TestSeen");
    EXPECT_EQ(std::string(seen(0)), win32::Utf16ToUtf8(path));
    EXPECT_EQ(std::string(seen(1)), "T\xc3\xaftre");
    EXPECT_EQ(std::string(seen(2)), "(null)");
    ASSERT_NE(e.Info(), nullptr);
    ASSERT_EQ(e.Info()->formatList.size(), 1u);
    EXPECT_STREQ(e.Info()->formatList[0].extension, "tst");
    MD_GUID kind{};
    EXPECT_FALSE(e.SupportsMetadataKind(0x545354, kind));
    uint32_t size = 0;
    BYTE* block = e.GetDefaultEncodeParamsBlock(0x545354, &size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(size, 12u);
    uint32_t first = 0;
    std::memcpy(&first, block, 4);
    EXPECT_EQ(first, 12u);
    delete[] block;
    EXPECT_EQ(e.ImageEncodeStart(1, &file, &values, nullptr), IEP_MISSING);
}

TEST_F(PlugInTest, aLibraryThatIsNotAnEncoderIsRefusedAsOne)
{
    IE_PlugIn e;
    Point(e, PlugInFile("decoder_full"));
    EXPECT_EQ(e.Load(), PLUGIN_MISSING_ENTRY);
    IEP_TwoValues values{0, 1};
    EXPECT_EQ(e.ImageEncode(nullptr, nullptr, &values, nullptr, nullptr), IEP_UNUSABLE);
}

TEST_F(PlugInTest, anEncoderWithoutAnInformationRecordDoesNotLoad)
{
    // Unlike a decoder, an encoder must describe its formats.
    IE_PlugIn e;
    Point(e, PlugInFile("encoder_noinfo"));
    EXPECT_EQ(e.Load(), PLUGIN_INFO_FAILED);
    EXPECT_EQ(e.module, nullptr);
    EXPECT_TRUE(e.flags.load() & PIF_USABLE);
    ID_PlugIn d;
    Point(d, PlugInFile("decoder_narrow"));
    EXPECT_EQ(d.Load(), PLUGIN_LOADED);
}

} // namespace load_test
