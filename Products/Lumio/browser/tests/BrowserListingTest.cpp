// What the browse frame does with the reports of listings and scans and
// the catalog's entry broadcasts, in this process, offscreen, on a folder of
// three camera JPEGs: every listing tells the observers (kind 21) and
// selects what was kept for after it; a scan's table of changed entries and
// the catalog's broadcasts reach the observers and the list, and the total
// is counted again; a refresh asked for during a scan runs at its end; the
// records posted are freed; a cut pasted elsewhere
// ends the cut; the details views' columns take their contents' widths
// while "ColumnAutoWidth" is on.
#include "FrameTestSupport.h"

#include "Common/items/BrowseAndScanManager.h"
#include "Common/items/DirEntry.h"
#include "Platform/windows/CommonControls.h"
#include "Products/Lumio/app/FileListOptions.h"
#include "Products/Lumio/app/ShellMessages.h"
#include "Products/Lumio/app/UpdateTypes.h"
#include "Products/Lumio/browse/search/ViewFilter.h"

#include <fstream>
#include <functional>

namespace browser_listing_test
{
using namespace shelltest;
using F = CBrowserFrame;

const char* const kSamples = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/";
const char* const kNames[] = {"f1-exif.jpg", "f2-exif.jpg", "f3-exif.jpg"};
constexpr UINT kDetailsCommand = 2012;

// The kinds of the notices a frame gives its observers, in order.
class NoticeKinds : public Observer
{
public:
    int Update(Observable*, UpdateType* what) override
    {
        if (what)
            kinds.push_back(what->kind);
        return 0;
    }
    std::vector<int> Take() { return std::exchange(kinds, {}); }

private:
    std::vector<int> kinds;
};

class BrowserListing : public browsertest::FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        fs::create_directories(Path("pics"));
        for (const char* name : kNames)
            fs::copy_file(std::string(kSamples) + name, Path("pics/") + name);
        fs::create_directories(Path("other"));
    }
    // The shown entry of a file name.
    DirEntryRefCountPtr Shown(CBrowserFrame& frame, const std::string& name)
    {
        const CDirRefTable shown = frame.GetFolderView()->GetShownEntries();
        for (int i = 0; i < shown.GetCount(); ++i)
            if (N(shown.GetAt(i)->GetPath(FALSE).GetText()) == Path("pics/") + name)
                return shown.GetAt(i);
        return {};
    }
    static std::vector<std::string> Names(const CDirRefTable& entries)
    {
        std::vector<std::string> names;
        for (int i = 0; i < entries.GetCount(); ++i)
            names.push_back(fs::path(N(entries.GetAt(i)->GetPath(FALSE).GetText())).filename().string());
        return names;
    }
    // The frame's lines of these beginnings since the last call.
    std::vector<std::string> Lines(const std::vector<std::string>& starts) { return Kept(Journal(), starts); }
    static std::vector<std::string> Kept(const std::vector<std::string>& lines, const std::vector<std::string>& starts)
    {
        std::vector<std::string> kept;
        for (const std::string& line : lines)
            for (const std::string& start : starts)
                if (line.rfind(start, 0) == 0)
                {
                    kept.push_back(line);
                    break;
                }
        return kept;
    }
};

