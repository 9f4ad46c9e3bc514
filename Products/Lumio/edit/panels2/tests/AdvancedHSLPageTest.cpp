// The advanced HSL page through the engine on goexif's camera photograph
// and libjxl's flower: a fresh page has nothing to apply and a master slider
// alone makes it applicable; the band curves' adjustments (green's band at
// 100 gives 114 at hue index 79 and nothing far from green; red's band
// reaches the axis's top end); the render equal to CVibrance run on the
// record the page fills, at full size and a quarter; the parameter text
// round-tripped (xmllint), its node coordinates kept on another page size,
// node counts beyond the control's 256 cut to them and a count below 2
// keeping the curve; a drag on a green part of the picture raising the
// green band, on a grey part nothing; the tabs; the page's PNG.
#include "Panels2TestSupport.h"

#include "Products/Lumio/edit/panels/tests/ToneTestSupport.h"
#include "Products/Lumio/edit/panels2/AdvancedHSLPage.h"
#include "Products/Lumio/edit/panels2/ColorPages.h"

#include "Common/imaging/Scale.h"
#include "Common/imaging/Vibrance.h"
#include "Common/ui/CurveControl.h"

namespace advanced_hsl_test
{
namespace
{
using namespace panels2test;

const std::string kCamera = kSamples + "has-lens-info.jpg";
const std::string kFlower = "/usr/share/libjxl-testdata/jxl/flower/flower_small.q85_444_non_interleaved.jpg";
constexpr int kGreenIndex = 79, kFarFromGreen = 200;

class TheAdvancedHslPage : public EnginePanelsTest
{
protected:
    void SetUp() override
    {
        EnginePanelsTest::SetUp();
        photo = FromPpmCommand("djpeg '" + kCamera + "'");
        ASSERT_FALSE(photo.IsNull());
    }
    void TearDown() override
    {
        CEditMgr::SetGroupMaker(u"COLOR", nullptr);
        EnginePanelsTest::TearDown();
    }
    // The colour group at the advanced HSL tab on `picture`; its page.
    CAdvancedHSLDlg* OpenOn(const CDIBPtr& picture)
    {
        Start(picture);
        Open(u"COLOR", kAdvancedHslTab);
        auto* group = dynamic_cast<CColorGroupDlg*>(engine.GetActiveFilter());
        if (!group || !group->GetAdvancedHslPage() || !group->GetAdvancedHslPage()->m_hWnd)
            return ADD_FAILURE() << "no advanced HSL page", nullptr;
        return group->GetAdvancedHslPage();
    }
    static CDIBPtr Render(CTabFilterPage& page, const CDIBPtr& source)
    {
        CDIBPtr out;
        const RECT whole{0, 0, source->GetWidth(), source->GetHeight()};
        EXPECT_TRUE(page.RenderFilteredImage(source, &out, whole, 1, 1, nullptr, nullptr, RenderOptions{}));
        return out;
    }
    // A text of the page's own with `count` saturation nodes on a rising line.
    static std::u16string WithSaturationNodes(const std::u16string& xml, int count)
    {
        std::u16string out = xml;
        const std::u16string end = u"</command>";
        const size_t at = out.rfind(end);
        std::u16string extra;
        for (int i = 0; i < count; ++i)
        {
            const std::string n = std::to_string(i);
            extra += win32::Utf8ToUtf16("<int id=\"SaturationNodesX" + n + "\">" + std::to_string(i) + "</int><int id=\"SaturationNodesY" +
                                        n + "\">" + std::to_string(100 - i % 50) + "</int>");
        }
        out.insert(at, extra);
        const size_t count0 = out.find(u"<int id=\"NumSaturationNodes\">");
        const size_t close = out.find(u"</int>", count0);
        out.replace(count0, close - count0, u"<int id=\"NumSaturationNodes\">" + win32::Utf8ToUtf16(std::to_string(count)));
        return out;
    }

    CDIBPtr photo;
};
} // namespace

TEST_F(TheAdvancedHslPage, isAppliableOnlyOnceSomethingChangedAndFillsItsTablesFromTheBands)
{
    CAdvancedHSLDlg* page = OpenOn(photo);
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->CanApply(0)) << "a fresh page";
    RECT client{};
    ::GetClientRect(page->GetCurveControl(), &client);
    ASSERT_EQ(page->GetNodes(CAdvancedHSLDlg::kSaturation).size(), 2u);
    EXPECT_EQ(page->GetNodes(CAdvancedHSLDlg::kSaturation)[0].y, client.bottom / 2) << "the flat middle line";
    for (int q = 0; q < CAdvancedHSLDlg::kQuantityCount; ++q)
        for (int v : page->Adjustments(q))
            ASSERT_EQ(v, 0);
    // A master slider moves the nodes, so there is something to apply.
    page->MoveSlider(page->GetMasterSlider(CAdvancedHSLDlg::kSaturation), 30);
    EXPECT_TRUE(page->CanApply(0));
    EXPECT_NE(page->GetNodes(CAdvancedHSLDlg::kSaturation)[0].y, client.bottom / 2);
    page->Reset();
    EXPECT_FALSE(page->CanApply(0));

