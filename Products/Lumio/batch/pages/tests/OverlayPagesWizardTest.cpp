// The text overlay and watermark pages inside the real wizard over a camera
// JPEG: reached through their rows, a change switches the operation on and
// brings its tool onto the preview, which draws what the page hands it; a
// drag of the text box or the watermark on the preview comes back into the
// page's anchors and offsets. The looks of the three text tabs with the box
// and its shadow on the preview, and of the two watermark tabs, go to
// build/test-artifacts/batch-page-*.png.
#include "PagesTestSupport.h"

#include "Products/Lumio/batch/pages/OverlayLocation.h"
#include "Products/Lumio/batch/pages/TextOverlayPage.h"
#include "Products/Lumio/batch/pages/WatermarkPage.h"
#include "Products/Lumio/batch/settings/BatchImageOverlay.h"
#include "Products/Lumio/batch/settings/BatchTextOverlay.h"
#include "Products/Lumio/edit/tools/BatchTextTool.h"
#include "Products/Lumio/edit/tools/WatermarkTool.h"
#include "Products/Lumio/edit/ui/BatchViewTabManager.h"
#include "Products/Lumio/edit/view/EditDIBView.h"

namespace overlay_pages_wizard_test
{
using namespace pagestest;
using G = CDialogBatchProcessTextOverlayGeneral;

class OverlayPagesInTheWizard : public PagesTest
{
protected:
    CEditViewTool* Tool()
    {
        CBatchViewTabManager* tabs = Page().GetPreviewTabs();
        return tabs ? tabs->GetAfterView()->GetTool() : nullptr;
    }
    // A tab of a page by itself, at its whole size, into build/test-artifacts.
    void SaveWhole(CWnd& tab, const std::string& name)
    {
        EXPECT_TRUE(win::test::SavePng(win::test::RenderWindow(tab.GetSafeHwnd()), Artifact(name)));
    }
};

TEST_F(OverlayPagesInTheWizard, bringTheTextBoxAndTheWatermarkOntoThePreviewAndTakeTheirDragsBack)
{
    CDirRefTable files = Entries({Camera("geodegrees_as_string.jpg", "pics/camera.jpg")});
    CBatchTextTool* textTool = nullptr;
    CWatermarkTool* watermarkTool = nullptr;
    RECT boxBefore{}, boxAfter{}, markBefore{}, markAfter{};
    int kinds[4] = {}, values[4] = {};
    int horizontalValue = -1, verticalValue = -1;
    SIZE input{}, preview{};
    std::u16string toldText;
    ASSERT_TRUE(Run(
        files,
        {[&] {
             Choose(kBatchTextOverlay);
             CDialogBatchProcessTextOverlay& page = PageOf<CDialogBatchProcessTextOverlay>(kBatchTextOverlay);
             // A typed text switches the operation on; its tool comes with the next preview.
             TypeOver(page.GetGeneralTab().GetTextEdit(), u"Lumio 12");
             return true;
         },
         [&] {
             const bool ok = Until([&] {
                 textTool = dynamic_cast<CBatchTextTool*>(Tool());
                 return textTool && Settled() && textTool->GetTextLayer();
             });
             if (!ok)
             {
                 CDialogBatchProcessTextOverlay& page = PageOf<CDialogBatchProcessTextOverlay>(kBatchTextOverlay);
                 ADD_FAILURE() << "no text tool on the preview: row ticked " << Checked(kBatchTextOverlay) << ", tool "
                               << (Tool() != nullptr) << ", operation on " << Profile().m_textOverlay.IsActivated()
                               << ", update pending " << page.IsUpdatePending() << ", preview settled "
                               << Page().IsPreviewSettled() << ", page ready " << page.IsReady();
             }
             return true;
         },
         [&] {
             CDialogBatchProcessTextOverlay& page = PageOf<CDialogBatchProcessTextOverlay>(kBatchTextOverlay);
             EXPECT_TRUE(Checked(kBatchTextOverlay));
             // A border and a fill, so the box and its shadow show.
             page.GetGeneralTab().CheckDlgButton(G::kFill, BST_CHECKED);
             Clicked(page.GetGeneralTab(), G::kFill);
             CDialogBatchProcessTextOverlayEffectBox& box = page.GetBoxTab();
             box.CheckDlgButton(CDialogBatchProcessTextOverlayEffectBase::kShadow, BST_CHECKED);
             Clicked(box, CDialogBatchProcessTextOverlayEffectBase::kShadow);
             return Until([&] { return !page.IsUpdatePending(); });
         },
         [&] {
             CDialogBatchProcessTextOverlay& page = PageOf<CDialogBatchProcessTextOverlay>(kBatchTextOverlay);
             if (!textTool)
                 return true; // failed above
             boxBefore = page.GetTextBox();
             const RECT shown = textTool->GetTextRect();
             EXPECT_EQ(shown.left, boxBefore.left);
             EXPECT_EQ(shown.top, boxBefore.top);
             EXPECT_TRUE(textTool->GetBox()->GetLayer()->IsVisible());
             SaveLook("batch-page-text-overlay-text.png");
             EXPECT_TRUE(win::test::SavePng(win::test::RenderWindow(Page().GetPreviewTabs()->GetAfterView()->GetSafeHwnd()),
                                            Artifact("batch-page-text-overlay-preview.png")));
             page.SelectTab(1);
             SaveLook("batch-page-text-overlay-box-effects.png");
             page.SelectTab(2);
             SaveLook("batch-page-text-overlay-text-effects.png");
             // Each tab whole, also where the operation area scrolls it.
             SaveWhole(page.GetGeneralTab(), "batch-page-text-overlay-text-tab.png");
             SaveWhole(page.GetBoxTab(), "batch-page-text-overlay-box-effects-tab.png");
             SaveWhole(page.GetTextTab(), "batch-page-text-overlay-text-effects-tab.png");
             page.SelectTab(0);
             // A drag of the box to the picture's top left quarter.
             textTool->OnMoveStart(nullptr);
             textTool->GetTextLayer()->SetPosition(10, 8);
             textTool->OnMoveEnd(nullptr);
             boxAfter = page.GetTextBox();
             page.GetGeneralTab().GetEdges(kinds, values);
             input = page.InputSize();
             preview = page.PreviewSize();
             return true;
         },
         [&] {
             Choose(kBatchImageOverlay);
             CDialogBatchProcessWaterMarkMain& page = PageOf<CDialogBatchProcessWaterMarkMain>(kBatchImageOverlay);
             Clicked(page.GetPlacementTab(), CDialogBatchProcessWaterMarkEffect::kCentre);
             return true;
         },
         [&] {
             return Until([&] {
                 watermarkTool = dynamic_cast<CWatermarkTool*>(Tool());
                 return watermarkTool && Settled() && watermarkTool->GetParameters();
             });
         },
         [&] {
             CDialogBatchProcessWaterMarkMain& page = PageOf<CDialogBatchProcessWaterMarkMain>(kBatchImageOverlay);
             EXPECT_TRUE(Checked(kBatchImageOverlay));
             markBefore = page.PreviewRect();
             const RECT shown = watermarkTool->GetLayerRect();
             EXPECT_EQ(shown.left, markBefore.left);
             EXPECT_EQ(shown.top, markBefore.top);
             EXPECT_EQ(watermarkTool->GetParameters()->fileName, u"[Lumio]");
             SaveLook("batch-page-watermark-picture.png");
             SaveWhole(page.GetImageTab(), "batch-page-watermark-picture-tab.png");
             page.SelectTab(1);
             SaveLook("batch-page-watermark-placement.png");
             SaveWhole(page.GetPlacementTab(), "batch-page-watermark-placement-tab.png");
             // A drag of the watermark to the top left corner.
             watermarkTool->GetLayer()->SetPosition(4, 6);
             watermarkTool->OnMoveEnd(nullptr);
             markAfter = page.PreviewRect();
             horizontalValue = page.GetPlacementTab().GetHorizontalValue();
             verticalValue = page.GetPlacementTab().GetVerticalValue();
             return true;
         }}));
    // The text box went where it was dropped: its anchored edges (percent from
    // left and right, the top automatic above the bottom's percent) follow it.
    ASSERT_GT(preview.cx, 0);
    EXPECT_NE(boxBefore.top, boxAfter.top);
    EXPECT_EQ(kinds[0], kLocationPercentFromLeft);
    EXPECT_EQ(kinds[1], kLocationPercentFromRight);
    // The box is nearly as wide as the picture: moved back inside, its right
    // edge on the last column, its left then below 2 %.
    const int width = boxBefore.right - boxBefore.left;
    const int left = MulDiv(10, input.cx, preview.cx) - (MulDiv(10 + width, input.cx, preview.cx) - input.cx + 1);
    EXPECT_EQ(values[0], ConvertLocation(left, kLocationPixelsFromLeft, kLocationPercentFromLeft, input.cx));
    EXPECT_EQ(kinds[2], kLocationPercentFromTop);
    EXPECT_EQ(kinds[3], kLocationAutomatic);
    EXPECT_EQ(values[2], ConvertLocation(MulDiv(8, input.cy, preview.cy), kLocationPixelsFromTop,
                                         kLocationPercentFromTop, input.cy));
    EXPECT_EQ(boxAfter.top, MulDiv(MulDiv(values[2], input.cy, 100), preview.cy, input.cy));
    // The watermark too: where it was dropped, its size kept; its offsets
    // percent from the left and from the bottom.
    EXPECT_EQ(markAfter.left, 4);
    EXPECT_EQ(markAfter.top, 6);
    EXPECT_EQ(markAfter.right - markAfter.left, markBefore.right - markBefore.left);
    EXPECT_EQ(horizontalValue, ConvertLocation(static_cast<int>(4 * double(input.cx) / preview.cx + 0.5),
                                               kLocationPixelsFromLeft, kLocationPercentFromLeft, input.cx));
    EXPECT_GE(verticalValue, 50);
}

// A change whose preview request is still due when the user chooses another
// row goes with its page: the operation is on and holds it before the next
// page shows, without waiting for the page's timer.
TEST_F(OverlayPagesInTheWizard, keepTheLastChangeWhenAnotherRowIsChosenAtOnce)
{
    CDirRefTable files = Entries({Camera("geodegrees_as_string.jpg", "pics/camera.jpg")});
    bool textOn = false, watermarkOn = false;
    std::string storedText;
    int storedOpacity = 0;
    ASSERT_TRUE(Run(files, {[&] {
                                Choose(kBatchTextOverlay);
                                auto& text = PageOf<CDialogBatchProcessTextOverlay>(kBatchTextOverlay);
                                TypeOver(text.GetGeneralTab().GetTextEdit(), u"Quick");
                                EXPECT_TRUE(text.TimerStarted(CDialogBatchProcessTextOverlay::kTimerRender));
                                Choose(kBatchImageOverlay);
                                textOn = Checked(kBatchTextOverlay);
                                storedText = Profile().m_textOverlay.m_text.GetText().ToUtf8();
                                return true;
                            },
                            [&] {
                                auto& mark = PageOf<CDialogBatchProcessWaterMarkMain>(kBatchImageOverlay);
                                SliderMoved(mark.GetPlacementTab(), mark.GetPlacementTab().GetOpacitySlider(), 40);
                                Choose(kBatchRotate);
                                watermarkOn = Checked(kBatchImageOverlay);
                                storedOpacity = Profile().m_imageOverlay.GetMisc().GetOpacity();
                                return true;
                            }}));
    EXPECT_TRUE(textOn);
    EXPECT_EQ(storedText, "Quick");
    EXPECT_TRUE(watermarkOn);
    EXPECT_EQ(storedOpacity, 40);
}

// A visit to the text overlay row, its preview shown and its timers run
// out, leaves the operation off and its row unticked, also once another
// row is chosen; a change then switches it on.
TEST_F(OverlayPagesInTheWizard, aVisitToTheTextRowLeavesItOffUntilAChange)
{
    CDirRefTable files = Entries({Camera("geodegrees_as_string.jpg", "pics/camera.jpg")});
    int onAfterVisit = -1, tickedAfterVisit = -1, onAfterLeaving = -1, tickedAfterLeaving = -1;
    int onAfterChange = -1, tickedAfterChange = -1;
    ASSERT_TRUE(Run(files, {[&] {
                                Choose(kBatchTextOverlay);
                                return true;
                            },
                            [&] {
                                // Its own timers (0 ms) come with the idle queue the preview waits on.
                                auto& text = PageOf<CDialogBatchProcessTextOverlay>(kBatchTextOverlay);
                                EXPECT_TRUE(Settled());
                                EXPECT_TRUE(Until([&] {
                                    return !text.TimerStarted(CDialogBatchProcessTextOverlay::kTimerTool) &&
                                           !text.TimerStarted(CDialogBatchProcessTextOverlay::kTimerRender);
                                }));
                                EXPECT_TRUE(Settled());
                                onAfterVisit = Profile().m_textOverlay.IsActivated();
                                tickedAfterVisit = Checked(kBatchTextOverlay);
                                Choose(kBatchRotate);
                                return true;
                            },
                            [&] {
                                EXPECT_TRUE(Settled());
                                onAfterLeaving = Profile().m_textOverlay.IsActivated();
                                tickedAfterLeaving = Checked(kBatchTextOverlay);
                                Choose(kBatchTextOverlay);
                                TypeOver(PageOf<CDialogBatchProcessTextOverlay>(kBatchTextOverlay).GetGeneralTab().GetTextEdit(),
                                         u"Quick");
                                return true;
                            },
                            [&] {
                                EXPECT_TRUE(Settled());
                                onAfterChange = Profile().m_textOverlay.IsActivated();
                                tickedAfterChange = Checked(kBatchTextOverlay);
                                return true;
                            }}));
    EXPECT_EQ(onAfterVisit, 0) << "the visit switched it on";
    EXPECT_EQ(tickedAfterVisit, 0) << "the visit ticked its row";
    EXPECT_EQ(onAfterLeaving, 0) << "leaving it switched it on";
    EXPECT_EQ(tickedAfterLeaving, 0) << "leaving it ticked its row";
    EXPECT_EQ(onAfterChange, 1);
    EXPECT_EQ(tickedAfterChange, 1);
}

// In the main page over a real 3000 x 2000 JPEG: the text's relative size is
// per 1024 of that picture's diagonal, and an edge 10 % from the right ends
// the box at 2700 of its pixels, scaled onto the main page's preview.
TEST_F(OverlayPagesInTheWizard, sizeAndPlaceTheTextByTheRealPicturesPixels)
{
    CDirRefTable files = Entries({Picture("pics/big.jpg", "-size 3000x2000 plasma:fractal -seed 5 -quality 90")});
    SIZE input{}, preview{};
    int size50 = 0;
    RECT box{};
    ASSERT_TRUE(Run(files, {[&] {
                                Choose(kBatchTextOverlay);
                                auto& page = PageOf<CDialogBatchProcessTextOverlay>(kBatchTextOverlay);
                                input = page.InputSize();
                                preview = page.PreviewSize();
                                size50 = page.RelativeToPixels(50);
                                CBatchTextOverlay settings;
                                settings.m_text.SetText(u"Lumio");
                                settings.m_text.SetLeftOffset(CBatchTextOverlayText::kAutomatic);
                                settings.m_text.SetRightOffset(CBatchTextOverlayText::kPercentFromRight);
                                settings.m_text.SetRightValue(10);
                                settings.m_text.SetTopOffset(CBatchTextOverlayText::kPixelsFromTop);
                                settings.m_text.SetTopValue(0);
                                settings.m_text.SetBottomOffset(CBatchTextOverlayText::kAutomatic);
                                page.LoadSettings(&settings, TRUE);
                                box = page.GetTextBox();
                                return true;
                            }}));
    EXPECT_EQ(input.cx, 3000);
    EXPECT_EQ(input.cy, 2000);
    EXPECT_EQ(size50, 176); // MulDiv(50, 3606, 1024)
    ASSERT_GT(preview.cx, 0);
    EXPECT_EQ(box.right, static_cast<LONG>(2700.0 * preview.cx / 3000 + 0.5));
    EXPECT_LT(box.left, box.right);
    EXPECT_EQ(box.top, 0);
}
} // namespace overlay_pages_wizard_test
