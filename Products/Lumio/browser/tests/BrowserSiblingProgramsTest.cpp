// The family's other programs started from the browse mode's frame in this
// process, offscreen: the desktop slide show (the built LumioVT12 beside
// this test program) started and handed the browser's folder, then handed
// another folder while it runs, its frames showing each folder's picture;
// it is offered for one folder only. The device watcher's command starts
// "Portwatch" beside the program, a sync set's name reaches the sync tool as
// one argument whatever it holds. A command plug-in's requirements of the
// selection as a table over real pictures.
#include "Products/Lumio/app/tests/ShellTestSupport.h"
#include "InstalledPlugIns.h"

#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/SelectionProperties.h"
#include "Platform/win32/ShellExecute.h"
#include "Platform/windows/RemoteWindows.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/browse/FolderListView.h"
#include "Products/Lumio/browser/BrowserFrame.h"
#include "Products/Lumio/browser/BrowserPlugInCommands.h"
#include "Products/Lumio/browser/BrowserSiblingPrograms.h"

#include <cstdlib>

namespace browser_sibling_programs_test
{
using namespace shelltest;

// A picture of one colour (ImageMagick).
bool MakeSolidPng(const std::string& path, const std::string& colour)
{
    fs::create_directories(fs::path(path).parent_path());
    const std::string command = "convert -size 40x30 'xc:" + colour + "' 'PNG24:" + path + "'";
    return std::system(command.c_str()) == 0;
}

std::u16string ExchangeText(const char16_t* name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, siblings::kExchangeKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return u"<no key>";
    WCHAR text[1024] = {};
    DWORD size = sizeof text, type = 0;
    const LONG read = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(key);
    return read == ERROR_SUCCESS ? std::u16string(text) : u"<missing>";
}

// The colour in the middle of a window of another process.
unsigned MiddleColour(HWND window, const std::string& png)
{
    if (!win::RenderRemoteWindow(window, png))
        return 0xFFFFFFFFu;
    const win::test::Image shown = win::test::LoadPng(png);
    if (shown.width <= 0)
        return 0xFFFFFFFFu;
    return shown.argb[static_cast<size_t>(shown.height / 2) * shown.width + shown.width / 2] & 0xFFFFFF;
}

class BrowserSiblingPrograms : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        UseLanguageLibraryStrings();
        browsertest::LoadInstalledPlugIns();
        InstallFolderListView();
        app = std::make_unique<CLumioApp>();
        ASSERT_TRUE(MakeSolidPng(Path("grey/a.png"), "#505050"));
        ASSERT_TRUE(MakeSolidPng(Path("blue/b.png"), "#2040C0"));
        // Frames fully opaque, so that their rendering shows the pictures' own colours.
        SetDword(HKEY_CURRENT_USER, u"Software\\Vor Systems\\Lumio\\120\\LumioVT12\\Settings", u"FrameOpacity", 100);
        Set("LUMIO_TEST_HOOKS", "1");
    }
    void TearDown() override
    {
        // The desktop slide show this test started ends with its frames.
        if (HWND running = FindWindowW(siblings::kSlideShowWindow, siblings::kSlideShowWindow))
        {
            constexpr WPARAM kExit = 16;
            PostMessageW(running, siblings::kSlideShowMessage, kExit, 0);
            EXPECT_TRUE(win::test::PumpUntil(
                [] { return !FindWindowW(siblings::kSlideShowWindow, siblings::kSlideShowWindow); }, 30000));
        }
        SetBrowserFolderViewMaker(nullptr);
        ShellTest::TearDown();
    }
    std::unique_ptr<CBrowserFrame> OpenFrame(const std::string& folder)
    {
        auto frame = std::make_unique<CBrowserFrame>(&store);
        EXPECT_TRUE(frame->Create());
        ShowWindow(frame->GetSafeHwnd(), SW_SHOW);
        MoveWindow(frame->GetSafeHwnd(), 0, 0, 900, 640, TRUE);
        frame->Navigate(W(Path(folder)));
        EXPECT_TRUE(win::test::PumpUntil([&] {
            return frame->GetFolderView() && frame->GetFolderView()->GetShownEntries().GetCount() == 1;
        }));
        return frame;
    }
    COptions store{CString(LUMIO_PRODUCT_KEY)};
};

