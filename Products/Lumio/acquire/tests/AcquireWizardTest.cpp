// The acquire (scan) wizard offscreen over the source-manager double: the
// page flow with Back and Cancel, a single scan of two pages, several scans
// combined into one multi-page TIFF in the shown order, a combined file that
// is not placed keeping its pages, the file-name page's remembered
// subfolders and parent folders, and the encoder options of the stored
// parameters. Every page is rendered into the test artifacts.
//
// The sheet's modal loop hands every message to the sheet's
// PreTranslateMessage; the tests' own pumping does not, so they hand the
// sheet a message themselves where the scanner has an event waiting.

#include "Products/Lumio/acquire/AcquireWizard.h"

#include "Common/imaging/ImageFileWriter.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/windows/CommonDialogs.h"
#include "Platform/windows/ComboBoxEx.h"
#include "Platform/windows/ListView.h"
#include "Platform/windows/MessageBox.h"
#include "Products/Lumio/acquire/tests/AcquireFixture.h"
#include "Products/Lumio/acquire/tests/TwainDouble.h"
#include "Products/Lumio/app/AcquireOptions.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/Frames.h"
#include "Platform/win32/Registry.h"

#include <dlfcn.h>

namespace acquiretest
{
namespace
{
constexpr uint32_t kJpegCode = 0x0047504A;
const std::u16string kKey = u"Software\\Vor Systems\\Lumio\\120";

// A page of one colour (RGB, 8 bits).
ManagerDouble::Page Solid(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    ManagerDouble::Page p{width, height, 3, 8, {}};
    for (int i = 0; i < width * height; ++i)
        p.rows.insert(p.rows.end(), {r, g, b});
    return p;
}

class AcquireWizard : public AcquireTest
{
protected:
    void SetUp() override
    {
        AcquireTest::SetUp();
        win::test::InitGui();
        InitCommonControls();
        g_double = &manager;
        pictures = dir + "/pictures";
        fs::create_directories(pictures);
        Set("TMPDIR", dir + "/tmp");
        fs::create_directories(dir + "/tmp");
        TakeFrameJournal();
        win::SetMessageBoxAnswerer([this](const win::MessageBoxRequest& r) {
            boxes.push_back(N(r.text));
            return IDOK;
        });
        win::SetCommonDialogAnswerer([this](const win::CommonDialogRequest& r, win::CommonDialogAnswer& a) {
            if (r.kind != win::CommonDialogKind::Folder || folders.empty())
                return false;
            a.paths = {W(folders.front())};
            folders.erase(folders.begin());
            return true;
        });
    }
    void TearDown() override
    {
        win::SetCommonDialogAnswerer(nullptr);
        win::SetMessageBoxAnswerer(nullptr);
        g_double = nullptr;
        AcquireTest::TearDown();
    }

    CAcquireWizardOptions WizardOptions()
    {
        CAcquireWizardOptions o;
        o.dataManager = catalog.get();
        o.options = options.get();
        o.entry = &DoubleEntry;
        o.sourceWindow = false;
        o.askDuplicate = [this](HWND, const std::u16string& target) {
            asked.push_back(N(target));
            return duplicateAnswer;
        };
        return o;
    }

