// The red-eye group through the engine on goexif's camera photograph
// (djpeg's decode enlarged to 820 x 408, shown at 100 %) with three red
// pupils drawn by ImageMagick: a click on a pupil fits the tool's frame to it and applies
// one eye; every pixel outside the frame stays byte-equal and the red inside
// it falls; three eyes are taken back by one cancel and leave no redo; the
// page's XML round trip, its registry values as sqlite3 reads them, and the
// group's formats.
#include "Panels2TestSupport.h"

#include "Products/Lumio/edit/tools/RedeyeTool.h"

#include "Common/imaging/RedEye.h"

namespace red_eye_page_test
{
namespace
{
using namespace panels2test;

const std::string kCamera = kSamples + "has-lens-info.jpg";
struct Eye
{
    int cx, cy, r;
};
constexpr Eye kEyes[3] = {{60, 150, 12}, {150, 150, 12}, {240, 150, 12}};

class TheRedEyePage : public EnginePanelsTest
{
protected:
    void SetUp() override
    {
        EnginePanelsTest::SetUp();
        std::string draw;
        for (const Eye& e : kEyes)
            draw += " -fill 'rgb(200,30,30)' -draw 'circle " + std::to_string(e.cx) + "," + std::to_string(e.cy) + " " +
                    std::to_string(e.cx + e.r) + "," + std::to_string(e.cy) + "'";
        photo = FromPpmCommand("djpeg '" + kCamera + "' | /usr/bin/convert ppm:- -resize 400% " + draw + " ppm:-");
        ASSERT_FALSE(photo.IsNull());
        ASSERT_EQ(photo->GetWidth(), 820);
        Start(photo);
        Open(u"REDEYE");
        group = dynamic_cast<CRedEyeGroup*>(engine.GetActiveFilter());
        ASSERT_NE(group, nullptr);
        ASSERT_NE(page().m_hWnd, nullptr);
    }
    CRedeyeDlgManual& page() { return group->GetRedEyePage(); }
    void Click(POINT client)
    {
        POINT screen = client;
        ::ClientToScreen(view.m_hWnd, &screen);
        win::test::AdvanceClock(1000);
        win::test::MouseMove(screen);
        win::test::MouseDown(screen);
        win::test::MouseUp(screen);
        win::test::PumpUntilIdle();
    }
    // Runs the timers due until the viewer's history holds `depth` steps.
    bool WaitForDepth(int depth)
    {
        for (int i = 0; i < 200 && viewer.depth != depth; ++i)
        {
            win::test::AdvanceClock(10);
            win::test::PumpUntilIdle();
        }
        return viewer.depth == depth;
    }
    // The mean of red less the mean of green and blue over the pupil's disk.
    static double Redness(const CDIBPtr& p, const Eye& e)
    {
        double sum = 0;
        int n = 0;
        for (int y = e.cy - e.r; y <= e.cy + e.r; ++y)
        {
            const BYTE* row = p->GetScanLine(p->GetHeight() - 1 - y);
            for (int x = e.cx - e.r; x <= e.cx + e.r; ++x)
                if ((x - e.cx) * (x - e.cx) + (y - e.cy) * (y - e.cy) <= (e.r - 2) * (e.r - 2))
                    sum += row[3 * x + 2] - (row[3 * x] + row[3 * x + 1]) / 2.0, ++n;
        }
        return n ? sum / n : 0.0;
    }

