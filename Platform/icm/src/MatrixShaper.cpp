// Transforms of 8-bit and 16-bit RGB pixels between matrix-shaper profiles
// (sRGB, Adobe RGB, ProPhoto ...), evaluated from the engine's own stages:
// its input curves, matrices and output curves, through small float tables.
// The engine would sample a 16-bit chain into a grid and interpolate each
// pixel in it, and run an 8-bit one pixel by pixel through its packing
// functions in fixed point; this gives the same colours (closer to the exact
// chain) in much less time. Two engine plug-ins in a context of their own: an
// optimisation that keeps the chain as it is for the formats handled here,
// and a transform that runs it over whole rows.
#include "MatrixShaper.h"

#include <lcms2_plugin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#if defined(__SSE__)
#include <immintrin.h>
#endif

namespace
{
// 16 bits: every input value has its linear value; output curves are tabled
// over the square root of the linear range (steep gamma curves become nearly
// straight there), fine enough to be read without interpolating.
constexpr int kEntries16 = 65536;
// 8 bits: each input value's linear value times the matrix's column, and
// output curves over the square root of the linear range in 4096 steps (a
// step moves an output by at most a tenth of a level). Both kinds of table
// stay in the processor's first cache.
constexpr int kInput8 = 256;
constexpr int kOutput8 = 4096;

// The curves and matrices of a matrix-shaper chain.
struct Stages
{
    const _cmsStageToneCurvesData* input = nullptr;
    const _cmsStageToneCurvesData* output = nullptr;
    double matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}; // the chain's matrices joined
    double offset[3] = {0, 0, 0};
};

struct Chain16
{
    float input[3][kEntries16];
    cmsUInt16Number output[3][kEntries16];
    float matrix[9];
    float offset[3];
};

// Where a pixel's samples sit, in bytes or words.
struct Layout
{
    int size = 3;    // samples a pixel
    int red = 0;     // red's place; blue's is 2 - red
    int carried = -1; // the carried fourth sample's place, -1 for none
};

struct Chain8
{
    alignas(16) float columns[3][kInput8][4]; // linear value times the matrix's column; last lane 0
    alignas(16) float offset[4];
    cmsUInt8Number output[3][kOutput8];
    Layout in, out;
    bool carry = false; // the fourth byte is copied
};

// 16-bit pixel formats handled: three words, red first or blue first.
bool Handled16(cmsUInt32Number format)
{
    return format == TYPE_RGB_16 || format == TYPE_BGR_16;
}

// 8-bit pixel formats handled: three bytes, or four with the fourth carried.
bool Layout8(cmsUInt32Number format, Layout& layout)
{
    switch (format)
    {
    case TYPE_RGB_8: layout = {3, 0, -1}; return true;
    case TYPE_BGR_8: layout = {3, 2, -1}; return true;
    case TYPE_RGBA_8: layout = {4, 0, 3}; return true;
    case TYPE_BGRA_8: layout = {4, 2, 3}; return true;
    default: return false;
    }
}

bool Handled8(cmsUInt32Number format)
{
    Layout unused;
    return Layout8(format, unused);
}

bool Handled(cmsUInt32Number inputFormat, cmsUInt32Number outputFormat)
{
    return (Handled16(inputFormat) && Handled16(outputFormat)) || (Handled8(inputFormat) && Handled8(outputFormat));
}

// The stages of a matrix-shaper chain: curves, one or two 3x3 matrices,
// curves. False for any other chain.
bool StagesOf(const cmsPipeline* lut, cmsStage*& in, cmsStage* (&matrices)[2], cmsStage*& out)
{
    matrices[0] = matrices[1] = nullptr;
    if (cmsPipelineInputChannels(lut) != 3 || cmsPipelineOutputChannels(lut) != 3)
        return false;
    const bool two = cmsPipelineCheckAndRetreiveStages(lut, 4, cmsSigCurveSetElemType, cmsSigMatrixElemType,
                                                       cmsSigMatrixElemType, cmsSigCurveSetElemType, &in,
                                                       &matrices[0], &matrices[1], &out);
    if (!two && !cmsPipelineCheckAndRetreiveStages(lut, 3, cmsSigCurveSetElemType, cmsSigMatrixElemType,
                                                   cmsSigCurveSetElemType, &in, &matrices[0], &out))
        return false;
    for (cmsStage* m : matrices)
        if (m && (cmsStageInputChannels(m) != 3 || cmsStageOutputChannels(m) != 3))
            return false;
    return cmsStageOutputChannels(in) == 3 && cmsStageInputChannels(out) == 3;
}