    static INT_PTR Run(CPropertySheet& sheet, std::function<void()> script)
    {
        static std::function<void()> current;
        current = std::move(script);
        ::SetTimer(nullptr, 0, 0, [](HWND, UINT, UINT_PTR id, DWORD) {
            ::KillTimer(nullptr, id);
            current();
        });
        return sheet.DoModal();
    }
    static void Press(CWnd& page, int id)
    {
        page.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(::GetDlgItem(page.m_hWnd, id)));
    }
    static bool ButtonOn(CPropertySheet& sheet, int id)
    {
        HWND button = ::GetDlgItem(sheet.m_hWnd, id);
        return button && ::IsWindowVisible(button) && ::IsWindowEnabled(button);
    }
    static void SelectItem(HWND list, int index)
    {
        LVITEMW none{};
        none.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        ::SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&none));
        LVITEMW item{};
        item.stateMask = item.state = LVIS_SELECTED | LVIS_FOCUSED;
        ::SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    }
    // What the sheet's loop does with each message: the scanner's events.
    static void HandSheetAMessage(CAcquireWizard& sheet)
    {
        MSG message{};
        message.hwnd = sheet.m_hWnd;
        message.message = WM_NULL;
        sheet.PreTranslateMessage(&message);
    }
    // Source page → mode page with the double's scanner chosen.
    static void ThroughSource(CAcquireWizard& sheet)
    {
        ASSERT_TRUE(win::test::PumpUntil([&] { return sheet.GetActivePage() == &sheet.source; }));
        HWND list = ::GetDlgItem(sheet.source.m_hWnd, CAcquireSource::kList);
        ASSERT_EQ(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 1);
        SelectItem(list, 0);
        ASSERT_TRUE(win::test::PumpUntil([&] { return ButtonOn(sheet, ID_WIZNEXT); }));
        sheet.PressButton(PSBTN_NEXT);
        ASSERT_TRUE(win::test::PumpUntil([&] { return sheet.GetActivePage() == &sheet.mode; }));
    }
    // The mode page's choice, then Next to the file-name page.
    static void ThroughMode(CAcquireWizard& sheet, bool multiScan, bool multiPage)
    {
        HWND page = sheet.mode.m_hWnd;
        ::CheckDlgButton(page, CTwainModePage::kMultiScan, multiScan ? BST_CHECKED : BST_UNCHECKED);
        Press(sheet.mode, CTwainModePage::kMultiScan);
        ::CheckDlgButton(page, CTwainModePage::kMultiPageFile, multiPage ? BST_CHECKED : BST_UNCHECKED);
        ::CheckDlgButton(page, CTwainModePage::kSeparateFiles, multiPage ? BST_UNCHECKED : BST_CHECKED);
        Press(sheet.mode, multiPage ? CTwainModePage::kMultiPageFile : CTwainModePage::kSeparateFiles);
        win::test::PumpUntilIdle();
        sheet.PressButton(PSBTN_NEXT);
        ASSERT_TRUE(win::test::PumpUntil([&] { return sheet.GetActivePage() == &sheet.filename; }));
    }
    // The file-name page with the parent folder browsed to, the subfolder,
    // the template and the start number; Next to the organise page.
    void ThroughFilename(CAcquireWizard& sheet, const std::string& parent, const std::string& sub,
                         const std::string& templ, int start)
    {
        HWND page = sheet.filename.m_hWnd;
        folders = {parent};
        Press(sheet.filename, CTwainFilenamePage::kBrowse);
        EXPECT_EQ(N(sheet.filename.Folders().SelectedPath()), parent);
        ::SetWindowTextW(::GetDlgItem(page, CTwainFilenamePage::kSubfolder), W(sub).c_str());
        ::SetWindowTextW(::GetDlgItem(page, CTwainFilenamePage::kTemplateEdit), W(templ).c_str());
        ::SetDlgItemInt(page, CTwainFilenamePage::kStartNumber, static_cast<UINT>(start), FALSE);
        sheet.PressButton(PSBTN_NEXT);
        ASSERT_TRUE(win::test::PumpUntil([&] { return sheet.GetActivePage() == &sheet.organise; }));
    }
    // Hands the sheet messages until the scanner closed (the organise page
    // listed what came) or the wizard moved on.
    void ScanUntilClosed(CAcquireWizard& sheet, size_t closedBefore)
    {
        ASSERT_TRUE(win::test::PumpUntil([&] {
            HandSheetAMessage(sheet);
            return FileJournalCount("scan source closed") > closedBefore;
        }));
        win::test::PumpUntilIdle();
    }
    size_t FileJournalCount(const std::string& text)
    {
        for (const auto& line : TakeFrameJournal())
            journal.push_back(N(line));
        size_t n = 0;
        for (const std::string& line : journal)
            n += line.find(text) != std::string::npos;
        return n;
    }
    std::string AppText(UINT id) { return N(LoadAppString(id).GetString()); }
    DWORD Dword(const char16_t* name, DWORD fallback)
    {
        HKEY key = nullptr;
        DWORD value = fallback, size = sizeof value, type = 0;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, kKey.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS)
        {
            if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS)
                value = fallback;
            RegCloseKey(key);
        }
        return value;
    }

    ManagerDouble manager;
    std::string pictures;
    std::vector<std::string> boxes, folders, asked, journal;
    int duplicateAnswer = kDuplicateNotAsked;
};

