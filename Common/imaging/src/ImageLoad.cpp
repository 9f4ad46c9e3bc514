// Synchronous and progressive loading of an Image's pages, and the size
// rules of loading.
#include "Common/imaging/DevelopStep.h"
#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/Image.h"
#include "Common/imaging/ImageDecoders.h"
#include "Common/imaging/PageDecoder.h"
#include "Common/imaging/Scale.h"
#include "ImagingSupport.h"
#include "Platform/win32/Time.h"
#include "Platform/win32/WideString.h"

#include <algorithm>
#include <cmath>
#include <cstring>

void FitSizeInto(int boxWidth, int boxHeight, int& width, int& height)
{
    if (boxWidth == 0)
        boxWidth = width;
    if (boxHeight == 0)
        boxHeight = height;
    if (width == 0 || height == 0)
        return;
    if (int64_t(height) * boxWidth < int64_t(width) * boxHeight)
    {
        if (boxWidth < width)
        {
            height = MulDiv(height, boxWidth, width);
            width = boxWidth;
        }
    }
    else if (boxHeight < height)
    {
        width = MulDiv(width, boxHeight, height);
        height = boxHeight;
    }
    width = std::max(1, width);
    height = std::max(1, height);
}

bool ScaleImageToFit(const CDIBPtr& source, int boxWidth, int boxHeight, int squareSize, bool square, CDIBPtr& result)
{
    if (source.IsNull() || source->GetWidth() <= 0 || source->GetHeight() <= 0)
        return false;
    if (square)
        boxWidth = boxHeight = squareSize;
    const float s = std::min(float(boxWidth) / float(source->GetWidth()), float(boxHeight) / float(source->GetHeight()));
    if (s > 1.0f)
    {
        CDIBFactoryLock factory;
        CDIBPtr copy = factory.IsValid() ? factory->DuplicateDIB(source) : CDIBPtr();
        if (copy.IsNull())
            return false;
        result = copy;
        return true;
    }
    const int w = std::max(1, int(float(source->GetWidth()) * s + 0.5f));
    const int h = std::max(1, int(float(source->GetHeight()) * s + 0.5f));
    CDIBPtr scaled = IP_ResampleDIB(source, w, h, 1, nullptr, nullptr);
    if (scaled.IsNull())
        return false;
    result = scaled;
    return true;
}

namespace
{
void TakeSizes(IImage::Page& page, const PageDecodeParams& params)
{
    const CDIBPtr& shown = !page.dib.IsNull() ? page.dib : page.deepDIB;
    if (!shown.IsNull())
    {
        page.decodedWidth = shown->GetWidth();
        page.decodedHeight = shown->GetHeight();
        page.decodedBitCount = shown->GetBitCount();
    }
    else
    {
        page.decodedWidth = params.targetWidth;
        page.decodedHeight = params.targetHeight;
        page.decodedBitCount = 24;
    }
}
} // namespace

