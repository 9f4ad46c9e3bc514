#include "Common/imaging/DetailScaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>
#include <numbers>

namespace
{

// The shared kernel tables; a function-local static is built exactly once,
// also when two first calls race.
struct Tables
{
    int lanczosI[738];
    float lanczosF[738];
    int cubicI[512];
    float cubicF[512];
    int log[256];

    Tables()
    {
        auto sinc = [](double x) {
            if (x < 0.000001)
                return 1.0;
            x *= std::numbers::pi;
            return std::sin(x) / x;
        };
        for (int i = 0; i < 738; ++i)
        {
            double x = i / 256.0;
            double v = x >= 3 ? 0.0 : sinc(x) * sinc(x / 3);
            lanczosI[i] = static_cast<int>(v * 1024 + 0.5);
            lanczosF[i] = static_cast<float>(v);
        }
        for (int i = 0; i < 512; ++i)
        {
            double x = i / 256.0;
            double v = x < 1 ? 1.5 * x * x * x - 2.5 * x * x + 1 : -0.5 * x * x * x + 2.5 * x * x - 4 * x + 2;
            cubicI[i] = static_cast<int>(v * 1024 + 0.5);
            cubicF[i] = static_cast<float>(v);
        }
        for (int k = 0; k < 256; ++k)
            log[k] = static_cast<int>(106 * std::log10(k + 1.0));
    }
};

const Tables& Kernels()
{
    static const Tables tables;
    return tables;
}

// The two pixel forms: samples per pixel, the largest value, the factor of
// the thresholds, the row stride and the channel order of the skin test.
template <typename T>
struct Form;

template <>
struct Form<BYTE>
{
    static constexpr int samples = 3;
    static constexpr double top = 255;
    static constexpr double unit = 1;
    static constexpr bool exact = true; // weights quantised to 1/1024
    static int Stride(int width) { return ((24 * width + 31) / 8) & ~3; }
    static void Colour(const BYTE* p, int& r, int& g, int& b) { b = p[0], g = p[1], r = p[2]; }
};

template <>
struct Form<WORD>
{
    static constexpr int samples = 4;
    static constexpr double top = 65535;
    static constexpr double unit = 256;
    static constexpr bool exact = false;
    static int Stride(int width) { return width * 8; }
    static void Colour(const WORD* p, int& r, int& g, int& b) { r = p[0] >> 8, g = p[1] >> 8, b = p[2] >> 8; }
};

template <typename T>
double Quantise(double w)
{
    if constexpr (Form<T>::exact)
        return static_cast<int>(w * 1024 + 0.5) / 1024.0;
    else
        return w;
}

template <typename T>
double LanczosAt(double distance)
{
    int i = static_cast<int>(distance * 256);
    if (i < 0 || i >= 738)
        return 0.0;
    if constexpr (Form<T>::exact)
        return Kernels().lanczosI[i] / 1024.0;
    else
        return Kernels().lanczosF[i];
}

template <typename T>
double CubicAt(int index)
{
    if (index < 0 || index >= 512)
        return 0.0;
    if constexpr (Form<T>::exact)
        return Kernels().cubicI[index] / 1024.0;
    else
        return Kernels().cubicF[index];
}

double Cubic(double s, double t)
{
    double a = std::abs(t);
    if (a < 1)
        return (0.5 + 2 * s / 3) * a * a * a - (1 + s) * a * a + (2.0 / 3 + 2 * s / 9);
    if (a < 2)
        return -(1 + 4 * s / 3) / 6 * a * a * a + (1 + s) * a * a - (2 + 4 * s / 3) * a + (4.0 / 3 + 4 * s / 9);
    return 0.0;
}

double QuadraticBSpline(double a)
{
    if (a < 0.5)
        return 0.75 - a * a;
    if (a < 1.5)
        return 0.5 * (1.5 - a) * (1.5 - a);
    return 0.0;
}

// The nearest source position to an output position's centre c.
int Nearest(double c, int size)
{
    int n = c < 0 ? 0 : static_cast<int>(std::floor(c + 0.5));
    return std::clamp(n, 0, size - 1);
}

template <typename T>
struct Picture
{
    const BITMAPINFOHEADER* header;
    BYTE* bits;
    int width, height, stride;

