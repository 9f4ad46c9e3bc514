// The viewer's develop services in this process, with a registry and XDG
// folders of the test's own, over a copy of the Canon raw whose settings go
// into its XMP companion: the copy dialog's groups kept in
// "DevelopSettingsFlags" on OK (and only then) and read back by the next
// viewer, the clipboard holding only the chosen groups; the output profile
// its settings name found in the user's colour folder and in the system's;
// the crop test; and the question before a 16-bit TIFF is edited.
#include "BrowseTestSupport.h"
#include "ClipDecoder.h"
#include "DialogDriver.h"

#include "Common/foundation/FeatureFlags.h"
#include "Common/foundation/SettingsKey.h"
#include "Common/imaging/DevelopParams.h"
#include "Common/imaging/develop/DevelopSettings.h"
#include "Common/ui/ColorScheme.h"
#include "Platform/windows/Clipboard.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Dialog.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/Frames.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/ShellMessages.h"
#include "Products/Lumio/edit/developmode/DevelopSettingsDialogs.h"
#include "Products/Lumio/viewer/ViewerFrame.h"
#include "Products/Lumio/batch/raw/DevelopPresetMenu.h"
#include "Products/Lumio/browse/RawProcessFileList.h"
#include "Products/Lumio/browse/ViewerThumbnailListWrapper.h"
#include "Products/Lumio/fileops/DevelopedOutput.h"
#include "Products/Lumio/fileops/Originals.h"
#include "Common/items/ImageProxyUtil.h"
#include "Common/items/DataManager.h"
#include "Common/items/DataManagerHost.h"
#include "Common/items/DirEntry.h"
#include "Common/items/OriginalsController.h"
#include "Platform/win32/Registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace viewer_develop_test {

using namespace browsetest;
using plug_in_view_test::ArtifactFolder;
using viewertest::WithDialog;
namespace fs = std::filesystem;

