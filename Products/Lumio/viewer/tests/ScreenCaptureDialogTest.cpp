// Screen capture from the viewer: the BMP writer against ImageMagick's
// reading of the same DIB (24-bit bottom-up and top-down, 8-bit with its
// colour table, RLE), a header it cannot write and a file it cannot make
// leaving no file and starting no editor; the settings under
// "VorScreenCapture" round trip; the dialog's first run, its region sizes
// (the size dialog's refusals and a new size at the top of the list); an
// offscreen capture of the viewer equal to its render; the editor started
// with the quoted file and "/ee" when it is this program; Tools > Screen
// Capture and the tray menu's item.
#include "BrowseTestSupport.h"
#include "Products/Lumio/app/tests/PictureCompare.h"

#include "Common/foundation/PathUtil.h"
#include "Common/ui/ColorScheme.h"
#include "Platform/capture/ScreenCapture.h"
#include "Platform/win32/GlobalMemory.h"
#include "Platform/win32/Registry.h"
#include "Platform/win32/Threads.h"
#include "Platform/windows/CommonControls.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Dialog.h"
#include "Platform/windows/Menu.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/Frames.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/ShellMessages.h"
#include "Products/Lumio/app/TrayWnd.h"
#include "Products/Lumio/viewer/ScreenCaptureDialog.h"
#include "Products/Lumio/viewer/ViewerFrame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace screen_capture_dialog_test {

using namespace browsetest;
using namespace picturecompare;
namespace fs = std::filesystem;

namespace
{
// The whole file as raw bytes. A file that does not exist gives an empty string, which the callers
// check for by size or by waiting.
std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The DIB of a BMP file (its 14-byte file header left off) in global memory.
HGLOBAL DibOfBmp(const std::string& bytes)
{
    // Needs at least 14 + 40 = 54 bytes, the file header and a full BITMAPINFOHEADER; anything
    // shorter, a missing file included, gives null.
    if (bytes.size() < 14 + sizeof(BITMAPINFOHEADER))
        return nullptr;
    // A movable block, as the clipboard and the capture code pass DIBs around; its handle has to
    // be locked before the bytes can be reached.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size() - 14);
    std::memcpy(GlobalLock(block), bytes.data() + 14, bytes.size() - 14);
    GlobalUnlock(block);
    return block;
}

// The same DIB stored top-down: rows in the other order, the height negative.
HGLOBAL TopDown(HGLOBAL bottomUp)
{
    // Returns a new block and leaves the one passed in to the caller. It fits only a DIB without a
    // colour table, because it takes the rows to start right after the header.
    const SIZE_T size = GlobalSize(bottomUp);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    auto* from = static_cast<BYTE*>(GlobalLock(bottomUp));
    auto* to = static_cast<BYTE*>(GlobalLock(block));
    std::memcpy(to, from, sizeof(BITMAPINFOHEADER));
    auto* h = reinterpret_cast<BITMAPINFOHEADER*>(to);
    // Rows are padded to 4 bytes. For 70 pixels of 24 bits: (1680 + 31) / 32 = 53, times 4 is 212
    // bytes for 210 bytes of colour.
    const int stride = ((h->biBitCount * h->biWidth + 31) / 32) * 4;
    // Read before the height is negated below; the copy loop needs the positive count. With 46
    // rows, row 0 of the copy comes from row 45 of the source.
    const int rows = h->biHeight;
    for (int y = 0; y < rows; ++y)
        std::memcpy(to + sizeof(BITMAPINFOHEADER) + size_t(y) * size_t(stride),
                    from + sizeof(BITMAPINFOHEADER) + size_t(rows - 1 - y) * size_t(stride), size_t(stride));
    h->biHeight = -rows;
    GlobalUnlock(block);
    GlobalUnlock(bottomUp);
    return block;
}

// Each test gets its own registry, folder and store, and every message box is answered at once and
// kept in `boxes`, so that a refusal can be checked and no box holds up a test.
class TheScreenCapture : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        InitProcess();
        win::test::InitGui();
        EnsureColorSchemeTable();
    }
    void SetUp() override
    {
        ASSERT_NE(ProgramTexts::Module(), nullptr);
        store = std::make_unique<COptions>(CString(kProductKeyPath));
        TurnOverlaysOff(*store);
        // The answerer captures this fixture, so TearDown must put the previous one back before
        // the fixture goes.
        previousAnswerer = win::SetMessageBoxAnswerer([this](const win::MessageBoxRequest& r) {
            boxes.push_back(r);
            return IDOK;
        });
        // The state is shared by the whole process. It is reset before and after each test, so
        // that an editor path or a list of frames from one test does not reach the next.
        GetScreenCaptureState() = ScreenCaptureState{};
    }
    void TearDown() override
    {
        win::SetMessageBoxAnswerer(previousAnswerer);
        GetScreenCaptureState() = ScreenCaptureState{};
    }
    // A BMP of ImageMagick's (its BMP3 form), at `out`.
    std::string MakeBmp(const std::string& arguments, const std::string& out)
    {
        // The bmp3 prefix fixes the header's form: DibOfBmp and TopDown both read it as a
        // BITMAPINFOHEADER. A failure is only recorded here, since a function that returns a value
        // cannot use ASSERT.
        EXPECT_EQ(std::system(("/usr/bin/convert " + arguments + " 'bmp3:" + out + "'").c_str()), 0) << arguments;
        return out;
    }

    // The requests in the order the boxes were shown.
    std::vector<win::MessageBoxRequest> boxes;
    win::MessageBoxAnswerer previousAnswerer;
    ProgramTexts programTexts;
    PrivateRegistry registry;
    ScratchFolder folder;
    std::unique_ptr<COptions> store;
};

