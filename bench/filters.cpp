// Resampling, rotation, pasting and the everyday filters of an 8-megapixel photograph, ours beside
// libvips called in-process on the same pixels in the same run, on all cores
// and on one thread:
//   Lanczos-3 resize to 50% and to 13%   CResample (kind 5)        vs vips_resize(kernel lanczos3)
//   rotation by 90°                       IP_RotateDIB               vs vips_rot(d90)
//   rotation by 12.5°                     CFreeAngleRotate, bilinear vs vips_rotate (bilinear)
//   paste with 50% opacity                IP_PasteDIBCopy            vs vips_composite2(over), overlay alpha 50%
//   Gaussian blur, radius 4 and 30        CGaussianBlur              vs vips_gaussblur at each method's spread
//   unsharp mask (amount 200, radius 4)   CUnsharpMask               vs vips_sharpen
//   3 × 3 median                          CMedian (square)           vs vips_median(3)
//   curves                                CCurves                    vs vips_maplut
//   saturation, channel mixer             CSaturation, CChannelMixer vs vips_recomb
//   colour cast                           CColorCast                 vs vips_linear
//   5 × 5 convolution                     CConvolve                  vs vips_conv (integer mask)
//   diffuse glow                          CDiffuseGlow               vs vips_gaussblur + vips_composite2(screen)
//   vibrance                              CVibrance                  vs vips_colourspace to LCh and back
//   automatic colour                      IP_Histogram + CAutoColor  vs vips_hist_find + vips_maplut
//   lighting (maps at m/2 and m/10, kind 2, CLocalContrastEnhancement vs vips_hist_local (64 × 64 window)
//     then the tone pass; the maps' share printed)
// the same at 16 bits a sample where both take them (64-bit pictures beside ushort images):
//   Gaussian blur, unsharp mask, median, saturation
// and beside MagickCore (Q16, its own threads) on the same pixels:
//   emboss                                CEmboss                    vs ShadeImage (grey)
//   despeckle                             CDespeckle                 vs DespeckleImage
//   add noise                             CAddNoise                  vs AddNoiseImage (Gaussian)
//   pyramid noise removal                 CPyramidNoiseRemoval       vs WaveletDenoiseImage
//   swirl                                 CSwirl                     vs SwirlImage
//   radial blur                           CRadialBlur                vs RotationalBlurImage
//   vignette                              CVignette (colour)         vs VignetteImage
//   spread                                CSpread                    vs SpreadImage
//   oil paint                             COilPaint                  vs OilPaintImage
//   bulge                                 CBulge                     vs ImplodeImage
// and the texture effects beside libvips:
//   ripple                                CRipple                    vs vips_mapim, the displacement computed in libvips
//   pixelate                              CPixelate                  vs vips_shrink + vips_zoom by the same cell
//   clouds                                CClouds                    vs vips_perlin
//   glowing edges                         CGlowingEdges              vs vips_sobel + vips_composite2 (over)
//   shear                                 CShear                     vs vips_affine
// and the edit-mode effects:
//   waves, water                          CWaves, CWater             vs vips_mapim, the displacement computed in libvips
//   linear blur at 0°                     CLinearBlur (distance 50)  vs vips_conv (1 × 50 mask of ones)
//   coloured edges                        CColoredEdges              vs vips_sobel + vips_recomb
//   mirror                                CMirror                    vs vips_crop + vips_flip + vips_insert
//   border with a drop shadow             CBorder (mode 1)           vs vips_embed + vips_gaussblur + vips_composite2
//   wind                                  CWind                      vs MotionBlurImage (MagickCore)
// and the selection filters, each beside its peer on the same pixels:
//   labelling, 4-connected                CConnectedComponents       vs vips_labelregions (of a thresholded photograph)
//   magic wand, connected, tolerance 0    CMagicWandSelector         vs vips_draw_flood (equal, into a mask)
//   mask blur, radius 8                   CMaskBlur                  vs vips_gaussblur of the whole mask
//   skeleton                              CSkeletonize               vs MorphologyImage (thinning, Skeleton kernel)
// Each result is a new picture in memory. The photograph is the Canon raw of
// Debian's rawtran-doc developed by dcraw_emu (libraw-bin); without them, the
// small photograph enlarged by libvips. The ratios at the end are our time over
// the peer's (below 1.0: faster than the peer).
#include "Common/imaging/AddNoise.h"
#include "Common/imaging/ConnectedComponents.h"
#include "Common/imaging/ArtisticFilters.h"
#include "Common/imaging/CentreBlurs.h"
#include "Common/imaging/CloudEffects.h"
#include "Common/imaging/DistortionEffects.h"
#include "Common/imaging/OilPaint.h"
#include "Common/imaging/SwirlRipple.h"
#include "Common/imaging/Vignette.h"
#include "Common/imaging/ColourFilters.h"
#include "Common/imaging/Convolve.h"
#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/DiffuseGlow.h"
#include "Common/imaging/Emboss.h"
#include "Common/imaging/GaussianBlur.h"
#include "Common/imaging/Levels.h"
#include "Common/imaging/LightCurve.h"
#include "Common/imaging/LocalContrastEnhancement.h"
#include "Common/imaging/Median.h"
#include "Common/imaging/UnsharpMask.h"
#include "Common/imaging/Vibrance.h"
#include "Common/imaging/KernelThreads.h"
#include "Common/imaging/Paste.h"
#include "Common/imaging/PyramidNoiseRemoval.h"
#include "Common/imaging/Resample.h"
#include "Common/imaging/Rotate.h"
#include "Common/imaging/Skeletonize.h"
#include "Common/imaging/Border.h"
#include "Common/imaging/effects/Directional.h"
#include "Common/imaging/effects/Displacement.h"
#include "Common/imaging/effects/EdgeContours.h"
#include "Common/imaging/effects/MagicWandSelector.h"
#include "Common/imaging/effects/WavesWaterDrops.h"
#include "Common/imaging/effects/MaskBlur.h"

#include "VipsBench.h"

#include <benchmark/benchmark.h>
#include <magick/MagickCore.h>
#include <vips/vips.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

const char* kRaw = "/usr/share/doc/rawtran/IMG_5952.CR2";
const char* kSmallPhotograph = "/usr/share/doc/rawtran/IMG_5952_orig.png";

VipsImage* g_rgb = nullptr;     // top-down RGB, 3 bands of uchar
VipsImage* g_overlay = nullptr; // the mirrored photograph with an alpha band of 50%
VipsImage* g_rgb16 = nullptr;   // the same, 3 bands of ushort (each byte times 257)
CDIBPtr g_dib;
CDIBPtr g_dib64;                 // the same in a 64-bit picture
CDIBPtr g_mirrored;
Image* g_magick = nullptr;       // the same in MagickCore
int g_width = 0, g_height = 0;

using vipsbench::Fail;

// The raw photograph developed into a temporary folder, or null.
VipsImage* DevelopRaw()
{
    char folder[] = "/tmp/lumio-bench-XXXXXX";
    if (!mkdtemp(folder))
        return nullptr;
    std::string copy = std::string(folder) + "/photo.CR2";
    std::string command = "cp '" + std::string(kRaw) + "' '" + copy + "' && dcraw_emu -T -w '" + copy +
                          "' >/dev/null 2>&1";
    VipsImage* developed = nullptr;
    if (std::system(command.c_str()) == 0)
    {
        VipsImage* tiff = vips_image_new_from_file((copy + ".tiff").c_str(), "access", VIPS_ACCESS_RANDOM, nullptr);
        if (tiff)
        {
            // Read it all now: the files go away below.
            developed = vips_image_copy_memory(tiff);
            g_object_unref(tiff);
        }
    }
    std::system(("rm -rf '" + std::string(folder) + "'").c_str());
    vips_error_clear();
    return developed;
}

