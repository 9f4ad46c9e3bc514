// Every display and transition played on the OpenGL back end (Xvfb's GLX,
// Mesa's llvmpipe) beside the software rasterizer: each frame, from the
// first to the last, within 2 levels of the software one (1024 x 768, real
// photographs with captions).
#include "PlayerTestSupport.h"

#include "Products/Lumio/slideshow/player/ImageTransition.h"
#include "Products/Lumio/slideshow/player/ModeTransitions.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace opengl_frames_test {

using namespace player_test;

namespace
{
constexpr double kDuration = 1.0;  // seconds
constexpr double kFrame = 0.1;     // seconds a frame
// Frame i stands at i x 0.1 s: frame 10 falls on the full duration of 1.0 s and frame 11 at 1.1 s,
// so the finished state is compared as well.
constexpr int kFrames = 12;        // t = 0, then 11 frames: past the end
constexpr int kMostLevels = 2;

struct Picture
{
    std::string path;
    int effect;
    int tag;
    std::u16string header, footer, caption;
};

// Five slides for the displays (four cells, a collage of four and one more),
// two for the transitions.
const std::vector<Picture> kDisplaySlides = {
    {kFlower, kEffectNone, 1, u"Flower", u"", u"One"},
    {kPortrait, kEffectNone, 2, u"Portrait", u"", u"Two"},
    {kSmall, kEffectNone, 3, u"Small", u"", u"Three"},
    {kGoexif + "has-lens-info.jpg", kEffectNone, 4, u"", u"goexif", u""},
    {kFlower, kEffectChannelMixer, 1, u"Grey flower", u"", u""},
};
const std::vector<Picture> kTransitionSlides = {
    {kFlower, kEffectNone, 1, u"Flower", u"2268 x 1512", u"Slide 1"},
    {kPortrait, kEffectNone, 2, u"Portrait", u"3120 x 4208", u"Slide 2"},
};

// One animation to compare. It is given as a factory because Play runs twice for a case and each
// run needs a fresh animation. The slides are a pointer to one of the two constant lists above,
// which live as long as the program.
struct Case
{
    std::string name;
    std::function<std::unique_ptr<CImageAnimation>()> make;
    COLORREF background;
    const std::vector<Picture>* slides;
};

std::vector<Case> Cases()
{
    // Static because the lambdas name the array without capturing it and run after this function
    // has returned.
    static CCollageRecord records[4];
    // Each record is shifted from the one before by -0.2 and -0.1 in its first two values: (0.4,
    // 0.15), (0.2, 0.05), (0, -0.05), (-0.2, -0.15). The negative ones take the collage past the
    // zero edge.
    for (int i = 0; i < 4; ++i)
        records[i] = {0.4f - 0.2f * i, 0.15f - 0.1f * i, 0.7f, 0.55f, 0, 0};
    std::vector<Case> cases = {
        {"display 0, one picture", [] { return std::make_unique<CDisplayImage>(); }, RGB(0, 0, 0), &kDisplaySlides},
        {"display 1, pan and zoom",
         [] {
             auto p = std::make_unique<CPanAndZoomDisplay>();
             // The vertical figure stands before the horizontal one: the first four values are the
             // whole 1024 x 768 screen, the last four a part of it 460 high and 610 wide.
             p->SetPanZoomRects(0, 0, 768, 1024, 100, 150, 560, 760);
             return p;
         },
         RGB(0, 0, 0), &kDisplaySlides},
        {"display 2, two pictures",
         [] {
             auto m = std::make_unique<CMultiImageDisplay>();
             m->SetCellCount(2);
             m->SetShownCount(2);
             return m;
         },
         RGB(30, 30, 30), &kDisplaySlides},
        {"display 3, four pictures",
         [] {
             auto m = std::make_unique<CMultiImageDisplay>();
             m->SetCellCount(4);
             m->SetShownCount(4);
             return m;
         },
         RGB(30, 30, 30), &kDisplaySlides},
        {"display 4, collage",
         [] {
             auto c = std::make_unique<CCollageDisplay>();
             c->SetPlacedCount(4);
             c->SetCollageParameters(records);
             return c;
         },
         RGB(255, 255, 255), &kDisplaySlides},
        {"mode 1, fade into pan and zoom",
         [] {
             auto t = std::make_unique<CFadePanAndZoomTransition>();
             D3DXMATRIX from, to;
             const D3DXVECTOR2 centre(0, 0), scaling(1.3f, 1.3f), move(-150, -100);
             // Scales by 1.3 about the origin and then moves, so a point (500, 400) goes to (650 -
             // 150, 520 - 100) = (500, 420). The animation goes from this matrix to the identity.
             D3DXMatrixTransformation2D(&from, &centre, 0, &scaling, nullptr, 0, &move);
             D3DXMatrixIdentity(&to);
             t->SetUsePanZoomMatrices(1);
             t->SetPanZoomMatrices(from, to);
             t->SetPanZoomRects(0, 0, 768, 1024, 40, 60, 700, 940);
             return t;
         },
         RGB(0, 0, 0), &kDisplaySlides},
        {"mode 2, two pictures", [] { return std::make_unique<CMultiImageTransition>(2, 2); }, RGB(30, 30, 30),
         &kDisplaySlides},
        {"mode 3, four pictures", [] { return std::make_unique<CMultiImageTransition>(2, 4); }, RGB(30, 30, 30),
         &kDisplaySlides},
        {"mode 4, collage counter 1",
         [] {
             auto t = std::make_unique<CCollageTransition>(1);
             t->SetCollageParameters(records);
             return t;
         },
         RGB(255, 255, 255), &kDisplaySlides},
        {"mode 4, collage counter 4",
         [] {
             auto t = std::make_unique<CCollageTransition>(4);
             t->SetCollageParameters(records);
             return t;
         },
         RGB(255, 255, 255), &kDisplaySlides},
    };
    // Both end ids are included. The id is captured by value, since the loop variable is gone when
    // the factory runs, and the unique_ptr takes over the pointer that CreateTransition returns.
    for (int id = kTransitionFade; id <= kTransitionCube; ++id)
        cases.push_back({"transition " + std::to_string(id),
                         [id] { return std::unique_ptr<CImageAnimation>(CreateTransition(id)); }, RGB(0, 0, 0),
                         &kTransitionSlides});
    return cases;
}

} // namespace

