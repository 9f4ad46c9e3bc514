// The screen-saver creator: the picture list file (its bytes, a non-ASCII
// path back exactly, a record cut short), XScreenSaver's registration
// (added and selected, taken out leaving every other entry), the creator's
// dialog run modally (still pictures of the selection first, then the saved
// ones once each, too few on OK, the list written with its captions, the box
// installing and uninstalling, Add leaving non-pictures out, the screen
// saver's settings dialog, Cancel), and the creators' picture list (moves,
// drops). Renders go to build/test-artifacts/screen-saver-*.png.
#include "Products/Lumio/slideshow/creator/NimboData.h"
#include "Products/Lumio/slideshow/creator/NimboDlg.h"
#include "Products/Lumio/slideshow/creator/NimboFileList.h"

#include "HostBrowserFake.h"
#include "Platform/win32/Threads.h"
#include "Common/foundation/HelpBridge.h"
#include "Common/foundation/TextConvert.h"
#include "Common/foundation/ThreadLib.h"
#include "Common/imaging/DIBFactory.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/present/PresentHarness.h"
#include "Platform/win32/Utf.h"
#include "Platform/win32/tests/RegistryTestSupport.h"
#include "Platform/windows/DragDrop.h"
#include "Platform/windows/HtmlHelp.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/browse/FileListCtrl.h"
#include "Products/Lumio/slideshow/player/SlideShowDlg.h"
#include "Products/Lumio/slideshow/player/SlideShowOptions.h"
#include "Products/Lumio/viewer/tests/DialogDriver.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace nimbo_test
{
namespace fs = std::filesystem;
// The dialog gets this key in its options and StoredDword reads the same one, so the tests see
// what the dialog stored.
constexpr const char16_t* kKey = u"Software\\Vor Systems\\Lumio\\120";
// The tests that use these pictures need the package's sources installed in this folder.
const std::string kGoexif = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/";
// goexif's camera JPEGs that hold a picture (most of its samples are EXIF alone).
const std::string kCameraA = kGoexif + "has-lens-info.jpg";
// Carries no F number, which the caption test uses for its second picture.
const std::string kCameraB = kGoexif + "geodegrees_as_string.jpg";
const std::string kCameraC = kGoexif + "f1-exif.jpg";

// File paths in the tests are UTF-8 and the program's texts are UTF-16; W and N convert between
// the two.
std::u16string W(const std::string& s) { return win32::Utf8ToUtf16(s); }
std::string N(const std::u16string& s) { return win32::Utf16ToUtf8(s); }

// Reads in binary so that the bytes can be compared one for one. A file that cannot be opened
// gives an empty string.
std::string Bytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces what the file held. The stream closes on return, so the code under test sees the bytes
// at once.
void Put(const fs::path& file, const std::string& bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Lowest byte first, whatever the machine's own order: 100 gives 64 00 00 00 in hexadecimal.
std::string Le32(std::uint32_t v)
{
    std::string s;
    for (int i = 0; i < 4; ++i)
        s.push_back(char((v >> (8 * i)) & 0xFF));
    return s;
}

// Looks a text up in the program's resources, so expectations follow the resource instead of
// repeating its wording. An unknown id gives an empty string.
std::u16string Text(UINT id)
{
    WCHAR buffer[512] = {};
    const int n = LoadStringW(AfxGetResourceHandle(), id, buffer, 512);
    return std::u16string(buffer, n > 0 ? size_t(n) : 0);
}

// Titles longer than 511 characters are cut by the buffer.
std::u16string WindowText(HWND w)
{
    WCHAR buffer[512] = {};
    GetWindowTextW(w, buffer, 512);
    return buffer;
}

// Sets up what the dialogs need from the program: the GUI, threads, texts, the bitmap factory and
// the plug-ins. Both dialog fixtures call it through SetUpTestSuite, so it has to do its work once
// per process.
void LoadProgram()
{
    static bool loaded = false;
    if (loaded)
        return;
    // Set before the work starts: after a failed assertion below, a later call returns at once and
    // does not try again.
    loaded = true;
    win::test::InitGui();
    ThreadLib::Init(0);
    static HINSTANCE texts = win::LoadResourceModule(LUMIO_APP_RESOURCES);
    ASSERT_NE(texts, nullptr) << LUMIO_APP_RESOURCES;
    AfxSetResourceHandle(texts);
    // The metadata handler names its groups and fields from the program's texts.
    win::SetDefaultResourceModule(texts);
    // The text sources are in place before the plug-ins are scanned, since names are taken from
    // them.
    SetStringResourceLoader(&LoadStringW);
    CreateDIBFactory();
    CPlugInManager& pm = GetPlugInManager();
    const std::string installed = LUMIO_INSTALLED_PLUGIN_DIR;
    // The program folder is the parent of the plug-in folder: the path is cut at its last slash,
    // so /x/PlugIns gives /x.
    pm.SetProgramFolder(W(installed.substr(0, installed.find_last_of('/'))).c_str());
    PlugInHostInfo info;
    info.productName = u"Lumio";
    info.silent = 1;
    pm.Initialize(info);
    pm.ScanPlugIns(PLUGIN_ALL_KINDS);
}

// A folder of the test's own.
class Folder : public lumiotest::FreshRegistry
{
protected:
    // The base gives an empty registry first; the temporary folder then keeps the test's files
    // apart from those of other tests.
    void SetUp() override
    {
        FreshRegistry::SetUp();
        folder = fs::path(lumiotest::MakeTempFolder("nimbo"));
    }
    void TearDown() override
    {
        // The overload with an error code does not throw, so a file that cannot be deleted does
        // not break the teardown.
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        FreshRegistry::TearDown();
    }
    fs::path folder;
};

// ---- the list file --------------------------------------------------------------------------------------------------

using NimboList = Folder;

// Pins the format byte for byte: the version 100, then for each picture three 32-bit lengths
// (path, header, footer) followed by the three texts. The lengths count UTF-8 bytes, not
// characters.
TEST_F(NimboList, holdsTheVersionAndOneRecordOfLengthsAndTextsPerPicture)
{
    const fs::path file = folder / "nimbo.data";
    // The second path tells characters from bytes: its 22 UTF-16 units, two of them for the emoji,
    // become 29 bytes in UTF-8. With the first path's 13 the file has 4 + 24 + 13 + 29 = 70 bytes.
    const std::u16string a = u"/photos/a.jpg", b = u"/photos/Caf\u00e9 \u6771\u4eac/\U0001F600.jpg";
    ASSERT_TRUE(nimbo::WriteList(W(file.string()), {{a, u"", u""}, {b, u"", u""}}));
    const std::string bytes = Bytes(file);
    // Two pictures without captions: 4 + 2 x 12 bytes and the UTF-8 paths.
    EXPECT_EQ(bytes.size(), 4 + 2 * 12 + N(a).size() + N(b).size());
    EXPECT_EQ(bytes, Le32(100) + Le32(uint32_t(N(a).size())) + Le32(0) + Le32(0) + N(a) +
                         Le32(uint32_t(N(b).size())) + Le32(0) + Le32(0) + N(b));
    const std::vector<nimbo::ListRecord> back = nimbo::ReadList(W(file.string()));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].path, a);
    EXPECT_EQ(back[1].path, b) << "the non-ASCII path comes back exactly";

    // Captions go after the path, each with its length.
    ASSERT_TRUE(nimbo::WriteList(W(file.string()), {{a, u"Top \u00e9", u"Bottom"}}));
    // The header has five characters but six bytes, as the accented letter takes two. The footer
    // stands in a literal of its own because a B right after \xa9 would be read as another
    // hexadecimal digit.
    EXPECT_EQ(Bytes(file), Le32(100) + Le32(13) + Le32(6) + Le32(6) + "/photos/a.jpg" + "Top \xc3\xa9" + "Bottom");
    const auto one = nimbo::ReadList(W(file.string()));
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].header, u"Top \u00e9");
    EXPECT_EQ(one[0].footer, u"Bottom");
}

