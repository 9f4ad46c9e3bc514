// The sharpness group's blur and unsharp-mask pages on the camera's
// photograph, through the engine: each blur method's render equals its
// filter run directly on the record, at scale 1 and 1/4 (only the Gaussian
// radius scaled, at least 1); each method keeps its strength; a click sets
// the centre only for the radial and zoom methods (the vertical from the
// bottom); 370 typed is 10; a text without "SpinCW" keeps the direction; the
// XML round-trips; the presets. The unsharp mask renders as CUnsharpMask on
// the record at both scales (radius 1 at 1/4 is 0); its detail starts at the
// view's centre through the point tool, is cut inside the picture near a
// corner, is sharpened with the unscaled radius, and shows unsharpened while
// held. Pages go to test-artifacts/panels2-blur.png and panels2-unsharp.png.
#include "Panels2TestSupport.h"

#include "Products/Lumio/edit/panels2/SharpnessPages.h"
#include "Products/Lumio/edit/tools/PickerTools.h"

#include "Common/imaging/ArtisticFilters.h"
#include "Common/imaging/CentreBlurs.h"
#include "Common/imaging/Rotate.h"
#include "Common/imaging/GaussianBlur.h"
#include "Common/imaging/Scale.h"
#include "Common/imaging/UnsharpMask.h"
#include "Common/imaging/effects/Directional.h"

#include <filesystem>

