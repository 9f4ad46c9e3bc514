// The exposure group on the camera's photograph (goexif): the brightness
// page at 33 (+0.99 eV) and the automatic page's three modes equal the
// library's routines and the automatic colour filter run directly, at scale
// 1 and 1/4; the warning marks exactly the clipped pixels; each page's XML
// round-trips through a fresh page and passes xmllint; the built-in presets;
// the clip percentages; the group's pages by pixel format and tab and its
// defaults as one table; the other sections' classes.
#include "PanelsTestSupport.h"

#include "Products/Lumio/edit/panels/GroupDialogs.h"

#include "Common/imaging/ColourFilters.h"
#include "Common/imaging/FilterParams.h"
#include "Common/imaging/PixelFormatConversion.h"
#include "Common/imaging/Scale.h"
#include "Platform/win32/Utf.h"

#include <cmath>
#include <fstream>

namespace exposure_pages_test {
namespace
{
using namespace panelstest;

// A host whose histogram is counted from the picture asked about.
class CHistogramHost : public CRecordingFilterHost
{
public:
    // The count goes into the one member, so a returned pointer describes the last picture asked
    // about and the next call overwrites it. An empty picture or a failed count gives null.
    IP_Histogram* GetHistogram(CDIBPtr image) override
    {
        // The old counts go first, even when the call then returns null, so a refused picture does
        // not leave the previous one's counts in the member.
        histogram.Free();
        return !image.IsNull() && histogram.Calculate(image, nullptr, nullptr) ? &histogram : nullptr;
    }
    IP_Histogram histogram;
};

// Compares size and depth, then the rows from 0 upwards, and stops at the first difference. On
// false the reason is in why; on true why is left as it was.
bool SameBytes(const CDIBPtr& a, const CDIBPtr& b, std::string* why)
{
    // Two empty pictures count as different, so a render that failed on both sides cannot pass as
    // equal.
    if (a.IsNull() || b.IsNull())
        return *why = "an empty picture", false;
    // This must come before the loop: the row length and row count are taken from a alone and
    // would run past a smaller b.
    if (a->GetWidth() != b->GetWidth() || a->GetHeight() != b->GetHeight() || a->GetBitCount() != b->GetBitCount())
        return *why = "another size or depth", false;
    // Just the pixel bytes are compared, not the padding at a row's end: a 24-bit row of 5 pixels
    // compares 15 bytes although the row takes 16.
    for (int y = 0; y < a->GetHeight(); ++y)
        if (std::memcmp(a->GetScanLine(y), b->GetScanLine(y), size_t(a->GetWidth() * a->GetBitCount() / 8)) != 0)
            return *why = "row " + std::to_string(y) + " differs", false;
    return true;
}

// Opens both pages on one histogram host, with the photograph as the working picture and a
// quarter-size copy as a second source. The tests call the pages' methods directly and compare the
// resulting bytes or texts.
class TheExposurePages : public PanelsTest
{
protected:
    void SetUp() override
    {
        PanelsTest::SetUp();
        photo = edittest::LoadWithConvert(edittest::kLensInfo, folder);
        ASSERT_FALSE(photo.IsNull());
        // Width and height are divided as integers, so the quarter is rounded down to whole
        // pixels.
        quarter = IP_ScaleDIBCopy(photo, photo->GetWidth() / 4, photo->GetHeight() / 4, 5, nullptr, nullptr);
        ASSERT_FALSE(quarter.IsNull());
        filterHost.working = photo;
        FilterInfo info;
        // GetFilterInfo is what gives a page its filter host, so it runs before CreatePage. The
        // info it fills in is not looked at here.
        brightness.GetFilterInfo(&info, &filterHost);
        automatic.GetFilterInfo(&info, &filterHost);
        ASSERT_TRUE(brightness.CreatePage(&host));
        ASSERT_TRUE(automatic.CreatePage(&host));
    }
    void TearDown() override
    {
        // The pages' windows go before the base's TearDown because they were created inside its
        // host window.
        brightness.DestroyWindow();
        automatic.DestroyWindow();
        PanelsTest::TearDown();
    }
    // Renders the whole source through the page. A failed render is reported here, and the test
    // goes on with whatever is in the result; SameBytes then reports an empty one as a difference.
    CDIBPtr Render(CTabFilterPage& page, const CDIBPtr& source, const RenderOptions& options = {})
    {
        CDIBPtr out;
        const RECT whole{0, 0, source->GetWidth(), source->GetHeight()};
        // Both sources are passed with the same 1, 1, so the quarter is tested as a picture in its
        // own right.
        EXPECT_TRUE(page.RenderFilteredImage(source, &out, whole, 1, 1, nullptr, nullptr, options));
        return out;
    }
    static std::u16string Xml(CTabFilterPage& page)
    {
        std::u16string out;
        page.GetXMLParameterString(out);
        return out;
    }
    // The text is well-formed XML to xmllint.
    bool PassesXmllint(const std::u16string& xml)
    {
        const std::string file = folder + "/params.xml";
        // The stream is a temporary that ends with this statement, which writes out and closes the
        // file before xmllint opens it on the next line.
        std::ofstream(file) << win32::Utf16ToUtf8(xml);
        // Exit status 0 means well-formed. The tool's own messages are thrown away, so callers
        // print the text themselves when this fails. The quotes keep a folder name with spaces in
        // one piece.
        return edittest::Run("xmllint --noout '" + file + "' 2>/dev/null") == 0;
    }

