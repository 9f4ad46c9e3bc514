// The captions over a picture: a header at the top and a footer at the
// bottom of the picture's area, each a template of text with metadata
// placeholders expanded for the file on show, in its own font and colour,
// on an optional box, left, centred or right. The viewer keeps one record
// (kind 0, "ViewerCaption..." values of the product key), the slide show
// another (kind 1, "SlideShowCaption...").
//
//     CaptionSettings captions;
//     captions.Load(kProductKeyPath, CaptionSettings::kViewer);
//     CaptionSettings shown = captions;             // the templates stay
//     shown.Expand(entry, browserOptions);
//     shown.Draw(dc, area, &headerBox, &footerBox);
//
// Plain data; drawing on the caller's thread with its DC.
#pragma once

#include "Common/items/DirEntry.h"
#include "Platform/windows/Gdi.h"

#include <string>

class CBrowserOptions;

struct CaptionLine
{
    // The horizontal places.
    static constexpr int kLeft = 0, kCentred = 1, kRight = 2;
    // The box's room around the text.
    static constexpr int kMargin = 4;
    // A caption covering more of the area than this is not drawn.
    static constexpr double kMostShare = 0.1;

    std::u16string text; // the template, or in an expanded copy its text
    LOGFONTW font{};
    COLORREF colour = 0;          // the text and the box's outline
    int showBackground = 1;
    COLORREF backColour = 0;
    int horizontalPosition = kCentred;
    int enabled = 0;

    // Draws the line over `area` (window coordinates of the DC); `box`
    // receives where it went with its margin, empty when it covered more
    // than a tenth of the area; left alone when the line is off or empty.
    void Draw(HDC dc, const RECT& area, RECT* box, bool header) const;
};

class CaptionSettings
{
public:
    enum Kind : int
    {
        kViewer = 0,    // "ViewerCaption"
        kSlideShow = 1, // "SlideShowCaption"
    };
    // The viewer's captions are a feature of their own.
    static constexpr int kCaptionsFeature = 16;
    // The stored font's size: a value of any other size counts as missing.
    static constexpr DWORD kFontBytes = sizeof(LOGFONTW);
    static_assert(sizeof(LOGFONTW) == 92, "a stored font is a LOGFONTW of 92 bytes");

    CaptionLine header, footer;

    // Reads the fourteen values of the kind under HKCU `keyPath` (missing or
    // unreadable ones take their defaults: off, centred, on a box, the
    // tooltip colours, the menu font). 0 for another kind, or kind 0 without
    // the captions feature.
    int Load(const WCHAR* keyPath, int kind);
    int Save(const WCHAR* keyPath, int kind) const;
    // Each enabled line's template replaced by its expansion for the entry
    // (an empty entry empties it); disabled or empty lines keep theirs.
    int Expand(const DirEntryRefCountPtr& entry, CBrowserOptions* options);
    // Both lines over the area; 1.
    int Draw(HDC dc, const RECT& area, RECT* headerBox, RECT* footerBox) const;
    // The menu font of the system, the default of both lines.
    static LOGFONTW DefaultFont();
};
