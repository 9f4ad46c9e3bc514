// The viewer's loader thread.
#include "Products/Lumio/viewer/PictureLoader.h"

#include "Common/imaging/Image.h"
#include "Platform/win32/Sync.h"
#include "Platform/win32/Threads.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Window.h"

#include <atomic>
#include <mutex>

namespace viewer
{
struct PictureLoader::Counters
{
    std::atomic<int> decodesStarted{0};
    std::atomic<int> lastMode{0};
};

// What one thread works on. The thread and its starter share it; the
// mutex guards `abandoned` and the hand-over of the image at the end.
struct PictureLoader::Run
{
    Image* image = nullptr;
    ImageLoadOptions options;
    HANDLE cancel = nullptr; // manual reset, closed with the run
    HWND window = nullptr;
    std::function<void(HANDLE)> afterStep;
    std::shared_ptr<Counters> counters;
    std::mutex mutex;
    bool abandoned = false; // the starter stopped waiting: the thread owns the image
    bool finished = false;  // the thread let go of the image
    ~Run()
    {
        if (cancel)
            CloseHandle(cancel);
    }
};

PictureLoader::PictureLoader(const PictureLoaderOptions& o) : options(o), counters(std::make_shared<Counters>()) {}

PictureLoader::~PictureLoader() { StopLoader(); }

Image* PictureLoader::GetLoadingImage() const
{
    if (!run)
        return nullptr;
    std::lock_guard<std::mutex> hold(run->mutex);
    return run->finished ? nullptr : run->image;
}

int PictureLoader::GetDecodesStarted() const { return counters->decodesStarted.load(); }
int PictureLoader::GetLastDecodeMode() const { return counters->lastMode.load(); }

bool PictureLoader::StartLoader(Image* image, const ImageLoadOptions& decode)
{
    StopLoader();
    if (!image)
        return false;
    auto next = std::make_shared<Run>();
    next->image = image;
    next->options = decode;
    next->cancel = CreateEventW(nullptr, /*manualReset=*/TRUE, /*initialState=*/FALSE, nullptr);
    next->window = options.window;
    next->afterStep = options.afterStep;
    next->counters = counters;
    // The thread holds its own reference, dropped when it ends.
    auto* held = new std::shared_ptr<Run>(next);
    thread = CreateThread(nullptr, 0, &PictureLoader::ThreadProc, held, 0, nullptr);
    if (!thread)
    {
        delete held;
        return false;
    }
    run = std::move(next);
    return true;
}

PictureLoader::Stopped PictureLoader::StopLoader()
{
    if (!thread)
        return Stopped::None;
    SetEvent(run->cancel);
    Stopped result = Stopped::Ended;
    if (WaitForSingleObject(thread, options.stopLimitMs) == WAIT_TIMEOUT)
    {
        std::lock_guard<std::mutex> hold(run->mutex);
        if (!run->finished)
        {
            // It outlives the wait: the picture is its to delete.
            run->abandoned = true;
            result = Stopped::HandedOver;
        }
        MessageBeep(MB_ICONINFORMATION);
    }
    CloseHandle(thread);
    thread = nullptr;
    run.reset();
    return result;
}

DWORD PictureLoader::ThreadProc(LPVOID parameter)
{
    std::unique_ptr<std::shared_ptr<Run>> held(static_cast<std::shared_ptr<Run>*>(parameter));
    Run& r = **held;
    Image* image = r.image;
    int result = 0;
    if (image && image->GetWidth(-1) > 0)
    {
        if (image->IsPageDecoded(-1))
        {
            // Complete already: a progressive decode still open hands its pixels over.
            image->EndDecode(/*markIncomplete=*/false);
            result = 1;
        }
        else
        {
            ImageLoadOptions decode = r.options;
            if (image->IsRawImage() && (!image->GetDevelopSettings() || !*image->GetDevelopSettings()))
                decode.mode = kRawWithoutSettingsMode;
            r.counters->lastMode = decode.mode;
            if (image->StartDecode(decode))
            {
                r.counters->decodesStarted.fetch_add(1);
                while (!image->IsComplete())
                {
                    if (WaitForSingleObject(r.cancel, 0) != WAIT_TIMEOUT)
                        break;
                    if (!image->DecodeStep(kChunksPerStep, nullptr, nullptr))
                        break;
                    if (r.afterStep)
                        r.afterStep(r.cancel);
                }
            }
            image->EndDecode(/*markIncomplete=*/true);
            result = image->IsPageDecoded(-1) ? 1 : 0;
        }
    }
    bool abandoned = false;
    {
        std::lock_guard<std::mutex> hold(r.mutex);
        r.finished = true;
        abandoned = r.abandoned;
    }
    if (abandoned)
        delete image; // its frame stopped waiting and let go of it
    else if (r.window)
        PostMessageW(r.window, kLoadFinished, WPARAM(result), 0);
    return 0;
}
} // namespace viewer
