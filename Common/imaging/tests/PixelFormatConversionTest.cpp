/*
 * Checks the conversions between pixel formats, the distance and choice of formats, progress and
 * cancelling, and the splitting and joining of alpha. The central test converts a generated
 * picture from each listed format to each other one; Expected names the rule a pair must obey, and
 * ColourAt and IndexAt read the pixels back without the code under test. Further tests pin down
 * palettes, single samples, raw buffers and guard bytes. A format is named by its integer code
 * throughout, so a code added to the list also needs its case in Bits, MakeSource and Expected.
 */
#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/PixelFormatConversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace pixel_format_conversion_test {

namespace
{

// 65, 68 and 72 are indexed with grey palettes, 129, 132 and 136 indexed with colour palettes. 80
// is 16-bit grey and 37 has 5 bits a component; 40, 296 and 48 have 24, 32 and 64 bits a pixel.
const int kCodes[] = {37, 40, 48, 65, 68, 72, 80, 129, 132, 136, 296};
constexpr int kWidth = 37; // odd, so that every depth has row padding
constexpr int kHeight = 11;

// Components in the byte order of a 24-bit row. They are ints, so that sums and differences do not
// wrap and -1 can mark a depth that ColourAt does not know.
struct Bgr
{
    int b, g, r;
};

int Bits(int code)
{
    switch (code)
    {
    case 65:
    case 129:
        return 1;
    case 68:
    case 132:
        return 4;
    case 72:
    case 136:
        return 8;
    case 37:
    case 80:
        return 16;
    case 40:
        return 24;
    case 296:
        return 32;
    case 48:
        return 64;
    }
    return 0;
}

bool Indexed(int code)
{
    return Bits(code) <= 8;
}

// The weights add up to 1024, so the shift by 10 maps white to exactly 255. The fraction is
// dropped: pure red gives 306 * 255 / 1024 = 76.2, stored as 76.
int Grey(const Bgr& c)
{
    return (601 * c.g + 306 * c.r + 117 * c.b) >> 10;
}

// Builds the value from bytes, low byte first, so the pointer need not be aligned.
unsigned Word(const BYTE* p)
{
    return p[0] | (p[1] << 8);
}

// The palette a test source of `code` carries.
std::vector<RGBQUAD> SourcePalette(int code)
{
    const int n = 1 << Bits(code);
    std::vector<RGBQUAD> table(n);
    // Bit 0x40 is set in 65, 68 and 72 and clear in 129, 132 and 136, so it separates grey from
    // colour palettes.
    const bool grey = (code & 0x40) != 0;
    for (int i = 0; i < n; ++i)
    {
        // Spreads the entries evenly over 0 to 255: steps of 17 for 16 entries, and 0 and 255 for
        // two. In a colour palette blue rises while red falls, so entry 0 is blue 0, green 40, red
        // 255.
        const int v = n > 1 ? i * 255 / (n - 1) : 0;
        table[i] = grey ? RGBQUAD{BYTE(v), BYTE(v), BYTE(v), 0}
                        : RGBQUAD{BYTE(v), BYTE((v * 7 + 40) % 256), BYTE(255 - v), 0};
    }
    return table;
}

// A test picture of `code` with smooth but varied content.
CDIBPtr MakeSource(int code)
{
    CDIBFactoryLock factory;
    const int bits = Bits(code);
    std::vector<RGBQUAD> table = Indexed(code) ? SourcePalette(code) : std::vector<RGBQUAD>{};
    // Formats 37 and 80 both have 16 bits, so the last argument is what asks for grey samples.
    CDIBPtr p = factory->GetDIB(kWidth, kHeight, bits, static_cast<int>(table.size()),
                                table.empty() ? nullptr : table.data(), nullptr, code == 80);
    if (p.IsNull())
        return p;
    // The 1- and 4-bit cases below OR their pixels into the row, and the 32-bit case leaves two
    // bytes a pixel unwritten, so the buffer must start at zero.
    std::memset(p->GetBits(), 0, p->GetImageSize());
    for (int y = 0; y < kHeight; ++y)
    {
        BYTE* row = p->GetScanLine(y);
        for (int x = 0; x < kWidth; ++x)
        {
            // The mask is needed: at the last pixel 36 * 977 + 10 * 3571 = 70882, which wraps to
            // 5346.
            const int s = (x * 977 + y * 3571) & 0xFFFF; // a 16-bit value that varies everywhere
            switch (code)
            {
            case 65:
            case 129:
                if ((x + y) % 3 == 0)
                    row[x >> 3] |= BYTE(0x80 >> (x & 7));
                break;
            case 68:
            case 132:
                row[x >> 1] |= BYTE(((x + 2 * y) & 15) << ((x & 1) ? 0 : 4));
                break;
            case 72:
            case 136:
                row[x] = BYTE(x * 7 + y * 13);
                break;
            case 37: {
                // Red in bits 10 to 14, green in bits 5 to 9, blue in the lowest five; the word is
                // then stored low byte first.
                unsigned w = ((x % 32) << 10) | (((y * 3) % 32) << 5) | ((x + y) % 32);
                row[2 * x] = BYTE(w);
                row[2 * x + 1] = BYTE(w >> 8);
                break;
            }
            case 40:
                row[3 * x] = BYTE(x * 7);
                row[3 * x + 1] = BYTE(y * 23);
                row[3 * x + 2] = BYTE((x * y * 5) % 256);
                break;
            case 296:
                row[4 * x] = BYTE(x);
                row[4 * x + 3] = 255;
                break;
            case 80:
                row[2 * x] = BYTE(s);
                row[2 * x + 1] = BYTE(s >> 8);
                break;
            case 48:
                // The fourth sample varies as well, so a conversion that let it leak into the
                // colour would give wrong values.
                for (int c = 0; c < 4; ++c)
                {
                    const unsigned v = (s + c * 12345) & 0xFFFF;
                    row[8 * x + 2 * c] = BYTE(v);
                    row[8 * x + 2 * c + 1] = BYTE(v >> 8);
                }
                break;
            }
        }
    }
    return p;
}

// The 24-bit colour of a picture's pixel, read independently of the code under test.
Bgr ColourAt(const CDIB* p, int x, int y)
{
    const BYTE* row = p->GetScanLine(y);
    const RGBQUAD* table = p->GetPalette();
    auto entry = [&](int i) { return Bgr{table[i].rgbBlue, table[i].rgbGreen, table[i].rgbRed}; };
    switch (p->GetBitCount())
    {
    case 1:
        return entry((row[x >> 3] >> (7 - (x & 7))) & 1);
    case 4:
        return entry((x & 1) ? (row[x >> 1] & 15) : (row[x >> 1] >> 4));
    case 8:
        return entry(row[x]);
    case 16: {
        const unsigned w = Word(row + 2 * x);
        // The compression field tells the two 16-bit layouts apart. Grey keeps only its high byte,
        // as the conversion to 24 bits does.
        if (p->GetInfoHeader()->biCompression == BI_GREY16)
            return Bgr{int(w >> 8), int(w >> 8), int(w >> 8)};
        // Five bits are expanded by a plain shift, so the brightest component is 31 << 3 = 248 and
        // not 255.
        return Bgr{int((w & 31) << 3), int(((w >> 5) & 31) << 3), int(((w >> 10) & 31) << 3)};
    }
    case 24:
        return Bgr{row[3 * x], row[3 * x + 1], row[3 * x + 2]};
    case 32:
        return Bgr{row[4 * x], row[4 * x + 1], row[4 * x + 2]};
    case 64:
        // The samples are stored red, green, blue, low byte first, so offsets 5, 3 and 1 are the
        // high bytes of blue, green and red.
        return Bgr{row[8 * x + 5], row[8 * x + 3], row[8 * x + 1]};
    }
    return Bgr{-1, -1, -1};
}

// Gives the stored index without looking at the palette, so a test can tell copied indices from
// merely equal colours. Meant for depths up to 8 bits.
int IndexAt(const CDIB* p, int x, int y)
{
    const BYTE* row = p->GetScanLine(y);
    switch (p->GetBitCount())
    {
    case 1:
        return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4:
        return (x & 1) ? (row[x >> 1] & 15) : (row[x >> 1] >> 4);
    default:
        return row[x];
    }
}

// The weights add up to 1, so the result spans 0 to 65535. The fraction is kept here and cut off
// where the samples are compared.
double Grey16Of(const Bgr& c)
{
    return (0.11 * c.b + 0.59 * c.g + 0.3 * c.r) / 255.0 * 65535.0;
}

// The rule a converted picture has to follow. Fails and SameHandle are settled on the handle
// alone; the other rules are checked pixel by pixel in the test over the pairs of formats.
enum class Expect
{
    Fails,
    SameHandle,
    ExactColour,   // every pixel's colour is the source's (expanded) colour
    ExactGrey,     // every index is the source's grey value, grey ramp palette
    Widened,       // 16-bit samples = 8-bit colour × 256
    Grey16,        // the 0.11/0.59/0.3 formula
    Dithered555,   // each component rounded down or up to 5 bits
    Reduced,       // valid indices into a palette of at most the target's size
};

// The order of the tests matters: the identity comes first so that 296 to 296 is not counted as a
// failure, and 296 to 40 must be let through before the line that refuses every other pair with
// 296.
Expect Expected(int from, int to)
{
    if (from == to)
        return Expect::SameHandle;
    if (from == 296 && to == 40)
        return Expect::ExactColour; // the alpha dropped
    if (from == 296 || to == 296)
        return Expect::Fails;
    switch (to)
    {
    case 40:
        return Expect::ExactColour;
    case 72:
        return Expect::ExactGrey;
    case 48:
        // A 16-bit grey sample is copied whole into the wide picture, whereas the other sources
        // reach it through 8-bit colour and so have a zero low byte.
        return from == 80 ? Expect::ExactColour : Expect::Widened;
    case 80:
        return Expect::Grey16;
    case 37:
        return Expect::Dithered555;
    case 68:
        // Only a two-entry grey source can keep its palette in a 4-bit grey picture. A two-colour
        // source, 129, may hold real colours and is reduced.
        return from == 65 ? Expect::ExactColour : Expect::Reduced;
    case 132:
        return from == 65 || from == 129 || from == 68 ? Expect::ExactColour : Expect::Reduced;
    case 136:
        // These sources have at most 256 palette entries, so indices and palette fit and no colour
        // changes. For 132 the same holds without 72, which has too many entries.
        return from == 65 || from == 68 || from == 129 || from == 132 || from == 72 ? Expect::ExactColour
                                                                                    : Expect::Reduced;
    default: // 65, 129
        // Two-colour targets count as reduced even from 65 to 129, so for them only index range,
        // palette size, grey entries and mean colour are checked.
        return Expect::Reduced;
    }
}

} // namespace

