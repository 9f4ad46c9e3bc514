// The effects browser's previews on a real photograph (a crop of the
// flower): each pair runs its filter, the negative as ImageMagick's -negate
// and the edge detection as its convolution with the same kernel; pairs
// without a preview leave the output empty.
#include "BrowseTestSupport.h"
#include "Products/Lumio/app/tests/PictureCompare.h"
#include "Products/Lumio/viewer/EffectPreview.h"

#include "Common/imaging/Colorize.h"
#include "Common/imaging/EdgeEffects.h"
#include "Common/imaging/Image.h"
#include "Common/imaging/Negative.h"
#include "Platform/win32/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace effect_preview_test
{
namespace
{
// The tests need this picture and ImageMagick's convert on the machine; without them the assertion
// on the command in SetUp fails.
const char* const kFlower = "/usr/share/libjxl-testdata/jxl/flower/flower.png";

// A 24-bit picture's pixels, top row first.
picturecompare::Rgb Pixels(const CDIBPtr& dib)
{
    picturecompare::Rgb out;
    // A missing picture or another bit depth gives an empty result, so the size checks in the
    // tests fail rather than pixels being misread.
    if (dib.IsNull() || dib->GetBitCount() != 24)
        return out;
    out.width = dib->GetWidth();
    out.height = dib->GetHeight();
    out.bytes.resize(size_t(out.width) * size_t(out.height) * 3);
    // In a DIB a positive height means that the bottom row is stored first. With 240 rows, the top
    // row y = 0 is then stored row 239.
    const bool bottomUp = dib->GetInfoHeader()->biHeight > 0;
    for (int y = 0; y < out.height; ++y)
    {
        // Steps by the stride and not by width times 3, because DIB rows are padded to a multiple
        // of four bytes.
        const BYTE* row = dib->GetBits() + size_t(bottomUp ? out.height - 1 - y : y) * dib->GetStride();
        // The DIB stores blue, green, red and the result wants red first, so the channel is
        // mirrored: for x = 1, c = 0 reads byte 5 and c = 2 reads byte 3.
        for (int x = 0; x < out.width; ++x)
            for (int c = 0; c < 3; ++c)
                out.bytes[(size_t(y) * size_t(out.width) + size_t(x)) * 3 + size_t(c)] = row[x * 3 + 2 - c];
    }
    return out;
}

bool WritePpm(const picturecompare::Rgb& p, const std::string& file)
{
    FILE* f = std::fopen(file.c_str(), "wb");
    if (!f)
        return false;
    // The header of a binary PPM: width, height and the highest sample value, then the raw bytes.
    // The file is opened in binary mode so that those bytes stay unchanged.
    std::fprintf(f, "P6\n%d %d\n255\n", p.width, p.height);
    const bool written = std::fwrite(p.bytes.data(), 1, p.bytes.size(), f) == p.bytes.size();
    // fclose stands first so that the file is closed even after a short write, and its own result
    // counts because buffered bytes may fail only then.
    return std::fclose(f) == 0 && written;
}

// The picture without its outermost pixels (filters and ImageMagick treat the edges differently).
picturecompare::Rgb Inner(const picturecompare::Rgb& p)
{
    return picturecompare::Crop(p, RECT{1, 1, p.width - 1, p.height - 1});
}

// Decodes the cropped JPEG once per test and also writes the decoded pixels as a PPM. ImageMagick
// reads that PPM, so both sides start from the same samples and a difference between two JPEG
// decoders cannot disturb the comparison.
class TheEffectPreview : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { browsetest::InitProcess(); }
    void SetUp() override
    {
        const std::string jpeg = folder.Path("flower.jpg");
        ASSERT_EQ(std::system(("/usr/bin/convert '" + std::string(kFlower) +
                               "' -crop 320x240+900+600 +repage -quality 95 '" + jpeg + "'")
                                  .c_str()),
                  0);
        // The path is widened byte by byte, which is right only while the folder's path is ASCII.
        Image image(std::u16string(jpeg.begin(), jpeg.end()).c_str(), u"Test");
        ASSERT_TRUE(image.ReadInfo());
        ASSERT_TRUE(image.Load(ImageLoadOptions{}));
        source = image.GetPageDIB(-1);
        ASSERT_FALSE(source.IsNull());
        ASSERT_TRUE(WritePpm(Pixels(source), folder.Path("source.ppm")));
    }
    // ImageMagick on the source.
    picturecompare::Rgb Peer(const std::string& operation)
    {
        // "ppm:-" sends the result to standard output, where ReadPpm picks it up; the operation is
        // put into the command as it stands.
        return picturecompare::ReadPpm("/usr/bin/convert '" + folder.Path("source.ppm") + "' " + operation + " ppm:-");
    }
    lumiotest::TempFolder folder{"effect-preview"};
    CDIBPtr source;
};
} // namespace

