// The batch tools' work on the forty 8-megapixel camera JPEGs
// (CameraJpegs.h), each beside its peer in the same program:
// - the rotate tool turning each file in place (CBatchRotate::ProcessFile:
//   lossless through the standard plug-in's transform, the EXIF block
//   repaired, one rename) beside `jpegtran -rotate 90 -trim -copy all` on a
//   copy of each (the aim: at most 1.2);
// - the convert tool writing PNG copies of the forty as JPEGs into a folder
//   (CBatchConvert::ConvertFile, the encoder's default parameters) beside
//   ImageMagick's `convert in.png out.jpg` (the aim: at most 1.0).
// The tools run without a host frame (no catalog to tell); the PNG copies
// are made once under the build tree and kept. The ratios of the median
// real times are printed.
#include "CameraJpegs.h"
#include "ListThumbnail.h"
#include "RatioReporter.h"

#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/DirRefTable.h"
#include "Platform/win32/Utf.h"
#include "Products/Lumio/batch/tools/BatchConvert.h"
#include "Products/Lumio/batch/tools/BatchRotate.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{
constexpr int kPasses = 5;
constexpr DWORD kJpegFormat = 0x47504A; // "JPG"
constexpr DWORD kReplaceExisting = 2;   // the convert tool's policy: write over without asking
const std::u16string kProductKey = u"Software\\Vor Systems\\Lumio\\120";

std::vector<std::string> g_rotateOurs, g_rotatePeer, g_pngs;
std::string g_peerOut, g_convertOurs, g_convertPeer;

void Run(const std::string& command)
{
    if (std::system(command.c_str()) != 0)
    {
        std::fprintf(stderr, "failed: %s\n", command.c_str());
        std::exit(1);
    }
}

// Copies of the forty into a folder of the benchmark's own.
std::vector<std::string> CopiesIn(const std::string& folder)
{
    Run("rm -rf '" + folder + "' && mkdir -p '" + folder + "'");
    std::vector<std::string> copies;
    for (const std::string& file : benchdata::CameraJpegs())
    {
        const std::string copy = folder + file.substr(file.rfind('/'));
        Run("cp '" + file + "' '" + copy + "'");
        copies.push_back(copy);
    }
    return copies;
}

// PNG copies of the forty, made once and kept.
std::vector<std::string> PngCopiesIn(const std::string& folder)
{
    Run("mkdir -p '" + folder + "'");
    std::vector<std::string> pngs;
    for (const std::string& file : benchdata::CameraJpegs())
    {
        std::string name = file.substr(file.rfind('/'));
        const std::string png = folder + name.substr(0, name.rfind('.')) + ".png";
        struct stat s;
        if (::stat(png.c_str(), &s) != 0 || s.st_size == 0)
            Run("/usr/bin/convert '" + file + "' '" + png + "'");
        pngs.push_back(png);
    }
    return pngs;
}

CDirRefTable Entries(CDataManager& data, const std::vector<std::string>& files)
{
    CDirRefTable table;
    for (const std::string& file : files)
        table.Add(data.GetDirEntry(win32::Utf8ToUtf16(file).c_str()));
    return table;
}

void OursRotate(benchmark::State& state)
{
    CDataManager data(u"", 0);
    data.Initialize();
    for (auto _ : state)
    {
        CDirRefTable files = Entries(data, g_rotateOurs), changed, added, removed;
        CBatchRotate tool(nullptr, &changed, &added, &removed, u"Lumio.chm");
        tool.LoadSettings(kProductKey, u"", &files);
        tool.m_outputMode = kOutputReplace;
        tool.m_forceLossless = 1;
        tool.m_applyToAll = 1;
        tool.m_currentOperation = kRotateRight;
        for (int i = 0; i < files.GetCount(); ++i)
            tool.ProcessFile(i, nullptr);
        if (!tool.GetErrorList().empty())
        {
            state.SkipWithError(("not every picture turned: " + win32::Utf16ToUtf8(tool.GetErrorList().front())).c_str());
            return;
        }
    }
}

void JpegtranRotate(benchmark::State& state)
{
    for (auto _ : state)
        for (const std::string& file : g_rotatePeer)
            Run("jpegtran -rotate 90 -trim -copy all -outfile '" + g_peerOut + "' '" + file + "'");
}

