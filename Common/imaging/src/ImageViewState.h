// What the image view shares with its decode thread and its display-filter
// worker. Neither thread ever touches the view object: they work on these
// records, which live as long as the longest of their users (shared_ptr), so
// a thread that outlives a stop that timed out keeps what it reads.
#pragma once

#include "Common/imaging/DIB.h"
#include "Common/imaging/ImageLoader.h"
#include "Platform/windows/Message.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class Image;

// Private messages of the view window.
constexpr UINT kMsgRowsDecoded = WM_USER + 0x2F0;   // lParam: a RowsDecoded payload, or wParam 1: the whole window
constexpr UINT kMsgDecodeStarted = WM_USER + 0x2F1; // the decode thread started a decode

// Rectangles of decoded-page pixels a decode slice updated.
struct RowsDecoded
{
    std::vector<RECT> rects;
};

struct DecodeState
{
    DecodeState();
    ~DecodeState();
    DecodeState(const DecodeState&) = delete;
    DecodeState& operator=(const DecodeState&) = delete;

    // Taken around every call into the image while a thread may step it, and
    // by paint while it reads the page; never held while waiting for a thread.
    std::recursive_mutex lock;
    Image* image = nullptr;         // the image the thread decodes (under `lock`)
    bool deleteImageAtEnd = false;  // the view gave the image up: the thread deletes it (under `lock`)
    ImageLoadOptions options;       // a start's options, built on the user-interface thread
    HWND window = nullptr;
    HANDLE thread = nullptr;
    HANDLE paintEvent = nullptr;    // auto-reset, signalled: set by every paint
    HANDLE cancelEvent = nullptr;   // auto-reset, not signalled
    // Which of the view's decode threads this record serves (the view's count
    // when it started the thread); its end messages carry it. Written by the
    // view before the thread starts.
    unsigned generation = 0;

    // Read by the thread, written by the view (the cancel flag before the event is set).
    std::atomic<int> cancel{0};
    std::atomic<int> decoding{0};
    std::atomic<int> rowsMode{-1};
    std::atomic<int> rowsPerStep{1};
    std::atomic<int> firstSlice{100};
    std::atomic<int> laterSlice{20};
    std::atomic<int> stepTarget{10};
    std::atomic<int> viewPage{0};
    std::atomic<int> animationWaiting{0};
    std::atomic<int> postedSincePaint{0}; // rectangles posted since the last paint
};

// The optional effect run on a worker thread over what a reduced view shows.
class CDisplayFilter
{
public:
    // The record one worker run reads and fills.
    struct Shared
    {
        CDIBPtr source;
        HWND window = nullptr;
        std::atomic<int> goOn{1};     // the effect's progress answer; 0 cancels
        CDIBPtr result;               // written by the worker before it posts
        int effect = 2;
        std::atomic<int> finished{0}; // set last by the worker
    };

    CDisplayFilter() = default;
    ~CDisplayFilter();
    CDisplayFilter(const CDisplayFilter&) = delete;
    CDisplayFilter& operator=(const CDisplayFilter&) = delete;

    // Stops a running worker (bounded wait), then forgets the result, the
    // source and the last request.
    void StopAndClear();
    // A new run unless the same rectangles were asked for last time (then
    // 1658 is posted when a result is held).
    void Request(const CDIBPtr& picture, const RECT& destination, const RECT& source, int sourceWidth,
                 int sourceHeight, int atDisplaySize_);
    // The result of a finished run, else empty.
    CDIBPtr FinishedResult() const;

    HWND window = nullptr;
    int atDisplaySize = 0;
    RECT lastDestination = {0, 0, 0, 0}, lastSource = {0, 0, 0, 0};
    int lastSourceWidth = 0, lastSourceHeight = 0;
    int effect = 2;
    int on = 0;
    int runs = 0; // worker runs started (diagnostics and tests)

private:
    void StopWorker();

    std::shared_ptr<Shared> shared;
    HANDLE worker = nullptr;
};