// Source → mode, Back to the source (the opened scanner kept when chosen
// again), on through the file-name page, Back twice by the page history,
// and Cancel from the mode page: nothing is written, the sheet answers
// cancel.
TEST_F(AcquireWizard, goesBackByItsHistoryAndCancels)
{
    CAcquireWizard sheet(WizardOptions());
    const INT_PTR result = Run(sheet, [&] {
        ThroughSource(sheet);
        EXPECT_EQ(sheet.GetHistoryDepth(), 1);
        EXPECT_TRUE(win::test::PumpUntil([&] { return ButtonOn(sheet, ID_WIZBACK); }));
        SaveRender(sheet.m_hWnd, "acquire-wizard-mode.png");
        sheet.PressButton(PSBTN_BACK);
        ASSERT_TRUE(win::test::PumpUntil([&] { return sheet.GetActivePage() == &sheet.source; }));
        EXPECT_EQ(sheet.GetHistoryDepth(), 0);
        SaveRender(sheet.m_hWnd, "acquire-wizard-source.png");
        // The first page's own buttons: Next, never Back.
        EXPECT_TRUE(win::test::PumpUntil([&] { return ButtonOn(sheet, ID_WIZNEXT) && !ButtonOn(sheet, ID_WIZBACK); }));
        sheet.PressButton(PSBTN_NEXT);
        ASSERT_TRUE(win::test::PumpUntil([&] { return sheet.GetActivePage() == &sheet.mode; }));
        EXPECT_EQ(manager.sourceOpens, 1); // the same scanner: opened once
        sheet.PressButton(PSBTN_NEXT);
        ASSERT_TRUE(win::test::PumpUntil([&] { return sheet.GetActivePage() == &sheet.filename; }));
        EXPECT_EQ(sheet.GetHistoryDepth(), 2);
        SaveRender(sheet.m_hWnd, "acquire-wizard-filename.png");
        sheet.PressButton(PSBTN_BACK);
        ASSERT_TRUE(win::test::PumpUntil([&] { return sheet.GetActivePage() == &sheet.mode; }));
        sheet.PressButton(PSBTN_CANCEL);
    });
    EXPECT_NE(result, ID_WIZFINISH);
    EXPECT_TRUE(sheet.GetAcquiredEntries().GetCount() == 0);
    EXPECT_TRUE(fs::is_empty(pictures));
    EXPECT_TRUE(boxes.empty());
}

