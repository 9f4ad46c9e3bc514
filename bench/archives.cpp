// A zip of 200 camera JPEGs (3.4 megapixels, stored, and deflated) listed and
// turned into 160-pixel thumbnails, two ways in the same run:
//   ours  the zip archive plug-in and the standard decoder through the host's
//         plug-in code: the listing, then on every core one member after the
//         other read in steps into memory and decoded DCT-scaled to the box
//         (each thread with its own archive handle, as separate windows have)
//   peer  `unzip -q` into a folder, then `vipsthumbnail --size 160` on the
//         extracted files (libvips-tools, unzip)
// The pictures are the Canon raw of Debian's rawtran-doc developed by
// dcraw_emu and scaled by ImageMagick, written by cjpeg at qualities 80 to
// 94; the zips are made once and kept under the build tree.
// The closing lines print ours / peer for each zip (below 1.0: faster).
#include "Common/plugins/ArchivePlugIn.h"
#include "Common/plugins/DecoderPlugIn.h"
#include "Platform/win32/Utf.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
// Times one job, thumbnails for a whole zip, done in process through two plug-ins and by
// command-line tools. main fills the globals before a benchmark runs, and from then on the worker
// threads only read them. Ours shares the members out among its threads through an atomic counter
// and passes each member's bytes to Thumbnail, while Peer runs one shell command for the zip. Both
// answer with a single bool, which the benchmark functions turn into an error on the run.
constexpr int kFiles = 200;
constexpr int kBox = 160;
const char* const kRaw = "/usr/share/doc/rawtran/IMG_5952.CR2";

std::string g_folder;
std::string g_zips[2]; // stored, deflated
// These point at statics in main and are set only once both plug-ins have loaded. The threads
// share the two objects, but each opens handles of its own.
AM_PlugIn* g_archive = nullptr;
ID_PlugIn* g_decoder = nullptr;
unsigned g_threads = 1;

std::string ExecutableFolder()
{
    char path[PATH_MAX] = {};
    // readlink adds no terminating null, so the returned length bounds the string. A failure
    // returns -1 and ends as an empty folder name.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string p(path, n > 0 ? size_t(n) : 0);
    return p.substr(0, p.rfind('/'));
}

bool Exists(const std::string& file)
{
    struct stat s;
    // An empty file counts as absent, so a zip of zero bytes does not stop MakeZips from building.
    return ::stat(file.c_str(), &s) == 0 && s.st_size > 0;
}

int Run(const std::string& command) { return std::system(command.c_str()); }

void Fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::exit(1);
}

// The two zips, made when missing: 15 distinct pictures (qualities 80-94)
// repeated under 200 names.
void MakeZips()
{
    // Set before the early return below, because Peer extracts under g_folder even when the zips
    // are already there.
    g_folder = ExecutableFolder() + "/../bench-data/archives";
    g_zips[0] = g_folder + "/stored.zip";
    g_zips[1] = g_folder + "/deflated.zip";
    if (Exists(g_zips[0]) && Exists(g_zips[1]))
        return;
    const std::string pictures = g_folder + "/pictures", ppm = g_folder + "/developed.ppm";
    Run("rm -rf '" + pictures + "' && mkdir -p '" + pictures + "'");
    if (Run("dcraw_emu -w -Z - '" + std::string(kRaw) + "' | /usr/bin/convert - -resize 2256x1504 '" + ppm + "'") != 0)
        Fail("cannot develop the raw file (libraw-bin, rawtran-doc, imagemagick)");
    for (int q = 80; q <= 94; ++q)
        if (Run("cjpeg -quality " + std::to_string(q) + " '" + ppm + "' > '" + pictures + "/q" + std::to_string(q) +
                ".jpg'") != 0)
            Fail("cjpeg failed");
    for (int i = 0; i < kFiles; ++i)
    {
        char name[64];
        std::snprintf(name, sizeof name, "/IMG_%04d.JPG", i);
        // The qualities go round in fifteens: IMG_0014 has quality 94, IMG_0015 starts again at
        // 80, and IMG_0199 has 84, since 199 % 15 is 4.
        Run("cp '" + pictures + "/q" + std::to_string(80 + i % 15) + ".jpg' '" + pictures + name + "'");
    }
    // The pattern is in lower case, so it takes the fifteen sources and leaves the .JPG copies for
    // zip.
    Run("rm -f '" + pictures + "'/q*.jpg '" + ppm + "'");
    // Zipping from inside the folder stores bare names, so unzip later puts the members right
    // where Peer's *.JPG looks for them.
    if (Run("cd '" + pictures + "' && zip -q -0 '" + g_zips[0] + "' *.JPG && zip -q -9 '" + g_zips[1] +
            "' *.JPG") != 0)
        Fail("zip failed");
    Run("rm -rf '" + pictures + "'");
}

