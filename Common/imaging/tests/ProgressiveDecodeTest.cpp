// Progressive decodes through the page-test decoder: every band delivery
// order against the whole-page decode, bands outside the picture, the
// updated rectangles, scaling, reduced depths and the two-pass palette.
#include "Common/imaging/Image.h"
#include "ImageTestSupport.h"

#include <atomic>
#include <set>
#include <thread>

namespace progressive_decode_test {

using namespace imagetest;

namespace
{
// The delivery orders of a stepwise decode, and 0, which the test decoder
// refuses to step (the page is decoded whole, then handed out in bands).
constexpr int kTopFirst = IDP_START_TOP_FIRST, kBottomFirst = IDP_START_BOTTOM_FIRST,
              kLeftFirst = IDP_START_LEFT_FIRST, kRightFirst = IDP_START_RIGHT_FIRST,
              kAnyOrder = IDP_START_ANY_ORDER, kNoSteps = 0;

const char* OrderName(int order)
{
    switch (order)
    {
    case kTopFirst: return "rows, top first";
    case kBottomFirst: return "rows, bottom first";
    case kLeftFirst: return "columns, left first";
    case kRightFirst: return "columns, right first";
    case kAnyOrder: return "lines in any order";
    default: return "whole page, then internal bands";
    }
}

class AProgressiveDecode : public PagesTest
{
protected:
    // Steps until the session ends or the page completes; false on a failed step.
    static bool Run(Image& image, int bands, int maxSteps = 100000)
    {
        RECT rects[64];
        for (int i = 0; i < maxSteps && image.IsDecoding() && !image.IsComplete(); ++i)
        {
            int count = 0;
            if (!image.DecodeStep(bands, &count, rects))
                return false;
        }
        return true;
    }

    CDIBPtr WholePage(const std::u16string& file, const ImageLoadOptions& options)
    {
        Image image(file.c_str(), nullptr);
        EXPECT_TRUE(image.Load(options));
        return image.GetPageDIB(0);
    }