VipsImage* EnlargedSmallPhotograph()
{
    VipsImage* photo = vips_image_new_from_file(kSmallPhotograph, nullptr);
    if (!photo)
        Fail("no photograph");
    VipsImage* big = nullptr;
    if (vips_resize(photo, &big, 3264.0 / photo->Xsize, "vscale", 2448.0 / photo->Ysize, nullptr))
        Fail("resize");
    g_object_unref(photo);
    VipsImage* memory = vips_image_copy_memory(big);
    g_object_unref(big);
    return memory;
}

void Prepare()
{
    VipsImage* photo = DevelopRaw();
    if (!photo)
    {
        std::fprintf(stderr, "bench_filters: raw photograph not developed, using the small one enlarged\n");
        photo = EnlargedSmallPhotograph();
    }
    VipsImage* three = nullptr;
    if (vips_extract_band(photo, &three, 0, "n", 3, nullptr))
        Fail("bands");
    g_object_unref(photo);
    g_width = three->Xsize;
    g_height = three->Ysize;
    size_t size = 0;
    void* pixels = vips_image_write_to_memory(three, &size);
    g_object_unref(three);
    if (!pixels || size != static_cast<size_t>(g_width) * g_height * 3)
        Fail("pixels");
    const unsigned char* rgb = static_cast<const unsigned char*>(pixels);
    g_rgb = vips_image_new_from_memory_copy(rgb, size, g_width, g_height, 3, VIPS_FORMAT_UCHAR);
    g_rgb->Type = VIPS_INTERPRETATION_sRGB;

    // The same pixels as our pictures: bottom-up rows, blue-green-red.
    CDIBFactoryLock factory;
    g_dib = factory->GetDIB(g_width, g_height, 24, 0, nullptr, nullptr, FALSE);
    if (g_dib.IsNull())
        Fail("picture");
    for (int y = 0; y < g_height; ++y)
    {
        BYTE* row = g_dib->GetScanLine(g_height - 1 - y);
        const unsigned char* in = rgb + static_cast<size_t>(y) * g_width * 3;
        for (int x = 0; x < g_width; ++x)
        {
            row[3 * x] = in[3 * x + 2];
            row[3 * x + 1] = in[3 * x + 1];
            row[3 * x + 2] = in[3 * x];
        }
    }
    g_dib64 = factory->GetDIB(g_width, g_height, 64, 0, nullptr, nullptr, FALSE);
    if (g_dib64.IsNull())
        Fail("64-bit picture");
    for (int y = 0; y < g_height; ++y)
    {
        auto* row = reinterpret_cast<WORD*>(g_dib64->GetScanLine(g_height - 1 - y));
        const unsigned char* in = rgb + static_cast<size_t>(y) * g_width * 3;
        for (int x = 0; x < g_width; ++x)
            for (int c = 0; c < 3; ++c)
                row[4 * x + c] = static_cast<WORD>(in[3 * x + c] * 257), row[4 * x + 3] = 0;
    }
    ExceptionInfo* exception = AcquireExceptionInfo();
    g_magick = ConstituteImage(g_width, g_height, "RGB", CharPixel, rgb, exception);
    if (!g_magick)
        Fail("MagickCore picture");
    DestroyExceptionInfo(exception);
    g_free(pixels);
    g_mirrored = IP_TransformDIB(g_dib, 1, 0, nullptr, nullptr);
    VipsImage* wide = nullptr;
    VipsImage* wide16 = nullptr;
    if (vips_linear1(g_rgb, &wide, 257.0, 0.0, nullptr) || vips_cast(wide, &wide16, VIPS_FORMAT_USHORT, nullptr))
        Fail("ushort");
    g_rgb16 = vips_image_copy_memory(wide16);
    g_rgb16->Type = VIPS_INTERPRETATION_RGB16;
    g_object_unref(wide16);
    g_object_unref(wide);

    // The overlay of the paste: the mirrored photograph at half opacity.
    VipsImage* flipped = nullptr;
    VipsImage* withAlpha = nullptr;
    if (vips_flip(g_rgb, &flipped, VIPS_DIRECTION_HORIZONTAL, nullptr) ||
        vips_bandjoin_const1(flipped, &withAlpha, 128.0, nullptr))
        Fail("overlay");
    g_overlay = vips_image_copy_memory(withAlpha);
    g_object_unref(withAlpha);
    g_object_unref(flipped);
}

using vipsbench::Materialise;

// The thread setting of the benchmark running: 0 all cores, 1 one thread. It
// holds both for the kernels (IP_SetKernelThreads) and for the filters' own
// band threads.
int g_threads = 0;

template <typename Filter>
struct Limited : Filter
{
    Limited()
    {
        if (g_threads > 0)
            this->maxThreads = g_threads;
    }
};


// ---- ours ----

CDIBPtr OurResize(double scale)
{
    Limited<CResample> filter;
    CResampleParams params;
    params.newWidth = static_cast<int>(g_width * scale + 0.5);
    params.newHeight = static_cast<int>(g_height * scale + 0.5);
    params.kernelKind = 5;
    return filter.Run(g_dib, params);
}

CDIBPtr OurFreeRotate()
{
    Limited<CFreeAngleRotate> filter;
    CFreeAngleRotateParams params;
    params.angle = 12.5;
    params.method = 1;
    return filter.Run(g_dib, params);
}

CDIBPtr OurPaste()
{
    IP_PasteParams paste;
    paste.opacity = 50;
    return IP_PasteDIBCopy(g_dib, CDIBPtr(), g_mirrored, CDIBPtr(), paste, nullptr, nullptr);
}

// The lighting filter as the develop pipeline runs it on a new picture:
// the maps at radius m / 2 and m / 10 (kind 2, darkest and brightest
// channels), then the tone pass with the curves of SetSimple(1, 0.5, −0.5);
// with mapsOnly the maps alone (their share of the whole).
CDIBPtr OurLighting(bool mapsOnly)
{
    static const struct Curves
    {
        double bright[256], dark[256];
        Curves()
        {
            CLCELightCurve curve;
            curve.SetSimple(1, 0.5, -0.5);
            curve.GetBrighteningCurve(bright);
            curve.GetDarkeningCurve(dark);
        }
    } curves;
    CLocalContrastEnhancement filter;
    const int m = std::min(g_width, g_height);
    if (mapsOnly)
        return filter.Prepare(g_dib, m / 2, m / 10, 1, 2, 0, nullptr, nullptr, 0.0f, 1.0f) ? filter.GetMinimumMap()
                                                                                           : CDIBPtr();
    CLCEParams params;
    params.brighteningCurve = curves.bright;
    params.darkeningCurve = curves.dark;
    params.maxMapRadius = m / 2;
    params.minMapRadius = m / 10;
    return filter.Run(g_dib, params);
}

// ---- libvips ----

VipsImage* VipsResize(double scale)
{
    VipsImage* out = nullptr;
    if (vips_resize(g_rgb, &out, scale, "kernel", VIPS_KERNEL_LANCZOS3, nullptr))
        Fail("resize");
    return out;
}

VipsImage* VipsRot90()
{
    VipsImage* out = nullptr;
    if (vips_rot(g_rgb, &out, VIPS_ANGLE_D90, nullptr))
        Fail("rot");
    return out;
}