// Not running: started with "/nodefaultfolder", its first frame handed the
// folder; running: its hidden window opens a frame for the next folder,
// whose window the browser brings forward and takes out of the key.
TEST_F(BrowserSiblingPrograms, theDesktopSlideShowIsStartedWithTheFolderThenHandedTheNextOne)
{
    ASSERT_EQ(FindWindowW(siblings::kSlideShowWindow, siblings::kSlideShowWindow), nullptr)
        << "another desktop slide show runs";
    // The program starts as the starter is asked (the test's own start, so
    // that it ends with the test).
    std::vector<std::vector<std::string>> started;
    win32::ProgramStarter previous =
        win32::SetProgramStarter([&](const std::vector<std::string>& argv, const std::string&) {
            started.push_back(argv);
            return Launch(argv[0], std::vector<std::string>(argv.begin() + 1, argv.end())) > 0 ? 0 : -1;
        });
    std::unique_ptr<CBrowserFrame> frame = OpenFrame("grey");
    ASSERT_TRUE(frame->GetSiblingPrograms()->CanShowDesktopSlideShow());
    SendMessageW(frame->GetSafeHwnd(), WM_COMMAND, CBrowserSiblingPrograms::kDesktopSlideShow, 0);
    win32::SetProgramStarter(std::move(previous));
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], (std::vector<std::string>{N(siblings::BesideThisProgram(u"LumioVT12")), "/nodefaultfolder"}));
    const HWND first = FindWindowW(u"Frame1", u"Lumio Vitrine 1");
    ASSERT_NE(first, nullptr) << "the first frame";
    EXPECT_EQ(MiddleColour(first, Path("frame1.png")), 0x505050u) << "the grey folder's picture";
    EXPECT_EQ(ExchangeText(siblings::kExchangeFolder), W(Path("grey")));

    frame->Navigate(W(Path("blue")));
    ASSERT_TRUE(win::test::PumpUntil([&] {
        const CDirRefTable shown = frame->GetFolderView()->GetShownEntries();
        return shown.GetCount() == 1 && N(std::u16string(shown.GetAt(0)->GetFileName().GetText())) == "b.png";
    }));
    SendMessageW(frame->GetSafeHwnd(), WM_COMMAND, CBrowserSiblingPrograms::kDesktopSlideShow, 0);
    const HWND second = FindWindowW(u"Frame2", u"Lumio Vitrine 2");
    ASSERT_NE(second, nullptr) << "a frame of its own for the folder";
    EXPECT_EQ(MiddleColour(second, Path("frame2.png")), 0x2040C0u) << "the blue folder's picture";
    EXPECT_EQ(ExchangeText(siblings::kExchangeWindow), u"<missing>") << "HWND is read once and goes";
    EXPECT_TRUE(FileJournalHas("browser desktop slide show started " + Path("grey")));
    EXPECT_TRUE(FileJournalHas("browser desktop slide show running " + Path("blue")));
    DestroyWindow(frame->GetSafeHwnd());
}

// Offered for one folder of files; not for two folders at once.
TEST_F(BrowserSiblingPrograms, theDesktopSlideShowIsOfferedForOneFolderOnly)
{
    std::unique_ptr<CBrowserFrame> frame = OpenFrame("grey");
    auto state = [&] { return frame->GetSiblingPrograms()->CanShowDesktopSlideShow(); };
    EXPECT_TRUE(state());
    CDataManager* data = frame->GetFolderView()->GetShownFolder()->GetDataManager();
    CDirRefTable both;
    both.Add(data->GetDirEntry(W(Path("grey")).c_str()));
    both.Add(data->GetDirEntry(W(Path("blue")).c_str()));
    frame->BrowseFolders(both, /*a=*/0, /*b=*/0);
    ASSERT_TRUE(win::test::PumpUntil([&] { return frame->GetShownFolders().size() == 2; }));
    EXPECT_FALSE(state());
    DestroyWindow(frame->GetSafeHwnd());
}