    CDIBPtr photo, quarter;
    // Declared before the pages, so it is destroyed after them: they were given its address in
    // SetUp.
    CHistogramHost filterHost;
    CExposureBrightnessDlg brightness;
    CExposureAutoDlg automatic;
};

// The reference is a levels record built by hand from the slider values, which pins down how the
// page converts them as well as the pixels it produces.
TEST_F(TheExposurePages, renderBrightnessAt33AsTheLevelsFilterAtBothScales)
{
    brightness.SetSliders(33, 0, 0);
    // The comparison starts at the equals sign, so the label before it may be in any language. The
    // value is 33 * 3 / 100 = 0.99.
    EXPECT_EQ(brightness.BrightnessCaption().substr(brightness.BrightnessCaption().find(u'=')), u"= +0.99 eV");
    brightness.SetSliders(100, 0, 0);
    EXPECT_EQ(brightness.BrightnessCaption().substr(brightness.BrightnessCaption().find(u'=')), u"= +3.00 eV");
    struct Case
    {
        int b, c, f;
    };
    // The first case moves brightness alone, the second uses all three sliders, and the third goes
    // below zero on brightness and contrast.
    for (const Case& k : {Case{33, 0, 0}, Case{33, 20, 40}, Case{-50, -30, 0}})
        for (const CDIBPtr& source : {photo, quarter})
        {
            brightness.SetSliders(k.b, k.c, k.f);
            IP_LevelsRecord record;
            record.contrast = k.c;
            // The slider's 100 steps span three stops: 33 gives 0.99 and -50 gives -1.5.
            // Multiplying by 3.0 first keeps the division in floating point; 33 / 100 in integers
            // would be 0.
            record.exposure = k.b * 3.0 / 100.0;
            // Fill light goes in as a fraction, 40 becoming 0.4, while contrast above is passed as
            // the slider shows it.
            record.fill = k.f / 100.0;
            const CDIBPtr expected = IP_ApplyLevels(source, record, nullptr, nullptr);
            std::string why;
            EXPECT_TRUE(SameBytes(Render(brightness, source), expected, &why))
                << k.b << "/" << k.c << "/" << k.f << " at " << source->GetWidth() << ": " << why;
        }
}

// Three strengths, two sources and three modes make 18 comparisons, with the expected pictures
// computed outside the page.
TEST_F(TheExposurePages, renderTheThreeAutomaticModesAsTheRoutinesRunDirectly)
{
    // In the clip table tested further down, 20 and 51 lie on its straight lower part and 100 on
    // the steep upper part, so both parts reach the pixels.
    for (int strength : {20, 51, 100})
        for (const CDIBPtr& source : {photo, quarter})
        {
            automatic.SetStrength(strength);
            // The two library routines take this percentage, but the colour filter below takes the
            // strength divided by 100. At strength 20 that is 0.105 against 0.2, so the two must
            // not be swapped.
            const double clip = AutoExposureClipPercent(strength);
            IP_Histogram histogram;
            ASSERT_TRUE(histogram.Calculate(source, nullptr, nullptr));
            CAutoColorParams params;
            params.shadowClipPercent = params.highlightClipPercent = strength / 100.0;
            // The filter gets a pointer to the local histogram, which therefore has to stay alive
            // until Run has returned.
            params.histogram = &histogram;
            CAutoColor filter;
            // The three expected pictures are computed while this table is being built, before the
            // page renders anything for this source.
            const struct
            {
                int mode;
                CDIBPtr expected;
            } modes[] = {
                {kAutoModeLevels, IP_AutoLevelsWithHistogram(source, clip, clip, histogram, nullptr, nullptr)},
                {kAutoModeContrast, IP_AutoContrastWithHistogram(source, clip, clip, histogram, nullptr, nullptr)},
                {kAutoModeColor, filter.Run(source, params)},
            };
            for (const auto& m : modes)
            {
                // The strength was set once before the loop, so switching modes also has to leave
                // it alone for the bytes to match.
                automatic.SetMode(m.mode);
                std::string why;
                EXPECT_TRUE(SameBytes(Render(automatic, source), m.expected, &why))
                    << "mode " << m.mode << " strength " << strength << " at " << source->GetWidth() << ": " << why;
            }
        }
    // The two library modes differ from each other on this picture.
    automatic.SetMode(kAutoModeLevels);
    // The strength is still 100 from the loop's last round. If both modes gave the same bytes on
    // this picture, the comparisons above could not notice a page that ran one routine for both.
    const CDIBPtr levels = Render(automatic, photo);
    automatic.SetMode(kAutoModeContrast);
    std::string why;
    EXPECT_FALSE(SameBytes(Render(automatic, photo), levels, &why));
}

// Works out from the source and the unmarked result which pixels must be marked, then checks each
// pixel of the preview against that.
TEST_F(TheExposurePages, markExactlyTheClippedPixelsWhenTheWarningShows)
{
    brightness.SetSliders(100, 0, 0);
    // The record is taken from the page, since the conversion from sliders has its own test and
    // the marks are the subject here.
    const IP_LevelsRecord record = brightness.LevelsRecord(24);
    const CDIBPtr plain = IP_ApplyLevels(photo, record, nullptr, nullptr);
    brightness.ToggleWarning();
    // ToggleWarning flips the present state. Had the warning started switched on, the call would
    // have turned it off, and this stops the test before it compares the wrong picture.
    ASSERT_TRUE(brightness.HasWarning());
    const CDIBPtr marked = Render(brightness, photo, RenderOptions{.isPreview = 1});
    ASSERT_FALSE(marked.IsNull());
    int high = 0, low = 0;
    for (int y = 0; y < photo->GetHeight(); ++y)
        for (int x = 0; x < photo->GetWidth(); ++x)
        {
            // Three bytes to a pixel, in the order blue, green, red; that is why index 2 is the
            // red channel in the checks below.
            const BYTE* s = photo->GetScanLine(y) + 3 * x;
            const BYTE* p = plain->GetScanLine(y) + 3 * x;
            const BYTE* m = marked->GetScanLine(y) + 3 * x;
            bool clippedHigh = false, clippedLow = false;
            for (int c = 0; c < 3; ++c)
            {
                // A channel is clipped when the filter pushed it to the end: 200 becoming 255
                // counts, but 255 staying 255 does not. One such channel is enough to mark the
                // pixel.
                clippedHigh = clippedHigh || (p[c] == 255 && s[c] < 255);
                clippedLow = clippedLow || (p[c] == 0 && s[c] > 0);
            }
            // High is asked first, so a pixel with one channel clipped at the top and another at
            // the bottom must be red, not green.
            if (clippedHigh)
            {
                ++high;
                // ASSERT ends the test at the first wrong pixel and names its place, where EXPECT
                // could report one failure per pixel.
                ASSERT_TRUE(m[2] == 255 && m[1] == 0 && m[0] == 0) << x << "," << y << " pure red";
            }
            else if (clippedLow)
            {
                ++low;
                ASSERT_TRUE(m[2] == 0 && m[1] == 255 && m[0] == 0) << x << "," << y << " pure green";
            }
            else
                ASSERT_TRUE(std::memcmp(m, p, 3) == 0) << x << "," << y << " unmarked";
        }
    // Without a red pixel the loop would hardly have tested the marking, so at least one is
    // required. Nothing is asked of the low count, because brightening need not push a channel
    // down to 0.
    EXPECT_GT(high, 0) << "three stops brighter clips the highlights";
    // Held E flips the toggle (no marks); the applied result never has them.
    std::string why;
    // The warning is still switched on for this render and the next, so it is the render options
    // alone that take the marks away.
    EXPECT_TRUE(SameBytes(Render(brightness, photo, RenderOptions{.isPreview = 1, .renderOption = 1}), plain, &why));
    EXPECT_TRUE(SameBytes(Render(brightness, photo, RenderOptions{.quality = kQualityApply}), plain, &why));
    // The toggle is kept in the registry as a DWORD. The whole text is compared, so a further
    // value listed under this key would fail too.
    EXPECT_EQ(Stored("Software\\Vor Systems\\Pixmend\\Version 1.0"), "ExposureWarningState|REG_DWORD|1\n");
}

// Writes each page's settings to text, reads them into a new page of the same class and asks that
// page to write them again.
TEST_F(TheExposurePages, roundTripTheirParameterTextThroughAFreshPage)
{
    // Three different values, one of them negative, none 0: swapped ids, a lost sign or a value
    // that was not read would change the second text.
    brightness.SetSliders(33, -12, 45);
    brightness.ToggleWarning();
    automatic.SetStrength(64);
    automatic.SetMode(kAutoModeColor);
    // The casts give both pointers one type, which the braced list needs for the loop.
    for (CTabFilterPage* page : {static_cast<CTabFilterPage*>(&brightness), static_cast<CTabFilterPage*>(&automatic)})
    {
        const std::u16string written = Xml(*page);
        EXPECT_TRUE(PassesXmllint(written)) << win32::Utf16ToUtf8(written);
        std::unique_ptr<CTabFilterPage> fresh;
        if (page == &brightness)
            fresh = std::make_unique<CExposureBrightnessDlg>();
        else
            fresh = std::make_unique<CExposureAutoDlg>();
        FilterInfo info;
        fresh->GetFilterInfo(&info, &filterHost);
        ASSERT_TRUE(fresh->CreatePage(&host));
        // The preset's name is a filler; the comparison below uses the parameter text alone.
        const CPreset entry(CWideString(u"x"), CWideString(written.c_str()));
        fresh->SetParameters(&entry, 0);
        // Comparing texts covers each value the text carries, without naming the sliders one by
        // one. A setting the page does not write would not show up here.
        EXPECT_EQ(Xml(*fresh), written);
        // The window is closed while its object still exists; the unique_ptr deletes the page at
        // the end of this round.
        fresh->DestroyWindow();
    }
    // A round trip would also succeed if writer and reader changed a name together. These two
    // lines hold the wording itself, which presets saved earlier depend on.
    EXPECT_NE(Xml(brightness).find(u"<name>ExposureBrightness</name>"), std::u16string::npos);
    // The automatic page stores its mode under the id Levels, and 2 stands for the colour mode set
    // above.
    EXPECT_NE(Xml(automatic).find(u"<int id=\"Levels\">2</int>"), std::u16string::npos);
}

TEST_F(TheExposurePages, offerTheirBuiltInPresetsAndReadAbsentIdsAsZero)
{
    brightness.LoadPresets(u"Brightness Test");
    ASSERT_TRUE(brightness.LoadDefaultPresets());
    CPresetControlsDialog& strip = brightness.GetPresetStrip();
    // This has to stop the test on a wrong count, since entries 0 and 1 are used right after it.
    ASSERT_EQ(strip.GetCount(), 2);
    strip.ChooseEntry(0);
    EXPECT_EQ(std::tuple(brightness.GetBrightness(), brightness.GetContrast(), brightness.GetFillLight()),
              std::tuple(25, 0, 50));
    strip.ChooseEntry(1);
    // Fill light was 50 after the first entry and must be 0 now, so choosing an entry replaces all
    // three values and leaves nothing of the previous one.
    EXPECT_EQ(std::tuple(brightness.GetBrightness(), brightness.GetContrast(), brightness.GetFillLight()),
              std::tuple(0, 25, 0));
    // The name is compared with the loaded panel text, not with a literal, so the test does not
    // depend on the language.
    EXPECT_EQ(std::u16string(strip.GetEntry(0)->GetName().GetText()), panelcolors::LoadPanelText(kTextPresetFillLight));
    automatic.LoadPresets(u"Automatic Test");
    automatic.LoadDefaultPresets();
    ASSERT_EQ(automatic.GetPresetStrip().GetCount(), 1);
    automatic.GetPresetStrip().ChooseEntry(0);
    EXPECT_EQ(automatic.GetStrength(), 40);
    EXPECT_EQ(automatic.GetMode(), kAutoModeContrast);
    // A preset without "FillLight" sets fill light to 0.
    brightness.SetSliders(10, 10, 70);
    // Contrast is missing from this text as well. Both sliders were moved away from 0 just before,
    // so the zeros expected below come from reading the preset: 10, 10, 70 becomes 5, 0, 0.
    const CPreset without(CWideString(u"x"),
                          CWideString(u"<?xml version=\"1.0\"?><command><name>ExposureBrightness</name><parameters>"
                                      u"<int id=\"Brightness\">5</int></parameters></command>"));
    brightness.SetParameters(&without, 0);
    EXPECT_EQ(std::tuple(brightness.GetBrightness(), brightness.GetContrast(), brightness.GetFillLight()),
              std::tuple(5, 0, 0));
    // Brightness is still 5 here, and one slider away from 0 is enough to make the page
    // applicable.
    EXPECT_TRUE(brightness.CanApply(0));
    brightness.OnUndoRedo();
    EXPECT_FALSE(brightness.CanApply(0)) << "every slider back at 0";
}

// The automatic values come out of a render, so before the first one the button has nothing to
// apply.
TEST_F(TheExposurePages, enableTheAutoButtonOnlyAfterTheFirstRender)
{
    EXPECT_FALSE(brightness.IsAutoEnabled());
    // The picture is dropped; the render is wanted for the values it leaves in the page.
    Render(brightness, photo);
    EXPECT_TRUE(brightness.IsAutoEnabled());
    EXPECT_GE(brightness.GetAutoContrast(), 0);
    brightness.ApplyAutomatic();
    // Stops are turned back into slider steps, the reverse of slider * 3 / 100. The cast cuts the
    // fraction off: 0.5 eV is 16.67 steps and gives 16.
    EXPECT_EQ(brightness.GetBrightness(), int(brightness.GetAutoExposure() * 100 / 3));
    EXPECT_EQ(brightness.GetContrast(), brightness.GetAutoContrast());
}

// The rows up to 51 fit 0.005 * strength + 0.005, for example 0.105 at 20 and 0.26 at 51. Above
// that the curve is steeper: the same line would give 0.38 at 75, where the table has 0.8426.
TEST(TheAutomaticPage, clipsByTheStrengthAsTheTableSays)
{
    const struct
    {
        int strength;
        double percent;
    } table[] = {{1, 0.01}, {20, 0.105}, {40, 0.205}, {51, 0.26}, {75, 0.8426}, {100, 2.1808}};
    for (const auto& row : table)
        EXPECT_NEAR(AutoExposureClipPercent(row.strength), row.percent, 0.0001) << row.strength;
}

// Adds nothing to the fixture but a name for the test. The photograph comes from the base; the
// grey page and its host are made in the test itself.
class AGreyPicture : public TheExposurePages
{
};

TEST_F(AGreyPicture, disablesTheColourModeButKeepsAPresetsColourModeAndHidesTheWarning)
{
    // Format number 72 gives the 8-bit grey picture. The group's table further down uses the same
    // number.
    const CDIBPtr grey = IP_ConvertDIB(photo, 72, nullptr, nullptr, nullptr, 0);
    ASSERT_FALSE(grey.IsNull());
    CHistogramHost greyHost;
    // The picture is in place before the page meets the host, since the page decides from it
    // whether the colour mode is enabled. A later change has to be announced, as at the end of
    // this test.
    greyHost.working = grey;
    CExposureAutoDlg page;
    FilterInfo info;
    page.GetFilterInfo(&info, &greyHost);
    ASSERT_TRUE(page.CreatePage(&host));
    EXPECT_FALSE(page.IsColorModeEnabled());
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(page.m_hWnd, kWarningToggle)));
    const CPreset colour(CWideString(u"x"),
                         CWideString(u"<?xml version=\"1.0\"?><command><name>ExposureAuto</name><parameters>"
                                     u"<int id=\"Strength\">30</int><int id=\"Levels\">2</int></parameters></command>"));
    page.SetParameters(&colour, 0);
    // The button is disabled, yet the preset's mode is kept, so loading a colour preset on a grey
    // picture does not quietly turn it into another mode.
    EXPECT_EQ(page.GetMode(), kAutoModeColor);
    // 8-bit grey pictures: the library's modes without a histogram or overlay.
    page.SetMode(kAutoModeLevels);
    // With the warning toggled and a preview asked for below, an overlay drawn on a grey picture
    // would show up as differing bytes.
    page.ToggleWarning();
    CDIBPtr out;
    const RECT whole{0, 0, grey->GetWidth(), grey->GetHeight()};
    ASSERT_TRUE(page.RenderFilteredImage(grey, &out, whole, 1, 1, nullptr, nullptr, RenderOptions{.isPreview = 1}));
    // 30 is the strength from the preset loaded above, so this also checks that SetMode left it in
    // place.
    const double clip = AutoExposureClipPercent(30);
    std::string why;
    EXPECT_TRUE(SameBytes(out, IP_AutoLevels(grey, clip, clip, nullptr, nullptr), &why)) << why;
    // A colour picture enables the mode again when the source changes.
    greyHost.working = photo;
    // Changing the host's picture alone does not tell the page anything; this call makes it look
    // again.
    page.OnSourceImageChanged();
    EXPECT_TRUE(page.IsColorModeEnabled());
    page.DestroyWindow();
}