// One thumbnail from a member's bytes: DCT-scaled decode to the box.
bool Thumbnail(const std::vector<uint8_t>& bytes)
{
    IDP_OpenRecord source{};
    source.flags = IDP_OPEN_NOT_A_FILE;
    source.name = u"member.jpg";
    // The record points into the caller's vector, which outlives the handle closed below.
    source.data = bytes.data();
    source.size = uint32_t(bytes.size());
    LPX_HANDLE h = nullptr;
    if (g_decoder->OpenImage(&source, &h) != 0)
        return false;
    IDP_PageInfo page{};
    page.flags = IDP_PAGEINFO_ASK;
    bool ok = g_decoder->GetPageInfo(h, 0, &page) == 0 && page.width > 0 && page.height > 0;
    DecodeRequest request{};
    // The longer side becomes 160 and the other follows in whole numbers: 2256 x 1504 gives 160 x
    // 106 (1504 * 160 / 2256, rounded down). The inner max avoids a division by zero when
    // GetPageInfo has failed, and the outer one keeps a very narrow picture at least one pixel
    // wide.
    request.width = page.width >= page.height ? kBox : std::max(1, page.width * kBox / std::max(1, page.height));
    request.height = page.width >= page.height ? std::max(1, page.height * kBox / std::max(1, page.width)) : kBox;
    DecodeResult result{};
    ok = ok && g_decoder->PageDecode(h, &request, &result) == 0 && result.picture;
    g_decoder->CloseImage(h);
    // The picture is a block of its own that the caller frees, apart from the handle. If
    // PageDecode was never called, the pointer is still null and free does nothing.
    std::free(result.picture);
    return ok;
}

bool Ours(const std::string& zip)
{
    std::atomic<int> next{0}, failed{0};
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < g_threads; ++t)
        threads.emplace_back([&] {
            AMP_OpenRecord request{AMP_OPEN_ARCHIVE, zip.c_str(), nullptr, nullptr, 0};
            LPX_HANDLE archive = nullptr;
            AMP_ArchiveInfo info{};
            // A thread that cannot open the zip, or finds a member count other than 200, leaves at
            // once. The others still work through the remaining members, but the pass counts as
            // failed.
            if (g_archive->OpenArchive(&request, &archive) != 0 ||
                g_archive->GetArchiveInfo(archive, reinterpret_cast<void**>(&info)) != 0 || info.count != kFiles)
            {
                ++failed;
                return;
            }
            // next++ gives each index to exactly one thread, so a thread held up by a slow member
            // simply takes fewer of them.
            for (int i = next++; i < info.count; i = next++)
            {
                AMP_FileInfo member = info.files[i];
                std::vector<uint8_t> bytes(member.size);
                AMP_DecodeRequest steps{0, nullptr, bytes.data(), 0, nullptr};
                LPX_HANDLE decode = nullptr;
                AMP_StepState state{};
                bool ok = g_archive->FileDecodeStart(archive, &decode, &member, &steps) == 0;
                // state.available is the progress so far, compared with the unpacked size. An
                // empty member needs no step, and a failing step ends the loop.
                while (ok && state.available < member.size)
                    ok = g_archive->FileDecodeStep(decode, &state) == 0;
                // Depends on the handle and not on ok, so a decode that started and then failed in
                // a step is stopped too.
                if (decode)
                    g_archive->FileDecodeStop(decode);
                if (!ok || !Thumbnail(bytes))
                    ++failed;
            }
            g_archive->CloseArchive(archive, nullptr);
        });
    // The threads hold references to the locals of this function, so all must have ended before
    // failed is read and the function returns.
    for (std::thread& t : threads)
        t.join();
    return failed == 0;
}

