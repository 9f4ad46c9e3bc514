// The browse frame's closing routine, in this process, offscreen: the
// program's last frame offers to embed the catalog's information (while the
// browser option asks for the offer), the second of two frames does not; the
// layout of a frame closed while minimised is the one it had as it was
// minimised; options changed outside the Options dialog are kept.
#include "Products/Lumio/app/tests/ShellTestSupport.h"
#include "InstalledPlugIns.h"

#include "Common/foundation/MessageBoxes.h"
#include "Products/Lumio/app/BrowserOptions.h"
#include "Products/Lumio/app/LumioApp.h"
#include "Products/Lumio/app/LumioDockingControlBar.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/ViewerOptions.h"
#include "Products/Lumio/browse/FolderListView.h"
#include "Products/Lumio/browser/BrowserFrame.h"

namespace browser_closing_test
{
using namespace shelltest;
using F = CBrowserFrame;

// What the embedding routine was asked, one line a call: "quiet" or
// "asking", then "every waiting file" or "the entries given".
std::vector<std::string>& Offers()
{
    static std::vector<std::string> offers;
    return offers;
}
BOOL RecordOffer(CBrowserFrame&, BOOL quiet, const CDirRefTable* entries)
{
    Offers().push_back(std::string(quiet ? "quiet" : "asking") + (entries ? ", the entries given" : ", every waiting file"));
    return FALSE;
}

class BrowserClosing : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        UseLanguageLibraryStrings();
        browsertest::LoadInstalledPlugIns();
        fs::create_directories(Path("one"));
        fs::create_directories(Path("two"));
        InstallFolderListView();
        InstallBrowserFrame();
        F::SetCatalogEmbedder(&RecordOffer);
        Offers().clear();
    }
    void TearDown() override
    {
        F::SetCatalogEmbedder(nullptr);
        SetBrowserMaker(nullptr);
        SetBrowserFolderViewMaker(nullptr);
        ShellTest::TearDown();
    }
    CBrowserFrame* Open(const std::string& folder)
    {
        auto* frame = dynamic_cast<CBrowserFrame*>(App().CreateBrowser(W(Path(folder)), TRUE));
        EXPECT_NE(frame, nullptr);
        if (frame)
            EXPECT_TRUE(win::test::PumpUntil([&] { return frame->IsPaneVisible(F::kFolders) != FALSE; }));
        return frame;
    }
    // The user closes the frame; its window goes, and its group (the
    // viewer made ahead closes after it).
    void Close(CBrowserFrame* frame)
    {
        const HWND window = frame->GetSafeHwnd();
        const int groups = App().GetFrameRegistry().GetGroupCount();
        SendMessageW(window, WM_CLOSE, 0, 0);
        EXPECT_TRUE(win::test::PumpUntil(
            [&] { return !IsWindow(window) && App().GetFrameRegistry().GetGroupCount() == groups - 1; }));
    }
    void SetEmbedOffer(CBrowserFrame& frame, bool on)
    {
        frame.GetOptions()->GetBrowserOptions().Lock()->dontShowEmbedVorInfo = on ? 0 : 1;
    }
};

TEST_F(BrowserClosing, offersToEmbedTheCatalogsInformationOnlyAsTheLastFrameCloses)
{
    struct Case
    {
        const char* what;
        bool offer;                // "DontShowEmbedVorInfo" 0
        int frames;                // frames open, each in a group of its own
        std::vector<std::string> asked; // by the closes, first to last
    };
    const Case cases[] = {
        {"one frame, the offer asked for", true, 1, {"quiet, every waiting file"}},
        {"one frame, the offer turned off (the default)", false, 1, {}},
        {"two frames: the first close does not offer, the last does", true, 2, {"quiet, every waiting file"}},
        {"two frames, the offer turned off", false, 2, {}},
    };
    for (const Case& c : cases)
    {
        Offers().clear();
        std::vector<CBrowserFrame*> frames;
        for (int i = 0; i < c.frames; ++i)
        {
            frames.push_back(Open(i ? "two" : "one"));
            ASSERT_NE(frames.back(), nullptr) << c.what;
            SetEmbedOffer(*frames.back(), c.offer);
        }
        ASSERT_EQ(App().GetFrameRegistry().GetGroupCount(), c.frames) << c.what;
        std::vector<size_t> askedAfter;
        for (CBrowserFrame* frame : frames)
        {
            Close(frame);
            askedAfter.push_back(Offers().size());
        }
        EXPECT_EQ(Offers(), c.asked) << c.what;
        if (c.frames == 2 && c.offer)
            EXPECT_EQ(askedAfter, (std::vector<size_t>{0, 1})) << c.what << ": only the last close offers";
    }
}

TEST_F(BrowserClosing, keepsTheLayoutAFrameHadAsItWasMinimised)
{
    struct Case
    {
        const char* what;
        bool minimise;          // before the categories pane is hidden
        bool categoriesAfter;   // shown by the next frame
    };
    const Case cases[] = {
        {"closed while minimised", true, true},
        {"closed as it stands", false, false},
    };
    for (const Case& c : cases)
    {
        CBrowserFrame* frame = Open("one");
        ASSERT_NE(frame, nullptr);
        const HWND window = frame->GetSafeHwnd();
        ShowWindow(window, SW_SHOWNORMAL);
        win::test::PumpUntilIdle();
        ASSERT_TRUE(frame->IsPaneVisible(F::kCategories)) << c.what;
        if (c.minimise)
        {
            ShowWindow(window, SW_MINIMIZE);
            ASSERT_TRUE(win::test::PumpUntil([&] { return frame->IsMinimized() != FALSE; })) << c.what;
        }
        // The categories pane goes (its toggle) before the close.
        SendMessageW(window, WM_COMMAND, F::kCategories, 0);
        win::test::PumpUntilIdle();
        ASSERT_FALSE(frame->IsPaneVisible(F::kCategories)) << c.what;
        Close(frame);

        CBrowserFrame* next = Open("one");
        ASSERT_NE(next, nullptr);
        win::test::PumpUntilIdle();
        EXPECT_EQ(next->IsPaneVisible(F::kCategories) != FALSE, c.categoriesAfter) << c.what;
        // The next case starts from the default layout again.
        SendMessageW(next->GetSafeHwnd(), WM_COMMAND, F::kResetCommand, 0);
        if (!next->IsPaneVisible(F::kCategories))
            SendMessageW(next->GetSafeHwnd(), WM_COMMAND, F::kCategories, 0);
        win::test::PumpUntilIdle();
        Close(next);
    }
}

TEST_F(BrowserClosing, keepsTheOptionsChangedOutsideTheOptionsDialog)
{
    CBrowserFrame* frame = Open("one");
    ASSERT_NE(frame, nullptr);
    // The viewer's options keep nothing of themselves as they go.
    frame->GetOptions()->GetViewerOptions().Lock()->viewAll = 0;
    {
        COptions before(CString(LUMIO_PRODUCT_KEY));
        ASSERT_EQ(before.GetViewerOptions().Lock()->viewAll, 1) << "not saved yet";
    }
    Close(frame);
    COptions after(CString(LUMIO_PRODUCT_KEY));
    EXPECT_EQ(after.GetViewerOptions().Lock()->viewAll, 0);
}

} // namespace browser_closing_test