// ---- the group ----

class TheExposureGroup : public PanelsTest
{
};

// Builds a new group for each row and compares the page names in order, so a page in the wrong
// place fails as much as a missing one.
TEST_F(TheExposureGroup, offersItsPagesByPixelFormatAndTab)
{
    const std::u16string b = panelcolors::LoadPanelText(kTextBrightnessPage),
                         a = panelcolors::LoadPanelText(kTextAutoExposurePage),
                         l = panelcolors::LoadPanelText(kTextLevelsPage), c = panelcolors::LoadPanelText(kTextCurvesPage);
    // Tab -1 asks for every page the format allows. A tab number is not a position: levels is
    // second in the full list but has tab 2, and the automatic page is third with tab 0. Format 80
    // has curves alone, so its tabs 1 and 2 give an empty group.
    const struct
    {
        int format, tab;
        std::vector<std::u16string> pages;
    } table[] = {
        {40, -1, {b, l, a, c}}, {48, -1, {b, l, a, c}}, {72, -1, {b, l, a, c}}, {80, -1, {c}},
        {40, 1, {b}},           {40, 0, {a}},           {40, 2, {l}},           {80, 1, {}},
        {40, 3, {c}},           {80, 3, {c}},           {80, 2, {}},
    };
    for (const auto& row : table)
    {
        CExposureDlg group(row.format, row.tab);
        std::vector<std::u16string> names;
        for (int i = 0; i < group.GetPageCount(); ++i)
        {
            // Cleared to zeros for each page, so no characters of the previous name can remain
            // behind a shorter one.
            WCHAR name[kFilterNameLength] = {};
            group.GetPage(i)->GetFilterName(name, 0);
            names.push_back(name);
        }
        EXPECT_EQ(names, row.pages) << row.format << " tab " << row.tab;
        std::u16string groupName;
        group.GetName(groupName);
        EXPECT_EQ(groupName, u"Exposure");
    }
}