VipsImage* VipsRotate()
{
    VipsImage* out = nullptr;
    if (vips_rotate(g_rgb, &out, 12.5, nullptr))
        Fail("rotate");
    return out;
}

VipsImage* VipsPaste()
{
    VipsImage* composite = nullptr;
    VipsImage* out = nullptr;
    if (vips_composite2(g_rgb, g_overlay, &composite, VIPS_BLEND_MODE_OVER, nullptr) ||
        vips_cast(composite, &out, VIPS_FORMAT_UCHAR, nullptr))
        Fail("composite");
    g_object_unref(composite);
    return out;
}

// ---- the everyday filters, ours and libvips' ----

// The spread of the blur at a radius: the squared triangle's, or four boxes'.
double BlurSigma(int radius, bool boxes)
{
    double variance = 0;
    if (boxes)
        for (int i = 0; i < 4; ++i)
        {
            const int j = radius / 4 + (i < radius % 4 ? 1 : 0);
            variance += j * (j + 1) / 3.0;
        }
    else
    {
        double total = 0;
        for (int k = -radius; k <= radius; ++k)
        {
            const double w = double(radius + 1 - std::abs(k)) * (radius + 1 - std::abs(k));
            total += w, variance += w * k * k;
        }
        variance /= total;
    }
    return std::sqrt(variance);
}

template <typename Filter, typename Params>
CDIBPtr RunOurs(Params params)
{
    Limited<Filter> filter;
    return filter.Run(g_dib, params);
}

template <typename Filter, typename Params>
CDIBPtr RunOurs16(Params params)
{
    Limited<Filter> filter;
    return filter.Run(g_dib64, params);
}

CDIBPtr OurBlur(int radius, bool wide = false)
{
    CGaussianBlurParams p;
    p.radius = radius;
    return wide ? RunOurs16<CGaussianBlur>(p) : RunOurs<CGaussianBlur>(p);
}

std::vector<int> g_curve(256), g_identity(256);
int g_convolution[25];

void PrepareFilters()
{
    for (int i = 0; i < 256; ++i)
    {
        const double t = i / 255.0;
        g_curve[i] = static_cast<int>(255 * t * t * (3 - 2 * t));
        g_identity[i] = i;
    }
    const int gauss[5] = {1, 4, 6, 4, 1};
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            g_convolution[y * 5 + x] = gauss[y] * gauss[x];
}

CDIBPtr OurCurves()
{
    CCurvesParams p;
    p.masterCurve = g_curve.data();
    p.redCurve = p.greenCurve = p.blueCurve = g_identity.data();
    return RunOurs<CCurves>(p);
}

CDIBPtr OurConvolve()
{
    CConvolveParams p;
    p.kernel = g_convolution;
    p.kernelSize = 5;
    p.divisor = 256;
    return RunOurs<CConvolve>(p);
}

CDIBPtr OurAutoColour()
{
    IP_Histogram histogram;
    if (!histogram.Calculate(g_dib, nullptr, nullptr))
        return CDIBPtr();
    CAutoColorParams p;
    p.histogram = &histogram;
    return RunOurs<CAutoColor>(p);
}

VipsImage* VipsMatrix(int width, int height, const double* values, double scale = 1.0)
{
    VipsImage* m = vips_image_new_matrix_from_array(width, height, values, width * height);
    if (!m)
        Fail("matrix");
    vips_image_set_double(m, "scale", scale);
    return m;
}

// A libvips pipeline of one operation on the photograph, cast back to bytes.
template <typename Op>
VipsImage* Uchar(Op op, const char* what)
{
    VipsImage* step = nullptr;
    VipsImage* out = nullptr;
    if (op(&step) || vips_cast(step, &out, VIPS_FORMAT_UCHAR, nullptr))
        Fail(what);
    g_object_unref(step);
    return out;
}

// The same on the 16-bit photograph, cast back to ushort.
template <typename Op>
VipsImage* Ushort(Op op, const char* what)
{
    VipsImage* step = nullptr;
    VipsImage* out = nullptr;
    if (op(&step) || vips_cast(step, &out, VIPS_FORMAT_USHORT, nullptr))
        Fail(what);
    g_object_unref(step);
    return out;
}

VipsImage* VipsBlur(double sigma, bool wide = false)
{
    if (wide)
        return Ushort([&](VipsImage** out) { return vips_gaussblur(g_rgb16, out, sigma, nullptr); }, "gaussblur");
    return Uchar([&](VipsImage** out) { return vips_gaussblur(g_rgb, out, sigma, nullptr); }, "gaussblur");
}

VipsImage* VipsRecomb(const double (&m)[9], bool wide = false)
{
    VipsImage* matrix = VipsMatrix(3, 3, m);
    VipsImage* out =
        wide ? Ushort([&](VipsImage** o) { return vips_recomb(g_rgb16, o, matrix, nullptr); }, "recomb")
             : Uchar([&](VipsImage** o) { return vips_recomb(g_rgb, o, matrix, nullptr); }, "recomb");
    g_object_unref(matrix);
    return out;
}

VipsImage* VipsCurves()
{
    std::vector<double> table(g_curve.begin(), g_curve.end());
    VipsImage* lut = vips_image_new_matrix_from_array(256, 1, table.data(), 256);
    VipsImage* out = Uchar([&](VipsImage** o) { return vips_maplut(g_rgb, o, lut, nullptr); }, "maplut");
    g_object_unref(lut);
    return out;
}

VipsImage* VipsConvolve()
{
    double values[25];
    for (int i = 0; i < 25; ++i)
        values[i] = g_convolution[i];
    VipsImage* mask = VipsMatrix(5, 5, values, 256);
    VipsImage* out = Uchar(
        [&](VipsImage** o) { return vips_conv(g_rgb, o, mask, "precision", VIPS_PRECISION_INTEGER, nullptr); },
        "conv");
    g_object_unref(mask);
    return out;
}

VipsImage* VipsGlow()
{
    const int radius = CDiffuseGlow::GlowRadius(g_width, g_height, CDiffuseGlowParams());
    VipsImage* blurred = nullptr;
    VipsImage* out = nullptr;
    if (vips_gaussblur(g_rgb, &blurred, BlurSigma(radius, radius > 7), nullptr))
        Fail("gaussblur");
    VipsImage* composite = nullptr;
    if (vips_composite2(g_rgb, blurred, &composite, VIPS_BLEND_MODE_SCREEN, nullptr) ||
        vips_cast(composite, &out, VIPS_FORMAT_UCHAR, nullptr))
        Fail("screen");
    g_object_unref(blurred);
    g_object_unref(composite);
    return out;
}

VipsImage* VipsVibrance()
{
    VipsImage* lch = nullptr;
    VipsImage* scaled = nullptr;
    VipsImage* back = nullptr;
    VipsImage* out = nullptr;
    const double a[3] = {1.0, 1.3, 1.0}, b[3] = {0, 0, 0};
    if (vips_colourspace(g_rgb, &lch, VIPS_INTERPRETATION_LCH, nullptr) ||
        vips_linear(lch, &scaled, a, b, 3, nullptr) ||
        vips_colourspace(scaled, &back, VIPS_INTERPRETATION_sRGB, nullptr) ||
        vips_cast(back, &out, VIPS_FORMAT_UCHAR, nullptr))
        Fail("LCh");
    g_object_unref(lch);
    g_object_unref(scaled);
    g_object_unref(back);
    return out;
}