bool Claimed(const cmsPipeline* lut, cmsUInt32Number inputFormat, cmsUInt32Number outputFormat,
             cmsUInt32Number flags)
{
    if (!Handled(inputFormat, outputFormat) ||
        (flags & (cmsFLAGS_GAMUTCHECK | cmsFLAGS_SOFTPROOFING | cmsFLAGS_NULLTRANSFORM)))
        return false;
    cmsStage *in = nullptr, *out = nullptr, *matrices[2];
    return StagesOf(lut, in, matrices, out);
}

// The chain's curves and joined matrix; false when the stages do not give them.
bool Read(const cmsPipeline* lut, Stages& stages)
{
    cmsStage *in = nullptr, *out = nullptr, *matrices[2];
    if (!StagesOf(lut, in, matrices, out))
        return false;
    stages.input = static_cast<const _cmsStageToneCurvesData*>(cmsStageData(in));
    stages.output = static_cast<const _cmsStageToneCurvesData*>(cmsStageData(out));
    if (!stages.input || !stages.output || stages.input->nCurves != 3 || stages.output->nCurves != 3)
        return false;
    // The matrices joined: out = M2 (M1 x + o1) + o2.
    double* m = stages.matrix;
    double* o = stages.offset;
    for (cmsStage* stage : matrices)
    {
        if (!stage)
            continue;
        const auto* data = static_cast<const _cmsStageMatrixData*>(cmsStageData(stage));
        double joined[9], shifted[3];
        for (int r = 0; r < 3; ++r)
        {
            shifted[r] = data->Offset ? data->Offset[r] : 0.0;
            for (int c = 0; c < 3; ++c)
            {
                joined[3 * r + c] = 0;
                for (int k = 0; k < 3; ++k)
                    joined[3 * r + c] += data->Double[3 * r + k] * m[3 * k + c];
            }
            for (int k = 0; k < 3; ++k)
                shifted[r] += data->Double[3 * r + k] * o[k];
        }
        std::memcpy(m, joined, sizeof joined);
        std::memcpy(o, shifted, sizeof shifted);
    }
    return true;
}

// The output curve at the linear value (position / (steps - 1))², clipped to 0..1.
float OutputCurve(const Stages& stages, int channel, int position, int steps)
{
    const float x = float(position) / float(steps - 1);
    return std::clamp(cmsEvalToneCurveFloat(stages.output->TheCurves[channel], x * x), 0.0f, 1.0f);
}

Chain16* MakeChain16(const Stages& stages)
{
    auto* chain = new (std::nothrow) Chain16;
    if (!chain)
        return nullptr;
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < kEntries16; ++k)
        {
            chain->input[c][k] = cmsEvalToneCurveFloat(stages.input->TheCurves[c], float(k) / float(kEntries16 - 1));
            chain->output[c][k] = cmsUInt16Number(OutputCurve(stages, c, k, kEntries16) * 65535.0f + 0.5f);
        }
    for (int i = 0; i < 9; ++i)
        chain->matrix[i] = float(stages.matrix[i]);
    for (int i = 0; i < 3; ++i)
        chain->offset[i] = float(stages.offset[i]);
    return chain;
}