TEST_F(TheExposureGroup, answersTheSheetsDefaults)
{
    CExposureDlg group(40, -1);
    CRecordingFilterHost filterHost;
    FilterInfo info;
    EXPECT_EQ(group.GetFilterInfo(&info, &filterHost), 1);
    // Has to come before the table, whose answers are fetched while it is being built.
    // WantsEffectsBrowser hands back the number itself, 5, and not just 1 for true.
    group.SetPageFlag(5);
    const struct
    {
        const char* what;
        // One wide type takes the flags, counts and yes-or-no answers alike, so a single loop can
        // compare them.
        long long answer, expected;
    } table[] = {
        {"flags", info.infoFlags, 6},
        {"flags2", info.renderFlags, 7},
        {"GetPageCount", group.GetPageCount(), 4},
        {"GetPreferredZoomStep", group.GetPreferredZoomStep(), 999999},
        {"GetDefaultPreviewZoom", group.GetDefaultPreviewZoom(), 999999},
        {"GetDefaultPreviewBarState", group.GetDefaultPreviewBarState(), 0},
        {"UsesOwnUndo", group.UsesOwnUndo(), 0},
        {"WantsEffectsBrowser after SetPageFlag(5)", group.WantsEffectsBrowser(), 5},
        {"IsGroupEnabled", group.IsGroupEnabled(), 1},
        {"NeedsHistogram", group.NeedsHistogram(), 0},
        {"GetOpenOption", group.GetOpenOption(), 0},
        {"GetRenderMode", group.GetRenderMode(), kRenderModeNormal},
    };
    for (const auto& row : table)
        EXPECT_EQ(row.answer, row.expected) << row.what;
    EXPECT_EQ(std::u16string(info.title), u"Exposure");
    // Set once on the group, the choice must reach the four pages, which are asked one by one.
    group.SetSchemeColors(FALSE);
    EXPECT_FALSE(group.GetBrightnessPage().UsesSchemeColors());
    EXPECT_FALSE(group.GetAutoPage().UsesSchemeColors());
    EXPECT_FALSE(group.GetLevelsPage().UsesSchemeColors());
    EXPECT_FALSE(group.GetCurvesPage().UsesSchemeColors());
}

