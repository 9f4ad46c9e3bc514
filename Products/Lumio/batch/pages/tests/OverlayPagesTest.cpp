// The text overlay and watermark pages inside the real wizard's main page,
// over camera JPEGs (the Canon EOS 30D's own picture at the sizes the cases
// name, with the camera's EXIF), on the test clock with a registry of the
// test's own: the location conversions, the font sizes, the edges after a
// drag of the box on the preview, the three text tabs, the watermark's
// placement and drags, its picture tab with the remembered pictures.
#include "PagesTestSupport.h"

#include "Common/foundation/SettingsKey.h"
#include "Common/ui/AngleControl.h"
#include "Products/Lumio/batch/filters/BatchFilterTextOverlay.h"
#include "Products/Lumio/batch/pages/OverlayLocation.h"
#include "Products/Lumio/batch/pages/TextOverlayPage.h"
#include "Products/Lumio/batch/pages/WatermarkPage.h"
#include "Products/Lumio/batch/settings/BatchImageOverlay.h"
#include "Products/Lumio/batch/settings/BatchTextOverlay.h"
#include "Products/Lumio/edit/panels/WatermarkPreview.h"
#include "Products/Lumio/edit/tools/BatchTextTool.h"
#include "Products/Lumio/edit/tools/WatermarkTool.h"
#include "Products/Lumio/edit/ui/BatchViewTabManager.h"
#include "Products/Lumio/edit/view/EditDIBView.h"

namespace overlay_pages_test
{
using namespace pagestest;
using T = CBatchTextOverlayText;
using G = CDialogBatchProcessTextOverlayGeneral;
using Fx = CDialogBatchProcessTextOverlayEffectBase;
using P = CDialogBatchProcessWaterMarkEffect;

// The raw supplies two things to CanonJpeg: its embedded preview becomes the pixels and its tags
// become the EXIF. A machine without a file at this path fails inside CanonJpeg, before a wizard
// is involved.
inline const char* kCanonRaw = "/usr/share/doc/rawtran/IMG_5952.CR2";

// Channel c (0 red, 1 green, 2 blue) at (x, y from the top) of a 24-bit picture.
int SampleAt(const CDIBPtr& p, int x, int y, int c)
{
    return p->GetScanLine(p->GetHeight() - 1 - y)[3 * x + 2 - c];
}

// Runs each case as a list of steps on the wizard's main page. A step is a lambda returning bool,
// in which gtest's ASSERT macros cannot be used, so the steps copy what they see into locals of
// the test, and the expectations follow once Run has returned. Settings are usually changed by
// writing to the profile's record and then calling LoadSettings; the pages are driven by messages,
// the tools by direct calls.
class OverlayPagesInTheMainPage : public PagesTest
{
protected:
    void SetUp() override
    {
        // The base sets itself up first, then the clock is swapped. Waiting on this fixture
        // therefore means moving the clock by hand, as SettledAll does, and not sleeping.
        PagesTest::SetUp();
        win::test::UseTestClock();
        onTestClock = true;
    }
    void TearDown() override
    {
        // The real clock comes back before the base tears down, the reverse of the order in SetUp.
        win::test::UseRealClock();
        PagesTest::TearDown();
    }
    // A camera JPEG of w x h: the Canon EOS 30D's picture (the one its raw
    // carries) sized so, with the camera's EXIF.
    std::string CanonJpeg(const std::string& name, int w, int h)
    {
        // Both files lie under the test's own Path. The extracted shot is kept beside the result,
        // so a second size asked for in the same directory starts from the same picture.
        const std::string path = Path(name), shot = Path("canon-shot.jpg");
        fs::create_directories(fs::path(path).parent_path());
        if (!fs::exists(shot))
            EXPECT_EQ(Shell("exiftool -q -b -PreviewImage " + Quote(kCanonRaw) + " > " + Quote(shot)), 0);
        // The "!" makes convert take the size exactly, without keeping the proportions: 3000 x
        // 2000 and 1000 x 800 come out as named, and the cases' arithmetic rests on that.
        // Orientation is written as the number 1 (upright, hence -n), so width and height are not
        // exchanged when the picture is shown. The tags are written only if the resize worked, and
        // the one exit status covers both commands.
        EXPECT_EQ(Shell("/usr/bin/convert " + Quote(shot) + " -resize " + std::to_string(w) + "x" + std::to_string(h) +
                        "! -quality 92 " + Quote(path) + " && exiftool -q -overwrite_original -TagsFromFile " +
                        Quote(kCanonRaw) + " -Make -Model -DateTimeOriginal -ExposureTime -FNumber -ISO -FocalLength " +
                        "-Orientation=1 -n " + Quote(path)),
                  0);
        // The path is returned even when a command failed, since EXPECT records the failure and
        // goes on. The case then usually fails a second time when the wizard opens the picture;
        // the first message is the one to read.
        return path;
    }
    CDialogBatchProcessTextOverlay& Text() { return PageOf<CDialogBatchProcessTextOverlay>(kBatchTextOverlay); }
    CDialogBatchProcessWaterMarkMain& Watermark() { return PageOf<CDialogBatchProcessWaterMarkMain>(kBatchImageOverlay); }
    // A reference to the record inside the profile, not a copy. What a test writes here is in the
    // profile at once, but the page's controls show it only after a LoadSettings.
    CBatchTextOverlay& TextSettings() { return Profile().m_textOverlay; }
    CEditViewTool* Tool()
    {
        // The tool is looked for on the result view, where the pages put theirs. Without preview
        // tabs the answer is null, so callers can poll this while the preview is still being
        // built.
        CBatchViewTabManager* tabs = Page().GetPreviewTabs();
        return tabs ? tabs->GetAfterView()->GetTool() : nullptr;
    }
    // Null both when the view has no tool and when it has another page's, so a null here does not
    // prove that the view is bare. The same holds for WatermarkTool below.
    CBatchTextTool* TextTool() { return dynamic_cast<CBatchTextTool*>(Tool()); }
    CWatermarkTool* WatermarkTool() { return dynamic_cast<CWatermarkTool*>(Tool()); }
    // The preview shown and no page's request still due.
    bool SettledAll()
    {
        // A page that has not been made yet, or is of another type, comes out of the cast as null
        // and counts as having nothing pending. The clock moves one render period at a time, and
        // only while no render runs, so that waiting requests fall due without time running on
        // under a render in progress.
        return Until([&] {
            auto* text = dynamic_cast<CDialogBatchProcessTextOverlay*>(Page().GetPage(kBatchTextOverlay));
            auto* mark = dynamic_cast<CDialogBatchProcessWaterMarkMain*>(Page().GetPage(kBatchImageOverlay));
            const bool done = !Page().GetSourcePicture().IsNull() && Page().IsPreviewSettled() &&
                              !(text && text->IsUpdatePending()) && !(mark && mark->IsUpdatePending());
            if (!done && !Page().IsRenderRunning())
                win::test::AdvanceClock(CBatchProcessMainPage::kRenderPeriodMs);
            return done;
        });
    }
    // The text's page chosen, the text typed (the operation goes on, its
    // tool comes onto the preview) after the settings `set` gives.
    bool TextOn(const std::function<void(CBatchTextOverlay&)>& set)
    {
        // The page has to be chosen before its settings are touched, as Text() below needs the
        // page to exist.
        Choose(kBatchTextOverlay);
        TextSettings().m_text.SetText(u"");
        if (set)
            set(TextSettings());
        // The text that `set` put into the record is taken out again and the record blanked, so
        // that the page loads with an empty text. Typing it afterwards is then a real change made
        // through the edit field, and that change is what switches the operation on. Loaded as a
        // setting, it would not be a change by the user.
        const std::u16string text = TextSettings().m_text.GetText().GetString();
        TextSettings().m_text.SetText(u"");
        Text().LoadSettings(&TextSettings(), TRUE);
        TypeOver(Text().GetGeneralTab().GetTextEdit(), text.empty() ? u"Lumio" : text.c_str());
        // Settled twice on purpose: first for the render the typing asked for, then, once the tool
        // has a text layer, for whatever its arrival on the preview asked for. Steps that follow
        // can then drag at once. With no text from `set`, the word typed is "Lumio".
        return SettledAll() && Until([&] { return TextTool() && TextTool()->GetTextLayer(); }) && SettledAll();
    }
    void Edges(int left, int lv, int right, int rv, int top, int tv, int bottom, int bv)
    {
        // Sets kind and value of all four edges in one go, so nothing is left over from an earlier
        // step. The load that follows is made with noPreview FALSE, so it also asks for a new
        // preview; call SettledAll before measuring pixels on it. Percent kinds take 0 to 100,
        // pixel kinds count in the full-size picture.
        T& t = TextSettings().m_text;
        t.SetLeftOffset(left), t.SetLeftValue(lv), t.SetRightOffset(right), t.SetRightValue(rv);
        t.SetTopOffset(top), t.SetTopValue(tv), t.SetBottomOffset(bottom), t.SetBottomValue(bv);
        Text().LoadSettings(&TextSettings(), /*noPreview=*/FALSE);
    }
    // A drag of the text box on the preview to (x, y), as the tool takes it.
    void DragText(int x, int y)
    {
        // Mimics what the mouse does to the tool: start, a new position for the layer, one moving
        // notice, end. The page reads the box back from these notices, so the position must be set
        // between start and end. The ASSERT leaves this helper only; the calling step runs on and
        // its later expectations fail.
        CBatchTextTool* tool = TextTool();
        ASSERT_NE(tool, nullptr);
        tool->OnMoveStart(nullptr);
        tool->GetTextLayer()->SetPosition(x, y);
        tool->OnMoving(nullptr);
        tool->OnMoveEnd(nullptr);
    }
    // A pull of the box's handles to (x, y) and w x h.
    void ResizeText(int x, int y, int w, int h)
    {
        // Goes through the resize notices and not the move ones, because the page treats them
        // differently: a moved box is pushed back inside the picture, a resized one may reach past
        // the border. The position is set on the layer, the size through the tool.
        CBatchTextTool* tool = TextTool();
        ASSERT_NE(tool, nullptr);
        tool->OnResizeStart(nullptr);
        tool->GetTextLayer()->SetPosition(x, y);
        tool->Resize(w, h);
        tool->OnResizeEnd(nullptr);
    }
    // The reading twin of Edges above: it asks the general tab's controls, not the profile. Index
    // 0 is the left edge and index 1 the right, in both arrays.
    void Edges(int kinds[4], int values[4]) { Text().GetGeneralTab().GetEdges(kinds, values); }
    static void Command(CWnd& tab, UINT id, UINT code)
    {
        // Sends the tab the notice a control would send its parent. It is needed after calls such
        // as SetCurSel or CheckDlgButton, which change the control without notifying anyone;
        // without it the tab's handler would not run. The control's handle goes along in lParam,
        // as Windows does it.
        tab.SendMessage(WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(tab.GetDlgItem(static_cast<int>(id))->GetSafeHwnd()));
    }
    static void Type(CWnd& tab, UINT edit, const char16_t* text)
    {
        // Setting the text of an edit field makes it report the change to its parent by itself, so
        // unlike a list selection this needs no Command afterwards. The field must exist in the
        // tab given, for the pointer is used unchecked.
        tab.GetDlgItem(static_cast<int>(edit))->SetWindowText(text);
    }
    // The Canon's picture in the wizard, the steps run on its main page.
    bool RunOn(const std::string& picture, std::vector<WizardScript::Step> steps)
    {
        // The table is kept in the fixture and not in a local, so it lives on after this call for
        // as long as the test does.
        files = Entries({picture});
        return Run(files, std::move(steps));
    }

