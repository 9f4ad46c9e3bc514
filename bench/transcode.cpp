// The media conversion beside ffmpeg: a 30-s 640 x 480 clip at 30 frames a
// second with stereo sound written as "wmv" through TranscodeMedia and by
// the ffmpeg program with the same encoders, size and rates (those of the
// default 768 kbit/s profile: wmv2 at 704 kbit/s, wmav2 at 64 kbit/s,
// 44100 Hz stereo). Both run in turn,
// five times each; the closing line gives ours / ffmpeg of the medians.
#include "bench/RatioReporter.h"

#include "Platform/media/Transcode.h"
#include "Platform/win32/Utf.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
constexpr int kPasses = 5;
constexpr uint32_t kClipMs = 30000;
std::string g_folder;

int Shell(const std::string& command) { return std::system(command.c_str()); }

void OursToWmv(benchmark::State& state)
{
    const std::u16string source = win32::Utf8ToUtf16(g_folder + "/clip.mp4");
    const std::u16string target = win32::Utf8ToUtf16(g_folder + "/ours.wmv");
    WMVSettings settings;
    settings.width = 640, settings.height = 480, settings.frameRate = 30.0;
    TranscodeRequest request{.source = source.c_str(), .start = 0, .end = kClipMs, .target = target.c_str(),
                             .format = kTargetWmv, .settings = &settings};
    for (auto _ : state)
        if (TranscodeMedia(&request, nullptr, nullptr) != 0)
            state.SkipWithError("the conversion failed");
}

void FfmpegToWmv(benchmark::State& state)
{
    const std::string command = "ffmpeg -v error -y -i '" + g_folder +
                                "/clip.mp4' -c:v wmv2 -b:v 704k -s 640x480 -r 30 -g 12 -c:a wmav2 -b:a 64k -ar 44100 "
                                "-ac 2 '" + g_folder + "/ffmpeg.wmv'";
    for (auto _ : state)
        if (Shell(command) != 0)
            state.SkipWithError("ffmpeg failed");
}
} // namespace

int main(int argc, char** argv)
{
    g_folder = (std::filesystem::temp_directory_path() / ("lumio-bench-transcode-" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(g_folder);
    if (Shell("ffmpeg -v error -y -f lavfi -i 'testsrc2=size=640x480:rate=30:duration=30' -f lavfi -i "
              "'sine=frequency=440:duration=30:sample_rate=48000' -ac 2 -c:v mpeg4 -q:v 3 -c:a aac -shortest '" +
              g_folder + "/clip.mp4'") != 0)
        return 1;
    benchmark::RegisterBenchmark("OursToWmv", OursToWmv)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1)
        ->Repetitions(kPasses);
    benchmark::RegisterBenchmark("FfmpegToWmv", FfmpegToWmv)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1)
        ->Repetitions(kPasses);
    benchmark::Initialize(&argc, argv);
    benchratio::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.Time("OursToWmv"), theirs = reporter.Time("FfmpegToWmv");
    if (ours > 0 && theirs > 0)
        std::printf("\n30-s 640x480 clip to wmv: ours %.0f ms, ffmpeg %.0f ms; ours / ffmpeg, real time, median: %.2f\n",
                    ours, theirs, ours / theirs);
    std::filesystem::remove_all(g_folder);
    return 0;
}