namespace
{
// The tests copy these installed samples into the scratch folder and open the copies, because the
// commands under test write companions and previews, and developing a JPEG in place replaces the
// file itself.
constexpr const char* kCameraRaw = "/usr/share/doc/rawtran/IMG_5952.CR2";
constexpr const char* kCameraJpeg = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/has-lens-info.jpg";

// A box in the indeterminate state counts as not ticked, since the answer must equal BST_CHECKED.
bool Ticked(HWND dialog, UINT id) { return SendMessageW(GetDlgItem(dialog, int(id)), BM_GETCHECK, 0, 0) == BST_CHECKED; }
// BM_CLICK makes the button notify its dialog as a real press does. Setting the check mark
// directly would send no notification, and the dialog could not react, for instance by enabling
// OK.
void Click(HWND dialog, UINT id) { SendMessageW(GetDlgItem(dialog, int(id)), BM_CLICK, 0, 0); }

// Gives empty text both when the clipboard cannot be opened and when it holds no block in the
// viewer's format. A test that looks for something absent should therefore first find something
// present, as the copy test does with the exposure and the crop.
std::u16string ClipboardSettings()
{
    std::u16string text;
    if (!OpenClipboard(nullptr))
        return text;
    // Registering a format name again returns the same id, so this asks for the format the viewer
    // registered. The block belongs to the clipboard: it is locked and copied from, not freed, and
    // the copy is made before the clipboard closes.
    if (HANDLE block = GetClipboardData(RegisterClipboardFormatW(CViewerFrame::kClipboardFormat)))
    {
        const auto* chars = static_cast<const WCHAR*>(GlobalLock(block));
        if (chars)
            text = chars;
        GlobalUnlock(block);
    }
    CloseClipboard();
    return text;
}

// Each test runs a real viewer window over files in its scratch folder. Tests act through the
// frame's commands and methods, then check the result from outside as well: the registry,
// exiftool's reading of the companion, the clipboard and the files on disk.
class TheViewerDevelop : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        InitProcess();
        win::test::InitGui();
        EnsureColorSchemeTable();
        fileops::InstallDevelopedOutputManager();
        fileops::InstallOriginalsController();
    }
    void SetUp() override
    {
        ASSERT_NE(ProgramTexts::Module(), nullptr);
        // The registry member is built before SetUp runs, so the options are read under the test's
        // own registry.
        store = std::make_unique<COptions>(CString(kProductKeyPath));
        TurnOverlaysOff(*store);
        InstallViewerFrame();
        // Stands in for the message boxes: each request is recorded in boxes and answered with the
        // current value of answer, so no box waits for a user. The lambda captures this fixture,
        // so TearDown has to put the previous answerer back.
        previousAnswerer = win::SetMessageBoxAnswerer([this](const win::MessageBoxRequest& r) {
            boxes.push_back(r);
            return answer;
        });
    }
    void TearDown() override
    {
        win::SetMessageBoxAnswerer(previousAnswerer);
        Close();
        // The view maker and the feature switches are not members of the fixture, so they are put
        // back here for the test that runs next.
        SetViewerViewMaker(nullptr);
        ResetFeatures();
    }
    // Replaces any viewer already open, so a test can call it again to see what a later viewer
    // reads back. The result is the window's answer to the open message; a test that needs the
    // decoded picture still has to pump for it, as ShownWith does.
    bool Open(const std::vector<std::string>& paths, int at = 0)
    {
        Close();
        viewer = std::make_unique<Viewer>(store.get());
        if (!viewer->Create())
            return false;
        ShowWindow(viewer->GetSafeHwnd(), SW_SHOW);
        MoveWindow(viewer->GetSafeHwnd(), 0, 0, 800, 600, TRUE);
        StringTable table;
        // The table is told to own its items, which is why it gets duplicates of the paths and not
        // pointers into the caller's strings.
        table.SetOwnsItems(1);
        for (const std::string& path : paths)
            table.Add(DupStringW(W(path).c_str()));
        OpenFilesRequest request;
        request.paths = &table;
        request.wanted = at;
        // SendMessageW returns after the handler has finished, so the request and the table can be
        // locals. A posted message would reach the handler after both were gone.
        return SendMessageW(viewer->GetSafeHwnd(), WM_LUMIO_OPENFILES, 0, reinterpret_cast<LPARAM>(&request)) != 0;
    }
    // Destroys the window before the object that wraps it. It also works with no viewer, or with
    // one whose window was not created, so Open and TearDown call it without checking.
    void Close()
    {
        if (viewer && viewer->GetSafeHwnd())
            DestroyWindow(viewer->GetSafeHwnd());
        viewer.reset();
    }
    // Needs an open viewer. Every Open makes a new one, so a frame pointer taken earlier must not
    // be used after the next Open or Close.
    CViewerFrame* View() { return dynamic_cast<CViewerFrame*>(viewer->GetView()); }
    // The default for a missing value has all bits set, so a value that was not written can be
    // told from a stored 0, which means no group chosen.
    DWORD StoredFlags(DWORD missing = 0xFFFFFFFF)
    {
        CSettingsKey key(HKEY_CURRENT_USER, kProductKeyPath);
        return key.GetDWORD(CViewerFrame::kDevelopFlagsValue, missing);
    }
    // The raw's settings stored with it: exposure, white balance and a crop.
    std::string RawWithSettings(const std::function<void(CDevelopParams&)>& set)
    {
        const std::string raw = folder.Path("IMG_5952.CR2");
        // A second call in the same test keeps the raw and its companion, so the new settings are
        // merged over those stored by the call before.
        if (!fs::exists(raw))
            fs::copy_file(kCameraRaw, raw);
        EXPECT_TRUE(Open({raw}));
        auto params = std::make_unique<CDevelopParams>();
        set(*params);
        // The flags are passed as made and stand for every group; a test that wants one group
        // first calls SetAll(0). That is how a later call with cropActive 0 can switch off a crop
        // stored earlier.
        CDevelopSettingsFlags all;
        EXPECT_TRUE(View()->MergeDevelopSettings(View()->GetCurrentEntry(), *params, all, 0));
        return raw;
    }

    // The raw's settings in its XMP companion, as exiftool reads them.
    std::string Dpp(const std::string& raw)
    {
        // The companion's name replaces the extension: IMG_5952.CR2 gives IMG_5952.xmp. With -s3
        // exiftool prints the bare value, and its error text is dropped, so a missing companion or
        // tag reads as an empty string.
        std::string out = CommandOutput("/usr/bin/exiftool -s3 -XMP-lumio:Dpp '" +
                                        raw.substr(0, raw.find_last_of('.')) + ".xmp' 2>/dev/null");
        // The line end exiftool adds is cut off, so the text can be compared with "" and with an
        // earlier reading.
        while (!out.empty() && out.back() == '\n')
            out.pop_back();
        return out;
    }
    // Lists the tags with their names, where Dpp gives a bare value, so a test can look for the
    // tag name itself.
    std::string ExiftoolLumio(const std::string& raw)
    {
        return CommandOutput("/usr/bin/exiftool -XMP-lumio:all '" + raw.substr(0, raw.find_last_of('.')) +
                             ".xmp' 2>/dev/null");
    }
    // A global develop preset in the registry.
    void StorePreset(const std::u16string& name, const std::u16string& text)
    {
        HKEY key = nullptr;
        // A preset is a subkey named after it, with its XML as the key's unnamed default value.
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (std::u16string(kGlobalDevelopPresetsKey) + u"\\" + name).c_str(), 0,
                                  nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        // The size is in bytes and counts the terminating zero: a text of 10 characters is stored
        // as (10 + 1) * 2 = 22 bytes.
        RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       DWORD((text.size() + 1) * sizeof(WCHAR)));
        RegCloseKey(key);
    }
    void PutOnClipboard(const std::u16string& text)
    {
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        // Clipboard memory has to be movable, and the terminating zero is copied along because
        // readers take the block as a zero-terminated string.
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(WCHAR));
        std::memcpy(GlobalLock(block), text.c_str(), (text.size() + 1) * sizeof(WCHAR));
        GlobalUnlock(block);
        // From here the block belongs to the clipboard, so it is not freed.
        SetClipboardData(RegisterClipboardFormatW(CViewerFrame::kClipboardFormat), block);
        CloseClipboard();
    }
    // The picture on show was opened again with the stored settings: its
    // settings text holds `part` (or, with present false, does not).
    bool ShownWith(const std::u16string& part, bool present = true)
    {
        // The picture is fetched again on every turn because the cache may replace it while
        // messages are pumped. With present false a missing picture does not pass: a picture must
        // be there and its settings must lack the part.
        return win::test::PumpUntil([&] {
            Image* now = View()->GetCache().GetCurrent();
            const WCHAR* settings = now ? now->GetDevelopSettings() : nullptr;
            const bool holds = settings && std::u16string(settings).find(part) != std::u16string::npos;
            return now && holds == present;
        });
    }

    int answer = IDOK;
    std::vector<win::MessageBoxRequest> boxes;
    win::MessageBoxAnswerer previousAnswerer;
    ProgramTexts programTexts;
    PrivateRegistry registry;
    ScratchFolder folder;
    std::unique_ptr<COptions> store;
    // The viewer is given a bare pointer to the options. Members go in reverse order, so being
    // declared after store means it is destroyed first.
    std::unique_ptr<Viewer> viewer;
};
} // namespace