    CDirRefTable files;
};

// ---- locations ---------------------------------------------------------------------------------

TEST(OverlayLocations, convertBetweenEveryPairOfKindsRoundingHalvesUp)
{
    // From each kind, on a 1000-pixel side: to pixels from left, pixels from
    // right, percent from left, percent from right.
    struct Row
    {
        // Each row gives one place by kind and value, and the same place in the four kinds of the
        // `kinds` array below. On 1000 pixels, 335 from the left is 33.5 %, giving 34, and 66.5 %
        // from the right, giving 67. The two add up to 101: the percentages are rounded
        // separately, so one cannot be had as 100 minus the other.
        int from, v;
        int to[4];
    } rows[] = {
        {kLocationPixelsFromLeft, 250, {250, 750, 25, 75}},
        {kLocationPixelsFromRight, 250, {750, 250, 75, 25}},
        {kLocationPercentFromLeft, 25, {250, 750, 25, 75}},
        {kLocationPercentFromRight, 25, {750, 250, 75, 25}},
        {kLocationPixelsFromLeft, 335, {335, 665, 34, 67}}, // 33.5 % rounds up, 66.5 % too
        {kLocationPercentFromLeft, 33, {330, 670, 33, 67}},
    };
    // The order here is the order of the columns in `to`; changing one without the other would
    // compare the wrong kinds.
    const int kinds[4] = {kLocationPixelsFromLeft, kLocationPixelsFromRight, kLocationPercentFromLeft,
                          kLocationPercentFromRight};
    for (const Row& r : rows)
        for (int i = 0; i < 4; ++i)
        {
            // Adding 4 turns a horizontal kind into its vertical counterpart, so this loop also
            // pins down the enumeration: from top, from bottom and their percent forms must stand
            // in the same order, four places further on.
            EXPECT_EQ(ConvertLocation(r.v, r.from, kinds[i], 1000), r.to[i]) << r.from << " " << r.v << " -> " << kinds[i];
            // The vertical kinds are the same table.
            EXPECT_EQ(ConvertLocation(r.v, r.from + 4, kinds[i] + 4, 1000), r.to[i]) << "vertical " << r.from;
        }
    // An automatic edge has no place that could be converted, so its value passes through as it
    // is, 17 in and 17 out, whatever the target kind.
    EXPECT_EQ(ConvertLocation(17, kLocationAutomatic, kLocationPixelsFromLeft, 1000), 17);
    // Start means left or top. The other two sides count from the far end, and pixels or percent
    // make no difference to the question.
    EXPECT_TRUE(IsStartAnchored(kLocationPercentFromTop));
    EXPECT_FALSE(IsStartAnchored(kLocationPixelsFromBottom));
}

// ---- the text overlay page ------------------------------------------------------------------------

TEST_F(OverlayPagesInTheMainPage, convertRelativeSizesByTheDiagonalAndTurnTheShadowIntoOffsets)
{
    int size50 = 0, size0 = 0, back176 = 0, back1 = 0;
    SIZE input{};
    struct Case
    {
        // Angles run counter-clockwise from east while y grows downwards: x is distance times
        // cosine, y is minus distance times sine. At 315 degrees and distance 10 that is 7.07 both
        // ways, so 7 and 7 (right and down); at 90 degrees it is 0 and -10, straight up.
        int angle, distance;
        LONG x, y;
        LONG gotX = 0, gotY = 0;
        int fontSize = 0;
    } cases[] = {{315, 10, 7, 7}, {90, 10, 0, -10}};
    ASSERT_TRUE(RunOn(CanonJpeg("pics/canon-3000.jpg", 3000, 2000), {[&] {
        Choose(kBatchTextOverlay);
        // The size comes from the page, not from the constants above, so that a picture opened in
        // another size shows up as a failure of its own and not as a puzzling font size.
        input = Text().InputSize();
        size50 = Text().RelativeToPixels(50);
        size0 = Text().RelativeToPixels(0);
        back176 = Text().PixelsToRelative(176);
        back1 = Text().PixelsToRelative(1);
        for (Case& c : cases)
        {
            // A 100-pixel font: the text's distances are per hundred of its size.
            TextSettings().m_text.GetFont().SetSizeType(CBatchFont::kPixels);
            // With a font of 100 pixels a distance of 10 per hundred is exactly 10 pixels, which
            // leaves the angle as the one thing the offsets depend on.
            TextSettings().m_text.GetFont().SetSize(100);
            TextSettings().m_textEffects.m_shadow.SetAngle(c.angle);
            TextSettings().m_textEffects.m_shadow.SetDistance(c.distance);
            Text().LoadSettings(&TextSettings(), TRUE);
            TextOverlayDrawParams record;
            // Unscaled, the record is for the full-size picture, so the font size comes back as
            // the 100 that was set. A scaled record would carry preview pixels, which depend on
            // the window's size.
            Text().BuildDrawParams(record, /*scaled=*/false);
            c.gotX = record.textShadow.offsetX, c.gotY = record.textShadow.offsetY, c.fontSize = record.fontSize;
        }
        return true;
    }}));
    EXPECT_EQ(input.cx, 3000);
    EXPECT_EQ(input.cy, 2000);
    // The diagonal of 3000 x 2000 is 3605.6, rounded to 3606, and a relative size counts in
    // 1024ths of it: 50 x 3606 / 1024 = 176.07.
    EXPECT_EQ(size50, 176); // MulDiv(50, 3606, 1024)
    // Size 0 would give a font of no height, so the result is raised to 1 pixel.
    EXPECT_EQ(size0, 1);
    // The way back: 176 x 1024 / 3606 = 49.98, rounded to 50. The pair survives the round trip
    // because both directions round to the nearest.
    EXPECT_EQ(back176, 50);
    // One pixel works out at 0.28, which rounds to 0 and is raised to 1, the same lower limit as
    // in the other direction.
    EXPECT_EQ(back1, 1); // 1024 / 3606 gives 0
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.gotX, c.x) << c.angle;
        EXPECT_EQ(c.gotY, c.y) << c.angle;
        EXPECT_EQ(c.fontSize, 100);
    }
}

// The stored tab counts from 1 and the tab control from 0, so 1, 2 and 3 show 0, 1 and 2. Values
// outside that range, here 0 and 7, fall to the text effects tab and not to the first one.
TEST_F(OverlayPagesInTheMainPage, chooseTheTabOfTheStoredActiveTabAndTheTextEffectsForAnyOther)
{
    struct Case
    {
        // The -1 is no valid tab index, so a case the step did not reach cannot pass by chance.
        int stored, shown;
        int got = -1;
        bool textShown = false;
    } cases[] = {{1, 0}, {2, 1}, {3, 2}, {0, 2}, {7, 2}};
    ASSERT_TRUE(RunOn(CanonJpeg("pics/canon.jpg", 1000, 800), {[&] {
        Choose(kBatchTextOverlay);
        for (Case& c : cases)
        {
            TextSettings().SetTab(c.stored);
            Text().LoadSettings(&TextSettings(), TRUE);
            // Both the control's selection and the visibility of the tab's window are read: moving
            // the selection alone would leave the wrong panel showing.
            c.got = Text().GetTabs().GetCurSel();
            c.textShown = Text().GetTextTab().IsWindowVisible() != 0;
        }
        return true;
    }}));
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.got, c.shown) << c.stored;
        EXPECT_EQ(c.textShown, c.shown == 2) << c.stored;
    }
}

// The tool timer carries changes over to the tool on the preview. While another row is chosen the
// page has no tool, and three events that could start the timer must leave it alone: time passing,
// a new text box, and a load that wants a preview. The last step makes the same load with the tool
// present, which shows that the timer check can come out true.
TEST_F(OverlayPagesInTheMainPage, startNoToolTimerWhileThePageHasNoTool)
{
    // Each flag starts at the opposite of what is expected, so a step that does not run makes the
    // test fail.
    bool toolGone = false, afterClock = true, afterBox = true, afterLoad = true, withTool = false;
    ASSERT_TRUE(RunOn(CanonJpeg("pics/canon.jpg", 1000, 800),
                      {[&] { return TextOn(nullptr); },
                       [&] {
                           // Another row chosen: the text's page hides and gives its tool back.
                           Choose(kBatchRotate);
                           return SettledAll();
                       },
                       [&] {
                           toolGone = TextTool() == nullptr;
                           // A little time is let pass and the messages are drained, so that a
                           // timer left over from the page's hiding would have had its chance to
                           // show.
                           win::test::AdvanceClock(10);
                           win::test::PumpUntilIdle();
                           afterClock = Text().TimerStarted(CDialogBatchProcessTextOverlay::kTimerTool);
                           Text().SetTextBox(10, 10, 200, 60);
                           afterBox = Text().TimerStarted(CDialogBatchProcessTextOverlay::kTimerTool);
                           Text().LoadSettings(&TextSettings(), /*noPreview=*/FALSE);
                           afterLoad = Text().TimerStarted(CDialogBatchProcessTextOverlay::kTimerTool);
                           Choose(kBatchTextOverlay);
                           // Waits for the tool to be back, and settles again after it, so that
                           // the timer asked about in the next step can come only from that step's
                           // own load.
                           return SettledAll() && Until([&] { return TextTool() != nullptr; }) && SettledAll();
                       },
                       [&] {
                           // With its tool the same load starts it.
                           Text().LoadSettings(&TextSettings(), /*noPreview=*/FALSE);
                           // Read straight after the load, before any message is handled; later
                           // the timer could already have fired and been stopped.
                           withTool = Text().TimerStarted(CDialogBatchProcessTextOverlay::kTimerTool);
                           return true;
                       }}));
    EXPECT_TRUE(toolGone);
    EXPECT_FALSE(afterClock);
    EXPECT_FALSE(afterBox);
    EXPECT_FALSE(afterLoad);
    EXPECT_TRUE(withTool);
}