namespace blur_page_test {
namespace
{
using namespace panels2test;

class TheDetailPages : public EnginePanelsTest
{
protected:
    void SetUp() override
    {
        EnginePanelsTest::SetUp();
        RegisterSharpnessPanels();
        photo = edittest::LoadWithConvert(edittest::kLensInfo, folder, "-auto-orient");
        ASSERT_FALSE(photo.IsNull());
        quarter = IP_ScaleDIBCopy(photo, photo->GetWidth() / 4, photo->GetHeight() / 4, 5, nullptr, nullptr);
        ASSERT_FALSE(quarter.IsNull());
        Start(photo);
    }
    void TearDown() override
    {
        CEditMgr::SetGroupMaker(u"SHARPNESS", nullptr);
        EnginePanelsTest::TearDown();
    }
    CSharpnessDlg* OpenTab(int tab)
    {
        Open(u"SHARPNESS", tab);
        auto* group = dynamic_cast<CSharpnessDlg*>(engine.GetActiveFilter());
        EXPECT_NE(group, nullptr);
        return group;
    }
    static CDIBPtr Render(CTabFilterPage& page, const CDIBPtr& source, int den)
    {
        CDIBPtr out;
        const RECT whole{0, 0, source->GetWidth(), source->GetHeight()};
        EXPECT_TRUE(page.RenderFilteredImage(source, &out, whole, 1, den, nullptr, nullptr, RenderOptions{}));
        return out;
    }
    static void SavePage(CWnd& frame, const std::string& name)
    {
        const std::string dir = std::string(LUMIO_BINARY_DIR) + "/test-artifacts";
        std::filesystem::create_directories(dir);
        win::test::SavePng(win::test::RenderWindow(frame.m_hWnd), dir + "/" + name);
    }
    CDIBPtr photo, quarter;
};

TEST_F(TheDetailPages, EachBlurMethodRendersAsItsFilterOnTheRecordAtBothScales)
{
    CSharpnessDlg* group = OpenTab(kSharpnessTabBlur);
    ASSERT_TRUE(group && group->HasBlurPage());
    EXPECT_FALSE(group->HasSimplePage());
    CSharpnessBlurDlg& page = group->GetBlurPage();
    ASSERT_NE(page.m_hWnd, nullptr);
    struct Case
    {
        int type, strength;
    };
    for (const Case c : {Case{kBlurGaussian, 12}, Case{kBlurGaussian, 1}, Case{kBlurLinear, 20}, Case{kBlurRadial, 15},
                         Case{kBlurSpread, 80}, Case{kBlurZoom, 200}})
        for (int den : {1, 4})
        {
            page.SelectMethod(c.type);
            page.SetStrength(c.strength);
            const CDIBPtr& source = den == 1 ? photo : quarter;
            CDIBPtr expected;
            switch (c.type)
            {
            case kBlurGaussian:
            {
                CGaussianBlurParams p;
                p.radius = std::max(1, int(double(c.strength) / den + 0.5)); // 1 at 1/4 stays 1
                expected = CGaussianBlur().Run(source, p);
                break;
            }
            case kBlurLinear:
            {
                CLinearBlurParams p;
                p.angle = 0;
                p.distance = c.strength;
                expected = CLinearBlur().Run(source, p);
                break;
            }
            case kBlurRadial:
            {
                CRadialBlurParams p;
                p.angle = c.strength;
                expected = CRadialBlur().Run(source, p);
                break;
            }
            case kBlurSpread:
            {
                CSpreadParams p;
                p.horizontalSpread = p.verticalSpread = c.strength;
                expected = CSpread().Run(source, p);
                break;
            }
            default:
            {
                CZoomBlurParams p;
                p.amount = c.strength;
                expected = CZoomBlur().Run(source, p);
            }
            }
            ASSERT_FALSE(expected.IsNull());
            std::string why;
            EXPECT_TRUE(SamePixels(Render(page, source, den), expected, &why))
                << c.type << " " << c.strength << " 1/" << den << ": " << why;
        }
    page.SelectMethod(kBlurZoom);
    SavePage(frame, "panels2-blur.png");
}

TEST_F(TheDetailPages, BlurMethodsKeepTheirStrengthsTheCentreIsClickedAndTheTextRoundTrips)
{
    CSharpnessDlg* group = OpenTab(-1);
    ASSERT_TRUE(group && group->HasBlurPage() && group->HasUnsharpPage() && group->HasSimplePage());
    CSharpnessBlurDlg& page = group->GetBlurPage();
    page.SelectMethod(kBlurGaussian);
    page.SetStrength(40);
    page.SelectMethod(kBlurZoom);
    EXPECT_EQ(page.GetSettings().strength, 150);
    page.SelectMethod(kBlurGaussian);
    EXPECT_EQ(page.GetSettings().strength, 40);
    EXPECT_EQ(page.GetStoredStrength(kBlurZoom), 150);

    // The centre: only the radial and zoom methods take the click.
    double at[2] = {0.25, 0.75};
    page.OnNotify(kPointPicked, at);
    EXPECT_EQ(page.GetSettings().horizontal, 500);
    page.SelectMethod(kBlurRadial);
    page.OnNotify(kPointPicked, at);
    EXPECT_EQ(page.GetSettings().horizontal, 250);
    EXPECT_EQ(page.GetSettings().vertical, 750);

    // 370 typed into the angle's edit is 10.
    page.SelectMethod(kBlurLinear);
    HWND edit = ::GetDlgItem(page.m_hWnd, kWrapperAngleEditId);
    if (!edit)
        for (HWND child = ::GetWindow(page.m_hWnd, GW_CHILD); child && !edit; child = ::GetWindow(child, GW_HWNDNEXT))
            edit = ::GetDlgItem(child, kWrapperAngleEditId);
    ASSERT_NE(edit, nullptr);
    ::SetWindowTextW(edit, u"370");
    page.SendMessage(WM_COMMAND, MAKEWPARAM(kWrapperAngleEditId, EN_CHANGE), LPARAM(edit));
    EXPECT_EQ(page.GetSettings().angle, 10);

    // The text round-trips into a page of its own; without "SpinCW" the direction stays.
    page.SelectMethod(kBlurRadial);
    page.SetStrength(33);
    ::CheckDlgButton(page.m_hWnd, kBlurClockwise, BST_UNCHECKED);
    ::CheckDlgButton(page.m_hWnd, kBlurCounterClockwise, BST_CHECKED);
    page.SendMessage(WM_COMMAND, MAKEWPARAM(kBlurCounterClockwise, BN_CLICKED), 0);
    const std::u16string xml = Xml(page);
    EXPECT_TRUE(PassesXmllint(xml));
    EXPECT_NE(xml.find(u"SharpBlur"), std::u16string::npos);
    page.SelectMethod(kBlurGaussian);
    Load(page, xml);
    EXPECT_EQ(Xml(page), xml);
    EXPECT_EQ(page.GetSettings().clockwise, 0);
    Load(page, u"<command><name>SharpBlur</name><parameters><int id=\"Type\">2</int>"
               u"<int id=\"Strength\">20</int></parameters></command>");
    EXPECT_EQ(page.GetSettings().clockwise, 0) << "an absent SpinCW keeps the direction";
    EXPECT_EQ(page.GetSettings().strength, 20);
    EXPECT_EQ(page.GetSettings().horizontal, 0) << "an absent centre is 0";

    CollectedPresets presets;
    EXPECT_TRUE(page.GetDefaultPresets(&presets));
    ASSERT_EQ(presets.texts.size(), 5u);
    Load(page, presets.texts[3]);
    EXPECT_EQ(page.GetMethod(), kBlurZoom);
    EXPECT_EQ(page.GetSettings().strength, 100);
    EXPECT_EQ(page.GetSettings().zoomIn, 1);
}

TEST_F(TheDetailPages, UnsharpMaskRendersAsItsFilterAndItsDetailFollowsThePointTool)
{
    CSharpnessDlg* group = OpenTab(kSharpnessTabUnsharp);
    ASSERT_TRUE(group && group->HasUnsharpPage());
    CSharpnessUnsharpMaskDlg& page = group->GetUnsharpPage();
    ASSERT_NE(page.m_hWnd, nullptr);
    // The tool reported the view's centre: the detail is chosen already.
    EXPECT_NE(dynamic_cast<CPointSelectTool*>(engine.GetTool()), nullptr);
    EXPECT_FALSE(page.GetDetail().GetSource().IsNull()) << "the detail starts at the view's centre";

    struct Case
    {
        CSharpnessUnsharpMaskDlg::Settings s;
        int den, radius;
    };
    for (const Case c : {Case{{150, 4, 8, 1}, 1, 4}, Case{{150, 4, 8, 0}, 4, 1}, Case{{200, 1, 5, 1}, 4, 0},
                         Case{{90, 12, 1, 1}, 1, 12}})
    {
        page.SetSettings(c.s);
        CUnsharpMaskParams p;
        p.amount = c.s.amount;
        p.radius = c.radius;
        p.threshold = c.s.threshold;
        p.softThreshold = c.s.softThreshold;
        const CDIBPtr& source = c.den == 1 ? photo : quarter;
        // Radius 0 makes no picture in the filter: the page shows the source then.
        const CDIBPtr expected = c.radius > 0 ? CUnsharpMask().Run(source, p) : source;
        std::string why;
        EXPECT_TRUE(SamePixels(Render(page, source, c.den), expected, &why)) << c.radius << ": " << why;
    }

    // Near a corner: the detail lies inside the picture, sharpened with the unscaled radius.
    page.SetSettings({150, 4, 8, 1});
    double corner[2] = {0.99, 0.01}; // right, at the bottom
    page.OnNotify(kPointPicked, corner);
    CFilterPreviewBox& box = page.GetDetail();
    const CDIBPtr picture = engine.GetEditView()->GetImage();
    const RECT crop = box.CropFor(picture->GetWidth(), picture->GetHeight(), int(picture->GetWidth() * 0.99),
                                  int(picture->GetHeight() * 0.99));
    EXPECT_GE(crop.left, 0);
    EXPECT_GE(crop.top, 0);
    EXPECT_LE(crop.right, picture->GetWidth());
    EXPECT_LE(crop.bottom, picture->GetHeight());
    const CDIBPtr piece = IP_CropDIB(picture, crop, nullptr, nullptr, 0.0, 1.0);
    std::string why;
    EXPECT_TRUE(SamePixels(box.GetSource(), piece, &why)) << why;
    CUnsharpMaskParams p;
    p.amount = 150;
    p.radius = 4;
    p.threshold = 8;
    EXPECT_TRUE(SamePixels(box.GetFiltered(), CUnsharpMask().Run(piece, p), &why)) << why;
    // Held on the box: the unsharpened detail; released: the sharpened.
    const RECT shown = box.GetPreviewRect();
    page.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(shown.left + 5, shown.top + 5));
    EXPECT_TRUE(box.IsShowingUnfiltered());
    page.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(shown.left + 5, shown.top + 5));
    EXPECT_FALSE(box.IsShowingUnfiltered());

    // The text round-trips; the presets.
    const std::u16string xml = Xml(page);
    EXPECT_TRUE(PassesXmllint(xml));
    page.Reset();
    EXPECT_EQ(page.GetSettings().amount, 100);
    Load(page, xml);
    EXPECT_EQ(Xml(page), xml);
    CollectedPresets presets;
    EXPECT_TRUE(page.GetDefaultPresets(&presets));
    ASSERT_EQ(presets.texts.size(), 2u);
    Load(page, presets.texts[0]);
    EXPECT_EQ(page.GetSettings().amount, 275);
    EXPECT_EQ(page.GetSettings().radius, 20);
    win::test::PumpUntilIdle();
    SavePage(frame, "panels2-unsharp.png");
}
} // namespace
} // namespace blur_page_test
