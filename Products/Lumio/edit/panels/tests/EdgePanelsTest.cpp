// The wind, furry-edges and coloured-edges panels on goexif's camera
// photograph, its quarter and libjxl's flower: each page's parameter text
// round-tripped (xmllint reads it) and every built-in preset giving the
// values it names; each render equal byte for byte to its filter run on the
// record the page fills; a seed renders the same twice and another seed
// differently; the edge cases: an angle typed past 360, a kernel outside
// the list, the original-colour boxes, seed 0, the furry direction and its
// cache, a list position out of range, the blur choice kept while off, and
// coloured edges' built-in preset selecting the kernels it names; the
// "ARTISTIC" group; PNGs of the pages.
#include "ToneTestSupport.h"

#include "Products/Lumio/edit/panels/EdgePanels.h"
#include "Products/Lumio/edit/panels/GroupDialogs.h"

#include "Common/imaging/effects/Directional.h"
#include "Common/imaging/effects/EdgeContours.h"
#include "Common/imaging/Scale.h"
#include "Common/ui/ColorPicker.h"

#include <cstring>
#include <filesystem>
#include <fstream>

namespace edge_panels_test
{
namespace
{
using namespace panelstest;
using namespace tonetest;

struct CPresetList : IDefaultConfigListSet
{
    void AddDefault(const WCHAR* name, unsigned byteLength, const void* data) override
    {
        names.push_back(name);
        texts.emplace_back(static_cast<const WCHAR*>(data), byteLength / sizeof(WCHAR) - 1);
    }
    std::vector<std::u16string> names, texts;
};

// The int values of a parameter text, by name.
int Value(const std::u16string& xml, const WCHAR* name, int missing = -12345)
{
    CEITCCXMLParser doc;
    int value = missing;
    if (doc.Parse(xml.c_str()))
        doc.GetInt(name, &value);
    return value;
}

std::u16string Text(std::initializer_list<std::pair<const WCHAR*, int>> values, const WCHAR* command)
{
    CEITCCXMLParser doc;
    doc.CreateCommandDocument(command);
    for (const auto& [name, value] : values)
        doc.SetInt(name, value);
    CWideString text;
    doc.GetXML(text, nullptr);
    return text.GetText();
}

bool SameKernel(const ConvolutionKernel& a, const ConvolutionKernel& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

class TheEdgePanels : public PanelsTest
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
        for (CTabFilterPage* page : Pages())
        {
            FilterInfo info;
            page->GetFilterInfo(&info, &filterHost);
            ASSERT_TRUE(page->CreatePage(&host));
            page->ShowWindow(SW_SHOW);
        }
        win::test::PumpUntilIdle();
    }
    void TearDown() override
    {
        for (CTabFilterPage* page : Pages())
            if (page->m_hWnd)
                page->DestroyWindow();
        PanelsTest::TearDown();
    }
    std::vector<CTabFilterPage*> Pages() { return {&wind, &fur, &edges}; }
    static void Load(CTabFilterPage& page, const std::u16string& xml)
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
    static CDIBPtr Render(CTabFilterPage& page, const CDIBPtr& source, RECT region = RECT{})
    {
        CDIBPtr out;
        if (region.right == 0)
            region = RECT{0, 0, source->GetWidth(), source->GetHeight()};
        EXPECT_TRUE(page.RenderFilteredImage(source, &out, region, 1, 1, nullptr, nullptr, RenderOptions{}));
        return out;
    }
    void CheckWellFormed(const std::u16string& xml, const std::string& name)
    {
        const std::string file = folder + "/" + name + ".xml";
        std::ofstream(file) << win32::Utf16ToUtf8(xml);
        EXPECT_EQ(edittest::Run("xmllint --noout '" + file + "'"), 0) << name;
    }
    // Each built-in preset applied gives back, value for value, the text it is.
    void CheckPresets(CTabFilterPage& page, size_t count)
    {
        CPresetList presets;
        ASSERT_TRUE(page.GetDefaultPresets(&presets));
        ASSERT_EQ(presets.names.size(), count);
        for (size_t i = 0; i < count; ++i)
        {
            SCOPED_TRACE(win32::Utf16ToUtf8(presets.names[i]));
            EXPECT_FALSE(presets.names[i].empty()) << "a name from the language library";
            Load(page, presets.texts[i]);
            EXPECT_EQ(Xml(page), presets.texts[i]);
        }
    }
    static void SavePage(CTabFilterPage& page, const std::string& name)
    {
        const std::string dir = std::string(LUMIO_BINARY_DIR) + "/test-artifacts";
        std::filesystem::create_directories(dir);
        EXPECT_TRUE(win::test::SavePng(win::test::RenderWindow(page.m_hWnd), dir + "/panels-edges-" + name + ".png"));
    }