class TheOpenGlFrames : public PlayerFixture
{
protected:
    static void SetUpTestSuite()
    {
        // Named in DISPLAY before anything of the program's may open the
        // platform's X connection; kept to the end of the process, whose
        // OpenGL context holds the connection.
        server = std::make_unique<present_test::OwnXServer>();
        PlayerFixture::SetUpTestSuite();
    }
    // The back end is a setting of the whole process, so suites that run later find the software
    // one again.
    static void TearDownTestSuite() { present::test::SetBackend(present::Backend::Software); }

    // No screen is made here; Play makes one for each case and back end.
    void SetUp() override { ASSERT_FALSE(server->Display().empty()) << "Xvfb did not start"; }

    // A slide's picture as the slide decodes it for the screen, once.
    CDIBPtr Decoded(const Picture& p)
    {
        // Keyed by path and effect, since the same flower is used plain and through the channel
        // mixer. Both back ends get the same decoded picture, so a difference between frames comes
        // from the drawing. A failed decode leaves the entry null and is tried again at the next
        // call.
        static std::map<std::pair<std::string, int>, CDIBPtr> decoded;
        auto& picture = decoded[{p.path, p.effect}];
        if (picture.IsNull())
        {
            CD3DSlideShowItem slide(W(p.path), 1);
            picture = slide.GetPicture(RECT{0, 0, width, height}, p.effect);
            EXPECT_FALSE(picture.IsNull()) << p.path;
        }
        return picture;
    }

