// The plug-in view: a decoder's own view of a file in its host window
// (CPlugInView) and in the viewer in place of the picture. The decoder is
// the tests' "ID_Clip.lpx" (tests/plugins/clip_view.cpp), whose ".tclip"
// files have a view and ".tstill" files none; its windows are made through
// this program's window layer.
#include "BrowseTestSupport.h"

#include "Common/foundation/PathUtil.h"
#include "Common/imaging/Image.h"
#include "Common/plugins/PlugInManager.h"
#include "Common/ui/ColorScheme.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/BrowserOptions.h"
#include "Products/Lumio/app/Frames.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/ShellMessages.h"
#include "Products/Lumio/app/ViewerOptions.h"
#include "Products/Lumio/viewer/PlugInView.h"
#include "Products/Lumio/viewer/ViewerFrame.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace plug_in_view_test {

// Renders go to the build's test-artifacts folder (made when missing).
inline std::string ArtifactFolder()
{
    const std::string folder = std::string(LUMIO_BINARY_DIR) + "/test-artifacts/";
    std::filesystem::create_directories(folder);
    return folder;
}

using namespace browsetest;

namespace
{
// The clip decoder loaded into the plug-in manager once, and its controls.
class ClipDecoder
{
public:
    ClipDecoder() : handle(::dlopen(LUMIO_CLIP_PLUGIN, RTLD_NOW | RTLD_LOCAL))
    {
        static const bool added = GetPlugInManager().ProcessPlugInFile(PLUGIN_DECODERS, W(LUMIO_CLIP_PLUGIN).c_str());
        (void)added;
        if (handle)
            Get<void (*)()>("ClipViewReset")();
    }
    ~ClipDecoder()
    {
        if (handle)
            ::dlclose(handle);
    }
    bool Loaded() const { return handle != nullptr; }
    std::string Events() const { return Get<const char* (*)()>("ClipViewEvents")(); }
    int Alive() const { return Get<int (*)()>("ClipViewAlive")(); }
    void Set(int answer, int result, bool windowFirst) const
    {
        Get<void (*)(int, int, int)>("ClipViewSet")(answer, result, windowFirst ? 1 : 0);
    }
    void Reset() const { Get<void (*)()>("ClipViewReset")(); }

private:
    template <typename F>
    F Get(const char* name) const
    {
        return reinterpret_cast<F>(::dlsym(handle, name));
    }
    void* handle;
};

class ThePlugInView : public ::testing::Test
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
        ASSERT_TRUE(clip.Loaded()) << LUMIO_CLIP_PLUGIN;
        clip.Reset();
        store = std::make_unique<COptions>(CString(kProductKeyPath));
        data.Initialize();
        clipFile = File("movie.tclip", "LCLP");
        stillFile = File("still.tstill", "LSTL");
        static const ATOM parentClass = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = DefWindowProcW;
            wc.lpszClassName = u"PlugInViewTestParent";
            return RegisterClassW(&wc);
        }();
        (void)parentClass;
        parent = CreateWindowExW(0, u"PlugInViewTestParent", u"", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                                 nullptr, nullptr, nullptr);
        ASSERT_NE(parent, nullptr);
    }
    void TearDown() override
    {
        host.reset();
        if (parent)
            DestroyWindow(parent);
    }
    std::string File(const std::string& name, const char* magic)
    {
        const std::string path = folder.Path(name);
        std::ofstream(path, std::ios::binary) << magic << "-some bytes of the file";
        return path;
    }
    DirEntryRefCountPtr Entry(const std::string& path) { return data.GetDirEntry(W(path).c_str()); }
    // A host window filling the parent.
    CPlugInView& Host(CPlugInView::Options options = {})
    {
        if (!options.options)
            options.options = store.get();
        host = std::make_unique<CPlugInView>(std::move(options));
        EXPECT_TRUE(host->Create(parent, 77));
        MoveWindow(host->GetSafeHwnd(), 0, 0, 400, 300, TRUE);
        ShowWindow(host->GetSafeHwnd(), SW_SHOW);
        return *host;
    }

    ClipDecoder clip;
    ProgramTexts programTexts;
    PrivateRegistry registry;
    ScratchFolder folder;
    std::unique_ptr<COptions> store;
    CDataManager data{u"", 0};
    std::string clipFile, stillFile;
    HWND parent = nullptr;
    std::unique_ptr<CPlugInView> host;
};
} // namespace

