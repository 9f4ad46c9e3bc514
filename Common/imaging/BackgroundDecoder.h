// Decodes pictures for windows on one worker thread.
//
// A window queues requests (an Image, a bounding box, the window to receive
// the result and a cookie of its own); the worker decodes the newest request
// first, scales a picture larger than the box down into it (Lanczos, 3
// lobes, keeping the aspect ratio) and posts the result to the window as
// WM_MYIMAGEDECODED with lParam a DecodeResult. Whoever takes the message
// (win::TakePayload<CMyImageDecoder::DecodeResult>) owns the record, the
// Image and the cookie; a result whose window is gone is released by the
// window layer through the same rules as a queued request that is dropped.
//
// Destroying the decoder tells the worker to stop before the next request and
// waits for it, so it returns after the request being decoded; requests still
// queued are neither decoded nor posted: their Image is deleted and their
// cookie released (DecodeRequest::releaseCookie).
#pragma once

#include "Common/imaging/DIB.h"
#include "Platform/win32/Sync.h"
#include "Platform/win32/Types.h"

#include <deque>

class Image;

#define WM_MYIMAGEDECODED 0x8001u // WM_APP + 1

class CMyImageDecoder
{
public:
    struct DecodeRequest
    {
        Image* image = nullptr;  // taken over by the decoder with the request
        int width = 0, height = 0; // bounding box of the result
        int depth = 24;          // bits per pixel
        int option = 0;          // dither mode of the load
        double gamma = 1.0;
        HWND window = nullptr;
        void* cookie = nullptr;  // the requester's own record, handed back untouched
        // Releases the cookie when the request or its result is dropped; may be null.
        void (*releaseCookie)(void* cookie) = nullptr;
    };

    struct DecodeResult
    {
        CDIBPtr picture; // empty when decoding failed
        Image* image = nullptr;
        void* cookie = nullptr;
        void (*releaseCookie)(void* cookie) = nullptr; // the request's, for the receiver's use
    };

    CMyImageDecoder();
    virtual ~CMyImageDecoder();
    CMyImageDecoder(const CMyImageDecoder&) = delete;
    CMyImageDecoder& operator=(const CMyImageDecoder&) = delete;

    // Copies the request to the front of the queue and wakes the worker.
    void Enqueue(const DecodeRequest& request);

    // The target size of a picture scaled into a box (the picture's own size
    // when it fits).
    static SIZE TargetSize(int pictureWidth, int pictureHeight, int boxWidth, int boxHeight);

    // Called by the destructor once the worker has been told to stop (tests).
    static void SetStopHookForTests(void (*hook)());

    struct Queue
    {
        CRITICAL_SECTION lock;
        std::deque<DecodeRequest> requests;
    };

private:
    HANDLE workEvent = nullptr;
    HANDLE quitEvent = nullptr;
    HANDLE idleEvent = nullptr;
    HANDLE endedEvent = nullptr;
    Queue* queue = nullptr;
};