VipsImage* VipsAutoColour()
{
    // Each band stretched between its ends by a table from its histogram.
    VipsImage* histogram = nullptr;
    if (vips_hist_find(g_rgb, &histogram, nullptr))
        Fail("hist_find");
    VipsImage* memory = vips_image_copy_memory(histogram);
    g_object_unref(histogram);
    const unsigned* counts = reinterpret_cast<const unsigned*>(VIPS_IMAGE_ADDR(memory, 0, 0));
    std::vector<double> table(256 * 3);
    for (int band = 0; band < 3; ++band)
    {
        int low = 0, high = 255;
        while (low < 255 && counts[low * 3 + band] == 0)
            ++low;
        while (high > low && counts[high * 3 + band] == 0)
            --high;
        for (int i = 0; i < 256; ++i)
            table[i * 3 + band] = std::clamp((i - low) * 255.0 / std::max(1, high - low), 0.0, 255.0);
    }
    g_object_unref(memory);
    VipsImage* lut = vips_image_new_from_memory_copy(table.data(), table.size() * sizeof(double), 256, 1, 3,
                                                    VIPS_FORMAT_DOUBLE);
    VipsImage* out = Uchar([&](VipsImage** o) { return vips_maplut(g_rgb, o, lut, nullptr); }, "maplut");
    g_object_unref(lut);
    return out;
}

// ---- the texture and distortion effects ----

// The clouds as the edit panel runs them from its controls' first positions.
CCloudParams PanelClouds()
{
    CCloudParams p;
    p.persistence = 0.8;
    p.frequency = 0.033;
    p.sharpness = 0.999;
    return p;
}

// A libvips pipeline of several steps on the photograph; each step's image is
// released once the next holds it.
struct VipsSteps
{
    std::vector<VipsImage*> held;
    VipsImage* Keep(VipsImage* image)
    {
        held.push_back(image);
        return image;
    }
    ~VipsSteps()
    {
        for (VipsImage* image : held)
            g_object_unref(image);
    }
};

// Our pixelate's cell on the photograph: 80 hundredths of a tenth of the diagonal.
int PixelateCell()
{
    const double D = std::sqrt(double(g_width) * g_width + double(g_height) * g_height);
    return std::max(1, int(D * 0.1 * 80 * 0.01));
}

VipsImage* VipsPixelate()
{
    const int c = PixelateCell();
    VipsImage* small = nullptr;
    VipsImage* out = nullptr;
    if (vips_shrink(g_rgb, &small, c, c, nullptr) || vips_zoom(small, &out, c, c, nullptr))
        Fail("pixelate");
    g_object_unref(small);
    return out;
}

// The ripple's displacement computed in libvips: each position moved along its
// ray by sin(r / wavelength) × amplitude, then looked up with vips_mapim.
VipsImage* VipsRipple()
{
    const double D = std::sqrt(double(g_width) * g_width + double(g_height) * g_height);
    const double amplitude = D * 8 * 0.002, wavelength = D * 20 * 0.0004;
    const double centre[2] = {g_width * 0.5, g_height * 0.5}, one[2] = {1, 1};
    const double back[2] = {-centre[0], -centre[1]};
    VipsSteps s;
    VipsImage *xy, *d, *dx, *dy, *dx2, *dy2, *r2, *r, *angle, *wave, *shift, *ratio, *factor, *moved, *index, *out;
    if (vips_xyz(&xy, g_width, g_height, nullptr) || vips_linear(s.Keep(xy), &d, one, back, 2, nullptr) ||
        vips_extract_band(s.Keep(d), &dx, 0, nullptr) || vips_extract_band(d, &dy, 1, nullptr) ||
        vips_multiply(s.Keep(dx), dx, &dx2, nullptr) || vips_multiply(s.Keep(dy), dy, &dy2, nullptr) ||
        vips_add(s.Keep(dx2), s.Keep(dy2), &r2, nullptr) || vips_math2_const1(s.Keep(r2), &r, VIPS_OPERATION_MATH2_POW, 0.5, nullptr) ||
        vips_linear1(s.Keep(r), &angle, 180.0 / 3.14159265358979 / wavelength, 0, nullptr) ||
        vips_sin(s.Keep(angle), &wave, nullptr) || vips_linear1(s.Keep(wave), &shift, amplitude, 0, nullptr) ||
        vips_divide(s.Keep(shift), r, &ratio, nullptr) || vips_linear1(s.Keep(ratio), &factor, 1, 1, nullptr) ||
        vips_multiply(d, s.Keep(factor), &moved, nullptr) || vips_linear(s.Keep(moved), &index, one, centre, 2, nullptr) ||
        vips_mapim(g_rgb, &out, s.Keep(index), nullptr))
        Fail("ripple");
    return out;
}

VipsImage* VipsClouds()
{
    return Uchar([](VipsImage** o) {
        VipsImage* noise = nullptr;
        if (vips_perlin(&noise, g_width, g_height, "cell_size", 64, "uchar", TRUE, nullptr))
            return -1;
        *o = noise;
        return 0;
    }, "perlin");
}

// The Sobel edges laid over the photograph with their own mean as alpha.
VipsImage* VipsGlowingEdges()
{
    VipsSteps s;
    VipsImage *edges, *alpha, *overlay, *composite, *out;
    if (vips_sobel(g_rgb, &edges, nullptr) || vips_bandmean(s.Keep(edges), &alpha, nullptr) ||
        vips_bandjoin2(edges, s.Keep(alpha), &overlay, nullptr) ||
        vips_composite2(g_rgb, s.Keep(overlay), &composite, VIPS_BLEND_MODE_OVER, nullptr) ||
        vips_cast(s.Keep(composite), &out, VIPS_FORMAT_UCHAR, nullptr))
        Fail("glowing edges");
    return out;
}

// Our shear's default: 200 × 0.003 of the height across the width.
VipsImage* VipsShear()
{
    return Uchar([](VipsImage** o) { return vips_affine(g_rgb, o, 1, 0.6, 0, 1, nullptr); }, "affine");
}

// ---- the edit-mode effects beside libvips ----

// The waves' shift at 0° computed in libvips: row y slid along itself by
// trunc(sin(y / 10) × 20 + 0.5) (our defaults), looked up with vips_mapim.
VipsImage* VipsWaves()
{
    VipsSteps s;
    VipsImage *xy, *x, *y, *angle, *wave, *shift, *moved, *index, *out;
    if (vips_xyz(&xy, g_width, g_height, nullptr) || vips_extract_band(s.Keep(xy), &x, 0, nullptr) ||
        vips_extract_band(xy, &y, 1, nullptr) ||
        vips_linear1(s.Keep(y), &angle, 180.0 / 3.14159265358979 / 10, 0, nullptr) ||
        vips_sin(s.Keep(angle), &wave, nullptr) || vips_linear1(s.Keep(wave), &shift, 20, 0.5, nullptr) ||
        vips_add(s.Keep(x), s.Keep(shift), &moved, nullptr) || vips_bandjoin2(s.Keep(moved), y, &index, nullptr) ||
        vips_mapim(g_rgb, &out, s.Keep(index), nullptr))
        Fail("waves");
    return out;
}

