// The image view's painting, the preview drawn where the page is not decoded
// yet, progressive decoding on the decode thread, and the display filter.

#include "Common/imaging/Convolve.h"
#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/Draw.h"
#include "Common/imaging/Image.h"
#include "Common/imaging/ImageView.h"
#include "Common/imaging/Negative.h"
#include "Common/imaging/SurveyWindows.h"
#include "Common/imaging/UnsharpMask.h"
#include "Common/imaging/Vibrance.h"
#include "Common/foundation/Bitmaps.h"
#include "ImageViewState.h"
#include "Platform/win32/Sync.h"
#include "Platform/win32/Threads.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/SystemMetrics.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>

namespace
{
// Scales are fixed-point integers: the view's zoom divided by the scale the page was decoded at,
// times this number. A page decoded at 0.25 and shown at zoom 0.5 has the scale 20000, so one
// decoded pixel covers two view pixels.
constexpr int kScaleOne = 10000;        // the integer scale of 1:1
constexpr int kScaleSnap = 50;          // within 0.5 % of 1:1 paint draws a plain copy
constexpr int kRowScaleTolerance = 20;  // row invalidation widens rectangles beyond 0.2 %
constexpr int kEnlargeInterpolating = 30000; // above 300 % the resample level chooses
// In milliseconds. It bounds the wait, so a window that gets no paint messages slows the decode
// but cannot halt it.
constexpr DWORD kPaintWait = 30;        // the decode thread's wait for a repaint between slices
// In milliseconds, so StopWorker can block its caller for up to five minutes.
constexpr DWORD kFilterStopWait = 300000;
const int kSharpenKernel[9] = {0, -1, 0, -1, 8, -1, 0, -1, 0};
constexpr int kUnsharpAmount = 75, kUnsharpRadius = 3, kUnsharpThreshold = 10;
constexpr int kVibranceStrength = 50;

// A function-local static is built on first use, and the language makes that first use
// thread-safe, so the decode thread and the thread setting the hook can both get here first.
std::mutex& HookLock()
{
    static std::mutex lock;
    return lock;
}

// Read and written only with HookLock held.
ImageView::DecodeSliceHook& Hook()
{
    static ImageView::DecodeSliceHook hook;
    return hook;
}

// The hook is copied under the lock and called after it is released, so a slow hook does not block
// SetDecodeSliceHookForTests, and a hook may replace itself without deadlock.
void CallHook(HANDLE cancelEvent)
{
    ImageView::DecodeSliceHook hook;
    {
        std::lock_guard<std::mutex> g(HookLock());
        hook = Hook();
    }
    if (hook)
        hook(cancelEvent);
}

// View to decoded: start and end (exclusive) of a coordinate range.
long long ToDecodedStart(long long v, long long s)
{
    // Starts round down and ends round up, so a converted range covers at least what was asked. At
    // scale 15000, view pixels 4 to 5 become decoded pixels 40000 / 15000 = 2 to 64999 / 15000 =
    // 4. Division truncates towards zero, so the rounding down holds for coordinates that are not
    // negative.
    return v * kScaleOne / s;
}
long long ToDecodedEnd(long long v, long long s)
{
    return (v * kScaleOne + s - 1) / s;
}
long long ToViewStart(long long d, long long s)
{
    // The way back rounds outwards as well: at scale 15000, decoded 2 to 4 gives view 3 to 6,
    // which encloses the view pixels 4 to 5 they came from. The products are formed in 64 bits, as
    // a large coordinate times the scale would overflow an int.
    return d * s / kScaleOne;
}
long long ToViewEnd(long long d, long long s)
{
    return (d * s + kScaleOne - 1) / kScaleOne;
}

RECT ToView(const RECT& d, long long s)
{
    return RECT{static_cast<LONG>(ToViewStart(d.left, s)), static_cast<LONG>(ToViewStart(d.top, s)),
                static_cast<LONG>(ToViewEnd(d.right, s)), static_cast<LONG>(ToViewEnd(d.bottom, s))};
}

// The progress callback that BuildLoadOptions puts into the load options. It returns 0 once the
// record's cancel flag is set, which lets a cancel reach into a step that is still running instead
// of waiting for its end.
int32_t KeepDecoding(void* context, int32_t, int32_t)
{
    return static_cast<DecodeState*>(context)->cancel.load() ? 0 : 1;
}

// Where the results of a decode step go: straight to the window on the
// user-interface thread, posted from the decode thread.
class StepSink
{
public:
    virtual ~StepSink() = default;
    // Called by FinishStep with the image lock held, in decoded pixels.
    virtual void Rects(const RECT* rects, int count) = 0;
    virtual void Whole() = 0;
    virtual void Post(UINT message, WPARAM wParam) = 0;
    // Called only when the image is neither decoding nor decoded; false means the decode could not
    // begin.
    virtual bool Start() = 0;
};

// Used on the decode thread, which must not touch the window directly: everything travels as
// posted messages. Each posted repaint request also raises postedSincePaint, which Paint sets back
// to 0; while it is above 0 the decode thread pauses before its next slice.
class PostingSink : public StepSink
{
public:
    explicit PostingSink(DecodeState& s) : state(s) {}
    void Rects(const RECT* rects, int count) override
    {
        if (count <= 0)
            return;
        // The rectangles are copied to the heap because the caller's buffer is gone by the time
        // the window handles the message; OnRowsDecoded takes ownership of the copy.
        auto rows = std::make_unique<RowsDecoded>();
        rows->rects.assign(rects, rects + count);
        win::PostMessageWithPayload(state.window, kMsgRowsDecoded, 0, std::move(rows));
        ++state.postedSincePaint;
    }
    void Whole() override
    {
        // wParam 1 marks a request for the whole window and carries no payload.
        PostMessageW(state.window, kMsgRowsDecoded, 1, 0);
        ++state.postedSincePaint;
    }
    void Post(UINT message, WPARAM wParam) override
    {
        // The generation goes along in lParam, so a receiver can tell a message of this decode
        // from a late one of an earlier decode.
        PostMessageW(state.window, message, wParam, static_cast<LPARAM>(state.generation));
    }
    bool Start() override
    {
        // Uses the options that StartRenderThread built before the thread began; this thread does
        // not rebuild them, since they depend on the view's own fields.
        std::lock_guard<std::recursive_mutex> g(state.lock);
        if (!state.image->StartDecode(state.options))
            return false;
        PostMessageW(state.window, kMsgDecodeStarted, 0, 0);
        return true;
    }

private:
    DecodeState& state;
};

// The end of a decode step (both the stepwise and the timed kind).
bool FinishStep(DecodeState& state, Image& image, bool stepped, const RECT* rects, int count, bool invalidate,
                StepSink& sink)
{
    // Progress is posted for every step, failed ones included, and before the lock is taken.
    sink.Post(ImageView::kMsgDecodeProgress, 0);
    // On the user-interface thread the sink runs OnRowsDecoded right here, which locks the same
    // mutex again through DecodeScaleMean. This works only because the mutex is recursive.
    std::unique_lock<std::recursive_mutex> g(state.lock);
    // Rows of another page, as when all pages of an animation are decoded, must not invalidate the
    // page on show.
    if (invalidate && image.GetCurrentPage() == state.viewPage)
        sink.Rects(rects, count);
    if (image.IsComplete())
    {
        image.EndDecode(false);
        sink.Post(ImageView::kMsgDecodeEnded, 1);
    }
    // A good step returns true even when it completed the page. The decode thread notices
    // completion itself at the top of its loop.
    if (stepped)
    {
        const int page = image.GetCurrentPage();
        // An animation waiting for its next frame is woken by a posted timer message as soon as
        // that frame is ready: either the decoder is already past it (viewing page 2, decoding
        // page 4) or the page in work is fully decoded.
        if (state.animationWaiting && (page > state.viewPage + 1 || image.IsPageDecoded(page)))
            sink.Post(WM_TIMER, ImageView::kAnimationTimer);
        return true;
    }
    image.EndDecode(true);
    sink.Post(ImageView::kMsgDecodeEnded, 0);
    return false;
}

// The test and the start are separate steps, so the lock is released before sink.Start() takes it
// again.
bool NeedsStart(DecodeState& state, Image& image)
{
    std::lock_guard<std::recursive_mutex> g(state.lock);
    return !image.IsDecoding() && !image.IsPageDecoded(-1);
}

// A decode that cannot start has ended too (not complete): its window is
// told, as of a step that failed.
bool Started(DecodeState& state, Image& image, StepSink& sink)
{
    if (!NeedsStart(state, image) || sink.Start())
        return true;
    sink.Post(ImageView::kMsgDecodeEnded, 0);
    return false;
}

// Decodes one batch of rows. The lock is held only during DecodeStep itself, so a paint can get in
// between batches.
bool StepRows(DecodeState& state, Image& image, int rows, bool invalidate, StepSink& sink)
{
    if (!Started(state, image, sink))
        return false;
    // A negative count asks for as many rows as a step may have.
    if (rows < 0 || rows >= ImageView::kMaxRowsPerStep)
        rows = ImageView::kMaxRowsPerStep;
    // One rectangle per requested row is room enough; at least one is allocated so that data()
    // points at real storage even for 0 rows.
    std::vector<RECT> rects(static_cast<size_t>(std::max(rows, 1)));
    int count = 0;
    bool ok;
    {
        std::lock_guard<std::recursive_mutex> g(state.lock);
        ok = image.DecodeStep(rows, &count, rects.data());
    }
    return FinishStep(state, image, ok, rects.data(), count, invalidate, sink);
}

// Repeats small decode steps until the time budget is used up, the rectangle buffer is full, the
// page is complete, a step fails or the view cancels. The rectangles of all steps are gathered and
// reported once, through FinishStep.
bool StepTimed(DecodeState& state, Image& image, int budget, bool invalidate, StepSink& sink)
{
    if (!Started(state, image, sink))
        return false;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point started = Clock::now();
    std::vector<RECT> rects(ImageView::kMaxUpdatedRects);
    int count = 0;
    bool ok = true;
    for (;;)
    {
        // On a cancel ok is still true, so FinishStep treats the slice as a good one and does not
        // end the decode; the thread's loop then leaves on the cancel flag. The event is
        // auto-reset, so this poll consumes its signal.
        if (state.cancel || WaitForSingleObject(state.cancelEvent, 0) == WAIT_OBJECT_0)
            break;
        // The step is also held to the free places in the rectangle buffer, so the rectangles
        // appended at count cannot run past its end.
        const int rows = std::max(1, std::min(state.rowsPerStep.load(), ImageView::kMaxUpdatedRects - count));
        const Clock::time_point stepStart = Clock::now();
        int written = 0;
        {
            std::lock_guard<std::recursive_mutex> g(state.lock);
            ok = image.DecodeStep(rows, &written, rects.data() + count);
        }
        const long long micro =
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - stepStart).count();
        count += std::max(written, 0);
        // Steps sized to take about the step target.
        const int target = state.stepTarget;
        // Scales the row count by target time over measured time; the target is in milliseconds,
        // the measurement in microseconds. 8 rows that took 4000 µs with a target of 10 ms give 8
        // * 10 * 1000 / 4000 = 20 rows. A step too quick to measure doubles the count instead of
        // dividing by zero.
        const long long next = micro == 0 ? 2LL * rows : static_cast<long long>(rows) * target * 1000 / micro;
        // Kept in the record, so the next slice goes on with the learned size instead of starting
        // small again.
        state.rowsPerStep = static_cast<int>(std::clamp<long long>(next, 1, ImageView::kMaxRowsPerStep));
        if (!ok || count >= ImageView::kMaxUpdatedRects)
            break;
        const long long spent =
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - started).count();
        bool complete;
        {
            std::lock_guard<std::recursive_mutex> g(state.lock);
            complete = image.IsComplete();
        }
        // The time is rounded to the nearest millisecond: with a budget of 10, 9499 µs goes on and
        // 9500 µs stops. The test comes after the step, so even a budget of 0 decodes something.
        if ((spent + 500) / 1000 >= budget || complete)
            break;
    }
    return FinishStep(state, image, ok, rects.data(), count, invalidate, sink);
}

