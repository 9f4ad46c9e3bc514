// Ten pages from SANE's test backend's feeder at 300 dpi in colour (its
// colour pattern over the default 80 x 100 mm) through the scanner client
// and the TWAIN-shaped layer into JPEG files named by a template, beside
// `scanimage --batch --format=jpeg` of the same pages in the same run, both
// at JPEG quality 75 with the standard Huffman tables (scanimage's libjpeg
// defaults; LUMIO_BENCH_SCAN_OPTIMISED=1 keeps the encoder's own tables).
// Rounds alternate which side goes first; the median of the rounds' ratios
// is printed with its target.
#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/ImageFileWriter.h"
#include "Common/items/DataManager.h"
#include "Platform/devices/Twain.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/Message.h"
#include "Products/Lumio/acquire/TwainClient.h"

#include "ListThumbnail.h"
#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;
constexpr int kPages = 10;
constexpr int kRounds = 7;
constexpr uint32_t kJpeg = 0x0047504A;
constexpr const char* kResolution = "300";
constexpr std::int32_t kPeerQuality = 75;     // scanimage's --quality default
constexpr size_t kQualityOffset = 8;           // the standard encoder's block: size, flags, quality ...
constexpr size_t kOptionsOffset = 16;          // ... compression, options
constexpr std::uint32_t kStandardHuffmanOption = 2;
// Set by LUMIO_BENCH_SCAN_OPTIMISED=1 to measure the encoder's default
// (tables made for each picture) instead.
const bool g_standardTables = [] {
    const char* optimised = std::getenv("LUMIO_BENCH_SCAN_OPTIMISED");
    return !(optimised && *optimised == '1');
}();

const std::string& Base()
{
    static std::string base = [] {
        static char pattern[] = "/tmp/lumio-bench-scan-XXXXXX";
        if (!::mkdtemp(pattern))
            std::exit(1);
        std::atexit([] { std::system((std::string("rm -rf '") + pattern + "'").c_str()); });
        fs::create_directories(std::string(pattern) + "/sane");
        std::ofstream(std::string(pattern) + "/sane/dll.conf") << "test\n";
        ::setenv("SANE_CONFIG_DIR", (std::string(pattern) + "/sane").c_str(), 1);
        fs::create_directories(std::string(pattern) + "/tmp");
        ::setenv("TMPDIR", (std::string(pattern) + "/tmp").c_str(), 1);
        return std::string(pattern);
    }();
    return base;
}

int g_round = 0;
std::string NextTarget()
{
    const std::string target = Base() + "/out" + std::to_string(++g_round);
    fs::create_directories(target);
    return target;
}

struct Closed : CTwainCallback
{
    bool closed = false;
    void OnSourceClosed(int) override { closed = true; }
};

// One batch of the feeder's pages through the client; false unless all
// ten were written.
bool ClientOnce(CDataManager& dm, const std::string& target)
{
    CTwainClientOptions options;
    options.dataManager = &dm;
    CTwainClient client(options);
    std::vector<std::u16string> names;
    if (!client.Open(nullptr))
        return false;
    client.GetSourceNames(names);
    if (names.empty() || !client.OpenSource(0))
        return false;
    TW_IDENTITY source{};
    source.Id = 1000; // the layer's first source, test:0
    if (!devices::SetTwainSourceOption(source, "source", "Automatic Document Feeder") ||
        !devices::SetTwainSourceOption(source, "test-picture", "Color pattern") ||
        !devices::SetTwainSourceOption(source, "resolution", kResolution))
        return false;
    client.SetDestinationFolder(win32::Utf8ToUtf16(target));
    client.SetOutputFormat(kJpeg);
    client.SetNameTemplate(u"page ##");
    // scanimage's JPEG quality (75) and its libjpeg's standard Huffman
    // tables (no second pass), so that both sides encode alike.
    if (BYTE* params = GetDefaultEncoderParams(kJpeg))
    {
        const std::int32_t quality = kPeerQuality;
        std::memcpy(params + kQualityOffset, &quality, sizeof(quality));
        if (g_standardTables)
        {
            std::uint32_t options = 0;
            std::memcpy(&options, params + kOptionsOffset, sizeof(options));
            options |= kStandardHuffmanOption;
            std::memcpy(params + kOptionsOffset, &options, sizeof(options));
        }
        client.SetEncodeParams(params);
    }
    Closed closed;
    if (!client.EnableSource())
        return false;
    MSG message{};
    while (!closed.closed)
        client.ProcessEvent(&message, &closed);
    std::vector<std::u16string> saved;
    client.TakeSavedFiles(saved);
    client.Close();
    return saved.size() == kPages;
}

bool ScanimageOnce(const std::string& target)
{
    return std::system(("cd '" + target + "' && scanimage -d test:0 --source 'Automatic Document Feeder' --mode Color "
                        "--resolution " + kResolution + " --test-picture 'Color pattern' --format=jpeg "
                        "--batch=page%02d.jpg >/dev/null 2>&1; test -f page10.jpg")
                           .c_str()) == 0;
}

std::vector<double> g_ratios;

void Interleaved(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    CDataManager dm{u"", 0};
    dm.Initialize();
    for (auto _ : state)
    {
        g_ratios.clear();
        double total = 0;
        for (int round = 0; round < kRounds; ++round)
        {
            double ours = 0, theirs = 0;
            bool ok = true;
            const auto client = [&] {
                const std::string target = NextTarget();
                const auto start = Clock::now();
                ok = ClientOnce(dm, target) && ok;
                ours = std::chrono::duration<double>(Clock::now() - start).count();
                fs::remove_all(target);
            };
            const auto peer = [&] {
                const std::string target = NextTarget();
                const auto start = Clock::now();
                ok = ScanimageOnce(target) && ok;
                theirs = std::chrono::duration<double>(Clock::now() - start).count();
                fs::remove_all(target);
            };
            if (round % 2 == 0)
                client(), peer();
            else
                peer(), client();
            if (!ok)
                state.SkipWithError("a batch failed");
            g_ratios.push_back(ours / theirs);
            total += ours + theirs;
        }
        state.SetIterationTime(total);
    }
}

BENCHMARK(Interleaved)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
} // namespace

int main(int argc, char** argv)
{
    Base();
    benchdata::StartInstalledPlugIns(LUMIO_INSTALLED_PLUGIN_DIR);
    benchmark::Initialize(&argc, argv);
    benchratio::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (!g_ratios.empty())
    {
        std::vector<double> sorted = g_ratios;
        std::sort(sorted.begin(), sorted.end());
        std::printf("ratio client / scanimage --batch --format=jpeg, %zu interleaved rounds: median %.3f (rounds %.2f "
                    "to %.2f; target at most 1.2)\n",
                    sorted.size(), sorted[sorted.size() / 2], sorted.front(), sorted.back());
    }
    return 0;
}
