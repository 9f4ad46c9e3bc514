// The noise group's removal page on the camera's photograph: each method's
// render equals its filter run directly (despeckle, the three median modes,
// the pyramid removal with the scale and both strengths), at scale 1 and
// 1/4; "Threshold" wins over "Luma"; an unknown "Type" is the median of mode
// 2 with the sliders off; a grey picture has no colour slider but keeps its
// value; the XML round-trips; reset; the preset.
#include "Panels2TestSupport.h"

#include "Products/Lumio/edit/panels2/NoisePages.h"

#include "Common/imaging/AddNoise.h"
#include "Common/imaging/FilterParams.h"
#include "Common/imaging/Median.h"
#include "Common/imaging/PixelFormatConversion.h"
#include "Common/imaging/PyramidNoiseRemoval.h"
#include "Common/imaging/Scale.h"

#include <filesystem>

namespace noise_pages_test {
namespace
{
using namespace panels2test;

// A test calls OpenOn first, since that sets group and page() goes straight through it. Click then
// picks a method, and Render gives the picture to hold against the filter run directly.
class TheNoisePage : public EnginePanelsTest
{
protected:
    void SetUp() override
    {
        EnginePanelsTest::SetUp();
        RegisterNoisePanels();
        photo = edittest::LoadWithConvert(edittest::kLensInfo, folder, "-auto-orient");
        ASSERT_FALSE(photo.IsNull());
    }
    void TearDown() override
    {
        // The maker is held by the edit manager and not by this fixture, so it is taken out here
        // or it would still be set for tests that run later in the process.
        CEditMgr::SetGroupMaker(u"NOISE", nullptr);
        EnginePanelsTest::TearDown();
    }
    // The picture is started before the group is opened, so the page comes up for that picture;
    // the grey test relies on this for its hidden slider.
    void OpenOn(const CDIBPtr& picture)
    {
        Start(picture);
        Open(u"NOISE");
        group = dynamic_cast<CNoiseDlg*>(engine.GetActiveFilter());
        ASSERT_NE(group, nullptr);
        ASSERT_TRUE(group->HasRemovePage());
        ASSERT_NE(page().m_hWnd, nullptr);
    }
    CNoiseRemoveDlg& page() { return group->GetRemovePage(); }
    // Runs the page over the whole of the source. The source is already scaled by the caller; num
    // and den only tell the page what scale it has, such as 1 and 4 for the quarter picture.
    CDIBPtr Render(const CDIBPtr& source, int num, int den)
    {
        CDIBPtr out;
        const RECT whole{0, 0, source->GetWidth(), source->GetHeight()};
        EXPECT_TRUE(page().RenderFilteredImage(source, &out, whole, num, den, nullptr, nullptr, RenderOptions{}));
        return out;
    }
    // A WM_COMMAND sent by hand does not move the radio buttons, so the method is checked first
    // and the click reported after it. The ids map to 0 for despeckle, 1 to 3 for the medians and
    // 4 for the pyramid.
    void Click(UINT id)
    {
        page().CheckMethod(id == kNoiseDespeckle ? 0 : id == kNoiseMedian0 ? 1 : id == kNoiseMedian1 ? 2 : id == kNoiseMedian2 ? 3 : 4);
        page().SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(::GetDlgItem(page().m_hWnd, int(id))));
    }
    CDIBPtr photo;
    CNoiseDlg* group = nullptr;
};

TEST_F(TheNoisePage, EachMethodEqualsItsFilterAtBothScales)
{
    OpenOn(photo);
    EXPECT_EQ(page().GetMethod(), kNoiseTypePyramid) << "the pyramid at the start";
    EXPECT_EQ(page().GetLuma(), 25);
    EXPECT_EQ(page().GetColour(), 25);
    // Integer division rounds each side down, so the quarter picture can be a fraction of a pixel
    // short of a true 1/4.
    const CDIBPtr quarter = IP_ScaleDIBCopy(photo, photo->GetWidth() / 4, photo->GetHeight() / 4, 5, nullptr, nullptr);
    ASSERT_FALSE(quarter.IsNull());
    // Two values that differ from each other and from the starting 25, so swapped or ignored
    // sliders would show in the pyramid's pixels.
    page().SetStrengths(40, 70);
    // The pyramid comes last, so its renders also show that the strengths set above outlast a
    // change to each of the other methods and back.
    for (const UINT radio : {kNoiseDespeckle, kNoiseMedian0, kNoiseMedian1, kNoiseMedian2, kNoisePyramid})
        for (const int den : {1, 4})
        {
            Click(radio);
            const CDIBPtr& source = den == 1 ? photo : quarter;
            CDIBPtr expected;
            if (radio == kNoiseDespeckle)
            {
                CDespeckleParams p;
                expected = CDespeckle().Run(source, p);
            }
            else if (radio == kNoisePyramid)
            {
                CPyramidNoiseRemovalParams p;
                // The filter is told the scale too: 1.0 for the full picture, 0.25 for the
                // quarter. The slider values reach it as fractions, 40 as 0.4 and 70 as 0.7.
                p.scale = 1.0 / den;
                p.luminanceAmount = 0.4;
                p.colorAmount = 0.7;
                expected = CPyramidNoiseRemoval().Run(source, p);
            }
            else
            {
                CMedianParams p;
                p.mode = radio == kNoiseMedian0 ? 0 : radio == kNoiseMedian1 ? 1 : 2;
                expected = CMedian().Run(source, p);
            }
            ASSERT_FALSE(expected.IsNull());
            std::string why;
            EXPECT_TRUE(SamePixels(Render(source, 1, den), expected, &why)) << radio << " 1/" << den << ": " << why;
            // Only the pyramid uses the strengths, so the slider must be enabled for it and
            // disabled for the other four.
            EXPECT_EQ(::IsWindowEnabled(::GetDlgItem(page().m_hWnd, kNoiseLuma)) != FALSE, radio == kNoisePyramid);
        }
    const std::string dir = std::string(LUMIO_BINARY_DIR) + "/test-artifacts";
    std::filesystem::create_directories(dir);
    win::test::SavePng(win::test::RenderWindow(frame.m_hWnd), dir + "/panels2-noise-removal.png");
}

TEST_F(TheNoisePage, ParametersReadThresholdFirstAndUnknownTypesAsTheThirdMedian)
{
    OpenOn(photo);
    // Threshold stands before Luma in this text, so a reader that let the later value win would
    // give 60 and not 30.
    Load(page(), u"<?xml version=\"1.0\"?><command><name>NoiseRemove</name><parameters><int id=\"Type\">4</int>"
                 u"<int id=\"Threshold\">30</int><int id=\"Luma\">60</int><int id=\"Color\">12</int></parameters></command>");
    const std::u16string probe = Xml(page());
    EXPECT_EQ(page().GetLuma(), 30) << win32::Utf16ToUtf8(probe);
    EXPECT_EQ(page().GetColour(), 12);
    for (const auto& [type, method] : {std::pair{3, kNoiseTypeMedian2}, std::pair{7, kNoiseTypeMedian2},
                                       std::pair{2, kNoiseTypeMedian1}, std::pair{0, kNoiseTypeDespeckle}})
    {
        // 3 is the third median's own number, while 7 lies outside 0 to 4 and must end at the same
        // method.
        page().CheckMethod(type);
        EXPECT_EQ(page().GetMethod(), method) << type;
        EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page().m_hWnd, kNoiseLuma))) << "sliders off for " << type;
    }
    // The values still written while the sliders are off; the round trip.
    page().SetStrengths(44, 55);
    page().CheckMethod(1);
    const std::u16string xml = Xml(page());
    EXPECT_TRUE(PassesXmllint(xml));
    // The reset puts back the pyramid and 25, so the load below cannot pass just because the old
    // values were still there.
    page().Reset();
    EXPECT_EQ(page().GetMethod(), kNoiseTypePyramid);
    EXPECT_EQ(page().GetLuma(), 25);
    Load(page(), xml);
    EXPECT_EQ(page().GetMethod(), kNoiseTypeMedian0);
    EXPECT_EQ(page().GetLuma(), 44);
    EXPECT_EQ(page().GetColour(), 55);
    // Writing again after the load gives the same text, so nothing is lost or altered on the way
    // through the page.
    EXPECT_EQ(Xml(page()), xml);
    CollectedPresets presets;
    EXPECT_TRUE(page().GetDefaultPresets(&presets));
    ASSERT_EQ(presets.texts.size(), 1u);
    // The preset's 20 and 50 match neither the reset values nor the 44 and 55 loaded before, and
    // the method has to move from the first median back to the pyramid.
    Load(page(), presets.texts[0]);
    EXPECT_EQ(page().GetMethod(), kNoiseTypePyramid);
    EXPECT_EQ(page().GetLuma(), 20);
    EXPECT_EQ(page().GetColour(), 50);
}

