// Theme description files: corner values, what skips a theme, the default
// style, and real PNG pictures with alpha decoded at their own size.

#include "VitrineTestSupport.h"

namespace theme_test {

using namespace vitrinetest;

TEST(CornerValue, splitsAsThemesWriteIt)
{
    struct Case
    {
        const char16_t* value;
        const char16_t* file;
        int x, y;
    } const cases[] = {
        {u"12,10,tl.png", u"tl.png", 12, 10},
        {u"tl.png", u"tl.png", 0, 0},
        {u"7,tl.png", u"tl.png", 0, 7},
        {u"1,2,3,tl.png", u"tl.png", 1, 2},
        {u"  12 , 10 ,  corner tl.png  ", u"corner tl.png", 12, 10},
        {u"-3,+4,a/b.png", u"a/b.png", -3, 4},
        {u"x,5px,tl.png", u"tl.png", 0, 5},
        {u"", u"", 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(N(c.value));
        const CornerValue v = ParseCornerValue(c.value);
        EXPECT_EQ(v.file, c.file);
        EXPECT_EQ(v.x, c.x);
        EXPECT_EQ(v.y, c.y);
    }
    EXPECT_EQ(ProfileInteger(u"  42abc"), 42);
    EXPECT_EQ(ProfileInteger(u"word"), 0);
    EXPECT_EQ(ProfileInteger(u"-7"), -7);
}

namespace
{
// Themes in a scratch root; every picture file exists unless a test removes it.
class Themes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LoadDecoders();
        root = scratch.path + "/LumioVT Themes/";
        ASSERT_TRUE(MakePng(scratch.path + "/red.png", 12, 10, "#FF000080")) << "ImageMagick's convert";
        ASSERT_TRUE(MakePng(scratch.path + "/green.png", 3, 5, "#00FF00FF"));
    }
    // A theme folder with its description; `buttons` adds the five sections.
    void Theme(const std::string& folder, const std::string& info, bool buttons,
               const std::string& corners = "Topleft=12,10,tl.png\nTopright=5,6,tr.png\n"
                                            "Bottomleft=7,8,bl.png\nBottomright=2,3,br.png\n")
    {
        const std::string dir = root + folder + "/";
        std::string text = "[Info]\n" + info + "\n[FrameCorner]\nShadowshiftX=2\nShadowshiftY=-1\n" + corners +
                           "[FrameBorder]\nleft=edge/l.png\ntop=edge/t.png\nright=edge/r.png\nbottom=edge/b.png\n";
        for (const char* file : {"tl.png", "tr.png", "bl.png", "br.png", "edge/l.png", "edge/t.png", "edge/r.png",
                                 "edge/b.png"})
            Copy("red.png", dir + file);
        if (buttons)
        {
            for (const char* section : {"Previous", "Pause", "Play", "Next", "Close"})
            {
                text += std::string("[") + section + "]\n";
                for (const char* state : {"Normal", "Down", "Hover"})
                {
                    const std::string file = std::string("buttons/") + section + state + ".png";
                    text += std::string(state) + "=" + file + "\n";
                    Copy("green.png", dir + file);
                }
            }
        }
        WriteText(dir + folder + ".ini", text);
    }
    void Copy(const std::string& picture, const std::string& to)
    {
        fs::create_directories(fs::path(to).parent_path());
        fs::copy_file(scratch.path + "/" + picture, to, fs::copy_options::overwrite_existing);
    }
    Scratch scratch;
    std::string root;
};
} // namespace

