// The composition of a frame from a theme of known pixels and solid
// pictures: the picture area, the fit, the skin rule, the button blend, the
// fade and the slide, and the premultiplied output, exact at chosen pixels.

#include "VitrineTestSupport.h"

namespace drawing_test {

using namespace vitrinetest;

namespace
{
constexpr int kW = 100, kH = 80;
constexpr DWORD kPicture = 0xFF112233;
constexpr DWORD kOther = 0xFF0000FF;
constexpr DWORD kWhite = 0xFFFFFFFF;

// Corners 10 x 8: top-left half-transparent red (offsets 2, 1), top-right
// opaque blue, bottom-left fully transparent, bottom-right opaque green
// (offsets 3, 2); edges opaque grey at the sides and a faint white above and
// below; shadow shift (2, -1). The picture area is (8, 7) to (94, 75).
STYLERES KnownTheme()
{
    STYLERES style;
    style.name = u"Known";
    FRAMERES& f = style.frame;
    f.topLeft = Solid(10, 8, 0x80FF0000);
    f.topLeftX = 2;
    f.topLeftY = 1;
    f.topRight = Solid(10, 8, 0xFF0000FF);
    f.bottomLeft = Solid(10, 8, 0x00000000);
    f.bottomRight = Solid(10, 8, 0xFF00FF00);
    f.bottomRightX = 3;
    f.bottomRightY = 2;
    f.left = Solid(4, 6, 0xFF808080);
    f.right = Solid(4, 6, 0xFF808080);
    f.top = Solid(6, 4, 0x40FFFFFF);
    f.bottom = Solid(6, 4, 0x40FFFFFF);
    f.shadowX = 2;
    f.shadowY = -1;
    return style;
}

std::string Hex(DWORD v)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08X", v);
    return text;
}

void Save(const FramePixels& pixels, const std::string& name)
{
    const std::string folder = std::string(LUMIO_BINARY_DIR) + "/test-artifacts/vitrine";
    fs::create_directories(folder);
    // Shown over a grey checker board so that the transparent parts show.
    win::test::Image image;
    image.width = pixels.width;
    image.height = pixels.height;
    for (int y = 0; y < pixels.height; ++y)
    {
        for (int x = 0; x < pixels.width; ++x)
        {
            const DWORD p = pixels.At(x, y);
            const DWORD a = p >> 24;
            const DWORD back = ((x / 8 + y / 8) % 2) ? 0xC0 : 0x80;
            DWORD out = 0;
            for (int shift : {0, 8, 16})
                out |= (((p >> shift) & 0xFF) + back * (255 - a) / 255) << shift;
            image.argb.push_back(out);
        }
    }
    EXPECT_TRUE(win::test::SavePng(image, folder + "/" + name + ".png"));
}

class Drawing : public ::testing::Test
{
protected:
    void SetUp() override { PrepareProcess(); }
    FrameScene Scene(CDIBPtr current)
    {
        FrameScene scene;
        scene.width = kW;
        scene.height = kH;
        scene.style = &style;
        scene.current = std::move(current);
        return scene;
    }
    STYLERES style = KnownTheme();
};
} // namespace

