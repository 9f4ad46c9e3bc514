// The unsharp mask on 16-bit samples, its streaming path, its kept blur, and
// the sharpening beside libvips and ImageMagick on real photographs.

#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/KernelThreads.h"
#include "Common/imaging/UnsharpMask.h"

#include "FilterTestImages.h"

#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

namespace unsharp_mask_test {

using namespace testimages;

namespace
{
// Counts the progress reports inside (20, 80), where the blur reports.
int blurReports = 0;
// The counter is a plain int shared by the whole file, so a test sets it to 0 before each run it
// measures and keeps the filter to one worker. Returning 1 lets the run go on.
int CountBlurReports(void*, int done, int total)
{
    if (total == 100 && done > 20 && done < 80)
        ++blurReports;
    return 1;
}

// Returns 0 at the first report, which asks the filter to give up.
int StopAtOnce(void*, int, int)
{
    return 0;
}

// The amount is in percent, so 100 adds the whole difference from the blur once. The threshold is
// in 8-bit levels for both depths, and soft chooses between a hard cut and a fading one. Streaming
// is off unless asked for.
CUnsharpMaskParams Params(int amount, int radius, int threshold, int soft, int streaming = 0)
{
    CUnsharpMaskParams p;
    p.amount = amount, p.radius = radius, p.threshold = threshold, p.softThreshold = soft;
    p.streamingPath = streaming;
    return p;
}

// A separate picture with its own pixels. An in-place run overwrites its input, and the source
// must survive for the runs after it.
CDIBPtr Copy(const CDIBPtr& p)
{
    CDIBFactoryLock factory;
    return factory->DuplicateDIB(p);
}

} // namespace

// The hard threshold is strict: with 10 levels, or 2560, a difference of 2560 is kept as it is and
// 2561 is sharpened. In soft mode the full amount applies at the threshold and has faded to
// nothing 16384 further on.
TEST(AnUnsharpMask, sharpensSixteenBitSamplesWithTheThresholdInEightBitLevels)
{
    struct Case
    {
        int original, blurred, amount, threshold, soft, expected;
    } cases[] = {
        {25600, 23040, 100, 0, 0, 28160},     // hard, threshold 0: away from the blur by the difference
        {25600, 23040, 100, 10, 0, 25600},    // a difference of exactly 10 · 256 is kept
        {25600, 23039, 100, 10, 0, 28161},    // one more is sharpened
        {25600, 23040, 100, 10, 1, 28160},    // soft: the full amount at the threshold
        {25600, 25600 - 2560 - 16384, 100, 10, 1, 25600}, // threshold + 16384 or more: nothing
        {25600, 25600, 100, 0, 1, 25600},     // equal to its blur: unchanged
        {64000, 60000, 100, 0, 0, 65535},     // clamped
        {1000, 4000, 100, 0, 0, 0},
    };
    // The last two cases leave the 16-bit range: 64000 + 4000 = 68000 is held at 65535, and 1000 -
    // 3000 = -2000 is held at 0. Without the clamp both would wrap when stored as a word.
    for (const Case& c : cases)
        EXPECT_EQ(CUnsharpMask::Sharpen16(c.original, c.blurred, c.amount, c.threshold, c.soft), c.expected)
            << c.original << " " << c.blurred << " " << c.amount << " " << c.threshold << " " << c.soft;
}

TEST(AnUnsharpMask, sharpensDeepPicturesAsItsEightBitTwinsAndZeroesTheFourthWord)
{
    const CDIBPtr narrow = MakePicture(64, 48, 24);
    // The same picture with each sample multiplied by 257, so that 255 becomes 65535 and the two
    // runs can be compared level by level.
    const CDIBPtr wide = Widened(narrow);
    for (int soft : {0, 1})
    {
        // Threshold 0: a threshold of t levels is t · 256 here against t · 257 in the widened samples.
        CUnsharpMaskParams p = Params(180, 3, 0, soft);
        CDIBPtr eight = CUnsharpMask().Run(narrow, p);
        CDIBPtr sixteen = CUnsharpMask().Run(wide, p);
        ASSERT_FALSE(eight.IsNull());
        ASSERT_FALSE(sixteen.IsNull());
        int largest = 0, changed = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
            {
                for (int c = 0; c < 3; ++c)
                {
                    // Dividing by 257 brings the deep sample back to the 8-bit scale. The division
                    // truncates, which adds to the difference that the limit below has to allow.
                    largest = std::max(largest, std::abs(SampleAt(sixteen, x, y, c) / 257 - SampleAt(eight, x, y, c)));
                    changed += SampleAt(eight, x, y, c) != SampleAt(narrow, x, y, c);
                }
                // A deep pixel is four words, three colours and one more, and the filter has to
                // write 0 to that last one for every pixel.
                ASSERT_EQ(reinterpret_cast<WORD*>(sixteen->GetScanLine(y))[4 * x + 3], 0);
            }
        // The 8-bit run rounds its luma and its blur to whole levels, and 1 + 1.8
        // times that half level reaches past one level on either side.
        EXPECT_LE(largest, 4) << "soft " << soft;
        // Guards against a filter that does nothing, which would also keep the twins close
        // together. Colour samples are counted, so at least a third of the 9216 must change.
        EXPECT_GT(changed, 64 * 48) << "the pattern's edges are sharpened";
    }
}

TEST(TheStreamingPath, givesTheSixteenBitDriversRowsInPlaceAndIntoANewPictureOnAnyWorkerCount)
{
    // 97 rows divide evenly among neither 4 nor 7 workers, so the shares are unequal and their
    // borders fall at different rows for each count.
    const CDIBPtr wide = Widened(MakePicture(53, 97, 24));
    // At these radii the two paths must agree to the byte. That does not hold for every radius:
    // the next test shows them differing at 9.
    for (int radius : {1, 3, 7})
    {
        CUnsharpMaskParams driverParams = Params(200, radius, 6, 1, 0);
        CDIBPtr driver = CUnsharpMask().Run(wide, driverParams);
        ASSERT_FALSE(driver.IsNull());
        for (int workers : {1, 4, 7})
        {
            CUnsharpMask filter;
            filter.maxThreads = workers;
            CUnsharpMaskParams p = Params(200, radius, 6, 1, 1);
            CDIBPtr streamed = filter.Run(wide, p);
            ASSERT_FALSE(streamed.IsNull());
            EXPECT_TRUE(SamePixels(streamed, driver)) << "radius " << radius << ", " << workers << " workers";

            // Taken afresh for each worker count, since the run below replaces the picture's
            // pixels with the sharpened ones.
            CDIBPtr inPlace = Copy(wide);
            p.inPlace = 1;
            // A new filter, so nothing the first one may have kept can help this run.
            CUnsharpMask again;
            again.maxThreads = workers;
            CDIBPtr result = again.Run(inPlace, p);
            ASSERT_FALSE(result.IsNull());
            // In place means that the returned picture shares the input's pixel memory and is not
            // merely equal to it.
            EXPECT_EQ(result->GetBits(), inPlace->GetBits()) << "the input itself";
            // Rows are overwritten while rows next to them still need the original samples for
            // their blur. Equality with the driver, which leaves its input alone, shows that no
            // already sharpened row was read as a source.
            EXPECT_TRUE(SamePixels(inPlace, driver)) << "in place, radius " << radius << ", " << workers << " workers";
        }
    }
}

TEST(TheStreamingPath, isTakenOnlyInSoftModeBelowRadiusSixteenAndStopsWhenAsked)
{
    const CDIBPtr wide = Widened(MakePicture(40, 40, 24));
    // Radius 16 and hard mode go through the 16-bit driver: the same bytes with the flag or without.
    for (const CUnsharpMaskParams& p : {Params(150, 16, 5, 1), Params(150, 9, 5, 0)})
    {
        // Two copies of the same settings that differ in the flag alone, so a difference in the
        // pictures could come only from the path taken.
        CUnsharpMaskParams with = p, without = p;
        with.streamingPath = 1;
        CDIBPtr a = CUnsharpMask().Run(wide, with), b = CUnsharpMask().Run(wide, without);
        ASSERT_FALSE(a.IsNull());
        EXPECT_TRUE(SamePixels(a, b)) << "radius " << p.radius << " soft " << p.softThreshold;
    }
    // Radius 9 in soft mode streams (its own squared-triangle kernel), the driver blurs by boxes.
    CUnsharpMaskParams streamed = Params(150, 9, 5, 1, 1), driven = Params(150, 9, 5, 1, 0);
    // The pictures have to differ here. This proves that the flag really leads to the streaming
    // path, which the comparisons of equal results cannot show.
    EXPECT_FALSE(SamePixels(CUnsharpMask().Run(wide, streamed), CUnsharpMask().Run(wide, driven)));
    CUnsharpMaskParams none = Params(0, 3, 5, 1, 1);
    EXPECT_TRUE(CUnsharpMask().Run(wide, none).IsNull()) << "the streaming path takes no amount of 0";
    CUnsharpMaskParams stopped = Params(150, 3, 5, 1, 1);
    stopped.progress = StopAtOnce;
    // A stopped run returns a null picture and not a partly sharpened one.
    EXPECT_TRUE(CUnsharpMask().Run(wide, stopped).IsNull());
}

TEST(AnUnsharpMask, keepsItsBlurForAnotherAmountButBlursAgainForAPictureOfAnotherSize)
{
    for (int bits : {8, 24, 64})
    {
        // Both sizes have 18000 pixels (60 · 300 and 90 · 200), so a kept blur recognised by its
        // pixel count alone would be wrongly used for the other picture.
        CDIBPtr first = MakePicture(60, 300, bits), other = MakePicture(90, 200, bits);
        if (bits == 64)
            first = Widened(MakePicture(60, 300, 24)), other = Widened(MakePicture(90, 200, 24));
        CUnsharpMask filter;
        // Without this the blur would not be kept for the second run. The fresh filters used for
        // comparison do not ask for it.
        filter.EnableCaching(1);
        filter.maxThreads = 1;
        CUnsharpMaskParams p = Params(200, 3, 2, 1);
        p.progress = CountBlurReports;
        blurReports = 0;
        ASSERT_FALSE(filter.Run(first, p).IsNull());
        // Shows that the counter does see a blur. Otherwise the zero expected after the second run
        // would prove nothing.
        EXPECT_GT(blurReports, 0) << bits;
        blurReports = 0;
        // The amount is applied after the blur, so the kept blur of radius 3 still fits.
        p.amount = 60;
        CDIBPtr again = filter.Run(first, p);
        EXPECT_EQ(blurReports, 0) << bits << ": another amount blurs nothing";
        CUnsharpMaskParams plain = p;
        // The comparison runs get no callback, so their own blurs do not add to the counter.
        plain.progress = nullptr;
        EXPECT_TRUE(SamePixels(again, CUnsharpMask().Run(first, plain))) << bits;

        // A picture of another size is blurred for itself, not read through the kept one.
        blurReports = 0;
        CDIBPtr sharpened = filter.Run(other, p);
        ASSERT_FALSE(sharpened.IsNull()) << bits;
        EXPECT_GT(blurReports, 0) << bits << ": another size blurs again";
        // Compared with a filter that has never seen the first picture, so leftovers from the
        // earlier size would show.
        EXPECT_TRUE(SamePixels(sharpened, CUnsharpMask().Run(other, plain))) << bits;
    }
}

// ---- beside libvips and ImageMagick ----------------------------------------------------------

namespace
{
// A one-band grey PGM read back as samples.
struct Grey
{
    // Samples are stored row by row from the top, as in the file. A maxValue above 255 marks a
    // 16-bit picture.
    int width = 0, height = 0, maxValue = 0;
    std::vector<int> samples;
};

bool ReadPgm(const std::string& path, Grey& grey)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    // The order matters: each && reads on from where the one before stopped, and the first
    // mismatch ends the reading.
    bool ok = std::fgetc(f) == 'P' && std::fgetc(f) == '5' && PpmNumber(f, grey.width) &&
              PpmNumber(f, grey.height) && PpmNumber(f, grey.maxValue);
    // A bad header gives a count of 0, so nothing is allocated or read from numbers that were
    // never filled in.
    const size_t n = ok ? static_cast<size_t>(grey.width) * grey.height : 0;
    const int bytes = grey.maxValue > 255 ? 2 : 1;
    std::vector<unsigned char> raw(n * bytes);
    ok = ok && std::fread(raw.data(), 1, raw.size(), f) == raw.size();
    std::fclose(f);
    grey.samples.resize(n);
    // Wide PGM samples have the high byte first, so 0x12 0x34 becomes 4660. After a short read the
    // loop is skipped, the samples stay 0 and the function returns false.
    for (size_t i = 0; ok && i < n; ++i)
        grey.samples[i] = bytes == 2 ? (raw[2 * i] << 8 | raw[2 * i + 1]) : raw[i];
    return ok;
}

CDIBPtr FromGrey(const Grey& grey)
{
    const bool wide = grey.maxValue > 255;
    CDIBFactoryLock factory;
    CDIBPtr p = factory->GetDIB(grey.width, grey.height, wide ? 16 : 8, wide ? 0 : 256, nullptr, nullptr, wide);
    // An 8-bit picture takes its palette of greys from GetGreyDIB and replaces the one made above;
    // a 16-bit picture has no palette and keeps the first.
    if (!wide)
        p = factory->GetGreyDIB(grey.width, grey.height, nullptr);
    for (int y = 0; y < grey.height; ++y)
        for (int x = 0; x < grey.width; ++x)
        {
            const int v = grey.samples[static_cast<size_t>(y) * grey.width + x];
            // The file runs from the top row down and the scan lines from the bottom up, so row 0
            // goes to scan line height - 1.
            BYTE* row = p->GetScanLine(grey.height - 1 - y);
            if (wide)
                reinterpret_cast<WORD*>(row)[x] = WORD(v);
            else
                row[x] = BYTE(v);
        }
    return p;
}
} // namespace