TEST_F(BrowserListing, tellsTheObserversOfEveryListingAndSelectsWhatWasKeptForIt)
{
    auto frame = Make();
    NoticeKinds notices;
    frame->Attach(&notices);
    frame->Navigate(W(Path("pics")));
    win::test::PumpUntilIdle();
    const auto listings = [](const std::vector<int>& kinds) {
        return std::count(kinds.begin(), kinds.end(), int(kUpdateListingArrived));
    };
    EXPECT_EQ(listings(notices.Take()), 1) << "the view's own listing";
    EXPECT_TRUE(frame->GetFolderView()->GetSelectedEntries().GetCount() == 0);

    // Kept for the next listing: two pictures, the second focused.
    CDirRefTable two;
    two.Add(Shown(*frame, kNames[1]));
    two.Add(Shown(*frame, kNames[2]));
    frame->SelectAfterListing(two, two.GetAt(1));
    frame->Navigate(W(Path("other")));
    frame->Navigate(W(Path("pics")));
    win::test::PumpUntilIdle();
    EXPECT_EQ(listings(notices.Take()), 2);
    // Taken by the first listing, which did not show them; forgotten then.
    EXPECT_TRUE(frame->GetFolderView()->GetSelectedEntries().GetCount() == 0);
    frame->SelectAfterListing(two, two.GetAt(1));
    frame->Rescan();
    win::test::PumpUntilIdle();
    EXPECT_EQ(Names(frame->GetFolderView()->GetSelectedEntries()),
              (std::vector<std::string>{kNames[1], kNames[2]}));
    ASSERT_FALSE(frame->GetFolderView()->GetFocusedEntry().IsNull());
    EXPECT_TRUE(frame->GetFolderView()->GetFocusedEntry()->IsSameEntry(two.GetAt(1)));

    // The folder layer's reports, posted as it posts them.
    Journal();
    notices.Take();
    struct Case
    {
        const char* what;
        std::function<void()> post;
        std::vector<std::string> lines;
        std::vector<int> kinds;
        bool recounted; // the list's total counted again
    };
    const std::vector<std::string> watched = {"browser listing", "browser rescan view", "browser changed",
                                              "browser entr",    "browser modified",    "browser cut"};
    const auto table = [&](const char* name) {
        auto* entries = new CDirRefTable;
        entries->Add(Shown(*frame, name));
        return entries;
    };
    const HWND window = frame->GetSafeHwnd();
    const Case cases[] = {
        {"listed only", [&] { PostMessageW(window, WM_LUMIO_BROWSE_DONE, 0, 0); },
         {"browser listing finished"}, {kUpdateListingArrived}, false},
        {"listed to scan", [&] { PostMessageW(window, WM_LUMIO_BROWSE_DONE, 1, 0); },
         {"browser listing finished to scan", "browser rescan view"}, {kUpdateListingArrived}, true},
        {"a scan's end without a table", [&] { PostMessageW(window, WM_LUMIO_SCAN_DONE, 0, 0); }, {}, {}, false},
        {"a scan's end with the entries it changed",
         [&] { PostMessageW(window, WM_LUMIO_SCAN_DONE, 0, reinterpret_cast<LPARAM>(table(kNames[0]))); },
         {"browser changed 1"}, {kUpdateEntriesChanged}, true},
        {"a scan's end with a refresh asked for meanwhile",
         [&] {
             frame->SetRefreshPending();
             PostMessageW(window, WM_LUMIO_SCAN_DONE, 0, 0);
         },
         {"browser rescan view"}, {}, false},
        {"a listing with nothing handed over", [&] { PostMessageW(window, WM_LUMIO_BROWSE_END_ONLY, 0, 0); },
         {"browser rescan view"}, {}, true},
        {"an entry the folder layer finished",
         [&] {
             PostMessageW(window, WM_LUMIO_ENTRY_HANDLE_DONE, 0,
                          reinterpret_cast<LPARAM>(new DirEntryRefCountPtr(Shown(*frame, kNames[2]))));
         },
         {}, {}, false},
        {"a cut pasted elsewhere",
         [&] {
             frame->SetStatusMessage(CString(W(Path("pics/") + kNames[0]).c_str()));
             PostMessageW(window, WM_LUMIO_ENTRY_HANDLE_DONE, 1, 0);
         },
         {"browser cut watched", "browser cut ends"}, {}, false},
        {"the catalog's changed entries",
         [&] { PostMessageW(window, WM_LUMIO_ENTRIESCHANGED, reinterpret_cast<WPARAM>(table(kNames[1])), 0); },
         {"browser entries 1", "browser changed 1"}, {kUpdateEntriesChanged}, true},
        {"the catalog's modified entry",
         [&] { PostMessageW(window, WM_LUMIO_ENTRY, reinterpret_cast<WPARAM>(table(kNames[2])), 0); },
         {"browser entry 1", "browser modified 1"}, {kUpdateEntriesModified}, false},
    };
    for (const Case& c : cases)
    {
        c.post();
        win::test::PumpUntilIdle();
        std::vector<std::string> seen = Journal();
        const auto counted = [&] {
            for (const std::string& line : seen)
                if (line.rfind("browser list size ", 0) == 0)
                    return true;
            return false;
        };
        // The worker's total arrives when it has added the sizes up.
        if (c.recounted)
            EXPECT_TRUE(win::test::PumpUntil([&] {
                for (std::string& line : Journal())
                    seen.push_back(line);
                return counted();
            })) << c.what;
        EXPECT_EQ(Kept(seen, watched), c.lines) << c.what;
        // The list telling its selection again (kind 11) is the list's own.
        std::vector<int> kinds = notices.Take();
        std::erase(kinds, int(kUpdateFolderChanged));
        EXPECT_EQ(kinds, c.kinds) << c.what;
    }
    EXPECT_FALSE(frame->IsRefreshPending());
    frame->Detach(&notices);
    DestroyWindow(frame->GetSafeHwnd());
}

