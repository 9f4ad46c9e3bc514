#include "Common/imaging/GaussianBlur.h"

#include "Common/imaging/DIBFactory.h"
#include "FilterSupport.h"
#include "KernelSupport.h"
#include "ParallelRows.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <immintrin.h>
#include <memory>
#include <type_traits>
#include <vector>

namespace
{
constexpr int kLargestKernelRadius = 248;
constexpr int kLargestDirectRadius = 7;
constexpr int kDeepRadius = 45;

// The run's shared count of finished row and column passes and its stop flag;
// thread 0 alone reports. The blur filter counts every pass alike; the
// quadratic blur gives each of its two stages half the scale.
class PassCounter
{
public:
    PassCounter(IP_ProgressCallback progress, void* data, double start, double end, int rows, int columns,
                bool halves)
        : progress_(progress), data_(data), start_(start), end_(end), rows_(rows), columns_(columns), halves_(halves)
    {
    }
    PassCounter(const CFilterParams& params, int rows, int columns)
        : PassCounter(params.progress, params.progressData, params.progressStart, params.progressEnd, rows, columns,
                      false)
    {
    }

    bool Going() const { return going_.load(std::memory_order_relaxed); }

    void Finished(int thread)
    {
        const int done = done_.fetch_add(1, std::memory_order_relaxed) + 1;
        if (thread != 0 || !progress_)
            return;
        double share = double(done) / (rows_ + columns_);
        if (halves_)
            share = done <= rows_ ? 0.5 * done / rows_ : 0.5 + 0.5 * (done - rows_) / columns_;
        const int percent = static_cast<int>((start_ + share * (end_ - start_)) * 100);
        if (!progress_(data_, percent, 100))
            going_.store(false, std::memory_order_relaxed);
    }

private:
    IP_ProgressCallback progress_;
    void* data_;
    double start_, end_;
    int rows_, columns_;
    bool halves_;
    std::atomic<int> done_{0};
    std::atomic<bool> going_{true};
};

// A picture's samples: T per sample, `samples` to a pixel of which the first
// `used` are blurred and the rest carried.
template <typename T>
struct Samples
{
    BYTE* bits;
    int stride; // bytes per stored row
    int width, height, samples, used;
    bool zeroSpare = false; // samples past `used` become 0 instead of being carried

