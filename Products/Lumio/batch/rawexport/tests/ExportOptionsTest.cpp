// The export's output options offscreen over the installed plug-ins'
// formats: the size ranges of a wide picture, the prefix rules, the preset
// text and its presets in the registry, the develop dialog's button
// that opens the options and takes their outputs, and the viewer's options
// exporting its picture developed with its settings.
#include "Products/Lumio/batch/rawexport/BatchRawProcessingOptions.h"

#include "Common/foundation/SettingsKey.h"
#include "Common/imaging/develop/ParameterDocument.h"
#include "Common/imaging/develop/DevelopSettings.h"
#include "Common/imaging/develop/DevelopProcessor.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirRefTable.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Registry.h"
#include "Platform/win32/Threads.h"
#include "Platform/windows/CommonControls.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/ListView.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/batch/raw/DevelopPresetMenu.h"
#include "Products/Lumio/batch/rawexport/BatchRawProcessing.h"
#include "Products/Lumio/batch/rawexport/ExportProcessingDlg.h"
#include "Products/Lumio/batch/rawexport/RawExportRunner.h"
#include "Products/Lumio/batch/settings/BatchOutputOption.h"
#include "Products/Lumio/viewer/ViewerFileTools.h"
#include "BrowseTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using namespace rawexport;
using browsetest::W;
using browsetest::CommandOutput;
// Its 4:3 size is what the expected heights below rest on: width 160 gives 120, width 200 gives
// 150.
const std::string kJpeg = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/sample1.jpg"; // 500 x 375

std::string N(const std::u16string& s) { return win32::Utf16ToUtf8(s); }
// The buffer starts zeroed, so a string that does not load comes back empty and a comparison with
// real text fails. Texts are cut at 511 characters.
std::string Text(UINT id)
{
    WCHAR buffer[512] = {};
    LoadStringW(AfxGetResourceHandle(), id, buffer, 512);
    return win32::Utf16ToUtf8(buffer);
}
std::string ControlText(HWND dialog, int id)
{
    WCHAR buffer[512] = {};
    ::GetDlgItemTextW(dialog, id, buffer, 512);
    return win32::Utf16ToUtf8(buffer);
}
// Speaks to the control itself and returns its answer. Changing a control this way, as with
// CB_SETCURSEL, does not make the control notify its dialog, so the tests follow such a call with
// Notify.
LRESULT Send(HWND dialog, int id, UINT message, WPARAM w = 0, LPARAM l = 0)
{
    return ::SendDlgItemMessageW(dialog, id, message, w, l);
}
// A control's notice to the dialog, as the control sends it.
void Notify(HWND dialog, int id, int code)
{
    ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
}
// Saves a picture of the window for a person to look at. A failed save is recorded but does not
// stop the test.
void Artifact(HWND window, const std::string& name)
{
    const std::string folder = std::string(LUMIO_BINARY_DIR) + "/test-artifacts/rawexport";
    fs::create_directories(folder);
    ::ShowWindow(window, SW_SHOW);
    EXPECT_TRUE(win::test::SavePng(win::test::RenderWindow(window), folder + "/" + name));
}

