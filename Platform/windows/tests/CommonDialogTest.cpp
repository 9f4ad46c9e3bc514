// Common dialogs answered by the test answerer: what the caller asked is
// passed on, and the answer comes back in the caller's structures.

#include "Platform/win32/tests/TempFolder.h"
#include "Platform/win32/Threads.h"
#include "Platform/windows/CommonDialogs.h"

#include "Platform/windows/Dialog.h"
#include "Platform/windows/ResourceSource.h"
#include "Platform/windows/TestHarness.h"

#include "Support.h"

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>

namespace common_dialog_test {

namespace
{
class CommonDialogs : public ::testing::Test
{
protected:
    void TearDown() override { win::SetCommonDialogAnswerer(nullptr); }
    win::CommonDialogRequest seen{};
    void Answer(std::vector<std::u16string> paths, int filterIndex = -1, bool ok = true)
    {
        win::SetCommonDialogAnswerer([this, paths, filterIndex, ok](const win::CommonDialogRequest& r,
                                                                    win::CommonDialogAnswer& a) {
            seen = r;
            a.paths = paths;
            a.filterIndex = filterIndex;
            return ok;
        });
    }
};

std::u16string Multi(const WCHAR* buffer)
{
    // The NUL-separated list up to its double NUL, with '|' for each NUL.
    std::u16string out;
    for (const WCHAR* p = buffer; *p; p += std::u16string(p).size() + 1)
        out += std::u16string(p) + u"|";
    return out;
}
} // namespace

TEST_F(CommonDialogs, openPassesTheRequestAndReturnsThePath)
{
    WCHAR file[MAX_PATH] = u"start.jpg";
    WCHAR title[16];
    OPENFILENAMEW ofn{sizeof ofn};
    ofn.lpstrFilter = u"Pictures\0*.jpg;*.png\0All files\0*.*\0";
    ofn.nFilterIndex = 2;
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrFileTitle = title;
    ofn.nMaxFileTitle = 16;
    ofn.lpstrInitialDir = u"/pictures";
    ofn.lpstrTitle = u"Open picture";
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    Answer({u"/pictures/2020/beach.jpeg"}, 0);
    ASSERT_TRUE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(seen.kind, win::CommonDialogKind::Open);
    EXPECT_EQ(seen.title, u"Open picture");
    EXPECT_EQ(seen.initialFolder, u"/pictures");
    EXPECT_EQ(seen.initialName, u"start.jpg");
    ASSERT_EQ(seen.filters.size(), 2u);
    EXPECT_EQ(seen.filters[0].first, u"Pictures");
    EXPECT_EQ(seen.filters[0].second, u"*.jpg;*.png");
    EXPECT_EQ(seen.filterIndex, 1);
    EXPECT_EQ(std::u16string(file), u"/pictures/2020/beach.jpeg");
    EXPECT_EQ(ofn.nFileOffset, 15);
    EXPECT_EQ(ofn.nFileExtension, 21);
    EXPECT_EQ(ofn.nFilterIndex, 1u);
    EXPECT_EQ(std::u16string(title), u"beach.jpeg");
}

TEST_F(CommonDialogs, openWithMultiSelectListsTheFolderAndTheNames)
{
    WCHAR file[MAX_PATH] = u"";
    OPENFILENAMEW ofn{sizeof ofn};
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH;
    ofn.Flags = OFN_ALLOWMULTISELECT | OFN_EXPLORER;
    Answer({u"/p/a.jpg", u"/p/b.png"});
    ASSERT_TRUE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(Multi(file), u"/p|a.jpg|b.png|");
    EXPECT_EQ(ofn.nFileOffset, 3);
    // Without multi-select only the first path comes back.
    ofn.Flags = OFN_EXPLORER;
    ASSERT_TRUE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(std::u16string(file), u"/p/a.jpg");
}

TEST_F(CommonDialogs, saveAddsTheDefaultExtensionAndTellsADifferentOne)
{
    struct Case
    {
        std::u16string answered;
        std::u16string path;
        bool different;
    };
    const Case cases[] = {
        {u"/out/pic", u"/out/pic.jpg", false},
        {u"/out/pic.jpg", u"/out/pic.jpg", false},
        {u"/out/pic.png", u"/out/pic.png", true},
        {u"/out.d/pic", u"/out.d/pic.jpg", false}, // a dot in the folder is no extension
    };
    for (const auto& c : cases)
    {
        WCHAR file[MAX_PATH] = u"";
        OPENFILENAMEW ofn{sizeof ofn};
        ofn.lpstrFile = file;
        ofn.nMaxFile = MAX_PATH;
        ofn.lpstrDefExt = u"jpg";
        ofn.Flags = OFN_OVERWRITEPROMPT;
        Answer({c.answered});
        ASSERT_TRUE(GetSaveFileNameW(&ofn));
        EXPECT_EQ(seen.kind, win::CommonDialogKind::Save);
        EXPECT_EQ(std::u16string(file), c.path);
        EXPECT_EQ((ofn.Flags & OFN_EXTENSIONDIFFERENT) != 0, c.different) << std::string(c.path.begin(), c.path.end());
    }
}

TEST_F(CommonDialogs, cancelAndRefusalsReturnFalseWithTheirReason)
{
    WCHAR file[8] = u"";
    OPENFILENAMEW ofn{sizeof ofn};
    ofn.lpstrFile = file;
    ofn.nMaxFile = 8;
    Answer({u"/x.jpg"}, -1, false);
    EXPECT_FALSE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), 0u);

    Answer({u"/a/much/longer/name.jpg"});
    EXPECT_FALSE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(FNERR_BUFFERTOOSMALL));
    EXPECT_EQ(file[0], 24); // the size it needs, with the NUL
    EXPECT_EQ(file[1], 0);

    OPENFILENAMEW small{12};
    EXPECT_FALSE(GetOpenFileNameW(&small));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_STRUCTSIZE));
    EXPECT_FALSE(GetOpenFileNameW(nullptr));
}