// Covers how a box changed on the preview turns into edge settings. A move keeps one horizontal
// edge automatic and writes the other as a percentage of the side it is nearer to; a resize writes
// both edges. A move is clamped to the picture, a resize is not. The edges are set afresh before
// each gesture, since each one rewrites them.
TEST_F(OverlayPagesInTheMainPage, keepADraggedBoxInsideThePictureAndAnchorItsEdgesWhereItWent)
{
    SIZE preview{}, input{};
    RECT beforeMove{}, afterMove{};
    int moved[2][4] = {}, resized[2][4] = {};
    struct Case
    {
        // A fraction of the preview's width and not a pixel count, as the preview's size depends
        // on the window. The expected percentages follow directly from it.
        double at; // where the box's edge goes, of the preview's width
        bool rightEdge;
        int kinds[4] = {}, values[4] = {};
    } cases[] = {{0.8, true}, {0.1, false}};
    const auto setUp = [](CBatchTextOverlay& s) {
        s.m_text.SetText(u"Lumio");
        s.m_text.GetFont().SetSizeType(CBatchFont::kPixels);
        s.m_text.GetFont().SetSize(40);
    };
    ASSERT_TRUE(RunOn(
        CanonJpeg("pics/canon.jpg", 1000, 800),
        {[&] { return TextOn(setUp); },
         [&] {
             // With left and right both automatic the box is as wide as its text and centred, and
             // its top stands 100 picture pixels down.
             Edges(T::kAutomatic, 0, T::kAutomatic, 0, T::kPixelsFromTop, 100, T::kAutomatic, 0);
             return SettledAll();
         },
         [&] {
             preview = Text().PreviewSize();
             // The preview is smaller or larger than the 1000-pixel picture by a factor not known
             // here, so the steps work in preview pixels and the checks in percent.
             input = Text().InputSize();
             // A pure move past the right border: back inside, touching it, the size kept.
             beforeMove = Text().GetTextBox();
             const LONG width = beforeMove.right - beforeMove.left;
             // The left edge is put half a box width before the border, so half the box sticks out
             // on the right. Clamping has to move it back by that half, keeping its width.
             DragText(preview.cx - width / 2, beforeMove.top);
             afterMove = Text().GetTextBox();
             Edges(moved[0], moved[1]);
             return SettledAll();
         },
         [&] {
             // A pull of the right handle past the border is not clamped.
             Edges(T::kAutomatic, 0, T::kAutomatic, 0, T::kPixelsFromTop, 100, T::kAutomatic, 0);
             return SettledAll();
         },
         [&] {
             const RECT box = Text().GetTextBox();
             // MulDiv scales picture pixels to the preview, rounding to the nearest: picture
             // column 900 of 1000 becomes the same place on the preview.
             const LONG left = MulDiv(900, preview.cx, 1000);
             // The width is chosen so that the right edge comes to 110 % of the preview's width
             // while the left stays at 90 %. From the right border that is +10 % and about -10 %.
             ResizeText(left, box.top, preview.cx + preview.cx / 10 - left, box.bottom - box.top);
             Edges(resized[0], resized[1]);
             return true;
         },
         [&] {
             // Pure moves with the left edge automatic.
             for (Case& c : cases)
             {
                 // Each case starts again from an automatic left edge and a right edge at the
                 // middle, so the second does not inherit where the first left the box.
                 Edges(T::kAutomatic, 0, T::kPercentFromRight, 50, T::kPixelsFromTop, 100, T::kAutomatic, 0);
                 if (!SettledAll())
                     return false;
                 const RECT box = Text().GetTextBox();
                 // Adding a half rounds to the nearest pixel, which keeps the error small enough
                 // for the percentages below to be compared exactly.
                 const LONG edge = static_cast<LONG>(c.at * preview.cx + 0.5);
                 // DragText takes the box's left side, so for a case about the right edge the
                 // box's width is taken off first. The 20 pixels downwards make it a move in both
                 // directions.
                 DragText(c.rightEdge ? edge - (box.right - box.left) : edge, box.top + 20);
                 Edges(c.kinds, c.values);
             }
             return true;
         }}));
    ASSERT_EQ(input.cx, 1000);
    ASSERT_GT(preview.cx, 0);
    // The box ends up touching the right border: the right edge holds it at 0 % from the right,
    // and the left stays automatic, so a longer text would grow to the left.
    EXPECT_EQ(moved[0][0], T::kAutomatic);
    EXPECT_EQ(moved[0][1], T::kPercentFromRight);
    EXPECT_EQ(moved[1][1], 0);
    EXPECT_NEAR(afterMove.right, preview.cx, 1);
    EXPECT_NEAR(afterMove.right - afterMove.left, beforeMove.right - beforeMove.left, 1);
    // The top, automatic before, is held as a percent from the top now: within a percent.
    EXPECT_NEAR(afterMove.top, beforeMove.top, preview.cy / 100.0 + 1);

    // The left edge at 90 % is nearer the right border, so it is written as 10 % from the right
    // and not as 90 % from the left.
    EXPECT_EQ(resized[0][0], T::kPercentFromRight);
    EXPECT_EQ(resized[1][0], 10);
    EXPECT_EQ(resized[0][1], T::kPercentFromRight);
    // Only the sign is checked, because the exact figure near -10 depends on how the preview's
    // width divides by ten.
    EXPECT_LT(resized[1][1], 0); // beyond the right border

    // The right edge at 0.8 of the width is 20 % from the right, so the right edge goes on holding
    // the box.
    EXPECT_EQ(cases[0].kinds[0], T::kAutomatic);
    EXPECT_EQ(cases[0].kinds[1], T::kPercentFromRight);
    EXPECT_EQ(cases[0].values[1], 20);
    // With its left edge at 0.1 the box lies in the left part, and the roles change: the left edge
    // now holds it at 10 % and the right one becomes automatic, although the settings began the
    // other way round.
    EXPECT_EQ(cases[1].kinds[0], T::kPercentFromLeft);
    EXPECT_EQ(cases[1].values[0], 10);
    EXPECT_EQ(cases[1].kinds[1], T::kAutomatic);
}

// Follows the layout in the other direction, from the settings to the box. Two automatic edges
// centre the text, one fixed edge lets the measured width decide the other, and an offset typed
// beyond the opposite edge is pulled back when the field loses the focus.
TEST_F(OverlayPagesInTheMainPage, layTheBoxOutFromItsEdgesAroundTheMeasuredText)
{
    SIZE preview{};
    RECT centred{}, ending{};
    SIZE block{};
    std::string clamped;
    ASSERT_TRUE(RunOn(CanonJpeg("pics/canon.jpg", 1000, 800),
                      {[&] {
                          Choose(kBatchTextOverlay);
                          TextSettings().m_text.SetText(u"Lumio");
                          TextSettings().m_text.GetFont().SetSizeType(CBatchFont::kPixels);
                          TextSettings().m_text.GetFont().SetSize(80);
                          // Taken before the edges are set, since it depends on the window and the
                          // picture and not on the text.
                          preview = Text().PreviewSize();
                          // Four automatic edges: centred on the whole picture, the text's size.
                          Edges(T::kAutomatic, 0, T::kAutomatic, 0, T::kAutomatic, 0, T::kAutomatic, 0);
                          centred = Text().GetTextBox();
                          TextOverlayDrawParams record;
                          Text().LayOutFromControls(record, true);
                          // The text is measured here by a renderer of the test's own, from the
                          // same record the page builds for the preview. The box is thus compared
                          // with a separate measurement and not with itself.
                          block = TextOverlayRenderer().MeasureTextBlock(record, preview.cx, preview.cy);
                          // Left automatic, right 10 % from the right of 1000: ends at 900.
                          Edges(T::kAutomatic, 0, T::kPercentFromRight, 10, T::kPixelsFromTop, 0, T::kAutomatic, 0);
                          ending = Text().GetTextBox();
                          // The left offset may run from 0 to the right edge: 5000 pixels clamp to 900 on leaving.
                          Edges(T::kPixelsFromLeft, 0, T::kPercentFromRight, 10, T::kPixelsFromTop, 0, T::kAutomatic, 0);
                          G& tab = Text().GetGeneralTab();
                          // The first tab has to be showing, because a hidden window's fields
                          // cannot be used as a user would, and the next lines depend on the focus
                          // moving between two of them.
                          Text().SelectTab(0);
                          Type(tab, G::kLeftEdit, u"5000");
                          // The field must have the focus before it can lose it; the limit is
                          // applied on the way out, not while the user is still typing.
                          tab.GetDlgItem(G::kLeftEdit)->SetFocus();
                          tab.GetDlgItem(G::kText)->SetFocus(); // leaving the field
                          clamped = ItemText(tab, G::kLeftEdit);
                          return true;
                      }}));
    ASSERT_GT(preview.cx, 0);
    // (The box is laid out on the full-size picture and scaled: a pixel or two.)
    EXPECT_NEAR((centred.left + centred.right) / 2.0, preview.cx / 2.0, 1);
    EXPECT_NEAR((centred.top + centred.bottom) / 2.0, preview.cy / 2.0, 1);
    EXPECT_NEAR(centred.right - centred.left, block.cx, 2);
    EXPECT_NEAR(centred.bottom - centred.top, block.cy, 2);
    // 10 % from the right of 1000 is column 900, scaled to the preview. This edge is the fixed one
    // and is compared exactly.
    EXPECT_EQ(ending.right, MulDiv(900, preview.cx, 1000));
    // The left edge is not set anywhere; it follows from the fixed right edge less the width of
    // the text, with a little room for the rounding of both.
    EXPECT_NEAR(ending.left, ending.right - block.cx, 2);
    // The left edge may go as far as the right one, which stands at 1000 - 100 = 900.
    EXPECT_EQ(clamped, "900");
}