// The decode thread: timed slices (or steps of a number of rows) until the
// page is complete, a step fails or the view cancels.
unsigned DecodeThread(void* argument)
{
    // The argument is a heap-allocated shared pointer made for this thread. Copying it gives the
    // thread its own share of the record, which therefore outlives the view's share if the view
    // gives up waiting.
    std::shared_ptr<DecodeState> state(*static_cast<std::shared_ptr<DecodeState>*>(argument));
    delete static_cast<std::shared_ptr<DecodeState>*>(argument);
    Image* image = nullptr;
    int fullHeight = 0, width = 0;
    {
        std::lock_guard<std::recursive_mutex> g(state->lock);
        image = state->image;
        if (image)
        {
            width = image->GetWidth(state->viewPage);
            fullHeight = image->GetOriginalHeight(state->viewPage);
        }
    }
    // Every way out goes through here. Clearing decoding and looking at deleteImageAtEnd happen
    // under one lock, the same that HandImageToThread holds while it marks the image. So either
    // the mark is seen here and the image deleted, or the view sees that decoding has ended and
    // keeps the image. The image must not be used after this call.
    auto finish = [&] {
        std::lock_guard<std::recursive_mutex> g(state->lock);
        state->decoding = 0;
        if (state->deleteImageAtEnd)
        {
            delete state->image;
            state->image = nullptr;
        }
    };
    if (!image || width == 0)
    {
        finish();
        return 0;
    }
    // Timed decoding begins with a single row and lets StepTimed grow the number. Whole-page
    // decoding asks for the full height, which StepRows still cuts to its maximum. Other values
    // stay the fixed row count that StartRenderThread stored.
    const int mode = state->rowsMode;
    if (mode == ImageView::kRowsTimed)
        state->rowsPerStep = 1;
    else if (mode == ImageView::kRowsWholePage)
        state->rowsPerStep = std::max(1, fullHeight);
    bool complete;
    {
        std::lock_guard<std::recursive_mutex> g(state->lock);
        complete = image->IsComplete();
        if (complete)
            image->EndDecode(false);
    }
    PostingSink sink(*state);
    if (complete)
        sink.Post(ImageView::kMsgDecodeEnded, 0);
    else if (!state->cancel)
    {
        // The first slice has a budget of its own; every later one uses laterSlice, read anew each
        // time so that a change takes effect during the decode.
        int budget = state->firstSlice;
        for (;;)
        {
            {
                std::lock_guard<std::recursive_mutex> g(state->lock);
                if (image->IsComplete())
                    break;
            }
            // Gives the window a chance to show the rows already posted before more are decoded.
            // Without this the thread could take the image lock again and again and fill the queue
            // ahead of the painting. With nothing outstanding there is no wait.
            if (state->postedSincePaint > 0)
            {
                const HANDLE events[2] = {state->paintEvent, state->cancelEvent};
                // This wait may consume the auto-reset cancel event. The stop is not lost, because
                // StopRenderThread sets the cancel flag before the event and the loop reads the
                // flag.
                WaitForMultipleObjects(2, events, FALSE, kPaintWait);
            }
            if (mode == ImageView::kRowsTimed)
            {
                if (!StepTimed(*state, *image, budget, true, sink))
                {
                    // After a failed slice the whole window is repainted, not just the rows of
                    // that slice.
                    sink.Whole();
                    break;
                }
                budget = state->laterSlice;
            }
            else if (!StepRows(*state, *image, state->rowsPerStep, true, sink))
                break;
            CallHook(state->cancelEvent);
            if (state->cancel)
                break;
        }
    }
    {
        std::lock_guard<std::recursive_mutex> g(state->lock);
        // Runs on every way out of the loop and must come before finish(), which may delete the
        // image.
        image->EndDecode(true);
    }
    finish();
    return 0;
}