    T* Row(int y) const { return reinterpret_cast<T*>(bits + static_cast<std::size_t>(y) * stride); }
};

// Sample i of a line of n samples (step apart) averaged by the squared-
// triangle kernel: the weights inside the line over their sum, rounded to
// nearest (no drift a pass). Acc holds a sum.
template <typename Acc, typename In>
Acc KernelAt(const In* in, int inStep, int n, const std::vector<int>& weights, int r, int i)
{
    const int lo = std::max(-r, -i), hi = std::min(r, n - 1 - i);
    Acc sum = 0, total = 0;
    for (int k = lo; k <= hi; ++k)
    {
        const int w = weights[k + r];
        sum += Acc(w) * in[(i + k) * inStep];
        total += w;
    }
    return (sum + total / 2) / total;
}

// a / b for whole a ≥ 0 and b below 2^31, from 1 / b: half a step added to a
// stays below the quotient's next fraction (1 / b), so the floor is exact.
template <typename T, typename Acc>
T Quotient(Acc a, double inverse)
{
    return static_cast<T>(static_cast<std::int64_t>((double(a) + 0.5) * inverse));
}

// A whole line, the window clipped at both ends.
template <typename Acc, typename In, typename Out>
void KernelLine(const In* in, int inStep, Out* out, int outStep, int n, const std::vector<int>& weights, int r)
{
    for (int i = 0; i < n; ++i)
        out[i * outStep] = static_cast<Out>(KernelAt<Acc>(in, inStep, n, weights, r, i));
}

// Only the ends of a line longer than the window, where the window is clipped.
template <typename Acc, typename In, typename Out>
void KernelEnds(const In* in, int inStep, Out* out, int outStep, int n, const std::vector<int>& weights, int r)
{
    for (int i = 0; i < r; ++i)
        out[i * outStep] = static_cast<Out>(KernelAt<Acc>(in, inStep, n, weights, r, i));
    for (int i = n - r; i < n; ++i)
        out[i * outStep] = static_cast<Out>(KernelAt<Acc>(in, inStep, n, weights, r, i));
}

// (a + count / 2) / count for whole a ≥ 0, as a product with 1 / count: a
// and the added half are exact, and the half keeps the quotient 0.5 / count
// from a whole number, more than the product's rounding, so the truncation
// is exact: in a float for quotients below 256 over fewer than 8000 values
// or below 65536 over fewer than 32 (every such a and count checked), in a
// double for any.
template <typename Real>
__attribute__((always_inline)) inline std::int32_t BoxQuotient(Real a, Real inverse)
{
    return static_cast<std::int32_t>((a + Real(0.5)) * inverse);
}

// The sums over `total` rounded to nearest, as Quotient: in floating point
// for 16- and 32-bit sums (a float holds a 16-bit sum plus half the total
// exactly and its rounding stays far below the 0.5 / total the added half
// keeps the quotient from a whole number; a double does the same for 32-bit
// sums), so the loop vectorises; 64-bit sums through Quotient.
template <typename T, typename Acc>
__attribute__((always_inline)) inline void DivideSums(const Acc* sums, std::size_t count, Acc total, T* dst)
{
    if constexpr (sizeof(Acc) == 8)
    {
        const double inverse = 1.0 / double(total);
        for (std::size_t j = 0; j < count; ++j)
            dst[j] = Quotient<T>(sums[j] + total / 2, inverse);
    }
    else
    {
        using Real = std::conditional_t<sizeof(Acc) == 2, float, double>;
        const Real inverse = Real(1) / Real(total), half = Real(total / 2) + Real(0.5);
        for (std::size_t j = 0; j < count; ++j)
            dst[j] = static_cast<T>(static_cast<std::int32_t>((Real(sums[j]) + half) * inverse));
    }
}

// dst[j] = the sum over the taps of weights[k] * taps[k][j], over `total`
// rounded to nearest, for j in [0, count), through the sums array.
template <typename T, typename Acc>
__attribute__((always_inline)) inline void WeighTaps(const T* const* taps, const int* weights, int ntaps, Acc total,
                                                     std::size_t count, Acc* sums, T* dst)
{
    std::fill(sums, sums + count, Acc(0));
    for (int k = 0; k < ntaps; ++k)
    {
        const Acc wk = static_cast<Acc>(weights[k]);
        const T* tap = taps[k];
        for (std::size_t i = 0; i < count; ++i)
            sums[i] = static_cast<Acc>(sums[i] + wk * tap[i]);
    }
    DivideSums<T>(sums, count, total, dst);
}

template <typename T, typename Acc>
void WeighTapsPlain(const T* const* taps, const int* weights, int ntaps, Acc total, std::size_t count, Acc* sums,
                    T* dst)
{
    WeighTaps(taps, weights, ntaps, total, count, sums, dst);
}

// Eight 32-bit sums over `total` rounded to nearest, as DivideSums: in
// single precision for 16-bit sums, in double for 32-bit ones.
template <typename Acc>
__attribute__((target("avx2"), always_inline)) inline __m256i DivideEight(__m256i sums, double total)
{
    if constexpr (sizeof(Acc) == 2)
    {
        const __m256 inverse = _mm256_set1_ps(float(1.0 / total)), half = _mm256_set1_ps(float(std::floor(total / 2) + 0.5));
        return _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_add_ps(_mm256_cvtepi32_ps(sums), half), inverse));
    }
    else
    {
        const __m256d inverse = _mm256_set1_pd(1.0 / total), half = _mm256_set1_pd(std::floor(total / 2) + 0.5);
        const __m128i lo = _mm256_cvttpd_epi32(
            _mm256_mul_pd(_mm256_add_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(sums)), half), inverse));
        const __m128i hi = _mm256_cvttpd_epi32(
            _mm256_mul_pd(_mm256_add_pd(_mm256_cvtepi32_pd(_mm256_extracti128_si256(sums, 1)), half), inverse));
        return _mm256_set_m128i(hi, lo);
    }
}