TEST(AFormatDistance, ratesConversionsAndMarksTheLossyOnes)
{
    struct Case
    {
        int from, to, distance, lossy;
    };
    // The pairs with -1 have no rated distance and report lossy as 0. 296 to 40 is among them
    // although IP_ConvertDIB performs that conversion.
    const Case cases[] = {{40, 40, 0, 0},   {37, 40, 1, 0},   {40, 37, 2, 1},  {48, 40, 1, 1},  {65, 129, 1, 0},
                          {72, 136, 1, 0},  {136, 72, 4, 1},  {80, 48, 1, 0},  {48, 80, 5, 1},  {132, 40, 2, 0},
                          {129, 37, 5, 1},  {296, 296, 0, 0}, {296, 40, -1, 0}, {40, 296, -1, 0}, {41, 40, -1, 0},
                          {40, 0, -1, 0}};
    for (const auto& c : cases)
    {
        // 7 is neither of the two answers, so a call that leaves the flag unset is noticed, also
        // for pairs that return -1.
        int lossy = 7;
        EXPECT_EQ(IP_FormatDistance(c.from, c.to, &lossy), c.distance) << c.from << "->" << c.to;
        EXPECT_EQ(lossy, c.lossy) << c.from << "->" << c.to;
    }
    EXPECT_EQ(IP_FormatDistance(65, 40, nullptr), 8);
    // Every listed pair is usable, and only the identity has distance 0.
    for (int from : {37, 40, 48, 65, 68, 72, 80, 129, 132, 136})
        for (int to : {37, 40, 48, 65, 68, 72, 80, 129, 132, 136})
        {
            // The identity must give exactly 0, and any other pair of these ten codes between 1
            // and 9.
            const int d = IP_FormatDistance(from, to, nullptr);
            EXPECT_GE(d, from == to ? 0 : 1);
            EXPECT_LE(d, from == to ? 0 : 9);
        }
}

