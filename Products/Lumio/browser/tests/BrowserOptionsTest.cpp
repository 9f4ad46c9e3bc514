// The Options dialog run from the browse frame, in this process on a real
// folder of camera pictures: by the pages changed in the real dialog (clicks
// on its boxes), what the frame does at once: the title built again, the
// list's style refreshed, the folder listed again once at most (a full
// refresh for the file-list page, a rescan for the thumbnail pages or a
// filter changed even when the dialog is cancelled), the observers told the
// change mask.
#include "FrameTestSupport.h"

#include "Products/Lumio/app/OptionsViewerPages.h"

namespace browser_options_test
{
using namespace shelltest;

const char* const kSamples = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/";
const char* const kPicture = "2006-08-03-16-29-38-sep-2006-08-03-16-29-38a.jpg";

// The pages and the controls the cases click.
enum : int
{
    kBrowserPage = 126,
    kFileListPage = 135,
    kThumbnailPage = 124,
    kFullPathBox = 3266,   // browser page: the full path in the title
    kHotTrackingBox = 3595, // file-list page
    kFilesShownButton = 3133, // file-list page: the filters dialog
    kLabelsBox = 3229,     // thumbnail display page
    kShowOnlyButton = 3121, // filters dialog
};
constexpr UINT kToolsOptions = 2050;

class BrowserOptions : public browsertest::FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        fs::create_directories(Path("pics"));
        fs::copy_file(std::string(kSamples) + kPicture, Path("pics/") + kPicture);
    }
    // The control of an id among the descendants of a window (the pages are
    // children of the dialog).
    static HWND Find(HWND parent, int id)
    {
        for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        {
            if (GetDlgCtrlID(child) == id && IsWindowVisible(child))
                return child;
            if (HWND inside = Find(child, id))
                return inside;
        }
        return nullptr;
    }
    // The journal's lines of what the options did (not the focus given back
    // after the dialog, nor the list's size workers' totals).
    std::vector<std::string> Done()
    {
        std::vector<std::string> done;
        for (const std::string& line : Journal())
            for (const char* start : {"browser options", "browser rescan", "browser folder", "browser list style"})
                if (line.rfind(start, 0) == 0)
                {
                    done.push_back(line);
                    break;
                }
        return done;
    }
};

