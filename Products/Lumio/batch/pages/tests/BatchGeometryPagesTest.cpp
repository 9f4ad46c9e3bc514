// The rotate, crop and resize pages inside the wizard over a camera JPEG:
// the angles typed, dialled and measured on the preview, the proportions
// and the custom ratio, the resize modes, their limits, units, presets and
// constraints; what each writes into the settings the preview and the run
// read, and what the preview tools are given.
#include "PagesTestSupport.h"

#include "Common/ui/ColorPicker.h"
#include "Products/Lumio/batch/pages/BatchCropPage.h"
#include "Products/Lumio/batch/pages/BatchResizePage.h"
#include "Products/Lumio/batch/pages/BatchRotatePage.h"
#include "Products/Lumio/batch/settings/BatchCrop.h"
#include "Products/Lumio/batch/settings/BatchPlusResize.h"
#include "Products/Lumio/batch/settings/BatchPlusRotate.h"
#include "Products/Lumio/edit/tools/RotateAngleTool.h"

#include <cmath>

namespace batch_geometry_pages_test
{
using namespace pagestest;
using Rotate = CDialogBatchRotate;
using Crop = CDialogBatchCrop;
using Resize = CDialogBatchProcessResize;
using R = CBatchPlusResize;

// The tests work the pages through the messages a user's input would cause: text put into edits,
// combo selections, spin notifications and clicks. The helpers here build those messages, and
// because they are sent and not posted, a page has handled them when the helper returns. What a
// page holds can therefore be read at once, while the render that follows has to be waited for in
// a step's return value or with RenderedAfter. Results are copied into locals inside the steps and
// checked after Run. The plain TEST cases call the pages' static calculations directly and need no
// window.
class AGeometryPage : public PagesTest
{
protected:
    static void Type(CWnd& page, int id, const char16_t* text) { page.SetDlgItemText(id, text); }
    // Chooses an item as a user would. Setting the selection from code does not tell the parent,
    // so the selection-change command is sent by hand afterwards; with the first call alone the
    // page would show the new item but not act on it.
    static void Select(CWnd& page, CComboBox& combo, int index)
    {
        combo.SetCurSel(index);
        page.SendMessage(WM_COMMAND, MAKEWPARAM(combo.GetDlgCtrlID(), CBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(combo.GetSafeHwnd()));
    }
    // An edit's number (the page writes them with the numeric edit's decimals).
    static double Value(CWnd& page, int id) { return std::strtod(ItemText(page, id).c_str(), nullptr); }
    // The id must name a combo box that exists on the page, as the result is cast and dereferenced
    // without a check.
    static CComboBox& Combo(CWnd& page, int id) { return *static_cast<CComboBox*>(page.GetDlgItem(id)); }
    // Finds an item by the value attached to it, so the tests do not depend on the order or
    // wording of the list. Returns -1 when no item carries the value, and passing that on to
    // SetCurSel clears the selection.
    static int IndexOfData(CComboBox& combo, int data)
    {
        for (int i = 0; i < combo.GetCount(); ++i)
            if (static_cast<int>(combo.GetItemData(i)) == data)
                return i;
        return -1;
    }
    // A spin's step as the spin reports it to the page.
    static void SpinStep(CWnd& page, int spin, int position, int delta)
    {
        // The notification carries the position before the step and the change asked for, so
        // position 2 with delta -1 means going to 1. The structure can live on the stack because
        // the message is sent and handled before this function returns.
        NMUPDOWN step{};
        step.hdr.hwndFrom = page.GetDlgItem(spin)->GetSafeHwnd();
        step.hdr.idFrom = static_cast<UINT_PTR>(spin);
        step.hdr.code = UDN_DELTAPOS;
        step.iPos = position;
        step.iDelta = delta;
        // The page's answer to the notification is not looked at. Whether a step was taken or
        // refused is seen by the callers in the edit's text.
        page.SendMessage(WM_NOTIFY, static_cast<WPARAM>(spin), reinterpret_cast<LPARAM>(&step));
    }
    // Waits until a render the page's timer asks for has been shown.
    bool RenderedAfter(int started)
    {
        // The caller must read the render count before making its change. A settled preview alone
        // proves nothing, since it may be the old one while the page's timer is still running; a
        // higher count shows that a new render has begun, and the second condition that it has
        // finished.
        return Until([&] { return Page().GetRendersStarted() > started && Page().IsPreviewSettled(); });
    }
};

// ---- rotate ----------------------------------------------------------------------------------------

TEST_F(AGeometryPage, rotateReadsTypedAnglesByTheirWholeDegreesWithinAHalfTurnEachWay)
{
    CDirRefTable files = Entries({CameraJpeg()});
    struct Case
    {
        int startButton;
        const char16_t* typed;
        double angle;
        int choice;
    };
    // Fractions are cut off, so 12.75 gives 12. Whole turns are then taken away or added: 200 -
    // 360 = -160 and -200 + 360 = 160. The half turn itself comes out as -180, so a typed angle
    // ends from -180 up to, but not including, 180.
    const Case cases[] = {
        {Rotate::kCustom, u"12.75", 12, Rotate::kChoiceCustom},
        {Rotate::kCustom, u"200", -160, Rotate::kChoiceCustom},
        {Rotate::kCustom, u"-200", 160, Rotate::kChoiceCustom},
        {Rotate::kCustom, u"180", -180, Rotate::kChoiceCustom},
        {Rotate::kCustom, u"90", 90, Rotate::kChoiceCustom},        // a quarter turn keeps the custom choice
        {Rotate::kHalfTurn, u"45", 45, Rotate::kChoiceCustom},      // not a quarter turn: custom
        {Rotate::kHalfTurn, u"-90", -90, Rotate::kChoiceHalf},      // a quarter turn keeps the 180 choice
    };
    std::vector<std::pair<double, int>> seen;
    ASSERT_TRUE(Run(files, {[&] {
                                Choose(kBatchRotate);
                                return Settled();
                            },
                            [&] {
                                Rotate& page = PageOf<Rotate>(kBatchRotate);
                                for (const Case& c : cases)
                                {
                                    // The click sets the choice the typed angle starts from, which
                                    // makes the cases independent of each other. It decides the
                                    // result: 90 typed under custom stays custom, and -90 typed
                                    // under the half turn stays with the half turn.
                                    Clicked(page, c.startButton);
                                    Type(page, Rotate::kAngleEdit, c.typed);
                                    // Angle and choice are read straight after typing, with no
                                    // wait, so the page has to take them over while handling the
                                    // edit's change. Only the preview may come later, and it is
                                    // waited for once after the loop.
                                    seen.emplace_back(page.GetAngle(), page.GetChoice());
                                }
                                return Settled();
                            }}));
    ASSERT_EQ(seen.size(), std::size(cases));
    for (size_t i = 0; i < seen.size(); ++i)
    {
        // Exact comparison is right here, as the typed angles end as whole degrees.
        EXPECT_EQ(seen[i].first, cases[i].angle) << N(cases[i].typed);
        EXPECT_EQ(seen[i].second, cases[i].choice) << N(cases[i].typed);
    }
}

// The first part plays the tool's role by passing slopes to the page, the second turns the dial.
// The dial part goes on from the angle of the last measured line, so the order of the cases and of
// the two moves matters.
TEST_F(AGeometryPage, rotateMeasuresALineOnThePreviewAndIgnoresATinyDialMove)
{
    CDirRefTable files = Entries({CameraJpeg()});
    struct Case
    {
        int button;
        double slope, angle;
    };
    // For the vertical cases a positive slope gives 90 less the slope, 90 - 10 = 80, while zero or
    // a negative one gives 270 less the slope, 270 - 0 = 270 and 270 + 10 = 280. The horizontal
    // case just turns the sign round. Measured angles are not brought into the half-turn range
    // that typed ones are, so 270 and 280 stay as they are.
    const Case cases[] = {{Rotate::kLevelVertical, 0, 270},
                          {Rotate::kLevelVertical, 10, 80},
                          {Rotate::kLevelVertical, -10, 280},
                          {Rotate::kLevelHorizontal, 10, -10}};
    std::vector<double> measured;
    // The starting values are the opposite of the expected ones, tinyAsked being true because the
    // tiny move is expected to ask for nothing.
    bool toolIsRotate = false, measuringWhileLevelling = false, tinyAsked = true, moveAsked = false;
    double afterMove = 0;
    CBatchPlusRotate stored;
    ASSERT_TRUE(Run(files, {[&] {
                                Choose(kBatchRotate);
                                return Settled();
                            },
                            [&] {
                                Rotate& page = PageOf<Rotate>(kBatchRotate);
                                // The cast gives null when the preview holds another kind of tool.
                                // The test notes that as a failure and goes on, which is why the
                                // tool is checked again before it is used in the loop.
                                auto* tool = dynamic_cast<CRotateAngleTool*>(Page().GetTool());
                                toolIsRotate = tool != nullptr;
                                for (const Case& c : cases)
                                {
                                    Clicked(page, c.button);
                                    // Overwritten in each round, so the value checked at the end
                                    // is that of the last case, the horizontal one.
                                    measuringWhileLevelling = tool && tool->IsActive();
                                    // A copy is passed by address because the cases are constant
                                    // and the notification takes a pointer to its data.
                                    double slope = c.slope;
                                    // What the tool reports at the line's release.
                                    page.OnNotify(kRotateAngleDrawn, &slope);
                                    measured.push_back(page.GetAngle());
                                    if (!Settled())
                                        return false;
                                }
                                // The starting point is taken from the page's present angle, -10
                                // after the last case, so that the next move is tiny measured from
                                // where the dial really stands.
                                const double dial = Rotate::DialOfAngle(page.GetAngle());
                                tinyAsked = AsksPreview([&] { page.DialMoved(dial + 0.005); });
                                // Goes through the dial's own scale. The half degree survives,
                                // 33.5 in and 33.5 out, whereas a typed angle loses its fraction.
                                moveAsked = AsksPreview([&] { page.DialMoved(Rotate::DialOfAngle(33.5)); });
                                afterMove = page.GetAngle();
                                if (!Settled())
                                    return false;
                                stored = Profile().m_rotate;
                                SaveLook("batch-page-rotate.png");
                                return true;
                            }}));
    EXPECT_TRUE(toolIsRotate);
    EXPECT_TRUE(measuringWhileLevelling);
    ASSERT_EQ(measured.size(), std::size(cases));
    for (size_t i = 0; i < measured.size(); ++i)
        EXPECT_DOUBLE_EQ(measured[i], cases[i].angle) << cases[i].slope;
    EXPECT_FALSE(tinyAsked);
    EXPECT_TRUE(moveAsked);
    EXPECT_DOUBLE_EQ(afterMove, 33.5);
    // The run reads what the page stored: a custom angle, switched on.
    EXPECT_EQ(stored.GetOption(), CBatchPlusRotate::kCustomAngle);
    EXPECT_DOUBLE_EQ(stored.GetAngle(), 33.5);
    EXPECT_EQ(stored.IsActivated(), 1);
}

// Option and angle are stored separately and may disagree. The page is given a half turn together
// with 270 degrees and has to show both as they are, the angle brought into its range and the
// choice left alone.
TEST_F(AGeometryPage, rotateLoadsAngleAndChoiceApartAndResetsToWhiteUnturnedAndCropped)
{
    CDirRefTable files = Entries({CameraJpeg()});
    std::string shown;
    int choice = -1;
    CBatchPlusRotate reset;
    bool resetAsked = false;
    ASSERT_TRUE(Run(files, {[&] {
                                CBatchPlusRotate& r = Profile().m_rotate;
                                r.SetOption(CBatchPlusRotate::kHalfTurn);
                                r.SetAngle(270);
                                // One colour component and the cropping flag are moved away from
                                // what a reset gives, 255 and 1, so that the checks on them mean
                                // something.
                                r.SetBackgroundRed(10);
                                r.SetAutomaticCropping(0);
                                Choose(kBatchRotate);
                                Rotate& page = PageOf<Rotate>(kBatchRotate);
                                shown = ItemText(page, Rotate::kAngleEdit);
                                choice = page.GetChoice();
                                return Settled();
                            },
                            [&] {
                                Rotate& page = PageOf<Rotate>(kBatchRotate);
                                // Switched off first, as in the sharpness test, so that the
                                // preview request is seen to come from the reset and not to depend
                                // on the operation being on.
                                Page().SetOperationActivated(kBatchRotate, 0);
                                resetAsked = AsksPreview([&] { Clicked(page, Rotate::kReset); });
                                page.SetReady(1);
                                // Stores into a fresh object instead of reading the profile, so
                                // the values checked are those the page itself holds after the
                                // reset.
                                page.StoreSettings(&reset);
                                return Settled();
                            }}));
    // 270 - 360 = -90, written with the edit's two decimals.
    EXPECT_EQ(shown, "-90.00");
    EXPECT_EQ(choice, Rotate::kChoiceHalf);
    EXPECT_TRUE(resetAsked);
    EXPECT_EQ(reset.GetOption(), CBatchPlusRotate::kNoRotation);
    EXPECT_EQ(reset.GetAngle(), 0);
    EXPECT_EQ(reset.GetBackgroundRed(), 255);
    EXPECT_EQ(reset.GetBackgroundGreen(), 255);
    EXPECT_EQ(reset.GetBackgroundBlue(), 255);
    EXPECT_EQ(reset.GetAutomaticCropping(), 1);
}

// Plain arithmetic without a wizard. Each angle is turned into a dial position and back; the
// tolerance allows for rounding in the two floating-point conversions.
TEST(ARotateDial, turnsThePagesAnglesIntoItsOwnAndBack)
{
    // The values lie close to both ends of the range but not on them: a half turn has two names,
    // 180 and -180, so it need not come back with the sign it went in with.
    const double angles[] = {0, 12.5, 90, -90, 179, -179.5};
    for (double a : angles)
        EXPECT_NEAR(Rotate::AngleOfDial(Rotate::DialOfAngle(a)), a, 1e-9) << a;
    EXPECT_DOUBLE_EQ(Rotate::DialOfAngle(0), 90);   // east of the dial is its 0
    // The dial gives the half turn as 180, while the same half turn typed into the edit becomes
    // -180. Code that compares angles from the two sources has to allow for both.
    EXPECT_DOUBLE_EQ(Rotate::AngleOfDial(270), 180); // -180 and below wrap
}

// ---- crop ------------------------------------------------------------------------------------------

TEST_F(AGeometryPage, cropShowsACustomRatioLoadedOrAskedAndKeepsItWhenTheQuestionIsCancelled)
{
    CDirRefTable files = Entries({CameraJpeg()});
    std::string loadedText, afterCancel;
    int selectedData = 0, termsAfterCancel = 0;
    bool refreshedAfterCancel = false;
    ASSERT_TRUE(Run(files, {[&] {
                                CBatchCrop& c = Profile().m_crop;
                                // The custom proportion and its two terms are stored before the
                                // row is chosen, so the page has to build the item's text, with
                                // the ratio in it, while it loads.
                                c.SetProportion(Crop::kCustom);
                                c.SetCustomNum(3);
                                c.SetCustomDen(2);
                                Choose(kBatchCrop);
                                Crop& page = PageOf<Crop>(kBatchCrop);
                                CComboBox& combo = page.ProportionCombo();
                                CString text;
                                // The custom item is the last in the list. Its text changes with
                                // the ratio, so the test finds it by position here and by its data
                                // two lines on.
                                combo.GetLBText(combo.GetCount() - 1, text);
                                loadedText = text.ToUtf8();
                                selectedData = static_cast<int>(combo.GetItemData(combo.GetCurSel()));
                                return Settled();
                            },
                            [&] {
                                Crop& page = PageOf<Crop>(kBatchCrop);
                                // Takes the place of the question the page asks for a ratio. It
                                // writes 7 and 5 into its arguments and then reports a cancel, so
                                // the page must not keep what was written unless the answer is
                                // true.
                                page.askRatio = [](int& num, int& den) {
                                    num = 7, den = 5; // typed, then cancelled
                                    return false;
                                };
                                // Read before the selection, as RenderedAfter compares against it;
                                // read later, it might already include the render that is waited
                                // for.
                                const int started = Page().GetRendersStarted();
                                Select(page, page.ProportionCombo(), page.ProportionCombo().GetCount() - 1);
                                CString text;
                                page.ProportionCombo().GetLBText(page.ProportionCombo().GetCount() - 1, text);
                                afterCancel = text.ToUtf8();
                                // Packs both terms into one number: 3 and 2 give 32, while the
                                // cancelled 7 and 5 would give 75.
                                termsAfterCancel = page.GetCustomNum() * 10 + page.GetCustomDen();
                                // A cancelled question still has to lead to a new render, since
                                // choosing the item is itself a change.
                                refreshedAfterCancel = RenderedAfter(started);
                                return true;
                            },
                            [&] {
                                Crop& page = PageOf<Crop>(kBatchCrop);
                                page.askRatio = [](int& num, int& den) {
                                    num = 16, den = 10;
                                    return true;
                                };
                                Select(page, page.ProportionCombo(), page.ProportionCombo().GetCount() - 1);
                                return Settled();
                            }}));
    const std::string custom = TextOf(Crop::kTextCustom);
    EXPECT_EQ(loadedText, custom + " (3 x 2)");
    EXPECT_EQ(selectedData, Crop::kCustom);
    EXPECT_EQ(afterCancel, custom + " (3 x 2)");
    EXPECT_EQ(termsAfterCancel, 32);
    EXPECT_TRUE(refreshedAfterCancel);
}

TEST_F(AGeometryPage, cropStoresTheSelectedItemAndLeavesAnUncheckedOrientationAlone)
{
    CDirRefTable files = Entries({CameraJpeg()});
    CBatchCrop stored, unknown;
    ASSERT_TRUE(Run(files, {[&] {
                                Choose(kBatchCrop);
                                return Settled();
                            },
                            [&] {
                                Crop& page = PageOf<Crop>(kBatchCrop);
                                // Sets the selection without the message Select would send, so the
                                // page has not been told of it. The 4 that is stored later can
                                // then only have been read from the combo box itself.
                                page.ProportionCombo().SetCurSel(IndexOfData(page.ProportionCombo(), 4));
                                // A proportion no item carries: the selection stays.
                                unknown.SetProportion(42);
                                // Neither 42 nor 99 is known to the page. After the load the
                                // selection must still be the 4 set above, and the orientation
                                // buttons are cleared by hand next, whatever the load made of the
                                // 99.
                                unknown.SetOrientation(99);
                                page.LoadSettings(&unknown, TRUE);
                                for (int id : {Crop::kAutomatic, Crop::kLandscape, Crop::kPortrait})
                                    page.CheckDlgButton(id, BST_UNCHECKED);
                                // Gives the object an orientation before the store. With no button
                                // checked the page has none to write, and the landscape set here
                                // must survive while the proportion is replaced.
                                stored.SetOrientation(CBatchCrop::kLandscape);
                                page.StoreSettings(&stored);
                                return true;
                            }}));
    EXPECT_EQ(stored.GetProportion(), 4);
    EXPECT_EQ(stored.GetOrientation(), CBatchCrop::kLandscape);
}

// Checks the way from the settings to the tool: the page computes a frame, the host hands it over
// once a render is done, and the tool must hold that frame with the page's colours and opacity.
// The arithmetic of the frame itself is tested on its own in ACropFrame.
TEST_F(AGeometryPage, cropGivesItsToolTheFrameScaledToThePreview)
{
    CDirRefTable files = Entries({CameraJpeg()});
    RECT frame{}, expected{};
    int opacity = 0;
    // The shade is expected to be black, which is 0, so it starts at 1; the line is expected to be
    // white and can start at 0.
    COLORREF line = 0, shade = 1;
    SIZE preview{}, stage{};
    ASSERT_TRUE(Run(files, {[&] {
                                Profile().m_crop.SetProportion(4); // 4 x 3
                                Profile().m_crop.SetActivated(1);
                                Choose(kBatchCrop);
                                // The host hands the page its tool after the render.
                                return Until([&] {
                                    auto* t = dynamic_cast<CBatchCropTool*>(Page().GetTool());
                                    // A settled preview is not enough, because the tool could be
                                    // there without its frame. A right edge above 0 shows that the
                                    // frame has arrived, and the next step relies on this when it
                                    // uses the tool without a check.
                                    return Page().IsPreviewSettled() && t && t->GetCropRect().right > 0;
                                });
                            },
                            [&] {
                                auto* t = dynamic_cast<CBatchCropTool*>(Page().GetTool());
                                frame = t->GetCropRect();
                                opacity = t->GetTintOpacity();
                                line = t->GetOutlineColour();
                                shade = t->GetTintColour();
                                // Two sizes are needed: the stage's input, on which the crop is
                                // worked out, and the preview picture, on whose scale the tool
                                // draws.
                                int w = 0, h = 0;
                                Page().GetStageInputSize(&w, &h);
                                stage = SIZE{w, h};
                                preview = Page().GetInputPicture()->GetSize();
                                CBatchCrop crop;
                                crop.SetProportion(4);
                                // Calls the page's own calculation with the same proportion, so
                                // the four edges are compared exactly.
                                EXPECT_TRUE(Crop::FrameOf(crop, w, h, preview.cx, preview.cy, &expected));
                                SaveLook("batch-page-crop.png");
                                return true;
                            }}));
    EXPECT_EQ(frame.left, expected.left);
    EXPECT_EQ(frame.top, expected.top);
    EXPECT_EQ(frame.right, expected.right);
    EXPECT_EQ(frame.bottom, expected.bottom);
    EXPECT_EQ(opacity, Crop::kShadeOpacity);
    EXPECT_EQ(line, RGB(255, 255, 255));
    EXPECT_EQ(shade, RGB(0, 0, 0));
    // The camera JPEG stands upright (102 x 205): 3 x 4 of it, centred.
    EXPECT_EQ(stage.cx, 102);
    EXPECT_EQ(stage.cy, 205);
    // With the full width of 102 the crop is 102 x 4 / 3 = 136 high. The tolerance covers the
    // rounding of the edges on the smaller scale of the preview.
    EXPECT_NEAR(static_cast<double>(expected.bottom - expected.top) / (expected.right - expected.left), 4.0 / 3, 0.05);
}

TEST(ACropFrame, scalesTheCropOfTheStageToThePreviewRounded)
{
    CBatchCrop crop;
    crop.SetProportion(4); // 4 x 3, automatic: a 4000 x 3000 stage keeps all
    RECT r{};
    // The height limits this crop: 2000 x 4 / 3 = 2666.7, so the full height is kept and about 667
    // are cut off on each side of the 4000.
    ASSERT_TRUE(Crop::FrameOf(crop, 4000, 2000, 400, 200, &r));
    // 2667 x 2000 centred in 4000 x 2000, a tenth of it on the preview.
    RECT whole{};
    ASSERT_TRUE(crop.ComputeCropRect(4000, 2000, &whole));
    // MulDiv rounds to the nearest whole number. A left edge of 666 or 667 becomes 67 on the
    // preview, where plain integer division would give 66.
    EXPECT_EQ(r.left, MulDiv(whole.left, 400, 4000));
    EXPECT_EQ(r.right, MulDiv(whole.right, 400, 4000));
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.bottom, 200);
    crop.SetProportion(CBatchCrop::kProportionCustom);
    // A term of 0 makes no ratio. FrameOf reports that by returning false, and callers must not
    // use the rectangle then.
    crop.SetCustomNum(0); // no rectangle: the tool keeps its frame
    EXPECT_FALSE(Crop::FrameOf(crop, 4000, 2000, 400, 200, &r));
}

// ---- resize ----------------------------------------------------------------------------------------

TEST_F(AGeometryPage, resizeShowsTheControlsOfEachMode)
{
    CDirRefTable files = Entries({CameraJpeg()});
    struct Seen
    {
        int mode;
        bool megaPixels, width, reduceEnlarge, unit, dpi, bars, constraints;
    };
    std::vector<Seen> seen;
    ASSERT_TRUE(Run(files, {[&] {
                                // The bar colour is shown only when bars are added, so this aspect
                                // is set beforehand to let the control's dependence on the mode be
                                // seen.
                                Profile().m_resize.m_nAspect = R::kAddBars;
                                Choose(kBatchResize);
                                return Settled();
                            },
                            [&] {
                                Resize& page = PageOf<Resize>(kBatchResize);
                                CComboBox& mode = Combo(page, Resize::kMode);
                                for (int m : {1, 2, 3, 4})
                                {
                                    // The numbers 1 to 4 are the values attached to the items, not
                                    // their positions. The visible controls are read right after
                                    // the selection, so the page must rearrange them while it
                                    // handles the message, not when its timer fires.
                                    Select(page, mode, IndexOfData(mode, m));
                                    seen.push_back({m, Shown(page, Resize::kMegaPixels), Shown(page, Resize::kWidth),
                                                    Shown(page, Resize::kReduceEnlarge), Shown(page, Resize::kPrintUnit),
                                                    Shown(page, Resize::kDpi), Shown(page, Resize::kBarColor),
                                                    Shown(page, Resize::kConstrainWidth)});
                                    if (m == 4)
                                        SaveLook("batch-page-resize.png");
                                }
                                return Settled();
                            }}));
    ASSERT_EQ(seen.size(), 4u);
    for (const Seen& s : seen)
    {
        // The comparisons work in both directions, so a control that shows in a mode where it
        // should be hidden fails as well. Mode 1 trades width for megapixels, mode 2 has no reduce
        // and enlarge choice, mode 4 alone has unit and resolution, and the constraints belong to
        // modes 3 and 4.
        EXPECT_EQ(s.megaPixels, s.mode == 1) << s.mode;
        EXPECT_EQ(s.width, s.mode != 1) << s.mode;
        EXPECT_EQ(s.reduceEnlarge, s.mode != 2) << s.mode;
        EXPECT_EQ(s.unit, s.mode == 4) << s.mode;
        EXPECT_EQ(s.dpi, s.mode == 4) << s.mode;
        EXPECT_EQ(s.bars, s.mode != 1) << s.mode; // add bars is on
        EXPECT_EQ(s.constraints, s.mode == 3 || s.mode == 4) << s.mode;
    }
}

// Three situations on one page: a typed width taking the height along, a click that would clear
// the last constraint, and the original aspect chosen while both constraints are set. Each of the
// later two loads its own settings first and so does not depend on the one before.
TEST_F(AGeometryPage, resizeKeepsTheAspectAndAtLeastOneConstraint)
{
    CDirRefTable files = Entries({CameraJpeg()});
    double percentW = 0, percentH = 0;
    double heightShown = 0;
    int fitAfterOnly = 0, fitAfterOriginal = 0;
    bool widthBoxAfterOnly = false, widthBox = false, heightBox = true, heightEnabled = true;
    ASSERT_TRUE(Run(files, {[&] {
                                CBatchPlusResize& r = Profile().m_resize;
                                r.m_nType = R::kPercent;
                                r.m_nAspect = R::kAspectOriginal;
                                Choose(kBatchResize);
                                return Settled();
                            },
                            [&] {
                                Resize& page = PageOf<Resize>(kBatchResize);
                                Type(page, Resize::kWidth, u"50");
                                percentW = page.GetWorking().m_dPercentWidth;
                                percentH = page.GetWorking().m_dPercentHeight;
                                // The page's working values and the visible edit are checked
                                // separately, since the height could be updated in one and
                                // forgotten in the other.
                                heightShown = Value(page, Resize::kHeight);
                                // Width only: clicking the width box leaves it checked.
                                CBatchPlusResize widthOnly;
                                widthOnly.m_nType = R::kPixelDimensions;
                                widthOnly.m_nAspect = R::kStretch;
                                widthOnly.m_nFit = R::kFitWidth;
                                page.LoadSettings(&widthOnly, TRUE);
                                // The width box is the only one checked here. Clearing it would
                                // leave no constraint at all, so the page has to keep both the box
                                // and the fit as they were.
                                Clicked(page, Resize::kConstrainWidth);
                                fitAfterOnly = page.GetWorking().m_nFit;
                                widthBoxAfterOnly = ButtonChecked(page, Resize::kConstrainWidth);
                                // Both boxes in pixel mode, then the original aspect.
                                CBatchPlusResize both = widthOnly;
                                // Two constraints go with a stretched picture. When the click
                                // below turns to the original aspect, width and height can no
                                // longer be chosen freely, so the width stays, the height's box is
                                // cleared and its edit is disabled.
                                both.m_nFit = R::kFitWidthAndHeight;
                                page.LoadSettings(&both, TRUE);
                                Clicked(page, Resize::kAspectOriginal);
                                fitAfterOriginal = page.GetWorking().m_nFit;
                                widthBox = ButtonChecked(page, Resize::kConstrainWidth);
                                heightBox = ButtonChecked(page, Resize::kConstrainHeight);
                                heightEnabled = Enabled(page, Resize::kHeight);
                                return Settled();
                            }}));
    EXPECT_EQ(percentW, 50);
    EXPECT_EQ(percentH, 50);
    EXPECT_EQ(heightShown, 50);
    EXPECT_EQ(fitAfterOnly, R::kFitWidth);
    EXPECT_TRUE(widthBoxAfterOnly);
    EXPECT_EQ(fitAfterOriginal, R::kFitWidth);
    EXPECT_TRUE(widthBox);
    EXPECT_FALSE(heightBox);
    EXPECT_FALSE(heightEnabled);
}

TEST_F(AGeometryPage, resizeConvertsPrintSizesBetweenUnitsRoundedToTheirSteps)
{
    CDirRefTable files = Entries({CameraJpeg()});
    double mmW = 0, mmH = 0, inW = 0, inH = 0;
    double shownW = 0, shownH = 0;
    ASSERT_TRUE(Run(files, {[&] {
                                Profile().m_resize.m_nType = R::kPrintDimensions; // 6 x 4 inches
                                Choose(kBatchResize);
                                return Settled();
                            },
                            [&] {
                                Resize& page = PageOf<Resize>(kBatchResize);
                                CComboBox& unit = Combo(page, Resize::kPrintUnit);
                                // The conversion rounds to the unit's step, whole millimetres
                                // here: 6 x 25.4 = 152.4 becomes 152 and 4 x 25.4 = 101.6 becomes
                                // 102.
                                Select(page, unit, IndexOfData(unit, R::kMillimetres));
                                mmW = page.GetWorking().m_dPrintWidth;
                                mmH = page.GetWorking().m_dPrintHeight;
                                shownW = Value(page, Resize::kWidth);
                                shownH = Value(page, Resize::kHeight);
                                // Converts the rounded millimetres and not the inches it began
                                // with: 152 / 25.4 = 5.984 becomes 5.98 and 102 / 25.4 = 4.016
                                // becomes 4.02. Going there and back does not return to 6 x 4, and
                                // the test fixes that as the expected result.
                                Select(page, unit, IndexOfData(unit, R::kInches));
                                inW = page.GetWorking().m_dPrintWidth;
                                inH = page.GetWorking().m_dPrintHeight;
                                return Settled();
                            }}));
    EXPECT_DOUBLE_EQ(mmW, 152);
    EXPECT_DOUBLE_EQ(mmH, 102);
    EXPECT_EQ(shownW, 152);
    EXPECT_EQ(shownH, 102);
    EXPECT_NEAR(inW, 5.98, 1e-9);
    EXPECT_NEAR(inH, 4.02, 1e-9);
}

TEST_F(AGeometryPage, resizeRefusesASpinStepBelowOneStepAndReadsTheDpisLeadingDigits)
{
    CDirRefTable files = Entries({CameraJpeg()});
    struct Case
    {
        int mode, spin, edit;
        double shown;
    };
    // Each mode is paired with a spin, the edit it serves and the size of one step there, which is
    // also the smallest value the spin may reach: 0.1 megapixels, 1 percent, 1 pixel and 0.01
    // inch.
    const Case cases[] = {{R::kMegaPixels, Resize::kMegaPixelSpin, Resize::kMegaPixels, 0.1},
                          {R::kPercent, Resize::kWidthSpin, Resize::kWidth, 1},
                          {R::kPixelDimensions, Resize::kHeightSpin, Resize::kHeight, 1},
                          {R::kPrintDimensions, Resize::kWidthSpin, Resize::kWidth, 0.01}};
    std::vector<double> shown;
    int dpiOfLetters = -1, dpiOfDigits = -1;
    ASSERT_TRUE(Run(files, {[&] {
                                Choose(kBatchResize);
                                return Settled();
                            },
                            [&] {
                                Resize& page = PageOf<Resize>(kBatchResize);
                                for (const Case& c : cases)
                                {
                                    CBatchPlusResize s;
                                    s.m_nType = c.mode;
                                    s.m_dMegaPixels = 0.1;
                                    s.m_dPercentWidth = s.m_dPercentHeight = 1;
                                    s.m_nPixelWidth = s.m_nPixelHeight = 1;
                                    s.m_dPrintWidth = s.m_dPrintHeight = 0.01;
                                    page.LoadSettings(&s, TRUE);
                                    // From two steps, one step down is taken; from one, none.
                                    s.m_dMegaPixels = 0.1;
                                    // Going from position 2 to 1 ends on one step, which for
                                    // inches is 0.01.
                                    SpinStep(page, c.spin, 2, -1);
                                    const double afterOne = Value(page, c.edit);
                                    // Going from 1 to 0 would give a size of zero, so the page
                                    // must refuse it and leave the edit's text as it was.
                                    SpinStep(page, c.spin, 1, -1);
                                    EXPECT_NEAR(afterOne, c.shown, 1e-9) << c.mode;
                                    shown.push_back(Value(page, c.edit));
                                }
                                // The resolution belongs to the print mode, so that mode is loaded
                                // before the combo box is used.
                                CBatchPlusResize print;
                                print.m_nType = R::kPrintDimensions;
                                page.LoadSettings(&print, TRUE);
                                CComboBox& dpi = Combo(page, Resize::kDpi);
                                // The change command is sent by hand after the text is set. A text
                                // that begins with letters has no leading number and counts as 0,
                                // even with 300 further on; dpiOfLetters starts at -1 so that this
                                // 0 can be told from a value never read.
                                dpi.SetWindowText(u"dpi 300");
                                page.SendMessage(WM_COMMAND, MAKEWPARAM(Resize::kDpi, CBN_EDITCHANGE),
                                                 reinterpret_cast<LPARAM>(dpi.GetSafeHwnd()));
                                dpiOfLetters = page.GetWorking().m_nDpi;
                                // Reading stops at the first character that is not a digit, so 240
                                // is taken and the rest of the text ignored.
                                dpi.SetWindowText(u"240 dpi");
                                page.SendMessage(WM_COMMAND, MAKEWPARAM(Resize::kDpi, CBN_EDITCHANGE),
                                                 reinterpret_cast<LPARAM>(dpi.GetSafeHwnd()));
                                dpiOfDigits = page.GetWorking().m_nDpi;
                                return Settled();
                            }}));
    ASSERT_EQ(shown.size(), std::size(cases));
    for (size_t i = 0; i < shown.size(); ++i)
        EXPECT_NEAR(shown[i], cases[i].shown, 1e-9) << cases[i].mode;
    EXPECT_EQ(dpiOfLetters, 0);
    EXPECT_EQ(dpiOfDigits, 240);
}

TEST_F(AGeometryPage, resizeAppliesPresetsAndResetsToTheClassDefaults)
{
    CDirRefTable files = Entries({CameraJpeg()});
    struct Case
    {
        int mode;
        const char16_t* preset;
    };
    // The texts are compared whole with the items the page offers, so they must match the preset
    // names to the letter. A renamed preset is not found and leaves the sizes unchanged.
    const Case cases[] = {{R::kPixelDimensions, u"1920x1080 (HDTV 1080i 16:9)"},
                          {R::kPrintDimensions, u"A4"},
                          {R::kPercent, u"50%"}};
    std::vector<CBatchPlusResize> after;
    CBatchPlusResize reset;
    ASSERT_TRUE(Run(files, {[&] {
                                Choose(kBatchResize);
                                return Settled();
                            },
                            [&] {
                                Resize& page = PageOf<Resize>(kBatchResize);
                                for (const Case& c : cases)
                                {
                                    // Fresh settings for each case set the mode before the presets
                                    // are asked for and keep one case's sizes from carrying over
                                    // into the next.
                                    CBatchPlusResize s;
                                    s.m_nType = c.mode;
                                    page.LoadSettings(&s, TRUE);
                                    // Stands in for the menu of presets. The answer counts from 1,
                                    // so the item at index i is i + 1, and 0 means that nothing
                                    // was chosen.
                                    page.choosePreset = [&](const std::vector<std::u16string>& items) {
                                        for (size_t i = 0; i < items.size(); ++i)
                                            if (items[i] == c.preset)
                                                return static_cast<int>(i + 1);
                                        return 0;
                                    };
                                    Clicked(page, Resize::kPresets);
                                    after.push_back(page.GetWorking());
                                }
                                Clicked(page, Resize::kReset);
                                reset = page.GetWorking();
                                return Settled();
                            }}));
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[0].m_nPixelWidth, 1920);
    EXPECT_EQ(after[0].m_nPixelHeight, 1080);
    EXPECT_EQ(after[1].m_dPrintWidth, 210);
    EXPECT_EQ(after[1].m_dPrintHeight, 297);
    // The paper preset brings its unit with it: 210 x 297 makes sense only in millimetres, so the
    // unit has to change together with the numbers.
    EXPECT_EQ(after[1].m_nUnit, R::kMillimetres);
    EXPECT_EQ(after[2].m_dPercentWidth, 50);
    EXPECT_EQ(after[2].m_dPercentHeight, 50);
    const CBatchPlusResize defaults;
    EXPECT_EQ(reset.m_nType, defaults.m_nType);
    EXPECT_EQ(reset.m_dMegaPixels, defaults.m_dMegaPixels);
    EXPECT_EQ(reset.m_nPixelWidth, 800);
    EXPECT_EQ(reset.m_nPixelHeight, 600);
    EXPECT_EQ(reset.m_dPrintWidth, 6);
    EXPECT_EQ(reset.m_nDpi, 100);
    // The defaults hold both constraints together with the original aspect, a pair that clicking
    // the aspect button in pixel mode does not leave standing. A reset must put back the defaults
    // as they are, without that adjustment.
    EXPECT_EQ(reset.m_nFit, R::kFitWidthAndHeight);
    EXPECT_EQ(reset.m_nAspect, R::kAspectOriginal);
    EXPECT_EQ(reset.m_nResampling, R::kLanczos);
    EXPECT_EQ(reset.GetBarColor(), RGB(255, 255, 255));
}

