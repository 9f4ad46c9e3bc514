// The rotate group through the engine on goexif's camera photograph (djpeg's
// decode): quarter turns equal ImageMagick's -rotate and the flips its -flip
// and -flop, byte for byte; fine angles with the corners cropped leave no
// corner of the fill colour (and with them filled, the corners show it);
// the angle, straighten and apply tables; a line drawn with the tool; the
// pages' XML round trips; the presets.
#include "Panels2TestSupport.h"

#include "Products/Lumio/edit/tools/RotateAngleTool.h"

#include "Common/ui/ColorPicker.h"

#include <cmath>

namespace rotate_pages_test
{
namespace
{
using namespace panels2test;

// Drives the two pages of the rotate group and checks the pictures and settings that come out of
// them. The fixture decodes one photograph and starts the engine on it, then a test opens the
// group and sets a page by button clicks, by XML or by a line drawn with the tool. The result is
// read either from the viewer after the engine applies the page or straight from the page's own
// rendering. Applying adds a step to the viewer's history, so loops that apply must undo it and
// hand the photograph back to the engine before the next pass.
const std::string kCamera = kSamples + "has-lens-info.jpg";

class TheRotatePages : public EnginePanelsTest
{
protected:
    void SetUp() override
    {
        EnginePanelsTest::SetUp();
        photo = FromPpmCommand("djpeg '" + kCamera + "'");
        // A fatal failure here leaves SetUp before the engine is started on a null picture, and
        // GoogleTest then skips the test body.
        ASSERT_FALSE(photo.IsNull());
        Start(photo);
    }
    // Opens the group at a page (0 is the angle page, 1 the flip page) and returns the engine's
    // active filter cast to the group. A wrong or absent filter is a non-fatal failure and gives
    // null, so callers assert on the result before using it.
    CRotateDlg* OpenRotate(int page)
    {
        Open(u"ROTATE", page);
        auto* group = dynamic_cast<CRotateDlg*>(engine.GetActiveFilter());
        EXPECT_NE(group, nullptr);
        return group;
    }
    // Renders the whole source through the page itself, past the engine, so the viewer's picture
    // and history stay as they are. A failed render is recorded, but a null picture may still be
    // returned for the caller to check.
    CDIBPtr Render(CTabFilterPage& page, const CDIBPtr& source, int quality = kQualityApply)
    {
        CDIBPtr out;
        RenderOptions options;
        options.quality = quality;
        EXPECT_TRUE(page.RenderFilteredImage(source, &out, RECT{0, 0, source->GetWidth(), source->GetHeight()}, 1, 1,
                                             nullptr, nullptr, options));
        return out;
    }
    // Pixels of exactly this colour (24 bits).
    static int CountColour(const CDIBPtr& picture, COLORREF colour)
    {
        int n = 0;
        for (int y = 0; y < picture->GetHeight(); ++y)
        {
            const BYTE* row = picture->GetScanLine(y);
            // A pixel is three bytes in the order blue, green, red, and a match adds 1. Only exact
            // matches count: a pixel blended from the fill and the photograph is not found.
            for (int x = 0; x < picture->GetWidth(); ++x)
                n += row[3 * x] == GetBValue(colour) && row[3 * x + 1] == GetGValue(colour) &&
                     row[3 * x + 2] == GetRValue(colour);
        }
        return n;
    }

