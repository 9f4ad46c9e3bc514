#include "Common/imaging/BackgroundDecoder.h"

#include "Common/imaging/FilterParams.h"
#include "Common/imaging/Image.h"
#include "Common/imaging/Resample.h"
#include "ImagingSupport.h"
#include "Platform/win32/KernelObject.h"
#include "Platform/win32/Threads.h"
#include "Platform/win32/Waitable.h"
#include "Platform/windows/Message.h"

#include <atomic>

namespace
{
std::atomic<void (*)()> stopHook{nullptr};

// What the worker needs; freed by the worker when it ends.
struct WorkerArgs
{
    CMyImageDecoder::Queue* queue;
    HANDLE work, quit, idle, ended;
};

void DropRequest(CMyImageDecoder::DecodeRequest& r)
{
    delete r.image;
    r.image = nullptr;
    if (r.releaseCookie && r.cookie)
        r.releaseCookie(r.cookie);
    r.cookie = nullptr;
}

// A result whose window never took it: released as a dropped request.
void DeleteUndelivered(void* object)
{
    auto* r = static_cast<CMyImageDecoder::DecodeResult*>(object);
    delete r->image;
    if (r->releaseCookie && r->cookie)
        r->releaseCookie(r->cookie);
    delete r;
}

CDIBPtr DecodeOne(const CMyImageDecoder::DecodeRequest& r)
{
    if (!r.image)
        return CDIBPtr();
    ImageLoadOptions o;
    o.maxWidth = r.width;
    o.maxHeight = r.height;
    o.bitsPerPixel = r.depth;
    o.ditherMode = r.option;
    o.gamma = r.gamma;
    o.topDown = false;
    o.fastScaling = false;
    o.forcePalette = true;
    o.allPages = false;
    o.renderMetafile = true;
    o.decoderFlag4 = false;
    o.maxPixels = 0;
    o.supersample = true;
    o.mode = 1;
    o.noHostFit = true;
    o.progress = nullptr;
    o.progressContext = nullptr;
    o.keepDeep = false;
    o.undevelopedDecode = false;
    o.decoderFlag8 = false;
    o.acceptDecoderSize = false;
    r.image->Load(o);
    CDIBPtr picture = r.image->GetPageDIB(-1);
    r.image->Unload(false); // the picture handle keeps its own pixels
    if (picture.IsNull())
        return picture;
    if (picture->GetWidth() > r.width || picture->GetHeight() > r.height)
    {
        const SIZE target = CMyImageDecoder::TargetSize(picture->GetWidth(), picture->GetHeight(), r.width, r.height);
        CResample resample;
        CResampleParams params;
        params.newWidth = target.cx;
        params.newHeight = target.cy;
        params.kernelKind = static_cast<int>(RescaleFilter::Lanczos3);
        params.progress = nullptr;
        params.progressData = nullptr;
        CDIBPtr scaled = resample.Run(picture, params);
        if (!scaled.IsNull())
            picture = scaled;
    }
    return picture;
}

unsigned Worker(void* argument)
{
    WorkerArgs* a = static_cast<WorkerArgs*>(argument);
    ResetEvent(a->ended);
    SetEvent(a->idle);
    const HANDLE waits[2] = {a->work, a->quit};
    bool quit = false;
    while (!quit)
    {
        const DWORD w = WaitForMultipleObjects(2, waits, FALSE, INFINITE);
        if (w != WAIT_OBJECT_0)
            break;
        ResetEvent(a->work);
        for (;;)
        {
            EnterCriticalSection(&a->queue->lock);
            const bool empty = a->queue->requests.empty();
            LeaveCriticalSection(&a->queue->lock);
            if (empty)
            {
                SetEvent(a->idle);
                break;
            }
            if (WaitForSingleObject(a->quit, 0) == WAIT_OBJECT_0)
            {
                quit = true;
                break;
            }
            ResetEvent(a->idle);
            EnterCriticalSection(&a->queue->lock);
            CMyImageDecoder::DecodeRequest r = a->queue->requests.front();
            a->queue->requests.pop_front();
            LeaveCriticalSection(&a->queue->lock);
            auto result = new CMyImageDecoder::DecodeResult;
            result->picture = DecodeOne(r);
            result->image = r.image;
            result->cookie = r.cookie;
            result->releaseCookie = r.releaseCookie;
            // A window that is gone (now or before it takes the message) makes
            // the layer release the result through DeleteUndelivered.
            win::PostMessageWithPayload(r.window, WM_MYIMAGEDECODED, 0, result, DeleteUndelivered);
            PulseEvent(a->idle);
        }
    }
    SetEvent(a->ended);
    SetEvent(a->idle);
    CloseHandle(a->quit);
    CloseHandle(a->work);
    CloseHandle(a->idle);
    delete a;
    return 0;
}
} // namespace

SIZE CMyImageDecoder::TargetSize(int w, int h, int boxWidth, int boxHeight)
{
    if (w <= boxWidth && h <= boxHeight)
        return SIZE{w, h};
    SIZE target{boxWidth, boxHeight};
    if (w > h)
    {
        const int v = MulDiv(boxWidth, h, w);
        if (v != -1)
            target.cy = v;
    }
    else if (h > w)
    {
        const int v = MulDiv(boxHeight, w, h);
        if (v != -1)
            target.cx = v;
    }
    return target;
}

CMyImageDecoder::CMyImageDecoder()
{
    workEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    quitEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    idleEvent = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    endedEvent = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    queue = new Queue;
    InitializeCriticalSection(&queue->lock);
    // The worker resets the ended event itself; it is reset here too so that
    // a destructor running before the worker starts still waits for it.
    ResetEvent(endedEvent);
    auto* args = new WorkerArgs{queue, workEvent, quitEvent, idleEvent, endedEvent};
    const std::uintptr_t thread = _beginthreadex(nullptr, 0, Worker, args, 0, nullptr);
    if (thread)
    {
        SetThreadPriority(reinterpret_cast<HANDLE>(thread), THREAD_PRIORITY_NORMAL);
        CloseHandle(reinterpret_cast<HANDLE>(thread));
    }
    else
    {
        delete args;
        SetEvent(endedEvent);
    }
}

void CMyImageDecoder::SetStopHookForTests(void (*hook)())
{
    stopHook = hook;
}

CMyImageDecoder::~CMyImageDecoder()
{
    // The stop request comes first: the worker tests it before every request,
    // so it ends after the request in hand. (Waiting for the idle event that
    // the worker pulses after each request could miss the pulse and let the
    // next queued request run.)
    SetEvent(quitEvent);
    if (void (*hook)() = stopHook.load())
        hook();
    WaitForSingleObject(endedEvent, INFINITE);
    CloseHandle(endedEvent);
    // Requests never decoded: neither decoded nor posted, but released.
    for (DecodeRequest& r : queue->requests)
        DropRequest(r);
    DeleteCriticalSection(&queue->lock);
    delete queue;
}

void CMyImageDecoder::Enqueue(const DecodeRequest& request)
{
    EnterCriticalSection(&queue->lock);
    queue->requests.push_front(request);
    LeaveCriticalSection(&queue->lock);
    SetEvent(workEvent);
}