// Tools > Device Watcher starts "Portwatch" beside the program.
TEST_F(BrowserSiblingPrograms, theDeviceWatcherCommandStartsTheWatcherBesideTheProgram)
{
    std::unique_ptr<CBrowserFrame> frame = OpenFrame("grey");
    std::vector<std::vector<std::string>> started;
    win32::ProgramStarter previous =
        win32::SetProgramStarter([&](const std::vector<std::string>& argv, const std::string&) {
            started.push_back(argv);
            return 0;
        });
    SendMessageW(frame->GetSafeHwnd(), WM_COMMAND, CBrowserSiblingPrograms::kDeviceWatcher, 0);
    win32::SetProgramStarter(std::move(previous));
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], (std::vector<std::string>{N(siblings::BesideThisProgram(u"Portwatch"))}));
    DestroyWindow(frame->GetSafeHwnd());
}

// Each row: a set's name; the tool gets the guard token and "<name>.ini" as
// two arguments, blanks and quotes kept.
TEST_F(BrowserSiblingPrograms, aSyncSetsNameReachesTheSyncToolAsOneArgument)
{
    const char16_t* names[] = {u"Holiday", u"My \"best\" pictures", u"two  blanks and 'quotes'", u"a;b&c|d"};
    for (const char16_t* name : names)
    {
        std::vector<std::string> seen;
        win32::ProgramStarter previous =
            win32::SetProgramStarter([&](const std::vector<std::string>& argv, const std::string&) {
                seen = argv;
                return 0;
            });
        EXPECT_EQ(siblings::StartSyncTool(name), 0);
        win32::SetProgramStarter(std::move(previous));
        EXPECT_EQ(seen, (std::vector<std::string>{N(siblings::BesideThisProgram(u"sync")), "vorsyn",
                                                  N(std::u16string(name)) + ".ini"}))
            << N(std::u16string(name));
    }
    // No tool beside the program: the start fails as the starter reports.
    EXPECT_NE(siblings::StartSyncTool(u"Holiday"), 0);
}