// One scan of two pages into separate JPEGs: consecutive counters from the
// start number, straight to the finish page, the sequence one more than it
// was; the stored JPEG quality is the one used.
TEST_F(AcquireWizard, aSingleScanOfTwoPagesNamesThemInTurnAndFinishes)
{
    manager.batches = {{Solid(40, 30, 200, 40, 40), Solid(40, 30, 40, 200, 40)}};
    // The encoder's stored options for the scans: quality 60.
    std::unique_ptr<BYTE[]> params(GetDefaultEncoderParams(kJpegCode));
    ASSERT_NE(params, nullptr);
    const int32_t quality = 60;
    std::memcpy(params.get() + 8, &quality, 4); // size, flags, quality
    ASSERT_EQ(SaveEncoderParams(kKey.c_str(), kTwainEncodeParamsName, kJpegCode, params.get(), HKEY_CURRENT_USER), 1);
    std::vector<std::string> acquired;
    std::string destination;
    {
        CAcquireWizard sheet(WizardOptions());
        const INT_PTR result = Run(sheet, [&] {
            ThroughSource(sheet);
            ThroughMode(sheet, /*multiScan=*/false, /*multiPage=*/false);
            ThroughFilename(sheet, pictures, "batch", "pic ##", 5);
            ScanUntilClosed(sheet, 0);
            ASSERT_TRUE(win::test::PumpUntil([&] { return sheet.GetActivePage() == &sheet.finish; }));
            // The finish page's posted buttons: Finish only.
            EXPECT_TRUE(win::test::PumpUntil([&] { return ButtonOn(sheet, ID_WIZFINISH); }));
            EXPECT_FALSE(ButtonOn(sheet, ID_WIZBACK));
            SaveRender(sheet.m_hWnd, "acquire-wizard-finish.png");
            ::CheckDlgButton(sheet.finish.m_hWnd, CAcquireFinish::kBrowse, BST_UNCHECKED);
            sheet.PressButton(PSBTN_FINISH);
        });
        EXPECT_EQ(result, ID_WIZFINISH);
        destination = N(sheet.GetDestinationFolder());
        for (int i = 0; i < sheet.GetAcquiredEntries().GetCount(); ++i)
            acquired.push_back(N(sheet.GetAcquiredEntries().GetAt(i)->GetPath(FALSE).GetText()));
    }
    EXPECT_EQ(destination, pictures + "/batch");
    EXPECT_EQ(acquired, (std::vector<std::string>{pictures + "/batch/pic 05.jpg", pictures + "/batch/pic 06.jpg"}));
    for (const std::string& file : acquired)
        EXPECT_EQ(Capture("identify -format '%m %w %h %Q' " + Quote(file)), "JPEG 40 30 60") << file;
    EXPECT_EQ(Dword(u"TwainWizardSequence", 0), 6u); // the old sequence plus one
    EXPECT_EQ(Dword(u"TwainWizardMultiScan", 9), 0u);
    auto acquire = options->GetAcquireOptions();
    EXPECT_EQ(acquire.Lock()->browseImages, 0);
    EXPECT_EQ(N(acquire.Lock()->twainSource.GetString()), "Double scanner");
    EXPECT_TRUE(boxes.empty());
}