// Runs `act` on the first dialog showing the control `marker`, from the
// modal loop `start` enters; `act` may arm the next one itself.
std::function<void(HWND)> g_act;
// The control id that tells the awaited dialog from the thread's other windows; ArmDialog sets it
// together with g_act.
UINT g_marker = 0;
// Ticks inside whichever modal loop is running. With nothing armed it does nothing; with an action
// armed it looks for the dialog anew on each tick until it shows.
void OnDialogTimer(HWND, UINT, UINT_PTR, DWORD)
{
    if (!g_act)
        return;
    HWND found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND hwnd, LPARAM out) {
            if (IsWindowVisible(hwnd) && GetDlgItem(hwnd, int(g_marker)))
            {
                *reinterpret_cast<HWND*>(out) = hwnd;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    if (!found)
        return;
    // Cleared before the call and not after it: the action may arm the next dialog from inside,
    // and clearing afterwards would wipe that out.
    const std::function<void(HWND)> once = std::move(g_act);
    g_act = nullptr;
    once(found);
}
// Sets what happens to the next dialog with this control. There is one slot only, so arming again
// replaces an action that has not run yet.
void ArmDialog(UINT marker, std::function<void(HWND)> act)
{
    g_marker = marker;
    g_act = std::move(act);
}
// One timer serves the first dialog and those opened from it, because each nested modal loop
// dispatches its ticks. The action is cleared at the end, so one that never found its dialog
// cannot run in a later call.
void RunDialogs(const std::function<void()>& start)
{
    const UINT_PTR timer = SetTimer(nullptr, 0, 10, &OnDialogTimer);
    start();
    KillTimer(nullptr, timer);
    g_act = nullptr;
}
// The texts of a combo box's list from top to bottom.
std::vector<std::u16string> Items(HWND combo)
{
    std::vector<std::u16string> items;
    const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i)
    {
        // CB_GETLBTEXT takes no buffer size, so the items have to stay below 64 characters.
        WCHAR text[64] = {};
        SendMessageW(combo, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text));
        items.push_back(text);
    }
    return items;
}
} // namespace

