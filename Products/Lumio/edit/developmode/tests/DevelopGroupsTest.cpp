// Develop mode's setting groups on the page fixture (the real engine and an
// edit view, offscreen, a goexif camera JPEG; the rawtran CR2's decode
// record for the white balance's camera values): every group's controls to
// the settings text and back, each group's change reaching the proof (equal
// to the processor's picture for the same settings), group presets read
// back with sqlite3, pastes of other areas leaving a group alone, and the
// groups' own rules.
#include "DevelopPageFixture.h"

#include "Common/imaging/CropRegion.h"
#include "Common/imaging/Scale.h"
#include "Platform/icm/Icm.h"
#include "Common/imaging/develop/DevelopGeometry.h"
#include "Common/imaging/develop/tests/SensorSource.h"
#include "Products/Lumio/edit/developmode/DevelopDetailGroups.h"
#include "Products/Lumio/edit/developmode/DevelopGeometryGroups.h"
#include "Products/Lumio/edit/developmode/DevelopHSLGroup.h"
#include "Products/Lumio/edit/developmode/DevelopLightingGroups.h"
#include "Products/Lumio/edit/developmode/DevelopToneGroups.h"
#include "Products/Lumio/edit/tools/GeometryCropTool.h"
#include "Products/Lumio/edit/tools/PreviewLocationTool.h"

#include "Common/foundation/SettingsKey.h"

#include <thread>
#include <cmath>
#include <functional>

