// Develop mode's page on the real edit engine and an edit view, offscreen,
// on a goexif camera JPEG: changes collected from the exposure group reach
// the settings, the undo history and the renders as the page's rules say;
// quick tab switches render the last tab only; the settings exchange by
// area; presets of every family (read back from the registry's SQLite file
// with sqlite3); the keyboard through the thread's keyboard hook; the
// column of groups; the proof against the processor run on the full source.
#include "DevelopPageFixture.h"

#include "Common/imaging/develop/DevelopGeometry.h"
#include "Platform/icm/Icm.h"
#include "Products/Lumio/edit/developmode/DevelopTabs.h"
#include "Products/Lumio/edit/developmode/DevelopToneGroups.h"
#include "Products/Lumio/edit/view/LayerView.h"

namespace develop_page_test
{
// Two ways of changing nothing are tried together, the slider sent to its own position and an
// ordinary change notice. The page has to find by comparing settings that there is nothing to do.
TEST_F(TheDevelopPage, takesAnUnchangedValueWithoutARenderOrAnUndoStep)
{
    MoveSlider(CDevelopExposureGroup::kSliderExposure, 30);
    Settle();
    ASSERT_TRUE(exposure->IsActive());
    // The counts are read after Settle, so the render of the first move is already in them and
    // cannot be taken for one caused by the second.
    const int requests = page->GetRenderRequestCount();
    const int renders = page->GetPreviewRenderCount();
    const int steps = page->GetUndoHistory().GetCount();
    MoveSlider(CDevelopExposureGroup::kSliderExposure, 30); // the value it had
    page->OnParamsChanged(kChangeOrdinary);
    Settle();
    EXPECT_EQ(page->GetRenderRequestCount(), requests);
    EXPECT_EQ(page->GetPreviewRenderCount(), renders);
    EXPECT_EQ(page->GetUndoHistory().GetCount(), steps);
    // A forced render renders though nothing changed (the clipping switch's way).
    page->OnParamsChanged(kChangeForceRender);
    Settle();
    // Exactly one request more: the forced notice is not dropped by the comparison that stopped
    // the ordinary one.
    EXPECT_EQ(page->GetRenderRequestCount(), requests + 1);
}

// Each change reaches the edit view: the picture it shows is the render
// of the new settings (brighter at +1 EV, back again at 0).
TEST_F(TheDevelopPage, showsEachChangeInTheEditView)
{
    Settle();
    // The mean of every channel byte of the picture in the view, without row padding. No picture
    // gives -1, which a real mean cannot be, so the assertion on the first value catches an empty
    // view.
    const auto meanOf = [&] {
        const CDIBPtr shown = view.GetEditImage();
        double sum = 0;
        if (shown.IsNull())
            return -1.0;
        const int bytes = shown->GetBitCount() / 8;
        for (int y = 0; y < shown->GetHeight(); ++y)
            for (int x = 0; x < shown->GetWidth() * bytes; ++x)
                sum += shown->GetScanLine(y)[x];
        return sum / (double(shown->GetWidth()) * bytes * shown->GetHeight());
    };
    const double before = meanOf();
    ASSERT_GE(before, 0) << "a picture in the view";
    MoveSlider(CDevelopExposureGroup::kSliderExposure, 100);
    Settle();
    // Position 100 is +1 EV. A rise of more than 10 levels cannot come from rounding, so the view
    // must hold a new render.
    EXPECT_GT(meanOf(), before + 10);
    MoveSlider(CDevelopExposureGroup::kSliderExposure, 0);
    Settle();
    // Going back to 0 has to bring the first picture back, not one brightened and then darkened;
    // half a level is all the room given.
    EXPECT_NEAR(meanOf(), before, 0.5);
}

TEST_F(TheDevelopPage, undoesASliderDragInOneStep)
{
    const int renders = page->GetPreviewRenderCount();
    // No time passes between the four moves, as in a quick drag, so the page can merge them. The
    // positions are hundredths of an EV, and the last, 100, is the value that counts.
    for (int position : {20, 45, 80, 100})
        MoveSlider(CDevelopExposureGroup::kSliderExposure, position);
    Settle();
    EXPECT_TRUE(exposure->IsActive()) << "moving a slider of a switched-off group switches it on";
    EXPECT_DOUBLE_EQ(page->GetCurrentParams().exposureExposure, 1.0);
    EXPECT_EQ(page->GetCurrentParams().exposureActive, 1);
    // The history counts its starting entry too: 1 + 1 = 2. Unmerged, the four moves would make it
    // 5.
    EXPECT_EQ(page->GetUndoHistory().GetCount(), 2) << "the start and one merged step";
    EXPECT_GT(page->GetPreviewRenderCount(), renders);
    // The engine's settings text follows the page.
    auto fromEngine = std::make_unique<CDevelopParams>();
    // The engine's text is parsed into fresh settings and compared by value, so the check does not
    // depend on how the text is laid out.
    ASSERT_TRUE(DevelopParamsFromXML(engine.GetDevelopSettingsText().c_str(), *fromEngine));
    EXPECT_DOUBLE_EQ(fromEngine->exposureExposure, 1.0);
    EXPECT_TRUE(engine.DevelopSettingsChanged());
    // One undo has to pass over the whole drag: the value, the slider and the engine's changed
    // mark all return to the start, and no further step is left.
    page->Undo();
    Settle();
    EXPECT_DOUBLE_EQ(page->GetCurrentParams().exposureExposure, 0.0);
    EXPECT_EQ(exposure->GetSlider(CDevelopExposureGroup::kSliderExposure).GetPos(), 0);
    EXPECT_FALSE(page->GetUndoHistory().CanUndo());
    EXPECT_FALSE(engine.DevelopSettingsChanged());
    // Checked without Settle: the settings and the status text are already changed when Redo
    // returns.
    page->Redo();
    EXPECT_DOUBLE_EQ(page->GetCurrentParams().exposureExposure, 1.0);
    // rfind with position 0 asks whether the text begins with "Redo"; whatever follows the word is
    // left open.
    EXPECT_EQ(N(page->GetLastStatus()).rfind("Redo", 0), 0u) << N(page->GetLastStatus());
}

TEST_F(TheDevelopPage, rendersOnlyTheLastOfQuickTabSwitches)
{
    page->GetShownTabs();
    const size_t shownBefore = page->GetShownTabs().size();
    // Setting the selection of a tab control from code sends no TCN_SELCHANGE, so the test sends
    // the strip's notice to the page itself.
    NMHDR change{page->GetTabStrip().m_hWnd, CDevelopPage::kTabStrip, TCN_SELCHANGE};
    // Ends on tab 1, Detail, after passing Geometry. Tab 1 comes twice, so a page that showed each
    // switch would add three entries to the list and not one.
    for (int tab : {1, 2, 1})
    {
        page->GetTabStrip().SetCurSel(tab);
        ::SendMessageW(page->m_hWnd, WM_NOTIFY, CDevelopPage::kTabStrip, reinterpret_cast<LPARAM>(&change));
        // Too short a pause for the delayed switch to happen, but long enough for timers and
        // messages to run between the clicks.
        Wait(10);
    }
    EXPECT_EQ(page->GetShownTabs().size(), shownBefore) << "no tab shown before the switches stop";
    // While a switch is pending the preview is held back, so nothing is rendered for a tab that is
    // about to be left.
    EXPECT_TRUE(engine.IsPreviewSuspended());
    // Five milliseconds past the delay, counted from the last switch. Now the one pending tab is
    // shown and the preview resumes.
    Wait(CDevelopPage::kTabSwitchDelayMs + 5);
    ASSERT_EQ(page->GetShownTabs().size(), shownBefore + 1);
    EXPECT_EQ(page->GetShownTabs().back(), CDevelopPage::kTabDetail);
    EXPECT_EQ(page->GetActiveTab(), CDevelopPage::kTabDetail);
    EXPECT_FALSE(engine.IsPreviewSuspended());
    EXPECT_TRUE(::IsWindowVisible(page->GetTab(CDevelopPage::kTabDetail)->m_hWnd));
    // The strip's selection alone would not prove the switch; the windows of the old and the new
    // tab have to change places too.
    EXPECT_FALSE(::IsWindowVisible(page->GetTab(CDevelopPage::kTabTune)->m_hWnd));
}

TEST_F(TheDevelopPage, reportsANoughtSizeForACameraRawWithoutItsDecodeData)
{
    // The first reading, as an ordinary picture, shows that the size is known. After that only the
    // kind changes, so the 0 x 0 comes from the raw switch and not from a missing picture.
    SIZE size{};
    page->GetOrientedSourceSize(size);
    EXPECT_EQ(size.cx, photo->GetWidth());
    EXPECT_EQ(size.cy, photo->GetHeight());
    page->SetImageKind(/*raw=*/TRUE, FALSE);
    page->GetOrientedSourceSize(size);
    EXPECT_EQ(size.cx, 0);
    EXPECT_EQ(size.cy, 0);
}

TEST_F(TheDevelopPage, carriesTheExposureControlsToTheSettingsTextAndBack)
{
    // Positions and stored values differ in scale: exposure, highlights and fill light are stored
    // as hundredths of the position (-150 becomes -1.5, 40 becomes 0.4), contrast and vibrance as
    // the position itself.
    struct Case
    {
        UINT slider;
        int position;
        const char* id;
        double value;
    };
    const Case cases[] = {{CDevelopExposureGroup::kSliderExposure, -150, "Exposure.Exposure", -1.5},
                          {CDevelopExposureGroup::kSliderHighlights, 40, "Exposure.HighlightRecovery", 0.4},
                          {CDevelopExposureGroup::kSliderFillLight, 25, "Exposure.FillLight", 0.25},
                          {CDevelopExposureGroup::kSliderContrast, -30, "Exposure.Contrast", -30},
                          {CDevelopExposureGroup::kSliderVibrance, 60, "Exposure.Vibrance", 60}};
    for (const Case& c : cases)
        MoveSlider(c.slider, c.position);
    Settle();
    EXPECT_EQ(exposure->GetContrastAsShot(), 0) << "moving contrast clears its as-shot switch";
    EXPECT_EQ(exposure->GetVibranceAsShot(), 0);
    // The values are read from the text, not from the page's settings, so both the collecting of
    // the controls and the writing of the text are covered.
    const std::u16string xml = page->GetXMLParameterString();
    auto read = std::make_unique<CDevelopParams>();
    ASSERT_TRUE(DevelopParamsFromXML(xml.c_str(), *read));
    EXPECT_DOUBLE_EQ(read->exposureExposure, -1.5);
    EXPECT_DOUBLE_EQ(read->exposureHighlightRecovery, 0.4);
    EXPECT_DOUBLE_EQ(read->exposureFillLight, 0.25);
    EXPECT_EQ(read->exposureContrast, -30);
    EXPECT_EQ(read->exposureVibrance, 60);
    EXPECT_EQ(read->exposureActive, 1);
    EXPECT_EQ(read->exposureContrastAsShot, 0);
    // Back into a fresh page's controls: the same text again.
    page->ResetForNewImage();
    // The reset has to be seen first: controls still at the old positions would make the check
    // after loading pass without any loading.
    EXPECT_EQ(exposure->GetSlider(CDevelopExposureGroup::kSliderExposure).GetPos(), 0);
    page->SetXMLParameterString(xml);
    for (const Case& c : cases)
        EXPECT_EQ(exposure->GetSlider(c.slider).GetPos(), c.position) << c.id;
    // Writing what was just read gives the same text, character for character, so a round trip
    // neither loses nor rounds a value.
    EXPECT_EQ(page->GetXMLParameterString(), xml);
    // 0.999 EV shows as position 99.
    read->exposureExposure = 0.999;
    // The position is cut, not rounded: 0.999 x 100 = 99.9 becomes 99, where rounding would give
    // 100. The caption says +0.99 and so follows the position, as 0.999 in two decimals would read
    // 1.00.
    exposure->ParamsToControls(read.get(), nullptr);
    EXPECT_EQ(exposure->GetSlider(CDevelopExposureGroup::kSliderExposure).GetPos(), 99);
    EXPECT_EQ(N(exposure->GetExposureCaption()), "Exposure +0.99 EV");
}

TEST_F(TheDevelopPage, loadsOnlyTheFlaggedExposureSlidersButAlwaysTheSwitch)
{
    // Both positions differ from what the other settings bring (50 against -100, 30 against 90),
    // so a slider loaded without its flag would show.
    MoveSlider(CDevelopExposureGroup::kSliderExposure, 50);
    MoveSlider(CDevelopExposureGroup::kSliderFillLight, 30);
    auto other = std::make_unique<CDevelopParams>();
    other->exposureActive = 0;
    other->exposureExposure = -1.0;
    other->exposureFillLight = 0.9;
    other->exposureContrast = 55;
    other->exposureContrastAsShot = 1;
    CDevelopSettingsFlags contrastOnly;
    // The flags are cleared before one is set, so that contrast is the single area asked for.
    contrastOnly.SetAll(0);
    contrastOnly.contrast = 1;
    exposure->ParamsToControls(other.get(), &contrastOnly);
    EXPECT_EQ(exposure->GetSlider(CDevelopExposureGroup::kSliderContrast).GetPos(), 55);
    EXPECT_EQ(exposure->GetContrastAsShot(), 1);
    EXPECT_EQ(exposure->GetSlider(CDevelopExposureGroup::kSliderExposure).GetPos(), 50);
    EXPECT_EQ(exposure->GetSlider(CDevelopExposureGroup::kSliderFillLight).GetPos(), 30);
    // One exposure flag is enough to bring the group's switch along, although the switch has no
    // part in the contrast flag's name.
    EXPECT_FALSE(exposure->IsActive()) << "the switch is always loaded";
    CDevelopSettingsFlags noExposure;
    noExposure.SetAll(0);
    // Sharpening belongs to another group. The switch is offered as on and has to stay off, which
    // tells "no flag of this group" from "some flag of this group".
    noExposure.sharpening = 1;
    other->exposureActive = 1;
    exposure->ParamsToControls(other.get(), &noExposure);
    EXPECT_FALSE(exposure->IsActive()) << "no exposure flag: nothing at all";
    // A reset sets contrast-as-shot back and, with contrast and vibrance 0, the switch off.
    MoveSlider(CDevelopExposureGroup::kSliderContrast, 20);
    // The move gives the reset something to undo: it clears the as-shot switch and turns the group
    // on again.
    EXPECT_EQ(exposure->GetContrastAsShot(), 0);
    const int steps = page->GetUndoHistory().GetCount();
    exposure->Reset();
    Settle();
    EXPECT_EQ(exposure->GetContrastAsShot(), 1);
    EXPECT_FALSE(exposure->IsActive());
    EXPECT_EQ(page->GetCurrentParams().exposureExposure, 0.0);
    // The reset of a whole group is one undo step, however many of its controls it changes.
    EXPECT_EQ(page->GetUndoHistory().GetCount(), steps + 1);
    EXPECT_TRUE(exposure->IsAtDefaults());
}

TEST_F(TheDevelopPage, pastesTheExposureAloneLeavingTheOtherSettings)
{
    // The page's settings: exposure and sharpening changed.
    auto mine = std::make_unique<CDevelopParams>();
    mine->exposureActive = 1;
    mine->exposureExposure = 0.5;
    mine->sharpeningActive = 1;
    mine->sharpeningAmount = 80;
    mine->sharpeningAsShot = 0;
    // The page takes its settings as text, so the structure is written to XML first and the buffer
    // copied into the string the call expects.
    page->SetXMLParameterString([&] {
        CWideString t;
        DevelopParamsToXML(*mine, t);
        return std::u16string(t.GetText());
    }());
    // The clipboard: another picture's exposure alone (+1.25 EV, contrast 10).
    auto theirs = std::make_unique<CDevelopParams>();
    theirs->exposureActive = 1;
    theirs->exposureExposure = 1.25;
    theirs->exposureContrast = 10;
    theirs->exposureContrastAsShot = 0;
    // Set to be ignored: the flags leave sharpening out, so a paste that took everything would
    // show 5 in place of the page's 80.
    theirs->sharpeningAmount = 5;
    CDevelopSettingsFlags exposureOnly;
    // Two flags, exposure amount and contrast, decide what goes to the clipboard. The paste is
    // given no flags of its own and has to learn the areas from there.
    exposureOnly.SetAll(0);
    exposureOnly.exposureAmount = exposureOnly.contrast = 1;
    ASSERT_TRUE(CopyDevelopSettingsToClipboard(*theirs, exposureOnly, page->m_hWnd));
    ASSERT_TRUE(page->PasteSettings());
    Settle();
    const CDevelopParams& now = page->GetCurrentParams();
    EXPECT_DOUBLE_EQ(now.exposureExposure, 1.25);
    EXPECT_EQ(now.exposureContrast, 10);
    EXPECT_EQ(now.sharpeningAmount, 80) << "not on the clipboard: left";
    EXPECT_EQ(now.sharpeningActive, 1);
    // The entry at the history's current position is the paste, recorded under its own kind and
    // not as an ordinary change.
    EXPECT_EQ(page->GetUndoHistory().GetSnapshot(page->GetUndoHistory().GetPosition())->kind,
              CDevelopUndoManager::kKindPaste);
}

TEST_F(TheDevelopPage, savesAndAppliesPresetsOfEveryFamilyReadBackWithSqlite)
{
    MoveSlider(CDevelopExposureGroup::kSliderExposure, 100);
    Settle();
    // The group names its own areas, so the saved text should hold the exposure's entries and none
    // of the sharpening's, as checked below.
    CDevelopSettingsFlags exposureAreas;
    exposure->GetSettingsFlags(exposureAreas);
    // Global, with an ampersand; the status says saved only after the write.
    ASSERT_TRUE(page->SaveGlobalPresetAs(u"Bright & warm", exposureAreas));
    EXPECT_EQ(N(page->GetLastStatus()), "The preset \"Bright & warm\" was saved.");
    // The two bars with nothing between them are an empty value name: a preset is the default
    // value of a key that bears its name. SQLite's LIKE has no escape character unless one is
    // named, so the backslashes match themselves.
    EXPECT_EQ(Registry("key like '%Develop\\Presets\\Global\\Bright & warm'"),
              "Software\\Vor Systems\\Pixmend\\Version 1.0\\Develop\\Presets\\Global\\Bright & warm||REG_SZ");
    EXPECT_NE(RegistryData("key like '%Presets\\Global\\Bright & warm'").find("Exposure.Exposure"), std::string::npos);
    EXPECT_EQ(RegistryData("key like '%Presets\\Global\\Bright & warm'").find("Sharpening."), std::string::npos)
        << "only the chosen areas";
    // A name that would make a nested key is refused, and says so.
    EXPECT_FALSE(page->SaveGlobalPresetAs(u"a\\b", exposureAreas));
    EXPECT_EQ(N(page->GetLastStatus()), "The preset \"a\\b\" could not be saved.");
    EXPECT_EQ(Registry("key like '%Presets\\Global\\a%'"), "");
    // Tab and group presets.
    CDevelopTab* tune = page->GetTab(CDevelopPage::kTabTune);
    ASSERT_TRUE(tune->SaveTabPresetAs(u"Tuned"));
    ASSERT_TRUE(exposure->SavePresetAs(u"Plus one"));
    EXPECT_EQ(Registry("key like '%Presets\\Tab\\Tune\\Tuned'"),
              "Software\\Vor Systems\\Pixmend\\Version 1.0\\Develop\\Presets\\Tab\\Tune\\Tuned||REG_SZ");
    EXPECT_EQ(Registry("key like '%Presets\\Group\\Exposure\\Plus one'"),
              "Software\\Vor Systems\\Pixmend\\Version 1.0\\Develop\\Presets\\Group\\Exposure\\Plus one||REG_SZ");
    // The menus: the ampersand shown, the matching preset checked.
    std::vector<CString> presets;
    // The call fills the list of names beside the menu, and the same list goes to RunPresetCommand
    // later. Here command 1 is the one entry in it.
    HMENU menu = page->BuildPresetMenu(presets);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(presets.size(), 1u);
    WCHAR text[64] = {};
    GetMenuStringW(menu, 1, text, 64, MF_BYCOMMAND);
    // In a menu a single ampersand marks the access key, so it has to be doubled to be seen. The
    // registry key and the status text keep the name with one.
    EXPECT_EQ(std::u16string(text), u"Bright && warm");
    // GetMenuState returns several bits at once, so the check mark is masked out. The preset is
    // checked because the settings still equal the ones it was saved from.
    EXPECT_EQ(GetMenuState(menu, 1, MF_BYCOMMAND) & MF_CHECKED, UINT(MF_CHECKED));
    // GetMenuState answers -1 for a command that is not in the menu, so this asks whether the
    // manage item is there.
    EXPECT_NE(GetMenuState(menu, CDevelopPage::kCmdManagePresets, MF_BYCOMMAND), UINT(-1));
    // The menu belongs to the caller, who destroys each one built.
    DestroyMenu(menu);
    // Back to the defaults: the preset no longer matches; applying it brings +1 EV back.
    page->ResetSettings();
    Settle();
    EXPECT_DOUBLE_EQ(page->GetCurrentParams().exposureExposure, 0.0);
    menu = page->BuildPresetMenu(presets);
    EXPECT_EQ(GetMenuState(menu, 1, MF_BYCOMMAND) & MF_CHECKED, 0u);
    DestroyMenu(menu);
    // Applied by command number, as a choice from the menu would be; the status and the kind of
    // the history entry then name it a preset.
    page->RunPresetCommand(1, presets);
    Settle();
    EXPECT_DOUBLE_EQ(page->GetCurrentParams().exposureExposure, 1.0);
    EXPECT_EQ(N(page->GetLastStatus()), "Preset Bright & warm");
    EXPECT_EQ(page->GetUndoHistory().GetSnapshot(page->GetUndoHistory().GetPosition())->kind,
              CDevelopUndoManager::kKindPreset);
    // A reset comes before each further preset, so +1 EV has to come from the preset applied and
    // cannot be left from the one before.
    page->ResetSettings();
    ASSERT_TRUE(exposure->ApplyPreset(u"Plus one"));
    Settle();
    EXPECT_DOUBLE_EQ(page->GetCurrentParams().exposureExposure, 1.0);
    page->ResetSettings();
    ASSERT_TRUE(tune->ApplyTabPreset(u"Tuned"));
    Settle();
    EXPECT_DOUBLE_EQ(page->GetCurrentParams().exposureExposure, 1.0);
}

TEST_F(TheDevelopPage, showsNoManageItemWithoutPresetsAndRenamesAndDeletesInItsDialog)
{
    std::vector<CString> presets;
    HMENU menu = page->BuildPresetMenu(presets);
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(presets.empty());
    EXPECT_EQ(GetMenuState(menu, CDevelopPage::kCmdManagePresets, MF_BYCOMMAND), UINT(-1));
    // GetMenuItemCount counts separators as well, so an extra one for an empty preset section
    // would make 8.
    EXPECT_EQ(GetMenuItemCount(menu), 7) << "no separator for presets";
    DestroyMenu(menu);
    // Flags left as constructed are used here for a complete preset: the text stored under Four is
    // later found to hold the exposure although nothing was changed.
    CDevelopSettingsFlags all;
    ASSERT_TRUE(page->SaveGlobalPresetAs(u"One", all));
    ASSERT_TRUE(page->SaveGlobalPresetAs(u"Two", all));
    ASSERT_TRUE(page->SaveGlobalPresetAs(u"Three", all));
    // The dialog, run modelessly: rename Two to One (refused with a beep), to Four; delete Three.
    CDevelopManagePresetsDlg dialog(page, DevelopPresetFamilyKey(kPresetGlobal, nullptr).c_str());
    // Made with Create, the dialog returns at once and the test can call its methods; a modal run
    // would wait for a user.
    ASSERT_TRUE(dialog.Create(CDevelopManagePresetsDlg::IDD, page));
    ASSERT_EQ(dialog.GetItemCount(), 3);
    int two = -1, three = -1;
    // The conditional picks the variable that takes the index: two, three, or for any other name
    // the loop counter, which is then set to itself. With Two at index 1 the line means two = 1.
    // No order of the list is assumed.
    for (int i = 0; i < 3; ++i)
        (dialog.GetItemText(i) == CString(u"Two") ? two : dialog.GetItemText(i) == CString(u"Three") ? three : i) = i;
    ASSERT_GE(two, 0);
    dialog.Select(two);
    // Counted from here, so the two refused names have to give exactly one beep each.
    const int beeps = win::MessageBeepCount();
    // Names are compared without regard to case, so "one" clashes with the stored "One". A refusal
    // leaves the selection on Two, and the later rename to Four works on the same item.
    EXPECT_FALSE(dialog.RenameSelected(u"one")) << "another item's name, in another case";
    EXPECT_FALSE(dialog.RenameSelected(u"a/b"));
    EXPECT_EQ(win::MessageBeepCount(), beeps + 2);
    EXPECT_TRUE(dialog.RenameSelected(u"Four"));
    // Three is looked up by name again, since its earlier index need not hold after a rename.
    for (int i = 0; i < dialog.GetItemCount(); ++i)
        if (dialog.GetItemText(i) == CString(u"Three"))
            dialog.Select(i);
    dialog.DeleteSelected();
    EXPECT_EQ(dialog.GetItemCount(), 2);
    dialog.OnOK();
    // Read from the stored presets after OK, not from the dialog's list, so this is what the next
    // menu would find.
    const auto names = ListDevelopPresets(kPresetGlobal, nullptr);
    std::string listed;
    // The semicolon closes each name, so a search for "One;" does not match a longer name that
    // merely begins with One.
    for (const auto& n : names)
        listed += N(CString(n)) + ";";
    EXPECT_EQ(names.size(), 2u) << listed;
    EXPECT_NE(listed.find("One;"), std::string::npos) << listed;
    EXPECT_NE(listed.find("Four;"), std::string::npos) << listed;
    // A rename has to leave no copy under the old name, and its text has to be found under the new
    // one.
    EXPECT_EQ(Registry("key like '%Presets\\Global\\Two' or key like '%Presets\\Global\\Three'"), "");
    EXPECT_NE(RegistryData("key like '%Presets\\Global\\Four'").find("Exposure.Exposure"), std::string::npos);
}

TEST_F(TheDevelopPage, neverStoresTheDefaultsAsTheLastUsedSettings)
{
    // The first save comes with untouched settings. It must leave no value behind, and the restore
    // then has to say that there is nothing to bring back.
    page->SaveLastUsedSettings();
    EXPECT_EQ(Registry("value = 'DefaultSettings'"), "") << "at the defaults nothing is stored";
    EXPECT_FALSE(page->RestoreLastUsedSettings());
    MoveSlider(CDevelopExposureGroup::kSliderExposure, 70);
    Settle();
    page->SaveLastUsedSettings();
    // Unlike a preset, this is a named value in the Develop key itself, so the name stands between
    // the bars.
    EXPECT_EQ(Registry("value = 'DefaultSettings'"),
              "Software\\Vor Systems\\Pixmend\\Version 1.0\\Develop|DefaultSettings|REG_SZ");
    page->ResetSettings();
    Settle();
    page->SaveLastUsedSettings(); // at the defaults again: the stored value stays
    // Position 70 was saved as 0.7 EV. Its return shows that the save made at the defaults neither
    // replaced nor removed it.
    ASSERT_TRUE(page->RestoreLastUsedSettings());
    Settle();
    EXPECT_DOUBLE_EQ(page->GetCurrentParams().exposureExposure, 0.7);
    // Revert goes to the settings the picture was prepared with, not to the last used ones: 0
    // here, where a restore would give 0.7.
    page->RevertSettings();
    Settle();
    EXPECT_DOUBLE_EQ(page->GetCurrentParams().exposureExposure, 0.0) << "the picture's own settings";
}

TEST_F(TheDevelopPage, answersItsKeyboardTableThroughTheThreadsKeyboardHook)
{
    EXPECT_TRUE(IsDevelopKeyboardHookInstalled());
    MoveSlider(CDevelopExposureGroup::kSliderExposure, 40);
    Settle();
    ASSERT_TRUE(page->GetUndoHistory().CanUndo());
    // Ctrl+Z with a group's text field focused still undoes a develop step.
    CFancySlider& slider = exposure->GetSlider(CDevelopExposureGroup::kSliderExposure);
    if (slider.GetEdit() && slider.GetEdit()->m_hWnd)
        ::SetFocus(slider.GetEdit()->m_hWnd);
    // Control goes down first and comes up last, so that it counts as held while Z is handled.
    win::test::KeyDown(VK_CONTROL);
    win::test::KeyDown('Z');
    win::test::KeyUp('Z');
    win::test::KeyUp(VK_CONTROL);
    Settle();
    EXPECT_DOUBLE_EQ(page->GetCurrentParams().exposureExposure, 0.0);
    // Plus in an Edit control is typed, not a zoom; on the page it zooms.
    struct Case
    {
        const char* what;
        bool inEdit;
        int tab;
        bool zooms;
    };
    // The same key in three places: the answer depends on where the focus is and on which tab is
    // shown. A nonzero result from HandleKey means that the page has used the key and it goes no
    // further.
    const Case cases[] = {{"plus in a text field", true, CDevelopPage::kTabTune, false},
                          {"plus on the Tune tab", false, CDevelopPage::kTabTune, true},
                          {"plus on the Geometry tab", false, CDevelopPage::kTabGeometry, false}};
    for (const Case& c : cases)
    {
        // The focus is set after the switch has settled, so that nothing the switch does can move
        // it before the key is sent.
        page->SelectTab(c.tab, TRUE);
        Settle();
        if (c.inEdit && slider.GetEdit())
            ::SetFocus(slider.GetEdit()->m_hWnd);
        else
            ::SetFocus(page->GetTabStrip().m_hWnd);
        viewer.notes.clear();
        // The second argument is the key message's LPARAM: a repeat count of 1 with the upper bits
        // clear is a first press.
        const bool swallowed = page->HandleKey(VK_ADD, 1) != 0;
        EXPECT_EQ(swallowed, c.zooms) << c.what;
    }
    // E holds the clipping display inverted on the Tune tab; its saved state stays.
    page->SelectTab(CDevelopPage::kTabTune, TRUE);
    Settle();
    ::SetFocus(page->GetTabStrip().m_hWnd);
    auto* tune = static_cast<CDevelopTuneTab*>(page->GetTab(CDevelopPage::kTabTune));
    // The saved state is read first, since the test holds whether the display is saved as on or
    // off: pressed, it has to be the opposite; released, the same again.
    const BOOL saved = tune->GetSavedClipping();
    EXPECT_EQ(page->HandleKey('E', 1), 1);
    EXPECT_NE(tune->IsClippingShown(), saved);
    // Bit 30 says that the key was down before and bit 31 that it is being released, so this is
    // the key coming up and ends the hold.
    EXPECT_EQ(page->HandleKey('E', LPARAM(1) | LPARAM(1u << 30) | LPARAM(1u << 31)), 1);
    EXPECT_EQ(tune->IsClippingShown(), saved);
    EXPECT_EQ(tune->GetSavedClipping(), saved);
    // Not the foreground window: nothing is handled.
    page->SetForegroundTest(0);
    // The same press was taken a moment ago; only the foreground state has changed.
    EXPECT_EQ(page->HandleKey('E', 1), 0);
}

TEST_F(TheDevelopPage, keepsItsGroupsExpandStatesAndCollapsesOnTheArrow)
{
    CDevelopGroupContainerCtrl& column = page->GetTab(CDevelopPage::kTabTune)->GetContainer();
    ASSERT_TRUE(column.ContainsGroup(exposure));
    EXPECT_FALSE(column.IsGroupCollapsed(exposure)) << "a title missing from the states opens expanded";
    EXPECT_EQ(column.GetActiveGroup(), exposure);
    // The clicks are measured from the caption: 8 pixels from its left edge is the arrow, 12 from
    // its right edge the switch, both at half height. The rectangle is used again after
    // collapsing, so the caption has to stay where it is.
    const RECT caption = column.GetCaptionRect(exposure);
    column.ClickAt(POINT{caption.left + 8, (caption.top + caption.bottom) / 2}, FALSE);
    EXPECT_TRUE(column.IsGroupCollapsed(exposure));
    EXPECT_FALSE(::IsWindowVisible(exposure->m_hWnd));
    // Saved while the group is collapsed, so that the stored state differs from the expanded one a
    // group opens with.
    column.SaveExpandStates();
    EXPECT_EQ(Registry("key like '%GroupExpandStates' and value = 'Exposure'"),
              "Software\\Vor Systems\\Pixmend\\Version 1.0\\Develop\\GroupExpandStates|Exposure|REG_DWORD");
    // Each title is a number under GroupExpandStates, 0 for collapsed. The key's unnamed value
    // holds a title instead, here Exposure, which is also the active group's.
    EXPECT_EQ(RegistryData("key like '%GroupExpandStates' and value = 'Exposure'"), "0");
    EXPECT_EQ(RegistryData("key like '%GroupExpandStates' and value = ''"), "Exposure");
    column.ClickAt(POINT{caption.left + 8, (caption.top + caption.bottom) / 2}, FALSE);
    EXPECT_FALSE(column.IsGroupCollapsed(exposure));
    // The enable toggle switches the group.
    column.ClickAt(POINT{caption.right - 12, (caption.top + caption.bottom) / 2}, FALSE);
    Settle();
    // The group was off from the start, so one click turns it on, and the change has to reach the
    // page's settings as well as the caption.
    EXPECT_TRUE(exposure->IsActive());
    EXPECT_EQ(page->GetCurrentParams().exposureActive, 1);
    // The wheel is left to a dropped-down list; a column that fits does not scroll.
    const int before = column.GetScrollPos();
    ::SendMessageW(column.m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-120)), 0);
    EXPECT_EQ(column.GetScrollPos(), before);
}

