#include "ManagerTestSupport.h"

#include "Platform/windows/Resource.h"
#include "Platform/windows/ResourceSource.h"

#include <atomic>
#include <barrier>
#include <cstring>
#include <thread>

namespace lookup_test {

using namespace plugintest;

namespace
{
std::u16string Chars(const WCHAR* buffer, int count)
{
    return std::u16string(buffer, buffer + count);
}

IDP_OpenRecord FileSource(const std::u16string& path)
{
    IDP_OpenRecord r{};
    r.name = path.c_str();
    return r;
}

// The language resources of the program, compiled from their source.
HINSTANCE LoadTexts(const std::string& into)
{
    std::string error;
    std::vector<BYTE> bytes =
        win::CompileResourceFile(std::string(LUMIO_SOURCE_DIR) + "/Resources/1033/PlugIns.lrc", error);
    EXPECT_TRUE(error.empty()) << error;
    std::string file = into + "/PlugIns.lrs";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return win::LoadResourceModule(file);
}
} // namespace

TEST_F(ManagerTest, theDecoderFilterOfOneBitmapFormatIsTheDialogsFilterList)
{
    Install(folder, Variant("bmp"), "ID_Bmp.lpx");
    CPlugInManager pm;
    Start(pm);
    WCHAR buffer[200];
    int n = pm.BuildDecoderFilter(nullptr, buffer, 200, true);
    const std::u16string expected(u"BMP Windows Bitmap (*.BMP;*.DIB)\0*.BMP;*.DIB\0\0", 46);
    EXPECT_EQ(n, 45);
    EXPECT_EQ(Chars(buffer, n + 1), expected);

    HINSTANCE texts = LoadTexts(root);
    ASSERT_NE(texts, nullptr);
    WCHAR title[81];
    LoadStringW(texts, 6766, title, 81);
    n = pm.BuildDecoderFilter(texts, buffer, 200, false);
    EXPECT_EQ(Chars(buffer, n + 1), std::u16string(title) + std::u16string(u"\0*.BMP;*.DIB\0\0", 14));
    win::FreeResourceModule(texts);
}

TEST_F(ManagerTest, decoderFiltersAreSortedByShortNameAndNeverOverrunTheBuffer)
{
    Install(folder, Variant("tiff"), "ID_A.lpx");
    Install(folder, Variant("bmp"), "ID_B.lpx");
    Install(folder, Variant("pcx"), "ID_C.lpx");
    CPlugInManager pm;
    Start(pm);
    WCHAR full[400];
    int n = pm.BuildDecoderFilter(nullptr, full, 400, true);
    std::vector<std::u16string> strings;
    for (int at = 0; at < n; at += static_cast<int>(strings.back().size()) + 1)
        strings.emplace_back(full + at);
    ASSERT_EQ(strings.size(), 6u);
    EXPECT_EQ(strings[0].substr(0, 4), u"BMP ");
    EXPECT_EQ(strings[2], u"PCX Paintbrush (*.pcx)");
    EXPECT_EQ(strings[4], u"TIFF Tagged Image File (*.tif;*.tiff)");
    EXPECT_EQ(strings[5], u"*.tif;*.tiff");

    // Each capacity shorter than the whole keeps whole pairs and both NULs.
    for (int capacity = 1; capacity < n + 1; ++capacity)
    {
        std::vector<WCHAR> small(capacity + 8, u'#');
        int m = pm.BuildDecoderFilter(nullptr, small.data(), capacity, true);
        ASSERT_LT(m, capacity) << capacity;
        EXPECT_EQ(small[capacity], u'#') << capacity;
        EXPECT_EQ(small[m], 0) << capacity;
        EXPECT_EQ(Chars(small.data(), m), Chars(full, m)) << capacity;
        if (m > 0)
        {
            EXPECT_EQ(small[m - 1], 0) << capacity;
        }
    }
}

TEST_F(ManagerTest, aTiffExtensionGoesToTheRawDecoderFirst)
{
    Install(folder, Variant("tiff"), "ID_Tiff.lpx");
    Install(folder, Variant("raw"), "ID_Sensor.lpx");
    Install(folder, Variant("bmp"), "ID_Bmp.lpx");
    const std::string raw = root + "/camera.TIF", plain = root + "/scan.tiff", bitmap = root + "/x.bmp";
    WriteFile(raw, "RAW data");
    WriteFile(plain, "II*\0 tiff");
    WriteFile(bitmap, "BM bits");
    CPlugInManager pm;
    Start(pm);
    ID_PlugIn* tiffDecoder = pm.FindDecoderForExtension(u"tif", nullptr);
    ID_PlugIn* bmpDecoder = pm.FindDecoderForExtension(u"bmp", nullptr);
    ASSERT_NE(tiffDecoder, nullptr);

    struct Case
    {
        std::string path;
        ID_PlugIn* preferred;
        const char16_t* opener; // null: nobody opens it
    };
    const Case cases[] = {
        {raw, tiffDecoder, u"ID_Sensor.lpx"},
        {raw, nullptr, u"ID_Sensor.lpx"},
        {plain, tiffDecoder, u"ID_Tiff.lpx"},
        {plain, bmpDecoder, u"ID_Tiff.lpx"},
        {bitmap, tiffDecoder, u"ID_Bmp.lpx"}, // the preferred decoder refuses it
        {bitmap, nullptr, u"ID_Bmp.lpx"},
        {root + "/missing.tif", nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        std::u16string path = U(c.path);
        IDP_OpenRecord source = FileSource(path);
        LPX_HANDLE image = reinterpret_cast<LPX_HANDLE>(1);
        ID_PlugIn* opener = pm.FindDecoderForFile(&source, c.preferred, &image, true);
        if (!c.opener)
        {
            EXPECT_EQ(opener, nullptr) << c.path;
            EXPECT_EQ(image, nullptr) << c.path;
            continue;
        }
        ASSERT_NE(opener, nullptr) << c.path;
        EXPECT_EQ(opener->FileName(), c.opener) << c.path;
        EXPECT_NE(image, nullptr) << c.path;
        opener->CloseImage(image);
    }
}

TEST_F(ManagerTest, fileWithAnUnknownExtensionReachesTheStandardDecoderOnlyWhenAllowed)
{
    Install(folder, Variant("bmp"), "IDE_VorStd.lpx");
    Install(folder, Variant("tiff"), "ID_Tiff.lpx");
    const std::string odd = root + "/picture.odd";
    WriteFile(odd, "BM");
    CPlugInManager pm;
    Start(pm);
    ASSERT_EQ(pm.LoadPlugInByFileName(STANDARD_DECODER_FILE), 0);
    std::u16string path = U(odd);
    IDP_OpenRecord source = FileSource(path);

    pm.SetIgnoreFileExtension(false);
    EXPECT_EQ(pm.FindDecoderForFile(&source, nullptr, nullptr, true), nullptr);
    pm.SetIgnoreFileExtension(true);
    ID_PlugIn* opener = pm.FindDecoderForFile(&source, nullptr, nullptr, true);
    ASSERT_NE(opener, nullptr);
    EXPECT_EQ(opener->FileName(), u"IDE_VorStd.lpx");
    // A folder is not tried.
    std::u16string dir = U(root + "/folder.odd");
    std::filesystem::create_directories(N(dir));
    IDP_OpenRecord folderSource = FileSource(dir);
    EXPECT_EQ(pm.FindDecoderForFile(&folderSource, nullptr, nullptr, true), nullptr);
    pm.SetIgnoreFileExtension(false);

    // A source without a name is offered to every loaded decoder.
    IDP_OpenRecord memory{};
    memory.flags = IDP_OPEN_NOT_A_FILE;
    memory.data = "BM in memory";
    memory.size = 12;
    opener = pm.FindDecoderForFile(&memory, nullptr, nullptr, false);
    ASSERT_NE(opener, nullptr);
    EXPECT_EQ(opener->FileName(), u"IDE_VorStd.lpx");
    memory.data = "II* in memory";
    EXPECT_EQ(pm.FindDecoderForFile(&memory, nullptr, nullptr, false), nullptr); // the tiff decoder is not loaded
}

TEST_F(ManagerTest, decoderFormatLookupsAnswerFromTheRecords)
{
    Install(folder, Variant("tiff"), "ID_Tiff.lpx");
    CPlugInManager pm;
    Start(pm);
    WCHAR name[64];
    EXPECT_TRUE(pm.GetDecoderFormatName(0x46464954u, name, 64, true));
    EXPECT_EQ(std::u16string(name), u"Tagged Image File");
    EXPECT_TRUE(pm.GetDecoderFormatName(0x46464954u, name, 64, false));
    EXPECT_EQ(std::u16string(name), u"TIFF");
    EXPECT_FALSE(pm.GetDecoderFormatName(0x1234u, name, 64, false));
    EXPECT_EQ(pm.GetDecoderFormatColor(0x46464954u), 0x123456);
    EXPECT_EQ(pm.GetDecoderFormatColor(0x1234u), -1);
    EXPECT_EQ(pm.CanDecodeFile(u"/x/y.TIFF"), 0x46464954u);
    EXPECT_EQ(pm.CanDecodeFile(u"/x.tif/noextension"), NO_FORMAT_ID);
    EXPECT_EQ(pm.CanDecodeFile(u"/x/y.png"), NO_FORMAT_ID);
    EXPECT_TRUE(pm.CanDecodeExtensionOf(u"a.Tif"));
    EXPECT_FALSE(pm.CanDecodeExtensionOf(u"tif"));
    int index = 5;
    EXPECT_EQ(pm.FindDecoderForExtension(u"png", &index), nullptr);
    EXPECT_EQ(index, -1);
    index = 5;
    EXPECT_EQ(pm.FindDecoderPlugIn(0x1234u, &index), nullptr);
    EXPECT_EQ(index, 5);
    // None of these loaded anything.
    EXPECT_TRUE(Loaded().empty() || pm.decoderTable.GetAt(0)->module == nullptr);
    EXPECT_EQ(pm.decoderTable.GetAt(0)->module, nullptr);
}

TEST_F(ManagerTest, encoderLookupsChooseByFormatAndExtension)
{
    Install(folder, Variant("pcx"), "IDE_Pcx.lpx");
    Install(folder, Variant("tiff_encoder"), "IE_Tiff.lpx");
    Install(folder, Variant("qoi_encoder"), "IE_Qoi.lpx");
    Install(folder, Variant("dng"), "IE_NegFile.lpx");
    Install(folder, Variant("raw"), "ID_Sensor.lpx");
    CPlugInManager pm;
    Start(pm);
    struct Case
    {
        const char16_t* extension;
        const char16_t* file; // null: none
    };
    const Case cases[] = {
        {u"tiff", u"IE_Tiff.lpx"}, {u"TIF", u"IE_Tiff.lpx"}, {u"pcx", u"IDE_Pcx.lpx"},
        {u"QOI", u"IE_Qoi.lpx"},   {u"dng", u"IE_NegFile.lpx"}, {u"xyz", nullptr},
    };
    for (const Case& c : cases)
    {
        int index = -1;
        IE_PlugIn* e = pm.FindEncodersForExtension(c.extension, &index);
        if (!c.file)
        {
            EXPECT_EQ(e, nullptr);
            continue;
        }
        ASSERT_NE(e, nullptr) << N(c.extension);
        EXPECT_EQ(e->FileName(), c.file);
        EXPECT_EQ(index, 0);
        EXPECT_EQ(e->loaded.load(), 1);
    }
    WCHAR ext[16];
    EXPECT_TRUE(pm.FindEncodersForFormatName(0x46464954u, ext, 16));
    EXPECT_EQ(std::u16string(ext), u"tif");

    EncoderTable offered, all;
    pm.GetEncoderPlugIns(offered, false);
    pm.GetEncoderPlugIns(all, true);
    EXPECT_EQ(all.GetCount(), 5);
    ASSERT_EQ(offered.GetCount(), 3);
    for (int i = 0; i < offered.GetCount(); ++i)
    {
        EXPECT_FALSE(IsRawDecoderPlugIn(offered.GetAt(i)));
        EXPECT_FALSE(IsNegFileEncoderPlugIn(offered.GetAt(i)));
    }

    // A disabled encoder: no longer chosen, but its extension is still told.
    pm.DisablePlugInsByFileName(u"IE_Tiff.lpx");
    EXPECT_EQ(pm.FindEncodersForExtension(u"tif", nullptr), nullptr);
    EXPECT_TRUE(pm.FindEncodersForFormatName(0x46464954u, ext, 16));
}

TEST_F(ManagerTest, theEncoderFilterLeavesOutNegativesAndRawFormatsUnlessAsked)
{
    Install(folder, Variant("pcx"), "IDE_Pcx.lpx");
    Install(folder, Variant("tiff_encoder"), "IE_Tiff.lpx");
    Install(folder, Variant("dng"), "IE_NegFile.lpx");
    Install(folder, Variant("raw"), "ID_Sensor.lpx");
    CPlugInManager pm;
    Start(pm);
    auto entries = [&](int flags, uint32_t selected, int& position) {
        WCHAR buffer[400];
        std::fill(std::begin(buffer), std::end(buffer), u'#');
        position = pm.BuildEncoderFilter(buffer, 400, selected, flags);
        std::vector<std::u16string> names;
        int at = 0;
        while (buffer[at])
        {
            std::u16string name(buffer + at);
            at += static_cast<int>(name.size()) + 1;
            std::u16string pattern(buffer + at);
            at += static_cast<int>(pattern.size()) + 1;
            names.push_back(name + u"|" + pattern);
        }
        return names;
    };
    int position = -1;
    auto plain = entries(0, 0x46464954u, position);
    EXPECT_EQ(plain, (std::vector<std::u16string>{u"PCX - Paintbrush|*.pcx", u"TIFF - Tagged Image File|*.tif"}));
    EXPECT_EQ(position, 2);
    auto withDng = entries(0x02, 0x474E44u, position);
    EXPECT_EQ(withDng.size(), 3u);
    EXPECT_EQ(withDng[0], u"DNG - Digital negative|*.dng");
    EXPECT_EQ(position, 1);
    auto withRaw = entries(0x06, 0x99u, position);
    EXPECT_EQ(withRaw.size(), 4u);
    EXPECT_EQ(withRaw[0], u"CR2 - Camera raw|*.cr2");
    EXPECT_EQ(position, 0);
}

TEST_F(ManagerTest, archiveDeviceCommandAndPaneLookups)
{
    Install(folder, Variant("kinds"), "XX_Kinds.lpx");
    CPlugInManager pm;
    Start(pm);
    int index = -1;
    AM_PlugIn* zip = pm.FindArchivePlugIn(u"zipx", &index);
    ASSERT_NE(zip, nullptr);
    EXPECT_EQ(index, 0);
    EXPECT_TRUE(pm.IsArchiveFile(u"/a/b.ZIP"));
    EXPECT_FALSE(pm.IsArchiveFile(u"/a.zip/b"));
    EXPECT_FALSE(pm.IsArchiveExtension(u"rar"));
    EXPECT_EQ(pm.GetArchiveFormatColor(u"/a/b.zip"), 0xABCDEF);
    EXPECT_EQ(pm.GetArchiveFormatColor(u"/a/b.rar"), -1);
    EXPECT_EQ(pm.GetArchiveFormatColor(u"/a/b"), 0);
    EXPECT_EQ(zip->module, nullptr);
    EXPECT_EQ(pm.FindArchivePlugInForFile("/x/y.zip"), zip);
    EXPECT_NE(zip->module, nullptr);
    EXPECT_EQ(pm.FindArchivePlugInForFile("/x/y"), nullptr);
    EXPECT_EQ(pm.FindArchivePlugInForFile("/x/y.rar"), nullptr);

    EXPECT_NE(pm.FindDevicePlugIn("Second camera", &index), nullptr);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(pm.FindDevicePlugIn("Third camera", &index), nullptr);
    EXPECT_NE(pm.FindCommandPlugIn(u"xx_kinds.lpx"), nullptr);
    EXPECT_NE(pm.FindPanePlugIn(u"XX_KINDS.LPX"), nullptr);
    EXPECT_EQ(pm.FindPanePlugIn(u"other.lpx"), nullptr);
    pm.DisablePlugInsByFileName(u"XX_Kinds.lpx");
    EXPECT_EQ(pm.FindPanePlugIn(u"XX_Kinds.lpx"), nullptr);
    EXPECT_FALSE(pm.IsArchiveFile(u"/a/b.zip"));
}

// A fresh load replaces a record read from the cache while lookups on other
// threads read it without the plug-in's lock: they see a whole record, and a
// pointer to the record taken before stays readable.
TEST_F(ManagerTest, lookupsOnOtherThreadsReadWholeRecordsWhileAFreshLoadReplacesThem)
{
    Install(folder, Variant("bmp"), "ID_Bmp.lpx");
    CPlugInManager pm;
    Start(pm);
    ID_PlugIn* decoder = pm.FindDecoderForExtension(u"bmp", nullptr);
    ASSERT_NE(decoder, nullptr);
    const IDP_PlugInInfoHost* before = decoder->Info();
    ASSERT_NE(before, nullptr);
    ASSERT_FALSE(before->formatList.empty());
    auto nameOf = [](const IDP_PlugInInfoHost* r) {
        return std::string(r->info.name, strnlen(r->info.name, sizeof r->info.name));
    };
    const std::string name = nameOf(before);
    const std::string shortName(before->formatList[0].format.shortName);
    const std::size_t formats = before->formatList.size();

    constexpr int kReaders = 4;
    std::atomic<bool> stop{false};
    std::atomic<int> found{0}, torn{0}, reading{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < kReaders; ++t)
        readers.emplace_back([&] {
            bool counted = false;
            while (!stop.load())
            {
                ID_PlugIn* p = pm.FindDecoderForExtension(u"bmp", nullptr);
                const IDP_PlugInInfoHost* record = p ? p->Info() : nullptr;
                if (!record)
                    continue; // between a refresh's drop and its load
                if (record->formatList.size() != formats || shortName != record->formatList[0].format.shortName)
                    ++torn;
                ++found;
                if (!counted)
                    ++reading;
                counted = true;
            }
        });
    // The refreshes begin once every reader is reading, not when the threads
    // happen to be scheduled: a fast refresh loop could otherwise end first.
    while (reading.load() < kReaders)
        std::this_thread::yield();
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(decoder->RefreshInfo()) << i;
    stop = true;
    for (std::thread& t : readers)
        t.join();
    EXPECT_GT(found.load(), 0);
    EXPECT_EQ(torn.load(), 0);
    EXPECT_NE(decoder->Info(), before) << "each load replaced the record";
    EXPECT_EQ(nameOf(before), name);
    EXPECT_EQ(before->formatList.size(), formats);
    EXPECT_EQ(nameOf(decoder->Info()), name);
}

namespace
{
// The file name of the decoder that opens the file, empty when none does.
std::u16string OpenerOf(CPlugInManager& pm, const std::string& path)
{
    const std::u16string name = U(path);
    IDP_OpenRecord source = FileSource(name);
    LPX_HANDLE image = nullptr;
    ID_PlugIn* opener = pm.FindDecoderForFile(&source, nullptr, &image, true);
    if (!opener)
        return {};
    opener->CloseImage(image);
    return opener->FileName();
}
} // namespace

// Which decoders list an extension is kept between lookups; a plug-in added
// by a rescan, one retired, one disabled and another manager each change the
// answer at the next lookup.
TEST_F(ManagerTest, lookupsByExtensionFollowDecodersAddedRetiredAndDisabled)
{
    const std::string bitmap = root + "/picture.bmp", brush = root + "/picture.PCX";
    WriteFile(bitmap, "BM bits");
    WriteFile(brush, "PX bits");
    {
        // Another manager on this thread first, whose decoder of bitmaps is another file.
        Install(folder, Variant("bmx"), "ID_Bmx.lpx");
        CPlugInManager other;
        Start(other, PLUGIN_DECODERS);
        EXPECT_EQ(OpenerOf(other, bitmap), u"ID_Bmx.lpx");
    }
    std::filesystem::remove(folder + "/ID_Bmx.lpx");
    Install(folder, Variant("bmp"), "ID_Bmp.lpx");
    CPlugInManager pm;
    Start(pm, PLUGIN_DECODERS);
    for (int again = 0; again < 2; ++again)
    {
        EXPECT_EQ(OpenerOf(pm, bitmap), u"ID_Bmp.lpx") << again;
        EXPECT_EQ(OpenerOf(pm, brush), u"") << again;
    }

    Install(folder, Variant("pcx"), "ID_Pcx.lpx");
    ASSERT_EQ(pm.ScanPlugIns(PLUGIN_DECODERS), 1);
    EXPECT_EQ(OpenerOf(pm, brush), u"ID_Pcx.lpx");
    EXPECT_EQ(OpenerOf(pm, bitmap), u"ID_Bmp.lpx");

    ASSERT_TRUE(pm.RetirePlugInFile(PLUGIN_DECODERS, u"ID_Pcx.lpx"));
    EXPECT_EQ(OpenerOf(pm, brush), u"");

    ASSERT_TRUE(pm.DisablePlugInsByFileName(u"ID_Bmp.lpx"));
    EXPECT_EQ(OpenerOf(pm, bitmap), u"");
    ASSERT_TRUE(pm.EnablePlugInsByFileName(u"ID_Bmp.lpx"));
    EXPECT_EQ(OpenerOf(pm, bitmap), u"ID_Bmp.lpx");
}

// A decoder's record fetched afresh with other formats, the table itself
// unchanged, changes which extensions find it at the next lookup.
TEST_F(ManagerTest, aDecoderRefreshedWithOtherFormatsIsFoundByItsNewExtensions)
{
    const std::string bitmap = root + "/picture.bmp", brush = root + "/picture.pcx";
    WriteFile(bitmap, "BM bits");
    WriteFile(brush, "PX bits");
    const std::string file = Install(folder, Variant("bmp"), "ID_Pictures.lpx");
    CPlugInManager pm;
    Start(pm, PLUGIN_DECODERS);
    EXPECT_EQ(OpenerOf(pm, bitmap), u"ID_Pictures.lpx");
    EXPECT_EQ(OpenerOf(pm, brush), u"");

    ID_PlugIn* decoder = pm.FindDecoderForExtension(u"bmp", nullptr);
    ASSERT_NE(decoder, nullptr);
    const PlugInSnapshotPtr<ID_PlugIn> before = pm.KeptDecoderPlugIns();
    // The same file name, now holding the decoder of brush files.
    decoder->Unload();
    std::filesystem::remove(file);
    Install(folder, Variant("pcx"), "ID_Pictures.lpx");
    ASSERT_TRUE(decoder->RefreshInfo());
    ASSERT_EQ(pm.FindDecoderForExtension(u"pcx", nullptr), decoder);
    ASSERT_EQ(pm.KeptDecoderPlugIns(), before) << "the table did not change";

    EXPECT_EQ(OpenerOf(pm, brush), u"ID_Pictures.lpx");
    EXPECT_EQ(OpenerOf(pm, bitmap), u"");
}

// The decoders kept per thread for an extension follow changes made on
// another thread: workers keep looking files up while the main thread adds a
// decoder by a rescan, disables and enables one and retires one between their
// rounds, and fetches a third decoder's record afresh during them (each
// worker's lists made again meanwhile). Every round's answers are those of
// the table as it stands.
TEST_F(ManagerTest, lookupsOnOtherThreadsFollowChangesMadeBetweenTheirRounds)
{
    const std::string bitmap = root + "/picture.bmp", brush = root + "/picture.pcx";
    WriteFile(bitmap, "BM bits");
    WriteFile(brush, "PX bits");
    Install(folder, Variant("bmp"), "ID_Bmp.lpx");
    Install(folder, Variant("tiff"), "ID_Tif.lpx");
    CPlugInManager pm;
    Start(pm, PLUGIN_DECODERS);
    ID_PlugIn* refreshed = pm.FindDecoderForExtension(u"tif", nullptr);
    ASSERT_NE(refreshed, nullptr);

    struct Round
    {
        std::u16string bitmap, brush; // the decoders that must open them
    };
    const std::vector<Round> rounds = {
        {u"ID_Bmp.lpx", u""},           // as started
        {u"ID_Bmp.lpx", u"ID_Pcx.lpx"}, // a rescan found the brush decoder
        {u"", u"ID_Pcx.lpx"},           // the bitmap decoder disabled
        {u"ID_Bmp.lpx", u"ID_Pcx.lpx"}, // and enabled again
        {u"ID_Bmp.lpx", u""},           // the brush decoder retired
    };
    constexpr int kWorkers = 4, kLookups = 25;
    std::barrier<> step(kWorkers + 1);
    std::atomic<int> wrong{0}, made{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < kWorkers; ++t)
        workers.emplace_back([&] {
            for (const Round& round : rounds)
            {
                step.arrive_and_wait(); // the change is made
                for (int i = 0; i < kLookups; ++i)
                {
                    if (OpenerOf(pm, bitmap) != round.bitmap)
                        ++wrong;
                    if (OpenerOf(pm, brush) != round.brush)
                        ++wrong;
                    ++made;
                }
                step.arrive_and_wait(); // the round is over
            }
        });
    for (std::size_t r = 0; r < rounds.size(); ++r)
    {
        switch (r)
        {
        case 1:
            Install(folder, Variant("pcx"), "ID_Pcx.lpx");
            ASSERT_EQ(pm.ScanPlugIns(PLUGIN_DECODERS), 1);
            break;
        case 2: ASSERT_TRUE(pm.DisablePlugInsByFileName(u"ID_Bmp.lpx")); break;
        case 3: ASSERT_TRUE(pm.EnablePlugInsByFileName(u"ID_Bmp.lpx")); break;
        case 4: ASSERT_TRUE(pm.RetirePlugInFile(PLUGIN_DECODERS, u"ID_Pcx.lpx")); break;
        default: break;
        }
        step.arrive_and_wait();
        for (int i = 0; i < 5; ++i)
            EXPECT_TRUE(refreshed->RefreshInfo()) << "round " << r;
        step.arrive_and_wait();
    }
    for (std::thread& t : workers)
        t.join();
    EXPECT_EQ(made.load(), kWorkers * kLookups * int(rounds.size()));
    EXPECT_EQ(wrong.load(), 0);
}

} // namespace lookup_test