    Picture(const BITMAPINFOHEADER* h, const BYTE* b)
        : header(h), bits(const_cast<BYTE*>(b)), width(h->biWidth), height(std::abs(h->biHeight)),
          stride(Form<T>::Stride(h->biWidth))
    {
    }
    T* At(int x, int y) const
    {
        return reinterpret_cast<T*>(bits + static_cast<ptrdiff_t>(stride) * y) + static_cast<ptrdiff_t>(x) *
                                                                                     Form<T>::samples;
    }
    int Sample(int x, int y, int c) const
    {
        x = std::clamp(x, 0, width - 1);
        y = std::clamp(y, 0, height - 1);
        return At(x, y)[c];
    }
};

template <typename T>
T Store(double v)
{
    if (v < 1)
        return 0;
    if (v > Form<T>::top)
        return static_cast<T>(Form<T>::top);
    return static_cast<T>(v);
}

// Five taps J − 2 … J + 2 around the nearest source position of each output position.
template <typename T>
void FiveTaps(int count, double ratio, int size, double sharpness, std::vector<int>& first, std::vector<double>& w)
{
    first.resize(count);
    w.resize(static_cast<size_t>(count) * 5);
    for (int i = 0; i < count; ++i)
    {
        double c = i * ratio + (ratio - 1) / 2;
        int J = Nearest(c, size);
        double d0 = std::abs(c - J), dm = std::abs(c - (J - 1)), dp = std::abs(c - (J + 1));
        const double distances[5] = {dm + 1, dm, d0, dp, dp + 1};
        first[i] = J - 2;
        double* own = w.data() + static_cast<size_t>(i) * 5;
        double sum = 0;
        for (int k = 0; k < 5; ++k)
            sum += own[k] = Quantise<T>(Cubic(sharpness, distances[k]));
        // The kernel's weights sum to one; their rounding must not darken a
        // flat area by a level, so what rounding took goes to the centre tap.
        own[2] += 1.0 - sum;
    }
}

template <typename T>
bool FirstPass(const Picture<T>& src, const Picture<T>& dst, double s, IP_ProgressCallback progress, void* data)
{
    const double rx = static_cast<double>(src.width) / dst.width, ry = static_cast<double>(src.height) / dst.height;
    if (dst.width * 3 > src.width * 2 && dst.height * 3 > src.height * 2)
    {
        std::vector<int> colFirst, rowFirst;
        std::vector<double> wx, wy;
        FiveTaps<T>(dst.width, rx, src.width, s, colFirst, wx);
        FiveTaps<T>(dst.height, ry, src.height, s, rowFirst, wy);
        for (int y = 0; y < dst.height; ++y)
        {
            for (int x = 0; x < dst.width; ++x)
            {
                T* out = dst.At(x, y);
                for (int c = 0; c < 3; ++c)
                {
                    double sum = 0;
                    for (int r = 0; r < 5; ++r)
                    {
                        double across = 0;
                        for (int k = 0; k < 5; ++k)
                            across += wx[static_cast<size_t>(x) * 5 + k] *
                                      src.Sample(colFirst[x] + k, rowFirst[y] + r, c);
                        sum += wy[static_cast<size_t>(y) * 5 + r] * across;
                    }
                    out[c] = Store<T>(std::trunc(sum + 1e-7));
                }
            }
            if (progress && !progress(data, y, 5 * dst.height))
                return false;
        }
        return true;
    }
    // Averaging over the footprint with the widened Catmull-Rom cubic.
    const double tX = std::min({static_cast<double>(src.width / 2 - 1), 2 * rx, 16.0});
    const double tY = std::min({static_cast<double>(src.height / 2 - 1), 2 * ry, 16.0});
    for (int y = 0; y < dst.height; ++y)
    {
        const double cy = y * ry;
        const int y0 = std::max(0, static_cast<int>(cy - tY) + 1), y1 = std::min(src.height - 1, static_cast<int>(cy + tY));
        for (int x = 0; x < dst.width; ++x)
        {
            const double cx = x * rx;
            const int x0 = std::max(0, static_cast<int>(cx - tX) + 1),
                      x1 = std::min(src.width - 1, static_cast<int>(cx + tX));
            double sum[3] = {0, 0, 0}, total = 0;
            for (int sy = y0; sy <= y1; ++sy)
            {
                const double wy = CubicAt<T>(static_cast<int>(std::abs(sy - cy) * 512 / tY));
                if (wy == 0)
                    continue;
                for (int sx = x0; sx <= x1; ++sx)
                {
                    const double w = wy * CubicAt<T>(static_cast<int>(std::abs(sx - cx) * 512 / tX));
                    const T* p = src.At(sx, sy);
                    for (int c = 0; c < 3; ++c)
                        sum[c] += w * p[c];
                    total += w;
                }
            }
            T* out = dst.At(x, y);
            for (int c = 0; c < 3; ++c)
                out[c] = total != 0 ? Store<T>(std::trunc(sum[c] / total + 0.5)) : src.At(std::min(x0, src.width - 1), std::min(y0, src.height - 1))[c];
        }
        if (progress && !progress(data, y, dst.height))
            return false;
    }
    return true;
}

// One axis of the second pass: the nearest source position, the quadratic
// B-spline weights of its neighbours, the far tap and the Lanczos weights.
template <typename T>
struct EdgeTaps
{
    int nearest;
    double offset;     // centre − nearest
    double spline[3];  // nearest − 1 … nearest + 1
    int far;           // nearest ± 3
    double lanczos[6]; // nearest − 2 … nearest + 2, then the far tap

