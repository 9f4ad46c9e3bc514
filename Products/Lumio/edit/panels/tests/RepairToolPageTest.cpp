// The healing brush's page: the brush width and feather radius it writes
// into the viewer's drawing-tool settings (20 and 20 % give 4 pixels, 1 and
// 99 % give 0), the radios choosing the repair or clone brush, reset, the
// view's animated outline kept off while it is open, its XML round trip
// (a preset's "Healing" 0 checks cloning but keeps the brush in use), and
// the group's page by pixel format.
#include "PanelsTestSupport.h"

#include "Products/Lumio/edit/panels/BrushGroups.h"
#include "Products/Lumio/edit/panels/RepairToolPage.h"
#include "Products/Lumio/edit/tests/EditEngineSupport.h"

#include "Platform/win32/Utf.h"

#include <filesystem>
#include <fstream>

namespace repair_tool_page_test {
namespace
{
using namespace panelstest;

// The viewer as the page sees it: the settings record, the brush chosen.
class CBrushApp : public edittest::CRecordingHost
{
public:
    // Holds the kind from each SelectTool call in call order, so a test can compare the whole
    // sequence and notice an unwanted switch.
    std::vector<int> tools;
    int cursorUpdates = 0;
    void SelectTool(int kind, int, UINT) override { tools.push_back(kind); }
    void UpdateToolCursor() override { ++cursorUpdates; }
};

class CBrushHost : public CRecordingFilterHost
{
public:
    // The page gets to the viewer's settings through this call. The pointer is not owned and stays
    // null until a test sets it.
    IHostAppCB* GetHost() override { return app; }
    IHostAppCB* app = nullptr;
};

class TheRepairToolPage : public PanelsTest
{
protected:
    void SetUp() override
    {
        PanelsTest::SetUp();
        // Opening the page already writes the brush into the viewer's settings, so the viewer has
        // to be in place before the page is set up and created.
        filterHost.app = &app;
        FilterInfo info;
        ASSERT_TRUE(page.GetFilterInfo(&info, &filterHost));
        EXPECT_EQ(info.infoFlags, kRepairFlags);
        EXPECT_EQ(info.renderFlags, kRepairRenderFlags);
        ASSERT_TRUE(page.CreatePage(&host));
        page.ShowWindow(SW_SHOW);
        win::test::PumpUntilIdle();
    }
    void TearDown() override
    {
        page.DestroyWindow();
        PanelsTest::TearDown();
    }
    // A BN_CLICKED message alone does not move the check mark, so both radios are set first, one
    // on and one off, and then the page is told as if the user had clicked. Only the two radio
    // identifiers make sense here; any other would clear both.
    void Click(UINT id)
    {
        ::CheckDlgButton(page.m_hWnd, kRepairHealing, id == kRepairHealing ? BST_CHECKED : BST_UNCHECKED);
        ::CheckDlgButton(page.m_hWnd, kRepairCloning, id == kRepairCloning ? BST_CHECKED : BST_UNCHECKED);
        page.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(::GetDlgItem(page.m_hWnd, int(id))));
    }
    CBrushApp app;
    CBrushHost filterHost;
    // Declared after the two hosts, so it is destroyed before the objects it was given.
    CRepairToolDlg page;
};

TEST_F(TheRepairToolPage, OpensWithTwentyAndTwentyHealingAndPushesTheBrush)
{
    EXPECT_EQ(page.GetNibWidth(), 20);
    EXPECT_EQ(page.GetFeathering(), 20);
    EXPECT_TRUE(page.IsHealing());
    EXPECT_EQ(app.toolSettings.brushSize, 20);
    EXPECT_EQ(app.toolSettings.feather, 4) << "20 % of 20 pixels";
    EXPECT_GE(app.cursorUpdates, 1);
    EXPECT_TRUE(app.tools.empty()) << "opening chooses no brush: the group opens with the repair brush";
    EXPECT_FALSE(page.CanApply(0));
    CDIBPtr out;
    EXPECT_FALSE(page.RenderFilteredImage(CDIBPtr(), &out, RECT{}, 1, 1, nullptr, nullptr, RenderOptions{}));
    EXPECT_GT(::GetWindowTextLengthW(::GetDlgItem(page.m_hWnd, kRepairInstruction)), 0);
    const std::string dir = std::string(LUMIO_BINARY_DIR) + "/test-artifacts";
    std::filesystem::create_directories(dir);
    win::test::SavePng(win::test::RenderWindow(page.m_hWnd), dir + "/panels-repair-brush-page.png");
}

TEST_F(TheRepairToolPage, SlidersSetTheWidthAndTheFeatherRadiusAsATable)
{
    struct Case
    {
        int width, feathering, radius;
    };
    // The radius is the width times the percentage, cut down to a whole number: 33 * 50 / 100 is
    // 16.5 and gives 16, and 1 * 99 / 100 is 0.99 and gives 0. The row with 100 and 100 shows the
    // upper end, where the radius equals the width.
    for (const Case c : {Case{20, 20, 4}, Case{1, 99, 0}, Case{100, 100, 100}, Case{33, 50, 16}, Case{7, 0, 0}})
    {
        page.SetSliders(c.width, c.feathering);
        // The new positions are set first and the slider's change message follows, after which the
        // viewer's record must match them.
        page.SendMessage(kFancySliderChanged, 0, 0);
        EXPECT_EQ(app.toolSettings.brushSize, c.width) << c.width << " " << c.feathering;
        EXPECT_EQ(app.toolSettings.feather, c.radius) << c.width << " " << c.feathering;
    }
    // Reset: both sliders 20, the brush choice kept.
    Click(kRepairCloning);
    page.SetSliders(70, 5);
    page.SendMessage(WM_COMMAND, MAKEWPARAM(kRepairReset, BN_CLICKED), 0);
    EXPECT_EQ(page.GetNibWidth(), 20);
    EXPECT_EQ(page.GetFeathering(), 20);
    EXPECT_FALSE(page.IsHealing());
    // Widths and percentages of 70 and 5 would give 3, and the last table row gave 0, so a 4 shows
    // that the reset reached the viewer's settings and not just the sliders.
    EXPECT_EQ(app.toolSettings.feather, 4);
}

TEST_F(TheRepairToolPage, RadiosChooseTheRepairOrTheCloneBrush)
{
    Click(kRepairCloning);
    Click(kRepairHealing);
    // Cloning was clicked first, so 19 is the kind sent for the clone brush and 24 the one for the
    // repair brush.
    EXPECT_EQ(app.tools, (std::vector<int>{19, 24}));
    EXPECT_GE(filterHost.Count("refresh 0"), 2);
    page.SetOptionString(CString(u"Pick a source"));
    WCHAR text[64] = {};
    ::GetDlgItemTextW(page.m_hWnd, kRepairInstruction, text, 64);
    EXPECT_EQ(std::u16string(text), u"Pick a source");
}

TEST_F(TheRepairToolPage, XmlRoundTripsAndAPresetKeepsTheBrushInUse)
{
    // Cloning, 42 and 65 all differ from the opening state of healing, 20 and 20, so a value lost
    // on the way would show in the fresh page.
    Click(kRepairCloning);
    page.SetSliders(42, 65);
    std::u16string xml;
    page.GetXMLParameterString(xml);
    EXPECT_NE(xml.find(u"HealingBrush"), std::u16string::npos);
    const std::string file = folder + "/healing.xml";
    std::ofstream(file) << win32::Utf16ToUtf8(xml);
    EXPECT_EQ(std::system(("xmllint --noout '" + file + "'").c_str()), 0);

    // The second page gets its own viewer and host, which keeps the first page's clicks out of the
    // counts below.
    CBrushApp otherApp;
    CBrushHost otherHost;
    otherHost.app = &otherApp;
    CRepairToolDlg fresh;
    FilterInfo info;
    fresh.GetFilterInfo(&info, &otherHost);
    ASSERT_TRUE(fresh.CreatePage(&host));
    // Both counts are taken after the page is created, since opening may already cause calls; only
    // what SetParameters adds is compared.
    const size_t toolsBefore = otherApp.tools.size();
    const int refreshesBefore = otherHost.Count("refresh 0");
    CPreset entry(u"p", xml.c_str());
    fresh.SetParameters(&entry, 0);
    EXPECT_FALSE(fresh.IsHealing());
    EXPECT_EQ(fresh.GetNibWidth(), 42);
    EXPECT_EQ(fresh.GetFeathering(), 65);
    EXPECT_EQ(otherApp.tools.size(), toolsBefore) << "no brush switched";
    EXPECT_EQ(otherHost.Count("refresh 0"), refreshesBefore) << "no preview asked for";
    std::u16string again;
    fresh.GetXMLParameterString(again);
    // Writing the settings out again must give the same text, which covers each value in the XML
    // and not only the three read above.
    EXPECT_EQ(again, xml);
    fresh.DestroyWindow();
}

TEST(RepairBrushGroup, HasItsPageOnlyForRgbAtEightAndSixteenBitsAndPagesMinusOneOrZero)
{
    struct Case
    {
        int format, page;
        bool has;
    };
    // The page needs both a fitting format and a fitting page number. RGBA32 and GREY8 fail on the
    // format although -1 is accepted, and the last row fails on page 1 although RGB24 is accepted.
    for (const Case c : {Case{PF_RGB24, -1, true}, Case{PF_RGB48, 0, true}, Case{PF_RGBA32, -1, false},
                         Case{PF_GREY8, -1, false}, Case{PF_RGB24, 1, false}})
    {
        CRepairBrushGroup group(c.format, c.page);
        EXPECT_EQ(group.HasRepairPage(), c.has) << c.format << " " << c.page;
        EXPECT_TRUE(group.UsesOwnUndo());
    }
    // The group maker is looked up by name, so registration has to come before the question.
    RegisterBrushPanels();
    EXPECT_TRUE(CEditMgr::HasGroupMaker(u"HEALING_BRUSH"));
}
} // namespace
} // namespace repair_tool_page_test