// A damaged file still gives the records that are complete; a record is taken whole or not at all.
TEST_F(NimboList, readsTheWholeRecordsBeforeOneCutShortAndNothingOfAnotherVersion)
{
    const fs::path file = folder / "nimbo.data";
    // The first record has 12 + 5 + 1 = 18 bytes, the second 12 + 6 + 2 = 20. The cuts in the
    // table are offsets into these.
    const std::string first = Le32(5) + Le32(1) + Le32(0) + "/a.jp" + "H";
    const std::string second = Le32(6) + Le32(0) + Le32(2) + "/b.png" + "F2";
    struct Case
    {
        const char* what;
        std::string bytes;
        std::size_t records;
    };
    // Six bytes end within the second length; fifteen leave three of the path's six bytes. The
    // literal with the zero becomes a string of one byte, since the conversion stops at the zero.
    // In the last case the lengths claim almost 4 GiB each while a single byte follows.
    const Case cases[] = {
        {"whole", Le32(100) + first + second, 2},
        {"cut in the second's lengths", Le32(100) + first + second.substr(0, 6), 1},
        {"cut in the second's path", Le32(100) + first + second.substr(0, 15), 1},
        {"cut in the first's header", Le32(100) + first.substr(0, first.size() - 1), 0},
        {"version only", Le32(100), 0},
        {"another version", Le32(101) + first + second, 0},
        {"shorter than a version", "d\0", 0},
        {"a length past the end", Le32(100) + Le32(0xFFFFFFF0u) + Le32(0xFFFFFFF0u) + Le32(0xFFFFFFF0u) + "x", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Put(file, c.bytes);
        const auto records = nimbo::ReadList(W(file.string()));
        EXPECT_EQ(records.size(), c.records);
        // Where anything is read, the first record must be intact, whatever happened to the
        // second.
        if (!records.empty())
        {
            EXPECT_EQ(records[0].path, u"/a.jp");
            EXPECT_EQ(records[0].header, u"H");
        }
    }
    // A file that does not exist counts as an empty list, not as an error.
    EXPECT_TRUE(nimbo::ReadList(W((folder / "missing.data").string())).empty());
}

// ---- the registration ----------------------------------------------------------------------------------------------

using ScreenSaverRegistration = Folder;

// XScreenSaver's own layout: entries of every kind, disabled ones, visuals.
const char* const kXScreenSaverFile = "# XScreenSaver Preferences File\n"
                                      "timeout:\t0:10:00\n"
                                      "mode:\t\trandom\n"
                                      "selected:\t1\n"
                                      "\n"
                                      "programs:\t\t\t\t\t\t\t      \\\n"
                                      "\t\t\t\tmaze -root\t\t\t\t    \\n\\\n"
                                      "  GL: \t\t\t\tsuperquadrics -root\t\t\t    \\n\\\n"
                                      "-\t\t\t\txmountains -b -root\t\t\t    \\n\\\n"
                                      "\n"
                                      "pointerHysteresis:  10\n";

// Goes through a full life: installed into a file with three foreign entries, installed again,
// joined by a second program, then both taken out. Each step builds on the file the one before
// left.
TEST_F(ScreenSaverRegistration, installsOurEntrySelectedAndTakesOnlyItOut)
{
    const std::u16string config = W((folder / ".xscreensaver").string());
    const std::u16string ours = u"/opt/Lumio 12/D3DScreenSaver/Lumio.scr";
    const std::u16string other = u"/opt/Lumio 12/DSScreenSaver/LumioScreensaver.scr";
    Put(folder / ".xscreensaver", kXScreenSaverFile);
    EXPECT_FALSE(nimbo::IsCurrentScreenSaver(config, ours));

    ASSERT_TRUE(nimbo::InstallScreenSaver(config, ours));
    std::vector<std::string> entries = nimbo::ScreenSaverEntries(config);
    ASSERT_EQ(entries.size(), 4u);
    // EntryProgram looks past what stands before the command: the GL: prefix of the second entry
    // and the dash that disables the third.
    EXPECT_EQ(nimbo::EntryProgram(entries[0]), "maze");
    EXPECT_EQ(nimbo::EntryProgram(entries[1]), "superquadrics");
    EXPECT_EQ(nimbo::EntryProgram(entries[2]), "xmountains");
    EXPECT_EQ(nimbo::EntryProgram(entries[3]), N(ours)) << entries[3];
    // The path contains a space and is therefore quoted in the command; EntryProgram gives it back
    // without the quotes.
    EXPECT_EQ(entries[3], "\"Lumio Slide Show\"  '/opt/Lumio 12/D3DScreenSaver/Lumio.scr' -root");
    std::string text = Bytes(folder / ".xscreensaver");
    // The file said random and 1 before. Mode one shows a single program, and selected counts from
    // zero, so 3 is the fourth entry.
    EXPECT_NE(text.find("mode:\t\tone\n"), std::string::npos) << text;
    EXPECT_NE(text.find("selected:\t\t3\n"), std::string::npos) << text;
    EXPECT_NE(text.find("pointerHysteresis:  10\n"), std::string::npos) << "other settings stay";
    EXPECT_NE(text.find("timeout:\t0:10:00\n"), std::string::npos);
    EXPECT_TRUE(nimbo::IsCurrentScreenSaver(config, ours));
    EXPECT_TRUE(nimbo::IsCurrentScreenSaver(config, u"/OPT/lumio 12/d3dscreensaver/LUMIO.SCR")) << "any letter case";
    EXPECT_FALSE(nimbo::IsCurrentScreenSaver(config, other));

    // Installed again, and the other presenter's program: one entry each.
    ASSERT_TRUE(nimbo::InstallScreenSaver(config, ours));
    // Installing the other program makes it current but leaves our first entry in the list: three
    // foreign entries and two of ours.
    ASSERT_TRUE(nimbo::InstallScreenSaver(config, other));
    entries = nimbo::ScreenSaverEntries(config);
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_TRUE(nimbo::IsCurrentScreenSaver(config, other));
    EXPECT_FALSE(nimbo::IsCurrentScreenSaver(config, ours));

    // Taken out: our two entries go, the others stay as they were.
    ASSERT_TRUE(nimbo::InstallScreenSaver(config, u"", {ours, other}));
    entries = nimbo::ScreenSaverEntries(config);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0], "maze -root");
    // Tabs within an entry are kept, while the padding around it and the continuation marks are
    // not part of what is returned.
    EXPECT_EQ(entries[1], "GL: \t\t\t\tsuperquadrics -root");
    EXPECT_EQ(entries[2], "-\t\t\t\txmountains -b -root");
    text = Bytes(folder / ".xscreensaver");
    // The selected program was among those removed, so the mode becomes blank and no foreign entry
    // takes its place.
    EXPECT_NE(text.find("mode:\t\tblank\n"), std::string::npos) << text;
    EXPECT_FALSE(nimbo::IsCurrentScreenSaver(config, ours));
    EXPECT_FALSE(nimbo::IsCurrentScreenSaver(config, other));
}