// The same on processors with 256-bit vectors: the sums of 32 samples stay
// in registers across all the taps (16-bit sums of bytes, 32-bit sums of
// bytes or words), no sums array walked once a tap; the rest as above.
template <typename T, typename Acc>
__attribute__((target("avx2"))) void WeighTapsAvx2(const T* const* taps, const int* weights, int ntaps, Acc total,
                                                   std::size_t count, Acc* sums, T* dst)
{
    std::size_t j = 0;
    if constexpr (sizeof(Acc) <= 4)
    {
        constexpr int kBlock = 32; // samples a round
        bool symmetric = ntaps % 2 == 1;
        for (int k = 0; symmetric && k < ntaps / 2; ++k)
            symmetric = weights[k] == weights[ntaps - 1 - k];
        const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
        for (; j + kBlock <= count; j += kBlock)
        {
            __m256i whole[4]; // the 32 quotients, eight a vector
            if constexpr (sizeof(Acc) == 2)
            {
                auto at = [&](int k, int offset) __attribute__((target("avx2"), always_inline)) {
                    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(taps[k] + j + offset)));
                };
                __m256i a0 = _mm256_setzero_si256(), a1 = _mm256_setzero_si256();
                int k = 0;
                if (symmetric) // the two taps of a weight added first: half the products
                    for (; k < ntaps / 2; ++k)
                    {
                        const __m256i wk = _mm256_set1_epi16(static_cast<short>(weights[k]));
                        a0 = _mm256_add_epi16(a0, _mm256_mullo_epi16(_mm256_add_epi16(at(k, 0), at(ntaps - 1 - k, 0)), wk));
                        a1 = _mm256_add_epi16(a1, _mm256_mullo_epi16(_mm256_add_epi16(at(k, 16), at(ntaps - 1 - k, 16)), wk));
                    }
                for (; k < (symmetric ? ntaps / 2 + 1 : ntaps); ++k)
                {
                    const __m256i wk = _mm256_set1_epi16(static_cast<short>(weights[k]));
                    a0 = _mm256_add_epi16(a0, _mm256_mullo_epi16(at(k, 0), wk));
                    a1 = _mm256_add_epi16(a1, _mm256_mullo_epi16(at(k, 16), wk));
                }
                whole[0] = DivideEight<Acc>(_mm256_cvtepu16_epi32(_mm256_castsi256_si128(a0)), total);
                whole[1] = DivideEight<Acc>(_mm256_cvtepu16_epi32(_mm256_extracti128_si256(a0, 1)), total);
                whole[2] = DivideEight<Acc>(_mm256_cvtepu16_epi32(_mm256_castsi256_si128(a1)), total);
                whole[3] = DivideEight<Acc>(_mm256_cvtepu16_epi32(_mm256_extracti128_si256(a1, 1)), total);
            }
            else
            {
                __m256i a[4] = {_mm256_setzero_si256(), _mm256_setzero_si256(), _mm256_setzero_si256(),
                                _mm256_setzero_si256()};
                auto at = [&](int k, int q) __attribute__((target("avx2"), always_inline)) {
                    const T* p = taps[k] + j + 8 * q;
                    if constexpr (sizeof(T) == 1)
                        return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
                    else
                        return _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
                };
                int k = 0;
                if (symmetric)
                    for (; k < ntaps / 2; ++k)
                    {
                        const __m256i wk = _mm256_set1_epi32(weights[k]);
                        for (int q = 0; q < 4; ++q)
                            a[q] = _mm256_add_epi32(a[q], _mm256_mullo_epi32(_mm256_add_epi32(at(k, q), at(ntaps - 1 - k, q)), wk));
                    }
                for (; k < (symmetric ? ntaps / 2 + 1 : ntaps); ++k)
                {
                    const __m256i wk = _mm256_set1_epi32(weights[k]);
                    for (int q = 0; q < 4; ++q)
                        a[q] = _mm256_add_epi32(a[q], _mm256_mullo_epi32(at(k, q), wk));
                }
                for (int q = 0; q < 4; ++q)
                    whole[q] = DivideEight<Acc>(a[q], total);
            }
            // Narrowed in order: the packs interleave the 128-bit halves.
            const __m256i low = _mm256_packus_epi32(whole[0], whole[1]);
            const __m256i high = _mm256_packus_epi32(whole[2], whole[3]);
            if constexpr (sizeof(T) == 1)
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + j),
                                    _mm256_permutevar8x32_epi32(_mm256_packus_epi16(low, high), order));
            else
            {
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + j), _mm256_permute4x64_epi64(low, 0xD8));
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + j + 16), _mm256_permute4x64_epi64(high, 0xD8));
            }
        }
    }
    if (j < count)
    {
        const T* rest[2 * kLargestKernelRadius + 1];
        for (int k = 0; k < ntaps; ++k)
            rest[k] = taps[k] + j;
        WeighTaps(rest, weights, ntaps, total, count - j, sums, dst + j);
    }
}

