// The viewer's drawing tools driven by mouse messages on an edit view over a
// real engine: clone and repair strokes against the paste and the healing
// filter run directly, a 64-bit picture, strokes whose footprint leaves the
// picture, undo and redo byte for byte, and the magic wand's combinations.
#include "Products/Lumio/edit/tools/DrawingTools.h"

#include "Products/Lumio/edit/engine/DrawingToolSettings.h"
#include "Products/Lumio/edit/engine/EditMgr.h"
#include "Products/Lumio/edit/engine/HostInterfaces.h"
#include "Products/Lumio/edit/view/EditDIBView.h"
#include "Products/Lumio/edit/view/SelectionMask.h"

#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/FilterParams.h"
#include "Common/imaging/GaussianBlur.h"
#include "Common/imaging/Paste.h"
#include "Common/imaging/PixelFormatConversion.h"
#include "Common/imaging/Rotate.h"
#include "Common/imaging/effects/Repair.h"
#include "Platform/windows/Gdi.h"

#include "EditEngineSupport.h"
#include "EditFakes.h"
#include "EditTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>

namespace
{
using namespace edittest;

// The viewer's part for the tools: the engine, the settings, the selection,
// and the view's mouse handed to the current tool in image coordinates.
class CToolHost : public FakeHost, public IDrawingToolHostApp, public IDrawingToolMessageSink
{
public:
    // The fixture sets these three pointers before the engine gets this host. The mouse handlers
    // read view without a check, so it must be set before the first message arrives.
    CEditMgr* engine = nullptr;
    CEditDIBView* view = nullptr;
    HWND frame = nullptr;
    DrawingToolSettings settings;
    std::unique_ptr<CDrawingTool> tool;
    // Chooses where a tool's hints go: true makes GetMessageSink answer this object, which records
    // them in texts; false makes it answer null.
    bool useSink = false;
    std::vector<std::u16string> texts;
    std::vector<UINT> commands;
    int selectionsApplied = 0;

    // ---- IViewHost ----
    int DrawingToolTakesMouse() override { return tool ? 1 : 0; }
    int OnViewMouseDown(UINT flags, int x, int y) override
    {
        // The view reports client coordinates while the tools work in picture coordinates, so
        // press, move and release are all converted here. Without a tool the press answers 0, but
        // a release answers 1 either way.
        const POINT p = view->ClientToImage(POINT{x, y});
        return tool ? tool->OnLButtonDown(p.x, p.y, flags) : 0;
    }
    int OnViewMouseUp(UINT flags, int x, int y) override
    {
        const POINT p = view->ClientToImage(POINT{x, y});
        if (tool)
            tool->OnLButtonUp(p.x, p.y, flags);
        return 1;
    }
    void OnViewMouseMove(UINT, int x, int y) override
    {
        // The tool gets 0 in place of the view's flags, so it cannot tell from a move whether a
        // button or key is down. It has to remember a running stroke from its press.
        const POINT p = view->ClientToImage(POINT{x, y});
        if (tool)
            tool->OnMouseMove(p.x, p.y, 0);
    }
    CViewTabManager* GetTabManager() override { return nullptr; }

    // ---- IDrawingToolHostApp ----
    CEditMgr* GetEditEngine() override { return engine; }
    void NothingWithFour(int, int, int, int) override {}
    void ApplyPanelResult(CDIBPtr, CDIBPtr, const WCHAR*) override {}
    void ApplySelectionMask(CSelectionMask* selection, const WCHAR*) override
    {
        // Counted before the view takes the selection, so a test can tell a click that applied a
        // mask from one that did nothing.
        ++selectionsApplied;
        view->ReplaceSelection(selection);
    }
    DrawingToolSettings* GetToolSettings() override { return &settings; }
    void Nothing6() override {}
    void Nothing7() override {}
    IDrawingToolMessageSink* GetMessageSink() override { return useSink ? this : nullptr; }
    COLORREF GetFirstToolColour() override { return 0; }
    COLORREF GetSecondToolColour() override { return 0; }
    void Nothing11() override {}
    void Nothing12() override {}
    int Zero13() override { return 0; }
    HWND GetFrameWindow() override { return frame; }

