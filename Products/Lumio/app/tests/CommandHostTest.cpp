// The command plug-ins' host: the command table built from the plug-ins
// (ids from 2548 in plug-in order, the maker's own plug-ins on their fixed
// ids and behind their features), the placement codes, and a command run
// by the probe plug-in (tests/plugins/command_probe.c) on three camera
// JPEGs: the item array it was handed and what each of the twenty host
// services answered, checked against the program's own decode, djpeg and
// the encoder list; failures shown once, -11 silent, and a fault inside a
// service contained and reported.
#include "CommandProbe.h"
#include "ShellTestSupport.h"

#include "Common/imaging/DIB.h"
#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/Image.h"
#include "Common/imaging/ImageLoader.h"
#include "Common/foundation/FeatureFlags.h"
#include "Common/foundation/LibraryTexts.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/plugins/PlugInHost.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/win32/GlobalMemory.h"
#include "Platform/win32/tests/ExiftoolSession.h"
#include "Platform/windows/MessageBox.h"
#include "Products/Lumio/app/Browser.h"
#include "Products/Lumio/app/CommandPlugInHost.h"
#include "Products/Lumio/app/Frames.h"
#include "Products/Lumio/app/PlugInHostServices.h"

#include <fstream>
#include <map>
#include <sstream>

namespace command_host_test {

using namespace shelltest;

namespace
{
// Camera JPEGs (the first turned by its EXIF orientation 6) and a large photograph.
const std::string kSamples = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/";
const std::string kJpegs[] = {kSamples + "has-lens-info.jpg", kSamples + "geodegrees_as_string.jpg",
                              "/usr/share/libjxl-testdata/jxl/flower/flower.png.im_q85_420.jpg"};
const char* const kNames[] = {"a.jpg", "b.jpg", "flower.jpg"};
constexpr int kPostalFeature = 50;

std::string Quote(const std::string& s) { return "'" + s + "'"; }

std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class CommandHost : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        static const bool scanned = [] {
            CreateDIBFactory();
            CPlugInManager& plugIns = GetPlugInManager();
            plugIns.SetProgramFolder(W(std::string(LUMIO_BINARY_DIR) + "/bin").c_str());
            PlugInHostInfo info;
            info.productName = u"Lumio";
            info.silent = 1;
            info.resourceModule = LibraryTexts("PlugIns");
            plugIns.Initialize(info);
            plugIns.ScanPlugIns(PLUGIN_DECODERS | PLUGIN_ENCODERS);
            return true;
        }();
        (void)scanned;
        postalFeature = IsFeatureAvailable(kPostalFeature);
        previousAnswerer = win::SetMessageBoxAnswerer([this](const win::MessageBoxRequest& box) {
            failures.push_back(N(box.caption) + ": " + N(box.text) + (box.type == MB_OK ? "" : " (not OK only)"));
            return IDOK;
        });
        SetUnicodeErrorShower([this](HWND, const CString& path) { unicodeErrors.push_back(path.GetString()); });
        Set("LUMIO_TEST_COMMAND_REPORT", Path("report.txt"));
    }
    void TearDown() override
    {
        for (const std::u16string& path : added)
            GetPlugInManager().RetirePlugInFile(PLUGIN_COMMANDS, path.c_str());
        SetFeatureAvailable(kPostalFeature, postalFeature);
        win::SetMessageBoxAnswerer(previousAnswerer);
        SetUnicodeErrorShower({});
        ShellTest::TearDown();
    }
    // The probe under `name` in the test's plug-in folder, added to the manager.
    CX_PlugIn* AddProbe(const std::string& name)
    {
        const std::string file = Path("plugins/" + name);
        fs::create_directories(Path("plugins"));
        fs::copy_file(std::string(LUMIO_APP_TEST_PLUGIN_DIR) + "/command_probe.lpx", file);
        auto* plugIn = new CX_PlugIn;
        const std::u16string path = W(file);
        std::copy(path.begin(), path.end(), plugIn->path);
        EXPECT_EQ(plugIn->Load(), PLUGIN_LOADED) << name;
        plugIn->Unload();
        GetPlugInManager().AddCommandPlugIn(plugIn);
        added.push_back(path);
        return plugIn;
    }
    std::vector<UINT> Ids(const CCmdExtInfoTable& table) const
    {
        std::vector<UINT> ids;
        for (int i = 0; i < table.GetCount(); ++i)
            ids.push_back(table.GetAt(i)->commandId);
        return ids;
    }
    CDirRefTable Pictures(CDataManager& data)
    {
        CDirRefTable entries;
        fs::create_directories(Path("pics"));
        for (int i = 0; i < 3; ++i)
        {
            fs::copy_file(kJpegs[i], Path(std::string("pics/") + kNames[i]), fs::copy_options::overwrite_existing);
            entries.Add(data.GetDirEntry(W(Path(std::string("pics/") + kNames[i])).c_str()));
        }
        return entries;
    }
    // The probe's command `index` on `entries` for `browser`.
    int Run(CCmdExtInfoTable& table, int index, const CDirRefTable& entries, IBrowser* browser)
    {
        for (int i = 0; i < table.GetCount(); ++i)
            if (table.GetAt(i)->commandIndex == index)
                return table.GetAt(i)->Invoke(nullptr, entries, browser);
        ADD_FAILURE() << "no command " << index;
        return -1;
    }

