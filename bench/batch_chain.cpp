// A batch chain over twenty of the 8-megapixel camera JPEGs (CameraJpegs.h):
// each decoded, turned right by the rotate filter, resized into 1600 x 1200
// (Lanczos) by the resize filter, sharpened by the sharpness filter and
// written by CImageOperationHelper::SaveImage, beside ImageMagick's
// `/usr/bin/convert in -rotate 90 -filter Lanczos -resize 1600x1200
// -unsharp 0x2 out` on the same files, in the same program. The ratio of the
// two real times is printed (the aim: at most 1.0).
#include "CameraJpegs.h"
#include "ListThumbnail.h"
#include "RatioReporter.h"

#include "Common/imaging/Image.h"
#include "Common/imaging/ImageLoader.h"
#include "Platform/win32/Utf.h"
#include "Products/Lumio/batch/filters/BatchDetailFilters.h"
#include "Products/Lumio/batch/filters/BatchFilterResize.h"
#include "Products/Lumio/batch/filters/BatchFilterRotate.h"
#include "Products/Lumio/batch/settings/BatchLCE.h"
#include "Products/Lumio/batch/settings/BatchPlusResize.h"
#include "Products/Lumio/batch/settings/BatchPlusRotate.h"
#include "Products/Lumio/batch/tools/ImageOperationHelper.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// Runs the same twenty pictures through a chain of batch filters in process and through
// ImageMagick, then prints the ratio of the times. main starts the plug-ins and fills the input
// list and output folder first, since both benchmark functions read them. RunChain takes one
// picture from file to file, each filter receiving the previous one's result. Either benchmark
// stops at its first failing picture, so a reported time covers all twenty.
constexpr int kPictures = 20;
constexpr int kPasses = 3;

std::vector<std::string> g_inputs;
std::string g_folder;

// One picture through the chain: the filters as the engine calls them.
bool RunChain(const std::string& file, const std::string& out)
{
    // Being static, the filters are built once, on the first picture, and used again for the rest,
    // while the settings objects below are made anew each time.
    static CBatchFilterRotate rotate;
    static CBatchFilterResize resize;
    static CBatchFilterSharpness sharpen;
    CBatchPlusRotate turn;
    turn.SetOption(CBatchPlusRotate::kRight90);
    turn.SetAngle(90);
    CBatchPlusResize size;
    size.m_nType = CBatchPlusResize::kPixelDimensions;
    size.m_nPixelWidth = 1600;
    // The box, the turn and the resampling must match the arguments in ImageMagickChain, where
    // they are written out as text; change both together.
    size.m_nPixelHeight = 1200;
    size.m_nResampling = CBatchPlusResize::kLanczos;
    CBatchSharpness sharpness;
    Image image(win32::Utf8ToUtf16(file).c_str(), u"bench");
    ImageLoadOptions options;
    options.mode = 2;
    if (!image.Load(options))
        return false;
    CDIBPtr picture = image.GetPageDIB(0);
    // Runs one filter on the current picture and replaces it only on success. The size is read
    // anew for each call, because the filters change it: a 3200 x 2400 picture reaches the resize
    // filter as 2400 x 3200 after the turn.
    auto step = [&](CBatchBaseFilter& filter, CBatchPlusOperation& settings) {
        CDIBPtr next;
        if (picture.IsNull() ||
            !filter.Process(picture, next, 100, 100, nullptr, picture->GetWidth(), picture->GetHeight(), nullptr,
                            nullptr, nullptr, &settings, DirEntryRefCountPtr(), nullptr))
            return false;
        picture = next;
        return true;
    };
    // The order matters, as in the convert command: sharpening comes last and works on the final
    // pixels. The || ends the chain at the first filter that fails.
    if (!step(rotate, turn) || !step(resize, size) || !step(sharpen, sharpness))
        return false;
    SaveImageRequest request;
    request.sourcePath = win32::Utf8ToUtf16(file);
    request.targetPath = win32::Utf8ToUtf16(out);
    // The loaded image goes along as the source, but the page callback supplies the filtered
    // pixels. It holds picture by reference, which is fine as long as it is called only during
    // SaveImage.
    request.picture = &image;
    request.pageCount = 1;
    request.withMetadata = true;
    request.keepOriginal = false;
    request.page = [&](int) { return picture; };
    SaveImageResult result;
    return CImageOperationHelper::SaveImage(request, result) == 1;
}

void OursBatchChain(benchmark::State& state)
{
    for (auto _ : state)
        for (int i = 0; i < kPictures; ++i)
            if (!RunChain(g_inputs[i], g_folder + "/ours-" + std::to_string(i) + ".jpg"))
            {
                state.SkipWithError(("chain failed: " + g_inputs[i]).c_str());
                return;
            }
}

void ImageMagickChain(benchmark::State& state)
{
    for (auto _ : state)
        for (int i = 0; i < kPictures; ++i)
        {
            // Each picture gets a convert process of its own, so this time includes twenty process
            // starts. The paths stand in single quotes and so must not contain one.
            const std::string command = "/usr/bin/convert '" + g_inputs[i] +
                                        "' -rotate 90 -filter Lanczos -resize 1600x1200 -unsharp 0x2 '" + g_folder +
                                        "/peer-" + std::to_string(i) + ".jpg'";
            if (std::system(command.c_str()) != 0)
            {
                state.SkipWithError(("convert failed: " + g_inputs[i]).c_str());
                return;
            }
        }
}
} // namespace

int main(int argc, char** argv)
{
    // Comes before the benchmarks, whose image loading and saving rely on the installed plug-ins.
    benchdata::StartInstalledPlugIns(LUMIO_INSTALLED_PLUGIN_DIR);
    g_inputs = benchdata::CameraJpegs();
    // Cuts the list to the first twenty. A shorter list would be filled up with empty names, so at
    // least twenty files are needed.
    g_inputs.resize(kPictures);
    g_folder = benchdata::ExecutableFolder() + "/../bench-data/batch_chain";
    std::system(("rm -rf '" + g_folder + "' && mkdir -p '" + g_folder + "'").c_str());
    // One iteration is a pass over all twenty pictures, and three repetitions give the median
    // something to choose from. Real time includes the wait for the convert processes.
    benchmark::RegisterBenchmark("OursBatchChain", OursBatchChain)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1)
        ->Repetitions(kPasses);
    benchmark::RegisterBenchmark("ImageMagickChain", ImageMagickChain)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1)
        ->Repetitions(kPasses);
    benchmark::Initialize(&argc, argv);
    benchratio::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.Time("OursBatchChain"), theirs = reporter.Time("ImageMagickChain");
    // Below 1.0 ours is faster: 3000 ms against 4000 ms would print 0.75.
    if (ours > 0 && theirs > 0)
        std::printf("\n%d pictures turned, resized, sharpened and written: ours %.0f ms, ImageMagick %.0f ms; "
                    "ours / ImageMagick, real time, median: %.2f\n",
                    kPictures, ours, theirs, ours / theirs);
    return 0;
}