    // ---- IDrawingToolMessageSink ----
    void ShowText(const WCHAR* text) override { texts.push_back(text ? text : u""); }
    void PostCommand(UINT message) override { commands.push_back(message); }
};

// The raw pixel data, for comparing pictures byte for byte. Size and format are not part of it,
// and a null picture gives an empty vector, so two nulls would compare as equal. Tests check depth
// or null separately where that matters.
std::vector<BYTE> Bytes(const CDIBPtr& p)
{
    if (p.IsNull())
        return {};
    return std::vector<BYTE>(p->GetBits(), p->GetBits() + p->GetImageSize());
}

// The view as it shows now, kept under build/test-artifacts to be looked at.
void SavePng(CEditDIBView& view, const std::string& name)
{
    const std::string dir = std::string(LUMIO_BINARY_DIR) + "/test-artifacts";
    std::filesystem::create_directories(dir);
    win::test::SavePng(win::test::RenderWindow(view.m_hWnd), dir + "/edit-drawing-" + name + ".png");
}

// A snapshot that later strokes and pastes cannot change. The tests need it to keep the state
// between two strokes, and to build an expected picture without painting on photo, which stays the
// reference.
CDIBPtr Copy(const CDIBPtr& p)
{
    CDIBFactoryLock factory;
    return factory->DuplicateDIB(p);
}

// Drives the tools the way the viewer does: a mouse message goes to the view, from there to
// CToolHost and on to the current tool, which commits its stroke through the engine. Tests then
// compare the engine's source and the view's image with a result built by hand. The 320 x 240
// picture at 1:1 leaves part of the 380 x 280 view free.
class TheDrawingTools : public EditUiTest
{
protected:
    static constexpr int kWidth = 320, kHeight = 240;
    void SetUp() override
    {
        EditUiTest::SetUp();
        ASSERT_TRUE(view.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 380, 280}, &host, 100));
        photo = LoadWithConvert(kLensInfo, folder, "-auto-orient -resize 320x240!");
        ASSERT_FALSE(photo.IsNull());
        viewer.original = photo;
        // The host must know engine, view and frame before Init hands it to the engine as the
        // view's host.
        tools.engine = &engine;
        tools.view = &view;
        tools.frame = host.m_hWnd;
        ASSERT_TRUE(engine.Init({.host = &viewer, .viewHost = &tools, .view = &view}));
        engine.SetSource(photo, CDIBPtr());
        // The painting group: its own stroke history.
        CEditMgr::SetGroupMaker(u"HEALING_BRUSH", [](const FilterGroupArguments&) -> IFilterBase* {
            // With ownUndo set, strokes are counted in the engine's undo history, which the tests
            // read. The maker has to be registered before ShowFilterGroup asks for the group by
            // this name.
            auto* made = new CTestGroup();
            made->ownUndo = TRUE;
            return made;
        });
        engine.ShowFilterGroup(u"HEALING_BRUSH", -1, 0, FALSE);
        ASSERT_NE(engine.GetActiveFilter(), nullptr);
        // At 1:1 one client pixel is one picture pixel, so the converted mouse points are exactly
        // the picture points the tests name.
        view.SetZoom(1, 1, false);
        win::test::PumpUntilIdle();
        // The expected rectangles below depend on these values: with brush 9 and feather 3 a dab
        // reaches 8 pixels each way, a 16 x 16 source rectangle. Changing either one means
        // recomputing them.
        tools.settings.brushSize = 9;
        tools.settings.feather = 3;
        tools.settings.opacity = 100;
        tools.settings.blendMode = 0;
    }
    void TearDown() override
    {
        // The order matters: the tool reaches the engine through its host, so it goes first, and
        // the engine holds the view, so it is closed while the window still exists. The group
        // maker is static and would otherwise stay registered for later tests.
        tools.tool.reset();
        engine.Close(false);
        CEditMgr::SetGroupMaker(u"HEALING_BRUSH", nullptr);
        view.DestroyWindow();
        EditUiTest::TearDown();
    }
    // The new tool is made before the old one is destroyed. Pointers to the old tool are dead
    // afterwards, and the new one needs its own source point.
    void Use(int type) { tools.tool = CreateDrawingTool(type, &tools); }
    POINT At(int ix, int iy) const { return view.ImageToClient(POINT{ix, iy}); }
    // Sends any mouse message, moves and releases included, at a picture point. SendMessage
    // returns only once the view has handled it, so results can be checked on the next line.
    // Points outside the picture are allowed.
    void Press(UINT message, UINT flags, int ix, int iy)
    {
        const POINT c = At(ix, iy);
        view.SendMessage(message, flags, MAKELPARAM(c.x, c.y));
    }
    // Sets the source point with a right click, as clone and repair need before their first
    // stroke.
    void Source(int ix, int iy)
    {
        Press(WM_RBUTTONDOWN, MK_RBUTTON, ix, iy);
        Press(WM_RBUTTONUP, 0, ix, iy);
    }
    // A left-button stroke through the points.
    void Stroke(std::initializer_list<POINT> points, UINT keys = 0)
    {
        // The list must not be empty. The loop starts again at the first point, so a stroke of one
        // point is a press, a move on the same spot and a release.
        const POINT* p = points.begin();
        Press(WM_LBUTTONDOWN, MK_LBUTTON | keys, p->x, p->y);
        for (const POINT& q : points)
            Press(WM_MOUSEMOVE, MK_LBUTTON | keys, q.x, q.y);
        const POINT& end = *(points.end() - 1);
        // The release carries only the keys, without MK_LBUTTON, as Windows reports the buttons
        // still down after the event.
        Press(WM_LBUTTONUP, keys, end.x, end.y);
    }
    // The footprint of a dab at (x, y): the brush's round pen on a mask the
    // size of its source rectangle, blurred by the feather.
    CDIBPtr Footprint(int size, int at) const
    {
        // Builds the mask independently of a running stroke; the null host is enough because only
        // the mask DC is used. The result goes into byte comparisons, so pen, blur and their order
        // have to match what the brush tools do.
        CDrawingTool helper(nullptr);
        HDC dc = helper.CreateMaskDC(size, size);
        LOGBRUSH white{BS_SOLID, RGB(255, 255, 255), 0};
        HPEN pen = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_ROUND | PS_JOIN_ROUND,
                                DWORD(tools.settings.brushSize), &white, 0, nullptr);
        HGDIOBJ old = SelectObject(dc, pen);
        // The line has no length, so its round caps alone make the disc; the centre pixel is set
        // separately.
        SetPixel(dc, at, at, RGB(255, 255, 255));
        MoveToEx(dc, at, at, nullptr);
        LineTo(dc, at, at);
        // GDI does not delete a pen that is still selected into a DC, so the old one goes back
        // first.
        SelectObject(dc, old);
        DeleteObject(pen);
        CDIBPtr mask = helper.TakeMask(dc);
        if (tools.settings.feather > 0)
        {
            CGaussianBlurParams blur;
            blur.radius = tools.settings.feather;
            mask = CGaussianBlur().Run(mask, blur);
        }
        return mask;
    }

    // Members are destroyed in reverse order, so the engine goes before the two hosts and the view
    // whose addresses it was given. Keep it declared after them.
    CEditDIBView view;
    CRecordingHost viewer;
    CToolHost tools;
    CEditMgr engine;
    CDIBPtr photo;
};