// The water's reflection computed in libvips: the bottom fifth of the rows
// reads the rows above the water line mirrored and displaced by a wave,
// darkened by 20.
VipsImage* VipsWater()
{
    const double line = g_height - int(0.2 * g_height);
    VipsSteps s;
    VipsImage *xy, *x, *y, *angle, *wave, *mirrored, *waved, *below, *rows, *index, *moved, *out;
    if (vips_xyz(&xy, g_width, g_height, nullptr) || vips_extract_band(s.Keep(xy), &x, 0, nullptr) ||
        vips_extract_band(xy, &y, 1, nullptr) || vips_linear1(s.Keep(y), &angle, 10.0, 0, nullptr) ||
        vips_sin(s.Keep(angle), &wave, nullptr) || vips_linear1(y, &mirrored, -1, 2 * line, nullptr) ||
        vips_linear1(s.Keep(wave), &waved, 7, 0, nullptr) ||
        vips_add(s.Keep(mirrored), s.Keep(waved), &below, nullptr) ||
        vips_relational_const1(y, &rows, VIPS_OPERATION_RELATIONAL_MORE, line, nullptr) ||
        vips_ifthenelse(s.Keep(rows), s.Keep(below), y, &index, nullptr) ||
        vips_bandjoin2(s.Keep(x), s.Keep(index), &moved, nullptr) || vips_mapim(g_rgb, &out, s.Keep(moved), nullptr))
        Fail("water");
    return Uchar([&](VipsImage** o) { return vips_linear1(s.Keep(out), o, 1, -20, nullptr); }, "water");
}

// Linear blur at 0°: a horizontal mean of 50 pixels.
VipsImage* VipsLinearBlur()
{
    std::vector<double> ones(50, 1.0);
    VipsImage* mask = VipsMatrix(50, 1, ones.data(), 50);
    VipsImage* out = Uchar([&](VipsImage** o) {
        return vips_conv(g_rgb, o, mask, "precision", VIPS_PRECISION_INTEGER, nullptr);
    }, "conv");
    g_object_unref(mask);
    return out;
}

// Coloured edges: the Sobel edges, mixed into the colour by a recombination.
VipsImage* VipsColouredEdges()
{
    VipsSteps s;
    VipsImage* edges = nullptr;
    if (vips_sobel(g_rgb, &edges, nullptr))
        Fail("sobel");
    s.Keep(edges);
    const double m[9] = {0.7, 0.15, 0.15, 0.15, 0.7, 0.15, 0.15, 0.15, 0.7};
    VipsImage* matrix = VipsMatrix(3, 3, m);
    s.Keep(matrix);
    return Uchar([&](VipsImage** o) { return vips_recomb(edges, o, matrix, nullptr); }, "recomb");
}

// Mirror about the middle: the left half flipped over the right.
VipsImage* VipsMirror()
{
    VipsSteps s;
    VipsImage *half, *flipped, *out;
    if (vips_crop(g_rgb, &half, 0, 0, g_width / 2, g_height, nullptr) ||
        vips_flip(s.Keep(half), &flipped, VIPS_DIRECTION_HORIZONTAL, nullptr) ||
        vips_insert(g_rgb, s.Keep(flipped), &out, g_width - g_width / 2, 0, nullptr))
        Fail("mirror");
    return out;
}

// Our border with a drop shadow: the margins of the record below.
int BorderMargin()
{
    return int((g_width + g_height) * 0.5 * 285 * 0.00033);
}

CBorderParams ShadowBorder()
{
    CBorderParams b;
    b.borderMode = 1;
    b.backgroundColor = RGB(235, 235, 225);
    b.marginTop = b.marginBottom = b.marginLeft = b.marginRight = 285;
    b.shadowBlur = 30;
    b.shadowOpacity = 60;
    b.shadowDistance = 0.3;
    b.angle = 45;
    b.fullWidth = g_width;
    b.fullHeight = g_height;
    return b;
}

// The same in libvips: the backdrop colour, a blurred shadow mask laid over
// it in black, then the picture inserted.
VipsImage* VipsShadowBorder()
{
    const int m = BorderMargin(), W = g_width + 2 * m, H = g_height + 2 * m;
    const int offset = int((g_width + g_height) * 0.5 * 0.1 * 0.3 * 0.707);
    const double sigma = BlurSigma(int(std::min(g_width, g_height) * 0.2 * 0.3), true);
    const double backdrop[3] = {235, 235, 225}, black[3] = {0, 0, 0};
    VipsSteps s;
    VipsImage *zero, *plain, *bytes, *page, *white, *hole, *shadowMask, *soft, *opacity, *ink, *joined, *shadow, *shaded,
        *three, *flat, *out;
    if (vips_black(&zero, W, H, "bands", 3, nullptr) ||
        vips_linear(s.Keep(zero), &plain, black, backdrop, 3, nullptr) ||
        vips_cast(s.Keep(plain), &bytes, VIPS_FORMAT_UCHAR, nullptr) ||
        vips_copy(s.Keep(bytes), &page, "interpretation", VIPS_INTERPRETATION_sRGB, nullptr) ||
        vips_black(&white, g_width, g_height, nullptr) ||
        vips_linear1(s.Keep(white), &hole, 0, 255, nullptr) ||
        vips_embed(s.Keep(hole), &shadowMask, m + offset, m + offset, W, H, nullptr) ||
        vips_gaussblur(s.Keep(shadowMask), &soft, sigma, nullptr) ||
        vips_linear1(s.Keep(soft), &opacity, 0.6, 0, nullptr) ||
        vips_black(&ink, W, H, "bands", 3, nullptr) ||
        vips_bandjoin2(s.Keep(ink), s.Keep(opacity), &joined, nullptr) ||
        vips_copy(s.Keep(joined), &shadow, "interpretation", VIPS_INTERPRETATION_sRGB, nullptr) ||
        vips_composite2(s.Keep(page), s.Keep(shadow), &shaded, VIPS_BLEND_MODE_OVER, nullptr) ||
        vips_extract_band(s.Keep(shaded), &three, 0, "n", 3, nullptr) ||
        vips_cast(s.Keep(three), &flat, VIPS_FORMAT_UCHAR, nullptr) ||
        vips_insert(s.Keep(flat), g_rgb, &out, m, m, nullptr))
        Fail("shadow border");
    return out;
}

struct Operation
{
    const char* name;
    std::function<CDIBPtr()> ours;
    std::function<VipsImage*()> theirs;
};