// Each test gets its own registry, scratch folder and one-picture table. The dialogs hold pointers
// to files and data and a callback into the fixture, so they must not outlive the test body.
class ExportOptionsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        win::test::InitGui();
        browsetest::InitProcess();
    }
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the tests can count on the
        // program's string and dialog resources.
        ASSERT_NE(browsetest::ProgramTexts::Module(), nullptr);
        data.Initialize();
        // The tests work on a copy, so the default output folder, which is the picture's own, lies
        // inside the scratch folder.
        fs::copy_file(kJpeg, folder.Path("camera.jpg"));
        files.Add(data.GetDirEntry(W(folder.Path("camera.jpg")).c_str()));
    }
    // The options dialog, modeless, for a picture of width x height.
    std::unique_ptr<CBatchRawProcessingOptions> Open(int width, int height)
    {
        auto dialog = std::make_unique<CBatchRawProcessingOptions>(
            BatchRawProcessingOptionsSetup{.productKey = u"Software\\Vor Systems\\Lumio\\120", .files = &files, .dataManager = &data});
        // Takes the place of a message box, which would block the test: the question is recorded
        // in asked and answered with OK.
        dialog->askUser = [this](const std::u16string& text, UINT) {
            asked.push_back(N(text));
            return IDOK;
        };
        dialog->SetImageSize(width, height);
        // EXPECT rather than ASSERT, because gtest's fatal assertions work only in functions
        // returning void.
        EXPECT_TRUE(dialog->Create(kOptionsTemplate, nullptr));
        return dialog;
    }
    // Finds a format's row, or -1 when no row offers it. Check for -1 before using the result as
    // an index: cast to size_t it becomes the largest value there is.
    int RowOf(const CBatchRawProcessingOptions& dialog, uint32_t format) const
    {
        for (int i = 0; i < int(dialog.GetRows().size()); ++i)
            if (dialog.GetRows()[size_t(i)].FormatID == format)
                return i;
        return -1;
    }

    // Members are destroyed in reverse order, so files goes before data, and both go before the
    // scratch folder and the registry. Keep that order when adding members.
    browsetest::PrivateRegistry registry;
    browsetest::ScratchFolder folder;
    browsetest::ProgramTexts texts;
    CDataManager data{u"", 0};
    CDirRefTable files;
    // The questions put to the user, as UTF-8, oldest first.
    std::vector<std::string> asked;
};