TEST(AFormatPick, prefersTheNearestAndAmongEqualsTheLast)
{
    struct Case
    {
        int wanted;
        std::vector<int> list;
        int expected;
    };
    // -1 stands for no choice: an empty list, an unknown wanted code, or a list without a usable
    // pair. For 72 the list order does not matter, because 136 is at distance 1 and 40 is further
    // away.
    const Case cases[] = {
        {296, {296}, 296},        {40, {296}, -1},          {72, {40, 136}, 136},   {72, {136, 40}, 136},
        {72, {40, 48}, 40},       {40, {}, -1},             {40, {37, 48}, 48},     {65, {68, 68}, 68},
        {999, {40, 72}, -1},      {136, {40, 72, 132}, 40},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IP_PickBestFormat(c.wanted, c.list.data(), static_cast<int>(c.list.size())), c.expected)
            << c.wanted;
    // Among equal distances, the element nearest the end wins: two different
    // codes at one distance from 65 (129 and 68 are 1 and 2; 37 is 7, 40 is 8).
    const int equal[] = {129, 129};
    EXPECT_EQ(IP_PickBestFormat(65, equal, 2), 129);
}

TEST(APixelFormatConversion, handlesEveryPairOfTheListedFormats)
{
    for (int from : kCodes)
    {
        CDIBPtr source = MakeSource(from);
        ASSERT_FALSE(source.IsNull());
        // A 72 and a 136 source differ only in the palette given to the factory, so the format
        // must be recognised from the palette's contents. A wrong answer here would make the whole
        // row of pairs meaningless.
        ASSERT_EQ(source->GetPixelFormat(), from);
        for (int to : kCodes)
        {
            SCOPED_TRACE(std::to_string(from) + " -> " + std::to_string(to));
            const Expect expect = Expected(from, to);
            CDIBPtr result = IP_ConvertDIB(source, to, nullptr, nullptr, nullptr, 0);
            if (expect == Expect::Fails)
            {
                EXPECT_TRUE(result.IsNull());
                continue;
            }
            ASSERT_FALSE(result.IsNull());
            if (expect == Expect::SameHandle)
            {
                // No copy is made when the format already fits, so the caller shares the picture
                // with the source handle.
                EXPECT_TRUE(result == source);
                continue;
            }
            const CDIB* out = result.GetSafeDIB();
            EXPECT_FALSE(result == source);
            EXPECT_EQ(out->GetBitCount(), Bits(to));
            EXPECT_EQ(out->GetWidth(), kWidth);
            EXPECT_EQ(out->GetHeight(), kHeight);
            // 64-bit and 16-bit grey pictures carry a compression value of their own; 37 has plain
            // BI_RGB, which is how ColourAt can tell it from 80.
            EXPECT_EQ(out->GetInfoHeader()->biCompression, to == 48 ? BI_RGB16 : to == 80 ? BI_GREY16 : BI_RGB);
            const CDIB* in = source.GetSafeDIB();
            // Mismatches are counted and asserted once a pair, so a broken conversion reports one
            // number and not hundreds of failures.
            int bad = 0;
            double sumIn[3] = {0, 0, 0}, sumOut[3] = {0, 0, 0};
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x)
                {
                    const Bgr c = ColourAt(in, x, y);
                    const BYTE* o = out->GetScanLine(y);
                    switch (expect)
                    {
                    case Expect::ExactColour: {
                        const Bgr r = ColourAt(out, x, y);
                        if (to == 48 && from == 80)
                        {
                            // All 16 bits have to survive in each colour sample, and the fourth
                            // sample is set to its maximum. ColourAt looks at high bytes only and
                            // would miss a lost low byte.
                            const unsigned s = Word(in->GetScanLine(y) + 2 * x);
                            bad += Word(o + 8 * x) != s || Word(o + 8 * x + 2) != s || Word(o + 8 * x + 4) != s ||
                                   Word(o + 8 * x + 6) != 65535;
                        }
                        else
                        {
                            bad += r.b != c.b || r.g != c.g || r.r != c.r;
                        }
                        break;
                    }
                    case Expect::ExactGrey:
                        // The index itself must be the grey value and its palette entry must show
                        // that same value, so the pixels can be used as grey samples without the
                        // palette.
                        bad += IndexAt(out, x, y) != Grey(c) || out->GetPalette()[Grey(c)].rgbRed != Grey(c);
                        break;
                    case Expect::Widened:
                        // Multiplying by 256 leaves the low byte 0: 255 becomes 65280, not 65535.
                        // The samples are checked in the order red, green, blue.
                        bad += Word(o + 8 * x) != unsigned(c.r * 256) || Word(o + 8 * x + 2) != unsigned(c.g * 256) ||
                               Word(o + 8 * x + 4) != unsigned(c.b * 256);
                        break;
                    case Expect::Grey16: {
                        double expected;
                        if (from == 48)
                        {
                            const BYTE* s = in->GetScanLine(y) + 8 * x;
                            // A 64-bit source is weighted at full depth, with red in the first
                            // word and blue in the third. Going through ColourAt would drop the
                            // low bytes and give another result.
                            expected = 0.11 * Word(s + 4) + 0.59 * Word(s + 2) + 0.3 * Word(s);
                        }
                        else
                        {
                            expected = Grey16Of(c);
                        }
                        // The cast cuts the fraction off, so a conversion that rounded to the
                        // nearest value would fail.
                        bad += Word(o + 2 * x) != static_cast<unsigned>(expected);
                        break;
                    }
                    case Expect::Dithered555: {
                        const unsigned w = Word(o + 2 * x);
                        const int got[3] = {int(w & 31), int((w >> 5) & 31), int((w >> 10) & 31)};
                        // Dithering may take the next step up, but no further: a component of 100
                        // is 12.5 steps and may become 12 or 13, while 255 is already at 31 and
                        // may not go past it.
                        const int want[3] = {c.b >> 3, c.g >> 3, c.r >> 3};
                        for (int k = 0; k < 3; ++k)
                            bad += got[k] != want[k] && got[k] != std::min(31, want[k] + 1);
                        break;
                    }
                    case Expect::Reduced: {
                        const int colours = out->GetNumColors();
                        // An index at or above the colour count would point past the palette, even
                        // where the bit depth has room for it.
                        bad += IndexAt(out, x, y) >= colours;
                        const Bgr r = ColourAt(out, x, y);
                        sumIn[0] += c.b, sumIn[1] += c.g, sumIn[2] += c.r;
                        sumOut[0] += r.b, sumOut[1] += r.g, sumOut[2] += r.r;
                        break;
                    }
                    default:
                        break;
                    }
                }
            EXPECT_EQ(bad, 0);
            if (expect == Expect::Reduced)
            {
                EXPECT_LE(out->GetNumColors(), 1 << Bits(to));
                EXPECT_GE(out->GetNumColors(), 2);
                // 72 is absent because that target is checked as ExactGrey and does not get here.
                const bool greyTarget = to == 65 || to == 68 || to == 129;
                const bool greySource = from == 65 || from == 68 || from == 72 || from == 80;
                // Turning colours into greys shifts the channel means by itself, so the means are
                // compared only when the target can hold colour or the source is grey already.
                if (!greyTarget || greySource)
                {
                    for (int k = 0; k < 3; ++k) // error diffusion keeps the mean colour
                        EXPECT_NEAR(sumOut[k] / (kWidth * kHeight), sumIn[k] / (kWidth * kHeight), 12.0) << k;
                }
                if (greyTarget)
                {
                    for (int i = 0; i < out->GetNumColors(); ++i)
                        EXPECT_EQ(out->GetPalette()[i].rgbRed, out->GetPalette()[i].rgbBlue);
                }
            }
        }
    }
}