TEST_F(TheDrawingTools, MaskPenPaintsARoundDabOfTheBrushWidth)
{
    // No feather, so no blur: each pixel must be exactly 0 or 255.
    tools.settings.feather = 0;
    const CDIBPtr dab = Footprint(21, 10);
    ASSERT_FALSE(dab.IsNull());
    ASSERT_EQ(dab->GetBitCount(), 8);
    int white = 0, other = 0;
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 21; ++x)
        {
            const BYTE v = dab->GetScanLine(20 - y)[x];
            const double d = std::hypot(x - 10.0, y - 10.0);
            if (v == 255)
            {
                ++white;
                EXPECT_LE(d, 5.5) << x << "," << y;
            }
            else
            {
                EXPECT_EQ(v, 0);
                ++other;
            }
            // The radius is 4.5. Up to 3.5 a pixel must be white and beyond 5.5 black; between
            // them the rasteriser may choose either.
            if (d <= 3.5)
                EXPECT_EQ(v, 255) << "inside the disc " << x << "," << y;
        }
    // A disc of diameter 9: about 64 pixels.
    EXPECT_GT(white, 50);
    EXPECT_LT(white, 85);
}

TEST_F(TheDrawingTools, CloneDabCommitsThePatchThroughTheBlurredFootprintAndUndoes)
{
    Use(kDrawingToolClone);
    EXPECT_EQ(tools.tool->NeedsSourcePoint(0), 1);
    EXPECT_EQ(tools.tool->SupportsPixelFormat(PF_RGB24), 1);
    EXPECT_EQ(tools.tool->SupportsPixelFormat(PF_RGB48), 1);
    EXPECT_EQ(tools.tool->SupportsPixelFormat(PF_GREY8), 0);

    // A press before any source point asks for one, on the frame and the view.
    Press(WM_LBUTTONDOWN, MK_LBUTTON, 160, 120);
    Press(WM_LBUTTONUP, 0, 160, 120);
    MSG msg;
    // The request is posted, not sent, so it waits in the frame's queue. PM_REMOVE takes it out.
    EXPECT_TRUE(PeekMessageW(&msg, host.m_hWnd, kMessageChooseSource, kMessageChooseSource, PM_REMOVE));
    EXPECT_EQ(engine.GetUndoHistory().GetUndoCount(), 0);

    Source(100, 100);
    EXPECT_FALSE(engine.GetGroupStatusText().empty()) << "the hint on the group's status";
    Press(WM_LBUTTONDOWN, MK_LBUTTON, 160, 120);
    Press(WM_LBUTTONUP, 0, 160, 120);
    ASSERT_EQ(engine.GetUndoHistory().GetUndoCount(), 1);

    // The expected dab: source rectangle (92, 92)-(108, 108), pasted at (152,
    // 112) by the press and again by the release's segment.
    const RECT s{92, 92, 108, 108};
    const CDIBPtr patch = IP_CropDIB(photo, s, nullptr, nullptr);
    // 108 - 92 = 16 is the rectangle's side, and the source point lies at 100 - 92 = 8 within it.
    // The same 8 taken from (160, 120) gives the paste corner (152, 112).
    const CDIBPtr footprint = Footprint(16, 8);
    CDIBPtr expected = Copy(photo);
    IP_PasteParams at;
    at.x = 152;
    at.y = 112;
    // Both pastes are needed, because the feathered rim blends again each time: a pixel half
    // covered holds about half the patch after the first and three quarters after the second. The
    // patch was cropped beforehand, so it does not change in between.
    ASSERT_EQ(IP_PasteDIB(expected, CDIBPtr(), patch, footprint, at), 1);
    ASSERT_EQ(IP_PasteDIB(expected, CDIBPtr(), patch, footprint, at), 1);
    const CDIBPtr committed = engine.GetSource();
    ASSERT_EQ(committed->GetBitCount(), 24);
    EXPECT_TRUE(Bytes(committed) == Bytes(expected));
    // Rules out a match in which neither the stroke nor the expected pastes changed anything.
    EXPECT_FALSE(Bytes(committed) == Bytes(photo));
    EXPECT_TRUE(Bytes(view.GetImage()) == Bytes(expected)) << "the view shows the committed picture";
    SavePng(view, "clone-dab");

    engine.OnUndo();
    EXPECT_TRUE(Bytes(engine.GetSource()) == Bytes(photo));
    engine.OnRedo();
    EXPECT_TRUE(Bytes(engine.GetSource()) == Bytes(expected));
}