// Three groups are active in the stored settings but two are ticked in the dialog. The white
// balance is the one left out, and shows that unchosen groups stay off the clipboard.
TEST_F(TheViewerDevelop, keepsTheGroupsItsCopyDialogChoseAndPutsOnlyThoseOnTheClipboard)
{
    RawWithSettings([](CDevelopParams& p) {
        p.exposureActive = 1;
        p.exposureExposure = 0.75;
        p.whiteBalanceActive = 1;
        p.cropActive = 1;
    });
    // No value yet: no group chosen, OK off until one is ticked.
    EXPECT_EQ(StoredFlags(), 0xFFFFFFFFu);
    EXPECT_EQ(View()->GetDevelopFlags().ToBits(), 0u);
    ASSERT_TRUE(View()->GetCommandState(CViewerFrame::kCopyDevelopSettingsCommand).enabled);
    // Both start as the opposite of what is expected, so the test fails if the dialog's callback
    // does not run.
    bool okAtFirst = true, okAfter = false;
    // The command does not return until its dialog is closed, so the first function works inside
    // the open dialog and the second one opens it.
    WithDialog(CDevelopSettingsDlgBase::kSelectAll, [&](HWND d) {
        okAtFirst = IsWindowEnabled(GetDlgItem(d, IDOK));
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, CDevelopSettingsDlgBase::kNameBox)));
        Click(d, 27326); // exposure amount
        Click(d, 27343); // crop
        okAfter = IsWindowEnabled(GetDlgItem(d, IDOK));
        win::test::SavePng(win::test::RenderWindow(d), ArtifactFolder() + "viewer-copy-develop-settings.png");
        Click(d, IDOK);
    }, [&] { View()->OnCommand(CViewerFrame::kCopyDevelopSettingsCommand); });
    EXPECT_FALSE(okAtFirst);
    EXPECT_TRUE(okAfter);
    const CDevelopSettingsFlags& chosen = View()->GetDevelopFlags();
    // Boxes 27326 and 27343 answer for groups 0 and 16. Their ids lie 17 apart, so a group's index
    // cannot be worked out from its box's id.
    for (int i = 0; i < CDevelopSettingsFlags::kGroupCount; ++i)
        EXPECT_EQ(chosen.Group(i), i == 0 || i == 16 ? 1 : 0) << i;
    // The clipboard holds the exposure amount and the crop, nothing of the white balance.
    const std::u16string copied = ClipboardSettings();
    EXPECT_NE(copied.find(u"\"Exposure.Exposure\""), std::u16string::npos) << N(CWideString(copied.c_str()));
    EXPECT_NE(copied.find(u"\"Crop.Active\""), std::u16string::npos);
    EXPECT_EQ(copied.find(u"WhiteBalance."), std::u16string::npos);
    auto pasted = std::make_unique<CDevelopParams>();
    CDevelopSettingsFlags carried;
    // Reads the text back with the parser; carried then tells which groups the text names, and so
    // what a paste would change.
    ASSERT_TRUE(DevelopParamsFromXMLSelective(copied.c_str(), *pasted, carried));
    EXPECT_DOUBLE_EQ(pasted->exposureExposure, 0.75);
    EXPECT_EQ(carried.crop, 1);
    EXPECT_EQ(carried.whiteBalance, 0);

    // Written when the viewer goes; a Cancel changes nothing.
    const unsigned bits = chosen.ToBits();
    // The bits were copied out first, because chosen refers into the frame that goes away here.
    Close();
    EXPECT_EQ(StoredFlags(), bits);
    ASSERT_TRUE(Open({folder.Path("IMG_5952.CR2")}));
    EXPECT_EQ(View()->GetDevelopFlags().ToBits(), bits);
    // Select all ticks box 27333, which was not chosen before, so the dialog differs from the kept
    // flags when it is cancelled. Without that change the Cancel would prove nothing.
    WithDialog(CDevelopSettingsDlgBase::kSelectAll, [&](HWND d) {
        EXPECT_TRUE(Ticked(d, 27326));
        EXPECT_TRUE(Ticked(d, 27343));
        EXPECT_FALSE(Ticked(d, 27333));
        Click(d, CDevelopSettingsDlgBase::kSelectAll);
        EXPECT_TRUE(Ticked(d, 27333));
        Click(d, IDCANCEL);
    }, [&] { EXPECT_FALSE(View()->CopyEntryDevelopSettings(View()->GetCurrentEntry())); });
    EXPECT_EQ(View()->GetDevelopFlags().ToBits(), bits);
    Close();
    EXPECT_EQ(StoredFlags(), bits);
}