std::vector<Operation> Operations()
{
    return {{"Resize50", [] { return OurResize(0.5); }, [] { return VipsResize(0.5); }},
            {"Resize13", [] { return OurResize(0.13); }, [] { return VipsResize(0.13); }},
            {"Rotate90", [] { return IP_RotateDIB(g_dib, 90, nullptr, nullptr); }, VipsRot90},
            {"Rotate12.5", OurFreeRotate, VipsRotate},
            {"Paste50", OurPaste, VipsPaste},
            {"Gaussian4", [] { return OurBlur(4); }, [] { return VipsBlur(BlurSigma(4, false)); }},
            {"Gaussian30", [] { return OurBlur(30); }, [] { return VipsBlur(BlurSigma(30, true)); }},
            {"Unsharp", [] { return RunOurs<CUnsharpMask>(CUnsharpMaskParams()); },
             [] {
                 return Uchar([](VipsImage** o) { return vips_sharpen(g_rgb, o, "sigma", BlurSigma(4, false), nullptr); },
                              "sharpen");
             }},
            {"Median3", [] { return RunOurs<CMedian>(CMedianParams()); },
             [] { return Uchar([](VipsImage** o) { return vips_median(g_rgb, o, 3, nullptr); }, "median"); }},
            {"Curves", OurCurves, VipsCurves},
            {"Saturation",
             [] {
                 CSaturationParams p;
                 p.saturation = 45;
                 return RunOurs<CSaturation>(p);
             },
             [] {
                 const double g = 1.45, w[3] = {-0.14, -0.27, -0.04};
                 const double m[9] = {w[0] + g, w[1], w[2], w[0], w[1] + g, w[2], w[0], w[1], w[2] + g};
                 return VipsRecomb(m);
             }},
            {"ChannelMixer", [] { return RunOurs<CChannelMixer>(CChannelMixerParams()); },
             [] {
                 const double m[9] = {0.3, 0.59, 0.11, 0.3, 0.59, 0.11, 0.3, 0.59, 0.11};
                 return VipsRecomb(m);
             }},
            {"ColourCast",
             [] {
                 CColorCastParams p;
                 p.strength = 80;
                 p.castColor = RGBQUAD{70, 140, 190, 0};
                 return RunOurs<CColorCast>(p);
             },
             [] {
                 const double a[3] = {0.82, 1.0, 1.45}, b[3] = {0, 0, 0};
                 return Uchar([&](VipsImage** o) { return vips_linear(g_rgb, o, a, b, 3, nullptr); }, "linear");
             }},
            {"Convolve5", OurConvolve, VipsConvolve},
            {"DiffuseGlow", [] { return RunOurs<CDiffuseGlow>(CDiffuseGlowParams()); }, VipsGlow},
            {"Vibrance",
             [] {
                 CVibranceParams p;
                 p.vibranceStrength = 50;
                 return RunOurs<CVibrance>(p);
             },
             VipsVibrance},
            {"AutoColour", OurAutoColour, VipsAutoColour},
            // The local-contrast operation of libvips: each pixel through the equalised histogram of its 64 × 64 window.
            {"Lighting", [] { return OurLighting(false); },
             [] { return Uchar([](VipsImage** o) { return vips_hist_local(g_rgb, o, 64, 64, nullptr); }, "hist_local"); }},
            // the texture and distortion effects
            {"Ripple", [] { return RunOurs<CRipple>(CRippleParams()); }, VipsRipple},
            {"Pixelate", [] { return RunOurs<CPixelate>(CPixelateParams()); }, VipsPixelate},
            {"Clouds", [] { return RunOurs<CClouds>(PanelClouds()); }, VipsClouds},
            {"GlowingEdges", [] { return RunOurs<CGlowingEdges>(CGlowingEdgesParams()); }, VipsGlowingEdges},
            {"Shear", [] { return RunOurs<CShear>(CShearParams()); }, VipsShear},
            // the edit-mode effects
            {"Waves", [] { return RunOurs<CWaves>(CWavesParams()); }, VipsWaves},
            {"Water", [] { return RunOurs<CWater>(CWaterParams()); }, VipsWater},
            {"LinearBlur", [] { return RunOurs<CLinearBlur>(CLinearBlurParams()); }, VipsLinearBlur},
            {"ColouredEdges", [] { return RunOurs<CColoredEdges>(CColoredEdgesParams()); }, VipsColouredEdges},
            {"Mirror", [] { return RunOurs<CMirror>(CMirrorParams()); }, VipsMirror},
            {"ShadowBorder", [] { return RunOurs<CBorder>(ShadowBorder()); }, VipsShadowBorder},
            // 16 bits a sample
            {"Gaussian4_16", [] { return OurBlur(4, true); }, [] { return VipsBlur(BlurSigma(4, false), true); }},
            {"Gaussian30_16", [] { return OurBlur(30, true); }, [] { return VipsBlur(BlurSigma(30, true), true); }},
            {"Unsharp_16", [] { return RunOurs16<CUnsharpMask>(CUnsharpMaskParams()); },
             [] {
                 return Ushort(
                     [](VipsImage** o) { return vips_sharpen(g_rgb16, o, "sigma", BlurSigma(4, false), nullptr); },
                     "sharpen");
             }},
            {"Median3_16", [] { return RunOurs16<CMedian>(CMedianParams()); },
             [] { return Ushort([](VipsImage** o) { return vips_median(g_rgb16, o, 3, nullptr); }, "median"); }},
            {"Saturation_16",
             [] {
                 CSaturationParams p;
                 p.saturation = 45;
                 return RunOurs16<CSaturation>(p);
             },
             [] {
                 const double g = 1.45, w[3] = {-0.14, -0.27, -0.04};
                 const double m[9] = {w[0] + g, w[1], w[2], w[0], w[1] + g, w[2], w[0], w[1], w[2] + g};
                 return VipsRecomb(m, true);
             }}};
}

// ---- beside MagickCore ----

struct MagickOperation
{
    const char* name;
    std::function<CDIBPtr()> ours;
    std::function<Image*(const Image*, ExceptionInfo*)> theirs;
};

std::vector<MagickOperation> MagickOperations()
{
    return {{"Wind", [] { return RunOurs<CWind>(CWindParams()); },
             [](const Image* in, ExceptionInfo* e) { return MotionBlurImage(in, 0, 20, 160, e); }},
            {"Emboss", [] { return RunOurs<CEmboss>(CEmbossParams()); },
             [](const Image* in, ExceptionInfo* e) { return ShadeImage(in, MagickTrue, 0.0, 15.0, e); }},
            {"Despeckle", [] { return RunOurs<CDespeckle>(CDespeckleParams()); },
             [](const Image* in, ExceptionInfo* e) { return DespeckleImage(in, e); }},
            {"AddNoise", [] { return RunOurs<CAddNoise>(CAddNoiseParams()); },
             [](const Image* in, ExceptionInfo* e) { return AddNoiseImage(in, GaussianNoise, e); }},
            {"Swirl", [] { return RunOurs<CSwirl>(CSwirlParams()); },
             [](const Image* in, ExceptionInfo* e) { return SwirlImage(in, 100 * 0.005 * 180, e); }},
            {"RadialBlur", [] { return RunOurs<CRadialBlur>(CRadialBlurParams()); },
             [](const Image* in, ExceptionInfo* e) { return RotationalBlurImage(in, 45, e); }},
            {"Vignette", [] { return RunOurs<CVignette>(CVignetteParams()); },
             [](const Image* in, ExceptionInfo* e) {
                 return VignetteImage(in, 0, 0.2 * in->columns, ssize_t(in->columns / 2), ssize_t(in->rows / 2), e);
             }},
            {"Spread",
             [] {
                 CSpreadParams p;
                 p.seed = 1;
                 return RunOurs<CSpread>(p);
             },
             [](const Image* in, ExceptionInfo* e) { return SpreadImage(in, 60, e); }},
            {"OilPaint", [] { return RunOurs<COilPaint>(COilPaintParams()); },
             [](const Image* in, ExceptionInfo* e) { return OilPaintImage(in, 2, e); }},
            {"Bulge", [] { return RunOurs<CBulge>(CBulgeParams()); },
             [](const Image* in, ExceptionInfo* e) { return ImplodeImage(in, -0.5, e); }},
            {"PyramidNoise",
             [] {
                 CPyramidNoiseRemovalParams p;
                 p.luminanceAmount = 1.0;
                 p.colorAmount = 1.0;
                 return RunOurs<CPyramidNoiseRemoval>(p);
             },
             [](const Image* in, ExceptionInfo* e) { return WaveletDenoiseImage(in, 0.05 * QuantumRange, 0.0, e); }}};
}

// ---- the selection and repair filters beside their peers ----