// Several scans into one multi-page file: the pages wait in a temporary
// folder as "Scan ###", are captioned "Page n", are reordered and one is
// removed, and are combined in the shown order; the temporary folder goes
// with the wizard.
TEST_F(AcquireWizard, severalScansAreCombinedInTheShownOrder)
{
    manager.batches = {{Solid(24, 16, 255, 0, 0), Solid(24, 16, 0, 255, 0)}, {Solid(24, 16, 0, 0, 255)}};
    std::string combined, temporary;
    {
        CAcquireWizard sheet(WizardOptions());
        const INT_PTR result = Run(sheet, [&] {
            ThroughSource(sheet);
            ThroughMode(sheet, /*multiScan=*/true, /*multiPage=*/true);
            ThroughFilename(sheet, pictures, "", "document", 3);
            ScanUntilClosed(sheet, 0);
            CTwainFileList* list = sheet.organise.GetPageList();
            ASSERT_NE(list, nullptr);
            ASSERT_EQ(list->GetCount(), 2);
            temporary = N(sheet.organise.GetTemporaryFolder());
            EXPECT_TRUE(fs::exists(temporary + "/Scan 003.tif"));
            EXPECT_TRUE(fs::exists(temporary + "/Scan 004.tif"));
            // Again: the counter goes on.
            Press(sheet.organise, CTwainOrganizePage::kScanAgain);
            ScanUntilClosed(sheet, 1);
            ASSERT_EQ(list->GetCount(), 3);
            EXPECT_TRUE(fs::exists(temporary + "/Scan 005.tif"));
            EXPECT_EQ(N(list->CaptionAt(0)), "Page 1");
            EXPECT_EQ(N(list->CaptionAt(2)), "Page 3");
            SaveRender(sheet.m_hWnd, "acquire-wizard-organise.png");
            // The first cannot go up, the last cannot go down.
            list->Select({0}, 0);
            sheet.SendMessage(WM_KICKIDLE, 0, 0); // the modal loop's idle turn
            EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(sheet.organise.m_hWnd, CTwainOrganizePage::kMoveUp)));
            list->MoveSelectedUp();
            list->Select({2}, 2);
            list->MoveSelectedDown();
            // Blue up before green, then red removed: blue, green.
            list->Select({2}, 2);
            sheet.SendMessage(WM_KICKIDLE, 0, 0);
            EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(sheet.organise.m_hWnd, CTwainOrganizePage::kMoveUp)));
            Press(sheet.organise, CTwainOrganizePage::kMoveUp);
            list->Select({0}, 0);
            Press(sheet.organise, CTwainOrganizePage::kRemove);
            EXPECT_FALSE(fs::exists(temporary + "/Scan 003.tif")); // the removed page's file
            ASSERT_EQ(list->GetCount(), 2);
            sheet.PressButton(PSBTN_NEXT);
            ASSERT_TRUE(win::test::PumpUntil([&] { return sheet.GetActivePage() == &sheet.finish; }));
            ::CheckDlgButton(sheet.finish.m_hWnd, CAcquireFinish::kBrowse, BST_UNCHECKED);
            sheet.PressButton(PSBTN_FINISH);
        });
        EXPECT_EQ(result, ID_WIZFINISH);
        ASSERT_EQ(sheet.GetAcquiredEntries().GetCount(), 1);
        combined = N(sheet.GetAcquiredEntries().GetAt(0)->GetPath(FALSE).GetText());
    }
    EXPECT_EQ(combined, pictures + "/document.tif");
    EXPECT_EQ(Capture("tiffinfo " + Quote(combined) + " 2>/dev/null | grep -c 'TIFF Directory'"), "2\n");
    EXPECT_EQ(Capture("convert " + Quote(combined + "[0]") + " -format '%[pixel:p{1,1}]' info:"), "srgb(0,0,255)");
    EXPECT_EQ(Capture("convert " + Quote(combined + "[1]") + " -format '%[pixel:p{1,1}]' info:"), "srgb(0,255,0)");
    EXPECT_FALSE(temporary.empty());
    EXPECT_FALSE(fs::exists(temporary)); // gone with the wizard
    EXPECT_EQ(Dword(u"TwainWizardSequence", 0), 4u);
}

// A combined file that is not placed (its name is taken and the question
// is cancelled) keeps the pages: they move into the destination as the
// acquired files.
TEST_F(AcquireWizard, aCombinedFileNotPlacedKeepsThePages)
{
    manager.batches = {{Solid(24, 16, 255, 0, 0), Solid(24, 16, 0, 255, 0)}};
    WriteFile(pictures + "/document.tif", "the user's own");
    duplicateAnswer = kDuplicateNotAsked; // cancelled
    std::vector<std::string> acquired;
    {
        CAcquireWizard sheet(WizardOptions());
        const INT_PTR result = Run(sheet, [&] {
            ThroughSource(sheet);
            ThroughMode(sheet, true, true);
            ThroughFilename(sheet, pictures, "", "document", 1);
            ScanUntilClosed(sheet, 0);
            sheet.PressButton(PSBTN_NEXT);
            ASSERT_TRUE(win::test::PumpUntil([&] { return sheet.GetActivePage() == &sheet.finish; }));
            sheet.PressButton(PSBTN_FINISH);
        });
        EXPECT_EQ(result, ID_WIZFINISH);
        for (int i = 0; i < sheet.GetAcquiredEntries().GetCount(); ++i)
            acquired.push_back(N(sheet.GetAcquiredEntries().GetAt(i)->GetPath(FALSE).GetText()));
    }
    EXPECT_EQ(asked, std::vector<std::string>{pictures + "/document.tif"});
    EXPECT_EQ(Bytes(pictures + "/document.tif"), "the user's own");
    EXPECT_EQ(acquired, (std::vector<std::string>{pictures + "/Scan 001.tif", pictures + "/Scan 002.tif"}));
    for (const std::string& file : acquired)
        EXPECT_EQ(Capture("identify -format '%m %w %h' " + Quote(file)), "TIFF 24 16") << file;
}

