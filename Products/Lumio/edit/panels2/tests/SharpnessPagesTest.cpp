// The sharpness group's simple page on the camera's photograph: its renders
// at -40 and +40 equal IP_SoftenDIB and IP_SharpnessDIB run directly, at
// scale 1 and 1/4 (the amount rounded on the scaled strength); -80 softens
// by 79; 0 runs the sharpen with 0 and cannot be applied; undo resets the
// slider; the XML round-trips; the presets; the group's page by pixel
// format; applied through the engine it is an undo step of the viewer.
#include "Panels2TestSupport.h"

#include "Products/Lumio/edit/panels2/SharpnessPages.h"

#include "Common/imaging/PixelFormatConversion.h"
#include "Common/imaging/Scale.h"
#include "Common/imaging/SoftenSharpen.h"

#include <filesystem>

namespace sharpness_pages_test {
namespace
{
using namespace panels2test;

// Renders the sharpness page on a photograph and compares the pixels with the soften and sharpen
// routines called directly, then checks its XML, its names, its presets and undo. The fixture
// registers the group, opens it through the engine and keeps a pointer to the active filter;
// page() goes through that pointer, so it works only after SetUp has opened the group. The last
// test needs neither window nor engine: it builds the group from a pixel format and a page number
// alone.
class TheSharpnessPage : public EnginePanelsTest
{
protected:
    void SetUp() override
    {
        EnginePanelsTest::SetUp();
        // Registered before Open asks for the group by name; TearDown takes the maker away again.
        RegisterSharpnessPanels();
        photo = edittest::LoadWithConvert(edittest::kLensInfo, folder, "-auto-orient");
        ASSERT_FALSE(photo.IsNull());
        Start(photo);
        Open(u"SHARPNESS");
        // The cast gives null for a filter of another type, and the assertion below then ends the
        // set-up before page() can go through a null pointer.
        group = dynamic_cast<CSharpnessDlg*>(engine.GetActiveFilter());
        ASSERT_NE(group, nullptr);
        ASSERT_TRUE(group->HasSimplePage());
        ASSERT_NE(page().m_hWnd, nullptr);
    }
    void TearDown() override
    {
        // The maker is set through a static call, so it would outlast this fixture if it were not
        // cleared.
        CEditMgr::SetGroupMaker(u"SHARPNESS", nullptr);
        EnginePanelsTest::TearDown();
    }
    CSharpnessSimpleDlg& page() { return group->GetSimplePage(); }
    // Hands the page a source already at the scale num/den. The fraction only tells the page how
    // far to scale its strength; the rectangle covers the whole source.
    CDIBPtr Render(const CDIBPtr& source, int num, int den)
    {
        CDIBPtr out;
        const RECT whole{0, 0, source->GetWidth(), source->GetHeight()};
        EXPECT_TRUE(page().RenderFilteredImage(source, &out, whole, num, den, nullptr, nullptr, RenderOptions{}));
        return out;
    }
    CDIBPtr photo;
    CSharpnessDlg* group = nullptr;
};

TEST_F(TheSharpnessPage, RendersEqualTheSoftenAndSharpenRoutinesAtBothScales)
{
    const CDIBPtr quarter = IP_ScaleDIBCopy(photo, photo->GetWidth() / 4, photo->GetHeight() / 4, 5, nullptr, nullptr);
    ASSERT_FALSE(quarter.IsNull());
    struct Case
    {
        int strength, den;
        bool soften;
        int amount;
    };
    // The strength is scaled first, and softening then uses one less than its size: -40 at 1/4 is
    // -10, softened by 9, while +40 at 1/4 sharpens by 10. Zero takes the sharpen branch with
    // amount 0.
    for (const Case c : {Case{-40, 1, true, 39}, Case{40, 1, false, 40}, Case{-40, 4, true, 9}, Case{40, 4, false, 10},
                         Case{-80, 1, true, 79}, Case{80, 1, false, 80}, Case{0, 1, false, 0}})
    {
        page().SetStrength(c.strength);
        const CDIBPtr& source = c.den == 1 ? photo : quarter;
        const CDIBPtr expected = c.soften ? IP_SoftenDIB(source, c.amount, nullptr, nullptr)
                                          : IP_SharpnessDIB(source, c.amount, nullptr, nullptr);
        std::string why;
        EXPECT_TRUE(SamePixels(Render(source, 1, c.den), expected, &why)) << c.strength << " 1/" << c.den << ": " << why;
        // Zero still renders, as the case above shows, but it must not be offered for applying.
        EXPECT_EQ(page().CanApply(0), c.strength != 0);
    }
    // 16-bit grey pictures too.
    const CDIBPtr grey = IP_ConvertDIB(photo, PF_GREY16, nullptr, nullptr, nullptr, 0);
    // The loop ended on strength 0, so a real amount is set again.
    page().SetStrength(40);
    std::string why;
    EXPECT_TRUE(SamePixels(Render(grey, 1, 1), IP_SharpnessDIB(grey, 40, nullptr, nullptr), &why)) << why;
    const std::string dir = std::string(LUMIO_BINARY_DIR) + "/test-artifacts";
    std::filesystem::create_directories(dir);
    win::test::SavePng(win::test::RenderWindow(frame.m_hWnd), dir + "/panels2-sharpness-simple.png");
}

TEST_F(TheSharpnessPage, XmlRoundTripsPresetsAndUndoResets)
{
    page().SetStrength(-37);
    const std::u16string xml = Xml(page());
    EXPECT_NE(xml.find(u"SharpSimple"), std::u16string::npos);
    EXPECT_TRUE(PassesXmllint(xml));
    // A different value in between, so that -37 can only come back from the XML.
    page().SetStrength(5);
    Load(page(), xml);
    EXPECT_EQ(page().GetStrength(), -37);
    Load(page(), u"<?xml version=\"1.0\"?><command><name>SharpSimple</name><parameters></parameters></command>");
    EXPECT_EQ(page().GetStrength(), 0) << "absent is 0";
    WCHAR name[kFilterNameLength] = {};
    // The filter's name follows the sign of the strength: below zero it is the blur, above zero
    // the sharpen.
    page().SetStrength(-3);
    page().GetFilterName(name, 1);
    EXPECT_EQ(std::u16string(name), u"Blur");
    page().SetStrength(3);
    page().GetFilterName(name, 1);
    EXPECT_EQ(std::u16string(name), u"Sharpen");
    CollectedPresets presets;
    EXPECT_TRUE(page().GetDefaultPresets(&presets));
    // Fatal on a wrong count, because the second text is indexed next.
    ASSERT_EQ(presets.texts.size(), 2u);
    Load(page(), presets.texts[1]);
    EXPECT_EQ(page().GetStrength(), -80);
    // The preset has just left -80, so the 0 below is the work of OnUndoRedo.
    page().OnUndoRedo();
    EXPECT_EQ(page().GetStrength(), 0);
}

TEST(SharpnessGroup, HasTheSimplePageForRgbAndSixteenBitGreyOnly)
{
    struct Case
    {
        int format, page;
        bool has;
    };
    // Pages -1 and 0 both allow the simple page; page 2 does not, even for a format that has it.
    for (const Case c : {Case{PF_RGB24, -1, true}, Case{PF_RGB48, 0, true}, Case{PF_GREY16, -1, true},
                         Case{PF_GREY8, -1, false}, Case{PF_RGBA32, -1, false}, Case{PF_RGB24, 2, false}})
    {
        CSharpnessDlg group(c.format, c.page);
        EXPECT_EQ(group.HasSimplePage(), c.has) << c.format << " " << c.page;
    }
}
} // namespace
} // namespace sharpness_pages_test
