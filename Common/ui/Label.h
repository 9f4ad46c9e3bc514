// The program's static text control for dialogs that need more than plain
// text: its own colours (solid or a two-colour horizontal gradient), fonts
// changed at run time, a shadow copy of the text, rotated text, blinking, a
// transparent background, a border or sunken edge, a web or mail link with
// its own cursor, path ellipsis and a tooltip. Subclassed onto a template's
// static control; every setter answers the label, so calls chain:
//
//     m_title.SetBold(TRUE).SetForeColor(RGB(0, 0, 128)).SetLink(TRUE, FALSE);
#pragma once

#include "Platform/mfc/CommonControls.h"
#include "Platform/mfc/Controls.h"
#include "Platform/mfc/GdiObject.h"

// WM_NOTIFY code of a click on a label that tells its parent.
inline constexpr UINT kLabelClickedNotify = 0x8200;

class CLabel : public CStatic
{
public:
    enum LinkType : int
    {
        kNoLink = 0,
        kWebLink = 1,
        kMailLink = 2,
    };
    enum BlinkType : int
    {
        kNoBlink = 0,
        kBlinkText = 1,
        kBlinkBackground = 2,
    };

    CLabel();
    ~CLabel() override;

    virtual CLabel& SetBackground(COLORREF colour, COLORREF colour2 = 0, BOOL gradient = FALSE);
    virtual CLabel& SetForeColor(COLORREF colour);
    virtual CLabel& SetText(LPCWSTR text);
    virtual CLabel& SetBold(BOOL bold);
    virtual CLabel& SetFaceName(LPCWSTR name, BYTE charSet = DEFAULT_CHARSET);
    virtual CLabel& SetUnderline(BOOL underline);
    virtual CLabel& SetItalic(BOOL italic);
    virtual CLabel& SetPointSize(int points);
    virtual CLabel& SetSunken(BOOL sunken);
    virtual CLabel& SetBorder(BOOL border);
    virtual CLabel& SetTransparent(BOOL transparent);
    virtual CLabel& BlinkText(BOOL blink);
    virtual CLabel& BlinkBackground(BOOL blink);
    virtual CLabel& SetLink(BOOL link, BOOL notifyParent);
    virtual CLabel& SetLinkCursor(HCURSOR cursor);
    virtual CLabel& SetShadow(BOOL shadow, BOOL downRight = FALSE);
    virtual CLabel& SetAngle(int degrees, BOOL rotate);
    virtual CLabel& SetShadowColor(COLORREF colour);
    virtual CLabel& SetLogFont(LOGFONTW logFont);
    virtual CLabel& SetMailLink(BOOL link, BOOL notifyParent);
    virtual CLabel& SetLinkTarget(LPCWSTR target);
    virtual CLabel& SetPathEllipsis(BOOL pathEllipsis);
    virtual CLabel& SetToolTip(LPCWSTR text);

    void PreSubclassWindow() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    const LOGFONTW& GetLogFont() const { return m_logFont; }
    BOOL IsBlinkOn() const { return m_blinkState; }

protected:
    void Rebuild();
    void Repaint();
    void Draw(CDC& dc, const CRect& client);
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnLButtonDown(UINT nFlags, CPoint point);
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    void OnTimer(UINT_PTR id);
    void OnSysColorChange();
    DECLARE_MESSAGE_MAP()

    COLORREF m_textColour;
    COLORREF m_shadowColour = 0x00FFFFFF;
    COLORREF m_gradientColour2 = 0;
    COLORREF m_backgroundColour = 0;
    HBRUSH m_backgroundBrush = nullptr;
    HCURSOR m_linkCursor = nullptr;
    LOGFONTW m_logFont{};
    CFont m_font;
    CString m_linkTarget;
    CString m_text;
    CToolTipCtrl m_toolTip;
    BOOL m_blinkState = FALSE;
    BOOL m_transparent = FALSE;
    BOOL m_shadow = FALSE;
    BOOL m_notifyParent = FALSE;
    BOOL m_rotate = FALSE;
    BOOL m_pathEllipsis = FALSE;
    int m_linkType = kNoLink;
    int m_blinkType = kNoBlink;
    BOOL m_shadowDownRight = FALSE;
    BOOL m_gradient = FALSE;
    BOOL m_timerRunning = FALSE;
};