// The user-interface thread's own steps: rectangles straight to the window.
class DirectSink : public StepSink
{
public:
    DirectSink(ImageView& v, unsigned decodeGeneration, std::function<void(const RECT*, int)> rects,
               std::function<bool()> start)
        : view(v), generation(decodeGeneration), rectsTo(std::move(rects)), startWith(std::move(start))
    {
    }
    // The call is made at once on the user-interface thread, with no message in between and no
    // count of outstanding repaints.
    void Rects(const RECT* rects, int count) override { rectsTo(rects, count); }
    void Whole() override { InvalidateRect(view.GetWindow(), nullptr, FALSE); }
    void Post(UINT message, WPARAM wParam) override
    {
        PostMessageW(view.GetWindow(), message, wParam, static_cast<LPARAM>(generation));
    }
    // Goes to StartProgressiveDecode, which rebuilds the load options and also sets up zoom and
    // scrolling, work the decode thread leaves to the window.
    bool Start() override { return startWith(); }

private:
    ImageView& view;
    unsigned generation; // the decode the steps belong to
    std::function<void(const RECT*, int)> rectsTo;
    std::function<bool()> startWith;
};

// ---- the display filter's worker --------------------------------------------------------------------------------

unsigned FilterWorker(void* argument)
{
    // As in DecodeThread, the worker holds its own share of the record, so it can finish after the
    // filter has moved on to a new one.
    std::shared_ptr<CDisplayFilter::Shared> shared(*static_cast<std::shared_ptr<CDisplayFilter::Shared>*>(argument));
    delete static_cast<std::shared_ptr<CDisplayFilter::Shared>*>(argument);
    // Other pixel formats are not filtered: the record ends up finished without a result, and the
    // plain picture stays on screen.
    if (!shared->source.IsNull() && shared->source->GetPixelFormat() == PF_RGB24)
    {
        // The effects call this as they go; it turns 0 when StopWorker clears goOn, which is how a
        // long run is cut short.
        auto goOn = [](void* data, int, int) { return static_cast<CDisplayFilter::Shared*>(data)->goOn.load(); };
        CDIBPtr result;
        switch (shared->effect)
        {
        case ImageView::kEffectSharpen: {
            CConvolveParams p;
            std::memcpy(p.inlineKernel, kSharpenKernel, sizeof kSharpenKernel);
            p.kernelSize = 3;
            p.divisor = 1;
            p.offset = 0;
            p.copyEdges = 1;
            p.progress = goOn;
            p.progressData = shared.get();
            result = CConvolve().Run(shared->source, p);
            break;
        }
        case ImageView::kEffectNegative: {
            CNegativeParams p;
            p.progress = goOn;
            p.progressData = shared.get();
            result = CNegative().Run(shared->source, p);
            break;
        }
        case ImageView::kEffectUnsharpMask: {
            CUnsharpMaskParams p;
            p.amount = kUnsharpAmount;
            p.radius = kUnsharpRadius;
            p.threshold = kUnsharpThreshold;
            p.progress = goOn;
            p.progressData = shared.get();
            result = CUnsharpMask().Run(shared->source, p);
            break;
        }
        case ImageView::kEffectVibrance: {
            // One table of zeros serves for saturation, hue and lightness, so only the vibrance
            // strength differs from zero. It is static, so it stays valid however long the run
            // takes.
            static const std::vector<int> zeros(256, 0);
            CVibranceParams p;
            p.vibranceStrength = kVibranceStrength;
            p.saturationTable = p.hueTable = p.lightnessTable = zeros.data();
            p.tableLength = 256;
            p.progress = goOn;
            p.progressData = shared.get();
            result = CVibrance().Run(shared->source, p);
            break;
        }
        default: break;
        }
        // A result is dropped if the worker was told to stop meanwhile.
        if (!result.IsNull() && shared->goOn)
        {
            // The order matters: the result is stored before finished is set, because
            // FinishedResult hands it out as soon as finished is non-zero. The redraw is posted
            // last, so the paint it causes finds the result.
            shared->result = result;
            shared->finished = 1;
            PostMessageW(shared->window, ImageView::kMsgRedrawNow, 0, 0);
        }
    }
    // The input is let go at once, while the record with the result may be kept for many repaints.
    // finished is also set when there is no result, so StopWorker knows the run is over.
    shared->source.Release();
    shared->finished = 1;
    return 0;
}
} // namespace

// ---- DecodeState -------------------------------------------------------------------------------------------------

DecodeState::DecodeState()
{
    // Both events are auto-reset. The paint event starts signalled, so the first wait of the
    // decode thread returns at once; the cancel event starts clear.
    paintEvent = CreateEventW(nullptr, FALSE, TRUE, nullptr);
    cancelEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
}

// Closing the handle does not end a thread. The decode thread holds a share of the record, so this
// destructor may also run on that thread when it drops the last one.
DecodeState::~DecodeState()
{
    if (thread)
        CloseHandle(thread);
    CloseHandle(paintEvent);
    CloseHandle(cancelEvent);
}

// ---- CDisplayFilter ---------------------------------------------------------------------------------------------

CDisplayFilter::~CDisplayFilter()
{
    StopWorker();
}

// Stops the worker and waits for it, but keeps shared, so a finished result can still be drawn
// afterwards. Without a worker it does nothing.
void CDisplayFilter::StopWorker()
{
    if (!worker)
        return;
    if (shared && !shared->finished)
    {
        shared->goOn = 0;
        // A worker that does not stop keeps its own record and ends on its own.
        WaitForSingleObject(worker, kFilterStopWait);
    }
    else
        WaitForSingleObject(worker, kFilterStopWait);
    CloseHandle(worker);
    worker = nullptr;
}

// Clearing the remembered rectangles matters as much as stopping the worker: Request would
// otherwise take the next paint of the same area as already served and start nothing.
void CDisplayFilter::StopAndClear()
{
    StopWorker();
    shared.reset();
    lastDestination = lastSource = RECT{0, 0, 0, 0};
    lastSourceWidth = lastSourceHeight = 0;
}

// Null while the worker runs, and also when it has finished without a result.
CDIBPtr CDisplayFilter::FinishedResult() const
{
    if (!shared || !shared->finished)
        return CDIBPtr();
    return shared->result;
}

