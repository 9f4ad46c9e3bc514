// The Direct3D slides: choosing transitions, audio-group links, the
// picture with each effect on a camera JPEG, the decode hint, the audio
// annotation found inside a picture or beside its real file, and the
// volume conversion.
#include "PlayerTestSupport.h"

#include "Common/imaging/DIB.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/tests/TempFolder.h"

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

namespace slide_test {

using namespace player_test;

namespace
{
// Reads in binary so that sound bytes compare exactly. A file that cannot be opened gives an empty
// string, which then fails the comparison with the expected sound.
std::string Contents(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

bool Exists(const std::u16string& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// "LTSA", width, height, the sound's length and the sound: the items' test codec's pictures.
std::string AnnotatedPicture(uint32_t width, uint32_t height, const std::string& sound)
{
    // The numbers follow the tag as four bytes each, lowest byte first, whatever the machine's own
    // order: a width of 6 becomes 06 00 00 00. The sound therefore starts at byte 16.
    std::string bytes = "LTSA";
    for (uint32_t v : {width, height, uint32_t(sound.size())})
        for (int i = 0; i < 4; ++i)
            bytes.push_back(char((v >> (8 * i)) & 0xff));
    return bytes + sound;
}

struct Pixel
{
    int r, g, b;
};
// Takes y from the top, while the rows lie bottom-up in memory: in a picture 4 high, y = 0 reads
// row 3. It steps 3 bytes a pixel, blue first, so it fits 24-bit pictures only, and x and y must
// lie inside the picture.
Pixel At(const CDIBPtr& dib, int x, int y)
{
    const BYTE* p = dib->GetBits() + static_cast<size_t>(dib->GetHeight() - 1 - y) * dib->GetStride() + x * 3;
    return {p[2], p[1], p[0]};
}
} // namespace

TEST(ASlide, choosesItsTransitionsByTheTable)
{
    struct Case
    {
        std::vector<unsigned> transitions;
        int start;
        int expectedPosition; // after SetTransitions
    };
    // None: -1 from both.
    {
        CD3DSlideShowItem slide(u"/nowhere.jpg", 1);
        EXPECT_EQ(slide.NextTransition(), -1);
        EXPECT_EQ(slide.CurrentTransition(), -1);
        slide.SetTransitions({}, 0);
        EXPECT_EQ(slide.NextTransition(), -1);
    }
    // One: always that one.
    {
        CD3DSlideShowItem slide(u"/nowhere.jpg", 1);
        slide.SetTransition(5);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(slide.NextTransition(), 5);
            EXPECT_EQ(slide.CurrentTransition(), 5);
        }
    }
    // Two: a random first pick, then they alternate.
    std::set<int> firsts;
    // If both picks are equally likely, 40 rounds all starting with the same one happen about once
    // in 2^39 runs, so the check on the set after the loop does not fail by chance.
    for (int round = 0; round < 40; ++round)
    {
        CD3DSlideShowItem slide(u"/nowhere.jpg", 1);
        slide.SetTransitions({3, 7}, -1);
        EXPECT_EQ(slide.TransitionPosition(), -1);
        const int first = slide.NextTransition();
        firsts.insert(first);
        EXPECT_EQ(slide.CurrentTransition(), first);
        // With only two in the list, the second pick has to be the other one and the third the
        // first again; this holds whichever came first.
        const int second = slide.NextTransition();
        EXPECT_NE(second, first);
        EXPECT_EQ(slide.NextTransition(), first);
    }
    EXPECT_EQ(firsts, (std::set<int>{3, 7})) << "the first pick is random";
    // A start equal to the length: none chosen yet; a start inside: moves on from it.
    for (const Case c : {Case{{3, 7, 9}, 3, -1}, Case{{3, 7, 9}, 1, 1}, Case{{3, 7, 9}, -5, -1}})
    {
        CD3DSlideShowItem slide(u"/nowhere.jpg", 1);
        // The start is an index into the list. 1 is kept, while 3 (one past the last) and -5 both
        // end as -1, no position.
        slide.SetTransitions(c.transitions, c.start);
        EXPECT_EQ(slide.TransitionPosition(), c.expectedPosition) << c.start;
        // Position 1 stands on 7, so the next is 9 at index 2. The cases without a position have
        // no fixed next value to check.
        if (c.expectedPosition == 1)
            EXPECT_EQ(slide.NextTransition(), 9);
    }
}

TEST(ASlide, answersItsGroupQuestionsFromTheLinksTheShowGave)
{
    LoadProgram();
    // The group leaves out slide 3, so a link must hold a slide's index and not merely the
    // neighbouring number: from 2 the next is 4.
    const unsigned short group[3] = {1, 2, 4};
    const unsigned short single[1] = {5};
    // Slides of a group by their links: head, previous, next; the tail points to itself.
    struct Case
    {
        int index;
        int head, previous, next;
        bool inGroup, isHead, isTail;
    };
    // Ends of a group link to themselves: head 1 has previous 1, and tail 4 has next 4. A group of
    // one is head and tail at once, so slide 5 holds 5 in all three links. Slides 0 and 3 belong
    // to no group and hold -1.
    const Case cases[] = {{0, -1, -1, -1, false, false, false}, {1, 1, 1, 2, true, true, false},
                          {2, 1, 1, 4, true, false, false},     {4, 1, 2, 4, true, false, true},
                          {5, 5, 5, 5, true, true, true},       {3, -1, -1, -1, false, false, false}};
    // The show owns its slides; the test keeps pointers to read them.
    CD3DSlideShowItem* slides[6];
    {
        // Every read of the slide pointers has to stay inside this block, because the show that
        // owns them ends with it.
        CD3DSlideShow other;
        for (auto*& s : slides)
        {
            s = new CD3DSlideShowItem(u"/nowhere.jpg", 1);
            other.AddItem(s);
        }
        other.LinkAudioGroup(3, group);
        other.LinkAudioGroup(1, single);
        for (const Case& c : cases)
        {
            CD3DSlideShowItem* s = slides[c.index];
            EXPECT_EQ(s->GetGroupHead(), c.head) << c.index;
            EXPECT_EQ(s->GetPrevious(), c.previous) << c.index;
            EXPECT_EQ(s->GetNext(), c.next) << c.index;
            EXPECT_EQ(s->IsInGroup() != 0, c.inGroup) << c.index;
            EXPECT_EQ(s->IsGroupHead() != 0, c.isHead) << c.index;
            EXPECT_EQ(s->IsGroupTail() != 0, c.isTail) << c.index;
        }
    }
}

TEST(ASlide, appliesEachPictureEffectToACameraJpeg)
{
    LoadProgram();
    const std::u16string path = W(kGoexif + "has-lens-info.jpg");
    const RECT box{0, 0, 1024, 768};
    CD3DSlideShowItem slide(path, 1);
    // The unchanged picture is the reference for size, colour and brightness in all the
    // comparisons below.
    const CDIBPtr plain = slide.GetPicture(box, kEffectNone);
    ASSERT_FALSE(plain.IsNull());
    EXPECT_EQ(plain->GetBitCount(), 24);
    const int w = plain->GetWidth(), h = plain->GetHeight();
    // Spread is the mean gap between a pixel's largest and smallest channel, a measure of colour
    // that is 0 for grey. Mean is the average brightness. A pixel of 200, 150, 100 adds 100 to the
    // spread and 150 to the mean.
    auto stats = [&](const CDIBPtr& dib, double& spread, double& mean) {
        spread = mean = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const Pixel p = At(dib, x, y);
                spread += std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b});
                mean += (p.r + p.g + p.b) / 3.0;
            }
        spread /= w * h;
        mean /= w * h;
    };
    double plainSpread = 0, plainMean = 0;
    stats(plain, plainSpread, plainMean);
    // A nearly grey picture would make the colour checks below say little, so the test stops here
    // without enough colour.
    ASSERT_GT(plainSpread, 5.0) << "a picture with colour in it";
    // Counts through the effect constants, so it relies on their being consecutive from the
    // channel mixer to the diffuse glow.
    for (int effect = kEffectChannelMixer; effect <= kEffectDiffuseGlow; ++effect)
    {
        SCOPED_TRACE(effect);
        const CDIBPtr changed = slide.GetPicture(box, effect);
        ASSERT_FALSE(changed.IsNull());
        // The size checks must stop the test, not just report: the loops below read the changed
        // picture with the plain one's width and height.
        ASSERT_EQ(changed->GetWidth(), w);
        ASSERT_EQ(changed->GetHeight(), h);
        double spread = 0, mean = 0;
        stats(changed, spread, mean);
        int differing = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const Pixel a = At(plain, x, y), b = At(changed, x, y);
                // Adds 1 for a pixel where at least one channel changed, however little.
                differing += a.r != b.r || a.g != b.g || a.b != b.b;
            }
        EXPECT_GT(differing, w * h / 4);
        switch (effect)
        {
        // Comparing with exactly 0.0 works here, since grey pixels each add 0 and the sum stays 0
        // after the division.
        case kEffectChannelMixer:
            // 30, 59, 11: every pixel grey.
            EXPECT_EQ(spread, 0.0);
            break;
        case kEffectSaturation: EXPECT_GT(spread, plainSpread); break;   // 20: more colourful
        case kEffectDiffuseGlow: EXPECT_GT(mean, plainMean); break;       // light bleeding out
        case kEffectColorize: EXPECT_NE(spread, plainSpread); break;      // one hue
        // The remaining effects are held only to the size and to changing more than a quarter of
        // the pixels.
        default: break;
        }
    }
    // A video slide gives no picture.
    slide.SetIsPicture(0);
    // The same slide and box gave a picture above, so the null comes from the flag alone.
    EXPECT_TRUE(slide.GetPicture(box, kEffectNone).IsNull());
}

