// The fallback presenter's slides drawn into a DC of 1024 x 768: a picture
// smaller than the screen kept at its size and centred, enlarged to fill
// one side with stretch images, a larger one fitted; the header 42 pixels
// down below the bar and 8 without it, a caption overlapping the header
// moved 8 pixels below it, the footer 8 pixels up, opaque boxes 2 pixels
// out and 3 on the right; a video slide's plain background; the companion
// ".wav" kept and an extracted annotation deleted; the random pick's seeds.
#include "PlayerTestSupport.h"

#include "Products/Lumio/slideshow/player/OldSlideShowItem.h"

#include "Platform/win32/Files.h"
#include "Platform/win32/Random.h"
#include "Platform/win32/tests/TempFolder.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/TestHarness.h"

#include <fstream>
#include <sstream>

namespace old_slide_test {

using namespace player_test;

namespace
{
constexpr LONG kW = 1024, kH = 768;

// A memory DC over a 32-bit top-down section, for the slide to draw into.
struct Canvas
{
    // The negative height makes the section top-down, so row 0 is the top of the screen and pixel
    // (x, y) lies at bits[y * kW + x]; at 32 bits a pixel the rows carry no padding.
    Canvas()
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = kW;
        info.bmiHeader.biHeight = -kH;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* p = nullptr;
        bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &p, nullptr, 0);
        bits = static_cast<std::uint32_t*>(p);
        dc = CreateCompatibleDC(nullptr);
        old = SelectObject(dc, bitmap);
    }
    // The old bitmap goes back into the DC first, because GDI does not delete a bitmap that is
    // still selected into one.
    ~Canvas()
    {
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    // GDI may hold drawing calls in a batch, so it is flushed before the memory is read directly.
    // The section stores 0x00RRGGBB while a COLORREF is 0x00BBGGRR, hence the reassembly:
    // 0x000AC81E comes back as RGB(10, 200, 30).
    COLORREF At(LONG x, LONG y) const
    {
        GdiFlush();
        const std::uint32_t v = bits[y * kW + x];
        return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    }
    void Save(const std::string& name) const
    {
        GdiFlush();
        win::test::Image image;
        image.width = kW;
        image.height = kH;
        image.argb.assign(bits, bits + kW * kH);
        EXPECT_TRUE(win::test::SavePng(image, present_test::ArtifactFolder() + "/old-slide-" + name + ".png"));
    }
    HBITMAP bitmap = nullptr;
    std::uint32_t* bits = nullptr;
    HDC dc = nullptr;
    HGDIOBJ old = nullptr;
};

// A negative lfHeight asks for a character height instead of a cell height. The copy brings no
// terminator; the zeroed structure supplies it, and the 11 characters fit the 32 of lfFaceName.
LOGFONTW Face(int pixels)
{
    LOGFONTW font{};
    font.lfHeight = -pixels;
    font.lfWeight = 700;
    const std::u16string face = u"DejaVu Sans";
    std::copy(face.begin(), face.end(), font.lfFaceName);
    return font;
}

// Read as binary, so that sounds and pictures compare byte for byte. A file that cannot be opened
// gives an empty string.
std::string Contents(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}
} // namespace

class AnOldSlide : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        win::test::InitGui();
        LoadProgram();
    }
};