std::vector<INT32> g_cells;            // the photograph's grey thresholded at 128, a cell a pixel, rows from the top
VipsImage* g_vipsCells = nullptr;      // the same as one band of uchar, 0 or 255
CDIBPtr g_twoLevels;                   // the photograph at two levels a channel
VipsImage* g_vipsTwoLevels = nullptr;
CDIBPtr g_selection;                   // an 8-bit mask holding a disc round the middle
VipsImage* g_vipsSelection = nullptr;
CDIBPtr g_shapes;                      // the thresholded photograph at a sixteenth of each side, white on black
Image* g_magickShapes = nullptr;
constexpr int kFeather = 8;            // the mask blur's radius
constexpr int kShapeStep = 16;         // one pixel of the shapes for every 16 × 16 of the photograph

void PrepareSelections()
{
    std::vector<unsigned char> cells(size_t(g_width) * g_height), two(size_t(g_width) * g_height * 3),
        disc(size_t(g_width) * g_height);
    g_cells.resize(cells.size());
    const double radius = std::min(g_width, g_height) / 6.0;
    CDIBFactoryLock factory;
    g_twoLevels = factory->GetDIB(g_width, g_height, 24, 0, nullptr, nullptr, FALSE);
    g_selection = factory->GetGreyDIB(g_width, g_height, nullptr);
    for (int y = 0; y < g_height; ++y)
    {
        const BYTE* in = g_dib->GetScanLine(g_height - 1 - y);
        BYTE* out = g_twoLevels->GetScanLine(g_height - 1 - y);
        BYTE* mask = g_selection->GetScanLine(g_height - 1 - y);
        for (int x = 0; x < g_width; ++x)
        {
            const size_t i = size_t(y) * g_width + x;
            const bool bright = (in[3 * x] + in[3 * x + 1] + in[3 * x + 2]) / 3 >= 128;
            cells[i] = bright ? 255 : 0;
            g_cells[i] = bright;
            for (int c = 0; c < 3; ++c)
            {
                out[3 * x + c] = in[3 * x + c] >= 128 ? 255 : 0;
                two[3 * i + 2 - c] = out[3 * x + c];
            }
            disc[i] = mask[x] = std::hypot(x - g_width / 2.0, y - g_height / 2.0) <= radius ? 255 : 0;
        }
    }
    g_vipsCells = vips_image_new_from_memory_copy(cells.data(), cells.size(), g_width, g_height, 1, VIPS_FORMAT_UCHAR);
    g_vipsTwoLevels = vips_image_new_from_memory_copy(two.data(), two.size(), g_width, g_height, 3, VIPS_FORMAT_UCHAR);
    g_vipsSelection = vips_image_new_from_memory_copy(disc.data(), disc.size(), g_width, g_height, 1, VIPS_FORMAT_UCHAR);

    // The shapes for thinning: the thresholded cells at a sixteenth of each
    // side (MagickCore's thinning takes some 45 s at a quarter).
    const int w = g_width / kShapeStep, h = g_height / kShapeStep;
    g_shapes = factory->GetDIB(w, h, 24, 0, nullptr, nullptr, FALSE);
    std::vector<unsigned char> rgb(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
    {
        BYTE* row = g_shapes->GetScanLine(h - 1 - y);
        for (int x = 0; x < w; ++x)
        {
            const BYTE v = g_cells[size_t(kShapeStep * y) * g_width + kShapeStep * x] ? 255 : 0;
            std::memset(row + 3 * x, v, 3);
            std::memset(rgb.data() + (size_t(y) * w + x) * 3, v, 3);
        }
    }
    ExceptionInfo* exception = AcquireExceptionInfo();
    g_magickShapes = ConstituteImage(w, h, "RGB", CharPixel, rgb.data(), exception);
    DestroyExceptionInfo(exception);
    if (!g_vipsCells || !g_vipsTwoLevels || !g_vipsSelection || !g_magickShapes)
        Fail("selection pictures");
}

bool OurLabels()
{
    CConnectedComponents labels;
    return labels.SetMask(g_cells.data(), g_width, g_height) && labels.Label(/*eightConnected=*/FALSE) &&
           labels.GetComponentCount() > 0;
}

VipsImage* VipsLabels()
{
    VipsImage* out = nullptr;
    if (vips_labelregions(g_vipsCells, &out, nullptr))
        Fail("labelregions");
    return out;
}

CDIBPtr OurWand()
{
    Limited<CMagicWandSelector> wand;
    CMagicWandSelectorParams p;
    std::memcpy(p.seedColor, g_twoLevels->GetScanLine(g_height / 2) + 3 * (g_width / 2), 3);
    p.tolerance = 0;
    p.seedX = g_width / 2;
    p.seedY = g_height - 1 - g_height / 2;
    p.mode = MAGIC_WAND_CHANNELS;
    p.contiguous = 1;
    return wand.Run(g_twoLevels, p);
}

// The flood of equal colour from the same seed, drawn into a mask of zeros.
VipsImage* VipsWand()
{
    VipsImage* black = nullptr;
    if (vips_black(&black, g_width, g_height, nullptr))
        Fail("black");
    VipsImage* mask = nullptr;
    if (vips_cast(black, &mask, VIPS_FORMAT_UCHAR, nullptr))
        Fail("cast");
    g_object_unref(black);
    VipsImage* memory = vips_image_copy_memory(mask);
    g_object_unref(mask);
    double ink = 255;
    if (!memory || vips_draw_flood(memory, &ink, 1, g_width / 2, g_height - 1 - g_height / 2, "test", g_vipsTwoLevels,
                                   "equal", TRUE, nullptr))
        Fail("draw_flood");
    return memory;
}

CDIBPtr OurMaskBlur()
{
    Limited<CMaskBlur> blur;
    CMaskBlurParams p;
    p.radius = kFeather;
    return blur.Run(g_selection, p);
}

VipsImage* VipsMaskBlur()
{
    VipsImage* out = nullptr;
    if (vips_gaussblur(g_vipsSelection, &out, BlurSigma(kFeather, false), nullptr))
        Fail("gaussblur");
    return out;
}

CDIBPtr OurSkeleton()
{
    Limited<CSkeletonize> thin;
    CSkeletonizeParams p;
    return thin.Run(g_shapes, p);
}

Image* MagickSkeleton(const Image* in, ExceptionInfo* e)
{
    KernelInfo* kernel = AcquireKernelInfo("Skeleton");
    if (!kernel)
        return nullptr;
    Image* out = MorphologyImage(in, ThinningMorphology, -1, kernel, e);
    DestroyKernelInfo(kernel);
    return out;
}


// The selection filters: ours, and the peer's run with its threads set the same way.
struct SelectionOperation
{
    const char* name;
    const char* peer;
    std::function<bool()> ours;
    std::function<bool()> theirs;
};

std::vector<SelectionOperation> SelectionOperations()
{
    return {
        {"Labels", "Vips", OurLabels,
         [] {
             // The labels are made in memory while the operation is built.
             VipsImage* out = VipsLabels();
             g_object_unref(out);
             return true;
         }},
        {"WandConnected", "Vips", [] { return !OurWand().IsNull(); },
         [] {
             g_object_unref(VipsWand());
             return true;
         }},
        {"MaskBlur", "Vips", [] { return !OurMaskBlur().IsNull(); },
         [] {
             Materialise(VipsMaskBlur());
             return true;
         }},
        {"Skeleton", "Magick", [] { return !OurSkeleton().IsNull(); },
         [] {
             ExceptionInfo* exception = AcquireExceptionInfo();
             Image* out = MagickSkeleton(g_magickShapes, exception);
             DestroyExceptionInfo(exception);
             if (out)
                 DestroyImage(out);
             return out != nullptr;
         }},
    };
}

void RegisterSelections(const std::string& suffix, int threads)
{
    for (const SelectionOperation& op : SelectionOperations())
    {
        auto ours = op.ours;
        auto theirs = op.theirs;
        const bool magick = std::string(op.peer) == "Magick";
        benchmark::RegisterBenchmark(("Lumio_" + std::string(op.name) + suffix).c_str(),
                                     [ours, threads](benchmark::State& state) {
                                         IP_SetKernelThreads(threads);
                                         g_threads = threads;
                                         for (auto _ : state)
                                             if (!ours())
                                                 state.SkipWithError("failed");
                                         IP_SetKernelThreads(0);
                                         g_threads = 0;
                                     })
            ->Unit(benchmark::kMillisecond)
            ->MeasureProcessCPUTime()
            ->UseRealTime();
        benchmark::RegisterBenchmark((std::string(op.peer) + "_" + op.name + suffix).c_str(),
                                     [theirs, threads, magick](benchmark::State& state) {
                                         const unsigned all = std::max(1u, std::thread::hardware_concurrency());
                                         const int before = vips_concurrency_get();
                                         if (magick)
                                             SetMagickResourceLimit(ThreadResource, threads ? 1 : all);
                                         else
                                             vips_concurrency_set(threads ? 1 : 0);
                                         for (auto _ : state)
                                             if (!theirs())
                                                 state.SkipWithError("peer failed");
                                         if (magick)
                                             SetMagickResourceLimit(ThreadResource, all);
                                         else
                                             vips_concurrency_set(before);
                                     })
            ->Unit(benchmark::kMillisecond)
            ->MeasureProcessCPUTime()
            ->UseRealTime();
    }
}

// Thread settings: 0 all cores, 1 one thread.
// Ours at a thread setting: 0 all cores, 1 one thread.
void RegisterOurs(const std::string& name, const std::function<CDIBPtr()>& ours, int threads)
{
    benchmark::RegisterBenchmark(("Lumio_" + name).c_str(),
                                 [ours, threads](benchmark::State& state) {
                                     IP_SetKernelThreads(threads);
                                     g_threads = threads;
                                     for (auto _ : state)
                                     {
                                         CDIBPtr out = ours();
                                         if (out.IsNull())
                                             state.SkipWithError("failed");
                                         benchmark::DoNotOptimize(out.GetSafeDIB());
                                     }
                                     IP_SetKernelThreads(0);
                                     g_threads = 0;
                                 })
        ->Unit(benchmark::kMillisecond)
        ->MeasureProcessCPUTime()
        ->UseRealTime();
}

void RegisterAll()
{
    for (int threads : {0, 1})
    {
        std::string suffix = threads ? "_1thread" : "_allcores";
        for (const Operation& op : Operations())
        {
            auto ours = op.ours;
            auto theirs = op.theirs;
            RegisterOurs(std::string(op.name) + suffix, ours, threads);
            benchmark::RegisterBenchmark(("Vips_" + std::string(op.name) + suffix).c_str(),
                                         [theirs, threads](benchmark::State& state) {
                                             int before = vips_concurrency_get();
                                             vips_concurrency_set(threads ? 1 : 0);
                                             for (auto _ : state)
                                                 Materialise(theirs());
                                             vips_concurrency_set(before);
                                         })
                ->Unit(benchmark::kMillisecond)
                ->MeasureProcessCPUTime()
                ->UseRealTime();
        }
        RegisterOurs("LightingMaps" + suffix, [] { return OurLighting(true); }, threads);
        for (const MagickOperation& op : MagickOperations())
        {
            auto ours = op.ours;
            auto theirs = op.theirs;
            RegisterOurs(std::string(op.name) + suffix, ours, threads);
            benchmark::RegisterBenchmark(("Magick_" + std::string(op.name) + suffix).c_str(),
                                         [theirs, threads](benchmark::State& state) {
                                             const unsigned all = std::max(1u, std::thread::hardware_concurrency());
                                             SetMagickResourceLimit(ThreadResource, threads ? 1 : all);
                                             ExceptionInfo* exception = AcquireExceptionInfo();
                                             for (auto _ : state)
                                             {
                                                 Image* out = theirs(g_magick, exception);
                                                 if (!out)
                                                     state.SkipWithError("MagickCore failed");
                                                 else
                                                     DestroyImage(out);
                                             }
                                             DestroyExceptionInfo(exception);
                                             SetMagickResourceLimit(ThreadResource, all);
                                         })
                ->Unit(benchmark::kMillisecond)
                ->MeasureProcessCPUTime()
                ->UseRealTime();
        }
        RegisterSelections(suffix, threads);
    }
}

using vipsbench::RatioReporter;

} // namespace