// The trace line's sizes are those of the preview picture; the tool gets
// those of the stage the host reports, the frame with its bars.
TEST_F(AGeometryPage, resizeTracesThePreviewsSizesAndGivesItsToolTheStagesLayout)
{
    CDirRefTable files = Entries({CameraJpeg()});
    std::string trace;
    SIZE input{}, stage{};
    Resize::ToolLayout layout;
    ASSERT_TRUE(Run(files, {[&] {
                                CBatchPlusResize& r = Profile().m_resize;
                                r.m_nType = R::kPixelDimensions;
                                r.m_nPixelWidth = 100;
                                r.m_nPixelHeight = 100;
                                r.m_nAspect = R::kAddBars;
                                r.SetActivated(1);
                                Choose(kBatchResize);
                                return Settled();
                            },
                            [&] {
                                Resize& page = PageOf<Resize>(kBatchResize);
                                // The width changes from the 100 in the profile to 120, which
                                // later tells the new layout from the one made when the page was
                                // opened.
                                Type(page, Resize::kWidth, u"120");
                                // The trace is read immediately, so the page must have written it
                                // while handling the typed text, before any render.
                                trace = N(page.GetLastTrace());
                                input = Page().GetInputPicture()->GetSize();
                                int w = 0, h = 0;
                                Page().GetStageInputSize(&w, &h);
                                stage = SIZE{w, h};
                                // The host refreshes the page's tool after the render.
                                return Until([&] {
                                    // The preview can still count as settled from the earlier
                                    // width of 100, so the wait also asks for a frame 120 wide.
                                    // Only then is the layout read in the next step.
                                    return Page().IsPreviewSettled() && page.GetToolLayout().frameWidth == 120;
                                });
                            },
                            [&] {
                                layout = PageOf<Resize>(kBatchResize).GetToolLayout();
                                SaveLook("batch-page-resize-tool.png");
                                return true;
                            }}));
    CBatchPlusResize r;
    r.m_nType = R::kPixelDimensions;
    r.m_nPixelWidth = 120;
    // Repeats the settings as they should stand after typing, with the new width and the old
    // height, so that the expected sizes come from the settings class and not from the page.
    r.m_nPixelHeight = 100;
    r.m_nAspect = R::kAddBars;
    SIZE frame{}, image{};
    ASSERT_TRUE(r.ComputeSize(input.cx, input.cy, &frame, &image));
    EXPECT_EQ(trace, "BatchResize: Input=(" + std::to_string(input.cx) + "," + std::to_string(input.cy) +
                         "); Output Frame=(120,100) Output Image=(" + std::to_string(image.cx) + "," +
                         std::to_string(image.cy) + ")\n");
    EXPECT_LT(image.cx, 120); // the upright picture with bars beside it
    EXPECT_EQ(layout.stageWidth, stage.cx);
    EXPECT_EQ(layout.stageHeight, stage.cy);
    EXPECT_EQ(layout.frameWidth, 120);
    EXPECT_EQ(layout.frameHeight, 100);
    // Computed again with the stage's size, as the tool works from that and not from the preview
    // picture. For a stage of 102 x 205 a height of 100 leaves an image about 50 wide, with some
    // 35 of bar on each side of it.
    ASSERT_TRUE(r.ComputeSize(stage.cx, stage.cy, &frame, &image));
    EXPECT_EQ(layout.imageWidth, image.cx);
    EXPECT_EQ(layout.imageHeight, image.cy);
    EXPECT_EQ(layout.bars, RGB(255, 255, 255));
}
// ---- crop and resize together ---------------------------------------------------------------------