void Image::BuildParams(const ImageLoadOptions& o, int page, bool progressive, PageDecodeParams& params)
{
    const IImage::Page& p = *pages[size_t(page)];
    int w = p.info.width, h = p.info.height;
    FitSizeInto(o.maxWidth, o.maxHeight, w, h);
    if (o.maxPixels > 0 && (p.flags & IPF_SCALABLE) && p.info.width > 0 && p.info.height > 0)
    {
        // A vector page is drawn at about the budget's pixel count, also larger.
        const double s = std::sqrt(double(o.maxPixels) / (double(p.info.width) * double(p.info.height)));
        w = int(std::floor(s * p.info.width));
        h = int(std::floor(s * p.info.height));
    }
    params.pageNumber = page;
    params.targetWidth = w;
    params.targetHeight = h;
    params.bitsPerPixel = o.bitsPerPixel;
    params.ditherMode = o.ditherMode;
    params.gamma = o.gamma;
    params.flags = 0;
    if (o.topDown)
        params.flags |= PDP_TOP_DOWN;
    if (o.forcePalette && o.bitsPerPixel == 8)
        params.flags |= PDP_FORCE_PALETTE;
    if (o.renderMetafile && !progressive)
        params.flags |= PDP_RENDER_METAFILE;
    if (o.fastScaling)
        params.flags |= PDP_FAST_SCALING;
    if (o.supersample)
        params.flags |= PDP_SUPERSAMPLE;
    if (o.decoderFlag4 && !progressive)
        params.flags |= PDP_DECODER_FLAG4;
    params.mode = o.mode;
    params.noHostFit = progressive ? false : o.noHostFit;
    params.progress = o.progress;
    params.progressContext = o.progressContext;
    params.keepDeep = progressive ? false : o.keepDeep;
    params.undevelopedDecode = o.undevelopedDecode;
    if (!o.undevelopedDecode && !developSettings.empty())
    {
        params.developText = developSettings.c_str();
        params.developLength = int(developSettings.size());
    }
    else
    {
        params.developText = nullptr;
        params.developLength = 0;
    }
    developedDecode = params.developText != nullptr;
    // A developed page whose settings move its frame is decoded large enough
    // for the developed target.
    params.inputWidth = params.inputHeight = 0;
    if (const DevelopStepRoutines step = IP_GetDevelopStep(); developedDecode && step.inputSize)
    {
        int iw = 0, ih = 0;
        // Against the file's own size: the decoder's, when the developed
        // size took its place in the page information.
        const bool reported = page == 0 && (reportedWidth > 0 || reportedHeight > 0);
        const int fullWidth = reported ? reportedWidth : p.info.width;
        const int fullHeight = reported ? reportedHeight : p.info.height;
        if (step.inputSize(params.developText, w, h, fullWidth, fullHeight, &iw, &ih) && iw > 0 && ih > 0)
        {
            params.inputWidth = iw;
            params.inputHeight = ih;
        }
    }
    ImageDecoderLookup* lookup = GetImageDecoderLookup();
    params.isRaw = lookup && decoder && lookup->IsRawDecoder(decoder);
    params.decoderFlag8 = o.decoderFlag8;
    params.acceptDecoderSize = o.acceptDecoderSize;
    params.alphaMatte = o.alphaMatte;
    if (progressive)
    {
        params.fullWidth = int(imageInfo.values[1]);
        params.fullHeight = int(imageInfo.values[2]);
    }
}

void Image::TakeUndeveloped(const PageDecodeParams& params)
{
    decoderNameSet = true;
    if (params.decoderName && params.decoderName[0])
        decoderName = params.decoderName;
    std::copy(params.cameraValues, params.cameraValues + 4, cameraValues);
    cameraValuesSet = true;
}