TEST(APixelFormatConversion, keepsPalettesWhereItCopiesIndices)
{
    struct Case
    {
        int from, to, colours;
    };
    // The colour count stays the source's own and is not filled up to the target's maximum: 65 to
    // 68 still has 2 entries, not 16.
    for (Case c : {Case{129, 129, 2}, Case{65, 68, 2}, Case{129, 132, 2}, Case{132, 136, 16}, Case{68, 68, 16},
                   Case{136, 136, 256}})
    {
        CDIBPtr source = MakeSource(c.from);
        RGBQUAD remap[2] = {{1, 2, 3, 0}, {4, 5, 6, 0}};
        // A palette given for a copying pair is not used (for 129 and 68 targets).
        const bool give = c.from == c.to && c.to != 136;
        // Where the two-entry palette is offered, for 129 and 68, the result must still show the
        // source's own 2 or 16 entries.
        CDIBPtr result = IP_ConvertDIB(source, c.to, nullptr, nullptr, give ? remap : nullptr, give ? 2 : 0);
        ASSERT_FALSE(result.IsNull()) << c.from << "->" << c.to;
        EXPECT_EQ(result->GetNumColors(), c.colours) << c.from << "->" << c.to;
        for (int i = 0; i < c.colours; ++i)
            EXPECT_EQ(std::memcmp(&result->GetPalette()[i], &source->GetPalette()[i], 3), 0);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                ASSERT_EQ(IndexAt(result.GetSafeDIB(), x, y), IndexAt(source.GetSafeDIB(), x, y));
    }
}