TEST_F(TheDevelopPage, hasTheProofEqualToTheProcessorOnTheFullSourceAndReusesIt)
{
    // With settings away from the defaults, a proof that merely handed back the source would not
    // pass the comparison below.
    MoveSlider(CDevelopExposureGroup::kSliderExposure, 100);
    Settle();
    CDIBPtr first;
    BOOL fullSize = FALSE;
    // The proof is returned through the first argument; the flag says whether it was made at the
    // full size of the source and not at the preview's.
    page->GetDevelopedImageProof(first, &fullSize, 0);
    ASSERT_FALSE(first.IsNull());
    EXPECT_TRUE(fullSize);
    const int runs = page->GetBackground().GetDevelopRuns();
    CDIBPtr second;
    page->GetDevelopedImageProof(second, &fullSize, 0);
    // This compares the pointers and not the pixels: the second request must hand out the very
    // same picture, and the unchanged run count shows that nothing was developed for it.
    EXPECT_TRUE(second == first) << "an unchanged request reuses the proof";
    EXPECT_EQ(page->GetBackground().GetDevelopRuns(), runs);
    CDevelopState state;
    state.source = photo;
    // A second processor, apart from the page's, gives the reference. It is told of the source
    // before it runs, so that no cached stage from elsewhere can enter the result.
    CDevelopProcessor processor;
    processor.InvalidateCaches(state);
    auto params = std::make_unique<CDevelopParams>(page->GetCurrentParams());
    const CDIBPtr direct = processor.Run(photo, *params);
    // Byte for byte: the background path and a direct run have to agree exactly, with no tolerance
    // for rounding.
    EXPECT_TRUE(SameBytes(first, direct));
    EXPECT_EQ(first->GetWidth(), photo->GetWidth());
    // The engine's developed picture is the proof.
    EXPECT_TRUE(SameBytes(engine.GetDevelopedImage(0, 0, nullptr, 0), direct));
}
} // namespace develop_page_test