// A change the crop or the resize page still holds in its timer when the
// user chooses another row at once goes with its page: the operation is on
// and holds it before the next page shows, without waiting for the timer
// (which used to fire for the next page and lose it).
TEST_F(AGeometryPage, cropAndResizeKeepTheLastChangeWhenAnotherRowIsChosenAtOnce)
{
    CDirRefTable files = Entries({CameraJpeg()});
    bool cropOn = false, resizeOn = false, cropDue = false, resizeDue = false;
    int proportion = -1;
    double percent = 0;
    ASSERT_TRUE(Run(files, {[&] {
                                // Percent mode is set before the page opens so that the 40 typed
                                // later goes into the percent width that is read back.
                                Profile().m_resize.m_nType = R::kPercent;
                                Choose(kBatchCrop);
                                return Settled();
                            },
                            [&] {
                                Crop& page = PageOf<Crop>(kBatchCrop);
                                Select(page, page.ProportionCombo(), IndexOfData(page.ProportionCombo(), 4));
                                // Proves that the change is still waiting in the timer. Without
                                // this the test could pass because the timer had already fired.
                                cropDue = page.IsChangeDue();
                                // The next row is chosen in the same step, with no wait in
                                // between. What the profile holds on the lines below was therefore
                                // put there by leaving the page.
                                Choose(kBatchResize);
                                // The list's check and the settings' own flag are separate, and
                                // both must be on.
                                cropOn = Checked(kBatchCrop) && Profile().m_crop.IsActivated();
                                proportion = Profile().m_crop.GetProportion();
                                return Settled();
                            },
                            [&] {
                                Resize& page = PageOf<Resize>(kBatchResize);
                                Type(page, Resize::kWidth, u"40");
                                resizeDue = page.IsChangeDue();
                                Choose(kBatchRotate);
                                // The same hand-over for the resize page, this time for typed text
                                // and a move to the rotate page, read before anything is allowed
                                // to settle.
                                resizeOn = Checked(kBatchResize) && Profile().m_resize.IsActivated();
                                percent = Profile().m_resize.m_dPercentWidth;
                                return Settled();
                            }}));
    EXPECT_TRUE(cropDue);
    EXPECT_TRUE(cropOn);
    EXPECT_EQ(proportion, 4);
    EXPECT_TRUE(resizeDue);
    EXPECT_TRUE(resizeOn);
    EXPECT_EQ(percent, 40);
}
} // namespace batch_geometry_pages_test
