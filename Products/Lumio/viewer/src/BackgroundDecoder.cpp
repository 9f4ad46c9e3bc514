// The viewer's background decoder.
#include "Products/Lumio/viewer/BackgroundDecoder.h"

#include "Common/imaging/Image.h"
#include "Common/imaging/ImageSource.h"
#include "Platform/win32/Sync.h"
#include "Platform/win32/Threads.h"
#include "Platform/windows/Window.h"

#include <atomic>
#include <mutex>
#include <string>

namespace viewer
{
namespace
{
// Decoder chunks a step: a stop is noticed within one.
constexpr int kBackgroundChunksPerStep = 8;
constexpr int kDecodeModeOne = 1, kDecodeModeTwo = 2;

std::u16string SourcePath(const Image* image)
{
    // Empty for no image, no source, or a source that is not a file. Start refuses an empty path,
    // and IsDecodingSameFile does not let two empty paths count as one file.
    ImageSource* source = image ? image->GetSource() : nullptr;
    int notAFile = 0;
    const WCHAR* name = source ? source->GetName(&notAFile) : nullptr;
    return name && !notAFile ? std::u16string(name) : std::u16string();
}

int WantedMode(UINT flags) { return (flags & kBackgroundMode2) ? kDecodeModeTwo : kDecodeModeOne; }
} // namespace

// What the worker and the decoder share.
struct BackgroundDecoder::Job
{
    mutable std::mutex mutex; // guards picture
    // Whoever deletes the picture clears this pointer first: the worker after a failed or
    // cancelled decode, Stop for a finished one, Start when no thread could be made.
    Image* picture = nullptr;
    ImageLoadOptions options;
    HWND window = nullptr;
    // Set only by a finished decode without kBackgroundGivenSize; while it is set, Start does
    // nothing.
    std::atomic<int> ready{0};
    std::atomic<int> goOn{0}; // the cancel token
    std::atomic<int> busy{0};
    UINT startFlags = 0;
    HANDLE cancel = nullptr; // set with go on 0: wakes a test hook
    std::function<void(HANDLE)> afterStep;
    ~Job()
    {
        if (cancel)
            CloseHandle(cancel);
    }
};

BackgroundDecoder::BackgroundDecoder(const BackgroundDecoderOptions& o) : options(o), job(std::make_shared<Job>())
{
    // Manual reset keeps the event signalled from Stop until the next Start, so a hook that begins
    // to wait after the cancel still returns at once.
    job->cancel = CreateEventW(nullptr, /*manualReset=*/TRUE, /*initialState=*/FALSE, nullptr);
}

BackgroundDecoder::~BackgroundDecoder() { Stop(); }

Image* BackgroundDecoder::GetImage() const
{
    std::lock_guard<std::mutex> hold(job->mutex);
    return job->picture;
}

void BackgroundDecoder::SetImage(Image* image)
{
    // Only the pointer is swapped. The picture held before is not deleted, so a caller must fetch
    // it with GetImage first or lose it.
    std::lock_guard<std::mutex> hold(job->mutex);
    job->picture = image;
}

void BackgroundDecoder::ClearReady()
{
    // Clearing goOn also cancels a worker still running, without waiting for it; that worker then
    // deletes its picture.
    job->ready = 0;
    job->goOn = 0;
}

bool BackgroundDecoder::IsReady() const { return job->ready != 0; }
bool BackgroundDecoder::IsBusy() const { return job->busy != 0; }

bool BackgroundDecoder::IsPictureDecoded() const
{
    Image* picture = GetImage();
    // Also true after a given-size decode, for which IsReady stays false.
    return picture && !IsBusy() && picture->IsPageDecoded(-1);
}

bool BackgroundDecoder::IsDecodingSameFile(const Image* image) const
{
    if (!IsBusy() || !image)
        return false;
    Image* picture = GetImage();
    if (picture == image)
        return true;
    const std::u16string path = SourcePath(picture);
    return !path.empty() && path == SourcePath(image);
}

void BackgroundDecoder::Start(UINT startFlags, Image* source, HWND window, int width, int height)
{
    if (!enabled || !source || IsReady())
        return;
    if (Image* picture = GetImage(); picture && !IsBusy() && picture->IsFullSizeDecoded(-1))
        return;
    // A source decoded whole serves as it is, but only in the wanted mode; in the other mode a new
    // decode is still started.
    if (source->IsFullSizeDecoded(-1) && source->GetDecodeMode() == WantedMode(startFlags))
        return;
    const std::u16string path = SourcePath(source);
    if (path.empty())
        return;
    flags = startFlags;
    // Joins the previous worker and deletes its picture, so the job can be refilled below without
    // a lock. The source must not be that picture, as it is read again afterwards.
    Stop();

    ImageLoadOptions& o = job->options;
    o = ImageLoadOptions{};
    if (startFlags & kBackgroundGivenSize)
    {
        o.maxWidth = width;
        o.maxHeight = height;
    }
    else
    {
        o.maxWidth = source->GetOriginalWidth(-1);
        o.maxHeight = source->GetOriginalHeight(-1);
    }
    // This also picks the worker's path: a deep decode is one Load call that Stop has to wait out,
    // a 24-bit one goes in steps that can be cancelled between.
    const bool deep = !(startFlags & kBackground24Bits);
    o.bitsPerPixel = deep ? 64 : 24;
    o.keepDeep = deep;
    o.ditherMode = 0;
    o.gamma = 1.0;
    o.mode = WantedMode(startFlags);
    o.decoderFlag8 = (startFlags & kBackgroundDecoderFlag8) != 0;
    o.acceptDecoderSize = (startFlags & kBackgroundAcceptSize) != 0;
    job->window = window;
    job->startFlags = startFlags;
    job->afterStep = options.afterStep;

    auto* picture = new Image(path.c_str(), source->GetCallerName());
    if ((startFlags & kBackgroundDevelopSettings) && source->GetDevelopSettings())
        picture->SetDevelopSettings(source->GetDevelopSettings());
    // The picture, the options and the flags must all be in place before CreateThread, because the
    // worker reads them as soon as it runs.
    SetImage(picture);
    ResetEvent(job->cancel);
    job->ready = 0;
    job->goOn = 1;
    job->busy = 1;
    // The worker holds its own reference to the job, dropped when it ends.
    auto* held = new std::shared_ptr<Job>(job);
    thread = CreateThread(nullptr, 0, &BackgroundDecoder::Worker, held, 0, nullptr);
    if (!thread)
    {
        // No worker exists to drop the reference or delete the picture, so both are undone here
        // and IsBusy turns false again.
        delete held;
        job->busy = 0;
        job->goOn = 0;
        SetImage(nullptr);
        delete picture;
    }
}

void BackgroundDecoder::Stop()
{
    if (thread)
    {
        // Cleared before the event is set, so a hook woken by the event returns into a loop that
        // already sees the cancel.
        job->goOn = 0;
        SetEvent(job->cancel);
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
        thread = nullptr;
    }
    // Only after the join, since the worker may have set it just before it ended.
    job->ready = 0;
    if (job->window)
    {
        // A worker that finished before the cancel may have posted its message already. Unread
        // ones are removed before the picture their lParam points to is deleted. PeekMessageW sees
        // only the calling thread's windows, so Stop belongs on the window's thread.
        MSG m;
        for (UINT message : {kBackgroundSizedReady, kBackgroundReady, kBackgroundPictureReady})
            while (PeekMessageW(&m, job->window, message, message, PM_REMOVE))
            {
            }
    }
    Image* picture = GetImage();
    SetImage(nullptr);
    if (picture)
    {
        picture->Unload(/*reset=*/true);
        delete picture;
    }
    job->window = nullptr;
    job->goOn = 0;
    job->busy = 0;
    job->startFlags = 0;
}

void BackgroundDecoder::Wait()
{
    // The handle, the picture and any posted message stay as they are; Stop still has to release
    // them.
    if (thread)
        WaitForSingleObject(thread, INFINITE);
}

DWORD BackgroundDecoder::Worker(LPVOID parameter)
{
    std::unique_ptr<std::shared_ptr<Job>> held(static_cast<std::shared_ptr<Job>*>(parameter));
    Job& j = **held;
    Image* picture = nullptr;
    {
        std::lock_guard<std::mutex> hold(j.mutex);
        picture = j.picture;
    }
    bool decoded = false;
    if (picture && picture->ReadInfo())
    {
        if (j.options.keepDeep)
        {
            // A deep decode is whole: the token is looked at before and after.
            decoded = j.goOn && picture->Load(j.options);
        }
        else if (picture->StartDecode(j.options))
        {
            while (j.goOn && !picture->IsComplete())
            {
                if (!picture->DecodeStep(kBackgroundChunksPerStep, nullptr, nullptr))
                    break;
                if (j.afterStep)
                    j.afterStep(j.cancel);
            }
            picture->EndDecode(/*markIncomplete=*/true);
            // The page's state decides, not the way the loop ended: a cancel, a failed step and
            // completion all arrive here.
            decoded = picture->IsPageDecoded(-1);
        }
    }
    // The token is tested again, so a decode cancelled in its last step is thrown away instead of
    // announced.
    if (decoded && j.goOn)
    {
        const UINT startFlags = j.startFlags;
        if (!(startFlags & kBackgroundGivenSize))
            j.ready = 1;
        const UINT message = (startFlags & kBackgroundGivenSize)     ? kBackgroundSizedReady
                             : (startFlags & kBackgroundPostPicture) ? kBackgroundPictureReady
                                                                     : kBackgroundReady;
        const LPARAM lParam = message == kBackgroundReady ? 0 : reinterpret_cast<LPARAM>(picture);
        // Idle before the message goes: its receiver finds the picture
        // decoded (IsPictureDecoded) and may start the next decode at once.
        const HWND window = j.window;
        j.busy = 0;
        if (window)
            PostMessageW(window, message, 0, lParam);
        return 1;
    }
    else
    {
        {
            std::lock_guard<std::mutex> hold(j.mutex);
            // Cleared under the lock before the delete, and only if the job still holds this
            // picture, so GetImage does not hand out a deleted one afterwards.
            if (j.picture == picture)
                j.picture = nullptr;
        }
        if (picture)
        {
            picture->Unload(/*reset=*/true);
            delete picture;
        }
    }
    j.busy = 0;
    return decoded ? 1 : 0;
}
} // namespace viewer