// With no configuration file, installing has to create one that the reading functions understand.
TEST_F(ScreenSaverRegistration, startsAFileWhereThereIsNone)
{
    const std::u16string config = W((folder / ".xscreensaver").string());
    const std::u16string ours = W((folder / "D3DScreenSaver/Lumio.scr").string());
    ASSERT_TRUE(nimbo::InstallScreenSaver(config, ours));
    const std::vector<std::string> entries = nimbo::ScreenSaverEntries(config);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(nimbo::EntryProgram(entries[0]), N(ours));
    EXPECT_TRUE(nimbo::IsCurrentScreenSaver(config, ours));
    // A program selected by hand in another mode is not ours as current.
    std::string text = Bytes(folder / ".xscreensaver");
    // The text replaced is ten characters long: five for mode:, two tabs and three for one. Our
    // entry stays in the file and stays selected; just the mode differs.
    text.replace(text.find("mode:\t\tone"), 10, "mode:\t\trandom");
    Put(folder / ".xscreensaver", text);
    EXPECT_FALSE(nimbo::IsCurrentScreenSaver(config, ours));
}

// ---- the dialog -------------------------------------------------------------------------------------------------------

std::vector<std::pair<UINT, DWORD_PTR>> g_help;
// Stands in for the help viewer: it notes the command and the topic in g_help and opens nothing.
HWND RecordHelp(HWND, LPCWSTR, UINT command, DWORD_PTR data)
{
    g_help.emplace_back(command, data);
    return nullptr;
}

