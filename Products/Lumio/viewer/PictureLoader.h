// The viewer's loader thread: decodes one picture (the read-ahead one)
// progressively, off the user-interface thread, in steps of at most eight
// decoder chunks with its cancel event tested between them, and posts
// kLoadFinished to the frame when it ends (wParam 1: the page is complete,
// 0: it failed, was cancelled or stopped early).
//
// At most one thread runs per loader; every start stops the previous one.
// While a thread runs, its Image belongs to it: the user-interface thread
// touches it only through StopLoader. A thread that does not end within the
// stop limit after its cancel takes the picture over: it deletes the Image
// when it ends and posts nothing, and StopLoader says so, so the caller lets
// go of the pointer instead of freeing an Image still being decoded (the
// information beep still sounds).
//
// Lock order: the loader's own mutex only, never held while decoding or
// posting.
#pragma once

#include "Common/imaging/ImageLoader.h"
#include "Platform/win32/Types.h"

#include <functional>
#include <memory>

class Image;

namespace viewer
{
// The message the loader posts when it ends (wParam 1 complete, 0 not).
inline constexpr UINT kLoadFinished = 0x80C0;
// Decoder chunks per step: a cancel is noticed within one step.
inline constexpr int kChunksPerStep = 8;
// How long a stop waits for the thread.
inline constexpr DWORD kStopLimitMs = 300000;
// The decode mode of a camera file decoded without develop settings.
inline constexpr int kRawWithoutSettingsMode = 6;

struct PictureLoaderOptions
{
    HWND window = nullptr;          // receives kLoadFinished
    DWORD stopLimitMs = kStopLimitMs;
    // Called on the thread after each decode step with its cancel event
    // (tests hold the decode here; a hook that waits must also wake on the
    // event). Null for none.
    std::function<void(HANDLE cancel)> afterStep;
};

class PictureLoader
{
public:
    explicit PictureLoader(const PictureLoaderOptions& options);
    ~PictureLoader(); // stops the thread
    PictureLoader(const PictureLoader&) = delete;
    PictureLoader& operator=(const PictureLoader&) = delete;

    // Stops a running thread, then decodes `image` with a copy of `options`
    // on a new thread. False when there is no image or no thread could start.
    bool StartLoader(Image* image, const ImageLoadOptions& options);
    enum class Stopped
    {
        None,      // no thread ran
        Ended,     // the thread ended; its Image is the caller's again
        HandedOver // it outlived the limit and deletes its Image itself
    };
    // Sets the cancel event and waits for the thread up to the stop limit.
    Stopped StopLoader();
    // Where the next thread posts kLoadFinished.
    void SetWindow(HWND window) { options.window = window; }
    // The hook the next threads call after each step.
    void SetAfterStep(std::function<void(HANDLE cancel)> hook) { options.afterStep = std::move(hook); }
    // The picture the running thread decodes; null when none runs.
    Image* GetLoadingImage() const;
    // Decodes started on a thread so far (progressive decodes opened).
    int GetDecodesStarted() const;
    // The decode mode the last thread used.
    int GetLastDecodeMode() const;

private:
    struct Run;
    static DWORD ThreadProc(LPVOID parameter);
    PictureLoaderOptions options;
    std::shared_ptr<Run> run; // the running thread's state; shared with the thread
    HANDLE thread = nullptr;
    struct Counters;
    std::shared_ptr<Counters> counters;
};
} // namespace viewer
