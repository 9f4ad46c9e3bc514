// The text overlay and watermark pages on a host of the test's own (a
// preview picture and a stage input size of its choosing, the renders it is
// asked for counted, no preview tool): the location conversions, the font
// sizes, the edges after a move of the box, the three text tabs, the
// watermark's placement and its picture tab with the remembered pictures in
// the registry.
#include "BatchWizardTestSupport.h"

#include "Common/foundation/SettingsKey.h"
#include "Common/ui/AngleControl.h"
#include "Products/Lumio/batch/filters/BatchFilterTextOverlay.h"
#include "Products/Lumio/batch/settings/BatchImageOverlay.h"
#include "Products/Lumio/batch/settings/BatchTextOverlay.h"
#include "Products/Lumio/batch/wizard/BatchHostInterfaces.h"
#include "Products/Lumio/batch/pages/OverlayLocation.h"
#include "Products/Lumio/batch/pages/TextOverlayPage.h"
#include "Products/Lumio/batch/pages/WatermarkPage.h"
#include "Products/Lumio/edit/panels/WatermarkPreview.h"
#include "Products/Lumio/edit/tools/BatchTextTool.h"
#include "Products/Lumio/edit/tools/WatermarkTool.h"

namespace overlay_pages_test
{
using namespace wizardtest;
using T = CBatchTextOverlayText;
using G = CDialogBatchProcessTextOverlayGeneral;
using Fx = CDialogBatchProcessTextOverlayEffectBase;

// Channel c (0 red, 1 green, 2 blue) at (x, y from the top) of a 24-bit picture.
int SampleAt(const CDIBPtr& p, int x, int y, int c)
{
    return p->GetScanLine(p->GetHeight() - 1 - y)[3 * x + 2 - c];
}

// The host of the pages: a preview picture and a stage input size.
class FakeBatchHost : public IFilterCB, public IBatchProcessHostCB
{
public:
    BOOL RefreshPreview(BOOL) override { return ++renders, TRUE; }
    BOOL IsAvailable(int) override { return FALSE; }
    void IgnoreNotice(int, int) override {}
    void GetWorkingImage(CDIBPtr* out, BOOL) override { *out = preview; }
    void CreateTool(const GUID&, const ToolInfoRecord*) override {}
    CEditViewTool* GetTool() override { return nullptr; }
    void DestroyTool() override {}
    void ApplyFilterInfo(FilterInfo, BOOL) override {}
    IP_Histogram* GetHistogram(CDIBPtr) override { return nullptr; }
    void SetSelectionOwner(CWnd*) override {}
    CWnd* GetSelectionOwner() override { return nullptr; }
    void GetStageInputSize(int* width, int* height) override
    {
        *width = stage.cx;
        *height = stage.cy;
    }
    CBatchPlusOperation* GetOperationSettings(int type) override
    {
        return type == kBatchTextOverlay ? static_cast<CBatchPlusOperation*>(&text)
                                         : type == kBatchImageOverlay ? &watermark : nullptr;
    }
    DirEntryRefCountPtr GetChosenEntry() override { return DirEntryRefCountPtr(); }
    LockedRefCountPtr<CBrowserOptions> GetBrowserOptions() override { return {}; }

    // A preview of w x h (grey) for a stage input of W x H.
    void Sizes(int w, int h, int W, int H)
    {
        CDIBFactoryLock factory;
        preview = factory->GetDIB(w, h, 24, 0, nullptr, nullptr, FALSE);
        for (int y = 0; y < h; ++y)
            std::memset(preview->GetScanLine(y), 128, static_cast<size_t>(w) * 3);
        stage = SIZE{W, H};
    }