    BYTE postalFeature = 0;
    win::MessageBoxAnswerer previousAnswerer;
    std::vector<std::u16string> added;
    std::vector<std::string> failures;
    std::vector<std::u16string> unicodeErrors;
};
} // namespace

TEST_F(CommandHost, numbersCommandsInPlugInOrderAndGivesKnownPlugInsTheirFixedIdBehindTheirFeature)
{
    // Sorted by file name without case: the probe, the maker's three, then
    // another probe; five commands each.
    for (const char* name : {"command_probe.lpx", "CX_Marquee.lpx", "CX_Postal.lpx", "CX_PostalMobile.lpx", "probe_two.lpx"})
        AddProbe(name);
    const auto repeat = [](UINT id) { return std::vector<UINT>(5, id); };
    const auto join = [](std::initializer_list<std::vector<UINT>> parts) {
        std::vector<UINT> all;
        for (const auto& p : parts)
            all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    struct Case
    {
        int postal;
        std::vector<UINT> ids;
    };
    const Case cases[] = {
        {1, join({{2548, 2549, 2550, 2551, 2552}, repeat(2074), repeat(2072), repeat(2066), {2568, 2569, 2570, 2571, 2572}})},
        {0, join({{2548, 2549, 2550, 2551, 2552}, repeat(2074), {2558, 2559, 2560, 2561, 2562}})},
    };
    for (const Case& c : cases)
    {
        SetFeatureAvailable(kPostalFeature, c.postal);
        CCmdExtInfoTable table;
        table.Build();
        EXPECT_EQ(Ids(table), c.ids) << "feature 50 " << c.postal;
        EXPECT_EQ(table.CountOtherCommands(), 10);
        EXPECT_EQ(bool(table.HasCommand(u"cx_postal.LPX", 0)), c.postal == 1);
        EXPECT_TRUE(table.HasCommand(u"CX_Marquee.lpx", 4));
        EXPECT_FALSE(table.HasCommand(u"CX_Marquee.lpx", 5));
        EXPECT_EQ(table.FindByCommandId(0x10000 | 2549)->commandIndex, 1) << "the low 16 bits";
        EXPECT_EQ(table.FindByCommandId(2074)->plugIn->FileName(), u"CX_Marquee.lpx");
    }
    EXPECT_EQ(CCmdExtInfoTable::GetKnownCommandId(u"cx_settop.lpx"), 2397u);
    EXPECT_EQ(CCmdExtInfoTable::GetKnownCommandId(u"command_probe.lpx"), 0u);
    EXPECT_TRUE(CCmdExtInfoTable::IsKnownCommandId(21803));
    EXPECT_FALSE(CCmdExtInfoTable::IsKnownCommandId(2548));
    EXPECT_TRUE(CCmdExtInfoTable::IsKnownCommandPlugIn(u"CX_Scout.lpx"));
}

TEST_F(CommandHost, placesCommandsByTheirFlagsAndReadsAShortRecordsTailAsEmpty)
{
    const std::pair<uint32_t, int> placements[] = {
        {0x41, 6}, {0, 1}, {0x24, 2}, {0x10, 1}, {0x11, 1}, {0x03, 5}, {0x01, 5},
        {0x0C, 2}, {0x08, 4}, {0x20, 1}, {0x80, 0}, {0x40, 6}, {0x50, 6},
    };
    for (const auto& [flags, code] : placements)
        EXPECT_EQ(CommandPlacement(flags), code) << std::hex << flags;

    AddProbe("command_probe.lpx");
    CCmdExtInfoTable table;
    table.Build();
    table.SetMenuPositions(5, 4, 0);
    ASSERT_EQ(table.GetCount(), 5);
    const int expected[] = {1, 1, 6, 2, 1};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(table.GetAt(i)->placement, expected[i]) << i;
        EXPECT_EQ(table.GetAt(i)->iconIndex, 10 + i) << "before offset 236, kept by a short record too";
    }
    EXPECT_EQ(N(table.GetAt(0)->GetMenuText().GetString()), "&Probe the Pictures");
    EXPECT_EQ(N(table.GetAt(0)->GetButtonText().GetString()), "Probe");
    EXPECT_EQ(N(table.GetAt(3)->GetDescription().GetString()), "The probe's command 3");
    EXPECT_EQ(N(table.GetAt(4)->GetMenuText().GetString()), "Older Record");
    EXPECT_EQ(N(table.GetAt(4)->GetButtonText().GetString()), "") << "a short record has no button text";

    // The menus read them: placement as the kind, Tools and File as the
    // sub-menus of kinds 1 and 2.
    const std::vector<PlugInMenuCommand> commands = table.GetCommands();
    ASSERT_EQ(commands.size(), 5u);
    EXPECT_EQ(commands[3].kind, 2);
    EXPECT_EQ(commands[3].command, 2551u);
    EXPECT_FALSE(commands[3].hidden);
    EXPECT_EQ(commands[3].plugInFile, u"command_probe.lpx");
    EXPECT_EQ(table.GetKindPosition(1), 4);
    EXPECT_EQ(table.GetKindPosition(2), 0);
    EXPECT_EQ(table.GetSelectorPosition(0), 5);
    EXPECT_TRUE(table.IsPlugInLoaded(u"COMMAND_PROBE.lpx", 0));
}

