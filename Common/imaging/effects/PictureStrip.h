// The stages of a filter side by side, for a developer: each picture drawn
// in a 200 × 200 box along a strip, with its caption, size and depth below it.
// There is no screen to draw on here, so the strip draws into a memory DC
// over a screen-sized DIB section; a developer saves that as PNG (the window
// layer's ReadBitmap and SavePng do it).
//
//     if (CPictureStrip* strip = GetPictureStrip())
//         strip->Draw(mask, u"Selection mask");
//
// One process-wide strip, made at start-up (CreatePictureStrip) and destroyed
// at exit; it is drawn on by one thread at a time.
#pragma once

#include "Common/imaging/DIB.h"
#include "Platform/win32/Types.h"

#include <string>

class CPictureStrip
{
public:
    static constexpr int kTop = 200;        // the boxes' height, from the strip's top
    static constexpr int kBoxSize = 200;    // the boxes' width
    static constexpr int kLineHeight = 30;  // of the caption's three lines
    static constexpr int kGap = 10;         // between two boxes

    CPictureStrip();
    ~CPictureStrip();
    CPictureStrip(const CPictureStrip&) = delete;
    CPictureStrip& operator=(const CPictureStrip&) = delete;

    // The next picture goes to the strip's left edge again.
    void Reset() { x = 0; }
    // Draws the picture in the next box with "caption\nWxH\nB BPP" below it; an
    // empty picture draws nothing and takes no box.
    void Draw(const CDIBPtr& picture, const WCHAR* caption);

    // The strip's pixels (a top-down 32-bit DIB section of the screen's size).
    HBITMAP GetBitmap() const { return section; }
    int GetNextX() const { return x; }

private:
    HDC dc = nullptr;
    HBITMAP section = nullptr;
    HGDIOBJ oldBitmap = nullptr;
    HFONT font = nullptr;
    HGDIOBJ oldFont = nullptr;
    int top = kTop;
    int boxSize = kBoxSize;
    int lineHeight = kLineHeight;
    int gap = kGap;
    int x = 0; // the left edge of the next picture
};

// The process-wide strip: made once, destroyed at exit; null when none is made.
void CreatePictureStrip();
void DestroyPictureStrip();
CPictureStrip* GetPictureStrip();