// Each case opens the dialog at a page, clicks its controls (a button that
// opens a dialog of its own gets that dialog's clicks and OK), then OK or
// Cancel; the journal then holds exactly what the frame did.
TEST_F(BrowserOptions, doesWhatThePagesChangedAskAtOnce)
{
    const auto made = Make();
    CBrowserFrame& frame = *made;
    frame.Navigate(W(Path("pics")));
    win::test::PumpUntilIdle();
    const std::string pics = Path("pics");
    struct Case
    {
        const char* what;
        int page;
        std::vector<int> clicks;
        std::vector<int> innerClicks; // in the dialog the last click opens
        bool ok;
        std::vector<std::string> journal;
    };
    const Case cases[] = {
        {"the browser page: the title again, one rescan at the end", kBrowserPage, {kFullPathBox}, {}, true,
         {"browser options ok 64 page 126", "browser options changed 64", "browser rescan " + pics}},
        {"the file-list page: a full refresh, nothing more", kFileListPage, {kHotTrackingBox}, {}, true,
         {"browser options ok 4096 page 135", "browser folder " + pics, "browser options changed 4096"}},
        {"the thumbnail page: the list's style and one rescan, no full refresh", kThumbnailPage, {kLabelsBox}, {}, true,
         {"browser options ok 8192 page 124", "browser list style", "browser rescan " + pics,
          "browser options changed 8192"}},
        {"a filter changed, then Cancel: still listed again", kFileListPage, {kFilesShownButton}, {kShowOnlyButton}, false,
         {"browser options cancel 0 page 135", "browser rescan " + pics}},
        {"nothing changed: nothing", kBrowserPage, {}, {}, true, {"browser options cancel 0 page 126"}},
    };
    LaterStep later;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The refresh gate is open again (timer 7) before each case.
        SendMessageW(frame.GetSafeHwnd(), WM_TIMER, CBrowser::kRefreshTimer, 0);
        Journal();
        bool clicked = true;
        later.Post([&] {
            HWND dialog = GetActiveWindow();
            for (std::size_t i = 0; i < c.clicks.size(); ++i)
            {
                HWND control = Find(dialog, c.clicks[i]);
                clicked = clicked && control != nullptr;
                if (!control)
                    continue;
                if (i + 1 == c.clicks.size() && !c.innerClicks.empty())
                    later.Post([&] {
                        HWND inner = GetActiveWindow();
                        for (const int id : c.innerClicks)
                        {
                            HWND box = Find(inner, id);
                            clicked = clicked && box != nullptr;
                            if (box)
                                SendMessageW(box, BM_CLICK, 0, 0);
                        }
                        SendMessageW(inner, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                    });
                SendMessageW(control, BM_CLICK, 0, 0);
            }
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(c.ok ? IDOK : IDCANCEL, BN_CLICKED), 0);
        });
        frame.ShowOptionsDialog(c.page);
        EXPECT_TRUE(clicked);
        EXPECT_EQ(Done(), c.journal);
    }
    // The first case's change shows in the title at once.
    WCHAR title[512] = {};
    GetWindowTextW(frame.GetSafeHwnd(), title, 512);
    EXPECT_EQ(N(title), pics + " - Lumio");
    // Tools > Options opens the page shown last.
    Journal();
    later.Post([&] { SendMessageW(GetActiveWindow(), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); });
    SendMessageW(frame.GetSafeHwnd(), WM_COMMAND, kToolsOptions, 0);
    EXPECT_EQ(Done(), (std::vector<std::string>{"browser options cancel 0 page last"}));
    DestroyWindow(frame.GetSafeHwnd());
}