int main(int argc, char** argv)
{
    if (VIPS_INIT(argv[0]))
        Fail("vips init");
    MagickCoreGenesis(argv[0], MagickFalse);
    vips_cache_set_max(0); // every iteration computes its pixels
    CreateDIBFactory();
    Prepare();
    PrepareFilters();
    PrepareSelections();
    RegisterAll();

    // Five runs of each, ours and the peer's in random order, and the median
    // kept: on a busy machine the two are then timed under the same load
    // (flags given on the command line come later and win).
    std::vector<char*> args{argv[0], const_cast<char*>("--benchmark_repetitions=5"),
                            const_cast<char*>("--benchmark_enable_random_interleaving=true")};
    args.insert(args.end(), argv + 1, argv + argc);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\n%d x %d pixels\n", g_width, g_height);
    auto ratio = [&](const char* name, const char* peer, const char* suffix) {
        const std::string ours = "Lumio_" + std::string(name) + suffix;
        const std::string theirs = std::string(peer) + "_" + name + suffix;
        const double a = reporter.Time(ours), b = reporter.Time(theirs);
        const double ca = reporter.CpuTime(ours), cb = reporter.CpuTime(theirs);
        if (a > 0 && b > 0)
            std::printf("ratio %-24s / %-23s = %.3f   (processor time %.3f)\n", ours.c_str(), theirs.c_str(), a / b,
                        cb > 0 ? ca / cb : 0.0);
    };
    for (const char* suffix : {"_allcores", "_1thread"})
    {
        for (const Operation& op : Operations())
            ratio(op.name, "Vips", suffix);
        for (const MagickOperation& op : MagickOperations())
            ratio(op.name, "Magick", suffix);
        const double maps = reporter.Time("Lumio_LightingMaps" + std::string(suffix)),
                     whole = reporter.Time("Lumio_Lighting" + std::string(suffix));
        if (maps > 0 && whole > 0)
            std::printf("lighting%-10s: the maps take %.3f of the whole filter\n", suffix, maps / whole);
        for (const SelectionOperation& op : SelectionOperations())
            ratio(op.name, op.peer, suffix);
    }

    g_dib.Release();
    g_dib64.Release();
    g_mirrored.Release();
    g_twoLevels.Release();
    g_selection.Release();
    g_shapes.Release();
    DestroyImage(g_magickShapes);
    g_object_unref(g_vipsCells);
    g_object_unref(g_vipsTwoLevels);
    g_object_unref(g_vipsSelection);
    DestroyImage(g_magick);
    MagickCoreTerminus();
    g_object_unref(g_overlay);
    g_object_unref(g_rgb16);
    g_object_unref(g_rgb);
    DestroyDIBFactory();
    vips_shutdown();
    return 0;
}