TEST(ASlide, asksForDecodeModeFourWhenHintedWithoutDevelopSettings)
{
    LoadProgram();
    struct Case
    {
        int hint;
        std::u16string settings;
        int mode;
    };
    // The second and third cases differ only in the settings: with the hint set, non-empty
    // settings bring the mode back from 4 to 1.
    for (const Case& c : {Case{0, u"", 1}, Case{1, u"", 4}, Case{1, u"<x/>", 1}})
    {
        CD3DSlideShowItem slide(W(kGoexif + "f2-exif.jpg"), 1);
        slide.SetDecodeHint(c.hint);
        slide.SetDevelopSettings(c.settings);
        // The picture itself is dropped; the call is made so that the slide decodes and
        // LastDecodeMode has a mode to report.
        slide.GetPicture(RECT{0, 0, 640, 480}, kEffectNone);
        EXPECT_EQ(slide.LastDecodeMode(), c.mode) << c.hint;
    }
}

TEST(ASlide, writesAnEmbeddedAnnotationToOneAudioFileAndDeletesItWithTheSlide)
{
    LoadProgram();
    const std::string folder = lumiotest::MakeTempFolder("slide-audio");
    const std::string sound = "RIFF the picture's own sound";
    const std::string picture = folder + "/spoken.tsa";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // slide reads it.
    std::ofstream(picture, std::ios::binary) << AnnotatedPicture(6, 4, sound);
    // Declared outside the block so that the path is still known after the slide is gone.
    std::u16string audio;
    {
        CD3DSlideShowItem slide(W(picture), 1);
        // The index is set before the audio is asked for, because the slide's own group of one is
        // built from it: head, previous and next all become 3 below.
        slide.SetIndex(3);
        audio = slide.GetAudioFile();
        ASSERT_FALSE(audio.empty());
        const std::string name = win32::Utf16ToUtf8(audio);
        // Looks only at the part after the last slash, so a folder's name cannot satisfy the
        // check. Without a slash, npos + 1 wraps to 0 and the whole name is searched.
        EXPECT_NE(name.substr(name.find_last_of('/') + 1).find("Aud"), std::string::npos) << name;
        EXPECT_EQ(Contents(name), sound);
        EXPECT_EQ(slide.GetAudioFile(), audio) << "the same file a second time";
        // A group of one.
        EXPECT_EQ(slide.GetGroupHead(), 3);
        EXPECT_EQ(slide.GetPrevious(), 3);
        EXPECT_EQ(slide.GetNext(), 3);
    }
    EXPECT_FALSE(Exists(audio)) << "deleted with the slide";
    lumiotest::RemoveFolder(folder);
}