TEST_F(CommandHost, aCommandOnThreeCameraJpegsGetsTheirItemsAndEveryHostService)
{
    CX_PlugIn* probe = AddProbe("command_probe.lpx");
    CCmdExtInfoTable table;
    table.Build();
    ASSERT_NE(App().OpenDataManager(App().GetCatalogFolder(), 0), nullptr);
    CBrowser* browser = App().CreateBrowser(W(Path("")), FALSE);
    ASSERT_NE(browser, nullptr);
    CDataManager* data = static_cast<IBrowser*>(browser)->GetDatabase();
    ASSERT_NE(data, nullptr);
    const CDirRefTable entries = Pictures(*data);

    EXPECT_EQ(Run(table, 0, entries, browser), 1) << "result 1: files changed";
    EXPECT_EQ(probe->module, nullptr) << "unloaded after the call";
    EXPECT_EQ(probe->useCount, 0);
    EXPECT_EQ(pluginhost::InvocationContext(), nullptr) << "the context ends with the call";
    EXPECT_TRUE(failures.empty());
    auto report = ReadProbeReport(Path("report.txt"));
    ASSERT_EQ(report["end"], "1") << Bytes(Path("report.txt"));

    EXPECT_EQ(report["version"], "8191");
    EXPECT_EQ(report["command"], "0");
    EXPECT_EQ(report["items"], "3");
    EXPECT_EQ(report["reservedZero"], "1");
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(report["item" + std::to_string(i) + ".path"], Path(std::string("pics/") + kNames[i]));
        EXPECT_EQ(report["item" + std::to_string(i) + ".flags"], std::to_string(CXP_ITEM_FILE | CXP_ITEM_IMAGE));
    }

    // The first picture as Image reads and decodes it.
    Image image(W(Path("pics/a.jpg")).c_str(), nullptr);
    std::ostringstream info;
    info << "0 " << image.GetOriginalWidth(0) << " " << image.GetOriginalHeight(0) << " " << image.GetImageType() << " "
         << image.GetBitDepth(0) << " 8 " << image.GetPageCount();
    EXPECT_EQ(report["imageInfo"], info.str());
    EXPECT_EQ(report["pageInfo"], "0 " + std::to_string(image.GetOriginalWidth(0)) + " " +
                                      std::to_string(image.GetOriginalHeight(0)) + " 24 8");
    EXPECT_EQ(report["secondPage"], "-8") << "a JPEG has one page";
    EXPECT_EQ(report["missingImageInfo"], "-7");
    ImageLoadOptions options;
    ASSERT_TRUE(image.Load(options));
    HGLOBAL global = image.GetPageDIB(-1)->CreateGlobalCopy();
    ASSERT_NE(global, nullptr);
    const std::string expected(static_cast<const char*>(GlobalLock(global)), GlobalSize(global));
    GlobalUnlock(global);
    GlobalFree(global);
    EXPECT_EQ(report["decodeItem"], "0");
    EXPECT_TRUE(Bytes(Path("report.txt.decoded")) == expected) << "the packed DIB is Image's decode";

    // Written again as a JPEG through the encoder: djpeg reads it.
    EXPECT_EQ(report["defaultParams"], "0");
    EXPECT_EQ(report["defaultParamsFilled"], "0");
    EXPECT_EQ(report["saveImage"], "0");
    EXPECT_EQ(lumiotest::PeerOutput("djpeg -pnm " + Quote(Path("report.txt.saved.jpg")) + " | head -c 2 ; echo"), "P6\n");
    EXPECT_EQ(lumiotest::PeerOutput("/usr/bin/identify -format '%w %h' " + Quote(Path("report.txt.saved.jpg"))),
              std::to_string(image.GetOriginalWidth(0)) + " " + std::to_string(image.GetOriginalHeight(0)));

    // A picture fitted into 64 x 64 keeps its sides' ratio.
    EXPECT_EQ(report["itemPicture"], "0");
    const int w = image.GetOriginalWidth(0), h = image.GetOriginalHeight(0);
    const int fw = w >= h ? 64 : std::max(1, int(w * 64.0 / h + 0.5)), fh = h >= w ? 64 : std::max(1, int(h * 64.0 / w + 0.5));
    EXPECT_EQ(report["itemPictureSize"], std::to_string(fw) + " " + std::to_string(fh));
    EXPECT_EQ(report["filePicture"], "0");
    EXPECT_EQ(report["decodeFile"], "0");
    EXPECT_EQ(report["lastImageInfo"], "0 2268 1512 1");
    EXPECT_EQ(report["missingPicture"], "-1") << "no directory entry";
    EXPECT_EQ(report["paramsDialogUnknownFormat"], "-10");

    // The encoders' formats, counted then listed in the encoders' order.
    EncoderTable encoders;
    GetPlugInManager().GetEncoderPlugIns(encoders, false);
    std::string formats;
    int count = 0;
    for (int i = 0; i < encoders.GetCount(); ++i)
        if ((encoders.GetAt(i)->flags.load() & PIF_USABLE) && encoders.GetAt(i)->Info())
            for (const IEP_FormatInfoS& f : encoders.GetAt(i)->Info()->formatList)
            {
                std::ostringstream id;
                id << std::hex << f.formatId;
                formats += " " + id.str();
                ++count;
            }
    EXPECT_GT(count, 1);
    EXPECT_EQ(report["formatsNoCount"], "-3");
    EXPECT_EQ(report["formatCount"], std::to_string(count));
    EXPECT_EQ(report["formatCountAgain"], std::to_string(count));
    EXPECT_EQ(" " + report["formats"], formats);

    // The catalog fields.
    EXPECT_EQ(report["unratedRating"], "-13");
    EXPECT_EQ(report["keywordsBefore.code"], "-13");
    EXPECT_EQ(report["setDescription"], "0");
    EXPECT_EQ(report["setRating"], "0");
    EXPECT_EQ(report["setRatingAsList"], "-3");
    EXPECT_EQ(report["setKeywords"], "0");
    EXPECT_EQ(report["description.type"], "1");
    EXPECT_EQ(report["description.bytes"], "53 65 74 20 62 79 20 61 20 70 6c 75 67 2d 69 6e 00");
    EXPECT_EQ(report["rating.bytes"], "33 00");
    EXPECT_EQ(report["rating.size"], "2");
    EXPECT_EQ(report["keywords.type"], "2");
    EXPECT_EQ(report["keywords.size"], "5");
    EXPECT_EQ(report["keywords.bytes"], "61 00 62 00 00");
    EXPECT_EQ(report["unknownField.code"], "-13");
    EXPECT_EQ(report["missingEntry.code"], "-13");
    int rating = 0;
    EXPECT_TRUE(entries.GetAt(0)->GetRating(&rating, AccessCatalog));
    EXPECT_EQ(rating, 3) << "the entry itself holds the new rating";

    EXPECT_EQ(report["selectNothing"], "-3");
    EXPECT_EQ(report["componentManager"], "0");
    EXPECT_EQ(report["componentManagerSet"], "1") << "the browser's";
    EXPECT_EQ(report["hostContext"], "0");
    EXPECT_EQ(report["hostContextSet"], "1");
    EXPECT_EQ(report["originalsTooSmall"], "-1");
    EXPECT_EQ(report["originalsUntouched"], "keep");
    EXPECT_EQ(report["developed"], "0");
    EXPECT_EQ(report["developedName"], "[Developed]");
}

