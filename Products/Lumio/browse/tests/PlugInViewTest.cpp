// The plug-in view: a decoder's own view of a file in its host window
// (CPlugInView), through the folder entries and the interface entries
// components hand it, with the messages it lets the plug-in see first; and
// in the preview control in place of the picture. The decoder is the tests'
// "ID_Clip.lpx" (ClipDecoder.h).
#include "ClipDecoder.h"

#include "Products/Lumio/app/BrowserOptions.h"
#include "Products/Lumio/browse/PreviewCtrl.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace plug_in_view_test
{
namespace
{
class ThePlugInView : public PlugInViewFixture
{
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
    options.pathOf = [&](IDirEntry* e) {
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

// What a component holds: the view as IPlugInView, counted. It shows an
// interface entry (the one the folder entry's show keeps as well), and
// stays, with its window and the plug-in's, until the last reference goes.
TEST_F(ThePlugInView, showsAnInterfaceEntryAndLastsWhileAReferenceIsHeld)
{
    CPlugInView& view = Host();
    const DirEntryRefCountPtr clipEntry = Entry(clipFile), stillEntry = Entry(stillFile);
    EXPECT_TRUE(view.CanShow(CIDirEntryRefCountPtr(clipEntry.Get())));
    EXPECT_FALSE(view.CanShow(CIDirEntryRefCountPtr(stillEntry.Get())));
    EXPECT_FALSE(view.CanShow(CIDirEntryRefCountPtr(Entry(folder.Path("")).Get())));
    EXPECT_FALSE(view.CanShow(CIDirEntryRefCountPtr()));

    IPlugInView* held = &view;
    EXPECT_EQ(held->GetWindow(), view.GetSafeHwnd());
    EXPECT_EQ(held->AddRef(), 2);
    EXPECT_EQ(held->ShowEntry(CIDirEntryRefCountPtr()), CPlugInView::kNoEntry);
    EXPECT_EQ(held->ShowEntry(CIDirEntryRefCountPtr(stillEntry.Get())), CPlugInView::kNoView);
    const CIDirEntryRefCountPtr clipHandle(clipEntry.Get());
    ASSERT_EQ(held->ShowEntry(clipHandle), CPlugInView::kShown);
    EXPECT_EQ(clip.Events(), "create:1 1229:1 1029 1025:" + clipFile + " 1026:400x300 1027");
    EXPECT_EQ(view.GetInterfaceEntry(), clipHandle);
    EXPECT_TRUE(view.GetEntry().IsNull()) << "shown by its interface entry alone";
    const HWND hostWindow = view.GetSafeHwnd(), shown = view.GetPlugInWindow();

    // The fixture lets go of its reference: the component's keeps it all.
    host.reset();
    EXPECT_TRUE(IsWindow(hostWindow));
    EXPECT_TRUE(IsWindow(shown));
    EXPECT_EQ(clip.Alive(), 1);
    held->Close();
    EXPECT_FALSE(IsWindow(shown));
    EXPECT_TRUE(IsWindow(hostWindow));
    EXPECT_EQ(held->Release(), 0);
    EXPECT_FALSE(IsWindow(hostWindow));

    // A folder entry's show keeps both handles of the one entry.
    CPlugInView& again = Host();
    ASSERT_EQ(again.ShowEntry(clipEntry), CPlugInView::kShown);
    EXPECT_EQ(again.GetEntry().GetSafe(), clipEntry.GetSafe());
    EXPECT_EQ(again.GetInterfaceEntry().GetSafe(), static_cast<IDirEntry*>(clipEntry.Get()));
    again.Close();
    EXPECT_TRUE(again.GetEntry().IsNull());
    EXPECT_TRUE(again.GetInterfaceEntry().IsNull());
}

// Messages for the plug-in's window go to its IDP_PreTranslateMessage first
// on the message loop's walk up the windows (as CWinThread's does): one it
// takes never reaches the window (a click it takes turns the view blue),
// one it leaves does. With an owner that offers the keys itself the walk
// leaves the keys to the owner. Nothing is offered once the view closed.
TEST_F(ThePlugInView, letsThePlugInSeeMouseAndKeyMessagesFirst)
{
    struct Case
    {
        const char* what;
        UINT message;
        UINT taken;
        bool ownerOffersKeys;
        bool takenOnTheWalk;
        std::string events;
    };
    const Case cases[] = {
        {"a click it takes", WM_LBUTTONDOWN, WM_LBUTTONDOWN, false, true, "pre:513"},
        {"a click it leaves", WM_LBUTTONDOWN, 0, false, false, "pre:513 proc:513"},
        {"the right button it leaves", WM_RBUTTONDOWN, WM_LBUTTONDOWN, false, false, "pre:516 proc:516"},
        {"the wheel it takes", WM_MOUSEWHEEL, WM_MOUSEWHEEL, false, true, "pre:522"},
        {"a key it takes", WM_KEYDOWN, WM_KEYDOWN, false, true, "pre:256"},
        {"a key the owner offers", WM_KEYDOWN, WM_KEYDOWN, true, false, "proc:256"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        clip.Reset();
        clip.Take(c.taken);
        CPlugInView& view = Host({.ownerOffersKeys = c.ownerOffersKeys});
        ASSERT_EQ(view.ShowEntry(Entry(clipFile)), CPlugInView::kShown);
        clip.Reset();
        clip.Take(c.taken);
        MSG msg{view.GetPlugInWindow(), c.message, c.message == WM_KEYDOWN ? WPARAM(VK_SPACE) : 0, 0, 0, {}};
        const bool takenOnTheWalk = CWnd::WalkPreTranslateTree(parent, &msg) != FALSE;
        if (!takenOnTheWalk)
            DispatchMessageW(&msg);
        EXPECT_EQ(takenOnTheWalk, c.takenOnTheWalk);
        EXPECT_EQ(clip.Events(), c.events);
        if (c.ownerOffersKeys)
        {
            EXPECT_TRUE(view.OfferToPlugIn(&msg));
            EXPECT_EQ(clip.Events(), c.events + " pre:256");
        }
        const COLORREF expected = c.message == WM_LBUTTONDOWN && c.takenOnTheWalk ? RGB(20, 60, 180) : RGB(20, 180, 60);
        EXPECT_EQ(win::test::RenderWindow(view.GetPlugInWindow()).At(20, 20), expected);
        view.Close();
        clip.Reset();
        msg.hwnd = view.GetSafeHwnd();
        EXPECT_FALSE(CWnd::WalkPreTranslateTree(parent, &msg));
        EXPECT_FALSE(view.OfferToPlugIn(&msg));
        EXPECT_EQ(clip.Events(), "");
    }
}

// The preview control shows a clip in its plug-in view, as a preview (1229
// with 0), over the whole control and in place of the picture; the same
// clip again loads nothing; the view's double click (1230) is the
// preview's. With "PreviewMCI" off the clip shows as its picture, and a
// picture after the clip takes the view away.
TEST_F(ThePlugInView, showsAClipInThePreviewInPlaceOfThePicture)
{
    store->GetBrowserOptions().Lock()->previewDelay = 0;
    int doubleClicks = 0;
    CPreviewCtrl preview(PreviewCtrlOptions{.options = store.get(), .onDoubleClick = [&] { ++doubleClicks; }});
    ASSERT_TRUE(preview.Create(CWnd::FromHandle(parent), u"PreviewCtrl", 102));
    MoveWindow(preview.GetSafeHwnd(), 0, 0, 400, 300, TRUE);
    const DirEntryRefCountPtr clipEntry = Entry(clipFile), stillEntry = Entry(stillFile);
    const CString clipPath(W(clipFile).c_str()), stillPath(W(stillFile).c_str());

    ASSERT_TRUE(preview.SchedulePreview(stillPath, FALSE, stillEntry));
    ASSERT_TRUE(win::test::PumpUntil([&] { return preview.GetPicture() != nullptr; }));
    EXPECT_FALSE(preview.IsPlugInViewShown());
    EXPECT_EQ(clip.Events(), "");

    ASSERT_TRUE(preview.SchedulePreview(clipPath, FALSE, clipEntry));
    ASSERT_TRUE(win::test::PumpUntil([&] { return preview.IsPlugInViewShown(); }));
    EXPECT_EQ(clip.Events(), "create:1 1229:0 1029 1025:" + clipFile + " 1026:400x300 1027");
    EXPECT_EQ(preview.GetPicture(), nullptr);
    EXPECT_FALSE(IsWindowVisible(preview.GetImageWindow()));
    CPlugInView* view = preview.GetPlugInView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetEntry().GetSafe(), clipEntry.GetSafe());
    RECT r{};
    GetWindowRect(view->GetPlugInWindow(), &r);
    EXPECT_EQ(r.right - r.left, 400);
    EXPECT_EQ(r.bottom - r.top, 300);
    const win::test::Image shown = win::test::RenderWindow(preview.GetSafeHwnd());
    win::test::SavePng(shown, ArtifactFolder() + "browse-preview-plug-in-view.png");
    EXPECT_EQ(shown.At(200, 150), RGB(20, 180, 60));
    EXPECT_EQ(shown.At(5, 295), RGB(20, 180, 60));

    EXPECT_FALSE(preview.SchedulePreview(clipPath, FALSE, clipEntry)) << "the clip shown already";
    SendMessageW(view->GetSafeHwnd(), CPlugInView::kDoubleClick, 0, 0);
    EXPECT_TRUE(win::test::PumpUntil([&] { return doubleClicks == 1; }));

    store->GetBrowserOptions().Lock()->previewMCI = 0;
    ASSERT_TRUE(preview.SchedulePreview(clipPath, TRUE, clipEntry));
    ASSERT_TRUE(win::test::PumpUntil([&] { return preview.GetPicture() != nullptr; }));
    EXPECT_FALSE(preview.IsPlugInViewShown());
    EXPECT_EQ(clip.Alive(), 0);
    EXPECT_EQ(preview.GetPicture()->GetOriginalWidth(-1), 64) << "the clip's own picture";

    store->GetBrowserOptions().Lock()->previewMCI = 1;
    ASSERT_TRUE(preview.SchedulePreview(clipPath, TRUE, clipEntry));
    ASSERT_TRUE(win::test::PumpUntil([&] { return preview.IsPlugInViewShown(); }));
    ASSERT_TRUE(preview.SchedulePreview(stillPath, FALSE, stillEntry));
    ASSERT_TRUE(win::test::PumpUntil([&] { return preview.GetPicture() != nullptr; }));
    EXPECT_FALSE(preview.IsPlugInViewShown());
    EXPECT_EQ(clip.Alive(), 0);
    EXPECT_TRUE(IsWindowVisible(preview.GetImageWindow()));
}
} // namespace plug_in_view_test