TEST_F(ExportOptionsTest, AWidePictureGivesRangesByItsRatioAndTheSizesFollowIt)
{
    auto dialog = Open(4000, 1000); // r = 4
    HWND h = dialog->m_hWnd;
    ASSERT_GT(dialog->GetRows().size(), 1u);
    // The "jpg" row is the current one, ticked, its first size on at full size.
    const int jpeg = RowOf(*dialog, kExportJpegFormat);
    ASSERT_GE(jpeg, 0);
    EXPECT_EQ(dialog->GetCurrentRow(), jpeg);
    EXPECT_EQ(dialog->GetRows()[size_t(jpeg)].Enabled, 1);
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(h, IDOK)));
    // Width and height sliders alternate in their ids, so size k is two ids further on; the edits,
    // boxes and combos step by one. With r = 4 the least height 3 gives width 3 * 4 = 12, and the
    // largest width 20000 gives height 20000 / 4 = 5000.
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_EQ(Send(h, kWidthSlider + 2 * k, TBM_GETRANGEMIN), 12) << k;    // 3 r
        EXPECT_EQ(Send(h, kWidthSlider + 2 * k, TBM_GETRANGEMAX), 20000) << k; // 20000 min(1, r)
        EXPECT_EQ(Send(h, kHeightSlider + 2 * k, TBM_GETRANGEMIN), 3) << k;
        EXPECT_EQ(Send(h, kHeightSlider + 2 * k, TBM_GETRANGEMAX), 5000) << k; // 20000 / r
    }
    // The shorter side stays at 3 or more and the longer at 20000 or less. For 3000 x 2000, r =
    // 1.5 and the least width is 3 * 1.5 = 4.5. For 2000 x 3000 the height is the longer side, so
    // the width ends at 20000 * 2/3 and the least height is 4.5.
    EXPECT_NEAR(ExportWidthRange(3000, 2000).least, 4.5, 1e-9);
    EXPECT_NEAR(ExportWidthRange(2000, 3000).largest, 20000.0 * 2 / 3, 1e-9); // a tall one
    EXPECT_NEAR(ExportHeightRange(2000, 3000).least, 4.5, 1e-9);
    // Size 2 on, not full size: its controls come alive, a width typed in
    // inches at 300 pixels per inch gives pixels and the height by the ratio.
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(h, kWidthEdit + 1)));
    ::CheckDlgButton(h, kSizeOnBox + 1, BST_CHECKED);
    // CheckDlgButton changes the tick without a notice, so the click has to be sent for the dialog
    // to enable the size's controls.
    Notify(h, kSizeOnBox + 1, BN_CLICKED);
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(h, kWidthEdit + 1)));
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(h, kUnitCombo + 1)));
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(h, kFullSizeBox + 1)));
    // A resolution means nothing for a size in pixels, so this combo stays off until a physical
    // unit is chosen, as checked again after inches.
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(h, kResolutionCombo + 1))); // pixels
    Send(h, kUnitCombo + 1, CB_SETCURSEL, 1); // inches
    Notify(h, kUnitCombo + 1, CBN_SELCHANGE);
    Send(h, kResolutionCombo + 1, CB_SETCURSEL, 1); // 300
    Notify(h, kResolutionCombo + 1, CBN_SELCHANGE);
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(h, kResolutionCombo + 1)));
    ::SetDlgItemTextW(h, kWidthEdit + 1, u"4");
    // A typed size is taken when the edit loses focus, not at each character.
    Notify(h, kWidthEdit + 1, EN_KILLFOCUS);
    const ProcessingOptions& row = dialog->GetRows()[size_t(jpeg)];
    EXPECT_EQ(row.Units[1], ProcessingOptions::kInches);
    EXPECT_EQ(row.DPI[1], 300);
    // The row holds pixels whatever the unit shown: 4 inches * 300 = 1200, and 1200 / 4 = 300 for
    // the height. The edits turn these back into inches, 4.00 and 1.00, padded on the left with a
    // space.
    EXPECT_FLOAT_EQ(row.Width[1], 1200);
    EXPECT_FLOAT_EQ(row.Height[1], 300);
    EXPECT_EQ(ControlText(h, kWidthEdit + 1), " 4.00");
    EXPECT_EQ(ControlText(h, kHeightEdit + 1), " 1.00");
    EXPECT_EQ(Send(h, kWidthSlider + 2, TBM_GETPOS), 1200);
    // Past the least width: the bound is taken.
    ::SetDlgItemTextW(h, kWidthEdit + 1, u"0.01");
    // 0.01 inch * 300 is 3 pixels, below the least width of 12, so 12 is stored.
    Notify(h, kWidthEdit + 1, EN_KILLFOCUS);
    EXPECT_FLOAT_EQ(dialog->GetRows()[size_t(jpeg)].Width[1], 12);
    // Stored units show by unit: centimetres (2) are the combo's fourth entry.
    CEITCCXMLParser doc;
    ASSERT_EQ(doc.Parse(dialog->SaveToXML().GetText()), 1);
    // A key is the row's index, the field's name and, for fields kept per size, the size's index
    // from 0. "Enabled2" is therefore the switch of the third size, while "Enabled" without a
    // number belongs to the whole row.
    const std::u16string id = win32::Format(u"%dUnits2", jpeg), on = win32::Format(u"%dEnabled2", jpeg);
    doc.SetInt(id.c_str(), ProcessingOptions::kCentimetres);
    doc.SetInt(on.c_str(), 1);
    CWideString centimetres;
    doc.GetXML(centimetres, nullptr);
    dialog->LoadFromXML(centimetres);
    EXPECT_EQ(Send(h, kUnitCombo + 2, CB_GETCURSEL), 3);
    EXPECT_EQ(dialog->GetRows()[size_t(jpeg)].Units[2], ProcessingOptions::kCentimetres);
    // Loading the dialog's own text must change nothing: the second size still shows inches, the
    // combo's entry 1.
    dialog->LoadFromXML(dialog->SaveToXML());
    EXPECT_EQ(Send(h, kUnitCombo + 1, CB_GETCURSEL), 1);
    Artifact(h, "export-options.png");
    dialog->DestroyWindow();
}

