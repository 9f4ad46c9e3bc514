// The MD5 digest of 256 MiB, two ways in one run:
//   ours     CBatchMD5::DigestHex
//   OpenSSL  EVP_Digest with EVP_md5 (libcrypto, in-process)
// The closing line prints ours / OpenSSL (below 1.0: faster) in real time;
// --benchmark_repetitions=N takes medians. Both digests are compared first.
#include "Products/Lumio/batch/engine/BatchMD5.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// The shift gives 268,435,456 bytes, which still fits the 32-bit unsigned literal.
constexpr std::size_t kBytes = 256u << 20;
std::vector<unsigned char> g_bytes;

// Lower-case hex like the digest it is compared with; an empty string when EVP_Digest fails, which
// main then reports as a difference.
std::string OpenSSLDigest()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (!EVP_Digest(g_bytes.data(), g_bytes.size(), digest, &size, EVP_md5(), nullptr))
        return {};
    std::string text;
    // Two hex digits and the terminating zero. The 02 in the format keeps a leading zero, so byte
    // 10 becomes "0a" and not "a".
    char pair[3];
    for (unsigned i = 0; i < size; ++i)
    {
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        text += pair;
    }
    return text;
}

void BM_OursMD5(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(CBatchMD5::DigestHex(g_bytes.data(), g_bytes.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}

void BM_OpenSSLMD5(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(OpenSSLDigest());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}
} // namespace

BENCHMARK(BM_OursMD5)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_OpenSSLMD5)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

int main(int argc, char** argv)
{
    g_bytes.resize(kBytes);
    unsigned state = 12345u;
    for (unsigned char& b : g_bytes)
    {
        // The fixed seed makes the same bytes on every run, with the arithmetic wrapping modulo
        // 2^32. The shift leaves nine bits and the cast keeps the lower eight: the first state is
        // 3554416254, shifted 423, stored as 167.
        state = state * 1103515245u + 12345u;
        b = static_cast<unsigned char>(state >> 23);
    }
    const std::string ours = CBatchMD5::DigestHex(g_bytes.data(), g_bytes.size()).ToUtf8();
    if (ours != OpenSSLDigest())
    {
        std::fprintf(stderr, "the digests differ: ours %s, OpenSSL %s\n", ours.c_str(), OpenSSLDigest().c_str());
        return 1;
    }
    std::vector<char*> args(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    // Placed straight after the program name, so the same flag given on the command line is parsed
    // later and wins. Interleaving mixes the repetitions of both benchmarks, so a slow spell of
    // the machine does not fall on one side alone.
    args.insert(args.begin() + 1, interleave);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    benchratio::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double o = reporter.Time("BM_OursMD5"), p = reporter.Time("BM_OpenSSLMD5");
    std::printf("\nMD5 of 256 MiB (digest %s)\n", ours.c_str());
    // Both times must be positive, which also keeps a zero out of the divisor.
    if (o > 0 && p > 0)
        std::printf("ratio ours / OpenSSL: %.3f\n", o / p);
    benchmark::Shutdown();
    return 0;
}