TEST_F(Drawing, pictureAreaAndFit)
{
    const RECT area = GetPictureArea(style.frame, kW, kH);
    EXPECT_EQ(area.left, 8);
    EXPECT_EQ(area.top, 7);
    EXPECT_EQ(area.right, 94);
    EXPECT_EQ(area.bottom, 75);

    const RECT box{0, 0, 400, 300};
    struct Case
    {
        int w, h;
        RECT expected;
    } const cases[] = {
        {1024, 768, {0, 0, 400, 300}}, // 4:3 fills the area
        {800, 601, {0, 0, 399, 300}},  // 400 x 601 / 800 = 300: as high as the area, 300 x 800 / 601 = 399 wide
        {800, 500, {0, 25, 400, 275}}, // bars above and below
        {300, 400, {87, 0, 312, 300}}, // bars at the sides
        {0, 10, {0, 0, 400, 300}},
        {10, 0, {0, 0, 400, 300}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        const RECT r = FitPicture(box, c.w, c.h);
        EXPECT_EQ(r.left, c.expected.left);
        EXPECT_EQ(r.top, c.expected.top);
        EXPECT_EQ(r.right, c.expected.right);
        EXPECT_EQ(r.bottom, c.expected.bottom);
    }
    // In a wider area 800 x 601 gets bars where 1024 x 768 fills it.
    const RECT wide{0, 0, 860, 680};
    const RECT fitted = FitPicture(wide, 800, 601);
    EXPECT_EQ(fitted.top, 17);
    EXPECT_EQ(fitted.bottom, 663);
    EXPECT_EQ(FitPicture(wide, 1024, 768).top, 0);
}

TEST_F(Drawing, fadeAlphaByStep)
{
    const std::pair<int, int> table[] = {{-40, 249}, {-10, 230}, {-2, 128}, {-1, 0}, {0, -1},
                                         {1, 0},     {2, 128},   {10, 230}, {40, 249}};
    for (const auto& [step, alpha] : table)
        EXPECT_EQ(FadeAlpha(step), alpha) << step;
}

TEST_F(Drawing, theSkinRuleTheAreaAndThePremultipliedOutput)
{
    const FramePixels out = ComposeFrame(Scene(Solid(40, 30, kPicture)));
    ASSERT_EQ(out.width, kW);
    ASSERT_EQ(out.height, kH);
    Save(out, "frame-known-theme");
    struct Probe
    {
        int x, y;
        DWORD expected;
        const char* what;
    } const probes[] = {
        // The 4:3 picture fills the area, moved by the shadow shift: (10, 6) to (96, 74).
        {50, 40, kPicture, "the picture"},
        {10, 7, kPicture, "the picture's first pixel in the area"},
        {93, 73, kPicture, "the picture's last pixel in the area"},
        {8, 7, kWhite, "the area's colour where the shift leaves it"},
        {93, 74, kWhite, "the area's last pixel"},
        {9, 7, kWhite, "a corner never covers the area"},
        {0, 0, 0x80800000, "half-transparent red, premultiplied"},
        {99, 0, 0xFF0000FF, "opaque blue corner"},
        {0, 79, 0x00000000, "a transparent corner replaces what was there"},
        {99, 79, 0xFF00FF00, "green corner"},
        {1, 40, 0xFF808080, "left edge"},
        {98, 40, 0xFF808080, "right edge"},
        {50, 1, 0x40404040, "faint white above, premultiplied"},
        {50, 78, 0x40404040, "faint white below"},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(Hex(out.At(p.x, p.y)), Hex(p.expected)) << p.what << " at " << p.x << "," << p.y;
}

TEST_F(Drawing, barsOfAPictureThatIsNotFourThirdsShowTheAreaColour)
{
    // 800 x 601 in the 86 x 68 area: 64 lines high from line 9, moved up by one.
    const FramePixels out = ComposeFrame(Scene(Solid(800, 601, kPicture)));
    EXPECT_EQ(Hex(out.At(50, 7)), Hex(kWhite));
    EXPECT_EQ(Hex(out.At(50, 8)), Hex(kPicture));
    EXPECT_EQ(Hex(out.At(50, 71)), Hex(kPicture));
    EXPECT_EQ(Hex(out.At(50, 72)), Hex(kWhite));
    // Without a picture the area is its colour.
    FrameScene empty = Scene(CDIBPtr());
    empty.areaColour = 0x00336699;
    EXPECT_EQ(Hex(ComposeFrame(empty).At(50, 40)), Hex(0xFF336699));
}

TEST_F(Drawing, buttonsBlendByTheirAlphaAndTheFadeStrength)
{
    FrameScene scene = Scene(Solid(40, 30, kPicture));
    scene.buttons[BUTTON_PREVIOUS] = {Solid(10, 10, 0x80FFFFFF), POINT{20, 20}, true};
    scene.buttons[BUTTON_NEXT] = {Solid(10, 10, 0x00FFFFFF), POINT{40, 20}, true}; // alpha 0: no trace
    scene.buttons[BUTTON_CLOSE] = {Solid(10, 10, 0xFFFFFFFF), POINT{60, 20}, false}; // hidden
    // A button over the skin is hidden there.
    scene.buttons[BUTTON_PAUSE] = {Solid(10, 10, 0xFFFFFFFF), POINT{0, 30}, true};
    FramePixels out = ComposeFrame(scene);
    Save(out, "frame-known-theme-buttons");
    // u = 128: each channel (128 x 255 + 127 x picture) / 255.
    EXPECT_EQ(Hex(out.At(25, 25)), Hex(0xFF889099));
    EXPECT_EQ(Hex(out.At(45, 25)), Hex(kPicture));
    EXPECT_EQ(Hex(out.At(65, 25)), Hex(kPicture));
    EXPECT_EQ(Hex(out.At(1, 35)), Hex(0xFF808080));
    EXPECT_EQ(Hex(out.At(9, 35)), Hex(0xFFFFFFFF)) << "inside the area the button shows";

    // During the fade the strength scales the alpha: u = 128 x 155 / 255 = 77.
    scene.buttonStrength = 155;
    out = ComposeFrame(scene);
    EXPECT_EQ(Hex(out.At(25, 25)), Hex(0xFF586470));
}

TEST_F(Drawing, theFadeBetweenTwoPictures)
{
    FrameScene scene = Scene(Solid(40, 30, kPicture));
    scene.previous = Solid(40, 30, kOther);
    scene.inTransition = true;
    scene.transition = TRANSITION_FADE;
    // s < 0: the previous picture's place, smaller by the shadow shift and
    // moved by it: (12, 5) to (94, 75); alpha 230 over white at -10.
    scene.step = -10;
    FramePixels out = ComposeFrame(scene);
    Save(out, "frame-fade-minus-10");
    EXPECT_EQ(Hex(out.At(50, 40)), Hex(0xFF1919FF));
    EXPECT_EQ(Hex(out.At(11, 40)), Hex(kWhite));
    EXPECT_EQ(Hex(out.At(12, 40)), Hex(0xFF1919FF));
    // -1: gone; 0: only the area colour; 1: the incoming one not yet there.
    for (int step : {-1, 0, 1})
    {
        scene.step = step;
        EXPECT_EQ(Hex(ComposeFrame(scene).At(50, 40)), Hex(kWhite)) << step;
    }
    // 2: half the incoming picture over white; 40: nearly all of it.
    scene.step = 2;
    EXPECT_EQ(Hex(ComposeFrame(scene).At(50, 40)), Hex(0xFF879098));
    scene.step = 40;
    EXPECT_EQ(Hex(ComposeFrame(scene).At(50, 40)), Hex(0xFF162737));
    // No previous picture: the current one at once.
    scene.previous = CDIBPtr();
    scene.step = -10;
    EXPECT_EQ(Hex(ComposeFrame(scene).At(50, 40)), Hex(kPicture));
}

TEST_F(Drawing, theSlidesPositions)
{
    FrameScene scene = Scene(Solid(40, 30, kPicture));
    scene.previous = Solid(40, 30, kOther);
    scene.inTransition = true;
    scene.transition = TRANSITION_SLIDE;
    // s = -20: the previous place moved by the shadow shift is (10, 6) to
    // (96, 74); unit (96 - 8) / 40 = 2, shift 40: drawn from 16 to 56.
    scene.step = -20;
    FramePixels out = ComposeFrame(scene);
    Save(out, "frame-slide-minus-20");
    EXPECT_EQ(Hex(out.At(15, 40)), Hex(kWhite));
    EXPECT_EQ(Hex(out.At(16, 40)), Hex(kOther));
    EXPECT_EQ(Hex(out.At(55, 40)), Hex(kOther));
    EXPECT_EQ(Hex(out.At(56, 40)), Hex(kWhite));
    // s = 10: unit (94 - 10) / 40 = 2, shift 20: the incoming picture from 74.
    scene.step = 10;
    out = ComposeFrame(scene);
    EXPECT_EQ(Hex(out.At(73, 40)), Hex(kWhite));
    EXPECT_EQ(Hex(out.At(74, 40)), Hex(kPicture));
    EXPECT_EQ(Hex(out.At(93, 40)), Hex(kPicture));
    // From 39 it stands in its place (moved by the shadow shift: from x 10).
    scene.step = kSlideSettledStep;
    out = ComposeFrame(scene);
    EXPECT_EQ(Hex(out.At(9, 40)), Hex(kWhite));
    EXPECT_EQ(Hex(out.At(10, 40)), Hex(kPicture));
}

} // namespace drawing_test
