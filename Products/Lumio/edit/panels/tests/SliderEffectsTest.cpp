// The slider effect page and the effects built on it, on goexif's camera
// photograph and libjxl's flower: each page's parameters round-tripped
// (sliders under their captions without blanks, "Angle", "Button1..." and
// "Button1Group1...", "Color", "ColorButton"); a text missing a value keeps
// that control's default; each effect's render equal to its filter run on
// the record the page fills, at full size and a quarter; the negative equal
// to ImageMagick's -negate; the gaps by DPI and spacing; a page without
// settings; the point tool placing the sunspot; the random seed; the
// groups by section and argument; PNGs of the pages.
#include "ToneTestSupport.h"

#include "Products/Lumio/edit/panels/GroupDialogs.h"
#include "Products/Lumio/edit/panels/SliderEffectCatalogue.h"
#include "Products/Lumio/edit/tools/PickerTools.h"

#include "Common/imaging/ArtisticFilters.h"
#include "Common/imaging/Colorize.h"
#include "Common/imaging/EdgeEffects.h"
#include "Common/imaging/OilPaint.h"
#include "Common/imaging/effects/EdgeContours.h"
#include "Common/imaging/Negative.h"
#include "Common/imaging/Scale.h"

#include <filesystem>

namespace slider_effects_test
{
namespace
{
using namespace panelstest;
using namespace tonetest;

class TheSliderEffects : public PanelsTest
{
protected:
    void SetUp() override
    {
        PanelsTest::SetUp();
        photo = edittest::LoadWithConvert(edittest::kLensInfo, folder);
        ASSERT_FALSE(photo.IsNull());
        quarter = IP_ScaleDIBCopy(photo, photo->GetWidth() / 4, photo->GetHeight() / 4, 5, nullptr, nullptr);
        flower = edittest::LoadWithConvert(edittest::kFlowerSmall, folder);
        ASSERT_FALSE(flower.IsNull());
        filterHost.working = photo;
    }
    void TearDown() override
    {
        win::test::SetLogicalDpi(0);
        for (auto& page : pages)
            if (page->m_hWnd)
                page->DestroyWindow();
        pages.clear();
        PanelsTest::TearDown();
    }
    CSliderTabFilterPage& Make(int effect)
    {
        pages.push_back(std::make_unique<CSliderTabFilterPage>());
        CSliderTabFilterPage& page = *pages.back();
        EXPECT_TRUE(ConfigureSliderEffect(page, effect));
        FilterInfo info;
        page.GetFilterInfo(&info, &filterHost);
        EXPECT_TRUE(page.CreatePage(&host));
        page.ShowWindow(SW_SHOW);
        win::test::PumpUntilIdle();
        return page;
    }
    void Load(CTabFilterPage& page, const std::u16string& xml)
    {
        const CPreset entry(CWideString(u"x"), CWideString(xml.c_str()));
        page.SetParameters(&entry, 0);
    }
    static std::u16string Xml(CTabFilterPage& page)
    {
        std::u16string out;
        page.GetXMLParameterString(out);
        return out;
    }
    CDIBPtr Render(CTabFilterPage& page, const CDIBPtr& source)
    {
        CDIBPtr out;
        const RECT whole{0, 0, source->GetWidth(), source->GetHeight()};
        EXPECT_TRUE(page.RenderFilteredImage(source, &out, whole, 1, 1, nullptr, nullptr, RenderOptions{}));
        return out;
    }
    void SavePage(CTabFilterPage& page, const std::string& name)
    {
        const std::string dir = std::string(LUMIO_BINARY_DIR) + "/test-artifacts";
        std::filesystem::create_directories(dir);
        EXPECT_TRUE(win::test::SavePng(win::test::RenderWindow(page.m_hWnd), dir + "/panels-effect-" + name + ".png"));
    }