// Each row: the command's requirements and a selection summary; whether it
// may run. With 0x100 the pictures' types must be among the command's.
TEST_F(BrowserSiblingPrograms, aCommandPlugInsRequirementsOfTheSelectionDecideWhetherItRuns)
{
    const std::string samples = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/";
    fs::create_directories(Path("mixed"));
    fs::copy_file(samples + "f1-exif.jpg", Path("mixed/a.jpg"));
    std::unique_ptr<CBrowserFrame> frame = OpenFrame("grey");
    CDataManager& data = *frame->GetFolderView()->GetShownFolder()->GetDataManager();
    CDirRefTable jpegAndPng;
    jpegAndPng.Add(data.GetDirEntry(W(Path("mixed/a.jpg")).c_str()));
    jpegAndPng.Add(data.GetDirEntry(W(Path("grey/a.png")).c_str()));
    constexpr uint32_t kJpeg = 0x47504A, kPng = 0x474E50;

    struct Case
    {
        const char* what;
        uint32_t requirements;
        std::vector<uint32_t> types;
        int count;
        std::function<void(CSelectionProperties&)> more;
        bool allowed;
    };
    auto pictures = [](CSelectionProperties& p) {
        p.anyFile = TRUE;
        p.allPictures = TRUE;
        p.anyAcceptsFiles = TRUE;
    };
    const Case cases[] = {
        {"no selection, 0x400", 0x400, {}, 0, {}, true},
        {"no selection", 0, {}, 0, {}, false},
        {"one, 0x01", 0x01, {}, 1, pictures, false},
        {"two, 0x01", 0x01, {}, 2, pictures, true},
        {"two, 0x02", 0x02, {}, 2, pictures, false},
        {"0x01 with 0x02: one", 0x03, {}, 1, pictures, false},
        {"0x01 with 0x02: three", 0x03, {}, 3, pictures, false},
        {"a folder, 0x10", 0x10, {}, 1, [](CSelectionProperties& p) { p.anyFolder = TRUE; }, false},
        {"not all pictures, 0x08", 0x08, {}, 2, [](CSelectionProperties& p) { p.anyFile = TRUE, p.allPictures = FALSE; }, false},
        {"a read-only one, 0x40", 0x40, {}, 1, [&](CSelectionProperties& p) { pictures(p), p.anyReadOnly = TRUE; }, false},
        {"none takes files, 0x80", 0x80, {}, 1, [](CSelectionProperties& p) { p.anyFile = TRUE; }, false},
        {"not encodable, 0x200 with 0x400", 0x600, {}, 0, [](CSelectionProperties& p) { p.anyNotEncodable = TRUE; }, false},
        {"0x100: a JPEG and a PNG, both listed", 0x100, {kPng, kJpeg}, 2, pictures, true},
        {"0x100: only JPEG listed", 0x100, {kJpeg}, 2, pictures, false},
        {"0x100: both, after a 0", 0x100, {kJpeg, 0, kPng}, 2, pictures, false},
    };
    for (const Case& c : cases)
    {
        CXP_CommandInfo record{};
        record.flags = CXP_COMMAND_FULL;
        record.requirements = c.requirements;
        for (size_t i = 0; i < c.types.size(); ++i)
            record.imageTypes[i] = c.types[i];
        CSelectionProperties properties;
        properties.count = c.count;
        if (c.more)
            c.more(properties);
        EXPECT_EQ(PlugInCommandAllowed(record, properties, jpegAndPng), c.allowed) << c.what;
    }
    DestroyWindow(frame->GetSafeHwnd());
}

// Floating plug-in panes open within 800 x 600 from the browser's top left;
// the help commands' ranges by kind.
TEST_F(BrowserSiblingPrograms, floatingPanesAndPlugInHelpCommandsFollowTheirTables)
{
    struct Place
    {
        RECT client, expected;
    };
    const Place places[] = {
        {{100, 50, 1300, 950}, {100, 50, 900, 650}},
        {{0, 0, 640, 480}, {0, 0, 640, 480}},
        {{10, 20, 2010, 420}, {10, 20, 810, 420}},
    };
    for (const Place& p : places)
    {
        const RECT r = FloatingPaneRect(p.client);
        EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}),
                  (std::vector<LONG>{p.expected.left, p.expected.top, p.expected.right, p.expected.bottom}));
    }
    struct Help
    {
        UINT id;
        int kind;
        int32_t noHelp;
    };
    const Help helps[] = {
        {2679, PLUGIN_DECODERS, -4}, {2710, PLUGIN_DECODERS, -4}, {2711, PLUGIN_ENCODERS, -4},
        {2741, PLUGIN_PANES, -4},    {2761, PLUGIN_COMMANDS, -4}, {2791, PLUGIN_DEVICES, -2},
        {2821, PLUGIN_ARCHIVES, -7}, {2850, PLUGIN_ARCHIVES, -7},
    };
    for (const Help& h : helps)
    {
        const PlugInHelpRange* range = FindPlugInHelpRange(h.id);
        ASSERT_NE(range, nullptr) << h.id;
        EXPECT_EQ(range->kind, h.kind) << h.id;
        EXPECT_EQ(range->noHelpAnswer, h.noHelp) << h.id;
    }
    EXPECT_EQ(FindPlugInHelpRange(2678), nullptr);
    EXPECT_EQ(FindPlugInHelpRange(2851), nullptr);
}
} // namespace browser_sibling_programs_test