class NimboDialog : public Folder
{
protected:
    static void SetUpTestSuite() { LoadProgram(); }
    void SetUp() override
    {
        Folder::SetUp();
        host.dataManager = &data;
        // Answers at once, so no message box can hold up the test. It captures this fixture, which
        // is why TearDown must put the previous answerer back.
        previousAnswerer = win::SetMessageBoxAnswerer([this](const win::MessageBoxRequest& r) {
            told.push_back(r.text);
            return IDOK;
        });
        previousHelp = win::SetHtmlHelpHandler(RecordHelp);
        g_help.clear();
        listFile = folder / "nimbo.data";
        config = folder / ".xscreensaver";
        // A short video and a sound, made by ffmpeg.
        video = folder / "clip.avi";
        sound = folder / "sound.wav";
        // One second of a 64 x 48 test picture at five frames a second, and one second of a tone.
        // The setup fails without ffmpeg. The paths are quoted for the shell.
        const std::string make = "ffmpeg -v error -y -f lavfi -i testsrc=size=64x48:rate=5 -t 1 '" +
                                 video.string() + "' -f lavfi -i sine=duration=1 '" + sound.string() + "'";
        ASSERT_EQ(std::system(make.c_str()), 0);
    }
    void TearDown() override
    {
        // The handlers are put back before the folder goes and the fixture is destroyed, as the
        // answerer writes into it.
        win::SetMessageBoxAnswerer(previousAnswerer);
        win::SetHtmlHelpHandler(previousHelp);
        present::test::RefuseDeviceCreation(false);
        Folder::TearDown();
    }
    DirEntryRefCountPtr Entry(const fs::path& path) { return data.GetDirEntry(W(path.string()).c_str()); }
    CDirRefTable Table(const std::vector<fs::path>& paths)
    {
        CDirRefTable table;
        for (const fs::path& p : paths)
            table.Add(Entry(p));
        return table;
    }
    // Points the list file, the screen-saver configuration and the program folder into the test's
    // folder, so nothing of the user's is touched. As direct3D answers true, the tests expect the
    // program under D3DScreenSaver.
    NimboDlgOptions Options(const CDirRefTable& selection)
    {
        NimboDlgOptions o;
        o.host = &host;
        o.selection = selection;
        o.registryKey = kKey;
        o.listFile = W(listFile.string());
        o.screenSaverConfig = W(config.string());
        o.programFolder = W(folder.string());
        o.direct3D = [] { return true; };
        return o;
    }
    // Gives the paths in the order of the list. Shortcuts are not followed, so an entry shows its
    // own path; an entry without a path gives an empty string.
    static std::vector<std::string> Paths(CNimboFileList* list)
    {
        std::vector<std::string> out;
        CDirRefTable entries;
        list->GetEntries(entries);
        for (int i = 0; i < entries.GetCount(); ++i)
        {
            const CWideString path = entries.GetAt(i)->GetPath(/*followShortcut=*/FALSE);
            out.push_back(N(path.GetText() ? path.GetText() : u""));
        }
        return out;
    }
    // Shows the dialog modally and hands its window to act. DoModal returns once the dialog is
    // closed, so act has to end it, as the tests do by posting IDOK or IDCANCEL.
    INT_PTR Run(CNimboDlg& dialog, std::function<void(HWND)> act)
    {
        INT_PTR answer = -1;
        viewertest::WithDialog(CNimboDlg::kSetAsDefault, std::move(act), [&] { answer = dialog.DoModal(); });
        return answer;
    }
    static void Save(HWND window, const std::string& name)
    {
        const std::string artifacts = std::string(LUMIO_BINARY_DIR) + "/test-artifacts";
        fs::create_directories(artifacts);
        EXPECT_TRUE(win::test::SavePng(win::test::RenderWindow(window), artifacts + "/screen-saver-" + name + ".png"));
    }
    // Reads the raw value, so a wrong type or size is noticed as well. 0xFFFFFFFF stands for not
    // stored and is therefore no use as an expected stored value.
    DWORD StoredDword(const char16_t* name)
    {
        const auto raw = RawValue(kKey, name);
        DWORD v = 0xFFFFFFFF;
        if (raw.first == REG_DWORD && raw.second.size() == 4)
            std::memcpy(&v, raw.second.data(), 4);
        return v;
    }

