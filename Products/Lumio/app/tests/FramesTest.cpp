// The frame registry and the operations on all frames, over the stand-in
// frames in this process: which frames are told, in which order, with what.
#include "ShellTestSupport.h"

#include "Common/catalog/UpdateNotif.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/plugins/PlugInManager.h"
#include "Products/Lumio/app/NotificationHandlers.h"
#include "Products/Lumio/app/ShellMessages.h"
#include "Products/Lumio/app/UpdateTypes.h"

#include <thread>

namespace frames_test {

using namespace shelltest;

namespace
{
class Frames : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        App();
        Put("a.jpg");
        Put("b.jpg");
        fs::create_directories(Path("one"));
        fs::create_directories(Path("two"));
    }
    CBrowser* Browser(const std::string& folder)
    {
        CBrowser* browser = App().CreateBrowser(W(Path(folder)), TRUE);
        EXPECT_NE(browser, nullptr);
        return browser;
    }
    Viewer* NewViewer()
    {
        Viewer* viewer = App().OpenViewer(TRUE);
        EXPECT_NE(viewer, nullptr);
        return viewer;
    }
    CDirRefTable Entries(std::initializer_list<const char*> names)
    {
        CDirRefTable table;
        for (const char* name : names)
            table.Add(dm.GetDirEntry(W(Path(name)).c_str()));
        return table;
    }
    CDataManager dm{u"", 0};
};

// Counts what reaches an observable.
struct Counter : Observer
{
    int Update(Observable*, UpdateType* what) override
    {
        kinds.push_back(what->kind);
        if (auto* cross = dynamic_cast<CrossModeUpdate*>(what))
            forwarded.push_back(cross->forwarded);
        return 1;
    }
    std::vector<int> kinds, forwarded;
};

// A notification of another kind than the catalog's changes.
struct OtherNotification : CNotification
{
    OtherNotification() : CNotification(0, CString(u"")) {}
    int SerializePayload() override { return 1; }
    int ReadPayload() override { return 1; }
    int MergeWith(const CNotification&) override { return 0; }
};
} // namespace

TEST_F(Frames, withNoFrameOpenTheOperationsAnswerTheirDefaults)
{
    EXPECT_EQ(App().GetActiveBrowser(), nullptr);
    CBrowser::deviceRequestBusy = true;
    EXPECT_FALSE(App().IsDeviceRequestBusy());
    CBrowser::deviceRequestBusy = false;
    EXPECT_TRUE(App().CloseAllFrames());
    EXPECT_EQ(App().GetBrowserCount(), 0);
    EXPECT_EQ(App().PostEntriesChanged(Entries({"a.jpg"}), TRUE), 0);
}

TEST_F(Frames, theActiveBrowserIsTheForegroundOneElseTheFirstShownAndEnabled)
{
    CBrowser* first = Browser("one");
    CBrowser* second = Browser("two");
    SetForegroundWindow(second->GetSafeHwnd());
    win::test::PumpUntilIdle();
    EXPECT_EQ(App().GetActiveBrowser(), second);
    // A viewer in front: the first browser that is shown and enabled, even minimised.
    Viewer* viewer = NewViewer();
    SetForegroundWindow(viewer->GetSafeHwnd());
    ShowWindow(first->GetSafeHwnd(), SW_MINIMIZE);
    win::test::PumpUntilIdle();
    EXPECT_EQ(App().GetActiveBrowser(), first);
    ShowWindow(first->GetSafeHwnd(), SW_HIDE);
    EXPECT_EQ(App().GetActiveBrowser(), second);
    EnableWindow(second->GetSafeHwnd(), FALSE);
    EXPECT_EQ(App().GetActiveBrowser(), nullptr);
}

TEST_F(Frames, aBrowserThatStaysStopsTheClosingOfTheRest)
{
    CBrowser* stays = Browser("one");
    Browser("two");
    NewViewer();
    stays->SetRefuseClose(true);
    Journal();
    EXPECT_FALSE(App().CloseAllFrames());
    // The viewer went first; the refusing browser stopped the walk.
    EXPECT_EQ(Journal(), std::vector<std::string>{"browser stays"});
    EXPECT_EQ(App().GetFrameRegistry().CollectViewers().size(), 0u);
    EXPECT_EQ(App().GetBrowserCount(), 2);
    stays->SetRefuseClose(false);
    EXPECT_TRUE(App().CloseAllFrames());
    EXPECT_EQ(App().GetFrameRegistry().GetGroupCount(), 0);
}