// The font offered is the caller's (or the GUI font), the chosen one and
// its colour come back with its size in tenths of a point; a cancel or a
// wrong record changes nothing.
TEST_F(CommonDialogs, fontComesBackFromTheAnswerWithItsSizeAndColour)
{
    LOGFONTW font{};
    font.lfHeight = -16;
    font.lfWeight = FW_NORMAL;
    std::u16string face = u"DejaVu Sans";
    std::copy(face.begin(), face.end(), font.lfFaceName);
    CHOOSEFONTW cf{sizeof cf};
    cf.lpLogFont = &font;
    cf.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS;
    cf.rgbColors = RGB(1, 2, 3);
    LOGFONTW chosen = font;
    chosen.lfHeight = -32;
    chosen.lfWeight = FW_BOLD;
    chosen.lfItalic = 1;
    std::fill(std::begin(chosen.lfFaceName), std::end(chosen.lfFaceName), WCHAR(0));
    face = u"DejaVu Serif";
    std::copy(face.begin(), face.end(), chosen.lfFaceName);
    win::SetCommonDialogAnswerer([&](const win::CommonDialogRequest& r, win::CommonDialogAnswer& a) {
        seen = r;
        a.font = chosen;
        a.color = RGB(200, 10, 20);
        return true;
    });
    ASSERT_TRUE(ChooseFontW(&cf));
    EXPECT_EQ(seen.kind, win::CommonDialogKind::Font);
    EXPECT_EQ(std::u16string(seen.font.lfFaceName), u"DejaVu Sans");
    EXPECT_EQ(seen.font.lfHeight, -16);
    EXPECT_EQ(seen.color, RGB(1, 2, 3));
    EXPECT_EQ(std::u16string(font.lfFaceName), u"DejaVu Serif");
    EXPECT_EQ(font.lfHeight, -32);
    EXPECT_EQ(font.lfWeight, FW_BOLD);
    EXPECT_EQ(font.lfItalic, 1);
    EXPECT_EQ(cf.iPointSize, 240); // 32 pixels at 96 an inch: 24 points
    EXPECT_EQ(cf.rgbColors, RGB(200, 10, 20));
    // Without CF_INITTOLOGFONTSTRUCT the GUI font is offered.
    cf.Flags = CF_SCREENFONTS;
    LOGFONTW gui{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof gui, &gui);
    ASSERT_TRUE(ChooseFontW(&cf));
    EXPECT_EQ(std::u16string(seen.font.lfFaceName), std::u16string(gui.lfFaceName));
    EXPECT_EQ(cf.rgbColors, RGB(200, 10, 20)); // no CF_EFFECTS: the colour stays
    // A cancel keeps the caller's font.
    font = LOGFONTW{};
    font.lfHeight = -11;
    win::SetCommonDialogAnswerer([](const win::CommonDialogRequest&, win::CommonDialogAnswer&) { return false; });
    EXPECT_FALSE(ChooseFontW(&cf));
    EXPECT_EQ(font.lfHeight, -11);
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    cf.lStructSize = 8;
    EXPECT_FALSE(ChooseFontW(&cf));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_STRUCTSIZE));
}