    // An 8x8 picture of one page decoded in bands of three lines arriving in
    // `order`, scaled down to 4x4 (call under ASSERT_NO_FATAL_FAILURE).
    void DecodeScaledToFour(int order, CDIBPtr& dib)
    {
        controls.Set(PAGES_ORDER, order);
        controls.Set(PAGES_BAND_LINES, 3);
        Image image(PagesFile(8, 8, 1, 8).c_str(), nullptr);
        ImageLoadOptions options;
        options.maxWidth = 4;
        options.maxHeight = 4;
        ASSERT_TRUE(image.StartDecode(options)) << OrderName(order);
        ASSERT_TRUE(Run(image, 1)) << OrderName(order);
        image.EndDecode(true);
        dib = image.GetPageDIB(0);
        ASSERT_FALSE(dib.IsNull());
        ASSERT_EQ(dib->GetWidth(), 4);
        ASSERT_EQ(dib->GetHeight(), 4);
    }
};

} // namespace

TEST_F(AProgressiveDecode, givesTheWholePagePictureForEveryDeliveryOrder)
{
    for (int bits : {24, 8})
        for (bool topDown : {false, true})
        {
            const std::u16string file = PagesFile(13, 9, 1, bits);
            ImageLoadOptions options;
            options.topDown = topDown;
            CDIBPtr reference = WholePage(file, options);
            ASSERT_FALSE(reference.IsNull());
            ASSERT_EQ(FirstWrongTestPixel(*reference, 0, bits), "");
            for (int order : {kTopFirst, kBottomFirst, kLeftFirst, kRightFirst, kAnyOrder, kNoSteps})
                for (int lines : {1, 4, 20})
                {
                    controls.Set(PAGES_ORDER, order);
                    controls.Set(PAGES_BAND_LINES, lines);
                    Image image(file.c_str(), nullptr);
                    const std::string what = std::string(OrderName(order)) + ", " + std::to_string(lines) +
                                             " lines a band, " + std::to_string(bits) + " bits" +
                                             (topDown ? ", top-down" : "");
                    ASSERT_TRUE(image.StartDecode(options)) << what;
                    ASSERT_TRUE(Run(image, 2)) << what;
                    EXPECT_TRUE(image.IsComplete()) << what;
                    EXPECT_EQ(image.GetProgress(), 10000) << what;
                    EXPECT_EQ(image.EndDecode(true), 1) << what;
                    CDIBPtr dib = image.GetPageDIB(0);
                    ASSERT_FALSE(dib.IsNull()) << what;
                    EXPECT_EQ(dib->GetInfoHeader()->biHeight < 0, topDown) << what;
                    EXPECT_EQ(FirstDifference(*dib, *reference), "") << what;
                    EXPECT_TRUE(image.IsPageDecoded(0)) << what;
                    EXPECT_TRUE(DecoderClosed()) << what;
                }
        }
}

// The first pixel of a palette page's picture whose colour is not the
// decoder's; empty when every pixel is right.
std::string FirstWrongPalettePixel(const CDIB& dib, int page)
{
    for (int y = 0; y < dib.GetHeight(); ++y)
        for (int x = 0; x < dib.GetWidth(); ++x)
        {
            uint8_t got[3], want[3];
            PixelAt(dib, x, y, got);
            TestPalettePixel(page, x, y, want);
            if (std::memcmp(got, want, 3) != 0)
                return "pixel " + std::to_string(x) + "," + std::to_string(y) + " is (" + std::to_string(got[2]) +
                       "," + std::to_string(got[1]) + "," + std::to_string(got[0]) + ")";
        }
    return {};
}

// The first pixel of an 8-bit picture whose colour index is not the one the
// decoder delivered; empty when the page's own indices were kept.
std::string FirstWrongIndex(const CDIB& dib, int page)
{
    for (int y = 0; y < dib.GetHeight(); ++y)
    {
        const int row = dib.GetInfoHeader()->biHeight < 0 ? y : dib.GetHeight() - 1 - y;
        const BYTE* p = dib.GetBits() + size_t(row) * dib.GetStride();
        for (int x = 0; x < dib.GetWidth(); ++x)
        {
            uint8_t index[3];
            TestPixel(page, 8, x, y, index);
            if (p[x] != index[0])
                return "pixel " + std::to_string(x) + "," + std::to_string(y) + " has index " + std::to_string(p[x]);
        }
    }
    return {};
}

TEST_F(AProgressiveDecode, givesTheWholePagePictureOfPaletteLinesForEveryDeliveryOrder)
{
    controls.Set(PAGES_PALETTE, 1);
    for (int target : {8, 24})
        for (bool topDown : {false, true})
        {
            const std::u16string file = PagesFile(13, 9, 1, 8);
            ImageLoadOptions options;
            options.bitsPerPixel = target;
            options.topDown = topDown;
            CDIBPtr reference = WholePage(file, options);
            ASSERT_FALSE(reference.IsNull());
            ASSERT_EQ(FirstWrongPalettePixel(*reference, 0), "");
            for (int order : {kTopFirst, kBottomFirst, kLeftFirst, kRightFirst, kAnyOrder, kNoSteps})
                for (int lines : {1, 4, 20})
                {
                    controls.Set(PAGES_ORDER, order);
                    controls.Set(PAGES_BAND_LINES, lines);
                    Image image(file.c_str(), nullptr);
                    const std::string what = std::string(OrderName(order)) + ", " + std::to_string(lines) +
                                             " lines a band, " + std::to_string(target) + "-bit target" +
                                             (topDown ? ", top-down" : "");
                    ASSERT_TRUE(image.StartDecode(options)) << what;
                    ASSERT_TRUE(Run(image, 2)) << what;
                    EXPECT_TRUE(image.IsComplete()) << what;
                    EXPECT_EQ(image.EndDecode(true), 1) << what;
                    CDIBPtr dib = image.GetPageDIB(0);
                    ASSERT_FALSE(dib.IsNull()) << what;
                    EXPECT_EQ(dib->GetInfoHeader()->biHeight < 0, topDown) << what;
                    EXPECT_EQ(FirstDifference(*dib, *reference), "") << what;
                    EXPECT_EQ(FirstWrongPalettePixel(*dib, 0), "") << what;
                    if (target == 8)
                    {
                        // The page's colour table is kept, not replaced by a reduced one.
                        ASSERT_EQ(dib->GetBitCount(), 8) << what;
                        EXPECT_EQ(FirstWrongIndex(*dib, 0), "") << what;
                    }
                    EXPECT_TRUE(DecoderClosed()) << what;
                }
        }
}

TEST_F(AProgressiveDecode, averagesTheColoursOfPaletteLinesWhenScalingDown)
{
    controls.Set(PAGES_PALETTE, 1);
    for (int order : {kTopFirst, kBottomFirst, kLeftFirst, kRightFirst})
    {
        CDIBPtr dib;
        ASSERT_NO_FATAL_FAILURE(DecodeScaledToFour(order, dib));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
            {
                // Each channel is the mean of the table colours of a 2x2 block.
                int sum[3] = {0, 0, 0};
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx)
                    {
                        uint8_t v[3];
                        TestPalettePixel(0, 2 * x + dx, 2 * y + dy, v);
                        for (int c = 0; c < 3; ++c)
                            sum[c] += v[c];
                    }
                uint8_t got[3];
                PixelAt(*dib, x, y, got);
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(got[c], sum[c] / 4.0, 1.0)
                        << OrderName(order) << " " << x << "," << y << " channel " << c;
            }
    }
}

