// The resize tool fitting twenty of the 8-megapixel camera JPEGs
// (CameraJpegs.h) into an 800 x 600 box, written into a folder of their own
// (CBatchResize::ProcessFile: decoded, resampled, encoded with the metadata,
// through CImageOperationHelper), beside ImageMagick's
// `mogrify -resize 800x600` on copies of the same twenty, made afresh
// outside the timing before each pass. The aim: at most 1.0. The ratio of
// the median real times is printed, and the sizes of the first output of
// each, which must agree.
#include "CameraJpegs.h"
#include "ListThumbnail.h"
#include "RatioReporter.h"

#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/DirRefTable.h"
#include "Platform/win32/Utf.h"
#include "Products/Lumio/batch/tools/BatchResize.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// Times the resize tool against mogrify on the same twenty files and prints the ratio. main picks
// the sources and folders, then registers both functions, which run once per repetition. The tool
// reads the sources and writes elsewhere, so they stay as they are; mogrify writes over its input
// and needs new copies for each pass. Because both sides keep the file names, main can look up the
// first output of each by one name at the end.
constexpr int kPasses = 5;
constexpr int kFiles = 20;
// The mogrify command and the closing text spell this box out as 800x600, so a change here has to
// be made there too.
constexpr int kBoxWidth = 800, kBoxHeight = 600;
const std::u16string kProductKey = u"Software\\Vor Systems\\Lumio\\120";

std::vector<std::string> g_sources, g_peerCopies;
std::string g_oursOut, g_peerFolder;

void Run(const std::string& command)
{
    // A failed command ends the whole program, so no time is ever reported for a mogrify pass that
    // went wrong.
    if (std::system(command.c_str()) != 0)
    {
        std::fprintf(stderr, "failed: %s\n", command.c_str());
        std::exit(1);
    }
}

// Collects what a command prints, in pieces of up to 255 characters. If the pipe cannot be opened
// the result is an empty string, and the command's exit status is not looked at.
std::string Output(const std::string& command)
{
    std::string text;
    if (FILE* pipe = ::popen(command.c_str(), "r"))
    {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe))
            text += buffer;
        ::pclose(pipe);
    }
    return text;
}

// Fresh copies of the twenty for mogrify, which writes over its files.
void CopyForPeer()
{
    Run("rm -rf '" + g_peerFolder + "' && mkdir -p '" + g_peerFolder + "'");
    g_peerCopies.clear();
    for (const std::string& file : g_sources)
    {
        // The part from the last slash on keeps that slash: /data/a.jpg becomes the peer folder
        // followed by /a.jpg.
        const std::string copy = g_peerFolder + file.substr(file.rfind('/'));
        Run("cp '" + file + "' '" + copy + "'");
        g_peerCopies.push_back(copy);
    }
}

void OursResize(benchmark::State& state)
{
    // Built ahead of the loop and so outside the timing. Looking up the entries and loading the
    // settings happen inside it and are counted.
    CDataManager data(u"", 0);
    data.Initialize();
    for (auto _ : state)
    {
        CDirRefTable files, changed, added, removed;
        for (const std::string& file : g_sources)
            files.Add(data.GetDirEntry(win32::Utf8ToUtf16(file).c_str()));
        CBatchResize tool(nullptr, &changed, &added, &removed, u"Lumio.chm");
        tool.LoadSettings(kProductKey, win32::Utf8ToUtf16(g_oursOut), &files);
        // Assigned after LoadSettings, so that whatever it puts into these fields does not decide
        // what is measured.
        tool.m_kind = kResizePixels;
        tool.m_keepAspect = 1;
        tool.m_fit = kFitInside;
        tool.m_condition = kAlways;
        tool.m_width = kBoxWidth;
        tool.m_height = kBoxHeight;
        tool.m_output.fileOutput = batchtools::kOutputInFolder;
        tool.m_output.outputFolder = win32::Utf8ToUtf16(g_oursOut);
        // All five passes write to the same folder, which main empties only once, so from the
        // second pass on the outputs already exist and must be replaced.
        tool.m_output.overwrite = batchtools::kOverwriteReplace;
        for (int i = 0; i < files.GetCount(); ++i)
            tool.ProcessFile(i, nullptr);
        // Checked after the whole list: one bad picture does not stop the others, but any error
        // makes the pass invalid, and the first message is shown.
        if (!tool.GetErrorList().empty())
        {
            state.SkipWithError(("not every picture resized: " + win32::Utf16ToUtf8(tool.GetErrorList().front())).c_str());
            return;
        }
    }
}

void MagickMogrify(benchmark::State& state)
{
    for (auto _ : state)
    {
        // Copying is kept off the clock, as is building the command line; only the single mogrify
        // process for all twenty files is timed.
        state.PauseTiming();
        CopyForPeer();
        std::string command = "/usr/bin/mogrify -resize 800x600";
        for (const std::string& copy : g_peerCopies)
            command += " '" + copy + "'";
        state.ResumeTiming();
        Run(command);
    }
}

void Register(const char* name, void (*run)(benchmark::State&))
{
    // The function is called again for every repetition and its loop runs once, so each of the
    // five passes starts with new objects.
    benchmark::RegisterBenchmark(name, run)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(
        kPasses);
}
} // namespace

int main(int argc, char** argv)
{
    benchdata::StartInstalledPlugIns(LUMIO_INSTALLED_PLUGIN_DIR);
    const std::vector<std::string> all = benchdata::CameraJpegs();
    // Needs at least twenty files in the list, since the end of the range is taken without a
    // check.
    g_sources.assign(all.begin(), all.begin() + kFiles);
    const std::string base = benchdata::ExecutableFolder() + "/../bench-data/batch_resize_tool";
    g_oursOut = base + "/ours";
    g_peerFolder = base + "/peer";
    Run("rm -rf '" + g_oursOut + "' && mkdir -p '" + g_oursOut + "'");
    Register("OursResize", OursResize);
    Register("MagickMogrify", MagickMogrify);
    benchmark::Initialize(&argc, argv);
    benchratio::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.Time("OursResize"), magick = reporter.Time("MagickMogrify");
    // Inside this test both benchmarks have run, so both first outputs should be on disk for
    // identify to read.
    if (ours > 0 && magick > 0)
    {
        const std::string name = g_sources.front().substr(g_sources.front().rfind('/'));
        const std::string size = "/usr/bin/identify -format '%wx%h' ";
        std::printf("\nfirst output: ours %s, mogrify %s\n", Output(size + "'" + g_oursOut + name + "'").c_str(),
                    Output(size + "'" + g_peerFolder + name + "'").c_str());
        std::printf("resize tool / mogrify -resize 800x600 (20 8-MP JPEGs): %.2f (aim: at most 1.0)\n", ours / magick);
    }
    return 0;
}
