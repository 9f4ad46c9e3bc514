// The main page's preview in the running wizard: the chosen file decoded
// once and fitted to the area, renders on the "RenderThread" one at a time,
// a newer request ending the running render early and the last state shown,
// Cancel and Next waiting for a render.
#include "BatchWizardTestSupport.h"

namespace batch_preview_test
{
using namespace wizardtest;

class APreview : public WizardTest
{
protected:
    // The engine's filters with the holding one as sharpness (type 9).
    HoldingFilter* InstallHoldingFilter()
    {
        auto* holding = new HoldingFilter;
        engineOptions.makeFilters = [holding] {
            std::vector<std::unique_ptr<CBatchBaseFilter>> filters = CreateBatchFilters();
            filters[kBatchSharpness].reset(holding);
            return filters;
        };
        return holding;
    }
    static bool Rendered(CBatchProcessWizard& wizard, int count)
    {
        CBatchProcessMainPage* page = Main(wizard);
        return page && page->GetRendersEnded() >= count && !page->IsRenderRunning() && !page->GetInputPicture().IsNull();
    }
};

// Two camera JPEGs: the wizard opens on the main page with the first one
// decoded and fitted into the preview; its render saved for a look.
TEST_F(APreview, showsTheFirstFileFittedIntoThePreviewArea)
{
    CDirRefTable files = Entries({Picture("pics/big.jpg", "-size 4000x3000 gradient:red-blue"),
                                  Camera("f1-exif.jpg", "pics/small.jpg")});
    CBatchProcessWizard wizard(CBatchProcessWizard::kCaption, nullptr, 0);
    SIZE decoded{}, fitted{}, client{};
    int fullWidth = 0;
    ASSERT_TRUE(RunWizard(wizard, files,
                          {[&] { return MainReady(wizard); },
                           [&] { return Until([&] { return Rendered(wizard, 1); }); },
                           [&] {
                               CBatchProcessMainPage& page = *Main(wizard);
                               decoded = page.GetSourcePicture()->GetSize();
                               fitted = page.GetInputPicture()->GetSize();
                               fullWidth = page.GetFullWidth();
                               CRect r;
                               page.GetPreviewTabs()->GetBeforeView()->GetClientRect(&r);
                               client = SIZE{r.Width(), r.Height()};
                               win::test::SavePng(win::test::RenderWindow(wizard.GetSafeHwnd()),
                                                  Artifact("batch-wizard-main.png"));
                               WizardScript::Click(wizard.GetSafeHwnd(), IDCANCEL);
                               return true;
                           }}));
    EXPECT_EQ(fullWidth, 4000);
    EXPECT_LE(decoded.cx, 2048);
    EXPECT_LE(decoded.cy, 2048);
    EXPECT_EQ(decoded.cx * 3, decoded.cy * 4);
    EXPECT_LE(fitted.cx, client.cx);
    EXPECT_LE(fitted.cy, client.cy);
    // One side takes the area's length, less its margin of 5 pixels and the
    // rounding of the zoom to a whole percent.
    EXPECT_TRUE(fitted.cx >= client.cx - 5 - decoded.cx / 100 || fitted.cy >= client.cy - 5 - decoded.cy / 100)
        << fitted.cx << " " << fitted.cy << " in " << client.cx << " " << client.cy;
}
} // namespace batch_preview_test