    CDIBPtr preview;
    SIZE stage{1000, 800};
    int renders = 0;
    CBatchTextOverlay text;
    CBatchImageOverlay watermark;
};

class OverlayPages : public WizardTest
{
protected:
    void SetUp() override
    {
        WizardTest::SetUp();
        win::test::UseTestClock();
        ASSERT_TRUE(parent.CreateEx(0, nullptr, u"host", WS_POPUP | WS_VISIBLE, 0, 0, 700, 700, nullptr, nullptr));
        fake.Sizes(1000, 800, 1000, 800);
    }
    void TearDown() override
    {
        if (textPage && textPage->GetSafeHwnd())
            textPage->DestroyWindow();
        if (watermarkPage && watermarkPage->GetSafeHwnd())
            watermarkPage->DestroyWindow();
        textPage.reset();
        watermarkPage.reset();
        parent.DestroyWindow();
        win::test::PumpUntilIdle();
        win::test::UseRealClock();
        WizardTest::TearDown();
    }
    template <class P>
    std::unique_ptr<P> Make(CBatchPlusOperation* settings)
    {
        auto page = std::make_unique<P>();
        PageDescriptor descriptor;
        EXPECT_EQ(page->AttachHost(&descriptor, &fake), 1);
        page->SetBatchHost(&fake);
        EXPECT_TRUE(page->CreatePage(&parent));
        page->ShowWindow(SW_SHOW);
        page->LoadSettings(settings, /*noPreview=*/TRUE);
        win::test::PumpUntilIdle();
        return page;
    }
    CDialogBatchProcessTextOverlay& Text()
    {
        if (!textPage)
            textPage = Make<CDialogBatchProcessTextOverlay>(&fake.text);
        return *textPage;
    }
    CDialogBatchProcessWaterMarkMain& Watermark()
    {
        if (!watermarkPage)
            watermarkPage = Make<CDialogBatchProcessWaterMarkMain>(&fake.watermark);
        return *watermarkPage;
    }
    static void Command(CWnd& tab, UINT id, UINT code)
    {
        tab.SendMessage(WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(tab.GetDlgItem(static_cast<int>(id))->GetSafeHwnd()));
    }
    static void Type(CWnd& tab, UINT edit, const char16_t* text)
    {
        tab.GetDlgItem(static_cast<int>(edit))->SetWindowText(text);
    }
    static int Spin(CWnd& tab, UINT spin)
    {
        return static_cast<int>(tab.GetDlgItem(static_cast<int>(spin))->SendMessage(UDM_GETPOS32));
    }
    // The tool's notice of a move or resize: the new rectangle, then the one before.
    void Moved(RECT now, RECT before)
    {
        int v[8] = {now.left, now.top, now.right, now.bottom, before.left, before.top, before.right, before.bottom};
        Text().OnNotify(kBatchTextMoved, v);
    }
    void Edges(int left, int lv, int right, int rv, int top, int tv, int bottom, int bv)
    {
        fake.text.m_text.SetLeftOffset(left), fake.text.m_text.SetLeftValue(lv);
        fake.text.m_text.SetRightOffset(right), fake.text.m_text.SetRightValue(rv);
        fake.text.m_text.SetTopOffset(top), fake.text.m_text.SetTopValue(tv);
        fake.text.m_text.SetBottomOffset(bottom), fake.text.m_text.SetBottomValue(bv);
        Text().LoadSettings(&fake.text, TRUE);
    }
    SIZE Measured()
    {
        TextOverlayDrawParams record;
        Text().LayOutFromControls(record, true);
        TextOverlayRenderer renderer;
        return renderer.MeasureTextBlock(record, 1000, 800);
    }