    EdgeTaps(double c, int size)
    {
        nearest = Nearest(c, size);
        offset = c - nearest;
        for (int k = -1; k <= 1; ++k)
            spline[k + 1] = Quantise<T>(QuadraticBSpline(std::abs(c - (nearest + k))));
        far = std::abs(c - (nearest + 1)) <= std::abs(c - (nearest - 1)) ? nearest + 3 : nearest - 3;
        for (int k = -2; k <= 2; ++k)
            lanczos[k + 2] = LanczosAt<T>(std::abs(c - (nearest + k)));
        lanczos[5] = LanczosAt<T>(std::abs(c - far));
    }
};

int SkinFactorTimesTwo(int r, int g, int b)
{
    const int* lg = Kernels().log;
    const double dRG = lg[r] - lg[g];
    if (dRG > 130)
        return 6;
    const double dB = lg[b] - (lg[r] + lg[g]) / 2.0;
    const double m = IP_Hypot(dRG, dB);
    const double theta = std::atan2(dRG, dB) * 180 / std::numbers::pi;
    if (m < 5 || m > 130 || theta < 110 || theta > 170)
        return 6;
    if ((m >= 10 && m <= 60 && theta >= 120 && theta <= 150) || (m >= 20 && m <= 120 && theta >= 140 && theta <= 160))
        return 2;
    return 3;
}

template <typename T>
bool SecondPass(const Picture<T>& src, const Picture<T>& dst, double s, int skinGuard, IP_ProgressCallback progress,
                void* data)
{
    const double unit = Form<T>::unit;
    const double rx = static_cast<double>(src.width) / dst.width, ry = static_cast<double>(src.height) / dst.height;
    std::vector<EdgeTaps<T>> columns;
    columns.reserve(dst.width);
    for (int x = 0; x < dst.width; ++x)
        columns.emplace_back(x * rx + (rx - 1) / 2, src.width);
    const double strong = s < 0.5 ? std::max(24.0, 48 - 48 * (0.5 - s)) * unit : 48 * unit;
    for (int y = dst.height - 1; y >= 0; --y)
    {
        const EdgeTaps<T> row(y * ry + (ry - 1) / 2, src.height);
        for (int x = 0; x < dst.width; ++x)
        {
            const EdgeTaps<T>& col = columns[x];
            T* out = dst.At(x, y);
            double k = 3;
            if (skinGuard)
            {
                int r, g, b;
                Form<T>::Colour(out, r, g, b);
                k = SkinFactorTimesTwo(r, g, b) / 2.0;
            }
            const double T0 = 24 * unit / k;
            for (int c = 0; c < 3; ++c)
            {
                // The 5 × 5 neighbourhood, n[row][column], and the far row and column.
                double n[5][5];
                for (int j = 0; j < 5; ++j)
                    for (int i = 0; i < 5; ++i)
                        n[j][i] = src.Sample(col.nearest - 2 + i, row.nearest - 2 + j, c);
                const double f = out[c];
                double hi = n[1][1], lo = n[1][1];
                for (int j = 1; j <= 3; ++j)
                    for (int i = 1; i <= 3; ++i)
                        hi = std::max(hi, n[j][i]), lo = std::min(lo, n[j][i]);
                if (hi - lo <= T0)
                    continue;
                int same = 0;
                for (int j = 0; j < 5; ++j)
                    for (int i = 0; i < 5; ++i)
                        same += n[j][i] == hi || n[j][i] == lo;
                // The count term keeps its size in both forms; the constants scale.
                double K = ((same - 2) * 1.2) * ((same - 2) * 1.2) + 64 * unit;
                if (s < 0.5)
                    K += (0.5 - s) * 128 * unit;
                K = static_cast<int>(K);
                double gx = 0, gy = 0, gxs = 0, gys = 0;
                for (int j = 1; j <= 3; ++j)
                    for (int i = 1; i <= 3; ++i)
                    {
                        const double w = row.spline[j - 1] * col.spline[i - 1];
                        const double h = n[j][i + 1] - n[j][i - 1], v = n[j + 1][i] - n[j - 1][i];
                        gx += w * std::abs(h);
                        gy += w * std::abs(v);
                        gxs += w * h;
                        gys -= w * v;
                    }
                const double g = IP_Hypot(gx, gy);
                if (g <= T0)
                    continue;
                // The 6 × 6 Lanczos interpolation with the far row and column.
                double L = 0;
                for (int j = 0; j < 6; ++j)
                {
                    const int sy = j < 5 ? row.nearest - 2 + j : row.far;
                    double across = 0;
                    for (int i = 0; i < 6; ++i)
                    {
                        const int sx = i < 5 ? col.nearest - 2 + i : col.far;
                        across += col.lanczos[i] * src.Sample(sx, sy, c);
                    }
                    L += row.lanczos[j] * across;
                }
                if (g < K)
                {
                    const double u = (g - T0) / (K - T0);
                    L = (1 - u) * f + u * L;
                }
                double value = L;
                bool directed = false;
                if (g > strong)
                {
                    const double g2 = IP_Hypot(gxs, gys);
                    if (g2 > strong)
                    {
                        directed = true;
                        double ux, uy;
                        if (std::abs(gxs) < 0.000001)
                            ux = 1, uy = 0;
                        else if (std::abs(gys) < 0.000001)
                            ux = 0, uy = gxs > 0 ? 1 : -1;
                        else
                        {
                            const double len = IP_Hypot(std::abs(gxs), std::abs(gys));
                            ux = std::abs(gys) / len;
                            uy = std::abs(gxs) / len;
                            if ((gxs < 0) != (gys < 0))
                                uy = -uy;
                        }
                        auto sampleAt = [&](double px, double py) {
                            const int ix = static_cast<int>(std::round(px)), iy = static_cast<int>(std::round(py));
                            double sum = 0;
                            for (int j = -1; j <= 1; ++j)
                                for (int i = -1; i <= 1; ++i)
                                {
                                    const int tx = std::clamp(ix + i, 0, 4), ty = std::clamp(iy + j, 0, 4);
                                    sum += QuadraticBSpline(std::abs(px - (ix + i))) *
                                           QuadraticBSpline(std::abs(py - (iy + j))) * n[ty][tx];
                                }
                            return sum;
                        };
                        double v[3][3]; // v[a + 1][b + 1]: a along the edge, b across it
                        for (int a = -1; a <= 1; ++a)
                            for (int b = -1; b <= 1; ++b)
                                v[a + 1][b + 1] = sampleAt(2 + col.offset + a * ux - b * uy, 2 + row.offset + a * uy + b * ux);
                        const double d = std::min(1.0, std::abs(2 * v[1][1] - v[0][1] - v[2][1]) / (384 * unit));
                        const double e = std::min(1.0, g2 / (144 * unit) + d);
                        const double P = d + 1.0 / 3, Q = (1 - P) / 2;
                        const double G = s * 0.33333334 + e + d + 1;
                        auto F = [&](int b) { return P * v[1][b + 1] + Q * (v[0][b + 1] + v[2][b + 1]); };
                        const double V = G * F(0) + (1 - G) * (F(-1) + F(1)) / 2;
                        const double ratio = g2 / g;
                        const double w = e * ratio * ratio * ratio * ratio;
                        value = w * V + (1 - w) * L;
                    }
                }
                if (!directed)
                {
                    gxs = gx;
                    gys = gy;
                }
                if (value > hi)
                {
                    const double h = std::min(1.0, IP_Hypot(gxs / (gx + 1), gys / (gy + 1)));
                    value = (1 - h) * L + h * hi;
                }
                out[c] = Store<T>(std::trunc(value + 0.5));
            }
        }
        if (progress && !progress(data, 5 * dst.height - 4 * y, 5 * dst.height))
            return false;
    }
    return true;
}

template <typename T>
void Run(const BITMAPINFOHEADER* sh, const BYTE* sb, const BITMAPINFOHEADER* dh, BYTE* db, double s, int skinGuard,
         bool enlarged, bool secondPass, IP_ProgressCallback progress, void* data)
{
    Picture<T> src(sh, sb), dst(dh, db);
    if (src.width < 8 || src.height < 8 || dst.width < 8 || dst.height < 8)
        return;
    if (!FirstPass(src, dst, s, progress, data))
        return;
    if (enlarged && secondPass)
        SecondPass(src, dst, s, skinGuard, progress, data);
}

int Drive(const BITMAPINFOHEADER* sh, const BYTE* sb, const BITMAPINFOHEADER* dh, BYTE* db, double s, int skinGuard,
          bool secondPass, IP_ProgressCallback progress, void* data)
{
    if (!sh || !sb || !dh || !db)
        return 0;
    if (sh->biBitCount != dh->biBitCount || (sh->biBitCount != 24 && sh->biBitCount != 64))
        return 0;
    const int sw = sh->biWidth, shh = std::abs(sh->biHeight), dw = dh->biWidth, dhh = std::abs(dh->biHeight);
    if (sw == dw && shh == dhh)
        return 0;
    if (sw <= 0 || shh <= 0 || dw <= 0 || dhh <= 0)
        return 0;
    // A sharpness outside [0, 1.5] does nothing.
    if (!(s >= 0 && s <= 1.5))
        return 1;
    bool enlarged;
    if (sw == dw)
        enlarged = shh <= dhh;
    else if (shh == dhh)
        enlarged = sw <= dw;
    else
        enlarged = dw > sw && dhh > shh;
    if (sh->biBitCount == 24)
        Run<BYTE>(sh, sb, dh, db, s, skinGuard, enlarged, secondPass, progress, data);
    else
        Run<WORD>(sh, sb, dh, db, s, skinGuard, enlarged, secondPass, progress, data);
    return 1;
}
} // namespace