namespace develop_page_test
{
TEST_F(TheDevelopPage, leavesTheSettingsUnchangedWhenNothingWasTouchedOnACameraRaw)
{
    // SetUp prepared the picture as an ordinary one. The kind is changed first and the picture
    // then prepared again as a raw, so the page starts from a raw's initial settings.
    page->SetImageKind(/*raw=*/TRUE, FALSE);
    engine.DevelopModePrepareForNewImage(true, u"", photo->GetWidth(), photo->GetHeight());
    Settle();
    const CDevelopParams& now = page->GetCurrentParams();
    CDevelopParams initial;
    // A raw is compared with the page's own initial settings for it, not with freshly constructed
    // ones. Going area by area, a failure names the one that drifted.
    page->GetInitialParams(&initial);
    EXPECT_TRUE(now.IsSameExposure(initial));
    EXPECT_TRUE(now.IsSameSharpening(initial));
    EXPECT_TRUE(now.IsSameNoiseReduction(initial));
    EXPECT_TRUE(now.IsSameDevelop(initial));
    // The settings text is printed on failure, since it shows which value was taken for a change.
    EXPECT_FALSE(engine.DevelopSettingsChanged()) << N(CString(engine.GetDevelopSettingsText()));
    EXPECT_FALSE(page->HasChanges());
}
} // namespace develop_page_test