// Drives three menus and the alignment buttons of the general tab. The point shared by the parts
// is that the controls must not lose what they cannot show: an alignment without a button and an
// angle without a menu entry are still kept and stored.
TEST_F(OverlayPagesInTheMainPage, keepTheSizeKindAlignmentAndRotationMenusAsTheUserChoseThem)
{
    int kindAfterSame = -1, sizeAfterSame = -1, kindAfterPixels = -1, sizeAfterPixels = -1;
    UINT lastCheck = 0;
    bool noneTicked = true;
    int storedAlignment = 0, bottomAlignment = 0;
    struct Case
    {
        double angle;
        // Zero stands for a menu with nothing ticked, as expected for 45 degrees.
        UINT ticked;
        // Starts at 99 because 0 is a proper answer here; the 45 degree case would otherwise pass
        // without the menu having been opened.
        UINT got = 99;
    } cases[] = {{0.0, G::kRotation0Command}, {-90.0, G::kRotationMinus90Command}, {90.0, G::kRotationPlus90Command},
                 {45.0, 0}};
    double chosenAngle = 0;
    ASSERT_TRUE(RunOn(CanonJpeg("pics/canon.jpg", 1000, 800), {[&] {
        Choose(kBatchTextOverlay);
        G& tab = Text().GetGeneralTab();
        Text().SelectTab(0);
        UINT answer = 0;
        // Stands in for the popup menu, which would wait for a mouse. The lambda refers to
        // `answer`, so setting that variable before a click decides what the next menu returns.
        tab.chooseMenuCommand = [&](UINT) { return answer; };
        // The kind already chosen changes nothing.
        TextSettings().m_text.GetFont().SetSizeType(CBatchFont::kRelative);
        TextSettings().m_text.GetFont().SetSize(50);
        Text().LoadSettings(&TextSettings(), TRUE);
        answer = G::kRelativeCommand;
        // The click builds the menu, ticks the present kind and gets the answer from the hook.
        // Choosing the kind already in force must not convert the number a second time.
        Command(tab, G::kSizeKind, BN_CLICKED);
        lastCheck = tab.GetLastMenuCheck();
        sizeAfterSame = tab.GetSizeSlider().GetPos();
        kindAfterSame = tab.GetSizeKind();
        // Pixels: 50 per 1024 of the 1281-pixel diagonal is 62.5, rounded 63.
        answer = G::kPixelsCommand;
        Command(tab, G::kSizeKind, BN_CLICKED);
        kindAfterPixels = tab.GetSizeKind();
        // The diagonal of 1000 x 800 is 1280.6, rounded to 1281, and 50 x 1281 / 1024 is 62.55,
        // which makes 63. The number is converted with the kind, so the text keeps its size on the
        // picture.
        sizeAfterPixels = tab.GetSizeSlider().GetPos();

        // Alignment 1 ticks no button; storing keeps 1.
        TextSettings().m_text.GetFont().SetAlignment(1);
        Text().LoadSettings(&TextSettings(), TRUE);
        // The loop runs through the tab's own table of buttons, so a button added there is covered
        // here as well.
        for (const G::AlignmentButton& b : G::kAlignments)
            noneTicked = noneTicked && tab.IsDlgButtonChecked(static_cast<int>(b.control)) == BST_UNCHECKED;
        CBatchTextOverlay stored;
        // Storing with no button ticked must hand back the 1 that was loaded. Working it out from
        // the buttons alone would lose it.
        Text().StoreSettings(&stored);
        storedAlignment = stored.m_text.GetFont().GetAlignment();
        // Now a button is really clicked, so the value kept until here has to give way to the
        // button's own, which is 9.
        Command(tab, 10846, BN_CLICKED); // bottom
        Text().StoreSettings(&stored);
        bottomAlignment = stored.m_text.GetFont().GetAlignment();

        // The rotation menu ticks 0, -90 and 90 only.
        answer = 0;
        // Answering 0 leaves the menu without a choice, so opening it reports the tick and does
        // not change the angle just loaded.
        for (Case& c : cases)
        {
            TextSettings().m_text.SetAngle(c.angle);
            Text().LoadSettings(&TextSettings(), TRUE);
            Command(tab, G::kRotation, BN_CLICKED);
            c.got = tab.GetLastMenuCheck();
        }
        answer = G::kRotationMinus90Command;
        Command(tab, G::kRotation, BN_CLICKED);
        chosenAngle = tab.GetAngle();
        // The hook holds a reference to `answer`, a local of this step, so it has to be taken away
        // before the step returns.
        tab.chooseMenuCommand = nullptr;
        return true;
    }}));
    EXPECT_EQ(lastCheck, G::kRelativeCommand);
    EXPECT_EQ(sizeAfterSame, 50);
    EXPECT_EQ(kindAfterSame, CBatchFont::kRelative);
    EXPECT_EQ(kindAfterPixels, CBatchFont::kPixels);
    EXPECT_EQ(sizeAfterPixels, 63);
    EXPECT_TRUE(noneTicked);
    EXPECT_EQ(storedAlignment, 1);
    EXPECT_EQ(bottomAlignment, 9);
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.ticked) << c.angle;
    EXPECT_EQ(chosenAngle, -90.0);
}