TEST_F(CommonDialogs, colourAndFolderComeBackFromTheAnswer)
{
    COLORREF custom[16] = {};
    CHOOSECOLORW cc{sizeof cc};
    cc.rgbResult = RGB(10, 20, 30);
    cc.lpCustColors = custom;
    cc.Flags = CC_RGBINIT | CC_SOLIDCOLOR;
    win::SetCommonDialogAnswerer([&](const win::CommonDialogRequest& r, win::CommonDialogAnswer& a) {
        seen = r;
        a.color = RGB(200, 100, 50);
        return true;
    });
    ASSERT_TRUE(ChooseColorW(&cc));
    EXPECT_EQ(seen.color, RGB(10, 20, 30));
    EXPECT_EQ(cc.rgbResult, RGB(200, 100, 50));
    cc.Flags = 0; // without CC_RGBINIT the dialog starts at black
    ASSERT_TRUE(ChooseColorW(&cc));
    EXPECT_EQ(seen.color, RGB(0, 0, 0));
    cc.lStructSize = 4;
    EXPECT_FALSE(ChooseColorW(&cc));

    WCHAR path[MAX_PATH] = u"/pictures";
    Answer({u"/pictures/2021"});
    ASSERT_TRUE(win::BrowseForFolderPathW(nullptr, u"Choose", BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE, path));
    EXPECT_EQ(seen.kind, win::CommonDialogKind::Folder);
    EXPECT_EQ(seen.initialName, u"/pictures");
    EXPECT_EQ(std::u16string(path), u"/pictures/2021");
    Answer({u"/elsewhere"}, -1, false);
    EXPECT_FALSE(win::BrowseForFolderPathW(nullptr, u"Choose", 0, path));
    EXPECT_EQ(std::u16string(path), u"/pictures/2021"); // unchanged when cancelled
    Answer({std::u16string(MAX_PATH, u'a')});
    EXPECT_FALSE(win::BrowseForFolderPathW(nullptr, u"Choose", 0, path)); // would not fit
}

// ---- the explorer form with a template and a hook ------------------------------------
namespace
{
namespace fs = std::filesystem;

// What the hook saw, and what the test's steps do from inside the dialog's loop.
struct HookLog
{
    std::vector<std::string> events;
    HWND child = nullptr;
    LPARAM initParam = 0;
    int refuseFileOk = 0; // how many CDN_FILEOK to refuse
    std::u16string pathAtFileOk;
};
HookLog hookLog;

UINT_PTR TestHook(HWND child, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_INITDIALOG)
    {
        hookLog.child = child;
        hookLog.initParam = lParam;
        hookLog.events.push_back("init");
        return TRUE;
    }
    if (msg == WM_COMMAND && LOWORD(wParam) == 3402)
    {
        hookLog.events.push_back("options");
        return TRUE;
    }
    if (msg != WM_NOTIFY)
        return FALSE;
    auto* n = reinterpret_cast<OFNOTIFYW*>(lParam);
    if (n->hdr.hwndFrom != GetParent(child))
        return FALSE;
    switch (n->hdr.code)
    {
    case CDN_INITDONE: hookLog.events.push_back("initdone"); break;
    case CDN_TYPECHANGE: hookLog.events.push_back("type " + std::to_string(n->lpOFN->nFilterIndex)); break;
    case CDN_FILEOK:
        hookLog.events.push_back("fileok");
        hookLog.pathAtFileOk = n->lpOFN->lpstrFile;
        if (hookLog.refuseFileOk > 0)
        {
            --hookLog.refuseFileOk;
            SetWindowLongPtrW(child, DWLP_MSGRESULT, 1);
        }
        break;
    default: return FALSE;
    }
    return TRUE;
}