TEST_F(AProgressiveDecode, refusesABandOutsideThePictureAndWritesNothingOfIt)
{
    const char* const faults[] = {"", "past the right edge", "past the bottom", "above the top",
                                  "left of the left edge", "without data"};
    for (int fault = 1; fault <= 5; ++fault)
    {
        controls.Set(PAGES_BAD_BAND, fault);
        controls.Set(PAGES_BAND_LINES, 3);
        Image image(PagesFile(10, 9, 1).c_str(), nullptr);
        ImageLoadOptions options;
        ASSERT_TRUE(image.StartDecode(options)) << faults[fault];
        RECT rects[4];
        int count = 0;
        ASSERT_TRUE(image.DecodeStep(1, &count, rects)) << faults[fault]; // rows 0 to 2
        EXPECT_FALSE(image.DecodeStep(1, &count, rects)) << faults[fault];
        EXPECT_EQ(image.GetLastResult(), -2) << faults[fault];
        EXPECT_EQ(image.EndDecode(true), 1);
        EXPECT_FALSE(image.IsComplete()) << faults[fault];
        CDIBPtr dib = image.GetPageDIB(0);
        ASSERT_FALSE(dib.IsNull());
        for (int y = 0; y < 9; ++y)
        {
            uint8_t got[3], want[3] = {0, 0, 0};
            PixelAt(*dib, 4, y, got);
            if (y < 3)
                TestPixel(0, 24, 4, y, want);
            EXPECT_EQ(std::memcmp(got, want, 3), 0) << faults[fault] << ", row " << y;
        }
        // A later synchronous load decodes the page again, completely.
        controls.Set(PAGES_BAD_BAND, 0);
        ASSERT_TRUE(image.Load(options));
        EXPECT_EQ(FirstWrongTestPixel(*image.GetPageDIB(0), 0, 24), "");
        EXPECT_TRUE(image.IsComplete());
    }
}