Chain8* MakeChain8(const Stages& stages, cmsUInt32Number inputFormat, cmsUInt32Number outputFormat,
                   cmsUInt32Number flags)
{
    auto* chain = new (std::nothrow) Chain8;
    if (!chain)
        return nullptr;
    Layout8(inputFormat, chain->in);
    Layout8(outputFormat, chain->out);
    chain->carry = chain->in.carried >= 0 && chain->out.carried >= 0 && (flags & cmsFLAGS_COPY_ALPHA);
    for (int c = 0; c < 3; ++c)
    {
        for (int k = 0; k < kInput8; ++k)
        {
            const float linear = cmsEvalToneCurveFloat(stages.input->TheCurves[c], float(k) / float(kInput8 - 1));
            for (int r = 0; r < 3; ++r)
                chain->columns[c][k][r] = float(stages.matrix[3 * r + c]) * linear;
            chain->columns[c][k][3] = 0.0f;
        }
        // Rounded to 16 bits and then to 8, as the engine's exact chain writes a byte.
        for (int k = 0; k < kOutput8; ++k)
        {
            const unsigned word = unsigned(OutputCurve(stages, c, k, kOutput8) * 65535.0f + 0.5f);
            chain->output[c][k] = cmsUInt8Number((word * 65281u + 8388608u) >> 24);
        }
    }
    for (int r = 0; r < 3; ++r)
        chain->offset[r] = float(stages.offset[r]);
    chain->offset[3] = 0.0f;
    return chain;
}

inline float Root(float v)
{
#if defined(__SSE__)
    return _mm_cvtss_f32(_mm_sqrt_ss(_mm_set_ss(v)));
#else
    return std::sqrt(v);
#endif
}

inline cmsUInt16Number Output(const cmsUInt16Number* table, float v)
{
    v = v < 0.0f ? 0.0f : v;
    v = v > 1.0f ? 1.0f : v;
    return table[int(Root(v) * float(kEntries16 - 1) + 0.5f)];
}

void Run16(struct _cmstransform_struct* transform, const void* inputBuffer, void* outputBuffer,
           cmsUInt32Number pixelsPerLine, cmsUInt32Number lineCount, const cmsStride* stride)
{
    const auto* chain = static_cast<const Chain16*>(_cmsGetTransformUserData(transform));
    const int inRed = cmsGetTransformInputFormat(transform) == TYPE_BGR_16 ? 2 : 0;
    const int outRed = cmsGetTransformOutputFormat(transform) == TYPE_BGR_16 ? 2 : 0;
    const float* m = chain->matrix;
    for (cmsUInt32Number y = 0; y < lineCount; ++y)
    {
        const auto* in = reinterpret_cast<const cmsUInt16Number*>(static_cast<const cmsUInt8Number*>(inputBuffer) +
                                                                  size_t(y) * stride->BytesPerLineIn);
        auto* out = reinterpret_cast<cmsUInt16Number*>(static_cast<cmsUInt8Number*>(outputBuffer) +
                                                       size_t(y) * stride->BytesPerLineOut);
        for (cmsUInt32Number x = 0; x < pixelsPerLine; ++x, in += 3, out += 3)
        {
            const float r = chain->input[0][in[inRed]];
            const float g = chain->input[1][in[1]];
            const float b = chain->input[2][in[2 - inRed]];
            const cmsUInt16Number red = Output(chain->output[0], m[0] * r + m[1] * g + m[2] * b + chain->offset[0]);
            const cmsUInt16Number green = Output(chain->output[1], m[3] * r + m[4] * g + m[5] * b + chain->offset[1]);
            const cmsUInt16Number blue = Output(chain->output[2], m[6] * r + m[7] * g + m[8] * b + chain->offset[2]);
            out[outRed] = red;
            out[1] = green;
            out[2 - outRed] = blue;
        }
    }
}

void Run8(struct _cmstransform_struct* transform, const void* inputBuffer, void* outputBuffer,
          cmsUInt32Number pixelsPerLine, cmsUInt32Number lineCount, const cmsStride* stride)
{
    const auto* chain = static_cast<const Chain8*>(_cmsGetTransformUserData(transform));
    const Layout in = chain->in, out = chain->out;
    const bool carry = chain->carry;
#if defined(__SSE2__)
    const __m128 offset = _mm_load_ps(chain->offset), zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f),
                 steps = _mm_set1_ps(float(kOutput8 - 1));