// Writes each DIB out again and lets ImageMagick judge both files, so the writer is not checked by
// code that shares its view of the format. The second half feeds it DIBs and paths it has to
// refuse.
TEST_F(TheScreenCapture, writesBmpFilesAsImageMagickReadsTheirDibAndNoneItCannotWrite)
{
    MakeBmp("rose: -type TrueColor", folder.Path("rose24.bmp"));
    MakeBmp("rose: -colors 16 -type Palette", folder.Path("rose8.bmp"));
    MakeBmp("rose: -colors 64 -type Palette -compress RLE", folder.Path("rle8.bmp"));
    struct Case
    {
        const char* what;
        std::string source;
        bool topDown;
    } cases[] = {
        {"24-bit bottom-up", folder.Path("rose24.bmp"), false},
        {"24-bit top-down", folder.Path("rose24.bmp"), true},
        {"a palette", folder.Path("rose8.bmp"), false},
        {"RLE", folder.Path("rle8.bmp"), false},
    };
    // Numbers the written files, since two cases share one source.
    int n = 0;
    for (const Case& c : cases)
    {
        HGLOBAL dib = DibOfBmp(Read(c.source));
        ASSERT_NE(dib, nullptr) << c.what;
        if (c.topDown)
        {
            // The turned DIB is a block of its own, so the first one is freed here and its handle
            // replaced.
            HGLOBAL turned = TopDown(dib);
            GlobalFree(dib);
            dib = turned;
        }
        const std::string out = folder.Path("written" + std::to_string(n++) + ".bmp");
        EXPECT_EQ(WriteDibAsBmpFile(dib, W(out)), kBmpWritten) << c.what;
        // ImageMagick reads the written file as it reads the source: upright, pixel for pixel.
        const Rgb written = ReadPpm("/usr/bin/convert '" + out + "' -depth 8 ppm:-");
        const Rgb source = ReadPpm("/usr/bin/convert '" + c.source + "' -depth 8 ppm:-");
        // The size of ImageMagick's built-in rose picture. Without this check two failed reads,
        // both empty, would count as equal.
        ASSERT_EQ(written.width, 70) << c.what;
        ASSERT_EQ(written.height, 46) << c.what;
        EXPECT_TRUE(written.bytes == source.bytes) << c.what;
        const std::string bytes = Read(out);
        ASSERT_GE(bytes.size(), 54u);
        // The file's size stands at offset 2 of the BMP header, which is not aligned for a DWORD,
        // hence the memcpy.
        DWORD fileSize = 0;
        std::memcpy(&fileSize, bytes.data() + 2, 4);
        EXPECT_EQ(fileSize, bytes.size()) << c.what;
    }

    // A header of another kind, sizes past the block, and a file that cannot be made: no file, an error.
    HGLOBAL core = DibOfBmp(Read(folder.Path("rose24.bmp")));
    // 12 is the size of the older BITMAPCOREHEADER, a header with other fields; the rest of the
    // block stays as it was.
    static_cast<BITMAPINFOHEADER*>(GlobalLock(core))->biSize = 12;
    GlobalUnlock(core);
    EXPECT_EQ(WriteDibAsBmpFile(core, W(folder.Path("core.bmp"))), kBmpBadHeader);
    EXPECT_FALSE(fs::exists(folder.Path("core.bmp")));
    HGLOBAL tall = DibOfBmp(Read(folder.Path("rose24.bmp")));
    // 4000 rows of 212 bytes would need 848000 bytes, while the block holds 46 rows, 9752 bytes.
    // The writer has to compare the header with the block's size before it reads the rows.
    static_cast<BITMAPINFOHEADER*>(GlobalLock(tall))->biHeight = 4000;
    GlobalUnlock(tall);
    EXPECT_EQ(WriteDibAsBmpFile(tall, W(folder.Path("tall.bmp"))), kBmpBadHeader);
    EXPECT_FALSE(fs::exists(folder.Path("tall.bmp")));
    HGLOBAL fine = DibOfBmp(Read(folder.Path("rose24.bmp")));
    // The folder "missing" was never made, so the DIB is fine and only creating the file fails.
    EXPECT_EQ(WriteDibAsBmpFile(fine, W(folder.Path("missing/x.bmp"))), kBmpNoFile);
    EXPECT_FALSE(fs::exists(folder.Path("missing/x.bmp")));
    // A null handle cannot be locked, which has a result of its own, apart from a bad header.
    EXPECT_EQ(WriteDibAsBmpFile(nullptr, W(folder.Path("none.bmp"))), kBmpNoLock);
}