std::deque<std::function<void(HWND)>> hookSteps;
const UINT kHookStep = WM_APP + 11;
LRESULT HookDriverProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg != kHookStep)
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    if (!hookSteps.empty())
    {
        auto step = std::move(hookSteps.front());
        hookSteps.pop_front();
        step(hookLog.child ? GetParent(hookLog.child) : nullptr);
        PostMessageW(hwnd, kHookStep, 0, 0);
    }
    return 0;
}

class HookedFileDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        win::test::InitGui();
        win::RegisterStandardControls();
        hookLog = HookLog{};
        folder = fs::temp_directory_path() / ("lumio-hooked-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        std::ofstream((folder / "t.lrc").string()) << R"(dialog 3403 0 0 200 30 style WS_CHILD|DS_CONTROL|DS_SETFONT font 8 "MS Shell Dlg"
  control 3402 "Button" "&Options..." 7 7 50 14 style WS_TABSTOP|WS_VISIBLE
  control 3424 "Button" "Keep EXIF" 70 9 100 10 style BS_AUTOCHECKBOX|WS_TABSTOP|WS_VISIBLE
end
)";
        std::string error;
        auto data = win::CompileResourceFile((folder / "t.lrc").string(), error);
        ASSERT_EQ(error, "");
        std::ofstream((folder / "t.lrs").string(), std::ios::binary)
            .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        module = win::LoadResourceModule((folder / "t.lrs").string());
        ASSERT_NE(module, nullptr);
        static ATOM driverClass = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = HookDriverProc;
            wc.lpszClassName = u"HookedDialogDriver";
            return RegisterClassW(&wc);
        }();
        (void)driverClass;
        driver = CreateWindowExW(0, u"HookedDialogDriver", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                                 nullptr);
        win::SetMessageBoxAnswerer([this](const win::MessageBoxRequest& r) {
            boxes.push_back(r.text);
            return boxAnswer;
        });
    }
    void TearDown() override
    {
        hookSteps.clear();
        win::SetMessageBoxAnswerer(nullptr);
        DestroyWindow(driver);
        win::FreeResourceModule(module);
        win::test::PumpUntilIdle();
        fs::remove_all(folder);
    }
    BOOL Run(OPENFILENAMEW& ofn)
    {
        PostMessageW(driver, kHookStep, 0, 0);
        return GetSaveFileNameW(&ofn);
    }
    static void Press(HWND dialog, int id)
    {
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
    }
    static std::u16string Text(HWND dialog, int id)
    {
        WCHAR text[MAX_PATH] = {};
        GetDlgItemTextW(dialog, id, text, MAX_PATH);
        return text;
    }
    fs::path folder;
    HINSTANCE module = nullptr;
    HWND driver = nullptr;
    std::vector<std::u16string> boxes;
    int boxAnswer = IDYES;
};
} // namespace