namespace develop_page_test
{
namespace
{
// The pictures go to the build directory and not to the test's own folder, so they can be looked
// at after the run. "tune" becomes develop-page-tune.png; an existing directory is no error.
std::string Artifact(const std::string& name)
{
    const std::string dir = std::string(LUMIO_BINARY_DIR) + "/test-artifacts";
    std::filesystem::create_directories(dir);
    return dir + "/develop-page-" + name + ".png";
}

// Pixels of the image that differ from `background` by more than 24 in a channel.
int PixelsUnlike(const win::test::Image& image, COLORREF background)
{
    int n = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
        {
            const COLORREF c = image.At(x, y);
            // One channel is enough, and a pixel counts once however many differ. Against a
            // background of 100, a value of 124 is still alike and 125 is not.
            if (std::abs(int(GetRValue(c)) - int(GetRValue(background))) > 24 ||
                std::abs(int(GetGValue(c)) - int(GetGValue(background))) > 24 ||
                std::abs(int(GetBValue(c)) - int(GetBValue(background))) > 24)
                ++n;
        }
    return n;
}
} // namespace

// The three tabs and the dialogs, rendered for a look: every tab shows its
// buttons row; the Tune tab its exposure group with five sliders.
TEST_F(TheDevelopPage, turnsItsCropWithAQuarterTurnTheSettingsBring)
{
    // The picture's settings: the top-left quarter cropped at 4 : 3, landscape.
    auto mine = std::make_unique<CDevelopParams>();
    // The edges are fractions of the picture: 0 to 0.5 each way is 160 x 120 of the 320 x 240
    // source, which agrees with the 4 : 3 asked for.
    mine->cropActive = 1;
    mine->cropAutomatic = 0;
    mine->cropLeft = 0, mine->cropTop = 0, mine->cropRight = 0.5, mine->cropBottom = 0.5;
    mine->cropProportionConstrained = 1;
    mine->cropProportionConstrainedOriginal = 0;
    mine->cropProportionNum = 4, mine->cropProportionDen = 3;
    mine->cropProportionOrientation = kCropOrientationLandscape;
    page->SetXMLParameterString([&] {
        CWideString t;
        DevelopParamsToXML(*mine, t);
        return std::u16string(t.GetText());
    }());
    Settle();
    ASSERT_DOUBLE_EQ(page->GetCurrentParams().cropRight, 0.5);
    // A quarter turn clockwise comes in (a paste of the rotation alone) while the Tune tab shows.
    auto turned = std::make_unique<CDevelopParams>();
    // Only the rotation flag goes with these settings, and their crop is left at the defaults. The
    // new crop therefore cannot come from them; the page has to turn the one it holds.
    turned->rotationActive = 1;
    turned->rotationRotate90 = 1;
    CDevelopSettingsFlags rotation;
    rotation.SetAll(0);
    rotation.rotation = 1;
    // The Geometry tab is not showing, so the crop has to follow the turn without its controls
    // being on screen.
    ASSERT_EQ(page->GetActiveTab(), CDevelopPage::kTabTune);
    page->SetParams(turned.get(), &rotation);
    Settle();
    const CDevelopParams& now = page->GetCurrentParams();
    EXPECT_EQ(now.rotationRotate90, 1);
    EXPECT_EQ(now.cropActive, 1);
    // A clockwise quarter turn takes a point (x, y) to (1 - y, x). The corners (0, 0) and (0.5,
    // 0.5) become (1, 0) and (0.5, 0.5), which gives left 0.5, top 0, right 1 and bottom 0.5.
    EXPECT_NEAR(now.cropLeft, 0.5, 1e-9) << "the top-left quarter is now the top right";
    EXPECT_NEAR(now.cropTop, 0.0, 1e-9);
    EXPECT_NEAR(now.cropRight, 1.0, 1e-9);
    EXPECT_NEAR(now.cropBottom, 0.5, 1e-9);
    // The proportion turns with the rectangle, 4 : 3 landscape to 3 : 4 portrait; left as it was,
    // it would no longer fit the crop.
    EXPECT_EQ(now.cropProportionNum, 3);
    EXPECT_EQ(now.cropProportionDen, 4);
    EXPECT_EQ(now.cropProportionOrientation, kCropOrientationPortrait);
    // The developed picture is the turned quarter: 120 x 160 of the 320 x 240 source.
    const SIZE developed = CalcDevelopOutputSize(320, 240, DevelopSizeStandard, now);
    EXPECT_EQ(developed.cx, 120);
    EXPECT_EQ(developed.cy, 160);
}

TEST_F(TheDevelopPage, drawsACameraRawInItsOutputProfileAndRefusesAProfilePathTooLongToHoldWhole)
{
    constexpr char kAdobe[] = "/usr/share/color/icc/compatibleWithAdobeRGB1998.icc";
    ASSERT_TRUE(std::filesystem::exists(kAdobe)) << "icc-profiles-free";
    // The user's colour folder, so deep that a profile in it has a path of 300 characters.
    const std::string data = folder + "/" + std::string(300 - folder.size() - 30, 'd');
    std::filesystem::create_directories(data + "/icc");
    std::filesystem::copy_file(kAdobe, data + "/icc/deep-wide.icc");
    ASSERT_GT(data.size() + 18, kMaxProfilePath);
    // Copied into a string before setenv runs, since the pointer from getenv need not stay valid
    // after it.
    const char* before = std::getenv("XDG_DATA_HOME");
    const std::string kept = before ? before : "";
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    // A destructor puts the variable back, so a failed assertion that leaves the test early does
    // so too. The flag tells a variable that was not set from one that was set to nothing.
    struct Restore
    {
        std::string value;
        bool had;
        ~Restore() { had ? (void)::setenv("XDG_DATA_HOME", value.c_str(), 1) : (void)::unsetenv("XDG_DATA_HOME"); }
    } restore{kept, before != nullptr};

    page->SetImageKind(TRUE, FALSE);
    // The colour profile group offers the deep profile as it offers those it found.
    auto* tune = static_cast<CDevelopTuneTab*>(page->GetTab(CDevelopPage::kTabTune));
    ASSERT_NE(tune->GetAdvancedColorGroup(), nullptr);
    tune->GetAdvancedColorGroup()->GetList().AddString(u"deep-wide.icc");
    // Chooses a profile by name on top of the current settings. The name is copied without its
    // terminator, so the buffer is filled with zeros first; otherwise the 13 characters of
    // deep-wide.icc would leave the tail of the 30-character Adobe name behind them.
    const auto withProfile = [&](const char16_t* name) {
        auto p = std::make_unique<CDevelopParams>(page->GetCurrentParams());
        p->colorProfileActive = 1;
        p->colorProfileUseColorProfile = 1;
        std::fill(std::begin(p->colorProfileProfileName), std::end(p->colorProfileProfileName), u'\0');
        std::copy_n(name, std::char_traits<char16_t>::length(name), p->colorProfileProfileName);
        CDevelopSettingsFlags profile;
        profile.SetAll(0);
        profile.colorProfile = 1;
        page->SetParams(p.get(), &profile);
        Settle();
    };
    // Taken before a profile is chosen; the managed picture is compared with it further down.
    const win::test::Image plain = win::test::RenderWindow(view.m_hWnd);
    ASSERT_FALSE(view.IsColorManaged());

    // A profile past 259 characters: no colour space, the view stays as it was.
    withProfile(u"deep-wide.icc");
    // The choice itself is kept in the settings although no colour space comes of it, so the
    // setting alone does not tell whether the view is colour managed.
    ASSERT_EQ(page->GetCurrentParams().colorProfileUseColorProfile, 1) << "chosen in the group";
    EXPECT_EQ(page->GetDisplayColorSpace(), nullptr);
    EXPECT_FALSE(view.IsColorManaged());

    // The system's wide-gamut profile: the view draws the picture converted from it.
    withProfile(u"compatibleWithAdobeRGB1998.icc");
    ASSERT_NE(page->GetDisplayColorSpace(), nullptr);
    LOGCOLORSPACEW logical{};
    // Reads the definition back from the handle, which shows the intent for photographs and that
    // the full path, not the bare name, was put in.
    ASSERT_TRUE(GetLogColorSpaceW(page->GetDisplayColorSpace(), &logical, sizeof logical));
    EXPECT_EQ(logical.lcsSignature, DWORD(LCS_SIGNATURE));
    EXPECT_EQ(logical.lcsIntent, LONG(LCS_GM_IMAGES));
    EXPECT_EQ(std::u16string(logical.lcsFilename), u"/usr/share/color/icc/compatibleWithAdobeRGB1998.icc");
    EXPECT_TRUE(view.IsColorManaged());
    const win::test::Image managed = win::test::RenderWindow(view.m_hWnd);
    EXPECT_TRUE(win::test::SavePng(managed, std::string(LUMIO_BINARY_DIR) + "/test-artifacts/develop-page-output-profile.png"));
    ASSERT_EQ(managed.width, plain.width);
    int changed = 0;
    // Every fourth pixel each way, one in sixteen, is enough to see that the conversion reached
    // the picture. Both images are read at the same points, hence the check on the width before.
    for (int y = 0; y < plain.height; y += 4)
        for (int x = 0; x < plain.width; x += 4)
            changed += plain.At(x, y) != managed.At(x, y) ? 1 : 0;
    EXPECT_GT(changed, 100) << "the picture's colours converted for the screen";
    // The too-long profile again: refused, the working one stays.
    withProfile(u"deep-wide.icc");
    // The same choice ends differently from the first time: then there was no colour space to
    // keep, now the one from the wide-gamut profile remains in use.
    EXPECT_NE(page->GetDisplayColorSpace(), nullptr);
    EXPECT_TRUE(view.IsColorManaged());

    // Profile switched off: the views take the display's plain settings.
    auto off = std::make_unique<CDevelopParams>(page->GetCurrentParams());
    off->colorProfileUseColorProfile = 0;
    page->SetParams(off.get(), nullptr);
    Settle();
    EXPECT_EQ(page->GetDisplayColorSpace(), nullptr);
    EXPECT_FALSE(view.IsColorManaged());
}

TEST_F(TheDevelopPage, rendersItsThreeTabsAndItsDialogs)
{
    MoveSlider(CDevelopExposureGroup::kSliderExposure, 100);
    Settle();
    // Indexed by tab number, so the order has to be that of the tabs, with a name for each one up
    // to kTabCount.
    const char* const names[] = {"tune", "detail", "geometry"};
    for (int tab = 0; tab < CDevelopPage::kTabCount; ++tab)
    {
        page->SelectTab(tab, TRUE);
        Settle();
        const win::test::Image shot = win::test::RenderWindow(page->m_hWnd);
        ASSERT_GT(shot.width, 0);
        EXPECT_TRUE(win::test::SavePng(shot, Artifact(names[tab])));
        // The background is read near the bottom right corner. More than 200 pixels unlike it
        // means that the tab has drawn its controls and is not a blank window.
        EXPECT_GT(PixelsUnlike(shot, shot.At(shot.width - 2, shot.height - 2)), 200) << names[tab];
    }
    page->SelectTab(CDevelopPage::kTabTune, TRUE);
    Settle();
    // The caption still shows the move made before the tour of the tabs, so leaving and returning
    // has not reset the group.
    EXPECT_EQ(N(exposure->GetExposureCaption()), "Exposure +1.00 EV");
    // The dialogs, made modeless for the picture.
    CDevelopCopySettingsDlg copy(page);
    ASSERT_TRUE(copy.Create(CDevelopCopySettingsDlg::IDD, page));
    copy.ShowWindow(SW_SHOW);
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(copy.m_hWnd, CDevelopSettingsDlgBase::kNameBox)))
        << "the copy dialog never shows the name box";
    EXPECT_TRUE(win::test::SavePng(win::test::RenderWindow(copy.m_hWnd), Artifact("copy-dialog")));
    // Clear all: OK off; one box ticked: on.
    ::SendMessageW(copy.m_hWnd, WM_COMMAND, MAKEWPARAM(CDevelopSettingsDlgBase::kClearAll, BN_CLICKED), 0);
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(copy.m_hWnd, IDOK)));
    ::SendMessageW(::GetDlgItem(copy.m_hWnd, 27336), BM_SETCHECK, BST_CHECKED, 0);
    ::SendMessageW(copy.m_hWnd, WM_COMMAND, MAKEWPARAM(27336, BN_CLICKED), 0);
    // BM_SETCHECK sets the mark without telling the dialog. The BN_CLICKED command sent after it
    // is what makes the dialog look at its boxes again and enable OK.
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(copy.m_hWnd, IDOK)));
    copy.DestroyWindow();
    CDevelopSaveSettingsDlg save(page);
    // The areas and the name are handed over before the window is made, so that the dialog can
    // fill its name box as it opens.
    save.SetSettings(CDevelopSettingsFlags(), u"Proposed");
    ASSERT_TRUE(save.Create(CDevelopSaveSettingsDlg::IDD, page));
    save.ShowWindow(SW_SHOW);
    HWND combo = ::GetDlgItem(save.m_hWnd, CDevelopSettingsDlgBase::kNameBox);
    // No preset is stored in this test, so the one entry is the proposed name. It is also the
    // selected one, and with a name in place OK is enabled from the start.
    EXPECT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 1) << "a proposed name not stored is a new entry";
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 0);
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(save.m_hWnd, IDOK)));
    EXPECT_TRUE(win::test::SavePng(win::test::RenderWindow(save.m_hWnd), Artifact("save-dialog")));
    save.DestroyWindow();
    // This dialog gets an owner and a family but no name, so unlike the one before it opens with
    // OK disabled.
    CDevelopSaveSettingsGroupDlg named(page, u"Exposure", kPresetGroup);
    ASSERT_TRUE(named.Create(CDevelopSaveSettingsGroupDlg::IDD, page));
    named.ShowWindow(SW_SHOW);
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(named.m_hWnd, IDOK))) << "no name yet";
    EXPECT_TRUE(win::test::SavePng(win::test::RenderWindow(named.m_hWnd), Artifact("group-preset-dialog")));
    named.DestroyWindow();
}
} // namespace develop_page_test