// A clip's view: made as the host's child, told it is in a viewer (1229
// with 1), given the path wide (1029) and, as its answer asks, narrow in
// UTF-8 (1025), then sized to the host (1026, 1027); one that answers 1029
// with 0 never hears 1025. A start asked for comes with the next show.
TEST_F(ThePlugInView, handsTheClipsViewItsPathAndSize)
{
    struct Case
    {
        int answer;
        bool start;
        std::string expected;
    };
    const Case cases[] = {
        {1, false, "create:1 1229:1 1029 1025:" + clipFile + " 1026:400x300 1027"},
        {0, false, "create:1 1229:1 1029 1026:400x300 1027"},
        {1, true, "create:1 1229:1 1231 1029 1025:" + clipFile + " 1026:400x300 1027"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected);
        clip.Reset();
        clip.Set(c.answer, 0, false);
        CPlugInView& view = Host();
        if (c.start)
            view.RequestStart();
        const DirEntryRefCountPtr entry = Entry(clipFile);
        ASSERT_TRUE(view.CanShowEntry(entry));
        EXPECT_EQ(view.ShowEntry(entry), CPlugInView::kShown);
        EXPECT_EQ(clip.Events(), c.expected);
        const HWND shown = view.GetPlugInWindow();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(GetParent(shown), view.GetSafeHwnd());
        RECT r{};
        GetWindowRect(shown, &r);
        EXPECT_EQ(r.right - r.left, 400);
        EXPECT_EQ(r.bottom - r.top, 300);
        EXPECT_TRUE(IsWindowVisible(shown));
        EXPECT_EQ(view.GetEntry().GetSafe(), entry.GetSafe());
        // The host's new size reaches it.
        MoveWindow(view.GetSafeHwnd(), 0, 0, 200, 100, TRUE);
        GetWindowRect(shown, &r);
        EXPECT_EQ(r.right - r.left, 200);
        EXPECT_NE(clip.Events().find("1026:200x100 1027"), std::string::npos) << clip.Events();
        view.Close();
        EXPECT_FALSE(IsWindow(shown));
        EXPECT_EQ(clip.Alive(), 0);
    }
}

// In a preview the clip hears 1229 with 0, and with "PreviewMCI" off it is
// not shown there at all; a folder, and a format without a view, never.
TEST_F(ThePlugInView, offersItsViewOnlyWhereTheFormatHasOne)
{
    CPlugInView& preview = Host({.options = store.get(), .preview = true});
    EXPECT_TRUE(preview.CanShowEntry(Entry(clipFile)));
    EXPECT_EQ(preview.ShowEntry(Entry(clipFile)), CPlugInView::kShown);
    EXPECT_EQ(clip.Events().rfind("create:1 1229:0 ", 0), 0u) << clip.Events();
    store->GetBrowserOptions().Lock()->previewMCI = 0;
    EXPECT_FALSE(preview.CanShowEntry(Entry(clipFile)));
    CPlugInView& viewer = Host();
    EXPECT_TRUE(viewer.CanShowEntry(Entry(clipFile))) << "a viewer shows it whatever the previews do";
    EXPECT_FALSE(viewer.CanShowEntry(Entry(stillFile)));
    EXPECT_FALSE(viewer.CanShowEntry(Entry(folder.Path(""))));
    EXPECT_FALSE(viewer.CanShowEntry(DirEntryRefCountPtr()));
    EXPECT_EQ(viewer.ShowEntry(DirEntryRefCountPtr()), CPlugInView::kNoEntry);
}

// Failures leave what was shown as it was and no window of their own: a
// format without a view (-2), the plug-in's own failure (also after it
// made a window), a path that cannot be read (-1).
TEST_F(ThePlugInView, keepsTheViewShownWhenAnotherFails)
{
    CPlugInView::Options options;
    bool noPath = false;
    options.pathOf = [&](const DirEntryRefCountPtr& e) {
        return noPath ? std::u16string() : std::u16string(e->GetPath(FALSE).GetText());
    };
    CPlugInView& view = Host(options);
    const DirEntryRefCountPtr first = Entry(clipFile);
    ASSERT_EQ(view.ShowEntry(first), CPlugInView::kShown);
    const HWND shown = view.GetPlugInWindow();
    ASSERT_EQ(clip.Alive(), 1);
    const std::string other = File("other.tclip", "LCLP");
    struct Case
    {
        const char* what;
        std::string path;
        int result;
        bool windowFirst;
        bool pathFails;
        int expected;
    };
    const Case cases[] = {
        {"a format without a view", stillFile, 0, false, false, CPlugInView::kNoView},
        {"the plug-in fails", other, -21, false, false, -21},
        {"the plug-in fails after making its window", other, -22, true, false, -22},
        {"the path cannot be read", other, 0, false, true, CPlugInView::kNoPath},
        {"a file no decoder opens", folder.Path("nothing.tclip"), 0, false, false, CPlugInView::kNoDecoder},
    };
    std::ofstream(folder.Path("nothing.tclip")) << "not a clip";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        clip.Set(1, c.result, c.windowFirst);
        noPath = c.pathFails;
        EXPECT_EQ(view.ShowEntry(Entry(c.path)), c.expected);
        EXPECT_EQ(view.GetPlugInWindow(), shown);
        EXPECT_TRUE(IsWindow(shown));
        EXPECT_EQ(view.GetEntry().GetSafe(), first.GetSafe());
        EXPECT_EQ(clip.Alive(), 1) << "no window left of the failed attempt";
    }
    // Another clip takes the old one's place.
    clip.Set(1, 0, false);
    noPath = false;
    EXPECT_EQ(view.ShowEntry(Entry(other)), CPlugInView::kShown);
    EXPECT_NE(view.GetPlugInWindow(), shown);
    EXPECT_FALSE(IsWindow(shown));
    EXPECT_EQ(clip.Alive(), 1);
}