// Called from Paint after the unfiltered picture has been drawn. It starts a worker and returns;
// the filtered picture appears with the redraw that the worker posts when done.
void CDisplayFilter::Request(const CDIBPtr& picture, const RECT& destination, const RECT& source, int sourceWidth,
                             int sourceHeight, int atDisplaySize_)
{
    if (!on)
        return;
    // A run is recognised by its geometry alone. Neither the picture nor the effect is compared,
    // so a change of either needs StopAndClear first, for example through Refresh.
    if (EqualRect(&destination, &lastDestination) && EqualRect(&source, &lastSource) &&
        sourceWidth == lastSourceWidth && sourceHeight == lastSourceHeight)
    {
        if (!FinishedResult().IsNull())
            PostMessageW(window, ImageView::kMsgRedrawNow, 0, 0);
        return;
    }
    if (picture.IsNull())
        return;
    // The old worker is stopped through its own record before shared is replaced. The new run gets
    // a fresh record, so a worker that outlasted the wait cannot write its result into it.
    StopWorker();
    shared = std::make_shared<Shared>();
    shared->source = picture;
    shared->window = window;
    shared->effect = effect;
    auto* argument = new std::shared_ptr<Shared>(shared);
    worker = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, FilterWorker, argument, 0, nullptr));
    // If no thread could be made, the argument is still owned here and must be freed. The
    // remembered geometry is left as it was, so the same request tries again at the next paint.
    if (!worker)
    {
        delete argument;
        shared.reset();
        return;
    }
    // Counts started workers, not finished ones.
    ++runs;
    atDisplaySize = atDisplaySize_;
    lastDestination = destination;
    lastSource = source;
    lastSourceWidth = sourceWidth;
    lastSourceHeight = sourceHeight;
}

// ---- the image lock ----------------------------------------------------------------------------------------------

ImageView::ImageLock::ImageLock(const ImageView* view) : state(view ? view->decode : nullptr)
{
    // The lock keeps its own share of the record. If StopRenderThread gives the view a new record
    // meanwhile, the destructor still unlocks the mutex that was locked here.
    if (state)
        state->lock.lock();
}

ImageView::ImageLock::~ImageLock()
{
    if (state)
        state->lock.unlock();
}

// ---- scales ------------------------------------------------------------------------------------------------------

double ImageView::DecodeScaleX()
{
    // Without an image the scale counts as 1:1, which spares callers a division by zero.
    if (!image)
        return 1.0;
    std::lock_guard<std::recursive_mutex> g(decode->lock);
    return image->GetDecodedScaleX(currentPage);
}

double ImageView::DecodeScaleMean()
{
    if (!image)
        return 1.0;
    std::lock_guard<std::recursive_mutex> g(decode->lock);
    return image->GetDecodedScale(currentPage);
}

// ---- progressive decoding -------------------------------------------------------------------------------------------

void ImageView::BuildLoadOptions()
{
    // Fills the options of the current decode record from the view's settings. It must run while
    // no decode thread uses the record; StartRenderThread calls it before creating the thread.
    ImageLoadOptions& o = decode->options;
    o = ImageLoadOptions{};
    const int fullW = FullWidth(), fullH = FullHeight();
    // The size limit comes from the first rule that applies: a one-time full-size decode, then an
    // explicitly set zoom, then the fit size. With a zoom of 0.25 a page of 3000 by 2000 is
    // limited to 750 by 500; adding 0.5 rounds to the nearest pixel.
    if (fullSizeDecodeOnce)
    {
        o.maxWidth = fullW;
        o.maxHeight = fullH;
    }
    else if (zoomSetExplicitly)
    {
        o.maxWidth = static_cast<int>(fullW * zoom + 0.5);
        o.maxHeight = static_cast<int>(fullH * zoom + 0.5);
    }
    else
    {
        o.maxWidth = fitWidth;
        o.maxHeight = fitHeight;
    }
    const int screen = GetScreenBitDepth();
    // Without useScreenDepth the result has 24 bits and no dithering. With it, the screen's depth
    // is taken if it is known, and dithering applies only to 8-bit and 16-bit screens.
    o.bitsPerPixel = useScreenDepth && screen > 0 ? screen : 24;
    o.ditherMode = !useScreenDepth ? 0 : screen == 8 ? dither8 : screen == 16 ? dither16 : 0;
    o.gamma = 1.0;
    o.topDown = !bottomUpRows;
    o.fastScaling = fastScaling != 0;
    o.forcePalette = forcePalette_ != 0;
    o.allPages = animate && image && image->GetPageCount() > 1;
    o.renderMetafile = false;
    o.decoderFlag4 = false;
    o.maxPixels = 0;
    o.supersample = true;
    o.mode = developSecond ? 6 : (decodeMode4 || developKind || developFirst) ? 4 : 1;
    o.noHostFit = true;
    o.progress = KeepDecoding;
    // A plain pointer to the record. When the view abandons a decode, these options still point to
    // the old record, whose cancel flag stays set, and not to the new one.
    o.progressContext = decode.get();
    o.keepDeep = false;
    o.undevelopedDecode = false;
    o.decoderFlag8 = false;
    o.acceptDecoderSize = image && image->IsRawImage();
    o.alphaMatte = alphaMatte;
}

bool ImageView::StartProgressiveDecode(bool invalidate, bool start)
{
    if (!image)
        return false;
    // With start false the decode is taken as already started, and only the view's side is brought
    // up to date: the first-step mark, repaint, animation, zoom and scroll range.
    if (start)
    {
        decode->cancel = 0;
        BuildLoadOptions();
        // Holds for one decode only, so it is cleared as soon as the options have taken it in.
        fullSizeDecodeOnce = 0;
        std::lock_guard<std::recursive_mutex> g(decode->lock);
        if (!image->StartDecode(decode->options))
            return false;
    }
    // Makes InvalidateDecodedRect work out the row direction anew from the first rectangle of this
    // decode.
    firstDecodeStep = 1;
    if (invalidate && (image->GetPageInfoFlags(currentPage) & IPF_SCALABLE))
        InvalidateRect(viewWindow, nullptr, FALSE);
    if (animate)
        StartAnimation();
    // When the page is fitted, the zoom follows from the scale the decoder settled on, which is
    // known only once the decode has started. The scroll range depends on the zoom and so comes
    // after it.
    if (!zoomSetExplicitly)
        zoom = DecodeScaleMean();
    UpdateScrollRange();
    return true;
}

bool ImageView::DecodeRows(int rows, bool invalidate)
{
    if (!image)
        return false;
    // Both callbacks stay on this thread. The rectangles are wrapped like a posted payload, and
    // OnRowsDecoded frees them, so direct and posted rows take the same path.
    DirectSink sink(
        *this, decode->generation,
        [this](const RECT* r, int n) { OnRowsDecoded(0, reinterpret_cast<LPARAM>(new RowsDecoded{{r, r + n}})); },
        [this] { return StartProgressiveDecode(true, true); });
    return StepRows(*decode, *image, rows, invalidate, sink);
}

bool ImageView::DecodeTimed(int milliseconds, bool invalidate)
{
    if (!image)
        return false;
    DirectSink sink(
        *this, decode->generation,
        [this](const RECT* r, int n) { OnRowsDecoded(0, reinterpret_cast<LPARAM>(new RowsDecoded{{r, r + n}})); },
        [this] { return StartProgressiveDecode(true, true); });
    // The budget is in milliseconds and is a lower bound: the step that crosses it is still
    // finished.
    return StepTimed(*decode, *image, milliseconds, invalidate, sink);
}