// The details view's name column after a listing, for a folder of short
// names and one holding a long name: as wide as the names need while
// "ColumnAutoWidth" is on (wider for the long name), its own width for both
// while it is off.
TEST_F(BrowserListing, sizesTheDetailsColumnsToTheirContentsWhileColumnAutoWidthIsOn)
{
    const std::string longName = "a picture of the harbour at dusk with the boats coming in at last.jpg";
    fs::create_directories(Path("long"));
    fs::copy_file(std::string(kSamples) + kNames[0], Path("long/") + longName);
    int widths[2][2] = {}; // [auto width][the long name's folder]
    for (int autoWidth : {0, 1})
    {
        store.GetFileListOptions().Lock()->columnAutoWidth = autoWidth;
        auto frame = Make();
        frame->Navigate(W(Path("pics")));
        win::test::PumpUntilIdle();
        ASSERT_TRUE(frame->GetFolderView()->OnCommand(kDetailsCommand));
        for (int withLong : {0, 1})
        {
            Journal();
            frame->Navigate(W(Path(withLong ? "long" : "pics")));
            win::test::PumpUntilIdle();
            EXPECT_EQ(Lines({"browser columns"}), autoWidth ? std::vector<std::string>{"browser columns to contents"}
                                                            : std::vector<std::string>{})
                << autoWidth << withLong;
            const HWND header = FindWindowExW(frame->GetFolderView()->GetListWindow(), nullptr, WC_HEADERW, nullptr);
            ASSERT_NE(header, nullptr);
            RECT name{};
            ASSERT_TRUE(SendMessageW(header, HDM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&name)));
            widths[autoWidth][withLong] = name.right - name.left;
        }
        DestroyWindow(frame->GetSafeHwnd());
    }
    EXPECT_EQ(widths[0][0], widths[0][1]) << "off: the column keeps its width";
    EXPECT_GT(widths[1][1], widths[1][0] + 100) << "on: the long name widens it";
    EXPECT_GT(widths[1][1], widths[0][1]) << "on: wider than its own width for the long name";
}
// The list's text for an empty view follows the view filter's mode: a
// listing that found nothing to list (0x8010) on a folder shows the
// folder's; the quick search (nothing for an empty text) tells the
// observers what to search for with the browser option "SimpleSearch",
// stops watching the folder and shows the text of a search that runs.
TEST_F(BrowserListing, showsTheViewFiltersEmptyTextAfterAnEmptyListingAndAQuickSearch)
{
    InstallViewFilter();
    store.GetBrowserOptions().Lock()->simpleSearch = 5;
    auto frame = Make();
    frame->Navigate(W(Path("pics")));
    ASSERT_TRUE(win::test::PumpUntil([&] { return frame->GetFolderView()->GetShownEntries().GetCount() == 3; }));
    ASSERT_TRUE(frame->IsWatchingFolder(W(Path("pics"))));
    // Whatever the view filter is told of quick searches.
    struct Searches : Observer
    {
        int Update(Observable*, UpdateType* what) override
        {
            if (what && what->kind == kUpdateSimpleSearch)
            {
                const auto* search = static_cast<SimpleSearchUT*>(what);
                told.push_back(N(search->text.GetString()) + " " + std::to_string(search->mode));
            }
            return 0;
        }
        std::vector<std::string> told;
    } searches;
    frame->Attach(&searches);
    const std::vector<std::string> watched = {"browser list empty text", "browser quick search"};
    Journal();
    PostMessageW(frame->GetSafeHwnd(), WM_LUMIO_BROWSE_END_ONLY, 0, 0);
    win::test::PumpUntilIdle();
    EXPECT_EQ(Lines(watched),
              std::vector<std::string>{"browser list empty text " + std::to_string(CViewFilter::kTitleFolders)});
    frame->StartQuickSearch(CString());
    win::test::PumpUntilIdle();
    EXPECT_TRUE(Lines(watched).empty());
    EXPECT_TRUE(searches.told.empty());
    EXPECT_TRUE(frame->IsWatchingFolder(W(Path("pics"))));
    frame->StartQuickSearch(CString(u"harbour"));
    EXPECT_EQ(searches.told, std::vector<std::string>{"harbour 5"});
    EXPECT_FALSE(frame->IsWatchingFolder(W(Path("pics"))));
    EXPECT_EQ(Lines(watched), (std::vector<std::string>{
                                  "browser quick search harbour",
                                  "browser list empty text " + std::to_string(CViewFilter::kTitleRequestPending)}));
    frame->Detach(&searches);
    DestroyWindow(frame->GetSafeHwnd());
}
} // namespace browser_listing_test