// With a camera plug-in installed (the test plug-in's models "Mini camera"
// and "Second camera"), the source page offers its settings: the plug-in
// whose model has the focused entry's name, without regard to case, shows
// its own dialog (it is given -1).
TEST_F(AcquireWizard, theSourcePagesCameraSettingsAskTheCamerasPlugIn)
{
    static DC_PlugIn* camera = [] {
        auto* made = new DC_PlugIn;
        const std::u16string path = W(LUMIO_DEVICE_TEST_PLUGIN);
        std::copy(path.begin(), path.end(), made->path);
        made->path[path.size()] = 0;
        made->fileSize = 99;
        made->fileTime = {1, 2};
        EXPECT_EQ(made->Load(), PLUGIN_LOADED);
        GetPlugInManager().AddDevicePlugIn(made); // the manager's from here on
        return made;
    }();
    ASSERT_NE(camera->Info(), nullptr);
    manager.productName = "MINI Camera";
    void* controls = ::dlopen(LUMIO_DEVICE_TEST_PLUGIN, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(controls, nullptr);
    auto dialogValue = reinterpret_cast<int32_t (*)()>(::dlsym(controls, "TestDialogValue"));
    ASSERT_NE(dialogValue, nullptr);
    CAcquireWizard sheet(WizardOptions());
    Run(sheet, [&] {
        ASSERT_TRUE(win::test::PumpUntil([&] { return sheet.GetActivePage() == &sheet.source; }));
        HWND page = sheet.source.m_hWnd;
        EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(page, CAcquireSource::kCameraSettings)));
        SelectItem(::GetDlgItem(page, CAcquireSource::kList), 0);
        EXPECT_NE(dialogValue(), -1);
        Press(sheet.source, CAcquireSource::kCameraSettings);
        EXPECT_EQ(dialogValue(), -1);
        sheet.PressButton(PSBTN_CANCEL);
    });
    ::dlclose(controls);
}

