// The develop processor on Debian's sample Canon raw through the RAW
// plug-in, beside LibRaw's dcraw_emu: full quality in standard mode, tune
// mode on a quarter-size view, white balance from the camera's values.
#include "DevelopTestSupport.h"
#include "SensorSource.h"

#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/develop/ColorTemperature.h"
#include "Common/imaging/develop/DevelopProcessor.h"
#include "Common/imaging/develop/DevelopSettings.h"
#include "Common/imaging/develop/LegacyDevelopSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>

namespace develop_processor_test
{
using developtest::Shell;

// A 16-bit RGB picture, rows from the top.
struct Rgb16
{
    // Both sizes stay 0 when a picture could not be had, and the size assertions of the test then
    // fail instead of comparing nothing.
    int width = 0, height = 0;
    std::vector<uint16_t> v; // three a pixel
    // No bounds check, so x and y must lie inside the picture. The cast to size_t comes before the
    // multiplication, so the index is not computed in int.
    const uint16_t* At(int x, int y) const { return v.data() + (size_t(y) * width + x) * 3; }
};

// dcraw_emu's 16-bit PPM of the sample raw.
Rgb16 DcrawEmu(const std::string& options)
{
    Rgb16 out;
    std::string bytes;
    // "-Z -" sends the picture to standard output, where the pipe picks it up. Messages go to
    // /dev/null so they can't mix with the pixel bytes.
    FILE* pipe = ::popen(("dcraw_emu " + options + " -Z - " + std::string(developtest::kCr2) + " 2>/dev/null").c_str(), "r");
    if (!pipe)
        return out;
    char buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        bytes.append(buffer, n);
    ::pclose(pipe);
    std::istringstream in(bytes);
    std::string magic;
    int maxval = 0;
    in >> magic >> out.width >> out.height >> maxval;
    // Exactly one whitespace byte separates the maximum value from the pixels. Skipping more would
    // eat pixel bytes that happen to look like blanks.
    in.get();
    const size_t start = size_t(in.tellg());
    // The magic is tested first: with no output at all tellg() gives -1 and start means nothing,
    // but the empty magic has already ended the test.
    if (magic != "P6" || maxval != 65535 || bytes.size() < start + size_t(out.width) * out.height * 6)
        return Rgb16{};
    out.v.resize(size_t(out.width) * out.height * 3);
    // 16-bit PPM samples store the high byte first: bytes 0x12 0x34 become 0x1234.
    for (size_t i = 0; i < out.v.size(); ++i)
        out.v[i] = uint16_t(uint8_t(bytes[start + 2 * i]) << 8 | uint8_t(bytes[start + 2 * i + 1]));
    return out;
}

Rgb16 FromDib(const CDIBPtr& dib)
{
    Rgb16 out;
    out.width = dib->GetWidth();
    out.height = dib->GetHeight();
    out.v.resize(size_t(out.width) * out.height * 3);
    for (int y = 0; y < out.height; ++y)
    {
        const uint16_t* row = reinterpret_cast<const uint16_t*>(dib->GetScanLine(out.height - 1 - y));
        for (int x = 0; x < out.width; ++x)
            for (int k = 0; k < 3; ++k)
                out.v[(size_t(y) * out.width + x) * 3 + k] = row[x * 4 + k];
    }
    return out;
}

const developtest::SensorSource& Sensor()
{
    return developtest::SampleSensor(/*half=*/false);
}

TEST(TheDevelopProcessor, developsACameraRawAsDcrawEmuDoesAtFullQuality)
{
    const developtest::SensorSource& s = Sensor();
    ASSERT_GT(s.width, 0) << s.error;
    const CDIBPtr developed = ApplyDevelopProcessing(s.Picture(), true, s.info, s.name.c_str(), nullptr, 1.0, nullptr,
                                                     nullptr, 1, /*output8Bit=*/false);
    ASSERT_FALSE(developed.IsNull());
    const Rgb16 ours = FromDib(developed);
    const Rgb16 theirs = DcrawEmu("-w -W -6 -q 3");
    ASSERT_EQ(theirs.width, ours.width);
    ASSERT_EQ(theirs.height, ours.height);
    // Pixels near a balanced sensor sample at or above white are left out.
    double mul[4];
    // A missing fourth value falls back to the one at index 1: {2000, 1000, 1500, 0} gives a
    // multiplier of 1000 for colour 3.
    for (int c = 0; c < 4; ++c)
        mul[c] = s.info.cameraValues[c] > 0 ? s.info.cameraValues[c] : s.info.cameraValues[1];
    const double smallest = std::min({mul[0], mul[1], mul[2], mul[3]});
    std::vector<uint8_t> clipped(size_t(s.width) * s.height, 0);
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
        {
            const int k = MosaicColour(s.info.mosaicPattern, y, x);
            // Dividing by the smallest multiplier makes the least gain 1. With multipliers 2000
            // and 1000 the stronger colour reaches white at half the white level. The mark spreads
            // two pixels each way because interpolation carries a clipped sample into its
            // neighbours.
            if (double(s.At(x, y)[k]) * mul[k] / smallest >= s.info.whiteLevel)
                for (int dy = -2; dy <= 2; ++dy)
                    for (int dx = -2; dx <= 2; ++dx)
                        if (y + dy >= 0 && y + dy < s.height && x + dx >= 0 && x + dx < s.width)
                            clipped[size_t(y + dy) * s.width + x + dx] = 1;
        }
    double sum = 0, ourR = 0, ourG = 0, ourB = 0, theirR = 0, theirG = 0, theirB = 0;
    long long n = 0;
    // A border of four pixels is left out, as interpolation lacks neighbours there. The mask is
    // indexed by sensor coordinates, so both pictures must match the sensor pixel for pixel.
    for (int y = 4; y < ours.height - 4; ++y)
        for (int x = 4; x < ours.width - 4; ++x)
        {
            if (clipped[size_t(y) * s.width + x])
                continue;
            const uint16_t* a = ours.At(x, y);
            const uint16_t* b = theirs.At(x, y);
            for (int k = 0; k < 3; ++k)
            {
                const double d = double(a[k]) - b[k];
                sum += d * d;
            }
            ourR += a[0], ourG += a[1], ourB += a[2];
            theirR += b[0], theirG += b[1], theirB += b[2];
            ++n;
        }
    // More than half the picture must remain, which also keeps n from being 0 in the division
    // below.
    ASSERT_GT(n, (long long)ours.width * ours.height / 2);
    // The mean is over 3n samples. A root mean square error of about 825 out of 65535 gives 38 dB,
    // the limit below.
    const double psnr = 10.0 * std::log10(65535.0 * 65535.0 / (sum / (3.0 * n)));
    EXPECT_GE(psnr, 38.0);
    // Ratios of sums cancel a common brightness factor, so these two lines test the colour balance
    // alone, to one percent.
    EXPECT_NEAR((ourR / ourG) / (theirR / theirG), 1.0, 0.01);
    EXPECT_NEAR((ourB / ourG) / (theirB / theirG), 1.0, 0.01);
    std::printf("PSNR %.2f dB, R/G %.4f vs %.4f, B/G %.4f vs %.4f\n", psnr, ourR / ourG, theirR / theirG, ourB / ourG,
                theirB / theirG);
}
} // namespace develop_processor_test