TEST_F(HookedFileDialog, runsTheTemplateBelowTheStandardControlsAndTellsTheHookEachStep)
{
    const std::u16string dir = folder.u16string();
    WCHAR file[MAX_PATH] = u"beach.jpg";
    OPENFILENAMEW ofn{sizeof ofn};
    ofn.hInstance = module;
    ofn.lpstrFilter = u"JPEG\0*.jpg\0PNG\0*.png\0";
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrInitialDir = dir.c_str();
    ofn.lpstrTitle = u"Save Picture";
    ofn.lpTemplateName = MAKEINTRESOURCEW(3403);
    ofn.lpfnHook = reinterpret_cast<void*>(&TestHook);
    ofn.Flags = OFN_EXPLORER | OFN_ENABLETEMPLATE | OFN_ENABLEHOOK | OFN_OVERWRITEPROMPT;
    std::ofstream((folder / "taken.png").string()) << "x";

    RECT typeRect{}, childRect{}, dialogRect{};
    std::u16string folderText, nameText, spec, filePath, folderPath;
    hookLog.refuseFileOk = 1;
    hookSteps = {
        [&](HWND d) {
            ASSERT_NE(d, nullptr);
            folderText = Text(d, cmb2);
            nameText = Text(d, edt1);
            GetWindowRect(GetDlgItem(d, cmb1), &typeRect);
            GetWindowRect(hookLog.child, &childRect);
            GetWindowRect(d, &dialogRect);
            WCHAR buffer[MAX_PATH];
            SendMessageW(d, CDM_GETSPEC, MAX_PATH, reinterpret_cast<LPARAM>(buffer));
            spec = buffer;
            SendMessageW(d, CDM_GETFILEPATH, MAX_PATH, reinterpret_cast<LPARAM>(buffer));
            filePath = buffer;
            SendMessageW(d, CDM_GETFOLDERPATH, MAX_PATH, reinterpret_cast<LPARAM>(buffer));
            folderPath = buffer;
            win::test::SavePng(win::test::RenderWindow(d), lumiotest::ArtifactPath("hooked-save-dialog.png"));
        },
        // The hook's own button reaches the hook.
        [&](HWND) { Press(hookLog.child, 3402); },
        // Another type: the hook hears of it with the new index.
        [&](HWND d) {
            SendDlgItemMessageW(d, cmb1, CB_SETCURSEL, 1, 0);
            SendMessageW(d, WM_COMMAND, MAKEWPARAM(cmb1, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(d, cmb1)));
        },
        // The hook refuses the first OK; the second one it lets pass.
        [&](HWND d) { SendMessageW(d, CDM_SETCONTROLTEXT, edt1, reinterpret_cast<LPARAM>(u"first.png")); },
        [&](HWND d) { Press(d, IDOK); },
        [&](HWND d) { EXPECT_TRUE(IsWindowVisible(d)) << "a refused name keeps the dialog open"; },
        // An existing file asks first; No keeps the dialog open.
        [&](HWND d) {
            boxAnswer = IDNO;
            SetDlgItemTextW(d, edt1, u"taken.png");
            Press(d, IDOK);
        },
        [&](HWND d) {
            EXPECT_TRUE(IsWindowVisible(d));
            boxAnswer = IDYES;
            Press(d, IDOK);
        },
    };
    ASSERT_TRUE(Run(ofn));
    EXPECT_EQ(hookLog.initParam, reinterpret_cast<LPARAM>(&ofn));
    EXPECT_EQ(folderText, dir);
    EXPECT_EQ(nameText, u"beach.jpg");
    EXPECT_EQ(spec, u"beach.jpg");
    EXPECT_EQ(filePath, dir + u"/beach.jpg");
    EXPECT_EQ(folderPath, dir);
    EXPECT_GE(childRect.top, typeRect.bottom) << "the template lies below the standard controls";
    EXPECT_LE(childRect.bottom, dialogRect.bottom);
    EXPECT_EQ(hookLog.events, (std::vector<std::string>{"init", "initdone", "options", "type 2", "fileok", "fileok"}));
    EXPECT_EQ(hookLog.pathAtFileOk, dir + u"/taken.png");
    EXPECT_EQ(std::u16string(file), dir + u"/taken.png");
    EXPECT_EQ(ofn.nFilterIndex, 2u);
    EXPECT_EQ(ofn.nFileOffset, dir.size() + 1);
    EXPECT_EQ(std::u16string(file + ofn.nFileExtension), u"png");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[0].find(u"taken.png"), std::u16string::npos);
}

