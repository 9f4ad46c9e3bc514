// The vignette and channel mixer pages inside the wizard over a camera JPEG:
// the effect control each vignette operation shows, the clouds' inverted
// strength, the preview flag every store raises; the mixer's hover
// thumbnails, its ready flag and its mixed ramp against the channel mixer
// filter itself.
#include "PagesTestSupport.h"

#include "Common/imaging/ColourFilters.h"
#include "Common/imaging/FilterParams.h"
#include "Common/ui/ColorPicker.h"
#include "Common/imaging/HSLConversion.h"
#include "Products/Lumio/batch/pages/BatchChannelMixerPage.h"
#include "Products/Lumio/batch/pages/BatchVignettePage.h"
#include "Products/Lumio/batch/settings/BatchChannelMixer.h"
#include "Products/Lumio/batch/settings/BatchVignette.h"

#include <cstring>

namespace batch_vignette_mixer_pages_test
{
using namespace pagestest;
using Vignette = CDialogBatchProcessVignette;
using Mixer = CDialogBatchChannelMixer;

// Opens two batch wizard pages in a running wizard, works their controls and compares what they
// show and store with expected values. The wizard tests pass Run a list of steps: the first picks
// the page and waits, the second acts on it and copies what it sees into locals of the test. Most
// expectations run on those locals after Run has returned, so the locals start at values that
// would fail if a step left them untouched. The thumbnail rectangle is plain arithmetic and is
// tested without a wizard.
class AVignettePage : public PagesTest
{
};

// Walks the combo through the operations, noting the effect controls after each choice, then
// compares the notes with the page's own EffectOf table.
TEST_F(AVignettePage, showsEachOperationsEffectControlAndStartsItsSliderAtTheOperationsValue)
{
    CDirRefTable files = Entries({CameraJpeg()});
    // A copy of what the page showed for one operation; the next choice changes the same controls,
    // so nothing can be read back later.
    struct Seen
    {
        int op;
        bool slider, picker, label;
        int position;
        std::string caption;
    };
    std::vector<Seen> seen;
    ASSERT_TRUE(Run(files, {[&] {
                                Choose(kBatchVignette);
                                return Settled();
                            },
                            [&] {
                                Vignette& page = PageOf<Vignette>(kBatchVignette);
                                for (int op = 0; op < Vignette::kOperationCount; ++op)
                                {
                                    page.OperationCombo().SetCurSel(op);
                                    // Setting a combo's selection from code sends no
                                    // CBN_SELCHANGE, so the notification is sent by hand: control
                                    // id in the low word, code in the high word, the combo's
                                    // handle in lParam. Without it the page would not learn of the
                                    // new operation.
                                    page.SendMessage(WM_COMMAND, MAKEWPARAM(Vignette::kOperation, CBN_SELCHANGE),
                                                     reinterpret_cast<LPARAM>(page.OperationCombo().GetSafeHwnd()));
                                    seen.push_back({op, Shown(page, Vignette::kEffectSlider),
                                                    Shown(page, Vignette::kColorPicker),
                                                    Shown(page, Vignette::kEffectLabel),
                                                    page.Slider(Vignette::kEffectSlider).GetPos(),
                                                    page.Slider(Vignette::kEffectSlider).GetCaption().ToUtf8()});
                                    if (op == 3)
                                        SaveLook("batch-page-vignette.png");
                                }
                                return Settled();
                            }}));
    // Pins the number of operations and stops the test if the loop fell short, which also keeps
    // the fixed indexes 2 and 11 below within the vector.
    ASSERT_EQ(seen.size(), 14u);
    for (const Seen& s : seen)
    {
        // A caption of 0 in the table marks an operation without an effect slider.
        const Vignette::Effect e = Vignette::EffectOf(s.op);
        EXPECT_EQ(s.slider, e.caption != 0) << s.op;
        EXPECT_EQ(s.picker, s.op == 0) << s.op;
        // The label hides for operations 1, 4 and 8 only; operation 0 keeps it beside the colour
        // picker.
        EXPECT_EQ(s.label, s.op != 1 && s.op != 4 && s.op != 8) << s.op;
        if (e.caption)
        {
            EXPECT_EQ(s.position, e.start) << s.op;
            EXPECT_EQ(s.caption, TextOf(e.caption)) << s.op;
        }
    }
    // The loop above takes its expected starts from the page's own table, so a wrong entry there
    // would pass; these literals pin two of them independently.
    EXPECT_EQ(seen[2].position, 10);  // blur
    EXPECT_EQ(seen[11].position, 180); // old
}

// Clouds keep 150 minus the slider; every store raises the preview flag that
// lets the filter draw the outline on the preview.
TEST_F(AVignettePage, invertsTheCloudsStrengthAndRaisesThePreviewFlagAtEveryStore)
{
    CDirRefTable files = Entries({CameraJpeg()});
    // The flag's expected value before the store is 0, so it starts at -1, which no passing run
    // leaves behind.
    int shownAtLoad = 0, storedBack = 0, flagAfterStore = 0, flagBefore = -1;
    CBatchVignette stored;
    ASSERT_TRUE(Run(files, {[&] {
                                // The profile is filled before Choose, so that the page finds
                                // these values when it loads.
                                CBatchVignette& v = Profile().m_vignette;
                                v.SetOperation(3);
                                // Shown as 150 - 100 = 50 and stored as 150 - 50 = 100. A value of
                                // 75 would be its own inverse and could not reveal a missing
                                // inversion.
                                v.SetSetting(100);
                                // This and the roundness below differ from the 500 and 1 that a
                                // reset gives, so defaults cannot pass for carried values.
                                v.SetHorizontal(300);
                                v.SetRound(0);
                                // Three different values, so that swapped colour channels would
                                // show.
                                v.SetRed(10), v.SetGreen(20), v.SetBlue(30);
                                v.SetShowOutline(1);
                                Choose(kBatchVignette);
                                return Settled();
                            },
                            [&] {
                                Vignette& page = PageOf<Vignette>(kBatchVignette);
                                shownAtLoad = page.Slider(Vignette::kEffectSlider).GetPos();
                                // A fresh object rather than the profile's: the values checked
                                // below can have come only through the page's controls.
                                CBatchVignette target;
                                flagBefore = target.IsSetByDialog();
                                page.StoreSettings(&target);
                                storedBack = target.GetSetting();
                                flagAfterStore = target.IsSetByDialog();
                                stored = target;
                                EXPECT_EQ(target.GetHorizontal(), 300);
                                EXPECT_EQ(target.GetRound(), 0);
                                EXPECT_EQ(target.GetOperation(), 3);
                                EXPECT_EQ(target.GetRed(), 10);
                                EXPECT_EQ(target.GetGreen(), 20);
                                EXPECT_EQ(target.GetBlue(), 30);
                                EXPECT_EQ(target.GetShowOutline(), 1);
                                EXPECT_TRUE(ButtonChecked(page, Vignette::kNotRound));
                                return true;
                            }}));
    EXPECT_EQ(shownAtLoad, 50);
    EXPECT_EQ(storedBack, 100);
    EXPECT_EQ(flagBefore, 0);
    EXPECT_EQ(flagAfterStore, 1);
}

TEST_F(AVignettePage, resetRestoresTheStartAndKeepsTheOperationOff)
{
    CDirRefTable files = Entries({CameraJpeg()});
    bool asked = false;
    CBatchVignette after;
    ASSERT_TRUE(Run(files, {[&] {
                                Profile().m_vignette.SetOperation(11);
                                // Far from the start value of 216, so that the reset has something
                                // to undo.
                                Profile().m_vignette.SetClear(700);
                                Choose(kBatchVignette);
                                return Settled();
                            },
                            [&] {
                                Vignette& page = PageOf<Vignette>(kBatchVignette);
                                asked = AsksPreview([&] { Clicked(page, Vignette::kReset); });
                                // The profile is read only once the preview has settled; if it
                                // does not settle, the step reports failure instead of copying
                                // settings too early.
                                if (!Settled())
                                    return false;
                                after = Profile().m_vignette;
                                return true;
                            }}));
    EXPECT_TRUE(asked);
    // A reset puts the operation back to its first entry and also leaves the vignette switched
    // off.
    EXPECT_EQ(after.IsActivated(), 0);
    EXPECT_EQ(after.GetOperation(), 0);
    EXPECT_EQ(after.GetClear(), 216);
    EXPECT_EQ(after.GetHorizontal(), 500);
    EXPECT_EQ(after.GetTransition(), 200);
    EXPECT_EQ(after.GetRound(), 1);
}

class AChannelMixerPage : public PagesTest
{
protected:
    // Pixels of two 24-bit pictures alike.
    static bool SamePixels(const CDIBPtr& a, const CDIBPtr& b)
    {
        // Must come before the row comparison, which uses a's width and height to read both
        // pictures. A null picture equals nothing, not even another null.
        if (a.IsNull() || b.IsNull() || a->GetWidth() != b->GetWidth() || a->GetHeight() != b->GetHeight())
            return false;
        // Compares width * 3 bytes a row and leaves out the padding that rounds rows up to four
        // bytes: at 205 pixels that is 615 bytes of a 616-byte row.
        for (int y = 0; y < a->GetHeight(); ++y)
            if (std::memcmp(a->GetScanLine(y), b->GetScanLine(y), static_cast<size_t>(a->GetWidth()) * 3) != 0)
                return false;
        return true;
    }
    // Sends the slider's hover message straight to the page, with the slider's handle and the
    // channel id. SendMessage returns after the page has handled it, so callers can read the
    // result at once.
    static void Hover(Mixer& page, int slider, int id)
    {
        page.SendMessage(kFancySliderHover, reinterpret_cast<WPARAM>(page.Slider(slider).GetSafeHwnd()), id);
    }
};

TEST_F(AChannelMixerPage, showsTheHoveredChannelsThumbnailOnceAndItsLabel)
{
    CDirRefTable files = Entries({CameraJpeg()});
    int shownFirst = -1, shownAgain = -1;
    std::string label;
    bool thumbsAreChannels = false, sameAfterSecondHover = false;
    ASSERT_TRUE(Run(files, {[&] {
                                Choose(kBatchChannelMixer);
                                // The main page hands the page its picture after the render.
                                return Until([&] {
                                    // A settled preview alone is not enough: the thumbnail stays
                                    // null until the page has been given its picture.
                                    return Page().IsPreviewSettled() &&
                                           !PageOf<Mixer>(kBatchChannelMixer).GetThumbnail(Mixer::kGreen).IsNull();
                                });
                            },
                            [&] {
                                Mixer& page = PageOf<Mixer>(kBatchChannelMixer);
                                Hover(page, Mixer::kGreenSlider, Mixer::kGreen);
                                shownFirst = page.GetShownChannel();
                                label = ItemText(page, Mixer::kChannelLabel);
                                SaveLook("batch-page-channel-mixer.png");
                                // A marker in the label: a second hover over the same channel that
                                // wrote the label again would wipe it out.
                                page.SetDlgItemText(Mixer::kChannelLabel, u"unchanged");
                                Hover(page, Mixer::kGreenSlider, Mixer::kGreen);
                                shownAgain = page.GetShownChannel();
                                sameAfterSecondHover = ItemText(page, Mixer::kChannelLabel) == "unchanged";
                                // Each thumbnail is the resized input through one channel.
                                const CDIBPtr green = page.GetThumbnail(Mixer::kGreen);
                                // Right and bottom are exclusive, so the plain differences are the
                                // thumbnail's width and height.
                                const RECT r = page.GetThumbnailRect();
                                thumbsAreChannels = !green.IsNull() && green->GetWidth() == r.right - r.left &&
                                                    green->GetHeight() == r.bottom - r.top;
                                return true;
                            }}));
    EXPECT_EQ(shownFirst, Mixer::kGreen);
    EXPECT_EQ(label, TextOf(Mixer::kTextGreenChannel));
    EXPECT_EQ(shownAgain, Mixer::kGreen);
    EXPECT_TRUE(sameAfterSecondHover);
    EXPECT_TRUE(thumbsAreChannels);
}

// While the page fills its sliders (the ready flag clear) a move writes
// nothing and asks nothing; a load leaves the mixed ramp until the next move,
// and the ramp is the channel mixer filter run on the hue ramp.
TEST_F(AChannelMixerPage, writesOnlyWhenReadyAndMixesTheRampWithTheFilter)
{
    CDirRefTable files = Entries({CameraJpeg()});
    // Each flag starts at the answer that fails, quietAsked therefore at true.
    bool quietAsked = true, rampIsHues = false, mixedAfterLoadUnchanged = false, mixedIsFilter = false;
    int redWhileQuiet = -1, redAfterMove = -1;
    ASSERT_TRUE(Run(files, {[&] {
                                Choose(kBatchChannelMixer);
                                return Settled();
                            },
                            [&] {
                                Mixer& page = PageOf<Mixer>(kBatchChannelMixer);
                                const CDIBPtr ramp = page.GetRampImage();
                                // Ends the step without failing the run; the flags still hold
                                // their failing values, so the expectations after it report the
                                // absent ramp.
                                if (ramp.IsNull())
                                    return true;
                                // Column i: hue i / width at saturation 1 and lightness 0.5.
                                rampIsHues = true;
                                // First column, one third and last column: at a width of 300,
                                // columns 0, 100 and 299 with hues 0, 1/3 and 0.997, which are
                                // red, green and almost red again.
                                for (int x : {0, ramp->GetWidth() / 3, ramp->GetWidth() - 1})
                                {
                                    BYTE r = 0, g = 0, b = 0;
                                    IP_HSLToRGB(static_cast<double>(x) / ramp->GetWidth(), 1.0, 0.5, &r, &g, &b);
                                    // 24-bit pixels lie as blue, green, red, hence p[0] is
                                    // compared with b and p[2] with r.
                                    const BYTE* p = ramp->GetScanLine(ramp->GetHeight() / 2) + x * 3;
                                    rampIsHues = rampIsHues && p[0] == b && p[1] == g && p[2] == r;
                                }
                                page.SetReady(0);
                                // The move to 80 must neither ask for a preview nor reach the
                                // profile, where red has to stay at its default.
                                quietAsked = AsksPreview([&] { SliderMoved(page, page.Slider(Mixer::kRedSlider), 80); });
                                redWhileQuiet = Profile().m_channelMixer.GetRed();
                                page.SetReady(1);
                                const CDIBPtr before = page.GetMixedImage();
                                CBatchChannelMixer loaded;
                                loaded.SetRed(0), loaded.SetGreen(100), loaded.SetBlue(0), loaded.SetBrightness(-20);
                                page.LoadSettings(&loaded, /*noPreview=*/TRUE);
                                // Compares the image objects, not their pixels: a ramp mixed anew
                                // during the load would fail here even if it looked the same.
                                mixedAfterLoadUnchanged = page.GetMixedImage().GetDIB() == before.GetDIB();
                                // Moving one slider stores the others too: red becomes 0 in the
                                // profile although only blue was moved, because the load had set
                                // the red slider.
                                SliderMoved(page, page.Slider(Mixer::kBlueSlider), 40);
                                redAfterMove = Profile().m_channelMixer.GetRed();
                                CChannelMixer mixer;
                                CChannelMixerParams params;
                                // The loaded settings with blue replaced by the slider's 40. The
                                // filter runs on the pure hue ramp, so a page that mixed an
                                // already mixed ramp would differ.
                                params.red = 0, params.green = 100, params.blue = 40, params.brightness = -20;
                                mixedIsFilter = SamePixels(page.GetMixedImage(), mixer.Run(ramp, params));
                                return Settled();
                            }}));
    EXPECT_TRUE(rampIsHues);
    EXPECT_FALSE(quietAsked);
    EXPECT_EQ(redWhileQuiet, CBatchChannelMixer::kDefaultRed);
    EXPECT_TRUE(mixedAfterLoadUnchanged);
    EXPECT_EQ(redAfterMove, 0);
    EXPECT_TRUE(mixedIsFilter);
}

TEST(AThumbnailRect, fitsThePictureIntoTheLabelAboveItsBottom)
{
    // The left edge is 100 rather than 0, so a result that ignored the label's position would
    // fail. The picture is centred on x = 155 and its bottom stays at 120, five pixels above the
    // label's: 200 x 100 shrinks to 100 x 50 with its top at 120 - 50 = 70, and 100 x 200 to 50 x
    // 100 from 155 - 25 = 130 to 180.
    const RECT label{100, 0, 210, 125}; // 110 x 125: 100 x 100 available
    struct Case
    {
        int w, h;
        RECT expected;
    };
    const Case cases[] = {
        {200, 100, {105, 70, 205, 120}}, // wide: the width, half as high
        {100, 200, {130, 20, 180, 120}}, // tall: the height, half as wide
        {100, 100, {105, 20, 205, 120}}, // square
    };
    for (const Case& c : cases)
    {
        const RECT r = Mixer::ThumbnailRect(c.w, c.h, label);
        EXPECT_EQ(r.left, c.expected.left) << c.w << "x" << c.h;
        EXPECT_EQ(r.top, c.expected.top) << c.w << "x" << c.h;
        EXPECT_EQ(r.right, c.expected.right) << c.w << "x" << c.h;
        EXPECT_EQ(r.bottom, c.expected.bottom) << c.w << "x" << c.h;
    }
}
} // namespace batch_vignette_mixer_pages_test