TEST_F(TheNoisePage, AGreyPictureHasNoColourSliderButKeepsItsValue)
{
    const CDIBPtr grey = IP_ConvertDIB(photo, PF_GREY8, nullptr, nullptr, nullptr, 0);
    ASSERT_FALSE(grey.IsNull());
    OpenOn(grey);
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(page().m_hWnd, kNoiseColour)));
    EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(page().m_hWnd, kNoiseLuma)));
    // The colour strength has no visible slider here, yet 77 must come out again as it went in;
    // otherwise loading and saving settings on a grey picture would change them.
    Load(page(), u"<?xml version=\"1.0\"?><command><name>NoiseRemove</name><parameters><int id=\"Type\">4</int>"
                 u"<int id=\"Luma\">10</int><int id=\"Color\">77</int></parameters></command>");
    EXPECT_NE(Xml(page()).find(u"<int id=\"Color\">77</int>"), std::u16string::npos);
}
TEST_F(TheNoisePage, AddedNoiseEqualsTheFilterAndTheSameSeedGivesTheSameNoise)
{
    OpenOn(photo);
    ASSERT_TRUE(group->HasAddPage());
    CNoiseAddDlg& add = group->GetAddPage();
    // The page may have no window until it is selected. In that case the comma expression selects
    // it, lets the messages run and tests the handle again; the controls used below need that
    // window.
    ASSERT_TRUE(add.m_hWnd || (group->SelectPage(1), win::test::PumpUntilIdle(), add.m_hWnd));
    const CNoiseAddDlg::Values start = add.GetValues();
    EXPECT_EQ(start.intensity, 100);
    EXPECT_EQ(start.proximity, 200);
    EXPECT_EQ(start.monochrome, 1);
    EXPECT_EQ(start.seed, 97);
    const CDIBPtr quarter = IP_ScaleDIBCopy(photo, photo->GetWidth() / 4, photo->GetHeight() / 4, 5, nullptr, nullptr);
    // Both pictures are rendered at 1/1, so the quarter serves here as a second picture size and
    // not as a preview scale.
    for (const CDIBPtr& source : {photo, quarter})
    {
        CDIBPtr first, second;
        const RECT whole{0, 0, source->GetWidth(), source->GetHeight()};
        ASSERT_TRUE(add.RenderFilteredImage(source, &first, whole, 1, 1, nullptr, nullptr, RenderOptions{}));
        ASSERT_TRUE(add.RenderFilteredImage(source, &second, whole, 1, 1, nullptr, nullptr, RenderOptions{}));
        std::string why;
        EXPECT_TRUE(SamePixels(first, second, &why)) << "the same seed, the same noise: " << why;
        CAddNoiseParams direct;
        // The page's intensity is the filter's density and its proximity the filter's amplitude,
        // so the start values 100 and 200 go in as these.
        direct.density = 100, direct.amplitude = 200, direct.monochrome = 1, direct.seed = 97;
        EXPECT_TRUE(SamePixels(first, CAddNoise().Run(source, direct), &why)) << why;
        // Without this check, two renders that both left the picture unchanged would still pass as
        // the same noise.
        EXPECT_FALSE(SamePixels(first, source, &why)) << "noise added";
    }
    // Another seed typed: other noise.
    CDIBPtr before, after;
    const RECT whole{0, 0, photo->GetWidth(), photo->GetHeight()};
    add.RenderFilteredImage(photo, &before, whole, 1, 1, nullptr, nullptr, RenderOptions{});
    ::SetDlgItemTextW(add.m_hWnd, kAddSeed, u"5");
    // The seed was put into the edit field and not set on the page, so this shows that GetValues
    // follows what is typed.
    EXPECT_EQ(add.GetValues().seed, 5);
    add.RenderFilteredImage(photo, &after, whole, 1, 1, nullptr, nullptr, RenderOptions{});
    std::string why;
    EXPECT_FALSE(SamePixels(before, after, &why));
    // The pickers off while their options are; their colours still written; the round trip.
    // (a picker off takes no focus: it drops its tab stop)
    auto pickerOn = [&](UINT id) { return (::GetWindowLongPtrW(::GetDlgItem(add.m_hWnd, int(id)), GWL_STYLE) & WS_TABSTOP) != 0; };
    EXPECT_FALSE(pickerOn(kAddNoiseColour));
    EXPECT_FALSE(pickerOn(kAddAreaColour));
    ::CheckDlgButton(add.m_hWnd, kAddMonochrome, BST_UNCHECKED);
    ::CheckDlgButton(add.m_hWnd, kAddColoured, BST_CHECKED);
    // CheckDlgButton changes the mark but sends no notification, so the click is reported by hand
    // to make the page update its pickers.
    add.SendMessage(WM_COMMAND, MAKEWPARAM(kAddColoured, BN_CLICKED), 0);
    EXPECT_TRUE(pickerOn(kAddNoiseColour));
    // Each picker follows its own option: the area colour was not ticked, so its picker stays off.
    EXPECT_FALSE(pickerOn(kAddAreaColour));
    CollectedPresets presets;
    EXPECT_TRUE(add.GetDefaultPresets(&presets));
    ASSERT_EQ(presets.texts.size(), 2u);
    Load(add, presets.texts[1]);
    const CNoiseAddDlg::Values red = add.GetValues();
    EXPECT_EQ(red.intensity, 700);
    EXPECT_EQ(red.adjustColor, 1);
    EXPECT_EQ(red.adjustArea, 1);
    // A COLORREF keeps red in its lowest byte, so 255 is pure red; 0xFFFFFF below is white.
    EXPECT_EQ(red.noiseColor, COLORREF(255));
    EXPECT_EQ(red.areaColor, COLORREF(0xFFFFFF));
    const std::u16string xml = Xml(add);
    // The text must match character for character, so a change to the order or form of what the
    // page writes has to be made in the preset as well.
    EXPECT_EQ(xml, presets.texts[1]);
    EXPECT_TRUE(PassesXmllint(xml));
    // Clears the preset's colours and values, so that the last load has to bring them all back
    // from the text.
    add.Reset();
    EXPECT_EQ(add.GetValues().seed, 97);
    EXPECT_EQ(add.GetValues().noiseColor, COLORREF(0));
    Load(add, xml);
    EXPECT_EQ(Xml(add), xml);
}
} // namespace
} // namespace noise_pages_test