TEST(ASlide, playsTheWavBesideItsRealFileAndLeavesIt)
{
    LoadProgram();
    const std::string folder = lumiotest::MakeTempFolder("slide-wav");
    const std::string working = folder + "/working.jpg";
    const std::string real = folder + "/IMG_0001.jpg";
    // Both pictures hold the same bytes, so only their paths can decide which one has a sound.
    for (const std::string& p : {working, real})
        std::ofstream(p, std::ios::binary) << Contents(kGoexif + "f3-exif.jpg");
    const std::string wav = folder + "/IMG_0001.wav";
    // Needs ffmpeg on the path; it writes 0.3 seconds of a 440 Hz tone. The single quotes keep the
    // file's path one word for the shell.
    ASSERT_EQ(std::system(("ffmpeg -v error -f lavfi -i sine=frequency=440:duration=0.3 -y '" + wav + "'").c_str()), 0);
    {
        CD3DSlideShowItem slide(W(working), 1);
        slide.SetIndex(0);
        EXPECT_EQ(slide.GetAudioFile(), u"") << "no sound beside the working copy";
    }
    {
        CD3DSlideShowItem slide(W(working), 1);
        slide.SetIndex(2);
        // Set before the first GetAudioFile, on a new slide, so that no answer from the working
        // path is in play. The sound shares the real file's name: IMG_0001.jpg leads to
        // IMG_0001.wav.
        slide.SetRealPath(W(real));
        EXPECT_EQ(slide.GetAudioFile(), W(wav));
        EXPECT_TRUE(slide.IsInGroup());
        // OpenGroupAudio works on the file given here, so this has to come first.
        slide.SetGroupAudio(slide.GetAudioFile(), 0);
        ASSERT_TRUE(slide.OpenGroupAudio());
        EXPECT_TRUE(slide.OpenGroupAudio()) << "prepared once";
    }
    // Checked after the slide's block has ended, as for the embedded sound; there the slide wrote
    // the file itself and removed it, here it only used one it found.
    EXPECT_TRUE(Exists(W(wav))) << "the file beside the picture stays";
    lumiotest::RemoveFolder(folder);
}

TEST(AVolume, becomesHundredthsOfADecibelByTheLogarithmicRule)
{
    struct Case
    {
        unsigned volume;
        long decibels;
    };
    // The expected values fit 1999 x log10(volume / 100) cut towards zero: 50 gives -601.8 and so
    // -601, 10 gives -1999 and 1 gives -3998. Zero has no logarithm and gets the fixed value
    // -9999.
    for (const Case c : {Case{100, 0}, Case{50, -601}, Case{10, -1999}, Case{1, -3998}, Case{0, -9999}})
        EXPECT_EQ(VolumeToDecibels(c.volume), c.decibels) << c.volume;
}

} // namespace slide_test