    CToneHost filterHost;
    CWindDlg wind;
    CFurryEdgesDlg fur;
    CColoredEdgesDlg edges;
    CDIBPtr photo, quarter, flower;
};
} // namespace

TEST_F(TheEdgePanels, roundTripTheirTextsAndApplyEveryBuiltInPreset)
{
    // Changed values written and read back by the page as they were.
    wind.strength.SetPos(77);
    wind.SetAngle(33);
    wind.SelectKernelItem(kWindKernelList, 4);
    wind.ClickCheck(kWindOriginalBackground, false);
    fur.variance.SetPos(120);
    fur.SetAngle(200);
    edges.intensity.SetPos(64);
    edges.SelectKernelItem(kEdgesBlurList, 3);
    for (CTabFilterPage* page : Pages())
    {
        const std::u16string xml = Xml(*page);
        CheckWellFormed(xml, "edges-" + std::to_string(reinterpret_cast<uintptr_t>(page) % 1000));
        Load(*page, xml);
        EXPECT_EQ(Xml(*page), xml);
    }
    EXPECT_EQ(Value(Xml(wind), u"Strength"), 77);
    EXPECT_EQ(Value(Xml(wind), u"EdgeDetectFilter"), kEdgeKernelNumbers[4]) << "the kernel by its number";
    EXPECT_EQ(Value(Xml(wind), u"UseOriginalBGColor"), 0);
    EXPECT_EQ(Value(Xml(fur), u"Angle"), 200);
    EXPECT_EQ(Value(Xml(edges), u"Blur_Filters"), 3) << "coloured edges stores the list's position";

    CheckPresets(wind, 8);
    CheckPresets(fur, 1);
    // The wind's "Dust Storm" row: original colours for both.
    CPresetList windPresets;
    wind.GetDefaultPresets(&windPresets);
    Load(wind, windPresets.texts[3]);
    EXPECT_EQ(wind.GetAngle(), 20);
    EXPECT_EQ(wind.chance.GetPos(), 86);
    EXPECT_TRUE(wind.IsChecked(kWindOriginalColour));
    EXPECT_EQ(wind.GetEdgeKernel().preset, 10);
    EXPECT_EQ(wind.GetKernelItem(kWindKernelList), 7);
    EXPECT_EQ(wind.GetPickerColour(kWindColour), COLORREF(3764449));
}

TEST_F(TheEdgePanels, colouredEdgesPresetSelectsTheKernelsItNames)
{
    // Before: the page moved off the preset's values.
    edges.ClickCheck(kEdgesUseBlur, false);
    edges.SelectKernelItem(kEdgesKernelList, 0);
    edges.SelectKernelItem(kEdgesBlurList, 4);
    edges.intensity.SetPos(90);
    CPresetList presets;
    ASSERT_TRUE(edges.GetDefaultPresets(&presets));
    ASSERT_EQ(presets.names.size(), 1u);
    const std::u16string& preset = presets.texts[0];
    // Under the names the page reads, so all five apply.
    EXPECT_EQ(Value(preset, u"Use_Blur"), 1);
    EXPECT_EQ(Value(preset, u"Blur_Filters"), 0);
    EXPECT_EQ(Value(preset, u"Use Blur"), -12345);
    Load(edges, preset);
    EXPECT_EQ(edges.intensity.GetPos(), 20);
    EXPECT_TRUE(edges.IsChecked(kEdgesUseBlur)) << "the preset's blur";
    EXPECT_EQ(edges.GetKernelItem(kEdgesBlurList), 0);
    const CColoredEdgesParams p = edges.CollectParams();
    EXPECT_EQ(p.Edge_Filters.preset, 8) << "edge kernel 8, the page's own default";
    EXPECT_EQ(p.Blur_Filters.preset, 0);
    EXPECT_EQ(p.Use_Blur, 1);
    EXPECT_EQ(Xml(edges), preset);
}

