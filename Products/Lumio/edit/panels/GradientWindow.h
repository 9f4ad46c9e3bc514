// Small drawing and colour routines of the tone and colour panels:
// CGradientWindow, the bar beside or under a curve that shows the black to
// colour ramp of one channel (the curves page, develop mode's curves group,
// the batch wizard's curves and channel-mixer dialogs); MakeHueStrip, a
// picture of all hues for the hue bars (GradientBars.h, included here); and
// two readers of one pixel of a picture.
//
//     CGradientWindow bar;                 // registers "CGradientWindow"
//     bar.SubclassDlgItem(26494, page);    // a control of that class in the template
//     bar.SetVertical();
//     bar.SetChannel(0);                   // red at the top, black at the bottom
//
// Channel codes: 0 red, 1 blue, 2 green; any other value white (the
// composite channel). User-interface thread only.
#pragma once

#include "Products/Lumio/edit/panels/GradientBars.h"

#include "Common/imaging/DIB.h"
#include "Platform/mfc/Wnd.h"

inline constexpr LPCWSTR kGradientWindowClass = u"CGradientWindow";

// The channel codes of the curves and levels pages, the bars and the histograms.
enum ToneChannel : int
{
    kChannelRed = 0,
    kChannelBlue = 1,
    kChannelGreen = 2,
    kChannelComposite = 3, // RGB on the curves page, the luminance on the levels page
};

class CGradientWindow : public CWnd
{
public:
    // Registers the window class once per process; a refused registration
    // throws the framework's resource exception.
    CGradientWindow();
    ~CGradientWindow() override = default;

    void SetVertical() { vertical = 1, horizontal = 0; }
    void SetHorizontal() { vertical = 0, horizontal = 1; }
    // Stores the channel and invalidates the client area without erasing.
    void SetChannel(int newChannel);
    int GetChannel() const { return channel; }
    int IsVertical() const { return vertical; }

    // The channel's colour (white for the composite and any other code).
    static COLORREF ChannelColor(int channel);
    // The two ends of the bar: first at the top (vertical) or left.
    void GetColors(COLORREF* first, COLORREF* second) const;

protected:
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()

private:
    int channel = kChannelComposite;
    int vertical = 0;
    int horizontal = 1;
};

// The pixel at column x, row y from the top (the caller keeps both inside):
// blue, green and red bytes for 1-, 4-, 8-, 15/16-, 24- and 64-bit pictures
// (the high bytes of 64-bit samples); other depths leave `bgr` untouched.
void ReadPixelRGB(const CDIBPtr& image, int x, int y, BYTE bgr[3]);
// The four 16-bit values of a 64-bit picture's pixel in memory order;
// other depths leave `values` untouched.
void ReadPixel64(const CDIBPtr& image, int x, int y, WORD values[4]);