TEST(AnUnsharpMask, addsTheAmountOfTheDifferenceToItsBlurAsLibvipsDoes)
{
    TempFolder folder;
    for (bool wide : {false, true})
    {
        const char* depth = wide ? "16 bits" : "8 bits";
        const std::string type = wide ? "ushort" : "uchar";
        const std::string in = folder.File("photo.ppm"), luma = folder.File("luma.pgm"), mat = folder.File("y.mat"),
                          mask = folder.File("mask.mat"), result = folder.File("theirs.pgm");
        Ppm photo;
        ASSERT_TRUE(PeerPhotograph(folder, wide, in, photo)) << depth;
        {
            // The stream lives in its own block so that it is flushed and closed before vips opens
            // the file.
            std::ofstream m(mat);
            m << "3 1\n0.299 0.587 0.114\n"; // JFIF luma
        }
        // Makes the luma in floating point and rounds it before the cast, which would otherwise
        // cut off the fraction. Both programs then start from this same file, so a different luma
        // formula cannot enter the comparison.
        ASSERT_EQ(RunPeer("vips recomb " + in + " " + folder.File("y.v") + " " + mat + " && vips round " +
                          folder.File("y.v") + " " + folder.File("yr.v") + " rint && vips cast " + folder.File("yr.v") +
                          " " + luma + " " + type),
                  0);
        Grey grey;
        ASSERT_TRUE(ReadPgm(luma, grey));
        const CDIBPtr picture = FromGrey(grey);
        for (int radius : {2, 5})
        {
            const int amount = 150;
            // The peer gets the squared-triangle kernel for this radius as its mask, so that the
            // arithmetic is compared and not two different blurs.
            ASSERT_TRUE(WriteVipsMask(mask, SquaredTriangle(radius)));
            // Y + amount · (Y − blurred Y), in floating point, rounded and clipped once.
            std::ostringstream command;
            // For a sample of 100 whose blur is 90, the difference 10 times 1.5 is 15 and the
            // result 115.
            command << "vips convsep " << luma << " " << folder.File("b.v") << " " << mask
                    << " --precision float && vips subtract " << luma << " " << folder.File("b.v") << " "
                    << folder.File("d.v") << " && vips linear " << folder.File("d.v") << " " << folder.File("e.v")
                    << " " << amount / 100.0 << " 0 && vips add " << luma << " " << folder.File("e.v") << " "
                    << folder.File("s.v") << " && vips round " << folder.File("s.v") << " " << folder.File("sr.v")
                    << " rint && vips cast " << folder.File("sr.v") << " " << result << " " << type;
            ASSERT_EQ(RunPeer(command.str()), 0);
            Grey theirs;
            ASSERT_TRUE(ReadPgm(result, theirs));
            // Threshold 0 in hard mode makes the filter sharpen every difference, which is what
            // the peer's plain formula does.
            CUnsharpMaskParams p = Params(amount, radius, 0, 0);
            CDIBPtr ours = CUnsharpMask().Run(picture, p);
            ASSERT_FALSE(ours.IsNull());
            // One 8-bit level is 257 on the 16-bit scale, so the limit of two levels below means 2
            // or 514.
            const int level = wide ? 257 : 1;
            int largest = 0, changed = 0;
            // Leaves out a border of one radius, where the kernel reaches past the picture and the
            // result depends on how each program fills in the missing samples.
            for (int y = radius; y < grey.height - radius; ++y)
                for (int x = radius; x < grey.width - radius; ++x)
                {
                    const int a = SampleAt(ours, x, y, 0), b = theirs.samples[static_cast<size_t>(y) * grey.width + x];
                    largest = std::max(largest, std::abs(a - b));
                    changed += a != grey.samples[static_cast<size_t>(y) * grey.width + x];
                }
            EXPECT_LE(largest, 2 * level) << depth << " radius " << radius;
            EXPECT_GT(changed, grey.width * grey.height / 2) << depth << ": the photograph is sharpened";
        }
    }
}