TEST_F(HookedFileDialog, givesNothingBackWhenCancelled)
{
    WCHAR file[MAX_PATH] = u"/tmp/keep.jpg";
    OPENFILENAMEW ofn{sizeof ofn};
    ofn.lpstrFilter = u"JPEG\0*.jpg\0";
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpfnHook = reinterpret_cast<void*>(&TestHook);
    ofn.Flags = OFN_EXPLORER | OFN_ENABLEHOOK;
    std::u16string folderText;
    hookSteps = {[&](HWND d) {
        folderText = Text(d, cmb2);
        Press(d, IDCANCEL);
    }};
    EXPECT_FALSE(Run(ofn));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_EQ(folderText, u"/tmp") << "the folder of the name given";
    EXPECT_EQ(std::u16string(file), u"/tmp/keep.jpg");
    EXPECT_EQ(hookLog.events, (std::vector<std::string>{"init", "initdone"}));
}

// The read-only check box of an open dialog: shown unless hidden, starting
// as the caller's flag says, its state given back as that flag on OK.
TEST_F(HookedFileDialog, showsTheReadOnlyCheckBoxUnlessHiddenAndGivesItsStateBackAsTheReadOnlyFlag)
{
    std::ofstream((folder / "descript.ion").string()) << "beach.jpg At the beach\n";
    const std::u16string dir = folder.u16string();
    struct Case
    {
        DWORD flags;
        bool click;
        bool shown;
        bool startsChecked;
        bool readOnlyAfter;
    };
    for (const Case& c :
         {Case{OFN_HIDEREADONLY, false, false, false, false}, Case{0, false, true, false, false},
          Case{0, true, true, false, true}, Case{OFN_READONLY, false, true, true, true},
          Case{OFN_READONLY, true, true, true, false}})
    {
        SCOPED_TRACE(std::to_string(c.flags) + (c.click ? " clicked" : ""));
        WCHAR file[MAX_PATH] = u"descript.ion";
        OPENFILENAMEW ofn{sizeof ofn};
        ofn.lpstrFilter = u"Descriptions\0*.ion\0";
        ofn.lpstrFile = file;
        ofn.nMaxFile = MAX_PATH;
        ofn.lpstrInitialDir = dir.c_str();
        ofn.lpfnHook = reinterpret_cast<void*>(&TestHook);
        ofn.Flags = OFN_EXPLORER | OFN_ENABLEHOOK | OFN_FILEMUSTEXIST | c.flags;
        hookLog = HookLog{};
        bool shown = false, checked = false;
        RECT boxRect{}, typeRect{}, childRect{};
        hookSteps = {[&](HWND d)
                     {
                         const HWND box = GetDlgItem(d, chx1);
                         shown = box && IsWindowVisible(box);
                         checked = box && IsDlgButtonChecked(d, chx1) == BST_CHECKED;
                         if (box)
                         {
                             GetWindowRect(box, &boxRect);
                             GetWindowRect(GetDlgItem(d, cmb1), &typeRect);
                             GetWindowRect(hookLog.child, &childRect);
                         }
                         if (c.click && box)
                             SendMessageW(box, BM_CLICK, 0, 0);
                         if (c.click && c.shown && !c.startsChecked)
                             win::test::SavePng(win::test::RenderWindow(d),
                                                lumiotest::ArtifactPath("hooked-open-readonly.png"));
                         Press(d, IDOK);
                     }};
        PostMessageW(driver, kHookStep, 0, 0);
        ASSERT_TRUE(GetOpenFileNameW(&ofn));
        EXPECT_EQ(std::u16string(file), dir + u"/descript.ion");
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(checked, c.startsChecked);
        EXPECT_EQ((ofn.Flags & OFN_READONLY) != 0, c.readOnlyAfter);
        if (c.shown)
        {
            EXPECT_GE(boxRect.top, typeRect.bottom) << "below the type";
            EXPECT_LE(boxRect.bottom, childRect.top) << "above the caller's part";
        }
    }
}