double IP_Hypot(double a, double b)
{
    double p = std::max(std::abs(a), std::abs(b)), q = std::min(std::abs(a), std::abs(b));
    if (p < 0.01)
        return q;
    for (;;)
    {
        double r = (q / p) * (q / p);
        if (r < 0.01)
            break;
        double t = r / (r + 4);
        p = p * (2 * t + 1);
        q = q * t;
    }
    return p;
}

int IP_ResampleTwoPass(const BITMAPINFOHEADER* srcHeader, const BYTE* srcBits, const BITMAPINFOHEADER* dstHeader,
                       BYTE* dstBits, double sharpness, int skinGuard, IP_ProgressCallback progress, void* data)
{
    return Drive(srcHeader, srcBits, dstHeader, dstBits, sharpness, skinGuard, true, progress, data);
}

int IP_DetailScaler(const BITMAPINFOHEADER* srcHeader, const BYTE* srcBits, const BITMAPINFOHEADER* dstHeader,
                    BYTE* dstBits, double strength, int secondPass, IP_ProgressCallback progress, void* data)
{
    return Drive(srcHeader, srcBits, dstHeader, dstBits, strength, 0, secondPass != 0, progress, data);
}

int IP_DetailPreservingScale(const BITMAPINFOHEADER* srcHeader, const BYTE* srcBits,
                             const BITMAPINFOHEADER* dstHeader, BYTE* dstBits, double strength, int parameter,
                             IP_ProgressCallback progress, void* data)
{
    return Drive(srcHeader, srcBits, dstHeader, dstBits, strength, parameter, true, progress, data);
}