// Turns a rectangle of freshly decoded rows into window coordinates and invalidates it. A scale
// that is zero or negative counts as 1, and a zoom so small that the integer scale becomes 0
// invalidates nothing.
void ImageView::InvalidateDecodedRect(const RECT& decoded, double scale)
{
    const long long s = static_cast<long long>(zoom / (scale > 0 ? scale : 1.0) * kScaleOne + 0.5);
    if (s <= 0)
        return;
    RECT r = decoded;
    if (firstDecodeStep)
    {
        // Decided once per decode: -1 if the first rectangle touches the top of the page, so rows
        // arrive downwards, otherwise 1.
        scrollDirection = r.top != 0 ? 1 : -1;
        firstDecodeStep = 0;
    }
    if (std::llabs(s - kScaleOne) > kRowScaleTolerance)
    {
        // Scalers read neighbouring rows: widen the rectangle towards the rows still to come.
        const int adjustments = s < kScaleOne ? 1 : resampleLevel == 0 ? 2 : resampleLevel == 1 ? 1 : 0;
        const int fullH = FullHeight();
        for (int i = 0; i < adjustments; ++i)
        {
            // Both edges move the same way, back towards the rows decoded earlier. With direction
            // -1 and one adjustment, rows 40 to 48 become 39 to 47; row 47 is then covered by the
            // next rectangle, which is moved likewise. The conditions hold the edges in place at
            // the top and bottom of the page.
            if (r.top > 0)
                r.top += scrollDirection;
            if (r.bottom < fullH - 1)
                r.bottom += scrollDirection;
        }
    }
    RECT v;
    v.left = static_cast<LONG>(ToViewStart(r.left, s));
    v.top = static_cast<LONG>(ToViewStart(r.top, s));
    if (s <= kScaleOne)
    {
        v.right = static_cast<LONG>(ToViewEnd(r.right, s));
        v.bottom = static_cast<LONG>(ToViewEnd(r.bottom, s));
    }
    else
    {
        // When enlarging, one more decoded pixel is included on the right and below, as
        // interpolation mixes in the neighbour. At scale 20000 a right edge of 10 gives 22 rather
        // than 20.
        v.right = static_cast<LONG>((r.right + 1LL) * s / kScaleOne);
        v.bottom = static_cast<LONG>((r.bottom + 1LL) * s / kScaleOne);
    }
    // Up to here the coordinates count from the page's corner; the scroll position turns them into
    // client coordinates.
    OffsetRect(&v, -scrollX, -scrollY);
    InvalidateRect(viewWindow, &v, FALSE);
}

LRESULT ImageView::OnRowsDecoded(WPARAM wParam, LPARAM lParam)
{
    // The payload is taken over before any early return, so it is freed even if the image has gone
    // since the message was posted.
    std::unique_ptr<RowsDecoded> rows = win::TakePayload<RowsDecoded>(lParam);
    if (wParam == 1)
    {
        InvalidateRect(viewWindow, nullptr, FALSE);
        return 0;
    }
    if (!rows || !image)
        return 0;
    // Read once for the whole batch, since each call takes the image lock.
    const double scale = DecodeScaleMean();
    for (const RECT& r : rows->rects)
        InvalidateDecodedRect(r, scale);
    return 0;
}

void ImageView::StartRenderThread(int priority, int rows)
{
    DecodeState& s = *decode;
    // One decode at a time: while a thread is still decoding the call does nothing, whatever
    // priority or row count is asked for.
    if (s.decoding || !image)
        return;
    if (s.thread)
    {
        // The last thread has ended (decoding is clear): collect it.
        WaitForSingleObject(s.thread, kStopWait);
        CloseHandle(s.thread);
        s.thread = nullptr;
    }
    BuildLoadOptions();
    {
        std::lock_guard<std::recursive_mutex> g(s.lock);
        s.image = image;
        s.deleteImageAtEnd = false;
    }
    s.window = viewWindow;
    // The page on show at the start. The thread reports rows only while the decoder is on this
    // page.
    s.viewPage = currentPage;
    s.generation = ++decodeThreads;
    // Set before the thread exists. A very short decode could otherwise clear the flag before it
    // was set here, and the view would seem to be decoding for good.
    s.decoding = 1;
    s.cancel = 0;
    // A signal left over from an earlier stop would end the new decode in its first slice. The
    // paint event is set for the opposite reason: the first wait should not hold anything up.
    ResetEvent(s.cancelEvent);
    SetEvent(s.paintEvent);
    s.rowsMode = rows;
    s.rowsPerStep = rows;
    auto* argument = new std::shared_ptr<DecodeState>(decode);
    s.thread = reinterpret_cast<HANDLE>(
        _beginthreadex(nullptr, 0, DecodeThread, argument, priority ? CREATE_SUSPENDED : 0, nullptr));
    // The thread did not take over the argument, so it is deleted here, and decoding is cleared so
    // that a later call can try again.
    if (!s.thread)
    {
        delete argument;
        s.decoding = 0;
        return;
    }
    // The thread was created suspended in this case, so the priority holds from its first
    // instruction.
    if (priority)
    {
        SetThreadPriority(s.thread, priority);
        ResumeThread(s.thread);
    }
}

void ImageView::StopRenderThread()
{
    // A sent message, not a posted one: the call returns only after the survey window has handled
    // it.
    if (surveyWindow)
        SendMessageW(surveyWindow, kSurveyStopResampling, 0, 0);
    DecodeState& s = *decode;
    if (!s.thread)
        return;
    // The flag first, then the event: a thread woken by the event must find the flag set.
    s.cancel = 1;
    SetEvent(s.cancelEvent);
    if (WaitForSingleObject(s.thread, kStopWait) == WAIT_TIMEOUT)
    {
        MessageBeep(MB_ICONINFORMATION);
        // The thread keeps its record (and the image, which it deletes if the
        // view gives it up); the view goes on with a record of its own.
        auto fresh = std::make_shared<DecodeState>();
        // Only the time settings move to the new record. The image, the thread and the cancel flag
        // stay with the old one.
        fresh->firstSlice = s.firstSlice.load();
        fresh->laterSlice = s.laterSlice.load();
        fresh->stepTarget = s.stepTarget.load();
        // Kept so that HandImageToThread can later find which abandoned thread still uses an
        // image.
        abandonedDecodes.push_back(decode);
        decode = fresh;
        return;
    }
    s.decoding = 0;
    CloseHandle(s.thread);
    s.thread = nullptr;
}

// To be asked before an image is deleted. True means an abandoned thread is still decoding it and
// will delete it when it ends, so the caller must let go of it; false leaves the image with the
// caller.
bool ImageView::HandImageToThread(Image* old)
{
    for (auto it = abandonedDecodes.begin(); it != abandonedDecodes.end();)
    {
        std::lock_guard<std::recursive_mutex> g((*it)->lock);
        if (!(*it)->decoding)
        {
            it = abandonedDecodes.erase(it);
            continue;
        }
        if ((*it)->image == old)
        {
            (*it)->deleteImageAtEnd = true;
            return true;
        }
        ++it;
    }
    return false;
}

bool ImageView::IsDecoding() const
{
    return decode->decoding != 0;
}

void ImageView::SetDecodeSliceHookForTests(DecodeSliceHook hook)
{
    std::lock_guard<std::mutex> g(HookLock());
    Hook() = std::move(hook);
}

// ---- the preview ------------------------------------------------------------------------------------------------

void ImageView::SetPreview(const CDIBPtr& picture, int mode)
{
    // The old preview goes first, so a picture that is turned down below leaves the view without a
    // preview instead of with the previous one.
    preview.Release();
    previewMode = mode;
    if (picture.IsNull() || picture->GetBitCount() != 24)
        return;
    if (image && image->UsesDevelopSize())
    {
        // A preview of another shape would be stretched over the page. A page of 3000 by 2000 has
        // the ratio 1.5, a picture of 160 by 120 has 1.33; the difference of 0.17 is over 0.1, so
        // it is refused. An unknown page height gives 0 and refuses ordinary pictures too.
        const double pageRatio = FullHeight() > 0 ? double(FullWidth()) / FullHeight() : 0.0;
        const double ratio = double(picture->GetWidth()) / picture->GetHeight();
        if (std::abs(ratio - pageRatio) > 0.1)
            return;
    }
    preview = picture;
}