// A choice of several files with the caller's hook: the names typed in
// quotes come back as the folder and each name after a NUL; one name, quoted
// or not, comes back as its path; a name not in the folder keeps the dialog
// open with a message; a record too small ends the dialog with its reason.
TEST_F(HookedFileDialog, givesSeveralTypedNamesBackAsTheFolderAndTheNames)
{
    std::ofstream((folder / "a.jpg").string()) << "a";
    std::ofstream((folder / "b c.jpg").string()) << "b";
    const std::u16string dir = folder.u16string();
    struct Case
    {
        std::u16string typed;
        DWORD capacity;
        BOOL result;
        std::vector<std::u16string> parts; // the record's strings up to the double NUL
        size_t fileOffset;
        size_t boxes;
        DWORD error;
    };
    const Case cases[] = {
        {u"\"a.jpg\" \"b c.jpg\"", MAX_PATH, TRUE, {dir, u"a.jpg", u"b c.jpg"}, dir.size() + 1, 0, 0},
        {u"\"b c.jpg\"", MAX_PATH, TRUE, {dir + u"/b c.jpg"}, dir.size() + 1, 0, 0},
        {u"a.jpg", MAX_PATH, TRUE, {dir + u"/a.jpg"}, dir.size() + 1, 0, 0},
        {u"\"a.jpg\" \"gone.jpg\"", MAX_PATH, FALSE, {}, 0, 1, 0},
        {u"\"a.jpg\" \"b c.jpg\"", static_cast<DWORD>(dir.size() + 10), FALSE, {}, 0, 0, FNERR_BUFFERTOOSMALL},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.typed.begin(), c.typed.end()) + " in " + std::to_string(c.capacity));
        std::vector<WCHAR> file(c.capacity, u'#');
        file[0] = 0;
        OPENFILENAMEW ofn{sizeof ofn};
        ofn.hInstance = module;
        ofn.lpstrFilter = u"JPEG\0*.jpg\0";
        ofn.lpstrFile = file.data();
        ofn.nMaxFile = c.capacity;
        ofn.lpstrInitialDir = dir.c_str();
        ofn.lpTemplateName = MAKEINTRESOURCEW(3403);
        ofn.lpfnHook = reinterpret_cast<void*>(&TestHook);
        ofn.Flags = OFN_EXPLORER | OFN_ENABLETEMPLATE | OFN_ENABLEHOOK | OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST |
                    OFN_HIDEREADONLY;
        hookLog = HookLog{};
        boxes.clear();
        bool stillShown = false;
        hookSteps = {
            [&](HWND d) {
                ASSERT_NE(d, nullptr);
                SetDlgItemTextW(d, edt1, c.typed.c_str());
                Press(d, IDOK);
            },
            [&](HWND d) {
                // Reached only while the dialog is still open.
                stillShown = d && IsWindowVisible(d);
                Press(d, IDCANCEL);
            },
        };
        PostMessageW(driver, kHookStep, 0, 0);
        EXPECT_EQ(GetOpenFileNameW(&ofn), c.result);
        EXPECT_EQ(CommDlgExtendedError(), c.error);
        hookSteps.clear();
        win::test::PumpUntilIdle();
        EXPECT_EQ(boxes.size(), c.boxes);
        EXPECT_EQ(stillShown, c.boxes > 0) << "only a missing name keeps the dialog open";
        if (!c.result)
            continue;
        std::vector<std::u16string> parts;
        for (const WCHAR* p = file.data(); *p; p += parts.back().size() + 1)
            parts.emplace_back(p);
        EXPECT_EQ(parts, c.parts);
        EXPECT_EQ(ofn.nFileOffset, c.fileOffset);
        EXPECT_EQ(hookLog.events, (std::vector<std::string>{"init", "initdone", "fileok"}));
    }
}