TEST_F(AProgressiveDecode, reportsTheRectanglesEachStepWrote)
{
    struct Case
    {
        int order;
        RECT first, second, whole;
    } cases[] = {
        {kTopFirst, {0, 0, 9, 3}, {0, 3, 9, 6}, {0, 0, 9, 6}},
        {kBottomFirst, {0, 6, 9, 9}, {0, 3, 9, 6}, {0, 2, 9, 9}},
        {kLeftFirst, {0, 0, 3, 9}, {3, 0, 6, 9}, {0, 0, 7, 9}},
        {kRightFirst, {6, 0, 9, 9}, {3, 0, 6, 9}, {3, 0, 9, 9}},
    };
    for (const Case& c : cases)
    {
        controls.Set(PAGES_ORDER, c.order);
        controls.Set(PAGES_BAND_LINES, 3);
        Image image(PagesFile(9, 9, 1).c_str(), nullptr);
        ASSERT_TRUE(image.StartDecode(ImageLoadOptions{}));
        RECT rects[2];
        int count = 0;
        ASSERT_TRUE(image.DecodeStep(1, &count, rects));
        ASSERT_EQ(count, 1);
        EXPECT_EQ(rects[0], c.first) << OrderName(c.order);
        ASSERT_TRUE(image.DecodeStep(1, &count, rects));
        EXPECT_EQ(rects[0], c.second) << OrderName(c.order);
        EXPECT_EQ(image.GetUpdateRect(), c.whole) << OrderName(c.order);
        EXPECT_EQ(image.GetProgress(), 6667) << OrderName(c.order);
        EXPECT_FALSE(image.IsComplete());
        image.EndDecode(true);
        EXPECT_FALSE(image.IsComplete());
    }

    controls.Set(PAGES_ORDER, kAnyOrder);
    Image image(PagesFile(10, 6, 1).c_str(), nullptr);
    ASSERT_TRUE(image.StartDecode(ImageLoadOptions{}));
    RECT rects[4];
    int count = 0;
    ASSERT_TRUE(image.DecodeStep(4, &count, rects));
    ASSERT_EQ(count, 4); // even lines first: 0, 2, 4, then 1
    const int lines[] = {0, 2, 4, 1};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(rects[i], (RECT{0, lines[i], 10, lines[i] + 1}));
    image.EndDecode(false);
}

TEST_F(AProgressiveDecode, picksLinesAndPixelsWithFastScaling)
{
    controls.Set(PAGES_BAND_LINES, 5);
    Image image(PagesFile(40, 30, 1).c_str(), nullptr);
    ImageLoadOptions options;
    options.maxWidth = 10;
    options.maxHeight = 10;
    options.fastScaling = true;
    ASSERT_TRUE(image.StartDecode(options));
    ASSERT_TRUE(Run(image, 1));
    EXPECT_TRUE(image.IsComplete());
    image.EndDecode(true);
    CDIBPtr dib = image.GetPageDIB(0);
    ASSERT_FALSE(dib.IsNull());
    ASSERT_EQ(dib->GetWidth(), 10);
    ASSERT_EQ(dib->GetHeight(), 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x)
        {
            // Line y comes from source line round(y × 30 / 8), pixel x from x × 40 / 10.
            const int sy = std::min(29, int((int64_t(y) * 30 * 2 + 8) / 16));
            uint8_t got[3], want[3];
            PixelAt(*dib, x, y, got);
            TestPixel(0, 24, x * 4, sy, want);
            ASSERT_EQ(std::memcmp(got, want, 3), 0) << x << "," << y;
        }
}

TEST_F(AProgressiveDecode, averagesLinesWhenScalingDownWithoutFastScaling)
{
    for (int order : {kTopFirst, kBottomFirst, kLeftFirst, kRightFirst})
    {
        CDIBPtr dib;
        ASSERT_NO_FATAL_FAILURE(DecodeScaledToFour(order, dib));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
            {
                // Grey value x*9 + y*5 averaged over each 2x2 block.
                int sum = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx)
                    {
                        uint8_t v[3];
                        TestPixel(0, 8, 2 * x + dx, 2 * y + dy, v);
                        sum += v[0];
                    }
                uint8_t got[3];
                PixelAt(*dib, x, y, got);
                EXPECT_NEAR(got[0], sum / 4.0, 1.0) << OrderName(order) << " " << x << "," << y;
            }
    }
}