TEST_F(CommandHost, showsAFailureOnceSilencesMinusElevenAndContainsAFaultInsideAService)
{
    AddProbe("command_probe.lpx");
    CCmdExtInfoTable table;
    table.Build();
    CDataManager dm{u"", 0};
    fs::create_directories(Path("pics"));
    fs::copy_file(kJpegs[0], Path("pics/a.jpg"));
    CDirRefTable one;
    one.Add(dm.GetDirEntry(W(Path("pics/a.jpg")).c_str()));

    EXPECT_EQ(Run(table, 1, one, nullptr), 0);
    ASSERT_EQ(failures.size(), 1u);
    WCHAR text[257] = {};
    GetPlugInManager().GetCommandResultText(GetPlugInResourceModule(), -20, text, 256);
    EXPECT_EQ(failures[0], "Plug-in Command: " + N(text));
    EXPECT_FALSE(N(text).empty());

    failures.clear();
    EXPECT_EQ(Run(table, 2, one, nullptr), 0);
    EXPECT_TRUE(failures.empty()) << "-11 is silent";
    EXPECT_EQ(Run(table, 4, one, nullptr), 0) << "result 4 is no change";

    // A fault inside a service the plug-in called: the plug-in's guard
    // catches it and the fault reaction reports it.
    int reported = 0;
    std::u16string reportedFile;
    const auto previous = pluginhooks::SetFaultDialog([&](PlugIn& plugIn, bool& stayDisabled) {
        ++reported;
        reportedFile = plugIn.FileName();
        stayDisabled = false;
        return IDCANCEL;
    });
    PlugInHostBlock& host = GetPlugInHostBlock();
    const uint8_t silent = host.silent;
    host.silent = 0;
    EXPECT_EQ(Run(table, 3, one, nullptr), 0);
    host.silent = silent;
    pluginhooks::SetFaultDialog(previous);
    EXPECT_EQ(reported, 1);
    EXPECT_EQ(reportedFile, u"command_probe.lpx");
    EXPECT_TRUE(failures.empty()) << "a contained fault answers -11: " << (failures.empty() ? "" : failures[0]);

    // The program still runs commands afterwards.
    EXPECT_EQ(Run(table, 1, one, nullptr), 0);
    EXPECT_EQ(failures.size(), 1u);
}