// One row across: dst the row y of the picture weighed along it, spare
// samples carried (or zeroed).
template <typename T, typename Acc>
void KernelRow(const Samples<T>& in, int y, int r, const std::vector<int>& weights, Acc total, bool avx2, Acc* sums,
               T* dst)
{
    const int w = in.width, s = in.samples;
    const T* src = in.Row(y);
    if (w > 2 * r)
    {
        const std::size_t begin = static_cast<std::size_t>(r) * s, end = static_cast<std::size_t>(w - r) * s;
        const T* taps[2 * kLargestKernelRadius + 1];
        for (int k = 0; k <= 2 * r; ++k)
            taps[k] = src + static_cast<std::size_t>(k) * s;
        if (avx2)
            WeighTapsAvx2<T, Acc>(taps, weights.data(), 2 * r + 1, total, end - begin, sums, dst + begin);
        else
            WeighTapsPlain<T, Acc>(taps, weights.data(), 2 * r + 1, total, end - begin, sums, dst + begin);
        for (int c = 0; c < in.used; ++c)
            KernelEnds<std::int64_t>(src + c, s, dst + c, s, w, weights, r);
    }
    else
        for (int c = 0; c < in.used; ++c)
            KernelLine<std::int64_t>(src + c, s, dst + c, s, w, weights, r);
    for (int c = in.used; c < s; ++c)
        for (int x = 0; x < w; ++x)
            dst[x * s + c] = in.zeroSpare ? T(0) : src[x * s + c];
}

// One output row down: the rows[k] (rows y + lo ... y + hi across) weighed,
// the centre row's spare samples carried.
template <typename T, typename Acc>
void KernelColumn(const Samples<T>& in, const Samples<T>& out, int y, int r, const std::vector<int>& weights,
                  const T* const* rows, int lo, int hi, bool avx2, Acc* sums)
{
    const int w = in.width, s = in.samples;
    const std::size_t rowSamples = static_cast<std::size_t>(w) * s;
    Acc rowsTotal = 0;
    for (int k = lo; k <= hi; ++k)
        rowsTotal = static_cast<Acc>(rowsTotal + weights[k + r]);
    T* dst = out.Row(y);
    if (avx2)
        WeighTapsAvx2<T, Acc>(rows, weights.data() + lo + r, hi - lo + 1, rowsTotal, rowSamples, sums, dst);
    else
        WeighTapsPlain<T, Acc>(rows, weights.data() + lo + r, hi - lo + 1, rowsTotal, rowSamples, sums, dst);
    const T* centre = rows[-lo];
    for (int c = in.used; c < s; ++c)
        for (int x = 0; x < w; ++x)
            dst[x * s + c] = centre[x * s + c];
}