TEST_F(AProgressiveDecode, reducesTo16BitsAndRefusesDitherModesTheDepthLacks)
{
    Image image(PagesFile(6, 5, 1).c_str(), nullptr);
    ImageLoadOptions options;
    options.bitsPerPixel = 16;
    options.ditherMode = 0;
    ASSERT_TRUE(image.StartDecode(options));
    ASSERT_TRUE(Run(image, 4));
    image.EndDecode(true);
    CDIBPtr dib = image.GetPageDIB(0);
    ASSERT_FALSE(dib.IsNull());
    EXPECT_EQ(dib->GetBitCount(), 16);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
        {
            uint8_t got[3], want[3];
            PixelAt(*dib, x, y, got);
            TestPixel(0, 24, x, y, want);
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(got[c], want[c] & 0xF8);
        }

    struct Case
    {
        int bits, dither, result;
    } refused[] = {{8, 5, -3}, {16, 2, -3}, {4, 0, -1}};
    for (const Case& c : refused)
    {
        Image other(PagesFile(6, 5, 1, 24, "o.tpg").c_str(), nullptr);
        ImageLoadOptions o;
        o.bitsPerPixel = c.bits;
        o.ditherMode = c.dither;
        EXPECT_FALSE(other.StartDecode(o)) << c.bits << " bits, dither " << c.dither;
        EXPECT_EQ(other.GetLastResult(), c.result) << c.bits << " bits, dither " << c.dither;
        EXPECT_FALSE(other.IsDecoding());
        EXPECT_TRUE(DecoderClosed());
    }
}

TEST_F(AProgressiveDecode, buildsAnOptimalPaletteInASecondPassOneRowAStep)
{
    const int h = 6;
    controls.Set(PAGES_BAND_LINES, 2);
    Image image(PagesFile(16, h, 1).c_str(), nullptr);
    ImageLoadOptions options;
    options.bitsPerPixel = 8;
    options.ditherMode = 3;
    ASSERT_TRUE(image.StartDecode(options));
    RECT rects[2];
    int count = 0;
    std::vector<int> progress;
    while (image.GetProgress() < 5000)
    {
        ASSERT_TRUE(image.DecodeStep(1, &count, rects));
        progress.push_back(image.GetProgress());
    }
    EXPECT_EQ(progress.back(), 5000); // end of the first pass
    for (int row = 1; row <= h; ++row)
    {
        ASSERT_TRUE(image.DecodeStep(1, &count, rects));
        EXPECT_EQ(image.GetProgress(), 5000 + (5000 * row + h / 2) / h) << row;
    }
    EXPECT_TRUE(image.IsComplete());
    image.EndDecode(true);
    CDIBPtr dib = image.GetPageDIB(0);
    ASSERT_FALSE(dib.IsNull());
    EXPECT_EQ(dib->GetBitCount(), 8);
    EXPECT_LE(dib->GetNumColors(), 236);
    // 96 pixels, fewer colours than the palette holds: each is kept to
    // within its histogram cell.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < 16; ++x)
        {
            uint8_t got[3], want[3];
            PixelAt(*dib, x, y, got);
            TestPixel(0, 24, x, y, want);
            EXPECT_NEAR(got[0], want[0], 4);
            EXPECT_NEAR(got[1], want[1], 2);
            EXPECT_NEAR(got[2], want[2], 4);
        }
}

TEST_F(AProgressiveDecode, refusesAPageTheDecoderCannotStartAndClosesTheDecoder)
{
    controls.Set(PAGES_FAIL_PAGE, 0);
    controls.Set(PAGES_FAIL_RESULT, -11);
    Image image(PagesFile(8, 8, 1).c_str(), nullptr);
    EXPECT_FALSE(image.StartDecode(ImageLoadOptions{}));
    EXPECT_EQ(image.GetLastResult(), -11);
    EXPECT_FALSE(image.IsDecoding());
    EXPECT_FALSE(image.IsDecoderOpen());
    EXPECT_TRUE(DecoderClosed());
}