// Makes a group from each section word through the factory and compares its name and four answers
// with the table.
TEST_F(TheExposureGroup, standsBesideTheOtherSectionsClasses)
{
    const FilterGroupArguments rgb{.pixelFormat = 40, .page = -1};
    const struct
    {
        const char16_t* section;
        const char16_t* name;
        int zoom, bar, histogram, ownUndo;
    } table[] = {
        {u"COLOR", u"Color", 999999, 0, 1, 0},       {u"SELECTIONS", u"Selections", 999999, 0, 1, 1},
        {u"SHARPNESS", u"Sharpness", 17, 1, 0, 0},   {u"NOISE", u"Noise", 17, 1, 0, 0},
        {u"LCE", u"LCE", 999999, 0, 1, 0},           {u"HEALING_BRUSH", u"DrawingTool", 999999, 0, 0, 1},
        {u"ROTATE", u"Rotate/Flip", 999999, 0, 0, 0}, {u"BUBBLETEXT", u"Add Text", 999999, 0, 0, 0},
        {u"REDEYE", u"Red Eye", 999999, 0, 0, 0},    {u"DEVELOP", u"Develop", 999999, 0, 0, 0},
    };
    for (const auto& row : table)
    {
        const std::unique_ptr<IFilterBase> group = MakeFilterGroup(row.section, rgb);
        // Stops here on a null group, because the next lines call through the pointer.
        ASSERT_NE(group, nullptr);
        std::u16string name;
        group->GetName(name);
        EXPECT_EQ(name, row.name);
        // The message shows the first three characters of the section, narrowed to plain chars.
        // That works because the words are ASCII and the shortest, LCE, has exactly three.
        EXPECT_EQ(group->GetDefaultPreviewZoom(), row.zoom) << std::string(row.section, row.section + 3);
        EXPECT_EQ(group->GetDefaultPreviewBarState(), row.bar);
        EXPECT_EQ(group->NeedsHistogram(), row.histogram);
        EXPECT_EQ(group->UsesOwnUndo(), row.ownUndo);
    }
    EXPECT_EQ(MakeFilterGroup(u"color", rgb), nullptr) << "the words are compared with their case";
    CRecordingFilterHost filterHost;
    FilterInfo info;
    MakeFilterGroup(u"REDEYE", rgb)->GetFilterInfo(&info, &filterHost);
    // The 6 is the same value the exposure group answers; this section adds two more bits, which
    // makes 0x1806.
    EXPECT_EQ(info.infoFlags, 6u | 0x800 | 0x1000);
    // Starts again from an empty record, so nothing the previous group filled in can pass as an
    // answer of the next.
    info = FilterInfo();
    MakeFilterGroup(u"DEVELOP", rgb)->GetFilterInfo(&info, &filterHost);
    EXPECT_EQ(std::tuple(info.infoFlags, info.renderFlags, std::u16string(info.title)),
              std::tuple(0x6000u, 199u, std::u16string(u"Develop")));
}

TEST_F(TheExposureGroup, seesTheColourTemperatureSwitchOnlyWhileTheValueExists)
{
    // A new group is built for each question, so the answer cannot be left over from before the
    // registry value was written.
    EXPECT_FALSE(CColorDlg(40, -1).HasColourTemperatureSwitch());
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kEasterEggKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // The content is arbitrary: it is the value's presence that switches the answer, not its type
    // or bytes.
    const BYTE any[1] = {7};
    RegSetValueExW(key, kEasterEggValue, 0, REG_BINARY, any, 1);
    RegCloseKey(key);
    EXPECT_TRUE(CColorDlg(40, -1).HasColourTemperatureSwitch());
    // Tab 4 and the full group, -1, both have the switch once the value exists; tab 3 below does
    // not.
    EXPECT_TRUE(CColorDlg(40, 4).HasColourTemperatureSwitch());
    EXPECT_FALSE(CColorDlg(40, 3).HasColourTemperatureSwitch()) << "another tab asked for";
}
} // namespace
} // namespace exposure_pages_test