// Tools > Options over the browser, rendered as the user sees it: the dialog
// (its caption, its pages' list and buttons) lies inside the frame, whose
// list shows the folder behind it; the picture is kept to look at.
TEST_F(BrowserOptions, showsItsDialogOverTheBrowser)
{
    const auto made = Make();
    CBrowserFrame& frame = *made;
    frame.Navigate(W(Path("pics")));
    win::test::PumpUntilIdle();
    LaterStep later;
    std::u16string caption;
    RECT dialogRect{}, frameRect{};
    // The browser as it stood when the dialog opened, then the dialog over it.
    win::test::Image shot = win::test::RenderWindow(frame.GetSafeHwnd());
    later.Post([&] {
        HWND dialog = GetActiveWindow();
        WCHAR text[128] = {};
        GetWindowTextW(dialog, text, 128);
        caption = text;
        GetWindowRect(dialog, &dialogRect);
        GetWindowRect(frame.GetSafeHwnd(), &frameRect);
        const win::test::Image over = win::test::RenderWindow(dialog);
        const int left = dialogRect.left - frameRect.left, top = dialogRect.top - frameRect.top;
        for (int y = 0; y < over.height; ++y)
            for (int x = 0; x < over.width; ++x)
                if (left + x >= 0 && left + x < shot.width && top + y >= 0 && top + y < shot.height)
                    shot.argb[static_cast<size_t>((top + y) * shot.width + left + x)] =
                        over.argb[static_cast<size_t>(y * over.width + x)];
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    SendMessageW(frame.GetSafeHwnd(), WM_COMMAND, kToolsOptions, 0);
    EXPECT_EQ(N(caption), "Options");
    EXPECT_GT(dialogRect.right - dialogRect.left, 300);
    EXPECT_GE(dialogRect.left, frameRect.left) << "over the browser";
    EXPECT_LE(dialogRect.right, frameRect.right);
    EXPECT_GE(dialogRect.top, frameRect.top);
    EXPECT_LE(dialogRect.bottom, frameRect.bottom);
    ASSERT_GT(shot.width, 0);
    fs::create_directories(std::string(LUMIO_BINARY_DIR) + "/test-artifacts");
    EXPECT_TRUE(win::test::SavePng(shot, std::string(LUMIO_BINARY_DIR) + "/test-artifacts/browser-options-over-the-browser.png"));
    DestroyWindow(frame.GetSafeHwnd());
}

// The viewer page changed and OK: the group's viewer is closed (made again
// with the new options when it is needed), and the browser only builds its
// title again and tells the change: no refresh, no rescan.
TEST_F(BrowserOptions, theViewerPageClosesOnlyTheGroupsViewer)
{
    // The program's browse frame, in a group of the application.
    InstallBrowserFrame();
    struct Uninstall
    {
        ~Uninstall() { SetBrowserMaker(nullptr); }
    } uninstall;
    auto* frame = dynamic_cast<CBrowserFrame*>(App().CreateBrowser(W(Path("pics")), TRUE));
    ASSERT_NE(frame, nullptr);
    win::test::PumpUntilIdle();
    // The browser makes its viewer ahead a moment after its panes show: not
    // here, where it would come back after the close whenever the steps
    // below ran within that moment.
    KillTimer(frame->GetSafeHwnd(), CBrowserFrame::kViewerAheadTimer);
    Viewer* viewer = App().GetViewer(frame, /*create=*/TRUE);
    ASSERT_NE(viewer, nullptr);
    const HWND viewerWindow = viewer->GetSafeHwnd();
    ASSERT_TRUE(IsWindow(viewerWindow));
    // The refresh gate is open: a refresh, had one been asked, would show.
    SendMessageW(frame->GetSafeHwnd(), WM_TIMER, CBrowser::kRefreshTimer, 0);
    Journal();
    LaterStep later;
    bool clicked = false;
    later.Post([&] {
        HWND dialog = GetActiveWindow();
        if (HWND box = Find(dialog, COptionsNewViewerDlg::kAlwaysOnTop))
        {
            clicked = true;
            SendMessageW(box, BM_CLICK, 0, 0);
        }
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    frame->ShowOptionsDialog(COptionsNewViewerDlg::IDD);
    EXPECT_TRUE(clicked);
    EXPECT_EQ(Done(), (std::vector<std::string>{"browser options ok 32768 page 129", "browser options changed 32768"}));
    EXPECT_TRUE(win::test::PumpUntil([&] { return !IsWindow(viewerWindow); }));
    EXPECT_EQ(App().GetViewer(frame, /*create=*/FALSE), nullptr);
    EXPECT_TRUE(IsWindowVisible(frame->GetSafeHwnd())) << "the browser stays";
    EXPECT_EQ(frame->GetFolderView()->GetShownEntries().GetCount(), 1);
    DestroyWindow(frame->GetSafeHwnd());
}

// The group's viewer changed options in its own dialog: the display and
// file-list pages refresh through the refresh gate (twice at once: once),
// the thumbnail pages refresh the list's style, other pages nothing here.
TEST_F(BrowserOptions, followsTheViewersChangedOptions)
{
    const auto made = Make();
    CBrowserFrame& frame = *made;
    frame.Navigate(W(Path("pics")));
    win::test::PumpUntilIdle();
    const std::string pics = Path("pics");
    struct Case
    {
        DWORD flags;
        std::vector<std::string> journal;
    };
    const Case cases[] = {
        {0x1000, {"browser options changed by the viewer 4096", "browser folder " + pics}},
        {0x400, {"browser options changed by the viewer 1024"}}, // the gate is still closed
        {0x2000, {"browser options changed by the viewer 8192", "browser list style"}},
        {0x8000, {"browser options changed by the viewer 32768"}},
    };
    Journal();
    for (const Case& c : cases)
    {
        frame.OnOptionsChanged(c.flags);
        EXPECT_EQ(Done(), c.journal) << c.flags;
    }
    DestroyWindow(frame.GetSafeHwnd());
}
} // namespace browser_options_test