TEST_F(AProgressiveDecode, keepsAHalfDecodedPageIncompleteWhenEndedEarly)
{
    controls.Set(PAGES_BAND_LINES, 2);
    Image image(PagesFile(8, 8, 1).c_str(), nullptr);
    ASSERT_TRUE(image.StartDecode(ImageLoadOptions{}));
    RECT rects[2];
    int count = 0;
    ASSERT_TRUE(image.DecodeStep(2, &count, rects));
    EXPECT_EQ(image.GetProgress(), 5000);
    EXPECT_EQ(image.EndDecode(true), 1);
    EXPECT_FALSE(image.IsComplete());
    EXPECT_FALSE(image.IsPageDecoded(0));
    CDIBPtr dib = image.GetPageDIB(0);
    ASSERT_FALSE(dib.IsNull());
    uint8_t top[3], want[3];
    PixelAt(*dib, 3, 0, top);
    TestPixel(0, 24, 3, 0, want);
    EXPECT_EQ(std::memcmp(top, want, 3), 0);
    EXPECT_EQ(controls.Counter(PAGES_COUNT_STOP), 1);
    ASSERT_TRUE(image.Load(ImageLoadOptions{}));
    EXPECT_TRUE(image.IsComplete());
}

TEST_F(AProgressiveDecode, walksThroughEveryPageAndEndsAfterTheLast)
{
    Image image(PagesFile(7, 5, 3).c_str(), nullptr);
    ImageLoadOptions options;
    options.allPages = true;
    ASSERT_TRUE(image.StartDecode(options));
    ASSERT_TRUE(Run(image, 8));
    EXPECT_FALSE(image.IsDecoding()); // ended by itself after the third page
    EXPECT_EQ(image.GetLastResult(), 0);
    EXPECT_EQ(image.GetCurrentPage(), 2);
    EXPECT_EQ(image.GetPageCount(), 3);
    EXPECT_EQ(image.GetPageRecordCount(), 3);
    for (int page = 0; page < 3; ++page)
    {
        ASSERT_FALSE(image.GetPageDIB(page).IsNull()) << page;
        EXPECT_EQ(FirstWrongTestPixel(*image.GetPageDIB(page), page, 24), "");
    }
    EXPECT_TRUE(DecoderClosed());
}

TEST_F(AProgressiveDecode, finishesAVectorPageAtOnceAndKeepsItsMetafile)
{
    controls.Set(PAGES_METAFILE, 1);
    Image image(PagesFile(20, 20, 1).c_str(), nullptr);
    ASSERT_TRUE(image.StartDecode(ImageLoadOptions{}));
    EXPECT_EQ(image.GetProgress(), 10000);
    EXPECT_TRUE(image.IsComplete());
    RECT rects[1];
    int count = -1;
    EXPECT_TRUE(image.DecodeStep(1, &count, rects));
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(image.IsDecoding());
    EXPECT_EQ(image.EndDecode(true), 1);
    EXPECT_NE(image.GetPageMetafile(0), nullptr);
    EXPECT_EQ(image.GetPage(0)->flags & (IPF_OWNS_METAFILE | IPF_SCALABLE), IPF_OWNS_METAFILE | IPF_SCALABLE);
}

TEST_F(AProgressiveDecode, answersProgressAndCompletionToOtherThreadsWhileDecoding)
{
    for (bool allPages : {false, true})
    {
        controls.Set(PAGES_BAND_LINES, 1);
        Image image(PagesFile(16, 40, 3).c_str(), nullptr);
        ImageLoadOptions options;
        options.allPages = allPages;
        ASSERT_TRUE(image.StartDecode(options));
        std::atomic<bool> done{false};
        std::thread decoding([&] {
            RECT rects[1];
            int count = 0;
            while (image.IsDecoding() && !image.IsComplete())
                if (!image.DecodeStep(1, &count, rects))
                    break;
            if (image.IsDecoding())
                image.EndDecode(true);
            done = true;
        });
        while (!done)
        {
            const int progress = image.GetProgress();
            ASSERT_GE(progress, 0);
            ASSERT_LE(progress, 10000);
            image.IsComplete();
        }
        decoding.join();
        EXPECT_TRUE(image.IsComplete()) << allPages;
        EXPECT_EQ(image.GetProgress(), 10000);
        EXPECT_EQ(image.GetCurrentPage(), allPages ? 2 : 0);
        EXPECT_TRUE(DecoderClosed());
    }
}

