// Every operation page the main page makes is reachable in full: it lies
// below the operation's caption and inside the operations tab, and each of
// its shown controls lies inside the page's visible part at some position of
// its scroll bar (a page taller than the room below the caption gets the
// room's height and scrolls; the overlay pages scroll their tabs with a bar
// of their own). When the room grows the page grows back.
#include "PagesTestSupport.h"

#include <map>
#include <set>

namespace batch_page_area_test
{
using namespace pagestest;

class APageArea : public PagesTest
{
protected:
    static constexpr int kFramePixels = 1;
    static CRect ScreenRect(HWND window)
    {
        CRect r;
        ::GetWindowRect(window, &r);
        return r;
    }
    static std::string Text(const CRect& r)
    {
        return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.Width()) + "x" +
               std::to_string(r.Height());
    }
    // The shown windows under the page that hold no windows of their own.
    static void ShownLeaves(HWND parent, std::vector<HWND>& out)
    {
        for (HWND child = ::GetWindow(parent, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        {
            if (!::IsWindowVisible(child))
                continue;
            if (::GetWindow(child, GW_CHILD))
                ShownLeaves(child, out);
            else
                out.push_back(child);
        }
    }
    static bool Inside(const CRect& inner, const CRect& outer)
    {
        CRect both;
        return both.IntersectRect(&inner, &outer) && both == inner;
    }
    CRect TabDisplay()
    {
        CWnd* tabs = Page().GetDlgItem(CBatchProcessMainPage::kTabs);
        CRect display = ScreenRect(tabs->GetSafeHwnd());
        static_cast<CTabCtrl*>(tabs)->AdjustRect(FALSE, &display);
        return display;
    }
    static int ScrollPos(HWND page) { return ::GetScrollPos(page, SB_VERT); }
};

TEST_F(APageArea, showsEveryControlOfEveryPageInsideTheOperationsTabScrollingWhereThePageIsTaller)
{
    CDirRefTable files = Entries({CameraJpeg()});
    std::vector<std::string> faults;
    std::map<int, int> scrolledPixels; // by type: how far the page's bar went
    std::vector<WizardScript::Step> steps;
    for (int type = 0; type < kBatchOperationCount; ++type)
        steps.push_back([&, type] {
            Choose(type);
            CTabFilterPageEx* page = Page().GetPage(type);
            const std::string name = "page of type " + std::to_string(type);
            if (!page)
            {
                faults.push_back("no " + name);
                return true;
            }
            const HWND hwnd = page->GetSafeHwnd();
            if (!page->IsWindowVisible())
                faults.push_back(name + " not shown");
            CWnd* tabs = Page().GetDlgItem(CBatchProcessMainPage::kTabs);
            CWnd* caption = tabs ? tabs->GetDlgItem(CBatchProcessMainPage::kOperationCaption) : nullptr;
            if (!tabs || !caption)
            {
                faults.push_back("no tab control or caption");
                return true;
            }
            const CRect display = TabDisplay(), own = ScreenRect(hwnd), captionRect = ScreenRect(caption->GetSafeHwnd());
            if (own.top < captionRect.bottom)
                faults.push_back(name + " " + Text(own) + " starts above the caption's bottom " +
                                 std::to_string(captionRect.bottom));
            if (!Inside(own, display))
                faults.push_back(name + " " + Text(own) + " outside the tab's area " + Text(display));
            CRect client;
            ::GetClientRect(hwnd, &client);
            ::MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&client), 2);

            // Walk the bar from its top a line at a time; every control must
            // be seen whole inside the page's visible part at some point (a
            // slider's spin may stand out by its frame's pixel).
            std::vector<HWND> leaves;
            ShownLeaves(hwnd, leaves);
            std::set<HWND> seen;
            page->SendMessage(WM_VSCROLL, SB_TOP, 0);
            const int top = ScrollPos(hwnd);
            CRect visible = client;
            visible.InflateRect(0, kFramePixels);
            for (int step = 0; step < 200; ++step)
            {
                for (HWND leaf : leaves)
                    if (Inside(ScreenRect(leaf), visible))
                        seen.insert(leaf);
                const int before = ScrollPos(hwnd);
                page->SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
                if (ScrollPos(hwnd) == before)
                    break;
            }
            scrolledPixels[type] = ScrollPos(hwnd) - top;
            for (HWND leaf : leaves)
            {
                const CRect r = ScreenRect(leaf);
                // A frame as tall as the whole content (a tab frame) is never seen whole.
                if (r.Height() > client.Height())
                    continue;
                if (!seen.count(leaf))
                {
                    WCHAR cls[64] = {};
                    ::GetClassNameW(leaf, cls, 64);
                    faults.push_back(name + ": control " + std::to_string(::GetDlgCtrlID(leaf)) + " (" +
                                     CString(cls).ToUtf8() + ") " + Text(r) + " never inside the page's visible " +
                                     Text(client));
                }
            }
            page->SendMessage(WM_VSCROLL, SB_TOP, 0);
            return true;
        });
    // The tallest pages: the exposure page scrolled to its bottom (its Reset shown), as a picture.
    steps.push_back([&] {
        Choose(kBatchExposure);
        CTabFilterPageEx* page = Page().GetPage(kBatchExposure);
        if (!page)
            return true;
        page->SendMessage(WM_VSCROLL, SB_BOTTOM, 0);
        SaveLook("batch-page-area-exposure-bottom.png");
        page->SendMessage(WM_VSCROLL, SB_TOP, 0);
        SaveLook("batch-page-area-exposure-top.png");
        return true;
    });
    // A room as tall as the page: it shows whole without a bar; the sheet's
    // next layout gives it the room again.
    CSize grown, refitted, full;
    int rangeGrown = -1, rangeRefitted = -1;
    steps.push_back([&] {
        CTabFilterPageEx* page = Page().GetPage(kBatchColor);
        if (!page)
            return true;
        page->FitToHeight(100000);
        CRect r = ScreenRect(page->GetSafeHwnd());
        grown = r.Size();
        rangeGrown = page->GetScrollRange();
        CRect mainClient;
        Page().GetClientRect(&mainClient);
        Page().SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(mainClient.Width(), mainClient.Height()));
        r = ScreenRect(page->GetSafeHwnd());
        refitted = r.Size();
        rangeRefitted = page->GetScrollRange();
        return true;
    });
    steps.push_back([&] { return Settled(); });
    ASSERT_TRUE(Run(files, std::move(steps)));
    EXPECT_TRUE(faults.empty()) << [&] {
        std::string all;
        for (const std::string& f : faults)
            all += f + "\n";
        return all;
    }();
    // On the 800-pixel test screen the tall pages scroll, the short ones do not.
    EXPECT_GT(scrolledPixels[kBatchExposure], 0);
    EXPECT_GT(scrolledPixels[kBatchColor], 0);
    EXPECT_GT(scrolledPixels[kBatchLCE], 0);
    EXPECT_EQ(scrolledPixels[kBatchSharpness], 0);
    EXPECT_EQ(rangeGrown, 0);
    EXPECT_GT(rangeRefitted, 0);
    EXPECT_GT(grown.cy, refitted.cy);
    EXPECT_LT(grown.cx, refitted.cx) << "the bar's width comes beside the content";
}
} // namespace batch_page_area_test