TEST_F(AnOldSlide, placesItsPictureByTheTable)
{
    struct Case
    {
        const char* what;
        std::string file;
        int stretch;
        RECT placed;
    };
    // Centring halves what is left over: (1024 - 640) / 2 = 192 and (768 - 428) / 2 = 170.
    // Stretched, 428 x 1.6 = 684.8 becomes 685 and leaves 41.5 above. The portrait takes the full
    // height, and 3120 x 768 / 4208 = 569.4 wide leaves about 227 on each side.
    const Case cases[] = {
        {"smaller kept and centred", kSmall, 0, {192, 170, 832, 598}},          // 640 x 428
        {"smaller stretched to the width", kSmall, 1, {0, 42, 1024, 727}},      // by 1.6: 1024 x 685
        {"larger fitted", kFlower, 0, {0, 43, 1024, 726}},                      // 2268 x 1512 into 1024 x 683
        {"taller fitted to the height", kPortrait, 0, {227, 0, 797, 768}},      // 3120 x 4208 into 569 x 768
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Canvas canvas;
        COldSlideShowItem slide(W(c.file), 1);
        slide.SetBackgroundColor(RGB(0, 0, 255));
        ASSERT_EQ(slide.Draw(RECT{0, 0, kW, kH}, canvas.dc, c.stretch, 0, kEffectNone), 1);
        const RECT r = slide.PicturePlaced();
        // One pixel either way is allowed, since halves such as 41.5 and 227.5 may round up or
        // down.
        EXPECT_NEAR(r.left, c.placed.left, 1);
        EXPECT_NEAR(r.top, c.placed.top, 1);
        EXPECT_NEAR(r.right, c.placed.right, 1);
        EXPECT_NEAR(r.bottom, c.placed.bottom, 1);
        // The background around it, the picture inside.
        if (r.left > 1)
            EXPECT_EQ(canvas.At(r.left - 2, kH / 2), RGB(0, 0, 255));
        // The sample lies 2 pixels outside the picture, which needs a margin of at least 2; a
        // picture touching the edge has no background there to look at.
        if (r.top > 1)
            EXPECT_EQ(canvas.At(kW / 2, r.top - 2), RGB(0, 0, 255));
        EXPECT_NE(canvas.At((r.left + r.right) / 2, (r.top + r.bottom) / 2), RGB(0, 0, 255));
        // The name is the first word of the description and the stretch flag, so the two "smaller"
        // cases are saved apart as smaller0 and smaller1.
        canvas.Save(std::string(c.what).substr(0, std::string(c.what).find(' ')) + std::to_string(c.stretch));
    }
}

TEST_F(AnOldSlide, writesItsCaptionsClearOfTheBarAndOfEachOther)
{
    for (int clearBar : {0, 1})
    {
        SCOPED_TRACE(clearBar);
        Canvas canvas;
        COldSlideShowItem slide(W(kSmall), 1);
        slide.SetBackgroundColor(RGB(0, 0, 0));
        slide.SetHeaderFont(Face(20), RGB(255, 255, 0));
        slide.SetHeader(u"A header over the picture", 1, RGB(0, 0, 128), 0);
        slide.SetCaptionFont(Face(16), RGB(255, 255, 255));
        // The header and the caption both take position 0, so they would start at the same place;
        // that is what forces the caption down. The footer takes position 2, which the checks
        // below find at the right edge.
        slide.SetCaption(u"Its caption", 0, RGB(0, 0, 0), 0);
        slide.SetFooterFont(Face(14), RGB(0, 255, 0));
        slide.SetFooter(u"The footer", 1, RGB(64, 0, 0), 2);
        ASSERT_EQ(slide.Draw(RECT{0, 0, kW, kH}, canvas.dc, 0, clearBar, kEffectNone), 1);
        const RECT header = slide.HeaderBox(), caption = slide.CaptionBox(), footer = slide.FooterBox();
        EXPECT_EQ(header.top, clearBar ? 42 : 8);
        EXPECT_EQ(header.left, 8);
        // HeaderBox is read after Draw, and the caption is measured from the header's actual
        // bottom, so the check does not depend on the height of the font.
        EXPECT_EQ(caption.top, header.bottom + 8) << "moved below the header it overlapped";
        EXPECT_EQ(footer.bottom, kH - 8);
        EXPECT_EQ(footer.right, kW - 8);
        // The opaque boxes: the outline in the text colour 2 out left and top,
        // 3 out on the right (the outline's last column at right + 2).
        EXPECT_EQ(canvas.At(header.left - 2, header.top + 5), RGB(255, 255, 0));
        EXPECT_EQ(canvas.At(header.left - 1, header.top + 5), RGB(0, 0, 128));
        // Samples are taken 3 or 5 pixels along an edge, away from the corners, so that each one
        // meets a single side of the outline.
        EXPECT_EQ(canvas.At(header.left + 5, header.top - 2), RGB(255, 255, 0));
        EXPECT_EQ(canvas.At(header.right + 2, header.top + 5), RGB(255, 255, 0));
        EXPECT_EQ(canvas.At(header.right + 1, header.top + 5), RGB(0, 0, 128));
        EXPECT_NE(canvas.At(header.right + 3, header.top + 5), RGB(255, 255, 0));
        EXPECT_EQ(canvas.At(footer.left - 2, footer.top + 3), RGB(0, 255, 0));
        EXPECT_EQ(canvas.At(footer.right + 1, footer.top + 3), RGB(64, 0, 0));
        canvas.Save(clearBar ? "captions-bar" : "captions");
    }
}

