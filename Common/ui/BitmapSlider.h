// A slider painted from bitmaps: a channel (the track) and a thumb, each
// with an optional active look (the channel's drawn from the start up to the
// thumb, the thumb's while dragging), each optionally transparent through a
// mask. It keeps an integer range, position and page size, runs across or
// upwards, snaps to a step, can map positions logarithmically, draws a
// caption with the value and posts kBitmapSliderMoved to its parent (wParam
// its dialog id, lParam the position) when the position changes by key or
// mouse and when a drag ends.
//
// Channels can be generated once per bitmap, style and colour (enlarged,
// bevelled on the colour, reduced again) and kept as BMP files under
// win32::UserDataDir() + "/Vor Systems/SliderCache/Lumio/12.0".
//
//     m_slider.Create(L"", WS_CHILD | WS_VISIBLE, rect, this, 3455);
//     SliderCacheStyle style{1, RGB(60, 60, 60)};
//     m_slider.SetChannelBitmaps(3602, 3603, FALSE, 0xFF000000, 0, 0, &style);
//     m_slider.SetThumbBitmaps(3604, 3605, TRUE, 0xFF000000, 0, 0);
//     m_slider.SetRange(0, 100);
#pragma once

#include "Common/ui/MemDC.h"

#include "Platform/mfc/Controls.h"
#include "Platform/mfc/GdiObject.h"

inline constexpr UINT kBitmapSliderMoved = 0x28D2;
// The mask colour that stands for the colour of the bitmap's pixel at (maskX, maskY).
inline constexpr COLORREF kMaskFromPixel = 0xFF000000;

// How a channel bitmap is loaded: kind 0 the resource as it is; kind 1
// generated with a bevelled border in `colour`; kinds 2 and 3 the resource
// kept in the cache, switching on the frame lines (2) or the closed frame (3)
// when first stored.
struct SliderCacheStyle
{
    int kind = 0;
    COLORREF colour = 0;
};

class CBitmapSlider : public CStatic
{
public:
    CBitmapSlider();
    ~CBitmapSlider() override;

    void SetRange(int minimum, int maximum, BOOL redraw = FALSE);
    void SetMinimum(int minimum, BOOL redraw = FALSE);
    void SetMaximum(int maximum, BOOL redraw = FALSE);
    int GetMinimum() const { return m_minimum; }
    int GetMaximum() const { return m_maximum; }
    void SetPos(int position);
    int GetPos() const { return m_position; }
    int SetPageSize(int size);
    int GetPageSize() const { return m_pageSize; }
    void SetMargins(int left, int top, int right, int bottom);
    void SetVertical(BOOL vertical) { m_vertical = vertical; }
    void SetStep(int step, BOOL logarithmic);
    void SetValueDivisor(int divisor) { m_valueDivisor = divisor; }
    void SetFrameLines(BOOL frameLines, BOOL closedFrame);
    BOOL HasFrameLines() const { return m_frameLines; }
    BOOL HasClosedFrame() const { return m_closedFrame; }
    void EnableSlider(BOOL enable = TRUE);
    BOOL IsSliderEnabled() const { return m_enabled; }
    void SetFocusRectShown(BOOL shown, BOOL redraw = FALSE);
    void SetCaption(LPCWSTR caption) { m_caption = caption; }
    CString GetCaption() const { return m_caption; }
    void SetShowValue(BOOL show) { m_showValue = show; }
    // The caption line as painted (empty with a divisor of 0).
    CString GetCaptionText() const;

    BOOL SetChannelBitmaps(UINT channelId, UINT activeId, BOOL transparent, COLORREF maskColour, int maskX, int maskY,
                           const SliderCacheStyle* cacheStyle = nullptr);
    BOOL SetThumbBitmaps(UINT thumbId, UINT activeId, BOOL transparent, COLORREF maskColour, int maskX, int maskY);
    // A horizontal channel made `width` wide by taking out its middle (both
    // ends kept), for a place narrower than its pictures; FALSE when it is
    // not narrower or there is no channel.
    BOOL NarrowChannel(int width);
    int GetChannelWidth() const { return m_width; }
    BOOL HasChannel() const { return m_hasChannel; }
    BOOL HasThumb() const { return m_hasThumb; }

    // The thumb's centre along the track for a position; thumbInside keeps
    // the whole thumb on the track (linear horizontal mapping only).
    int PixelOfPosition(int position, BOOL thumbInside = FALSE) const;
    int PositionOfPixel(int pixel) const;

    // The cache file of a channel bitmap, its folders made when missing.
    static CString CachePath(UINT bitmapId, int kind, COLORREF colour);
    // How many channels were generated (not read from the cache) since start.
    static int GetGeneratedChannelCount();

    // The slider takes the mouse: its static window gets SS_NOTIFY.
    void PreSubclassWindow() override;

protected:
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    UINT OnGetDlgCode();
    void OnSetFocus(CWnd* pOldWnd);
    void OnKillFocus(CWnd* pNewWnd);
    void OnSize(UINT nType, int cx, int cy);
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    void DeleteBitmaps();
    void Notify();
    HBITMAP LoadChannel(UINT id, const SliderCacheStyle* style);
    void DrawPart(CDC& dc, HBITMAP bitmap, HBITMAP mask, const CRect& part, BOOL transparent);

    int m_maximum = 100;
    int m_minimum = 0;
    int m_position = 0;
    int m_pageSize = 20;
    CRect m_clientRect;
    int m_width = 0, m_height = 0;
    int m_thumbWidth = 0, m_thumbHeight = 0;
    int m_marginLeft = 0, m_marginRight = 0, m_marginTop = 0, m_marginBottom = 0;
    int m_thumbBackgroundX = -1, m_thumbBackgroundY = -1;
    int m_dragOffset = 0;
    BOOL m_vertical = FALSE;
    BOOL m_channelActive = FALSE;
    BOOL m_thumbActive = FALSE;
    BOOL m_transparentChannel = FALSE;
    BOOL m_transparentThumb = FALSE;
    BOOL m_hasThumb = FALSE;
    BOOL m_hasChannel = FALSE;
    BOOL m_dragging = FALSE;
    BOOL m_hasFocus = FALSE;
    BOOL m_focusRectDrawn = FALSE;
    BOOL m_showFocusRect = TRUE;
    BOOL m_enabled = TRUE;
    CString m_caption;
    BOOL m_showValue = FALSE;
    HBITMAP m_channel = nullptr, m_channelMask = nullptr;
    HBITMAP m_channelActiveBitmap = nullptr, m_channelActiveMask = nullptr;
    HBITMAP m_thumb = nullptr, m_thumbMask = nullptr;
    HBITMAP m_thumbActiveBitmap = nullptr, m_thumbActiveMask = nullptr;
    HBITMAP m_thumbBackground = nullptr;
    HBITMAP m_greyChannel = nullptr;
    int m_step = 1;
    BOOL m_logarithmic = FALSE;
    int m_valueDivisor = 1;
    BOOL m_frameLines = FALSE;
    BOOL m_closedFrame = FALSE;
};
