// The real Lumio12, started offscreen on a folder of two camera JPEGs with a
// registry and XDG folders of its own: the batch process on both, its
// operations set up on their pages with the mouse and the keys as a user
// does (rotate right 90 degrees, crop 4 x 3, resize by pixels to 800 x 600
// fitting the height; sepia ticked by a click in its row), then run.
// identify reads the sizes the turn, the crop and the resize give, convert
// the sepia tone.
#include "ToolTestSupport.h"

#include "Common/foundation/SettingsKey.h"
#include "Common/foundation/TextConvert.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/InputHarness.h"
#include "Platform/windows/RemoteWindows.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/SystemMetrics.h"
#include "Products/Lumio/batch/pages/BatchCropPage.h"
#include "Products/Lumio/batch/pages/BatchResizePage.h"
#include "Products/Lumio/batch/pages/BatchRotatePage.h"
#include "Products/Lumio/batch/profiles/BatchProfile.h"
#include "Products/Lumio/batch/profiles/BatchProfileManager.h"
#include "Products/Lumio/batch/tools/BatchOperation.h"
#include "Products/Lumio/batch/wizard/BatchMainPage.h"
#include "Products/Lumio/batch/wizard/BatchProcessFinish.h"
#include "Products/Lumio/batch/wizard/BatchProcessOption.h"
#include "Products/Lumio/batch/wizard/BatchProcessWizard.h"

#include <cmath>