TEST_F(TheDrawingTools, TwoCloneStrokesKeepTheOffsetAndUndoStepByStep)
{
    Use(kDrawingToolClone);
    tools.useSink = true;
    Source(60, 60);
    ASSERT_EQ(tools.texts.size(), 1u) << "the hint goes to the sink when there is one";
    Stroke({{120, 100}, {130, 104}, {140, 108}, {150, 112}});
    auto* brush = static_cast<CBrushTool*>(tools.tool.get());
    // The offset is the source minus the stroke's first point: 60 - 120 = -60 and 60 - 100 = -40.
    EXPECT_EQ(brush->GetOffset().x, -60);
    EXPECT_EQ(brush->GetOffset().y, -40);
    const CDIBPtr first = Copy(engine.GetSource());
    Stroke({{200, 150}, {210, 150}});
    EXPECT_EQ(brush->GetOffset().x, -60) << "aligned: the anchor stays";
    EXPECT_EQ(brush->GetOffset().y, -40);
    const CDIBPtr second = Copy(engine.GetSource());
    EXPECT_FALSE(Bytes(first) == Bytes(second));
    ASSERT_EQ(engine.GetUndoHistory().GetUndoCount(), 2);
    // The second stroke copied what lies 60 left and 40 up of it.
    BYTE painted[3], from[3];
    // (205, 150) less the offset of 60 and 40 is (145, 110), which lies on the first stroke's
    // path. The comparison is therefore with first and not photo: the second stroke copies what
    // the first one painted.
    second->GetPixelColor(205, 150, painted);
    first->GetPixelColor(145, 110, from);
    EXPECT_EQ(std::memcmp(painted, from, 3), 0);

    engine.OnUndo();
    EXPECT_TRUE(Bytes(engine.GetSource()) == Bytes(first));
    engine.OnUndo();
    EXPECT_TRUE(Bytes(engine.GetSource()) == Bytes(photo));
    engine.OnRedo();
    EXPECT_TRUE(Bytes(engine.GetSource()) == Bytes(first));
    engine.OnRedo();
    EXPECT_TRUE(Bytes(engine.GetSource()) == Bytes(second));

    // A new source point re-anchors at the next stroke's first point.
    Source(30, 30);
    Stroke({{100, 200}});
    // 30 - 100 = -70 and 30 - 200 = -170.
    EXPECT_EQ(brush->GetOffset().x, -70);
    EXPECT_EQ(brush->GetOffset().y, -170);
}