// Draws the preview over the part of the paint rectangle that is not decoded yet. Paint has
// already clipped the decoded area out of the device context; narrowing the rectangle here only
// saves work.
void ImageView::PaintPreview(HDC hdc, const RECT& paint, const RECT& decodedArea, SIZE decodedSize)
{
    const int W = decodedSize.cx, H = decodedSize.cy;
    if (preview.IsNull() || W == 0 || H == 0)
        return;
    const RECT areaView = [&] {
        const long long s = static_cast<long long>(zoom / (DecodeScaleX() > 0 ? DecodeScaleX() : 1.0) * kScaleOne + 0.5);
        RECT v = ToView(decodedArea, std::max<long long>(s, 1));
        OffsetRect(&v, -scrollX, -scrollY);
        return v;
    }();
    RECT r = paint;
    const bool fullWidth = decodedArea.left <= 0 && decodedArea.right >= W;
    const bool fullHeight = decodedArea.top <= 0 && decodedArea.bottom >= H;
    if (fullWidth && fullHeight)
        return;
    // Rows are decoded as a band across the full width. If the band does not touch the top, the
    // page is being filled from below and the preview goes above the band, otherwise below it. The
    // next branch does the same for columns.
    if (fullWidth)
    {
        if (decodedArea.top != 0)
            r.bottom = std::min(r.bottom, areaView.top);
        else
            r.top = std::max(r.top, areaView.bottom);
    }
    else if (fullHeight)
    {
        if (decodedArea.left != 0)
            r.right = std::min(r.right, areaView.left);
        else
            r.left = std::max(r.left, areaView.right);
    }
    if (r.left >= r.right || r.top >= r.bottom)
        return;
    HBITMAP bitmap = preview->CreateHBITMAP();
    if (!bitmap)
        return;
    const int pw = preview->GetWidth(), ph = preview->GetHeight();
    // The preview stands for the whole page: map through the page's full size.
    const int fw = std::max(FullWidth(), 1), fh = std::max(FullHeight(), 1);
    RECT src;
    // View to full page to preview. With a page 4000 wide, a preview 400 wide, zoom 0.5, scroll
    // 100 and a left edge of 50, the page position is 150 / 0.5 = 300 and the preview pixel is 300
    // * 400 / 4000 = 30.
    src.left = std::max(static_cast<int>(std::trunc((scrollX + r.left) / zoom)) * pw / fw, 0);
    src.top = std::max(static_cast<int>(std::trunc((scrollY + r.top) / zoom)) * ph / fh, 0);
    src.right = std::min(static_cast<int>(std::ceil(std::trunc((scrollX + r.right) / zoom + 0.9) * pw / fw)), pw);
    src.bottom = std::min(static_cast<int>(std::ceil(std::trunc((scrollY + r.bottom) / zoom + 0.9) * ph / fh)), ph);
    RECT dst;
    // The target is computed back from whole preview pixels, not taken from the paint rectangle,
    // so each preview pixel lands in the same place whichever part is repainted. Pixel 30 from
    // above gives 30 * 4000 / 400 * 0.5 - 100 = 50. The target may reach past the paint rectangle;
    // the clip region cuts it off.
    dst.left = static_cast<LONG>(std::trunc(double(src.left) * fw / pw * zoom)) - scrollX;
    dst.top = static_cast<LONG>(std::trunc(double(src.top) * fh / ph * zoom)) - scrollY;
    dst.right = static_cast<LONG>(std::trunc(double(src.right) * fw / pw * zoom + 0.9)) - scrollX;
    dst.bottom = static_cast<LONG>(std::trunc(double(src.bottom) * fh / ph * zoom + 0.9)) - scrollY;
    const int sw = src.right - src.left, sh = src.bottom - src.top;
    const int dw = dst.right - dst.left, dh = dst.bottom - dst.top;
    bool drawn = false;
    if (sw > 0 && sh > 0 && dw > 0 && dh > 0)
    {
        // Neither axis may shrink here, and neither may grow in the other branch. If one grows
        // while the other shrinks nothing is drawn, and the background fills the place.
        if (dw >= sw && dh >= sh)
        {
            drawn = true;
            switch (previewMode)
            {
            case 0:
                // Only without a gamma correction is the preview shown in its own size in the
                // middle of the window; otherwise this mode is drawn like mode 2.
                if (gamma_ == 1.0)
                {
                    RECT client;
                    GetClientRect(viewWindow, &client);
                    IP_DrawDIB(preview, hdc,
                               RECT{(client.right - pw) / 2, (client.bottom - ph) / 2, (client.right - pw) / 2 + pw,
                                    (client.bottom - ph) / 2 + ph});
                    break;
                }
                [[fallthrough]];
            case 2:
                IP_DrawDIBBilinear(hdc, dst.left, dst.top, dw, dh, src.left, src.top, sw, sh, TRUE, bitmap, nullptr);
                break;
            case 1:
                IP_DrawDIBReplicate(hdc, dst.left, dst.top, dw, dh, src.left, src.top, sw, sh, TRUE, bitmap, 0, 0,
                                    kWarningsOffLow, kWarningsOffHigh, nullptr);
                break;
            case 3:
                // The picture is moved left by an amount that grows with the enlargement: a target
                // 1600 wide and a preview 400 wide give 2000 / -800 = -2 pixels in integer
                // division.
                IP_DrawDIBBicubic(hdc, dst.left + (dw + pw) / (-2 * pw), dst.top, dw, dh, src.left, src.top, sw + 1, sh,
                                  TRUE, bitmap, nullptr);
                break;
            default: drawn = false; break;
            }
        }
        else if (dw <= sw && dh <= sh)
        {
            drawn = true;
            IP_DrawDIBReduce(hdc, dst.left, dst.top, dw, dh, src.left, src.top, sw, sh, TRUE, bitmap, 0, 0,
                             kWarningsOffLow, kWarningsOffHigh, nullptr, nullptr);
        }
    }
    // Takes the preview out of the clip region, because Paint erases the background right after
    // this and would otherwise cover it.
    if (drawn)
        ExcludeClipRect(hdc, dst.left, dst.top, dst.right, dst.bottom);
    DeleteObject(bitmap);
}

// ---- paint ------------------------------------------------------------------------------------------------------

LRESULT ImageView::OnPaintMessage()
{
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(viewWindow, &ps);
    RECT client;
    GetClientRect(viewWindow, &client);
    // True if any edge of the client area lies outside the rectangle to paint.
    const bool partial = ps.rcPaint.left > client.left || ps.rcPaint.top > client.top ||
                         ps.rcPaint.right < client.right || ps.rcPaint.bottom < client.bottom;
    // The filter is suspended for a partial paint, as its worker runs for one geometry and a small
    // strip would replace the run for the whole window. Afterwards it is switched on again and a
    // timer is set; setting the same timer again restarts it, so a series of partial paints, as in
    // scrolling, pushes it back.
    const bool filterOn = IsDisplayFilterOn();
    if (partial && filterOn)
        displayFilterActive = 0;
    Paint(ps, hdc);
    EndPaint(viewWindow, &ps);
    if (partial && filterOn)
    {
        displayFilterActive = 1;
        SetTimer(viewWindow, kDisplayFilterTimer, kDisplayFilterPeriod, nullptr);
    }
    return 0;
}

