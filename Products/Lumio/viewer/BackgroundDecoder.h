// The viewer's background decoder: decodes one picture completely on a
// worker thread while the viewer shows something else (the next picture
// at full size, or the full decode of a picture shown from a reduced one).
// It works on a new Image of the source's file, never on the picture on
// show, and posts the window a message when the picture is ready: 1176
// (wParam 0, lParam 0), 1177 with the start flag kGivenSize (lParam the
// Image, the ready flag left 0) or 1178 with kPostPicture (lParam the
// Image; kGivenSize wins). The receiver takes the picture with GetImage,
// SetImage(nullptr) and ClearReady.
//
// Threads and locks: one worker at a time. The worker and the decoder
// share the job record (a shared_ptr each); its go-on flag is the cancel
// token: the worker tests it between decode steps of eight chunks and
// never touches the decoder object, so a Stop (go on 0, then a wait
// without limit) returns within one step. The picture pointer is handed
// over under the job's mutex; ready and busy are atomics. Stop removes
// ready messages still queued for the window, so a message that arrives
// always refers to the current job.
#pragma once

#include "Common/imaging/ImageLoader.h"
#include "Platform/win32/Types.h"

#include <functional>
#include <memory>

class Image;

namespace viewer
{
// Messages posted when a decode completes.
inline constexpr UINT kBackgroundReady = 1176;
inline constexpr UINT kBackgroundSizedReady = 1177;
inline constexpr UINT kBackgroundPictureReady = 1178;

// Start flags.
inline constexpr UINT kBackgroundMode2 = 0x2;              // decode mode 2 instead of 1
inline constexpr UINT kBackgroundDecoderFlag8 = 0x10;      // the load's decoderFlag8
inline constexpr UINT kBackgroundAcceptSize = 0x20;        // the load's acceptDecoderSize
inline constexpr UINT kBackground24Bits = 0x40;            // 24 bits; without it 64 bits kept deep
inline constexpr UINT kBackgroundDeepRequest = 0x80;       // kept with the start for the caller only
inline constexpr UINT kBackgroundDevelopSettings = 0x100;  // the source's develop settings go along
inline constexpr UINT kBackgroundGivenSize = 0x200;        // the given bounding size; posts 1177
inline constexpr UINT kBackgroundPostPicture = 0x400;      // posts 1178

struct BackgroundDecoderOptions
{
    // Called on the worker after each decode step with the job's cancel
    // event (tests hold the decode here; a hook that waits must also wake
    // on the event). Null for none.
    std::function<void(HANDLE cancel)> afterStep;
};

class BackgroundDecoder
{
public:
    explicit BackgroundDecoder(const BackgroundDecoderOptions& options = {});
    ~BackgroundDecoder(); // Stop
    BackgroundDecoder(const BackgroundDecoder&) = delete;
    BackgroundDecoder& operator=(const BackgroundDecoder&) = delete;

    // Decodes a new Image of the source's file at its full size (or at
    // width x height with kGivenSize). Nothing happens while disabled,
    // while a result waits to be taken, when the job's picture or the
    // source is already decoded at full size in the wanted mode, or when
    // the source names no file.
    void Start(UINT flags, Image* source, HWND window, int width, int height);
    // Ends the worker (go on 0, waits for it), removes queued ready
    // messages and deletes a picture not taken.
    void Stop();
    // Waits, without a limit, for a running worker to end its decode.
    void Wait();

    Image* GetImage() const;
    // Replaces the job's picture pointer (null after taking the picture).
    void SetImage(Image* image);
    void ClearReady();
    bool IsReady() const;
    bool IsBusy() const;
    UINT GetFlags() const { return flags; }
    HANDLE GetThread() const { return thread; }
    // The job's picture has its current page completely decoded.
    bool IsPictureDecoded() const;
    // Busy with that picture, or with one of the same path (exact compare).
    bool IsDecodingSameFile(const Image* image) const;
    void SetEnabled(bool on) { enabled = on; }

private:
    struct Job;
    static DWORD Worker(LPVOID parameter);
    BackgroundDecoderOptions options;
    std::shared_ptr<Job> job;
    HANDLE thread = nullptr;
    UINT flags = 0;
    bool enabled = true;
};
} // namespace viewer