TEST(APixelFormatConversion, remapsToASuppliedPalette)
{
    // The source's colours are all in the supplied palette, in another order,
    // and each sits at the centre of its own histogram cell: no error arises,
    // so every pixel keeps its exact colour.
    for (int to : {136, 132})
    {
        const int count = to == 136 ? 256 : 16;
        std::vector<RGBQUAD> table(count);
        // Blue repeats every 32 entries and green moves by 32 with each such group, so no two
        // entries are equal and each colour has one right index. Entry 33, for example, is blue
        // 12, green 34, red 28.
        for (int i = 0; i < count; ++i)
            table[i] = RGBQUAD{BYTE((i % 32) * 8 + 4), BYTE((i / 32) * 32 + 2 + (i % 3) * 4),
                               BYTE(((i * 3) % 32) * 8 + 4), 0};
        CDIBFactoryLock factory;
        CDIBPtr source = factory->GetDIB(kWidth, kHeight, to == 136 ? 8 : 4, count, table.data(), nullptr, FALSE);
        ASSERT_FALSE(source.IsNull());
        std::memset(source->GetBits(), 0, source->GetImageSize());
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
            {
                const int index = (x * 7 + y * 11) % count;
                BYTE* row = source->GetScanLine(y);
                if (to == 136)
                    row[x] = BYTE(index);
                else
                    row[x >> 1] |= BYTE(index << ((x & 1) ? 0 : 4));
            }
        // Reversing the palette moves entry i to count - 1 - i. Copying the indices unchanged
        // would therefore show wrong colours, and the index check below follows from the same
        // formula.
        std::vector<RGBQUAD> palette(table.rbegin(), table.rend());
        CDIBPtr result = IP_ConvertDIB(source, to, nullptr, nullptr, palette.data(), count);
        ASSERT_FALSE(result.IsNull()) << to;
        EXPECT_EQ(result->GetNumColors(), count);
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(std::memcmp(&result->GetPalette()[i], &palette[i], 3), 0);
        int bad = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
            {
                const Bgr a = ColourAt(source.GetSafeDIB(), x, y), b = ColourAt(result.GetSafeDIB(), x, y);
                bad += a.b != b.b || a.g != b.g || a.r != b.r;
                bad += IndexAt(result.GetSafeDIB(), x, y) != count - 1 - IndexAt(source.GetSafeDIB(), x, y);
            }
        EXPECT_EQ(bad, 0) << to;
    }
    // A count of 0 takes the whole palette (256 entries for an 8-bit target).
    std::vector<RGBQUAD> supplied = SourcePalette(136);
    // Here the count alone is 0 while the pointer is valid, and the result still has 256 entries.
    CDIBPtr whole = IP_ConvertDIB(MakeSource(40), 136, nullptr, nullptr, supplied.data(), 0);
    ASSERT_FALSE(whole.IsNull());
    EXPECT_EQ(whole->GetNumColors(), 256);
}

TEST(ADirectConversion, followsTheSampleRules)
{
    CDIBFactoryLock factory;
    CDIBPtr grey16 = factory->GetDIB(3, 1, 16, 0, nullptr, nullptr, TRUE);
    // The sample is 0x1234, stored low byte first. Both 8-bit results keep 0x12 and drop 0x34.
    grey16->GetBits()[0] = 0x34;
    grey16->GetBits()[1] = 0x12;
    CDIBPtr rgb = IP_ConvertGrey16To24(grey16, nullptr, nullptr);
    ASSERT_FALSE(rgb.IsNull());
    EXPECT_EQ(rgb->GetBits()[0], 0x12);
    EXPECT_EQ(rgb->GetBits()[1], 0x12);
    EXPECT_EQ(rgb->GetBits()[2], 0x12);
    CDIBPtr grey8 = IP_ConvertGrey16ToGrey8(grey16, nullptr, nullptr);
    ASSERT_FALSE(grey8.IsNull());
    EXPECT_EQ(grey8->GetPixelFormat(), PF_GREY8);
    EXPECT_EQ(grey8->GetBits()[0], 0x12);

    CDIBPtr rgb24 = factory->GetDIB(1, 1, 24, 0, nullptr, nullptr, FALSE);
    rgb24->GetBits()[0] = 0xAB;
    rgb24->GetBits()[1] = 0x01;
    rgb24->GetBits()[2] = 0xFF;
    CDIBPtr wide = IP_ConvertRGB24ToRGB16(rgb24, nullptr, nullptr);
    ASSERT_FALSE(wide.IsNull());
    EXPECT_EQ(Word(wide->GetBits() + 4), 0xAB00u); // blue is the third word
    EXPECT_EQ(Word(wide->GetBits() + 2), 0x0100u);
    EXPECT_EQ(Word(wide->GetBits()), 0xFF00u);

    CDIBPtr pal8 = MakeSource(136);
    // The source is an indexed colour picture, accepted here by its depth. Its index is widened
    // and the palette ignored: pixel (5, 2) has index 5 * 7 + 2 * 13 = 61, which becomes 15616.
    CDIBPtr deep = IP_ConvertGrey8ToGrey16(pal8, nullptr, nullptr);
    ASSERT_FALSE(deep.IsNull());
    EXPECT_EQ(deep->GetPixelFormat(), PF_GREY16);
    EXPECT_EQ(Word(deep->GetScanLine(2) + 2 * 5), unsigned(pal8->GetScanLine(2)[5]) * 256);

    // A source of the wrong format gives an empty handle.
    struct Case
    {
        // The direct conversions share one signature, so one loop can give each of them a source
        // it does not accept, and then an empty handle.
        CDIBPtr (*convert)(const CDIBPtr&, IP_ProgressCallback, void*);
        int wrong;
    };
    const Case wrong[] = {{IP_ConvertRGB16To24, 40},    {IP_ConvertRGB24ToRGB16, 48}, {IP_ConvertGrey8ToGrey16, 40},
                          {IP_ConvertRGB24ToGrey16, 72}, {IP_ConvertGrey16To24, 37},   {IP_ConvertGrey16ToGrey8, 72},
                          {IP_ConvertGrey16ToRGB16, 48}, {IP_ConvertRGB16ToGrey16, 80}};
    for (const auto& c : wrong)
    {
        EXPECT_TRUE(c.convert(MakeSource(c.wrong), nullptr, nullptr).IsNull()) << c.wrong;
        EXPECT_TRUE(c.convert(CDIBPtr(), nullptr, nullptr).IsNull());
    }
}

namespace
{
// Keeps what the progress callback was told, in order, and how many calls may pass before it
// cancels. The default limit is too high to be reached here.
struct Reports
{
    std::vector<std::pair<int, int>> calls;
    int allow = 1 << 30;
};
int Record(void* data, int done, int total)
{
    auto* r = static_cast<Reports*>(data);
    r->calls.emplace_back(done, total);
    // The call is stored before the count is compared, so the cancelling call is on record too.
    // With allow at 3, calls one to three return 1 and the fourth returns 0.
    return static_cast<int>(r->calls.size()) <= r->allow;
}
} // namespace