TEST_F(TheDrawingTools, RepairStrokeEqualsTheHealingFilterOnTheSameRecord)
{
    Use(kDrawingToolRepair);
    // Below 100, so that the opacity shows in the coverage: a fully covered pixel reaches 80 %
    // with the first dab and about 96 % with the second.
    tools.settings.opacity = 80;
    EXPECT_EQ(tools.tool->SupportsPixelFormat(PF_RGB24), 1);
    EXPECT_EQ(tools.tool->SupportsPixelFormat(PF_RGB48), 0);
    Source(100, 100);
    Press(WM_LBUTTONDOWN, MK_LBUTTON, 160, 120);
    Press(WM_LBUTTONUP, 0, 160, 120);
    ASSERT_EQ(engine.GetUndoHistory().GetUndoCount(), 1);

    // The coverage of one dab, the stroke's rectangle and the filter run directly.
    const CDIBPtr footprint = Footprint(16, 8);
    CDIBFactoryLock factory;
    CDIBPtr coverage = factory->GetDIB(kWidth, kHeight, 24, 0, nullptr, nullptr, FALSE);
    // The picture was made without bits, so it has to be cleared: coverage outside the dab must be
    // zero.
    std::memset(coverage->GetBits(), 0, coverage->GetImageSize());
    CDIBPtr white = factory->GetDIB(16, 16, 24, 0, nullptr, nullptr, FALSE);
    std::memset(white->GetBits(), 255, white->GetImageSize());
    IP_PasteParams at;
    at.x = 152;
    at.y = 112;
    at.opacity = 80;
    ASSERT_EQ(IP_PasteDIB(coverage, CDIBPtr(), white, footprint, at), 1); // the press's dab
    ASSERT_EQ(IP_PasteDIB(coverage, CDIBPtr(), white, footprint, at), 1); // the release's segment
    // 12 pixels each way from the stroke's only point, wider than the dab's 8.
    RECT region{160 - 12, 120 - 12, 160 + 12, 120 + 12};
    CDIBPtr duplicate = Copy(photo);
    // featherRadius and fillRadius repeat the feather and brush size from the settings. The filter
    // works on a duplicate, since photo is compared again after the undo. region and offset are
    // passed by address and must live until Run returns.
    CRepairBrushParams heal;
    heal.featherRadius = 3;
    heal.fillRadius = 9;
    heal.workPicture = duplicate;
    heal.strokeMask = IP_ConvertDIB(coverage, PF_GREY8, nullptr, nullptr, nullptr, 0);
    heal.destRect = &region;
    // Source minus first point: 100 - 160 and 100 - 120.
    const int offset[2] = {-60, -20};
    heal.sourceOffset = offset;
    heal.path = {POINT{160, 120}};
    const CDIBPtr expected = CRepairBrush().Run(duplicate, heal);
    ASSERT_FALSE(expected.IsNull());
    EXPECT_TRUE(Bytes(engine.GetSource()) == Bytes(expected));
    EXPECT_FALSE(Bytes(engine.GetSource()) == Bytes(photo));
    engine.OnUndo();
    EXPECT_TRUE(Bytes(engine.GetSource()) == Bytes(photo));
}