// First the settings' round trip and their stored form, then the editor: a failed write followed
// by a good one, in that order, so that the empty folder proves the failure left nothing.
TEST_F(TheScreenCapture, keepsItsSettingsUnderItsKeyAndStartsTheEditorOnlyWithAFile)
{
    ScreenCaptureSettings missing;
    // Nothing has been saved yet, and the load has to say so by its result.
    EXPECT_FALSE(LoadScreenCaptureSettings(missing));
    ScreenCaptureSettings s;
    s.source = 3;
    s.destination = 2;
    s.initCapture = 1;
    s.includeCursor = 1;
    s.timerDelay = 12;
    s.fixedWidth = 800;
    s.fixedHeight = 600;
    s.hotKeyModifiers = HOTKEYF_CONTROL | HOTKEYF_ALT;
    s.virtualKeyCode = 'Q';
    s.hotkeyEnWin = 0;
    s.btnDelEnWin = 1;
    s.cbRegionSizeEnWin = 1;
    s.editTimerEnWin = 1;
    s.udEnWin = 1;
    s.openInEditor = 1;
    // The list is stored as shown, with the leading spaces that line up the widths and with the
    // closing entry that asks for another size.
    s.regionSizes = {u"  800 x 600", u"1024 x 768", u"Another size..."};
    SaveScreenCaptureSettings(s);
    // A fresh object, so that equal values can only have come from the registry.
    ScreenCaptureSettings back;
    ASSERT_TRUE(LoadScreenCaptureSettings(back));
    EXPECT_EQ(back.source, 3);
    EXPECT_EQ(back.destination, 2);
    EXPECT_EQ(back.initCapture, 1);
    EXPECT_EQ(back.includeCursor, 1);
    EXPECT_EQ(back.timerDelay, 12);
    EXPECT_EQ(back.fixedWidth, 800);
    EXPECT_EQ(back.fixedHeight, 600);
    EXPECT_EQ(back.hotKeyModifiers, HOTKEYF_CONTROL | HOTKEYF_ALT);
    EXPECT_EQ(back.virtualKeyCode, 'Q');
    EXPECT_EQ(back.hotkeyEnWin, 0);
    EXPECT_EQ(back.openInEditor, 1);
    EXPECT_EQ(back.regionSizes, s.regionSizes);
    // As stored: binary values of 4 bytes, the hot key's of 2, the list with its two zeros at the end.
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kScreenCaptureKey, 0, KEY_READ, &key), ERROR_SUCCESS);
    for (const auto& [name, bytes] : std::vector<std::pair<const WCHAR*, DWORD>>{
             {u"Source", 4}, {u"TimerDelay", 4}, {u"HotkeyModifiers", 2}, {u"VirtualKeyCode", 2}, {u"UDEnWin", 4}})
    {
        // With no buffer given, the query returns only the type and the size, which is all that is
        // checked here.
        DWORD type = 0, size = 0;
        EXPECT_EQ(RegQueryValueExW(key, name, nullptr, &type, nullptr, &size), ERROR_SUCCESS) << N(name);
        EXPECT_EQ(type, DWORD(REG_BINARY)) << N(name);
        EXPECT_EQ(size, bytes) << N(name);
    }
    RegCloseKey(key);

    // The editor: this program's own name gets the quoted file and "/ee"; a
    // write that fails leaves no file and starts nothing.
    const std::string editor = folder.Path("lumio-editor.sh");
    // Stands in for the editor: it writes each argument it receives on a line of its own, so the
    // number of arguments shows as well as their text.
    std::ofstream(editor) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << folder.Path("editor-args.txt") << "'\n";
    // Without the execute permission the script could not be started as a program.
    fs::permissions(editor, fs::perms::owner_all);
    fs::create_directories(folder.Path("config"));
    fs::create_directories(folder.Path("desk"));
    // Points the desktop folder at `desk` inside the scratch folder. The captured file is saved
    // there, which keeps the test off the real desktop.
    std::ofstream(folder.Path("config/user-dirs.dirs")) << "XDG_DESKTOP_DIR=\"" << folder.Path("desk") << "\"\n";
    setenv("XDG_CONFIG_HOME", folder.Path("config").c_str(), 1);
    // Makes the script count as this program's own editor by its name, which is what brings the
    // "/ee" argument.
    GetScreenCaptureState().editorPath = W(editor);
    HGLOBAL broken = DibOfBmp(Read(MakeBmp("rose: -type TrueColor", folder.Path("r.bmp"))));
    // A header size the writer refuses, so the failure comes before any file is made.
    static_cast<BITMAPINFOHEADER*>(GlobalLock(broken))->biSize = 64;
    GlobalUnlock(broken);
    EXPECT_EQ(OpenCaptureInEditor(broken, 0), 0);
    EXPECT_TRUE(fs::is_empty(folder.Path("desk"))) << "no file after a failed write";
    EXPECT_FALSE(fs::exists(folder.Path("editor-args.txt"))) << "no editor either";
    HGLOBAL good = DibOfBmp(Read(folder.Path("r.bmp")));
    EXPECT_EQ(OpenCaptureInEditor(good, 0), 1);
    // The file's name comes from the program's texts, so the test does not fix its wording.
    const std::string written = folder.Path("desk/") + N(LoadAppString(CScreenCaptureDlg::kTextEditorFileName).GetString());
    EXPECT_TRUE(fs::exists(written));
    // The editor runs as a process of its own. The shell creates the output file before printf
    // fills it, so waiting for the file alone could read it empty.
    EXPECT_TRUE(win::test::PumpUntil([&] { return fs::exists(folder.Path("editor-args.txt")) && !Read(folder.Path("editor-args.txt")).empty(); }, 20000));
    // Two lines mean two arguments. The quotes must be gone and must have held the path together:
    // a path with a space would otherwise be spread over several lines.
    EXPECT_EQ(Read(folder.Path("editor-args.txt")), written + "\n/ee\n") << "the quoted file, one argument";
    // The environment belongs to the whole process, and later tests must not look into this test's
    // folder, which is deleted.
    unsetenv("XDG_CONFIG_HOME");
}