TEST_F(Frames, aFrameHeldUnderAModalWindowStopsTheClosingBeforeAnyFrameCloses)
{
    CBrowser* first = Browser("one");
    CBrowser* held = Browser("two");
    Viewer* viewer = NewViewer();
    // A question over a wizard over the second browser, as two modal loops
    // leave them: each owner disabled.
    const HWND wizard = CreateWindowExW(0, u"Static", u"wizard", WS_POPUP | WS_VISIBLE | WS_CAPTION, 10, 10, 300, 200,
                                        held->GetSafeHwnd(), nullptr, nullptr, nullptr);
    const HWND question = CreateWindowExW(0, u"Static", u"question", WS_POPUP | WS_VISIBLE | WS_CAPTION, 20, 20, 200,
                                          100, wizard, nullptr, nullptr, nullptr);
    ASSERT_NE(question, nullptr);
    EnableWindow(held->GetSafeHwnd(), FALSE);
    EnableWindow(wizard, FALSE);
    SetForegroundWindow(first->GetSafeHwnd());
    Journal();
    EXPECT_EQ(App().FindBusyFrame(), held->GetSafeHwnd());
    EXPECT_FALSE(App().CloseAllFrames());
    EXPECT_EQ(Journal(), std::vector<std::string>{});
    EXPECT_EQ(App().GetBrowserCount(), 2);
    EXPECT_TRUE(IsWindow(viewer->GetSafeHwnd()));
    EXPECT_EQ(GetForegroundWindow(), question);

    EnableWindow(wizard, TRUE);
    EnableWindow(held->GetSafeHwnd(), TRUE);
    DestroyWindow(wizard);
    EXPECT_EQ(App().FindBusyFrame(), nullptr);
    EXPECT_TRUE(App().CloseAllFrames());
    EXPECT_EQ(App().GetFrameRegistry().GetGroupCount(), 0);
}

TEST_F(Frames, eachReceiverGetsItsOwnCopyOfAPostedTable)
{
    Browser("one");
    Browser("two");
    NewViewer();
    Journal();
    EXPECT_EQ(App().PostEntriesChanged(Entries({"a.jpg", "b.jpg"}), FALSE), 3);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"browser entries 2", "browser entries 2", "viewer entries 2"}));
    EXPECT_EQ(App().PostEntry(dm.GetDirEntry(W(Path("a.jpg")).c_str())), 3);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"browser entry 1", "browser entry 1", "viewer entry 1"}));
}

TEST_F(Frames, aPostToAClosedBrowserFailsAndTheTableStaysThePosters)
{
    CBrowser* browser = Browser("one");
    const HWND window = browser->GetSafeHwnd();
    SendMessageW(window, WM_CLOSE, 0, 0);
    Journal();
    ASSERT_FALSE(IsWindow(window));
    EXPECT_EQ(App().GetFrameRegistry().GetGroupCount(), 0);
    auto table = std::make_unique<CDirRefTable>(Entries({"a.jpg"}));
    EXPECT_FALSE(CLumioApp::PostEntryTable(window, WM_LUMIO_ENTRIESCHANGED, std::move(table)));
    EXPECT_TRUE(Journal().empty());
}

TEST_F(Frames, catalogChangesReachEveryFrameNewestFirst)
{
    CBrowser* first = Browser("one");
    ASSERT_TRUE(App().AttachNotificationHandlers());
    // Frames made after the list exists enter it themselves.
    Browser("two");
    NewViewer();
    CDBNotificationHandlers* handlers = App().GetNotificationHandlers();
    ASSERT_NE(handlers, nullptr);
    EXPECT_EQ(handlers->GetCount(), 3);
    // Entering again changes nothing.
    App().AttachNotificationHandlers();
    EXPECT_EQ(handlers->GetCount(), 3);
    Journal();

    CDBUpdateNotif sent(CString(u"catalog"));
    sent.SetMask(NOTIFY_CATEGORIES);
    sent.SetValue(0);
    EXPECT_EQ(handlers->Notify(&sent), 1);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"viewer catalog 16", "browser catalog 16", "browser catalog 16"}));

    CDBUpdateNotif posted(CString(u"catalog"));
    posted.SetMask(NOTIFY_EVERYTHING);
    handlers->Notify(&posted);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"viewer catalog 255", "browser catalog 255", "browser catalog 255"}));

    CDBUpdateNotif empty(CString(u"catalog"));
    handlers->Notify(&empty);
    OtherNotification other;
    handlers->Notify(&other);
    EXPECT_TRUE(Journal().empty());

    // A frame that goes leaves the list.
    SendMessageW(first->GetSafeHwnd(), WM_CLOSE, 0, 0);
    EXPECT_EQ(handlers->GetCount(), 2);
}