// The style, alignment, rotation, size-kind and special-character buttons
// show their icons; a face this machine lacks selects nothing in the list
// and is stored as it came, a face it has is chosen by its beginning.
TEST_F(OverlayPagesInTheMainPage, showTheButtonsIconsAndKeepAFaceThisMachineLacks)
{
    // Collects the control numbers of icon buttons that have no picture, so a failure names the
    // buttons and does not merely count them.
    std::vector<UINT> bare;
    int iconButtons = 0;
    int absentSelection = 0;
    std::string absentStored, presentStored;
    ASSERT_TRUE(RunOn(CanonJpeg("pics/canon.jpg", 1000, 800), {[&] {
        Choose(kBatchTextOverlay);
        G& tab = Text().GetGeneralTab();
        // Walks the tab's direct children, so buttons are found by their class and style; a new
        // icon button is checked without being listed here.
        for (HWND c = ::GetWindow(tab.GetSafeHwnd(), GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
        {
            WCHAR kind[32] = {};
            ::GetClassNameW(c, kind, 32);
            if (std::u16string(kind) != u"Button" || !(::GetWindowLongW(c, GWL_STYLE) & BS_ICON))
                continue;
            ++iconButtons;
            // The button answers with its image's handle, or 0 when none was set. An icon-style
            // button without an image would be drawn blank.
            if (!::SendMessageW(c, BM_GETIMAGE, IMAGE_ICON, 0))
                bare.push_back(static_cast<UINT>(::GetDlgCtrlID(c)));
        }
        TextSettings().m_text.GetFont().SetFaceName(CString(u"Lumio Absent Face"));
        Text().LoadSettings(&TextSettings(), TRUE);
        // The list answers -1 when nothing is selected. That is the wanted state: picking some
        // other face would replace the user's choice on the next store.
        absentSelection = tab.GetFontList().GetCurSel();
        CBatchTextOverlay stored;
        Text().StoreSettings(&stored);
        absentStored = stored.m_text.GetFont().GetFaceName().ToUtf8();
        TextSettings().m_text.GetFont().SetFaceName(CString(u"DejaVu Sans"));
        Text().LoadSettings(&TextSettings(), TRUE);
        // The same record is stored into again; the absent face from before has to be overwritten
        // now that the list has a selection.
        Text().StoreSettings(&stored);
        presentStored = stored.m_text.GetFont().GetFaceName().ToUtf8();
        return true;
    }}));
    EXPECT_GE(iconButtons, 14); // style 3, alignment 9, rotation, size kind, characters
    EXPECT_TRUE(bare.empty()) << ::testing::PrintToString(bare);
    EXPECT_EQ(absentSelection, -1);
    EXPECT_EQ(absentStored, "Lumio Absent Face");
    // rfind with position 0 tests the beginning only, so a listed name that goes on after "DejaVu
    // Sans" passes too.
    EXPECT_EQ(presentStored.rfind("DejaVu Sans", 0), 0u) << presentStored;
}

// The tab's special-character menu inserts at the caret and must leave the caret behind what it
// inserted. The three commands therefore come out in the order they were chosen, between the a and
// the b; a caret left in place would turn them round.
TEST_F(OverlayPagesInTheMainPage, insertTheSpecialCharactersAtTheCaret)
{
    std::string text;
    ASSERT_TRUE(RunOn(CanonJpeg("pics/canon.jpg", 1000, 800), {[&] {
        Choose(kBatchTextOverlay);
        G& tab = Text().GetGeneralTab();
        Text().SelectTab(0);
        UINT answer = 0;
        tab.chooseMenuCommand = [&](UINT) { return answer; };
        tab.GetTextEdit().SetWindowText(u"ab");
        // An empty selection between the two letters. A selection with length would be replaced by
        // the first character, and a caret at either end could not tell inserting from appending.
        tab.GetTextEdit().SetSel(1, 1);
        for (UINT command : {G::kRegisteredCommand, G::kCopyrightCommand, G::kTrademarkCommand})
        {
            answer = command;
            Command(tab, G::kSpecialCharacters, BN_CLICKED);
        }
        tab.chooseMenuCommand = nullptr;
        text = ItemText(tab, G::kText);
        return true;
    }}));
    EXPECT_EQ(text, "a\u00ae\u00a9\u2122b");
}

// Every slider of the five tabs, its caption, track, number and spin, lies
// within its tab and over no other control (the slider is wider than the
// rectangle the tab gives it, and centres itself on that rectangle).
TEST_F(OverlayPagesInTheMainPage, keepEverySliderWholeInsideItsTabAndClearOfTheOtherControls)
{
    // All faults are gathered before anything is reported, so one run shows every slider that is
    // out of place.
    std::vector<std::string> faults;
    int sliders = 0;
    const auto check = [&](CWnd& tab, const char* name) {
        RECT client{};
        ::GetClientRect(tab.GetSafeHwnd(), &client);
        struct Child
        {
            HWND hwnd;
            std::u16string kind;
            RECT rect;
        };
        std::vector<Child> children;
        for (HWND c = ::GetWindow(tab.GetSafeHwnd(), GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
        {
            // This looks at the child's own visible bit. IsWindowVisible would also ask the
            // parents and would answer no for every control of a tab not in front, so tabs that
            // are not selected could not be checked.
            if (!(::GetWindowLongW(c, GWL_STYLE) & WS_VISIBLE))
                continue;
            WCHAR kind[64] = {};
            ::GetClassNameW(c, kind, 64);
            RECT r{};
            ::GetWindowRect(c, &r);
            ::MapWindowPoints(nullptr, tab.GetSafeHwnd(), reinterpret_cast<POINT*>(&r), 2);
            // By now the rectangle has been mapped from the screen to the tab's client area, so 0
            // and client.right are the borders and children can be compared with one another.
            children.push_back({c, kind, r});
        }
        for (const Child& a : children)
        {
            if (a.kind != u"CFancySlider")
                continue;
            ++sliders;
            const std::string id = std::string(name) + " slider " + std::to_string(::GetDlgCtrlID(a.hwnd));
            // Only left and right are tested, the direction in which a slider is wider than the
            // space the tab gives it.
            if (a.rect.left < 0 || a.rect.right > client.right)
                faults.push_back(id + " reaches out of the tab: " + std::to_string(a.rect.left) + ".." +
                                 std::to_string(a.rect.right) + " of " + std::to_string(client.right));
            for (const Child& b : children)
            {
                // IntersectRect answers true for a shared area and not for a shared edge, so
                // controls that merely touch are no fault. The slider itself is left out by its
                // handle.
                RECT overlap{};
                // (A drop-down list's window may take its list's height.)
                if (b.hwnd != a.hwnd && b.kind != u"ComboBox" && ::IntersectRect(&overlap, &a.rect, &b.rect))
                    faults.push_back(id + " lies over control " + std::to_string(::GetDlgCtrlID(b.hwnd)) + " (" +
                                     N(b.kind) + ")");
            }
        }
    };
    ASSERT_TRUE(RunOn(CanonJpeg("pics/canon.jpg", 1000, 800), {[&] {
        Choose(kBatchTextOverlay);
        check(Text().GetGeneralTab(), "text");
        check(Text().GetBoxTab(), "box effects");
        CDialogBatchProcessTextOverlayEffectText& effects = Text().GetTextTab();
        // Each special effect shows its own sliders and angle.
        for (int i = 0; i < effects.GetEffectList().GetCount(); ++i)
        {
            // Setting the selection sends no notice, so the command after it is what makes the tab
            // show the controls of that effect. Without it each turn would measure the same
            // controls.
            effects.GetEffectList().SetCurSel(i);
            Command(effects, Fx::kEffectList, CBN_SELCHANGE);
            check(effects, ("text effects " + std::to_string(i)).c_str());
        }
        Choose(kBatchImageOverlay);
        check(Watermark().GetImageTab(), "picture");
        check(Watermark().GetPlacementTab(), "placement");
        return true;
    }}));
    // A lower limit only, as a slider is counted once for each effect that shows it. It guards
    // against a run that finds no sliders and so reports no faults.
    EXPECT_GT(sliders, 10);
    EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
}

// ---- the effect tabs ----------------------------------------------------------------------------------

TEST_F(OverlayPagesInTheMainPage, keepEachEffectsValuesAndShowOnlyItsControls)
{
    int effect = -1, slider = 0, storedSwirl = 0;
    bool blurFirst = false, blurSecond = true, pixelateOption = false, pixelateAngle = true;
    std::string caption;
    int option = 0, tilesSize = 0, tilesScatter = 0, swirlAfter = 0;
    ASSERT_TRUE(RunOn(CanonJpeg("pics/canon.jpg", 1000, 800), {[&] {
        Choose(kBatchTextOverlay);
        CDialogBatchProcessTextOverlayEffectText& tab = Text().GetTextTab();
        // The text effects tab must be the one in front: the `visible` helper below uses
        // IsWindowVisible, which is false for controls in a hidden tab.
        TextSettings().SetTab(CBatchTextOverlay::kTabTextEffect);
        // A swirl of -40 reads back as -40.
        TextSettings().m_textEffects.m_effects.SetOption(CBatchOverlayEffects::kDauber + kOverlaySwirl);
        TextSettings().m_textEffects.m_effects.m_swirl.SetStrength(-40);
        Text().LoadSettings(&TextSettings(), TRUE);
        effect = tab.GetCurrentEffect();
        // The slider has to take negative positions; a range beginning at 0 would turn the -40
        // into 0 here and again in the store below.
        slider = tab.GetSlider(Fx::kFirst).GetPos();
        CBatchTextOverlay stored;
        Text().StoreSettings(&stored);
        storedSwirl = stored.m_textEffects.m_effects.m_swirl.GetStrength();

        auto visible = [&](UINT id) { return tab.GetDlgItem(static_cast<int>(id))->IsWindowVisible() != 0; };
        // Changes the effect as a user does: the selection and then the notice the list would have
        // sent.
        auto choose = [&](int index) {
            tab.GetEffectList().SetCurSel(index);
            Command(tab, Fx::kEffectList, CBN_SELCHANGE);
        };
        choose(kOverlayBlur);
        blurFirst = visible(Fx::kFirst);
        blurSecond = visible(Fx::kSecond);
        choose(kOverlayPixelate);
        // The controls are shared by all effects and shown as needed. Pixelate uses the option but
        // not the angle, and blur the first slider but not the second.
        pixelateOption = visible(Fx::kEffectOption);
        pixelateAngle = visible(Fx::kEffectAngle);
        caption = ItemText(tab, Fx::kEffectOption);

        // After tiles, a switch to swirl stores only the swirl's strength.
        TextSettings().m_textEffects.m_effects.SetOption(CBatchOverlayEffects::kDauber + kOverlayTiles);
        TextSettings().m_textEffects.m_effects.m_tiles.SetSize(123);
        Text().LoadSettings(&TextSettings(), TRUE);
        choose(kOverlaySwirl);
        // A fresh record with tile values of its own, 7 and 8, which differ from the 123 loaded
        // into the tab. If storing wrote the tiles too, the 123 would show up in it.
        CBatchTextOverlay other;
        other.m_textEffects.m_effects.m_tiles.SetSize(7);
        other.m_textEffects.m_effects.m_tiles.SetScatter(8);
        Text().StoreSettings(&other);
        option = other.m_textEffects.m_effects.GetOption();
        tilesSize = other.m_textEffects.m_effects.m_tiles.GetSize();
        tilesScatter = other.m_textEffects.m_effects.m_tiles.GetScatter();
        // The -40 was still in the profile's record when it was loaded for the tiles, so the
        // switch to swirl has to bring back that value and not a default.
        swirlAfter = other.m_textEffects.m_effects.m_swirl.GetStrength();
        return true;
    }}));
    EXPECT_EQ(effect, kOverlaySwirl);
    EXPECT_EQ(slider, -40);
    EXPECT_EQ(storedSwirl, -40);
    EXPECT_TRUE(blurFirst);
    EXPECT_FALSE(blurSecond);
    EXPECT_TRUE(pixelateOption);
    EXPECT_FALSE(pixelateAngle);
    EXPECT_EQ(caption, TextOf(26656));
    EXPECT_EQ(option, CBatchOverlayEffects::kDauber + kOverlaySwirl);
    EXPECT_EQ(tilesSize, 7);
    EXPECT_EQ(tilesScatter, 8);
    EXPECT_EQ(swirlAfter, -40);
}

// Moving a control that belongs to an effect switches the effect on, so the user sees the result
// of the movement. The reset is checked on both tabs because their defaults differ: the box starts
// with shadow, bevel and effect off, the text with its shadow on.
TEST_F(OverlayPagesInTheMainPage, tickTheShadowAndBevelWhenTheirControlsMoveAndResetEachTabToItsOwnDefaults)
{
    bool untickedFirst = false, tickedBySlider = false, bevelTicked = false, textShadowAfterReset = false;
    int bevel = -1, storedBevel = -1;
    bool boxOff[3] = {};
    ASSERT_TRUE(RunOn(CanonJpeg("pics/canon.jpg", 1000, 800), {[&] {
        Choose(kBatchTextOverlay);
        CDialogBatchProcessTextOverlayEffectBox& box = Text().GetBoxTab();
        CDialogBatchProcessTextOverlayEffectText& text = Text().GetTextTab();
        TextSettings().SetTab(CBatchTextOverlay::kTabBoxEffect);
        TextSettings().m_boxEffects.m_shadow.SetEnabled(0);
        Text().LoadSettings(&TextSettings(), TRUE);
        // Confirms the starting state, without which a shadow ticked all along would pass as one
        // ticked by the slider.
        untickedFirst = box.IsDlgButtonChecked(Fx::kShadow) == BST_UNCHECKED;
        SliderMoved(box, box.GetSlider(Fx::kShadowOpacity), 60);
        tickedBySlider = box.IsDlgButtonChecked(Fx::kShadow) == BST_CHECKED;
        // A bevel angle of 360 from the dial is stored as 0.
        HWND dial = box.GetDlgItem(Fx::kBevelAngle)->GetSafeHwnd();
        ::SendMessageW(dial, kAngleSetDegrees, 0, 0);
        // The dial calls the same direction 360 that the settings call 0. The tab has to bring it
        // into the range from 0 to 359 before storing, and the bevel gets ticked by the change as
        // the shadow did.
        box.SendMessage(kAngleChanged, reinterpret_cast<WPARAM>(dial), 360); // east, as the dial reports it
        bevel = box.GetBevelAngle();
        bevelTicked = box.IsDlgButtonChecked(Fx::kBevel) == BST_CHECKED;
        CBatchTextOverlay stored;
        Text().StoreSettings(&stored);
        storedBevel = stored.m_boxEffects.m_bevel.GetAngle();

        Command(box, Fx::kReset, BN_CLICKED);
        int i = 0;
        // Shadow and bevel were both ticked by the movements above, so finding them off shows that
        // the reset acted.
        for (UINT check : {Fx::kShadow, Fx::kBevel, Fx::kEffect})
            boxOff[i++] = box.IsDlgButtonChecked(static_cast<int>(check)) == BST_UNCHECKED;
        // The shadow is switched off first, so a tick after the reset can come only from the text
        // tab's defaults.
        TextSettings().m_textEffects.m_shadow.SetEnabled(0);
        Text().LoadSettings(&TextSettings(), TRUE);
        Command(text, Fx::kReset, BN_CLICKED);
        textShadowAfterReset = text.IsDlgButtonChecked(Fx::kShadow) == BST_CHECKED;
        return true;
    }}));
    EXPECT_TRUE(untickedFirst);
    EXPECT_TRUE(tickedBySlider);
    EXPECT_EQ(bevel, 0);
    EXPECT_TRUE(bevelTicked);
    EXPECT_EQ(storedBevel, 0);
    for (bool off : boxOff)
        EXPECT_TRUE(off);
    EXPECT_TRUE(textShadowAfterReset);
}

// ---- the watermark page -----------------------------------------------------------------------------

TEST_F(OverlayPagesInTheMainPage, placeAFreshWatermarkCentredWithPercentAnchorsHoldingIt)
{
    SIZE preview{};
    RECT r{};
    std::u16string path;
    int hOption = -1, vOption = -1, hValue = -1, vValue = -1, width = 0, height = 0;
    int mOptionH = -1, mOptionV = -1;
    int listAfterCentred = -1, storedWidth = 0, storedHeight = 0, pictureWidth = -1, pictureHeight = -1;
    ASSERT_TRUE(RunOn(CanonJpeg("pics/canon.jpg", 1000, 800), {[&] {
        // The page made as its row is first chosen: a fresh record.
        Choose(kBatchImageOverlay);
        CDialogBatchProcessWaterMarkMain& page = Watermark();
        CDialogBatchProcessWaterMarkEffect& placement = page.GetPlacementTab();
        preview = page.PreviewSize();
        // The rectangle is in preview pixels, while the record read below holds the size in
        // picture pixels and the offsets in percent.
        r = page.PreviewRect();
        path = page.GetImageTab().GetPath();
        hOption = placement.GetHorizontalOption();
        vOption = placement.GetVerticalOption();
        // Read from the profile without a store in this step: choosing the page has already
        // written its first placement there.
        const CBatchImageOverlayMisc& misc = Profile().m_imageOverlay.GetMisc();
        mOptionH = misc.GetHorizontalOption(), mOptionV = misc.GetVerticalOption();
        hValue = misc.GetHorizontalValue(), vValue = misc.GetVerticalValue();
        width = misc.GetWidth(), height = misc.GetHeight();

        // Centred options select no anchor: the list keeps what it had.
        CBatchImageOverlay centred;
        centred.GetMisc().SetHorizontalOption(kLocationAutomatic);
        centred.GetMisc().SetVerticalOption(kLocationAutomatic);
        centred.GetMisc().SetHorizontalValue(0);
        centred.GetMisc().SetVerticalValue(0);
        // Entry 1 is chosen as a mark. The centred record has no matching entry, so the load must
        // leave the selection here and not clear it or move it to the first.
        placement.GetHorizontalList().SetCurSel(1);
        page.LoadSettings(&centred, TRUE);
        listAfterCentred = placement.GetHorizontalList().GetCurSel();

        // Zero width and height store the picture's own size.
        placement.InputRect() = RECT{0, 0, 0, 0};
        CBatchImageOverlay stored;
        page.StoreSettings(&stored);
        storedWidth = stored.GetMisc().GetWidth(), storedHeight = stored.GetMisc().GetHeight();
        // Without a picture the sizes stay at -1 and cannot equal the stored ones, so a picture
        // that did not load fails the test.
        if (!page.GetImageTab().GetPicture().IsNull())
            pictureWidth = page.GetImageTab().GetPicture()->GetWidth(),
            pictureHeight = page.GetImageTab().GetPicture()->GetHeight();
        return true;
    }}));
    ASSERT_GT(preview.cx, 0);
    EXPECT_EQ(path, u"[Lumio]");
    // The built-in picture is a fifth of the preview's smaller side, centred:
    // 160 of the picture's 800 pixels.
    const int side = std::min(preview.cx, preview.cy) / 5;
    EXPECT_NEAR(r.right - r.left, side, 1);
    EXPECT_NEAR(r.bottom - r.top, side, 1);
    EXPECT_NEAR(r.left + r.right, preview.cx, 1);
    EXPECT_NEAR(r.top + r.bottom, preview.cy, 1);
    EXPECT_EQ(hOption, kLocationPercentFromLeft);
    EXPECT_EQ(vOption, kLocationPercentFromBottom);
    EXPECT_EQ(mOptionH, kLocationPercentFromLeft);
    EXPECT_EQ(mOptionV, kLocationPercentFromBottom);
    // The mark is placed in whole preview pixels. One of them covers this many picture pixels,
    // which is how far the stored size may be off, with one more for rounding.
    const double pixel = 1000.0 / preview.cx; // a preview pixel in the picture's
    EXPECT_NEAR(width, 160, pixel + 1);
    EXPECT_NEAR(height, 160, pixel + 1);
    // Centred, 160 of 1000 leaves 420 on the left, which is 42 %. Upright, 160 of 800 leaves 320
    // below, which is 40 %, counted from the bottom as the option says.
    EXPECT_NEAR(hValue, 42, 1);
    EXPECT_NEAR(vValue, 40, 1);
    EXPECT_EQ(listAfterCentred, 1);
    EXPECT_EQ(storedWidth, pictureWidth);
    EXPECT_EQ(storedHeight, pictureHeight);
}

// The offset field and the tool on the preview write to each other, so a typed offset must not be
// undone by the tool still telling its former place. That report is dropped once, and a real drag
// afterwards has to count. If the page went on ignoring the tool, the drag to a quarter of the
// width would be lost.
TEST_F(OverlayPagesInTheMainPage, dropTheToolsEchoOfATypedOffsetOnceAndClampADragToThePreview)
{
    SIZE preview{};
    RECT markSize{}, typed{}, afterEcho{}, typedAgain{}, dragged{}, past{};
    int echoValue = -1, typedValue = -1, draggedValue = -1;
    // The watermark's counterpart of DragText. Without a tool it does nothing, and the unchanged
    // rectangles then fail the checks.
    const auto drag = [&](LONG x, LONG y) {
        CWatermarkTool* tool = WatermarkTool();
        if (!tool)
            return;
        tool->OnMoveStart(nullptr);
        tool->GetLayer()->SetPosition(x, y);
        tool->OnMoveEnd(nullptr);
    };
    ASSERT_TRUE(RunOn(
        CanonJpeg("pics/canon.jpg", 1000, 800),
        {[&] {
             // The operation goes on with the first change; its tool comes.
             Choose(kBatchImageOverlay);
             Clicked(Watermark().GetPlacementTab(), P::kCentre);
             // Waiting for the tool's parameters as well as the tool matters: it is on the view a
             // little earlier than it has a watermark to move.
             return SettledAll() && Until([&] { return WatermarkTool() && WatermarkTool()->GetParameters(); }) &&
                    SettledAll();
         },
         [&] {
             CDialogBatchProcessWaterMarkMain& page = Watermark();
             CDialogBatchProcessWaterMarkEffect& placement = page.GetPlacementTab();
             preview = page.PreviewSize();
             markSize = page.PreviewRect();
             page.SelectTab(1);
             placement.GetHorizontalList().SetCurSel(0); // pixels from left
             // The list is set to pixels from left first, so the number typed next is read as
             // picture pixels and not as a percentage.
             Command(placement, P::kHorizontalAnchor, CBN_SELCHANGE);
             // 200 typed; before the tool has it, the tool joins the preview
             // again (as after a render) and tells its old place: dropped.
             Type(placement, P::kHorizontalEdit, u"200");
             if (CWatermarkTool* tool = WatermarkTool())
                 tool->SetView(nullptr);
             // Read at once, before anything settles, as the report came during the SetView call;
             // waiting would hide a jump to the old place and back.
             afterEcho = page.PreviewRect();
             echoValue = placement.GetHorizontalValue();
             return SettledAll();
         },
         [&] {
             // 100 typed, and the tool takes it without a word: the next drag moves.
             Type(Watermark().GetPlacementTab(), P::kHorizontalEdit, u"100");
             typed = Watermark().PreviewRect();
             return SettledAll();
         },
         [&] {
             // Measured again after settling: the typed place has to outlast the render and the
             // tool's taking it over, not only the moment of typing.
             typedAgain = Watermark().PreviewRect();
             typedValue = Watermark().GetPlacementTab().GetHorizontalValue();
             // Nothing is left to drop now, so this first drag must be believed straight away.
             drag(preview.cx / 4, 10);
             dragged = Watermark().PreviewRect();
             draggedValue = Watermark().GetPlacementTab().GetHorizontalValue();
             // Past the right edge: its right edge on the last column.
             drag(preview.cx - (markSize.right - markSize.left) / 2, 10);
             past = Watermark().PreviewRect();
             return SettledAll();
         }}));
    ASSERT_GT(preview.cx, 0);
    // Preview pixels for one picture pixel. The typed 200 and 100 are picture pixels and must be
    // multiplied by it before they are compared with the rectangles.
    const double scale = preview.cx / 1000.0;
    EXPECT_NEAR(afterEcho.left, 200 * scale, 1);
    EXPECT_EQ(echoValue, 200);
    EXPECT_NEAR(typed.left, 100 * scale, 1);
    EXPECT_EQ(typedAgain.left, typed.left);
    EXPECT_EQ(typedValue, 100);
    EXPECT_EQ(dragged.left, preview.cx / 4);
    // The way back from the preview to the picture: one preview pixel is 1 / scale picture pixels,
    // so the number can be off by that much, and one for rounding.
    EXPECT_NEAR(draggedValue, preview.cx / 4 / scale, 1 / scale + 1);
    const LONG width = markSize.right - markSize.left;
    // The right side is the last column itself, not the one after it, so left and right lie width
    // - 1 apart. With a preview 500 wide and a mark 80 wide, that is 420 and 499.
    EXPECT_EQ(past.right, preview.cx - 1);
    EXPECT_EQ(past.left, preview.cx - width);
}

// Changes opacity and blending, resets all operations from the main page, and compares the records
// made for the tool before and after. The record is what the watermark is drawn from, so this
// catches a page that resets its controls and goes on drawing with old values.
TEST_F(OverlayPagesInTheMainPage, useFullOpacityNormalBlendingAndNoColourAfterTheResetOfAllOperations)
{
    CWatermarkParams before, after;
    int reset = -1;
    ASSERT_TRUE(RunOn(CanonJpeg("pics/canon.jpg", 1000, 800),
                      {[&] {
                           Choose(kBatchImageOverlay);
                           CDialogBatchProcessWaterMarkMain& page = Watermark();
                           SliderMoved(page.GetPlacementTab(), page.GetPlacementTab().GetOpacitySlider(), 40);
                           page.GetPlacementTab().GetBlendList().SetCurSel(3);
                           Command(page.GetPlacementTab(), P::kBlend, CBN_SELCHANGE);
                           // Filled before the preview has settled: the record comes from the
                           // page's present state, not from the last render.
                           page.FillToolRecord(before);
                           return SettledAll();
                       },
                       [&] {
                           // The main page's Reset: every operation back to its defaults.
                           Clicked(Page(), CBatchProcessMainPage::kReset);
                           return SettledAll();
                       },
                       [&] {
                           // The row is chosen again before the page is asked, so the page has
                           // taken up the reset settings by the time the record is filled.
                           Choose(kBatchImageOverlay);
                           Watermark().FillToolRecord(after);
                           reset = Profile().m_imageOverlay.GetReset();
                           return true;
                       }}));
    // Shows that the changes had arrived; if they had not, the defaults found afterwards would
    // prove nothing.
    EXPECT_EQ(before.opacity, 40);
    EXPECT_EQ(before.blendMode, 3);
    EXPECT_EQ(after.opacity, 100);
    EXPECT_EQ(after.blendMode, 0);
    EXPECT_EQ(after.keyColour, 0);
    EXPECT_EQ(after.fileName, u"[Lumio]");
    // The settings' reset mark reads 0 once the page has been opened on them again, so a later
    // visit does not count as a fresh reset.
    EXPECT_EQ(reset, 0);
}

// ---- the watermark's picture tab ---------------------------------------------------------------------

class WatermarkPicturesInTheMainPage : public OverlayPagesInTheMainPage
{
protected:
    // Writes the remembered pictures as the tab stores them: each path with its terminator, and
    // one more terminator to end the list. It has to be called before OnTab, because the tab reads
    // the value as it is made. The length is given in bytes, two for each UTF-16 unit. An empty
    // list is written as the final terminator alone.
    void Remember(const std::vector<std::u16string>& paths)
    {
        std::u16string joined;
        for (const auto& p : paths)
            joined += p + u'\0';
        joined += u'\0';
        CSettingsKey key(HKEY_CURRENT_USER, u"Software\\Vor Systems\\Lumio\\120");
        key.SetBinary(u"Watermarks", joined.data(), static_cast<DWORD>(joined.size() * 2));
    }
    CDialogBatchProcessWatermark& Tab() { return Watermark().GetImageTab(); }
    // The names as the list box shows them, without folders. GetRemembered gives the full paths in
    // the same order, so an index found in one can be used in the other.
    std::vector<std::u16string> Listed()
    {
        std::vector<std::u16string> names;
        for (int i = 0; i < Tab().GetList().GetCount(); ++i)
        {
            CString name;
            Tab().GetList().GetLBText(i, name);
            names.emplace_back(name.GetString());
        }
        return names;
    }
    // Both ends are included and 0 stands for A: Files(1, 8) gives markB to markI, eight paths.
    // The files do not exist, as the list keeps paths without needing to open them.
    static std::vector<std::u16string> Files(int from, int to)
    {
        std::vector<std::u16string> out;
        for (int i = from; i <= to; ++i)
            out.push_back(u"/pictures/mark" + std::u16string(1, char16_t(u'A' + i)) + u".png");
        return out;
    }
    // The watermark's picture tab in the main page over the Canon's picture.
    bool OnTab(const std::function<void()>& act)
    {
        // All of `act` runs as one step with the picture tab in front, so it cannot wait for
        // renders between its lines. A test that needs to do so gives RunOn its own steps.
        return RunOn(CanonJpeg("pics/canon.jpg", 1000, 800), {[&] {
            Choose(kBatchImageOverlay);
            Watermark().SelectTab(0);
            act();
            return true;
        }});
    }
};

// The list holds ten at most. The tenth picture is simply added; the eleventh pushes one out, and
// as the built-in picture stands first it is the second entry that goes. A new picture is put at
// the end and selected.
TEST_F(WatermarkPicturesInTheMainPage, keepTenRememberedPicturesKeepingTheBuiltInOneFirst)
{
    // The built-in picture and eight files make nine, one short of the limit, so the first picture
    // remembered below must not push anything out.
    std::vector<std::u16string> nine{u"[Lumio]"};
    for (const auto& f : Files(1, 8))
        nine.push_back(f);
    Remember(nine);
    std::vector<std::u16string> first, last;
    size_t tenth = 0;
    int selected = -1;
    ASSERT_TRUE(OnTab([&] {
        first = Tab().GetRemembered(); // the built-in picture found, nothing dropped
        Tab().SetPath(u"/other/markY.png");
        Tab().RememberPicture();
        // Only the count is taken here; the order is checked after the next one, when an entry has
        // had to go.
        tenth = Tab().GetRemembered().size();
        Tab().SetPath(u"/other/markZ.png");
        Tab().RememberPicture();
        last = Tab().GetRemembered();
        selected = Tab().GetList().GetCurSel();
    }));
    EXPECT_EQ(first, nine);
    EXPECT_EQ(tenth, 10u);
    ASSERT_EQ(last.size(), 10u);
    EXPECT_EQ(last[0], u"[Lumio]");
    // Entry 1 was markB and is gone, so markC, which Files counts as 2, has moved up into its
    // place.
    EXPECT_EQ(last[1], Files(2, 2)[0]); // the second went
    EXPECT_EQ(last[9], u"/other/markZ.png");
    EXPECT_EQ(selected, 9);
}

// Shows that room is made before the search: with ten listed, one goes even if the path turns out
// to be there already. The search compares names without their folders and accepts the beginning
// of a name. Here the built-in picture is not first in the list, so the first entry is the one
// dropped.
TEST_F(WatermarkPicturesInTheMainPage, selectAListedNameForAnotherFolderOrAPrefixAndDropOneWhenTenAreListed)
{
    // markA to markI, nine paths without the built-in picture, which the tab then has to add
    // itself.
    Remember(Files(0, 8));
    int atStart = 0, afterNew = 0, afterListed = 0, afterOther = 0, afterPrefix = 0;
    std::u16string lastAtStart, listedName, otherName, prefixName;
    ASSERT_TRUE(OnTab([&] {
        // The built-in picture joined them (ten), and remembering it again as
        // the settings came dropped the first: nine. One more makes ten.
        atStart = Tab().GetList().GetCount();
        lastAtStart = Tab().GetRemembered().back();
        Tab().SetPath(u"/other/markX.png");
        Tab().RememberPicture();
        // Nine were left after the start, so the new name finds room and makes ten: markB to
        // markI, the built-in picture, markX.
        afterNew = Tab().GetList().GetCount();
        // A listed path with ten listed: the first goes, the path is found: nine.
        Tab().SetPath(Files(5, 5)[0]);
        Tab().RememberPicture();
        // markB is dropped to make room and markF is then found, so nothing is added and nine
        // remain.
        afterListed = Tab().GetList().GetCount();
        listedName = Listed()[static_cast<size_t>(Tab().GetList().GetCurSel())];
        // The same name in another folder, and the start of a listed name.
        Tab().SetPath(u"/elsewhere/markG.png");
        Tab().RememberPicture();
        // With nine listed nothing has to go. Only the name markG.png is compared, so the other
        // folder does not make it a new entry.
        afterOther = Tab().GetList().GetCount();
        otherName = Listed()[static_cast<size_t>(Tab().GetList().GetCurSel())];
        Tab().SetPath(u"/elsewhere/markH");
        Tab().RememberPicture();
        // "markH" without its ending is found in markH.png, so the list stays at nine and selects
        // that entry.
        afterPrefix = Tab().GetList().GetCount();
        prefixName = Listed()[static_cast<size_t>(Tab().GetList().GetCurSel())];
    }));
    EXPECT_EQ(atStart, 9);
    EXPECT_EQ(lastAtStart, u"[Lumio]");
    EXPECT_EQ(afterNew, 10);
    EXPECT_EQ(afterListed, 9);
    EXPECT_EQ(listedName, u"markF.png");
    EXPECT_EQ(afterOther, 9);
    EXPECT_EQ(otherName, u"markG.png");
    EXPECT_EQ(afterPrefix, 9);
    EXPECT_EQ(prefixName, u"markH.png");
}

// Writes a list, opens and closes the wizard without touching anything, and looks at what was
// stored. The order must come back unchanged, and the byte count must include the terminators,
// since a reader finds the end of the list by them.
TEST_F(WatermarkPicturesInTheMainPage, writeTheListBackInItsOrderWithItsByteLength)
{
    const std::vector<std::u16string> paths{u"[Lumio]", u"/p/one.png", u"/p/two words.png"};
    Remember(paths);
    // The tab writes its list as the wizard closes.
    ASSERT_TRUE(OnTab([] {}));
    CSettingsKey key(HKEY_CURRENT_USER, u"Software\\Vor Systems\\Lumio\\120");
    DWORD size = 0;
    // With no buffer the query reports the size in bytes alone, which is enough to notice a
    // missing or doubled terminator.
    ASSERT_EQ(key.QueryValue(u"Watermarks", nullptr, &size), ERROR_SUCCESS);
    // Begins with the two bytes of the final terminator. The three paths have 7, 10 and 16
    // characters and take 16, 22 and 34 bytes with their own, so 74 in all.
    DWORD expected = 2;
    for (const auto& p : paths)
        expected += static_cast<DWORD>(2 * p.size() + 2);
    EXPECT_EQ(size, expected);
    // Opened again: the same order.
    std::vector<std::u16string> again;
    // The first wizard has to be gone before another is opened, so that the second list is really
    // read from the registry and not left over in a window.
    wizard.reset();
    ASSERT_TRUE(OnTab([&] { again = Tab().GetRemembered(); }));
    EXPECT_EQ(again, paths);
}

// Two ways to set the clear colour. A typed part is limited to 255 while it is typed; a click on
// the thumbnail takes the colour under the mouse and, because a clear colour and the alpha exclude
// each other, switches from alpha to transparency.
TEST_F(WatermarkPicturesInTheMainPage, limitTypedColoursAndTakeAClickedOneInTransparencyMode)
{
    // The wanted and the found colours start at different values, so a click that was not carried
    // out cannot look like a match.
    int red = -1, gotRgb[3] = {-1, -1, -1}, wantRgb[3] = {-2, -2, -2};
    bool shown = false, transparency = false, alphaOff = false, editsOn = false;
    ASSERT_TRUE(OnTab([&] {
        CDialogBatchProcessWatermark& tab = Tab();
        // Ticking the box by code sends no notice, so the command follows; the colour fields
        // belong to this mode.
        tab.CheckDlgButton(CDialogBatchProcessWatermark::kApplyTransparency, BST_CHECKED);
        Command(tab, CDialogBatchProcessWatermark::kApplyTransparency, BN_CLICKED);
        Type(tab, CDialogBatchProcessWatermark::kRedEdit, u"300");
        red = tab.GetRed();
        // A click on the thumbnail: alpha off, transparency on, the colour under it.
        tab.CheckDlgButton(CDialogBatchProcessWatermark::kApplyTransparency, BST_UNCHECKED);
        // Here the boxes are set without a command, which gives the click a state with alpha on
        // and transparency off to turn round.
        tab.CheckDlgButton(CDialogBatchProcessWatermark::kApplyAlpha, BST_CHECKED);
        CWnd* view = tab.GetDlgItem(CDialogBatchProcessWatermark::kThumbnail);
        shown = view->IsWindowVisible();
        CRect client;
        view->GetClientRect(&client);
        const CDIBPtr thumb = tab.GetThumbnail();
        const int x = client.Width() / 2, y = client.Height() / 2;
        // The thumbnail's control and its picture need not be the same size, so the point clicked
        // is scaled to the picture's pixels in the same way for x and y. In a control 100 wide
        // over a picture 50 wide, x 50 is column 25.
        const int px = MulDiv(x, thumb->GetWidth(), client.Width()), py = MulDiv(y, thumb->GetHeight(), client.Height());
        view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
        transparency = tab.IsDlgButtonChecked(CDialogBatchProcessWatermark::kApplyTransparency) == BST_CHECKED;
        alphaOff = tab.IsDlgButtonChecked(CDialogBatchProcessWatermark::kApplyAlpha) == BST_UNCHECKED;
        gotRgb[0] = tab.GetRed(), gotRgb[1] = tab.GetGreen(), gotRgb[2] = tab.GetBlue();
        // Read from the picture itself, not from the control's drawing, so the scaling and the
        // upside-down rows are checked along with the colour.
        for (int c = 0; c < 3; ++c)
            wantRgb[c] = SampleAt(thumb, px, py, c);
        // After the click the colour fields must be open for typing, as they would be had the user
        // ticked transparency by hand.
        editsOn = tab.GetDlgItem(CDialogBatchProcessWatermark::kRedEdit)->IsWindowEnabled();
    }));
    EXPECT_EQ(red, 255);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(transparency);
    EXPECT_TRUE(alphaOff);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(gotRgb[c], wantRgb[c]) << c;
    EXPECT_TRUE(editsOn);
}

// The built-in picture, its alpha applied, shows laid over the tab's face:
// a clear pixel shows the face, an opaque one the picture; with a clear
// colour instead it shows as it is, and the eyedropper reads the picture's
// own colour where the face shows.
TEST_F(WatermarkPicturesInTheMainPage, showThePictureLaidOverTheTabByItsAlpha)
{
    int clearShown[3] = {-1, -1, -1}, opaqueShown[3] = {-1, -1, -1}, opaqueOwn[3] = {-2, -2, -2};
    int clearOwn[3] = {-2, -2, -2}, clearAfter[3] = {-1, -1, -1}, picked[3] = {-1, -1, -1};
    bool found = false;
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    const int faceRgb[3] = {GetRValue(face), GetGValue(face), GetBValue(face)};
    ASSERT_TRUE(OnTab([&] {
        CDialogBatchProcessWatermark& tab = Tab();
        // Three pictures of the same thumbnail: its own colours, what the tab shows, and the
        // alpha. They are held as they were before the click, which changes what is shown.
        const CDIBPtr own = tab.GetThumbnail(), shown = tab.GetShownThumbnail(), mask = tab.GetMask();
        // The lambda returns early with `found` still false, and the ASSERT after the run reports
        // it; the pixel loops below need all three pictures, the mask as wide as the thumbnail.
        if (own.IsNull() || shown.IsNull() || mask.IsNull() || mask->GetWidth() != own->GetWidth())
            return;
        // The mask may have another depth than the picture, so the bytes for a pixel are taken
        // from it; SampleAt with its fixed 3 would read the wrong place.
        const int step = mask->GetBitCount() / 8;
        const auto alphaAt = [&](int x, int y) { return int(mask->GetScanLine(mask->GetHeight() - 1 - y)[step * x]); };
        POINT clear{-1, -1}, opaque{-1, -1};
        for (int y = 0; y < own->GetHeight(); ++y)
            for (int x = 0; x < own->GetWidth(); ++x)
            {
                // Takes the first fully clear pixel and below the first fully opaque one. Pixels
                // in between are mixtures and could not be compared exactly with either the face
                // or the picture.
                if (alphaAt(x, y) == 0 && clear.x < 0)
                    clear = {x, y};
                if (alphaAt(x, y) == 255 && opaque.x < 0)
                    opaque = {x, y};
            }
        found = clear.x >= 0 && opaque.x >= 0;
        if (!found)
            return;
        for (int c = 0; c < 3; ++c)
        {
            clearShown[c] = SampleAt(shown, clear.x, clear.y, c);
            clearOwn[c] = SampleAt(own, clear.x, clear.y, c);
            opaqueShown[c] = SampleAt(shown, opaque.x, opaque.y, c);
            opaqueOwn[c] = SampleAt(own, opaque.x, opaque.y, c);
        }
        // The eyedropper on the clear pixel, as it shows.
        CWnd* view = tab.GetDlgItem(CDialogBatchProcessWatermark::kThumbnail);
        CRect client;
        view->GetClientRect(&client);
        // Aims at the middle of the area the pixel covers in the control, so that scaling back and
        // rounding still lands on it. For column 3 of 50 in a control 100 wide: 7 x 100 / 100 = 7,
        // halfway between 6 and 8.
        const int x = (2 * clear.x + 1) * client.Width() / (2 * own->GetWidth());
        const int y = (2 * clear.y + 1) * client.Height() / (2 * own->GetHeight());
        view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
        picked[0] = tab.GetRed(), picked[1] = tab.GetGreen(), picked[2] = tab.GetBlue();
        // Now in clear-colour mode: shown as it is.
        const CDIBPtr after = tab.GetShownThumbnail();
        for (int c = 0; c < 3; ++c)
            clearAfter[c] = SampleAt(after, clear.x, clear.y, c);
        EXPECT_TRUE(win::test::SavePng(win::test::RenderWindow(tab.GetSafeHwnd()),
                                       Artifact("batch-page-watermark-picture-clear-colour.png")));
    }));
    ASSERT_TRUE(found);
    for (int c = 0; c < 3; ++c)
    {
        EXPECT_EQ(clearShown[c], faceRgb[c]) << c;
        EXPECT_EQ(opaqueShown[c], opaqueOwn[c]) << c;
        // The clear pixel looked like the tab's face when it was clicked, yet the colour taken is
        // the one stored in the picture. The face's colour would match nothing in the watermark
        // itself.
        EXPECT_EQ(picked[c], clearOwn[c]) << c;
        EXPECT_EQ(clearAfter[c], clearOwn[c]) << c;
    }
}

// A picture chosen from the remembered ones over a turned camera JPEG of
// 1600 x 1200: at every step from the choice to the watermark's tool on
// the preview (the operation going on, its render, the tool's layers) the
// result view shows the picture, never a black view.
TEST_F(WatermarkPicturesInTheMainPage, keepShowingThePictureWhileAChosenWatermarkComesOntoThePreview)
{
    const std::string logo = Picture("marks/logo.png", "-size 120x80 radial-gradient:white-none");
    // The built-in picture is entry 0 and the logo entry 1; the selections below go by these
    // numbers.
    Remember({u"[Lumio]", W(logo)});
    const std::string turned = CanonJpeg("pics/canon.jpg", 1600, 1200);
    // Orientation 6 means the picture is to be turned a quarter when shown, so the 1600 x 1200
    // file appears upright as 1200 x 1600. It replaces the 1 that CanonJpeg wrote.
    ASSERT_EQ(Shell("exiftool -q -overwrite_original -n -Orientation=6 " + Quote(turned)), 0);
    struct Look
    {
        int zoom;
        // A share and not a count, so the limit below holds whatever size the view has.
        double shown; // of the view's pixels, those not black
    };
    std::vector<Look> looks;
    size_t firstChoice = 0;
    Look retaken{};
    bool toolCame = false;
    ASSERT_TRUE(RunOn(turned, {[&] {
                                   Choose(kBatchImageOverlay);
                                   return SettledAll();
                               },
                               [&] {
                                   CBatchViewTabManager* tabs = Page().GetPreviewTabs();
                                   // Draws the result view as it stands and notes the share of
                                   // pixels that are not nearly black: red, green and blue
                                   // together must exceed 30 of 765. A view that draws nothing at
                                   // all counts as 0 and so fails.
                                   const auto look = [&] {
                                       const win::test::Image view =
                                           win::test::RenderWindow(tabs->GetAfterView()->GetSafeHwnd());
                                       size_t lit = 0;
                                       for (DWORD p : view.argb)
                                           lit += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) > 30;
                                       looks.push_back({tabs->GetZoomPercent(),
                                                        view.argb.empty() ? 0.0 : double(lit) / view.argb.size()});
                                   };
                                   // A first look before anything is chosen. It makes sure that
                                   // the picture was showing, so a dark view later is due to the
                                   // choice.
                                   look();
                                   Watermark().SelectTab(0);
                                   Tab().GetList().SetCurSel(1);
                                   Command(Tab(), CDialogBatchProcessWatermark::kList, CBN_SELCHANGE);
                                   look();
                                   // The same waiting as SettledAll, written out so that the view
                                   // can be looked at on every pass; a view that goes black for a
                                   // moment between two renders would be missed by looking at the
                                   // end alone. The wait lasts until the tool has its parameters.
                                   Until([&] {
                                       look();
                                       const bool done = Page().IsPreviewSettled() && !Watermark().IsUpdatePending() &&
                                                         WatermarkTool() && WatermarkTool()->GetParameters();
                                       if (!done && !Page().IsRenderRunning())
                                           win::test::AdvanceClock(CBatchProcessMainPage::kRenderPeriodMs);
                                       return done;
                                   });
                                   look();
                                   // Noted here because the wait's own result is not used; if the
                                   // tool had not come, this is what tells.
                                   toolCame = WatermarkTool() != nullptr;
                                   SaveLook("batch-page-watermark-chosen-logo.png");
                                   // The tool given back and taken again, as the main page does when a
                                   // render for the page is shown: looked at before any other message.
                                   Watermark().DeactivateTool();
                                   Watermark().ActivateTool();
                                   look();
                                   // Copied out now, because the list goes on growing and this
                                   // look gets a message of its own.
                                   retaken = looks.back();
                                   // Looks from this index on belong to the second choice, which
                                   // the failure message uses to say where the view went dark.
                                   firstChoice = looks.size();
                                   // Another picture while the tool is on: the same.
                                   Tab().GetList().SetCurSel(0);
                                   // The second choice takes another path than the first, as the
                                   // tool is already on the preview and has to exchange its
                                   // picture while showing.
                                   Command(Tab(), CDialogBatchProcessWatermark::kList, CBN_SELCHANGE);
                                   look();
                                   Until([&] {
                                       look();
                                       const bool done = Page().IsPreviewSettled() && !Watermark().IsUpdatePending() &&
                                                         WatermarkTool() && WatermarkTool()->GetParameters();
                                       if (!done && !Page().IsRenderRunning())
                                           win::test::AdvanceClock(CBatchProcessMainPage::kRenderPeriodMs);
                                       return done;
                                   });
                                   look();
                                   return true;
                               }}));
    EXPECT_TRUE(toolCame);
    ASSERT_GE(looks.size(), 3u);
    // The second choice gives one look at once, at least one while waiting and one at the end, so
    // more than two; fewer would mean that the waiting did not look.
    EXPECT_GT(looks.size(), firstChoice + 2);
    EXPECT_GT(retaken.shown, 0.5) << "the tool's layers taken again, at zoom " << retaken.zoom;
    // Each look has to pass, not the average of them. The step's number and zoom are given because
    // the fault could depend on the moment or on the scale.
    for (size_t i = 0; i < looks.size(); ++i)
        EXPECT_GT(looks[i].shown, 0.5) << "step " << i << " at zoom " << looks[i].zoom
                                       << (i >= firstChoice ? " (second choice)" : "");
}

// A picture larger than the thumbnail's square is reduced until its longer side fits, keeping its
// proportions, while a smaller one is shown at its own size. Both come in through the Browse
// button, so the path, the thumbnail and the list of remembered pictures are followed together.
TEST_F(WatermarkPicturesInTheMainPage, fitALargePictureIntoTheThumbnailsSquareAndKeepASmallOne)
{
    const std::string large = Picture("marks/large.png", "-size 4000x3000 gradient:red-blue");
    const std::string small = Picture("marks/small.png", "-size 50x40 xc:orange");
    int square = 0, thumbW = 0, thumbH = 0, smallW = 0, smallH = 0;
    std::u16string chosen, lastListed;
    ASSERT_TRUE(OnTab([&] {
        CDialogBatchProcessWatermark& tab = Tab();
        const RECT area = tab.GetThumbnailRect();
        // The square's side is the smaller side of the area given to the thumbnail, so a picture
        // fitted to it fits the area either way it lies.
        square = std::min(area.right - area.left, area.bottom - area.top);
        std::vector<std::u16string> answer{W(large)};
        // Replaces the file dialog. It returns `answer` as it is at the time of the click, so
        // changing that variable is enough for the second Browse.
        tab.choosePictures = [&] { return answer; };
        Command(tab, CDialogBatchProcessWatermark::kBrowse, BN_CLICKED);
        chosen = tab.GetPath();
        if (const CDIBPtr thumb = tab.GetThumbnail(); !thumb.IsNull())
            thumbW = thumb->GetWidth(), thumbH = thumb->GetHeight();
        answer = {W(small)};
        Command(tab, CDialogBatchProcessWatermark::kBrowse, BN_CLICKED);
        if (const CDIBPtr thumb = tab.GetThumbnail(); !thumb.IsNull())
            smallW = thumb->GetWidth(), smallH = thumb->GetHeight();
        lastListed = Listed().back();
        // The hook refers to a local of this lambda and must be gone before the lambda ends, as
        // the tab lives on.
        tab.choosePictures = nullptr;
    }));
    EXPECT_EQ(chosen, W(large));
    ASSERT_GT(thumbH, 0);
    EXPECT_EQ(std::max(thumbW, thumbH), square);
    // 4000 x 3000 is 4 to 3. Whole pixels cannot always keep that exactly: a thumbnail 101 wide
    // would be 76 high, which gives 1.329, so a little room is left.
    EXPECT_NEAR(double(thumbW) / thumbH, 4.0 / 3.0, 0.02);
    EXPECT_GT(square, 40);
    // The 50 x 40 picture keeps both sides; stretched to fill the square it would have come out as
    // wide as the large one.
    EXPECT_EQ(smallW, 50);
    EXPECT_EQ(smallH, 40);
    // Both are remembered; the small one chosen.
    EXPECT_EQ(lastListed, u"small.png");
}

} // namespace overlay_pages_test