namespace
{
class TheViewerPlugInView : public ThePlugInView
{
protected:
    void SetUp() override
    {
        ThePlugInView::SetUp();
        TurnOverlaysOff(*store);
        InstallViewerFrame();
    }
    void TearDown() override
    {
        if (viewer && viewer->GetSafeHwnd())
            DestroyWindow(viewer->GetSafeHwnd());
        viewer.reset();
        SetViewerViewMaker(nullptr);
        ThePlugInView::TearDown();
    }
    bool Open(const std::vector<std::string>& paths)
    {
        viewer = std::make_unique<Viewer>(store.get());
        if (!viewer->Create())
            return false;
        ShowWindow(viewer->GetSafeHwnd(), SW_SHOW);
        MoveWindow(viewer->GetSafeHwnd(), 0, 0, 800, 600, TRUE);
        StringTable table;
        table.SetOwnsItems(1);
        for (const std::string& path : paths)
            table.Add(DupStringW(W(path).c_str()));
        OpenFilesRequest request;
        request.paths = &table;
        return SendMessageW(viewer->GetSafeHwnd(), WM_LUMIO_OPENFILES, 0, reinterpret_cast<LPARAM>(&request)) != 0;
    }
    CViewerFrame* View() { return dynamic_cast<CViewerFrame*>(viewer->GetView()); }
    std::unique_ptr<Viewer> viewer;
};
} // namespace

// The viewer shows a clip in its plug-in view where the picture goes,
// hiding the panes that show the picture (histogram, survey); the still
// after it shows as a picture again, with those panes; one hidden before
// stays hidden. Its pane commands are off meanwhile.
TEST_F(TheViewerPlugInView, showsAClipInPlaceOfThePictureAndGivesThePanesBack)
{
    store->GetViewerOptions().Lock()->showHistogram = 1;
    ASSERT_TRUE(Open({clipFile, stillFile}));
    CViewerFrame* view = View();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->IsPlugInViewShown());
    CPlugInView* plugIn = view->GetPlugInView();
    ASSERT_NE(plugIn, nullptr);
    EXPECT_TRUE(IsWindowVisible(plugIn->GetSafeHwnd()));
    ASSERT_NE(plugIn->GetPlugInWindow(), nullptr);
    EXPECT_FALSE(IsWindowVisible(view->GetPictureArea()));
    EXPECT_FALSE(view->IsPaneShown(CViewerFrame::kViewHistogram));
    EXPECT_FALSE(view->IsPaneShown(CViewerFrame::kViewSurvey));
    EXPECT_EQ(clip.Events().rfind("create:1 1229:1 1029 1025:", 0), 0u) << clip.Events();
    for (const UINT command : {CViewerFrame::kViewHistogram, CViewerFrame::kViewSurvey, CViewerFrame::kZoomIn,
                               CViewerFrame::kSelectTool})
        EXPECT_FALSE(view->GetCommandState(command).enabled) << command;
    // Over the picture's place.
    RECT plugInRect{}, pictureRect{};
    GetWindowRect(plugIn->GetSafeHwnd(), &plugInRect);
    GetWindowRect(view->GetPictureArea(), &pictureRect);
    EXPECT_TRUE(EqualRect(&plugInRect, &pictureRect));
    win::test::SavePng(win::test::RenderWindow(viewer->GetSafeHwnd()), ArtifactFolder() + "viewer-plug-in-view.png");
    EXPECT_EQ(win::test::RenderWindow(plugIn->GetPlugInWindow()).At(20, 20), RGB(20, 180, 60));

    // The still: a picture again, the histogram back, the survey still hidden.
    ASSERT_TRUE(view->OnCommand(CViewerFrame::kNextImage));
    EXPECT_FALSE(view->IsPlugInViewShown());
    EXPECT_FALSE(IsWindowVisible(plugIn->GetSafeHwnd()));
    EXPECT_EQ(plugIn->GetPlugInWindow(), nullptr);
    EXPECT_EQ(clip.Alive(), 0);
    EXPECT_TRUE(IsWindowVisible(view->GetPictureArea()));
    EXPECT_TRUE(view->IsPaneShown(CViewerFrame::kViewHistogram));
    EXPECT_FALSE(view->IsPaneShown(CViewerFrame::kViewSurvey));
    EXPECT_TRUE(win::test::PumpUntil([&] { return view->GetCache().GetCurrent() != nullptr; }));
    EXPECT_TRUE(view->GetCommandState(CViewerFrame::kViewSurvey).enabled);
    EXPECT_EQ(store->GetViewerOptions().Lock()->showHistogram, 1) << "the switch keeps the option";
}
} // namespace plug_in_view_test
