/*
 * Checks the histogram code at several levels: the class with its slots, a single slot, and the
 * routines that count a bitmap's bits directly. Expected values come from small pictures whose
 * counts can be worked out by hand, and from libvips, run as a separate program on the same
 * photograph. A refused picture gives 0, and the tests also look at what such a refusal leaves
 * behind. The tinting routine and the cached low-contrast copy of the filter base are tested at
 * the end.
 */
#include "Common/imaging/ImageHistogram.h"

#include "Common/imaging/ImageFilter.h"
#include "FilterTestImages.h"

#include <fstream>
#include <sstream>

namespace image_histogram_test {

using namespace testimages;

namespace
{
// One band of libvips' hist_find of a PPM, as 256 counts.
std::vector<DWORD> VipsHistogram(const TempFolder& folder, const std::string& ppm, int band)
{
    // Both files are overwritten by each call, so one folder serves band after band. If either
    // command fails the vector stays empty, which the callers catch through its size. A 16-bit PPM
    // yields 65536 counts instead of 256.
    std::string v = folder.File("hist.v"), csv = folder.File("hist.csv");
    std::vector<DWORD> counts;
    if (RunPeer("vips hist_find " + ppm + " " + v + " --band " + std::to_string(band)) != 0 ||
        RunPeer("vips csvsave " + v + " " + csv) != 0)
        return counts;
    std::ifstream in(csv);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream values(text);
    double value;
    // Extraction skips white space of any kind and stops at the first text that is not a number.
    // Reading doubles also accepts counts written with an exponent.
    while (values >> value)
        counts.push_back(static_cast<DWORD>(value));
    return counts;
}
} // namespace

TEST(AnImageHistogram, countsTheSameAsLibvipsHistFind)
{
    TempFolder folder;
    CDIBPtr photo = LoadPhotograph(folder, 351, 234);
    ASSERT_FALSE(photo.IsNull());
    std::string ppm = folder.File("in.ppm");
    ASSERT_TRUE(WritePpm(ppm, 351, 234, TopDownRGB(photo)));
    CImageHistogram histogram;
    ASSERT_EQ(histogram.Calculate(photo), 1);
    EXPECT_EQ(histogram.GetPixelCount(), 351 * 234);
    // The order follows the bands of a PPM, where 0 is red, 1 green and 2 blue, so the loop index
    // selects matching arrays.
    const DWORD* ours[3] = {histogram.GetRedCounts(), histogram.GetGreenCounts(), histogram.GetBlueCounts()};
    for (int band = 0; band < 3; ++band)
    {
        std::vector<DWORD> theirs = VipsHistogram(folder, ppm, band);
        ASSERT_EQ(theirs.size(), 256u) << band;
        EXPECT_TRUE(std::equal(theirs.begin(), theirs.end(), ours[band])) << "band " << band;
    }
}

TEST(AnImageHistogram, invalidatesEverySlotForThirtyTwoBitPictures)
{
    CImageHistogram histogram;
    ASSERT_EQ(histogram.Calculate(MakePicture(8, 8, 24)), 1);
    // Slot 2 is counted into as well, so the loop below shows that a refused Calculate invalidates
    // more than one slot.
    histogram.CalculateSlot(MakePicture(8, 8, 24), 2);
    EXPECT_EQ(histogram.Calculate(MakePicture(8, 8, 32)), 0);
    for (int slot = 0; slot < 3; ++slot)
    {
        histogram.SetCurrentSlot(slot);
        EXPECT_FALSE(histogram.IsValid());
        EXPECT_EQ(histogram.GetPeak(true, true, true, true), 0u);
    }
    EXPECT_EQ(histogram.Calculate(CDIBPtr()), 0);
}

TEST(AnImageHistogram, countsGreyPicturesIntoTheLuminanceOnly)
{
    CDIBFactoryLock factory;
    CDIBPtr grey = factory->GetGreyDIB(10, 10, nullptr);
    std::memset(grey->GetBits(), 0, grey->GetImageSize());
    // One row of ten pixels is set to 200 and the other nine rows stay 0, which gives the counts
    // 10 and 90 below.
    for (int x = 0; x < 10; ++x)
        grey->GetScanLine(3)[x] = 200;
    CImageHistogram histogram;
    ASSERT_EQ(histogram.Calculate(grey), 1);
    EXPECT_EQ(histogram.IsGrey(), 1);
    EXPECT_EQ(histogram.GetLuminanceCounts()[200], 10u);
    EXPECT_EQ(histogram.GetLuminanceCounts()[0], 90u);
    EXPECT_EQ(histogram.GetRedCounts()[0], 0u);
    EXPECT_EQ(histogram.GetPeak(false, false, false, true), 90u);
    // The bytes form the sample 0x9A34, low byte first. Its high byte 0x9A is the bin, and all 4 ·
    // 4 = 16 pixels fall into it.
    CDIBPtr deep = MakeUniform(4, 4, 16, {0x34, 0x9A});
    CDIBPtr grey16 = factory->GetDIB(4, 4, 16, 0, nullptr, deep->GetBits(), TRUE);
    std::memcpy(grey16->GetBits(), deep->GetBits(), deep->GetImageSize());
    ASSERT_EQ(histogram.Calculate(grey16), 1);
    EXPECT_EQ(histogram.GetLuminanceCounts()[0x9A], 16u);
}

TEST(AnImageHistogram, foldsSixteenBitSamplesIntoTwoHundredFiftySixLevels)
{
    // A 64-bit pixel starts with red, unlike a 24-bit one, which starts with blue. The samples are
    // 0x12FF, 0x8000 and 0x0001, and the high byte picks the bin, so red lands in 0x12, green in
    // 0x80 and blue in 0.
    CDIBPtr deep = MakeUniform(5, 5, 64, {0xFF, 0x12, 0x00, 0x80, 0x01, 0x00, 0, 0});
    CImageHistogram histogram;
    ASSERT_EQ(histogram.Calculate(deep), 1);
    EXPECT_EQ(histogram.GetRedCounts()[0x12], 25u);
    EXPECT_EQ(histogram.GetGreenCounts()[0x80], 25u);
    EXPECT_EQ(histogram.GetBlueCounts()[0], 25u);
    EXPECT_EQ(histogram.GetBinCount(), 256);
}

TEST(TheHistogramStatistics, readAnAllWhitePicture)
{
    CImageHistogram histogram;
    ASSERT_EQ(histogram.Calculate(MakeUniform(6, 5, 24, {255, 255, 255})), 1);
    // The start values of -1 cannot be real results, so an output that was not written would show.
    double below = -1, within = -1, above = -1;
    int mean = -1, countWithin = -1;
    histogram.GetStatistics(0, 255, 255, &below, nullptr, &within, &countWithin, &above, nullptr, &mean, nullptr);
    EXPECT_DOUBLE_EQ(within, 100.0);
    EXPECT_DOUBLE_EQ(below, 0.0);
    EXPECT_DOUBLE_EQ(above, 0.0);
    EXPECT_EQ(mean, 255);
    EXPECT_EQ(countWithin, 30);
    // The limits lie outside 0 to 255 and must act like the full range. Outputs that are not
    // wanted may be null.
    histogram.GetStatistics(3, -10, 300, nullptr, nullptr, &within, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_DOUBLE_EQ(within, 100.0);
}

TEST(TheHistogramStatistics, readTheBlueArrayForSelectorOneAndFindLevelsFromEitherEnd)
{
    CDIBFactoryLock factory;
    CDIBPtr p = factory->GetDIB(4, 1, 24, 0, nullptr, nullptr, FALSE);
    // Four pixels of three bytes fill 12 bytes, a multiple of four, so the row has no padding and
    // a single copy is enough. Blue holds 10, 40, 70 and 100, and red 30, 60, 90 and 120.
    BYTE pixels[12] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120}; // blue, green, red
    std::memcpy(p->GetBits(), pixels, 12);
    CImageHistogram histogram;
    ASSERT_EQ(histogram.Calculate(p), 1);
    int mean = 0, median = 0;
    histogram.GetStatistics(1, 0, 255, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &mean, &median);
    EXPECT_EQ(mean, (10 + 40 + 70 + 100) / 4);
    EXPECT_EQ(median, 39); // the running total stays under half (2 pixels) up to level 39
    histogram.GetStatistics(2, 0, 255, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &mean, nullptr);
    EXPECT_EQ(mean, (20 + 50 + 80 + 110) / 4);
    // Selector 0 reads red. At fraction 0.0 the answer is the first occupied level, 30 from the
    // low end and 120 from the high end. At 1.0 it is 0, not the level where the last pixel is
    // reached.
    EXPECT_EQ(histogram.GetLevelAtFraction(0, 0.0, true), 30);
    EXPECT_EQ(histogram.GetLevelAtFraction(0, 0.0, false), 120);
    EXPECT_EQ(histogram.GetLevelAtFraction(0, 1.0, true), 0);
}

// Equality looks at the slots' contents, so b's different current slot does not matter. Filling
// slot 2 of a alone breaks it.
TEST(AnImageHistogram, takesReadyArraysAndComparesSlotsButNotTheCurrentOne)
{
    std::vector<DWORD> red(256, 1), other(256, 0);
    CImageHistogram a, b;
    EXPECT_EQ(a.SetData(red.data(), other.data(), other.data(), red.data(), 256, 256, 1), 1);
    EXPECT_EQ(b.SetData(red.data(), other.data(), other.data(), red.data(), 256, 256, 1), 1);
    b.SetCurrentSlot(1);
    EXPECT_TRUE(a.Equals(b));
    EXPECT_EQ(a.SetData(red.data(), red.data(), red.data(), red.data(), 256, 256, 2), 1);
    EXPECT_FALSE(a.Equals(b));
    // 300 bins are refused, and the refusal also drops what slot 2 held. The slot is then as
    // invalid as b's, so the two objects compare equal again.
    EXPECT_EQ(a.SetData(red.data(), red.data(), red.data(), red.data(), 300, 256, 2), 0);
    a.SetCurrentSlot(2);
    EXPECT_FALSE(a.IsValid());
    EXPECT_TRUE(a.Equals(b));
    CImageHistogram c;
    c.CopyFrom(b);
    EXPECT_TRUE(c.Equals(b));
    EXPECT_EQ(c.GetPeak(true, false, false, false), 1u);
}

} // namespace image_histogram_test