#endif
    for (cmsUInt32Number y = 0; y < lineCount; ++y)
    {
        const cmsUInt8Number* from = static_cast<const cmsUInt8Number*>(inputBuffer) + size_t(y) * stride->BytesPerLineIn;
        cmsUInt8Number* to = static_cast<cmsUInt8Number*>(outputBuffer) + size_t(y) * stride->BytesPerLineOut;
        for (cmsUInt32Number x = 0; x < pixelsPerLine; ++x, from += in.size, to += out.size)
        {
            const cmsUInt8Number fourth = carry ? from[in.carried] : 0;
#if defined(__SSE2__)
            // Red, green and blue in the first three lanes at once.
            __m128 v = _mm_add_ps(_mm_add_ps(_mm_load_ps(chain->columns[0][from[in.red]]),
                                             _mm_load_ps(chain->columns[1][from[1]])),
                                  _mm_add_ps(_mm_load_ps(chain->columns[2][from[2 - in.red]]), offset));
            v = _mm_min_ps(_mm_max_ps(v, zero), one);
            alignas(16) int position[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(position), _mm_cvtps_epi32(_mm_mul_ps(_mm_sqrt_ps(v), steps)));
#else
            int position[3];
            for (int r = 0; r < 3; ++r)
            {
                float v = chain->columns[0][from[in.red]][r] + chain->columns[1][from[1]][r] +
                          chain->columns[2][from[2 - in.red]][r] + chain->offset[r];
                v = std::clamp(v, 0.0f, 1.0f);
                position[r] = int(std::sqrt(v) * float(kOutput8 - 1) + 0.5f);
            }
#endif
            const cmsUInt8Number red = chain->output[0][position[0]], green = chain->output[1][position[1]],
                                 blue = chain->output[2][position[2]];
            to[out.red] = red;
            to[1] = green;
            to[2 - out.red] = blue;
            if (carry)
                to[out.carried] = fourth;
        }
    }
}

void FreeChain16(cmsContext, void* data)
{
    delete static_cast<Chain16*>(data);
}

void FreeChain8(cmsContext, void* data)
{
    delete static_cast<Chain8*>(data);
}

// The optimisation: the chains handled here stay as they are (the engine
// would otherwise sample them into a grid, or into its own fixed-point
// 8-bit form, before the transform sees them).
cmsBool Keep(cmsPipeline** lut, cmsUInt32Number, cmsUInt32Number* inputFormat, cmsUInt32Number* outputFormat,
             cmsUInt32Number* flags)
{
    return Claimed(*lut, *inputFormat, *outputFormat, *flags);
}

cmsBool Factory(_cmsTransform2Fn* run, void** userData, _cmsFreeUserDataFn* freeData, cmsPipeline** lut,
                cmsUInt32Number* inputFormat, cmsUInt32Number* outputFormat, cmsUInt32Number* flags)
{
    Stages stages;
    if (!Claimed(*lut, *inputFormat, *outputFormat, *flags) || !Read(*lut, stages))
        return FALSE;
    if (Handled8(*inputFormat))
    {
        Chain8* chain = MakeChain8(stages, *inputFormat, *outputFormat, *flags);
        if (!chain)
            return FALSE;
        *run = Run8;
        *userData = chain;
        *freeData = FreeChain8;
        return TRUE;
    }
    Chain16* chain = MakeChain16(stages);
    if (!chain)
        return FALSE;
    *run = Run16;
    *userData = chain;
    *freeData = FreeChain16;
    return TRUE;
}

cmsPluginTransform g_transform = {{cmsPluginMagicNumber, LCMS_VERSION, cmsPluginTransformSig, nullptr},
                                  {.xform = Factory}};
cmsPluginOptimization g_optimisation = {
    {cmsPluginMagicNumber, LCMS_VERSION, cmsPluginOptimizationSig, &g_transform.base}, Keep};
} // namespace

namespace icm::detail
{
cmsContext EngineContext()
{
    // Made once and kept for the process: profiles and transforms of every
    // thread are made in it.
    static const cmsContext context = cmsCreateContext(&g_optimisation, nullptr);
    return context;
}
} // namespace icm::detail