TEST_F(AnOldSlide, drawsOnlyItsBackgroundForAVideoOrAnUnreadablePage)
{
    for (bool video : {true, false})
    {
        Canvas canvas;
        // The video case names a readable picture, so only the flag set below can keep it from
        // being drawn. The other case keeps the flag and fails on the path; Draw still returns 1
        // for both.
        COldSlideShowItem slide(W(video ? kSmall : std::string("/nonexistent/picture.jpg")), 1);
        slide.SetIsPicture(video ? 0 : 1);
        slide.SetBackgroundColor(RGB(10, 200, 30));
        slide.SetHeaderFont(Face(20), RGB(255, 255, 255));
        slide.SetHeader(u"Not written", 1, RGB(0, 0, 0), 0);
        ASSERT_EQ(slide.Draw(RECT{0, 0, kW, kH}, canvas.dc, 0, 0, kEffectNone), 1);
        // Steps of 37 and 41 give 21 rows of 25 points, 525 samples spread over the screen.
        for (LONG y = 0; y < kH; y += 37)
            for (LONG x = 0; x < kW; x += 41)
                ASSERT_EQ(canvas.At(x, y), RGB(10, 200, 30)) << video << " " << x << "," << y;
    }
}

TEST_F(AnOldSlide, keepsTheWavBesideItsFileAndDeletesAnExtractedAnnotation)
{
    const std::string folder = lumiotest::MakeTempFolder("old-slide-audio");
    const std::string picture = folder + "/IMG_0002.jpg", wav = folder + "/IMG_0002.wav";
    // The temporary stream closes at the end of the statement, so the whole file is on disk before
    // the slide opens it.
    std::ofstream(picture, std::ios::binary) << Contents(kGoexif + "f2-exif.jpg");
    ASSERT_EQ(std::system(("ffmpeg -v error -f lavfi -i sine=frequency=440:duration=0.3 -y '" + wav + "'").c_str()), 0);
    {
        COldSlideShowItem slide(W(picture), 1);
        slide.SetIndex(4);
        EXPECT_EQ(slide.GetAudioFile(), W(wav));
        // A slide that was put in no audio group is its own head, so the index set above comes
        // back.
        EXPECT_EQ(slide.GetGroupHead(), 4);
    }
    EXPECT_EQ(GetFileAttributesW(W(wav).c_str()) != INVALID_FILE_ATTRIBUTES, true) << "the companion stays";
    // The items' test codec's picture with a sound inside.
    const std::string sound = "RIFF a spoken note";
    // The header is the four letters and three 32-bit numbers, low byte first: the sound's 18
    // bytes are written as 12 00 00 00 in hexadecimal. The sound follows directly after these 16
    // bytes.
    std::string bytes = "LTSA";
    for (uint32_t v : {6u, 4u, uint32_t(sound.size())})
        for (int i = 0; i < 4; ++i)
            bytes.push_back(char((v >> (8 * i)) & 0xff));
    const std::string annotated = folder + "/spoken.tsa";
    std::ofstream(annotated, std::ios::binary) << bytes + sound;
    // Declared outside the block, so the path outlives the slide and can be looked up after its
    // destructor has run.
    std::u16string extracted;
    {
        COldSlideShowItem slide(W(annotated), 1);
        extracted = slide.GetAudioFile();
        ASSERT_FALSE(extracted.empty());
        EXPECT_EQ(Contents(win32::Utf16ToUtf8(extracted)), sound);
    }
    EXPECT_EQ(GetFileAttributesW(extracted.c_str()), INVALID_FILE_ATTRIBUTES) << "deleted with the slide";
    lumiotest::RemoveFolder(folder);
}

TEST_F(AnOldSlide, seedsItsRandomPickWith345WhenOnlyAsked)
{
    COldSlideShowItem slide(W(kSmall), 1);
    slide.SetTransitions({4, 7, 9, 11, 12}, -1);
    // The pick a generator seeded with 345 makes.
    win32::Srand(345);
    // The first number after seeding, modulo the five entries, is the index into the list. Asking
    // the slide three times must give this same entry, so a repeated question may not move the
    // pick on.
    const unsigned expected = std::vector<unsigned>{4, 7, 9, 11, 12}[static_cast<size_t>(win32::Rand() % 5)];
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(slide.CurrentTransition(), static_cast<int>(expected));
    const std::vector<int> offered{4, 7, 9, 11, 12};
    const int next = slide.NextTransition();
    // The seed behind the next pick is not fixed here, so the result is only required to be one of
    // the offered entries.
    EXPECT_NE(std::find(offered.begin(), offered.end(), next), offered.end());
}

} // namespace old_slide_test