TEST_F(TheViewerDevelop, findsTheOutputProfileItsSettingsNameInTheUsersColourFolderThenTheSystems)
{
    const std::string mine = std::string(std::getenv("XDG_DATA_HOME")) + "/icc/mine.icc";
    fs::create_directories(fs::path(mine).parent_path());
    fs::copy_file("/usr/share/color/icc/colord/sRGB.icc", mine);
    struct Row
    {
        const char* what;
        int use;
        const char16_t* name;
        bool found;
        std::string path;
    };
    // A true result means that the settings name a profile to use, not that the file exists:
    // missing.icc still gives true, with a path joined to the system folder. Switched off or
    // without a name, the result is false.
    const Row rows[] = {
        {"the user's folder", 1, u"mine.icc", true, mine},
        {"a folder named in the settings counts for its name only", 1, u"C:\\Profiles\\mine.icc", true, mine},
        {"the system's folders", 1, u"AdobeRGB1998.icc", true, "/usr/share/color/icc/colord/AdobeRGB1998.icc"},
        {"nowhere: the system folder joined", 1, u"missing.icc", true, "/usr/share/color/icc/missing.icc"},
        {"not used", 0, u"mine.icc", false, ""},
        {"no name", 1, u"", false, ""},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        RawWithSettings([&](CDevelopParams& p) {
            p.colorProfileActive = 1;
            p.colorProfileUseColorProfile = row.use;
            // copy writes no terminating zero, so the next line adds it at the name's length:
            // index 8 for mine.icc, index 0 for the empty name, which also ends any text there.
            std::u16string(row.name).copy(p.colorProfileProfileName, 259);
            p.colorProfileProfileName[std::char_traits<char16_t>::length(row.name)] = 0;
        });
        // The starting text shows that the call sets the path in every case: the rows that find
        // nothing expect it emptied, not left as it was.
        std::u16string path = u"stale";
        EXPECT_EQ(View()->GetDevelopOutputProfile(path), row.found);
        EXPECT_EQ(N(CWideString(path.c_str())), row.path);
    }
    // The crop test follows the settings too.
    RawWithSettings([](CDevelopParams& p) { p.cropActive = 0; });
    EXPECT_FALSE(View()->HasDevelopCrop());
    RawWithSettings([](CDevelopParams& p) { p.cropActive = 1; });
    EXPECT_TRUE(View()->HasDevelopCrop());
}