// Reads the dialog as it opens with no stored settings, then asks for four region sizes through
// the nested size dialog. Everything is gathered in `seen` while the dialogs run and checked after
// they have closed.
TEST_F(TheScreenCapture, opensOnItsFirstRunDefaultsAndListsANewRegionSizeAtTheTopOnce)
{
    CScreenCaptureDlg dialog(nullptr);
    struct Seen
    {
        // The starting values are the opposite of what is expected, so the checks fail if the
        // action never runs.
        bool screen = false, file = false, hotKey = false, delayEnabled = true, sizesEnabled = true;
        WORD key = 0;
        std::u16string delay;
        std::vector<std::u16string> sizes, after, again;
        std::u16string destinationText;
    } seen;
    const std::u16string other = LoadAppString(CScreenCaptureDlg::kTextOtherSize).GetString();
    ArmDialog(CScreenCaptureDlg::kRegionSizes, [&](HWND d) {
        seen.screen = IsDlgButtonChecked(d, CScreenCaptureDlg::kSource0) == BST_CHECKED;
        seen.file = IsDlgButtonChecked(d, CScreenCaptureDlg::kDestination1) == BST_CHECKED;
        seen.hotKey = IsDlgButtonChecked(d, CScreenCaptureDlg::kStartHotKey) == BST_CHECKED;
        // The control answers with the key in the low byte and the modifiers in the high byte, the
        // layout MAKEWORD builds in the check below.
        seen.key = WORD(SendDlgItemMessageW(d, CScreenCaptureDlg::kHotKey, HKM_GETHOTKEY, 0, 0));
        seen.delayEnabled = IsWindowEnabled(GetDlgItem(d, CScreenCaptureDlg::kDelay));
        seen.sizesEnabled = IsWindowEnabled(GetDlgItem(d, CScreenCaptureDlg::kRegionSizes));
        WCHAR text[16] = {};
        GetDlgItemTextW(d, CScreenCaptureDlg::kDelay, text, 16);
        seen.delay = text;
        HWND sizes = GetDlgItem(d, CScreenCaptureDlg::kRegionSizes);
        seen.sizes = Items(sizes);
        win::test::SavePng(win::test::RenderWindow(d),
                           std::string(LUMIO_BINARY_DIR) + "/test-artifacts/viewer-screen-capture.png");
        // A region of the size: the last item asks for one in the size dialog.
        SendMessageW(GetDlgItem(d, CScreenCaptureDlg::kSource3), BM_CLICK, 0, 0);
        // Picks the last item of the list and fills in the size dialog this opens. The action is
        // armed first, because the size dialog's modal loop runs inside the SendMessage at the end
        // of this lambda.
        const auto ask = [&](int width, int height, std::function<void()> then) {
            ArmDialog(CScreenCaptureSizeDlg::kWidth, [=](HWND size) {
                SetDlgItemInt(size, CScreenCaptureSizeDlg::kWidth, UINT(width), FALSE);
                SetDlgItemInt(size, CScreenCaptureSizeDlg::kHeight, UINT(height), FALSE);
                // The action runs once only, so the test relies on this click ending the size
                // dialog for a refused size as well.
                SendMessageW(GetDlgItem(size, IDOK), BM_CLICK, 0, 0);
                if (then)
                    then();
            });
            // The index is counted anew at each call, since an accepted size makes the list one
            // longer. CB_SETCURSEL does not notify the parent, so the selection change is sent by
            // hand after it.
            SendMessageW(sizes, CB_SETCURSEL, WPARAM(SendMessageW(sizes, CB_GETCOUNT, 0, 0) - 1), 0);
            SendMessageW(d, WM_COMMAND, MAKEWPARAM(CScreenCaptureDlg::kRegionSizes, CBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(sizes));
        };
        // Four requests in a row: no width, a width far beyond the screen, a valid size, and the
        // same size again. All but the third bring a message box.
        ask(0, 100, nullptr);
        ask(100000, 100, nullptr);
        ask(800, 600, nullptr);
        seen.after = Items(sizes);
        ask(800, 600, nullptr);
        seen.again = Items(sizes);
        SendMessageW(GetDlgItem(d, IDCANCEL), BM_CLICK, 0, 0);
    });
    RunDialogs([&] { EXPECT_EQ(dialog.DoModal(), IDCANCEL); });
    EXPECT_TRUE(seen.screen);
    EXPECT_TRUE(seen.file);
    EXPECT_TRUE(seen.hotKey);
    EXPECT_EQ(seen.key, MAKEWORD('P', HOTKEYF_CONTROL | HOTKEYF_SHIFT));
    EXPECT_FALSE(seen.delayEnabled);
    EXPECT_FALSE(seen.sizesEnabled);
    EXPECT_EQ(seen.delay, u"5");
    // The large sizes only on a screen that holds them; the last item asks for another.
    const SIZE screen = capture::ScreenSize();
    std::vector<std::u16string> expected;
    // Relies on the size texts having consecutive ids up to the first of the large sizes, which
    // are added by the screen's own size below.
    for (UINT id = CScreenCaptureDlg::kTextFirstSize; id < CScreenCaptureDlg::kTextSize1280; ++id)
        expected.push_back(LoadAppString(id).GetString());
    if (screen.cx >= 1280 && screen.cy >= 1024)
        expected.push_back(LoadAppString(CScreenCaptureDlg::kTextSize1280).GetString());
    if (screen.cx >= 1600 && screen.cy >= 1200)
        expected.push_back(LoadAppString(CScreenCaptureDlg::kTextSize1600).GetString());
    expected.push_back(other);
    EXPECT_EQ(seen.sizes, expected);
    ASSERT_EQ(boxes.size(), 3u) << "0 and too wide refused, 800 x 600 listed, then a duplicate";
    EXPECT_EQ(boxes[0].text, std::u16string(LoadAppString(CScreenCaptureDlg::kTextSizeOutside).GetString()));
    EXPECT_EQ(boxes[1].text, boxes[0].text);
    EXPECT_EQ(boxes[2].text, std::u16string(LoadAppString(CScreenCaptureDlg::kTextDuplicateSize).GetString()));
    ASSERT_FALSE(seen.after.empty());
    EXPECT_EQ(seen.after.front(), u"  800 x 600");
    // One more than at the start: the new size was put in front and no other item was dropped.
    EXPECT_EQ(seen.after.size(), expected.size() + 1);
    // The duplicate neither adds a second entry nor changes the order.
    EXPECT_EQ(seen.again, seen.after);
    // The region-size texts line up by their leading spaces.
    EXPECT_EQ(RegionSizeText(1024, 768), u"1024 x 768");
    // Two spaces for each digit the width lacks from four, a space being about half as wide as a
    // digit: 640 gets 2, 64 gets 4 and 8 gets 6.
    EXPECT_EQ(RegionSizeText(640, 480), u"  640 x 480");
    EXPECT_EQ(RegionSizeText(64, 48), u"    64 x 48");
    EXPECT_EQ(RegionSizeText(8, 8), u"      8 x 8");
}

// Three parts on one open viewer: an immediate capture compared with the viewer's own render, the
// dialog reached through the Tools command and then set to a hot key, and the item in the tray's
// menu.
TEST_F(TheScreenCapture, takesTheViewerAsItRendersAndOffersItsItemInTheViewerAndTheTray)
{
    MakeBmp("rose: -resize 320x240!", folder.Path("rose.bmp"));
    ASSERT_EQ(std::system(("/usr/bin/convert '" + folder.Path("rose.bmp") + "' -quality 95 '" + folder.Path("rose.jpg") + "'").c_str()), 0);
    // Installs the maker of the viewer's view; the last line of the test removes it again.
    InstallViewerFrame();
    auto viewer = std::make_unique<Viewer>(store.get());
    ASSERT_TRUE(viewer->Create());
    ShowWindow(viewer->GetSafeHwnd(), SW_SHOW);
    MoveWindow(viewer->GetSafeHwnd(), 0, 0, 800, 600, TRUE);
    StringTable paths;
    paths.SetOwnsItems(1);
    paths.Add(DupStringW(W(folder.Path("rose.jpg")).c_str()));
    OpenFilesRequest request;
    request.paths = &paths;
    // The request points at objects on this stack, which is enough because the message is handled
    // before SendMessage returns.
    ASSERT_NE(SendMessageW(viewer->GetSafeHwnd(), WM_LUMIO_OPENFILES, 0, reinterpret_cast<LPARAM>(&request)), 0);
    auto* view = dynamic_cast<CViewerFrame*>(viewer->GetView());
    ASSERT_NE(view, nullptr);
    // The capture below takes the active window, so the viewer has to be that window.
    SetForegroundWindow(viewer->GetSafeHwnd());
    // Lets the messages still waiting be handled, so that the render and the capture see the same
    // finished picture.
    win::test::PumpUntilIdle();
    EXPECT_TRUE(view->GetCommandState(CViewerFrame::kScreenCapture).enabled);

    // The active window's inside, taken now: what the viewer renders.
    ScreenCaptureRequest now{};
    now.source = kCaptureActiveClient;
    now.mainWindow = viewer->GetSafeHwnd();
    // Rendered just before the capture, with no messages pumped between them, so nothing can
    // repaint in the meantime.
    const win::test::Image rendered = win::test::RenderWindow(viewer->GetSafeHwnd());
    HGLOBAL dib = capture::CaptureNow(now);
    ASSERT_NE(dib, nullptr);
    const auto* h = static_cast<const BITMAPINFOHEADER*>(GlobalLock(dib));
    ASSERT_EQ(h->biWidth, rendered.width);
    ASSERT_EQ(h->biHeight, rendered.height);
    // The bytes of a 24-bit row, rounded up to a multiple of 4: a width of 70 would give 213 & ~3
    // = 212.
    const int stride = (h->biWidth * 3 + 3) & ~3;
    // A 24-bit DIB has no colour table here, so the rows follow the header directly.
    const BYTE* bits = reinterpret_cast<const BYTE*>(h + 1);
    int differing = 0;
    for (int y = 0; y < h->biHeight; ++y)
        for (int x = 0; x < h->biWidth; ++x)
        {
            // The DIB is stored bottom-up: the top row, y = 0, is the last one in the block.
            const BYTE* p = bits + size_t(h->biHeight - 1 - y) * size_t(stride) + size_t(x) * 3;
            const COLORREF r = rendered.At(x, y);
            // A DIB's pixel holds blue, green, red in that order. Each pixel adds 1 if any of the
            // three differs, so the sum is the number of wrong pixels.
            differing += p[2] != GetRValue(r) || p[1] != GetGValue(r) || p[0] != GetBValue(r);
        }
    GlobalUnlock(dib);
    GlobalFree(dib);
    EXPECT_EQ(differing, 0);

    // Tools > Screen Capture runs the dialog; Cancel takes nothing.
    bool shown = false;
    ArmDialog(CScreenCaptureDlg::kRegionSizes, [&](HWND d) {
        // The action runs only if the command really opened the dialog, which this records.
        shown = true;
        SendMessageW(GetDlgItem(d, IDCANCEL), BM_CLICK, 0, 0);
    });
    RunDialogs([&] { SendMessageW(viewer->GetSafeHwnd(), WM_COMMAND, CViewerFrame::kScreenCapture, 0); });
    EXPECT_TRUE(shown);
    EXPECT_FALSE(capture::IsCapturePending());

    // At the hot key, offscreen: no key can be grabbed, nothing is captured,
    // and the frames minimised for the capture come back.
    // (Another frame: the dialog's own owner is disabled while it shows.)
    HWND other = CreateWindowExW(0, u"Static", u"another frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 300, 200,
                                 nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    // Puts the extra window among the frames that the dialog minimises for a capture, to see it
    // come back afterwards.
    GetScreenCaptureState().frames = {other};
    CScreenCaptureDlg hotKeyDialog(CWnd::FromHandle(viewer->GetSafeHwnd()));
    hotKeyDialog.SetMainWindow(viewer->GetSafeHwnd());
    ArmDialog(CScreenCaptureDlg::kRegionSizes, [&](HWND d) {
        // Chooses the hot key as the start and sets the key outright, so this part does not depend
        // on what the dialog opened with.
        SendMessageW(GetDlgItem(d, CScreenCaptureDlg::kStartHotKey), BM_CLICK, 0, 0);
        SendDlgItemMessageW(d, CScreenCaptureDlg::kHotKey, HKM_SETHOTKEY,
                            MAKEWORD('P', HOTKEYF_CONTROL | HOTKEYF_SHIFT), 0);
        SendMessageW(GetDlgItem(d, IDOK), BM_CLICK, 0, 0);
    });
    RunDialogs([&] { hotKeyDialog.DoModal(); });
    // The result of a start that could not be made, as no key can be grabbed here.
    EXPECT_EQ(hotKeyDialog.GetLastStartResult(), 0);
    EXPECT_FALSE(capture::IsCapturePending());
    EXPECT_FALSE(IsIconic(other));
    // Taken out of the shared state before the window is destroyed, so that no dead handle stays
    // in it.
    GetScreenCaptureState().frames.clear();
    DestroyWindow(other);

    // The tray's menu holds the capture item now that the viewer runs the dialog.
    CTrayWnd tray;
    ASSERT_TRUE(tray.Create());
    // The same value GetMenuState returns for an item that is not there, so the one check below
    // covers both a menu that never opened and a menu without the item.
    UINT state = UINT(-1);
    win::SetPopupMenuAnswerer([&](const win::PopupMenuRequest& r) {
        state = GetMenuState(r.menu, TRAY_SCREENCAPTURE, MF_BYCOMMAND);
        // 0 means that nothing was chosen from the menu, so no command follows.
        return 0;
    });
    // The message the tray icon sends for a right click: the icon's id in wParam, the mouse
    // message in lParam.
    SendMessageW(tray.GetSafeHwnd(), WM_LUMIO_TRAYICON, kTrayIconId, WM_RBUTTONDOWN);
    win::test::PumpUntilIdle();
    // The answerer refers to a local variable, so it is removed before the test ends.
    win::SetPopupMenuAnswerer(nullptr);
    EXPECT_NE(state, UINT(-1));
    EXPECT_EQ(state & (MF_GRAYED | MF_DISABLED), 0u);
    DestroyWindow(viewer->GetSafeHwnd());
    viewer.reset();
    SetViewerViewMaker(nullptr);
}
} // namespace screen_capture_dialog_test