TEST_F(ExportOptionsTest, APrefixHoldsAtMost32CharactersAndNoneAFileNameCannotHold)
{
    auto dialog = Open(500, 375);
    HWND h = dialog->m_hWnd;
    HWND edit = ::GetDlgItem(h, kPrefixEdit);
    EXPECT_EQ(::SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), 32);
    ::SetFocus(edit);
    // Typed as characters because the edit's limit applies to user input, not to text set by a
    // call. The 33rd is dropped. No Notify follows, so the edit's own change notices must carry
    // the prefix to the rows.
    for (int i = 0; i < 33; ++i)
        ::SendMessageW(edit, WM_CHAR, 'p', 0);
    EXPECT_EQ(ControlText(h, kPrefixEdit), std::string(32, 'p'));
    // There is one prefix edit for the whole dialog, so each row must receive its text.
    for (const ProcessingOptions& row : dialog->GetRows())
        EXPECT_EQ(N(row.Prefix), std::string(32, 'p'));
    // Empty is accepted; "a/b" is refused with 4054 and the prefix before.
    ::SetDlgItemTextW(h, kPrefixEdit, u"");
    Notify(h, kPrefixEdit, EN_CHANGE);
    EXPECT_TRUE(asked.empty());
    ::SetDlgItemTextW(h, kPrefixEdit, u"web-");
    // This makes "web-" the last accepted prefix, the one the refusal below has to bring back.
    Notify(h, kPrefixEdit, EN_CHANGE);
    ::SetDlgItemTextW(h, kPrefixEdit, u"a/b");
    Notify(h, kPrefixEdit, EN_CHANGE);
    // Must be fatal: back() on an empty vector is undefined.
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back(), Text(kTextBadPrefix));
    EXPECT_EQ(ControlText(h, kPrefixEdit), "web-");
    for (const ProcessingOptions& row : dialog->GetRows())
        EXPECT_EQ(N(row.Prefix), "web-");
    // The rule itself, without a dialog: the refused character may stand inside, at the end or
    // alone. The slash was covered above.
    for (const char* bad : {"a\\b", "x:", "*", "?", "\"", "<", ">", "|"})
        EXPECT_FALSE(IsExportPrefixAllowed(W(bad))) << bad;
    EXPECT_TRUE(IsExportPrefixAllowed(u"web-2027 (1)"));
    dialog->DestroyWindow();
}