namespace batch_pages_program_test
{
using namespace tooltest;
namespace input = win::test::input;

const std::string kSamples = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/";
constexpr POINT kFirstCell{56, 48};

class TheOperationPagesInTheProgram : public ProgramTest
{
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        fs::create_directories(Path("pics"));
        Set("LUMIO_TEST_FEATURES", "38");
    }
    void TearDown() override
    {
        if (pid > 0)
            Kill(pid);
        ProgramTest::TearDown();
    }
    static POINT Middle(HWND control)
    {
        RECT r{};
        win::GetRemoteWindowRect(control, &r);
        return POINT{(r.right - r.left) / 2, (r.bottom - r.top) / 2};
    }
    bool Click(HWND control) { return control && input::MouseClick(control, Middle(control)); }
    // The shown control of that id inside the wizard (an operation page's
    // ids repeat the main page's, so the page's own is picked by its parent).
    HWND Shown(int id, HWND parent = nullptr)
    {
        const auto found = input::ShownRemoteWindows(wizard, [&](const input::RemoteWindowInfo& w) {
            return w.id == id && (!parent || w.parent == parent);
        });
        return found.empty() ? nullptr : found.front().hwnd;
    }
    HWND WaitShown(int id, HWND parent = nullptr)
    {
        HWND found = nullptr;
        WaitFor([&] { return (found = Shown(id, parent)) != nullptr; }, kProcessHangGuardMs);
        return found;
    }
    static HWND ParentOf(HWND window)
    {
        const auto all = input::ListRemoteWindows(window);
        for (const auto& w : all)
            if (w.hwnd == window)
                return w.parent;
        return nullptr;
    }
    static std::u16string RemoteText(HWND window)
    {
        WCHAR text[512] = {};
        if (window)
            GetWindowTextW(window, text, 512);
        return text;
    }
    // The operation list's row of a type chosen by a click on it: the first
    // row is clicked, its band in the list's render gives the rows' height.
    bool ChooseRow(int type)
    {
        const HWND list = Shown(CBatchProcessMainPage::kOperationList);
        if (!list || !input::MouseClick(list, POINT{150, 8}))
            return false;
        int top = -1, bottom = -1;
        if (!WaitFor([&] { return SelectedBand(list, top, bottom) && top < 8 && bottom >= 8; }, kProcessHangGuardMs))
            return false;
        firstRowTop = top;
        rowHeight = bottom - top + 1;
        return input::MouseClick(list, POINT{150, top + (type + 1) * rowHeight + rowHeight / 2});
    }
    // The rows of the list's render in the highlight colour (the selected
    // row of the focused list).
    bool SelectedBand(HWND list, int& top, int& bottom)
    {
        const std::string png = Artifact("batch-pages-program-list.png");
        if (!win::RenderRemoteWindow(list, png))
            return false;
        const win::test::Image image = win::test::LoadPng(png);
        const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
        const int probe = image.width * 3 / 4;
        top = bottom = -1;
        for (int y = 0; y < image.height; ++y)
            if (image.At(probe, y) == highlight)
            {
                if (top < 0)
                    top = y;
                bottom = y;
            }
        return top >= 0;
    }
    // A drop-down list's item by its index, with the keys.
    bool ChooseItem(HWND combo, int index)
    {
        if (!Click(combo) || !input::KeyClick(combo, VK_HOME))
            return false;
        for (int i = 0; i < index; ++i)
            if (!input::KeyClick(combo, VK_DOWN))
                return false;
        return input::KeyClick(combo, VK_RETURN);
    }
    bool TypeInto(HWND edit, const std::u16string& text)
    {
        // The whole text selected, then typed over as a user does (an emptied
        // edit would be pulled back to its first step at once).
        return Click(edit) && input::KeyClick(edit, VK_END) && input::KeyClick(edit, VK_HOME, input::kShift) &&
               input::TypeKeys(edit, text);
    }
    // The middle of the check box of the list's selected row, found in the
    // list's render: the row is the band in the highlight colour (the list
    // has the focus), the box the first break in it.
    bool CheckBoxOfSelectedRow(HWND list, POINT& at, bool& ticked, int* row = nullptr)
    {
        const std::string png = Artifact("batch-pages-program-list.png");
        if (!win::RenderRemoteWindow(list, png))
            return false;
        const win::test::Image image = win::test::LoadPng(png);
        const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
        const int probe = image.width * 3 / 4;
        int top = -1, bottom = -1;
        for (int y = 0; y < image.height; ++y)
            if (image.At(probe, y) == highlight)
            {
                if (top < 0)
                    top = y;
                bottom = y;
            }
        if (top < 0)
            return false;
        const int middle = (top + bottom) / 2;
        // Rows are alike: the band's height is a row's.
        if (row)
            *row = static_cast<int>(std::lround(static_cast<double>(top) / (bottom - top + 1)));
        // The box is the first break in the band along its middle line.
        int x = 0;
        while (x < probe && image.At(x, middle) != highlight)
            ++x;
        while (x < probe && image.At(x, middle) == highlight)
            ++x;
        const int left = x;
        while (x < probe && image.At(x, middle) != highlight)
            ++x;
        const int right = x - 1;
        if (left >= probe || right < left)
            return false;
        at = POINT{(left + right) / 2, middle};
        // A tick is drawn in black inside the box.
        ticked = false;
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                ticked = ticked || image.At(x, y) == RGB(0, 0, 0);
        return true;
    }
    // Waits until the type's row shows the tick in its box (left of its
    // text): the page's change reached the operation's settings.
    bool RowTicked(int type)
    {
        const HWND list = Shown(CBatchProcessMainPage::kOperationList);
        const std::string png = Artifact("batch-pages-program-row.png");
        constexpr int kBoxEnd = 40;
        return list && rowHeight > 0 && WaitFor([&] {
                   if (!win::RenderRemoteWindow(list, png))
                       return false;
                   const win::test::Image image = win::test::LoadPng(png);
                   const int top = firstRowTop + (type + 1) * rowHeight;
                   for (int y = top; y < top + rowHeight && y < image.height; ++y)
                       for (int x = 0; x < kBoxEnd && x < image.width; ++x)
                           if (image.At(x, y) == RGB(0, 0, 0))
                               return true;
                   return false;
               }, kProcessHangGuardMs);
    }
    int firstRowTop = 0, rowHeight = 0;
    pid_t pid = 0;
    HWND window = nullptr, wizard = nullptr;
};

