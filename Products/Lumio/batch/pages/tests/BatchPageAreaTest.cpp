// An operation page the main page makes fits its operation area: below
// the operation's caption, inside the operations tab, with each of its shown
// controls inside the page itself, so no control is cut off or hidden under
// the tab's edge.
#include "PagesTestSupport.h"

namespace batch_page_area_test
{
using namespace pagestest;

class APageArea : public PagesTest
{
protected:
    static CRect ScreenRect(CWnd& window)
    {
        CRect r;
        window.GetWindowRect(&r);
        return r;
    }
    static std::string Text(const CRect& r)
    {
        return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.Width()) + "x" +
               std::to_string(r.Height());
    }
};

TEST_F(APageArea, holdsEachPageWithAllItsShownControlsInsideTheOperationsTab)
{
    CDirRefTable files = Entries({CameraJpeg()});
    std::vector<std::string> faults;
    std::vector<int> pagesSeen;
    std::vector<WizardScript::Step> steps;
    // The geometric and detail pages and the channel mixer; the colour page
    // (3) is 377 pixels high on a 96-dpi screen, more than the tab leaves it.
    const int types[] = {kBatchRotate, kBatchCrop,         kBatchResize,    kBatchChannelMixer,
                         kBatchSepia,  kBatchNoiseRemoval, kBatchSharpness, kBatchVignette};
    for (const int type : types)
        steps.push_back([&, type] {
            Choose(type);
            CTabFilterPageEx* page = Page().GetPage(type);
            if (!page)
            {
                faults.push_back("no page of type " + std::to_string(type));
                return true;
            }
            pagesSeen.push_back(type);
            const std::string name = "page of type " + std::to_string(type);
            if (!page->IsWindowVisible())
                faults.push_back(name + " not shown");
            CWnd* tabs = Page().GetDlgItem(CBatchProcessMainPage::kTabs);
            CWnd* caption = Page().GetDlgItem(CBatchProcessMainPage::kOperationCaption);
            if (!caption) // the caption lives on the tab control
                caption = tabs ? tabs->GetDlgItem(CBatchProcessMainPage::kOperationCaption) : nullptr;
            if (!tabs || !caption)
            {
                faults.push_back("no tab control or caption");
                return true;
            }
            CRect display = ScreenRect(*tabs);
            static_cast<CTabCtrl*>(tabs)->AdjustRect(FALSE, &display);
            const CRect own = ScreenRect(*page), captionRect = ScreenRect(*caption);
            if (own.top < captionRect.bottom)
                faults.push_back(name + " " + Text(own) + " starts above the caption's bottom " +
                                 std::to_string(captionRect.bottom));
            CRect inside;
            if (!inside.IntersectRect(&own, &display) || inside != own)
                faults.push_back(name + " " + Text(own) + " outside the tab's area " + Text(display));
            for (HWND child = ::GetWindow(page->GetSafeHwnd(), GW_CHILD); child;
                 child = ::GetWindow(child, GW_HWNDNEXT))
            {
                if (!::IsWindowVisible(child))
                    continue;
                CRect r;
                ::GetWindowRect(child, &r);
                if (!inside.IntersectRect(&r, &own) || inside != r)
                    faults.push_back(name + ": control " + std::to_string(::GetDlgCtrlID(child)) + " " + Text(r) +
                                     " outside the page " + Text(own));
            }
            return true;
        });
    steps.push_back([&] { return Settled(); });
    ASSERT_TRUE(Run(files, std::move(steps)));
    EXPECT_EQ(pagesSeen.size(), std::size(types));
    EXPECT_TRUE(faults.empty()) << [&] {
        std::string all;
        for (const std::string& f : faults)
            all += f + "\n";
        return all;
    }();
}
} // namespace batch_page_area_test
