// The develop settings' companion files through the browse frame: Export
// Develop Settings writes each selected camera file's settings beside it as
// "<name>.rpp" (UTF-8, the settings' text exactly, an old file replaced),
// logs a file without settings; Import Develop Settings takes them back into
// another file's settings, logs an empty and a missing companion, leaves a
// format written back alone, and logs a settings write that failed as a
// failure. The summary shows the log.
#include "Products/Lumio/app/tests/ShellTestSupport.h"
#include "InstalledPlugIns.h"

#include "Common/foundation/FeatureFlags.h"
#include "Common/foundation/MessageBoxes.h"
#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/develop/DevelopGeometry.h"
#include "Common/items/Asset.h"
#include "Common/items/DirEntry.h"
#include "Common/items/SelectionProperties.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/CommonDialogs.h"
#include "Platform/windows/Menu.h"
#include "Platform/windows/MessageBox.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/LumioApp.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/browse/FolderListView.h"
#include "Products/Lumio/browser/BrowserFileCommands.h"
#include "Products/Lumio/browser/BrowserFrame.h"
#include "Products/Lumio/edit/developmode/DevelopSettingsDialogs.h"
#include "Platform/win32/Threads.h"
#include "Products/Lumio/viewer/tests/DialogDriver.h"

namespace browser_companion_files_test
{
using namespace shelltest;

// The tests copy these samples into the fixture's own folder under new names and change the
// copies. The camera file stands for pictures that keep their settings in a companion, the JPEG
// for a format whose settings are written back.
const std::string kRaw = "/usr/share/doc/rawtran/IMG_5952.CR2";
const std::string kJpeg = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/f1-exif.jpg";

// Binary mode keeps line ends as they are, so results can be compared byte for byte. A file that
// cannot be opened reads as an empty string.
std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A develop-settings text turning the picture a quarter turn, with a word
// outside ASCII so that the encoding shows.
std::u16string Settings(int turns)
{
    // The turns go in as one character, u'0' + turns, so the argument must be 0 to 9: Settings(2)
    // writes Rotate90 as "2". The ö is one UTF-16 unit but two bytes in UTF-8, so a wrong
    // conversion changes the bytes compared.
    return u"<?xml version=\"1.0\"?><command><name>Develop</name><parameters>"
           u"<int id=\"Rotation.Active\">1</int><int id=\"Rotation.Rotate90\">" +
           std::u16string(1, char16_t(u'0' + turns)) +
           u"</int><string id=\"Note\">Jörg</string></parameters></command>";
}

// A test first puts its files into `pics`, then calls Show with the number of entries to expect,
// then sends commands to the frame. Message boxes and reports both end up in `boxes`, so a test
// can also prove that neither appeared.
class BrowserCompanionFiles : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        UseLanguageLibraryStrings();
        browsertest::LoadInstalledPlugIns();
        CreateDIBFactory();
        InstallFolderListView();
        app = std::make_unique<CLumioApp>();
        pics = Path("pics");
        fs::create_directories(pics);
        // Answering OK at once keeps a modal box from halting the test. The lambda holds `this`,
        // so TearDown has to put the previous answerer back before the fixture goes.
        previous = win::SetMessageBoxAnswerer([this](const win::MessageBoxRequest& box) {
            boxes.push_back(box);
            return IDOK;
        });
    }
    void TearDown() override
    {
        // A test that stops before Show has no frame. Otherwise the window is destroyed first,
        // while the object behind it still exists to take its last messages.
        if (frame)
            DestroyWindow(frame->GetSafeHwnd());
        frame.reset();
        SetBrowserFolderViewMaker(nullptr);
        win::SetMessageBoxAnswerer(previous);
        ShellTest::TearDown();
    }
    // The frame on the folder with every file selected.
    void Show(int files)
    {
        frame = std::make_unique<CBrowserFrame>(&store);
        ASSERT_TRUE(frame->Create());
        frame->Navigate(W(pics));
        // The list fills while messages are pumped, so the count is awaited. It must match
        // exactly: one entry more or less and the wait fails.
        ASSERT_TRUE(win::test::PumpUntil([&] {
            return frame->GetFolderView() && frame->GetFolderView()->GetShownEntries().GetCount() == files;
        }));
        SendMessageW(frame->GetSafeHwnd(), WM_COMMAND, 2037, 0); // Select All
        CSelectionProperties* summary = frame->GetFolderView()->GetSelectionProperties();
        // The commands under test work on the selection, so Show returns once the selection's own
        // count has caught up with Select All.
        ASSERT_TRUE(win::test::PumpUntil([&] { return summary->GetCount() == files; }));
    }
    // Finds an entry by its full path. A name that is not listed gives a null pointer, so the
    // tests dereference the result just for files that Show has waited for.
    DirEntryRefCountPtr Shown(const std::string& name)
    {
        const CDirRefTable entries = frame->GetFolderView()->GetShownEntries();
        for (int i = 0; i < entries.GetCount(); ++i)
        {
            const CWideString path = entries.GetAt(i)->GetPath(FALSE);
            if (path.GetText() && N(path.GetText()) == pics + "/" + name)
                return entries.GetAt(i);
        }
        return {};
    }
    // SendMessageW returns after the frame has handled the command, including any modal dialog it
    // opened; the pump then lets posted follow-up work finish.
    void Command(UINT id)
    {
        SendMessageW(frame->GetSafeHwnd(), WM_COMMAND, id, 0);
        win::test::PumpUntilIdle();
    }
    // The command run; the import and export report it shows read into
    // `boxes` (caption and text), saved as a picture and closed.
    void CommandWithReport(UINT id)
    {
        viewertest::WithDialog(CRPPImportExportSummaryDlg::kSummary, [this](HWND d) {
            win::MessageBoxRequest seen{};
            // Room for 65535 characters and the terminator; a longer report would be cut off
            // there.
            std::vector<WCHAR> text(65536, 0);
            GetDlgItemTextW(d, CRPPImportExportSummaryDlg::kSummary, text.data(), int(text.size()));
            seen.text = text.data();
            WCHAR caption[256] = {};
            GetWindowTextW(d, caption, 256);
            seen.caption = caption;
            seen.owner = d;
            boxes.push_back(seen);
            win::test::SavePng(win::test::RenderWindow(d),
                               std::string(LUMIO_BINARY_DIR) + "/test-artifacts/browser-rpp-summary.png");
            // Posted rather than sent, so that this callback returns before the dialog handles its
            // OK and closes.
            PostMessageW(d, WM_COMMAND, IDOK, 0);
        }, [&] { Command(id); });
    }
    // The command's state in a menu opened now.
    bool Enabled(UINT id)
    {
        // The item is appended enabled, so a false result comes from the frame graying it as it
        // handles WM_INITMENUPOPUP. The menu holds this one item and is never displayed.
        HMENU menu = CreatePopupMenu();
        AppendMenuW(menu, MF_STRING, id, u"x");
        SendMessageW(frame->GetSafeHwnd(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
        const bool enabled = !(GetMenuState(menu, id, MF_BYCOMMAND) & MF_GRAYED);
        DestroyMenu(menu);
        return enabled;
    }
    std::unique_ptr<CLumioApp> app;
    COptions store{CString(LUMIO_PRODUCT_KEY)};
    // Built on a pointer to `store`, which is declared earlier and therefore outlives it.
    std::unique_ptr<CBrowserFrame> frame;
    std::string pics;
    // Message boxes and import or export reports, in the order they came.
    std::vector<win::MessageBoxRequest> boxes;
    win::MessageBoxAnswerer previous;
};

TEST_F(BrowserCompanionFiles, exportTheSettingsBesideEachPictureAndImportThemIntoAnother)
{
    fs::copy_file(kRaw, pics + "/set.CR2");
    fs::copy_file(kRaw, pics + "/bare.CR2");
    Show(2);
    CAsset::DevelopSettingsRequest request;
    const std::u16string settings = Settings(1);
    // The request holds a bare pointer into `settings`, so that string has to stay alive until
    // SetDevelopSettings returns.
    request.text = settings.c_str();
    request.entry = Shown("set.CR2");
    ASSERT_TRUE(Shown("set.CR2")->GetAsset()->SetDevelopSettings(request));
    // The export is compared with the text the asset gives back, not with the text passed in, so
    // the test does not depend on the two being identical.
    const std::u16string stored = Shown("set.CR2")->GetAsset()->GetDevelopSettings(/*access=*/1).GetText();
    ASSERT_FALSE(stored.empty());
    // The temporary stream closes at the end of the statement, so the old file is complete on disk
    // before the export has to replace it.
    std::ofstream(pics + "/set.CR2.rpp", std::ios::binary) << "an older file";
    EXPECT_TRUE(Enabled(CBrowserFileCommands::ID_EXPORTRPPFILES));
    EXPECT_TRUE(Enabled(CBrowserFileCommands::ID_IMPORTRPPFILES));

    CommandWithReport(CBrowserFileCommands::ID_EXPORTRPPFILES);
    EXPECT_EQ(Bytes(pics + "/set.CR2.rpp"), win32::Utf16ToUtf8(stored)) << "the settings' text, replacing the old file";
    EXPECT_FALSE(fs::exists(pics + "/bare.CR2.rpp")) << "no settings, no file";
    const CRppSummary& exported = frame->GetFileCommands()->GetLastRppSummary();
    std::vector<UINT> lines = exported.GetLines();
    // The two files may be logged in either order, so their lines are sorted; the last line is
    // left in place because its position is part of what is checked. Two files give 2 + 1 = 3
    // lines.
    std::sort(lines.begin(), lines.end() - 1);
    EXPECT_EQ(lines, (std::vector<UINT>{11068, 11071, 11072}));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(N(boxes[0].caption), "Export Develop Settings");
    EXPECT_NE(N(boxes[0].text).find("set.CR2: develop settings written to set.CR2.rpp."), std::string::npos)
        << N(boxes[0].text);
    EXPECT_NE(N(boxes[0].text).find("bare.CR2: no develop settings to export."), std::string::npos);
    EXPECT_NE(N(boxes[0].text).find("1 of 2 files exported."), std::string::npos);

    // Back in: the bare file takes the exported settings.
    fs::copy_file(pics + "/set.CR2.rpp", pics + "/bare.CR2.rpp");
    CommandWithReport(CBrowserFileCommands::ID_IMPORTRPPFILES);
    CDevelopParams turned;
    // Cleared first, so that the 1 expected below can come from nowhere but the imported text.
    turned.rotationActive = turned.rotationRotate90 = 0;
    ASSERT_TRUE(ReadDevelopGeometry(Shown("bare.CR2")->GetAsset()->GetDevelopSettings(0).GetText(), turned));
    EXPECT_EQ(turned.rotationRotate90, 1);
    EXPECT_NE(std::u16string(Shown("bare.CR2")->GetAsset()->GetDevelopSettings(0).GetText()).find(u"Jörg"),
              std::u16string::npos);
    // Both files are still selected, so set.CR2 takes its own companion back as well: two equal
    // lines, then the closing one. Being equal, they need no sorting.
    EXPECT_EQ(frame->GetFileCommands()->GetLastRppSummary().GetLines(), (std::vector<UINT>{11076, 11076, 11075}));
}

TEST_F(BrowserCompanionFiles, logEachFileThatCouldNotBeImportedAndLeaveFormatsWrittenBackAlone)
{
    for (const char* name : {"empty.CR2", "missing.CR2", "refused.CR2"})
        fs::copy_file(kRaw, pics + "/" + name);
    fs::copy_file(kJpeg, pics + "/written-back.jpg");
    // Opening the stream creates the file and nothing is written, which leaves a companion of zero
    // bytes.
    std::ofstream(pics + "/empty.CR2.rpp", std::ios::binary).flush();
    const std::string text = win32::Utf16ToUtf8(Settings(2));
    for (const char* name : {"refused.CR2.rpp", "written-back.jpg.rpp"})
        std::ofstream(pics + "/" + name, std::ios::binary) << text;
    // Four entries although the folder holds seven files: the three .rpp companions must not be
    // listed. The folder below is made after this wait, as folders are listed too and would upset
    // the count.
    Show(4);
    // Where the camera file's settings are written (its XMP companion, named
    // without the camera extension), a folder stands: the write fails.
    fs::create_directories(pics + "/refused.xmp");
    const std::string jpegBefore = Bytes(pics + "/written-back.jpg");

    CommandWithReport(CBrowserFileCommands::ID_IMPORTRPPFILES);
    const CRppSummary& imported = frame->GetFileCommands()->GetLastRppSummary();
    std::vector<UINT> lines = imported.GetLines();
    // Guards back() and pop_back(), which are undefined on an empty vector.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), 11075u);
    lines.pop_back();
    std::sort(lines.begin(), lines.end());
    // Three lines for four files: the empty, the missing and the refused companion are logged,
    // while the JPEG is passed over without a line. It still counts in the "0 of 4" total.
    EXPECT_EQ(lines, (std::vector<UINT>{11077, 11078, 11079})) << N(imported.GetText());
    EXPECT_NE(N(imported.GetText()).find("0 of 4 files imported."), std::string::npos) << N(imported.GetText());
    EXPECT_NE(N(imported.GetText()).find("refused.CR2: the develop settings from refused.CR2.rpp could not be stored."),
              std::string::npos)
        << N(imported.GetText());
    EXPECT_EQ(Bytes(pics + "/written-back.jpg"), jpegBefore);
    const CWideString after = Shown("empty.CR2")->GetAsset()->GetDevelopSettings(0);
    // Null and empty text both mean that the file has no settings.
    EXPECT_TRUE(!after.GetText() || !*after.GetText()) << "an empty companion changes nothing";
}

TEST_F(BrowserCompanionFiles, offerNothingWithoutTheirFeature)
{
    fs::copy_file(kRaw, pics + "/set.CR2");
    Show(1);
    // Turned off while the frame is already open, so the menu state and the commands must both ask
    // for the feature at the time of use.
    SetFeatureAvailable(CBrowserFileCommands::kFeatureRppFiles, 0);
    EXPECT_FALSE(Enabled(CBrowserFileCommands::ID_EXPORTRPPFILES));
    EXPECT_FALSE(Enabled(CBrowserFileCommands::ID_IMPORTRPPFILES));
    // A valid companion lies ready, so a missing file cannot be the reason why the import does
    // nothing.
    std::ofstream(pics + "/set.CR2.rpp", std::ios::binary) << win32::Utf16ToUtf8(Settings(1));
    // The commands are sent directly, past the grayed menu items, so the handlers themselves have
    // to refuse.
    CommandWithReport(CBrowserFileCommands::ID_IMPORTRPPFILES);
    CommandWithReport(CBrowserFileCommands::ID_EXPORTRPPFILES);
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(frame->GetFileCommands()->GetLastRppSummary().GetLines().empty());
}
// Export Descriptions from the frame: enabled while one folder shows, its
// save dialog proposes "descript.ion" in the shown folder with the
// description files' filter; a cancelled dialog writes nothing.
TEST_F(BrowserCompanionFiles, exportDescriptionsAsksForTheFileInTheShownFolder)
{
    fs::copy_file(kJpeg, pics + "/plain.jpg");
    Show(1);
    EXPECT_TRUE(Enabled(CBrowserFileCommands::ID_EXPORTDESCRIPTION));
    // The dialog read from the thread's loop, then cancelled.
    struct Asked
    {
        int shown = 0;
        std::string save, name, folder, types;
    } asked;
    shelltest::LaterStep later;
    // Queued before the command is sent, because Command does not return while the modal dialog is
    // open; the dialog's own message loop runs this step.
    later.Post([&] {
        const HWND dialog = FindWindowW(nullptr, u"Save As");
        ASSERT_NE(dialog, nullptr);
        // Counted after the dialog was found. If it was not, the assertion leaves just this
        // lambda, and the check of `shown` after the command stops the test.
        ++asked.shown;
        WCHAR text[MAX_PATH] = {};
        GetDlgItemTextW(dialog, IDOK, text, MAX_PATH);
        asked.save = N(text);
        GetDlgItemTextW(dialog, edt1, text, MAX_PATH);
        asked.name = N(text);
        SendMessageW(dialog, CDM_GETFOLDERPATH, MAX_PATH, reinterpret_cast<LPARAM>(text));
        asked.folder = N(text);
        const HWND types = GetDlgItem(dialog, cmb1);
        for (LRESULT i = 0, n = SendMessageW(types, CB_GETCOUNT, 0, 0); i < n; ++i)
        {
            SendMessageW(types, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text));
            asked.types += N(text) + ";";
        }
        // Cancelling ends the modal loop, which lets the waiting Command return.
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    Command(CBrowserFileCommands::ID_EXPORTDESCRIPTION);
    ASSERT_EQ(asked.shown, 1);
    EXPECT_EQ(asked.save, "&Save");
    EXPECT_EQ(asked.name, "descript.ion");
    EXPECT_EQ(asked.folder, pics);
    // The filter string separates its parts with '|', and the dialog shows the part before the
    // first one. A string "A|*.x|" would give "A;", so a second file type in the list would fail
    // the comparison.
    EXPECT_EQ(asked.types, N(LoadAppString(696).GetString()).substr(0, N(LoadAppString(696).GetString()).find('|')) + ";");
    EXPECT_FALSE(fs::exists(pics + "/descript.ion"));
    EXPECT_TRUE(boxes.empty());
}
} // namespace browser_companion_files_test