    CWnd parent;
    FakeBatchHost fake;
    std::unique_ptr<CDialogBatchProcessTextOverlay> textPage;
    std::unique_ptr<CDialogBatchProcessWaterMarkMain> watermarkPage;
};

// ---- locations ---------------------------------------------------------------------------------

TEST(OverlayLocations, convertBetweenEveryPairOfKindsRoundingHalvesUp)
{
    // From each kind, on a 1000-pixel side: to pixels from left, pixels from
    // right, percent from left, percent from right.
    struct Row
    {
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
    const int kinds[4] = {kLocationPixelsFromLeft, kLocationPixelsFromRight, kLocationPercentFromLeft,
                          kLocationPercentFromRight};
    for (const Row& r : rows)
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(ConvertLocation(r.v, r.from, kinds[i], 1000), r.to[i]) << r.from << " " << r.v << " -> " << kinds[i];
            // The vertical kinds are the same table.
            EXPECT_EQ(ConvertLocation(r.v, r.from + 4, kinds[i] + 4, 1000), r.to[i]) << "vertical " << r.from;
        }
    EXPECT_EQ(ConvertLocation(17, kLocationAutomatic, kLocationPixelsFromLeft, 1000), 17);
    EXPECT_TRUE(IsStartAnchored(kLocationPercentFromTop));
    EXPECT_FALSE(IsStartAnchored(kLocationPixelsFromBottom));
}

// ---- the text overlay page ------------------------------------------------------------------------

TEST_F(OverlayPages, convertsRelativeSizesByTheDiagonalAndNeverBelowOne)
{
    fake.Sizes(600, 400, 3000, 2000);
    EXPECT_EQ(Text().RelativeToPixels(50), 176); // MulDiv(50, 3606, 1024)
    EXPECT_EQ(Text().RelativeToPixels(0), 1);
    EXPECT_EQ(Text().PixelsToRelative(176), 50);
    EXPECT_EQ(Text().PixelsToRelative(1), 1); // 1024 / 3606 gives 0
}

TEST_F(OverlayPages, turnsTheShadowsAngleAndDistanceIntoOffsets)
{
    struct Case
    {
        int angle, distance;
        LONG x, y;
    } cases[] = {{315, 10, 7, 7}, {90, 10, 0, -10}};
    for (const Case& c : cases)
    {
        // A 100-pixel font: the text's distances are per hundred of its size.
        fake.text.m_text.GetFont().SetSizeType(CBatchFont::kPixels);
        fake.text.m_text.GetFont().SetSize(100);
        fake.text.m_textEffects.m_shadow.SetAngle(c.angle);
        fake.text.m_textEffects.m_shadow.SetDistance(c.distance);
        Text().LoadSettings(&fake.text, TRUE);
        TextOverlayDrawParams record;
        Text().BuildDrawParams(record, /*scaled=*/false);
        EXPECT_EQ(record.textShadow.offsetX, c.x) << c.angle;
        EXPECT_EQ(record.textShadow.offsetY, c.y) << c.angle;
        EXPECT_EQ(record.fontSize, 100);
    }
}

TEST_F(OverlayPages, choosesTheTabOfTheStoredActiveTabAndTheTextEffectsForAnyOther)
{
    struct Case
    {
        int stored, shown;
    } cases[] = {{1, 0}, {2, 1}, {3, 2}, {0, 2}, {7, 2}};
    for (const Case& c : cases)
    {
        fake.text.SetTab(c.stored);
        Text().LoadSettings(&fake.text, TRUE);
        EXPECT_EQ(Text().GetTabs().GetCurSel(), c.shown) << c.stored;
        EXPECT_EQ(Text().GetTextTab().IsWindowVisible() != 0, c.shown == 2) << c.stored;
    }
}

TEST_F(OverlayPages, startsNoToolTimerWithoutATool)
{
    win::test::PumpUntilIdle();
    win::test::AdvanceClock(10);
    win::test::PumpUntilIdle();
    EXPECT_FALSE(Text().TimerStarted(CDialogBatchProcessTextOverlay::kTimerTool));
    Text().SetTextBox(10, 10, 200, 60);
    EXPECT_FALSE(Text().TimerStarted(CDialogBatchProcessTextOverlay::kTimerTool));
    Text().LoadSettings(&fake.text, /*noPreview=*/FALSE);
    EXPECT_FALSE(Text().TimerStarted(CDialogBatchProcessTextOverlay::kTimerTool));
}

TEST_F(OverlayPages, keepsAMovedBoxInsideTheImageAndAnchorsItsEdgesWhereItWent)
{
    fake.text.m_text.SetText(u"Lumio");
    fake.text.m_text.GetFont().SetSizeType(CBatchFont::kPixels);
    fake.text.m_text.GetFont().SetSize(40);
    // A pure move past the right border: back inside, touching it, the size kept.
    Edges(T::kAutomatic, 0, T::kAutomatic, 0, T::kPixelsFromTop, 100, T::kAutomatic, 0);
    Moved({900, 100, 1100, 150}, {0, 100, 200, 150});
    int kinds[4], values[4];
    Text().GetGeneralTab().GetEdges(kinds, values);
    EXPECT_EQ(kinds[0], T::kAutomatic);
    EXPECT_EQ(kinds[1], T::kPercentFromRight);
    EXPECT_EQ(values[1], 0);
    EXPECT_EQ(Text().GetTextBox().right, 1000);
    EXPECT_EQ(Text().GetTextBox().right - Text().GetTextBox().left, Measured().cx);

    // A resize past the border is not clamped: the right edge stays beyond it.
    Edges(T::kAutomatic, 0, T::kAutomatic, 0, T::kPixelsFromTop, 100, T::kAutomatic, 0);
    Moved({900, 100, 1150, 150}, {900, 100, 1100, 150});
    Text().GetGeneralTab().GetEdges(kinds, values);
    EXPECT_EQ(kinds[0], T::kPercentFromRight);
    EXPECT_EQ(values[0], 10);
    EXPECT_EQ(kinds[1], T::kPercentFromRight);
    EXPECT_LT(values[1], 0);

    // Pure moves with the left edge automatic.
    struct Case
    {
        LONG left, right;
        int leftKind, leftValue, rightKind, rightValue;
    } cases[] = {{700, 800, T::kAutomatic, -1, T::kPercentFromRight, 20},
                 {100, 200, T::kPercentFromLeft, 10, T::kAutomatic, -1}};
    for (const Case& c : cases)
    {
        Edges(T::kAutomatic, 0, T::kPercentFromRight, 50, T::kPixelsFromTop, 100, T::kAutomatic, 0);
        Moved({c.left, 300, c.right, 340}, {c.left - 50, 300, c.right - 50, 340});
        Text().GetGeneralTab().GetEdges(kinds, values);
        EXPECT_EQ(kinds[0], c.leftKind) << c.left;
        EXPECT_EQ(kinds[1], c.rightKind) << c.left;
        if (c.leftValue >= 0)
            EXPECT_EQ(values[0], c.leftValue) << c.left;
        if (c.rightValue >= 0)
            EXPECT_EQ(values[1], c.rightValue) << c.left;
    }
}

TEST_F(OverlayPages, laysTheBoxOutFromItsEdgesAroundTheMeasuredText)
{
    fake.Sizes(500, 400, 1000, 800);
    fake.text.m_text.SetText(u"Lumio");
    fake.text.m_text.GetFont().SetSizeType(CBatchFont::kPixels);
    fake.text.m_text.GetFont().SetSize(80);
    // Four automatic edges: centred on the whole picture, the text's size.
    Edges(T::kAutomatic, 0, T::kAutomatic, 0, T::kAutomatic, 0, T::kAutomatic, 0);
    RECT box = Text().GetTextBox();
    TextOverlayDrawParams record;
    Text().LayOutFromControls(record, true);
    const SIZE block = TextOverlayRenderer().MeasureTextBlock(record, 500, 400);
    // (The box is laid out on the full-size picture and scaled: a pixel or two.)
    EXPECT_NEAR((box.left + box.right) / 2.0, 250, 1);
    EXPECT_NEAR((box.top + box.bottom) / 2.0, 200, 1);
    EXPECT_NEAR(box.right - box.left, block.cx, 2);
    EXPECT_NEAR(box.bottom - box.top, block.cy, 2);
    // Left automatic, right 10 % from the right of 1000: ends at 900, on the preview 450.
    Edges(T::kAutomatic, 0, T::kPercentFromRight, 10, T::kPixelsFromTop, 0, T::kAutomatic, 0);
    box = Text().GetTextBox();
    EXPECT_EQ(box.right, 450);
    EXPECT_NEAR(box.left, 450 - block.cx, 2);
    // The left offset may run from 0 to the right edge: 5000 pixels clamp to 900 on leaving.
    Edges(T::kPixelsFromLeft, 0, T::kPercentFromRight, 10, T::kPixelsFromTop, 0, T::kAutomatic, 0);
    G& tab = Text().GetGeneralTab();
    Text().SelectTab(0);
    Type(tab, G::kLeftEdit, u"5000");
    tab.GetDlgItem(G::kLeftEdit)->SetFocus();
    tab.GetDlgItem(G::kText)->SetFocus(); // leaving the field
    CString left;
    tab.GetDlgItemText(G::kLeftEdit, left);
    EXPECT_EQ(left.ToUtf8(), "900");
}

TEST_F(OverlayPages, keepsTheSizeKindAlignmentAndRotationMenusAsTheUserChoseThem)
{
    G& tab = Text().GetGeneralTab();
    Text().SelectTab(0);
    UINT answer = 0;
    tab.chooseMenuCommand = [&](UINT) { return answer; };
    // The kind already chosen changes nothing.
    fake.text.m_text.GetFont().SetSizeType(CBatchFont::kRelative);
    fake.text.m_text.GetFont().SetSize(50);
    Text().LoadSettings(&fake.text, TRUE);
    answer = G::kRelativeCommand;
    Command(tab, G::kSizeKind, BN_CLICKED);
    EXPECT_EQ(tab.GetLastMenuCheck(), G::kRelativeCommand);
    EXPECT_EQ(tab.GetSizeSlider().GetPos(), 50);
    EXPECT_EQ(tab.GetSizeKind(), CBatchFont::kRelative);
    // Pixels: 50 per 1024 of the 1281-pixel diagonal is 62.5, rounded 63.
    answer = G::kPixelsCommand;
    Command(tab, G::kSizeKind, BN_CLICKED);
    EXPECT_EQ(tab.GetSizeKind(), CBatchFont::kPixels);
    EXPECT_EQ(tab.GetSizeSlider().GetPos(), 63);

    // Alignment 1 ticks no button; storing keeps 1.
    fake.text.m_text.GetFont().SetAlignment(1);
    Text().LoadSettings(&fake.text, TRUE);
    for (const G::AlignmentButton& b : G::kAlignments)
        EXPECT_EQ(tab.IsDlgButtonChecked(static_cast<int>(b.control)), BST_UNCHECKED) << b.control;
    CBatchTextOverlay stored;
    Text().StoreSettings(&stored);
    EXPECT_EQ(stored.m_text.GetFont().GetAlignment(), 1);
    Command(tab, 10846, BN_CLICKED); // bottom
    Text().StoreSettings(&stored);
    EXPECT_EQ(stored.m_text.GetFont().GetAlignment(), 9);

    // The rotation menu ticks 0, -90 and 90 only.
    struct Case
    {
        double angle;
        UINT ticked;
    } cases[] = {{0.0, G::kRotation0Command}, {-90.0, G::kRotationMinus90Command}, {90.0, G::kRotationPlus90Command},
                 {45.0, 0}};
    answer = 0;
    for (const Case& c : cases)
    {
        fake.text.m_text.SetAngle(c.angle);
        Text().LoadSettings(&fake.text, TRUE);
        Command(tab, G::kRotation, BN_CLICKED);
        EXPECT_EQ(tab.GetLastMenuCheck(), c.ticked) << c.angle;
    }
    answer = G::kRotationMinus90Command;
    Command(tab, G::kRotation, BN_CLICKED);
    EXPECT_EQ(tab.GetAngle(), -90.0);
}

TEST_F(OverlayPages, insertsTheSpecialCharactersAtTheCaret)
{
    G& tab = Text().GetGeneralTab();
    Text().SelectTab(0);
    UINT answer = 0;
    tab.chooseMenuCommand = [&](UINT) { return answer; };
    tab.GetTextEdit().SetWindowText(u"ab");
    tab.GetTextEdit().SetSel(1, 1);
    for (UINT command : {G::kRegisteredCommand, G::kCopyrightCommand, G::kTrademarkCommand})
    {
        answer = command;
        Command(tab, G::kSpecialCharacters, BN_CLICKED);
    }
    CString text;
    tab.GetTextEdit().GetWindowText(text);
    EXPECT_EQ(text.ToUtf8(), "a\u00ae\u00a9\u2122b");
}

// ---- the effect tabs ----------------------------------------------------------------------------------

TEST_F(OverlayPages, keepsEachEffectsValuesAndShowsOnlyItsControls)
{
    CDialogBatchProcessTextOverlayEffectText& tab = Text().GetTextTab();
    fake.text.SetTab(CBatchTextOverlay::kTabTextEffect);
    // A swirl of -40 reads back as -40.
    fake.text.m_textEffects.m_effects.SetOption(CBatchOverlayEffects::kDauber + kOverlaySwirl);
    fake.text.m_textEffects.m_effects.m_swirl.SetStrength(-40);
    Text().LoadSettings(&fake.text, TRUE);
    EXPECT_EQ(tab.GetCurrentEffect(), kOverlaySwirl);
    EXPECT_EQ(tab.GetSlider(Fx::kFirst).GetPos(), -40);
    CBatchTextOverlay stored;
    Text().StoreSettings(&stored);
    EXPECT_EQ(stored.m_textEffects.m_effects.m_swirl.GetStrength(), -40);

    auto visible = [&](UINT id) { return tab.GetDlgItem(static_cast<int>(id))->IsWindowVisible() != 0; };
    auto choose = [&](int index) {
        tab.GetEffectList().SetCurSel(index);
        Command(tab, Fx::kEffectList, CBN_SELCHANGE);
    };
    choose(kOverlayBlur);
    EXPECT_TRUE(visible(Fx::kFirst));
    EXPECT_FALSE(visible(Fx::kSecond));
    choose(kOverlayPixelate);
    EXPECT_TRUE(visible(Fx::kEffectOption));
    EXPECT_FALSE(visible(Fx::kEffectAngle));
    CString caption;
    tab.GetDlgItemText(Fx::kEffectOption, caption);
    EXPECT_EQ(caption.ToUtf8(), TextOf(26656));

    // After tiles, a switch to swirl stores only the swirl's strength.
    fake.text.m_textEffects.m_effects.SetOption(CBatchOverlayEffects::kDauber + kOverlayTiles);
    fake.text.m_textEffects.m_effects.m_tiles.SetSize(123);
    Text().LoadSettings(&fake.text, TRUE);
    choose(kOverlaySwirl);
    CBatchTextOverlay other;
    other.m_textEffects.m_effects.m_tiles.SetSize(7);
    other.m_textEffects.m_effects.m_tiles.SetScatter(8);
    Text().StoreSettings(&other);
    EXPECT_EQ(other.m_textEffects.m_effects.GetOption(), CBatchOverlayEffects::kDauber + kOverlaySwirl);
    EXPECT_EQ(other.m_textEffects.m_effects.m_tiles.GetSize(), 7);
    EXPECT_EQ(other.m_textEffects.m_effects.m_tiles.GetScatter(), 8);
    EXPECT_EQ(other.m_textEffects.m_effects.m_swirl.GetStrength(), -40);
}

TEST_F(OverlayPages, ticksTheShadowAndBevelItsControlsMoveAndResetsEachTabToItsOwnDefaults)
{
    CDialogBatchProcessTextOverlayEffectBox& box = Text().GetBoxTab();
    CDialogBatchProcessTextOverlayEffectText& text = Text().GetTextTab();
    fake.text.SetTab(CBatchTextOverlay::kTabBoxEffect);
    fake.text.m_boxEffects.m_shadow.SetEnabled(0);
    Text().LoadSettings(&fake.text, TRUE);
    ASSERT_EQ(box.IsDlgButtonChecked(Fx::kShadow), BST_UNCHECKED);
    box.SendMessage(kFancySliderChanged, reinterpret_cast<WPARAM>(box.GetSlider(Fx::kShadowOpacity).GetSafeHwnd()), 0);
    EXPECT_EQ(box.IsDlgButtonChecked(Fx::kShadow), BST_CHECKED);
    // A bevel angle of 360 from the dial is stored as 0.
    HWND dial = box.GetDlgItem(Fx::kBevelAngle)->GetSafeHwnd();
    ::SendMessageW(dial, kAngleSetDegrees, 0, 0);
    box.SendMessage(kAngleChanged, reinterpret_cast<WPARAM>(dial), 360); // east, as the dial reports it
    EXPECT_EQ(box.GetBevelAngle(), 0);
    EXPECT_EQ(box.IsDlgButtonChecked(Fx::kBevel), BST_CHECKED);
    CBatchTextOverlay stored;
    Text().StoreSettings(&stored);
    EXPECT_EQ(stored.m_boxEffects.m_bevel.GetAngle(), 0);

    Command(box, Fx::kReset, BN_CLICKED);
    for (UINT check : {Fx::kShadow, Fx::kBevel, Fx::kEffect})
        EXPECT_EQ(box.IsDlgButtonChecked(static_cast<int>(check)), BST_UNCHECKED) << check;
    fake.text.m_textEffects.m_shadow.SetEnabled(0);
    Text().LoadSettings(&fake.text, TRUE);
    Command(text, Fx::kReset, BN_CLICKED);
    EXPECT_EQ(text.IsDlgButtonChecked(Fx::kShadow), BST_CHECKED);
}

// ---- the watermark page -----------------------------------------------------------------------------

TEST_F(OverlayPages, placesAFreshWatermarkCentredWithPercentAnchorsHoldingIt)
{
    fake.Sizes(500, 400, 1000, 800); // the preview at half size
    CDialogBatchProcessWaterMarkMain& page = Watermark();
    CDialogBatchProcessWaterMarkEffect& placement = page.GetPlacementTab();
    ASSERT_FALSE(page.GetImageTab().GetPicture().IsNull());
    EXPECT_EQ(page.GetImageTab().GetPath(), u"[Lumio]");
    // The built-in picture is a fifth of the preview's smaller side: 80 on the
    // preview, 160 on the picture, centred.
    const RECT& r = page.PreviewRect();
    EXPECT_EQ(r.left, 210);
    EXPECT_EQ(r.top, 160);
    EXPECT_EQ(r.right - r.left, 80);
    EXPECT_EQ(r.bottom - r.top, 80);
    EXPECT_EQ(placement.GetHorizontalOption(), kLocationPercentFromLeft);
    EXPECT_EQ(placement.GetVerticalOption(), kLocationPercentFromBottom);
    const CBatchImageOverlayMisc& misc = fake.watermark.GetMisc();
    EXPECT_EQ(misc.GetHorizontalOption(), kLocationPercentFromLeft);
    EXPECT_EQ(misc.GetHorizontalValue(), 42);
    EXPECT_EQ(misc.GetVerticalOption(), kLocationPercentFromBottom);
    EXPECT_EQ(misc.GetVerticalValue(), 40);
    EXPECT_EQ(misc.GetWidth(), 160);
    EXPECT_EQ(misc.GetHeight(), 160);

    // Centred options select no anchor: the list keeps what it had.
    CBatchImageOverlay centred;
    centred.GetMisc().SetHorizontalOption(kLocationAutomatic);
    centred.GetMisc().SetVerticalOption(kLocationAutomatic);
    centred.GetMisc().SetHorizontalValue(0);
    centred.GetMisc().SetVerticalValue(0);
    placement.GetHorizontalList().SetCurSel(1);
    page.LoadSettings(&centred, TRUE);
    EXPECT_EQ(placement.GetHorizontalList().GetCurSel(), 1);

    // Zero width and height store the picture's own size.
    placement.InputRect() = RECT{0, 0, 0, 0};
    CBatchImageOverlay stored;
    page.StoreSettings(&stored);
    EXPECT_EQ(stored.GetMisc().GetWidth(), page.GetImageTab().GetPicture()->GetWidth());
    EXPECT_EQ(stored.GetMisc().GetHeight(), page.GetImageTab().GetPicture()->GetHeight());
}

TEST_F(OverlayPages, dropsTheToolsEchoOfATypedOffsetOnceAndClampsADragToThePreview)
{
    fake.Sizes(500, 400, 1000, 800);
    CDialogBatchProcessWaterMarkMain& page = Watermark();
    CDialogBatchProcessWaterMarkEffect& placement = page.GetPlacementTab();
    page.SelectTab(1);
    placement.GetHorizontalList().SetCurSel(0); // pixels from left
    Type(placement, CDialogBatchProcessWaterMarkEffect::kHorizontalEdit, u"100");
    EXPECT_FALSE(page.AcceptsNotifications());
    EXPECT_EQ(page.PreviewRect().left, 50); // 100 picture pixels
    RECT echo{0, 0, 80, 80};
    page.OnNotify(kWatermarkPlaced, &echo);
    EXPECT_EQ(page.PreviewRect().left, 50);
    EXPECT_TRUE(page.AcceptsNotifications());
    RECT drag{120, 30, 200, 110};
    page.OnNotify(kWatermarkPlaced, &drag);
    EXPECT_EQ(page.PreviewRect().left, 120);
    EXPECT_EQ(placement.GetHorizontalValue(), 240);
    // Past the right edge: its right edge on the last column.
    RECT past{450, 30, 530, 110};
    page.OnNotify(kWatermarkPlaced, &past);
    EXPECT_EQ(page.PreviewRect().right, 499);
    EXPECT_EQ(page.PreviewRect().left, 420);
}

TEST_F(OverlayPages, usesFullOpacityNormalBlendingAndNoColourInTheUpdateAfterAResetOfAll)
{
    CDialogBatchProcessWaterMarkMain& page = Watermark();
    page.GetPlacementTab().GetOpacitySlider().SetPos(40);
    page.GetPlacementTab().GetBlendList().SetCurSel(3);
    CWatermarkParams before;
    page.FillToolRecord(before);
    EXPECT_EQ(before.opacity, 40);
    EXPECT_EQ(before.blendMode, 3);
    fake.watermark.SetDefaults(); // what the main page's reset of all does
    CWatermarkParams after;
    page.FillToolRecord(after);
    EXPECT_EQ(after.opacity, 100);
    EXPECT_EQ(after.blendMode, 0);
    EXPECT_EQ(after.keyColour, 0);
    EXPECT_EQ(fake.watermark.GetReset(), 0);
}

// ---- the watermark's picture tab ---------------------------------------------------------------------

class WatermarkPictures : public OverlayPages
{
protected:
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
    static std::vector<std::u16string> Files(int from, int to)
    {
        std::vector<std::u16string> out;
        for (int i = from; i <= to; ++i)
            out.push_back(u"/pictures/mark" + std::u16string(1, char16_t(u'A' + i)) + u".png");
        return out;
    }
};

TEST_F(WatermarkPictures, keepsTenRememberedPicturesKeepingTheBuiltInOneFirst)
{
    std::vector<std::u16string> nine{u"[Lumio]"};
    for (const auto& f : Files(1, 8))
        nine.push_back(f);
    Remember(nine);
    ASSERT_EQ(Tab().GetRemembered(), nine); // the built-in picture found, nothing dropped
    Tab().SetPath(u"/other/markY.png");
    Tab().RememberPicture();
    ASSERT_EQ(Tab().GetRemembered().size(), 10u);
    Tab().SetPath(u"/other/markZ.png");
    Tab().RememberPicture();
    ASSERT_EQ(Tab().GetRemembered().size(), 10u);
    EXPECT_EQ(Tab().GetRemembered()[0], u"[Lumio]");
    EXPECT_EQ(Tab().GetRemembered()[1], Files(2, 2)[0]); // the second went
    EXPECT_EQ(Tab().GetRemembered()[9], u"/other/markZ.png");
    EXPECT_EQ(Tab().GetList().GetCurSel(), 9);
}

TEST_F(WatermarkPictures, selectsAListedNameForAnotherFolderOrAPrefixAndDropsOneWhenTenAreListed)
{
    Remember(Files(0, 8));
    // The built-in picture joined them (ten), and remembering it again as the
    // settings came dropped the first: nine. One more makes ten.
    ASSERT_EQ(Tab().GetList().GetCount(), 9);
    ASSERT_EQ(Tab().GetRemembered().back(), u"[Lumio]");
    Tab().SetPath(u"/other/markX.png");
    Tab().RememberPicture();
    ASSERT_EQ(Tab().GetList().GetCount(), 10);
    // A listed path with ten listed: the first goes, the path is found: nine.
    Tab().SetPath(Files(5, 5)[0]);
    Tab().RememberPicture();
    EXPECT_EQ(Tab().GetList().GetCount(), 9);
    EXPECT_EQ(Listed()[static_cast<size_t>(Tab().GetList().GetCurSel())], u"markF.png");
    // The same name in another folder, and the start of a listed name.
    Tab().SetPath(u"/elsewhere/markG.png");
    Tab().RememberPicture();
    EXPECT_EQ(Tab().GetList().GetCount(), 9);
    EXPECT_EQ(Listed()[static_cast<size_t>(Tab().GetList().GetCurSel())], u"markG.png");
    Tab().SetPath(u"/elsewhere/markH");
    Tab().RememberPicture();
    EXPECT_EQ(Tab().GetList().GetCount(), 9);
    EXPECT_EQ(Listed()[static_cast<size_t>(Tab().GetList().GetCurSel())], u"markH.png");
}

TEST_F(WatermarkPictures, writesTheListBackInItsOrderWithItsByteLength)
{
    const std::vector<std::u16string> paths{u"[Lumio]", u"/p/one.png", u"/p/two words.png"};
    Remember(paths);
    Watermark();
    watermarkPage->DestroyWindow(); // the tab writes its list as its window goes
    watermarkPage.reset();
    CSettingsKey key(HKEY_CURRENT_USER, u"Software\\Vor Systems\\Lumio\\120");
    DWORD size = 0;
    ASSERT_EQ(key.QueryValue(u"Watermarks", nullptr, &size), ERROR_SUCCESS);
    DWORD expected = 2;
    for (const auto& p : paths)
        expected += static_cast<DWORD>(2 * p.size() + 2);
    EXPECT_EQ(size, expected);
    // Reopened: the same order.
    EXPECT_EQ(Tab().GetRemembered(), paths);
}

TEST_F(WatermarkPictures, limitsTypedColoursAndTakesAClickedOneInTransparencyMode)
{
    CDialogBatchProcessWatermark& tab = Tab();
    Watermark().SelectTab(0);
    Command(tab, CDialogBatchProcessWatermark::kApplyTransparency, BN_CLICKED);
    tab.CheckDlgButton(CDialogBatchProcessWatermark::kApplyTransparency, BST_CHECKED);
    Type(tab, CDialogBatchProcessWatermark::kRedEdit, u"300");
    EXPECT_EQ(tab.GetRed(), 255);
    // A click on the thumbnail: alpha off, transparency on, the colour under it.
    tab.CheckDlgButton(CDialogBatchProcessWatermark::kApplyTransparency, BST_UNCHECKED);
    tab.CheckDlgButton(CDialogBatchProcessWatermark::kApplyAlpha, BST_CHECKED);
    CWnd* view = tab.GetDlgItem(CDialogBatchProcessWatermark::kThumbnail);
    ASSERT_TRUE(view->IsWindowVisible());
    CRect client;
    view->GetClientRect(&client);
    const CDIBPtr thumb = tab.GetThumbnail();
    const int x = client.Width() / 2, y = client.Height() / 2;
    const int px = MulDiv(x, thumb->GetWidth(), client.Width()), py = MulDiv(y, thumb->GetHeight(), client.Height());
    view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    EXPECT_EQ(tab.IsDlgButtonChecked(CDialogBatchProcessWatermark::kApplyTransparency), BST_CHECKED);
    EXPECT_EQ(tab.IsDlgButtonChecked(CDialogBatchProcessWatermark::kApplyAlpha), BST_UNCHECKED);
    EXPECT_EQ(tab.GetRed(), SampleAt(thumb, px, py, 0));
    EXPECT_EQ(tab.GetGreen(), SampleAt(thumb, px, py, 1));
    EXPECT_EQ(tab.GetBlue(), SampleAt(thumb, px, py, 2));
    EXPECT_TRUE(tab.GetDlgItem(CDialogBatchProcessWatermark::kRedEdit)->IsWindowEnabled());
}

TEST_F(WatermarkPictures, fitsALargePictureIntoTheThumbnailsSquareAndKeepsASmallOne)
{
    const std::string large = Picture("marks/large.png", "-size 4000x3000 gradient:red-blue");
    const std::string small = Picture("marks/small.png", "-size 50x40 xc:orange");
    CDialogBatchProcessWatermark& tab = Tab();
    const RECT area = tab.GetThumbnailRect();
    const int square = std::min(area.right - area.left, area.bottom - area.top);
    std::vector<std::u16string> answer{W(large)};
    tab.choosePictures = [&] { return answer; };
    Command(tab, CDialogBatchProcessWatermark::kBrowse, BN_CLICKED);
    ASSERT_EQ(tab.GetPath(), W(large));
    const CDIBPtr thumb = tab.GetThumbnail();
    ASSERT_FALSE(thumb.IsNull());
    const int side = std::max(thumb->GetWidth(), thumb->GetHeight());
    EXPECT_EQ(side, square);
    EXPECT_NEAR(double(thumb->GetWidth()) / thumb->GetHeight(), 4.0 / 3.0, 0.02);
    EXPECT_GT(side, 40);
    answer = {W(small)};
    Command(tab, CDialogBatchProcessWatermark::kBrowse, BN_CLICKED);
    EXPECT_EQ(tab.GetThumbnail()->GetWidth(), 50);
    EXPECT_EQ(tab.GetThumbnail()->GetHeight(), 40);
    // Both are remembered; the small one chosen.
    EXPECT_EQ(Listed().back(), u"small.png");
}

} // namespace overlay_pages_test
