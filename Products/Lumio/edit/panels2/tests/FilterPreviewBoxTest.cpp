// The filter preview box in a page's frame, with the unsharp mask: a piece
// round a point, shifted to stay inside the picture (a point by an edge
// gives a crop that ends at it), a 40 x 30 picture smaller than the box
// taken whole, the filtered piece equal to the filter run on the crop, a
// press on the preview showing the unfiltered piece (a press outside it
// nothing), a release anywhere the filtered one again, the labels and captions.
#include "Panels2TestSupport.h"

#include "Products/Lumio/edit/panels2/FilterPreviewBox.h"

#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/FilterParams.h"
#include "Common/imaging/Rotate.h"
#include "Common/imaging/UnsharpMask.h"

#include <filesystem>

namespace filter_preview_box_test {
namespace
{
using namespace panels2test;

class TheFilterPreviewBox : public panelstest::PanelsTest
{
protected:
    void SetUp() override
    {
        PanelsTest::SetUp();
        ASSERT_TRUE(page.CreateEx(0, nullptr, u"page", WS_CHILD | WS_VISIBLE, 0, 0, 300, 260, host.m_hWnd, nullptr));
        // The frame: 161 x 121 inside, an odd width.
        ASSERT_TRUE(frame.CreateEx(0, u"Button", u"Preview", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 10, 10, 169, 145,
                                   page.m_hWnd, nullptr));
        box.CreateControls(&page, &frame, std::make_unique<CUnsharpMask>());
        photo = edittest::LoadWithConvert(edittest::kLensInfo, folder, "-auto-orient -resize 400x300!");
        ASSERT_FALSE(photo.IsNull());
        params.amount = 150;
        params.radius = 3;
        params.threshold = 2;
    }
    void TearDown() override
    {
        frame.DestroyWindow();
        page.DestroyWindow();
        PanelsTest::TearDown();
    }
    std::u16string Caption()
    {
        CString text;
        frame.GetWindowText(text);
        return text.GetString();
    }
    CWnd page, frame;
    CFilterPreviewBox box;
    CDIBPtr photo;
    CUnsharpMaskParams params;
};

TEST_F(TheFilterPreviewBox, CropsRoundThePointInsideThePictureAndRendersTheFilter)
{
    const RECT p = box.GetPreviewRect();
    EXPECT_EQ(p.right - p.left, 161);
    EXPECT_EQ(p.bottom - p.top, 121);
    EXPECT_TRUE(::IsWindowVisible(box.GetPromptLabel()));
    EXPECT_FALSE(::IsWindowVisible(box.GetHintLabel()));
    struct Case
    {
        int x, y;
        RECT crop;
    };
    for (const Case c : {Case{200, 150, {120, 90, 280, 210}}, Case{5, 3, {0, 0, 160, 120}},
                         Case{398, 299, {240, 180, 400, 300}}, Case{390, 10, {240, 0, 400, 120}}})
    {
        const RECT k = box.CropFor(400, 300, c.x, c.y);
        EXPECT_TRUE(EqualRect(&k, &c.crop)) << c.x << "," << c.y << ": " << k.left << " " << k.top << " " << k.right
                                            << " " << k.bottom;
    }
    box.SetSource(photo, 398, 299);
    ASSERT_FALSE(box.GetSource().IsNull());
    EXPECT_EQ(box.GetSource()->GetWidth(), 160) << "one pixel narrower than the odd box";
    EXPECT_FALSE(::IsWindowVisible(box.GetPromptLabel()));
    EXPECT_TRUE(::IsWindowVisible(box.GetHintLabel()));
    EXPECT_EQ(Caption(), u"With the filter");
    box.RenderPreview(params);
    const CDIBPtr crop = IP_CropDIB(photo, RECT{240, 180, 400, 300}, nullptr, nullptr);
    CUnsharpMaskParams direct = params;
    const CDIBPtr expected = CUnsharpMask().Run(crop, direct);
    std::string why;
    EXPECT_TRUE(SamePixels(box.GetFiltered(), expected, &why)) << why;
    EXPECT_TRUE(SamePixels(box.GetSource(), crop, &why)) << why;
}

TEST_F(TheFilterPreviewBox, APictureSmallerThanTheBoxIsTakenWholeAndAPressShowsItUnsharpened)
{
    const CDIBPtr small = IP_CropDIB(photo, RECT{100, 100, 140, 130}, nullptr, nullptr);
    ASSERT_EQ(small->GetWidth(), 40);
    const RECT k = box.CropFor(40, 30, 35, 2);
    const RECT whole{0, 0, 40, 30};
    EXPECT_TRUE(EqualRect(&k, &whole)) << k.left << " " << k.top << " " << k.right << " " << k.bottom;
    box.SetSource(small, 35, 2);
    ASSERT_FALSE(box.GetSource().IsNull());
    std::string why;
    EXPECT_TRUE(SamePixels(box.GetSource(), small, &why)) << why;
    // A press before anything is rendered: the unfiltered piece; a release then changes nothing.
    const RECT p = box.GetPreviewRect();
    box.PressAt(p.left - 3, p.top + 5);
    EXPECT_FALSE(box.IsShowingUnfiltered()) << "outside the preview";
    box.RenderPreview(params);
    ASSERT_FALSE(box.GetFiltered().IsNull());
    box.PressAt(p.left + 5, p.top + 5);
    EXPECT_TRUE(box.IsShowingUnfiltered());
    EXPECT_EQ(Caption(), u"Without the filter");
    // What is painted while pressed: the unsharpened piece.
    const std::string dir = std::string(LUMIO_BINARY_DIR) + "/test-artifacts";
    std::filesystem::create_directories(dir);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 300, 260);
    HGDIOBJ old = SelectObject(dc, bitmap);
    box.PaintPreview(dc);
    COLORREF pressed = GetPixel(dc, p.left + 2, p.top + 2);
    box.ReleasePress();
    EXPECT_FALSE(box.IsShowingUnfiltered());
    EXPECT_EQ(Caption(), u"With the filter");
    box.PaintPreview(dc);
    COLORREF released = GetPixel(dc, p.left + 2, p.top + 2);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    BYTE unsharp[3], sharp[3];
    small->GetPixelColor(0, 0, unsharp);
    box.GetFiltered()->GetPixelColor(0, 0, sharp);
    // The corner of the stretched piece is its first pixel, give or take the halftone's blend.
    EXPECT_NEAR(GetRValue(pressed), unsharp[2], 16);
    EXPECT_NEAR(GetRValue(released), sharp[2], 16);
    EXPECT_NE(pressed, released) << "the unsharpened and the sharpened piece differ";
    win::test::SavePng(win::test::RenderWindow(page.m_hWnd), dir + "/panels2-filter-preview-box.png");
    box.PaintPreview(nullptr); // nothing without a DC
}
} // namespace
} // namespace filter_preview_box_test