    CDIBPtr photo;
};

TEST_F(TheRotatePages, turnsByQuarterTurnsAsImageMagickRotatesThroughTheEngine)
{
    for (int turns : {1, 2, 3})
    {
        CRotateDlg* group = OpenRotate(0);
        ASSERT_NE(group, nullptr);
        CRotateAngleDlg& page = group->GetRotatePage();
        ASSERT_NE(page.m_hWnd, nullptr);
        EXPECT_FALSE(page.CanApply(0)) << "nothing to turn yet";
        ::SendMessageW(::GetDlgItem(page.m_hWnd, turns == 1 ? kRotateQuarter1 : turns == 2 ? kRotateQuarter2 : kRotateQuarter3),
                       BM_CLICK, 0, 0);
        EXPECT_EQ(page.GetQuarterTurns(), turns);
        // The depth is taken just before applying, so the check below proves that one apply makes
        // exactly one history step.
        const int depth = viewer.depth;
        engine.ApplyFilter(FALSE);
        win::test::PumpUntilIdle();
        ASSERT_EQ(viewer.depth, depth + 1);
        // The expected picture starts from the same djpeg decode as the photograph, so decoder
        // differences cannot show up. Multiples of 90 degrees only move pixels, which is why a
        // byte for byte comparison is possible.
        const CDIBPtr expected = FromPpmCommand("djpeg '" + kCamera + "' | /usr/bin/convert ppm:- -rotate " +
                                                std::to_string(turns * 90) + " ppm:-");
        std::string why;
        EXPECT_TRUE(SamePixels(viewer.Current(), expected, &why)) << turns * 90 << ": " << why;
        viewer.Undo();
        // Each expected picture is made from the unturned file, so the engine must have the
        // photograph as its source again before the next pass.
        engine.SetSource(photo, CDIBPtr());
    }
}

TEST_F(TheRotatePages, flipsAsImageMagicksFlipAndFlop)
{
    struct Case
    {
        bool vertical, horizontal;
        const char* options;
    };
    // The third case sets both flips at once, which together make a half turn.
    for (const Case& c : {Case{true, false, "-flip"}, Case{false, true, "-flop"}, Case{true, true, "-flip -flop"}})
    {
        CRotateDlg* group = OpenRotate(1);
        ASSERT_NE(group, nullptr);
        CFlipDlg& page = group->GetFlipPage();
        ASSERT_NE(page.m_hWnd, nullptr);
        EXPECT_FALSE(page.CanApply(0));
        if (c.vertical)
            ::SendMessageW(::GetDlgItem(page.m_hWnd, kFlipVertical), BM_CLICK, 0, 0);
        if (c.horizontal)
            ::SendMessageW(::GetDlgItem(page.m_hWnd, kFlipHorizontal), BM_CLICK, 0, 0);
        EXPECT_TRUE(page.CanApply(0));
        // Its XML passes xmllint and reads back into the page as it was.
        const std::u16string xml = Xml(page);
        EXPECT_TRUE(PassesXmllint(xml));
        // Clears both flips first, so the values read below can only come from the XML and not
        // from the clicks.
        page.SetFlips(false, false);
        Load(page, xml);
        EXPECT_EQ(page.IsVertical(), c.vertical);
        EXPECT_EQ(page.IsHorizontal(), c.horizontal);
        const int depth = viewer.depth;
        engine.ApplyFilter(FALSE);
        win::test::PumpUntilIdle();
        ASSERT_EQ(viewer.depth, depth + 1);
        const CDIBPtr expected =
            FromPpmCommand("djpeg '" + kCamera + "' | /usr/bin/convert ppm:- " + c.options + " ppm:-");
        std::string why;
        EXPECT_TRUE(SamePixels(viewer.Current(), expected, &why)) << c.options << ": " << why;
        viewer.Undo();
        engine.SetSource(photo, CDIBPtr());
    }
}

TEST_F(TheRotatePages, fineAnglesWithTheCornersCroppedLeaveNoCornerOfTheFillColour)
{
    CRotateDlg* group = OpenRotate(0);
    ASSERT_NE(group, nullptr);
    CRotateAngleDlg& page = group->GetRotatePage();
    // A colour the photograph does not hold.
    const COLORREF fill = RGB(255, 0, 255);
    // The counts below mean something only if the photograph has no pixel of the fill colour to
    // begin with.
    ASSERT_EQ(CountColour(photo, fill), 0);
    struct Case
    {
        double angle;
    };
    // The angles cover small turns both ways, angles near the first and third quarter turns (262.5
    // is 7.5 short of 270), and 44, close to the largest fine angle of 45.
    for (double angle : {3.0, 7.5, -12.0, 100.0, 262.5, 44.0})
    {
        for (int autoCrop : {1, 0})
        {
            CEITCCXMLParser doc;
            doc.CreateCommandDocument(u"AngleRotate");
            doc.SetFloat(u"Angle", angle);
            doc.SetInt(u"Color", int(fill));
            doc.SetInt(u"AutoCrop", autoCrop);
            CWideString text;
            doc.GetXML(text, nullptr);
            Load(page, text.GetText());
            EXPECT_TRUE(page.CanApply(0)) << angle;
            // Both qualities are rendered, because a preview that showed the fill where the
            // applied picture does not would mislead the user.
            for (int quality : {kQualityBasic, kQualityApply})
            {
                const CDIBPtr out = Render(page, photo, quality);
                ASSERT_FALSE(out.IsNull()) << angle;
                if (autoCrop)
                {
                    EXPECT_EQ(CountColour(out, fill), 0) << angle << " quality " << quality;
                    // Proportions of the turned picture, within a few pixels.
                    const bool across = std::fmod(std::fabs(angle) + 45.0, 180.0) > 90.0;
                    // An angle nearer to a quarter turn than to upright swaps the sides. For 100,
                    // 100 + 45 = 145 is over 90, so width to height is 102 / 205, about 0.50. For
                    // 262.5, 307.5 mod 180 = 127.5 also swaps. For 44, 89 does not, so the ratio
                    // stays about 2.01.
                    const double expected = across ? 102.0 / 205.0 : 205.0 / 102.0;
                    EXPECT_NEAR(double(out->GetWidth()) / out->GetHeight(), expected, 0.15) << angle;
                }
                else
                    EXPECT_GT(CountColour(out, fill), 4) << angle << ": the corners are filled";
            }
        }
    }
}

TEST_F(TheRotatePages, splitsAnglesStraightensAlongLinesAndAppliesOnlyATurn)
{
    struct Split
    {
        double angle;
        int turns;
        double fine;
        int slider;
    };
    // An angle becomes quarter turns plus a signed rest of at most 45 degrees: 350 is 10 short of
    // a full turn, so it gives 0 turns and -10. The halfway cases differ: 45 stays at 0 turns and
    // +45, while 135 goes on to 2 turns and -45.
    for (const Split& s : {Split{350, 0, -10, -100}, Split{365, 0, 5, 50}, Split{100, 1, 10, 100},
                           Split{45, 0, 45, 450}, Split{135, 2, -45, -450}, Split{270, 3, 0, 0},
                           Split{-30, 0, -30, -300}, Split{314.96, 3, 44.96, 450}})
    {
        const SplitAngle got = SplitRotateAngle(s.angle);
        EXPECT_EQ(got.quarterTurns, s.turns) << s.angle;
        EXPECT_NEAR(got.fineAngle, s.fine, 1e-9) << s.angle;
        // The slider counts tenths of a degree, rounded: 44.96 is 449.6 tenths and gives 450.
        EXPECT_EQ(FineAngleToSlider(got.fineAngle), s.slider) << s.angle;
    }
    struct Line
    {
        double c;
        int mode;
        double total;
    };
    // In mode 0 the total is 360 - c, so -5 gives 365, which the split above folds to a fine angle
    // of 5. In mode 1 it is 90 - c for 0, 80 and 90, but -80 gives 350 rather than 170, a turn of
    // -10 that does not put the picture upside down.
    for (const Line& l : {Line{-5, 0, 365}, Line{5, 0, 355}, Line{0, 1, 90}, Line{-80, 1, 350}, Line{80, 1, 10},
                          Line{90, 1, 0}})
        EXPECT_DOUBLE_EQ(StraightenAngle(l.c, l.mode), l.total) << l.c << " mode " << l.mode;

    CRotateDlg* group = OpenRotate(0);
    ASSERT_NE(group, nullptr);
    CRotateAngleDlg& page = group->GetRotatePage();
    EXPECT_FALSE(page.CanApply(0));
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(frame.m_hWnd, kFrameApply))) << "nothing to apply at the start";
    ::SendMessageW(::GetDlgItem(page.m_hWnd, kRotateShowGrid), BM_CLICK, 0, 0);
    win::test::PumpUntilIdle();
    // The engine asked once after the toggle (its apply button on); the next asking finds nothing.
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(frame.m_hWnd, kFrameApply))) << "the grid toggled: once";
    EXPECT_EQ(page.GetShowGrid(), 0);
    EXPECT_FALSE(page.CanApply(0));
    // Parameters of 350 degrees: quarter turns 0, fine -10 (slider -100).
    Load(page, u"<command><name>AngleRotate</name><parameters><float id=\"Angle\">350</float>"
               u"<int id=\"AutoCrop\">1</int></parameters></command>");
    EXPECT_EQ(page.GetQuarterTurns(), 0);
    EXPECT_DOUBLE_EQ(page.GetFineAngle(), -10.0);
    // The caption carries the direction in its words, so the number is formatted as 10.0 without
    // the minus sign.
    EXPECT_EQ(page.SliderCaption(), [] {
        WCHAR text[64];
        swprintf_s(text, 64, panelcolors::LoadPanelText(kTextFineAnticlockwise).c_str(), 10.0);
        return std::u16string(text);
    }());

    // A horizontal line drawn with the tool, rising to the right.
    ::SendMessageW(::GetDlgItem(page.m_hWnd, kRotateHorizontalLine), BM_CLICK, 0, 0);
    auto* tool = dynamic_cast<CRotateAngleTool*>(engine.GetTool());
    ASSERT_NE(tool, nullptr);
    EXPECT_TRUE(tool->IsActive());
    EXPECT_EQ(page.GetStraightenMode(), 0);
    // Window y grows downwards, so a line rising by 17 ends at 150 - 17 = 133.
    Drag(POINT{40, 150}, POINT{240, 150 - 17}, 6);
    // atan(-17 / 200) in degrees, negated: the picture turns by that much.
    const double c = std::atan(-17.0 / 200.0) * 180.0 / 3.14159265358979;
    EXPECT_EQ(page.GetQuarterTurns(), 0);
    // The slope gives c of about -4.86, so the total is 360 + 4.86 = 364.86, which splits into 0
    // quarter turns and a fine angle of 4.86. The tolerance is half a slider step.
    EXPECT_NEAR(page.GetFineAngle(), -c, 0.05);
    EXPECT_FALSE(tool->IsActive()) << "the tool stops drawing";
}

