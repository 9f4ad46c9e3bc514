// A batch run of the forty 8-megapixel camera JPEGs (CameraJpegs.h) to
// 1-megapixel JPEGs: the engine's worker loads each file, resizes it with
// Lanczos to one megapixel and writes it at quality 90 into a folder of its
// own, as the batch wizard starts it; beside it ImageMagick's `mogrify
// -filter Lanczos -resize 1000000@ -quality 90` on fresh copies, in the same
// program. The ratio of the two real times is printed (the aim: at most 1.0).
#include "CameraJpegs.h"
#include "ListThumbnail.h"
#include "RatioReporter.h"

#include "Common/foundation/ThreadLib.h"
#include "Common/imaging/ImageFileWriter.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Platform/mfc/Wnd.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/batch/engine/BatchEngine.h"
#include "Products/Lumio/batch/profiles/BatchProfile.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Times the batch engine against mogrify on the same pictures and prints the ratio. OursBatchRun
// builds what the wizard would supply, namely a profile, a list of files, a callback and a window
// for progress messages, then starts the engine and waits for its workers. Afterwards it counts
// the engine's records, so that an incomplete run is not taken for a fast one. Both sides work on
// copies under g_base and leave the camera files alone.
constexpr int kPasses = 5;
// The mogrify command carries the quality and the size as text (90 and 1000000@), so these
// constants and that command must change together.
constexpr int kQuality = 90;
constexpr double kMegaPixels = 1.0;

std::string g_base;
std::vector<std::string> g_sources;

void Shell(const std::string& command)
{
    // Any failing command ends the program, so neither a failed copy nor a failed mogrify can pass
    // as a result.
    if (std::system(command.c_str()) != 0)
    {
        std::fprintf(stderr, "failed: %s\n", command.c_str());
        std::exit(1);
    }
}

// Fresh copies of the forty in a folder of the benchmark's own.
void CopyInto(const std::string& folder)
{
    Shell("rm -rf '" + folder + "' && mkdir -p '" + folder + "'");
    for (const std::string& file : g_sources)
        Shell("cp '" + file + "' '" + folder + "/'");
}

// The progress page's stand-in: every notification answered with 1.
LRESULT Progress(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return msg == CBatchEngine::kNotifyMessage ? 1 : DefWindowProcW(hwnd, msg, wParam, lParam);
}
int Callback(CBatchEngineCallbackParam*)
{
    return 1;
}

void OursBatchRun(benchmark::State& state)
{
    CDataManager data(u"", 0);
    data.Initialize();
    WNDCLASSW wc{};
    wc.lpfnWndProc = Progress;
    wc.lpszClassName = u"BenchBatchRunProgress";
    RegisterClassW(&wc);
    // A message-only window: it is never shown and exists just to receive the engine's
    // notifications.
    HWND window = CreateWindowExW(0, u"BenchBatchRunProgress", u"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  nullptr, nullptr);
    CWnd progress(window);

    CBatchProfile profile;
    profile.m_resize.SetActivated(1);
    profile.m_resize.m_nType = CBatchPlusResize::kMegaPixels;
    profile.m_resize.SetMegaPixels(kMegaPixels);
    profile.m_resize.m_nResampling = CBatchPlusResize::kLanczos;
    CBatchOutputOption& output = profile.m_outputOption;
    output.m_nDestinationOption = CBatchOutputOption::kChosenFolder;
    output.SetOutputExistOption(CBatchOutputOption::kExistSecond); // replace
    // Starts from the encoder's default block and changes only the quality, so the other settings
    // stay at their defaults. The block lives until the function ends, after the run. Without one,
    // the output option keeps the settings it has.
    std::unique_ptr<BYTE[]> block(GetDefaultEncoderParams(CBatchOutputOption::kJpgCode));
    if (block)
    {
        const int32_t quality = kQuality; // the block: size, flags, quality ...
        // The quality is the third 32-bit value and so begins at byte 8; memcpy writes it into the
        // byte array without a cast to another type.
        std::memcpy(block.get() + 8, &quality, sizeof quality);
        output.SetEncoderSettings(block.get());
    }
    const std::string in = g_base + "/ours", out = g_base + "/ours-out";
    // Done before the loop and so not timed, once for each repetition. The engine is given these
    // copies and not the sources.
    CopyInto(in);
    output.SetSpecificFolder(CString(out.c_str()));

    CBatchEngine engine(nullptr, &data);
    for (const std::string& file : g_sources)
        engine.AddFile(data.GetDirEntry(win32::Utf8ToUtf16(in + file.substr(file.rfind('/'))).c_str()));
    engine.SetProfile(&profile);
    for (auto _ : state)
    {
        state.PauseTiming();
        // Removes the last run's results, so each output is a new file. The folder is not made
        // again here; that is left to the run and counts in its time.
        Shell("rm -rf '" + out + "'");
        state.ResumeTiming();
        engine.Control(CBatchEngine::kModeRun, &Callback, &progress);
        // Control only starts the run. Without this wait the clock would stop while workers are
        // still busy, and the records counted below could be incomplete.
        engine.WaitForWorkers(INFINITE);
    }
    int written = 0;
    for (int i = 0; i < output.GetRecordCount(); ++i)
    {
        // Starts at -1, so a record whose code is not filled in does not count. The comparison
        // adds 1 for each file written as new and 0 for any other outcome.
        int code = -1;
        output.GetRecordCode(output.GetRecordName(i), &code);
        written += code == CBatchEngine::kResultNew;
    }
    // All forty must have been written; with 39 the run is marked as an error and its time is not
    // used.
    if (written != benchdata::kCameraJpegs)
        state.SkipWithError(("written " + std::to_string(written) + " of 40").c_str());
    // The handle is cleared first, so the CWnd no longer refers to the window when its destructor
    // runs.
    progress.m_hWnd = nullptr;
    DestroyWindow(window);
}

void MogrifyBatchRun(benchmark::State& state)
{
    const std::string folder = g_base + "/peer";
    for (auto _ : state)
    {
        state.PauseTiming();
        CopyInto(folder);
        state.ResumeTiming();
        // The pattern stands outside the quotes so that the shell expands it; one mogrify process
        // then handles all the copies.
        Shell("/usr/bin/mogrify -filter Lanczos -resize 1000000@ -quality 90 '" + folder + "'/*.jpg");
    }
}
} // namespace

int main(int argc, char** argv)
{
    // The thread library and the plug-ins are set up before anything is registered, as the
    // engine's workers need both.
    ThreadLib::Init(0x0409);
    benchdata::StartInstalledPlugIns(LUMIO_INSTALLED_PLUGIN_DIR);
    g_sources = benchdata::CameraJpegs();
    g_base = benchdata::ExecutableFolder() + "/../bench-data/batch_run";
    benchmark::RegisterBenchmark("OursBatchRun", OursBatchRun)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1)
        ->Repetitions(kPasses);
    benchmark::RegisterBenchmark("MogrifyBatchRun", MogrifyBatchRun)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1)
        ->Repetitions(kPasses);
    benchmark::Initialize(&argc, argv);
    benchratio::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.Time("OursBatchRun"), theirs = reporter.Time("MogrifyBatchRun");
    // With five passes the median is one of the measured times, so a single slow pass does not
    // move the ratio much.
    if (ours > 0 && theirs > 0)
        std::printf(
            "\n%d pictures to 1 MP: ours %.0f ms, mogrify %.0f ms; ours / mogrify, real time, median: %.2f\n",
            benchdata::kCameraJpegs, ours, theirs, ours / theirs);
    return 0;
}