TEST_F(TheEdgePanels, windEdgeCases)
{
    // 370 typed: the dial holds 370, the text and the render 10.
    wind.TypeAngle(u"370");
    EXPECT_EQ(wind.GetAngle(), 370);
    EXPECT_EQ(Value(Xml(wind), u"Angle"), 10);
    EXPECT_EQ(wind.CollectParams().Angle, 10);
    // A kernel outside the list: rendered with it, the list without a selection.
    Load(wind, Text({{u"Angle", 20}, {u"Strength", 50}, {u"Threshold", 40}, {u"EdgeDetectFilter", 30}}, u"Wind"));
    EXPECT_EQ(wind.GetKernelItem(kWindKernelList), -1);
    ConvolutionKernel thirty;
    ASSERT_TRUE(IP_SetKernelPreset(&thirty, 30));
    EXPECT_TRUE(SameKernel(wind.CollectParams().EdgeDetectFilter, thirty));
    // Missing colours count 0; a missing "UseOriginal..." keeps the box.
    EXPECT_EQ(wind.GetPickerColour(kWindColour), COLORREF(0));
    EXPECT_TRUE(wind.IsChecked(kWindOriginalBackground));
    // The original wind colour: the picker off, its colour kept and written.
    Load(wind, Text({{u"WindColor", 255}, {u"UseOriginalWindColor", 0}}, u"Wind"));
    EXPECT_TRUE(wind.IsPickerEnabled(kWindColour));
    wind.ClickCheck(kWindOriginalColour, true);
    EXPECT_FALSE(wind.IsPickerEnabled(kWindColour));
    EXPECT_EQ(Value(Xml(wind), u"WindColor"), 255);
    EXPECT_EQ(Value(Xml(wind), u"UseOriginalWindColor"), 1);
    // Seed 0 shows "0"; a typed seed is the seed.
    Load(wind, Text({{u"RandomSeed", 0}}, u"Wind"));
    EXPECT_EQ(wind.GetSeedText(), u"0");
    wind.SetSeedText(u"417");
    EXPECT_EQ(wind.GetSeed(), 417);
    EXPECT_EQ(Value(Xml(wind), u"RandomSeed"), 417);
    // Reset: the opening values.
    wind.Reset();
    EXPECT_EQ(wind.GetAngle(), 160);
    EXPECT_EQ(wind.GetSeedText(), u"0");
    EXPECT_EQ(wind.GetEdgeKernel().preset, 3);
    EXPECT_EQ(wind.GetKernelItem(kWindKernelList), 0);
    EXPECT_FALSE(wind.IsChecked(kWindOriginalColour));
    EXPECT_TRUE(wind.IsChecked(kWindOriginalBackground));
    EXPECT_FALSE(wind.IsPickerEnabled(kWindBackground));
}

TEST_F(TheEdgePanels, furryEdgesEdgeCases)
{
    struct Case
    {
        int dial, direction;
    };
    for (const Case c : {Case{0, 270}, Case{90, 0}, Case{359, 269}, Case{180, 90}})
    {
        fur.SetAngle(c.dial);
        EXPECT_EQ(fur.CollectParams().furAngle, c.direction) << c.dial;
    }
    // The cache: kept while scale, region and format stay; dropped for another region.
    ASSERT_FALSE(Render(fur, quarter).IsNull());
    ASSERT_FALSE(Render(fur, quarter).IsNull());
    EXPECT_TRUE(fur.LastRenderReusedCache());
    ASSERT_FALSE(Render(fur, quarter, RECT{0, 0, quarter->GetWidth() / 2, quarter->GetHeight()}).IsNull());
    EXPECT_FALSE(fur.LastRenderReusedCache());
    // A text without "RandomSeed" keeps the seed shown.
    fur.SetSeedText(u"55");
    Load(fur, Text({{u"Frequency", 300}, {u"Angle", 45}}, u"FurryEdges"));
    EXPECT_EQ(fur.GetSeedText(), u"55");
    EXPECT_EQ(fur.GetSeed(), 55);
    EXPECT_EQ(fur.frequency.GetPos(), 300);
    fur.Reset();
    EXPECT_EQ(fur.GetAngle(), 90);
    EXPECT_EQ(fur.GetSeed(), 1);
    EXPECT_EQ(fur.GetEdgeKernel().preset, 8);
    EXPECT_EQ(fur.length.GetPos(), 150);
}

TEST_F(TheEdgePanels, colouredEdgesEdgeCases)
{
    // The seventh edge item: position 6, kernel 9.
    edges.SelectKernelItem(kEdgesKernelList, 6);
    EXPECT_EQ(Value(Xml(edges), u"Edge_Filters"), 6);
    EXPECT_EQ(edges.CollectParams().Edge_Filters.preset, 9);
    // A position out of range: no selection, the kernel applied last stays.
    Load(edges, Text({{u"Intensity", 40}, {u"Edge_Filters", 30}, {u"Blur_Filters", 2}}, u"ColoredEdges"));
    EXPECT_EQ(edges.GetKernelItem(kEdgesKernelList), -1);
    EXPECT_EQ(edges.CollectParams().Edge_Filters.preset, 9);
    EXPECT_EQ(edges.CollectParams().Blur_Filters.preset, kBlurKernelNumbers[2]);
    // Blur off keeps its choice, written and copied into the record.
    edges.SelectKernelItem(kEdgesBlurList, 5);
    edges.ClickCheck(kEdgesUseBlur, false);
    EXPECT_EQ(Value(Xml(edges), u"Blur_Filters"), 5);
    EXPECT_EQ(Value(Xml(edges), u"Use_Blur"), 0);
    EXPECT_EQ(edges.CollectParams().Blur_Filters.preset, 24);
    EXPECT_EQ(edges.CollectParams().Use_Blur, 0);
    // A missing "Use_Blur" leaves it.
    Load(edges, Text({{u"Intensity", 30}}, u"ColoredEdges"));
    EXPECT_FALSE(edges.IsChecked(kEdgesUseBlur));
    edges.Reset();
    EXPECT_TRUE(edges.IsChecked(kEdgesUseBlur));
    EXPECT_EQ(edges.CollectParams().Edge_Filters.preset, 8);
    EXPECT_EQ(edges.CollectParams().Blur_Filters.preset, 0);
}