    CDIBPtr photo;
    CRedEyeGroup* group = nullptr;
};

TEST_F(TheRedEyePage, correctsOnlyInsideTheFrameAndOneCancelTakesBackThreeEyes)
{
    win::test::UseTestClock();
    ASSERT_NE(page().GetRedeyeTool(), nullptr);
    EXPECT_EQ(page().GetUndoMark(), 0);
    CDIBPtr before = photo;
    for (int i = 0; i < 3; ++i)
    {
        const Eye& e = kEyes[i];
        SCOPED_TRACE(e.cx);
        Click(ClientOf(e.cx, e.cy));
        CRedeyeTool* tool = page().GetRedeyeTool();
        ASSERT_NE(tool, nullptr);
        const RECT mark = tool->GetMarkRect();
        ASSERT_TRUE(mark.left <= e.cx - e.r && mark.right >= e.cx + e.r && mark.top <= e.cy - e.r &&
                    mark.bottom >= e.cy + e.r)
            << "the frame fitted round the pupil: " << mark.left << "," << mark.top << "," << mark.right << ","
            << mark.bottom;
        EXPECT_TRUE(page().CanApply(0));
        if (viewer.depth == i)
            engine.ApplyFilter(TRUE);
        ASSERT_TRUE(WaitForDepth(i + 1));
        const CDIBPtr after = viewer.Current();
        ASSERT_EQ(after->GetWidth(), 820);
        // Outside the frame, byte for byte the picture before.
        for (int y = 0; y < 408; ++y)
        {
            const BYTE* a = before->GetScanLine(407 - y);
            const BYTE* b = after->GetScanLine(407 - y);
            for (int x = 0; x < 820; ++x)
            {
                if (x < mark.left || x >= mark.right || y < mark.top || y >= mark.bottom)
                {
                    ASSERT_EQ(std::memcmp(a + 3 * x, b + 3 * x, 3), 0) << x << "," << y;
                }
            }
        }
        EXPECT_GT(Redness(before, e), 120.0);
        EXPECT_LT(Redness(after, e), 30.0) << "the pupil no longer red";
        before = after;
    }
    ASSERT_EQ(viewer.depth, 3);
    // One cancel: every eye of this visit taken back, none left to redo.
    engine.CancelFilter(TRUE);
    win::test::PumpUntilIdle();
    EXPECT_EQ(viewer.undoToLevelCalls, 1);
    EXPECT_EQ(viewer.depth, 0);
    EXPECT_EQ(viewer.CanViewRedo(), 0);
    EXPECT_TRUE(viewer.history.empty());
}

TEST_F(TheRedEyePage, roundTripsItsParametersAndKeepsItsValuesInTheRegistry)
{
    const std::u16string xml = u"<command><name>Redeye</name><parameters><int id=\"Amount\">70</int>"
                               u"<int id=\"Color\">5</int><int id=\"ShowOutline\">1</int>"
                               u"<int id=\"CustomColor\">1193046</int></parameters></command>";
    const CPreset entry(CWideString(u"x"), CWideString(xml.c_str()));
    page().SetParameters(&entry, 0);
    EXPECT_EQ(page().GetAmount(), 70);
    EXPECT_EQ(page().GetColourIndex(), 5);
    EXPECT_EQ(page().GetCustomColour(), COLORREF(0x123456));
    std::u16string out;
    page().GetXMLParameterString(out);
    EXPECT_TRUE(PassesXmllint(out));
    EXPECT_NE(out.find(u"1193046"), std::u16string::npos) << "the custom colour goes on";
    CRedeyeDlgManual fresh;
    FilterInfo info;
    fresh.GetFilterInfo(&info, &engine);
    EXPECT_EQ(info.infoFlags, kRedEyeFlags);
    EXPECT_FALSE(fresh.HasPresetControls());
    // The page's values stored when its window goes.
    engine.CancelFilter(FALSE);
    win::test::PumpUntilIdle();
    EXPECT_EQ(Stored("Software\\Vor Systems\\Pixmend\\Version 1.0\\Red Eye"),
              "Amount|REG_DWORD|70\nColor|REG_DWORD|5\nCustomColor|REG_DWORD|1193046\nShowOutline|REG_DWORD|1\n");
}

TEST_F(TheRedEyePage, isOfferedForColourPicturesOnly)
{
    struct Case
    {
        int format;
        int pages;
    };
    for (const Case& c : {Case{40, 1}, Case{48, 1}, Case{72, 0}, Case{80, 0}})
    {
        CRedEyeGroup made(c.format);
        EXPECT_EQ(made.GetPageCount(), c.pages) << c.format;
    }
    // Without a tool nothing can be applied.
    panelstest::CRecordingFilterHost recording;
    CRedeyeDlgManual alone;
    FilterInfo info;
    alone.GetFilterInfo(&info, &recording);
    EXPECT_FALSE(alone.CanApply(0));
    const std::string dir = std::string(LUMIO_BINARY_DIR) + "/test-artifacts";
    edittest::Run("mkdir -p '" + dir + "'");
    Click(ClientOf(kEyes[0].cx, kEyes[0].cy));
    EXPECT_TRUE(win::test::SavePng(win::test::RenderWindow(host.m_hWnd), dir + "/panels2-redeye.png"));
}
} // namespace
} // namespace red_eye_page_test