    // The frames of one case on a device of `backend`.
    std::vector<present::test::Frame> Play(const Case& c, present::Backend backend)
    {
        // The back end is chosen when the device is made, so it is set just around MakeScreen and
        // put back at once.
        present::test::SetBackend(backend);
        MakeScreen(1024, 768);
        present::test::SetBackend(present::Backend::Software);
        std::vector<present::test::Frame> frames;
        // Without this check a device that had quietly stayed on the software back end would be
        // compared with itself and pass.
        EXPECT_EQ(present::test::DrawsWithOpenGl(device), backend == present::Backend::OpenGL)
            << "no OpenGL context on " << server->Display();
        header = CaptionStyle(28, RGB(255, 255, 255), RGB(40, 40, 120), kCaptionCentred, 1);
        footer = CaptionStyle(20, RGB(255, 255, 0), RGB(0, 0, 0), kCaptionRight, 0);
        caption = CaptionStyle(20, RGB(0, 0, 0), RGB(255, 255, 255), kCaptionLeft, 1);
        for (const Picture& p : *c.slides)
            AddEntry(MakeSlideTexture(device, Decoded(p)), p.tag, p.header, p.footer, p.caption);
        {
            // The block ends the animation before the cache and the device it draws with are
            // released below.
            std::unique_ptr<CImageAnimation> a = c.make();
            Configure(*a, kDuration, c.background);
            a->SetSlides(cache, 0);
            // The cast gives null for the other animations. Blinds lacking their mask on both back
            // ends could still match each other, so the mask is checked by itself.
            if (auto* blinds = dynamic_cast<CVenetianBlindsTransition*>(a.get()))
                EXPECT_TRUE(blinds->HasMask()) << "the blinds' mask";
            for (int i = 0; i < kFrames; ++i)
            {
                // Render takes the time since the last frame, not the time since the start: 0
                // once, then 0.1 s each.
                a->Render(i == 0 ? 0 : kFrame);
                frames.push_back(Presented());
            }
        }
        // Called by hand because one test makes many screens. The slides' textures go before the
        // device, and the device before the window. The test framework calls TearDown once more
        // after the test, when these members are already empty.
        TearDown();
        cache.clear();
        device = nullptr;
        d3d = nullptr;
        window = nullptr;
        return frames;
    }

    static std::unique_ptr<present_test::OwnXServer> server;
};
std::unique_ptr<present_test::OwnXServer> TheOpenGlFrames::server;

TEST_F(TheOpenGlFrames, ofEveryDisplayAndTransitionAreWithinTwoLevelsOfTheSoftwareOnes)
{
    for (const Case& c : Cases())
    {
        SCOPED_TRACE(c.name);
        const std::vector<present::test::Frame> software = Play(c, present::Backend::Software);
        const std::vector<present::test::Frame> opengl = Play(c, present::Backend::OpenGL);
        ASSERT_EQ(software.size(), static_cast<size_t>(kFrames));
        ASSERT_EQ(opengl.size(), software.size());
        int worst = 0;
        for (size_t i = 0; i < software.size(); ++i)
        {
            const present_test::FrameDifference d = present_test::CompareFrames(software[i], opengl[i]);
            // A value of -1 would pass the upper limit in the next check, so it is ruled out
            // separately.
            EXPECT_NE(d.levels, -1) << "frame " << i;
            EXPECT_LE(d.levels, kMostLevels) << "frame " << i << " at " << d.x << ", " << d.y << "; "
                                             << d.pixelsOverTwo << " pixels over 2";
            // Only the first frame over the limit is saved for a case: with differences of 1, 3
            // and 5 the pair at 3 is written, and at 5 the worst is already 3.
            if (d.levels > kMostLevels && worst <= kMostLevels)
            {
                std::string name = "opengl-" + c.name + "-" + std::to_string(i);
                // Spaces become hyphens and commas are dropped, so frame 3 of the first case is
                // saved under opengl-display-0-one-picture-3.
                std::replace(name.begin(), name.end(), ' ', '-');
                name.erase(std::remove(name.begin(), name.end(), ','), name.end());
                Save(software[i], name + "-software");
                Save(opengl[i], name + "-opengl");
            }
            worst = std::max(worst, d.levels);
        }
        // Each draws pictures, not only its background.
        const present::test::Frame& half = software.front();
        // The frame's pixels are 0xAARRGGBB and a COLORREF has red in its low byte, so the colour
        // is rebuilt with full alpha: RGB(30, 30, 30) becomes 0xFF1E1E1E.
        const std::uint32_t background =
            D3DCOLOR_XRGB(GetRValue(c.background), GetGValue(c.background), GetBValue(c.background));
        int drawn = 0;
        // Every 53rd pixel is looked at, and the columns shift from row to row because 53 does not
        // divide 1024. Of the 14839 samples in 786432 pixels more than 1483, a tenth, must differ
        // from the background.
        for (size_t i = 0; i < half.argb.size(); i += 53)
            drawn += half.argb[i] != background;
        EXPECT_GT(drawn, static_cast<int>(half.argb.size() / 53 / 10));
    }
}

} // namespace opengl_frames_test