TEST_F(TheDrawingTools, RepairStrokeWhoseFootprintLeavesThePictureCommitsNothingAndShowsThePicture)
{
    Use(kDrawingToolRepair);
    // A source point outside the picture is not taken.
    auto* brush = static_cast<CBrushTool*>(tools.tool.get());
    Source(-5, 10);
    Press(WM_LBUTTONDOWN, MK_LBUTTON, 100, 100);
    EXPECT_FALSE(brush->IsStroking()) << "still no source point";
    Press(WM_LBUTTONUP, 0, 100, 100);
    MSG asked;
    EXPECT_TRUE(PeekMessageW(&asked, host.m_hWnd, kMessageChooseSource, kMessageChooseSource, PM_REMOVE));

    // 97 left of the stroke: the source footprint reaches past the left edge.
    Source(3, 100);
    // The source is accepted, being inside the picture, and the stroke does start. But the dab
    // reaches 8 pixels left of x = 3, to -5, so the release must commit nothing and take the
    // preview away.
    Press(WM_LBUTTONDOWN, MK_LBUTTON, 100, 100);
    EXPECT_TRUE(brush->IsStroking());
    Press(WM_MOUSEMOVE, MK_LBUTTON, 104, 100);
    Press(WM_LBUTTONUP, 0, 104, 100);
    EXPECT_EQ(engine.GetUndoHistory().GetUndoCount(), 0);
    EXPECT_TRUE(Bytes(engine.GetSource()) == Bytes(photo));
    EXPECT_FALSE(brush->HasOverlay()) << "no preview is left over";
    EXPECT_TRUE(Bytes(view.GetImage()) == Bytes(photo)) << "the view shows the picture as it is";
    EXPECT_TRUE(brush->GetPoints().empty());

    // A clone stroke there paints nothing either.
    Use(kDrawingToolClone);
    // Use has destroyed the repair tool, so brush must not be read from here on. The clone tool
    // starts without a source point and gets the same one.
    Source(3, 100);
    Stroke({{100, 100}, {104, 100}});
    EXPECT_TRUE(Bytes(engine.GetSource()) == Bytes(photo));
}