TEST(AnUnsharpMask, sharpensTheLuminanceOfAColourPhotographAsImageMagickDoes)
{
    TempFolder folder;
    for (bool wide : {false, true})
    {
        const char* depth = wide ? "16 bits" : "8 bits";
        const std::string in = folder.File("photo.ppm"), result = folder.File("theirs.ppm");
        Ppm photo;
        ASSERT_TRUE(PeerPhotograph(folder, wide, in, photo)) << depth;
        const int radius = 3, amount = 120;
        std::ostringstream command;
        // After the change to YCbCr the R channel holds Y, so the peer sharpens the luma and
        // leaves both colour channels alone. The 0 before the x lets ImageMagick choose the
        // kernel's reach from the spread, and the final +0 is its threshold.
        command << "/usr/bin/convert " << in << " -colorspace YCbCr -channel R -unsharp 0x" << Spread(SquaredTriangle(radius)) << "+"
                << amount / 100.0 << "+0 +channel -colorspace sRGB -depth " << (wide ? 16 : 8) << " " << result;
        ASSERT_EQ(RunPeer(command.str()), 0);
        Ppm theirs;
        ASSERT_TRUE(ReadAnyPpm(result, theirs));
        CUnsharpMaskParams p = Params(amount, radius, 0, 0);
        CDIBPtr ours = CUnsharpMask().Run(FromPpm(photo), p);
        ASSERT_FALSE(ours.IsNull());
        double squares = 0, before = 0;
        long n = 0;
        // Wider than the filter's own reach, because the peer's Gaussian has longer tails: 9
        // pixels on each side are left out.
        const int margin = 3 * radius;
        for (int y = margin; y < photo.height - margin; ++y)
            for (int x = margin; x < photo.width - margin; ++x)
                for (int c = 0; c < 3; ++c)
                {
                    const double d = SampleAt(ours, x, y, c) - theirs.At(x, y, c);
                    // The distance of the untouched photograph from the peer's result, as the
                    // measure for the last check.
                    const double e = photo.At(x, y, c) - theirs.At(x, y, c);
                    squares += d * d, before += e * e, ++n;
                }
        const double top = wide ? 65535.0 : 255.0;
        // At 8 bits, 45 dB allows a mean squared error of about 2.06, or roughly 1.4 levels. Both
        // depths are measured against their own top value, so one limit serves for both.
        const double psnr = 10 * std::log10(top * top / (squares / n));
        EXPECT_GE(psnr, 45.0) << depth;
        // Light sharpening could pass the limit above even if the filter did nothing. Returning
        // the photograph unchanged would make both sums equal and fail here; a quarter of the
        // squares means about half the distance.
        EXPECT_LT(squares, before / 4) << depth << ": nearer to the peer's sharpening than to the photograph";
    }
}

} // namespace unsharp_mask_test
