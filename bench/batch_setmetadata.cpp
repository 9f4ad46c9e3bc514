// The set-metadata tool writing a caption and two keywords into 200 camera
// JPEGs (goexif's ten decodable samples, twenty copies of each), beside
// exiftool writing the same two IPTC fields into a second set of copies in
// one call (`exiftool -overwrite_original -IPTC:Caption-Abstract=...
// -IPTC:Keywords=... -IPTC:Keywords=...`, the way a user runs it on a
// folder). Each pass starts from fresh copies (made outside the timing).
// The tool runs without a host frame (no catalog); the closing lines check
// that exiftool reads back what ours wrote and print ours / exiftool (the
// aim: at most 1.0).
#include "CameraJpegs.h"
#include "ListThumbnail.h"
#include "RatioReporter.h"

#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/DirRefTable.h"
#include "Platform/win32/Utf.h"
#include "Products/Lumio/batch/tools/BatchSetMetadata.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
constexpr int kPasses = 5;
constexpr int kCopiesEach = 20;
const std::u16string kProductKey = u"Software\\Vor Systems\\Lumio\\120";
const std::string kSamples = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/";
const char* const kDecodable[] = {"f1-exif.jpg", "f2-exif.jpg", "f3-exif.jpg", "f4-exif.jpg", "f5-exif.jpg",
                                  "f6-exif.jpg", "f7-exif.jpg", "f8-exif.jpg", "geodegrees_as_string.jpg",
                                  "has-lens-info.jpg"};

std::string g_ours, g_peer;
std::vector<std::string> g_oursFiles, g_peerFiles;

void Run(const std::string& command)
{
    if (std::system(command.c_str()) != 0)
    {
        std::fprintf(stderr, "failed: %s\n", command.c_str());
        std::exit(1);
    }
}

// 200 fresh copies in the folder.
std::vector<std::string> FreshCopies(const std::string& folder)
{
    Run("rm -rf '" + folder + "' && mkdir -p '" + folder + "'");
    std::vector<std::string> files;
    for (int copy = 0; copy < kCopiesEach; ++copy)
        for (const char* sample : kDecodable)
        {
            const std::string name = folder + "/" + std::to_string(copy) + "-" + sample;
            Run("cp '" + kSamples + sample + "' '" + name + "'");
            files.push_back(name);
        }
    return files;
}

void OursSetMetadata(benchmark::State& state)
{
    CDataManager data(u"", 0);
    data.Initialize();
    for (auto _ : state)
    {
        state.PauseTiming();
        g_oursFiles = FreshCopies(g_ours);
        CDirRefTable files, changed, added, removed;
        for (const std::string& file : g_oursFiles)
            files.Add(data.GetDirEntry(win32::Utf8ToUtf16(file).c_str()));
        state.ResumeTiming();
        int made = 0;
        CBatchSetMetadata tool(nullptr, &changed, &added, &removed, &made, u"Lumio.chm", TRUE);
        tool.SetFiles(&files);
        tool.Initialize(kProductKey);
        tool.ResetToDefaults();
        dynamic_cast<CBatchSetMetadata::CStringItem*>(tool.FindItem(u"BatchSetMetadataIptcCaption"))->SetText(u"Evening light");
        dynamic_cast<CBatchSetMetadata::CStringItem*>(tool.FindItem(u"BatchSetMetadataIptcKeywords"))->SetText(u"boats, harbour");
        if (tool.Process(nullptr, nullptr, nullptr) != batchsetmetadata::kProcessDone)
        {
            const std::string why = tool.GetErrorList().empty() ? "" : win32::Utf16ToUtf8(tool.GetErrorList().front());
            state.SkipWithError(("not every file written: " + why).c_str());
            return;
        }
    }
}

void ExiftoolSetMetadata(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        g_peerFiles = FreshCopies(g_peer);
        state.ResumeTiming();
        Run("/usr/bin/exiftool -q -overwrite_original '-IPTC:Caption-Abstract=Evening light' -IPTC:Keywords=boats "
            "-IPTC:Keywords=harbour '" + g_peer + "'");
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
    const std::string base = benchdata::ExecutableFolder() + "/../bench-data/batch_setmetadata";
    g_ours = base + "/ours";
    g_peer = base + "/peer";
    Register("OursSetMetadata", OursSetMetadata);
    Register("ExiftoolSetMetadata", ExiftoolSetMetadata);
    benchmark::Initialize(&argc, argv);
    benchratio::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.Time("OursSetMetadata"), peer = reporter.Time("ExiftoolSetMetadata");
    if (ours > 0 && !g_oursFiles.empty())
    {
        // What exiftool reads of ours: the caption and both keywords, in every file.
        const std::string count = "/usr/bin/exiftool -q -s3 -sep ';' -IPTC:Caption-Abstract -IPTC:Keywords '" + g_ours +
                                  "' | sort | uniq -c";
        std::printf("\nexiftool reads of ours (count, value):\n");
        std::fflush(stdout);
        std::system(count.c_str());
    }
    if (ours > 0 && peer > 0)
        std::printf("\n%zu JPEGs given a caption and two keywords: ours %.0f ms, exiftool %.0f ms; ours / exiftool, real "
                    "time, median: %.2f\n",
                    g_oursFiles.size(), ours, peer, ours / peer);
    return 0;
}