template <typename T, typename Acc>
bool KernelPasses(const Samples<T>& in, const Samples<T>& out, int r, const std::vector<int>& weights,
                  PassCounter& counter)
{
    const int w = in.width, h = in.height, s = in.samples;
    const std::size_t rowSamples = static_cast<std::size_t>(w) * s;
    const bool avx2 = kernels::HasAvx2();
    const int threads = kernels::ThreadCountFor(0, h);
    std::vector<std::vector<Acc>> scratch(threads, std::vector<Acc>(rowSamples));
    Acc total = 0;
    for (int wt : weights)
        total = static_cast<Acc>(total + wt);
    const int window = 2 * r + 1;
    if (window * threads * 2 <= h)
    {
        // Each thread its own band of rows, the rows across kept in a ring of
        // `window` rows: no picture-sized middle buffer to fault in and walk
        // twice; a band's first 2r rows across are made by both neighbours.
        kernels::ParallelFor(0, threads, threads, [&](int t, int) {
            const int first = static_cast<int>(static_cast<long long>(h) * t / threads);
            const int last = static_cast<int>(static_cast<long long>(h) * (t + 1) / threads);
            std::unique_ptr<T[]> ring(new T[rowSamples * window]);
            auto slot = [&](int y) { return ring.get() + static_cast<std::size_t>(y % window) * rowSamples; };
            int next = std::max(0, first - r); // the next row to take across
            const T* rows[2 * kLargestKernelRadius + 1];
            for (int y = first; y < last; ++y)
            {
                if (!counter.Going())
                    return;
                const int lo = std::max(-r, -y), hi = std::min(r, h - 1 - y);
                for (; next <= y + hi; ++next)
                {
                    KernelRow<T, Acc>(in, next, r, weights, total, avx2, scratch[t].data(), slot(next));
                    if (next >= first && next < last)
                        counter.Finished(t);
                }
                for (int k = lo; k <= hi; ++k)
                    rows[k - lo] = slot(y + k);
                KernelColumn<T, Acc>(in, out, y, r, weights, rows, lo, hi, avx2, scratch[t].data());
                counter.Finished(t);
            }
        });
        return counter.Going();
    }
    // Every sample of `work` is written by the row pass before the column pass reads it.
    std::unique_ptr<T[]> work(new T[rowSamples * h]);
    kernels::ParallelFor(0, h, threads, [&](int y, int thread) {
        if (!counter.Going())
            return;
        KernelRow<T, Acc>(in, y, r, weights, total, avx2, scratch[thread].data(),
                          work.get() + static_cast<std::size_t>(y) * rowSamples);
        counter.Finished(thread);
    });
    if (!counter.Going())
        return false;
    // Down the columns a whole row at a time.
    kernels::ParallelFor(0, h, threads, [&](int y, int thread) {
        if (!counter.Going())
            return;
        const int lo = std::max(-r, -y), hi = std::min(r, h - 1 - y);
        const T* rows[2 * kLargestKernelRadius + 1];
        for (int k = lo; k <= hi; ++k)
            rows[k - lo] = work.get() + static_cast<std::size_t>(y + k) * rowSamples;
        KernelColumn<T, Acc>(in, out, y, r, weights, rows, lo, hi, avx2, scratch[thread].data());
        counter.Finished(thread);
    });
    return counter.Going();
}

template <typename T>
bool KernelMethod(const Samples<T>& in, const Samples<T>& out, int r, PassCounter& counter)
{
    if (r < 1 || r > kLargestKernelRadius)
        return false;
    std::vector<int> weights(2 * r + 1);
    long long total = 0;
    for (int k = -r; k <= r; ++k)
    {
        weights[k + r] = (r + 1 - std::abs(k)) * (r + 1 - std::abs(k));
        total += weights[k + r];
    }
    // The narrowest sums the largest one fits: 16 bits, 32, else 64.
    const long long largest = total * (sizeof(T) == 1 ? 255 : 65535);
    if (largest <= 0xFFFF)
        return KernelPasses<T, std::uint16_t>(in, out, r, weights, counter);
    if (largest + total < (1LL << 31))
        return KernelPasses<T, std::int32_t>(in, out, r, weights, counter);
    return KernelPasses<T, std::int64_t>(in, out, r, weights, counter);
}

constexpr int kBoxBlock = 64; // samples of a row taken down the columns together
constexpr int kBoxRows = 16;  // rows taken across together