bool Image::Load(const ImageLoadOptions& o)
{
    if (session)
        return false;
    const int first = o.allPages ? 0 : currentPage;
    if (o.allPages)
        for (auto& p : pages)
            p->FreePixels();
    else
        FreePagePixels(-1);
    lastResult = 0;
    loadTime = 0;
    const DWORD started = GetTickCount();
    int r = OpenDecoder();
    if (r < 0)
    {
        lastResult = r;
        CloseDecoder();
        return false;
    }
    EnterCriticalSection(&lock);
    session = new PageDecoder(decoder, decoderHandle);
    LeaveCriticalSection(&lock);
    decodeMode = o.mode;
    for (int page = first;; ++page)
    {
        r = ReadPageInfoUpTo(page);
        if (r < 0)
        {
            // The first page to decode missing is a failure; a later one ends
            // an all-pages load after the last page, whatever code the
            // decoder gives for a page it does not have.
            if (page == first)
                lastResult = r;
            break;
        }
        PageDecodeParams params;
        BuildParams(o, page, false, params);
        lastResult = session->Decode(params, o.maxWidth, o.maxHeight);
        const PageDecodeParams& out = session->GetParams();
        IImage::Page& p = *pages[size_t(page)];
        // Only a page that decoded counts as complete.
        if (lastResult >= 0)
            p.flags |= IPF_COMPLETE;
        const unsigned rf = session->GetResultFlags();
        if (rf & IDP_RESULT_DECODER_FLAG2)
            p.flags |= IPF_DECODE_FLAG2;
        if (rf & IDP_RESULT_DECODER_FLAG4)
            p.flags |= IPF_DECODE_FLAG4;
        if (rf & IDP_RESULT_TURNED)
            p.flags |= IPF_TURNED;
        if (o.mode == 5)
        {
            for (int t = 0; t < 3; ++t)
                std::memcpy(rawRecord->texts[t], out.rawRecord.texts[t], sizeof rawRecord->texts[t]);
            rawRecord->h[2] = out.rawRecord.h[2];
            rawRecord->h[3] = out.rawRecord.h[3];
            rawRecord->h[5] = out.rawRecord.h[5];
            rawRecord->h[6] = out.rawRecord.h[6];
            rawRecord->wordK = out.rawRecord.wordK;
            for (int i = 0; i < 4; ++i)
                rawRecord->values[i] = out.cameraValues[i];
        }
        if (o.undevelopedDecode)
        {
            TakeUndeveloped(out);
            const int rows = std::clamp(out.rawRecord.g[2], 0, 4);
            for (int i = 0; i < rows; ++i)
            {
                std::copy(out.rawRecord.matrix[i], out.rawRecord.matrix[i] + 3, rawRecord->matrix[i]);
                for (int a = 0; a < 3; ++a)
                    rawRecord->arrays[a][i] = out.rawRecord.arrays[a][i];
            }
            std::copy(out.rawRecord.g, out.rawRecord.g + 7, rawRecord->g);
            rawRecord->scaleExponent = out.rawRecord.scaleExponent;
            rawRecord->orientation = out.rawRecord.orientation;
            std::copy(out.rawRecord.m, out.rawRecord.m + 6, rawRecord->m);
        }
        p.needsRotation = session->NeedsRotation();
        if (session->HasDeepResult())
            p.deepDIB = session->GetDeepDIB();
        else
            p.dib = session->GetDIB();
        p.palette = session->DetachPalette(true);
        if (p.palette)
            p.flags |= IPF_OWNS_PALETTE;
        p.metafile = session->DetachMetafile(true);
        if (p.metafile)
            p.flags |= IPF_OWNS_METAFILE | IPF_SCALABLE;
        TakeSizes(p, params);
        if (!(lastResult >= 0 && o.allPages && (imageInfo.flags & (IIF_FURTHER | IIF_MULTIPAGE))))
            break;
    }
    CloseDecoder();
    // Running out of pages ends an all-pages load normally.
    if (lastResult == -9 && o.allPages)
        lastResult = 0;
    loadTime = int(GetTickCount() - started);
    return lastResult == 0;
}

bool Image::StartDecode(const ImageLoadOptions& o)
{
    if (session)
        return false;
    auto options = std::make_unique<ImageLoadOptions>(o);
    decodeMode = o.mode;
    if (o.allPages)
        for (auto& p : pages)
            p->FreePixels();
    else
        FreePagePixels(-1);
    lastResult = 0;
    startTick = GetTickCount();
    loadTime = int(startTick);
    int r = OpenDecoder();
    if (r < 0)
    {
        lastResult = r;
        CloseDecoder();
        loadTime = 0;
        return false;
    }
    EnterCriticalSection(&lock);
    sessionOptions = std::move(options);
    session = new PageDecoder(decoder, decoderHandle);
    LeaveCriticalSection(&lock);
    const bool ok = BeginPage();
    if (!ok && session)
        EndDecode(true);
    return ok;
}

bool Image::BeginPage()
{
    if (!session || !sessionOptions)
        return false;
    const int r = ReadPageInfoUpTo(currentPage);
    if (r < 0)
    {
        if (currentPage == 0)
            lastResult = r;
        return false;
    }
    PageDecodeParams params;
    BuildParams(*sessionOptions, currentPage, true, params);
    lastResult = session->StartPage(params, sessionOptions->maxWidth, sessionOptions->maxHeight);
    if (sessionOptions->undevelopedDecode)
        TakeUndeveloped(session->GetParams());
    if (lastResult >= 0)
    {
        IImage::Page& p = *pages[size_t(currentPage)];
        p.dib = session->GetDIB();
        p.palette = session->DetachPalette(false);
        p.metafile = session->DetachMetafile(false);
        p.flags &= ~(IPF_OWNS_PALETTE | IPF_OWNS_METAFILE | IPF_COMPLETE);
        if (p.metafile)
            p.flags |= IPF_SCALABLE;
        const unsigned sf = session->GetStartFlags();
        if (sf & IDP_START_DECODER_FLAG2)
            p.flags |= IPF_DECODE_FLAG2;
        if (sf & IDP_START_DECODER_FLAG4)
            p.flags |= IPF_DECODE_FLAG4;
        if (sf & IDP_START_DECODER_FLAG8)
            p.flags |= IPF_TURNED;
        TakeSizes(p, session->GetParams());
        return true;
    }
    EndDecode(true);
    return false;
}