TEST_F(TheViewerDevelop, asksBeforeEditingASixteenBitTiffUnlessItsFeatureIsOn)
{
    ASSERT_TRUE(MakePicture("-size 200x150 gradient:red-blue -depth 16", folder.Path("deep.tif")));
    ASSERT_TRUE(MakePicture("-size 200x150 xc:orange -quality 90", folder.Path("plain.jpg")));
    ASSERT_TRUE(Open({folder.Path("deep.tif"), folder.Path("plain.jpg")}));
    SetFeatureAvailable(CViewerFrame::kHighBitDepthFeature, 0);
    struct Row
    {
        int index, answer;
        bool result;
        size_t questions;
    };
    // Index 0 is the 16-bit TIFF, 1 the JPEG, and 5 lies past the end of the two-picture list. The
    // last two rows expect true although the prepared answer is Cancel, so the result cannot have
    // come from a question.
    const Row rows[] = {{0, IDCANCEL, false, 1}, {0, IDOK, true, 1}, {1, IDCANCEL, true, 0}, {5, IDCANCEL, true, 0}};
    for (const Row& row : rows)
    {
        boxes.clear();
        answer = row.answer;
        EXPECT_EQ(View()->ConfirmHighBitDepthEdit(row.index), row.result) << row.index;
        ASSERT_EQ(boxes.size(), row.questions) << row.index;
        if (!boxes.empty())
        {
            EXPECT_EQ(boxes[0].text, std::u16string(LoadAppString(CViewerFrame::kTextHighBitDepth).GetString()));
            EXPECT_EQ(boxes[0].type & MB_ICONMASK, UINT(MB_ICONWARNING));
        }
    }
    SetFeatureAvailable(CViewerFrame::kHighBitDepthFeature, 1);
    boxes.clear();
    // The answer is still IDCANCEL from the last row, so true here means that nothing was asked.
    EXPECT_TRUE(View()->ConfirmHighBitDepthEdit(0));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(TheViewerDevelop, storesEachSettingsCommandInTheRawsCompanionMakesItsPreviewAndShowsItAgain)
{
    const std::string raw = folder.Path("IMG_5952.CR2");
    fs::copy_file(kCameraRaw, raw);
    // Taken before any command runs and compared again after the turn and at the end: the commands
    // may write the companion and the preview but not the raw.
    const std::string sum = CommandOutput("sha256sum '" + raw + "'");
    StorePreset(u"Warm", u"<command><name>Develop</name><parameters><int id=\"WhiteBalance.Active\">1</int>"
                         u"<int id=\"WhiteBalance.AsShot\">0</int><int id=\"WhiteBalance.Temperature\">6500</int>"
                         u"</parameters></command>");
    ASSERT_TRUE(Open({raw}));
    // Open returns once the message is handled, which may be before the picture is decoded, so the
    // test waits for it.
    ASSERT_TRUE(win::test::PumpUntil([&] { return View()->GetCache().GetCurrent() != nullptr; }));
    CViewerFrame* view = View();
    const DirEntryRefCountPtr entry = view->GetCurrentEntry();
    CWideString developed;
    ASSERT_TRUE(GetDevelopedPath(entry, developed));
    const std::string output = N(developed);
    EXPECT_EQ(Dpp(raw), "");

    // The preset's own groups, its preview made at once, the picture read anew.
    HMENU popup = CreatePopupMenu();
    AppendMenuW(popup, MF_STRING, CViewerFrame::kPresetsPlaceholder, u"(Presets)");
    view->FillPresetsMenu(popup);
    // One item after filling means that the preset took the place of the placeholder and was not
    // added behind it.
    ASSERT_EQ(GetMenuItemCount(popup), 1);
    EXPECT_EQ(GetMenuItemID(popup, 0), UINT(CDevelopPresetMenu::kFirstPresetCommand));
    DestroyMenu(popup);
    EXPECT_TRUE(view->GetCommandState(CDevelopPresetMenu::kFirstPresetCommand).enabled);
    // With one preset stored, the next command id has no preset behind it and must be off.
    EXPECT_FALSE(view->GetCommandState(CDevelopPresetMenu::kFirstPresetCommand + 1).enabled);
    ASSERT_TRUE(view->OnCommand(CDevelopPresetMenu::kFirstPresetCommand));
    EXPECT_NE(Dpp(raw).find("<int id=\"WhiteBalance.Temperature\">6500</int>"), std::string::npos) << Dpp(raw);
    EXPECT_NE(ExiftoolLumio(raw).find("Dpp"), std::string::npos);
    EXPECT_EQ(view->GetPreviewsMade(), 1);
    EXPECT_TRUE(fs::exists(output)) << output;
    EXPECT_TRUE(ShownWith(u"<int id=\"WhiteBalance.Temperature\">6500</int>"));
    // A preset beyond the list does nothing.
    const std::string warm = Dpp(raw);
    EXPECT_FALSE(view->RunDevelopSettingsCommand(CDevelopPresetMenu::kFirstPresetCommand + 3));
    EXPECT_EQ(Dpp(raw), warm);

    // The clipboard's exposure over the stored settings: the white balance stays.
    PutOnClipboard(u"<command><name>Develop</name><parameters><int id=\"Exposure.Active\">1</int>"
                   u"<float id=\"Exposure.Exposure\">1.25</float></parameters></command>");
    ASSERT_TRUE(view->GetCommandState(CViewerFrame::kPasteDevelopSettings).enabled);
    ASSERT_TRUE(view->OnCommand(CViewerFrame::kPasteDevelopSettings));
    std::string dpp = Dpp(raw);
    // Numbers are written with six decimals, so the pasted 1.25 is looked for as 1.250000.
    EXPECT_NE(dpp.find("<float id=\"Exposure.Exposure\">1.250000</float>"), std::string::npos) << dpp;
    EXPECT_NE(dpp.find("<int id=\"WhiteBalance.Temperature\">6500</int>"), std::string::npos) << dpp;
    EXPECT_EQ(view->GetPreviewsMade(), 2);
    EXPECT_TRUE(ShownWith(u"<float id=\"Exposure.Exposure\">1.250000</float>"));

    // A turn goes into the settings, not the file.
    ASSERT_TRUE(view->OnCommand(CViewerFrame::kRotateRight));
    dpp = Dpp(raw);
    EXPECT_NE(dpp.find("<int id=\"Rotation.Rotate90\">1</int>"), std::string::npos) << dpp;
    EXPECT_NE(dpp.find("<float id=\"Exposure.Exposure\">1.250000</float>"), std::string::npos) << dpp;
    EXPECT_EQ(CommandOutput("sha256sum '" + raw + "'"), sum);
    EXPECT_TRUE(ShownWith(u"<int id=\"Rotation.Rotate90\">1</int>"));

    // Applied again: the same settings, the preview made anew.
    const int made = view->GetPreviewsMade();
    ASSERT_TRUE(view->GetCommandState(CViewerFrame::kResetDevelopSettings).enabled);
    ASSERT_TRUE(view->OnCommand(CViewerFrame::kResetDevelopSettings));
    EXPECT_EQ(Dpp(raw), dpp);
    EXPECT_EQ(view->GetPreviewsMade(), made + 1);

    // The original back after the originals' question: no settings left,
    // the developed output gone; refused, nothing changes.
    ASSERT_TRUE(view->GetCommandState(CViewerFrame::kRestoreOriginal).enabled);
    // The host callback is a plain function pointer, so its lambda cannot capture anything; the
    // counter and the answer are static so that it can reach them.
    static int asked = 0;
    static BOOL agree = FALSE;
    DataManagerHostCallbacks host = GetDataManagerHostCallbacks();
    // A copy of the callbacks as they were, put back below because they are shared by the whole
    // process.
    const DataManagerHostCallbacks before = host;
    host.confirmRestoreOriginal = [](HWND) { return ++asked, agree; };
    SetDataManagerHostCallbacks(&host);
    // Called directly for its result, which is false when the user refuses. At this point agree is
    // still FALSE, and the settings must come through unchanged.
    EXPECT_FALSE(view->RunDevelopSettingsCommand(CViewerFrame::kRestoreOriginal));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Dpp(raw), dpp);
    agree = TRUE;
    ASSERT_TRUE(view->OnCommand(CViewerFrame::kRestoreOriginal));
    EXPECT_EQ(Dpp(raw).find("Exposure"), std::string::npos) << Dpp(raw);
    EXPECT_FALSE(fs::exists(output));
    EXPECT_TRUE(ShownWith(u"<float id=\"Exposure.Exposure\">1.250000</float>", /*present=*/false));
    EXPECT_EQ(asked, 2);
    SetDataManagerHostCallbacks(&before);
    EXPECT_EQ(CommandOutput("sha256sum '" + raw + "'"), sum);
}