TEST_F(TheEffectPreview, runsEachPairsFilterOnTheSource)
{
    struct Case
    {
        const char* what;
        int group, effect;
        // A plain function pointer, so the lambdas in the table must not capture anything.
        CDIBPtr (*filter)(const CDIBPtr&);
    };
    // Each filter runs with its default parameters, so a row also states that the preview uses
    // those defaults.
    const Case cases[] = {
        {"edge detection", 13, 1, [](const CDIBPtr& s) { CEdgeDetect f; CEdgeDetectParams p; return f.Run(s, p); }},
        {"Sobel", 13, 2, [](const CDIBPtr& s) { CSobel f; CSobelParams p; return f.Run(s, p); }},
        {"negative", 15, 2, [](const CDIBPtr& s) { CNegative f; CNegativeParams p; return f.Run(s, p); }},
        {"colorize", 15, 3, [](const CDIBPtr& s) { CColorize f; CColorizeParams p; return f.Run(s, p); }},
        {"crosshatch", 12, 14, [](const CDIBPtr& s) { CCrosshatch f; CCrosshatchParams p; return f.Run(s, p); }},
        {"pencil", 18, 2, [](const CDIBPtr& s) { CPencil f; CPencilParams p; return f.Run(s, p); }},
        {"crayon", 18, 3, [](const CDIBPtr& s) { CCrayonDrawing f; CCrayonDrawingParams p; return f.Run(s, p); }},
    };
    const picturecompare::Rgb original = Pixels(source);
    // Keeps the earlier results so that each new preview is compared with those before it, 21
    // comparisons for seven rows. Two pairs leading to the same filter would show up here.
    std::vector<picturecompare::Rgb> previews;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CDIBPtr out;
        ASSERT_TRUE(viewer::MakeEffectPreview(out, c.group, c.effect, source));
        const picturecompare::Rgb preview = Pixels(out);
        ASSERT_EQ(preview.width, original.width);
        ASSERT_EQ(preview.height, original.height);
        EXPECT_EQ(preview.bytes, Pixels(c.filter(source)).bytes);
        // Guards against a filter that hands back its input: the comparison above would pass, as
        // both sides run the same filter.
        EXPECT_NE(preview.bytes, original.bytes);
        for (const picturecompare::Rgb& other : previews)
            EXPECT_NE(preview.bytes, other.bytes);
        previews.push_back(preview);
    }
    // Two against ImageMagick: the negative exactly, the edge detection's
    // kernel inside the edges.
    CDIBPtr negative, edges;
    ASSERT_TRUE(viewer::MakeEffectPreview(negative, 15, 2, source));
    EXPECT_EQ(Pixels(negative).bytes, Peer("-negate").bytes);
    ASSERT_TRUE(viewer::MakeEffectPreview(edges, 13, 1, source));
    // The eight ones and the -8 add up to 0, so an even area turns black and only changes remain.
    // The kernel is symmetric, so it makes no difference whether it is applied mirrored.
    const picturecompare::Rgb theirs = Peer("-morphology Convolve '3x3: 1,1,1 1,-8,1 1,1,1'");
    ASSERT_EQ(theirs.width, original.width);
    // Allows small rounding differences: with a peak of 255, 40 dB is a mean squared error of
    // about 6.5, or some 2.5 levels per sample.
    EXPECT_GE(picturecompare::Psnr(Inner(Pixels(edges)), Inner(theirs)), 40.0);
}

TEST_F(TheEffectPreview, leavesThePreviewEmptyForAPairWithoutOne)
{
    struct Case
    {
        int group, effect;
    };
    // The first four take groups that do have previews, with an effect number that has none; the
    // others use groups that appear nowhere in the table above.
    const Case cases[] = {{13, 3}, {15, 1}, {12, 1}, {18, 1}, {14, 2}, {0, 0}, {-1, 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.group) + "/" + std::to_string(c.effect));
        CDIBPtr out = source; // a stale preview is dropped
        EXPECT_FALSE(viewer::MakeEffectPreview(out, c.group, c.effect, source));
        EXPECT_TRUE(out.IsNull());
    }
    CDIBPtr out;
    // The pair 15/2 has a preview, as the test above shows, so the refusal here comes from the
    // empty source alone.
    EXPECT_FALSE(viewer::MakeEffectPreview(out, 15, 2, CDIBPtr()));
    EXPECT_TRUE(out.IsNull());
}
} // namespace effect_preview_test