bool Image::DecodeStep(int bands, int* updatedCount, RECT* rects)
{
    if (!session)
    {
        lastResult = -2;
        return false;
    }
    lastResult = session->Step(bands, updatedCount, rects);
    if (session->GetProgress(false) < 10000)
        return lastResult == 0;
    IImage::Page* p = PageOrCurrent(-1);
    if (p)
    {
        p->dib = session->GetDIB();
        p->palette = session->DetachPalette(true);
        p->metafile = session->DetachMetafile(true);
        if (p->palette)
            p->flags |= IPF_OWNS_PALETTE;
        if (p->metafile)
            p->flags |= IPF_OWNS_METAFILE;
        p->flags |= IPF_COMPLETE;
        p->needsRotation = session->NeedsRotation();
    }
    if (!sessionOptions || !sessionOptions->allPages)
        return true;
    EnterCriticalSection(&lock);
    ++currentPage;
    LeaveCriticalSection(&lock);
    if (BeginPage())
        return true;
    // No further page: the page count shrinks to the pages that exist.
    EnterCriticalSection(&lock);
    --currentPage;
    if (int(pages.size()) > currentPage + 1)
        pages.resize(size_t(currentPage + 1));
    imageInfo.pageCount = int32_t(pages.size());
    LeaveCriticalSection(&lock);
    EndDecode(false);
    lastResult = 0;
    return true;
}

int Image::EndDecode(bool markIncomplete)
{
    if (!session)
        return -2;
    if (IImage::Page* p = PageOrCurrent(-1))
    {
        p->dib = session->GetDIB();
        p->palette = session->DetachPalette(true);
        p->metafile = session->DetachMetafile(true);
        if (p->palette)
            p->flags |= IPF_OWNS_PALETTE;
        if (p->metafile)
            p->flags |= IPF_OWNS_METAFILE;
        if (session->GetProgress(false) < 10000 && markIncomplete)
            p->flags &= ~IPF_COMPLETE;
        else
            p->flags |= IPF_COMPLETE;
        p->needsRotation = session->NeedsRotation();
    }
    const int elapsed = int(GetTickCount() - startTick);
    EnterCriticalSection(&lock);
    delete session;
    session = nullptr;
    sessionOptions.reset();
    loadTime = elapsed;
    LeaveCriticalSection(&lock);
    CloseDecoder();
    return 1;
}

bool Image::IsDecoding() const
{
    auto* guarded = const_cast<CRITICAL_SECTION*>(&lock);
    EnterCriticalSection(guarded);
    const bool decoding = session != nullptr;
    LeaveCriticalSection(guarded);
    return decoding;
}

int Image::GetProgress()
{
    EnterCriticalSection(&lock);
    int progress;
    if (session)
        progress = session->GetProgress(sessionOptions && sessionOptions->allPages);
    else
    {
        const IImage::Page* p = PageOrCurrent(-1);
        progress = p && (p->flags & IPF_COMPLETE) ? 10000 : 0;
    }
    LeaveCriticalSection(&lock);
    return progress;
}

bool Image::IsComplete()
{
    EnterCriticalSection(&lock);
    bool complete;
    if (sessionOptions && session && sessionOptions->allPages)
    {
        // Page records are read as the decode reaches them, so the last page
        // is the one the information counts; and a decoder that reports its
        // passes per page is done with the page only once its lines are.
        const int last = std::max(int(pages.size()), int(imageInfo.pageCount)) - 1;
        complete = session->GetProgress(true) == 10000 && session->GetProgress(false) == 10000 &&
                   currentPage >= last;
    }
    else if (sessionOptions && session)
        complete = session->GetProgress(false) == 10000;
    else
    {
        const IImage::Page* p = PageOrCurrent(-1);
        complete = p && (p->flags & IPF_COMPLETE);
    }
    LeaveCriticalSection(&lock);
    return complete;
}

RECT Image::GetUpdateRect()
{
    if (session)
        return session->GetUpdateRect();
    const IImage::Page* p = PageOrCurrent(-1);
    return p ? RECT{0, 0, p->decodedWidth, p->decodedHeight} : RECT{};
}
