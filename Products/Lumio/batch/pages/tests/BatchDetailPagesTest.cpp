// The sharpness, noise-reduction and sepia pages inside the wizard over a
// camera JPEG: their starting values, what each change writes and whether it
// asks for a preview, and the settings they load and store.
#include "PagesTestSupport.h"

#include "Products/Lumio/batch/pages/BatchDetailPages.h"
#include "Products/Lumio/batch/settings/BatchLCE.h"
#include "Products/Lumio/batch/settings/BatchNoiseRemoval.h"

namespace batch_detail_pages_test
{
using namespace pagestest;
using Sharp = CDialogBatchSharpness;
using Noise = CDialogBatchNoiseReduction;

// Each test hands Run a list of steps; a step chooses an operation's row, fetches its page, works
// its controls and copies what it sees into locals captured by reference. The expectations follow
// after Run has returned, so the copies must be taken inside the steps, while page and profile can
// be reached. Values go both ways between a page and its settings in the profile: settings changed
// before the row is chosen appear on the controls, and control messages write back. Steps usually
// end by letting the preview settle, so that the next one starts from a quiet wizard.
class ADetailPage : public PagesTest
{
};

// Three steps share one page: the first reads what the controls load, the second moves a slider
// and clears the box, the third resets. The order matters, because the second step leaves the
// operation switched on, and the third has to switch it off again before it can show that a reset
// does not do so.
TEST_F(ADetailPage, sharpnessStartsFromItsSettingsWritesThemAtEveryMoveAndResetsWithoutSwitchingOn)
{
    CDirRefTable files = Entries({CameraJpeg()});
    int startAmount = 0, startRadius = 0, startThreshold = 0;
    // The flags start opposite to what is expected of them, and keptSoften at -1, so a step that
    // never ran cannot pass for a right answer.
    bool startSoften = false, moveAsked = false, resetAsked = false, onAfterReset = true, onAfterMove = false;
    int keptAmount = 0, keptRadius = 0, keptThreshold = 0, keptSoften = -1;
    std::string title;
    CBatchSharpness reset;
    // An amount of 0 is not the default of 100 expected below, so that check passes only once the
    // third step has copied the profile over this object.
    reset.SetAmount(0);
    ASSERT_TRUE(Run(files, {[&] {
                                // Amount and radius are set before the row is chosen and differ
                                // from the defaults of 100 and 5, which tells a page that read its
                                // settings from one that merely started up. The threshold is left
                                // alone and has to appear as its default.
                                Profile().m_sharpness.SetAmount(140);
                                Profile().m_sharpness.SetRadius(7);
                                Choose(kBatchSharpness);
                                Sharp& page = PageOf<Sharp>(kBatchSharpness);
                                startAmount = page.Slider(Sharp::kAmountSlider).GetPos();
                                startRadius = page.Slider(Sharp::kRadiusSlider).GetPos();
                                startThreshold = page.Slider(Sharp::kThresholdSlider).GetPos();
                                startSoften = ButtonChecked(page, Sharp::kSoftenThreshold);
                                WCHAR buffer[CTabFilterPageEx::kTitleLength] = {};
                                page.GetPageTitle(buffer, 0);
                                title = N(buffer);
                                return Settled();
                            },
                            [&] {
                                Sharp& page = PageOf<Sharp>(kBatchSharpness);
                                // Only the threshold moves. The amount of 140 and the radius of 7
                                // are checked again afterwards, so writing one slider must not
                                // disturb the values loaded into the others.
                                moveAsked = AsksPreview([&] {
                                    SliderMoved(page, page.Slider(Sharp::kThresholdSlider), 33);
                                });
                                // Setting a check box from code sends the page no click, so the
                                // state is set first and the click delivered after it. The page
                                // then reads the box as it stands: the stored value is expected to
                                // be 0, not toggled back to 1.
                                page.CheckDlgButton(Sharp::kSoftenThreshold, BST_UNCHECKED);
                                Clicked(page, Sharp::kSoftenThreshold);
                                CBatchSharpness& kept = Profile().m_sharpness;
                                keptAmount = *kept.GetAmount();
                                keptRadius = *kept.GetRadius();
                                keptThreshold = *kept.GetThreshold();
                                keptSoften = kept.GetSoftenThreshold();
                                onAfterMove = Checked(kBatchSharpness);
                                if (!Settled())
                                    return false;
                                SaveLook("batch-page-sharpness.png");
                                return true;
                            },
                            [&] {
                                Sharp& page = PageOf<Sharp>(kBatchSharpness);
                                // The move in the step before switched the operation on. It is
                                // taken back in both places that hold it, the page's activation
                                // and the check in the operation list, where the row is the
                                // operation's number plus one. Without this the check that a reset
                                // leaves it off would fail.
                                Page().SetOperationActivated(kBatchSharpness, 0);
                                Page().GetOperationList().SetCellCheck(kBatchSharpness + 1, 0, 0);
                                // The reset must ask for a preview although the operation is off,
                                // and must still write its defaults into the profile, which is
                                // copied just below.
                                resetAsked = AsksPreview([&] { Clicked(page, Sharp::kReset); });
                                onAfterReset = Profile().m_sharpness.IsActivated() != 0;
                                reset = Profile().m_sharpness;
                                return Settled();
                            }}));
    EXPECT_EQ(title, "Sharpness");
    EXPECT_EQ(startAmount, 140);
    EXPECT_EQ(startRadius, 7);
    EXPECT_EQ(startThreshold, CBatchSharpness::kDefaultThreshold);
    EXPECT_TRUE(startSoften);
    EXPECT_TRUE(moveAsked);
    EXPECT_EQ(keptAmount, 140);
    EXPECT_EQ(keptRadius, 7);
    EXPECT_EQ(keptThreshold, 33);
    EXPECT_EQ(keptSoften, 0);
    EXPECT_TRUE(onAfterMove); // a change switches the operation on
    EXPECT_TRUE(resetAsked);
    EXPECT_FALSE(onAfterReset);
    // These are the same numbers the page starts with when it has no settings object, 100, 5 and
    // 10 with softening on. A changed default has to be changed in both tests.
    EXPECT_EQ(*reset.GetAmount(), 100);
    EXPECT_EQ(*reset.GetRadius(), 5);
    EXPECT_EQ(*reset.GetThreshold(), 10);
    EXPECT_EQ(reset.GetSoftenThreshold(), 1);
}

// Without a settings object (a host that answers none) the page starts at
// the class defaults and its moves only ask for a preview.
TEST_F(ADetailPage, sharpnessWithoutASettingsObjectStartsAtTheDefaults)
{
    CDirRefTable files = Entries({CameraJpeg()});
    std::vector<int> start;
    bool soften = false;
    int stored = 0;
    ASSERT_TRUE(Run(files, {[&] {
                                // A page made before the host holds a profile: a bare window on the main page.
                                Sharp page;
                                // With both host arguments null the page has nowhere to load from
                                // or store to. It still needs a real parent window, so it is
                                // created directly on the main page instead of being reached
                                // through its row.
                                page.AttachHost(nullptr, nullptr);
                                EXPECT_TRUE(page.CreatePage(&Page()));
                                // The order of the ids fixes the order of the expected vector:
                                // amount 100, radius 5, threshold 10.
                                for (int id : {Sharp::kAmountSlider, Sharp::kRadiusSlider, Sharp::kThresholdSlider})
                                    start.push_back(page.Slider(id).GetPos());
                                soften = ButtonChecked(page, Sharp::kSoftenThreshold);
                                // The move to 50 goes to the page without settings. The profile's
                                // amount is read afterwards and has to be 100 still, which shows
                                // that the page did not find its way to the profile by another
                                // route.
                                SliderMoved(page, page.Slider(Sharp::kAmountSlider), 50);
                                page.DestroyWindow();
                                stored = *Profile().m_sharpness.GetAmount();
                                return true;
                            }}));
    EXPECT_EQ(start, (std::vector<int>{100, 5, 10}));
    EXPECT_TRUE(soften);
    EXPECT_EQ(stored, 100); // nothing written
}

// The mapping is tested in both directions. The second step clicks each button and reads the
// method that reached the profile; the third loads methods straight into the page and reads which
// button is checked, including two values that have no button of their own.
TEST_F(ADetailPage, noiseReductionMapsItsButtonsToMethodsAndEnablesTheSlidersOnlyForHybrid)
{
    CDirRefTable files = Entries({CameraJpeg()});
    struct Seen
    {
        int button, option;
        bool slidersEnabled, asked;
    };
    std::vector<Seen> seen;
    struct Loaded
    {
        int option, button;
        bool enabled;
    };
    std::vector<Loaded> loads;
    bool loadAsked = true;
    int amount = 0, colour = 0;
    ASSERT_TRUE(Run(files, {[&] {
                                Choose(kBatchNoiseRemoval);
                                return Settled();
                            },
                            [&] {
                                Noise& page = PageOf<Noise>(kBatchNoiseRemoval);
                                // Hybrid comes last on purpose for what follows: its click leaves
                                // the sliders enabled, and the amount and colour moves after the
                                // loop are made in that state.
                                for (int button : {Noise::kDespeckle, Noise::kSquare, Noise::kX, Noise::kPlus,
                                                   Noise::kHybrid})
                                {
                                    const bool asked = AsksPreview([&] { Clicked(page, button); });
                                    // The host stored the page: the method the button stands for.
                                    seen.push_back({button, Profile().m_noiseRemoval.GetMethod(),
                                                    page.Slider(Noise::kAmountSlider).IsWindowEnabled() != 0, asked});
                                    if (!Settled())
                                        return false;
                                }
                                SliderMoved(page, page.Slider(Noise::kAmountSlider), 60);
                                SliderMoved(page, page.Slider(Noise::kColorSlider), 70);
                                amount = Profile().m_noiseRemoval.GetAmount();
                                colour = Profile().m_noiseRemoval.GetColorNoiseReduction();
                                if (!Settled())
                                    return false;
                                SaveLook("batch-page-noise.png");
                                return true;
                            },
                            [&] {
                                Noise& page = PageOf<Noise>(kBatchNoiseRemoval);
                                // The values 0 to 4 are the methods the buttons stand for; 7 and
                                // -1 lie outside them and are expected to fall back to the
                                // despeckle button with the sliders disabled.
                                for (int option : {0, 1, 2, 3, 4, 7, -1})
                                {
                                    CBatchNoiseRemoval settings;
                                    settings.SetMethod(option);
                                    page.LoadSettings(&settings, /*noPreview=*/TRUE);
                                    // Ends as 0 if no button is checked, as the button's id if
                                    // exactly one is, and as -1 as soon as a second is found, so a
                                    // group with two checked buttons fails the comparison. The
                                    // loop needs the ids from kDespeckle to kHybrid to be
                                    // consecutive.
                                    int checked = 0;
                                    for (int b = Noise::kDespeckle; b <= Noise::kHybrid; ++b)
                                        if (ButtonChecked(page, b))
                                            checked = checked ? -1 : b;
                                    loads.push_back({option, checked,
                                                     page.Slider(Noise::kColorSlider).IsWindowEnabled() != 0});
                                }
                                CBatchNoiseRemoval quiet;
                                // Loading with the no-preview argument set must stay silent;
                                // loadAsked starts true, so the check depends on this line having
                                // run.
                                loadAsked = AsksPreview([&] { page.LoadSettings(&quiet, TRUE); });
                                return true;
                            }}));
    ASSERT_EQ(seen.size(), 5u);
    // Indexed by the order of the clicks, not by method: despeckle stores 4, square 3, X 0, plus 1
    // and hybrid 2.
    const int expected[] = {4, 3, 0, 1, 2};
    for (size_t i = 0; i < seen.size(); ++i)
    {
        EXPECT_EQ(seen[i].option, expected[i]) << seen[i].button;
        EXPECT_EQ(seen[i].slidersEnabled, seen[i].button == Noise::kHybrid) << seen[i].button;
        EXPECT_TRUE(seen[i].asked) << seen[i].button;
    }
    EXPECT_EQ(amount, 60);
    EXPECT_EQ(colour, 70);
    // Indexed by the order of the loaded options 0, 1, 2, 3, 4, 7, -1. It is the reverse of the
    // mapping above, with despeckle three times: once for its own 4 and twice as the fallback.
    const int buttons[] = {Noise::kX, Noise::kPlus, Noise::kHybrid, Noise::kSquare, Noise::kDespeckle,
                           Noise::kDespeckle, Noise::kDespeckle};
    ASSERT_EQ(loads.size(), 7u);
    for (size_t i = 0; i < loads.size(); ++i)
    {
        EXPECT_EQ(loads[i].button, buttons[i]) << "option " << loads[i].option;
        EXPECT_EQ(loads[i].enabled, loads[i].option == 2) << "option " << loads[i].option;
    }
    EXPECT_FALSE(loadAsked);
}

// The noise page's reset loads the class defaults and asks for a preview;
// the radius, which the page never shows, stays as stored.
TEST_F(ADetailPage, noiseReductionResetLoadsTheDefaultsAndLeavesTheRadius)
{
    CDirRefTable files = Entries({CameraJpeg()});
    bool asked = false;
    CBatchNoiseRemoval after;
    ASSERT_TRUE(Run(files, {[&] {
                                // Method and amount are set away from the reset's hybrid and 25,
                                // so the reset has something to change. The radius of 3 has no
                                // control on the page and must come through untouched.
                                Profile().m_noiseRemoval.SetMethod(CBatchNoiseRemoval::kPlus);
                                Profile().m_noiseRemoval.SetAmount(80);
                                Profile().m_noiseRemoval.SetRadius(3);
                                Choose(kBatchNoiseRemoval);
                                return Settled();
                            },
                            [&] {
                                Noise& page = PageOf<Noise>(kBatchNoiseRemoval);
                                EXPECT_TRUE(ButtonChecked(page, Noise::kPlus));
                                asked = AsksPreview([&] { Clicked(page, Noise::kReset); });
                                if (!Settled())
                                    return false;
                                after = Profile().m_noiseRemoval;
                                return true;
                            }}));
    EXPECT_TRUE(asked);
    EXPECT_EQ(after.GetMethod(), CBatchNoiseRemoval::kHybrid);
    EXPECT_EQ(after.GetAmount(), 25);
    EXPECT_EQ(after.GetColorNoiseReduction(), 50);
    EXPECT_EQ(after.GetRadius(), 3);
}

// Sepia has nothing to set: storing it leaves the operation as its check box
// left it, and its page shows without a caption above it.
TEST_F(ADetailPage, sepiaStoresNothingAndLeavesItsOperationOff)
{
    CDirRefTable files = Entries({CameraJpeg()});
    bool captionShown = true;
    int activated = -1, current = -1;
    ASSERT_TRUE(Run(files, {[&] {
                                Choose(kBatchSepia);
                                CDialogBatchSepia& page = PageOf<CDialogBatchSepia>(kBatchSepia);
                                // The store is called directly, as the page has no control whose
                                // change would cause one. The page is marked ready first, so that
                                // a page not yet ready cannot be the reason why nothing was
                                // stored.
                                page.SetReady(1);
                                page.StoreSettings(&Profile().m_sepia);
                                captionShown = Shown(Page(), CBatchProcessMainPage::kOperationCaption);
                                SaveLook("batch-page-sepia.png");
                                activated = Profile().m_sepia.IsActivated();
                                current = Page().GetCurrentType();
                                return Settled();
                            }}));
    // Neither choosing the row nor storing the page may switch the operation on; activated starts
    // at -1, so 0 is a value really read from the profile.
    EXPECT_EQ(activated, 0);
    EXPECT_FALSE(captionShown);
    EXPECT_EQ(current, kBatchSepia);
}
} // namespace batch_detail_pages_test