void ImageView::Paint(const PAINTSTRUCT& ps, HDC hdc)
{
    if (!paintingEnabled)
        return;
    // Held for the whole paint, so the decode thread can neither write rows nor delete its image
    // while they are being drawn.
    std::unique_lock<std::recursive_mutex> guard(decode->lock);
    if (image)
        image->MakePageDisplayDIB(currentPage);
    CDIBPtr page = image ? image->GetPageDIB(currentPage) : CDIBPtr();
    HBITMAP bitmap = page.IsNull() ? nullptr : page->GetBitmapHandle();
    // Done before any drawing and even if there is nothing to draw, so the decode thread is not
    // left waiting. Once woken, it still has to wait for the image lock until this paint is over.
    decode->postedSincePaint = 0;
    SetEvent(decode->paintEvent);
    const RECT& paint = ps.rcPaint;
    if (!bitmap && !(image && !preview.IsNull()))
    {
        EraseBackground(hdc, paint);
        return;
    }
    const SIZE decodedSize = page.IsNull() ? SIZE{0, 0} : SIZE{page->GetWidth(), page->GetHeight()};
    const double scaleX = image ? image->GetDecodedScaleX(currentPage) : 1.0;
    // Example: zoom 0.5 over a decoded scale of 0.4985 gives 10030, which is within 50 of 10000
    // and becomes 1:1, so the page is copied without resampling. The lower limit of 1 below
    // protects the divisions in ToDecodedStart and ToDecodedEnd.
    long long s = static_cast<long long>(zoom / (scaleX > 0 ? scaleX : 1.0) * kScaleOne + 0.5);
    if (std::llabs(s - kScaleOne) <= kScaleSnap)
        s = kScaleOne;
    s = std::max<long long>(s, 1);
    const bool complete = image && image->IsPageDecoded(currentPage);
    // The whole page counts as decoded when it is complete or when the decoder is busy with
    // another page; otherwise only the rectangle the image reports as updated does.
    RECT decodedArea = (complete || (image && image->GetCurrentPage() != currentPage))
                           ? RECT{0, 0, decodedSize.cx, decodedSize.cy}
                           : (image ? image->GetUpdateRect() : RECT{0, 0, 0, 0});
    if (!complete && image && !image->IsDecoding() && image->GetCurrentPage() == currentPage)
        decodedArea = image->IsPageDecoded(currentPage) ? RECT{0, 0, decodedSize.cx, decodedSize.cy} : decodedArea;
    RECT areaView = ToView(decodedArea, s);
    OffsetRect(&areaView, -scrollX, -scrollY);

    // The paint rectangle in decoded pixels, within what is decoded (pixels
    // still being written are never read).
    RECT src{static_cast<LONG>(ToDecodedStart(paint.left + scrollX, s)), static_cast<LONG>(ToDecodedStart(paint.top + scrollY, s)),
             static_cast<LONG>(ToDecodedEnd(paint.right + scrollX, s)), static_cast<LONG>(ToDecodedEnd(paint.bottom + scrollY, s))};
    // Scrolling and rounding can carry the rectangle past the picture's edges, so it is cut to the
    // picture and then to the decoded area. With nothing in common it comes out empty, and only
    // the preview and background are drawn.
    src.left = std::max<LONG>(src.left, 0);
    src.top = std::max<LONG>(src.top, 0);
    src.right = std::min<LONG>(src.right, decodedSize.cx);
    src.bottom = std::min<LONG>(src.bottom, decodedSize.cy);
    IntersectRect(&src, &src, &decodedArea);
    // Computed back from whole decoded pixels, so a partial repaint scales on the same grid as a
    // full one and leaves no seams. It may therefore be slightly larger than the paint rectangle.
    RECT dst = ToView(src, s);
    OffsetRect(&dst, -scrollX, -scrollY);

    HRGN clip = CreateRectRgnIndirect(&paint);
    HRGN area = CreateRectRgnIndirect(&areaView);
    const bool section = bitmap != nullptr;
    if (section && !IsRectEmpty(&src))
    {
        HDC memory = CreateCompatibleDC(hdc);
        HGDIOBJ old = SelectObject(memory, bitmap);
        // Keeps the rounded-out target from spilling over the part where the preview belongs.
        SelectClipRgn(hdc, area);
        const int srcW = src.right - src.left, srcH = src.bottom - src.top;
        const int dstW = dst.right - dst.left, dstH = dst.bottom - dst.top;
        const bool filterApplies = displayFilter->on && displayFilterActive && !displayFilter->FinishedResult().IsNull();
        // Once DrawFiltered returns true the decoded area is settled for this paint, and no new
        // filter run is requested either.
        if (!(filterApplies && DrawFiltered(hdc, memory, dst, src)))
        {
            // A plain copy needs equal sizes and nothing that alters colours; otherwise even a 1:1
            // picture goes through one of the drawing routines.
            const bool plain = srcW == dstW && srcH == dstH && !colourManagedPaint && !exposureWarning1 &&
                               !exposureWarning2 && gamma_ == 1.0;
            const GammaTable* table = gamma_ != 1.0 ? colourTable.get() : nullptr;
            const bool warnings = exposureWarning1 || exposureWarning2;
            // False only for an image whose decode has stopped short of the end. The replicating
            // call up to 300 % and the reducing call are then left out.
            const bool drawNow = !image || image->IsDecoding() || image->IsComplete();
            int lines = 0;
            BYTE* kept = nullptr;
            enum class Drawn { Copy, Enlarged, Reduced } how;
            if (plain)
            {
                how = Drawn::Copy;
                BitBlt(hdc, dst.left, dst.top, dstW, dstH, memory, src.left, src.top, SRCCOPY);
            }
            else if ((dstW > srcW && dstH >= srcH) || (dstH > srcH && dstW >= srcW))
            {
                how = Drawn::Enlarged;
                // Above 300 % the resample level picks bicubic, bilinear or replicated pixels. Up
                // to 300 % it is bilinear, unless level 2 is set. Exposure warnings force the
                // replicating routine at any enlargement, because the bicubic and bilinear calls
                // take no warning arguments.
                if (s > kEnlargeInterpolating && !warnings && resampleLevel == 0)
                    IP_DrawDIBBicubic(hdc, dst.left, dst.top, dstW, dstH, src.left, src.top, srcW, srcH, bottomUpRows,
                                      bitmap, table);
                else if (s > kEnlargeInterpolating && !warnings && resampleLevel == 1)
                    IP_DrawDIBBilinear(hdc, dst.left, dst.top, dstW, dstH, src.left, src.top, srcW, srcH, bottomUpRows,
                                       bitmap, table);
                else if (s > kEnlargeInterpolating && !warnings)
                    IP_DrawDIBReplicate(hdc, dst.left, dst.top, dstW, dstH, src.left, src.top, srcW, srcH, bottomUpRows,
                                        bitmap, 0, 0, shadowThreshold, highlightThreshold, table);
                else if (resampleLevel == 2 || warnings)
                {
                    if (drawNow)
                        IP_DrawDIBReplicate(hdc, dst.left, dst.top, dstW, dstH, src.left, src.top, srcW, srcH,
                                            bottomUpRows, bitmap, exposureWarning1, exposureWarning2, shadowThreshold,
                                            highlightThreshold, table);
                }
                else
                    IP_DrawDIBBilinear(hdc, dst.left, dst.top, dstW, dstH, src.left, src.top, srcW, srcH, bottomUpRows,
                                       bitmap, table);
            }
            else
            {
                // Reached for reductions, and also for equal sizes that could not be copied
                // plainly, for example 100 by 100 pixels with a gamma correction.
                how = Drawn::Reduced;
                if (drawNow)
                    lines = IP_DrawDIBReduce(hdc, dst.left, dst.top, dstW, dstH, src.left, src.top, srcW, srcH,
                                             bottomUpRows, bitmap, exposureWarning1, exposureWarning2, shadowThreshold,
                                             highlightThreshold, table, &kept);
            }
            filterFramePending = 0;
            // A new filter run is requested only for a complete page shown smaller than full size,
            // the same zoom condition under which DrawFiltered draws.
            if (displayFilter->on && displayFilterActive && zoom < 1.0 && complete)
            {
                // Copied or enlarged, the decoded page itself is filtered. Reduced, the rows just
                // produced for the screen are filtered instead, so the effect works on the pixels
                // that are seen.
                if (how != Drawn::Reduced)
                    RequestFilter(page, dst, src, srcW, srcH, 0);
                else if (kept && lines == dstH && decodedArea.left == 0 && decodedArea.top == 0 &&
                         decodedArea.right == decodedSize.cx && decodedArea.bottom == decodedSize.cy)
                {
                    CDIBFactoryLock factory;
                    CDIBPtr rows = factory->GetDIB(dstW, dstH, 24, 0, nullptr, nullptr, FALSE);
                    if (!rows.IsNull())
                    {
                        // The kept rows run from the top; the picture stores its rows from the bottom.
                        const size_t stride = (static_cast<size_t>(dstW) * 3 + 3) & ~size_t(3);
                        // Rows are padded to a multiple of 4 bytes: at a width of 101 pixels, 303
                        // bytes of colour sit in a stride of 304. Only the colour bytes are
                        // copied.
                        for (int y = 0; y < dstH; ++y)
                            std::memcpy(rows->GetScanLine(dstH - 1 - y), kept + stride * y, static_cast<size_t>(dstW) * 3);
                        // The flag records that the picture is smaller than the decoded page.
                        // DrawFiltered then copies the whole result instead of cutting the source
                        // rectangle out of it.
                        RequestFilter(rows, dst, src, srcW, srcH,
                                      dstW < decodedSize.cx || dstH < decodedSize.cy ? 1 : 0);
                    }
                }
            }
            // The reducing routine hands over this buffer and it is freed here; in the other cases
            // it is still null, which delete[] accepts.
            delete[] kept;
        }
        // The page's bitmap is selected out before the memory context is deleted; it belongs to
        // the page and is not deleted here.
        SelectObject(memory, old);
        DeleteDC(memory);
        SelectClipRgn(hdc, nullptr);
    }
    // The preview, then the background, where the page is not drawn.
    CombineRgn(clip, clip, area, RGN_DIFF);
    if (section || !preview.IsNull())
    {
        // The clip region is now the paint rectangle without the decoded area. The preview comes
        // first and removes itself from that region, so the background reaches only what is left.
        SelectClipRgn(hdc, clip);
        PaintPreview(hdc, paint, decodedArea, decodedSize);
        EraseBackground(hdc, paint);
        SelectClipRgn(hdc, nullptr);
    }
    DeleteObject(clip);
    DeleteObject(area);
    // The frame being drawn, else the selection's; a repaint leaves the tracking rectangle as it was.
    const RECT tracking = trackingRect;
    // While a frame is being dragged it is compared edge by edge, so a rectangle drawn up or to
    // the left still shows; IsRectEmpty would call that one empty.
    if (frameHidden)
        ;
    else if (selecting && tracking.left != tracking.right && tracking.top != tracking.bottom)
        DrawSelectionFrame(hdc, tracking);
    else if (!selecting && !IsRectEmpty(&selection))
        DrawSelectionFrame(hdc, GetSelectionRect(0));
    trackingRect = tracking;
}