TEST_F(CommandHost, aPathWithALoneSurrogateIsTheOnlyOneAPlugInCannotReceive)
{
    const std::pair<std::u16string, bool> paths[] = {
        {u"/pics/a.jpg", true},
        {u"/pics/\u00fcber \u65e5\u672c.jpg", true},
        {u"/pics/*?\"<>|.jpg", true},
        {u"/pics/\U0001F600.jpg", true},
        {std::u16string(u"/pics/") + char16_t(0xD800) + u".jpg", false},
        {std::u16string(u"/pics/") + char16_t(0xDC00) + u"x.jpg", false},
        {std::u16string(u"/pics/x") + char16_t(0xD83D), false},
    };
    for (const auto& [path, fine] : paths)
        EXPECT_EQ(PathConvertsForPlugIns(path), fine) << N(path);
}
} // namespace command_host_test

namespace command_host_test {
// An entry whose path holds a lone surrogate (no UTF-8 text names it)
// stops the command with the Unicode dialog naming it, before the plug-in
// is called; a folder beside a picture reaches the plug-in as a container.
// (File names on disc never give one: the file layer reads bytes that are
// no UTF-8 as U+FFFD.)
TEST_F(CommandHost, aPathThatIsNoTextStopsTheCommandWithTheUnicodeDialog)
{
    AddProbe("command_probe.lpx");
    CCmdExtInfoTable table;
    table.Build();
    CDataManager dm{u"", 0};
    fs::create_directories(Path("pics/odd"));
    fs::copy_file(kJpegs[0], Path("pics/a.jpg"));
    fs::copy_file(kJpegs[1], Path("pics/odd/b.jpg"));
    const std::u16string odd = W(Path("pics/")) + char16_t(0xD800) + u".jpg";
    CDirRefTable chosen;
    chosen.Add(dm.GetDirEntry(W(Path("pics/a.jpg")).c_str()));
    chosen.Add(dm.GetDirEntry(W(Path("pics/odd")).c_str()));
    CDirRefTable withOdd = chosen;
    withOdd.Add(dm.GetDirEntry(odd.c_str()));
    ASSERT_EQ(withOdd.GetCount(), 3);
    EXPECT_EQ(Run(table, 0, withOdd, nullptr), 0);
    ASSERT_EQ(unicodeErrors.size(), 1u);
    EXPECT_TRUE(unicodeErrors[0] == odd) << N(unicodeErrors[0]);
    EXPECT_FALSE(fs::exists(Path("report.txt"))) << "the plug-in was not called";
    EXPECT_TRUE(failures.empty());

    unicodeErrors.clear();
    EXPECT_EQ(Run(table, 0, chosen, nullptr), 1);
    EXPECT_TRUE(unicodeErrors.empty());
    EXPECT_EQ(ReadProbeReport(Path("report.txt"))["items"], "2");
    EXPECT_EQ(ReadProbeReport(Path("report.txt"))["item1.flags"], std::to_string(CXP_ITEM_CONTAINER));
}
} // namespace command_host_test