// The file-name page: a date-like subfolder is used but never remembered
// and makes the next run start on today's date; typed names are
// remembered; a ninth parent folder drops the eighth; the same folder again
// is only selected; a folder that cannot be made keeps the page.
TEST_F(AcquireWizard, theFileNamePageRemembersNamesAndFolders)
{
    std::vector<std::string> parents;
    for (int i = 1; i <= 8; ++i)
    {
        parents.push_back(dir + "/parent" + std::to_string(i));
        fs::create_directories(parents.back());
    }
    const std::string ninth = dir + "/parent9";
    fs::create_directories(ninth);
    // Run 1: a typed name, eight parent folders browsed to (the last first).
    {
        CAcquireWizard sheet(WizardOptions());
        Run(sheet, [&] {
            ThroughSource(sheet);
            sheet.PressButton(PSBTN_NEXT);
            ASSERT_TRUE(win::test::PumpUntil([&] { return sheet.GetActivePage() == &sheet.filename; }));
            // First run: today's date, the default template, sequence 1.
            HWND page = sheet.filename.m_hWnd;
            WCHAR text[256] = {};
            ::GetWindowTextW(::GetDlgItem(page, CTwainFilenamePage::kSubfolder), text, 256);
            EXPECT_TRUE(IsDateLikeFolderName(text)) << N(text);
            ::GetWindowTextW(::GetDlgItem(page, CTwainFilenamePage::kTemplateEdit), text, 256);
            EXPECT_EQ(std::u16string(text), sheet.filename.DefaultTemplate());
            EXPECT_EQ(N(text).substr(N(text).size() - 5), "_####");
            EXPECT_EQ(::GetDlgItemInt(page, CTwainFilenamePage::kStartNumber, nullptr, FALSE), 1u);
            for (const std::string& p : parents)
            {
                folders = {p};
                Press(sheet.filename, CTwainFilenamePage::kBrowse);
            }
            EXPECT_EQ(sheet.filename.Folders().GetCount(), 8); // My Pictures dropped
            ::SetWindowTextW(::GetDlgItem(page, CTwainFilenamePage::kSubfolder), u"holiday");
            sheet.PressButton(PSBTN_NEXT);
            ASSERT_TRUE(win::test::PumpUntil([&] { return sheet.GetActivePage() == &sheet.organise; }));
            sheet.PressButton(PSBTN_CANCEL);
        });
        EXPECT_TRUE(fs::is_directory(parents.back() + "/holiday"));
    }
    // Run 2: the typed name comes back selected, the folders in order; a
    // ninth drops the eighth, the same again is only selected; a date-like
    // name is used.
    {
        CAcquireWizard sheet(WizardOptions());
        Run(sheet, [&] {
            ThroughSource(sheet);
            sheet.PressButton(PSBTN_NEXT);
            ASSERT_TRUE(win::test::PumpUntil([&] { return sheet.GetActivePage() == &sheet.filename; }));
            HWND page = sheet.filename.m_hWnd;
            WCHAR text[256] = {};
            ::GetWindowTextW(::GetDlgItem(page, CTwainFilenamePage::kSubfolder), text, 256);
            EXPECT_EQ(N(text), "holiday");
            CAcquireFolderBox& box = sheet.filename.Folders();
            ASSERT_EQ(box.GetCount(), 8);
            EXPECT_EQ(N(box.PathAt(0)), parents[7]);
            EXPECT_EQ(N(box.PathAt(7)), parents[0]);
            folders = {ninth};
            Press(sheet.filename, CTwainFilenamePage::kBrowse);
            ASSERT_EQ(box.GetCount(), 8);
            EXPECT_EQ(N(box.PathAt(0)), ninth);
            EXPECT_EQ(N(box.PathAt(7)), parents[1]); // parents[0], the eighth, went
            folders = {parents[3]};
            Press(sheet.filename, CTwainFilenamePage::kBrowse);
            EXPECT_EQ(box.GetCount(), 8);
            EXPECT_EQ(N(box.SelectedPath()), parents[3]);
            // A subfolder that cannot be made: the page stays.
            WriteFile(parents[3] + "/blocker", "x");
            ::SetWindowTextW(::GetDlgItem(page, CTwainFilenamePage::kSubfolder), u"blocker/inside");
            sheet.PressButton(PSBTN_NEXT);
            win::test::PumpUntilIdle();
            EXPECT_EQ(sheet.GetActivePage(), &sheet.filename);
            EXPECT_FALSE(boxes.empty());
            ::SetWindowTextW(::GetDlgItem(page, CTwainFilenamePage::kSubfolder), u"2026-12-31");
            sheet.PressButton(PSBTN_NEXT);
            ASSERT_TRUE(win::test::PumpUntil([&] { return sheet.GetActivePage() == &sheet.organise; }));
            sheet.PressButton(PSBTN_CANCEL);
        });
        EXPECT_TRUE(fs::is_directory(parents[3] + "/2026-12-31"));
    }
    EXPECT_EQ(Dword(u"TwainNewFolderMode", 9), 1u);
    // Run 3: today's date first again; the typed name still listed, the
    // date-like one never.
    {
        CAcquireWizard sheet(WizardOptions());
        Run(sheet, [&] {
            ThroughSource(sheet);
            sheet.PressButton(PSBTN_NEXT);
            ASSERT_TRUE(win::test::PumpUntil([&] { return sheet.GetActivePage() == &sheet.filename; }));
            HWND sub = ::GetDlgItem(sheet.filename.m_hWnd, CTwainFilenamePage::kSubfolder);
            EXPECT_EQ(::SendMessageW(sub, CB_GETCURSEL, 0, 0), 0);
            ASSERT_EQ(::SendMessageW(sub, CB_GETCOUNT, 0, 0), 2);
            WCHAR text[256] = {};
            ::SendMessageW(sub, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(text));
            EXPECT_EQ(N(text), "holiday");
            EXPECT_EQ(N(sheet.filename.Folders().SelectedPath()), parents[3]);
            sheet.PressButton(PSBTN_CANCEL);
        });
    }
}
} // namespace
} // namespace acquiretest