// The four box averages along n steps of `lanes` lines side by side (values
// cur[step * lanes + lane]), in place: each value the mean of those within j
// steps of it inside the line, rounded to nearest (four passes do not
// darken). Running sums along the steps (P: 32 bits while a line's whole sum
// fits, else 64), then every step's window from them, each step along the
// lanes so that it vectorises; inverses[c] is 1 / c.
template <int Lanes, typename P, typename Real>
__attribute__((always_inline)) inline void BoxLanesBody(std::int32_t* __restrict cur, P* __restrict pre, int n,
                                                        const int* radii, const Real* inverses)
{
    for (int pass = 0; pass < 4; ++pass)
    {
        const int j = radii[pass];
        for (int k = 0; k < Lanes; ++k)
            pre[k] = 0;
        for (int y = 0; y < n; ++y)
            for (int k = 0; k < Lanes; ++k)
                pre[(y + 1) * Lanes + k] = pre[y * Lanes + k] + cur[y * Lanes + k];
        for (int y = 0; y < n; ++y)
        {
            const int lo = std::max(0, y - j), hi = std::min(n - 1, y + j);
            const int count = hi - lo + 1;
            const Real inverse = inverses[count];
            const P half = count / 2;
            const P* top = pre + static_cast<std::size_t>(lo) * Lanes;
            const P* bottom = pre + static_cast<std::size_t>(hi + 1) * Lanes;
            std::int32_t* value = cur + static_cast<std::size_t>(y) * Lanes;
            for (int k = 0; k < Lanes; ++k)
                value[k] = BoxQuotient(Real(bottom[k] - top[k] + half), inverse);
        }
    }
}

template <int Lanes, typename P, typename Real>
void BoxLanesPlain(std::int32_t* cur, P* pre, int n, const int* radii, const Real* inverses)
{
    BoxLanesBody<Lanes>(cur, pre, n, radii, inverses);
}
template <int Lanes, typename P, typename Real>
__attribute__((target("avx2"))) void BoxLanesAvx2(std::int32_t* cur, P* pre, int n, const int* radii,
                                                  const Real* inverses)
{
    BoxLanesBody<Lanes>(cur, pre, n, radii, inverses);
}
template <int Lanes, typename P, typename Real>
void BoxLanes(std::int32_t* cur, P* pre, int n, const int* radii, const Real* inverses)
{
    if (kernels::HasAvx2())
        BoxLanesAvx2<Lanes>(cur, pre, n, radii, inverses);
    else
        BoxLanesPlain<Lanes>(cur, pre, n, radii, inverses);
}

