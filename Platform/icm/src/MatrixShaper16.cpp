// Transforms of 16-bit RGB pixels between matrix-shaper profiles (sRGB,
// Adobe RGB, ProPhoto ...), evaluated from the engine's own stages: its
// input curves, matrices and output curves, through small float tables. The
// engine would sample such a chain into a grid and interpolate each pixel in
// it; this gives the same colours (closer to the exact chain) in much less
// time. Two engine plug-ins in a context of their own: an optimisation that
// keeps the chain as it is for the formats handled here, and a transform
// that runs it over whole rows.
#include "MatrixShaper16.h"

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
// Every 16-bit input value has its linear value; output curves are tabled
// over the square root of the linear range (steep gamma curves become
// nearly straight there), fine enough to be read without interpolating.
constexpr int kEntries = 65536;

struct Chain
{
    float input[3][kEntries];
    cmsUInt16Number output[3][kEntries];
    float matrix[9];
    float offset[3];
};

// Pixel formats handled: three 16-bit words, red first or blue first.
bool Handled(cmsUInt32Number format)
{
    return format == TYPE_RGB_16 || format == TYPE_BGR_16;
}

// The stages of a matrix-shaper chain: curves, one or two 3x3 matrices,
// curves. False for any other chain.
bool Stages(const cmsPipeline* lut, cmsStage*& in, cmsStage* (&matrices)[2], cmsStage*& out)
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
    if (!Handled(inputFormat) || !Handled(outputFormat) ||
        (flags & (cmsFLAGS_GAMUTCHECK | cmsFLAGS_SOFTPROOFING | cmsFLAGS_NULLTRANSFORM)))
        return false;
    cmsStage *in = nullptr, *out = nullptr, *matrices[2];
    return Stages(lut, in, matrices, out);
}

// The chain's tables; null when the stages do not give them.
Chain* MakeChain(const cmsPipeline* lut)
{
    cmsStage *in = nullptr, *out = nullptr, *matrices[2];
    if (!Stages(lut, in, matrices, out))
        return nullptr;
    const auto* inCurves = static_cast<const _cmsStageToneCurvesData*>(cmsStageData(in));
    const auto* outCurves = static_cast<const _cmsStageToneCurvesData*>(cmsStageData(out));
    if (!inCurves || !outCurves || inCurves->nCurves != 3 || outCurves->nCurves != 3)
        return nullptr;
    auto* chain = new (std::nothrow) Chain;
    if (!chain)
        return nullptr;
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < kEntries; ++k)
        {
            const float x = float(k) / float(kEntries - 1);
            chain->input[c][k] = cmsEvalToneCurveFloat(inCurves->TheCurves[c], x);
            const float y = std::clamp(cmsEvalToneCurveFloat(outCurves->TheCurves[c], x * x), 0.0f, 1.0f);
            chain->output[c][k] = cmsUInt16Number(y * 65535.0f + 0.5f);
        }
    // The matrices joined: out = M2 (M1 x + o1) + o2.
    double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, o[3] = {0, 0, 0};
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
        std::memcpy(m, joined, sizeof m);
        std::memcpy(o, shifted, sizeof o);
    }
    for (int i = 0; i < 9; ++i)
        chain->matrix[i] = float(m[i]);
    for (int i = 0; i < 3; ++i)
        chain->offset[i] = float(o[i]);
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
    return table[int(Root(v) * float(kEntries - 1) + 0.5f)];
}

void Run(struct _cmstransform_struct* transform, const void* inputBuffer, void* outputBuffer,
         cmsUInt32Number pixelsPerLine, cmsUInt32Number lineCount, const cmsStride* stride)
{
    const auto* chain = static_cast<const Chain*>(_cmsGetTransformUserData(transform));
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

void FreeChain(cmsContext, void* data)
{
    delete static_cast<Chain*>(data);
}

// The optimisation: the chains handled here stay as they are (the engine
// would otherwise sample them into a grid before the transform sees them).
cmsBool Keep(cmsPipeline** lut, cmsUInt32Number, cmsUInt32Number* inputFormat, cmsUInt32Number* outputFormat,
             cmsUInt32Number* flags)
{
    return Claimed(*lut, *inputFormat, *outputFormat, *flags);
}

cmsBool Factory(_cmsTransform2Fn* run, void** userData, _cmsFreeUserDataFn* freeData, cmsPipeline** lut,
                cmsUInt32Number* inputFormat, cmsUInt32Number* outputFormat, cmsUInt32Number* flags)
{
    if (!Claimed(*lut, *inputFormat, *outputFormat, *flags))
        return FALSE;
    Chain* chain = MakeChain(*lut);
    if (!chain)
        return FALSE;
    *run = Run;
    *userData = chain;
    *freeData = FreeChain;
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