TEST_F(ExportOptionsTest, ThePresetTextRoundTripsAndLoadsOnlyTheFormatsOffered)
{
    auto dialog = Open(500, 375);
    HWND h = dialog->m_hWnd;
    ASSERT_GE(RowOf(*dialog, kExportJpegFormat), 0);
    // Size 3 on at 160 pixels, a prefix, skip for existing files.
    ::CheckDlgButton(h, kSizeOnBox + 2, BST_CHECKED);
    Notify(h, kSizeOnBox + 2, BN_CLICKED);
    ::SetDlgItemTextW(h, kWidthEdit + 2, u"160");
    // Pixels are the unit here, so the height follows as 160 * 375 / 500 = 120.
    Notify(h, kWidthEdit + 2, EN_KILLFOCUS);
    ::SetDlgItemTextW(h, kPrefixEdit, u"small-");
    Notify(h, kPrefixEdit, EN_CHANGE);
    // Entry 1 of the policy combo is the one stored as kSkip.
    Send(h, kPolicyCombo, CB_SETCURSEL, 1);
    Notify(h, kPolicyCombo, CBN_SELCHANGE);
    const CWideString text = dialog->SaveToXML();
    CEITCCXMLParser doc;
    ASSERT_EQ(doc.Parse(text.GetText()), 1);
    EXPECT_EQ(N(doc.GetCommandName()), "BRProcessingOptions");
    const std::vector<ProcessingOptions> saved = dialog->GetRows();
    dialog->DestroyWindow();

    auto again = Open(500, 375);
    again->LoadFromXML(text);
    // Fatal, as the loop below indexes both lists with the same i.
    ASSERT_EQ(again->GetRows().size(), saved.size());
    for (size_t i = 0; i < saved.size(); ++i)
    {
        const ProcessingOptions &a = saved[i], &b = again->GetRows()[i];
        EXPECT_EQ(a.FormatID, b.FormatID);
        EXPECT_EQ(a.Enabled, b.Enabled) << i;
        EXPECT_EQ(a.OverWrite, b.OverWrite);
        EXPECT_EQ(a.Prefix, b.Prefix);
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_FLOAT_EQ(a.Width[k], b.Width[k]);
            EXPECT_FLOAT_EQ(a.Height[k], b.Height[k]);
            EXPECT_EQ(a.SizeEnabled[k], b.SizeEnabled[k]);
            EXPECT_EQ(a.FullSize[k], b.FullSize[k]);
        }
    }
    const ProcessingOptions& jpeg = again->GetRows()[size_t(RowOf(*again, kExportJpegFormat))];
    EXPECT_EQ(N(jpeg.Prefix), "small-");
    EXPECT_FLOAT_EQ(jpeg.Width[2], 160);
    EXPECT_FLOAT_EQ(jpeg.Height[2], 120);
    EXPECT_EQ(jpeg.OverWrite, ProcessingOptions::kSkip);
    EXPECT_EQ(ControlText(again->m_hWnd, kPrefixEdit), "small-");

    // A preset naming a format no plug-in offers before the JPEG: the JPEG
    // loads, the absent one is passed over, the other rows stay.
    CEITCCXMLParser foreign;
    // The number before a key counts the entries of the text, not the dialog's rows. Entry 1 has
    // to reach the JPEG row through its FormatID, wherever that row stands.
    foreign.CreateCommandDocument(kPresetCommand);
    foreign.SetInt(u"0FormatID", 0x7A7A7A7A);
    foreign.SetInt(u"0Enabled", 1);
    foreign.SetInt(u"1FormatID", int(kExportJpegFormat));
    foreign.SetInt(u"1Enabled", 1);
    foreign.SetString(u"1Prefix", u"from-preset-");
    // "1Enabled0" turns the first size off, though "1Enabled" above turns the row on.
    foreign.SetInt(u"1Enabled0", 0);
    foreign.SetInt(u"1Enabled1", 1);
    foreign.SetFloat(u"1Width1", 320);
    CWideString foreignText;
    foreign.GetXML(foreignText, nullptr);
    // A copy, since the load below changes the dialog's rows in place.
    const std::vector<ProcessingOptions> before = again->GetRows();
    again->LoadFromXML(foreignText);
    const int row = RowOf(*again, kExportJpegFormat);
    const ProcessingOptions& loaded = again->GetRows()[size_t(row)];
    EXPECT_EQ(N(loaded.Prefix), "from-preset-");
    EXPECT_EQ(loaded.SizeEnabled[0], 0);
    EXPECT_EQ(loaded.SizeEnabled[1], 1);
    EXPECT_FLOAT_EQ(loaded.Width[1], 320);
    EXPECT_EQ(again->GetCurrentRow(), row);
    for (size_t i = 0; i < before.size(); ++i)
        if (int(i) != row)
            EXPECT_EQ(again->GetRows()[i].Prefix, before[i].Prefix) << i;
    EXPECT_EQ(RowOf(*again, 0x7A7A7A7A), -1);
    again->DestroyWindow();
}

