// Develop mode's full-size proof of Debian's sample Canon raw (rawtran-doc)
// at the default settings, in one run:
//   - ours: the picture develop mode starts from (the raw plug-in's full
//     develop, mode 1, through its entries as the host binds them) handed to
//     the page's proof worker (CDevelopBackgroundProcessor, started and
//     waited for as the page waits for it; its 50 ms start delay, there to
//     let a burst of changes cost only cancellations, is set to 0 here);
//   - the peer: LibRaw in-process on the same file: open, unpack,
//     dcraw_process and dcraw_make_mem_image.
// The sides run interleaved; the ratio of the medians is printed with its
// target (at most 1.5).
// LibRaw names two integer types as the window system's types do: its
// own go under other names here.
#define INT64 LIBRAW_INT64
#define UINT64 LIBRAW_UINT64
#include <libraw/libraw.h>
#undef INT64
#undef UINT64

#include "RatioReporter.h"

#include "Common/imaging/DIBFactory.h"
#include "Common/plugins/PlugInInterface.h"
#include "Products/Lumio/edit/developmode/DevelopBackgroundProcessor.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <memory>
#include <string>
#include <unistd.h>

namespace
{
const char* const kRaw = "/usr/share/doc/rawtran/IMG_5952.CR2";
constexpr int32_t kFullMode = 1;
constexpr int kPackedHeaderBytes = 40;

struct Entries
{
    IDP_OpenImageProc open = nullptr;
    IDP_CloseImageProc close = nullptr;
    IDP_PageDecodeProc decode = nullptr;
} g_raw;

[[noreturn]] void Fail(const std::string& what)
{
    std::fprintf(stderr, "%s\n", what.c_str());
    std::exit(1);
}

// The plug-in's full develop of the file as a picture of the factory's
// (the packed picture's 40-byte header, then its rows from the bottom).
CDIBPtr DecodeForDevelopMode()
{
    static const std::u16string name(kRaw, kRaw + std::char_traits<char>::length(kRaw)); // an ASCII path
    IDP_OpenRecord source{};
    source.name = name.c_str();
    LPX_HANDLE h = nullptr;
    if (g_raw.open(&source, &h) != 0)
        return CDIBPtr();
    DecodeRequest request{};
    request.mode = kFullMode;
    DecodeResult result{};
    CDIBPtr picture;
    if (g_raw.decode(h, &request, &result) == 0 && result.picture)
    {
        const auto* block = static_cast<const uint8_t*>(result.picture);
        int32_t w = 0, height = 0;
        uint16_t bits = 0;
        std::memcpy(&w, block + 4, 4);
        std::memcpy(&height, block + 8, 4);
        std::memcpy(&bits, block + 14, 2);
        if (w <= 0 || height <= 0 || (bits != 24 && bits != 48 && bits != 64))
            std::fprintf(stderr, "the plug-in gave %d x %d at %d bits\n", int(w), int(height), int(bits));
        else
        {
            CDIBFactoryLock factory;
            picture = factory->GetDIB(w, height, bits, 0, nullptr, nullptr, FALSE);
            if (!picture.IsNull())
            {
                const size_t stride = (size_t(w) * bits / 8 + 3) & ~size_t(3);
                std::memcpy(picture->GetBits(), block + kPackedHeaderBytes, stride * size_t(height));
            }
        }
    }
    std::free(result.picture);
    g_raw.close(h);
    return picture;
}

bool OursOnce()
{
    const CDIBPtr source = DecodeForDevelopMode();
    if (source.IsNull())
        return false;
    CDevelopBackgroundProcessor proof;
    proof.SetStartDelay(0);
    CDevelopState state;
    state.mode = DevelopModeStandard;
    state.finalQuality = 1;
    state.source = source;
    auto defaults = std::make_unique<CDevelopParams>();
    if (!proof.SetParams(*defaults) || !proof.SetState(state) || !proof.Start() || !proof.Wait(INFINITE))
        return false;
    const CDIBPtr& developed = proof.GetResult();
    benchmark::DoNotOptimize(developed.GetSafeDIB());
    return !developed.IsNull() && developed->GetWidth() == source->GetWidth();
}

bool LibRawOnce()
{
    libraw_data_t* raw = libraw_init(0);
    if (!raw)
        return false;
    bool ok = libraw_open_file(raw, kRaw) == LIBRAW_SUCCESS && libraw_unpack(raw) == LIBRAW_SUCCESS &&
              libraw_dcraw_process(raw) == LIBRAW_SUCCESS;
    int error = 0;
    libraw_processed_image_t* image = ok ? libraw_dcraw_make_mem_image(raw, &error) : nullptr;
    ok = ok && image && error == LIBRAW_SUCCESS;
    if (image)
    {
        benchmark::DoNotOptimize(image->data);
        libraw_dcraw_clear_mem(image);
    }
    libraw_close(raw);
    return ok;
}

void BM_OursProof(benchmark::State& state)
{
    for (auto _ : state)
        if (!OursOnce())
            state.SkipWithError("the proof");
}

void BM_LibRaw(benchmark::State& state)
{
    for (auto _ : state)
        if (!LibRawOnce())
            state.SkipWithError("LibRaw");
}

BENCHMARK(BM_OursProof)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(BM_LibRaw)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
} // namespace

int main(int argc, char** argv)
{
    if (::access(kRaw, R_OK) != 0)
        Fail(std::string("no ") + kRaw + " (rawtran-doc)");
    void* module = ::dlopen(LUMIO_SENSOR_FILE, RTLD_NOW | RTLD_LOCAL);
    if (!module)
        Fail("cannot load " + std::string(LUMIO_SENSOR_FILE));
    g_raw.open = reinterpret_cast<IDP_OpenImageProc>(::dlsym(module, "IDP_OpenImageW"));
    g_raw.close = reinterpret_cast<IDP_CloseImageProc>(::dlsym(module, "IDP_CloseImage"));
    g_raw.decode = reinterpret_cast<IDP_PageDecodeProc>(::dlsym(module, "IDP_PageDecode"));
    if (!g_raw.open || !g_raw.close || !g_raw.decode)
        Fail("the raw plug-in lacks its decode entries");
    CreateDIBFactory();
    std::vector<char*> args(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    benchratio::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.Time("BM_OursProof"), peer = reporter.Time("BM_LibRaw");
    std::printf("\n%s at the default settings\n", kRaw);
    if (ours > 0 && peer > 0)
        std::printf("ratio ours (decode + full-size proof) / LibRaw dcraw_process + dcraw_make_mem_image: %.3f "
                    "(target at most 1.5)\n",
                    ours / peer);
    benchmark::Shutdown();
    DestroyDIBFactory();
    return 0;
}
