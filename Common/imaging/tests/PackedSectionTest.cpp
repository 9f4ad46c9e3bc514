// A packed DIB copied into a section gives the same rows as the copy made
// through a picture, for each depth, width (with and without row padding)
// and row order of the packed DIB and of the section.
#include "Common/imaging/src/ImagingSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace packed_section_test {

namespace
{
// A packed DIB (header, colour table, rows) with every byte of its rows
// numbered, padding included.
std::vector<BYTE> Packed(int width, int height, int bits, bool topDown)
{
    const int colours = bits <= 8 ? 1 << bits : 0;
    const SIZE_T stride = ((SIZE_T(width) * SIZE_T(bits) + 31) / 32) * 4;
    std::vector<BYTE> out(sizeof(BITMAPINFOHEADER) + 4 * SIZE_T(colours) + stride * SIZE_T(height));
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = width;
    h.biHeight = topDown ? -height : height;
    h.biPlanes = 1;
    h.biBitCount = WORD(bits);
    h.biCompression = BI_RGB;
    h.biClrUsed = DWORD(colours);
    std::memcpy(out.data(), &h, sizeof h);
    for (SIZE_T i = sizeof h; i < out.size(); ++i)
        out[i] = BYTE(i * 7 + 3);
    return out;
}

// The rows of a picture from the top, each its whole stride.
std::vector<BYTE> RowsFromTop(const CDIBPtr& picture)
{
    const CDIB& p = *picture;
    const bool topDown = p.GetInfoHeader()->biHeight < 0;
    const SIZE_T stride = p.GetStride();
    const int rows = p.GetHeight();
    std::vector<BYTE> out;
    for (int row = 0; row < rows; ++row)
    {
        const BYTE* at = p.GetBits() + SIZE_T(topDown ? row : rows - 1 - row) * stride;
        out.insert(out.end(), at, at + stride);
    }
    return out;
}
} // namespace

TEST(APackedDibInASection, hasTheRowsOfTheCopyMadeThroughAPicture)
{
    struct Case
    {
        int width, height, bits;
    };
    const Case cases[] = {{40, 9, 24}, {5, 7, 24}, {6, 3, 32}, {13, 4, 8}, {3, 5, 8}, {17, 2, 1}, {9, 6, 4}};
    for (const Case& c : cases)
        for (const bool packedTopDown : {false, true})
            for (const bool sectionTopDown : {false, true})
            {
                SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << "x" << c.bits << " packed "
                                                << (packedTopDown ? "top-down" : "bottom-up") << ", section "
                                                << (sectionTopDown ? "top-down" : "bottom-up"));
                const std::vector<BYTE> packed = Packed(c.width, c.height, c.bits, packedTopDown);
                const CDIBPtr direct = imagingsupport::SectionFromPacked(packed.data(), sectionTopDown);
                const CDIBPtr through =
                    imagingsupport::MakeSectionCopy(imagingsupport::PictureFromPacked(packed.data()), sectionTopDown);
                ASSERT_FALSE(direct.IsNull());
                ASSERT_FALSE(through.IsNull());
                EXPECT_EQ(direct->GetWidth(), c.width);
                EXPECT_EQ(direct->GetHeight(), c.height);
                EXPECT_EQ(direct->GetBitCount(), c.bits);
                EXPECT_EQ(direct->GetInfoHeader()->biHeight < 0, sectionTopDown);
                EXPECT_EQ(RowsFromTop(direct), RowsFromTop(through));
            }
}

} // namespace packed_section_test