namespace develop_page_test
{
// The fixture plays the user through Move, Click and Choose and then reads the outcome in three
// ways: Stored gives the settings as their text carries them, Proof the picture the page
// developed, and Direct the picture a separate processor makes from the same settings. The tests
// compare these with each other.
class TheDevelopGroups : public TheDevelopPage
{
protected:
    // The base fixture has to run first because it supplies the page. The tabs are fetched only
    // after each has been shown once, since the checks at the end need the groups' windows. A
    // failed ASSERT here keeps the test body from running with null pointers.
    void SetUp() override
    {
        TheDevelopPage::SetUp();
        // The tabs' windows come with their first showing.
        for (int tab : {CDevelopPage::kTabDetail, CDevelopPage::kTabGeometry, CDevelopPage::kTabTune})
        {
            page->SelectTab(tab, TRUE);
            Settle();
        }
        tune = static_cast<CDevelopTuneTab*>(page->GetTab(CDevelopPage::kTabTune));
        detail = static_cast<CDevelopDetailTab*>(page->GetTab(CDevelopPage::kTabDetail));
        geometry = static_cast<CDevelopGeometryTab*>(page->GetTab(CDevelopPage::kTabGeometry));
        ASSERT_NE(tune->GetColorGroup(), nullptr);
        ASSERT_NE(geometry->GetCropGroup()->m_hWnd, nullptr);
    }
    // A user's move of a slider of `owner` (a group or a lighting subgroup).
    static void Move(CWnd* owner, CFancySlider& slider, int position)
    {
        // The message carries only the slider's window and no position, so the new position must
        // already be set when it is sent.
        slider.SetPos(position);
        ::SendMessageW(owner->m_hWnd, kFancySliderChanged, reinterpret_cast<WPARAM>(slider.m_hWnd), 0);
    }
    // Sends the owner the command a click would produce, without any mouse input, so neither the
    // focus nor the visibility of the button matters.
    static void Click(CWnd* owner, UINT id)
    {
        ::SendMessageW(owner->m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                       reinterpret_cast<LPARAM>(::GetDlgItem(owner->m_hWnd, int(id))));
    }
    static void Choose(CWnd* owner, UINT id, int item)
    {
        // CB_SETCURSEL changes the selection silently, so the notification a user's choice would
        // cause is sent by hand after it.
        HWND list = ::GetDlgItem(owner->m_hWnd, int(id));
        ::SendMessageW(list, CB_SETCURSEL, WPARAM(item), 0);
        ::SendMessageW(owner->m_hWnd, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    }
    // Parses the page's settings text instead of reading its parameters directly, so a setting
    // that the text fails to carry shows up as a failed check.
    std::unique_ptr<CDevelopParams> Stored()
    {
        auto p = std::make_unique<CDevelopParams>();
        EXPECT_TRUE(DevelopParamsFromXML(page->GetXMLParameterString().c_str(), *p));
        return p;
    }
    // Waits for the page to settle before fetching, so the proof belongs to the latest change. The
    // result can be null, and the callers check for that before using it.
    CDIBPtr Proof()
    {
        Settle();
        CDIBPtr proof;
        BOOL full = FALSE;
        page->GetDevelopedImageProof(proof, &full, 0);
        return proof;
    }
    // Builds a new state and processor from the same photo and the page's current parameters. It
    // shares no cached steps with the page, so equal bytes mean that the page's own path led to
    // the same picture.
    CDIBPtr Direct()
    {
        CDevelopState state;
        state.source = photo;
        CDevelopProcessor processor;
        processor.InvalidateCaches(state);
        auto params = std::make_unique<CDevelopParams>(page->GetCurrentParams());
        return processor.Run(photo, *params);
    }

public:
    // Public because the table's lambdas reach these through a reference to TheDevelopGroups,
    // which protected access from the derived fixture would not allow.
    CDevelopTuneTab* tune = nullptr;
    CDevelopDetailTab* detail = nullptr;
    CDevelopGeometryTab* geometry = nullptr;
};

// One row per group: what the user does, and what the stored settings hold then.
struct GroupCase
{
    const char* name;
    // The group is looked up through the running fixture each time, because a row is built without
    // binding it to a group's address.
    std::function<CDevelopGroup*(TheDevelopGroups&)> group;
    std::function<void(TheDevelopGroups&)> act;
    // The check sees only parsed settings, never the controls. That lets the same check run after
    // an edit, after a preset was applied and after a paste, so it must also hold while other
    // groups are active.
    std::function<void(const CDevelopParams&)> check;
};

class TheDevelopGroupsTable : public TheDevelopGroups
{
protected:
    // Builds the rows anew on each call and keeps no state between them. One test applies all rows
    // to the same page without a reset, so an act must not undo what another row checks.
    std::vector<GroupCase> Cases()
    {
        std::vector<GroupCase> cases;
        cases.push_back({"white balance", [](auto& t) -> CDevelopGroup* { return t.tune->GetColorGroup(); },
                         [](auto& t) {
                             CDevelopColorGroup* g = t.tune->GetColorGroup();
                             Move(g, g->GetSlider(CDevelopColorGroup::kSliderTemperature),
                                  CDevelopColorGroup::TemperatureToSlider(4000));
                             Move(g, g->GetSlider(CDevelopColorGroup::kSliderTint), 20);
                         },
                         [](const CDevelopParams& p) {
                             EXPECT_EQ(p.whiteBalanceActive, 1);
                             EXPECT_EQ(p.whiteBalanceAsShot, 0);
                             // The slider has whole positions only, so 4000 K itself may not be
                             // reachable. The exact check uses the value of the nearest position,
                             // and the next one bounds its distance from 4000.
                             EXPECT_EQ(p.whiteBalanceTemperature,
                                       CDevelopColorGroup::SliderToTemperature(CDevelopColorGroup::TemperatureToSlider(4000)));
                             EXPECT_NEAR(p.whiteBalanceTemperature, 4000, 40);
                             EXPECT_EQ(p.whiteBalanceTint, 20);
                         }});
        cases.push_back({"colour by hue", [](auto& t) -> CDevelopGroup* { return t.tune->GetHSLGroup(); },
                         [](auto& t) { t.tune->GetHSLGroup()->MoveColorSlider(CDevelopHSLColorGroup::kSaturation, 3, 50); },
                         [](const CDevelopParams& p) {
                             EXPECT_EQ(p.advancedHSLActive, 1);
                             // The settings do not hold the slider's position itself: 50 is stored
                             // as 64.
                             EXPECT_EQ(p.advancedHSLSaturationSliders[3], 64);
                             // The green band's bump: the curve departs from flat near hue 79.
                             EXPECT_NE(p.advancedHSLSaturationCurve[79], 0);
                             // Index 79 is the centre of the green band: 0.3098 of 256 is 79.3.
                             // Only the saturation slider moved, so the hue curve must still be
                             // flat at the same place.
                             EXPECT_EQ(p.advancedHSLHueCurve[79], 0);
                         }});
        cases.push_back({"curves", [](auto& t) -> CDevelopGroup* { return t.tune->GetCurvesGroup(); },
                         [](auto& t) {
                             CDevelopCurvesGroup* g = t.tune->GetCurvesGroup();
                             const SIZE s = g->GetCurveSize();
                             // Window coordinates grow downwards, so the curve's origin is at y =
                             // s.cy and its top at y = 0. The middle point lies one third down
                             // from the top, which the settings hold as 1 - 1/3, about 0.667.
                             g->SetCurvePoints({POINT{0, s.cy}, POINT{s.cx / 2, s.cy / 3}, POINT{s.cx, 0}});
                         },
                         [](const CDevelopParams& p) {
                             EXPECT_EQ(p.toneCurvesActive, 1);
                             EXPECT_EQ(p.toneCurves[0].nodeCount, 3);
                             EXPECT_NEAR(p.toneCurves[0].nodesX[1], 0.5, 0.02);
                             EXPECT_NEAR(p.toneCurves[0].nodesY[1], 2.0 / 3.0, 0.02);
                         }});
        cases.push_back({"lighting (simple)", [](auto& t) -> CDevelopGroup* { return t.tune->GetLightingGroup(); },
                         [](auto& t) {
                             CDevelopLightingGroup* g = t.tune->GetLightingGroup();
                             // The mode comes first, so that the simple sliders are the ones in
                             // force when one of them moves. The message then goes to the subgroup
                             // that owns the slider, not to the lighting group.
                             g->ChooseMode(CDevelopLightingGroup::kModeSimple);
                             auto& simple = g->GetSimple();
                             Move(&simple, simple.GetSlider(CDevelopLightingSubgroupSimple::kSliderShadows), 40);
                         },
                         [](const CDevelopParams& p) {
                             EXPECT_EQ(p.lightingActive, 1);
                             EXPECT_EQ(p.lightingMode, 0);
                             EXPECT_DOUBLE_EQ(p.lightingSimpleShadows, 0.4);
                             EXPECT_EQ(p.lightingCurvesValid, 0);
                         }});
        cases.push_back({"sharpening", [](auto& t) -> CDevelopGroup* { return t.detail->GetSharpeningGroup(); },
                         [](auto& t) {
                             CDevelopSharpeningGroup* g = t.detail->GetSharpeningGroup();
                             Move(g, g->GetSlider(CDevelopSharpeningGroup::kSliderAmount), 60);
                             Move(g, g->GetSlider(CDevelopSharpeningGroup::kSliderRadius), 3);
                         },
                         [](const CDevelopParams& p) {
                             EXPECT_EQ(p.sharpeningActive, 1);
                             // The amount is stored as three times the position, 60 giving 180,
                             // while the radius below is stored as it stands.
                             EXPECT_EQ(p.sharpeningAmount, 180);
                             EXPECT_EQ(p.sharpeningRadius, 3);
                             EXPECT_EQ(p.sharpeningAsShot, 0);
                         }});
        cases.push_back({"noise reduction", [](auto& t) -> CDevelopGroup* { return t.detail->GetNoiseGroup(); },
                         [](auto& t) {
                             CDevelopNoiseReductionGroup* g = t.detail->GetNoiseGroup();
                             Move(g, g->GetSlider(CDevelopNoiseReductionGroup::kSliderLuma), 70);
                         },
                         [](const CDevelopParams& p) {
                             EXPECT_EQ(p.noiseReductionActive, 1);
                             EXPECT_DOUBLE_EQ(p.noiseReductionLuma, 0.7);
                             EXPECT_EQ(p.noiseReductionAsShot, 0);
                         }});
        cases.push_back({"lens distortion", [](auto& t) -> CDevelopGroup* { return t.geometry->GetLensGroup(); },
                         [](auto& t) {
                             CDevelopLensDistortionGroup* g = t.geometry->GetLensGroup();
                             Move(g, g->GetSlider(), 30);
                         },
                         [](const CDevelopParams& p) {
                             EXPECT_EQ(p.lensDistortionActive, 1);
                             EXPECT_EQ(p.lensDistortionCorrection, 30);
                             EXPECT_EQ(p.cropActive, 1) << "a lens correction keeps the crop on";
                         }});
        cases.push_back({"rotate", [](auto& t) -> CDevelopGroup* { return t.geometry->GetRotateGroup(); },
                         [](auto& t) {
                             CDevelopRotateGroup* g = t.geometry->GetRotateGroup();
                             Move(g, g->GetFineSlider(), 30);
                         },
                         [](const CDevelopParams& p) {
                             EXPECT_EQ(p.rotationActive, 1);
                             // The fine slider counts tenths of a degree, so position 30 is 3.0
                             // degrees.
                             EXPECT_DOUBLE_EQ(p.rotationStraightenAngle, 3.0);
                             EXPECT_EQ(p.cropActive, 1) << "straightening keeps the crop on";
                         }});
        cases.push_back({"perspective", [](auto& t) -> CDevelopGroup* { return t.geometry->GetPerspectiveGroup(); },
                         [](auto& t) {
                             CDevelopPerspectiveGroup* g = t.geometry->GetPerspectiveGroup();
                             Move(g, g->GetSlider(CDevelopPerspectiveGroup::kSliderVertical), 40);
                         },
                         [](const CDevelopParams& p) {
                             EXPECT_EQ(p.perspectiveActive, 1);
                             EXPECT_EQ(p.perspectiveVertical, 40);
                             EXPECT_EQ(p.cropActive, 1);
                         }});
        cases.push_back({"crop", [](auto& t) -> CDevelopGroup* { return t.geometry->GetCropGroup(); },
                         [](auto& t) {
                             CDevelopCropGroup* g = t.geometry->GetCropGroup();
                             const std::vector<CString> texts = g->GetListTexts();
                             // The row is found by its text, not by a fixed index. The ASSERT
                             // below leaves only this lambda, so the test itself goes on to its
                             // check, which then reports the missing ratio as well.
                             const auto at = std::find(texts.begin(), texts.end(), CString(u"2 x 3"));
                             ASSERT_NE(at, texts.end());
                             Choose(g, CDevelopCropGroup::kListRatios, int(at - texts.begin()));
                         },
                         [](const CDevelopParams& p) {
                             EXPECT_EQ(p.cropActive, 1);
                             EXPECT_EQ(p.cropProportionNum, 3) << "landscape picture: 3 : 2";
                             EXPECT_EQ(p.cropProportionDen, 2);
                             EXPECT_EQ(p.cropProportionConstrainedOriginal, 0);
                             // Alone, 3 : 2 of the picture itself (with corrections, of what they leave).
                             if (!DevelopGeometryNeedsCrop(p, false))
                             {
                                 // The crop edges are fractions of the picture, so they are turned
                                 // into pixels of the 320 x 240 photo first. A crop of the full
                                 // width, for example, is 320 wide and must be about 213 high to
                                 // give 1.5.
                                 const double w = (p.cropRight - p.cropLeft) * 320, h = (p.cropBottom - p.cropTop) * 240;
                                 EXPECT_NEAR(w / h, 1.5, 0.02);
                             }
                         }});
        return cases;
    }
};

// Takes each group through the whole round: the edit, the settings text, the developed proof, and
// the text loaded into a reset page. The baseline is the proof of the untouched page, taken once
// before any row acts.
TEST_F(TheDevelopGroupsTable, carryTheirControlsToTheSettingsTextAndBackAndChangeTheProof)
{
    const CDIBPtr baseline = Proof();
    ASSERT_FALSE(baseline.IsNull());
    for (const GroupCase& c : Cases())
    {
        SCOPED_TRACE(c.name);
        // Each row starts from a page and an engine prepared afresh; without that the changes
        // would add up, and a difference from the baseline could come from an earlier row.
        page->ResetForNewImage();
        engine.DevelopModePrepareForNewImage(false, u"", photo->GetWidth(), photo->GetHeight());
        Settle();
        c.act(*this);
        Settle();
        EXPECT_TRUE(c.group(*this)->IsActive());
        // The text is kept before the page is reset further down, since it is what the reset page
        // has to be rebuilt from.
        const std::u16string xml = page->GetXMLParameterString();
        c.check(*Stored());
        // The proof follows, and is the processor's picture for the settings.
        const CDIBPtr proof = Proof();
        ASSERT_FALSE(proof.IsNull());
        // Both comparisons are needed. Equality with the direct picture alone would also hold if
        // the group had no effect on either one, and a difference from the baseline alone would
        // not show that the picture is the right one.
        EXPECT_FALSE(SameBytes(proof, baseline)) << "the change reaches the developed picture";
        EXPECT_TRUE(SameBytes(proof, Direct()));
        // A fresh page takes the text into its controls and gives it back.
        page->ResetForNewImage();
        page->SetXMLParameterString(xml);
        Settle();
        // The whole text is compared, not only the fields of this group, so a control that changes
        // a neighbouring setting while loading is noticed too.
        EXPECT_EQ(N(CString(page->GetXMLParameterString().c_str())), N(CString(xml.c_str())));
        EXPECT_TRUE(c.group(*this)->IsActive());
    }
}

// Saves each group's edit as a preset, looks at the stored data from outside the page, resets, and
// applies the preset again. The row's own check then decides whether the settings came back.
TEST_F(TheDevelopGroupsTable, keepTheirPresetsInTheRegistryReadBackWithSqlite)
{
    for (const GroupCase& c : Cases())
    {
        SCOPED_TRACE(c.name);
        page->ResetSettings();
        Settle();
        c.act(*this);
        Settle();
        CDevelopGroup* g = c.group(*this);
        CString title;
        g->GetTitle(title);
        ASSERT_TRUE(g->SavePresetAs(u"Mine"));
        // The pattern includes the group's title, because every row saves under the same preset
        // name and only the title tells the entries apart.
        const std::string key = "key like '%Develop\\Presets\\Group\\" + N(title) + "\\Mine'";
        const std::string data = RegistryData(key);
        // This check has to stand beside the next one: a missing entry would give empty data,
        // which contains no exposure setting either.
        EXPECT_NE(data.find("<parameters"), std::string::npos) << data.substr(0, 200);
        EXPECT_EQ(data.find("Exposure.Exposure"), std::string::npos) << "the group's own areas only";
        // Clears the edit before the preset is applied, so the check at the end can be met only by
        // what the preset brings.
        page->ResetSettings();
        Settle();
        ASSERT_TRUE(g->ApplyPreset(u"Mine"));
        Settle();
        c.check(*Stored());
    }
}

// All rows act on one page here without a reset, so every group of the table holds a change when a
// paste that carries only the exposure arrives.
TEST_F(TheDevelopGroupsTable, stayAsTheyWereWhenAPasteCarriesOtherAreas)
{
    for (const GroupCase& c : Cases())
        c.act(*this);
    Settle();
    const std::u16string before = page->GetXMLParameterString();
    auto theirs = std::make_unique<CDevelopParams>();
    theirs->exposureActive = 1;
    theirs->exposureExposure = 0.5;
    // The pasted settings hold default values in the areas the flags leave out. If the paste
    // ignored the flags, those defaults would overwrite the edits and the comparisons below would
    // fail.
    CDevelopSettingsFlags exposureOnly;
    exposureOnly.SetAll(0);
    exposureOnly.exposureAmount = 1;
    ASSERT_TRUE(CopyDevelopSettingsToClipboard(*theirs, exposureOnly, page->m_hWnd));
    ASSERT_TRUE(page->PasteSettings());
    Settle();
    const auto now = Stored();
    // The earlier settings are parsed from their text, as Stored does for the present ones, so
    // both sides have gone through the same conversion.
    auto was = std::make_unique<CDevelopParams>();
    ASSERT_TRUE(DevelopParamsFromXML(before.c_str(), *was));
    EXPECT_DOUBLE_EQ(now->exposureExposure, 0.5);
    EXPECT_TRUE(now->IsSameWhiteBalance(*was));
    EXPECT_TRUE(now->IsSameAdvancedHSL(*was));
    EXPECT_TRUE(now->IsSameToneCurves(*was));
    EXPECT_TRUE(now->IsSameLighting(*was));
    EXPECT_TRUE(now->IsSameSharpening(*was));
    EXPECT_TRUE(now->IsSameNoiseReduction(*was));
    EXPECT_TRUE(now->IsSameLensDistortion(*was));
    EXPECT_TRUE(now->IsSameRotation(*was));
    EXPECT_TRUE(now->IsSamePerspective(*was));
    EXPECT_TRUE(now->IsSameCrop(*was));
    // The comparisons above only say that nothing changed. Running the rows' checks again shows
    // that the edits were really there while the paste took place.
    for (const GroupCase& c : Cases())
    {
        SCOPED_TRACE(c.name);
        c.check(*now);
    }
}

// ---- the groups' own rules ----

TEST_F(TheDevelopGroups, seedTheCropRatiosAndKeepTheFirstAndCustomEntriesAtTheEnds)
{
    CDevelopCropGroup* crop = geometry->GetCropGroup();
    const std::vector<CString> texts = crop->GetListTexts();
    ASSERT_EQ(texts.size(), 13u) << "the picture's own, eleven seeded rows, custom";
    EXPECT_EQ(N(texts.front()), "As shot");
    EXPECT_EQ(N(texts.back()), "Custom...");
    // The query result joins key, value name and type with bars, so this line proves both where
    // the ratio is stored and that it is a REG_DWORD.
    EXPECT_EQ(Registry("key like '%Crop\\Crop Ratios\\16 x 9' and value = 'Width'"),
              "Software\\Vor Systems\\Pixmend\\Version 1.0\\Crop\\Crop Ratios\\16 x 9|Width|REG_DWORD");
    EXPECT_EQ(RegistryData("key like '%Crop Ratios\\16 x 9' and value = 'Width'"), "9") << "the smaller term as Width";
    // Equal terms hide the swap button; the picture's own shows it.
    const auto square = std::find(texts.begin(), texts.end(), CString(u"Square"));
    ASSERT_NE(square, texts.end());
    Choose(crop, CDevelopCropGroup::kListRatios, int(square - texts.begin()));
    EXPECT_FALSE(crop->IsSwapShown());
    Choose(crop, CDevelopCropGroup::kListRatios, 0);
    EXPECT_TRUE(crop->IsSwapShown());
    // A custom ratio already listed (in either order) asks first and adds nothing.
    int asked = 0;
    // The answerer holds a reference to the local counter, so it is taken away again at the end of
    // the test. Answering IDOK lets the question return without a user.
    win::SetMessageBoxAnswerer([&](const win::MessageBoxRequest&) {
        ++asked;
        return IDOK;
    });
    // 3 to 2 matches the listed "2 x 3" in the other order. That row is selected and the list
    // keeps its 13 entries, but the numerator stays 3 as it was given.
    EXPECT_TRUE(crop->ApplyCustomRatio(3, 2));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(crop->GetListTexts().size(), 13u);
    CString shown;
    crop->GetList().GetLBText(crop->GetList().GetCurSel(), shown);
    EXPECT_EQ(N(shown), "2 x 3");
    EXPECT_EQ(crop->GetNum(), 3);
    // A new one is added before the custom entry and stored.
    EXPECT_TRUE(crop->ApplyCustomRatio(7, 3));
    EXPECT_EQ(asked, 1);
    // Before the addition, the custom entry was the last of 13, at index 12. The new ratio takes
    // that index and the custom entry moves to 13.
    EXPECT_EQ(N(crop->GetListTexts()[12]), "7 x 3");
    // Unlike the seeded 16 x 9, whose smaller term is stored as Width, the typed 7 x 3 keeps its
    // order and has the smaller term as Height.
    EXPECT_EQ(RegistryData("key like '%Crop Ratios\\7 x 3' and value = 'Height'"), "3");
    win::SetMessageBoxAnswerer(nullptr);
}

// Follows one crop through its states: automatic while the picture is straightened, manual after a
// drag, and switched off only when no correction needs it any longer. The steps build on each
// other, so their order matters.
TEST_F(TheDevelopGroups, cropAutomaticallyInsideTheStraightenedPictureAndStayOnWhileCorrecting)
{
    CDevelopRotateGroup* rotate = geometry->GetRotateGroup();
    CDevelopCropGroup* crop = geometry->GetCropGroup();
    Move(rotate, rotate->GetFineSlider(), 30); // 3 degrees
    Settle();
    const auto p = Stored();
    ASSERT_EQ(p->cropActive, 1);
    ASSERT_EQ(p->cropAutomatic, 1);
    // The crop's corners lie inside what the straightened picture covers
    // (to the pixel: each corner taken one pixel towards the middle).
    std::vector<POINT> outline;
    SIZE size{};
    // The count must be 5 before the loop below runs, because that loop hands the outline on with
    // a fixed count of 5.
    ASSERT_EQ(page->GetTransformedOutline(p.get(), outline, size), 5);
    for (double u : {p->cropLeft, p->cropRight})
        for (double v : {p->cropTop, p->cropBottom})
        {
            // Turns a fraction into a pixel and moves it inwards to allow for rounding. In a width
            // of 333, a left edge of 0.1 gives 33 and then 34, and a right edge of 0.9 gives 298
            // and then 297.
            const int x = int(u * (size.cx - 1)) + (u < 0.5 ? 1 : -1), y = int(v * (size.cy - 1)) + (v < 0.5 ? 1 : -1);
            EXPECT_TRUE(IP_IsPointInRegion(outline.data(), 5, x, y)) << u << "," << v;
        }
    // and the corners of the picture itself are cut off.
    EXPECT_GT(p->cropLeft, 0.01);
    EXPECT_GT(p->cropTop, 0.01);
    EXPECT_LT(p->cropRight - p->cropLeft, 1.0);
    // The developed size is what the settings text gives.
    const SIZE expected = CalcDevelopOutputSize(photo->GetWidth(), photo->GetHeight(), DevelopSizeStandard, *p);
    const CDIBPtr proof = Proof();
    ASSERT_FALSE(proof.IsNull());
    EXPECT_EQ(proof->GetWidth(), expected.cx);
    EXPECT_EQ(proof->GetHeight(), expected.cy);
    // Switching the crop off is refused while the straightening needs it.
    crop->SetActive(FALSE);
    EXPECT_TRUE(crop->IsActive());
    // Dragging the crop (the tool's report) turns automatic off and enables its button.
    NormalizedRect dragged{0.2, 0.2, 0.7, 0.7};
    // The rectangle is in fractions of the picture. The notification is called directly, so the
    // test plays the end of a drag without moving the mouse.
    crop->OnNotify(CDevelopCropGroup::kNotifyCropEnded, &dragged);
    EXPECT_FALSE(crop->IsAutomatic());
    EXPECT_TRUE(crop->IsAutomaticEnabled());
    // A lens correction of 0 lets it go off, but the collection that follows
    // switches it on again while the correction is on; off for good once
    // nothing corrects.
    rotate->ResetAngle();
    Settle();
    CDevelopLensDistortionGroup* lens = geometry->GetLensGroup();
    Move(lens, lens->GetSlider(), 0);
    Settle();
    crop->SetActive(FALSE);
    // The crop comes back with the collection of the settings, not within SetActive, so the check
    // has to wait for the page to settle.
    Settle();
    EXPECT_TRUE(crop->IsActive());
    // The lens correction goes first. While it is on, even at 0, each collection would bring the
    // crop back and the last SetActive would have no lasting effect.
    lens->SetActive(FALSE);
    Settle();
    crop->SetActive(FALSE);
    Settle();
    EXPECT_FALSE(crop->IsActive());
    EXPECT_EQ(Stored()->cropActive, 0);
}

// Zoomed out, the crop tool shows the preview, smaller than the picture:
// the automatic crop is still a fraction of the picture, inside it, after
// previews of the same size followed one another and a ratio was chosen.
TEST_F(TheDevelopGroups, cropInsideThePictureWhileTheToolShowsAReducedPreview)
{
    // The crop tool belongs to the Geometry tab, so that tab has to be the current one. The ASSERT
    // below makes sure of this, since without the tool the test would not cover the reduced
    // preview.
    page->SelectTab(CDevelopPage::kTabGeometry, TRUE);
    Settle();
    CDevelopRotateGroup* rotate = geometry->GetRotateGroup();
    CDevelopCropGroup* crop = geometry->GetCropGroup();
    ASSERT_NE(dynamic_cast<CGeometryCropTool*>(page->GetCurrentTool()), nullptr) << "the crop tool";
    Move(rotate, rotate->GetFineSlider(), 30); // 3 degrees, collected at once
    constexpr int kPreviewScaleMethod = 5;     // the engine's
    const CDIBPtr half =
        IP_ScaleDIBCopy(photo, photo->GetWidth() / 2, photo->GetHeight() / 2, kPreviewScaleMethod, nullptr, nullptr);
    // Two previews as the Geometry tab hands them over, then 3 : 2.
    for (int preview = 0; preview < 2; ++preview)
    {
        // The same half-size picture is handed over twice, so a crop that is wrongly scaled again
        // with each preview would leave the limits checked at the end.
        crop->SetCropImage(half);
        crop->UpdateCrop();
    }
    const int row = int(::SendMessageW(::GetDlgItem(crop->m_hWnd, int(CDevelopCropGroup::kListRatios)), CB_FINDSTRINGEXACT,
                                       WPARAM(-1), reinterpret_cast<LPARAM>(u"2 x 3")));
    // The search returns CB_ERR, which is negative, when the ratio is missing, and choosing that
    // row would clear the selection instead.
    ASSERT_GE(row, 0);
    Choose(crop, CDevelopCropGroup::kListRatios, row);
    const auto p = Stored();
    ASSERT_EQ(p->cropActive, 1);
    // The larger term is compared, so the check accepts the ratio in either orientation.
    EXPECT_EQ(std::max(p->cropProportionNum, p->cropProportionDen), 3);
    EXPECT_GT(p->cropLeft, 0.01);
    EXPECT_GT(p->cropTop, 0.01);
    EXPECT_LT(p->cropRight, 0.99);
    EXPECT_LT(p->cropBottom, 0.99);
    // The crop must also stay large. If half-size preview pixels were measured against the full
    // picture, the width could not be more than about half.
    EXPECT_GT(p->cropRight - p->cropLeft, 0.5);
}

TEST_F(TheDevelopGroups, stepTheStraightenAngleWithinFortyFiveDegrees)
{
    CDevelopRotateGroup* r = geometry->GetRotateGroup();
    // Four presses of rotate right return to 0 through 1, 2, -1.
    std::vector<int> turns;
    // A turn is kept as the shortest way round, so the third press gives -1 instead of 3, and the
    // fourth returns to 0.
    for (int i = 0; i < 4; ++i)
    {
        Click(r, CDevelopRotateGroup::kBtnRotateRight);
        turns.push_back(r->GetQuarterTurns());
    }
    EXPECT_EQ(turns, (std::vector<int>{1, 2, -1, 0}));
    struct Case
    {
        double start;
        // The angle is five degrees for each coarse step plus a tenth for each fine one: 8 and 49
        // give 40 + 4.9 = 44.9.
        int coarse, fine;
        std::function<void(CDevelopRotateGroup&)> step;
        double expected;
    };
    // StepDown drops the fine part, so 2.3 goes to the step below, -5. Nudge counts in tenths: 4.8
    // + 0.3 = 5.1, while 44.9 + 0.3 would pass 45 and is ignored. StepUp from 40 would need a
    // ninth step. A drawn line is taken off the angle, 20 - 30 = -10, and a steep one is measured
    // against the vertical: 90 - 80 = 10.
    const Case cases[] = {
        {2.3, 0, 23, [](auto& g) { g.StepDown(); }, -5.0},
        {5.0, 0, 50, [](auto& g) { g.StepDown(); }, 0.0}, // +5 expressed as coarse 0 and fine 50
        {44.9, 8, 49, [](auto& g) { g.Nudge(3); }, 44.9},   // ignored at the end
        {-44.9, -8, -49, [](auto& g) { g.Nudge(-3); }, -44.9},
        {40.0, 8, 0, [](auto& g) { g.StepUp(); }, 40.0},     // never beyond 8 steps
        {4.8, 0, 48, [](auto& g) { g.Nudge(3); }, 5.1},      // carried into a step
        {20.0, 4, 0, [](auto& g) { g.OnLineDrawn(30.0); }, -10.0},
        {0.0, 0, 0, [](auto& g) { g.OnLineDrawn(80.0); }, 10.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.start);
        r->SetSteps(c.coarse, c.fine);
        // Checks first that the coarse and fine parts of the row really make up its start angle,
        // so that a mistake in the table does not look like a wrong step.
        EXPECT_NEAR(r->GetAngle(), c.start, 1e-9);
        c.step(*r);
        EXPECT_NEAR(r->GetAngle(), c.expected, 1e-9);
        EXPECT_LE(std::fabs(r->GetAngle()), 45.0);
    }
    // Loaded from the settings: steps of 5 degrees and tenths.
    auto p = std::make_unique<CDevelopParams>();
    p->rotationActive = 1;
    p->rotationStraightenAngle = -12.3;
    r->ParamsToControls(p.get(), nullptr);
    // Both parts carry the sign of the angle: -12.3 is two steps of -5 and a rest of -2.3, which
    // makes -23 tenths. Rounding downwards instead would give -3 steps and a positive rest.
    EXPECT_EQ(r->GetCoarseSteps(), -2);
    EXPECT_EQ(r->GetFinePosition(), -23);
    r->SetSteps(2, 0);
    EXPECT_EQ(N(r->GetAngleText()), "10.0 clockwise");
}

TEST_F(TheDevelopGroups, readTheClippedSharesAsTheHistogramGroupShowsThem)
{
    struct Case
    {
        double fraction;
        const char* text;
    };
    // The rows sit around the limit of the display. 0.00005 is 0.005 %, too small for two
    // decimals, 0.0001 is exactly 0.01 %, and 0 shows no text at all. The blank before 0.01% makes
    // it as long as 50.00%.
    for (const Case& c : {Case{0.00005, "< 0.01%"}, Case{0.5, "50.00%"}, Case{0.0, ""}, Case{0.0001, " 0.01%"}})
        EXPECT_EQ(N(CDevelopHistogramGroup::ClipText(c.fraction)), c.text) << c.fraction;
    CDevelopHistogramGroup* h = tune->GetHistogramGroup();
    // Shadows come first and highlights second. A tiny share already shows the warning, while none
    // at all leaves both the text and the warning away.
    h->ShowClipFractions(0.00005, 0.0);
    EXPECT_EQ(N(h->GetShadowText()), "< 0.01%");
    EXPECT_TRUE(h->IsShadowWarningShown());
    EXPECT_FALSE(h->IsHighlightWarningShown());
    EXPECT_EQ(N(h->GetHighlightText()), "");
}

TEST_F(TheDevelopGroups, refuseAndClampCurveLevelsAsTheEditsAsk)
{
    CDevelopCurvesGroup* c = tune->GetCurvesGroup();
    EXPECT_EQ(c->ShownChannel().whitePoint, 255);
    // With white at 255, the highest black allowed is 253, so 254 is refused.
    EXPECT_FALSE(c->TypeBlack(254)) << "black must stay two below white";
    ::SetDlgItemTextW(c->m_hWnd, CDevelopCurvesGroup::kEditBlack, u"254");
    // Leaving the field treats the same 254 differently from typing it: the text is corrected to
    // the nearest allowed value, 253.
    c->BlackLostFocus();
    EXPECT_EQ(N(c->GetEditText(CDevelopCurvesGroup::kEditBlack)), "253");
    EXPECT_TRUE(c->TypeBlack(20));
    EXPECT_EQ(c->ShownChannel().blackPoint, 20);
    // Black is now 20, so white may not go below 22 and 21 is refused.
    EXPECT_FALSE(c->TypeWhite(21));
    EXPECT_TRUE(c->TypeGamma(1.5));
    // The refused value must leave the earlier gamma in place, which the next line and the stored
    // settings confirm.
    EXPECT_FALSE(c->TypeGamma(11.0));
    EXPECT_DOUBLE_EQ(c->ShownChannel().gamma, 1.5);
    Settle();
    const auto p = Stored();
    EXPECT_EQ(p->toneCurves[0].blackPoint, 20);
    EXPECT_DOUBLE_EQ(p->toneCurves[0].gamma, 1.5);
    // The camera set is never shown for a camera JPEG.
    EXPECT_FALSE(c->IsCameraSetShown());
}

TEST_F(TheDevelopGroups, mapTheTemperatureSliderOntoKelvinBothWays)
{
    struct Case
    {
        int position, kelvin;
    };
    // The rows hold the middle, both ends and one position near the middle. Each is checked in
    // both directions, so the two functions must be each other's inverse there.
    for (const Case& c : {Case{0, 4990}, Case{-100, 1850}, Case{100, 50000}, Case{10, 5118}})
    {
        EXPECT_EQ(CDevelopColorGroup::SliderToTemperature(c.position), c.kelvin) << c.position;
        EXPECT_EQ(CDevelopColorGroup::TemperatureToSlider(c.kelvin), c.position) << c.kelvin;
    }
    EXPECT_EQ(CDevelopColorGroup::TemperatureToSlider(60000), 100) << "held at the end";
    EXPECT_EQ(CDevelopColorGroup::TemperatureToSlider(1000), -100);
    // Covers all 201 positions. The round trip holds only if no two positions share a Kelvin
    // value, and it keeps the slider from moving when stored settings are loaded.
    for (int p = -100; p <= 100; ++p)
        EXPECT_EQ(CDevelopColorGroup::TemperatureToSlider(CDevelopColorGroup::SliderToTemperature(p)), p);
}

// Follows the selected row, the stored flag and the number of automatic computations as file
// information goes and comes back. The numbers in the lists are row identifiers, not places in the
// list.
TEST_F(TheDevelopGroups, storeAsShotZeroForTheAutomaticRowOfAJpegWithoutFileInformation)
{
    CDevelopColorGroup* wb = tune->GetColorGroup();
    // With file information: as shot, automatic, custom.
    EXPECT_EQ(wb->GetListRows(), (std::vector<int>{0, 1, 8}));
    page->SetHasFileInfo(FALSE);
    // The list is filled again by hand after the file information changes, and only then does it
    // lose or regain the as-shot row.
    wb->FillWhiteBalanceList();
    ASSERT_EQ(wb->GetListRows(), (std::vector<int>{1, 8})) << "no as-shot row";
    wb->ChooseRow(CDevelopColorGroup::kRowAutomatic);
    Settle();
    EXPECT_EQ(wb->GetSelectedRow(), CDevelopColorGroup::kRowAutomatic);
    // Counts how often the automatic balance was computed. Choosing the row a second time further
    // down must leave the count at 1.
    EXPECT_EQ(wb->GetAutoComputations(), 1);
    auto p = Stored();
    EXPECT_EQ(p->whiteBalanceAsShot, 0) << "the automatic row is no as-shot balance";
    EXPECT_EQ(p->whiteBalanceActive, 1);
    // Once per picture.
    wb->ChooseRow(CDevelopColorGroup::kRowCustom);
    wb->ChooseRow(CDevelopColorGroup::kRowAutomatic);
    EXPECT_EQ(wb->GetAutoComputations(), 1);
    // Loaded back, the automatic values show the custom row (no fixed row for a JPEG).
    wb->ParamsToControls(p.get(), nullptr);
    EXPECT_EQ(wb->GetSelectedRow(), CDevelopColorGroup::kRowCustom);
    // Moving the tint selects custom; as shot then back to custom restores it.
    page->SetHasFileInfo(TRUE);
    wb->FillWhiteBalanceList();
    Move(wb, wb->GetSlider(CDevelopColorGroup::kSliderTint), 33);
    EXPECT_EQ(wb->GetSelectedRow(), CDevelopColorGroup::kRowCustom);
    wb->ChooseRow(CDevelopColorGroup::kRowAsShot);
    EXPECT_EQ(wb->GetSlider(CDevelopColorGroup::kSliderTint).GetPos(), 0);
    wb->ChooseRow(CDevelopColorGroup::kRowCustom);
    // The 33 returns although the as-shot row had set the slider to 0, so the custom values are
    // remembered while another row is selected.
    EXPECT_EQ(wb->GetSlider(CDevelopColorGroup::kSliderTint).GetPos(), 33);
}

// Compares the as-shot temperature the group derives from the decode record with the one exiftool
// reads from the same file. The page is switched to a camera raw for this, although its picture
// remains the JPEG.
TEST_F(TheDevelopGroups, takeTheAsShotBalanceFromTheCameraRawsMultipliersNearExiftoolsReading)
{
    const developtest::SensorSource& cr2 = developtest::SampleSensor(/*half=*/true);
    ASSERT_TRUE(cr2.error.empty()) << cr2.error;
    // exiftool reads the camera's own as-shot temperature from its maker notes.
    const std::string peer = Shell("exiftool -s3 -ColorTempAsShot " + std::string(developtest::kCr2));
    // std::stoi throws on empty text, so a missing reading is reported here as a failed check.
    ASSERT_FALSE(peer.empty());
    const int peerKelvin = std::stoi(peer);
    page->SetImageKind(/*raw=*/TRUE, FALSE);
    // The page is given only the address of the decode record, so the pointer is taken back at the
    // end of the test.
    page->SetRawDecodeData(&cr2.info);
    CDevelopColorGroup* wb = tune->GetColorGroup();
    // The kind of image and its decode data must be set before this call, since the group prepares
    // its rows and its as-shot balance from them.
    wb->PrepareForImage();
    wb->OnSettingsLoaded();
    // The two figures come from different calculations, so they are expected to lie near each
    // other and not to be equal.
    EXPECT_NEAR(wb->GetAsShotTemperature(), peerKelvin, 600) << "exiftool: " << peerKelvin;
    EXPECT_EQ(wb->GetListRows(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8})) << "every row for a camera raw";
    EXPECT_NE(N(wb->GetTemperatureCaption()).find(" K"), std::string::npos);
    // Daylight on a camera raw is its own row.
    wb->ChooseRow(2);
    auto p = std::make_unique<CDevelopParams>();
    wb->ControlsToParams(p.get());
    // 5500 K goes through the slider's whole positions before it is stored, so the expected value
    // makes the same round trip.
    EXPECT_EQ(p->whiteBalanceTemperature, CDevelopColorGroup::SliderToTemperature(CDevelopColorGroup::TemperatureToSlider(5500)));
    page->SetRawDecodeData(nullptr);
}

TEST_F(TheDevelopGroups, offerOnlyMonitorProfilesOfTheColourDirectory)
{
    WCHAR directory[MAX_PATH] = {};
    // The size is given in bytes, not in characters, as GetColorDirectoryW expects.
    DWORD size = sizeof directory;
    ASSERT_TRUE(GetColorDirectoryW(nullptr, directory, &size));
    const auto paths = CDevelopAdvancedColorGroup::CollectMonitorProfiles(directory);
    ASSERT_FALSE(paths.empty()) << "icc-profiles-free and colord-data are installed";
    bool srgb = false;
    for (const std::u16string& path : paths)
    {
        const std::string narrow = N(CString(path.c_str()));
        // Each offered file is checked by a second program that reads its profile class, so the
        // result does not rest on the collector's own test. The quotes keep a path with blanks
        // together in the shell.
        EXPECT_EQ(Shell("exiftool -s3 -ProfileClass '" + narrow + "'"), "Display Device Profile") << narrow;
        // The slash in the search text makes the file name match from its start, so a name that
        // merely ends in sRGB.icc does not count.
        srgb = srgb || narrow.find("/sRGB.icc") != std::string::npos;
    }
    EXPECT_TRUE(srgb);
    // A printer profile of the same folders is not offered.
    const std::string cmyk = Shell("ls /usr/share/color/icc/ghostscript/default_cmyk.icc");
    for (const std::u16string& path : paths)
        EXPECT_NE(N(CString(path.c_str())), cmyk);
    // Initial choice: "Adobe RGB..." when an sRGB name is there, else the sRGB one.
    CDevelopAdvancedColorGroup* profile = tune->GetAdvancedColorGroup();
    CString selected;
    // An empty selection would hand an invalid index to GetLBText, so it ends the test here.
    ASSERT_NE(profile->GetList().GetCurSel(), CB_ERR);
    profile->GetList().GetLBText(profile->GetList().GetCurSel(), selected);
    // Searching backwards from position 0 finds the text only at the very start, so this asks
    // whether the name begins with sRGB.
    EXPECT_EQ(N(selected).rfind("sRGB", 0), 0u) << N(selected) << ": no entry begins with \"Adobe RGB\"";
    EXPECT_FALSE(profile->GetList().IsWindowEnabled());
    // Loading a profile that is not installed unticks the box.
    auto p = std::make_unique<CDevelopParams>();
    p->colorProfileActive = 1;
    p->colorProfileUseColorProfile = 1;
    std::u16string missing = u"Nowhere.icc";
    std::copy(missing.begin(), missing.end(), p->colorProfileProfileName);
    profile->ParamsToControls(p.get(), nullptr);
    EXPECT_EQ(profile->GetCheck().GetCheck(), BST_UNCHECKED);
    std::u16string present = u"sRGB.icc";
    // The copy writes no terminator, so the longer name has to be cleared first. Writing the 8
    // characters of sRGB.icc over the 11 of Nowhere.icc would otherwise leave sRGB.iccicc.
    std::fill(std::begin(p->colorProfileProfileName), std::end(p->colorProfileProfileName), WCHAR(0));
    std::copy(present.begin(), present.end(), p->colorProfileProfileName);
    profile->ParamsToControls(p.get(), nullptr);
    EXPECT_EQ(profile->GetCheck().GetCheck(), BST_CHECKED);
    auto out = std::make_unique<CDevelopParams>();
    // Collecting into fresh parameters shows that the name and the flag come from the controls and
    // not from the structure just loaded.
    profile->ControlsToParams(out.get());
    EXPECT_EQ(std::u16string(out->colorProfileProfileName), u"sRGB.icc");
    EXPECT_EQ(out->colorProfileUseColorProfile, 1);
}

// Gives the band count in the registry and in the loaded settings, first out of range and then
// valid, and ends with a choice and a band moved by hand.
TEST_F(TheDevelopGroups, bringABandCountOutsideTwoToNineBackToFive)
{
    CDevelopLightingGroup* lighting = tune->GetLightingGroup();
    CDevelopLightingSubgroupLightTune& lt = lighting->GetLightTune();
    for (int stored : {12, 1, 0, -3})
    {
        SCOPED_TRACE(stored);
        CSettingsKey key(HKEY_CURRENT_USER, kDevelopSettingsKey);
        // The bad count is put into the registry as well as into the parameters, so neither source
        // can supply a valid number and the 5 has to come from the group itself.
        key.SetDWORD(u"LightTune.NumPoints", DWORD(stored));
        auto p = std::make_unique<CDevelopParams>();
        p->lightingMode = 1;
        p->lightTuneNumEQPoints = stored; // a document's count as well
        lt.ParamsToControls(p.get(), nullptr);
        EXPECT_EQ(lt.GetNumPoints(), 5);
        auto out = std::make_unique<CDevelopParams>();
        lt.ControlsToParams(out.get());
        // The corrected count must reach the settings too, or the bad one would be written back
        // into the document.
        EXPECT_EQ(out->lightTuneNumEQPoints, 5);
    }
    // 4, 6 and 8 are taken as they are; the list then shows none.
    auto p = std::make_unique<CDevelopParams>();
    p->lightTuneNumEQPoints = 6;
    lt.ParamsToControls(p.get(), nullptr);
    EXPECT_EQ(lt.GetNumPoints(), 6);
    EXPECT_EQ(::SendDlgItemMessageW(lt.m_hWnd, CDevelopLightingSubgroupLightTune::kListPoints, CB_GETCURSEL, 0, 0),
              CB_ERR);
    // Choosing a count stores it; the same count again writes nothing.
    lighting->ChooseMode(CDevelopLightingGroup::kModeLightTune);
    // Between two and nine, leaving out 4, 6 and 8, the list offers 2, 3, 5, 7 and 9, so index 4
    // is nine points.
    Choose(&lt, CDevelopLightingSubgroupLightTune::kListPoints, 4); // 9 points
    EXPECT_EQ(lt.GetNumPoints(), 9);
    EXPECT_EQ(RegistryData("key like '%Version 1.0\\Develop' and value = 'LightTune.NumPoints'"), "9");
    EXPECT_EQ(RegistryData("key like '%Version 1.0\\Develop' and value = 'Lighting.Mode'"), "1");
    // A band moved by hand makes its side manual and reaches the settings.
    Move(&lt, lt.GetBand(TRUE, 4), 60);
    Settle();
    // The flag goes to 0 with the first move by hand, so that an automatic curve does not replace
    // the band just set.
    EXPECT_EQ(lt.GetAutoBrighten(), 0);
    const auto stored = Stored();
    EXPECT_EQ(stored->lightingMode, 1);
    EXPECT_EQ(stored->lightTuneNumEQPoints, 9);
    // Band positions are hundredths: the slider at 60 is stored as 0.6, under the same index as
    // the band that moved.
    EXPECT_DOUBLE_EQ(stored->lightTuneBrighteningEQPoints[4], 0.6);
    EXPECT_EQ(stored->lightTuneIsAutoBrightenCurve, 0);
    EXPECT_EQ(stored->lightingActive, 1);
}

TEST_F(TheDevelopGroups, mapTheAdvancedAmplificationsAndShowTheStoredModeForAnUnknownOne)
{
    struct Case
    {
        int position;
        double amplification;
    };
    // The scale is not even above 1. The rows fit 1 + 5 times the cube of the part beyond 1.0: 150
    // gives 1 + 5 x 0.125 = 1.625 and 200 gives 6. At 50 and 100 the amplification equals the
    // position divided by 100.
    for (const Case& c : {Case{100, 1.0}, Case{150, 1.625}, Case{200, 6.0}, Case{50, 0.5}})
    {
        EXPECT_DOUBLE_EQ(CDevelopLightingSubgroupAdvanced::DarkeningAmp(c.position / 100.0), c.amplification);
        EXPECT_EQ(CDevelopLightingSubgroupAdvanced::DarkeningAmpPosition(c.amplification), c.position);
    }
    EXPECT_DOUBLE_EQ(CDevelopLightingSubgroupAdvanced::BrighteningAmp(1.5), 3.0);
    EXPECT_EQ(CDevelopLightingSubgroupAdvanced::BrighteningAmpPosition(3.0), 150);
    CDevelopLightingGroup* lighting = tune->GetLightingGroup();
    // This choice is the stored mode the group falls back on when the settings bring the unknown
    // mode 7 below.
    lighting->ChooseMode(CDevelopLightingGroup::kModeAdvanced);
    auto p = std::make_unique<CDevelopParams>();
    p->lightingMode = 7;
    lighting->ParamsToControls(p.get(), nullptr);
    EXPECT_EQ(lighting->GetMode(), CDevelopLightingGroup::kModeAdvanced) << "the stored mode";
    // The style bit tells whether the subgroup itself is switched on, whatever the state of the
    // windows around it.
    EXPECT_TRUE(lighting->GetAdvanced().GetStyle() & WS_VISIBLE);
    EXPECT_FALSE(lighting->GetSimple().GetStyle() & WS_VISIBLE);
    auto& adv = lighting->GetAdvanced();
    Move(&adv, adv.GetSlider(CDevelopLightingSubgroupAdvanced::kSliderDarkeningAmp), 150);
    Settle();
    const auto stored = Stored();
    EXPECT_DOUBLE_EQ(stored->lightingAdvancedDarkeningAmp, 1.625);
    EXPECT_EQ(stored->lightingMode, 2);
    // Loads the stored amplification back into the controls: 1.625 must return to position 150, so
    // saving and loading does not shift the slider.
    adv.ParamsToControls(stored.get(), nullptr);
    EXPECT_EQ(adv.GetSlider(CDevelopLightingSubgroupAdvanced::kSliderDarkeningAmp).GetPos(), 150);
}

TEST_F(TheDevelopGroups, buildTheHueCurvesFromTheBandsAndPickTheNearestBands)
{
    int sliders[8] = {};
    int flat[256];
    // 128 is the neutral level of a curve, so with all sliders at 0 the result must stay at it for
    // every hue.
    std::fill(flat, flat + 256, 128);
    float curve[256];
    CDevelopHSLColorGroup::ChannelCurve(sliders, flat, curve);
    for (int t = 0; t < 256; ++t)
        ASSERT_EQ(int(128.0f - curve[t] + 0.5f), 0) << t;
    // Red reaches round the end of the hue circle.
    sliders[0] = 64;
    CDevelopHSLColorGroup::ChannelCurve(sliders, flat, curve);
    // A raised slider lowers the curve below 128. Both ends must dip because hue 255 and hue 0 are
    // neighbours on the circle, while the far side at 128 stays neutral.
    EXPECT_LT(curve[255], 120.0f);
    EXPECT_LT(curve[0], 120.0f);
    EXPECT_NEAR(curve[128], 128.0f, 0.5f);
    CDevelopHSLColorGroup* hsl = tune->GetHSLGroup();
    // Grey has no hue, which the negative value stands for. Both weights are then 0, and a drag
    // has no band to move.
    hsl->ChooseBands(-1.0f); // grey
    EXPECT_EQ(hsl->GetNearestWeight(), 0.0);
    EXPECT_EQ(hsl->GetSecondWeight(), 0.0);
    // Exactly between orange and yellow: the lower band is the nearest.
    hsl->ChooseBands((0.0977f + 0.1608f) / 2.0f);
    // Both bands are equally far away here, so this fixes how a tie is settled.
    EXPECT_EQ(hsl->GetNearestBand(), 1);
    EXPECT_EQ(hsl->GetSecondBand(), 2);
    // A drag up moves both, by their weights.
    hsl->ChooseBands(0.3098f); // green's centre
    EXPECT_EQ(hsl->GetNearestBand(), 3);
    // On the centre of a band its weight is 1, so the drag of 40 below moves the green slider by
    // the full 40.
    EXPECT_DOUBLE_EQ(hsl->GetNearestWeight(), 1.0);
    hsl->DragBands(40);
    EXPECT_EQ(hsl->GetColorSlider(hsl->GetChannel(), 3).GetPos(), 40);
    Settle();
    EXPECT_EQ(Stored()->advancedHSLSaturationSliders[3], CDevelopHSLColorGroup::SliderValue(40));
    // Loading sliders that are not 0 gives curves with their bumps.
    auto p = std::make_unique<CDevelopParams>();
    p->advancedHSLActive = 1;
    p->advancedHSLHueSliders[5] = 100;
    hsl->ParamsToControls(p.get(), nullptr);
    EXPECT_EQ(hsl->GetChannel(), CDevelopHSLColorGroup::kSaturation) << "loading ends on saturation";
    // Band 5 has its centre at 0.6594, which is index 168 of the 256 entries. The curve must be
    // well below the neutral 128 there for a slider at 100.
    const float* hue = hsl->GetCurve(CDevelopHSLColorGroup::kHue);
    EXPECT_LT(hue[int(0.6594f * 256)], 100.0f);
}

// Checks the rectangle first and then the pixels: the 1:1 preview has to be an exact cut from the
// finished proof at the place the group reports.
TEST_F(TheDevelopGroups, keepTheDetailPreviewRectangleInsideThePicture)
{
    CDevelopPreviewGroup* preview = detail->GetPreviewGroup();
    page->SelectTab(CDevelopPage::kTabDetail, TRUE);
    Settle();
    // The picture (320 x 240) is smaller than the view in neither way here:
    // the rectangle is the view's size around the centre, never beyond the picture.
    const RECT r = preview->PreviewRectAt(0.5, 0.5);
    SIZE out{};
    page->GetOutputSize(out);
    EXPECT_LE(r.right - r.left, out.cx);
    EXPECT_LE(r.bottom - r.top, out.cy);
    // The middle may be off by one pixel, because the edges are whole numbers and an odd size
    // cannot be centred exactly.
    EXPECT_NEAR((r.left + r.right) / 2.0, out.cx / 2.0, 1.0);
    // A drag in the view before any preview arrived does nothing.
    preview->PrepareForImage();
    ::SendMessageW(preview->GetView().m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    EXPECT_FALSE(preview->GetView().IsDragging());
    ::SendMessageW(preview->GetView().m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
    // The preview-location tool is the Detail tab's; the region arrives, at
    // 100 %, once the proof of the new settings is finished.
    ASSERT_TRUE(preview->IsWindowVisible());
    // The tool is activated after the check that the group is visible, and before the slider
    // moves, so the preview that follows comes while the tool is in use.
    CEditViewTool* tool = preview->ActivateTool(TRUE);
    ASSERT_NE(tool, nullptr);
    Settle();
    CDevelopSharpeningGroup* sharpening = detail->GetSharpeningGroup();
    CFancySlider& amount = sharpening->GetSlider(CDevelopSharpeningGroup::kSliderAmount);
    amount.SetPos(60);
    ::SendMessageW(sharpening->m_hWnd, kFancySliderChanged, reinterpret_cast<WPARAM>(amount.m_hWnd), 0);
    Settle();
    const CDIBPtr shown = preview->GetView().GetImage();
    const CDIBPtr& proof = page->GetBackground().GetResult();
    ASSERT_FALSE(shown.IsNull()) << "the 1:1 preview";
    ASSERT_FALSE(proof.IsNull());
    RECT want{};
    ASSERT_TRUE(preview->GetPreviewRect(want));
    ASSERT_EQ(shown->GetWidth(), want.right - want.left);
    ASSERT_EQ(shown->GetHeight(), want.bottom - want.top);
    // The proof's own pixels, row for row (rows from the top of each).
    const int step = proof->GetBitCount() / 8;
    for (int y = 0; y < shown->GetHeight(); ++y)
        ASSERT_EQ(std::memcmp(shown->GetScanLine(shown->GetHeight() - 1 - y),
                              proof->GetScanLine(proof->GetHeight() - 1 - (int(want.top) + y)) + size_t(want.left) * step,
                              size_t(shown->GetWidth()) * step),
                  0)
            << "row " << y;
}

// In the program nothing waits for the proof: it ends on its own. The
// Detail tab chosen then shows its 1:1 preview at once, cut from that
// proof: the tab's renders of the same settings keep it, never develop it
// again (the test program's Settle waits for each proof, which hid that).
TEST_F(TheDevelopGroups, showTheProofThatEndedOnItsOwnInTheDetailPreviewAtOnce)
{
    CDevelopPreviewGroup* preview = detail->GetPreviewGroup();
    MoveSlider(CDevelopExposureGroup::kSliderExposure, 50);
    Wait(60);
    // The proof the change's renders started, to its end.
    while (page->GetBackground().IsRunning())
        std::this_thread::yield();
    // Once the background work has ended, the waiting messages are handled before the result is
    // read, so the page has caught up with the end of the proof.
    win::test::PumpUntilIdle();
    const CDIBPtr finished = page->GetBackground().GetResult();
    ASSERT_FALSE(finished.IsNull());
    // The number of runs is noted before the tab changes. A second development of the same
    // settings would give the same pixels, and only this count would reveal it.
    const int runs = page->GetBackground().GetDevelopRuns();
    page->SelectTab(CDevelopPage::kTabDetail, TRUE);
    Wait(60);
    EXPECT_TRUE(page->GetBackground().GetResult() == finished) << "the finished proof was dropped";
    EXPECT_EQ(page->GetBackground().GetDevelopRuns(), runs) << "developed again";
    EXPECT_FALSE(page->GetBackground().IsRunning());
    const CDIBPtr shown = preview->GetView().GetImage();
    ASSERT_FALSE(shown.IsNull()) << "the 1:1 preview waits for a proof";
    RECT want{};
    ASSERT_TRUE(preview->GetPreviewRect(want));
    const int step = finished->GetBitCount() / 8;
    // Compares row by row with the proof that was fetched before the tab was chosen, again
    // counting the scan lines from the bottom, so the preview must show that very picture at the
    // right place.
    for (int y = 0; y < shown->GetHeight(); ++y)
        ASSERT_EQ(std::memcmp(shown->GetScanLine(shown->GetHeight() - 1 - y),
                              finished->GetScanLine(finished->GetHeight() - 1 - (int(want.top) + y)) + size_t(want.left) * step,
                              size_t(shown->GetWidth()) * step),
                  0)
            << "row " << y;
}

// The preview-location tool is the Detail tab's own: on the Geometry tab
// the crop tool takes its place, and no render coming in afterwards (the
// Detail tab's last one, the proof's) brings it back.
TEST_F(TheDevelopGroups, leaveThePreviewLocationToolOnTheDetailTab)
{
    CDevelopPreviewGroup* preview = detail->GetPreviewGroup();
    page->SelectTab(CDevelopPage::kTabDetail, TRUE);
    Settle();
    // Makes sure that the Detail tab's tool is really in use at the start; otherwise its absence
    // later would prove nothing.
    ASSERT_NE(dynamic_cast<CSetPreviewLocationTool*>(page->GetCurrentTool()), nullptr) << "the Detail tab's tool";
    // A change on the Detail tab, its render still on the way when the Geometry tab is chosen.
    CDevelopSharpeningGroup* sharpening = detail->GetSharpeningGroup();
    // There is deliberately no Settle between this move and the choice of the Geometry tab, so the
    // render of the change is still outstanding when the tool changes. The Settle after it lets
    // that render arrive.
    Move(sharpening, sharpening->GetSlider(CDevelopSharpeningGroup::kSliderAmount), 40);
    page->SelectTab(CDevelopPage::kTabGeometry, TRUE);
    Settle();
    EXPECT_EQ(dynamic_cast<CSetPreviewLocationTool*>(page->GetCurrentTool()), nullptr) << "the preview tool stayed";
    EXPECT_NE(dynamic_cast<CGeometryCropTool*>(page->GetCurrentTool()), nullptr) << "the crop tool";
    EXPECT_FALSE(preview->IsWindowVisible());
    // And back: the Detail tab has its tool again.
    page->SelectTab(CDevelopPage::kTabDetail, TRUE);
    Settle();
    EXPECT_NE(dynamic_cast<CSetPreviewLocationTool*>(page->GetCurrentTool()), nullptr);
}

// Writes a picture of each group for a person to look at. The test itself only requires that a
// group renders with some width and that the file can be saved.
TEST_F(TheDevelopGroups, renderEveryGroupForALook)
{
    const std::string dir = std::string(LUMIO_BINARY_DIR) + "/test-artifacts";
    std::filesystem::create_directories(dir);
    struct Shot
    {
        const char* name;
        CWnd* window;
    };
    // The mode and the raw image kind are set before the pictures are taken, so the lighting group
    // shows its LightTune part and the white balance its camera raw state.
    tune->GetLightingGroup()->ChooseMode(CDevelopLightingGroup::kModeLightTune);
    page->SetImageKind(TRUE, FALSE);
    const std::vector<Shot> shots = {
        {"histogram", tune->GetHistogramGroup()},   {"white-balance", tune->GetColorGroup()},
        {"colour-by-hue", tune->GetHSLGroup()},     {"curves", tune->GetCurvesGroup()},
        {"lighting", tune->GetLightingGroup()},     {"colour-profile", tune->GetAdvancedColorGroup()},
        {"preview", detail->GetPreviewGroup()},     {"sharpening", detail->GetSharpeningGroup()},
        {"noise", detail->GetNoiseGroup()},         {"lens", geometry->GetLensGroup()},
        {"rotate", geometry->GetRotateGroup()},     {"perspective", geometry->GetPerspectiveGroup()},
        {"crop", geometry->GetCropGroup()},
    };
    for (const Shot& s : shots)
    {
        // The groups belong to three tabs, of which one is current, so each group is shown
        // explicitly before it is rendered.
        s.window->ShowWindow(SW_SHOW);
        const win::test::Image shot = win::test::RenderWindow(s.window->m_hWnd);
        ASSERT_GT(shot.width, 0) << s.name;
        EXPECT_TRUE(win::test::SavePng(shot, dir + "/develop-group-" + s.name + ".png")) << s.name;
    }
    // Puts the page back to the kind of the JPEG it really holds before the fixture is taken down.
    page->SetImageKind(FALSE, FALSE);
}
} // namespace develop_page_test