    // Green's band at 100: 114 at hue 79, nothing far from green.
    page->MoveSlider(page->GetBandSlider(CAdvancedHSLDlg::kSaturation, 3), 100);
    EXPECT_TRUE(page->CanApply(0));
    auto saturation = page->Adjustments(CAdvancedHSLDlg::kSaturation);
    EXPECT_EQ(saturation[kGreenIndex], 114);
    EXPECT_EQ(saturation[kFarFromGreen], 0);
    EXPECT_EQ(page->Adjustments(CAdvancedHSLDlg::kHue)[kGreenIndex], 0) << "another quantity";
    // Red's band reaches both ends of the axis.
    page->Reset();
    page->SelectQuantity(CAdvancedHSLDlg::kHue);
    page->MoveSlider(page->GetBandSlider(CAdvancedHSLDlg::kHue, 0), -50);
    const auto hue = page->Adjustments(CAdvancedHSLDlg::kHue);
    EXPECT_LT(hue[0], 0);
    EXPECT_LT(hue[255], 0) << "red again at the top end";
    EXPECT_EQ(hue[128], 0);
    // The record a render fills, and the render itself against CVibrance on it.
    page->MoveSlider(page->GetVibranceSlider(), 40);
    const CVibranceParams p = page->VibranceParams();
    EXPECT_EQ(p.vibranceStrength, 51) << "40 % of 128, rounded";
    EXPECT_EQ(p.tableLength, 256);
    EXPECT_EQ(p.hueTable[255], hue[255]);
    EXPECT_EQ(p.skinStrength, 85);
    EXPECT_EQ(p.skinRange, 50);
    const CDIBPtr quarter = IP_ScaleDIBCopy(photo, photo->GetWidth() / 4, photo->GetHeight() / 4, 5, nullptr, nullptr);
    const CDIBPtr flower = FromPpmCommand("djpeg '" + kFlower + "'");
    ASSERT_FALSE(flower.IsNull());
    page->MoveSlider(page->GetBandSlider(CAdvancedHSLDlg::kHue, 5), 70);
    page->SelectQuantity(CAdvancedHSLDlg::kBrightness);
    page->MoveSlider(page->GetBandSlider(CAdvancedHSLDlg::kBrightness, 2), -60);
    for (const CDIBPtr& source : {photo, quarter, flower})
    {
        SCOPED_TRACE(source->GetWidth());
        CVibranceParams record = page->VibranceParams();
        CVibrance filter;
        const CDIBPtr expected = filter.Run(source, record);
        const CDIBPtr rendered = Render(*page, source);
        std::string why;
        EXPECT_TRUE(tonetest::SameBytes(rendered, expected, &why)) << why;
        EXPECT_FALSE(tonetest::SameBytes(rendered, source, &why)) << "the bands change the picture";
    }
    const std::string dir = std::string(LUMIO_BINARY_DIR) + "/test-artifacts";
    edittest::Run("mkdir -p '" + dir + "'");
    EXPECT_TRUE(win::test::SavePng(win::test::RenderWindow(host.m_hWnd), dir + "/panels2-colour-advanced-hsl.png"));
}