TEST(AConversion, reportsProgressPerRowAndPass)
{
    struct Case
    {
        int from, to;
        bool palette;
        int passes; // 1: (row, h); 2: (row, 2h) then (h + row, 2h); 0: (h + row, 2h) only
    };
    // With a palette supplied, 40 to 136 reports only the second half, starting at 11 of 22.
    // Without one it starts at 0 of 22 and runs through both halves.
    const Case cases[] = {{40, 72, false, 1},  {37, 40, false, 1},  {40, 37, false, 1}, {40, 136, false, 2},
                          {40, 132, false, 2}, {40, 136, true, 0},  {40, 65, false, 0}, {72, 136, false, 1},
                          {136, 72, false, 1}, {48, 80, false, 1},  {40, 48, false, 1}};
    RGBQUAD palette[256] = {};
    for (int i = 0; i < 256; ++i)
        palette[i] = RGBQUAD{BYTE(i), BYTE(255 - i), BYTE(i / 2), 0};
    for (const auto& c : cases)
    {
        Reports r;
        CDIBPtr result = IP_ConvertDIB(MakeSource(c.from), c.to, Record, &r, c.palette ? palette : nullptr,
                                       c.palette ? 256 : 0);
        ASSERT_FALSE(result.IsNull()) << c.from << "->" << c.to;
        std::vector<std::pair<int, int>> expected;
        if (c.passes == 1)
            for (int y = 0; y < kHeight; ++y)
                expected.emplace_back(y, kHeight);
        if (c.passes == 2)
            for (int y = 0; y < kHeight; ++y)
                expected.emplace_back(y, 2 * kHeight);
        if (c.passes != 1)
            for (int y = 0; y < kHeight; ++y)
                expected.emplace_back(kHeight + y, 2 * kHeight);
        // The whole sequence is compared, so a skipped, doubled or late report fails. Rows count
        // from 0, so the last report is (10, 11) or (21, 22) and the total itself is never
        // reported.
        EXPECT_EQ(r.calls, expected) << c.from << "->" << c.to;
    }
}

TEST(AConversion, failsCompletelyWhenCancelled)
{
    struct Case
    {
        int from, to;
    };
    const Case pairs[] = {{40, 72}, {40, 37},  {40, 136}, {40, 132}, {40, 65},  {37, 40}, {136, 40},
                          {48, 40}, {80, 72},  {40, 48},  {40, 80},  {72, 80},  {48, 80}, {80, 48},
                          {65, 68}, {68, 136}, {129, 129}};
    CDIBFactoryLock factory;
    // Taken before the first source exists. The pictures made in the loop are released with their
    // handles, so the count has to return to this value.
    const int buffersBefore = factory->GetPoolBufferCount();
    for (const auto& c : pairs)
    {
        CDIBPtr source = MakeSource(c.from);
        for (int allow : {0, 3})
        {
            Reports r;
            r.allow = allow; // cancel on the first call, or later on
            RGBQUAD two[2] = {{0, 0, 0, 0}, {9, 9, 9, 0}};
            // Without a palette, 129 to 129 would return the source handle and never call back, so
            // that pair gets one to make it do real work.
            CDIBPtr result = IP_ConvertDIB(source, c.to, Record, &r, c.from == c.to ? two : nullptr, 2);
            EXPECT_TRUE(result.IsNull()) << c.from << "->" << c.to << " after " << allow;
            // The conversion has to stop at the first refusal: one call more than allowed, and
            // none after it.
            EXPECT_EQ(static_cast<int>(r.calls.size()), allow + 1);
        }
    }
    EXPECT_EQ(factory->GetPoolBufferCount(), buffersBefore); // nothing of a partial result survives

    Reports r;
    r.allow = 0;
    CDIBPtr source = MakeSource(40);
    // Deliberately not null, so that the checks below prove the call resets both outputs when it
    // is cancelled.
    BITMAPINFOHEADER* header = reinterpret_cast<BITMAPINFOHEADER*>(1);
    BYTE* bits = reinterpret_cast<BYTE*>(1);
    EXPECT_EQ(IP_ConvertBits(40, source->GetInfoHeader(), source->GetBits(), 72, &header, &bits, Record, &r, nullptr, 0),
              0);
    EXPECT_EQ(header, nullptr);
    EXPECT_EQ(bits, nullptr);

    CDIBPtr deep = MakeSource(48);
    // A second handle to the same picture, to show that a cancelled reduction leaves the caller's
    // handle where it was.
    CDIBPtr kept = deep;
    r.calls.clear();
    EXPECT_EQ(IP_ReduceSampleDepth(deep, Record, &r), 0);
    EXPECT_TRUE(deep == kept);
}