TEST_F(Frames, catalogChangesFromAWorkerArePostedEvenWhenTheyAskToBeSent)
{
    Browser("one");
    ASSERT_TRUE(App().AttachNotificationHandlers());
    CDBNotificationHandlers* handlers = App().GetNotificationHandlers();
    ASSERT_NE(handlers, nullptr);
    Journal();
    // This thread waits for the worker without handling messages: a message
    // sent from the worker would never be answered.
    std::thread worker([handlers] {
        CDBUpdateNotif change(CString(u"catalog"));
        change.SetMask(NOTIFY_CATEGORY_ASSIGNMENTS);
        change.SetValue(0);
        handlers->Notify(&change);
    });
    worker.join();
    EXPECT_EQ(Journal(), (std::vector<std::string>{"browser catalog 32"}));
}

TEST_F(Frames, crossingNotificationsPassBetweenBrowserAndOnlineViewOnce)
{
    CBrowser* browser = Browser("one");
    CBrowser* onlineView = Browser("two");
    onlineView->SetOnlineView(1);
    browser->LinkCrossMode(onlineView);
    Counter inBrowser, inOnline;
    browser->Attach(&inBrowser);
    onlineView->Attach(&inOnline);

    OptionsUpdatedUT options(1u << 3, onlineView->GetOptions(), onlineView);
    onlineView->Notify(&options);
    EXPECT_EQ(inOnline.kinds, std::vector<int>{kUpdateOptions});
    EXPECT_EQ(inOnline.forwarded, std::vector<int>{0});
    EXPECT_EQ(inBrowser.kinds, std::vector<int>{kUpdateOptions});
    EXPECT_EQ(inBrowser.forwarded, std::vector<int>{1});

    UpdateType listing;
    listing.kind = kUpdateListingArrived;
    browser->Notify(&listing);
    EXPECT_EQ(inOnline.kinds.size(), 1u) << "kind 21 stays in its frame";

    FileListSyncUT sync(browser, FileListSyncUT::kSyncViewMode);
    browser->Notify(&sync);
    EXPECT_EQ(inOnline.kinds.back(), kUpdateFileListSync);
    EXPECT_EQ(inBrowser.kinds.size(), 3u);
    browser->Detach(&inBrowser);
    onlineView->Detach(&inOnline);
    // Either side may go first; the other then passes nothing on.
    SendMessageW(onlineView->GetSafeHwnd(), WM_CLOSE, 0, 0);
    FileListSyncUT again(browser, FileListSyncUT::kSyncItemLayout);
    EXPECT_EQ(browser->Notify(&again), 1);
}

TEST_F(Frames, folderWatchingPausesAndResumesOnTheBrowsersThatWatched)
{
    CBrowser* one = Browser("one");
    Browser("two");
    Journal();
    const std::vector<CBrowser*> paused = App().PauseFolderWatch(CString(W(Path("one"))));
    EXPECT_EQ(paused, std::vector<CBrowser*>{one});
    EXPECT_EQ(Journal(), std::vector<std::string>{"browser unwatch " + Path("one")});
    App().ResumeFolderWatch(CString(W(Path("one"))), paused);
    EXPECT_EQ(Journal(), std::vector<std::string>{"browser watch " + Path("one")});
}

TEST_F(Frames, replacedEntriesAreSharedWorkOfTheFirstBrowserOnly)
{
    Browser("one");
    Browser("two");
    NewViewer();
    Journal();
    App().BroadcastEntriesReplaced(Entries({"a.jpg"}));
    EXPECT_EQ(Journal(), (std::vector<std::string>{"browser replaced 1 first 1", "browser replaced 1 first 0",
                                                   "viewer replaced 1 first 0"}));
    App().BroadcastEntriesAdded(dm.GetDirEntry(W(Path("one")).c_str()), Entries({"a.jpg", "b.jpg"}), 7);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"browser added 2 7", "browser added 2 7", "viewer added 2 7"}));
    App().BroadcastEntriesDeleted(Entries({"a.jpg"}));
    EXPECT_EQ(Journal(), (std::vector<std::string>{"browser removed 1", "browser removed 1", "viewer removed 1"}));
}