TEST_F(TheAdvancedHslPage, roundTripsItsTextAndCutsNodeCountsToTheControls)
{
    CAdvancedHSLDlg* page = OpenOn(photo);
    ASSERT_NE(page, nullptr);
    page->MoveSlider(page->GetVibranceSlider(), -20);
    page->MoveSlider(page->GetBandSlider(CAdvancedHSLDlg::kSaturation, 6), 45);
    page->SelectQuantity(CAdvancedHSLDlg::kHue);
    page->MoveSlider(page->GetMasterSlider(CAdvancedHSLDlg::kHue), 10);
    page->MoveSlider(page->GetBandSlider(CAdvancedHSLDlg::kHue, 1), -80);
    // A third node on the hue curve, as a click on the control adds it.
    RECT client{};
    ::GetClientRect(page->GetCurveControl(), &client);
    const POINT three[3] = {{0, client.bottom / 2}, {client.right / 3, client.bottom / 4}, {client.right, client.bottom / 2}};
    ::SendMessageW(page->GetCurveControl(), kCurveSetPoints, 3, reinterpret_cast<LPARAM>(three));
    page->SendMessage(kCurveChanged, 0, 0);
    ASSERT_EQ(page->GetNodes(CAdvancedHSLDlg::kHue).size(), 3u);
    const std::u16string xml = Xml(*page);
    EXPECT_TRUE(PassesXmllint(xml));
    for (const char16_t* name : {u"\"NumBrightnessNodes\"", u"\"VibranceStrength\"", u"\"VibranceLipAvoidanceRage\"",
                                 u"\"Saturation6\"", u"\"Hue1\"", u"\"CurveControlWidth\"", u"\"BlueNodesX1\"",
                                 u"\"HueNodesY2\"", u"\"SaturationNodesX0\""})
        EXPECT_NE(xml.find(name), std::u16string::npos) << win32::Utf16ToUtf8(name);
    EXPECT_NE(xml.find(u"<int id=\"Hue1\">-102</int>"), std::u16string::npos) << "-80 reported as -102";
    const auto hueBefore = page->Adjustments(CAdvancedHSLDlg::kHue);

    page->Reset();
    ASSERT_EQ(page->GetNodes(CAdvancedHSLDlg::kHue).size(), 2u);
    Load(*page, xml);
    EXPECT_EQ(page->GetQuantity(), CAdvancedHSLDlg::kSaturation);
    EXPECT_EQ(Xml(*page), xml);
    EXPECT_EQ(page->GetBandSlider(CAdvancedHSLDlg::kHue, 1).GetPos(), -80);
    EXPECT_EQ(page->GetNodes(CAdvancedHSLDlg::kHue).size(), 3u);
    EXPECT_EQ(page->Adjustments(CAdvancedHSLDlg::kHue), hueBefore);

    // A text written on another page size: the node pixels stand as written.
    std::u16string other = xml;
    const size_t width = other.find(u"<int id=\"CurveControlWidth\">");
    other.replace(width, other.find(u"</int>", width) - width, u"<int id=\"CurveControlWidth\">400");
    Load(*page, other);
    EXPECT_EQ(page->GetNodes(CAdvancedHSLDlg::kHue)[1].x, client.right / 3);

    // 300 nodes announced and given: the curve takes the control's 256.
    page->Reset();
    Load(*page, WithSaturationNodes(Xml(*page), 300));
    EXPECT_EQ(page->GetNodes(CAdvancedHSLDlg::kSaturation).size(), size_t(kMaxCurveNodes));
    // A count of 1 keeps the curve the page has.
    page->Reset();
    const std::u16string reset = Xml(*page);
    std::u16string one = reset;
    const size_t count = one.find(u"<int id=\"NumSaturationNodes\">");
    one.replace(count, one.find(u"</int>", count) - count, u"<int id=\"NumSaturationNodes\">1");
    Load(*page, one);
    EXPECT_EQ(page->GetNodes(CAdvancedHSLDlg::kSaturation).size(), 2u);
    EXPECT_FALSE(page->CanApply(0));
}

TEST_F(TheAdvancedHslPage, raisesTheBandsOfTheColourDraggedOnAndNothingOnGrey)
{
    // Green on the left half, grey on the right.
    const CDIBPtr picture = FromPpmCommand(
        "/usr/bin/convert -size 120x80 xc:'rgb(128,128,128)' -fill 'rgb(0,200,0)' -draw 'rectangle 0,0 59,79' -depth 8 ppm:-");
    ASSERT_FALSE(picture.IsNull());
    CAdvancedHSLDlg* page = OpenOn(picture);
    ASSERT_NE(page, nullptr);
    Drag(ClientOf(30, 60), ClientOf(30, 20));
    const int green = page->GetBandSlider(CAdvancedHSLDlg::kSaturation, 3).GetPos();
    EXPECT_GT(green, 5) << "dragged up on green";
    for (int band = 0; band < kHueBandCount; ++band)
        if (band != 3)
            EXPECT_EQ(page->GetBandSlider(CAdvancedHSLDlg::kSaturation, band).GetPos(), 0) << band;
    EXPECT_TRUE(page->CanApply(0));
    page->Reset();
    Drag(ClientOf(90, 60), ClientOf(90, 20));
    for (int band = 0; band < kHueBandCount; ++band)
        EXPECT_EQ(page->GetBandSlider(CAdvancedHSLDlg::kSaturation, band).GetPos(), 0) << "grey, band " << band;
    // The tabs show their own sliders.
    page->SelectQuantity(CAdvancedHSLDlg::kBrightness);
    EXPECT_TRUE(::IsWindowVisible(page->GetBandSlider(CAdvancedHSLDlg::kBrightness, 0).m_hWnd));
    EXPECT_FALSE(::IsWindowVisible(page->GetBandSlider(CAdvancedHSLDlg::kSaturation, 0).m_hWnd));
    EXPECT_FALSE(::IsWindowVisible(page->GetMasterSlider(CAdvancedHSLDlg::kSaturation).m_hWnd));
}
} // namespace advanced_hsl_test