TEST_F(TheDrawingTools, CloneOnA64BitPictureKeepsItsDepth)
{
    const CDIBPtr deep = IP_ConvertDIB(photo, PF_RGB48, nullptr, nullptr, nullptr, 0);
    ASSERT_FALSE(deep.IsNull());
    engine.SetSource(deep, CDIBPtr());
    // SetUp showed the group over the 24-bit picture; it is shown again now that the source has
    // changed.
    engine.ShowFilterGroup(u"HEALING_BRUSH", -1, 0, FALSE);
    Use(kDrawingToolClone);
    Source(100, 100);
    Stroke({{160, 120}, {170, 124}});
    ASSERT_EQ(engine.GetUndoHistory().GetUndoCount(), 1);
    const CDIBPtr committed = engine.GetSource();
    ASSERT_EQ(committed->GetBitCount(), 64);
    ASSERT_EQ(committed->GetPixelFormat(), PF_RGB48);
    // Changed under the stroke, the same far from it.
    const int rowBytes = int(committed->GetStride());
    const int far = kHeight - 1 - 10, near = kHeight - 1 - 122;
    EXPECT_EQ(std::memcmp(committed->GetScanLine(far), deep->GetScanLine(far), size_t(rowBytes)), 0);
    EXPECT_NE(std::memcmp(committed->GetScanLine(near), deep->GetScanLine(near), size_t(rowBytes)), 0);
    // The clone's 16-bit samples at the stroke's centre are the source's.
    const WORD* got = reinterpret_cast<const WORD*>(committed->GetScanLine(near)) + 4 * 165;
    // Each pixel holds four 16-bit samples, hence the factor 4. The offset is (-60, -20), so the
    // stroke's centre (165, 122) was copied from (105, 102).
    const WORD* src = reinterpret_cast<const WORD*>(deep->GetScanLine(kHeight - 1 - 102)) + 4 * 105;
    // Only the three colour samples are compared; the fourth is left out.
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(got[c], src[c], 257) << c;
    engine.OnUndo();
    EXPECT_TRUE(Bytes(engine.GetSource()) == Bytes(deep));
}

TEST_F(TheDrawingTools, MagicWandReplacesAddsWithShiftAndSubtractsWithCtrl)
{
    Use(kDrawingToolMagicWand);
    tools.settings.wandTolerance = 40;
    tools.settings.wandAllSimilar = 0;
    Press(WM_LBUTTONDOWN, MK_LBUTTON, 160, 120);
    Press(WM_LBUTTONUP, 0, 160, 120);
    ASSERT_EQ(tools.selectionsApplied, 1);
    ASSERT_NE(view.GetSelection(), nullptr);
    const CDIBPtr first = Copy(view.GetSelection()->GetMask());
    // Reads one mask byte at a picture point, turning the row over because the lines are stored
    // bottom up.
    auto at = [](const CDIBPtr& m, int x, int y) { return m->GetScanLine(m->GetHeight() - 1 - y)[x]; };
    EXPECT_NE(at(first, 160, 120), 0);
    // Counts the selected pixels. Rows of 320 one-byte pixels need no padding, so no filler bytes
    // are counted.
    auto count = [](const CDIBPtr& m) {
        int n = 0;
        for (BYTE b : Bytes(m))
            n += b != 0;
        return n;
    };
    // A second region added with Shift (Shift wins over Ctrl).
    int ax = 20, ay = 20;
    // Looks for a point the first click did not select: (20, 20) if it is free, otherwise down
    // column 20 at y = 5, 25, 45 and so on. If the whole column is selected, the assertion below
    // stops the test.
    for (int y = 5; y < kHeight && at(first, ax, ay); y += 20)
        ax = 20, ay = y;
    ASSERT_EQ(at(first, ax, ay), 0);
    Press(WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT | MK_CONTROL, ax, ay);
    Press(WM_LBUTTONUP, MK_SHIFT | MK_CONTROL, ax, ay);
    const CDIBPtr added = Copy(view.GetSelection()->GetMask());
    EXPECT_NE(at(added, ax, ay), 0);
    EXPECT_NE(at(added, 160, 120), 0);
    EXPECT_GT(count(added), count(first));
    // Ctrl takes the first region away again.
    Press(WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, 160, 120);
    Press(WM_LBUTTONUP, MK_CONTROL, 160, 120);
    const CDIBPtr taken = Copy(view.GetSelection()->GetMask());
    EXPECT_EQ(at(taken, 160, 120), 0);
    EXPECT_NE(at(taken, ax, ay), 0);
    EXPECT_LT(count(taken), count(added));
    // A release outside the picture does nothing.
    Press(WM_LBUTTONDOWN, MK_LBUTTON, kWidth + 5, 10);
    Press(WM_LBUTTONUP, 0, kWidth + 5, 10);
    // Three clicks inside the picture applied a mask each; the one at x = 325 added none.
    EXPECT_EQ(tools.selectionsApplied, 3);
}