template <typename T, typename P, typename Real>
bool BoxPasses(const Samples<T>& in, const Samples<T>& out, const int (&radii)[4], PassCounter& counter)
{
    const int w = in.width, h = in.height, s = in.samples;
    const std::size_t rowSamples = static_cast<std::size_t>(w) * s;
    const int blocks = static_cast<int>((rowSamples + kBoxBlock - 1) / kBoxBlock);
    const int rowBlocks = (h + kBoxRows - 1) / kBoxRows;
    const int widest = *std::max_element(std::begin(radii), std::end(radii));
    std::vector<Real> inverses(2 * widest + 2, Real(0));
    for (std::size_t c = 1; c < inverses.size(); ++c)
        inverses[c] = Real(1) / Real(c);
    // Every sample of `work` is written by the row pass before the column pass reads it.
    std::unique_ptr<T[]> work(new T[rowSamples * h]);
    // Each thread's lanes and running sums, made once and reused block after block.
    struct Lanes
    {
        std::vector<std::int32_t> values;
        std::vector<P> sums;
    };
    std::vector<Lanes> scratch(kernels::ThreadCountFor(0, std::max(blocks, rowBlocks)));
    auto lanesFor = [&](int thread, std::size_t values, std::size_t sums) -> Lanes& {
        Lanes& lanes = scratch[thread];
        if (lanes.values.size() < values)
            lanes.values.assign(values, 0);
        if (lanes.sums.size() < sums)
            lanes.sums.resize(sums);
        return lanes;
    };
    // Across the rows kBoxRows rows at a time, each sample of a pixel of each
    // row a lane (spare samples go through and are put back).
    auto across = [&](auto samplesConstant) {
        constexpr int S = decltype(samplesConstant)::value, Lanes = kBoxRows * S;
        kernels::ParallelFor(0, rowBlocks, 0, [&](int b, int thread) {
            if (!counter.Going())
                return;
            const int y0 = b * kBoxRows, rows = std::min(kBoxRows, h - y0);
            auto& lanes = lanesFor(thread, static_cast<std::size_t>(w) * Lanes, static_cast<std::size_t>(w + 1) * Lanes);
            std::int32_t* values = lanes.values.data();
            for (int r = 0; r < rows; ++r)
            {
                const T* src = in.Row(y0 + r);
                std::int32_t* lane = values + r * S;
                for (int x = 0; x < w; ++x)
                    for (int c = 0; c < S; ++c)
                        lane[static_cast<std::size_t>(x) * Lanes + c] = src[x * S + c];
            }
            BoxLanes<Lanes>(values, lanes.sums.data(), w, radii, inverses.data());
            for (int r = 0; r < rows; ++r)
            {
                const T* src = in.Row(y0 + r);
                T* dst = work.get() + static_cast<std::size_t>(y0 + r) * rowSamples;
                const std::int32_t* lane = values + r * S;
                for (int x = 0; x < w; ++x)
                    for (int c = 0; c < S; ++c)
                        dst[x * S + c] = c < in.used ? static_cast<T>(lane[static_cast<std::size_t>(x) * Lanes + c])
                                                     : src[x * S + c];
            }
            counter.Finished(thread);
        });
    };
    if (s == 1)
        across(std::integral_constant<int, 1>());
    else if (s == 3)
        across(std::integral_constant<int, 3>());
    else
        across(std::integral_constant<int, 4>());
    if (!counter.Going())
        return false;
    // Down the columns kBoxBlock samples of a row at a time, each sample a lane.
    kernels::ParallelFor(0, blocks, 0, [&](int b, int thread) {
        if (!counter.Going())
            return;
        const std::size_t x0 = static_cast<std::size_t>(b) * kBoxBlock;
        const int bw = static_cast<int>(std::min<std::size_t>(kBoxBlock, rowSamples - x0));
        auto& lanes = lanesFor(thread, static_cast<std::size_t>(h) * kBoxBlock, static_cast<std::size_t>(h + 1) * kBoxBlock);
        std::int32_t* values = lanes.values.data();
        for (int y = 0; y < h; ++y)
        {
            const T* row = work.get() + static_cast<std::size_t>(y) * rowSamples + x0;
            std::int32_t* lane = values + static_cast<std::size_t>(y) * kBoxBlock;
            for (int k = 0; k < bw; ++k)
                lane[k] = row[k];
        }
        BoxLanes<kBoxBlock>(values, lanes.sums.data(), h, radii, inverses.data());
        const int phase = static_cast<int>(x0 % s); // the sample of a pixel the block starts on
        for (int y = 0; y < h; ++y)
        {
            const T* row = work.get() + static_cast<std::size_t>(y) * rowSamples + x0;
            const std::int32_t* lane = values + static_cast<std::size_t>(y) * kBoxBlock;
            T* dst = out.Row(y) + x0;
            if (in.used == s)
                for (int k = 0; k < bw; ++k)
                    dst[k] = static_cast<T>(lane[k]);
            else
                for (int k = 0, c = phase; k < bw; ++k, c = c + 1 == s ? 0 : c + 1)
                    dst[k] = c < in.used ? static_cast<T>(lane[k]) : row[k];
        }
        counter.Finished(thread);
    });
    return counter.Going();
}

template <typename T>
bool BoxMethod(const Samples<T>& in, const Samples<T>& out, int r, PassCounter& counter)
{
    const int w = in.width, h = in.height;
    r = std::min(r, std::min(w, h));
    const int d = r / 4;
    if (d == 0)
        return false;
    int radii[4] = {d, d, d, d};
    for (int i = 0; i < r % 4; ++i)
        radii[i] = d + 1;
    // 32-bit running sums while a whole line's fits.
    const long long largest = static_cast<long long>(std::max(w, h)) * (sizeof(T) == 1 ? 255 : 65535);
    // Single-precision quotients where they stay exact (BoxQuotient).
    const int widest = d + (r % 4 ? 1 : 0);
    const bool single = 2 * widest + 1 < (sizeof(T) == 1 ? 8000 : 32);
    if (largest < (1LL << 31))
        return single ? BoxPasses<T, std::int32_t, float>(in, out, radii, counter)
                      : BoxPasses<T, std::int32_t, double>(in, out, radii, counter);
    return single ? BoxPasses<T, std::int64_t, float>(in, out, radii, counter)
                  : BoxPasses<T, std::int64_t, double>(in, out, radii, counter);
}