// Without an answerer: the layer's own font dialog, driven as a user would
// (face, style, size, underline and colour chosen, then OK); without
// CF_EFFECTS it has no colour list and the caller's colour stays.
namespace
{
// The font dialog's face list, by which the test knows it.
constexpr int kFaceList = 1136;
std::function<void(HWND)>* g_fontAct = nullptr;
void DriveFontDialog(HWND, UINT, UINT_PTR timer, DWORD)
{
    HWND found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND hwnd, LPARAM out) {
            if (IsWindowVisible(hwnd) && GetDlgItem(hwnd, kFaceList))
            {
                *reinterpret_cast<HWND*>(out) = hwnd;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    if (!found || !g_fontAct)
        return;
    KillTimer(nullptr, timer);
    auto act = *g_fontAct;
    g_fontAct = nullptr;
    act(found);
}
} // namespace

TEST_F(CommonDialogs, theLayersFontDialogChoosesTheFontAndWithEffectsItsColour)
{
    win::test::InitGui();
    win::SetCommonDialogAnswerer(nullptr);
    LOGFONTW font{};
    font.lfHeight = -16;
    std::u16string face = u"DejaVu Sans";
    std::copy(face.begin(), face.end(), font.lfFaceName);
    CHOOSEFONTW cf{sizeof cf};
    cf.lpLogFont = &font;
    cf.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS;
    cf.rgbColors = RGB(1, 2, 3);
    std::u16string offeredColour, offeredSize;
    bool colourShown = false;
    std::function<void(HWND)> act = [&](HWND dialog) {
        WCHAR text[64] = {};
        GetDlgItemTextW(dialog, 1139, text, 64);
        offeredColour = text;
        GetDlgItemTextW(dialog, 1138, text, 64);
        offeredSize = text;
        colourShown = IsWindowVisible(GetDlgItem(dialog, 1139)) != 0;
        SendDlgItemMessageW(dialog, 1136, CB_SELECTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(u"DejaVu Serif"));
        SendDlgItemMessageW(dialog, 1137, CB_SETCURSEL, 2, 0); // Bold
        SetDlgItemTextW(dialog, 1138, u"24");
        CheckDlgButton(dialog, 1041, BST_CHECKED);
        SendDlgItemMessageW(dialog, 1139, CB_SELECTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(u"Red"));
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(1137, CBN_SELCHANGE), 0);
        const std::string artifacts = std::string(LUMIO_BINARY_DIR) + "/test-artifacts";
        std::filesystem::create_directories(artifacts);
        EXPECT_TRUE(win::test::SavePng(win::test::RenderWindow(dialog), artifacts + "/font-dialog.png"));
        PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    };
    g_fontAct = &act;
    SetTimer(nullptr, 0, 10, DriveFontDialog);
    ASSERT_TRUE(ChooseFontW(&cf));
    EXPECT_TRUE(colourShown);
    EXPECT_EQ(offeredColour, u"Custom") << "RGB(1, 2, 3) is none of the sixteen";
    EXPECT_EQ(offeredSize, u"12") << "16 pixels are 12 points";
    EXPECT_EQ(std::u16string(font.lfFaceName), u"DejaVu Serif");
    EXPECT_EQ(font.lfWeight, FW_BOLD);
    EXPECT_EQ(font.lfItalic, 0);
    EXPECT_EQ(font.lfUnderline, 1);
    EXPECT_EQ(font.lfHeight, -32);
    EXPECT_EQ(cf.iPointSize, 240);
    EXPECT_EQ(cf.rgbColors, RGB(255, 0, 0));

    // Without effects: no colour list; Cancel keeps everything.
    cf.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT;
    cf.rgbColors = RGB(1, 2, 3);
    colourShown = true;
    act = [&](HWND dialog) {
        colourShown = IsWindowVisible(GetDlgItem(dialog, 1139)) != 0;
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    };
    g_fontAct = &act;
    SetTimer(nullptr, 0, 10, DriveFontDialog);
    EXPECT_FALSE(ChooseFontW(&cf));
    EXPECT_FALSE(colourShown);
    EXPECT_EQ(std::u16string(font.lfFaceName), u"DejaVu Serif");
    EXPECT_EQ(cf.rgbColors, RGB(1, 2, 3));
}

} // namespace common_dialog_test