// A browser passes entries added to a folder and entries removed on to its
// observers (the panes' folder trees), with the folder, the entries and the
// sender's value.
TEST_F(Frames, aBrowserTellsItsObserversOfEntriesAddedAndRemoved)
{
    CBrowser* browser = Browser("one");
    struct Told : Observer
    {
        int Update(Observable*, UpdateType* what) override
        {
            if (auto* added = dynamic_cast<DirEntriesAddedUT*>(what))
                lines.push_back(std::to_string(what->kind) + " " + N(added->folder->GetPath(FALSE).GetText()) +
                                " " + std::to_string(added->entries.GetCount()) + " " +
                                std::to_string(added->option));
            else if (auto* gone = dynamic_cast<DirEntriesDeletedUT*>(what))
                lines.push_back(std::to_string(what->kind) + " " +
                                N(gone->entries.GetAt(0)->GetPath(FALSE).GetText()) + " " +
                                std::to_string(gone->entries.GetCount()));
            return 1;
        }
        std::vector<std::string> lines;
    } told;
    browser->Attach(&told);
    App().BroadcastEntriesAdded(dm.GetDirEntry(W(Path("one")).c_str()), Entries({"a.jpg", "b.jpg"}), 7);
    App().BroadcastEntriesDeleted(Entries({"b.jpg"}));
    browser->Detach(&told);
    EXPECT_EQ(told.lines, (std::vector<std::string>{"13 " + Path("one") + " 2 7", "14 " + Path("b.jpg") + " 1"}));
}

TEST_F(Frames, aGroupGoesWithItsLastFrameAndFramesCarryTheMarker)
{
    CBrowser* browser = Browser("one");
    Viewer* viewer = NewViewer();
    EXPECT_EQ(GetWindowLongPtrW(browser->GetSafeHwnd(), GWLP_USERDATA), kLumioFrameMarker);
    EXPECT_EQ(GetWindowLongPtrW(viewer->GetSafeHwnd(), GWLP_USERDATA), kLumioFrameMarker);
    EXPECT_EQ(CLumioFrame::FromHandle(viewer->GetSafeHwnd()), viewer);
    EXPECT_EQ(App().GetFrameRegistry().GetGroupCount(), 2);
    EXPECT_EQ(App().CollectFrameWindows(TRUE), std::vector<HWND>{browser->GetSafeHwnd()});
    EXPECT_EQ(App().CollectVisibleFrames(), (std::vector<HWND>{viewer->GetSafeHwnd(), browser->GetSafeHwnd()}));
    SendMessageW(viewer->GetSafeHwnd(), WM_CLOSE, 0, 0);
    EXPECT_EQ(App().GetFrameRegistry().GetGroupCount(), 1);
    EXPECT_EQ(App().GetVisibleFrameCount(), 1);
}

TEST_F(Frames, aFirstViewerLoadsTheCodecPlugInsAndABrowserLoadsEveryKind)
{
    auto count = [](auto table) {
        GetPlugInManager().CopyPlugIns(table);
        return table.GetCount();
    };
    NewViewer();
    EXPECT_FALSE(App().ArePlugInsLoaded());
    EXPECT_GT(count(DecoderTable()), 0) << "the standard codecs";
    EXPECT_EQ(count(ArchiveTable()), 0) << "a viewer needs no archives";
    Browser("one");
    EXPECT_TRUE(App().ArePlugInsLoaded());
    EXPECT_GT(count(ArchiveTable()), 0) << "the zip archives";
}

TEST_F(Frames, everyNewFrameHasAColourManagerOfItsOwn)
{
    CBrowser* one = Browser("one");
    CBrowser* two = Browser("two");
    Viewer* viewer = NewViewer();
    ASSERT_NE(one->GetColorManager(), nullptr);
    EXPECT_NE(one->GetColorManager(), two->GetColorManager());
    EXPECT_NE(viewer->GetColorManager(), nullptr);
    EXPECT_EQ(App().GetColorManagerCount(), 3);
    // A viewer that is reused makes none.
    SetDword(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, u"ViewerStartupMode", 1);
    ShowWindow(viewer->GetSafeHwnd(), SW_SHOW);
    EXPECT_EQ(App().OpenViewer(FALSE), viewer);
    EXPECT_EQ(App().GetColorManagerCount(), 3);
}

} // namespace frames_test