    // Declared before host, which points to it, so that it is destroyed after host.
    CDataManager data{u"", 0};
    browsetest::HostBrowserFake host{nullptr};
    win::MessageBoxAnswerer previousAnswerer;
    win::HtmlHelpHandler previousHelp = nullptr;
    std::vector<std::u16string> told;
    fs::path listFile, config, video, sound;
};

// The browser's still pictures come first (videos and sounds left out),
// then the saved pictures whose files are still there, each picture once.
TEST_F(NimboDialog, listsTheSelectedStillPicturesThenTheSavedOnesOnce)
{
    ASSERT_TRUE(nimbo::WriteList(W(listFile.string()), {{W(kCameraB), u"", u""},
                                                        {W((folder / "gone.jpg").string()), u"", u""},
                                                        {W(kCameraC), u"", u""}}));
    // Of the selection the video and the sound fall away, leaving A and B. Of the saved list B is
    // already there and gone.jpg does not exist, so just C is added: A, B, C.
    CNimboDlg dialog(Options(Table({kCameraA, video, sound, kCameraB})));
    std::vector<std::string> shown;
    // Each flag starts as the opposite of what is expected, so the test fails if the callback does
    // not run.
    bool removeEnabled = true, removeAfterSelect = false, boxTicked = false;
    const INT_PTR answer = Run(dialog, [&](HWND window) {
        shown = Paths(dialog.GetList());
        removeEnabled = IsWindowEnabled(GetDlgItem(window, CNimboDlg::kRemove));
        boxTicked = IsDlgButtonChecked(window, CNimboDlg::kSetAsDefault) == BST_CHECKED;
        CFileListCtrl* list = dialog.GetList()->GetList();
        // The placeholder from the dialog's template is hidden, and the real list control stands
        // in with its own id.
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(window, CNimboDlg::kListPlace)));
        EXPECT_EQ(GetDlgCtrlID(list->GetSafeHwnd()), CNimboDlg::kList);
        // A click on the first thumbnail selects it: Remove comes on.
        const RECT cell = list->GetItemRect(0);
        // A mouse click at the middle of the cell, in screen coordinates, tests the way from the
        // list to the dialog's button as a user would go it.
        win::test::Click(win::test::ScreenPoint(list->GetSafeHwnd(), (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
        win::test::PumpUntilIdle();
        removeAfterSelect = IsWindowEnabled(GetDlgItem(window, CNimboDlg::kRemove));
        // The second picture's thumbnail: coloured pixels inside its cell.
        EXPECT_TRUE(win::test::PumpUntil([&] {
            // A thumbnail may be drawn some time after the list appears, so the window is rendered
            // again until it shows.
            const win::test::Image shot = win::test::RenderWindow(list->GetSafeHwnd());
            // The cell is limited to the rendered image, since it may reach beyond the visible
            // part of the list.
            const RECT c = list->GetItemRect(1);
            int coloured = 0;
            for (int y = std::max(0, int(c.top)); y < std::min(shot.height, int(c.bottom)); ++y)
                for (int x = std::max(0, int(c.left)); x < std::min(shot.width, int(c.right)); ++x)
                {
                    const COLORREF p = shot.At(x, y);
                    // Grey, black and white have equal red and blue, so a difference above 30
                    // points to a photograph and not to frame or background. More than 500 such
                    // pixels are asked for.
                    coloured += std::abs(int(GetRValue(p)) - int(GetBValue(p))) > 30;
                }
            return coloured > 500;
        })) << "no thumbnail drawn";
        Save(window, "creator");
        // Posted, not sent, so that the callback returns before the dialog starts to close.
        PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(answer, IDCANCEL);
    EXPECT_EQ(shown, (std::vector<std::string>{kCameraA, kCameraB, kCameraC}));
    EXPECT_FALSE(removeEnabled);
    EXPECT_TRUE(removeAfterSelect);
    EXPECT_TRUE(boxTicked) << "SetAsDefaultScreenSaver is 1 at first";
    EXPECT_FALSE(fs::exists(config)) << "Cancel registers nothing";
    EXPECT_EQ(nimbo::ReadList(W(listFile.string())).size(), 3u) << "Cancel writes nothing";
}

// One picture is too few (text 1477, the dialog stays); two are written
// with their captions filled from each picture and the screen saver
// registered; the box cleared later takes our registration out.
TEST_F(NimboDialog, okWritesTheListWithItsCaptionsAndRegistersTheScreenSaver)
{
    {
        // Writes the caption settings to the section the dialog reads; the block ends before the
        // first dialog opens. The tag in angle brackets is to be replaced by each picture's own
        // value.
        CSlideShowOptions settings(kKey, u"Nimbo");
        settings.SetUseHeader(1);
        settings.SetHeaderText(u"F <EXIF Image Info:F Number>");
        settings.SetUseFooter(0);
        settings.SetFooterText(u"not used");
    }
    {
        CNimboDlg dialog(Options(Table({kCameraA})));
        bool stayed = false;
        Run(dialog, [&](HWND window) {
            // Sent, so that OK has been dealt with completely when the next line looks whether the
            // dialog is still open.
            SendMessageW(window, WM_COMMAND, IDOK, 0);
            stayed = IsWindow(window) && IsWindowVisible(window);
            PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
        });
        EXPECT_TRUE(stayed);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0], Text(CNimboDlg::kTextTooFew));
        EXPECT_FALSE(fs::exists(listFile));
    }
    // Drops the message about too few pictures, so the check below sees just what the second
    // dialog says.
    told.clear();
    CNimboDlg dialog(Options(Table({kCameraA, kCameraB})));
    const INT_PTR answer = Run(dialog, [&](HWND window) { PostMessageW(window, WM_COMMAND, IDOK, 0); });
    EXPECT_EQ(answer, IDOK);
    EXPECT_TRUE(told.empty());
    const std::vector<nimbo::ListRecord> written = nimbo::ReadList(W(listFile.string()));
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(N(written[0].path), kCameraA);
    EXPECT_EQ(N(written[1].path), kCameraB);
    // The F number as exiftool reads it (the second picture has none).
    for (int i = 0; i < 2; ++i)
    {
        const std::string path = i ? kCameraB : kCameraA;
        // An independent program gives the expected value. With -s3 exiftool prints the bare
        // value, and nothing at all when the tag is absent; then number stays empty.
        FILE* pipe = popen(("exiftool -s3 -FNumber '" + path + "'").c_str(), "r");
        char line[64] = {};
        const bool read = pipe && fgets(line, sizeof line, pipe);
        if (pipe)
            pclose(pipe);
        std::string number(read ? line : "");
        // Cuts the line end: in 2.4 and a newline the last other character is at 2, so the text is
        // erased from 3. For an empty string npos + 1 is 0, which erases nothing.
        number.erase(number.find_last_not_of("\r\n") + 1);
        if (i == 0)
            EXPECT_EQ(number, "2.4");
        // For the second picture number is empty, which find reports at 0; the check below then
        // shows that its tag was replaced as well.
        EXPECT_NE(N(written[std::size_t(i)].header).find(number), std::string::npos)
            << N(written[std::size_t(i)].header) << " vs " << number;
        EXPECT_EQ(N(written[std::size_t(i)].header).find('<'), std::string::npos);
        EXPECT_EQ(written[std::size_t(i)].footer, u"") << "a footer switched off is empty";
    }
    const std::u16string program = W((folder / "D3DScreenSaver/Lumio.scr").string());
    EXPECT_TRUE(nimbo::IsCurrentScreenSaver(W(config.string()), program));
    // The value is stored under its plain name, not with the Nimbo prefix that the slide-show
    // settings carry.
    EXPECT_EQ(StoredDword(u"SetAsDefaultScreenSaver"), 1u);
    EXPECT_EQ(StoredDword(u"NimboSetAsDefaultScreenSaver"), 0xFFFFFFFFu) << "stored without its section";

    // The box cleared: our registration goes, the list is written again.
    CNimboDlg again(Options(Table({kCameraC})));
    std::vector<std::string> shown;
    Run(again, [&](HWND window) {
        shown = Paths(again.GetList());
        // Sets the box without a click message, so the dialog has to read its state when OK
        // arrives.
        CheckDlgButton(window, CNimboDlg::kSetAsDefault, BST_UNCHECKED);
        PostMessageW(window, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(shown, (std::vector<std::string>{kCameraC, kCameraA, kCameraB}));
    EXPECT_FALSE(nimbo::IsCurrentScreenSaver(W(config.string()), program));
    // Our entry was the only one in this file, so the list of programs ends up empty.
    EXPECT_TRUE(nimbo::ScreenSaverEntries(W(config.string())).empty());
    EXPECT_EQ(StoredDword(u"SetAsDefaultScreenSaver"), 0u);
    EXPECT_EQ(nimbo::ReadList(W(listFile.string())).size(), 3u);
}

// Add takes the still pictures it is given, once each, and tells once of
// the rest (text 1468); Remove takes the selected ones out.
TEST_F(NimboDialog, addLeavesOutWhatIsNoStillPictureAndRemoveTakesTheSelection)
{
    // The callback takes the place of the file chooser. Of its five paths B and C are new still
    // pictures, A is listed already, and the video and the sound share one message.
    NimboDlgOptions options = Options(Table({kCameraA}));
    options.choosePaths = [&](std::vector<std::u16string>& paths) {
        paths = {W(kCameraB), W(video.string()), W(kCameraA), W(sound.string()), W(kCameraC)};
        return true;
    };
    CNimboDlg dialog(std::move(options));
    std::vector<std::string> added, afterRemove;
    Run(dialog, [&](HWND window) {
        SendMessageW(window, WM_COMMAND, MAKEWPARAM(CNimboDlg::kAdd, BN_CLICKED), 0);
        added = Paths(dialog.GetList());
        CFileListCtrl* list = dialog.GetList()->GetList();
        // Index 1 is the picture B. The selection is made by code here, and the handler is called
        // directly so that the Remove button follows.
        list->SelectItem(1, true);
        dialog.GetList()->OnListSelectionChanged();
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window, CNimboDlg::kRemove)));
        SendMessageW(window, WM_COMMAND, MAKEWPARAM(CNimboDlg::kRemove, BN_CLICKED), 0);
        afterRemove = Paths(dialog.GetList());
        // Once the selected picture is gone nothing is selected, so Remove has to go off again.
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window, CNimboDlg::kRemove)));
        PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(added, (std::vector<std::string>{kCameraA, kCameraB, kCameraC}));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], Text(CNimboDlg::kTextNotStill));
    EXPECT_EQ(afterRemove, (std::vector<std::string>{kCameraA, kCameraC}));
}

