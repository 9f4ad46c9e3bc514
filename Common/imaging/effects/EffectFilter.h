// The shape the edit-mode effects share (colour swap, sunspot, edges and
// contours, granite, sheet metal, mirror, bathroom window, pixel explosion,
// water, rain, wind, linear blur): a filter with no data of its own that
// takes 24-bit pictures (the base converts every other format first), runs
// as one band and hands its kernel the output and the input as header and
// pixels. Kernels whose rows (or lines) write pixels of their own share them
// among the kernel workers (ForEachIndex), giving the same bytes at any
// thread count; the seeded ones and rain draw in order on the calling thread.
//
// The frame: the input becomes the current source (the sub-filter caches
// read it), an output of the input's size, depth and palette comes from the
// factory, the kernel fills it, and a refused or cancelled kernel empties
// it. The kernel contract: missing pictures or an input that is not 24-bit
// are refused with the output untouched; after each row the record's
// progress callback gets (rows done - 1, rows) on the calling thread, a 0
// answer ending the kernel (rows not begun are left).
//
// Adding an effect: derive from CEffectFilterOf<its record>, give it its
// type code and name number, and write Compute:
//
//     class CMyEffect : public CEffectFilterOf<CMyEffectParams> {
//     public:
//         int GetNameID() override { return 8199; }
//     protected:
//         bool Compute(const EffectPicture& out, const EffectPicture& in, CMyEffectParams& p) override;
//     };
#pragma once

#include "Common/imaging/DIB.h"
#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/ImageFilter.h"
#include "Common/imaging/KernelThreads.h"
#include "Common/imaging/ReportedIndices.h"

#include <algorithm>

// One picture as a kernel sees it: the header and the pixel rows.
struct EffectPicture
{
    const BITMAPINFOHEADER* header = nullptr;
    BYTE* bits = nullptr;

    int Width() const { return header->biWidth; }
    int Height() const { return header->biHeight < 0 ? -header->biHeight : header->biHeight; }
    // Bytes from one stored row to the next, from this picture's own header.
    int Stride() const { return ((header->biWidth * header->biBitCount + 31) >> 3) & ~3; }
    BYTE* Row(int y) const { return bits + size_t(y) * size_t(Stride()); }
    BYTE* At(int x, int y) const { return Row(y) + size_t(x) * 3; }
};

// Holds a picture as the filter's current source for the length of a run.
class CEffectSourceScope
{
public:
    CEffectSourceScope(CDIBPtr& source, const CDIBPtr& input) : source_(source) { source_ = input; }
    ~CEffectSourceScope() { source_.Release(); }
    CEffectSourceScope(const CEffectSourceScope&) = delete;
    CEffectSourceScope& operator=(const CEffectSourceScope&) = delete;

private:
    CDIBPtr& source_;
};

namespace effects
{
// A picture of `like`'s size, depth and palette from the factory; empty when
// it cannot be had.
CDIBPtr NewPictureLike(const CDIBPtr& like);
inline EffectPicture View(const CDIBPtr& picture)
{
    return EffectPicture{picture->GetInfoHeader(), picture->GetBits()};
}
// Reports a finished row (or line): true to go on. No callback: always on.
inline bool ReportRow(const CFilterParams& params, int done, int total)
{
    return !params.progress || params.progress(params.progressData, done, total) != 0;
}
// A record's colour value (red in the low byte) as bytes blue, green, red.
struct Bgr
{
    BYTE b = 0, g = 0, r = 0;
};
inline Bgr FromColorValue(int colour)
{
    return Bgr{BYTE((colour >> 16) & 0xFF), BYTE((colour >> 8) & 0xFF), BYTE(colour & 0xFF)};
}
inline BYTE ClampByte(int v)
{
    return BYTE(v < 0 ? 0 : v > 255 ? 255 : v);
}
inline BYTE ClampByte(double v)
{
    return BYTE(v < 0 ? 0 : v > 255 ? 255 : int(v));
}
// Copies every row of one 24-bit picture into another of its size.
void CopyRows(const EffectPicture& to, const EffectPicture& from);

// The runners an effect's rows or lines share: the filter's thread count,
// no more than the kernel setting when one is made.
inline int RunnersOf(CImageFilter& filter)
{
    const int kernel = IP_GetKernelThreads();
    const int threads = filter.GetThreadCount();
    return std::max(1, kernel > 0 ? std::min(threads, kernel) : threads);
}

// Calls body(i) once for every i in [0, count), each index by one runner
// (the calling thread among them), in runs handed to whichever is free;
// bodies that write disjoint pixels give the same bytes at any count. The
// calling thread alone reports: (first + indices done - 1, total) after each
// of its indices, and once at the end when the other runners took them all;
// a 0 answer stops the indices not begun. False when stopped.
template <class Body>
bool ForEachIndex(int count, int runners, const CFilterParams& params, int first, int total, Body&& body)
{
    return IP_ForEachReportedIndex(
        count, runners, [&](int finished) { return ReportRow(params, first + finished - 1, total); },
        [&](int i) {
            body(i);
            return true;
        });
}
} // namespace effects

// The effects' base: the frame of RunBasic and the kernel contract over
// a record of the effect's own class (a record of another class is refused).
template <class Params>
class CEffectFilterOf : public CImageFilter
{
public:
    CDIBPtr RunBasic(const CDIBPtr& input, CFilterParams& params) override
    {
        CEffectSourceScope scope(source, input);
        CDIBPtr output = effects::NewPictureLike(input);
        if (output.IsNull())
            return output;
        if (!Kernel(output->GetInfoHeader(), output->GetBits(), input->GetInfoHeader(), input->GetBits(), params))
            output.Release();
        return output;
    }

    // The kernel on raw pictures: false, with the output untouched, for a
    // missing header or pixels, an input that is not 24-bit or a record of
    // another class; false as soon as the progress callback answers 0.
    bool Kernel(const BITMAPINFOHEADER* outHeader, BYTE* outBits, const BITMAPINFOHEADER* inHeader,
                const BYTE* inBits, CFilterParams& params)
    {
        auto* p = dynamic_cast<Params*>(&params);
        if (!p || !outHeader || !outBits || !inHeader || !inBits || inHeader->biBitCount != 24)
            return false;
        return Compute(EffectPicture{outHeader, outBits}, EffectPicture{inHeader, const_cast<BYTE*>(inBits)}, *p);
    }

    // Runs the effect with a record of its defaults.
    CDIBPtr RunWithDefaults(const CDIBPtr& input)
    {
        Params defaults;
        return Run(input, defaults);
    }

protected:
    virtual bool Compute(const EffectPicture& out, const EffectPicture& in, Params& p) = 0;
};