TEST_F(Themes, aThemeWithButtonsLoadsItsPicturesAtTheirOwnSizeWithAlpha)
{
    Theme("Oak", "styleName=Oak\nButtonsInclude=1\nBkTexture=texture.png", true);
    Copy("green.png", root + "Oak/texture.png");
    CStyleList styles;
    ASSERT_TRUE(styles.LoadThemes(W(root)));
    ASSERT_EQ(styles.GetCount(), 1);
    const STYLERES* oak = styles.GetStyle(0);
    EXPECT_EQ(oak, styles.GetDefaultStyle());
    EXPECT_EQ(oak->name, u"Oak");
    EXPECT_EQ(oak->buttons, 1);
    const FRAMERES& f = oak->frame;
    EXPECT_EQ(f.topLeftX, 12);
    EXPECT_EQ(f.topLeftY, 10);
    EXPECT_EQ(f.bottomRightX, 2);
    EXPECT_EQ(f.bottomRightY, 3);
    // The numbers of the other two corners are read and not kept.
    EXPECT_EQ(f.topRightX, 0);
    EXPECT_EQ(f.topRightY, 0);
    EXPECT_EQ(f.bottomLeftX, 0);
    EXPECT_EQ(f.bottomLeftY, 0);
    EXPECT_EQ(f.shadowX, 2);
    EXPECT_EQ(f.shadowY, -1);
    ASSERT_FALSE(f.topLeft.IsNull());
    EXPECT_EQ(f.topLeft->GetWidth(), 12);
    EXPECT_EQ(f.topLeft->GetHeight(), 10);
    EXPECT_EQ(f.topLeft->GetBitCount(), 32);
    const BYTE* pixel = f.topLeft->GetScanLine(0);
    EXPECT_EQ(pixel[2], 0xFF) << "red";
    EXPECT_EQ(pixel[1], 0x00);
    EXPECT_EQ(pixel[3], 0x80) << "the file's own alpha";
    ASSERT_FALSE(f.texture.IsNull());
    EXPECT_EQ(f.texture->GetWidth(), 3);
    for (int b = BUTTON_PREVIOUS; b <= BUTTON_CLOSE; ++b)
    {
        EXPECT_FALSE(oak->button[b].normal.IsNull()) << b;
        EXPECT_FALSE(oak->button[b].down.IsNull()) << b;
        EXPECT_FALSE(oak->button[b].hover.IsNull()) << b;
    }
    for (int b = BUTTON_NAMED; b < BUTTON_SLOTS; ++b)
        EXPECT_TRUE(oak->button[b].normal.IsNull()) << b;
}