TEST_F(ExportOptionsTest, OkKeepsTheSettingsAsTheLastUsedPresetAndTheNextDialogStartsFromThem)
{
    const std::string out = folder.Path("out");
    fs::create_directories(out);
    {
        auto dialog = Open(500, 375);
        HWND h = dialog->m_hWnd;
        HWND combo = ::GetDlgItem(h, kFolderCombo);
        ::SetWindowTextW(combo, W(out).c_str());
        // The folder is taken when the combo loses focus, so this notice must come before OK.
        Notify(h, kFolderCombo, CBN_KILLFOCUS);
        ::SetDlgItemTextW(h, kPrefixEdit, u"kept-");
        Notify(h, kPrefixEdit, EN_CHANGE);
        ::SendMessageW(h, WM_COMMAND, IDOK, 0);
        std::vector<ProcessingOptions>* outputs = dialog->GetEnabledOutputs();
        ASSERT_NE(outputs, nullptr);
        // One output is expected because the JPEG row is the one ticked by default.
        ASSERT_EQ(outputs->size(), 1u);
        EXPECT_EQ(outputs->front().FormatID, kExportJpegFormat);
        EXPECT_EQ(N(outputs->front().OutputFolder), out);
        EXPECT_EQ(N(outputs->front().Prefix), "kept-");
        // The dialog is modeless here, so OK may or may not have destroyed its window; it is
        // destroyed once at most.
        if (dialog->m_hWnd)
            dialog->DestroyWindow();
    }
    // The preset is one REG_BINARY value of UTF-16 text with its terminator.
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, W(Text(kTextPresetKey)).c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD type = 0, size = 0;
    // With no data buffer the call reports just the value's type and its size in bytes.
    EXPECT_EQ(RegQueryValueExW(key, W(Text(kTextLastUsedPreset)).c_str(), nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(type, DWORD(REG_BINARY));
    // The size is in bytes at two per UTF-16 unit, so this asks for more than 50 units: a real
    // document, not an empty one.
    EXPECT_GT(size, 100u);
    // Nothing is loaded by hand: the new dialog must find the kept preset by itself.
    auto next = Open(500, 375);
    EXPECT_EQ(ControlText(next->m_hWnd, kPrefixEdit), "kept-");
    EXPECT_EQ(N(next->GetRows()[size_t(next->GetCurrentRow())].Prefix), "kept-");
    // A folder that cannot be made is refused and the default comes back.
    HWND combo = ::GetDlgItem(next->m_hWnd, kFolderCombo);
    // This time the offer to create the folder is declined, so nothing may appear on disk and the
    // edit returns to the picture's folder.
    next->askUser = [this](const std::u16string& text, UINT) {
        asked.push_back(N(text));
        return IDCANCEL;
    };
    ::SetWindowTextW(combo, W(folder.Path("missing")).c_str());
    Notify(next->m_hWnd, kFolderCombo, CBN_KILLFOCUS);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back(), Text(kTextCreateOutputFolder));
    EXPECT_FALSE(fs::exists(folder.Path("missing")));
    EXPECT_EQ(ControlText(next->m_hWnd, kFolderCombo), folder.path);
    next->DestroyWindow();
}

TEST_F(ExportOptionsTest, TheDevelopDialogOpensTheOptionsOnceExportIsOnAndTakesTheirOutputs)
{
    {
        CSettingsKey preset(HKEY_CURRENT_USER, (std::u16string(kGlobalDevelopPresetsKey) + u"\\Brighter").c_str());
        ASSERT_EQ(preset.SetString(nullptr, u"<?xml version=\"1.0\"?><command><name>Develop</name><parameters/></command>"), ERROR_SUCCESS);
    }
    CBatchRawProcessing develop({.files = &files, .dataManager = &data, .productKey = u"Software\\Vor Systems\\Lumio\\120"});
    int opened = 0;
    // Replaces the modal run of the options: it creates the dialog, sets a second size, presses OK
    // and returns IDOK, so the develop dialog goes on as if a user had done it.
    develop.runOptions = [&](CBatchRawProcessingOptions& options) {
        ++opened;
        EXPECT_TRUE(options.Create(kOptionsTemplate, &develop));
        HWND h = options.m_hWnd;
        ::CheckDlgButton(h, kSizeOnBox + 1, BST_CHECKED);
        Notify(h, kSizeOnBox + 1, BN_CLICKED);
        ::SetDlgItemTextW(h, kWidthEdit + 1, u"200");
        Notify(h, kWidthEdit + 1, EN_KILLFOCUS);
        ::SendMessageW(h, WM_COMMAND, IDOK, 0);
        if (options.m_hWnd)
            options.DestroyWindow();
        return INT_PTR(IDOK);
    };
    ASSERT_TRUE(develop.Create(kRawProcessingTemplate, nullptr));
    HWND h = develop.m_hWnd;
    // Before the options are ever opened there is already one output, JPEG into the picture's
    // folder.
    ASSERT_EQ(develop.GetOutputs().size(), 1u);
    EXPECT_EQ(develop.GetOutputs()[0].FormatID, kExportJpegFormat);
    EXPECT_EQ(N(develop.GetOutputs()[0].OutputFolder), folder.path);
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(h, kExportOptions)));
    ::CheckDlgButton(h, kExportBox, BST_CHECKED);
    Notify(h, kExportBox, BN_CLICKED);
    // Checked first because Notify would reach the dialog even if the button were disabled.
    ASSERT_TRUE(::IsWindowEnabled(::GetDlgItem(h, kExportOptions)));
    Notify(h, kExportOptions, BN_CLICKED);
    EXPECT_EQ(opened, 1);
    ASSERT_EQ(develop.GetOutputs().size(), 1u);
    const ProcessingOptions& output = develop.GetOutputs()[0];
    EXPECT_EQ(output.SizeEnabled[1], 1);
    EXPECT_FLOAT_EQ(output.Width[1], 200);
    EXPECT_FLOAT_EQ(output.Height[1], 150); // the camera JPEG's 500 x 375
    // The summary: the format's name and both sizes (each " %s, " as the
    // line has always been built, so two spaces between them).
    WCHAR line[256] = {};
    ::SendDlgItemMessageW(h, kStatusList, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(line));
    EXPECT_EQ(win32::Utf16ToUtf8(line), "JPG - [" + Text(kTextFullSize) + ",  200x150]");
    develop.DestroyWindow();
}
// Runs `act` on the first visible window of this thread holding the control
// `marker` once a modal loop shows it (the loop's own timer messages look).
struct ModalAct
{
    // Id of a control that tells the wanted dialog from other windows of the thread.
    UINT marker = 0;
    std::function<void(HWND)> act;
};
// The acts wait in order and the front one is next. They are static because a timer callback
// receives no pointer to a test's own data.
std::vector<ModalAct>& PendingActs()
{
    static std::vector<ModalAct> acts;
    return acts;
}
// Runs from the thread's message loop, including a modal one inside the call under test. If the
// front act's dialog is not up yet, the act stays queued for the next tick.
void RunPendingAct(HWND, UINT, UINT_PTR, DWORD)
{
    std::vector<ModalAct>& acts = PendingActs();
    if (acts.empty())
        return;
    // Static so the lambda below can read it without a capture; a lambda with captures could not
    // be passed as the enumeration callback. The window found travels back through the LPARAM.
    static UINT marker = 0;
    marker = acts.front().marker;
    HWND found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND hwnd, LPARAM out) {
            if (IsWindowVisible(hwnd) && GetDlgItem(hwnd, int(marker)))
            {
                *reinterpret_cast<HWND*>(out) = hwnd;
                // FALSE ends the enumeration at the first match.
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    if (!found)
        return;
    // The act leaves the queue before it runs. An act may pump messages, and the timer then enters
    // this function again; a queued act would start a second time, and erasing it would destroy
    // the function being run.
    const std::function<void(HWND)> act = std::move(acts.front().act);
    acts.erase(acts.begin());
    act(found);
}

// The viewer's RAW-processing options (its command 21949): the options
// dialog titled 27177, then the export of the camera raw developed with the
// settings text the viewer hands over (+1 EV reads brighter than the same
// settings at 0 EV), the raw itself left as it was.
TEST_F(ExportOptionsTest, TheViewersOptionsExportItsPictureDevelopedWithItsSettings)
{
    InstallDevelopProcessing(); // as the program does when it starts
    const std::string out = folder.Path("out");
    fs::create_directories(out);
    const std::string source = folder.Path("IMG_5952.CR2");
    fs::copy_file("/usr/share/doc/rawtran/IMG_5952.CR2", source);
    CDirRefTable raw;
    raw.Add(data.GetDirEntry(W(source).c_str()));
    // Taken before any export and compared at the end, to show that the raw's bytes did not
    // change.
    const std::string before = CommandOutput("sha256sum '" + source + "'");
    // One export through the options: the dialog's title, and whether the export's dialog ended.
    const auto exportWith = [&](const std::u16string& settings, const std::u16string& prefix, std::string& title) {
        viewer::RawOptionsRequest request;
        request.files = &raw;
        request.dataManager = &data;
        request.productKey = u"Software\\Vor Systems\\Lumio\\120";
        request.settings = settings;
        request.width = 3522;
        request.height = 2348;
        bool ended = false;
        // Queued before the call because that call blocks in the dialogs. The options act comes
        // first, in the order the dialogs appear, and reads the title before OK closes the window.
        PendingActs().push_back({kFolderCombo, [&](HWND h) {
                                     WCHAR text[256] = {};
                                     GetWindowTextW(h, text, 256);
                                     title = win32::Utf16ToUtf8(text);
                                     ::SetWindowTextW(::GetDlgItem(h, kFolderCombo), W(out).c_str());
                                     Notify(h, kFolderCombo, CBN_KILLFOCUS);
                                     ::SetDlgItemTextW(h, kPrefixEdit, prefix.c_str());
                                     Notify(h, kPrefixEdit, EN_CHANGE);
                                     ::SendMessageW(h, WM_COMMAND, IDOK, 0);
                                 }});
        // The export's progress dialog closes with OK once its job has ended.
        PendingActs().push_back({kOverallBar, [&](HWND h) {
                                     // Presses OK again at each check, until the window is gone or
                                     // hidden. If the limit passes first, ended stays false.
                                     ended = win::test::PumpUntil(
                                         [&] {
                                             ::SendMessageW(h, WM_COMMAND, IDOK, 0);
                                             return !::IsWindow(h) || !::IsWindowVisible(h);
                                         },
                                         120000);
                                 }});
        // Without a window the given id is ignored and a new one is returned; KillTimer needs that
        // one.
        const UINT_PTR timer = SetTimer(nullptr, 0, 10, &RunPendingAct);
        const int started = rawexport::RunRawProcessingOptions(request);
        KillTimer(nullptr, timer);
        // An act whose dialog did not show would still refer to this call's locals, so none may
        // remain for the next export.
        PendingActs().clear();
        EXPECT_EQ(started, 1);
        EXPECT_TRUE(ended);
    };
    // Whole settings texts, as the viewer keeps them: the defaults, and the defaults at +1 EV.
    std::string title;
    auto params = std::make_unique<CDevelopParams>();
    // Exposure is active in both texts, so the pair differs in the exposure number alone.
    params->exposureActive = 1;
    params->exposureExposure = 0.0;
    CWideString plainText, brighterText;
    ASSERT_TRUE(DevelopParamsToXML(*params, plainText));
    params->exposureExposure = 1.0;
    ASSERT_TRUE(DevelopParamsToXML(*params, brighterText));
    exportWith(plainText.GetText(), u"plain-", title);
    EXPECT_EQ(title, Text(viewer::kTextRawProcessingOptions));
    // A prefix of its own keeps the second file from meeting the first in the shared folder.
    exportWith(brighterText.GetText(), u"brighter-", title);
    const std::string plain = out + "/plain-IMG_5952.jpg", brighter = out + "/brighter-IMG_5952.jpg";
    ASSERT_TRUE(fs::exists(plain));
    ASSERT_TRUE(fs::exists(brighter));
    // Average grey level on a scale of 0 to 255: ImageMagick's mean runs from 0 to 1 and is
    // multiplied by 255.
    const auto mean = [](const std::string& path) {
        return std::stod(CommandOutput("convert '" + path + "' -colorspace Gray -format '%[fx:mean*255]' info:"));
    };
    const double plainMean = mean(plain), brighterMean = mean(brighter);
    // The margin of 10 levels keeps small rounding or compression differences from passing as a
    // brighter picture.
    EXPECT_GT(brighterMean, plainMean + 10) << plainMean << " -> " << brighterMean;
    // No size was chosen, so the export must have the full width and height given in the request.
    EXPECT_EQ(CommandOutput("identify -format '%w %h' '" + brighter + "'"), "3522 2348");
    EXPECT_EQ(CommandOutput("sha256sum '" + source + "'"), before);
}
} // namespace