void OursConvert(benchmark::State& state)
{
    CDataManager data(u"", 0);
    data.Initialize();
    for (auto _ : state)
    {
        CDirRefTable files = Entries(data, g_pngs), changed, added, removed;
        CBatchConvert tool(nullptr, &changed, &added, &removed, u"Lumio.chm");
        tool.LoadSettings(kProductKey, win32::Utf8ToUtf16(g_convertOurs), &files);
        tool.m_formatId = kJpegFormat;
        tool.m_useOutputFolder = 1;
        tool.m_outputFolder = win32::Utf8ToUtf16(g_convertOurs);
        tool.m_overwrite = kReplaceExisting;
        tool.m_multiPageMode = kFilePerSource;
        tool.m_pageSelection = kConvertFirstPage;
        tool.m_replaceOriginals = 0;
        int stop = 0;
        for (int i = 0; i < files.GetCount() && !stop; ++i)
            tool.ConvertFile(i, nullptr, nullptr, &stop);
        if (!tool.GetErrorList().empty() || stop)
        {
            const std::string why = tool.GetErrorList().empty() ? std::string("stopped")
                                                                 : win32::Utf16ToUtf8(tool.GetErrorList().front());
            state.SkipWithError(("not every picture converted: " + why).c_str());
            return;
        }
    }
}

void MagickConvert(benchmark::State& state)
{
    for (auto _ : state)
        for (const std::string& png : g_pngs)
        {
            const std::string name = png.substr(png.rfind('/'));
            Run("/usr/bin/convert '" + png + "' '" + g_convertPeer + name.substr(0, name.rfind('.')) + ".jpg'");
        }
}

void Register(const char* name, void (*run)(benchmark::State&))
{
    benchmark::RegisterBenchmark(name, run)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(
        kPasses);
}
} // namespace

int main(int argc, char** argv)
{
    benchdata::StartInstalledPlugIns(LUMIO_INSTALLED_PLUGIN_DIR);
    const std::string base = benchdata::ExecutableFolder() + "/../bench-data/batchtools";
    g_rotateOurs = CopiesIn(base + "/rotate-ours");
    g_rotatePeer = CopiesIn(base + "/rotate-peer");
    g_peerOut = base + "/rotate-peer-out.jpg";
    g_pngs = PngCopiesIn(base + "/png");
    g_convertOurs = base + "/convert-ours";
    g_convertPeer = base + "/convert-peer";
    Run("rm -rf '" + g_convertOurs + "' '" + g_convertPeer + "' && mkdir -p '" + g_convertOurs + "' '" + g_convertPeer +
        "'");
    Register("OursRotate", OursRotate);
    Register("JpegtranRotate", JpegtranRotate);
    Register("OursConvert", OursConvert);
    Register("MagickConvert", MagickConvert);
    benchmark::Initialize(&argc, argv);
    benchratio::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double rotate = reporter.Time("OursRotate"), jpegtran = reporter.Time("JpegtranRotate");
    const double convert = reporter.Time("OursConvert"), magick = reporter.Time("MagickConvert");
    // The last picture after ours turned it once per pass decodes equal to
    // jpegtran turning it as many times (each turn trims the edge blocks).
    if (rotate > 0)
    {
        const std::string last = benchdata::CameraJpegs().back(), reference = base + "/rotate-reference.jpg";
        Run("cp '" + last + "' '" + reference + "'");
        for (int pass = 0; pass < kPasses; ++pass)
            Run("jpegtran -rotate 90 -trim -copy all -outfile '" + reference + ".next' '" + reference + "' && mv '" + reference +
                ".next' '" + reference + "'");
        const std::string same = "cmp -s <(djpeg -ppm '" + g_rotateOurs.back() + "') <(djpeg -ppm '" + reference + "')";
        const bool equal = std::system(("bash -c \"" + same + "\"").c_str()) == 0;
        std::printf("\nthe last picture after %d turns of ours decodes equal to %d of jpegtran: %s\n", kPasses, kPasses,
                    equal ? "yes" : "no");
    }
    // Every PNG became a JPEG of its size.
    const std::string sizes = "for f in '" + g_convertOurs +
                              "'/*.jpg; do /usr/bin/identify -format '%m %w %h\\n' \"$f\"; done | sort | uniq -c";
    if (convert > 0)
    {
        std::printf("the convert tool's JPEGs (count, format, size):\n");
        std::fflush(stdout);
        std::system(sizes.c_str());
    }
    if (rotate > 0 && jpegtran > 0)
        std::printf("\n%d pictures turned: ours %.0f ms, jpegtran %.0f ms; ours / jpegtran, real time, median: %.2f\n",
                    benchdata::kCameraJpegs, rotate, jpegtran, rotate / jpegtran);
    if (convert > 0 && magick > 0)
        std::printf("%d PNGs to JPEG: ours %.0f ms, ImageMagick %.0f ms; ours / ImageMagick, real time, median: %.2f\n",
                    benchdata::kCameraJpegs, convert, magick, convert / magick);
    return 0;
}