// The viewer asks from its window's thread whether a decode runs and how the
// last one ended while its decode thread starts and ends sessions (some of
// them refused by the decoder). The asking thread keeps asking while the
// decode thread moves on; once told of each of the decode thread's steps, it
// gets that step's answers.
TEST_F(AProgressiveDecode, answersWhetherItDecodesAndItsLastResultToAnotherThreadAsDecodesStartAndEnd)
{
    constexpr int kRounds = 41, kRefused = -11; // the last round decodes
    controls.Set(PAGES_BAND_LINES, 2);
    controls.Set(PAGES_FAIL_RESULT, kRefused);
    Image image(PagesFile(8, 8, 1).c_str(), nullptr);
    const auto refused = [](int round) { return round % 2 == 1; };
    // The decode thread's steps: 2n + 1 once round n's session started (or
    // was refused), 2n + 2 once it ended; and the last step the asking thread
    // has checked.
    std::atomic<int> step{0}, checked{0};
    std::vector<std::string> decodeFaults;
    std::thread decoding([&] {
        const auto until = [&](int s) {
            while (checked.load() < s)
                std::this_thread::yield();
        };
        for (int round = 0; round < kRounds; ++round)
        {
            controls.Set(PAGES_FAIL_PAGE, refused(round) ? 0 : -1);
            const bool started = image.StartDecode(ImageLoadOptions{});
            if (started == refused(round))
                decodeFaults.push_back("round " + std::to_string(round) + " started: " + std::to_string(started));
            step = 2 * round + 1;
            until(2 * round + 1);
            RECT rects[4];
            int count = 0;
            while (started && image.IsDecoding() && !image.IsComplete())
                if (!image.DecodeStep(1, &count, rects))
                    break;
            if (started)
                image.EndDecode(true);
            step = 2 * round + 2;
            until(2 * round + 2);
        }
    });
    for (int s = 1; s <= 2 * kRounds; ++s)
    {
        const int round = (s - 1) / 2;
        const bool started = s % 2 == 1;
        // Asked while the decode thread goes on to step s: any last result
        // is one the decoder gave, and nothing decodes while a refused
        // round ends (there is nothing to end).
        std::set<int> results;
        bool decodedWhileRefused = false;
        while (step.load() < s)
        {
            const bool decoding = image.IsDecoding();
            results.insert(image.GetLastResult());
            decodedWhileRefused = decodedWhileRefused || (decoding && !started && refused(round));
            std::this_thread::yield();
        }
        for (int result : results)
            EXPECT_TRUE(result >= 0 || result == kRefused) << result << " in round " << round << ", step " << s;
        EXPECT_FALSE(decodedWhileRefused) << "round " << round;
        // Told of step s: its answers.
        EXPECT_EQ(image.IsDecoding(), started && !refused(round)) << "round " << round << ", step " << s;
        if (refused(round))
            EXPECT_EQ(image.GetLastResult(), kRefused) << "round " << round << ", step " << s;
        else
            EXPECT_GE(image.GetLastResult(), 0) << "round " << round << ", step " << s;
        checked = s;
    }
    decoding.join();
    EXPECT_TRUE(decodeFaults.empty()) << decodeFaults.front();
    EXPECT_TRUE(image.IsComplete());
    EXPECT_TRUE(DecoderClosed());
}

} // namespace progressive_decode_test
