// CVorProgress: a progress bar shaped as a capsule (half-round ends) in two
// colours. The shown position glides up towards the one asked for, by a fifth
// of the range every 100 ms (timer 1); lower positions show at once. In
// marquee mode (timer 0, every 90 ms) a segment a third of the bar long sweeps
// across while the amount of work cannot be measured.
//
//     CVorProgress bar;
//     bar.Create(rect, this, IDC_PROGRESS);   // child, not yet visible
//     bar.ShowWindow(SW_SHOW);
//     bar.SetRange(0, 100);
//     bar.SetPos(60);                          // 20, 40, 60 at 100 ms steps
#pragma once

#include "Platform/mfc/GdiObject.h"
#include "Platform/mfc/Wnd.h"

class CVorProgress : public CWnd
{
public:
    // The capsule's parts for a client rectangle: both cap boxes (circles of
    // the bar's height) and the rectangle between their centres.
    struct Geometry
    {
        CRect leftCap;
        CRect middle;
        CRect rightCap;
        int radius = 0;
        explicit Geometry(const CRect& client);
    };

    CVorProgress();
    ~CVorProgress() override;

    virtual BOOL Create(const RECT& rect, CWnd* parent, UINT id);
    // A bar of `length` pixels from the left in the DC's pen and brush.
    virtual void DrawBar(const Geometry& geometry, CDC* dc, double length);
    // A fresh off-screen bitmap of the window's size.
    virtual void PrepareBuffer();

    void SetBarColor(COLORREF colour);
    void SetTrackColor(COLORREF colour);
    // Ignored in marquee mode and when maximum is below minimum.
    void SetRange(int minimum, int maximum);
    // Ignored in marquee mode; clamped into the range.
    void SetPos(int position, bool immediate = false);
    void StartMarquee();
    void StopMarquee();

    int GetShownPos() const { return m_shown; }
    int GetTargetPos() const { return m_target; }
    bool IsMarquee() const { return m_marquee; }

protected:
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnTimer(UINT_PTR nIDEvent);
    void OnSize(UINT nType, int cx, int cy);
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    void Changed();
    void Paint(CDC* dc, const CRect& client);

    COLORREF m_barColour = RGB(255, 102, 0);
    COLORREF m_trackColour = RGB(255, 255, 255);
    int m_maximum = 100;
    int m_minimum = 0;
    int m_shown = 0;
    bool m_marquee = false;
    CBitmap m_buffer;
    CDC m_bufferDC;
    int m_target = 0;
};