template <typename T>
bool Blur(const CDIBPtr& input, const CDIBPtr& output, int samples, int used, bool box, int r,
          const CFilterParams& params)
{
    const int w = input->GetWidth(), h = input->GetHeight();
    const int stride = ((w * input->GetBitCount() + 31) / 32) * 4;
    Samples<T> in{input->GetBits(), stride, w, h, samples, used};
    Samples<T> out{output->GetBits(), stride, w, h, samples, used};
    // The boxes go across blocks of rows and down blocks of a row's samples,
    // the kernel across and down rows.
    const int rows = box ? (h + kBoxRows - 1) / kBoxRows : h;
    const int columns = box ? static_cast<int>((static_cast<std::size_t>(w) * samples + kBoxBlock - 1) / kBoxBlock) : h;
    PassCounter counter(params, rows, columns);
    return box ? BoxMethod(in, out, r, counter) : KernelMethod(in, out, r, counter);
}
} // namespace

CGaussianBlur::CGaussianBlur()
{
    supportedFormats = {PF_RGB24, PF_RGB48, PF_GREY8, PF_GREY16};
}

bool CGaussianBlur::ChoosesBoxMethod(int radius, int fastMode, int bitCount, int width, int height)
{
    bool box = (fastMode != 0 && radius > kLargestDirectRadius) || radius > kLargestKernelRadius;
    if (radius > kDeepRadius && (bitCount == 16 || bitCount == 64))
        box = true;
    if (width < 5)
        return false;
    return box && height > 4;
}

CDIBPtr CGaussianBlur::RunBasic(const CDIBPtr& input, CFilterParams& params)
{
    filtersupport::SourceScope scope(source, input);
    auto* record = dynamic_cast<CGaussianBlurParams*>(&params);
    if (!record || input.IsNull() || !input->GetBits())
        return CDIBPtr();
    CDIBPtr output = filtersupport::AllocateLike(input);
    if (output.IsNull() || !output->GetBits())
        return CDIBPtr();
    const int bits = input->GetBitCount();
    const bool box =
        ChoosesBoxMethod(record->radius, record->fastMode, bits, input->GetWidth(), input->GetHeight());
    bool done = false;
    switch (bits)
    {
    case 8: done = Blur<BYTE>(input, output, 1, 1, box, record->radius, params); break;
    case 24: done = Blur<BYTE>(input, output, 3, 3, box, record->radius, params); break;
    case 16: done = Blur<WORD>(input, output, 1, 1, box, record->radius, params); break;
    case 64: done = Blur<WORD>(input, output, 4, 3, box, record->radius, params); break;
    default: break;
    }
    return done ? output : CDIBPtr();
}

int IP_QuadraticBlur(const BITMAPINFOHEADER* srcHeader, const BYTE* srcBits, const BITMAPINFOHEADER* dstHeader,
                     BYTE* dstBits, int radius, IP_ProgressCallback progress, void* data, double progressStart,
                     double progressEnd)
{
    if (!srcHeader || !srcBits || !dstHeader || !dstBits || radius < 1 || radius > kLargestKernelRadius)
        return 0;
    const int w = srcHeader->biWidth, h = std::abs(srcHeader->biHeight), bits = srcHeader->biBitCount;
    if (w <= 0 || h <= 0 || dstHeader->biWidth != w || std::abs(dstHeader->biHeight) != h ||
        dstHeader->biBitCount != bits)
        return 0;
    const int stride = ((w * bits + 31) / 32) * 4;
    PassCounter counter(progress, data, progressStart, progressEnd, h, h, /*halves=*/true);
    auto run = [&](auto sample, int samples, int used) {
        using T = decltype(sample);
        Samples<T> in{const_cast<BYTE*>(srcBits), stride, w, h, samples, used, true};
        Samples<T> out{dstBits, stride, w, h, samples, used, true};
        return KernelMethod(in, out, radius, counter);
    };
    switch (bits)
    {
    case 8: return run(BYTE(), 1, 1) ? 1 : 0;
    case 24: return run(BYTE(), 3, 3) ? 1 : 0;
    case 16: return run(WORD(), 1, 1) ? 1 : 0;
    case 64: return run(WORD(), 4, 3) ? 1 : 0;
    default: return 0;
    }
}