TEST(DrawingToolKinds, TypesMakeTheirClassesAndRepairStrokesAreDensified)
{
    // Pairs of the type asked for and the type the tool reports. Only 19 and 24 need a source
    // point. The host is null here, so a press has to cope without one and answer 0.
    const std::pair<int, int> kinds[] = {{0, 0}, {2, 2}, {3, 3}, {13, 13}, {19, 19}, {24, 24}};
    for (const auto& [type, answer] : kinds)
    {
        const auto tool = CreateDrawingTool(type, nullptr);
        ASSERT_NE(tool, nullptr) << type;
        EXPECT_EQ(tool->GetToolType(), answer);
        EXPECT_EQ(tool->NeedsSourcePoint(0), type == 19 || type == 24 ? 1 : 0);
        EXPECT_EQ(tool->OnLButtonDown(1, 1, 0), 0) << "no engine: nothing starts";
    }
    EXPECT_EQ(CreateDrawingTool(7, nullptr), nullptr);
    // Points more than 1.5 apart get 8-connected steps between them.
    const auto dense = CRepairTool::Densify({{0, 0}, {4, 2}, {5, 3}, {5, 3}});
    // Each step moves one pixel on both axes until one is reached, then goes straight: (1, 1), (2,
    // 2), then (3, 2), (4, 2). From (4, 2) to (5, 3) is about 1.41, under the limit, so nothing is
    // added, and the repeated last point is kept.
    const std::vector<POINT> expected = {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {4, 2}, {5, 3}, {5, 3}};
    ASSERT_EQ(dense.size(), expected.size());
    for (size_t i = 0; i < dense.size(); ++i)
        EXPECT_TRUE(dense[i].x == expected[i].x && dense[i].y == expected[i].y) << i;
}
} // namespace

namespace
{
TEST_F(TheDrawingTools, SourceMarkerIsXoredWhileStrokingAndGoneAfter)
{
    Use(kDrawingToolClone);
    Source(100, 100);
    // The offset becomes 100 - 160 = -60 and 100 - 120 = -20, so with the pointer at (170, 120)
    // the marker stands at (110, 100).
    Press(WM_LBUTTONDOWN, MK_LBUTTON, 160, 120);
    Press(WM_MOUSEMOVE, MK_LBUTTON, 170, 120);
    win::test::PumpUntilIdle();
    // The marker at the source position of the pointer: (110, 100); its arm
    // eight pixels right of the centre shows the picture inverted.
    const CDIBPtr shown = view.GetImage();
    // (118, 100) is well away from the painted dabs around x = 160 to 170, so photo still holds
    // the colour that the marker inverted.
    BYTE got[3], original[3];
    shown->GetPixelColor(118, 100, got);
    photo->GetPixelColor(118, 100, original);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(got[c], 255 - original[c]) << c;
    shown->GetPixelColor(110, 112, got);
    photo->GetPixelColor(110, 112, original);
    EXPECT_EQ(std::memcmp(got, original, 3), 0) << "off the marker";
    SavePng(view, "clone-marker");
    Press(WM_LBUTTONUP, 0, 170, 120);
    // Read from the engine after the release: the marker belongs to the view's image during the
    // stroke, not to the committed picture.
    engine.GetSource()->GetPixelColor(118, 100, got);
    photo->GetPixelColor(118, 100, original);
    EXPECT_EQ(std::memcmp(got, original, 3), 0) << "the marker is not committed";
}
} // namespace