    CToneHost filterHost;
    std::vector<std::unique_ptr<CSliderTabFilterPage>> pages;
    CDIBPtr photo, quarter, flower;
};
} // namespace

TEST_F(TheSliderEffects, roundTripTheirValuesAndKeepADefaultForAValueMissing)
{
    CSliderTabFilterPage& lens = Make(kEffectLensCorrection);
    ASSERT_EQ(lens.GetSliderCount(), 4);
    EXPECT_EQ(lens.GetSliderName(0), u"Horizontalcentre") << "the caption without its blanks";
    lens.SetSlider(0, 310);
    lens.SetSlider(1, 720);
    lens.SetSlider(2, 80);
    lens.SetSlider(3, 150);
    lens.SetOption(0, 2, true);
    lens.SetOption(1, 0, true);
    lens.SetColour(RGB(10, 20, 30));
    lens.SetColourCheck(true);
    const std::u16string xml = Xml(lens);
    for (const char16_t* name : {u"id=\"Horizontalcentre\"", u"id=\"Zoom\"", u"id=\"Button1\"", u"id=\"Button3\"",
                                 u"id=\"Button1Group1\"", u"id=\"Color\"", u"id=\"ColorButton\""})
        EXPECT_NE(xml.find(name), std::u16string::npos) << win32::Utf16ToUtf8(name) << " in " << win32::Utf16ToUtf8(xml);
    EXPECT_EQ(xml.find(u"Button2Group1"), std::u16string::npos) << "absent options write nothing";
    const std::string file = folder + "/params.xml";
    std::ofstream(file) << win32::Utf16ToUtf8(xml);
    EXPECT_EQ(edittest::Run("xmllint --noout '" + file + "'"), 0);

    CSliderTabFilterPage& again = Make(kEffectLensCorrection);
    Load(again, xml);
    EXPECT_EQ(Xml(again), xml);
    EXPECT_EQ(again.GetSlider(1), 720);
    EXPECT_EQ(again.GetOption(0, 2), 1);
    EXPECT_EQ(again.GetOption(0, 0), 0) << "radio options: one on";
    EXPECT_EQ(again.GetColour(), RGB(10, 20, 30));
    EXPECT_EQ(again.GetColourCheck(), 1);

    // A text without the vertical centre: that slider takes its default, not the value read before it.
    std::u16string missing = xml;
    const size_t at = missing.find(u"<int id=\"Verticalcentre\"");
    ASSERT_NE(at, std::u16string::npos);
    missing.erase(at, missing.find(u"</int>", at) + 6 - at);
    again.SetSlider(1, 5);
    Load(again, missing);
    EXPECT_EQ(again.GetSlider(0), 310);
    EXPECT_EQ(again.GetSlider(1), 500) << "the default";
    EXPECT_EQ(again.GetSlider(2), 80);

    // The solarise page's one group.
    CSliderTabFilterPage& solarise = Make(kEffectSolarize);
    solarise.SetSlider(0, 90);
    solarise.SetOption(0, 1, true);
    CSliderTabFilterPage& fresh = Make(kEffectSolarize);
    Load(fresh, Xml(solarise));
    EXPECT_EQ(fresh.GetSlider(0), 90);
    EXPECT_EQ(fresh.GetOption(0, 0), 0);
    EXPECT_EQ(fresh.GetOption(0, 1), 1);
    SavePage(lens, "lens");
}

TEST_F(TheSliderEffects, renderAsTheirFiltersOnTheRecordsThePagesFill)
{
    CSliderTabFilterPage& posterise = Make(kEffectPosterize);
    posterise.SetSlider(0, 4);
    CSliderTabFilterPage& solarise = Make(kEffectSolarize);
    solarise.SetSlider(0, 150);
    solarise.SetOption(0, 1, true);
    CSliderTabFilterPage& negative = Make(kEffectNegative);
    CSliderTabFilterPage& colourise = Make(kEffectColorize);
    CSliderTabFilterPage& sunspot = Make(kEffectSunspot);
    sunspot.SetSlider(0, 300);
    sunspot.SetSlider(1, 650);
    sunspot.SetSlider(2, 30);
    CSliderTabFilterPage& lens = Make(kEffectLensCorrection);
    lens.SetSlider(2, 70);
    lens.SetOption(0, 1, true);
    for (const CDIBPtr& source : {photo, quarter, flower})
    {
        SCOPED_TRACE(source->GetWidth());
        std::string why;
        CPosterize p;
        CPosterizeParams pp;
        pp.levels = 4;
        EXPECT_TRUE(SameBytes(Render(posterise, source), p.Run(source, pp), &why)) << "posterise " << why;
        CSolarize s;
        CSolarizeParams sp;
        sp.threshold = 150;
        sp.invertAbove = 0;
        EXPECT_TRUE(SameBytes(Render(solarise, source), s.Run(source, sp), &why)) << "solarise " << why;
        CNegative n;
        CNegativeParams np;
        EXPECT_TRUE(SameBytes(Render(negative, source), n.Run(source, np), &why)) << "negative " << why;
        CColorize c;
        CColorizeParams cp;
        EXPECT_TRUE(SameBytes(Render(colourise, source), c.Run(source, cp), &why)) << "colourise " << why;
        CSunspot u;
        CSunspotParams up;
        up.horizontalPosition = 300;
        up.verticalPosition = 650;
        up.size = 30;
        EXPECT_TRUE(SameBytes(Render(sunspot, source), u.Run(source, up), &why)) << "sunspot " << why;
        CDistortionCorrection d;
        CDistortionCorrectionParams dp;
        dp.amount = 70;
        dp.model = 1;
        dp.smoothEdges = 1;
        dp.bgRed = dp.bgGreen = dp.bgBlue = 255;
        dp.interpolation = 0;
        dp.zoom = 100;
        EXPECT_TRUE(SameBytes(Render(lens, source), d.Run(source, dp), &why)) << "lens " << why;
    }
    // The negative as ImageMagick makes it.
    const CDIBPtr magick = edittest::LoadWithConvert(edittest::kLensInfo, folder, "-negate");
    ASSERT_FALSE(magick.IsNull());
    std::string why;
    EXPECT_TRUE(SameBytes(Render(negative, photo), magick, &why)) << why;
    SavePage(negative, "negative");
    SavePage(sunspot, "sunspot");
}

TEST_F(TheSliderEffects, spaceTheirControlsByDpiAndFillAPageWithoutSettings)
{
    struct Case
    {
        int dpi;
        int effect;
        int gap;
    };
    for (const Case c : {Case{96, kEffectLensCorrection, 7}, Case{120, kEffectSunspot, 16}, Case{96, kEffectSunspot, 14},
                         Case{120, kEffectLensCorrection, 8}})
    {
        SCOPED_TRACE(c.dpi);
        win::test::SetLogicalDpi(c.dpi);
        CSliderTabFilterPage& page = Make(c.effect);
        EXPECT_EQ(page.ControlGap(), c.gap);
        RECT first{}, second{};
        ::GetWindowRect(page.GetSliderControl(0).m_hWnd, &first);
        ::GetWindowRect(page.GetSliderControl(1).m_hWnd, &second);
        EXPECT_EQ(second.top - first.bottom, c.gap);
        ::MapWindowPoints(nullptr, page.m_hWnd, reinterpret_cast<LPPOINT>(&first), 2);
        EXPECT_EQ(first.left, kEffectMargin);
        EXPECT_EQ(first.top, kEffectTopWithPresets) << "below the preset strip";
        EXPECT_FALSE(IsWindowVisible(page.GetSliderControl(4).m_hWnd)) << "an unused slider";
    }
    win::test::SetLogicalDpi(96);
    CSliderTabFilterPage& negative = Make(kEffectNegative);
    EXPECT_FALSE(negative.HasPresetControls());
    HWND text = ::GetDlgItem(negative.m_hWnd, int(kEffectNoSettingsText));
    ASSERT_TRUE(IsWindowVisible(text));
    RECT r{};
    ::GetWindowRect(text, &r);
    ::MapWindowPoints(nullptr, negative.m_hWnd, reinterpret_cast<LPPOINT>(&r), 2);
    EXPECT_EQ(r.top, kEffectTop + 2 * 14);
    EXPECT_FALSE(IsWindowVisible(::GetDlgItem(negative.m_hWnd, int(kEffectResetButton)))) << "no reset";
    EXPECT_FALSE(IsWindowVisible(negative.GetSliderControl(0).m_hWnd));
}

TEST_F(TheSliderEffects, placeTheSunspotWhereThePictureIsClickedAndReset)
{
    CSliderTabFilterPage& sunspot = Make(kEffectSunspot);
    sunspot.ActivateTool();
    EXPECT_TRUE(filterHost.created == kEffectPointToolId);
    double at[2] = {0.25, 0.6};
    sunspot.OnNotify(kPointPicked, at);
    EXPECT_EQ(sunspot.GetSlider(0), 250);
    EXPECT_EQ(sunspot.GetSlider(1), 600);
    EXPECT_EQ(sunspot.GetSlider(2), 45) << "the size is not the tool's";
    sunspot.SendMessage(WM_COMMAND, MAKEWPARAM(kEffectResetButton, BN_CLICKED), 0);
    EXPECT_EQ(sunspot.GetSlider(0), 200);
    EXPECT_EQ(sunspot.GetSlider(1), 800);
}

TEST_F(TheSliderEffects, drawARandomSeedWithinItsRange)
{
    CSliderTabFilterPage page;
    page.description.titleText = 26728;
    page.AddSlider(u"Amount", 0, 10, 5);
    page.EnableRandomSeed();
    FilterInfo info;
    page.GetFilterInfo(&info, &filterHost);
    ASSERT_TRUE(page.CreatePage(&host));
    EXPECT_EQ(page.GetRandomSeed(), 1);
    for (int i = 0; i < 20; ++i)
    {
        page.NewRandomSeed();
        EXPECT_GE(page.GetRandomSeed(), 0);
        EXPECT_LE(page.GetRandomSeed(), 999);
    }
    ::SetDlgItemTextW(page.m_hWnd, int(kEffectSeedEdit), u"");
    EXPECT_EQ(page.GetRandomSeed(), 0) << "no number: seed 0";
    page.SetRandomSeed(77);
    const std::u16string xml = Xml(page);
    EXPECT_NE(xml.find(u"id=\"RandomSeed\""), std::u16string::npos);
    page.SetRandomSeed(3);
    Load(page, xml);
    EXPECT_EQ(page.GetRandomSeed(), 77);
    page.DestroyWindow();
}

TEST_F(TheSliderEffects, comeInTheirGroupsBySectionAndArgument)
{
    struct Case
    {
        const char16_t* section;
        int argument;
        std::vector<int> effects;
    };
    const Case cases[] = {
        {u"EFFECTS_COLOR", -1, {kEffectPosterize, kEffectSolarize, kEffectNegative, kEffectColorize}},
        {u"LIGHT", -1, {kEffectSunspot}},
        {u"EDGES", -1, {kEffectOutline, kEffectEdgeDetect, kEffectSobel}},
        {u"PAINTING", -1, {kEffectDauber, kEffectOilPaint, kEffectPencil, kEffectCrayonDrawing}},
        {u"DISTORTCORRECT", -1, {kEffectPerspective, kEffectLensCorrection}},
        {u"DISTORTCORRECT", 0, {kEffectPerspective}},
        {u"DISTORTCORRECT", 1, {kEffectLensCorrection}},
    };
    for (const Case& c : cases)
    {
        FilterGroupArguments arguments;
        arguments.page = c.argument;
        std::unique_ptr<IFilterBase> group = MakeFilterGroup(c.section, arguments);
        auto* sheet = dynamic_cast<CSliderEffectGroup*>(group.get());
        ASSERT_NE(sheet, nullptr) << win32::Utf16ToUtf8(c.section);
        ASSERT_EQ(sheet->GetPageCount(), int(c.effects.size()));
        for (size_t i = 0; i < c.effects.size(); ++i)
            EXPECT_EQ(static_cast<CSliderTabFilterPage*>(sheet->GetPage(int(i)))->description.effect, c.effects[i]);
    }
}
TEST_F(TheSliderEffects, edgeAndPaintingEffectsRenderAsTheirFilters)
{
    CSliderTabFilterPage& outline = Make(kEffectOutline);
    outline.SetSlider(0, 12);
    outline.SetSlider(1, 40);
    outline.SetColour(RGB(10, 200, 30));
    CSliderTabFilterPage& dauber = Make(kEffectDauber);
    dauber.SetSlider(0, 300);
    dauber.SetSlider(1, 400);
    dauber.SetRandomSeed(77);
    CSliderTabFilterPage& oil = Make(kEffectOilPaint);
    oil.SetSlider(0, 3);
    oil.SetSlider(1, 30);
    oil.SetSlider(2, 4);
    std::vector<std::pair<CSliderTabFilterPage*, std::unique_ptr<CImageFilter>>> plain;
    plain.emplace_back(&Make(kEffectSobel), std::make_unique<CSobel>());
    plain.emplace_back(&Make(kEffectCrayonDrawing), std::make_unique<CCrayonDrawing>());
    plain.emplace_back(&Make(kEffectPencil), std::make_unique<CPencil>());
    plain.emplace_back(&Make(kEffectEdgeDetect), std::make_unique<CEdgeDetect>());
    for (const CDIBPtr& source : {photo, quarter, flower})
    {
        SCOPED_TRACE(source->GetWidth());
        std::string why;
        COutline o;
        COutlineParams op;
        op.blurRadius = 12;
        op.threshold = 40;
        op.keepColorOnEdges = 1;
        op.edgeColor = 255;
        op.keepColorElsewhere = 0;
        op.backgroundColor = int(RGB(10, 200, 30));
        EXPECT_TRUE(SameBytes(Render(outline, source), o.Run(source, op), &why)) << "outline " << why;
        CDauber d;
        CDauberParams dp;
        dp.strokeLength = 300;
        dp.density = 400;
        dp.startFromPicture = 1;
        dp.backgroundColour = 0;
        dp.seed = 77;
        EXPECT_TRUE(SameBytes(Render(dauber, source), d.Run(source, dp), &why)) << "dauber " << why;
        COilPaint p;
        COilPaintParams pp;
        pp.radius = 3;
        pp.levels = 30;
        pp.boost = 4;
        EXPECT_TRUE(SameBytes(Render(oil, source), p.Run(source, pp), &why)) << "oil paint " << why;
        for (auto& [page, filter] : plain)
        {
            CSobelParams none; // a record of the base's fields only
            CFilterParams* params = nullptr;
            CCrayonDrawingParams crayon;
            CPencilParams pencil;
            CEdgeDetectParams edge;
            switch (page->description.effect)
            {
            case kEffectSobel: params = &none; break;
            case kEffectCrayonDrawing: params = &crayon; break;
            case kEffectPencil: params = &pencil; break;
            default: params = &edge; break;
            }
            EXPECT_TRUE(SameBytes(Render(*page, source), filter->Run(source, *params), &why))
                << page->description.effect << " " << why;
        }
    }
    // The oil paint's brush follows the render's scale: 25 at a quarter is 6.
    oil.SetSlider(0, 25);
    CDIBPtr out;
    const RECT whole{0, 0, quarter->GetWidth(), quarter->GetHeight()};
    ASSERT_TRUE(oil.RenderFilteredImage(quarter, &out, whole, 1, 4, nullptr, nullptr, RenderOptions{}));
    COilPaint p;
    COilPaintParams pp;
    pp.radius = 6;
    pp.levels = 30;
    pp.boost = 4;
    std::string why;
    EXPECT_TRUE(SameBytes(out, p.Run(quarter, pp), &why)) << why;
    // The seed repeats the dauber's strokes; another seed paints others.
    dauber.SetRandomSeed(5);
    const CDIBPtr first = Render(dauber, quarter);
    EXPECT_TRUE(SameBytes(Render(dauber, quarter), first, &why)) << why;
    dauber.SetRandomSeed(6);
    EXPECT_FALSE(SameBytes(Render(dauber, quarter), first, &why));
    SavePage(outline, "outline");
    SavePage(dauber, "dauber");
    SavePage(oil, "oil-paint");
}
} // namespace slider_effects_test
