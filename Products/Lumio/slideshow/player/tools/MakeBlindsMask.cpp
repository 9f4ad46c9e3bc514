// Writes the Venetian blinds' mask: 16 horizontal stripes, each an alpha
// ramp from 0 on its top row to 255 on its bottom one, so that every stripe
// opens from its top downwards as the transition's threshold rises.
#include "Platform/present/D3DX9.h"

#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <mask.dds>\n", argv[0]);
        return 2;
    }
    constexpr int kWidth = 256, kHeight = 512, kStripes = 16;
    constexpr int kStripeRows = kHeight / kStripes;
    std::vector<std::uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
    {
        const std::uint32_t alpha = static_cast<std::uint32_t>((y % kStripeRows) * 255 / (kStripeRows - 1));
        for (int x = 0; x < kWidth; ++x)
            pixels[static_cast<size_t>(y) * kWidth + x] = (alpha << 24) | 0x00FFFFFFu;
    }
    if (!present::WriteDdsFile(argv[1], kWidth, kHeight, pixels.data(), /*alpha=*/true))
    {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