TEST_F(TheEdgePanels, renderAsTheirFiltersOnTheRecordsTheyFill)
{
    std::string why;
    wind.SetSeedText(u"7");
    edges.SelectKernelItem(kEdgesKernelList, 3);
    ::SendDlgItemMessageW(edges.m_hWnd, int(kEdgesColour), kColorPickerSetColor, 0, LPARAM(RGB(200, 40, 10)));
    ::SendMessageW(edges.m_hWnd, kColorPickerChanged, 0, LPARAM(RGB(200, 40, 10)));
    for (const CDIBPtr& source : {photo, quarter, flower})
    {
        SCOPED_TRACE(source->GetWidth());
        {
            CWindParams p = wind.CollectParams();
            CWind filter;
            EXPECT_TRUE(SameBytes(Render(wind, source), filter.Run(source, p), &why)) << why;
        }
        {
            CFurryEdgesParams p = fur.CollectParams();
            CFurryEdges filter;
            EXPECT_TRUE(SameBytes(Render(fur, source), filter.Run(source, p), &why)) << why;
        }
        {
            CColoredEdgesParams p = edges.CollectParams();
            EXPECT_EQ(p.Color, int(RGB(200, 40, 10)));
            CColoredEdges filter;
            EXPECT_TRUE(SameBytes(Render(edges, source), filter.Run(source, p), &why)) << why;
        }
    }
    // Each changes the picture.
    for (CTabFilterPage* page : Pages())
    {
        WCHAR name[kFilterNameLength] = {};
        page->GetFilterName(name, 0);
        EXPECT_FALSE(SameBytes(Render(*page, photo), photo, &why)) << win32::Utf16ToUtf8(name);
    }
}

TEST_F(TheEdgePanels, aSeedRendersTheSameTwiceAndAnotherSeedDifferently)
{
    std::string why;
    for (CEdgeKernelPage* page : {static_cast<CEdgeKernelPage*>(&wind), static_cast<CEdgeKernelPage*>(&fur)})
    {
        WCHAR name[kFilterNameLength] = {};
        page->GetFilterName(name, 0);
        SCOPED_TRACE(win32::Utf16ToUtf8(name));
        page->SetSeedText(u"12");
        const CDIBPtr first = Render(*page, photo);
        EXPECT_TRUE(SameBytes(Render(*page, photo), first, &why)) << why;
        page->SetSeedText(u"913");
        EXPECT_FALSE(SameBytes(Render(*page, photo), first, &why)) << "another seed, other streaks";
        page->SetSeedText(u"12");
        EXPECT_TRUE(SameBytes(Render(*page, photo), first, &why)) << why;
    }
}

TEST_F(TheEdgePanels, formTheArtisticGroupAndArePictured)
{
    const std::unique_ptr<IFilterBase> group = MakeFilterGroup(u"ARTISTIC", FilterGroupArguments{});
    auto* artistic = dynamic_cast<CArtisticGroup*>(group.get());
    ASSERT_NE(artistic, nullptr);
    ASSERT_EQ(artistic->GetPageCount(), 15);
    WCHAR title[kFilterNameLength] = {};
    artistic->GetTitle(title);
    EXPECT_EQ(std::u16string(title), u"Artistic");
    const UINT titles[3] = {kTextColoredEdgesTitle, kTextFurryEdgesTitle, kTextWindTitle};
    const int tabs[3] = {2, 4, 9}; // among the slider effects
    for (int i = 0; i < 3; ++i)
    {
        WCHAR name[kFilterNameLength] = {}, expected[kFilterNameLength] = {};
        artistic->GetPage(tabs[i])->GetFilterName(name, 0);
        LoadStringW(AfxGetResourceHandle(), titles[i], expected, kFilterNameLength);
        EXPECT_EQ(std::u16string(name), std::u16string(expected)) << i;
    }
    SavePage(wind, "wind");
    SavePage(fur, "furry");
    SavePage(edges, "coloured");
}
} // namespace edge_panels_test