// ---- the slot, the counting routines and the small helpers ----------------------------------

namespace image_histogram_test {

TEST(AHistogramSlot, resetsInPlaceReducesSixteenBitBinsAndCopiesWhatItHolds)
{
    CHistogramSlot slot(256);
    EXPECT_FALSE(slot.valid) << "nothing counted yet";
    slot.counts[0][7] = 3;
    // Keeping the address shows whether Reset clears the existing array or allocates a new one. A
    // pointer into the counts stays usable across a Reset with the same bin count.
    const DWORD* before = slot.counts[0].data();
    slot.Reset(256);
    EXPECT_EQ(slot.counts[0].data(), before) << "the same bin count keeps the arrays";
    EXPECT_EQ(slot.counts[0][7], 0u);
    EXPECT_TRUE(slot.valid);

    CHistogramSlot deep(256);
    deep.Reset(65536);
    // Reduction adds up the bins that share a high byte: 0x1234 with 5 and 0x12FF with 2 become
    // bin 0x12 with 7.
    deep.counts[0][0x1234] = 5;
    deep.counts[0][0x12FF] = 2;
    deep.counts[3][0xFFFF] = 9;
    CHistogramSlot copy;
    copy.CopyFrom(deep);
    EXPECT_EQ(copy.bins, 65536) << "the whole source, not its first 256 bins";
    EXPECT_TRUE(copy.Equals(deep));
    deep.ReduceTo256();
    EXPECT_EQ(deep.bins, 256);
    EXPECT_EQ(deep.counts[0][0x12], 7u);
    EXPECT_EQ(deep.counts[3][0xFF], 9u);
    // The copy has arrays of its own, so reducing the source leaves it at 65536 bins.
    EXPECT_FALSE(copy.Equals(deep));
    // Maxima are worked out on request. Run after the reduction, it finds the merged 7; the
    // largest single bin before was 5.
    deep.ComputeMaxima();
    EXPECT_EQ(deep.maxima[0], 7u);
    EXPECT_EQ(deep.maxima[3], 9u);
    // Marking the slot invalid also clears its counts but keeps its 256 bins.
    deep.SetValid(false);
    EXPECT_EQ(deep.bins, 256);
    EXPECT_EQ(deep.counts[0][0x12], 0u);
    EXPECT_FALSE(deep.valid);
}

namespace
{
// A picture of one row with the given palette indices or samples.
CDIBPtr PaletteRow(int bits, const std::vector<int>& indices, const std::vector<RGBQUAD>& palette)
{
    CDIBFactoryLock factory;
    CDIBPtr p = factory->GetDIB(static_cast<int>(indices.size()), 1, bits, static_cast<int>(palette.size()),
                                palette.data(), nullptr, FALSE);
    BYTE* row = p->GetScanLine(0);
    // Bitmap rows are padded to whole 32-bit words: ten 1-bit pixels need (10 + 31) / 32 · 4 = 4
    // bytes. The row must be zero first, because the loop only sets bits.
    std::memset(row, 0, (indices.size() * bits + 31) / 32 * 4);
    for (size_t x = 0; x < indices.size(); ++x)
    {
        // With 4 bits the first pixel is shifted by 8 - 4 · 1 = 4 and the second by 0. With 1 bit
        // the first is shifted by 7.
        const int perByte = 8 / bits, shift = 8 - bits * static_cast<int>(x % perByte + 1);
        row[x / perByte] |= static_cast<BYTE>(indices[x] << shift); // most significant first
    }
    return p;
}

// Lists the occupied bins in ascending order, so a whole array can be compared with a short list
// and stray counts elsewhere are noticed.
std::vector<int> NonZero(const std::vector<DWORD>& counts)
{
    std::vector<int> bins;
    for (size_t i = 0; i < counts.size(); ++i)
        if (counts[i])
            bins.push_back(static_cast<int>(i));
    return bins;
}
} // namespace

TEST(TheHistogramCounts, readPalettesMostSignificantBitsFirstAndClearTheirArrays)
{
    // 1 bit: black and white only.
    CDIBPtr mono = PaletteRow(1, {1, 0, 1, 1, 0, 1, 1, 1, 0, 1}, {{0, 0, 0, 0}, {255, 255, 255, 0}});
    // The 77s are left in place on purpose: a routine that added to its arrays without clearing
    // them would leave every red bin occupied.
    std::vector<DWORD> r(256, 77), g(256), b(256), l(256);
    ASSERT_EQ(IP_CalcHistogram(mono->GetInfoHeader(), mono->GetBits(), r.data(), g.data(), b.data(), l.data(),
                               nullptr, nullptr),
              1);
    EXPECT_EQ(NonZero(r), (std::vector<int>{0, 255})) << "cleared first";
    EXPECT_EQ(r[0], 3u);
    EXPECT_EQ(r[255], 7u);
    EXPECT_EQ(l[255], 7u);
    // 4 bits: the high nibble is the first pixel.
    CDIBPtr nibbles = PaletteRow(4, {1, 2, 2}, {{0, 0, 0, 0}, {10, 20, 30, 0}, {200, 100, 50, 0}});
    ASSERT_EQ(IP_CalcHistogram(nibbles->GetInfoHeader(), nibbles->GetBits(), r.data(), g.data(), b.data(), l.data(),
                               nullptr, nullptr),
              1);
    EXPECT_EQ(r[30], 1u);
    EXPECT_EQ(r[50], 2u);
    EXPECT_EQ(b[10], 1u);
    // The weights add up to 1024, so shifting by 10 divides by their sum. Red 50, green 100 and
    // blue 200 give 98800 >> 10 = 96.
    EXPECT_EQ(l[(306 * 50 + 601 * 100 + 117 * 200) >> 10], 2u);
}

TEST(TheHistogramCounts, weighSixteenBitLuminancePerMilleAndCountGreyHighBytes)
{
    CDIBFactoryLock factory;
    CDIBPtr deep = factory->GetDIB(3, 1, 64, 0, nullptr, nullptr, FALSE);
    // Samples run red, green, blue and a fourth that must not influence the counts. Blue is 0xFFFF
    // in the first and third pixel, hence the count of 2.
    const WORD pixels[3][4] = {{0x1234, 0x8000, 0xFFFF, 7}, {0, 0, 0, 0}, {65535, 65535, 65535, 65535}};
    std::memcpy(deep->GetScanLine(0), pixels, sizeof(pixels));
    std::vector<DWORD> r(65536), g(65536), b(65536), l(65536);
    ASSERT_EQ(IP_CalcHistogram(deep->GetInfoHeader(), deep->GetBits(), r.data(), g.data(), b.data(), l.data(),
                               nullptr, nullptr),
              1);
    EXPECT_EQ(r[0x1234], 1u);
    EXPECT_EQ(b[0xFFFF], 2u);
    // Here the weights add up to 1000 and a division replaces the shift. The first pixel gives
    // 28099146 / 1000 = 28099, and white stays at exactly 65535.
    EXPECT_EQ(l[(587 * 0x8000 + 299 * 0x1234 + 114 * 0xFFFF) / 1000], 1u);
    EXPECT_EQ(l[65535], 1u);

    // Grey 16 bits, an odd width (rows padded by two bytes): the high bytes.
    CDIBPtr grey = factory->GetDIB(3, 2, 16, 0, nullptr, nullptr, TRUE);
    // The high bytes are 01, 01, AB, FF, 00 and 00. Thus 0x01FF counts as 1 and 0x00FF as 0: the
    // low byte is cut off, not rounded.
    const WORD rows[2][3] = {{0x0100, 0x01FF, 0xAB00}, {0xFFFF, 0x0000, 0x00FF}};
    for (int y = 0; y < 2; ++y)
        std::memcpy(grey->GetScanLine(y), rows[y], sizeof(rows[y]));
    std::vector<DWORD> high(256);
    ASSERT_EQ(IP_CalcHistogramGrey16(grey->GetInfoHeader(), grey->GetBits(), high.data(), nullptr, nullptr), 1);
    EXPECT_EQ(NonZero(high), (std::vector<int>{0x00, 0x01, 0xAB, 0xFF}));
    EXPECT_EQ(high[0x01], 2u);
    EXPECT_EQ(high[0x00], 2u);
    // The grey routine refuses a 64-bit picture with 0 instead of reading its samples as grey.
    EXPECT_EQ(IP_CalcHistogramGrey16(deep->GetInfoHeader(), deep->GetBits(), high.data(), nullptr, nullptr), 0);

    // The luminance alone: a 24-bit picture's weighted, an 8-bit one's raw values; nothing else.
    CDIBPtr colour = FromTopDownRGB(2, 1, {200, 100, 50, 9, 9, 9});
    std::vector<DWORD> luminance(256);
    ASSERT_EQ(IP_CalcLuminanceHistogram(colour->GetInfoHeader(), colour->GetBits(), luminance.data(), nullptr,
                                        nullptr),
              1);
    EXPECT_EQ(luminance[(306 * 200 + 601 * 100 + 117 * 50) >> 10], 1u);
    EXPECT_EQ(IP_CalcLuminanceHistogram(grey->GetInfoHeader(), grey->GetBits(), luminance.data(), nullptr, nullptr),
              0);
}

TEST(TheHistogramCounts, reportEachGrowingPercentAndStopWhenAsked)
{
    CDIBPtr picture = MakePicture(10, 400, 24);
    struct Reports
    {
        std::vector<int> percents;
        // Zero means never stop; otherwise the callback returns 0 once this many reports have
        // arrived.
        size_t stopAfter = 0;
    } reports;
    // The lambda captures nothing, so it can be passed as a plain function pointer. Its state
    // travels through the data argument instead.
    auto record = [](void* data, int done, int total) {
        auto* r = static_cast<Reports*>(data);
        EXPECT_EQ(total, 100);
        r->percents.push_back(done);
        return r->stopAfter && r->percents.size() >= r->stopAfter ? 0 : 1;
    };
    std::vector<DWORD> l(256);
    // Null stands for a channel that is not wanted, so the luminance can be counted alone.
    ASSERT_EQ(IP_CalcHistogram(picture->GetInfoHeader(), picture->GetBits(), nullptr, nullptr, nullptr, l.data(),
                               record, &reports),
              1);
    ASSERT_EQ(reports.percents.size(), 100u) << "400 rows: every fourth row grows the percentage";
    EXPECT_EQ(reports.percents.front(), 1);
    EXPECT_EQ(reports.percents.back(), 100);
    // The assignment also empties the list of the first run, so the fifth report counted is the
    // fifth of this run. Being stopped is reported as 0, like a refusal.
    reports = Reports{{}, 5};
    EXPECT_EQ(IP_CalcHistogram(picture->GetInfoHeader(), picture->GetBits(), nullptr, nullptr, nullptr, l.data(),
                               record, &reports),
              0);
}

TEST(TheHistogramCounts, countSixteenBitPhotographsAsLibvipsHistFind)
{
    TempFolder folder;
    const std::string ppm = folder.File("photo16.ppm");
    Ppm photo;
    // The file goes to libvips and the decoded photo to the routine under test, so both count the
    // same samples.
    ASSERT_TRUE(PeerPhotograph(folder, /*wide=*/true, ppm, photo));
    CDIBPtr picture = FromPpm(photo);
    std::vector<DWORD> r(65536), g(65536), b(65536), l(65536);
    ASSERT_EQ(IP_CalcHistogram(picture->GetInfoHeader(), picture->GetBits(), r.data(), g.data(), b.data(), l.data(),
                               nullptr, nullptr),
              1);
    const std::vector<DWORD>* ours[3] = {&r, &g, &b};
    for (int band = 0; band < 3; ++band)
    {
        const std::vector<DWORD> theirs = VipsHistogram(folder, ppm, band);
        ASSERT_EQ(theirs.size(), 65536u) << band;
        EXPECT_EQ(*ours[band], theirs) << "band " << band;
    }
}

// Each sample becomes the mean of itself and the colour's channel, rounded down: (255 + 50) / 2 =
// 152. A COLORREF keeps red in its lowest byte while pixels start with blue, so RGB(200, 20, 0)
// over 100 gives 50, 60, 150 in memory order.
TEST(TheTint, halvesEachChannelTowardTheColour)
{
    struct Case
    {
        int bits;
        BYTE value;
        COLORREF colour;
        BYTE expected[3]; // blue, green, red (8 bits: the first)
    } cases[] = {
        {24, 255, 0x323232, {152, 152, 152}},
        {24, 0, 0x323232, {25, 25, 25}},
        {24, 100, RGB(200, 20, 0), {50, 60, 150}},
        {8, 255, 0x323232, {152}},
        {8, 100, RGB(0, 0, 90), {95}}, // the colour's third byte
    };
    for (const Case& c : cases)
    {
        CDIBFactoryLock factory;
        CDIBPtr p = c.bits == 8 ? factory->GetGreyDIB(4, 3, nullptr) : factory->GetDIB(4, 3, 24, 0, nullptr, nullptr, FALSE);
        std::memset(p->GetBits(), c.value, p->GetImageSize());
        IP_TintDIB(p, c.colour);
        for (int k = 0; k < (c.bits == 8 ? 1 : 3); ++k)
            EXPECT_EQ(p->GetScanLine(2)[3 * (c.bits / 8) + k], c.expected[k]) << c.bits << " " << int(c.value);
    }
    CDIBPtr deep = MakePicture(4, 4, 64);
    // Tinting works in place, so the comparison needs a second picture built in the same way.
    CDIBPtr before = MakePicture(4, 4, 64);
    IP_TintDIB(deep, 0x323232);
    EXPECT_TRUE(SamePixels(deep, before)) << "other depths are left alone";
}

namespace
{
// A filter that only hands out its base's low-contrast copy of its input.
class LowContrastProbe : public CImageFilter
{
public:
    LowContrastProbe() { supportedFormats = {PF_RGB24, PF_RGB48}; }
    CDIBPtr RunBasic(const CDIBPtr& input, CFilterParams&) override
    {
        // LowContrastCached takes no picture and works from source, which therefore has to be set
        // before the call. Releasing it afterwards keeps the probe from holding on to the input
        // between runs.
        source = input;
        CDIBPtr result = LowContrastCached(nullptr, nullptr);
        source.Release();
        return result;
    }
};
} // namespace

TEST(TheLowContrastCopy, squeezesEveryToneIntoTheMiddleFifthAndIsKeptForTheSameShape)
{
    LowContrastProbe probe;
    probe.EnableCaching(1);
    CCurvesParams params; // any record: the probe reads none
    CDIBPtr ends = FromTopDownRGB(2, 1, {0, 0, 0, 255, 255, 255});
    CDIBPtr squeezed = probe.Run(ends, params);
    ASSERT_FALSE(squeezed.IsNull());
    EXPECT_EQ(SampleAt(squeezed, 0, 0, 0), 102) << "trunc(102.4)";
    EXPECT_EQ(SampleAt(squeezed, 1, 0, 1), 153) << "trunc(102.4 + 255 · 51 / 256)";
    // These pixels are quite different, yet the first copy comes back: the pixels are not part of
    // the cache's key. A cached copy is only right while the same source is in use.
    CDIBPtr again = probe.Run(FromTopDownRGB(2, 1, {9, 9, 9, 9, 9, 9}), params);
    EXPECT_TRUE(again == squeezed) << "the same width, height and format: the kept copy";
    CDIBPtr wide = probe.Run(Widened(FromTopDownRGB(3, 1, {0, 0, 0, 255, 255, 255, 128, 128, 128})), params);
    ASSERT_FALSE(wide.IsNull());
    // The 16-bit ends lie at two and three fifths of the range: 65535 · 0.4 = 26214 and 65535 ·
    // 0.6 = 39321. The new width and depth force a fresh copy.
    EXPECT_EQ(SampleAt(wide, 0, 0, 0), 26214);
    EXPECT_EQ(SampleAt(wide, 1, 0, 2), 39321);
}

} // namespace image_histogram_test