bool Peer(const std::string& zip)
{
    const std::string out = g_folder + "/peer";
    // The thumbnails go into the subfolder t, away from the extracted files. The && chain makes a
    // failure of any step the result of the whole command.
    return Run("rm -rf '" + out + "' && mkdir -p '" + out + "/t' && unzip -q '" + zip + "' -d '" + out +
               "' && vipsthumbnail --size " + std::to_string(kBox) + " -o '" + out + "/t/%s.jpg' '" + out +
               "'/*.JPG") == 0;
}

void BM_OursStored(benchmark::State& state)
{
    for (auto _ : state)
        if (!Ours(g_zips[0]))
            state.SkipWithError("ours failed");
}
void BM_PeerStored(benchmark::State& state)
{
    for (auto _ : state)
        if (!Peer(g_zips[0]))
            state.SkipWithError("unzip or vipsthumbnail failed");
}
void BM_OursDeflated(benchmark::State& state)
{
    for (auto _ : state)
        if (!Ours(g_zips[1]))
            state.SkipWithError("ours failed");
}
void BM_PeerDeflated(benchmark::State& state)
{
    for (auto _ : state)
        if (!Peer(g_zips[1]))
            state.SkipWithError("unzip or vipsthumbnail failed");
}
} // namespace

// Real time is what counts here, because the work is done in other threads or in child processes,
// which the main thread's CPU time would miss.
BENCHMARK(BM_OursStored)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);
BENCHMARK(BM_PeerStored)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);
BENCHMARK(BM_OursDeflated)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);
BENCHMARK(BM_PeerDeflated)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);

int main(int argc, char** argv)
{
    // hardware_concurrency may return 0 when the number is unknown; Ours would then start no
    // thread and decode nothing.
    g_threads = std::max(1u, std::thread::hardware_concurrency());
    MakeZips();
    static AM_PlugIn archive;
    static ID_PlugIn decoder;
    const std::u16string zipPath = win32::Utf8ToUtf16(ExecutableFolder() + "/PlugIns/AM_Zip.lpx");
    const std::u16string stdPath = win32::Utf8ToUtf16(ExecutableFolder() + "/PlugIns/IDE_VorStd.lpx");
    // Only the characters are copied, without a terminator; the static objects start out zeroed.
    std::copy(zipPath.begin(), zipPath.end(), archive.path);
    std::copy(stdPath.begin(), stdPath.end(), decoder.path);
    if (archive.Load() != PLUGIN_LOADED || decoder.Load() != PLUGIN_LOADED)
        Fail("cannot load AM_Zip.lpx or IDE_VorStd.lpx");
    g_archive = &archive;
    g_decoder = &decoder;
    std::vector<char*> args(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    // Interleaving mixes the repetitions of ours and peer, so a drift in the machine's speed
    // touches both. Placed ahead of the user's arguments, it can still be overridden by a later
    // flag.
    args.insert(args.begin() + 1, interleave);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    benchratio::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%d members of 3.4 megapixels to %d-pixel thumbnails on %u threads\n", kFiles, kBox, g_threads);
    const double os = reporter.Time("BM_OursStored"), ps = reporter.Time("BM_PeerStored");
    const double od = reporter.Time("BM_OursDeflated"), pd = reporter.Time("BM_PeerDeflated");
    // A benchmark filter can leave one of the pair out, so a ratio is printed only when both times
    // are there.
    if (os > 0 && ps > 0)
        std::printf("ratio ours / unzip + vipsthumbnail, stored: %.3f\n", os / ps);
    if (od > 0 && pd > 0)
        std::printf("ratio ours / unzip + vipsthumbnail, deflated: %.3f\n", od / pd);
    benchmark::Shutdown();
    return 0;
}
