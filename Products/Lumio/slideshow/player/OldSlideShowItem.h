// One slide of the fallback presenter: everything a Direct3D slide keeps
// and does (settings, captions, transitions, the audio annotation, group
// audio), plus drawing itself into a DC: the background, the page decoded
// at the screen's size with the show's effect, placed (kept when smaller,
// fitted when larger, enlarged with stretch images) and centred, then the
// header, caption and footer written over it with GDI.
//
//     COldSlideShowItem slide(u"/home/me/Pictures/a.jpg", 1);
//     slide.SetBackgroundColor(RGB(0, 0, 0));
//     slide.Draw(RECT{0, 0, 1920, 1080}, dc, /*stretch=*/0, /*clearBar=*/1, kEffectNone);
//
// Its random transition pick is seeded with the time in whole seconds when
// moving on and with 345 when only asked. Draw runs on the presenter's
// window and timer threads; the slide's lock keeps two drawings apart.
#pragma once

#include "Products/Lumio/slideshow/player/D3DSlideShowItem.h"

#include <mutex>

class COldSlideShowItem : public CD3DSlideShowItem
{
public:
    // The captions' distances (pixels).
    static constexpr int kTopBelowBar = 42;  // the top captions clear the 34-pixel bar
    static constexpr int kTopMargin = 8;
    static constexpr int kBottomMargin = 8;
    static constexpr int kSideMargin = 8;
    static constexpr int kCaptionGap = 8;    // a caption overlapping the header moves this far below it

    COldSlideShowItem(std::u16string path, int unused) : CD3DSlideShowItem(std::move(path), unused) {}
    COldSlideShowItem(CSlidePictureSource* source, int unused) : CD3DSlideShowItem(source, unused) {}

    // Draws the slide into `target` of the DC; answers 1.
    int Draw(const RECT& target, HDC dc, int stretchImages, int clearBar, int effect);

    // Where the last Draw put the picture and the three captions' boxes (tests).
    RECT PicturePlaced() const { return m_placed; }
    RECT HeaderBox() const { return m_headerBox; }
    RECT CaptionBox() const { return m_captionBox; }
    RECT FooterBox() const { return m_footerBox; }

protected:
    unsigned TransitionSeed(bool next) const override;

private:
    RECT DrawCaption(HDC dc, const RECT& target, const std::u16string& text, const CTextProperties& style, int top,
                     bool footer, const RECT* header);

    std::mutex m_drawLock; // one drawing of the slide at a time
    RECT m_placed{}, m_headerBox{}, m_captionBox{}, m_footerBox{};
};