// The settings button opens the slide-show settings in the screen saver's
// variant over "Nimbo" (help 7000); the creator's help is topic 7000 too.
TEST_F(NimboDialog, opensTheScreenSaverVariantOfTheSettings)
{
    CNimboDlg dialog(Options(Table({kCameraA, kCameraB})));
    std::u16string title;
    Run(dialog, [&](HWND window) {
        SendMessageW(window, WM_COMMAND, MAKEWPARAM(CNimboDlg::kHelp, BN_CLICKED), 0);
        // The settings dialog is modal over the creator: the message sent in the last argument
        // returns once that dialog is closed, so its callback has to be in place beforehand and to
        // end it.
        viewertest::WithDialog(
            CSlideShowDlg::kSave,
            [&](HWND settings) {
                title = WindowText(settings);
                Save(settings, "settings");
                SendMessageW(settings, WM_COMMAND, MAKEWPARAM(CSlideShowDlg::kHelp, BN_CLICKED), 0);
                // Closed with OK, since the checks at the end look for settings that have been
                // saved.
                PostMessageW(settings, WM_COMMAND, IDOK, 0);
            },
            [&] { SendMessageW(window, WM_COMMAND, MAKEWPARAM(CNimboDlg::kSettings, BN_CLICKED), 0); });
        PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(title, Text(CSlideShowDlg::kTextScreenSaverTitle));
    // The first call comes from the creator's own Help button, the second from the settings
    // dialog.
    ASSERT_EQ(g_help.size(), 2u);
    EXPECT_EQ(g_help[0].second, DWORD_PTR(7000));
    EXPECT_EQ(g_help[1].second, DWORD_PTR(7000));
    EXPECT_EQ(StoredDword(u"NimboRepeat"), 1u) << "the screen saver's settings saved under its section";
    // Not stored at all, so the ordinary slide show's settings stay apart from the screen saver's.
    EXPECT_EQ(StoredDword(u"SlideShowRepeat"), 0xFFFFFFFFu);
}

// ---- the creators' picture list -------------------------------------------------------------------------------------

class NimboFileListTest : public NimboDialog
{
protected:
    // A window for the list, and the list over five pictures.
    std::unique_ptr<CNimboFileList> MakeList(int acceptDrops, CWnd& owner)
    {
        // A static initialiser runs once per process; registering the same class name a second
        // time would fail.
        static const bool registered = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = DefWindowProcW;
            wc.lpszClassName = u"NimboListOwner";
            RegisterClassW(&wc);
            return true;
        }();
        (void)registered;
        // A visible popup of 600 x 400, so that items have real positions for the drop test. The
        // caller keeps the owner alive longer than the list and destroys its window.
        owner.CreateEx(0, u"NimboListOwner", u"", WS_POPUP | WS_VISIBLE, RECT{0, 0, 600, 400}, nullptr, 0);
        auto list = std::make_unique<CNimboFileList>(NimboFileListOptions{
            .host = &host, .owner = &owner, .rect = RECT{0, 0, 600, 400}, .acceptDrops = acceptDrops, .id = 100});
        list->SetEntries(Table({kCameraA, kCameraB, kCameraC, kGoexif + "f2-exif.jpg", kGoexif + "f5-exif.jpg"}));
        return list;
    }
    // Turns paths into their positions in start, so an order reads as numbers. A path not in start
    // would show as its size, here 5.
    static std::vector<int> Order(CNimboFileList& list, const std::vector<std::string>& start)
    {
        std::vector<int> out;
        for (const std::string& p : Paths(&list))
            out.push_back(int(std::find(start.begin(), start.end(), p) - start.begin()));
        return out;
    }
    static std::vector<int> Selected(CNimboFileList& list) { return list.GetList()->GetSelectedIndices(); }
};

// Moving goes one step at a time: the neighbour beyond the block changes sides with it. A
// selection with gaps is drawn together first.
TEST_F(NimboFileListTest, movesTheSelectionAsOneBlockKeepingItSelected)
{
    CWnd owner;
    auto list = MakeList(1, owner);
    ASSERT_NE(list->GetList(), nullptr);
    const std::vector<std::string> start = Paths(list.get());
    ASSERT_EQ(start.size(), 5u);
    struct Case
    {
        const char* what;
        std::vector<int> select;
        bool up;
        std::vector<int> order, selected;
    };
    // For 0 and 2 down, the item after the last selected one is 3; it goes in front and the block
    // follows: 1, 3, 0, 2, 4. At either end of the list nothing moves and the selection stays.
    const Case cases[] = {
        {"2 and 3 down", {2, 3}, false, {0, 1, 4, 2, 3}, {3, 4}},
        {"2 and 3 up", {2, 3}, true, {0, 2, 3, 1, 4}, {1, 2}},
        {"the first up", {0}, true, {0, 1, 2, 3, 4}, {0}},
        {"the last two down", {3, 4}, false, {0, 1, 2, 3, 4}, {3, 4}},
        {"0 and 2 down", {0, 2}, false, {1, 3, 0, 2, 4}, {2, 3}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        list->SetEntries(CDirRefTable());
        // This list accepts drops, so SetEntries adds to what is there. Without emptying it the
        // order of the last case would remain in front.
        list->RemoveAll();
        CDirRefTable table;
        for (const std::string& p : start)
            table.Add(Entry(p));
        list->SetEntries(table);
        for (int i : c.select)
            list->GetList()->SelectItem(i, true);
        // The selections in the table are in ascending order, so front and back are the lowest and
        // the highest index.
        EXPECT_EQ(list->IsFirstSelected(), c.select.front() == 0);
        EXPECT_EQ(list->IsLastSelected(), c.select.back() == 4);
        list->MoveSelection(c.up);
        EXPECT_EQ(Order(*list, start), c.order);
        EXPECT_EQ(Selected(*list), c.selected);
    }
    owner.DestroyWindow();
}

TEST_F(NimboFileListTest, takesDroppedPicturesWherePointedOnlyWhenItAcceptsDrops)
{
    CWnd owner;
    auto list = MakeList(1, owner);
    const std::vector<std::string> start = Paths(list.get());
    win::DragData pictures;
    const std::string d1 = kGoexif + "f6-exif.jpg";
    const std::string d2 = kGoexif + "f7-exif.jpg";
    pictures.files = {W(d1), W(d2)};
    // Between items 0 and 1: on item 1's cell, before its middle.
    const RECT second = list->GetList()->GetItemRect(1);
    // Two pixels inside the left edge of the second cell: the left half means before this item,
    // the right half would mean after it.
    const POINT between{second.left + 2, (second.top + second.bottom) / 2};
    EXPECT_NE(list->DragOver(pictures, 0, between, DROPEFFECT_COPY | DROPEFFECT_LINK), DWORD(DROPEFFECT_NONE));
    // Both files go in at the pointed place in the order given: 0, d1, d2, 1 and so on, seven in
    // all.
    list->Drop(pictures, 0, between, DROPEFFECT_COPY, DROPEFFECT_COPY | DROPEFFECT_LINK);
    const std::vector<std::string> after = Paths(list.get());
    ASSERT_EQ(after.size(), 7u);
    EXPECT_EQ(after[0], start[0]);
    EXPECT_EQ(after[1], d1);
    EXPECT_EQ(after[2], d2);
    EXPECT_EQ(after[3], start[1]);

    // A sound among them: refused.
    win::DragData mixed;
    mixed.files = {W(d1), W(sound.string())};
    // One file that is no picture refuses the whole drag; the picture beside it is not taken
    // alone.
    EXPECT_EQ(list->DragOver(mixed, 0, between, DROPEFFECT_COPY), DWORD(DROPEFFECT_NONE));
    EXPECT_EQ(Paths(list.get()).size(), 7u);
    owner.DestroyWindow();

    // The screen saver's list takes none and drags nothing.
    CWnd other;
    auto still = MakeList(0, other);
    EXPECT_EQ(still->DragOver(pictures, 0, between, DROPEFFECT_COPY | DROPEFFECT_LINK), DWORD(DROPEFFECT_NONE));
    // Drop refuses by itself too, without relying on DragOver having refused before.
    EXPECT_EQ(still->Drop(pictures, 0, between, DROPEFFECT_COPY, DROPEFFECT_COPY), DWORD(DROPEFFECT_NONE));
    EXPECT_FALSE(still->CanDragItems());
    EXPECT_EQ(Paths(still.get()).size(), 5u);
    // With accept-drops 0 a new table replaces the list's; with 1 it is appended.
    still->SetEntries(Table({kCameraA}));
    // The five pictures from MakeList are gone and the one given remains.
    EXPECT_EQ(Paths(still.get()).size(), 1u);
    CWnd third;
    auto open = MakeList(1, third);
    open->SetEntries(Table({kCameraA}));
    // Five and one: kCameraA was listed already and is added again, so SetEntries does not drop
    // duplicates. A caller that wants each picture once has to see to it itself.
    EXPECT_EQ(Paths(open.get()).size(), 6u);
    other.DestroyWindow();
    third.DestroyWindow();
}
} // namespace nimbo_test
