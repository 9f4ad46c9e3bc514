// Pictures decoded and reduced by ImageMagick, read back as PPM, so that tests
// can compare our results with the peer's on the same real photograph.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// The real photograph the quantizer tests use (from Debian's rawtran-doc).
inline const char* kPhotograph = "/usr/share/doc/rawtran/IMG_5952_orig.png";

struct RgbImage
{
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb; // top row first, bytes red, green, blue
};

// Runs `/usr/bin/convert <arguments> ppm:-` and reads its binary PPM output;
// an empty image when the command fails or prints something else.
inline RgbImage ConvertToPpm(const std::string& arguments)
{
    RgbImage image;
    std::string command = "/usr/bin/convert " + arguments + " -depth 8 ppm:- 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return image;
    int maxValue = 0;
    if (std::fscanf(pipe, "P6 %d %d %d", &image.width, &image.height, &maxValue) == 3 && maxValue == 255 &&
        std::fgetc(pipe) != EOF && image.width > 0 && image.height > 0)
    {
        image.rgb.resize(static_cast<size_t>(image.width) * image.height * 3);
        if (std::fread(image.rgb.data(), 1, image.rgb.size(), pipe) != image.rgb.size())
            image = RgbImage{};
    }
    else
    {
        image = RgbImage{};
    }
    pclose(pipe);
    return image;
}

// Mean squared error per channel between two images of one size.
inline double MeanSquaredError(const RgbImage& a, const RgbImage& b)
{
    double sum = 0;
    for (size_t i = 0; i < a.rgb.size(); ++i)
    {
        double d = static_cast<double>(a.rgb[i]) - b.rgb[i];
        sum += d * d;
    }
    return a.rgb.empty() ? 0.0 : sum / static_cast<double>(a.rgb.size());
}