TEST_F(TheOperationPagesInTheProgram, turnCropAndResizeTwoCameraJpegsSetUpOnTheirPages)
{
    const char* const samples[] = {"geodegrees_as_string.jpg", "has-lens-info.jpg"};
    fs::copy_file(kSamples + samples[0], Path("pics/a.jpg"));
    fs::copy_file(kSamples + samples[1], Path("pics/b.jpg"));
    const std::string out = Path("out");
    fs::create_directories(out);
    // The profile the wizard opens with gives only the output: a folder of
    // the test and names by a template; every operation is off.
    const HINSTANCE previousTexts = win::GetDefaultResourceModule();
    win::SetDefaultResourceModule(AfxGetResourceHandle());
    SetStringResourceLoader(&LoadStringW);
    {
        BatchProfileManager profiles;
        profiles.ResetCurrentProfile();
        CBatchProfile* profile = profiles.GetCurrentProfile();
        ASSERT_NE(profile, nullptr);
        CBatchOutputOption& output = profile->m_outputOption;
        output.m_nDestinationOption = CBatchOutputOption::kChosenFolder;
        output.SetSpecificFolder(CString(out.c_str()));
        output.m_nFileNameOption = CBatchOutputOption::kByTemplate;
        output.SetTemplate(u"trip_##");
        ASSERT_TRUE(profiles.SaveCurrentProfile(u"Pages"));
    }
    SetStringResourceLoader(nullptr);
    win::SetDefaultResourceModule(previousTexts);
    CSettingsKey(HKEY_CURRENT_USER, u"Software\\Vor Systems\\Lumio\\120\\BatchProcessor")
        .SetString(u"LastUsedProfile", u"Pages");

    pid = Launch(program, {Path("pics")});
    ASSERT_TRUE(WaitFor([&] { return (window = FindWindowW(LUMIO_BROWSER_CLASS, u"pics - Lumio")) != nullptr ||
                                     !Running(pid); },
                        kProcessHangGuardMs));
    ASSERT_TRUE(WaitFor([&] { return FileJournalHas("browser panes 1997 2001 2002 2006") || !Running(pid); },
                        kProcessHangGuardMs));
    const HWND list = window ? win::GetRemoteChildOfClass(window, u"VorGroupingList") : nullptr;
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(input::MouseClick(list, kFirstCell));
    ASSERT_TRUE(input::KeyClick(list, 'A', input::kControl));
    ASSERT_TRUE(input::KeyClick(list, 'T', input::kAlt));
    const auto menus = [&] {
        return input::ShownRemoteWindows(window, [](const input::RemoteWindowInfo& w) { return w.className == u"#32768"; });
    };
    ASSERT_TRUE(WaitFor([&] { return !menus().empty(); }));
    ASSERT_TRUE(input::KeyClick(menus().front().hwnd, 'B'));
    const std::u16string caption = batchtools::ToolText(CBatchProcessWizard::kCaption);
    wizard = input::WaitForRemoteWindow(
                 window, [&](const input::RemoteWindowInfo& w) { return w.className == u"#32770" && w.text == caption; },
                 kProcessHangGuardMs)
                 .hwnd;
    ASSERT_NE(wizard, nullptr) << JournalText();
    ASSERT_TRUE(WaitFor([&] { return HasLineStarting("batch preview "); }, kProcessHangGuardMs)) << JournalText();

    // Rotate: right 90 degrees; the edit shows the quarter turn.
    ASSERT_TRUE(ChooseRow(kBatchRotate));
    const HWND right = WaitShown(CDialogBatchRotate::kRight90);
    ASSERT_NE(right, nullptr) << JournalText();
    ASSERT_TRUE(Click(right));
    const HWND rotatePage = ParentOf(right);
    ASSERT_TRUE(WaitFor([&] { return RemoteText(Shown(CDialogBatchRotate::kAngleEdit, rotatePage)) == u"90"; },
                        kProcessHangGuardMs))
        << N(RemoteText(Shown(CDialogBatchRotate::kAngleEdit, rotatePage)));

    // Crop: 4 x 3, the fourth proportion.
    ASSERT_TRUE(RowTicked(kBatchRotate));
    ASSERT_TRUE(ChooseRow(kBatchCrop));
    const HWND proportion = WaitShown(CDialogBatchCrop::kProportion);
    ASSERT_NE(proportion, nullptr) << JournalText();
    ASSERT_TRUE(ChooseItem(proportion, 3));
    ASSERT_TRUE(WaitFor([&] { return RemoteText(proportion) == u"4 x 3"; }, kProcessHangGuardMs))
        << N(RemoteText(proportion));
    EXPECT_TRUE(win::RenderRemoteWindow(wizard, Artifact("batch-pages-program-crop.png")));

    // Resize: by pixels, 800 wide, then the height fitted to 600.
    ASSERT_TRUE(RowTicked(kBatchCrop));
    ASSERT_TRUE(ChooseRow(kBatchResize));
    const HWND presets = WaitShown(CDialogBatchProcessResize::kPresets);
    ASSERT_NE(presets, nullptr) << JournalText();
    const HWND resizePage = ParentOf(presets);
    const HWND mode = Shown(CDialogBatchProcessResize::kMode, resizePage);
    ASSERT_TRUE(ChooseItem(mode, 2));
    const HWND width = WaitShown(CDialogBatchProcessResize::kWidth, resizePage);
    ASSERT_NE(width, nullptr);
    ASSERT_TRUE(TypeInto(width, u"800"));
    ASSERT_TRUE(Click(Shown(CDialogBatchProcessResize::kConstrainHeight, resizePage)));
    const HWND height = Shown(CDialogBatchProcessResize::kHeight, resizePage);
    ASSERT_TRUE(TypeInto(height, u"600"));
    // Each edit rewrites its number with its decimals once the focus leaves it.
    const auto number = [](HWND edit) { return std::strtod(N(RemoteText(edit)).c_str(), nullptr); };
    ASSERT_TRUE(WaitFor([&] { return number(width) == 800 && number(height) == 600; }, kProcessHangGuardMs))
        << N(RemoteText(width)) << " x " << N(RemoteText(height))
        << (win::RenderRemoteWindow(wizard, Artifact("batch-pages-program-resize.png")) ? "" : " (no render)");
    ASSERT_TRUE(WaitFor([&] { return HasLineStarting("batch preview "); }, kProcessHangGuardMs));
    EXPECT_TRUE(win::RenderRemoteWindow(wizard, Artifact("batch-pages-program-resize.png")));

    // Sepia: its page switches nothing on; the tick in its row does, by a
    // click on the row's check box. Its row hides the operation's caption.
    ASSERT_TRUE(RowTicked(kBatchResize));
    ASSERT_TRUE(ChooseRow(kBatchSepia));
    ASSERT_TRUE(WaitFor([&] { return Shown(CBatchProcessMainPage::kOperationCaption) == nullptr || !Running(pid); },
                        kProcessHangGuardMs))
        << (win::RenderRemoteWindow(wizard, Artifact("batch-pages-program-sepia.png")) ? "" : " (no render)");
    ASSERT_TRUE(Running(pid)) << HowItStands(pid);
    const HWND operations = Shown(CBatchProcessMainPage::kOperationList);
    POINT box{};
    bool ticked = true;
    int row = -1;
    ASSERT_TRUE(CheckBoxOfSelectedRow(operations, box, ticked, &row));
    EXPECT_EQ(row, kBatchSepia + 1) << "the sepia row is the selected one";
    EXPECT_FALSE(ticked) << "sepia starts off";
    ASSERT_TRUE(input::MouseClick(operations, box));
    ASSERT_TRUE(WaitFor([&] { return CheckBoxOfSelectedRow(operations, box, ticked) && ticked; }, kProcessHangGuardMs))
        << "the row's box shows the tick";

    // Next: the output page; Next again runs; the finish page counts two.
    ASSERT_TRUE(Click(win::GetRemoteDlgItem(wizard, ID_WIZNEXT)));
    ASSERT_NE(WaitShown(batchwizard::kFormatCombo), nullptr) << JournalText();
    ASSERT_TRUE(Click(win::GetRemoteDlgItem(wizard, ID_WIZNEXT)));
    const HWND finished = WaitShown(batchwizard::kFinishedText);
    ASSERT_NE(finished, nullptr) << JournalText();
    ASSERT_TRUE(WaitFor([&] { return RemoteText(finished) == u"2"; }, kProcessHangGuardMs)) << JournalText();
    ASSERT_TRUE(Click(win::GetRemoteDlgItem(wizard, ID_WIZFINISH)));
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(wizard); }, kProcessHangGuardMs)) << JournalText();

    // a: 205 x 102 turned upright, 3 x 4 of it (102 x 136), 600 high: 450 x 600.
    // b: upright by its EXIF (102 x 205), turned (205 x 102), 4 x 3 (136 x 102), 600 high: 800 x 600.
    const std::pair<std::string, std::string> expected[] = {{"trip_01.JPG", "450 600"}, {"trip_02.JPG", "800 600"}};
    // Sepia tones every pixel: red over green over blue (a JPEG's rounding
    // allowed); the camera pictures themselves are far from it.
    const auto sepiaShare = [](const std::string& file) {
        return std::strtod(PeerText("/usr/bin/convert " + Quote(file) +
                                    " -fx '(r+0.03>=g)*(g+0.03>=b)' -format '%[fx:mean]' info:")
                               .c_str(),
                           nullptr);
    };
    EXPECT_LT(sepiaShare(Path("pics/b.jpg")), 0.9);
    for (const auto& [name, size] : expected)
    {
        const std::string file = out + "/" + name;
        ASSERT_TRUE(fs::exists(file)) << file;
        EXPECT_EQ(PeerText("/usr/bin/identify -format '%w %h' " + Quote(file)), size) << file;
        EXPECT_GT(sepiaShare(file), 0.99) << file;
    }
    EXPECT_TRUE(Running(pid));
}
} // namespace batch_pages_program_test