TEST_F(Themes, whatSkipsATheme)
{
    struct Case
    {
        const char* what;
        std::function<void(const std::string& dir)> spoil;
        bool loads;
    };
    const Case cases[] = {
        {"nothing spoilt", [](const std::string&) {}, true},
        {"a corner missing", [](const std::string& dir) { fs::remove(dir + "br.png"); }, false},
        {"an edge missing", [](const std::string& dir) { fs::remove(dir + "edge/t.png"); }, false},
        {"an edge that does not decode", [](const std::string& dir) { WriteText(dir + "edge/l.png", "no png"); },
         false},
        {"a button picture missing", [](const std::string& dir) { fs::remove(dir + "buttons/NextHover.png"); },
         false},
        {"the texture missing", [](const std::string& dir) { fs::remove(dir + "texture.png"); }, true},
        {"no description file", [](const std::string& dir) { fs::remove(dir + "Pine.ini"); }, false},
        // A name from the file must stay inside the theme's folder.
        {"a corner above the folder",
         [](const std::string& dir) {
             fs::copy_file(dir + "tl.png", dir + "../outside.png", fs::copy_options::overwrite_existing);
             std::string text;
             {
                 std::ifstream in(dir + "Pine.ini");
                 text.assign(std::istreambuf_iterator<char>(in), {});
             }
             text.replace(text.find("12,10,tl.png"), 12, "12,10,../outside.png");
             WriteText(dir + "Pine.ini", text);
         },
         false},
        {"a corner by its absolute path",
         [](const std::string& dir) {
             std::string text;
             {
                 std::ifstream in(dir + "Pine.ini");
                 text.assign(std::istreambuf_iterator<char>(in), {});
             }
             text.replace(text.find("12,10,tl.png"), 12, "12,10," + dir + "tl.png");
             WriteText(dir + "Pine.ini", text);
         },
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        fs::remove_all(root);
        Theme("Pine", "styleName=Pine\nButtonsInclude=1\nBkTexture=texture.png", true);
        Copy("green.png", root + "Pine/texture.png");
        c.spoil(root + "Pine/");
        CStyleList styles;
        EXPECT_EQ(styles.LoadTheme(W(root + "Pine/Pine.ini")), c.loads);
        EXPECT_EQ(styles.GetCount(), c.loads ? 1 : 0);
    }
}

TEST_F(Themes, buttonsOnlyWithOneAndTheFirstThemeWithButtonsIsTheDefault)
{
    // "2" and a word read no button section: their missing pictures do not matter.
    Theme("Two", "styleName=Two\nButtonsInclude=2", false);
    Theme("Word", "styleName=Word\nButtonsInclude=yes", false);
    Theme("Nameless", "ButtonsInclude=0", false);
    CStyleList styles;
    for (const char* name : {"Two", "Word", "Nameless"})
        ASSERT_TRUE(styles.LoadTheme(W(root + name + "/" + name + ".ini"))) << name;
    EXPECT_EQ(styles.GetStyle(0)->buttons, 0);
    EXPECT_EQ(styles.GetStyle(1)->buttons, 0);
    EXPECT_EQ(styles.GetStyle(2)->name, u"0") << "no styleName";
    EXPECT_EQ(styles.GetDefaultStyle(), nullptr);

    Theme("First", "styleName=Same\nButtonsInclude=1", true);
    Theme("Second", "styleName=Same\nButtonsInclude=1", true);
    ASSERT_TRUE(styles.LoadTheme(W(root + "First/First.ini")));
    ASSERT_TRUE(styles.LoadTheme(W(root + "Second/Second.ini")));
    EXPECT_EQ(styles.GetDefaultStyle(), styles.GetStyle(3)) << "a theme without buttons came first";
    EXPECT_EQ(styles.FindStyleIndex(u"Same"), 3) << "the first of two of one name";
    EXPECT_EQ(styles.FindStyle(u"Same"), styles.GetStyle(3));
    EXPECT_EQ(styles.FindStyleIndex(u"None"), -1);
}

TEST_F(Themes, noThemeWithButtonsLoadsNothing)
{
    CStyleList none;
    EXPECT_FALSE(none.LoadThemes(W(root))) << "no theme root";
    Theme("Plain", "styleName=Plain", false);
    CStyleList styles;
    EXPECT_FALSE(styles.LoadThemes(W(root)));
    EXPECT_EQ(styles.GetCount(), 0) << "the plain theme is let go too";
}

TEST_F(Themes, aValueIsCutTo259Characters)
{
    const std::string longName(300, 'n');
    Theme("Long", "styleName=" + longName + "\nButtonsInclude=1", true);
    CStyleList styles;
    ASSERT_TRUE(styles.LoadTheme(W(root + "Long/Long.ini")));
    EXPECT_EQ(styles.GetStyle(0)->name, W(longName.substr(0, 259)));
}

TEST(ShippedThemes, loadBesideTheProgramWithTheOneWithButtonsAsDefault)
{
    LoadDecoders();
    CStyleList styles;
    ASSERT_TRUE(styles.LoadThemes(W(std::string(LUMIO_BINARY_DIR) + "/bin/LumioVT Themes/")));
    ASSERT_EQ(styles.GetCount(), 2);
    const STYLERES* walnut = styles.FindStyle(u"Walnut");
    const STYLERES* slate = styles.FindStyle(u"Slate");
    ASSERT_NE(walnut, nullptr);
    ASSERT_NE(slate, nullptr);
    EXPECT_EQ(styles.GetDefaultStyle(), walnut);
    EXPECT_EQ(walnut->buttons, 1);
    EXPECT_EQ(slate->buttons, 0);
    EXPECT_FALSE(walnut->frame.texture.IsNull());
    EXPECT_TRUE(slate->frame.texture.IsNull());
    // The corners' rounded outsides are transparent, their insides opaque.
    const CDIB& corner = *walnut->frame.topLeft;
    EXPECT_EQ(corner.GetScanLine(corner.GetHeight() - 1)[3], 0) << "the outermost pixel";
    EXPECT_EQ(corner.GetScanLine(corner.GetHeight() / 2)[corner.GetWidth() / 2 * 4 + 3], 255);

    // A frame in each, with the first's buttons shown, to look at.
    for (const STYLERES* style : {walnut, slate})
    {
        FrameScene scene;
        scene.width = 320;
        scene.height = 240;
        scene.style = style;
        scene.current = Solid(800, 500, 0xFF3070A0);
        if (style->buttons)
        {
            int x = 20;
            for (int b : {BUTTON_PREVIOUS, BUTTON_PAUSE, BUTTON_NEXT})
            {
                scene.buttons[b] = {style->button[b].normal, POINT{x, 20}, true};
                x += style->button[b].normal->GetWidth() + 8;
            }
            scene.buttons[BUTTON_CLOSE] = {style->button[BUTTON_CLOSE].normal,
                                           POINT{320 - style->button[BUTTON_CLOSE].normal->GetWidth() - 23, 20}, true};
        }
        const FramePixels frame = ComposeFrame(scene);
        ASSERT_EQ(frame.width, 320);
        EXPECT_EQ(frame.At(160, 120), 0xFF3070A0u) << N(style->name);
        EXPECT_EQ(frame.At(0, 0) >> 24, style->buttons ? 0u : 255u) << "the corner's own alpha";
        const std::string folder = std::string(LUMIO_BINARY_DIR) + "/test-artifacts/vitrine";
        fs::create_directories(folder);
        win::test::Image image{frame.width, frame.height, {}};
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x)
            {
                const DWORD p = frame.At(x, y), a = p >> 24, back = ((x / 8 + y / 8) % 2) ? 0xC0 : 0x80;
                DWORD out = 0;
                for (int shift : {0, 8, 16})
                    out |= std::min<DWORD>(255, ((p >> shift) & 0xFF) + back * (255 - a) / 255) << shift;
                image.argb.push_back(out);
            }
        EXPECT_TRUE(win::test::SavePng(image, folder + "/shipped-" + N(style->name) + ".png"));
    }
}

} // namespace theme_test