// ---- the display filter -----------------------------------------------------------------------------------------

void ImageView::RequestFilter(const CDIBPtr& picture, const RECT& destination, const RECT& source, int sourceWidth,
                              int sourceHeight, int atDisplaySize)
{
    displayFilter->Request(picture, destination, source, sourceWidth, sourceHeight, atDisplaySize);
}

// True tells Paint not to draw the unfiltered page. The second device context is not needed, as
// the result brings its own bitmap.
bool ImageView::DrawFiltered(HDC hdc, HDC, const RECT& destination, const RECT& source)
{
    // The filtered picture was drawn by the previous paint and is still on screen. This paint
    // leaves it there, clears the mark and sets the timer to fire as soon as possible.
    if (filterFramePending)
    {
        filterFramePending = 0;
        SetTimer(viewWindow, kDisplayFilterTimer, 0, nullptr);
        return true;
    }
    KillTimer(viewWindow, kDisplayFilterTimer);
    if (zoom >= 1.0)
        return false;
    CDIBPtr result = displayFilter->FinishedResult();
    HBITMAP converted = result.IsNull() ? nullptr : result->CreateHBITMAP();
    if (converted)
    {
        const bool whole = displayFilter->atDisplaySize != 0;
        // A result at display size is copied from its corner in full; one at decoded size is cut
        // to the source rectangle.
        const int x = whole ? 0 : source.left, y = whole ? 0 : source.top;
        const int w = whole ? result->GetWidth() : source.right - source.left;
        const int h = whole ? result->GetHeight() : source.bottom - source.top;
        // The source row is counted from the bottom of the picture in this call, so the top-based
        // y is turned round: with a height of 600, y 100 and h 200 it is 600 - 100 - 200 = 300.
        if (colourManagedPaint)
            SetDIBitsToDevice(hdc, destination.left, destination.top, static_cast<DWORD>(w), static_cast<DWORD>(h), x,
                              result->GetHeight() - y - h, 0, static_cast<UINT>(result->GetHeight()),
                              result->GetBits(), reinterpret_cast<const BITMAPINFO*>(result->GetInfoHeader()),
                              DIB_RGB_COLORS);
        else
        {
            HDC memory = CreateCompatibleDC(hdc);
            HGDIOBJ old = SelectObject(memory, converted);
            BitBlt(hdc, destination.left, destination.top, w, h, memory, x, y, SRCCOPY);
            SelectObject(memory, old);
            DeleteDC(memory);
        }
        DeleteObject(converted);
        // Makes the next paint skip the drawing once. Paint clears it again whenever it draws the
        // unfiltered page.
        filterFramePending = 1;
    }
    return true;
}

void ImageView::StopDisplayFilter()
{
    // The check allows a call when no display filter exists.
    if (displayFilter)
        displayFilter->StopAndClear();
}

void ImageView::EnableDisplayFilter(bool on)
{
    // Switching on only sets the flag; the first worker starts with the next paint that requests
    // one. Switching off waits for a running worker and drops its result.
    displayFilter->on = on ? 1 : 0;
    if (!on)
        displayFilter->StopAndClear();
    displayFilter->window = viewWindow;
}

bool ImageView::IsDisplayFilterOn() const
{
    return displayFilter && displayFilter->on != 0;
}

void ImageView::Refresh()
{
    // Forgetting the last run lets the repaint request a new one even for the same geometry, so a
    // changed effect becomes visible. The redraw takes place before this returns.
    if (IsDisplayFilterOn())
        displayFilter->StopAndClear();
    filterFramePending = 0;
    RedrawWindow(viewWindow, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void ImageView::SetDisplayFilterEffect(int effect)
{
    // Only stored here and copied into the record when the next worker starts. A result already on
    // screen stays until Refresh or a change of geometry.
    displayFilter->effect = effect;
}

int ImageView::GetDisplayFilterRuns() const
{
    return displayFilter ? displayFilter->runs : 0;
}