TEST_F(TheRotatePages, roundTripsTheirParametersAndOfferTheirPresets)
{
    CRotateDlg* group = OpenRotate(-1);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetPageCount(), 2);
    CRotateAngleDlg& rotate = group->GetRotatePage();
    Load(rotate, u"<command><name>AngleRotate</name><parameters><float id=\"Angle\">97.25</float>"
                 u"<int id=\"Color\">255</int><int id=\"AutoCrop\">0</int></parameters></command>");
    // The low byte of a COLORREF is red, so 255 is pure red.
    EXPECT_EQ(rotate.GetFillColor(), COLORREF(255));
    const std::u16string xml = Xml(rotate);
    EXPECT_TRUE(PassesXmllint(xml));
    // The page reports quarter turns and fine angle apart, but the XML must hold their sum: 90 +
    // 7.25.
    EXPECT_NE(xml.find(u"97.25"), std::u16string::npos) << win32::Utf16ToUtf8(xml);
    // Resets the page so that the second load has to restore each parameter that the text
    // comparison covers.
    rotate.Reset();
    Load(rotate, xml);
    EXPECT_EQ(Xml(rotate), xml);
    EXPECT_EQ(::SendDlgItemMessageW(rotate.m_hWnd, kRotateFillColour, kColorPickerGetColor, 0, 0), 255);

    CollectedPresets presets, flips;
    ASSERT_TRUE(rotate.GetDefaultPresets(&presets));
    ASSERT_EQ(presets.texts.size(), 3u);
    // The order of the presets is part of the check: entry 0 is one quarter turn, entry 2 is
    // three, each without a fine angle.
    for (size_t i = 0; i < 3; ++i)
    {
        Load(rotate, presets.texts[i]);
        EXPECT_EQ(rotate.GetQuarterTurns(), int(i) + 1);
        EXPECT_EQ(rotate.GetFineAngle(), 0.0);
    }
    CFlipDlg& flip = group->GetFlipPage();
    ASSERT_TRUE(flip.GetDefaultPresets(&flips));
    ASSERT_EQ(flips.texts.size(), 1u);
    Load(flip, flips.texts[0]);
    EXPECT_FALSE(flip.IsVertical());
    EXPECT_TRUE(flip.IsHorizontal());
    // The preset must match the page's own XML character for character, not just in meaning.
    EXPECT_EQ(Xml(flip), flips.texts[0]);
}

TEST_F(TheRotatePages, renderTheirPagesToPictures)
{
    const std::string dir = std::string(LUMIO_BINARY_DIR) + "/test-artifacts";
    edittest::Run("mkdir -p '" + dir + "'");
    CRotateDlg* group = OpenRotate(0);
    ASSERT_NE(group, nullptr);
    Load(group->GetRotatePage(), u"<command><name>AngleRotate</name><parameters><float id=\"Angle\">8</float>"
                                 u"<int id=\"AutoCrop\">1</int></parameters></command>");
    win::test::PumpUntilIdle();
    // Checks only that the picture could be written; what it shows is left to the eye.
    EXPECT_TRUE(win::test::SavePng(win::test::RenderWindow(host.m_hWnd), dir + "/panels2-rotate.png"));
    // The pointer is fetched again after reopening instead of relying on the group from the first
    // opening.
    group = OpenRotate(1);
    ASSERT_NE(group, nullptr);
    win::test::PumpUntilIdle();
    EXPECT_TRUE(win::test::SavePng(win::test::RenderWindow(host.m_hWnd), dir + "/panels2-flip.png"));
}
} // namespace
} // namespace rotate_pages_test
