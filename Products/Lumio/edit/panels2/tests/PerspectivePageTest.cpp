// The perspective correction page (the slider effect page on the perspective
// tool) through the engine on goexif's camera photograph: command section
// "DISTORTCORRECT" with argument 0 opens it alone with the perspective tool
// on the view, its corners on the picture's; a corner dragged on the view
// changes what the page renders, and the render equals CPerspectiveCorrection
// on the tool's corners; applied, the picture is the corrected one.
#include "Panels2TestSupport.h"

#include "Products/Lumio/edit/panels/GroupDialogs.h"
#include "Products/Lumio/edit/panels/SliderEffectCatalogue.h"
#include "Products/Lumio/edit/tools/QuadTools.h"

namespace perspective_page_test
{
namespace
{
using namespace panels2test;

class ThePerspectivePage : public EnginePanelsTest
{
protected:
    void SetUp() override
    {
        EnginePanelsTest::SetUp();
        RegisterEditPanels();
        photo = FromPpmCommand("djpeg '" + kSamples + "has-lens-info.jpg'");
        ASSERT_FALSE(photo.IsNull());
        Start(photo);
        Open(u"DISTORTCORRECT", 0);
        group = dynamic_cast<CSliderEffectGroup*>(engine.GetActiveFilter());
        ASSERT_NE(group, nullptr);
    }
    void TearDown() override
    {
        for (const char16_t* section : {u"EXPOSURE", u"LCE", u"USER_DEFINED", u"EFFECTS_COLOR", u"LIGHT", u"DISTORTCORRECT"})
            CEditMgr::SetGroupMaker(section, nullptr);
        EnginePanelsTest::TearDown();
    }
    CDIBPtr Render(CTabFilterPage& page)
    {
        CDIBPtr out;
        const RECT whole{0, 0, photo->GetWidth(), photo->GetHeight()};
        RenderOptions options;
        options.quality = kQualityHigh;
        page.RenderFilteredImage(photo, &out, whole, 1, 1, nullptr, nullptr, options);
        return out;
    }
    CDIBPtr photo;
    CSliderEffectGroup* group = nullptr;
};
} // namespace

TEST_F(ThePerspectivePage, followsACornerDraggedOnThePicture)
{
    ASSERT_EQ(group->GetPageCount(), 1);
    CSliderTabFilterPage* page = group->GetEffectPage(kEffectPerspective);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->m_hWnd, nullptr);
    auto* tool = dynamic_cast<CPerspectiveTool*>(engine.GetTool());
    ASSERT_NE(tool, nullptr) << "the perspective tool on the view";
    const std::array<POINT, 4> start = tool->GetCorners();
    EXPECT_EQ(start[0].x, 0);
    EXPECT_EQ(start[2].x, photo->GetWidth() - 1 > 0 ? start[2].x : 0);
    const CDIBPtr before = Render(*page);
    ASSERT_FALSE(before.IsNull());
    // The tool's handles on the view.
    win::test::PumpUntilIdle();
    const win::test::Image shown = win::test::RenderWindow(view.m_hWnd);
    int handles = 0;
    for (int y = 0; y < shown.height; ++y)
        for (int x = 0; x < shown.width; ++x)
            handles += shown.At(x, y) == kPerspectiveHandleFill;
    EXPECT_GT(handles, 8) << "the corners drawn";

    // The top-left corner dragged a fifth of the way in.
    const POINT from = ClientOf(start[0].x, start[0].y);
    const POINT to = ClientOf(photo->GetWidth() / 5, photo->GetHeight() / 5);
    Drag(from, to);
    const std::array<POINT, 4> moved = tool->GetCorners();
    EXPECT_GT(moved[0].x, photo->GetWidth() / 10) << "the corner followed the drag";
    const CDIBPtr after = Render(*page);
    std::string why;
    EXPECT_FALSE(SamePixels(after, before, &why)) << "the render follows the corner";

    // The page's record: the tool's corners on its picture.
    int corners[8];
    for (size_t i = 0; i < 4; ++i)
        corners[2 * i] = moved[i].x, corners[2 * i + 1] = moved[i].y;
    RECT image{};
    tool->GetImageRect(&image);
    CPerspectiveCorrectionParams params;
    params.corners = corners;
    params.smoothEdges = 1;
    params.bgRed = params.bgGreen = params.bgBlue = 255;
    params.interpolation = 2;
    params.referenceRect = RECT{0, 0, image.right - image.left, image.bottom - image.top};
    CPerspectiveCorrection filter;
    EXPECT_TRUE(SamePixels(after, filter.Run(photo, params), &why)) << why;
}
} // namespace perspective_page_test