TEST_F(TheViewerDevelop, appliesAPresetToEachFileItsStripPicksInTheDevelopModes)
{
    for (const char* name : {"one.CR2", "two.CR2", "three.CR2"})
        fs::copy_file(kCameraRaw, folder.Path(name));
    ASSERT_TRUE(Open({folder.Path("one.CR2"), folder.Path("two.CR2"), folder.Path("three.CR2")}));
    CViewerFrame* view = View();
    CRawProcessFileList* strip = view->GetPane() ? view->GetPane()->GetStrip() : nullptr;
    ASSERT_NE(strip, nullptr);
    const std::u16string preset = u"<command><name>Develop</name><parameters><int id=\"Exposure.Active\">1</int>"
                                  u"<float id=\"Exposure.Exposure\">-0.5</float></parameters></command>";
    for (int mode : {CRawProcessFileList::kModeDevelop, CRawProcessFileList::kModeDevelopFiles})
    {
        SCOPED_TRACE(mode);
        // Clears what the previous mode left. Otherwise one.CR2 would still hold -0.500000 in the
        // second pass, where it is not picked and must not have it.
        for (const char* name : {"one.CR2", "two.CR2", "three.CR2"})
            view->ClearDevelopSettings(view->GetEntries().GetAt(view->IndexOfEntry(
                                           CDataManager(u"", 0).GetDirEntry(W(folder.Path(name)).c_str()))),
                                       0);
        strip->ClearEntries();
        strip->SetEntries(view->GetEntries(), mode);
        ASSERT_EQ(strip->GetFilterMode(), mode);
        // Mode 1 picks several; mode 2 one at a time.
        const bool several = mode == CRawProcessFileList::kModeDevelop;
        EXPECT_EQ(strip->IsMultiSelect() != 0, several);
        if (several)
            strip->GetListCtrl()->SelectItem(0, true);
        strip->GetListCtrl()->SelectItem(2, true);
        strip->ApplyPresetToSelected(CWideString(preset.c_str()), CWideString(u"Darker"));
        // Both modes pick the third file and neither picks the second. The first is picked in the
        // mode that allows several, so the expected results are yes, no, yes and then no, no, yes.
        const bool first = Dpp(folder.Path("one.CR2")).find("-0.500000") != std::string::npos;
        const bool second = Dpp(folder.Path("two.CR2")).find("-0.500000") != std::string::npos;
        const bool third = Dpp(folder.Path("three.CR2")).find("-0.500000") != std::string::npos;
        EXPECT_FALSE(second);
        EXPECT_TRUE(third);
        EXPECT_EQ(first, several);
    }
}
// A JPEG developed in place: its settings lie beside its kept original
// (the encoders write the developed picture over the file). A viewer opened
// on it later reads them there: its settings text, its crop, and a paste of
// one group merged over them, not over the defaults.
TEST_F(TheViewerDevelop, readsAJpegsSettingsFromBesideItsKeptOriginal)
{
    const std::string jpeg = folder.Path("has-lens-info.jpg");
    fs::copy_file(kCameraJpeg, jpeg);
    ASSERT_TRUE(Open({jpeg}));
    {
        // The block lets go of the entry and the pointers got through it before the viewer is
        // closed below.
        const DirEntryRefCountPtr entry = View()->GetCurrentEntry();
        ASSERT_FALSE(entry.IsNull());
        CDataManager* manager = entry->GetDataManager();
        COriginalsController* originals = manager ? manager->GetOriginalsController() : nullptr;
        ASSERT_NE(originals, nullptr);
        // The original has to be kept before the settings are merged, because a JPEG's settings
        // are stored beside that original.
        ASSERT_GT(originals->SaveOriginal(W(jpeg).c_str(), viewer->GetSafeHwnd(), /*force=*/TRUE), 0);
        auto params = std::make_unique<CDevelopParams>();
        params->exposureActive = 1;
        params->exposureExposure = 0.5;
        params->cropActive = 1;
        // The crop edges are fractions of the picture: from 0.1 to 0.9 keeps the middle 80 percent
        // of each side.
        params->cropLeft = 0.1;
        params->cropTop = 0.1;
        params->cropRight = 0.9;
        params->cropBottom = 0.9;
        CDevelopSettingsFlags all;
        ASSERT_TRUE(View()->MergeDevelopSettings(entry, *params, all, 0));
    }
    // This companion keeps the picture's whole name and adds .xmp, where a raw's replaces the
    // extension, so Dpp cannot find it.
    const std::string companion = folder.Path("[Originals]/has-lens-info.jpg.xmp");
    const auto keptDpp = [&] { return CommandOutput("/usr/bin/exiftool -s3 -XMP-lumio:Dpp '" + companion + "' 2>/dev/null"); };
    ASSERT_NE(keptDpp().find("\"Exposure.Exposure\">0.500000"), std::string::npos) << keptDpp();

    // Opened again.
    Close();
    ASSERT_TRUE(Open({jpeg}));
    const DirEntryRefCountPtr entry = View()->GetCurrentEntry();
    const CWideString text = View()->GetEntryDevelopSettingsText(entry);
    EXPECT_NE(N(text.GetText() ? text.GetText() : u"").find("\"Exposure.Exposure\">0.500000"), std::string::npos);
    EXPECT_TRUE(View()->HasDevelopCrop());
    EXPECT_TRUE(View()->HasDevelopState(entry));
    auto warm = std::make_unique<CDevelopParams>();
    warm->whiteBalanceActive = 1;
    warm->whiteBalanceAsShot = 0;
    warm->whiteBalanceTemperature = 6500;
    CDevelopSettingsFlags balance;
    // Everything is switched off before one group is switched on, so the merge may change the
    // white balance and nothing else.
    balance.SetAll(0);
    balance.whiteBalance = 1;
    ASSERT_TRUE(View()->MergeDevelopSettings(entry, *warm, balance, 0));
    EXPECT_NE(keptDpp().find("\"WhiteBalance.Temperature\">6500"), std::string::npos) << keptDpp();
    // The new settings object left exposure and crop at their defaults. Finding 0.500000 and the
    // active crop here shows that the stored settings were read first and the white balance laid
    // over them.
    EXPECT_NE(keptDpp().find("\"Exposure.Exposure\">0.500000"), std::string::npos) << keptDpp();
    EXPECT_NE(keptDpp().find("\"Crop.Active\">1"), std::string::npos) << keptDpp();
}
} // namespace viewer_develop_test