TEST(ARawConversion, handsTheSourceBackForTheSameFormatAndChecksTheHeader)
{
    CDIBPtr source = MakeSource(40);
    BITMAPINFOHEADER* header = nullptr;
    BYTE* bits = nullptr;
    ASSERT_EQ(IP_ConvertBits(40, source->GetInfoHeader(), source->GetBits(), 40, &header, &bits, nullptr, nullptr,
                             nullptr, 0),
              1);
    // For the same format the outputs are the source's own pointers, not copies, so the caller
    // must not free them. Converted results, as at the end of this test, belong to the caller.
    EXPECT_EQ(header, source->GetInfoHeader());
    EXPECT_EQ(bits, source->GetBits());

    struct Case
    {
        const char* what;
        int from, to;
    };
    // The header passed in is always the 24-bit one, so a source code of another depth contradicts
    // it and is refused.
    const Case refused[] = {{"code and header depth differ", 136, 40}, {"no conversion into 32 bits", 40, 296},
                            {"unknown target", 40, 41},                {"16-bit sources are not raw sources", 80, 72},
                            {"32-bit source", 296, 40}};
    for (const auto& c : refused)
    {
        EXPECT_EQ(IP_ConvertBits(c.from, source->GetInfoHeader(), source->GetBits(), c.to, &header, &bits, nullptr,
                                 nullptr, nullptr, 0),
                  0)
            << c.what;
        EXPECT_EQ(header, nullptr) << c.what;
    }
    EXPECT_EQ(IP_ConvertBits(40, nullptr, source->GetBits(), 72, &header, &bits, nullptr, nullptr, nullptr, 0), 0);

    ASSERT_EQ(IP_ConvertBits(40, source->GetInfoHeader(), source->GetBits(), 72, &header, &bits, nullptr, nullptr,
                             nullptr, 0),
              1);
    EXPECT_EQ(header->biSize, 40u);
    EXPECT_EQ(header->biBitCount, 8);
    EXPECT_EQ(header->biClrUsed, 256u);
    EXPECT_EQ(header->biClrImportant, 256u);
    EXPECT_EQ(header->biWidth, kWidth);
    // Header and bits are two separate blocks, and each has to be released.
    FreeDIBMemory(header);
    FreeDIBMemory(bits);
}

TEST(ASampleDepthReduction, replacesOnlyDeepPictures)
{
    CDIBPtr none;
    EXPECT_EQ(IP_ReduceSampleDepth(none, nullptr, nullptr), 0);
    struct Case
    {
        int code;
        int after;
    };
    for (Case c : {Case{40, 40}, Case{136, 136}, Case{48, 40}, Case{80, 72}})
    {
        CDIBPtr picture = MakeSource(c.code);
        // Keeps the first picture alive, so the comparison below tells a replaced picture from one
        // left in place. 40 and 136 also return 1, since having nothing to reduce is no failure.
        CDIBPtr before = picture;
        EXPECT_EQ(IP_ReduceSampleDepth(picture, nullptr, nullptr), 1);
        EXPECT_EQ(picture->GetPixelFormat(), c.after);
        EXPECT_EQ(picture == before, c.code == c.after);
    }
}

TEST(ARowCopy, dropsTheFourthByte)
{
    const BYTE in[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // The last byte is a guard. Two pixels fill exactly 6 bytes, so 99 has to survive.
    BYTE out[7] = {0, 0, 0, 0, 0, 0, 99};
    IP_Row32To24(in, out, 2);
    const BYTE expected[7] = {1, 2, 3, 5, 6, 7, 99};
    EXPECT_EQ(std::memcmp(out, expected, 7), 0);
}

TEST(AGreyConversion, isExactForEveryColour)
{
    // 4096 × 4096 pixels hold each of the 2^24 colours once.
    CDIBFactoryLock factory;
    CDIBPtr all = factory->GetDIB(4096, 4096, 24, 0, nullptr, nullptr, FALSE);
    ASSERT_FALSE(all.IsNull());
    for (int y = 0; y < 4096; ++y)
    {
        BYTE* row = all->GetScanLine(y);
        for (int x = 0; x < 4096; ++x)
        {
            // 12 bits of x and 12 bits of y make up the 24 colour bits: blue and green take the
            // low bytes, red the two upper halves. For x = 0x123 and y = 0x456 the pixel is blue
            // 0x23, green 0x56, red 0x41.
            row[3 * x] = BYTE(x);
            row[3 * x + 1] = BYTE(y);
            row[3 * x + 2] = BYTE((x >> 8) | ((y >> 8) << 4));
        }
    }
    CDIBPtr grey = IP_ConvertDIB(all, PF_GREY8, nullptr, nullptr, nullptr, 0);
    ASSERT_FALSE(grey.IsNull());
    long long bad = 0;
    for (int y = 0; y < 4096; ++y)
    {
        const BYTE* in = all->GetScanLine(y);
        const BYTE* out = grey->GetScanLine(y);
        for (int x = 0; x < 4096; ++x)
            bad += out[x] != ((601 * in[3 * x + 1] + 306 * in[3 * x + 2] + 117 * in[3 * x]) >> 10);
    }
    EXPECT_EQ(bad, 0);
}

TEST(AWideningConversion, isExactForEveryWidthUpToSixtyFour)
{
    // Every width exercises both the 16-pixel steps and the tail of the rows.
    CDIBFactoryLock factory;
    for (int w = 1; w <= 64; ++w)
    {
        CDIBPtr rgb = factory->GetDIB(w, 3, 24, 0, nullptr, nullptr, FALSE);
        CDIBPtr rgba = factory->GetDIB(w, 3, 32, 0, nullptr, nullptr, FALSE);
        // Fills the padding too, and the start value depends on the width, so the rows differ from
        // one width to the next.
        for (DWORD i = 0; i < rgb->GetImageSize(); ++i)
            rgb->GetBits()[i] = BYTE(i * 37 + w);
        for (DWORD i = 0; i < rgba->GetImageSize(); ++i)
            rgba->GetBits()[i] = BYTE(i * 53 + w);
        CDIBPtr wide = IP_ConvertRGB24ToRGB16(rgb, nullptr, nullptr);
        // Widening multiplies by 256 and narrowing keeps the high byte, so the round trip has to
        // return the input exactly.
        CDIBPtr back = IP_ConvertRGB16To24(wide, nullptr, nullptr);
        ASSERT_FALSE(back.IsNull());
        // One byte longer than the row, to catch a block copy that runs past the last pixel.
        std::vector<BYTE> narrow(static_cast<size_t>(w) * 3 + 1, 0xEE);
        for (int y = 0; y < 3; ++y)
        {
            EXPECT_EQ(std::memcmp(back->GetScanLine(y), rgb->GetScanLine(y), static_cast<size_t>(w) * 3), 0) << w;
            for (int x = 0; x < w; ++x)
                EXPECT_EQ(Word(wide->GetScanLine(y) + 8 * x + 4), unsigned(rgb->GetScanLine(y)[3 * x]) << 8);
            IP_Row32To24(rgba->GetScanLine(y), narrow.data(), w);
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 3; ++c)
                    ASSERT_EQ(narrow[3 * x + c], rgba->GetScanLine(y)[4 * x + c]) << w;
            EXPECT_EQ(narrow[3 * w], 0xEE) << w; // nothing written past the row
        }
    }
}

TEST(AnAlphaSplit, givesTheStoredColourAndTheAlphaAndJoinsThemBackByteForByte)
{
    CDIBFactoryLock factory;
    const CDIBPtr rgba = factory->GetDIB(kWidth, kHeight, 32, 0, nullptr, nullptr, FALSE);
    ASSERT_FALSE(rgba.IsNull());
    // Two different resolutions, so that a lost or swapped value shows after splitting and
    // joining. The join is given only the two parts, so the values must have travelled with one of
    // them.
    rgba->GetInfoHeader()->biXPelsPerMeter = 11811;
    rgba->GetInfoHeader()->biYPelsPerMeter = 5906;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            BYTE* p = rgba->GetScanLine(y) + 4 * x;
            // Alpha takes many values, among them 0 at (0, 0), where a picture flattened over a
            // matte would lose its colour.
            p[0] = BYTE(x * 7), p[1] = BYTE(y * 23), p[2] = BYTE(x + y), p[3] = BYTE((x * 31 + y * 5) % 256);
        }
    CDIBPtr colour, alpha;
    ASSERT_TRUE(IP_SplitAlphaDIB(rgba, &colour, &alpha));
    EXPECT_EQ(colour->GetPixelFormat(), PF_RGB24);
    EXPECT_EQ(alpha->GetPixelFormat(), PF_GREY8);
    // The colour is as stored, not laid over anything; clear pixels keep theirs.
    EXPECT_EQ(colour->GetScanLine(3)[3 * 5 + 1], BYTE(3 * 23));
    EXPECT_EQ(alpha->GetScanLine(3)[5], BYTE((5 * 31 + 3 * 5) % 256));
    EXPECT_FALSE(IP_IsOpaqueAlpha(alpha));
    const CDIBPtr joined = IP_JoinAlphaDIB(colour, alpha);
    ASSERT_FALSE(joined.IsNull());
    EXPECT_EQ(joined->GetInfoHeader()->biXPelsPerMeter, 11811);
    EXPECT_EQ(joined->GetInfoHeader()->biYPelsPerMeter, 5906);
    for (int y = 0; y < kHeight; ++y)
        EXPECT_EQ(std::memcmp(joined->GetScanLine(y), rgba->GetScanLine(y), 4 * kWidth), 0) << "row " << y;

    // Formats and sizes that do not fit are refused, the outputs untouched.
    CDIBPtr untouched = colour;
    // The source is 24-bit and has no alpha to split. The output handle already holds a picture,
    // so the next line can see that it was not touched.
    EXPECT_FALSE(IP_SplitAlphaDIB(colour, &untouched, &alpha));
    EXPECT_TRUE(untouched == colour);
    // A grey picture is refused as the colour part. The next line passes a proper colour part with
    // an alpha one column too narrow.
    EXPECT_TRUE(IP_JoinAlphaDIB(alpha, alpha).IsNull());
    EXPECT_TRUE(IP_JoinAlphaDIB(colour, factory->GetGreyDIB(kWidth - 1, kHeight, nullptr)).IsNull());
    const CDIBPtr opaque = factory->GetGreyDIB(kWidth, kHeight, nullptr);
    for (int y = 0; y < kHeight; ++y)
        std::memset(opaque->GetScanLine(y), 255, kWidth);
    EXPECT_TRUE(IP_IsOpaqueAlpha(opaque));

    // Edited as it shows over a matte: what the edit left as it showed keeps
    // its stored samples (clear pixels too); a changed pixel comes back
    // through its alpha, laid over the matte again it shows as edited.
    const COLORREF matte = RGB(0, 0, 0);
    const CDIBPtr shown = IP_FlattenOverColour(rgba, matte);
    ASSERT_FALSE(shown.IsNull());
    const int changedX = 20, changedY = 4; // alpha (20 * 31 + 4 * 5) % 256 = 128
    // The stored blue is 20 * 7 = 140, which shows over black as about 70 at alpha 128, so 100 is
    // a real change. Green and red stay as shown.
    shown->GetScanLine(changedY)[3 * changedX] = 100;
    const CDIBPtr straight = IP_StraightAfterMatteEdit(shown, colour, alpha, matte);
    ASSERT_FALSE(straight.IsNull());
    // Dividing by alpha cannot restore every sample, least of all where alpha is 0. An exact match
    // in the unedited pixels therefore needs their stored samples to be kept.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (x != changedX || y != changedY)
                ASSERT_EQ(std::memcmp(straight->GetScanLine(y) + 3 * x, colour->GetScanLine(y) + 3 * x, 3), 0)
                    << x << "," << y;
    // The edited value is divided by its alpha: 100 * 255 / 128 is about 199. The check lays the
    // result over black again, so it asks for the visible 100 and not for one exact stored value.
    const BYTE back = straight->GetScanLine(changedY)[3 * changedX];
    EXPECT_EQ(IP_SampleOverColour(back, 128, 0), 100) << int(back);
    EXPECT_TRUE(IP_StraightAfterMatteEdit(shown, colour, factory->GetGreyDIB(kWidth, 1, nullptr), matte).IsNull());
}

} // namespace pixel_format_conversion_test
